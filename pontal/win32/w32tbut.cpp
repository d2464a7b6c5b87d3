// Text buttons (see w32tbut.h): creation, the subclass procedure run
// through the three-phase protocol, button state, radio groups, default and
// cancel buttons, and the capture of expert buttons.
//
// A push button is owner-drawn: its container paints it on WM_DRAWITEM
// (UIP_win32_DrawItem). Activation reaches the entity's hook as
// UIP_WM_BUTTON_COMMAND, whatever started it: a click (through the
// container's WM_COMMAND), Enter, the mnemonic character, an accelerator,
// or the press of an expert button.
#include "pontal/win32/w32tbut.h"

#include <cctype>

#include "platform/winbase.h"
#include "platform/winuser.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/win32/w32accel.h"
#include "pontal/win32/w32entity.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32msgs.h"
#include "pontal/win32/w32odraw.h"
#include "pontal/win32/w32proc.h"
#include "pontal/win32/wgtapply.h"
#include "pontal/win32/wininfo.h"
#include "pontal/win32/xcompat.h"

namespace {

// The BUTTON class procedure, the default processing of every text button.
struct TButState {
  WNDPROC buttonProc;
};
TButState g_state;

enum { kExpertMode = 1 };

// An expert button acts on the press: a TEXT_BUTTON in a panel in expert
// mode, or a QV menu item of a QV menu area in expert mode.
bool IsExpert(const WinInfo *info) {
  const int32_t env = UIP_win32_EnvOf(info);
  const WgtRecord *rec = UIP_win32_EntityOf(info);
  if (rec == nullptr) return false;
  switch (UIP_win32_EntityKind(info)) {
    case KIND_TEXTBUTTON: {
      const auto *panel = KindRecord<PanelRec>(DbRecordOf(env, rec->parent, KIND_PANEL));
      return panel != nullptr && panel->mode == kExpertMode;
    }
    case KIND_QVMENUITEM: {
      const auto *item = reinterpret_cast<const QVMenuItemRec *>(rec);
      const auto *area =
          KindRecord<QVMenuAreaRec>(DbRecordOf(env, static_cast<Entno>(item->areaLink), KIND_QVMENUAREA));
      return area != nullptr && area->mode == kExpertMode;
    }
    default:
      return false;
  }
}

bool IsPush(const WinInfo *info) { return info != nullptr && info->kind == UIP_WI_TBUT; }

void ActivateSelf(HWND window) {
  SendMessageA(window, UIP_WM_BUTTON_COMMAND, 0, reinterpret_cast<LPARAM>(window));
}

// The button's own keys, after the common handler's phase 0.
int32_t Process(HWND window, WinInfo *info, UINT message, WPARAM wParam, LPARAM, LRESULT *) {
  if (info == nullptr) return 0;
  const bool push = IsPush(info);
  const bool checkOrRadio = info->kind == UIP_WI_CHECKBOX || info->kind == UIP_WI_RADIO;
  switch (message) {
    case WM_KEYDOWN:
      if (!push) break;
      if (wParam == VK_RETURN) {
        UIP_win32_DrawButtonPressed(window, 1);
        PostMessageA(window, UIP_WM_BUTTON_COMMAND, 0, reinterpret_cast<LPARAM>(window));
        if (UIP_win32_win_info(window) != nullptr) UIP_win32_DrawButtonPressed(window, 0);
      } else if (wParam == VK_SPACE) {
        UIP_win32_DrawButtonPressed(window, 1);
      }
      break;
    case WM_KEYUP:
      if (push && wParam == VK_SPACE) UIP_win32_DrawButtonPressed(window, 0);
      break;
    case WM_CHAR: {
      char text[256];
      GetWindowTextA(window, text, sizeof text);
      const int32_t mnemonic = UIP_win32_AccelGetMnemonicChar(text);
      if (text[0] != '\0' && mnemonic != 0 &&
          std::toupper(static_cast<unsigned char>(wParam)) == std::toupper(static_cast<unsigned char>(mnemonic)))
        ActivateSelf(window);
      break;
    }
    case UIP_WM_BUTTON_COMMAND:
      if (info->kind == UIP_WI_RADIO && HIWORD(wParam) == 0) UIP_win32_SetRadio(window, 1);
      break;
    case WM_SETFOCUS:
      if (checkOrRadio) UIP_xcompat_FocusButton(window, 0);
      break;
    case WM_PAINT:
      if (checkOrRadio && GetFocus() == window) UIP_xcompat_FocusButton(window, 0);
      break;
    case WM_KILLFOCUS: {
      const bool defaultLook = push && (info->flags & UIP_WIF_DEFAULT) != 0 &&
                               (info->flags & UIP_WIF_NODEFLOOK) == 0 && IsWindowEnabled(window);
      UIP_xcompat_DefaultLook(window, defaultLook ? 1 : 0);
      break;
    }
    case BM_SETCHECK:
      if (wParam != 0)
        info->flags |= UIP_WIF_ON;
      else
        info->flags &= static_cast<uint8_t>(~UIP_WIF_ON);
      break;
    default:
      break;
  }
  return 0;
}

// The mouse of an expert button, after the hook's phase 1: the press
// activates, the release ends the capture and applies a disabling that came
// while the button was held. Neither reaches the BUTTON control.
int32_t ExpertMouse(HWND window, WinInfo *info, UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) {
  if (message != WM_LBUTTONDOWN && message != WM_LBUTTONDBLCLK && message != WM_LBUTTONUP) return 0;
  if (info == nullptr || !IsExpert(info)) return 0;
  const bool push = IsPush(info);
  *result = 0;
  if (message != WM_LBUTTONUP) {
    info->flags |= UIP_WIF_CAPTURED;
    SetFocus(window);
    SetCapture(window);
    if (push && UIP_win32_win_info(window) != nullptr) UIP_win32_DrawButtonPressed(window, 1);
    if (UIP_win32_win_info(window) != nullptr) SendMessageA(window, UIP_WM_BUTTON_COMMAND, wParam, lParam);
    return 1;
  }
  if (push) UIP_win32_DrawButtonPressed(window, 0);
  ReleaseCapture();
  info = UIP_win32_win_info(window);
  if (info == nullptr) return 1;
  info->flags &= static_cast<uint8_t>(~UIP_WIF_CAPTURED);
  if ((info->flags & UIP_WIF_DISABLEPENDING) != 0) {
    info->flags &= static_cast<uint8_t>(~UIP_WIF_DISABLEPENDING);
    SetEnabledResource(UIP_win32_EnvOf(info), UIP_win32_SlotOf(info));
  }
  return 1;
}

void After(HWND window, WinInfo *info, UINT message, WPARAM, LPARAM, LRESULT *) {
  if ((message != WM_SETFOCUS && message != WM_KILLFOCUS) || !IsPush(info)) return;
  if (DbIsResed(UIP_win32_EnvOf(info)) == 0) InvalidateRect(window, nullptr, TRUE);
}

// The steps of the text-button procedure; the BUTTON procedure is its
// default processing (also for a message after the record is gone).
UIP_WinProcSteps Steps() {
  UIP_WinProcSteps s{};
  s.process = Process;
  s.after = After;
  s.afterHook = ExpertMouse;
  s.fallback = g_state.buttonProc;
  return s;
}

void SetFlag(WinInfo *info, uint8_t bit, bool on) {
  if (on)
    info->flags |= bit;
  else
    info->flags &= static_cast<uint8_t>(~bit);
}

// Default and cancel buttons share one rule; they differ in their flag and
// in the owner's field that names them.
int32_t SetSpecial(HWND window, uint32_t on, uint8_t bit, HWND WindowExt::*field) {
  WinInfo *info = UIP_win32_win_info(window);
  if (!IsPush(info)) return -1;
  WindowExt *ext = UIP_win32_WindowExtOf(UIP_win32_win_info(info->owner));
  if (ext == nullptr) return -1;
  if (on != 0) {
    HWND previous = ext->*field;
    if (previous != window) {
      if (WinInfo *old = UIP_win32_win_info(previous)) SetFlag(old, bit, false);
    }
    SetFlag(info, bit, true);
    ext->*field = window;
  } else {
    SetFlag(info, bit, false);
    if (ext->*field == window) ext->*field = nullptr;
  }
  return 0;
}

}  // namespace

