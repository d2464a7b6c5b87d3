/* Input utilities around the event loop: idle handlers (run by the loops
 * before they wait), the input-handler list kept for portability, and the
 * translation of virtual keys into the toolkit's key codes. */
#ifndef PONTAL_API_UIINPUT_H
#define PONTAL_API_UIINPUT_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/export.h"
#include "pontal/uievent.h"

struct InputHandlerRecord;

PONTAL_BEGIN_DECLS
/* While idle handlers are registered and no message waits for the thread,
 * calls each of them in registration order with (0, the current frame, its
 * client data), over and over. Returns at once when none is registered. */
PONTAL_API void UIP_run_idle_handlers(void);
/* Calls an input handler's procedure with its source and client data. */
PONTAL_API void UIP_CallInputHandler(struct InputHandlerRecord *record);
/* Toolkit key code of vkey (a key message's wParam) with lParam's scan code
 * and the thread's keyboard state: 1 a character, 2 a control character
 * (Ctrl held), a named code (Return 8, Escape 3, F1 51 ...), else the virtual
 * key itself; 0 for a key outside 0 to 255. The character (or 0) goes to
 * *character when it is not null. */
PONTAL_API uint32_t UIP_win32_ReturnCurKey(int32_t vkey, uint32_t lParam, uint8_t *character);
/* 1 when code is one of the named key codes, else 0. */
PONTAL_API int32_t UIP_win32_IsNamedKey(uint32_t code);
/* The digit character of a numeric-pad key, else vkey. */
PONTAL_API int32_t UIP_win32_NumpadToDigit(int32_t vkey);
/* UI_uiapi_SetCapture for any environment. */
PONTAL_API intptr_t UIP_SetCapture(int32_t env, int32_t object);
/* The native window holding the mouse capture, null when none. */
PONTAL_API HWND UIP_GetCapture(void);
PONTAL_END_DECLS

#endif
