// The toolbar manager: up to 256 toolbars it makes and tracks, listed in its
// dialog (window 1 of "uicustom") with a check box each for showing them,
// made anew by the user, deleted or reset, renamed in place, coloured, and
// switched together to quick help and large buttons. The dialog runs in a
// nested event loop with the toolbars in customisation mode; closing it
// ends the loop. The managed toolbars' own handler carries out button
// drops between toolbars and onto free space.
//
// Object ids of window 1: 1 close, 2 quick-help check box, 3 customise,
// 4 delete or reset, 5 new, 6 help, 8 the toolbar list (custom-drawn),
// 9 colour well, 13 large-buttons check box; string 9 names new toolbars,
// strings 10 and 11 label object 4 for the user's toolbars and others.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/db/wgtutil.h"
#include "pontal/draw/drawstartops.h"
#include "pontal/draw/uicustint.h"
#include "pontal/draw/uitbmopt.h"
#include "pontal/uiapi.h"
#include "pontal/uiattr.h"
#include "pontal/uidialog.h"
#include "pontal/uidock.h"
#include "pontal/uidsp.h"
#include "pontal/uiheap.h"
#include "pontal/uihelp.h"
#include "pontal/uilist.h"
#include "pontal/uiobject.h"
#include "pontal/uitbar.h"
#include "pontal/win32/w32rsrc.h"

namespace {

constexpr int32_t kEnv = 1;
constexpr int32_t kNewPosition = -5555;
constexpr uint32_t kFloating = 4, kNoQuickHelp = 0x400, kLocked = 0x800, kCustomisable = 0x1000;
constexpr int32_t kSmall = 24, kLarge = 36;
constexpr size_t kNameMax = 255;
constexpr int32_t kLoopMask = 64;

enum : int32_t {
  kClose = 1,
  kTips = 2,
  kCustomise = 3,
  kDelete = 4,
  kNew = 5,
  kHelp = 6,
  kList = 8,
  kWell = 9,
  kLargeButtons = 13
};

int32_t Checked(int32_t object) {
  int32_t on = 0;
  UI_uiapi_VaGetValues(object, UI_ATTR_SELECTED, &on, 0);
  return on;
}

HWND NativeOf(int32_t object) {
  const EntDB *db = DbEnv(kEnv);
  if (db == nullptr || object < 1 || static_cast<uint32_t>(object) > db->highest) return nullptr;
  const WgtRecord *rec = DbRecord(kEnv, static_cast<Entno>(object));
  return rec != nullptr ? static_cast<HWND>(rec->handle) : nullptr;
}

void RedrawList(const CustomizationState *s) {
  if (HWND list = NativeOf(s->list)) RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

ManagedToolbar *SlotOf(CustomizationState *s, uintptr_t index) {
  if (index >= kManagedToolbars || s->toolbars[index].toolbar < 1) return nullptr;
  return &s->toolbars[index];
}

// The slot shown in the list's current row, or null.
ManagedToolbar *CurrentSlot(CustomizationState *s) {
  const int32_t row = s->list > 0 ? UI_uiapi_LBoxCurRow(s->list) : 0;
  uintptr_t data = 0;
  if (row < 1 || UI_uiapi_LBoxClientData(s->list, row, 1, &data) != 1) return nullptr;
  return SlotOf(s, data);
}

// True when format takes exactly one int and nothing else.
bool OneIntConversion(const char *format) {
  int conversions = 0;
  for (const char *p = format; *p != '\0'; ++p) {
    if (*p != '%') continue;
    if (p[1] == '%') {
      ++p;
      continue;
    }
    ++p;
    while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr) ++p;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p == '.') {
      ++p;
      while (*p >= '0' && *p <= '9') ++p;
    }
    if (*p == '\0' || std::strchr("diuxXo", *p) == nullptr) return false;
    ++conversions;
  }
  return conversions == 1;
}

