// Entity queries: the read-only look-ups that turn resource-file and object
// ids, names and set memberships into Entnos, and answer where an entity
// stands (its window, the page before it, whether it is shown). Names and ids
// are in aenames.cpp, widget release and defaults in aerelease.cpp.
#include "pontal/db/aeutils.h"
#include "pontal/db/kyeltdb.h"
#include "pontal/db/statedb.h"
#include "pontal/db/travers.h"
#include "pontal/uiapi.h"

#include <cstring>

#include "pontal/db/appgendb.h"
#include "pontal/db/resvals.h"
#include "pontal/db/wgtutil.h"

namespace {

constexpr const char *kSource = "aeutils";

bool IdIs(const WgtRecord *hd, uint32_t id) { return hd != nullptr && hd->objectId == id; }

bool Hidden(const WgtRecord *hd) { return hd->std.visibility != 0; }

// The set of a control that keeps its entries in one, or 0.
Entno SetOfControl(int32_t env, Entno slot) {
  switch (DbKind(env, slot)) {
    case KIND_MENUROOT: return DbRecOfKind<MenuRootRec>(env, slot, KIND_MENUROOT)->set;
    case KIND_LISTBOX: return DbRecOfKind<ListBoxRec>(env, slot, KIND_LISTBOX)->set;
    case KIND_CHOICEBOX: return DbRecOfKind<ChoiceBoxRec>(env, slot, KIND_CHOICEBOX)->set;
    default: return 0;
  }
}

}  // namespace

Entno DbWindowAtOrAbove(int32_t env, Entno start) {
  return DbKind(env, start) == KIND_WINDOW ? start : DbWindowAbove(env, start);
}

int32_t UIP_FindWinById(int32_t env, uint32_t resFileId, uint32_t objectId) {
  const EntDB *db = DbEnv(env);
  if (db == nullptr) return -1;
  for (Entno w = db->firstWindow; w != 0; w = DbNextSibling(env, w)) {
    const WgtRecord *hd = DbRecord(env, w);
    if (hd != nullptr && hd->resFileId == resFileId && hd->objectId == objectId) return w;
  }
  return -1;
}

int32_t UIP_FindObjectByWin(int32_t env, Entno window, uint32_t objectId) {
  if (DbRecord(env, window) == nullptr) return -1;
  Entno found = UIP_FindControl(env, window, objectId);
  if (found == 0) found = UIP_SearchPanel(env, window, objectId);
  if (found == 0) found = UIP_SearchPropertySheet(env, window, objectId);
  if (found == 0) found = UIP_SearchSPanl(env, window, objectId);
  if (found == 0) found = UIP_SearchQVMenuArea(env, window, objectId);
  return found != 0 ? found : -1;
}

Entno UIP_FindControl(int32_t env, Entno container, uint32_t objectId) {
  for (Entno c = DbFirstControl(env, container); c != 0; c = DbNextSibling(env, c)) {
    if (IdIs(DbRecord(env, c), objectId)) return c;
    const Entno set = SetOfControl(env, c);
    if (set != 0) {
      const Entno found = UIP_FindWgtBySet(env, set, objectId);
      if (found != 0) return found;
    }
  }
  return 0;
}

Entno UIP_FindWgtBySet(int32_t env, Entno set, uint32_t objectId) {
  const SetRec *rec = DbRecOfKind<SetRec>(env, set, KIND_SET);
  if (rec == nullptr) return 0;
  for (uint16_t i = 0; i < rec->memberCount; ++i) {
    const Entno member = rec->members[i];
    if (IdIs(DbRecord(env, member), objectId)) return member;
    const MenuItemRec *item = DbRecOfKind<MenuItemRec>(env, member, KIND_MENUITEM);
    if (item != nullptr && item->submenuSet != 0) {
      const Entno found = UIP_FindWgtBySet(env, item->submenuSet, objectId);
      if (found != 0) return found;
    }
  }
  return 0;
}

Entno UIP_SearchPanel(int32_t env, Entno container, uint32_t objectId) {
  Entno first = 0;
  if (const auto *w = DbRecOfKind<WindowRec>(env, container, KIND_WINDOW)) first = w->firstPanel;
  if (const auto *p = DbRecOfKind<PropertyPageRec>(env, container, KIND_PROPERTYPAGE)) first = p->firstPanel;
  for (Entno p = first; p != 0; p = DbNextSibling(env, p)) {
    const WgtRecord *hd = DbRecord(env, p);
    if (hd == nullptr) break;
    if (IdIs(hd, objectId)) return p;
    Entno found = UIP_FindControl(env, p, objectId);
    if (found == 0) found = UIP_SearchPropertySheet(env, p, objectId);
    if (found != 0) return found;
  }
  return 0;
}

