// Windows of window entities: top-level, owned, MDI-child and embedded
// windows (draw areas and QV menu areas are embedded windows too), of the
// classes "UIP_WINDOWCLASS" and "UIP_MDIWINDOWCLASS"; their window
// procedure; the toolkit palette; and the tablet driver plug-in. MDI
// clients are in w32mdi.h.
#ifndef PONTAL_WIN32_W32WINDOW_H
#define PONTAL_WIN32_W32WINDOW_H

#include <cstdint>

#include "platform/windef.h"
#include "pontal/db/database.h"
#include "pontal/export.h"
#include "pontal/uiwin32.h"

// The tablet driver plug-in and its one entry. The entry takes (window,
// code, message, wParam, fifth argument): code 3 once, with the address of
// the three-entry button map to fill; code 2 with every message of every
// MDI-child window. Its result is not read.
#define UIP_TABLET_DRIVER "stylorn.drv"
#define UIP_TABLET_ENTRY "manage_tablet"
typedef int32_t (*UIP_ManageTablet)(HWND window, uint32_t code, uint32_t message, WPARAM wParam, LPARAM argument);

PONTAL_BEGIN_DECLS
// The toolkit palette, one per process, shared with the window drawing
// device: made by whichever needs it first on a palette display; null
// until then. Setting it is for that device, which makes it when it comes
// first; an existing palette is never replaced.
HPALETTE UIP_win32_GetToolkitPalette(void);
void UIP_win32_SetToolkitPalette(HPALETTE palette);
PONTAL_END_DECLS

#endif