// The name of the user's next toolbar: string 9 as a format of the number
// when it is one; otherwise its text followed by the number.
std::string UserToolbarName(const CustomizationState *s, int32_t number) {
  const char *format = UI_uiapi_FindStringById(static_cast<uint32_t>(s->resource), 9);
  char buffer[512];
  if (format != nullptr && OneIntConversion(format)) {
    std::snprintf(buffer, sizeof buffer, format, number);
  } else if (format != nullptr && format[0] != '\0') {
    std::snprintf(buffer, sizeof buffer, "%.400s %d", format, number);
  } else {
    std::snprintf(buffer, sizeof buffer, "%d", number);
  }
  return buffer;
}

int32_t ScreenExtent(int index) {
  int32_t size[2] = {0, 0};
  UI_uiapi_GetScreenResolution(&size[0], &size[1]);
  return size[index];
}

uint32_t PackedColour(int32_t object) {
  uint32_t colour = 0;
  UI_uiapi_VaGetValues(object, UI_ATTR_FOREGROUND_RGBX, &colour, 0);
  return colour;
}

void Bytes4(uint32_t packed, uint8_t *out) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(packed >> (8 * i));
}

// The colour well shows the current toolbar's own colour, else its own.
void WellFollows(CustomizationState *s, const ManagedToolbar *slot) {
  if (s->managerWindow < 1) return;
  const int32_t well = UI_uiapi_FindObjectByWin(s->managerWindow, kWell);
  if (well < 1 || NativeOf(well) == nullptr) return;
  if (!s->wellSaved) {
    uint32_t own = 0;
    UI_uiapi_VaGetValues(well, UI_ATTR_BACKGROUND_RGBX, &own, 0);
    Bytes4(own, s->wellColour);
    s->wellSaved = true;
  }
  uint8_t rgb[4];
  std::memcpy(rgb, s->wellColour, 4);
  if (slot != nullptr) {
    const uint32_t colour = PackedColour(slot->toolbar);
    if ((colour >> 24) != 0) Bytes4(colour, rgb);
  }
  UI_uiapi_VaSetValues(well, UI_ATTR_BACKGROUND_RGBX, rgb, UI_ATTR_FOREGROUND_RGBX, rgb, 0);
  UI_uiapi_ObjectInval(well);
}

void DeleteButtonFollows(const CustomizationState *s, const ManagedToolbar *slot) {
  if (s->deleteButton < 1 || slot == nullptr) return;
  const char *label = UI_uiapi_FindStringById(static_cast<uint32_t>(s->resource), slot->user != 0 ? 10 : 11);
  if (label != nullptr) UI_uiapi_VaSetValues(s->deleteButton, UI_ATTR_LABEL, label, 0);
}

void SelectCurrentRow(const CustomizationState *s) {
  UI_uiapi_LBoxCurSelect(s->list, 1);
  UI_uiapi_LBoxCurSetFocus(s->list, 1);
}

void SetHidden(CustomizationState *s, ManagedToolbar *slot, int32_t hidden) {
  slot->hidden = hidden;
  UI_uiapi_VaSetValues(slot->toolbar, UI_ATTR_VISIBILITY, hidden, 0);
  RedrawList(s);
}

void FreeSlot(ManagedToolbar *slot) {
  UI_HeapFree(slot->name);
  *slot = ManagedToolbar{};
}

// ---- Managed toolbars

int32_t ManagedHandler(uint32_t object, EventRecord *r, uintptr_t index) {
  CustomizationState *s = UIP_CustomState();
  if (s == nullptr) return 0;
  const auto toolbar = static_cast<int32_t>(object);
  if (r->word[UI_EVW_TYPE] == UI_EV_CLOSE) {
    r->word[UI_EVW_CLOSE_ALLOWED] = 0;
    if (ManagedToolbar *slot = SlotOf(s, index)) SetHidden(s, slot, 1);
  } else if (r->word[UI_EVW_TYPE] == UI_EV_TOOLBAR && r->word[UI_EVW_TOOLBAR] == 9 &&
             r->word[UI_EVW_TOOLBAR + 3] != 0) {
    UIP_CustomDrop(s, toolbar, r, false);
  }
  if (s->callback != nullptr) s->callback(toolbar, r, s->callbackData);
  return 0;
}

// ---- The toolbar list

// The cursor in the client coordinates of the cell's pane.
POINT CursorIn(const DSCallerRecord *cell) {
  POINT p{0, 0};
  GetCursorPos(&p);
  if (cell != nullptr && cell->wnd != nullptr) ScreenToClient(cell->wnd, &p);
  return p;
}

