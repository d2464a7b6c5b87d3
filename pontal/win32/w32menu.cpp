// Native menus of menu roots. Until they are generated no menu item has a
// native entry to apply a value to.
#include "pontal/win32/w32menu.h"

int32_t SetCheckedResource(int32_t, Entno) { return 0; }

Entno UIP_wgtgen_get_wgt_from_popup(HMENU) { return 0; }
