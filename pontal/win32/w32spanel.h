// Scrolled panels: a bordered container with a horizontal and/or vertical
// window scroll bar showing part of a larger work area, in which its child
// windows lie and move with the contents. The work area's size sets the
// ranges (UIP_win32_SetScrolledPanelRange, w32attr.h). A scrolled panel
// that holds windows is an MDI client instead (w32mdi.h).
#ifndef PONTAL_WIN32_W32SPANEL_H
#define PONTAL_WIN32_W32SPANEL_H

#include <cstdint>

#include "platform/windef.h"
#include "pontal/db/database.h"
#include "pontal/export.h"

PONTAL_BEGIN_DECLS
// Creates the panel at x, y of width x height in parent with its record
// (client data {slot, environment}, hook): bars bit 1 a horizontal scroll
// bar, bit 4 a vertical one, each over 0..1000 at 0. The panel (also when
// its record cannot be made), or 0 when the class cannot be registered or
// the window not made.
PONTAL_API HWND UIP_win32_CreateSPanel(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                       int32_t width, int32_t height, NfyProc hook, const char *label,
                                       uint32_t bars);
PONTAL_API LRESULT CALLBACK UIP_win32_SPanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_END_DECLS

#endif
