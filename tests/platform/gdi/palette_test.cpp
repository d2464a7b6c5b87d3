// Palettes and the two displays: the capabilities each reports, plain
// colours on the palette display taking the nearest reserved colour,
// palette-relative and palette-index colours after realization, the system
// palette, and exclusive or on palette indexes.
#include <cstring>

#include "tests/platform/gdi/canvas.h"

// The test program compiles its files in batches, one unit each: this
// file's names stay in a namespace of its own.
namespace palette_test {
namespace {

using namespace test_gdi;

namespace {

class PaletteDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_setting_set("PALETTE_DISPLAY", "1");
    screen_ = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    mem_ = CreateCompatibleDC(screen_);
    bitmap_ = CreateCompatibleBitmap(screen_, 8, 8);
    old_ = SelectObject(mem_, bitmap_);
  }
  void TearDown() override {
    SelectObject(mem_, old_);
    DeleteObject(bitmap_);
    DeleteDC(mem_);
    DeleteDC(screen_);
    plat_setting_set("PALETTE_DISPLAY", nullptr);
  }
  void fill(COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    RECT r{0, 0, 8, 8};
    FillRect(mem_, &r, b);
    DeleteObject(b);
  }
  HDC screen_ = nullptr, mem_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

HPALETTE two_colours() {
  struct {
    WORD version, count;
    PALETTEENTRY e[2];
  } lp{0x300, 2, {{0x12, 0x34, 0x56, 0}, {0xAB, 0xCD, 0xEF, 0}}};
  return CreatePalette(reinterpret_cast<LOGPALETTE *>(&lp));
}

}  // namespace

TEST(Palette, TrueColourDisplayReportsNoPalette) {
  HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE, 0);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
  EXPECT_EQ(GetDeviceCaps(screen, SIZEPALETTE), 0);
  EXPECT_EQ(GetDeviceCaps(screen, NUMCOLORS), -1);
  EXPECT_EQ(GetDeviceCaps(screen, TECHNOLOGY), DT_RASDISPLAY);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(screen, HORZSIZE), (GetDeviceCaps(screen, HORZRES) * 254 + 480) / 960);
  PALETTEENTRY e[4];
  EXPECT_EQ(GetSystemPaletteEntries(screen, 0, 4, e), 0u);
  DeleteDC(screen);
}

TEST(Palette, TrueColourDisplayTakesPaletteIndexesFromTheSelectedPalette) {
  Bits bits(2, 1);
  HPALETTE pal = two_colours();
  SelectPalette(bits.dc(), pal, FALSE);
  EXPECT_EQ(RealizePalette(bits.dc()), 0u);  // nothing to map on a true-colour display
  SetPixel(bits.dc(), 0, 0, PALETTEINDEX(1));
  SetPixel(bits.dc(), 1, 0, PALETTERGB(1, 2, 3));
  EXPECT_EQ(bits.at(0, 0), RGB(0xAB, 0xCD, 0xEF));
  EXPECT_EQ(bits.at(1, 0), RGB(1, 2, 3));
  EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(0xA0, 0xC0, 0xF0)), 1u);
  SelectPalette(bits.dc(), static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  DeleteObject(pal);
}

TEST_F(PaletteDisplay, ReportsAnEightBitPaletteWithTwentyReservedColours) {
  EXPECT_NE(GetDeviceCaps(screen_, RASTERCAPS) & RC_PALETTE, 0);
  EXPECT_EQ(GetDeviceCaps(screen_, BITSPIXEL), 8);
  EXPECT_EQ(GetDeviceCaps(screen_, SIZEPALETTE), 256);
  EXPECT_EQ(GetDeviceCaps(screen_, NUMRESERVED), 20);
  EXPECT_EQ(GetDeviceCaps(screen_, NUMCOLORS), 20);
  PALETTEENTRY e[256];
  ASSERT_EQ(GetSystemPaletteEntries(screen_, 0, 256, e), 256u);
  EXPECT_EQ(RGB(e[0].peRed, e[0].peGreen, e[0].peBlue), RGB(0, 0, 0));
  EXPECT_EQ(RGB(e[7].peRed, e[7].peGreen, e[7].peBlue), RGB(192, 192, 192));
  EXPECT_EQ(RGB(e[255].peRed, e[255].peGreen, e[255].peBlue), RGB(255, 255, 255));
  BITMAP bm{};
  GetObjectA(bitmap_, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 8);
}

TEST_F(PaletteDisplay, PlainColoursTakeTheNearestReservedColour) {
  fill(RGB(0x90, 0x10, 0x10));
  EXPECT_EQ(GetPixel(mem_, 3, 3), RGB(0x80, 0, 0));
  EXPECT_EQ(GetNearestColor(mem_, RGB(250, 250, 250)), RGB(255, 255, 255));
  EXPECT_EQ(GetNearestColor(mem_, RGB(0x12, 0x34, 0x56)), RGB(0, 0, 0x80));
}

