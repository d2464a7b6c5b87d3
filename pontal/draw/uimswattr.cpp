// The MS-Windows device's attribute application: before each output only
// what the setters changed is applied (clip region, background fill, colours,
// font, and a new selection of raster operation, brush and pen when colour,
// mode, fill, line type or width changed). Also the colour of an index
// (palette-relative on palette displays), the transparency mapping of
// clipboard and metafile packets, the process-wide caches of 16 pens and 16
// brushes, and the font for a size.
//
// When every cache entry is held by a DC the exhaustion box is shown once; it
// is not shown again while it is up, since its own loop repaints and would
// ask for another pen.
#include <cstring>
#include <vector>

#include "pontal/draw/uimswdev.h"

namespace {

struct PenCacheEntry {
  int32_t style;
  int32_t width;
  COLORREF colour;
  HPEN handle;
};

struct BrushCacheEntry {
  uint32_t style;
  COLORREF colour;
  intptr_t hatch;
  HBRUSH handle;
};

constexpr int kCacheSize = 16;
PenCacheEntry g_pens[kCacheSize];
BrushCacheEntry g_brushes[kCacheSize];
COLORREF g_lastForeground = 0;
bool g_exhaustionShown = false;

struct FontListEntry {
  LOGFONTA font;
  int32_t height;
  int32_t family;
  int32_t scalable;
  int32_t fixed;
};

// Finds an equal entry, else fills the first empty one, else replaces the
// first whose object can be deleted; null after the exhaustion box.
template <typename Entry, typename Same, typename Make>
auto cached(Entry (&cache)[kCacheSize], Same same, Make make, const char *text) -> decltype(cache[0].handle) {
  for (Entry &e : cache) {
    if (!e.handle) {
      e.handle = make(e);
      return e.handle;
    }
    if (same(e)) {
      return e.handle;
    }
  }
  for (Entry &e : cache) {
    if (DeleteObject(e.handle)) {
      e.handle = make(e);
      return e.handle;
    }
  }
  if (!g_exhaustionShown) {
    g_exhaustionShown = true;
    MessageBoxA(nullptr, text, "PONTAL MSW Driver Error", MB_OK);
    g_exhaustionShown = false;
  }
  return nullptr;
}

HBITMAP make_stipple(HDC dc, COLORREF fg, bool first) {
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 8, 8);
  if (!bitmap) {
    return nullptr;
  }
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, bitmap);
  PatBlt(mem, 0, 0, 8, 8, first ? BLACKNESS : WHITENESS);
  for (int y = 0; y < 8; ++y) {
    const uint8_t row = ((y % 2 == 0) == first) ? 0x55 : 0xAA;
    for (int n = 0; n < 8; ++n) {
      if (row & (1u << n)) {
        SetPixelV(mem, n, y, fg);
      }
    }
  }
  SelectObject(mem, old);
  DeleteDC(mem);
  return bitmap;
}

void select_into(HDC dc, MSWDevice *dev, AttributePacket *p, uint8_t fill, COLORREF bg, COLORREF fg) {
  static const int kRop[4] = {R2_COPYPEN, R2_XORPEN, R2_MASKPEN, R2_MERGEPEN};
  SetBkColor(dc, bg);
  SetTextColor(dc, fg);
  SetROP2(dc, p->mode >= 0 && p->mode <= 3 ? kRop[p->mode] : R2_COPYPEN);
  LOGBRUSH lb{BS_NULL, 0, 0};
  if (fill) {
    lb = LOGBRUSH{BS_SOLID, fg, 0};
    if (p->fillType == 1 && (p->mode == 3 || p->mode == 2)) {
      if (!dev->stippleA) {
        dev->stippleA = make_stipple(dc, fg, true);
        dev->stippleB = make_stipple(dc, fg, false);
      }
      lb = LOGBRUSH{BS_PATTERN, 0, reinterpret_cast<ULONG_PTR>(p->mode == 3 ? dev->stippleA : dev->stippleB)};
    }
  }
  SelectObject(dc, MswNullBrush());
  dev->brush = UIP_uimswdev_get_brush(&lb);
  if (dev->brush) {
    SelectObject(dc, dev->brush);
  }
  const int32_t style = fill ? PS_NULL : p->lineType == 1 ? PS_DOT : p->lineType == 2 ? PS_DASH : PS_SOLID;
  SelectObject(dc, MswNullPen());
  dev->pen = UIP_uimswdev_get_pen(style, p->lineWidth, fg);
  if (dev->pen) {
    SelectObject(dc, dev->pen);
  }
  SetBkMode(dc, TRANSPARENT);
}

}  // namespace

