// What a window shows: a copy of its whole rectangle (frame included), read
// through a window DC into a device-independent bitmap, with look-ups by
// colour, and where the caption and its boxes are, for the tests of the
// frame and of the message box.
#ifndef TESTS_PLATFORM_USER_PIXELS_H
#define TESTS_PLATFORM_USER_PIXELS_H

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/wingdi.h"
#include "platform/winuser.h"

namespace test_user {

struct WindowPixels {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> px;  // rows top-down

  COLORREF at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
    return px[static_cast<size_t>(y) * width + x];
  }

  // The bounding box of the pixels of `color` inside area (window
  // coordinates); empty when there are none.
  RECT box_of(COLORREF color, const RECT &area) const {
    RECT box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int y = std::max<int>(0, area.top); y < std::min<int>(height, area.bottom); ++y)
      for (int x = std::max<int>(0, area.left); x < std::min<int>(width, area.right); ++x)
        if (at(x, y) == color) {
          box.left = std::min<LONG>(box.left, x);
          box.top = std::min<LONG>(box.top, y);
          box.right = std::max<LONG>(box.right, x + 1);
          box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    return box.left == INT32_MAX ? RECT{0, 0, 0, 0} : box;
  }

  int count(COLORREF color, const RECT &area) const {
    int n = 0;
    for (int y = std::max<int>(0, area.top); y < std::min<int>(height, area.bottom); ++y)
      for (int x = std::max<int>(0, area.left); x < std::min<int>(width, area.right); ++x) n += at(x, y) == color;
    return n;
  }
};

// The caption band of a window, in window coordinates, without the line
// under it.
inline RECT caption_band(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  bool sizing = (GetWindowLongA(w, GWL_STYLE) & WS_THICKFRAME) != 0;
  int f = GetSystemMetrics(sizing ? SM_CXFRAME : SM_CXDLGFRAME);
  return RECT{f, f, r.right - r.left - f, f + GetSystemMetrics(SM_CYCAPTION) - 1};
}

// The rectangle (window coordinates) where the window answers `hit` on the
// caption's middle row and in its column, found by hit-testing.
inline RECT hit_area(HWND w, LRESULT hit) {
  RECT wr;
  GetWindowRect(w, &wr);
  RECT band = caption_band(w);
  int mid = (band.top + band.bottom) / 2;
  RECT out{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int x = 0; x < wr.right - wr.left; ++x)
    if (SendMessageA(w, WM_NCHITTEST, 0, MAKELONG(wr.left + x, wr.top + mid)) == hit) {
      out.left = std::min<LONG>(out.left, x);
      out.right = std::max<LONG>(out.right, x + 1);
    }
  for (int y = 0; y < wr.bottom - wr.top && out.left != INT32_MAX; ++y)
    if (SendMessageA(w, WM_NCHITTEST, 0, MAKELONG(wr.left + out.left, wr.top + y)) == hit) {
      out.top = std::min<LONG>(out.top, y);
      out.bottom = std::max<LONG>(out.bottom, y + 1);
    }
  return out.left == INT32_MAX ? RECT{0, 0, 0, 0} : out;
}

// The width of a text in the caption font, the system's bold 8-point sans
// serif.
inline int caption_text_width(const char *text) {
  HFONT font = CreateFontA(-11, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE s{0, 0};
  GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &s);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
  return s.cx;
}

// Where the title is drawn: between the caption icon and the first box.
inline RECT title_area(HWND w) {
  RECT band = caption_band(w);
  RECT icon = hit_area(w, HTSYSMENU);
  RECT min = hit_area(w, HTMINBUTTON);
  return RECT{icon.right, band.top, min.left, band.bottom};
}

inline WindowPixels read_window(HWND hwnd) {
  WindowPixels out;
  RECT r;
  if (!GetWindowRect(hwnd, &r)) return out;
  out.width = r.right - r.left;
  out.height = r.bottom - r.top;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = out.width;
  bi.bmiHeader.biHeight = -out.height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void *bits = nullptr;
  HDC window = GetWindowDC(hwnd);
  HDC mem = CreateCompatibleDC(window);
  HBITMAP bm = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, bm);
  BitBlt(mem, 0, 0, out.width, out.height, window, 0, 0, SRCCOPY);
  out.px.resize(static_cast<size_t>(out.width) * out.height);
  const auto *p = static_cast<const uint32_t *>(bits);
  for (size_t i = 0; i < out.px.size(); ++i) out.px[i] = RGB(p[i] >> 16 & 0xFF, p[i] >> 8 & 0xFF, p[i] & 0xFF);
  SelectObject(mem, old);
  DeleteObject(bm);
  DeleteDC(mem);
  ReleaseDC(hwnd, window);
  return out;
}

}  // namespace test_user

#endif
