// Painting pixels: the binary (ROP2) and ternary (ROP3) raster operations in
// each pixel format, the paint of pens and brushes (solid colours, hatches,
// bitmap patterns), and the loops that fill runs and rectangles through a
// canvas clip. Every shape of the layer ends here as a list of runs.
//
// On the palette format the operations combine palette indexes, as an 8-bit
// device combines its pixels: inverting a colour gives the system entry at
// the inverted index, so XOR twice restores every pixel exactly.
#include <algorithm>

#include "platform/gdi/gdi.h"

namespace plat::gdi {

namespace {

inline uint32_t rop2_bits(int rop2, uint32_t p, uint32_t d) {
  switch (rop2) {
    case R2_BLACK: return 0;
    case R2_NOTMERGEPEN: return ~(p | d);
    case R2_MASKNOTPEN: return ~p & d;
    case R2_NOTCOPYPEN: return ~p;
    case R2_MASKPENNOT: return p & ~d;
    case R2_NOT: return ~d;
    case R2_XORPEN: return p ^ d;
    case R2_NOTMASKPEN: return ~(p & d);
    case R2_MASKPEN: return p & d;
    case R2_NOTXORPEN: return ~(p ^ d);
    case R2_NOP: return d;
    case R2_MERGENOTPEN: return ~p | d;
    case R2_COPYPEN: return p;
    case R2_MERGEPENNOT: return p | ~d;
    case R2_MERGEPEN: return p | d;
    case R2_WHITE: return ~0u;
    default: return p;
  }
}

// The ternary operation of a raster code: bit i of the code is the result
// for pattern bit (i & 4), source bit (i & 2) and destination bit (i & 1).
inline uint32_t rop3_bits(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
  switch (code) {
    case 0x00: return 0;
    case 0xFF: return ~0u;
    case 0xCC: return s;
    case 0xF0: return p;
    case 0xAA: return d;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x66: return s ^ d;
    case 0x5A: return p ^ d;
    case 0x55: return ~d;
    case 0x33: return ~s;
    case 0xC0: return p & s;
    case 0xBB: return ~s | d;
    case 0x44: return s & ~d;
    case 0x11: return ~(s | d);
    case 0xFB: return p | ~s | d;
    default: break;
  }
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i) {
    if (((code >> i) & 1) == 0) continue;
    r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return r;
}

inline int32_t wrap(int32_t v, int32_t m) {
  int32_t r = v % m;
  return r < 0 ? r + m : r;
}

void fill_span(Canvas &c, const Paint &p, int32_t y, int32_t x0, int32_t x1) {
  uint32_t *row = c.row(y);
  c.touch(x0, y, x1, y + 1);
  if (p.solid) {
    if (p.rop2 == R2_COPYPEN) {
      std::fill(row + x0, row + x1, p.color.rgb);
      return;
    }
    if (p.rop2 == R2_NOP) return;
    if (c.format != Format::Pal8) {
      for (int32_t x = x0; x < x1; ++x) row[x] = rop2_bits(p.rop2, p.color.rgb, row[x]) & 0xFFFFFF;
      return;
    }
    for (int32_t x = x0; x < x1; ++x) row[x] = rop2_pixel(c.format, p.rop2, p.color, row[x]);
    return;
  }
  int32_t py = wrap(y - p.oy, p.ph);
  const Pixel *prow = p.pattern.data() + static_cast<size_t>(py) * p.pw;
  const uint8_t *mrow = p.mask.empty() ? nullptr : p.mask.data() + static_cast<size_t>(py) * p.pw;
  int32_t px = wrap(x0 - p.ox, p.pw);
  for (int32_t x = x0; x < x1; ++x) {
    if (mrow == nullptr || mrow[px] != 0) row[x] = rop2_pixel(c.format, p.rop2, prow[px], row[x]);
    if (++px == p.pw) px = 0;
  }
}

// The band of the clip holding row y, or null.
const Band *band_at(const Region &clip, int32_t y) {
  const std::vector<Band> &bands = clip.bands();
  auto it = std::upper_bound(bands.begin(), bands.end(), y, [](int32_t v, const Band &b) { return v < b.bottom; });
  if (it == bands.end() || it->top > y) return nullptr;
  return &*it;
}

const uint8_t kHatch[6][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF},  // HS_HORIZONTAL
    {0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01},  // HS_VERTICAL (rightmost column)
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // HS_FDIAGONAL
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // HS_BDIAGONAL
    {0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0xFF},  // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // HS_DIAGCROSS
};

}  // namespace

