// The MS-Windows device's lines, shapes and text: markers, polylines with the
// packet's own dash patterns (the pattern walker), segments with their
// one-pixel extension and the line-on-line display, polygons and rectangles
// with the two-pass stipple, text centred in a rectangle, TrueType text and
// its measurement, and arcs and ellipses (counter-clockwise from the positive
// x axis).
//
// Every output goes to the canvas's DC unless the packet draws into the
// backing bitmap only, then the same to the backing DC. Packets with type
// parameters draw lines with a pen of the format's line weight on the DC.
// The pattern walker takes polylines of any length, drawing its gathered
// points in pieces of 1024.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "pontal/draw/uidspint.h"
#include "pontal/draw/uimswdev.h"
#include "pontal/uiheap.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr size_t kWalkerPoints = 1024;
constexpr int32_t kMaxPatternEntries = 1023;

// The point buffer holding at least count points, grown and never shrunk.
POINT *point_buffer(MSWDevice *dev, int64_t count) {
  const int64_t bytes = count * static_cast<int64_t>(sizeof(POINT));
  if (count <= 0 || bytes > INT32_MAX) {
    return nullptr;
  }
  if (bytes > dev->pointBufferSize || !dev->points) {
    UI_HeapFree(dev->points);
    dev->pointBufferSize = 0;
    dev->points = static_cast<POINT *>(UI_HeapAlloc(static_cast<size_t>(bytes)));
    if (!dev->points) {
      return nullptr;
    }
    dev->pointBufferSize = static_cast<int32_t>(bytes);
  }
  return dev->points;
}

POINT to_device(const AttributePacket *p, const MSWDevice *dev, const DSPoint &pt) {
  return POINT{pt.x + p->originX + dev->xOffset, pt.y + p->originY + dev->yOffset};
}

// The pen made for one call of a packet with type parameters, null for the
// others (they draw with the selected pen).
HPEN weight_pen(const AttributePacket *p) {
  if (!p->device->typeParams) {
    return nullptr;
  }
  int32_t width = 1;
  if (!UI_uidsp_get_line_width()) {
    const int32_t word = *static_cast<const int32_t *>(p->device->typeParams);
    width = word >= 4 && word <= 15 ? (word - 1) / 3 + 1 : 1;
  }
  return CreatePen(PS_SOLID, width, MswLastForeground());
}

// Runs draw on the DC with the weight pen and on the backing DC with the
// selected pen.
template <typename F>
void with_weight_pen(AttributePacket *p, MSWDevice *dev, F &&draw) {
  MswBothDcs(dev, [&](HDC dc, bool isCanvas) {
    HPEN pen = isCanvas ? weight_pen(p) : nullptr;
    HGDIOBJ old = pen ? SelectObject(dc, pen) : nullptr;
    draw(dc);
    if (pen) {
      SelectObject(dc, old);
      DeleteObject(pen);
    }
  });
}

// A shape filled once, or for the stipple twice: merged with stipple A in
// mode 3, then masked with stipple B in mode 2.
template <typename F>
void filled(void *target, AttributePacket *p, MSWDevice *dev, F &&draw) {
  if (p->fillType != 1) {
    MswBothDcs(dev, [&](HDC dc, bool) { draw(dc); });
    return;
  }
  const int32_t mode = p->mode;
  p->mode = 3;
  UIP_uimswdev_select(dev->dc, target, p, 1);
  MswBothDcs(dev, [&](HDC dc, bool) { draw(dc); });
  p->mode = 2;
  UIP_uimswdev_select(dev->dc, target, p, 1);
  MswBothDcs(dev, [&](HDC dc, bool) { draw(dc); });
  p->mode = mode;
}

}  // namespace

int32_t UIP_uimswdev_draw_polyline(void *target, AttributePacket *p, int32_t count, const POINT *points) {
  MSWDevice *dev = MswOf(p);
  if (!target || !dev || count <= 0 || !points) {
    return -1;
  }
  with_weight_pen(p, dev, [&](HDC dc) { Polyline(dc, points, count); });
  return 0;
}

