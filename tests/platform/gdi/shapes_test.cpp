// Filled shapes: the right and bottom edges of Rectangle and Ellipse are
// left out, a null pen makes the fill one pixel smaller, polygons follow
// the alternate and winding fill modes, and pies, chords and round
// rectangles stay inside their boxes.
#include "tests/platform/gdi/canvas.h"

using namespace test_gdi;

namespace {

const COLORREF kGray = RGB(192, 192, 192);
const std::map<COLORREF, char> kLegend = {{kBlack, '#'}, {kWhite, '.'}, {kGray, 'g'}};

// True when the picture is the same mirrored left to right and top to bottom.
bool symmetric(const Bits &b, const RECT &r) {
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      COLORREF c = b.at(x, y);
      if (c != b.at(r.right - 1 - (x - r.left), y) || c != b.at(x, r.bottom - 1 - (y - r.top))) return false;
    }
  return true;
}

}  // namespace

TEST(Shapes, RectangleLeavesOutItsRightAndBottomEdge) {
  Bits bits(8, 7);
  SelectObject(bits.dc(), GetStockObject(LTGRAY_BRUSH));
  ASSERT_TRUE(Rectangle(bits.dc(), 1, 1, 6, 5));
  EXPECT_EQ(bits.art(kLegend),
            "........\n"
            ".#####..\n"
            ".#ggg#..\n"
            ".#ggg#..\n"
            ".#####..\n"
            "........\n"
            "........\n");
}

TEST(Shapes, RectangleWithoutPenFillsOnePixelLess) {
  Bits bits(8, 7);
  SelectObject(bits.dc(), GetStockObject(LTGRAY_BRUSH));
  SelectObject(bits.dc(), GetStockObject(NULL_PEN));
  Rectangle(bits.dc(), 6, 5, 1, 1);  // corners in any order
  EXPECT_EQ(bits.art(kLegend),
            "........\n"
            ".gggg...\n"
            ".gggg...\n"
            ".gggg...\n"
            "........\n"
            "........\n"
            "........\n");
}

TEST(Shapes, InsideFramePenStaysInsideTheBox) {
  Bits bits(8, 8);
  SelectObject(bits.dc(), GetStockObject(LTGRAY_BRUSH));
  HPEN pen = CreatePen(PS_INSIDEFRAME, 2, kBlack);
  Use use(bits.dc(), pen);
  Rectangle(bits.dc(), 1, 1, 7, 7);
  EXPECT_EQ(bits.art(kLegend),
            "........\n"
            ".######.\n"
            ".######.\n"
            ".##gg##.\n"
            ".##gg##.\n"
            ".######.\n"
            ".######.\n"
            "........\n");
}

TEST(Shapes, EllipseTouchesEverySideOfItsBoxButTheRightAndBottomEdge) {
  Bits bits(14, 12);
  SelectObject(bits.dc(), GetStockObject(LTGRAY_BRUSH));
  ASSERT_TRUE(Ellipse(bits.dc(), 2, 1, 12, 9));
  RECT ink = bits.ink();
  EXPECT_EQ(ink.left, 2);
  EXPECT_EQ(ink.top, 1);
  EXPECT_EQ(ink.right, 12);
  EXPECT_EQ(ink.bottom, 9);
  EXPECT_TRUE(symmetric(bits, ink));
  EXPECT_EQ(bits.at(7, 5), kGray);  // filled inside
  // Corners of the box stay clear, and every row's outermost pixels are the
  // outline's.
  EXPECT_EQ(bits.at(2, 1), kWhite);
  EXPECT_EQ(bits.at(11, 8), kWhite);
  for (int y = ink.top; y < ink.bottom; ++y) {
    int left = ink.left, right = ink.right - 1;
    while (bits.at(left, y) == kWhite) ++left;
    while (bits.at(right, y) == kWhite) --right;
    EXPECT_EQ(bits.at(left, y), kBlack) << y;
    EXPECT_EQ(bits.at(right, y), kBlack) << y;
  }
}

TEST(Shapes, EllipseWithoutPenFillsTheBoxOnePixelSmaller) {
  Bits bits(14, 12);
  SelectObject(bits.dc(), GetStockObject(BLACK_BRUSH));
  SelectObject(bits.dc(), GetStockObject(NULL_PEN));
  Ellipse(bits.dc(), 2, 1, 12, 9);
  RECT ink = bits.ink();
  EXPECT_EQ(ink.left, 2);
  EXPECT_EQ(ink.top, 1);
  EXPECT_EQ(ink.right, 11);
  EXPECT_EQ(ink.bottom, 8);
}

TEST(Shapes, PolygonFillModesDifferOnlyWhereTheOutlineWindsTwice) {
  // A five-pointed star drawn in one stroke: its inner pentagon is wound
  // twice.
  POINT star[] = {{20, 0}, {32, 38}, {0, 14}, {40, 14}, {8, 38}};
  for (int mode : {ALTERNATE, WINDING}) {
    Bits bits(41, 40);
    SelectObject(bits.dc(), GetStockObject(BLACK_BRUSH));
    SelectObject(bits.dc(), GetStockObject(NULL_PEN));
    EXPECT_EQ(SetPolyFillMode(bits.dc(), mode), ALTERNATE);
    ASSERT_TRUE(Polygon(bits.dc(), star, 5));
    EXPECT_EQ(bits.at(20, 22), mode == WINDING ? kBlack : kWhite) << mode;
    EXPECT_EQ(bits.at(20, 6), kBlack) << mode;  // a point of the star
    EXPECT_EQ(bits.at(3, 30), kWhite) << mode;  // outside
  }
}

