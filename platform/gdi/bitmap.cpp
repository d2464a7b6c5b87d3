// Device-dependent bitmaps: CreateBitmap (monochrome masks included),
// CreateCompatibleBitmap, and the raw bits of GetBitmapBits/SetBitmapBits.
//
// Whatever depth a bitmap reports, its pixels are kept as 0x00RRGGBB words
// in the format of its device: black and white for monochrome bitmaps,
// system-palette colours on the palette display. The raw bits callers pass
// use the system's layout: rows padded to 16 bits, top row first; 1 bit
// per pixel with a set bit white, 4 and 8 bits as indexes of the standard
// 16 colours and the system palette, 16 bits 5-5-5, 24 and 32 bits
// blue-green-red.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/gdi/dib.h"
#include "platform/gdi/gdi.h"

namespace plat::gdi {

HBITMAP make_bitmap(int32_t width, int32_t height, Format format, int bpp) {
  if (width <= 0 || height <= 0 || width > (1 << 16) || height > (1 << 16) ||
      static_cast<int64_t>(width) * height > (int64_t{1} << 28)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto bm = std::make_unique<Bitmap>();
  try {
    bm->img.px.assign(static_cast<size_t>(width) * height, 0);
  } catch (const std::bad_alloc &) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  bm->img.width = width;
  bm->img.height = height;
  bm->img.format = format;
  bm->bpp = bpp;
  return static_cast<HBITMAP>(add_object(std::move(bm), TAG_BITMAP));
}

}  // namespace plat::gdi

using namespace plat;
using namespace plat::gdi;

namespace {

size_t row_bytes(int32_t width, int bpp) { return static_cast<size_t>(((width * bpp + 15) / 16) * 2); }

bool valid_depth(UINT bpp) { return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32; }

uint32_t decode_pixel(const uint8_t *row, int32_t x, int bpp) {
  switch (bpp) {
    case 1: return ((row[x >> 3] >> (7 - (x & 7))) & 1) ? 0xFFFFFF : 0;
    case 4: return kVga16[(x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4)];
    case 8: return system_palette()[row[x]];
    case 16: {
      uint32_t v = row[2 * x] | (row[2 * x + 1] << 8);
      uint32_t r = (v >> 10) & 0x1F, g = (v >> 5) & 0x1F, b = v & 0x1F;
      return (((r << 3) | (r >> 2)) << 16) | (((g << 3) | (g >> 2)) << 8) | ((b << 3) | (b >> 2));
    }
    case 24: return (static_cast<uint32_t>(row[3 * x + 2]) << 16) | (row[3 * x + 1] << 8) | row[3 * x];
    default: return (static_cast<uint32_t>(row[4 * x + 2]) << 16) | (row[4 * x + 1] << 8) | row[4 * x];
  }
}

void encode_row(const uint32_t *px, int32_t width, int bpp, uint8_t *out) {
  std::vector<uint32_t> vga(kVga16, kVga16 + 16);
  IndexMap map(vga);
  switch (bpp) {
    case 1:
      for (int32_t x = 0; x < width; ++x)
        if (mono_of(px[x])) out[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
      break;
    case 4:
      for (int32_t x = 0; x < width; ++x) {
        uint8_t v = static_cast<uint8_t>(map.index_of(px[x]));
        out[x >> 1] |= (x & 1) ? v : static_cast<uint8_t>(v << 4);
      }
      break;
    case 8:
      for (int32_t x = 0; x < width; ++x) out[x] = nearest_system(px[x]);
      break;
    case 16:
      for (int32_t x = 0; x < width; ++x) {
        uint32_t v = (((px[x] >> 19) & 0x1F) << 10) | (((px[x] >> 11) & 0x1F) << 5) | ((px[x] >> 3) & 0x1F);
        out[2 * x] = static_cast<uint8_t>(v);
        out[2 * x + 1] = static_cast<uint8_t>(v >> 8);
      }
      break;
    default: {
      int step = bpp / 8;
      for (int32_t x = 0; x < width; ++x) {
        out[step * x] = static_cast<uint8_t>(px[x]);
        out[step * x + 1] = static_cast<uint8_t>(px[x] >> 8);
        out[step * x + 2] = static_cast<uint8_t>(px[x] >> 16);
      }
    }
  }
}

// Reads rows of raw bits, as many as size bytes hold.
LONG load_bits(Bitmap &bm, size_t size, const uint8_t *bits) {
  const size_t stride = row_bytes(bm.img.width, bm.bpp);
  size_t rows = std::min(size / stride, static_cast<size_t>(bm.img.height));
  for (size_t y = 0; y < rows; ++y) {
    uint32_t *row = bm.img.row(static_cast<int32_t>(y));
    for (int32_t x = 0; x < bm.img.width; ++x) {
      uint32_t rgb = decode_pixel(bits + y * stride, x, bm.bpp);
      row[x] = bm.img.format == Format::Rgb ? rgb : pixel_of(bm.img.format, rgb).rgb;
    }
  }
  if (bm.dib) dib_export(bm);
  return static_cast<LONG>(rows * stride);
}

Format format_for_depth(UINT bpp) {
  if (bpp == 1) return Format::Mono;
  if (bpp == 8 && palette_display()) return Format::Pal8;
  return Format::Rgb;
}

}  // namespace

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bpp, const void *bits) {
  GDI_LOCK;
  if (width == 0 || height == 0) return default_bitmap();
  if (width < 0 || height < 0 || planes != 1 || !valid_depth(bpp)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HBITMAP h = make_bitmap(width, height, format_for_depth(bpp), static_cast<int>(bpp));
  if (h != nullptr && bits != nullptr) {
    Bitmap *bm = get_bitmap(h);
    load_bits(*bm, row_bytes(width, static_cast<int>(bpp)) * static_cast<size_t>(height),
              static_cast<const uint8_t *>(bits));
  }
  return h;
}

HBITMAP CreateBitmapIndirect(const BITMAP *bitmap) {
  if (bitmap == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateBitmap(bitmap->bmWidth, bitmap->bmHeight, bitmap->bmPlanes, bitmap->bmBitsPixel, bitmap->bmBits);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return nullptr;
  if (width < 0 || height < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (width == 0 || height == 0) return default_bitmap();
  Format f = dc_format(*dc);
  return make_bitmap(width, height, f, f == Format::Mono ? 1 : (f == Format::Pal8 ? 8 : 32));
}

LONG GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits) {
  GDI_LOCK;
  Bitmap *bm = get_bitmap(bitmap);
  if (bm == nullptr || size < 0) return 0;
  const size_t stride = row_bytes(bm->img.width, bm->bpp);
  const size_t total = stride * static_cast<size_t>(bm->img.height);
  if (bits == nullptr) return static_cast<LONG>(total);
  if (bm->dib) dib_import(*bm);
  size_t rows = std::min(static_cast<size_t>(size) / stride, static_cast<size_t>(bm->img.height));
  std::vector<uint8_t> line(stride);
  for (size_t y = 0; y < rows; ++y) {
    std::fill(line.begin(), line.end(), 0);
    encode_row(bm->img.row(static_cast<int32_t>(y)), bm->img.width, bm->bpp, line.data());
    std::memcpy(static_cast<uint8_t *>(bits) + y * stride, line.data(), stride);
  }
  return static_cast<LONG>(rows * stride);
}

LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void *bits) {
  GDI_LOCK;
  Bitmap *bm = get_bitmap(bitmap);
  if (bm == nullptr || bits == nullptr) return 0;
  if (bm->dib) dib_import(*bm);
  return load_bits(*bm, size, static_cast<const uint8_t *>(bits));
}
