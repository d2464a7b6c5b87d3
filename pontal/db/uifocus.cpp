// Focus and window utilities (see uifocus.h). Whether a native window can
// take the focus, and giving it, are the native back end's rules; this file
// decides which entity asks.
#include "pontal/db/uifocus.h"

#include "pontal/db/dbnative.h"
#include "pontal/db/travers.h"
#include "pontal/db/wgtutil.h"

namespace {

bool IsFocusContainer(EntType kind) {
  switch (kind) {
    case KIND_WINDOW: case KIND_PANEL: case KIND_SPANL: case KIND_PROPERTYSHEET: case KIND_PROPERTYPAGE:
    case KIND_QVMENUAREA:
      return true;
    default:
      return false;
  }
}

HWND NativeOf(int32_t env, Entno slot) {
  const WgtRecord *rec = DbRecord(env, slot);
  return rec != nullptr ? static_cast<HWND>(rec->handle) : nullptr;
}

int32_t CanTakeFocus(int32_t env, Entno slot) {
  const HWND window = NativeOf(env, slot);
  if (window == nullptr) return 0;
  const auto can = DB_NATIVE(env, UIP_win32_CanTakeFocus);
  return can != nullptr && can(window) != 0 ? 1 : 0;
}

bool InRange(int32_t env, Entno slot) {
  const EntDB *db = DbEnv(env);
  return db != nullptr && slot != 0 && slot <= db->highest;
}

int32_t GiveFocus(HWND window) {
  if (window == nullptr) return -1;
  const auto give = DB_NATIVE(1, UIP_win32_GiveFocus);
  if (give == nullptr) return -1;
  give(window);
  return 0;
}

}  // namespace

Entno UIP_FindFirstFocusable(int32_t env, Entno container) {
  if (env != 1 || !IsFocusContainer(DbKind(env, container))) return 0;
  return FindTabTrav(env, container, CanTakeFocus);
}

int32_t UIP_SetFocus(int32_t env, Entno entity) {
  const EntType kind = DbKind(env, entity);
  if (!IsFocusContainer(kind)) {
    if (!InRange(env, entity) || CanTakeFocus(env, entity) == 0) return -1;
    return GiveFocus(NativeOf(env, entity));
  }
  const Entno first = UIP_FindFirstFocusable(env, entity);
  if (first != 0 && InRange(env, first)) return GiveFocus(NativeOf(env, first));
  if (kind == KIND_WINDOW) return GiveFocus(NativeOf(env, entity));
  return -1;
}

int32_t UIP_ConvertRelativePt(HWND from, HWND to, POINT *point) {
  if (from == nullptr || to == nullptr || point == nullptr) return -1;
  const auto toScreen = DB_NATIVE(1, ClientToScreen);
  const auto toClient = DB_NATIVE(1, ScreenToClient);
  if (toScreen == nullptr || toClient == nullptr) return -1;
  toScreen(from, point);
  toClient(to, point);
  return 0;
}

int32_t UIP_RectToClient(HWND window, const RECT *screen, int32_t box[4]) {
  if (window == nullptr || screen == nullptr || box == nullptr) return -1;
  const auto toClient = DB_NATIVE(1, ScreenToClient);
  if (toClient == nullptr) return -1;
  POINT corner{screen->left, screen->top};
  toClient(window, &corner);
  box[0] = corner.x;
  box[1] = corner.y;
  box[2] = screen->right - screen->left;
  box[3] = screen->bottom - screen->top;
  return 0;
}

int32_t UIP_GetPopupMenuPos(int32_t env, Entno root, POINT *point) {
  if (point == nullptr) return 0;
  *point = POINT{0, 0};
  const auto cursorPos = DB_NATIVE(env, GetCursorPos);
  const auto menuItemHeight = DB_NATIVE(env, UIP_win32_GetMenuItemHeight);
  if (cursorPos == nullptr || menuItemHeight == nullptr) return -1;
  cursorPos(point);
  int32_t y = point->y - 2;
  const auto *rootRec = root != 0 ? DbRecOfKind<MenuRootRec>(env, root, KIND_MENUROOT) : nullptr;
  const auto menu = static_cast<HMENU>(rootRec != nullptr ? rootRec->hd.handle : nullptr);
  const int32_t itemHeight = menuItemHeight(menu);
  const int32_t os = DbOsFamily();
  const int32_t separatorHeight = os == DB_OS_WIN95 || os == DB_OS_NT4 ? 4 : 7;
  const auto *set = rootRec != nullptr ? DbRecOfKind<SetRec>(env, rootRec->set, KIND_SET) : nullptr;
  if (set == nullptr || set->currentEntry == 0) return 0;
  for (uint16_t i = 0; i < set->memberCount; ++i) {
    const Entno member = set->members[i];
    if (member == set->currentEntry) {
      point->y = y - itemHeight / 2;
      const WgtRecord *entry = DbRecord(env, member);
      const auto entryMenu = static_cast<HMENU>(entry != nullptr && entry->handle != nullptr ? entry->handle : menu);
      const auto hilite = DB_NATIVE(env, UIP_xcompat_HiliteMenuItem);
      const auto position = DB_NATIVE(env, GetMenuItemPosition);
      if (hilite == nullptr || position == nullptr) return -1;
      hilite(entryMenu, position(env, member));
      return 0;
    }
    const EntType kind = DbKind(env, member);
    if (kind == KIND_MENUITEM) y -= itemHeight;
    else if (kind == KIND_MSEP) y -= separatorHeight;
  }
  return 0;
}
