// Property pages: a press on a tab brings its page to the front and tells
// the sheet's activation handler with the page as object; a press on the
// current page's tab changes nothing; presses never reach the tab itself.
#include "pontal/uiobject.h"
#include "tests/pontal/api/nfytest.h"

namespace {

using nfytest::CallsOf;
using nfytest::kEnv;
using nfytest::log;
using nfytest::Pump;

class DefPage : public nfytest::NfyTest {
 protected:
  void SetUp() override {
    NfyTest::SetUp();
    win_ = WindowEnt();
    hwin_ = MakeWindow(win_, {60, 60, 460, 360});
    sheet_ = Control(KIND_PROPERTYSHEET, win_, win_);
    hsheet_ = MakePanel(sheet_, hwin_, {10, 10, 370, 270});
    for (int i = 0; i < 2; ++i) {
      pages_[i] = Control(KIND_PROPERTYPAGE, sheet_, win_);
      const uint32_t data[2] = {pages_[i], kEnv};
      hpages_[i] = Generated(pages_[i],
                             UIP_win32_CreatePanel(hsheet_, data, 5, 30, 340, 220, ExecPropertyPageNfy, ""),
                             ExecPropertyPageNfy);
      tabs_[i] = Control(KIND_PROPERTYPAGETAB, sheet_, win_);
      KindRecord<PropertyPageTabRec>(Rec(tabs_[i]))->page = pages_[i];
      KindRecord<PropertyPageRec>(Rec(pages_[i]))->tab = tabs_[i];
      htabs_[i] = MakeStandIn(tabs_[i], UIP_WI_PTAB, ExecPropertyPageTabNfy, hsheet_,
                              {5 + 80 * i, 5, 80 + 80 * i, 28});
    }
    Sheet()->firstPage = pages_[0];
    Sheet()->activePage = pages_[0];
    Rec(pages_[1])->std.visibility = 1;
    ShowWindow(hpages_[1], SW_HIDE);
    Pump();
  }

  PropertySheetRec *Sheet() { return KindRecord<PropertySheetRec>(Rec(sheet_)); }

  Entno win_ = 0, sheet_ = 0, pages_[2] = {0, 0}, tabs_[2] = {0, 0};
  HWND hwin_ = nullptr, hsheet_ = nullptr, hpages_[2] = {nullptr, nullptr}, htabs_[2] = {nullptr, nullptr};
};

TEST_F(DefPage, APressOnAnotherTabBringsItsPageToTheFrontAndTellsTheSheet) {
  Listen(sheet_, 1);
  Listen(tabs_[1], 3);
  nfytest::Click(htabs_[1], 10, 8);
  EXPECT_EQ(Sheet()->activePage, pages_[1]);
  EXPECT_TRUE(IsWindowVisible(hpages_[1]));
  EXPECT_FALSE(IsWindowVisible(hpages_[0]));
  const auto told = CallsOf(1);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].object, pages_[1]);
  EXPECT_EQ(told[0].w(UI_EVW_TYPE), static_cast<uintptr_t>(UI_EV_PAGE_ACTIVATE));
  EXPECT_EQ(told[0].w(UI_EVW_PAGE_ACTIVATE), 1u);
  // The tab's own button events still reach its handlers.
  EXPECT_EQ(CallsOf(3).size(), 1u);

  log().calls.clear();
  plat_clock_advance(2000);
  nfytest::Click(htabs_[1], 10, 8);
  EXPECT_TRUE(CallsOf(1).empty());
  EXPECT_EQ(Sheet()->activePage, pages_[1]);
}

TEST_F(DefPage, ToggleRefusesTabsWithoutRecordAndTheCurrentPage) {
  EXPECT_EQ(PropertyPageToggle(kEnv, 0), 0);
  EXPECT_EQ(PropertyPageToggle(kEnv, sheet_), 0);
  EXPECT_EQ(PropertyPageToggle(kEnv, tabs_[0]), 0);
  EXPECT_EQ(PropertyPageToggle(kEnv, tabs_[1]), 1);
  EXPECT_EQ(Sheet()->activePage, pages_[1]);
  // The object interface brings a page to the front the same way.
  EXPECT_EQ(UI_uiapi_SetPropertyPage(pages_[0]), 0);
  EXPECT_EQ(Sheet()->activePage, pages_[0]);
  EXPECT_TRUE(IsWindowVisible(hpages_[0]));
}

TEST_F(DefPage, TabPressesAreSwallowedUnlessEventsAreIgnored) {
  // A swallowed message ends with 1 before the default processing, which
  // answers a press or release with 0.
  EXPECT_EQ(SendMessageA(htabs_[1], WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)), 1);
  EXPECT_EQ(SendMessageA(htabs_[1], WM_LBUTTONUP, 0, MAKELPARAM(5, 5)), 1);
  EXPECT_EQ(Sheet()->activePage, pages_[1]);
  UI_uiapi_SetIgnoreEventsFlag(1);
  EXPECT_EQ(SendMessageA(htabs_[0], WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)), 0);
  EXPECT_EQ(SendMessageA(htabs_[0], WM_LBUTTONUP, 0, MAKELPARAM(5, 5)), 0);
  UI_uiapi_SetIgnoreEventsFlag(0);
  EXPECT_EQ(Sheet()->activePage, pages_[1]);
}

}  // namespace
