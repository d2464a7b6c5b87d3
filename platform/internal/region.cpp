// Banded region arithmetic. Every operation walks the y breakpoints of both
// operands once; in each strip between breakpoints the two span lists are
// merged by a sweep over their x edges, and a strip whose spans equal the
// previous band's (and touches it) extends that band.
#include "platform/internal/region.h"

#include <algorithm>
#include <climits>

namespace plat {

namespace {

bool keep(bool in_a, bool in_b, RegionOp op) {
  switch (op) {
    case RegionOp::And: return in_a && in_b;
    case RegionOp::Or: return in_a || in_b;
    case RegionOp::Xor: return in_a != in_b;
    case RegionOp::Diff: return in_a && !in_b;
  }
  return false;
}

// The spans of region bands covering the strip starting at y, or null. The
// cursor only moves forward because strips are visited top to bottom.
const std::vector<Span> *spans_at(const std::vector<Band> &bands, size_t &cursor, int32_t y) {
  while (cursor < bands.size() && bands[cursor].bottom <= y) ++cursor;
  if (cursor < bands.size() && bands[cursor].top <= y) return &bands[cursor].spans;
  return nullptr;
}

void merge_spans(const std::vector<Span> *a, const std::vector<Span> *b, RegionOp op,
                 std::vector<Span> &out) {
  static const std::vector<Span> none;
  const std::vector<Span> &sa = a != nullptr ? *a : none;
  const std::vector<Span> &sb = b != nullptr ? *b : none;
  size_t ia = 0, ib = 0;
  bool in_a = false, in_b = false;
  bool inside = false;
  int32_t start = 0;
  // Sweep the x edges of both lists in order; each edge toggles one operand.
  while (ia < sa.size() * 2 || ib < sb.size() * 2) {
    int32_t xa = ia < sa.size() * 2 ? ((ia & 1) ? sa[ia / 2].right : sa[ia / 2].left) : INT32_MAX;
    int32_t xb = ib < sb.size() * 2 ? ((ib & 1) ? sb[ib / 2].right : sb[ib / 2].left) : INT32_MAX;
    int32_t x = std::min(xa, xb);
    if (xa == x) {
      in_a = !in_a;
      ++ia;
    }
    if (xb == x) {
      in_b = !in_b;
      ++ib;
    }
    bool now = keep(in_a, in_b, op);
    if (now && !inside) {
      start = x;
    } else if (!now && inside && x > start) {
      if (!out.empty() && out.back().right == start)
        out.back().right = x;
      else
        out.push_back({start, x});
    }
    inside = now;
  }
}

}  // namespace

Region::Region(const RECT &rect) : Region(rect.left, rect.top, rect.right, rect.bottom) {}

Region::Region(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (left < right && top < bottom) bands_.push_back({top, bottom, {{left, right}}});
}

RECT Region::bounds() const {
  RECT r{0, 0, 0, 0};
  if (bands_.empty()) return r;
  r.top = bands_.front().top;
  r.bottom = bands_.back().bottom;
  r.left = INT32_MAX;
  r.right = INT32_MIN;
  for (const Band &band : bands_) {
    r.left = std::min(r.left, band.spans.front().left);
    r.right = std::max(r.right, band.spans.back().right);
  }
  return r;
}

bool Region::contains(int32_t x, int32_t y) const {
  for (const Band &band : bands_) {
    if (y < band.top) return false;
    if (y >= band.bottom) continue;
    for (const Span &span : band.spans) {
      if (x < span.left) return false;
      if (x < span.right) return true;
    }
    return false;
  }
  return false;
}

bool Region::intersects(const RECT &rect) const {
  if (rect.left >= rect.right || rect.top >= rect.bottom) return false;
  for (const Band &band : bands_) {
    if (band.bottom <= rect.top) continue;
    if (band.top >= rect.bottom) return false;
    for (const Span &span : band.spans)
      if (span.left < rect.right && span.right > rect.left) return true;
  }
  return false;
}

std::vector<RECT> Region::rects() const {
  std::vector<RECT> out;
  out.reserve(rect_count());
  for (const Band &band : bands_)
    for (const Span &span : band.spans) out.push_back({span.left, band.top, span.right, band.bottom});
  return out;
}

size_t Region::rect_count() const {
  size_t n = 0;
  for (const Band &band : bands_) n += band.spans.size();
  return n;
}

void Region::offset(int32_t dx, int32_t dy) {
  for (Band &band : bands_) {
    band.top += dy;
    band.bottom += dy;
    for (Span &span : band.spans) {
      span.left += dx;
      span.right += dx;
    }
  }
}

namespace {

bool is_rect(const std::vector<Band> &bands) {
  return bands.size() == 1 && bands.front().spans.size() == 1;
}

bool disjoint(const RECT &a, const RECT &b) {
  return a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
}

bool holds(const RECT &outer, const RECT &inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
         outer.bottom >= inner.bottom;
}

}  // namespace

bool Region::combine_trivially(const Region &a, const Region &b, RegionOp op, Region *out) {
  // Clipping and damage combine many small rectangles: the cases decided by
  // the bounds alone skip the sweep.
  if (a.empty() || b.empty()) {
    if (op == RegionOp::And)
      *out = Region();
    else if (op == RegionOp::Diff)
      *out = a;
    else
      *out = a.empty() ? b : a;
    return true;
  }
  const RECT ba = a.bounds(), bb = b.bounds();
  if (disjoint(ba, bb)) {
    if (op == RegionOp::And)
      *out = Region();
    else if (op == RegionOp::Diff)
      *out = a;
    else
      return false;  // the sweep joins them
    return true;
  }
  if (op == RegionOp::And) {
    if (is_rect(b.bands_) && holds(bb, ba)) return *out = a, true;
    if (is_rect(a.bands_) && holds(ba, bb)) return *out = b, true;
  } else if (op == RegionOp::Or) {
    if (is_rect(a.bands_) && holds(ba, bb)) return *out = a, true;
    if (is_rect(b.bands_) && holds(bb, ba)) return *out = b, true;
  } else if (op == RegionOp::Diff) {
    if (is_rect(b.bands_) && holds(bb, ba)) return *out = Region(), true;
  }
  return false;
}

Region Region::combine(const Region &a, const Region &b, RegionOp op) {
  Region quick;
  if (combine_trivially(a, b, op, &quick)) return quick;
  return sweep(a, b, op);
}

Region Region::sweep(const Region &a, const Region &b, RegionOp op) {
  std::vector<int32_t> ys;
  ys.reserve((a.bands_.size() + b.bands_.size()) * 2);
  for (const Band &band : a.bands_) {
    ys.push_back(band.top);
    ys.push_back(band.bottom);
  }
  for (const Band &band : b.bands_) {
    ys.push_back(band.top);
    ys.push_back(band.bottom);
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

  Region out;
  size_t ca = 0, cb = 0;
  std::vector<Span> spans;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    int32_t top = ys[i], bottom = ys[i + 1];
    spans.clear();
    merge_spans(spans_at(a.bands_, ca, top), spans_at(b.bands_, cb, top), op, spans);
    if (spans.empty()) continue;
    if (!out.bands_.empty() && out.bands_.back().bottom == top && out.bands_.back().spans == spans)
      out.bands_.back().bottom = bottom;
    else
      out.bands_.push_back({top, bottom, spans});
  }
  return out;
}

}  // namespace plat
