// Attribute accessors of object state, windows, buttons, menus and QV menus:
// each changes one field of an entity's record and then has the native side
// apply it (the Set<Attribute>Resource appliers, which do nothing before the
// entity is generated). Geometry, colour values, labels, texts and list boxes
// are in attrgeom.cpp and attrtext.cpp; the shared checks in attrutil.h.
#include <cstring>

#include "platform/winuser.h"
#include "pontal/api/attrutil.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/errordb.h"
#include "pontal/db/resvals.h"
#include "pontal/db/wgtutil.h"
#include "pontal/uiattr.h"
#include "pontal/win32/w32geom.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32menu.h"
#include "pontal/win32/w32ptab.h"
#include "pontal/win32/w32pumenu.h"
#include "pontal/win32/w32tbut.h"
#include "pontal/win32/w32lbox.h"
#include "pontal/win32/wgtapply.h"
#include "pontal/win32/xcompat.h"

namespace {

// The menu background index a MenuSetBgColor run hands down its tree.
uint32_t propagatedMenuBg = 0;

// Deepest submenu nesting MenuSetBgColor follows (a tree read from a file
// cannot nest deeper than the reader's blocks; this only stops a cycle).
constexpr int kMaxMenuDepth = 256;

uint32_t RowValue(int32_t selector, uint32_t index) {
  ResVal *table = nullptr;
  int32_t count = 0;
  UIP_GetResValsInfo(selector, &table, &count);
  if (table == nullptr || index >= static_cast<uint32_t>(count)) return 0;
  return table[index].value;
}

// The user-flags word of the kinds that have one; null for the others.
struct UserFlags {
  uint16_t *narrow = nullptr;  // windows and scroll bars
  uint32_t *wide = nullptr;    // text edits, list boxes, choice boxes
};

UserFlags UserFlagsOf(int32_t env, Entno slot) {
  WgtRecord *rec = DbRecord(env, slot);
  UserFlags f;
  switch (DbKind(env, slot)) {
    case KIND_WINDOW: f.narrow = &KindRecord<WindowRec>(rec)->userFlags; break;
    case KIND_SCROLLBAR: f.narrow = &KindRecord<ScrollBarRec>(rec)->userFlags; break;
    case KIND_TEXTEDIT: f.wide = &KindRecord<TextEditRec>(rec)->userFlags; break;
    case KIND_LISTBOX: f.wide = &KindRecord<ListBoxRec>(rec)->userFlags; break;
    case KIND_CHOICEBOX: f.wide = &KindRecord<ChoiceBoxRec>(rec)->userFlags; break;
    default: break;
  }
  return f;
}

// Default (bit 0, the window's defaultButton) or cancel (bit 1, its
// cancelButton) role of a push text button.
int32_t SetButtonRole(int32_t env, uint32_t entno, int32_t value, bool cancel, int line) {
  auto *button = AttrEntityOf<TextButtonRec>(env, entno, KIND_TEXTBUTTON, line);
  if (button == nullptr) return -1;
  if (AttrButtonMode(button) != 0) {
    RecordError(env, 2, kAttrSource, line, KIND_TEXTBUTTON);
    return -1;
  }
  const Entno slot = AttrSlot(entno);
  const uint32_t mine = cancel ? 2u : 1u;
  const uint32_t other = cancel ? 1u : 2u;
  auto *window = DbRecOfKind<WindowRec>(env, button->hd.window, KIND_WINDOW);
  if (window != nullptr) {
    Entno &role = cancel ? window->cancelButton : window->defaultButton;
    Entno &otherRole = cancel ? window->defaultButton : window->cancelButton;
    if (value != 0) {
      if (role != slot) {
        if (auto *prev = DbRecOfKind<TextButtonRec>(env, role, KIND_TEXTBUTTON)) {
          prev->defCancel &= ~mine;
          SetDefaultCancelResource(env, role);
          role = 0;
        }
      }
      // A button is not default and cancel button at once.
      if (otherRole == slot) {
        button->defCancel &= ~other;
        SetDefaultCancelResource(env, slot);
        otherRole = 0;
      }
      button->defCancel |= mine;
      role = slot;
    } else {
      if (role == slot) {
        role = 0;
        SetDefaultCancelResource(env, slot);
      }
      button->defCancel &= ~mine;
    }
  } else if (value != 0) {
    button->defCancel |= mine;
  } else {
    button->defCancel &= ~mine;
  }
  SetDefaultCancelResource(env, slot);
  return 0;
}

// The window's default or cancel button, as 16 bits; a text button reports
// its window's.
int32_t GetButtonRole(int32_t env, uint32_t entno, int32_t *value, bool cancel, int line) {
  WgtRecord *rec = AttrEntity(env, entno, line);
  if (rec == nullptr) return -1;
  const EntType kind = DbKind(env, AttrSlot(entno));
  Entno windowSlot = 0;
  if (kind == KIND_WINDOW) {
    windowSlot = AttrSlot(entno);
  } else if (kind == KIND_TEXTBUTTON) {
    windowSlot = rec->window;
  } else {
    AttrWrongKind(env, kind, line);
    return -1;
  }
  if (value == nullptr) return -1;
  const auto *window = DbRecOfKind<WindowRec>(env, windowSlot, KIND_WINDOW);
  *value = window == nullptr ? 0 : (cancel ? window->cancelButton : window->defaultButton);
  return 0;
}

// Clears the check mark of every radio menu item of item's group: the
// members of its set between the nearest separators around it.
void UncheckRadioGroup(int32_t env, Entno item) {
  const auto *set = DbRecOfKind<SetRec>(env, FindSetByItem(env, item), KIND_SET);
  if (set == nullptr || set->members == nullptr) return;
  int at = -1;
  for (int i = 0; i < set->memberCount; ++i)
    if (set->members[i] == item) at = i;
  if (at < 0) return;
  int first = at;
  while (first > 0 && DbKind(env, set->members[first - 1]) != KIND_MSEP) --first;
  for (int i = first; i < set->memberCount && DbKind(env, set->members[i]) != KIND_MSEP; ++i) {
    if (set->members[i] == item) continue;
    auto *other = DbRecOfKind<MenuItemRec>(env, set->members[i], KIND_MENUITEM);
    if (other != nullptr && AttrCheckMarkMode(other) == 1) other->checkState &= static_cast<uint16_t>(~2u);
  }
}

void MenuBgRun(int32_t env, Entno entity, int depth) {
  if (depth > kMaxMenuDepth) return;
  const EntType kind = DbKind(env, entity);
  const WgtRecord *rec = DbRecord(env, entity);
  if (rec == nullptr) return;
  Entno setSlot = 0;
  if (kind == KIND_MENUROOT) {
    setSlot = KindRecord<MenuRootRec>(const_cast<WgtRecord *>(rec))->set;
    propagatedMenuBg = rec->std.bg;
  } else if (kind == KIND_SET) {
    setSlot = entity;
  } else {
    return;
  }
  // A nonzero index stays in the root's record; only the default colour is
  // handed down the native menus.
  if (rec->handle == nullptr) return;
  if (propagatedMenuBg == 0) SetDefaultColor(env, entity, UI_COLOR_BG);
  const auto *set = DbRecOfKind<SetRec>(env, setSlot, KIND_SET);
  if (set == nullptr || set->members == nullptr) return;
  for (int i = 0; i < set->memberCount; ++i) {
    const auto *member = DbRecOfKind<MenuItemRec>(env, set->members[i], KIND_MENUITEM);
    if (member != nullptr && member->submenuSet != 0) MenuBgRun(env, member->submenuSet, depth + 1);
  }
}

// The QV data words of one menu item (7 words).
void FillQVItem(Entno slot, const QVMenuItemRec *item, bool lastOfToggle, uintptr_t *entry) {
  entry[0] = slot;
  entry[1] = item->value;
  entry[2] = item->hd.objectId;
  const StringRecord *label = lastOfToggle ? item->label2 : item->label;
  if (label != nullptr && label->text != nullptr) entry[4] = reinterpret_cast<uintptr_t>(label->text);
  entry[5] = reinterpret_cast<uintptr_t>(item->hd.name);
}

// One 177-word menu block of a menu group's QV data record.
void FillQVMenu(const QVMenuRec *menu, uint32_t position, uintptr_t *block) {
  block[0] = menu->value;
  block[1] = menu->ard;
  block[2] = position;
  block[3] = menu->type;
  block[4] = menu->lpr;
  block[5] = menu->dit;
  block[6] = menu->hd.objectId;
  block[7] = reinterpret_cast<uintptr_t>(menu->hd.name);
  block[8] = menu->itemCount;
  int32_t index = 0;
  for (Entno at = menu->firstItem; at != 0 && index < 65536; ++index) {
    const auto *item = DbRecOfKind<QVMenuItemRec>(1, at, KIND_QVMENUITEM);
    if (item == nullptr) break;
    if (static_cast<int32_t>(menu->dit) == index && static_cast<int32_t>(menu->dit) != -1) block[5] = item->value;
    // Only 24 entries fit before the next block starts.
    if (index < UI_QV_MAX_ENTRIES) GetQVMenuItemData(at, block + 9 + UI_QV_ITEM_WORDS * index);
    at = item->hd.next;
  }
}

void FillQVGroup(Entno slot, const QVMenuGroupRec *group, uintptr_t *record) {
  record[0] = group->hd.parent;
  record[1] = reinterpret_cast<uintptr_t>(group->hd.name);
  record[2] = reinterpret_cast<uintptr_t>(group->comment);
  record[3] = slot;
  record[4] = group->hd.objectId;
  record[5] = group->dpu;
  record[6] = group->menuCount;
  record[7] = group->levelCount;
  int levels = 0;
  for (Entno at = group->firstLevel; at != 0 && levels < UI_QV_MAX_ENTRIES; ++levels) {
    const auto *level = DbRecOfKind<QVLevelRec>(1, at, KIND_QVLEVEL);
    if (level == nullptr) break;
    record[8 + 3 * levels] = level->gid;
    record[9 + 3 * levels] = level->mnv;
    record[10 + 3 * levels] = level->itv;
    at = level->hd.next;
  }
  // Menus placed from the area's start fill the blocks from the front, those
  // placed from its end from the back; the caller sized the record for the
  // group's menu count, so no block is written past it.
  const int32_t menus = static_cast<int32_t>(group->menuCount);
  int32_t front = 0, back = menus - 1;
  uint32_t frontPos = 0, backPos = 0;
  int guard = 0;
  for (Entno at = group->firstMenu; at != 0 && guard < 65536; ++guard) {
    const auto *menu = DbRecOfKind<QVMenuRec>(1, at, KIND_QVMENU);
    if (menu == nullptr) break;
    int32_t index = -1;
    uint32_t position = 0;
    if (menu->ard == 0) {
      index = front++;
      position = ++frontPos;
    } else if (menu->ard == 1) {
      index = back--;
      position = ++backPos;
    }
    if (index >= 0 && index < menus) FillQVMenu(menu, position, record + UI_QV_GROUP_WORDS + UI_QV_MENU_WORDS * index);
    at = menu->hd.next;
  }
}

}  // namespace

