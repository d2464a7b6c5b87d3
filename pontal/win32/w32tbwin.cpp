// The toolbar window and its fly-outs: creation from a TOOL_BAR entity, the
// window procedure with its press, move, release and timer protocol, the
// fly-out of a held button's children and its procedure. Every gesture
// reaches the application through the toolbar relay (UIP_CallToolbarHandler)
// and may destroy the toolbar: after each relay the window is looked up
// again and the gesture dropped when it is gone.
#include <algorithm>
#include <cstring>

#include "platform/winbase.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/wgtutil.h"
#include "pontal/win32/w32apiops.h"
#include "pontal/win32/w32ctl.h"
#include "pontal/win32/w32dock.h"
#include "pontal/win32/w32entity.h"
#include "pontal/win32/w32geom.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32input.h"
#include "pontal/win32/w32msgs.h"
#include "pontal/win32/w32proc.h"
#include "pontal/win32/w32tbint.h"
#include "pontal/win32/w32util.h"
#include "pontal/win32/wininfo.h"

namespace {

constexpr char kToolbarClass[] = "UIP_TOOLBARCLASS";
constexpr char kFlyoutClass[] = "UIP_FLYOUTTOOLBARCLASS";

bool Alive(HWND window) { return window != nullptr && UIP_win32_win_info(window) != nullptr; }

void FreeButtons(void *ext) { delete static_cast<ToolbarButtons *>(ext); }

// A toolbar's extension goes with its window: every gesture naming the
// window is forgotten first.
void FreeToolbarButtons(void *ext) {
  auto *buttons = static_cast<ToolbarButtons *>(ext);
  ToolbarGestures &g = TbGestures();
  for (HWND w : {g.hotWindow, g.pressWindow, g.flyoutOwner, g.moveWindow, g.dragWindow}) {
    if (w != nullptr && TbButtonsOf(w) == buttons) TbForgetWindow(w);
  }
  delete buttons;
}

POINT PointOf(LPARAM lParam) {
  return POINT{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
}

void EndAltMode() {
  ToolbarGestures &g = TbGestures();
  if (!g.editByAlt) return;
  g.editByAlt = false;
  g.editMode = 0;
}

void ForgetPress(HWND window) {
  ToolbarGestures &g = TbGestures();
  if (g.timerRuns && g.pressWindow != nullptr) KillTimer(g.pressWindow, kFlyoutTimer);
  g.timerRuns = false;
  g.pressWindow = nullptr;
  g.pressItem = nullptr;
  g.pressShown = false;
  if (GetCapture() == window) ReleaseCapture();
}

void Paint(HWND window, WinInfo *info) {
  RECT update{0, 0, 0, 0};
  GetUpdateRect(window, &update, FALSE);
  PAINTSTRUCT ps;
  BeginPaint(window, &ps);
  EndPaint(window, &ps);
  ToolbarButtons *buttons = TbButtonsOf(info);
  const ToolbarRec *rec = TbRecOf(info);
  if (buttons == nullptr || rec == nullptr) return;
  const uint32_t flags = rec->style;
  const bool floating = (flags & TB_FLOATING) != 0;
  RECT frame{0, 0, 0, 0};
  if (floating)
    GetWindowRect(window, &frame);
  else
    GetClientRect(window, &frame);
  int32_t x = frame.left, y = frame.top, width = frame.right - frame.left;
  int32_t height = (flags & (TB_GRID | TB_TEXT)) != 0 ? frame.bottom - frame.top : 0;
  if (buttons->count > 0)
    UIP_win32_LayoutToolbar(window, static_cast<uint32_t>(GetWindowLongA(window, GWL_STYLE)),
                            static_cast<uint32_t>(GetWindowLongA(window, GWL_EXSTYLE)), flags,
                            static_cast<int32_t>(rec->layout2), static_cast<int32_t>(rec->layout1), rec->tree, 0, &x,
                            &y, &width, &height, buttons->rects.data(), 1);
  RECT client;
  GetClientRect(window, &client);
  if (!floating && (flags & (TB_GRID | TB_TEXT | TB_PALETTE)) == 0 && TbFlat()) TbDrawGrip(window, info, client);
  const bool whole = IsRectEmpty(&update) != 0;
  const ToolbarGestures &g = TbGestures();
  HDC dc = GetDC(window);
  for (size_t i = 0; i < buttons->items.size(); ++i) {
    HMenuItem *item = buttons->items[i];
    RECT meet;
    if (item == nullptr || (!whole && IntersectRect(&meet, &buttons->rects[i], &update) == 0)) continue;
    const int32_t pressed = g.flyout != nullptr && g.flyoutOwner == window && g.flyoutParent == item ? 1 : 0;
    UIP_win32_DrawToolbarButton(window, info, dc, item, &buttons->rects[i], pressed, static_cast<int32_t>(item->enabled),
                                -1);
  }
  ReleaseDC(window, dc);
}

// ---- Mouse protocol ----

void ButtonDown(HWND window, WinInfo *info, LPARAM lParam) {
  ToolbarGestures &g = TbGestures();
  ToolbarButtons *buttons = TbButtonsOf(info);
  ToolbarRec *rec = TbRecOf(info);
  if (buttons == nullptr || rec == nullptr) return;
  g.pressShown = false;
  if (g.editMode == 0 && GetKeyState(VK_MENU) < 0) {
    g.editMode = 1;
    g.editByAlt = true;
  }
  const POINT p = PointOf(lParam);
  for (size_t i = 0; i < buttons->items.size(); ++i) {
    HMenuItem *item = buttons->items[i];
    const RECT rect = buttons->rects[i];
    if (item == nullptr || !TbInside(rect, p.x, p.y)) continue;
    if (!TbIsSeparator(item) && ((rec->style & TB_PALETTE) != 0 || g.editMode != 0)) {
      UIP_win32_DragToolbarButton(0, window, rec, WM_LBUTTONDOWN, 0, lParam, &rect, item);
      if (Alive(window)) TbNotify(window, TBN_PRESS, 0, 1, item, 0);
      return;
    }
    if (!TbIsSeparator(item) && TbEnabledTest(window, item, 0) != 0) {
      TbPaintButton(window, item, rect, 1, 0);
      g.pressWindow = window;
      g.pressItem = item;
      g.pressRect = rect;
      g.pressShown = true;
      if (item->firstChild != nullptr) {
        SetTimer(window, kFlyoutTimer, GetDoubleClickTime() / 2, nullptr);
        g.timerRuns = true;
      }
      TbNotify(window, TBN_PRESS, 0, 1, item, 0);
      if (Alive(window) && g.pressWindow == window) SetCapture(window);
      return;
    }
    if (TbEnabledTest(window, item, 1) == 0) return;
  }
  RECT client;
  GetClientRect(window, &client);
  if (TbInside(client, p.x, p.y)) UIP_win32_BeginToolbarMove(window, rec);
}

void MouseMove(HWND window, WinInfo *info, WPARAM wParam, LPARAM lParam) {
  ToolbarGestures &g = TbGestures();
  if (g.editByAlt && GetKeyState(VK_MENU) >= 0) EndAltMode();
  ToolbarRec *rec = TbRecOf(info);
  if (g.dragItem != nullptr && UIP_win32_DragToolbarButton(2, window, rec, WM_MOUSEMOVE, wParam, lParam, nullptr,
                                                           nullptr) != 0)
    return;
  if (g.moveState != 0 && UIP_win32_TrackToolbarMove(window, WM_MOUSEMOVE, wParam, lParam, info, rec) != 0) return;
  const POINT p = PointOf(lParam);
  if (GetCapture() != window || g.pressWindow != window || g.pressItem == nullptr) {
    UIP_win32_ToolbarHotTrack(window, p.x, p.y);
  } else {
    const bool inside = TbInside(g.pressRect, p.x, p.y);
    if (inside != g.pressShown) {
      TbPaintButton(window, g.pressItem, g.pressRect, inside ? 1 : 0, 0);
      g.pressShown = inside;
      TbNotify(window, TBN_PRESS, 0, inside ? 1 : 0, g.pressItem, 0);
    }
  }
  info = UIP_win32_win_info(window);
  if (info != nullptr && info->cursor != nullptr) SetCursor(info->cursor);
}

void ButtonUp(HWND window, WinInfo *info, WPARAM wParam, LPARAM lParam) {
  ToolbarGestures &g = TbGestures();
  EndAltMode();
  ToolbarRec *rec = TbRecOf(info);
  if (g.moveState != 0) {
    if (UIP_win32_EndToolbarMove(window, WM_LBUTTONUP, wParam, lParam, info, rec) != 0) return;
    if (!Alive(window)) return;
  } else if (g.dragItem != nullptr) {
    if (UIP_win32_DragToolbarButton(3, window, rec, WM_LBUTTONUP, wParam, lParam, nullptr, nullptr) != 0) return;
  }
  if (GetCapture() != window || g.pressWindow != window || g.pressItem == nullptr) return;
  const POINT p = PointOf(lParam);
  HMenuItem *item = g.pressItem;
  const RECT rect = g.pressRect;
  const bool activate = TbInside(rect, p.x, p.y) && g.pressShown;
  ForgetPress(window);
  if (!activate) return;
  TbPaintButton(window, item, rect, 0, 0);
  HMenuItem *chosen = item->currentChild != nullptr ? item->currentChild : item;
  if (TbEnabledTest(window, chosen, 1) != 0) TbNotify(window, TBN_ACTIVATE, 0, 1, chosen, 0);
}

void Timer(HWND window, WPARAM id) {
  ToolbarGestures &g = TbGestures();
  // Alarms are timers of the same window: only the fly-out timer opens.
  if (id != kFlyoutTimer || g.pressWindow != window || g.pressItem == nullptr) return;
  HMenuItem *item = g.pressItem;
  const RECT rect = g.pressRect;
  ForgetPress(window);
  g.flyoutOwner = window;
  g.flyoutParent = item;
  g.flyoutParentRect = rect;
  const uintptr_t answer = TbNotify(window, TBN_FLYOUTOPEN, 1, 0, item, 0);
  if (!Alive(window)) return;
  HWND flyout = nullptr;
  if (answer != 0 && g.flyoutParent == item) flyout = UIP_win32_CreateFlyout(window, &rect, item->firstChild);
  if (flyout == nullptr) {
    if (g.flyoutOwner == window && g.flyout == nullptr) {
      g.flyoutOwner = nullptr;
      g.flyoutParent = nullptr;
    }
    if (Alive(window)) TbPaintButton(window, item, rect, 0, -1);
    return;
  }
  W32Api().SetKeyRedirectWindow(flyout);
  SetCapture(flyout);
}

void Sizing(HWND window, WinInfo *info, WPARAM edge, LPARAM lParam) {
  auto *r = reinterpret_cast<RECT *>(lParam);
  ToolbarRec *rec = TbRecOf(info);
  if (r == nullptr || rec == nullptr) return;
  int32_t x = r->left, y = r->top, width = r->right - r->left, height = r->bottom - r->top;
  if (edge == WMSZ_LEFT || edge == WMSZ_RIGHT)
    height = 0;
  else
    width = 0;
  UIP_win32_LayoutToolbar(GetParent(window), static_cast<uint32_t>(GetWindowLongA(window, GWL_STYLE)),
                          static_cast<uint32_t>(GetWindowLongA(window, GWL_EXSTYLE)), rec->style,
                          static_cast<int32_t>(rec->layout2), static_cast<int32_t>(rec->layout1), rec->tree, 0, &x,
                          &y, &width, &height, nullptr, 1);
  const bool keepRightBottom = edge == WMSZ_LEFT || edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT;
  if (keepRightBottom) {
    r->left = r->right - width;
    r->top = r->bottom - height;
  } else {
    r->right = r->left + width;
    r->bottom = r->top + height;
  }
  rec->layoutState1 = static_cast<uint32_t>(r->right - r->left);
  rec->layoutState2 = static_cast<uint32_t>(r->bottom - r->top);
}

int32_t ToolbarBefore(HWND window, WinInfo *info, UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) {
  *result = 0;
  if (info == nullptr) return 0;
  const bool floating = (TbFlagsOf(info) & TB_FLOATING) != 0;
  switch (message) {
    case WM_ENABLE:
      PostMessageA(window, UIP_WM_DEFERRED_UPDATE, 0, 1);
      return 0;
    case WM_PAINT:
      Paint(window, info);
      return 0;
    case WM_GETMINMAXINFO:
      if (auto *mm = reinterpret_cast<MINMAXINFO *>(lParam)) mm->ptMinTrackSize = POINT{10, 10};
      return 0;
    case WM_WINDOWPOSCHANGING:
      if (floating) {
        auto *pos = reinterpret_cast<WINDOWPOS *>(lParam);
        if (pos != nullptr && (pos->flags & (SWP_NOSIZE | SWP_NOMOVE)) != (SWP_NOSIZE | SWP_NOMOVE)) {
          if ((TbFlagsOf(info) & TB_FIXEDSIZE) != 0)
            pos->flags |= SWP_NOSIZE;
          else
            PostMessageA(window, UIP_WM_DEFERRED_UPDATE, 0, 1);
        }
      }
      return 0;
    case WM_NCHITTEST:
      if (!floating) return 0;
      *result = DefWindowProcA(window, message, wParam, lParam);
      if (*result == HTTOPLEFT || *result == HTTOPRIGHT) *result = HTTOP;
      if (*result == HTBOTTOMLEFT || *result == HTBOTTOMRIGHT) *result = HTBOTTOM;
      return 1;
    case WM_NCLBUTTONDOWN:
      if (!floating || wParam != HTCAPTION) return 0;
      UIP_win32_BeginToolbarMove(window, TbRecOf(info));
      return 1;
    case WM_NCLBUTTONDBLCLK:
      return floating && wParam == HTCAPTION ? 1 : 0;
    case WM_NCRBUTTONDOWN:
      return floating ? 1 : 0;
    case WM_KEYDOWN:
      if (UIP_win32_TrackToolbarMove(window, message, wParam, lParam, info, TbRecOf(info)) == 0)
        UIP_win32_DragToolbarButton(1, window, TbRecOf(info), message, wParam, lParam, nullptr, nullptr);
      return Alive(window) ? 0 : 1;
    case WM_TIMER:
      Timer(window, wParam);
      return Alive(window) ? 0 : 1;
    case WM_MOUSEMOVE:
      MouseMove(window, info, wParam, lParam);
      return Alive(window) ? 0 : 1;
    case WM_LBUTTONDOWN:
      if (TbButtonsOf(info) != nullptr) ButtonDown(window, info, lParam);
      return Alive(window) ? 0 : 1;
    case WM_LBUTTONUP:
      ButtonUp(window, info, wParam, lParam);
      return Alive(window) ? 0 : 1;
    case WM_SIZING:
      if (floating) Sizing(window, info, wParam, lParam);
      return 0;
    case WM_CAPTURECHANGED:
      UIP_win32_TrackToolbarMove(window, message, wParam, lParam, info, TbRecOf(info));
      return Alive(window) ? 0 : 1;
    case WM_SETFOCUS:
    case WM_SETCURSOR:
      *result = DefWindowProcA(window, message, wParam, lParam);
      return 1;
    case UIP_WM_DEFERRED_UPDATE: {
      MSG waiting;
      while (PeekMessageA(&waiting, window, UIP_WM_DEFERRED_UPDATE, UIP_WM_DEFERRED_UPDATE, PM_REMOVE)) {
      }
      InvalidateRect(window, nullptr, lParam != 0 ? TRUE : FALSE);
      return 1;
    }
    default:
      return 0;
  }
}

// ---- Fly-outs ----

void CloseFlyoutState() {
  ToolbarGestures &g = TbGestures();
  g.flyout = nullptr;
  g.flyoutOwner = nullptr;
  g.flyoutParent = nullptr;
  g.flyoutPressed = nullptr;
}

void FlyoutMove(HWND flyout, LPARAM lParam) {
  ToolbarGestures &g = TbGestures();
  ToolbarButtons *buttons = TbButtonsOf(flyout);
  if (buttons == nullptr || GetCapture() != flyout) return;
  const POINT p = PointOf(lParam);
  HMenuItem *hit = nullptr;
  RECT hitRect{0, 0, 0, 0};
  for (size_t i = 0; i < buttons->items.size(); ++i) {
    HMenuItem *item = buttons->items[i];
    if (item == nullptr || !TbInside(buttons->rects[i], p.x, p.y) || TbEnabledTest(flyout, item, 1) == 0) continue;
    hit = item;
    hitRect = buttons->rects[i];
    break;
  }
  HMenuItem *was = g.flyoutPressed;
  if (hit == was) return;
  HWND owner = g.flyoutOwner;
  if (was != nullptr) {
    for (size_t i = 0; i < buttons->items.size(); ++i)
      if (buttons->items[i] == was) TbPaintButton(flyout, was, buttons->rects[i], 0, -1);
    g.flyoutPressed = nullptr;
    TbNotify(owner, TBN_PRESS, 0, 0, was, 0);
    if (!Alive(flyout)) return;
  }
  if (hit != nullptr) {
    TbPaintButton(flyout, hit, hitRect, 1, 0);
    g.flyoutPressed = hit;
    TbNotify(owner, TBN_PRESS, 0, 1, hit, 0);
  }
}

void FlyoutUp(HWND flyout, LPARAM lParam) {
  ToolbarGestures &g = TbGestures();
  ToolbarButtons *buttons = TbButtonsOf(flyout);
  if (buttons == nullptr || GetCapture() != flyout) return;
  const POINT p = PointOf(lParam);
  HWND owner = g.flyoutOwner;
  HMenuItem *parent = g.flyoutParent;
  const RECT parentRect = g.flyoutParentRect;
  for (size_t i = 0; i < buttons->items.size(); ++i) {
    HMenuItem *item = buttons->items[i];
    if (item == nullptr || item != g.flyoutPressed || !TbInside(buttons->rects[i], p.x, p.y)) continue;
    TbPaintButton(flyout, item, buttons->rects[i], 0, -1);
    if (item->parent != nullptr) item->parent->currentChild = item;
    g.flyoutPressed = nullptr;
    if (TbEnabledTest(owner, item, 1) != 0) TbNotify(owner, TBN_ACTIVATE, 0, 1, item, 0);
    break;
  }
  if (!Alive(flyout)) return;
  if (parent != nullptr && Alive(owner)) {
    POINT onOwner = p;
    MapWindowPoints(flyout, owner, &onOwner, 1);
    HMenuItem *chosen = parent->currentChild;
    if (TbInside(parentRect, onOwner.x, onOwner.y) && chosen != nullptr && TbEnabledTest(owner, chosen, 1) != 0)
      TbNotify(owner, TBN_ACTIVATE, 0, 1, chosen, 0);
  }
  if (Alive(flyout) && GetCapture() == flyout) ReleaseCapture();
}

void FlyoutDestroyed(HWND flyout) {
  ToolbarGestures &g = TbGestures();
  if (g.flyout != flyout) return;
  HWND owner = g.flyoutOwner;
  HMenuItem *parent = g.flyoutParent;
  const RECT parentRect = g.flyoutParentRect;
  HMenuItem *pressed = g.flyoutPressed;
  if (g.timerRuns && g.pressWindow == owner) {
    KillTimer(owner, kFlyoutTimer);
    g.timerRuns = false;
  }
  CloseFlyoutState();
  if (Alive(owner)) TbNotify(owner, TBN_FLYOUTCLOSED, 0, 0, pressed, 0);
  W32Api().HideQuickHelp(0);
  W32Api().SetKeyRedirectWindow(nullptr);
  if (Alive(owner) && parent != nullptr && TbButtonsOf(owner) != nullptr) TbPaintButton(owner, parent, parentRect, 0, -1);
}

int32_t FlyoutBefore(HWND window, WinInfo *info, UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) {
  *result = 0;
  if (info == nullptr) return 0;
  switch (message) {
    case WM_SETFOCUS:
      *result = DefWindowProcA(window, message, wParam, lParam);
      return 1;
    case WM_DESTROY:
      FlyoutDestroyed(window);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(window, &ps);
      EndPaint(window, &ps);
      ToolbarButtons *buttons = TbButtonsOf(info);
      HDC dc = GetDC(window);
      for (size_t i = 0; buttons != nullptr && i < buttons->items.size(); ++i)
        if (buttons->items[i] != nullptr)
          UIP_win32_DrawToolbarButton(window, info, dc, buttons->items[i], &buttons->rects[i], 0,
                                      static_cast<int32_t>(buttons->items[i]->enabled), -1);
      ReleaseDC(window, dc);
      return 0;
    }
    default:
      return 0;
  }
}

int32_t FlyoutProcess(HWND window, WinInfo *info, UINT message, WPARAM, LPARAM lParam, LRESULT *result) {
  *result = 0;
  if (info == nullptr) return 0;
  switch (message) {
    case WM_MOUSEMOVE:
      FlyoutMove(window, lParam);
      return 0;
    case WM_CAPTURECHANGED:
      W32Api().HideQuickHelp(0);
      DestroyWindow(window);
      return 1;
    default:
      return 0;
  }
}

// Release and keys end the fly-out's phases after the hook's phase 1.
int32_t FlyoutAfterHook(HWND window, WinInfo *, UINT message, WPARAM, LPARAM lParam, LRESULT *result) {
  *result = 0;
  if (message == WM_LBUTTONUP) {
    FlyoutUp(window, lParam);
    return 1;
  }
  if (message == WM_KEYDOWN) {
    if (GetCapture() == window) ReleaseCapture();
    return 1;
  }
  return 0;
}

}  // namespace

