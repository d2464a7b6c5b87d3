// Tracking menus: the menu bar from a press on it or from the keyboard
// (Alt, F10, Alt with a mnemonic, Alt+Space for the system menu), the
// system menu from its icon, and TrackPopupMenu. A modal loop holds the
// mouse capture on the owner window and reads every message itself: the
// pointer selects items (and opens submenus) in the bar and in the popup
// windows (class "#32768"), a release on an item chooses it, a press
// outside ends the menu; the keys move through items and menus, Enter
// chooses, Escape backs out, characters choose by mnemonic and the owner is
// asked with WM_MENUCHAR when none matches. The owner sees WM_ENTERMENULOOP,
// WM_INITMENU, WM_INITMENUPOPUP before each popup opens, WM_MENUSELECT on
// every selection, WM_ENTERIDLE while the loop waits, then WM_MENUSELECT
// with 0xFFFF, WM_EXITMENULOOP, and the chosen command posted as WM_COMMAND
// (WM_SYSCOMMAND for the system menu).
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

#include "platform/user/menu.h"
#include "platform/user/menudraw.h"
#include "platform/wingdi.h"

namespace plat::user {

namespace {

constexpr char kPopupClass[] = "#32768";

struct Level {
  HMENU menu = nullptr;
  HWND popup = nullptr;  // null for the bar
  int sel = -1;
};

struct Tracker {
  HWND owner = nullptr;
  bool bar = false;     // level 0 is the window's bar
  bool system = false;  // the menu is the system menu
  bool popup_call = false;  // TrackPopupMenu
  UINT flags = 0;
  std::vector<Level> levels;
  bool done = false;
  bool chosen = false;
  UINT command = 0;
  bool command_system = false;
  POINT last_pt{0, 0};
  // A system menu opened by a press on the window's icon: that press, so a
  // second press there soon after reads as the double click it is.
  bool by_icon = false;
  DWORD icon_time = 0;
  POINT icon_pt{0, 0};
};

Tracker *g_tracker = nullptr;  // the one menu being tracked

// ---- popup windows ----

LRESULT CALLBACK popup_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      Tracker *t = g_tracker;
      if (t != nullptr && hdc != nullptr)
        for (const Level &l : t->levels)
          if (l.popup == hwnd) {
            if (Menu *m = menu_get(l.menu)) draw_popup(hdc, t->owner, m, l.sel);
            break;
          }
      EndPaint(hwnd, &ps);
      return 0;
    }
    default: return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

void register_popup_class() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_SAVEBITS | CS_DBLCLKS;
  wc.lpfnWndProc = popup_proc;
  wc.lpszClassName = kPopupClass;
  register_system_class(wc);
}

bool is_separator(const MenuItem &it) { return (it.type & MFT_SEPARATOR) != 0; }
bool is_disabled(const MenuItem &it) { return (it.state & (MF_GRAYED | MF_DISABLED)) != 0; }

// The mnemonic of a label: the character after a single '&'.
char mnemonic(const std::string &text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
  }
  return 0;
}

Window *owner_window(Tracker &t) { return win_from_handle(t.owner); }

void redraw_level(Tracker &t, size_t li) {
  Level &l = t.levels[li];
  if (l.popup != nullptr) {
    InvalidateRect(l.popup, nullptr, FALSE);
    UpdateWindow(l.popup);
  } else if (Window *w = owner_window(t)) {
    menu_bar_set_hot(t.owner, l.sel, t.levels.size() > 1);
    menu_bar_paint(w, 0);
  }
}

