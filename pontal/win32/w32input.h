/* The toolkit's modifier and button masks: read from the live input state
 * and mapped from mouse messages (through the tablet driver's button map
 * when there is one). */
#ifndef PONTAL_WIN32_W32INPUT_H
#define PONTAL_WIN32_W32INPUT_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/export.h"

PONTAL_BEGIN_DECLS
/* UI_STATE_* bits: the buttons, Shift and Ctrl as they are now, Alt when
 * held or while an Alt code is typed in a text edit, and the three lock
 * keys when toggled or held. */
PONTAL_API uint32_t UIP_win32_GetModifierState(void);
/* MK_* flags of the mask's buttons, Shift and Ctrl. */
PONTAL_API uint32_t UIP_win32_ToMouseKeyFlags(uint32_t mask);
/* Logical button 1..3 of a mouse message (through the tablet map), the low
 * word of wParam for the point messages, 0 for other messages. */
PONTAL_API uint32_t UIP_win32_MessageToButton(uint32_t message, WPARAM wParam);
/* Physical button 1..3 of a mouse message; for the point messages the place
 * of the low word of wParam in the tablet map (0 without map or match). */
PONTAL_API uint32_t UIP_win32_MessageToButtonIndex(uint32_t message, WPARAM wParam);
PONTAL_END_DECLS

#endif
