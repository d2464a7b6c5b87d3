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
/* Creation: the container, or 0 when the class cannot be registered or the
 * container cannot be made. Style 0 counts as 2. */
PONTAL_API HWND UIP_win32_CreateCBox(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                     int32_t width, int32_t height, NfyProc hook, const char *label,
                                     int32_t style);
PONTAL_API LRESULT CALLBACK UIP_win32_CBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_API LRESULT CALLBACK UIP_win32_CBoxComboProc(HWND combo, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_API LRESULT CALLBACK UIP_win32_CBoxEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);
/* The ComboBox class procedure the combos replaced; null before the first. */
WNDPROC UIP_win32_CBoxClassProc(void);

/* Items (W): set returns 1; count, lengths and texts 0 on error. */
PONTAL_API int32_t UIP_win32_CBoxSetCurPos(struct WinInfo *info, int32_t index);
PONTAL_API int32_t UIP_win32_CBoxGetCurPos(struct WinInfo *info);
PONTAL_API int32_t UIP_win32_CBoxGetCount(struct WinInfo *info);
PONTAL_API int32_t UIP_win32_CBoxInsertItem(struct WinInfo *info, const char *text, int32_t index);
PONTAL_API int32_t UIP_win32_CBoxClear(struct WinInfo *info);
PONTAL_API int32_t UIP_win32_CBoxDeleteItem(struct WinInfo *info, int32_t index);
PONTAL_API int32_t UIP_win32_CBoxSetCurSel(struct WinInfo *info, int32_t index);
PONTAL_API int32_t UIP_win32_CBoxItemTextLength(struct WinInfo *info, int32_t index);
PONTAL_API int32_t UIP_win32_CBoxGetItemText(struct WinInfo *info, int32_t index, char *buffer);
/* Text (W). */
PONTAL_API int32_t UIP_win32_CBoxTextLength(struct WinInfo *info);
PONTAL_API int32_t UIP_win32_CBoxGetText(struct WinInfo *info, int32_t size, char *buffer);
/* Without an edit field it selects the item that starts with the text. */
PONTAL_API int32_t UIP_win32_CBoxSetText(struct WinInfo *info, const char *text);
PONTAL_API int32_t UIP_win32_CBoxSetMaxLen(struct WinInfo *info, int32_t length);
PONTAL_API int32_t UIP_win32_CBoxGetCursorPos(struct WinInfo *info);
PONTAL_API int32_t UIP_win32_CBoxSetCursorPos(struct WinInfo *info, int32_t position);
/* The edit field's style (H): 1, nothing done without edit field; 0
 * without record. */
PONTAL_API int32_t UIP_win32_CBoxGetStyle(HWND window, uint32_t *style);
PONTAL_API int32_t UIP_win32_CBoxSetStyle(HWND window, uint32_t style);
/* 1 cut, 2 copy, 3 clear, 4 paste, 5 undo (H): 1 when sent, else 0. */
PONTAL_API int32_t UIP_win32_CBoxExtendedOpt(HWND window, int32_t operation);
/* Fits a drop-down container's height to its closed field; lays the combo
 * out in the frame. */
PONTAL_API int32_t UIP_win32_CBoxFitHeight(HWND window, struct WinInfo *info);
PONTAL_API int32_t UIP_win32_CBoxLayout(HWND window, struct WinInfo *info);
PONTAL_END_DECLS

#endif
