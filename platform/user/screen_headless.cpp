// The headless screen: windows live only in memory on a virtual screen of
// SCREEN_WIDTH x SCREEN_HEIGHT (1024 x 768 unless set). Presenting only
// forgets the damage; the screen's picture is composed on demand from the
// surfaces in z-order. Waiting means waiting for another thread's post.
#include <poll.h>
#include <unistd.h>

#include "platform/plat.h"
#include "platform/user/user.h"

namespace plat::user {

namespace {

int g_width = 1024, g_height = 768;

bool open() {
  long w = plat_setting_int("SCREEN_WIDTH", 1024);
  long h = plat_setting_int("SCREEN_HEIGHT", 768);
  g_width = w > 0 && w <= 16384 ? static_cast<int>(w) : 1024;
  g_height = h > 0 && h <= 16384 ? static_cast<int>(h) : 768;
  return true;
}

void size(int *w, int *h) {
  *w = g_width;
  *h = g_height;
}

void nothing(Window *) {}
void nothing_shown(Window *, bool) {}
void nothing_stack() {}
void present(Window *top) { top->surface->damage.clear(); }
void set_cursor(HCURSOR) {}
void warp(POINT) {}

bool wait(Queue *q, int timeout_ms) {
  if (q->wake_fd < 0) return false;
  // Posts from other threads are in the queue already; the wake only ends a
  // blocking wait, so a look without waiting has nothing to read.
  if (timeout_ms == 0) return false;
  pollfd p{q->wake_fd, POLLIN, 0};
  int rc = poll(&p, 1, timeout_ms);
  if (rc > 0) {
    uint64_t v;
    ssize_t n = read(q->wake_fd, &v, sizeof v);
    (void)n;
    return true;
  }
  return false;
}

bool read_screen(std::vector<uint32_t> *pixels, int *w, int *h) { return composite_screen(pixels, w, h); }

bool read_pixel(int x, int y, uint32_t *pixel) {
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  if (!composite_screen(&pixels, &w, &h) || x < 0 || y < 0 || x >= w || y >= h) return false;
  *pixel = pixels[static_cast<size_t>(y) * w + x] & 0xFFFFFFu;
  return true;
}

void beep() {}

}  // namespace

const ScreenOps headless_screen_ops = {
    .name = "headless",
    .open = open,
    .size = size,
    .window_created = nothing,
    .window_destroyed = nothing,
    .window_geometry = nothing,
    .window_shown = nothing_shown,
    .window_restacked = nothing_stack,
    .activate = nothing,
    .capture = nothing,
    .present = present,
    .set_cursor = set_cursor,
    .warp_pointer = warp,
    .set_title = nothing,
    .wait = wait,
    .read_screen = read_screen,
    .read_pixel = read_pixel,
    .beep = beep,
};

}  // namespace plat::user
