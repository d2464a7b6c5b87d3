// The portability layer. The hooks do nothing on this platform, where the
// native window system needs no display connection, no look set-up, no
// output flushing, no selection of input sources and no size hints of its
// own; they exist so that the rest of the toolkit calls them at fixed
// points. The working members wrap single platform calls.
#include "pontal/win32/xcompat.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/winbase.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/db/uilang.h"
#include "pontal/win32/w32paint.h"
#include "pontal/win32/w32sbut.h"
#include "pontal/win32/wininfo.h"

void UIP_xcompat_InitDisplay(void) {}
void UIP_xcompat_CloseDisplay(void) {}
void UIP_xcompat_InitLook(void) {}
void UIP_xcompat_SetLookPreferences(LookPreferences *) {}
void UIP_xcompat_Flush(void) {}
void UIP_xcompat_Sync(void) {}
void UIP_xcompat_SelectEvents(uint32_t, InputHandlerRecord *, int32_t) {}
void UIP_xcompat_UserEventSent(HWND) {}
void UIP_xcompat_QueryPointer(HWND, uint32_t *) {}
void UIP_xcompat_PrepareDC(HDC) {}
void UIP_xcompat_ForceUpdate(HWND) {}
void UIP_xcompat_SetDefaultFont(HFONT) {}
void UIP_xcompat_ResetDefaultFont(HWND, int32_t) {}
void UIP_xcompat_SetSizeHints(int32_t, uint16_t) {}
void UIP_xcompat_WindowGenerated(int32_t, uint16_t) {}
void UIP_xcompat_WindowIcon(HWND, HICON) {}
void UIP_xcompat_SetExpertMode(HWND, int32_t) {}
void UIP_xcompat_PageToggled(HWND) {}
void UIP_xcompat_SetModalHint(int32_t, int32_t) {}
void UIP_xcompat_WindowCreated(HWND, WinInfo *, int32_t) {}
void UIP_xcompat_DrawWindowCreated(HWND) {}
void UIP_xcompat_DesignWidget(HWND) {}
void UIP_xcompat_PushButtonCreated(HWND, int32_t) {}
void UIP_xcompat_ExpertButton(HWND) {}
void UIP_xcompat_FocusButton(HWND, int32_t) {}
void UIP_xcompat_DefaultLook(HWND, int32_t) {}
void UIP_xcompat_ColorChanged(void) {}
void UIP_xcompat_SetBackingStore(HWND, uint8_t) {}
void UIP_xcompat_AdjustPlacement(HWND, WinInfo *, int32_t *) {}
void UIP_xcompat_AdjustPosition(HWND, WinInfo *, int32_t *, int32_t *) {}
void UIP_xcompat_AdjustSize(HWND, WinInfo *, int32_t *, int32_t *) {}
void UIP_xcompat_GetWindowOffset(HWND, int32_t *, int32_t *) {}
void UIP_xcompat_BeginPageLayout(HWND) {}
void UIP_xcompat_EndPageLayout(HWND) {}
void UIP_xcompat_LabelChanged(HWND, int32_t, char *) {}
int32_t UIP_xcompat_SkipChild(WinInfo *, HWND *) { return 0; }
int32_t UIP_xcompat_EditOption(HWND) { return 0; }
int32_t UIP_xcompat_DefaultColorOk(void) { return 1; }
HWND UIP_xcompat_WindowOf(HWND handle) { return handle; }

void UIP_xcompat_Beep(void) { MessageBeep(0); }

void UIP_xcompat_Sleep(uint32_t milliseconds) { Sleep(milliseconds); }

HCURSOR UIP_xcompat_SetCursor(HCURSOR cursor) { return SetCursor(cursor); }

int32_t UIP_xcompat_GetMenuBarHeight(HWND, int32_t) { return GetSystemMetrics(SM_CYMENU); }

BOOL UIP_xcompat_AdjustWindowRect(int32_t, RECT *rect, DWORD style, DWORD exStyle) {
  return AdjustWindowRectEx(rect, style, FALSE, exStyle);
}

BOOL UIP_xcompat_MoveWindow(HWND window, int32_t x, int32_t y, int32_t width, int32_t height, int32_t repaint) {
  return MoveWindow(window, x, y, width, height, repaint != 0 ? TRUE : FALSE);
}

BOOL UIP_xcompat_GetWindowRect(HWND window, RECT *rect) { return GetWindowRect(window, rect); }

BOOL UIP_xcompat_DeleteObject(HGDIOBJ object) { return DeleteObject(object); }