HWND UIP_win32_CreateTButton(HWND parent, const uint32_t *clientData, int32_t x, int32_t y, int32_t width,
                             int32_t height, NfyProc hook, const char *label, int32_t style) {
  const uint32_t slot = clientData != nullptr ? clientData[0] : 0;
  const uint32_t env = clientData != nullptr ? clientData[1] : 0;
  DWORD buttonStyle = BS_OWNERDRAW;
  uint32_t kind = UIP_WI_TBUT;
  if (style == UIP_TBUT_CHECK) {
    buttonStyle = BS_AUTOCHECKBOX;
    kind = UIP_WI_CHECKBOX;
  } else if (style == UIP_TBUT_RADIO) {
    buttonStyle = BS_AUTORADIOBUTTON;
    kind = UIP_WI_RADIO;
  }
  HWND window = CreateWindowExA(0, "BUTTON", label, buttonStyle | WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, x, y,
                                width, height, parent, reinterpret_cast<HMENU>(static_cast<uintptr_t>(slot & 0xFFFF)),
                                GetModuleHandleA(nullptr), nullptr);
  if (window == nullptr) return nullptr;
  WinInfo *info = UIP_win32_create_win_info(window);
  if (info == nullptr) {
    DestroyWindow(window);
    return nullptr;
  }
  if (DbIsResed(static_cast<int32_t>(env)) != 0)
    UIP_xcompat_DesignWidget(window);
  else if (kind == UIP_WI_TBUT)
    UIP_xcompat_PushButtonCreated(window, 0);
  info->kind = kind;
  info->slot = slot;
  info->env = env;
  info->origProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
  if (g_state.buttonProc == nullptr) g_state.buttonProc = info->origProc;
  info->bgColor = GetSysColor(COLOR_BTNFACE);
  info->fgColor = GetSysColor(COLOR_BTNTEXT);
  UIP_win32_SetGeometry(info, x, y, width, height);
  info->owner = UIP_win32_GetOwnerWindow(parent);
  info->nfy = hook;
  info->justify = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(UIP_win32_TButProc));
  if (IsExpert(info)) UIP_xcompat_ExpertButton(window);
  return window;
}

