// Enabling and focus traversal (see w32focus.h).
//
// The tab order walked here is the window entity's flat tab order, an Array
// of Entnos that BuildLinearTabList rebuilds; it is read by position, so a
// walk never disturbs the Array's cursor that other walks rely on.
#include "pontal/win32/w32focus.h"

#include "platform/winuser.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/win32/w32apiops.h"
#include "pontal/win32/w32entity.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32lbox.h"
#include "pontal/win32/wininfo.h"

namespace {

enum { kReadOnly = 2 };  // text-edit options: read-only

// The window entity an entity belongs to: a QV menu item's through the
// entity it is linked to, any other's its owning window.
Entno WindowOf(int32_t env, Entno slot) {
  if (DbKind(env, slot) == KIND_QVMENUITEM) return DbGetWgtWinId(env, slot);
  const WgtRecord *rec = DbRecord(env, slot);
  return rec != nullptr ? rec->window : 0;
}

Array *TabOrder(int32_t env, Entno window) {
  const auto *rec = KindRecord<WindowRec>(DbRecordOf(env, window, KIND_WINDOW));
  return rec != nullptr ? rec->linearTabList : nullptr;
}

// The 1-based position of slot in order, 0 when it is not there.
int32_t PositionOf(Array *order, Entno slot) {
  const int32_t length = Array_GetLen(order);
  for (int32_t i = 1; i <= length; ++i)
    if (static_cast<Entno>(Array_GetElemAt(order, i)) == slot) return i;
  return 0;
}

HWND NativeOf(int32_t env, Entno slot) {
  const WgtRecord *rec = DbRecord(env, slot);
  return rec != nullptr ? static_cast<HWND>(rec->handle) : nullptr;
}

bool IsMdiChild(const WinInfo *info) { return UIP_win32_WindowTypeOf(info) == UIP_WINTYPE_MDICHILD; }

}  // namespace

int32_t UIP_win32_SetEnabled(HWND window, uint32_t enable) {
  if (UIP_win32_win_info(window) == nullptr) return 0;
  const bool focusInside = UIP_win32_HasFocusWithin(window) != 0;
  UIP_win32_EnableChildren(window, enable);
  EnableWindow(window, enable != 0 ? TRUE : FALSE);
  WinInfo *info = UIP_win32_win_info(window);
  if (info == nullptr) return 1;
  info->selfDisabled = enable != 0 ? 0 : 1;
  // A window disabled with the focus inside keeps it; a control passes it on.
  const int32_t type = UIP_win32_WindowTypeOf(info);
  const bool framed = type >= UIP_WINTYPE_TOPLEVEL && type <= UIP_WINTYPE_MDICHILD;
  if (focusInside && enable == 0 && !framed) UIP_win32_FocusNext(info, 1, window);
  return 1;
}

void UIP_win32_EnableChildren(HWND window, uint32_t enable) {
  const WinInfo *info = UIP_win32_win_info(window);
  if (info == nullptr) return;
  if (UIP_win32_IsContainerKind(info->kind)) {
    HWND next = nullptr;
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = next) {
      next = GetWindow(child, GW_HWNDNEXT);
      UIP_win32_EnableChildren(child, enable);
    }
    info = UIP_win32_win_info(window);
    if (info == nullptr) return;
  }
  EnableWindow(window, enable != 0 && info->selfDisabled == 0 ? TRUE : FALSE);
}

int32_t UIP_win32_HasFocusWithin(HWND window) {
  HWND focus = GetFocus();
  if (focus == nullptr || window == nullptr) return 0;
  return focus == window || GetParent(focus) == window ? 1 : 0;
}

int32_t UIP_win32_CanTakeFocus(HWND window) {
  WinInfo *info = UIP_win32_win_info(window);
  if (info == nullptr || info->kind == UIP_WI_TAREA) return 0;
  const int32_t env = UIP_win32_EnvOf(info);
  const Entno slot = UIP_win32_SlotOf(info);
  if (DbIsVisible(env, slot, 0) == 0 || !IsWindowEnabled(window)) return 0;
  switch (info->kind) {
    case UIP_WI_LBOX:
      return UIP_win32_LBoxUsedRows(info) >= 1 ? 1 : 0;
    case UIP_WI_TEDIT: case UIP_WI_RICHEDIT: case UIP_WI_INPLACE_EDIT: {
      // A read-only edit is passed over unless its style makes it a tab
      // stop: a text to be read (and scrolled) by keyboard.
      const auto *edit = KindRecord<TextEditRec>(DbRecordOf(env, slot, KIND_TEXTEDIT));
      if (edit == nullptr || (edit->options & kReadOnly) == 0) return 1;
      HWND child = GetWindow(window, GW_CHILD);
      return child != nullptr && (GetWindowLongA(child, GWL_STYLE) & WS_TABSTOP) != 0 ? 1 : 0;
    }
    case UIP_WI_RADIO:
      return SendMessageA(window, BM_GETCHECK, 0, 0) != 0 ? 1 : 0;
    default:
      return 1;
  }
}

