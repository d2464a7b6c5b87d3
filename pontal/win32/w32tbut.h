// Text buttons: push buttons drawn by the toolkit, check boxes and radio
// buttons, all on the system BUTTON control, for TEXT_BUTTON entities and
// QV menu items. They carry the toolkit's keyboard rules (Enter, Space and
// the mnemonic character activate them), radio groups (the radio buttons
// among one parent's direct children), a window's default and cancel
// buttons, and expert buttons, which act on the press.
#ifndef PONTAL_WIN32_W32TBUT_H
#define PONTAL_WIN32_W32TBUT_H

#include <cstdint>

#include "platform/windef.h"
#include "pontal/db/database.h"
#include "pontal/export.h"
#include "pontal/uiwin32.h"

// Button styles of UIP_win32_CreateTButton.
enum { UIP_TBUT_PUSH = 0, UIP_TBUT_CHECK = 1, UIP_TBUT_RADIO = 2 };

#endif
