/* Enabling and keyboard focus among toolkit windows. */
#ifndef PONTAL_WIN32_W32FOCUS_H
#define PONTAL_WIN32_W32FOCUS_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/export.h"

struct WinInfo;

PONTAL_BEGIN_DECLS
/* Gives window the keyboard focus: 0, or -1 without record. */
PONTAL_API int32_t UIP_win32_GiveFocus(HWND window);
/* Moves the focus to the next (forward 1) or previous focusable control of
 * the window's tab order: 0, or -1 when there is no candidate or it is the
 * excluded window. */
PONTAL_API int32_t UIP_win32_FocusNext(struct WinInfo *info, uint32_t forward, HWND excluded);
/* The next radio button of info's group, focused and switched on; 0 when
 * none. */
PONTAL_API HWND UIP_win32_NextRadio(struct WinInfo *info, uint32_t forward);
PONTAL_END_DECLS

#endif
