// Device contexts: making and ending them (memory, display, printer and
// information DCs; window DCs come through the window layer's bridge),
// their state (colours, modes, origins, current position), SaveDC and
// RestoreDC, the device capabilities, and the canvases a drawing call
// paints on.
//
// Only MM_TEXT is supported: one logical unit is one device pixel, moved by
// the window and viewport origins. A drawing call on a window DC asks the
// window layer where the window is at that moment, so a DC stays right while
// its window moves; a display DC paints every surface the screen shows.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "platform/gdi/gdi.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/printer.h"
#include "platform/internal/dcbridge.h"
#include "platform/winuser.h"

namespace plat::gdi {

namespace {

constexpr int32_t kHuge = 1 << 27;

void hold_state(DCState &s, HDC owner) {
  hold(s.pen, owner);
  hold(s.brush, owner);
  hold(s.font, owner);
  hold(s.bitmap, owner);
  hold(s.palette, owner);
}

void release_state(DCState &s) {
  release(s.pen);
  release(s.brush);
  release(s.font);
  release(s.bitmap);
  release(s.palette);
}

DCState default_state(DcKind kind) {
  DCState s;
  s.pen = static_cast<HPEN>(stock(BLACK_PEN));
  s.brush = static_cast<HBRUSH>(stock(WHITE_BRUSH));
  s.font = static_cast<HFONT>(stock(SYSTEM_FONT));
  s.palette = static_cast<HPALETTE>(stock(DEFAULT_PALETTE));
  if (kind == DcKind::Memory) s.bitmap = default_bitmap();
  return s;
}

uint8_t tag_of(DcKind kind) {
  switch (kind) {
    case DcKind::Memory: return TAG_MEMDC;
    case DcKind::Meta: return TAG_METADC;
    case DcKind::EnhMeta: return TAG_ENHMETADC;
    default: return TAG_DC;
  }
}

Region intersect_all(Region r, const std::optional<Region> &clip) {
  if (clip) r &= *clip;
  return r;
}

}  // namespace

HDC new_dc(DcKind kind, HWND hwnd, bool whole_window, bool owned) {
  auto dc = std::make_unique<DC>();
  dc->kind = kind;
  dc->hwnd = hwnd;
  dc->whole_window = whole_window;
  dc->owned_by_caller = owned;
  dc->s = default_state(kind);
  DC *raw = dc.get();
  HDC h = static_cast<HDC>(add_object(std::move(dc), tag_of(kind)));
  if (h != nullptr) hold_state(raw->s, h);
  return h;
}

void reset_dc(DC &dc) {
  release_state(dc.s);
  for (DCState &s : dc.saved) release_state(s);
  dc.saved.clear();
  dc.s = default_state(dc.kind);
  dc.system_clip.reset();
  hold_state(dc.s, static_cast<HDC>(dc.handle));
}

DC::~DC() {
  release_state(s);
  for (DCState &st : saved) release_state(st);
  Object *font = lookup(own_font);
  if (font != nullptr && font->holds == 0) remove_object(own_font);
}

std::optional<Region> device_clip(DC &dc) {
  if (dc.s.clip && dc.system_clip) return Region::combine(*dc.s.clip, *dc.system_clip, RegionOp::And);
  if (dc.s.clip) return dc.s.clip;
  return dc.system_clip;
}

RECT device_bounds(DC &dc) {
  switch (dc.kind) {
    case DcKind::Memory: {
      Bitmap *bm = dc_bitmap(dc);
      if (bm == nullptr) return {0, 0, 0, 0};
      return {0, 0, bm->img.width, bm->img.height};
    }
    case DcKind::Printer:
      return {0, 0, dc.printer->width, dc.printer->height};
    case DcKind::Screen: {
      SIZE s = screen_size();
      return {0, 0, s.cx, s.cy};
    }
    default:
      return {-kHuge, -kHuge, kHuge, kHuge};
  }
}

Format dc_format(DC &dc) {
  if (dc.kind == DcKind::Memory) {
    Bitmap *bm = dc_bitmap(dc);
    if (bm != nullptr) return bm->img.format;
  }
  if (dc.kind == DcKind::Printer) return Format::Rgb;
  return display_format();
}

namespace {

// Device coordinates are kept within 27 bits, as the system's are, so that
// no later sum or difference of two of them can overflow.
constexpr int64_t kCoordinateLimit = int64_t{1} << 27;

LONG clamp_coordinate(int64_t v) { return static_cast<LONG>(std::clamp(v, -kCoordinateLimit, kCoordinateLimit)); }

}  // namespace

POINT to_device(DC &dc, int x, int y) {
  return {clamp_coordinate(static_cast<int64_t>(x) + dc.dx()), clamp_coordinate(static_cast<int64_t>(y) + dc.dy())};
}

RECT to_device(DC &dc, const RECT &r) {
  POINT a = to_device(dc, r.left, r.top), b = to_device(dc, r.right, r.bottom);
  return {a.x, a.y, b.x, b.y};
}

std::vector<POINT> to_device_points(DC &dc, const POINT *points, size_t n) {
  std::vector<POINT> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = to_device(dc, points[i].x, points[i].y);
  return out;
}

namespace {

// Takes t's clip (t is the caller's own copy): regions are vectors of
// bands, and every drawing call makes a canvas.
void add_target(CanvasList &out, DrawTarget &t, const std::optional<Region> &clip) {
  if (t.surface == nullptr || t.surface->width <= 0 || t.surface->height <= 0) return;
  Canvas c;
  c.px = t.surface->pixels.data();
  c.width = t.surface->width;
  c.height = t.surface->height;
  c.format = display_format();
  c.org = t.origin;
  c.surface = t.surface;
  const RECT inside = t.clip.bounds();
  if (inside.left >= 0 && inside.top >= 0 && inside.right <= c.width && inside.bottom <= c.height)
    c.clip = std::move(t.clip);
  else
    c.clip = Region::combine(t.clip, Region(0, 0, c.width, c.height), RegionOp::And);
  if (clip) {
    Region moved = *clip;
    moved.offset(t.origin.x, t.origin.y);
    c.clip &= moved;
  }
  if (!c.clip.empty()) out.push_back(std::move(c));
}

}  // namespace

Drawing::Drawing(DC &dc, bool source) {
  // A window DC's kept canvas already holds its clip.
  if (dc.kind == DcKind::Window && !source && open_kept(dc)) return;
  // A source of a transfer is read whatever its DC's own clip says.
  std::optional<Region> clip = source ? std::nullopt : device_clip(dc);
  switch (dc.kind) {
    case DcKind::Memory: {
      Bitmap *bm = dc_bitmap(dc);
      if (bm == nullptr || bm->img.width <= 0 || bm->img.height <= 0) return;
      if (bm->dib) dib_import(*bm);
      Canvas c;
      c.px = bm->img.px.data();
      c.width = bm->img.width;
      c.height = bm->img.height;
      c.format = bm->img.format;
      c.bitmap = bm;
      c.clip = intersect_all(Region(0, 0, c.width, c.height), clip);
      canvases_.push_back(std::move(c));
      break;
    }
    case DcKind::Printer: {
      Image &page = dc.printer->page;
      if (page.px.empty()) return;
      Canvas c;
      c.px = page.px.data();
      c.width = page.width;
      c.height = page.height;
      c.format = Format::Rgb;
      c.clip = intersect_all(Region(0, 0, c.width, c.height), clip);
      canvases_.push_back(std::move(c));
      break;
    }
    case DcKind::Window: {
      const uint64_t generation = user_tree_generation();
      DrawTarget t;
      if (user_window_target(dc.hwnd, dc.whole_window, &t)) add_target(canvases_, t, clip);
      if (!source && canvases_.size() == 1 && dc.hwnd != GetDesktopWindow()) keep(dc, generation);
      break;
    }
    case DcKind::Screen: {
      std::vector<DrawTarget> targets;
      user_screen_targets(&targets);
      for (DrawTarget &t : targets) add_target(canvases_, t, clip);
      break;
    }
    default:
      break;
  }
}

bool Drawing::open_kept(DC &dc) {
  KeptCanvas *k = dc.kept.get();
  if (k == nullptr || k->lent || k->generation == 0 || k->generation != user_tree_generation() ||
      k->hwnd != dc.hwnd || k->whole_window != dc.whole_window || k->surface->width != k->width ||
      k->surface->height != k->height || k->dc_clip != dc.s.clip || k->system_clip != dc.system_clip)
    return false;
  Canvas c;
  c.px = k->surface->pixels.data();
  c.width = k->width;
  c.height = k->height;
  c.format = display_format();
  c.org = k->org;
  c.surface = k->surface;
  c.clip = std::move(k->clip);
  canvases_.push_back(std::move(c));
  k->lent = true;
  kept_ = k;
  return true;
}

void Drawing::keep(DC &dc, uint64_t generation) {
  if (!dc.kept) dc.kept = std::make_unique<KeptCanvas>();
  KeptCanvas *k = dc.kept.get();
  if (k->lent) return;
  const Canvas &c = canvases_.front();
  k->generation = generation;
  k->hwnd = dc.hwnd;
  k->whole_window = dc.whole_window;
  k->dc_clip = dc.s.clip;
  k->system_clip = dc.system_clip;
  k->surface = c.surface;
  k->width = c.width;
  k->height = c.height;
  k->org = c.org;
  k->clip = Region();
  k->lent = true;
  kept_ = k;
}

Drawing::~Drawing() {
  for (Canvas &c : canvases_) {
    if (c.dirty.left >= c.dirty.right || c.dirty.top >= c.dirty.bottom) continue;
    if (c.surface != nullptr) {
      RECT d = c.dirty;
      RECT b = c.clip.bounds();
      d.left = std::max(d.left, b.left);
      d.top = std::max(d.top, b.top);
      d.right = std::min(d.right, b.right);
      d.bottom = std::min(d.bottom, b.bottom);
      if (d.left < d.right && d.top < d.bottom) c.surface->add_damage(d);
    }
    if (c.bitmap != nullptr && c.bitmap->dib) dib_export(*c.bitmap);
  }
  if (kept_ != nullptr) {
    kept_->clip = std::move(canvases_.front().clip);
    kept_->lent = false;
  }
}

}  // namespace plat::gdi

