/* The drawing interface (the UI_uidsp_ functions): attribute packets bound to
 * a device driver, drawing canvases opened on objects, the primitives, colour
 * tables with adaptive colours, drawing attributes, device information, and
 * BMP files. Usable from C and C++.
 *
 * A packet is created for one device type, a canvas is opened on it for each
 * paint, the primitives reach the device through the packet's 22-slot method
 * table, and the setters only store values and mark dirty flags that the
 * device applies before its next output. Failures of the interface record
 * "uidspapi <line> <value>" under error code 2 of the drawing environment and
 * return -1; device methods record nothing unless their device says so. */
#ifndef PONTAL_UIDSP_H
#define PONTAL_UIDSP_H

#include <stdint.h>

#include "pontal/export.h"

/* The platform's handle types the interface passes, declared as the
 * platform's windef.h declares them (a repeated identical typedef is valid C
 * and C++). The header does not bring in windef.h itself: its BOOL and other
 * Win32 names clash with X11's headers, which a program drawing on the X
 * screen includes too. */
#ifndef PLATFORM_WINDEF_H
typedef struct HWND__ *HWND;
typedef struct HINSTANCE__ *HINSTANCE;
typedef struct HDC__ *HDC;
typedef struct HFONT__ *HFONT;
typedef struct HPALETTE__ *HPALETTE;
#endif

PONTAL_BEGIN_DECLS

/* Device types. */
enum {
  DS_DEVICE_MSW = 0,       /* a window */
  DS_DEVICE_MSW_BACK = 1,  /* a window, optionally drawing into its backing bitmap only */
  DS_DEVICE_RASTER = 3,    /* the packet's own memory image */
  DS_DEVICE_CALLER = 4,    /* a caller's device context */
  DS_DEVICE_CLIPBOARD = 5, /* the clipboard */
  DS_DEVICE_METAFILE = 6   /* a BMP, WMF or EMF file */
};

/* Dirty flags: what the setters changed since the device last applied it. */
enum {
  DS_DIRTY_MARKER_TYPE = 0x001,
  DS_DIRTY_FILL = 0x002,
  DS_DIRTY_LINE_TYPE = 0x008,
  DS_DIRTY_MARKER_SIZE = 0x010,
  DS_DIRTY_LINE_WIDTH = 0x020,
  DS_DIRTY_COLOR = 0x040,
  DS_DIRTY_FONT = 0x080,
  DS_DIRTY_MODE = 0x100,
  DS_DIRTY_BACKGROUND = 0x200,
  DS_DIRTY_CLIP = 0x400
};

enum { DS_LINE_PATTERNS = 32, DS_FIRST_PATTERN = 101, DS_LAST_PATTERN = 132, DS_COLOURS = 256 };

typedef struct DSRect {
  int32_t x;
  int32_t y;
  uint16_t width;
  uint16_t height;
} DSRect;

typedef struct DSPoint {
  int32_t x;
  int32_t y;
} DSPoint;

/* An image a device draws scaled into a DSRect: one colour-index byte per
 * pixel, rows top-down, row length equal to the width. */
typedef struct DSImage {
  int32_t width;
  int32_t height;
  uint32_t reserved1;
  int32_t depth;        /* 24: the window device renders through a true-colour bitmap */
  uint32_t reserved2;
  uint8_t *pixels;
  int32_t colourOffset; /* pixel p shows colour-table entry p + offset */
  int32_t maskMode;     /* 0 all pixels, 1 value 0 transparent, 2 black silhouette */
} DSImage;

/* The BMP reader's and writer's record, and the raster device's target. The
 * caller owns it and zero-fills it before its first read. */
typedef struct MSBMPImage {
  int32_t width;
  int32_t height;
  int32_t rowLength; /* bytes from one row's start to the next */
  int32_t depth;     /* bits per pixel: 1, 2, 4 or 8 */
  uint8_t *pixels;   /* height x rowLength bytes, row 0 the top row */
  uint32_t palette[256][3]; /* red, green, blue of each colour */
} MSBMPImage;

typedef struct ColourTableRow {
  int32_t index;
  uint32_t reserved;
  int32_t inUse;
  int32_t red;
  int32_t green;
  int32_t blue;
} ColourTableRow;

/* One of a packet's own line types 101 to 132. lead 0: the entries alternate
 * dash, gap, dash ...; otherwise each cycle starts with a gap of lead pixels
 * and the entries alternate gap, dash, gap ... */
