// Pens and brushes: CreatePen, CreatePenIndirect, ExtCreatePen,
// CreateSolidBrush, CreateHatchBrush, CreatePatternBrush,
// CreateBrushIndirect and CreateDIBPatternBrushPt. A pattern brush keeps its
// own copy of the pattern, so the bitmap it was made from may be deleted at
// once.
#include <cstring>

#include "platform/gdi/dib.h"
#include "platform/gdi/gdi.h"

using namespace plat;
using namespace plat::gdi;

namespace {

HPEN add_pen(std::unique_ptr<Pen> pen, uint8_t tag) { return static_cast<HPEN>(add_object(std::move(pen), tag)); }
HBRUSH add_brush(std::unique_ptr<Brush> b) { return static_cast<HBRUSH>(add_object(std::move(b), TAG_BRUSH)); }

}  // namespace

HPEN CreatePen(int style, int width, COLORREF color) {
  GDI_LOCK;
  if (style < PS_SOLID || style > PS_INSIDEFRAME || width < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto pen = std::make_unique<Pen>();
  pen->style = static_cast<UINT>(style);
  pen->width = width;
  pen->color = color;
  return add_pen(std::move(pen), TAG_PEN);
}

HPEN CreatePenIndirect(const LOGPEN *lp) {
  if (lp == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH *brush, DWORD count, const DWORD *styles) {
  GDI_LOCK;
  DWORD kind = style & PS_STYLE_MASK;
  DWORD type = style & PS_TYPE_MASK;
  bool bad = brush == nullptr || kind > PS_ALTERNATE || (type != PS_COSMETIC && type != PS_GEOMETRIC) ||
             width > 0x7FFFFFFF || (type == PS_COSMETIC && width != 1) ||
             (kind == PS_USERSTYLE) != (count > 0) || count > 16 || (count > 0 && styles == nullptr) ||
             (kind == PS_ALTERNATE && type != PS_COSMETIC);
  if (!bad && brush->lbStyle != BS_SOLID && brush->lbStyle != BS_NULL && brush->lbStyle != BS_HATCHED) bad = true;
  if (bad) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto pen = std::make_unique<Pen>();
  pen->style = style;
  pen->width = static_cast<int>(width);
  pen->color = brush->lbColor;
  pen->extended = true;
  pen->brush_style = brush->lbStyle;
  if (brush->lbStyle == BS_NULL) pen->style = (style & ~PS_STYLE_MASK) | PS_NULL;
  pen->user_style.assign(styles, styles + count);
  return add_pen(std::move(pen), TAG_EXTPEN);
}

HBRUSH CreateSolidBrush(COLORREF color) {
  GDI_LOCK;
  auto b = std::make_unique<Brush>();
  b->style = BS_SOLID;
  b->color = color;
  return add_brush(std::move(b));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  GDI_LOCK;
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto b = std::make_unique<Brush>();
  b->style = BS_HATCHED;
  b->color = color;
  b->hatch = hatch;
  b->lb_hatch = static_cast<ULONG_PTR>(hatch);
  return add_brush(std::move(b));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  GDI_LOCK;
  Bitmap *bm = get_bitmap(bitmap);
  if (bm == nullptr) return nullptr;
  if (bm->dib) dib_import(*bm);
  auto b = std::make_unique<Brush>();
  b->style = BS_PATTERN;
  b->pattern = bm->img;
  b->lb_hatch = reinterpret_cast<ULONG_PTR>(bitmap);
  return add_brush(std::move(b));
}

HBRUSH CreateDIBPatternBrushPt(const void *packed, UINT usage) {
  GDI_LOCK;
  DibInfo d;
  if (packed == nullptr || !dib_parse(static_cast<const BITMAPINFO *>(packed), usage, nullptr, d)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const uint8_t *bits = static_cast<const uint8_t *>(packed) + d.header_size;
  auto b = std::make_unique<Brush>();
  if (!dib_decode(d, bits, b->pattern.px)) return nullptr;
  b->style = BS_DIBPATTERNPT;
  b->pattern.width = d.width;
  b->pattern.height = d.height;
  b->pattern.format = Format::Rgb;
  b->dib_usage = usage;
  b->color = usage;
  b->dib.assign(static_cast<const uint8_t *>(packed), bits + d.image_size);
  b->lb_hatch = reinterpret_cast<ULONG_PTR>(b->dib.data());
  return add_brush(std::move(b));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH *lb) {
  if (lb == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  switch (lb->lbStyle) {
    case BS_SOLID:
      return CreateSolidBrush(lb->lbColor);
    case BS_NULL: {
      GDI_LOCK;
      auto b = std::make_unique<Brush>();
      b->style = BS_NULL;
      return add_brush(std::move(b));
    }
    case BS_HATCHED:
      return CreateHatchBrush(static_cast<int>(lb->lbHatch), lb->lbColor);
    case BS_PATTERN:
    case BS_PATTERN8X8:
      return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    case BS_DIBPATTERNPT:
      return CreateDIBPatternBrushPt(reinterpret_cast<const void *>(lb->lbHatch), lb->lbColor);
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}
