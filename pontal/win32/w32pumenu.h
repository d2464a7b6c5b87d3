/* Pull-up menu bars, as the rest of the toolkit asks about them. */
#ifndef PONTAL_WIN32_W32PUMENU_H
#define PONTAL_WIN32_W32PUMENU_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/export.h"

struct HMenuItem;

PONTAL_BEGIN_DECLS
/* Recomputes the bar's active entries and repaints it once. */
PONTAL_API int32_t UIP_win32_PullupUpdateActive(HWND bar, int32_t item);
/* The index-th cell of the bar's second list gets a menu (or -1), its
 * current item and a copy of label; the bar's current item for index -1. 0,
 * or -1 for a window that is no bar. */
PONTAL_API int32_t UIP_win32_PullupSetMenu(HWND bar, int32_t index, int32_t menu, int32_t current,
                                           const char *label);
PONTAL_API int32_t UIP_win32_PullupSetActive(HWND bar, int32_t index, int32_t current, int32_t redraw);
/* The run-time menu tree the bar shows, null when none. */
PONTAL_API struct HMenuItem *UIP_win32_GetPullupPullDownView(HWND bar);
/* Replaces the bar's tree (the old one is destroyed). */
PONTAL_API void UIP_win32_SetPullupPullDownView(HWND bar, struct HMenuItem *tree);
PONTAL_END_DECLS

#endif
