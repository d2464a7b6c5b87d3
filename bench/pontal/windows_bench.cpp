// Windows per second made, laid out again while their parent is resized in
// steps, and destroyed: a toolkit window with 250 to 2,000 toolkit children
// (panels, each nesting 5 text buttons and 4 text areas, 10 panels to a row)
// made by the back end's create functions, beside a window of the platform
// with plain children of the same layout, which either stay where they are
// (PlainWindow) or are moved by the program to the same proportional places
// in one batch per step, without repainting, then invalidated once
// (PlainBatchMove). Every step pumps the messages it causes (painting
// included), on the headless screen. The entities are made once; each
// iteration makes, lays out and destroys their native windows.
// relayout_us_per_child is the relayout time per step and child.
#include <benchmark/benchmark.h>

#include <time.h>

#include <map>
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

constexpr int kButtons = 5;
constexpr int kAreas = 4;
constexpr int kPerPanel = 1 + kButtons + kAreas;
constexpr int kSteps = 8;
constexpr int kColumns = 10;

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

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  plat_setting_set("SCREEN", "headless");
  plat_clock_use_virtual(100000);
  AllocEntDB(1);
  UIP_win32_HashInit();
}

// The entities of a window with children windows in all (made once per count).
const Tree &Entities(int children) {
  static std::map<int, Tree> trees;
  Setup();
  Tree &tree = trees[children];
  if (tree.window != 0) return tree;
  tree.window = Log(KIND_WINDOW, sizeof(WindowRec), 0, 0);
  DbRecord(1, tree.window)->window = tree.window;
  for (int p = 0; p < children / kPerPanel; ++p) {
    const Entno panel = Log(KIND_PANEL, sizeof(PanelRec), tree.window, tree.window);
    tree.panels.push_back(panel);
    for (int b = 0; b < kButtons; ++b)
      tree.controls.push_back(Log(KIND_TEXTBUTTON, sizeof(TextButtonRec), panel, tree.window));
    for (int a = 0; a < kAreas; ++a)
      tree.controls.push_back(Log(KIND_TEXTAREA, sizeof(TextAreaRec), panel, tree.window));
  }
  return tree;
}

