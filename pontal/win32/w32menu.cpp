// Native menus of menu roots (see w32menu.h). A native entry's position is
// always counted over the visible members before it (GetMenuItemPosition):
// hidden members have no entry, so a member's index in its set is no
// position once an earlier one is hidden.
#include "pontal/win32/w32menu.h"

#include <string>
#include <unordered_map>

#include "platform/winuser.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/errordb.h"
#include "pontal/db/kyeltdb.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/db/wgtutil.h"
#include "pontal/win32/w32accel.h"
#include "pontal/win32/w32attr.h"
#include "pontal/win32/w32geom.h"
#include "pontal/win32/w32odraw.h"
#include "pontal/win32/w32tbar.h"
#include "pontal/win32/w32util.h"
#include "pontal/win32/wgtapply.h"
#include "pontal/win32/wgtgen.h"
#include "pontal/win32/wgtlookup.h"
#include "pontal/win32/xcompat.h"

namespace {

constexpr char kUnit[] = "wgtgen";
constexpr UINT kOwnerDrawPopup = MF_BYPOSITION | MF_POPUP | MF_OWNERDRAW;
constexpr uint16_t kCheckedBit = 2;
constexpr uint16_t kRightAlignedBit = 4;

// The process's menu state: whether the last DbGenMBar made a new bar (then
// every set gets a new pop-up, so a rebuilt bar never shares pop-ups with
// the old one), and the cascading item of every pop-up made here.
struct MenuState {
  uint16_t newBar = 1;
  std::unordered_map<HMENU, Entno> popups;
};

MenuState &State() {
  static MenuState state;
  return state;
}

HMENU MenuOf(const WgtRecord *rec) { return rec != nullptr ? static_cast<HMENU>(rec->handle) : nullptr; }

bool Visible(const WgtRecord *rec) { return rec != nullptr && rec->std.visibility == 0; }

bool FlatLook() { return UIP_win32_IsLookRevision(5) != 0; }

// The window a menu root belongs to: its parent when that is a window, else
// the window that owns it.
Entno RootWindow(int32_t env, Entno root) {
  const WgtRecord *rec = DbRecord(env, root);
  if (rec == nullptr) return 0;
  if (DbKind(env, rec->parent) == KIND_WINDOW) return rec->parent;
  return DbGetWgtWinId(env, root);
}

HWND NativeWindow(int32_t env, Entno window) {
  const WgtRecord *rec = DbRecordOf(env, window, KIND_WINDOW);
  return rec != nullptr ? static_cast<HWND>(rec->handle) : nullptr;
}

// The menu root that owns the set holding an entry (sub-menu sets name the
// root as their owner too).
const MenuRootRec *RootOfEntry(int32_t env, const WgtRecord *entry) {
  const auto *set = entry != nullptr ? DbRecOfKind<SetRec>(env, entry->parent, KIND_SET) : nullptr;
  return set != nullptr ? DbRecOfKind<MenuRootRec>(env, set->owner, KIND_MENUROOT) : nullptr;
}

Entno RootSlotOfEntry(int32_t env, const WgtRecord *entry) {
  const auto *set = entry != nullptr ? DbRecOfKind<SetRec>(env, entry->parent, KIND_SET) : nullptr;
  return set != nullptr && DbKind(env, set->owner) == KIND_MENUROOT ? set->owner : 0;
}

// The item of a parent set whose sub-menu set is sub: the set's cascading
// item when it is one, else the member at index.
Entno CascadingItem(int32_t env, const SetRec &sub, Entno parentSet, int32_t index) {
  const auto *item = DbRecOfKind<MenuItemRec>(env, sub.cascadingItem, KIND_MENUITEM);
  if (item != nullptr && item->hd.parent == parentSet) return sub.cascadingItem;
  const auto *parent = DbRecOfKind<SetRec>(env, parentSet, KIND_SET);
  if (parent == nullptr || index < 0 || index >= parent->memberCount) return 0;
  return parent->members[index];
}

std::string MenuText(HMENU menu, int32_t position) {
  char text[1024] = "";
  const int length = GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
  if (length < static_cast<int>(sizeof text) - 1) return text;
  // A longer text than the buffer holds is read again whole.
  std::string whole(static_cast<size_t>(length) + 1, '\0');
  GetMenuStringA(menu, static_cast<UINT>(position), whole.data(), length + 1, MF_BYPOSITION);
  whole.resize(static_cast<size_t>(length));
  return whole;
}

// A sub-menu's pop-up hooked under its item; owner is the set that holds the
// item (place 8) or the menu root of the bar (place 4).
void ShowSubMenu(int32_t env, const MenuItemRec &item, Entno parentSet, int32_t position) {
  if (item.submenuSet == 0) return;
  const int32_t place = item.hd.flags & MENU_FLAG_BAR ? MENU_FLAG_BAR : MENU_FLAG_PULLDOWN;
  const auto *sub = DbRecOfKind<SetRec>(env, item.submenuSet, KIND_SET);
  const Entno owner = place == MENU_FLAG_BAR ? (sub != nullptr ? sub->owner : 0) : parentSet;
  const Entno subSet = item.submenuSet;
  DbGenMenu(env, subSet, owner, position, place);
  DbGenMenuItems(env, subSet);
}

// The item's entry and its sub-menu made anew at its position.
void RebuildItem(int32_t env, Entno slot) {
  const auto *item = DbRecOfKind<MenuItemRec>(env, slot, KIND_MENUITEM);
  if (item == nullptr) return;
  const int32_t position = GetMenuItemPosition(env, slot);
  const Entno parentSet = item->hd.parent;
  const int32_t place = item->hd.flags & (MENU_FLAG_BAR | MENU_FLAG_PULLDOWN);
  if (item->hd.handle != nullptr) ReleaseWidget(env, slot, 0);
  DbGenMenuItem(env, slot, parentSet, position, place);
  item = DbRecOfKind<MenuItemRec>(env, slot, KIND_MENUITEM);
  if (item != nullptr && Visible(&item->hd)) ShowSubMenu(env, *item, parentSet, position);
}

void RedrawBarOf(int32_t env, Entno slot) {
  if (HWND window = NativeWindow(env, DbGetWgtWinId(env, slot))) DrawMenuBar(window);
}

}  // namespace

