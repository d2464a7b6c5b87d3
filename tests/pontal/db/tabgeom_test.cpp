// Property-sheet tab geometry: tab sizes from measured labels, boxes in the
// row, the raised active tab, the seam and the colour caches, with the native
// side played by a recording stand-in.
#include "pontal/db/tabgeom.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "entfixture.h"
#include "native_recorder.h"

using namespace enttest;

namespace {

using Lines = std::vector<std::string>;

HWND H(uintptr_t value) { return reinterpret_cast<HWND>(value); }

struct Tabs : Env {
  NativeRecorder native;
  std::map<HWND, std::vector<int32_t>> nativeBoxes;
  Entno w = 0, sheet = 0;
  void SetUp() override {
    Env::SetUp();
    // Labels measure 13 high and as wide as their text says: "w40" is 40.
    native.textExtent = [](const std::string &text) { return SIZE{std::stoi(text.substr(1)), 13}; };
    native.boxOf = [this](HWND h, int32_t *box) {
      auto it = nativeBoxes.find(h);
      if (it == nativeBoxes.end()) return false;
      std::copy(it->second.begin(), it->second.end(), box);
      return true;
    };
    w = Window("W");
    sheet = Sheet(w, w, "PS");
    Head(sheet)->handle = H(0x500);
    SheetRec()->seamWindow = H(0x5ee);
  }
  PropertySheetRec *SheetRec() { return DbRecOfKind<PropertySheetRec>(kEnv, sheet, KIND_PROPERTYSHEET); }
  // A page at x with a tab labelled text; the tab's native window is handle.
  Entno AddPage(int16_t x, const char *text, uintptr_t handle = 0) {
    const Entno page = Page(w, sheet, nullptr);
    Head(page)->box.x = x;
    const Entno tab = Tab(w, sheet, page, text != nullptr ? Label(text) : nullptr);
    Head(tab)->handle = reinterpret_cast<void *>(handle);
    return page;
  }
  Entno TabOf(Entno page) { return DbRecOfKind<PropertyPageRec>(kEnv, page, KIND_PROPERTYPAGE)->tab; }
  PropertyPageTabRec *TabRec(Entno page) {
    return DbRecOfKind<PropertyPageTabRec>(kEnv, TabOf(page), KIND_PROPERTYPAGETAB);
  }
  void GiveIcon(Entno page) { TabRec(page)->icon = HeapStrdup("icon"); }
};

std::vector<int32_t> Box(const ResBox &b) { return {b.x, b.y, b.w, b.h}; }

TEST_F(Tabs, TabSizeIsTheLabelPlusItsMarginsAndTheIcon) {
  const Entno page = AddPage(0, "w40");
  SIZE size{};
  EXPECT_EQ(UIP_get_ptab_extents(kEnv, TabOf(page), &size), 0);
  EXPECT_EQ(size.cx, 60);
  EXPECT_EQ(size.cy, 19);
  GiveIcon(page);
  EXPECT_EQ(UIP_get_ptab_extents(kEnv, TabOf(page), &size), 0);
  EXPECT_EQ(size.cx, 92);
  EXPECT_EQ(size.cy, 30);
}

TEST_F(Tabs, LabelIsMeasuredWithTheSheetWindowsFont) {
  const Entno page = AddPage(0, "w40");
  native.hasInfo = [](HWND h) { return h == H(0x500); };
  native.fontOf = [](HWND) { return reinterpret_cast<HFONT>(uintptr_t{0xf0}); };
  SIZE size{};
  UIP_get_ptab_extents(kEnv, TabOf(page), &size);
  EXPECT_EQ(native.calls, (Lines{"SelectObject 0x500 0xf0", "SelectObject 0x500 0x5000"}));
}

TEST_F(Tabs, TabWithoutLabelOrRecordMeasuresTwelveByEightAndFails) {
  const Entno page = AddPage(0, nullptr);
  SIZE size{};
  EXPECT_EQ(UIP_get_ptab_extents(kEnv, TabOf(page), &size), -1);
  EXPECT_EQ(size.cx, 12);
  EXPECT_EQ(size.cy, 8);
  size = SIZE{};
  EXPECT_EQ(UIP_get_ptab_extents(kEnv, 0, &size), -1);
  EXPECT_EQ(size.cx, 12);
  EXPECT_EQ(UIP_get_ptab_extents(kEnv, 4000, &size), -1);
  EXPECT_EQ(UIP_get_ptab_extents(kEnv, TabOf(page), nullptr), -1);
}

TEST_F(Tabs, SheetWithoutTabsMeasuresNothingAndRaisesNothing) {
  const Entno a = AddPage(0, "w40", 0x601);
  const Entno b = AddPage(0, "w40", 0x602);
  SheetRec()->tabMode = 1;
  SIZE size{};
  EXPECT_EQ(UIP_get_ptab_extents(kEnv, TabOf(a), &size), 0);
  EXPECT_EQ(size.cx, 0);
  EXPECT_EQ(size.cy, 0);
  const ResBox before = Head(TabOf(b))->box;
  EXPECT_EQ(EnlargeActivePropertyPageTab(kEnv, b, a), 0);
  EXPECT_EQ(Box(Head(TabOf(b))->box), Box(before));
  EXPECT_EQ(native.calls, Lines{});
}

TEST_F(Tabs, BoxFollowsTheShownTabsBeforeIt) {
  AddPage(4, "w40");
  const Entno hidden = AddPage(0, "w60");
  const Entno third = AddPage(0, "w50");
  DbRecOfKind<PropertyPageRec>(kEnv, hidden, KIND_PROPERTYPAGE)->tabHidden = 1;
  ResBox box{1, 2, 3, 4};
  EXPECT_EQ(CalcPropertyPageTabResbox(kEnv, TabOf(third), 0, &box), 0);
  EXPECT_EQ(Box(box), (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(CalcPropertyPageTabResbox(kEnv, TabOf(third), 1, &box), 0);
  EXPECT_EQ(Box(box), (std::vector<int32_t>{64, 10, 70, 19}));
  EXPECT_EQ(CalcPropertyPageTabResbox(kEnv, 0, 1, &box), -1);
}

TEST_F(Tabs, RowIsAsHighAsItsHighestTabAndIconTabsDoNotOverlap) {
  const Entno first = AddPage(4, "w40");
  const Entno second = AddPage(0, "w30");
  GiveIcon(first);
  ResBox a{}, b{};
  CalcPropertyPageTabResbox(kEnv, TabOf(first), 1, &a);
  CalcPropertyPageTabResbox(kEnv, TabOf(second), 1, &b);
  EXPECT_EQ(Box(a), (std::vector<int32_t>{4, 10, 92, 30}));
  EXPECT_EQ(Box(b), (std::vector<int32_t>{96, 10, 50, 30}));
}

TEST_F(Tabs, UnmeasurableTabTakesItsStoredWidthInTheRow) {
  const Entno first = AddPage(4, nullptr);
  const Entno second = AddPage(0, "w30");
  Head(TabOf(first))->box.w = 33;
  ResBox box{};
  CalcPropertyPageTabResbox(kEnv, TabOf(second), 1, &box);
  EXPECT_EQ(Box(box), (std::vector<int32_t>{37, 10, 50, 19}));
}

TEST_F(Tabs, SwitchingPagesRaisesTheNewTabAndLowersTheOldOne) {
  const Entno a = AddPage(0, "w40", 0x601);
  const Entno b = AddPage(0, "w40", 0x602);
  SheetRec()->firstShownPage = 0;
  TabRec(a)->measuredWidth = 60;
  nativeBoxes[H(0x602)] = {64, 12, 60, 19};
  nativeBoxes[H(0x601)] = {2, 8, 64, 21};
  EXPECT_EQ(EnlargeActivePropertyPageTab(kEnv, b, a), 0);
  EXPECT_EQ(Box(Head(TabOf(b))->box), (std::vector<int32_t>{62, 10, 64, 21}));
  EXPECT_EQ(Box(Head(TabOf(a))->box), (std::vector<int32_t>{4, 10, 60, 19}));
  EXPECT_EQ(native.calls, (Lines{"SetResBox 0x602 62 10 64 21", "BringChildToTop 0x602", "BringChildToTop 0x5ee",
                                 "SetResBox 0x601 4 10 60 19"}));
}

TEST_F(Tabs, LoweredTabIsNarrowedWhenFirstShownAndClippedAtTheSheetEdge) {
  const Entno a = AddPage(0, "w40", 0x601);
  const Entno b = AddPage(0, "w40", 0x602);
  nativeBoxes[H(0x500)] = {0, 0, 300, 200};
  nativeBoxes[H(0x601)] = {2, 8, 64, 21};
  nativeBoxes[H(0x602)] = {200, 8, 64, 21};
  SheetRec()->firstShownPage = a;
  EnlargeActivePropertyPageTab(kEnv, 0, a);
  EXPECT_EQ(Box(Head(TabOf(a))->box), (std::vector<int32_t>{4, 10, 60, 19}));
  TabRec(b)->clipped = 1;
  EnlargeActivePropertyPageTab(kEnv, 0, b);
  EXPECT_EQ(Box(Head(TabOf(b))->box), (std::vector<int32_t>{202, 10, 300 - 50 - 202 - 1, 19}));
}

TEST_F(Tabs, SeamCoversTheActiveTabsBottomEdgeInThePageColour) {
  const Entno page = AddPage(0, "w40", 0x601);
  SheetRec()->activePage = page;
  Head(page)->std.bg = 7;
  native.colorOfIndex = [](int32_t index) { return index == 7 ? RGB(10, 20, 30) : RGB(0, 0, 0); };
  nativeBoxes[H(0x601)] = {62, 10, 64, 21};
  MoveSeamWgt(kEnv, sheet);
  EXPECT_EQ(native.calls, (Lines{"SetControlBgColor 0x5ee 10 20 30 0", "SetResBox 0x5ee 63 30 62 3",
                                 "ShowWindow 0x5ee 5", "InvalidateRect 0x5ee all 1"}));
}

TEST_F(Tabs, NoSeamWithoutAnActiveShownTabWithAWindow) {
  const Entno page = AddPage(0, "w40", 0);
  MoveSeamWgt(kEnv, sheet);  // no active page
  SheetRec()->activePage = page;
  MoveSeamWgt(kEnv, sheet);  // the tab has no native window
  Head(TabOf(page))->handle = H(0x601);
  DbRecOfKind<PropertyPageRec>(kEnv, page, KIND_PROPERTYPAGE)->tabHidden = 1;
  MoveSeamWgt(kEnv, sheet);
  DbRecOfKind<PropertyPageRec>(kEnv, page, KIND_PROPERTYPAGE)->tabHidden = 0;
  SheetRec()->tabMode = 1;
  MoveSeamWgt(kEnv, sheet);
  MoveSeamWgt(kEnv, 0);
  EXPECT_EQ(native.calls, Lines{});
}

TEST_F(Tabs, PageColourWithoutIndexIsReadOnceForTheWholeProcess) {
  const Entno first = AddPage(0, "w40");
  Head(first)->handle = H(0x701);
  native.bgRed = 1, native.bgGreen = 2, native.bgBlue = 3;
  EXPECT_EQ(GetPropertyPageBgColor(kEnv, first), RGB(1, 2, 3));
  const Entno other = Sheet(w, w, "PS2");
  const Entno second = Page(w, other, nullptr);
  Head(second)->handle = H(0x702);
  native.bgRed = 9;
  EXPECT_EQ(GetPropertyPageBgColor(kEnv, second), RGB(1, 2, 3));
  EXPECT_EQ(native.calls, (Lines{"GetControlColors 0x701"}));
  // The sheets' cache is a different one, filled from the first sheet.
  EXPECT_EQ(GetPropertySheetBgColor(kEnv, other), RGB(9, 2, 3));
  Head(sheet)->std.bg = 5;
  EXPECT_EQ(GetPropertySheetBgColor(kEnv, sheet), 5u);
}

}  // namespace
