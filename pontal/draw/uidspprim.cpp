// The drawing primitives: each checks its arguments, resolves the target of
// the object the canvas was opened on, hides the full-screen cross-hair,
// calls one device method and moves the current point (kept in device terms,
// user coordinates plus the origin), also when the device reports a failure.
//
// The three arc calls all reach the arc method in one form, the bounding box
// and the two angles as doubles, so every device draws each of them.
#include <cmath>

#include "pontal/draw/uidspint.h"

namespace {

// The checked start every primitive shares: the target, or null after the
// failure is recorded under the primitive's line.
struct Call {
  void *target = nullptr;
  bool ok = false;
};

Call begin(int line, intptr_t object, AttributePacket *p, bool argsOk, bool slotFilled) {
  Call c;
  c.target = UIP_uidsp_resolve_target(p, 1, object);
  if (!p || !p->device || !c.target || !argsOk || !slotFilled) {
    DspFail(line);
    return c;
  }
  UIP_uidsp_cursor_off(c.target, p);
  c.ok = true;
  return c;
}

void move_to(AttributePacket *p, int32_t x, int32_t y) {
  p->curX = x + p->originX;
  p->curY = y + p->originY;
}

const DeviceMethods *methods(AttributePacket *p) { return p && p->device ? &p->device->methods : nullptr; }

#define SLOT(name) (methods(packet) && methods(packet)->name)

}  // namespace

PONTAL_API int32_t UI_uidsp_DrawDSPolymarker(intptr_t object, AttributePacket *packet, int32_t count,
                                             const DSPoint *points) {
  Call c = begin(__LINE__, object, packet, count > 0 && points, SLOT(polymarker));
  if (!c.ok) {
    return -1;
  }
  const int32_t r = packet->device->methods.polymarker(c.target, packet, count, points);
  move_to(packet, points[count - 1].x, points[count - 1].y);
  return r;
}

PONTAL_API int32_t UI_uidsp_DrawDSPolyline(intptr_t object, AttributePacket *packet, int32_t count,
                                           const DSPoint *points) {
  Call c = begin(__LINE__, object, packet, count > 0 && points, SLOT(polyline));
  if (!c.ok) {
    return -1;
  }
  const int32_t r = packet->device->methods.polyline(c.target, packet, count, points);
  move_to(packet, points[count - 1].x, points[count - 1].y);
  return r;
}

PONTAL_API int32_t UI_uidsp_DrawDSSegments(intptr_t object, AttributePacket *packet, int32_t count,
                                           const DSPoint *points) {
  Call c = begin(__LINE__, object, packet, count > 0 && points, SLOT(segments));
  if (!c.ok) {
    return -1;
  }
  const int32_t r = packet->device->methods.segments(c.target, packet, count, points);
  const int32_t last = 2 * count - 1;
  move_to(packet, points[last].x, points[last].y);
  return r;
}

PONTAL_API int32_t UI_uidsp_DrawDSLine(intptr_t object, AttributePacket *packet, int32_t x1, int32_t y1, int32_t x2,
                                       int32_t y2) {
  Call c = begin(__LINE__, object, packet, true, SLOT(polyline));
  if (!c.ok) {
    return -1;
  }
  const DSPoint points[2] = {{x1, y1}, {x2, y2}};
  const int32_t r = packet->device->methods.polyline(c.target, packet, 2, points);
  move_to(packet, x2, y2);
  return r;
}

PONTAL_API int32_t UI_uidsp_DSLineTo(intptr_t object, AttributePacket *packet, int32_t x, int32_t y) {
  Call c = begin(__LINE__, object, packet, true, SLOT(polyline));
  if (!c.ok) {
    return -1;
  }
  const DSPoint points[2] = {{packet->curX - packet->originX, packet->curY - packet->originY}, {x, y}};
  const int32_t r = packet->device->methods.polyline(c.target, packet, 2, points);
  move_to(packet, x, y);
  return r;
}

PONTAL_API int32_t UI_uidsp_DSMoveTo(intptr_t object, AttributePacket *packet, int32_t x, int32_t y) {
  (void)object;
  if (!packet) {
    return DSP_FAIL();
  }
  move_to(packet, x, y);
  return 0;
}

PONTAL_API int32_t UI_uidsp_GetDSPosition(AttributePacket *packet, int32_t *x, int32_t *y) {
  if (!packet || !x || !y) {
    return DSP_FAIL();
  }
  *x = packet->curX;
  *y = packet->curY;
  return 0;
}

PONTAL_API int32_t UI_uidsp_DrawDSPolygon(intptr_t object, AttributePacket *packet, int32_t count,
                                          const DSPoint *points) {
  // The current point is taken from the last point, so a polygon needs one.
  Call c = begin(__LINE__, object, packet, count > 0 && points, SLOT(polygon));
  if (!c.ok) {
    return -1;
  }
  const int32_t r = packet->device->methods.polygon(c.target, packet, count, points);
  move_to(packet, points[count - 1].x, points[count - 1].y);
  return r;
}

PONTAL_API int32_t UI_uidsp_DrawDSPolyPolygon(intptr_t object, AttributePacket *packet, const DSPoint *points,
                                              const int32_t *counts, int32_t polygons) {
  int64_t total = 0;
  bool countsOk = points && counts && polygons > 0;
  for (int32_t i = 0; countsOk && i < polygons; ++i) {
    countsOk = counts[i] > 0;
    total += counts[i];
  }
  Call c = begin(__LINE__, object, packet, countsOk && total <= INT32_MAX, SLOT(polypolygon));
  if (!c.ok) {
    return -1;
  }
  const int32_t r = packet->device->methods.polypolygon(c.target, packet, points, counts, polygons);
  move_to(packet, points[total - 1].x, points[total - 1].y);
  return r;
}