TEST(Shapes, PolygonFillsTheTopLeftSamplesAndTheOutlineClosesTheFigure) {
  Bits bits(7, 6);
  SelectObject(bits.dc(), GetStockObject(LTGRAY_BRUSH));
  SelectObject(bits.dc(), GetStockObject(NULL_PEN));
  POINT square[] = {{1, 1}, {5, 1}, {5, 4}, {1, 4}};
  Polygon(bits.dc(), square, 4);
  EXPECT_EQ(bits.art(kLegend),
            ".......\n"
            ".gggg..\n"
            ".gggg..\n"
            ".gggg..\n"
            ".......\n"
            ".......\n");
  SelectObject(bits.dc(), GetStockObject(BLACK_PEN));
  Polygon(bits.dc(), square, 4);
  EXPECT_EQ(bits.art(kLegend),
            ".......\n"
            ".#####.\n"
            ".#ggg#.\n"
            ".#ggg#.\n"
            ".#####.\n"
            ".......\n");
}

TEST(Shapes, PolyPolygonFillsEachFigureAndOverlapsByTheFillMode) {
  POINT pts[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {2, 2}, {8, 2}, {8, 8}, {2, 8}};
  INT counts[] = {4, 4};
  for (int mode : {ALTERNATE, WINDING}) {
    Bits bits(11, 11);
    SelectObject(bits.dc(), GetStockObject(BLACK_BRUSH));
    SelectObject(bits.dc(), GetStockObject(NULL_PEN));
    SetPolyFillMode(bits.dc(), mode);
    ASSERT_TRUE(PolyPolygon(bits.dc(), pts, counts, 2));
    EXPECT_EQ(bits.at(5, 5), mode == WINDING ? kBlack : kWhite);
    EXPECT_EQ(bits.at(1, 1), kBlack);
  }
  Bits bits(4, 4);
  INT bad[] = {4, 1};
  EXPECT_FALSE(PolyPolygon(bits.dc(), pts, bad, 2));
}

TEST(Shapes, PieChordAndArcStayInsideTheirBoxAndFillTheRightPart) {
  // The upper half: from the right end of the ellipse counter-clockwise to
  // the left end.
  Bits pie(21, 21), chord(21, 21), arc(21, 21);
  for (Bits *b : {&pie, &chord, &arc}) SelectObject(b->dc(), GetStockObject(LTGRAY_BRUSH));
  ASSERT_TRUE(Pie(pie.dc(), 0, 0, 21, 21, 21, 10, 0, 10));
  ASSERT_TRUE(Chord(chord.dc(), 0, 0, 21, 21, 21, 10, 0, 10));
  ASSERT_TRUE(Arc(arc.dc(), 0, 0, 21, 21, 21, 10, 0, 10));
  for (Bits *b : {&pie, &chord, &arc}) {
    RECT ink = b->ink();
    EXPECT_EQ(ink.left, 0);
    EXPECT_EQ(ink.top, 0);
    EXPECT_EQ(ink.right, 21);
    EXPECT_LE(ink.bottom, 12);  // nothing of the lower half
  }
  EXPECT_EQ(pie.at(10, 5), kGray);
  EXPECT_EQ(chord.at(10, 5), kGray);
  EXPECT_EQ(arc.at(10, 5), kWhite);  // an arc is not filled
  EXPECT_EQ(arc.count(kGray), 0);
  // Clockwise, the same end points give the lower half.
  Bits lower(21, 21);
  SetArcDirection(lower.dc(), AD_CLOCKWISE);
  Arc(lower.dc(), 0, 0, 21, 21, 21, 10, 0, 10);
  EXPECT_GE(lower.ink().top, 9);
}

TEST(Shapes, RoundRectRoundsOnlyItsCorners) {
  Bits bits(20, 14);
  SelectObject(bits.dc(), GetStockObject(LTGRAY_BRUSH));
  ASSERT_TRUE(RoundRect(bits.dc(), 0, 0, 20, 14, 8, 8));
  RECT ink = bits.ink();
  EXPECT_EQ(ink.left, 0);
  EXPECT_EQ(ink.top, 0);
  EXPECT_EQ(ink.right, 20);
  EXPECT_EQ(ink.bottom, 14);
  EXPECT_EQ(bits.at(0, 0), kWhite);    // the corner is cut
  EXPECT_EQ(bits.at(10, 0), kBlack);   // a straight edge
  EXPECT_EQ(bits.at(0, 7), kBlack);
  EXPECT_EQ(bits.at(10, 7), kGray);
  EXPECT_TRUE(symmetric(bits, ink));
}

TEST(Shapes, ExclusiveOrShapeDrawnTwiceLeavesNoTrace) {
  Bits bits(20, 20, RGB(10, 200, 70));
  SetROP2(bits.dc(), R2_XORPEN);
  SelectObject(bits.dc(), GetStockObject(GRAY_BRUSH));
  for (int i = 0; i < 2; ++i) {
    Rectangle(bits.dc(), 1, 1, 15, 12);
    Ellipse(bits.dc(), 3, 2, 19, 19);
    POINT tri[] = {{0, 19}, {10, 0}, {19, 19}};
    Polygon(bits.dc(), tri, 3);
  }
  EXPECT_EQ(bits.count(RGB(10, 200, 70)), 400);
}
