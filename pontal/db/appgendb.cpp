// Entity building and unlinking (see appgendb.h). The unlink family takes an
// entity out of the chain its owner holds it in and deletes what it holds;
// beyond the chains, it also clears every other place that names the entity
// (default and cancel buttons, a sheet's remembered pages, a window's flat tab
// list, QV area links), so no record is left naming a freed slot.
#include "pontal/db/appgendb.h"

#include <initializer_list>

#include "pontal/db/aeutils.h"
#include "pontal/db/kyeltdb.h"
#include "pontal/db/statedb.h"
#include "pontal/db/travers.h"
#include "pontal/uiapi.h"
#include "pontal/db/sets.h"
#include "pontal/db/wgtutil.h"

namespace {

constexpr const char *kSource = "appgendb";

Entno ParentOf(int32_t env, Entno slot) {
  const WgtRecord *hd = DbRecord(env, slot);
  return hd != nullptr ? hd->parent : 0;
}

// Deletes every entity of a chain, reading each next link before deleting.
void DeleteChain(int32_t env, Entno first) {
  for (Entno e = first; e != 0;) {
    const Entno next = DbNextSibling(env, e);
    DeleteEnt(env, e);
    e = next;
  }
}

// The next entry after e whose parent is owner (0 at the end).
Entno NextWithParent(int32_t env, Entno e, Entno owner) {
  for (Entno n = DbNextSibling(env, e); n != 0; n = DbNextSibling(env, n))
    if (ParentOf(env, n) == owner) return n;
  return 0;
}

Entno FirstWithParent(int32_t env, Entno first, Entno owner) {
  for (Entno e = first; e != 0; e = DbNextSibling(env, e))
    if (ParentOf(env, e) == owner) return e;
  return 0;
}

// Deletes the entries of a chain whose parent is owner; entries of other
// parents (nested panels) go with the entry that holds them.
void DeleteChildrenIn(int32_t env, Entno *head, Entno owner) {
  for (Entno e = FirstWithParent(env, *head, owner); e != 0;) {
    const Entno next = NextWithParent(env, e, owner);
    DeleteEnt(env, e);
    e = next;
  }
}

bool InChain(int32_t env, Entno first, Entno slot) {
  for (Entno e = first; e != 0; e = DbNextSibling(env, e))
    if (e == slot) return true;
  return false;
}

// The flat tab list of the entity's window stops naming the entity.
void DropFromLinearTabList(int32_t env, Entno slot) {
  const Entno window = DbWindowAtOrAbove(env, ParentOf(env, slot));
  auto *w = DbRecOfKind<WindowRec>(env, window, KIND_WINDOW);
  if (w == nullptr || w->linearTabList == nullptr) return;
  for (int32_t pos = Array_GetLen(w->linearTabList); pos >= 1; --pos)
    if (static_cast<Entno>(Array_GetElemAt(w->linearTabList, pos)) == slot) Array_Remove(w->linearTabList, pos);
}

// The window that holds a panel: walking up from its parent, the first
// window, QV menu or property page, whose panel chain holds it.
Entno PanelOwner(int32_t env, Entno panel) {
  const EntDB *db = DbEnv(env);
  Entno up = ParentOf(env, panel);
  for (uint32_t steps = 0; up != 0 && steps <= db->highest; ++steps) {
    const EntType kind = DbKind(env, up);
    if (kind == KIND_WINDOW || kind == KIND_QVMENU || kind == KIND_PROPERTYPAGE) return up;
    if (kind == 0) return 0;
    up = ParentOf(env, up);
  }
  return 0;
}

Entno *PanelChainOf(int32_t env, Entno owner) {
  if (auto *w = DbRecOfKind<WindowRec>(env, owner, KIND_WINDOW)) return &w->firstPanel;
  if (auto *m = DbRecOfKind<QVMenuRec>(env, owner, KIND_QVMENU)) return &m->firstPanel;
  if (auto *p = DbRecOfKind<PropertyPageRec>(env, owner, KIND_PROPERTYPAGE)) return &p->firstPanel;
  return nullptr;
}

// QV menus and items mapped into a deleted area forget it.
void ForgetArea(int32_t env, Entno area) {
  const EntDB *db = DbEnv(env);
  for (uint32_t slot = 1; slot <= db->highest; ++slot) {
    if (auto *item = DbRecOfKind<QVMenuItemRec>(env, static_cast<Entno>(slot), KIND_QVMENUITEM)) {
      if (item->areaLink == area) item->areaLink = 0;
    } else if (auto *menu = DbRecOfKind<QVMenuRec>(env, static_cast<Entno>(slot), KIND_QVMENU)) {
      if (menu->areaLink == area) menu->areaLink = 0;
    }
  }
}

// A deleted QV menu item leaves the item order of the area it was mapped into.
void DropFromArea(int32_t env, const QVMenuItemRec *item, Entno slot) {
  auto *area = DbRecOfKind<QVMenuAreaRec>(env, static_cast<Entno>(item->areaLink), KIND_QVMENUAREA);
  if (area == nullptr || area->itemOrder == nullptr) return;
  for (int32_t pos = Array_GetLen(area->itemOrder); pos >= 1; --pos)
    if (static_cast<Entno>(Array_GetElemAt(area->itemOrder, pos)) == slot) Array_Remove(area->itemOrder, pos);
}

// Removes slot from a QV chain that a parent of kind parentKind keeps with a
// count; children are deleted before the unhooking.
template <class Parent>
int32_t UnlinkQVChild(int32_t env, Entno slot, EntType parentKind, Entno Parent::*head, uint32_t Parent::*count,
                      void (*deleteChildren)(int32_t, Entno)) {
  const Entno parent = ParentOf(env, slot);
  auto *rec = DbRecOfKind<Parent>(env, parent, parentKind);
  if (slot == 0 || rec == nullptr) return -1;
  if (!InChain(env, rec->*head, slot)) return 0;
  if (deleteChildren != nullptr) deleteChildren(env, slot);
  DbUnhook(env, &(rec->*head), slot, &(rec->*count));
  return 0;
}

void DeleteGroupChildren(int32_t env, Entno slot) {
  const auto *g = DbRecOfKind<QVMenuGroupRec>(env, slot, KIND_QVMENUGROUP);
  DeleteChain(env, g->firstLevel);
  DeleteChain(env, g->firstMenu);
}

void DeleteMenuChildren(int32_t env, Entno slot) {
  const auto *m = DbRecOfKind<QVMenuRec>(env, slot, KIND_QVMENU);
  DeleteChain(env, m->firstItem);
  if (m->firstPanel != 0) DeleteEnt(env, m->firstPanel);
}

}  // namespace

