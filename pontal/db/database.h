// The entity database: one EntDB per environment (1 the application's, 2 the
// resource editor's, at most 31), the record head every entity starts with,
// the entity kinds, and the per-kind dispatch table through which the
// database reaches each kind's own record, generation and unlinking functions.
//
// Rules a caller keeps:
// - An entity is (environment, Entno). Entno 0 means none; slots run from 1.
// - Records are zero-filled heap blocks (UI_HeapAlloc) that start with
//   WgtRecord; DbLogEntity takes ownership, DbUnlinkEnt frees the block.
// - Nothing here locks: only the toolkit's thread calls these functions.
#ifndef PONTAL_DB_DATABASE_H
#define PONTAL_DB_DATABASE_H

#include <cstdint>

#include "platform/windef.h"
#include "pontal/export.h"
#include "pontal/uientdb.h"

using Entno = uint16_t;   // entity slot, 0 none
using EntType = int16_t;  // entity kind, 0 a free slot

// Entity kinds as the kind array stores them. 300 to 302 are resource
// keywords only: key elements, tab orders and resource files live in side
// tables, never in a slot.
enum {
  KIND_SET = 201,
  KIND_WINDOW = 210,
  KIND_PANEL = 211,
  KIND_SPANL = 212,
  KIND_QVMENUAREA = 213,
  KIND_QVFUNC = 214,
  KIND_QVBLOCK = 215,
  KIND_QVMENUGROUP = 216,
  KIND_QVMENU = 217,
  KIND_QVMENUITEM = 218,
  KIND_QVLEVEL = 219,
  KIND_QVMESSAGE = 220,
  KIND_QVSYSBLOCK = 221,
  KIND_PROPERTYSHEET = 222,
  KIND_PROPERTYPAGE = 223,
  KIND_PROPERTYPAGETAB = 224,
  KIND_PROPERTYPAGESHIFT = 225,
  KIND_TEXTBUTTON = 226,
  KIND_TEXTAREA = 227,
  KIND_TEXTEDIT = 228,
  KIND_LISTBOX = 229,
  KIND_SCROLLBAR = 230,
  KIND_MENUROOT = 231,
  KIND_CHOICEBOX = 232,
  KIND_SLIDER = 233,
  KIND_ICONAREA = 234,
  KIND_DRAWAREA = 235,
  KIND_MENUITEM = 236,
  KIND_MSEP = 237,
  KIND_PUMENU = 238,
  KIND_TREEVIEW = 239,
  KIND_SPLITTER = 240,
  KIND_DOCKSERVER = 241,
  KIND_TOOLBAR = 242,
  KIND_KEYELEMENT = 300,
  KIND_TABTRAVERSAL = 301,
  KIND_RESFILE = 302
};

// Generation states of an entity.
enum { GEN_RECORDED = 1, GEN_AWAITING = 2, GEN_MENU_ENTRY = 3, GEN_FIXED = 4, GEN_GENERATED = 5 };

inline constexpr int32_t kMaxEnv = 31;           // environments 1 .. 31
inline constexpr uint16_t kEntSlotStep = 2255;   // first size and growth step

// Kinds stored in slots: 201 and 210 .. 242.
bool DbIsEntityKind(EntType kind);
// Kinds with a place in their container's tab order when logged.
bool DbIsFocusableKind(EntType kind);
// Kinds counted in their owning window's widget count.
bool DbIsWindowMemberKind(EntType kind);
// Windows, panels, scrolled panels, property sheets and pages.
bool DbIsContainerKind(EntType kind);

// An entity's standard environment. The three texts belong to the record and
// are freed with it (DbFreeAny).
struct StdEnv {
  uint16_t rzFlags;      // resize flags
  uint16_t fg;           // foreground colour index
  uint16_t bg;           // background colour index
  uint16_t font;         // font index
  uint16_t pen;          // pen (border style)
  uint16_t pattern;
  char *cursor;          // cursor name
  char *resedCursor;     // cursor name of the resource editor's environment
  uint16_t visEdited;    // visibility word as edited
  uint16_t visibility;   // 0 shown, 1 hidden
  uint16_t enabled;      // 1 enabled
  char *fontDesc;        // font chosen at run time: face, style, size, charset
};

struct StringRecord;