int32_t UIP_uimswdev_pattern_polyline(void *target, AttributePacket *p, int32_t count, const POINT *points) {
  if (!target || !p || count <= 0 || !points) {
    return -1;
  }
  const int32_t t = p->lineType;
  const LineTypePattern *pat = t >= DS_FIRST_PATTERN && t <= DS_LAST_PATTERN ? &p->patterns[t - DS_FIRST_PATTERN]
                                                                             : nullptr;
  // A negative lead (written into the record directly) gives no usable
  // pattern: its period would never move the walk along the line.
  if (!pat || pat->length <= 0 || !pat->entries || pat->length > kMaxPatternEntries || pat->lead < 0 || count < 2) {
    return UIP_uimswdev_draw_polyline(target, p, count, points);
  }
  std::vector<int64_t> elements;
  const bool lead = pat->lead != 0;
  if (lead) {
    elements.push_back(pat->lead);
  }
  elements.insert(elements.end(), pat->entries, pat->entries + pat->length);
  int64_t period = 0;
  for (int64_t e : elements) {
    period += e;
  }
  std::vector<int64_t> lengths(static_cast<size_t>(count - 1));
  int64_t total = 0;
  for (int32_t i = 0; i + 1 < count; ++i) {
    const double dx = static_cast<double>(points[i + 1].x) - points[i].x;
    const double dy = static_cast<double>(points[i + 1].y) - points[i].y;
    lengths[static_cast<size_t>(i)] = static_cast<int64_t>(std::sqrt(dx * dx + dy * dy));
    total += lengths[static_cast<size_t>(i)];
  }
  if (total < period) {
    return UIP_uimswdev_draw_polyline(target, p, count, points);
  }
  // Element e is a dash by its index; with a lead, element 0 (the lead) and
  // element 1 (the first entry) are both gaps.
  auto dash = [&](size_t e) { return lead ? (e >= 2 && e % 2 == 0) : (e % 2 == 0); };
  std::vector<POINT> out{points[0]};
  auto flush = [&]() {
    if (out.size() > 1) {
      UIP_uimswdev_draw_polyline(target, p, static_cast<int32_t>(out.size()), out.data());
    }
  };
  size_t e = 0;
  int64_t r = elements[0];
  int32_t k = 0;
  POINT start = points[0];
  int64_t segLeft = lengths[0];
  while (k < count - 1) {
    if (segLeft <= r) {
      r -= segLeft;
      ++k;
      if (k < count - 1) {
        start = points[k];
        segLeft = lengths[static_cast<size_t>(k)];
      }
      if (dash(e)) {
        out.push_back(points[k]);
      }
    } else {
      const POINT &end = points[k + 1];
      const int64_t dx = static_cast<int64_t>(end.x) - start.x;
      const int64_t dy = static_cast<int64_t>(end.y) - start.y;
      const POINT split{start.x + static_cast<int16_t>(dx * r / segLeft), start.y + static_cast<int16_t>(dy * r / segLeft)};
      start = split;
      segLeft -= r;
      const size_t previous = e;
      e = (e + 1) % elements.size();
      if (dash(previous) && !dash(e)) {
        out.push_back(split);
        flush();
        out.clear();
      } else if (!dash(previous) && dash(e)) {
        out.assign(1, split);
      }
      r = elements[e];
    }
    if (out.size() >= kWalkerPoints && dash(e)) {
      flush();
      out.erase(out.begin(), out.end() - 1);
    }
  }
  if (dash(e)) {
    flush();
  }
  return 0;
}

