// Widget release and entity defaults: ReleaseWidget takes the native side
// away from an entity (and from everything its native object took with it) in
// the order the native side needs, and marks them not generated so they can be
// generated again; GetDefaultStdEnv gives a kind's starting standard
// environment; the inverted frames of the resource editor's environment.
#include <cstring>

#include "pontal/db/aeutils.h"
#include "pontal/db/appgendb.h"
#include "pontal/db/dbnative.h"
#include "pontal/db/wgtutil.h"

namespace {

constexpr const char *kSource = "aeutils";
constexpr UINT kWmMdiDestroy = 0x221;
constexpr UINT kMfByCommand = 0x0;
constexpr UINT kMfByPosition = 0x400;
constexpr DWORD kDstInvert = 0x550009;

HWND Hwnd(const WgtRecord *hd) { return static_cast<HWND>(hd->handle); }
HMENU Hmenu(const WgtRecord *hd) { return static_cast<HMENU>(hd->handle); }

void NativeDestroyWindow(int32_t env, HWND window) {
  if (auto f = DB_NATIVE(env, DestroyWindow)) f(window);
}
void NativeDestroyMenu(int32_t env, HMENU menu) {
  if (auto f = DB_NATIVE(env, DestroyMenu)) f(menu);
}
void NativeDeleteMenu(int32_t env, HMENU menu, UINT item, UINT flags) {
  if (auto f = DB_NATIVE(env, DeleteMenu)) f(menu, item, flags);
}
void NativeSetNoMenu(int32_t env, Entno window) {
  const WgtRecord *w = DbRecord(env, window);
  if (auto f = DB_NATIVE(env, SetMenu)) f(w != nullptr ? Hwnd(w) : nullptr, nullptr);
}

void Mark(int32_t env, Entno slot) {
  if (WgtRecord *hd = DbRecord(env, slot)) {
    hd->handle = nullptr;
    hd->genState = GEN_RECORDED;
  }
}

void MarkChain(int32_t env, Entno first) {
  for (Entno e = first; e != 0; e = DbNextSibling(env, e)) Mark(env, e);
}

// A container and its controls.
void MarkWithControls(int32_t env, Entno container) {
  Mark(env, container);
  MarkChain(env, DbFirstControl(env, container));
}

void SetReset(int32_t env, Entno set);

void MenuEntryReset(int32_t env, Entno entry) {
  Mark(env, entry);
  const auto *item = DbRecOfKind<MenuItemRec>(env, entry, KIND_MENUITEM);
  if (item != nullptr && item->submenuSet != 0) SetReset(env, item->submenuSet);
}

void SetReset(int32_t env, Entno set) {
  Mark(env, set);
  const auto *rec = DbRecOfKind<SetRec>(env, set, KIND_SET);
  for (uint16_t i = 0; rec != nullptr && i < rec->memberCount; ++i) MenuEntryReset(env, rec->members[i]);
}

void PageReset(int32_t env, Entno page) {
  Mark(env, page);
  const auto *rec = DbRecOfKind<PropertyPageRec>(env, page, KIND_PROPERTYPAGE);
  if (rec == nullptr) return;
  if (rec->tab != 0) Mark(env, rec->tab);
  for (Entno p = rec->firstPanel; p != 0; p = DbNextSibling(env, p)) MarkWithControls(env, p);
  MarkChain(env, rec->firstControl);
}

void SheetReset(int32_t env, Entno sheet) {
  auto *rec = DbRecOfKind<PropertySheetRec>(env, sheet, KIND_PROPERTYSHEET);
  if (rec == nullptr) return;
  if (rec->leftShift != 0) Mark(env, rec->leftShift);
  if (rec->rightShift != 0) Mark(env, rec->rightShift);
  rec->seamWindow = nullptr;
  Mark(env, sheet);
  if (const auto *active = DbRecOfKind<PropertyPageRec>(env, rec->activePage, KIND_PROPERTYPAGE)) {
    // The active tab was drawn 2 pixels taller; its stored box goes back.
    WgtRecord *tab = DbRecord(env, active->tab);
    if (active->tab != 0 && tab != nullptr && active->tabHidden == 0) {
      tab->box.y = static_cast<int16_t>(tab->box.y + 2);
      tab->box.h = static_cast<int16_t>(tab->box.h - 2);
    }
    rec->activePage = 0;
  }
  for (Entno p = rec->firstPage; p != 0; p = DbNextSibling(env, p)) PageReset(env, p);
}

void QVGroupsReset(int32_t env, Entno firstGroup) {
  for (Entno g = firstGroup; g != 0; g = DbNextSibling(env, g)) {
    const auto *group = DbRecOfKind<QVMenuGroupRec>(env, g, KIND_QVMENUGROUP);
    if (group == nullptr) break;
    for (Entno m = group->firstMenu; m != 0; m = DbNextSibling(env, m)) {
      const auto *menu = DbRecOfKind<QVMenuRec>(env, m, KIND_QVMENU);
      if (menu == nullptr) break;
      if (menu->firstPanel != 0) Mark(env, menu->firstPanel);
      MarkChain(env, menu->firstItem);
    }
  }
}

// Every QV menu's panel and items of the environment: an area's contents may
// come from any menu group mapped into it.
void QVReset(int32_t env) {
  const EntDB *db = DbEnv(env);
  for (Entno b = db->firstQVBlock; b != 0; b = DbNextSibling(env, b))
    if (const auto *block = DbRecOfKind<QVBlockRec>(env, b, KIND_QVBLOCK)) QVGroupsReset(env, block->firstGroup);
  for (Entno b = db->firstQVSysBlock; b != 0; b = DbNextSibling(env, b))
    if (const auto *block = DbRecOfKind<QVSysBlockRec>(env, b, KIND_QVSYSBLOCK))
      QVGroupsReset(env, block->firstGroup);
}

// Releases every entity of a chain whose parent is owner.
void ReleaseChildrenIn(int32_t env, Entno first, Entno owner, int32_t destroy) {
  for (Entno e = first; e != 0;) {
    const WgtRecord *hd = DbRecord(env, e);
    if (hd == nullptr) break;
    const Entno next = hd->next;
    if (hd->parent == owner) ReleaseWidget(env, e, destroy);
    e = next;
  }
}

// Releases every window of the top-level chain that the scrolled panel
// holds. An MDI child is a native child of the panel and goes with it; a
// window without the MDI option is a top-level native window that nothing
// else destroys, so it is destroyed whatever the flag says: released with
// flag 0 it would stay on the screen with no entity holding it.
void ReleaseHeldWindows(int32_t env, Entno first, Entno panel, int32_t destroy) {
  for (Entno e = first; e != 0;) {
    const WgtRecord *hd = DbRecord(env, e);
    if (hd == nullptr) break;
    const Entno next = hd->next;
    if (hd->parent == panel) {
      const auto *held = DbRecOfKind<WindowRec>(env, e, KIND_WINDOW);
      ReleaseWidget(env, e, held != nullptr && (held->options & 2) == 0 ? 1 : destroy);
    }
    e = next;
  }
}

void ReleaseWindow(int32_t env, Entno slot, WindowRec *w, int32_t destroy) {
  for (Entno c = w->firstControl; c != 0; c = DbNextSibling(env, c)) {
    if (auto *root = DbRecOfKind<MenuRootRec>(env, c, KIND_MENUROOT)) {
      if ((root->hd.flags & 1) != 0) ReleaseWidget(env, root->set, destroy);
      root->hd.flags |= 1;
    } else if (const auto *box = DbRecOfKind<ChoiceBoxRec>(env, c, KIND_CHOICEBOX)) {
      if (box->set != 0) ReleaseWidget(env, box->set, destroy);
    }
  }
  MarkChain(env, w->firstControl);
  if (destroy != 0) {
    const HWND hwnd = Hwnd(&w->hd);
    if ((w->options & 2) != 0) {
      const auto send = DB_NATIVE(env, SendMessageA);
      const auto parentOf = DB_NATIVE(env, GetParent);
      if (send != nullptr && parentOf != nullptr)
        send(parentOf(hwnd), kWmMdiDestroy, reinterpret_cast<WPARAM>(hwnd), 0);
    } else {
      NativeDestroyWindow(env, hwnd);
    }
  }
  // The native window (and its children) may have gone through the window
  // procedure meanwhile; the chains are read again from the record.
  for (Entno s = w->firstPropertySheet; s != 0; s = DbNextSibling(env, s)) SheetReset(env, s);
  for (Entno p = w->firstPanel; p != 0; p = DbNextSibling(env, p)) MarkWithControls(env, p);
  const EntDB *db = DbEnv(env);
  for (Entno s = w->firstSPanl; s != 0; s = DbNextSibling(env, s)) {
    MarkWithControls(env, s);
    ReleaseHeldWindows(env, db->firstWindow, s, destroy);
  }
  for (Entno a = w->firstQVMenuArea; a != 0; a = DbNextSibling(env, a)) {
    Mark(env, a);
    QVReset(env);
  }
  (void)slot;
}

void ReleaseMenuItem(int32_t env, Entno slot, WgtRecord *hd) {
  const bool placed = (hd->flags & (MENU_FLAG_BAR | MENU_FLAG_PULLDOWN | MENU_FLAG_POPUP)) != 0;
  const auto positionOf = placed ? DB_NATIVE(env, GetMenuItemPosition) : nullptr;
  if (positionOf != nullptr) {
    const auto position = static_cast<UINT>(positionOf(env, slot));
    if ((hd->flags & MENU_FLAG_BAR) != 0) {
      NativeDeleteMenu(env, Hmenu(hd), position, kMfByPosition);
      const WgtRecord *w = DbRecord(env, DbGetWgtWinId(env, slot));
      if (const auto draw = DB_NATIVE(env, DrawMenuBar)) draw(w != nullptr ? Hwnd(w) : nullptr);
    } else {
      NativeDeleteMenu(env, Hmenu(hd), position, kMfByPosition);
    }
  }
  MenuEntryReset(env, slot);
}

void ReleaseSet(int32_t env, Entno slot, SetRec *set) {
  const Entno window = DbGetWgtWinId(env, set->owner);
  if (set->setKind == 1) {
    NativeSetNoMenu(env, window);
    NativeDestroyMenu(env, Hmenu(&set->hd));
  } else if (set->setKind == 2) {
    NativeDestroyMenu(env, Hmenu(&set->hd));
  } else {
    RecordError(env, 4, kSource, __LINE__, set->setKind);
  }
  SetReset(env, slot);
}

void ReleaseMenuRoot(int32_t env, MenuRootRec *root) {
  const auto *set = DbRecOfKind<SetRec>(env, root->set, KIND_SET);
  const Entno window = set != nullptr ? DbGetWgtWinId(env, set->owner) : 0;
  if (root->type == 0) {
    if (set != nullptr && set->hd.name != nullptr) {
      NativeSetNoMenu(env, window);
      NativeDestroyMenu(env, Hmenu(&root->hd));
      SetReset(env, root->set);
    }
  } else if (root->type == 1) {
    NativeDestroyMenu(env, Hmenu(&root->hd));
    SetReset(env, root->set);
  }
}

}  // namespace

