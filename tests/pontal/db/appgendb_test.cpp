// Deleting entity trees: every remaining chain, set, tab list and reference
// stays consistent after each deletion (a checker walks them all); look-ups
// by name and of menu sets; un-logging; the order of child generation.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "entfixture.h"

using namespace enttest;

namespace {

struct Trees : Env {
  void ExpectConsistent(const char *after) {
    const auto problems = CheckConsistency();
    EXPECT_TRUE(problems.empty()) << after << ": " << (problems.empty() ? "" : problems.front());
  }
  static bool Gone(Entno slot) { return DbKind(kEnv, slot) == 0; }
};

// A window with controls, a panel holding a nested panel (with a control and
// a QV menu area), a second panel, two scrolled panels (one holding an MDI
// child window and a panel), a property sheet with two pages holding
// controls and a panel, a menu bar with a submenu, and a list box with its
// set.
struct Tree {
  Entno w, b1, edit, outer, nested, inNested, area, sibling, sp1, mdi, mdiButton, spPanel, sp2, sheet, page1, page2,
      tab1, tab2, onPage, pagePanel, inPagePanel, root, bar, file, sub, open, sep, lb, lbSet, lbItem, other,
      otherButton;
};

Tree Build() {
  Tree t{};
  t.w = Window("WN1");
  t.b1 = Button(t.w, t.w, "WN1_TB1", 1, Label("OK"));
  t.edit = Edit(t.w, t.w, "WN1_TE1");
  t.outer = Panel(t.w, t.w, "WN1_PN1");
  t.nested = Panel(t.w, t.outer, "WN1_PN1_PN2");
  t.inNested = Button(t.w, t.nested, "WN1_PN1_PN2_TB2");
  const StdEnv areaStd = Std(KIND_QVMENUAREA);
  t.area = DbAddQVMenuArea(kEnv, t.w, t.nested, nullptr, "WN1_PN1_PN2_MA1", 0, 0, 0, 0, 0, &areaStd);
  t.sibling = Panel(t.w, t.w, "WN1_PN3");
  t.sp1 = SPanl(t.w, t.w, "WN1_SP1");
  t.mdi = Window("WN2", t.sp1);
  t.mdiButton = Button(t.mdi, t.mdi, "WN2_TB1");
  t.spPanel = Panel(t.w, t.sp1, "WN1_SP1_PN4");
  t.sp2 = SPanl(t.w, t.w, "WN1_SP2");
  t.sheet = Sheet(t.w, t.w, "WN1_PS1");
  t.page1 = Page(t.w, t.sheet, "WN1_PS1_PP1");
  t.page2 = Page(t.w, t.sheet, "WN1_PS1_PP2");
  t.tab1 = Tab(t.w, t.sheet, t.page1, Label("One"));
  t.tab2 = Tab(t.w, t.sheet, t.page2, Label("Two"));
  t.onPage = Button(t.w, t.page1, "WN1_PS1_PP1_TB3");
  t.pagePanel = Panel(t.w, t.page2, "WN1_PS1_PP2_PN5");
  t.inPagePanel = Edit(t.w, t.pagePanel, "WN1_PS1_PP2_PN5_TE2");
  DbRecOfKind<PropertySheetRec>(kEnv, t.sheet, KIND_PROPERTYSHEET)->activePage = t.page2;
  t.root = MenuRoot(t.w, t.w, "WN1_MR1");
  t.bar = Set(t.w, t.root, 0, 1, "WN1_MR1_SE1");
  t.file = Item(t.w, t.bar, "WN1_MR1_SE1_MI1", Label("File"));
  t.sub = Set(t.w, t.root, t.file, 2, "WN1_MR1_SE1_MI1_SE2");
  t.open = Item(t.w, t.sub, "WN1_MR1_SE1_MI1_SE2_MI2", Label("Open"));
  t.sep = Sep(t.w, t.sub, "WN1_MR1_SE1_MI1_SE2_MS1");
  t.lb = ListBox(t.w, t.w, "WN1_LB1");
  t.lbSet = Set(t.w, t.lb, 0, 2, "WN1_LB1_SE3");
  t.lbItem = Item(t.w, t.lbSet, "WN1_LB1_SE3_MI3", Label("Row"));
  t.other = Window("WN3");
  t.otherButton = Button(t.other, t.other, "WN3_TB1", 3);
  BuildLinearTabList(kEnv, t.w);
  return t;
}

TEST_F(Trees, BuiltTreeIsConsistent) {
  Build();
  ExpectConsistent("building");
}

// Counts the calls of every kind's free function by slot, passing each call
// on to the kind's own function; the kinds' rows come back when it goes.
class FreeCounter {
 public:
  FreeCounter() {
    for (EntType kind = 1; kind < kKinds; ++kind) {
      const EntKindOps *ops = DbKindOps(kind);
      if (ops == nullptr || ops->free == nullptr) continue;
      real_[kind] = ops;
      counting_[kind] = *ops;
      counting_[kind].free = Count;
      DbSetKindOps(kind, &counting_[kind]);
    }
  }
  ~FreeCounter() {
    for (EntType kind = 1; kind < kKinds; ++kind)
      if (real_[kind] != nullptr) DbSetKindOps(kind, real_[kind]);
    frees_.clear();
  }
  FreeCounter(const FreeCounter &) = delete;
  FreeCounter &operator=(const FreeCounter &) = delete;
  static int Frees(Entno slot) { return frees_.count(slot) != 0 ? frees_[slot] : 0; }
  // The slots freed, and the calls made.
  static size_t SlotsFreed() { return frees_.size(); }
  static int Calls() {
    int calls = 0;
    for (const auto &[slot, n] : frees_) calls += n;
    return calls;
  }