int32_t UIP_uimswdev_polymarker(void *target, AttributePacket *p, int32_t count, const DSPoint *points) {
  MSWDevice *dev = MswOf(p);
  if (!target || !dev || count <= 0 || !points) {
    return -1;
  }
  UIP_uimswdev_apply(target, p, 1);
  const int32_t s = p->markerSize;
  if (s >= 2) {
    for (int32_t i = 0; i < count; ++i) {
      const POINT d = to_device(p, dev, points[i]);
      MswBothDcs(dev, [&](HDC dc, bool) { PatBlt(dc, d.x - s / 2, d.y - s / 2, s, s, PATCOPY); });
    }
    return 0;
  }
  const COLORREF fg = UIP_uimswdev_select(dev->dc, target, p, 1);
  for (int32_t i = 0; i < count; ++i) {
    const POINT d = to_device(p, dev, points[i]);
    MswBothDcs(dev, [&](HDC dc, bool) { SetPixel(dc, d.x, d.y, fg); });
  }
  return 0;
}

int32_t UIP_uimswdev_polyline(void *target, AttributePacket *p, int32_t count, const DSPoint *points) {
  MSWDevice *dev = MswOf(p);
  if (!target || !dev || count <= 0 || !points) {
    return -1;
  }
  POINT *buf = point_buffer(dev, count);
  if (!buf) {
    return -1;
  }
  UIP_uimswdev_apply(target, p, 0);
  for (int32_t i = 0; i < count; ++i) {
    buf[i] = to_device(p, dev, points[i]);
  }
  return dev->patternedLines ? UIP_uimswdev_pattern_polyline(target, p, count, buf)
                             : UIP_uimswdev_draw_polyline(target, p, count, buf);
}

namespace {

// One pass of the line-on-line display over a DC.
struct LineOnLine {
  AttributePacket *packet;
  HDC dc;
  POINT previous;
};

void CALLBACK line_on_line_pixel(int x, int y, LPARAM data) {
  auto *state = reinterpret_cast<LineOnLine *>(data);
  const COLORREF present = GetPixel(state->dc, x, y);
  const int32_t index = UI_uidsp_SetAdaptiveRGBValue(state->packet, GetRValue(present), GetGValue(present),
                                                     GetBValue(present), nullptr, nullptr, nullptr);
  int32_t colour;
  if (x == state->previous.x && y == state->previous.y) {
    colour = index;
  } else if (index == UI_uidsp_GetBackgroundColorIndex()) {
    colour = state->packet->colour;
  } else {
    colour = UI_uidsp_GetHighlightColorIndex();
  }
  SetPixelV(state->dc, x, y, UIP_uimswdev_colorref(state->packet, colour));
  state->previous = POINT{x, y};
}

}  // namespace

int32_t UIP_uimswdev_segments(void *target, AttributePacket *p, int32_t count, const DSPoint *points) {
  MSWDevice *dev = MswOf(p);
  if (!target || !dev || count <= 0 || !points) {
    return -1;
  }
  POINT *buf = point_buffer(dev, static_cast<int64_t>(count) * 4);
  if (!buf) {
    return 0;
  }
  UIP_uimswdev_apply(target, p, 0);
  const int32_t ext = (p->deviceType == DS_DEVICE_CLIPBOARD || p->deviceType == DS_DEVICE_METAFILE || p->mode == 1)
                          ? 0
                          : 1;
  const int32_t per = 2 + ext;
  std::vector<DWORD> counts(static_cast<size_t>(count), static_cast<DWORD>(per));
  for (int32_t i = 0; i < count; ++i) {
    POINT *seg = buf + static_cast<ptrdiff_t>(i) * per;
    seg[0] = to_device(p, dev, points[2 * i]);
    seg[1] = to_device(p, dev, points[2 * i + 1]);
    if (ext) {
      seg[2] = POINT{seg[1].x + 1, seg[1].y};
    }
  }
  if (dev->patternedLines) {
    for (int32_t i = 0; i < count; ++i) {
      UIP_uimswdev_pattern_polyline(target, p, 2, buf + static_cast<ptrdiff_t>(i) * per);
    }
    return 0;
  }
  if (UI_uidsp_GetLineOnLineDisplayMode()) {
    MswBothDcs(dev, [&](HDC dc, bool) {
      LineOnLine state{p, dc, POINT{0, 0}};
      for (int32_t i = 0; i < count; ++i) {
        const POINT *seg = buf + static_cast<ptrdiff_t>(i) * per;
        for (int32_t j = 0; j + 1 < per; ++j) {
          LineDDA(seg[j].x, seg[j].y, seg[j + 1].x, seg[j + 1].y, line_on_line_pixel,
                  reinterpret_cast<LPARAM>(&state));
        }
      }
    });
    return 0;
  }
  with_weight_pen(p, dev, [&](HDC dc) { PolyPolyline(dc, buf, counts.data(), static_cast<DWORD>(count)); });
  return 0;
}