COLORREF MswLastForeground() { return g_lastForeground; }

HPEN MswNullPen() {
  static HPEN pen = static_cast<HPEN>(GetStockObject(NULL_PEN));
  return pen;
}

HBRUSH MswNullBrush() {
  static HBRUSH brush = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  return brush;
}

int32_t UIP_uimswdev_mask_color(const AttributePacket *p, int32_t *red, int32_t *green, int32_t *blue) {
  uint8_t rgb[3];
  if (!MswTransparent(p, rgb)) {
    return 1;
  }
  const bool isTransparent = *red == rgb[0] && *green == rgb[1] && *blue == rgb[2];
  *red = *green = *blue = isTransparent ? 255 : 0;
  return 0;
}

COLORREF UIP_uimswdev_colorref(AttributePacket *p, int32_t index) {
  const MSWColourEntry &e = g_mswColours[index >= 0 && index < DS_COLOURS ? index : 0];
  int32_t r = e.red;
  int32_t g = e.green;
  int32_t b = e.blue;
  MSWDevice *dev = MswOf(p);
  if (dev) {
    MswRealize(dev->dc);
    MswRealize(dev->backingDc);
  }
  if (UIP_uimswdev_mask_color(p, &r, &g, &b) == 0) {
    return RGB(r, g, b);
  }
  if (UIP_uimswdev_palette()) {
    return PALETTERGB(r, g, b);
  }
  return RGB(r, g, b);
}

COLORREF UIP_uimswdev_select(HDC dc, void *target, AttributePacket *p, uint8_t fill) {
  (void)dc;
  (void)target;
  MSWDevice *dev = MswOf(p);
  const COLORREF bg = UIP_uimswdev_colorref(p, dev->bgIndex);
  const COLORREF fg = UIP_uimswdev_colorref(p, dev->fgIndex);
  g_lastForeground = fg;
  MswBothDcs(dev, [&](HDC d, bool) { select_into(d, dev, p, fill, bg, fg); });
  dev->patternedLines = (MswFormatKind(p) == MSW_KIND_WMF ||
                         (p->lineType >= DS_FIRST_PATTERN && p->lineType <= DS_LAST_PATTERN))
                            ? 1
                            : 0;
  dev->lastFill = fill;
  return fg;
}

void UIP_uimswdev_apply(void *target, AttributePacket *p, uint8_t fill) {
  MSWDevice *dev = MswOf(p);
  if (!dev) {
    return;
  }
  dev->backingOnly = dev->backingOnlySaved;
  if (p->mode != 0) {
    dev->backingOnly = 0;
  }
  if (p->deviceType == DS_DEVICE_MSW || p->deviceType == DS_DEVICE_MSW_BACK) {
    UIP_uimswdev_backing_dc(target, dev);
  }
  if ((p->dirty & DS_DIRTY_CLIP) && p->clipWidth > 0 && p->clipHeight > 0) {
    HRGN region = CreateRectRgn(p->clipX + dev->xOffset, p->clipY + dev->yOffset,
                                p->clipX + p->clipWidth - dev->xOffset, p->clipY + p->clipHeight - dev->yOffset);
    MswBothDcs(dev, [&](HDC d, bool) { SelectClipRgn(d, region); });
    DeleteObject(region);
  }
  bool needSelection = (p->dirty & (DS_DIRTY_FILL | DS_DIRTY_LINE_TYPE | DS_DIRTY_LINE_WIDTH)) != 0;
  if ((p->dirty & DS_DIRTY_BACKGROUND) && p->deviceType != DS_DEVICE_CALLER) {
    const int32_t mode = p->mode;
    p->mode = 0;
    dev->fgIndex = dev->bgIndex = p->bgColour;
    UIP_uimswdev_select(dev->dc, target, p, 1);
    MswBothDcs(dev, [&](HDC d, bool) {
      PatBlt(d, p->canvasX + p->originX + dev->xOffset, p->canvasY + p->originY + dev->yOffset, p->canvasWidth,
             p->canvasHeight, PATCOPY);
    });
    p->mode = mode;
    p->dirty |= DS_DIRTY_COLOR;
    needSelection = false;
  }
  if (p->dirty & (DS_DIRTY_COLOR | DS_DIRTY_MODE)) {
    dev->fgIndex = p->colour;
    needSelection = true;
  }
  if ((p->dirty & DS_DIRTY_FONT) && p->fontSize != dev->fontSize) {
    const int32_t size = p->fontSize < 1 ? 1 : p->fontSize;
    HFONT font = UIP_uimswdev_font_for_size(dev->dc ? dev->dc : dev->screenDc, size);
    if (font) {
      // Into the canvas's DC also while only the backing bitmap is drawn:
      // text is measured there, and the font replaced must leave every DC
      // to be deleted.
      if (dev->dc) {
        SelectObject(dev->dc, font);
        if (dev->backingDc) {
          SelectObject(dev->backingDc, font);
        }
      }
      if (dev->font) {
        DeleteObject(dev->font);
      }
      dev->font = font;
    }
    dev->fontSize = p->fontSize;
  }
  if (dev->lastFill != fill) {
    needSelection = true;
  }
  if (needSelection) {
    UIP_uimswdev_select(dev->dc, target, p, fill);
  }
  p->dirty = 0;
}

