// Window geometry and state: SetWindowPos with its WM_WINDOWPOSCHANGING /
// WM_NCCALCSIZE / WM_WINDOWPOSCHANGED protocol, ShowWindow with minimising,
// maximising and restoring, z-order, coordinate mapping, hit-testing of the
// window tree, placements and rectangle helpers.
//
// Rectangles are kept relative to the parent's client area (the screen for
// top-level windows). Top-level windows have surfaces of their own, so moving
// one repaints nothing; changes of size or of child windows repaint through
// the update regions of paint.cpp. A move only invalidates: frames and
// backgrounds are drawn when the windows are painted (BeginPaint), not at
// every move, so a layout that moves many windows erases each area once
// (every move behaves as with SWP_DEFERERASE).
#include <algorithm>
#include <atomic>

#include "platform/user/user.h"

namespace plat::user {

namespace {

// A private flag: the minimised or maximised state changed, so WM_SIZE and
// WM_MOVE are due even when the client rectangle kept its size.
constexpr UINT kStateChanged = 0x8000;

int width(const RECT &r) { return r.right - r.left; }
int height(const RECT &r) { return r.bottom - r.top; }


// The parent-client rectangle of w as seen in its parent's window
// coordinates (for invalidating what w uncovers).
void invalidate_parent_area(Window *w, const RECT &rect_in_parent_client) {
  Window *p = w->parent;
  if (p == nullptr) return;
  if (p == desktop()) return;  // top-level windows are composited
  Region r(rect_in_parent_client);
  redraw(p, &r, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void restack(Window *w, HWND after_handle) {
  Window *p = w->parent;
  if (p == nullptr) return;
  if (after_handle == HWND_TOPMOST) w->ex_style |= WS_EX_TOPMOST;
  if (after_handle == HWND_NOTOPMOST) w->ex_style &= ~WS_EX_TOPMOST;
  remove_child(p, w);
  if (after_handle == HWND_BOTTOM) {
    p->children.push_back(w);
  } else if (after_handle == HWND_TOP || after_handle == HWND_TOPMOST || after_handle == HWND_NOTOPMOST) {
    if (after_handle == HWND_TOPMOST || (w->ex_style & WS_EX_TOPMOST))
      p->children.insert(p->children.begin(), w);
    else
      insert_child(p, w, nullptr);
  } else {
    Window *after = win_from_handle(after_handle);
    if (after == nullptr || after->parent != p)
      insert_child(p, w, nullptr);
    else
      insert_child(p, w, after);
  }
  // Owned windows stay above their owner.
  if (p == desktop()) {
    std::vector<Window *> owned;
    for (Window *t : p->children)
      if (t->owner == w) owned.push_back(t);
    for (Window *o : owned) {
      remove_child(p, o);
      auto it = std::find(p->children.begin(), p->children.end(), w);
      p->children.insert(it, o);
    }
  }
  tree_changed(w);
}

bool in_zorder_place(Window *w, HWND after_handle) {
  Window *p = w->parent;
  if (p == nullptr) return true;
  auto &c = p->children;
  auto it = std::find(c.begin(), c.end(), w);
  if (after_handle == HWND_TOP) return it == c.begin() || (p == desktop() && !(w->ex_style & WS_EX_TOPMOST) && ((*(it - 1))->ex_style & WS_EX_TOPMOST));
  if (after_handle == HWND_BOTTOM) return it + 1 == c.end();
  if (after_handle == HWND_TOPMOST) return (w->ex_style & WS_EX_TOPMOST) && it == c.begin();
  if (after_handle == HWND_NOTOPMOST) return !(w->ex_style & WS_EX_TOPMOST);
  Window *after = win_from_handle(after_handle);
  if (after == w) return true;
  return after != nullptr && it != c.begin() && *(it - 1) == after;
}

Window *next_to_activate(Window *going) {
  if (going->owner != nullptr && is_visible(going->owner) && !(going->owner->style & WS_DISABLED))
    return going->owner;
  for (Window *t : top_levels())
    if (t != going && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED) && !(t->style & WS_MINIMIZE) &&
        !is_descendant(going, t))
      return t;
  return nullptr;
}

RECT minimized_rect(Window *w) {
  if (w->min_pos.x != -1 || w->min_pos.y != -1) {
    return RECT{w->min_pos.x, w->min_pos.y, w->min_pos.x + GetSystemMetrics(SM_CXMINIMIZED),
                w->min_pos.y + GetSystemMetrics(SM_CYMINIMIZED)};
  }
  // Minimised windows line up along the bottom of their parent, left to
  // right, in the first free place.
  Window *p = w->parent;
  int cw = GetSystemMetrics(SM_CXMINIMIZED), ch = GetSystemMetrics(SM_CYMINIMIZED);
  int pw = width(p->client_rect), ph = height(p->client_rect);
  int spacing = cw + 2;
  for (int slot = 0;; ++slot) {
    int per_row = std::max(1, pw / spacing);
    int x = (slot % per_row) * spacing;
    int y = ph - ch - (slot / per_row) * (ch + 2);
    RECT r{x, y, x + cw, y + ch};
    bool taken = false;
    for (Window *s : p->children)
      if (s != w && (s->style & WS_MINIMIZE) && s->window_rect.left == r.left && s->window_rect.top == r.top) taken = true;
    if (!taken || y < 0) return r;
  }
}

}  // namespace

namespace {
// Counts the changes to windows' places, sizes, shown state, styles,
// parents and stacking; each change stamps its window, and its parent as
// one whose children changed. Atomic: windows of other threads' queues may
// change while one draws.
std::atomic<uint64_t> g_tree_generation{1};
}  // namespace

void tree_changed(Window *w) {
  const uint64_t now = g_tree_generation.fetch_add(1, std::memory_order_relaxed) + 1;
  if (w == nullptr) return;
  w->changed_at = now;
  if (w->parent != nullptr) w->parent->children_changed_at = now;
}

uint64_t tree_generation() { return g_tree_generation.load(std::memory_order_relaxed); }

bool is_visible(const Window *w) {
  for (const Window *p = w; p != nullptr; p = p->parent)
    if (!(p->style & WS_VISIBLE)) return false;
  return true;
}

POINT client_origin_on_screen(const Window *w) {
  POINT pt{0, 0};
  for (const Window *p = w; p != nullptr; p = p->parent) {
    pt.x += p->client_rect.left;
    pt.y += p->client_rect.top;
  }
  return pt;
}

RECT screen_rect_of(const Window *w, bool whole) {
  RECT r = whole ? w->window_rect : w->client_rect;
  if (w->parent != nullptr) {
    POINT o = client_origin_on_screen(w->parent);
    OffsetRect(&r, o.x, o.y);
  }
  return r;
}

namespace {

// A maximised window puts its frame just off its parent's client area: the
// size it takes before WM_GETMINMAXINFO has its say.
POINT default_max_size(const Window *w) {
  const SIZE frame = frame_size(w->style, w->ex_style);
  const Window *p = w->parent != nullptr ? w->parent : desktop();
  return POINT{width(p->client_rect) + 2 * frame.cx, height(p->client_rect) + 2 * frame.cy};
}

}  // namespace

void get_min_max(Window *w, MINMAXINFO *mmi) {
  SIZE frame = frame_size(w->style, w->ex_style);
  *mmi = MINMAXINFO{};
  mmi->ptMaxSize = default_max_size(w);
  mmi->ptMaxPosition = POINT{-frame.cx, -frame.cy};
  mmi->ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  mmi->ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
  if (w->max_pos.x != -1 || w->max_pos.y != -1) mmi->ptMaxPosition = w->max_pos;
  send(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(mmi));
}

bool set_window_pos(Window *w, HWND after, int x, int y, int cx, int cy, UINT flags) {
  if (w == desktop()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  WindowPin pin(w);
  bool was_visible = (w->style & WS_VISIBLE) != 0;
  if (was_visible)
    flags &= ~SWP_SHOWWINDOW;
  else
    flags &= ~SWP_HIDEWINDOW;
  if (!is_top_level(w)) flags |= SWP_NOACTIVATE;
  cx = std::max(cx, 0);
  cy = std::max(cy, 0);
  RECT old_window = w->window_rect;
  RECT old_client = w->client_rect;
  if (!(flags & SWP_NOMOVE) && x == old_window.left && y == old_window.top) flags |= SWP_NOMOVE;
  if (!(flags & SWP_NOSIZE) && cx == width(old_window) && cy == height(old_window)) flags |= SWP_NOSIZE;
  if (!(flags & SWP_NOZORDER) && in_zorder_place(w, after)) flags |= SWP_NOZORDER;

  WINDOWPOS pos{w->handle, after, x, y, cx, cy, flags & ~kStateChanged};
  if (flags & SWP_NOMOVE) {
    pos.x = old_window.left;
    pos.y = old_window.top;
  }
  if (flags & SWP_NOSIZE) {
    pos.cx = width(old_window);
    pos.cy = height(old_window);
  }
  if (!(flags & SWP_NOSENDCHANGING)) {
    send(w, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    if (!pin.alive()) return false;
  }
  flags = (pos.flags & ~kStateChanged) | (flags & kStateChanged);
  RECT new_window = old_window;
  if (!(flags & SWP_NOMOVE)) OffsetRect(&new_window, pos.x - old_window.left, pos.y - old_window.top);
  if (!(flags & SWP_NOSIZE)) {
    new_window.right = new_window.left + std::max(pos.cx, 0);
    new_window.bottom = new_window.top + std::max(pos.cy, 0);
  }
  bool sized = width(new_window) != width(old_window) || height(new_window) != height(old_window);
  bool moved = new_window.left != old_window.left || new_window.top != old_window.top;
  RECT new_client = old_client;
  OffsetRect(&new_client, new_window.left - old_window.left, new_window.top - old_window.top);
  if (sized || (flags & SWP_FRAMECHANGED)) {
    NCCALCSIZE_PARAMS params{};
    params.rgrc[0] = new_window;
    params.rgrc[1] = old_window;
    params.rgrc[2] = old_client;
    params.lppos = &pos;
    w->window_rect = new_window;  // the procedure may read it back
    tree_changed(w);
    send(w, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
    if (!pin.alive()) return false;
    w->window_rect = old_window;
    tree_changed(w);
    new_client = params.rgrc[0];
  }
  if (new_client.left == old_client.left && new_client.top == old_client.top && !(flags & kStateChanged))
    flags |= SWP_NOCLIENTMOVE;
  if (width(new_client) == width(old_client) && height(new_client) == height(old_client) && !(flags & kStateChanged))
    flags |= SWP_NOCLIENTSIZE;

  bool top = is_top_level(w);
  bool redraw_ok = !(flags & SWP_NOREDRAW);
  // What this window uncovers in its parent is repainted there.
  if (!top && was_visible && redraw_ok && ((flags & SWP_HIDEWINDOW) || moved || sized))
    invalidate_parent_area(w, old_window);

  // A call that changes nothing (layouts move windows to where they are)
  // keeps every window's clip; restack counts its own changes.
  if (!EqualRect(&new_window, &w->window_rect) || !EqualRect(&new_client, &w->client_rect) ||
      (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)))
    tree_changed(w);
  w->window_rect = new_window;
  w->client_rect = new_client;
  if (!(flags & SWP_NOZORDER)) restack(w, after);
  if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
  if (flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;

  if (top && w->surface) {
    // A hidden window's pixels are made to its size when it is shown: a
    // window laid out before its first showing is sized several times.
    if ((sized || (flags & SWP_SHOWWINDOW)) && (w->style & WS_VISIBLE)) fit_surface(w);
    if (sized || moved) screen().window_geometry(w);
    if (!(flags & SWP_NOZORDER)) screen().window_restacked();
    if (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) screen().window_shown(w, (flags & SWP_SHOWWINDOW) != 0);
  }

  bool now_visible = is_visible(w);
  if (redraw_ok && now_visible) {
    if (flags & SWP_SHOWWINDOW) {
      redraw(w, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    } else if (sized && top && !(w->cls->style & (CS_HREDRAW | CS_VREDRAW))) {
      // Pixels that stayed are kept; the frame and the uncovered client
      // area repaint.
      Region nc(0, 0, width(new_window), height(new_window));
      RECT c = new_client;
      OffsetRect(&c, -new_window.left, -new_window.top);
      nc -= Region(c);
      w->update |= nc;
      set_erase_due(w, true);
      Region fresh(0, 0, width(new_client), height(new_client));
      fresh -= Region(0, 0, width(old_client), height(old_client));
      redraw(w, &fresh, RDW_INVALIDATE | RDW_ERASE);
      set_needs_paint(w);
    } else if (sized || (moved && !top) || (flags & SWP_FRAMECHANGED)) {
      UINT rdw = RDW_INVALIDATE | RDW_ERASE | RDW_FRAME;
      if (!top || (w->cls->style & (CS_HREDRAW | CS_VREDRAW)) || moved) rdw |= RDW_ALLCHILDREN;
      if ((flags & SWP_FRAMECHANGED) && !sized && !(moved && !top)) {
        Region nc(0, 0, width(new_window), height(new_window));
        RECT c = new_client;
        OffsetRect(&c, -new_window.left, -new_window.top);
        nc -= Region(c);
        w->update |= nc;
        set_erase_due(w, true);
        set_needs_paint(w);
      } else {
        redraw(w, nullptr, rdw);
      }
    } else if (!(flags & SWP_NOZORDER) && !top) {
      redraw(w, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }
  }

  if ((flags & SWP_SHOWWINDOW) && top && !(flags & SWP_NOACTIVATE)) {
    set_active(w, false, true);
    if (!pin.alive()) return true;
  }
  if (flags & SWP_HIDEWINDOW) {
    window_going(w);
    if (!pin.alive()) return true;
  }

  pos.x = new_window.left;
  pos.y = new_window.top;
  pos.cx = width(new_window);
  pos.cy = height(new_window);
  pos.flags = flags & ~kStateChanged;
  send(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  return true;
}

bool show_window(Window *w, int cmd) {
  WindowPin pin(w);
  bool was_visible = (w->style & WS_VISIBLE) != 0;
  bool top = is_top_level(w);
  enum { Keep, Minimize, Maximize, Restore } state = Keep;
  bool show = true, activate = false;
  switch (cmd) {
    case SW_HIDE: show = false; break;
    case SW_SHOWMINNOACTIVE:
    case SW_MINIMIZE:
    case SW_FORCEMINIMIZE: state = Minimize; break;
    case SW_SHOWMINIMIZED: state = Minimize; activate = true; break;
    case SW_SHOWMAXIMIZED: state = Maximize; activate = true; break;
    case SW_SHOWNA: break;
    case SW_SHOW: activate = true; break;
    case SW_SHOWNOACTIVATE: state = Restore; break;
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
    case SW_RESTORE: state = Restore; activate = true; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return false;
  }
  if (!top) activate = false;
  if (!show) {
    if (!was_visible) return false;
    send(w, WM_SHOWWINDOW, FALSE, 0);
    if (!pin.alive()) return true;
    Window *next = (top && win_from_handle(active_window()) == w) ? next_to_activate(w) : nullptr;
    set_window_pos(w, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!pin.alive()) return true;
    if (next != nullptr && !next->destroyed && active_window() == nullptr) set_active(next, false, true);
    return true;
  }

  if (state == Minimize && (w->style & WS_MINIMIZE)) state = Keep;
  if (state == Maximize && (w->style & WS_MAXIMIZE)) state = Keep;
  if (state == Restore && !(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) state = Keep;
  if (state == Restore && (w->style & WS_MINIMIZE)) {
    if (!send(w, WM_QUERYOPEN, 0, 0)) return was_visible;
    if (!pin.alive()) return was_visible;
    if (w->restore_maximized) state = Maximize;
  }

  if (!was_visible) {
    send(w, WM_SHOWWINDOW, TRUE, 0);
    if (!pin.alive()) return was_visible;
  }

  UINT flags = SWP_NOZORDER | (activate ? 0 : SWP_NOACTIVATE) | (was_visible ? 0 : SWP_SHOWWINDOW);
  if (state == Keep) {
    set_window_pos(w, nullptr, 0, 0, 0, 0, flags | SWP_NOMOVE | SWP_NOSIZE);
    if (activate && pin.alive() && was_visible) set_active(w, false, true);
    return was_visible;
  }
  if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normal_rect = w->window_rect;
  RECT target{};
  if (state == Minimize) {
    w->restore_maximized = (w->style & WS_MAXIMIZE) != 0;
    target = minimized_rect(w);
    w->min_pos = POINT{target.left, target.top};
    w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
    tree_changed(w);
    if (focus_window() != nullptr && is_descendant(w, win_from_handle(focus_window()))) set_focus(nullptr);
  } else if (state == Maximize) {
    MINMAXINFO mmi{};
    get_min_max(w, &mmi);
    if (!pin.alive()) return was_visible;
    target = RECT{mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxPosition.x + mmi.ptMaxSize.x,
                  mmi.ptMaxPosition.y + mmi.ptMaxSize.y};
    w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
    tree_changed(w);
  } else {
    target = w->normal_rect;
    w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
    tree_changed(w);
    w->restore_maximized = false;
  }
  set_window_pos(w, nullptr, target.left, target.top, width(target), height(target),
                 flags | SWP_FRAMECHANGED | kStateChanged);
  if (pin.alive() && activate && was_visible) set_active(w, false, true);
  if (pin.alive() && state == Minimize && cmd == SW_MINIMIZE && top && win_from_handle(active_window()) == w) {
    Window *next = next_to_activate(w);
    if (next != nullptr) set_active(next, false, true);
  }
  return was_visible;
}

Window *window_at(POINT pt, bool skip_disabled) {
  Window *hit = nullptr;
  for (Window *t : top_levels()) {
    if (!(t->style & WS_VISIBLE)) continue;
    RECT r = t->window_rect;
    if (PtInRect(&r, pt)) {
      hit = t;
      break;
    }
  }
  if (hit == nullptr) return nullptr;
  for (;;) {
    POINT origin = client_origin_on_screen(hit);
    RECT client = screen_rect_of(hit, false);
    if (!PtInRect(&client, pt)) return hit;
    Window *next = nullptr;
    for (Window *c : hit->children) {
      if (!(c->style & WS_VISIBLE)) continue;
      if (skip_disabled && (c->style & WS_DISABLED)) continue;
      RECT r = c->window_rect;
      OffsetRect(&r, origin.x, origin.y);
      if (PtInRect(&r, pt)) {
        next = c;
        break;
      }
    }
    if (next == nullptr) return hit;
    hit = next;
  }
}

}  // namespace plat::user

using namespace plat::user;
using plat::Region;
using plat::RegionOp;

BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  Window *w = win_get(hwnd);
  if (w == nullptr) return FALSE;
  return set_window_pos(w, after, x, y, cx, cy, flags & 0x7fff) ? TRUE : FALSE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL ShowWindow(HWND hwnd, int cmd) {
  Window *w = win_get(hwnd);
  if (w == nullptr) return FALSE;
  return show_window(w, cmd) ? TRUE : FALSE;
}

BOOL ShowOwnedPopups(HWND owner_handle, BOOL show) {
  Window *owner = win_get(owner_handle);
  if (owner == nullptr) return FALSE;
  std::vector<HWND> owned;
  for (Window *t : top_levels())
    if (t->owner == owner) owned.push_back(t->handle);
  for (HWND h : owned) {
    Window *t = win_from_handle(h);
    if (t == nullptr) continue;
    bool visible = (t->style & WS_VISIBLE) != 0;
    if (show && !visible && GetPropA(h, "#plat.ownerhid") != nullptr) {
      RemovePropA(h, "#plat.ownerhid");
      send(t, WM_SHOWWINDOW, TRUE, SW_PARENTOPENING);
      if (win_from_handle(h) != nullptr) ShowWindow(h, SW_SHOWNA);
    } else if (!show && visible) {
      SetPropA(h, "#plat.ownerhid", reinterpret_cast<HANDLE>(1));
      send(t, WM_SHOWWINDOW, FALSE, SW_PARENTCLOSING);
      if (win_from_handle(h) != nullptr)
        SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  return TRUE;
}

BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

BOOL OpenIcon(HWND hwnd) {
  Window *w = win_get(hwnd);
  if (w == nullptr) return FALSE;
  show_window(w, SW_RESTORE);
  return TRUE;
}

BOOL CloseWindow(HWND hwnd) {
  Window *w = win_get(hwnd);
  if (w == nullptr) return FALSE;
  show_window(w, SW_MINIMIZE);
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  Window *w = win_get(hwnd);
  if (w == nullptr || rect == nullptr) return FALSE;
  *rect = screen_rect_of(w, true);
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  Window *w = win_get(hwnd);
  if (w == nullptr || rect == nullptr) return FALSE;
  *rect = RECT{0, 0, w->client_rect.right - w->client_rect.left, w->client_rect.bottom - w->client_rect.top};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  Window *w = win_get(hwnd);
  if (w == nullptr || point == nullptr) return FALSE;
  POINT o = client_origin_on_screen(w);
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  Window *w = win_get(hwnd);
  if (w == nullptr || point == nullptr) return FALSE;
  POINT o = client_origin_on_screen(w);
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  POINT a{0, 0}, b{0, 0};
  if (from != nullptr) {
    Window *w = win_get(from);
    if (w == nullptr) return 0;
    a = client_origin_on_screen(w);
  }
  if (to != nullptr) {
    Window *w = win_get(to);
    if (w == nullptr) return 0;
    b = client_origin_on_screen(w);
  }
  int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points != nullptr && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  SetLastError(0);
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

HWND WindowFromPoint(POINT point) {
  Window *w = window_at(point, true);
  // A window answering HTTRANSPARENT lets the point through to its parent.
  while (w != nullptr && w != desktop() && !is_top_level(w)) {
    WindowPin pin(w);
    LRESULT hit = send(w, WM_NCHITTEST, 0, MAKELONG(point.x, point.y));
    if (!pin.alive()) return nullptr;
    if (hit != HTTRANSPARENT) break;
    w = w->parent;
  }
  return w != nullptr ? w->handle : nullptr;
}

HWND ChildWindowFromPoint(HWND parent_handle, POINT point) {
  Window *p = win_get(parent_handle);
  if (p == nullptr) return nullptr;
  RECT client{0, 0, p->client_rect.right - p->client_rect.left, p->client_rect.bottom - p->client_rect.top};
  if (!PtInRect(&client, point)) return nullptr;
  for (Window *c : p->children)
    if (PtInRect(&c->window_rect, point)) return c->handle;
  return parent_handle;
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD ex_style) {
  if (rect == nullptr) return FALSE;
  adjust_rect(rect, style, menu != FALSE, ex_style);
  return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT *wp) {
  Window *w = win_get(hwnd);
  if (w == nullptr || wp == nullptr) return FALSE;
  wp->length = sizeof *wp;
  wp->flags = ((w->style & WS_MINIMIZE) && w->restore_maximized) ? WPF_RESTORETOMAXIMIZED : 0;
  wp->showCmd = (w->style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  wp->ptMinPosition = w->min_pos;
  wp->ptMaxPosition = w->max_pos;
  wp->rcNormalPosition = (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) ? w->normal_rect : w->window_rect;
  return TRUE;
}

namespace {

LONG saturated(int64_t v) {
  return static_cast<LONG>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Where a box of size cx x cy whose top-left corner is at *x, *y goes so
// that it is within reach on the screen `area` (see keep_on_screen).
void bring_onto(const RECT &area, int64_t *x, int64_t *y, int64_t cx, int64_t cy) {
  cx = std::max<int64_t>(cx, 0);
  cy = std::max<int64_t>(cy, 0);
  const bool meets = *x < area.right && *x + cx > area.left && *y < area.bottom && *y + cy > area.top;
  if (meets) return;
  *x = std::clamp<int64_t>(*x, area.left, std::max<int64_t>(area.left, area.right - cx));
  *y = std::clamp<int64_t>(*y, area.top, std::max<int64_t>(area.top, area.bottom - cy));
}

void bring_onto(const RECT &area, POINT *corner, int64_t cx, int64_t cy) {
  int64_t x = corner->x, y = corner->y;
  bring_onto(area, &x, &y, cx, cy);
  *corner = POINT{saturated(x), saturated(y)};
}

// A placement saved on a larger screen, or with a monitor since unplugged,
// can name a place this screen does not have. As on the system this layer
// stands in for, SetWindowPlacement brings such a top-level window back
// within reach: a box that would be completely off the screen (not one
// pixel of it on the screen) is moved, keeping its size, just far enough to
// lie wholly on the screen; on an axis where it is larger than the screen,
// its left or top edge goes to the screen's. A box with any part on the
// screen stays where it was put. The rule holds for the normal rectangle,
// for the maximised position (with the size a maximised window takes) and
// for the minimised position (with the size of a minimised window). Child
// windows keep their placements: their parent's client area can be
// scrolled to them. The screen is the work area: the layer knows of no part
// of it kept for anything else (under X11 its size is the X server's).
void keep_on_screen(const Window *w, WINDOWPLACEMENT *p) {
  int sw = 0, sh = 0;
  screen().size(&sw, &sh);
  const RECT area{0, 0, sw, sh};
  RECT &r = p->rcNormalPosition;
  const int64_t cx = int64_t{r.right} - r.left, cy = int64_t{r.bottom} - r.top;
  int64_t x = r.left, y = r.top;
  bring_onto(area, &x, &y, cx, cy);
  r = RECT{saturated(x), saturated(y), saturated(x + cx), saturated(y + cy)};
  const POINT max_size = default_max_size(w);
  bring_onto(area, &p->ptMaxPosition, max_size.x, max_size.y);
  bring_onto(area, &p->ptMinPosition, GetSystemMetrics(SM_CXMINIMIZED), GetSystemMetrics(SM_CYMINIMIZED));
}

}  // namespace

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT *placement) {
  Window *w = win_get(hwnd);
  if (w == nullptr || placement == nullptr) return FALSE;
  WindowPin pin(w);
  WINDOWPLACEMENT wp = *placement;
  if (is_top_level(w)) keep_on_screen(w, &wp);
  w->normal_rect = wp.rcNormalPosition;
  if (wp.flags & WPF_SETMINPOSITION) w->min_pos = wp.ptMinPosition;
  w->max_pos = wp.ptMaxPosition;
  if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) {
    const RECT &r = wp.rcNormalPosition;
    set_window_pos(w, nullptr, r.left, r.top, saturated(int64_t{r.right} - r.left),
                   saturated(int64_t{r.bottom} - r.top), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (pin.alive()) show_window(w, static_cast<int>(wp.showCmd));
  if (pin.alive() && (w->style & WS_MINIMIZE)) w->restore_maximized = (wp.flags & WPF_RESTORETOMAXIMIZED) != 0;
  return TRUE;
}

// ---- rectangles ----

BOOL SetRect(LPRECT r, int left, int top, int right, int bottom) {
  if (r == nullptr) return FALSE;
  *r = RECT{left, top, right, bottom};
  return TRUE;
}

BOOL SetRectEmpty(LPRECT r) { return SetRect(r, 0, 0, 0, 0); }

BOOL CopyRect(LPRECT dst, const RECT *src) {
  if (dst == nullptr || src == nullptr) return FALSE;
  *dst = *src;
  return TRUE;
}

BOOL IsRectEmpty(const RECT *r) { return r == nullptr || r->left >= r->right || r->top >= r->bottom; }

BOOL PtInRect(const RECT *r, POINT pt) {
  return r != nullptr && pt.x >= r->left && pt.x < r->right && pt.y >= r->top && pt.y < r->bottom;
}

BOOL OffsetRect(LPRECT r, int dx, int dy) {
  if (r == nullptr) return FALSE;
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
  return TRUE;
}

BOOL InflateRect(LPRECT r, int dx, int dy) {
  if (r == nullptr) return FALSE;
  r->left -= dx;
  r->right += dx;
  r->top -= dy;
  r->bottom += dy;
  return TRUE;
}

BOOL IntersectRect(LPRECT dst, const RECT *a, const RECT *b) {
  if (dst == nullptr || a == nullptr || b == nullptr) return FALSE;
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    SetRectEmpty(dst);
    return FALSE;
  }
  *dst = r;
  return TRUE;
}

BOOL UnionRect(LPRECT dst, const RECT *a, const RECT *b) {
  if (dst == nullptr || a == nullptr || b == nullptr) return FALSE;
  if (IsRectEmpty(a)) {
    if (IsRectEmpty(b)) {
      SetRectEmpty(dst);
      return FALSE;
    }
    *dst = *b;
    return TRUE;
  }
  if (IsRectEmpty(b)) {
    *dst = *a;
    return TRUE;
  }
  *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
              std::max(a->bottom, b->bottom)};
  return TRUE;
}

BOOL SubtractRect(LPRECT dst, const RECT *a, const RECT *b) {
  if (dst == nullptr || a == nullptr || b == nullptr) return FALSE;
  RECT r = *a;
  RECT i;
  if (IntersectRect(&i, a, b)) {
    // Only a band fully cut off on one side shrinks the rectangle.
    if (i.top == r.top && i.bottom == r.bottom) {
      if (i.left == r.left) r.left = i.right;
      else if (i.right == r.right) r.right = i.left;
    } else if (i.left == r.left && i.right == r.right) {
      if (i.top == r.top) r.top = i.bottom;
      else if (i.bottom == r.bottom) r.bottom = i.top;
    }
  }
  if (IsRectEmpty(&r)) {
    SetRectEmpty(dst);
    return FALSE;
  }
  *dst = r;
  return TRUE;
}

BOOL EqualRect(const RECT *a, const RECT *b) {
  return a != nullptr && b != nullptr && a->left == b->left && a->top == b->top && a->right == b->right &&
         a->bottom == b->bottom;
}
