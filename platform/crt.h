/* The runtime library functions the program and toolkit call that the C
 * library of this system does not have under these names. */
#ifndef PLATFORM_CRT_H
#define PLATFORM_CRT_H

#include "platform/windef.h"

/* Today's date as "mm/dd/yy" in a buffer of at least 9 bytes; returns buffer. */
PLATFORM_API char *_strdate(char *buffer);

#endif
