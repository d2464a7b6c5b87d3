// BMP files the graphics layer writes: printed pages, and pictures of
// memory bitmaps for tests and diagnostics (plat_write_bitmap_bmp), laid out
// by the platform's one BMP writer (platform/internal/bmpwrite.h).
#include "platform/gdi/gdi.h"
#include "platform/internal/bmpwrite.h"
#include "platform/plat.h"

namespace plat::gdi {

bool write_bmp_file(const std::string &path, const Image &img, int dpi_x, int dpi_y) {
  return write_bmp24(path.c_str(), img.px.data(), img.width, img.height, dpi_x, dpi_y);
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
