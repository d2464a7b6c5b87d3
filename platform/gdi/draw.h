// Helpers shared by the drawing calls: the area a call may touch and the
// painting of pen strokes and brush fills on every canvas of a call.
#ifndef PLATFORM_GDI_DRAW_H
#define PLATFORM_GDI_DRAW_H

#include "platform/gdi/geometry.h"

namespace plat::gdi {

// The device rectangle any canvas of the drawing can show; empty when the
// call has nothing to draw on.
RECT limit_of(Drawing &drawing);
inline bool empty_rect(const RECT &r) { return r.left >= r.right || r.top >= r.bottom; }

// The colour of a pen in the DC (the DC pen takes the DC's pen colour).
COLORREF pen_color(DC &dc, const Pen &pen);

// Paints a stroke of the pen (gaps of a styled pen in the background colour
// when the background mode is opaque) and a fill of the DC's brush, with
// the DC's drawing mode.
void paint_stroke(DC &dc, Drawing &drawing, const Pen &pen, const Stroke &stroke);
void paint_fill(DC &dc, Drawing &drawing, const std::vector<Run> &runs);

// Paints the stroke of a solid cosmetic pen copying its colour along
// polylines whose segments are all level or upright (the toolkit's frames
// and separators), each segment as one box through the clip, without the
// runs of stroke_polylines. False, painting nothing, in every other case.
bool paint_axis_stroke(DC &dc, Drawing &drawing, const Pen &pen, const PenInfo &info,
                       const std::vector<std::vector<POINT>> &paths, bool closed, const RECT &limit);
void paint_fill(DC &dc, Drawing &drawing, Brush *brush, const std::vector<Run> &runs, int rop2);

}  // namespace plat::gdi

#endif
