// Drawing on windows: what a window paints through BeginPaint shows on the
// headless screen and on an X server; a window DC is clipped to the
// window's visible part (children under WS_CLIPCHILDREN, the update region
// during BeginPaint) and follows its window; the display DC draws over
// every window, so exclusive-or drawn twice leaves the screen as it was.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/platform/user/xvfb.h"

using namespace test_user;

namespace {

constexpr DWORD kRedPixel = 0xFF0000;  // as the screen reports pixels: 0x00RRGGBB
constexpr DWORD kBluePixel = 0x0000FF;

POINT client_origin(HWND w) {
  POINT p{0, 0};
  ClientToScreen(w, &p);
  return p;
}

void fill_client(HDC dc, HWND w, COLORREF colour) {
  RECT r;
  GetClientRect(w, &r);
  HBRUSH b = CreateSolidBrush(colour);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

// Paints the whole client area red and a blue square at (10, 10) through
// BeginPaint.
void paint_red(HWND w) {
  on(w, WM_PAINT, [](HWND hwnd, WPARAM, LPARAM, LRESULT *) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    fill_client(dc, hwnd, RGB(255, 0, 0));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    RECT sq{10, 10, 20, 20};
    FillRect(dc, &sq, blue);
    DeleteObject(blue);
    EndPaint(hwnd, &ps);
    return true;
  });
}

using GdiWindowTest = UserTest;

}  // namespace

TEST_F(GdiWindowTest, WindowPaintedThroughBeginPaintShowsOnTheScreen) {
  HWND w = top("Paint", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 40, 200, 150);
  ASSERT_NE(w, nullptr);
  paint_red(w);
  InvalidateRect(w, nullptr, TRUE);
  UpdateWindow(w);
  POINT o = client_origin(w);
  EXPECT_EQ(plat_screen_pixel(o.x + 2, o.y + 2), kRedPixel);
  EXPECT_EQ(plat_screen_pixel(o.x + 15, o.y + 15), kBluePixel);
  EXPECT_EQ(plat_screen_pixel(o.x + 20, o.y + 20), kRedPixel);  // the square's right and bottom edges left out
  HDC dc = GetDC(w);
  POINT org;
  ASSERT_TRUE(GetDCOrgEx(dc, &org));
  EXPECT_EQ(org.x, o.x);
  EXPECT_EQ(org.y, o.y);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), GetSystemMetrics(SM_CXSCREEN));
  ReleaseDC(w, dc);
}

TEST_F(GdiWindowTest, BeginPaintClipsToTheUpdateRegion) {
  HWND w = top("Clip", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 40, 200, 150);
  HDC dc = GetDC(w);
  fill_client(dc, w, RGB(0, 0, 255));
  ReleaseDC(w, dc);
  ValidateRect(w, nullptr);
  paint_red(w);
  RECT part{100, 50, 120, 70};
  InvalidateRect(w, &part, FALSE);
  UpdateWindow(w);
  POINT o = client_origin(w);
  EXPECT_EQ(plat_screen_pixel(o.x + 110, o.y + 60), kRedPixel);
  EXPECT_EQ(plat_screen_pixel(o.x + 2, o.y + 2), kBluePixel);  // outside the update region
  EXPECT_EQ(plat_screen_pixel(o.x + 120, o.y + 60), kBluePixel);
}

TEST_F(GdiWindowTest, ParentWithClipChildrenDoesNotPaintOverItsChildren) {
  for (bool clip : {true, false}) {
    DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE | (clip ? WS_CLIPCHILDREN : 0);
    HWND parent = top("Parent", style, 50, 40, 200, 150);
    HWND kid = child(parent, 20, 20, 40, 30);
    ASSERT_NE(kid, nullptr);
    HDC kdc = GetDC(kid);
    fill_client(kdc, kid, RGB(0, 255, 0));
    ReleaseDC(kid, kdc);
    HDC dc = GetDC(parent);
    fill_client(dc, parent, RGB(255, 0, 0));
    ReleaseDC(parent, dc);
    POINT o = client_origin(parent);
    EXPECT_EQ(plat_screen_pixel(o.x + 30, o.y + 30), clip ? 0x00FF00u : kRedPixel) << clip;
    EXPECT_EQ(plat_screen_pixel(o.x + 5, o.y + 5), kRedPixel) << clip;
    // The child's own DC stays inside the child.
    HDC kid_dc = GetDC(kid);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    RECT huge{-100, -100, 500, 500};
    FillRect(kid_dc, &huge, blue);
    DeleteObject(blue);
    ReleaseDC(kid, kid_dc);
    EXPECT_EQ(plat_screen_pixel(o.x + 19, o.y + 30), kRedPixel) << clip;
    EXPECT_EQ(plat_screen_pixel(o.x + 20, o.y + 30), kBluePixel) << clip;
    DestroyWindow(parent);
  }
}

