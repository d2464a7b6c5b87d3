// The painting model: update regions, erasing, children, scrolling, and the
// headless screen's composite and BMP writer.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "tests/platform/user/fixture.h"

using namespace test_user;

TEST_F(UserTest, InvalidateAccumulatesAndBeginPaintValidates) {
  HWND w = top("W", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  pump();
  RECT r;
  EXPECT_FALSE(GetUpdateRect(w, &r, FALSE));
  RECT a{10, 10, 20, 20}, b{30, 5, 40, 15};
  InvalidateRect(w, &a, FALSE);
  InvalidateRect(w, &b, TRUE);
  ASSERT_TRUE(GetUpdateRect(w, &r, FALSE));
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 5);
  EXPECT_EQ(r.right, 40);
  EXPECT_EQ(r.bottom, 20);
  plat_trace_start();
  PAINTSTRUCT ps;
  BeginPaint(w, &ps);
  EXPECT_EQ(ps.rcPaint.left, 10);
  EXPECT_EQ(ps.rcPaint.bottom, 20);
  EndPaint(w, &ps);
  auto t = trace({});
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].msg, static_cast<UINT>(WM_ERASEBKGND));  // erase was asked for
  EXPECT_FALSE(GetUpdateRect(w, &r, FALSE));
  ValidateRect(w, nullptr);
  MSG m;
  EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
}