// ---- Building ----

void DbGenMenuRoot(int32_t env, Entno slot) {
  BuildMenuRootWgt(env, slot, nullptr);
  UIP_win32_EndFontChange(nullptr, 0);
}

void BuildMenuRootWgt(int32_t env, Entno root, int32_t *height) {
  auto *rec = DbRecOfKind<MenuRootRec>(env, root, KIND_MENUROOT);
  if (rec == nullptr) {
    RecordError(env, 2, kUnit, __LINE__, root);
    return;
  }
  rec->hd.genState = GEN_GENERATED;
  if (rec->hd.handle != nullptr) return;
  const uint16_t type = rec->type;
  const Entno setSlot = rec->set;
  if (DbRecOfKind<SetRec>(env, setSlot, KIND_SET) == nullptr) {
    RecordError(env, 2, kUnit, __LINE__, setSlot);
    return;
  }
  if (type == 0) {
    DbGenMBar(env, root);
    rec = DbRecOfKind<MenuRootRec>(env, root, KIND_MENUROOT);
    DbRecord(env, setSlot)->handle = rec->hd.handle;
  } else if (type == 1) {
    DbGenMenu(env, setSlot, root, 0, MENU_FLAG_POPUP);
    rec = DbRecOfKind<MenuRootRec>(env, root, KIND_MENUROOT);
    rec->hd.handle = DbRecord(env, setSlot)->handle;
  }
  auto *set = DbRecOfKind<SetRec>(env, setSlot, KIND_SET);
  set->owner = root;
  if (type > 1) return;  // no native menu for another type
  set->hd.flags = type == 0 ? MENU_FLAG_BAR : MENU_FLAG_POPUP;
  if (type == 1) {
    DbGenMenuItems(env, setSlot);
  } else {
    for (uint16_t i = 0; (set = DbRecOfKind<SetRec>(env, setSlot, KIND_SET)) != nullptr && i < set->memberCount; ++i) {
      const Entno member = set->members[i];
      if (DbKind(env, member) == KIND_MSEP) {
        DbGenMSep(env, member, setSlot, 0, MENU_FLAG_BAR);
        continue;
      }
      const int32_t position = GetMenuItemPosition(env, member);
      DbGenMenuItem(env, member, root, position, MENU_FLAG_BAR);
      const auto *item = DbRecOfKind<MenuItemRec>(env, member, KIND_MENUITEM);
      // A hidden item has no entry to hook a sub-menu under.
      if (item != nullptr && item->submenuSet != 0 && Visible(&item->hd)) {
        const Entno sub = item->submenuSet;
        DbGenMenu(env, sub, root, position, MENU_FLAG_BAR);
        DbGenMenuItems(env, sub);
      }
    }
  }
  rec = DbRecOfKind<MenuRootRec>(env, root, KIND_MENUROOT);
  if (rec == nullptr) return;
  const Entno windowSlot = RootWindow(env, root);
  HWND window = NativeWindow(env, windowSlot);
  if (type == 0) {
    const int32_t barHeight =
        UIP_xcompat_GetMenuBarHeight(window, 0) + (UIP_win32_GetOS() == UIP_OS_NT3 ? 1 : 0);
    if (window == nullptr) {
      if (height != nullptr) *height = barHeight;
    } else if (GetMenu(window) != nullptr) {
      SetMenu(window, MenuOf(&rec->hd));
    } else {
      int32_t box[4] = {0, 0, 0, 0};
      if (UIP_win32_GetResBox(window, box) == 0) {
        box[3] += barHeight;
        UIP_win32_SetResBox(window, box);
      }
      SetMenu(window, MenuOf(&rec->hd));
    }
  }
  if (window != nullptr) UIP_win32_AccelSetParent(MenuOf(DbRecord(env, setSlot)), window);
}

