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
// Creates a text edit in parent at x, y of width x height: the container,
// its record (client data {slot, environment}, hook) and the child of the
// edit style given (ES_* and WS_* bits) holding text. The container, or 0
// when the class cannot be registered or the container cannot be made; a
// child that cannot be made leaves the container without one.
PONTAL_API HWND UIP_win32_CreateTextEdit(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                         int32_t width, int32_t height, NfyProc hook, const char *text,
                                         uint32_t style);
PONTAL_API LRESULT CALLBACK UIP_win32_TEditClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_API LRESULT CALLBACK UIP_win32_TEditSubclassProc(HWND child, UINT message, WPARAM wParam,
                                                        LPARAM lParam);

// On the container's record (null gives the value in brackets): the child's
// text length (0); characters copied into buffer of size bytes (0; also
// for a null buffer); 1 when the text was set, line feeds without a
// carriage return before them getting one (0); the end of the selection
// (0); 0 after putting the caret at position, -1 selecting all (-1); 1
// after setting the text limit (0).
PONTAL_API int32_t UIP_win32_TEditTextLength(struct WinInfo *info);
PONTAL_API int32_t UIP_win32_TEditGetText(struct WinInfo *info, int32_t size, char *buffer);
PONTAL_API int32_t UIP_win32_TEditSetText(struct WinInfo *info, const char *text);
PONTAL_API int32_t UIP_win32_TEditGetCursorPos(struct WinInfo *info);
PONTAL_API int32_t UIP_win32_TEditSetCursorPos(struct WinInfo *info, int32_t position);
PONTAL_API int32_t UIP_win32_TEditSetMaxLength(struct WinInfo *info, int32_t length);

// On the container handle. Select: mode 1 all, 2 none, 3 start to end;
// -1 without record or child, else 0. Style: the child's, 0 (-1 without
// record). SetStyle: 0, or -1 when the style would need the other child
// class; 0 without record. ExtendedOpt: 1 cut, 2 copy, 3 clear, 4 paste,
// 5 undo: 1, else 0. Insert mode: set 1 (0 without extension), get 0 (1
// without). EnableMenu: 0 (-1 without extension).
PONTAL_API int32_t UIP_win32_TEditTextSelect(HWND window, int32_t mode, int32_t start, int32_t end);
PONTAL_API int32_t UIP_win32_TEditGetStyle(HWND window, uint32_t *style);
PONTAL_API int32_t UIP_win32_TEditSetStyle(HWND window, uint32_t style);
PONTAL_API int32_t UIP_win32_TEditExtendedOpt(HWND window, int32_t operation);
PONTAL_API int32_t UIP_win32_TEditSetInsertMode(HWND window, int32_t insert);
PONTAL_API int32_t UIP_win32_TEditGetInsertMode(HWND window, int32_t *insert);
PONTAL_API int32_t UIP_win32_TextEnableMenu(HWND window, int32_t enable);
// Lays the child out inside the container's frame (right of the window
// text of an in-place editor) and paints the container; -1 without
// extension, else 0.
PONTAL_API int32_t UIP_win32_TEditLayout(HWND window);

// Around the filling of a key event record: while set and a character code
// is being typed with Alt on the numeric pad, UIP_win32_IsAltCodeEntry
// answers 1, so the modifier query reports Alt as held.
PONTAL_API void UIP_win32_EnterKeyEvent(void);
PONTAL_API void UIP_win32_LeaveKeyEvent(void);
PONTAL_API int32_t UIP_win32_IsAltCodeEntry(void);

// The insert/overwrite filter of an edit child: Insert toggles overwrite,
// the caret follows the mode, a character typed in overwrite mode replaces
// the one behind the caret. *handled is set when the child must not see the
// message; 0. Nothing without extension, edit child or class procedure.
PONTAL_API int32_t UIP_win32_EditKeyFilter(HWND child, UINT message, WPARAM wParam, LPARAM lParam,
                                           WNDPROC classProc, uint32_t *handled, TEditExt *ext);
// Switches the input method of an edit child on or off; 0.
PONTAL_API int32_t UIP_win32_EnableIme(HWND child, int32_t on);
// The system class procedure saved when a child of the edit kind's class
// (RICHEDIT for UIP_WI_RICHEDIT, else EDIT) was subclassed; null before.
WNDPROC UIP_win32_TEditClassProcOf(uint32_t kind);
PONTAL_END_DECLS

// Back to the key and input-method state the process starts with; the class
// stays registered.
void UIP_win32_TEditReset(void);

#endif
