// Events dispatched to a registered handler per second through the whole
// road: input (injected as hardware input, or posted) -> UI_uiapi_EventHandler
// -> dispatch -> the object's window procedure -> handler fired into an event
// frame of its own. The last handler of a batch hands back word 0 = 128,
// which ends the loop.
#include <benchmark/benchmark.h>

#include "platform/plat.h"
#include "platform/winuser.h"
#include "pontal/api/uievent.h"
#include "pontal/api/uihandler.h"
#include "pontal/db/database.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/uiapi.h"
#include "pontal/uiheap.h"

namespace {

constexpr int kBatch = 1000;

Entno g_object = 0;
int64_t g_calls = 0;
int64_t g_end_at = 0;

void pointer_words(EventRecord *record, void *context) {
  const LPARAM lp = *static_cast<LPARAM *>(context);
  record->word[UI_EVW_X] = static_cast<uintptr_t>(static_cast<intptr_t>(static_cast<int16_t>(lp & 0xFFFF)));
  record->word[UI_EVW_Y] = static_cast<uintptr_t>(static_cast<intptr_t>(static_cast<int16_t>(lp >> 16)));
}

// Stands in for the notify procedure of the object's window: a button press
// fires the button-down handler.
LRESULT CALLBACK object_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_LBUTTONDOWN) {
    UIP_FireEventHandler(1, g_object, UI_CB_BUTTON_DOWN, UI_EV_BUTTON_DOWN, pointer_words, nullptr, &lp);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

int32_t count_press(uint32_t, EventRecord *record, uintptr_t) {
  if (++g_calls == g_end_at) record->word[UI_EVW_RETURN_MASK] = 128;
  return 0;
}

HWND setup() {
  static HWND hwnd = nullptr;
  if (hwnd != nullptr) return hwnd;
  plat_setting_set("SCREEN", "headless");
  WNDCLASSA wc{};
  wc.lpfnWndProc = object_proc;
  wc.lpszClassName = "BenchObject";
  RegisterClassA(&wc);
  AllocEntDB(1);
  UIP_uiapi_push_global_event();
  UIP_uiapi_push_modality(0);
  auto *rec = static_cast<DrawAreaRec *>(UI_HeapAlloc(sizeof(DrawAreaRec)));
  g_object = DbLogEntity(1, KIND_DRAWAREA, 0, 0, 0, rec);
  hwnd = CreateWindowExA(0, "BenchObject", "", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, nullptr, nullptr,
                         nullptr, nullptr);
  DbRecord(1, g_object)->handle = hwnd;
  UI_uiapi_RegisterEventHandler(g_object, UI_CB_BUTTON_DOWN, count_press, 0);
  UI_uiapi_EventUpdate();
  return hwnd;
}

void run_batch() {
  EventRecord out;
  UI_uiapi_EventHandler(128, &out);
  benchmark::DoNotOptimize(out.word[UI_EVW_OBJECT]);
}

// Clicks injected as hardware input: routed by hit-testing (WM_NCHITTEST,
// WM_SETCURSOR, WM_MOUSEACTIVATE), then press and release dispatched.
void BM_InjectedClickToHandler(benchmark::State &state) {
  setup();
  plat_inject_mouse_move(150, 150);
  for (auto _ : state) {
    g_end_at = g_calls + kBatch;
    for (int i = 0; i < kBatch; ++i) {
      plat_inject_button(PLAT_BUTTON_LEFT, TRUE);
      plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
    }
    run_batch();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_InjectedClickToHandler)->Unit(benchmark::kMillisecond);

// Button presses posted to the window: the loop, dispatch and firing alone.
void BM_PostedPressToHandler(benchmark::State &state) {
  HWND hwnd = setup();
  for (auto _ : state) {
    g_end_at = g_calls + kBatch;
    for (int i = 0; i < kBatch; ++i) PostMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, (30 << 16) | 20);
    run_batch();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_PostedPressToHandler)->Unit(benchmark::kMillisecond);

}  // namespace
