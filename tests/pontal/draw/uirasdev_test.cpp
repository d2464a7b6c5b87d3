// The raster device, pixel by pixel: lines with both end points, wide lines,
// rectangles one pixel larger than given, the stipple by four-row bands,
// dashes with and without a lead, markers, clockwise arcs, image scaling,
// clears per depth and depth-1 bits.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pontal/db/database.h"
#include "pontal/db/errordb.h"
#include "pontal/uidsp.h"

namespace {

using Pixel = std::pair<int, int>;

struct Raster : ::testing::Test {
  AttributePacket *p = nullptr;
  MSBMPImage *img = nullptr;

  void SetUp() override {
    ASSERT_EQ(AllocEntDB(1), 0);
    StartRecordingErrors(1);
  }
  void TearDown() override { UI_uidsp_DestroyAttributePacket(p); }

  // A width x height image of the depth, cleared to 0, canvas open, colour 5.
  void Make(int32_t width, int32_t height, int32_t depth = 8) {
    MSBMPImage spec{};
    spec.width = width;
    spec.height = height;
    spec.depth = depth;
    spec.rowLength = depth == 8 ? width : depth == 4 ? (width + 1) / 2 : (width + 7) / 8;
    p = UI_uidsp_CreateAttributePacketEx(DS_DEVICE_RASTER, &spec);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(UI_uidsp_OpenDrawingCanvas(1, p), nullptr);
    UI_uidsp_SetColor(p, 5);
    img = static_cast<MSBMPImage *>(UI_uidsp_GetDeviceData(1, p, 0));
  }
  int At(int x, int y) const { return img->pixels[y * img->rowLength + x]; }
  // Single-precision turning lands within a pixel of the exact point.
  bool Near(int x, int y) const {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if (x + dx >= 0 && y + dy >= 0 && x + dx < img->width && y + dy < img->height && At(x + dx, y + dy)) {
          return true;
        }
      }
    }
    return false;
  }
  std::set<Pixel> Set() const {
    std::set<Pixel> out;
    for (int y = 0; y < img->height; ++y) {
      for (int x = 0; x < img->width; ++x) {
        if (At(x, y)) {
          out.insert({x, y});
        }
      }
    }
    return out;
  }
  static std::set<Pixel> Row(int y, int x0, int x1) {
    std::set<Pixel> out;
    for (int x = x0; x <= x1; ++x) {
      out.insert({x, y});
    }
    return out;
  }
  static std::set<Pixel> Box(int x0, int y0, int x1, int y1) {
    std::set<Pixel> out;
    for (int y = y0; y <= y1; ++y) {
      auto row = Row(y, x0, x1);
      out.insert(row.begin(), row.end());
    }
    return out;
  }
};

