/* Owner-drawn push buttons, property-page tabs and shift buttons, toolbar
 * button faces and owner-drawn menu items, painted with the primitives of
 * w32paint.h. */
#ifndef PONTAL_WIN32_W32ODRAW_H
#define PONTAL_WIN32_W32ODRAW_H

#include <stdint.h>

#include "platform/windef.h"
#include "platform/winuser.h"
#include "pontal/export.h"

struct MenuItemRec;

PONTAL_BEGIN_DECLS
/* WM_DRAWITEM: buttons by their record's kind, other controls as menus. */
PONTAL_API int32_t UIP_win32_DrawItem(DRAWITEMSTRUCT *item);
/* Sets or clears UIP_WIF_PRESSED and repaints the button at once. */
PONTAL_API void UIP_win32_DrawButtonPressed(HWND button, int32_t pressed);
PONTAL_API void UIP_win32_DrawPTab(DRAWITEMSTRUCT *item);
PONTAL_API void UIP_win32_DrawPShift(DRAWITEMSTRUCT *item);
/* One toolbar button; -1 without record, else 0. The ninth argument is not
 * read. */
PONTAL_API int32_t UIP_win32_DrawButtonFace(HWND window, HDC dc, const char *text, HANDLE image, uint32_t flags,
                                            const RECT *rect, COLORREF back, COLORREF fore, uint32_t unused,
                                            uint32_t frameStyle, int32_t enabled, int32_t pressed);
/* 1 when the look-and-feel preferences exist and class MFCLOOK has rev
 * value, else 0. */
PONTAL_API int32_t UIP_win32_IsLookRevision(int32_t value);
/* WM_MEASUREITEM and WM_DRAWITEM of owner-drawn menu items under the flat
 * look: 1 when handled, 0 when left to the system. */
PONTAL_API int32_t UIP_win32_MenuItemOwnerDraw(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
/* The text a menu item shows, into buffer of size bytes (always
 * terminated); null when the item has no label. */
PONTAL_API char *UIP_win32_MenuItemText(const struct MenuItemRec *item, char *buffer, uint32_t size);
PONTAL_END_DECLS

#endif
