// Measuring and drawing menu items (menudraw.cpp), shared by the bar
// (menubar.cpp) and the popups (menutrack.cpp). Drawing calls take the
// record and find it again after any owner-drawn item, which runs the
// owner's code.
#ifndef PLATFORM_USER_MENUDRAW_H
#define PLATFORM_USER_MENUDRAW_H

#include "platform/user/menu.h"

namespace plat::user {

// The font menus are drawn in.
HFONT menu_font();
// The size an owner-drawn item asks for (WM_MEASUREITEM to the owner).
SIZE measure_owner_drawn(HWND owner, const MenuItem &it);
// The width and height of a bar item.
SIZE bar_item_size(HDC hdc, HWND owner, const MenuItem &it);
// Draws a laid-out popup into the DC of its window (client coordinates).
void draw_popup(HDC hdc, HWND owner, Menu *m, int selected);
void draw_popup_item(HDC hdc, HWND owner, Menu *m, size_t index, bool selected);
// Draws one bar item into the window DC; open: its popup is shown.
void draw_bar_item(HDC hdc, HWND owner, Menu *m, size_t index, bool selected, bool open);

}  // namespace plat::user

#endif
