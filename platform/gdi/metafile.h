// What the rest of the graphics layer tells a recording device context
// (CreateMetaFileA, CreateEnhMetaFileA). A recording DC keeps its state like
// any DC but draws nothing: every call that would draw or change state is
// written as a record instead. The functions below do nothing for a DC that
// is not recording.
#ifndef PLATFORM_GDI_METAFILE_H
#define PLATFORM_GDI_METAFILE_H

#include "platform/gdi/gdi.h"

namespace plat::gdi {

// Record kinds, each written as the matching Windows-metafile function or
// enhanced-metafile record.
enum class MetaOp {
  SetBkColor,
  SetBkMode,
  SetMapMode,
  SetROP2,
  SetPolyFillMode,
  SetStretchBltMode,
  SetTextColor,
  SetTextAlign,
  SetTextCharExtra,
  SetWindowOrg,
  SetViewportOrg,
  SetBrushOrg,
  MoveTo,
  LineTo,
  Rectangle,
  Ellipse,
  RoundRect,
  Arc,
  Pie,
  Chord,
  SetPixel,
  SaveDC,
  RestoreDC,
  IntersectClipRect,
  ExcludeClipRect,
  OffsetClipRgn,
  RealizePalette,
  Polyline,
  Polygon,
  PolyPolygon,
  PolyPolyline,
};

// A record of integer arguments given in the order of the drawing call
// (left, top, right, bottom ...).
void meta_record(DC &dc, MetaOp op, std::initializer_list<int32_t> args);
// Polylines and polygons; counts is null for a single figure.
void meta_poly(DC &dc, MetaOp op, const POINT *points, const INT *counts, int figures, int total);
void meta_patblt(DC &dc, int x, int y, int width, int height, DWORD rop);
void meta_text(DC &dc, int x, int y, UINT options, const RECT *rect, const char *text, int count, const INT *dx);
// A picture drawn from a packed DIB (BitBlt, StretchBlt, StretchDIBits and
// SetDIBitsToDevice all land here).
void meta_dib(DC &dc, int x, int y, int width, int height, int src_x, int src_y, int src_width, int src_height,
              const BITMAPINFO *info, const void *bits, DWORD rop);
void meta_select(DC &dc, HGDIOBJ object);
void meta_select_palette(DC &dc, HPALETTE palette);
void meta_clip_region(DC &dc, const Region *region);
void meta_fill_region(DC &dc, HRGN region, HBRUSH brush);
// An object about to be deleted: the open recordings that created it write
// its deletion.
void meta_object_deleted(HGDIOBJ object);

}  // namespace plat::gdi

#endif
