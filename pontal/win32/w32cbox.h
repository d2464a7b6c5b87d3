/* The choice box shown as a combo box: a container window of class
 * "UIP_CBOXCLASS" holding the system ComboBox (the record's inner child)
 * inside its frame, keeping a drop-down combo as high as its closed field,
 * passing the combo's and its edit field's input on to the entity hook,
 * giving a drop-down combo a most-recently-used order of entries, and the
 * item and text operations the list and attribute interfaces use.
 *
 * Operations marked W take the container's record (null gives 0), those
 * marked H the container window. */
#ifndef PONTAL_WIN32_W32CBOX_H
#define PONTAL_WIN32_W32CBOX_H

#include <stdint.h>

#include "platform/windef.h"
#include "platform/winuser.h"
#include "pontal/db/database.h"
#include "pontal/export.h"
#include "pontal/uiwin32.h"

struct WinInfo;

/* The container's extension; its fields sit where the text edit's TEditExt
 * has its own, so that the edit field's key filter and the Enter handling
 * work on both. */
typedef struct CBoxExt {
  int32_t curPos;         /* current item kept for the list interface */
  int32_t comboX, comboY; /* the combo's place in the container: the frame width */
  int32_t comboW, comboH; /* comboH: the height given (the opened list's for drop-downs) */
  HWND editWnd;           /* the combo's edit child; null for a drop-down list */
  uint32_t overwrite;     /* typing replaces the character behind the caret */
  uint32_t imeOff;        /* always 0 */
  uint8_t enterTaken;     /* Enter went to the activate handler */
  uint8_t unused;
  uint32_t style; /* 1 simple, 2 drop-down, 3 drop-down list */
} CBoxExt;

PONTAL_BEGIN_DECLS
/* The ComboBox class procedure the combos replaced; null before the first. */
WNDPROC UIP_win32_CBoxClassProc(void);
PONTAL_END_DECLS

#endif
