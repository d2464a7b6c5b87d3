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

#include "platform/windef.h"

/* The value of setting name, or def when it is set nowhere. The pointer stays
 * valid until the setting is changed. */
PLATFORM_API const char *plat_setting_get(const char *name, const char *def);
/* The value of setting name as a decimal number, or def. */
PLATFORM_API long plat_setting_int(const char *name, long def);
/* Set (value non-null) or clear (null) a setting for the rest of the process. */
PLATFORM_API void plat_setting_set(const char *name, const char *value);

#endif