void tell_select(Tracker &t, size_t li, bool mouse) {
  Level &l = t.levels[li];
  Menu *m = menu_get(l.menu);
  if (m == nullptr || l.sel < 0 || static_cast<size_t>(l.sel) >= m->items.size()) return;
  const MenuItem &it = m->items[static_cast<size_t>(l.sel)];
  UINT flags = (it.state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)) | MF_HILITE | (mouse ? MF_MOUSESELECT : 0) |
               (t.system ? MF_SYSMENU : 0) | (it.type & (MF_OWNERDRAW | MF_BITMAP | MF_SEPARATOR));
  WORD item = static_cast<WORD>(it.id);
  if (it.submenu != nullptr) {
    flags |= MF_POPUP;
    item = static_cast<WORD>(l.sel);
  }
  SendMessageA(t.owner, WM_MENUSELECT, MAKELONG(item, static_cast<WORD>(flags)), reinterpret_cast<LPARAM>(l.menu));
}

void select(Tracker &t, size_t li, int sel, bool mouse) {
  if (li >= t.levels.size() || t.levels[li].sel == sel) return;
  t.levels[li].sel = sel;
  redraw_level(t, li);
  if (sel >= 0) tell_select(t, li, mouse);
}

void close_from(Tracker &t, size_t li) {
  while (t.levels.size() > li) {
    Level l = t.levels.back();
    t.levels.pop_back();
    if (l.popup != nullptr) DestroyWindow(l.popup);
  }
  if (t.bar && !t.levels.empty()) redraw_level(t, 0);
}

// Where a pop-up of the given size opens that would open at `at`: a pop-up
// that would leave the screen at the bottom opens upward, ending at
// `flip_bottom` (the top of what it belongs to), when it fits there, else
// is moved up onto the screen; it is moved in from the right edge and never
// starts left of or above the screen.
POINT popup_place(POINT at, SIZE size, LONG flip_bottom) {
  const LONG screen_w = GetSystemMetrics(SM_CXSCREEN), screen_h = GetSystemMetrics(SM_CYSCREEN);
  if (at.y + size.cy > screen_h) at.y = flip_bottom - size.cy >= 0 ? flip_bottom - size.cy : screen_h - size.cy;
  at.x = std::max(LONG{0}, std::min(at.x, screen_w - size.cx));
  at.y = std::max(LONG{0}, at.y);
  return at;
}

// Opens the submenu of the selected item of level li; first: select its
// first item (keyboard).
void open_sub(Tracker &t, size_t li, bool first) {
  close_from(t, li + 1);
  Level &l = t.levels[li];
  Menu *m = menu_get(l.menu);
  if (m == nullptr || l.sel < 0 || static_cast<size_t>(l.sel) >= m->items.size()) return;
  const MenuItem parent_item = m->items[static_cast<size_t>(l.sel)];
  if (menu_get(parent_item.submenu) == nullptr || is_disabled(parent_item)) return;
  HMENU sub = parent_item.submenu;
  Window *w = owner_window(t);
  if (w != nullptr && t.system) system_menu_update(w, sub);
  SendMessageA(t.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), MAKELONG(l.sel, t.system ? 1 : 0));
  if (g_tracker != &t || t.done) return;
  Menu *sm = menu_get(sub);
  if (sm == nullptr) return;
  SIZE size = menu_popup_layout(sm, t.owner);
  // Below a bar item (above it when there is no room below), right of a
  // popup item; kept on the screen.
  POINT at{0, 0};
  if (t.levels[li].popup == nullptr) {
    RECT sr = w != nullptr ? screen_rect_of(w, true) : RECT{0, 0, 0, 0};
    at = popup_place(POINT{sr.left + parent_item.rect.left, sr.top + parent_item.rect.bottom}, size,
                     sr.top + parent_item.rect.top);
  } else {
    RECT pr;
    GetWindowRect(t.levels[li].popup, &pr);
    at = POINT{pr.left + parent_item.rect.right - 3, pr.top + parent_item.rect.top - 3};
    if (at.x + size.cx > GetSystemMetrics(SM_CXSCREEN)) at.x = pr.left - size.cx + 3;
    at = popup_place(at, size, at.y + size.cy);
  }
  register_popup_class();
  HWND popup = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kPopupClass, "", WS_POPUP, at.x, at.y, size.cx,
                               size.cy, t.owner, nullptr, nullptr, nullptr);
  t.levels.push_back(Level{sub, popup, -1});
  if (popup != nullptr) ShowWindow(popup, SW_SHOWNA);
  if (t.bar) redraw_level(t, 0);
  if (first) {
    for (size_t i = 0; i < sm->items.size(); ++i)
      if (!is_separator(sm->items[i])) {
        select(t, t.levels.size() - 1, static_cast<int>(i), false);
        break;
      }
  }
  if (popup != nullptr) UpdateWindow(popup);
}

