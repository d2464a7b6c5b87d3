/* The three-phase window-procedure protocol that every toolkit window
 * procedure runs, and the common message handler that gives all toolkit
 * windows their shared behaviour.
 *
 * A message runs: hook phase 0, the class's pre-processing, common handler
 * phase 0, the class's processing, hook phase 1, common handler phase 2
 * (which starts with the default processing), the class's post-processing,
 * hook phase 2. The record is looked up again after every hook call and
 * after WM_COMMAND, WM_DESTROY and WM_SYSCOMMAND, because an application
 * handler may have destroyed the window: nothing here touches a record that
 * a step freed. */
#ifndef PONTAL_WIN32_W32PROC_H
#define PONTAL_WIN32_W32PROC_H

#include <stdint.h>

#include "platform/windef.h"
#include "platform/winuser.h"
#include "pontal/export.h"
#include "pontal/uiwin32.h"

struct WinInfo;

/* What one window class plugs into the protocol; every member may be null.
 * Each step gets the record as it stands (null without one) and looks it
 * up again itself after anything that may destroy the window. */
typedef struct UIP_WinProcSteps {
  /* Before the common handler's phase 0: returning nonzero ends the
   * procedure with *result. */
  int32_t (*before)(HWND window, struct WinInfo *info, UINT message, WPARAM wParam, LPARAM lParam,
                    LRESULT *result);
  /* After the common handler's phase 0: returning nonzero means the class
   * produced *result itself, and the common handler's phase 2 (with the
   * default processing) is skipped; hook phases 1 and 2 still run. */
  int32_t (*process)(HWND window, struct WinInfo *info, UINT message, WPARAM wParam, LPARAM lParam,
                     LRESULT *result);
  /* After the common handler's phase 2; may change *result. */
  void (*after)(HWND window, struct WinInfo *info, UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result);
  /* Default processing of a window without record (a subclassed control
   * whose record could not be made); null: DefWindowProcA. */
  WNDPROC fallback;
  /* After the hook's phase 1, before the common handler's phase 2:
   * returning nonzero ends the procedure with *result, so that neither the
   * default processing nor the hook's phase 2 sees the message. */
  int32_t (*afterHook)(HWND window, struct WinInfo *info, UINT message, WPARAM wParam, LPARAM lParam,
                       LRESULT *result);
} UIP_WinProcSteps;

PONTAL_BEGIN_DECLS
/* Runs one message through the protocol with the class's steps. */
LRESULT UIP_win32_RunWindowProc(const UIP_WinProcSteps *steps, HWND window, UINT message, WPARAM wParam,
                                LPARAM lParam);
/* Registers, for the edits, combo and spin boxes of one kind, where their
 * extension keeps its Enter-consumed flag; the common handler clears a set
 * flag on Enter instead of passing Enter to the default button. */
void UIP_win32_SetEnterFlagReader(uint32_t kind, uint8_t *(*flagOf)(struct WinInfo *info));
/* The Enter-consumed flag of an edit, combo or spin box through the reader
 * registered for its kind; null for a null record, a kind without reader or
 * a record without the flag. */
uint8_t *UIP_win32_EnterFlagOf(struct WinInfo *info);
PONTAL_END_DECLS

#endif
