// A floating toolbar of 200 buttons and separators (a separator after every
// fifth button) resized as a user drags its frame: WM_SIZING through 100
// widths from its left edge and 100 heights from its top edge (each height
// a search of up to 127 trial widths), each step applied to the window and
// repainted until the paint reached the screen (UpdateWindow on the
// headless screen, which presents what a paint drew). Beside it, the layout
// routine alone on the same items for the same proposals. Counters: steps
// per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "platform/plat.h"
#include "platform/winuser.h"
#include "pontal/db/database.h"
#include "pontal/uiapi.h"
#include "pontal/uiobject.h"
#include "pontal/uitbar.h"
#include "pontal/win32/w32tbar.h"

namespace {

constexpr int kItems = 200;
constexpr uint32_t kFloating = 4;

struct Fixture {
  HWND bar = nullptr;
  HMenuItem *tree = nullptr;
  bool ok = false;
};

HMenuItem *MakeItems() {
  HMenuItem *head = nullptr, *last = nullptr;
  for (int i = 0; i < kItems; ++i) {
    HMenuItem n{};
    std::snprintf(n.label, sizeof n.label, "b%d", i);
    n.enabled = 1;
    n.type = i % 6 == 5 ? 3 : 0;
    HMenuItem *made = last == nullptr ? UI_uiapi_AddHMenuItem(nullptr, &n, 0) : UI_uiapi_AddHMenuItem(&last, &n, 0);
    if (head == nullptr) head = made;
    last = made;
  }
  return head;
}

Fixture &Setup() {
  static Fixture f;
  if (f.bar != nullptr || f.ok) return f;
  f.ok = true;
  if (plat_setting_get("SCREEN", nullptr) == nullptr) plat_setting_set("SCREEN", "headless");
  if (UI_uiapi_InitEnv() != 0) return f;
  UI_uiapi_SetResourceSearchPath(PONTAL_BENCH_DATA, "american");
  const int32_t rf = UI_uiapi_LoadResourceFile("tbars");
  const int32_t w = UI_uiapi_FindWinById(rf, 1);
  if (rf <= 0 || UI_uiapi_InitWindow(w) != 0) return f;
  UI_uiapi_MapObject(w);
  f.tree = MakeItems();
  const ToolbarData data{kFloating, "Bench", 24, 24, f.tree};
  const int32_t id = UI_uiapi_CreateToolbar(w, 100, 100, 400, 0, &data);
  if (id <= 0) return f;
  UI_uiapi_MapObject(id);
  f.bar = static_cast<HWND>(DbRecord(1, static_cast<Entno>(id))->handle);
  UI_uiapi_EventUpdate();
  return f;
}

// One proposal of the drag: step i of 200, the first 100 widths from the
// left edge, then 100 heights from the top edge.
RECT Proposal(int i, WPARAM *edge) {
  if (i < 100) {
    *edge = WMSZ_LEFT;
    return RECT{500 - (60 + i * 8), 100, 500, 400};
  }
  *edge = WMSZ_TOP;
  return RECT{100, 700 - (60 + (i - 100) * 6), 400, 700};
}

void BM_ToolbarResizedAndRepainted(benchmark::State &state) {
  Fixture &f = Setup();
  if (f.bar == nullptr) {
    state.SkipWithError("no toolbar");
    return;
  }
  int i = 0;
  for (auto _ : state) {
    WPARAM edge = 0;
    RECT r = Proposal(i, &edge);
    i = (i + 1) % 200;
    SendMessageA(f.bar, WM_SIZING, edge, reinterpret_cast<LPARAM>(&r));
    SetWindowPos(f.bar, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    UI_uiapi_EventUpdate();
    UpdateWindow(f.bar);
  }
  state.counters["steps_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ToolbarResizedAndRepainted)->Unit(benchmark::kMicrosecond);

void BM_ToolbarLayoutAlone(benchmark::State &state) {
  Fixture &f = Setup();
  if (f.bar == nullptr) {
    state.SkipWithError("no toolbar");
    return;
  }
  const auto style = static_cast<uint32_t>(GetWindowLongA(f.bar, GWL_STYLE));
  const auto exStyle = static_cast<uint32_t>(GetWindowLongA(f.bar, GWL_EXSTYLE));
  std::vector<RECT> rects(kItems);
  int i = 0;
  for (auto _ : state) {
    WPARAM edge = 0;
    RECT r = Proposal(i, &edge);
    i = (i + 1) % 200;
    int32_t x = r.left, y = r.top, w = r.right - r.left, h = r.bottom - r.top;
    if (edge == WMSZ_LEFT) h = 0; else w = 0;
    UIP_win32_LayoutToolbar(nullptr, style, exStyle, kFloating, 24, 24, f.tree, 0, &x, &y, &w, &h, rects.data(), 1);
    benchmark::DoNotOptimize(w + h);
  }
  state.counters["steps_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ToolbarLayoutAlone)->Unit(benchmark::kMicrosecond);

}  // namespace
