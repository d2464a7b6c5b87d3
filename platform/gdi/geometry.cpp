// Shape rasterizers of the graphics layer (see geometry.h for the pixel
// rules). Everything is computed in device coordinates and limited to a
// rectangle the caller gives (what any canvas of the call can show), so a
// shape far larger than the screen costs no more than the screen.
#include "platform/gdi/geometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace plat::gdi {

namespace {

constexpr double kEps = 1e-9;
constexpr double kPi = 3.14159265358979323846;

// Visits the pixels of the line from a to b, b excluded, that lie in limit;
// visit(x, y, step) gets each pixel's step number along the line.
template <class F>
int64_t walk_line(POINT a, POINT b, const RECT &limit, F &&visit) {
  int64_t dx = static_cast<int64_t>(b.x) - a.x, dy = static_cast<int64_t>(b.y) - a.y;
  int64_t adx = std::llabs(dx), ady = std::llabs(dy);
  int64_t sx = dx >= 0 ? 1 : -1, sy = dy >= 0 ? 1 : -1;
  bool xmajor = adx >= ady;
  int64_t steps = xmajor ? adx : ady;
  if (steps == 0) return 0;
  int64_t major = xmajor ? adx : ady, minor = xmajor ? ady : adx;
  int64_t m0 = xmajor ? a.x : a.y, n0 = xmajor ? a.y : a.x;
  int64_t sm = xmajor ? sx : sy, sn = xmajor ? sy : sx;
  auto minor_at = [&](int64_t i) { return n0 + sn * ((2 * minor * i + major) / (2 * major)); };
  // Steps whose major coordinate lies in the limit.
  int64_t lo_m = xmajor ? limit.left : limit.top, hi_m = (xmajor ? limit.right : limit.bottom) - 1;
  int64_t lo_n = xmajor ? limit.top : limit.left, hi_n = (xmajor ? limit.bottom : limit.right) - 1;
  int64_t i0, i1;
  if (sm > 0) {
    i0 = std::max<int64_t>(0, lo_m - m0);
    i1 = std::min<int64_t>(steps - 1, hi_m - m0);
  } else {
    i0 = std::max<int64_t>(0, m0 - hi_m);
    i1 = std::min<int64_t>(steps - 1, m0 - lo_m);
  }
  if (i0 > i1) return steps;
  // The minor coordinate moves monotonically: narrow the steps by search.
  auto in_minor = [&](int64_t i, bool below) {
    int64_t n = minor_at(i);
    return below ? (sn > 0 ? n < lo_n : n > hi_n) : (sn > 0 ? n > hi_n : n < lo_n);
  };
  {
    int64_t lo = i0, hi = i1 + 1;  // first step not below the minor range
    while (lo < hi) {
      int64_t mid = lo + (hi - lo) / 2;
      if (in_minor(mid, true)) lo = mid + 1; else hi = mid;
    }
    i0 = lo;
  }
  {
    int64_t lo = i0, hi = i1 + 1;  // first step beyond the minor range
    while (lo < hi) {
      int64_t mid = lo + (hi - lo) / 2;
      if (!in_minor(mid, false)) lo = mid + 1; else hi = mid;
    }
    i1 = lo - 1;
  }
  for (int64_t i = i0; i <= i1; ++i) {
    int64_t m = m0 + sm * i, n = minor_at(i);
    if (xmajor)
      visit(static_cast<int32_t>(m), static_cast<int32_t>(n), i);
    else
      visit(static_cast<int32_t>(n), static_cast<int32_t>(m), i);
  }
  return steps;
}

const RECT kNoLimit{-(1 << 30), -(1 << 30), 1 << 30, 1 << 30};

bool adjacent8(POINT a, POINT b) { return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1; }

// Joins samples into an 8-connected chain without repeats or corners.
std::vector<POINT> make_chain(const std::vector<POINT> &samples, bool closed) {
  std::vector<POINT> joined;
  for (const POINT &p : samples) {
    if (!joined.empty()) {
      POINT last = joined.back();
      if (last.x == p.x && last.y == p.y) continue;
      if (!adjacent8(last, p)) {
        std::vector<POINT> fill;
        line_points(last, p, fill);
        for (size_t i = 1; i < fill.size(); ++i) joined.push_back(fill[i]);
      }
    }
    joined.push_back(p);
  }
  if (closed && joined.size() > 1) {
    POINT first = joined.front(), last = joined.back();
    if (first.x == last.x && first.y == last.y) {
      joined.pop_back();
    } else if (!adjacent8(last, first)) {
      std::vector<POINT> fill;
      line_points(last, first, fill);
      for (size_t i = 1; i < fill.size(); ++i) joined.push_back(fill[i]);
    }
  }
  // Drop corner pixels: a pixel whose neighbours touch each other.
  std::vector<POINT> thin;
  size_t n = joined.size();
  for (size_t i = 0; i < n; ++i) {
    if (n > 3 && (closed || (i > 0 && i + 1 < n))) {
      POINT prev = thin.empty() ? joined[(i + n - 1) % n] : thin.back();
      POINT next = joined[(i + 1) % n];
      if (adjacent8(prev, next) && !(prev.x == next.x && prev.y == next.y)) continue;
    }
    thin.push_back(joined[i]);
  }
  return thin;
}

struct EllipseParams {
  double cx, cy, ra, rb;
};

// Centre (in pixel coordinates) and radii through the centres of the
// extreme pixels of box.
EllipseParams params_of(const RECT &box) {
  return {(box.left + box.right - 1) / 2.0, (box.top + box.bottom - 1) / 2.0,
          std::max(0.0, (box.right - box.left - 1) / 2.0), std::max(0.0, (box.bottom - box.top - 1) / 2.0)};
}

POINT ellipse_point(const EllipseParams &e, double t) {
  return {static_cast<LONG>(std::floor(e.cx + e.ra * std::cos(t) + 0.5)),
          static_cast<LONG>(std::floor(e.cy - e.rb * std::sin(t) + 0.5))};
}

int samples_for(const EllipseParams &e, double sweep) {
  double r = std::max(e.ra, e.rb);
  double n = std::ceil(sweep * (r + 1) * 4) + 8;
  return static_cast<int>(std::min(n, 4.0e6));
}

void add_span(std::vector<Run> &out, int32_t y, double from, double to, const RECT &limit) {
  // Pixels whose centres x + 0.5 lie in [from, to].
  int64_t x0 = static_cast<int64_t>(std::ceil(from - 0.5 - kEps));
  int64_t x1 = static_cast<int64_t>(std::floor(to - 0.5 + kEps)) + 1;
  x0 = std::max<int64_t>(x0, limit.left);
  x1 = std::min<int64_t>(x1, limit.right);
  if (x0 < x1) out.push_back({y, static_cast<int32_t>(x0), static_cast<int32_t>(x1)});
}

}  // namespace