 private:
  static constexpr EntType kKinds = 400;
  static void Count(int32_t env, Entno slot, uint16_t mode, void *record) {
    ++frees_[slot];
    const EntType kind = DbKind(env, slot);
    if (kind > 0 && kind < kKinds && real_[kind] != nullptr) real_[kind]->free(env, slot, mode, record);
  }
  static inline const EntKindOps *real_[kKinds] = {};
  static inline std::map<Entno, int> frees_;
  EntKindOps counting_[kKinds] = {};
};

TEST_F(Trees, DeletingTheWindowDeletesEverythingItHoldsOnce) {
  const Tree t = Build();
  const size_t live = LiveSlots().size();
  FreeCounter counter;
  DeleteEnt(kEnv, t.w);
  ExpectConsistent("deleting the window");
  for (Entno e : {t.w,    t.b1,   t.edit,      t.outer,     t.nested,      t.inNested, t.area,  t.sibling,
                  t.sp1,  t.mdi,  t.mdiButton, t.spPanel,   t.sp2,         t.sheet,    t.page1, t.page2,
                  t.tab1, t.tab2, t.onPage,    t.pagePanel, t.inPagePanel, t.root,     t.bar,   t.file,
                  t.sub,  t.open, t.sep,       t.lb,        t.lbSet,       t.lbItem}) {
    EXPECT_TRUE(Gone(e)) << e;
    EXPECT_EQ(FreeCounter::Frees(e), 1) << e;
  }
  // Every slot that went (those named here and the ones the tree made by
  // itself, such as a sheet's shift buttons) was freed once.
  EXPECT_EQ(FreeCounter::SlotsFreed(), live - LiveSlots().size());
  EXPECT_EQ(FreeCounter::Calls(), static_cast<int>(FreeCounter::SlotsFreed()));
  EXPECT_EQ(FreeCounter::Frees(t.other), 0);
  EXPECT_EQ(FreeCounter::Frees(t.otherButton), 0);
  // Only the other window and its button remain.
  EXPECT_EQ(LiveSlots(), (std::vector<Entno>{t.other, t.otherButton}));
  EXPECT_EQ(DbEnv(kEnv)->firstWindow, t.other);
  EXPECT_EQ(DbRecOfKind<WindowRec>(kEnv, t.other, KIND_WINDOW)->defaultButton, t.otherButton);
}

TEST_F(Trees, EachDeletionLeavesTheRestConsistent) {
  const std::vector<std::pair<const char *, Entno Tree::*>> steps = {
      {"nested panel", &Tree::nested},   {"list box", &Tree::lb},       {"submenu item", &Tree::open},
      {"menu item with submenu", &Tree::file}, {"page", &Tree::page1},  {"tab", &Tree::tab2},
      {"sheet", &Tree::sheet},           {"scrolled panel", &Tree::sp1}, {"outer panel", &Tree::outer},
      {"menu root", &Tree::root},        {"default button", &Tree::b1}, {"edit", &Tree::edit},
      {"window", &Tree::w}};
  // Every step alone on a fresh tree, and all steps in a row on one tree.
  for (const auto &[what, member] : steps) {
    DeleteEnt(kEnv, 0);
    ExpectConsistent("emptying");
    const Tree t = Build();
    DeleteEnt(kEnv, t.*member);
    EXPECT_TRUE(Gone(t.*member)) << what;
    ExpectConsistent(what);
  }
  DeleteEnt(kEnv, 0);
  const Tree t = Build();
  for (const auto &[what, member] : steps) {
    if (Gone(t.*member)) continue;
    DeleteEnt(kEnv, t.*member);
    ExpectConsistent(what);
  }
}

TEST_F(Trees, DeletingANestedPanelKeepsItsSiblings) {
  const Tree t = Build();
  DeleteEnt(kEnv, t.outer);
  EXPECT_TRUE(Gone(t.nested));
  EXPECT_TRUE(Gone(t.inNested));
  EXPECT_TRUE(Gone(t.area));
  EXPECT_FALSE(Gone(t.sibling));
  const auto *w = DbRecOfKind<WindowRec>(kEnv, t.w, KIND_WINDOW);
  EXPECT_EQ(w->firstQVMenuArea, 0);
  std::vector<Entno> panels;
  for (Entno p = w->firstPanel; p != 0; p = Head(p)->next) panels.push_back(p);
  EXPECT_EQ(panels, (std::vector<Entno>{t.sibling, t.spPanel}));
  ExpectConsistent("outer panel");
}

TEST_F(Trees, DeletingPagesLowersThePageCountAndForgetsRememberedPages) {
  const Tree t = Build();
  const auto *s = DbRecOfKind<PropertySheetRec>(kEnv, t.sheet, KIND_PROPERTYSHEET);
  DeleteEnt(kEnv, t.page2);
  EXPECT_EQ(s->pageCount, 1u);
  EXPECT_EQ(s->activePage, 0);
  EXPECT_TRUE(Gone(t.tab2));
  EXPECT_TRUE(Gone(t.pagePanel));
  EXPECT_TRUE(Gone(t.inPagePanel));
  DeleteEnt(kEnv, t.page1);
  EXPECT_EQ(s->pageCount, 0u);
  EXPECT_EQ(s->firstPage, 0);
  ExpectConsistent("pages");
  // The sheet still owns its shift buttons; deleting it takes them along.
  const Entno left = s->leftShift, right = s->rightShift;
  DeleteEnt(kEnv, t.sheet);
  EXPECT_TRUE(Gone(left));
  EXPECT_TRUE(Gone(right));
  ExpectConsistent("sheet");
}

// A page holds no sheets: a sheet logged under one stands in no chain, and
// deleting it still takes its shift buttons and pages along.
TEST_F(Trees, DeletingASheetThatStandsInNoChainTakesItsShiftButtonsAndPages) {
  const Tree t = Build();
  const Entno inner = Sheet(t.w, t.page1, "WN1_PS1_PP1_PS2");
  const auto *s = DbRecOfKind<PropertySheetRec>(kEnv, inner, KIND_PROPERTYSHEET);
  ASSERT_NE(s, nullptr);
  const Entno page = Page(t.w, inner, "WN1_PS1_PP1_PS2_PP3");
  const Entno onPage = Button(t.w, page, "WN1_PS1_PP1_PS2_PP3_TB4");
  const Entno left = s->leftShift, right = s->rightShift;
  ASSERT_NE(left, 0);
  ASSERT_NE(right, 0);
  DeleteEnt(kEnv, inner);
  for (Entno e : {inner, left, right, page, onPage}) EXPECT_TRUE(Gone(e)) << e;
  EXPECT_FALSE(Gone(t.page1));
  ExpectConsistent("a sheet in no chain");
}

TEST_F(Trees, DeletingAMenuItemDeletesItsSubmenuAndLeavesItsSet) {
  const Tree t = Build();
  DeleteEnt(kEnv, t.file);
  EXPECT_TRUE(Gone(t.sub));
  EXPECT_TRUE(Gone(t.open));
  EXPECT_TRUE(Gone(t.sep));
  const auto *bar = DbRecOfKind<SetRec>(kEnv, t.bar, KIND_SET);
  EXPECT_EQ(bar->memberCount, 0);
  EXPECT_EQ(bar->members, nullptr);
  ExpectConsistent("menu item");
  DeleteEnt(kEnv, t.lb);
  EXPECT_TRUE(Gone(t.lbSet));
  EXPECT_TRUE(Gone(t.lbItem));
  ExpectConsistent("list box");
}

TEST_F(Trees, DeletingASetAloneLeavesItsOwnerWithoutIt) {
  const Tree t = Build();
  DeleteEnt(kEnv, t.lbSet);
  EXPECT_EQ(DbRecOfKind<ListBoxRec>(kEnv, t.lb, KIND_LISTBOX)->set, 0);
  DeleteEnt(kEnv, t.sub);
  EXPECT_EQ(DbRecOfKind<MenuItemRec>(kEnv, t.file, KIND_MENUITEM)->submenuSet, 0);
  ExpectConsistent("sets");
}

TEST_F(Trees, QVTreesDeleteTheirChildrenAndKeepCounts) {
  const StdEnv std{};
  const Entno sys = DbAddQVSysBlock(kEnv, 0, 0, "SYS", 0, &std);
  const Entno block = DbAddQVBlock(kEnv, 0, 0, "B", nullptr, nullptr, 0, &std);
  const Entno msg = DbAddQVMessage(kEnv, 0, block, "MSG", Label("m"), 0, 0, 0, 0, 0, &std);
  const Entno g1 = DbAddQVMenuGroup(kEnv, 0, sys, "G1", nullptr, 0, 0, &std);
  const Entno g2 = DbAddQVMenuGroup(kEnv, 0, sys, "G2", nullptr, 0, 0, &std);
  const Entno level = DbAddQVLevel(kEnv, 0, g1, "L", 0, 0, 0, 0, 0, 0, &std);
  const Entno menu = DbAddQVMenu(kEnv, 0, g1, "M", nullptr, 0, 0, 0, 0, 0, 0, &std);
  const Entno item = DbAddQVMenuItem(kEnv, 0, menu, "I", Label("i"), 0, 0, &std);
  const Entno panel = DbAddPanel(kEnv, 0, menu, nullptr, "M_PN1", nullptr, 0, 0, 0, &std);
  const Entno func = DbAddQVFunc(kEnv, 0, block, "F", nullptr, nullptr, nullptr, nullptr, 0, &std);
  EXPECT_EQ(DbEnv(kEnv)->firstQVFunc, func);  // functions stand in the environment's list
  ExpectConsistent("QV building");
  DeleteEnt(kEnv, g1);
  for (Entno e : {g1, level, menu, item, panel}) EXPECT_TRUE(Gone(e)) << e;
  EXPECT_EQ(DbRecOfKind<QVSysBlockRec>(kEnv, sys, KIND_QVSYSBLOCK)->groupCount, 1u);
  ExpectConsistent("QV group");
  DeleteEnt(kEnv, block);
  EXPECT_TRUE(Gone(msg));
  EXPECT_EQ(DbEnv(kEnv)->qvBlockCount, 0u);
  DeleteEnt(kEnv, sys);
  EXPECT_TRUE(Gone(g2));
  ExpectConsistent("QV blocks");
}

TEST_F(Trees, LookUpsByNameAndOfMenuSets) {
  const Tree t = Build();
  ClearErrorList();
  EXPECT_EQ(FindWinByName(kEnv, "WN3"), t.other);
  EXPECT_EQ(FindWgtByName(kEnv, "WN1_LB1_SE3"), t.lbSet);
  EXPECT_EQ(FindWgtByName(kEnv, "WN1_PN1_PN2_TB2"), t.inNested);
  EXPECT_EQ(ErrorCodes(), (std::vector<int32_t>{}));
  EXPECT_EQ(FindWinByName(kEnv, "WN1_PN1"), 0);
  EXPECT_EQ(FindMenu(kEnv, t.root, t.sub), t.bar);
  EXPECT_EQ(FindSetidInMenu(kEnv, t.bar, t.sub), t.file);
  EXPECT_EQ(FindMenu(kEnv, t.root, t.lbSet), 0);
  EXPECT_EQ(WinHasMdi(kEnv, t.sp1), 1);
  EXPECT_EQ(WinHasMdi(kEnv, t.other), 0);
  EXPECT_EQ(FindMenuArea(kEnv, t.w), t.area);
  EXPECT_EQ(ErrorCodes(), (std::vector<int32_t>{1, 1, 1}));
  // A window without areas is a failed look-up; no window is no look-up.
  ClearErrorList();
  EXPECT_EQ(FindMenuArea(kEnv, t.other), 0);
  EXPECT_EQ(ErrorCodes(), (std::vector<int32_t>{1}));
  EXPECT_EQ(FindMenuArea(kEnv, 0), 0);
  EXPECT_EQ(ErrorCodes(), (std::vector<int32_t>{1}));
}

TEST_F(Trees, UnLoggingControlsOfPagesFailsAndChangesNothing) {
  const Tree t = Build();
  ClearErrorList();
  EXPECT_EQ(UnLogCtrlWgt(kEnv, t.onPage), -1);
  EXPECT_EQ(ErrorCodes(), (std::vector<int32_t>{29, 1}));
  EXPECT_EQ(DbRecOfKind<PropertyPageRec>(kEnv, t.page1, KIND_PROPERTYPAGE)->firstControl, t.onPage);
  EXPECT_EQ(UnLogPanelWgt(kEnv, t.pagePanel), -1);
  ExpectConsistent("failed un-logging");
  EXPECT_EQ(UnLogCtrlWgt(kEnv, t.edit), 0);
  EXPECT_EQ(Head(t.edit)->next, 0);
}

TEST_F(Trees, UnlinkingAControlUnderAParentWithoutControlsFails) {
  const Tree t = Build();
  const StdEnv std = Std(KIND_TEXTBUTTON);
  const Entno stray = DbAddTextButton(kEnv, t.w, t.sheet, nullptr, "X", nullptr, nullptr, 0, nullptr, 0, 0, &std);
  ClearErrorList();
  EXPECT_EQ(UnlinkCtrlWgt(kEnv, stray), -1);
  EXPECT_EQ(ErrorCodes(), (std::vector<int32_t>{29, 1}));
}

std::vector<std::string> gGenerated;

// Stands in for the native layer's generators: each kind's row with a
// generator that records the entity it was asked for.
struct RecordingGenerators {
  std::vector<std::pair<EntType, const EntKindOps *>> saved;
  std::vector<EntKindOps> rows;
  explicit RecordingGenerators(std::initializer_list<EntType> kinds) {
    rows.reserve(kinds.size());
    for (EntType kind : kinds) {
      EntKindOps row = *DbKindOps(kind);
      row.gen = [](int32_t env, Entno slot) {
        gGenerated.push_back(std::to_string(slot) + "," + std::to_string(DbKind(env, slot)));
      };
      rows.push_back(row);
      saved.emplace_back(kind, DbSetKindOps(kind, &rows.back()));
    }
  }
  ~RecordingGenerators() {
    for (const auto &[kind, row] : saved) DbSetKindOps(kind, row);
  }
};

TEST_F(Trees, GenerationVisitsPanelsScrolledPanelsSheetsAreasThenControls) {
  const Tree t = Build();
  RecordingGenerators generators({KIND_PANEL, KIND_SPANL, KIND_PROPERTYSHEET, KIND_QVMENUAREA, KIND_TEXTBUTTON,
                                  KIND_TEXTEDIT, KIND_MENUROOT, KIND_LISTBOX});
  gGenerated.clear();
  AGBuildWgt(kEnv, t.w);
  auto entry = [](Entno slot, EntType kind) { return std::to_string(slot) + "," + std::to_string(kind); };
  const std::vector<std::string> expected = {
      entry(t.outer, KIND_PANEL),    entry(t.nested, KIND_PANEL),  entry(t.sibling, KIND_PANEL),
      entry(t.spPanel, KIND_PANEL),  entry(t.sp1, KIND_SPANL),     entry(t.sp2, KIND_SPANL),
      entry(t.sheet, KIND_PROPERTYSHEET), entry(t.area, KIND_QVMENUAREA), entry(t.b1, KIND_TEXTBUTTON),
      entry(t.edit, KIND_TEXTEDIT),  entry(t.root, KIND_MENUROOT), entry(t.lb, KIND_LISTBOX)};
  EXPECT_EQ(gGenerated, expected);
  gGenerated.clear();
  AGBuildWgt(kEnv, t.outer);  // not a window: nothing
  EXPECT_TRUE(gGenerated.empty());
}

TEST_F(Trees, AKindWithoutGeneratorIsReportedNotFaked) {
  const Tree t = Build();
  DbRecOfKind<WindowRec>(kEnv, t.w, KIND_WINDOW)->firstPanel = 0;  // only the chains below
  DbRecOfKind<WindowRec>(kEnv, t.w, KIND_WINDOW)->firstSPanl = 0;
  DbRecOfKind<WindowRec>(kEnv, t.w, KIND_WINDOW)->firstPropertySheet = 0;
  DbRecOfKind<WindowRec>(kEnv, t.w, KIND_WINDOW)->firstQVMenuArea = 0;
  DbRecOfKind<WindowRec>(kEnv, t.w, KIND_WINDOW)->firstControl = t.lb;
  EntKindOps row = *DbKindOps(KIND_LISTBOX);
  row.gen = nullptr;
  DbSetKindOps(KIND_LISTBOX, &row);
  ClearErrorList();
  EXPECT_EQ(Printed([&] { AGBuildWgt(kEnv, t.w); }),
            "ERROR: Unhandled type in DbGenAny (" + std::to_string(t.lb) + ",229)\n");
  EXPECT_EQ(ErrorCodes(), (std::vector<int32_t>{4}));
  EXPECT_EQ(Head(t.lb)->genState, GEN_RECORDED);
}

}  // namespace
