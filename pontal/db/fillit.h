/* Filling a native list box or combo box from the set of its list box or
 * choice box entity: menu items give their labels as rows, separators give
 * separator rows. Only the native control changes; the set is read. */
#ifndef PONTAL_DB_FILLIT_H
#define PONTAL_DB_FILLIT_H

#include <stdint.h>

#include "platform/windef.h"
#include "pontal/db/database.h"
#include "pontal/uiwin32.h"

/* The text of a separator row. */
#define DB_SEPARATOR_ROW "--------"

#endif
