/* Native menus of menu roots, as the rest of the toolkit asks about them:
 * the appliers of menu items. */
#ifndef PONTAL_WIN32_W32MENU_H
#define PONTAL_WIN32_W32MENU_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/db/database.h"
#include "pontal/export.h"

PONTAL_BEGIN_DECLS
/* Applies a menu item's checked bit to its native entry. */
PONTAL_API int32_t SetCheckedResource(int32_t env, Entno slot);
/* The entity a native pop-up menu was made for, 0 when none. */
PONTAL_API Entno UIP_wgtgen_get_wgt_from_popup(HMENU menu);
PONTAL_END_DECLS

#endif
