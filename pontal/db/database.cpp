// The entity database: the process-wide table of environments, each
// environment's slot arrays with their free list, logging a record into a
// slot and into its parent's chain, unlinking, deletion, re-logging, and the
// per-kind dispatchers (free, generate, copy, print) that route to the kinds'
// own functions through the central kind table (kindtab.cpp).
//
// The most recently freed slot is reused first, so object ids stay stable for
// applications that delete and re-add; UIP_DbOptimizeFreeList sorts the free
// list when lowest-first reuse is wanted. Slots are 16-bit: the arrays grow in
// steps of 2255 up to 65395 slots and no further.
#include "pontal/db/database.h"

#include <cstdio>
#include <vector>

#include "pontal/db/errordb.h"
#include "pontal/db/kyeltdb.h"
#include "pontal/db/memmgr.h"
#include "pontal/db/rfiledb.h"
#include "pontal/db/slottab.h"
#include "pontal/db/statedb.h"
#include "pontal/db/travers.h"
#include "pontal/db/wgtrec.h"

namespace {

constexpr char kUnit[] = "database";
constexpr int32_t kEnvTableSize = 32;

EntDB **g_envs = nullptr;  // entry 0 unused; environments are never destroyed

// How each dispatcher treats a kind. The kinds' rows say which functions
// exist; this table says which of them the database calls for which kind.
enum class Gen : uint8_t { kNothing, kDispatch, kUnhandled };
enum class Copy : uint8_t { kUnhandled, kPlain, kWithChildren, kPage, kSet };
enum class Unlink : uint8_t { kNothing, kDispatch };

struct KindRule {
  Gen gen;
  Copy copy;
  bool print;
  Unlink unlink;
  bool relog;  // DbReLogEntity may move it
};

constexpr KindRule kNoRule{Gen::kUnhandled, Copy::kUnhandled, false, Unlink::kNothing, false};
constexpr KindRule kControl{Gen::kDispatch, Copy::kPlain, true, Unlink::kDispatch, true};
constexpr KindRule kQV{Gen::kUnhandled, Copy::kUnhandled, false, Unlink::kDispatch, false};

// Indexed by kind - 200.
constexpr KindRule kKindRules[43] = {
    kNoRule,                                                                    // 200
    {Gen::kNothing, Copy::kSet, true, Unlink::kNothing, false},                 // 201 set
    kNoRule, kNoRule, kNoRule, kNoRule, kNoRule, kNoRule, kNoRule, kNoRule,     // 202 .. 209
    {Gen::kDispatch, Copy::kWithChildren, true, Unlink::kDispatch, false},      // 210 window
    {Gen::kDispatch, Copy::kWithChildren, true, Unlink::kDispatch, true},       // 211 panel
    {Gen::kDispatch, Copy::kWithChildren, true, Unlink::kDispatch, false},      // 212 scrolled panel
    {Gen::kDispatch, Copy::kUnhandled, true, Unlink::kDispatch, false},         // 213 QV menu area
    kQV,                                                                        // 214 QV function
    kQV,                                                                        // 215 QV block
    kQV,                                                                        // 216 QV menu group
    {Gen::kUnhandled, Copy::kUnhandled, true, Unlink::kDispatch, false},        // 217 QV menu
    kQV,                                                                        // 218 QV menu item
    kQV,                                                                        // 219 QV level
    kQV,                                                                        // 220 QV message
    kQV,                                                                        // 221 QV system block
    {Gen::kDispatch, Copy::kWithChildren, true, Unlink::kDispatch, false},      // 222 property sheet
    {Gen::kDispatch, Copy::kPage, true, Unlink::kDispatch, false},              // 223 property page
    {Gen::kDispatch, Copy::kUnhandled, true, Unlink::kNothing, false},          // 224 property-page tab
    {Gen::kUnhandled, Copy::kUnhandled, false, Unlink::kNothing, false},        // 225 shift button
    kControl,                                                                   // 226 text button
    kControl,                                                                   // 227 text area
    kControl,                                                                   // 228 text edit
    kControl,                                                                   // 229 list box
    kControl,                                                                   // 230 scroll bar
    {Gen::kDispatch, Copy::kWithChildren, true, Unlink::kDispatch, false},      // 231 menu root
    kControl,                                                                   // 232 choice box
    kControl,                                                                   // 233 slider
    {Gen::kDispatch, Copy::kPlain, false, Unlink::kDispatch, true},             // 234 icon area
    kControl,                                                                   // 235 draw area
    {Gen::kNothing, Copy::kPlain, true, Unlink::kDispatch, false},              // 236 menu item
    {Gen::kNothing, Copy::kPlain, false, Unlink::kDispatch, false},             // 237 menu separator
    kControl,                                                                   // 238 pull-up menu bar
    kControl,                                                                   // 239 tree view
    kControl,                                                                   // 240 splitter
    kControl,                                                                   // 241 dock server
    kControl,                                                                   // 242 toolbar
};

const KindRule &RuleOf(EntType kind) {
  return DbIsEntityKind(kind) ? kKindRules[kind - 200] : kNoRule;
}

bool IsControlKind(EntType kind) { return kind >= ENT_TEXT_BUTTON && kind <= ENT_TOOL_BAR; }

template <typename Rec>
Rec *RecordAs(int32_t env, Entno slot, EntType kind) {
  return static_cast<Rec *>(DbRecordOf(env, slot, kind));
}

void RaiseCounter(uint32_t *counter) {
  if (counter != nullptr) ++*counter;
}

// Links a child of kinds 211 .. 242 into the chain of its parent that the
// parent's kind and the child's kind select.
void LinkUnderParent(int32_t env, Entno slot, EntType kind, WgtRecord *rec, int32_t position) {
  Entno parent = rec->parent;
  EntType parent_kind = DbKind(env, parent);
  WgtRecord *parent_rec = DbRecord(env, parent);
  if (parent_rec == nullptr) {
    RecordError(env, UIT_ERR_NO_CHILDREN, kUnit, __LINE__, kind);
    return;
  }
  Entno *head = nullptr;
  uint32_t *counter = nullptr;
  switch (parent_kind) {
    case ENT_WINDOW: {
      auto *window = static_cast<WindowRec *>(parent_rec);
      if (IsControlKind(kind)) head = &window->first_control;
      else if (kind == ENT_PANEL) head = &window->first_panel;
      else if (kind == ENT_SPANL) head = &window->first_spanl;
      else if (kind == ENT_QVMENUAREA) head = &window->first_qv_area;
      else if (kind == ENT_PROPERTYSHEET) head = &window->first_psheet;
      else RecordError(env, UIT_ERR_KIND_NOT_ALLOWED, kUnit, __LINE__, kind);
      break;
    }
    case ENT_PANEL: {
      auto *panel = static_cast<PanelRec *>(parent_rec);
      if (IsControlKind(kind)) {
        head = &panel->first_control;
      } else if (kind == ENT_PANEL) {
        // A nested panel joins the chain its parent panel is in, counted
        // from the parent: position 1 puts it right behind the parent.
        head = &panel->next;
      } else if (kind == ENT_QVMENUAREA) {
        if (auto *w = RecordAs<WindowRec>(env, DbWindowAbove(env, parent), ENT_WINDOW)) head = &w->first_qv_area;
        else RecordError(env, UIT_ERR_NO_QV_WINDOW, kUnit, __LINE__, 0);
      } else if (kind == ENT_PROPERTYSHEET) {
        head = &panel->first_psheet;
      } else {
        RecordError(env, UIT_ERR_KIND_NOT_ALLOWED, kUnit, __LINE__, kind);
      }
      break;
    }
    case ENT_SPANL: {
      auto *spanl = static_cast<SPanlRec *>(parent_rec);
      if (IsControlKind(kind)) {
        head = &spanl->first_control;
      } else if (kind == ENT_PANEL) {
        if (auto *w = RecordAs<WindowRec>(env, DbWindowAbove(env, parent), ENT_WINDOW)) head = &w->first_panel;
        else RecordError(env, UIT_ERR_NOT_FOUND, kUnit, __LINE__, parent);
      }
      break;
    }
    case ENT_QVBLOCK: {
      auto *block = static_cast<QVBlockRec *>(parent_rec);
      if (kind == ENT_QVMENUGROUP) head = &block->first_group, counter = &block->group_count;
      else if (kind == ENT_QVMESSAGE) head = &block->first_message, counter = &block->message_count;
      break;
    }
    case ENT_QVMENUGROUP: {
      auto *group = static_cast<QVMenuGroupRec *>(parent_rec);
      if (kind == ENT_QVLEVEL) head = &group->first_level, counter = &group->level_count;
      else if (kind == ENT_QVMENU) head = &group->first_menu, counter = &group->menu_count;
      break;
    }
    case ENT_QVMENU: {
      auto *menu = static_cast<QVMenuRec *>(parent_rec);
      if (kind == ENT_QVMENUITEM) head = &menu->first_item, counter = &menu->item_count;
      else if (kind == ENT_PANEL) head = &menu->first_panel;
      break;
    }
    case ENT_QVSYSBLOCK: {
      auto *sysblock = static_cast<QVSysBlockRec *>(parent_rec);
      if (kind == ENT_QVMENUGROUP) head = &sysblock->first_group, counter = &sysblock->group_count;
      break;
    }
    case ENT_PROPERTYSHEET: {
      auto *sheet = static_cast<PropertySheetRec *>(parent_rec);
      if (kind == ENT_PROPERTYPAGE) {
        head = &sheet->first_page, counter = &sheet->page_count;
      } else if (kind == ENT_PROPERTYPAGETAB) {
        auto *tab = static_cast<PropertyPageTabRec *>(rec);
        if (auto *page = RecordAs<PropertyPageRec>(env, tab->page, ENT_PROPERTYPAGE)) page->tab = slot;
      } else if (kind == ENT_PROPERTYPAGESHIFT) {
        auto *shift = static_cast<PropertyPageShiftRec *>(rec);
        (shift->direction == 1 ? sheet->shift_left : sheet->shift_right) = slot;
      }
      break;
    }
    case ENT_PROPERTYPAGE: {
      auto *page = static_cast<PropertyPageRec *>(parent_rec);
      if (IsControlKind(kind)) head = &page->first_control;
      else if (kind == ENT_PANEL) head = &page->first_panel;
      break;
    }
    default:
      // QV menu areas, functions, menu items, levels and messages, tabs, shift
      // buttons, controls and sets hold no children.
      RecordError(env, UIT_ERR_NO_CHILDREN, kUnit, __LINE__, kind);
      break;
  }
  if (head != nullptr) DbLinkEnt(env, head, slot, counter, position);
}

void LinkByKind(int32_t env, EntDB *db, Entno slot, EntType kind, WgtRecord *rec, int32_t position) {
  switch (kind) {
    case ENT_WINDOW:
      DbLinkEnt(env, &db->first_window, slot, nullptr, position);
      break;
    case ENT_QVFUNCTION:
      DbLinkEnt(env, &db->first_qv_function, slot, &db->qv_function_count, position);
      break;
    case ENT_QVSYSBLOCK:
      DbLinkEnt(env, &db->first_qv_sysblock, slot, &db->qv_sysblock_count, position);
      break;
    case ENT_QVBLOCK:
      DbLinkEnt(env, &db->first_qv_block, slot, &db->qv_block_count, position);
      break;
    case ENT_SET:
    case ENT_MENU_ITEM:
    case ENT_MENU_SEPARATOR:
      break;  // sets hold their members; sets stand in no chain
    default:
      LinkUnderParent(env, slot, kind, rec, position);
      break;
  }
}

WindowRec *OwningWindow(int32_t env, const WgtRecord *rec) {
  return RecordAs<WindowRec>(env, rec->window, ENT_WINDOW);
}

// Stores and links a record. A re-log (slot already holding this record)
// keeps the help block and the window's widget count as they are: the entity
// only moves.
Entno LogEntity(int32_t env, EntType kind, uint16_t aux, Entno slot, int32_t position, WgtRecord *rec) {
  EntDB *db = DbEnv(env);
  if (db == nullptr) return 0;
  if (!DbIsEntityKind(kind) || rec == nullptr) {
    RecordError(env, UIT_ERR_BAD_ARGUMENT, kUnit, __LINE__, kind);
    return 0;
  }
  bool relog = slot != 0;
  if (relog) {
    // Only the slot that holds this very record may be logged into again:
    // anything else would overwrite an entity or a free-list link.
    if (slot > db->highest || db->records[slot] != rec || db->kinds[slot] != kind) {
      RecordError(env, UIT_ERR_BAD_ARGUMENT, kUnit, __LINE__, slot);
      return 0;
    }
  } else {
    slot = NextFreeEnt(env);
    if (slot == 0) {
      RecordError(env, UIT_ERR_BAD_ARGUMENT, kUnit, __LINE__, 0);
      return 0;
    }
    rec->help = nullptr;
  }
  db->kinds[slot] = kind;
  db->aux[slot] = aux;
  db->records[slot] = rec;
  LinkByKind(env, db, slot, kind, rec, position);
  if (!relog && DbIsWindowMemberKind(kind)) {
    if (WindowRec *window = OwningWindow(env, rec)) ++window->widget_count;
  }
  if (db->tab_traversal != 0 && DbIsFocusableKind(kind)) AddToTabTraversal(env, slot);
  return slot;
}

void ReportUnhandled(int32_t env, const char *dispatcher, EntType kind) {
  std::printf("ERROR: Unhandled type in %s\n", dispatcher);
  RecordError(env, UIT_ERR_UNHANDLED_KIND, kUnit, __LINE__, kind);
}

bool MadeCopy(Entno slot) { return slot != 0 && slot != 0xffff; }

void FreeEntDB(EntDB *db) {
  UI_HeapFree(db->kinds);
  UI_HeapFree(db->aux);
  UI_HeapFree(db->records);
  UI_HeapFree(db->dc_cache);
  UI_HeapFree(db);
}

}  // namespace

