// Tab rows of generated property sheets on the headless screen: the
// layout of three and five tabs 100 wide in a sheet 400 wide (positions,
// the active tab's extra width, the cut-off tab, hidden tabs, the shift
// buttons), shifting the row, a hidden tab passed over, the shift button's
// capture, and the tab-label editor and its four ways to end.
#include "pontal/win32/w32ptab.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "pontal/db/wgtfuncs.h"
#include "pontal/uiattr.h"
#include "pontal/uiobject.h"
#include "pontal/win32/w32geom.h"
#include "tests/pontal/win32/gentest.h"

namespace {

using gentest::kEnv;

void Pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

class PTabTest : public gentest::GenTest {
 protected:
  // A window holding a sheet 400 x 250 at (10, 10) with count pages, each
  // tab 100 wide after generation; the row is laid out again.
  void Build(int count) {
    StdEnv std{};
    GetDefaultStdEnv(KIND_WINDOW, &std);
    const ResBox wbox{50, 50, 440, 300};
    window_ = DbAddWindow(kEnv, 0, &wbox, "w", nullptr, 63, 0, nullptr, nullptr, 0, 0, nullptr, 0, &std);
    GetDefaultStdEnv(KIND_PROPERTYSHEET, &std);
    const ResBox sbox{10, 10, 400, 250};
    sheet_ = DbAddPropertySheet(kEnv, window_, window_, &sbox, "sheet", 0, &std);
    pages_.clear();
    for (int i = 0; i < count; ++i) {
      GetDefaultStdEnv(KIND_PROPERTYPAGE, &std);
      const ResBox pbox{0, 0, 10, 10};
      const std::string name = "page" + std::to_string(i);
      const Entno page = DbAddPropertyPage(kEnv, window_, sheet_, &pbox, name.c_str(), 0, 0, &std);
      GetDefaultStdEnv(KIND_PROPERTYPAGETAB, &std);
      DbAddPropertyPageTab(kEnv, window_, sheet_, &pbox, nullptr, nullptr, page, nullptr, 0, 0, 0, &std);
      pages_.push_back(page);
    }
    DbGenWindow(kEnv, window_);
    ASSERT_NE(Native(sheet_), nullptr);
    ShowWindow(Native(window_), SW_SHOW);
    Pump();
    for (Entno p : pages_) Tab(p)->measuredWidth = 100;
    UIP_PTabRePosition(kEnv, sheet_);
  }
  PropertySheetRec *Sheet() { return As<PropertySheetRec>(sheet_); }
  PropertyPageTabRec *Tab(Entno page) { return As<PropertyPageTabRec>(As<PropertyPageRec>(page)->tab); }
  HWND TabWindow(int i) { return static_cast<HWND>(Tab(pages_[i])->hd.handle); }
  // {x, width} of tab i, or {-1, -1} while it is hidden.
  std::array<int32_t, 2> Placed(int i) {
    HWND tab = TabWindow(i);
    if ((GetWindowLongA(tab, GWL_STYLE) & WS_VISIBLE) == 0) return {-1, -1};
    int32_t box[4];
    UIP_win32_GetResBox(tab, box);
    return {box[0], box[2]};
  }
  bool Enabled(Entno button) { return IsWindowEnabled(Native(button)) != 0; }
  bool Shown(Entno button) { return (GetWindowLongA(Native(button), GWL_STYLE) & WS_VISIBLE) != 0; }

