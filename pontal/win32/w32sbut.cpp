// The spin box. Until its window class is built no window has a spin box's
// edit field, so there is nothing to repaint.
#include "pontal/win32/w32sbut.h"

int32_t UIP_win32_SButUpdate(HWND) { return -1; }
