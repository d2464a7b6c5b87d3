// Menu records and the menu calls: the handle table (a destroyed menu's
// handle is refused everywhere), items added, changed, removed and read by
// position or by command (a command is searched in submenus too), item
// states, the window's bar (SetMenu changes the frame, the client area
// loses the bar's height) and the window's system menu. Laying out,
// drawing and tracking are in menubar.cpp and menutrack.cpp.
#include "platform/user/menu.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace plat::user {

namespace {

struct Slot {
  std::unique_ptr<Menu> menu;
  uint16_t gen = 0;
};

std::vector<Slot> &slots() {
  static std::vector<Slot> s;
  return s;
}

std::vector<uint32_t> &free_slots() {
  static std::vector<uint32_t> f;
  return f;
}

// System menus by window handle.
std::map<HWND, HMENU> &system_menus() {
  static std::map<HWND, HMENU> m;
  return m;
}

// Menu handles are (generation << 16 | slot) with bit 31 set, so they stay
// apart from window handles and small child identifiers.
HMENU make_handle(uint32_t slot, uint16_t gen) {
  return reinterpret_cast<HMENU>(static_cast<uintptr_t>(0x80000000u | (static_cast<uint32_t>(gen & 0x7fff) << 16) | slot));
}

HMENU new_menu(bool popup) {
  auto &s = slots();
  uint32_t slot;
  if (!free_slots().empty()) {
    slot = free_slots().back();
    free_slots().pop_back();
  } else {
    if (s.size() >= 0xffff) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    slot = static_cast<uint32_t>(s.size());
    s.emplace_back();
  }
  Slot &sl = s[slot];
  sl.gen = static_cast<uint16_t>((sl.gen + 1) & 0x7fff);
  sl.menu = std::make_unique<Menu>();
  sl.menu->handle = make_handle(slot, sl.gen);
  sl.menu->popup = popup;
  return sl.menu->handle;
}

void destroy_menu(HMENU h) {
  Menu *m = menu_get(h);
  if (m == nullptr) return;
  std::vector<HMENU> subs;
  for (const MenuItem &it : m->items)
    if (it.submenu != nullptr) subs.push_back(it.submenu);
  if (m->bar_of != nullptr) {
    if (Window *w = win_from_handle(m->bar_of); w != nullptr && w->id == reinterpret_cast<LONG_PTR>(h)) w->id = 0;
  }
  uint32_t slot = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h) & 0xffff);
  slots()[slot].menu.reset();
  free_slots().push_back(slot);
  for (HMENU sub : subs) destroy_menu(sub);
}

// Fills an item from the flags and argument of AppendMenuA / InsertMenuA /
// ModifyMenuA.
bool item_from_flags(UINT flags, UINT_PTR id, LPCSTR arg, MenuItem *it) {
  it->type = flags & (MFT_BITMAP | MFT_MENUBARBREAK | MFT_MENUBREAK | MFT_OWNERDRAW | MFT_SEPARATOR |
                      MFT_RIGHTJUSTIFY | MFT_RIGHTORDER);
  if (flags & MF_USECHECKBITMAPS) it->type &= ~static_cast<UINT>(MF_USECHECKBITMAPS);
  it->state = flags & (MFS_GRAYED | MFS_CHECKED | MFS_HILITE | MFS_DEFAULT);
  it->text.clear();
  it->bitmap = nullptr;
  it->data = 0;
  if (flags & MF_POPUP) {
    HMENU sub = reinterpret_cast<HMENU>(id);
    if (menu_get(sub) == nullptr) return false;
    it->submenu = sub;
    it->id = static_cast<UINT>(id);
  } else {
    it->submenu = nullptr;
    it->id = static_cast<UINT>(id);
  }
  if (it->type & MFT_SEPARATOR) return true;
  if (it->type & MFT_OWNERDRAW) {
    it->data = reinterpret_cast<ULONG_PTR>(arg);
  } else if (it->type & MFT_BITMAP) {
    it->bitmap = reinterpret_cast<HBITMAP>(const_cast<char *>(arg));
  } else if (arg != nullptr) {
    it->text = arg;
  }
  return true;
}

bool refuse(DWORD error) {
  SetLastError(error);
  return false;
}

void bar_changed(Menu *m) {
  if (m->bar_of != nullptr && IsWindow(m->bar_of)) DrawMenuBar(m->bar_of);
}

