// Filled shapes: Rectangle, RoundRect, Ellipse, Arc, Pie, Chord, Polygon and
// PolyPolygon. Each is filled with the DC's brush and outlined with its pen
// by the system's rules: the shape covers its bounding box without the
// right and bottom edge; without a pen the filled area is one pixel smaller
// on those sides; a pen of PS_INSIDEFRAME keeps a wide outline inside the
// box. Fill and outline never paint a pixel twice, so exclusive-or modes
// stay reversible.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/gdi/draw.h"
#include "platform/gdi/metafile.h"

using namespace plat;
using namespace plat::gdi;

namespace {

constexpr int32_t kMaxShape = 1 << 20;

RECT normalized(DC &dc, int l, int t, int r, int b) {
  RECT d = to_device(dc, RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)});
  return d;
}

int magnitude(int v) { return static_cast<int>(std::min<int64_t>(std::llabs(static_cast<int64_t>(v)), INT32_MAX)); }

bool too_large(const RECT &r) {
  return static_cast<int64_t>(r.right) - r.left > kMaxShape || static_cast<int64_t>(r.bottom) - r.top > kMaxShape;
}

void rect_runs(const RECT &r, std::vector<Run> &out, const RECT &limit) {
  int32_t top = std::max(r.top, limit.top), bottom = std::min(r.bottom, limit.bottom);
  int32_t left = std::max(r.left, limit.left), right = std::min(r.right, limit.right);
  if (left >= right) return;
  for (int32_t y = top; y < bottom; ++y) out.push_back({y, left, right});
}

RECT inflate(const RECT &r, int lo, int hi) { return {r.left - lo, r.top - lo, r.right + hi, r.bottom + hi}; }

// How a closed curved outline (ellipse, round rectangle) is drawn: its
// pixel loop for thin pens, its area for fills and wide pens.
struct Curve {
  std::vector<POINT> (*loop)(const RECT &, int, int);
  void (*area)(const RECT &, int, int, std::vector<Run> &);
  int w = 0;
  int h = 0;
};

std::vector<POINT> ellipse_loop3(const RECT &box, int, int) { return ellipse_loop(box); }
void ellipse_area3(const RECT &box, int, int, std::vector<Run> &out) { ellipse_area(box, out); }

void clip_runs(std::vector<Run> &runs, const RECT &limit) {
  std::vector<Run> out;
  out.reserve(runs.size());
  for (Run r : runs) {
    if (r.y < limit.top || r.y >= limit.bottom) continue;
    r.x0 = std::max(r.x0, limit.left);
    r.x1 = std::min(r.x1, limit.right);
    if (r.x0 < r.x1) out.push_back(r);
  }
  runs.swap(out);
}

