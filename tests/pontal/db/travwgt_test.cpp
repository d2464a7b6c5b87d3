// Deep copies of entity trees: what is copied, in which order, under which
// parent, and that copying never changes or re-reads the source.
#include "pontal/db/travwgt.h"

#include <algorithm>
#include <string>

#include "entfixture.h"

using namespace enttest;

namespace {

using Copies = Env;

// Marks an entity with a number kept by every copy of it (the box's x).
Entno Mark(Entno slot, int16_t x) {
  Head(slot)->box.x = x;
  return slot;
}

std::string Kind2(Entno slot) {
  switch (DbKind(kEnv, slot)) {
    case KIND_PANEL: return "PN";
    case KIND_SPANL: return "SP";
    case KIND_PROPERTYSHEET: return "PS";
    case KIND_PROPERTYPAGE: return "PP";
    case KIND_PROPERTYPAGETAB: return "TAB";
    case KIND_TEXTBUTTON: return "TB";
    case KIND_TEXTEDIT: return "TE";
    case KIND_MENUROOT: return "MR";
    case KIND_MENUITEM: return "MI";
    case KIND_MSEP: return "MS";
    default: return "K" + std::to_string(DbKind(kEnv, slot));
  }
}

// Menu entries have no box: an item shows its label, a separator nothing.
std::string Tag(Entno slot) {
  if (const auto *item = DbRecOfKind<MenuItemRec>(kEnv, slot, KIND_MENUITEM))
    return Kind2(slot) + ":" + DbLabelText(item->label);
  if (DbKind(kEnv, slot) == KIND_MSEP) return Kind2(slot);
  return Kind2(slot) + std::to_string(Head(slot)->box.x);
}

std::string Tree(Entno slot);

// A chain, filtered by parent when parent is not 0.
std::string ChainText(Entno head, Entno parent = 0) {
  std::string out;
  for (Entno at = head; at != 0; at = Head(at)->next)
    if (parent == 0 || Head(at)->parent == parent) out += (out.empty() ? "" : " ") + Tree(at);
  return out;
}

// The nested panels of a panel stand in its window's (or page's) chain.
Entno PanelChainOf(Entno panel) {
  Entno up = Head(panel)->parent;
  while (DbKind(kEnv, up) == KIND_PANEL) up = Head(up)->parent;
  if (auto *page = DbRecOfKind<PropertyPageRec>(kEnv, up, KIND_PROPERTYPAGE)) return page->firstPanel;
  return DbRecOfKind<WindowRec>(kEnv, Head(panel)->window, KIND_WINDOW)->firstPanel;
}

// The subtree of an entity in a canonical text: tags of the children in
// chain order, nested in brackets.
std::string Tree(Entno slot) {
  std::string body;
  switch (DbKind(kEnv, slot)) {
    case KIND_WINDOW: {
      auto *w = DbRecOfKind<WindowRec>(kEnv, slot, KIND_WINDOW);
      body = ChainText(w->firstControl) + " | " + ChainText(w->firstPanel, slot) + " | " +
             ChainText(w->firstSPanl, slot) + " | " + ChainText(w->firstPropertySheet, slot);
      return "W[" + body + "]";
    }
    case KIND_PANEL: {
      auto *p = DbRecOfKind<PanelRec>(kEnv, slot, KIND_PANEL);
      body = ChainText(p->firstControl) + " | " + ChainText(PanelChainOf(slot), slot) + " | " +
             ChainText(p->firstPropertySheet);
      break;
    }
    case KIND_SPANL: {
      auto *s = DbRecOfKind<SPanlRec>(kEnv, slot, KIND_SPANL);
      auto *w = DbRecOfKind<WindowRec>(kEnv, Head(slot)->window, KIND_WINDOW);
      body = ChainText(s->firstControl) + " | " + ChainText(w->firstSPanl, slot);
      break;
    }
    case KIND_PROPERTYSHEET:
      body = ChainText(DbRecOfKind<PropertySheetRec>(kEnv, slot, KIND_PROPERTYSHEET)->firstPage);
      break;
    case KIND_PROPERTYPAGE: {
      auto *p = DbRecOfKind<PropertyPageRec>(kEnv, slot, KIND_PROPERTYPAGE);
      body = (p->tab != 0 ? Tag(p->tab) : "notab") + " | " + ChainText(p->firstControl) + " | " +
             ChainText(p->firstPanel);
      break;
    }
    default: return Tag(slot);
  }
  return Tag(slot) + "[" + body + "]";
}

// The marks of the entities made since the slot highest, in slot order:
// the order in which the copy made them.
std::vector<int16_t> MadeAfter(Entno highest) {
  std::vector<int16_t> marks;
  for (Entno slot : LiveSlots())
    if (slot > highest && DbKind(kEnv, slot) != KIND_PROPERTYPAGESHIFT && DbKind(kEnv, slot) != KIND_SET)
      marks.push_back(Head(slot)->box.x);
  return marks;
}

// A window holding one of everything the walks copy, two panels deep.
struct Fixture {
  Entno w, p1, p2, p3, sp1, ps, pg1, pg2;
  Fixture() {
    w = Mark(Window("W"), 0);
    Mark(Button(w, w, "B1"), 1);
    Mark(Edit(w, w, "E2"), 2);
    p1 = Mark(Panel(w, w, "P1"), 10);
    Mark(Button(w, p1, "B11"), 11);
    p2 = Mark(Panel(w, p1, "P2"), 20);
    Mark(Button(w, p2, "B21"), 21);
    p3 = Mark(Panel(w, p2, "P3"), 30);  // two levels below the window's panel
    Mark(Edit(w, p3, "E31"), 31);
    sp1 = Mark(SPanl(w, w, "S1"), 40);
    Mark(Button(w, sp1, "B41"), 41);
    ps = Mark(Sheet(w, w, "PS"), 60);
    pg1 = Mark(Page(w, ps, "G1"), 61);
    Mark(Tab(w, ps, pg1, Label("one")), 62);
    Mark(Button(w, pg1, "B63"), 63);
    pg2 = Mark(Page(w, ps, "G2"), 64);
    Mark(Tab(w, ps, pg2, Label("two")), 65);
    Mark(Panel(w, pg2, "P66"), 66);
  }
};

TEST_F(Copies, WindowCopyHoldsTheSameTreeMadeControlsPanelsScrolledPanelsThenSheets) {
  Fixture f;
  const std::string before = Tree(f.w);
  EXPECT_EQ(before,
            "W[TB1 TE2 | PN10[TB11 | PN20[TB21 | PN30[TE31 |  | ] | ] | ] | SP40[TB41 | ] | "
            "PS60[PP61[TAB62 | TB63 | ] PP64[TAB65 |  | PN66[ |  | ]]]]");
  const Entno highest = DbEnv(kEnv)->highest;
  const Entno copy = DbCopyAny(kEnv, f.w, 0);
  ASSERT_NE(copy, 0);
  EXPECT_EQ(Tree(copy), before);
  EXPECT_EQ(Tree(f.w), before);
  EXPECT_EQ(MadeAfter(highest),
            (std::vector<int16_t>{0, 1, 2, 10, 11, 20, 21, 30, 31, 40, 41, 60, 61, 62, 63, 64, 65, 66}));
  for (Entno slot : LiveSlots())
    if (slot > highest) {
      EXPECT_EQ(Head(slot)->window, copy) << slot;
    }
  EXPECT_EQ(CheckConsistency(), std::vector<std::string>{});
}

TEST_F(Copies, NestedPanelIsCopiedOnceUnderTheCopyOfItsOwnParent) {
  Fixture f;
  const Entno highest = DbEnv(kEnv)->highest;
  const Entno copy = DbCopyAny(kEnv, f.p1, f.w);
  ASSERT_NE(copy, 0);
  const std::vector<int16_t> made = MadeAfter(highest);
  EXPECT_EQ(made, (std::vector<int16_t>{10, 11, 20, 21, 30, 31}));
  Entno p3copy = 0;
  for (Entno slot : LiveSlots())
    if (slot > highest && DbKind(kEnv, slot) == KIND_PANEL && Head(slot)->box.x == 30) p3copy = slot;
  ASSERT_NE(p3copy, 0);
  const Entno p2copy = Head(p3copy)->parent;
  EXPECT_EQ(Head(p2copy)->box.x, 20);
  EXPECT_EQ(Head(p2copy)->parent, copy);
  EXPECT_EQ(CheckConsistency(), std::vector<std::string>{});
}

// Panels share one chain with the panels nested in them (the window's or
// the page's), and a scrolled panel's panels stand in its window's chain:
// each is copied once, under the copy of its own parent.
TEST_F(Copies, PanelsInPagesAndScrolledPanelsAreCopiedOnceUnderTheirOwnParent) {
  const Entno w = Mark(Window("W"), 0);
  const Entno sp = Mark(SPanl(w, w, "S1"), 10);
  const Entno inScrolled = Mark(Panel(w, sp, "P11"), 11);
  Mark(Button(w, inScrolled, "B12"), 12);
  const Entno ps = Mark(Sheet(w, w, "PS"), 20);
  const Entno page = Mark(Page(w, ps, "G"), 21);
  const Entno outer = Mark(Panel(w, page, "P22"), 22);
  Mark(Panel(w, outer, "P23"), 23);
  Mark(Edit(w, page, "E24"), 24);

  struct Case {
    const char *name;
    Entno source;
    Entno newParent;
    std::vector<int16_t> made;  // marks in the order the copy makes them
  };
  const std::vector<Case> cases = {
      {"window", w, 0, {0, 10, 11, 12, 20, 21, 24, 22, 23}},
      {"scrolled panel", sp, w, {10, 11, 12}},
      {"sheet", ps, w, {20, 21, 24, 22, 23}},
      {"page", page, ps, {21, 24, 22, 23}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Entno highest = DbEnv(kEnv)->highest;
    const Entno copy = DbCopyAny(kEnv, c.source, c.newParent);
    ASSERT_NE(copy, 0);
    std::vector<int16_t> made;
    for (Entno slot : LiveSlots())
      if (slot > highest && DbKind(kEnv, slot) != KIND_PROPERTYPAGESHIFT && DbKind(kEnv, slot) != KIND_PROPERTYPAGETAB)
        made.push_back(Head(slot)->box.x);
    EXPECT_EQ(made, c.made);
    // Every copied panel stands under the copy of its source's parent.
    for (Entno slot : LiveSlots()) {
      if (slot <= highest || DbKind(kEnv, slot) != KIND_PANEL) continue;
      const Entno parent = Head(slot)->parent;
      ASSERT_GT(parent, highest) << "panel " << Head(slot)->box.x << " left under a source entity";
      const int16_t parentMark = Head(parent)->box.x;
      const int16_t mark = Head(slot)->box.x;
      EXPECT_EQ(parentMark, mark == 11 ? 10 : mark == 22 ? 21 : 22) << "panel " << mark;
    }
    EXPECT_EQ(CheckConsistency(), std::vector<std::string>{});
  }
}

TEST_F(Copies, SheetCopyHasNewShiftButtonsAndCopiedPagesWithTabs) {
  const Entno w = Window("W");
  const Entno ps = Sheet(w, w, "PS");
  for (int i = 0; i < 3; ++i) {
    const Entno page = Mark(Page(w, ps, nullptr), static_cast<int16_t>(10 * i));
    Mark(Tab(w, ps, page, Label("tab")), static_cast<int16_t>(10 * i + 1));
  }
  const Entno copy = DbCopyAny(kEnv, ps, w);
  ASSERT_NE(copy, 0);
  const auto *src = DbRecOfKind<PropertySheetRec>(kEnv, ps, KIND_PROPERTYSHEET);
  const auto *made = DbRecOfKind<PropertySheetRec>(kEnv, copy, KIND_PROPERTYSHEET);
  EXPECT_EQ(made->pageCount, 3u);
  EXPECT_NE(made->leftShift, 0);
  EXPECT_NE(made->rightShift, 0);
  EXPECT_NE(made->leftShift, src->leftShift);
  EXPECT_NE(made->rightShift, src->rightShift);
  EXPECT_EQ(Tree(copy).substr(Tree(copy).find('[')), Tree(ps).substr(Tree(ps).find('[')));
  for (Entno page = made->firstPage; page != 0; page = Head(page)->next) {
    const Entno tab = DbRecOfKind<PropertyPageRec>(kEnv, page, KIND_PROPERTYPAGE)->tab;
    EXPECT_EQ(DbRecOfKind<PropertyPageTabRec>(kEnv, tab, KIND_PROPERTYPAGETAB)->page, page);
    EXPECT_EQ(Head(tab)->parent, copy);
  }
  EXPECT_EQ(CheckConsistency(), std::vector<std::string>{});
}

// The menu tree as text: each entry's mark, submenus in brackets.
std::string MenuText(Entno set) {
  const auto *rec = DbRecOfKind<SetRec>(kEnv, set, KIND_SET);
  std::string out;
  for (uint16_t i = 0; i < rec->memberCount; ++i) {
    const Entno m = rec->members[i];
    out += (i ? " " : "") + Tag(m);
    if (const auto *item = DbRecOfKind<MenuItemRec>(kEnv, m, KIND_MENUITEM); item && item->submenuSet)
      out += "[" + MenuText(item->submenuSet) + "]";
  }
  return out;
}

// Every set below set: owner, holder and cascading item as the readers make
// them, with the given root as owner.
void ExpectSetsBelong(Entno set, Entno root, Entno window) {
  const auto *rec = DbRecOfKind<SetRec>(kEnv, set, KIND_SET);
  for (uint16_t i = 0; i < rec->memberCount; ++i) {
    const Entno m = rec->members[i];
    EXPECT_EQ(Head(m)->parent, set);
    EXPECT_EQ(Head(m)->window, window);
    const auto *item = DbRecOfKind<MenuItemRec>(kEnv, m, KIND_MENUITEM);
    if (item == nullptr || item->submenuSet == 0) continue;
    const auto *sub = DbRecOfKind<SetRec>(kEnv, item->submenuSet, KIND_SET);
    EXPECT_EQ(sub->owner, root);
    EXPECT_EQ(sub->cascadingItem, m);
    EXPECT_EQ(sub->hd.parent, set);
    EXPECT_EQ(sub->hd.window, window);
    ExpectSetsBelong(item->submenuSet, root, window);
  }
}

TEST_F(Copies, MenuCopyKeepsEveryEntryInOrderAndOwnsItsSubmenus) {
  const Entno a = Window("A");
  const Entno b = Window("B");
  const Entno root = MenuRoot(a, a, "M");
  const Entno top = Set(a, root, 0, 1, "TOP");
  const Entno file = Item(a, top, "F", Label("File"));
  Sep(a, top, "S");
  const Entno edit = Item(a, top, "E", Label("Edit"));
  const Entno fileSet = Set(a, root, file, 2, "FS");
  Item(a, fileSet, "O", Label("Open"));
  Sep(a, fileSet, "S1");
  const Entno recent = Item(a, fileSet, "R", Label("Recent"));
  const Entno recentSet = Set(a, root, recent, 2, "RS");
  Item(a, recentSet, "R1", Label("one"));
  const Entno editSet = Set(a, root, edit, 2, "ES");
  Sep(a, editSet, "S2");
  Item(a, editSet, "C", Label("Copy"));
  const std::string before = MenuText(top);
  EXPECT_EQ(before, "MI:File[MI:Open MS MI:Recent[MI:one]] MS MI:Edit[MS MI:Copy]");

  const Entno copy = DbCopyAny(kEnv, root, b);
  ASSERT_NE(copy, 0);
  const Entno newTop = DbRecOfKind<MenuRootRec>(kEnv, copy, KIND_MENUROOT)->set;
  EXPECT_NE(newTop, top);
  EXPECT_EQ(MenuText(newTop), before);
  EXPECT_EQ(MenuText(top), before);
  EXPECT_EQ(DbRecOfKind<SetRec>(kEnv, newTop, KIND_SET)->setKind, 1);
  ExpectSetsBelong(newTop, copy, b);
  EXPECT_EQ(CheckConsistency(), std::vector<std::string>{});
}

TEST_F(Copies, CopiedMenuItemsKeepNoAccelerator) {
  const Entno w = Window("W");
  const Entno root = MenuRoot(w, w, "M");
  const Entno top = Set(w, root, 0, 1, "TOP");
  const Entno item = Item(w, top, "I", Label("Item"));
  DbRecOfKind<MenuItemRec>(kEnv, item, KIND_MENUITEM)->accelKey = 'X';
  const Entno copy = DbCopyAny(kEnv, root, w);
  const auto *set = DbRecOfKind<SetRec>(kEnv, DbRecOfKind<MenuRootRec>(kEnv, copy, KIND_MENUROOT)->set, KIND_SET);
  ASSERT_EQ(set->memberCount, 1);
  EXPECT_EQ(DbRecOfKind<MenuItemRec>(kEnv, set->members[0], KIND_MENUITEM)->accelKey, 0);
}

TEST_F(Copies, PanelCopiedIntoItselfOrItsChildIsCopiedOnce) {
  Fixture f;
  Entno highest = DbEnv(kEnv)->highest;
  const Entno intoSelf = DbCopyAny(kEnv, f.p1, f.p1);
  ASSERT_NE(intoSelf, 0);
  EXPECT_EQ(MadeAfter(highest), (std::vector<int16_t>{10, 11, 20, 21, 30, 31}));
  EXPECT_EQ(Head(intoSelf)->parent, f.p1);
  highest = DbEnv(kEnv)->highest;
  const Entno intoChild = DbCopyAny(kEnv, f.p2, f.p3);
  ASSERT_NE(intoChild, 0);
  EXPECT_EQ(MadeAfter(highest), (std::vector<int16_t>{20, 21, 30, 31}));
  EXPECT_EQ(CheckConsistency(), std::vector<std::string>{});
}

TEST_F(Copies, ChildWithoutCopyFunctionIsReportedAndTheWalkGoesOn) {
  const Entno w = Window("W");
  Mark(Button(w, w, "B1"), 1);
  Mark(Edit(w, w, "E2"), 2);
  Mark(Button(w, w, "B3"), 3);
  const EntKindOps *edit = DbKindOps(KIND_TEXTEDIT);
  DbSetKindOps(KIND_TEXTEDIT, nullptr);
  Entno copy = 0;
  EXPECT_EQ(Printed([&] { copy = DbCopyAny(kEnv, w, 0); }), "ERROR: Unhandled type in DbCopyAny\n");
  DbSetKindOps(KIND_TEXTEDIT, edit);
  ASSERT_NE(copy, 0);
  EXPECT_EQ(Tree(copy), "W[TB1 TB3 |  |  | ]");
  const std::vector<int32_t> codes = ErrorCodes();
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 4), 1);
}

}  // namespace
