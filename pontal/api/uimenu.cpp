// Run-time menu items and pop-up menus (see pontal/uimenu.h): the entries
// are made as a resource file makes them, named, given object ids and,
// when their menu has a native menu, inserted into it.
#include "pontal/uimenu.h"

#include <cstring>

#include "platform/winuser.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/errordb.h"
#include "pontal/db/sets.h"
#include "pontal/db/statedb.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/db/wgtutil.h"
#include "pontal/win32/w32menu.h"
#include "pontal/win32/wgtgen.h"

namespace {

constexpr int32_t kEnv = 1;
constexpr char kSource[] = "uimenu";
enum { kErrBadId = 2, kErrInvalid = 33, kErrPosition = 38, kErrMissing = 40 };

bool InRange(int32_t env, intptr_t id) {
  const EntDB *db = DbEnv(env);
  return db != nullptr && id >= 1 && id <= db->highest;
}

// The set a new entry goes into, after the checks every create makes: 0
// with the error recorded.
Entno TargetSet(intptr_t set, intptr_t position, int line) {
  if (set < 1) {
    RecordError(kEnv, kErrInvalid, kSource, line, set);
    return 0;
  }
  const auto *rec = InRange(kEnv, set) ? DbRecOfKind<SetRec>(kEnv, static_cast<Entno>(set), KIND_SET) : nullptr;
  if (rec == nullptr) {
    RecordError(kEnv, kErrBadId, kSource, line, set);
    return 0;
  }
  if (position < 1 || position > rec->memberCount + 1) {
    RecordError(kEnv, kErrPosition, kSource, line, position);
    return 0;
  }
  return static_cast<Entno>(set);
}

// The new entry placed in its set at position, with its object id.
void PlaceEntry(Entno set, Entno entry, intptr_t position) {
  DbReAddSet(kEnv, set, static_cast<uint16_t>(position), 1, entry);
  if (WgtRecord *rec = DbRecord(kEnv, entry)) rec->parent = set;
  DbAssignNewWgtId(kEnv, DbRecord(kEnv, set)->resFileId, 0, entry);
}

bool HasNativeMenu(Entno set) {
  const WgtRecord *rec = DbRecord(kEnv, set);
  return rec != nullptr && rec->handle != nullptr;
}

}  // namespace

int32_t UI_uiapi_CreateMenuItem(MenuItemDesc *desc) {
  if (desc == nullptr) {
    RecordError(kEnv, kErrMissing, kSource, __LINE__, 0);
    return -1;
  }
  const Entno set = TargetSet(desc->set, desc->position, __LINE__);
  if (set == 0) return -1;
  const WgtRecord *setRec = DbRecord(kEnv, set);
  char name[DB_NAME_MAX] = "";
  GetNewWgtName(kEnv, KIND_MENUITEM, set, name);
  StringRecord *label = nullptr;
  if (desc->label != nullptr && desc->label[0] != '\0')
    label = DbLogString(kEnv, desc->label, 1, 0, nullptr, setRec->resFileId);
  StdEnv std{};
  GetDefaultStdEnv(KIND_MENUITEM, &std);
  const auto checkMark = static_cast<uint16_t>(desc->checkMark);
  const Entno item = DbAddMenuItem(kEnv, setRec->window, set, name, 0, label, 1, checkMark, 0, 0, 0, 0, nullptr,
                                   nullptr, nullptr, &std);
  if (item == 0) {
    RecordError(kEnv, kErrBadId, kSource, __LINE__, desc->set);
    return -1;
  }
  desc->item = item;
  PlaceEntry(set, item, desc->position);
  if (HasNativeMenu(set)) {
    const int32_t place = desc->menuBar != 0 ? MENU_FLAG_BAR : MENU_FLAG_PULLDOWN;
    DbGenMenuItem(kEnv, item, set, GetMenuItemPosition(kEnv, item), place);
  }
  if (desc->menuBar == 1) {
    const WgtRecord *window = DbRecordOf(kEnv, DbGetWgtWinId(kEnv, item), KIND_WINDOW);
    if (window != nullptr && window->handle != nullptr) DrawMenuBar(static_cast<HWND>(window->handle));
  }
  return 0;
}

