/* Sets: the entities (kind 201) that hold the ordered entries of a menu root,
 * a submenu, a list box or a choice box as an array of member Entnos. Sets
 * stand in no chain; membership is the array alone. Errors are recorded under
 * the source name "sets". */
#ifndef PONTAL_DB_SETS_H
#define PONTAL_DB_SETS_H

#include <stdint.h>

#include "pontal/db/wgtrecs.h"

/* What DbCopySet returns when the source set has no record. */
#define DB_NO_SET_COPY ((Entno)65535)

PONTAL_BEGIN_DECLS

/* Makes a set (unlike the other adds, the standard environment is third). */
PONTAL_API Entno DbAddSet(int32_t env, Entno window, const StdEnv *std, const char *name, Entno owner,
                          Entno parent, Entno cascadingItem, uint16_t setKind);
/* Inserts member at the 1-based position: past the end (or 0) appends; mode
 * 1 inserts, any other mode replaces the entry there. A member already in
 * the set changes nothing. */
PONTAL_API void DbReAddSet(int32_t env, Entno set, uint16_t position, int32_t mode, Entno member);
PONTAL_API void DbFreeSet(int32_t env, Entno slot, uint16_t mode, void *record);
PONTAL_API Entno DbCopySet(int32_t env, Entno set, Entno newOwner);
PONTAL_API void DbPrtSet(int32_t env, Entno slot);
/* Takes member out of set (the first entry equal to it). */
PONTAL_API void DelSetRef(int32_t env, Entno member, Entno set);
PONTAL_API int32_t CheckSetType(int32_t env, Entno set);
PONTAL_API int32_t EntInSet(int32_t env, Entno set, Entno entity);

PONTAL_END_DECLS

#endif
