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

// Button styles of UIP_win32_CreateTButton.
enum { UIP_TBUT_PUSH = 0, UIP_TBUT_CHECK = 1, UIP_TBUT_RADIO = 2 };

PONTAL_BEGIN_DECLS
// A BUTTON of the style subclassed into the toolkit's procedure; clientData
// is {slot, env}. 0 when the system refuses the window or no record can be
// made (the window is destroyed again).
PONTAL_API HWND UIP_win32_CreateTButton(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                        int32_t width, int32_t height, NfyProc hook, const char *label,
                                        int32_t style);
PONTAL_API LRESULT CALLBACK UIP_win32_TButProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Sets a text button on or off (a radio button with its group, a check box
// its check mark): 0, or -1 for any other window.
PONTAL_API int32_t UIP_win32_TButSetState(HWND window, uint32_t on);
// 1 when on, else 0 (also for windows that are no text buttons).
PONTAL_API int32_t UIP_win32_TButGetState(HWND window);
// Checks (on 1) or unchecks a radio button and unchecks the other radio
// buttons among its siblings; 0. Nothing for other windows.
PONTAL_API int32_t UIP_win32_SetRadio(HWND window, uint32_t on);
// The first checked radio button among the container's direct children; 0
// when none or for a window that is no container.
PONTAL_API HWND UIP_win32_FindSelectedRadio(HWND container);
// Makes (on 1) the push button its owner window's default (cancel) button,
// clearing the previous one's mark, or (on 0) no longer: 0, or -1 for any
// other window or a button without owner window record.
PONTAL_API int32_t UIP_win32_SetDefaultButton(HWND window, uint32_t on);
PONTAL_API int32_t UIP_win32_SetCancelButton(HWND window, uint32_t on);
// Releases an expert button that holds the mouse capture, as a release of
// the mouse button at the cursor would.
PONTAL_API void UIP_win32_ReleaseButtonCapture(void);
PONTAL_END_DECLS

#endif
