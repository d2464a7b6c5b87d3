// Focus traversal of toolkit windows. The traversal over tab orders and
// radio groups comes with the toolkit's window and button classes; until
// then no focus moves and no radio group is walked.
#include "pontal/win32/w32focus.h"

int32_t UIP_win32_GiveFocus(HWND) { return 0; }

int32_t UIP_win32_FocusNext(WinInfo *, uint32_t, HWND) { return -1; }

HWND UIP_win32_NextRadio(WinInfo *, uint32_t) { return nullptr; }
