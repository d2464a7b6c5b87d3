// Entity names and object ids: compound names with the first free counter in
// the kind's scope, the fixed names of internal copies, the other name
// generators, and object ids for new, copied and moved entities.
#include <gtest/gtest.h>

#include <string>

#include "entfixture.h"

using namespace enttest;

namespace {

struct Names : Env {};

std::string NewName(EntType kind, Entno parent) {
  char buffer[DB_NAME_MAX] = "unchanged";
  GetNewWgtName(kEnv, kind, parent, buffer);
  return buffer;
}

TEST_F(Names, CompoundNamesTakeTheFirstFreeCounterOfTheKindsScope) {
  const Entno w = Window("WN1");
  const Entno p = Panel(w, w, "WN1_PN1");
  Button(w, w, "WN1_TB1");
  Button(w, p, "WN1_PN1_TB2");
  const Entno sheet = Sheet(w, p, "WN1_PN1_PS1");
  const Entno page = Page(w, sheet, "WN1_PN1_PS1_PP1");
  Edit(w, page, "WN1_PN1_PS1_PP1_TE4");
  Window("WN3");
  const Entno sp = SPanl(w, w, "WN1_SP1");
  Button(w, sp, "WN1_SP1_TB5");
  struct Case {
    const char *what;
    EntType kind;
    Entno parent;
    const char *name;
  };
  const Case cases[] = {
      {"button under the window", KIND_TEXTBUTTON, w, "WN1_TB3"},
      {"edit under the panel (edits of pages of sheets in panels are not in scope)", KIND_TEXTEDIT, p, "WN1_PN1_TE1"},
      {"top-level window fills the gap", KIND_WINDOW, 0, "WN2"},
      {"panel under the window", KIND_PANEL, w, "WN1_PN2"},
      {"sheet numbered past the sheets of the window's panels", KIND_PROPERTYSHEET, w, "WN1_PS2"},
      {"page numbered past the pages of sheets in panels", KIND_PROPERTYPAGE, sheet, "WN1_PN1_PS1_PP2"},
      {"scrolled panel", KIND_SPANL, w, "WN1_SP2"},
      {"list box (another kind, own counter)", KIND_LISTBOX, w, "WN1_LB1"},
      {"kind without prefix", KIND_QVLEVEL, w, "WN1_"},
  };
  for (const Case &c : cases) EXPECT_EQ(NewName(c.kind, c.parent), c.name) << c.what;
  EXPECT_EQ(NewName(KIND_QVBLOCK, 0), "");
}

TEST_F(Names, SetAndMenuEntryNamesAreUniquePerWindow) {
  const Entno w = Window("WN1");
  const Entno root = MenuRoot(w, w, "WN1_MR1");
  const Entno set = Set(w, root, 0, 1, "WN1_MR1_SE1");
  Item(w, set, "WN1_MR1_SE1_MI1");
  Sep(w, set, "WN1_MR1_SE1_MI2");
  ClearErrorList();
  EXPECT_EQ(NewName(KIND_MENUITEM, set), "WN1_MR1_SE1_MI3");
  // Each name found through a failing look-up leaves one error 1 behind.
  EXPECT_EQ(ErrorCodes(), (std::vector<int32_t>{1}));
  EXPECT_EQ(NewName(KIND_SET, root), "WN1_MR1_SE2");
  const Entno lb = ListBox(w, w, "WN1_LB1");
  EXPECT_EQ(NewName(KIND_SET, lb), "WN1_LB1_SE2");
}

TEST_F(Names, PanelsOfQVMenusAreAlwaysNumberOne) {
  const Entno block = DbAddQVBlock(kEnv, 0, 0, "B", nullptr, nullptr, 0, nullptr);
  const Entno group = DbAddQVMenuGroup(kEnv, 0, block, "G", nullptr, 0, 0, nullptr);
  const Entno menu = DbAddQVMenu(kEnv, 0, group, "M", nullptr, 0, 0, 0, 0, 0, 0, nullptr);
  DbAddPanel(kEnv, 0, menu, nullptr, "M_PN1", nullptr, 0, 0, 0, nullptr);
  EXPECT_EQ(NewName(KIND_PANEL, menu), "M_PN1");
  DbAddQVMenuItem(kEnv, 0, menu, "M_IT1", nullptr, 0, 0, nullptr);
  EXPECT_EQ(NewName(KIND_QVMENUITEM, menu), "M_IT2");
}

TEST_F(Names, InternalCopiesGetFixedNames) {
  const Entno w = Window("WN1");
  DbSetInternalCopy(1);
  for (EntType kind : {KIND_WINDOW, KIND_PANEL, KIND_TEXTBUTTON, KIND_SET, KIND_MENUITEM})
    EXPECT_EQ(NewName(kind, w), "WGT_INT") << kind;
  char buffer[DB_NAME_MAX];
  EXPECT_STREQ(GetNewSetName(kEnv, buffer), "SET_INT");
  EXPECT_STREQ(GetNewStringName(kEnv, 1, buffer), "ST_INT");
  DbSetInternalCopy(0);
  EXPECT_EQ(NewName(KIND_TEXTBUTTON, w), "WN1_TB1");
}

TEST_F(Names, UnnamedParentRecordsError5AndLeavesTheBuffer) {
  const Entno w = Window(nullptr);
  ClearErrorList();
  EXPECT_EQ(NewName(KIND_TEXTBUTTON, w), "unchanged");
  const auto errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].first, 5);
  EXPECT_EQ(errors[0].second.substr(errors[0].second.size() - 4), " 210");
}

