/* Text edits of the native back end, as the rest of the back end asks
 * about them. */
#ifndef PONTAL_WIN32_W32TEDIT_H
#define PONTAL_WIN32_W32TEDIT_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/export.h"

struct WinInfo;

PONTAL_BEGIN_DECLS
/* 1 while a text edit takes a character code typed with Alt on the numeric
 * pad, else 0. */
PONTAL_API int32_t UIP_win32_IsAltCodeEntry(void);
/* Text, caret, insert mode, selection and clipboard of a text edit. Until
 * the text edit's window class is built no window record has a text edit's
 * child, and each answers as its description says for a null record or a
 * window without one. */
PONTAL_API int32_t UIP_win32_TEditTextLength(struct WinInfo *info);
PONTAL_API int32_t UIP_win32_TEditGetText(struct WinInfo *info, int32_t size, char *buffer);
PONTAL_API int32_t UIP_win32_TEditSetText(struct WinInfo *info, const char *text);
PONTAL_API int32_t UIP_win32_TEditGetCursorPos(struct WinInfo *info);
PONTAL_API int32_t UIP_win32_TEditSetCursorPos(struct WinInfo *info, int32_t position);
/* 1 when done, 0 without a text edit. */
PONTAL_API int32_t UIP_win32_TEditSetInsertMode(HWND window, int32_t insert);
/* 0 and *insert written, 1 without a text edit. */
PONTAL_API int32_t UIP_win32_TEditGetInsertMode(HWND window, int32_t *insert);
/* Nonzero when done (1 cut, 2 copy, 3 clear, 4 paste, 5 undo). */
PONTAL_API int32_t UIP_win32_TEditExtendedOpt(HWND window, int32_t operation);
/* 1 all, 2 none, 3 start to end: 0, or -1 without a text edit. */
PONTAL_API int32_t UIP_win32_TEditTextSelect(HWND window, int32_t mode, int32_t start, int32_t end);
PONTAL_API int32_t UIP_win32_TextEnableMenu(HWND window, int32_t enable);
PONTAL_END_DECLS

#endif