void line_points(POINT a, POINT b, std::vector<POINT> &out) {
  walk_line(a, b, kNoLimit, [&](int32_t x, int32_t y, int64_t) { out.push_back({x, y}); });
}

void fill_polygons(const std::vector<std::vector<FPoint>> &figures, bool winding, std::vector<Run> &out,
                   const RECT &limit) {
  struct Edge {
    double y0, y1, x0, slope;
    int dir;
  };
  std::vector<Edge> edges;
  double ymin = 1e300, ymax = -1e300;
  for (const auto &fig : figures) {
    size_t n = fig.size();
    for (size_t i = 0; i < n && n > 1; ++i) {
      FPoint a = fig[i], b = fig[(i + 1) % n];
      if (a.y == b.y) continue;
      int dir = b.y > a.y ? 1 : -1;
      if (a.y > b.y) std::swap(a, b);
      edges.push_back({a.y, b.y, a.x, (b.x - a.x) / (b.y - a.y), dir});
      ymin = std::min(ymin, a.y);
      ymax = std::max(ymax, b.y);
    }
  }
  if (edges.empty()) return;
  int64_t y0 = std::max<int64_t>(static_cast<int64_t>(std::ceil(ymin - kEps)), limit.top);
  int64_t y1 = std::min<int64_t>(static_cast<int64_t>(std::ceil(ymax - kEps)), limit.bottom);
  std::sort(edges.begin(), edges.end(), [](const Edge &a, const Edge &b) { return a.y0 < b.y0; });
  std::vector<const Edge *> active;
  size_t next = 0;
  struct Cross {
    double x;
    int dir;
  };
  std::vector<Cross> xs;
  for (int64_t y = y0; y < y1; ++y) {
    double sy = static_cast<double>(y);
    while (next < edges.size() && edges[next].y0 <= sy + kEps) active.push_back(&edges[next++]);
    xs.clear();
    size_t keep = 0;
    for (const Edge *e : active) {
      if (e->y1 <= sy + kEps) continue;
      active[keep++] = e;
      if (e->y0 <= sy + kEps) xs.push_back({e->x0 + (sy - e->y0) * e->slope, e->dir});
    }
    active.resize(keep);
    std::sort(xs.begin(), xs.end(), [](const Cross &a, const Cross &b) { return a.x < b.x; });
    int count = 0;
    for (size_t i = 0; i < xs.size(); ++i) {
      int before = count;
      count = winding ? count + xs[i].dir : (count ^ 1);
      if (before == 0 && count != 0) {
        // Find where the inside ends.
        size_t j = i + 1;
        int c = count;
        for (; j < xs.size(); ++j) {
          c = winding ? c + xs[j].dir : (c ^ 1);
          if (c == 0) break;
        }
        if (j >= xs.size()) break;
        int64_t a = static_cast<int64_t>(std::ceil(xs[i].x - kEps));
        int64_t b = static_cast<int64_t>(std::ceil(xs[j].x - kEps));
        a = std::max<int64_t>(a, limit.left);
        b = std::min<int64_t>(b, limit.right);
        if (a < b) out.push_back({static_cast<int32_t>(y), static_cast<int32_t>(a), static_cast<int32_t>(b)});
        count = 0;
        i = j;
      }
    }
  }
}