// The holder of a menu item and the menu's bar window, for redraws.
Menu *root_bar(Menu *holder) { return holder->bar_of != nullptr ? holder : nullptr; }

UINT state_flags(const MenuItem &it) {
  UINT f = it.state & (MFS_GRAYED | MFS_CHECKED | MFS_HILITE | MFS_DEFAULT);
  f |= it.type & (MFT_BITMAP | MFT_MENUBARBREAK | MFT_MENUBREAK | MFT_OWNERDRAW | MFT_SEPARATOR | MFT_RIGHTJUSTIFY);
  return f;
}

// The caption-box commands and their labels, as the system's own menu has
// them.
struct SysRow {
  UINT id;
  const char *text;
};
constexpr SysRow kSysRows[] = {
    {SC_RESTORE, "&Restore"}, {SC_MOVE, "&Move"},     {SC_SIZE, "&Size"}, {SC_MINIMIZE, "Mi&nimize"},
    {SC_MAXIMIZE, "Ma&ximize"}, {0, nullptr},         {SC_CLOSE, "&Close\tAlt+F4"},
};

HMENU make_system_menu() {
  HMENU m = CreatePopupMenu();
  for (const SysRow &r : kSysRows) {
    if (r.text == nullptr)
      AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
    else
      AppendMenuA(m, MF_STRING, r.id, r.text);
  }
  SetMenuDefaultItem(m, SC_CLOSE, FALSE);
  if (Menu *rec = menu_get(m)) rec->system = true;
  return m;
}

}  // namespace

Menu *menu_get(HMENU h) {
  uintptr_t v = reinterpret_cast<uintptr_t>(h);
  if ((v & 0x80000000u) == 0 || (v >> 32) != 0) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return nullptr;
  }
  uint32_t slot = static_cast<uint32_t>(v & 0xffff);
  uint16_t gen = static_cast<uint16_t>((v >> 16) & 0x7fff);
  auto &s = slots();
  if (slot >= s.size() || !s[slot].menu || s[slot].gen != gen) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return nullptr;
  }
  return s[slot].menu.get();
}

bool menu_find(Menu *m, UINT item, UINT flags, Menu **holder, size_t *index) {
  if (m == nullptr) return false;
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) return false;
    *holder = m;
    *index = item;
    return true;
  }
  // By command: the items of this menu first, then inside each submenu.
  for (size_t i = 0; i < m->items.size(); ++i)
    if (m->items[i].submenu == nullptr && m->items[i].id == item) {
      *holder = m;
      *index = i;
      return true;
    }
  for (size_t i = 0; i < m->items.size(); ++i) {
    if (m->items[i].submenu == nullptr) continue;
    Menu *sub = menu_get(m->items[i].submenu);
    if (sub != nullptr && sub != m && menu_find(sub, item, flags, holder, index)) return true;
  }
  // A popup item can be named by its handle as command too.
  for (size_t i = 0; i < m->items.size(); ++i)
    if (m->items[i].submenu != nullptr && m->items[i].id == item) {
      *holder = m;
      *index = i;
      return true;
    }
  return false;
}

bool menu_find_popup_of(Menu *m, UINT command, HMENU *popup, UINT *position) {
  for (size_t i = 0; i < m->items.size(); ++i) {
    Menu *sub = menu_get(m->items[i].submenu);
    if (sub == nullptr || sub == m) continue;
    for (const MenuItem &it : sub->items)
      if (it.submenu == nullptr && it.id == command) {
        *popup = sub->handle;
        *position = static_cast<UINT>(i);
        return true;
      }
    if (menu_find_popup_of(sub, command, popup, position)) return true;
  }
  return false;
}

HMENU system_menu_of(Window *w, bool make) {
  if (w == nullptr || !(w->style & WS_SYSMENU)) return nullptr;
  auto &map = system_menus();
  auto it = map.find(w->handle);
  if (it != map.end() && menu_get(it->second) != nullptr) return it->second;
  if (!make) return nullptr;
  HMENU m = make_system_menu();
  map[w->handle] = m;
  return m;
}

