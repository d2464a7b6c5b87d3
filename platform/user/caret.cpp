// The caret: one per thread, owned by a window, shown when its hide count
// falls to zero. It is drawn by inverting its rectangle on the owner's
// surface within the owner's visible region, so drawing it twice restores
// the pixels; painting hides it around BeginPaint/EndPaint. It does not
// blink: a steady caret keeps screenshots and tests deterministic.
#include <algorithm>

#include "platform/internal/dcbridge.h"
#include "platform/user/user.h"

namespace plat::user {

namespace {

struct Caret {
  HWND owner = nullptr;
  POINT pos{0, 0};
  int width = 0;
  int height = 0;
  int hide_count = 1;
  bool drawn = false;
  UINT blink = 530;
} g_caret;

void invert() {
  plat::DrawTarget t;
  if (!plat::user_window_target(g_caret.owner, false, &t) || t.surface == nullptr) return;
  RECT r{t.origin.x + g_caret.pos.x, t.origin.y + g_caret.pos.y, t.origin.x + g_caret.pos.x + g_caret.width,
         t.origin.y + g_caret.pos.y + g_caret.height};
  Region area = Region::combine(t.clip, Region(r), RegionOp::And);
  area &= Region(0, 0, t.surface->width, t.surface->height);
  for (const RECT &a : area.rects()) {
    for (int y = a.top; y < a.bottom; ++y) {
      uint32_t *row = t.surface->row(y);
      for (int x = a.left; x < a.right; ++x) row[x] ^= 0x00FFFFFFu;
    }
    t.surface->add_damage(a);
  }
}

void draw(bool on) {
  if (g_caret.owner == nullptr || g_caret.drawn == on) return;
  invert();
  g_caret.drawn = on;
}

}  // namespace

void caret_window_gone(Window *w) {
  if (g_caret.owner == w->handle) g_caret = Caret{};
}

void caret_hide_for_paint(Window *w, bool hide) {
  if (g_caret.owner != w->handle) return;
  if (hide)
    draw(false);
  else if (g_caret.hide_count == 0)
    draw(true);
}

}  // namespace plat::user

using namespace plat::user;
using plat::Region;
using plat::RegionOp;

BOOL CreateCaret(HWND hwnd, HBITMAP, int width, int height) {
  Window *w = win_get(hwnd);
  if (w == nullptr) return FALSE;
  DestroyCaret();
  g_caret.owner = hwnd;
  g_caret.width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
  g_caret.height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
  g_caret.hide_count = 1;
  g_caret.drawn = false;
  return TRUE;
}

BOOL DestroyCaret(void) {
  if (g_caret.owner == nullptr) return FALSE;
  draw(false);
  UINT blink = g_caret.blink;
  g_caret = Caret{};
  g_caret.blink = blink;
  return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
  if (g_caret.owner == nullptr || (hwnd != nullptr && hwnd != g_caret.owner)) return FALSE;
  if (g_caret.hide_count > 0 && --g_caret.hide_count == 0) draw(true);
  return TRUE;
}

BOOL HideCaret(HWND hwnd) {
  if (g_caret.owner == nullptr || (hwnd != nullptr && hwnd != g_caret.owner)) return FALSE;
  if (g_caret.hide_count++ == 0) draw(false);
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  if (g_caret.owner == nullptr) return FALSE;
  bool on = g_caret.drawn;
  draw(false);
  g_caret.pos = POINT{x, y};
  if (on) draw(true);
  return TRUE;
}

BOOL GetCaretPos(LPPOINT point) {
  if (point == nullptr || g_caret.owner == nullptr) return FALSE;
  *point = g_caret.pos;
  return TRUE;
}

UINT GetCaretBlinkTime(void) { return g_caret.blink; }

BOOL SetCaretBlinkTime(UINT ms) {
  g_caret.blink = ms;
  return TRUE;
}