void fill_polygons(const std::vector<std::vector<FPoint>> &figures, bool winding, std::vector<Run> &out) {
  fill_polygons(figures, winding, out, kNoLimit);
}

std::vector<POINT> ellipse_loop(const RECT &box) {
  EllipseParams e = params_of(box);
  int n = samples_for(e, 2 * kPi);
  std::vector<POINT> samples;
  samples.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) samples.push_back(ellipse_point(e, 2 * kPi * i / n));
  return make_chain(samples, true);
}

std::vector<POINT> arc_chain(const RECT &box, double a0, double a1) {
  EllipseParams e = params_of(box);
  // Angles of radial lines become parameters of the ellipse.
  double t0 = std::atan2(e.ra * std::sin(a0), e.rb * std::cos(a0));
  double t1 = std::atan2(e.ra * std::sin(a1), e.rb * std::cos(a1));
  while (t1 <= t0 + kEps) t1 += 2 * kPi;
  int n = samples_for(e, t1 - t0);
  std::vector<POINT> samples;
  samples.reserve(static_cast<size_t>(n) + 1);
  for (int i = 0; i <= n; ++i) samples.push_back(ellipse_point(e, t0 + (t1 - t0) * i / n));
  return make_chain(samples, false);
}

std::vector<POINT> roundrect_loop(const RECT &box, int cw, int ch) {
  int w = static_cast<int>(std::min<int64_t>(std::llabs(static_cast<int64_t>(cw)), box.right - box.left));
  int h = static_cast<int>(std::min<int64_t>(std::llabs(static_cast<int64_t>(ch)), box.bottom - box.top));
  if (w < 2 || h < 2) {
    std::vector<POINT> corners = {{box.left, box.top},
                                  {box.right - 1, box.top},
                                  {box.right - 1, box.bottom - 1},
                                  {box.left, box.bottom - 1}};
    return make_chain(corners, true);
  }
  RECT corner_boxes[4] = {{box.right - w, box.top, box.right, box.top + h},
                          {box.left, box.top, box.left + w, box.top + h},
                          {box.left, box.bottom - h, box.left + w, box.bottom},
                          {box.right - w, box.bottom - h, box.right, box.bottom}};
  std::vector<POINT> samples;
  for (int q = 0; q < 4; ++q) {
    EllipseParams e = params_of(corner_boxes[q]);
    int n = samples_for(e, kPi / 2);
    for (int i = 0; i <= n; ++i) samples.push_back(ellipse_point(e, kPi / 2 * q + kPi / 2 * i / n));
  }
  return make_chain(samples, true);
}

