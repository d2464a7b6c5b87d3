// The event loop: its pass rules, the frames and the queue, the dispatch of a
// message (filter, key redirection), nested loops and WM_QUIT, the modal
// loop, EventUpdate and the modality stack with its help contexts.
#include <cstring>
#include <ctime>
#include <vector>

#include "pontal/api/uihelp.h"
#include "tests/pontal/api/eventtest.h"

using namespace evtest;

namespace {

bool quit_pending() {
  MSG m;
  return PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) && m.message == WM_QUIT;
}

// ---------------------------------------------------------------------------
// Pass rules. Each dispatched message fires the object's activate handler
// once per listed value; the handler stores the value in word 0 and the
// firing marks the record with a tag (10 * message + call, from 11).

struct Fired {
  uint32_t value;
  uint32_t tag;
};

void store_fired(EventRecord *record, void *context) {
  const auto *fired = static_cast<const Fired *>(context);
  record->word[UI_EVW_USER_WORD1] = fired->tag;
  record->word[UI_EVW_USER_WORD2] = fired->value;
}

bool g_exit_in_handler = false;

int32_t return_value_handler(uint32_t, EventRecord *record, uintptr_t) {
  record->word[UI_EVW_RETURN_MASK] = record->word[UI_EVW_USER_WORD2];
  if (g_exit_in_handler) UI_uiapi_ExitEnv();
  return 0;
}

enum class Ending { kNone, kExitInHandler, kQuit };

struct PassCase {
  const char *name;
  int32_t mask;
  std::vector<std::vector<uint32_t>> dispatches;
  Ending ending;
  uint32_t word0;      // of the returned record
  uint32_t tag;        // word 599 of the returned record
  bool sentinel_left;  // the loop ended without fetching the message posted last
};

const PassCase kPassCases[] = {
    {"MatchingReturnMaskEndsTheLoop", 128, {{128}}, Ending::kNone, 128, 11, true},
    {"TakenEventThatDoesNotMatchIsDropped", 128, {{64}, {128}}, Ending::kNone, 128, 21, true},
    {"SecondCopyIsTakenWithoutWaitingForAMessage", 128, {{64, 128}}, Ending::kNone, 128, 12, true},
    {"NegativeMaskWithNothingWaitingReturnsAtOnce", -1, {}, Ending::kNone, UI_EVENT_NONE, 0xABAB, false},
    {"NegativeMaskDispatchesAWaitingMessage", static_cast<int32_t>(0x80000040), {{64}}, Ending::kNone, 64, 11,
     false},
    {"ExitFlagEndsTheLoopAfterThePass", 128, {{0}}, Ending::kExitInHandler, 0, 0, true},
    {"QuitEndsTheLoopWithTheLastTakenEvent", 128, {{64}}, Ending::kQuit, 64, 11, false},
    {"ZeroMaskMatchesNothing", 0, {{128}, {32}}, Ending::kQuit, 32, 21, false},
};

void PrintTo(const PassCase &c, std::ostream *os) { *os << c.name; }

class PassRules : public EventTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(PassRules, EndOfTheLoop) {
  const PassCase &c = GetParam();
  const Entno object = object_with_window();
  HWND hwnd = window_of(object);
  ASSERT_EQ(UI_uiapi_RegisterEventHandler(object, UI_CB_ACTIVATE, return_value_handler, 5), 0);
  g_exit_in_handler = c.ending == Ending::kExitInHandler;
  for (size_t i = 0; i < c.dispatches.size(); ++i) {
    std::vector<uint32_t> values = c.dispatches[i];
    post_call(hwnd, [object, values, i] {
      for (size_t j = 0; j < values.size(); ++j) {
        Fired fired{values[j], static_cast<uint32_t>(10 * (i + 1) + j + 1)};
        UIP_FireEventHandler(1, object, UI_CB_ACTIVATE, UI_EV_ACTIVATE, store_fired, nullptr, &fired);
      }
    });
  }
  constexpr UINT kSentinel = WM_APP + 9;
  on(hwnd, kSentinel, [](WPARAM, LPARAM) {});
  if (c.sentinel_left) PostMessageA(hwnd, kSentinel, 0, 0);
  if (c.ending == Ending::kQuit) PostQuitMessage(0);

