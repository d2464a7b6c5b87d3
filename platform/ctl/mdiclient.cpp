// The MDI client ("MDIClient") and the default procedures of MDI frames
// and children: children made with WM_MDICREATE (numbered from the
// client's first child identifier and listed in the frame's window menu),
// activation (WM_MDIACTIVATE to the child losing and the child gaining it,
// the active caption on the active child), maximising (the child covers the
// client, caption and frame outside it; the frame's bar gains the child's
// system menu as a leading item and its caption boxes at the right),
// restoring, next and previous, tiling, cascading and arranging icons,
// WM_MDISETMENU and WM_MDIREFRESHMENU, DefFrameProcA (the client fills the
// frame, window-menu commands activate children, the bar's boxes act on the
// maximised child), DefMDIChildProcA (system commands and closing go
// through the client) and TranslateMDISysAccel (Ctrl+F4, Ctrl+F6,
// Ctrl+Tab).
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/ctl/ctl.h"

namespace plat::ctl {

namespace {

struct Client {
  HMENU window_menu = nullptr;
  UINT first_id = 0;
  std::vector<HWND> children;  // in creation order: their identifiers follow it
  HWND active = nullptr;
  bool maximized = false;  // the active child is maximised
  HMENU bar_with_child = nullptr;  // the frame bar that carries the child's items
};

Client *rec(HWND client) { return record<Client>(client); }

bool is_client(HWND hwnd) {
  char cls[16];
  return GetClassNameA(hwnd, cls, sizeof cls) > 0 && strcasecmp(cls, "MDIClient") == 0;
}

HWND frame_of(HWND client) { return GetParent(client); }

void forget_gone(Client &c) {
  c.children.erase(std::remove_if(c.children.begin(), c.children.end(), [](HWND h) { return !IsWindow(h); }),
                   c.children.end());
  if (c.active != nullptr && !IsWindow(c.active)) c.active = nullptr;
}

// The window menu lists the children after a separator, "&1 Title" ...
void refresh_window_menu(HWND client) {
  Client *c = rec(client);
  if (c == nullptr || !IsMenu(c->window_menu) || c->first_id == 0) return;
  forget_gone(*c);
  HMENU m = c->window_menu;
  for (int i = GetMenuItemCount(m) - 1; i >= 0; --i) {
    UINT id = GetMenuItemID(m, i);
    bool ours = id >= c->first_id && id < c->first_id + 0x1000;
    bool trailing_separator = id == 0 && (GetMenuState(m, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) &&
                              i == GetMenuItemCount(m) - 1;
    if (ours || trailing_separator) DeleteMenu(m, static_cast<UINT>(i), MF_BYPOSITION);
  }
  if (c->children.empty()) return;
  AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
  for (size_t i = 0; i < c->children.size() && i < 9; ++i) {
    char title[256];
    GetWindowTextA(c->children[i], title, sizeof title);
    char label[300];
    std::snprintf(label, sizeof label, "&%zu %s", i + 1, title);
    AppendMenuA(m, MF_STRING | (c->children[i] == c->active ? MF_CHECKED : 0), c->first_id + static_cast<UINT>(i), label);
  }
}

// The maximised child's system menu and caption boxes on the frame's bar.
void add_child_items(HWND client, HWND child) {
  Client *c = rec(client);
  HWND frame = frame_of(client);
  HMENU bar = GetMenu(frame);
  if (c == nullptr || !IsMenu(bar) || c->bar_with_child == bar) return;
  HMENU sys = GetSystemMenu(child, FALSE);
  if (sys != nullptr) {
    MENUITEMINFOA mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_SUBMENU | MIIM_TYPE | MIIM_DATA;
    mi.fType = MFT_BITMAP;
    mi.hSubMenu = sys;
    mi.dwTypeData = reinterpret_cast<LPSTR>(HBMMENU_SYSTEM);
    mi.dwItemData = reinterpret_cast<ULONG_PTR>(child);
    InsertMenuItemA(bar, 0, TRUE, &mi);
  }
  AppendMenuA(bar, MF_BITMAP | MF_RIGHTJUSTIFY, SC_MINIMIZE, reinterpret_cast<LPCSTR>(HBMMENU_MBAR_MINIMIZE));
  AppendMenuA(bar, MF_BITMAP, SC_RESTORE, reinterpret_cast<LPCSTR>(HBMMENU_MBAR_RESTORE));
  AppendMenuA(bar, MF_BITMAP, SC_CLOSE, reinterpret_cast<LPCSTR>(HBMMENU_MBAR_CLOSE));
  if ((c = rec(client)) != nullptr) c->bar_with_child = bar;
  DrawMenuBar(frame);
}

void remove_child_items(HWND client) {
  Client *c = rec(client);
  if (c == nullptr || c->bar_with_child == nullptr) return;
  HMENU bar = c->bar_with_child;
  c->bar_with_child = nullptr;
  if (!IsMenu(bar)) return;
  for (int i = GetMenuItemCount(bar) - 1; i >= 0; --i) {
    MENUITEMINFOA mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_TYPE | MIIM_ID | MIIM_SUBMENU;
    GetMenuItemInfoA(bar, static_cast<UINT>(i), TRUE, &mi);
    HBITMAP b = reinterpret_cast<HBITMAP>(mi.dwTypeData);
    bool ours = (mi.fType & MFT_BITMAP) && (b == HBMMENU_SYSTEM || b == HBMMENU_MBAR_MINIMIZE ||
                                            b == HBMMENU_MBAR_RESTORE || b == HBMMENU_MBAR_CLOSE);
    if (ours) RemoveMenu(bar, static_cast<UINT>(i), MF_BYPOSITION);  // the system menu stays the child's
  }
  DrawMenuBar(frame_of(client));
}

void activate(HWND client, HWND child) {
  Client *c = rec(client);
  if (c == nullptr) return;
  forget_gone(*c);
  HWND old = c->active;
  if (old == child) return;
  bool was_max = c->maximized && old != nullptr;
  c->active = child;
  if (old != nullptr) {
    SendMessageA(old, WM_NCACTIVATE, FALSE, 0);
    SendMessageA(old, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
  }
  if (child != nullptr && IsWindow(child)) {
    SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // A maximised child hands its state on to the one taking its place.
    if (was_max && IsWindow(old)) {
      remove_child_items(client);
      ShowWindow(old, SW_SHOWNOACTIVATE);
      ShowWindow(child, SW_SHOWMAXIMIZED);
      add_child_items(client, child);
    }
    SendMessageA(child, WM_NCACTIVATE, TRUE, 0);
    SendMessageA(child, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
    HWND focus = GetFocus();
    if (focus == nullptr || focus == client || IsChild(client, focus) || focus == frame_of(client)) SetFocus(child);
  }
  refresh_window_menu(client);
}

void maximize(HWND client, HWND child) {
  Client *c = rec(client);
  if (c == nullptr || child == nullptr) return;
  if (c->active != child) activate(client, child);
  if ((c = rec(client)) == nullptr) return;
  c->maximized = true;
  ShowWindow(child, SW_SHOWMAXIMIZED);
  add_child_items(client, child);
}

void restore(HWND client, HWND child) {
  Client *c = rec(client);
  if (c == nullptr || child == nullptr) return;
  if (child == c->active) c->maximized = false;
  remove_child_items(client);
  ShowWindow(child, SW_RESTORE);
}

std::vector<HWND> arrangeable(Client &c, bool minimized) {
  forget_gone(c);
  std::vector<HWND> out;
  for (HWND h : c.children)
    if (IsWindowVisible(h) && (IsIconic(h) != FALSE) == minimized) out.push_back(h);
  return out;
}

void tile(HWND client, WPARAM how) {
  Client *c = rec(client);
  if (c == nullptr) return;
  if (c->maximized && c->active != nullptr) restore(client, c->active);
  if ((c = rec(client)) == nullptr) return;
  std::vector<HWND> list = arrangeable(*c, false);
  if (list.empty()) return;
  RECT rc;
  GetClientRect(client, &rc);
  int n = static_cast<int>(list.size());
  int lines = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  bool horizontal = (how & MDITILE_HORIZONTAL) != 0;
  // Lines (columns, or rows when horizontal) share the windows; the last
  // lines take one more when they do not divide evenly.
  int index = 0;
  for (int line = 0; line < lines; ++line) {
    int in_line = n / lines + (line >= lines - n % lines ? 1 : 0);
    for (int k = 0; k < in_line; ++k, ++index) {
      RECT r;
      if (horizontal) {
        int h = rc.bottom / lines, w = rc.right / in_line;
        r = RECT{k * w, line * h, (k + 1) * w, (line + 1) * h};
      } else {
        int w = rc.right / lines, h = rc.bottom / in_line;
        r = RECT{line * w, k * h, (line + 1) * w, (k + 1) * h};
      }
      MoveWindow(list[static_cast<size_t>(index)], r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }
  }
}

void cascade(HWND client) {
  Client *c = rec(client);
  if (c == nullptr) return;
  if (c->maximized && c->active != nullptr) restore(client, c->active);
  if ((c = rec(client)) == nullptr) return;
  std::vector<HWND> list = arrangeable(*c, false);
  RECT rc;
  GetClientRect(client, &rc);
  int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  int n = static_cast<int>(list.size());
  int w = std::max(100, static_cast<int>(rc.right) - step * (n - 1)), h = std::max(60, static_cast<int>(rc.bottom) - step * (n - 1));
  // The active child ends on top.
  std::stable_partition(list.begin(), list.end(), [&](HWND x) { return x != c->active; });
  for (int i = 0; i < n; ++i) {
    MoveWindow(list[static_cast<size_t>(i)], i * step, i * step, w, h, TRUE);
    SetWindowPos(list[static_cast<size_t>(i)], HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void arrange_icons(HWND client) {
  Client *c = rec(client);
  if (c == nullptr) return;
  std::vector<HWND> list = arrangeable(*c, true);
  RECT rc;
  GetClientRect(client, &rc);
  int w = GetSystemMetrics(SM_CXMINIMIZED), h = GetSystemMetrics(SM_CYMINIMIZED);
  int per_row = std::max(1, static_cast<int>(rc.right) / std::max(1, w));
  for (size_t i = 0; i < list.size(); ++i) {
    int col = static_cast<int>(i) % per_row, row = static_cast<int>(i) / per_row;
    SetWindowPos(list[i], nullptr, col * w, rc.bottom - (row + 1) * h, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

HWND next_child(Client &c, HWND from, bool previous) {
  forget_gone(c);
  std::vector<HWND> list;
  for (HWND h : c.children)
    if (IsWindowVisible(h) && IsWindowEnabled(h)) list.push_back(h);
  if (list.empty()) return nullptr;
  auto it = std::find(list.begin(), list.end(), from);
  if (it == list.end()) return list.front();
  size_t i = static_cast<size_t>(it - list.begin());
  return list[(i + (previous ? list.size() - 1 : 1)) % list.size()];
}

HWND create_child(HWND client, const MDICREATESTRUCTA *cs) {
  Client *c = rec(client);
  if (c == nullptr || cs == nullptr) return nullptr;
  DWORD style = cs->style | WS_CHILD | WS_CLIPSIBLINGS;
  if (!(GetWindowLongA(client, GWL_STYLE) & MDIS_ALLCHILDSTYLES))
    style |= WS_CLIPCHILDREN | WS_SYSMENU | WS_CAPTION | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  bool maximize_it = (style & WS_MAXIMIZE) || c->maximized;
  style &= ~static_cast<DWORD>(WS_MAXIMIZE | WS_MINIMIZE);
  RECT rc;
  GetClientRect(client, &rc);
  int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  int n = static_cast<int>(c->children.size());
  int x = cs->x == CW_USEDEFAULT ? (n % 8) * step : cs->x;
  int y = cs->x == CW_USEDEFAULT ? (n % 8) * step : cs->y;
  int w = cs->cx == CW_USEDEFAULT ? std::max(100, static_cast<int>(rc.right) * 3 / 4) : cs->cx;
  int h = cs->cx == CW_USEDEFAULT ? std::max(60, static_cast<int>(rc.bottom) * 3 / 4) : cs->cy;
  UINT id = c->first_id + static_cast<UINT>(c->children.size());
  HWND child = CreateWindowExA(WS_EX_MDICHILD, cs->szClass, cs->szTitle, style & ~static_cast<DWORD>(WS_VISIBLE), x, y, w,
                               h, client, reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)),
                               static_cast<HINSTANCE>(cs->hOwner), const_cast<MDICREATESTRUCTA *>(cs));
  if (child == nullptr || (c = rec(client)) == nullptr) return child;
  c->children.push_back(child);
  ShowWindow(child, SW_SHOW);
  activate(client, child);
  if (maximize_it && IsWindow(child)) maximize(client, child);
  refresh_window_menu(client);
  return child;
}

void destroy_child(HWND client, HWND child) {
  Client *c = rec(client);
  if (c == nullptr || child == nullptr) return;
  bool was_active = c->active == child;
  if (was_active) {
    if (c->maximized) remove_child_items(client);
    HWND next = next_child(*c, child, true);
    if (next == child) next = nullptr;
    c->active = nullptr;
    if (next != nullptr) {
      c->active = nullptr;
      activate(client, next);
      if ((c = rec(client)) != nullptr && c->maximized) maximize(client, next);
    } else {
      c->maximized = false;
    }
  }
  DestroyWindow(child);
  if ((c = rec(client)) == nullptr) return;
  forget_gone(*c);
  // The identifiers follow the order again.
  for (size_t i = 0; i < c->children.size(); ++i)
    SetWindowLongA(c->children[i], GWL_ID, static_cast<LONG_PTR>(c->first_id + i));
  refresh_window_menu(client);
}

}  // namespace

LRESULT CALLBACK mdiclient_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Client *c = rec(hwnd);
  if (c == nullptr && msg != WM_NCCREATE) return DefWindowProcA(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_NCCREATE: {
      c = make_record<Client>(hwnd);
      auto *cs = reinterpret_cast<const CREATESTRUCTA *>(lp);
      if (cs != nullptr && cs->lpCreateParams != nullptr) {
        auto *ccs = static_cast<const CLIENTCREATESTRUCT *>(cs->lpCreateParams);
        c->window_menu = static_cast<HMENU>(ccs->hWindowMenu);
        c->first_id = ccs->idFirstChild;
      }
      return DefWindowProcA(hwnd, msg, wp, lp);
    }
    case WM_NCDESTROY:
      drop_record<Client>(hwnd);
      return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_MDICREATE: return reinterpret_cast<LRESULT>(create_child(hwnd, reinterpret_cast<const MDICREATESTRUCTA *>(lp)));
    case WM_MDIDESTROY: destroy_child(hwnd, reinterpret_cast<HWND>(wp)); return 0;
    case WM_MDIACTIVATE: activate(hwnd, reinterpret_cast<HWND>(wp)); return 0;
    case WM_MDIGETACTIVE:
      forget_gone(*c);
      if (lp != 0) *reinterpret_cast<BOOL *>(lp) = c->active != nullptr && IsZoomed(c->active);
      return reinterpret_cast<LRESULT>(c->active);
    case WM_MDIMAXIMIZE: maximize(hwnd, reinterpret_cast<HWND>(wp)); return 0;
    case WM_MDIRESTORE: restore(hwnd, reinterpret_cast<HWND>(wp)); return 0;
    case WM_MDINEXT: {
      HWND from = wp != 0 ? reinterpret_cast<HWND>(wp) : c->active;
      HWND next = next_child(*c, from, lp != 0);
      if (next != nullptr && next != c->active) activate(hwnd, next);
      return 0;
    }
    case WM_MDITILE: tile(hwnd, wp); return TRUE;
    case WM_MDICASCADE: cascade(hwnd); return TRUE;
    case WM_MDIICONARRANGE: arrange_icons(hwnd); return 0;
    case WM_MDISETMENU: {
      HWND frame = frame_of(hwnd);
      HMENU old = GetMenu(frame);
      if (lp != 0) c->window_menu = reinterpret_cast<HMENU>(lp);
      if (wp != 0 && reinterpret_cast<HMENU>(wp) != old) {
        bool max = c->maximized && c->active != nullptr;
        if (max) remove_child_items(hwnd);
        SetMenu(frame, reinterpret_cast<HMENU>(wp));
        if (max && (c = rec(hwnd)) != nullptr) add_child_items(hwnd, c->active);
      }
      refresh_window_menu(hwnd);
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_MDIREFRESHMENU:
      refresh_window_menu(hwnd);
      return reinterpret_cast<LRESULT>(GetMenu(frame_of(hwnd)));
    case WM_SETFOCUS:
      forget_gone(*c);
      if (c->active != nullptr) SetFocus(c->active);
      return 0;
    case WM_SIZE:
      if (c->maximized && c->active != nullptr && IsWindow(c->active)) ShowWindow(c->active, SW_SHOWMAXIMIZED);
      return 0;
    default: return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

// Tells the client of a child that goes (from DefMDIChildProcA).
void mdi_child_gone(HWND child) {
  HWND client = GetParent(child);
  Client *c = rec(client);
  if (c == nullptr) return;
  if (c->active == child) {
    if (c->maximized) remove_child_items(client);
    c->active = nullptr;
  }
  c->children.erase(std::remove(c->children.begin(), c->children.end(), child), c->children.end());
}

// Tells the client that a child was maximised or restored by other means
// than the client's messages (its caption boxes, ShowWindow).
void mdi_child_sized(HWND child, WPARAM kind) {
  HWND client = GetParent(child);
  Client *c = rec(client);
  if (c == nullptr || child != c->active) return;
  if (kind == SIZE_MAXIMIZED && !c->maximized) {
    c->maximized = true;
    add_child_items(client, child);
  } else if (kind == SIZE_RESTORED && c->maximized) {
    c->maximized = false;
    remove_child_items(client);
  }
}

}  // namespace plat::ctl

using namespace plat::ctl;

LRESULT DefFrameProcA(HWND frame, HWND client, UINT msg, WPARAM wp, LPARAM lp) {
  Client *c = client != nullptr && is_client(client) ? rec(client) : nullptr;
  if (c == nullptr) return DefWindowProcA(frame, msg, wp, lp);
  switch (msg) {
    case WM_COMMAND: {
      UINT id = LOWORD(wp);
      forget_gone(*c);
      if (c->first_id != 0 && id >= c->first_id && id < c->first_id + c->children.size()) {
        activate(client, c->children[id - c->first_id]);
        return 0;
      }
      // The caption boxes of a maximised child on the bar act on it.
      if (c->maximized && c->active != nullptr && (id == SC_MINIMIZE || id == SC_RESTORE || id == SC_CLOSE)) {
        SendMessageA(c->active, WM_SYSCOMMAND, id, 0);
        return 0;
      }
      return DefWindowProcA(frame, msg, wp, lp);
    }
    case WM_SIZE: {
      RECT rc;
      GetClientRect(frame, &rc);
      MoveWindow(client, 0, 0, rc.right, rc.bottom, TRUE);
      return 0;
    }
    case WM_SETFOCUS:
      SetFocus(client);
      return 0;
    case WM_NCACTIVATE:
      forget_gone(*c);
      if (c->active != nullptr) SendMessageA(c->active, WM_NCACTIVATE, wp, 0);
      return DefWindowProcA(frame, msg, wp, lp);
    case WM_SYSCOMMAND:
      if ((wp & 0xfff0) == SC_NEXTWINDOW || (wp & 0xfff0) == SC_PREVWINDOW) {
        SendMessageA(client, WM_MDINEXT, 0, (wp & 0xfff0) == SC_PREVWINDOW);
        return 0;
      }
      return DefWindowProcA(frame, msg, wp, lp);
    default: return DefWindowProcA(frame, msg, wp, lp);
  }
}

LRESULT DefMDIChildProcA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  HWND client = GetParent(hwnd);
  if (client == nullptr || !is_client(client)) return DefWindowProcA(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_CLOSE:
      SendMessageA(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(hwnd), 0);
      return 0;
    case WM_SYSCOMMAND:
      switch (wp & 0xfff0) {
        case SC_MAXIMIZE: SendMessageA(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(hwnd), 0); return 0;
        case SC_RESTORE:
          if (IsZoomed(hwnd)) {
            SendMessageA(client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(hwnd), 0);
            return 0;
          }
          break;
        case SC_NEXTWINDOW:
        case SC_PREVWINDOW:
          SendMessageA(client, WM_MDINEXT, reinterpret_cast<WPARAM>(hwnd), (wp & 0xfff0) == SC_PREVWINDOW);
          return 0;
        default: break;
      }
      return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_MOUSEACTIVATE:
    case WM_CHILDACTIVATE:
      SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(hwnd), 0);
      return msg == WM_MOUSEACTIVATE ? MA_ACTIVATE : 0;
    case WM_SETFOCUS: {
      auto *c = rec(client);
      if (c != nullptr && c->active != hwnd) SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(hwnd), 0);
      return 0;
    }
    case WM_GETMINMAXINFO: {
      // Maximised, the caption and frame lie outside the client's area.
      LRESULT r = DefWindowProcA(hwnd, msg, wp, lp);
      auto *mmi = reinterpret_cast<MINMAXINFO *>(lp);
      if ((GetWindowLongA(hwnd, GWL_STYLE) & WS_CAPTION) == WS_CAPTION) {
        int caption = GetSystemMetrics(SM_CYCAPTION);
        mmi->ptMaxPosition.y -= caption;
        mmi->ptMaxSize.y += caption;
      }
      return r;
    }
    case WM_SIZE: {
      LRESULT r = DefWindowProcA(hwnd, msg, wp, lp);
      if (wp == SIZE_MAXIMIZED || wp == SIZE_RESTORED) mdi_child_sized(hwnd, wp);
      return r;
    }
    case WM_SETTEXT: {
      LRESULT r = DefWindowProcA(hwnd, msg, wp, lp);
      refresh_window_menu(client);
      return r;
    }
    case WM_DESTROY:
      mdi_child_gone(hwnd);
      return DefWindowProcA(hwnd, msg, wp, lp);
    default: return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

BOOL TranslateMDISysAccel(HWND client, LPMSG msg) {
  if (msg == nullptr || !is_client(client)) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
  Client *c = rec(client);
  if (c == nullptr) return FALSE;
  forget_gone(*c);
  if (c->active == nullptr || !IsWindowEnabled(c->active)) return FALSE;
  if (!(GetKeyState(VK_CONTROL) & 0x8000)) return FALSE;
  bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  WPARAM command;
  switch (msg->wParam) {
    case VK_F4: command = SC_CLOSE; break;
    case VK_F6:
    case VK_TAB: command = shift ? SC_PREVWINDOW : SC_NEXTWINDOW; break;
    default: return FALSE;
  }
  SendMessageA(c->active, WM_SYSCOMMAND, command, 0);
  return TRUE;
}

HWND CreateMDIWindowA(LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int width, int height, HWND parent,
                      HINSTANCE instance, LPARAM param) {
  MDICREATESTRUCTA cs{class_name, title, instance, x, y, width, height, style, param};
  return reinterpret_cast<HWND>(SendMessageA(parent, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&cs)));
}
