// The window system's drawing calls that work on a device context:
// FillRect, FrameRect, InvertRect, DrawFocusRect, DrawEdge,
// DrawFrameControl, DrawStateA and GrayStringA. They paint with the system
// colours (GetSysColor of the window layer) and ignore the DC's drawing
// mode, except DrawFocusRect and InvertRect, which invert.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/draw.h"
#include "platform/gdi/metafile.h"
#include "platform/winuser.h"

using namespace plat;
using namespace plat::gdi;

namespace {

// A brush argument: a handle, or a system colour index + 1.
Brush *brush_arg(HBRUSH h) {
  uintptr_t v = reinterpret_cast<uintptr_t>(h);
  if (v >= 1 && v <= 64) h = GetSysColorBrush(static_cast<int>(v - 1));
  return get_brush(h);
}

RECT norm(const RECT &r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

// Paints device rectangles with a brush, copying.
void fill_rects(DC &dc, Brush *brush, const std::vector<RECT> &rects, int rop2 = R2_COPYPEN) {
  Drawing d(dc);
  for (Canvas &c : d.canvases()) {
    std::optional<Paint> p = brush_paint(dc, c, brush, rop2);
    if (!p) continue;
    for (const RECT &r : rects) paint_rect(c, *p, r);
  }
}

void fill_color(DC &dc, COLORREF color, const std::vector<RECT> &rects) {
  Drawing d(dc);
  for (Canvas &c : d.canvases()) {
    Paint p = solid_paint(dc, c, color, R2_COPYPEN);
    for (const RECT &r : rects) paint_rect(c, p, r);
  }
}

// Records a brush fill on a recording DC as the system does: the brush
// selected around a pattern copy.
void record_fill(DC &dc, HBRUSH brush, const RECT &r, DWORD rop) {
  HBRUSH old = dc.s.brush;
  meta_select(dc, brush);
  meta_patblt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, rop);
  meta_select(dc, old);
}

}  // namespace

int FillRect(HDC hdc, const RECT *rect, HBRUSH hbrush) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return 0;
  Brush *brush = brush_arg(hbrush);
  if (rect == nullptr || brush == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (rect->left >= rect->right || rect->top >= rect->bottom) return 1;
  if (dc->recorder) {
    record_fill(*dc, static_cast<HBRUSH>(brush->handle), *rect, PATCOPY);
    return 1;
  }
  fill_rects(*dc, brush, {to_device(*dc, *rect)});
  return 1;
}

int FrameRect(HDC hdc, const RECT *rect, HBRUSH hbrush) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return 0;
  Brush *brush = brush_arg(hbrush);
  if (rect == nullptr || brush == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (rect->left >= rect->right || rect->top >= rect->bottom) return 1;
  const RECT &r = *rect;
  std::vector<RECT> sides = {{r.left, r.top, r.right, r.top + 1},
                             {r.left, r.bottom - 1, r.right, r.bottom},
                             {r.left, r.top + 1, r.left + 1, r.bottom - 1},
                             {r.right - 1, r.top + 1, r.right, r.bottom - 1}};
  if (dc->recorder) {
    for (const RECT &s : sides)
      if (s.left < s.right && s.top < s.bottom) record_fill(*dc, static_cast<HBRUSH>(brush->handle), s, PATCOPY);
    return 1;
  }
  for (RECT &s : sides) s = to_device(*dc, s);
  fill_rects(*dc, brush, sides);
  return 1;
}

