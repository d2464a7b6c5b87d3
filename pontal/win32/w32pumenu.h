/* Pull-up menu bars, as the rest of the toolkit asks about them. */
#ifndef PONTAL_WIN32_W32PUMENU_H
#define PONTAL_WIN32_W32PUMENU_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/export.h"

PONTAL_BEGIN_DECLS
/* Recomputes the bar's active entries and repaints it once. */
PONTAL_API int32_t UIP_win32_PullupUpdateActive(HWND bar, int32_t item);
PONTAL_END_DECLS

#endif
