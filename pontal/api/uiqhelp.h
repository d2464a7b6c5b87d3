/* Quick help: the short text shown for the toolkit object under the mouse
 * cursor, as the rest of the toolkit calls on it. The application chooses
 * the mode with UI_uiapi_SetQuickHelpMode (pontal/uihelp.h). */
#ifndef PONTAL_API_UIQHELP_H
#define PONTAL_API_UIQHELP_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/export.h"
#include "pontal/uiwin32.h"

struct WgtRecord;

/* The timer of the hidden timer window that quick help polls with. */
#define UIP_QUICK_HELP_TIMER 0xFF00u

PONTAL_BEGIN_DECLS
/* The mode: 0 tips, 1 status line, 2 off, 3 map window. */
int32_t UIP_QuickHelpMode(void);
PONTAL_END_DECLS

#endif
