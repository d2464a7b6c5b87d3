// Set-up of the native back end's tests: a headless screen on the virtual
// clock, a test class whose procedure runs the shared protocol, records made
// as a create function makes them, platform BUTTON controls subclassed into
// the protocol, and a recording hook standing in for the entity hooks.
#ifndef TESTS_PONTAL_WIN32_W32TEST_H
#define TESTS_PONTAL_WIN32_W32TEST_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/plat.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/uientdb.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32proc.h"
#include "pontal/win32/wininfo.h"
#include "tests/pontal/db/dbtest.h"

namespace w32test {

// One hook call as the recording hook saw it.
struct HookCall {
  uint32_t phase;
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

struct HookLog {
  std::vector<HookCall> calls;
  // Optional behaviour per call: returns the hook's result and may set
  // *handled.
  std::function<uint32_t(const HookCall &, uint32_t *handled)> act;
};

inline HookLog &hook_log() {
  static HookLog log;
  return log;
}

inline uint32_t recording_hook(uint32_t phase, HWND window, uint32_t message, WPARAM wParam, LPARAM lParam,
                               uint32_t *handled) {
  const HookCall call{phase, window, message, wParam, lParam};
  hook_log().calls.push_back(call);
  return hook_log().act ? hook_log().act(call, handled) : 0;
}

// The phases in which the hook saw message for window, in order.
inline std::vector<uint32_t> phases_of(HWND window, UINT message) {
  std::vector<uint32_t> out;
  for (const HookCall &c : hook_log().calls)
    if (c.window == window && c.message == message) out.push_back(c.phase);
  return out;
}

inline LRESULT CALLBACK test_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return UIP_win32_RunWindowProc(nullptr, window, message, wParam, lParam);
}

inline WNDPROC &button_proc() {
  static WNDPROC proc;
  return proc;
}

inline LRESULT CALLBACK button_subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  static const UIP_WinProcSteps steps{nullptr, nullptr, nullptr, button_proc(), nullptr};
  return UIP_win32_RunWindowProc(&steps, window, message, wParam, lParam);
}

inline void pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

class W32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_setting_set("SCREEN", "headless");
    plat_clock_use_virtual(100000);
    UIP_win32_HashInit();
    if (DbEnv(1) == nullptr) {
      ASSERT_EQ(AllocEntDB(1), 0);
    }
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = test_proc;
    wc.lpszClassName = "W32Test";
    RegisterClassA(&wc);
    hook_log() = HookLog{};
  }

  void TearDown() override { plat_trace_stop(); }

  // A window entity of environment 1 (400 by 300, with the window kind's
  // default environment) for controls that need one; 0 when it cannot be
  // added.
  static Entno add_window_entity() {
    StdEnv std{};
    GetDefaultStdEnv(KIND_WINDOW, &std);
    const ResBox box{0, 0, 400, 300};
    return DbAddWindow(1, 0, &box, "w", nullptr, 63, 0, nullptr, nullptr, 0, 0, nullptr, 0, &std);
  }

  // A window of the test class with a record as a create function fills it.
  static HWND make(uint32_t kind, HWND parent = nullptr, RECT box = {0, 0, 200, 100}, DWORD style = 0,
                   const char *text = "") {
    const DWORD ws = parent != nullptr ? (WS_CHILD | WS_VISIBLE | style) : (WS_POPUP | WS_VISIBLE | style);
    HWND w = CreateWindowExA(0, "W32Test", text, ws, box.left, box.top, box.right - box.left, box.bottom - box.top,
                             parent, nullptr, nullptr, nullptr);
    give_record(w, kind, parent);
    return w;
  }

  static WinInfo *give_record(HWND w, uint32_t kind, HWND parent) {
    WinInfo *info = UIP_win32_create_win_info(w);
    info->kind = kind;
    info->fgColor = GetSysColor(COLOR_WINDOWTEXT);
    info->bgColor = GetSysColor(COLOR_WINDOW);
    info->nfy = recording_hook;
    RECT r;
    GetWindowRect(w, &r);
    info->w = r.right - r.left;
    info->h = r.bottom - r.top;
    info->fw = static_cast<float>(info->w);
    info->fh = static_cast<float>(info->h);
    if (parent != nullptr) info->owner = UIP_win32_GetOwnerWindow(parent);
    if (kind == UIP_WI_WINDOW) {
      info->ext = std::calloc(1, sizeof(WindowExt));
      info->extFree = UIP_win32_FreeWindowExt;
      auto *ext = static_cast<WindowExt *>(info->ext);
      ext->winType = parent != nullptr ? UIP_WINTYPE_EMBEDDED : UIP_WINTYPE_TOPLEVEL;
      RECT client;
      GetClientRect(w, &client);
      ext->clientW = client.right;
      ext->clientH = client.bottom;
    }
    return info;
  }

  // A platform BUTTON subclassed into the protocol, as the text-button
  // create function makes it.
  static HWND button(HWND parent, const char *text, RECT box, DWORD style = BS_PUSHBUTTON, int id = 7,
                     uint32_t kind = UIP_WI_TBUT) {
    HWND b = CreateWindowExA(0, "BUTTON", text, WS_CHILD | WS_VISIBLE | style, box.left, box.top,
                             box.right - box.left, box.bottom - box.top, parent,
                             reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    auto original = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(b, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(button_subclass)));
    button_proc() = original;
    WinInfo *info = give_record(b, kind, parent);
    info->origProc = original;
    return b;
  }
};

}  // namespace w32test

#endif