int32_t UIP_uimswdev_polygon(void *target, AttributePacket *p, int32_t count, const DSPoint *points) {
  MSWDevice *dev = MswOf(p);
  if (!target || !dev || count <= 0 || !points) {
    return -1;
  }
  POINT *buf = point_buffer(dev, count);
  if (!buf) {
    return -1;
  }
  for (int32_t i = 0; i < count; ++i) {
    buf[i] = to_device(p, dev, points[i]);
  }
  UIP_uimswdev_apply(target, p, 1);
  filled(target, p, dev, [&](HDC dc) { Polygon(dc, buf, count); });
  return 0;
}

int32_t UIP_uimswdev_polypolygon(void *target, AttributePacket *p, const DSPoint *points, const int32_t *counts,
                                 int32_t polygons) {
  MSWDevice *dev = MswOf(p);
  if (!target || !dev || !points || !counts || polygons <= 0) {
    return -1;
  }
  int64_t total = 0;
  for (int32_t i = 0; i < polygons; ++i) {
    if (counts[i] <= 0) {
      return -1;
    }
    total += counts[i];
  }
  POINT *buf = point_buffer(dev, total);
  if (!buf) {
    return -1;
  }
  for (int64_t i = 0; i < total; ++i) {
    buf[i] = to_device(p, dev, points[i]);
  }
  std::vector<INT> polyCounts(counts, counts + polygons);
  UIP_uimswdev_apply(target, p, 1);
  filled(target, p, dev, [&](HDC dc) { PolyPolygon(dc, buf, polyCounts.data(), polygons); });
  return 0;
}

int32_t UIP_uimswdev_rectangle(void *target, AttributePacket *p, int32_t x, int32_t y, uint16_t width,
                               uint16_t height) {
  MSWDevice *dev = MswOf(p);
  if (!target || !dev) {
    return -1;
  }
  const POINT d = to_device(p, dev, DSPoint{x, y});
  UIP_uimswdev_apply(target, p, 1);
  filled(target, p, dev, [&](HDC dc) { PatBlt(dc, d.x, d.y, width, height, PATCOPY); });
  return 0;
}

namespace {

// Draws text into a bitmap of size w x h with the device's colours, then
// combines it into both DCs at (x, y): mode 1 inverts, mode 2 masks, mode 3
// draws nothing.
void combine_text(MSWDevice *dev, AttributePacket *p, int32_t w, int32_t h, int32_t x, int32_t y, HFONT font,
                  const POINT &at, const char *text, int32_t length) {
  if (p->mode == 3 || w <= 0 || h <= 0) {
    return;
  }
  HDC mem = CreateCompatibleDC(dev->dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dev->dc, w, h);
  if (mem && bitmap) {
    HGDIOBJ oldBitmap = SelectObject(mem, bitmap);
    MswRealize(mem);
    HGDIOBJ oldFont = font ? SelectObject(mem, font) : nullptr;
    SetROP2(mem, R2_COPYPEN);
    SetBkColor(mem, UIP_uimswdev_colorref(p, dev->bgIndex));
    SetTextColor(mem, UIP_uimswdev_colorref(p, dev->fgIndex));
    SetBkMode(mem, OPAQUE);
    TextOutA(mem, at.x, at.y, text, length);
    const DWORD rop = p->mode == 1 ? SRCINVERT : SRCAND;
    MswBothDcs(dev, [&](HDC dc, bool) { BitBlt(dc, x, y, w, h, mem, 0, 0, rop); });
    if (font) {
      SelectObject(mem, oldFont);
    }
    SelectObject(mem, oldBitmap);
  }
  if (bitmap) {
    DeleteObject(bitmap);
  }
  if (mem) {
    DeleteDC(mem);
  }
}

bool g_ttRectKnown = false;
RECT g_ttRect{75, 140, 1019, 680};

}  // namespace