Entno *DbControlChain(int32_t env, Entno container) {
  switch (DbKind(env, container)) {
    case KIND_WINDOW: return &DbRecOfKind<WindowRec>(env, container, KIND_WINDOW)->firstControl;
    case KIND_PANEL: return &DbRecOfKind<PanelRec>(env, container, KIND_PANEL)->firstControl;
    case KIND_SPANL: return &DbRecOfKind<SPanlRec>(env, container, KIND_SPANL)->firstControl;
    case KIND_PROPERTYPAGE: return &DbRecOfKind<PropertyPageRec>(env, container, KIND_PROPERTYPAGE)->firstControl;
    default: return nullptr;
  }
}

bool DbUnhook(int32_t env, Entno *head, Entno slot, uint32_t *counter) {
  if (head == nullptr || slot == 0) return false;
  Entno prev = 0;
  for (Entno e = *head; e != 0; prev = e, e = DbNextSibling(env, e)) {
    if (e != slot) continue;
    const Entno next = DbNextSibling(env, e);
    if (prev == 0) *head = next;
    else DbRecord(env, prev)->next = next;
    // Out of every chain: no successor, and no chain's kept end is it.
    DbRecord(env, e)->next = 0;
    DbForgetChainTails();
    if (counter != nullptr && *counter > 0) --*counter;
    return true;
  }
  return false;
}