// ---- Shared steps (attrutil.h) ----

WgtRecord *AttrEntity(int32_t env, uint32_t entno, int line) {
  const Entno slot = AttrSlot(entno);
  WgtRecord *rec = slot != 0 ? DbRecord(env, slot) : nullptr;
  if (rec == nullptr) RecordError(env, 2, kAttrSource, line, slot);
  return rec;
}

void AttrWrongKind(int32_t env, EntType actual, int line) { RecordError(env, 2, kAttrSource, line, actual); }

WinInfo *AttrWinInfo(const WgtRecord *rec) {
  HWND window = AttrWindow(rec);
  return window != nullptr ? UIP_win32_win_info(window) : nullptr;
}

uint32_t AttrButtonMode(const TextButtonRec *button) { return RowValue(RESVALS_BUTTON_MODES, button->mode); }

uint32_t AttrCheckMarkMode(const MenuItemRec *item) { return RowValue(RESVALS_CHECK_MARKS, item->checkMarkKind); }

void AttrCopyText(char *buffer, size_t size, const char *text) {
  if (buffer == nullptr || size == 0) return;
  const size_t length = text != nullptr ? std::strlen(text) : 0;
  const size_t n = length < size - 1 ? length : size - 1;
  if (n > 0) std::memcpy(buffer, text, n);
  buffer[n] = '\0';
}

