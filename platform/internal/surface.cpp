// Surface storage.
#include "platform/internal/surface.h"

#include <algorithm>

namespace plat {

void Surface::resize(int32_t w, int32_t h, uint32_t fill) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  // The rows are moved within the one buffer: a window made and then sized
  // a pixel narrower and back must not copy and fill its whole surface.
  const size_t oldW = static_cast<size_t>(width), newW = static_cast<size_t>(w);
  const int32_t keepH = std::min(h, height);
  const size_t keepW = std::min(oldW, newW);
  const size_t oldSize = pixels.size(), newSize = newW * static_cast<size_t>(h);
  if (newW <= oldW) {
    // Rows move towards the start: top row first.
    for (int32_t y = 0; y < keepH; ++y)
      std::copy_n(pixels.data() + static_cast<size_t>(y) * oldW, keepW, pixels.data() + static_cast<size_t>(y) * newW);
    pixels.resize(newSize, fill);
  } else {
    // Rows move towards the end: bottom row first, each new column filled.
    pixels.resize(std::max(oldSize, newSize), fill);
    for (int32_t y = keepH - 1; y >= 0; --y) {
      uint32_t *row = pixels.data() + static_cast<size_t>(y) * newW;
      std::copy_backward(pixels.data() + static_cast<size_t>(y) * oldW, pixels.data() + static_cast<size_t>(y) * oldW + keepW,
                         row + keepW);
      std::fill(row + keepW, row + newW, fill);
    }
    pixels.resize(newSize);
  }
  // Rows below the old ones are new.
  if (h > keepH) std::fill(pixels.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(keepH) * newW), pixels.end(), fill);
  width = w;
  height = h;
  damage = Region(0, 0, w, h);
}

}  // namespace plat
