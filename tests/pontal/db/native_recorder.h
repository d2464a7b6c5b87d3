// A recording stand-in for the native side of the entity layer: every call
// the entity layer makes through its native table is written to a log as one
// line ("DestroyWindow 0x65", "DeleteMenu 0x70 3 0x400" ...), so a test can
// compare the order of the calls with the order the native side needs. The
// native back end's answers (which windows it made, their boxes, focus rules,
// text extents, the cursor) are the stand-in's public members.
// Construct it to put it in force; it puts the previous table back when it
// goes.
#ifndef TESTS_PONTAL_DB_NATIVE_RECORDER_H
#define TESTS_PONTAL_DB_NATIVE_RECORDER_H

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "pontal/db/dbnative.h"

namespace enttest {

class NativeRecorder {
 public:
  NativeRecorder() {
    Current() = this;
    DbNativeOps ops{};
    ops.DestroyWindow = [](HWND w) -> BOOL {
      Current()->Log("DestroyWindow " + Hex(w));
      if (Current()->onDestroy) Current()->onDestroy(w);
      return TRUE;
    };
    ops.SendMessageA = [](HWND w, UINT msg, WPARAM wp, LPARAM) -> LRESULT {
      Current()->Log("SendMessage " + Hex(w) + " " + Hex(msg) + " " + Hex(wp));
      return 0;
    };
    ops.GetParent = [](HWND w) -> HWND { return reinterpret_cast<HWND>(Current()->parentOf(w)); };
    ops.SetMenu = [](HWND w, HMENU m) -> BOOL {
      Current()->Log("SetMenu " + Hex(w) + " " + Hex(m));
      return TRUE;
    };
    ops.DestroyMenu = [](HMENU m) -> BOOL {
      Current()->Log("DestroyMenu " + Hex(m));
      return TRUE;
    };
    ops.DeleteMenu = [](HMENU m, UINT item, UINT flags) -> BOOL {
      Current()->Log("DeleteMenu " + Hex(m) + " " + std::to_string(item) + " " + Hex(flags));
      return TRUE;
    };
    ops.DrawMenuBar = [](HWND w) -> BOOL {
      Current()->Log("DrawMenuBar " + Hex(w));
      return TRUE;
    };
    ops.GetMenuItemPosition = [](int32_t, uint16_t entry) -> int32_t { return Current()->positionOf(entry); };
    ops.UIP_win32_GetOS = []() -> int32_t { return Current()->os; };
    ops.UIP_DeleteAllEventHandlers = [](int32_t, uint16_t entity) {
      Current()->Log("DeleteAllEventHandlers " + std::to_string(entity));
    };
    AddBackEnd(ops);
    ops_ = ops;
    previous_ = DbSetNativeOps(&ops_);
  }
  ~NativeRecorder() {
    DbSetNativeOps(previous_);
    Current() = nullptr;
  }
  NativeRecorder(const NativeRecorder &) = delete;
  NativeRecorder &operator=(const NativeRecorder &) = delete;

  template <class H>
  static std::string Hex(H value) {
    char text[32];
    snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>((uintptr_t)(value)));
    return text;
  }

  void Log(const std::string &line) { calls.push_back(line); }

  // Only the calls that act on native objects (handler drops left out).
  std::vector<std::string> NativeCalls() const {
    std::vector<std::string> out;
    for (const std::string &c : calls)
      if (c.rfind("DeleteAllEventHandlers", 0) != 0) out.push_back(c);
    return out;
  }

  // A window the back end made has a WinInfo: the stand-in's is the handle
  // itself, of kind infoKind(window).
  static WinInfo *Info(HWND w) { return reinterpret_cast<WinInfo *>(w); }

  std::vector<std::string> calls;
  int32_t os = DB_OS_NT4;
  std::function<bool(HWND)> hasInfo = [](HWND) { return false; };
  std::function<uint32_t(HWND)> infoKind = [](HWND) { return uint32_t{0}; };
  std::function<HFONT(HWND)> fontOf = [](HWND) { return HFONT{}; };
  // The box the back end reports for a window; false: no WinInfo.
  std::function<bool(HWND, int32_t *)> boxOf = [](HWND, int32_t *) { return false; };
  std::function<int32_t(HWND)> canFocus = [](HWND) { return 0; };
  std::function<POINT(HWND)> clientOrigin = [](HWND) { return POINT{0, 0}; };
  std::function<SIZE(const std::string &)> textExtent = [](const std::string &) { return SIZE{0, 0}; };
  POINT cursor{0, 0};
  int32_t menuItemHeight = 0;
  int32_t bgRed = 0, bgGreen = 0, bgBlue = 0;  // GetControlColors' background
  std::function<COLORREF(int32_t)> colorOfIndex = [](int32_t index) { return static_cast<COLORREF>(index); };
  std::function<uintptr_t(HWND)> parentOf = [](HWND) { return uintptr_t{0}; };
  std::function<int32_t(uint16_t)> positionOf = [](uint16_t) { return 0; };
  // Runs inside DestroyWindow, as the window procedure's destroy handling.
  std::function<void(HWND)> onDestroy;

