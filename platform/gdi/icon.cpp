// Icons and cursors: CreateIconIndirect, CreateIcon, CreateCursor,
// GetIconInfo, CopyIcon, DestroyIcon, DestroyCursor, DrawIcon and
// DrawIconEx, and the standard icons and cursors of LoadIconA and
// LoadCursorA (IDI_/IDC_ ids with a null instance), drawn here in the
// system's classic shapes. Programs have no resources on this system, so
// loading by name or from an instance finds nothing.
//
// An icon keeps copies of its bitmaps: an AND mask (white keeps what is
// under the icon) and an image combined by exclusive or; a monochrome icon
// or cursor has no image and a mask of twice its height, the XOR half below.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "platform/gdi/draw.h"
#include "platform/winuser.h"

using namespace plat;
using namespace plat::gdi;

namespace {

constexpr int kMaxIcon = 256;
constexpr DWORD kResourceNotFound = 1814;  // ERROR_RESOURCE_NAME_NOT_FOUND

HICON add_icon(std::unique_ptr<Icon> icon) { return static_cast<HICON>(add_object(std::move(icon), TAG_ICON)); }

Image copy_image(const Bitmap &bm) {
  Bitmap &b = const_cast<Bitmap &>(bm);
  if (b.dib) dib_import(b);
  return b.img;
}

// --- Standard shapes ---

// A 32 x 32 picture being drawn: per pixel 0 transparent, 1 black, 2 white,
// 3 inverted, or a colour (0x01000000 | 0x00RRGGBB).
struct Sketch {
  uint32_t px[32 * 32] = {};
  void fill(const std::vector<std::vector<FPoint>> &figs, uint32_t v) {
    std::vector<Run> runs;
    fill_polygons(figs, true, runs);
    set_runs(runs, v);
  }
  void ellipse(RECT box, uint32_t v) {
    std::vector<Run> runs;
    ellipse_area(box, runs);
    set_runs(runs, v);
  }
  void rect(int l, int t, int r, int b, uint32_t v) {
    for (int y = std::max(t, 0); y < std::min(b, 32); ++y)
      for (int x = std::max(l, 0); x < std::min(r, 32); ++x) px[y * 32 + x] = v;
  }
  void set_runs(const std::vector<Run> &runs, uint32_t v) {
    for (const Run &r : runs)
      if (r.y >= 0 && r.y < 32)
        for (int x = std::max(r.x0, 0); x < std::min(r.x1, 32); ++x) px[r.y * 32 + x] = v;
  }
  // A black outline around everything drawn white.
  void outline() {
    uint32_t copy[32 * 32];
    std::memcpy(copy, px, sizeof px);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        if (copy[y * 32 + x] != 0) continue;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            int nx = x + dx, ny = y + dy;
            if (nx >= 0 && nx < 32 && ny >= 0 && ny < 32 && copy[ny * 32 + nx] == 2) px[y * 32 + x] = 1;
          }
      }
  }
};

std::vector<FPoint> poly(std::initializer_list<FPoint> pts) { return std::vector<FPoint>(pts); }

std::vector<FPoint> rotated(const std::vector<FPoint> &pts, double degrees) {
  double a = degrees * 3.14159265358979 / 180, c = std::cos(a), s = std::sin(a);
  std::vector<FPoint> out;
  for (const FPoint &p : pts) out.push_back({16 + (p.x - 16) * c - (p.y - 16) * s, 16 + (p.x - 16) * s + (p.y - 16) * c});
  return out;
}

const std::vector<FPoint> kArrow = poly({{0, 0}, {0, 17}, {4, 13}, {7, 20}, {10, 19}, {7, 12}, {12, 12}});
const std::vector<FPoint> kSizeWE =
    poly({{3, 16}, {9, 10}, {9, 14}, {23, 14}, {23, 10}, {29, 16}, {23, 22}, {23, 18}, {9, 18}, {9, 22}});

struct Standard {
  uintptr_t id;
  POINT hot;
};