BOOL InvertRect(HDC hdc, const RECT *rect) {
  if (rect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  RECT r = norm(*rect);
  return PatBlt(hdc, r.left, r.top, r.right - r.left, r.bottom - r.top, DSTINVERT);
}

BOOL DrawFocusRect(HDC hdc, const RECT *rect) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return FALSE;
  if (rect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (rect->left >= rect->right || rect->top >= rect->bottom) return TRUE;
  RECT r = to_device(*dc, *rect);
  // Every other pixel of the one-pixel frame, counted from the rectangle's
  // corner, is inverted; inverting twice restores them.
  std::vector<POINT> pts;
  for (int32_t x = r.left; x < r.right; ++x) {
    pts.push_back({x, r.top});
    if (r.bottom - 1 > r.top) pts.push_back({x, r.bottom - 1});
  }
  for (int32_t y = r.top + 1; y < r.bottom - 1; ++y) {
    pts.push_back({r.left, y});
    if (r.right - 1 > r.left) pts.push_back({r.right - 1, y});
  }
  std::vector<POINT> dots;
  for (const POINT &p : pts)
    if (((p.x - r.left) + (p.y - r.top)) % 2 == 0) dots.push_back(p);
  std::vector<Run> runs;
  runs_of_points(dots, runs);
  Drawing d(*dc);
  for (Canvas &c : d.canvases()) paint_runs(c, solid_paint(*dc, c, 0, R2_NOT), runs);
  return TRUE;
}

// --- Edges ---

namespace {

struct EdgeColors {
  COLORREF tl, br;
};

// Draws one border: top and left lines in tl (stopping one short of a
// bottom or right line, so the far corners take br), bottom and right lines
// in br.
void border(DC &dc, RECT &r, UINT flags, EdgeColors c, std::vector<std::pair<COLORREF, RECT>> &out) {
  if (r.left >= r.right || r.top >= r.bottom) return;
  const LONG right_end = (flags & BF_RIGHT) ? r.right - 1 : r.right;
  const LONG bottom_end = (flags & BF_BOTTOM) ? r.bottom - 1 : r.bottom;
  if (flags & BF_TOP) out.push_back({c.tl, {r.left, r.top, right_end, r.top + 1}});
  if (flags & BF_LEFT) out.push_back({c.tl, {r.left, r.top, r.left + 1, bottom_end}});
  if (flags & BF_BOTTOM) out.push_back({c.br, {r.left, r.bottom - 1, r.right, r.bottom}});
  if (flags & BF_RIGHT) out.push_back({c.br, {r.right - 1, r.top, r.right, r.bottom}});
  (void)dc;
  if (flags & BF_LEFT) ++r.left;
  if (flags & BF_TOP) ++r.top;
  if (flags & BF_RIGHT) --r.right;
  if (flags & BF_BOTTOM) --r.bottom;
}

void paint_color_rects(DC &dc, const std::vector<std::pair<COLORREF, RECT>> &parts) {
  Drawing d(dc);
  for (Canvas &c : d.canvases())
    for (const auto &[color, rect] : parts) paint_rect(c, solid_paint(dc, c, color, R2_COPYPEN), to_device(dc, rect));
}

BOOL draw_edge(DC &dc, RECT *rect, UINT edge, UINT flags) {
  RECT r = norm(*rect);
  std::vector<std::pair<COLORREF, RECT>> parts;
  COLORREF light = GetSysColor(COLOR_3DLIGHT), dark = GetSysColor(COLOR_3DDKSHADOW);
  COLORREF hi = GetSysColor(COLOR_3DHILIGHT), shadow = GetSysColor(COLOR_3DSHADOW);
  COLORREF face = GetSysColor(COLOR_3DFACE);
  if (flags & BF_MONO) {
    COLORREF black = GetSysColor(COLOR_WINDOWFRAME);
    if (edge & BDR_OUTER) border(dc, r, flags, {black, black}, parts);
    if (edge & BDR_INNER) border(dc, r, flags, {GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOW)}, parts);
  } else if (flags & BF_FLAT) {
    if (edge & BDR_OUTER) border(dc, r, flags, {shadow, shadow}, parts);
    if (edge & BDR_INNER) border(dc, r, flags, {face, face}, parts);
  } else {
    bool soft = (flags & BF_SOFT) != 0;
    if (edge & BDR_RAISEDOUTER) border(dc, r, flags, {soft ? hi : light, dark}, parts);
    else if (edge & BDR_SUNKENOUTER) border(dc, r, flags, {shadow, hi}, parts);
    if (edge & BDR_RAISEDINNER) border(dc, r, flags, {soft ? light : hi, shadow}, parts);
    else if (edge & BDR_SUNKENINNER) border(dc, r, flags, {dark, light}, parts);
  }
  if ((flags & BF_MIDDLE) && r.left < r.right && r.top < r.bottom) parts.push_back({face, r});
  if (dc.recorder) {
    for (const auto &[color, part] : parts) {
      HBRUSH b = CreateSolidBrush(color);
      record_fill(dc, b, part, PATCOPY);
      DeleteObject(b);
    }
  } else {
    paint_color_rects(dc, parts);
  }
  if (flags & BF_ADJUST) *rect = r;
  return TRUE;
}

}  // namespace