void AttrMenuBarRefresh(int32_t env, Entno item) {
  if (DbKind(env, item) != KIND_MENUITEM) return;
  const auto *window = DbRecOfKind<WindowRec>(env, DbRecord(env, item)->window, KIND_WINDOW);
  if (window == nullptr) return;
  const EntDB *db = DbEnv(env);
  uint32_t steps = 0;
  for (Entno at = window->firstControl; at != 0 && steps <= db->highest; ++steps) {
    if (DbKind(env, at) == KIND_MENUROOT) {
      const auto *root = KindRecord<MenuRootRec>(DbRecord(env, at));
      const WgtRecord *bar = DbRecordOf(env, root->pullup, KIND_PUMENU);
      if (bar != nullptr && bar->handle != nullptr) UIP_win32_PullupUpdateActive(AttrWindow(bar), 0);
      return;
    }
    at = DbNextSibling(env, at);
  }
}

bool AttrIsBoxKind(EntType kind) {
  return (kind >= KIND_WINDOW && kind <= KIND_QVMENUAREA) || (kind >= KIND_TEXTBUTTON && kind <= KIND_SCROLLBAR) ||
         (kind >= KIND_CHOICEBOX && kind <= KIND_DRAWAREA) || (kind >= KIND_PUMENU && kind <= KIND_TOOLBAR);
}

// ---- Object state ----

int32_t SetEnabled(int32_t env, uint32_t entno, int32_t value) {
  WgtRecord *rec = AttrEntity(env, entno, __LINE__);
  if (rec == nullptr) return -1;
  rec->std.enabled = static_cast<uint16_t>(value);
  SetEnabledResource(env, AttrSlot(entno));
  AttrMenuBarRefresh(env, AttrSlot(entno));
  return 0;
}

int32_t GetEnabled(int32_t env, uint32_t entno, int32_t *value) {
  const WgtRecord *rec = AttrEntity(env, entno, __LINE__);
  if (rec == nullptr || value == nullptr) return -1;
  *value = rec->std.enabled;
  return 0;
}

