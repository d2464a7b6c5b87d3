/* Filling a native list box or combo box from the set of its list box or
 * choice box entity: menu items give their labels as rows, separators give
 * separator rows. Only the native control changes; the set is read. */
#ifndef PONTAL_DB_FILLIT_H
#define PONTAL_DB_FILLIT_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/db/database.h"

/* The text of a separator row. */
#define DB_SEPARATOR_ROW "--------"

PONTAL_BEGIN_DECLS

/* Replaces the items of the combo box of a choice box (a choice box shown as
 * a spin box, or a window the toolkit did not make, is left alone). */
PONTAL_API void FillCBoxFromSet(int32_t env, Entno set, HWND comboBox);
/* Replaces the rows of a toolkit list box and selects the rows of the
 * checked items. */
PONTAL_API void FillLBoxFromSet(int32_t env, Entno set, HWND listBox);

PONTAL_END_DECLS

#endif