uint32_t TbWindowStyle(uint32_t flags) {
  if ((flags & TB_FLOATING) == 0) return WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  const int32_t os = UIP_win32_GetOS();
  return WS_POPUP | (os == 1 || os == 4 ? 0x00CF0000u : 0x00CC0000u);
}

uint32_t TbWindowExStyle(uint32_t flags) {
  return (flags & TB_FLOATING) != 0 ? WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE : 0;
}

HWND UIP_win32_CreateToolbar(HWND parent, const uint32_t *clientData, int32_t x, int32_t y, int32_t width,
                             int32_t height, const char *name, uint32_t flags, int32_t buttonWidth,
                             int32_t buttonHeight, HMenuItem *first, uint32_t dockServer, NfyProc hook) {
  ToolbarGestures &g = TbGestures();
  if (!UIP_win32_RegisterControlClass(&g.toolbarClass, kToolbarClass, CS_DBLCLKS | CS_CLASSDC,
                                      UIP_win32_ToolbarProc))
    return nullptr;
  const uint32_t style = TbWindowStyle(flags), exStyle = TbWindowExStyle(flags);
  const int32_t env = clientData != nullptr ? static_cast<int32_t>(clientData[1]) : 1;
  const int32_t givenWidth = width, givenHeight = height;
  bool docked = false;
  if (dockServer != 0 && dockServer <= 0xFFFF) {
    const WgtRecord *server = DbRecord(env, static_cast<Entno>(dockServer));
    HWND serverWindow = server != nullptr ? static_cast<HWND>(server->handle) : nullptr;
    const WinInfo *serverInfo = UIP_win32_win_info(serverWindow);
    if (serverInfo != nullptr && serverInfo->kind == UIP_WI_DOCKSERVER) {
      parent = serverWindow;
      int32_t lx = 0, ly = 0;
      UIP_win32_LayoutToolbar(nullptr, 0, 0, 0, buttonWidth, buttonHeight, first, UIP_win32_GetDockSide(parent) & 1,
                              &lx, &ly, &width, &height, nullptr, 0);
      RECT placed{x, y, x + width, y + height};
      UIP_win32_ArrangeDock(parent, nullptr, x, y, &placed);
      x = placed.left;
      y = placed.top;
      width = placed.right - placed.left;
      height = placed.bottom - placed.top;
      docked = true;
    }
  }
  if (!docked)
    UIP_win32_LayoutToolbar(parent, style, exStyle, flags, buttonWidth, buttonHeight, first, 0, &x, &y, &width,
                            &height, nullptr, 1);
  HWND window = CreateWindowExA(exStyle, kToolbarClass, name != nullptr ? name : "", style, x, y, width, height,
                                parent, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (window == nullptr) return nullptr;
  WinInfo *info = UIP_win32_create_win_info(window);
  if (info == nullptr) {
    DestroyWindow(window);
    return nullptr;
  }
  UIP_win32_FillControlInfo(info, UIP_WI_TOOLBAR, COLOR_WINDOW, COLOR_WINDOWTEXT, clientData, parent, x, y,
                            width, height, hook);
  info->justify = 0x24;
  auto *buttons = new ToolbarButtons;
  TbBuildButtons(buttons, first);
  info->ext = buttons;
  info->extFree = FreeToolbarButtons;
  if (ToolbarRec *rec = TbRecOf(info)) {
    const bool floating = (flags & TB_FLOATING) != 0;
    rec->layoutState1 = static_cast<uint32_t>(floating ? width : givenWidth);
    rec->layoutState2 = static_cast<uint32_t>(floating ? height : givenHeight);
  }
  if ((flags & TB_FLOATING) == 0) ShowWindow(window, SW_SHOWNA);
  return window;
}

LRESULT CALLBACK UIP_win32_ToolbarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  static const UIP_WinProcSteps steps = [] {
    UIP_WinProcSteps s{};
    s.before = ToolbarBefore;
    return s;
  }();
  return UIP_win32_RunWindowProc(&steps, window, message, wParam, lParam);
}

