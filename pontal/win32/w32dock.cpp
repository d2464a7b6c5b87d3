// Dock servers. Until their window class is built no window is a dock
// server, so no box change has neighbours to move.
#include "pontal/win32/w32dock.h"

void UIP_win32_AdjustDockNeighbours(HWND, const int32_t *, const int32_t *) {}

int32_t UIP_win32_ShowToolbar(HWND, int32_t) { return -1; }
