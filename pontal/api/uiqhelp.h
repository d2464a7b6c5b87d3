/* Quick help: the short text shown for the toolkit object under the mouse
 * cursor, as the rest of the toolkit calls on it. The application chooses
 * the mode with UI_uiapi_SetQuickHelpMode (pontal/uihelp.h). */
#ifndef PONTAL_API_UIQHELP_H
#define PONTAL_API_UIQHELP_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/export.h"

struct WgtRecord;

/* The timer of the hidden timer window that quick help polls with. */
#define UIP_QUICK_HELP_TIMER 0xFF00u

PONTAL_BEGIN_DECLS
/* In the map mode shows the map window for the object under the cursor; 0. */
PONTAL_API int32_t UIP_uiapi_ActivateQuickHelpMap(void);
/* Restarts the rest time and, unless keep is set, hides the tip; 0. */
PONTAL_API int32_t UIP_uiapi_HideQuickHelp(int32_t keep);
/* 1 while a tip window exists, else 0. */
PONTAL_API int32_t UIP_uiapi_QuickHelpActive(void);
/* The native window of the toolkit object under the cursor, or null; its
 * record goes to *record and its quick-help text (the toolbar item's label,
 * or the help block's quick-help string; null without) to *text. An object
 * with a help block makes its help id the pointer's help context. */
PONTAL_API HWND UIP_uiapi_ObjectUnderCursor(struct WgtRecord **record, char **text);
/* The mode: 0 tips, 1 status line, 2 off, 3 map window. */
int32_t UIP_QuickHelpMode(void);
PONTAL_END_DECLS

#endif
