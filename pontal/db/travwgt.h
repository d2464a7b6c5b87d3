/* Deep copies of entity trees: the walks that DbCopyAny runs after copying a
 * window, panel, scrolled panel, property sheet, property page or menu root,
 * copying every child of the source under the copy (through DbCopyAny again,
 * so a whole tree is copied in one call). The walks read only the source and
 * never change it; the copies are recorded, not generated. */
#ifndef PONTAL_DB_TRAVWGT_H
#define PONTAL_DB_TRAVWGT_H

#include <stdint.h>

#include "pontal/db/database.h"
#include "pontal/uientdb.h"

#endif
