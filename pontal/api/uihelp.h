/* Help: the stack of help-context records, one per modality level, that the
 * modality stack pushes and pops. */
#ifndef PONTAL_API_UIHELP_H
#define PONTAL_API_UIHELP_H

#include <stdint.h>

#include "pontal/export.h"
#include "pontal/uihelp.h"

PONTAL_BEGIN_DECLS
/* Enters a new level with all four contexts 0: 0, or -1 when 512 levels are
 * in use or no record can be allocated. */
PONTAL_API int32_t UIP_uiapi_PushHelpContext(void);
/* Returns to the previous level's contexts: 0, or -1 at level 0 or below. */
PONTAL_API int32_t UIP_uiapi_PopHelpContext(void);
/* Levels in use. */
int32_t UIP_HelpContextDepth(void);
PONTAL_END_DECLS

#endif