HWND UIP_win32_FindNextFocusable(WinInfo *info, uint32_t forward) {
  if (info == nullptr) return nullptr;
  const int32_t env = UIP_win32_EnvOf(info);
  const Entno self = UIP_win32_SlotOf(info);
  Array *order = TabOrder(env, WindowOf(env, self));
  const int32_t length = Array_GetLen(order);
  if (length == 0) return nullptr;
  // From the entity's place, or from before the first (after the last)
  // element when it has none in the order (the window itself). One turn
  // round the order wraps at most once and ends on the entity itself.
  int32_t at = PositionOf(order, self);
  if (at == 0 && forward == 0) at = length + 1;
  for (int32_t step = 0; step < length; ++step) {
    at += forward != 0 ? 1 : -1;
    if (at > length) at = 1;
    if (at < 1) at = length;
    HWND candidate = NativeOf(env, static_cast<Entno>(Array_GetElemAt(order, at)));
    if (candidate != nullptr && UIP_win32_CanTakeFocus(candidate) != 0) return candidate;
  }
  return nullptr;
}

int32_t UIP_win32_FocusNext(WinInfo *info, uint32_t forward, HWND excluded) {
  HWND candidate = UIP_win32_FindNextFocusable(info, forward);
  if (candidate == nullptr || candidate == excluded) return -1;
  UIP_win32_GiveFocus(candidate);
  return 0;
}

HWND UIP_win32_NextRadio(WinInfo *info, uint32_t forward) {
  if (info == nullptr) return nullptr;
  const int32_t env = UIP_win32_EnvOf(info);
  const Entno self = UIP_win32_SlotOf(info);
  const WgtRecord *rec = DbRecord(env, self);
  if (rec == nullptr) return nullptr;
  Array *order = TabOrder(env, WindowOf(env, self));
  const int32_t length = Array_GetLen(order);
  int32_t at = PositionOf(order, self);
  if (at == 0) return nullptr;
  for (;;) {
    at += forward != 0 ? 1 : -1;
    if (at < 1 || at > length) return nullptr;
    const Entno slot = static_cast<Entno>(Array_GetElemAt(order, at));
    const WgtRecord *element = DbRecord(env, slot);
    if (element == nullptr || element->parent != rec->parent) return nullptr;
    HWND candidate = static_cast<HWND>(element->handle);
    if (UIP_win32_IsActiveRadio(candidate) != 0) return candidate;
  }
}

int32_t UIP_win32_IsRadio(HWND window) {
  const WinInfo *info = UIP_win32_win_info(window);
  return info != nullptr && info->kind == UIP_WI_RADIO ? 1 : 0;
}

int32_t UIP_win32_IsRadioChecked(HWND window) {
  if (UIP_win32_IsRadio(window) == 0) return 0;
  return static_cast<int32_t>(SendMessageA(window, BM_GETCHECK, 0, 0));
}

int32_t UIP_win32_IsActiveRadio(HWND window) {
  return UIP_win32_IsRadio(window) != 0 && IsWindowVisible(window) && IsWindowEnabled(window) ? 1 : 0;
}

int32_t UIP_win32_GiveFocus(HWND window) {
  const WinInfo *info = UIP_win32_win_info(window);
  if (info == nullptr) return -1;
  const int32_t env = UIP_win32_EnvOf(info);
  const Entno slot = UIP_win32_SlotOf(info);
  if (info->kind != UIP_WI_WINDOW) {
    WindowExt *ext = UIP_win32_WindowExtOf(UIP_win32_win_info(NativeOf(env, WindowOf(env, slot))));
    if (ext != nullptr) ext->focusCtl = window;
    if (DbIsVisible(env, slot, 1) != 0) SetFocus(window);
    return 0;
  }
  W32Api().SetKeyRedirectWindow(nullptr);
  if (UIP_win32_WindowExtOf(info) == nullptr) return 0;
  if (IsMdiChild(info))
    SendMessageA(GetParent(window), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
  else
    SetFocus(window);
  return 0;
}

int32_t UIP_win32_ClearSavedFocus(HWND window) {
  const WinInfo *info = UIP_win32_win_info(window);
  if (info == nullptr) return -1;
  if (WindowExt *ext = UIP_win32_WindowExtOf(info)) ext->focusCtl = nullptr;
  return 0;
}

int32_t UIP_win32_ActivateWindow(HWND window) {
  const WinInfo *info = UIP_win32_win_info(window);
  if (info == nullptr) return -1;
  const int32_t type = UIP_win32_WindowTypeOf(info);
  if (UIP_win32_WindowExtOf(info) == nullptr || (type != UIP_WINTYPE_TOPLEVEL && type != UIP_WINTYPE_OWNED))
    return 0;
  if (GetActiveWindow() != window) SetActiveWindow(window);
  return 0;
}

int32_t UIP_win32_FocusWindow(HWND window, HWND control) {
  const WinInfo *info = UIP_win32_win_info(window);
  if (info == nullptr) return -1;
  WindowExt *ext = UIP_win32_WindowExtOf(info);
  if (ext == nullptr) return 0;
  if (IsMdiChild(info)) {
    SendMessageA(GetParent(window), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
    return 0;
  }
  ext->focusCtl = control;
  SetFocus(window);
  return 0;
}
