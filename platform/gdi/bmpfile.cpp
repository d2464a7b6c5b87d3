// BMP files the graphics layer writes: printed pages, and pictures of
// memory bitmaps for tests and diagnostics (plat_write_bitmap_bmp). Always
// 24 bits per pixel, rows bottom-up and padded to four bytes.
#include <cstdio>

#include "platform/gdi/gdi.h"
#include "platform/plat.h"

namespace plat::gdi {

namespace {

void put16(std::vector<uint8_t> &v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}

void put32(std::vector<uint8_t> &v, uint32_t x) {
  put16(v, x & 0xFFFF);
  put16(v, x >> 16);
}

}  // namespace

bool write_bmp_file(const std::string &path, const Image &img, int dpi_x, int dpi_y) {
  size_t stride = ((static_cast<size_t>(img.width) * 3 + 3) / 4) * 4;
  size_t image = stride * img.height;
  std::vector<uint8_t> out;
  put16(out, 0x4D42);
  put32(out, static_cast<uint32_t>(54 + image));
  put32(out, 0);
  put32(out, 54);
  put32(out, 40);
  put32(out, static_cast<uint32_t>(img.width));
  put32(out, static_cast<uint32_t>(img.height));
  put16(out, 1);
  put16(out, 24);
  put32(out, BI_RGB);
  put32(out, static_cast<uint32_t>(image));
  put32(out, static_cast<uint32_t>((dpi_x * 10000 + 127) / 254));  // dots per metre, rounded
  put32(out, static_cast<uint32_t>((dpi_y * 10000 + 127) / 254));
  put32(out, 0);
  put32(out, 0);
  out.resize(54 + image, 0);
  for (int32_t y = 0; y < img.height; ++y) {
    uint8_t *row = out.data() + 54 + static_cast<size_t>(img.height - 1 - y) * stride;
    const uint32_t *in = img.row(y);
    for (int32_t x = 0; x < img.width; ++x) {
      row[3 * x] = static_cast<uint8_t>(in[x]);
      row[3 * x + 1] = static_cast<uint8_t>(in[x] >> 8);
      row[3 * x + 2] = static_cast<uint8_t>(in[x] >> 16);
    }
  }
  std::FILE *f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace plat::gdi

BOOL plat_write_bitmap_bmp(HBITMAP bitmap, const char *path) {
  using namespace plat::gdi;
  GDI_LOCK;
  Bitmap *bm = get_bitmap(bitmap);
  if (bm == nullptr || path == nullptr) return FALSE;
  if (bm->dib) dib_import(*bm);
  return write_bmp_file(path, bm->img, 96, 96) ? TRUE : FALSE;
}
