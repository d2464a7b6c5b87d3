// Top-level windows and MDI frames of the native back end.
//
// No MDI client is registered yet: MDI clients are made when scrolled panels
// holding windows are generated, which this library does not do yet. Until
// then no message is an MDI accelerator. The tablet driver's button map is
// read when the toolkit's window class is set up, which comes with it; until
// then there is no map.
#include "pontal/win32/w32mdi.h"

int32_t UIP_win32_MDITranslateAccel(struct tagMSG *) { return 0; }

const uint32_t *UIP_win32_GetTabletButtonMap(void) { return nullptr; }
