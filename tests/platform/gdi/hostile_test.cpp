// Extreme arguments: coordinates and sizes near the limits of their types
// are drawn (or refused) quickly, touch nothing outside the bitmap, and
// never overflow (the sanitizer build checks the latter).
#include <climits>

#include "tests/platform/gdi/canvas.h"

using namespace test_gdi;

TEST(Hostile, HugeCoordinatesDrawOnlyWhatTheBitmapShows) {
  Bits bits(16, 16);
  MoveToEx(bits.dc(), INT_MIN, INT_MIN, nullptr);
  LineTo(bits.dc(), INT_MAX, INT_MAX);
  EXPECT_GT(bits.count(kBlack), 0);
  POINT pts[] = {{INT_MIN, 0}, {INT_MAX, 5}, {0, INT_MAX}};
  Polygon(bits.dc(), pts, 3);
  Polyline(bits.dc(), pts, 3);
  Rectangle(bits.dc(), INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  EXPECT_FALSE(Ellipse(bits.dc(), INT_MIN, INT_MIN, INT_MAX, INT_MAX));  // larger than any shape drawn
  RoundRect(bits.dc(), -5, -5, 20, 20, INT_MAX, INT_MIN);
  SetViewportOrgEx(bits.dc(), INT_MAX, INT_MAX, nullptr);
  OffsetViewportOrgEx(bits.dc(), INT_MAX, INT_MAX, nullptr);
  SetWindowOrgEx(bits.dc(), INT_MIN, INT_MIN, nullptr);
  LineTo(bits.dc(), INT_MIN, 3);
  TextOutA(bits.dc(), INT_MAX, INT_MIN, "text", 4);
  PatBlt(bits.dc(), INT_MIN, INT_MIN, INT_MAX, INT_MAX, PATCOPY);
  SUCCEED();
}

TEST(Hostile, HugePensAndBrushOriginsStayBounded) {
  Bits bits(16, 16);
  HPEN wide = CreatePen(PS_DASH, INT_MAX, kBlack);
  ASSERT_NE(wide, nullptr);
  SelectObject(bits.dc(), wide);
  MoveToEx(bits.dc(), 0, 0, nullptr);
  LineTo(bits.dc(), 15, 15);
  Rectangle(bits.dc(), 2, 2, 10, 10);
  SelectObject(bits.dc(), GetStockObject(BLACK_PEN));
  DeleteObject(wide);
  SetBrushOrgEx(bits.dc(), INT_MAX, INT_MIN, nullptr);
  HBRUSH hatch = CreateHatchBrush(HS_CROSS, kRed);
  RECT r{0, 0, 16, 16};
  FillRect(bits.dc(), &r, hatch);
  DeleteObject(hatch);
  EXPECT_GT(bits.count(kRed), 0);
}

TEST(Hostile, TransfersWithHugeRectanglesReadAndWriteOnlyWhatExists) {
  Bits src(8, 8, kRed), dst(8, 8);
  EXPECT_TRUE(StretchBlt(dst.dc(), 0, 0, INT_MAX, INT_MAX, src.dc(), 0, 0, 8, 8, SRCCOPY));
  EXPECT_EQ(dst.at(0, 0), kRed);
  Bits dst2(8, 8);
  EXPECT_TRUE(StretchBlt(dst2.dc(), 0, 0, 8, 8, src.dc(), -1000000, -1000000, 2000000, 2000000, SRCCOPY));
  EXPECT_TRUE(BitBlt(dst2.dc(), -1000000, -1000000, 2000000, 2000000, src.dc(), -1000000, -1000000, SRCINVERT));
  EXPECT_TRUE(StretchBlt(dst2.dc(), 7, 7, INT_MIN, INT_MIN, src.dc(), 0, 0, 8, 8, SRCCOPY));
}

TEST(Hostile, RegionsRefuseMovesBeyondTheirRange) {
  HRGN r = CreateRectRgn(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  EXPECT_EQ(OffsetRgn(r, INT_MAX, 0), ERROR);
  HRGN small = CreateRectRgn(0, 0, 4, 4);
  EXPECT_EQ(OffsetRgn(small, 1 << 29, 0), SIMPLEREGION);
  EXPECT_EQ(OffsetRgn(small, 1 << 29, 0), ERROR);
  Bits bits(4, 4);
  SelectClipRgn(bits.dc(), r);
  EXPECT_EQ(OffsetClipRgn(bits.dc(), INT_MAX, INT_MAX), ERROR);
  HRGN poly = CreatePolygonRgn(std::initializer_list<POINT>{{INT_MIN, INT_MIN}, {INT_MAX, 0}, {0, INT_MAX}}.begin(), 3,
                               WINDING);
  EXPECT_NE(poly, nullptr);
  HRGN ell = CreateEllipticRgn(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  EXPECT_NE(ell, nullptr);
  for (HRGN h : {r, small, poly, ell}) DeleteObject(h);
}

TEST(Hostile, HugeFontsAndTextAreClampedNotRefused) {
  Bits bits(16, 16);
  HFONT big = CreateFontA(INT_MIN, INT_MAX, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  SelectObject(bits.dc(), big);
  TEXTMETRICA tm{};
  ASSERT_TRUE(GetTextMetricsA(bits.dc(), &tm));
  EXPECT_GT(tm.tmHeight, 0);
  EXPECT_TRUE(TextOutA(bits.dc(), 0, 0, "W", 1));
  RECT r{0, 0, 16, 16};
  DrawTextA(bits.dc(), "a very long line that will be broken and shortened ...", -1, &r,
            DT_WORDBREAK | DT_END_ELLIPSIS | DT_PATH_ELLIPSIS);
  SelectObject(bits.dc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(big);
}