using namespace plat;
using namespace plat::gdi;

HDC CreateCompatibleDC(HDC hdc) {
  GDI_LOCK;
  if (hdc != nullptr && get_dc(hdc) == nullptr) return nullptr;
  return new_dc(DcKind::Memory, nullptr, false, true);
}

HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODEA *init) {
  GDI_LOCK;
  (void)output;
  if (driver != nullptr && strcasecmp(driver, "DISPLAY") == 0) return new_dc(DcKind::Screen, nullptr, false, true);
  if (driver == nullptr && device != nullptr && strcasecmp(device, "DISPLAY") == 0)
    return new_dc(DcKind::Screen, nullptr, false, true);
  auto printer = open_printer(device, init);
  if (!printer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HDC h = new_dc(DcKind::Printer, nullptr, false, true);
  DC *dc = get_dc(h);
  if (dc == nullptr) return nullptr;
  // A printer's default font is a 10-point fixed face at the printer's own
  // resolution, as a line printer's is: text printed with it keeps a
  // readable size whatever the resolution.
  LOGFONTA lf{};
  lf.lfHeight = -((10 * printer->dpi_y + 36) / 72);
  lf.lfWeight = FW_NORMAL;
  lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "Courier New");
  auto font = std::make_unique<Font>();
  font->lf = lf;
  HFONT hf = static_cast<HFONT>(add_object(std::move(font), TAG_FONT));
  if (hf != nullptr) {
    hold(hf, h);
    release(dc->s.font);
    dc->s.font = hf;
    dc->own_font = hf;
  }
  dc->printer = std::move(printer);
  return h;
}

