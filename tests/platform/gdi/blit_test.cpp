// Block transfers and brushes: the ternary raster operations the toolkit
// uses, colour conversion to and from monochrome bitmaps, the stretch
// modes, pattern and hatch brushes with their origin, and the
// exclusive-or focus rectangle.
#include <cstring>

#include "tests/platform/gdi/canvas.h"

using namespace test_gdi;

TEST(Blit, RasterOperationsCombinePatternSourceAndDestination) {
  const COLORREF S = RGB(0xF0, 0x3C, 0xA5), D = RGB(0xCC, 0x5A, 0x0F), P = RGB(0x81, 0xE7, 0x42);
  struct Case {
    const char *name;
    DWORD rop;
    COLORREF expected;
  } cases[] = {
      {"SRCCOPY", SRCCOPY, S},
      {"SRCAND", SRCAND, S & D},
      {"SRCPAINT", SRCPAINT, S | D},
      {"SRCINVERT", SRCINVERT, S ^ D},
      {"PATCOPY", PATCOPY, P},
      {"PATINVERT", PATINVERT, P ^ D},
      {"DSTINVERT", DSTINVERT, ~D & 0xFFFFFF},
      {"BLACKNESS", BLACKNESS, 0},
      {"WHITENESS", WHITENESS, 0xFFFFFF},
      {"MERGECOPY", MERGECOPY, P & S},
      {"NOTSRCCOPY", NOTSRCCOPY, ~S & 0xFFFFFF},
  };
  Bits src(2, 2, S);
  for (const Case &c : cases) {
    Bits dst(3, 3, D);
    HBRUSH brush = CreateSolidBrush(P);
    Use use(dst.dc(), brush);
    ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 2, 2, src.dc(), 0, 0, c.rop)) << c.name;
    EXPECT_EQ(dst.at(1, 1), c.expected) << c.name;
    EXPECT_EQ(dst.at(2, 2), D) << c.name;  // outside the transfer
  }
  // Pattern-only codes work through PatBlt, which refuses source codes.
  Bits dst(3, 3, D);
  SelectObject(dst.dc(), GetStockObject(BLACK_BRUSH));
  EXPECT_TRUE(PatBlt(dst.dc(), 0, 0, 3, 3, PATINVERT));
  EXPECT_EQ(dst.at(0, 0), D);
  EXPECT_FALSE(PatBlt(dst.dc(), 0, 0, 3, 3, SRCCOPY));
}

TEST(Blit, NegativeExtentsOfPatBltCountFromTheOtherSide) {
  Bits bits(6, 3);
  SelectObject(bits.dc(), GetStockObject(BLACK_BRUSH));
  PatBlt(bits.dc(), 5, 3, -3, -2, PATCOPY);
  EXPECT_EQ(bits.art(),
            "......\n"
            "..###.\n"
            "..###.\n");
}

TEST(Blit, MonochromeSourcePaintsTextAndBackgroundColours) {
  // A 4x1 mask: black, white, black, white.
  const BYTE row[2] = {0x50, 0x00};
  HBITMAP mask = CreateBitmap(4, 1, 1, 1, row);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, mask);
  Bits dst(4, 1);
  SetTextColor(dst.dc(), kRed);
  SetBkColor(dst.dc(), kBlue);
  BitBlt(dst.dc(), 0, 0, 4, 1, mem, 0, 0, SRCCOPY);
  EXPECT_EQ(dst.art({{kRed, 'r'}, {kBlue, 'b'}}), "rbrb\n");
  // And back: colour pixels equal to the source's background become white.
  Bits colour(4, 1, kGreen);
  SetPixel(colour.dc(), 2, 0, kRed);
  SetBkColor(colour.dc(), kGreen);
  BitBlt(mem, 0, 0, 4, 1, colour.dc(), 0, 0, SRCCOPY);
  BYTE bits[2] = {0, 0};
  GetBitmapBits(mask, 2, bits);
  EXPECT_EQ(bits[0], 0xD0);  // white, white, black, white
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(mask);
}

TEST(Blit, StretchModesDecideHowShrinkingCombinesPixels) {
  // Columns alternate black and white; halving the width keeps black
  // (BLACKONWHITE, AND), white (WHITEONBLACK, OR) or one of each pair.
  Bits src(8, 2);
  for (int x = 0; x < 8; x += 2) {
    SetPixel(src.dc(), x, 0, kBlack);
    SetPixel(src.dc(), x, 1, kBlack);
  }
  struct Case {
    int mode;
    COLORREF expected;
  } cases[] = {{BLACKONWHITE, kBlack}, {WHITEONBLACK, kWhite}, {COLORONCOLOR, kBlack},
               {HALFTONE, RGB(128, 128, 128)}};
  for (const Case &c : cases) {
    Bits dst(4, 1, kRed);
    EXPECT_NE(SetStretchBltMode(dst.dc(), c.mode), 0);
    ASSERT_TRUE(StretchBlt(dst.dc(), 0, 0, 4, 1, src.dc(), 0, 0, 8, 2, SRCCOPY));
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.at(x, 0), c.expected) << "mode " << c.mode;
  }
}

TEST(Blit, StretchingRepeatsAndMirrorsSourcePixels) {
  Bits src(2, 1);
  SetPixel(src.dc(), 0, 0, kRed);
  SetPixel(src.dc(), 1, 0, kBlue);
  Bits dst(6, 2);
  StretchBlt(dst.dc(), 0, 0, 6, 1, src.dc(), 0, 0, 2, 1, SRCCOPY);
  StretchBlt(dst.dc(), 5, 1, -6, 1, src.dc(), 0, 0, 2, 1, SRCCOPY);  // mirrored about x = 5
  EXPECT_EQ(dst.art({{kRed, 'r'}, {kBlue, 'b'}}), "rrrbbb\nbbbrrr\n");
}

