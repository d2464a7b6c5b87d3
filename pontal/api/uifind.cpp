// Object look-ups and iterators: windows and objects by the resource file's
// object numbers, one-step walks of the entity tree's lists, the public
// object type, the QV look-ups, the set holding a menu item, the selected
// radio button of a container and the enumeration of everything inside a
// window. Nothing here changes an entity.
//
// Every walk is bounded by the environment's highest slot, so that a chain
// damaged into a circle ends.
#include <iterator>

#include "pontal/api/uiobjutil.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/errordb.h"
#include "pontal/db/wgtutil.h"
#include "pontal/uiobject.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32tbut.h"

namespace {

constexpr int32_t kEnv = 1;

uint32_t Highest(int32_t env) {
  const EntDB *db = DbEnv(env);
  return db != nullptr ? db->highest : 0;
}

template <class Rec>
Rec *As(int32_t env, int32_t object, EntType kind) {
  return ObjInRange(env, object) ? DbRecOfKind<Rec>(env, static_cast<Entno>(object), kind) : nullptr;
}

// The step of every iterator: previous 0 gives head, any other previous its
// next sibling once it passed its check (a record, of kind unless kind is
// 0); a failed check records error 2 with previous.
int32_t Step(Entno head, int32_t previous, EntType kind, int line) {
  if (previous == 0) return head;
  const WgtRecord *rec = ObjInRange(kEnv, previous) ? DbRecord(kEnv, static_cast<Entno>(previous)) : nullptr;
  if (rec == nullptr || (kind != 0 && DbKind(kEnv, static_cast<Entno>(previous)) != kind)) {
    RecordError(kEnv, 2, kObjSource, line, previous);
    return -1;
  }
  return rec->next;
}

// The container of an iterator: its record when it is one of kinds; error 2
// with its id otherwise.
WgtRecord *Container(int32_t container, std::initializer_list<EntType> kinds, int line) {
  WgtRecord *rec = ObjInRange(kEnv, container) ? DbRecord(kEnv, static_cast<Entno>(container)) : nullptr;
  bool ok = false;
  for (EntType k : kinds) ok = ok || (rec != nullptr && DbKind(kEnv, static_cast<Entno>(container)) == k);
  if (!ok) {
    RecordError(kEnv, 2, kObjSource, line, container);
    return nullptr;
  }
  return rec;
}

// The first entity of a chain whose object number (and, when file is not
// -1, resource file) matches; -1 when none.
int32_t FindInChain(Entno head, uint32_t number, int64_t file = -1) {
  uint32_t steps = 0;
  for (Entno at = head; at != 0 && steps <= Highest(kEnv); ++steps) {
    const WgtRecord *rec = DbRecord(kEnv, at);
    if (rec == nullptr) break;
    if (rec->objectId == number && (file == -1 || rec->resFileId == static_cast<uint32_t>(file))) return at;
    at = rec->next;
  }
  return -1;
}

struct PublicType {
  EntType kind;
  int32_t type;
};

constexpr PublicType kPublicTypes[] = {
    {KIND_WINDOW, 1},       {KIND_PANEL, 2},         {KIND_SPANL, 3},          {KIND_TEXTBUTTON, 4},
    {KIND_TEXTAREA, 5},     {KIND_TEXTEDIT, 6},      {KIND_LISTBOX, 7},        {KIND_CHOICEBOX, 8},
    {KIND_SLIDER, 9},       {KIND_ICONAREA, 10},     {KIND_DRAWAREA, 11},      {KIND_QVMENUAREA, 12},
    {KIND_MENUROOT, 13},    {KIND_MENUITEM, 14},     {KIND_MSEP, 15},          {KIND_SCROLLBAR, 16},
    {KIND_PROPERTYSHEET, 17}, {KIND_PROPERTYPAGE, 18}, {KIND_PUMENU, 19},      {KIND_TREEVIEW, 20},
    {KIND_SPLITTER, 21},    {KIND_DOCKSERVER, 22},   {KIND_TOOLBAR, 23}};

struct Enumeration {
  int32_t env;
  UIEnumProc proc;
  uintptr_t data;
  uint32_t visits;  // every entity is visited at most once per slot count
};

void WalkMenu(Enumeration &e, Entno set, int depth);

void WalkList(Enumeration &e, Entno first) {
  const uint32_t highest = Highest(e.env);
  for (Entno at = first; at != 0; at = DbNextSibling(e.env, at)) {
    if (at > highest || ++e.visits > highest) return;
    WgtRecord *rec = DbRecord(e.env, at);
    if (rec == nullptr) return;
    e.proc(at, e.data);
    switch (DbKind(e.env, at)) {
      case KIND_PANEL:
        WalkList(e, KindRecord<PanelRec>(rec)->firstControl);
        WalkList(e, KindRecord<PanelRec>(rec)->firstPropertySheet);
        break;
      case KIND_PROPERTYSHEET: WalkList(e, KindRecord<PropertySheetRec>(rec)->firstPage); break;
      case KIND_PROPERTYPAGE:
        WalkList(e, KindRecord<PropertyPageRec>(rec)->firstControl);
        WalkList(e, KindRecord<PropertyPageRec>(rec)->firstPanel);
        break;
      case KIND_SPANL: WalkList(e, KindRecord<SPanlRec>(rec)->firstControl); break;
      // The root itself was reported above: once is enough.
      case KIND_MENUROOT: WalkMenu(e, KindRecord<MenuRootRec>(rec)->set, 0); break;
      default: break;
    }
  }
}

void WalkMenu(Enumeration &e, Entno setSlot, int depth) {
  const uint32_t highest = Highest(e.env);
  const auto *set = DbRecOfKind<SetRec>(e.env, setSlot, KIND_SET);
  if (set == nullptr || set->members == nullptr || depth > 256) return;
  for (int i = 0; i < set->memberCount; ++i) {
    const Entno member = set->members[i];
    if (member == 0 || member > highest || ++e.visits > highest) return;
    e.proc(member, e.data);
    const auto *item = DbRecOfKind<MenuItemRec>(e.env, member, KIND_MENUITEM);
    if (item != nullptr && item->submenuSet != 0) WalkMenu(e, item->submenuSet, depth + 1);
    set = DbRecOfKind<SetRec>(e.env, setSlot, KIND_SET);
    if (set == nullptr || set->members == nullptr) return;
  }
}

}  // namespace