Entno UIP_SearchPropertySheet(int32_t env, Entno container, uint32_t objectId) {
  Entno first = 0;
  if (const auto *w = DbRecOfKind<WindowRec>(env, container, KIND_WINDOW)) first = w->firstPropertySheet;
  if (const auto *p = DbRecOfKind<PanelRec>(env, container, KIND_PANEL)) first = p->firstPropertySheet;
  for (Entno s = first; s != 0; s = DbNextSibling(env, s)) {
    const WgtRecord *hd = DbRecord(env, s);
    if (hd == nullptr) break;
    if (IdIs(hd, objectId)) return s;
    const Entno found = UIP_SearchPropertyPage(env, s, objectId);
    if (found != 0) return found;
  }
  return 0;
}

Entno UIP_SearchPropertyPage(int32_t env, Entno sheet, uint32_t objectId) {
  const auto *rec = DbRecOfKind<PropertySheetRec>(env, sheet, KIND_PROPERTYSHEET);
  if (rec == nullptr) return 0;
  for (Entno p = rec->firstPage; p != 0; p = DbNextSibling(env, p)) {
    const auto *page = DbRecOfKind<PropertyPageRec>(env, p, KIND_PROPERTYPAGE);
    if (page == nullptr) break;
    if (IdIs(&page->hd, objectId)) return p;
    if (page->tab != 0 && IdIs(DbRecord(env, page->tab), objectId)) return page->tab;
    Entno found = UIP_FindControl(env, p, objectId);
    if (found == 0) found = UIP_SearchPanel(env, p, objectId);
    if (found != 0) return found;
  }
  return 0;
}

Entno UIP_SearchSPanl(int32_t env, Entno window, uint32_t objectId) {
  const auto *w = DbRecOfKind<WindowRec>(env, window, KIND_WINDOW);
  if (w == nullptr) return 0;
  for (Entno s = w->firstSPanl; s != 0; s = DbNextSibling(env, s)) {
    const WgtRecord *hd = DbRecord(env, s);
    if (hd == nullptr) break;
    if (IdIs(hd, objectId)) return s;
    const Entno found = UIP_FindControl(env, s, objectId);
    if (found != 0) return found;
  }
  return 0;
}

Entno UIP_SearchQVMenuArea(int32_t env, Entno window, uint32_t objectId) {
  const auto *w = DbRecOfKind<WindowRec>(env, window, KIND_WINDOW);
  if (w == nullptr) return 0;
  for (Entno a = w->firstQVMenuArea; a != 0; a = DbNextSibling(env, a)) {
    const WgtRecord *hd = DbRecord(env, a);
    if (hd == nullptr) break;
    if (IdIs(hd, objectId)) return a;
  }
  return 0;
}

Entno DbQVSiblingChain(int32_t env, Entno entity) {
  const WgtRecord *hd = DbRecord(env, entity);
  if (hd == nullptr || hd->parent == 0) return 0;
  const Entno parent = hd->parent;
  switch (DbKind(env, entity)) {
    case KIND_QVMENUGROUP:
      if (const auto *b = DbRecOfKind<QVBlockRec>(env, parent, KIND_QVBLOCK)) return b->firstGroup;
      if (const auto *s = DbRecOfKind<QVSysBlockRec>(env, parent, KIND_QVSYSBLOCK)) return s->firstGroup;
      return 0;
    case KIND_QVMENU:
      if (const auto *g = DbRecOfKind<QVMenuGroupRec>(env, parent, KIND_QVMENUGROUP)) return g->firstMenu;
      return 0;
    case KIND_QVMENUITEM:
      if (const auto *m = DbRecOfKind<QVMenuRec>(env, parent, KIND_QVMENU)) return m->firstItem;
      return 0;
    default: return 0;
  }
}

int32_t FindQVSiblingById(int32_t env, Entno entity, uint32_t objectId) {
  for (Entno s = DbQVSiblingChain(env, entity); s != 0; s = DbNextSibling(env, s))
    if (IdIs(DbRecord(env, s), objectId)) return s;
  return -1;
}