void ReleaseWidget(int32_t env, Entno entity, int32_t destroy) {
  WgtRecord *hd = DbRecord(env, entity);
  if (hd == nullptr || hd->handle == nullptr) {
    RecordError(env, 1, kSource, __LINE__, entity);
    return;
  }
  const EntType kind = DbKind(env, entity);
  switch (kind) {
    case KIND_WINDOW:
      ReleaseWindow(env, entity, reinterpret_cast<WindowRec *>(hd), destroy);
      break;
    case KIND_PANEL: {
      const auto *w = DbRecOfKind<WindowRec>(env, DbGetWgtWinId(env, entity), KIND_WINDOW);
      if (w != nullptr) {
        ReleaseChildrenIn(env, w->firstPanel, entity, destroy);
        ReleaseChildrenIn(env, w->firstQVMenuArea, entity, destroy);
        ReleaseChildrenIn(env, w->firstSPanl, entity, destroy);
      }
      const auto *panel = reinterpret_cast<PanelRec *>(hd);
      for (Entno s = panel->firstPropertySheet; s != 0; s = DbNextSibling(env, s)) SheetReset(env, s);
      NativeDestroyWindow(env, Hwnd(hd));
      MarkChain(env, panel->firstControl);
      break;
    }
    case KIND_SPANL: {
      const auto *w = DbRecOfKind<WindowRec>(env, DbGetWgtWinId(env, entity), KIND_WINDOW);
      if (w != nullptr) {
        ReleaseChildrenIn(env, w->firstPanel, entity, destroy);
        ReleaseChildrenIn(env, w->firstSPanl, entity, destroy);
      }
      NativeDestroyWindow(env, Hwnd(hd));
      MarkChain(env, reinterpret_cast<SPanlRec *>(hd)->firstControl);
      break;
    }
    case KIND_PROPERTYSHEET: {
      // The resets mark the entity itself; its handle is taken first.
      const HWND sheet = Hwnd(hd);
      SheetReset(env, entity);
      NativeDestroyWindow(env, sheet);
      break;
    }
    case KIND_PROPERTYPAGE: {
      const auto *page = reinterpret_cast<PropertyPageRec *>(hd);
      if (const WgtRecord *tab = DbRecord(env, page->tab); page->tab != 0 && tab != nullptr) {
        NativeDestroyWindow(env, Hwnd(tab));
        Mark(env, page->tab);
      }
      const HWND window = Hwnd(hd);
      PageReset(env, entity);
      NativeDestroyWindow(env, window);
      break;
    }
    case KIND_MSEP:
      if ((hd->flags & (MENU_FLAG_PULLDOWN | MENU_FLAG_POPUP)) != 0) {
        NativeDeleteMenu(env, Hmenu(hd), entity, kMfByCommand);
      } else if ((hd->flags & MENU_FLAG_BAR) != 0) {
        // A separator of a bar: the bar is drawn again without it.
        NativeDeleteMenu(env, Hmenu(hd), entity, kMfByCommand);
        const WgtRecord *w = DbRecord(env, DbGetWgtWinId(env, entity));
        if (const auto draw = DB_NATIVE(env, DrawMenuBar)) draw(w != nullptr ? Hwnd(w) : nullptr);
      }
      break;
    case KIND_MENUITEM:
      ReleaseMenuItem(env, entity, hd);
      break;
    case KIND_SET:
      ReleaseSet(env, entity, reinterpret_cast<SetRec *>(hd));
      break;
    case KIND_MENUROOT:
      ReleaseMenuRoot(env, reinterpret_cast<MenuRootRec *>(hd));
      break;
    default:  // QV menu areas and every other native window
      NativeDestroyWindow(env, Hwnd(hd));
      break;
  }
  Mark(env, entity);
}