void DbGenMBar(int32_t env, Entno root) {
  auto *rec = DbRecOfKind<MenuRootRec>(env, root, KIND_MENUROOT);
  if (rec == nullptr) {
    RecordError(env, 2, kUnit, __LINE__, root);
    return;
  }
  State().newBar = 0;
  if (rec->hd.handle == nullptr) {
    rec->hd.handle = CreateMenu();
    State().newBar = 1;
  }
  rec->hd.genState = GEN_GENERATED;
}

void DbGenMenu(int32_t env, Entno setSlot, Entno owner, int32_t position, int32_t place) {
  auto *set = DbRecOfKind<SetRec>(env, setSlot, KIND_SET);
  if (set == nullptr) {
    RecordError(env, 2, kUnit, __LINE__, setSlot);
    return;
  }
  if (set->hd.handle == nullptr || State().newBar == 1) {
    HMENU popup = CreatePopupMenu();
    set->hd.handle = popup;
    if (popup != nullptr) State().popups[popup] = set->cascadingItem;
  }
  set->hd.genState = GEN_GENERATED;
  HMENU popup = MenuOf(&set->hd);
  if ((place & MENU_FLAG_BAR) != 0) {
    set->hd.flags = MENU_FLAG_PULLDOWN;
    const auto *root = DbRecOfKind<MenuRootRec>(env, owner, KIND_MENUROOT);
    const auto *rootSet = root != nullptr ? DbRecOfKind<SetRec>(env, root->set, KIND_SET) : nullptr;
    if (rootSet != nullptr) set->owner = rootSet->owner;
    HMENU bar = MenuOf(root != nullptr ? &root->hd : nullptr);
    if (bar == nullptr) return;
    const std::string text = MenuText(bar, position);
    UINT flags = MF_BYPOSITION | MF_POPUP;
    const auto *item = DbRecOfKind<MenuItemRec>(env, CascadingItem(env, *set, root->set, position), KIND_MENUITEM);
    if (item != nullptr && (item->checkState & kRightAlignedBit) != 0) flags |= MF_RIGHTJUSTIFY;
    ModifyMenuA(bar, static_cast<UINT>(position), flags, reinterpret_cast<UINT_PTR>(popup), text.c_str());
  } else if ((place & MENU_FLAG_PULLDOWN) != 0) {
    set->hd.flags = MENU_FLAG_PULLDOWN;
    const auto *parent = DbRecOfKind<SetRec>(env, owner, KIND_SET);
    if (parent == nullptr) return;
    set->owner = parent->owner;
    const Entno itemSlot = CascadingItem(env, *set, owner, position);
    auto *item = DbRecOfKind<MenuItemRec>(env, itemSlot, KIND_MENUITEM);
    HMENU menu = MenuOf(&parent->hd);
    if (item == nullptr || menu == nullptr) return;
    const int32_t p = GetMenuItemPosition(env, itemSlot);
    if (FlatLook()) {
      ModifyMenuA(menu, static_cast<UINT>(p), kOwnerDrawPopup, reinterpret_cast<UINT_PTR>(popup),
                  reinterpret_cast<LPCSTR>(item));
    } else {
      const std::string text = MenuText(menu, p);
      ModifyMenuA(menu, static_cast<UINT>(p), MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(popup),
                  text.c_str());
    }
  } else if ((place & MENU_FLAG_POPUP) != 0) {
    set->hd.flags = MENU_FLAG_POPUP;
    set->owner = owner;
  }
}

