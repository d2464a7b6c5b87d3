// Property sheets' tab rows: the tab and shift-button windows (owner-drawn
// BUTTON controls under the toolkit's procedures), the row's layout (which
// tabs show, where, how wide, which one is cut off), moving the row by a
// page with the shift buttons, and renaming a tab in place.
//
// The row's state lives in the entities: every layout rewrites the sheet's
// first and last visible page, each tab's box, visibility and cut-off flag
// and the shift buttons' enabled and shown state. One label edit exists at
// a time in the process.
#ifndef PONTAL_WIN32_W32PTAB_H
#define PONTAL_WIN32_W32PTAB_H

#include <cstdint>

#include "platform/windef.h"
#include "pontal/db/database.h"
#include "pontal/export.h"
#include "pontal/uiwin32.h"

PONTAL_BEGIN_DECLS
// The editor of the open label edit, null when none.
HWND UIP_PTabEditor(void);
PONTAL_END_DECLS

#endif