void ellipse_area(const RECT &box, std::vector<Run> &out) {
  double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
  double ra = (box.right - box.left) / 2.0, rb = (box.bottom - box.top) / 2.0;
  if (ra <= 0 || rb <= 0) return;
  for (int32_t y = box.top; y < box.bottom; ++y) {
    double d = (y + 0.5 - cy) / rb;
    if (d * d > 1) continue;
    double half = ra * std::sqrt(1 - d * d);
    add_span(out, y, cx - half, cx + half, kNoLimit);
  }
}

void roundrect_area(const RECT &box, int cw, int ch, std::vector<Run> &out) {
  double w = std::min<int64_t>(std::llabs(static_cast<int64_t>(cw)), box.right - box.left) / 2.0;
  double h = std::min<int64_t>(std::llabs(static_cast<int64_t>(ch)), box.bottom - box.top) / 2.0;
  for (int32_t y = box.top; y < box.bottom; ++y) {
    double yc = y + 0.5, inset = 0;
    double dy = 0;
    if (h > 0 && yc < box.top + h) dy = (box.top + h - yc) / h;
    if (h > 0 && yc > box.bottom - h) dy = (yc - (box.bottom - h)) / h;
    if (dy > 1) continue;
    if (dy > 0) inset = w * (1 - std::sqrt(1 - dy * dy));
    add_span(out, y, box.left + inset, box.right - inset, kNoLimit);
  }
}

void runs_of_points(const std::vector<POINT> &points, std::vector<Run> &out) {
  // Neighbouring pixels of one row become one run at once.
  for (const POINT &p : points) {
    if (!out.empty() && out.back().y == p.y && (out.back().x1 == p.x || out.back().x0 == p.x + 1)) {
      out.back().x0 = std::min(out.back().x0, p.x);
      out.back().x1 = std::max(out.back().x1, p.x + 1);
      continue;
    }
    out.push_back({p.y, p.x, p.x + 1});
  }
  normalize_runs(out);
}

void inside_of_outline(const std::vector<POINT> &outline, std::vector<Run> &out) {
  std::vector<Run> edge;
  runs_of_points(outline, edge);
  size_t i = 0;
  while (i < edge.size()) {
    size_t j = i;
    while (j + 1 < edge.size() && edge[j + 1].y == edge[i].y) ++j;
    for (size_t k = i; k < j; ++k) out.push_back({edge[i].y, edge[k].x1, edge[k + 1].x0});
    i = j + 1;
  }
}

std::vector<Run> subtract_runs(const std::vector<Run> &a, const std::vector<Run> &b) {
  std::vector<Run> out;
  size_t j = 0;
  for (const Run &r : a) {
    while (j < b.size() && (b[j].y < r.y || (b[j].y == r.y && b[j].x1 <= r.x0))) ++j;
    int32_t x = r.x0;
    for (size_t k = j; k < b.size() && b[k].y == r.y && b[k].x0 < r.x1; ++k) {
      if (b[k].x0 > x) out.push_back({r.y, x, b[k].x0});
      x = std::max(x, b[k].x1);
    }
    if (x < r.x1) out.push_back({r.y, x, r.x1});
  }
  return out;
}

