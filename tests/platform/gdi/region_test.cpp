// Regions and clipping: combining rectangle regions, their types and boxes,
// hit tests, elliptic and polygon regions, painting regions, and a DC's clip
// region limiting every drawing call.
#include <vector>

#include "tests/platform/gdi/canvas.h"

using namespace test_gdi;

TEST(Region, CombiningRectanglesGivesTheSystemRegionTypes) {
  HRGN a = CreateRectRgn(0, 0, 10, 10);
  HRGN b = CreateRectRgn(5, 5, 15, 15);
  HRGN out = CreateRectRgn(0, 0, 0, 0);
  struct Case {
    int mode;
    int type;
    POINT in, out;
  } cases[] = {
      {RGN_AND, SIMPLEREGION, {7, 7}, {2, 2}},
      {RGN_OR, COMPLEXREGION, {2, 2}, {2, 12}},
      {RGN_XOR, COMPLEXREGION, {2, 2}, {7, 7}},
      {RGN_DIFF, COMPLEXREGION, {2, 2}, {7, 7}},
      {RGN_COPY, SIMPLEREGION, {9, 9}, {10, 10}},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(CombineRgn(out, a, b, c.mode), c.type) << c.mode;
    EXPECT_TRUE(PtInRegion(out, c.in.x, c.in.y)) << c.mode;
    EXPECT_FALSE(PtInRegion(out, c.out.x, c.out.y)) << c.mode;
  }
  HRGN far = CreateRectRgn(20, 20, 30, 30);
  EXPECT_EQ(CombineRgn(out, a, far, RGN_AND), NULLREGION);
  RECT box;
  EXPECT_EQ(GetRgnBox(a, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 10);
  EXPECT_EQ(CombineRgn(out, a, nullptr, RGN_OR), ERROR);
  EXPECT_EQ(CombineRgn(out, a, b, 9), ERROR);
  EXPECT_EQ(OffsetRgn(a, 5, 5), SIMPLEREGION);
  EXPECT_TRUE(EqualRgn(a, b));
  RECT hit{14, 14, 20, 20};
  EXPECT_TRUE(RectInRegion(b, &hit));
  for (HRGN r : {a, b, out, far}) DeleteObject(r);
}

TEST(Region, RegionDataListsItsRectangles) {
  HRGN a = CreateRectRgn(0, 0, 4, 2);
  HRGN b = CreateRectRgn(2, 2, 6, 4);
  CombineRgn(a, a, b, RGN_OR);
  DWORD size = GetRegionData(a, 0, nullptr);
  ASSERT_EQ(size, sizeof(RGNDATAHEADER) + 2 * sizeof(RECT));
  std::vector<char> raw(size);
  auto *data = reinterpret_cast<RGNDATA *>(raw.data());
  ASSERT_EQ(GetRegionData(a, size, data), size);
  EXPECT_EQ(data->rdh.nCount, 2u);
  const RECT *r = reinterpret_cast<const RECT *>(data->Buffer);
  EXPECT_EQ(r[1].left, 2);
  EXPECT_EQ(r[1].bottom, 4);
  HRGN copy = ExtCreateRegion(nullptr, size, data);
  EXPECT_TRUE(EqualRgn(copy, a));
  // A count that says more rectangles than the data holds is refused.
  data->rdh.nCount = 1000;
  EXPECT_EQ(ExtCreateRegion(nullptr, size, data), nullptr);
  for (HRGN h : {a, b, copy}) DeleteObject(h);
}

TEST(Region, EllipticAndPolygonRegionsFollowTheShapeRules) {
  HRGN e = CreateEllipticRgn(0, 0, 10, 10);
  EXPECT_TRUE(PtInRegion(e, 5, 5));
  EXPECT_FALSE(PtInRegion(e, 0, 0));
  EXPECT_TRUE(PtInRegion(e, 0, 5));
  EXPECT_FALSE(PtInRegion(e, 10, 5));
  POINT tri[] = {{0, 0}, {10, 0}, {0, 10}};
  HRGN t = CreatePolygonRgn(tri, 3, ALTERNATE);
  EXPECT_TRUE(PtInRegion(t, 1, 1));
  EXPECT_FALSE(PtInRegion(t, 9, 9));
  RECT box;
  GetRgnBox(t, &box);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.top, 0);
  EXPECT_EQ(box.right, 10);
  EXPECT_EQ(box.bottom, 10);
  EXPECT_EQ(CreatePolygonRgn(tri, 3, 7), nullptr);
  DeleteObject(e);
  DeleteObject(t);
}

