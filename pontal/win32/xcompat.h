/* Portability hooks of the native back end: the places where a port to
 * another window system would do its own work. On this platform they do
 * nothing. */
#ifndef PONTAL_WIN32_XCOMPAT_H
#define PONTAL_WIN32_XCOMPAT_H

#include "pontal/export.h"

PONTAL_BEGIN_DECLS
PONTAL_API void UIP_xcompat_InitDisplay(void);
PONTAL_API void UIP_xcompat_CloseDisplay(void);
PONTAL_API void UIP_xcompat_InitLook(void);
PONTAL_END_DECLS

#endif