  Entno window_ = 0, sheet_ = 0;
  std::vector<Entno> pages_;
};

using Row = std::vector<std::array<int32_t, 2>>;

TEST_F(PTabTest, ThreeTabsFitAndNeedNoShiftButtons) {
  Build(3);
  EXPECT_EQ(UIP_PTabRePosition(kEnv, sheet_), 0);
  EXPECT_EQ((Row{Placed(0), Placed(1), Placed(2)}), (Row{{10, 102}, {110, 100}, {210, 100}}));
  EXPECT_FALSE(Shown(Sheet()->leftShift));
  EXPECT_FALSE(Shown(Sheet()->rightShift));
  EXPECT_EQ(Sheet()->firstShownPage, pages_[0]);
  EXPECT_EQ(Sheet()->lastShownPage, pages_[2]);
}

TEST_F(PTabTest, FiveTabsCutTheFourthOffHideTheFifthAndShowTheShiftButtons) {
  Build(5);
  EXPECT_EQ(UIP_PTabRePosition(kEnv, sheet_), 1);
  EXPECT_EQ((Row{Placed(0), Placed(1), Placed(2), Placed(3), Placed(4)}),
            (Row{{10, 102}, {110, 100}, {210, 100}, {310, 39}, {-1, -1}}));
  EXPECT_EQ(Tab(pages_[3])->clipped, 1u);
  EXPECT_EQ(Sheet()->lastShownPage, pages_[3]);
  EXPECT_TRUE(Shown(Sheet()->leftShift));
  EXPECT_TRUE(Shown(Sheet()->rightShift));
  EXPECT_FALSE(Enabled(Sheet()->leftShift));
  EXPECT_TRUE(Enabled(Sheet()->rightShift));
  // The shift buttons sit at the sheet's right end, the first one left.
  int32_t left[4], right[4];
  UIP_win32_GetResBox(Native(Sheet()->leftShift), left);
  UIP_win32_GetResBox(Native(Sheet()->rightShift), right);
  EXPECT_EQ(left[0], 400 - 39);
  EXPECT_EQ(right[0], 400 - 25);
}

TEST_F(PTabTest, TheShiftButtonsMoveTheRowByOnePageAndStopAtTheFirst) {
  Build(5);
  UIP_PTabShift(kEnv, Sheet()->rightShift);
  EXPECT_EQ(Sheet()->firstShownPage, pages_[1]);
  // The active page is out of the row now; the row starts at x 12.
  EXPECT_EQ((Row{Placed(0), Placed(1), Placed(2), Placed(3), Placed(4)}),
            (Row{{-1, -1}, {12, 100}, {112, 100}, {212, 100}, {312, 37}}));
  EXPECT_TRUE(Enabled(Sheet()->leftShift));
  UIP_PTabShift(kEnv, Sheet()->leftShift);
  EXPECT_EQ(Sheet()->firstShownPage, pages_[0]);
  UIP_PTabShift(kEnv, Sheet()->leftShift);
  EXPECT_EQ(Sheet()->firstShownPage, pages_[0]);
  EXPECT_EQ(Placed(0), (std::array<int32_t, 2>{10, 102}));
}

TEST_F(PTabTest, APressOnTheShiftButtonShiftsAndADisabledHeldButtonWaitsForTheRelease) {
  Build(5);
  HWND right = Native(Sheet()->rightShift);
  POINT p{7, 7};
  ClientToScreen(right, &p);
  plat_inject_mouse_move(p.x, p.y);
  plat_inject_button(PLAT_BUTTON_LEFT, TRUE);
  Pump();
  EXPECT_EQ(Sheet()->firstShownPage, pages_[1]);
  EXPECT_EQ(GetCapture(), right);
  SetEnabled(kEnv, Sheet()->rightShift, 0);
  EXPECT_TRUE(IsWindowEnabled(right));
  plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
  Pump();
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_FALSE(IsWindowEnabled(right));
}

TEST_F(PTabTest, AHiddenTabIsNeverShownAndTheShiftButtonsPassOverIt) {
  Build(5);
  ASSERT_EQ(UI_uiapi_VaSetValues(pages_[1], 550, 1, 0), 0);  // relays the row out
  EXPECT_EQ((Row{Placed(0), Placed(1), Placed(2), Placed(3), Placed(4)}),
            (Row{{10, 102}, {-1, -1}, {110, 100}, {210, 100}, {310, 39}}));
  UIP_PTabShift(kEnv, Sheet()->rightShift);
  EXPECT_EQ(Sheet()->firstShownPage, pages_[2]);
  UIP_PTabShift(kEnv, Sheet()->leftShift);
  EXPECT_EQ(Sheet()->firstShownPage, pages_[0]);
  // Making the fourth tab the last of the row starts the row after the
  // hidden one.
  EXPECT_EQ(UIP_PTabFirstVisible(kEnv, As<PropertyPageRec>(pages_[4])->tab), pages_[2]);
  EXPECT_EQ(UIP_PTabPagePlacement(kEnv, As<PropertyPageRec>(pages_[4])->tab), 2);  // the cut-off tab
  UIP_PTabShift(kEnv, Sheet()->rightShift);
  EXPECT_EQ(UIP_PTabPagePlacement(kEnv, As<PropertyPageRec>(pages_[0])->tab), 1);
  EXPECT_EQ(UIP_PTabPagePlacement(kEnv, 0), 0);
}

TEST_F(PTabTest, BringingALaterPageForwardMakesItsTabTheLastOfTheRow) {
  Build(5);
  ASSERT_EQ(UI_uiapi_SetPropertyPage(pages_[4]), 0);
  EXPECT_EQ(Sheet()->activePage, pages_[4]);
  EXPECT_EQ(Sheet()->firstShownPage, pages_[2]);
  EXPECT_NE(Placed(4)[0], -1);
  EXPECT_EQ(Placed(0)[0], -1);
}

class TabEditor : public PTabTest {
 protected:
  void SetUp() override {
    PTabTest::SetUp();
    Build(3);
    ASSERT_EQ(UI_uiapi_EditPropertyPageLabel(pages_[1], 20, "Second"), 0);
    editor_ = UIP_PTabEditor();
    ASSERT_NE(editor_, nullptr);
    EXPECT_EQ(GetParent(editor_), TabWindow(1));
  }
  std::string Label() {
    char text[64] = "";
    GetWindowTextA(TabWindow(1), text, sizeof text);
    return text;
  }
  HWND Field() { return UIP_win32_win_info(editor_)->inner; }
  HWND editor_ = nullptr;
};

TEST_F(TabEditor, EnterRenamesTheTab) {
  SetWindowTextA(Field(), "Renamed");
  SendMessageA(Field(), WM_KEYDOWN, VK_RETURN, 1);
  EXPECT_EQ(UIP_PTabEditor(), nullptr);
  EXPECT_FALSE(IsWindow(editor_));
  EXPECT_EQ(Label(), "Renamed");
}

TEST_F(TabEditor, EscapeAClickOutsideAndFocusLossEndTheEditWithoutChange) {
  const std::string before = Label();
  SendMessageA(Field(), WM_KEYDOWN, VK_ESCAPE, 1);
  EXPECT_EQ(UIP_PTabEditor(), nullptr);

  ASSERT_EQ(UI_uiapi_EditPropertyPageLabel(pages_[1], 20, "x"), 0);
  POINT outside{5, 200};
  ClientToScreen(Native(sheet_), &outside);
  plat_inject_click(outside.x, outside.y, PLAT_BUTTON_LEFT);
  Pump();
  EXPECT_EQ(UIP_PTabEditor(), nullptr);

  ASSERT_EQ(UI_uiapi_EditPropertyPageLabel(pages_[1], 20, "y"), 0);
  SetFocus(Native(window_));
  Pump();
  EXPECT_EQ(UIP_PTabEditor(), nullptr);
  EXPECT_EQ(Label(), before);
}

TEST_F(TabEditor, ASecondEditEndsTheFirstAndANullTextEndsIt) {
  ASSERT_EQ(UI_uiapi_EditPropertyPageLabel(pages_[2], 20, "Third"), 0);
  EXPECT_FALSE(IsWindow(editor_));
  HWND second = UIP_PTabEditor();
  EXPECT_EQ(GetParent(second), TabWindow(2));
  ASSERT_EQ(UI_uiapi_EditPropertyPageLabel(pages_[2], 20, nullptr), 0);
  EXPECT_FALSE(IsWindow(second));
  EXPECT_EQ(UI_uiapi_EditPropertyPageLabel(sheet_, 20, "not a page"), -1);
}

}  // namespace

