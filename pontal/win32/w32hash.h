/* The window-information hash: the WinInfo record of every native window the
 * toolkit made, found by window handle in 1027 buckets. */
#ifndef PONTAL_WIN32_W32HASH_H
#define PONTAL_WIN32_W32HASH_H

#include "pontal/export.h"

PONTAL_BEGIN_DECLS
/* Sets every bucket empty without freeing nodes (environment start-up). */
PONTAL_API void UIP_win32_HashInit(void);
/* Frees every node and empties the buckets; the records are not freed. */
PONTAL_API void UIP_win32_HashFree(void);
PONTAL_END_DECLS

#endif
