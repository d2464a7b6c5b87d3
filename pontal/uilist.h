/* The list interface as far as the attribute interface uses it: moving a
 * list's current cell and scrolling it into the top left. Usable from C and
 * C++. */
#ifndef PONTAL_UILIST_H
#define PONTAL_UILIST_H

#include <stdint.h>

#include "pontal/export.h"

PONTAL_BEGIN_DECLS
/* Makes a cell current: mode 0 the first row holding text, mode 1 the cell
 * pair {row, column}. 0, or -1. */
PONTAL_API int32_t UI_uiapi_ListSetPosition(int32_t list, const char *text, const int32_t *pair, int32_t mode);
/* Scrolls the current cell to the top left: 0, -1, or -2 for a choice box. */
PONTAL_API int32_t UI_uiapi_ListMoveCurrentToTop(int32_t list);
PONTAL_END_DECLS

#endif
