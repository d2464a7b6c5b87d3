// Scroll bars made with their create function on the headless screen: the
// container moves the position on every scroll code within its range, the
// child hands Tab to the container, and focus moving between container and
// child reaches no hook's reporting phase.
#include "pontal/win32/w32sbar.h"

#include <gtest/gtest.h>

#include "pontal/win32/w32attr.h"
#include "tests/pontal/win32/w32test.h"

namespace {

using w32test::hook_log;
using w32test::pump;

class SBarTest : public w32test::W32Test {
 protected:
  void SetUp() override {
    W32Test::SetUp();
    top_ = make(UIP_WI_WINDOW, nullptr, {100, 100, 500, 400});
  }
  void TearDown() override {
    if (IsWindow(top_)) DestroyWindow(top_);
    pump();
    W32Test::TearDown();
  }
  HWND Bar(int32_t orientation = 4) {
    const uint32_t data[2] = {0, 1};
    HWND bar = UIP_win32_CreateSBar(top_, data, 10, 10, 20, 200, w32test::recording_hook, nullptr, orientation);
    EXPECT_NE(bar, nullptr);
    return bar;
  }
  static HWND Child(HWND bar) { return UIP_win32_win_info(bar)->inner; }
  static int32_t Position(HWND bar) {
    int32_t minimum = 0, maximum = 0, position = 0, step = 0;
    UIP_win32_SBarGetInfo(bar, &minimum, &maximum, &position, &step);
    return position;
  }
  HWND top_ = nullptr;
};

TEST_F(SBarTest, CreationMakesAScrollBarChildTitledSbOverTheWholeContainer) {
  HWND bar = Bar(4);
  HWND child = Child(bar);
  ASSERT_NE(child, nullptr);
  char title[8] = "";
  GetWindowTextA(child, title, sizeof title);
  EXPECT_STREQ(title, "sb");
  EXPECT_NE(GetWindowLongA(child, GWL_STYLE) & SBS_VERT, 0);
  EXPECT_EQ(UIP_win32_win_info(bar)->kind, UIP_WI_SBAR);
  int lo = -1, hi = -1;
  GetScrollRange(child, SB_CTL, &lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 1000);
  RECT r;
  GetWindowRect(child, &r);
  EXPECT_EQ(r.right - r.left, 20);
  EXPECT_EQ(r.bottom - r.top, 200);
  EXPECT_EQ(GetWindowLongA(Child(Bar(1)), GWL_STYLE) & SBS_VERT, 0);
}

TEST_F(SBarTest, EveryScrollCodeMovesThePositionWithinTheRange) {
  struct Case {
    const char *what;
    int32_t from;
    WPARAM code;
    int32_t to;
  };
  const Case cases[] = {
      {"a page down near the end stops at the maximum", 95, SB_PAGEDOWN, 100},
      {"a line up near the start stops at the minimum", 5, SB_LINEUP, 0},
      {"a line down adds the step", 40, SB_LINEDOWN, 50},
      {"a page up takes the step off", 40, SB_PAGEUP, 30},
      {"the thumb goes where it is dragged whatever the step", 40, MAKEWPARAM(SB_THUMBTRACK, 37), 37},
      {"a thumb position past the range is limited", 40, MAKEWPARAM(SB_THUMBPOSITION, 300), 100},
      {"the bottom is the maximum", 40, SB_BOTTOM, 100},
      {"the top is the minimum", 40, SB_TOP, 0},
      {"the end of a scroll keeps the position", 40, SB_ENDSCROLL, 40},
  };
  HWND bar = Bar();
  for (const Case &c : cases) {
    ASSERT_EQ(UIP_win32_SBarSetInfo(bar, 0, 100, c.from, 10), 0);
    SendMessageA(bar, WM_VSCROLL, c.code, reinterpret_cast<LPARAM>(Child(bar)));
    EXPECT_EQ(Position(bar), c.to) << c.what;
  }
}

TEST_F(SBarTest, ValuesBeyondSixteenBitsAreLimitedAndStepsDoNotWrap) {
  HWND bar = Bar();
  ASSERT_EQ(UIP_win32_SBarSetInfo(bar, -100000, 100000, 32760, 40000), 0);
  int32_t minimum = 0, maximum = 0, position = 0, step = 0;
  UIP_win32_SBarGetInfo(bar, &minimum, &maximum, &position, &step);
  EXPECT_EQ(minimum, -32768);
  EXPECT_EQ(maximum, 32767);
  EXPECT_EQ(step, 32767);
  SendMessageA(bar, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(Position(bar), 32767);
  SendMessageA(bar, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0xFFFF), 0);
  EXPECT_EQ(Position(bar), -1);
}

TEST_F(SBarTest, AClickOnTheArrowStepsAndFocusesTheChild) {
  HWND bar = Bar();
  ASSERT_EQ(UIP_win32_SBarSetInfo(bar, 0, 100, 40, 10), 0);
  POINT p{10, 195};  // the down arrow at the bottom
  ClientToScreen(bar, &p);
  plat_inject_click(p.x, p.y, PLAT_BUTTON_LEFT);
  pump();
  EXPECT_EQ(Position(bar), 50);
  EXPECT_EQ(GetFocus(), Child(bar));
  // Focus between the container and its child never reaches the phase in
  // which the entity hook reports focus.
  for (const w32test::HookCall &c : hook_log().calls) {
    if (c.window != bar || c.phase != 1 || (c.message != WM_SETFOCUS && c.message != WM_KILLFOCUS)) continue;
    const auto other = reinterpret_cast<HWND>(c.wParam);
    EXPECT_FALSE(other == bar || other == Child(bar)) << "message " << c.message;
  }
}

TEST_F(SBarTest, TabInTheChildGoesToTheContainerAndLeavesThePosition) {
  HWND bar = Bar();
  ASSERT_EQ(UIP_win32_SBarSetInfo(bar, 0, 100, 40, 10), 0);
  SetFocus(Child(bar));
  hook_log().calls.clear();
  SendMessageA(Child(bar), WM_KEYDOWN, VK_TAB, 1);
  SendMessageA(Child(bar), WM_KEYDOWN, VK_DOWN, 1);
  EXPECT_EQ(w32test::phases_of(bar, WM_KEYDOWN).size(), 6u);  // both keys, three phases each
  EXPECT_EQ(Position(bar), 50);  // the arrow key moves it, Tab does not
}

TEST_F(SBarTest, AHandledPressStopsBeforeTheChild) {
  HWND bar = Bar();
  ASSERT_EQ(UIP_win32_SBarSetInfo(bar, 0, 100, 40, 10), 0);
  hook_log().act = [](const w32test::HookCall &c, uint32_t *handled) -> uint32_t {
    if (c.phase == 0 && c.message == WM_LBUTTONDOWN) *handled = 1;
    return 0;
  };
  POINT p{10, 195};
  ClientToScreen(bar, &p);
  plat_inject_click(p.x, p.y, PLAT_BUTTON_LEFT);
  pump();
  EXPECT_EQ(Position(bar), 40);
}

}  // namespace
