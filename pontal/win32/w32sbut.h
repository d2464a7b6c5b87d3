/* The spin box, as the rest of the native back end asks about it. */
#ifndef PONTAL_WIN32_W32SBUT_H
#define PONTAL_WIN32_W32SBUT_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/export.h"

PONTAL_BEGIN_DECLS
/* Repaints the arrows, the edit field and the container now: 0, or -1
 * without record or edit field. */
PONTAL_API int32_t UIP_win32_SButUpdate(HWND window);
PONTAL_END_DECLS

#endif
