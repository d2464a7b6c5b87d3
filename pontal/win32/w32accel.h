/* The toolkit's keyboard accelerators and mnemonics, as the event loop's
 * dispatcher reaches them. */
#ifndef PONTAL_WIN32_W32ACCEL_H
#define PONTAL_WIN32_W32ACCEL_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/export.h"

struct tagMSG;

PONTAL_BEGIN_DECLS
/* Offers a fetched message to the toolkit's accelerator and mnemonic
 * bindings: 1 when it activated one (the message is consumed), else 0. */
PONTAL_API int32_t UIP_win32_AccelTranslateMessage(struct tagMSG *message);
/* Removes the first binding whose owner or target is window, with its key
 * combinations: 1 when one was removed, else 0. */
PONTAL_API int32_t UIP_win32_AccelDeleteClient(HWND window);
PONTAL_END_DECLS

#endif
