/* Sets: the entities (kind 201) that hold the ordered entries of a menu root,
 * a submenu, a list box or a choice box as an array of member Entnos. Sets
 * stand in no chain; membership is the array alone. Errors are recorded under
 * the source name "sets". */
#ifndef PONTAL_DB_SETS_H
#define PONTAL_DB_SETS_H

#include <stdint.h>

#include "pontal/db/wgtrecs.h"
#include "pontal/uientdb.h"

/* What DbCopySet returns when the source set has no record. */
#define DB_NO_SET_COPY ((Entno)65535)

#endif
