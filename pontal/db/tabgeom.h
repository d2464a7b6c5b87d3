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
#include "pontal/uiwin32.h"

#endif
