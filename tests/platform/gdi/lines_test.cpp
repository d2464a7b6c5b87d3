// Lines: the end point of LineTo and Polyline is not painted, the pixels of
// slanted lines, pen styles with opaque and transparent backgrounds, wide
// pens, all sixteen binary drawing modes, LineDDA and SetPixel/GetPixel.
#include <vector>

#include "tests/platform/gdi/canvas.h"

using namespace test_gdi;

TEST(Lines, LineToLeavesItsEndPointUnpainted) {
  Bits bits(9, 6);
  MoveToEx(bits.dc(), 1, 1, nullptr);
  LineTo(bits.dc(), 5, 1);  // horizontal
  LineTo(bits.dc(), 5, 4);  // vertical, from where the last one ended
  MoveToEx(bits.dc(), 8, 5, nullptr);
  LineTo(bits.dc(), 8, 5);  // no length, no pixel
  EXPECT_EQ(bits.art(),
            ".........\n"
            ".#####...\n"
            ".....#...\n"
            ".....#...\n"
            ".........\n"
            ".........\n");
  POINT pos;
  GetCurrentPositionEx(bits.dc(), &pos);
  EXPECT_EQ(pos.x, 8);
}

TEST(Lines, SlantedLinesStepOnePixelAlongTheLongerAxis) {
  Bits bits(9, 4);
  MoveToEx(bits.dc(), 0, 0, nullptr);
  LineTo(bits.dc(), 7, 3);
  EXPECT_EQ(bits.art(),
            "##.......\n"
            "..##.....\n"
            "....##...\n"
            "......#..\n");
  Bits steep(4, 6);
  MoveToEx(steep.dc(), 3, 5, nullptr);
  LineTo(steep.dc(), 0, 0);  // drawn backwards: (0, 0) is the end
  EXPECT_EQ(steep.art(),
            "....\n"
            ".#..\n"
            ".#..\n"
            "..#.\n"
            "..#.\n"
            "...#\n");
}

TEST(Lines, PolylineJoinsSegmentsAndLeavesOnlyTheLastPointOut) {
  Bits bits(7, 6);
  POINT pts[] = {{1, 1}, {5, 1}, {5, 4}, {1, 4}};
  ASSERT_TRUE(Polyline(bits.dc(), pts, 4));
  EXPECT_EQ(bits.art(),
            ".......\n"
            ".#####.\n"
            ".....#.\n"
            ".....#.\n"
            "..####.\n"
            ".......\n");
  // Polyline neither uses nor moves the current position.
  POINT pos;
  GetCurrentPositionEx(bits.dc(), &pos);
  EXPECT_EQ(pos.x, 0);
  EXPECT_EQ(pos.y, 0);
}

TEST(Lines, StyledPensFillTheirGapsOnlyWithAnOpaqueBackground) {
  Bits bits(14, 2);
  HPEN dot = CreatePen(PS_DOT, 1, kBlack);
  Use use(bits.dc(), dot);
  SetBkColor(bits.dc(), kRed);
  MoveToEx(bits.dc(), 0, 0, nullptr);
  LineTo(bits.dc(), 14, 0);
  SetBkMode(bits.dc(), TRANSPARENT);
  MoveToEx(bits.dc(), 0, 1, nullptr);
  LineTo(bits.dc(), 14, 1);
  EXPECT_EQ(bits.art({{kBlack, '#'}, {kWhite, '.'}, {kRed, 'r'}}),
            "###rrr###rrr##\n"
            "###...###...##\n");
}

TEST(Lines, DashedPenKeepsItsPatternAcrossTheSegmentsOfOnePolyline) {
  Bits bits(30, 3);
  HPEN dash = CreatePen(PS_DASH, 1, kBlack);
  Use use(bits.dc(), dash);
  SetBkMode(bits.dc(), TRANSPARENT);
  POINT pts[] = {{0, 1}, {10, 1}, {30, 1}};
  Polyline(bits.dc(), pts, 3);
  // 18 on, 6 off, then on again: the break at x = 10 does not restart it.
  EXPECT_EQ(bits.art(0, 1, 30, 2), "##################......######\n");
}

TEST(Lines, WidePenCoversTheLineWithRoundEnds) {
  Bits bits(11, 9);
  HPEN wide = CreatePen(PS_SOLID, 3, kBlack);
  Use use(bits.dc(), wide);
  MoveToEx(bits.dc(), 2, 4, nullptr);
  LineTo(bits.dc(), 8, 4);
  EXPECT_EQ(bits.art(),
            "...........\n"
            "...........\n"
            "...........\n"
            ".#########.\n"
            ".#########.\n"
            ".#########.\n"
            "...........\n"
            "...........\n"
            "...........\n");
}

