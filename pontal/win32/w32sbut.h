/* The spin box, as the rest of the native back end asks about it. */
#ifndef PONTAL_WIN32_W32SBUT_H
#define PONTAL_WIN32_W32SBUT_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/export.h"

struct WinInfo;

PONTAL_BEGIN_DECLS
/* Repaints the arrows, the edit field and the container now: 0, or -1
 * without record or edit field. */
PONTAL_API int32_t UIP_win32_SButUpdate(HWND window);
/* Text, caret, range, selection and clipboard of a spin box. Until its
 * window class is built no window is a spin box, and each answers as for a
 * null record or a window without an edit field. */
PONTAL_API int32_t UIP_win32_SButTextLength(struct WinInfo *info);
PONTAL_API int32_t UIP_win32_SButGetText(struct WinInfo *info, int32_t size, char *buffer);
PONTAL_API int32_t UIP_win32_SButSetText(struct WinInfo *info, const char *text);
PONTAL_API int32_t UIP_win32_SButGetCursorPos(struct WinInfo *info);
PONTAL_API int32_t UIP_win32_SButSetCursorPos(struct WinInfo *info, int32_t position);
/* {numeric, minimum, maximum, step, value, valid}. */
PONTAL_API int32_t UIP_win32_SButGetRange(HWND window, int32_t *numeric, int32_t *minimum, int32_t *maximum,
                                          int32_t *step, int32_t *value, int32_t *valid);
PONTAL_API int32_t UIP_win32_SButSetRange(HWND window, int32_t numeric, int32_t minimum, int32_t maximum,
                                          int32_t step, int32_t value);
PONTAL_API int32_t UIP_win32_SButExtendedOpt(HWND window, int32_t operation);
PONTAL_API int32_t UIP_win32_SButTextSelect(HWND window, int32_t mode, int32_t start, int32_t end);
/* The edit field's text limit: 0, or -1 for a window that is no spin box. */
PONTAL_API int32_t UIP_win32_SButSetMaxLength(HWND window, int32_t length);
PONTAL_END_DECLS

#endif
