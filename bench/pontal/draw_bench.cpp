// Drawing speed of the drawing interface's two devices beside the same
// output drawn with the platform's GDI directly: polylines per second
// (one-pixel, wide, dashed) and images per second (the program's 96 x 96 logo
// into its 96 x 96 draw area, a 1024 x 768 picture stretched into a 640 x 480
// canvas).
//
// The raster device draws into its own 640 x 480 image of 8 bits a pixel;
// GDI draws the same into an 8-bit DIB section (its nearest kin). The window
// device draws through a canvas kept open on a 640 x 480 draw area of the
// headless screen; GDI draws the same into that window's DC. The GDI image
// cases stretch a DIB made once, as a program that draws one picture many
// times would; the devices convert the image on every call, as they must.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "platform/plat.h"
#include "platform/windows.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/database.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/uidsp.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/wininfo.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kPoints = 16;

enum LineKind { kThin = 0, kWide = 1, kDashed = 2 };
constexpr int kWideWidth = 5;

void per_second(benchmark::State &state) {
  state.counters["per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// A zigzag across the canvas: 15 segments of about 360 pixels.
std::vector<DSPoint> zigzag() {
  std::vector<DSPoint> pts;
  for (int i = 0; i < kPoints; ++i) {
    pts.push_back(DSPoint{20 + i * 40, i % 2 ? 420 : 60});
  }
  return pts;
}

std::vector<POINT> zigzag_points() {
  std::vector<POINT> out;
  for (const DSPoint &p : zigzag()) {
    out.push_back(POINT{p.x, p.y});
  }
  return out;
}

void set_line_kind(AttributePacket *p, int kind) {
  UI_uidsp_SetLineWidth(p, kind == kWide ? kWideWidth : 1);
  UI_uidsp_SetLineType(p, kind == kDashed ? 2 : 0);
}

HPEN gdi_pen(int kind) {
  return CreatePen(kind == kDashed ? PS_DASH : PS_SOLID, kind == kWide ? kWideWidth : 1, RGB(200, 40, 40));
}

// An 8-bit bottom-up DIB header of width x height with a 256-entry grey ramp.
std::vector<uint8_t> grey_dib_info(int width, int height) {
  std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  auto *h = reinterpret_cast<BITMAPINFOHEADER *>(info.data());
  h->biSize = sizeof(BITMAPINFOHEADER);
  h->biWidth = width;
  h->biHeight = height;
  h->biPlanes = 1;
  h->biBitCount = 8;
  h->biCompression = BI_RGB;
  auto *colours = reinterpret_cast<RGBQUAD *>(info.data() + sizeof(BITMAPINFOHEADER));
  for (int i = 0; i < 256; ++i) {
    colours[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
  }
  return info;
}

// A picture of width x height colour indexes, one byte each (the devices'
// form), and the same as the rows of an 8-bit bottom-up DIB.
struct Picture {
  int width;
  int height;
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> info;
  std::vector<uint8_t> bits;

  Picture(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h), info(grey_dib_info(w, h)) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        pixels[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>((x / 4 + y / 4) & 0xFF);
      }
    }
    const size_t stride = (static_cast<size_t>(w) + 3) / 4 * 4;
    bits.resize(stride * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
      std::copy_n(pixels.data() + static_cast<size_t>(h - 1 - y) * w, w, bits.data() + static_cast<size_t>(y) * stride);
    }
  }
  DSImage image() { return DSImage{width, height, 0, 1, 0, pixels.data(), 0, 0}; }
  const BITMAPINFO *bmi() const { return reinterpret_cast<const BITMAPINFO *>(info.data()); }
};

// The two pictures: the about box's logo into its draw area of the same size
// (the device still goes through its stretching path), and a screen-sized one
// stretched into the canvas.
struct ImageCase {
  int width, height;
  DSRect rect;
};
constexpr ImageCase kImageCases[2] = {{96, 96, {0, 0, 96, 96}}, {1024, 768, {0, 0, kWidth, kHeight}}};

void set_grey_ramp(AttributePacket *p) {
  for (int i = 0; i < 256; ++i) {
    UI_uidsp_SetRGBValue(p, i, i, i, i);
  }
}

// ---- The raster device and GDI on an 8-bit DIB section ----

struct RasterTarget {
  MSBMPImage params{};
  AttributePacket *packet = nullptr;
  RasterTarget() {
    params.width = kWidth;
    params.height = kHeight;
    params.rowLength = kWidth;
    params.depth = 8;
    packet = UI_uidsp_CreateAttributePacketEx(DS_DEVICE_RASTER, &params);
    UI_uidsp_OpenDrawingCanvas(1, packet);
    UI_uidsp_SetColor(packet, 7);
  }
  ~RasterTarget() {
    UI_uidsp_CloseDrawingCanvas(1, packet);
    UI_uidsp_DestroyAttributePacket(packet);
  }
};

struct DibTarget {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  DibTarget() {
    const std::vector<uint8_t> info = grey_dib_info(kWidth, kHeight);
    void *bits = nullptr;
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO *>(info.data()), DIB_RGB_COLORS, &bits, nullptr, 0);
    old = SelectObject(dc, bitmap);
  }
  ~DibTarget() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
};

