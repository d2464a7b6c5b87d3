// Attributes of native windows kept in their WinInfo, and the backing store
// of windows: an off-screen bitmap that the drawing device draws into and
// WM_PAINT copies to the screen. Every size change and every show or hide
// drops the bitmap; the device makes it again when it next draws.
#include "pontal/win32/w32attr.h"

#include <cstring>

#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/win32/w32cbox.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32tedit.h"
#include "pontal/win32/w32msgs.h"
#include "pontal/win32/w32paint.h"
#include "pontal/win32/w32sbar.h"
#include "pontal/win32/w32sbut.h"
#include "pontal/win32/w32util.h"
#include "pontal/win32/wininfo.h"
#include "pontal/win32/xcompat.h"

namespace {

WindowExt *window_ext(HWND window) { return UIP_win32_WindowExtOf(UIP_win32_win_info(window)); }

void put(uint32_t *out, uint32_t value) {
  if (out != nullptr) *out = value;
}

void put(int32_t *out, int32_t value) {
  if (out != nullptr) *out = value;
}

// One bar of a scrolled panel: the range from the work extent, disabled with
// a range of one when there is nothing to scroll.
void set_panel_bar(HWND window, int bar, int32_t minimum, int32_t maximum, int32_t position) {
  if (maximum <= minimum) {
    EnableScrollBar(window, static_cast<UINT>(bar), ESB_DISABLE_BOTH);
    maximum = minimum + 1;
  } else {
    EnableScrollBar(window, static_cast<UINT>(bar), ESB_ENABLE_BOTH);
  }
  SetScrollRange(window, bar, minimum, maximum, TRUE);
  if (position >= 0) SetScrollPos(window, bar, position, TRUE);
}

void get_panel_bar(HWND window, int bar, bool present, int32_t *minimum, int32_t *maximum, int32_t *position) {
  int lo = 0, hi = 0, pos = 0;
  if (present) {
    GetScrollRange(window, bar, &lo, &hi);
    pos = GetScrollPos(window, bar);
  }
  put(minimum, lo);
  put(maximum, hi);
  put(position, pos);
}

}  // namespace

int32_t UIP_win32_SetControlFgColor(HWND window, uint8_t red, uint8_t green, uint8_t blue, int32_t) {
  WinInfo *info = UIP_win32_win_info(window);
  if (info == nullptr) return -1;
  info->fgColor = UIP_win32_MakeColor(red, green, blue);
  InvalidateRect(window, nullptr, TRUE);
  UIP_xcompat_ColorChanged();
  return 0;
}

int32_t UIP_win32_SetControlBgColor(HWND window, uint8_t red, uint8_t green, uint8_t blue, int32_t) {
  WinInfo *info = UIP_win32_win_info(window);
  if (info == nullptr) return -1;
  info->bgColor = UIP_win32_MakeColor(red, green, blue);
  SendMessageA(window, UIP_WM_COLORS_CHANGED, 0, 0);
  InvalidateRect(window, nullptr, TRUE);
  UIP_xcompat_ColorChanged();
  return 0;
}

int32_t UIP_win32_GetControlColors(HWND window, uint32_t *fgRed, uint32_t *fgGreen, uint32_t *fgBlue,
                                   uint32_t *bgRed, uint32_t *bgGreen, uint32_t *bgBlue) {
  const WinInfo *info = UIP_win32_win_info(window);
  if (info == nullptr) return -1;
  put(fgRed, GetRValue(info->fgColor));
  put(fgGreen, GetGValue(info->fgColor));
  put(fgBlue, GetBValue(info->fgColor));
  put(bgRed, GetRValue(info->bgColor));
  put(bgGreen, GetGValue(info->bgColor));
  put(bgBlue, GetBValue(info->bgColor));
  return 0;
}

int32_t UIP_win32_SetFrameStyle(HWND window, uint8_t style) {
  WinInfo *info = UIP_win32_win_info(window);
  if (info == nullptr) return -1;
  info->frameStyle = style;
  InvalidateRect(window, nullptr, TRUE);
  return 0;
}

int32_t UIP_win32_GetFrameStyle(HWND window) {
  const WinInfo *info = UIP_win32_win_info(window);
  return info != nullptr ? info->frameStyle : -1;
}

int32_t UIP_win32_SetPattern(HWND window, int32_t pattern) {
  WinInfo *info = UIP_win32_win_info(window);
  if (info == nullptr) return -1;
  info->pattern = pattern;
  SendMessageA(window, UIP_WM_COLORS_CHANGED, 0, 0);
  InvalidateRect(window, nullptr, TRUE);
  return 0;
}

int32_t UIP_win32_GetPattern(HWND window) {
  const WinInfo *info = UIP_win32_win_info(window);
  return info != nullptr ? info->pattern : 0;
}