int32_t GetDefaultStdEnv(int32_t kind, StdEnv *std) {
  if (std == nullptr) return 0;
  std->rzFlags = 0;
  std->fg = 0;
  std->bg = 0;
  std->font = 0;
  std->pattern = 0;
  std->cursor = nullptr;
  std->visibility = 0;
  std->enabled = 1;
  const int32_t os = DbOsFamily();
  const bool thinFrames = os == DB_OS_WIN95 || os == DB_OS_NT4;
  switch (kind) {
    case KIND_PANEL: std->pen = 18; break;
    case KIND_QVMENUAREA: std->pen = 5; break;
    case KIND_QVMENUITEM:
    case KIND_TEXTBUTTON: std->pen = thinFrames ? 3 : 4; break;
    case KIND_TEXTEDIT: std->pen = thinFrames ? 6 : 5; break;
    case KIND_TEXTAREA:
    case KIND_LISTBOX:
    case KIND_DRAWAREA:
    case KIND_PUMENU:
    case KIND_TREEVIEW:
    case KIND_SPLITTER:
    case KIND_DOCKSERVER:
    case KIND_TOOLBAR: std->pen = 2; break;
    default: std->pen = 1; break;
  }
  return 0;
}

Entno UIP_DrawInit(Entno entity) {
  EntDB *db = DbEnv(2);
  if (db != nullptr && db->dcCache != nullptr) db->dcCache->entity = entity;
  return entity;
}

