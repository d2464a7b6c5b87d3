// Speed of the window layer's message paths and of window creation:
// messages sent per second, messages posted and fetched per second, and the
// time to create and destroy 10,000 child windows.
#include <benchmark/benchmark.h>

#include "platform/plat.h"
#include "platform/windows.h"
#include "platform/winuser.h"

namespace {

LRESULT CALLBACK bench_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_USER) return static_cast<LRESULT>(wp + 1);
  return DefWindowProcA(hwnd, msg, wp, lp);
}

HWND bench_window() {
  static HWND w = [] {
    plat_setting_set("SCREEN", "headless");
    WNDCLASSA wc{};
    wc.lpfnWndProc = bench_proc;
    wc.lpszClassName = "BenchWindow";
    RegisterClassA(&wc);
    return CreateWindowExA(0, "BenchWindow", "bench", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                           nullptr);
  }();
  return w;
}

void BM_SendMessage(benchmark::State &state) {
  HWND w = bench_window();
  WPARAM i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(SendMessageA(w, WM_USER, i++, 0));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendMessage);

void BM_PostFetchDispatch(benchmark::State &state) {
  HWND w = bench_window();
  MSG m;
  for (auto _ : state) {
    PostMessageA(w, WM_USER, 1, 0);
    PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);
    benchmark::DoNotOptimize(DispatchMessageA(&m));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PostFetchDispatch);

void BM_CreateDestroy10000Children(benchmark::State &state) {
  HWND parent = bench_window();
  std::vector<HWND> kids(10000);
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i)
      kids[static_cast<size_t>(i)] =
          CreateWindowExA(0, "BenchWindow", "", WS_CHILD | WS_VISIBLE, i % 300, i % 200, 20, 20, parent,
                          reinterpret_cast<HMENU>(static_cast<intptr_t>(i + 1)), nullptr, nullptr);
    for (HWND k : kids) DestroyWindow(k);
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_CreateDestroy10000Children)->Unit(benchmark::kMillisecond);

}  // namespace
