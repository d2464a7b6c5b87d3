/* Entity queries, names and ids, widget release and entity defaults: the
 * read-only look-ups over one environment's entities, the name and object-id
 * generators, ReleaseWidget and the default standard environment of a kind.
 * Every function takes the environment first and trusts it; errors are
 * recorded under the source name "aeutils". */
#ifndef PONTAL_DB_AEUTILS_H
#define PONTAL_DB_AEUTILS_H

#include <stdint.h>

#include "pontal/db/wgtrecs.h"
#include "pontal/uientdb.h"

PONTAL_BEGIN_DECLS
/* Names and ids. Name buffers must hold DB_NAME_MAX bytes. */
enum { DB_NAME_MAX = 1024 };

/* The process-wide internal-copy flag: set only while an object is being
 * duplicated; the name generators then hand out fixed names. */
void DbSetInternalCopy(int32_t on);
int32_t DbGetInternalCopy(void);
PONTAL_END_DECLS

/* Internal helpers. */
/* The first window at or above start on the parent chain, or 0. */
Entno DbWindowAtOrAbove(int32_t env, Entno start);
/* The head of the chain a QV menu group, QV menu or QV menu item stands in
 * (its parent's chain for its kind), or 0. */
Entno DbQVSiblingChain(int32_t env, Entno entity);

#endif