TEST_F(UserTest, ChildrenShareInvalidationUnlessClipped) {
  HWND p = top("P", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND c = child(p, 10, 10, 50, 50);
  pump();
  RECT r;
  RECT area{0, 0, 30, 30};
  InvalidateRect(p, &area, FALSE);
  ASSERT_TRUE(GetUpdateRect(c, &r, FALSE));  // the overlap reached the child
  EXPECT_EQ(r.right, 20);
  pump();
  SetWindowLongA(p, GWL_STYLE, GetWindowLongA(p, GWL_STYLE) | WS_CLIPCHILDREN);
  InvalidateRect(p, &area, FALSE);
  EXPECT_FALSE(GetUpdateRect(c, &r, FALSE));
  RedrawWindow(p, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  EXPECT_TRUE(GetUpdateRect(c, &r, FALSE));
  // Parents paint before their children; UpdateWindow paints now.
  std::vector<HWND> order;
  for (HWND h : {p, c})
    on(h, WM_PAINT, [&order](HWND hh, WPARAM, LPARAM, LRESULT *) {
      order.push_back(hh);
      ValidateRect(hh, nullptr);
      return true;
    });
  UpdateWindow(p);
  EXPECT_EQ(order, (std::vector<HWND>{p, c}));
}

TEST_F(UserTest, ScrollWindowMovesChildrenAndInvalidatesTheUncovered) {
  HWND p = top("P", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  HWND c = child(p, 10, 10, 20, 20);
  pump();
  ASSERT_TRUE(ScrollWindow(p, 0, 15, nullptr, nullptr));
  RECT r;
  GetWindowRect(c, &r);
  POINT o{0, 0};
  ClientToScreen(p, &o);
  EXPECT_EQ(r.top - o.y, 25);
  ASSERT_TRUE(GetUpdateRect(p, &r, FALSE));
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.bottom, 15);
}

TEST_F(UserTest, ScreenBmpHoldsTheCompositeBottomUp) {
  plat_setting_set("SCREEN_WIDTH", "3");
  plat_setting_set("SCREEN_HEIGHT", "2");
  // A one-pixel popup over the desktop at (1, 0); its surface starts in the
  // face colour.
  HWND w = CreateWindowExA(0, "TestWindow", "", WS_POPUP | WS_VISIBLE, 1, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  EXPECT_STREQ(plat_screen_kind(), "headless");
  EXPECT_EQ(plat_screen_pixel(1, 0), 0xC0C0C0u);
  EXPECT_EQ(plat_screen_pixel(0, 0), 0x008080u);
  std::string path = std::string(PONTAL_BINARY_DIR) + "/screen_test.bmp";
  ASSERT_TRUE(plat_write_screen_bmp(path.c_str()));
  std::ifstream f(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const std::vector<unsigned char> expect = {
      'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,          // file header: size 54 + 2 rows of 12
      40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0,        // 3 x 2, one plane, 24 bits
      0, 0, 0, 0, 24, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      // bottom row: desktop teal, stored blue, green, red, padded to 12 bytes
      128, 128, 0, 128, 128, 0, 128, 128, 0, 0, 0, 0,
      // top row: teal, the window's grey, teal
      128, 128, 0, 192, 192, 192, 128, 128, 0, 0, 0, 0,
  };
  EXPECT_EQ(bytes, expect);
  std::remove(path.c_str());
}

// A window draws only where no sibling above it, no shown child (with
// WS_CLIPCHILDREN) and no edge of its parents covers it; the clip follows
// every change of the windows between two drawing calls.
TEST_F(UserTest, DrawingClipFollowsEveryChangeOfTheWindows) {
  HWND p = top("P", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 200, 200);
  HWND a = child(p, 20, 20, 60, 60, WS_VISIBLE | WS_CLIPSIBLINGS, 1);
  HWND b = child(p, 40, 40, 60, 60, WS_VISIBLE | WS_CLIPSIBLINGS, 2);
  pump();
  // b fills its whole client area in a colour of its own each time; the
  // screen says where it reached.
  int round = 0;
  auto reached = [&](int x, int y) {
    ++round;
    const COLORREF colour = RGB(255, round, 0);
    HDC dc = GetDC(b);
    RECT all{0, 0, 60, 60};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    ReleaseDC(b, dc);
    return plat_screen_pixel(x, y) == (0xFF0000u | static_cast<DWORD>(round) << 8);
  };
  EXPECT_FALSE(reached(50, 50));  // a is above b there
  EXPECT_TRUE(reached(90, 90));
  SetWindowPos(a, nullptr, 120, 120, 60, 60, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(reached(50, 50));
  SetWindowPos(a, nullptr, 20, 20, 60, 60, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_FALSE(reached(50, 50));
  ShowWindow(a, SW_HIDE);
  EXPECT_TRUE(reached(50, 50));
  ShowWindow(a, SW_SHOWNA);
  EXPECT_FALSE(reached(50, 50));
  SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_TRUE(reached(50, 50));
  SetWindowPos(b, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_FALSE(reached(50, 50));
  SetWindowLongA(b, GWL_STYLE, GetWindowLongA(b, GWL_STYLE) & ~WS_CLIPSIBLINGS);
  EXPECT_TRUE(reached(50, 50));
  // A shown child of b cuts into it; a parent's edge cuts it off.
  HWND c = child(b, 0, 0, 20, 20, WS_VISIBLE, 3);
  SetWindowLongA(b, GWL_STYLE, GetWindowLongA(b, GWL_STYLE) | WS_CLIPCHILDREN);
  EXPECT_FALSE(reached(45, 45));
  DestroyWindow(c);
  EXPECT_TRUE(reached(45, 45));
  SetWindowPos(b, nullptr, 170, 170, 60, 60, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(reached(199, 199));
  EXPECT_FALSE(reached(50, 50));
  HWND q = top("Q", WS_POPUP | WS_VISIBLE, 300, 0, 200, 200);
  SetParent(b, q);
  SetWindowPos(b, nullptr, 10, 10, 60, 60, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(reached(320, 20));
  EXPECT_FALSE(reached(199, 199));
}

// Windows waiting for their paint are found wherever they stand, also after
// being moved to another parent and after a parent with pending paints went.
TEST_F(UserTest, PendingPaintsAreFoundAfterReparentingAndDestruction) {
  HWND p = top("P", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
  HWND q = top("Q", WS_POPUP | WS_VISIBLE, 250, 0, 200, 200);
  HWND a = child(p, 10, 10, 50, 50, WS_VISIBLE, 1);
  HWND b = child(a, 5, 5, 20, 20, WS_VISIBLE, 2);
  HWND c = child(q, 10, 10, 50, 50, WS_VISIBLE, 3);
  pump();
  std::vector<HWND> painted;
  for (HWND h : {p, q, a, b, c})
    on(h, WM_PAINT, [&painted](HWND hh, WPARAM, LPARAM, LRESULT *) {
      painted.push_back(hh);
      ValidateRect(hh, nullptr);
      return true;
    });
  // b alone waits: the search must find it under its new parent.
  InvalidateRect(b, nullptr, FALSE);
  SetParent(b, q);
  pump();
  auto was = [&painted](HWND h) { return std::find(painted.begin(), painted.end(), h) != painted.end(); };
  EXPECT_TRUE(was(b));
  painted.clear();
  HWND d = child(a, 5, 5, 20, 20, WS_VISIBLE, 4);
  on(d, WM_PAINT, [&painted](HWND hh, WPARAM, LPARAM, LRESULT *) {
    painted.push_back(hh);
    ValidateRect(hh, nullptr);
    return true;
  });
  pump();
  painted.clear();
  InvalidateRect(d, nullptr, FALSE);
  InvalidateRect(c, nullptr, FALSE);
  DestroyWindow(a);
  pump();
  EXPECT_TRUE(was(c));
  MSG m;
  EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
  // Nothing was counted twice or lost: one more paint is found at once.
  painted.clear();
  InvalidateRect(b, nullptr, FALSE);
  pump();
  EXPECT_EQ(painted, std::vector<HWND>{b});
}