HWND UIP_win32_CreateFlyout(HWND toolbar, const RECT *button, HMenuItem *first) {
  ToolbarGestures &g = TbGestures();
  WinInfo *owner = UIP_win32_win_info(toolbar);
  if (TbButtonsOf(owner) == nullptr || button == nullptr || first == nullptr) return nullptr;
  if (!UIP_win32_RegisterControlClass(&g.flyoutClass, kFlyoutClass, CS_SAVEBITS | CS_OWNDC | CS_DBLCLKS,
                                      UIP_win32_FlyoutProc))
    return nullptr;
  int32_t n = 0;
  for (HMenuItem *c = first; c != nullptr; c = c->next)
    if (!TbIsSeparator(c)) ++n;
  if (n == 0) return nullptr;
  const int32_t bw = button->right - button->left, bh = button->bottom - button->top;
  POINT topLeft{button->left, button->top}, bottomRight{button->right, button->bottom};
  ClientToScreen(toolbar, &topLeft);
  ClientToScreen(toolbar, &bottomRight);
  RECT bar;
  GetWindowRect(toolbar, &bar);
  HDC screen = GetDC(nullptr);
  const int32_t screenW = GetDeviceCaps(screen, HORZRES), screenH = GetDeviceCaps(screen, VERTRES);
  ReleaseDC(nullptr, screen);
  const int32_t side = UIP_win32_GetDockSide(GetParent(toolbar));
  const bool row = bar.right - bar.left <= bar.bottom - bar.top;
  int32_t x, y, width, height;
  if (row) {
    width = n * bw;
    height = bh;
    y = topLeft.y;
    if ((side & 32) != 0) {
      x = topLeft.x - width;
      if (x < 0) x = bottomRight.x;
    } else {
      x = bottomRight.x;
      if (x + width > screenW) x = topLeft.x - width;
    }
  } else {
    width = bw;
    height = n * bh;
    x = topLeft.x;
    if ((side & 64) != 0) {
      y = bottomRight.y;
      if (y + height > screenH) y = topLeft.y - height;
    } else {
      y = topLeft.y - height;
      if (y < 0) y = bottomRight.y;
    }
  }
  if ((TbFlagsOf(owner) & (TB_GRID | TB_TEXT)) != 0) {
    x += 5;
    y += bh - 5;
  }
  HWND flyout = CreateWindowExA(WS_EX_WINDOWEDGE, kFlyoutClass, "", WS_POPUP | WS_CLIPCHILDREN, x - 1, y - 1,
                                width + 2, height + 2, toolbar, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (flyout == nullptr) return nullptr;
  WinInfo *info = UIP_win32_create_win_info(flyout);
  owner = UIP_win32_win_info(toolbar);
  if (info == nullptr || owner == nullptr) {
    DestroyWindow(flyout);
    return nullptr;
  }
  info->kind = UIP_WI_TOOLBAR;
  info->slot = owner->slot;
  info->env = owner->env;
  info->nfy = owner->nfy;
  info->bgColor = owner->bgColor;
  info->fgColor = owner->fgColor;
  info->font = owner->font;
  info->justify = owner->justify;
  info->owner = owner->owner;
  UIP_win32_SetGeometry(info, x - 1, y - 1, width + 2, height + 2);
  auto *buttons = new ToolbarButtons;
  buttons->items.assign(static_cast<size_t>(n), nullptr);
  buttons->rects.assign(static_cast<size_t>(n), RECT{0, 0, 0, 0});
  buttons->count = n;
  int32_t i = 0;
  for (HMenuItem *c = first; c != nullptr; c = c->next) {
    if (TbIsSeparator(c) || c->hidden != 0) continue;
    buttons->items[static_cast<size_t>(i)] = c;
    buttons->rects[static_cast<size_t>(i)] =
        row ? RECT{2 + i * (width - 1) / n, 2, 2 + (i + 1) * (width - 1) / n, height + 1}
            : RECT{2, 2 + i * (height - 1) / n, width + 1, 2 + (i + 1) * (height - 1) / n};
    ++i;
  }
  info->ext = buttons;
  info->extFree = FreeButtons;
  g.flyout = flyout;
  g.flyoutOwner = toolbar;
  g.flyoutPressed = nullptr;
  ShowWindow(flyout, SW_SHOWNA);
  return flyout;
}

LRESULT CALLBACK UIP_win32_FlyoutProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  static const UIP_WinProcSteps steps = [] {
    UIP_WinProcSteps s{};
    s.before = FlyoutBefore;
    s.process = FlyoutProcess;
    s.afterHook = FlyoutAfterHook;
    return s;
  }();
  return UIP_win32_RunWindowProc(&steps, window, message, wParam, lParam);
}