int32_t SetVisibility(int32_t env, uint32_t entno, int32_t value) {
  WgtRecord *rec = AttrEntity(env, entno, __LINE__);
  if (rec == nullptr) return -1;
  const Entno slot = AttrSlot(entno);
  const EntType kind = DbKind(env, slot);
  const auto visibility = static_cast<uint16_t>(value);
  // A native menu entry is inserted or removed by the applier: doing it
  // twice would add or drop a second entry.
  if ((kind == KIND_MENUITEM || kind == KIND_MSEP) && rec->std.visibility == visibility) return 0;
  rec->std.visibility = visibility;
  SetVisibilityResource(env, slot);
  AttrMenuBarRefresh(env, slot);
  return 0;
}

int32_t GetVisibility(int32_t env, uint32_t entno, int32_t *value) {
  const WgtRecord *rec = AttrEntity(env, entno, __LINE__);
  if (rec == nullptr || value == nullptr) return -1;
  *value = rec->std.visibility;
  return 0;
}

int32_t SetPen(int32_t env, uint32_t entno, int32_t value) {
  WgtRecord *rec = AttrEntity(env, entno, __LINE__);
  if (rec == nullptr) return -1;
  if (value < 0 || value > 20) return -1;
  rec->std.pen = static_cast<uint16_t>(value);
  SetPenResource(env, AttrSlot(entno));
  return 0;
}

int32_t GetPen(int32_t env, uint32_t entno, int32_t *value) {
  const WgtRecord *rec = AttrEntity(env, entno, __LINE__);
  if (rec == nullptr || value == nullptr) return -1;
  *value = rec->std.pen;
  return 0;
}

int32_t SetColor(int32_t env, uint32_t entno, int32_t selector, int32_t value) {
  WgtRecord *rec = AttrEntity(env, entno, __LINE__);
  if (rec == nullptr) return -1;
  if (selector != UI_COLOR_FG && selector != UI_COLOR_BG) {
    RecordError(env, 2, kAttrSource, __LINE__, selector);
    return 0;
  }
  if (value < 0 || value > 69) return -1;
  const Entno slot = AttrSlot(entno);
  if (selector == UI_COLOR_FG) {
    rec->std.fg = static_cast<uint16_t>(value);
    SetColorResource(env, slot, UI_COLOR_FG);
  } else {
    rec->std.bg = static_cast<uint16_t>(value);
    if (DbKind(env, slot) == KIND_MENUROOT)
      MenuSetBgColor(env, slot);
    else
      SetColorResource(env, slot, UI_COLOR_BG);
  }
  return 0;
}

int32_t GetColor(int32_t env, uint32_t entno, int32_t selector, int32_t *value) {
  const WgtRecord *rec = AttrEntity(env, entno, __LINE__);
  if (rec == nullptr) return -1;
  if (selector != UI_COLOR_FG && selector != UI_COLOR_BG) {
    RecordError(env, 2, kAttrSource, __LINE__, selector);
    return 0;
  }
  if (value == nullptr) return -1;
  *value = selector == UI_COLOR_FG ? rec->std.fg : rec->std.bg;
  return 0;
}

int32_t SetResizeFlags(int32_t env, uint32_t entno, int32_t value) {
  WgtRecord *rec = AttrEntity(env, entno, __LINE__);
  if (rec == nullptr) return -1;
  const EntType kind = DbKind(env, AttrSlot(entno));
  if (!AttrIsBoxKind(kind)) {
    AttrWrongKind(env, kind, __LINE__);
    return -1;
  }
  rec->std.rzFlags = static_cast<uint16_t>(value);
  SetRzflagsResource(env, AttrSlot(entno));
  return 0;
}

int32_t GetResizeFlags(int32_t env, uint32_t entno, int32_t *value) {
  const WgtRecord *rec = AttrEntity(env, entno, __LINE__);
  if (rec == nullptr || value == nullptr) return -1;
  if (rec->handle == nullptr) {
    RecordError(env, 2, kAttrSource, __LINE__, AttrSlot(entno));
    return -1;
  }
  // A window the back end has no record of has no flags to report: say so
  // rather than pass -1 off as a set of flags.
  *value = UIP_win32_GetResizeFlags(AttrWindow(rec));
  return *value == -1 ? -1 : 0;
}

int32_t UIP_attr_SetFont(int32_t env, uint32_t entno, const char *desc) {
  if (desc == nullptr || desc[0] == '\0') return -1;
  WgtRecord *rec = AttrEntity(env, entno, __LINE__);
  if (rec == nullptr) return -1;
  char *copy = HeapStrdup(desc);
  if (copy == nullptr) return -1;
  UI_HeapFree(rec->std.fontDesc);
  rec->std.fontDesc = copy;
  SetFontResource(env, AttrSlot(entno), 0);
  return 0;
}

