/* The per-kind record functions: DbAdd<Kind> makes and logs a record and
 * returns its Entno; DbReAdd<Kind> refills one; DbFree<Kind> releases what a
 * record owns (mode 1 also unlinks the slot); DbMove<Kind> runs the box
 * through TransScaleWgt; DbCopy<Kind> copies one entity under a new parent;
 * DbPrt<Kind> prints its debug line. The environment comes first and the
 * standard environment last; boxes are four signed 16-bit values; a null or
 * empty text means none. Ownership rules are in wgtrecs.h. */
#ifndef PONTAL_DB_WGTFUNCS_H
#define PONTAL_DB_WGTFUNCS_H

#include <stdint.h>

#include "pontal/db/wgtrecs.h"
#include "pontal/uientdb.h"

/* Not exported: the shift button's move. */
void DbMovePropertyPageShift(int32_t env, Entno slot);

#endif
