// Object look-ups and iterators on the fixture files: the iterators' checks
// as one table, the slot walk, public types, the QV look-ups, the set that
// holds a menu item, the selected radio button and the enumeration.
#include <functional>
#include <vector>

#include "tests/pontal/api/objtest.h"

namespace {

using objtest::ObjTest;

class Lookups : public ObjTest {
 protected:
  void SetUp() override {
    ObjTest::SetUp();
    qv_ = LoadQV();
    ASSERT_GT(qv_, 0);
  }
  int32_t qv_ = 0;
};

struct IterCase {
  const char *what;
  std::function<int32_t()> call;
  std::function<int32_t()> expected;
  std::function<int32_t()> errorValue;  // null: nothing recorded
};

TEST_F(Lookups, IteratorsAndTheirChecks) {
  auto W = [this](int32_t n) { return [this, n] { return Win(n); }; };
  auto O = [this](int32_t n) { return [this, n] { return Obj(n); }; };
  auto V = [](int32_t v) { return [v] { return v; }; };
  const int32_t block = UI_uiapi_FindBlockById(qv_, 10);
  const IterCase cases[] = {
      {"first window", [] { return UI_uiapi_GetNextWin(0); }, W(1), nullptr},
      {"next window", [this] { return UI_uiapi_GetNextWin(Win(1)); }, W(2), nullptr},
      {"after the last window", [this] { return UI_uiapi_GetNextWin(Win(4)); }, V(0), nullptr},
      {"window after a button", [this] { return UI_uiapi_GetNextWin(Obj(2)); }, V(-1), O(2)},
      {"first control", [this] { return UI_uiapi_GetNextCtrl(Win(1), 0); }, O(2), nullptr},
      {"next control", [this] { return UI_uiapi_GetNextCtrl(Win(1), Obj(2)); }, O(3), nullptr},
      {"controls of a page", [this] { return UI_uiapi_GetNextCtrl(Obj(18), 0); }, O(19), nullptr},
      {"controls of a QV area", [this] { return UI_uiapi_GetNextCtrl(Obj(28), 0); }, V(-1), O(28)},
      {"controls of a scrolled panel", [this] { return UI_uiapi_GetNextCtrl(Obj(15), 0); }, O(16), nullptr},
      {"first panel", [this] { return UI_uiapi_GetNextPanel(Win(1), 0); }, O(10), nullptr},
      {"after the last panel", [this] { return UI_uiapi_GetNextPanel(Win(1), Obj(10)); }, V(0), nullptr},
      {"panels of a button", [this] { return UI_uiapi_GetNextPanel(Obj(2), 0); }, V(-1), O(2)},
      {"panels of a window without", [this] { return UI_uiapi_GetNextPanelByWin(Win(2), 0); }, V(0), nullptr},
      {"panel after a scrolled panel", [this] { return UI_uiapi_GetNextPanelByWin(Win(1), Obj(15)); }, V(-1), O(15)},
      {"first scrolled panel", [this] { return UI_uiapi_GetNextSPanelByWin(Win(1), 0); }, O(15), nullptr},
      {"first sheet", [this] { return UI_uiapi_GetNextPropertySheet(Win(1), 0); }, O(17), nullptr},
      {"sheets of a panel without", [this] { return UI_uiapi_GetNextPropertySheet(Obj(10), 0); }, V(0), nullptr},
      {"sheets of a scrolled panel", [this] { return UI_uiapi_GetNextPropertySheet(Obj(15), 0); }, V(-1), O(15)},
      {"first page", [this] { return UI_uiapi_GetNextPropertyPage(Obj(17), 0); }, O(18), nullptr},
      {"next page", [this] { return UI_uiapi_GetNextPropertyPage(Obj(17), Obj(18)); }, O(27), nullptr},
      {"after the last page", [this] { return UI_uiapi_GetNextPropertyPage(Obj(17), Obj(27)); }, V(0), nullptr},
      {"first function", [] { return UI_uiapi_GetNextFunction(0); },
       [this] { return UI_uiapi_FindFunctionById(qv_, 9); }, nullptr},
      {"first block", [] { return UI_uiapi_GetNextBlock(0); }, V(block), nullptr},
      {"block after a function", [this] { return UI_uiapi_GetNextBlock(UI_uiapi_FindFunctionById(qv_, 9)); }, V(-1),
       [this] { return UI_uiapi_FindFunctionById(qv_, 9); }},
      {"menu group of a block", [block] { return UI_uiapi_GetNextMenuGroup(block, 0); },
       [block] { return UI_uiapi_FindObjectByBlock(block, 12); }, nullptr},
      {"container 0", [] { return UI_uiapi_GetNextCtrl(0, 0); }, V(-1), V(0)},
  };
  for (const IterCase &c : cases) {
    Clear();
    const int32_t expected = c.expected();
    EXPECT_EQ(c.call(), expected) << c.what;
    const auto errors = Errors();
    if (!c.errorValue) {
      EXPECT_TRUE(errors.empty()) << c.what;
    } else {
      ASSERT_EQ(errors.size(), 1u) << c.what;
      EXPECT_EQ(errors[0].first, 2) << c.what;
      EXPECT_TRUE(dbtest::IsErrorText(errors[0].second, "uiobject", std::to_string(c.errorValue())))
          << c.what << ": " << errors[0].second;
    }
  }
}

TEST_F(Lookups, TheSlotWalkPassesOverSetsAndOtherFiles) {
  const int32_t highest = DbEnv(1)->highest;
  EXPECT_EQ(UI_uiapi_GetNextObject(-1, highest), 0);
  Clear();
  EXPECT_EQ(UI_uiapi_GetNextObject(-1, highest + 1), -1);
  EXPECT_EQ(UI_uiapi_GetNextObject(-1, -1), -1);
  EXPECT_EQ(Errors().size(), 2u);
  // The menu root's set is never handed out.
  const int32_t set = KindRecord<MenuRootRec>(Rec(Obj(20)))->set;
  EXPECT_NE(UI_uiapi_GetNextObject(-1, set - 1), set);
  // A freed slot counts for -1, not for a file.
  const int32_t freed = Obj(5);
  ASSERT_EQ(UI_uiapi_DeleteObject(freed), 0);
  EXPECT_EQ(UI_uiapi_GetNextObject(-1, freed - 1), freed);
  EXPECT_NE(UI_uiapi_GetNextObject(rf_, freed - 1), freed);
  // The QV file's first object comes after the whole first file.
  const int32_t first = UI_uiapi_GetNextObject(qv_, 0);
  EXPECT_EQ(Rec(first)->resFileId, static_cast<uint32_t>(qv_));
}

TEST_F(Lookups, PublicTypesAndQVLookups) {
  const std::pair<int32_t, int32_t> types[] = {{Win(1), 1},   {Obj(10), 2}, {Obj(15), 3},  {Obj(2), 4},
                                               {Obj(5), 5},   {Obj(6), 6},  {Obj(7), 7},   {Obj(8), 8},
                                               {Obj(9), 11},  {Obj(28), 12}, {Obj(20), 13}, {Entry(21), 14},
                                               {Entry(23), 15}, {Obj(17), 17}, {Obj(18), 18}};
  for (const auto &t : types) EXPECT_EQ(UI_uiapi_GetObjectType(t.first), t.second) << t.first;
  const int32_t sys = UI_uiapi_FindBlockById(qv_, 0);
  EXPECT_EQ(DbKind(1, static_cast<Entno>(sys)), KIND_QVSYSBLOCK);
  EXPECT_EQ(DbKind(1, static_cast<Entno>(UI_uiapi_FindBlockById(qv_, 10))), KIND_QVBLOCK);
  EXPECT_EQ(UI_uiapi_FindBlockById(rf_, 10), -1);
  const int32_t group = UI_uiapi_FindObjectByBlock(sys, 2);
  const int32_t menu = UI_uiapi_FindObjectByMenuGroup(group, 3);
  const int32_t item = UI_uiapi_FindObjectByMenu(menu, 4);
  EXPECT_EQ(DbKind(1, static_cast<Entno>(item)), KIND_QVMENUITEM);
  EXPECT_EQ(UI_uiapi_FindObjectByMenu(menu, 0), -1);
  EXPECT_EQ(UI_uiapi_FindObjectByBlock(0, 2), -1);
  Clear();
  EXPECT_EQ(UI_uiapi_GetObjectType(item), -1);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_TRUE(dbtest::IsErrorText(Errors()[0].second, "uiobject", "218"));
}

TEST_F(Lookups, TheSetThatHoldsAMenuItem) {
  const int32_t root = Obj(20);
  const int32_t top = KindRecord<MenuRootRec>(Rec(root))->set;
  const int32_t sub = As<MenuItemRec>(Entry(25))->submenuSet;
  EXPECT_EQ(UI_uiapi_FindMenuByItem(Win(1), 21), top);
  EXPECT_EQ(UI_uiapi_FindMenuByItem(Win(1), 26), sub);
  EXPECT_EQ(UI_uiapi_FindMenuByItem(Win(1), 99), -1);
  EXPECT_EQ(UI_uiapi_FindMenuByItem(Obj(2), 21), -1);
}

TEST_F(Lookups, TheSelectedRadioButtonByItsObjectNumber) {
  HWND frame = GenerateWindow(Win(1), {20, 20, 300, 200});
  HWND r1 = GenerateButton(Obj(12), frame, {10, 70, 80, 24}, UIP_TBUT_RADIO);
  GenerateButton(Obj(13), frame, {100, 70, 80, 24}, UIP_TBUT_RADIO);
  EXPECT_EQ(UI_uiapi_FindSelectedRadioObject(Win(1)), 0);
  SendMessageA(r1, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(UI_uiapi_FindSelectedRadioObject(Win(1)), 12);
  Clear();
  EXPECT_EQ(UI_uiapi_FindSelectedRadioObject(Obj(12)), -1);
  EXPECT_EQ(UI_uiapi_FindSelectedRadioObject(Obj(10)), -1);  // a panel without native window
  const auto errors = Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_TRUE(dbtest::IsErrorText(errors[0].second, "uiobject", "226"));
  EXPECT_TRUE(dbtest::IsErrorText(errors[1].second, "uiobject", std::to_string(Obj(10))));
}

TEST_F(Lookups, EnumerationWalksEveryListOnceAndAMenuRootOnce) {
  std::vector<int32_t> seen;
  auto collect = [](int32_t object, uintptr_t data) { reinterpret_cast<std::vector<int32_t> *>(data)->push_back(object); };
  EXPECT_EQ(UI_uiapi_EnumWindowObjects(Win(1), collect, reinterpret_cast<uintptr_t>(&seen)), 0);
  const std::vector<int32_t> expected = {
      Obj(2),    Obj(3),    Obj(4),    Obj(12),   Obj(13),   Obj(5),  Obj(6),  Obj(7),  Obj(8),
      Obj(9),    Obj(20),   Entry(21), Entry(22), Entry(23), Entry(24), Entry(25), Entry(26),
      Obj(10),   Obj(11),   Obj(15),   Obj(16),   Obj(17),   Obj(18), Obj(19), Obj(27), Obj(28)};
  EXPECT_EQ(seen, expected);
  seen.clear();
  EXPECT_EQ(UI_uiapi_EnumWindowObjects(Obj(2), collect, reinterpret_cast<uintptr_t>(&seen)), 0);
  EXPECT_TRUE(seen.empty());
}

}  // namespace
