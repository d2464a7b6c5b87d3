// Scrolled panels made with their create function on the headless screen:
// the bars' codes scroll the children with the contents, limited to the
// range, and a shown panel keeps its positions when its work area sets the
// ranges again.
#include "pontal/win32/w32spanel.h"

#include <gtest/gtest.h>

#include "pontal/db/wgtrecs.h"
#include "pontal/win32/w32attr.h"
#include "tests/pontal/win32/w32test.h"

namespace {

using w32test::pump;

class SPanelTest : public w32test::W32Test {
 protected:
  void SetUp() override {
    W32Test::SetUp();
    top_ = make(UIP_WI_WINDOW, nullptr, {100, 100, 500, 400});
    const uint32_t data[2] = {0, 1};
    panel_ = UIP_win32_CreateSPanel(top_, data, 10, 10, 200, 150, w32test::recording_hook, nullptr, 1 | 4);
    ASSERT_NE(panel_, nullptr);
    child_ = make(UIP_WI_PANEL, panel_, {10, 100, 60, 130});
  }
  void TearDown() override {
    if (IsWindow(top_)) DestroyWindow(top_);
    pump();
    W32Test::TearDown();
  }
  POINT ChildAt() {
    RECT r;
    GetWindowRect(child_, &r);
    POINT p{r.left, r.top};
    ScreenToClient(panel_, &p);
    return p;
  }
  HWND top_ = nullptr, panel_ = nullptr, child_ = nullptr;
};

TEST_F(SPanelTest, CreationGivesBothBarsAThousandPixelsAndABorder) {
  const LONG style = GetWindowLongA(panel_, GWL_STYLE);
  EXPECT_NE(style & WS_HSCROLL, 0);
  EXPECT_NE(style & WS_VSCROLL, 0);
  EXPECT_NE(style & WS_BORDER, 0);
  int lo = -1, hi = -1;
  GetScrollRange(panel_, SB_VERT, &lo, &hi);
  EXPECT_EQ(hi, 1000);
  EXPECT_EQ(UIP_win32_win_info(panel_)->kind, UIP_WI_SPANEL);
  const uint32_t data[2] = {0, 1};
  HWND plain = UIP_win32_CreateSPanel(top_, data, 0, 0, 50, 50, nullptr, nullptr, 0);
  EXPECT_EQ(GetWindowLongA(plain, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), 0);
}

TEST_F(SPanelTest, ScrollCodesMoveThePositionAndTheChildrenWithIt) {
  struct Case {
    const char *what;
    int bar;
    int from;
    WPARAM code;
    int to;
  };
  const Case cases[] = {
      {"a line down near the end scrolls what is left", SB_VERT, 995, SB_LINEDOWN, 1000},
      {"a line up is ten pixels", SB_VERT, 500, SB_LINEUP, 490},
      {"a page down is a tenth of the range", SB_VERT, 0, SB_PAGEDOWN, 100},
      {"a page up stops at the top", SB_HORZ, 30, SB_PAGEUP, 0},
      {"the thumb goes where it is dragged", SB_HORZ, 0, MAKEWPARAM(SB_THUMBTRACK, 321), 321},
      {"the bottom is the end of the range", SB_HORZ, 10, SB_BOTTOM, 1000},
  };
  for (const Case &c : cases) {
    SetScrollPos(panel_, c.bar, c.from, FALSE);
    const POINT before = ChildAt();
    SendMessageA(panel_, c.bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, c.code, 0);
    EXPECT_EQ(GetScrollPos(panel_, c.bar), c.to) << c.what;
    const POINT after = ChildAt();
    const int moved = c.bar == SB_VERT ? before.y - after.y : before.x - after.x;
    EXPECT_EQ(moved, c.to - c.from) << c.what;
  }
}

TEST_F(SPanelTest, ShowingThePanelSetsTheRangesFromItsWorkAreaAndKeepsThePositions) {
  const Entno window = dbtest::AddWindow(1);
  const Entno panel = dbtest::Add(1, KIND_SPANL, window, window);
  auto *rec = KindRecord<SPanlRec>(DbRecord(1, panel));
  rec->workWidth = 600;
  rec->workHeight = 900;
  UIP_win32_win_info(panel_)->slot = panel;
  SetScrollPos(panel_, SB_VERT, 40, FALSE);
  ShowWindow(panel_, SW_HIDE);
  ShowWindow(panel_, SW_SHOW);
  int32_t hmin, hmax, hpos, vmin, vmax, vpos;
  ASSERT_EQ(UIP_win32_GetScrolledPanelPos(panel_, &hmin, &hmax, &hpos, &vmin, &vmax, &vpos), 0);
  EXPECT_GT(vmax, 0);
  EXPECT_LT(vmax, 900);
  EXPECT_EQ(vpos, 40);
}

}  // namespace