Entno *DbChainHeadOf(int32_t env, Entno entity) {
  const EntType kind = DbKind(env, entity);
  EntDB *db = DbEnv(env);
  const Entno parent = ParentOf(env, entity);
  switch (kind) {
    case KIND_WINDOW: return &db->firstWindow;
    case KIND_QVFUNC: return &db->firstQVFunc;
    case KIND_QVBLOCK: return &db->firstQVBlock;
    case KIND_QVSYSBLOCK: return &db->firstQVSysBlock;
    case KIND_PANEL: return PanelChainOf(env, PanelOwner(env, entity));
    case KIND_SPANL: {
      auto *w = DbRecOfKind<WindowRec>(env, DbWindowAtOrAbove(env, parent), KIND_WINDOW);
      return w != nullptr ? &w->firstSPanl : nullptr;
    }
    case KIND_QVMENUAREA: {
      auto *w = DbRecOfKind<WindowRec>(env, DbWindowAtOrAbove(env, parent), KIND_WINDOW);
      return w != nullptr ? &w->firstQVMenuArea : nullptr;
    }
    case KIND_PROPERTYSHEET:
      if (auto *w = DbRecOfKind<WindowRec>(env, parent, KIND_WINDOW)) return &w->firstPropertySheet;
      if (auto *p = DbRecOfKind<PanelRec>(env, parent, KIND_PANEL)) return &p->firstPropertySheet;
      return nullptr;
    case KIND_PROPERTYPAGE:
      if (auto *s = DbRecOfKind<PropertySheetRec>(env, parent, KIND_PROPERTYSHEET)) return &s->firstPage;
      return nullptr;
    case KIND_QVMENUGROUP:
      if (auto *b = DbRecOfKind<QVBlockRec>(env, parent, KIND_QVBLOCK)) return &b->firstGroup;
      if (auto *s = DbRecOfKind<QVSysBlockRec>(env, parent, KIND_QVSYSBLOCK)) return &s->firstGroup;
      return nullptr;
    case KIND_QVMESSAGE:
      if (auto *b = DbRecOfKind<QVBlockRec>(env, parent, KIND_QVBLOCK)) return &b->firstMessage;
      return nullptr;
    case KIND_QVLEVEL:
      if (auto *g = DbRecOfKind<QVMenuGroupRec>(env, parent, KIND_QVMENUGROUP)) return &g->firstLevel;
      return nullptr;
    case KIND_QVMENU:
      if (auto *g = DbRecOfKind<QVMenuGroupRec>(env, parent, KIND_QVMENUGROUP)) return &g->firstMenu;
      return nullptr;
    case KIND_QVMENUITEM:
      if (auto *m = DbRecOfKind<QVMenuRec>(env, parent, KIND_QVMENU)) return &m->firstItem;
      return nullptr;
    default:
      if (kind >= KIND_TEXTBUTTON && kind <= KIND_TOOLBAR && kind != KIND_MENUITEM && kind != KIND_MSEP)
        return DbControlChain(env, parent);
      return nullptr;
  }
}

int32_t WinHasMdi(int32_t env, Entno window) {
  for (Entno w = DbEnv(env)->firstWindow; w != 0; w = DbNextSibling(env, w))
    if (ParentOf(env, w) == window) return 1;
  RecordError(env, 1, kSource, __LINE__, window);
  return 0;
}

Entno FindWgtByName(int32_t env, const char *name) {
  const EntDB *db = DbEnv(env);
  for (uint32_t slot = 1; name != nullptr && slot <= db->highest; ++slot) {
    const EntType kind = db->kinds[slot];
    if (kind != KIND_SET && (kind < KIND_WINDOW || kind > KIND_TOOLBAR)) continue;
    const auto *hd = static_cast<const WgtRecord *>(db->records[slot]);
    if (hd != nullptr && hd->name != nullptr && UI_uiapi_Strcmp(hd->name, name) == 0) return static_cast<Entno>(slot);
  }
  RecordErrorName(env, 1, kSource, __LINE__, name);
  return 0;
}

