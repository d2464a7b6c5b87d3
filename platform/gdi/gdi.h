// The graphics layer's private interface: the object table behind every GDI
// handle, the records of each object kind, device contexts and the canvases
// a drawing call paints on. Everything here runs under the one graphics lock
// (GDI_LOCK), taken by every exported function; callbacks into the caller
// (line, font and output procedures) run with it held, which is why it is
// recursive.
#ifndef PLATFORM_GDI_GDI_H
#define PLATFORM_GDI_GDI_H

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/internal/region.h"
#include "platform/internal/surface.h"
#include "platform/winbase.h"
#include "platform/wingdi.h"

namespace plat::gdi {

std::recursive_mutex &gdi_lock();
#define GDI_LOCK std::lock_guard<std::recursive_mutex> gdi_guard_(::plat::gdi::gdi_lock())

// --- Pixels ---

// How a pixel buffer holds colour. Every buffer stores 0x00RRGGBB words;
// the format says which values occur and how raster operations combine
// them: Mono buffers hold only black and white, Pal8 buffers only colours of
// the emulated system palette, combined through their palette indexes as an
// 8-bit device would.
enum class Format : uint8_t { Mono, Rgb, Pal8 };

// A top-down pixel buffer owned by a bitmap.
struct Image {
  int32_t width = 0;
  int32_t height = 0;
  Format format = Format::Rgb;
  std::vector<uint32_t> px;
  uint32_t *row(int32_t y) { return px.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
  const uint32_t *row(int32_t y) const {
    return px.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
  }
};

// 0x00BBGGRR <-> 0x00RRGGBB.
inline uint32_t rgb_of(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
inline COLORREF colorref_of(uint32_t p) { return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF); }
// A palette entry as 0x00RRGGBB.
inline uint32_t entry_rgb(const PALETTEENTRY &e) {
  return (static_cast<uint32_t>(e.peRed) << 16) | (static_cast<uint32_t>(e.peGreen) << 8) | e.peBlue;
}

// --- Objects ---

enum Tag : uint8_t {
  TAG_PEN = OBJ_PEN,
  TAG_BRUSH = OBJ_BRUSH,
  TAG_DC = OBJ_DC,
  TAG_METADC = OBJ_METADC,
  TAG_PAL = OBJ_PAL,
  TAG_FONT = OBJ_FONT,
  TAG_BITMAP = OBJ_BITMAP,
  TAG_REGION = OBJ_REGION,
  TAG_METAFILE = OBJ_METAFILE,
  TAG_MEMDC = OBJ_MEMDC,
  TAG_EXTPEN = OBJ_EXTPEN,
  TAG_ENHMETADC = OBJ_ENHMETADC,
  TAG_ENHMETAFILE = OBJ_ENHMETAFILE,
  TAG_ICON = 0x20,  // icons and cursors: user objects, not GDI object types (tags fit six bits)
};

struct Object {
  virtual ~Object() = default;
  HGDIOBJ handle = nullptr;
  uint8_t tag = 0;
  bool stock = false;
  // Number of device-context states (current or saved) holding the object;
  // a held object cannot be deleted.
  int holds = 0;
};

struct Pen : Object {
  UINT style = PS_SOLID;  // full style word, type and caps included
  int width = 0;
  COLORREF color = 0;
  bool extended = false;  // made by ExtCreatePen
  UINT brush_style = BS_SOLID;
  std::vector<DWORD> user_style;
  int kind() const { return static_cast<int>(style & PS_STYLE_MASK); }
};

struct Bitmap;

struct Brush : Object {
  UINT style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  ULONG_PTR lb_hatch = 0;  // as GetObject reports it
  // Pattern brushes keep a copy of their pattern; a mono pattern takes the
  // text and background colours of the DC it paints in.
  Image pattern;
  std::vector<uint8_t> dib;  // packed DIB of a DIB pattern brush
  UINT dib_usage = DIB_RGB_COLORS;
  bool dc_brush = false;     // the DC_BRUSH stock object
};

struct FontInstance;

struct Font : Object {
  LOGFONTA lf{};
  FontInstance *inst = nullptr;  // resolved on first use, owned by the font cache
};

// The bits of a DIB section in the caller's memory, mirrored into the
// bitmap's own Image around every use.
struct DibSection {
  BITMAPINFOHEADER header{};
  std::vector<uint32_t> colors;  // colour table as 0x00RRGGBB
  DWORD masks[3] = {0, 0, 0};
  uint8_t *bits = nullptr;
  size_t size = 0;
  int stride = 0;
  ~DibSection();
};

struct Bitmap : Object {
  Image img;
  int bpp = 1;            // bits per pixel GetObject reports
  HDC selected = nullptr;  // the DC (or saved state of it) holding it
  std::unique_ptr<DibSection> dib;
};

struct Palette : Object {
  std::vector<PALETTEENTRY> entries;
  // System palette index of each entry after realization (palette display).
  std::vector<uint8_t> sysmap;
  bool realized = false;
};

struct RegionObj : Object {
  Region rgn;
};

struct MetaFile : Object {
  std::vector<uint8_t> bytes;
};

struct Icon : Object {
  bool is_icon = true;
  POINT hot{0, 0};
  int width = 0;
  int height = 0;
  Image mask;   // AND mask, black = keep the image, white = keep the screen
  Image color;  // XOR image; empty for monochrome icons (whose mask is doubled)
  uintptr_t standard_id = 0;  // IDC_/IDI_ id of a shared standard image
  bool shared = false;
};

struct Printer;
struct Recorder;
// Defined where the records are complete (printer.cpp, metafile.cpp).
struct PrinterDeleter {
  void operator()(Printer *p) const;
};
struct RecorderDeleter {
  void operator()(Recorder *r) const;
};

enum class DcKind : uint8_t { Memory, Window, Screen, Printer, Meta, EnhMeta, Info };

struct KeptCanvas;

struct DCState {
  HPEN pen = nullptr;
  HBRUSH brush = nullptr;
  HFONT font = nullptr;
  HBITMAP bitmap = nullptr;
  HPALETTE palette = nullptr;
  bool palette_background = false;  // selected to realize as a background palette
  COLORREF text_color = 0;
  COLORREF bk_color = 0xFFFFFF;
  COLORREF dc_brush_color = 0xFFFFFF;
  COLORREF dc_pen_color = 0;
  int bk_mode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int poly_fill = ALTERNATE;
  int stretch_mode = BLACKONWHITE;
  UINT text_align = TA_TOP | TA_LEFT;
  int map_mode = MM_TEXT;
  int char_extra = 0;
  int arc_direction = AD_COUNTERCLOCKWISE;
  DWORD mapper_flags = 0;
  POINT pos{0, 0};
  POINT viewport_org{0, 0};
  POINT window_org{0, 0};
  POINT brush_org{0, 0};
  std::optional<Region> clip;  // device coordinates; none: unclipped
};

struct DC : Object {
  DcKind kind = DcKind::Memory;
  bool owned_by_caller = true;  // made by CreateDC/CreateCompatibleDC: DeleteDC ends it
  HWND hwnd = nullptr;
  bool whole_window = false;
  std::optional<Region> system_clip;  // device coordinates (BeginPaint's update region)
  DCState s;
  std::vector<DCState> saved;
  std::unique_ptr<Printer, PrinterDeleter> printer;
  std::unique_ptr<Recorder, RecorderDeleter> recorder;
  HFONT own_font = nullptr;  // a default font the DC made for itself, deleted with it
  std::unique_ptr<KeptCanvas> kept;  // a window DC's canvas between drawing calls
  ~DC() override;
  // Logical -> device.
  int dx() const { return s.viewport_org.x - s.window_org.x; }
  int dy() const { return s.viewport_org.y - s.window_org.y; }
};

// Makes a DC of a kind with default state; owned: DeleteDC may end it.
HDC new_dc(DcKind kind, HWND hwnd, bool whole_window, bool owned);
// Back to the default state, saved states dropped.
void reset_dc(DC &dc);

// Handle table. add() takes ownership and returns the handle; the handle of
// a removed object is refused from then on.
HGDIOBJ add_object(std::unique_ptr<Object> object, uint8_t tag);
Object *lookup(HGDIOBJ handle);
void remove_object(HGDIOBJ handle);
// The object of the handle when it has one of the tags; sets
// ERROR_INVALID_HANDLE and returns null otherwise.
template <class T>
T *get_as(HGDIOBJ handle, uint8_t tag, uint8_t tag2 = 0, uint8_t tag3 = 0) {
  Object *o = lookup(handle);
  if (o == nullptr || (o->tag != tag && (tag2 == 0 || o->tag != tag2) && (tag3 == 0 || o->tag != tag3))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return static_cast<T *>(o);
}
DC *get_dc(HDC hdc);
inline Pen *get_pen(HGDIOBJ h) { return get_as<Pen>(h, TAG_PEN, TAG_EXTPEN); }
inline Brush *get_brush(HGDIOBJ h) { return get_as<Brush>(h, TAG_BRUSH); }
inline Font *get_font(HGDIOBJ h) { return get_as<Font>(h, TAG_FONT); }
inline Bitmap *get_bitmap(HGDIOBJ h) { return get_as<Bitmap>(h, TAG_BITMAP); }
inline Palette *get_palette(HGDIOBJ h) { return get_as<Palette>(h, TAG_PAL); }
inline RegionObj *get_region(HGDIOBJ h) { return get_as<RegionObj>(h, TAG_REGION); }
inline Icon *get_icon(HGDIOBJ h) { return get_as<Icon>(h, TAG_ICON); }

// A new bitmap of the size, zero-filled (black); null when the size is
// refused.
HBITMAP make_bitmap(int32_t width, int32_t height, Format format, int bpp);

// Stock objects, made on first use of the table.
HGDIOBJ stock(int index);
HBITMAP default_bitmap();  // the 1x1 monochrome bitmap of a fresh memory DC

// The object a DC state holds in place of a deleted or stock one.
Pen *dc_pen(DC &dc);
Brush *dc_brush(DC &dc);
Font *dc_font(DC &dc);
Bitmap *dc_bitmap(DC &dc);
Palette *dc_palette(DC &dc);

// Hold counting for DC states.
void hold(HGDIOBJ h, HDC owner);
void release(HGDIOBJ h);

// --- Display and colours ---

// True when the display is the emulated 8-bit palette device.
bool palette_display();
Format display_format();
// The screen's size in pixels.
SIZE screen_size();

// A colour as one device pixel and, on palette formats, its palette index.
struct Pixel {
  uint32_t rgb = 0;
  uint8_t index = 0;
};

// The system palette (palette display), as 0x00RRGGBB.
const uint32_t *system_palette();
uint8_t system_index_of(uint32_t rgb);  // exact when present, else nearest
uint8_t nearest_system(uint32_t rgb);
uint8_t nearest_static(uint32_t rgb);
void set_system_entry(int index, uint32_t rgb);
// The standard 20 colours of the system palette (indexes 0-9 and 246-255).
extern const uint32_t kStaticColors[20];

// A COLORREF (plain, palette index or palette-relative) as a pixel of the
// format, through the DC's palette.
Pixel resolve_color(DC *dc, Format format, COLORREF color);
// The colour a COLORREF stands for, without device limits.
uint32_t logical_rgb(DC *dc, COLORREF color);
Pixel pixel_of(Format format, uint32_t rgb);
uint8_t mono_of(uint32_t rgb);  // 0 black, 1 white

// --- Canvases ---

// One pixel buffer a drawing call lands on, with the clip in its
// coordinates and where the DC's device point (0, 0) lies on it.
struct Canvas {
  uint32_t *px = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  Format format = Format::Rgb;
  Region clip;
  POINT org{0, 0};
  Surface *surface = nullptr;
  Bitmap *bitmap = nullptr;
  RECT dirty{0, 0, 0, 0};
  uint32_t *row(int32_t y) { return px + static_cast<size_t>(y) * static_cast<size_t>(width); }
  void touch(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
};

// The canvases of one drawing call: nearly always one, held in place so
// that opening a call allocates nothing for the list.
class CanvasList {
 public:
  void push_back(Canvas &&c) {
    if (count_ == 0) {
      one_ = std::move(c);
    } else {
      if (count_ == 1) more_.push_back(std::move(one_));
      more_.push_back(std::move(c));
    }
    ++count_;
  }
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  Canvas *begin() { return count_ > 1 ? more_.data() : &one_; }
  Canvas *end() { return begin() + count_; }
  Canvas &front() { return *begin(); }

 private:
  Canvas one_;
  std::vector<Canvas> more_;
  size_t count_ = 0;
};

// A window DC's canvas as its last drawing call found it. A paint draws a
// dozen frames, lines and fills one after another, and finding the
// window's visible part and cutting it by the DC's clips costs more than
// most of them: it is kept while the window tree (by its generation), the
// DC's clip, its system clip and the surface's size stay as they were.
struct KeptCanvas {
  uint64_t generation = 0;  // the window tree's, when the clip was found; 0: none
  HWND hwnd = nullptr;
  bool whole_window = false;
  std::optional<Region> dc_clip;
  std::optional<Region> system_clip;
  Surface *surface = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  POINT org{0, 0};
  Region clip;
  bool lent = false;  // in a drawing call's hands
};

// The canvases a drawing call on dc paints, opened for the call and closed
// (damage marked, DIB sections written back) when it ends. A source opens
// the canvases a transfer reads from: the DC's own clip does not limit them.
class Drawing {
 public:
  explicit Drawing(DC &dc, bool source = false);
  ~Drawing();
  Drawing(const Drawing &) = delete;
  Drawing &operator=(const Drawing &) = delete;
  CanvasList &canvases() { return canvases_; }
  bool empty() const { return canvases_.empty(); }

 private:
  bool open_kept(DC &dc);
  void keep(DC &dc, uint64_t generation);
  CanvasList canvases_;
  KeptCanvas *kept_ = nullptr;  // takes canvases_[0]'s clip back when the call ends
};

// The clip of a DC in device coordinates (DC clip and system clip), or
// none when unclipped.
std::optional<Region> device_clip(DC &dc);
// The device rectangle the DC draws on (bitmap, window client, screen, page).
RECT device_bounds(DC &dc);
// The format new compatible bitmaps of the DC get.
Format dc_format(DC &dc);

// DIB sections: copy the caller's bits into the image and back.
void dib_import(Bitmap &bm);
void dib_export(Bitmap &bm);

// --- Painting ---

struct Run {
  int32_t y;
  int32_t x0;
  int32_t x1;  // exclusive
};

struct Paint {
  int rop2 = R2_COPYPEN;
  bool solid = true;
  Pixel color;
  // Pattern: pw x ph pixels repeating from (ox, oy) in canvas coordinates;
  // where mask is present, only its nonzero pixels are painted.
  std::vector<Pixel> pattern;
  std::vector<uint8_t> mask;
  int32_t pw = 0;
  int32_t ph = 0;
  int32_t ox = 0;
  int32_t oy = 0;
};

// The paint of a brush on a canvas of dc (null for a null brush).
std::optional<Paint> brush_paint(DC &dc, Canvas &canvas, Brush *brush, int rop2);
Paint solid_paint(DC &dc, Canvas &canvas, COLORREF color, int rop2);

// Paints the runs (device coordinates, moved by the canvas origin) through
// the canvas clip.
void paint_runs(Canvas &canvas, const Paint &paint, const std::vector<Run> &runs);
// Paints a device rectangle (half-open).
void paint_rect(Canvas &canvas, const Paint &paint, const RECT &rect);
// Combines a pen or brush pixel with a destination pixel by a binary raster
// operation, in the canvas format.
uint32_t rop2_pixel(Format format, int rop2, const Pixel &src, uint32_t dst);
uint32_t rop3_pixel(Format format, uint8_t code, const Pixel &pat, uint32_t src, uint32_t dst);

// Sorted, merged runs: every pixel at most once.
void normalize_runs(std::vector<Run> &runs);
std::vector<Run> runs_of_region(const Region &region);
Region region_of_runs(std::vector<Run> runs);

// --- Geometry helpers (device coordinates) ---

POINT to_device(DC &dc, int x, int y);
RECT to_device(DC &dc, const RECT &r);
std::vector<POINT> to_device_points(DC &dc, const POINT *points, size_t n);

// Figures drawn from one array of points with a count per figure
// (PolyPolyline, PolyPolygon). figure_total checks the counts: every figure
// has two points or more and the total fits an int; it gives the total, or
// -1 with ERROR_INVALID_PARAMETER set. device_figures cuts the array into
// the figures, in device coordinates.
template <class Count>
int figure_total(const Count *counts, size_t n) {
  int64_t total = 0;
  for (size_t i = 0; i < n; ++i) {
    if (counts[i] < 2) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return -1;
    }
    total += counts[i];
  }
  if (total > 0x7FFFFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  return static_cast<int>(total);
}

template <class Count>
std::vector<std::vector<POINT>> device_figures(DC &dc, const POINT *points, const Count *counts, size_t n) {
  std::vector<std::vector<POINT>> figures;
  figures.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    figures.push_back(to_device_points(dc, points, static_cast<size_t>(counts[i])));
    points += counts[i];
  }
  return figures;
}

// Writes an image as a 24-bit bottom-up BMP file with its resolution in dots
// per inch (bmpfile.cpp).
bool write_bmp_file(const std::string &path, const Image &img, int dpi_x, int dpi_y);

// --- Metafile recording (metafile.cpp) ---
bool is_recording(DC &dc);

// --- Fonts (font.cpp) ---
FontInstance *font_instance(Font &font);

}  // namespace plat::gdi

#endif
