/* Text edits of the native back end, as the rest of the back end asks
 * about them. */
#ifndef PONTAL_WIN32_W32TEDIT_H
#define PONTAL_WIN32_W32TEDIT_H

#include <stdint.h>

#include "pontal/export.h"

PONTAL_BEGIN_DECLS
/* 1 while a text edit takes a character code typed with Alt on the numeric
 * pad, else 0. */
PONTAL_API int32_t UIP_win32_IsAltCodeEntry(void);
PONTAL_END_DECLS

#endif