// ---------------------------------------------------------------------------
// Kind sets.

bool DbIsEntityKind(EntType kind) { return kind == ENT_SET || (kind >= ENT_WINDOW && kind <= ENT_TOOL_BAR); }

bool DbIsFocusableKind(EntType kind) {
  switch (kind) {
    case ENT_PANEL: case ENT_SPANL: case ENT_QVMENUAREA: case ENT_QVMENUITEM: case ENT_PROPERTYSHEET:
    case ENT_PROPERTYPAGE: case ENT_TEXT_BUTTON: case ENT_TEXT_EDIT: case ENT_LIST_BOX: case ENT_SCROLL_BAR:
    case ENT_CHOICE_BOX: case ENT_SLIDER:
      return true;
    default:
      return false;
  }
}

bool DbIsWindowMemberKind(EntType kind) {
  switch (kind) {
    case ENT_PANEL: case ENT_SPANL: case ENT_QVMENUAREA: case ENT_PROPERTYSHEET: case ENT_PROPERTYPAGE:
    case ENT_PROPERTYPAGETAB: case ENT_PROPERTYPAGESHIFT: case ENT_TEXT_BUTTON: case ENT_TEXT_AREA:
    case ENT_TEXT_EDIT: case ENT_LIST_BOX: case ENT_SCROLL_BAR: case ENT_CHOICE_BOX: case ENT_SLIDER:
    case ENT_ICON_AREA: case ENT_DRAW_AREA: case ENT_MENU_ITEM: case ENT_MENU_SEPARATOR:
      return true;
    default:
      return false;
  }
}

