// Scroll bars: the ScrollBar control and the bars of windows driven by the
// mouse (arrows, trough, thumb, repeat while held) and the keyboard, the
// scroll calls' ranges and clamping, showing and disabling, and the drawn
// thumb.
#include "tests/platform/ctl/fixture.h"

using namespace test_ctl;

namespace {

std::vector<std::pair<UINT, int>> scrolls(const std::vector<Note> &notes, UINT msg) {
  std::vector<std::pair<UINT, int>> out;
  for (const Note &n : notes)
    if (n.msg == msg) out.push_back({LOWORD(n.wp), static_cast<SHORT>(HIWORD(n.wp))});
  return out;
}

std::vector<UINT> codes(const std::vector<Note> &notes, UINT msg) {
  std::vector<UINT> out;
  for (const Note &n : notes)
    if (n.msg == msg) out.push_back(LOWORD(n.wp));
  return out;
}

void CALLBACK release_later(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
}

}  // namespace

TEST_F(CtlTest, ScrollBarControlReportsArrowsTroughAndKeysToItsParent) {
  HWND sb = make("ScrollBar", "", SBS_VERT | WS_TABSTOP, 10, 10, 16, 200, 5);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 0, 0};
  EXPECT_EQ(SetScrollInfo(sb, SB_CTL, &si, TRUE), 0);
  notes_.clear();
  click(sb, 8, 195);  // the down arrow
  EXPECT_EQ(codes(notes_, WM_VSCROLL), (std::vector<UINT>{SB_LINEDOWN, SB_ENDSCROLL}));
  EXPECT_EQ(notes_[0].lp, reinterpret_cast<LPARAM>(sb));
  EXPECT_EQ(GetScrollPos(sb, SB_CTL), 0);  // the owner moves it, not the bar
  notes_.clear();
  click(sb, 8, 150);  // the trough below the thumb
  EXPECT_EQ(codes(notes_, WM_VSCROLL), (std::vector<UINT>{SB_PAGEDOWN, SB_ENDSCROLL}));
  SetScrollPos(sb, SB_CTL, 90, TRUE);
  notes_.clear();
  click(sb, 8, 20);  // the trough above the thumb
  EXPECT_EQ(codes(notes_, WM_VSCROLL), (std::vector<UINT>{SB_PAGEUP, SB_ENDSCROLL}));
  EXPECT_EQ(GetFocus(), sb);
  notes_.clear();
  key(VK_NEXT);
  key(VK_HOME);
  EXPECT_EQ(codes(notes_, WM_VSCROLL), (std::vector<UINT>{SB_PAGEDOWN, SB_ENDSCROLL, SB_TOP, SB_ENDSCROLL}));
}

TEST_F(CtlTest, DraggingTheThumbTracksAndEndsWithItsPosition) {
  HWND sb = make("ScrollBar", "", SBS_HORZ, 10, 10, 232, 16, 6);
  // 200 pixels of trough, a 16-pixel thumb: 184 pixels for 100 positions.
  SetScrollRange(sb, SB_CTL, 0, 100, TRUE);
  int tracked = -1, pos_while_tracking = -1;
  on(parent_, WM_HSCROLL, [&](HWND, WPARAM wp, LPARAM, LRESULT *) {
    notes_.push_back(Note{WM_HSCROLL, 0, 0, 0, wp});
    if (LOWORD(wp) == SB_THUMBTRACK) {
      SCROLLINFO si{sizeof si, SIF_TRACKPOS | SIF_POS, 0, 0, 0, 0, 0};
      GetScrollInfo(sb, SB_CTL, &si);
      tracked = si.nTrackPos;
      pos_while_tracking = si.nPos;
    }
    return true;
  });
  // Taken at its middle and dropped 92 pixels on: half way.
  POINT grip = at(sb, 16 + 8, 8), mid = at(sb, 16 + 8 + 92, 8), end = at(sb, 240, 8);
  plat_inject_mouse_move(grip.x, grip.y);
  plat_inject_button(PLAT_BUTTON_LEFT, TRUE);
  plat_inject_mouse_move(mid.x, mid.y);
  plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
  pump();
  auto s = scrolls(notes_, WM_HSCROLL);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0], (std::pair<UINT, int>{SB_THUMBTRACK, 50}));
  EXPECT_EQ(s[1], (std::pair<UINT, int>{SB_THUMBPOSITION, 50}));
  EXPECT_EQ(s[2].first, static_cast<UINT>(SB_ENDSCROLL));
  EXPECT_EQ(tracked, 50);
  EXPECT_EQ(pos_while_tracking, 0);  // the position itself stays until the owner sets it
  // The parent moved it; dragged past the end it reaches the last position.
  SetScrollPos(sb, SB_CTL, 50, TRUE);
  notes_.clear();
  plat_inject_mouse_move(mid.x, mid.y);
  plat_inject_button(PLAT_BUTTON_LEFT, TRUE);
  plat_inject_mouse_move(end.x, end.y);
  plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
  pump();
  s = scrolls(notes_, WM_HSCROLL);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0], (std::pair<UINT, int>{SB_THUMBTRACK, 100}));
  EXPECT_EQ(s[1], (std::pair<UINT, int>{SB_THUMBPOSITION, 100}));
  EXPECT_EQ(tracked, 100);
}