void DbGenMenuItem(int32_t env, Entno slot, Entno parent, int32_t position, int32_t place) {
  auto *item = DbRecOfKind<MenuItemRec>(env, slot, KIND_MENUITEM);
  if (item == nullptr) {
    RecordError(env, 2, kUnit, __LINE__, slot);
    return;
  }
  const std::string label = GetMenuItemLabel(env, slot);
  item->hd.flags = static_cast<uint8_t>(place);
  const bool visible = Visible(&item->hd);
  const WgtRecord *parentRec = DbRecord(env, parent);
  HMENU menu = MenuOf(parentRec);
  const auto id = static_cast<UINT_PTR>(slot);
  if ((place & MENU_FLAG_BAR) != 0 && visible) {
    // Bar items are never owner-drawn; a right-aligned one starts the
    // bar's right-hand part.
    const UINT right = (item->checkState & kRightAlignedBit) != 0 ? MF_RIGHTJUSTIFY : 0;
    if (position >= GetMenuItemCount(menu) || position < 0)
      AppendMenuA(menu, MF_STRING | right, id, label.c_str());
    else
      InsertMenuA(menu, static_cast<UINT>(position), MF_BYPOSITION | MF_STRING | right, id, label.c_str());
    item->hd.handle = menu;
  } else if ((place & MENU_FLAG_PULLDOWN) != 0 && visible) {
    const bool flat = FlatLook();
    const UINT kind = flat ? MF_OWNERDRAW : MF_STRING;
    const LPCSTR data = flat ? reinterpret_cast<LPCSTR>(item) : label.c_str();
    if (position >= GetMenuItemCount(menu) || position < 0)
      AppendMenuA(menu, kind, id, data);
    else
      InsertMenuA(menu, static_cast<UINT>(position), MF_BYPOSITION | kind, id, data);
    item->hd.handle = menu;
    SetActivityResource(env, slot);
    SetAcceleratorResource(env, slot);
  }
  SetColorResource(env, slot, UIP_APPLY_FG);
  UIP_wgtgen_MenuEnabled(env, slot);
  SetCheckedResource(env, slot);
  if (WgtRecord *rec = DbRecordOf(env, slot, KIND_MENUITEM)) rec->genState = GEN_MENU_ENTRY;
}

void DbGenMSep(int32_t env, Entno slot, Entno setSlot, int32_t, int32_t place) {
  WgtRecord *rec = DbRecordOf(env, slot, KIND_MSEP);
  if (rec == nullptr) {
    RecordError(env, 2, kUnit, __LINE__, slot);
    return;
  }
  rec->flags = static_cast<uint8_t>(place);
  const int32_t p = GetMenuItemPosition(env, slot);
  HMENU menu = MenuOf(DbRecordOf(env, setSlot, KIND_SET));
  if (Visible(rec) && menu != nullptr) {
    const auto id = static_cast<UINT_PTR>(slot);
    if (p < 0 || p >= GetMenuItemCount(menu))
      AppendMenuA(menu, MF_SEPARATOR, id, nullptr);
    else
      InsertMenuA(menu, static_cast<UINT>(p), MF_BYPOSITION | MF_SEPARATOR, id, nullptr);
  }
  rec->handle = menu;
  rec->genState = GEN_MENU_ENTRY;
}

void DbGenMenuItems(int32_t env, Entno setSlot) {
  for (uint16_t i = 0;; ++i) {
    const auto *set = DbRecOfKind<SetRec>(env, setSlot, KIND_SET);
    if (set == nullptr || i >= set->memberCount) return;
    const Entno member = set->members[i];
    if (DbKind(env, member) == KIND_MSEP) {
      DbGenMSep(env, member, setSlot, i, MENU_FLAG_PULLDOWN);
      continue;
    }
    DbGenMenuItem(env, member, setSlot, GetMenuItemPosition(env, member), MENU_FLAG_PULLDOWN);
    DbGenSubMenu(env, member, setSlot, i);
  }
}