bool InBox(const ManagedToolbar *slot, const DSCallerRecord *cell) {
  const POINT p = CursorIn(cell);
  return p.x >= slot->box[0] && p.x < slot->box[0] + slot->box[2] && p.y >= slot->box[1] &&
         p.y < slot->box[1] + slot->box[3];
}

void DrawRow(CustomizationState *s, const EventRecord *r) {
  const auto *cell = reinterpret_cast<const DSCallerRecord *>(r->word[UI_EVW_LIST_CELL]);
  ManagedToolbar *slot = SlotOf(s, r->word[UI_EVW_LIST_CLIENT_DATA]);
  if (cell == nullptr || cell->dc == nullptr || slot == nullptr) return;
  HDC dc = cell->dc;
  const int32_t side = std::min<int32_t>(cell->height, 12);
  const int32_t bx = cell->x + 4, by = cell->y + (cell->height - side) / 2;
  slot->box[0] = bx;
  slot->box[1] = by;
  slot->box[2] = side;
  slot->box[3] = side;
  const int32_t tx = bx + side + 4;
  slot->editRect[0] = tx - cell->x;
  slot->editRect[1] = 0;
  slot->editRect[2] = std::max(cell->width - (tx - cell->x), 1);
  slot->editRect[3] = cell->height;
  const bool marked = (cell->state & 3) != 0;
  const RECT whole{cell->x, cell->y, cell->x + cell->width, cell->y + cell->height};
  HBRUSH background = CreateSolidBrush(marked ? RGB(155, 155, 155) : RGB(255, 255, 255));
  FillRect(dc, &whole, background);
  DeleteObject(background);
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  const RECT box{bx, by, bx + side, by + side};
  FillRect(dc, &box, white);
  DeleteObject(white);
  HPEN pen = CreatePen(PS_SOLID, 1, GetTextColor(dc));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  MoveToEx(dc, bx, by, nullptr);
  LineTo(dc, bx + side - 1, by);
  LineTo(dc, bx + side - 1, by + side - 1);
  LineTo(dc, bx, by + side - 1);
  LineTo(dc, bx, by);
  if (slot->hidden == 0) {
    if (HANDLE check = UIP_win32_load_resource("check", 1, 0)) {
      ICONINFO info{};
      int32_t w = 16, h = 16;
      if (GetIconInfo(static_cast<HICON>(check), &info)) {
        BITMAP bm{};
        if (info.hbmColor != nullptr && GetObjectA(info.hbmColor, sizeof bm, &bm) != 0) {
          w = bm.bmWidth;
          h = bm.bmHeight;
        }
        if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
        if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
      }
      DrawIconEx(dc, bx + (side - w) / 2, by + (side - h) / 2, static_cast<HICON>(check), w, h, 0, nullptr,
                 DI_NORMAL);
    } else {
      // Without the application's "check" icon, a drawn tick says the same.
      MoveToEx(dc, bx + 2, by + side / 2, nullptr);
      LineTo(dc, bx + side / 2 - 1, by + side - 3);
      LineTo(dc, bx + side - 2, by + 1);
    }
  }
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColour = SetTextColor(dc, RGB(0, 0, 0));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  const char *name = slot->name != nullptr ? slot->name : "";
  TextOutA(dc, tx, cell->y + (cell->height - tm.tmHeight) / 2, name, static_cast<int>(std::strlen(name)));
  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
}

