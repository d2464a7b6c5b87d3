// Shared steps of the toolkit's controls: class registration on first use
// and filling a new record as every create function does (panels, lists,
// trees, toolbars, docks, pop-up menus and the container controls), and,
// for the container controls (scroll bars, sliders, spin boxes, scrolled
// panels, splitters, tabs), subclassing a system child and the way a child
// passes its keys and focus on to its container.
#ifndef PONTAL_WIN32_W32CTL_H
#define PONTAL_WIN32_W32CTL_H

#include <cstdint>

#include "platform/winbase.h"
#include "platform/winuser.h"
#include "pontal/win32/w32entity.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/wininfo.h"

// Registers a toolkit class once with the program's module handle; a failed
// registration is tried again at the next creation.
inline bool UIP_win32_RegisterControlClass(ATOM *atom, const char *name, UINT style, WNDPROC proc) {
  if (*atom != 0) return true;
  WNDCLASSA wc{};
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = name;
  *atom = RegisterClassA(&wc);
  return *atom != 0;
}

// Fills what every control's record holds: kind, colours (system colour
// indexes), entity (client data {slot, environment}, may be null), both
// geometries, owner and hook.
inline void UIP_win32_FillControlInfo(WinInfo *info, uint32_t kind, int bgIndex, int fgIndex,
                                      const uint32_t *clientData, HWND parent, int32_t x, int32_t y,
                                      int32_t width, int32_t height, NfyProc hook) {
  info->kind = kind;
  info->bgColor = GetSysColor(bgIndex);
  info->fgColor = GetSysColor(fgIndex);
  if (clientData != nullptr) {
    info->slot = clientData[0];
    info->env = clientData[1];
  }
  UIP_win32_SetGeometry(info, x, y, width, height);
  info->owner = UIP_win32_GetOwnerWindow(parent);
  info->nfy = hook;
}

// Subclasses a system child to proc; the class procedure it replaced is
// kept in *saved (once for all children of that class).
inline void UIP_win32_SubclassChild(HWND child, WNDPROC proc, WNDPROC *saved) {
  const auto previous =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrA(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc)));
  if (previous != nullptr && previous != proc) *saved = previous;
}

// The child's own class procedure (DefWindowProcA until one was saved).
inline LRESULT UIP_win32_CallSaved(WNDPROC saved, HWND child, UINT message, WPARAM wParam, LPARAM lParam) {
  return saved != nullptr ? CallWindowProcA(saved, child, message, wParam, lParam)
                          : DefWindowProcA(child, message, wParam, lParam);
}

// A hook that handled a message ends it with 1, but the end-session query
// answers 0 so that the session may end.
inline LRESULT UIP_win32_HandledResult(UINT message) { return message == WM_QUERYENDSESSION ? 0 : 1; }

// Runs the container's hook in one phase for a child's message: true when
// it handled the message.
inline bool UIP_win32_ContainerHook(HWND container, uint32_t phase, UINT message, WPARAM wParam, LPARAM lParam) {
  WinInfo *info = UIP_win32_win_info(container);
  if (info == nullptr || info->nfy == nullptr) return false;
  uint32_t handled = 0;
  info->nfy(phase, container, message, wParam, lParam, &handled);
  return handled != 0;
}

inline bool UIP_win32_IsKeyMessage(UINT m) {
  return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP;
}
inline bool UIP_win32_IsButtonMessage(UINT m) { return m >= WM_LBUTTONDOWN && m <= WM_MBUTTONDBLCLK; }
// Tab and Enter belong to the container's traversal and default button.
inline bool UIP_win32_IsTraversalKey(WPARAM key) { return key == VK_TAB || key == VK_RETURN; }

#endif