// The level and item under a screen point; false when it is on no menu.
bool hit(Tracker &t, POINT pt, size_t *level, int *item) {
  for (size_t li = t.levels.size(); li-- > 0;) {
    Level &l = t.levels[li];
    Menu *m = menu_get(l.menu);
    if (m == nullptr) continue;
    if (l.popup != nullptr) {
      RECT wr;
      GetWindowRect(l.popup, &wr);
      if (!PtInRect(&wr, pt)) continue;
      *level = li;
      *item = -1;
      POINT p{pt.x - wr.left, pt.y - wr.top};
      for (size_t i = 0; i < m->items.size(); ++i)
        if (!is_separator(m->items[i]) && PtInRect(&m->items[i].rect, p)) *item = static_cast<int>(i);
      return true;
    }
    if (Window *w = owner_window(t)) {
      int i = menu_bar_item_at(w, pt);
      if (i >= 0) {
        *level = li;
        *item = i;
        return true;
      }
    }
  }
  return false;
}

void choose(Tracker &t, size_t li) {
  Menu *m = menu_get(t.levels[li].menu);
  int sel = t.levels[li].sel;
  if (m == nullptr || sel < 0 || static_cast<size_t>(sel) >= m->items.size()) return;
  const MenuItem &it = m->items[static_cast<size_t>(sel)];
  if (it.submenu != nullptr) {
    open_sub(t, li, true);
    return;
  }
  if (is_separator(it)) return;
  t.done = true;
  if (is_disabled(it)) return;
  t.chosen = true;
  t.command = it.id;
  t.command_system = t.system;
}

