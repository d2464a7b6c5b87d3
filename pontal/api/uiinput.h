/* Input utilities around the event loop: idle handlers (run by the loops
 * before they wait), the input-handler list kept for portability, and the
 * translation of virtual keys into the toolkit's key codes. */
#ifndef PONTAL_API_UIINPUT_H
#define PONTAL_API_UIINPUT_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/export.h"
#include "pontal/uievent.h"
#include "pontal/uiwin32.h"

struct InputHandlerRecord;

#endif