void RasterPolylines(benchmark::State &state) {
  RasterTarget t;
  set_line_kind(t.packet, static_cast<int>(state.range(0)));
  const std::vector<DSPoint> pts = zigzag();
  for (auto _ : state) {
    UI_uidsp_DrawDSPolyline(1, t.packet, kPoints, pts.data());
  }
  per_second(state);
}
BENCHMARK(RasterPolylines)->ArgName("thin0_wide1_dashed2")->Arg(kThin)->Arg(kWide)->Arg(kDashed);

void GdiDibPolylines(benchmark::State &state) {
  DibTarget t;
  HPEN pen = gdi_pen(static_cast<int>(state.range(0)));
  HGDIOBJ old = SelectObject(t.dc, pen);
  const std::vector<POINT> pts = zigzag_points();
  for (auto _ : state) {
    Polyline(t.dc, pts.data(), kPoints);
  }
  per_second(state);
  SelectObject(t.dc, old);
  DeleteObject(pen);
}
BENCHMARK(GdiDibPolylines)->ArgName("thin0_wide1_dashed2")->Arg(kThin)->Arg(kWide)->Arg(kDashed);

void RasterImages(benchmark::State &state) {
  RasterTarget t;
  const ImageCase &c = kImageCases[state.range(0)];
  Picture picture(c.width, c.height);
  const DSImage image = picture.image();
  for (auto _ : state) {
    UI_uidsp_DrawDSImage(1, t.packet, &c.rect, &image);
  }
  per_second(state);
}
BENCHMARK(RasterImages)->ArgName("logo0_1024x768_1")->Arg(0)->Arg(1);

void GdiDibImages(benchmark::State &state) {
  DibTarget t;
  const ImageCase &c = kImageCases[state.range(0)];
  const Picture picture(c.width, c.height);
  SetStretchBltMode(t.dc, COLORONCOLOR);
  for (auto _ : state) {
    StretchDIBits(t.dc, c.rect.x, c.rect.y, c.rect.width, c.rect.height, 0, 0, c.width, c.height,
                  picture.bits.data(), picture.bmi(), DIB_RGB_COLORS, SRCCOPY);
  }
  per_second(state);
}
BENCHMARK(GdiDibImages)->ArgName("logo0_1024x768_1")->Arg(0)->Arg(1);

// ---- The window device and GDI on the window's DC ----

LRESULT CALLBACK area_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

// A draw area of a toolkit window on the headless screen, its native window
// carrying a window record, as the about box's logo area has; made once.
struct DrawArea {
  HWND hwnd = nullptr;
  Entno area = 0;
};

