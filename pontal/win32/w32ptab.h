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

PONTAL_BEGIN_DECLS
// Creates a tab (with its label) or a shift button in parent at x, y of
// width x height with its record (client data {slot, environment}, hook):
// the window, or 0 when the class cannot be registered or the window or
// record not made. The shift button's word after the box is not read.
PONTAL_API HWND UIP_win32_CreatePTab(HWND parent, const uint32_t *clientData, int32_t x, int32_t y, int32_t width,
                                     int32_t height, NfyProc hook, const char *label);
PONTAL_API HWND UIP_win32_CreatePShift(HWND parent, const uint32_t *clientData, int32_t x, int32_t y,
                                       int32_t width, int32_t height, uint32_t unused, NfyProc hook);
PONTAL_API LRESULT CALLBACK UIP_win32_PTabProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PONTAL_API LRESULT CALLBACK UIP_win32_PShiftProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Lays the sheet's tab row out: 1 when the row was full and its last tab
// was cut off, else 0 (also for a bad slot or a sheet without record).
PONTAL_API int32_t UIP_PTabRePosition(int32_t env, Entno sheet);
// Lays the tab row of a page's sheet out again; nothing for other kinds.
// 0, or -1 for a slot outside the database.
PONTAL_API int32_t UIP_PTabRePositionPage(int32_t env, Entno page);
// Opens (text) or ends (null) the edit field over a page's tab: 0, or -1
// when the field cannot be made. An open edit ends before another starts.
PONTAL_API int32_t UIP_PTabEditLabel(int32_t env, Entno page, int32_t maxLength, const char *text);
// Ends the label edit, if any.
PONTAL_API void UIP_PTabEndEditLabel(void);
// The editor of the open label edit, null when none.
HWND UIP_PTabEditor(void);
// Where the tab's page lies against the sheet's visible tab row: 1 before
// it (also when not in the chain), 2 within it, 3 after it; 0 for a bad
// tab.
PONTAL_API int32_t UIP_PTabPagePlacement(int32_t env, Entno tab);
// The page that must come first in the row for the tab's page to end it.
PONTAL_API Entno UIP_PTabFirstVisible(int32_t env, Entno tab);
// The first page whose tab is not hidden (0 when none); the last such page
// (the first page when every tab is hidden).
PONTAL_API Entno UIP_PTabFirstShownPage(int32_t env, Entno sheet);
PONTAL_API Entno UIP_PTabLastShownPage(int32_t env, Entno sheet);
// Enables, and shows or hides, the shift buttons for the row as it lies:
// 0, or -1 when the sheet's first or last visible page is unset or bad.
PONTAL_API int32_t UIP_PTabUpdateShiftButtons(int32_t env, Entno sheet);
// Shifts the sheet's tab row one shown page towards the shift button's
// side; 0.
PONTAL_API int32_t UIP_PTabShift(int32_t env, Entno button);
PONTAL_END_DECLS

#endif
