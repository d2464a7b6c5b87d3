// Lines and pixels: MoveToEx, LineTo, Polyline, PolylineTo, PolyPolyline,
// LineDDA, SetPixel, SetPixelV, GetPixel, and the painting helpers every
// shape shares (draw.h).
#include <algorithm>
#include <iterator>

#include "platform/gdi/draw.h"
#include "platform/gdi/metafile.h"
#include "platform/internal/dcbridge.h"

namespace plat::gdi {

RECT limit_of(Drawing &drawing) {
  RECT out{0, 0, 0, 0};
  bool any = false;
  for (Canvas &c : drawing.canvases()) {
    RECT b = c.clip.bounds();
    b = {b.left - c.org.x, b.top - c.org.y, b.right - c.org.x, b.bottom - c.org.y};
    if (empty_rect(b)) continue;
    if (!any) {
      out = b;
      any = true;
    } else {
      out.left = std::min(out.left, b.left);
      out.top = std::min(out.top, b.top);
      out.right = std::max(out.right, b.right);
      out.bottom = std::max(out.bottom, b.bottom);
    }
  }
  return out;
}

COLORREF pen_color(DC &dc, const Pen &pen) {
  return pen.handle == stock(DC_PEN) ? dc.s.dc_pen_color : pen.color;
}

void paint_stroke(DC &dc, Drawing &drawing, const Pen &pen, const Stroke &stroke) {
  for (Canvas &c : drawing.canvases()) {
    if (!stroke.on.empty()) paint_runs(c, solid_paint(dc, c, pen_color(dc, pen), dc.s.rop2), stroke.on);
    if (!stroke.off.empty() && dc.s.bk_mode == OPAQUE)
      paint_runs(c, solid_paint(dc, c, dc.s.bk_color, dc.s.rop2), stroke.off);
  }
}

void paint_fill(DC &dc, Drawing &drawing, Brush *brush, const std::vector<Run> &runs, int rop2) {
  if (runs.empty()) return;
  for (Canvas &c : drawing.canvases()) {
    std::optional<Paint> p = brush_paint(dc, c, brush, rop2);
    if (p) paint_runs(c, *p, runs);
  }
}

void paint_fill(DC &dc, Drawing &drawing, const std::vector<Run> &runs) {
  paint_fill(dc, drawing, dc_brush(dc), runs, dc.s.rop2);
}

bool paint_axis_stroke(DC &dc, Drawing &drawing, const Pen &pen, const PenInfo &info,
                       const std::vector<std::vector<POINT>> &paths, bool closed, const RECT &limit) {
  // Where segments meet, a pixel is painted once per segment: with the pen's
  // colour copied it ends the same as when the merged runs paint it once.
  if (info.null || info.wide || !info.style.empty() || dc.s.rop2 != R2_COPYPEN) return false;
  RECT boxes[16];
  size_t count = 0;
  const bool axis = for_axis_segments(paths, closed, limit, [&](const RECT &r, bool) {
    if (count == std::size(boxes)) return false;
    boxes[count++] = r;
    return true;
  });
  if (!axis) return false;
  if (count == 0) return true;
  for (Canvas &c : drawing.canvases()) {
    const Paint p = solid_paint(dc, c, pen_color(dc, pen), R2_COPYPEN);
    for (size_t i = 0; i < count; ++i) paint_rect(c, p, boxes[i]);
  }
  return true;
}

}  // namespace plat::gdi

using namespace plat;
using namespace plat::gdi;

namespace {

// Strokes device-coordinate polylines with the DC's pen.
void draw_polylines(DC &dc, const std::vector<std::vector<POINT>> &paths) {
  Drawing d(dc);
  RECT limit = limit_of(d);
  if (empty_rect(limit)) return;
  Pen *pen = dc_pen(dc);
  PenInfo info = pen_info(*pen);
  if (info.null) return;
  RECT wide_limit = limit;
  if (info.wide) {
    wide_limit = {limit.left - info.width, limit.top - info.width, limit.right + info.width, limit.bottom + info.width};
  }
  if (paint_axis_stroke(dc, d, *pen, info, paths, false, limit)) return;
  Stroke s;
  stroke_polylines(info, paths, false, s, wide_limit);
  paint_stroke(dc, d, *pen, s);
}

}  // namespace

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return FALSE;
  if (old != nullptr) *old = dc->s.pos;
  dc->s.pos = {x, y};
  meta_record(*dc, MetaOp::MoveTo, {x, y});
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return FALSE;
  POINT from = dc->s.pos;
  dc->s.pos = {x, y};
  if (dc->recorder) {
    meta_record(*dc, MetaOp::LineTo, {x, y});
    return TRUE;
  }
  draw_polylines(*dc, {{to_device(*dc, from.x, from.y), to_device(*dc, x, y)}});
  return TRUE;
}

