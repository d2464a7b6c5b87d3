// QV menu layout (see pontal/uimenu.h): a mapped group's items become text
// buttons in a row or a column of a QV menu area, menus placed from the
// area's start packed left to right (top to bottom), menus placed from its
// end packed from the far edge back, each mode-1 menu framed by a panel.
// Several groups share an area: the process-wide list of mapped groups
// remembers where each one's cursors ended, as fractions of the layout box,
// so that the next group continues there.
#include "pontal/api/uiqvmenu.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/errordb.h"
#include "pontal/db/travers.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/db/wgtutil.h"
#include "pontal/uiattr.h"
#include "pontal/uimenu.h"
#include "pontal/uiobject.h"
#include "pontal/win32/w32geom.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32tbut.h"
#include "pontal/win32/w32util.h"
#include "pontal/win32/wgtgen.h"
#include "pontal/win32/wininfo.h"

namespace {

constexpr int32_t kEnv = 1;
constexpr char kSource[] = "mapgroup";
constexpr uint16_t kFramePen = 18;
constexpr uint32_t kKeepPlace = 85;  // left, width, top, height

struct QVState {
  Array *groups = nullptr;
  int32_t itemHeight = 0;  // set by the first measurement in a row
};

QVState &State() {
  static QVState state;
  return state;
}

void FreeEntry(uintptr_t value) { delete reinterpret_cast<MappedGroup *>(value); }

MappedGroup *EntryAt(int32_t position) {
  return reinterpret_cast<MappedGroup *>(Array_GetElemAt(State().groups, position));
}

int16_t Clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

// A float truncated toward zero into a box coordinate; NaN gives 0.
int16_t Trunc16(double v) {
  if (!(v == v)) return 0;
  return Clamp16(static_cast<int64_t>(std::clamp(v, -40000.0, 40000.0)));
}

QVMenuItemRec *Item(Entno slot) { return slot != 0 ? DbRecOfKind<QVMenuItemRec>(kEnv, slot, KIND_QVMENUITEM) : nullptr; }

HWND Native(const WgtRecord *rec) { return rec != nullptr ? static_cast<HWND>(rec->handle) : nullptr; }

void SetNativeBox(const WgtRecord *rec) {
  const int32_t box[4] = {rec->box.x, rec->box.y, rec->box.w, rec->box.h};
  if (HWND window = Native(rec)) UIP_win32_SetResBox(window, box);
}

// The words of a menu block of a QV data record.
int32_t ItemCount(const uintptr_t *menu) {
  return static_cast<int32_t>(std::min<uintptr_t>(menu[8], UI_QV_MAX_ENTRIES));
}
Entno ItemAt(const uintptr_t *menu, int32_t index) {
  return static_cast<Entno>(menu[UI_QVITEM_FIRST_WORD + UI_QV_ITEM_WORDS * index]);
}
uintptr_t ValueAt(const uintptr_t *menu, int32_t index) {
  return menu[UI_QVITEM_FIRST_WORD + UI_QV_ITEM_WORDS * index + 1];
}

// The QV menu a block stands for: the parent of its first item.
QVMenuRec *MenuOf(const uintptr_t *menu) {
  if (ItemCount(menu) == 0) return nullptr;
  const QVMenuItemRec *first = Item(ItemAt(menu, 0));
  return first != nullptr ? DbRecOfKind<QVMenuRec>(kEnv, first->hd.parent, KIND_QVMENU) : nullptr;
}

PanelRec *PanelOf(const QVMenuRec *menu) {
  return menu != nullptr && menu->firstPanel != 0 ? DbRecOfKind<PanelRec>(kEnv, menu->firstPanel, KIND_PANEL)
                                                  : nullptr;
}

bool SecondBoxUsed(const QVMenuAreaRec *area) { return area->layout != area->layoutAtCreation; }

ResBox LayoutBox(const QVMenuAreaRec *area) { return SecondBoxUsed(area) ? area->box2 : area->hd.box; }

void SecondBox(QVMenuAreaRec *area) {
  if (!SecondBoxUsed(area) || (area->box2.w != 0 && area->box2.h != 0)) return;
  int32_t screenW = 0, screenH = 0;
  UIP_win32_GetScreenSize(&screenW, &screenH);
  int32_t native[4] = {0, 0, 0, 0};
  if (HWND window = Native(&area->hd)) UIP_win32_GetResBox(window, native);
  // Without a screen size there is no ratio to draw a second box with.
  if (screenW <= 0 || screenH <= 0) return;
  const double ratio = static_cast<double>(static_cast<float>(screenH) / static_cast<float>(screenW));
  const ResBox &box = area->hd.box;
  ResBox second{Clamp16(native[0]), Clamp16(native[1]), 0, 0};
  if (area->layout == 0) {
    second.w = Clamp16(static_cast<int64_t>(Trunc16((box.h - box.y) * 1.0 / ratio)) - native[0]);
    second.h = Clamp16(native[3]);
  } else {
    second.w = Clamp16(native[2]);
    second.h = Clamp16(static_cast<int64_t>(Trunc16((box.w - box.x) * 0.75)) - native[1]);
  }
  area->box2 = second;
}

// Makes the framing panels and the items' buttons at a group's first
// mapping.
void MakeWidgets(Entno areaSlot, const QVMenuGroupRec *group) {
  bool first = true;
  for (Entno m = group->firstMenu, guard = 0; m != 0 && guard < 0xFFFF; ++guard) {
    auto *menu = DbRecOfKind<QVMenuRec>(kEnv, m, KIND_QVMENU);
    if (menu == nullptr) break;
    if (first) {
      const QVMenuItemRec *item = Item(menu->firstItem);
      if (item != nullptr && item->hd.handle != nullptr) return;
      first = false;
    }
    const auto *area = DbRecOfKind<QVMenuAreaRec>(kEnv, areaSlot, KIND_QVMENUAREA);
    if (area == nullptr) return;
    // The panel's host is the menu's area: linked before it is generated.
    menu->areaLink = areaSlot;
    if (menu->type == 1) {
      char name[DB_NAME_MAX] = "";
      GetNewWgtName(kEnv, KIND_PANEL, m, name);
      StdEnv std{};
      GetDefaultStdEnv(KIND_PANEL, &std);
      std.pen = kFramePen;
      const ResBox empty{0, 0, 0, 0};
      const Entno panel = DbAddPanel(kEnv, area->hd.window, m, &empty, name, nullptr, 0, 0, 0, &std);
      menu = DbRecOfKind<QVMenuRec>(kEnv, m, KIND_QVMENU);
      if (menu == nullptr) break;
      if (panel != 0) {
        menu->firstPanel = panel;
        DbGenPanel(kEnv, panel);
      }
    }
    menu = DbRecOfKind<QVMenuRec>(kEnv, m, KIND_QVMENU);
    if (menu == nullptr) break;
    for (Entno i = menu->firstItem, steps = 0; i != 0 && steps < 0xFFFF; ++steps) {
      QVMenuItemRec *item = Item(i);
      if (item == nullptr) break;
      item->areaLink = areaSlot;
      DbGenQVMenuItem(kEnv, i);
      item = Item(i);
      i = item != nullptr ? item->hd.next : 0;
    }
    menu = DbRecOfKind<QVMenuRec>(kEnv, m, KIND_QVMENU);
    m = menu != nullptr ? menu->hd.next : 0;
  }
}

// One mapping's state: the layout box and the two cursors.
struct Layout {
  Entno area = 0;
  bool row = true;  // one row (horizontal), else one column
  int32_t bw = 0, bh = 0, separation = 0;
  int32_t sx = 0, sy = 0, ex = 0, ey = 0;
  bool startFresh = false, endFresh = false;
  std::vector<Entno> noted;  // items that keep their place while their panel is sized
};

// Area link, measurement and placement of one item; false without record.
QVMenuItemRec *Measure(const Layout &l, Entno slot) {
  QVMenuItemRec *item = Item(slot);
  if (item == nullptr) return nullptr;
  item->areaLink = l.area;
  CalcQVMenuItemSize(l.area, slot);
  return Item(slot);
}

void Place(Layout &l, const uintptr_t *menu, int32_t index, int32_t x, int32_t y, bool framed) {
  const Entno slot = ItemAt(menu, index);
  QVMenuItemRec *item = Item(slot);
  if (item == nullptr) return;
  item->hd.box.x = Clamp16(x);
  item->hd.box.y = Clamp16(y);
  if (framed) {
    UIP_win32_SetResizeFlags(Native(&item->hd), kKeepPlace);
    l.noted.push_back(slot);
  }
  MapQVMenuItem(kEnv, index, menu);
}

// Gives the panel its box, lets its items follow their own sizes again and
// shows it.
void FinishPanel(Layout &l, Entno panelSlot) {
  const WgtRecord *panel = DbRecord(kEnv, panelSlot);
  if (panel == nullptr) return;
  SetNativeBox(panel);
  for (Entno slot : l.noted)
    if (const QVMenuItemRec *item = Item(slot)) UIP_win32_SetResizeFlags(Native(&item->hd), 0);
  l.noted.clear();
  UIP_ApplyResizeFlags(kEnv, panelSlot);
  SetVisibility(kEnv, panelSlot, 0);
}

void StartMenu(Layout &l, const uintptr_t *menu) {
  const QVMenuRec *rec = MenuOf(menu);
  if (rec == nullptr) return;
  const uint32_t mode = rec->type;
  const Entno panelSlot = rec->firstPanel;
  PanelRec *panel = PanelOf(rec);
  const int32_t count = ItemCount(menu);
  if (panel != nullptr) {
    const QVMenuItemRec *first = Measure(l, ItemAt(menu, 0));
    const ResBox f = first != nullptr ? first->hd.box : ResBox{};
    ResBox &p = panel->hd.box;
    if (l.row) {
      p.w = Clamp16(l.bw - 20);
      p.h = Clamp16(f.h + 8);
      p.x = Clamp16(l.sx + (l.startFresh ? 5 : 0));
      p.y = Clamp16(l.bh / 2 - p.h / 2);
    } else {
      p.w = Clamp16(f.w + 8);
      p.h = Clamp16(l.bh - 20);
      p.x = Clamp16(l.bw / 2 - p.w / 2);
      p.y = Clamp16(l.sy + (l.startFresh ? 5 : 0));
    }
    l.startFresh = true;
  }
  const QVMenuItemRec *last = nullptr;
  Entno lastSlot = 0;
  for (int32_t i = 0; i < count; ++i) {
    const QVMenuItemRec *item = Measure(l, ItemAt(menu, i));
    if (item == nullptr) continue;
    const ResBox b = item->hd.box;
    panel = PanelOf(DbRecOfKind<QVMenuRec>(kEnv, item->hd.parent, KIND_QVMENU));
    const ResBox p = panel != nullptr ? panel->hd.box : ResBox{};
    if (l.startFresh) {
      if (l.row) {
        l.sy = panel != nullptr ? p.h / 2 - b.h / 2 : l.bh / 2 - b.h / 2;
        l.sx = 6;
      } else {
        l.sx = panel != nullptr ? std::max(2, p.w / 2 - b.w / 2) : l.bw / 2 - b.w / 2;
        l.sy = 6;
      }
    }
    if (panel == nullptr) (l.row ? l.sy : l.sx) = l.row ? l.bh / 2 - b.h / 2 : l.bw / 2 - b.w / 2;
    if (!l.startFresh) (l.row ? l.sx : l.sy) += 2;
    l.startFresh = false;
    Place(l, menu, i, l.sx, l.sy, panel != nullptr);
    lastSlot = ItemAt(menu, i);
    if (mode == 2 && i + 1 < count && Measure(l, ItemAt(menu, i + 1)) != nullptr) {
      Place(l, menu, i + 1, l.sx, l.sy, panel != nullptr);
      lastSlot = ItemAt(menu, i + 1);
      ++i;
    }
    if ((last = Item(lastSlot)) != nullptr) {
      if (l.row) l.sx = last->hd.box.x + last->hd.box.w;
      else l.sy = last->hd.box.y + last->hd.box.h;
    }
  }
  panel = panelSlot != 0 ? DbRecOfKind<PanelRec>(kEnv, panelSlot, KIND_PANEL) : nullptr;
  if (panel == nullptr) return;
  ResBox &p = panel->hd.box;
  if (l.row) {
    p.w = Clamp16(l.sx + 6);
    l.sx = p.x + p.w;
  } else {
    last = Item(lastSlot);
    p.w = Clamp16((last != nullptr ? last->hd.box.w : 0) + 8);
    p.h = Clamp16(l.sy + 6);
    l.sy = p.y + p.h;
  }
  FinishPanel(l, panelSlot);
}

void EndMenu(Layout &l, const uintptr_t *menu) {
  const QVMenuRec *rec = MenuOf(menu);
  if (rec == nullptr) return;
  const uint32_t mode = rec->type;
  const Entno panelSlot = rec->firstPanel;
  if (!l.endFresh) {
    (l.row ? l.ex : l.ey) -= l.separation;
  } else {
    l.ex = l.bw;
    l.ey = l.bh;
  }
  const int32_t count = ItemCount(menu);
  int32_t sumW = 0, sumH = 0;
  for (int32_t i = count - 1; i >= 0; --i) {
    if (const QVMenuItemRec *item = Measure(l, ItemAt(menu, i))) {
      sumW += item->hd.box.w;
      sumH += item->hd.box.h;
    }
  }
  PanelRec *panel = panelSlot != 0 ? DbRecOfKind<PanelRec>(kEnv, panelSlot, KIND_PANEL) : nullptr;
  if (panel != nullptr) {
    const QVMenuItemRec *first = Item(ItemAt(menu, 0));
    const ResBox f = first != nullptr ? first->hd.box : ResBox{};
    ResBox &p = panel->hd.box;
    if (l.row) {
      p.w = Clamp16(sumW + 10 + 2 * count);
      p.h = Clamp16(f.h + 8);
      p.x = Clamp16(l.ex - p.w - 6);
      p.y = Clamp16(l.bh / 2 - p.h / 2);
    } else {
      p.w = Clamp16(f.w + 8);
      p.h = Clamp16(sumH + 10 + 2 * count);
      p.x = Clamp16(l.bw / 2 - p.w / 2);
      p.y = Clamp16(l.ey - p.h - 6);
    }
    l.endFresh = true;
  }
  for (int32_t i = count - 1; i >= 0; --i) {
    const QVMenuItemRec *item = Item(ItemAt(menu, i));
    if (item == nullptr) continue;
    const ResBox b = item->hd.box;
    panel = panelSlot != 0 ? DbRecOfKind<PanelRec>(kEnv, panelSlot, KIND_PANEL) : nullptr;
    const ResBox p = panel != nullptr ? panel->hd.box : ResBox{};
    if (!l.endFresh) (l.row ? l.ex : l.ey) -= l.row ? b.w : b.h;
    if (l.endFresh) {
      if (l.row) {
        if (panel != nullptr) {
          l.ex = p.w - b.w;
          l.ey = p.h / 2 - b.h / 2;
        } else {
          l.ex -= b.w;
          l.ey = l.bh / 2 - b.h / 2;
        }
        l.ex -= 6;
      } else if (panel != nullptr) {
        l.ex = std::max(2, p.w / 2 - b.w / 2);
        l.ey = p.h - b.h - 6;
      } else {
        l.ex = l.bw / 2 - b.w / 2;
        l.ey = l.ey - b.h - 6;
      }
    }
    if (!l.endFresh) (l.row ? l.ex : l.ey) -= 2;
    l.endFresh = false;
    Place(l, menu, i, l.ex, l.ey, panel != nullptr);
    if (mode == 2 && i >= 1 && Item(ItemAt(menu, i - 1)) != nullptr) {
      Place(l, menu, i - 1, l.ex, l.ey, panel != nullptr);
      --i;
    }
  }
  panel = panelSlot != 0 ? DbRecOfKind<PanelRec>(kEnv, panelSlot, KIND_PANEL) : nullptr;
  if (panel == nullptr) return;
  l.ex = panel->hd.box.x;
  l.ey = panel->hd.box.y;
  FinishPanel(l, panelSlot);
}

float Fraction(int32_t cursor, int32_t size) {
  // A layout box without size has no place to remember.
  return size != 0 ? static_cast<float>(cursor) / static_cast<float>(size) : 0.0f;
}

// Items of every mapped group's menus placed from the start, then of those
// placed from the end.
void FillItemOrder(QVMenuAreaRec *area) {
  Array *groups = State().groups;
  if (Array_GetLen(groups) == 0) return;
  if (area->itemOrder == nullptr) area->itemOrder = Array_New(nullptr);
  else Array_Remove(area->itemOrder, 0);
  if (area->itemOrder == nullptr) return;
  for (uint32_t placement = 0; placement <= 1; ++placement) {
    for (int32_t g = 1; g <= Array_GetLen(groups); ++g) {
      const MappedGroup *entry = EntryAt(g);
      if (entry == nullptr || entry->mapped == 0) continue;
      const auto *group = DbRecOfKind<QVMenuGroupRec>(kEnv, static_cast<Entno>(entry->group), KIND_QVMENUGROUP);
      if (group == nullptr) continue;
      for (Entno m = group->firstMenu, guard = 0; m != 0 && guard < 0xFFFF; ++guard) {
        const auto *menu = DbRecOfKind<QVMenuRec>(kEnv, m, KIND_QVMENU);
        if (menu == nullptr) break;
        if (menu->ard == placement) {
          for (Entno i = menu->firstItem, steps = 0; i != 0 && steps < 0xFFFF; ++steps) {
            const QVMenuItemRec *item = Item(i);
            if (item == nullptr) break;
            Array_Add(area->itemOrder, 0, i);
            i = item->hd.next;
          }
        }
        m = menu->hd.next;
      }
    }
  }
}

QVMenuAreaRec *CheckedArea(int32_t area) {
  auto *rec = area >= 1 && area <= 0xFFFF ? DbRecOfKind<QVMenuAreaRec>(kEnv, static_cast<Entno>(area), KIND_QVMENUAREA)
                                          : nullptr;
  if (rec == nullptr) RecordError(kEnv, 2, kSource, __LINE__, area);
  return rec;
}

QVMenuGroupRec *CheckedGroup(int32_t group) {
  auto *rec = group >= 1 && group <= 0xFFFF
                  ? DbRecOfKind<QVMenuGroupRec>(kEnv, static_cast<Entno>(group), KIND_QVMENUGROUP)
                  : nullptr;
  if (rec == nullptr) RecordError(kEnv, 2, kSource, __LINE__, group);
  return rec;
}

}  // namespace

