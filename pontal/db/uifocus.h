/* Focus and window utilities of the entity layer: giving the keyboard focus
 * to an entity or to the first focusable entity of a container, converting
 * points and rectangles between native windows, and placing a pop-up menu so
 * that its current entry opens under the mouse pointer. */
#ifndef PONTAL_DB_UIFOCUS_H
#define PONTAL_DB_UIFOCUS_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/db/database.h"

PONTAL_BEGIN_DECLS

/* The first entity, depth first in the container's tab order, that can take
 * the focus; 0 when none, for a kind that is not a container and outside
 * environment 1. */
PONTAL_API Entno UIP_FindFirstFocusable(int32_t env, Entno container);
/* Asks for the focus for the entity, or for the first focusable entity of a
 * container (a window without one takes it itself). 0 when asked, -1 when
 * nothing could take it. */
PONTAL_API int32_t UIP_SetFocus(int32_t env, Entno entity);
/* point, in the client coordinates of from, into those of to, in place. 0, or
 * -1 when an argument is null or the conversion is missing. */
PONTAL_API int32_t UIP_ConvertRelativePt(HWND from, HWND to, POINT *point);
/* A screen rectangle as {x, y, width, height} with x, y in the window's
 * client coordinates. 0, or -1 when an argument is null or the conversion is
 * missing. */
PONTAL_API int32_t UIP_RectToClient(HWND window, const RECT *screen, int32_t box[4]);
/* The screen point at which the pop-up menu of root opens with its set's
 * current entry under the cursor (the cursor position when it has none), and
 * marks that entry highlighted. 0, or -1 when a native call it needs is
 * missing. */
PONTAL_API int32_t UIP_GetPopupMenuPos(int32_t env, Entno root, POINT *point);

PONTAL_END_DECLS

#endif