TEST_F(PaletteDisplay, RealizedPaletteGivesPaletteColoursTheirOwnEntries) {
  HPALETTE pal = two_colours();
  SelectPalette(mem_, pal, FALSE);
  EXPECT_EQ(RealizePalette(mem_), 2u);
  PALETTEENTRY e[2];
  ASSERT_EQ(GetSystemPaletteEntries(screen_, 10, 2, e), 2u);
  EXPECT_EQ(RGB(e[0].peRed, e[0].peGreen, e[0].peBlue), RGB(0x12, 0x34, 0x56));
  EXPECT_EQ(RGB(e[1].peRed, e[1].peGreen, e[1].peBlue), RGB(0xAB, 0xCD, 0xEF));
  SetPixel(mem_, 0, 0, PALETTEINDEX(1));
  SetPixel(mem_, 1, 0, PALETTERGB(0x12, 0x34, 0x57));  // nearest palette entry
  SetPixel(mem_, 2, 0, RGB(0x12, 0x34, 0x56));         // plain: still a reserved colour
  EXPECT_EQ(GetPixel(mem_, 0, 0), RGB(0xAB, 0xCD, 0xEF));
  EXPECT_EQ(GetPixel(mem_, 1, 0), RGB(0x12, 0x34, 0x56));
  EXPECT_EQ(GetPixel(mem_, 2, 0), RGB(0, 0, 0x80));
  // A changed entry shows after the next realization.
  PALETTEENTRY green{0, 0xC8, 0, 0};
  SetPaletteEntries(pal, 1, 1, &green);
  RealizePalette(mem_);
  SetPixel(mem_, 3, 0, PALETTEINDEX(1));
  EXPECT_EQ(GetPixel(mem_, 3, 0), RGB(0, 0xC8, 0));
  SelectPalette(mem_, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  DeleteObject(pal);
}

TEST_F(PaletteDisplay, ExclusiveOrInvertsPaletteIndexesAndTwiceRestores) {
  fill(RGB(192, 192, 192));  // reserved entry 7
  SetROP2(mem_, R2_NOT);
  MoveToEx(mem_, 0, 0, nullptr);
  LineTo(mem_, 8, 0);
  EXPECT_EQ(GetPixel(mem_, 2, 0), RGB(128, 128, 128));  // entry 248 = 255 - 7
  MoveToEx(mem_, 0, 0, nullptr);
  LineTo(mem_, 8, 0);
  EXPECT_EQ(GetPixel(mem_, 2, 0), RGB(192, 192, 192));
  RECT r{0, 0, 8, 8};
  DrawFocusRect(mem_, &r);
  DrawFocusRect(mem_, &r);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(GetPixel(mem_, x, 0), RGB(192, 192, 192));
}

TEST_F(PaletteDisplay, PicturesTakeTheNearestColourOfTheWholeSystemPalette) {
  HPALETTE pal = two_colours();
  SelectPalette(mem_, pal, FALSE);
  RealizePalette(mem_);
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD c[2];
  } info{{sizeof(BITMAPINFOHEADER), 2, 1, 1, 8, BI_RGB, 0, 0, 0, 2, 0}, {{0x56, 0x34, 0x12, 0}, {0x55, 0x35, 0x13, 0}}};
  uint8_t data[4] = {0, 1, 0, 0};
  StretchDIBits(mem_, 0, 0, 2, 1, 0, 0, 2, 1, data, reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(GetPixel(mem_, 0, 0), RGB(0x12, 0x34, 0x56));
  EXPECT_EQ(GetPixel(mem_, 1, 0), RGB(0x12, 0x34, 0x56));
  SelectPalette(mem_, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  DeleteObject(pal);
}

TEST_F(PaletteDisplay, BackgroundPaletteMapsToExistingColoursOnly) {
  PALETTEENTRY before[256], after[256];
  GetSystemPaletteEntries(screen_, 0, 256, before);
  HPALETTE pal = two_colours();
  SelectPalette(mem_, pal, TRUE);
  EXPECT_EQ(RealizePalette(mem_), 0u);
  GetSystemPaletteEntries(screen_, 0, 256, after);
  EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
  SetPixel(mem_, 0, 0, PALETTEINDEX(1));
  COLORREF shown = GetPixel(mem_, 0, 0);
  bool in_system = false;
  for (const PALETTEENTRY &e : after) in_system |= RGB(e.peRed, e.peGreen, e.peBlue) == shown;
  EXPECT_TRUE(in_system);
  SelectPalette(mem_, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  DeleteObject(pal);
}

}  // namespace
}  // namespace palette_test
