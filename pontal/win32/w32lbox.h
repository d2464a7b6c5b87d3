/* The toolkit-drawn list box, as the rest of the native back end asks about
 * it. */
#ifndef PONTAL_WIN32_W32LBOX_H
#define PONTAL_WIN32_W32LBOX_H

#include <stdint.h>

#include "pontal/export.h"

struct WinInfo;

PONTAL_BEGIN_DECLS
/* Rows holding data; 0 without a list-box extension. */
PONTAL_API int32_t UIP_win32_LBoxUsedRows(struct WinInfo *info);
/* Lets every pane paint what is pending now; 0 without a list-box
 * extension, else 1. */
PONTAL_API int32_t UIP_win32_LBoxUpdate(struct WinInfo *info);
PONTAL_END_DECLS

#endif
