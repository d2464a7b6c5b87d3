/* Small services of the native back end shared by the rest of the toolkit:
 * file tests and backups, and the screen size. */
#ifndef PONTAL_WIN32_W32UTIL_H
#define PONTAL_WIN32_W32UTIL_H

#include <stdint.h>

#include "pontal/export.h"

PONTAL_BEGIN_DECLS

/* 1 when the file's status can be read and the process may read it
 * (write it; it is a directory), else 0. */
PONTAL_API int32_t UIP_win32_IsFileReadable(const char *path);
PONTAL_API int32_t UIP_win32_IsFileWritable(const char *path);
PONTAL_API int32_t UIP_win32_IsDirectory(const char *path);

/* Copies the file at path to path + "~"; 0, or -1 when either file cannot
 * be opened. */
PONTAL_API int32_t UIP_win32_BackupFile(const char *path);
/* The screen's width and height in pixels; 0, or -1 for a null pointer
 * (nothing is stored then). */
PONTAL_API int32_t UIP_win32_GetScreenSize(int32_t *width, int32_t *height);

PONTAL_END_DECLS

#endif
