// Region objects (rectangles, ellipses, round rectangles, polygons and their
// combinations), painting them (FillRgn, FrameRgn, InvertRgn, PaintRgn), and
// the clip region of a DC (SelectClipRgn, ExtSelectClipRgn,
// IntersectClipRect, ExcludeClipRect, OffsetClipRgn, GetClipBox, GetClipRgn,
// PtVisible, RectVisible). Region objects are kept in logical units; a DC's
// clip region in device units, as the system keeps them.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/gdi/draw.h"
#include "platform/gdi/metafile.h"

using namespace plat;
using namespace plat::gdi;

namespace {

// Shapes made into regions are limited to this square.
const RECT kRegionLimit{-(1 << 15), -(1 << 15), 1 << 15, 1 << 15};

int type_of(const Region &r) {
  if (r.empty()) return NULLREGION;
  return r.rect_count() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

HRGN make_region(Region r) {
  auto o = std::make_unique<RegionObj>();
  o->rgn = std::move(r);
  return static_cast<HRGN>(add_object(std::move(o), TAG_REGION));
}

RECT norm(int l, int t, int r, int b) { return {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)}; }

// True when moving the region keeps every coordinate within 30 bits.
bool offset_fits(const Region &r, int dx, int dy) {
  if (r.empty()) return true;
  RECT b = r.bounds();
  const int64_t limit = int64_t{1} << 30;
  return std::llabs(static_cast<int64_t>(b.left) + dx) < limit && std::llabs(static_cast<int64_t>(b.right) + dx) < limit &&
         std::llabs(static_cast<int64_t>(b.top) + dy) < limit && std::llabs(static_cast<int64_t>(b.bottom) + dy) < limit;
}

// What the DC may show, in device units: its clips and whatever its
// canvases hold.
Region visible_region(DC &dc) {
  Region out;
  if (dc.recorder) {
    std::optional<Region> clip = device_clip(dc);
    return clip ? *clip : Region(device_bounds(dc));
  }
  Drawing d(dc);
  for (Canvas &c : d.canvases()) {
    Region r = c.clip;
    r.offset(-c.org.x, -c.org.y);
    out |= r;
  }
  return out;
}

int clip_result(DC &dc) { return type_of(visible_region(dc)); }

// The DC's clip before a change: its own region, or everything it shows.
Region current_clip(DC &dc) { return dc.s.clip ? *dc.s.clip : Region(device_bounds(dc)); }

}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  GDI_LOCK;
  return make_region(Region(norm(left, top, right, bottom)));
}

