/* Help contexts as an application sees them: four help ids kept per modality
 * level. Usable from C and C++. */
#ifndef PONTAL_UIHELP_H
#define PONTAL_UIHELP_H

#include <stdint.h>

#include "pontal/export.h"

PONTAL_BEGIN_DECLS

/* Selectors of the four contexts of a level. */
enum {
  UI_HELP_APPLICATION = 0, /* set: the application's; get: the first nonzero of all four */
  UI_HELP_FOCUS = 1,       /* the focused object's */
  UI_HELP_POINTER = 2,     /* the object's under the pointer */
  UI_HELP_WINDOW = 3       /* the active window's (set only) */
};

/* Stores context under selector (0 to 3) in the current level; other
 * selectors change nothing. 0. */
PONTAL_API int32_t UI_uiapi_SetHelpContext(int32_t selector, uint32_t context);
/* Reads selector 0, 1 or 2 of the current level into *context (0 when no
 * level exists); other selectors and a null pointer write nothing. 0. */
PONTAL_API int32_t UI_uiapi_GetHelpContext(int32_t selector, uint32_t *context);

PONTAL_END_DECLS

#endif
