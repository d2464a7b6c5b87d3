// Pull-up menu bars and their pop-ups (see w32pumenu.h). One press and one
// pop-up exist at a time, kept in the process's gesture record; the bar's
// cells and view live in its WinInfo extension and go with the window.
#include "pontal/win32/w32pumenu.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/winbase.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/db/aeutils.h"
#include "pontal/uiattr.h"
#include "pontal/uihmenu.h"
#include "pontal/win32/w32apiops.h"
#include "pontal/win32/w32ctl.h"
#include "pontal/win32/w32entity.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32msgs.h"
#include "pontal/win32/w32paint.h"
#include "pontal/win32/w32proc.h"
#include "pontal/win32/w32util.h"
#include "pontal/win32/wininfo.h"

namespace {

constexpr char kBarClass[] = "UIP_PUMENUCLASS";
constexpr char kPopupClass[] = "UIP_POPUPCLASS";
constexpr int32_t kMaxCells = 31;
constexpr uint32_t kSeparator = 3;

struct Cell {
  RECT given{0, 0, 0, 0};
  RECT drawn{0, 0, 0, 0};
  HMenuItem *chain = nullptr;  // path cell: a level of the view; other cell: its own tree
  HMenuItem *current = nullptr;
  std::string label;
  bool hasLabel = false;
};

struct PullupData {
  HMenuItem *view = nullptr;
  std::vector<Cell> first;
  std::vector<Cell> second;
  int hit = -1;  // the second-list cell of the last hit test
};

// A hit: the list (1 first, 2 second) and the cell's index; list 0 none.
struct Hit {
  int list = 0;
  int index = -1;
};

struct Row {
  HMenuItem *item;
  RECT rect;
  bool highlighted;
};

// The one press and the one pop-up of the process.
struct Gesture {
  HWND pressedBar = nullptr;
  Hit pressed;
  POINT release{0, 0};
  HWND popup = nullptr;
  HWND popupBar = nullptr;
  bool hasRows = false;
  std::vector<Row> rows;
  bool closing = false;
  ATOM barClass = 0;
  ATOM popupClass = 0;
};

Gesture &G() {
  static Gesture g;
  return g;
}

void DestroyPopup(HWND popup);

PullupData *DataOf(const WinInfo *info) {
  return info != nullptr && info->kind == UIP_WI_PUMENU ? static_cast<PullupData *>(info->ext) : nullptr;
}
PullupData *DataOf(HWND bar) { return DataOf(UIP_win32_win_info(bar)); }

void FreeData(void *ext) {
  auto *data = static_cast<PullupData *>(ext);
  if (data == nullptr) return;
  if (G().popup != nullptr && DataOf(G().popupBar) == data) DestroyPopup(G().popup);
  W32Api().DestroyHMenuData(&data->view);
  for (Cell &c : data->second) W32Api().DestroyHMenuData(&c.chain);
  if (G().pressedBar != nullptr && DataOf(G().pressedBar) == data) G().pressedBar = nullptr;
  delete data;
}

bool Live(const HMenuItem *node) {
  return node != nullptr && node->object >= 1 && node->object <= 0xFFFF &&
         DbRecord(1, static_cast<Entno>(node->object)) != nullptr;
}

// Hidden or flagged items are skipped; both are read from the object at
// every test.
bool Skipped(HMenuItem *node) {
  if (node == nullptr) return true;
  if (Live(node)) {
    int32_t hidden = 0, flag = 0;
    W32Api().VaGetValues(static_cast<int32_t>(node->object), UI_ATTR_VISIBILITY, &hidden, 0);
    W32Api().VaGetValues(static_cast<int32_t>(node->object), UI_ATTR_MENU_FLAG, &flag, 0);
    node->hidden = hidden != 0 ? 1 : 0;
    node->state = flag != 0 ? (node->state | 1u) : (node->state & ~1u);
  }
  return node->hidden != 0 || (node->state & 1u) != 0;
}

// Label and enabled flag as the object has them now.
void Refresh(HMenuItem *node) {
  if (!Live(node) || node->type == kSeparator) return;
  char label[256] = "";
  int32_t enabled = 1;
  if (W32Api().VaGetValues(static_cast<int32_t>(node->object), UI_ATTR_LABEL, label, 0) == 0) {
    std::memcpy(node->label, label, sizeof node->label);
    node->label[sizeof node->label - 1] = '\0';
  }
  if (W32Api().VaGetValues(static_cast<int32_t>(node->object), UI_ATTR_ENABLED, &enabled, 0) == 0)
    node->enabled = enabled != 0 ? 1 : 0;
}

bool Listed(HMenuItem *node) { return node->type != kSeparator && !Skipped(node); }

bool Usable(HMenuItem *node) {
  Refresh(node);
  return !Skipped(node) && node->enabled != 0 && node->type != kSeparator;
}

// The child a node without current child takes: its first usable one, else
// its last.
HMenuItem *DefaultChild(HMenuItem *node) {
  HMenuItem *child = node->firstChild;
  for (; child != nullptr; child = child->next) {
    if (child->next == nullptr || Usable(child)) return child;
  }
  return nullptr;
}

HMenuItem *FindObject(HMenuItem *chain, uint32_t object, bool deep) {
  for (HMenuItem *n = chain; n != nullptr; n = n->next) {
    if (n->object == object) return n;
    if (deep)
      if (HMenuItem *found = FindObject(n->firstChild, object, true)) return found;
  }
  return nullptr;
}

// Whether node is one of the tree's nodes (compared, never read).
bool Holds(const HMenuItem *chain, const HMenuItem *node) {
  for (const HMenuItem *n = chain; n != nullptr; n = n->next)
    if (n == node || Holds(n->firstChild, node)) return true;
  return false;
}

// The open pop-up of bar goes before a tree its rows point into does.
void ClosePopupOf(HWND bar);

void Clamp(int32_t &count) { count = std::clamp(count, 0, kMaxCells); }

// Resizes a cell list to count (at most kMaxCells): zeroed cells appended, or
// cells removed from the end, the trees of removed cells destroyed where
// the list owns them (the second list; a path cell's chain is a level of
// the bar's view); then the first count cells take the given rectangles.
void UIP_win32_SetPullupEntries(std::vector<Cell> &list, int32_t count, const uint32_t (*rects)[4], bool owned) {
  Clamp(count);
  while (static_cast<int32_t>(list.size()) > count) {
    if (owned) W32Api().DestroyHMenuData(&list.back().chain);
    list.pop_back();
  }
  list.resize(static_cast<size_t>(count));
  for (int32_t i = 0; rects != nullptr && i < count; ++i) {
    const auto *r = rects[i];
    list[i].given = RECT{static_cast<LONG>(r[0]), static_cast<LONG>(r[1]), static_cast<LONG>(r[0] + r[2]),
                         static_cast<LONG>(r[1] + r[3])};
  }
}

Cell *CellOf(PullupData *data, Hit hit) {
  if (data == nullptr) return nullptr;
  std::vector<Cell> &list = hit.list == 1 ? data->first : data->second;
  if (hit.list == 0 || hit.index < 0 || hit.index >= static_cast<int>(list.size())) return nullptr;
  return &list[static_cast<size_t>(hit.index)];
}

bool Inside(const RECT &r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

Hit HitTest(PullupData *data, POINT p) {
  data->hit = -1;
  for (size_t i = 0; i < data->first.size(); ++i) {
    if (!Inside(data->first[i].drawn, p)) continue;
    return data->first[i].current != nullptr ? Hit{1, static_cast<int>(i)} : Hit{};
  }
  for (size_t i = 0; i < data->second.size(); ++i) {
    data->hit = static_cast<int>(i);
    if (!Inside(data->second[i].drawn, p)) continue;
    const Cell &c = data->second[i];
    return c.current != nullptr || c.chain != nullptr ? Hit{2, static_cast<int>(i)} : Hit{};
  }
  data->hit = -1;
  return Hit{};
}

SIZE TextSize(HDC dc, const char *text) {
  SIZE s{0, 0};
  if (text != nullptr) GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &s);
  return s;
}

int TextHeight(HDC dc) { return TextSize(dc, "Ay").cy; }

HDC BarDC(HWND bar, const WinInfo *info, HGDIOBJ *old) {
  HDC dc = GetDC(bar);
  *old = info != nullptr && info->font != nullptr ? SelectObject(dc, info->font) : nullptr;
  return dc;
}

void ReleaseBarDC(HWND bar, HDC dc, HGDIOBJ old) {
  if (old != nullptr) SelectObject(dc, old);
  ReleaseDC(bar, dc);
}

// Paints one cell of the bar as it stands.
void PaintCell(HWND bar, WinInfo *info, HDC dc, Cell &c, bool second, bool highlighted) {
  const RECT &r = c.drawn;
  if (r.right <= r.left || r.bottom <= r.top) return;
  if (c.current != nullptr) {
    Refresh(c.current);
    char text[256];
    std::memcpy(text, c.current->label, sizeof text);
    text[255] = '\0';
    UIP_win32_DrawPullupCell(bar, info, dc, &r, text, 4, highlighted, c.current->enabled != 0);
  } else if (c.hasLabel) {
    std::string text = c.label;
    UIP_win32_DrawPullupCell(bar, info, dc, &r, text.data(), 4, highlighted, 1);
  } else if (second && c.chain != nullptr) {
    UIP_win32_DrawPullupCell(bar, info, dc, &r, nullptr, 4, highlighted, 1);
  }
}

void PaintOne(HWND bar, Hit hit, bool highlighted) {
  WinInfo *info = UIP_win32_win_info(bar);
  Cell *c = CellOf(DataOf(info), hit);
  if (c == nullptr) return;
  HGDIOBJ old = nullptr;
  HDC dc = BarDC(bar, info, &old);
  PaintCell(bar, info, dc, *c, hit.list == 2, highlighted);
  ReleaseBarDC(bar, dc, old);
}

// Height of the chain's listed items up to item (to the end for null).
int ListHeight(HDC dc, HMenuItem *chain, const HMenuItem *upto) {
  const int h = TextHeight(dc);
  int total = 2;
  for (HMenuItem *n = chain; n != nullptr; n = n->next) {
    if (n == upto) return total + h / 2;
    if (Listed(n)) total += h + 2;
  }
  return total;
}

HMenuItem *ChainOf(const Cell &c) { return c.chain; }

void OpenPopup(HWND bar, Hit hit, POINT firedAt);

// ---- Choosing ----

void Choose(HWND bar, HMenuItem *item) {
  PullupData *data = DataOf(bar);
  if (data == nullptr || item == nullptr) return;
  HMenuItem *result = item;
  if (data->hit >= 0 && data->hit < static_cast<int>(data->second.size())) {
    data->second[static_cast<size_t>(data->hit)].current = item;
    UIP_win32_PullupUpdateActive(bar, nullptr);
    data->hit = -1;
  } else {
    if (item->parent != nullptr) item->parent->currentChild = item;
    if (item->currentChild != nullptr && !Usable(item->currentChild)) item->currentChild = nullptr;
    HMenuItem *node = item;
    for (int depth = 0; node->firstChild != nullptr && depth < 4096; ++depth) {
      if (node->currentChild == nullptr) node->currentChild = DefaultChild(node);
      if (node->currentChild == nullptr) break;
      node = node->currentChild;
    }
    result = node;
    UIP_win32_PullupUpdateActive(bar, result);
  }
  if (result->firstChild == nullptr) {
    const POINT back = G().release;
    W32Api().ActivateMenuItem(1, static_cast<Entno>(result->object));
    SetCursorPos(back.x, back.y);
  }
}

// ---- The bar's own handling ----

UINT PressPeriod() {
  const UINT dbl = GetDoubleClickTime();
  const int32_t os = UIP_win32_GetOS();
  return os == UIP_OS_WIN95 || os == UIP_OS_WIN32S ? dbl / 4 : dbl / 2;
}

bool Pressing(HWND bar) { return G().pressedBar == bar && G().pressed.list != 0 && GetCapture() == bar; }

void EndPress(HWND bar) {
  G().pressedBar = nullptr;
  G().pressed = Hit{};
  KillTimer(bar, 0);
}

POINT ClientPoint(LPARAM lParam) {
  return POINT{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
}

int32_t BarProcess(HWND bar, WinInfo *info, UINT message, WPARAM, LPARAM lParam, LRESULT *result) {
  PullupData *data = DataOf(info);
  if (data == nullptr) return 0;
  switch (message) {
    case WM_LBUTTONDOWN: {
      const Hit hit = HitTest(data, ClientPoint(lParam));
      if (hit.list == 0) return 0;
      G().pressedBar = bar;
      G().pressed = hit;
      SetCapture(bar);
      SetTimer(bar, 0, PressPeriod(), nullptr);
      PaintOne(bar, hit, true);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (Pressing(bar)) {
        const Hit hit = HitTest(data, ClientPoint(lParam));
        PaintOne(bar, G().pressed, hit.list == G().pressed.list && hit.index == G().pressed.index);
      }
      return 0;
    case WM_TIMER:
      if (Pressing(bar)) {
        POINT at{0, 0};
        GetCursorPos(&at);
        const Hit pressed = G().pressed;
        EndPress(bar);
        ReleaseCapture();
        PaintOne(bar, pressed, false);
        POINT client = at;
        ScreenToClient(bar, &client);
        const Hit under = HitTest(data, client);
        if (under.list != 0) OpenPopup(bar, under, at);
        *result = 0;
        return 1;
      }
      return 0;
    case WM_LBUTTONUP:
      if (Pressing(bar)) {
        const Hit pressed = G().pressed;
        const Hit hit = HitTest(data, ClientPoint(lParam));
        if (hit.list == pressed.list && hit.index == pressed.index) {
          GetCursorPos(&G().release);
          if (Cell *c = CellOf(data, hit); c != nullptr && c->current != nullptr)
            PostMessageA(bar, UIP_WM_PULLUP_CHOOSE, 0, reinterpret_cast<LPARAM>(c->current));
        }
        EndPress(bar);
        PaintOne(bar, pressed, false);
        ReleaseCapture();
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(bar, &ps);
      UIP_win32_UpdatePullup(bar, dc);
      EndPaint(bar, &ps);
      *result = 0;
      return 1;
    }
    case UIP_WM_PULLUP_CHOOSE: {
      // The item must still be in this bar's trees: a posted choice may
      // outlive a rebuilt tree.
      auto *item = reinterpret_cast<HMenuItem *>(lParam);
      bool known = Holds(data->view, item);
      for (const Cell &c : data->second) known = known || Holds(c.chain, item);
      if (item != nullptr && known) Choose(bar, item);
      *result = 0;
      return 1;
    }
    case UIP_WM_DEFERRED_UPDATE: {
      MSG waiting;
      while (PeekMessageA(&waiting, bar, UIP_WM_DEFERRED_UPDATE, UIP_WM_DEFERRED_UPDATE, PM_REMOVE)) {
      }
      InvalidateRect(bar, nullptr, TRUE);
      *result = 0;
      return 1;
    }
    default:
      return 0;
  }
}

// ---- The pop-up ----

void DestroyPopup(HWND popup) {
  if (popup != nullptr && IsWindow(popup) && !G().closing) {
    G().closing = true;
    DestroyWindow(popup);
    G().closing = false;
  }
}

void PaintRow(HWND popup, HDC dc, const Row &row) {
  WinInfo *info = UIP_win32_win_info(G().popupBar);
  char text[256];
  std::memcpy(text, row.item->label, sizeof text);
  text[255] = '\0';
  UIP_win32_DrawPullupCell(popup, info, dc, &row.rect, text, 2, row.highlighted, row.item->enabled != 0);
}

void PaintPopup(HWND popup) {
  RECT client;
  GetClientRect(popup, &client);
  HDC dc = GetDC(popup);
  WinInfo *info = UIP_win32_win_info(G().popupBar);
  HGDIOBJ old = info != nullptr && info->font != nullptr ? SelectObject(dc, info->font) : nullptr;
  UIP_win32_DrawPullupCell(popup, info, dc, &client, nullptr, 0, 0, 0);
  for (const Row &row : G().rows) PaintRow(popup, dc, row);
  DrawEdge(dc, &client, EDGE_RAISED, BF_RECT);
  if (old != nullptr) SelectObject(dc, old);
  ReleaseDC(popup, dc);
}

void Highlight(HWND popup, int index) {
  HDC dc = GetDC(popup);
  WinInfo *info = UIP_win32_win_info(G().popupBar);
  HGDIOBJ old = info != nullptr && info->font != nullptr ? SelectObject(dc, info->font) : nullptr;
  for (size_t i = 0; i < G().rows.size(); ++i) {
    Row &row = G().rows[i];
    const bool want = static_cast<int>(i) == index;
    if (row.highlighted == want) continue;
    row.highlighted = want;
    PaintRow(popup, dc, row);
  }
  if (old != nullptr) SelectObject(dc, old);
  ReleaseDC(popup, dc);
}

int HighlightedRow() {
  for (size_t i = 0; i < G().rows.size(); ++i)
    if (G().rows[i].highlighted) return static_cast<int>(i);
  return -1;
}

void PostChoice(HMenuItem *item) { PostMessageA(G().popupBar, UIP_WM_PULLUP_CHOOSE, 0, reinterpret_cast<LPARAM>(item)); }

LRESULT PopupMessage(HWND popup, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CAPTURECHANGED) {
    if (reinterpret_cast<HWND>(lParam) != popup) DestroyPopup(popup);
    return 0;
  }
  if (message == WM_DESTROY) {
    if (GetCapture() == popup) ReleaseCapture();
    G().rows.clear();
    G().hasRows = false;
    G().popup = nullptr;
    W32Api().SetKeyRedirectWindow(nullptr);
    return 0;
  }
  if (!G().hasRows || G().popup != popup) return DefWindowProcA(popup, message, wParam, lParam);
  const POINT p{static_cast<LONG>(LOWORD(lParam)), static_cast<LONG>(HIWORD(lParam))};
  switch (message) {
    case WM_MOUSEMOVE: {
      int under = -1;
      for (size_t i = 0; i < G().rows.size(); ++i)
        if (Inside(G().rows[i].rect, p) && G().rows[i].item->enabled != 0) under = static_cast<int>(i);
      Highlight(popup, under);
      return 0;
    }
    case WM_LBUTTONDOWN:
      for (const Row &row : G().rows)
        if (Inside(row.rect, p) && row.item->enabled != 0) PostChoice(row.item);
      DestroyPopup(popup);
      return 0;
    case WM_LBUTTONUP:
      for (const Row &row : G().rows) {
        if (!Inside(row.rect, p) || row.item->enabled == 0) continue;
        PostChoice(row.item);
        DestroyPopup(popup);
        return 0;
      }
      return 0;
    case WM_KEYDOWN: {
      const int count = static_cast<int>(G().rows.size());
      const int at = HighlightedRow();
      if (wParam == VK_UP) {
        if (count > 0) Highlight(popup, at <= 0 ? count - 1 : at - 1);
      } else if (wParam == VK_DOWN) {
        if (count > 0) Highlight(popup, at < 0 || at == count - 1 ? 0 : at + 1);
      } else if (wParam == VK_RETURN) {
        if (at >= 0) {
          PostChoice(G().rows[static_cast<size_t>(at)].item);
          DestroyPopup(popup);
        }
      } else {
        DestroyPopup(popup);
      }
      return 0;
    }
    case WM_SYSKEYDOWN:
      DestroyPopup(popup);
      return 0;
    case WM_PAINT: {
      ValidateRect(popup, nullptr);
      PaintPopup(popup);
      return 0;
    }
    default:
      return DefWindowProcA(popup, message, wParam, lParam);
  }
}

void OpenPopup(HWND bar, Hit hit, POINT firedAt) {
  WinInfo *info = UIP_win32_win_info(bar);
  PullupData *data = DataOf(info);
  Cell *cell = CellOf(data, hit);
  if (cell == nullptr || G().popup != nullptr) return;
  if (!UIP_win32_RegisterControlClass(&G().popupClass, kPopupClass, CS_SAVEBITS | CS_CLASSDC,
                                      UIP_win32_PopupProc))
    return;
  HMenuItem *chain = ChainOf(*cell);
  HGDIOBJ old = nullptr;
  HDC dc = BarDC(bar, info, &old);
  const int h = TextHeight(dc);
  POINT p{cell->drawn.left, 0};
  ClientToScreen(bar, &p);
  p.y -= ListHeight(dc, chain, nullptr);
  const int toCurrent = ListHeight(dc, chain, cell->current);
  std::vector<Row> rows;
  int widest = 0;
  int top = 2;
  for (HMenuItem *n = chain; n != nullptr; n = n->next) {
    if (!Listed(n)) continue;
    Refresh(n);
    widest = std::max<int>(widest, TextSize(dc, n->label).cx);
    rows.push_back(Row{n, RECT{4, top, 0, top + h + 2}, false});
    top += h + 2;
  }
  ReleaseBarDC(bar, dc, old);
  for (Row &row : rows) row.rect.right = widest + 6;
  SetCursorPos((cell->drawn.left + cell->drawn.right) / 2 + (p.x - cell->drawn.left), p.y + toCurrent);
  G().release = firedAt;
  G().rows = std::move(rows);
  G().hasRows = true;
  G().popupBar = bar;
  HWND owner = info->owner != nullptr ? info->owner : GetParent(bar);
  HWND popup = CreateWindowExA(0, kPopupClass, "", WS_POPUP | WS_CLIPCHILDREN, p.x, p.y, widest + 10, top + 2, owner,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
  if (popup == nullptr) {
    G().rows.clear();
    G().hasRows = false;
    return;
  }
  G().popup = popup;
  SetCapture(popup);
  ShowWindow(popup, SW_SHOWNA);
  W32Api().SetKeyRedirectWindow(popup);
}

}  // namespace

HWND UIP_win32_PullupOpenPopup() { return G().popup; }

namespace {
void ClosePopupOf(HWND bar) {
  if (G().popup != nullptr && G().popupBar == bar) DestroyPopup(G().popup);
}
}  // namespace

HWND UIP_win32_CreatePUMenu(HWND parent, const uint32_t *clientData, int32_t x, int32_t y, int32_t width,
                            int32_t height, NfyProc hook, uint16_t menu, int32_t count1, int32_t count2,
                            const uint32_t (*cells1)[4], const uint32_t (*cells2)[4]) {
  if (!UIP_win32_RegisterControlClass(&G().barClass, kBarClass, CS_VREDRAW | CS_HREDRAW | CS_CLASSDC,
                                      UIP_win32_PUMenuProc))
    return nullptr;
  HWND bar = CreateWindowExA(0, kBarClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, x, y, width, height, parent,
                             nullptr, GetModuleHandleA(nullptr), nullptr);
  if (bar == nullptr) return nullptr;
  WinInfo *info = UIP_win32_create_win_info(bar);
  if (info == nullptr) return bar;
  UIP_win32_FillControlInfo(info, UIP_WI_PUMENU, COLOR_WINDOW, COLOR_WINDOWTEXT, clientData, parent, x, y,
                            width, height, hook);
  info->pattern = 0;
  auto *data = new PullupData;
  info->ext = data;
  info->extFree = FreeData;
  if (menu != 0) W32Api().GetHMenuData(menu, &data->view);
  UIP_win32_SetPullupEntries(data->first, count1, cells1, false);
  UIP_win32_SetPullupEntries(data->second, count2, cells2, true);
  return bar;
}

void UIP_win32_SetPullupDimension(HWND bar, int32_t count1, const uint32_t (*cells1)[4], int32_t count2,
                                  const uint32_t (*cells2)[4]) {
  PullupData *data = DataOf(bar);
  if (data == nullptr) return;
  ClosePopupOf(bar);
  UIP_win32_SetPullupEntries(data->first, count1, cells1, false);
  UIP_win32_SetPullupEntries(data->second, count2, cells2, true);
  data->hit = -1;
}

int32_t UIP_win32_PullupUpdateActive(HWND bar, HMenuItem *item) {
  PullupData *data = DataOf(bar);
  if (data == nullptr) return -1;
  if (item != nullptr && !data->first.empty() && !Skipped(item)) {
    std::vector<HMenuItem *> path;
    for (HMenuItem *n = item; n != nullptr && path.size() < 4096; n = n->parent) path.push_back(n);
    std::reverse(path.begin(), path.end());
    for (size_t k = 0; k < data->first.size(); ++k) {
      Cell &c = data->first[k];
      if (k < path.size()) {
        c.current = path[k];
        c.chain = path[k]->parent != nullptr ? path[k]->parent->firstChild : data->view;
      } else {
        c.current = nullptr;
        c.chain = nullptr;
      }
    }
  }
  MSG waiting;
  if (!PeekMessageA(&waiting, bar, UIP_WM_DEFERRED_UPDATE, UIP_WM_DEFERRED_UPDATE, PM_NOREMOVE))
    PostMessageA(bar, UIP_WM_DEFERRED_UPDATE, 0, 0);
  return 0;
}

int32_t UIP_win32_PullupSetMenu(HWND bar, int32_t index, int32_t menu, int32_t current, const char *label) {
  PullupData *data = DataOf(bar);
  if (data == nullptr) return -1;
  if (index < 0 || index >= static_cast<int32_t>(data->second.size())) return 0;
  Cell &c = data->second[static_cast<size_t>(index)];
  c.hasLabel = label != nullptr;
  c.label = label != nullptr ? label : "";
  ClosePopupOf(bar);
  W32Api().DestroyHMenuData(&c.chain);
  c.current = nullptr;
  if (menu != -1) {
    W32Api().GetHMenuData(menu, &c.chain);
    c.current = FindObject(c.chain, static_cast<uint32_t>(current), false);
  }
  return 0;
}

int32_t UIP_win32_PullupSetActive(HWND bar, int32_t index, int32_t item, const char *label) {
  PullupData *data = DataOf(bar);
  if (data == nullptr) return -1;
  if (data->second.empty()) return 0;
  if (index == -1) {
    if (item == -1) return 0;
    if (HMenuItem *found = FindObject(data->view, static_cast<uint32_t>(item), true))
      UIP_win32_PullupUpdateActive(bar, found);
    return 0;
  }
  if (index < 0 || index >= static_cast<int32_t>(data->second.size())) return 0;
  Cell &c = data->second[static_cast<size_t>(index)];
  if (c.chain == nullptr) return 0;
  c.hasLabel = label != nullptr;
  c.label = label != nullptr ? label : "";
  c.current = FindObject(c.chain, static_cast<uint32_t>(item), false);
  return 0;
}

int32_t UIP_win32_PullupGetCurrentChild(HWND bar, int32_t item) {
  PullupData *data = DataOf(bar);
  if (data == nullptr || data->second.empty() || item == -1) return -1;
  HMenuItem *node = FindObject(data->view, static_cast<uint32_t>(item), true);
  if (node == nullptr || node->firstChild == nullptr) return -1;
  if (node->currentChild != nullptr) return static_cast<int32_t>(node->currentChild->object);
  HMenuItem *child = DefaultChild(node);
  return child != nullptr ? static_cast<int32_t>(child->object) : -1;
}

HMenuItem *UIP_win32_GetPullupPullDownView(HWND bar) {
  PullupData *data = DataOf(bar);
  return data != nullptr ? data->view : nullptr;
}

void UIP_win32_SetPullupPullDownView(HWND bar, HMenuItem *tree) {
  PullupData *data = DataOf(bar);
  if (data == nullptr || tree == nullptr || tree == data->view) return;
  // The path cells point into the old tree: they show nothing until the
  // path is set again.
  for (Cell &c : data->first) c.chain = c.current = nullptr;
  ClosePopupOf(bar);
  W32Api().DestroyHMenuData(&data->view);
  data->view = tree;
}

void UIP_win32_UpdatePullup(HWND bar, HDC given) {
  WinInfo *info = UIP_win32_win_info(bar);
  PullupData *data = DataOf(info);
  if (data == nullptr) return;
  HDC dc = given != nullptr ? given : GetDC(bar);
  HGDIOBJ old = info->font != nullptr ? SelectObject(dc, info->font) : nullptr;
  RECT client;
  GetClientRect(bar, &client);
  UIP_win32_DrawPullupCell(bar, info, dc, &client, nullptr, 1, 0, 0);
  int x = 3;
  for (int list = 1; list <= 2; ++list) {
    std::vector<Cell> &cells = list == 1 ? data->first : data->second;
    for (Cell &c : cells) {
      const char *text = c.current != nullptr ? c.current->label : c.hasLabel ? c.label.c_str()
                                                                  : list == 2 ? "/^\\" : nullptr;
      const SIZE size = TextSize(dc, text);
      RECT r = c.given;
      const bool zeroWidth = c.given.right == c.given.left;
      if (!(zeroWidth && c.given.left != 0)) r.left = x;
      r.right = r.left + 5 + (zeroWidth ? size.cx : 0);
      if (c.given.bottom == c.given.top && text != nullptr) {
        const int mid = (client.top + client.bottom) / 2;
        r.top = mid + 1 - size.cy / 2;
        r.bottom = mid + size.cy / 2;
      }
      c.drawn = r;
      PaintCell(bar, info, dc, c, list == 2, false);
      x = r.right + 2;
    }
  }
  if (old != nullptr) SelectObject(dc, old);
  if (given == nullptr) ReleaseDC(bar, dc);
}

void UIP_win32_DrawPullupCell(HWND window, WinInfo *info, HDC dc, const RECT *rect, char *label, int32_t mode,
                              int32_t highlighted, int32_t enabled) {
  if (rect == nullptr || dc == nullptr) return;
  COLORREF text = info != nullptr && info->fgColor != 0 ? info->fgColor : GetSysColor(COLOR_MENUTEXT);
  COLORREF back = info != nullptr && info->bgColor != 0 ? info->bgColor : GetSysColor(COLOR_MENU);
  RECT r = *rect;
  RECT inner = r;
  InflateRect(&inner, -1, -1);
  auto fill = [&](const RECT &area, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &area, brush);
    DeleteObject(brush);
  };
  switch (mode) {
    case 0:
      if (enabled != 0) DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
      else fill(inner, back);
      return;
    case 1:
      fill(inner, back);
      UIP_win32_DrawFrame(window, nullptr, 0, &r, back, text, info != nullptr ? info->frameStyle : 0);
      return;
    case 3:
      fill(r, GetSysColor(COLOR_HIGHLIGHT));
      DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
      return;
    default:
      break;
  }
  if (highlighted != 0) {
    text = GetSysColor(COLOR_HIGHLIGHTTEXT);
    back = GetSysColor(COLOR_HIGHLIGHT);
  }
  fill(r, back);
  if (label != nullptr) {
    UIP_win32_StripMnemonic(label);
    RECT box = r;
    box.left += 2;
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const UINT flags = DT_VCENTER | DT_SINGLELINE;
    if (enabled == 0) {
      RECT shade = box;
      OffsetRect(&shade, 1, 2);
      SetTextColor(dc, RGB(255, 255, 255));
      DrawTextA(dc, label, -1, &shade, flags);
      SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    } else {
      SetTextColor(dc, text);
    }
    DrawTextA(dc, label, -1, &box, flags);
    SetBkMode(dc, oldMode);
  } else {
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    const POINT mark[3] = {{cx, cy - 3}, {cx + 3, cy + 3}, {cx - 3, cy + 3}};
    HBRUSH brush = CreateSolidBrush(text);
    HPEN pen = CreatePen(PS_SOLID, 1, text);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Polygon(dc, mark, 3);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
  }
  if (mode == 4) DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
}

LRESULT CALLBACK UIP_win32_PUMenuProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  static const UIP_WinProcSteps steps = [] {
    UIP_WinProcSteps s{};
    s.process = BarProcess;
    return s;
  }();
  return UIP_win32_RunWindowProc(&steps, window, message, wParam, lParam);
}

LRESULT CALLBACK UIP_win32_PopupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return PopupMessage(window, message, wParam, lParam);
}