bool DbIsContainerKind(EntType kind) {
  return kind == ENT_WINDOW || kind == ENT_PANEL || kind == ENT_SPANL || kind == ENT_PROPERTYSHEET ||
         kind == ENT_PROPERTYPAGE;
}

// ---------------------------------------------------------------------------
// Environments and slots.

// The walk is bounded, so a cycle of parents cannot hang it.
Entno DbWindowAbove(int32_t env, Entno slot) {
  EntDB *db = DbEnv(env);
  WgtRecord *rec = DbRecord(env, slot);
  if (db == nullptr || rec == nullptr) return 0;
  Entno at = rec->parent;
  for (uint32_t steps = 0; at != 0 && steps < db->capacity; ++steps) {
    if (DbKind(env, at) == ENT_WINDOW) return at;
    WgtRecord *up = DbRecord(env, at);
    if (up == nullptr) return 0;
    at = up->parent;
  }
  return 0;
}

EntDB *DbEnv(int32_t env) {
  if (g_envs == nullptr || env < 1 || env > kMaxEnv) return nullptr;
  return g_envs[env];
}

EntType DbKind(int32_t env, Entno slot) {
  EntDB *db = DbEnv(env);
  if (db == nullptr || slot == 0 || slot >= db->capacity) return 0;
  return db->kinds[slot];
}