int32_t RenameDone(uint32_t, EventRecord *r, uintptr_t index) {
  CustomizationState *s = UIP_CustomState();
  ManagedToolbar *slot = s != nullptr ? SlotOf(s, index) : nullptr;
  if (slot == nullptr) return 0;
  const uintptr_t reason = r->word[UI_EVW_TEXT_REASON];
  if (reason == 128) {
    // The editor asks where it goes and what it starts with.
    r->word[UI_EVW_LIST_TEXT] = reinterpret_cast<uintptr_t>(slot->name);
    for (int i = 0; i < 4; ++i) r->word[UI_EVW_RECT + i] = static_cast<uintptr_t>(slot->editRect[i]);
    return 0;
  }
  if (reason == 64) {
    const char *text = reinterpret_cast<const char *>(r->word[UI_EVW_LIST_TEXT]);
    std::string name(text != nullptr ? text : "");
    if (name.size() > kNameMax) name.resize(kNameMax);
    int16_t box[4] = {};
    ToolbarData data{};
    char *copy = HeapStrdup(name.c_str());
    if (copy != nullptr && UI_uiapi_GetToolbarData(slot->toolbar, &box[0], &box[1], &box[2], &box[3], &data) == 0) {
      data.name = copy;
      UI_uiapi_SetToolbarData(slot->toolbar, box[0], box[1], box[2], box[3], &data, 0);
      UI_HeapFree(slot->name);
      slot->name = copy;
    } else {
      UI_HeapFree(copy);
    }
  }
  if (reason == 64 || reason == 24) {
    UI_uiapi_ListInPlaceEdit(s->list, 0, RenameDone, index);
    RedrawList(s);
  }
  return 0;
}

int32_t ListHandler(uint32_t, EventRecord *r, uintptr_t) {
  CustomizationState *s = UIP_CustomState();
  if (s == nullptr) return 0;
  const uintptr_t reason = r->word[UI_EVW_LIST_REASON];
  const auto *cell = reinterpret_cast<const DSCallerRecord *>(r->word[UI_EVW_LIST_CELL]);
  ManagedToolbar *slot = SlotOf(s, r->word[UI_EVW_LIST_CLIENT_DATA]);
  const int32_t row = cell != nullptr ? cell->row : 0;
  switch (reason) {
    case 17:
      DrawRow(s, r);
      break;
    case 4:  // double click
      if (slot != nullptr) SetHidden(s, slot, slot->hidden != 0 ? 0 : 1);
      break;
    case 1:  // activation
    case 2:  // click
      if (slot == nullptr) break;
      // A click on the box toggles as the activation does: the list box
      // reports clicks, never activations.
      if (InBox(slot, cell)) {
        SetHidden(s, slot, slot->hidden != 0 ? 0 : 1);
        SelectCurrentRow(s);
        DeleteButtonFollows(s, slot);
        WellFollows(s, slot);
      } else if (reason == 2) {
        if (row == s->lastClicked && slot->user != 0)
          UI_uiapi_ListInPlaceEdit(s->list, 1, RenameDone, static_cast<uintptr_t>(slot - s->toolbars));
        s->lastClicked = row;
      }
      break;
    case 8:  // selected
      if (slot != nullptr) {
        DeleteButtonFollows(s, slot);
        WellFollows(s, slot);
      }
      break;
    default:
      break;
  }
  return 0;
}

// ---- The dialog's buttons

void CloseManager(CustomizationState *s, EventRecord *r) {
  UI_uiapi_UnmapObject(s->managerWindow);
  UI_uiapi_SetToolbarEditMode(s->managerWindow, 0);
  r->word[UI_EVW_RETURN_MASK] = kLoopMask;
}

void ForEachToolbar(CustomizationState *s, uint32_t setStyle, uint32_t clearStyle, int32_t size, int32_t apply) {
  for (ManagedToolbar &slot : s->toolbars) {
    if (slot.toolbar < 1) continue;
    int16_t box[4] = {};
    ToolbarData data{};
    if (UI_uiapi_GetToolbarData(slot.toolbar, &box[0], &box[1], &box[2], &box[3], &data) != 0) continue;
    data.style = (data.style | setStyle) & ~clearStyle;
    if (size > 0) data.buttonHeight = data.buttonWidth = static_cast<uint32_t>(size);
    UI_uiapi_SetToolbarData(slot.toolbar, box[0], box[1], box[2], box[3], &data, apply);
  }
}

void ChooseToolbarColour(CustomizationState *s) {
  ManagedToolbar *slot = CurrentSlot(s);
  if (slot == nullptr) return;
  const uint32_t packed = PackedColour(slot->toolbar);
  uint32_t rgb[3] = {packed & 0xFF, (packed >> 8) & 0xFF, (packed >> 16) & 0xFF};
  const uint32_t before[3] = {rgb[0], rgb[1], rgb[2]};
  if (UI_uiapi_ChooseColor(s->managerWindow, rgb) != 0) return;
  if (std::equal(rgb, rgb + 3, before)) return;
  const uint8_t bytes[4] = {static_cast<uint8_t>(rgb[0]), static_cast<uint8_t>(rgb[1]), static_cast<uint8_t>(rgb[2]),
                            1};
  UI_uiapi_VaSetValues(slot->toolbar, UI_ATTR_FOREGROUND_RGBX, bytes, 0);
  WellFollows(s, slot);
}

