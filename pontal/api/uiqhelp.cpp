// Quick help. Its modes are not built yet; quick help stays in its starting
// mode, off, in which no tip is ever shown: there is none to hide, and the
// map window is never shown.
#include "pontal/api/uiqhelp.h"

int32_t UIP_uiapi_ActivateQuickHelpMap(void) { return 0; }

int32_t UIP_uiapi_HideQuickHelp(int32_t) { return 0; }

int32_t UIP_uiapi_QuickHelpActive(void) { return 0; }
