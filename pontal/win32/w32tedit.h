// Text edits: a container window of class "UIP_TEDITCLASS" holding one
// system edit child ("EDIT", or "RICHEDIT" for read-only multi-line edits on
// the Windows 95 family) that the container lays out inside its frame. The
// child is subclassed: its procedure filters the keyboard (Enter in
// single-line edits, Tab and Escape, upper case, characters reported to the
// application with UIP_WM_TEXT_KEY, character codes typed with Alt on the
// numeric pad, insert and overwrite typing) and switches the input method
// with the entity's user flags. The create function also makes the in-place
// editors of list cells and tab labels; the insert/overwrite filter also
// serves the edit fields of combo and spin boxes, whose extensions begin
// with the fields of TEditExt.
#ifndef PONTAL_WIN32_W32TEDIT_H
#define PONTAL_WIN32_W32TEDIT_H

#include <cstdint>

#include "platform/windef.h"
#include "platform/winuser.h"
#include "pontal/db/database.h"
#include "pontal/export.h"
#include "pontal/uiwin32.h"

struct WinInfo;

// The container's extension (WinInfo ext), zero-filled at creation.
struct TEditExt {
  uint32_t unused;
  int32_t x, y, width, height;  // the child's rectangle in the container, set by every layout
  HWND edit;                    // the child
  uint32_t overwrite;           // 1: typed characters replace the one behind the caret
  uint32_t imeOff;              // the entity's input-method-off user flag, refreshed on use
  uint8_t enterTaken;           // an Enter key went to the activate handler
  uint8_t menuOff;              // the context menu was switched off
};

// User flags of a text-edit entity.
enum { UIP_TEDIT_UPPERCASE = 1, UIP_TEDIT_IMEOFF = 2, UIP_TEDIT_REPORTKEYS = 4 };

PONTAL_BEGIN_DECLS
// The system class procedure saved when a child of the edit kind's class
// (RICHEDIT for UIP_WI_RICHEDIT, else EDIT) was subclassed; null before.
WNDPROC UIP_win32_TEditClassProcOf(uint32_t kind);
PONTAL_END_DECLS

// Back to the key and input-method state the process starts with; the class
// stays registered.
void UIP_win32_TEditReset(void);

#endif
