// The non-client parts that the frame code leaves to the menus and to the
// scroll bar control: the menu bar's height and look, and the window scroll
// bars' look. These are the plain forms used while those files do not draw
// the parts themselves: a menu bar is one SM_CYMENU row in the menu colour,
// and scroll bars and the size box between them are plain areas. The menu
// and control files take these hooks over by defining them instead.
#include "platform/user/user.h"

namespace plat::user {

int nc_menu_bar_height(const Window *w, DWORD style, int) {
  // A top-level window's id is its menu.
  return !(style & WS_CHILD) && w->id != 0 ? GetSystemMetrics(SM_CYMENU) : 0;
}

void nc_menu_bar_paint(Window *, HDC hdc, const RECT &bar) { FillRect(hdc, &bar, GetSysColorBrush(COLOR_MENU)); }

}  // namespace plat::user