void Canvas::touch(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (dirty.left >= dirty.right || dirty.top >= dirty.bottom) {
    dirty = {x0, y0, x1, y1};
    return;
  }
  dirty.left = std::min(dirty.left, x0);
  dirty.top = std::min(dirty.top, y0);
  dirty.right = std::max(dirty.right, x1);
  dirty.bottom = std::max(dirty.bottom, y1);
}

uint32_t rop2_pixel(Format format, int rop2, const Pixel &src, uint32_t dst) {
  if (format != Format::Pal8) return rop2_bits(rop2, src.rgb, dst) & 0xFFFFFF;
  if (rop2 == R2_COPYPEN) return src.rgb;
  if (rop2 == R2_NOP) return dst;
  uint8_t i = static_cast<uint8_t>(rop2_bits(rop2, src.index, system_index_of(dst)));
  return system_palette()[i];
}

uint32_t rop3_pixel(Format format, uint8_t code, const Pixel &pat, uint32_t src, uint32_t dst) {
  if (format != Format::Pal8) return rop3_bits(code, pat.rgb, src, dst) & 0xFFFFFF;
  uint8_t i = static_cast<uint8_t>(
      rop3_bits(code, pat.index, system_index_of(src), system_index_of(dst)));
  return system_palette()[i];
}

void paint_runs(Canvas &c, const Paint &p, const std::vector<Run> &runs) {
  if (!p.solid && (p.pw <= 0 || p.ph <= 0)) return;
  for (const Run &r : runs) {
    int32_t y = r.y + c.org.y;
    int32_t x0 = r.x0 + c.org.x, x1 = r.x1 + c.org.x;
    if (x0 >= x1) continue;
    const Band *band = band_at(c.clip, y);
    if (band == nullptr) continue;
    for (const Span &s : band->spans) {
      if (s.left >= x1) break;
      int32_t a = std::max(x0, s.left), b = std::min(x1, s.right);
      if (a < b) fill_span(c, p, y, a, b);
    }
  }
}

void paint_rect(Canvas &c, const Paint &p, const RECT &r) {
  if (!p.solid && (p.pw <= 0 || p.ph <= 0)) return;
  int32_t left = r.left + c.org.x, right = r.right + c.org.x;
  int32_t top = r.top + c.org.y, bottom = r.bottom + c.org.y;
  if (left >= right || top >= bottom) return;
  for (const Band &band : c.clip.bands()) {
    if (band.bottom <= top) continue;
    if (band.top >= bottom) break;
    int32_t y0 = std::max(top, band.top), y1 = std::min(bottom, band.bottom);
    for (const Span &s : band.spans) {
      if (s.left >= right) break;
      int32_t a = std::max(left, s.left), b = std::min(right, s.right);
      if (a >= b) continue;
      for (int32_t y = y0; y < y1; ++y) fill_span(c, p, y, a, b);
    }
  }
}

void normalize_runs(std::vector<Run> &runs) {
  runs.erase(std::remove_if(runs.begin(), runs.end(), [](const Run &r) { return r.x0 >= r.x1; }), runs.end());
  auto before = [](const Run &a, const Run &b) { return a.y != b.y ? a.y < b.y : a.x0 < b.x0; };
  // Shapes mostly produce their runs in order already, or in reverse.
  if (!std::is_sorted(runs.begin(), runs.end(), before)) {
    std::reverse(runs.begin(), runs.end());
    if (!std::is_sorted(runs.begin(), runs.end(), before)) std::sort(runs.begin(), runs.end(), before);
  }
  size_t out = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    if (out > 0 && runs[out - 1].y == runs[i].y && runs[i].x0 <= runs[out - 1].x1) {
      runs[out - 1].x1 = std::max(runs[out - 1].x1, runs[i].x1);
    } else {
      runs[out++] = runs[i];
    }
  }
  runs.resize(out);
}

std::vector<Run> runs_of_region(const Region &region) {
  std::vector<Run> runs;
  for (const Band &band : region.bands())
    for (int32_t y = band.top; y < band.bottom; ++y)
      for (const Span &s : band.spans) runs.push_back({y, s.left, s.right});
  return runs;
}