PONTAL_API int32_t UI_uidsp_DrawDSRectangle(intptr_t object, AttributePacket *packet, int32_t x, int32_t y,
                                            uint16_t width, uint16_t height) {
  Call c = begin(__LINE__, object, packet, true, SLOT(rectangle));
  if (!c.ok) {
    return -1;
  }
  const int32_t r = packet->device->methods.rectangle(c.target, packet, x, y, width, height);
  move_to(packet, x, y);
  return r;
}

PONTAL_API int32_t UI_uidsp_DrawDSText(intptr_t object, AttributePacket *packet, const DSRect *rect,
                                       const char *text, int32_t length) {
  Call c = begin(__LINE__, object, packet, rect && text && length != 0, SLOT(text));
  if (!c.ok) {
    return -1;
  }
  const int32_t r = packet->device->methods.text(c.target, packet, rect, text, length);
  move_to(packet, rect->x, rect->y);
  return r;
}

PONTAL_API int32_t UI_uidsp_DrawDSText_TT(intptr_t object, AttributePacket *packet, HFONT font,
                                          const DSPoint *position, const char *text, int32_t length) {
  Call c = begin(__LINE__, object, packet, position && text && length != 0, SLOT(ttText));
  if (!c.ok) {
    return -1;
  }
  return packet->device->methods.ttText(c.target, packet, font, position, text, length);
}

PONTAL_API int32_t UI_uidsp_DrawDSText_TT_rect(intptr_t object, AttributePacket *packet, HFONT font, uint32_t word,
                                               const char *text, int32_t length, int32_t *height, int32_t *width) {
  (void)object;
  if (!packet || !SLOT(ttExtent)) {
    return DSP_FAIL();
  }
  return packet->device->methods.ttExtent(font, word, text, length, height, width);
}

PONTAL_API int32_t UI_uidsp_DrawDSArc(intptr_t object, AttributePacket *packet, const DSRect *box, float start,
                                      float end) {
  Call c = begin(__LINE__, object, packet, box != nullptr, SLOT(arc));
  if (!c.ok) {
    return -1;
  }
  const double angles[2] = {start, end};
  const int32_t r =
      packet->device->methods.arc(c.target, packet, box->x, box->y, box->width, box->height, angles);
  move_to(packet, box->x, box->y);
  return r;
}

PONTAL_API int32_t UI_uidsp_DrawDSCircle(intptr_t object, AttributePacket *packet, int32_t x, int32_t y,
                                         uint16_t radius) {
  Call c = begin(__LINE__, object, packet, true, SLOT(arc));
  if (!c.ok) {
    return -1;
  }
  // The full turn as the single-precision value the box form carries.
  const double angles[2] = {0.0, static_cast<double>(6.2831855f)};
  const int32_t r = packet->device->methods.arc(c.target, packet, static_cast<double>(x) - radius,
                                                static_cast<double>(y) - radius, 2.0 * radius, 2.0 * radius, angles);
  move_to(packet, x, y);
  return r;
}

PONTAL_API int32_t UI_uidsp_DrawDSCircularArc(intptr_t object, AttributePacket *packet, double cx, double cy,
                                              double radius, double start, double end, double aspect) {
  Call c = begin(__LINE__, object, packet, true, SLOT(arc));
  if (!c.ok) {
    return -1;
  }
  const double angles[2] = {start, end};
  const int32_t r = packet->device->methods.arc(c.target, packet, cx - radius, cy - radius * aspect, 2 * radius,
                                                2 * radius * aspect, angles);
  packet->curX = static_cast<int32_t>(std::trunc(packet->originX + cx));
  packet->curY = static_cast<int32_t>(std::trunc(packet->originY + cy));
  return r;
}

PONTAL_API int32_t UI_uidsp_DrawDSImage(intptr_t object, AttributePacket *packet, const DSRect *rect,
                                        const DSImage *image) {
  Call c = begin(__LINE__, object, packet, rect && image, SLOT(image));
  if (!c.ok) {
    return -1;
  }
  const int32_t r = packet->device->methods.image(c.target, packet, rect, image, packet->device->colours);
  move_to(packet, rect->x, rect->y);
  return r;
}

PONTAL_API int32_t UI_uidsp_DrawDSIcon(intptr_t object, AttributePacket *packet, const DSPoint *position,
                                       const char *name) {
  Call c = begin(__LINE__, object, packet, position && name, SLOT(icon));
  if (!c.ok) {
    return -1;
  }
  const int32_t r = packet->device->methods.icon(c.target, packet, position, name);
  move_to(packet, position->x, position->y);
  return r;
}

PONTAL_API int32_t UI_uidsp_DrawDSCursor(intptr_t object, AttributePacket *packet, const DSPoint *position,
                                         const char *name) {
  Call c = begin(__LINE__, object, packet, position && name, SLOT(cursor));
  if (!c.ok) {
    return -1;
  }
  const int32_t r = packet->device->methods.cursor(c.target, packet, position, name);
  move_to(packet, position->x, position->y);
  return r;
}
