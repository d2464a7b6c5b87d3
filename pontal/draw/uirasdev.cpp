// The raster device: draws into the packet's own MSBMPImage of 1, 4 or 8
// bits per pixel (other depths draw nothing). Lines by step walks or filled
// quadrilaterals, scan-line polygon fill, dashed polylines, markers,
// rectangles, clockwise arcs and nearest-neighbour images; no text, no pixel
// reading. Colours are plain indexes: the drawing interface keeps the image's
// palette.
//
// Every pixel goes through one setter that drops pixels outside the image
// and applies the fill pattern. The fill pattern is set at the start of every
// primitive, so a second stippled fill is stippled too. Dashed polylines of
// any length are walked in pieces; no point list has a fixed size.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "pontal/draw/uidspint.h"
#include "pontal/uiheap.h"

namespace {

constexpr uint32_t kSolid = 0xFFFFFFFFu;
constexpr uint32_t kStipple = 0x55AA55AAu;
constexpr size_t kGatherLimit = 1024;  // points drawn at once by the dash walker
constexpr int32_t kMaxDashes = 1023;

struct RasterDeviceState {
  int32_t lineWidth;
  int32_t colour;
  int32_t background;
  uint32_t pattern;
};

// The image and state a primitive draws with.
struct Raster {
  MSBMPImage *image;
  RasterDeviceState *state;
  AttributePacket *packet;

  void set(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= image->width || y >= image->height) {
      return;
    }
    if (state->pattern != kSolid) {
      const uint32_t bit = static_cast<uint32_t>(x % 8) + 8 * static_cast<uint32_t>((y / 4) % 4);
      if (!((state->pattern >> bit) & 1)) {
        return;
      }
    }
    uint8_t *row = image->pixels + static_cast<size_t>(y) * image->rowLength;
    const uint8_t c = static_cast<uint8_t>(state->colour);
    switch (image->depth) {
      case 8:
        row[x] = c;
        break;
      case 4: {
        uint8_t &b = row[x / 2];
        b = (x % 2 == 0) ? static_cast<uint8_t>((b & 0x0F) | ((c & 0x0F) << 4))
                         : static_cast<uint8_t>((b & 0xF0) | (c & 0x0F));
        break;
      }
      case 1:
        row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        break;
      default:
        break;
    }
  }
};

RasterDeviceState *state_of(AttributePacket *p) {
  return p && p->device ? static_cast<RasterDeviceState *>(p->device->deviceData) : nullptr;
}

bool drawable_depth(const MSBMPImage *image) {
  return image && image->pixels && (image->depth == 1 || image->depth == 4 || image->depth == 8) &&
         image->rowLength > 0 && image->width > 0 && image->height > 0 &&
         static_cast<int64_t>(image->rowLength) * 8 >= static_cast<int64_t>(image->width) * image->depth;
}

// Applies the changed attributes and sets the fill pattern for this output:
// mode 0 solid, mode 1 the stipple when the fill type asks for it.
void apply(const Raster &r, int patternMode) {
  AttributePacket *p = r.packet;
  RasterDeviceState *s = r.state;
  uint32_t dirty = p->dirty;
  if (dirty & DS_DIRTY_LINE_WIDTH) {
    s->lineWidth = p->lineWidth;
  }
  if (dirty & DS_DIRTY_BACKGROUND) {
    s->background = p->bgColour;
    uint8_t fill = 0;
    if (r.image->depth == 8) {
      fill = static_cast<uint8_t>(s->background);
    } else if (r.image->depth == 4) {
      fill = static_cast<uint8_t>((s->background & 0x0F) * 17);
    }
    if (r.image->pixels) {
      std::fill_n(r.image->pixels, static_cast<size_t>(r.image->rowLength) * r.image->height, fill);
    }
    dirty |= DS_DIRTY_COLOR;
  }
  if (dirty & (DS_DIRTY_COLOR | DS_DIRTY_MODE)) {
    s->colour = p->colour;
  }
  s->pattern = (patternMode == 1 && p->fillType == 1) ? kStipple : kSolid;
  p->dirty = 0;
}

void step_walk(const Raster &r, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int64_t &cx, int64_t &cy) {
  const int64_t dx = static_cast<int64_t>(x1) - x0;
  const int64_t dy = static_cast<int64_t>(y1) - y0;
  const int32_t sx = (dx > 0) - (dx < 0);
  const int32_t sy = (dy > 0) - (dy < 0);
  const int64_t ax = std::llabs(dx);
  const int64_t ay = std::llabs(dy);
  const int64_t n = std::max(ax, ay);
  int32_t x = x0;
  int32_t y = y0;
  for (int64_t i = 0; i < n + 2; ++i) {
    r.set(x, y);
    cx += ax;
    cy += ay;
    if (cx > n) {
      cx -= n;
      x += sx;
    }
    if (cy > n) {
      cy -= n;
      y += sy;
    }
  }
}

