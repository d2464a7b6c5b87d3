// The spin box. Until its window class is built no window has a spin box's
// edit field, so there is nothing to repaint.
#include "pontal/win32/w32sbut.h"

int32_t UIP_win32_SButUpdate(HWND) { return -1; }

int32_t UIP_win32_SButTextLength(WinInfo *) { return 0; }
int32_t UIP_win32_SButGetText(WinInfo *, int32_t, char *) { return 0; }
int32_t UIP_win32_SButSetText(WinInfo *, const char *) { return 0; }
int32_t UIP_win32_SButGetCursorPos(WinInfo *) { return 0; }
int32_t UIP_win32_SButSetCursorPos(WinInfo *, int32_t) { return -1; }
int32_t UIP_win32_SButGetRange(HWND, int32_t *, int32_t *, int32_t *, int32_t *, int32_t *, int32_t *) { return -1; }
int32_t UIP_win32_SButSetRange(HWND, int32_t, int32_t, int32_t, int32_t, int32_t) { return -1; }
int32_t UIP_win32_SButExtendedOpt(HWND, int32_t) { return 0; }
int32_t UIP_win32_SButTextSelect(HWND, int32_t, int32_t, int32_t) { return -1; }
int32_t UIP_win32_SButSetMaxLength(HWND, int32_t) { return -1; }
