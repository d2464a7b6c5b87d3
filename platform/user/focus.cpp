// Keyboard focus, window activation, enabling and the mouse capture, with
// the message pairs the system sends for each change:
//   focus:      WM_KILLFOCUS to the old window, then WM_SETFOCUS to the new;
//   activation: WM_NCACTIVATE and WM_ACTIVATE (WA_INACTIVE) to the old
//               window, WM_ACTIVATEAPP when the application itself gains or
//               loses activation, WM_NCACTIVATE and WM_ACTIVATE to the new
//               window, whose default processing then takes the focus;
//   enabling:   WM_CANCELMODE when disabled, then WM_ENABLE;
//   capture:    WM_CAPTURECHANGED to the window that loses it.
// The state is the process's: the toolkit runs its windows on one thread.
#include "platform/user/user.h"

namespace plat::user {

namespace {

HWND g_focus = nullptr;
HWND g_active = nullptr;
HWND g_capture = nullptr;

void send_activate_app(bool active, Window *skip) {
  std::vector<HWND> list;
  for (Window *t : top_levels())
    if (t != skip) list.push_back(t->handle);
  for (HWND h : list)
    if (Window *t = win_from_handle(h)) send(t, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
}

}  // namespace

HWND focus_window() {
  if (g_focus != nullptr && win_from_handle(g_focus) == nullptr) g_focus = nullptr;
  return g_focus;
}

HWND active_window() {
  if (g_active != nullptr && win_from_handle(g_active) == nullptr) g_active = nullptr;
  return g_active;
}

HWND capture_window() {
  if (g_capture != nullptr && win_from_handle(g_capture) == nullptr) g_capture = nullptr;
  return g_capture;
}

void set_active(Window *w, bool click, bool take_focus) {
  if (w != nullptr) w = top_level_of(w);
  Window *old = win_from_handle(active_window());
  if (w == old) {
    if (w != nullptr && take_focus && focus_window() == nullptr && !(w->style & WS_MINIMIZE)) set_focus(w);
    return;
  }
  WindowPin pin_new(w), pin_old(old);
  if (w != nullptr) {
    // The window comes to the top as it becomes active.
    auto &c = w->parent->children;
    if (!c.empty() && c.front() != w)
      set_window_pos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (!pin_new.alive()) return;
  }
  g_active = w != nullptr ? w->handle : nullptr;
  HWND new_handle = g_active;
  HWND old_handle = old != nullptr ? old->handle : nullptr;
  if (pin_old.alive()) {
    old->nc_active = false;
    send(old, WM_NCACTIVATE, FALSE, reinterpret_cast<LPARAM>(new_handle));
    if (pin_old.alive())
      send(old, WM_ACTIVATE, MAKELONG(WA_INACTIVE, (old->style & WS_MINIMIZE) ? 1 : 0),
           reinterpret_cast<LPARAM>(new_handle));
  }
  if (old == nullptr && w != nullptr) send_activate_app(true, nullptr);
  if (w == nullptr && old != nullptr) send_activate_app(false, nullptr);
  if (g_active != new_handle) return;  // a handler activated something else
  screen().activate(w);
  if (pin_new.alive()) {
    w->nc_active = true;
    send(w, WM_NCACTIVATE, TRUE, reinterpret_cast<LPARAM>(old_handle));
    if (pin_new.alive())
      send(w, WM_ACTIVATE, MAKELONG(click ? WA_CLICKACTIVE : WA_ACTIVE, (w->style & WS_MINIMIZE) ? 1 : 0),
           reinterpret_cast<LPARAM>(old_handle));
  }
  // The focus never stays in a window that is no longer active.
  Window *f = win_from_handle(focus_window());
  if (f != nullptr && (w == nullptr || top_level_of(f) != w)) set_focus(nullptr);
  (void)take_focus;
}

void set_focus(Window *w) {
  Window *old = win_from_handle(focus_window());
  if (w == old) return;
  WindowPin pin_new(w), pin_old(old);
  if (w != nullptr) {
    Window *top = top_level_of(w);
    if (win_from_handle(active_window()) != top) {
      set_active(top, false, false);
      if (!pin_new.alive()) return;
      old = win_from_handle(focus_window());
      if (w == old) return;
    }
  }
  HWND new_handle = w != nullptr ? w->handle : nullptr;
  HWND old_handle = old != nullptr ? old->handle : nullptr;
  g_focus = new_handle;
  if (old != nullptr && !old->destroyed) send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(new_handle), 0);
  if (w != nullptr && pin_new.alive() && g_focus == new_handle)
    send(w, WM_SETFOCUS, reinterpret_cast<WPARAM>(old_handle), 0);
}

void set_capture_internal(HWND hwnd) {
  HWND old = capture_window();
  g_capture = hwnd;
  screen().capture(win_from_handle(hwnd));
  if (old != nullptr && old != hwnd)
    if (Window *o = win_from_handle(old)) send(o, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
}

void window_going(Window *w) {
  WindowPin pin(w);
  Window *cap = win_from_handle(capture_window());
  if (cap != nullptr && is_descendant(w, cap)) set_capture_internal(nullptr);
  if (!pin.alive()) return;
  Window *f = win_from_handle(focus_window());
  if (f != nullptr && is_descendant(w, f) && !is_top_level(w)) set_focus(nullptr);
  if (!pin.alive()) return;
  if (is_top_level(w) && win_from_handle(active_window()) == w) {
    Window *next = nullptr;
    if (w->owner != nullptr && (w->owner->style & WS_VISIBLE) && !(w->owner->style & WS_DISABLED) && !w->owner->destroying)
      next = w->owner;
    for (Window *t : top_levels()) {
      if (next != nullptr) break;
      if (t != w && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED) && !(t->style & WS_MINIMIZE) && !t->destroying &&
          !(t->owner == w))
        next = t;
    }
    set_active(next, false, true);
  }
}

}  // namespace plat::user

