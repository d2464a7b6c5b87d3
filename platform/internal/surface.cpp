// Surface storage.
#include "platform/internal/surface.h"

#include <algorithm>

namespace plat {

void Surface::resize(int32_t w, int32_t h, uint32_t fill) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  std::vector<uint32_t> next(static_cast<size_t>(w) * static_cast<size_t>(h), fill);
  int32_t keep_w = std::min(w, width), keep_h = std::min(h, height);
  for (int32_t y = 0; y < keep_h; ++y)
    std::copy_n(pixels.data() + static_cast<size_t>(y) * width, keep_w, next.data() + static_cast<size_t>(y) * w);
  pixels.swap(next);
  width = w;
  height = h;
  damage = Region(0, 0, w, h);
}

}  // namespace plat