TEST_F(GdiWindowTest, ChildWithClipSiblingsDoesNotPaintOverTheSiblingAboveIt) {
  for (bool clip : {true, false}) {
    HWND parent = top("Parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 40, 200, 150);
    DWORD style = WS_VISIBLE | (clip ? WS_CLIPSIBLINGS : 0);
    HWND first = child(parent, 10, 10, 60, 40, style, 1);
    HWND second = child(parent, 40, 20, 60, 40, style, 2);
    // The first child is above: children are made at the bottom of the order.
    SetWindowPos(first, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    HDC dc = GetDC(first);
    fill_client(dc, first, RGB(0, 255, 0));
    ReleaseDC(first, dc);
    dc = GetDC(second);
    fill_client(dc, second, RGB(255, 0, 0));
    ReleaseDC(second, dc);
    POINT o = client_origin(parent);
    // (50, 30) lies in both; the first is above the second.
    EXPECT_EQ(plat_screen_pixel(o.x + 50, o.y + 30), clip ? 0x00FF00u : kRedPixel) << clip;
    EXPECT_EQ(plat_screen_pixel(o.x + 90, o.y + 50), kRedPixel) << clip;
    DestroyWindow(parent);
  }
}

TEST_F(GdiWindowTest, WindowDcFollowsItsWindowWhenItMoves) {
  HWND w = top("Move", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 40, 200, 150);
  HDC dc = GetDC(w);
  MoveWindow(w, 300, 200, 200, 150, FALSE);
  ValidateRect(w, nullptr);
  SetPixel(dc, 5, 5, RGB(255, 0, 0));
  POINT o = client_origin(w);
  EXPECT_EQ(plat_screen_pixel(o.x + 5, o.y + 5), kRedPixel);
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(255, 0, 0));
  ReleaseDC(w, dc);
  EXPECT_EQ(SetPixel(dc, 5, 5, 0), CLR_INVALID);  // a released DC is gone
}

TEST_F(GdiWindowTest, DisplayDcDrawsOverEveryWindowAndExclusiveOrTwiceRestores) {
  HWND a = top("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 40, 200, 150);
  HWND b = top("B", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 180, 120, 200, 150);
  pump();
  auto row = [] {
    std::vector<DWORD> px;
    for (int x = 0; x < 400; x += 3) px.push_back(plat_screen_pixel(x, 150));
    return px;
  };
  std::vector<DWORD> before = row();
  const DWORD corner = plat_screen_pixel(30, 30);
  HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_NE(screen, nullptr);
  SetROP2(screen, R2_NOT);
  MoveToEx(screen, 0, 150, nullptr);
  LineTo(screen, 400, 150);
  EXPECT_EQ(plat_screen_pixel(99, 150), ~before[33] & 0xFFFFFF);  // over window A
  EXPECT_EQ(plat_screen_pixel(300, 150), ~before[100] & 0xFFFFFF);  // over window B
  MoveToEx(screen, 0, 150, nullptr);
  LineTo(screen, 400, 150);
  EXPECT_EQ(row(), before);
  // A focus rectangle across both windows, twice.
  RECT r{30, 30, 390, 290};
  DrawFocusRect(screen, &r);
  EXPECT_EQ(plat_screen_pixel(30, 30), ~corner & 0xFFFFFF);
  DrawFocusRect(screen, &r);
  EXPECT_EQ(plat_screen_pixel(30, 30), corner);
  EXPECT_EQ(row(), before);
  DeleteDC(screen);
  DestroyWindow(a);
  DestroyWindow(b);
}

namespace {

using GdiX11Test = X11Test;

}  // namespace

TEST_F(GdiX11Test, WindowPaintedThroughBeginPaintShowsInAnXServerScreenshot) {
  HWND w = top("X", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 200, 120);
  ASSERT_NE(w, nullptr);
  paint_red(w);
  InvalidateRect(w, nullptr, TRUE);
  UpdateWindow(w);
  pump();
  POINT o = client_origin(w);
  EXPECT_TRUE(pump_until([&] { return plat_screen_pixel(o.x + 15, o.y + 15) == kBluePixel; }));
  EXPECT_EQ(plat_screen_pixel(o.x + 40, o.y + 40), kRedPixel);
  std::string path = std::string(PONTAL_BINARY_DIR) + "/gdi_x11_screen_test.bmp";
  ASSERT_TRUE(plat_write_screen_bmp(path.c_str()));
  std::ifstream f(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 54u + 640u * 3u * 480u);
  size_t at = 54 + static_cast<size_t>(479 - (o.y + 15)) * 640 * 3 + static_cast<size_t>(o.x + 15) * 3;
  EXPECT_EQ(bytes[at], 0xFF);      // blue
  EXPECT_EQ(bytes[at + 2], 0x00);  // no red
  size_t red = 54 + static_cast<size_t>(479 - (o.y + 40)) * 640 * 3 + static_cast<size_t>(o.x + 40) * 3;
  EXPECT_EQ(bytes[red + 2], 0xFF);
  std::remove(path.c_str());
}
