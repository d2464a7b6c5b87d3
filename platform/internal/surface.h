// A pixel surface: what a top-level window, the desktop and the headless
// screen draw into. Pixels are 32-bit 0x00RRGGBB, rows top-down, no padding.
// The damage region collects what changed since the presenter (headless
// compositor or X11) last showed the surface. Whoever changes pixels adds
// their rectangle to the damage (add_damage): a surface nobody drew on is
// known to hold its fill alone.
#ifndef PLATFORM_INTERNAL_SURFACE_H
#define PLATFORM_INTERNAL_SURFACE_H

#include <cstdint>
#include <vector>

#include "platform/internal/region.h"

namespace plat {

struct Surface {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
  Region damage;

  Surface() = default;
  Surface(const Surface &) = default;
  Surface &operator=(const Surface &) = default;
  // Hands its pixel buffer on to the next surface made (one buffer is kept
  // for the process): windows that come and go reuse memory already mapped.
  ~Surface();

  // Resizes to w x h (negative sizes count as 0), keeping the overlapping
  // pixels; new pixels are fill. The whole surface is damaged.
  void resize(int32_t w, int32_t h, uint32_t fill = 0);
  uint32_t *row(int32_t y) { return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
  // True while every pixel holds blank_fill: made from nothing and not
  // drawn on since. Resizing such a surface with the same fill moves no
  // rows (a generated window is sized several times before it is drawn).
  bool blank = false;
  uint32_t blank_fill = 0;
  // Every drawing call adds its rectangle. Once the damage holds more than a
  // few rectangles it is kept as one bounding rectangle until it is presented, so
  // that adding stays cheap and the presenter copies one rectangle rather
  // than thousands.
  void add_damage(const RECT &rect) {
    blank = false;
    if (coarse_damage && !damage.empty()) {
      if (rect.left >= rect.right || rect.top >= rect.bottom) return;
      const RECT b = damage.bounds();
      if (rect.left >= b.left && rect.top >= b.top && rect.right <= b.right && rect.bottom <= b.bottom) return;
      damage = Region(b.left < rect.left ? b.left : rect.left, b.top < rect.top ? b.top : rect.top,
                      b.right > rect.right ? b.right : rect.right,
                      b.bottom > rect.bottom ? b.bottom : rect.bottom);
      return;
    }
    damage |= Region(rect);
    coarse_damage = damage.rect_count() > kDamageRects;
    if (coarse_damage) damage = Region(damage.bounds());
  }
  static constexpr size_t kDamageRects = 32;
  bool coarse_damage = false;
};

}  // namespace plat

#endif
