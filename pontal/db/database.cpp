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
#include <new>
#include <unordered_map>
#include <vector>

#include "pontal/db/errordb.h"
#include "pontal/db/kyeltdb.h"
#include "pontal/db/memmgr.h"
#include "pontal/db/rfiledb.h"
#include "pontal/db/slottab.h"
#include "pontal/db/statedb.h"
#include "pontal/db/travers.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/db/wgtutil.h"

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

bool IsControlKind(EntType kind) { return kind >= KIND_TEXTBUTTON && kind <= KIND_TOOLBAR; }

template <typename Rec>
Rec *RecordAs(int32_t env, Entno slot, EntType kind) {
  return KindRecord<Rec>(DbRecordOf(env, slot, kind));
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
    case KIND_WINDOW: {
      auto *window = KindRecord<WindowRec>(parent_rec);
      if (IsControlKind(kind)) head = &window->firstControl;
      else if (kind == KIND_PANEL) head = &window->firstPanel;
      else if (kind == KIND_SPANL) head = &window->firstSPanl;
      else if (kind == KIND_QVMENUAREA) head = &window->firstQVMenuArea;
      else if (kind == KIND_PROPERTYSHEET) head = &window->firstPropertySheet;
      else RecordError(env, UIT_ERR_KIND_NOT_ALLOWED, kUnit, __LINE__, kind);
      break;
    }
    case KIND_PANEL: {
      auto *panel = KindRecord<PanelRec>(parent_rec);
      if (IsControlKind(kind)) {
        head = &panel->firstControl;
      } else if (kind == KIND_PANEL) {
        // A nested panel joins the chain its parent panel is in, counted
        // from the parent: position 1 puts it right behind the parent.
        head = &panel->hd.next;
      } else if (kind == KIND_QVMENUAREA) {
        if (auto *w = RecordAs<WindowRec>(env, DbWindowAbove(env, parent), KIND_WINDOW)) head = &w->firstQVMenuArea;
        else RecordError(env, UIT_ERR_NO_QV_WINDOW, kUnit, __LINE__, 0);
      } else if (kind == KIND_PROPERTYSHEET) {
        head = &panel->firstPropertySheet;
      } else {
        RecordError(env, UIT_ERR_KIND_NOT_ALLOWED, kUnit, __LINE__, kind);
      }
      break;
    }
    case KIND_SPANL: {
      auto *spanl = KindRecord<SPanlRec>(parent_rec);
      if (IsControlKind(kind)) {
        head = &spanl->firstControl;
      } else if (kind == KIND_PANEL) {
        if (auto *w = RecordAs<WindowRec>(env, DbWindowAbove(env, parent), KIND_WINDOW)) head = &w->firstPanel;
        else RecordError(env, UIT_ERR_NOT_FOUND, kUnit, __LINE__, parent);
      }
      break;
    }
    case KIND_QVBLOCK: {
      auto *block = KindRecord<QVBlockRec>(parent_rec);
      if (kind == KIND_QVMENUGROUP) head = &block->firstGroup, counter = &block->groupCount;
      else if (kind == KIND_QVMESSAGE) head = &block->firstMessage, counter = &block->messageCount;
      break;
    }
    case KIND_QVMENUGROUP: {
      auto *group = KindRecord<QVMenuGroupRec>(parent_rec);
      if (kind == KIND_QVLEVEL) head = &group->firstLevel, counter = &group->levelCount;
      else if (kind == KIND_QVMENU) head = &group->firstMenu, counter = &group->menuCount;
      break;
    }
    case KIND_QVMENU: {
      auto *menu = KindRecord<QVMenuRec>(parent_rec);
      if (kind == KIND_QVMENUITEM) head = &menu->firstItem, counter = &menu->itemCount;
      else if (kind == KIND_PANEL) head = &menu->firstPanel;
      break;
    }
    case KIND_QVSYSBLOCK: {
      auto *sysblock = KindRecord<QVSysBlockRec>(parent_rec);
      if (kind == KIND_QVMENUGROUP) head = &sysblock->firstGroup, counter = &sysblock->groupCount;
      break;
    }
    case KIND_PROPERTYSHEET: {
      auto *sheet = KindRecord<PropertySheetRec>(parent_rec);
      if (kind == KIND_PROPERTYPAGE) {
        head = &sheet->firstPage, counter = &sheet->pageCount;
      } else if (kind == KIND_PROPERTYPAGETAB) {
        auto *tab = KindRecord<PropertyPageTabRec>(rec);
        if (auto *page = RecordAs<PropertyPageRec>(env, tab->page, KIND_PROPERTYPAGE)) page->tab = slot;
      } else if (kind == KIND_PROPERTYPAGESHIFT) {
        auto *shift = KindRecord<PropertyPageShiftRec>(rec);
        (shift->direction == 1 ? sheet->leftShift : sheet->rightShift) = slot;
      }
      break;
    }
    case KIND_PROPERTYPAGE: {
      auto *page = KindRecord<PropertyPageRec>(parent_rec);
      if (IsControlKind(kind)) head = &page->firstControl;
      else if (kind == KIND_PANEL) head = &page->firstPanel;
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
    case KIND_WINDOW:
      DbLinkEnt(env, &db->firstWindow, slot, nullptr, position);
      break;
    case KIND_QVFUNC:
      DbLinkEnt(env, &db->firstQVFunc, slot, &db->qvFuncCount, position);
      break;
    case KIND_QVSYSBLOCK:
      DbLinkEnt(env, &db->firstQVSysBlock, slot, &db->qvSysBlockCount, position);
      break;
    case KIND_QVBLOCK:
      DbLinkEnt(env, &db->firstQVBlock, slot, &db->qvBlockCount, position);
      break;
    case KIND_SET:
    case KIND_MENUITEM:
    case KIND_MSEP:
      break;  // sets hold their members; sets stand in no chain
    default:
      LinkUnderParent(env, slot, kind, rec, position);
      break;
  }
}

