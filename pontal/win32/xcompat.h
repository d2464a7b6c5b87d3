/* Portability hooks of the native back end: the places where a port to
 * another window system would do its own work. On this platform they do
 * nothing. */
#ifndef PONTAL_WIN32_XCOMPAT_H
#define PONTAL_WIN32_XCOMPAT_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/export.h"

struct InputHandlerRecord;

PONTAL_BEGIN_DECLS
PONTAL_API void UIP_xcompat_InitDisplay(void);
PONTAL_API void UIP_xcompat_CloseDisplay(void);
PONTAL_API void UIP_xcompat_InitLook(void);
/* The event loops call it before they wait for messages. */
PONTAL_API void UIP_xcompat_Flush(void);
/* An input handler was registered (added 1) or removed (0). */
PONTAL_API void UIP_xcompat_SelectEvents(uint32_t source, struct InputHandlerRecord *record, int32_t added);
/* A user event was sent or posted to window. */
PONTAL_API void UIP_xcompat_UserEventSent(HWND window);
PONTAL_END_DECLS

#endif