int32_t UI_uiapi_FindWinById(int32_t resFile, int32_t number) {
  return UIP_FindWinById(kEnv, static_cast<uint32_t>(resFile), static_cast<uint32_t>(number));
}

int32_t UI_uiapi_FindObjectByWin(int32_t window, int32_t number) {
  if (!ObjInRange(kEnv, window) || DbRecord(kEnv, static_cast<Entno>(window)) == nullptr) return -1;
  return UIP_FindObjectByWin(kEnv, static_cast<Entno>(window), static_cast<uint32_t>(number));
}

int32_t UI_uiapi_GetNextObject(int32_t resFile, int32_t previous) {
  const uint32_t highest = Highest(kEnv);
  if (previous < 0 || static_cast<uint32_t>(previous) > highest) {
    RecordError(kEnv, 2, kObjSource, __LINE__, previous);
    return -1;
  }
  for (uint32_t at = static_cast<uint32_t>(previous) + 1; at <= highest; ++at) {
    const auto slot = static_cast<Entno>(at);
    if (resFile != -1) {
      const WgtRecord *rec = DbRecord(kEnv, slot);
      if (rec == nullptr || rec->resFileId != static_cast<uint32_t>(resFile)) continue;
    }
    if (DbKind(kEnv, slot) != KIND_SET) return static_cast<int32_t>(at);
  }
  return 0;
}

int32_t UI_uiapi_GetNextWin(int32_t previous) {
  const EntDB *db = DbEnv(kEnv);
  return Step(db != nullptr ? db->firstWindow : 0, previous, KIND_WINDOW, __LINE__);
}

int32_t UI_uiapi_GetNextCtrl(int32_t container, int32_t previous) {
  WgtRecord *rec = Container(container, {KIND_WINDOW, KIND_PANEL, KIND_SPANL, KIND_PROPERTYPAGE}, __LINE__);
  if (rec == nullptr) return -1;
  Entno head = 0;
  switch (DbKind(kEnv, static_cast<Entno>(container))) {
    case KIND_WINDOW: head = KindRecord<WindowRec>(rec)->firstControl; break;
    case KIND_PANEL: head = KindRecord<PanelRec>(rec)->firstControl; break;
    case KIND_SPANL: head = KindRecord<SPanlRec>(rec)->firstControl; break;
    default: head = KindRecord<PropertyPageRec>(rec)->firstControl; break;
  }
  return Step(head, previous, 0, __LINE__);
}