TEST_F(CtlTest, HoldingAnArrowRepeatsUntilReleased) {
  HWND sb = make("ScrollBar", "", SBS_VERT, 10, 10, 16, 200, 5);
  SetScrollRange(sb, SB_CTL, 0, 100, TRUE);
  notes_.clear();
  UINT first = GetDoubleClickTime() * 7 / 10;
  // Released by a timer of the test 1025 ms after the press: the arrow
  // scrolls at once, again after the first delay, then every 50 ms.
  SetTimer(nullptr, 0, 1025, release_later);
  POINT p = at(sb, 8, 4);
  plat_inject_mouse_move(p.x, p.y);
  plat_inject_button(PLAT_BUTTON_LEFT, TRUE);
  pump();
  auto c = codes(notes_, WM_VSCROLL);
  size_t expected = 1 + 1 + (1025 - first - 1) / 50;
  ASSERT_EQ(c.size(), expected + 1);
  for (size_t i = 0; i < expected; ++i) EXPECT_EQ(c[i], static_cast<UINT>(SB_LINEUP));
  EXPECT_EQ(c.back(), static_cast<UINT>(SB_ENDSCROLL));
}

TEST_F(CtlTest, ScrollInfoIsClampedAndBadRequestsRefused) {
  HWND sb = make("ScrollBar", "", SBS_VERT, 10, 10, 16, 100, 5);
  SCROLLINFO si{sizeof si, SIF_ALL, 10, 20, 50, 99, 0};  // a page larger than the range
  EXPECT_EQ(SetScrollInfo(sb, SB_CTL, &si, FALSE), 10);
  SCROLLINFO got{sizeof got, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(sb, SB_CTL, &got));
  EXPECT_EQ(got.nPage, 11u);
  si = SCROLLINFO{sizeof si, SIF_PAGE | SIF_POS, 0, 0, 4, 99, 0};
  EXPECT_EQ(SetScrollInfo(sb, SB_CTL, &si, FALSE), 17);  // the last position: max - page + 1
  EXPECT_EQ(SetScrollPos(sb, SB_CTL, -5, FALSE), 17);
  EXPECT_EQ(GetScrollPos(sb, SB_CTL), 10);
  int lo = 0, hi = 0;
  EXPECT_TRUE(GetScrollRange(sb, SB_CTL, &lo, &hi));
  EXPECT_EQ(lo, 10);
  EXPECT_EQ(hi, 20);
  SCROLLINFO bad{3, SIF_ALL, 0, 0, 0, 0, 0};
  EXPECT_EQ(SetScrollInfo(sb, SB_CTL, &bad, FALSE), 0);
  EXPECT_FALSE(GetScrollInfo(sb, SB_CTL, &bad));
  EXPECT_FALSE(GetScrollInfo(sb, SB_CTL, nullptr));
  HWND button = make("Button", "x", BS_PUSHBUTTON, 50, 10, 40, 20, 6);
  EXPECT_FALSE(GetScrollRange(button, SB_CTL, &lo, &hi));
  EXPECT_FALSE(SetScrollRange(button, SB_CTL, 0, 5, FALSE));
  EXPECT_FALSE(SetScrollRange(sb, SB_CTL, -2000000000, 2000000000, FALSE));  // wider than a range may be
  EXPECT_FALSE(GetScrollInfo(button, SB_VERT, &got));  // a window without that bar
}

