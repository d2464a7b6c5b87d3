// Windows per second made, laid out again while their parent is resized in
// steps, and destroyed: a toolkit window with 1,000 toolkit children (100
// panels, each nesting 5 text buttons and 4 text areas) made by the back
// end's create functions, beside a window of the platform with 1,000 plain
// children of the same layout, on the headless screen. Every step pumps the
// messages it causes (painting included). The entities are made once; each
// iteration makes, lays out and destroys their native windows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "platform/plat.h"
#include "platform/winuser.h"
#include "pontal/db/database.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/uiheap.h"
#include "pontal/win32/w32geom.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32panel.h"
#include "pontal/win32/w32tbut.h"
#include "pontal/win32/w32window.h"

namespace {

constexpr int kPanels = 100;
constexpr int kButtons = 5;
constexpr int kAreas = 4;
constexpr int kSteps = 8;

struct Tree {
  Entno window = 0;
  std::vector<Entno> panels;
  std::vector<Entno> controls;  // per panel: kButtons buttons, then kAreas areas
};

Entno Log(EntType kind, size_t size, Entno parent, Entno window) {
  auto *rec = static_cast<WgtRecord *>(UI_HeapAlloc(size));
  rec->parent = parent;
  rec->window = window;
  rec->genState = GEN_RECORDED;
  return DbLogEntity(1, kind, 0, 0, 0, rec);
}

void Pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

const Tree &Entities() {
  static Tree tree;
  if (tree.window != 0) return tree;
  plat_setting_set("SCREEN", "headless");
  plat_clock_use_virtual(100000);
  AllocEntDB(1);
  UIP_win32_HashInit();
  tree.window = Log(KIND_WINDOW, sizeof(WindowRec), 0, 0);
  DbRecord(1, tree.window)->window = tree.window;
  for (int p = 0; p < kPanels; ++p) {
    const Entno panel = Log(KIND_PANEL, sizeof(PanelRec), tree.window, tree.window);
    tree.panels.push_back(panel);
    for (int b = 0; b < kButtons; ++b)
      tree.controls.push_back(Log(KIND_TEXTBUTTON, sizeof(TextButtonRec), panel, tree.window));
    for (int a = 0; a < kAreas; ++a)
      tree.controls.push_back(Log(KIND_TEXTAREA, sizeof(TextAreaRec), panel, tree.window));
  }
  return tree;
}

// Milliseconds spent in each of the three phases, over all iterations.
struct Phases {
  using Clock = std::chrono::steady_clock;
  double made = 0, relaid = 0, destroyed = 0;
  Clock::time_point at = Clock::now();
  double Lap() {
    const Clock::time_point now = Clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - at).count();
    at = now;
    return ms;
  }
  void Report(benchmark::State &state) const {
    const double n = static_cast<double>(state.iterations());
    state.counters["make_ms"] = made / n;
    state.counters["relayout_ms"] = relaid / n;
    state.counters["destroy_ms"] = destroyed / n;
  }
};

HWND Stored(Entno slot, HWND window) {
  DbRecord(1, slot)->handle = window;
  return window;
}

// Panels in a 10 x 10 grid of 60 x 45 cells; their children in a row.
RECT PanelBox(int p) { return RECT{(p % 10) * 60, (p / 10) * 45, (p % 10) * 60 + 58, (p / 10) * 45 + 43}; }
RECT ChildBox(int c) { return RECT{2 + c * 6, 5, 2 + c * 6 + 5, 40}; }

