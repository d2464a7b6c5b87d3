// Image files written byte by byte for the tests: icon and cursor files
// (bottom-up rows padded to four bytes, an opaque mask), BMP files, and the
// toolkit's big-endian image archives that hold them by type and name.
#ifndef TESTS_PONTAL_WIN32_ICNBYTES_H
#define TESTS_PONTAL_WIN32_ICNBYTES_H

#include <cstdint>
#include <string>
#include <vector>

namespace icnbytes {

using Bytes = std::vector<uint8_t>;

inline void be32(Bytes &b, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(v >> shift));
}
inline void le16(Bytes &b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void le32(Bytes &b, uint32_t v) {
  le16(b, v & 0xFFFF);
  le16(b, v >> 16);
}

// One image of an icon file: w x h pixels of bit count bpp. Colour pixels
// come from colourAt (for 24 and 32 bits an RGB value, else a palette
// index); the mask is clear (opaque) everywhere.
struct IconImage {
  int w, h, bpp;
  std::vector<uint32_t> palette;  // RGB values
  uint32_t (*colourAt)(int x, int y);
};

inline uint32_t row_bytes(int w, int bpp) {
  return static_cast<uint32_t>((w * bpp + 31) / 32 * 4);
}

inline void put_info_header(Bytes &b, int w, int h, int bpp) {
  le32(b, 40);
  le32(b, static_cast<uint32_t>(w));
  le32(b, static_cast<uint32_t>(h));
  le16(b, 1);
  le16(b, static_cast<uint32_t>(bpp));
  for (int i = 0; i < 6; ++i) le32(b, 0);  // compression .. colours important
}

// Bottom-up rows, each padded to four bytes, as icon and BMP files hold them.
inline void put_pixels(Bytes &b, int w, int h, int bpp, uint32_t (*colourAt)(int, int)) {
  for (int y = h - 1; y >= 0; --y) {
    Bytes row(row_bytes(w, bpp), 0);
    for (int x = 0; x < w; ++x) {
      const uint32_t v = colourAt(x, y);
      if (bpp >= 24) {
        const size_t at = static_cast<size_t>(x) * (bpp / 8);
        row[at] = static_cast<uint8_t>(v);            // blue
        row[at + 1] = static_cast<uint8_t>(v >> 8);   // green
        row[at + 2] = static_cast<uint8_t>(v >> 16);  // red
      } else {
        const int bit = x * bpp;
        row[static_cast<size_t>(bit / 8)] |= static_cast<uint8_t>(v << (8 - bpp - bit % 8));
      }
    }
    b.insert(b.end(), row.begin(), row.end());
  }
}

inline void put_image(Bytes &b, const IconImage &img) {
  put_info_header(b, img.w, 2 * img.h, img.bpp);
  for (uint32_t rgb : img.palette) le32(b, rgb);  // RGBQUAD: blue, green, red, 0
  put_pixels(b, img.w, img.h, img.bpp, img.colourAt);
  b.insert(b.end(), static_cast<size_t>(row_bytes(img.w, 1)) * img.h, 0);  // mask: opaque
}

// An icon (type 1) or cursor (type 2) file holding the images in order.
inline Bytes icon_file(const std::vector<IconImage> &images, uint16_t type = 1, uint16_t hotX = 0,
                       uint16_t hotY = 0) {
  Bytes b;
  le16(b, 0);
  le16(b, type);
  le16(b, static_cast<uint32_t>(images.size()));
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
  for (const IconImage &img : images) {
    b.push_back(static_cast<uint8_t>(img.w));
    b.push_back(static_cast<uint8_t>(img.h));
    b.push_back(0);
    b.push_back(0);
    le16(b, type == 2 ? hotX : 1);
    le16(b, type == 2 ? hotY : static_cast<uint32_t>(img.bpp));
    Bytes one;
    put_image(one, img);
    le32(b, static_cast<uint32_t>(one.size()));
    le32(b, offset);
    offset += static_cast<uint32_t>(one.size());
  }
  for (const IconImage &img : images) put_image(b, img);
  return b;
}

// A BMP file of w x h 24-bit pixels.
inline Bytes bmp_file(int w, int h, uint32_t (*colourAt)(int, int)) {
  Bytes pixels;
  put_pixels(pixels, w, h, 24, colourAt);
  Bytes b{'B', 'M'};
  le32(b, 14 + 40 + static_cast<uint32_t>(pixels.size()));
  le32(b, 0);
  le32(b, 14 + 40);
  put_info_header(b, w, h, 24);
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

struct Entry {
  char type;
  std::string name;
  Bytes data;
};

inline Bytes archive(const std::vector<Entry> &entries) {
  Bytes b{0x0F, 0x0E, 0x0D, 0x0C};
  be32(b, static_cast<uint32_t>(entries.size()));
  for (const Entry &e : entries) {
    b.push_back(static_cast<uint8_t>(e.type));
    b.insert(b.end(), e.name.begin(), e.name.end());
    b.push_back(0);
    be32(b, static_cast<uint32_t>(e.data.size()));
    b.insert(b.end(), e.data.begin(), e.data.end());
  }
  return b;
}

}  // namespace icnbytes

#endif