WgtRecord *DbRecord(int32_t env, Entno slot) {
  EntDB *db = DbEnv(env);
  if (db == nullptr || slot == 0 || slot >= db->capacity || db->kinds[slot] == 0) return nullptr;
  return db->records[slot];
}

WgtRecord *DbRecordOf(int32_t env, Entno slot, EntType kind) {
  return DbKind(env, slot) == kind ? DbRecord(env, slot) : nullptr;
}

int32_t AllocEntDB(int32_t env) {
  if (env < 1 || env > kMaxEnv) return -1;
  if (g_envs == nullptr) {
    g_envs = static_cast<EntDB **>(UI_HeapAlloc(kEnvTableSize * sizeof(EntDB *)));
    if (g_envs == nullptr) return -1;
  }
  if (g_envs[env] != nullptr) return -1;
  auto *db = static_cast<EntDB *>(UI_HeapAlloc(sizeof(EntDB)));
  if (db == nullptr) return -1;
  db->kinds = static_cast<EntType *>(UI_HeapAlloc(kEntSlotStep * sizeof(EntType)));
  db->aux = static_cast<uint16_t *>(UI_HeapAlloc(kEntSlotStep * sizeof(uint16_t)));
  db->records = static_cast<WgtRecord **>(UI_HeapAlloc(kEntSlotStep * sizeof(WgtRecord *)));
  db->dc_cache = static_cast<DcCache *>(UI_HeapAlloc(sizeof(DcCache)));
  if (db->kinds == nullptr || db->aux == nullptr || db->records == nullptr || db->dc_cache == nullptr) {
    FreeEntDB(db);
    return -1;
  }
  db->capacity = kEntSlotStep;
  db->app_mode = 1;
  db->tab_traversal = 1;
  // Slot 0 is never handed out: 1 links to 2 ... and 2254 ends the list.
  ChainFreeSlots(db->aux, 1, kEntSlotStep);
  db->free_head = 1;
  g_envs[env] = db;
  if (AllocStringDB(env) != 0 || AllocKyEltDB(env) != 0 || AllocResFileDB(env) != 0 || AllocErrorDB(env) != 0) {
    // Out of memory this early: leave no half-made environment behind.
    g_envs[env] = nullptr;
    UI_HeapFree(db->strings);
    FreeEntDB(db);
    return -1;
  }
  return 0;
}