void draw_cursor(Sketch &s, uintptr_t id) {
  switch (id) {
    case 32513:  // IDC_IBEAM
      s.rect(12, 5, 15, 6, 3);
      s.rect(17, 5, 20, 6, 3);
      s.rect(15, 6, 17, 26, 3);
      s.rect(12, 26, 15, 27, 3);
      s.rect(17, 26, 20, 27, 3);
      break;
    case 32514:  // IDC_WAIT
      s.fill({poly({{8, 4}, {24, 4}, {24, 6}, {17, 15}, {17, 17}, {24, 26}, {24, 28}, {8, 28}, {8, 26}, {15, 17},
                    {15, 15}, {8, 6}})},
             2);
      s.outline();
      s.fill({poly({{11, 23}, {21, 23}, {16, 19}})}, 1);
      break;
    case 32515:  // IDC_CROSS
      s.rect(15, 4, 17, 29, 3);
      s.rect(4, 15, 29, 17, 3);
      break;
    case 32516:  // IDC_UPARROW
      s.fill({poly({{16, 2}, {24, 10}, {19, 10}, {19, 26}, {13, 26}, {13, 10}, {8, 10}})}, 2);
      s.outline();
      break;
    case 32640:  // IDC_SIZE
    case 32646:  // IDC_SIZEALL
      s.fill({kSizeWE, rotated(kSizeWE, 90)}, 2);
      s.outline();
      break;
    case 32642:  // IDC_SIZENWSE
      s.fill({rotated(kSizeWE, 45)}, 2);
      s.outline();
      break;
    case 32643:  // IDC_SIZENESW
      s.fill({rotated(kSizeWE, -45)}, 2);
      s.outline();
      break;
    case 32644:  // IDC_SIZEWE
      s.fill({kSizeWE}, 2);
      s.outline();
      break;
    case 32645:  // IDC_SIZENS
      s.fill({rotated(kSizeWE, 90)}, 2);
      s.outline();
      break;
    case 32648:  // IDC_NO
      s.ellipse({5, 5, 28, 28}, 1);
      s.ellipse({8, 8, 25, 25}, 2);
      s.fill({rotated(poly({{6, 15}, {26, 15}, {26, 18}, {6, 18}}), 45)}, 1);
      break;
    case 32641:  // IDC_ICON
      s.rect(8, 8, 24, 24, 1);
      s.rect(9, 9, 23, 23, 2);
      break;
    default:  // IDC_ARROW and the arrow-based shapes
      s.fill({kArrow}, 2);
      s.outline();
      break;
  }
}

POINT cursor_hotspot(uintptr_t id) {
  switch (id) {
    case 32512:
    case 32649:
    case 32650:
    case 32651: return {0, 0};
    case 32516: return {16, 2};
    default: return {16, 16};
  }
}

constexpr uint32_t kColor = 0x01000000;

void draw_icon(Sketch &s, uintptr_t id) {
  const uint32_t black = kColor | 0x000000, white = kColor | 0xFFFFFF;
  switch (id) {
    case 32513:  // IDI_HAND
      s.ellipse({2, 2, 30, 30}, kColor | 0x800000);
      s.ellipse({3, 3, 29, 29}, kColor | 0xFF0000);
      s.fill({poly({{10, 12}, {12, 10}, {22, 20}, {20, 22}}), poly({{20, 10}, {22, 12}, {12, 22}, {10, 20}})}, white);
      break;
    case 32514:  // IDI_QUESTION
    case 32516:  // IDI_ASTERISK
      s.ellipse({2, 2, 30, 30}, kColor | 0x000080);
      s.ellipse({3, 3, 29, 29}, white);
      if (id == 32516) {
        s.ellipse({14, 7, 18, 11}, kColor | 0x0000FF);
        s.rect(14, 13, 18, 25, kColor | 0x0000FF);
      } else {
        s.fill({poly({{11, 9}, {21, 9}, {21, 17}, {18, 17}, {18, 20}, {14, 20}, {14, 15}, {18, 15}, {18, 12}, {11, 12}})},
               kColor | 0x0000FF);
        s.rect(14, 22, 18, 25, kColor | 0x0000FF);
      }
      break;
    case 32515:  // IDI_EXCLAMATION
      s.fill({poly({{16, 2}, {31, 29}, {1, 29}})}, black);
      s.fill({poly({{16, 5}, {28, 27}, {4, 27}})}, kColor | 0xFFFF00);
      s.rect(15, 11, 18, 21, black);
      s.rect(15, 23, 18, 26, black);
      break;
    case 32517:  // IDI_WINLOGO
      s.rect(4, 4, 15, 15, kColor | 0xFF0000);
      s.rect(17, 4, 28, 15, kColor | 0x00C000);
      s.rect(4, 17, 15, 28, kColor | 0x0000FF);
      s.rect(17, 17, 28, 28, kColor | 0xFFFF00);
      break;
    default:  // IDI_APPLICATION: a window
      s.rect(2, 4, 30, 28, black);
      s.rect(3, 5, 29, 27, white);
      s.rect(3, 5, 29, 9, kColor | 0x000080);
      break;
  }
}