int32_t UIP_uimswdev_text(void *target, AttributePacket *p, const DSRect *rect, const char *text, int32_t length) {
  MSWDevice *dev = MswOf(p);
  if (!target || !dev || !rect || !text || length <= 0) {
    return -1;
  }
  UIP_uimswdev_apply(target, p, 0);
  if (!dev->dc) {
    return 0;
  }
  SIZE size{0, 0};
  GetTextExtentPoint32A(dev->dc, text, length, &size);
  const int32_t x = rect->x + p->originX + dev->xOffset;
  const int32_t y = rect->y + p->originY + dev->yOffset + ((rect->height - size.cy) >> 1);
  if (p->mode == 0) {
    MswBothDcs(dev, [&](HDC dc, bool) { TextOutA(dc, x, y, text, length); });
    return 0;
  }
  combine_text(dev, p, size.cx, size.cy, x, y, nullptr, POINT{0, 0}, text, length);
  return 0;
}

int32_t UIP_uimswdev_tt_text(void *target, AttributePacket *p, HFONT font, const DSPoint *position,
                             const char *text, int32_t length) {
  MSWDevice *dev = MswOf(p);
  if (!target || !dev || !position || !text || length <= 0) {
    if (font) {
      DeleteObject(font);
    }
    return -1;
  }
  UIP_uimswdev_apply(target, p, 0);
  if (!g_ttRectKnown && dev->dc) {
    HWND window = WindowFromDC(dev->dc);
    if (window) {
      GetWindowRect(window, &g_ttRect);
    }
    g_ttRectKnown = true;
  }
  if (p->mode == 0) {
    MswBothDcs(dev, [&](HDC dc, bool) {
      HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
      TextOutA(dc, position->x, position->y, text, length);
      if (font) {
        SelectObject(dc, old);
      }
    });
  } else if (dev->dc) {
    combine_text(dev, p, g_ttRect.right - g_ttRect.left, g_ttRect.bottom - g_ttRect.top, 0, 0, font,
                 POINT{position->x, position->y}, text, length);
  }
  if (font) {
    DeleteObject(font);
  }
  return 0;
}

int32_t UIP_uimswdev_tt_extent(HFONT font, uint32_t word, const char *text, int32_t length, int32_t *height,
                               int32_t *width) {
  (void)word;
  if (!text || length <= 0 || !height || !width) {
    if (font) {
      DeleteObject(font);
    }
    return -1;
  }
  const RECT frame{0, 0, 20000, 10000};
  HDC ref = CreateEnhMetaFileA(nullptr, nullptr, &frame, "Test MetaFile");
  int32_t result = -1;
  if (ref) {
    HGDIOBJ old = font ? SelectObject(ref, font) : nullptr;
    SIZE size{0, 0};
    if (GetTextExtentPoint32A(ref, text, length, &size)) {
      *height = size.cy;
      *width = size.cx;
      result = 0;
    }
    if (font) {
      SelectObject(ref, old);
    }
    DeleteEnhMetaFile(CloseEnhMetaFile(ref));
  }
  if (font) {
    DeleteObject(font);
  }
  return result;
}

int32_t UIP_uimswdev_text_extent(void *target, AttributePacket *p, const char *text, uint16_t *width,
                                 uint16_t *height) {
  MSWDevice *dev = MswOf(p);
  if (!target || !dev || !dev->dc || !text || !width || !height) {
    return -1;
  }
  SIZE size{0, 0};
  GetTextExtentPoint32A(dev->dc, text, static_cast<int>(std::strlen(text)), &size);
  *width = static_cast<uint16_t>(size.cx);
  *height = static_cast<uint16_t>(size.cy);
  return 0;
}