// Help block of an entity, owned by its record. Made and changed through
// DbSetHelpBlock and freed by DbFreeAny (wgtutil.h), which keep quickHelp.
struct HelpBlock {
  uint32_t helpKey;
  uint32_t qhStringId;       // string id of the quick-help text, 0 none
  StringRecord *quickHelp;   // the string of qhStringId the block holds, null when none
};

// Resource box: signed 16-bit in records.
struct ResBox {
  int16_t x, y, w, h;
};

struct CallbackStructure;  // one handler registration (event handler registry)

// The per-kind hook a window procedure calls in phases 0, 1 and 2 with the
// native message; it may set *handled.
using NfyProc = uint32_t (*)(uint32_t phase, HWND window, uint32_t message, WPARAM wparam, LPARAM lparam,
                             uint32_t *handled);

// The head every entity record starts with; kind records (wgtrecs.h) hold it
// as their first member hd.
struct WgtRecord {
  StdEnv std;
  uint32_t objectId;              // the resource file's "oid="
  uint32_t resFileId;             // its ResFileDB slot
  void *handle;                   // native handle (window or menu), null before generation
  CallbackStructure *handlers;    // head of the entity's handler list
  NfyProc notify;                 // notify procedure, set at generation
  uint8_t genState;               // GEN_*
  uint8_t flags;
  HelpBlock *help;
  ResBox box;                     // resource box
  Entno next;                     // next sibling in its chain
  Entno parent;
  Entno window;                   // owning window
  char *name;
};

// The kind record whose head is head: every kind record (wgtrecs.h) holds
// its WgtRecord as its first member.
template <typename Rec>
Rec *KindRecord(WgtRecord *head) {
  return reinterpret_cast<Rec *>(head);
}

struct StringDB;
struct KyEltDB;
struct ErrorDB;
struct ResFileDB;

// Device-context cache of widget release: the entity and its cached DC.
struct DcCache {
  Entno entity;
  HDC dc;
};

// The entity database of one environment. Slot arrays are indexed by Entno;
// while a slot is free its aux word links the free list.
struct EntDB {
  EntType *kinds;              // 0 marks a free slot
  uint16_t *aux;               // free: next free slot; in use: the logger's word
  WgtRecord **records;         // null while free
  uint16_t capacity;           // slots, 2255 at creation, +2255 per growth
  uint16_t highest;            // highest slot ever handed out
  uint16_t freeHead;           // 0: the next allocation grows the arrays
  StringDB *strings;
  KyEltDB *kyelts;
  uint8_t appMode;             // 1 application behaviour, 0 design behaviour
  uint32_t tabTravFlag;        // 1: logged focusable entities join their tab order
  uint32_t qvSysBlockCount;    // top-level QV system blocks
  uint32_t qvFuncCount;        // top-level QV functions
  uint32_t qvBlockCount;       // top-level QV blocks
  Entno firstWindow;           // top-level window chain (every window)
  Entno firstQVSysBlock;
  Entno firstQVFunc;
  Entno firstQVBlock;
  DcCache *dcCache;
  char *resComment;            // leading comment of the last resource file read (design mode)
  char *strComment;            // leading comment of the last string file read (design mode)
  ErrorDB *errors;
  ResFileDB *resfiles;
};

// ---------------------------------------------------------------------------
// Per-kind dispatch. Each kind's source defines its row, for example in
// wgtpanel.cpp:
//
//   EntKindOps kPanelOps = {.gen = nullptr, .copy = DbCopyPanel, ...};
//
// and kindtab.cpp references it in the central table. A null row or a null
// function is a kind the dispatchers do not handle: they report it as the
// database does for an unknown kind. Which dispatcher uses which function of
// which kind is the database's own rule (database.cpp), not the row's.
//
// Generation makes native windows, which is the native back end's work: the
// rows leave gen null and the back end puts its DbGen<Kind> in with
// DbSetKindGen when the toolkit starts (pontal/start/uistart.cpp).
struct EntKindOps {
  void (*gen)(int32_t env, Entno slot);                                  // DbGen<Kind>, registered
  Entno (*copy)(int32_t env, Entno slot, Entno newParent);               // DbCopy<Kind>
  void (*copyChildren)(int32_t env, Entno from, Entno to);               // Trav<Kind>
  void (*free)(int32_t env, Entno slot, uint16_t mode, void *record);    // DbFree<Kind>
  void (*print)(int32_t env, Entno slot);                                // DbPrt<Kind>
  int32_t (*unlink)(int32_t env, Entno slot);   // Unlink<Kind>Wgt, UnlinkCtrlWgt, UnlinkMenuItem ...
  int32_t (*unlog)(int32_t env, Entno slot);    // UnLogPanelWgt / UnLogCtrlWgt, for re-logging
  // Property-page tabs only: DbCopyPropertyPageTab (tab, new sheet, new page).
  Entno (*copyTab)(int32_t env, Entno tab, Entno newSheet, Entno newPage);
};