HDC CreateICA(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODEA *init) {
  GDI_LOCK;
  HDC h = CreateDCA(driver, device, output, init);
  return h;
}

BOOL DeleteDC(HDC hdc) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr || !dc->owned_by_caller) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  remove_object(hdc);
  return TRUE;
}

int SaveDC(HDC hdc) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return 0;
  dc->saved.push_back(dc->s);
  hold_state(dc->saved.back(), hdc);
  meta_record(*dc, MetaOp::SaveDC, {});
  return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int level) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return FALSE;
  int n = static_cast<int>(dc->saved.size());
  int target = level < 0 ? n + level + 1 : level;
  if (level == 0 || target < 1 || target > n) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  meta_record(*dc, MetaOp::RestoreDC, {level < 0 ? level : level - n - 1});
  release_state(dc->s);
  while (static_cast<int>(dc->saved.size()) > target) {
    release_state(dc->saved.back());
    dc->saved.pop_back();
  }
  dc->s = std::move(dc->saved.back());  // its holds move with it
  dc->saved.pop_back();
  return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return 0;
  Printer *pr = dc->kind == DcKind::Printer ? dc->printer.get() : nullptr;
  bool pal = pr == nullptr && palette_display();
  SIZE res = pr != nullptr ? SIZE{pr->width, pr->height} : screen_size();
  int dpi_x = pr != nullptr ? pr->dpi_x : 96, dpi_y = pr != nullptr ? pr->dpi_y : 96;
  switch (index) {
    case DRIVERVERSION: return 0x400;
    case TECHNOLOGY:
      if (pr != nullptr) return DT_RASPRINTER;
      if (dc->kind == DcKind::Meta || dc->kind == DcKind::EnhMeta) return DT_METAFILE;
      return DT_RASDISPLAY;
    case HORZSIZE: return (res.cx * 254 + dpi_x * 5) / (dpi_x * 10);
    case VERTSIZE: return (res.cy * 254 + dpi_y * 5) / (dpi_y * 10);
    case HORZRES:
    case DESKTOPHORZRES: return res.cx;
    case VERTRES:
    case DESKTOPVERTRES: return res.cy;
    case BITSPIXEL: return pr != nullptr ? 24 : (pal ? 8 : 32);
    case PLANES: return 1;
    case NUMBRUSHES:
    case NUMPENS: return -1;
    case NUMMARKERS: return 0;
    case NUMFONTS: return 0;
    case NUMCOLORS: return pal ? 20 : -1;
    case PDEVICESIZE: return 0;
    case CURVECAPS: return 0xFF;
    case LINECAPS: return 0xFE;
    case POLYGONALCAPS: return 0xFF;
    case TEXTCAPS: return TC_OP_CHARACTER | TC_CR_ANY | TC_SA_CONTIN | TC_IA_ABLE | TC_UA_ABLE | TC_SO_ABLE;
    case CLIPCAPS: return CP_RECTANGLE;
    case RASTERCAPS: {
      int caps = RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT |
                 RC_STRETCHBLT | RC_STRETCHDIB | RC_OP_DX_OUTPUT;
      if (pr != nullptr) return caps | RC_BANDING | RC_SCALING;
      return caps | RC_FLOODFILL | (pal ? RC_PALETTE : 0);
    }
    case ASPECTX:
    case ASPECTY: return 36;
    case ASPECTXY: return 51;
    case LOGPIXELSX: return dpi_x;
    case LOGPIXELSY: return dpi_y;
    case SIZEPALETTE: return pal ? 256 : 0;
    case NUMRESERVED: return pal ? 20 : 0;
    case COLORRES: return pal ? 18 : 24;
    case PHYSICALWIDTH: return pr != nullptr ? pr->width : 0;
    case PHYSICALHEIGHT: return pr != nullptr ? pr->height : 0;
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY:
    case SCALINGFACTORX:
    case SCALINGFACTORY: return 0;
    case VREFRESH: return pr != nullptr ? 0 : 60;
    case BLTALIGNMENT: return 0;
    default: return 0;
  }
}