void DbGenSubMenu(int32_t env, Entno itemSlot, Entno setSlot, int32_t index) {
  const auto *item = DbRecOfKind<MenuItemRec>(env, itemSlot, KIND_MENUITEM);
  // A hidden item has no entry to hook a sub-menu under.
  if (item == nullptr || item->submenuSet == 0 || !Visible(&item->hd)) return;
  const Entno sub = item->submenuSet;
  DbGenMenu(env, sub, setSlot, index, MENU_FLAG_PULLDOWN);
  DbGenMenuItems(env, sub);
}

int32_t GetMenuItemPosition(int32_t env, Entno slot) {
  if (slot == 0) return 0;
  const EntType kind = DbKind(env, slot);
  if (kind != KIND_MENUITEM && kind != KIND_MSEP) return -1;
  const WgtRecord *rec = DbRecord(env, slot);
  const auto *set = rec != nullptr ? DbRecOfKind<SetRec>(env, rec->parent, KIND_SET) : nullptr;
  if (set == nullptr) return -1;
  int32_t position = 0;
  bool found = false;
  for (uint16_t i = 0; i < set->memberCount; ++i) {
    if (set->members[i] == slot) {
      found = true;
      break;
    }
    if (Visible(DbRecord(env, set->members[i]))) ++position;
  }
  if (!found) return -1;
  HMENU menu = MenuOf(rec);
  if ((rec->flags & MENU_FLAG_BAR) != 0 && menu != nullptr && GetMenuItemCount(menu) > set->memberCount) ++position;
  return position;
}

std::string GetMenuItemLabel(int32_t env, Entno slot) {
  std::string text;
  const auto *item = DbRecOfKind<MenuItemRec>(env, slot, KIND_MENUITEM);
  if (item == nullptr) return text;
  if (item->label != nullptr && item->label->text != nullptr) text = item->label->text;
  if ((item->hd.flags & MENU_FLAG_BAR) == 0 && item->accelLabel != nullptr && item->accelLabel->text != nullptr) {
    text += '\t';
    text += item->accelLabel->text;
  }
  return text;
}

void GetWindowMenuRoot(int32_t env, Entno window, HMENU *menu, int32_t *height) {
  const auto *w = DbRecOfKind<WindowRec>(env, window, KIND_WINDOW);
  for (Entno c = w != nullptr ? w->firstControl : 0; c != 0; c = DbNextSibling(env, c)) {
    const auto *root = DbRecOfKind<MenuRootRec>(env, c, KIND_MENUROOT);
    if (root == nullptr) continue;
    const Entno set = root->set;
    BuildMenuRootWgt(env, c, height);
    if (menu != nullptr) *menu = MenuOf(DbRecord(env, set));
    return;
  }
}

Entno UIP_wgtgen_get_wgt_from_popup(HMENU menu) {
  const auto &popups = State().popups;
  const auto found = popups.find(menu);
  if (menu == nullptr || found == popups.end()) return 0;
  // The table keeps every pop-up ever made; an item deleted since (or one
  // whose sub-menu was made anew) no longer answers for it.
  const Entno item = found->second;
  for (int32_t env = 1; env <= kMaxEnv; ++env) {
    const auto *rec = DbEnv(env) != nullptr ? DbRecOfKind<MenuItemRec>(env, item, KIND_MENUITEM) : nullptr;
    const WgtRecord *sub = rec != nullptr ? DbRecord(env, rec->submenuSet) : nullptr;
    if (sub != nullptr && sub->handle == menu) return item;
  }
  return 0;
}

void UIP_wgtgen_ResetMenus() {
  State().popups.clear();
  State().newBar = 1;
}

// ---- Appliers ----