Region region_of_runs(std::vector<Run> runs) {
  normalize_runs(runs);
  // Rows with equal spans become one band; bands are then merged pairwise,
  // so the cost grows as n log n rather than with the square of the rows.
  std::vector<Region> parts;
  size_t i = 0;
  while (i < runs.size()) {
    size_t j = i;
    while (j < runs.size() && runs[j].y == runs[i].y) ++j;
    size_t k = j;
    int32_t bottom = runs[i].y + 1;
    // Extend over following rows with identical spans.
    while (k < runs.size() && runs[k].y == bottom) {
      size_t m = k;
      while (m < runs.size() && runs[m].y == bottom) ++m;
      bool same = (m - k) == (j - i);
      for (size_t q = 0; same && q < j - i; ++q)
        same = runs[k + q].x0 == runs[i + q].x0 && runs[k + q].x1 == runs[i + q].x1;
      if (!same) break;
      ++bottom;
      k = m;
    }
    Region band;
    for (size_t q = i; q < j; ++q) band |= Region(runs[q].x0, runs[i].y, runs[q].x1, bottom);
    parts.push_back(std::move(band));
    i = k;
  }
  while (parts.size() > 1) {
    std::vector<Region> next;
    for (size_t q = 0; q + 1 < parts.size(); q += 2) next.push_back(Region::combine(parts[q], parts[q + 1], RegionOp::Or));
    if (parts.size() % 2) next.push_back(std::move(parts.back()));
    parts.swap(next);
  }
  return parts.empty() ? Region() : std::move(parts.front());
}

Paint solid_paint(DC &dc, Canvas &canvas, COLORREF color, int rop2) {
  Paint p;
  p.rop2 = rop2;
  p.solid = true;
  p.color = resolve_color(&dc, canvas.format, color);
  return p;
}

std::optional<Paint> brush_paint(DC &dc, Canvas &canvas, Brush *brush, int rop2) {
  if (brush == nullptr || brush->style == BS_NULL) return std::nullopt;
  if (brush->dc_brush) return solid_paint(dc, canvas, dc.s.dc_brush_color, rop2);
  switch (brush->style) {
    case BS_SOLID:
      return solid_paint(dc, canvas, brush->color, rop2);
    case BS_HATCHED: {
      Paint p;
      p.rop2 = rop2;
      p.solid = false;
      p.pw = p.ph = 8;
      Pixel fg = resolve_color(&dc, canvas.format, brush->color);
      Pixel bg = resolve_color(&dc, canvas.format, dc.s.bk_color);
      int h = brush->hatch >= 0 && brush->hatch <= HS_DIAGCROSS ? brush->hatch : 0;
      bool opaque = dc.s.bk_mode == OPAQUE;
      p.pattern.resize(64);
      if (!opaque) p.mask.resize(64);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
          bool on = (kHatch[h][y] >> (7 - x)) & 1;
          p.pattern[y * 8 + x] = on ? fg : bg;
          if (!opaque) p.mask[y * 8 + x] = on ? 1 : 0;
        }
      p.ox = dc.s.brush_org.x + canvas.org.x;
      p.oy = dc.s.brush_org.y + canvas.org.y;
      return p;
    }
    case BS_PATTERN:
    case BS_DIBPATTERN:
    case BS_DIBPATTERNPT: {
      const Image &img = brush->pattern;
      if (img.width <= 0 || img.height <= 0) return std::nullopt;
      Paint p;
      p.rop2 = rop2;
      p.solid = false;
      p.pw = img.width;
      p.ph = img.height;
      p.pattern.resize(img.px.size());
      if (img.format == Format::Mono) {
        // A monochrome pattern paints its black bits in the text colour and
        // its white bits in the background colour of the DC.
        Pixel fg = resolve_color(&dc, canvas.format, dc.s.text_color);
        Pixel bg = resolve_color(&dc, canvas.format, dc.s.bk_color);
        for (size_t i = 0; i < img.px.size(); ++i) p.pattern[i] = img.px[i] ? bg : fg;
      } else {
        for (size_t i = 0; i < img.px.size(); ++i) p.pattern[i] = pixel_of(canvas.format, img.px[i]);
      }
      p.ox = dc.s.brush_org.x + canvas.org.x;
      p.oy = dc.s.brush_org.y + canvas.org.y;
      return p;
    }
    default:
      return solid_paint(dc, canvas, brush->color, rop2);
  }
}

}  // namespace plat::gdi
