// Surface storage.
#include "platform/internal/surface.h"

#include <algorithm>
#include <cstring>

namespace plat {

void Surface::resize(int32_t w, int32_t h, uint32_t fill) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  if (blank && fill == blank_fill) {
    // Every pixel is fill wherever it lands; a larger buffer is made anew
    // rather than grown, which would copy the old pixels.
    const size_t size = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (size > pixels.capacity())
      std::vector<uint32_t>(size, fill).swap(pixels);
    else
      pixels.resize(size, fill);
    width = w;
    height = h;
    damage = Region(0, 0, w, h);
    return;
  }
  const bool from_nothing = pixels.empty();
  // The rows are moved within the one buffer: a window made and then sized
  // a pixel narrower and back must not copy and fill its whole surface.
  // Rows overlap where they move, so they are moved with memmove.
  const size_t old_w = static_cast<size_t>(width), new_w = static_cast<size_t>(w);
  const int32_t keep_h = std::min(h, height);
  const size_t keep_w = std::min(old_w, new_w);
  const size_t new_size = new_w * static_cast<size_t>(h);
  auto move_row = [this, old_w, new_w, keep_w](int32_t y) {
    const size_t at = static_cast<size_t>(y);
    if (keep_w > 0 && old_w != new_w)
      std::memmove(pixels.data() + at * new_w, pixels.data() + at * old_w, keep_w * sizeof(uint32_t));
  };
  if (new_w <= old_w) {
    // Rows move towards the start: top row first.
    for (int32_t y = 0; y < keep_h; ++y) move_row(y);
    pixels.resize(new_size, fill);
  } else {
    // Rows move towards the end: bottom row first, each new column filled.
    pixels.resize(std::max(pixels.size(), new_size), fill);
    for (int32_t y = keep_h - 1; y >= 0; --y) {
      move_row(y);
      uint32_t *row = pixels.data() + static_cast<size_t>(y) * new_w;
      std::fill(row + keep_w, row + new_w, fill);
    }
    pixels.resize(new_size);
  }
  // Rows below the old ones are new.
  if (h > keep_h)
    std::fill(pixels.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(keep_h) * new_w), pixels.end(),
              fill);
  width = w;
  height = h;
  damage = Region(0, 0, w, h);
  blank = from_nothing;
  blank_fill = fill;
}

}  // namespace plat
