// List contents from sets: the rows a list box or combo box gets, in the
// order the native side receives them, checked through a recording stand-in.
#include "pontal/db/fillit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entfixture.h"
#include "native_recorder.h"

using namespace enttest;

namespace {

constexpr uint32_t kComboBox = 0x11223304, kSpinBox = 0x1122330e, kListBox = 0x11223305;
const HWND kWindow = reinterpret_cast<HWND>(uintptr_t{0x300});
using Lines = std::vector<std::string>;

struct Fill : Env {
  NativeRecorder native;
  Entno w = 0, owner = 0, set = 0;
  void SetUp() override {
    Env::SetUp();
    native.hasInfo = [](HWND h) { return h == kWindow; };
    w = Window("W");
    owner = ListBox(w, w, "L");
    set = Set(w, owner, 0, 2, "S");
  }
  // Item A (Red), a separator, item B (Blue, checked).
  void RedSeparatorBlue() {
    Item(w, set, "A", Label("Red"));
    Sep(w, set, "S1");
    const Entno blue = Item(w, set, "B", Label("Blue"));
    DbRecOfKind<MenuItemRec>(kEnv, blue, KIND_MENUITEM)->checkState = 2;
  }
};

TEST_F(Fill, ListBoxGetsLabelsAndSeparatorRowsWithTheCheckedItemsSelected) {
  native.infoKind = [](HWND) { return kListBox; };
  RedSeparatorBlue();
  FillLBoxFromSet(kEnv, set, kWindow);
  EXPECT_EQ(native.calls, (Lines{"LBoxClear 0x300", "LBoxGoTo 0x300 1 1", "LBoxCurReplace 0x300 Red 0 0",
                                 "LBoxCurSelect 0x300 0", "LBoxGoTo 0x300 2 1", "LBoxCurReplace 0x300 -------- 0 0",
                                 "LBoxGoTo 0x300 3 1", "LBoxCurReplace 0x300 Blue 0 0", "LBoxCurSelect 0x300 1",
                                 "LBoxUpdateVertScroll 0x300 0"}));
}

TEST_F(Fill, ComboBoxGetsTheSameRowsAppendedWithoutSelection) {
  native.infoKind = [](HWND) { return kComboBox; };
  RedSeparatorBlue();
  FillCBoxFromSet(kEnv, set, kWindow);
  EXPECT_EQ(native.calls, (Lines{"CBoxClear 0x300", "CBoxInsertItem 0x300 Red 1", "CBoxInsertItem 0x300 -------- 2",
                                 "CBoxInsertItem 0x300 Blue 3"}));
}

TEST_F(Fill, ItemWithoutLabelGivesNoRowAndLeavesTheOthersAlone) {
  native.infoKind = [](HWND) { return kComboBox; };
  Item(w, set, "A", Label("Red"));
  Item(w, set, "N", nullptr);
  Item(w, set, "B", Label("Blue"));
  FillLBoxFromSet(kEnv, set, kWindow);
  FillCBoxFromSet(kEnv, set, kWindow);
  EXPECT_EQ(native.calls,
            (Lines{"LBoxClear 0x300", "LBoxGoTo 0x300 1 1", "LBoxCurReplace 0x300 Red 0 0", "LBoxCurSelect 0x300 0",
                   "LBoxGoTo 0x300 2 1", "LBoxCurReplace 0x300 Blue 0 0", "LBoxCurSelect 0x300 0",
                   "LBoxUpdateVertScroll 0x300 0", "CBoxClear 0x300", "CBoxInsertItem 0x300 Red 1",
                   "CBoxInsertItem 0x300 Blue 2"}));
}

TEST_F(Fill, EmptySetEmptiesTheControl) {
  native.infoKind = [](HWND) { return kComboBox; };
  FillLBoxFromSet(kEnv, set, kWindow);
  FillCBoxFromSet(kEnv, set, kWindow);
  EXPECT_EQ(native.calls, (Lines{"LBoxClear 0x300", "LBoxUpdateVertScroll 0x300 0", "CBoxClear 0x300"}));
}

TEST_F(Fill, SpinBoxUnknownWindowAndSetZeroAreLeftAlone) {
  RedSeparatorBlue();
  native.infoKind = [](HWND) { return kSpinBox; };
  FillCBoxFromSet(kEnv, set, kWindow);
  native.infoKind = [](HWND) { return kComboBox; };
  const HWND foreign = reinterpret_cast<HWND>(uintptr_t{0x999});
  FillCBoxFromSet(kEnv, set, foreign);
  FillLBoxFromSet(kEnv, set, foreign);
  FillCBoxFromSet(kEnv, 0, kWindow);
  FillLBoxFromSet(kEnv, 0, kWindow);
  EXPECT_EQ(native.calls, Lines{});
}

}  // namespace
