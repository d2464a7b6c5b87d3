// Shared set-up of the window layer's tests: a headless screen, the virtual
// clock, a test class whose procedure can be given per-message behaviour, and
// helpers to read the message trace.
#ifndef TESTS_PLATFORM_USER_FIXTURE_H
#define TESTS_PLATFORM_USER_FIXTURE_H

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/plat.h"
#include "platform/windows.h"
#include "platform/winuser.h"

namespace test_user {

// Per-window, per-message behaviour of the test class; a handler that
// returns true has answered with *result.
using Handler = std::function<bool(HWND, WPARAM, LPARAM, LRESULT *)>;

inline std::map<std::pair<HWND, UINT>, Handler> &handlers() {
  static std::map<std::pair<HWND, UINT>, Handler> h;
  return h;
}

// Handlers for any window of the test class, keyed by message.
inline std::map<UINT, Handler> &class_handlers() {
  static std::map<UINT, Handler> h;
  return h;
}

inline LRESULT CALLBACK test_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT result = 0;
  auto it = handlers().find({hwnd, msg});
  if (it != handlers().end() && it->second(hwnd, wp, lp, &result)) return result;
  auto ct = class_handlers().find(msg);
  if (ct != class_handlers().end() && ct->second(hwnd, wp, lp, &result)) return result;
  return DefWindowProcA(hwnd, msg, wp, lp);
}

inline void on(HWND hwnd, UINT msg, Handler h) { handlers()[{hwnd, msg}] = std::move(h); }

struct Entry {
  HWND hwnd;
  UINT msg;
  WPARAM wp;
  LPARAM lp;
  UINT depth;
  bool operator==(const Entry &) const = default;
};

// The trace since plat_trace_start, without the messages in `skip`.
inline std::vector<Entry> trace(std::initializer_list<UINT> skip = {WM_NCHITTEST, WM_SETCURSOR, WM_GETMINMAXINFO,
                                                                   WM_NCPAINT, WM_ERASEBKGND, WM_PAINT,
                                                                   WM_GETTEXT, WM_GETICON, WM_MOUSEACTIVATE}) {
  std::vector<Entry> out;
  for (UINT i = 0; i < plat_trace_count(); ++i) {
    PLAT_TRACE_ENTRY e;
    plat_trace_get(i, &e);
    bool skipped = false;
    for (UINT s : skip) skipped |= s == e.message;
    if (!skipped) out.push_back(Entry{e.hwnd, e.message, e.wParam, e.lParam, e.depth});
  }
  return out;
}

// The trace as "WM_NAME@window" words, for readable comparisons; windows are
// named by the map, others "?".
inline std::vector<std::string> names(const std::vector<Entry> &t, const std::map<HWND, std::string> &who) {
  std::vector<std::string> out;
  for (const Entry &e : t) {
    const char *n = plat_message_name(e.msg);
    auto it = who.find(e.hwnd);
    out.push_back(std::string(n != nullptr ? n : std::to_string(e.msg)) + "@" + (it != who.end() ? it->second : "?"));
  }
  return out;
}

inline void pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

class UserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_setting_set("SCREEN", "headless");
    plat_clock_use_virtual(100000);
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = test_proc;
    wc.lpszClassName = "TestWindow";
    RegisterClassA(&wc);
    WNDCLASSA plain{};
    plain.lpfnWndProc = test_proc;
    plain.lpszClassName = "TestPlain";
    RegisterClassA(&plain);
  }

  void TearDown() override {
    plat_trace_stop();
    handlers().clear();
    class_handlers().clear();
  }

  static HWND top(const char *title = "Top", DWORD style = WS_OVERLAPPEDWINDOW, int x = 100, int y = 100,
                  int w = 300, int h = 200) {
    return CreateWindowExA(0, "TestWindow", title, style, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
  }

  static HWND child(HWND parent, int x, int y, int w, int h, DWORD style = WS_VISIBLE, int id = 1,
                    const char *cls = "TestWindow") {
    return CreateWindowExA(0, cls, "", WS_CHILD | style, x, y, w, h, parent,
                           reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
  }
};

}  // namespace test_user

#endif
