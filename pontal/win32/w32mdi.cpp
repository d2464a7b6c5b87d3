// MDI clients (see w32mdi.h).
//
// A client made for the first MDI child of a window has no geometry of its
// own: the frame's default processing sizes it to the frame's client area,
// and it takes the frame's colours, pattern and cursor at its first erase.
// A client with a geometry of its own (a scrolled panel holding windows)
// refuses every move but its own.
#include "pontal/win32/w32mdi.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/winbase.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/win32/w32entity.h"
#include "pontal/win32/w32geom.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32paint.h"
#include "pontal/win32/w32proc.h"
#include "pontal/win32/w32util.h"
#include "pontal/win32/wininfo.h"

namespace {

// A 64-bit sum or difference of coordinates at the nearest 32-bit value.
int32_t Saturated(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The registry of clients and the system MDICLIENT procedure, the default
// processing of every client.
struct MdiState {
  MDIClientEntry *clients;
  WNDPROC clientProc;
};
MdiState g_state;

enum { kMaxArranged = 512 };

WinInfo *ClientInfo(HWND client) {
  WinInfo *info = UIP_win32_win_info(client);
  return info != nullptr && info->kind == UIP_WI_MDICLIENT ? info : nullptr;
}

// The active child and whether it is maximised; null when none.
HWND ActiveChild(HWND client, bool *maximised) {
  BOOL zoomed = FALSE;
  HWND active = reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&zoomed)));
  *maximised = zoomed != FALSE;
  return active;
}

// The client of an MDI client or of a window that has one.
HWND ClientOf(HWND window) {
  const WinInfo *info = UIP_win32_win_info(window);
  if (info == nullptr) return nullptr;
  if (info->kind == UIP_WI_MDICLIENT) return window;
  return info->mdiClient;
}

// A frame's client of zero geometry follows the frame's look; the first
// erase that finds them different paints once more with the new look.
int32_t ClientErase(HWND window, WinInfo *info, WPARAM wParam, LRESULT *result) {
  HDC dc = reinterpret_cast<HDC>(wParam);
  HBRUSH brush = UIP_win32_CreateBackBrush(dc, info);
  const WinInfo *parent = UIP_win32_win_info(GetParent(window));
  if (info->fw == 0.0f && info->fh == 0.0f && parent != nullptr) {
    if (parent->fgColor != info->fgColor || parent->bgColor != info->bgColor || parent->pattern != info->pattern)
      InvalidateRect(window, nullptr, TRUE);
    info->fgColor = parent->fgColor;
    info->bgColor = parent->bgColor;
    info->pattern = parent->pattern;
    info->cursor = parent->cursor;
  }
  RECT r;
  GetClientRect(window, &r);
  HGDIOBJ old = SelectObject(dc, brush);
  PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, PATCOPY);
  SelectObject(dc, old);
  DeleteObject(brush);
  *result = 1;
  return 1;
}

int32_t ClientProcess(HWND window, WinInfo *info, UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) {
  if (info == nullptr) return 0;
  if (message == WM_ERASEBKGND) return ClientErase(window, info, wParam, result);
  if (message == WM_WINDOWPOSCHANGING && lParam != 0) {
    const int32_t w = UIP_win32_Round(info->fw);
    const int32_t h = UIP_win32_Round(info->fh);
    if (w > 0 && h > 0) {
      auto *pos = reinterpret_cast<WINDOWPOS *>(lParam);
      pos->x = UIP_win32_Round(info->fx);
      pos->y = UIP_win32_Round(info->fy);
      pos->cx = w;
      pos->cy = h;
    }
  }
  return 0;
}

void ClientAfter(HWND window, WinInfo *info, UINT message, WPARAM, LPARAM, LRESULT *) {
  if (message == WM_MDIDESTROY || message == WM_MDIACTIVATE) {
    if (info == nullptr) return;
    bool maximised = false;
    ActiveChild(window, &maximised);
    if ((info = ClientInfo(window)) != nullptr) info->flags = maximised ? UIP_MDI_MAXIMIZED : UIP_MDI_NORMAL;
  } else if (message == WM_DESTROY) {
    if (WinInfo *parent = UIP_win32_win_info(GetParent(window)); parent != nullptr && parent->mdiClient == window)
      parent->mdiClient = nullptr;
    UIP_win32_MDIUnregister(window);
  }
}

// Changes a child's style and lets the frame follow: moved one pixel
// narrower and back, without repainting unless asked for the second move.
void Restyle(HWND child, HWND client, LONG_PTR style, BOOL repaint) {
  SetWindowLongPtrA(child, GWL_STYLE, style);
  RECT r, c;
  GetWindowRect(child, &r);
  GetWindowRect(client, &c);
  const int x = r.left - c.left, y = r.top - c.top, w = r.right - r.left, h = r.bottom - r.top;
  MoveWindow(child, x, y, w - 1, h, FALSE);
  MoveWindow(child, x, y, w, h, repaint);
}