int32_t UpdateMappedGroups(int32_t operation, uint32_t group) {
  QVState &s = State();
  if (s.groups == nullptr) s.groups = Array_New(FreeEntry);
  if (s.groups == nullptr) return -1;
  switch (operation) {
    case QV_GROUPS_ADD: {
      auto *entry = new MappedGroup{group, 0, 0, 0, 0, 1};
      if (Array_Add(s.groups, 0, reinterpret_cast<uintptr_t>(entry)) != 0) delete entry;
      return 0;
    }
    case QV_GROUPS_UNMAP:
      for (int32_t g = 1; g <= Array_GetLen(s.groups); ++g) {
        if (MappedGroup *entry = EntryAt(g); entry != nullptr && entry->group == group) {
          entry->mapped = 0;
          break;
        }
      }
      return 0;
    case QV_GROUPS_PURGE:
      for (int32_t g = 1; g <= Array_GetLen(s.groups);) {
        const MappedGroup *entry = EntryAt(g);
        const auto *rec = entry != nullptr && entry->mapped == 0 && entry->group != 0
                              ? DbRecOfKind<QVMenuGroupRec>(kEnv, static_cast<Entno>(entry->group), KIND_QVMENUGROUP)
                              : nullptr;
        if (rec == nullptr) {
          ++g;
          continue;
        }
        for (Entno m = rec->firstMenu, guard = 0; m != 0 && guard < 0xFFFF; ++guard) {
          const auto *menu = DbRecOfKind<QVMenuRec>(kEnv, m, KIND_QVMENU);
          if (menu == nullptr) break;
          if (menu->firstPanel != 0 && DbRecord(kEnv, menu->firstPanel) != nullptr)
            SetVisibility(kEnv, menu->firstPanel, 1);
          for (Entno i = menu->firstItem, steps = 0; i != 0 && steps < 0xFFFF; ++steps) {
            const QVMenuItemRec *item = Item(i);
            if (item == nullptr) break;
            if (item->hd.handle != nullptr) SetVisibility(kEnv, i, 1);
            item = Item(i);
            i = item != nullptr ? item->hd.next : 0;
          }
          menu = DbRecOfKind<QVMenuRec>(kEnv, m, KIND_QVMENU);
          m = menu != nullptr ? menu->hd.next : 0;
        }
        Array_Remove(s.groups, g);
      }
      return 0;
    default:
      return -1;
  }
}

