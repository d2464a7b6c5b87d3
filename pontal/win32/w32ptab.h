// Property sheets' tab rows, as the rest of the native back end asks for
// them.
#ifndef PONTAL_WIN32_W32PTAB_H
#define PONTAL_WIN32_W32PTAB_H

#include <cstdint>

#include "pontal/db/database.h"
#include "pontal/export.h"

PONTAL_BEGIN_DECLS
// Lays the sheet's tab row out: 1 when the row was full and its last tab
// was cut off, else 0 (also for a bad slot or a sheet without record).
PONTAL_API int32_t UIP_PTabRePosition(int32_t env, Entno sheet);
/* Lays the tab row of a page's sheet out again; nothing for other kinds. */
PONTAL_API void UIP_PTabRePositionPage(int32_t env, Entno page);
/* Opens (text) or ends (null) the edit field over a page's tab: 0, or -1
 * when the field cannot be made. */
PONTAL_API int32_t UIP_PTabEditLabel(int32_t env, Entno page, int32_t maxLength, const char *text);
// Where the tab's page lies against the sheet's visible tab row: 1 before
// it, 2 within it, 3 after it; 0 for a bad tab.
PONTAL_API int32_t UIP_PTabPagePlacement(int32_t env, Entno tab);
// The page that must come first in the row for the tab's page to fit.
PONTAL_API Entno UIP_PTabFirstVisible(int32_t env, Entno tab);
// Shifts the sheet's tab row one page towards the shift button's side; 0.
PONTAL_API int32_t UIP_PTabShift(int32_t env, Entno button);
PONTAL_END_DECLS

#endif