// ---- Windows ----

int32_t SetWinParts(int32_t env, uint32_t entno, int32_t value) {
  auto *window = AttrEntityOf<WindowRec>(env, entno, KIND_WINDOW, __LINE__);
  if (window == nullptr) return -1;
  window->winParts = static_cast<uint32_t>(value);
  SetWinPartsResource(env, AttrSlot(entno));
  return 0;
}

int32_t GetWinParts(int32_t env, uint32_t entno, int32_t *value) {
  const auto *window = AttrEntityOf<WindowRec>(env, entno, KIND_WINDOW, __LINE__);
  if (window == nullptr || value == nullptr) return -1;
  *value = static_cast<int32_t>(window->winParts);
  return 0;
}

int32_t SetWinMode(int32_t env, uint32_t entno, int32_t value) {
  auto *window = AttrEntityOf<WindowRec>(env, entno, KIND_WINDOW, __LINE__);
  if (window == nullptr) return -1;
  window->mode = static_cast<uint16_t>(value);
  return 0;
}

int32_t GetWinMode(int32_t env, uint32_t entno, int32_t *value) {
  const auto *window = AttrEntityOf<WindowRec>(env, entno, KIND_WINDOW, __LINE__);
  if (window == nullptr || value == nullptr) return -1;
  *value = window->mode;
  return 0;
}

int32_t SetOptFlags(int32_t env, uint32_t entno, int32_t value) {
  auto *window = DbRecOfKind<WindowRec>(env, AttrSlot(entno), KIND_WINDOW);
  if (window == nullptr || value < 0 || value > 2) return -1;
  window->options = static_cast<uint16_t>(value);
  return 0;
}

int32_t GetOptFlags(int32_t env, uint32_t entno, int32_t *value) {
  const auto *window = DbRecOfKind<WindowRec>(env, AttrSlot(entno), KIND_WINDOW);
  if (window == nullptr || value == nullptr || window->options > 2) return -1;
  *value = window->options;
  return 0;
}

int32_t GetWindowState(int32_t env, uint32_t entno, int32_t *value) {
  const WgtRecord *rec = AttrEntity(env, entno, __LINE__);
  if (rec == nullptr || value == nullptr) return -1;
  if (rec->handle == nullptr) {
    *value = 3;
    return 0;
  }
  int32_t state = 1;
  if (DbIsVisible(env, AttrSlot(entno), 1) != 0) state = 2;
  HWND window = AttrWindow(rec);
  if (IsIconic(window)) state = 4;
  if (IsZoomed(window)) state = 5;
  *value = state;
  return 0;
}

int32_t SetWinMinExt(int32_t env, uint32_t entno, const int32_t *pair) {
  auto *window = AttrEntityOf<WindowRec>(env, entno, KIND_WINDOW, __LINE__);
  if (window == nullptr) return -1;
  if (pair == nullptr) {
    RecordError(env, 2, kAttrSource, __LINE__, 0);
    return -1;
  }
  window->minWidth = static_cast<int16_t>(pair[0]);
  window->minHeight = static_cast<int16_t>(pair[1]);
  UIP_xcompat_SetSizeHints(env, AttrSlot(entno));
  return 0;
}

int32_t SetUserFlags(int32_t env, uint32_t entno, int32_t value) {
  WgtRecord *rec = AttrEntity(env, entno, __LINE__);
  if (rec == nullptr) return -1;
  const Entno slot = AttrSlot(entno);
  const EntType kind = DbKind(env, slot);
  UserFlags f = UserFlagsOf(env, slot);
  if (f.narrow != nullptr) {
    *f.narrow = static_cast<uint16_t>(value);
  } else if (f.wide != nullptr) {
    const uint32_t old = *f.wide;
    *f.wide = static_cast<uint32_t>(value);
    if (kind == KIND_LISTBOX) {
      if (rec->handle != nullptr) UIP_win32_LBoxSetUserFlags(AttrWindow(rec), *f.wide);
    } else if (((old ^ *f.wide) & 1u) != 0) {
      SetOptFlagsResource(env, slot);
    }
  } else {
    AttrWrongKind(env, kind, __LINE__);
    return -1;
  }
  return 0;
}

int32_t GetUserFlags(int32_t env, uint32_t entno, int32_t *value) {
  const WgtRecord *rec = AttrEntity(env, entno, __LINE__);
  if (rec == nullptr) return -1;
  const Entno slot = AttrSlot(entno);
  const UserFlags f = UserFlagsOf(env, slot);
  if (f.narrow == nullptr && f.wide == nullptr) {
    AttrWrongKind(env, DbKind(env, slot), __LINE__);
    return -1;
  }
  if (value == nullptr) return -1;
  *value = f.narrow != nullptr ? *f.narrow : static_cast<int32_t>(*f.wide);
  return 0;
}

// ---- Text buttons ----

