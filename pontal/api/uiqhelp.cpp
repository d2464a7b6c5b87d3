// Quick help. Its modes are not built yet; quick help stays in its starting
// mode, off, in which the map window is never shown.
#include "pontal/api/uiqhelp.h"

int32_t UIP_uiapi_ActivateQuickHelpMap(void) { return 0; }