int32_t UIP_DbInitialize(int32_t env) { return AllocEntDB(env); }

int32_t ReAllocEntDB(int32_t env) {
  EntDB *db = DbEnv(env);
  if (db == nullptr) return -1;
  uint32_t old = db->capacity;
  uint32_t capacity = old + kEntSlotStep;
  if (capacity > 0xffff) return -1;  // the slot space is 16-bit
  if (!ResizeSlotArrays(old, capacity, &db->kinds, &db->aux, &db->records)) return -1;
  ChainFreeSlots(db->aux, old, capacity);
  db->capacity = static_cast<uint16_t>(capacity);
  db->free_head = static_cast<uint16_t>(old);
  return 0;
}

Entno NextFreeEnt(int32_t env) {
  EntDB *db = DbEnv(env);
  if (db == nullptr) return 0;
  if (db->free_head == 0 && ReAllocEntDB(env) != 0) return 0;
  Entno slot = db->free_head;
  db->free_head = db->aux[slot];
  db->aux[slot] = 0;
  if (slot > db->highest) db->highest = slot;
  return slot;
}

void TermEntDB(void) {}

EntDB **UIP_GetEntdb(void) { return g_envs; }

// ---------------------------------------------------------------------------
// Logging and chains.

Entno DbLogEntity(int32_t env, EntType kind, uint16_t aux, Entno slot, int32_t position, void *record) {
  return LogEntity(env, kind, aux, slot, position, static_cast<WgtRecord *>(record));
}