WindowRec *OwningWindow(int32_t env, const WgtRecord *rec) {
  return RecordAs<WindowRec>(env, rec->window, KIND_WINDOW);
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
    if (WindowRec *window = OwningWindow(env, rec)) ++window->widgetCount;
  }
  if (db->tabTravFlag != 0 && DbIsFocusableKind(kind)) AddToTabTraversal(env, slot);
  return slot;
}

void ReportUnhandled(int32_t env, const char *dispatcher, EntType kind) {
  std::printf("ERROR: Unhandled type in %s\n", dispatcher);
  RecordError(env, UIT_ERR_UNHANDLED_KIND, kUnit, __LINE__, kind);
}

bool MadeCopy(Entno slot) { return slot != 0 && slot != 0xffff; }

void FreeEntDB(EntDB *db) {
  DbForgetChainTails();
  UI_HeapFree(db->kinds);
  UI_HeapFree(db->aux);
  UI_HeapFree(db->records);
  UI_HeapFree(db->dcCache);
  UI_HeapFree(db);
}

}  // namespace

// ---------------------------------------------------------------------------
// Kind sets.

bool DbIsEntityKind(EntType kind) { return kind == KIND_SET || (kind >= KIND_WINDOW && kind <= KIND_TOOLBAR); }

bool DbIsFocusableKind(EntType kind) {
  switch (kind) {
    case KIND_PANEL: case KIND_SPANL: case KIND_QVMENUAREA: case KIND_QVMENUITEM: case KIND_PROPERTYSHEET:
    case KIND_PROPERTYPAGE: case KIND_TEXTBUTTON: case KIND_TEXTEDIT: case KIND_LISTBOX: case KIND_SCROLLBAR:
    case KIND_CHOICEBOX: case KIND_SLIDER:
      return true;
    default:
      return false;
  }
}

bool DbIsWindowMemberKind(EntType kind) {
  switch (kind) {
    case KIND_PANEL: case KIND_SPANL: case KIND_QVMENUAREA: case KIND_PROPERTYSHEET: case KIND_PROPERTYPAGE:
    case KIND_PROPERTYPAGETAB: case KIND_PROPERTYPAGESHIFT: case KIND_TEXTBUTTON: case KIND_TEXTAREA:
    case KIND_TEXTEDIT: case KIND_LISTBOX: case KIND_SCROLLBAR: case KIND_CHOICEBOX: case KIND_SLIDER:
    case KIND_ICONAREA: case KIND_DRAWAREA: case KIND_MENUITEM: case KIND_MSEP:
      return true;
    default:
      return false;
  }
}