int32_t SetCheckedResource(int32_t env, Entno slot) {
  const auto *item = slot != 0 ? DbRecOfKind<MenuItemRec>(env, slot, KIND_MENUITEM) : nullptr;
  if (item != nullptr && env == 1) UIP_win32_UpdateToolbarItems(slot);
  if (item == nullptr || item->hd.handle == nullptr || (item->hd.flags & MENU_FLAG_PULLDOWN) == 0) return 0;
  if (!Visible(&item->hd)) return 0;
  HMENU menu = MenuOf(&item->hd);
  const uint32_t mode = UIP_wgtgen_Value(env, RESVALS_CHECK_MARKS, item->checkMarkKind);
  if (mode == 2) {
    CheckMenuItem(menu, slot, MF_BYCOMMAND | ((item->checkState & kCheckedBit) != 0 ? MF_CHECKED : MF_UNCHECKED));
  } else if (mode == 1) {
    const auto *set = DbRecOfKind<SetRec>(env, item->hd.parent, KIND_SET);
    for (uint16_t i = 0; set != nullptr && i < set->memberCount; ++i) {
      const Entno member = set->members[i];
      const auto *other = DbRecOfKind<MenuItemRec>(env, member, KIND_MENUITEM);
      // A hidden member has no entry; its position is its successor's.
      if (other == nullptr || !Visible(&other->hd)) continue;
      if (UIP_wgtgen_Value(env, RESVALS_CHECK_MARKS, other->checkMarkKind) != 1) continue;
      const UINT check = (other->checkState & kCheckedBit) != 0 ? MF_CHECKED : MF_UNCHECKED;
      CheckMenuItem(menu, static_cast<UINT>(GetMenuItemPosition(env, member)), MF_BYPOSITION | check);
    }
  }
  return 0;
}

int32_t SetRightAlignedResource(int32_t env, Entno slot) {
  const auto *item = slot != 0 ? DbRecOfKind<MenuItemRec>(env, slot, KIND_MENUITEM) : nullptr;
  if (item == nullptr || item->hd.handle == nullptr || (item->hd.flags & MENU_FLAG_BAR) == 0) return 0;
  if ((item->checkState & kRightAlignedBit) == 0 || !Visible(&item->hd)) return 0;
  RebuildItem(env, slot);
  RedrawBarOf(env, slot);
  return 0;
}

int32_t SetAcceleratorResource(int32_t env, Entno slot) {
  const auto *item = slot != 0 ? DbRecOfKind<MenuItemRec>(env, slot, KIND_MENUITEM) : nullptr;
  if (item == nullptr || item->hd.handle == nullptr || (item->hd.flags & MENU_FLAG_BAR) != 0) return 0;
  if (item->accelKey == 0 && item->accelMods == 0) {
    if (item->keyElement != 0) UIP_wgtgen_MenuKeyElt(env, slot);
    return 0;
  }
  const MenuRootRec *root = RootOfEntry(env, &item->hd);
  const uint32_t key = UIP_wgtgen_Value(env, RESVALS_ACCEL_KEYS, item->accelKey);
  const uint32_t modifiers = UIP_wgtgen_Value(env, RESVALS_ACCEL_MODIFIERS, item->accelMods);
  const char *ach = item->achLabel != nullptr ? item->achLabel->text : nullptr;
  const int32_t character = ach != nullptr ? static_cast<signed char>(ach[0]) : 0;
  // The window is known once the bar is attached; until then the binding
  // waits for it (BuildMenuRootWgt binds it).
  HWND owner = NativeWindow(env, RootWindow(env, RootSlotOfEntry(env, &item->hd)));
  UIP_win32_AccelAdd(KIND_MENUITEM, 1, owner, MenuOf(root != nullptr ? &root->hd : nullptr), slot, key, modifiers,
                     character);
  return 0;
}

int32_t UIP_wgtgen_MenuKeyElt(int32_t env, Entno slot) {
  const auto *item = slot != 0 ? DbRecOfKind<MenuItemRec>(env, slot, KIND_MENUITEM) : nullptr;
  if (item == nullptr || item->keyElement == 0 || item->hd.handle == nullptr) return 0;
  const EntDB *db = DbEnv(env);
  const KyEltDB *keys = db != nullptr ? db->kyelts : nullptr;
  const uint16_t key = item->keyElement;
  if (keys == nullptr || key > keys->highest || keys->used == nullptr || keys->used[key] == 0) return 0;
  const MenuRootRec *root = RootOfEntry(env, &item->hd);
  HWND owner = NativeWindow(env, RootWindow(env, RootSlotOfEntry(env, &item->hd)));
  UIP_win32_AccelAdd(KIND_MENUITEM, 1, owner, MenuOf(root != nullptr ? &root->hd : nullptr), slot,
                     UIP_wgtgen_Value(env, RESVALS_ACCEL_KEYS, keys->kcd[key]), static_cast<uint32_t>(keys->mmn[key]),
                     keys->kch[key]);
  return 0;
}

