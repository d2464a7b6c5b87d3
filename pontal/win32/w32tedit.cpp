// Text edits. Alt-code entry is tracked by the edit's key filter, which
// comes with the text edit; until then no entry is ever in progress.
#include "pontal/win32/w32tedit.h"

int32_t UIP_win32_IsAltCodeEntry(void) { return 0; }
