// Drawing speed of the graphics layer on a 640x480 true-colour memory
// bitmap: filled rectangles, lines, text strings and whole-picture
// StretchDIBits, each reported as operations per second.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/windows.h"
#include "platform/winuser.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

struct Target {
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
  Target() {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    old = SelectObject(dc, bitmap);
  }
  ~Target() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
};

void per_second(benchmark::State &state) {
  state.counters["per_second"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Rectangles of 100 x 60 with a black pen and a solid brush.
void FilledRectangles(benchmark::State &state) {
  Target t;
  HBRUSH brush = CreateSolidBrush(RGB(200, 100, 50));
  SelectObject(t.dc, brush);
  int i = 0;
  for (auto _ : state) {
    int x = (i * 37) % (kWidth - 100), y = (i * 23) % (kHeight - 60);
    Rectangle(t.dc, x, y, x + 100, y + 60);
    ++i;
  }
  per_second(state);
  SelectObject(t.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(brush);
}
BENCHMARK(FilledRectangles);

// FillRect of the same size (the toolkit's background fills).
void FillRects(benchmark::State &state) {
  Target t;
  HBRUSH brush = CreateSolidBrush(RGB(200, 100, 50));
  int i = 0;
  for (auto _ : state) {
    int x = (i * 37) % (kWidth - 100), y = (i * 23) % (kHeight - 60);
    RECT r{x, y, x + 100, y + 60};
    FillRect(t.dc, &r, brush);
    ++i;
  }
  per_second(state);
  DeleteObject(brush);
}
BENCHMARK(FillRects);

// Slanted one-pixel lines about 200 pixels long.
void Lines(benchmark::State &state) {
  Target t;
  int i = 0;
  for (auto _ : state) {
    int x = (i * 37) % (kWidth - 200), y = (i * 23) % (kHeight - 100);
    MoveToEx(t.dc, x, y, nullptr);
    LineTo(t.dc, x + 200, y + 100 - (i % 100));
    ++i;
  }
  per_second(state);
}
BENCHMARK(Lines);

// A 43-character string in a 13-pixel sans-serif font, opaque background.
void TextStrings(benchmark::State &state) {
  Target t;
  HFONT font = CreateFontA(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  SelectObject(t.dc, font);
  const char text[] = "The quick brown fox jumps over the lazy dog";
  int i = 0;
  for (auto _ : state) {
    TextOutA(t.dc, (i * 7) % 300, (i * 13) % 460, text, sizeof text - 1);
    ++i;
  }
  per_second(state);
  SelectObject(t.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}
BENCHMARK(TextStrings);

// A whole 640 x 480 picture of 8 bits (colour table) or 24 bits, 1:1.
void StretchDibits640x480(benchmark::State &state) {
  Target t;
  const int bpp = static_cast<int>(state.range(0));
  std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  auto *h = reinterpret_cast<BITMAPINFOHEADER *>(info.data());
  h->biSize = sizeof(BITMAPINFOHEADER);
  h->biWidth = kWidth;
  h->biHeight = kHeight;
  h->biPlanes = 1;
  h->biBitCount = static_cast<WORD>(bpp);
  h->biCompression = BI_RGB;
  auto *colors = reinterpret_cast<RGBQUAD *>(info.data() + sizeof(BITMAPINFOHEADER));
  for (int i = 0; i < 256; ++i) colors[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 2), 0};
  size_t stride = ((static_cast<size_t>(kWidth) * bpp + 31) / 32) * 4;
  std::vector<uint8_t> bits(stride * kHeight);
  for (size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<uint8_t>(i * 7);
  const auto *bmi = reinterpret_cast<const BITMAPINFO *>(info.data());
  for (auto _ : state)
    StretchDIBits(t.dc, 0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, bits.data(), bmi, DIB_RGB_COLORS, SRCCOPY);
  per_second(state);
}
BENCHMARK(StretchDibits640x480)->Arg(8)->Arg(24);

}  // namespace