int32_t DbLinkEnt(int32_t env, Entno *head, Entno slot, uint32_t *counter, int32_t position) {
  EntDB *db = DbEnv(env);
  WgtRecord *rec = DbRecord(env, slot);
  if (db == nullptr || head == nullptr || rec == nullptr) return -1;
  if (position < 0) {
    std::printf("Invalid log position (%d) in DbLinkEnt\n", position);
    return -1;
  }
  if (*head == 0) {
    rec->next = 0;
    *head = slot;
    RaiseCounter(counter);
    return 0;
  }
  // Walk the whole chain once: for its last element, and to refuse a slot
  // already in it (linking it twice would close a cycle).
  Entno last = 0;
  uint32_t steps = 0;
  for (Entno at = *head; at != 0 && steps < db->capacity; ++steps) {
    if (at == slot) return -1;
    WgtRecord *at_rec = DbRecord(env, at);
    if (at_rec == nullptr) break;
    last = at;
    at = at_rec->next;
  }
  if (position == 0) {
    WgtRecord *last_rec = DbRecord(env, last);
    if (last_rec == nullptr) return -1;
    rec->next = 0;
    last_rec->next = slot;
  } else if (position == 1) {
    rec->next = *head;
    *head = slot;
  } else {
    Entno at = *head;
    for (int32_t walk = position - 2; walk > 0 && at != 0; --walk) {
      WgtRecord *at_rec = DbRecord(env, at);
      at = at_rec == nullptr ? 0 : at_rec->next;
    }
    WgtRecord *at_rec = DbRecord(env, at);
    if (at_rec == nullptr) return 0;  // past the end: nothing is linked
    rec->next = at_rec->next;
    at_rec->next = slot;
  }
  RaiseCounter(counter);
  return 0;
}

void DbUnlinkEnt(int32_t env, Entno slot) {
  EntDB *db = DbEnv(env);
  if (db == nullptr) return;
  EntType kind = DbKind(env, slot);
  WgtRecord *rec = DbRecord(env, slot);
  if (rec == nullptr) {
    RecordError(env, UIT_ERR_BAD_ARGUMENT, kUnit, __LINE__, slot);
    return;
  }
  const KindRule &rule = RuleOf(kind);
  const EntKindOps *ops = DbKindOps(kind);
  // Without its unlink function the entity would be freed while its owner's
  // chain still named it: leave it as it is.
  if (rule.unlink == Unlink::kDispatch && (ops == nullptr || ops->unlink == nullptr)) {
    ReportUnhandled(env, "DbUnlinkEnt", kind);
    return;
  }
  if (kind == ENT_WINDOW || DbIsFocusableKind(kind)) DbDeleteTabTraversal(env, slot);
  if (DbIsWindowMemberKind(kind)) {
    if (WindowRec *window = OwningWindow(env, rec); window != nullptr && window->widget_count > 0) {
      --window->widget_count;
    }
  }
  if (rule.unlink == Unlink::kDispatch) ops->unlink(env, slot);
  // The arrays may have moved while children were deleted: index afresh.
  db->kinds[slot] = 0;
  db->aux[slot] = db->free_head;
  db->free_head = slot;
  db->records[slot] = nullptr;
  UI_HeapFree(rec);
}

int32_t DbReLogEntity(int32_t env, Entno slot, Entno new_parent, int32_t position) {
  EntDB *db = DbEnv(env);
  if (db == nullptr) return -1;
  if (slot == 0 || slot > db->highest) {
    RecordError(env, UIT_ERR_BAD_ARGUMENT, kUnit, __LINE__, slot);
    return -1;
  }
  EntType kind = db->kinds[slot];
  WgtRecord *rec = db->records[slot];
  const EntKindOps *ops = DbKindOps(kind);
  int32_t result = -1;
  if (rec != nullptr && RuleOf(kind).relog && ops != nullptr && ops->unlog != nullptr) {
    result = ops->unlog(env, slot);
  }
  if (result != 0) {
    RecordError(env, UIT_ERR_BAD_ARGUMENT, kUnit, __LINE__, kind);
    return result;
  }
  Entno old_parent = rec->parent;
  if (new_parent != 0) rec->parent = new_parent;
  // The old container's tab order must not keep an entity that left it.
  if (rec->parent != old_parent) RemoveFromTabTraversal(env, old_parent, slot);
  LogEntity(env, kind, 0, slot, position, rec);
  return 0;
}