PenInfo pen_info(const Pen &pen) {
  PenInfo info;
  int kind = pen.kind();
  info.null = kind == PS_NULL || pen.brush_style == BS_NULL;
  bool geometric = (pen.style & PS_TYPE_MASK) == PS_GEOMETRIC || !pen.extended;
  info.width = geometric ? std::clamp(pen.width, 1, 1 << 16) : 1;
  info.wide = info.width > 1;
  info.inside_frame = kind == PS_INSIDEFRAME;
  info.end_cap = pen.style & PS_ENDCAP_MASK;
  int w = info.width;
  switch (kind) {
    case PS_DASH: info.style = info.wide ? std::vector<int>{3 * w, w} : std::vector<int>{18, 6}; break;
    case PS_DOT: info.style = info.wide ? std::vector<int>{w, w} : std::vector<int>{3, 3}; break;
    case PS_DASHDOT: info.style = info.wide ? std::vector<int>{3 * w, w, w, w} : std::vector<int>{9, 6, 3, 6}; break;
    case PS_DASHDOTDOT:
      info.style = info.wide ? std::vector<int>{3 * w, w, w, w, w, w} : std::vector<int>{9, 3, 3, 3, 3, 3};
      break;
    case PS_ALTERNATE: info.style = {1, 1}; break;
    case PS_USERSTYLE:
      for (DWORD v : pen.user_style) info.style.push_back(static_cast<int>(std::min<DWORD>(v, 1 << 20)));
      break;
    default: break;
  }
  int total = 0;
  for (int v : info.style) total += v;
  if (total <= 0) info.style.clear();
  return info;
}

namespace {

// True when position k along a styled line is inside a dash.
bool style_on(const std::vector<int> &style, int64_t k) {
  if (style.empty()) return true;
  int64_t total = 0;
  for (int v : style) total += v;
  int64_t pos = k % total;
  for (size_t i = 0; i < style.size(); ++i) {
    if (pos < style[i]) return (i % 2) == 0;
    pos -= style[i];
  }
  return true;
}

void add_circle(std::vector<Run> &out, double x, double y, int w, const RECT &limit) {
  double d = (w % 2 == 0) ? 0.5 : 0.0;
  double cx = x - d, cy = y - d, r2 = (w / 2.0) * (w / 2.0);
  int32_t top = static_cast<int32_t>(std::ceil(cy - w / 2.0 - kEps));
  int32_t bottom = static_cast<int32_t>(std::floor(cy + w / 2.0 + kEps));
  for (int32_t j = std::max<int32_t>(top, limit.top); j <= bottom && j < limit.bottom; ++j) {
    double dy = j - cy;
    if (dy * dy > r2 + kEps) continue;
    double half = std::sqrt(std::max(0.0, r2 - dy * dy));
    int64_t a = static_cast<int64_t>(std::ceil(cx - half - kEps));
    int64_t b = static_cast<int64_t>(std::floor(cx + half + kEps)) + 1;
    a = std::max<int64_t>(a, limit.left);
    b = std::min<int64_t>(b, limit.right);
    if (a < b) out.push_back({j, static_cast<int32_t>(a), static_cast<int32_t>(b)});
  }
}

// The body of a level or upright segment is a box with upright sides: its
// rows are what the polygon filler gives for it (rows whose top lies from
// its top up to its bottom, pixels whose left lies likewise between its
// sides), without the filler's edge lists. False, adding nothing, when the
// corners (in order around the quad) are not such a box.
bool fill_upright_box(const FPoint (&q)[4], std::vector<Run> &out, const RECT &limit) {
  const bool sides_upright = q[0].x == q[3].x && q[1].x == q[2].x && q[0].y == q[1].y && q[2].y == q[3].y;
  const bool sides_level = q[0].x == q[1].x && q[2].x == q[3].x && q[0].y == q[3].y && q[1].y == q[2].y;
  if (!sides_upright && !sides_level) return false;
  const double left = std::min(q[0].x, q[2].x), right = std::max(q[0].x, q[2].x);
  const double top = std::min(q[0].y, q[2].y), bottom = std::max(q[0].y, q[2].y);
  if (top == bottom) return true;  // no upright edge: the filler paints nothing
  const int64_t y0 = std::max<int64_t>(static_cast<int64_t>(std::ceil(top - kEps)), limit.top);
  const int64_t y1 = std::min<int64_t>(static_cast<int64_t>(std::ceil(bottom - kEps)), limit.bottom);
  const int64_t x0 = std::max<int64_t>(static_cast<int64_t>(std::ceil(left - kEps)), limit.left);
  const int64_t x1 = std::min<int64_t>(static_cast<int64_t>(std::ceil(right - kEps)), limit.right);
  if (x0 >= x1) return true;
  for (int64_t y = y0; y < y1; ++y)
    out.push_back({static_cast<int32_t>(y), static_cast<int32_t>(x0), static_cast<int32_t>(x1)});
  return true;
}

// A wide pen along one polyline of float points.
void stroke_wide(const PenInfo &pen, const std::vector<FPoint> &pts, bool closed, bool caps, std::vector<Run> &out,
                 const RECT &limit) {
  const double half = pen.width / 2.0;
  size_t n = pts.size();
  size_t segs = closed ? n : n - 1;
  for (size_t i = 0; i < segs && n > 1; ++i) {
    FPoint a = pts[i], b = pts[(i + 1) % n];
    double dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
    if (len < kEps) continue;
    double ux = dx / len, uy = dy / len;
    double nx = -uy * half, ny = ux * half;
    bool first = i == 0 && !closed, last = i + 1 == segs && !closed;
    double ext0 = (caps && first && pen.end_cap == PS_ENDCAP_SQUARE) ? half : 0;
    double ext1 = (caps && last && pen.end_cap == PS_ENDCAP_SQUARE) ? half : 0;
    FPoint a2{a.x - ux * ext0, a.y - uy * ext0}, b2{b.x + ux * ext1, b.y + uy * ext1};
    const FPoint corners[4] = {
        {a2.x + nx, a2.y + ny}, {b2.x + nx, b2.y + ny}, {b2.x - nx, b2.y - ny}, {a2.x - nx, a2.y - ny}};
    if (fill_upright_box(corners, out, limit)) continue;
    std::vector<std::vector<FPoint>> quad = {{corners[0], corners[1], corners[2], corners[3]}};
    fill_polygons(quad, true, out, limit);
  }
  for (size_t i = 0; i < n; ++i) {
    bool end = !closed && (i == 0 || i + 1 == n);
    if (end && (!caps || pen.end_cap != PS_ENDCAP_ROUND)) continue;
    add_circle(out, pts[i].x, pts[i].y, pen.width, limit);
  }
}

// Splits a polyline into its dashes by length.
std::vector<std::vector<FPoint>> dashes_of(const std::vector<FPoint> &pts, bool closed, const std::vector<int> &style) {
  std::vector<std::vector<FPoint>> out;
  std::vector<FPoint> cur;
  size_t idx = 0;
  double left = style[0];
  bool on = true;
  size_t n = pts.size();
  size_t segs = closed ? n : n - 1;
  if (on) cur.push_back(pts[0]);
  for (size_t i = 0; i < segs && n > 1; ++i) {
    FPoint a = pts[i], b = pts[(i + 1) % n];
    double len = std::hypot(b.x - a.x, b.y - a.y), pos = 0;
    while (len - pos > left) {
      pos += left;
      FPoint p{a.x + (b.x - a.x) * pos / len, a.y + (b.y - a.y) * pos / len};
      if (on) {
        cur.push_back(p);
        out.push_back(cur);
        cur.clear();
      } else {
        cur.push_back(p);
      }
      on = !on;
      idx = (idx + 1) % style.size();
      left = style[idx];
      if (left <= 0) left = 1;
    }
    left -= len - pos;
    if (on) cur.push_back(b);
  }
  if (on && cur.size() > 1) out.push_back(cur);
  return out;
}

}  // namespace