// Tile and cascade, with the client marked for the time: children placed
// by them lose their pending restore rectangles.
int32_t Arrange(HWND window, uint32_t bit, UINT message) {
  HWND client = ClientOf(window);
  WinInfo *info = ClientInfo(client);
  if (info == nullptr) return -1;
  info->state |= bit;
  const int32_t os = UIP_win32_GetOS();
  if (os == UIP_OS_WIN95 || os == UIP_OS_NT4)
    UIP_win32_MDIArrangeWithFrames(client, message == WM_MDITILE ? 1 : 0);
  else
    SendMessageA(client, message, 0, 0);
  if ((info = ClientInfo(client)) != nullptr) info->state &= ~bit;
  return 0;
}

}  // namespace

HWND UIP_win32_CreateMDIClient(HWND parent, const uint32_t *clientData, int32_t x, int32_t y, int32_t width,
                               int32_t height, NfyProc hook, const char *title, uint32_t options, int32_t) {
  DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | MDIS_ALLCHILDSTYLES;
  if ((options & 4) != 0) style |= WS_VSCROLL;
  if ((options & 1) != 0) style |= WS_HSCROLL;
  HWND owner = UIP_win32_GetOwnerWindow(parent);
  // The identifier of a frame's own client is the frame's menu: the common
  // handler passes WM_MDIREFRESHMENU on only when it is set.
  HMENU identifier = owner == parent ? GetMenu(parent) : nullptr;
  CLIENTCREATESTRUCT create{nullptr, 0};
  HWND client = CreateWindowExA(0, "MDICLIENT", title, style, x, y, width, height, parent, identifier,
                                GetModuleHandleA(nullptr), &create);
  if (client == nullptr) return nullptr;
  ShowWindow(client, SW_SHOW);
  UpdateWindow(client);
  WinInfo *info = UIP_win32_create_win_info(client);
  if (info == nullptr) return client;
  info->origProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(client, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(UIP_win32_MDIClientProc)));
  if (g_state.clientProc == nullptr) g_state.clientProc = info->origProc;
  info->kind = UIP_WI_MDICLIENT;
  info->bgColor = GetSysColor(COLOR_WINDOW);
  info->fgColor = GetSysColor(COLOR_WINDOWTEXT);
  if (clientData != nullptr) {
    info->slot = clientData[0];
    info->env = clientData[1];
  }
  UIP_win32_SetGeometry(info, x, y, width, height);
  info->flags = UIP_MDI_NORMAL;
  info->owner = owner;
  UIP_win32_MDIRegister(client, info);
  info->nfy = hook;
  if (WinInfo *container = UIP_win32_win_info(parent);
      container != nullptr && UIP_win32_IsContainerKind(container->kind))
    container->mdiClient = client;
  return client;
}

LRESULT CALLBACK UIP_win32_MDIClientProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const UIP_WinProcSteps steps = [] {
    UIP_WinProcSteps s{};
    s.process = ClientProcess;
    s.after = ClientAfter;
    s.fallback = g_state.clientProc;
    return s;
  }();
  return UIP_win32_RunWindowProc(&steps, window, message, wParam, lParam);
}

int32_t UIP_win32_MDIRegister(HWND client, WinInfo *info) {
  MDIClientEntry **link = &g_state.clients;
  for (; *link != nullptr; link = &(*link)->next)
    if ((*link)->client == client) return -1;
  auto *entry = static_cast<MDIClientEntry *>(std::malloc(sizeof(MDIClientEntry)));
  if (entry == nullptr) return -1;
  *entry = MDIClientEntry{client, info, nullptr};
  *link = entry;
  return 0;
}

int32_t UIP_win32_MDIUnregister(HWND client) {
  for (MDIClientEntry **link = &g_state.clients; *link != nullptr; link = &(*link)->next) {
    if ((*link)->client != client) continue;
    MDIClientEntry *gone = *link;
    *link = gone->next;
    std::free(gone);
    return 0;
  }
  return -1;
}

WinInfo *UIP_win32_MDIFindClient(HWND client) {
  for (const MDIClientEntry *e = g_state.clients; e != nullptr; e = e->next)
    if (e->client == client) return e->info;
  return nullptr;
}

int32_t UIP_win32_MDITranslateAccel(MSG *message) {
  if (message == nullptr) return 0;
  for (const MDIClientEntry *e = g_state.clients; e != nullptr; e = e->next) {
    HWND owner = UIP_win32_GetOwnerWindow(e->client);
    if (owner == nullptr || (owner != message->hwnd && !IsChild(owner, message->hwnd))) continue;
    return TranslateMDISysAccel(e->client, message) ? 1 : 0;
  }
  return 0;
}

int32_t UIP_win32_MDIGetState(HWND client, uint32_t *state) {
  WinInfo *info = ClientInfo(client);
  if (info == nullptr || state == nullptr) return -1;
  bool maximised = false;
  if (ActiveChild(client, &maximised) != nullptr) {
    if ((info = ClientInfo(client)) == nullptr) return -1;
    info->flags = maximised ? UIP_MDI_MAXIMIZED : UIP_MDI_NORMAL;
  }
  *state = info->flags;
  return 0;
}

