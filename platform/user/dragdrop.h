// Dropping files on a window, shared by the test injection and the X
// display's drag and drop (dragdrop_x11.cpp).
#ifndef PLATFORM_USER_DRAGDROP_H
#define PLATFORM_USER_DRAGDROP_H

#include <string>
#include <vector>

#include "platform/winuser.h"

namespace plat::user {

// The window that takes files dropped at a screen point: the innermost one
// there that accepts files, or its nearest ancestor that does; null when none.
HWND drop_target_at(POINT screen);
// Posts WM_DROPFILES with the files (bytes of the ANSI code page) to target,
// the drop point given in screen coordinates. False when the block cannot
// be made or posted.
bool post_drop(HWND target, POINT screen, const std::vector<std::string> &files);

}  // namespace plat::user

#endif