void UIP_DrawEnd(void) {
  EntDB *db = DbEnv(2);
  if (db == nullptr || db->dcCache == nullptr) return;
  db->dcCache->entity = 0;
  db->dcCache->dc = nullptr;
}

int32_t UIP_DrawRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  EntDB *db = DbEnv(2);
  if (db == nullptr || db->dcCache == nullptr) return 0;
  const WgtRecord *hd = DbRecord(2, db->dcCache->entity);
  if (hd == nullptr || hd->handle == nullptr) return 0;
  const auto getDC = DB_NATIVE(2, GetDC);
  const auto releaseDC = DB_NATIVE(2, ReleaseDC);
  const auto prepare = DB_NATIVE(2, UIP_xcompat_PrepareDC);
  const auto patBlt = DB_NATIVE(2, PatBlt);
  if (getDC == nullptr || releaseDC == nullptr || prepare == nullptr || patBlt == nullptr) return 0;
  const HWND window = Hwnd(hd);
  const HDC dc = getDC(window);
  prepare(dc);
  db->dcCache->dc = dc;
  patBlt(dc, x, y, width, 1, kDstInvert);
  patBlt(dc, x, y + height - 1, width, 1, kDstInvert);
  patBlt(dc, x, y, 1, height, kDstInvert);
  patBlt(dc, x + width - 1, y, 1, height, kDstInvert);
  return releaseDC(window, dc);
}
