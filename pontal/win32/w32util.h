/* Small services of the native back end shared by the rest of the toolkit:
 * the OS family, the screen size, file tests and backups, menu metrics,
 * mnemonic marks in labels, the quick-help timer and a few helpers of the
 * interface. Fonts are in w32font.h, input masks in w32input.h. */
#ifndef PONTAL_WIN32_W32UTIL_H
#define PONTAL_WIN32_W32UTIL_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/export.h"
#include "pontal/uiwin32.h"

/* OS families of UIP_win32_GetOS (3 is never produced). */
enum { UIP_OS_WIN32S = 0, UIP_OS_WIN95 = 1, UIP_OS_NT3 = 2, UIP_OS_NT4 = 4 };

PONTAL_BEGIN_DECLS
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