using namespace plat::user;
using plat::Region;
using plat::RegionOp;

HWND SetFocus(HWND hwnd) {
  HWND old = focus_window();
  if (hwnd == nullptr) {
    set_focus(nullptr);
    return old;
  }
  Window *w = win_get(hwnd);
  if (w == nullptr) return nullptr;
  if (w->queue.get() != current_queue().get()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // A window inside a minimised or disabled top-level window cannot take
  // the focus.
  Window *top = top_level_of(w);
  if ((top->style & WS_DISABLED) || ((top->style & WS_MINIMIZE) && top != w)) return nullptr;
  set_focus(w);
  return old;
}

HWND GetFocus(void) { return focus_window(); }

HWND SetActiveWindow(HWND hwnd) {
  HWND old = active_window();
  if (hwnd == nullptr) {
    set_active(nullptr, false, false);
    return old;
  }
  Window *w = win_get(hwnd);
  if (w == nullptr) return nullptr;
  if (!is_top_level(w)) return old;
  set_active(w, false, true);
  return old;
}

HWND GetActiveWindow(void) { return active_window(); }

BOOL SetForegroundWindow(HWND hwnd) {
  Window *w = win_get(hwnd);
  if (w == nullptr) return FALSE;
  set_active(top_level_of(w), false, true);
  return TRUE;
}

HWND GetForegroundWindow(void) { return active_window(); }

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window *w = win_get(hwnd);
  if (w == nullptr) return FALSE;
  WindowPin pin(w);
  BOOL was_disabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  if (enable && was_disabled) {
    w->style &= ~WS_DISABLED;
    send(w, WM_ENABLE, TRUE, 0);
  } else if (!enable && !was_disabled) {
    send(w, WM_CANCELMODE, 0, 0);
    if (!pin.alive()) return was_disabled;
    w->style |= WS_DISABLED;
    if (focus_window() == hwnd) set_focus(nullptr);
    if (capture_window() == hwnd) set_capture_internal(nullptr);
    if (!pin.alive()) return was_disabled;
    send(w, WM_ENABLE, FALSE, 0);
  }
  return was_disabled;
}

HWND SetCapture(HWND hwnd) {
  HWND old = capture_window();
  Window *w = win_get(hwnd);
  if (w == nullptr) return nullptr;
  if (old == hwnd) return old;
  set_capture_internal(hwnd);
  return old;
}

BOOL ReleaseCapture(void) {
  if (capture_window() != nullptr) set_capture_internal(nullptr);
  return TRUE;
}

HWND GetCapture(void) { return capture_window(); }

BOOL FlashWindow(HWND hwnd, BOOL invert) {
  Window *w = win_get(hwnd);
  if (w == nullptr) return FALSE;
  BOOL was = w->nc_active ? TRUE : FALSE;
  if (invert) send(w, WM_NCACTIVATE, !w->nc_active, 0);
  return was;
}