typedef struct LineTypePattern {
  int32_t lead;
  int32_t length;
  uint8_t *entries; /* owned by the packet */
} LineTypePattern;

/* The canvas as the application sees it: two zero words, then width and
 * height (the third word), then the low 16 bits of x twice and of y twice. */
typedef struct DrawingCanvas {
  uint32_t zero0;
  uint32_t zero1;
  uint16_t width;
  uint16_t height;
  uint16_t x0;
  uint16_t x1;
  uint16_t y0;
  uint16_t y1;
} DrawingCanvas;

/* Type parameters of clipboard (5) and metafile (6) packets. format is
 * (line weight - 1) x 3 + kind: kind 1 bitmap, 2 Windows metafile, 3
 * enhanced metafile. Width or height 0: the client size of the window. With
 * the transparent flag set the transparent colour draws white and every other
 * colour black. */
typedef struct ClipboardParams {
  int32_t format;
  int32_t keep; /* nonzero: the clipboard is not emptied first */
  int32_t width;
  int32_t height;
  uint8_t transparent;
  uint8_t red, green, blue;
} ClipboardParams;

typedef struct MetafileParams {
  int32_t format;
  char path[256];
  int32_t width;
  int32_t height;
  uint8_t transparent;
  uint8_t red, green, blue;
} MetafileParams;

/* The drawing record a caller hands a type-4 packet as its object: the list
 * box's cell record has this layout; the device draws on wnd and dc. */
typedef struct DSCallerRecord {
  int32_t row, col;
  int32_t x, y;
  int16_t width, height;
  uint32_t state;
  uint32_t action;
  HWND wnd;
  HDC dc;
} DSCallerRecord;

typedef struct AttributePacket AttributePacket;

/* The 22 device methods. "target" is the handle the interface resolved from
 * the caller's object: a window, a caller's record or the packet's image. The
 * arc slot takes its bounding box and angles (radians, counter-clockwise on
 * the screen for the window device) as doubles. */
typedef struct DeviceMethods {
  int32_t (*open)(void *target, AttributePacket *packet);
  int32_t (*close)(void *target, AttributePacket *packet);
  int32_t (*clear)(void *target, AttributePacket *packet);
  int32_t (*init)(AttributePacket *packet);
  int32_t (*free)(AttributePacket *packet);
  int32_t (*pixel)(void *target, AttributePacket *packet, int32_t x, int32_t y, int32_t *index, int32_t *red,
                   int32_t *green, int32_t *blue);
  int32_t (*setColour)(AttributePacket *packet, int32_t index, int32_t red, int32_t green, int32_t blue);
  int32_t (*control)(void *target, AttributePacket *packet, int32_t operation, intptr_t argument);
  int32_t (*textExtent)(void *target, AttributePacket *packet, const char *text, uint16_t *width,
                        uint16_t *height);
  int32_t (*text)(void *target, AttributePacket *packet, const DSRect *rect, const char *text, int32_t length);
  int32_t (*ttText)(void *target, AttributePacket *packet, HFONT font, const DSPoint *position, const char *text,
                    int32_t length);
  int32_t (*ttExtent)(HFONT font, uint32_t word, const char *text, int32_t length, int32_t *height,
                      int32_t *width);
  int32_t (*polyline)(void *target, AttributePacket *packet, int32_t count, const DSPoint *points);
  int32_t (*segments)(void *target, AttributePacket *packet, int32_t count, const DSPoint *points);
  int32_t (*polymarker)(void *target, AttributePacket *packet, int32_t count, const DSPoint *points);
  int32_t (*polygon)(void *target, AttributePacket *packet, int32_t count, const DSPoint *points);
  int32_t (*polypolygon)(void *target, AttributePacket *packet, const DSPoint *points, const int32_t *counts,
                         int32_t polygons);
  int32_t (*rectangle)(void *target, AttributePacket *packet, int32_t x, int32_t y, uint16_t width,
                       uint16_t height);
  int32_t (*arc)(void *target, AttributePacket *packet, double x, double y, double width, double height,
                 const double *angles);
  int32_t (*image)(void *target, AttributePacket *packet, const DSRect *rect, const DSImage *image,
                   const ColourTableRow *colours);
  int32_t (*icon)(void *target, AttributePacket *packet, const DSPoint *position, const char *name);
  int32_t (*cursor)(void *target, AttributePacket *packet, const DSPoint *position, const char *name);
} DeviceMethods;

/* Control operations. */
enum { DS_CONTROL_BACKING_ONLY = 1, DS_CONTROL_RESTART_ADAPTIVE = 2, DS_CONTROL_GET_DCS = 3 };

