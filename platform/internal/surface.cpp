// Surface storage.
#include "platform/internal/surface.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace plat {

namespace {

// The largest buffer of the surfaces that went. Made once and never freed:
// surfaces held by static objects may go after every static object.
struct Spare {
  std::mutex lock;
  std::vector<uint32_t> pixels;
};

Spare &spare() {
  static Spare *s = new Spare;
  return *s;
}

// A buffer of size pixels, all fill: the spare one when it is large enough
// (its memory is mapped already), else a new one.
void fresh_pixels(std::vector<uint32_t> &pixels, size_t size, uint32_t fill) {
  if (size > pixels.capacity()) {
    Spare &s = spare();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.pixels.capacity() >= size) s.pixels.swap(pixels);
  }
  if (size > pixels.capacity())
    std::vector<uint32_t>(size, fill).swap(pixels);
  else
    pixels.assign(size, fill);
}

}  // namespace

Surface::~Surface() {
  if (pixels.capacity() == 0) return;
  Spare &s = spare();
  std::lock_guard<std::mutex> guard(s.lock);
  if (pixels.capacity() > s.pixels.capacity()) s.pixels.swap(pixels);
}

void Surface::resize(int32_t w, int32_t h, uint32_t fill) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  const size_t size = static_cast<size_t>(w) * static_cast<size_t>(h);
  const bool from_nothing = pixels.empty();
  if (from_nothing || (blank && fill == blank_fill)) {
    // Every pixel is fill wherever it lands; a larger buffer is taken anew
    // rather than grown, which would copy the old pixels.
    if (from_nothing || size > pixels.capacity())
      fresh_pixels(pixels, size, fill);
    else
      pixels.resize(size, fill);
    width = w;
    height = h;
    damage = Region(0, 0, w, h);
    blank = true;
    blank_fill = fill;
    return;
  }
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
  blank = false;
}

}  // namespace plat