// --- Mapping ---

int SetMapMode(HDC hdc, int mode) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return 0;
  // Only the pixel mapping exists here; the metric and scaled modes would
  // change the meaning of every coordinate the caller passes.
  if (mode != MM_TEXT) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int old = dc->s.map_mode;
  dc->s.map_mode = mode;
  meta_record(*dc, MetaOp::SetMapMode, {mode});
  return old;
}

int GetMapMode(HDC hdc) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  return dc != nullptr ? dc->s.map_mode : 0;
}

namespace {

BOOL set_point(HDC hdc, POINT DCState::*field, int x, int y, LPPOINT old, bool offset, MetaOp op) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return FALSE;
  POINT &p = dc->s.*field;
  if (old != nullptr) *old = p;
  int64_t nx = offset ? static_cast<int64_t>(p.x) + x : x, ny = offset ? static_cast<int64_t>(p.y) + y : y;
  p = {clamp_coordinate(nx), clamp_coordinate(ny)};
  meta_record(*dc, op, {p.x, p.y});
  return TRUE;
}

BOOL get_point(HDC hdc, POINT DCState::*field, LPPOINT out) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr || out == nullptr) return FALSE;
  *out = dc->s.*field;
  return TRUE;
}

}  // namespace

BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old) {
  return set_point(hdc, &DCState::viewport_org, x, y, old, false, MetaOp::SetViewportOrg);
}
BOOL GetViewportOrgEx(HDC hdc, LPPOINT point) { return get_point(hdc, &DCState::viewport_org, point); }
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT old) {
  return set_point(hdc, &DCState::viewport_org, dx, dy, old, true, MetaOp::SetViewportOrg);
}
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old) {
  return set_point(hdc, &DCState::window_org, x, y, old, false, MetaOp::SetWindowOrg);
}
BOOL GetWindowOrgEx(HDC hdc, LPPOINT point) { return get_point(hdc, &DCState::window_org, point); }
BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, LPPOINT old) {
  return set_point(hdc, &DCState::window_org, dx, dy, old, true, MetaOp::SetWindowOrg);
}
BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT old) {
  return set_point(hdc, &DCState::brush_org, x, y, old, false, MetaOp::SetBrushOrg);
}
BOOL GetBrushOrgEx(HDC hdc, LPPOINT point) { return get_point(hdc, &DCState::brush_org, point); }
BOOL GetCurrentPositionEx(HDC hdc, LPPOINT point) { return get_point(hdc, &DCState::pos, point); }

