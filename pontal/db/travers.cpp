// Tab order: the TabTraversal of each container, kept as entities come and
// go, the flattening of a window's orders into its linear tab list, the search
// for a focus candidate in depth-first tab order, and the public call that
// moves an object within its container's order. Elements read from a file
// start unresolved (Entno 0) and end every walk of their order at their place
// until the reader resolves them. While a read runs, the orders it touches
// are indexed by object id and by slot, so that resolving and appending cost
// the same however long an order is.
#include "pontal/db/travers.h"

#include <algorithm>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "pontal/db/errordb.h"
#include "pontal/db/memmgr.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/uiapi.h"

namespace {

constexpr char kUnit[] = "travers";
// Orders nest as deep as containers do; a deeper walk can only come from a
// cycle of parents and is cut off.
constexpr int kMaxDepth = 256;

// The address of a container's order pointer, null for other kinds.
TabTraversal **OrderField(int32_t env, Entno slot) {
  WgtRecord *rec = DbRecord(env, slot);
  if (rec == nullptr) return nullptr;
  switch (DbKind(env, slot)) {
    case KIND_WINDOW: return &KindRecord<WindowRec>(rec)->tabTraversal;
    case KIND_PANEL: return &KindRecord<PanelRec>(rec)->tabTraversal;
    case KIND_SPANL: return &KindRecord<SPanlRec>(rec)->tabTraversal;
    case KIND_PROPERTYSHEET: return &KindRecord<PropertySheetRec>(rec)->tabTraversal;
    case KIND_PROPERTYPAGE: return &KindRecord<PropertyPageRec>(rec)->tabTraversal;
    default: return nullptr;
  }
}

// Kinds with a place in their container's order; a window only when it has
// a parent.
bool TakesTabPlace(EntType kind, const WgtRecord *rec) {
  if (kind == KIND_WINDOW) return rec->parent != 0;
  return DbIsFocusableKind(kind);
}

TabElem *ElemOf(uintptr_t value) { return reinterpret_cast<TabElem *>(value); }

void FreeElem(uintptr_t value) { UI_HeapFree(ElemOf(value)); }

// An empty order whose Array owns its elements; null when out of memory.
TabTraversal *NewOrder() {
  auto *order = static_cast<TabTraversal *>(UI_HeapAlloc(sizeof(TabTraversal)));
  if (order == nullptr) return nullptr;
  order->order = Array_New(FreeElem);
  if (order->order == nullptr) {
    UI_HeapFree(order);
    return nullptr;
  }
  return order;
}

// The 1-based position of slot in order, 0 when absent. Walks the nodes
// directly so that no cursor moves.
int32_t PositionIn(const Array *order, Entno slot) {
  int32_t position = 1;
  for (uint32_t at = order->head; at != 0; at = order->nodes[at]->next, ++position) {
    if (ElemOf(order->nodes[at]->value)->slot == slot) return position;
  }
  return 0;
}

// The index kept while a read runs. Each order indexed has its elements
// sorted by object id (the first in order first), its first element of
// object id 0 (appended ones), and the Array's count, head and tail as
// indexed: an Array that no longer matches is indexed afresh. For every slot,
// the one order whose element names it (kShared when more than one element
// does: such a slot is looked for by walking the order).
struct OrderIndex {
  uint32_t count = 0, head = 0, tail = 0;
  std::vector<std::pair<uint32_t, TabElem *>> byOid;
  TabElem *firstAppended = nullptr;
};
struct TabIndex {
  std::unordered_map<const Array *, OrderIndex> orders;
  std::vector<const Array *> slotOrder;
};
TabIndex g_tabIndex;
const Array *const kShared = reinterpret_cast<const Array *>(uintptr_t{1});

// Notes that an element of order names slot.
void NoteSlot(const Array *order, uint32_t slot) {
  std::vector<const Array *> &owners = g_tabIndex.slotOrder;
  if (slot >= owners.size()) owners.resize(std::max<size_t>(slot + 1, owners.size() * 2), nullptr);
  owners[slot] = owners[slot] == nullptr ? order : kShared;
}

// Notes that an element of order no longer names slot.
void UnnoteSlot(const Array *order, uint32_t slot) {
  std::vector<const Array *> &owners = g_tabIndex.slotOrder;
  if (slot < owners.size() && owners[slot] == order) owners[slot] = nullptr;
}

void ForgetOrder(const Array *order) {
  // Which slots the order named is not kept: every order is indexed afresh.
  if (g_tabIndex.orders.count(order) != 0) ForgetTabIndex();
}

// The order's index, null when no read runs or memory runs out (the callers
// then walk the order).
OrderIndex *IndexOf(const Array *order) {
  if (!DbReadRunning()) return nullptr;
  try {
    auto found = g_tabIndex.orders.find(order);
    if (found != g_tabIndex.orders.end()) {
      const OrderIndex &index = found->second;
      if (index.count == order->count && index.head == order->head && index.tail == order->tail)
        return &found->second;
      ForgetTabIndex();
    }
    OrderIndex &index = g_tabIndex.orders[order];
    index.byOid.reserve(order->count);
    for (uint32_t at = order->head; at != 0; at = order->nodes[at]->next) {
      TabElem *elem = ElemOf(order->nodes[at]->value);
      index.byOid.emplace_back(elem->oid, elem);
      if (elem->oid == 0 && index.firstAppended == nullptr) index.firstAppended = elem;
      if (elem->slot != 0) NoteSlot(order, elem->slot);
    }
    std::stable_sort(index.byOid.begin(), index.byOid.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    index.count = order->count;
    index.head = order->head;
    index.tail = order->tail;
    return &index;
  } catch (const std::bad_alloc &) {
    ForgetTabIndex();
    return nullptr;
  }
}

// The first element of order with object id oid, null when none.
TabElem *FirstWithOid(const OrderIndex &index, uint32_t oid) {
  if (oid == 0) return index.firstAppended;
  const auto at = std::lower_bound(index.byOid.begin(), index.byOid.end(), oid,
                                   [](const auto &entry, uint32_t value) { return entry.first < value; });
  return at != index.byOid.end() && at->first == oid ? at->second : nullptr;
}

// Whether an element of order names slot: known from the index unless more
// than one element names it.
bool Names(const Array *order, uint32_t slot) {
  const std::vector<const Array *> &owners = g_tabIndex.slotOrder;
  const Array *owner = slot < owners.size() ? owners[slot] : nullptr;
  if (owner == kShared) return PositionIn(order, static_cast<Entno>(slot)) != 0;
  return owner == order;
}

Array *OrderOf(int32_t env, Entno container) {
  TabTraversal *order = GetTabTraversal(env, container);
  return order == nullptr ? nullptr : order->order;
}

void DisposeOrder(int32_t env, Entno container) {
  TabTraversal **field = OrderField(env, container);
  if (field == nullptr || *field == nullptr) return;
  ForgetOrder((*field)->order);
  Array_Dispose((*field)->order);
  FreeTabTraversal(env, container);
}

Array *AreaItems(int32_t env, Entno area) {
  auto *rec = KindRecord<QVMenuAreaRec>(DbRecordOf(env, area, KIND_QVMENUAREA));
  return rec == nullptr ? nullptr : rec->itemOrder;
}

// Walks container's order depth first, calling visit(Entno) for every entity
// that is neither a container nor a QV menu area (whose items stand in its
// place) until visit returns true. True when a visit stopped the walk.
template <typename Visit>
bool WalkOrder(int32_t env, Entno container, Visit &visit, int depth) {
  Array *order = OrderOf(env, container);
  if (order == nullptr || depth > kMaxDepth) return false;
  for (uintptr_t value = Array_GetFirst(order); value != 0; value = Array_GetNext(order)) {
    Entno slot = static_cast<Entno>(ElemOf(value)->slot);
    if (slot == 0) break;  // unresolved: the order ends here
    EntType kind = DbKind(env, slot);
    if (DbIsContainerKind(kind)) {
      if (WalkOrder(env, slot, visit, depth + 1)) return true;
    } else if (kind == KIND_QVMENUAREA) {
      Array *items = AreaItems(env, slot);
      for (uintptr_t item = Array_GetFirst(items); item != 0; item = Array_GetNext(items)) {
        if (visit(static_cast<Entno>(item))) return true;
      }
    } else if (visit(slot)) {
      return true;
    }
  }
  return false;
}

}  // namespace

TabTraversal *GetTabTraversal(int32_t env, Entno slot) {
  TabTraversal **field = OrderField(env, slot);
  return field == nullptr ? nullptr : *field;
}

void AttachTabTraversalToParent(int32_t env, Entno container, const TabElem *list) {
  TabTraversal **field = OrderField(env, container);
  if (field == nullptr) return;
  DisposeOrder(env, container);
  if (list == nullptr) return;
  TabTraversal *order = NewOrder();
  if (order == nullptr) return;
  for (const TabElem *entry = list; entry->oid != 0; ++entry) {
    auto *elem = static_cast<TabElem *>(UI_HeapAlloc(sizeof(TabElem)));
    if (elem == nullptr) break;
    *elem = TabElem{entry->slot & 0xffff, entry->oid};
    if (Array_Add(order->order, 0, reinterpret_cast<uintptr_t>(elem)) != 0) {
      UI_HeapFree(elem);
      break;
    }
  }
  *field = order;
}

void TabTravIdToEntno(int32_t env, Entno slot) {
  WgtRecord *rec = DbRecord(env, slot);
  if (rec == nullptr) return;
  Array *order = OrderOf(env, rec->parent);
  if (order == nullptr) return;
  if (const OrderIndex *index = IndexOf(order)) {
    TabElem *elem = FirstWithOid(*index, rec->objectId);
    if (elem == nullptr) return;
    try {
      if (elem->slot != 0) UnnoteSlot(order, elem->slot);
      NoteSlot(order, slot);
    } catch (const std::bad_alloc &) {
      ForgetTabIndex();
    }
    elem->slot = slot;
    return;
  }
  for (uint32_t at = order->head; at != 0; at = order->nodes[at]->next) {
    TabElem *elem = ElemOf(order->nodes[at]->value);
    if (elem->oid == rec->objectId) {
      elem->slot = slot;
      return;
    }
  }
}

void AddToTabTraversal(int32_t env, Entno slot) {
  WgtRecord *rec = DbRecord(env, slot);
  if (rec == nullptr || !TakesTabPlace(DbKind(env, slot), rec)) return;
  TabTraversal **field = OrderField(env, rec->parent);
  if (field == nullptr) return;
  if (*field == nullptr && (*field = NewOrder()) == nullptr) return;
  Array *order = (*field)->order;
  OrderIndex *index = IndexOf(order);
  if (index != nullptr ? Names(order, slot) : PositionIn(order, slot) != 0) return;
  auto *elem = static_cast<TabElem *>(UI_HeapAlloc(sizeof(TabElem)));
  if (elem == nullptr) return;
  *elem = TabElem{slot, 0};
  if (Array_Add(order, 0, reinterpret_cast<uintptr_t>(elem)) != 0) {
    UI_HeapFree(elem);
    return;
  }
  if (index == nullptr) return;
  try {
    NoteSlot(order, slot);
    if (index->firstAppended == nullptr) index->firstAppended = elem;
    index->count = order->count;
    index->tail = order->tail;
    index->head = order->head;
  } catch (const std::bad_alloc &) {
    ForgetTabIndex();
  }
}

void RemoveFromTabTraversal(int32_t env, Entno container, Entno slot) {
  Array *order = OrderOf(env, container);
  if (order == nullptr) return;
  int32_t position = PositionIn(order, slot);
  if (position != 0) {
    ForgetOrder(order);
    Array_Remove(order, position);
  }
}

void DbDeleteTabTraversal(int32_t env, Entno slot) {
  WgtRecord *rec = DbRecord(env, slot);
  if (rec == nullptr) return;
  RemoveFromTabTraversal(env, rec->parent, slot);
  EntType kind = DbKind(env, slot);
  if (DbIsContainerKind(kind)) {
    DisposeOrder(env, slot);
  } else if (kind == KIND_QVMENUAREA) {
    auto *area = KindRecord<QVMenuAreaRec>(rec);
    Array_Dispose(area->itemOrder);
    area->itemOrder = nullptr;
  }
}

void ForgetTabIndex() {
  std::unordered_map<const Array *, OrderIndex>().swap(g_tabIndex.orders);
  std::vector<const Array *>().swap(g_tabIndex.slotOrder);
}

void FreeTabTraversal(int32_t env, Entno container) {
  TabTraversal **field = OrderField(env, container);
  if (field == nullptr) return;
  UI_HeapFree(*field);
  *field = nullptr;
}

void BuildLinearTabList(int32_t env, Entno window) {
  EntDB *db = DbEnv(env);
  if (db == nullptr || window == 0 || window > db->highest) return;
  auto *rec = KindRecord<WindowRec>(DbRecordOf(env, window, KIND_WINDOW));
  if (rec == nullptr) return;
  if (rec->linearTabList == nullptr) {
    rec->linearTabList = Array_New(nullptr);
    if (rec->linearTabList == nullptr) return;
  } else {
    Array_Remove(rec->linearTabList, 0);
  }
  Array *flat = rec->linearTabList;
  auto append = [&](Entno slot) {
    Array_Add(flat, 0, slot);
    return false;
  };
  WalkOrder(env, window, append, 0);
}

Entno FindTabTrav(int32_t env, Entno container, TabPredicate predicate) {
  if (predicate == nullptr) return 0;
  Entno found = 0;
  auto test = [&](Entno slot) {
    if (predicate(env, slot) == 0) return false;
    found = slot;
    return true;
  };
  WalkOrder(env, container, test, 0);
  return found;
}

int32_t UIP_GetTabPos(int32_t env, Entno slot) {
  WgtRecord *rec = DbRecord(env, slot);
  if (rec == nullptr) return 0;
  Array *order = OrderOf(env, rec->parent);
  return order == nullptr ? 0 : PositionIn(order, slot);
}

int32_t UI_uiapi_ChangeTabPosition(uint32_t object, int32_t position, int32_t rebuild) {
  constexpr int32_t env = 1;
  EntDB *db = DbEnv(env);
  if (db == nullptr) return -1;
  if (object < 1 || object > db->highest) {
    RecordError(env, UIT_ERR_BAD_ARGUMENT, kUnit, __LINE__, object);
    return -1;
  }
  auto slot = static_cast<Entno>(object);
  EntType kind = DbKind(env, slot);
  WgtRecord *rec = DbRecord(env, slot);
  if (rec == nullptr || !DbIsFocusableKind(kind) || kind == KIND_PROPERTYPAGE) {
    RecordError(env, UIT_ERR_BAD_ARGUMENT, kUnit, __LINE__, object);
    return -1;
  }
  Array *order = OrderOf(env, rec->parent);
  int32_t length = Array_GetLen(order);
  if (length > 0) {
    int32_t target = position == 0 ? length : position;
    int32_t current = PositionIn(order, slot);
    if (current != 0 && target >= 1 && target <= length && target != current) {
      ForgetOrder(order);
      Array_ReAddAt(order, current, target);
    }
  }
  if (rebuild != 0) {
    Entno window = DbKind(env, rec->window) == KIND_WINDOW ? rec->window : DbWindowAbove(env, slot);
    BuildLinearTabList(env, window);
  }
  return 0;
}