namespace {

// A solid cosmetic pen along level and upright segments covers whole runs:
// the toolkit's frames and separators are all of this kind, and walking
// them pixel by pixel, then sorting the pixels back into runs, costs far
// more than the painting. Gives false, adding nothing, when any segment is
// slanted; otherwise adds the same sorted, merged runs the pixel walk gives.
bool axis_runs(const std::vector<std::vector<POINT>> &paths, bool closed, const RECT &limit, std::vector<Run> &out) {
  struct Column {
    int32_t x, y0, y1;
  };
  // Scratch lists kept by the thread: a frame is a handful of segments, and
  // allocating the lists cost as much as filling them.
  // A long figure's lists are let go by the next call.
  thread_local std::vector<Run> level;
  thread_local std::vector<Column> upright;
  if (level.capacity() > 4096) std::vector<Run>().swap(level);
  if (upright.capacity() > 4096) std::vector<Column>().swap(upright);
  level.clear();
  upright.clear();
  const bool axis = for_axis_segments(paths, closed, limit, [&](const RECT &r, bool is_level) {
    if (is_level)
      level.push_back({r.top, r.left, r.right});
    else
      upright.push_back({r.left, r.top, r.bottom});
    return true;
  });
  if (!axis) return false;
  // Many upright segments: rows times segments would outgrow a sort.
  if (upright.size() > 16) {
    for (const Column &c : upright)
      for (int32_t y = c.y0; y < c.y1; ++y) level.push_back({y, c.x, c.x + 1});
    out.insert(out.end(), level.begin(), level.end());
    normalize_runs(out);
    return true;
  }
  std::sort(level.begin(), level.end(), [](const Run &p, const Run &q) { return p.y != q.y ? p.y < q.y : p.x0 < q.x0; });
  std::sort(upright.begin(), upright.end(), [](const Column &p, const Column &q) { return p.x < q.x; });
  int32_t top = INT32_MAX, bottom = INT32_MIN;
  for (const Run &r : level) {
    top = std::min(top, r.y);
    bottom = std::max(bottom, r.y + 1);
  }
  for (const Column &c : upright) {
    top = std::min(top, c.y0);
    bottom = std::max(bottom, c.y1);
  }
  const size_t first = out.size();
  auto add = [&](int32_t y, int32_t x0, int32_t x1) {
    if (out.size() > first && out.back().y == y && x0 <= out.back().x1) {
      out.back().x1 = std::max(out.back().x1, x1);
    } else {
      out.push_back({y, x0, x1});
    }
  };
  size_t next = 0;
  for (int32_t y = top; y < bottom; ++y) {
    // Both lists are in order of x on the row: merge them.
    size_t c = 0;
    while (true) {
      while (c < upright.size() && (y < upright[c].y0 || y >= upright[c].y1)) ++c;
      const bool have_level = next < level.size() && level[next].y == y;
      const bool have_column = c < upright.size();
      if (!have_level && !have_column) break;
      if (have_level && (!have_column || level[next].x0 <= upright[c].x)) {
        add(y, level[next].x0, level[next].x1);
        ++next;
      } else {
        add(y, upright[c].x, upright[c].x + 1);
        ++c;
      }
    }
  }
  // Runs added before these (none from the stroke itself) keep the order.
  if (first > 0) normalize_runs(out);
  return true;
}

}  // namespace