int32_t UIP_win32_SetJustification(HWND window, uint8_t flags) {
  WinInfo *info = UIP_win32_win_info(window);
  if (info == nullptr) return -1;
  const bool panel = info->kind == UIP_WI_PANEL;
  char text[257] = "";
  if (panel) {
    // An empty text first, so that the label is erased at its old place.
    GetWindowTextA(window, text, sizeof text);
    SetWindowTextA(window, "");
  }
  info = UIP_win32_win_info(window);
  if (info == nullptr) return -1;
  info->justify = flags;
  if (panel) SetWindowTextA(window, text);
  InvalidateRect(window, nullptr, TRUE);
  return 0;
}

int32_t UIP_win32_GetJustification(HWND window) {
  const WinInfo *info = UIP_win32_win_info(window);
  return info != nullptr ? info->justify : -1;
}

int32_t UIP_win32_SetIcon(HWND window, HICON icon) {
  WinInfo *info = UIP_win32_win_info(window);
  if (info == nullptr) return -1;
  info->icon = icon;
  const int32_t os = UIP_win32_GetOS();
  if (info->kind == UIP_WI_WINDOW && (os == UIP_OS_WIN95 || os == UIP_OS_NT4))
    SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  else
    InvalidateRect(window, nullptr, TRUE);
  return 0;
}

HICON UIP_win32_GetIcon(HWND window) {
  const WinInfo *info = UIP_win32_win_info(window);
  return info != nullptr ? info->icon : nullptr;
}

int32_t UIP_win32_SetCursor(HWND window, HCURSOR cursor) {
  WinInfo *info = UIP_win32_win_info(window);
  if (info == nullptr) return -1;
  info->cursor = cursor;
  return 0;
}

HCURSOR UIP_win32_GetCursor(HWND window) {
  const WinInfo *info = UIP_win32_win_info(window);
  return info != nullptr ? info->cursor : nullptr;
}