 private:
  static NativeRecorder *&Current() {
    static NativeRecorder *current = nullptr;
    return current;
  }
  // The back end's calls and the window-system calls of geometry, focus and
  // text measuring; the device context is the window's handle.
  static void AddBackEnd(DbNativeOps &ops) {
    ops.ShowWindow = [](HWND w, int show) -> BOOL {
      Current()->Log("ShowWindow " + Hex(w) + " " + std::to_string(show));
      return TRUE;
    };
    ops.InvalidateRect = [](HWND w, const RECT *r, BOOL erase) -> BOOL {
      Current()->Log("InvalidateRect " + Hex(w) + (r ? " rect " : " all ") + std::to_string(erase));
      return TRUE;
    };
    ops.ClientToScreen = [](HWND w, POINT *p) -> BOOL {
      const POINT o = Current()->clientOrigin(w);
      p->x += o.x, p->y += o.y;
      return TRUE;
    };
    ops.ScreenToClient = [](HWND w, POINT *p) -> BOOL {
      const POINT o = Current()->clientOrigin(w);
      p->x -= o.x, p->y -= o.y;
      return TRUE;
    };
    ops.GetCursorPos = [](POINT *p) -> BOOL {
      *p = Current()->cursor;
      return TRUE;
    };
    ops.GetDC = [](HWND w) -> HDC { return reinterpret_cast<HDC>(w); };
    ops.ReleaseDC = [](HWND, HDC) -> int { return 1; };
    ops.SelectObject = [](HDC dc, HGDIOBJ o) -> HGDIOBJ {
      Current()->Log("SelectObject " + Hex(dc) + " " + Hex(o));
      return reinterpret_cast<HGDIOBJ>(uintptr_t{0x5000});
    };
    ops.GetTextExtentPoint32A = [](HDC, LPCSTR text, int length, SIZE *size) -> BOOL {
      *size = Current()->textExtent(std::string(text, static_cast<size_t>(length)));
      return TRUE;
    };
    ops.UIP_xcompat_HiliteMenuItem = [](HMENU m, int32_t position) {
      Current()->Log("HiliteMenuItem " + Hex(m) + " " + std::to_string(position));
    };
    ops.UIP_win32_win_info = [](HWND w) -> WinInfo * { return Current()->hasInfo(w) ? Info(w) : nullptr; };
    ops.WinInfoKind = [](const WinInfo *i) -> uint32_t {
      return Current()->infoKind(reinterpret_cast<HWND>(const_cast<WinInfo *>(i)));
    };
    ops.WinInfoFont = [](const WinInfo *i) -> HFONT {
      return Current()->fontOf(reinterpret_cast<HWND>(const_cast<WinInfo *>(i)));
    };
    ops.UIP_win32_CBoxClear = [](WinInfo *i) { Current()->Log("CBoxClear " + Hex(i)); };
    ops.UIP_win32_CBoxInsertItem = [](WinInfo *i, const char *text, int32_t index) -> int32_t {
      Current()->Log("CBoxInsertItem " + Hex(i) + " " + text + " " + std::to_string(index));
      return 1;
    };
    ops.UIP_win32_LBoxClear = [](WinInfo *i) { Current()->Log("LBoxClear " + Hex(i)); };
    ops.UIP_win32_LBoxGoTo = [](WinInfo *i, int32_t row, int32_t column) {
      Current()->Log("LBoxGoTo " + Hex(i) + " " + std::to_string(row) + " " + std::to_string(column));
    };
    ops.UIP_win32_LBoxCurReplace = [](WinInfo *i, const char *text, uintptr_t a, uintptr_t b) {
      Current()->Log("LBoxCurReplace " + Hex(i) + " " + text + " " + std::to_string(a) + " " + std::to_string(b));
    };
    ops.UIP_win32_LBoxCurSelect = [](WinInfo *i, int32_t on) {
      Current()->Log("LBoxCurSelect " + Hex(i) + " " + std::to_string(on));
    };
    ops.UIP_win32_LBoxUpdateVertScroll = [](WinInfo *i, int32_t flag) {
      Current()->Log("LBoxUpdateVertScroll " + Hex(i) + " " + std::to_string(flag));
    };
    ops.UIP_win32_GetResBox = [](HWND w, int32_t box[4]) -> int32_t { return Current()->boxOf(w, box) ? 0 : -1; };
    ops.UIP_win32_SetResBox = [](HWND w, const int32_t box[4]) -> int32_t {
      Current()->Log("SetResBox " + Hex(w) + " " + std::to_string(box[0]) + " " + std::to_string(box[1]) + " " +
                     std::to_string(box[2]) + " " + std::to_string(box[3]));
      return 0;
    };
    ops.UIP_win32_BringChildToTop = [](HWND w) -> int32_t {
      Current()->Log("BringChildToTop " + Hex(w));
      return w != nullptr;
    };
    ops.UIP_win32_SetControlBgColor = [](HWND w, int32_t r, int32_t g, int32_t b, int32_t flag) -> int32_t {
      Current()->Log("SetControlBgColor " + Hex(w) + " " + std::to_string(r) + " " + std::to_string(g) + " " +
                     std::to_string(b) + " " + std::to_string(flag));
      return 0;
    };
    ops.UIP_win32_GetControlColors = [](HWND w, int32_t *, int32_t *, int32_t *, int32_t *r, int32_t *g,
                                        int32_t *b) -> int32_t {
      Current()->Log("GetControlColors " + Hex(w));
      *r = Current()->bgRed, *g = Current()->bgGreen, *b = Current()->bgBlue;
      return 0;
    };
    ops.UIP_win32_MakeColor = [](int32_t r, int32_t g, int32_t b) -> COLORREF { return RGB(r, g, b); };
    ops.UIP_wgtgen_Get_Color_Ptr = [](int32_t index) -> COLORREF { return Current()->colorOfIndex(index); };
    ops.UIP_win32_CanTakeFocus = [](HWND w) -> int32_t { return Current()->canFocus(w); };
    ops.UIP_win32_GiveFocus = [](HWND w) { Current()->Log("GiveFocus " + Hex(w)); };
    ops.UIP_win32_GetMenuItemHeight = [](HMENU) -> int32_t { return Current()->menuItemHeight; };
  }

  DbNativeOps ops_{};
  const DbNativeOps *previous_ = nullptr;
};

}  // namespace enttest

#endif