Entno FindWgtById(int32_t env, uint32_t objectId) {
  const EntDB *db = DbEnv(env);
  for (uint32_t slot = 1; db != nullptr && slot <= db->highest; ++slot) {
    const EntType kind = db->kinds[slot];
    if (kind == 0 || kind == KIND_SET) continue;
    if (IdIs(static_cast<const WgtRecord *>(db->records[slot]), objectId)) return static_cast<Entno>(slot);
  }
  RecordError(env, 1, kSource, __LINE__, static_cast<long>(objectId));
  return 0;
}

Entno FindSetByItem(int32_t env, Entno member) {
  const EntDB *db = DbEnv(env);
  for (uint32_t slot = 1; db != nullptr && slot <= db->highest; ++slot) {
    if (db->kinds[slot] != KIND_SET) continue;
    const auto *set = KindRecord<SetRec>(db->records[slot]);
    for (uint16_t i = 0; set != nullptr && i < set->memberCount; ++i)
      if (set->members[i] == member) return static_cast<Entno>(slot);
  }
  RecordError(env, 1, kSource, __LINE__, member);
  return 0;
}

Entno FindSetByName(int32_t env, const char *name) {
  const EntDB *db = DbEnv(env);
  for (uint32_t slot = 1; name != nullptr && db != nullptr && slot <= db->highest; ++slot) {
    if (db->kinds[slot] != KIND_SET) continue;
    const auto *set = KindRecord<SetRec>(db->records[slot]);
    if (set->hd.name != nullptr && UI_uiapi_Strcmp(set->hd.name, name) == 0) return static_cast<Entno>(slot);
  }
  RecordErrorName(env, 1, kSource, __LINE__, name);
  return 0;
}

Entno FindSetByNameByWin(int32_t env, const char *shortName, Entno window) {
  const EntDB *db = DbEnv(env);
  for (uint32_t slot = 1; shortName != nullptr && db != nullptr && slot <= db->highest; ++slot) {
    if (db->kinds[slot] != KIND_SET) continue;
    const auto *set = KindRecord<SetRec>(db->records[slot]);
    if (set->hd.name == nullptr || strcmp(set->hd.name, "_REPARENTWGT") == 0) continue;
    const WgtRecord *owner = DbRecord(env, set->owner);
    if (owner == nullptr || owner->window != window) continue;
    if (UI_uiapi_Strcmp(WgtName(set->hd.name), shortName) == 0) return static_cast<Entno>(slot);
  }
  RecordErrorName(env, 1, kSource, __LINE__, shortName);
  return 0;
}

Entno FindMItemByNameByWin(int32_t env, const char *shortName, Entno window) {
  const EntDB *db = DbEnv(env);
  for (uint32_t slot = 1; shortName != nullptr && db != nullptr && slot <= db->highest; ++slot) {
    if (db->kinds[slot] != KIND_SET) continue;
    const auto *set = KindRecord<SetRec>(db->records[slot]);
    if ((set->setKind != 1 && set->setKind != 2) || set->owner == 0) continue;
    if (DbWindowAtOrAbove(env, set->owner) != window || set->hd.name == nullptr) continue;
    for (uint16_t i = 0; i < set->memberCount; ++i) {
      const EntType kind = DbKind(env, set->members[i]);
      if (kind != KIND_MENUITEM && kind != KIND_MSEP) continue;
      const WgtRecord *member = DbRecord(env, set->members[i]);
      if (member->name != nullptr && UI_uiapi_Strcmp(WgtName(member->name), shortName) == 0)
        return static_cast<Entno>(slot);
    }
  }
  RecordErrorName(env, 1, kSource, __LINE__, shortName);
  return 0;
}

const char *WgtName(const char *name) {
  if (name == nullptr) return nullptr;
  const char *last = strrchr(name, '_');
  return last != nullptr ? last + 1 : name;
}