// Whether press m is on the owner's icon within the double-click time and
// distance of the press that opened the menu there.
bool second_icon_press(const Tracker &t, const MSG &m) {
  Window *w = win_from_handle(t.owner);
  if (w == nullptr || nc_hit_test(w, m.pt) != HTSYSMENU) return false;
  return m.time - t.icon_time <= GetDoubleClickTime() &&
         std::abs(m.pt.x - t.icon_pt.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
         std::abs(m.pt.y - t.icon_pt.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
}

void mouse(Tracker &t, const MSG &m) {
  POINT pt = m.pt;
  t.last_pt = pt;
  size_t li = 0;
  int item = -1;
  bool on_menu = hit(t, pt, &li, &item);
  bool press = m.message == WM_LBUTTONDOWN || m.message == WM_LBUTTONDBLCLK || m.message == WM_NCLBUTTONDOWN ||
               m.message == WM_NCLBUTTONDBLCLK ||
               ((t.flags & TPM_RIGHTBUTTON) && (m.message == WM_RBUTTONDOWN || m.message == WM_NCRBUTTONDOWN));
  bool other_press = !press && (m.message == WM_RBUTTONDOWN || m.message == WM_MBUTTONDOWN ||
                                m.message == WM_NCRBUTTONDOWN || m.message == WM_NCMBUTTONDOWN);
  bool release = m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP ||
                 ((t.flags & TPM_RIGHTBUTTON) && (m.message == WM_RBUTTONUP || m.message == WM_NCRBUTTONUP));
  if (!on_menu && press && t.by_icon && second_icon_press(t, m)) {
    // The double click on the icon: restores an iconic window, closes any other.
    t.done = true;
    t.chosen = true;
    t.command = IsIconic(t.owner) ? SC_RESTORE : SC_CLOSE;
    t.command_system = true;
    return;
  }
  if (!on_menu) {
    if (press || other_press) t.done = true;  // a press elsewhere ends the menu
    else if (!release && t.levels.back().popup != nullptr) {
      // Off the menus: the deepest popup shows nothing selected.
      select(t, t.levels.size() - 1, -1, true);
    }
    return;
  }
  bool bar_level = t.levels[li].popup == nullptr;
  if (bar_level) {
    bool open = t.levels.size() > 1;
    if (press && item == t.levels[0].sel && open) {
      t.done = true;  // a second press on the open title closes the menu
      return;
    }
    if (item != t.levels[0].sel || (press && !open)) {
      close_from(t, 1);
      select(t, 0, item, true);
      if (open || press) open_sub(t, 0, false);
    }
    return;
  }
  // A popup: the item under the pointer is selected, its submenu opened.
  if (item != t.levels[li].sel) {
    close_from(t, li + 1);
    select(t, li, item, true);
    Menu *mm = menu_get(t.levels[li].menu);
    if (item >= 0 && mm != nullptr && mm->items[static_cast<size_t>(item)].submenu != nullptr) open_sub(t, li, false);
  } else if (li + 1 < t.levels.size() && item >= 0) {
    close_from(t, li + 2);
  }
  if (release && item >= 0) {
    Menu *mm = menu_get(t.levels[li].menu);
    if (mm != nullptr && mm->items[static_cast<size_t>(item)].submenu == nullptr && !is_disabled(mm->items[static_cast<size_t>(item)]))
      choose(t, li);
  }
}

int step_item(Menu *m, int from, int dir) {
  int n = static_cast<int>(m->items.size());
  if (n == 0) return -1;
  int i = from;
  for (int k = 0; k < n; ++k) {
    i = i < 0 ? (dir > 0 ? 0 : n - 1) : (i + dir + n) % n;
    if (!is_separator(m->items[static_cast<size_t>(i)])) return i;
  }
  return -1;
}

void bar_step(Tracker &t, int dir) {
  Menu *m = menu_get(t.levels[0].menu);
  if (m == nullptr) return;
  bool open = t.levels.size() > 1;
  close_from(t, 1);
  select(t, 0, step_item(m, t.levels[0].sel, dir), false);
  if (open) open_sub(t, 0, true);
}

void mnemonic_key(Tracker &t, char c) {
  size_t li = t.levels.size() - 1;
  Menu *m = menu_get(t.levels[li].menu);
  if (m == nullptr) return;
  char want = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::vector<int> matches;
  for (size_t i = 0; i < m->items.size(); ++i)
    if (!is_separator(m->items[i]) && mnemonic(m->items[i].text) == want) matches.push_back(static_cast<int>(i));
  if (matches.size() == 1) {
    select(t, li, matches[0], false);
    choose(t, li);
    return;
  }
  if (matches.size() > 1) {
    int cur = t.levels[li].sel;
    int next = matches[0];
    for (int i : matches)
      if (i > cur) {
        next = i;
        break;
      }
    select(t, li, next, false);
    return;
  }
  bool popup = t.levels[li].popup != nullptr;
  WPARAM wp = MAKELONG(static_cast<unsigned char>(c), (popup ? MF_POPUP : 0) | (t.system ? MF_SYSMENU : 0));
  LRESULT r = SendMessageA(t.owner, WM_MENUCHAR, wp, reinterpret_cast<LPARAM>(t.levels[li].menu));
  if (g_tracker != &t || t.done) return;
  switch (HIWORD(r)) {
    case MNC_CLOSE: t.done = true; break;
    case MNC_EXECUTE:
      select(t, li, LOWORD(r), false);
      choose(t, li);
      break;
    case MNC_SELECT: select(t, li, LOWORD(r), false); break;
    default: MessageBeep(0); break;
  }
}

void key(Tracker &t, const MSG &m) {
  size_t li = t.levels.size() - 1;
  Menu *deep = menu_get(t.levels[li].menu);
  switch (m.wParam) {
    case VK_ESCAPE:
      // Backs out one menu; from the last one the menu ends.
      if (li == 0) t.done = true;
      else close_from(t, li);
      return;
    case VK_MENU:
    case VK_F10:
      if (t.bar) t.done = true;
      return;
    case VK_LEFT:
      if (li >= 2 || (!t.bar && li >= 1)) close_from(t, li);
      else if (t.bar) bar_step(t, -1);
      return;
    case VK_RIGHT:
      if (deep != nullptr && t.levels[li].popup != nullptr && t.levels[li].sel >= 0 &&
          deep->items[static_cast<size_t>(t.levels[li].sel)].submenu != nullptr)
        open_sub(t, li, true);
      else if (t.bar)
        bar_step(t, 1);
      return;
    case VK_UP:
    case VK_DOWN:
      if (t.levels[li].popup == nullptr) {
        if (t.levels[li].sel >= 0) open_sub(t, li, true);
        return;
      }
      if (deep != nullptr) select(t, li, step_item(deep, t.levels[li].sel, m.wParam == VK_DOWN ? 1 : -1), false);
      return;
    case VK_HOME:
    case VK_END:
      if (deep != nullptr && t.levels[li].popup != nullptr)
        select(t, li, step_item(deep, m.wParam == VK_HOME ? -1 : 0, m.wParam == VK_HOME ? 1 : -1), false);
      return;
    case VK_RETURN:
      if (t.levels[li].sel >= 0) choose(t, li);
      return;
    default: return;
  }
}

// Runs the loop of a tracker whose level 0 is set up; the chosen command,
// or 0.
void run(Tracker &t) {
  Tracker *outer = g_tracker;
  g_tracker = &t;
  HWND owner = t.owner;
  SetCapture(owner);
  bool idle_told = false;
  while (!t.done && IsWindow(owner)) {
    if (GetCapture() != owner) break;  // someone took the mouse: the menu ends
    MSG m;
    if (!PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!idle_told) {
        idle_told = true;
        HWND deepest = t.levels.back().popup;
        SendMessageA(owner, WM_ENTERIDLE, MSGF_MENU, reinterpret_cast<LPARAM>(deepest));
        continue;
      }
    }
    BOOL got = GetMessageA(&m, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    idle_told = false;
    if (CallMsgFilterA(&m, MSGF_MENU)) continue;
    bool is_mouse = (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
                    (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK);
    if (is_mouse) {
      mouse(t, m);
    } else if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
      TranslateMessage(&m);
      key(t, m);
    } else if (m.message == WM_CHAR || m.message == WM_SYSCHAR) {
      if (m.wParam >= 0x20) mnemonic_key(t, static_cast<char>(m.wParam));
    } else if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP) {
      // Taken by the menu.
    } else {
      DispatchMessageA(&m);
    }
  }
  close_from(t, t.bar ? 1 : 0);
  if (t.bar) {
    menu_bar_set_hot(owner, -1, false);
    if (Window *w = win_from_handle(owner)) menu_bar_paint(w, 0);
  }
  if (GetCapture() == owner) ReleaseCapture();
  g_tracker = outer;
}

void finish(Tracker &t) {
  HWND owner = t.owner;
  if (!IsWindow(owner)) return;
  SendMessageA(owner, WM_MENUSELECT, MAKELONG(0, 0xFFFF), 0);
  if (!IsWindow(owner)) return;
  SendMessageA(owner, WM_EXITMENULOOP, t.popup_call ? TRUE : FALSE, 0);
  if (!t.chosen || !IsWindow(owner)) return;
  if (t.popup_call && (t.flags & (TPM_RETURNCMD | TPM_NONOTIFY))) return;
  if (t.command_system)
    PostMessageA(owner, WM_SYSCOMMAND, t.command, MAKELONG(t.last_pt.x, t.last_pt.y));
  else
    PostMessageA(owner, WM_COMMAND, MAKELONG(t.command, 0), 0);
}

bool start(Tracker &t, HMENU root) {
  if (g_tracker != nullptr) return false;  // one menu at a time
  SendMessageA(t.owner, WM_ENTERMENULOOP, t.popup_call ? TRUE : FALSE, 0);
  if (!IsWindow(t.owner)) return false;
  SendMessageA(t.owner, WM_INITMENU, reinterpret_cast<WPARAM>(root), 0);
  return IsWindow(t.owner) && menu_get(root) != nullptr;
}

// The bar of a window, or (without one) its system menu as a one-item bar.
void track_bar(Window *w, int item, bool keyboard, bool open) {
  HMENU bar = reinterpret_cast<HMENU>(w->id);
  if ((w->style & WS_CHILD) || menu_get(bar) == nullptr) return;
  Tracker t;
  t.owner = w->handle;
  t.bar = true;
  if (!start(t, bar)) return;
  t.levels.push_back(Level{bar, nullptr, -1});
  g_tracker = &t;
  select(t, 0, item, !keyboard);
  if (open) open_sub(t, 0, keyboard);
  g_tracker = nullptr;
  run(t);
  finish(t);
}

void track_system(Window *w, bool keyboard) {
  HMENU sys = system_menu_of(w, true);
  if (sys == nullptr) return;
  Tracker t;
  t.owner = w->handle;
  t.system = true;
  if (!keyboard) {
    t.by_icon = true;
    t.icon_time = static_cast<DWORD>(GetMessageTime());
    t.icon_pt = cursor_pos();
  }
  if (!start(t, sys)) return;
  system_menu_update(w, sys);
  SendMessageA(t.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sys), MAKELONG(0, 1));
  Menu *m = menu_get(sys);
  if (m == nullptr || !IsWindow(t.owner)) return;
  SIZE size = menu_popup_layout(m, t.owner);
  NcLayout l = nc_layout(w);
  RECT caption = l.caption, sysbox = l.sysmenu;
  RECT sr = screen_rect_of(w, true);
  register_popup_class();
  // An iconic window at the bottom of the screen gets its menu above it.
  POINT at = popup_place(POINT{sr.left + sysbox.left, sr.top + caption.bottom}, size, sr.top);
  HWND popup = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kPopupClass, "", WS_POPUP, at.x, at.y, size.cx,
                               size.cy, t.owner, nullptr, nullptr, nullptr);
  t.levels.push_back(Level{sys, popup, -1});
  g_tracker = &t;
  if (popup != nullptr) ShowWindow(popup, SW_SHOWNA);
  if (keyboard) select(t, 0, step_item(m, -1, 1), false);
  g_tracker = nullptr;
  run(t);
  finish(t);
}

}  // namespace