// Milliseconds spent in each of the three phases, over all iterations:
// processor time of the process (the headless screen runs on this one
// thread), so that other work on the machine does not blur the figures.
struct Phases {
  double made = 0, relaid = 0, destroyed = 0;
  double at = Now();
  static double Now() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
  }
  double Lap() {
    const double now = Now();
    const double ms = now - at;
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

// Panels in rows of 10 cells of 60 x 45; their children in a row. The
// window holds every row, so every child is painted whatever their number.
constexpr int kCellW = 60, kCellH = 45;
RECT PanelBox(int p) {
  return RECT{(p % kColumns) * kCellW, (p / kColumns) * kCellH, (p % kColumns) * kCellW + 58,
              (p / kColumns) * kCellH + 43};
}
RECT ChildBox(int c) { return RECT{2 + c * 6, 5, 2 + c * 6 + 5, 40}; }
int ClientW(int) { return kColumns * kCellW; }
int ClientH(int panels) { return (panels + kColumns - 1) / kColumns * kCellH; }
// The client size of a step: the width grows by a fifteenth, the height by
// a fifteenth of 450 per step, as the window grows by its corner.
SIZE StepSize(int panels, int step) { return SIZE{ClientW(panels) + 40 * step, ClientH(panels) + 30 * step}; }

void ReportRelayout(benchmark::State &state, const Phases &phases, int children) {
  phases.Report(state);
  state.SetItemsProcessed(state.iterations());
  state.counters["children"] = children;
  state.counters["relayout_us_per_child"] =
      phases.relaid * 1000.0 / static_cast<double>(state.iterations()) / kSteps / children;
}

// The relayout phases are functions of their own, never inlined, so that an
// instruction-counting profiler can be told to count only them.
[[gnu::noinline]] void RelayToolkit(HWND top, int panels) {
  for (int step = 1; step <= kSteps; ++step) {
    const SIZE size = StepSize(panels, step);
    UIP_win32_SetClientSize(top, size.cx, size.cy);
    Pump();
  }
}

void ToolkitWindow(benchmark::State &state) {
  const int children = static_cast<int>(state.range(0));
  const int panels = children / kPerPanel;
  const Tree &tree = Entities(children);
  Phases phases;
  for (auto _ : state) {
    phases.Lap();
    const uint32_t winData[2] = {tree.window, 1};
    HWND top = Stored(tree.window, UIP_win32_CreateWindow(nullptr, winData, 0, 0, ClientW(panels), ClientH(panels),
                                                          nullptr, "Bench", 0, 0, 0, 0, nullptr));
    size_t next = 0;
    for (int p = 0; p < panels; ++p) {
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
    RelayToolkit(top, panels);
    phases.relaid += phases.Lap();
    DestroyWindow(top);
    Pump();
    phases.destroyed += phases.Lap();
  }
  ReportRelayout(state, phases, children);
}
BENCHMARK(ToolkitWindow)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterPlain() {
  static bool registered = false;
  if (registered) return;
  WNDCLASSA wc{};
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = "BenchPlain";
  RegisterClassA(&wc);
  registered = true;
}

// The platform's window with plain children in the toolkit's layout; the
// panels and their children in order in windows.
HWND MakePlain(int panels, std::vector<HWND> *windows, RECT *outer) {
  *outer = RECT{0, 0, ClientW(panels), ClientH(panels)};
  AdjustWindowRectEx(outer, WS_OVERLAPPEDWINDOW, FALSE, 0);
  HWND top = CreateWindowExA(0, "BenchPlain", "Bench", WS_OVERLAPPEDWINDOW, 0, 0, outer->right - outer->left,
                             outer->bottom - outer->top, nullptr, nullptr, nullptr, nullptr);
  for (int p = 0; p < panels; ++p) {
    const RECT pb = PanelBox(p);
    HWND panel = CreateWindowExA(0, "BenchPlain", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, pb.left, pb.top,
                                 pb.right - pb.left, pb.bottom - pb.top, top, nullptr, nullptr, nullptr);
    windows->push_back(panel);
    for (int c = 0; c < kButtons + kAreas; ++c) {
      const RECT cb = ChildBox(c);
      windows->push_back(CreateWindowExA(0, c < kButtons ? "BUTTON" : "BenchPlain", c < kButtons ? "B" : "A",
                                         WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | (c < kButtons ? BS_PUSHBUTTON : 0),
                                         cb.left, cb.top, cb.right - cb.left, cb.bottom - cb.top, panel, nullptr,
                                         nullptr, nullptr));
    }
  }
  return top;
}

// A box scaled from its parent's old size to the new one, rounded as the
// toolkit rounds.
RECT Scaled(const RECT &box, SIZE from, SIZE to) {
  const float rx = static_cast<float>(to.cx) / static_cast<float>(from.cx);
  const float ry = static_cast<float>(to.cy) / static_cast<float>(from.cy);
  auto round = [](float v) { return static_cast<LONG>(v + 0.5f); };
  return RECT{round(box.left * rx), round(box.top * ry), round(box.right * rx), round(box.bottom * ry)};
}

// Moves the plain children (panels from the window's size, their children
// from the panel's) to their scaled places for the step, each without
// repainting, then invalidates the window once.
void MoveInOneBatch(HWND top, const std::vector<HWND> &windows, int panels, int step) {
  const SIZE base{ClientW(panels), ClientH(panels)};
  const SIZE size = StepSize(panels, step);
  size_t w = 0;
  for (int p = 0; p < panels; ++p) {
    const RECT pb = Scaled(PanelBox(p), base, size);
    SetWindowPos(windows[w++], nullptr, pb.left, pb.top, pb.right - pb.left, pb.bottom - pb.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    const RECT unscaled = PanelBox(p);
    const SIZE from{unscaled.right - unscaled.left, unscaled.bottom - unscaled.top};
    const SIZE to{pb.right - pb.left, pb.bottom - pb.top};
    for (int c = 0; c < kButtons + kAreas; ++c) {
      const RECT cb = Scaled(ChildBox(c), from, to);
      SetWindowPos(windows[w++], nullptr, cb.left, cb.top, cb.right - cb.left, cb.bottom - cb.top,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
  }
  RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

[[gnu::noinline]] void RelayPlain(HWND top, const RECT &outer, const std::vector<HWND> &windows, int panels,
                                  bool moved) {
  for (int step = 1; step <= kSteps; ++step) {
    SetWindowPos(top, nullptr, 0, 0, outer.right - outer.left + 40 * step, outer.bottom - outer.top + 30 * step,
                 SWP_NOMOVE | SWP_NOZORDER);
    if (moved) MoveInOneBatch(top, windows, panels, step);
    Pump();
  }
}

// The plain window grown in steps; with moved, its children follow in one
// batch per step, else they stay where they are.
void PlainRelayout(benchmark::State &state, bool moved) {
  const int children = static_cast<int>(state.range(0));
  const int panels = children / kPerPanel;
  Setup();
  RegisterPlain();
  Phases phases;
  for (auto _ : state) {
    phases.Lap();
    std::vector<HWND> windows;
    RECT outer{};
    HWND top = MakePlain(panels, &windows, &outer);
    ShowWindow(top, SW_SHOW);
    Pump();
    phases.made += phases.Lap();
    RelayPlain(top, outer, windows, panels, moved);
    phases.relaid += phases.Lap();
    DestroyWindow(top);
    Pump();
    phases.destroyed += phases.Lap();
  }
  ReportRelayout(state, phases, children);
}

void PlainWindow(benchmark::State &state) { PlainRelayout(state, false); }
BENCHMARK(PlainWindow)->Arg(1000)->Unit(benchmark::kMillisecond);

void PlainBatchMove(benchmark::State &state) { PlainRelayout(state, true); }
BENCHMARK(PlainBatchMove)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