int32_t UI_uiapi_CreateMenuSeparator(MenuSeparatorDesc *desc) {
  if (desc == nullptr) {
    RecordError(kEnv, kErrMissing, kSource, __LINE__, 0);
    return -1;
  }
  const Entno set = TargetSet(desc->set, desc->position, __LINE__);
  if (set == 0) return -1;
  char name[DB_NAME_MAX] = "";
  GetNewWgtName(kEnv, KIND_MSEP, set, name);
  StdEnv std{};
  GetDefaultStdEnv(KIND_MSEP, &std);
  const Entno separator = DbAddMSep(kEnv, DbRecord(kEnv, set)->window, set, name, 0, 0, &std);
  if (separator == 0) {
    RecordError(kEnv, kErrBadId, kSource, __LINE__, desc->set);
    return -1;
  }
  desc->separator = separator;
  PlaceEntry(set, separator, desc->position);
  if (HasNativeMenu(set)) {
    // A separator of a bar's top level stays a bar separator.
    const int32_t place = DbRecord(kEnv, set)->flags == MENU_FLAG_BAR ? MENU_FLAG_BAR : MENU_FLAG_PULLDOWN;
    DbGenMSep(kEnv, separator, set, static_cast<int32_t>(desc->position - 1), place);
  }
  return 0;
}

namespace {

// A descriptor's text word.
const char *TextOf(uintptr_t word) { return reinterpret_cast<const char *>(word); }

StringRecord *LogLabel(const char *text, uint32_t resFileId) {
  if (text == nullptr || text[0] == '\0') return nullptr;
  return DbLogString(kEnv, text, 1, 0, nullptr, resFileId);
}

// One QV menu of a group description with its items; the object numbers
// come from the block's resource file.
void MakeQVMenu(Entno window, Entno group, uint32_t resFileId, uintptr_t *menu) {
  StdEnv std{};
  GetDefaultStdEnv(KIND_QVMENU, &std);
  const Entno made = DbAddQVMenu(kEnv, window, group, TextOf(menu[7]), nullptr, static_cast<uint32_t>(menu[1]),
                                 static_cast<uint32_t>(menu[0]), static_cast<uint32_t>(menu[3]),
                                 static_cast<uint32_t>(menu[4]), static_cast<uint32_t>(menu[5]), 0, &std);
  if (made == 0) return;
  menu[6] = DbAssignNewWgtId(kEnv, resFileId, 0, made);
  const auto count = static_cast<int32_t>(menu[8]);
  for (int32_t i = 0; i < count; ++i) {
    uintptr_t *item = menu + UI_QVITEM_FIRST_WORD + i * UI_QVITEM_WORDS;
    GetDefaultStdEnv(KIND_QVMENUITEM, &std);
    const Entno entry = DbAddQVMenuItem(kEnv, window, made, TextOf(item[5]), LogLabel(TextOf(item[4]), resFileId),
                                        static_cast<uint32_t>(item[1]), static_cast<int32_t>(item[6]), &std);
    if (entry == 0) continue;
    item[0] = entry;
    item[2] = DbAssignNewWgtId(kEnv, resFileId, 0, entry);
  }
}

}  // namespace

