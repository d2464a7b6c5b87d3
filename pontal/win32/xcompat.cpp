// Portability hooks: empty on this platform, where the native window system
// needs no display connection, no look set-up, no output flushing and no
// selection of input sources of its own.
#include "pontal/win32/xcompat.h"

void UIP_xcompat_InitDisplay(void) {}
void UIP_xcompat_CloseDisplay(void) {}
void UIP_xcompat_InitLook(void) {}
void UIP_xcompat_Flush(void) {}
void UIP_xcompat_SelectEvents(uint32_t, InputHandlerRecord *, int32_t) {}
void UIP_xcompat_UserEventSent(HWND) {}