void fill_polygon(const Raster &r, const DSPoint *pts, size_t n);

void line(const Raster &r, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const int32_t w = r.state->lineWidth;
  int64_t cx = 0;
  int64_t cy = 0;
  if (w < 2) {
    step_walk(r, x0, y0, x1, y1, cx, cy);
    return;
  }
  const double dx = static_cast<double>(x1) - x0;
  const double dy = static_cast<double>(y1) - y0;
  double a = (dx == 0 && dy == 0) ? 0.0 : std::atan2(dy, dx);
  if (dy < 0) {
    a += 6.28318;
  }
  // The quarter turn is a rounded constant: the normal of an axis-parallel
  // line comes out a millionth off zero, which truncation would turn into a
  // walk shifted by a whole pixel.
  double c = std::cos(a + 1.570795);
  double s = std::sin(a + 1.570795);
  if (std::fabs(c) < 1e-4) {
    c = 0;
    s = s < 0 ? -1 : 1;
  }
  if (std::fabs(s) < 1e-4) {
    s = 0;
    c = c < 0 ? -1 : 1;
  }
  if (dx != 0 && dy != 0 && w >= 3) {
    const int32_t ox = static_cast<int32_t>(w * c / 2);
    const int32_t oy = static_cast<int32_t>(w * s / 2);
    const DSPoint quad[5] = {
        {x0 + ox, y0 + oy}, {x1 + ox, y1 + oy}, {x1 - ox, y1 - oy}, {x0 - ox, y0 - oy}, {x0 + ox, y0 + oy}};
    fill_polygon(r, quad, 5);
    return;
  }
  double sx = x0 + w * c / 2;
  double sy = y0 + w * s / 2;
  for (int32_t i = 0; i < w; ++i) {
    const int32_t bx = static_cast<int32_t>(sx);
    const int32_t by = static_cast<int32_t>(sy);
    step_walk(r, bx, by, bx + (x1 - x0), by + (y1 - y0), cx, cy);
    sx -= c;
    sy -= s;
  }
}

// The quadrilateral of a wide line is filled with one-pixel lines.
void span(const Raster &r, int32_t x0, int32_t x1, int32_t y) {
  int64_t cx = 0;
  int64_t cy = 0;
  step_walk(r, x0, y, x1, y, cx, cy);
}

void fill_polygon(const Raster &r, const DSPoint *pts, size_t n) {
  if (n == 0) {
    return;
  }
  int64_t lo = pts[0].y;
  int64_t hi = pts[0].y;
  for (size_t i = 1; i < n; ++i) {
    lo = std::min<int64_t>(lo, pts[i].y);
    hi = std::max<int64_t>(hi, pts[i].y);
  }
  lo = std::max<int64_t>(lo, 0);
  hi = std::min<int64_t>(hi, r.image->height);
  for (int64_t y = lo; y <= hi; ++y) {
    int64_t minX = INT64_MAX;
    int64_t maxX = INT64_MIN;
    for (size_t i = 0; i < n; ++i) {
      const DSPoint &a = pts[i == 0 ? n - 1 : i - 1];
      const DSPoint &b = pts[i];
      if (a.y == b.y || y < std::min(a.y, b.y) || y > std::max(a.y, b.y)) {
        continue;
      }
      const int64_t x = a.x + (y - a.y) * (static_cast<int64_t>(b.x) - a.x) / (static_cast<int64_t>(b.y) - a.y);
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
    }
    if (minX == INT64_MAX) {
      continue;
    }
    minX = std::max<int64_t>(minX, 0);
    maxX = std::min<int64_t>(maxX, r.image->width);
    if (minX <= maxX) {
      span(r, static_cast<int32_t>(minX), static_cast<int32_t>(maxX), static_cast<int32_t>(y));
    }
  }
}

void solid_polyline(const Raster &r, const DSPoint *pts, size_t n) {
  for (size_t i = 1; i < n; ++i) {
    line(r, pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y);
  }
  if (n == 1) {
    line(r, pts[0].x, pts[0].y, pts[0].x, pts[0].y);
  }
}