void system_menu_update(Window *w, HMENU menu) {
  bool max = (w->style & WS_MAXIMIZE) != 0, min = (w->style & WS_MINIMIZE) != 0;
  auto set = [&](UINT id, bool on) { EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
  set(SC_RESTORE, max || min);
  set(SC_MOVE, !max);
  set(SC_SIZE, !max && !min && (w->style & WS_THICKFRAME));
  set(SC_MINIMIZE, !min && (w->style & WS_MINIMIZEBOX));
  set(SC_MAXIMIZE, !max && (w->style & WS_MAXIMIZEBOX));
}

bool system_command_enabled(Window *w, UINT command) {
  auto &map = system_menus();
  auto it = map.find(w->handle);
  if (it == map.end()) return true;
  UINT state = GetMenuState(it->second, command & 0xfff0, MF_BYCOMMAND);
  return state == static_cast<UINT>(-1) || !(state & (MF_GRAYED | MF_DISABLED));
}

void menus_window_gone(Window *w) {
  auto &map = system_menus();
  auto it = map.find(w->handle);
  if (it != map.end()) {
    destroy_menu(it->second);
    map.erase(it);
  }
  if (!(w->style & WS_CHILD) && w->id != 0) {
    Menu *bar = menu_get(reinterpret_cast<HMENU>(w->id));
    if (bar != nullptr && bar->bar_of == w->handle) destroy_menu(bar->handle);
  }
}

}  // namespace plat::user

using namespace plat::user;

HMENU CreateMenu(void) { return new_menu(false); }

HMENU CreatePopupMenu(void) { return new_menu(true); }

BOOL DestroyMenu(HMENU menu) {
  if (menu_get(menu) == nullptr) return FALSE;
  destroy_menu(menu);
  return TRUE;
}

BOOL IsMenu(HMENU menu) { return menu_get(menu) != nullptr ? TRUE : FALSE; }

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR item) {
  Menu *m = menu_get(menu);
  if (m == nullptr) return FALSE;
  MenuItem it;
  if (!item_from_flags(flags, id, item, &it)) return refuse(ERROR_INVALID_MENU_HANDLE);
  Menu *holder = m;
  size_t index = m->items.size();
  if (flags & MF_BYPOSITION) {
    // A position past the end (as -1) appends.
    index = std::min<size_t>(position, m->items.size());
  } else if (!menu_find(m, position, flags, &holder, &index)) {
    return refuse(ERROR_INVALID_PARAMETER);
  }
  holder->items.insert(holder->items.begin() + static_cast<long>(index), std::move(it));
  bar_changed(holder);
  return TRUE;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR item) {
  return InsertMenuA(menu, static_cast<UINT>(-1), (flags & ~static_cast<UINT>(MF_BYPOSITION)) | MF_BYPOSITION, id,
                     item);
}

BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR item) {
  Menu *holder = nullptr;
  size_t index = 0;
  if (!menu_find(menu_get(menu), position, flags, &holder, &index)) return refuse(ERROR_MENU_ITEM_NOT_FOUND);
  MenuItem it;
  if (!item_from_flags(flags, id, item, &it)) return refuse(ERROR_INVALID_MENU_HANDLE);
  MenuItem &old = holder->items[index];
  HMENU gone = old.submenu != it.submenu ? old.submenu : nullptr;
  it.checked = old.checked;
  it.unchecked = old.unchecked;
  old = std::move(it);
  if (gone != nullptr) destroy_menu(gone);
  bar_changed(holder);
  return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  Menu *holder = nullptr;
  size_t index = 0;
  if (!menu_find(menu_get(menu), position, flags, &holder, &index)) return refuse(ERROR_MENU_ITEM_NOT_FOUND);
  holder->items.erase(holder->items.begin() + static_cast<long>(index));
  bar_changed(holder);
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  Menu *holder = nullptr;
  size_t index = 0;
  if (!menu_find(menu_get(menu), position, flags, &holder, &index)) return refuse(ERROR_MENU_ITEM_NOT_FOUND);
  HMENU sub = holder->items[index].submenu;
  holder->items.erase(holder->items.begin() + static_cast<long>(index));
  bar_changed(holder);
  if (sub != nullptr) destroy_menu(sub);
  return TRUE;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
  Menu *holder = nullptr;
  size_t index = 0;
  if (!menu_find(menu_get(menu), item, check, &holder, &index)) return static_cast<DWORD>(-1);
  MenuItem &it = holder->items[index];
  DWORD old = it.state & MF_CHECKED;
  it.state = (it.state & ~static_cast<UINT>(MF_CHECKED)) | (check & MF_CHECKED);
  return old;
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
  Menu *m = menu_get(menu);
  if (m == nullptr) return FALSE;
  Menu *holder = nullptr;
  size_t a = 0, b = 0, c = 0;
  if (!menu_find(m, first, flags, &holder, &a)) return refuse(ERROR_MENU_ITEM_NOT_FOUND);
  Menu *h2 = nullptr, *h3 = nullptr;
  if (!menu_find(m, last, flags, &h2, &b) || !menu_find(m, check, flags, &h3, &c) || h2 != holder || h3 != holder)
    return refuse(ERROR_MENU_ITEM_NOT_FOUND);
  if (a > b) std::swap(a, b);
  if (c < a || c > b) return refuse(ERROR_INVALID_PARAMETER);
  for (size_t i = a; i <= b; ++i) {
    MenuItem &it = holder->items[i];
    if (i == c) {
      it.state |= MFS_CHECKED;
      it.type |= MFT_RADIOCHECK;
    } else {
      it.state &= ~static_cast<UINT>(MFS_CHECKED);
    }
  }
  return TRUE;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  Menu *holder = nullptr;
  size_t index = 0;
  if (!menu_find(menu_get(menu), item, enable, &holder, &index)) return -1;
  MenuItem &it = holder->items[index];
  UINT old = it.state & (MF_GRAYED | MF_DISABLED);
  it.state = (it.state & ~static_cast<UINT>(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  if (old != (it.state & (MF_GRAYED | MF_DISABLED)) && root_bar(holder) != nullptr) bar_changed(holder);
  return static_cast<BOOL>(old);
}

BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT item, UINT hilite) {
  Menu *holder = nullptr;
  size_t index = 0;
  if (!menu_find(menu_get(menu), item, hilite, &holder, &index)) return FALSE;
  MenuItem &it = holder->items[index];
  it.state = (it.state & ~static_cast<UINT>(MF_HILITE)) | (hilite & MF_HILITE);
  if (hwnd != nullptr && holder->bar_of == hwnd) DrawMenuBar(hwnd);
  return TRUE;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  Menu *holder = nullptr;
  size_t index = 0;
  if (!menu_find(menu_get(menu), item, flags, &holder, &index)) return static_cast<UINT>(-1);
  const MenuItem &it = holder->items[index];
  if (Menu *sub = menu_get(it.submenu)) {
    // A popup item: its item count in the high byte.
    UINT count = static_cast<UINT>(std::min<size_t>(sub->items.size(), 0xff));
    return (count << 8) | MF_POPUP | (state_flags(it) & 0xff);
  }
  return state_flags(it);
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) {
  Menu *holder = nullptr;
  size_t index = 0;
  if (!menu_find(menu_get(menu), item, flags, &holder, &index)) return 0;
  const std::string &t = holder->items[index].text;
  if (buffer == nullptr || size <= 0) return static_cast<int>(t.size());
  size_t n = std::min(t.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, t.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

int GetMenuItemCount(HMENU menu) {
  Menu *m = menu_get(menu);
  return m != nullptr ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  Menu *m = menu_get(menu);
  if (m == nullptr || position < 0 || static_cast<size_t>(position) >= m->items.size()) return static_cast<UINT>(-1);
  const MenuItem &it = m->items[static_cast<size_t>(position)];
  return it.submenu != nullptr ? static_cast<UINT>(-1) : it.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
  Menu *m = menu_get(menu);
  if (m == nullptr || position < 0 || static_cast<size_t>(position) >= m->items.size()) return nullptr;
  HMENU sub = m->items[static_cast<size_t>(position)].submenu;
  return menu_get(sub) != nullptr ? sub : nullptr;
}

namespace {

bool info_size_ok(UINT size) { return size == sizeof(MENUITEMINFOA) || size == MENUITEMINFOA_SIZE_V1; }

// Applies the parts of a MENUITEMINFOA its mask names; false when it names
// a submenu that does not exist.
bool apply_info(MenuItem &it, const MENUITEMINFOA *info, HMENU *gone) {
  UINT mask = info->fMask;
  if ((mask & MIIM_SUBMENU) && info->hSubMenu != nullptr && menu_get(info->hSubMenu) == nullptr) return false;
  if (mask & (MIIM_TYPE | MIIM_FTYPE)) {
    it.type = info->fType;
    if (mask & MIIM_TYPE) {
      // The old form: the type data is the text, the bitmap or (owner-drawn)
      // left alone.
      it.text.clear();
      it.bitmap = nullptr;
      if (it.type & MFT_BITMAP)
        it.bitmap = reinterpret_cast<HBITMAP>(info->dwTypeData);
      else if (!(it.type & (MFT_SEPARATOR | MFT_OWNERDRAW)) && info->dwTypeData != nullptr)
        it.text = info->dwTypeData;
    }
  }
  if ((mask & MIIM_STRING) && !(it.type & (MFT_BITMAP | MFT_SEPARATOR | MFT_OWNERDRAW)))
    it.text = info->dwTypeData != nullptr ? info->dwTypeData : "";
  if (mask & MIIM_STATE) it.state = info->fState & (MFS_GRAYED | MFS_CHECKED | MFS_HILITE | MFS_DEFAULT);
  if (mask & MIIM_ID) it.id = info->wID;
  if (mask & MIIM_SUBMENU) {
    if (it.submenu != info->hSubMenu) *gone = it.submenu;
    it.submenu = info->hSubMenu;
  }
  if (mask & MIIM_CHECKMARKS) {
    it.checked = info->hbmpChecked;
    it.unchecked = info->hbmpUnchecked;
  }
  if (mask & MIIM_DATA) it.data = info->dwItemData;
  if ((mask & MIIM_BITMAP) && info->cbSize == sizeof(MENUITEMINFOA)) it.bitmap = info->hbmpItem;
  return true;
}

}  // namespace

BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL by_position, LPMENUITEMINFOA info) {
  if (info == nullptr || !info_size_ok(info->cbSize)) return refuse(ERROR_INVALID_PARAMETER);
  Menu *holder = nullptr;
  size_t index = 0;
  if (!menu_find(menu_get(menu), item, by_position ? MF_BYPOSITION : MF_BYCOMMAND, &holder, &index))
    return refuse(ERROR_MENU_ITEM_NOT_FOUND);
  const MenuItem &it = holder->items[index];
  UINT mask = info->fMask;
  if (mask & (MIIM_TYPE | MIIM_FTYPE)) info->fType = it.type;
  if (mask & MIIM_STATE) info->fState = it.state;
  if (mask & MIIM_ID) info->wID = it.id;
  if (mask & MIIM_SUBMENU) info->hSubMenu = menu_get(it.submenu) != nullptr ? it.submenu : nullptr;
  if (mask & MIIM_CHECKMARKS) {
    info->hbmpChecked = it.checked;
    info->hbmpUnchecked = it.unchecked;
  }
  if (mask & MIIM_DATA) info->dwItemData = it.data;
  if ((mask & MIIM_BITMAP) && info->cbSize == sizeof(MENUITEMINFOA)) info->hbmpItem = it.bitmap;
  bool wants_text = (mask & MIIM_STRING) || ((mask & MIIM_TYPE) && !(it.type & (MFT_BITMAP | MFT_OWNERDRAW | MFT_SEPARATOR)));
  if ((mask & MIIM_TYPE) && (it.type & MFT_BITMAP)) info->dwTypeData = reinterpret_cast<LPSTR>(it.bitmap);
  if (wants_text) {
    if (info->dwTypeData == nullptr || info->cch == 0) {
      info->cch = static_cast<UINT>(it.text.size());
    } else {
      size_t n = std::min(it.text.size(), static_cast<size_t>(info->cch - 1));
      std::memcpy(info->dwTypeData, it.text.data(), n);
      info->dwTypeData[n] = '\0';
      info->cch = static_cast<UINT>(n);
    }
  }
  return TRUE;
}

BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL by_position, LPCMENUITEMINFOA info) {
  if (info == nullptr || !info_size_ok(info->cbSize)) return refuse(ERROR_INVALID_PARAMETER);
  Menu *holder = nullptr;
  size_t index = 0;
  if (!menu_find(menu_get(menu), item, by_position ? MF_BYPOSITION : MF_BYCOMMAND, &holder, &index))
    return refuse(ERROR_MENU_ITEM_NOT_FOUND);
  MenuItem changed = holder->items[index];
  HMENU gone = nullptr;
  if (!apply_info(changed, info, &gone)) return refuse(ERROR_INVALID_MENU_HANDLE);
  holder->items[index] = std::move(changed);
  bar_changed(holder);
  return TRUE;
}

BOOL InsertMenuItemA(HMENU menu, UINT item, BOOL by_position, LPCMENUITEMINFOA info) {
  if (info == nullptr || !info_size_ok(info->cbSize)) return refuse(ERROR_INVALID_PARAMETER);
  Menu *m = menu_get(menu);
  if (m == nullptr) return FALSE;
  Menu *holder = m;
  size_t index = m->items.size();
  if (by_position)
    index = std::min<size_t>(item, m->items.size());
  else if (!menu_find(m, item, MF_BYCOMMAND, &holder, &index))
    return refuse(ERROR_MENU_ITEM_NOT_FOUND);
  MenuItem it;
  HMENU gone = nullptr;
  if (!apply_info(it, info, &gone)) return refuse(ERROR_INVALID_MENU_HANDLE);
  holder->items.insert(holder->items.begin() + static_cast<long>(index), std::move(it));
  bar_changed(holder);
  return TRUE;
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT by_position) {
  Menu *m = menu_get(menu);
  if (m == nullptr) return FALSE;
  size_t index = m->items.size();
  if (item != static_cast<UINT>(-1)) {
    bool found = false;
    for (size_t i = 0; i < m->items.size() && !found; ++i)
      if (by_position ? i == item : (m->items[i].submenu == nullptr && m->items[i].id == item)) {
        index = i;
        found = true;
      }
    if (!found) return refuse(ERROR_MENU_ITEM_NOT_FOUND);
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    if (i == index)
      m->items[i].state |= MFS_DEFAULT;
    else
      m->items[i].state &= ~static_cast<UINT>(MFS_DEFAULT);
  }
  return TRUE;
}

UINT GetMenuDefaultItem(HMENU menu, UINT by_position, UINT) {
  Menu *m = menu_get(menu);
  if (m == nullptr) return static_cast<UINT>(-1);
  for (size_t i = 0; i < m->items.size(); ++i)
    if (m->items[i].state & MFS_DEFAULT) return by_position ? static_cast<UINT>(i) : m->items[i].id;
  return static_cast<UINT>(-1);
}

LONG GetMenuCheckMarkDimensions(void) {
  return MAKELONG(GetSystemMetrics(SM_CXMENUCHECK), GetSystemMetrics(SM_CYMENUCHECK));
}

HMENU GetMenu(HWND hwnd) {
  Window *w = win_get(hwnd);
  if (w == nullptr || (w->style & WS_CHILD)) return nullptr;
  return reinterpret_cast<HMENU>(w->id);
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
  Window *w = win_get(hwnd);
  if (w == nullptr) return FALSE;
  if (w->style & WS_CHILD) return refuse(ERROR_CHILD_WINDOW_MENU);
  Menu *m = nullptr;
  if (menu != nullptr && (m = menu_get(menu)) == nullptr) return FALSE;
  if (Menu *old = menu_get(reinterpret_cast<HMENU>(w->id)); old != nullptr && old->bar_of == hwnd)
    old->bar_of = nullptr;
  w->id = reinterpret_cast<LONG_PTR>(menu);
  if (m != nullptr) {
    // A menu is the bar of one window at a time.
    if (m->bar_of != nullptr && m->bar_of != hwnd)
      if (Window *other = win_from_handle(m->bar_of); other != nullptr && other->id == reinterpret_cast<LONG_PTR>(menu)) {
        other->id = 0;
        SetWindowPos(other->handle, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
    m->bar_of = hwnd;
  }
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

BOOL DrawMenuBar(HWND hwnd) {
  Window *w = win_get(hwnd);
  if (w == nullptr) return FALSE;
  if ((w->style & WS_CHILD) || menu_get(reinterpret_cast<HMENU>(w->id)) == nullptr) return FALSE;
  RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
  return TRUE;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  Window *w = win_get(hwnd);
  if (w == nullptr) return nullptr;
  if (revert) {
    auto &map = system_menus();
    auto it = map.find(hwnd);
    if (it != map.end()) {
      destroy_menu(it->second);
      map.erase(it);
    }
    return nullptr;
  }
  return system_menu_of(w, true);
}