int32_t ButtonHandler(uint32_t, EventRecord *r, uintptr_t number) {
  CustomizationState *s = UIP_CustomState();
  if (s == nullptr) return 0;
  switch (static_cast<int32_t>(number)) {
    case kClose:
      CloseManager(s, r);
      break;
    case kLargeButtons: {
      const int32_t object = UI_uiapi_FindObjectByWin(s->managerWindow, kLargeButtons);
      s->buttonSize = Checked(object) != 0 ? kLarge : kSmall;
      ForEachToolbar(s, 0, 0, s->buttonSize, 1);
      UIP_SetToolbarManagerOptions(s->tips, s->buttonSize);
      break;
    }
    case kTips: {
      s->tips = Checked(UI_uiapi_FindObjectByWin(s->managerWindow, kTips)) != 0 ? 1 : 0;
      ForEachToolbar(s, s->tips != 0 ? 0 : kNoQuickHelp, s->tips != 0 ? kNoQuickHelp : 0, 0, 0);
      UIP_SetToolbarManagerOptions(s->tips, s->buttonSize);
      break;
    }
    case kCustomise:
      UI_uiapi_CustomizationManager(s->parent, 6, s->menus);
      break;
    case kDelete: {
      ManagedToolbar *slot = CurrentSlot(s);
      if (slot == nullptr) break;
      if (slot->user == 0) {
        UI_uiapi_ResetToolbar(slot->toolbar);
        break;
      }
      const int32_t row = UI_uiapi_LBoxCurRow(s->list);
      UI_uiapi_DeleteObject(slot->toolbar);
      FreeSlot(slot);
      UI_uiapi_LBoxCurDeleteRow(s->list);
      s->lastClicked = 0;
      if (row > 1) {
        UI_uiapi_LBoxGoTo(s->list, row - 1, 1);
        SelectCurrentRow(s);
        DeleteButtonFollows(s, CurrentSlot(s));
        WellFollows(s, CurrentSlot(s));
      }
      RedrawList(s);
      break;
    }
    case kNew: {
      HMenuItem separator{};
      separator.type = 3;
      if (UIP_AddManagedToolbar(kFloating, s->parent, 0, kNewPosition, kNewPosition, 0, 0, nullptr, &separator, 1,
                                s) > 0) {
        SelectCurrentRow(s);
        DeleteButtonFollows(s, CurrentSlot(s));
        WellFollows(s, CurrentSlot(s));
      }
      break;
    }
    case kHelp:
      UI_uiapi_HelpControl(s->managerWindow, s->helpFile, UI_HELP_CONTEXT);
      break;
    case kWell:
      ChooseToolbarColour(s);
      break;
    default:
      break;
  }
  return 0;
}

int32_t ManagerClose(uint32_t, EventRecord *r, uintptr_t) {
  CustomizationState *s = UIP_CustomState();
  r->word[UI_EVW_CLOSE_ALLOWED] = 0;
  if (s != nullptr) CloseManager(s, r);
  return 0;
}

// ---- Building

void SetUpWindow(CustomizationState *s, int32_t window) {
  UI_uiapi_WinSetParent(s->parent, window);
  UI_uiapi_VaSetValues(window, UI_ATTR_WINDOW_OPTIONS, 1, 0);
  UI_uiapi_InitWindow(window);
  UI_uiapi_CenterWindow(window, s->parent);
  UI_uiapi_RegisterEventHandler(window, UI_CB_CLOSE, ManagerClose, 0);
  for (int32_t n : {kClose, kTips, kCustomise, kDelete, kNew, kHelp, kLargeButtons}) {
    const int32_t object = UI_uiapi_FindObjectByWin(window, n);
    if (object > 0) UI_uiapi_RegisterEventHandler(object, UI_CB_ACTIVATE, ButtonHandler, static_cast<uintptr_t>(n));
  }
  const int32_t list = UI_uiapi_FindObjectByWin(window, kList);
  if (list > 0) UI_uiapi_RegisterEventHandler(list, UI_CB_ACTIVATE, ListHandler, 0);
  const int32_t well = UI_uiapi_FindObjectByWin(window, kWell);
  if (well > 0) UI_uiapi_RegisterEventHandler(well, UI_CB_BUTTON_DOWN, ButtonHandler, kWell);
}

