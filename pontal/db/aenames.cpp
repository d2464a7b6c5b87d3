// Entity names and object ids: the compound-name generators (kind prefix and
// the first counter value the kind's scope does not use), the set, key-element
// and string name generators, object ids for new and copied entities, and the
// values of QV menu items. No counter survives a call.
#include <cstdio>
#include <cstring>

#include "pontal/db/aeutils.h"
#include "pontal/db/kyeltdb.h"
#include "pontal/db/statedb.h"
#include "pontal/db/travers.h"
#include "pontal/uiapi.h"
#include "pontal/db/appgendb.h"
#include "pontal/db/wgtutil.h"

namespace {

constexpr const char *kSource = "aeutils";

int32_t gInternalCopy = 0;

struct Prefix {
  EntType kind;
  const char *prefix;
};

constexpr Prefix kPrefixes[] = {
    {KIND_SET, "SE"},          {KIND_WINDOW, "WN"},        {KIND_PANEL, "PN"},        {KIND_SPANL, "SP"},
    {KIND_QVMENUAREA, "MA"},   {KIND_QVMENUITEM, "IT"},    {KIND_PROPERTYSHEET, "PS"}, {KIND_PROPERTYPAGE, "PP"},
    {KIND_TEXTBUTTON, "TB"},   {KIND_TEXTAREA, "TA"},      {KIND_TEXTEDIT, "TE"},     {KIND_LISTBOX, "LB"},
    {KIND_SCROLLBAR, "SB"},    {KIND_MENUROOT, "MR"},      {KIND_CHOICEBOX, "CB"},    {KIND_SLIDER, "SL"},
    {KIND_ICONAREA, "IA"},     {KIND_DRAWAREA, "DA"},      {KIND_MENUITEM, "MI"},     {KIND_MSEP, "MS"},
    {KIND_PUMENU, "PU"},       {KIND_TREEVIEW, "TV"},      {KIND_SPLITTER, "SR"},     {KIND_DOCKSERVER, "DS"},
    {KIND_TOOLBAR, "TL"},
};

const char *PrefixOf(EntType kind) {
  for (const Prefix &p : kPrefixes)
    if (p.kind == kind) return p.prefix;
  return nullptr;
}

bool IsControlKind(EntType kind) { return kind >= KIND_TEXTBUTTON && kind <= KIND_TOOLBAR; }

// Whether an entity of a chain has the short part candidate (and, when kind is
// not 0, that kind).
bool ChainUses(int32_t env, Entno first, EntType kind, const char *candidate) {
  for (Entno e = first; e != 0; e = DbNextSibling(env, e)) {
    const WgtRecord *hd = DbRecord(env, e);
    if (hd == nullptr) return false;
    if (kind != 0 && DbKind(env, e) != kind) continue;
    if (hd->name != nullptr && strcmp(WgtName(hd->name), candidate) == 0) return true;
  }
  return false;
}

Entno FirstPanelOf(int32_t env, Entno owner) {
  if (const auto *w = DbRecOfKind<WindowRec>(env, owner, KIND_WINDOW)) return w->firstPanel;
  if (const auto *p = DbRecOfKind<PropertyPageRec>(env, owner, KIND_PROPERTYPAGE)) return p->firstPanel;
  return 0;
}

// Panels: within the first window or property sheet above the parent.
bool PanelUsed(int32_t env, Entno parent, const char *candidate) {
  const EntDB *db = DbEnv(env);
  Entno up = parent;
  for (uint32_t steps = 0; up != 0 && steps <= db->highest; ++steps) {
    const EntType kind = DbKind(env, up);
    if (kind == KIND_WINDOW) return ChainUses(env, FirstPanelOf(env, up), 0, candidate);
    if (kind == KIND_PROPERTYSHEET) {
      for (Entno page = DbRecOfKind<PropertySheetRec>(env, up, kind)->firstPage; page != 0; page = DbNextSibling(env, page))
        if (ChainUses(env, FirstPanelOf(env, page), 0, candidate)) return true;
      return false;
    }
    const WgtRecord *hd = DbRecord(env, up);
    if (hd == nullptr) return false;
    up = hd->parent;
  }
  return false;
}

bool SheetUsed(int32_t env, const WindowRec *w, const char *candidate) {
  if (ChainUses(env, w->firstPropertySheet, 0, candidate)) return true;
  for (Entno p = w->firstPanel; p != 0; p = DbNextSibling(env, p))
    if (const auto *panel = DbRecOfKind<PanelRec>(env, p, KIND_PANEL))
      if (ChainUses(env, panel->firstPropertySheet, 0, candidate)) return true;
  return false;
}

bool PagesOfSheetsUse(int32_t env, Entno firstSheet, const char *candidate) {
  for (Entno s = firstSheet; s != 0; s = DbNextSibling(env, s))
    if (const auto *sheet = DbRecOfKind<PropertySheetRec>(env, s, KIND_PROPERTYSHEET))
      if (ChainUses(env, sheet->firstPage, 0, candidate)) return true;
  return false;
}

bool PageUsed(int32_t env, const WindowRec *w, const char *candidate) {
  if (PagesOfSheetsUse(env, w->firstPropertySheet, candidate)) return true;
  for (Entno p = w->firstPanel; p != 0; p = DbNextSibling(env, p))
    if (const auto *panel = DbRecOfKind<PanelRec>(env, p, KIND_PANEL))
      if (PagesOfSheetsUse(env, panel->firstPropertySheet, candidate)) return true;
  return false;
}

// Controls are unique per kind within their window, whatever holds them.
bool ControlUsed(int32_t env, const WindowRec *w, EntType kind, const char *candidate) {
  if (ChainUses(env, w->firstControl, kind, candidate)) return true;
  for (Entno p = w->firstPanel; p != 0; p = DbNextSibling(env, p))
    if (ChainUses(env, DbFirstControl(env, p), kind, candidate)) return true;
  for (Entno s = w->firstSPanl; s != 0; s = DbNextSibling(env, s))
    if (ChainUses(env, DbFirstControl(env, s), kind, candidate)) return true;
  for (Entno s = w->firstPropertySheet; s != 0; s = DbNextSibling(env, s)) {
    const auto *sheet = DbRecOfKind<PropertySheetRec>(env, s, KIND_PROPERTYSHEET);
    if (sheet == nullptr) break;
    for (Entno page = sheet->firstPage; page != 0; page = DbNextSibling(env, page)) {
      if (ChainUses(env, DbFirstControl(env, page), kind, candidate)) return true;
      for (Entno p = FirstPanelOf(env, page); p != 0; p = DbNextSibling(env, p))
        if (ChainUses(env, DbFirstControl(env, p), kind, candidate)) return true;
    }
  }
  return false;
}

// Whether the candidate short part is taken in the scope of a new entity of
// kind under parent.
bool Taken(int32_t env, EntType kind, Entno parent, const char *candidate) {
  if (kind == KIND_WINDOW) return FindWinByName(env, candidate) != 0;
  if (kind == KIND_PANEL) return PanelUsed(env, parent, candidate);
  if (kind == KIND_QVMENUITEM) {
    const auto *menu = DbRecOfKind<QVMenuRec>(env, parent, KIND_QVMENU);
    return menu != nullptr && ChainUses(env, menu->firstItem, 0, candidate);
  }
  if (kind == KIND_SET) {
    Entno from = parent;
    if (const auto *set = DbRecOfKind<SetRec>(env, parent, KIND_SET)) from = set->owner;
    else if (!IsControlKind(DbKind(env, parent))) from = 0;
    const Entno window = DbWindowAtOrAbove(env, from);
    return FindSetByNameByWin(env, candidate, window) != 0;
  }
  if (kind == KIND_MENUITEM || kind == KIND_MSEP) {
    const auto *set = DbRecOfKind<SetRec>(env, parent, KIND_SET);
    const Entno window = DbWindowAtOrAbove(env, set != nullptr ? set->owner : 0);
    return FindMItemByNameByWin(env, candidate, window) != 0;
  }
  const auto *w = DbRecOfKind<WindowRec>(env, DbWindowAtOrAbove(env, parent), KIND_WINDOW);
  if (w == nullptr) return false;
  switch (kind) {
    case KIND_SPANL: return ChainUses(env, w->firstSPanl, 0, candidate);
    case KIND_QVMENUAREA: return ChainUses(env, w->firstQVMenuArea, 0, candidate);
    case KIND_PROPERTYSHEET: return SheetUsed(env, w, candidate);
    case KIND_PROPERTYPAGE: return PageUsed(env, w, candidate);
    default: return IsControlKind(kind) && ControlUsed(env, w, kind, candidate);
  }
}

void Compose(char *buffer, const char *parentName, const char *shortPart) {
  if (parentName == nullptr) snprintf(buffer, DB_NAME_MAX, "%s", shortPart);
  else snprintf(buffer, DB_NAME_MAX, "%s_%s", parentName, shortPart);
}

}  // namespace