int32_t UI_uiapi_CreateQVMenuItem(QVMenuItemDesc *desc) {
  if (desc == nullptr) {
    RecordError(kEnv, kErrMissing, kSource, __LINE__, 0);
    return -1;
  }
  if (desc->menu < 1) {
    RecordError(kEnv, kErrInvalid, kSource, __LINE__, desc->menu);
    return -1;
  }
  const auto *menu = InRange(kEnv, desc->menu)
                         ? DbRecOfKind<QVMenuRec>(kEnv, static_cast<Entno>(desc->menu), KIND_QVMENU)
                         : nullptr;
  if (menu == nullptr) {
    RecordError(kEnv, kErrBadId, kSource, __LINE__, desc->menu);
    return -1;
  }
  const auto menuSlot = static_cast<Entno>(desc->menu);
  desc->name[sizeof desc->name - 1] = '\0';
  if (desc->name[0] == '\0') {
    char name[DB_NAME_MAX] = "";
    GetNewWgtName(kEnv, KIND_QVMENUITEM, menuSlot, name);
    std::strncpy(desc->name, name, sizeof desc->name - 1);
  }
  const Entno window = menu->hd.window;
  StdEnv std{};
  GetDefaultStdEnv(KIND_QVMENUITEM, &std);
  const Entno item = DbAddQVMenuItem(kEnv, window, menuSlot, desc->name, LogLabel(desc->label, menu->hd.resFileId),
                                     0, static_cast<int32_t>(desc->link), &std);
  if (item == 0) {
    RecordError(kEnv, kErrBadId, kSource, __LINE__, desc->menu);
    return -1;
  }
  desc->item = item;
  DbAssignNewValue(kEnv, item);
  auto *rec = DbRecOfKind<QVMenuItemRec>(kEnv, item, KIND_QVMENUITEM);
  rec->hd.objectId = rec->value;
  menu = DbRecOfKind<QVMenuRec>(kEnv, menuSlot, KIND_QVMENU);
  if (menu != nullptr && menu->areaLink != 0) {
    rec->areaLink = menu->areaLink;
    DbGenQVMenuItem(kEnv, item);
  }
  return 0;
}

int32_t UI_uiapi_CreateQVMenuGroup(QVMenuGroupDesc *desc) {
  const char *name = desc != nullptr ? TextOf(desc->head[1]) : nullptr;
  if (name == nullptr || name[0] == '\0') {
    RecordError(kEnv, kErrMissing, kSource, __LINE__, 0);
    return -1;
  }
  const intptr_t block = static_cast<intptr_t>(desc->head[0]);
  const EntType kind = InRange(kEnv, block) ? DbKind(kEnv, static_cast<Entno>(block)) : 0;
  const WgtRecord *blockRec = kind == KIND_QVBLOCK || kind == KIND_QVSYSBLOCK
                                  ? DbRecord(kEnv, static_cast<Entno>(block))
                                  : nullptr;
  if (blockRec == nullptr) {
    RecordError(kEnv, kErrBadId, kSource, __LINE__, block);
    return -1;
  }
  const auto menus = static_cast<int32_t>(desc->head[6]);
  // Every count is checked before anything is made.
  for (int32_t m = 0; m < menus; ++m) {
    const uintptr_t items = UI_QVGroupMenu(desc, m)[8];
    if (items > UI_QVMENU_MAX_ITEMS) {
      RecordError(kEnv, kErrInvalid, kSource, __LINE__, static_cast<int64_t>(items));
      return -1;
    }
  }
  const Entno window = blockRec->window;
  const uint32_t resFileId = blockRec->resFileId;
  StdEnv std{};
  GetDefaultStdEnv(KIND_QVMENUGROUP, &std);
  const Entno group = DbAddQVMenuGroup(kEnv, window, static_cast<Entno>(block), name, TextOf(desc->head[2]),
                                       static_cast<uint32_t>(desc->head[5]), 0, &std);
  if (group == 0) {
    RecordError(kEnv, kErrBadId, kSource, __LINE__, block);
    return -1;
  }
  desc->head[3] = group;
  desc->head[4] = DbAssignNewWgtId(kEnv, resFileId, 0, group);
  GetDefaultStdEnv(KIND_QVLEVEL, &std);
  const auto n8 = static_cast<uint32_t>(desc->head[8]), n9 = static_cast<uint32_t>(desc->head[9]),
             n10 = static_cast<uint32_t>(desc->head[10]);
  if (const Entno level = DbAddQVLevel(kEnv, window, group, nullptr, n8, n9, n10, n9, n10, 0, &std))
    if (WgtRecord *rec = DbRecord(kEnv, level)) rec->resFileId = resFileId;
  for (int32_t m = 0; m < menus; ++m)
    if (UI_QVGroupMenu(desc, m)[1] == 0) MakeQVMenu(window, group, resFileId, UI_QVGroupMenu(desc, m));
  for (int32_t m = menus - 1; m >= 0; --m)
    if (UI_QVGroupMenu(desc, m)[1] == 1) MakeQVMenu(window, group, resFileId, UI_QVGroupMenu(desc, m));
  return 0;
}