// ---------------------------------------------------------------------------
// Deletion and the dispatchers.

void DeleteEnt(int32_t env, Entno slot) {
  EntDB *db = DbEnv(env);
  if (db == nullptr) return;
  if (slot == 0) {
    Entno highest = db->highest;
    for (uint32_t at = 1; at <= highest; ++at) {
      // Children deleted with an earlier entity read as free by now.
      if (DbKind(env, static_cast<Entno>(at)) != 0) DbDelAny(env, static_cast<Entno>(at));
    }
    return;
  }
  if (auto *set = RecordAs<SetRec>(env, slot, ENT_SET)) {
    // Members last first; deleting one may shrink the member array.
    for (uint32_t index = set->count; index > 0; --index) {
      set = RecordAs<SetRec>(env, slot, ENT_SET);
      if (set == nullptr) return;
      if (index > set->count) {
        index = static_cast<uint32_t>(set->count) + 1;
        continue;
      }
      Entno member = set->members[index - 1];
      if (DbKind(env, member) != 0) DbDelAny(env, member);
    }
  }
  DbDelAny(env, slot);
}

void DbDelAny(int32_t env, Entno slot) { DbFreeAny(env, slot, 1, DbRecord(env, slot)); }

void DbFreeAny(int32_t env, Entno slot, uint16_t mode, void *record) {
  if (DbEnv(env) == nullptr) return;
  EntType kind = DbKind(env, slot);
  const EntKindOps *ops = DbKindOps(kind);
  if (ops == nullptr || ops->free == nullptr) {
    ReportUnhandled(env, "DbFreeAny", kind);
    return;
  }
  if (auto *rec = static_cast<WgtRecord *>(record)) {
    if (rec->help != nullptr) {
      if (rec->help->qhelp_id != 0) {
        StringRecord *text = LookupStringById(env, rec->rfid, static_cast<int32_t>(rec->help->qhelp_id), nullptr, 0);
        if (text != nullptr) DbUnlinkString(env, text);
      }
      UI_HeapFree(rec->help);
      rec->help = nullptr;
    }
    HeapFreeText(&rec->std.font);
    HeapFreeText(&rec->std.cursor);
    HeapFreeText(&rec->std.ed_cursor);
  }
  ops->free(env, slot, mode, record);
}

void DbGenAny(int32_t env, Entno slot) {
  if (DbEnv(env) == nullptr) return;
  EntType kind = DbKind(env, slot);
  const KindRule &rule = RuleOf(kind);
  if (rule.gen == Gen::kNothing) return;
  const EntKindOps *ops = DbKindOps(kind);
  if (rule.gen == Gen::kDispatch && ops != nullptr && ops->gen != nullptr) {
    ops->gen(env, slot);
    return;
  }
  std::printf("ERROR: Unhandled type in DbGenAny (%hu,%hd)\n", slot, kind);
  RecordError(env, UIT_ERR_UNHANDLED_KIND, kUnit, __LINE__, kind);
}

Entno DbCopyAny(int32_t env, Entno slot, Entno new_parent) {
  if (DbEnv(env) == nullptr) return 0;
  EntType kind = DbKind(env, slot);
  Copy how = RuleOf(kind).copy;
  if (!DbIsEntityKind(kind)) {
    std::printf("ERROR: Unhandled type in DbCopyAny\n");
    return 0;
  }
  const EntKindOps *ops = DbKindOps(kind);
  const EntKindOps *tab_ops = DbKindOps(ENT_PROPERTYPAGETAB);
  // Every function the copy needs must be there before anything is made: a
  // half-copied tree is worse than none.
  bool ready = how != Copy::kUnhandled && ops != nullptr && ops->copy != nullptr;
  if (how == Copy::kWithChildren || how == Copy::kPage) ready = ready && ops->copy_children != nullptr;
  if (how == Copy::kPage) ready = ready && tab_ops != nullptr && tab_ops->copy_tab != nullptr;
  if (!ready) {
    ReportUnhandled(env, "DbCopyAny", kind);
    return 0;
  }
  Entno copy = ops->copy(env, slot, new_parent);
  if (!MadeCopy(copy)) return 0;
  if (how == Copy::kPage) {
    auto *page = RecordAs<PropertyPageRec>(env, slot, ENT_PROPERTYPAGE);
    WgtRecord *copy_rec = DbRecord(env, copy);
    if (page != nullptr && page->tab != 0 && copy_rec != nullptr) {
      tab_ops->copy_tab(env, page->tab, copy_rec->parent, copy);
    }
  }
  if (how == Copy::kWithChildren || how == Copy::kPage) ops->copy_children(env, slot, copy);
  WgtRecord *source = DbRecord(env, slot);
  WgtRecord *made = DbRecord(env, copy);
  if (source != nullptr && made != nullptr) made->rfid = source->rfid;
  return copy;
}