void DbSetInternalCopy(int32_t on) { gInternalCopy = on; }
int32_t DbGetInternalCopy(void) { return gInternalCopy; }

void GetNewWgtName(int32_t env, EntType kind, Entno parent, char *buffer) {
  if (buffer == nullptr) return;
  if (gInternalCopy != 0) {
    snprintf(buffer, DB_NAME_MAX, "%s", "WGT_INT");
    return;
  }
  char candidate[32] = "";
  const char *prefix = PrefixOf(kind);
  if (prefix != nullptr) {
    const bool fixed = kind == KIND_PANEL && DbKind(env, parent) == KIND_QVMENU;
    // Every counter value is tried at most once, so a full scope ends the
    // search with the last value instead of looping.
    for (uint32_t n = 1; n <= 0xFFFF; ++n) {
      snprintf(candidate, sizeof candidate, "%s%hu", prefix, static_cast<unsigned short>(n));
      if (fixed || !Taken(env, kind, parent, candidate)) break;
    }
  }
  if (parent == 0) {
    Compose(buffer, nullptr, candidate);
    return;
  }
  const WgtRecord *hd = DbRecord(env, parent);
  if (hd == nullptr || hd->name == nullptr) {
    RecordError(env, 5, kSource, __LINE__, DbKind(env, parent));
    return;
  }
  Compose(buffer, hd->name, candidate);
}

