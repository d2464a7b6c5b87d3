// Menus inside the window layer: the menu records behind HMENU handles and
// the calls the menu files (menu.cpp: the records and the menu calls;
// menubar.cpp: the bar in the non-client area; menutrack.cpp: the popup
// windows and the tracking loop) and the accelerators make to each other.
//
// Rules kept: menus are used on the UI thread; a record is found again by
// its handle after every call that may run application code (a window
// procedure may destroy a menu while the menu is tracked).
#ifndef PLATFORM_USER_MENU_H
#define PLATFORM_USER_MENU_H

#include <string>
#include <vector>

#include "platform/user/user.h"

namespace plat::user {

struct MenuItem {
  UINT type = MFT_STRING;  // MFT_ bits
  UINT state = 0;          // MFS_ bits
  UINT id = 0;
  HMENU submenu = nullptr;
  HBITMAP checked = nullptr;
  HBITMAP unchecked = nullptr;
  HBITMAP bitmap = nullptr;  // MFT_BITMAP items and hbmpItem
  ULONG_PTR data = 0;
  std::string text;
  // Where the item was laid out: bar items in window coordinates of the
  // bar's window, popup items in client coordinates of the popup window.
  RECT rect{0, 0, 0, 0};
};

struct Menu {
  HMENU handle = nullptr;
  bool popup = false;
  bool system = false;    // a window's system menu
  HWND bar_of = nullptr;  // the window whose bar this is
  std::vector<MenuItem> items;
  SIZE size{0, 0};  // laid out size of the popup, or the bar's height
};

// The record of a handle; null (ERROR_INVALID_MENU_HANDLE) for a bad one.
Menu *menu_get(HMENU menu);
// The item `item` (MF_BYPOSITION in flags: a position; else a command,
// searched in submenus too): the menu that holds it and its position.
bool menu_find(Menu *m, UINT item, UINT flags, Menu **holder, size_t *index);
// The popup among m and its submenus that holds the command, and the
// popup's position in its parent (for WM_INITMENUPOPUP).
bool menu_find_popup_of(Menu *m, UINT command, HMENU *popup, UINT *position);
// A window's system menu, made on first use; null for windows without
// WS_SYSMENU.
HMENU system_menu_of(Window *w, bool make);
// Updates the commands of a system menu from its window's style and state.
void system_menu_update(Window *w, HMENU menu);

// ---- The bar (menubar.cpp) ----
// Lays the bar of w out (item rectangles in window coordinates); the bar's
// rectangle in window coordinates, empty when w has no bar.
RECT menu_bar_layout(Window *w);
// The bar item at a screen point, or -1.
int menu_bar_item_at(Window *w, POINT screen);
// Draws the bar into the window DC.
void menu_bar_paint(Window *w, int unused);
// The bar item the tracking loop highlights (-1: none) and whether its
// popup is open; the bar is drawn with it.
void menu_bar_set_hot(HWND hwnd, int item, bool open);

// ---- Tracking (menutrack.cpp) ----
// Runs the bar of w from a mouse press on it (hit HTMENU) or from the
// keyboard (key 0: select the first item; a character: its mnemonic; ' ':
// the system menu).
void menu_track_bar_mouse(Window *w, POINT screen);
void menu_track_bar_key(Window *w, UINT key);
// Runs the system menu of w from a press on its icon.
void menu_track_system_mouse(Window *w);
// Measures and lays out a popup (owner-drawn items are measured by the
// owner); its size in pixels.
SIZE menu_popup_layout(Menu *m, HWND owner);

}  // namespace plat::user

#endif