HICON make_standard(uintptr_t id, bool cursor) {
  static std::map<std::pair<uintptr_t, bool>, HICON> made;
  auto hit = made.find({id, cursor});
  if (hit != made.end() && lookup(hit->second) != nullptr) return hit->second;
  Sketch s;
  if (cursor)
    draw_cursor(s, id);
  else
    draw_icon(s, id);
  auto icon = std::make_unique<Icon>();
  icon->is_icon = !cursor;
  icon->width = icon->height = 32;
  icon->hot = cursor ? cursor_hotspot(id) : POINT{16, 16};
  icon->standard_id = id;
  icon->shared = true;
  icon->mask.width = 32;
  icon->mask.format = Format::Mono;
  if (cursor) {
    // Monochrome: AND half above, XOR half below.
    icon->mask.height = 64;
    icon->mask.px.assign(64 * 32, 0);
    for (int i = 0; i < 32 * 32; ++i) {
      uint32_t v = s.px[i];
      icon->mask.px[i] = (v == 0 || v == 3) ? 0xFFFFFF : 0;
      icon->mask.px[32 * 32 + i] = (v == 2 || v == 3) ? 0xFFFFFF : 0;
    }
  } else {
    icon->mask.height = 32;
    icon->mask.px.assign(32 * 32, 0);
    icon->color.width = icon->color.height = 32;
    icon->color.format = Format::Rgb;
    icon->color.px.assign(32 * 32, 0);
    for (int i = 0; i < 32 * 32; ++i) {
      uint32_t v = s.px[i];
      icon->mask.px[i] = v == 0 ? 0xFFFFFF : 0;
      icon->color.px[i] = v & 0xFFFFFF;
    }
  }
  HICON h = add_icon(std::move(icon));
  made[{id, cursor}] = h;
  return h;
}

bool standard_cursor(uintptr_t id) {
  return (id >= 32512 && id <= 32516) || (id >= 32640 && id <= 32646) || (id >= 32648 && id <= 32651);
}

HICON load(HINSTANCE instance, LPCSTR name, bool cursor) {
  GDI_LOCK;
  uintptr_t id = reinterpret_cast<uintptr_t>(name);
  bool ok = instance == nullptr && id != 0 && id <= 0xFFFF &&
            (cursor ? standard_cursor(id) : (id >= 32512 && id <= 32517));
  if (!ok) {
    SetLastError(kResourceNotFound);
    return nullptr;
  }
  return make_standard(id, cursor);
}

}  // namespace

HICON LoadIconA(HINSTANCE instance, LPCSTR name) { return load(instance, name, false); }

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) { return load(instance, name, true); }

HBITMAP LoadBitmapA(HINSTANCE, LPCSTR) {
  SetLastError(kResourceNotFound);
  return nullptr;
}

