// Pixel surfaces: resizing keeps the pixels both sizes share and fills the
// new ones, and damage turns into one bounding rectangle once it holds many.
#include <gtest/gtest.h>

#include "platform/internal/surface.h"

using plat::Region;
using plat::Surface;

namespace {

// A surface of w x h whose pixel (x, y) holds y * 1000 + x, drawn as
// drawing calls draw: with the rectangle they changed added to the damage.
Surface Numbered(int w, int h) {
  Surface s;
  s.resize(w, h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.row(y)[x] = static_cast<uint32_t>(y * 1000 + x);
  s.add_damage(RECT{0, 0, w, h});
  return s;
}

}  // namespace

TEST(Surface, ResizingKeepsSharedPixelsAndFillsTheRest) {
  const struct {
    int w, h;
  } sizes[] = {{9, 7},  {11, 7}, {10, 5}, {10, 9}, {4, 3},  {13, 12}, {4, 12},
               {13, 3}, {1, 30}, {40, 1}, {0, 0},  {10, 0}, {0, 9}};
  for (const auto &size : sizes) {
    SCOPED_TRACE(testing::Message() << size.w << "x" << size.h);
    Surface s = Numbered(10, 7);
    s.resize(size.w, size.h, 0xABCDEF);
    ASSERT_EQ(s.width, size.w);
    ASSERT_EQ(s.height, size.h);
    ASSERT_EQ(s.pixels.size(), static_cast<size_t>(size.w) * size.h);
    for (int y = 0; y < size.h; ++y)
      for (int x = 0; x < size.w; ++x) {
        const uint32_t want = x < 10 && y < 7 ? static_cast<uint32_t>(y * 1000 + x) : 0xABCDEFu;
        ASSERT_EQ(s.row(y)[x], want) << x << "," << y;
      }
    EXPECT_EQ(s.damage, Region(0, 0, size.w, size.h));
  }
}

TEST(Surface, ManyDamagedRectanglesBecomeTheirBounds) {
  Surface s = Numbered(400, 300);
  s.damage.clear();
  s.add_damage(RECT{10, 10, 20, 20});
  s.add_damage(RECT{50, 10, 60, 20});
  EXPECT_EQ(s.damage.rect_count(), 2u);  // a few stay exact
  for (int i = 0; i < 40; ++i) s.add_damage(RECT{i * 8, 100 + (i % 3) * 20, i * 8 + 4, 104 + (i % 3) * 20});
  EXPECT_EQ(s.damage, Region(0, 10, 316, 144));
  s.add_damage(RECT{390, 290, 395, 295});
  s.add_damage(RECT{5, 5, 5, 9});  // empty: nothing
  EXPECT_EQ(s.damage, Region(0, 10, 395, 295));
  // Presented: exact again.
  s.damage.clear();
  s.add_damage(RECT{1, 1, 2, 2});
  s.add_damage(RECT{8, 8, 9, 9});
  EXPECT_EQ(s.damage.rect_count(), 2u);
}

// A surface nobody drew on holds its fill wherever it is sized; one filled
// otherwise keeps what both sizes share; a drawing ends the blank state.
TEST(Surface, ABlankSurfaceStaysItsFillThroughEveryResize) {
  Surface s;
  s.resize(10, 7, 0x123456);
  const struct {
    int w, h;
    uint32_t fill;
  } steps[] = {{9, 7, 0x123456}, {12, 9, 0x123456}, {3, 20, 0x123456}, {30, 2, 0x123456}, {0, 0, 0x123456},
               {8, 8, 0x123456}, {10, 10, 0xABCDEF}, {12, 12, 0xABCDEF}};
  for (const auto &step : steps) {
    SCOPED_TRACE(testing::Message() << step.w << "x" << step.h);
    s.resize(step.w, step.h, step.fill);
    ASSERT_EQ(s.pixels.size(), static_cast<size_t>(step.w) * step.h);
    for (int y = 0; y < step.h; ++y)
      for (int x = 0; x < step.w; ++x) {
        // Sized with another fill, the shared 8 x 8 pixels keep the first.
        const uint32_t want = step.fill == 0xABCDEF && x < 8 && y < 8 ? 0x123456u : step.fill;
        ASSERT_EQ(s.row(y)[x], want) << x << "," << y;
      }
    EXPECT_EQ(s.damage, Region(0, 0, step.w, step.h));
  }
  Surface d;
  d.resize(4, 4, 0);
  d.row(1)[2] = 77;
  d.add_damage(RECT{2, 1, 3, 2});
  d.resize(6, 5, 0);
  EXPECT_EQ(d.row(1)[2], 77u);
  EXPECT_EQ(d.row(2)[1], 0u);
}
