/* Dock servers, as the rest of the native back end asks about them. */
#ifndef PONTAL_WIN32_W32DOCK_H
#define PONTAL_WIN32_W32DOCK_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/export.h"

PONTAL_BEGIN_DECLS
/* A dock server's box was set from oldBox to newBox (x, y, width, height):
 * its neighbours follow. */
PONTAL_API void UIP_win32_AdjustDockNeighbours(HWND server, const int32_t *newBox, const int32_t *oldBox);
/* Shows (show 1) or hides a toolbar, docked or floating: 0, or -1 for a
 * window that is no toolbar. */
PONTAL_API int32_t UIP_win32_ShowToolbar(HWND toolbar, int32_t show);
PONTAL_END_DECLS

#endif
