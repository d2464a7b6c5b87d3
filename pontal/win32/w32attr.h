/* Attributes of native windows kept in their WinInfo (colours, frame style,
 * pattern, justification, icon, cursor, font, ranges) and the backing store
 * of windows. Every operation takes the window first and answers -1 (0 for
 * getters of handles) for a window without record, or with a record of
 * another kind where a kind is named, changing nothing. */
#ifndef PONTAL_WIN32_W32ATTR_H
#define PONTAL_WIN32_W32ATTR_H

#include <stdint.h>

#include "platform/windef.h"
#include "platform/winuser.h"
#include "pontal/export.h"

PONTAL_BEGIN_DECLS
PONTAL_API int32_t UIP_win32_SetControlFgColor(HWND window, uint8_t red, uint8_t green, uint8_t blue, int32_t flag);
/* Also sends UIP_WM_COLORS_CHANGED, so list and spin boxes rebuild brushes. */
PONTAL_API int32_t UIP_win32_SetControlBgColor(HWND window, uint8_t red, uint8_t green, uint8_t blue, int32_t flag);
/* The red, green and blue bytes of both colours into the non-null pointers. */
PONTAL_API int32_t UIP_win32_GetControlColors(HWND window, uint32_t *fgRed, uint32_t *fgGreen, uint32_t *fgBlue,
                                              uint32_t *bgRed, uint32_t *bgGreen, uint32_t *bgBlue);
PONTAL_API int32_t UIP_win32_SetFrameStyle(HWND window, uint8_t style);
PONTAL_API int32_t UIP_win32_GetFrameStyle(HWND window);
PONTAL_API int32_t UIP_win32_SetPattern(HWND window, int32_t pattern);
/* The pattern, 0 without record. */
PONTAL_API int32_t UIP_win32_GetPattern(HWND window);
/* A panel's label is erased and drawn again at its new place. */
PONTAL_API int32_t UIP_win32_SetJustification(HWND window, uint8_t flags);
PONTAL_API int32_t UIP_win32_GetJustification(HWND window);
PONTAL_API int32_t UIP_win32_SetIcon(HWND window, HICON icon);
PONTAL_API HICON UIP_win32_GetIcon(HWND window);
PONTAL_API int32_t UIP_win32_SetCursor(HWND window, HCURSOR cursor);
PONTAL_API HCURSOR UIP_win32_GetCursor(HWND window);
/* With a null window the font becomes the default of the portability layer. */
PONTAL_API int32_t UIP_win32_SetControlFont(HWND window, HFONT font);
PONTAL_API HFONT UIP_win32_GetControlFont(HWND window);
PONTAL_API void UIP_win32_EndFontChange(HWND window, int32_t value);
/* Sets the cursor of the toolkit window under the mouse when it has one. */
PONTAL_API void UIP_win32_UpdateCursor(void);
/* The procedure the window's default processing goes to; 0 without record. */
PONTAL_API WNDPROC UIP_win32_GetOrigProc(HWND window);
/* Scroll bars: range, position and step of the container's ScrollBarInfo
 * and its ScrollBar child. */
PONTAL_API int32_t UIP_win32_SBarSetInfo(HWND window, int32_t minimum, int32_t maximum, int32_t position,
                                         int32_t step);
PONTAL_API int32_t UIP_win32_SBarGetInfo(HWND window, int32_t *minimum, int32_t *maximum, int32_t *position,
                                         int32_t *step);
/* Scrolled panels: ranges from the work area; a bar with nothing to scroll
 * is disabled with a range of one. A negative position keeps the current. */
PONTAL_API int32_t UIP_win32_SetScrolledPanelRange(HWND window, int32_t hmin, int32_t workWidth, int32_t hpos,
                                                   int32_t vmin, int32_t workHeight, int32_t vpos);
PONTAL_API int32_t UIP_win32_GetScrolledPanelPos(HWND window, int32_t *hmin, int32_t *hmax, int32_t *hpos,
                                                 int32_t *vmin, int32_t *vmax, int32_t *vpos);

/* Backing store of window records: the off-screen bitmap the drawing device
 * draws into and WM_PAINT copies to the screen. */
PONTAL_API int32_t UIP_release_backing_store(HWND window);
PONTAL_API int32_t UIP_generate_backing_store(HWND window, int32_t width, int32_t height);
PONTAL_API int32_t UIP_set_backing_store(HWND window, uint8_t on);
PONTAL_API int32_t UIP_get_backing_store(HWND window, uint32_t *on);
/* Paints the update rectangle from the bitmap: 1 painted, 0 when the window
 * has no backing store or no bitmap. */
PONTAL_API int32_t UIP_paint_backing_store(HWND window, const RECT *update);
PONTAL_END_DECLS

#endif
