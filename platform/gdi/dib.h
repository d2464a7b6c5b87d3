// Device-independent bitmaps: reading a caller's BITMAPINFO (checked before
// any pixel is touched), decoding its rows into 0x00RRGGBB pixels and
// encoding pixels back into rows of 1, 4, 8, 16, 24 or 32 bits.
#ifndef PLATFORM_GDI_DIB_H
#define PLATFORM_GDI_DIB_H

#include <unordered_map>

#include "platform/gdi/gdi.h"

namespace plat::gdi {

struct DibInfo {
  int32_t width = 0;
  int32_t height = 0;  // always positive
  bool top_down = false;
  int bpp = 0;
  DWORD compression = BI_RGB;
  size_t stride = 0;       // bytes per row, padded to 4
  size_t image_size = 0;   // bytes of pixel data: stride x height, or the coded size
  size_t header_size = 0;  // header and colour table as they lie in a packed DIB
  std::vector<uint32_t> colors;
  DWORD masks[3] = {0, 0, 0};
  int shift[3] = {0, 0, 0};
  int bits[3] = {0, 0, 0};
};

// Reads and checks a BITMAPINFO (or BITMAPCOREHEADER); DIB_PAL_COLORS
// tables are resolved through the DC's palette. False, with the last error
// set, for anything that is not a well-formed picture this layer can read.
bool dib_parse(const BITMAPINFO *info, UINT usage, DC *dc, DibInfo &out);
// The same for a header that describes a format to produce (GetDIBits,
// CreateDIBSection): colour tables are not needed.
bool dib_parse_format(const BITMAPINFOHEADER *header, DibInfo &out);

// All rows of the picture, top row first, into out (width x height). For
// run-length coded pictures the data is read no further than the coded size.
bool dib_decode(const DibInfo &dib, const void *bits, std::vector<uint32_t> &out);
// Pixels x0..x1 of one stored row of an uncompressed picture.
void dib_decode_row(const DibInfo &dib, const uint8_t *row, int32_t x0, int32_t x1, uint32_t *out);

// Picks the colour-table entry for a pixel: exact when present, else nearest.
class IndexMap {
 public:
  explicit IndexMap(const std::vector<uint32_t> &colors) : colors_(colors) {}
  uint32_t index_of(uint32_t rgb);

 private:
  const std::vector<uint32_t> &colors_;
  std::unordered_map<uint32_t, uint32_t> cache_;
};

// One row of width pixels into DIB format.
void dib_encode_row(const DibInfo &dib, const uint32_t *px, int32_t width, uint8_t *out, IndexMap &map);

// The standard 16-colour table.
extern const uint32_t kVga16[16];

}  // namespace plat::gdi

#endif
