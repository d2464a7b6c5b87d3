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

struct HMenuItem;
struct WinInfo;

PONTAL_BEGIN_DECLS
/* The bar window, or 0. The rectangles are {x, y, w, h} quadruples. */
PONTAL_API HWND UIP_win32_CreatePUMenu(HWND parent, const uint32_t *clientData, int32_t x, int32_t y, int32_t width,
                                       int32_t height, NfyProc hook, uint16_t menu, int32_t count1, int32_t count2,
                                       const uint32_t (*cells1)[4], const uint32_t (*cells2)[4]);
/* Resizes both cell lists (counts clamp to 0 .. 31) and sets the given
 * rectangles of their cells. */
PONTAL_API void UIP_win32_SetPullupDimension(HWND bar, int32_t count1, const uint32_t (*cells1)[4], int32_t count2,
                                             const uint32_t (*cells2)[4]);
/* Recomputes the path cells for item (none: only the repaint) and posts
 * one deferred repaint. */
PONTAL_API int32_t UIP_win32_PullupUpdateActive(HWND bar, struct HMenuItem *item);
/* The index-th second-list cell gets a menu (or -1 for none), its current
 * item (by object) and a copy of label. 0, -1 for a window that is no bar. */
PONTAL_API int32_t UIP_win32_PullupSetMenu(HWND bar, int32_t index, int32_t menu, int32_t current,
                                           const char *label);
/* Index -1: the item is found in the whole view and made the active one;
 * another index: that cell's current item and label. */
PONTAL_API int32_t UIP_win32_PullupSetActive(HWND bar, int32_t index, int32_t item, const char *label);
/* The object of the item's current child, else of its first usable child
 * (else its last child); -1 when there is none. */
PONTAL_API int32_t UIP_win32_PullupGetCurrentChild(HWND bar, int32_t item);
/* The run-time menu tree the bar shows, null when none. */
PONTAL_API struct HMenuItem *UIP_win32_GetPullupPullDownView(HWND bar);
/* A non-null tree replaces the bar's tree (the old one is destroyed). */
PONTAL_API void UIP_win32_SetPullupPullDownView(HWND bar, struct HMenuItem *tree);
/* Lays out and paints the bar on dc (0: the window's own DC). */
PONTAL_API void UIP_win32_UpdatePullup(HWND bar, HDC dc);
/* Paints a cell (mode 4), a pop-up row (2), a background (0), a frame (1)
 * or a pressed face (3). */
PONTAL_API void UIP_win32_DrawPullupCell(HWND window, struct WinInfo *info, HDC dc, const RECT *rect, char *label,
                                         int32_t mode, int32_t highlighted, int32_t enabled);
LRESULT CALLBACK UIP_win32_PUMenuProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK UIP_win32_PopupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_END_DECLS

#ifdef __cplusplus
/* The open pop-up of a pull-up bar, null when none. */
HWND UIP_win32_PullupOpenPopup();
#endif

#endif