TEST(Blit, OverlappingCopyWithinOneBitmapMovesThePixelsIntact) {
  Bits bits(6, 1);
  for (int x = 0; x < 3; ++x) SetPixel(bits.dc(), x, 0, RGB(x * 50, 0, 0));
  BitBlt(bits.dc(), 1, 0, 3, 1, bits.dc(), 0, 0, SRCCOPY);
  EXPECT_EQ(bits.at(1, 0), RGB(0, 0, 0));
  EXPECT_EQ(bits.at(2, 0), RGB(50, 0, 0));
  EXPECT_EQ(bits.at(3, 0), RGB(100, 0, 0));
}

TEST(Blit, MonochromePatternBrushTakesTheDcColoursAndTilesFromTheBrushOrigin) {
  const BYTE rows[16] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
  HBITMAP pattern = CreateBitmap(8, 8, 1, 1, rows);
  HBRUSH brush = CreatePatternBrush(pattern);
  DeleteObject(pattern);  // the brush keeps its own copy
  Bits bits(10, 2);
  SetTextColor(bits.dc(), kRed);
  SetBkColor(bits.dc(), kBlue);
  RECT r{0, 0, 10, 1};
  FillRect(bits.dc(), &r, brush);
  SetBrushOrgEx(bits.dc(), 1, 0, nullptr);
  r = {0, 1, 10, 2};
  FillRect(bits.dc(), &r, brush);
  // A set bit is white: it takes the background colour.
  EXPECT_EQ(bits.art({{kRed, 'r'}, {kBlue, 'b'}}),
            "brbrbrbrbr\n"
            "brbrbrbrbr\n");  // row 1 is pattern row 1 (0x55) moved by one pixel
  DeleteObject(brush);
}

TEST(Blit, ColourPatternBrushRepeatsItsBitmap) {
  Bits tile(2, 2, kRed);
  SetPixel(tile.dc(), 1, 1, kBlue);
  HBRUSH brush = CreatePatternBrush(tile.bitmap());
  Bits bits(5, 4);
  RECT r{0, 0, 5, 4};
  FillRect(bits.dc(), &r, brush);
  EXPECT_EQ(bits.art({{kRed, 'r'}, {kBlue, 'b'}}),
            "rrrrr\n"
            "rbrbr\n"
            "rrrrr\n"
            "rbrbr\n");
  DeleteObject(brush);
}

TEST(Blit, HatchBrushLeavesItsGapsAloneWhenTheBackgroundIsTransparent) {
  HBRUSH hatch = CreateHatchBrush(HS_CROSS, kBlack);
  Bits opaque(8, 8, kGreen), clear(8, 8, kGreen);
  SetBkColor(opaque.dc(), kWhite);
  SetBkMode(clear.dc(), TRANSPARENT);
  RECT r{0, 0, 8, 8};
  FillRect(opaque.dc(), &r, hatch);
  SelectObject(clear.dc(), hatch);
  SelectObject(clear.dc(), GetStockObject(NULL_PEN));
  Rectangle(clear.dc(), 0, 0, 9, 9);
  SelectObject(clear.dc(), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(opaque.count(kBlack), 15);
  EXPECT_EQ(opaque.count(kWhite), 49);
  EXPECT_EQ(clear.count(kBlack), 15);
  EXPECT_EQ(clear.count(kGreen), 49);
  DeleteObject(hatch);
}

TEST(Blit, FocusRectangleInvertsEveryOtherFramePixelAndVanishesWhenDrawnAgain) {
  Bits bits(6, 4);
  RECT r{0, 0, 6, 4};
  ASSERT_TRUE(DrawFocusRect(bits.dc(), &r));
  EXPECT_EQ(bits.art(),
            "#.#.#.\n"
            ".....#\n"
            "#.....\n"
            ".#.#.#\n");
  DrawFocusRect(bits.dc(), &r);
  EXPECT_EQ(bits.count(kWhite), 24);
  // On colours it inverts them.
  Bits coloured(4, 4, RGB(10, 20, 30));
  RECT c{0, 0, 4, 4};
  DrawFocusRect(coloured.dc(), &c);
  EXPECT_EQ(coloured.at(0, 0), RGB(245, 235, 225));
  DrawFocusRect(coloured.dc(), &c);
  EXPECT_EQ(coloured.count(RGB(10, 20, 30)), 16);
}

TEST(Blit, InvertRectAndFrameRect) {
  Bits bits(5, 4);
  RECT r{1, 1, 5, 4};
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  FrameRect(bits.dc(), &r, black);
  EXPECT_EQ(bits.art(),
            ".....\n"
            ".####\n"
            ".#..#\n"
            ".####\n");
  InvertRect(bits.dc(), &r);
  EXPECT_EQ(bits.art(),
            ".....\n"
            ".....\n"
            "..##.\n"
            ".....\n");
  // A system colour index + 1 stands for its brush.
  RECT all{0, 0, 5, 4};
  FillRect(bits.dc(), &all, reinterpret_cast<HBRUSH>(COLOR_WINDOWTEXT + 1));
  EXPECT_EQ(bits.count(GetSysColor(COLOR_WINDOWTEXT)), 20);
}