// The dash list of the packet's line type: element 0 is drawn when drawn0.
bool dash_list(const AttributePacket *p, std::vector<int64_t> &dashes, bool &drawn0) {
  dashes.clear();
  drawn0 = true;
  if (p->lineType == 1) {
    dashes = {2, 2};
  } else if (p->lineType == 2) {
    dashes = {10, 10};
  } else if (p->lineType >= DS_FIRST_PATTERN && p->lineType <= DS_LAST_PATTERN) {
    const LineTypePattern &pat = p->patterns[p->lineType - DS_FIRST_PATTERN];
    // A negative lead (written into the record directly) gives no usable
    // pattern: its period would never move the walk along the line.
    if (!pat.entries || pat.length <= 0 || pat.lead < 0) {
      return false;
    }
    if (pat.lead != 0) {
      dashes.push_back(pat.lead);
      drawn0 = false;
      // the lead and the first byte are both gaps: they make one gap
      dashes[0] += pat.entries[0];
      for (int32_t i = 1; i < pat.length; ++i) {
        dashes.push_back(pat.entries[i]);
      }
    } else {
      dashes.assign(pat.entries, pat.entries + pat.length);
    }
  } else {
    return false;
  }
  return !dashes.empty() && dashes.size() <= static_cast<size_t>(kMaxDashes);
}

// Draws a polyline with the packet's dashes; points are in device terms.
void dashed_polyline(const Raster &r, const DSPoint *pts, size_t n) {
  std::vector<int64_t> dashes;
  bool drawn0 = true;
  if (n < 2 || !dash_list(r.packet, dashes, drawn0)) {
    solid_polyline(r, pts, n);
    return;
  }
  std::vector<int64_t> lengths(n - 1);
  int64_t total = 0;
  for (size_t i = 0; i + 1 < n; ++i) {
    const double dx = static_cast<double>(pts[i + 1].x) - pts[i].x;
    const double dy = static_cast<double>(pts[i + 1].y) - pts[i].y;
    lengths[i] = static_cast<int64_t>(std::sqrt(dx * dx + dy * dy));
    total += lengths[i];
  }
  int64_t period = 0;
  for (int64_t d : dashes) {
    period += d;
  }
  if (total < period) {
    solid_polyline(r, pts, n);
    return;
  }
  // Elements alternate by their index; with an odd count the last element
  // and the first of the next cycle are of one kind and join.
  auto drawn = [&](size_t e) { return ((e % 2) == 0) == drawn0; };
  std::vector<DSPoint> gathered;
  size_t e = 0;
  int64_t remaining = dashes[0];
  DSPoint start = pts[0];
  size_t k = 0;
  int64_t segLeft = lengths.empty() ? 0 : lengths[0];
  if (drawn(e)) {
    gathered.push_back(start);
  }
  while (k + 1 < n) {
    if (segLeft <= remaining) {
      remaining -= segLeft;
      ++k;
      if (k + 1 < n) {
        start = pts[k];
        segLeft = lengths[k];
      }
      if (drawn(e)) {
        gathered.push_back(pts[k]);
      }
    } else {
      const DSPoint &end = pts[k + 1];
      const int64_t dx = static_cast<int64_t>(end.x) - start.x;
      const int64_t dy = static_cast<int64_t>(end.y) - start.y;
      DSPoint split{start.x + static_cast<int16_t>(dx * remaining / segLeft),
                    start.y + static_cast<int16_t>(dy * remaining / segLeft)};
      segLeft -= remaining;
      start = split;
      const bool wasDrawn = drawn(e);
      e = (e + 1) % dashes.size();
      if (wasDrawn) {
        gathered.push_back(split);
        solid_polyline(r, gathered.data(), gathered.size());
        gathered.clear();
      }
      if (drawn(e)) {
        gathered.assign(1, split);
      }
      remaining = dashes[e];
    }
    if (gathered.size() >= kGatherLimit) {
      solid_polyline(r, gathered.data(), gathered.size());
      gathered.erase(gathered.begin(), gathered.end() - 1);
    }
  }
  if (drawn(e) && gathered.size() > 1) {
    solid_polyline(r, gathered.data(), gathered.size());
  }
}

// Starts a primitive: the target image must be the packet's, with a depth
// the device draws; the attributes are applied either way.
bool begin(void *target, AttributePacket *p, int line, Raster &r, int patternMode) {
  r = Raster{static_cast<MSBMPImage *>(target), state_of(p), p};
  if (!target || !r.state) {
    DspDeviceFail("uirasdev", line);
    return false;
  }
  apply(r, patternMode);
  return drawable_depth(r.image);
}

std::vector<DSPoint> shifted(const AttributePacket *p, const DSPoint *pts, size_t n) {
  std::vector<DSPoint> out(n);
  for (size_t i = 0; i < n; ++i) {
    out[i] = {pts[i].x + p->originX, pts[i].y + p->originY};
  }
  return out;
}