bool DbIsContainerKind(EntType kind) {
  return kind == KIND_WINDOW || kind == KIND_PANEL || kind == KIND_SPANL || kind == KIND_PROPERTYSHEET ||
         kind == KIND_PROPERTYPAGE;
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
    if (DbKind(env, at) == KIND_WINDOW) return at;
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

Entno DbNextSibling(int32_t env, Entno slot) {
  const WgtRecord *hd = DbRecord(env, slot);
  return hd != nullptr ? hd->next : 0;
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
  db->dcCache = static_cast<DcCache *>(UI_HeapAlloc(sizeof(DcCache)));
  if (db->kinds == nullptr || db->aux == nullptr || db->records == nullptr || db->dcCache == nullptr) {
    FreeEntDB(db);
    return -1;
  }
  db->capacity = kEntSlotStep;
  db->appMode = 1;
  db->tabTravFlag = 1;
  // Slot 0 is never handed out: 1 links to 2 ... and 2254 ends the list.
  ChainFreeSlots(db->aux, 1, kEntSlotStep);
  db->freeHead = 1;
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
  db->freeHead = static_cast<uint16_t>(old);
  return 0;
}

Entno NextFreeEnt(int32_t env) {
  EntDB *db = DbEnv(env);
  if (db == nullptr) return 0;
  if (db->freeHead == 0 && ReAllocEntDB(env) != 0) return 0;
  Entno slot = db->freeHead;
  db->freeHead = db->aux[slot];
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

namespace {

// The kept last elements of the chains appended to during a read, by the
// address of the chain's head. An entry holds while the head still names its
// first element and nothing has left any chain since it was made.
struct ChainEnds {
  Entno first;
  Entno last;
};
int g_readDepth = 0;
std::unordered_map<const Entno *, ChainEnds> g_chainEnds;

// The last element of the chain at head, 0 when it is not kept.
Entno KeptLast(int32_t env, const Entno *head) {
  if (g_readDepth == 0) return 0;
  const auto found = g_chainEnds.find(head);
  if (found == g_chainEnds.end() || found->second.first != *head) return 0;
  const WgtRecord *last = DbRecord(env, found->second.last);
  return last != nullptr && last->next == 0 ? found->second.last : 0;
}

void KeepLast(const Entno *head, Entno last) {
  if (g_readDepth == 0) return;
  try {
    g_chainEnds[head] = ChainEnds{*head, last};
  } catch (const std::bad_alloc &) {
    g_chainEnds.erase(head);  // not kept: the next append walks
  }
}

}  // namespace

void DbBeginRead() {
  ++g_readDepth;
}

void DbEndRead() {
  if (g_readDepth > 0 && --g_readDepth == 0) {
    DbForgetChainTails();
    ForgetTabIndex();
  }
}

bool DbReadRunning() {
  return g_readDepth > 0;
}

// Emptied by swapping with a new table: clearing keeps (and sweeps) every
// bucket the read grew, on each unlink that follows.
void DbForgetChainTails() {
  if (!g_chainEnds.empty()) std::unordered_map<const Entno *, ChainEnds>().swap(g_chainEnds);
}

int32_t DbLinkEnt(int32_t env, Entno *head, Entno slot, uint32_t *counter, int32_t position) {
  EntDB *db = DbEnv(env);
  WgtRecord *rec = DbRecord(env, slot);
  if (db == nullptr || head == nullptr || rec == nullptr) return -1;
  // An empty chain takes the slot whatever the position says.
  if (*head == 0) {
    rec->next = 0;
    *head = slot;
    RaiseCounter(counter);
    KeepLast(head, slot);
    return 0;
  }
  if (position < 0) {
    std::printf("Invalid log position (%d) in DbLinkEnt\n", position);
    return -1;
  }
  // A slot already in the chain is refused (linking it twice would close a
  // cycle). An element with a successor, or the head, is in a chain already;
  // only the last element needs the chain's end, kept or found by one walk.
  if (slot == *head || rec->next != 0) return -1;
  Entno last = KeptLast(env, head);
  uint32_t steps = 0;
  if (last == 0) {
    for (Entno at = *head; at != 0 && steps < db->capacity; ++steps) {
      if (at == slot) return -1;
      WgtRecord *at_rec = DbRecord(env, at);
      if (at_rec == nullptr) break;
      last = at;
      at = at_rec->next;
    }
  } else {
    if (last == slot) return -1;
    steps = db->capacity;
  }
  if (position == 0) {
    WgtRecord *last_rec = DbRecord(env, last);
    if (last_rec == nullptr) return -1;
    rec->next = 0;
    last_rec->next = slot;
    KeepLast(head, slot);
  } else if (position == 1) {
    rec->next = *head;
    *head = slot;
    KeepLast(head, last);
  } else {
    Entno at = *head;
    for (int32_t walk = position - 2; walk > 0 && at != 0 && steps-- > 0; --walk) {
      WgtRecord *at_rec = DbRecord(env, at);
      at = at_rec == nullptr ? 0 : at_rec->next;
    }
    WgtRecord *at_rec = DbRecord(env, at);
    if (at_rec == nullptr) return 0;  // past the end: nothing is linked
    rec->next = at_rec->next;
    at_rec->next = slot;
    if (at == last) KeepLast(head, slot);
  }
  RaiseCounter(counter);
  return 0;
}

void DbUnlinkEnt(int32_t env, Entno slot) {
  EntDB *db = DbEnv(env);
  if (db == nullptr) return;
  DbForgetChainTails();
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
  if (kind == KIND_WINDOW || DbIsFocusableKind(kind)) DbDeleteTabTraversal(env, slot);
  if (DbIsWindowMemberKind(kind)) {
    if (WindowRec *window = OwningWindow(env, rec); window != nullptr && window->widgetCount > 0) {
      --window->widgetCount;
    }
  }
  if (rule.unlink == Unlink::kDispatch) ops->unlink(env, slot);
  // The arrays may have moved while children were deleted: index afresh.
  db->kinds[slot] = 0;
  db->aux[slot] = db->freeHead;
  db->freeHead = slot;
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
  if (auto *set = RecordAs<SetRec>(env, slot, KIND_SET)) {
    // Members last first; deleting one may shrink the member array.
    for (uint32_t index = set->memberCount; index > 0; --index) {
      set = RecordAs<SetRec>(env, slot, KIND_SET);
      if (set == nullptr) return;
      if (index > set->memberCount) {
        index = static_cast<uint32_t>(set->memberCount) + 1;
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
    // A file may show one string as one entity's quick help and another's
    // label: the string goes with the last of them.
    DbFreeHelpBlock(env, rec);
    HeapFreeText(&rec->std.fontDesc);
    HeapFreeText(&rec->std.cursor);
    HeapFreeText(&rec->std.resedCursor);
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
  const EntKindOps *tab_ops = DbKindOps(KIND_PROPERTYPAGETAB);
  // Every function the copy needs must be there before anything is made: a
  // half-copied tree is worse than none.
  bool ready = how != Copy::kUnhandled && ops != nullptr && ops->copy != nullptr;
  if (how == Copy::kWithChildren || how == Copy::kPage) ready = ready && ops->copyChildren != nullptr;
  if (how == Copy::kPage) ready = ready && tab_ops != nullptr && tab_ops->copyTab != nullptr;
  if (!ready) {
    ReportUnhandled(env, "DbCopyAny", kind);
    return 0;
  }
  Entno copy = ops->copy(env, slot, new_parent);
  if (!MadeCopy(copy)) return 0;
  if (how == Copy::kPage) {
    auto *page = RecordAs<PropertyPageRec>(env, slot, KIND_PROPERTYPAGE);
    WgtRecord *copy_rec = DbRecord(env, copy);
    if (page != nullptr && page->tab != 0 && copy_rec != nullptr) {
      tab_ops->copyTab(env, page->tab, copy_rec->parent, copy);
    }
  }
  if (how == Copy::kWithChildren || how == Copy::kPage) ops->copyChildren(env, slot, copy);
  WgtRecord *source = DbRecord(env, slot);
  WgtRecord *made = DbRecord(env, copy);
  if (source != nullptr && made != nullptr) made->resFileId = source->resFileId;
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
  switch (rec->genState) {
    case GEN_RECORDED:
    case GEN_FIXED:
    case GEN_GENERATED:
      break;
    case GEN_AWAITING:
      DbGenAny(env, slot);
      rec->genState = GEN_FIXED;
      break;
    case GEN_MENU_ENTRY:
      rec->genState = GEN_FIXED;
      break;
    default:
      RecordError(env, UIT_ERR_GEN_STATE, kUnit, __LINE__, rec->genState);
      break;
  }
}

ResBox *OffsetWgt(const int16_t *position, const int16_t *size, ResBox *out) {
  if (position == nullptr || size == nullptr || out == nullptr) return out;
  *out = ResBox{static_cast<int16_t>(position[0] + 10), static_cast<int16_t>(position[1] + 10), size[0], size[1]};
  return out;
}

ResBox *TransScaleWgt(const int16_t *position, const int16_t *size, ResBox *out) {
  if (position == nullptr || size == nullptr || out == nullptr) return out;
  *out = ResBox{position[0], position[1], size[0], size[1]};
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
  db->freeHead = head;
}

int32_t UIP_DbDelete(int32_t env, uint32_t rfid) {
  EntDB *db = DbEnv(env);
  if (db == nullptr) return 0;
  // Windows are collected first: deleting one may delete others (MDI
  // children of its scrolled panels) that a walk would then step onto.
  auto windows = [&](bool with_parent_only) {
    std::vector<Entno> found;
    uint32_t steps = 0;
    for (Entno at = db->firstWindow; at != 0 && steps < db->capacity; ++steps) {
      WgtRecord *rec = DbRecordOf(env, at, KIND_WINDOW);
      if (rec == nullptr) break;
      if (!with_parent_only || rec->parent != 0) found.push_back(at);
      at = rec->next;
    }
    return found;
  };
  for (Entno window : windows(true)) {
    if (DbKind(env, window) == KIND_WINDOW) DeleteEnt(env, window);
  }
  for (Entno window : windows(false)) {
    if (DbKind(env, window) == KIND_WINDOW) DeleteEnt(env, window);
  }
  DeleteEnt(env, 0);
  DbUnlinkAllStrings(env, rfid);
  DbUnlinkAllKyElts(env, rfid);
  UIP_DbOptimizeFreeList(env);
  db->firstWindow = 0;
  HeapFreeText(&db->resComment);
  HeapFreeText(&db->strComment);
  return 0;
}