int32_t SetTButSelectionState(int32_t env, uint32_t entno, int32_t value) {
  const Entno slot = AttrSlot(entno);
  WgtRecord *rec = AttrInRange(env, entno) ? DbRecord(env, slot) : nullptr;
  if (rec == nullptr || rec->handle == nullptr) {
    RecordError(env, 2, kAttrSource, __LINE__, slot);
    return -1;
  }
  const EntType kind = DbKind(env, slot);
  if (kind == KIND_TEXTBUTTON) {
    auto *button = KindRecord<TextButtonRec>(rec);
    if (value == 1) {
      rec->flags |= 1;
      if (AttrButtonMode(button) == 2) ResetSelectionState(env, slot);
    } else if (value == 0) {
      rec->flags &= static_cast<uint8_t>(~1u);
    } else {
      RecordError(env, 2, kAttrSource, __LINE__, value);
      return -1;
    }
    SetSelectionStateResource(env, slot);
    return 0;
  }
  if (kind == KIND_QVMENUITEM) {
    auto *menu = DbRecOfKind<QVMenuRec>(env, rec->parent, KIND_QVMENU);
    if (menu == nullptr) return 0;
    if (menu->type == 0 || menu->type == 1) {
      if (value == 1) {
        uint32_t guard = 0;
        for (Entno at = menu->firstItem; at != 0 && guard <= DbEnv(env)->highest; ++guard) {
          WgtRecord *other = DbRecord(env, at);
          if (other == nullptr) break;
          if (at != slot && (other->flags & 1) != 0) {
            other->flags &= static_cast<uint8_t>(~1u);
            SetSelectionStateResource(env, at);
          }
          at = other->next;
        }
        rec->flags |= 1;
        SetSelectionStateResource(env, slot);
      } else if ((rec->flags & 1) != 0) {
        rec->flags &= static_cast<uint8_t>(~1u);
        SetSelectionStateResource(env, slot);
      }
    } else if (menu->type == 2) {
      // The two-item toggle: the first and second item share one spot.
      const Entno first = menu->firstItem;
      const Entno second = DbNextSibling(env, first);
      if (value == 1) {
        if (first != 0) SetVisibility(env, first, 0);
        if (second != 0) SetVisibility(env, second, 1);
        if (const WgtRecord *f = DbRecord(env, first); f != nullptr && f->handle != nullptr)
          UIP_win32_TButSetState(AttrWindow(f), 1);
      } else if (value == 0) {
        if (first != 0) SetVisibility(env, first, 1);
        if (second != 0) SetVisibility(env, second, 0);
        if (const WgtRecord *s = DbRecord(env, second); s != nullptr && s->handle != nullptr)
          UIP_win32_TButSetState(AttrWindow(s), 0);
      }
    }
    return 0;
  }
  AttrWrongKind(env, kind, __LINE__);
  return -1;
}

void ResetSelectionState(int32_t env, uint32_t entno) {
  const Entno slot = AttrSlot(entno);
  const WgtRecord *rec = DbRecord(env, slot);
  if (rec == nullptr) return;
  WgtRecord *parent = DbRecord(env, rec->parent);
  Entno first = 0;
  switch (DbKind(env, rec->parent)) {
    case KIND_WINDOW: first = KindRecord<WindowRec>(parent)->firstControl; break;
    case KIND_PANEL: first = KindRecord<PanelRec>(parent)->firstControl; break;
    case KIND_SPANL: first = KindRecord<SPanlRec>(parent)->firstControl; break;
    case KIND_PROPERTYPAGE: first = KindRecord<PropertyPageRec>(parent)->firstControl; break;
    default: return;
  }
  uint32_t guard = 0;
  for (Entno at = first; at != 0 && guard <= DbEnv(env)->highest; ++guard) {
    auto *button = DbRecOfKind<TextButtonRec>(env, at, KIND_TEXTBUTTON);
    if (button != nullptr && at != slot && AttrButtonMode(button) == 2) button->hd.flags &= static_cast<uint8_t>(~1u);
    at = DbNextSibling(env, at);
  }
}

int32_t GetTButSelectionState(int32_t env, uint32_t entno, int32_t *value) {
  const auto *button = AttrEntityOf<TextButtonRec>(env, entno, KIND_TEXTBUTTON, __LINE__);
  if (button == nullptr) return -1;
  if (button->hd.handle == nullptr) {
    RecordError(env, 2, kAttrSource, __LINE__, AttrSlot(entno));
    return -1;
  }
  if (value == nullptr) return -1;
  const uint32_t mode = AttrButtonMode(button);
  if (mode == 1 || mode == 2)
    *value = UIP_win32_TButGetState(AttrWindow(&button->hd)) == 1 ? 1 : 0;
  else
    *value = button->hd.flags & 1;
  return 0;
}

