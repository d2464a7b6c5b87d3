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
#include "pontal/uiwin32.h"

#endif
