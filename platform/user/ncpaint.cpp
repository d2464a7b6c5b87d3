// Drawing of the non-client area and of the message box window: the parts of
// the window layer that draw, through the graphics layer's calls.
#include <vector>

#include "platform/user/user.h"

namespace plat::user {

void nc_paint(Window *) {}

void nc_paint_box(Window *, int, bool) {}

int message_box_window(HWND, const char *, const char *, UINT, const std::vector<int> &buttons, int default_index) {
  return buttons[static_cast<size_t>(default_index)];
}

}  // namespace plat::user