Entno FindWinByName(int32_t env, const char *name) {
  for (Entno w = DbEnv(env)->firstWindow; name != nullptr && w != 0; w = DbNextSibling(env, w)) {
    const WgtRecord *hd = DbRecord(env, w);
    if (hd != nullptr && hd->name != nullptr && UI_uiapi_Strcmp(hd->name, name) == 0) return w;
  }
  RecordErrorName(env, 1, kSource, __LINE__, name);
  return 0;
}

Entno FindMenuArea(int32_t env, Entno window) {
  // No window asked for is answered at once, without a look or an error.
  if (window == 0) return 0;
  const auto *w = DbRecOfKind<WindowRec>(env, window, KIND_WINDOW);
  if (w != nullptr && w->firstQVMenuArea != 0) return w->firstQVMenuArea;
  RecordError(env, 1, kSource, __LINE__, 0);
  return 0;
}

Entno SearchForSetid(int32_t env, Entno set, Entno sought) {
  const auto *rec = DbRecOfKind<SetRec>(env, set, KIND_SET);
  for (uint16_t i = 0; rec != nullptr && i < rec->memberCount; ++i) {
    const auto *item = DbRecOfKind<MenuItemRec>(env, rec->members[i], KIND_MENUITEM);
    if (item == nullptr || item->submenuSet == 0) continue;
    if (item->submenuSet == sought) return set;
    const Entno found = SearchForSetid(env, item->submenuSet, sought);
    if (found != 0) return found;
  }
  return 0;
}

Entno FindMenu(int32_t env, Entno menuRoot, Entno set) {
  const auto *root = DbRecOfKind<MenuRootRec>(env, menuRoot, KIND_MENUROOT);
  const Entno found = root != nullptr ? SearchForSetid(env, root->set, set) : 0;
  if (found == 0) RecordError(env, 1, kSource, __LINE__, set);
  return found;
}

Entno FindSetidInMenu(int32_t env, Entno set, Entno sought) {
  const auto *rec = DbRecOfKind<SetRec>(env, set, KIND_SET);
  for (uint16_t i = 0; rec != nullptr && i < rec->memberCount; ++i) {
    const auto *item = DbRecOfKind<MenuItemRec>(env, rec->members[i], KIND_MENUITEM);
    if (item != nullptr && item->submenuSet == sought) return rec->members[i];
  }
  RecordError(env, 1, kSource, __LINE__, sought);
  return 0;
}

void AGBuildWgt(int32_t env, Entno window) {
  // Each chain is read from its head once the earlier chains are generated,
  // and each next link after its entry's generation, so a chain changed by
  // generation is followed as it then stands.
  using Head = Entno WindowRec::*;
  for (Head head : {&WindowRec::firstPanel, &WindowRec::firstSPanl, &WindowRec::firstPropertySheet,
                    &WindowRec::firstQVMenuArea, &WindowRec::firstControl}) {
    const auto *w = DbRecOfKind<WindowRec>(env, window, KIND_WINDOW);
    if (w == nullptr) return;
    for (Entno e = w->*head; e != 0; e = DbNextSibling(env, e)) DbGenAny(env, e);
  }
}

int32_t UnlinkMenu(int32_t env, Entno set) {
  for (auto *rec = DbRecOfKind<SetRec>(env, set, KIND_SET); rec != nullptr && rec->memberCount > 0;
       rec = DbRecOfKind<SetRec>(env, set, KIND_SET)) {
    const Entno member = rec->members[rec->memberCount - 1];
    const uint16_t before = rec->memberCount;
    DeleteEnt(env, member);
    // A member that its deletion did not take out of the set (not a menu
    // entry, or one whose parent is another set) is dropped here, so the
    // loop always ends.
    rec = DbRecOfKind<SetRec>(env, set, KIND_SET);
    if (rec != nullptr && rec->memberCount == before) DelSetRef(env, member, set);
  }
  return 0;
}