typedef struct DeviceRecord {
  DeviceMethods methods;
  uint32_t reserved;
  int32_t tableSize;     /* rows of the colour table */
  int32_t adaptiveCount; /* rows the raster device handed out adaptively */
  int32_t tolerance;     /* squared distance up to which a colour is reused */
  ColourTableRow *colours;
  void *deviceData;      /* the device's own record */
  void *bound;           /* the target the open bound */
  void *typeParams;      /* private copy of the creation parameters, or null */
} DeviceRecord;

struct AttributePacket {
  int32_t deviceType;
  int32_t markerType;
  int32_t fillType;   /* 1 stippled, anything else solid */
  uint32_t reserved;
  int32_t lineType;   /* 0 solid, 1 dotted, 2 dashed, 101-132 own patterns */
  int32_t markerSize;
  int32_t lineWidth;
  int32_t colour;
  int32_t fontId;
  int32_t fontSize;
  int32_t bgColour;
  int32_t mode;       /* 0 copy, 1 xor, 2 and, 3 or */
  int32_t clipX, clipY;
  uint16_t clipWidth, clipHeight;
  DeviceRecord *device;
  uint32_t dirty;
  int32_t curX, curY; /* device terms: user coordinates plus the origin */
  int32_t canvasX, canvasY;
  uint16_t canvasWidth, canvasHeight;
  int32_t originX, originY;
  DrawingCanvas canvas;
  LineTypePattern patterns[DS_LINE_PATTERNS];
};

/* ---- Packets ---- */
PONTAL_API AttributePacket *UI_uidsp_CreateAttributePacketEx(int32_t deviceType, void *params);
PONTAL_API AttributePacket *UI_uidsp_CreateAttributePacket(void);
PONTAL_API int32_t UI_uidsp_DestroyAttributePacket(AttributePacket *packet);
PONTAL_API int32_t UI_uidsp_SetDatabase(int32_t env);
PONTAL_API int32_t UIP_uimswdev_load_device_methods(AttributePacket *packet, DeviceMethods *methods);
PONTAL_API int32_t UIP_uirasdev_load_device_methods(AttributePacket *packet, DeviceMethods *methods);
PONTAL_API int32_t UIP_uioitdev_load_device_methods(AttributePacket *packet, DeviceMethods *methods);
PONTAL_API int32_t UIP_uix11dev_load_device_methods(void);
PONTAL_API int32_t UIP_uix11dev_color_init(void);

/* ---- Canvases ---- */
PONTAL_API DrawingCanvas *UI_uidsp_OpenDrawingCanvas(intptr_t object, AttributePacket *packet);
PONTAL_API int32_t UI_uidsp_ClearDrawingCanvas(intptr_t object, AttributePacket *packet);
PONTAL_API int32_t UI_uidsp_CloseDrawingCanvas(intptr_t object, AttributePacket *packet);
PONTAL_API int32_t UI_uidsp_SetDSClipRectangle(AttributePacket *packet, int32_t x, int32_t y, uint16_t width,
                                               uint16_t height);
PONTAL_API int32_t UI_uidsp_GetDSClipRectangle(AttributePacket *packet, int32_t *x, int32_t *y, uint16_t *width,
                                               uint16_t *height);
PONTAL_API int32_t UI_uidsp_GetDSRectangle(intptr_t object, AttributePacket *packet, int32_t *x, int32_t *y,
                                           uint16_t *width, uint16_t *height);
PONTAL_API int32_t UI_uidsp_GetAPContainer(AttributePacket *packet, DrawingCanvas *out);
PONTAL_API void *UI_uidsp_GetDeviceData(intptr_t object, AttributePacket *packet, int32_t which);
PONTAL_API int32_t UI_uidsp_ForceUpdate(intptr_t object);
PONTAL_API int32_t UI_uidsp_ForceUpdateEx(intptr_t object, AttributePacket *packet);
PONTAL_API int32_t UI_uidsp_UpdateControl(intptr_t object, AttributePacket *packet, int32_t value);
PONTAL_API int32_t UI_uidsp_Synchronize(void *pointer);
PONTAL_API int32_t UI_uidsp_ClearCursor(void);

/* ---- Primitives ---- */
PONTAL_API int32_t UI_uidsp_DrawDSPolymarker(intptr_t object, AttributePacket *packet, int32_t count,
                                             const DSPoint *points);
PONTAL_API int32_t UI_uidsp_DrawDSPolyline(intptr_t object, AttributePacket *packet, int32_t count,
                                           const DSPoint *points);