TEST_F(Raster, ThinLinesSetExactlyThePixelsFromStartToEnd) {
  struct Case {
    int x0, y0, x1, y1;
    std::set<Pixel> want;
  };
  const Case cases[] = {
      {0, 0, 5, 0, Row(0, 0, 5)},
      {5, 0, 0, 0, Row(0, 0, 5)},
      {2, 2, 2, 2, {{2, 2}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
  };
  Make(12, 8);
  for (const Case &c : cases) {
    std::fill_n(img->pixels, 12 * 8, 0);
    EXPECT_EQ(UI_uidsp_DrawDSLine(1, p, c.x0, c.y0, c.x1, c.y1), 0);
    EXPECT_EQ(Set(), c.want) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
  }
}

TEST_F(Raster, WideAxisLinesAreParallelWalksAndDiagonalOnesFilledQuadrilaterals) {
  Make(20, 20);
  UI_uidsp_SetLineWidth(p, 3);
  UI_uidsp_DrawDSLine(1, p, 2, 5, 8, 5);
  // The step counters run on from one walk to the next, so the later walks
  // reach one pixel further.
  std::set<Pixel> want = Box(2, 4, 8, 6);
  want.insert({{9, 4}, {9, 5}});
  EXPECT_EQ(Set(), want);
  std::fill_n(img->pixels, 400, 0);
  UI_uidsp_SetLineWidth(p, 2);
  UI_uidsp_DrawDSLine(1, p, 2, 5, 8, 5);
  want = Box(2, 5, 8, 6);
  want.insert({9, 5});
  EXPECT_EQ(Set(), want);
  std::fill_n(img->pixels, 400, 0);
  UI_uidsp_SetLineWidth(p, 4);
  UI_uidsp_DrawDSLine(1, p, 5, 5, 12, 12);
  EXPECT_EQ(At(5, 5), 5);
  EXPECT_EQ(At(12, 12), 5);
  EXPECT_EQ(At(7, 8), 5);  // beside the centre line
  EXPECT_EQ(At(12, 5), 0);
}

TEST_F(Raster, RectanglesCoverWidthPlusOneByHeightPlusOne) {
  Make(10, 10);
  EXPECT_EQ(UI_uidsp_DrawDSRectangle(1, p, 2, 2, 3, 3), 0);
  EXPECT_EQ(Set(), Box(2, 2, 5, 5));
}

TEST_F(Raster, TheStippleDrawsOddColumnsOnRowsZeroToThreeAndEvenOnesBelowEveryFill) {
  Make(16, 8);
  UI_uidsp_SetFillType(p, 1);
  UI_uidsp_DrawDSRectangle(1, p, 0, 0, 7, 7);
  // A second fill without a colour change is stippled too.
  UI_uidsp_DrawDSRectangle(1, p, 8, 0, 7, 7);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool odd = x % 2 == 1;
      EXPECT_EQ(At(x, y) != 0, y < 4 ? odd : !odd) << x << "," << y;
    }
  }
}

