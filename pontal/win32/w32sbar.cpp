// Scroll bars (see w32sbar.h): creation, the container's procedure, which
// moves the position on every scroll code before its hook reports it, and
// the subclass of the ScrollBar child, which hands keys, focus and mouse to
// the container so that Tab leaves the bar and focus moving between the two
// raises no focus events.
#include "pontal/win32/w32sbar.h"

#include <algorithm>
#include <cstdlib>

#include "pontal/db/aeutils.h"
#include "pontal/win32/w32ctl.h"
#include "pontal/win32/w32proc.h"
#include "pontal/win32/xcompat.h"

namespace {

constexpr char kClassName[] = "UIP_SBARCLASS";

struct SBarState {
  ATOM classAtom = 0;
  WNDPROC childProc = nullptr;  // the ScrollBar class procedure, one for every bar
};
SBarState g_sbar;

WinInfo *BarInfo(HWND container) {
  WinInfo *info = UIP_win32_win_info(container);
  return info != nullptr && info->kind == UIP_WI_SBAR ? info : nullptr;
}

bool Inside(HWND container, HWND window) {
  return window != nullptr && (window == container || GetParent(window) == container);
}

int32_t SBarBefore(HWND window, WinInfo *info, UINT message, WPARAM wParam, LPARAM, LRESULT *result) {
  if (info == nullptr || (message != WM_SETFOCUS && message != WM_KILLFOCUS)) return 0;
  // Focus moving between the container and its child is no focus change.
  if (info->inner != nullptr && GetFocus() == info->inner && Inside(window, reinterpret_cast<HWND>(wParam))) {
    *result = 0;
    return 1;
  }
  return 0;
}

int32_t SBarProcess(HWND window, WinInfo *info, UINT message, WPARAM wParam, LPARAM, LRESULT *result) {
  if (info == nullptr || info->kind != UIP_WI_SBAR) return 0;
  HWND child = info->inner;
  switch (message) {
    case WM_SETFOCUS:
      if (child != nullptr && IsWindowEnabled(window) && IsWindowEnabled(child)) SetFocus(child);
      return 0;
    case WM_ENABLE:
      if (child != nullptr) EnableWindow(child, wParam != 0 ? TRUE : FALSE);
      return 0;
    case WM_SETCURSOR:
      if (info->cursor == nullptr) return 0;
      SetCursor(info->cursor);
      *result = 1;
      return 1;
    case WM_HSCROLL:
    case WM_VSCROLL: {
      const auto *bar = static_cast<const ScrollBarInfo *>(info->ext);
      if (child == nullptr || bar == nullptr) return 0;
      const int32_t next = UIP_win32_SBarNextPosition(bar, GetScrollPos(child, SB_CTL), wParam);
      SetScrollPos(child, SB_CTL, next, TRUE);
      return 0;
    }
    default:
      return 0;
  }
}

}  // namespace

int32_t UIP_win32_SBarNextPosition(const ScrollBarInfo *bar, int32_t position, WPARAM wParam) {
  if (bar == nullptr) return position;
  // Positions, range and step are 16-bit quantities; the sums are made wide
  // and then limited, so a step past the end stops at the end.
  const auto clamp16 = [](int32_t v) { return std::clamp(v, -32768, 32767); };
  const int32_t minimum = clamp16(bar->minimum);
  const int32_t maximum = std::max(minimum, clamp16(bar->maximum));
  const int32_t step = clamp16(bar->step);
  int32_t p = clamp16(position);
  switch (LOWORD(wParam)) {
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      p = static_cast<int16_t>(HIWORD(wParam));
      break;
    case SB_BOTTOM:
      p = maximum;
      break;
    case SB_TOP:
      p = minimum;
      break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
      p += step;
      break;
    case SB_LINEUP:
    case SB_PAGEUP:
      p -= step;
      break;
    default:
      break;
  }
  return std::clamp(p, minimum, maximum);
}

HWND UIP_win32_CreateSBar(HWND parent, const uint32_t *clientData, int32_t x, int32_t y, int32_t width,
                          int32_t height, NfyProc hook, const char *label, int32_t orientation) {
  if (!UIP_win32_RegisterControlClass(&g_sbar.classAtom, kClassName, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS,
                                      UIP_win32_SBarProc))
    return nullptr;
  HINSTANCE instance = GetModuleHandleA(nullptr);
  HWND container = CreateWindowExA(0, kClassName, label != nullptr ? label : "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                                   x, y, width, height, parent, nullptr, instance, nullptr);
  if (container == nullptr) return nullptr;
  WinInfo *info = UIP_win32_create_win_info(container);
  if (info == nullptr) return container;
  const DWORD barStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | (orientation == 4 ? SBS_VERT : SBS_HORZ);
  HWND child = CreateWindowExA(0, "ScrollBar", "sb", barStyle, 0, 0, width, height, container, nullptr, instance,
                               nullptr);
  auto *bar = static_cast<ScrollBarInfo *>(std::calloc(1, sizeof(ScrollBarInfo)));
  if (child == nullptr || bar == nullptr) {
    std::free(bar);
    DestroyWindow(container);
    return nullptr;
  }
  UIP_win32_SubclassChild(child, UIP_win32_SBarChildProc, &g_sbar.childProc);
  SetScrollRange(child, SB_CTL, 0, 1000, FALSE);
  SetScrollPos(child, SB_CTL, 0, TRUE);
  UIP_win32_FillControlInfo(info, UIP_WI_SBAR, COLOR_SCROLLBAR, COLOR_WINDOWTEXT, clientData, parent, x, y, width,
                            height, hook);
  info->inner = child;
  info->ext = bar;
  if (clientData != nullptr && DbIsResed(static_cast<int32_t>(clientData[1])) != 0)
    UIP_xcompat_DesignWidget(container);
  return container;
}

LRESULT CALLBACK UIP_win32_SBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  static const UIP_WinProcSteps steps = [] {
    UIP_WinProcSteps s{};
    s.before = SBarBefore;
    s.process = SBarProcess;
    return s;
  }();
  return UIP_win32_RunWindowProc(&steps, window, message, wParam, lParam);
}

LRESULT CALLBACK UIP_win32_SBarChildProc(HWND child, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND container = GetParent(child);
  const bool listed = BarInfo(container) != nullptr;
  if (listed) {
    if (message == WM_SETFOCUS || message == WM_KILLFOCUS || UIP_win32_IsKeyMessage(message)) {
      SendMessageA(container, message, wParam, lParam);
      if (!IsWindow(child)) return 0;
      if (UIP_win32_IsKeyMessage(message) && UIP_win32_IsTraversalKey(wParam)) return 0;
    } else if (message == WM_MOUSEMOVE) {
      SendMessageA(container, message, wParam, lParam);
      if (!IsWindow(child)) return 0;
    } else if (UIP_win32_IsButtonMessage(message)) {
      if (UIP_win32_ContainerHook(container, 0, message, wParam, lParam)) return UIP_win32_HandledResult(message);
      if (!IsWindow(child)) return 0;
      if (message == WM_LBUTTONDOWN) SetFocus(child);
      SendMessageA(container, message, wParam, lParam);
      if (!IsWindow(child)) return 0;
    }
  }
  const LRESULT result = UIP_win32_CallSaved(g_sbar.childProc, child, message, wParam, lParam);
  if (message == WM_PAINT && IsWindow(child)) UIP_win32_ContainerHook(GetParent(child), 2, message, wParam, lParam);
  return result;
}