void UIP_xcompat_DrawFocusRect(HWND, HDC dc, const RECT *rect, int32_t) {
  if (dc != nullptr && rect != nullptr) DrawFocusRect(dc, rect);
}

void UIP_xcompat_SetScrollRange(HWND window, int32_t bar, int32_t, int32_t maximum) {
  SetScrollRange(window, bar, 1, maximum, TRUE);
}

void UIP_xcompat_EnableScrollBar(HWND window, int32_t bar, int32_t enable) {
  EnableScrollBar(window, static_cast<UINT>(bar), enable != 0 ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
}

void UIP_xcompat_ScrollWindowX(HWND window, int32_t dx, int32_t) {
  ScrollWindow(window, dx, 0, nullptr, nullptr);
  UpdateWindow(window);
}

void UIP_xcompat_HiliteMenuItem(HMENU menu, int32_t position) {
  MENUITEMINFOA mii{};
  mii.cbSize = sizeof mii;
  mii.fMask = MIIM_STATE;
  if (!GetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &mii)) return;
  mii.fState |= MFS_HILITE;
  SetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &mii);
}

void UIP_xcompat_MakeCaret(HWND window, int32_t overwrite) {
  HDC dc = GetDC(window);
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  ReleaseDC(window, dc);
  RECT r{};
  GetWindowRect(window, &r);
  const int height = std::min<int>(tm.tmHeight, r.bottom - r.top);
  DestroyCaret();
  CreateCaret(window, nullptr, overwrite != 0 ? tm.tmAveCharWidth : 1, height);
  ShowCaret(window);
}

void UIP_xcompat_OverwriteNextChar(HWND edit) {
  DWORD start = 0, end = 0;
  SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  if (start != end) return;
  const int length = GetWindowTextLengthA(edit);
  if (length <= 0 || start >= static_cast<DWORD>(length)) return;
  char local[1026];
  std::vector<char> heap;
  char *text = local;
  if (static_cast<size_t>(length) + 1 > sizeof local) {
    heap.resize(static_cast<size_t>(length) + 1);
    text = heap.data();
  }
  const int got = GetWindowTextA(edit, text, length + 1);
  if (got <= 0 || start >= static_cast<DWORD>(got) || text[start] == '\r') return;
  const DWORD width = UIP_IsDBCSLeadByte(static_cast<uint8_t>(text[start]), nullptr) != 0 && start + 1 < static_cast<DWORD>(got) ? 2 : 1;
  SendMessageA(edit, EM_SETSEL, start, start + width);
  SendMessageA(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(""));
}

HBITMAP UIP_xcompat_CreateMonoBitmap(int32_t, int32_t, const uint8_t *bits, uint8_t *buffer, int32_t width,
                                     int32_t height) {
  if (bits == nullptr || buffer == nullptr || width <= 0 || height <= 0) return nullptr;
  const size_t source = static_cast<size_t>((width + 31) / 32) * 4;  // DIB rows: 32-bit aligned
  const size_t target = static_cast<size_t>((width + 15) / 16) * 2;  // bitmap rows: 16-bit aligned
  const size_t used = static_cast<size_t>((width + 7) / 8);
  for (int32_t row = 0; row < height; ++row) {
    uint8_t *out = buffer + static_cast<size_t>(row) * target;
    std::memcpy(out, bits + static_cast<size_t>(height - 1 - row) * source, used);
    std::memset(out + used, 0, target - used);
  }
  return CreateBitmap(width, height, 1, 1, buffer);
}

void UIP_xcompat_ApplyWindowParts(HWND window, int32_t, int32_t, int32_t, int32_t move, const RECT *rect,
                                  int32_t redraw) {
  if (redraw != 0) RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
  if (move != 0 && rect != nullptr) {
    const int width = rect->right - rect->left;
    const int height = rect->bottom - rect->top;
    MoveWindow(window, rect->left, rect->top, width - 1, height, FALSE);
    MoveWindow(window, rect->left, rect->top, width, height, TRUE);
  }
}

int32_t UI_SetErrorHandler(void *) { return 0; }

void UIP_xcompat_DrawSpinFrames(HWND window, WinInfo *info, SpinExt *ext) {
  if (window == nullptr || info == nullptr || ext == nullptr) return;
  RECT whole;
  GetClientRect(window, &whole);
  UIP_win32_DrawFrame(window, nullptr, 0, &whole, info->bgColor, info->fgColor, 1);
  RECT arrows = whole;
  arrows.left = ext->head.width + 1;
  UIP_win32_DrawFrame(window, nullptr, 0, &arrows, info->bgColor, info->fgColor, 1);
}