LRESULT CALLBACK UIP_win32_TButProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const UIP_WinProcSteps s = Steps();
  return UIP_win32_RunWindowProc(&s, window, message, wParam, lParam);
}

int32_t UIP_win32_TButSetState(HWND window, uint32_t on) {
  WinInfo *info = UIP_win32_win_info(window);
  if (info == nullptr || !UIP_win32_IsTextButtonKind(info->kind)) return -1;
  SetFlag(info, UIP_WIF_ON, on != 0);
  const uint32_t kind = info->kind;
  if (kind == UIP_WI_RADIO) UIP_win32_SetRadio(window, on);
  if (kind == UIP_WI_CHECKBOX) SendMessageA(window, BM_SETCHECK, on != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
  if (kind == UIP_WI_TBUT || kind == UIP_WI_RADIO) InvalidateRect(window, nullptr, TRUE);
  return 0;
}

int32_t UIP_win32_TButGetState(HWND window) {
  const WinInfo *info = UIP_win32_win_info(window);
  return info != nullptr && UIP_win32_IsTextButtonKind(info->kind) && (info->flags & UIP_WIF_ON) != 0 ? 1 : 0;
}

int32_t UIP_win32_SetRadio(HWND window, uint32_t on) {
  const WinInfo *info = UIP_win32_win_info(window);
  if (info == nullptr || info->kind != UIP_WI_RADIO) return 0;
  SendMessageA(window, BM_SETCHECK, on != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
  HWND parent = GetParent(window);
  HWND next = nullptr;
  for (HWND sibling = GetWindow(parent, GW_CHILD); sibling != nullptr; sibling = next) {
    next = GetWindow(sibling, GW_HWNDNEXT);
    const WinInfo *other = UIP_win32_win_info(sibling);
    if (sibling != window && other != nullptr && other->kind == UIP_WI_RADIO)
      SendMessageA(sibling, BM_SETCHECK, BST_UNCHECKED, 0);
  }
  return 0;
}

HWND UIP_win32_FindSelectedRadio(HWND container) {
  const WinInfo *info = UIP_win32_win_info(container);
  if (info == nullptr || !UIP_win32_IsContainerKind(info->kind)) return nullptr;
  for (HWND child = GetWindow(container, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    const WinInfo *c = UIP_win32_win_info(child);
    if (c != nullptr && c->kind == UIP_WI_RADIO && SendMessageA(child, BM_GETCHECK, 0, 0) != 0) return child;
  }
  return nullptr;
}

int32_t UIP_win32_SetDefaultButton(HWND window, uint32_t on) {
  return SetSpecial(window, on, UIP_WIF_DEFAULT, &WindowExt::defaultBtn);
}

int32_t UIP_win32_SetCancelButton(HWND window, uint32_t on) {
  return SetSpecial(window, on, UIP_WIF_CANCEL, &WindowExt::cancelBtn);
}

void UIP_win32_ReleaseButtonCapture(void) {
  HWND holder = GetCapture();
  const WinInfo *info = UIP_win32_win_info(holder);
  if (info == nullptr || !UIP_win32_IsTextButtonKind(info->kind) || (info->flags & UIP_WIF_CAPTURED) == 0) return;
  POINT p{0, 0};
  GetCursorPos(&p);
  ScreenToClient(holder, &p);
  SendMessageA(holder, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
}
