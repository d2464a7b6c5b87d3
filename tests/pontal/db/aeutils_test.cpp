// Entity queries: window and object look-ups with their search order, set
// and menu-entry look-ups by name, the window of an entity, visibility, and
// the small tests.
#include <gtest/gtest.h>

#include "entfixture.h"

using namespace enttest;

namespace {

struct Queries : Env {};

TEST_F(Queries, WindowByIdMatchesResourceFileAndObjectId) {
  const Entno a = Window("WN1");
  const Entno b = Window("WN2");
  SetId(a, 1, 3);
  SetId(b, 1, 4);
  ClearErrorList();
  EXPECT_EQ(UIP_FindWinById(kEnv, 4, 1), b);
  EXPECT_EQ(UIP_FindWinById(kEnv, 3, 1), a);
  EXPECT_EQ(UIP_FindWinById(kEnv, 5, 1), -1);
  EXPECT_TRUE(Errors().empty());
}

// The search order: the window's own controls (with their sets), its panels
// (with their controls and sheets), its sheets (pages, tabs, page controls and
// page panels), its scrolled panels, its QV menu areas.
TEST_F(Queries, ObjectByWindowSearchOrder) {
  const Entno w = Window("WN1");
  const Entno panel = Panel(w, w, "WN1_PN1");
  const Entno inPanel = Button(w, panel, "WN1_PN1_TB1");
  const Entno sheet = Sheet(w, w, "WN1_PS1");
  const Entno page = Page(w, sheet, "WN1_PP1");
  const Entno tab = Tab(w, sheet, page);
  const Entno onPage = Button(w, page, "WN1_PP1_TB2");
  const Entno pagePanel = Panel(w, page, "WN1_PP1_PN2");
  const Entno inPagePanel = Edit(w, pagePanel, "WN1_PP1_PN2_TE1");
  const Entno spanl = SPanl(w, w, "WN1_SP1");
  const Entno inSpanl = Button(w, spanl, "WN1_SP1_TB3");
  const StdEnv std = Std(KIND_QVMENUAREA);
  const Entno area = DbAddQVMenuArea(kEnv, w, w, nullptr, "WN1_MA1", 0, 0, 0, 0, 0, &std);
  const Entno direct = Button(w, w, "WN1_TB4");
  const Entno menu = MenuRoot(w, w, "WN1_MR1");
  const Entno set = Set(w, menu, 0, 1, "WN1_MR1_SE1");
  const Entno itemA = Item(w, set, "A");
  const Entno sub = Set(w, menu, itemA, 2, "SUB");
  const Entno itemB = Item(w, sub, "B");
  const Entno itemC = Item(w, set, "C");
  struct Case {
    const char *what;
    Entno entity;
  };
  const Case cases[] = {{"panel", panel},       {"button in panel", inPanel}, {"sheet", sheet},
                        {"page", page},         {"tab", tab},                 {"button on page", onPage},
                        {"page panel", pagePanel}, {"edit in page panel", inPagePanel}, {"scrolled panel", spanl},
                        {"button in scrolled panel", inSpanl}, {"area", area}, {"direct button", direct},
                        {"menu root", menu},    {"item", itemA},             {"submenu item", itemB},
                        {"item after submenu", itemC}};
  uint32_t id = 10;
  for (const Case &c : cases) SetId(c.entity, id++);
  id = 10;
  for (const Case &c : cases) EXPECT_EQ(UIP_FindObjectByWin(kEnv, w, id++), c.entity) << c.what;
  EXPECT_EQ(UIP_FindObjectByWin(kEnv, w, 99), -1);
  EXPECT_EQ(UIP_FindObjectByWin(kEnv, 500, 10), -1);

  // The same id in several places: the first place in search order wins.
  SetId(inPanel, 7);
  SetId(onPage, 7);
  SetId(inSpanl, 7);
  EXPECT_EQ(UIP_FindObjectByWin(kEnv, w, 7), inPanel);
  SetId(direct, 7);
  EXPECT_EQ(UIP_FindObjectByWin(kEnv, w, 7), direct);
  SetId(direct, 70);
  SetId(inPanel, 71);
  EXPECT_EQ(UIP_FindObjectByWin(kEnv, w, 7), onPage);
  SetId(onPage, 72);
  EXPECT_EQ(UIP_FindObjectByWin(kEnv, w, 7), inSpanl);
  // Inside a sheet: a page before its tab, its tab before its controls.
  SetId(tab, 30);
  SetId(onPage, 30);
  EXPECT_EQ(UIP_SearchPropertyPage(kEnv, sheet, 30), tab);
  SetId(page, 30);
  EXPECT_EQ(UIP_SearchPropertyPage(kEnv, sheet, 30), page);
}

TEST_F(Queries, MenuEntriesAndSetsByName) {
  const Entno w1 = Window("WN1");
  const Entno w2 = Window("WN2");
  const Entno tb = Button(w1, w1, "WN1_TB2");
  const Entno lb = ListBox(w1, w1, "WN1_LB1");
  const Entno set = Set(w1, lb, 0, 2, "WN1_TB2_SE1");
  const Entno reparent = Set(w1, tb, 0, 2, "_REPARENTWGT");
  const Entno root = MenuRoot(w1, w1, "WN1_MR1");
  const Entno menuSet = Set(w1, root, 0, 1, "WN1_MR1_SE1");
  const Entno item = Item(w1, menuSet, "WN1_MR1_SE1_MI3");
  Sep(w1, menuSet, "WN1_MR1_SE1_MS1");
  ClearErrorList();
  EXPECT_EQ(FindSetByNameByWin(kEnv, "SE1", w1), set);
  EXPECT_EQ(FindSetByNameByWin(kEnv, "_REPARENTWGT", w1), 0);
  EXPECT_EQ(FindSetByNameByWin(kEnv, "SE1", w2), 0);
  EXPECT_EQ(FindMItemByNameByWin(kEnv, "MI3", w1), menuSet);
  EXPECT_EQ(FindMItemByNameByWin(kEnv, "MS1", w1), menuSet);
  EXPECT_EQ(FindMItemByNameByWin(kEnv, "MI3", w2), 0);
  EXPECT_EQ(FindSetByName(kEnv, "WN1_MR1_SE1"), menuSet);
  EXPECT_EQ(FindSetByName(kEnv, "wn1_mr1_se1"), 0);  // case-sensitive
  EXPECT_EQ(FindSetByItem(kEnv, item), menuSet);
  EXPECT_EQ(FindWgtById(kEnv, 12345), 0);
  EXPECT_EQ(ErrorCodes(), (std::vector<int32_t>{1, 1, 1, 1, 1}));
  (void)reparent;
}

TEST_F(Queries, ShortNames) {
  struct Case {
    const char *name;
    const char *shortPart;
  };
  const Case cases[] = {{"ABC", "ABC"}, {"A_B_C", "C"}, {"WN1_PN2_TB3", "TB3"}, {"WN1_", ""}, {"_X", "X"}};
  for (const Case &c : cases) EXPECT_STREQ(WgtName(c.name), c.shortPart) << c.name;
}

TEST_F(Queries, WindowOfAnEntity) {
  const Entno w = Window("WN1");
  const Entno p = Panel(w, w, "WN1_PN1");
  const Entno b = Button(w, p, "WN1_PN1_TB1");
  const Entno root = MenuRoot(w, p, "WN1_PN1_MR1");
  const Entno set = Set(w, root, 0, 1, "S");
  const Entno item = Item(w, set, "I");
  EXPECT_EQ(DbGetWgtWinId(kEnv, b), w);
  EXPECT_EQ(DbGetWgtWinId(kEnv, w), w);
  EXPECT_EQ(DbGetWgtWinId(kEnv, item), w);
  // A separator that no set holds: one error for the set, one for the window.
  const StdEnv std = Std(KIND_MSEP);
  const Entno loose = DbAddMSep(kEnv, w, 0, "L", 0, 0, &std);
  ClearErrorList();
  EXPECT_EQ(DbGetWgtWinId(kEnv, loose), 0);
  EXPECT_EQ(ErrorCodes(), (std::vector<int32_t>{1, 1}));
}

TEST_F(Queries, VisibilityWalksUpToTheWindow) {
  const Entno w = Window("WN1");  // windows start hidden
  const Entno p = Panel(w, w, "WN1_PN1");
  const Entno inPanel = Button(w, p, "B1");
  const Entno direct = Button(w, w, "B2");
  Head(p)->std.visibility = 1;
  EXPECT_EQ(DbIsVisible(kEnv, inPanel, 0), 0);
  EXPECT_EQ(DbIsVisible(kEnv, direct, 0), 1);
  EXPECT_EQ(DbIsVisible(kEnv, direct, 1), 0);
  Head(w)->std.visibility = 0;
  EXPECT_EQ(DbIsVisible(kEnv, direct, 1), 1);
  Head(direct)->std.visibility = 1;
  EXPECT_EQ(DbIsVisible(kEnv, direct, 0), 0);
}

TEST_F(Queries, PreviousPageDescendantsAndVirtualHeightChoiceBoxes) {
  const Entno w = Window("WN1");
  const Entno sheet = Sheet(w, w, "S");
  const Entno p1 = Page(w, sheet, "P1");
  const Entno p2 = Page(w, sheet, "P2");
  const Entno p3 = Page(w, sheet, "P3");
  EXPECT_EQ(DbGetPrevPage(kEnv, p1), 0);
  EXPECT_EQ(DbGetPrevPage(kEnv, p3), p2);
  EXPECT_EQ(DbGetPrevPage(kEnv, 0), 0);
  EXPECT_EQ(DbGetPrevPage(kEnv, 9999), 0);

  const Entno child = Window("WN2", w);
  EXPECT_EQ(UIP_IsDescendant(kEnv, w, child), 1);
  EXPECT_EQ(UIP_IsDescendant(kEnv, child, w), 0);
  EXPECT_EQ(UIP_IsDescendant(kEnv, w, w), 0);
  EXPECT_EQ(UIP_IsDescendant(kEnv, w, p1), 0);

  const int expected[] = {1, 1, 0, 1, 1, 0, 0};
  for (uint16_t style = 0; style < 7; ++style) {
    const Entno cb = ChoiceBox(w, w, "CB");
    DbRecOfKind<ChoiceBoxRec>(kEnv, cb, KIND_CHOICEBOX)->style = style;
    EXPECT_EQ(IsVirtualHeightCBox(kEnv, cb), expected[style]) << style;
  }
  EXPECT_EQ(IsVirtualHeightCBox(kEnv, w), 0);
  EXPECT_EQ(DbIsResed(2), 1);
  EXPECT_EQ(DbIsResed(1), 0);
}

TEST_F(Queries, QVSiblingsAndValues) {
  const Entno block = DbAddQVBlock(kEnv, 0, 0, "B", nullptr, nullptr, 0, nullptr);
  const Entno group = DbAddQVMenuGroup(kEnv, 0, block, "G", nullptr, 0, 0, nullptr);
  const Entno menu = DbAddQVMenu(kEnv, 0, group, "M", nullptr, 0, 0, 0, 0, 0, 0, nullptr);
  const Entno a = DbAddQVMenuItem(kEnv, 0, menu, "A", nullptr, 1, 0, nullptr);
  const Entno b = DbAddQVMenuItem(kEnv, 0, menu, "B", nullptr, 3, 0, nullptr);
  const Entno c = DbAddQVMenuItem(kEnv, 0, menu, "C", nullptr, 0, 0, nullptr);
  EXPECT_EQ(DbFindByValue(kEnv, c, 3), b);
  EXPECT_EQ(DbFindByValue(kEnv, c, 2), -1);
  EXPECT_EQ(DbAssignNewValue(kEnv, c), 0);
  EXPECT_EQ(DbRecOfKind<QVMenuItemRec>(kEnv, c, KIND_QVMENUITEM)->value, 2u);
  EXPECT_EQ(DbGetNewValue(kEnv, menu), 0u);
  SetId(a, 4);
  EXPECT_EQ(FindQVSiblingById(kEnv, b, 4), a);
  EXPECT_EQ(FindQVSiblingById(kEnv, b, 5), -1);
  EXPECT_EQ(FindQVSiblingById(kEnv, block, 0), -1);
}

}  // namespace
