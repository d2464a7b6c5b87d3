// Toolbars. Until their window class is built no toolbar exists, so there
// is no highlight to move or clear.
#include "pontal/win32/w32tbar.h"

void UIP_win32_ToolbarHotTrack(HWND, int32_t, int32_t) {}