BOOL LPtoDP(HDC hdc, LPPOINT points, int count) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr || count < 0 || (points == nullptr && count > 0)) return FALSE;
  for (int i = 0; i < count; ++i) points[i] = to_device(*dc, points[i].x, points[i].y);
  return TRUE;
}

BOOL DPtoLP(HDC hdc, LPPOINT points, int count) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr || count < 0 || (points == nullptr && count > 0)) return FALSE;
  for (int i = 0; i < count; ++i) {
    points[i].x -= dc->dx();
    points[i].y -= dc->dy();
  }
  return TRUE;
}

BOOL GetDCOrgEx(HDC hdc, LPPOINT point) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr || point == nullptr) return FALSE;
  *point = {0, 0};
  if (dc->kind == DcKind::Window) {
    // The screen position of the DC's device origin: a window's targets are
    // its top-level surface, whose screen position the display targets give.
    DrawTarget t;
    if (user_window_target(dc->hwnd, dc->whole_window, &t) && t.surface != nullptr) {
      std::vector<DrawTarget> screen;
      user_screen_targets(&screen);
      for (const DrawTarget &s : screen)
        if (s.surface == t.surface) *point = {t.origin.x - s.origin.x, t.origin.y - s.origin.y};
    }
  }
  return TRUE;
}

// --- Attributes ---

namespace {

// Sets one attribute of a DC's state and gives the old value (failure for
// a bad DC, or a value valid refuses). A recording DC records the call as op;
// attributes without a record of their own pass no op.
template <class T>
T set_attr(HDC hdc, T DCState::*field, T value, T failure, std::optional<MetaOp> op, bool (*valid)(T)) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return failure;
  if (valid != nullptr && !valid(value)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return failure;
  }
  T old = dc->s.*field;
  dc->s.*field = value;
  if (op) meta_record(*dc, *op, {static_cast<int32_t>(value)});
  return old;
}

template <class T>
T get_attr(HDC hdc, T DCState::*field, T failure) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  return dc != nullptr ? dc->s.*field : failure;
}

