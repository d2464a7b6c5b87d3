// The screen: choice of the back end (headless or X11) at first use, the
// desktop's surface, presenting damaged surfaces, compositing the headless
// screen in z-order, and screenshots written as BMP files through their plat_
// entry points.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/internal/bmpwrite.h"
#include "platform/plat.h"
#include "platform/user/user.h"

namespace plat::user {

namespace {

// A program asked to show its windows on a display it cannot reach says so
// and ends, as X programs do, rather than running unseen on the headless
// screen (where a single-copy program would also keep a later copy from
// starting). Only the setting SCREEN=headless asks for that screen; without
// DISPLAY the screen is headless too. Nothing of the program's has run on
// the window layer yet, so it ends at once (its exit handlers would come
// back here).
const ScreenOps *choose() {
  std::string kind = plat_setting_get("SCREEN", "auto");
  const char *display = std::getenv("DISPLAY");
  bool want_x11 = kind == "x11" || (kind == "auto" && display != nullptr && *display != '\0');
  if (want_x11) {
    const ScreenOps *x = x11_screen_ops();
    if (x != nullptr && x->open()) return x;
    std::fprintf(stderr, "cannot open display %s\n", display != nullptr ? display : "");
    std::fflush(nullptr);
    std::_Exit(1);
  }
  headless_screen_ops.open();
  return &headless_screen_ops;
}

Surface &desk() {
  static Surface s;
  return s;
}

}  // namespace

const ScreenOps &screen() {
  static const ScreenOps *ops = choose();
  return *ops;
}

Surface *desktop_surface() {
  Surface &s = desk();
  int w = 0, h = 0;
  screen().size(&w, &h);
  if (s.width != w || s.height != h) s.resize(w, h, pixel_of(GetSysColor(COLOR_BACKGROUND)));
  return &s;
}

void present_all() {
  for (Window *t : top_levels())
    if (t->surface && !t->surface->damage.empty() && (t->style & WS_VISIBLE)) screen().present(t);
}

bool composite_screen(std::vector<uint32_t> *pixels, int *width, int *height) {
  Surface *d = desktop_surface();
  *width = d->width;
  *height = d->height;
  *pixels = d->pixels;
  auto tops = top_levels();
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    Window *t = *it;
    if (!(t->style & WS_VISIBLE) || !t->surface) continue;
    const Surface &s = *t->surface;
    for (int y = 0; y < s.height; ++y) {
      int sy = t->window_rect.top + y;
      if (sy < 0 || sy >= *height) continue;
      for (int x = 0; x < s.width; ++x) {
        int sx = t->window_rect.left + x;
        if (sx < 0 || sx >= *width) continue;
        (*pixels)[static_cast<size_t>(sy) * *width + sx] = s.pixels[static_cast<size_t>(y) * s.width + x];
      }
    }
  }
  return true;
}

// Screenshots are written at 72 dpi.
bool write_bmp(const char *path, const uint32_t *pixels, int width, int height) {
  if (width <= 0 || height <= 0) return false;
  return write_bmp24(path, pixels, width, height, 72, 72);
}

}  // namespace plat::user

using namespace plat::user;
using plat::Region;
using plat::RegionOp;

const char *plat_screen_kind(void) { return screen().name; }

BOOL plat_write_screen_bmp(const char *path) {
  desktop();
  present_all();
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  if (!screen().read_screen(&pixels, &w, &h)) return FALSE;
  return write_bmp(path, pixels.data(), w, h) ? TRUE : FALSE;
}

BOOL plat_write_window_bmp(HWND hwnd, const char *path) {
  Window *w = win_get(hwnd);
  if (w == nullptr) return FALSE;
  Window *top = top_level_of(w);
  if (!top->surface) return FALSE;
  // A child window is cut out of its top-level window's surface.
  RECT r = screen_rect_of(w, true);
  RECT t = top->window_rect;
  OffsetRect(&r, -t.left, -t.top);
  int width = r.right - r.left, height = r.bottom - r.top;
  if (width <= 0 || height <= 0) return FALSE;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0);
  const plat::Surface &s = *top->surface;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int sx = r.left + x, sy = r.top + y;
      if (sx >= 0 && sy >= 0 && sx < s.width && sy < s.height)
        pixels[static_cast<size_t>(y) * width + x] = s.pixels[static_cast<size_t>(sy) * s.width + sx];
    }
  return write_bmp(path, pixels.data(), width, height) ? TRUE : FALSE;
}

DWORD plat_screen_pixel(int x, int y) {
  desktop();
  present_all();
  uint32_t pixel = 0;
  return screen().read_pixel(x, y, &pixel) ? pixel : 0xFFFFFFFFu;
}
