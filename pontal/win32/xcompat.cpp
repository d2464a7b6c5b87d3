// Portability hooks: empty on this platform, where the native window system
// needs no display connection and no look set-up of its own.
#include "pontal/win32/xcompat.h"

void UIP_xcompat_InitDisplay(void) {}
void UIP_xcompat_CloseDisplay(void) {}
void UIP_xcompat_InitLook(void) {}