struct Pending {
  const PersistToolbarEntry *entry;
  int32_t server;
  uint32_t side;
};

void MakeFromEntry(CustomizationState *s, const PersistToolbarEntry &e) {
  const int32_t id = UIP_AddManagedToolbar(static_cast<uint32_t>(e.flags), static_cast<int32_t>(e.parent),
                                           static_cast<int32_t>(e.hidden), static_cast<int32_t>(e.x),
                                           static_cast<int32_t>(e.y), static_cast<int32_t>(e.width),
                                           static_cast<int32_t>(e.height), e.name != nullptr ? e.name : "", e.tree,
                                           0, s);
  const auto colour = static_cast<uint32_t>(e.colour);
  if (id > 0 && (colour >> 24) != 0) {
    uint8_t rgb[4];
    Bytes4(colour, rgb);
    UI_uiapi_VaSetValues(id, UI_ATTR_FOREGROUND_RGBX, rgb, 0);
  }
}

// Floating toolbars first, in their order; then per dock server (the first
// remaining entry's with every other entry of it) in position order across
// the server's rows, hidden ones before shown ones.
void MakeToolbars(CustomizationState *s, const PersistToolbarEntry *entries) {
  if (entries == nullptr) return;
  std::vector<Pending> docked;
  for (const PersistToolbarEntry *e = entries; e->tree != nullptr; ++e) {
    if ((e->flags & kFloating) != 0) {
      MakeFromEntry(s, *e);
      continue;
    }
    Pending p{e, static_cast<int32_t>(e->parent), 0};
    UI_uiapi_GetDockingServerInfo(p.server, nullptr, &p.side);
    docked.push_back(p);
  }
  while (!docked.empty()) {
    const int32_t server = docked.front().server;
    std::vector<Pending> group;
    auto rest = std::stable_partition(docked.begin(), docked.end(),
                                      [server](const Pending &p) { return p.server == server; });
    group.assign(docked.begin(), rest);
    docked.erase(docked.begin(), rest);
    const bool vertical = (group.front().side & 1) != 0;
    std::stable_sort(group.begin(), group.end(), [vertical](const Pending &a, const Pending &b) {
      return vertical ? a.entry->x < b.entry->x : a.entry->y < b.entry->y;
    });
    for (int32_t hidden : {1, 0})
      for (const Pending &p : group)
        if ((p.entry->hidden != 0 ? 1 : 0) == hidden) MakeFromEntry(s, *p.entry);
  }
}

void Rebuild(CustomizationState *s, int32_t parent, const ToolbarManagerSettings *settings) {
  if (s->list > 0) UI_uiapi_LBoxClear(s->list);
  for (ManagedToolbar &slot : s->toolbars) {
    if (slot.toolbar > 0) UI_uiapi_DeleteObject(slot.toolbar);
    FreeSlot(&slot);
  }
  s->lastClicked = 0;
  s->parent = parent;
  s->buttonSize = settings->buttonSize == 0 ? kSmall : static_cast<int32_t>(settings->buttonSize);
  s->tips = settings->tips != 0 ? 1 : 0;
  s->callback = settings->callback;
  s->callbackData = settings->callbackData;
  s->menus = settings->menus;
  UIP_SetToolbarManagerOptions(s->tips, s->buttonSize);
  const int32_t window = UI_uiapi_FindWinById(s->resource, 1);
  if (window > 0) {
    if (s->managerWindow == 0) SetUpWindow(s, window);
    s->managerWindow = window;
    UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(window, kLargeButtons), UI_ATTR_SELECTED,
                         s->buttonSize == kLarge ? 1 : 0, 0);
    UI_uiapi_VaSetValues(UI_uiapi_FindObjectByWin(window, kTips), UI_ATTR_SELECTED, s->tips, 0);
    s->deleteButton = UI_uiapi_FindObjectByWin(window, kDelete);
    s->list = UI_uiapi_FindObjectByWin(window, kList);
  }
  MakeToolbars(s, settings->toolbars);
  if (s->list > 0) {
    if (UI_uiapi_LBoxUsedRows(s->list) > 0) {
      UI_uiapi_LBoxGoTo(s->list, 1, 1);
      SelectCurrentRow(s);
      DeleteButtonFollows(s, CurrentSlot(s));
      WellFollows(s, CurrentSlot(s));
    }
    UI_uiapi_RegisterEventHandler(s->list, UI_CB_LIST, ListHandler, 0);
    UI_uiapi_RegisterEventHandler(s->list, UI_CB_LIST_DRAW, ListHandler, 0);
  }
  if (s->managerWindow > 0) UI_uiapi_RegisterEventHandler(s->managerWindow, UI_CB_HELP, UIP_CustomHelpKey, 0);
}

}  // namespace