int32_t UI_uiapi_GetNextPanel(int32_t container, int32_t previous) {
  WgtRecord *rec = Container(container, {KIND_WINDOW, KIND_PROPERTYPAGE}, __LINE__);
  if (rec == nullptr) return -1;
  const Entno head = DbKind(kEnv, static_cast<Entno>(container)) == KIND_WINDOW
                         ? KindRecord<WindowRec>(rec)->firstPanel
                         : KindRecord<PropertyPageRec>(rec)->firstPanel;
  return Step(head, previous, KIND_PANEL, __LINE__);
}

int32_t UI_uiapi_GetNextPanelByWin(int32_t window, int32_t previous) {
  WgtRecord *rec = Container(window, {KIND_WINDOW}, __LINE__);
  if (rec == nullptr) return -1;
  return Step(KindRecord<WindowRec>(rec)->firstPanel, previous, KIND_PANEL, __LINE__);
}

int32_t UI_uiapi_GetNextSPanelByWin(int32_t window, int32_t previous) {
  WgtRecord *rec = Container(window, {KIND_WINDOW}, __LINE__);
  if (rec == nullptr) return -1;
  return Step(KindRecord<WindowRec>(rec)->firstSPanl, previous, KIND_SPANL, __LINE__);
}

int32_t UI_uiapi_GetNextPropertySheet(int32_t container, int32_t previous) {
  WgtRecord *rec = Container(container, {KIND_WINDOW, KIND_PANEL}, __LINE__);
  if (rec == nullptr) return -1;
  const Entno head = DbKind(kEnv, static_cast<Entno>(container)) == KIND_WINDOW
                         ? KindRecord<WindowRec>(rec)->firstPropertySheet
                         : KindRecord<PanelRec>(rec)->firstPropertySheet;
  return Step(head, previous, 0, __LINE__);
}

int32_t UI_uiapi_GetNextPropertyPage(int32_t sheet, int32_t previous) {
  WgtRecord *rec = Container(sheet, {KIND_PROPERTYSHEET}, __LINE__);
  if (rec == nullptr) return -1;
  return Step(KindRecord<PropertySheetRec>(rec)->firstPage, previous, KIND_PROPERTYPAGE, __LINE__);
}

int32_t UI_uiapi_GetNextFunction(int32_t previous) {
  const EntDB *db = DbEnv(kEnv);
  return Step(db != nullptr ? db->firstQVFunc : 0, previous, KIND_QVFUNC, __LINE__);
}

int32_t UI_uiapi_GetNextBlock(int32_t previous) {
  const EntDB *db = DbEnv(kEnv);
  return Step(db != nullptr ? db->firstQVBlock : 0, previous, KIND_QVBLOCK, __LINE__);
}

int32_t UI_uiapi_GetNextMenuGroup(int32_t block, int32_t previous) {
  WgtRecord *rec = Container(block, {KIND_QVBLOCK, KIND_QVSYSBLOCK}, __LINE__);
  if (rec == nullptr) return -1;
  const Entno head = DbKind(kEnv, static_cast<Entno>(block)) == KIND_QVBLOCK
                         ? KindRecord<QVBlockRec>(rec)->firstGroup
                         : KindRecord<QVSysBlockRec>(rec)->firstGroup;
  return Step(head, previous, KIND_QVMENUGROUP, __LINE__);
}

int32_t UI_uiapi_GetObjectType(int32_t object) {
  if (!ObjInRange(kEnv, object)) {
    RecordError(kEnv, 2, kObjSource, __LINE__, object);
    return -1;
  }
  const EntType kind = DbKind(kEnv, static_cast<Entno>(object));
  for (const PublicType &t : kPublicTypes)
    if (t.kind == kind) return t.type;
  RecordError(kEnv, 2, kObjSource, __LINE__, kind);
  return -1;
}

int32_t UI_uiapi_FindBlockById(int32_t resFile, int32_t number) {
  const EntDB *db = DbEnv(kEnv);
  if (db == nullptr) return -1;
  if (number != 0) return FindInChain(db->firstQVBlock, static_cast<uint32_t>(number), resFile);
  return FindInChain(db->firstQVSysBlock, 0, resFile);
}

int32_t UI_uiapi_FindFunctionById(int32_t resFile, int32_t number) {
  const EntDB *db = DbEnv(kEnv);
  return db != nullptr ? FindInChain(db->firstQVFunc, static_cast<uint32_t>(number), resFile) : -1;
}