  EventRecord out;
  for (uintptr_t &w : out.word) w = 0xABAB;
  const int32_t depth = UIP_EventFrameDepth();
  EXPECT_EQ(UI_uiapi_EventHandler(c.mask, &out), 0);
  EXPECT_EQ(out.word[UI_EVW_RETURN_MASK], c.word0);
  EXPECT_EQ(out.word[UI_EVW_USER_WORD1], c.tag);
  EXPECT_EQ(UIP_EventFrameDepth(), depth);
  EXPECT_EQ(UIP_QueuedEventCount(), 0u);
  MSG m;
  EXPECT_EQ(PeekMessageA(&m, nullptr, kSentinel, kSentinel, PM_NOREMOVE) != FALSE, c.sentinel_left);
}

INSTANTIATE_TEST_SUITE_P(EventHandler, PassRules, ::testing::ValuesIn(kPassCases),
                         [](const ::testing::TestParamInfo<PassCase> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------

EventRecord g_seen;

int32_t copy_and_end(uint32_t, EventRecord *record, uintptr_t) {
  record->word[UI_EVW_RETURN_MASK] = 128;
  g_seen = *record;
  return 0;
}

TEST_F(EventTest, ReturnedRecordIsTheHandlersRecordAsItReturned) {
  const Entno object = object_with_window(100, 100);
  ASSERT_EQ(UI_uiapi_RegisterEventHandler(object, UI_CB_BUTTON_DOWN, copy_and_end, 77), 0);
  plat_inject_click(130, 140, PLAT_BUTTON_LEFT);
  EventRecord out{};
  ASSERT_EQ(UI_uiapi_EventHandler(128, &out), 0);
  EXPECT_EQ(std::memcmp(&out, &g_seen, sizeof out), 0);
  EXPECT_EQ(out.word[UI_EVW_TYPE], static_cast<uintptr_t>(UI_EV_BUTTON_DOWN));
  EXPECT_EQ(out.word[UI_EVW_OBJECT], object);
  EXPECT_EQ(out.word[UI_EVW_CLIENT_DATA], 77u);
  EXPECT_EQ(static_cast<int32_t>(out.word[UI_EVW_X]), 30);
  EXPECT_EQ(static_cast<int32_t>(out.word[UI_EVW_Y]), 40);
  EXPECT_EQ(static_cast<int32_t>(out.word[UI_EVW_ROOT_X]), 130);
  EXPECT_EQ(static_cast<int32_t>(out.word[UI_EVW_ROOT_Y]), 140);
  EXPECT_NE(out.word[UI_EVW_TIME], 0u);
}

TEST(EventLoopBeforeFirstLoad, LoopFrameBecomesTheBaseFrameAndTheCallFails) {
  plat_setting_set("SCREEN", "headless");
  ASSERT_EQ(UIP_EventFrameDepth(), 0);
  PostQuitMessage(0);
  EventRecord out;
  out.word[UI_EVW_TYPE] = 99;
  EXPECT_EQ(UI_uiapi_EventHandler(128, &out), -1);
  EXPECT_EQ(out.word[UI_EVW_TYPE], 0u);  // copied out before the failed pop
  EXPECT_EQ(UIP_EventFrameDepth(), 1);
}

TEST(EventFrames, AtMost256AndTheBaseFrameIsNeverPopped) {
  ASSERT_EQ(UIP_uiapi_pop_global_event(), -1);  // nothing pushed
  for (int i = 0; i < 256; ++i) ASSERT_EQ(UIP_uiapi_push_global_event(), 0) << i;
  EXPECT_EQ(UIP_uiapi_push_global_event(), -1);
  EXPECT_EQ(UIP_EventFrameDepth(), 256);
  EXPECT_EQ(UI_uiapi_EventHandler(128, nullptr), -1);
  EXPECT_EQ(UIP_EventFrameDepth(), 256);
  for (int i = 0; i < 255; ++i) ASSERT_EQ(UIP_uiapi_pop_global_event(), 0) << i;
  EventRecord *base = UIP_CurrentEventFrame();
  EXPECT_EQ(UIP_uiapi_pop_global_event(), -1);
  EXPECT_EQ(UIP_CurrentEventFrame(), base);
  EXPECT_EQ(UIP_EventFrameDepth(), 1);
}

TEST(EventFrames, EachDepthKeepsItsFrameAndAPushZeroesIt) {
  ASSERT_EQ(UIP_uiapi_push_global_event(), 0);
  ASSERT_EQ(UIP_uiapi_push_global_event(), 0);
  EventRecord *second = UIP_CurrentEventFrame();
  second->word[100] = 7;
  ASSERT_EQ(UIP_uiapi_pop_global_event(), 0);
  EXPECT_NE(UIP_CurrentEventFrame(), second);
  ASSERT_EQ(UIP_uiapi_push_global_event(), 0);
  EXPECT_EQ(UIP_CurrentEventFrame(), second);
  EXPECT_EQ(second->word[100], 0u);
}

// A failing allocator that lets `budget` allocations through first.
int g_budget = 0;
void *failing_alloc(size_t size) { return g_budget-- > 0 ? UI_HeapAlloc(size) : nullptr; }

TEST(EventFrames, PushFailsWhenTheFrameCannotBeAllocated) {
  g_budget = 1;
  UIP_SetEventAllocator(failing_alloc);
  EXPECT_EQ(UIP_uiapi_push_global_event(), 0);
  EXPECT_EQ(UIP_uiapi_push_global_event(), -1);
  EXPECT_EQ(UIP_EventFrameDepth(), 1);
  UIP_SetEventAllocator(nullptr);
}

TEST(EventQueue, FirstInFirstOutAndCountedWhileItHolds) {
  EventRecord record{};
  for (uintptr_t i = 1; i <= 3; ++i) {
    record.word[1] = i;
    record.word[622] = i * 100;
    ASSERT_EQ(UIP_queue_event(&record), 1);
  }
  EXPECT_EQ(UIP_QueuedEventCount(), 3u);
  EventRecord taken{};
  for (uintptr_t i = 1; i <= 3; ++i) {
    ASSERT_EQ(UIP_dequeue_event(&taken), 1);
    EXPECT_EQ(taken.word[1], i);
    EXPECT_EQ(taken.word[622], i * 100);
  }
  EXPECT_EQ(UIP_dequeue_event(&taken), 0);
  EXPECT_EQ(UIP_QueuedEventCount(), 0u);
  // The queue works again after it ran empty.
  ASSERT_EQ(UIP_queue_event(&record), 1);
  ASSERT_EQ(UIP_dequeue_event(&taken), 1);
  EXPECT_EQ(taken.word[1], 3u);
}

TEST(EventQueue, AnAppendWithoutMemoryLeavesTheQueueAsItWas) {
  EventRecord record{};
  record.word[1] = 1;
  ASSERT_EQ(UIP_queue_event(&record), 1);
  g_budget = 0;
  UIP_SetEventAllocator(failing_alloc);
  record.word[1] = 2;
  EXPECT_EQ(UIP_queue_event(&record), 0);
  UIP_SetEventAllocator(nullptr);
  EXPECT_EQ(UIP_QueuedEventCount(), 1u);
  record.word[1] = 3;
  ASSERT_EQ(UIP_queue_event(&record), 1);
  EventRecord taken{};
  ASSERT_EQ(UIP_dequeue_event(&taken), 1);
  EXPECT_EQ(taken.word[1], 1u);
  ASSERT_EQ(UIP_dequeue_event(&taken), 1);
  EXPECT_EQ(taken.word[1], 3u);
}

// ---------------------------------------------------------------------------
// Depths seen by handlers and nested loops.

std::vector<int32_t> g_depths;

int32_t note_depth(uint32_t, EventRecord *, uintptr_t) {
  g_depths.push_back(UIP_EventFrameDepth());
  return 0;
}

TEST_F(EventTest, EveryHandlerAndEveryLoopHasAFrameOfItsOwn) {
  const Entno outer = object_with_window();
  const Entno inner = object_with_window(400, 100);
  ASSERT_EQ(UI_uiapi_RegisterEventHandler(inner, UI_CB_ACTIVATE, note_depth, 0), 0);
  post_call(window_of(outer), [&] {
    g_depths.push_back(UIP_EventFrameDepth());  // in the outer loop's dispatch
    post_fire(inner, UI_CB_ACTIVATE);
    PostQuitMessage(0);
    UI_uiapi_EventHandler(64, nullptr);  // nested loop: base, outer loop, nested loop
    g_depths.push_back(UIP_EventFrameDepth());
  });
  ASSERT_EQ(UI_uiapi_EventHandler(128, nullptr), 0);
  // The quit posted inside ended the nested loop and was handed on.
  EXPECT_EQ(g_depths, (std::vector<int32_t>{2, 4, 2}));
  EXPECT_EQ(UIP_EventFrameDepth(), 1);
}

TEST_F(EventTest, QuitInsideANestedLoopAlsoEndsTheOuterLoop) {
  const Entno object = object_with_window();
  int nested_result = 99;
  int after_nested = 0;
  post_call(window_of(object), [&] {
    post_call(window_of(object), [] { PostQuitMessage(7); });
    nested_result = UI_uiapi_EventHandler(64, nullptr);
    ++after_nested;
  });
  EXPECT_EQ(UI_uiapi_EventHandler(128, nullptr), 0);
  EXPECT_EQ(nested_result, 0);
  EXPECT_EQ(after_nested, 1);
  EXPECT_FALSE(quit_pending());  // the outer loop took the quit
}

TEST_F(EventTest, QuitInsideAModalLoopReachesTheOuterLoop) {
  const Entno object = object_with_window();
  const Entno modal = object_with_window(300, 300);
  bool modal_returned = false;
  post_call(window_of(object), [&] {
    post_call(window_of(modal), [] { PostQuitMessage(3); });
    UIP_win32_modal_event_loop(1, modal);
    modal_returned = true;
  });
  EXPECT_EQ(UI_uiapi_EventHandler(128, nullptr), 0);
  EXPECT_TRUE(modal_returned);
  EXPECT_TRUE(IsWindowVisible(window_of(modal)));
}

TEST_F(EventTest, QuitReachingTheOutermostLoopIsTaken) {
  PostQuitMessage(0);
  EXPECT_EQ(UI_uiapi_EventHandler(128, nullptr), 0);
  EXPECT_FALSE(quit_pending());
}

TEST_F(EventTest, ModalLoopEndsWhenItsWindowIsHiddenOrLosesItsNativeWindow) {
  const Entno modal = object_with_window();
  HWND hwnd = window_of(modal);
  int dispatched = 0;
  post_call(hwnd, [&] { ++dispatched; });
  post_call(hwnd, [&] { ShowWindow(hwnd, SW_HIDE); });
  post_call(hwnd, [&] { ++dispatched; });
  UIP_win32_modal_event_loop(1, modal);
  EXPECT_EQ(dispatched, 1);
  UI_uiapi_EventUpdate();  // what the modal loop left
  EXPECT_EQ(dispatched, 2);

  ShowWindow(hwnd, SW_SHOW);
  post_call(hwnd, [&] { DbRecord(1, modal)->handle = nullptr; });
  post_call(hwnd, [&] { ++dispatched; });
  UIP_win32_modal_event_loop(1, modal);
  EXPECT_EQ(dispatched, 2);
}

int32_t queue_128(uint32_t, EventRecord *record, uintptr_t) {
  record->word[UI_EVW_RETURN_MASK] = 128;
  record->word[UI_EVW_USER_WORD1] = 4242;
  return 0;
}

TEST_F(EventTest, EventQueuedInsideAModalLoopEndsTheOuterLoopAfterIt) {
  const Entno main_object = object_with_window();
  const Entno modal = object_with_window(300, 300);
  ASSERT_EQ(UI_uiapi_RegisterEventHandler(modal, UI_CB_ACTIVATE, queue_128, 0), 0);
  bool after_modal = false;
  post_call(window_of(main_object), [&] {
    post_fire(modal, UI_CB_ACTIVATE);
    post_call(window_of(modal), [&] {
      EXPECT_EQ(UIP_QueuedEventCount(), 1u);  // the modal loop takes nothing from the queue
      ShowWindow(window_of(modal), SW_HIDE);
    });
    UIP_win32_modal_event_loop(1, modal);
    after_modal = true;
  });
  EventRecord out{};
  EXPECT_EQ(UI_uiapi_EventHandler(128, &out), 0);
  EXPECT_TRUE(after_modal);
  EXPECT_EQ(out.word[UI_EVW_RETURN_MASK], 128u);
  EXPECT_EQ(out.word[UI_EVW_USER_WORD1], 4242u);
  EXPECT_EQ(out.word[UI_EVW_OBJECT], modal);
}

TEST_F(EventTest, ExitFlagEndsEveryRunningLoopInnermostFirst) {
  const Entno object = object_with_window();
  std::vector<int> order;
  post_call(window_of(object), [&] {
    post_call(window_of(object), [] { UI_uiapi_ExitEnv(); });
    UI_uiapi_EventHandler(64, nullptr);
    order.push_back(1);
  });
  UI_uiapi_EventHandler(128, nullptr);
  order.push_back(2);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

// ---------------------------------------------------------------------------
// Dispatch.

int32_t drop_key_down(struct tagMSG *message) { return message->message == WM_KEYDOWN ? 1 : 0; }

TEST_F(EventTest, FilterProcedureDropsMessagesBeforeTranslation) {
  const Entno object = object_with_window();
  HWND hwnd = window_of(object);
  SetFocus(hwnd);
  std::vector<UINT> seen;
  for (UINT msg : {WM_KEYDOWN, WM_KEYUP, WM_CHAR}) on(hwnd, msg, [&seen, msg](WPARAM, LPARAM) { seen.push_back(msg); });
  EXPECT_EQ(UI_uiapi_SetEventFilterProc(drop_key_down), nullptr);
  plat_inject_key('A', TRUE);
  plat_inject_key('A', FALSE);
  UI_uiapi_EventUpdate();
  EXPECT_EQ(seen, (std::vector<UINT>{WM_KEYUP}));  // no key down, so no character either
  EXPECT_EQ(UI_uiapi_SetEventFilterProc(nullptr), drop_key_down);
  seen.clear();
  plat_inject_key('A', TRUE);
  UI_uiapi_EventUpdate();
  EXPECT_EQ(seen, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR}));
}

TEST_F(EventTest, KeyRedirectWindowGetsEveryKeyMessageButNoMouseMessage) {
  const Entno focused = object_with_window(100, 100);
  const Entno redirect = object_with_window(400, 100);
  SetFocus(window_of(focused));
  std::vector<std::pair<HWND, UINT>> seen;
  for (Entno o : {focused, redirect})
    for (UINT msg : {WM_KEYDOWN, WM_CHAR, WM_LBUTTONDOWN}) {
      HWND h = window_of(o);
      on(h, msg, [&seen, h, msg](WPARAM, LPARAM) { seen.emplace_back(h, msg); });
    }
  UIP_uiapi_SetKeyRedirectWindow(window_of(redirect));
  plat_inject_key('B', TRUE);
  plat_inject_click(120, 120, PLAT_BUTTON_LEFT);
  UI_uiapi_EventUpdate();
  const std::vector<std::pair<HWND, UINT>> expected = {
      {window_of(redirect), WM_KEYDOWN}, {window_of(redirect), WM_CHAR}, {window_of(focused), WM_LBUTTONDOWN}};
  EXPECT_EQ(seen, expected);
  UIP_uiapi_SetKeyRedirectWindow(nullptr);
}

TEST_F(EventTest, EventUpdateDispatchesWhatWaitsAndLeavesTheQuitForTheLoop) {
  const Entno object = object_with_window();
  int calls = 0;
  post_call(window_of(object), [&] { ++calls; });
  post_call(window_of(object), [&] { ++calls; });
  PostQuitMessage(5);
  EXPECT_EQ(UI_uiapi_EventUpdate(), 0);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(UI_uiapi_EventUpdate(), 0);  // returns without waiting
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 5u);
}