bool valid_bk_mode(int m) { return m == OPAQUE || m == TRANSPARENT; }
bool valid_rop2(int r) { return r >= R2_BLACK && r <= R2_WHITE; }
bool valid_fill(int m) { return m == ALTERNATE || m == WINDING; }
bool valid_stretch(int m) { return m >= BLACKONWHITE && m <= HALFTONE; }
bool valid_arc_direction(int d) { return d == AD_COUNTERCLOCKWISE || d == AD_CLOCKWISE; }

}  // namespace

COLORREF SetBkColor(HDC hdc, COLORREF color) {
  return set_attr<COLORREF>(hdc, &DCState::bk_color, color, CLR_INVALID, MetaOp::SetBkColor, nullptr);
}
COLORREF GetBkColor(HDC hdc) { return get_attr<COLORREF>(hdc, &DCState::bk_color, CLR_INVALID); }
int SetBkMode(HDC hdc, int mode) { return set_attr(hdc, &DCState::bk_mode, mode, 0, MetaOp::SetBkMode, valid_bk_mode); }
int GetBkMode(HDC hdc) { return get_attr(hdc, &DCState::bk_mode, 0); }
COLORREF SetTextColor(HDC hdc, COLORREF color) {
  return set_attr<COLORREF>(hdc, &DCState::text_color, color, CLR_INVALID, MetaOp::SetTextColor, nullptr);
}
COLORREF GetTextColor(HDC hdc) { return get_attr<COLORREF>(hdc, &DCState::text_color, CLR_INVALID); }
UINT SetTextAlign(HDC hdc, UINT align) {
  return set_attr<UINT>(hdc, &DCState::text_align, align & TA_MASK, GDI_ERROR, MetaOp::SetTextAlign, nullptr);
}
UINT GetTextAlign(HDC hdc) { return get_attr<UINT>(hdc, &DCState::text_align, GDI_ERROR); }
int SetROP2(HDC hdc, int rop2) { return set_attr(hdc, &DCState::rop2, rop2, 0, MetaOp::SetROP2, valid_rop2); }
int GetROP2(HDC hdc) { return get_attr(hdc, &DCState::rop2, 0); }
int SetPolyFillMode(HDC hdc, int mode) {
  return set_attr(hdc, &DCState::poly_fill, mode, 0, MetaOp::SetPolyFillMode, valid_fill);
}
int GetPolyFillMode(HDC hdc) { return get_attr(hdc, &DCState::poly_fill, 0); }
int SetStretchBltMode(HDC hdc, int mode) {
  return set_attr(hdc, &DCState::stretch_mode, mode, 0, MetaOp::SetStretchBltMode, valid_stretch);
}
int GetStretchBltMode(HDC hdc) { return get_attr(hdc, &DCState::stretch_mode, 0); }
int SetTextCharacterExtra(HDC hdc, int extra) {
  return set_attr<int>(hdc, &DCState::char_extra, extra, static_cast<int>(0x80000000), MetaOp::SetTextCharExtra, nullptr);
}
int GetTextCharacterExtra(HDC hdc) { return get_attr(hdc, &DCState::char_extra, static_cast<int>(0x80000000)); }
int SetArcDirection(HDC hdc, int direction) {
  return set_attr(hdc, &DCState::arc_direction, direction, 0, std::nullopt, valid_arc_direction);
}
int GetArcDirection(HDC hdc) { return get_attr(hdc, &DCState::arc_direction, 0); }
DWORD SetMapperFlags(HDC hdc, DWORD flags) {
  return set_attr<DWORD>(hdc, &DCState::mapper_flags, flags, GDI_ERROR, std::nullopt, nullptr);
}
COLORREF SetDCBrushColor(HDC hdc, COLORREF color) {
  return set_attr<COLORREF>(hdc, &DCState::dc_brush_color, color, CLR_INVALID, std::nullopt, nullptr);
}
COLORREF SetDCPenColor(HDC hdc, COLORREF color) {
  return set_attr<COLORREF>(hdc, &DCState::dc_pen_color, color, CLR_INVALID, std::nullopt, nullptr);
}