DrawArea make_draw_area() {
  plat_setting_set("SCREEN", "headless");
  AllocEntDB(1);
  WNDCLASSA wc{};
  wc.lpfnWndProc = area_proc;
  wc.lpszClassName = "DrawBenchArea";
  RegisterClassA(&wc);
  DrawArea out;
  out.hwnd = CreateWindowExA(0, "DrawBenchArea", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                             nullptr, nullptr);
  StdEnv std{};
  GetDefaultStdEnv(KIND_WINDOW, &std);
  const ResBox box{0, 0, kWidth, kHeight};
  const Entno window = DbAddWindow(1, 0, &box, "bench", nullptr, 0, 0, nullptr, nullptr, 0, 0, nullptr, 0, &std);
  GetDefaultStdEnv(KIND_DRAWAREA, &std);
  out.area = DbAddDrawArea(1, window, window, &box, "area", &std);
  DbRecord(1, out.area)->handle = out.hwnd;
  WinInfo *info = UIP_win32_create_win_info(out.hwnd);
  info->kind = UIP_WI_WINDOW;
  info->env = 1;
  info->slot = out.area;
  return out;
}

const DrawArea &draw_area() {
  static const DrawArea area = make_draw_area();
  return area;
}

struct WindowTarget {
  const DrawArea &area = draw_area();
  AttributePacket *packet = nullptr;
  WindowTarget() {
    packet = UI_uidsp_CreateAttributePacketEx(DS_DEVICE_MSW, nullptr);
    UI_uidsp_OpenDrawingCanvas(area.area, packet);
    UI_uidsp_SetRGBValue(packet, 7, 200, 40, 40);
    UI_uidsp_SetColor(packet, 7);
  }
  ~WindowTarget() {
    UI_uidsp_CloseDrawingCanvas(area.area, packet);
    UI_uidsp_DestroyAttributePacket(packet);
  }
};

void WindowPolylines(benchmark::State &state) {
  WindowTarget t;
  set_line_kind(t.packet, static_cast<int>(state.range(0)));
  const std::vector<DSPoint> pts = zigzag();
  for (auto _ : state) {
    UI_uidsp_DrawDSPolyline(t.area.area, t.packet, kPoints, pts.data());
  }
  per_second(state);
}
BENCHMARK(WindowPolylines)->ArgName("thin0_wide1_dashed2")->Arg(kThin)->Arg(kWide)->Arg(kDashed);

void GdiWindowPolylines(benchmark::State &state) {
  const DrawArea &area = draw_area();
  HDC dc = GetDC(area.hwnd);
  HPEN pen = gdi_pen(static_cast<int>(state.range(0)));
  HGDIOBJ old = SelectObject(dc, pen);
  const std::vector<POINT> pts = zigzag_points();
  for (auto _ : state) {
    Polyline(dc, pts.data(), kPoints);
  }
  per_second(state);
  SelectObject(dc, old);
  DeleteObject(pen);
  ReleaseDC(area.hwnd, dc);
}
BENCHMARK(GdiWindowPolylines)->ArgName("thin0_wide1_dashed2")->Arg(kThin)->Arg(kWide)->Arg(kDashed);

void WindowImages(benchmark::State &state) {
  WindowTarget t;
  set_grey_ramp(t.packet);
  const ImageCase &c = kImageCases[state.range(0)];
  Picture picture(c.width, c.height);
  const DSImage image = picture.image();
  for (auto _ : state) {
    UI_uidsp_DrawDSImage(t.area.area, t.packet, &c.rect, &image);
  }
  per_second(state);
}
BENCHMARK(WindowImages)->ArgName("logo0_1024x768_1")->Arg(0)->Arg(1);

void GdiWindowImages(benchmark::State &state) {
  const DrawArea &area = draw_area();
  HDC dc = GetDC(area.hwnd);
  const ImageCase &c = kImageCases[state.range(0)];
  const Picture picture(c.width, c.height);
  SetStretchBltMode(dc, COLORONCOLOR);
  for (auto _ : state) {
    StretchDIBits(dc, c.rect.x, c.rect.y, c.rect.width, c.rect.height, 0, 0, c.width, c.height,
                  picture.bits.data(), picture.bmi(), DIB_RGB_COLORS, SRCCOPY);
  }
  per_second(state);
  ReleaseDC(area.hwnd, dc);
}
BENCHMARK(GdiWindowImages)->ArgName("logo0_1024x768_1")->Arg(0)->Arg(1);

}  // namespace