TEST_F(EventTest, MainLoopDispatchesUntilQuit) {
  const Entno object = object_with_window();
  int calls = 0;
  post_call(window_of(object), [&] { ++calls; });
  post_call(window_of(object), [&] { PostQuitMessage(0); });
  EXPECT_EQ(Event_Main_Loop(), 0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(UIP_EventFrameDepth(), 1);
}

TEST_F(EventTest, SwitchesAreStoredAndReported) {
  EXPECT_EQ(UIP_uiapi_is_ignore_events_on(), 0);
  EXPECT_EQ(UI_uiapi_SetIgnoreEventsFlag(1), 0);
  EXPECT_EQ(UIP_uiapi_is_ignore_events_on(), 1);
  UI_uiapi_SetIgnoreEventsFlag(0);
  EXPECT_EQ(UIP_uiapi_is_ignore_events_on(), 0);
  EXPECT_EQ(UI_uiapi_SetMDITrackingFlag(1), 0);
  EXPECT_EQ(UIP_uiapi_is_mdi_tracking_on(), 1);
}

TEST_F(EventTest, FillingARecordReadsThePointerOnlyForKindsWithAWindowOfTheirOwn) {
  const Entno area = object_with_window(100, 100);
  const Entno item = dbtest::Add(1, KIND_MENUITEM);
  DbRecord(1, item)->handle = window_of(area);
  SetCursorPos(150, 170);
  EventRecord record;
  for (uintptr_t &w : record.word) w = 1;
  UIP_FillEventRecord(1, area, &record);
  EXPECT_EQ(static_cast<int32_t>(record.word[UI_EVW_X]), 50);
  EXPECT_EQ(static_cast<int32_t>(record.word[UI_EVW_Y]), 70);
  EXPECT_EQ(static_cast<int32_t>(record.word[UI_EVW_ROOT_X]), 150);
  EXPECT_EQ(static_cast<int32_t>(record.word[UI_EVW_ROOT_Y]), 170);
  EXPECT_NEAR(static_cast<double>(record.word[UI_EVW_TIME]), static_cast<double>(time(nullptr)), 5.0);
  EXPECT_EQ(record.word[1], 0u);
  UIP_FillEventRecord(1, item, &record);
  EXPECT_EQ(record.word[UI_EVW_X], 0u);
  EXPECT_EQ(record.word[UI_EVW_ROOT_X], 0u);
  SetCursorPos(40, 30);  // left of and above the window: negative client positions
  UIP_FillEventRecord(1, area, &record);
  EXPECT_EQ(static_cast<int32_t>(record.word[UI_EVW_X]), -60);
  EXPECT_EQ(static_cast<intptr_t>(record.word[UI_EVW_Y]), -70);  // stored sign-extended
}

// ---------------------------------------------------------------------------
// Modality levels and their help contexts.

TEST_F(EventTest, ModalityLevelsNestWithFreshHelpContexts) {
  EXPECT_EQ(UIP_ModalityDepth(), 1);
  EXPECT_EQ(UIP_CurrentModalWindow(), 0);
  UI_uiapi_SetHelpContext(UI_HELP_APPLICATION, 11);
  UI_uiapi_SetHelpContext(UI_HELP_FOCUS, 12);
  ASSERT_EQ(UIP_uiapi_push_modality(5), 0);
  EXPECT_EQ(UIP_CurrentModalWindow(), 5);
  uint32_t context = 99;
  UI_uiapi_GetHelpContext(UI_HELP_APPLICATION, &context);
  EXPECT_EQ(context, 0u);
  UI_uiapi_SetHelpContext(UI_HELP_POINTER, 31);
  EXPECT_EQ(UIP_uiapi_pop_modality(4), -1);  // not the current modal window
  ASSERT_EQ(UIP_uiapi_pop_modality(5), 0);
  EXPECT_EQ(UIP_CurrentModalWindow(), 0);
  UI_uiapi_GetHelpContext(UI_HELP_APPLICATION, &context);
  EXPECT_EQ(context, 11u);
  UI_uiapi_GetHelpContext(UI_HELP_POINTER, &context);
  EXPECT_EQ(context, 0u);
  EXPECT_EQ(UIP_uiapi_pop_modality(0), -1);  // the base level stays
  EXPECT_EQ(UIP_ModalityDepth(), 1);
}

TEST_F(EventTest, TheModalityStackHoldsAtMost256Levels) {
  for (int i = 1; i < 256; ++i) ASSERT_EQ(UIP_uiapi_push_modality(i), 0) << i;
  EXPECT_EQ(UIP_uiapi_push_modality(999), -1);
  EXPECT_EQ(UIP_ModalityDepth(), 256);
  EXPECT_EQ(UIP_HelpContextDepth(), 256);
  for (int i = 255; i >= 1; --i) ASSERT_EQ(UIP_uiapi_pop_modality(i), 0) << i;
  EXPECT_EQ(UIP_HelpContextDepth(), 1);
}

TEST(HelpContexts, SelectorsReadTheFirstNonzeroContextInOrder) {
  uint32_t context = 77;
  UI_uiapi_GetHelpContext(UI_HELP_APPLICATION, &context);
  EXPECT_EQ(context, 0u);  // no level yet
  ASSERT_EQ(UIP_uiapi_PushHelpContext(), 0);
  UI_uiapi_SetHelpContext(UI_HELP_POINTER, 4);
  UI_uiapi_GetHelpContext(UI_HELP_APPLICATION, &context);
  EXPECT_EQ(context, 4u);
  UI_uiapi_SetHelpContext(UI_HELP_FOCUS, 3);
  UI_uiapi_GetHelpContext(UI_HELP_APPLICATION, &context);
  EXPECT_EQ(context, 3u);
  UI_uiapi_SetHelpContext(UI_HELP_WINDOW, 2);
  UI_uiapi_GetHelpContext(UI_HELP_APPLICATION, &context);
  EXPECT_EQ(context, 2u);
  UI_uiapi_SetHelpContext(UI_HELP_APPLICATION, 1);
  UI_uiapi_GetHelpContext(UI_HELP_APPLICATION, &context);
  EXPECT_EQ(context, 1u);
  UI_uiapi_GetHelpContext(UI_HELP_FOCUS, &context);
  EXPECT_EQ(context, 3u);
  context = 50;
  UI_uiapi_GetHelpContext(UI_HELP_WINDOW, &context);  // not readable alone
  EXPECT_EQ(context, 50u);
  UI_uiapi_SetHelpContext(7, 9);
  EXPECT_EQ(UI_uiapi_GetHelpContext(UI_HELP_FOCUS, nullptr), 0);
  for (int i = 1; i < 512; ++i) ASSERT_EQ(UIP_uiapi_PushHelpContext(), 0) << i;
  EXPECT_EQ(UIP_uiapi_PushHelpContext(), -1);
  for (int i = 1; i < 512; ++i) ASSERT_EQ(UIP_uiapi_PopHelpContext(), 0) << i;
  EXPECT_EQ(UIP_uiapi_PopHelpContext(), -1);
  UI_uiapi_GetHelpContext(UI_HELP_APPLICATION, &context);
  EXPECT_EQ(context, 1u);
}

}  // namespace