TEST(Lines, NullPenDrawsNothing) {
  Bits bits(5, 5);
  SelectObject(bits.dc(), GetStockObject(NULL_PEN));
  MoveToEx(bits.dc(), 0, 0, nullptr);
  LineTo(bits.dc(), 4, 4);
  EXPECT_EQ(bits.count(kWhite), 25);
}

TEST(Lines, EveryBinaryDrawingModeCombinesPenAndScreenBitByBit) {
  const COLORREF pen_color = RGB(0xF0, 0x3C, 0xA5);
  const COLORREF screen = RGB(0xCC, 0x5A, 0x0F);
  for (int mode = R2_BLACK; mode <= R2_WHITE; ++mode) {
    Bits bits(3, 1, screen);
    HPEN pen = CreatePen(PS_SOLID, 1, pen_color);
    Use use(bits.dc(), pen);
    EXPECT_EQ(SetROP2(bits.dc(), mode), R2_COPYPEN);
    MoveToEx(bits.dc(), 0, 0, nullptr);
    LineTo(bits.dc(), 2, 0);
    // Mode m is the truth table m - 1 indexed by (pen bit, screen bit).
    COLORREF expected = 0;
    for (int b = 0; b < 24; ++b) {
      int p = (pen_color >> b) & 1, s = (screen >> b) & 1;
      expected |= static_cast<COLORREF>(((mode - 1) >> (p * 2 + s)) & 1) << b;
    }
    EXPECT_EQ(bits.at(0, 0), expected) << "mode " << mode;
    EXPECT_EQ(bits.at(2, 0), screen) << "mode " << mode;
  }
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SetROP2(dc, 0), 0);
  EXPECT_EQ(SetROP2(dc, 17), 0);
  DeleteDC(dc);
}

TEST(Lines, LineDdaVisitsThePointsLineToPaints) {
  Bits bits(9, 4);
  MoveToEx(bits.dc(), 0, 3, nullptr);
  LineTo(bits.dc(), 8, 0);
  static std::vector<POINT> visited;
  visited.clear();
  ASSERT_TRUE(LineDDA(0, 3, 8, 0, [](int x, int y, LPARAM) { visited.push_back({x, y}); }, 0));
  ASSERT_EQ(visited.size(), 8u);
  for (const POINT &p : visited) EXPECT_EQ(bits.at(p.x, p.y), kBlack) << p.x << "," << p.y;
  EXPECT_EQ(bits.count(kBlack), 8);
  EXPECT_FALSE(LineDDA(0, 0, 1, 1, nullptr, 0));
}

TEST(Lines, SetPixelReportsTheColourSetAndGetPixelReadsIt) {
  Bits bits(4, 4);
  EXPECT_EQ(SetPixel(bits.dc(), 1, 2, RGB(10, 20, 30)), RGB(10, 20, 30));
  EXPECT_EQ(GetPixel(bits.dc(), 1, 2), RGB(10, 20, 30));
  EXPECT_TRUE(SetPixelV(bits.dc(), 3, 3, kRed));
  EXPECT_EQ(GetPixel(bits.dc(), 3, 3), kRed);
  EXPECT_EQ(SetPixel(bits.dc(), 4, 0, kRed), CLR_INVALID);  // outside the bitmap
  EXPECT_EQ(GetPixel(bits.dc(), -1, 0), CLR_INVALID);
  // The viewport origin moves logical coordinates.
  SetViewportOrgEx(bits.dc(), 1, 1, nullptr);
  SetPixel(bits.dc(), 0, 0, kBlue);
  EXPECT_EQ(GetPixel(bits.dc(), 0, 0), kBlue);
  SetViewportOrgEx(bits.dc(), 0, 0, nullptr);
  EXPECT_EQ(GetPixel(bits.dc(), 1, 1), kBlue);
}

TEST(Lines, PolyPolylineDrawsEachPolylineOnItsOwn) {
  Bits bits(6, 4);
  POINT pts[] = {{0, 0}, {4, 0}, {0, 2}, {3, 2}, {5, 0}, {5, 3}};
  DWORD counts[] = {2, 2, 2};
  ASSERT_TRUE(PolyPolyline(bits.dc(), pts, counts, 3));
  EXPECT_EQ(bits.art(),
            "####.#\n"
            ".....#\n"
            "###..#\n"
            "......\n");
  DWORD bad[] = {2, 1};
  EXPECT_FALSE(PolyPolyline(bits.dc(), pts, bad, 2));
  EXPECT_FALSE(PolyPolyline(bits.dc(), pts, counts, 0));
}
