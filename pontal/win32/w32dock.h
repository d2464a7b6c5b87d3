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
#include "pontal/uiwin32.h"

PONTAL_BEGIN_DECLS
LRESULT CALLBACK UIP_win32_DockServerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
/* The window of the owner along whose edge a dock server lies, or 0. */
HWND UIP_win32_GetDockOwnerWindow(HWND server);
PONTAL_END_DECLS

#endif