char *GetNewSetName(int32_t env, char *buffer) {
  if (buffer == nullptr) return nullptr;
  if (gInternalCopy != 0) {
    snprintf(buffer, DB_NAME_MAX, "%s", "SET_INT");
    return buffer;
  }
  for (uint32_t n = 1; n <= 0xFFFF; ++n) {
    snprintf(buffer, DB_NAME_MAX, "SETNAME_%hu", static_cast<unsigned short>(n));
    if (FindSetByName(env, buffer) == 0) break;
  }
  return buffer;
}

char *GetNewKyEltName(int32_t env, uint32_t resFileId, char *buffer) {
  if (buffer == nullptr) return nullptr;
  for (uint32_t n = 1; n <= 0xFFFF; ++n) {
    snprintf(buffer, DB_NAME_MAX, "%s%hu", "KYELT", static_cast<unsigned short>(n));
    if (LookupKyEltByName(env, resFileId, buffer) == 0) break;
  }
  return buffer;
}

char *GetNewStringName(int32_t env, uint32_t resFileId, char *buffer) {
  if (buffer == nullptr) return nullptr;
  if (gInternalCopy != 0) {
    snprintf(buffer, DB_NAME_MAX, "%s", "ST_INT");
    return buffer;
  }
  for (int32_t n = 1; n > 0; ++n) {
    snprintf(buffer, DB_NAME_MAX, "%s%d", "ST", n);
    if (LookupStringByName(env, resFileId, buffer) == nullptr) break;
  }
  return buffer;
}

uint32_t DbAssignNewWgtId(int32_t env, uint32_t resFileId, Entno source, Entno entity) {
  WgtRecord *hd = DbRecord(env, entity);
  if (source != 0 && entity != 0 && DbKind(env, source) != KIND_WINDOW && hd != nullptr) {
    const Entno entityWindow = DbGetWgtWinId(env, entity);
    if (entityWindow != 0) {
      const Entno sourceWindow = DbGetWgtWinId(env, source);
      const WgtRecord *src = DbRecord(env, source);
      if (sourceWindow != 0 && sourceWindow != entityWindow && src != nullptr) {
        hd->objectId = src->objectId;
        return hd->objectId;
      }
    }
  }
  const uint32_t id = GetNewWgtId(env, resFileId, entity);
  if (hd != nullptr) {
    hd->resFileId = resFileId;
    hd->objectId = id;
  }
  return id;
}

uint32_t GetNewWgtId(int32_t env, uint32_t resFileId, Entno entity) {
  const EntType kind = DbKind(env, entity);
  if (entity == 0 || kind == 0) {
    RecordError(env, 1, kSource, __LINE__, entity);
    return 0xFFFFFFFFu;
  }
  uint32_t n = 1;
  if (kind == KIND_WINDOW) {
    while (UIP_FindWinById(env, resFileId, n) != -1) ++n;
  } else if (kind == KIND_QVMENUGROUP || kind == KIND_QVMENU || kind == KIND_QVMENUITEM) {
    while (FindQVSiblingById(env, entity, n) != -1) ++n;
  } else {
    const Entno window = DbGetWgtWinId(env, entity);
    if (window == 0) return 0;
    while (UIP_FindObjectByWin(env, window, n) != -1) ++n;
  }
  return n;
}

int32_t DbFindByValue(int32_t env, Entno item, uint32_t value) {
  const auto *rec = DbRecOfKind<QVMenuItemRec>(env, item, KIND_QVMENUITEM);
  if (rec == nullptr || rec->hd.parent == 0) return -1;
  const auto *menu = DbRecOfKind<QVMenuRec>(env, rec->hd.parent, KIND_QVMENU);
  if (menu == nullptr) return -1;
  for (Entno e = menu->firstItem; e != 0; e = DbNextSibling(env, e)) {
    const auto *other = DbRecOfKind<QVMenuItemRec>(env, e, KIND_QVMENUITEM);
    if (other == nullptr) break;
    if (other->value == value) return e;
  }
  return -1;
}

uint32_t DbGetNewValue(int32_t env, Entno item) {
  if (DbKind(env, item) != KIND_QVMENUITEM) return 0;
  uint32_t v = 1;
  while (DbFindByValue(env, item, v) != -1) ++v;
  return v;
}

int32_t DbAssignNewValue(int32_t env, Entno item) {
  if (auto *rec = DbRecOfKind<QVMenuItemRec>(env, item, KIND_QVMENUITEM)) rec->value = DbGetNewValue(env, item);
  return 0;
}
