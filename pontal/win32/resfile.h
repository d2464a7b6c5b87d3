/* Image resource files: the stack of resource sources (image files and
 * resource libraries) in which icons, cursors and bitmaps are found by name. */
#ifndef PONTAL_WIN32_RESFILE_H
#define PONTAL_WIN32_RESFILE_H

#include <stdint.h>

#include "pontal/export.h"

PONTAL_BEGIN_DECLS
/* Registers the image file at path as a resource source: 0, or -1 for a
 * null path or a file that cannot be loaded (nothing is registered). */
PONTAL_API int32_t UIP_win32_load_resource_file(const char *path);
/* Unregisters the newest source registered under exactly path; 0. */
PONTAL_API int32_t UIP_win32_free_resource_file(const char *path);
PONTAL_END_DECLS

#endif