void ToolkitWindow(benchmark::State &state) {
  const Tree &tree = Entities();
  Phases phases;
  for (auto _ : state) {
    phases.Lap();
    const uint32_t winData[2] = {tree.window, 1};
    HWND top = Stored(tree.window, UIP_win32_CreateWindow(nullptr, winData, 0, 0, 600, 450, nullptr, "Bench", 0, 0,
                                                          0, 0, nullptr));
    size_t next = 0;
    for (int p = 0; p < kPanels; ++p) {
      const RECT pb = PanelBox(p);
      const uint32_t panelData[2] = {tree.panels[static_cast<size_t>(p)], 1};
      HWND panel = Stored(tree.panels[static_cast<size_t>(p)],
                          UIP_win32_CreatePanel(top, panelData, pb.left, pb.top, pb.right - pb.left, pb.bottom - pb.top,
                                                nullptr, ""));
      for (int c = 0; c < kButtons + kAreas; ++c) {
        const Entno slot = tree.controls[next++];
        const uint32_t data[2] = {slot, 1};
        const RECT cb = ChildBox(c);
        HWND child = c < kButtons ? UIP_win32_CreateTButton(panel, data, cb.left, cb.top, cb.right - cb.left,
                                                            cb.bottom - cb.top, nullptr, "B", UIP_TBUT_PUSH)
                                  : UIP_win32_CreateTArea(panel, data, cb.left, cb.top, cb.right - cb.left,
                                                          cb.bottom - cb.top, nullptr, "A");
        Stored(slot, child);
      }
    }
    ShowWindow(top, SW_SHOW);
    Pump();
    phases.made += phases.Lap();
    for (int step = 1; step <= kSteps; ++step) {
      UIP_win32_SetClientSize(top, 600 + 40 * step, 450 + 30 * step);
      Pump();
    }
    phases.relaid += phases.Lap();
    DestroyWindow(top);
    Pump();
    phases.destroyed += phases.Lap();
  }
  phases.Report(state);
  state.SetItemsProcessed(state.iterations());
  state.counters["children"] = kPanels * (1 + kButtons + kAreas);
}
BENCHMARK(ToolkitWindow)->Unit(benchmark::kMillisecond);

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

void PlainWindow(benchmark::State &state) {
  Entities();
  Phases phases;
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "BenchPlain";
    RegisterClassA(&wc);
    registered = true;
  }
  for (auto _ : state) {
    phases.Lap();
    RECT outer{0, 0, 600, 450};
    AdjustWindowRectEx(&outer, WS_OVERLAPPEDWINDOW, FALSE, 0);
    HWND top = CreateWindowExA(0, "BenchPlain", "Bench", WS_OVERLAPPEDWINDOW, 0, 0, outer.right - outer.left,
                               outer.bottom - outer.top, nullptr, nullptr, nullptr, nullptr);
    for (int p = 0; p < kPanels; ++p) {
      const RECT pb = PanelBox(p);
      HWND panel = CreateWindowExA(0, "BenchPlain", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, pb.left, pb.top,
                                   pb.right - pb.left, pb.bottom - pb.top, top, nullptr, nullptr, nullptr);
      for (int c = 0; c < kButtons + kAreas; ++c) {
        const RECT cb = ChildBox(c);
        CreateWindowExA(0, c < kButtons ? "BUTTON" : "BenchPlain", c < kButtons ? "B" : "A",
                        WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | (c < kButtons ? BS_PUSHBUTTON : 0), cb.left, cb.top,
                        cb.right - cb.left, cb.bottom - cb.top, panel, nullptr, nullptr, nullptr);
      }
    }
    ShowWindow(top, SW_SHOW);
    Pump();
    phases.made += phases.Lap();
    for (int step = 1; step <= kSteps; ++step) {
      SetWindowPos(top, nullptr, 0, 0, outer.right - outer.left + 40 * step, outer.bottom - outer.top + 30 * step,
                   SWP_NOMOVE | SWP_NOZORDER);
      Pump();
    }
    phases.relaid += phases.Lap();
    DestroyWindow(top);
    Pump();
    phases.destroyed += phases.Lap();
  }
  phases.Report(state);
  state.SetItemsProcessed(state.iterations());
  state.counters["children"] = kPanels * (1 + kButtons + kAreas);
}
BENCHMARK(PlainWindow)->Unit(benchmark::kMillisecond);

}  // namespace