// A rectangle with no pen or a solid thin one: the fill is a rectangle of
// its own, painted through the clip without a run per row, inside an
// outline that never overlaps it.
void draw_plain_rect(DC &dc, Drawing &d, const RECT &box, const Pen &pen, const PenInfo &info, const RECT &limit) {
  const RECT inner = info.null ? RECT{box.left, box.top, box.right - 1, box.bottom - 1}
                               : RECT{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
  if (!empty_rect(inner)) {
    Brush *brush = dc_brush(dc);
    for (Canvas &c : d.canvases()) {
      std::optional<Paint> p = brush_paint(dc, c, brush, dc.s.rop2);
      if (p) paint_rect(c, *p, inner);
    }
  }
  if (info.null) return;
  const std::vector<POINT> loop = {
      {box.left, box.top}, {box.right - 1, box.top}, {box.right - 1, box.bottom - 1}, {box.left, box.bottom - 1}};
  const std::vector<std::vector<POINT>> paths{loop};
  if (paint_axis_stroke(dc, d, pen, info, paths, true, limit)) return;
  Stroke stroke;
  stroke_polylines(info, paths, true, stroke, limit);
  paint_stroke(dc, d, pen, stroke);
}

// Draws a closed shape given as a fill area and an outline.
void draw_closed(DC &dc, const RECT &box, const Curve *curve) {
  Drawing d(dc);
  RECT limit = limit_of(d);
  if (empty_rect(limit)) return;
  Pen *pen = dc_pen(dc);
  PenInfo info = pen_info(*pen);
  if (curve == nullptr && (info.null || (!info.wide && info.style.empty()))) {
    draw_plain_rect(dc, d, box, *pen, info, limit);
    return;
  }
  std::vector<Run> fill;
  Stroke stroke;
  if (info.null) {
    RECT inner{box.left, box.top, box.right - 1, box.bottom - 1};
    if (curve != nullptr) curve->area(inner, curve->w, curve->h, fill); else rect_runs(inner, fill, limit);
  } else if (!info.wide) {
    std::vector<POINT> loop;
    if (curve != nullptr) {
      loop = curve->loop(box, curve->w, curve->h);
    } else {
      loop = {{box.left, box.top}, {box.right - 1, box.top}, {box.right - 1, box.bottom - 1}, {box.left, box.bottom - 1}};
    }
    if (curve != nullptr) {
      stroke_chain(info, loop, stroke);
      std::vector<Run> inside;
      inside_of_outline(loop, inside);
      fill = subtract_runs(inside, stroke.on);
      fill = subtract_runs(fill, stroke.off);
    } else {
      stroke_polylines(info, {loop}, true, stroke, limit);
      rect_runs({box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, fill, limit);
    }
  } else {
    int w = info.width;
    RECT outer = info.inside_frame ? box : inflate(box, (w - 1) / 2, w / 2);
    RECT inner{outer.left + w, outer.top + w, outer.right - w, outer.bottom - w};
    std::vector<Run> all;
    if (curve != nullptr) {
      curve->area(outer, curve->w, curve->h, all);
      if (!empty_rect(inner)) curve->area(inner, std::max(0, curve->w - 2 * w), std::max(0, curve->h - 2 * w), fill);
    } else {
      rect_runs(outer, all, limit);
      if (!empty_rect(inner)) rect_runs(inner, fill, limit);
    }
    normalize_runs(all);
    normalize_runs(fill);
    if (info.style.empty() || curve != nullptr) {
      stroke.on = subtract_runs(all, fill);
    } else {
      // A dashed wide rectangle: the dashes along its centre line.
      RECT mid = info.inside_frame ? RECT{box.left + w / 2, box.top + w / 2, box.right - 1 - (w - 1) / 2,
                                          box.bottom - 1 - (w - 1) / 2}
                                   : RECT{box.left, box.top, box.right - 1, box.bottom - 1};
      std::vector<POINT> path = {{mid.left, mid.top}, {mid.right, mid.top}, {mid.right, mid.bottom}, {mid.left, mid.bottom}};
      stroke_polylines(info, {path}, true, stroke, limit);
    }
  }
  clip_runs(fill, limit);
  clip_runs(stroke.on, limit);
  clip_runs(stroke.off, limit);
  normalize_runs(fill);
  fill = subtract_runs(fill, stroke.on);
  paint_fill(dc, d, fill);
  paint_stroke(dc, d, *pen, stroke);
}

enum class ArcKind { Arc, Pie, Chord };

void draw_arc(DC &dc, RECT box, int xs, int ys, int xe, int ye, ArcKind kind) {
  Drawing d(dc);
  RECT limit = limit_of(d);
  if (empty_rect(limit) || box.right - box.left < 1 || box.bottom - box.top < 1) return;
  double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
  double a0 = std::atan2(-(ys - cy), xs - cx), a1 = std::atan2(-(ye - cy), xe - cx);
  if (dc.s.arc_direction == AD_CLOCKWISE) std::swap(a0, a1);
  std::vector<POINT> chain = arc_chain(box, a0, a1);
  if (chain.empty()) return;
  if (dc.s.arc_direction == AD_CLOCKWISE) std::reverse(chain.begin(), chain.end());
  POINT centre{static_cast<LONG>(std::floor((box.left + box.right - 1) / 2.0 + 0.5)),
               static_cast<LONG>(std::floor((box.top + box.bottom - 1) / 2.0 + 0.5))};
  // The closing lines of pies and chords.
  std::vector<POINT> outline = chain;
  if (kind == ArcKind::Pie) {
    line_points(chain.back(), centre, outline);
    line_points(centre, chain.front(), outline);
  } else if (kind == ArcKind::Chord) {
    line_points(chain.back(), chain.front(), outline);
  }
  Pen *pen = dc_pen(dc);
  PenInfo info = pen_info(*pen);
  Stroke stroke;
  if (info.wide) {
    std::vector<POINT> path;
    for (size_t i = 0; i < chain.size(); i += 2) path.push_back(chain[i]);
    if (path.back().x != chain.back().x || path.back().y != chain.back().y) path.push_back(chain.back());
    if (kind == ArcKind::Pie) path.push_back(centre);
    stroke_polylines(info, {path}, kind != ArcKind::Arc, stroke, limit);
  } else {
    stroke_chain(info, outline, stroke);
  }
  std::vector<Run> fill;
  if (kind != ArcKind::Arc) {
    std::vector<FPoint> fig;
    for (const POINT &p : chain) fig.push_back({static_cast<double>(p.x), static_cast<double>(p.y)});
    if (kind == ArcKind::Pie) fig.push_back({static_cast<double>(centre.x), static_cast<double>(centre.y)});
    fill_polygons({fig}, false, fill, limit);
    normalize_runs(fill);
    fill = subtract_runs(fill, stroke.on);
    fill = subtract_runs(fill, stroke.off);
  }
  clip_runs(stroke.on, limit);
  clip_runs(stroke.off, limit);
  paint_fill(dc, d, fill);
  paint_stroke(dc, d, *pen, stroke);
}

BOOL arc_call(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye, ArcKind kind) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return FALSE;
  if (dc->recorder) {
    MetaOp op = kind == ArcKind::Arc ? MetaOp::Arc : (kind == ArcKind::Pie ? MetaOp::Pie : MetaOp::Chord);
    meta_record(*dc, op, {l, t, r, b, xs, ys, xe, ye});
    return TRUE;
  }
  RECT box = normalized(*dc, l, t, r, b);
  if (too_large(box)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  POINT s = to_device(*dc, xs, ys), e = to_device(*dc, xe, ye);
  draw_arc(*dc, box, s.x, s.y, e.x, e.y, kind);
  return TRUE;
}

void draw_polygons(DC &dc, const std::vector<std::vector<POINT>> &figures) {
  Drawing d(dc);
  RECT limit = limit_of(d);
  if (empty_rect(limit)) return;
  std::vector<std::vector<FPoint>> fl;
  for (const auto &f : figures) {
    std::vector<FPoint> v;
    for (const POINT &p : f) v.push_back({static_cast<double>(p.x), static_cast<double>(p.y)});
    fl.push_back(std::move(v));
  }
  std::vector<Run> fill;
  fill_polygons(fl, dc.s.poly_fill == WINDING, fill, limit);
  normalize_runs(fill);
  Pen *pen = dc_pen(dc);
  Stroke stroke;
  stroke_polylines(pen_info(*pen), figures, true, stroke, limit);
  fill = subtract_runs(fill, stroke.on);
  fill = subtract_runs(fill, stroke.off);
  paint_fill(dc, d, fill);
  paint_stroke(dc, d, *pen, stroke);
}

}  // namespace

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return FALSE;
  if (dc->recorder) {
    meta_record(*dc, MetaOp::Rectangle, {left, top, right, bottom});
    return TRUE;
  }
  RECT box = normalized(*dc, left, top, right, bottom);
  draw_closed(*dc, box, nullptr);
  return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return FALSE;
  if (dc->recorder) {
    meta_record(*dc, MetaOp::Ellipse, {left, top, right, bottom});
    return TRUE;
  }
  RECT box = normalized(*dc, left, top, right, bottom);
  if (too_large(box)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Curve c{ellipse_loop3, ellipse_area3, 0, 0};
  draw_closed(*dc, box, &c);
  return TRUE;
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return FALSE;
  if (dc->recorder) {
    meta_record(*dc, MetaOp::RoundRect, {left, top, right, bottom, width, height});
    return TRUE;
  }
  RECT box = normalized(*dc, left, top, right, bottom);
  if (too_large(box)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Curve c{roundrect_loop, roundrect_area, magnitude(width), magnitude(height)};
  draw_closed(*dc, box, &c);
  return TRUE;
}

BOOL Arc(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return arc_call(hdc, l, t, r, b, xs, ys, xe, ye, ArcKind::Arc);
}
BOOL Pie(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return arc_call(hdc, l, t, r, b, xs, ys, xe, ye, ArcKind::Pie);
}
BOOL Chord(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return arc_call(hdc, l, t, r, b, xs, ys, xe, ye, ArcKind::Chord);
}

BOOL Polygon(HDC hdc, const POINT *points, int count) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return FALSE;
  if (points == nullptr || count < 2) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (dc->recorder) {
    meta_poly(*dc, MetaOp::Polygon, points, nullptr, 1, count);
    return TRUE;
  }
  draw_polygons(*dc, {to_device_points(*dc, points, static_cast<size_t>(count))});
  return TRUE;
}

BOOL PolyPolygon(HDC hdc, const POINT *points, const INT *counts, int polygons) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return FALSE;
  if (points == nullptr || counts == nullptr || polygons < 1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const int total = figure_total(counts, static_cast<size_t>(polygons));
  if (total < 0) return FALSE;
  if (dc->recorder) {
    meta_poly(*dc, MetaOp::PolyPolygon, points, counts, polygons, total);
    return TRUE;
  }
  draw_polygons(*dc, device_figures(*dc, points, counts, static_cast<size_t>(polygons)));
  return TRUE;
}