int32_t UnlinkMenuItem(int32_t env, Entno item) {
  const auto *rec = DbRecOfKind<MenuItemRec>(env, item, KIND_MENUITEM);
  if (rec == nullptr) return 0;
  if (rec->submenuSet != 0) DeleteEnt(env, rec->submenuSet);
  DelSetRef(env, item, rec->hd.parent);
  return 0;
}

int32_t UnlinkQVSysBlockWgt(int32_t env, Entno slot) {
  EntDB *db = DbEnv(env);
  if (slot == 0) return -1;
  if (!InChain(env, db->firstQVSysBlock, slot)) return 0;
  if (const auto *rec = DbRecOfKind<QVSysBlockRec>(env, slot, KIND_QVSYSBLOCK)) DeleteChain(env, rec->firstGroup);
  DbUnhook(env, &db->firstQVSysBlock, slot, &db->qvSysBlockCount);
  return 0;
}

int32_t UnlinkQVFuncWgt(int32_t env, Entno slot) {
  EntDB *db = DbEnv(env);
  if (slot == 0) return -1;
  DbUnhook(env, &db->firstQVFunc, slot, &db->qvFuncCount);
  return 0;
}

int32_t UnlinkQVBlockWgt(int32_t env, Entno slot) {
  EntDB *db = DbEnv(env);
  if (slot == 0) return -1;
  if (!InChain(env, db->firstQVBlock, slot)) return 0;
  if (const auto *rec = DbRecOfKind<QVBlockRec>(env, slot, KIND_QVBLOCK)) {
    DeleteChain(env, rec->firstMessage);
    DeleteChain(env, rec->firstGroup);
  }
  DbUnhook(env, &db->firstQVBlock, slot, &db->qvBlockCount);
  return 0;
}

int32_t UnlinkQVMessageWgt(int32_t env, Entno slot) {
  return UnlinkQVChild<QVBlockRec>(env, slot, KIND_QVBLOCK, &QVBlockRec::firstMessage, &QVBlockRec::messageCount,
                                   nullptr);
}

int32_t UnlinkQVLevelWgt(int32_t env, Entno slot) {
  return UnlinkQVChild<QVMenuGroupRec>(env, slot, KIND_QVMENUGROUP, &QVMenuGroupRec::firstLevel,
                                       &QVMenuGroupRec::levelCount, nullptr);
}

int32_t UnlinkQVMenuGroupWgt(int32_t env, Entno slot) {
  // Unlike its siblings, a group that its parent does not hold is a failure.
  const Entno *head = DbChainHeadOf(env, slot);
  if (slot == 0 || head == nullptr || !InChain(env, *head, slot)) return -1;
  if (DbKind(env, ParentOf(env, slot)) == KIND_QVBLOCK)
    return UnlinkQVChild<QVBlockRec>(env, slot, KIND_QVBLOCK, &QVBlockRec::firstGroup, &QVBlockRec::groupCount,
                                     DeleteGroupChildren);
  return UnlinkQVChild<QVSysBlockRec>(env, slot, KIND_QVSYSBLOCK, &QVSysBlockRec::firstGroup,
                                      &QVSysBlockRec::groupCount, DeleteGroupChildren);
}

int32_t UnlinkQVMenuWgt(int32_t env, Entno slot) {
  return UnlinkQVChild<QVMenuGroupRec>(env, slot, KIND_QVMENUGROUP, &QVMenuGroupRec::firstMenu,
                                       &QVMenuGroupRec::menuCount, DeleteMenuChildren);
}

int32_t UnlinkQVMenuItemWgt(int32_t env, Entno slot) {
  if (const auto *item = DbRecOfKind<QVMenuItemRec>(env, slot, KIND_QVMENUITEM)) DropFromArea(env, item, slot);
  return UnlinkQVChild<QVMenuRec>(env, slot, KIND_QVMENU, &QVMenuRec::firstItem, &QVMenuRec::itemCount, nullptr);
}

int32_t UnlinkQVMenuAreaWgt(int32_t env, Entno slot) {
  auto *w = DbRecOfKind<WindowRec>(env, DbWindowAtOrAbove(env, ParentOf(env, slot)), KIND_WINDOW);
  if (slot == 0 || w == nullptr) return -1;
  if (!InChain(env, w->firstQVMenuArea, slot)) return 0;
  DropFromLinearTabList(env, slot);
  ForgetArea(env, slot);
  DbUnhook(env, &w->firstQVMenuArea, slot, nullptr);
  return 0;
}

