/* Owner-drawn push buttons, property-page tabs and shift buttons, toolbar
 * button faces and owner-drawn menu items, painted with the primitives of
 * w32paint.h. */
#ifndef PONTAL_WIN32_W32ODRAW_H
#define PONTAL_WIN32_W32ODRAW_H

#include <stdint.h>

#include "platform/windef.h"
#include "platform/winuser.h"
#include "pontal/export.h"
#include "pontal/uiwin32.h"

struct MenuItemRec;

#endif
