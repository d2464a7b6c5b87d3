// A recording stand-in for the native side of the entity layer: every call
// the entity layer makes through its native table is written to a log as one
// line ("DestroyWindow 0x65", "DeleteMenu 0x70 3 0x400" ...), so a test can
// compare the order of the calls with the order the native side needs.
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

  std::vector<std::string> calls;
  int32_t os = DB_OS_NT4;
  std::function<uintptr_t(HWND)> parentOf = [](HWND) { return uintptr_t{0}; };
  std::function<int32_t(uint16_t)> positionOf = [](uint16_t) { return 0; };
  // Runs inside DestroyWindow, as the window procedure's destroy handling.
  std::function<void(HWND)> onDestroy;

 private:
  static NativeRecorder *&Current() {
    static NativeRecorder *current = nullptr;
    return current;
  }
  DbNativeOps ops_{};
  const DbNativeOps *previous_ = nullptr;
};

}  // namespace enttest

#endif
