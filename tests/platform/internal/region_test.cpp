// Region arithmetic: canonical bands, the four combine operations, hit tests.
#include <gtest/gtest.h>

#include "platform/internal/region.h"

using plat::Region;
using plat::RegionOp;

namespace {

bool same_rect(const RECT &a, const RECT &b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Counts pixels by probing, independent of the band representation.
int pixel_count(const Region &r, int w, int h) {
  int n = 0;
  for (int y = -2; y < h; ++y)
    for (int x = -2; x < w; ++x) n += r.contains(x, y) ? 1 : 0;
  return n;
}

}  // namespace

TEST(Region, EmptyAndInvertedRectanglesAreEmpty) {
  EXPECT_TRUE(Region(5, 5, 5, 10).empty());
  EXPECT_TRUE(Region(5, 10, 8, 2).empty());
  EXPECT_TRUE(same_rect(Region().bounds(), RECT{0, 0, 0, 0}));
}

TEST(Region, RectangleIsHalfOpen) {
  Region r(1, 2, 4, 6);
  EXPECT_TRUE(r.contains(1, 2));
  EXPECT_TRUE(r.contains(3, 5));
  EXPECT_FALSE(r.contains(4, 5));
  EXPECT_FALSE(r.contains(3, 6));
  EXPECT_EQ(pixel_count(r, 10, 10), 12);
}

struct CombineCase {
  const char *name;
  RegionOp op;
  int pixels;
  size_t rects;
};

class RegionCombine : public ::testing::TestWithParam<CombineCase> {};

// Two 10x10 squares overlapping in a 5x5 corner.
TEST_P(RegionCombine, OverlappingSquares) {
  const CombineCase &c = GetParam();
  Region a(0, 0, 10, 10), b(5, 5, 15, 15);
  Region r = Region::combine(a, b, c.op);
  EXPECT_EQ(pixel_count(r, 20, 20), c.pixels) << c.name;
  EXPECT_EQ(r.rect_count(), c.rects) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Ops, RegionCombine,
                         ::testing::Values(CombineCase{"and", RegionOp::And, 25, 1},
                                           CombineCase{"or", RegionOp::Or, 175, 3},
                                           CombineCase{"xor", RegionOp::Xor, 150, 4},
                                           CombineCase{"diff", RegionOp::Diff, 75, 2}));

TEST(Region, AdjacentRectanglesCoalesce) {
  Region r(0, 0, 5, 5);
  r |= Region(5, 0, 10, 5);  // side by side: one span
  r |= Region(0, 5, 10, 8);  // below with equal span: one band
  EXPECT_EQ(r.rect_count(), 1u);
  EXPECT_EQ(r, Region(0, 0, 10, 8));
}

TEST(Region, HoleThenFillIsCanonical) {
  Region r(0, 0, 10, 10);
  r -= Region(3, 3, 6, 6);
  EXPECT_FALSE(r.contains(4, 4));
  EXPECT_TRUE(r.intersects(RECT{2, 2, 4, 4}));
  EXPECT_FALSE(r.intersects(RECT{3, 3, 6, 6}));
  r |= Region(3, 3, 6, 6);
  EXPECT_EQ(r, Region(0, 0, 10, 10));
}

TEST(Region, OffsetMovesEveryBand) {
  Region r(0, 0, 2, 2);
  r |= Region(4, 4, 6, 6);
  r.offset(10, -1);
  EXPECT_TRUE(same_rect(r.bounds(), RECT{10, -1, 16, 5}));
  EXPECT_TRUE(r.contains(14, 3));
  EXPECT_FALSE(r.contains(4, 4));
}

TEST(Region, ManyHolesStayExact) {
  Region r(0, 0, 1000, 1000);
  for (int i = 0; i < 100; ++i) r -= Region(i * 10, i * 10, i * 10 + 5, i * 10 + 5);
  EXPECT_EQ(pixel_count(r, 100, 100), 100 * 100 - 10 * 25);  // ten holes fall in the probed square
  EXPECT_EQ(r.rect_count(), 1u + 99 * 2 + 100);  // hole bands (the first has no left span) and full bands
}

// Every operation on operands the bounds alone decide (an empty operand,
// disjoint or touching bounds, one rectangle holding the other, a rectangle
// in the other's hole, equal operands) and on operands that need the sweep
// gives, pixel by pixel, what the operation means, and exactly the bands of
// the plain sweep (the canonical form).
TEST(Region, CombinationsDecidedByBoundsMatchTheirMeaningAndTheSweep) {
  Region ring(10, 10, 30, 30);
  ring -= Region(15, 15, 25, 25);
  Region two_bands(10, 10, 30, 20);
  two_bands |= Region(12, 20, 28, 30);  // its bounds are the 10..30 square
  Region side_by_side(0, 0, 8, 8);
  side_by_side |= Region(40, 0, 48, 8);  // two spans, bounds 0..48
  const Region operands[] = {Region(),
                             Region(10, 10, 30, 30),
                             Region(12, 12, 20, 20),
                             Region(16, 16, 24, 24),  // in the ring's hole
                             Region(40, 40, 50, 50),
                             Region(30, 10, 40, 30),  // touches the square's right edge
                             Region(10, 30, 30, 34),  // touches its bottom edge
                             Region(0, 0, 60, 60),
                             Region(9, 9, 31, 31),
                             ring,
                             two_bands,
                             side_by_side};
  const RegionOp ops[] = {RegionOp::And, RegionOp::Or, RegionOp::Xor, RegionOp::Diff};
  for (const Region &a : operands)
    for (const Region &b : operands)
      for (RegionOp op : ops) {
        const Region r = Region::combine(a, b, op);
        for (int y = -1; y < 62; ++y)
          for (int x = -1; x < 62; ++x) {
            const bool in_a = a.contains(x, y), in_b = b.contains(x, y);
            const bool want = op == RegionOp::And   ? in_a && in_b
                              : op == RegionOp::Or  ? in_a || in_b
                              : op == RegionOp::Xor ? in_a != in_b
                                                    : in_a && !in_b;
            ASSERT_EQ(r.contains(x, y), want) << static_cast<int>(op) << " at " << x << "," << y;
          }
        ASSERT_EQ(r, Region::sweep(a, b, op)) << static_cast<int>(op);
      }
}

// Clip and damage regions as windows make them: a rectangle, then many
// rectangles taken away or added. Each step's shortcut result is the sweep's.
TEST(Region, ChainsOfCombinationsKeepTheSweepsBands) {
  uint32_t seed = 12345;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<uint32_t>(n));
  };
  const RegionOp ops[] = {RegionOp::And, RegionOp::Or, RegionOp::Xor, RegionOp::Diff};
  for (int chain = 0; chain < 40; ++chain) {
    Region r(next(20), next(20), 20 + next(80), 20 + next(80));
    for (int step = 0; step < 30; ++step) {
      const int x = next(100) - 10, y = next(100) - 10;
      Region piece(x, y, x + 1 + next(next(3) == 0 ? 120 : 25), y + 1 + next(next(3) == 0 ? 120 : 25));
      if (next(4) == 0) piece |= Region(x + 30, y, x + 40, y + 10);
      const RegionOp op = ops[next(4)];
      const Region want = Region::sweep(r, piece, op);
      r = Region::combine(r, piece, op);
      ASSERT_EQ(r, want) << "chain " << chain << " step " << step << " op " << static_cast<int>(op);
    }
  }
}