HICON CreateIconIndirect(PICONINFO info) {
  GDI_LOCK;
  if (info == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Bitmap *mask = get_bitmap(info->hbmMask);
  if (mask == nullptr) return nullptr;
  Bitmap *color = nullptr;
  if (info->hbmColor != nullptr) {
    color = get_bitmap(info->hbmColor);
    if (color == nullptr) return nullptr;
  }
  int width = mask->img.width, height = color != nullptr ? color->img.height : mask->img.height / 2;
  if (color != nullptr && (color->img.width != width || mask->img.height < height)) {
    SetLastError(ERROR_INVALID_PARAMETER);  // mask and image disagree
    return nullptr;
  }
  if (width <= 0 || height <= 0 || width > kMaxIcon || height > kMaxIcon) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto icon = std::make_unique<Icon>();
  icon->is_icon = info->fIcon != FALSE;
  icon->width = width;
  icon->height = height;
  icon->hot = icon->is_icon ? POINT{width / 2, height / 2}
                            : POINT{static_cast<LONG>(std::min<DWORD>(info->xHotspot, width - 1)),
                                    static_cast<LONG>(std::min<DWORD>(info->yHotspot, height - 1))};
  Image m = copy_image(*mask);
  icon->mask.width = width;
  icon->mask.height = color != nullptr ? height : height * 2;
  icon->mask.format = Format::Mono;
  icon->mask.px.resize(static_cast<size_t>(icon->mask.width) * icon->mask.height);
  for (int y = 0; y < icon->mask.height; ++y)
    for (int x = 0; x < width; ++x) icon->mask.px[static_cast<size_t>(y) * width + x] = mono_of(m.row(y)[x]) ? 0xFFFFFF : 0;
  if (color != nullptr) {
    icon->color = copy_image(*color);
    icon->color.format = Format::Rgb;
  }
  return add_icon(std::move(icon));
}

namespace {

// Raw monochrome rows (16-bit aligned, top row first) as an image.
Image mono_rows(const BYTE *bits, int width, int height) {
  Image img;
  img.width = width;
  img.height = height;
  img.format = Format::Mono;
  img.px.resize(static_cast<size_t>(width) * height);
  size_t stride = static_cast<size_t>(((width + 15) / 16) * 2);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      img.px[static_cast<size_t>(y) * width + x] = ((bits[y * stride + (x >> 3)] >> (7 - (x & 7))) & 1) ? 0xFFFFFF : 0;
  return img;
}

}  // namespace

HCURSOR CreateCursor(HINSTANCE, int x_hot, int y_hot, int width, int height, const void *and_bits,
                     const void *xor_bits) {
  GDI_LOCK;
  if (and_bits == nullptr || xor_bits == nullptr || width <= 0 || height <= 0 || width > kMaxIcon ||
      height > kMaxIcon) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Image a = mono_rows(static_cast<const BYTE *>(and_bits), width, height);
  Image x = mono_rows(static_cast<const BYTE *>(xor_bits), width, height);
  auto icon = std::make_unique<Icon>();
  icon->is_icon = false;
  icon->width = width;
  icon->height = height;
  icon->hot = {std::clamp(x_hot, 0, width - 1), std::clamp(y_hot, 0, height - 1)};
  icon->mask = a;
  icon->mask.height = height * 2;
  icon->mask.px.insert(icon->mask.px.end(), x.px.begin(), x.px.end());
  return add_icon(std::move(icon));
}

HICON CreateIcon(HINSTANCE, int width, int height, BYTE planes, BYTE bpp, const BYTE *and_bits,
                 const BYTE *xor_bits) {
  GDI_LOCK;
  if (and_bits == nullptr || xor_bits == nullptr || width <= 0 || height <= 0 || width > kMaxIcon ||
      height > kMaxIcon || planes != 1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HBITMAP color = CreateBitmap(width, height, planes, bpp, xor_bits);
  if (color == nullptr) return nullptr;
  auto icon = std::make_unique<Icon>();
  icon->width = width;
  icon->height = height;
  icon->hot = {width / 2, height / 2};
  icon->mask = mono_rows(and_bits, width, height);
  icon->color = copy_image(*get_bitmap(color));
  icon->color.format = Format::Rgb;
  DeleteObject(color);
  return add_icon(std::move(icon));
}

BOOL GetIconInfo(HICON hicon, PICONINFO info) {
  GDI_LOCK;
  Icon *icon = get_icon(hicon);
  if (icon == nullptr) return FALSE;
  if (info == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  HBITMAP mask = make_bitmap(icon->mask.width, icon->mask.height, Format::Mono, 1);
  if (mask == nullptr) return FALSE;
  get_bitmap(mask)->img.px = icon->mask.px;
  HBITMAP color = nullptr;
  if (!icon->color.px.empty()) {
    Format f = display_format();
    color = make_bitmap(icon->color.width, icon->color.height, f, f == Format::Pal8 ? 8 : 32);
    if (color == nullptr) {
      DeleteObject(mask);
      return FALSE;
    }
    Image &img = get_bitmap(color)->img;
    for (size_t i = 0; i < img.px.size(); ++i) img.px[i] = pixel_of(f, icon->color.px[i]).rgb;
  }
  info->fIcon = icon->is_icon;
  info->xHotspot = static_cast<DWORD>(icon->hot.x);
  info->yHotspot = static_cast<DWORD>(icon->hot.y);
  info->hbmMask = mask;
  info->hbmColor = color;
  return TRUE;
}

HICON CopyIcon(HICON hicon) {
  GDI_LOCK;
  Icon *icon = get_icon(hicon);
  if (icon == nullptr) return nullptr;
  auto copy = std::make_unique<Icon>();
  copy->is_icon = icon->is_icon;
  copy->hot = icon->hot;
  copy->width = icon->width;
  copy->height = icon->height;
  copy->mask = icon->mask;
  copy->color = icon->color;
  copy->standard_id = icon->standard_id;
  return add_icon(std::move(copy));
}

namespace {

BOOL destroy(HICON hicon) {
  GDI_LOCK;
  Icon *icon = get_icon(hicon);
  if (icon == nullptr) return FALSE;
  if (!icon->shared) remove_object(hicon);
  return TRUE;
}

}  // namespace

BOOL DestroyIcon(HICON icon) { return destroy(icon); }
BOOL DestroyCursor(HCURSOR cursor) { return destroy(cursor); }

BOOL DrawIconEx(HDC hdc, int x, int y, HICON hicon, int width, int height, UINT, HBRUSH flicker, UINT flags) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  Icon *icon = get_icon(hicon);
  if (dc == nullptr || icon == nullptr) return FALSE;
  if (width < 0 || height < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (width == 0) width = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(icon->is_icon ? SM_CXICON : SM_CXCURSOR) : icon->width;
  if (height == 0)
    height = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(icon->is_icon ? SM_CYICON : SM_CYCURSOR) : icon->height;
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return FALSE;
  if ((flags & DI_NORMAL) == 0) flags |= DI_NORMAL;
  RECT d = to_device(*dc, RECT{x, y, x + width, y + height});
  if (flicker != nullptr) {
    RECT r{x, y, x + width, y + height};
    FillRect(hdc, &r, flicker);
  }
  const bool mono = icon->color.px.empty();
  const bool use_mask = (flags & DI_MASK) != 0, use_image = (flags & DI_IMAGE) != 0;
  Drawing drawing(*dc);
  for (Canvas &c : drawing.canvases()) {
    for (const Band &band : c.clip.bands()) {
      int32_t y0 = std::max(band.top, d.top + c.org.y), y1 = std::min(band.bottom, d.bottom + c.org.y);
      for (int32_t py = y0; py < y1; ++py) {
        int32_t sy = (py - c.org.y - d.top) * icon->height / height;
        for (const Span &s : band.spans) {
          int32_t x0 = std::max(s.left, d.left + c.org.x), x1 = std::min(s.right, d.right + c.org.x);
          if (x0 >= x1) continue;
          c.touch(x0, py, x1, py + 1);
          uint32_t *out = c.row(py);
          for (int32_t px = x0; px < x1; ++px) {
            int32_t sx = (px - c.org.x - d.left) * icon->width / width;
            uint32_t dst = out[px];
            if (use_mask) {
              uint32_t m = icon->mask.row(sy)[sx];
              dst = rop3_pixel(c.format, 0x88, {}, pixel_of(c.format, m).rgb, dst);
            }
            if (use_image) {
              uint32_t v = mono ? icon->mask.row(icon->height + sy)[sx] : icon->color.row(sy)[sx];
              uint32_t sp = pixel_of(c.format, v).rgb;
              dst = rop3_pixel(c.format, use_mask ? 0x66 : 0xCC, {}, sp, dst);
            }
            out[px] = dst;
          }
        }
      }
    }
  }
  return TRUE;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) {
  return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_COMPAT | DI_DEFAULTSIZE);
}
