/* Geometry of a property sheet's tab row: the size of a tab from its label
 * and icon, its box in the row, the 2-pixel emphasis of the active page's
 * tab, the seam window that joins that tab to its page, and the background
 * colours of sheets and pages. Generation of sheets, pages and tabs and the
 * page switch call them; the stored resource boxes of tabs change with every
 * page switch. */
#ifndef PONTAL_DB_TABGEOM_H
#define PONTAL_DB_TABGEOM_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/db/database.h"

PONTAL_BEGIN_DECLS

/* The size of a tab: its label measured in the sheet's window, plus 20 by 6
 * (an icon adds 32 to the width and makes it at least 24 + 6 high); {0, 0}
 * in a sheet that shows no tabs. -1 with the size {12, 8} when the tab, its
 * record or its label text is missing or the text cannot be measured (size
 * may be null: -1). */
PONTAL_API int32_t UIP_get_ptab_extents(int32_t env, Entno tab, SIZE *size);
/* The tab's box in its sheet's row: after the tabs of the pages before it,
 * 10 below the sheet's top, as high as the highest tab. With write 0 only
 * the result is given. 0, or -1 for a tab or sheet without record. */
PONTAL_API int32_t CalcPropertyPageTabResbox(int32_t env, Entno tab, int32_t write, ResBox *box);
/* Raises the tab of the newly active page 2 pixels out of the row and lowers
 * the previous one back into it; either page may be 0. 0. */
PONTAL_API int32_t EnlargeActivePropertyPageTab(int32_t env, Entno newPage, Entno oldPage);
/* Places and shows the seam window of a sheet under its active page's tab. */
PONTAL_API void MoveSeamWgt(int32_t env, Entno sheet);
/* Background colours: the entity's own colour index, else the colour of the
 * first page (or sheet) asked for, which is kept for the whole process. */
PONTAL_API COLORREF GetPropertyPageBgColor(int32_t env, Entno page);
PONTAL_API COLORREF GetPropertySheetBgColor(int32_t env, Entno sheet);

PONTAL_END_DECLS

#endif
