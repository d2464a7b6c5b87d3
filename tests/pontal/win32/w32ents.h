// Set-up of the tests of the toolkit's own windows: entities of
// environment 1 (made as the kinds' add functions make them), native
// windows from the back end's create functions with each handle stored in
// its entity as generation stores it, the recording hook in place of the
// entity hooks, and messages pumped through the event loop's dispatcher, so
// that accelerators and MDI keys are offered every message.
#ifndef TESTS_PONTAL_WIN32_W32ENTS_H
#define TESTS_PONTAL_WIN32_W32ENTS_H

#include <array>
#include <string>
#include <vector>

#include "pontal/api/uievent.h"
#include "pontal/db/travers.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/win32/w32msgs.h"
#include "pontal/win32/w32panel.h"
#include "pontal/win32/w32tbut.h"
#include "pontal/win32/w32window.h"
#include "tests/pontal/win32/w32test.h"

namespace w32ents {

constexpr int32_t kEnv = 1;

inline WgtRecord *Rec(Entno slot) { return DbRecord(kEnv, slot); }

// {x, y, width, height}.
using Box = std::array<int32_t, 4>;

// A window's box as the system has it: the position in its parent's client
// coordinates (the screen for a window without parent) and the outer size.
inline Box Placed(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  POINT p{r.left, r.top};
  if (HWND parent = GetParent(window)) ScreenToClient(parent, &p);
  return Box{p.x, p.y, r.right - r.left, r.bottom - r.top};
}

// Stores the native window in its entity as generation does.
inline HWND Generated(Entno slot, HWND window) {
  WgtRecord *rec = Rec(slot);
  rec->handle = window;
  rec->notify = w32test::recording_hook;
  rec->genState = GEN_GENERATED;
  rec->std.enabled = 1;
  return window;
}

// Every message waiting, each through the event loop's dispatcher.
inline void Pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) UIP_dispatch_message(&m);
}

// One key pressed or released, with what it brings about pumped.
inline void Key(UINT vkey, bool down) {
  plat_inject_key(vkey, down ? TRUE : FALSE);
  Pump();
}

// Keys pressed in order and released in reverse order.
inline void Chord(std::initializer_list<UINT> keys) {
  for (UINT k : keys) Key(k, true);
  std::vector<UINT> reverse(keys);
  for (auto it = reverse.rbegin(); it != reverse.rend(); ++it) Key(*it, false);
}

inline void Press(UINT vkey) { Chord({vkey}); }

// The messages of the trace since plat_trace_start that are message, to
// window (any window for null).
inline std::vector<PLAT_TRACE_ENTRY> Traced(UINT message, HWND window = nullptr) {
  std::vector<PLAT_TRACE_ENTRY> out;
  for (UINT i = 0; i < plat_trace_count(); ++i) {
    PLAT_TRACE_ENTRY e;
    plat_trace_get(i, &e);
    if (e.message == message && (window == nullptr || e.hwnd == window)) out.push_back(e);
  }
  return out;
}

class EntWinTest : public w32test::W32Test {
 protected:
  // A window entity of type (0 top-level, 1 owned, 2 MDI child, 3
  // embedded) under parent.
  static Entno WindowEnt(uint16_t type = 0, Entno parent = 0) {
    const Entno w = dbtest::AddWindow(kEnv, parent);
    KindRecord<WindowRec>(Rec(w))->options = type;
    return w;
  }

  // Its native window of client size width x height at x, y, hidden until
  // shown (embedded and MDI windows as their type makes them).
  static HWND MakeWindow(Entno w, int32_t x, int32_t y, int32_t width, int32_t height, HWND parent = nullptr,
                         int32_t mode = 0, uint32_t extraStyle = 0) {
    const uint32_t data[2] = {w, kEnv};
    const int32_t type = KindRecord<WindowRec>(Rec(w))->options;
    return Generated(w, UIP_win32_CreateWindow(parent, data, x, y, width, height, w32test::recording_hook, "Window",
                                               type, 0, extraStyle, mode, nullptr));
  }

  // A top-level window shown and active, its entity shown.
  static HWND ShownWindow(Entno w, int32_t x = 100, int32_t y = 100, int32_t width = 300, int32_t height = 200) {
    HWND h = MakeWindow(w, x, y, width, height);
    ShowWindow(h, SW_SHOW);
    UpdateWindow(h);
    Pump();
    return h;
  }

  static Entno Control(EntType kind, Entno parent, Entno window) { return dbtest::Add(kEnv, kind, parent, window); }

  static HWND MakeButton(Entno b, HWND parent, RECT box, const char *label, int32_t style = UIP_TBUT_PUSH) {
    const uint32_t data[2] = {b, kEnv};
    return Generated(b, UIP_win32_CreateTButton(parent, data, box.left, box.top, box.right - box.left,
                                                box.bottom - box.top, w32test::recording_hook, label, style));
  }

  static HWND MakePanel(Entno p, HWND parent, RECT box, const char *label = "") {
    const uint32_t data[2] = {p, kEnv};
    return Generated(p, UIP_win32_CreatePanel(parent, data, box.left, box.top, box.right - box.left,
                                              box.bottom - box.top, w32test::recording_hook, label));
  }

  static HWND MakeTArea(Entno t, HWND parent, RECT box, const char *label = "") {
    const uint32_t data[2] = {t, kEnv};
    return Generated(t, UIP_win32_CreateTArea(parent, data, box.left, box.top, box.right - box.left,
                                              box.bottom - box.top, w32test::recording_hook, label));
  }

  // A button entity and its window in one step.
  static HWND NewButton(Entno window, Entno parent, HWND parentWindow, RECT box, const char *label,
                        int32_t style = UIP_TBUT_PUSH, Entno *slot = nullptr) {
    const Entno b = Control(KIND_TEXTBUTTON, parent, window);
    if (slot != nullptr) *slot = b;
    return MakeButton(b, parentWindow, box, label, style);
  }

  // A window of the test class with a record of kind for an entity of a
  // kind whose create function is not part of this layer (text edits, list
  // boxes).
  static HWND MakeStandIn(Entno slot, uint32_t kind, HWND parent, RECT box) {
    HWND w = make(kind, parent, box);
    WinInfo *info = UIP_win32_win_info(w);
    info->slot = slot;
    info->env = kEnv;
    return Generated(slot, w);
  }

  static void TabOrder(Entno window) { BuildLinearTabList(kEnv, window); }
};

}  // namespace w32ents

#endif