int32_t UnlinkWinWgt(int32_t env, Entno slot) {
  EntDB *db = DbEnv(env);
  auto *w = DbRecOfKind<WindowRec>(env, slot, KIND_WINDOW);
  if (w == nullptr || !DbUnhook(env, &db->firstWindow, slot, nullptr)) return 0;
  DeleteChain(env, w->firstControl);
  DeleteChildrenIn(env, &w->firstPanel, slot);
  DeleteChildrenIn(env, &w->firstQVMenuArea, slot);
  DeleteChildrenIn(env, &w->firstSPanl, slot);
  DeleteChildrenIn(env, &w->firstPropertySheet, slot);
  return 0;
}

int32_t UnlinkPanelWgt(int32_t env, Entno slot) {
  const Entno owner = PanelOwner(env, slot);
  Entno *chain = PanelChainOf(env, owner);
  auto *panel = DbRecOfKind<PanelRec>(env, slot, KIND_PANEL);
  if (chain == nullptr || panel == nullptr) return -1;
  if (!InChain(env, *chain, slot)) return 0;
  DeleteChain(env, panel->firstControl);
  DeleteChain(env, panel->firstPropertySheet);
  Entno window = panel->hd.window != 0 && DbKind(env, panel->hd.window) == KIND_WINDOW
                     ? panel->hd.window
                     : DbWindowAtOrAbove(env, panel->hd.parent);
  if (auto *w = DbRecOfKind<WindowRec>(env, window, KIND_WINDOW)) DeleteChildrenIn(env, &w->firstQVMenuArea, slot);
  DropFromLinearTabList(env, slot);
  DbUnhook(env, PanelChainOf(env, owner), slot, nullptr);
  if (DbKind(env, owner) != KIND_QVMENU) DeleteChildrenIn(env, PanelChainOf(env, owner), slot);
  return 0;
}

int32_t UnlinkSPanlWgt(int32_t env, Entno slot) {
  auto *w = DbRecOfKind<WindowRec>(env, DbGetWgtWinId(env, slot), KIND_WINDOW);
  auto *spanl = DbRecOfKind<SPanlRec>(env, slot, KIND_SPANL);
  if (w == nullptr || spanl == nullptr) return -1;
  if (!InChain(env, w->firstSPanl, slot)) return 0;
  DeleteChildrenIn(env, &DbEnv(env)->firstWindow, slot);
  DeleteChain(env, spanl->firstControl);
  // Panels placed in the scrolled panel stand in the window's panel chain;
  // they go with it rather than stay behind under a freed parent.
  DeleteChildrenIn(env, &w->firstPanel, slot);
  DropFromLinearTabList(env, slot);
  DbUnhook(env, &w->firstSPanl, slot, nullptr);
  DeleteChildrenIn(env, &w->firstSPanl, slot);
  return 0;
}

void UnlinkPropertySheetWgt(int32_t env, Entno slot) {
  auto *sheet = DbRecOfKind<PropertySheetRec>(env, slot, KIND_PROPERTYSHEET);
  if (sheet == nullptr) return;
  // The shift buttons and pages go with the sheet wherever it stands: a sheet
  // that no chain holds (one logged under a page) would otherwise leave them
  // behind naming a freed parent.
  for (Entno *shift : {&sheet->leftShift, &sheet->rightShift}) {
    const Entno button = *shift;
    *shift = 0;
    if (button != 0) DeleteEnt(env, button);
  }
  DeleteChain(env, sheet->firstPage);
  DropFromLinearTabList(env, slot);
  const Entno parent = ParentOf(env, slot);
  Entno *chain = nullptr;
  if (auto *w = DbRecOfKind<WindowRec>(env, parent, KIND_WINDOW)) chain = &w->firstPropertySheet;
  if (auto *p = DbRecOfKind<PanelRec>(env, parent, KIND_PANEL)) chain = &p->firstPropertySheet;
  if (chain != nullptr && InChain(env, *chain, slot)) DbUnhook(env, chain, slot, nullptr);
}

