// Panels and text areas (see w32panel.h). Both classes are registered on
// first use; a failed registration is tried again at the next creation. The
// frame and a panel's label are painted by the common handler on WM_PAINT;
// a text area's label is drawn here, inside its frame.
#include "pontal/win32/w32panel.h"

#include <cstring>

#include "platform/winbase.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/db/aeutils.h"
#include "pontal/win32/w32ctl.h"
#include "pontal/win32/w32entity.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32paint.h"
#include "pontal/win32/w32proc.h"
#include "pontal/win32/wininfo.h"
#include "pontal/win32/xcompat.h"

namespace {

constexpr char kPanelClass[] = "UIP_PANELCLASS";
constexpr char kTAreaClass[] = "UIP_TAREACLASS";

// A panel's old label is wiped before its text changes: drawn as blanks in
// the parent's background.
int32_t PanelBefore(HWND window, WinInfo *info, UINT message, WPARAM, LPARAM, LRESULT *) {
  if (message != WM_SETTEXT || info == nullptr) return 0;
  const WinInfo *parent = UIP_win32_win_info(GetParent(window));
  if (parent == nullptr) return 0;
  char blanks[81];
  std::memset(blanks, ' ', 80);
  blanks[80] = '\0';
  RECT r;
  GetClientRect(window, &r);
  UIP_win32_DrawFrame(window, blanks, info->justify, &r, parent->bgColor, parent->bgColor, info->frameStyle);
  return 0;
}

// The text area's client rectangle inside its frame.
RECT InsideFrame(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  const int32_t b = UIP_win32_GetFrameWidth(window);
  InflateRect(&r, -b, -b);
  return r;
}

void TAreaAfter(HWND window, WinInfo *info, UINT message, WPARAM, LPARAM, LRESULT *) {
  if (info == nullptr) return;
  if (message == WM_SETTEXT) {
    RECT r = InsideFrame(window);
    InvalidateRect(window, &r, TRUE);
    UpdateWindow(window);
  } else if (message == WM_PAINT) {
    char text[256];
    GetWindowTextA(window, text, sizeof text);
    RECT r = InsideFrame(window);
    HDC dc = GetDC(window);
    UIP_win32_DrawLabel(window, dc, text, info->icon, &r, info->fgColor, info->bgColor, info->justify, TRANSPARENT,
                        UIP_LABEL_FOLLOW_WINDOW);
    ReleaseDC(window, dc);
  }
}

// The two classes, registered on first use (0 until then).
struct PanelClasses {
  ATOM panel;
  ATOM tarea;
};
PanelClasses g_classes;

}  // namespace

HWND UIP_win32_CreatePanel(HWND parent, const uint32_t *clientData, int32_t x, int32_t y, int32_t width,
                           int32_t height, NfyProc hook, const char *label) {
  if (!UIP_win32_RegisterControlClass(&g_classes.panel, kPanelClass, CS_DBLCLKS | CS_PARENTDC,
                                      UIP_win32_PanelProc))
    return nullptr;
  HWND window = CreateWindowExA(0, kPanelClass, label, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, x, y, width, height,
                                parent, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (window == nullptr) return nullptr;
  if (WinInfo *info = UIP_win32_create_win_info(window)) {
    if (clientData != nullptr && DbIsResed(static_cast<int32_t>(clientData[1])) != 0)
      UIP_xcompat_DesignWidget(window);
    UIP_win32_FillControlInfo(info, UIP_WI_PANEL, COLOR_WINDOW, COLOR_WINDOWTEXT, clientData, parent, x, y,
                              width, height, hook);
    info->justify = DT_VCENTER | DT_SINGLELINE;
  }
  ShowWindow(window, SW_SHOWNA);
  return window;
}

LRESULT CALLBACK UIP_win32_PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  static const UIP_WinProcSteps steps = [] {
    UIP_WinProcSteps s{};
    s.before = PanelBefore;
    return s;
  }();
  const LRESULT result = UIP_win32_RunWindowProc(&steps, window, message, wParam, lParam);
  // The new label is drawn once every phase has seen the change.
  if (message == WM_SETTEXT) {
    if (const WinInfo *info = UIP_win32_win_info(window)) {
      char text[256];
      GetWindowTextA(window, text, sizeof text);
      RECT r;
      GetClientRect(window, &r);
      UIP_win32_DrawFrame(window, text, info->justify, &r, info->bgColor, info->fgColor, info->frameStyle);
      InvalidateRect(window, nullptr, TRUE);
    }
  }
  return result;
}

HWND UIP_win32_CreateTArea(HWND parent, const uint32_t *clientData, int32_t x, int32_t y, int32_t width,
                           int32_t height, NfyProc hook, const char *label) {
  if (!UIP_win32_RegisterControlClass(&g_classes.tarea, kTAreaClass, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS,
                                      UIP_win32_TAreaProc))
    return nullptr;
  HWND window = CreateWindowExA(0, kTAreaClass, label, 0x5400000B, x, y, width, height, parent, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  UIP_xcompat_DrawWindowCreated(window);
  if (window == nullptr) return nullptr;
  if (WinInfo *info = UIP_win32_create_win_info(window)) {
    UIP_win32_FillControlInfo(info, UIP_WI_TAREA, COLOR_WINDOW, COLOR_WINDOWTEXT, clientData, parent, x, y,
                              width, height, hook);
    info->pattern = 0;
    info->justify = 0;
  }
  return window;
}

LRESULT CALLBACK UIP_win32_TAreaProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  static const UIP_WinProcSteps steps = [] {
    UIP_WinProcSteps s{};
    s.after = TAreaAfter;
    return s;
  }();
  return UIP_win32_RunWindowProc(&steps, window, message, wParam, lParam);
}