int32_t UIP_win32_MDISetState(HWND client, uint32_t state) {
  WinInfo *info = ClientInfo(client);
  if (info == nullptr) return -1;
  bool maximised = false;
  HWND active = ActiveChild(client, &maximised);
  if ((info = ClientInfo(client)) == nullptr) return -1;
  if (active == nullptr) {
    info->flags = static_cast<uint8_t>(state);
    return 0;
  }
  info->flags = maximised ? UIP_MDI_MAXIMIZED : UIP_MDI_NORMAL;
  if (info->flags == state) return 0;
  info->flags = static_cast<uint8_t>(state);
  SendMessageA(client, state == UIP_MDI_MAXIMIZED ? WM_MDIMAXIMIZE : WM_MDIRESTORE, reinterpret_cast<WPARAM>(active),
               0);
  return 0;
}

int32_t UIP_win32_MDITile(HWND window) { return Arrange(window, UIP_WIS_TILING, WM_MDITILE); }

int32_t UIP_win32_MDICascade(HWND window) { return Arrange(window, UIP_WIS_CASCADING, WM_MDICASCADE); }

int32_t UIP_win32_MDIArrangeIcons(HWND window) {
  HWND client = ClientOf(window);
  if (ClientInfo(client) == nullptr) return -1;
  SendMessageA(client, WM_MDIICONARRANGE, 0, 0);
  return 0;
}

void UIP_win32_MDIArrangeWithFrames(HWND client, int32_t tile) {
  // Children of the toolkit's windows without a dialog frame get one for
  // the arrangement, so that they are placed as framed windows.
  std::vector<HWND> framed;
  for (HWND child = GetWindow(client, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    const uint32_t *data = UIP_win32_GetClientData(child);
    if (data == nullptr) continue;
    const WgtRecord *rec = DbRecord(static_cast<int32_t>(data[1]), static_cast<Entno>(data[0]));
    if (rec == nullptr || rec->handle != child) continue;
    const LONG_PTR style = GetWindowLongPtrA(child, GWL_STYLE);
    if ((style & WS_DLGFRAME) != 0 || framed.size() == kMaxArranged) continue;
    Restyle(child, client, style | WS_DLGFRAME, FALSE);
    framed.push_back(child);
  }
  SendMessageA(client, tile != 0 ? WM_MDITILE : WM_MDICASCADE, 0, 0);
  for (HWND child : framed) {
    if (!IsWindow(child)) continue;
    Restyle(child, client, GetWindowLongPtrA(child, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_DLGFRAME), TRUE);
  }
}

int32_t UIP_win32_GetRestoreRectangle(HWND window, int32_t *rect) {
  if (window == nullptr || rect == nullptr || UIP_win32_win_info(window) == nullptr) return -1;
  if (!IsZoomed(window) && !IsIconic(window)) return UIP_win32_GetResBox(window, rect);
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!GetWindowPlacement(window, &placement)) return -1;
  const RECT &r = placement.rcNormalPosition;
  rect[0] = r.left;
  rect[1] = r.top;
  rect[2] = Saturated(int64_t{r.right} - r.left);
  rect[3] = Saturated(int64_t{r.bottom} - r.top);
  return 0;
}

int32_t UIP_win32_SetRestoreRectangle(HWND window, const int32_t *rect) {
  if (window == nullptr || rect == nullptr || UIP_win32_win_info(window) == nullptr) return -1;
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!GetWindowPlacement(window, &placement)) return -1;
  // Sums in 64 bits: a box near the 32-bit limit ends at the limit.
  placement.rcNormalPosition =
      RECT{rect[0], rect[1], Saturated(int64_t{rect[0]} + rect[2]), Saturated(int64_t{rect[1]} + rect[3])};
  return SetWindowPlacement(window, &placement) ? 0 : -1;
}

int32_t UIP_win32_SetZoomedResBox(HWND window, const int32_t *rect) {
  WinInfo *info = UIP_win32_win_info(window);
  if (UIP_win32_WindowExtOf(info) == nullptr || rect == nullptr) return 1;
  const int32_t type = UIP_win32_WindowTypeOf(info);
  const LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
  if ((type == UIP_WINTYPE_TOPLEVEL || type == UIP_WINTYPE_OWNED) && (style & WS_MAXIMIZE) != 0) {
    SetWindowLongPtrA(window, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_MAXIMIZE));
    UpdateWindow(window);
    if ((info = UIP_win32_win_info(window)) == nullptr) return 1;
  }
  if (!IsZoomed(window) && (info->state & UIP_WIS_MAXIMIZE) == 0) return 1;
  for (int i = 0; i < 4; ++i) info->pending[i] = rect[i];
  info->state |= UIP_WIS_RESTORE;
  info->state &= ~(UIP_WIS_RELAYOUT | UIP_WIS_PLACEMENT);
  return 0;
}
