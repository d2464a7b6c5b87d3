// Regions as the platform layer keeps them inside: a set of pixels made of
// horizontal bands, each band a sorted list of disjoint x intervals. Update
// regions of windows, visible regions for clipping and GDI region objects all
// use this one type.
//
// Coordinates are half-open: a band [top, bottom) holds spans [left, right).
// Regions are always kept in canonical form (no empty bands or spans, bands
// sorted and not touching with equal spans), so two equal pixel sets compare
// equal.
#ifndef PLATFORM_INTERNAL_REGION_H
#define PLATFORM_INTERNAL_REGION_H

#include <cstdint>
#include <vector>

#include "platform/windef.h"

namespace plat {

struct Span {
  int32_t left;
  int32_t right;
  bool operator==(const Span &) const = default;
};

struct Band {
  int32_t top;
  int32_t bottom;
  std::vector<Span> spans;
  bool operator==(const Band &) const = default;
};

enum class RegionOp { And, Or, Xor, Diff };

class Region {
 public:
  Region() = default;
  // A rectangle region; an empty or inverted rectangle gives the empty region.
  explicit Region(const RECT &rect);
  Region(int32_t left, int32_t top, int32_t right, int32_t bottom);

  bool empty() const { return bands_.empty(); }
  // The smallest rectangle holding every pixel; all zero when empty.
  RECT bounds() const;
  bool contains(int32_t x, int32_t y) const;
  // True when some pixel of rect lies in the region.
  bool intersects(const RECT &rect) const;
  // The region as disjoint rectangles, top to bottom, left to right.
  std::vector<RECT> rects() const;
  // Number of rectangles rects() would give.
  size_t rect_count() const;
  const std::vector<Band> &bands() const { return bands_; }

  void offset(int32_t dx, int32_t dy);
  void clear() { bands_.clear(); }

  static Region combine(const Region &a, const Region &b, RegionOp op);
  // The band sweep alone, without the shortcuts combine takes where the
  // operands' bounds decide the result: both give the same region.
  static Region sweep(const Region &a, const Region &b, RegionOp op);
  Region &operator&=(const Region &other) { return *this = combine(*this, other, RegionOp::And); }
  Region &operator|=(const Region &other) { return *this = combine(*this, other, RegionOp::Or); }
  Region &operator^=(const Region &other) { return *this = combine(*this, other, RegionOp::Xor); }
  Region &operator-=(const Region &other) { return *this = combine(*this, other, RegionOp::Diff); }

  bool operator==(const Region &) const = default;

 private:
  // The result of a combination that the operands' bounds decide (an empty
  // operand, disjoint bounds, a rectangle holding the other): true with it
  // in out; false when the bands must be swept.
  static bool combine_trivially(const Region &a, const Region &b, RegionOp op, Region *out);

  std::vector<Band> bands_;
};

}  // namespace plat

#endif
