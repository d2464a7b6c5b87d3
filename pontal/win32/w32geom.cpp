// Geometry of toolkit windows. Proportional relayout and pending geometry
// come with the toolkit's window and container classes; until then children
// keep their places and nothing hidden has geometry pending to apply.
#include "pontal/win32/w32geom.h"

void UIP_win32_RelayoutChild(HWND, WinInfo *, const int32_t *, float *, float *, float *, float *) {}

int32_t UIP_win32_ApplyPending(HWND, WinInfo *, uint32_t, uint32_t, uint32_t) { return 0; }
