/* Pull-up menu bars: a toolkit-drawn bar of cells whose menus open upward,
 * above the bar, as small pop-up lists. The bar holds a pull-down view (a
 * run-time menu tree, uihmenu.h) and two cell lists laid out in one row:
 * the first shows the path to the bar's active item, one cell per level;
 * each cell of the second has a menu of its own and a current item. A
 * short click on a cell activates the item it shows; holding the button
 * (press timer 0) opens its pop-up. */
#ifndef PONTAL_WIN32_W32PUMENU_H
#define PONTAL_WIN32_W32PUMENU_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/db/database.h"
#include "pontal/export.h"
#include "pontal/uiwin32.h"

struct HMenuItem;
struct WinInfo;

PONTAL_BEGIN_DECLS
LRESULT CALLBACK UIP_win32_PUMenuProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK UIP_win32_PopupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_END_DECLS

#ifdef __cplusplus
/* The open pop-up of a pull-up bar, null when none. */
HWND UIP_win32_PullupOpenPopup();
#endif

#endif