int32_t ras_open(void *target, AttributePacket *p) {
  if (!target || !p || !p->device) {
    return DspDeviceFail("uirasdev", __LINE__);
  }
  p->canvasX = p->canvasY = 0;
  p->originX = p->originY = 0;
  p->device->bound = target;
  return 0;
}

int32_t ras_close(void *target, AttributePacket *p) {
  if (!target || !p) {
    return DspDeviceFail("uirasdev", __LINE__);
  }
  return 0;
}

int32_t ras_clear(void *target, AttributePacket *p) {
  Raster r;
  if (!p) {
    return DspDeviceFail("uirasdev", __LINE__);
  }
  begin(target, p, __LINE__, r, 0);
  return 0;
}

int32_t ras_init(AttributePacket *p) {
  if (!p || !p->device || p->device->deviceData) {
    return DspDeviceFail("uirasdev", __LINE__);
  }
  p->device->deviceData = UI_HeapAlloc(sizeof(RasterDeviceState));
  return p->device->deviceData ? 0 : -1;
}

int32_t ras_free(AttributePacket *p) {
  if (p && p->device) {
    UI_HeapFree(p->device->deviceData);
    p->device->deviceData = nullptr;
  }
  return 0;
}

int32_t ras_unsupported_pixel(void *, AttributePacket *, int32_t, int32_t, int32_t *, int32_t *, int32_t *,
                              int32_t *) {
  return DspDeviceFail("uirasdev", __LINE__);
}

int32_t ras_set_colour(AttributePacket *, int32_t index, int32_t, int32_t, int32_t) {
  if (index < 0 || index > 255) {
    return DspDeviceFail("uirasdev", __LINE__);
  }
  return 0;
}

int32_t ras_control(void *target, AttributePacket *p, int32_t, intptr_t) {
  if (!target || !p) {
    return DspDeviceFail("uirasdev", __LINE__);
  }
  return 0;
}

int32_t ras_text_extent(void *, AttributePacket *, const char *, uint16_t *, uint16_t *) {
  return DspDeviceFail("uirasdev", __LINE__);
}

int32_t ras_text(void *, AttributePacket *, const DSRect *, const char *, int32_t) {
  return DspDeviceFail("uirasdev", __LINE__);
}

int32_t ras_polyline(void *target, AttributePacket *p, int32_t count, const DSPoint *pts) {
  Raster r;
  if (!pts || count <= 0) {
    return DspDeviceFail("uirasdev", __LINE__);
  }
  if (begin(target, p, __LINE__, r, 0)) {
    const std::vector<DSPoint> dev = shifted(p, pts, static_cast<size_t>(count));
    dashed_polyline(r, dev.data(), dev.size());
  }
  return r.state ? 0 : -1;
}

int32_t ras_segments(void *target, AttributePacket *p, int32_t count, const DSPoint *pts) {
  Raster r;
  if (!pts || count <= 0) {
    return DspDeviceFail("uirasdev", __LINE__);
  }
  if (begin(target, p, __LINE__, r, 0)) {
    for (int32_t i = 0; i < count; ++i) {
      const std::vector<DSPoint> dev = shifted(p, pts + 2 * i, 2);
      dashed_polyline(r, dev.data(), 2);
    }
  }
  return r.state ? 0 : -1;
}

int32_t ras_polymarker(void *target, AttributePacket *p, int32_t count, const DSPoint *pts) {
  Raster r;
  if (!pts || count <= 0) {
    return DspDeviceFail("uirasdev", __LINE__);
  }
  if (begin(target, p, __LINE__, r, 1)) {
    const int32_t m = p->markerSize;
    const int32_t saved = r.state->lineWidth;
    r.state->lineWidth = 1;
    for (int32_t i = 0; i < count; ++i) {
      const int32_t x0 = pts[i].x + p->originX - m / 2;
      const int32_t y0 = pts[i].y + p->originY - m / 2;
      const DSPoint square[4] = {{x0, y0}, {x0 + m, y0}, {x0 + m, y0 + m}, {x0, y0 + m}};
      fill_polygon(r, square, 4);
    }
    r.state->lineWidth = saved;
    r.state->pattern = kSolid;
  }
  return r.state ? 0 : -1;
}