int32_t UIP_wgtgen_MenuVisibility(int32_t env, Entno slot) {
  const EntType kind = DbKind(env, slot);
  WgtRecord *rec = DbRecord(env, slot);
  if (rec == nullptr || (kind != KIND_MENUITEM && kind != KIND_MSEP)) return 0;
  const Entno parentSet = rec->parent;
  // Entries of a menu without native menu wait for its generation.
  if (MenuOf(DbRecordOf(env, parentSet, KIND_SET)) == nullptr) return 0;
  const int32_t place = rec->flags & (MENU_FLAG_BAR | MENU_FLAG_PULLDOWN);
  const int32_t position = GetMenuItemPosition(env, slot);
  if (rec->std.visibility == 0) {
    if (kind == KIND_MSEP) {
      DbGenMSep(env, slot, parentSet, position, place != 0 ? place : MENU_FLAG_PULLDOWN);
      if ((place & MENU_FLAG_BAR) != 0) RedrawBarOf(env, slot);
      return 0;
    }
    if (place == 0) return 0;  // never placed: its menu was built without it
    DbGenMenuItem(env, slot, parentSet, position, place);
    const auto *item = DbRecOfKind<MenuItemRec>(env, slot, KIND_MENUITEM);
    if (item != nullptr) ShowSubMenu(env, *item, parentSet, position);
    if ((place & MENU_FLAG_BAR) != 0) RedrawBarOf(env, slot);
  } else if (rec->std.visibility == 1 && rec->handle != nullptr) {
    ReleaseWidget(env, slot, 0);
  }
  return 0;
}

int32_t UIP_wgtgen_MenuEnabled(int32_t env, Entno slot) {
  const auto *item = slot != 0 ? DbRecOfKind<MenuItemRec>(env, slot, KIND_MENUITEM) : nullptr;
  if (item == nullptr || item->hd.handle == nullptr || !Visible(&item->hd)) return 0;
  const uint16_t enabled = item->hd.std.enabled;
  if (enabled > 1) return 0;
  const auto position = static_cast<UINT>(GetMenuItemPosition(env, slot));
  EnableMenuItem(MenuOf(&item->hd), position, MF_BYPOSITION | (enabled == 1 ? MF_ENABLED : MF_GRAYED | MF_DISABLED));
  if ((item->hd.flags & MENU_FLAG_BAR) != 0) RedrawBarOf(env, slot);
  return 0;
}

int32_t UIP_wgtgen_MenuLabel(int32_t env, Entno slot) {
  auto *item = slot != 0 ? DbRecOfKind<MenuItemRec>(env, slot, KIND_MENUITEM) : nullptr;
  if (item == nullptr || item->hd.handle == nullptr || !Visible(&item->hd)) return 0;
  HMENU menu = MenuOf(&item->hd);
  const int32_t position = GetMenuItemPosition(env, slot);
  if (GetSubMenu(menu, position) != nullptr) {
    RebuildItem(env, slot);
    if ((item->hd.flags & MENU_FLAG_BAR) != 0) RedrawBarOf(env, slot);
    return 0;
  }
  const auto id = static_cast<UINT_PTR>(slot);
  if ((item->hd.flags & MENU_FLAG_BAR) != 0) {
    const UINT right = (item->checkState & kRightAlignedBit) != 0 ? MF_RIGHTJUSTIFY : 0;
    ModifyMenuA(menu, slot, MF_BYCOMMAND | MF_STRING | right, id, GetMenuItemLabel(env, slot).c_str());
  } else if (FlatLook()) {
    ModifyMenuA(menu, slot, MF_BYCOMMAND | MF_OWNERDRAW, id, reinterpret_cast<LPCSTR>(item));
  } else {
    ModifyMenuA(menu, slot, MF_BYCOMMAND | MF_STRING, id, GetMenuItemLabel(env, slot).c_str());
  }
  // A modified entry starts enabled and unchecked.
  UIP_wgtgen_MenuEnabled(env, slot);
  SetCheckedResource(env, slot);
  if ((item->hd.flags & MENU_FLAG_BAR) != 0) RedrawBarOf(env, slot);
  return 0;
}