extern EntKindOps kSetOps, kWindowOps, kPanelOps, kSPanlOps, kQVMenuAreaOps, kQVFuncOps,
    kQVBlockOps, kQVMenuGroupOps, kQVMenuOps, kQVMenuItemOps, kQVLevelOps, kQVMessageOps, kQVSysBlockOps,
    kPropertySheetOps, kPropertyPageOps, kPropertyPageTabOps, kPropertyPageShiftOps, kTextButtonOps,
    kTextAreaOps, kTextEditOps, kListBoxOps, kScrollBarOps, kMenuRootOps, kChoiceBoxOps, kSliderOps,
    kIconAreaOps, kDrawAreaOps, kMenuItemOps, kMSepOps, kPUMenuOps, kTreeViewOps, kSplitterOps,
    kDockServerOps, kToolbarOps;

// The row of a kind, null when the kind has none (yet) or is not an entity kind.
const EntKindOps *DbKindOps(EntType kind);
// Replaces the row of an entity kind and returns the previous one. For tests
// that stand in for kinds; the toolkit itself never calls it.
const EntKindOps *DbSetKindOps(EntType kind, const EntKindOps *ops);
// Puts gen in the kind's own row (whatever row a test has put in its place)
// and returns the one it held; nothing for a kind that is not an entity kind.
using DbGenFn = void (*)(int32_t env, Entno slot);
DbGenFn DbSetKindGen(EntType kind, DbGenFn gen);

// ---------------------------------------------------------------------------
// Environments and slots.

// The EntDB of env, null when env is outside 1 .. 31 or not created.
EntDB *DbEnv(int32_t env);
// The kind of a slot, 0 for a free slot, a slot outside the arrays or a bad env.
EntType DbKind(int32_t env, Entno slot);
// The record of a slot, null when there is none.
WgtRecord *DbRecord(int32_t env, Entno slot);
// The record of a slot when the slot holds kind, else null.
WgtRecord *DbRecordOf(int32_t env, Entno slot, EntType kind);
// The entity after slot in the chain slot stands in; 0 at the end of the
// chain or when slot holds no record.
Entno DbNextSibling(int32_t env, Entno slot);

// The first window above slot, starting at its parent; 0 when the walk up
// the parents ends without one.
Entno DbWindowAbove(int32_t env, Entno slot);

// Creates environment env: 0, or -1 when env is outside 1 .. 31, exists, or
// memory runs out (nothing is then left behind).
int32_t AllocEntDB(int32_t env);
// Grows the slot arrays by 2255; 0, or -1 when the 16-bit slot space or memory
// is exhausted.
int32_t ReAllocEntDB(int32_t env);
// The next free slot (growing when needed); 0 when none can be had.
Entno NextFreeEnt(int32_t env);
void TermEntDB(void);

// While a resource file is read, entities are only appended: the database
// keeps each chain's last element (and the tab orders an index by object id
// and slot), so that a file of n entities loads in time proportional to n.
// Reads nest; the kept state goes when the outermost read ends, and whenever
// an element leaves a chain (DbForgetChainTails).
void DbBeginRead();
void DbEndRead();
bool DbReadRunning();
void DbForgetChainTails();
struct DbReadScope {
  DbReadScope() { DbBeginRead(); }
  ~DbReadScope() { DbEndRead(); }
  DbReadScope(const DbReadScope &) = delete;
  DbReadScope &operator=(const DbReadScope &) = delete;
};
// Deletes one entity, a set with its members (last first), or with slot 0
// every entity of the environment.
void DeleteEnt(int32_t env, Entno slot);
// Brings the generation state of an entity up to date.
void FixDlPtr(int32_t env, Entno slot, void *record);
// position and size are {x, y} and {w, h}, as &box.x and &box.w of a record.
// {x + 10, y + 10, w, h} into out; returns out.
ResBox *OffsetWgt(const int16_t *position, const int16_t *size, ResBox *out);
// The translate-and-scale step of the move functions: the box unchanged.
ResBox *TransScaleWgt(const int16_t *position, const int16_t *size, ResBox *out);

#endif
