// The spin box: a choice box of spin style, shown as a toolkit container
// holding an EDIT field and two arrow windows at its right edge. In
// numeric mode the field holds a decimal number that the arrows step
// between a minimum and a maximum, repeating while an arrow is held; in
// text mode the arrows only report presses. Every step reaches the
// container as UIP_WM_SPIN_STEP (wParam 1 up, 0 down; lParam 1 for the
// release), which the choice box's hook reports.
//
// Only one arrow of the process tracks the mouse at a time.
#ifndef PONTAL_WIN32_W32SBUT_H
#define PONTAL_WIN32_W32SBUT_H

#include <cstdint>

#include "platform/windef.h"
#include "pontal/db/database.h"
#include "pontal/export.h"
#include "pontal/uiwin32.h"
#include "pontal/win32/w32tedit.h"

struct WinInfo;

// The container's extension (zero-filled at creation, released with free).
// It begins with a text edit's, so that the shared key filter and the
// Enter handling read it as one.
struct SpinExt {
  TEditExt head;        // the edit field's place, window and insert mode
  uint32_t unused;
  HWND up, down;        // the arrows
  HWND edit;            // the same field as head.edit
  int32_t minimum, maximum, step, value;
  int32_t numeric;      // 1: the field holds a number the arrows step
};

PONTAL_BEGIN_DECLS
// Whether an arrow of the process is held down.
int32_t UIP_win32_SButTracking(void);

// The EDIT class procedure the fields' subclass replaced; null before the
// first spin box.
WNDPROC UIP_win32_SButEditClassProc(void);
PONTAL_END_DECLS

#endif
