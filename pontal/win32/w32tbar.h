/* Toolbars, as the rest of the toolkit asks about them. */
#ifndef PONTAL_WIN32_W32TBAR_H
#define PONTAL_WIN32_W32TBAR_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/export.h"

PONTAL_BEGIN_DECLS
/* Moves the hot-item highlight to the toolbar item under the point; with
 * (0, 0, 0) clears any highlight. */
PONTAL_API void UIP_win32_ToolbarHotTrack(HWND toolbar, int32_t x, int32_t y);
PONTAL_END_DECLS

#endif
