// Keyboard accelerators and mnemonics of menu items and text buttons.
//
// No binding can exist yet: bindings are made when menu items and buttons are
// generated into native windows, which this library does not do yet. Until
// then every message passes through untranslated and a destroyed window has
// no binding to remove.
#include "pontal/win32/w32accel.h"

int32_t UIP_win32_AccelTranslateMessage(struct tagMSG *) { return 0; }

int32_t UIP_win32_AccelDeleteClient(HWND) { return 0; }
