// The BMP writer (see bmpwrite.h). The callers own the pixels; this file
// only lays them out and writes them.
#include "platform/internal/bmpwrite.h"

#include <cstdio>
#include <vector>

#include "platform/internal/lebytes.h"

namespace plat {

namespace {

// Dots per metre, rounded, as the info header gives the resolution.
uint32_t dots_per_metre(int dpi) { return static_cast<uint32_t>((dpi * 10000 + 127) / 254); }

}  // namespace

bool write_bmp24(const char *path, const uint32_t *pixels, int32_t width, int32_t height, int dpi_x, int dpi_y) {
  if (path == nullptr || width < 0 || height < 0) return false;
  const size_t stride = ((static_cast<size_t>(width) * 3 + 3) / 4) * 4;
  const size_t image = stride * static_cast<size_t>(height);
  std::vector<uint8_t> out;
  out.reserve(54 + image);
  put16(out, 0x4D42);  // "BM"
  put32(out, static_cast<uint32_t>(54 + image));
  put32(out, 0);
  put32(out, 54);
  put32(out, 40);
  put32(out, static_cast<uint32_t>(width));
  put32(out, static_cast<uint32_t>(height));
  put16(out, 1);   // planes
  put16(out, 24);  // bits per pixel
  put32(out, 0);   // BI_RGB
  put32(out, static_cast<uint32_t>(image));
  put32(out, dots_per_metre(dpi_x));
  put32(out, dots_per_metre(dpi_y));
  put32(out, 0);  // colours used
  put32(out, 0);  // colours important
  out.resize(54 + image, 0);
  for (int32_t y = 0; y < height; ++y) {
    uint8_t *row = out.data() + 54 + static_cast<size_t>(height - 1 - y) * stride;
    const uint32_t *in = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int32_t x = 0; x < width; ++x) {
      row[3 * x] = static_cast<uint8_t>(in[x]);
      row[3 * x + 1] = static_cast<uint8_t>(in[x] >> 8);
      row[3 * x + 2] = static_cast<uint8_t>(in[x] >> 16);
    }
  }
  std::FILE *f = std::fopen(path, "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace plat
