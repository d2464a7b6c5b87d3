/* The toolkit's own keyboard accelerators and mnemonics. Key combinations
 * are bound to menu items (accelerator resources, keyboard maps) and to
 * text buttons (key resources, and Alt with the character marked by "&" in
 * the label). The event loop's dispatcher offers every message to
 * UIP_win32_AccelTranslateMessage before it translates and dispatches it; a
 * match activates the bound item or button and consumes the message.
 *
 * Combinations are matched against the keys actually held down, in the
 * order they were pressed, as the toolkit tracks them itself: a binding may
 * use any keys, and its non-modifier keys must be pressed in its order. */
#ifndef PONTAL_WIN32_W32ACCEL_H
#define PONTAL_WIN32_W32ACCEL_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/export.h"
#include "pontal/uiwin32.h"

struct tagMSG;

/* Modifier bits of UIP_win32_AccelAdd. */
enum { UIP_ACCEL_ALT = 1, UIP_ACCEL_CTRL = 2, UIP_ACCEL_SHIFT = 4 };

/* One combination: up to four virtual-key codes, modifiers first. */
struct KeyCombination {
  uint32_t keys[4];
  uint32_t count;
};

/* One bound object, in the accelerator or the mnemonic list (newest first). */
struct AccelRecord {
  HWND owner;                     /* the window whose activity enables the binding; null until known */
  HANDLE target;                  /* the text button's window, or the menu holding the item */
  uint32_t type;                  /* 226 text button, 236 menu item */
  uint32_t object;                /* the button's entity, or the item's command identifier */
  struct KeyCombination *combos;
  int32_t capacity;               /* grows by 3 */
  int32_t count;
  struct AccelRecord *next;
};

#endif
