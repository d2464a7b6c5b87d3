// The trackbar driven by keys and the mouse with its scroll reports, its
// range, ticks and drawn thumb; the tool tip's font and shown tip.
#include "tests/platform/ctl/fixture.h"

using namespace test_ctl;

namespace {

std::vector<std::pair<UINT, int>> reports(std::vector<Note> &notes, UINT msg) {
  std::vector<std::pair<UINT, int>> out;
  for (const Note &n : notes)
    if (n.msg == msg) out.push_back({LOWORD(n.wp), static_cast<SHORT>(HIWORD(n.wp))});
  notes.clear();
  return out;
}

}  // namespace

TEST_F(CtlTest, TrackbarMovesByKeysAndThenReports) {
  HWND tb = make(TRACKBAR_CLASSA, "", TBS_AUTOTICKS | WS_TABSTOP, 10, 10, 240, 40);
  EXPECT_EQ(SendMessageA(tb, TBM_GETRANGEMIN, 0, 0), 0);
  EXPECT_EQ(SendMessageA(tb, TBM_GETRANGEMAX, 0, 0), 100);
  SetFocus(tb);
  notes_.clear();
  key(VK_RIGHT);
  EXPECT_EQ(SendMessageA(tb, TBM_GETPOS, 0, 0), 1);
  key(VK_NEXT);
  EXPECT_EQ(SendMessageA(tb, TBM_GETPOS, 0, 0), 21);
  key(VK_END);
  key(VK_LEFT);
  key(VK_HOME);
  EXPECT_EQ(SendMessageA(tb, TBM_GETPOS, 0, 0), 0);
  auto r = reports(notes_, WM_HSCROLL);
  std::vector<UINT> codes;
  for (auto &p : r) codes.push_back(p.first);
  EXPECT_EQ(codes, (std::vector<UINT>{TB_LINEDOWN, TB_ENDTRACK, TB_PAGEDOWN, TB_ENDTRACK, TB_BOTTOM, TB_ENDTRACK,
                                      TB_LINEUP, TB_ENDTRACK, TB_TOP, TB_ENDTRACK}));
  // Positions outside the range are clamped.
  SendMessageA(tb, TBM_SETPOS, TRUE, 500);
  EXPECT_EQ(SendMessageA(tb, TBM_GETPOS, 0, 0), 100);
  SendMessageA(tb, TBM_SETRANGE, TRUE, MAKELONG(10, 50));
  EXPECT_EQ(SendMessageA(tb, TBM_GETPOS, 0, 0), 50);
  SendMessageA(tb, TBM_SETPOS, TRUE, -7);
  EXPECT_EQ(SendMessageA(tb, TBM_GETPOS, 0, 0), 10);
  // Automatic ticks every ten positions, the ends included.
  SendMessageA(tb, TBM_SETTICFREQ, 10, 0);
  EXPECT_EQ(SendMessageA(tb, TBM_GETNUMTICS, 0, 0), 5);
  EXPECT_EQ(SendMessageA(tb, TBM_GETTIC, 0, 0), 20);
  EXPECT_EQ(SendMessageA(tb, TBM_GETTIC, 3, 0), -1);
  EXPECT_FALSE(SendMessageA(tb, TBM_SETTIC, 0, 99));
}

TEST_F(CtlTest, TrackbarThumbIsDraggedAndTheChannelPages) {
  HWND tb = make(TRACKBAR_CLASSA, "", TBS_AUTOTICKS, 10, 10, 240, 40);
  RECT thumb, channel;
  SendMessageA(tb, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  SendMessageA(tb, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  int y = (thumb.top + thumb.bottom) / 2;
  POINT grip = at(tb, (thumb.left + thumb.right) / 2, y);
  // Half the channel's length further on: position 50.
  POINT half = at(tb, (thumb.left + thumb.right) / 2 + (channel.right - channel.left) / 2, y);
  notes_.clear();
  plat_inject_mouse_move(grip.x, grip.y);
  plat_inject_button(PLAT_BUTTON_LEFT, TRUE);
  plat_inject_mouse_move(half.x, half.y);
  plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
  pump();
  EXPECT_EQ(reports(notes_, WM_HSCROLL),
            (std::vector<std::pair<UINT, int>>{{TB_THUMBTRACK, 50}, {TB_THUMBPOSITION, 50}, {TB_ENDTRACK, 0}}));
  EXPECT_EQ(SendMessageA(tb, TBM_GETPOS, 0, 0), 50);
  // A click on the channel past the thumb pages once towards it.
  click(tb, channel.right - 2, y);
  auto r = reports(notes_, WM_HSCROLL);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].first, static_cast<UINT>(TB_PAGEDOWN));
  EXPECT_EQ(r[1].first, static_cast<UINT>(TB_ENDTRACK));
  EXPECT_EQ(SendMessageA(tb, TBM_GETPOS, 0, 0), 70);
  // The thumb is drawn where its position puts it.
  UpdateWindow(tb);
  SendMessageA(tb, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  EXPECT_EQ(pixel(tb, (thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(pixel(tb, thumb.left + 1, thumb.top + 1), GetSysColor(COLOR_BTNHIGHLIGHT));
  // A vertical trackbar reports with WM_VSCROLL.
  HWND vt = make(TRACKBAR_CLASSA, "", TBS_VERT, 300, 10, 40, 200, 101);
  SetFocus(vt);
  notes_.clear();
  key(VK_DOWN);
  EXPECT_EQ(reports(notes_, WM_VSCROLL).size(), 2u);
}

TEST_F(CtlTest, ToolTipGivesItsFontAndShowsATip) {
  HWND tip = CreateWindowExA(0, TOOLTIPS_CLASSA, "", WS_POPUP | TTS_ALWAYSTIP, 0, 0, 2, 2, parent_, nullptr, nullptr, nullptr);
  ASSERT_NE(tip, nullptr);
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(tip, WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr);
  LOGFONTA lf{};
  EXPECT_EQ(GetObjectA(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
  HFONT copy = CreateFontIndirectA(&lf);
  EXPECT_NE(copy, nullptr);
  DeleteObject(copy);
  TOOLINFOA ti{};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_TRACK;
  ti.hwnd = parent_;
  ti.uId = 7;
  ti.lpszText = const_cast<LPSTR>("Open a file");
  EXPECT_TRUE(SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)));
  EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
  SendMessageA(tip, TTM_TRACKPOSITION, 0, MAKELONG(200, 150));
  SendMessageA(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
  EXPECT_TRUE(IsWindowVisible(tip));
  RECT r;
  GetWindowRect(tip, &r);
  EXPECT_EQ(r.left, 200);
  EXPECT_EQ(r.top, 150);
  EXPECT_EQ(text_of(tip), "Open a file");
  UpdateWindow(tip);
  EXPECT_EQ(pixel(tip, 1, 1), GetSysColor(COLOR_INFOBK));
  char buffer[80];
  ti.lpszText = buffer;
  SendMessageA(tip, TTM_GETTEXTA, 0, reinterpret_cast<LPARAM>(&ti));
  EXPECT_STREQ(buffer, "Open a file");
  SendMessageA(tip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
  EXPECT_FALSE(IsWindowVisible(tip));
  EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 0);
  TOOLINFOA bad{};
  bad.cbSize = 4;
  EXPECT_FALSE(SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&bad)));
}