int32_t SetTButDefault(int32_t env, uint32_t entno, int32_t value) {
  return SetButtonRole(env, entno, value, false, __LINE__);
}

int32_t GetTButDefault(int32_t env, uint32_t entno, int32_t *value) {
  return GetButtonRole(env, entno, value, false, __LINE__);
}

int32_t SetTButCancel(int32_t env, uint32_t entno, int32_t value) {
  return SetButtonRole(env, entno, value, true, __LINE__);
}

int32_t GetTButCancel(int32_t env, uint32_t entno, int32_t *value) {
  return GetButtonRole(env, entno, value, true, __LINE__);
}

int32_t SetTButHelp(int32_t env, uint32_t entno, int32_t value) {
  auto *button = AttrEntityOf<TextButtonRec>(env, entno, KIND_TEXTBUTTON, __LINE__);
  if (button == nullptr) return -1;
  if (AttrButtonMode(button) != 0) {
    RecordError(env, 2, kAttrSource, __LINE__, KIND_TEXTBUTTON);
    return -1;
  }
  button->helpFlag = static_cast<uint32_t>(value);
  return 0;
}

int32_t GetTButHelp(int32_t env, uint32_t entno, int32_t *value) {
  const auto *button = AttrEntityOf<TextButtonRec>(env, entno, KIND_TEXTBUTTON, __LINE__);
  if (button == nullptr || value == nullptr) return -1;
  *value = static_cast<int32_t>(button->helpFlag);
  return 0;
}

// ---- Menus and property pages ----

int32_t SetChecked(int32_t env, uint32_t entno, int32_t value) {
  auto *item = AttrEntityOf<MenuItemRec>(env, entno, KIND_MENUITEM, __LINE__);
  if (item == nullptr) return -1;
  if (item->hd.handle == nullptr) {
    RecordError(env, 2, kAttrSource, __LINE__, AttrSlot(entno));
    return -1;
  }
  if (value != 0 && value != 1) {
    RecordError(env, 2, kAttrSource, __LINE__, value);
    return -1;
  }
  const Entno slot = AttrSlot(entno);
  if (value == 1)
    item->checkState |= 2;
  else
    item->checkState &= static_cast<uint16_t>(~2u);
  if (value == 1 && AttrCheckMarkMode(item) == 1) UncheckRadioGroup(env, slot);
  SetCheckedResource(env, slot);
  return 0;
}

int32_t GetChecked(int32_t env, uint32_t entno, int32_t *value) {
  const auto *item = AttrEntityOf<MenuItemRec>(env, entno, KIND_MENUITEM, __LINE__);
  if (item == nullptr || value == nullptr) return -1;
  *value = (item->checkState & 2) != 0 ? 1 : 0;
  return 0;
}

void MenuSetBgColor(int32_t env, uint32_t entno) { MenuBgRun(env, AttrSlot(entno), 0); }

int32_t SetPTabVisibility(int32_t env, uint32_t entno, int32_t value) {
  auto *page = AttrInRange(env, entno) ? DbRecOfKind<PropertyPageRec>(env, AttrSlot(entno), KIND_PROPERTYPAGE) : nullptr;
  if (page == nullptr) {
    RecordError(env, 2, kAttrSource, __LINE__, AttrSlot(entno));
    return -1;
  }
  if (page->tabHidden == static_cast<uint32_t>(value)) return 0;
  page->tabHidden = static_cast<uint32_t>(value);
  UIP_PTabRePositionPage(env, AttrSlot(entno));
  return 0;
}

int32_t GetPTabVisibility(int32_t env, uint32_t entno, int32_t *value) {
  const auto *page =
      AttrInRange(env, entno) ? DbRecOfKind<PropertyPageRec>(env, AttrSlot(entno), KIND_PROPERTYPAGE) : nullptr;
  if (page == nullptr) {
    RecordError(env, 2, kAttrSource, __LINE__, AttrSlot(entno));
    return -1;
  }
  if (value == nullptr) return -1;
  *value = static_cast<int32_t>(page->tabHidden);
  return 0;
}

// ---- QV menus ----

int32_t SetQVMenuAreaLayout(int32_t env, uint32_t entno, int32_t value) {
  auto *area = AttrEntityOf<QVMenuAreaRec>(env, entno, KIND_QVMENUAREA, __LINE__);
  if (area == nullptr) return -1;
  area->layout = static_cast<uint8_t>(value);
  return 0;
}

int32_t GetQVMenuAreaLayout(int32_t env, uint32_t entno, int32_t *value) {
  const auto *area = AttrEntityOf<QVMenuAreaRec>(env, entno, KIND_QVMENUAREA, __LINE__);
  if (area == nullptr || value == nullptr) return -1;
  *value = area->layout;
  return 0;
}