void menu_track_bar_mouse(Window *w, POINT screen) {
  int item = menu_bar_item_at(w, screen);
  if (item >= 0) track_bar(w, item, false, true);
}

void menu_track_bar_key(Window *w, UINT key) {
  if (key == ' ') {
    track_system(w, true);
    return;
  }
  Menu *m = menu_get((w->style & WS_CHILD) ? nullptr : reinterpret_cast<HMENU>(w->id));
  if (m == nullptr) {
    if (key == 0) track_system(w, true);
    else MessageBeep(0);
    return;
  }
  if (key == 0) {
    track_bar(w, step_item(m, -1, 1), true, false);
    return;
  }
  char want = static_cast<char>(std::tolower(static_cast<int>(key & 0xff)));
  for (size_t i = 0; i < m->items.size(); ++i)
    if (!is_separator(m->items[i]) && mnemonic(m->items[i].text) == want) {
      track_bar(w, static_cast<int>(i), true, true);
      return;
    }
  LRESULT r = SendMessageA(w->handle, WM_MENUCHAR, MAKELONG(key & 0xff, 0), reinterpret_cast<LPARAM>(m->handle));
  if (HIWORD(r) == MNC_EXECUTE || HIWORD(r) == MNC_SELECT) {
    if (Window *again = win_from_handle(w->handle)) track_bar(again, LOWORD(r), true, HIWORD(r) == MNC_EXECUTE);
    return;
  }
  if (HIWORD(r) != MNC_CLOSE) MessageBeep(0);
}

