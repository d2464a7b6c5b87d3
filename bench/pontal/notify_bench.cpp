// Clicks per second through the whole road of one user action on a
// generated window: input injected as hardware input -> UI_uiapi_EventHandler
// -> dispatch -> the text button's class procedure with its three phases
// around ExecTButNfy (pre-event, button down and up with the window's
// events first) -> WM_COMMAND to the window -> 4028 back to the button ->
// the activation handler (kind 1, type 12). The window and the button have
// button handlers too, as the road gives them their events. The last
// activation of a batch hands back word 0 = 128, which ends the loop.
//
// bench/pontal/event_dispatch_bench.cpp measures the same loop with a
// stand-in procedure that fires one handler per press.
#include <benchmark/benchmark.h>

#include "platform/plat.h"
#include "platform/winuser.h"
#include "pontal/db/database.h"
#include "pontal/start/uiinit.h"
#include "pontal/uiapi.h"

namespace {

constexpr int kBatch = 1000;

constexpr const char kRes[] =
    ";; Version 1; File Type 1;\n"
    "WINDOW (nam=\"MAIN\", oid=1, lab=1, rbx=40, rby=40, rbw=300, rbh=200, dec=63);\n{\n"
    "  TEXT_BUTTON (nam=\"MAIN_OK\", oid=2, lab=2, rbx=20, rby=20, rbw=100, rbh=30);\n}\n";
constexpr const char kTxt[] = ";; Version 1;\nid= 1, lab= \"Main\";\nid= 2, lab= \"OK\";\n";

int64_t g_activations = 0;
int64_t g_end_at = 0;
int64_t g_button_events = 0;

int32_t Activated(uint32_t, EventRecord *record, uintptr_t) {
  if (++g_activations == g_end_at) record->word[UI_EVW_RETURN_MASK] = 128;
  return 0;
}

int32_t ButtonEvent(uint32_t, EventRecord *, uintptr_t) {
  ++g_button_events;
  return 0;
}

// The button's centre on the screen.
POINT Setup() {
  static POINT centre{-1, -1};
  if (centre.x >= 0) return centre;
  plat_setting_set("SCREEN", "headless");
  UI_uiapi_InitEnv();
  const ResMemoryPair pair{kRes, sizeof kRes - 1, kTxt, sizeof kTxt - 1, false};
  const int32_t rf = UIP_LoadResourceMemory(1, "road", &pair);
  const int32_t window = UI_uiapi_FindWinById(rf, 1);
  UI_uiapi_InitWindow(window);
  UI_uiapi_MapObject(window);
  const int32_t button = UI_uiapi_FindObjectByWin(window, 2);
  UI_uiapi_RegisterEventHandler(button, UI_CB_ACTIVATE, Activated, 0);
  for (int32_t object : {window, button})
    for (uint32_t kind : {UI_CB_BUTTON_DOWN, UI_CB_BUTTON_UP})
      UI_uiapi_RegisterEventHandler(object, kind, ButtonEvent, 0);
  UI_uiapi_EventUpdate();
  HWND native = static_cast<HWND>(DbRecord(1, static_cast<Entno>(button))->handle);
  POINT p{50, 15};
  ClientToScreen(native, &p);
  centre = p;
  return centre;
}

void BM_InjectedClickOnAGeneratedButton(benchmark::State &state) {
  const POINT at = Setup();
  plat_inject_mouse_move(at.x, at.y);
  for (auto _ : state) {
    g_end_at = g_activations + kBatch;
    for (int i = 0; i < kBatch; ++i) {
      plat_inject_button(PLAT_BUTTON_LEFT, TRUE);
      plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
    }
    EventRecord out;
    UI_uiapi_EventHandler(128, &out);
    benchmark::DoNotOptimize(out.word[UI_EVW_OBJECT]);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  state.counters["button events per click"] =
      static_cast<double>(g_button_events) / static_cast<double>(g_activations > 0 ? g_activations : 1);
}
BENCHMARK(BM_InjectedClickOnAGeneratedButton)->Unit(benchmark::kMillisecond);

}  // namespace
