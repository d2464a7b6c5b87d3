// Set-up of the painting tests: the pixels a painting should leave, worked
// out in the test from the drawing rules, their comparison with a surface
// read back pixel by pixel, and a fixture that picks the look by the OS
// family (each case runs in a process of its own, and the family is read
// once per process).
//
// Lines follow the system's rule: a segment paints its start and not its
// end point. A pen of width w (2 or 3) covers, around every point of its
// path, the square from w / 2 before to (w - 1) / 2 after it. A Rectangle
// with a pen of width w outlines the box grown by (w - 1) / 2 at the top
// left and w / 2 at the bottom right, w pixels deep, and fills the rest.
#ifndef TESTS_PONTAL_WIN32_PAINTTEST_H
#define TESTS_PONTAL_WIN32_PAINTTEST_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <sstream>
#include <vector>

#include "platform/plat.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/win32/w32util.h"
#include "tests/pontal/win32/w32test.h"

namespace painttest {

class Expected {
 public:
  Expected(int width, int height, COLORREF canvas)
      : width_(width), height_(height), px_(static_cast<size_t>(width) * height, canvas) {}

  int width() const { return width_; }
  int height() const { return height_; }
  COLORREF at(int x, int y) const { return px_[static_cast<size_t>(y) * width_ + x]; }

  void set(int x, int y, COLORREF c) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) px_[static_cast<size_t>(y) * width_ + x] = c;
  }
  // [left, right) x [top, bottom).
  void fill(RECT r, COLORREF c) {
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) set(x, y, c);
  }
  // One segment of a one-pixel pen, horizontal, vertical or diagonal; the
  // end point is left out.
  void line(POINT a, POINT b, COLORREF c) {
    const int dx = (b.x > a.x) - (b.x < a.x), dy = (b.y > a.y) - (b.y < a.y);
    const int steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
    EXPECT_TRUE(a.x == b.x || a.y == b.y || std::abs(b.x - a.x) == std::abs(b.y - a.y)) << "model line";
    for (int i = 0; i < steps; ++i) set(a.x + i * dx, a.y + i * dy, c);
  }
  // A polyline: MoveToEx to the first point, LineTo each further one.
  void run(std::initializer_list<POINT> points, COLORREF c) {
    const POINT *p = points.begin();
    for (size_t i = 1; i < points.size(); ++i) line(p[i - 1], p[i], c);
  }
  // A line followed by setting its end pixel.
  void line_with_end(POINT a, POINT b, COLORREF c, COLORREF end) {
    line(a, b, c);
    set(b.x, b.y, end);
  }
  // A horizontal or vertical segment of a pen w pixels wide, both ends
  // covered.
  void thick(POINT a, POINT b, int w, COLORREF c) {
    fill(RECT{std::min(a.x, b.x) - w / 2, std::min(a.y, b.y) - w / 2, std::max(a.x, b.x) + (w - 1) / 2 + 1,
              std::max(a.y, b.y) + (w - 1) / 2 + 1},
         c);
  }
  void thick_run(std::initializer_list<POINT> points, int w, COLORREF c) {
    const POINT *p = points.begin();
    for (size_t i = 1; i < points.size(); ++i) thick(p[i - 1], p[i], w, c);
  }
  // Rectangle (box) with a solid pen of width w and a solid brush.
  void rectangle(RECT box, int w, COLORREF pen, COLORREF brush) {
    const RECT outer{box.left - (w - 1) / 2, box.top - (w - 1) / 2, box.right + w / 2, box.bottom + w / 2};
    fill(outer, pen);
    fill(RECT{outer.left + w, outer.top + w, outer.right - w, outer.bottom - w}, brush);
  }
  // FrameRect: the one-pixel ring just inside box.
  void ring(RECT box, COLORREF c) {
    fill(RECT{box.left, box.top, box.right, box.top + 1}, c);
    fill(RECT{box.left, box.bottom - 1, box.right, box.bottom}, c);
    fill(RECT{box.left, box.top, box.left + 1, box.bottom}, c);
    fill(RECT{box.right - 1, box.top, box.right, box.bottom}, c);
  }
  // Takes every pixel of another picture that differs from canvas.
  void overlay(const Expected &other, COLORREF canvas) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if (other.at(x, y) != canvas) set(x, y, other.at(x, y));
  }

 private:
  int width_, height_;
  std::vector<COLORREF> px_;
};