int32_t UIP_uimswdev_arc(void *target, AttributePacket *p, double x, double y, double w, double h,
                         const double *angles) {
  MSWDevice *dev = MswOf(p);
  if (!target || !dev || !angles) {
    return -1;
  }
  const double start = angles[0];
  double end = angles[1];
  if (end < start) {
    end += kTwoPi;
  }
  UIP_uimswdev_apply(target, p, 0);
  const int32_t format = MswFormat(p);
  const bool exportPacket = (p->deviceType == DS_DEVICE_CLIPBOARD || p->deviceType == DS_DEVICE_METAFILE) &&
                            format >= 1 && format <= 15;
  const double sweep = end - start;
  const int32_t dx = p->originX + dev->xOffset;
  const int32_t dy = p->originY + dev->yOffset;
  if (dev->patternedLines || (exportPacket && (sweep * w / 2 < 2 || sweep < 0.19634954084936207))) {
    const double rx = w / 2;
    const double ry = h / 2;
    const int32_t cx = static_cast<int32_t>(x + rx) + dx;
    const int32_t cy = static_cast<int32_t>(y + ry) + dy;
    const double span = std::fabs(sweep);
    int64_t n = static_cast<int64_t>(span / 2 * rx);
    n = std::clamp<int64_t>(n, 16, 360);
    const double step = span / static_cast<double>(n);
    std::vector<POINT> pts;
    pts.reserve(static_cast<size_t>(n) + 1);
    for (int64_t i = 0; i < n; ++i) {
      const double a = i == n - 1 ? end : start + static_cast<double>(i) * step;
      pts.push_back(POINT{cx + static_cast<int32_t>(std::cos(a) * rx), cy - static_cast<int32_t>(std::sin(a) * ry)});
    }
    if (std::fabs(kTwoPi - std::fabs(sweep)) < 0.001 &&
        (pts.back().x != pts.front().x || pts.back().y != pts.front().y)) {
      pts.push_back(pts.front());
    }
    return UIP_uimswdev_pattern_polyline(target, p, static_cast<int32_t>(pts.size()), pts.data()) == 0 ? 0 : -1;
  }
  const int32_t adjust = exportPacket && MswFormatKind(p) == MSW_KIND_EMF &&
                                 (p->deviceType == DS_DEVICE_METAFILE
                                      ? static_cast<const MetafileParams *>(p->device->typeParams)->width
                                      : static_cast<const ClipboardParams *>(p->device->typeParams)->width) < 1024
                             ? 1
                             : 0;
  const int32_t X = static_cast<int32_t>(x + 0.5) + dx + adjust;
  const int32_t Y = static_cast<int32_t>(y + 0.5) + dy + adjust;
  const int32_t W = static_cast<int32_t>(w + 0.5) + adjust;
  const int32_t H = static_cast<int32_t>(h + 0.5) + adjust;
  if (std::fabs(kTwoPi - std::fabs(sweep)) < 0.001) {
    with_weight_pen(p, dev, [&](HDC dc) { Ellipse(dc, X, Y, X + W, Y + H); });
    return 0;
  }
  auto radial = [&](double a, double bx, double by, double bw, double bh) {
    return POINT{static_cast<int32_t>(std::cos(a) * bw / 2 + bx + bw / 2 + 0.5),
                 static_cast<int32_t>(-std::sin(a) * bh / 2 + by + bh / 2 + 0.5)};
  };
  POINT s = radial(start, x, y, w, h);
  POINT e = radial(end, x, y, w, h);
  if (std::abs(s.x - e.x) < 2 && std::abs(s.y - e.y) < 2) {
    const POINT m = radial((start + end) / 2, X - dx, Y - dy, W, H);
    if (std::abs(m.x - s.x) < 2 && std::abs(m.y - s.y) < 2) {
      e.x -= 1;
      e.y -= 1;
    }
  }
  with_weight_pen(p, dev, [&](HDC dc) { Arc(dc, X, Y, X + W, Y + H, s.x + dx, s.y + dy, e.x + dx, e.y + dy); });
  return 0;
}