int32_t UI_uiapi_GetMenuItemPos(int32_t entry, int32_t *position) {
  const EntType kind = InRange(kEnv, entry) ? DbKind(kEnv, static_cast<Entno>(entry)) : 0;
  if (kind != KIND_MENUITEM && kind != KIND_MSEP) {
    RecordError(kEnv, kErrBadId, kSource, __LINE__, entry);
    return -1;
  }
  if (position == nullptr) {
    RecordError(kEnv, kErrMissing, kSource, __LINE__, entry);
    return -1;
  }
  const WgtRecord *rec = DbRecord(kEnv, static_cast<Entno>(entry));
  const auto *set = rec != nullptr ? DbRecOfKind<SetRec>(kEnv, rec->parent, KIND_SET) : nullptr;
  for (uint16_t i = 0; set != nullptr && i < set->memberCount; ++i) {
    if (set->members[i] != entry) continue;
    *position = i + 1;
    return 0;
  }
  return -1;
}

int32_t UIP_SetPopupMenuPos(int32_t env, int32_t root, int32_t entry) {
  if (!InRange(env, root) || !InRange(env, entry)) {
    RecordError(env, kErrBadId, kSource, __LINE__, InRange(env, root) ? entry : root);
    return -1;
  }
  const auto *rec = DbRecOfKind<MenuRootRec>(env, static_cast<Entno>(root), KIND_MENUROOT);
  auto *set = rec != nullptr ? DbRecOfKind<SetRec>(env, rec->set, KIND_SET) : nullptr;
  if (set == nullptr) return -1;
  set->currentEntry = static_cast<Entno>(entry);
  return 0;
}

int32_t UI_uiapi_SetPopupMenuPos(int32_t root, int32_t entry) { return UIP_SetPopupMenuPos(kEnv, root, entry); }

int32_t UI_uiapi_SetPopupTrackButton(int32_t root, int32_t button) {
  if (!InRange(kEnv, root) || DbKind(kEnv, static_cast<Entno>(root)) != KIND_MENUROOT) {
    RecordError(kEnv, kErrBadId, kSource, __LINE__, root);
    return -1;
  }
  const auto *rec = DbRecOfKind<MenuRootRec>(kEnv, static_cast<Entno>(root), KIND_MENUROOT);
  auto *set = rec != nullptr ? DbRecOfKind<SetRec>(kEnv, rec->set, KIND_SET) : nullptr;
  if (set == nullptr || set->hd.flags != MENU_FLAG_POPUP || (button != 1 && button != 3)) return -1;
  set->extraWord = static_cast<uint32_t>(button);
  return 0;
}

int32_t UI_uiapi_SetPopupOwner(int32_t root, int32_t owner) {
  if (!InRange(kEnv, root) || DbKind(kEnv, static_cast<Entno>(root)) != KIND_MENUROOT) {
    RecordError(kEnv, kErrBadId, kSource, __LINE__, root);
    return -1;
  }
  auto *rec = DbRecOfKind<MenuRootRec>(kEnv, static_cast<Entno>(root), KIND_MENUROOT);
  if (rec == nullptr) {
    RecordError(kEnv, kErrBadId, kSource, __LINE__, root);
    return -1;
  }
  rec->popupOwner = static_cast<uint32_t>(owner);
  return 0;
}
