// A shown list box of 100,000 rows x 3 columns on the headless screen,
// generated from its description: filled through the list-item interface
// (the rows made at once, then every cell written by position), paged from
// the top to the bottom with each page painted, every cell selected, and
// walked with GoSelFirst/GoSelNext. Each phase reports rows per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/plat.h"
#include "platform/winuser.h"
#include "pontal/db/database.h"
#include "pontal/db/uiinit.h"
#include "pontal/uiapi.h"
#include "pontal/uilist.h"

namespace {

constexpr int32_t kRows = 100000, kColumns = 3;

constexpr const char kRes[] =
    ";; Version 1; File Type 1;\n"
    "WINDOW (nam=\"MAIN\", oid=1, lab=1, rbx=40, rby=40, rbw=400, rbh=420, dec=63);\n{\n"
    "  LIST_BOX (nam=\"MAIN_LIST\", oid=2, col=3, sel=1, hvf=4, rht=20, rbx=10, rby=10, rbw=360, "
    "rbh=382);\n}\n";
constexpr const char kTxt[] = ";; Version 1;\nid= 1, lab= \"Main\";\n";

int32_t g_list = 0;
std::string g_texts;
std::vector<int32_t> g_positions;

void Pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

// A new list box, shown and empty.
int32_t Setup() {
  static int32_t window = 0;
  if (window == 0) {
    plat_setting_set("SCREEN", "headless");
    UI_uiapi_InitEnv();
    const ResMemoryPair pair{kRes, sizeof kRes - 1, kTxt, sizeof kTxt - 1, false};
    const int32_t rf = UIP_LoadResourceMemory(1, "lists", &pair);
    window = UI_uiapi_FindWinById(rf, 1);
    UI_uiapi_InitWindow(window);
    UI_uiapi_MapObject(window);
    g_list = UI_uiapi_FindObjectByWin(window, 2);
    for (int32_t r = 1; r <= kRows; ++r)
      for (int32_t c = 1; c <= kColumns; ++c) {
        g_texts += "row " + std::to_string(r) + " col " + std::to_string(c);
        g_texts += '\0';
        g_positions.push_back(r);
        g_positions.push_back(c);
      }
  }
  UI_uiapi_ListDeleteItems(g_list, 0, 0, nullptr);
  Pump();
  return g_list;
}

void Fill(int32_t list) {
  UI_uiapi_LBoxAppendRows(list, kRows);
  UI_uiapi_ListAddItemsData(list, g_texts.data(), nullptr, kRows * kColumns, 0, 3, g_positions.data());
  Pump();
}

void BM_Fill(benchmark::State &state) {
  for (auto _ : state) {
    state.PauseTiming();
    const int32_t list = Setup();
    state.ResumeTiming();
    Fill(list);
    if (UI_uiapi_LBoxUsedRows(list) != kRows) state.SkipWithError("rows missing");
  }
  state.counters["rows/s"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PageToBottom(benchmark::State &state) {
  const int32_t list = Setup();
  Fill(list);
  HWND native = static_cast<HWND>(DbRecord(1, static_cast<Entno>(list))->handle);
  for (auto _ : state) {
    UI_uiapi_LBoxSetTopLeft(list, 1, 1);
    int32_t pages = 0;
    for (int32_t before = -1, top = 1; top != before; ++pages) {
      before = top;
      int32_t range[4] = {};
      UI_uiapi_LBoxGetViewRange(list, range);
      SendMessageA(GetWindow(native, GW_CHILD), WM_VSCROLL, SB_PAGEDOWN, 0);
      Pump();
      UI_uiapi_LBoxGetViewRange(list, range);
      top = range[0];
    }
    benchmark::DoNotOptimize(pages);
  }
  state.counters["rows/s"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SelectAll(benchmark::State &state) {
  const int32_t list = Setup();
  Fill(list);
  for (auto _ : state) {
    UI_uiapi_LBoxSelectAll(list, 1);
    state.PauseTiming();
    UI_uiapi_LBoxSelectAll(list, 0);
    state.ResumeTiming();
  }
  state.counters["rows/s"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SelectionWalk(benchmark::State &state) {
  const int32_t list = Setup();
  Fill(list);
  UI_uiapi_LBoxSelectAll(list, 1);
  for (auto _ : state) {
    int32_t cells = 0;
    for (int32_t more = UI_uiapi_LBoxGoSelFirst(list); more == 1; more = UI_uiapi_LBoxGoSelNext(list))
      ++cells;
    if (cells != kRows * kColumns) state.SkipWithError("cells missing");
  }
  state.counters["rows/s"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_Fill)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PageToBottom)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SelectAll)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SelectionWalk)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