// The pixels of a DC from (0, 0) to the model's size.
inline Expected read_back(HDC dc, int width, int height) {
  Expected out(width, height, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out.set(x, y, GetPixel(dc, x, y));
  return out;
}

// Every pixel of the surface in area equals the model; the first few that
// do not are listed.
inline ::testing::AssertionResult Matches(HDC dc, const Expected &e, RECT area) {
  std::ostringstream out;
  int bad = 0;
  for (int y = std::max<int>(area.top, 0); y < std::min<int>(area.bottom, e.height()); ++y)
    for (int x = std::max<int>(area.left, 0); x < std::min<int>(area.right, e.width()); ++x) {
      const COLORREF got = GetPixel(dc, x, y);
      if (got == e.at(x, y)) continue;
      if (++bad <= 12) out << " (" << x << "," << y << ") is " << std::hex << got << " not " << e.at(x, y) << std::dec;
    }
  if (bad == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << bad << " pixels differ:" << out.str();
}

inline ::testing::AssertionResult Matches(HDC dc, const Expected &e) {
  return Matches(dc, e, RECT{0, 0, e.width(), e.height()});
}

// Fills the whole client area of a window in one colour.
inline void paint_canvas(HWND window, COLORREF c) {
  HDC dc = GetDC(window);
  RECT r;
  GetClientRect(window, &r);
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc, &r, b);
  DeleteObject(b);
  ReleaseDC(window, dc);
}

// A memory bitmap of the given size, filled with one colour, selected into
// its own DC; the reference a label is compared against.
class MemorySurface {
 public:
  MemorySurface(int width, int height, COLORREF canvas) {
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    bitmap_ = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    old_ = SelectObject(dc_, bitmap_);
    RECT r{0, 0, width, height};
    HBRUSH b = CreateSolidBrush(canvas);
    FillRect(dc_, &r, b);
    DeleteObject(b);
  }
  ~MemorySurface() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  MemorySurface(const MemorySurface &) = delete;
  MemorySurface &operator=(const MemorySurface &) = delete;
  HDC dc() const { return dc_; }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

// The two looks: the new-shell look on families 1 and 4, the old one on 0
// and 2.
struct Look {
  const char *os;  // the platform's OS setting
  int32_t family;
  bool newShell;
};

inline std::ostream &operator<<(std::ostream &out, const Look &look) { return out << look.os; }

class LookTest : public w32test::W32Test, public ::testing::WithParamInterface<Look> {
 protected:
  void SetUp() override {
    plat_setting_set("OS", GetParam().os);
    W32Test::SetUp();
    ASSERT_EQ(UIP_win32_GetOS(), GetParam().family) << "run each case in a process of its own";
  }
  bool new_shell() const { return GetParam().newShell; }
};

constexpr COLORREF kCanvas = RGB(0x11, 0x22, 0x33);
constexpr COLORREF kBlack = RGB(0, 0, 0);
// A background and its shades: two thirds, itself, four thirds capped.
constexpr COLORREF kBack = RGB(90, 180, 240);
constexpr COLORREF kShadow = RGB(60, 120, 160);
constexpr COLORREF kFace = RGB(90, 180, 240);
constexpr COLORREF kHighlight = RGB(120, 240, 255);
constexpr COLORREF kFore = RGB(200, 0, 0);


// The frame of style, as its pens and runs paint it on the rectangle r
// (right and bottom exclusive) with shades of kBack.
inline void frame_model(Expected &e, uint32_t style, bool newShell, RECT r, COLORREF fore) {
  const int L = r.left, T = r.top, R = r.right - 1, B = r.bottom - 1;
  auto topLeft = [&](COLORREF c, int i) { e.run({{L + i, B - i}, {L + i, T + i}, {R - i, T + i}}, c); };
  auto bottomRight = [&](COLORREF c, int i) { e.run({{R - i, T + i}, {R - i, B - i}, {L + i, B - i}}, c); };
  switch (style) {
    case 1:
      e.run({{L, T}, {R, T}, {R, B}}, fore);
      e.run({{R, B}, {L, B}, {L, T}}, fore);
      break;
    case 2:
    case 3:
      e.thick_run({{L, T}, {R, T}, {R, B}}, static_cast<int>(style), fore);
      e.thick_run({{R, B}, {L, B}, {L, T}}, static_cast<int>(style), fore);
      break;
    case 8:
      topLeft(kHighlight, 0);
      bottomRight(kShadow, 0);
      break;
    case 10:
      topLeft(kShadow, 0);
      bottomRight(kHighlight, 0);
      break;
    case 9:
      if (newShell) {
        e.run({{L, B - 1}, {L, T}, {R - 1, T}}, kHighlight);
        e.run({{L + 1, B - 1}, {R - 1, B - 1}, {R - 1, T + 1}}, kShadow);
        e.run({{L, B}, {R, B}, {R, T}}, kBlack);
      } else {
        topLeft(kHighlight, 0);
        topLeft(kHighlight, 1);
        bottomRight(kShadow, 0);
        bottomRight(kShadow, 1);
      }
      break;
    case 11:
      if (newShell) {
        e.run({{L, B - 1}, {L, T}, {R - 1, T}}, kBlack);
        e.run({{L + 1, B - 2}, {L + 1, T + 1}, {R - 2, T + 1}}, kShadow);
        e.run({{L, B}, {R, B}, {R, T}}, kHighlight);
      } else {
        topLeft(kShadow, 0);
        topLeft(kBlack, 1);
        bottomRight(kHighlight, 0);
        bottomRight(kFace, 1);
      }
      break;
    case 12:
    case 14: {
      const COLORREF one = style == 12 ? kShadow : kHighlight, two = style == 12 ? kHighlight : kShadow;
      topLeft(one, 0);
      topLeft(two, 1);
      bottomRight(two, 0);
      bottomRight(one, 1);
      break;
    }
    case 13:
    case 15: {
      const COLORREF one = style == 13 ? kShadow : kHighlight, two = style == 13 ? kHighlight : kShadow;
      topLeft(one, 0);
      topLeft(one, 1);
      topLeft(two, 2);
      topLeft(two, 3);
      bottomRight(two, 0);
      bottomRight(two, 1);
      bottomRight(one, 2);
      bottomRight(one, 3);
      break;
    }
    default:  // 0 and above 15: no lines
      break;
  }
}

}  // namespace painttest

#endif
