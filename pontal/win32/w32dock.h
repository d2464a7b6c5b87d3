/* Dock servers: strips along one edge of an owner object that hold docked
 * toolbars in rows, grow toward the owner as rows are added and make the
 * owner and the owner's other dock servers give up or take back the room.
 * Every operation does nothing for a window that is no dock server. */
#ifndef PONTAL_WIN32_W32DOCK_H
#define PONTAL_WIN32_W32DOCK_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/db/database.h"
#include "pontal/export.h"

PONTAL_BEGIN_DECLS
/* The dock server's window; clientData is {slot, env}. 0 on failure. */
PONTAL_API HWND UIP_win32_CreateDockServer(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                           int32_t width, int32_t height, NfyProc hook);
LRESULT CALLBACK UIP_win32_DockServerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
/* The strip {x, y, width, height} of a side (1 vertical; 16 left, 64 top)
 * and thickness beside the owner's box {x, y, width, height}. */
PONTAL_API void UIP_win32_DockStripRect(uint32_t sideFlags, int32_t thickness, const int32_t *ownerBox,
                                        int32_t *out);
/* The window of the owner along whose edge a dock server lies, or 0. */
HWND UIP_win32_GetDockOwnerWindow(HWND server);
/* The side flags of a dock server window, 0 for any other window. */
PONTAL_API int32_t UIP_win32_GetDockSide(HWND window);
/* Arranges the server's toolbars in rows, leaving out leaveOut; with rect
 * (the parent's client coordinates) places a new toolbar of that size there
 * too and writes the placed rectangle back. 0, or -1 for no dock server. */
PONTAL_API int32_t UIP_win32_ArrangeDock(HWND server, HWND leaveOut, int32_t x, int32_t y, RECT *rect);
/* A dock server's box was set from oldBox to newBox (x, y, width, height):
 * its owner and the owner's other dock servers follow. */
PONTAL_API void UIP_win32_AdjustDockNeighbours(HWND server, const int32_t *newBox, const int32_t *oldBox);
/* Shows (show 1) or hides a toolbar, docked or floating: 0, or -1 for a
 * window that is no toolbar. */
PONTAL_API int32_t UIP_win32_ShowToolbar(HWND toolbar, int32_t show);
/* The first visible window of the sibling chain from window on, or 0. */
PONTAL_API HWND UIP_win32_FirstVisibleWindow(HWND window);
PONTAL_END_DECLS

#endif