TEST_F(CtlTest, WindowBarsShowWithARangeAndScrollTheirWindow) {
  HWND w = child(parent_, 10, 10, 200, 150, WS_VISIBLE | WS_VSCROLL | WS_BORDER, 9);
  std::vector<WPARAM> got;
  on(w, WM_VSCROLL, [&](HWND, WPARAM wp, LPARAM lp, LRESULT *) {
    EXPECT_EQ(lp, 0);
    got.push_back(wp);
    return true;
  });
  pump();
  RECT with;
  GetClientRect(w, &with);
  EXPECT_EQ(with.right, 198 - GetSystemMetrics(SM_CXVSCROLL));
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, 9, 20, 0, 0};  // nothing to scroll
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  EXPECT_FALSE(GetWindowLongA(w, GWL_STYLE) & WS_VSCROLL);
  RECT without;
  GetClientRect(w, &without);
  EXPECT_EQ(without.right, 198);
  si.fMask |= SIF_DISABLENOSCROLL;
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  EXPECT_TRUE(GetWindowLongA(w, GWL_STYLE) & WS_VSCROLL);  // kept, but disabled
  RECT wr;
  GetWindowRect(w, &wr);
  plat_inject_click(wr.right - 9, wr.bottom - 5, PLAT_BUTTON_LEFT);
  pump();
  EXPECT_TRUE(got.empty());
  SetScrollRange(w, SB_VERT, 0, 50, TRUE);
  plat_inject_click(wr.right - 9, wr.bottom - 5, PLAT_BUTTON_LEFT);  // the down arrow
  pump();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(LOWORD(got[0]), SB_LINEDOWN);
  EXPECT_EQ(LOWORD(got[1]), SB_ENDSCROLL);
  got.clear();
  EXPECT_TRUE(EnableScrollBar(w, SB_VERT, ESB_DISABLE_DOWN));
  EXPECT_FALSE(EnableScrollBar(w, SB_VERT, ESB_DISABLE_DOWN));  // no change
  plat_inject_click(wr.right - 9, wr.bottom - 5, PLAT_BUTTON_LEFT);
  pump();
  EXPECT_TRUE(got.empty());
  EXPECT_TRUE(ShowScrollBar(w, SB_BOTH, TRUE));
  EXPECT_TRUE(GetWindowLongA(w, GWL_STYLE) & WS_HSCROLL);
}

TEST_F(CtlTest, ScrollBarDrawsItsThumbWhereThePositionPutsIt) {
  HWND sb = make("ScrollBar", "", SBS_VERT, 10, 10, 16, 200, 5);
  SetScrollRange(sb, SB_CTL, 0, 100, FALSE);
  SetScrollPos(sb, SB_CTL, 50, TRUE);
  UpdateWindow(sb);
  // Arrows of 16, a thumb of 16: its top at 16 + (200 - 48) / 2.
  int top = 16 + 76;
  EXPECT_EQ(pixel(sb, 1, top + 1), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(pixel(sb, 8, top + 8), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(pixel(sb, 14, top + 14), GetSysColor(COLOR_BTNSHADOW));
  // The trough above it: the checkerboard of highlight and face.
  COLORREF a = pixel(sb, 8, 40), b = pixel(sb, 9, 40);
  EXPECT_NE(a, b);
  EXPECT_TRUE((a == GetSysColor(COLOR_BTNHIGHLIGHT) && b == GetSysColor(COLOR_BTNFACE)) ||
              (b == GetSysColor(COLOR_BTNHIGHLIGHT) && a == GetSysColor(COLOR_BTNFACE)));
  EnableWindow(sb, FALSE);
  UpdateWindow(sb);
  EXPECT_NE(pixel(sb, 1, top + 1), GetSysColor(COLOR_BTNHIGHLIGHT));  // no thumb while disabled
}
