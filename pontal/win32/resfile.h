/* Image resource files: the stack of resource sources (image files and
 * resource libraries) in which icons, cursors and bitmaps are found by name. */
#ifndef PONTAL_WIN32_RESFILE_H
#define PONTAL_WIN32_RESFILE_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/export.h"

PONTAL_BEGIN_DECLS
/* Registers the image file at path as a resource source: 0, or -1 for a
 * null path or a file that cannot be loaded (nothing is registered). */
PONTAL_API int32_t UIP_win32_load_resource_file(const char *path);
/* Unregisters the newest source registered under exactly path; 0. */
PONTAL_API int32_t UIP_win32_free_resource_file(const char *path);
/* The image of that name (kind 0 bitmap, 1 icon, 2 cursor), newest source
 * first, in the current icon size; librariesOnly passes over image files.
 * The handle belongs to its source; 0 when none has the image. */
PONTAL_API HANDLE UIP_win32_load_resource(const char *name, int32_t kind, int32_t librariesOnly);
/* Sets the icon size mode (below 24: 16; below 32: 24; else 32) and returns
 * the previous mode. */
PONTAL_API int32_t UIP_win32_SetIconSize(int32_t size);
/* A cursor by name: a cursor image of a source, else the named cursor
 * table's row, else an icon of that name; 0 for a null or empty name or
 * when nothing has the name. */
PONTAL_API HCURSOR UIP_load_cursor_by_name(const char *name);
PONTAL_END_DECLS

#endif
