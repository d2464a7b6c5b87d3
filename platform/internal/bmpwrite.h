// Writing pixels as a BMP file, the one format the platform writes pictures
// in (printed pages, bitmaps, screenshots): 24 bits per pixel, a 40-byte
// info header, rows bottom-up of blue, green, red, padded to four bytes.
#ifndef PLATFORM_INTERNAL_BMPWRITE_H
#define PLATFORM_INTERNAL_BMPWRITE_H

#include <cstdint>

namespace plat {

// Writes width x height pixels (0x00RRGGBB, rows top-down, no padding) to
// path with the resolution dpi_x, dpi_y; false when the file cannot be
// written whole.
bool write_bmp24(const char *path, const uint32_t *pixels, int32_t width, int32_t height, int dpi_x, int dpi_y);

}  // namespace plat

#endif