HPEN UIP_uimswdev_get_pen(int32_t style, int32_t width, COLORREF colour) {
  if (style == PS_NULL) {
    width = 0;
    colour = 0;
  }
  return cached(
      g_pens, [&](const PenCacheEntry &e) { return e.style == style && e.width == width && e.colour == colour; },
      [&](PenCacheEntry &e) {
        e = PenCacheEntry{style, width, colour, nullptr};
        return CreatePen(style, width, colour);
      },
      "Can't Allocate Pen!");
}

HBRUSH UIP_uimswdev_get_brush(const LOGBRUSH *brush) {
  LOGBRUSH lb = *brush;
  if (lb.lbStyle == BS_NULL) {
    lb.lbColor = 0;
    lb.lbHatch = 0;
  }
  const auto hatch = static_cast<intptr_t>(lb.lbHatch);
  return cached(
      g_brushes,
      [&](const BrushCacheEntry &e) { return e.style == lb.lbStyle && e.colour == lb.lbColor && e.hatch == hatch; },
      [&](BrushCacheEntry &e) {
        e = BrushCacheEntry{lb.lbStyle, lb.lbColor, hatch, nullptr};
        return CreateBrushIndirect(&lb);
      },
      "Can't Allocate Brush!");
}

void UIP_uimswdev_release_objects() {
  for (PenCacheEntry &e : g_pens) {
    if (!e.handle) {
      break;
    }
    DeleteObject(e.handle);
    e = PenCacheEntry{};
  }
  for (BrushCacheEntry &e : g_brushes) {
    if (!e.handle) {
      break;
    }
    DeleteObject(e.handle);
    e = BrushCacheEntry{};
  }
}

namespace {

struct FontEnum {
  HDC dc;
  std::vector<FontListEntry> *list;
};

int CALLBACK collect_face(const LOGFONTA *lf, const TEXTMETRICA *, DWORD type, LPARAM data) {
  auto *list = reinterpret_cast<std::vector<FontListEntry> *>(data);
  list->push_back(FontListEntry{*lf, lf->lfHeight, (lf->lfPitchAndFamily & 0x10) ? 1 : 0,
                                (type & RASTER_FONTTYPE) ? 0 : 1, (lf->lfPitchAndFamily & 1) ? 1 : 0});
  return 1;
}

int CALLBACK each_family(const LOGFONTA *lf, const TEXTMETRICA *, DWORD, LPARAM data) {
  auto *e = reinterpret_cast<FontEnum *>(data);
  EnumFontFamiliesA(e->dc, lf->lfFaceName, collect_face, reinterpret_cast<LPARAM>(e->list));
  return 1;
}

}  // namespace

HFONT UIP_uimswdev_font_for_size(HDC dc, int32_t size) {
  std::vector<FontListEntry> list;
  FontEnum e{dc, &list};
  EnumFontFamiliesA(dc, nullptr, each_family, reinterpret_cast<LPARAM>(&e));
  for (FontListEntry &f : list) {
    if (f.fixed && f.family && (f.scalable || f.height == size)) {
      f.font.lfWidth = 0;
      return CreateFontIndirectA(&f.font);
    }
  }
  return nullptr;
}