Array *GetMappedGroups(void) { return State().groups; }

void CalcQVMenuItemSize(uint16_t areaSlot, uint16_t itemSlot) {
  const auto *area = DbRecOfKind<QVMenuAreaRec>(kEnv, areaSlot, KIND_QVMENUAREA);
  QVMenuItemRec *item = Item(itemSlot);
  if (area == nullptr || item == nullptr || item->label == nullptr) return;
  SIZE text{0, 0};
  const char *label = item->label->text;
  if (label != nullptr && label[0] != '\0') {
    HWND window = Native(&item->hd);
    if (HDC dc = GetDC(window)) {
      WinInfo *info = UIP_win32_win_info(window);
      HFONT font = info != nullptr ? info->font : nullptr;
      HGDIOBJ previous = font != nullptr ? SelectObject(dc, font) : nullptr;
      if (GetTextExtentPoint32A(dc, label, static_cast<int>(std::strlen(label)), &text) == FALSE) text = SIZE{0, 0};
      if (previous != nullptr) SelectObject(dc, previous);
      ReleaseDC(window, dc);
    }
  }
  const auto *menu = DbRecOfKind<QVMenuRec>(kEnv, item->hd.parent, KIND_QVMENU);
  const bool marked = menu != nullptr && (menu->type == 1 || menu->type == 2);
  const bool framed = PanelOf(menu) != nullptr;
  int32_t width = 0, height = 0;
  if (area->layout == 0) {
    QVState &s = State();
    if (s.itemHeight == 0) s.itemHeight = text.cy + 10;
    width = text.cx + (marked ? 17 : 12);
    height = s.itemHeight - (framed ? 8 : 0);
  } else {
    width = static_cast<int32_t>(area->itemWidth) - (framed ? 8 : 0);
    height = text.cy + 10;
  }
  item->hd.box.w = Clamp16(width);
  item->hd.box.h = Clamp16(height);
}