TEST(Region, ClipRegionLimitsEveryDrawingCall) {
  Bits bits(10, 6);
  HRGN clip = CreateRectRgn(2, 1, 8, 5);
  EXPECT_EQ(SelectClipRgn(bits.dc(), clip), SIMPLEREGION);
  DeleteObject(clip);  // the DC keeps its own copy
  SelectObject(bits.dc(), GetStockObject(BLACK_BRUSH));
  PatBlt(bits.dc(), 0, 0, 10, 6, PATCOPY);
  EXPECT_EQ(bits.art(),
            "..........\n"
            "..######..\n"
            "..######..\n"
            "..######..\n"
            "..######..\n"
            "..........\n");
  ExcludeClipRect(bits.dc(), 4, 2, 6, 4);
  RECT box;
  EXPECT_EQ(GetClipBox(bits.dc(), &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.right, 8);
  EXPECT_FALSE(PtVisible(bits.dc(), 4, 2));
  EXPECT_TRUE(PtVisible(bits.dc(), 3, 2));
  SelectClipRgn(bits.dc(), nullptr);
  EXPECT_EQ(GetClipRgn(bits.dc(), CreateRectRgn(0, 0, 0, 0)), 0);
  IntersectClipRect(bits.dc(), 0, 0, 1, 1);
  SelectObject(bits.dc(), GetStockObject(WHITE_BRUSH));
  Rectangle(bits.dc(), 0, 0, 10, 6);
  EXPECT_EQ(bits.at(0, 0), kBlack);  // the outline's corner
  EXPECT_EQ(bits.at(9, 0), kWhite);
  EXPECT_EQ(bits.at(3, 2), kBlack);  // untouched: outside the clip
}

TEST(Region, ClipRegionIsInDeviceUnitsAndIntersectClipRectInLogicalUnits) {
  Bits bits(10, 4);
  SetViewportOrgEx(bits.dc(), 2, 0, nullptr);
  IntersectClipRect(bits.dc(), 0, 0, 3, 4);  // device 2..5
  SelectObject(bits.dc(), GetStockObject(BLACK_BRUSH));
  PatBlt(bits.dc(), -2, 0, 10, 4, PATCOPY);
  EXPECT_EQ(bits.art(0, 0, 10, 1), "..###.....\n");
  RECT box;
  GetClipBox(bits.dc(), &box);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 3);
}

TEST(Region, PaintingRegionsFillsFramesAndInvertsTheirPixels) {
  Bits bits(8, 6);
  HRGN a = CreateRectRgn(1, 1, 7, 5);
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  ASSERT_TRUE(FrameRgn(bits.dc(), a, black, 1, 1));
  EXPECT_EQ(bits.art(),
            "........\n"
            ".######.\n"
            ".#....#.\n"
            ".#....#.\n"
            ".######.\n"
            "........\n");
  ASSERT_TRUE(InvertRgn(bits.dc(), a));
  EXPECT_EQ(bits.art(),
            "........\n"
            "........\n"
            "..####..\n"
            "..####..\n"
            "........\n"
            "........\n");
  ASSERT_TRUE(FillRgn(bits.dc(), a, black));
  EXPECT_EQ(bits.count(kBlack), 24);
  EXPECT_FALSE(FillRgn(bits.dc(), a, nullptr));
  DeleteObject(a);
}
