// Tab order: containers' orders as entities are logged and unlinked, orders
// read from a file, flattening, the focus search and moving an object.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "dbtest.h"
#include "pontal/db/travers.h"
#include "pontal/uiapi.h"

namespace {

using dbtest::Add;
using dbtest::AddWindow;
using dbtest::Errors;
using dbtest::IsErrorText;
using dbtest::Rec_;

std::vector<Entno> Order(Entno container) {
  std::vector<Entno> slots;
  TabTraversal *order = GetTabTraversal(1, container);
  if (order == nullptr) return slots;
  for (int32_t i = 1; i <= Array_GetLen(order->order); ++i) {
    slots.push_back(static_cast<Entno>(reinterpret_cast<TabElem *>(Array_GetElemAt(order->order, i))->slot));
  }
  return slots;
}

std::vector<Entno> Flat(Entno window) {
  std::vector<Entno> slots;
  Array *flat = Rec_<WindowRec>(1, window)->linearTabList;
  for (int32_t i = 1; i <= Array_GetLen(flat); ++i) slots.push_back(static_cast<Entno>(Array_GetElemAt(flat, i)));
  return slots;
}

// A window W with text buttons B1, B2 and a panel P holding an edit E,
// logged in the order B1, P, E, B2.
class TabOrder : public dbtest::EnvTest {
 protected:
  void SetUp() override {
    EnvTest::SetUp();
    w = AddWindow(1);
    b1 = Add(1, KIND_TEXTBUTTON, w, w);
    p = Add(1, KIND_PANEL, w, w);
    e = Add(1, KIND_TEXTEDIT, p, w);
    b2 = Add(1, KIND_TEXTBUTTON, w, w);
  }
  Entno w = 0, b1 = 0, p = 0, e = 0, b2 = 0;
};

TEST_F(TabOrder, LoggedEntitiesJoinTheirContainersOrder) {
  EXPECT_EQ(Order(w), (std::vector<Entno>{b1, p, b2}));
  EXPECT_EQ(Order(p), std::vector<Entno>{e});
  BuildLinearTabList(1, w);
  EXPECT_EQ(Flat(w), (std::vector<Entno>{b1, e, b2}));
  EXPECT_EQ(UIP_GetTabPos(1, b2), 3);
  EXPECT_EQ(UIP_GetTabPos(1, w), 0);
}

TEST_F(TabOrder, RebuildingReplacesTheFlatList) {
  BuildLinearTabList(1, w);
  Array *flat = Rec_<WindowRec>(1, w)->linearTabList;
  Entno later = Add(1, KIND_SLIDER, p, w);
  BuildLinearTabList(1, w);
  EXPECT_EQ(Rec_<WindowRec>(1, w)->linearTabList, flat);
  EXPECT_EQ(Flat(w), (std::vector<Entno>{b1, e, later, b2}));
  BuildLinearTabList(1, p);      // not a window: nothing
  BuildLinearTabList(1, 60000);  // past the highest slot: nothing
  EXPECT_EQ(Rec_<PanelRec>(1, p)->tabTraversal->zero, 0u);
}

TEST_F(TabOrder, ChangeTabPositionMovesAnObjectAndRebuilds) {
  EXPECT_EQ(UI_uiapi_ChangeTabPosition(b2, 1, 1), 0);
  EXPECT_EQ(Order(w), (std::vector<Entno>{b2, b1, p}));
  EXPECT_EQ(Flat(w), (std::vector<Entno>{b2, b1, e}));
  EXPECT_EQ(UI_uiapi_ChangeTabPosition(b2, 0, 0), 0);  // 0: the last place
  EXPECT_EQ(Order(w), (std::vector<Entno>{b1, p, b2}));
  EXPECT_EQ(Flat(w), (std::vector<Entno>{b2, b1, e}));  // not rebuilt
  EXPECT_EQ(UI_uiapi_ChangeTabPosition(b1, 9, 0), 0);  // beyond the order: left alone
  EXPECT_EQ(UI_uiapi_ChangeTabPosition(e, 1, 1), 0);   // inside its panel's order
  EXPECT_EQ(Flat(w), (std::vector<Entno>{b1, e, b2}));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(TabOrder, ChangeTabPositionRefusesWindowsPagesAndBadObjects) {
  Entno sheet = Add(1, KIND_PROPERTYSHEET, w, w);
  Entno page = Add(1, KIND_PROPERTYPAGE, sheet, w);
  Entno area = Add(1, KIND_TEXTAREA, w, w);
  for (uint32_t object : {uint32_t{w}, uint32_t{page}, uint32_t{area}, 0u, 3000u}) {
    EXPECT_EQ(UI_uiapi_ChangeTabPosition(object, 1, 1), -1) << object;
  }
  auto errors = Errors();
  ASSERT_EQ(errors.size(), 5u);
  EXPECT_EQ(errors[0].first, 2);
  EXPECT_TRUE(IsErrorText(errors[0].second, "travers", std::to_string(w)));
  EXPECT_TRUE(IsErrorText(errors[1].second, "travers", std::to_string(page)));
  EXPECT_TRUE(IsErrorText(errors[4].second, "travers", "3000"));
}

TEST_F(TabOrder, DeletingAContainersOrderTakesItOutOfItsParent) {
  DbDeleteTabTraversal(1, p);
  EXPECT_EQ(Order(w), (std::vector<Entno>{b1, b2}));
  EXPECT_EQ(GetTabTraversal(1, p), nullptr);
  DbDeleteTabTraversal(1, b1);
  EXPECT_EQ(Order(w), std::vector<Entno>{b2});
}

TEST_F(TabOrder, FindTabTravSearchesDepthFirst) {
  auto is_edit = [](int32_t env, Entno slot) -> int32_t { return DbKind(env, slot) == KIND_TEXTEDIT; };
  auto never = [](int32_t, Entno) -> int32_t { return 0; };
  auto second_button = [](int32_t env, Entno slot) -> int32_t { return UIP_GetTabPos(env, slot) == 3; };
  EXPECT_EQ(FindTabTrav(1, w, is_edit), e);
  EXPECT_EQ(FindTabTrav(1, w, second_button), b2);
  EXPECT_EQ(FindTabTrav(1, w, never), 0);
  EXPECT_EQ(FindTabTrav(1, w, nullptr), 0);
}

TEST_F(TabOrder, QVMenuAreaStandsForItsItems) {
  Entno area = Add(1, KIND_QVMENUAREA, w, w);
  auto *rec = Rec_<QVMenuAreaRec>(1, area);
  rec->itemOrder = Array_New(nullptr);
  Array_Add(rec->itemOrder, 0, 41);
  Array_Add(rec->itemOrder, 0, 42);
  BuildLinearTabList(1, w);
  EXPECT_EQ(Flat(w), (std::vector<Entno>{b1, e, b2, 41, 42}));
  auto is_42 = [](int32_t, Entno slot) -> int32_t { return slot == 42; };
  EXPECT_EQ(FindTabTrav(1, w, is_42), 42);
  DbDeleteTabTraversal(1, area);
  EXPECT_EQ(rec->itemOrder, nullptr);
  EXPECT_EQ(Order(w), (std::vector<Entno>{b1, p, b2}));
}

TEST_F(TabOrder, OnlyWindowsWithAParentTakeAPlace) {
  Entno child = AddWindow(1, w);
  EXPECT_EQ(UIP_GetTabPos(1, child), 0);  // logging adds no windows
  AddToTabTraversal(1, child);
  AddToTabTraversal(1, child);  // once only
  AddToTabTraversal(1, w);      // top-level: no place
  EXPECT_EQ(Order(w), (std::vector<Entno>{b1, p, b2, child}));
  Add(1, KIND_TEXTEDIT, b1, w);  // a button is no container
  EXPECT_EQ(GetTabTraversal(1, b1), nullptr);
}

TEST_F(TabOrder, FileOrderResolvesAsChildrenAreCreated) {
  DbEnv(1)->tabTravFlag = 0;
  Entno x = AddWindow(1);
  const TabElem list[] = {{0, 3}, {0, 1}, {0, 2}, {0, 0}};
  AttachTabTraversalToParent(1, x, list);
  Entno third = Add(1, KIND_TEXTBUTTON, x, x, 0, 3);
  TabTravIdToEntno(1, third);
  Entno second = Add(1, KIND_TEXTEDIT, x, x, 0, 2);
  TabTravIdToEntno(1, second);  // object 1 is never created
  BuildLinearTabList(1, x);
  EXPECT_EQ(Flat(x), std::vector<Entno>{third});
  EXPECT_EQ(Order(x), (std::vector<Entno>{third, 0, second}));
  auto any = [](int32_t, Entno) -> int32_t { return 1; };
  EXPECT_EQ(FindTabTrav(1, x, any), third);
  AttachTabTraversalToParent(1, x, nullptr);
  EXPECT_EQ(GetTabTraversal(1, x), nullptr);
}

// The index a read keeps changes nothing: the first element of an object id
// takes each entity of that id, and a slot already named is not appended.
TEST_F(TabOrder, FileOrderResolvesTheSameWhileAReadRuns) {
  std::vector<std::vector<Entno>> orders;
  for (const bool reading : {false, true}) {
    std::optional<DbReadScope> read;
    if (reading) read.emplace();
    DbEnv(1)->tabTravFlag = 0;
    Entno x = AddWindow(1);
    const TabElem list[] = {{0, 3}, {0, 1}, {0, 3}, {0, 2}, {0, 0}};
    AttachTabTraversalToParent(1, x, list);
    Entno first3 = Add(1, KIND_TEXTBUTTON, x, x, 0, 3);
    TabTravIdToEntno(1, first3);
    Entno second3 = Add(1, KIND_TEXTBUTTON, x, x, 0, 3);
    TabTravIdToEntno(1, second3);  // takes the first element of id 3 over
    Entno two = Add(1, KIND_TEXTEDIT, x, x, 0, 2);
    TabTravIdToEntno(1, two);
    AddToTabTraversal(1, two);     // named already
    AddToTabTraversal(1, first3);  // no longer named: appended
    AddToTabTraversal(1, second3);
    Entno unnamed = Add(1, KIND_TEXTEDIT, x, x, 0, 0);
    AddToTabTraversal(1, unnamed);
    TabTravIdToEntno(1, unnamed);  // object id 0: the first appended element
    EXPECT_EQ(Order(x), (std::vector<Entno>{second3, 0, 0, two, unnamed, unnamed})) << reading;
  }
}

TEST_F(TabOrder, FileOrderKeepsTheLow16BitsOfItsEntnos) {
  Entno x = AddWindow(1);
  const TabElem list[] = {{0x10000u + b1, 7}, {0, 0}};
  AttachTabTraversalToParent(1, x, list);
  EXPECT_EQ(Order(x), std::vector<Entno>{b1});
  AttachTabTraversalToParent(1, b1, list);  // not a container: nothing
  EXPECT_EQ(GetTabTraversal(1, b1), nullptr);
  FreeTabTraversal(1, b1);
}

TEST_F(TabOrder, ACycleOfContainersDoesNotHangTheWalks) {
  // A window reparented under its own panel: each order holds the other.
  Entno inner = AddWindow(1, p);
  AddToTabTraversal(1, inner);
  Rec_<WgtRecord>(1, w)->parent = inner;
  AddToTabTraversal(1, w);
  BuildLinearTabList(1, w);
  EXPECT_FALSE(Flat(w).empty());
  auto never = [](int32_t, Entno) -> int32_t { return 0; };
  EXPECT_EQ(FindTabTrav(1, w, never), 0);
}

}  // namespace
