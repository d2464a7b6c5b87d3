/* Entity building and unlinking: look-ups by name and of menu sets, the
 * generation of a window's children in their fixed order (AGBuildWgt), the
 * per-kind unlink functions that entity deletion calls for every entity it
 * removes, and the un-logging that lets an entity be linked again elsewhere.
 * Errors are recorded under the source name "appgendb". */
#ifndef PONTAL_DB_APPGENDB_H
#define PONTAL_DB_APPGENDB_H

#include <stdint.h>

#include "pontal/db/wgtrecs.h"
#include "pontal/uientdb.h"

/* The head of the chain that entity stands in, as linking placed it (null
 * for windows' MDI children no chain holds, sets, menu entries, tabs and
 * shift buttons, and for entities that are in no chain). */
Entno *DbChainHeadOf(int32_t env, Entno entity);

/* The head of the controls chain of a window, panel, scrolled panel or
 * property page; null for any other entity. DbFirstControl: its first
 * control, 0 for none. */
Entno *DbControlChain(int32_t env, Entno container);
inline Entno DbFirstControl(int32_t env, Entno container) {
  const Entno *chain = DbControlChain(env, container);
  return chain != nullptr ? *chain : 0;
}

/* Takes a slot out of a chain; lowers counter when it was there. */
bool DbUnhook(int32_t env, Entno *head, Entno slot, uint32_t *counter);

#endif
