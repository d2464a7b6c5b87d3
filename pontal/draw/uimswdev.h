// The MS-Windows device's shared record and process-wide state, and the
// operations its four files call among themselves: surfaces, palette and
// export (uimswdev), attribute application, caches and fonts (uimswattr),
// lines, shapes and text (uimswline), images, icons and cursors (uimswimg).
#ifndef PONTAL_DRAW_UIMSWDEV_H
#define PONTAL_DRAW_UIMSWDEV_H

#include <cstdint>

#include "platform/windows.h"
#include "pontal/uidsp.h"

// The device data of one packet.
struct MSWDevice {
  HWND window;
  HDC screenDc;
  int32_t paletteDisplay;
  HDC dc;            // the canvas's DC, 0 while no canvas is open
  HFONT font;
  HBRUSH brush;
  HPEN pen;
  int32_t bgIndex;
  int32_t fgIndex;
  int32_t savedDc;
  uint8_t lastFill;  // 255 after an open
  uint8_t patternedLines;
  HBITMAP stippleA;
  HBITMAP stippleB;
  int32_t pointBufferSize;
  POINT *points;
  int32_t xOffset;
  int32_t yOffset;
  int32_t fontSize;  // -1 after init
  HBITMAP bitmap;    // bitmap-format metafile and clipboard packets
  int32_t width;
  int32_t height;
  HDC backingDc;
  int32_t backingOnly;
  int32_t backingWanted;
  int32_t backingOnlySaved;
};

struct MSWColourEntry {
  uint32_t reserved;
  int32_t red;
  int32_t green;
  int32_t blue;
  int32_t paletteIndex;
};

// The process-wide colour table behind every window packet's indexes.
extern MSWColourEntry g_mswColours[DS_COLOURS];
// Rows handed out by adaptive allocation so far.
extern int32_t g_mswAdaptiveCount;

// The packet's device record, null when the packet has none.
MSWDevice *MswOf(const AttributePacket *packet);
// Format kinds of clipboard and metafile packets.
enum { MSW_KIND_BITMAP = 1, MSW_KIND_WMF = 2, MSW_KIND_EMF = 3 };
// The format word of a clipboard or metafile packet (0 for other packets).
int32_t MswFormat(const AttributePacket *packet);
// 1 bitmap, 2 Windows metafile, 3 enhanced metafile, 0 none.
int32_t MswFormatKind(const AttributePacket *packet);
// The transparent colour of a clipboard or metafile packet, when it has one.
bool MswTransparent(const AttributePacket *packet, uint8_t rgb[3]);

// The toolkit palette, null on a display without a palette.
HPALETTE UIP_uimswdev_palette();
// Selects and realizes the toolkit palette into a DC (nothing without one).
void MswRealize(HDC dc);

void UIP_uimswdev_backing_dc(void *target, MSWDevice *dev);
HPALETTE UIP_uimswdev_export_palette();
HGLOBAL UIP_uimswdev_bitmap_to_dib(HBITMAP bitmap, HPALETTE palette);

// The DCs an output goes to: the canvas's unless backing only, then the
// backing DC when there is one.
template <typename F>
void MswBothDcs(MSWDevice *dev, F &&draw) {
  if (!dev->backingOnly && dev->dc) {
    draw(dev->dc, true);
  }
  if (dev->backingDc) {
    draw(dev->backingDc, false);
  }
}

void UIP_uimswdev_apply(void *target, AttributePacket *packet, uint8_t fill);
COLORREF UIP_uimswdev_select(HDC dc, void *target, AttributePacket *packet, uint8_t fill);
COLORREF UIP_uimswdev_colorref(AttributePacket *packet, int32_t index);
int32_t UIP_uimswdev_mask_color(const AttributePacket *packet, int32_t *red, int32_t *green, int32_t *blue);
HPEN UIP_uimswdev_get_pen(int32_t style, int32_t width, COLORREF colour);
HBRUSH UIP_uimswdev_get_brush(const LOGBRUSH *brush);
void UIP_uimswdev_release_objects();
HFONT UIP_uimswdev_font_for_size(HDC dc, int32_t size);
// The COLORREF of the foreground of the last selection.
COLORREF MswLastForeground();
// Stock null pen and brush, fetched once.
HPEN MswNullPen();
HBRUSH MswNullBrush();

int32_t UIP_uimswdev_pixel(void *target, AttributePacket *packet, int32_t x, int32_t y, int32_t *index,
                           int32_t *red, int32_t *green, int32_t *blue);
int32_t UIP_uimswdev_set_color(AttributePacket *packet, int32_t index, int32_t red, int32_t green, int32_t blue);

int32_t UIP_uimswdev_text_extent(void *target, AttributePacket *packet, const char *text, uint16_t *width,
                                 uint16_t *height);
int32_t UIP_uimswdev_text(void *target, AttributePacket *packet, const DSRect *rect, const char *text,
                          int32_t length);
int32_t UIP_uimswdev_tt_text(void *target, AttributePacket *packet, HFONT font, const DSPoint *position,
                             const char *text, int32_t length);
int32_t UIP_uimswdev_tt_extent(HFONT font, uint32_t word, const char *text, int32_t length, int32_t *height,
                               int32_t *width);
int32_t UIP_uimswdev_polyline(void *target, AttributePacket *packet, int32_t count, const DSPoint *points);
int32_t UIP_uimswdev_segments(void *target, AttributePacket *packet, int32_t count, const DSPoint *points);
int32_t UIP_uimswdev_polymarker(void *target, AttributePacket *packet, int32_t count, const DSPoint *points);
int32_t UIP_uimswdev_polygon(void *target, AttributePacket *packet, int32_t count, const DSPoint *points);
int32_t UIP_uimswdev_polypolygon(void *target, AttributePacket *packet, const DSPoint *points,
                                 const int32_t *counts, int32_t polygons);
int32_t UIP_uimswdev_rectangle(void *target, AttributePacket *packet, int32_t x, int32_t y, uint16_t width,
                               uint16_t height);
int32_t UIP_uimswdev_arc(void *target, AttributePacket *packet, double x, double y, double width, double height,
                         const double *angles);
int32_t UIP_uimswdev_image(void *target, AttributePacket *packet, const DSRect *rect, const DSImage *image,
                           const ColourTableRow *colours);
int32_t UIP_uimswdev_icon(void *target, AttributePacket *packet, const DSPoint *position, const char *name);
int32_t UIP_uimswdev_cursor(void *target, AttributePacket *packet, const DSPoint *position, const char *name);
int32_t UIP_uimswdev_nearest_color(int32_t red, int32_t green, int32_t blue, const MSWColourEntry *rows,
                                   int32_t count);

// The pattern walker and the plain polyline over device points.
int32_t UIP_uimswdev_draw_polyline(void *target, AttributePacket *packet, int32_t count, const POINT *points);
int32_t UIP_uimswdev_pattern_polyline(void *target, AttributePacket *packet, int32_t count, const POINT *points);

#endif