HWND UIP_win32_GetOpenFlyout(HWND *owner) {
  const ToolbarGestures &g = TbGestures();
  if (g.flyout == nullptr) return nullptr;
  if (owner != nullptr) *owner = g.flyoutOwner;
  return g.flyout;
}

void TbForgetWindow(HWND window) {
  ToolbarGestures &g = TbGestures();
  if (g.hotWindow == window) {
    g.hotWindow = nullptr;
    g.hotItem = nullptr;
  }
  if (g.pressWindow == window) {
    g.pressWindow = nullptr;
    g.pressItem = nullptr;
    g.timerRuns = false;
  }
  if (g.flyoutOwner == window) {
    HWND flyout = g.flyout;
    CloseFlyoutState();
    if (flyout != nullptr && IsWindow(flyout)) DestroyWindow(flyout);
  }
  if (g.moveWindow == window) {
    if (g.moveDC != nullptr) DeleteDC(g.moveDC);
    g.moveDC = nullptr;
    g.moveState = 0;
    g.moveWindow = nullptr;
    W32Api().SetKeyRedirectWindow(nullptr);
  }
  if (g.dragWindow == window) {
    if (g.dragDC != nullptr) DeleteDC(g.dragDC);
    g.dragDC = nullptr;
    g.dragItem = nullptr;
    g.dragWindow = nullptr;
    W32Api().SetKeyRedirectWindow(nullptr);
  }
}