int32_t SetQVMenuAreaItemWidth(int32_t env, uint32_t entno, int32_t value) {
  auto *area = AttrEntityOf<QVMenuAreaRec>(env, entno, KIND_QVMENUAREA, __LINE__);
  if (area == nullptr) return -1;
  area->itemWidth = static_cast<uint32_t>(value);
  return 0;
}

int32_t GetQVMenuAreaItemWidth(int32_t env, uint32_t entno, int32_t *value) {
  const auto *area = AttrEntityOf<QVMenuAreaRec>(env, entno, KIND_QVMENUAREA, __LINE__);
  if (area == nullptr || value == nullptr) return -1;
  *value = static_cast<int32_t>(area->itemWidth);
  return 0;
}

int32_t SetQVMenuAreaSeparation(int32_t env, uint32_t entno, int32_t value) {
  auto *area = AttrEntityOf<QVMenuAreaRec>(env, entno, KIND_QVMENUAREA, __LINE__);
  if (area == nullptr) return -1;
  area->separation = static_cast<uint32_t>(value);
  return 0;
}

int32_t GetQVMenuAreaSeparation(int32_t env, uint32_t entno, int32_t *value) {
  const auto *area = AttrEntityOf<QVMenuAreaRec>(env, entno, KIND_QVMENUAREA, __LINE__);
  if (area == nullptr || value == nullptr) return -1;
  *value = static_cast<int32_t>(area->separation);
  return 0;
}

int32_t SetExpertMode(int32_t env, uint32_t entno, int32_t value) {
  WgtRecord *rec = AttrEntity(env, entno, __LINE__);
  if (rec == nullptr) return -1;
  const EntType kind = DbKind(env, AttrSlot(entno));
  if (kind == KIND_PANEL) {
    KindRecord<PanelRec>(rec)->mode = static_cast<uint8_t>(value);
  } else if (kind == KIND_QVMENUAREA) {
    KindRecord<QVMenuAreaRec>(rec)->mode = static_cast<uint8_t>(value);
  } else {
    AttrWrongKind(env, kind, __LINE__);
    return -1;
  }
  UIP_xcompat_SetExpertMode(AttrWindow(rec), static_cast<uint8_t>(value));
  return 0;
}

int32_t GetExpertMode(int32_t env, uint32_t entno, int32_t *value) {
  WgtRecord *rec = AttrEntity(env, entno, __LINE__);
  if (rec == nullptr) return -1;
  const EntType kind = DbKind(env, AttrSlot(entno));
  if (kind != KIND_PANEL && kind != KIND_QVMENUAREA) {
    AttrWrongKind(env, kind, __LINE__);
    return -1;
  }
  if (value == nullptr) return -1;
  *value = kind == KIND_PANEL ? KindRecord<PanelRec>(rec)->mode : KindRecord<QVMenuAreaRec>(rec)->mode;
  return 0;
}

int32_t GetQVMenuMessageData(uint32_t entno, uintptr_t *record) {
  WgtRecord *rec = AttrEntity(1, entno, __LINE__);
  if (rec == nullptr) return -1;
  const Entno slot = AttrSlot(entno);
  const EntType kind = DbKind(1, slot);
  if (record == nullptr || (kind != KIND_QVFUNC && kind != KIND_QVMESSAGE && kind != KIND_QVMENUGROUP)) {
    AttrWrongKind(1, kind, __LINE__);
    return -1;
  }
  auto text = [](const StringRecord *label) { return reinterpret_cast<uintptr_t>(label->text); };
  if (kind == KIND_QVFUNC) {
    const auto *func = KindRecord<QVFuncRec>(rec);
    if (func->label != nullptr) record[0] = text(func->label);
    if (func->label2 != nullptr) record[1] = text(func->label2);
    if (func->icon != nullptr) record[2] = reinterpret_cast<uintptr_t>(func->icon);
    if (func->icon2 != nullptr) record[3] = reinterpret_cast<uintptr_t>(func->icon2);
  } else if (kind == KIND_QVMESSAGE) {
    const auto *message = KindRecord<QVMessageRec>(rec);
    record[0] = message->hd.objectId;
    record[1] = message->pos;
    record[2] = message->format;
    record[3] = message->field;
    record[4] = message->type;
    if (message->label != nullptr) record[5] = text(message->label);
  } else {
    FillQVGroup(slot, KindRecord<QVMenuGroupRec>(rec), record);
  }
  return 0;
}

int32_t GetQVMenuItemData(uint32_t entno, uintptr_t *entry) {
  const Entno slot = AttrSlot(entno);
  const auto *item = DbRecOfKind<QVMenuItemRec>(1, slot, KIND_QVMENUITEM);
  if (item == nullptr || entry == nullptr) return 0;
  const auto *menu = DbRecOfKind<QVMenuRec>(1, item->hd.parent, KIND_QVMENU);
  const bool lastOfToggle = menu != nullptr && menu->type == 2 && item->hd.next == 0;
  FillQVItem(slot, item, lastOfToggle, entry);
  return 0;
}
