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

// The tablet driver plug-in and its one entry. The entry takes (window,
// code, message, wParam, fifth argument): code 3 once, with the address of
// the three-entry button map to fill; code 2 with every message of every
// MDI-child window. Its result is not read.
#define UIP_TABLET_DRIVER "stylorn.drv"
#define UIP_TABLET_ENTRY "manage_tablet"
typedef int32_t (*UIP_ManageTablet)(HWND window, uint32_t code, uint32_t message, WPARAM wParam, LPARAM argument);

PONTAL_BEGIN_DECLS
// Creates the native window of a window entity, hidden unless embedded.
// width and height are the client size wanted, x and y the outer position
// (in the MDI client for type 2); type 0 top-level (topmost when asked), 1
// owned by parent (modal for mode 1 or 2), 2 an MDI child of parent's MDI
// client (made when parent has none), 3 embedded in parent. For an MDI
// child the extra style's WS_MAXIMIZE or WS_MINIMIZE is the state it shows
// in. 0 when the classes cannot be registered, an MDI child has no usable
// parent or the system refuses the window; a window whose record cannot be
// made is returned without one.
PONTAL_API HWND UIP_win32_CreateWindow(HWND parent, const uint32_t *clientData, int32_t x, int32_t y, int32_t width,
                                       int32_t height, NfyProc hook, const char *title, int32_t type,
                                       int32_t topmost, uint32_t extraStyle, int32_t mode, HMENU menu);
PONTAL_API LRESULT CALLBACK UIP_win32_WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The tablet driver's button map (logical button of the left, middle and
// right button), null without driver.
PONTAL_API const uint32_t *UIP_win32_GetTabletButtonMap(void);
// The toolkit palette, one per process, shared with the window drawing
// device: made by whichever needs it first on a palette display; null
// until then. Setting it is for that device, which makes it when it comes
// first; an existing palette is never replaced.
HPALETTE UIP_win32_GetToolkitPalette(void);
void UIP_win32_SetToolkitPalette(HPALETTE palette);
PONTAL_END_DECLS

#endif
