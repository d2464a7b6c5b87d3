// Scrolled panels (see w32spanel.h): creation, scrolling the contents on
// the bars' codes, and the ranges set again from the work area whenever the
// panel is shown or laid out.
//
// A line is 10 pixels, a page a tenth of the range; page steps start from
// the whole position, so work areas wider than 65535 pixels scroll alike.
#include "pontal/win32/w32spanel.h"

#include <algorithm>

#include "pontal/db/aeutils.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/db/wgtutil.h"
#include "pontal/win32/w32attr.h"
#include "pontal/win32/w32ctl.h"
#include "pontal/win32/w32msgs.h"
#include "pontal/win32/w32proc.h"
#include "pontal/win32/xcompat.h"

namespace {

constexpr char kClassName[] = "UIP_SPANELCLASS";
constexpr int32_t kLine = 10;

struct SPanelState {
  ATOM classAtom = 0;
};
SPanelState g_spanel;

void Scroll(HWND window, int bar, WPARAM wParam) {
  int r0 = 0, r1 = 0;
  GetScrollRange(window, bar, &r0, &r1);
  const int32_t p = GetScrollPos(window, bar);
  int64_t to = p;
  switch (LOWORD(wParam)) {
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      to = HIWORD(wParam);
      break;
    case SB_BOTTOM:
      to = r1;
      break;
    case SB_TOP:
      to = r0;
      break;
    case SB_LINEDOWN:
      to = p + kLine;
      break;
    case SB_LINEUP:
      to = p - kLine;
      break;
    case SB_PAGEDOWN:
      to = p + (static_cast<int64_t>(r1) - r0) / 10;
      break;
    case SB_PAGEUP:
      to = p - (static_cast<int64_t>(r1) - r0) / 10;
      break;
    default:
      break;
  }
  const auto next = static_cast<int32_t>(std::clamp<int64_t>(to, r0, std::max(r0, r1)));
  SetScrollPos(window, bar, next, TRUE);
  const int32_t moved = next - p;
  if (moved == 0) return;
  RECT client;
  GetClientRect(window, &client);
  if (bar == SB_HORZ)
    ScrollWindow(window, -moved, 0, nullptr, &client);
  else
    ScrollWindow(window, 0, -moved, nullptr, &client);
}

void RangesAgain(HWND window, const WinInfo *info) {
  const auto *panel = DbRecOfKind<SPanlRec>(UIP_win32_EnvOf(info), UIP_win32_SlotOf(info), KIND_SPANL);
  if (panel == nullptr) return;
  const LONG style = GetWindowLongA(window, GWL_STYLE);
  const int32_t h = (style & WS_HSCROLL) != 0 ? GetScrollPos(window, SB_HORZ) : 0;
  const int32_t v = (style & WS_VSCROLL) != 0 ? GetScrollPos(window, SB_VERT) : 0;
  UIP_win32_SetScrolledPanelRange(window, 0, panel->workWidth, h, 0, panel->workHeight, v);
}

int32_t SPanelProcess(HWND window, WinInfo *info, UINT message, WPARAM wParam, LPARAM, LRESULT *) {
  if (info == nullptr || info->kind != UIP_WI_SPANEL) return 0;
  switch (message) {
    case WM_HSCROLL:
      Scroll(window, SB_HORZ, wParam);
      break;
    case WM_VSCROLL:
      Scroll(window, SB_VERT, wParam);
      break;
    case WM_SHOWWINDOW:
    case UIP_WM_RELAYOUT:
      RangesAgain(window, info);
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace

HWND UIP_win32_CreateSPanel(HWND parent, const uint32_t *clientData, int32_t x, int32_t y, int32_t width,
                            int32_t height, NfyProc hook, const char *label, uint32_t bars) {
  if (!UIP_win32_RegisterControlClass(&g_spanel.classAtom, kClassName, CS_DBLCLKS | CS_PARENTDC,
                                      UIP_win32_SPanelProc))
    return nullptr;
  DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_BORDER;
  if ((bars & 1) != 0) style |= WS_HSCROLL;
  if ((bars & 4) != 0) style |= WS_VSCROLL;
  HWND window = CreateWindowExA(0, kClassName, label != nullptr ? label : "", style, x, y, width, height, parent,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
  if (window == nullptr) return nullptr;
  if (WinInfo *info = UIP_win32_create_win_info(window)) {
    UIP_win32_FillControlInfo(info, UIP_WI_SPANEL, COLOR_WINDOW, COLOR_WINDOWTEXT, clientData, parent, x, y, width,
                              height, hook);
    info->justify = DT_VCENTER | DT_SINGLELINE;
    if (clientData != nullptr && DbIsResed(static_cast<int32_t>(clientData[1])) != 0)
      UIP_xcompat_DesignWidget(window);
  }
  for (const int bar : {SB_HORZ, SB_VERT}) {
    if ((style & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)) == 0) continue;
    SetScrollRange(window, bar, 0, 1000, FALSE);
    SetScrollPos(window, bar, 0, FALSE);
  }
  ShowWindow(window, SW_SHOWNA);
  return window;
}

LRESULT CALLBACK UIP_win32_SPanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  static const UIP_WinProcSteps steps = [] {
    UIP_WinProcSteps s{};
    s.process = SPanelProcess;
    return s;
  }();
  return UIP_win32_RunWindowProc(&steps, window, message, wParam, lParam);
}
