// Set-up of the notify-procedure tests: a headless screen on the virtual
// clock, environment 1 with error recording on, the base event frame and
// modality level 0, and entities whose native windows come from the back
// end's create functions with the real notify procedures as their hooks
// (each handle stored in its entity as generation stores it). Controls whose
// window class belongs to a later layer get a window of a test class whose
// procedure runs the shared protocol, with a record of their kind.
//
// A recording handler keeps a copy of every record it is handed; a test
// may give it something to do per object and kind.
#ifndef TESTS_PONTAL_API_NFYTEST_H
#define TESTS_PONTAL_API_NFYTEST_H

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "platform/plat.h"
#include "platform/winuser.h"
#include "pontal/api/defprocs.h"
#include "pontal/api/uievent.h"
#include "pontal/api/uihandler.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/uiapi.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32msgs.h"
#include "pontal/win32/w32panel.h"
#include "pontal/win32/w32proc.h"
#include "pontal/win32/w32tbut.h"
#include "pontal/win32/w32window.h"
#include "pontal/win32/wininfo.h"
#include "tests/pontal/db/dbtest.h"

namespace nfytest {

constexpr int32_t kEnv = 1;

struct Call {
  uint32_t object;
  uint32_t kind;  // the kind the handler was registered for
  uintptr_t clientData;
  EventRecord record;

  uintptr_t w(int index) const { return record.word[index]; }
  int32_t i(int index) const { return static_cast<int32_t>(record.word[index]); }
};

struct Log {
  std::vector<Call> calls;
  std::map<std::pair<uint32_t, uint32_t>, std::function<void(EventRecord *)>> actions;
  // Kind of each registration, by client data handed to the handler.
  std::map<uintptr_t, uint32_t> kinds;
};

inline Log &log() {
  static Log l;
  return l;
}

inline int32_t Recorder(uint32_t object, EventRecord *record, uintptr_t clientData) {
  const auto found = log().kinds.find(clientData);
  const uint32_t kind = found != log().kinds.end() ? found->second : 0;
  log().calls.push_back(Call{object, kind, clientData, *record});
  const auto action = log().actions.find({object, kind});
  if (action != log().actions.end()) {
    // The action may register handlers (and so change the map): run a copy.
    const std::function<void(EventRecord *)> act = action->second;
    act(record);
  }
  return 0;
}

// {object, kind} of every call, in order.
inline std::vector<std::pair<uint32_t, uint32_t>> Sequence() {
  std::vector<std::pair<uint32_t, uint32_t>> out;
  for (const Call &c : log().calls) out.emplace_back(c.object, c.kind);
  return out;
}

// The calls of kind (to object, when given).
inline std::vector<Call> CallsOf(uint32_t kind, uint32_t object = 0) {
  std::vector<Call> out;
  for (const Call &c : log().calls)
    if (c.kind == kind && (object == 0 || c.object == object)) out.push_back(c);
  return out;
}

inline LRESULT CALLBACK StandInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return UIP_win32_RunWindowProc(nullptr, window, message, wParam, lParam);
}

// Every message waiting, each through the event loop's dispatcher.
inline void Pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) UIP_dispatch_message(&m);
}

// A left click at a point of window's client area, injected as input.
inline void Click(HWND window, int x, int y, UINT button = PLAT_BUTTON_LEFT) {
  POINT p{x, y};
  ClientToScreen(window, &p);
  plat_inject_click(p.x, p.y, button);
  Pump();
}

class NfyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_setting_set("SCREEN", "headless");
    plat_clock_use_virtual(100000);
    UIP_win32_HashInit();
    ASSERT_EQ(AllocEntDB(kEnv), 0);
    StartRecordingErrors(kEnv);
    ASSERT_EQ(UIP_uiapi_push_global_event(), 0);
    ASSERT_EQ(UIP_uiapi_push_modality(0), 0);
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = StandInProc;
    wc.lpszClassName = "NfyStandIn";
    RegisterClassA(&wc);
    log() = Log{};
  }

  // The tests' windows go with the test, taking their records along.
  void TearDown() override {
    plat_trace_stop();
    for (HWND w : tops_)
      if (IsWindow(w)) DestroyWindow(w);
  }

  static WgtRecord *Rec(Entno slot) { return DbRecord(kEnv, slot); }
  static HWND Native(Entno slot) { return static_cast<HWND>(Rec(slot)->handle); }

  // Registers the recorder for kind on object; returns 0 or the error.
  static int32_t Listen(Entno object, uint32_t kind, std::function<void(EventRecord *)> act = {}) {
    const uintptr_t data = (static_cast<uintptr_t>(object) << 8) | kind;
    log().kinds[data] = kind;
    if (act) log().actions[{object, kind}] = std::move(act);
    return UIP_RegisterEventHandler(kEnv, object, kind, Recorder, data);
  }

  static HWND Generated(Entno slot, HWND window, NfyProc hook) {
    WgtRecord *rec = Rec(slot);
    rec->handle = window;
    rec->notify = hook;
    rec->genState = GEN_GENERATED;
    rec->std.enabled = 1;
    return window;
  }

  // A window entity of type (0 top-level, 1 owned, 2 MDI child, 3
  // embedded) under parent.
  static Entno WindowEnt(uint16_t type = 0, Entno parent = 0) {
    const Entno w = dbtest::AddWindow(kEnv, parent);
    KindRecord<WindowRec>(Rec(w))->options = type;
    return w;
  }

  // Its native window with ExecWinNfy, shown unless asked otherwise.
  HWND MakeWindow(Entno w, RECT box = {100, 100, 400, 300}, HWND parent = nullptr, int32_t mode = 0,
                  bool show = true) {
    const uint32_t data[2] = {w, kEnv};
    const int32_t type = KindRecord<WindowRec>(Rec(w))->options;
    HWND h = UIP_win32_CreateWindow(parent, data, box.left, box.top, box.right - box.left, box.bottom - box.top,
                                    ExecWinNfy, "Window", type, 0, 0, mode, nullptr);
    Generated(w, h, ExecWinNfy);
    if (parent == nullptr) tops_.push_back(h);
    if (show) {
      ShowWindow(h, SW_SHOW);
      UpdateWindow(h);
      Pump();
    }
    return h;
  }

  static Entno Control(EntType kind, Entno parent, Entno window) { return dbtest::Add(kEnv, kind, parent, window); }

  // A text button of style (push, check, radio) with ExecTButNfy.
  static HWND MakeButton(Entno b, HWND parent, RECT box = {10, 10, 90, 40}, const char *label = "B",
                         int32_t style = UIP_TBUT_PUSH) {
    const uint32_t data[2] = {b, kEnv};
    return Generated(b, UIP_win32_CreateTButton(parent, data, box.left, box.top, box.right - box.left,
                                                box.bottom - box.top, ExecTButNfy, label, style),
                     ExecTButNfy);
  }

  static HWND MakePanel(Entno p, HWND parent, RECT box = {0, 0, 200, 150}) {
    const uint32_t data[2] = {p, kEnv};
    return Generated(p, UIP_win32_CreatePanel(parent, data, box.left, box.top, box.right - box.left,
                                              box.bottom - box.top, ExecPanelNfy, ""),
                     ExecPanelNfy);
  }

  // A draw area: an embedded window with ExecDrawAreaNfy.
  static HWND MakeDrawArea(Entno d, HWND parent, RECT box = {10, 10, 110, 90}) {
    const uint32_t data[2] = {d, kEnv};
    return Generated(d, UIP_win32_CreateWindow(parent, data, box.left, box.top, box.right - box.left,
                                               box.bottom - box.top, ExecDrawAreaNfy, "", 3, 0, 0, 0, nullptr),
                     ExecDrawAreaNfy);
  }

  // A window of the test class standing in for a control of a later layer:
  // a record of the back end's kind tag for the entity, with hook.
  HWND MakeStandIn(Entno slot, uint32_t wiKind, NfyProc hook, HWND parent, RECT box = {10, 10, 110, 60}) {
    const DWORD style = parent != nullptr ? (WS_CHILD | WS_VISIBLE) : (WS_POPUP | WS_VISIBLE);
    HWND w = CreateWindowExA(0, "NfyStandIn", "", style, box.left, box.top, box.right - box.left,
                             box.bottom - box.top, parent, nullptr, nullptr, nullptr);
    WinInfo *info = UIP_win32_create_win_info(w);
    info->kind = wiKind;
    info->slot = slot;
    info->env = kEnv;
    info->nfy = hook;
    info->fgColor = GetSysColor(COLOR_WINDOWTEXT);
    info->bgColor = GetSysColor(COLOR_BTNFACE);
    if (parent != nullptr) info->owner = UIP_win32_GetOwnerWindow(parent);
    if (parent == nullptr) tops_.push_back(w);
    return Generated(slot, w, hook);
  }

  std::vector<HWND> tops_;
};

}  // namespace nfytest

#endif
