// The combo box. Until its window class is built no window is a combo box:
// each answers as for a null record or a window without one.
#include "pontal/win32/w32cbox.h"

int32_t UIP_win32_CBoxTextLength(WinInfo *) { return 0; }
int32_t UIP_win32_CBoxGetText(WinInfo *, int32_t, char *) { return 0; }
int32_t UIP_win32_CBoxSetText(WinInfo *, const char *) { return 0; }
int32_t UIP_win32_CBoxGetCursorPos(WinInfo *) { return 0; }
int32_t UIP_win32_CBoxSetCursorPos(WinInfo *, int32_t) { return -1; }
int32_t UIP_win32_CBoxExtendedOpt(HWND, int32_t) { return 0; }
int32_t UIP_win32_CBoxGetStyle(HWND, uint32_t *) { return -1; }
int32_t UIP_win32_CBoxSetStyle(HWND, uint32_t) { return -1; }
int32_t UIP_win32_CBoxSetMaxLen(HWND, int32_t) { return -1; }
