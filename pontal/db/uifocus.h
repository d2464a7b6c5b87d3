/* Focus and window utilities of the entity layer: giving the keyboard focus
 * to an entity or to the first focusable entity of a container, converting
 * points and rectangles between native windows, and placing a pop-up menu so
 * that its current entry opens under the mouse pointer. */
#ifndef PONTAL_DB_UIFOCUS_H
#define PONTAL_DB_UIFOCUS_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/db/database.h"
#include "pontal/uiwin32.h"

#endif
