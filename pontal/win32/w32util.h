/* Small services of the native back end shared by the rest of the toolkit:
 * the OS family, the screen size, file tests and backups, menu metrics,
 * mnemonic marks in labels, the quick-help timer and a few helpers of the
 * interface. Fonts are in w32font.h, input masks in w32input.h. */
#ifndef PONTAL_WIN32_W32UTIL_H
#define PONTAL_WIN32_W32UTIL_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/export.h"

/* OS families of UIP_win32_GetOS (3 is never produced). */
enum { UIP_OS_WIN32S = 0, UIP_OS_WIN95 = 1, UIP_OS_NT3 = 2, UIP_OS_NT4 = 4 };

PONTAL_BEGIN_DECLS
/* The OS family, from the system version read once per process. */
PONTAL_API int32_t UIP_win32_GetOS(void);

/* 1 when the file's status can be read and this process may read it
 * (write it; it is a directory), else 0. */
PONTAL_API int32_t UIP_win32_IsFileReadable(const char *path);
PONTAL_API int32_t UIP_win32_IsFileWritable(const char *path);
PONTAL_API int32_t UIP_win32_IsDirectory(const char *path);

/* Copies the file at path to path + "~": 0, or -1 when either file cannot
 * be opened or the copy cannot be written whole (no partial backup is left
 * then). */
PONTAL_API int32_t UIP_win32_BackupFile(const char *path);
/* The screen's width and height in pixels; 0, or -1 for a null pointer
 * (nothing is stored then). */
PONTAL_API int32_t UIP_win32_GetScreenSize(int32_t *width, int32_t *height);
/* The system font's lfHeight plus 2; the menu is not looked at. */
PONTAL_API int32_t UIP_win32_GetMenuItemHeight(HMENU menu);

/* Removes a mnemonic mark in place: "(&x)" whole, else the first "&". */
PONTAL_API void UIP_win32_StripMnemonic(char *label);
/* The character a label's mnemonic mark names, 0 without one. */
PONTAL_API char UIP_win32_GetMnemonicChar(const char *label);
/* GetParent, or the window itself when it has no parent. */
PONTAL_API HWND UIP_win32_GetParentOrSelf(HWND window);

/* Quick help's timer on one hidden window: the callback gets the timer id
 * (one callback serves all timers; a later start replaces it). 0, or -1
 * when the timer window cannot be made (stop: when there is none). */
PONTAL_API int32_t UIP_win32_StartTimer(void (*callback)(uint32_t id), uint32_t id, uint32_t milliseconds);
PONTAL_API int32_t UIP_win32_StopTimer(uint32_t id);

/* Small helpers kept inside the library: value itself; free refusing null (-1, else 0);
 * a string's length, 0 for null; a copy of text in a process-wide buffer
 * that replaces (and frees) the previous copy, null for null text or
 * without memory. */
uint32_t UIP_win32_Identity(uint32_t value);
int32_t UIP_win32_Free(void *block);
int32_t UIP_win32_StrLen(const char *text);
char *UIP_win32_CopyString(const char *text);
PONTAL_END_DECLS

#endif
