// Block transfers: PatBlt, BitBlt, StretchBlt, StretchDIBits and
// SetDIBitsToDevice, with every ternary raster operation and the four
// stretch modes.
//
// Colours cross formats as the system converts them: a monochrome source
// paints its black pixels in the destination's text colour and its white
// pixels in its background colour; a colour source on a monochrome
// destination becomes white where it equals the source DC's background
// colour and black elsewhere. Shrinking combines the dropped pixels by AND
// (BLACKONWHITE), OR (WHITEONBLACK) or averages them (HALFTONE);
// COLORONCOLOR drops them.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/gdi/dib.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/metafile.h"
#include "platform/internal/dcbridge.h"

using namespace plat;
using namespace plat::gdi;

namespace {

// A source of a transfer: a rectangle of width x height pixels, of which
// only the part [ax, ax + aw) x [ay, ay + ah) holds pixels (what the source
// DC can show); pixels outside it, or marked invalid, are not transferred.
struct Source {
  int32_t width = 0;
  int32_t height = 0;
  int32_t ax = 0, ay = 0, aw = 0, ah = 0;
  std::vector<uint32_t> px;    // aw x ah
  std::vector<uint8_t> valid;  // aw x ah; empty: every pixel valid
  Format format = Format::Rgb;
  uint32_t bk = 0xFFFFFF;  // background colour of the source DC, as a source pixel
  bool get(int32_t x, int32_t y, uint32_t &v) const {
    x -= ax;
    y -= ay;
    if (x < 0 || y < 0 || x >= aw || y >= ah) return false;
    size_t at = static_cast<size_t>(y) * aw + x;
    if (!valid.empty() && !valid[at]) return false;
    v = px[at];
    return true;
  }
  // True when [x0, x1) of row y are all there.
  bool has_run(int32_t y, int32_t x0, int32_t x1) const {
    return valid.empty() && y >= ay && y < ay + ah && x0 >= ax && x1 <= ax + aw;
  }
  const uint32_t *at(int32_t x, int32_t y) const { return px.data() + static_cast<size_t>(y - ay) * aw + (x - ax); }
};

bool uses_source(uint8_t code) { return (((code >> 2) ^ code) & 0x33) != 0; }
bool uses_pattern(uint8_t code) { return (((code >> 4) ^ code) & 0x0F) != 0; }

// The binary operation a pattern-only raster code amounts to.
int rop2_of(uint8_t code) {
  int b0 = code & 1, b1 = (code >> 1) & 1, b4 = (code >> 4) & 1, b5 = (code >> 5) & 1;
  return 1 + (b0 | (b1 << 1) | (b4 << 2) | (b5 << 3));
}

// Reads a device rectangle of a DC into a source; only the part the DC
// can show is kept, so a huge rectangle costs no more than the DC's pixels.
bool read_source(DC &src, const RECT &r, Source &out) {
  out.width = r.right - r.left;
  out.height = r.bottom - r.top;
  if (out.width <= 0 || out.height <= 0) return false;
  out.format = dc_format(src);
  out.bk = resolve_color(&src, out.format, src.s.bk_color).rgb;
  Drawing d(src, true);
  RECT avail{0, 0, 0, 0};
  bool any = false;
  for (Canvas &c : d.canvases()) {
    RECT b = c.clip.bounds();
    b = {std::max(b.left - c.org.x, r.left), std::max(b.top - c.org.y, r.top), std::min(b.right - c.org.x, r.right),
         std::min(b.bottom - c.org.y, r.bottom)};
    if (b.left >= b.right || b.top >= b.bottom) continue;
    avail = any ? RECT{std::min(avail.left, b.left), std::min(avail.top, b.top), std::max(avail.right, b.right),
                       std::max(avail.bottom, b.bottom)}
                : b;
    any = true;
  }
  if (!any) return true;  // nothing to read: nothing is transferred
  out.ax = avail.left - r.left;
  out.ay = avail.top - r.top;
  out.aw = avail.right - avail.left;
  out.ah = avail.bottom - avail.top;
  out.px.assign(static_cast<size_t>(out.aw) * out.ah, 0);
  out.valid.assign(out.px.size(), 0);
  for (Canvas &c : d.canvases()) {
    for (const Band &band : c.clip.bands()) {
      int32_t y0 = std::max(band.top, avail.top + c.org.y), y1 = std::min(band.bottom, avail.bottom + c.org.y);
      for (int32_t y = y0; y < y1; ++y)
        for (const Span &sp : band.spans) {
          int32_t x0 = std::max(sp.left, avail.left + c.org.x), x1 = std::min(sp.right, avail.right + c.org.x);
          if (x0 >= x1) continue;
          size_t at = static_cast<size_t>(y - c.org.y - avail.top) * out.aw + (x0 - c.org.x - avail.left);
          std::memcpy(out.px.data() + at, c.row(y) + x0, sizeof(uint32_t) * (x1 - x0));
          std::memset(out.valid.data() + at, 1, static_cast<size_t>(x1 - x0));
        }
    }
  }
  if (std::all_of(out.valid.begin(), out.valid.end(), [](uint8_t v) { return v != 0; })) out.valid.clear();
  return true;
}

// A source pixel as the destination format sees it.
struct Converter {
  Format from, to;
  Pixel fg, bg;  // destination text and background colours (mono sources)
  uint32_t src_bk;
  Pixel operator()(uint32_t s) const {
    if (from == Format::Mono && to != Format::Mono) return s != 0 ? bg : fg;
    if (from != Format::Mono && to == Format::Mono) return s == src_bk ? Pixel{0xFFFFFF, 1} : Pixel{0, 0};
    if (to == Format::Pal8) {
      uint8_t i = system_index_of(s);
      return {system_palette()[i], i};
    }
    return {s, 0};
  }
};

uint32_t combine(int mode, const uint32_t *vals, size_t n) {
  if (mode == BLACKONWHITE || mode == WHITEONBLACK) {
    uint32_t v = vals[0];
    for (size_t i = 1; i < n; ++i) v = mode == BLACKONWHITE ? (v & vals[i]) : (v | vals[i]);
    return v;
  }
  uint32_t r = 0, g = 0, b = 0;
  for (size_t i = 0; i < n; ++i) {
    r += (vals[i] >> 16) & 0xFF;
    g += (vals[i] >> 8) & 0xFF;
    b += vals[i] & 0xFF;
  }
  uint32_t c = static_cast<uint32_t>(n);
  return (((r + c / 2) / c) << 16) | (((g + c / 2) / c) << 8) | ((b + c / 2) / c);
}

// The source indexes [lo, hi) destination index i of dst shows: one pixel,
// or when shrinking with combining all the pixels it covers.
void map_index(int64_t i, int64_t dst, int32_t src_start, int64_t src_len, bool mirror, bool combine_all, int32_t &lo,
               int32_t &hi) {
  int64_t a = i * src_len / dst;
  int64_t b = (i + 1) * src_len / dst;
  if (!combine_all || b <= a) b = a + 1;
  if (mirror) {
    int64_t na = src_len - b, nb = src_len - a;
    a = na;
    b = nb;
  }
  lo = static_cast<int32_t>(src_start + a);
  hi = static_cast<int32_t>(src_start + b);
}

// The transfer itself, onto every canvas of dst. The destination rectangle
// is in device coordinates with positive size; the source rectangle indexes
// src and may mirror. Only destination pixels a canvas shows are computed.
void transfer(DC &dst, RECT d, const Source *src, int32_t sx, int32_t sy, int32_t sw, int32_t sh, bool mirror_x,
              bool mirror_y, DWORD rop) {
  const uint8_t code = static_cast<uint8_t>(rop >> 16);
  const int64_t w = static_cast<int64_t>(d.right) - d.left, h = static_cast<int64_t>(d.bottom) - d.top;
  Drawing drawing(dst);
  Brush *brush = dc_brush(dst);
  if (src == nullptr || !uses_source(code)) {
    int rop2 = rop2_of(code);
    for (Canvas &c : drawing.canvases()) {
      std::optional<Paint> p = uses_pattern(code) ? brush_paint(dst, c, brush, rop2) : solid_paint(dst, c, 0, rop2);
      if (p) paint_rect(c, *p, d);
    }
    return;
  }
  const bool shrink_x = sw > w, shrink_y = sh > h;
  const int mode = dst.s.stretch_mode;
  const bool merge = mode != COLORONCOLOR;
  const bool one_to_one = sw == w && sh == h && !mirror_x && !mirror_y;
  std::vector<uint32_t> gather;
  for (Canvas &c : drawing.canvases()) {
    Converter conv{src->format, c.format, resolve_color(&dst, c.format, dst.s.text_color),
                   resolve_color(&dst, c.format, dst.s.bk_color), src->bk};
    std::optional<Paint> pat;
    if (uses_pattern(code)) pat = brush_paint(dst, c, brush, R2_COPYPEN);
    const bool copy = code == 0xCC && src->format == c.format && c.format != Format::Mono && one_to_one;
    for (const Band &band : c.clip.bands()) {
      int32_t y0 = std::max<int64_t>(band.top, d.top + c.org.y), y1 = std::min<int64_t>(band.bottom, d.bottom + c.org.y);
      for (int32_t y = y0; y < y1; ++y) {
        int64_t j = static_cast<int64_t>(y) - c.org.y - d.top;
        int32_t ylo, yhi;
        map_index(j, h, sy, sh, mirror_y, merge && shrink_y, ylo, yhi);
        uint32_t *out = c.row(y);
        for (const Span &s : band.spans) {
          int32_t x0 = std::max<int64_t>(s.left, d.left + c.org.x), x1 = std::min<int64_t>(s.right, d.right + c.org.x);
          if (x0 >= x1) continue;
          c.touch(x0, y, x1, y + 1);
          int32_t first = static_cast<int32_t>(sx + (static_cast<int64_t>(x0) - c.org.x - d.left));
          if (copy && src->has_run(ylo, first, first + (x1 - x0))) {
            std::memcpy(out + x0, src->at(first, ylo), sizeof(uint32_t) * (x1 - x0));
            continue;
          }
          for (int32_t x = x0; x < x1; ++x) {
            int64_t i = static_cast<int64_t>(x) - c.org.x - d.left;
            int32_t xlo, xhi;
            map_index(i, w, sx, sw, mirror_x, merge && shrink_x, xlo, xhi);
            uint32_t v;
            if (xhi - xlo == 1 && yhi - ylo == 1) {
              if (!src->get(xlo, ylo, v)) continue;
            } else {
              gather.clear();
              // Only the pixels the source holds can take part.
              int32_t ya = std::max(ylo, src->ay), yb = std::min(yhi, src->ay + src->ah);
              int32_t xa = std::max(xlo, src->ax), xb = std::min(xhi, src->ax + src->aw);
              for (int32_t yy = ya; yy < yb; ++yy)
                for (int32_t xx = xa; xx < xb; ++xx)
                  if (src->get(xx, yy, v)) gather.push_back(v);
              if (gather.empty()) continue;
              v = combine(mode, gather.data(), gather.size());
            }
            Pixel sp = conv(v);
            Pixel pp{};
            if (pat) {
              if (pat->solid) {
                pp = pat->color;
              } else {
                int32_t px = ((x - pat->ox) % pat->pw + pat->pw) % pat->pw;
                int32_t py = ((y - pat->oy) % pat->ph + pat->ph) % pat->ph;
                pp = pat->pattern[static_cast<size_t>(py) * pat->pw + px];
              }
            }
            out[x] = code == 0xCC ? sp.rgb : rop3_pixel(c.format, code, pp, sp.rgb, out[x]);
          }
        }
      }
    }
  }
}

// A packed 24-bit DIB of a source rectangle (for recordings); pixels the
// source cannot show are black.
std::vector<uint8_t> packed_dib(const Source &src) {
  size_t stride = ((static_cast<size_t>(src.width) * 24 + 31) / 32) * 4;
  std::vector<uint8_t> out(sizeof(BITMAPINFOHEADER) + stride * src.height, 0);
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = src.width;
  h.biHeight = src.height;
  h.biPlanes = 1;
  h.biBitCount = 24;
  h.biSizeImage = static_cast<DWORD>(stride * src.height);
  std::memcpy(out.data(), &h, sizeof h);
  for (int32_t y = 0; y < src.height; ++y) {
    uint8_t *row = out.data() + sizeof h + static_cast<size_t>(src.height - 1 - y) * stride;
    for (int32_t x = 0; x < src.width; ++x) {
      uint32_t p = 0;
      src.get(x, y, p);
      row[3 * x] = static_cast<uint8_t>(p);
      row[3 * x + 1] = static_cast<uint8_t>(p >> 8);
      row[3 * x + 2] = static_cast<uint8_t>(p >> 16);
    }
  }
  return out;
}

// The extent [start, start + length) of a signed length: a negative length
// mirrors around the start pixel, covering start + length + 1 .. start, as
// the system's mirrored transfers do.
void span_of(int start, int length, int &lo, int &hi) {
  int64_t a = start, b = static_cast<int64_t>(start) + length;
  if (length < 0) {
    a = b + 1;
    b = static_cast<int64_t>(start) + 1;
  }
  lo = static_cast<int>(std::clamp<int64_t>(a, INT32_MIN, INT32_MAX));
  hi = static_cast<int>(std::clamp<int64_t>(b, INT32_MIN, INT32_MAX));
}

// The rectangle between two corners (start and start + length), whatever
// the signs.
void between(int start, int length, int &lo, int &hi) {
  int64_t a = start, b = static_cast<int64_t>(start) + length;
  lo = static_cast<int>(std::clamp<int64_t>(std::min(a, b), INT32_MIN, INT32_MAX));
  hi = static_cast<int>(std::clamp<int64_t>(std::max(a, b), INT32_MIN, INT32_MAX));
}

BOOL stretch(HDC hdest, int x, int y, int w, int h, HDC hsrc, int sx, int sy, int sw, int sh, DWORD rop) {
  GDI_LOCK;
  DC *dst = get_dc(hdest);
  if (dst == nullptr) return FALSE;
  const uint8_t code = static_cast<uint8_t>(rop >> 16);
  DC *src = nullptr;
  if (uses_source(code)) {
    src = get_dc(hsrc);
    if (src == nullptr || src->recorder) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
  }
  if (w == 0 || h == 0 || (src != nullptr && (sw == 0 || sh == 0))) return TRUE;
  RECT sr{0, 0, 0, 0};
  if (src != nullptr) {
    int l, r, t, b;
    span_of(sx, sw, l, r);
    span_of(sy, sh, t, b);
    sr = to_device(*src, RECT{l, t, r, b});
  }
  if (dst->recorder) {
    if (src == nullptr) {
      meta_patblt(*dst, x, y, w, h, rop);
      return TRUE;
    }
    Source s;
    if (static_cast<int64_t>(sr.right - sr.left) * (sr.bottom - sr.top) > (int64_t{1} << 26) ||
        !read_source(*src, sr, s)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    std::vector<uint8_t> dib = packed_dib(s);
    meta_dib(*dst, x, y, w, h, 0, 0, s.width, s.height, reinterpret_cast<const BITMAPINFO *>(dib.data()),
             dib.data() + sizeof(BITMAPINFOHEADER), rop);
    return TRUE;
  }
  if (src == nullptr) {
    // Pattern transfers fill the rectangle between the two corners.
    int l, r, t, b;
    between(x, w, l, r);
    between(y, h, t, b);
    transfer(*dst, to_device(*dst, RECT{l, t, r, b}), nullptr, 0, 0, 0, 0, false, false, rop);
    return TRUE;
  }
  bool mirror_x = (w < 0) != (sw < 0), mirror_y = (h < 0) != (sh < 0);
  int l, r, t, b;
  span_of(x, w, l, r);
  span_of(y, h, t, b);
  RECT d = to_device(*dst, RECT{l, t, r, b});
  Source s;
  if (!read_source(*src, sr, s)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  transfer(*dst, d, &s, 0, 0, s.width, s.height, mirror_x, mirror_y, rop);
  return TRUE;
}

}  // namespace

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  GDI_LOCK;
  if (uses_source(static_cast<uint8_t>(rop >> 16))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return stretch(hdc, x, y, width, height, nullptr, 0, 0, width, height, rop);
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y, DWORD rop) {
  return stretch(dest, x, y, width, height, src, src_x, src_y, width, height, rop);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y, int src_width,
                int src_height, DWORD rop) {
  return stretch(dest, x, y, width, height, src, src_x, src_y, src_width, src_height, rop);
}

namespace {

// Draws rows of a DIB, 1:1 and copied, straight into the canvases.
void copy_dib_rows(DC &dc, const DibInfo &dib, const uint8_t *bits, RECT d, int32_t sx, int32_t top_row) {
  Drawing drawing(dc);
  std::vector<uint32_t> row(static_cast<size_t>(d.right - d.left));
  for (Canvas &c : drawing.canvases()) {
    for (const Band &band : c.clip.bands()) {
      int32_t y0 = std::max(band.top, d.top + c.org.y), y1 = std::min(band.bottom, d.bottom + c.org.y);
      for (int32_t y = y0; y < y1; ++y) {
        int32_t image_row = top_row + (y - c.org.y - d.top);
        int32_t stored = dib.top_down ? image_row : dib.height - 1 - image_row;
        const uint8_t *in = bits + static_cast<size_t>(stored) * dib.stride;
        for (const Span &s : band.spans) {
          int32_t x0 = std::max(s.left, d.left + c.org.x), x1 = std::min(s.right, d.right + c.org.x);
          if (x0 >= x1) continue;
          int32_t first = sx + (x0 - c.org.x - d.left);
          uint32_t *out = c.row(y) + x0;
          dib_decode_row(dib, in, first, first + (x1 - x0), out);
          if (c.format != Format::Rgb)
            for (int32_t x = 0; x < x1 - x0; ++x) out[x] = pixel_of(c.format, out[x]).rgb;
          c.touch(x0, y, x1, y + 1);
        }
      }
    }
  }
}

}  // namespace

int StretchDIBits(HDC hdc, int x, int y, int width, int height, int src_x, int src_y, int src_width, int src_height,
                  const void *bits, const BITMAPINFO *info, UINT usage, DWORD rop) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return 0;
  DibInfo dib;
  if (!dib_parse(info, usage, dc, dib)) return 0;
  if (bits == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (width == 0 || height == 0 || src_width == 0 || src_height == 0) return 0;
  // The source rectangle, as rows from the top of the picture; for a
  // bottom-up picture the given y counts from its bottom row.
  int64_t sx0 = std::min<int64_t>(src_x, static_cast<int64_t>(src_x) + src_width);
  int64_t sw = std::abs(static_cast<int64_t>(src_width)), sh = std::abs(static_cast<int64_t>(src_height));
  int64_t sy_low = std::min<int64_t>(src_y, static_cast<int64_t>(src_y) + src_height);
  int64_t top = dib.top_down ? sy_low : static_cast<int64_t>(dib.height) - sy_low - sh;
  if (sx0 < 0 || top < 0 || sx0 + sw > dib.width || top + sh > dib.height) {
    // Clip the source to the picture, moving the destination with it only
    // for unscaled transfers; a scaled transfer outside the picture is refused.
    if (sw != std::llabs(width) || sh != std::llabs(height) || src_width < 0 || src_height < 0 || width < 0 ||
        height < 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    int64_t cx0 = std::max<int64_t>(sx0, 0), cx1 = std::min<int64_t>(sx0 + sw, dib.width);
    int64_t cy0 = std::max<int64_t>(top, 0), cy1 = std::min<int64_t>(top + sh, dib.height);
    if (cx0 >= cx1 || cy0 >= cy1) return 0;
    x += static_cast<int>(cx0 - sx0);
    y += static_cast<int>(cy0 - top);
    width = static_cast<int>(cx1 - cx0);
    height = static_cast<int>(cy1 - cy0);
    sx0 = cx0;
    top = cy0;
    sw = width;
    sh = height;
    src_width = width;
    src_height = height;
  }
  if (dc->recorder) {
    meta_dib(*dc, x, y, width, height, static_cast<int>(sx0), src_y, static_cast<int>(sw), static_cast<int>(sh), info,
             bits, rop);
    return static_cast<int>(sh);
  }
  bool mirror_x = (width < 0) != (src_width < 0), mirror_y = (height < 0) != (src_height < 0);
  int l, r, t, b;
  span_of(x, width, l, r);
  span_of(y, height, t, b);
  RECT d = to_device(*dc, RECT{l, t, r, b});
  const bool plain = dib.compression == BI_RGB || dib.compression == BI_BITFIELDS;
  if (plain && rop == SRCCOPY && !mirror_x && !mirror_y && sw == std::llabs(width) && sh == std::llabs(height)) {
    copy_dib_rows(*dc, dib, static_cast<const uint8_t *>(bits), d, static_cast<int32_t>(sx0), static_cast<int32_t>(top));
    return static_cast<int>(sh);
  }
  Source s;
  if (!dib_decode(dib, bits, s.px)) return 0;
  s.width = s.aw = dib.width;
  s.height = s.ah = dib.height;
  s.format = Format::Rgb;
  if (dib.bpp == 1 && dib.colors.size() == 2 && dib.colors[0] == 0 && dib.colors[1] == 0xFFFFFF)
    s.format = Format::Mono;
  transfer(*dc, d, &s, static_cast<int32_t>(sx0), static_cast<int32_t>(top), static_cast<int32_t>(sw),
           static_cast<int32_t>(sh), mirror_x, mirror_y, rop);
  return static_cast<int>(sh);
}

int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD width, DWORD height, int src_x, int src_y, UINT start, UINT lines,
                      const void *bits, const BITMAPINFO *info, UINT usage) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return 0;
  DibInfo dib;
  if (!dib_parse(info, usage, dc, dib)) return 0;
  if (bits == nullptr || width > (1u << 16) || height > (1u << 16) || src_x < 0 || src_y < 0 ||
      dib.compression == BI_RLE8 || dib.compression == BI_RLE4) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (lines == 0 || width == 0 || height == 0) return 0;
  // Only the scans start .. start + lines - 1 are in the buffer: a picture
  // view over just those rows, counted the picture's own way.
  uint64_t last = std::min<uint64_t>(static_cast<uint64_t>(start) + lines, static_cast<uint64_t>(dib.height));
  if (start >= last) return 0;
  DibInfo view = dib;
  view.height = static_cast<int32_t>(last - start);
  int32_t present_lo = static_cast<int32_t>(start), present_hi = static_cast<int32_t>(last);
  int copied = 0;
  for (DWORD j = 0; j < height; ++j) {
    // The scan (as the picture counts it) that destination row j shows.
    int64_t scan = dib.top_down ? static_cast<int64_t>(src_y) + j : static_cast<int64_t>(src_y) + (height - 1 - j);
    if (scan < present_lo || scan >= present_hi) continue;
    int64_t w = std::min<int64_t>(width, static_cast<int64_t>(dib.width) - src_x);
    if (w <= 0) continue;
    int32_t view_row = static_cast<int32_t>(scan - present_lo);
    // Express the one row as a top-row index of the view.
    int32_t top_row = view.top_down ? view_row : view.height - 1 - view_row;
    if (dc->recorder) continue;
    POINT p = to_device(*dc, x, y + static_cast<int>(j));
    copy_dib_rows(*dc, view, static_cast<const uint8_t *>(bits), RECT{p.x, p.y, p.x + static_cast<LONG>(w), p.y + 1},
                  src_x, top_row);
    ++copied;
  }
  if (dc->recorder) {
    // Only the scans given are recorded: a picture of just those rows, its
    // source rectangle moved to match.
    std::vector<uint8_t> part(reinterpret_cast<const uint8_t *>(info), reinterpret_cast<const uint8_t *>(info) + dib.header_size);
    auto *h = reinterpret_cast<BITMAPINFOHEADER *>(part.data());
    if (h->biSize >= sizeof(BITMAPINFOHEADER)) {
      h->biHeight = dib.top_down ? -view.height : view.height;
      h->biSizeImage = 0;
      meta_dib(*dc, x, y, static_cast<int>(width), static_cast<int>(height), src_x, src_y - present_lo,
               static_cast<int>(width), static_cast<int>(height), reinterpret_cast<const BITMAPINFO *>(part.data()), bits,
               SRCCOPY);
    }
  }
  return static_cast<int>(last - start);
}