TEST_F(Names, SetKeyElementAndStringNames) {
  const Entno w = Window("WN1");
  Set(w, 0, 0, 2, "SETNAME_1");
  char buffer[DB_NAME_MAX];
  EXPECT_STREQ(GetNewSetName(kEnv, buffer), "SETNAME_2");
  EXPECT_STREQ(GetNewKyEltName(kEnv, 1, buffer), "KYELT1");
  DbLogKyElt(kEnv, 0, "KYELT1", 1, 0, 255, 1, 0);
  EXPECT_STREQ(GetNewKyEltName(kEnv, 1, buffer), "KYELT2");
  EXPECT_STREQ(GetNewKyEltName(kEnv, 2, buffer), "KYELT1");
  DbLogString(kEnv, "t", 1, 0, "ST1", 1);
  EXPECT_STREQ(GetNewStringName(kEnv, 1, buffer), "ST2");
}

struct Ids : Env {};

TEST_F(Ids, NewWindowsTakeTheSmallestFreeIdOfTheirResourceFile) {
  const uint32_t ids[] = {1, 2, 4};
  for (uint32_t id : ids) SetId(Window("W"), id, 5);
  const Entno fresh = Window("N");
  EXPECT_EQ(DbAssignNewWgtId(kEnv, 5, 0, fresh), 3u);
  EXPECT_EQ(Head(fresh)->resFileId, 5u);
  const Entno other = Window("O");
  EXPECT_EQ(DbAssignNewWgtId(kEnv, 6, 0, other), 1u);
}

TEST_F(Ids, ObjectsAreNumberedPerWindowWhateverTheirFile) {
  const Entno w = Window("WN1");
  const Entno p = Panel(w, w, "WN1_PN1");
  SetId(Button(w, w, "B1"), 1, 7);
  SetId(Button(w, p, "B2"), 2, 8);
  const Entno b3 = Button(w, p, "B3");
  EXPECT_EQ(DbAssignNewWgtId(kEnv, 9, 0, b3), 3u);
  EXPECT_EQ(GetNewWgtId(kEnv, 9, 0), 0xFFFFFFFFu);
  // An entity outside every window gets id 0.
  const Entno loose = ListBox(0, 0, "L");
  EXPECT_EQ(GetNewWgtId(kEnv, 1, loose), 0u);
}

TEST_F(Ids, CopiesKeepTheirIdInAnotherWindowAndGetANewOneInTheSame) {
  const Entno a = Window("WNA");
  const Entno b = Window("WNB");
  SetId(a, 1);
  SetId(b, 2);
  const Entno button = Button(a, a, "WNA_TB1");
  SetId(button, 5, 1);
  SetId(Button(a, a, "WNA_TB2"), 1, 1);
  const Entno inB = DbCopyAny(kEnv, button, b);
  EXPECT_EQ(IdOf(inB), 5u);
  EXPECT_STREQ(Head(inB)->name, "WNB_TB1");
  const Entno inA = DbCopyAny(kEnv, button, a);
  EXPECT_EQ(IdOf(inA), 2u);
  EXPECT_EQ(Head(inA)->resFileId, 1u);
  EXPECT_STREQ(Head(inA)->name, "WNA_TB3");
  // A copied window always gets a new id.
  const Entno wc = DbCopyWindow(kEnv, a, 0);
  EXPECT_EQ(IdOf(wc), 3u);
  EXPECT_EQ(Head(wc)->window, wc);
}

TEST_F(Ids, MovedEntitiesKeepTheirSlotAndId) {
  const Entno w = Window("WN1");
  const Entno p = Panel(w, w, "WN1_PN1");
  const Entno b = Button(w, w, "WN1_TB1");
  Button(w, w, "WN1_TB2");
  SetId(b, 6);
  ASSERT_EQ(DbReLogEntity(kEnv, b, p, 0), 0);
  EXPECT_EQ(IdOf(b), 6u);
  EXPECT_EQ(Head(b)->parent, p);
  EXPECT_EQ(UIP_FindObjectByWin(kEnv, w, 6), b);
  EXPECT_EQ(DbRecOfKind<PanelRec>(kEnv, p, KIND_PANEL)->firstControl, b);
  EXPECT_TRUE(CheckConsistency().empty());
  DbMoveTextButton(kEnv, b);  // the box step keeps the box as it is
  EXPECT_EQ(Head(b)->box.x, 10);
  EXPECT_EQ(IdOf(b), 6u);
}

}  // namespace