TEST_F(Raster, DashesFollowTheLineTypeAndShortLinesAreSolid) {
  struct Case {
    const char *name;
    int32_t type;
    int32_t lead;
    std::vector<uint8_t> pattern;
    int32_t length;
    std::set<Pixel> want;
  };
  auto join = [](std::initializer_list<std::set<Pixel>> parts) {
    std::set<Pixel> out;
    for (const auto &s : parts) {
      out.insert(s.begin(), s.end());
    }
    return out;
  };
  const Case cases[] = {
      {"Dashed", 2, 0, {}, 39, join({Row(0, 0, 10), Row(0, 20, 30)})},
      {"DashedShorterThanAPeriod", 2, 0, {}, 15, Row(0, 0, 15)},
      {"Dotted", 1, 0, {}, 9, join({Row(0, 0, 2), Row(0, 4, 6), Row(0, 8, 9)})},
      {"OwnPattern", 101, 0, {3, 2}, 19, join({Row(0, 0, 3), Row(0, 5, 8), Row(0, 10, 13), Row(0, 15, 18)})},
      {"OwnPatternWithLead", 101, 4, {3, 2}, 19, join({Row(0, 7, 9), Row(0, 16, 18)})},
      {"OwnPatternShort", 101, 0, {3, 2}, 4, Row(0, 0, 4)},
      {"PatternWithoutEntries", 102, 0, {}, 10, Row(0, 0, 10)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Make(40, 2);
    if (!c.pattern.empty()) {
      ASSERT_EQ(UI_uidsp_SetLineTypePattern(p, c.type, c.lead, static_cast<int32_t>(c.pattern.size()),
                                            c.pattern.data()),
                0);
    }
    UI_uidsp_SetLineType(p, c.type);
    const DSPoint line[2] = {{0, 0}, {c.length, 0}};
    EXPECT_EQ(UI_uidsp_DrawDSPolyline(1, p, 2, line), 0);
    EXPECT_EQ(Set(), c.want);
    UI_uidsp_DestroyAttributePacket(p);
    p = nullptr;
  }
}

// Runs check in a child process that must end within seconds with success:
// a dash walk that never moves along its line is ended by the alarm.
bool EndsAndHolds(const std::function<bool()> &check) {
  const pid_t child = fork();
  if (child == 0) {
    alarm(10);
    _exit(check() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(Raster, PatternsWhoseLeadCannotMoveTheWalkDrawSolidLines) {
  Make(40, 2);
  const uint8_t entries[2] = {5, 5};
  EXPECT_EQ(UI_uidsp_SetLineTypePattern(p, 101, -10, 2, entries), -1);
  ASSERT_EQ(UI_uidsp_SetLineTypePattern(p, 101, 0, 2, entries), 0);
  ASSERT_EQ(UI_uidsp_SetLineTypePattern(p, 102, INT_MAX, 2, entries), 0);
  // A negative lead written into the record itself, over a line with and
  // without a segment of length 0; and a lead as long as an int can be.
  p->patterns[0].lead = -10;
  const DSPoint straight[2] = {{0, 0}, {20, 0}};
  const DSPoint withPoint[3] = {{0, 0}, {0, 0}, {20, 0}};
  for (int32_t type : {101, 102}) {
    for (int n : {2, 3}) {
      SCOPED_TRACE(std::to_string(type) + " " + std::to_string(n));
      std::fill_n(img->pixels, 80, 0);
      UI_uidsp_SetLineType(p, type);
      EXPECT_TRUE(EndsAndHolds([&] {
        return UI_uidsp_DrawDSPolyline(1, p, n, n == 2 ? straight : withPoint) == 0 && Set() == Row(0, 0, 20);
      }));
    }
  }
}

TEST_F(Raster, LongDashedPolylinesAreDrawnInPieces) {
  // A dash of 250 pixels and a gap of 10 along a line of 299 pixels given as
  // 2393 points, 8 on each pixel: the first dash gathers 2001 points and is
  // drawn in pieces of 1024, each going on from the last one's end.
  Make(300, 2);
  const uint8_t pattern[2] = {250, 10};
  ASSERT_EQ(UI_uidsp_SetLineTypePattern(p, 101, 0, 2, pattern), 0);
  UI_uidsp_SetLineType(p, 101);
  std::vector<DSPoint> many;
  for (int i = 0; i <= 299 * 8; ++i) {
    many.push_back({i / 8, 0});
  }
  EXPECT_EQ(UI_uidsp_DrawDSPolyline(1, p, static_cast<int32_t>(many.size()), many.data()), 0);
  std::set<Pixel> want = Row(0, 0, 250);
  const std::set<Pixel> second = Row(0, 260, 299);
  want.insert(second.begin(), second.end());
  EXPECT_EQ(Set(), want);
}

TEST_F(Raster, MarkersAreFilledSquaresOfTheMarkerSize) {
  Make(12, 12);
  UI_uidsp_SetMarkerSize(p, 2);
  const DSPoint at[2] = {{3, 3}, {9, 8}};
  EXPECT_EQ(UI_uidsp_DrawDSPolymarker(1, p, 2, at), 0);
  std::set<Pixel> want = Box(2, 2, 4, 4);
  auto second = Box(8, 7, 10, 9);
  want.insert(second.begin(), second.end());
  EXPECT_EQ(Set(), want);
}

TEST_F(Raster, ArcsRunClockwiseFromTheStartAngle) {
  Make(50, 50);
  const DSRect box{0, 0, 40, 40};
  EXPECT_EQ(UI_uidsp_DrawDSArc(1, p, &box, 0.0f, static_cast<float>(M_PI / 2)), 0);
  EXPECT_EQ(At(40, 20), 5);  // start: angle 0 at the right
  EXPECT_TRUE(Near(20, 39));  // a quarter turn on: the bottom, so clockwise on the screen
  EXPECT_FALSE(Near(20, 1));
  EXPECT_FALSE(Near(1, 20));
  for (const Pixel &px : Set()) {
    const double r = std::hypot(px.first - 20, px.second - 20);
    EXPECT_NEAR(r, 20, 1.5) << px.first << "," << px.second;
    EXPECT_GE(px.first, 19);
    EXPECT_GE(px.second, 19);
  }
}

TEST_F(Raster, FullCirclesCloseAndAllThreeArcCallsDraw) {
  Make(60, 60);
  EXPECT_EQ(UI_uidsp_DrawDSCircle(1, p, 30, 30, 20), 0);
  EXPECT_EQ(At(50, 30), 5);
  EXPECT_TRUE(Near(10, 30));
  EXPECT_TRUE(Near(30, 10));
  EXPECT_TRUE(Near(30, 49));
  std::fill_n(img->pixels, 3600, 0);
  UI_uidsp_SetColor(p, 6);
  EXPECT_EQ(UI_uidsp_DrawDSCircularArc(1, p, 30, 30, 10, 0, M_PI, 1), 0);
  EXPECT_EQ(At(40, 30), 6);
  EXPECT_TRUE(Near(30, 39));  // clockwise: through the bottom
  EXPECT_FALSE(Near(30, 21));
}

TEST_F(Raster, ImagesAreScaledNearestNeighbour) {
  Make(8, 4);
  uint8_t src[6] = {1, 2, 3, 4, 5, 6};
  const DSImage image{3, 2, 0, 1, 0, src, 0, 0};
  const DSRect up{0, 0, 6, 4};
  EXPECT_EQ(UI_uidsp_DrawDSImage(1, p, &up, &image), 0);
  const int want[4][6] = {{1, 1, 2, 2, 3, 3}, {1, 1, 2, 2, 3, 3}, {4, 4, 5, 5, 6, 6}, {4, 4, 5, 5, 6, 6}};
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) {
      EXPECT_EQ(At(x, y), want[y][x]) << x << "," << y;
    }
  }
  const DSRect down{6, 0, 2, 1};
  UI_uidsp_DrawDSImage(1, p, &down, &image);
  EXPECT_EQ(At(6, 0), 1);
  EXPECT_EQ(At(7, 0), 2);  // column 3 x 1 / 2
  const DSRect off{-2, 3, 3, 2};
  EXPECT_EQ(UI_uidsp_DrawDSImage(1, p, &off, &image), 0);
  EXPECT_EQ(At(0, 3), 3);
}

TEST_F(Raster, ClearFillsTheWholeImageWithTheBackgroundPerDepth) {
  struct Case {
    int32_t depth;
    int32_t bg;
    uint8_t byte;
  };
  for (const Case &c : {Case{8, 7, 7}, Case{4, 3, 0x33}, Case{1, 1, 0}}) {
    SCOPED_TRACE(c.depth);
    Make(10, 3, c.depth);
    std::fill_n(img->pixels, img->rowLength * 3, 0xA5);
    UI_uidsp_SetBgColor(p, c.bg);
    EXPECT_EQ(UI_uidsp_ClearDrawingCanvas(1, p), 0);
    for (int i = 0; i < img->rowLength * 3; ++i) {
      EXPECT_EQ(img->pixels[i], c.byte);
    }
    UI_uidsp_DestroyAttributePacket(p);
    p = nullptr;
  }
}

TEST_F(Raster, DepthOneSetsBitsWhateverTheColourAndDepthFourPacksNibbles) {
  Make(10, 2, 1);
  UI_uidsp_SetColor(p, 0);
  UI_uidsp_DrawDSLine(1, p, 0, 0, 8, 0);
  EXPECT_EQ(img->pixels[0], 0xFF);
  EXPECT_EQ(img->pixels[1], 0x80);
  EXPECT_EQ(img->pixels[2], 0x00);
  UI_uidsp_DestroyAttributePacket(p);
  Make(5, 1, 4);
  UI_uidsp_SetColor(p, 0x1C);
  UI_uidsp_DrawDSLine(1, p, 1, 0, 2, 0);
  EXPECT_EQ(img->pixels[0], 0x0C);
  EXPECT_EQ(img->pixels[1], 0xC0);
}

TEST_F(Raster, TextPixelsAndIconsAreRefusedWithError2) {
  Make(4, 4);
  const DSRect r{0, 0, 4, 4};
  EXPECT_EQ(UI_uidsp_DrawDSText(1, p, &r, "a", 1), -1);
  uint16_t w = 0;
  uint16_t h = 0;
  EXPECT_EQ(UI_uidsp_GetTextExtent(1, p, "a", &w, &h), -1);
  int32_t index = 0;
  EXPECT_EQ(UI_uidsp_GetDSPixel(1, p, 0, 0, &index, nullptr, nullptr, nullptr), -1);
  uint32_t count = 0;
  QueryErrors(1, &count);
  EXPECT_EQ(count, 3u);
}

}  // namespace
