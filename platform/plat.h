/* The platform layer's own interface: what a Linux process needs that the
 * system interface it stands in for does not have.
 *
 * Settings: named text values that choose how the layer behaves where a real
 * system would be configured (code page, screen size, OS family ...). A
 * setting NAME is read from the environment variable PLATFORM_NAME when the
 * program has not set it with plat_setting_set; otherwise the caller's default
 * applies. Tests set them directly. */
#ifndef PLATFORM_PLAT_H
#define PLATFORM_PLAT_H

#include <stdio.h>

#include "platform/windef.h"

/* The value of setting name, or def when it is set nowhere. The pointer stays
 * valid until the setting is changed. */
PLATFORM_API const char *plat_setting_get(const char *name, const char *def);
/* The value of setting name as a decimal number, or def. */
PLATFORM_API long plat_setting_int(const char *name, long def);
/* Set (value non-null) or clear (null) a setting for the rest of the process. */
PLATFORM_API void plat_setting_set(const char *name, const char *value);

/* Files. Programs written for the system this layer stands in for write paths
 * with "\" between directories; the Linux file system wants "/". These calls
 * take such a path, map every "\" to "/" and then do what their C library
 * namesakes do. plat_native_path writes the mapped path into out (size bytes,
 * always terminated) and returns out, or null when the path does not fit. */
PLATFORM_API char *plat_native_path(const char *path, char *out, size_t size);
/* fopen with the path mapped; a "t" in mode (text mode) is accepted and
 * ignored: callers that want CR LF read as LF do that themselves. */
PLATFORM_API FILE *plat_fopen(const char *path, const char *mode);

#endif
