// Shared helpers of the graphics tests: a memory DC on a 32-bit bitmap and
// ways to read its pixels back as text pictures, counts and boxes.
#ifndef TESTS_PLATFORM_GDI_CANVAS_H
#define TESTS_PLATFORM_GDI_CANVAS_H

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/plat.h"
#include "platform/windows.h"
#include "platform/winuser.h"

namespace test_gdi {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// A w x h true-colour bitmap selected into a memory DC, filled with one
// colour.
class Bits {
 public:
  Bits(int w, int h, COLORREF fill = kWhite) : w_(w), h_(h) {
    dc_ = CreateCompatibleDC(nullptr);
    bm_ = CreateBitmap(w, h, 1, 32, nullptr);
    old_ = SelectObject(dc_, bm_);
    HBRUSH b = CreateSolidBrush(fill);
    RECT r{0, 0, w, h};
    FillRect(dc_, &r, b);
    DeleteObject(b);
  }
  ~Bits() {
    SelectObject(dc_, old_);
    DeleteDC(dc_);
    DeleteObject(bm_);
  }
  Bits(const Bits &) = delete;
  Bits &operator=(const Bits &) = delete;

  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bm_; }
  int width() const { return w_; }
  int height() const { return h_; }
  // The bitmap's own pixels, whatever the DC's clip and origin.
  std::vector<COLORREF> pixels() const {
    std::vector<uint8_t> raw(static_cast<size_t>(w_) * h_ * 4);
    GetBitmapBits(bm_, static_cast<LONG>(raw.size()), raw.data());
    std::vector<COLORREF> out(static_cast<size_t>(w_) * h_);
    for (size_t i = 0; i < out.size(); ++i) out[i] = RGB(raw[4 * i + 2], raw[4 * i + 1], raw[4 * i]);
    return out;
  }
  COLORREF at(int x, int y) const {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return CLR_INVALID;
    return pixels()[static_cast<size_t>(y) * w_ + x];
  }

  // The pixels of [x0, x1) x [y0, y1), one character each: the legend's, or
  // '#' for black and '.' for white, '?' for any other colour; one line per
  // row.
  std::string art(int x0, int y0, int x1, int y1, std::map<COLORREF, char> legend = {}) const {
    legend.insert({kBlack, '#'});
    legend.insert({kWhite, '.'});
    std::vector<COLORREF> px = pixels();
    std::string out;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        auto it = legend.find(px[static_cast<size_t>(y) * w_ + x]);
        out.push_back(it != legend.end() ? it->second : '?');
      }
      out.push_back('\n');
    }
    return out;
  }
  std::string art(std::map<COLORREF, char> legend = {}) const { return art(0, 0, w_, h_, std::move(legend)); }

  int count(COLORREF c) const {
    int n = 0;
    for (COLORREF p : pixels()) n += p == c;
    return n;
  }

  // The smallest rectangle holding every pixel that is not the background.
  RECT ink(COLORREF background = kWhite) const {
    RECT r{w_, h_, 0, 0};
    std::vector<COLORREF> px = pixels();
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x)
        if (px[static_cast<size_t>(y) * w_ + x] != background) {
          r.left = std::min<LONG>(r.left, x);
          r.top = std::min<LONG>(r.top, y);
          r.right = std::max<LONG>(r.right, x + 1);
          r.bottom = std::max<LONG>(r.bottom, y + 1);
        }
    return r;
  }

 private:
  int w_, h_;
  HDC dc_;
  HBITMAP bm_;
  HGDIOBJ old_;
};

// Selects an object for a scope.
class Use {
 public:
  Use(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)), object_(object) {}
  ~Use() {
    SelectObject(dc_, old_);
    DeleteObject(object_);
  }
  Use(const Use &) = delete;
  Use &operator=(const Use &) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
  HGDIOBJ object_;
};

}  // namespace test_gdi

#endif