void menu_track_system_mouse(Window *w) { track_system(w, false); }

}  // namespace plat::user

using namespace plat::user;

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS) {
  Menu *m = menu_get(menu);
  Window *w = win_get(owner);
  if (m == nullptr || w == nullptr) return FALSE;
  Tracker t;
  t.owner = owner;
  t.popup_call = true;
  t.flags = flags;
  if (!start(t, menu)) return FALSE;
  SendMessageA(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELONG(0, 0));
  if ((m = menu_get(menu)) == nullptr || !IsWindow(owner)) return FALSE;
  SIZE size = menu_popup_layout(m, owner);
  if (flags & TPM_CENTERALIGN) x -= size.cx / 2;
  else if (flags & TPM_RIGHTALIGN) x -= size.cx;
  if (flags & TPM_VCENTERALIGN) y -= size.cy / 2;
  else if (flags & TPM_BOTTOMALIGN) y -= size.cy;
  // Opened at a point near the bottom, the menu ends at the point instead.
  const POINT at = popup_place(POINT{x, y}, size, (flags & TPM_BOTTOMALIGN) ? y + size.cy : y);
  x = at.x;
  y = at.y;
  register_popup_class();
  HWND popup = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kPopupClass, "", WS_POPUP, x, y, size.cx, size.cy,
                               owner, nullptr, nullptr, nullptr);
  t.levels.push_back(Level{menu, popup, -1});
  if (popup != nullptr) {
    ShowWindow(popup, SW_SHOWNA);
    UpdateWindow(popup);
  }
  run(t);
  finish(t);
  if (!t.chosen) return FALSE;
  return (flags & TPM_RETURNCMD) ? static_cast<BOOL>(t.command) : TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT *) {
  return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

BOOL EndMenu(void) {
  if (g_tracker == nullptr) return FALSE;
  g_tracker->done = true;
  PostMessageA(g_tracker->owner, WM_NULL, 0, 0);
  return TRUE;
}

BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT position, LPRECT rect) {
  Menu *m = menu_get(menu);
  if (m == nullptr || rect == nullptr || position >= m->items.size()) return FALSE;
  Window *w = win_from_handle(hwnd);
  if (w != nullptr && !(w->style & WS_CHILD) && reinterpret_cast<HMENU>(w->id) == menu) {
    menu_bar_layout(w);
    if ((m = menu_get(menu)) == nullptr) return FALSE;
    RECT sr = screen_rect_of(w, true);
    *rect = m->items[position].rect;
    OffsetRect(rect, sr.left, sr.top);
    return TRUE;
  }
  // A popup on the screen now.
  if (g_tracker != nullptr)
    for (const Level &l : g_tracker->levels)
      if (l.menu == menu && l.popup != nullptr) {
        RECT wr;
        GetWindowRect(l.popup, &wr);
        *rect = m->items[position].rect;
        OffsetRect(rect, wr.left, wr.top);
        return TRUE;
      }
  return FALSE;
}

int MenuItemFromPoint(HWND hwnd, HMENU menu, POINT screen) {
  Menu *m = menu_get(menu);
  if (m == nullptr) return -1;
  for (size_t i = 0; i < m->items.size(); ++i) {
    RECT r;
    if (GetMenuItemRect(hwnd, menu, static_cast<UINT>(i), &r) && PtInRect(&r, screen)) return static_cast<int>(i);
  }
  return -1;
}
