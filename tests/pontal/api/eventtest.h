// Set-up of the event tests: a headless screen on the virtual clock,
// environment 1 with error recording on, the base event frame and modality
// level 0 that the first resource-file load pushes, and objects whose record
// carries a native window of a test class.
//
// The window procedure of the test class stands in for the notify procedures
// that turn native messages into callbacks: a button press fires the
// object's button-down handler, WM_TIMER its alarm, the user-event message
// its user-event handler, and kFireMessage (wParam the callback kind) any
// handler; what else a test needs it adds through `on`.
#ifndef TESTS_PONTAL_API_EVENTTEST_H
#define TESTS_PONTAL_API_EVENTTEST_H

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "platform/plat.h"
#include "platform/winbase.h"
#include "platform/winuser.h"
#include "pontal/api/uievent.h"
#include "pontal/api/uihandler.h"
#include "pontal/uiapi.h"
#include "pontal/win32/w32msgs.h"
#include "tests/pontal/db/dbtest.h"

namespace evtest {

constexpr UINT kFireMessage = WM_APP + 1;  // wParam: callback kind, fired with event type = kind
constexpr UINT kCallMessage = WM_APP + 2;  // runs the test's function of lParam

using Action = std::function<void()>;

struct Registry {
  std::map<HWND, Entno> objects;
  std::map<std::pair<HWND, UINT>, std::function<void(WPARAM, LPARAM)>> extra;
  std::map<LPARAM, Action> calls;
  LPARAM next_call = 1;
};

inline Registry &registry() {
  static Registry r;
  return r;
}

inline void pointer_fields(EventRecord *record, void *context) {
  const auto lp = *static_cast<LPARAM *>(context);
  record->word[UI_EVW_X] = static_cast<uintptr_t>(static_cast<intptr_t>(static_cast<int16_t>(lp & 0xFFFF)));
  record->word[UI_EVW_Y] = static_cast<uintptr_t>(static_cast<intptr_t>(static_cast<int16_t>((lp >> 16) & 0xFFFF)));
  record->word[UI_EVW_KEY_CODE] = 1;
}

inline void user_words(EventRecord *record, void *context) {
  const auto *words = static_cast<const std::pair<WPARAM, LPARAM> *>(context);
  record->word[UI_EVW_USER_WORD1] = words->first;
  record->word[UI_EVW_USER_WORD2] = static_cast<uintptr_t>(words->second);
}

inline LRESULT CALLBACK object_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Registry &r = registry();
  auto extra = r.extra.find({hwnd, msg});
  if (extra != r.extra.end()) {
    extra->second(wp, lp);
    return 0;
  }
  auto it = r.objects.find(hwnd);
  const Entno object = it != r.objects.end() ? it->second : 0;
  switch (msg) {
    case WM_LBUTTONDOWN:
      if (object != 0) UIP_FireEventHandler(1, object, UI_CB_BUTTON_DOWN, UI_EV_BUTTON_DOWN, pointer_fields, nullptr, &lp);
      return 0;
    case WM_TIMER:
      if (object != 0) UIP_CallAlarmHandler(1, object);
      return 0;
    case UIP_WM_USER_EVENT: {
      std::pair<WPARAM, LPARAM> words{wp, lp};
      if (object != 0) UIP_FireEventHandler(1, object, UI_CB_USER_EVENT, 0, user_words, nullptr, &words);
      return 0;
    }
    case kFireMessage:
      if (object != 0) UIP_FireEventHandler(1, object, static_cast<uint32_t>(wp), static_cast<uint32_t>(wp), nullptr, nullptr, nullptr);
      return 0;
    case kCallMessage: {
      auto call = r.calls.find(lp);
      if (call != r.calls.end()) call->second();
      return 0;
    }
    default: return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

class EventTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_setting_set("SCREEN", "headless");
    plat_clock_use_virtual(100000);
    WNDCLASSA wc{};
    wc.lpfnWndProc = object_proc;
    wc.lpszClassName = "EventTestObject";
    RegisterClassA(&wc);
    ASSERT_EQ(AllocEntDB(1), 0);
    StartRecordingErrors(1);
    // What the first resource-file load of a process sets up.
    ASSERT_EQ(UIP_uiapi_push_global_event(), 0);
    ASSERT_EQ(UIP_uiapi_push_modality(0), 0);
  }

  void TearDown() override {
    registry().objects.clear();
    registry().extra.clear();
    registry().calls.clear();
  }

  // A draw area whose record holds a visible top-level window of the test
  // class at (x, y); its object id.
  static Entno object_with_window(int x = 100, int y = 100, int w = 200, int h = 150) {
    const Entno object = dbtest::Add(1, KIND_DRAWAREA);
    HWND hwnd = CreateWindowExA(0, "EventTestObject", "", WS_POPUP | WS_VISIBLE, x, y, w, h, nullptr, nullptr,
                                nullptr, nullptr);
    DbRecord(1, object)->handle = hwnd;
    registry().objects[hwnd] = object;
    return object;
  }

  static HWND window_of(Entno object) { return static_cast<HWND>(DbRecord(1, object)->handle); }

  // Behaviour of one message on one window, replacing the standard one.
  static void on(HWND hwnd, UINT msg, std::function<void(WPARAM, LPARAM)> fn) {
    registry().extra[{hwnd, msg}] = std::move(fn);
  }

  // Posts a message that runs fn when the loop dispatches it.
  static void post_call(HWND hwnd, Action fn) {
    const LPARAM id = registry().next_call++;
    registry().calls[id] = std::move(fn);
    PostMessageA(hwnd, kCallMessage, 0, id);
  }

  static void post_fire(Entno object, uint32_t kind) { PostMessageA(window_of(object), kFireMessage, kind, 0); }
};

}  // namespace evtest

#endif
