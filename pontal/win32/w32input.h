/* The toolkit's modifier and button mask read from the live input state. */
#ifndef PONTAL_WIN32_W32INPUT_H
#define PONTAL_WIN32_W32INPUT_H

#include <stdint.h>

#include "pontal/export.h"

PONTAL_BEGIN_DECLS
/* UI_STATE_* bits: the buttons, Shift, Ctrl and Alt as they are now, and the
 * three lock keys when toggled or held. */
PONTAL_API uint32_t UIP_win32_GetModifierState(void);
PONTAL_END_DECLS

#endif
