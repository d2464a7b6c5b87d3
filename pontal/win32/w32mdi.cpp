// MDI frames and clients of the native back end.
//
// No MDI client is registered yet: MDI clients are made when scrolled panels
// holding windows are generated, which this library does not do yet. Until
// then no message is an MDI accelerator.
#include "pontal/win32/w32mdi.h"

int32_t UIP_win32_MDITranslateAccel(struct tagMSG *) { return 0; }