void MapQVMenuItem(int32_t env, int32_t index, const uintptr_t *menu) {
  if (menu == nullptr || index < 0 || index >= ItemCount(menu)) return;
  const Entno slot = ItemAt(menu, index);
  if (slot == 0) return;
  auto *item = DbRecOfKind<QVMenuItemRec>(env, slot, KIND_QVMENUITEM);
  if (item == nullptr || item->hd.handle == nullptr) {
    RecordError(env, 2, kSource, __LINE__, slot);
    return;
  }
  if (const WgtRecord *area = item->areaLink != 0 ? DbRecord(env, static_cast<Entno>(item->areaLink)) : nullptr)
    item->hd.window = area->window;
  SetNativeBox(&item->hd);
  UIP_ApplyResizeFlags(env, slot);
  int32_t selected = -1;
  for (int32_t i = 0; i < ItemCount(menu) && selected < 0; ++i)
    if (ValueAt(menu, i) == menu[5]) selected = i;
  item = DbRecOfKind<QVMenuItemRec>(env, slot, KIND_QVMENUITEM);
  if (item == nullptr) return;
  const QVMenuRec *rec = DbRecOfKind<QVMenuRec>(env, item->hd.parent, KIND_QVMENU);
  const uint32_t mode = rec != nullptr ? rec->type : 0;
  HWND window = Native(&item->hd);
  if (mode == 2) {
    UIP_win32_TButSetState(window, index == 0 ? 1 : 0);
    SetVisibility(env, slot, index == selected ? 0 : 1);
    return;
  }
  if (mode == 0) {
    if (index == selected) {
      item->hd.flags |= 1;
      UIP_win32_TButSetState(window, 1);
    } else if ((item->hd.flags & 1) != 0) {
      UIP_win32_TButSetState(window, 0);
      item->hd.flags &= static_cast<uint8_t>(~1u);
    }
  } else if (mode == 1 && index == selected) {
    SetTButSelectionState(env, slot, 1);
  }
  SetVisibility(env, slot, 0);
}