CustomizationState *UIP_CustomState() {
  static CustomizationState *state = nullptr;
  if (state == nullptr) {
    state = static_cast<CustomizationState *>(UI_HeapAlloc(sizeof(CustomizationState)));
    if (state == nullptr) return nullptr;
    state->resource = DrawStart().LoadResourceFile("uicustom");
    if (state->resource < 0) {
      state->resource = -1;
      std::fputs("Can't open resource system!!!\n", stderr);
    }
  }
  return state->resource < 0 ? nullptr : state;
}

int32_t UIP_CustomHelpKey(uint32_t object, EventRecord *record, uintptr_t) {
  CustomizationState *s = UIP_CustomState();
  if (s != nullptr) UI_uiapi_HelpControl(static_cast<int32_t>(object), s->helpFile,
                                         static_cast<uint32_t>(record->word[UI_EVW_HELP]));
  return 0;
}

int32_t UIP_CustomValidateHelp(uint32_t, EventRecord *record, uint32_t command) {
  return record != nullptr && record->word[UI_EVW_TYPE] == UI_EV_KEY_DOWN && record->word[UI_EVW_KEY_CODE] == 51 &&
                 command == UI_HELP_POPUP_FOCUSED
             ? 0
             : -1;
}

bool UIP_CustomIsToolbar(int32_t object) {
  const EntDB *db = DbEnv(kEnv);
  return db != nullptr && object > 0 && static_cast<uint32_t>(object) <= db->highest &&
         DbRecord(kEnv, static_cast<Entno>(object)) != nullptr && DbKind(kEnv, static_cast<Entno>(object)) == KIND_TOOLBAR;
}

void UIP_CustomDrop(CustomizationState *s, int32_t source, const EventRecord *r, bool palette) {
  auto *item = reinterpret_cast<HMenuItem *>(r->word[UI_EVW_TOOLBAR + 3]);
  const bool move = !palette && r->word[UI_EVW_TOOLBAR + 2] != 0;
  const auto target = static_cast<int32_t>(r->word[UI_EVW_TOOLBAR + 4]);
  POINT at{0, 0};
  GetCursorPos(&at);
  if (!UIP_CustomIsToolbar(target)) {
    // New toolbars belong to the manager's window, else to the window of
    // the toolbar the button came from.
    int32_t parent = s->parent;
    if (parent < 1 && UIP_CustomIsToolbar(source)) parent = DbRecord(kEnv, static_cast<Entno>(source))->window;
    if (!move)
      UIP_AddManagedToolbar(kFloating, parent, 0, at.x, at.y, 0, 0, nullptr, item, 1, s);
    else
      UI_uiapi_DeleteToolbarItem(source, item);
  } else if (target != source || !move) {
    UI_uiapi_InsertToolbarItem(target, at.x, at.y, item);
    if (move) UI_uiapi_DeleteToolbarItem(source, item);
  } else {
    UI_uiapi_ReorderToolbarItem(source, at.x, at.y, item);
  }
}

