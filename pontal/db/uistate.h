/* The toolkit's plain start-up state (uistate.cpp): the exit flag here, the
 * version text, auto-scale mode and defaults file name through their
 * interface functions (pontal/uiapi.h). */
#ifndef PONTAL_DB_UISTATE_H
#define PONTAL_DB_UISTATE_H

#include <stdint.h>

#include "pontal/export.h"

PONTAL_BEGIN_DECLS
/* The exit flag that UI_uiapi_ExitEnv sets; every loop ends on it. */
uint32_t UIP_GetExitFlag(void);
/* Sets the exit flag: starting an environment clears it. */
void UIP_SetExitFlag(uint32_t value);
PONTAL_END_DECLS

#endif
