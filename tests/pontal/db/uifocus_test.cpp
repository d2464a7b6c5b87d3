// Focus, coordinate conversion and pop-up placement, with the back end's
// focus rules, coordinates and menus played by a recording stand-in.
#include "pontal/db/uifocus.h"

#include "pontal/db/uimisc.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "entfixture.h"
#include "native_recorder.h"

using namespace enttest;

namespace {

using Lines = std::vector<std::string>;

HWND H(uintptr_t value) { return reinterpret_cast<HWND>(value); }

struct Focus : Env {
  NativeRecorder native;
  std::set<HWND> focusable;
  void SetUp() override {
    Env::SetUp();
    native.canFocus = [this](HWND h) { return focusable.count(h) ? 1 : 0; };
  }
  static void Native(Entno slot, uintptr_t handle) { Head(slot)->handle = reinterpret_cast<void *>(handle); }
};

TEST_F(Focus, PanelGivesTheFocusToItsFirstFocusableEntityInTabOrder) {
  const Entno w = Window("W");
  const Entno p = Panel(w, w, "P");
  const Entno hidden = Button(w, p, "B");
  const Entno edit = Edit(w, p, "E");
  Native(w, 0x100), Native(p, 0x101), Native(hidden, 0x102), Native(edit, 0x103);
  ASSERT_NE(GetTabTraversal(kEnv, p), nullptr);
  focusable = {H(0x103)};
  EXPECT_EQ(UIP_FindFirstFocusable(kEnv, p), edit);
  EXPECT_EQ(UIP_SetFocus(kEnv, p), 0);
  EXPECT_EQ(native.calls, Lines{"GiveFocus 0x103"});
}

TEST_F(Focus, ContainerWithNothingFocusableFailsUnlessItIsAWindow) {
  const Entno w = Window("W");
  const Entno p = Panel(w, w, "P");
  Native(Button(w, p, "B"), 0x102);
  Native(w, 0x100), Native(p, 0x101);
  EXPECT_EQ(UIP_SetFocus(kEnv, p), -1);
  EXPECT_EQ(UIP_SetFocus(kEnv, w), 0);
  EXPECT_EQ(native.calls, Lines{"GiveFocus 0x100"});
  Native(w, 0);
  EXPECT_EQ(UIP_SetFocus(kEnv, w), -1);
}

TEST_F(Focus, ControlTakesTheFocusOnlyWhenTheBackEndAccepts) {
  const Entno w = Window("W");
  const Entno b = Button(w, w, "B");
  EXPECT_EQ(UIP_SetFocus(kEnv, b), -1);  // no native window
  Native(b, 0x102);
  EXPECT_EQ(UIP_SetFocus(kEnv, b), -1);
  focusable = {H(0x102)};
  EXPECT_EQ(UIP_SetFocus(kEnv, b), 0);
  EXPECT_EQ(UIP_SetFocus(kEnv, 0), -1);
  EXPECT_EQ(UIP_SetFocus(kEnv, 4000), -1);
  EXPECT_EQ(native.calls, Lines{"GiveFocus 0x102"});
  EXPECT_EQ(UIP_FindFirstFocusable(kEnv, b), 0);  // not a container
}

TEST(FocusOutside, ContainersOfTheEditorsEnvironmentFindNothingAndWindowsTakeTheFocus) {
  ASSERT_EQ(AllocEntDB(2), 0);
  NativeRecorder native;
  native.canFocus = [](HWND) { return 1; };
  const StdEnv std = Std(KIND_WINDOW);
  const ResBox box{0, 0, 10, 10};
  const Entno w = DbAddWindow(2, 0, &box, "W", nullptr, 0, 0, nullptr, nullptr, 0, 0, nullptr, 0, &std);
  const StdEnv bstd = Std(KIND_TEXTBUTTON);
  const Entno b = DbAddTextButton(2, w, w, &box, "B", nullptr, nullptr, 0, nullptr, 0, 0, &bstd);
  DbRecord(2, w)->handle = H(0x200);
  DbRecord(2, b)->handle = H(0x201);
  EXPECT_EQ(UIP_FindFirstFocusable(2, w), 0);
  EXPECT_EQ(UIP_SetFocus(2, w), 0);
  EXPECT_EQ(native.calls, Lines{"GiveFocus 0x200"});
}

TEST_F(Focus, PointsAndRectanglesAreConvertedThroughTheScreen) {
  native.clientOrigin = [](HWND h) { return h == H(1) ? POINT{100, 200} : POINT{10, 20}; };
  POINT point{5, 5};
  EXPECT_EQ(UIP_ConvertRelativePt(H(1), H(2), &point), 0);
  EXPECT_EQ(point.x, 95);
  EXPECT_EQ(point.y, 185);
  EXPECT_EQ(UIP_ConvertRelativePt(nullptr, H(2), &point), -1);
  EXPECT_EQ(UIP_ConvertRelativePt(H(1), H(2), nullptr), -1);
  const RECT screen{110, 220, 160, 250};
  int32_t box[4] = {};
  EXPECT_EQ(UIP_RectToClient(H(1), &screen, box), 0);
  EXPECT_EQ(std::vector<int32_t>(box, box + 4), (std::vector<int32_t>{10, 20, 50, 30}));
  EXPECT_EQ(UIP_RectToClient(H(1), nullptr, box), -1);
  EXPECT_EQ(UIP_RectToClient(nullptr, &screen, box), -1);
}

struct Popup : Focus {
  Entno root = 0, set = 0, first = 0, separator = 0, current = 0;
  void SetUp() override {
    Focus::SetUp();
    const Entno w = Window("W");
    root = MenuRoot(w, w, "M", 1);
    set = Set(w, root, 0, 2, "S");
    first = Item(w, set, "A", Label("A"));
    separator = Sep(w, set, "S1");
    current = Item(w, set, "B", Label("B"));
    Native(current, 0x900);
    native.cursor = POINT{40, 300};
    native.menuItemHeight = 18;
    native.positionOf = [this](uint16_t entry) { return entry == current ? 2 : 0; };
  }
  SetRec *SetR() { return DbRecOfKind<SetRec>(kEnv, set, KIND_SET); }
};

TEST_F(Popup, CurrentEntryOpensUnderTheCursor) {
  SetR()->currentEntry = current;
  POINT point{};
  EXPECT_EQ(UIP_GetPopupMenuPos(kEnv, root, &point), 0);
  EXPECT_EQ(point.x, 40);
  EXPECT_EQ(point.y, 300 - 2 - 18 - 4 - 9);
  EXPECT_EQ(native.calls, Lines{"HiliteMenuItem 0x900 2"});
}

TEST_F(Popup, SeparatorsAreTallerOnOldSystems) {
  SetR()->currentEntry = current;
  native.os = DB_OS_NT3;
  POINT point{};
  UIP_GetPopupMenuPos(kEnv, root, &point);
  EXPECT_EQ(point.y, 300 - 2 - 18 - 7 - 9);
  native.os = DB_OS_WIN95;
  UIP_GetPopupMenuPos(kEnv, root, &point);
  EXPECT_EQ(point.y, 300 - 2 - 18 - 4 - 9);
}

TEST_F(Popup, WithoutACurrentEntryAmongTheMembersThePointIsTheCursor) {
  POINT point{};
  UIP_GetPopupMenuPos(kEnv, root, &point);
  EXPECT_EQ(point.y, 300);
  SetR()->currentEntry = root;  // not a member
  UIP_GetPopupMenuPos(kEnv, root, &point);
  EXPECT_EQ(point.y, 300);
  UIP_GetPopupMenuPos(kEnv, 0, &point);
  EXPECT_EQ(point.y, 300);
  EXPECT_EQ(native.calls, Lines{});
}

TEST_F(Popup, DeletedCurrentEntryIsForgotten) {
  SetR()->currentEntry = current;
  DbDelAny(kEnv, current);
  EXPECT_EQ(SetR()->currentEntry, 0);
  EXPECT_EQ(CheckConsistency(), Lines{});
}

TEST(FileNames, BaseNameIsWhatFollowsTheLastSeparator) {
  EXPECT_STREQ(UIP_BaseName("a\\b/c:d"), "d");
  EXPECT_STREQ(UIP_BaseName("plain.res"), "plain.res");
  EXPECT_STREQ(UIP_BaseName("dir/"), "");
  char path[] = "dir/name.tar.gz";
  EXPECT_STREQ(RemoveSuffix(path), "gz");
  EXPECT_STREQ(path, "dir/name.tar");
}

}  // namespace