int32_t UIP_AddManagedToolbar(uint32_t flags, int32_t parent, int32_t hidden, int32_t x, int32_t y, int32_t width,
                              int32_t height, const char *name, const HMenuItem *item, int32_t mode, void *state) {
  auto *s = state != nullptr ? static_cast<CustomizationState *>(state) : UIP_CustomState();
  if (s == nullptr) return -1;
  ManagedToolbar *slot = nullptr;
  for (ManagedToolbar &t : s->toolbars)
    if (t.toolbar < 1) {
      slot = &t;
      break;
    }
  if (slot == nullptr) return -1;
  std::string given;
  HMenuItem *tree = nullptr;
  int32_t number = 0;
  if (name == nullptr) {
    int32_t users = 0;
    for (const ManagedToolbar &t : s->toolbars) users += t.toolbar > 0 && t.user != 0 ? 1 : 0;
    // Named after the number it gets: the first is the user's toolbar 1.
    given = UserToolbarName(s, users + 1);
    if (mode != 2) number = users + 1;
    if (item != nullptr) {
      HMenuItem lone = *item;
      lone.previous = lone.next = nullptr;
      tree = UI_uiapi_CopyHMenuData(&lone, nullptr);
    }
  } else {
    given = name;
    tree = item != nullptr ? UI_uiapi_CopyHMenuData(item, nullptr) : nullptr;
  }
  if (x == kNewPosition && y == kNewPosition) {
    x = s->lastX + 60;
    y = s->lastY + 60;
    if (x > ScreenExtent(0) - 100) x = 60;
    if (y > ScreenExtent(1) - 100) y = 60;
  }
  s->lastX = x;
  s->lastY = y;
  const auto size = static_cast<uint32_t>(s->buttonSize == 0 ? kSmall : s->buttonSize);
  const ToolbarData data{flags, given.c_str(), size, size, tree};
  const int32_t id = UI_uiapi_CreateToolbar(parent, static_cast<int16_t>(x), static_cast<int16_t>(y),
                                            static_cast<int16_t>(width), static_cast<int16_t>(height), &data);
  UI_uiapi_DestroyHMenuData(&tree);
  char *copy = id > 0 ? HeapStrdup(given.c_str()) : nullptr;
  if (copy == nullptr) {
    if (id > 0) UI_uiapi_DeleteObject(id);
    return -1;
  }
  const auto index = static_cast<uintptr_t>(slot - s->toolbars);
  UI_uiapi_VaSetValues(id, UI_ATTR_VISIBILITY, hidden != 0 ? 1 : 0, 0);
  for (uint32_t kind : {UI_CB_TOOLBAR, UI_CB_CLOSE, UI_CB_HELP}) UI_uiapi_RegisterEventHandler(id, kind, ManagedHandler, index);
  slot->name = copy;
  slot->hidden = hidden != 0 ? 1 : 0;
  slot->toolbar = id;
  slot->number = number;
  slot->user = (flags & (kLocked | kCustomisable)) == 0 ? 1 : 0;
  if (s->list > 0) {
    const uintptr_t data1 = index;
    UI_uiapi_ListAddItemsData(s->list, " ", &data1, 1, 0, 2, nullptr);
  }
  return id;
}

int32_t UI_uiapi_ToolbarManager(int32_t mode, int32_t parent, const ToolbarManagerSettings *settings) {
  CustomizationState *s = UIP_CustomState();
  if (s == nullptr) return -1;
  const ToolbarManagerSettings none{};
  if (settings == nullptr) settings = &none;
  if (mode == 0 || s->managerWindow == 0) Rebuild(s, parent, settings);
  if (settings->helpFile != nullptr) {
    char *copy = HeapStrdup(settings->helpFile);
    if (copy != nullptr) {
      UI_HeapFree(s->helpFile);
      s->helpFile = copy;
    }
  }
  if (mode != 1 || s->managerWindow < 1) return 0;
  UI_uiapi_SetToolbarEditMode(s->managerWindow, 1);
  UI_uiapi_SetHelpValidateCallback(UI_HELP_POPUP_FOCUSED, UIP_CustomValidateHelp);
  UI_uiapi_SetHelpValidateCallback(UI_HELP_FOCUSED, UIP_CustomValidateHelp);
  UI_uiapi_MapObject(s->managerWindow);
  EventRecord record{};
  return UI_uiapi_EventHandler(kLoopMask, &record);
}