BOOL Polyline(HDC hdc, const POINT *points, int count) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return FALSE;
  if (points == nullptr || count < 2) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (dc->recorder) {
    meta_poly(*dc, MetaOp::Polyline, points, nullptr, 1, count);
    return TRUE;
  }
  draw_polylines(*dc, {to_device_points(*dc, points, static_cast<size_t>(count))});
  return TRUE;
}

BOOL PolylineTo(HDC hdc, const POINT *points, DWORD count) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return FALSE;
  if (points == nullptr || count < 1 || count > 0x7FFFFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<POINT> all;
  all.reserve(count + 1);
  all.push_back(dc->s.pos);
  all.insert(all.end(), points, points + count);
  dc->s.pos = points[count - 1];
  if (dc->recorder) {
    meta_poly(*dc, MetaOp::Polyline, all.data(), nullptr, 1, static_cast<int>(all.size()));
    return TRUE;
  }
  draw_polylines(*dc, {to_device_points(*dc, all.data(), all.size())});
  return TRUE;
}

BOOL PolyPolyline(HDC hdc, const POINT *points, const DWORD *counts, DWORD polylines) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return FALSE;
  if (points == nullptr || counts == nullptr || polylines == 0 || polylines > 0x7FFFFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const int total = figure_total(counts, polylines);
  if (total < 0) return FALSE;
  if (dc->recorder) {
    std::vector<INT> c(counts, counts + polylines);
    meta_poly(*dc, MetaOp::PolyPolyline, points, c.data(), static_cast<int>(polylines), total);
    return TRUE;
  }
  draw_polylines(*dc, device_figures(*dc, points, counts, polylines));
  return TRUE;
}

BOOL LineDDA(int x0, int y0, int x1, int y1, LINEDDAPROC proc, LPARAM data) {
  if (proc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<POINT> pts;
  line_points({x0, y0}, {x1, y1}, pts);
  for (const POINT &p : pts) proc(p.x, p.y, data);
  return TRUE;
}

namespace {

bool read_pixel(DC &dc, POINT dev, uint32_t &out) {
  Drawing d(dc);
  for (Canvas &c : d.canvases()) {
    int32_t x = dev.x + c.org.x, y = dev.y + c.org.y;
    if (!c.clip.contains(x, y)) continue;
    out = c.row(y)[x];
    return true;
  }
  return false;
}

}  // namespace

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return CLR_INVALID;
  if (dc->recorder) {
    meta_record(*dc, MetaOp::SetPixel, {x, y, static_cast<int32_t>(color)});
    return color;
  }
  POINT p = to_device(*dc, x, y);
  COLORREF result = CLR_INVALID;
  Drawing d(*dc);
  for (Canvas &c : d.canvases()) {
    int32_t cx = p.x + c.org.x, cy = p.y + c.org.y;
    if (!c.clip.contains(cx, cy)) continue;
    Pixel px = resolve_color(dc, c.format, color);
    c.row(cy)[cx] = px.rgb;
    c.touch(cx, cy, cx + 1, cy + 1);
    result = colorref_of(px.rgb);
  }
  return result;
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return FALSE;
  if (dc->recorder) {
    meta_record(*dc, MetaOp::SetPixel, {x, y, static_cast<int32_t>(color)});
    return TRUE;
  }
  return SetPixel(hdc, x, y, color) != CLR_INVALID;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr || dc->recorder) return CLR_INVALID;
  uint32_t px;
  if (!read_pixel(*dc, to_device(*dc, x, y), px)) return CLR_INVALID;
  return colorref_of(px);
}
