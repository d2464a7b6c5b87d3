/* Quick help: the short text shown for the toolkit object under the mouse
 * cursor, as the rest of the toolkit calls on it. */
#ifndef PONTAL_API_UIQHELP_H
#define PONTAL_API_UIQHELP_H

#include <stdint.h>

#include "pontal/export.h"

PONTAL_BEGIN_DECLS
/* In the map mode shows the map window for the object under the cursor; 0. */
PONTAL_API int32_t UIP_uiapi_ActivateQuickHelpMap(void);
/* Restarts the rest time and, unless keep is set, hides the tip; 0. */
PONTAL_API int32_t UIP_uiapi_HideQuickHelp(int32_t keep);
/* 1 while a tip window exists, else 0. */
PONTAL_API int32_t UIP_uiapi_QuickHelpActive(void);
PONTAL_END_DECLS

#endif
