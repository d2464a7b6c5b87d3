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