int32_t ras_polygon(void *target, AttributePacket *p, int32_t count, const DSPoint *pts) {
  Raster r;
  if (!pts || count <= 0) {
    return DspDeviceFail("uirasdev", __LINE__);
  }
  if (begin(target, p, __LINE__, r, 1)) {
    const std::vector<DSPoint> dev = shifted(p, pts, static_cast<size_t>(count));
    fill_polygon(r, dev.data(), dev.size());
    r.state->pattern = kSolid;
  }
  return r.state ? 0 : -1;
}

int32_t ras_polypolygon(void *target, AttributePacket *p, const DSPoint *, const int32_t *, int32_t) {
  if (!target || !p) {
    return DspDeviceFail("uirasdev", __LINE__);
  }
  return 0;
}

int32_t ras_rectangle(void *target, AttributePacket *p, int32_t x, int32_t y, uint16_t width, uint16_t height) {
  Raster r;
  if (begin(target, p, __LINE__, r, 1)) {
    x += p->originX;
    y += p->originY;
    const DSPoint box[4] = {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}};
    fill_polygon(r, box, 4);
    r.state->pattern = kSolid;
  }
  return r.state ? 0 : -1;
}

// The arc runs from the start angle towards increasing angles by the sweep:
// with y growing downwards, clockwise on the screen.
int32_t ras_arc(void *target, AttributePacket *p, double x, double y, double width, double height,
                const double *angles) {
  Raster r;
  if (!angles) {
    return DspDeviceFail("uirasdev", __LINE__);
  }
  if (begin(target, p, __LINE__, r, 0)) {
    const int32_t rx = static_cast<int32_t>(width) / 2;
    const int32_t ry = static_cast<int32_t>(height) / 2;
    const int32_t cx = static_cast<int32_t>(x) + p->originX + rx;
    const int32_t cy = static_cast<int32_t>(y) + p->originY + ry;
    const float a0 = static_cast<float>(angles[0]);
    const float sweep = std::fabs(static_cast<float>(angles[1]) - a0);
    int32_t n = static_cast<int32_t>(sweep / 2 * static_cast<float>(rx));
    n = std::clamp(n, 16, 360);
    const float d = sweep / static_cast<float>(n - 1);
    const float cd = std::cos(d);
    const float sd = std::sin(d);
    float ux = std::cos(a0);
    float uy = std::sin(a0);
    std::vector<DSPoint> pts(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
      pts[static_cast<size_t>(i)] = {cx + static_cast<int32_t>(static_cast<float>(rx) * ux),
                                     cy + static_cast<int32_t>(static_cast<float>(ry) * uy)};
      const float nx = ux * cd - uy * sd;
      uy = ux * sd + uy * cd;
      ux = nx;
    }
    dashed_polyline(r, pts.data(), pts.size());
  }
  return r.state ? 0 : -1;
}

int32_t ras_image(void *target, AttributePacket *p, const DSRect *rect, const DSImage *image,
                  const ColourTableRow *) {
  Raster r;
  if (!rect || !image) {
    return DspDeviceFail("uirasdev", __LINE__);
  }
  if (begin(target, p, __LINE__, r, 0) && image->pixels && image->width > 0 && image->height > 0) {
    const int32_t x = rect->x + p->originX;
    const int32_t y = rect->y + p->originY;
    const int32_t saved = r.state->colour;
    for (int32_t row = 0; row < rect->height; ++row) {
      const uint8_t *src =
          image->pixels + static_cast<size_t>(static_cast<int64_t>(image->height) * row / rect->height) * image->width;
      for (int32_t k = 0; k < rect->width; ++k) {
        r.state->colour = src[static_cast<int64_t>(image->width) * k / rect->width];
        r.set(x + k, y + row);
      }
    }
    r.state->colour = saved;
  }
  return r.state ? 0 : -1;
}

}  // namespace

PONTAL_API int32_t UIP_uirasdev_load_device_methods(AttributePacket *packet, DeviceMethods *methods) {
  if (!packet || !methods) {
    return DspDeviceFail("uirasdev", __LINE__);
  }
  *methods = DeviceMethods{};
  methods->open = ras_open;
  methods->close = ras_close;
  methods->clear = ras_clear;
  methods->init = ras_init;
  methods->free = ras_free;
  methods->pixel = ras_unsupported_pixel;
  methods->setColour = ras_set_colour;
  methods->control = ras_control;
  methods->textExtent = ras_text_extent;
  methods->text = ras_text;
  methods->polyline = ras_polyline;
  methods->segments = ras_segments;
  methods->polymarker = ras_polymarker;
  methods->polygon = ras_polygon;
  methods->polypolygon = ras_polypolygon;
  methods->rectangle = ras_rectangle;
  methods->arc = ras_arc;
  methods->image = ras_image;
  return 0;
}
