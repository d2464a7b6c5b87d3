// Attributes kept in window records, the scrolled panel's ranges and the
// backing store, on windows of the test class.
#include "pontal/win32/w32attr.h"

#include <gtest/gtest.h>

#include "pontal/win32/w32msgs.h"
#include "pontal/win32/w32paint.h"
#include "tests/pontal/win32/w32test.h"

namespace {

using w32test::phases_of;

class AttrTest : public w32test::W32Test {};

TEST_F(AttrTest, EveryOperationRefusesAWindowWithoutRecordOrOfAnotherKind) {
  HWND plain = CreateWindowExA(0, "STATIC", "x", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  HWND area = make(UIP_WI_TAREA);
  int32_t i = 0;
  uint32_t u = 0;
  struct Case {
    const char *name;
    int32_t result;
  } cases[] = {
      {"SetControlFgColor", UIP_win32_SetControlFgColor(plain, 1, 2, 3, 0)},
      {"SetControlBgColor", UIP_win32_SetControlBgColor(plain, 1, 2, 3, 0)},
      {"GetControlColors", UIP_win32_GetControlColors(plain, &u, &u, &u, &u, &u, &u)},
      {"SetFrameStyle", UIP_win32_SetFrameStyle(plain, 3)},
      {"GetFrameStyle", UIP_win32_GetFrameStyle(plain)},
      {"SetPattern", UIP_win32_SetPattern(plain, 2)},
      {"SetJustification", UIP_win32_SetJustification(plain, 1)},
      {"GetJustification", UIP_win32_GetJustification(plain)},
      {"SetIcon", UIP_win32_SetIcon(plain, nullptr)},
      {"SetCursor", UIP_win32_SetCursor(plain, nullptr)},
      {"SetControlFont", UIP_win32_SetControlFont(plain, nullptr)},
      {"SBarSetInfo of a text area", UIP_win32_SBarSetInfo(area, 0, 10, 1, 1)},
      {"SBarGetInfo of a text area", UIP_win32_SBarGetInfo(area, &i, &i, &i, &i)},
      {"SetScrolledPanelRange of a text area", UIP_win32_SetScrolledPanelRange(area, 0, 10, 0, 0, 10, 0)},
      {"GetScrolledPanelPos of a text area", UIP_win32_GetScrolledPanelPos(area, &i, &i, &i, &i, &i, &i)},
      {"release_backing_store of a text area", UIP_release_backing_store(area)},
      {"generate_backing_store", UIP_generate_backing_store(plain, 10, 10)},
      {"set_backing_store", UIP_set_backing_store(area, 1)},
      {"get_backing_store", UIP_get_backing_store(area, &u)},
  };
  for (const Case &c : cases) EXPECT_EQ(c.result, -1) << c.name;
  EXPECT_EQ(UIP_win32_GetPattern(plain), 0);
  EXPECT_EQ(UIP_win32_GetIcon(plain), nullptr);
  EXPECT_EQ(UIP_win32_GetCursor(plain), nullptr);
  EXPECT_EQ(UIP_win32_GetControlFont(plain), nullptr);
  EXPECT_EQ(UIP_win32_GetOrigProc(plain), nullptr);
  EXPECT_EQ(UIP_win32_GetOrigProc(area), DefWindowProcA);
  EXPECT_EQ(UIP_win32_SetControlFont(nullptr, nullptr), 0);  // the portability default
}

TEST_F(AttrTest, ColoursAndPatternTellTheControlToRebuildItsBrushes) {
  HWND w = make(UIP_WI_LBOX);
  EXPECT_EQ(UIP_win32_SetControlBgColor(w, 90, 180, 240, 0), 0);
  EXPECT_EQ(phases_of(w, UIP_WM_COLORS_CHANGED), (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(UIP_win32_SetControlFgColor(w, 1, 2, 3, 0), 0);
  EXPECT_EQ(phases_of(w, UIP_WM_COLORS_CHANGED).size(), 3u);  // the foreground needs no new brush
  EXPECT_EQ(UIP_win32_SetPattern(w, 4), 0);
  EXPECT_EQ(phases_of(w, UIP_WM_COLORS_CHANGED).size(), 6u);
  EXPECT_EQ(UIP_win32_GetPattern(w), 4);
  uint32_t fr = 9, fb = 9, br = 9, bg = 9;
  EXPECT_EQ(UIP_win32_GetControlColors(w, &fr, nullptr, &fb, &br, &bg, nullptr), 0);
  EXPECT_EQ((std::vector<uint32_t>{fr, fb, br, bg}), (std::vector<uint32_t>{1, 3, 90, 180}));
}

// Dark pixels of a window's client area between columns x0 and x1 (rows 0
// to 15), read back from its surface.
int dark_pixels(HWND w, int x0, int x1) {
  HDC dc = GetDC(w);
  int n = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = x0; x < x1; ++x) n += GetPixel(dc, x, y) == RGB(0, 0, 0) ? 1 : 0;
  ReleaseDC(w, dc);
  return n;
}

TEST_F(AttrTest, APanelsJustificationRedrawsItsLabelAtTheNewPlace) {
  HWND top = make(UIP_WI_WINDOW, nullptr, {0, 0, 320, 200});
  HWND panel = make(UIP_WI_PANEL, top, {10, 10, 310, 110}, 0, "Title");
  WinInfo *info = UIP_win32_win_info(panel);
  info->frameStyle = 16;  // no frame lines: only the label is dark
  info->fgColor = RGB(0, 0, 0);
  info->justify = DT_LEFT;
  RedrawWindow(panel, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  EXPECT_GT(dark_pixels(panel, 0, 100), 0);
  EXPECT_EQ(dark_pixels(panel, 200, 300), 0);
  EXPECT_EQ(UIP_win32_SetJustification(panel, DT_RIGHT), 0);
  UpdateWindow(panel);
  EXPECT_EQ(UIP_win32_GetJustification(panel), DT_RIGHT);
  char text[32];
  GetWindowTextA(panel, text, sizeof text);
  EXPECT_STREQ(text, "Title");
  EXPECT_EQ(dark_pixels(panel, 0, 100), 0);
  EXPECT_GT(dark_pixels(panel, 200, 300), 0);
}

TEST_F(AttrTest, AScrolledPanelWithNothingToScrollGetsARangeOfOne) {
  HWND top = make(UIP_WI_WINDOW, nullptr, {0, 0, 400, 300});
  HWND sp = make(UIP_WI_SPANEL, top, {0, 0, 200, 100}, WS_HSCROLL | WS_VSCROLL);
  EXPECT_EQ(UIP_win32_SetScrolledPanelRange(sp, 0, 50, 0, 0, 30, -1), 0);
  int32_t v[6] = {9, 9, 9, 9, 9, 9};
  EXPECT_EQ(UIP_win32_GetScrolledPanelPos(sp, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]), 0);
  EXPECT_EQ((std::vector<int32_t>(v, v + 6)), (std::vector<int32_t>{0, 1, 0, 0, 1, 0}));
  EXPECT_EQ(UIP_win32_SetScrolledPanelRange(sp, 0, 500, 20, 0, 300, 7), 0);
  UIP_win32_GetScrolledPanelPos(sp, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
  EXPECT_EQ(v[1], 500 + GetSystemMetrics(SM_CXVSCROLL) - 200);
  EXPECT_EQ(v[2], 20);
  EXPECT_EQ(v[4], 300 + GetSystemMetrics(SM_CXHSCROLL) - 100);
  EXPECT_EQ(v[5], 7);
  HWND bare = make(UIP_WI_SPANEL, top, {0, 0, 50, 50});
  EXPECT_EQ(UIP_win32_GetScrolledPanelPos(bare, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]), 0);
  EXPECT_EQ((std::vector<int32_t>(v, v + 6)), (std::vector<int32_t>(6, 0)));
}

TEST_F(AttrTest, BackingStoreIsPaintedInsideTheFrameAndDroppedByAResize) {
  HWND top = make(UIP_WI_WINDOW, nullptr, {0, 0, 300, 200});
  HWND w = make(UIP_WI_WINDOW, top, {0, 0, 100, 80});
  WinInfo *info = UIP_win32_win_info(w);
  info->frameStyle = 1;
  info->fgColor = RGB(0, 0, 0);
  info->bgColor = RGB(255, 255, 255);
  uint32_t on = 7;
  EXPECT_EQ(UIP_set_backing_store(w, 1), 0);
  EXPECT_EQ(UIP_get_backing_store(w, &on), 0);
  EXPECT_EQ(on, 1u);
  ASSERT_EQ(UIP_generate_backing_store(w, 100, 80), 0);
  auto *ext = static_cast<WindowExt *>(info->ext);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, ext->backingBitmap);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT all{0, 0, 100, 80};
  FillRect(mem, &all, red);
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(red);
  RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  HDC dc = GetDC(w);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));      // the frame
  EXPECT_EQ(GetPixel(dc, 99, 40), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 0, 0));    // the bitmap inside it
  EXPECT_EQ(GetPixel(dc, 98, 78), RGB(255, 0, 0));
  ReleaseDC(w, dc);
  SetWindowPos(w, nullptr, 0, 0, 120, 90, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(ext->backingBitmap, nullptr);
  RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  dc = GetDC(w);
  EXPECT_EQ(GetPixel(dc, 40, 40), RGB(255, 255, 255));  // painted normally again
  ReleaseDC(w, dc);
}

}  // namespace