namespace {

TEST_F(PTabTest, BadSlotsChangeNothingAndGiveTheirResults) {
  Build(3);
  const Entno beyond = static_cast<Entno>(DbEnv(kEnv)->highest + 1);
  EXPECT_EQ(UIP_PTabRePosition(kEnv, 0), 0);
  EXPECT_EQ(UIP_PTabRePosition(kEnv, beyond), 0);
  EXPECT_EQ(UIP_PTabRePosition(kEnv, pages_[0]), 0);  // not a sheet
  EXPECT_EQ(UIP_PTabRePositionPage(kEnv, beyond), -1);
  EXPECT_EQ(UIP_PTabRePositionPage(kEnv, 0), -1);
  EXPECT_EQ(UIP_PTabRePositionPage(kEnv, sheet_), 0);  // not a page: ignored
  EXPECT_EQ(UIP_PTabShift(kEnv, beyond), 0);
  EXPECT_EQ(UIP_PTabPagePlacement(kEnv, beyond), 0);
  EXPECT_EQ(UIP_PTabFirstVisible(kEnv, 0), 0);
  EXPECT_EQ(UIP_PTabUpdateShiftButtons(kEnv, beyond), -1);
  EXPECT_EQ(UIP_PTabEditLabel(kEnv, beyond, 10, "x"), -1);
  EXPECT_EQ(UIP_PTabEditor(), nullptr);
  EXPECT_EQ(Sheet()->firstShownPage, pages_[0]);
  EXPECT_EQ(Placed(0), (std::array<int32_t, 2>{10, 102}));
}

}  // namespace