void DbPrtAny(int32_t env, Entno slot) {
  if (DbEnv(env) == nullptr) return;
  EntType kind = DbKind(env, slot);
  const EntKindOps *ops = DbKindOps(kind);
  if (RuleOf(kind).print && ops != nullptr && ops->print != nullptr) {
    ops->print(env, slot);
    return;
  }
  ReportUnhandled(env, "DbPrtAny", kind);
}

void FixDlPtr(int32_t env, Entno slot, void *record) {
  auto *rec = static_cast<WgtRecord *>(record);
  if (rec == nullptr) {
    RecordError(env, UIT_ERR_BAD_ARGUMENT, kUnit, __LINE__, slot);
    return;
  }
  switch (rec->gen) {
    case kGenRecorded:
    case kGenFixed:
    case kGenGenerated:
      break;
    case kGenPending:
      DbGenAny(env, slot);
      rec->gen = kGenFixed;
      break;
    case kGenMenuMade:
      rec->gen = kGenFixed;
      break;
    default:
      RecordError(env, UIT_ERR_GEN_STATE, kUnit, __LINE__, rec->gen);
      break;
  }
}

WgtBox *OffsetWgt(const WgtPos *position, const WgtSize *size, WgtBox *out) {
  if (position == nullptr || size == nullptr || out == nullptr) return out;
  *out = WgtBox{static_cast<int16_t>(position->x + 10), static_cast<int16_t>(position->y + 10), size->w, size->h};
  return out;
}

WgtBox *TransScaleWgt(const WgtPos *position, const WgtSize *size, WgtBox *out) {
  if (position == nullptr || size == nullptr || out == nullptr) return out;
  *out = WgtBox{position->x, position->y, size->w, size->h};
  return out;
}

void UIP_DbOptimizeFreeList(int32_t env) {
  EntDB *db = DbEnv(env);
  if (db == nullptr) return;
  Entno head = 0;
  Entno last = 0;
  for (uint32_t slot = 1; slot < db->capacity; ++slot) {
    if (db->kinds[slot] != 0) continue;
    if (last == 0) head = static_cast<Entno>(slot);
    else db->aux[last] = static_cast<Entno>(slot);
    last = static_cast<Entno>(slot);
  }
  if (last != 0) db->aux[last] = 0;
  db->free_head = head;
}

int32_t UIP_DbDelete(int32_t env, uint32_t rfid) {
  EntDB *db = DbEnv(env);
  if (db == nullptr) return 0;
  // Windows are collected first: deleting one may delete others (MDI
  // children of its scrolled panels) that a walk would then step onto.
  auto windows = [&](bool with_parent_only) {
    std::vector<Entno> found;
    uint32_t steps = 0;
    for (Entno at = db->first_window; at != 0 && steps < db->capacity; ++steps) {
      WgtRecord *rec = DbRecordOf(env, at, ENT_WINDOW);
      if (rec == nullptr) break;
      if (!with_parent_only || rec->parent != 0) found.push_back(at);
      at = rec->next;
    }
    return found;
  };
  for (Entno window : windows(true)) {
    if (DbKind(env, window) == ENT_WINDOW) DeleteEnt(env, window);
  }
  for (Entno window : windows(false)) {
    if (DbKind(env, window) == ENT_WINDOW) DeleteEnt(env, window);
  }
  DeleteEnt(env, 0);
  DbUnlinkAllStrings(env, rfid);
  DbUnlinkAllKyElts(env, rfid);
  UIP_DbOptimizeFreeList(env);
  db->first_window = 0;
  HeapFreeText(&db->res_comment);
  HeapFreeText(&db->str_comment);
  return 0;
}
