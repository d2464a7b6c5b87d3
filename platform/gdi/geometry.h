// Rasterizing shapes into runs, in device coordinates, with the system's
// pixel rules: a line does not paint its end point; a polygon fills the
// pixels whose top-left sample point lies inside (so right and bottom edges
// are left out); an ellipse inscribed in a box covers the pixels of the box
// whose centres lie inside it, right and bottom edges of the box excluded;
// pens are stroked into runs of "on" pixels and, for styled pens, "off"
// pixels that an opaque background fills.
#ifndef PLATFORM_GDI_GEOMETRY_H
#define PLATFORM_GDI_GEOMETRY_H

#include <algorithm>
#include <vector>

#include "platform/gdi/gdi.h"

namespace plat::gdi {

struct FPoint {
  double x;
  double y;
};

// The pixels of a one-pixel line from a towards b, b itself excluded.
void line_points(POINT a, POINT b, std::vector<POINT> &out);

// Fills figures (each closed implicitly) by the alternate or winding rule,
// within limit.
void fill_polygons(const std::vector<std::vector<FPoint>> &figures, bool winding, std::vector<Run> &out,
                   const RECT &limit);
void fill_polygons(const std::vector<std::vector<FPoint>> &figures, bool winding, std::vector<Run> &out);

// Ordered, 8-connected, one-pixel outline of the ellipse inscribed in box
// (right and bottom excluded); of the round rectangle with corner ellipses
// of corner_w x corner_h; and of the counter-clockwise arc of that ellipse
// from angle a0 to a1 (radians, screen y up).
std::vector<POINT> ellipse_loop(const RECT &box);
std::vector<POINT> roundrect_loop(const RECT &box, int corner_w, int corner_h);
std::vector<POINT> arc_chain(const RECT &box, double a0, double a1);
// The pixels whose centres lie inside the ellipse inscribed in box.
void ellipse_area(const RECT &box, std::vector<Run> &out);
void roundrect_area(const RECT &box, int corner_w, int corner_h, std::vector<Run> &out);

// Runs of a set of pixels; runs strictly between the outline pixels of each
// row (the inside of a closed outline).
void runs_of_points(const std::vector<POINT> &points, std::vector<Run> &out);
void inside_of_outline(const std::vector<POINT> &outline, std::vector<Run> &out);
// a without the pixels of b; both normalized.
std::vector<Run> subtract_runs(const std::vector<Run> &a, const std::vector<Run> &b);

// Pen strokes.
struct Stroke {
  std::vector<Run> on;
  std::vector<Run> off;  // gaps of a styled pen
};

struct PenInfo {
  bool null = false;
  bool wide = false;
  int width = 1;
  bool inside_frame = false;
  UINT end_cap = PS_ENDCAP_ROUND;
  std::vector<int> style;  // on/off lengths in pixels; empty: solid
};
PenInfo pen_info(const Pen &pen);

// Strokes polylines: a cosmetic pen walks the pixels of every segment (the
// last point of an open polyline is not painted); a wide pen covers the
// segments with round joins and the caps of its style.
void stroke_polylines(const PenInfo &pen, const std::vector<std::vector<POINT>> &paths, bool closed, Stroke &out,
                      const RECT &limit);
// Calls box(r, level) with the pixels of each segment of the paths (from
// its start towards its end, the end itself excluded, as a one-pixel pen
// paints it) cut to limit, when not empty; level tells a level segment from
// an upright one. Gives false at the first slanted segment, or when box
// gives false.
template <class Box>
bool for_axis_segments(const std::vector<std::vector<POINT>> &paths, bool closed, const RECT &limit, Box &&box) {
  for (const auto &path : paths) {
    const size_t n = path.size();
    if (n < 2) continue;
    const size_t segs = closed ? n : n - 1;
    for (size_t i = 0; i < segs; ++i) {
      const POINT a = path[i], b = path[(i + 1) % n];
      if (a.x != b.x && a.y != b.y) return false;
      const bool level = a.y == b.y;
      RECT r = level ? RECT{a.x < b.x ? a.x : b.x + 1, a.y, a.x < b.x ? b.x : a.x + 1, a.y + 1}
                     : RECT{a.x, a.y < b.y ? a.y : b.y + 1, a.x + 1, a.y < b.y ? b.y : a.y + 1};
      r = {std::max(r.left, limit.left), std::max(r.top, limit.top), std::min(r.right, limit.right),
           std::min(r.bottom, limit.bottom)};
      if (r.left < r.right && r.top < r.bottom && !box(r, level)) return false;
    }
  }
  return true;
}

// Strokes an ordered chain of pixels (a curve already rasterized) with a
// cosmetic pen's style.
void stroke_chain(const PenInfo &pen, const std::vector<POINT> &chain, Stroke &out);

}  // namespace plat::gdi

#endif