BOOL DrawEdge(HDC hdc, LPRECT rect, UINT edge, UINT flags) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return FALSE;
  if (rect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (flags & BF_DIAGONAL) {
    // A diagonal edge: one line from a corner to the opposite one.
    RECT r = norm(*rect);
    bool raised = (edge & BDR_RAISEDOUTER) != 0;
    COLORREF color = GetSysColor(raised ? COLOR_3DDKSHADOW : COLOR_3DHILIGHT);
    POINT a{r.left, r.bottom - 1}, b{r.right - 1, r.top};
    if ((flags & BF_DIAGONAL_ENDBOTTOMRIGHT) == BF_DIAGONAL_ENDBOTTOMRIGHT ||
        (flags & BF_DIAGONAL_ENDTOPLEFT) == BF_DIAGONAL_ENDTOPLEFT)
      a = {r.left, r.top}, b = {r.right - 1, r.bottom - 1};
    std::vector<POINT> pts;
    line_points(to_device(*dc, a.x, a.y), to_device(*dc, b.x, b.y), pts);
    std::vector<Run> runs;
    runs_of_points(pts, runs);
    Drawing d(*dc);
    for (Canvas &c : d.canvases()) paint_runs(c, solid_paint(*dc, c, color, R2_COPYPEN), runs);
    return TRUE;
  }
  return draw_edge(*dc, rect, edge, flags);
}

// --- Frame controls ---