PONTAL_API int32_t UI_uidsp_DrawDSSegments(intptr_t object, AttributePacket *packet, int32_t count,
                                           const DSPoint *points);
PONTAL_API int32_t UI_uidsp_DrawDSLine(intptr_t object, AttributePacket *packet, int32_t x1, int32_t y1, int32_t x2,
                                       int32_t y2);
PONTAL_API int32_t UI_uidsp_DSLineTo(intptr_t object, AttributePacket *packet, int32_t x, int32_t y);
PONTAL_API int32_t UI_uidsp_DSMoveTo(intptr_t object, AttributePacket *packet, int32_t x, int32_t y);
PONTAL_API int32_t UI_uidsp_GetDSPosition(AttributePacket *packet, int32_t *x, int32_t *y);
PONTAL_API int32_t UI_uidsp_DrawDSPolygon(intptr_t object, AttributePacket *packet, int32_t count,
                                          const DSPoint *points);
PONTAL_API int32_t UI_uidsp_DrawDSPolyPolygon(intptr_t object, AttributePacket *packet, const DSPoint *points,
                                              const int32_t *counts, int32_t polygons);
PONTAL_API int32_t UI_uidsp_DrawDSRectangle(intptr_t object, AttributePacket *packet, int32_t x, int32_t y,
                                            uint16_t width, uint16_t height);
PONTAL_API int32_t UI_uidsp_DrawDSText(intptr_t object, AttributePacket *packet, const DSRect *rect,
                                       const char *text, int32_t length);
PONTAL_API int32_t UI_uidsp_DrawDSText_TT(intptr_t object, AttributePacket *packet, HFONT font,
                                          const DSPoint *position, const char *text, int32_t length);
PONTAL_API int32_t UI_uidsp_DrawDSText_TT_rect(intptr_t object, AttributePacket *packet, HFONT font, uint32_t word,
                                               const char *text, int32_t length, int32_t *height, int32_t *width);
PONTAL_API int32_t UI_uidsp_DrawDSArc(intptr_t object, AttributePacket *packet, const DSRect *box, float start,
                                      float end);
PONTAL_API int32_t UI_uidsp_DrawDSCircle(intptr_t object, AttributePacket *packet, int32_t x, int32_t y,
                                         uint16_t radius);
PONTAL_API int32_t UI_uidsp_DrawDSCircularArc(intptr_t object, AttributePacket *packet, double cx, double cy,
                                              double radius, double start, double end, double aspect);
PONTAL_API int32_t UI_uidsp_DrawDSImage(intptr_t object, AttributePacket *packet, const DSRect *rect,
                                        const DSImage *image);
PONTAL_API int32_t UI_uidsp_DrawDSIcon(intptr_t object, AttributePacket *packet, const DSPoint *position,
                                       const char *name);
PONTAL_API int32_t UI_uidsp_DrawDSCursor(intptr_t object, AttributePacket *packet, const DSPoint *position,
                                         const char *name);

/* ---- Colours ---- */
PONTAL_API int32_t UI_uidsp_SetAdaptiveColorModel(AttributePacket *packet, int32_t count, int32_t tolerance);
PONTAL_API int32_t UI_uidsp_GetAdaptiveColorModel(AttributePacket *packet, int32_t *count, int32_t *tolerance);
PONTAL_API int32_t UI_uidsp_SetAdaptiveRGBValue(AttributePacket *packet, int32_t red, int32_t green, int32_t blue,
                                                int32_t *redOut, int32_t *greenOut, int32_t *blueOut);
PONTAL_API int32_t UI_uidsp_GetAdaptiveRGBValue(AttributePacket *packet, int32_t index, int32_t *red,
                                                int32_t *green, int32_t *blue);
PONTAL_API int32_t UI_uidsp_SetRGBValue(AttributePacket *packet, int32_t index, int32_t red, int32_t green,
                                        int32_t blue);
PONTAL_API int32_t UI_uidsp_GetRGBValue(AttributePacket *packet, int32_t index, int32_t *red, int32_t *green,
                                        int32_t *blue);
PONTAL_API int32_t UI_uidsp_GetDSPixel(intptr_t object, AttributePacket *packet, int32_t x, int32_t y,
                                       int32_t *index, int32_t *red, int32_t *green, int32_t *blue);