int32_t UI_uiapi_FindObjectByBlock(int32_t block, int32_t number) {
  if (block < 1) return -1;
  if (const auto *qv = As<QVBlockRec>(kEnv, block, KIND_QVBLOCK)) {
    const int32_t message = FindInChain(qv->firstMessage, static_cast<uint32_t>(number));
    return message != -1 ? message : FindInChain(qv->firstGroup, static_cast<uint32_t>(number));
  }
  if (const auto *sys = As<QVSysBlockRec>(kEnv, block, KIND_QVSYSBLOCK))
    return FindInChain(sys->firstGroup, static_cast<uint32_t>(number));
  return -1;
}

int32_t UI_uiapi_FindObjectByMenuGroup(int32_t group, int32_t number) {
  const auto *rec = As<QVMenuGroupRec>(kEnv, group, KIND_QVMENUGROUP);
  return rec != nullptr ? FindInChain(rec->firstMenu, static_cast<uint32_t>(number)) : -1;
}

int32_t UI_uiapi_FindObjectByMenu(int32_t menu, int32_t number) {
  const auto *rec = As<QVMenuRec>(kEnv, menu, KIND_QVMENU);
  if (rec == nullptr) return -1;
  if (number != 0) return FindInChain(rec->firstItem, static_cast<uint32_t>(number));
  return rec->firstPanel != 0 ? rec->firstPanel : -1;
}

int32_t UI_uiapi_FindMenuByItem(int32_t window, int32_t number) {
  const auto *rec = As<WindowRec>(kEnv, window, KIND_WINDOW);
  if (rec == nullptr) return -1;
  uint32_t steps = 0;
  for (Entno at = rec->firstControl; at != 0 && steps <= Highest(kEnv); ++steps, at = DbNextSibling(kEnv, at)) {
    const auto *root = DbRecOfKind<MenuRootRec>(kEnv, at, KIND_MENUROOT);
    if (root == nullptr || root->set == 0) continue;
    const Entno found = UIP_FindWgtBySet(kEnv, root->set, static_cast<uint32_t>(number));
    const WgtRecord *entry = found != 0 ? DbRecord(kEnv, found) : nullptr;
    if (entry != nullptr) return entry->parent;
  }
  return -1;
}

int32_t UIP_FindSelectedRadioObject(int32_t env, int32_t container) {
  if (!ObjInRange(env, container) || DbRecord(env, static_cast<Entno>(container)) == nullptr) {
    RecordError(env, 2, kObjSource, __LINE__, container);
    return -1;
  }
  const EntType kind = DbKind(env, static_cast<Entno>(container));
  if (kind != KIND_WINDOW && kind != KIND_PANEL) {
    RecordError(env, 2, kObjSource, __LINE__, kind);
    return -1;
  }
  HWND window = ObjWindow(env, container);
  if (window == nullptr) {
    RecordError(env, 2, kObjSource, __LINE__, container);
    return -1;
  }
  HWND button = UIP_win32_FindSelectedRadio(window);
  if (button == nullptr) return 0;
  const uint32_t *data = UIP_win32_GetClientData(button);
  if (data == nullptr) {
    RecordError(env, 2, kObjSource, __LINE__, container);
    return -1;
  }
  const auto slot = static_cast<Entno>(data[0] & 0xFFFFu);
  const WgtRecord *rec = DbRecord(static_cast<int32_t>(data[1]), slot);
  if (rec == nullptr) {
    RecordError(env, 2, kObjSource, __LINE__, slot);
    return -1;
  }
  return static_cast<int32_t>(rec->objectId);
}

int32_t UI_uiapi_FindSelectedRadioObject(int32_t container) { return UIP_FindSelectedRadioObject(kEnv, container); }

int32_t UIP_EnumWindowObjects(int32_t env, int32_t window, UIEnumProc proc, uintptr_t clientData) {
  const auto *rec = As<WindowRec>(env, window, KIND_WINDOW);
  if (rec == nullptr || proc == nullptr) return 0;
  Enumeration e{env, proc, clientData, 0};
  const Entno lists[] = {rec->firstControl, rec->firstPanel, rec->firstSPanl, rec->firstPropertySheet,
                         rec->firstQVMenuArea};
  for (Entno first : lists) WalkList(e, first);
  return 0;
}

int32_t UI_uiapi_EnumWindowObjects(int32_t window, UIEnumProc proc, uintptr_t clientData) {
  return UIP_EnumWindowObjects(kEnv, window, proc, clientData);
}

int32_t UIP_EnumMenu(int32_t env, int32_t set, UIEnumProc proc, uintptr_t clientData) {
  if (!ObjInRange(env, set) || proc == nullptr) return 0;
  Enumeration e{env, proc, clientData, 0};
  WalkMenu(e, static_cast<Entno>(set), 0);
  return 0;
}
