/* The choice box shown as a combo box, as the rest of the toolkit asks
 * about it: its text, caret and clipboard. */
#ifndef PONTAL_WIN32_W32CBOX_H
#define PONTAL_WIN32_W32CBOX_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/export.h"

struct WinInfo;

PONTAL_BEGIN_DECLS
PONTAL_API int32_t UIP_win32_CBoxTextLength(struct WinInfo *info);
PONTAL_API int32_t UIP_win32_CBoxGetText(struct WinInfo *info, int32_t size, char *buffer);
/* Without an edit field it selects the item that starts with the text. */
PONTAL_API int32_t UIP_win32_CBoxSetText(struct WinInfo *info, const char *text);
PONTAL_API int32_t UIP_win32_CBoxGetCursorPos(struct WinInfo *info);
PONTAL_API int32_t UIP_win32_CBoxSetCursorPos(struct WinInfo *info, int32_t position);
/* Nonzero when done (1 cut, 2 copy, 3 clear, 4 paste, 5 undo). */
PONTAL_API int32_t UIP_win32_CBoxExtendedOpt(HWND window, int32_t operation);
/* The edit field's style (bit 8 upper case) and text limit: 0, or -1 for
 * a window that is no combo box. */
PONTAL_API int32_t UIP_win32_CBoxGetStyle(HWND window, uint32_t *style);
PONTAL_API int32_t UIP_win32_CBoxSetStyle(HWND window, uint32_t style);
PONTAL_API int32_t UIP_win32_CBoxSetMaxLen(HWND window, int32_t length);
PONTAL_END_DECLS

#endif
