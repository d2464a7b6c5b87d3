// The notify procedures' operations the object interface calls. Until the
// notify procedures are built no pop-up menu is tracked and no page is
// switched.
#include "pontal/api/defprocs.h"

int32_t MenuOpenProcess(int32_t, Entno) { return -1; }

int32_t PropertyPageToggle(int32_t, Entno) { return 0; }
