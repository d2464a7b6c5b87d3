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
// Creates the spin box at x, y of width x height in parent with its record
// (client data {slot, environment}, hook), its field holding text. The
// container, or 0 when a window, the record or the extension cannot be
// made.
PONTAL_API HWND UIP_win32_CreateSBut(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                     int32_t width, int32_t height, NfyProc hook, const char *text);
PONTAL_API LRESULT CALLBACK UIP_win32_SButProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_API LRESULT CALLBACK UIP_win32_SButSpinProc(HWND arrow, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_API LRESULT CALLBACK UIP_win32_SButEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);

// Fits the container's height to its font (centred in its box) and places
// field and arrows: 1, 0 for null arguments.
PONTAL_API int32_t UIP_win32_SButLayout(HWND window, struct WinInfo *info);
// Stores value; in numeric mode also writes it into the field, selected
// when select is set. 0, or -1 without record or extension or when the
// text cannot be set.
PONTAL_API int32_t UIP_win32_SButSetValue(HWND window, int32_t value, int32_t select);
// The stored value into *value; *valid 1 when the field holds a number in
// range (which becomes the stored value) or the box is in text mode, else
// 0. 0, or -1 without record or extension or for null outputs.
PONTAL_API int32_t UIP_win32_SButGetValue(HWND window, int32_t *value, int32_t *valid);
// One step of the field's number up or down within the range; a field
// without a number gets the stored value back, selected. 0, -1 without
// extension.
PONTAL_API int32_t UIP_win32_SButStep(HWND arrow, struct SpinExt *ext, int32_t up);
// Paints an arrow: face, a raised or sunken thin frame and the triangle.
PONTAL_API void UIP_win32_SButDrawArrow(HWND arrow, struct WinInfo *info, int32_t up, int32_t pressed);
PONTAL_API COLORREF UIP_win32_SButFaceColor(void);
// Whether an arrow of the process is held down.
int32_t UIP_win32_SButTracking(void);

// Repaints the arrows, the edit field and the container now: 0, or -1
// without record or edit field.
PONTAL_API int32_t UIP_win32_SButUpdate(HWND window);
// Text, caret, range, selection and clipboard of a spin box's field; each
// answers as for a null record when the window is no spin box.
PONTAL_API int32_t UIP_win32_SButTextLength(struct WinInfo *info);
PONTAL_API int32_t UIP_win32_SButGetText(struct WinInfo *info, int32_t size, char *buffer);
PONTAL_API int32_t UIP_win32_SButSetText(struct WinInfo *info, const char *text);
PONTAL_API int32_t UIP_win32_SButGetCursorPos(struct WinInfo *info);
PONTAL_API int32_t UIP_win32_SButSetCursorPos(struct WinInfo *info, int32_t position);
// {numeric, minimum, maximum, step, value, valid}; value and valid only
// when both pointers are given.
PONTAL_API int32_t UIP_win32_SButGetRange(HWND window, int32_t *numeric, int32_t *minimum, int32_t *maximum,
                                          int32_t *step, int32_t *value, int32_t *valid);
PONTAL_API int32_t UIP_win32_SButSetRange(HWND window, int32_t numeric, int32_t minimum, int32_t maximum,
                                          int32_t step, int32_t value);
PONTAL_API int32_t UIP_win32_SButExtendedOpt(HWND window, int32_t operation);
PONTAL_API int32_t UIP_win32_SButTextSelect(HWND window, int32_t mode, int32_t start, int32_t end);
// The edit field's text limit: 0, or -1 for a window that is no spin box.
PONTAL_API int32_t UIP_win32_SButSetMaxLength(HWND window, int32_t length);
// The EDIT class procedure the fields' subclass replaced; null before the
// first spin box.
WNDPROC UIP_win32_SButEditClassProc(void);
PONTAL_END_DECLS

#endif