void UnlinkPropertyPageWgt(int32_t env, Entno slot) {
  auto *sheet = DbRecOfKind<PropertySheetRec>(env, ParentOf(env, slot), KIND_PROPERTYSHEET);
  auto *page = DbRecOfKind<PropertyPageRec>(env, slot, KIND_PROPERTYPAGE);
  if (sheet == nullptr || page == nullptr) return;
  if (!DbUnhook(env, &sheet->firstPage, slot, &sheet->pageCount)) return;
  for (Entno *remembered : {&sheet->activePage, &sheet->firstShownPage, &sheet->lastShownPage})
    if (*remembered == slot) *remembered = 0;
  DropFromLinearTabList(env, slot);
  const Entno tab = page->tab;
  page->tab = 0;
  if (tab != 0) DeleteEnt(env, tab);
  DeleteChain(env, page->firstControl);
  DeleteChildrenIn(env, &page->firstPanel, slot);
}

int32_t UnlinkCtrlWgt(int32_t env, Entno slot) {
  const Entno parent = ParentOf(env, slot);
  const EntType parentKind = DbKind(env, parent);
  Entno *chain = DbControlChain(env, parent);
  if (chain == nullptr) {
    if (parentKind != 0) RecordError(env, 29, kSource, __LINE__, parentKind);
    RecordError(env, 1, kSource, __LINE__, 0);
    return -1;
  }
  if (!InChain(env, *chain, slot)) {
    RecordError(env, 1, kSource, __LINE__, 0);
    return -1;
  }
  Entno *set = nullptr;
  if (auto *lb = DbRecOfKind<ListBoxRec>(env, slot, KIND_LISTBOX)) set = &lb->set;
  if (auto *cb = DbRecOfKind<ChoiceBoxRec>(env, slot, KIND_CHOICEBOX)) set = &cb->set;
  if (auto *mr = DbRecOfKind<MenuRootRec>(env, slot, KIND_MENUROOT)) set = &mr->set;
  if (set != nullptr && *set != 0) {
    const Entno s = *set;
    DeleteEnt(env, s);
    *set = 0;
  }
  if (DbKind(env, slot) == KIND_TEXTBUTTON) {
    if (auto *w = DbRecOfKind<WindowRec>(env, DbRecord(env, slot)->window, KIND_WINDOW)) {
      if (w->defaultButton == slot) w->defaultButton = 0;
      if (w->cancelButton == slot) w->cancelButton = 0;
    }
  }
  DropFromLinearTabList(env, slot);
  DbUnhook(env, DbControlChain(env, parent), slot, nullptr);
  return 0;
}

int32_t UnLogPanelWgt(int32_t env, Entno slot) {
  auto *w = DbRecOfKind<WindowRec>(env, DbWindowAtOrAbove(env, ParentOf(env, slot)), KIND_WINDOW);
  if (w == nullptr) return -1;
  if (!DbUnhook(env, &w->firstPanel, slot, nullptr)) {
    RecordError(env, 1, kSource, __LINE__, slot);
    return -1;
  }
  DbRecord(env, slot)->next = 0;
  return 0;
}

int32_t UnLogCtrlWgt(int32_t env, Entno slot) {
  const Entno parent = ParentOf(env, slot);
  const EntType parentKind = DbKind(env, parent);
  Entno *chain = nullptr;
  if (parentKind == KIND_WINDOW || parentKind == KIND_PANEL || parentKind == KIND_SPANL)
    chain = DbControlChain(env, parent);
  else if (parentKind != 0)
    RecordError(env, 29, kSource, __LINE__, parentKind);
  if (chain == nullptr || !DbUnhook(env, chain, slot, nullptr)) {
    RecordError(env, 1, kSource, __LINE__, slot);
    return -1;
  }
  DbRecord(env, slot)->next = 0;
  return 0;
}