namespace {

// Glyphs are drawn as filled device-space polygons scaled into a box.
void fill_glyph(DC &dc, const std::vector<std::vector<FPoint>> &figs, COLORREF color) {
  std::vector<Run> runs;
  fill_polygons(figs, true, runs);
  normalize_runs(runs);
  Drawing d(dc);
  for (Canvas &c : d.canvases()) paint_runs(c, solid_paint(dc, c, color, R2_COPYPEN), runs);
}

// A thick line as a polygon (device space).
std::vector<FPoint> bar(double x0, double y0, double x1, double y1, double w) {
  double dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
  if (len == 0) len = 1;
  double nx = -dy / len * w / 2, ny = dx / len * w / 2;
  return {{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}};
}

// The glyph shapes, in a unit box [0, 1] x [0, 1].
enum class Glyph { None, Close, Min, Max, Restore, Help, Up, Down, Left, Right, Check, Bullet, Grip };

// A filled rectangle in ninths of the unit box. The caption glyphs are
// drawn on a nine-unit grid, so that at the caption boxes' usual size (a
// nine-pixel glyph) every stroke is whole pixels and none thins away.
std::vector<FPoint> ninths(double x0, double y0, double x1, double y1) {
  return {{x0 / 9, y0 / 9}, {x1 / 9, y0 / 9}, {x1 / 9, y1 / 9}, {x0 / 9, y1 / 9}};
}

std::vector<std::vector<FPoint>> glyph_shape(Glyph g) {
  switch (g) {
    case Glyph::Close: return {bar(1.5 / 9, 1.5 / 9, 7.5 / 9, 7.5 / 9, 0.2), bar(7.5 / 9, 1.5 / 9, 1.5 / 9, 7.5 / 9, 0.2)};
    case Glyph::Min: return {ninths(1, 6, 7, 8)};
    case Glyph::Max:
      // A window outline with a thick title line.
      return {ninths(0, 0, 9, 2), ninths(0, 0, 1, 9), ninths(8, 0, 9, 9), ninths(0, 8, 9, 9)};
    case Glyph::Restore:
      // A window in front of another: the back one only where the front
      // one does not cover it.
      return {ninths(0, 3, 6, 5), ninths(0, 3, 1, 9), ninths(5, 3, 6, 9), ninths(0, 8, 6, 9),
              ninths(3, 0, 9, 2), ninths(3, 0, 4, 3), ninths(8, 0, 9, 6), ninths(6, 5, 9, 6)};
    case Glyph::Help:
      return {bar(0.3, 0.25, 0.7, 0.25, 0.12), bar(0.7, 0.25, 0.7, 0.45, 0.12), bar(0.7, 0.45, 0.5, 0.55, 0.12),
              bar(0.5, 0.55, 0.5, 0.65, 0.12), {{0.44, 0.75}, {0.56, 0.75}, {0.56, 0.87}, {0.44, 0.87}}};
    case Glyph::Up: return {{{0.5, 0.3}, {0.85, 0.68}, {0.15, 0.68}}};
    case Glyph::Down: return {{{0.15, 0.32}, {0.85, 0.32}, {0.5, 0.7}}};
    case Glyph::Left: return {{{0.3, 0.5}, {0.68, 0.15}, {0.68, 0.85}}};
    case Glyph::Right: return {{{0.32, 0.15}, {0.7, 0.5}, {0.32, 0.85}}};
    case Glyph::Check: return {bar(0.2, 0.5, 0.4, 0.72, 0.16), bar(0.4, 0.72, 0.8, 0.28, 0.16)};
    case Glyph::Bullet: {
      std::vector<FPoint> circle;
      for (int i = 0; i < 16; ++i)
        circle.push_back({0.5 + 0.17 * std::cos(i * 3.14159265 / 8), 0.5 + 0.17 * std::sin(i * 3.14159265 / 8)});
      return {circle};
    }
    case Glyph::Grip:
      return {bar(0.95, 0.25, 0.25, 0.95, 0.08), bar(0.95, 0.5, 0.5, 0.95, 0.08), bar(0.95, 0.75, 0.75, 0.95, 0.08)};
    default: return {};
  }
}

void draw_glyph(DC &dc, const RECT &box, Glyph g, bool inactive, COLORREF color) {
  if (g == Glyph::None || box.right <= box.left || box.bottom <= box.top) return;
  RECT d = to_device(dc, box);
  double w = d.right - d.left, h = d.bottom - d.top;
  // Glyphs made of rectangles keep their strokes whole pixels at any size.
  const bool snap = g == Glyph::Min || g == Glyph::Max || g == Glyph::Restore;
  auto place = [&](double ox, double oy) {
    std::vector<std::vector<FPoint>> figs = glyph_shape(g);
    for (auto &f : figs)
      for (FPoint &p : f) {
        p = {p.x * w, p.y * h};
        if (snap) p = {std::round(p.x), std::round(p.y)};
        p = {d.left + p.x + ox, d.top + p.y + oy};
      }
    return figs;
  };
  if (inactive) {
    fill_glyph(dc, place(1, 1), GetSysColor(COLOR_3DHILIGHT));
    fill_glyph(dc, place(0, 0), GetSysColor(COLOR_3DSHADOW));
  } else {
    fill_glyph(dc, place(0, 0), color);
  }
}

void draw_check_box(DC &dc, RECT r, UINT state) {
  int side = std::min(r.right - r.left, r.bottom - r.top);
  RECT box{r.left, r.top + (r.bottom - r.top - side) / 2, r.left + side, 0};
  box.bottom = box.top + side;
  RECT inner = box;
  UINT flags = BF_RECT | BF_ADJUST;
  if (state & DFCS_FLAT) flags |= BF_FLAT;
  if (state & DFCS_MONO) flags |= BF_MONO;
  draw_edge(dc, &inner, EDGE_SUNKEN, flags);
  bool greyed = (state & (DFCS_INACTIVE | DFCS_PUSHED)) != 0;
  fill_color(dc, GetSysColor(greyed ? COLOR_3DFACE : COLOR_WINDOW), {to_device(dc, inner)});
  if (state & DFCS_CHECKED) {
    bool three = (state & 0xFF) == DFCS_BUTTON3STATE;
    COLORREF color = GetSysColor(state & DFCS_INACTIVE || three ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
    draw_glyph(dc, inner, Glyph::Check, false, color);
  }
}

void draw_radio(DC &dc, RECT r, UINT state) {
  int side = std::min(r.right - r.left, r.bottom - r.top);
  RECT box{r.left, r.top + (r.bottom - r.top - side) / 2, r.left + side, 0};
  box.bottom = box.top + side;
  RECT d = to_device(dc, box);
  std::vector<Run> outer, ring2, inner;
  ellipse_area(d, outer);
  RECT d1{d.left + 1, d.top + 1, d.right - 1, d.bottom - 1}, d2{d.left + 2, d.top + 2, d.right - 2, d.bottom - 2};
  if (d1.left < d1.right) ellipse_area(d1, ring2);
  if (d2.left < d2.right) ellipse_area(d2, inner);
  normalize_runs(outer);
  normalize_runs(ring2);
  normalize_runs(inner);
  std::vector<Run> ring1 = subtract_runs(outer, ring2), ring_in = subtract_runs(ring2, inner);
  // Each ring: its upper-left half dark, its lower-right half light.
  double cx = (d.left + d.right) / 2.0, cy = (d.top + d.bottom) / 2.0;
  auto split = [&](const std::vector<Run> &ring, std::vector<Run> &ul, std::vector<Run> &lr) {
    for (const Run &run : ring)
      for (int32_t x = run.x0; x < run.x1; ++x)
        ((x + 0.5 - cx) + (run.y + 0.5 - cy) < 0 ? ul : lr).push_back({run.y, x, x + 1});
  };
  std::vector<Run> a_ul, a_lr, b_ul, b_lr;
  split(ring1, a_ul, a_lr);
  split(ring_in, b_ul, b_lr);
  bool greyed = (state & (DFCS_INACTIVE | DFCS_PUSHED)) != 0;
  Drawing dr(dc);
  for (Canvas &c : dr.canvases()) {
    paint_runs(c, solid_paint(dc, c, GetSysColor(COLOR_3DSHADOW), R2_COPYPEN), a_ul);
    paint_runs(c, solid_paint(dc, c, GetSysColor(COLOR_3DHILIGHT), R2_COPYPEN), a_lr);
    paint_runs(c, solid_paint(dc, c, GetSysColor(COLOR_3DDKSHADOW), R2_COPYPEN), b_ul);
    paint_runs(c, solid_paint(dc, c, GetSysColor(COLOR_3DLIGHT), R2_COPYPEN), b_lr);
    paint_runs(c, solid_paint(dc, c, GetSysColor(greyed ? COLOR_3DFACE : COLOR_WINDOW), R2_COPYPEN), inner);
  }
  if (state & DFCS_CHECKED) {
    int dot = std::max(2, side / 3);
    RECT dd{d.left + (side - dot) / 2, d.top + (side - dot) / 2, 0, 0};
    dd.right = dd.left + dot;
    dd.bottom = dd.top + dot;
    std::vector<Run> runs;
    ellipse_area(dd, runs);
    COLORREF color = GetSysColor(state & DFCS_INACTIVE ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
    for (Canvas &c : dr.canvases()) paint_runs(c, solid_paint(dc, c, color, R2_COPYPEN), runs);
  }
}

// A push-button face: raised, or sunken when pushed; the glyph area inside.
RECT button_face(DC &dc, RECT r, UINT state) {
  UINT flags = BF_RECT | BF_MIDDLE | BF_ADJUST | BF_SOFT;
  if (state & DFCS_FLAT) flags |= BF_FLAT;
  if (state & DFCS_MONO) flags |= BF_MONO;
  draw_edge(dc, &r, (state & (DFCS_PUSHED | DFCS_CHECKED)) ? EDGE_SUNKEN : EDGE_RAISED, flags);
  if (state & DFCS_PUSHED) OffsetRect(&r, 1, 1);
  return r;
}

RECT square_inside(const RECT &r, double share) {
  int w = r.right - r.left, h = r.bottom - r.top;
  int side = static_cast<int>(std::min(w, h) * share);
  RECT s{r.left + (w - side) / 2, r.top + (h - side) / 2, 0, 0};
  s.right = s.left + side;
  s.bottom = s.top + side;
  return s;
}

}  // namespace

BOOL DrawFrameControl(HDC hdc, LPRECT rect, UINT type, UINT state) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return FALSE;
  if (rect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  RECT r = norm(*rect);
  const UINT kind = state & 0xFF;
  const bool inactive = (state & DFCS_INACTIVE) != 0;
  const COLORREF text = GetSysColor(COLOR_BTNTEXT);
  switch (type) {
    case DFC_BUTTON:
      if (kind & DFCS_BUTTONPUSH) {
        button_face(*dc, r, state);
      } else if (kind & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK)) {
        draw_radio(*dc, r, state);
      } else {
        draw_check_box(*dc, r, state);
      }
      break;
    case DFC_CAPTION: {
      RECT in = button_face(*dc, r, state);
      static const Glyph glyphs[] = {Glyph::Close, Glyph::Min, Glyph::Max, Glyph::Restore, Glyph::Help};
      if (kind < 5) draw_glyph(*dc, square_inside(in, 0.9), glyphs[kind], inactive, text);
      break;
    }
    case DFC_SCROLL: {
      if (kind == DFCS_SCROLLSIZEGRIP || kind == DFCS_SCROLLSIZEGRIPRIGHT) {
        fill_color(*dc, GetSysColor(COLOR_3DFACE), {to_device(*dc, r)});
        draw_glyph(*dc, square_inside(r, 1.0), Glyph::Grip, false, GetSysColor(COLOR_3DSHADOW));
        break;
      }
      RECT in = button_face(*dc, r, state);
      static const Glyph arrows[] = {Glyph::Up, Glyph::Down, Glyph::Left, Glyph::Right, Glyph::None, Glyph::Down};
      if (kind < 6) draw_glyph(*dc, square_inside(in, 0.9), arrows[kind], inactive, text);
      break;
    }
    case DFC_MENU:
    case DFC_POPUPMENU: {
      // Menu glyphs are drawn black on white, for use as masks.
      fill_color(*dc, RGB(255, 255, 255), {to_device(*dc, r)});
      Glyph g = kind == DFCS_MENUCHECK ? Glyph::Check
                                       : (kind == DFCS_MENUBULLET ? Glyph::Bullet : Glyph::Right);
      draw_glyph(*dc, square_inside(r, 0.9), g, false, RGB(0, 0, 0));
      break;
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
  if (state & DFCS_ADJUSTRECT) InflateRect(rect, -2, -2);
  return TRUE;
}

// --- Drawing states ---

namespace {

// An off-screen white canvas the size of the image, with the target's font.
struct Scratch {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  int width = 0, height = 0;
  Scratch(HDC target, int w, int h) : width(w), height(h) {
    dc = CreateCompatibleDC(target);
    bitmap = CreateBitmap(w, h, 1, 32, nullptr);
    if (dc == nullptr || bitmap == nullptr) return;
    old = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, w, h, WHITENESS);
    DC *t = get_dc(target);
    if (t != nullptr) SelectObject(dc, t->s.font);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
  }
  ~Scratch() {
    if (dc != nullptr) {
      SelectObject(dc, old);
      DeleteDC(dc);
    }
    if (bitmap != nullptr) DeleteObject(bitmap);
  }
  bool ok() const { return dc != nullptr && bitmap != nullptr; }
  const Image &image() { return get_bitmap(bitmap)->img; }
};

// Runs of the image's non-white pixels, moved to the device point (x, y);
// with checker, only the pixels where (x + y) is even.
std::vector<Run> mask_runs(const Image &img, int32_t x, int32_t y, bool checker) {
  std::vector<Run> runs;
  for (int32_t r = 0; r < img.height; ++r) {
    const uint32_t *row = img.row(r);
    for (int32_t c = 0; c < img.width; ++c) {
      if (row[c] == 0xFFFFFF) continue;
      if (checker && ((c + r) & 1)) continue;
      runs.push_back({y + r, x + c, x + c + 1});
    }
  }
  normalize_runs(runs);
  return runs;
}

void paint_mask(DC &dc, const std::vector<Run> &runs, COLORREF color) {
  Drawing d(dc);
  for (Canvas &c : d.canvases()) paint_runs(c, solid_paint(dc, c, color, R2_COPYPEN), runs);
}

void paint_mask(DC &dc, const std::vector<Run> &runs, Brush *brush) {
  Drawing d(dc);
  for (Canvas &c : d.canvases()) {
    std::optional<Paint> p = brush_paint(dc, c, brush, R2_COPYPEN);
    if (p) paint_runs(c, *p, runs);
  }
}

}  // namespace

BOOL DrawStateA(HDC hdc, HBRUSH hbrush, DRAWSTATEPROC proc, LPARAM data, WPARAM wdata, int x, int y, int cx, int cy,
                UINT flags) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return FALSE;
  const UINT type = flags & 0x000F;
  const UINT st = flags & 0x7FF0;
  // The image's size.
  if (type == DST_TEXT || type == DST_PREFIXTEXT) {
    const char *text = reinterpret_cast<const char *>(data);
    if (text == nullptr) return FALSE;
    int len = wdata != 0 ? static_cast<int>(wdata) : static_cast<int>(std::strlen(text));
    if (cx == 0 || cy == 0) {
      RECT calc{0, 0, 0, 0};
      DrawTextA(hdc, text, len, &calc, DT_CALCRECT | DT_SINGLELINE | (type == DST_TEXT ? DT_NOPREFIX : 0));
      if (cx == 0) cx = calc.right;
      if (cy == 0) cy = calc.bottom;
    }
  } else if (type == DST_ICON) {
    Icon *icon = get_icon(reinterpret_cast<HICON>(data));
    if (icon == nullptr) return FALSE;
    if (cx == 0) cx = icon->width;
    if (cy == 0) cy = icon->height;
  } else if (type == DST_BITMAP) {
    Bitmap *bm = get_bitmap(reinterpret_cast<HBITMAP>(data));
    if (bm == nullptr) return FALSE;
    if (cx == 0) cx = bm->img.width;
    if (cy == 0) cy = bm->img.height;
  } else if (type != DST_COMPLEX || proc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096) return cx == 0 || cy == 0;
  // Renders the image at (ox, oy) of a DC.
  auto render = [&](HDC target, int ox, int oy) {
    switch (type) {
      case DST_TEXT:
      case DST_PREFIXTEXT: {
        const char *text = reinterpret_cast<const char *>(data);
        int len = wdata != 0 ? static_cast<int>(wdata) : static_cast<int>(std::strlen(text));
        RECT r{ox, oy, ox + cx, oy + cy};
        UINT f = DT_SINGLELINE | DT_NOCLIP | (type == DST_TEXT ? DT_NOPREFIX : 0) |
                 ((st & DSS_HIDEPREFIX) ? DT_HIDEPREFIX : 0) | ((st & DSS_PREFIXONLY) ? DT_PREFIXONLY : 0);
        DrawTextA(target, text, len, &r, f);
        break;
      }
      case DST_ICON:
        DrawIconEx(target, ox, oy, reinterpret_cast<HICON>(data), cx, cy, 0, nullptr, DI_NORMAL);
        break;
      case DST_BITMAP: {
        HDC mem = CreateCompatibleDC(target);
        HGDIOBJ old = SelectObject(mem, reinterpret_cast<HBITMAP>(data));
        BitBlt(target, ox, oy, cx, cy, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
        break;
      }
      default: {
        POINT saved;
        OffsetViewportOrgEx(target, ox, oy, &saved);
        proc(target, data, wdata, cx, cy);
        SetViewportOrgEx(target, saved.x, saved.y, nullptr);
        break;
      }
    }
  };
  if ((st & (DSS_DISABLED | DSS_UNION | DSS_MONO)) == 0) {
    render(hdc, x, y);
    return TRUE;
  }
  Scratch scratch(hdc, cx, cy);
  if (!scratch.ok()) return FALSE;
  render(scratch.dc, 0, 0);
  POINT o = to_device(*dc, x, y);
  const Image &img = scratch.image();
  if (st & DSS_DISABLED) {
    // Embossed: the shape in the highlight colour one pixel down and right,
    // then in the shadow colour in place.
    paint_mask(*dc, mask_runs(img, o.x + 1, o.y + 1, false), GetSysColor(COLOR_3DHILIGHT));
    paint_mask(*dc, mask_runs(img, o.x, o.y, false), GetSysColor(COLOR_3DSHADOW));
  } else if (st & DSS_MONO) {
    Brush *brush = hbrush != nullptr ? brush_arg(hbrush) : dc_brush(*dc);
    if (brush != nullptr) paint_mask(*dc, mask_runs(img, o.x, o.y, false), brush);
  } else {
    // Dithered: every other pixel of the image, in its own colours.
    Drawing d(*dc);
    std::vector<Run> runs = mask_runs(img, o.x, o.y, true);
    for (Canvas &c : d.canvases())
      for (const Run &run : runs)
        for (int32_t px = run.x0; px < run.x1; ++px) {
          uint32_t rgb = img.row(run.y - o.y)[px - o.x];
          paint_runs(c, solid_paint(*dc, c, colorref_of(rgb), R2_COPYPEN), {{run.y, px, px + 1}});
        }
  }
  return TRUE;
}

BOOL GrayStringA(HDC hdc, HBRUSH hbrush, GRAYSTRINGPROC proc, LPARAM data, int count, int x, int y, int width,
                 int height) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return FALSE;
  const char *text = reinterpret_cast<const char *>(data);
  if (proc == nullptr) {
    if (text == nullptr) return FALSE;
    if (count <= 0) count = static_cast<int>(std::strlen(text));
  }
  if (width == 0 || height == 0) {
    if (proc != nullptr && text == nullptr) return FALSE;
    SIZE sz{0, 0};
    if (proc == nullptr) GetTextExtentPoint32A(hdc, text, count, &sz);
    if (width == 0) width = sz.cx;
    if (height == 0) height = sz.cy;
  }
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return width == 0 || height == 0;
  Scratch scratch(hdc, width, height);
  if (!scratch.ok()) return FALSE;
  if (proc != nullptr) {
    if (!proc(scratch.dc, data, count)) return FALSE;
  } else {
    TextOutA(scratch.dc, 0, 0, text, count);
  }
  // The output's pixels on a 50% grey dither, painted with the brush.
  Brush *brush = hbrush != nullptr ? brush_arg(hbrush) : get_brush(GetSysColorBrush(COLOR_WINDOWTEXT));
  if (brush == nullptr) return FALSE;
  POINT o = to_device(*dc, x, y);
  paint_mask(*dc, mask_runs(scratch.image(), o.x, o.y, true), brush);
  return TRUE;
}
