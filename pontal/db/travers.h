// Tab order: each container (window, panel, scrolled panel, property sheet,
// property page) keeps the order of its direct children in a TabTraversal; a
// window also keeps a flattened order of every focusable entity inside it,
// rebuilt by BuildLinearTabList, which the focus code walks.
//
// The walks use the cursors of the Arrays they walk: a predicate passed to
// FindTabTrav must not walk the same orders.
#ifndef PONTAL_DB_TRAVERS_H
#define PONTAL_DB_TRAVERS_H

#include <cstdint>

#include "pontal/db/database.h"
#include "pontal/uientdb.h"
#include "pontal/uiheap.h"

// One element of an order, owned by the order's Array. A list handed to
// AttachTabTraversalToParent has the same shape and ends with object id 0.
struct TabElem {
  uint32_t slot;  // Entno, 0 while not yet resolved
  uint32_t oid;   // object id
};

struct TabTraversal {
  uint32_t zero;  // always 0
  Array *order;   // values: TabElem*
};

using TabPredicate = int32_t (*)(int32_t env, Entno slot);

// The container's order, null when the slot is not a container or has none.
TabTraversal *GetTabTraversal(int32_t env, Entno slot);
// Replaces the container's order by one built from list (null: none).
void AttachTabTraversalToParent(int32_t env, Entno container, const TabElem *list);
// Resolves the entity in its parent's order: the first element with the
// entity's object id gets its Entno.
void TabTravIdToEntno(int32_t env, Entno slot);
// Appends {slot, 0} to the parent's order when the entity takes a place in
// one and is not there yet.
void AddToTabTraversal(int32_t env, Entno slot);
// Removes slot from the order of container, if it is there.
void RemoveFromTabTraversal(int32_t env, Entno container, Entno slot);
// Frees the container's TabTraversal record (not its Array) and clears it.
void FreeTabTraversal(int32_t env, Entno container);
// Drops the index of the orders kept while a read runs (see DbBeginRead).
void ForgetTabIndex();
// Rebuilds the flat tab order of a window.
void BuildLinearTabList(int32_t env, Entno window);
// The first entity in depth-first tab order below container that predicate
// accepts; 0 when none.
Entno FindTabTrav(int32_t env, Entno container, TabPredicate predicate);

#endif