int32_t UIP_win32_SetControlFont(HWND window, HFONT font) {
  if (window == nullptr) {
    UIP_xcompat_SetDefaultFont(font);
    return 0;
  }
  WinInfo *info = UIP_win32_win_info(window);
  if (info == nullptr) return -1;
  if (font == nullptr) return 0;
  info->font = font;
  HWND inner = info->inner;
  SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  if (inner != nullptr) SendMessageA(inner, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  return 0;
}

HFONT UIP_win32_GetControlFont(HWND window) {
  const WinInfo *info = UIP_win32_win_info(window);
  return info != nullptr ? info->font : nullptr;
}

void UIP_win32_EndFontChange(HWND window, int32_t value) { UIP_xcompat_ResetDefaultFont(window, value); }

void UIP_win32_UpdateCursor(void) {
  UIP_xcompat_Flush();
  POINT p;
  if (!GetCursorPos(&p)) return;
  const WinInfo *info = UIP_win32_win_info(WindowFromPoint(p));
  if (info != nullptr && info->cursor != nullptr) SetCursor(info->cursor);
}

WNDPROC UIP_win32_GetOrigProc(HWND window) {
  const WinInfo *info = UIP_win32_win_info(window);
  if (info == nullptr) return nullptr;
  // A text edit's default processing is its edit child's class procedure.
  if (UIP_win32_IsEditKind(info->kind))
    if (WNDPROC proc = UIP_win32_TEditClassProcOf(info->kind)) return proc;
  // A combo box's default processing is the ComboBox class's procedure.
  if (info->kind == UIP_WI_CBOX)
    if (WNDPROC proc = UIP_win32_CBoxClassProc()) return proc;
  // A spin box's is the EDIT class's, under its field.
  if (info->kind == UIP_WI_SBUT)
    if (WNDPROC proc = UIP_win32_SButEditClassProc()) return proc;
  return info->origProc != nullptr ? info->origProc : DefWindowProcA;
}

int32_t UIP_win32_SBarSetInfo(HWND window, int32_t minimum, int32_t maximum, int32_t position, int32_t step) {
  const WinInfo *info = UIP_win32_win_info(window);
  if (info == nullptr || info->kind != UIP_WI_SBAR || info->inner == nullptr || info->ext == nullptr) return -1;
  auto *sb = static_cast<ScrollBarInfo *>(info->ext);
  // The bar counts in signed 16-bit positions.
  const auto clamp16 = [](int32_t v) { return v < -32768 ? -32768 : v > 32767 ? 32767 : v; };
  minimum = clamp16(minimum);
  maximum = clamp16(maximum);
  position = clamp16(position);
  step = clamp16(step);
  *sb = ScrollBarInfo{minimum, maximum, position, step};
  SetScrollRange(info->inner, SB_CTL, minimum, maximum, TRUE);
  SetScrollPos(info->inner, SB_CTL, position, TRUE);
  return 0;
}

int32_t UIP_win32_SBarGetInfo(HWND window, int32_t *minimum, int32_t *maximum, int32_t *position, int32_t *step) {
  const WinInfo *info = UIP_win32_win_info(window);
  if (info == nullptr || info->kind != UIP_WI_SBAR || info->inner == nullptr || info->ext == nullptr) return -1;
  const auto *sb = static_cast<const ScrollBarInfo *>(info->ext);
  put(minimum, sb->minimum);
  put(maximum, sb->maximum);
  put(step, sb->step);
  put(position, GetScrollPos(info->inner, SB_CTL));
  return 0;
}

int32_t UIP_win32_SetScrolledPanelRange(HWND window, int32_t hmin, int32_t workWidth, int32_t hpos, int32_t vmin,
                                        int32_t workHeight, int32_t vpos) {
  const WinInfo *info = UIP_win32_win_info(window);
  if (info == nullptr || info->kind != UIP_WI_SPANEL) return -1;
  const LONG style = GetWindowLongA(window, GWL_STYLE);
  if ((style & WS_HSCROLL) != 0)
    set_panel_bar(window, SB_HORZ, hmin, workWidth + GetSystemMetrics(SM_CXVSCROLL) - info->w, hpos);
  if ((style & WS_VSCROLL) != 0)
    set_panel_bar(window, SB_VERT, vmin, workHeight + GetSystemMetrics(SM_CXHSCROLL) - info->h, vpos);
  return 0;
}

int32_t UIP_win32_GetScrolledPanelPos(HWND window, int32_t *hmin, int32_t *hmax, int32_t *hpos, int32_t *vmin,
                                      int32_t *vmax, int32_t *vpos) {
  const WinInfo *info = UIP_win32_win_info(window);
  if (info == nullptr || info->kind != UIP_WI_SPANEL) return -1;
  const LONG style = GetWindowLongA(window, GWL_STYLE);
  get_panel_bar(window, SB_HORZ, (style & WS_HSCROLL) != 0, hmin, hmax, hpos);
  get_panel_bar(window, SB_VERT, (style & WS_VSCROLL) != 0, vmin, vmax, vpos);
  return 0;
}

int32_t UIP_release_backing_store(HWND window) {
  WindowExt *ext = window_ext(window);
  if (ext == nullptr) return -1;
  if (ext->backingBitmap != nullptr) {
    DeleteObject(ext->backingBitmap);
    ext->backingBitmap = nullptr;
  }
  return 0;
}

int32_t UIP_generate_backing_store(HWND window, int32_t width, int32_t height) {
  WindowExt *ext = window_ext(window);
  if (ext == nullptr) return -1;
  HDC dc = GetDC(window);
  if (ext->backingBitmap != nullptr) DeleteObject(ext->backingBitmap);
  ext->backingBitmap = CreateCompatibleBitmap(dc, width, height);
  ReleaseDC(window, dc);
  return 0;
}

int32_t UIP_set_backing_store(HWND window, uint8_t on) {
  WindowExt *ext = window_ext(window);
  if (ext == nullptr) return -1;
  ext->backingOn = on;
  UIP_xcompat_SetBackingStore(window, on);
  return 0;
}

int32_t UIP_get_backing_store(HWND window, uint32_t *on) {
  const WindowExt *ext = window_ext(window);
  if (ext == nullptr || on == nullptr) return -1;
  *on = ext->backingOn;
  return 0;
}

int32_t UIP_paint_backing_store(HWND window, const RECT *update) {
  const WinInfo *info = UIP_win32_win_info(window);
  const WindowExt *ext = UIP_win32_WindowExtOf(info);
  if (ext == nullptr || ext->backingOn == 0 || ext->backingBitmap == nullptr || update == nullptr) return 0;
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, ext->backingBitmap);
  int32_t x = update->left, y = update->top;
  int32_t w = update->right - update->left, h = update->bottom - update->top;
  const int32_t b = UIP_win32_GetFrameWidth(window);
  if (b > 0) {
    RECT client;
    GetClientRect(window, &client);
    if (x < b) {
      w -= b - x;
      x = b;
    }
    if (y < b) {
      h -= b - y;
      y = b;
    }
    if (w > client.right - 2 * b) w = client.right - 2 * b;
    if (h > client.bottom - 2 * b) h = client.bottom - 2 * b;
    UIP_win32_DrawFrame(window, nullptr, 0, &client, info->bgColor, info->fgColor, info->frameStyle);
  }
  if (w > 0 && h > 0) BitBlt(dc, x, y, w, h, mem, x, y, SRCCOPY);
  EndPaint(window, &ps);
  SelectObject(mem, old);
  DeleteDC(mem);
  return 1;
}