Entno DbGetWgtWinId(int32_t env, Entno entity) {
  const EntType kind = DbKind(env, entity);
  Entno window = 0;
  if (kind == KIND_MENUITEM || kind == KIND_MSEP) {
    const Entno set = FindSetByItem(env, entity);
    const auto *rec = DbRecOfKind<SetRec>(env, set, KIND_SET);
    if (rec != nullptr) window = DbWindowAtOrAbove(env, rec->owner);
  } else if (kind == KIND_WINDOW) {
    return entity;
  } else if (const WgtRecord *hd = DbRecord(env, entity)) {
    Entno start = entity;
    if (const auto *item = DbRecOfKind<QVMenuItemRec>(env, entity, KIND_QVMENUITEM)) {
      if (item->areaLink != 0) start = static_cast<Entno>(item->areaLink);
    } else if (kind == KIND_PANEL) {
      const auto *menu = DbRecOfKind<QVMenuRec>(env, hd->parent, KIND_QVMENU);
      if (menu != nullptr && menu->areaLink != 0) start = static_cast<Entno>(menu->areaLink);
    }
    const WgtRecord *from = DbRecord(env, start);
    if (from != nullptr) window = DbWindowAtOrAbove(env, from->parent);
  }
  if (window == 0) RecordError(env, 1, kSource, __LINE__, entity);
  return window;
}

Entno DbGetPrevPage(int32_t env, Entno entity) {
  const WgtRecord *hd = DbRecord(env, entity);
  if (hd == nullptr) return 0;
  Entno first = 0;
  if (const auto *sheet = DbRecOfKind<PropertySheetRec>(env, hd->parent, KIND_PROPERTYSHEET))
    first = sheet->firstPage;
  else if (const Entno *head = DbChainHeadOf(env, entity))
    first = *head;
  for (Entno e = first; e != 0 && e != entity; e = DbNextSibling(env, e))
    if (DbNextSibling(env, e) == entity) return e;
  return 0;
}

int32_t DbIsVisible(int32_t env, Entno entity, int32_t countWindow) {
  const EntType kind = DbKind(env, entity);
  if (kind == KIND_MENUITEM || kind == KIND_MSEP) return 1;
  const WgtRecord *hd = DbRecord(env, entity);
  if (hd == nullptr) return 0;
  if (const auto *item = DbRecOfKind<QVMenuItemRec>(env, entity, KIND_QVMENUITEM)) {
    if (Hidden(hd)) return 0;
    if (item->areaLink != 0 && DbRecord(env, static_cast<Entno>(item->areaLink)) != nullptr)
      hd = DbRecord(env, static_cast<Entno>(item->areaLink));
  } else if (kind == KIND_PANEL) {
    const auto *menu = DbRecOfKind<QVMenuRec>(env, hd->parent, KIND_QVMENU);
    if (menu != nullptr) {
      if (Hidden(hd)) return 0;
      if (menu->areaLink != 0 && DbRecord(env, static_cast<Entno>(menu->areaLink)) != nullptr)
        hd = DbRecord(env, static_cast<Entno>(menu->areaLink));
    }
  }
  if (Hidden(hd)) return 0;
  const EntDB *db = DbEnv(env);
  Entno up = hd->parent;
  for (uint32_t steps = 0; steps <= db->highest; ++steps) {
    if (up == 0) return 1;
    const WgtRecord *anc = DbRecord(env, up);
    if (anc == nullptr) return 1;
    if (DbKind(env, up) == KIND_WINDOW) return countWindow == 0 ? 1 : (Hidden(anc) ? 0 : 1);
    if (Hidden(anc)) return 0;
    up = anc->parent;
  }
  return 1;
}

int32_t UIP_IsDescendant(int32_t env, Entno ancestor, Entno window) {
  if (DbKind(env, ancestor) != KIND_WINDOW || DbKind(env, window) != KIND_WINDOW) return 0;
  const EntDB *db = DbEnv(env);
  Entno up = DbRecord(env, window)->parent;
  for (uint32_t steps = 0; steps <= db->highest; ++steps) {
    if (up == 0 || up > db->highest) return 0;
    if (up == ancestor) return 1;
    const WgtRecord *hd = DbRecord(env, up);
    if (hd == nullptr) return 0;
    up = hd->parent;
  }
  return 0;
}

int32_t DbIsResed(int32_t env) { return env == 2 ? 1 : 0; }

int32_t IsVirtualHeightCBox(int32_t env, Entno entity) {
  const auto *box = DbRecOfKind<ChoiceBoxRec>(env, entity, KIND_CHOICEBOX);
  if (box == nullptr) return 0;
  ResVal *styles = nullptr;
  int32_t count = 0;
  UIP_GetResValsInfo(RESVALS_CHOICE_STYLES, &styles, &count);
  if (box->style >= count) return 0;
  const uint32_t value = styles[box->style].value;
  return value == 2 || value == 3 ? 1 : 0;
}