int32_t UI_uiapi_InitQVMenuSystem(void) { return 0; }

int32_t UI_uiapi_MapMenuGroup(int32_t areaId, int32_t groupId, const uintptr_t *data) {
  if (CheckedArea(areaId) == nullptr || CheckedGroup(groupId) == nullptr) return -1;
  const auto areaSlot = static_cast<Entno>(areaId);
  SecondBox(DbRecOfKind<QVMenuAreaRec>(kEnv, areaSlot, KIND_QVMENUAREA));
  UpdateMappedGroups(QV_GROUPS_PURGE, 0);
  auto *area = DbRecOfKind<QVMenuAreaRec>(kEnv, areaSlot, KIND_QVMENUAREA);
  if (area == nullptr) return -1;
  ResBox box = LayoutBox(area);
  Layout l{};
  l.area = areaSlot;
  l.row = area->layout == 0;
  l.bw = box.w;
  l.bh = box.h;
  l.separation = static_cast<int32_t>(area->separation);
  Array *groups = State().groups;
  for (int32_t g = 1; g <= Array_GetLen(groups); ++g) {
    const MappedGroup *entry = EntryAt(g);
    if (entry == nullptr || entry->mapped == 0) continue;
    if (entry->startX >= 1e-5f || entry->startY >= 1e-5f) {
      l.sx = Trunc16(static_cast<double>(l.bw) * entry->startX);
      l.sy = Trunc16(static_cast<double>(l.bh) * entry->startY);
    }
    if (entry->endX >= 1e-5f || entry->endY >= 1e-5f) {
      l.ex = Trunc16(static_cast<double>(l.bw) * entry->endX);
      l.ey = Trunc16(static_cast<double>(l.bh) * entry->endY);
    }
  }
  l.startFresh = l.sx == 0 && l.sy == 0;
  l.endFresh = l.ex == 0 && l.ey == 0;
  if (const auto *group = DbRecOfKind<QVMenuGroupRec>(kEnv, static_cast<Entno>(groupId), KIND_QVMENUGROUP))
    MakeWidgets(areaSlot, group);
  if (data != nullptr) {
    const auto menus = static_cast<int32_t>(std::min<uintptr_t>(data[6], 0xFFFF));
    auto block = [&](int32_t m) { return data + UI_QV_GROUP_WORDS + static_cast<intptr_t>(m) * UI_QV_MENU_WORDS; };
    for (int32_t m = 0; m < menus; ++m) {
      if (!l.startFresh) (l.row ? l.sx : l.sy) += l.separation;
      if (block(m)[1] == 0) StartMenu(l, block(m));
    }
    for (int32_t m = menus - 1; m >= 0; --m)
      if (block(m)[1] == 1 && MenuOf(block(m)) != nullptr) EndMenu(l, block(m));
  }
  UpdateMappedGroups(QV_GROUPS_ADD, static_cast<uint32_t>(groupId));
  groups = State().groups;
  for (int32_t g = 1; g <= Array_GetLen(groups); ++g) {
    MappedGroup *entry = EntryAt(g);
    if (entry == nullptr || entry->group != static_cast<uint32_t>(groupId)) continue;
    entry->startX = Fraction(l.sx, l.bw);
    entry->startY = Fraction(l.sy, l.bh);
    entry->endX = Fraction(l.ex, l.bw);
    entry->endY = Fraction(l.ey, l.bh);
    break;
  }
  area = DbRecOfKind<QVMenuAreaRec>(kEnv, areaSlot, KIND_QVMENUAREA);
  if (area == nullptr) return 0;
  FillItemOrder(area);
  if (DbKind(kEnv, area->hd.window) == KIND_WINDOW) BuildLinearTabList(kEnv, area->hd.window);
  return 0;
}

int32_t UI_uiapi_UnmapMenuGroup(int32_t areaId, int32_t groupId) {
  if (CheckedArea(areaId) == nullptr || CheckedGroup(groupId) == nullptr) return -1;
  return UpdateMappedGroups(QV_GROUPS_UNMAP, static_cast<uint32_t>(groupId));
}

int32_t UI_uiapi_UpdateQVMenus(void) { return UpdateMappedGroups(QV_GROUPS_PURGE, 0); }
