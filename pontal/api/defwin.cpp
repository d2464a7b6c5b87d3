// The notify procedures that act on windows and their menus: ExecWinNfy
// with its own table of messages (activation, focus, geometry, MDI, device
// changes, the system close command, menus), the close procedure with the
// windows a window owns, frame tracking, menu focus and commands, the pop-up
// menus of menu roots with the button releases their tracking swallows, and
// the procedures of draw areas and floating toolbars.
//
// The close procedure destroys the window from inside its own window
// procedure: after it, and after any handler, nothing here touches the
// window without looking its record up again.
#include <cstring>

#include "platform/winuser.h"
#include "pontal/api/defprocs.h"
#include "pontal/api/defutil.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/errordb.h"
#include "pontal/db/uifocus.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/db/wgtutil.h"
#include "pontal/uiattr.h"
#include "pontal/uiheap.h"
#include "pontal/uihelp.h"
#include "pontal/uihmenu.h"
#include "pontal/uiwin32.h"
#include "pontal/win32/w32focus.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32input.h"
#include "pontal/win32/w32menu.h"
#include "pontal/win32/w32modal.h"
#include "pontal/win32/w32msgs.h"
#include "pontal/win32/w32pumenu.h"
#include "pontal/win32/w32util.h"
#include "pontal/win32/wgtapply.h"
#include "pontal/win32/wgtgen.h"

