// Device-independent bitmaps: the checked reader of BITMAPINFO headers,
// row decoding and encoding for every depth, run-length decoding bounded by
// the coded size, and the calls that move pixels between DIBs and bitmaps:
// GetDIBits, SetDIBits, CreateDIBitmap and CreateDIBSection (whose bits
// stay in the caller's view and are mirrored around every use).
#include "platform/gdi/dib.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace plat::gdi {

const uint32_t kVga16[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                             0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

namespace {

constexpr int64_t kMaxSide = 1 << 16;
constexpr int64_t kMaxPixels = int64_t{1} << 28;

bool fail(DWORD error) {
  SetLastError(error);
  return false;
}

bool set_mask(DibInfo &d, int i, DWORD mask) {
  d.masks[i] = mask;
  if (mask == 0) return false;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  int bits = 0;
  while (shift + bits < 32 && ((mask >> (shift + bits)) & 1)) ++bits;
  if (shift + bits < 32 && (mask >> (shift + bits)) != 0) return false;  // not contiguous
  d.shift[i] = shift;
  d.bits[i] = bits;
  return true;
}

uint32_t channel(uint32_t v, const DibInfo &d, int i) {
  uint32_t x = (v & d.masks[i]) >> d.shift[i];
  int bits = d.bits[i];
  if (bits >= 8) return x >> (bits - 8);
  uint32_t max = (1u << bits) - 1;
  return (x * 255 + max / 2) / max;
}

uint32_t masked_pixel(uint32_t v, const DibInfo &d) {
  return (channel(v, d, 0) << 16) | (channel(v, d, 1) << 8) | channel(v, d, 2);
}

bool common_checks(int64_t width, int64_t height, int bpp, DWORD compression, DibInfo &d) {
  if (width <= 0 || height == 0 || width > kMaxSide || height > kMaxSide || height < -kMaxSide)
    return fail(ERROR_INVALID_PARAMETER);
  int64_t h = height < 0 ? -height : height;
  if (width * h > kMaxPixels) return fail(ERROR_NOT_ENOUGH_MEMORY);
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return fail(ERROR_INVALID_PARAMETER);
  switch (compression) {
    case BI_RGB:
      break;
    case BI_RLE8:
      if (bpp != 8 || height < 0) return fail(ERROR_INVALID_PARAMETER);
      break;
    case BI_RLE4:
      if (bpp != 4 || height < 0) return fail(ERROR_INVALID_PARAMETER);
      break;
    case BI_BITFIELDS:
      if (bpp != 16 && bpp != 32) return fail(ERROR_INVALID_PARAMETER);
      break;
    default:
      return fail(ERROR_INVALID_PARAMETER);
  }
  d.width = static_cast<int32_t>(width);
  d.height = static_cast<int32_t>(h);
  d.top_down = height < 0;
  d.bpp = bpp;
  d.compression = compression;
  d.stride = static_cast<size_t>(((width * bpp + 31) / 32) * 4);
  d.image_size = d.stride * static_cast<size_t>(h);
  if (compression == BI_RGB) {
    if (bpp == 16) {
      set_mask(d, 0, 0x7C00);
      set_mask(d, 1, 0x03E0);
      set_mask(d, 2, 0x001F);
    } else if (bpp == 32) {
      set_mask(d, 0, 0xFF0000);
      set_mask(d, 1, 0x00FF00);
      set_mask(d, 2, 0x0000FF);
    }
  }
  return true;
}

}  // namespace

bool dib_parse_format(const BITMAPINFOHEADER *h, DibInfo &d) {
  if (h == nullptr) return fail(ERROR_INVALID_PARAMETER);
  if (h->biSize == sizeof(BITMAPCOREHEADER)) {
    auto *c = reinterpret_cast<const BITMAPCOREHEADER *>(h);
    if (c->bcPlanes != 1) return fail(ERROR_INVALID_PARAMETER);
    if (!common_checks(c->bcWidth, c->bcHeight, c->bcBitCount, BI_RGB, d)) return false;
    d.header_size = sizeof(BITMAPCOREHEADER);
    return true;
  }
  if (h->biSize < sizeof(BITMAPINFOHEADER) || h->biSize > 4096) return fail(ERROR_INVALID_PARAMETER);
  if (h->biPlanes != 1) return fail(ERROR_INVALID_PARAMETER);
  if (!common_checks(h->biWidth, h->biHeight, h->biBitCount, h->biCompression, d)) return false;
  d.header_size = h->biSize;
  if (h->biCompression == BI_RLE8 || h->biCompression == BI_RLE4) {
    // Coded pictures say how many bytes they hold; nothing past it is read.
    if (h->biSizeImage == 0) return fail(ERROR_INVALID_PARAMETER);
    d.image_size = h->biSizeImage;
  } else if (h->biSizeImage != 0 && h->biSizeImage < d.image_size) {
    return fail(ERROR_INVALID_PARAMETER);  // the stated size cannot hold the rows
  }
  if (h->biCompression == BI_BITFIELDS) {
    const DWORD *m = h->biSize >= 52 ? reinterpret_cast<const DWORD *>(reinterpret_cast<const uint8_t *>(h) + 40)
                                     : reinterpret_cast<const DWORD *>(reinterpret_cast<const uint8_t *>(h) + h->biSize);
    if (!set_mask(d, 0, m[0]) || !set_mask(d, 1, m[1]) || !set_mask(d, 2, m[2])) return fail(ERROR_INVALID_PARAMETER);
    if (h->biSize < 52) d.header_size += 12;
  }
  return true;
}

bool dib_parse(const BITMAPINFO *info, UINT usage, DC *dc, DibInfo &d) {
  if (info == nullptr || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) return fail(ERROR_INVALID_PARAMETER);
  if (!dib_parse_format(&info->bmiHeader, d)) return false;
  const uint8_t *table = reinterpret_cast<const uint8_t *>(info) + d.header_size;
  bool core = info->bmiHeader.biSize == sizeof(BITMAPCOREHEADER);
  uint32_t used = core ? 0 : info->bmiHeader.biClrUsed;
  size_t count;
  if (d.bpp <= 8) {
    size_t full = size_t{1} << d.bpp;
    if (used > full) return fail(ERROR_INVALID_PARAMETER);  // more colours than the depth can address
    count = used != 0 ? used : full;
  } else {
    if (used > 256) return fail(ERROR_INVALID_PARAMETER);
    count = used;
  }
  size_t entry = usage == DIB_PAL_COLORS ? 2 : (core ? 3 : 4);
  if (d.bpp <= 8) {
    d.colors.resize(count);
    Palette *pal = dc != nullptr ? dc_palette(*dc) : nullptr;
    for (size_t i = 0; i < count; ++i) {
      const uint8_t *e = table + i * entry;
      if (usage == DIB_PAL_COLORS) {
        WORD index;
        std::memcpy(&index, e, 2);
        if (pal != nullptr && index < pal->entries.size()) {
          const PALETTEENTRY &pe = pal->entries[index];
          d.colors[i] = entry_rgb(pe);
        } else {
          d.colors[i] = 0;
        }
      } else {
        d.colors[i] = (static_cast<uint32_t>(e[2]) << 16) | (e[1] << 8) | e[0];
      }
    }
  }
  d.header_size += count * entry;
  return true;
}

void dib_decode_row(const DibInfo &d, const uint8_t *row, int32_t x0, int32_t x1, uint32_t *out) {
  const size_t n = d.colors.size();
  auto color = [&](uint32_t i) { return i < n ? d.colors[i] : 0u; };
  switch (d.bpp) {
    case 1:
      for (int32_t x = x0; x < x1; ++x) *out++ = color((row[x >> 3] >> (7 - (x & 7))) & 1);
      break;
    case 4:
      for (int32_t x = x0; x < x1; ++x) *out++ = color((x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4));
      break;
    case 8:
      for (int32_t x = x0; x < x1; ++x) *out++ = color(row[x]);
      break;
    case 16:
      for (int32_t x = x0; x < x1; ++x) *out++ = masked_pixel(row[2 * x] | (row[2 * x + 1] << 8), d);
      break;
    case 24:
      for (int32_t x = x0; x < x1; ++x) {
        const uint8_t *p = row + 3 * x;
        *out++ = (static_cast<uint32_t>(p[2]) << 16) | (p[1] << 8) | p[0];
      }
      break;
    case 32:
      if (d.masks[0] == 0xFF0000 && d.masks[1] == 0xFF00 && d.masks[2] == 0xFF) {
        for (int32_t x = x0; x < x1; ++x) {
          uint32_t v;
          std::memcpy(&v, row + 4 * x, 4);
          *out++ = v & 0xFFFFFF;
        }
      } else {
        for (int32_t x = x0; x < x1; ++x) {
          uint32_t v;
          std::memcpy(&v, row + 4 * x, 4);
          *out++ = masked_pixel(v, d);
        }
      }
      break;
  }
}

namespace {

// Run-length coded rows, bottom row first. Pixels the codes skip keep
// colour 0; codes are never read past the coded size.
void decode_rle(const DibInfo &d, const uint8_t *data, std::vector<uint32_t> &out) {
  const size_t n = d.image_size;
  const bool four = d.bpp == 4;
  auto color = [&](uint32_t i) { return i < d.colors.size() ? d.colors[i] : 0u; };
  int64_t x = 0, r = 0;
  auto put = [&](uint32_t index) {
    if (x >= 0 && x < d.width && r >= 0 && r < d.height)
      out[static_cast<size_t>(d.height - 1 - r) * d.width + x] = color(index);
    ++x;
  };
  size_t i = 0;
  while (i + 1 < n && r < d.height) {
    uint8_t count = data[i], value = data[i + 1];
    i += 2;
    if (count > 0) {
      for (int k = 0; k < count; ++k) put(four ? ((k & 1) ? (value & 0x0F) : (value >> 4)) : value);
      continue;
    }
    if (value == 0) {
      x = 0;
      ++r;
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      if (i + 1 >= n) break;
      x += data[i];
      r += data[i + 1];
      i += 2;
    } else {
      size_t bytes = four ? (value + 1u) / 2 : value;
      if (i + bytes > n) break;
      for (int k = 0; k < value; ++k) {
        uint8_t b = data[i + (four ? k / 2 : k)];
        put(four ? ((k & 1) ? (b & 0x0F) : (b >> 4)) : b);
      }
      i += bytes + (bytes & 1);
    }
  }
}

}  // namespace

bool dib_decode(const DibInfo &d, const void *bits, std::vector<uint32_t> &out) {
  if (bits == nullptr) return fail(ERROR_INVALID_PARAMETER);
  out.assign(static_cast<size_t>(d.width) * d.height, d.colors.empty() ? 0u : d.colors[0]);
  const uint8_t *data = static_cast<const uint8_t *>(bits);
  if (d.compression == BI_RLE8 || d.compression == BI_RLE4) {
    decode_rle(d, data, out);
    return true;
  }
  for (int32_t y = 0; y < d.height; ++y) {
    int32_t stored = d.top_down ? y : d.height - 1 - y;
    dib_decode_row(d, data + static_cast<size_t>(stored) * d.stride, 0, d.width, out.data() + static_cast<size_t>(y) * d.width);
  }
  return true;
}

uint32_t IndexMap::index_of(uint32_t rgb) {
  auto hit = cache_.find(rgb);
  if (hit != cache_.end()) return hit->second;
  uint32_t best = 0;
  int best_d = 1 << 30;
  for (size_t i = 0; i < colors_.size(); ++i) {
    uint32_t c = colors_[i];
    int dr = static_cast<int>((c >> 16) & 0xFF) - static_cast<int>((rgb >> 16) & 0xFF);
    int dg = static_cast<int>((c >> 8) & 0xFF) - static_cast<int>((rgb >> 8) & 0xFF);
    int db = static_cast<int>(c & 0xFF) - static_cast<int>(rgb & 0xFF);
    int dist = dr * dr + dg * dg + db * db;
    if (dist < best_d) {
      best_d = dist;
      best = static_cast<uint32_t>(i);
      if (dist == 0) break;
    }
  }
  cache_[rgb] = best;
  return best;
}

void dib_encode_row(const DibInfo &d, const uint32_t *px, int32_t width, uint8_t *out, IndexMap &map) {
  std::memset(out, 0, d.stride);
  switch (d.bpp) {
    case 1:
      for (int32_t x = 0; x < width; ++x)
        if (map.index_of(px[x]) & 1) out[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
      break;
    case 4:
      for (int32_t x = 0; x < width; ++x) {
        uint8_t v = static_cast<uint8_t>(map.index_of(px[x]) & 0x0F);
        out[x >> 1] |= (x & 1) ? v : static_cast<uint8_t>(v << 4);
      }
      break;
    case 8:
      for (int32_t x = 0; x < width; ++x) out[x] = static_cast<uint8_t>(map.index_of(px[x]));
      break;
    case 16:
    case 32:
      for (int32_t x = 0; x < width; ++x) {
        uint32_t v = 0;
        for (int i = 0; i < 3; ++i) {
          uint32_t c = (px[x] >> (16 - 8 * i)) & 0xFF;
          uint32_t bits = static_cast<uint32_t>(d.bits[i]);
          uint32_t scaled = bits >= 8 ? (c << (bits - 8)) : (c >> (8 - bits));
          v |= (scaled << d.shift[i]) & d.masks[i];
        }
        if (d.bpp == 16) {
          out[2 * x] = static_cast<uint8_t>(v);
          out[2 * x + 1] = static_cast<uint8_t>(v >> 8);
        } else {
          std::memcpy(out + 4 * x, &v, 4);
        }
      }
      break;
    case 24:
      for (int32_t x = 0; x < width; ++x) {
        out[3 * x] = static_cast<uint8_t>(px[x]);
        out[3 * x + 1] = static_cast<uint8_t>(px[x] >> 8);
        out[3 * x + 2] = static_cast<uint8_t>(px[x] >> 16);
      }
      break;
  }
}

namespace {

// The format of a section, from its own records (never from memory behind
// its header copy).
DibInfo section_info(const DibSection &s) {
  DibInfo d;
  d.width = s.header.biWidth;
  d.top_down = s.header.biHeight < 0;
  d.height = d.top_down ? -s.header.biHeight : s.header.biHeight;
  d.bpp = s.header.biBitCount;
  d.compression = s.header.biCompression;
  d.stride = static_cast<size_t>(s.stride);
  d.image_size = s.size;
  d.colors = s.colors;
  for (int i = 0; i < 3; ++i) set_mask(d, i, s.masks[i]);
  return d;
}

}  // namespace

void dib_import(Bitmap &bm) {
  DibInfo d = section_info(*bm.dib);
  std::vector<uint32_t> px;
  if (!dib_decode(d, bm.dib->bits, px)) return;
  bm.img.px.swap(px);
}

void dib_export(Bitmap &bm) {
  DibInfo d = section_info(*bm.dib);
  IndexMap map(d.colors);
  for (int32_t y = 0; y < d.height; ++y) {
    int32_t stored = d.top_down ? y : d.height - 1 - y;
    dib_encode_row(d, bm.img.row(y), d.width, bm.dib->bits + static_cast<size_t>(stored) * d.stride, map);
  }
}

}  // namespace plat::gdi

using namespace plat;
using namespace plat::gdi;

namespace {

// The DIB depth that carries a bitmap's pixels without loss.
int native_depth(const Bitmap &bm) {
  if (bm.dib) return bm.dib->header.biBitCount;
  if (bm.img.format == Format::Mono) return 1;
  return bm.bpp <= 8 && bm.img.format == Format::Pal8 ? 8 : 32;
}

// The colour table GetDIBits writes for a depth of 8 bits or less.
std::vector<uint32_t> output_table(DC &dc, const Bitmap &bm, int bpp) {
  if (bpp == 1) return {0x000000, 0xFFFFFF};
  if (bpp == 4) return std::vector<uint32_t>(kVga16, kVga16 + 16);
  if (bm.dib && bm.dib->header.biBitCount == 8 && bm.dib->colors.size() == 256) return bm.dib->colors;
  std::vector<uint32_t> table(256, 0);
  Palette *pal = dc_palette(dc);
  if (pal != nullptr && pal->handle != stock(DEFAULT_PALETTE)) {
    for (size_t i = 0; i < pal->entries.size() && i < 256; ++i) {
      table[i] = entry_rgb(pal->entries[i]);
    }
  } else {
    std::copy(system_palette(), system_palette() + 256, table.begin());
  }
  return table;
}

void store_pixels(Bitmap &bm, int32_t y, const uint32_t *src, int32_t width) {
  uint32_t *row = bm.img.row(y);
  Format f = bm.img.format;
  for (int32_t x = 0; x < width; ++x) row[x] = f == Format::Rgb ? src[x] : pixel_of(f, src[x]).rgb;
}

}  // namespace

int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT usage) {
  GDI_LOCK;
  DC *dc = get_dc(hdc);
  Bitmap *bm = get_bitmap(bitmap);
  if (dc == nullptr || bm == nullptr) return 0;
  if (info == nullptr || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) ||
      (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  BITMAPINFOHEADER &h = info->bmiHeader;
  const int32_t width = bm->img.width, height = bm->img.height;
  if (h.biBitCount == 0) {
    if (bits != nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    int depth = native_depth(*bm);
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(depth);
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(((width * depth + 31) / 32) * 4 * height);
    h.biClrUsed = 0;
    h.biClrImportant = 0;
    return height > 0 ? height : 1;
  }
  if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  bool top_down = h.biHeight < 0;
  h.biWidth = width;
  h.biHeight = top_down ? -height : height;
  h.biPlanes = 1;
  if (h.biCompression == BI_BITFIELDS && h.biSize == sizeof(BITMAPINFOHEADER)) {
    DWORD *m = reinterpret_cast<DWORD *>(info->bmiColors);
    if (m[0] == 0 && m[1] == 0 && m[2] == 0) {
      if (h.biBitCount == 16) {
        m[0] = 0xF800;
        m[1] = 0x07E0;
        m[2] = 0x001F;
      } else {
        m[0] = 0xFF0000;
        m[1] = 0x00FF00;
        m[2] = 0x0000FF;
      }
    }
  }
  DibInfo d;
  if (width <= 0 || height <= 0 || !dib_parse_format(&h, d)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  h.biSizeImage = static_cast<DWORD>(d.image_size);
  h.biClrUsed = 0;
  h.biClrImportant = 0;
  if (d.bpp <= 8) {
    d.colors = output_table(*dc, *bm, d.bpp);
    for (size_t i = 0; i < d.colors.size(); ++i) {
      if (usage == DIB_PAL_COLORS) {
        reinterpret_cast<WORD *>(info->bmiColors)[i] = static_cast<WORD>(i);
      } else {
        RGBQUAD &q = info->bmiColors[i];
        q.rgbRed = static_cast<BYTE>(d.colors[i] >> 16);
        q.rgbGreen = static_cast<BYTE>(d.colors[i] >> 8);
        q.rgbBlue = static_cast<BYTE>(d.colors[i]);
        q.rgbReserved = 0;
      }
    }
  }
  if (bits == nullptr) return height;
  if (bm->dib) dib_import(*bm);
  IndexMap map(d.colors);
  uint8_t *out = static_cast<uint8_t *>(bits);
  int copied = 0;
  for (uint64_t k = start; k < static_cast<uint64_t>(start) + lines && k < static_cast<uint64_t>(height); ++k) {
    int32_t y = top_down ? static_cast<int32_t>(k) : height - 1 - static_cast<int32_t>(k);
    dib_encode_row(d, bm->img.row(y), width, out + (k - start) * d.stride, map);
    ++copied;
  }
  return copied;
}

int SetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, const void *bits, const BITMAPINFO *info,
              UINT usage) {
  GDI_LOCK;
  DC *dc = hdc != nullptr ? get_dc(hdc) : nullptr;
  if (hdc != nullptr && dc == nullptr) return 0;
  Bitmap *bm = get_bitmap(bitmap);
  if (bm == nullptr) return 0;
  DibInfo d;
  if (!dib_parse(info, usage, dc, d) || bits == nullptr) {
    if (bits == nullptr) SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (bm->dib) dib_import(*bm);
  const int32_t width = std::min(d.width, bm->img.width);
  int copied = 0;
  if (d.compression == BI_RLE8 || d.compression == BI_RLE4) {
    std::vector<uint32_t> px;
    if (!dib_decode(d, bits, px)) return 0;
    for (int32_t y = 0; y < d.height && y < bm->img.height; ++y) {
      int32_t from_bottom = d.height - 1 - y;
      int32_t target = bm->img.height - 1 - from_bottom;
      if (target < 0) continue;
      store_pixels(*bm, target, px.data() + static_cast<size_t>(y) * d.width, width);
      ++copied;
    }
  } else {
    std::vector<uint32_t> row(static_cast<size_t>(d.width));
    const uint8_t *data = static_cast<const uint8_t *>(bits);
    for (uint64_t k = start; k < static_cast<uint64_t>(start) + lines && k < static_cast<uint64_t>(d.height); ++k) {
      int32_t y = d.top_down ? static_cast<int32_t>(k) : bm->img.height - 1 - static_cast<int32_t>(k);
      if (y < 0 || y >= bm->img.height) continue;
      dib_decode_row(d, data + (k - start) * d.stride, 0, d.width, row.data());
      store_pixels(*bm, y, row.data(), width);
      ++copied;
    }
  }
  if (bm->dib) dib_export(*bm);
  return copied;
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER *header, DWORD init, const void *bits,
                       const BITMAPINFO *info, UINT usage) {
  GDI_LOCK;
  DC *dc = hdc != nullptr ? get_dc(hdc) : nullptr;
  if (hdc != nullptr && dc == nullptr) return nullptr;
  if (header == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  int64_t width, height;
  if (header->biSize == sizeof(BITMAPCOREHEADER)) {
    auto *c = reinterpret_cast<const BITMAPCOREHEADER *>(header);
    width = c->bcWidth;
    height = c->bcHeight;
  } else if (header->biSize >= sizeof(BITMAPINFOHEADER)) {
    width = header->biWidth;
    height = header->biHeight < 0 ? -static_cast<int64_t>(header->biHeight) : header->biHeight;
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (width <= 0 || height <= 0 || width > (1 << 16) || height > (1 << 16)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Without a DC the bitmap is monochrome, as the system makes it.
  Format format = dc != nullptr ? dc_format(*dc) : Format::Mono;
  int bpp = format == Format::Mono ? 1 : (format == Format::Pal8 ? 8 : 32);
  if ((init & CBM_INIT) != 0) {
    DibInfo d;
    if (bits == nullptr || !dib_parse(info, usage, dc, d)) {
      if (bits == nullptr) SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
  }
  HBITMAP hbm = make_bitmap(static_cast<int32_t>(width), static_cast<int32_t>(height), format, bpp);
  if (hbm == nullptr) return nullptr;
  if ((init & CBM_INIT) != 0) {
    int32_t lines = info->bmiHeader.biSize == sizeof(BITMAPCOREHEADER)
                        ? reinterpret_cast<const BITMAPCOREHEADER *>(info)->bcHeight
                        : static_cast<int32_t>(std::min<int64_t>(std::llabs(static_cast<int64_t>(info->bmiHeader.biHeight)), INT32_MAX));
    if (SetDIBits(hdc, hbm, 0, static_cast<UINT>(lines), bits, info, usage) == 0) {
      DeleteObject(hbm);
      return nullptr;
    }
  }
  return hbm;
}

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO *info, UINT usage, void **bits, HANDLE section, DWORD offset) {
  GDI_LOCK;
  (void)offset;
  if (bits != nullptr) *bits = nullptr;
  DC *dc = hdc != nullptr ? get_dc(hdc) : nullptr;
  if (hdc != nullptr && dc == nullptr) return nullptr;
  DibInfo d;
  if (section != nullptr) {  // file mappings do not exist here
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!dib_parse(info, usage, dc, d)) return nullptr;
  if (d.compression != BI_RGB && d.compression != BI_BITFIELDS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto s = std::make_unique<DibSection>();
  s->bits = static_cast<uint8_t *>(std::calloc(d.image_size, 1));
  if (s->bits == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  s->size = d.image_size;
  s->stride = static_cast<int>(d.stride);
  BITMAPINFOHEADER &h = s->header;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = d.width;
  h.biHeight = d.top_down ? -d.height : d.height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(d.bpp);
  h.biCompression = d.compression;
  h.biSizeImage = static_cast<DWORD>(d.image_size);
  h.biClrUsed = d.bpp <= 8 ? static_cast<DWORD>(d.colors.size()) : 0;
  s->colors = d.colors;
  std::memcpy(s->masks, d.masks, sizeof s->masks);
  HBITMAP hbm = make_bitmap(d.width, d.height, Format::Rgb, d.bpp);
  if (hbm == nullptr) return nullptr;
  Bitmap *bm = get_bitmap(hbm);
  uint8_t *raw = s->bits;
  bm->dib = std::move(s);
  dib_import(*bm);
  if (bits != nullptr) *bits = raw;
  return hbm;
}
