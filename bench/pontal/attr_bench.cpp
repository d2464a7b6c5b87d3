// The id-list attribute interface against the accessors it dispatches to:
// round trips per second (one UI_uiapi_SetValues and one UI_uiapi_GetValues
// of a single pair) for each id of the application's main road, on an
// object without native window and on one the back end made, each beside
// the same set and get through the accessors directly; and one list of 256
// pairs against the 256 accessor calls it stands for.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <string>

#include "platform/plat.h"
#include "pontal/db/database.h"
#include "pontal/start/uiinit.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/uiapi.h"
#include "pontal/win32/w32panel.h"
#include "pontal/win32/w32window.h"

namespace {

constexpr const char kRes[] =
    ";; Version 1; File Type 1;\n"
    "WINDOW (nam=\"W1\", oid=1, lab=1, rbw=300, rbh=200);\n{\n"
    "  TEXT_AREA (nam=\"W1_TA1\", oid=2, lab=2, rbx=10, rby=10, rbw=100, rbh=20);\n"
    "  TEXT_EDIT (nam=\"W1_TE1\", oid=3, str=\"text\");\n}\n"
    "WINDOW (nam=\"W2\", oid=2, lab=1, rbw=300, rbh=200);\n{\n"
    "  TEXT_AREA (nam=\"W2_TA1\", oid=2, lab=2, rbx=10, rby=10, rbw=100, rbh=20);\n}\n";
constexpr const char kTxt[] = ";; Version 1;\nid= 1, lab= \"Window\";\nid= 2, lab= \"Area\";\n";

// Objects: [0] without native window, [1] with one.
struct Objects {
  int32_t window[2];
  int32_t area[2];
  int32_t edit;
};

HWND Give(int32_t object, HWND native) {
  DbRecord(1, static_cast<Entno>(object))->handle = native;
  return native;
}

const Objects &Setup() {
  static Objects o{};
  static bool done = false;
  if (done) return o;
  done = true;
  plat_setting_set("SCREEN", "headless");
  UI_uiapi_InitEnv();
  const ResMemoryPair pair{kRes, sizeof kRes - 1, kTxt, sizeof kTxt - 1, false};
  const int32_t rf = UIP_LoadResourceMemory(1, "bench", &pair);
  for (int g = 0; g < 2; ++g) {
    o.window[g] = UI_uiapi_FindWinById(rf, g + 1);
    o.area[g] = UI_uiapi_FindObjectByWin(o.window[g], 2);
  }
  o.edit = UI_uiapi_FindObjectByWin(o.window[0], 3);
  const uint32_t data[2] = {static_cast<uint32_t>(o.window[1]), 1};
  HWND frame = Give(o.window[1], UIP_win32_CreateWindow(nullptr, data, 50, 50, 300, 200, nullptr, "W", 0, 0, 0, 0,
                                                          nullptr));
  const uint32_t areaData[2] = {static_cast<uint32_t>(o.area[1]), 1};
  Give(o.area[1], UIP_win32_CreateTArea(frame, areaData, 10, 10, 100, 20, nullptr, "Area"));
  return o;
}

const int32_t kBox[4] = {20, 30, 240, 160};
int32_t gBoxOut[4];
char gText[UI_ATTR_TEXT_MAX];
int32_t gInt;
char *gPtr;

// One main-road id: its object and value, and the accessor calls it stands
// for.
struct RoadId {
  uint32_t id;
  bool area;                // on the text area (else the window)
  uintptr_t value;          // set value; 0 for a get-only id
  uintptr_t out;            // receiving address
  void (*direct)(int32_t object);
};

const RoadId kRoad[] = {
    {513, false, 7, reinterpret_cast<uintptr_t>(&gInt),
     [](int32_t o) {
       DbRecord(1, static_cast<Entno>(o))->objectId = 7;
       gInt = static_cast<int32_t>(DbRecord(1, static_cast<Entno>(o))->objectId);
     }},
    {516, false, 1, reinterpret_cast<uintptr_t>(&gInt),
     [](int32_t o) {
       SetEnabled(1, o, 1);
       GetEnabled(1, o, &gInt);
     }},
    {518, false, 0, reinterpret_cast<uintptr_t>(&gInt),
     [](int32_t o) {
       SetVisibility(1, o, 0);
       GetVisibility(1, o, &gInt);
     }},
    {519, false, reinterpret_cast<uintptr_t>(kBox), reinterpret_cast<uintptr_t>(gBoxOut),
     [](int32_t o) {
       SetResbox(1, o, kBox);
       GetResbox(1, o, 519, gBoxOut);
     }},
    {520, false, reinterpret_cast<uintptr_t>("Title"), reinterpret_cast<uintptr_t>(gText),
     [](int32_t o) {
       SetLabel(1, o, UI_LABEL_WINDOW, "Title");
       GetLabel(1, o, UI_LABEL_WINDOW, gText);
     }},
    {522, false, 5, reinterpret_cast<uintptr_t>(&gInt),
     [](int32_t o) {
       SetColor(1, o, UI_COLOR_FG, 5);
       GetColor(1, o, UI_COLOR_FG, &gInt);
     }},
    {527, true, 4, reinterpret_cast<uintptr_t>(&gInt),
     [](int32_t o) {
       SetJustif(1, o, 4);
       GetJustif(1, o, &gInt);
     }},
    {773, false, 0, reinterpret_cast<uintptr_t>(&gInt), [](int32_t o) { GetWindowState(1, o, &gInt); }},
    {1793, false, reinterpret_cast<uintptr_t>("text"), reinterpret_cast<uintptr_t>(&gPtr),
     [](int32_t o) {
       SetTextValue(1, o, "text");
       GetTextValue(1, o, &gPtr);
     }},
};

int32_t ObjectOf(const RoadId &r, int generated) {
  const Objects &o = Setup();
  if (r.id == 1793) return o.edit;  // text edits are not generated here
  return r.area ? o.area[generated] : o.window[generated];
}

void BM_IdList(benchmark::State &state) {
  const RoadId &r = kRoad[state.range(0)];
  const int32_t object = ObjectOf(r, static_cast<int>(state.range(1)));
  AttributeArg set{r.id, r.value};
  AttributeArg get{r.id, r.out};
  for (auto _ : state) {
    if (r.value != 0 || r.id != 773) UI_uiapi_SetValues(static_cast<uint32_t>(object), 1, &set);
    benchmark::DoNotOptimize(UI_uiapi_GetValues(static_cast<uint32_t>(object), 1, &get));
  }
  state.SetLabel(std::to_string(r.id) + (state.range(1) != 0 ? " generated" : " not generated"));
  state.SetItemsProcessed(state.iterations());
}

void BM_Direct(benchmark::State &state) {
  const RoadId &r = kRoad[state.range(0)];
  const int32_t object = ObjectOf(r, static_cast<int>(state.range(1)));
  for (auto _ : state) {
    r.direct(object);
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::to_string(r.id) + (state.range(1) != 0 ? " generated" : " not generated"));
  state.SetItemsProcessed(state.iterations());
}

void RoadArgs(benchmark::internal::Benchmark *b) {
  for (int i = 0; i < static_cast<int>(std::size(kRoad)); ++i)
    for (int g = 0; g < (kRoad[i].id == 1793 ? 1 : 2); ++g) b->Args({i, g});
}

// 256 pairs of the main road's settable ids on the generated window against
// the same 256 accessor calls.
constexpr uint32_t kListIds[] = {513, 516, 518, 519, 520, 522};

void BM_List256(benchmark::State &state) {
  const int32_t object = Setup().window[1];
  std::array<AttributeArg, 256> pairs{};
  for (size_t i = 0; i < pairs.size(); ++i) {
    const uint32_t id = kListIds[i % std::size(kListIds)];
    for (const RoadId &r : kRoad)
      if (r.id == id) pairs[i] = AttributeArg{id, r.value};
  }
  for (auto _ : state) benchmark::DoNotOptimize(UI_uiapi_SetValues(static_cast<uint32_t>(object), 256, pairs.data()));
  state.SetItemsProcessed(state.iterations() * 256);
}

void BM_Direct256(benchmark::State &state) {
  const int32_t object = Setup().window[1];
  for (auto _ : state) {
    for (int i = 0; i < 256; ++i) {
      switch (kListIds[i % std::size(kListIds)]) {
        case 513: DbRecord(1, static_cast<Entno>(object))->objectId = 7; break;
        case 516: SetEnabled(1, object, 1); break;
        case 518: SetVisibility(1, object, 0); break;
        case 519: SetResbox(1, object, kBox); break;
        case 520: SetLabel(1, object, UI_LABEL_WINDOW, "Title"); break;
        default: SetColor(1, object, UI_COLOR_FG, 5); break;
      }
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 256);
}

BENCHMARK(BM_IdList)->Apply(RoadArgs);
BENCHMARK(BM_Direct)->Apply(RoadArgs);
BENCHMARK(BM_List256);
BENCHMARK(BM_Direct256);

}  // namespace