HRGN CreateRectRgnIndirect(const RECT *rect) {
  if (rect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  GDI_LOCK;
  RECT box = norm(left, top, right, bottom);
  box = {std::max(box.left, kRegionLimit.left), std::max(box.top, kRegionLimit.top),
         std::min(box.right, kRegionLimit.right), std::min(box.bottom, kRegionLimit.bottom)};
  std::vector<Run> runs;
  if (!empty_rect(box)) ellipse_area(box, runs);
  return make_region(region_of_runs(std::move(runs)));
}

HRGN CreateEllipticRgnIndirect(const RECT *rect) {
  if (rect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
  GDI_LOCK;
  RECT box = norm(left, top, right, bottom);
  box = {std::max(box.left, kRegionLimit.left), std::max(box.top, kRegionLimit.top),
         std::min(box.right, kRegionLimit.right), std::min(box.bottom, kRegionLimit.bottom)};
  std::vector<Run> runs;
  if (!empty_rect(box)) roundrect_area(box, width, height, runs);
  return make_region(region_of_runs(std::move(runs)));
}

HRGN CreatePolyPolygonRgn(const POINT *points, const INT *counts, int polygons, int fill_mode) {
  GDI_LOCK;
  if (points == nullptr || counts == nullptr || polygons < 1 || (fill_mode != ALTERNATE && fill_mode != WINDING)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::vector<std::vector<FPoint>> figs;
  const POINT *p = points;
  for (int i = 0; i < polygons; ++i) {
    if (counts[i] < 0 || counts[i] > (1 << 24)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    std::vector<FPoint> fig;
    for (int k = 0; k < counts[i]; ++k) fig.push_back({static_cast<double>(p[k].x), static_cast<double>(p[k].y)});
    p += counts[i];
    figs.push_back(std::move(fig));
  }
  std::vector<Run> runs;
  fill_polygons(figs, fill_mode == WINDING, runs, kRegionLimit);
  return make_region(region_of_runs(std::move(runs)));
}

HRGN CreatePolygonRgn(const POINT *points, int count, int fill_mode) {
  return CreatePolyPolygonRgn(points, &count, 1, fill_mode);
}

HRGN ExtCreateRegion(const void *xform, DWORD size, const RGNDATA *data) {
  GDI_LOCK;
  if (xform != nullptr || data == nullptr || size < sizeof(RGNDATAHEADER) ||
      data->rdh.dwSize < sizeof(RGNDATAHEADER) || data->rdh.iType != RDH_RECTANGLES) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  uint64_t need = static_cast<uint64_t>(data->rdh.dwSize) + static_cast<uint64_t>(data->rdh.nCount) * sizeof(RECT);
  if (need > size) {  // the count says more rectangles than the data holds
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const uint8_t *rects = reinterpret_cast<const uint8_t *>(data) + data->rdh.dwSize;
  std::vector<Run> runs;
  Region r;
  for (DWORD i = 0; i < data->rdh.nCount; ++i) {
    RECT rc;
    std::memcpy(&rc, rects + i * sizeof(RECT), sizeof rc);
    r |= Region(rc);
  }
  return make_region(std::move(r));
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
  GDI_LOCK;
  RegionObj *r = get_region(region);
  if (r == nullptr) return FALSE;
  r->rgn = Region(norm(left, top, right, bottom));
  return TRUE;
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
  GDI_LOCK;
  RegionObj *d = get_region(dest);
  RegionObj *a = get_region(src1);
  if (d == nullptr || a == nullptr || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  if (mode == RGN_COPY) {
    d->rgn = a->rgn;
    return type_of(d->rgn);
  }
  RegionObj *b = get_region(src2);
  if (b == nullptr) return ERROR;
  static const RegionOp ops[] = {RegionOp::And, RegionOp::Or, RegionOp::Xor, RegionOp::Diff};
  d->rgn = Region::combine(a->rgn, b->rgn, ops[mode - RGN_AND]);
  return type_of(d->rgn);
}

BOOL EqualRgn(HRGN a, HRGN b) {
  GDI_LOCK;
  RegionObj *ra = get_region(a);
  RegionObj *rb = get_region(b);
  if (ra == nullptr || rb == nullptr) return static_cast<BOOL>(ERROR);
  return ra->rgn == rb->rgn;
}

int OffsetRgn(HRGN region, int dx, int dy) {
  GDI_LOCK;
  RegionObj *r = get_region(region);
  if (r == nullptr) return ERROR;
  if (!offset_fits(r->rgn, dx, dy)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERROR;
  }
  r->rgn.offset(dx, dy);
  return type_of(r->rgn);
}

BOOL PtInRegion(HRGN region, int x, int y) {
  GDI_LOCK;
  RegionObj *r = get_region(region);
  return r != nullptr && r->rgn.contains(x, y);
}

BOOL RectInRegion(HRGN region, const RECT *rect) {
  GDI_LOCK;
  RegionObj *r = get_region(region);
  if (r == nullptr || rect == nullptr) return FALSE;
  return r->rgn.intersects(norm(rect->left, rect->top, rect->right, rect->bottom));
}

int GetRgnBox(HRGN region, LPRECT rect) {
  GDI_LOCK;
  RegionObj *r = get_region(region);
  if (r == nullptr || rect == nullptr) return ERROR;
  *rect = r->rgn.bounds();
  return type_of(r->rgn);
}

DWORD GetRegionData(HRGN region, DWORD size, LPRGNDATA data) {
  GDI_LOCK;
  RegionObj *r = get_region(region);
  if (r == nullptr) return 0;
  std::vector<RECT> rects = r->rgn.rects();
  DWORD need = static_cast<DWORD>(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
  if (data == nullptr) return need;
  if (size < need) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  data->rdh.dwSize = sizeof(RGNDATAHEADER);
  data->rdh.iType = RDH_RECTANGLES;
  data->rdh.nCount = static_cast<DWORD>(rects.size());
  data->rdh.nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
  data->rdh.rcBound = r->rgn.bounds();
  if (!rects.empty()) std::memcpy(data->Buffer, rects.data(), rects.size() * sizeof(RECT));
  return need;
}

// --- Painting regions ---

namespace {

BOOL paint_region(HDC hdc, HRGN region, HBRUSH hbrush, int rop2, bool use_brush) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  RegionObj *r = get_region(region);
  if (dc == nullptr || r == nullptr) return FALSE;
  Brush *brush = nullptr;
  if (use_brush) {
    brush = hbrush != nullptr ? get_brush(hbrush) : dc_brush(*dc);
    if (brush == nullptr) return FALSE;
  }
  if (dc->recorder) {
    meta_fill_region(*dc, region, hbrush);
    return TRUE;
  }
  Region dev = r->rgn;
  dev.offset(dc->dx(), dc->dy());
  Drawing d(*dc);
  RECT limit = limit_of(d);
  if (empty_rect(limit)) return TRUE;
  dev &= Region(limit);
  std::vector<Run> runs = runs_of_region(dev);
  if (use_brush) {
    paint_fill(*dc, d, brush, runs, rop2);
  } else {
    for (Canvas &c : d.canvases()) paint_runs(c, solid_paint(*dc, c, 0, rop2), runs);
  }
  return TRUE;
}

}  // namespace

BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush) {
  if (brush == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  return dc != nullptr && paint_region(hdc, region, brush, dc->s.rop2, true);
}

BOOL PaintRgn(HDC hdc, HRGN region) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  return dc != nullptr && paint_region(hdc, region, nullptr, dc->s.rop2, true);
}

BOOL InvertRgn(HDC hdc, HRGN region) { return paint_region(hdc, region, nullptr, R2_NOT, false); }

BOOL FrameRgn(HDC hdc, HRGN region, HBRUSH brush, int width, int height) {
  GDI_LOCK;
  RegionObj *r = get_region(region);
  if (r == nullptr || width < 0 || height < 0 || get_brush(brush) == nullptr) return FALSE;
  // The frame is the region without its inside eroded by width x height.
  Region inner = r->rgn;
  for (int s = -1; s <= 1; s += 2) {
    Region a = r->rgn, b = r->rgn;
    a.offset(s * width, 0);
    b.offset(0, s * height);
    inner &= a;
    inner &= b;
  }
  HRGN frame = make_region(Region::combine(r->rgn, inner, RegionOp::Diff));
  BOOL ok = FillRgn(hdc, frame, brush);
  DeleteObject(frame);
  return ok;
}

// --- Clipping ---

int SelectClipRgn(HDC hdc, HRGN region) { return ExtSelectClipRgn(hdc, region, RGN_COPY); }

int ExtSelectClipRgn(HDC hdc, HRGN region, int mode) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  if (region == nullptr) {
    if (mode != RGN_COPY) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return ERROR;
    }
    dc->s.clip.reset();
    meta_clip_region(*dc, nullptr);
    return clip_result(*dc);
  }
  RegionObj *r = get_region(region);
  if (r == nullptr) return ERROR;
  if (mode == RGN_COPY) {
    dc->s.clip = r->rgn;
  } else {
    static const RegionOp ops[] = {RegionOp::And, RegionOp::Or, RegionOp::Xor, RegionOp::Diff};
    dc->s.clip = Region::combine(current_clip(*dc), r->rgn, ops[mode - RGN_AND]);
  }
  meta_clip_region(*dc, &*dc->s.clip);
  return clip_result(*dc);
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return ERROR;
  meta_record(*dc, MetaOp::IntersectClipRect, {left, top, right, bottom});
  RECT r = to_device(*dc, norm(left, top, right, bottom));
  dc->s.clip = Region::combine(current_clip(*dc), Region(r), RegionOp::And);
  return clip_result(*dc);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return ERROR;
  meta_record(*dc, MetaOp::ExcludeClipRect, {left, top, right, bottom});
  RECT r = to_device(*dc, norm(left, top, right, bottom));
  dc->s.clip = Region::combine(current_clip(*dc), Region(r), RegionOp::Diff);
  return clip_result(*dc);
}

int OffsetClipRgn(HDC hdc, int dx, int dy) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return ERROR;
  if (dc->s.clip && !offset_fits(*dc->s.clip, dx, dy)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERROR;
  }
  meta_record(*dc, MetaOp::OffsetClipRgn, {dx, dy});
  if (dc->s.clip) dc->s.clip->offset(dx, dy);
  return clip_result(*dc);
}

int GetClipBox(HDC hdc, LPRECT rect) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr || rect == nullptr) return ERROR;
  Region v = visible_region(*dc);
  RECT b = v.bounds();
  *rect = {b.left - dc->dx(), b.top - dc->dy(), b.right - dc->dx(), b.bottom - dc->dy()};
  return type_of(v);
}

int GetClipRgn(HDC hdc, HRGN region) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  RegionObj *r = get_region(region);
  if (dc == nullptr || r == nullptr) return -1;
  if (!dc->s.clip) return 0;
  r->rgn = *dc->s.clip;
  return 1;
}

BOOL PtVisible(HDC hdc, int x, int y) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return static_cast<BOOL>(-1);
  POINT p = to_device(*dc, x, y);
  return visible_region(*dc).contains(p.x, p.y);
}

BOOL RectVisible(HDC hdc, const RECT *rect) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr || rect == nullptr) return FALSE;
  return visible_region(*dc).intersects(to_device(*dc, norm(rect->left, rect->top, rect->right, rect->bottom)));
}