void stroke_polylines(const PenInfo &pen, const std::vector<std::vector<POINT>> &paths, bool closed, Stroke &out,
                      const RECT &limit) {
  if (pen.null) return;
  if (!pen.wide && pen.style.empty() && axis_runs(paths, closed, limit, out.on)) return;
  if (!pen.wide) {
    std::vector<POINT> on, off;
    for (const auto &path : paths) {
      size_t n = path.size();
      if (n < 2) continue;
      size_t segs = closed ? n : n - 1;
      int64_t base = 0;
      for (size_t i = 0; i < segs; ++i) {
        base += walk_line(path[i], path[(i + 1) % n], limit, [&](int32_t x, int32_t y, int64_t step) {
          (style_on(pen.style, base + step) ? on : off).push_back({x, y});
        });
      }
    }
    runs_of_points(on, out.on);
    runs_of_points(off, out.off);
    return;
  }
  for (const auto &path : paths) {
    if (path.size() < 2) continue;
    std::vector<FPoint> pts;
    for (const POINT &p : path) pts.push_back({static_cast<double>(p.x), static_cast<double>(p.y)});
    if (pen.style.empty()) {
      stroke_wide(pen, pts, closed, true, out.on, limit);
    } else {
      for (const auto &dash : dashes_of(pts, closed, pen.style)) stroke_wide(pen, dash, false, true, out.on, limit);
    }
  }
  normalize_runs(out.on);
}

void stroke_chain(const PenInfo &pen, const std::vector<POINT> &chain, Stroke &out) {
  if (pen.null) return;
  std::vector<POINT> on, off;
  for (size_t i = 0; i < chain.size(); ++i) (style_on(pen.style, static_cast<int64_t>(i)) ? on : off).push_back(chain[i]);
  runs_of_points(on, out.on);
  runs_of_points(off, out.off);
}

}  // namespace plat::gdi
