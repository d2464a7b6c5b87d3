// A window's menu bar in its non-client area: one row of SM_CYMENU pixels
// between the caption and the client area, items laid out from the left,
// those from the first right-justified one on against the right edge; the
// item under a point; drawing the bar (the item the tracking loop
// highlights is drawn raised, or sunken while its popup is open).
#include <algorithm>

#include "platform/user/menu.h"
#include "platform/user/menudraw.h"
#include "platform/wingdi.h"

namespace plat::user {

namespace {

// What the tracking loop shows on the bar right now.
HWND g_hot_window = nullptr;
int g_hot_item = -1;
bool g_hot_open = false;

}  // namespace

void menu_bar_set_hot(HWND hwnd, int item, bool open) {
  g_hot_window = item >= 0 ? hwnd : nullptr;
  g_hot_item = item;
  g_hot_open = open;
}

RECT menu_bar_layout(Window *w) {
  RECT none{0, 0, 0, 0};
  if (w == nullptr || (w->style & WS_CHILD) || (w->style & WS_MINIMIZE)) return none;
  Menu *m = menu_get(reinterpret_cast<HMENU>(w->id));
  if (m == nullptr) return none;
  RECT bar = nc_layout(w).menu;
  if (IsRectEmpty(&bar)) return none;
  int height = bar.bottom - bar.top;
  HMENU handle = m->handle;
  HDC hdc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(hdc, menu_font());
  std::vector<MenuItem> items = m->items;
  std::vector<SIZE> sizes;
  for (const MenuItem &it : items) sizes.push_back(bar_item_size(hdc, w->handle, it));
  SelectObject(hdc, old);
  ReleaseDC(nullptr, hdc);
  if ((m = menu_get(handle)) == nullptr) return none;
  // Left-aligned items, then the right-justified ones from the right edge.
  size_t right_from = m->items.size();
  for (size_t i = 0; i < m->items.size(); ++i)
    if (m->items[i].type & MFT_RIGHTJUSTIFY) {
      right_from = i;
      break;
    }
  int x = bar.left;
  for (size_t i = 0; i < right_from && i < sizes.size(); ++i) {
    int cx = std::min(static_cast<int>(sizes[i].cx), std::max(0, static_cast<int>(bar.right) - x));
    m->items[i].rect = RECT{x, bar.top, x + cx, bar.bottom};
    x += cx;
  }
  int rx = bar.right;
  for (size_t i = m->items.size(); i-- > right_from;) {
    if (i >= sizes.size()) continue;
    int cx = std::min(static_cast<int>(sizes[i].cx), std::max(0, rx - x));
    m->items[i].rect = RECT{rx - cx, bar.top, rx, bar.bottom};
    rx -= cx;
  }
  m->size = SIZE{bar.right - bar.left, height};
  return bar;
}

int menu_bar_item_at(Window *w, POINT screen) {
  RECT bar = menu_bar_layout(w);
  if (IsRectEmpty(&bar)) return -1;
  Menu *m = menu_get(reinterpret_cast<HMENU>(w->id));
  RECT sr = screen_rect_of(w, true);
  POINT p{screen.x - sr.left, screen.y - sr.top};
  for (size_t i = 0; i < m->items.size(); ++i)
    if (!(m->items[i].type & MFT_SEPARATOR) && PtInRect(&m->items[i].rect, p)) return static_cast<int>(i);
  return -1;
}

void menu_bar_paint(Window *w, int) {
  if (w == nullptr) return;
  RECT bar = nc_layout(w).menu;
  if (IsRectEmpty(&bar)) return;
  HWND hwnd = w->handle;
  HDC hdc = GetWindowDC(hwnd);
  if (hdc == nullptr) return;
  nc_menu_bar_paint(w, hdc, bar);
  ReleaseDC(hwnd, hdc);
}

// The frame's hooks for the bar: one row of SM_CYMENU pixels for a window
// with a menu, and its drawing (the highlighted item from the tracking
// loop).
int nc_menu_bar_height(const Window *w, DWORD style, int) {
  if (style & WS_CHILD) return 0;
  return menu_get(reinterpret_cast<HMENU>(w->id)) != nullptr ? GetSystemMetrics(SM_CYMENU) : 0;
}

void nc_menu_bar_paint(Window *w, HDC hdc, const RECT &bar) {
  FillRect(hdc, &bar, GetSysColorBrush(COLOR_MENU));
  RECT laid = menu_bar_layout(w);
  if (IsRectEmpty(&laid)) return;
  HWND hwnd = w->handle;
  HMENU handle = reinterpret_cast<HMENU>(w->id);
  Menu *m = menu_get(handle);
  for (size_t i = 0; m != nullptr && i < m->items.size(); ++i) {
    bool hot = g_hot_window == hwnd && g_hot_item == static_cast<int>(i);
    draw_bar_item(hdc, hwnd, m, i, hot, hot && g_hot_open);
    m = menu_get(handle);
  }
}

}  // namespace plat::user