namespace {

constexpr char kSource[] = "defprocs";

// The WM_MENUSELECT words of the entry highlighted last; windows and draw
// areas keep one each. Not valid while no menu is open.
struct MenuEntry {
  bool valid = false;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

MenuEntry g_windowEntry;
MenuEntry g_drawAreaEntry;

const WindowRec *WindowOf(int32_t env, Entno slot) { return DbRecOfKind<WindowRec>(env, slot, KIND_WINDOW); }

bool IsMdiChild(int32_t env, Entno slot) {
  const WindowRec *win = WindowOf(env, slot);
  return win != nullptr && win->options == 2;
}

HWND NativeOf(int32_t env, Entno slot) {
  const WgtRecord *rec = DbRecord(env, slot);
  return rec != nullptr ? static_cast<HWND>(rec->handle) : nullptr;
}

bool Alive(HWND window) { return UIP_win32_win_info(window) != nullptr; }

void StoreState(EventRecord *r) { r->word[UI_EVW_STATE] = UIP_win32_GetModifierState(); }

int32_t FireSimple(int32_t env, Entno slot, uint32_t kind, uint32_t type) {
  return NfyFire(env, slot, kind, type, StoreState);
}

void StoreLiveBox(int32_t env, Entno slot, EventRecord *r) {
  int32_t box[4] = {0, 0, 0, 0};
  GetResbox(env, slot, 519, box);
  for (int i = 0; i < 4; ++i) r->word[UI_EVW_RECT + i] = NfySigned(box[i]);
}

void StoreHelpKey(int32_t env, Entno slot) {
  const WgtRecord *rec = DbRecord(env, slot);
  if (rec != nullptr && rec->help != nullptr) UI_uiapi_SetHelpContext(UI_HELP_WINDOW, rec->help->helpKey);
}

// ---- Closing

uint32_t WinDestroyed(int32_t env, Entno slot, HWND window) {
  if (UIP_win32_IsModalWindow(window) != 0) UIP_win32_PopModal(window);
  ReleaseWidget(env, slot, 0);
  if (UIP_uiapi_is_ignore_events_on() != 0 || GetReCreateWin() != 0) return 1;
  NfyFire(env, slot, UI_CB_CLOSE, UI_EV_CLOSE, [](EventRecord *r) {
    StoreState(r);
    r->word[UI_EVW_CLOSE_REASON] = 2;
  });
  return 1;
}

uint32_t CloseProcedure(int32_t env, Entno slot, HWND window, uint32_t message, uint32_t *handled) {
  if (GetReCreateWin() != 0) return 0;
  bool refused = false;
  NfyFire(
      env, slot, UI_CB_CLOSE, UI_EV_CLOSE,
      [&](EventRecord *r) {
        StoreState(r);
        r->word[UI_EVW_CLOSE_REASON] = 1;
        r->word[UI_EVW_CLOSE_ALLOWED] = 1;
        r->word[UI_EVW_CLOSE_COMMAND] = message == WM_CLOSE ? 1 : 0;
      },
      [&](EventRecord *r) { refused = r->word[UI_EVW_CLOSE_ALLOWED] != 1; });
  if (refused) {
    if (handled != nullptr) *handled = 1;
    return 1;
  }
  // The handler may have closed the window itself.
  if (!Alive(window)) return 1;
  UIP_CloseOwnedWindows(env, slot);
  if (!Alive(window)) return 1;
  if (IsMdiChild(env, slot)) {
    SendMessageA(GetParent(window), WM_MDIDESTROY, reinterpret_cast<WPARAM>(window), 0);
    return 1;
  }
  if (IsWindowVisible(window) && UIP_win32_IsModalWindow(window) != 0) UIP_win32_PopModal(window);
  const WindowRec *win = WindowOf(env, slot);
  if (win != nullptr && (win->options & 1) != 0 && win->mode == 0 && win->hd.parent != 0) {
    HWND parent = NativeOf(env, win->hd.parent);
    if (parent != nullptr) UIP_win32_ActivateWindow(parent);
  }
  if (Alive(window)) DestroyWindow(window);
  return 1;
}

// The window that owns window: its parent, or the window that holds the
// scrolled panel it stands in.
Entno OwnerOf(int32_t env, Entno window) {
  const WgtRecord *rec = DbRecord(env, window);
  if (rec == nullptr) return 0;
  if (DbKind(env, rec->parent) == KIND_SPANL) return DbGetWgtWinId(env, rec->parent);
  return rec->parent;
}

// visited holds one mark per slot up to size - 1; windows made meanwhile
// (above it) are not this close's business.
void CloseOwned(int32_t env, Entno window, uint8_t *visited, size_t size, int32_t depth) {
  const EntDB *db = DbEnv(env);
  if (db == nullptr || depth > 256) return;
  Entno next = 0;
  for (Entno at = db->firstWindow; at != 0; at = next) {
    next = DbNextSibling(env, at);
    if (at >= size || at == window || visited[at] != 0 || OwnerOf(env, at) != window || NativeOf(env, at) == nullptr) continue;
    visited[at] = 1;
    CloseOwned(env, at, visited, size, depth + 1);
    const CallbackStructure *node = NfyHandler(env, at, UI_CB_CLOSE);
    if (node == nullptr) continue;
    const EventHandlerProc handler = node->handler;
    NfyFire(env, at, UI_CB_CLOSE, UI_EV_CLOSE, [](EventRecord *r) {
      StoreState(r);
      r->word[UI_EVW_CLOSE_REASON] = 2;
      r->word[UI_EVW_CLOSE_ALLOWED] = 1;
    });
    // Its destruction with the owner must not report it again.
    CallbackStructure *still = NfyHandler(env, at, UI_CB_CLOSE);
    if (still != nullptr && still->handler == handler) UIP_UnregisterEventHandler(env, at, UI_CB_CLOSE, handler);
    // A handler may have changed the window list: start over; the visited
    // marks keep every window told once.
    next = db->firstWindow;
  }
}

// ---- Menus

uint32_t MenuFocus(int32_t env, HWND window, WPARAM wParam, LPARAM lParam, bool in) {
  return UIP_CallMenuFocusHandler(env, window, wParam, lParam, in ? 1 : 0) != 0 ? 1 : 0;
}

uint32_t MenuFocusOut(int32_t env, HWND window, const MenuEntry *entry) {
  if (!entry->valid) return 0;
  const MenuEntry was = *entry;
  return MenuFocus(env, window, was.wParam, was.lParam, false);
}

// What windows and draw areas share of the menu messages; windows add the
// focus-in of a new entry and the enter and exit events.
uint32_t MenuMessage(int32_t env, Entno slot, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                     uint32_t *handled, MenuEntry *entry, bool isWindow) {
  uint32_t ran = 0;
  switch (message) {
    case WM_COMMAND:
      if (lParam != 0) return 0;
      ran |= MenuFocusOut(env, window, entry);
      entry->valid = false;
      ran |= UIP_MenuCommand(env, slot, LOWORD(wParam), handled) != 0 ? 1 : 0;
      return ran;
    case WM_MENUSELECT:
      ran |= MenuFocusOut(env, window, entry);
      *entry = MenuEntry{true, wParam, lParam};
      if (isWindow) ran |= MenuFocus(env, window, wParam, lParam, true);
      return ran;
    case WM_ENTERMENULOOP:
      if (isWindow) ran |= FireSimple(env, slot, UI_CB_MENU_ENTER, UI_EV_MENU_ENTER);
      entry->valid = false;
      return ran;
    case WM_EXITMENULOOP:
      if (isWindow) ran |= FireSimple(env, slot, UI_CB_MENU_EXIT, UI_EV_MENU_EXIT);
      ran |= MenuFocusOut(env, window, entry);
      entry->valid = false;
      return ran;
    default:
      return 0;
  }
}

bool PressWaiting(HWND window, UINT down, UINT doubleClick) {
  MSG m;
  return PeekMessageA(&m, window, down, down, PM_NOREMOVE) != FALSE ||
         PeekMessageA(&m, window, doubleClick, doubleClick, PM_NOREMOVE) != FALSE;
}

// ---- Window messages

uint32_t FrameTrack(int32_t env, Entno slot, HWND window, const RECT *rect) {
  RECT r;
  if (rect == nullptr) {
    GetWindowRect(window, &r);
    rect = &r;
  }
  return UIP_CallNonClientHandler(env, slot, rect) != 0 ? 1 : 0;
}

bool TracksFrame(int32_t env, Entno slot) {
  const WindowRec *win = WindowOf(env, slot);
  return win != nullptr && win->options == 2 && (win->winParts & 32) != 0;
}

uint32_t WinSize(int32_t env, Entno slot, HWND window, WPARAM wParam) {
  const bool mdi = IsMdiChild(env, slot);
  HWND active = nullptr;
  BOOL maximised = FALSE;
  if (mdi) active = reinterpret_cast<HWND>(SendMessageA(GetParent(window), WM_MDIGETACTIVE, 0,
                                                         reinterpret_cast<LPARAM>(&maximised)));
  const uint32_t ran = NfyFire(env, slot, UI_CB_RESIZE, UI_EV_RESIZE, [&](EventRecord *r) {
    StoreState(r);
    r->word[UI_EVW_RESIZE_TYPE] = wParam;
    StoreLiveBox(env, slot, r);
  });
  if (!mdi || !maximised || active == window || !Alive(window)) return ran;
  // A maximised sibling covers this child: its draw areas paint now, each
  // with a device context of its own.
  const EntDB *db = DbEnv(env);
  for (uint32_t at = 1; db != nullptr && at <= db->highest; ++at) {
    const WgtRecord *rec = DbRecordOf(env, static_cast<Entno>(at), KIND_DRAWAREA);
    if (rec == nullptr || rec->window != slot || rec->handle == nullptr) continue;
    HWND area = static_cast<HWND>(rec->handle);
    if (!IsWindowVisible(area)) continue;
    HDC dc = GetDC(area);
    SendMessageA(area, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    ReleaseDC(area, dc);
  }
  return ran;
}

uint32_t WinMove(int32_t env, Entno slot, HWND window) {
  return NfyFire(env, slot, UI_CB_MOVE, UI_EV_MOVE, [&](EventRecord *r) {
    StoreState(r);
    int32_t box[4] = {0, 0, 0, 0};
    GetResbox(env, slot, 519, box);
    RECT outer{0, 0, 0, 0};
    GetWindowRect(window, &outer);
    r->word[UI_EVW_RECT] = NfySigned(box[0]);
    r->word[UI_EVW_RECT + 1] = NfySigned(box[1]);
    r->word[UI_EVW_RECT + 2] = NfySigned(outer.right - outer.left);
    r->word[UI_EVW_RECT + 3] = NfySigned(outer.bottom - outer.top);
  });
}

void ColorsChanged(int32_t env) {
  const EntDB *db = DbEnv(env);
  for (uint32_t at = 1; db != nullptr && at <= db->highest; ++at) {
    const EntType kind = DbKind(env, static_cast<Entno>(at));
    if (kind < KIND_WINDOW || kind > KIND_TOOLBAR) continue;
    SetColorResource(env, static_cast<Entno>(at), 5006);
    SetColorResource(env, static_cast<Entno>(at), 5007);
  }
}

uint32_t DeviceChange(int32_t env, Entno slot, WPARAM wParam) {
  switch (wParam) {
    case 0x8000: return FireSimple(env, slot, UI_CB_DEVICE_ARRIVAL, UI_EV_DEVICE_ARRIVAL);
    case 0x8004: return FireSimple(env, slot, UI_CB_DEVICE_REMOVED, UI_EV_DEVICE_REMOVED);
    case 7: return FireSimple(env, slot, UI_CB_DEVNODES_CHANGED, UI_EV_DEVNODES_CHANGED);
    default: return 0;
  }
}

uint32_t WindowMessage(int32_t env, Entno slot, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                       uint32_t *handled) {
  const bool mdi = IsMdiChild(env, slot);
  const WindowRec *win = WindowOf(env, slot);
  switch (message) {
    case WM_MOVE:
      return WinMove(env, slot, window);
    case WM_SIZE:
      return WinSize(env, slot, window, wParam);
    case WM_ACTIVATE:
      if (mdi) return 0;
      if (LOWORD(wParam) == WA_ACTIVE || LOWORD(wParam) == WA_CLICKACTIVE)
        return FireSimple(env, slot, UI_CB_ACTIVATE, UI_EV_ACTIVATE);
      if (LOWORD(wParam) == WA_INACTIVE) return FireSimple(env, slot, UI_CB_DEACTIVATE, UI_EV_DEACTIVATE);
      return 0;
    case WM_SETFOCUS: {
      if (mdi) return 0;
      const uint32_t ran = FireSimple(env, slot, UI_CB_FOCUS_IN, UI_EV_FOCUS_IN);
      StoreHelpKey(env, slot);
      return ran;
    }
    case WM_KILLFOCUS:
      return mdi ? 0 : FireSimple(env, slot, UI_CB_FOCUS_OUT, UI_EV_FOCUS_OUT);
    case WM_NCACTIVATE:
      if (!mdi) return 0;
      return wParam == 0 ? FireSimple(env, slot, UI_CB_FOCUS_OUT, UI_EV_FOCUS_OUT)
                         : FireSimple(env, slot, UI_CB_FOCUS_IN, UI_EV_FOCUS_IN);
    case WM_ACTIVATEAPP:
      if (mdi) return 0;
      return wParam == 0 ? FireSimple(env, slot, UI_CB_DEACTIVATE, UI_EV_APP_DEACTIVATE)
                         : FireSimple(env, slot, UI_CB_ACTIVATE, UI_EV_APP_ACTIVATE);
    case WM_CLOSE: case WM_QUERYENDSESSION: case UIP_WM_UNINIT_WINDOW:
      return CloseProcedure(env, slot, window, message, handled);
    case WM_SYSCOLORCHANGE:
      ColorsChanged(env);
      return 0;
    case WM_GETMINMAXINFO:
      if (lParam != 0) UIP_win32_SetWinMinExtResource(env, slot, reinterpret_cast<MINMAXINFO *>(lParam));
      return 0;
    case WM_WINDOWPOSCHANGING: {
      auto *pos = reinterpret_cast<WINDOWPOS *>(lParam);
      if (pos != nullptr && (pos->flags & SWP_SHOWWINDOW) == 0 && win != nullptr && (win->userFlags & 1) != 0)
        pos->flags |= SWP_NOSIZE | SWP_NOMOVE;
      return 0;
    }
    case WM_NCCALCSIZE:
      return TracksFrame(env, slot) ? FrameTrack(env, slot, window, nullptr) : 0;
    case WM_NCLBUTTONDBLCLK:
      return wParam == HTCAPTION && TracksFrame(env, slot) ? FrameTrack(env, slot, window, nullptr) : 0;
    case WM_NCLBUTTONDOWN: {
      if (!TracksFrame(env, slot)) return 0;
      const bool nt3 = UIP_win32_GetOS() == 2;
      if (wParam == HTGROWBOX || wParam == HTMAXBUTTON || (nt3 && wParam >= HTLEFT && wParam <= HTBOTTOMRIGHT))
        return FrameTrack(env, slot, window, nullptr);
      return 0;
    }
    case WM_SIZING:
      if (!mdi || UIP_win32_GetOS() == 2 || lParam == 0) return 0;
      return FrameTrack(env, slot, window, reinterpret_cast<const RECT *>(lParam));
    case WM_MDIACTIVATE: {
      if (!mdi || reinterpret_cast<HWND>(lParam) != window) return 0;
      const uint32_t ran = FireSimple(env, slot, UI_CB_MDI_ACTIVATE, UI_EV_MDI_ACTIVATE);
      StoreHelpKey(env, slot);
      return ran;
    }
    case WM_DEVICECHANGE:
      return DeviceChange(env, slot, wParam);
    case WM_SYSCOMMAND:
      // The close box and Alt+F4 close only windows that ask for it.
      if ((wParam & 0xFFF0) == SC_CLOSE && (win == nullptr || (win->winParts & 4) == 0) && handled != nullptr)
        *handled = 1;
      return 0;
    case WM_COMMAND: case WM_MENUSELECT: case WM_ENTERMENULOOP: case WM_EXITMENULOOP:
      return MenuMessage(env, slot, window, message, wParam, lParam, handled, &g_windowEntry, true);
    case WM_PAINT: case WM_MOUSEMOVE: case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_KEYDOWN: case WM_KEYUP: case WM_TIMER:
    case WM_DROPFILES: case UIP_WM_USER_EVENT: case UIP_WM_POINT_DOWN: case UIP_WM_POINT_UP:
      return UIP_PostNotify(window, message, wParam, lParam, handled);
    default:
      return 0;
  }
}

uint32_t ToolbarOwn(HWND window, uint32_t message, WPARAM, LPARAM, uint32_t *handled) {
  if (message != WM_CLOSE) return 0;
  NfyObject o;
  if (!NfyObjectOf(window, &o) || !NfyInRange(o.env, o.slot)) return 0;
  bool refused = false;
  const uint32_t ran = NfyFire(
      o.env, o.slot, UI_CB_CLOSE, UI_EV_CLOSE,
      [](EventRecord *r) {
        StoreState(r);
        r->word[UI_EVW_CLOSE_REASON] = 1;
        r->word[UI_EVW_CLOSE_ALLOWED] = 1;
      },
      [&](EventRecord *r) { refused = r->word[UI_EVW_CLOSE_ALLOWED] != 1; });
  if (refused) {
    if (handled != nullptr) *handled = 1;
    return 1;
  }
  if (Alive(window)) DestroyWindow(window);
  return ran != 0 ? ran : 1;
}

bool KeepsCrosshair(uint32_t message) {
  switch (message) {
    case WM_MOUSEMOVE: case WM_SETCURSOR: case WM_TIMER: case WM_CHAR: case WM_KEYUP: case WM_NCHITTEST:
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      return true;
    default:
      return false;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Windows

uint32_t ExecWinNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                    uint32_t *handled) {
  if (phase == 0) return UIP_PreNotify(window, message, wParam, lParam, handled);
  if (!NfyIsPostPhase(phase, message)) return 0;
  NfyObject o;
  if (!NfyObjectOf(window, &o)) return 0;
  // The entity lets go of its native windows whatever the ignore flag says:
  // it would keep handles of windows that are gone.
  if (message == WM_DESTROY) return WinDestroyed(o.env, o.slot, window);
  if (UIP_uiapi_is_ignore_events_on() != 0 || !NfyInRange(o.env, o.slot)) return 0;
  return WindowMessage(o.env, o.slot, window, message, wParam, lParam, handled) != 0 ? 1 : 0;
}

void UIP_CloseOwnedWindows(int32_t env, Entno window) {
  const EntDB *db = DbEnv(env);
  if (db == nullptr) return;
  // One mark per slot: the walk tells each owned window once, however the
  // ownership chains run.
  const size_t size = static_cast<size_t>(db->highest) + 1;
  auto *visited = static_cast<uint8_t *>(UI_HeapAlloc(size));
  if (visited == nullptr) return;
  if (window < size) visited[window] = 1;
  CloseOwned(env, window, visited, size, 0);
  UI_HeapFree(visited);
}

int32_t UIP_CallNonClientHandler(int32_t env, Entno object, const RECT *rect) {
  if (!NfyInRange(env, object) || rect == nullptr) return 0;
  HWND native = NativeOf(env, object);
  POINT origin{0, 0};
  if (native != nullptr) {
    if (HWND parent = GetParent(native)) ClientToScreen(parent, &origin);
  }
  return NfyFire(env, object, UI_CB_FRAME_TRACK, UI_EV_FRAME_TRACK, [&](EventRecord *r) {
    StoreState(r);
    r->word[UI_EVW_RECT] = NfySigned(rect->left - origin.x);
    r->word[UI_EVW_RECT + 1] = NfySigned(rect->top - origin.y);
    r->word[UI_EVW_RECT + 2] = NfySigned(rect->right - rect->left);
    r->word[UI_EVW_RECT + 3] = NfySigned(rect->bottom - rect->top);
  });
}

// ---------------------------------------------------------------------------
// Menus

int32_t UIP_CallMenuFocusHandler(int32_t env, HWND window, WPARAM wParam, LPARAM lParam, int32_t in) {
  (void)window;
  if (UIP_uiapi_is_ignore_events_on() != 0) return 0;
  Entno entry = LOWORD(wParam);
  if ((HIWORD(wParam) & MF_POPUP) != 0)
    entry = UIP_wgtgen_get_wgt_from_popup(GetSubMenu(reinterpret_cast<HMENU>(lParam), LOWORD(wParam)));
  if (!NfyInRange(env, entry)) return 0;
  return in != 0 ? FireSimple(env, entry, UI_CB_FOCUS_IN, UI_EV_FOCUS_IN)
                 : FireSimple(env, entry, UI_CB_FOCUS_OUT, UI_EV_FOCUS_OUT);
}

int32_t UIP_MenuCommand(int32_t env, Entno window, uint32_t id, uint32_t *handled) {
  const auto item = static_cast<Entno>(id & 0xFFFFu);
  if (id > 0xFFFFu || DbKind(env, item) != KIND_MENUITEM) return 0;
  if (DbKind(env, window) == KIND_WINDOW) UIP_MarkHMenuPath(env, window, item);
  const int32_t consumed = UIP_ActivateMenuItem(env, item);
  if (handled != nullptr) *handled = static_cast<uint32_t>(consumed);
  return consumed;
}

int32_t UIP_ActivateMenuItem(int32_t env, Entno item) {
  if (!NfyInRange(env, item) || DbRecordOf(env, item, KIND_MENUITEM) == nullptr) return 0;
  int32_t enabled = 1;
  if (GetEnabled(env, item, &enabled) == 0 && enabled == 0) return 1;
  return FireSimple(env, item, UI_CB_ACTIVATE, UI_EV_ACTIVATE) != 0 ? 1 : 0;
}

void UIP_MarkHMenuPath(int32_t env, Entno window, Entno item) {
  const EntDB *db = DbEnv(env);
  Entno root = 0;
  for (uint32_t at = 1; db != nullptr && at <= db->highest && root == 0; ++at) {
    const WgtRecord *rec = DbRecordOf(env, static_cast<Entno>(at), KIND_MENUROOT);
    if (rec != nullptr && rec->window == window) root = static_cast<Entno>(at);
  }
  const auto *menu = DbRecOfKind<MenuRootRec>(env, root, KIND_MENUROOT);
  // The link outlives the bar: a slot that holds no bar any more is passed.
  if (menu == nullptr || menu->pullup == 0 || DbKind(env, menu->pullup) != KIND_PUMENU) return;
  HWND bar = NativeOf(env, menu->pullup);
  if (bar == nullptr) return;
  HMenuItem *tree = UIP_win32_GetPullupPullDownView(bar);
  if (tree == nullptr) {
    UI_uiapi_GetHMenuData(root, &tree);
    if (tree == nullptr) return;
    UIP_win32_SetPullupPullDownView(bar, tree);
    if (UIP_win32_GetPullupPullDownView(bar) != tree) {
      UI_uiapi_DestroyHMenuData(&tree);
      return;
    }
  }
  struct Search {
    uint32_t object;
    HMenuItem *found;
  } search{item, nullptr};
  UI_uiapi_IterateHMenu(
      tree,
      [](HMenuItem *node, void *data) -> int32_t {
        auto *s = static_cast<Search *>(data);
        if (UIP_MatchHMenuObject(node, &s->object) == 0) return 0;
        s->found = node;
        return 1;
      },
      &search);
  int guard = 0;
  for (HMenuItem *node = search.found; node != nullptr && node->parent != nullptr && guard < 4096; ++guard) {
    node->parent->currentChild = node;
    node = node->parent;
  }
  UIP_win32_PullupUpdateActive(bar, 0);
}

int32_t MenuOpenProcess(int32_t env, Entno root) {
  if (!NfyInRange(env, root)) {
    RecordError(env, 2, kSource, __LINE__, root);
    return -1;
  }
  const auto *menu = DbRecOfKind<MenuRootRec>(env, root, KIND_MENUROOT);
  const auto *set = menu != nullptr ? DbRecOfKind<SetRec>(env, menu->set, KIND_SET) : nullptr;
  if (set == nullptr || set->hd.flags != MENU_FLAG_POPUP || menu->hd.handle == nullptr) {
    RecordError(env, 2, kSource, __LINE__, root);
    return -1;
  }
  POINT at{0, 0};
  if (UIP_GetPopupMenuPos(env, root, &at) != 0) GetCursorPos(&at);
  // The owner set at run time, else the root's window, when that is a
  // generated window or draw area; the root's parent window otherwise.
  const uint32_t wanted = menu->popupOwner != 0 ? menu->popupOwner : menu->hd.window;
  const EntType wantedKind =
      wanted <= 0xFFFFu && NfyInRange(env, static_cast<Entno>(wanted)) ? DbKind(env, static_cast<Entno>(wanted)) : 0;
  const bool usable = (wantedKind == KIND_WINDOW || wantedKind == KIND_DRAWAREA) &&
                      NativeOf(env, static_cast<Entno>(wanted)) != nullptr;
  HWND owner = NativeOf(env, usable ? static_cast<Entno>(wanted) : menu->hd.parent);
  // The set keeps the button the pop-up tracks besides the left one.
  const uint32_t trackButton = set->extraWord;
  const UINT flags = TPM_CENTERALIGN | (trackButton == 3 ? TPM_RIGHTBUTTON : 0);
  HWND capture = GetCapture();
  const uint32_t before = UIP_win32_GetModifierState();
  const BOOL chosen = TrackPopupMenu(static_cast<HMENU>(menu->hd.handle), flags, at.x, at.y, 0, owner, nullptr);
  if (capture != nullptr && IsWindow(capture)) SetCapture(capture);
  if (chosen != 0) UIP_ReplayButtonRelease(owner, before, UIP_win32_GetModifierState(), trackButton);
  return chosen == 1 ? 0 : -1;
}

void UIP_ReplayButtonRelease(HWND window, uint32_t before, uint32_t after, uint32_t trackButton) {
  if (window == nullptr) return;
  struct Button {
    uint32_t state;
    uint32_t mk;
    UINT down, up, doubleClick;
  };
  const Button left{UI_STATE_LEFT, MK_LBUTTON, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK};
  const Button right{UI_STATE_RIGHT, MK_RBUTTON, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK};
  const Button &tracked = trackButton == 3 ? right : left;
  const Button &other = trackButton == 3 ? left : right;
  const WPARAM flags = UIP_win32_ToMouseKeyFlags(after);
  // The button that opened the menu counts as held before it.
  before |= tracked.state;
  const bool heldBefore = (before & tracked.state) != 0;
  const bool heldAfter = (after & tracked.state) != 0;
  if (!heldBefore || heldAfter) {
    if (PressWaiting(window, tracked.down, tracked.doubleClick))
      SendMessageA(window, tracked.up, flags & ~static_cast<WPARAM>(tracked.mk), 0);
  } else {
    SendMessageA(window, tracked.up, flags, 0);
  }
  if ((before & other.state) == 0 || !IsWindow(window)) return;
  if ((after & other.state) == 0) {
    SendMessageA(window, other.up, flags, 0);
    return;
  }
  if (PressWaiting(window, other.down, other.doubleClick))
    SendMessageA(window, other.up, flags & ~static_cast<WPARAM>(other.mk), 0);
}

// ---------------------------------------------------------------------------
// Draw areas and floating toolbars

uint32_t ExecDrawAreaNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                         uint32_t *handled) {
  if (phase == 0) {
    if (!KeepsCrosshair(message)) UIP_fs_cursor_utility(window, 0, 0, 3);
    return UIP_PreNotify(window, message, wParam, lParam, handled);
  }
  if (!NfyIsPostPhase(phase, message)) return 0;
  NfyObject o;
  if (!NfyObjectOf(window, &o)) return 0;
  if (message != WM_SETCURSOR && message != WM_TIMER && message != WM_CHAR && message != WM_KEYUP &&
      message != WM_NCHITTEST && KeepsCrosshair(message)) {
    const auto *area = DbRecOfKind<DrawAreaRec>(o.env, o.slot, KIND_DRAWAREA);
    if (area != nullptr && area->crosshair != 0)
      UIP_fs_cursor_utility(window, static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)), 2);
  }
  if (UIP_uiapi_is_ignore_events_on() != 0) return 0;
  uint32_t ran = UIP_PostNotify(window, message, wParam, lParam, handled);
  if (NfyInRange(o.env, o.slot))
    ran |= MenuMessage(o.env, o.slot, window, message, wParam, lParam, handled, &g_drawAreaEntry, false);
  return ran != 0 ? 1 : 0;
}

uint32_t ExecToolbarNfy(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                        uint32_t *handled) {
  return NfyCommonShape(phase, window, message, wParam, lParam, handled, ToolbarOwn);
}