/* ---- Attributes ---- */
PONTAL_API int32_t UI_uidsp_SetDrawingMode(AttributePacket *packet, int32_t mode);
PONTAL_API int32_t UI_uidsp_SetColor(AttributePacket *packet, int32_t index);
PONTAL_API int32_t UI_uidsp_SetBgColor(AttributePacket *packet, int32_t index);
PONTAL_API int32_t UI_uidsp_SetFillType(AttributePacket *packet, int32_t fillType);
PONTAL_API int32_t UI_uidsp_SetMarkerType(AttributePacket *packet, int32_t markerType);
PONTAL_API int32_t UI_uidsp_SetMarkerSize(AttributePacket *packet, int32_t size);
PONTAL_API int32_t UI_uidsp_SetLineWidth(AttributePacket *packet, int32_t width);
PONTAL_API int32_t UI_uidsp_SetLineType(AttributePacket *packet, int32_t lineType);
PONTAL_API int32_t UI_uidsp_SetFontInfo(AttributePacket *packet, int32_t fontId, int32_t fontSize);
PONTAL_API int32_t UI_uidsp_SetLineTypePattern(AttributePacket *packet, int32_t lineType, int32_t lead,
                                               int32_t length, const uint8_t *entries);
PONTAL_API int32_t UI_uidsp_GetDrawingMode(AttributePacket *packet, int32_t *mode);
PONTAL_API int32_t UI_uidsp_GetColor(AttributePacket *packet, int32_t *index);
PONTAL_API int32_t UI_uidsp_GetBgColor(AttributePacket *packet, int32_t *index);
PONTAL_API int32_t UI_uidsp_GetFillType(AttributePacket *packet, int32_t *fillType);
PONTAL_API int32_t UI_uidsp_GetMarkerType(AttributePacket *packet, int32_t *markerType);
PONTAL_API int32_t UI_uidsp_GetMarkerSize(AttributePacket *packet, int32_t *size);
PONTAL_API int32_t UI_uidsp_GetLineWidth(AttributePacket *packet, int32_t *width);
PONTAL_API int32_t UI_uidsp_GetLineType(AttributePacket *packet, int32_t *lineType);
PONTAL_API int32_t UI_uidsp_GetFontInfo(AttributePacket *packet, int32_t *fontId, int32_t *fontSize);

PONTAL_API int32_t UI_uidsp_SetLineOnLineDisplayMode(int32_t on);
PONTAL_API int32_t UI_uidsp_GetLineOnLineDisplayMode(void);
PONTAL_API int32_t UI_uidsp_SetBackgroundColorIndex(int32_t index);
PONTAL_API int32_t UI_uidsp_GetBackgroundColorIndex(void);
PONTAL_API int32_t UI_uidsp_SetHighlightColorIndex(int32_t index);
PONTAL_API int32_t UI_uidsp_GetHighlightColorIndex(void);
PONTAL_API int32_t UI_uidsp_set_line_width(int32_t thin);
PONTAL_API int32_t UI_uidsp_get_line_width(void);

PONTAL_API int32_t UI_uidsp_GetTextExtent(intptr_t object, AttributePacket *packet, const char *text,
                                          uint16_t *width, uint16_t *height);
PONTAL_API int32_t UI_uidsp_GetDeviceInfo(intptr_t object, uint16_t *width, uint16_t *height, int32_t *widthMM,
                                          int32_t *heightMM, int32_t *planes);
PONTAL_API int32_t UI_uidsp_GetMSWDeviceInfo(intptr_t object, HINSTANCE *module, HWND *window, HDC *dc);
PONTAL_API int32_t UI_uidsp_GetMSWPalette(uint32_t ignored, HPALETTE *palette);
PONTAL_API int32_t UI_uidsp_GetMSWAPDeviceContext(AttributePacket *packet, HDC *dc, HDC *backingDc);
PONTAL_API int32_t UI_uidsp_GetPMDeviceInfo(void);
PONTAL_API int32_t UI_uidsp_GetX11DeviceInfo(void);

/* ---- BMP files ---- */
/* Reads a BMP file of 1, 2, 4 or 8 bits per pixel (plain, RLE8 or RLE4) into
 * image: one byte per pixel, rows top-down, row length the width. 0, or -1
 * with the record untouched. */
PONTAL_API int32_t UI_uidsp_Read_MSBMP_File(const char *path, MSBMPImage *image);
/* Writes image as an uncompressed BMP file with rows padded to four bytes;
 * 0, or -1 (the file removed when a write failed). */
PONTAL_API int32_t UI_uidsp_Write_MSBMP_File(const char *path, const MSBMPImage *image);

PONTAL_END_DECLS

#endif
