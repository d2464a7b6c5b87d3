// The graphics layer's side of the window/graphics bridge. Until device
// contexts exist, no DC can be opened.
#include "platform/internal/dcbridge.h"

namespace plat {

HDC gdi_open_window_dc(HWND, bool) { return nullptr; }
HDC gdi_open_screen_dc() { return nullptr; }
bool gdi_close_dc(HDC) { return false; }
bool gdi_reset_dc(HDC) { return false; }
bool gdi_set_system_clip(HDC, const Region *) { return false; }
uintptr_t gdi_standard_cursor_id(HCURSOR) { return 0; }

}  // namespace plat
