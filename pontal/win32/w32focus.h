/* Enabling and keyboard focus among toolkit windows. Enabling a container
 * enables or disables its whole subtree but keeps controls that were
 * disabled on their own; disabling the control that holds the focus moves
 * the focus on. The focus moves along the window's flat tab order with Tab
 * and Shift+Tab, among the radio buttons of one parent with the arrow keys,
 * and each non-embedded window remembers the control that last had it. */
#ifndef PONTAL_WIN32_W32FOCUS_H
#define PONTAL_WIN32_W32FOCUS_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/export.h"

struct WinInfo;

PONTAL_BEGIN_DECLS
/* Enables or disables window and what it contains, marking it disabled on
 * its own: 1, or 0 without record. */
PONTAL_API int32_t UIP_win32_SetEnabled(HWND window, uint32_t enable);
/* The subtree of window follows enable, except what was disabled on its
 * own; windows without record are left alone with their subtrees. */
PONTAL_API void UIP_win32_EnableChildren(HWND window, uint32_t enable);
/* 1 when the focus is on window or one of its direct children. */
PONTAL_API int32_t UIP_win32_HasFocusWithin(HWND window);
/* 1 when the window may take the focus: shown, enabled, and a list box
 * with rows, an edit that is not read-only, a checked radio button or any
 * other control (never a text or icon area). */
PONTAL_API int32_t UIP_win32_CanTakeFocus(HWND window);
/* The next (forward 1) or previous window of the tab order of info's
 * window that can take the focus, wrapping once; info's own window when it
 * is the only one; 0 when none. */
PONTAL_API HWND UIP_win32_FindNextFocusable(struct WinInfo *info, uint32_t forward);
/* Gives the focus to UIP_win32_FindNextFocusable: 0, or -1 when there is no
 * candidate or it is the excluded window. */
PONTAL_API int32_t UIP_win32_FocusNext(struct WinInfo *info, uint32_t forward, HWND excluded);
/* The next (forward 1) or previous shown and enabled radio button among
 * the elements of the tab order that share info's parent; 0 at another
 * parent or the end of the order (no wrap). */
PONTAL_API HWND UIP_win32_NextRadio(struct WinInfo *info, uint32_t forward);
PONTAL_API int32_t UIP_win32_IsRadio(HWND window);
/* BM_GETCHECK of a radio text button, else 0. */
PONTAL_API int32_t UIP_win32_IsRadioChecked(HWND window);
/* 1 for a shown and enabled radio text button. */
PONTAL_API int32_t UIP_win32_IsActiveRadio(HWND window);
/* Gives window the keyboard focus: a control is remembered by its window
 * and focused when it shows; an MDI child is activated through its client.
 * 0, or -1 without record. */
PONTAL_API int32_t UIP_win32_GiveFocus(HWND window);
/* Forgets the window's remembered focus control: 0, or -1 without record. */
PONTAL_API int32_t UIP_win32_ClearSavedFocus(HWND window);
/* Activates a top-level or owned window unless it is active already (MDI
 * children and embedded windows are left alone): 0, or -1 without record. */
PONTAL_API int32_t UIP_win32_ActivateWindow(HWND window);
/* Focuses window so that control gets the focus (an MDI child is activated
 * through its client instead): 0, or -1 without record. */
PONTAL_API int32_t UIP_win32_FocusWindow(HWND window, HWND control);
PONTAL_END_DECLS

#endif
