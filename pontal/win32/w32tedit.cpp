// Text edits. Alt-code entry is tracked by the edit's key filter, which
// comes with the text edit; until then no entry is ever in progress.
#include "pontal/win32/w32tedit.h"

int32_t UIP_win32_IsAltCodeEntry(void) { return 0; }

int32_t UIP_win32_TEditTextLength(WinInfo *) { return 0; }
int32_t UIP_win32_TEditGetText(WinInfo *, int32_t, char *) { return 0; }
int32_t UIP_win32_TEditSetText(WinInfo *, const char *) { return 0; }
int32_t UIP_win32_TEditGetCursorPos(WinInfo *) { return 0; }
int32_t UIP_win32_TEditSetCursorPos(WinInfo *, int32_t) { return -1; }
int32_t UIP_win32_TEditSetInsertMode(HWND, int32_t) { return 0; }
int32_t UIP_win32_TEditGetInsertMode(HWND, int32_t *) { return 1; }
int32_t UIP_win32_TEditExtendedOpt(HWND, int32_t) { return 0; }
int32_t UIP_win32_TEditTextSelect(HWND, int32_t, int32_t, int32_t) { return -1; }
int32_t UIP_win32_TextEnableMenu(HWND, int32_t) { return -1; }
