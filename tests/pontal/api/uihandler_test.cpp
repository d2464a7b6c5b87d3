// The handler registry: registration, replacement, refusal and removal; the
// firing of a handler in a frame of its own, with handlers that unregister
// themselves, delete their object or unbalance the frame stack; and alarms
// on the virtual clock.
#include <vector>

#include "tests/pontal/api/eventtest.h"

using namespace evtest;

namespace {

int g_calls = 0;
int32_t handler_a(uint32_t, EventRecord *, uintptr_t) { return ++g_calls; }
int32_t handler_b(uint32_t, EventRecord *, uintptr_t) { return ++g_calls; }

std::vector<uint32_t> kinds_of(Entno object) {
  std::vector<uint32_t> kinds;
  for (CallbackStructure *node = DbRecord(1, object)->handlers; node != nullptr; node = node->next)
    kinds.push_back(node->kind);
  return kinds;
}

bool last_error_is(int32_t code, const std::string &value) {
  const dbtest::ErrorEntries errors = dbtest::Errors();
  return !errors.empty() && errors.back().first == code &&
         dbtest::IsErrorText(errors.back().second, "uievent", value);
}

TEST_F(EventTest, RegisteringAKindAgainReplacesItsNodeInPlace) {
  const Entno object = dbtest::Add(1, KIND_TEXTBUTTON);
  ASSERT_EQ(UI_uiapi_RegisterEventHandler(object, UI_CB_ACTIVATE, handler_a, 1), 0);
  ASSERT_EQ(UI_uiapi_RegisterEventHandler(object, UI_CB_EXPOSE, handler_a, 2), 0);
  ASSERT_EQ(UI_uiapi_RegisterEventHandler(object, UI_CB_CLOSE, handler_a, 3), 0);
  ASSERT_EQ(UI_uiapi_RegisterEventHandler(object, UI_CB_EXPOSE, handler_b, 9), 0);
  EXPECT_EQ(kinds_of(object), (std::vector<uint32_t>{1, 10, 19}));
  CallbackStructure *node = nullptr;
  ASSERT_EQ(UI_uiutl_GetCallbackStructure(object, UI_CB_EXPOSE, &node), 0);
  EXPECT_EQ(node->handler, handler_b);
  EXPECT_EQ(node->clientData, 9u);

  // The replaced handler no longer names the registration.
  EXPECT_EQ(UI_uiapi_UnregisterEventHandler(object, UI_CB_EXPOSE, handler_a), -1);
  EXPECT_TRUE(last_error_is(2, std::to_string(object)));
  EXPECT_EQ(UI_uiapi_UnregisterEventHandler(object, UI_CB_EXPOSE, handler_b), 0);
  EXPECT_EQ(kinds_of(object), (std::vector<uint32_t>{1, 19}));
  EXPECT_EQ(UI_uiutl_GetCallbackStructure(object, UI_CB_EXPOSE, &node), -1);
  EXPECT_EQ(UI_uiapi_UnregisterEventHandler(object, UI_CB_ACTIVATE, handler_a), 0);
  EXPECT_EQ(UI_uiapi_UnregisterEventHandler(object, UI_CB_CLOSE, handler_a), 0);
  EXPECT_EQ(DbRecord(1, object)->handlers, nullptr);
}

TEST_F(EventTest, RefusedKindsAreNotRegistered) {
  const Entno object = dbtest::Add(1, KIND_TEXTBUTTON);
  ASSERT_EQ(UI_uiapi_RegisterEventHandler(object, UI_CB_ACTIVATE, handler_a, 0), 0);
  for (uint32_t kind : {13u, 15u, 17u, 18u}) {
    EXPECT_EQ(UI_uiapi_RegisterEventHandler(object, kind, handler_b, 0), -2) << kind;
    EXPECT_TRUE(last_error_is(20, std::to_string(kind))) << kind;
  }
  EXPECT_EQ(kinds_of(object), (std::vector<uint32_t>{1}));
}

TEST_F(EventTest, ObjectsWithoutRecordTakeNoRegistration) {
  const Entno freed = dbtest::Add(1, KIND_TEXTBUTTON);
  DbDelAny(1, freed);
  for (int32_t object : {0, -1, 70000, 2000, static_cast<int32_t>(freed)}) {
    EXPECT_EQ(UI_uiapi_RegisterEventHandler(object, UI_CB_ACTIVATE, handler_a, 0), -1) << object;
    EXPECT_TRUE(last_error_is(2, std::to_string(object))) << object;
    EXPECT_EQ(UI_uiapi_UnregisterEventHandler(object, UI_CB_ACTIVATE, handler_a), -1) << object;
    EXPECT_EQ(UI_uiutl_DeleteAllEventHandlers(object), -1) << object;
    EXPECT_TRUE(last_error_is(2, std::to_string(object))) << object;
  }
  const Entno bare = dbtest::Add(1, KIND_TEXTBUTTON);
  EXPECT_EQ(UI_uiutl_DeleteAllEventHandlers(bare), 0);
  CallbackStructure *node = nullptr;
  const size_t errors = dbtest::Errors().size();
  EXPECT_EQ(UI_uiutl_GetCallbackStructure(bare, UI_CB_ACTIVATE, &node), -1);
  EXPECT_EQ(dbtest::Errors().size(), errors);  // look-ups record nothing
  EXPECT_EQ(UI_uiapi_RegisterSysAlarm(bare, handler_a, 10, 0), 0);
  EXPECT_EQ(DbRecord(1, bare)->handlers, nullptr);
}

TEST_F(EventTest, DeletingAllRegistrationsEmptiesTheList) {
  const Entno object = dbtest::Add(1, KIND_TEXTBUTTON);
  for (uint32_t kind : {1u, 2u, 3u}) ASSERT_EQ(UI_uiapi_RegisterEventHandler(object, kind, handler_a, 0), 0);
  EXPECT_EQ(UI_uiutl_DeleteAllEventHandlers(object), 0);
  EXPECT_EQ(DbRecord(1, object)->handlers, nullptr);
}

// ---------------------------------------------------------------------------
// Firing.

struct Answer {
  uintptr_t type, object, client, allowed;
};

void store_allowed(EventRecord *record, void *) { record->word[UI_EVW_CLOSE_ALLOWED] = 1; }
void read_answer(EventRecord *record, void *context) {
  auto *answer = static_cast<Answer *>(context);
  *answer = {record->word[UI_EVW_TYPE], record->word[UI_EVW_OBJECT], record->word[UI_EVW_CLIENT_DATA],
             record->word[UI_EVW_CLOSE_ALLOWED]};
}

int32_t refuse_close(uint32_t, EventRecord *record, uintptr_t) {
  record->word[UI_EVW_CLOSE_ALLOWED] = 0;
  ++g_calls;
  return 0;
}

TEST_F(EventTest, FiringFillsAFrameOfItsOwnAndReadsTheAnswerAfterTheCall) {
  const Entno object = dbtest::Add(1, KIND_WINDOW);
  ASSERT_EQ(UI_uiapi_RegisterEventHandler(object, UI_CB_CLOSE, refuse_close, 31), 0);
  EventRecord *loop_frame = UIP_CurrentEventFrame();
  loop_frame->word[UI_EVW_CLOSE_ALLOWED] = 5;
  Answer answer{};
  EXPECT_EQ(UIP_FireEventHandler(1, object, UI_CB_CLOSE, UI_EV_CLOSE, store_allowed, read_answer, &answer), 1);
  EXPECT_EQ(answer.type, static_cast<uintptr_t>(UI_EV_CLOSE));
  EXPECT_EQ(answer.object, object);
  EXPECT_EQ(answer.client, 31u);
  EXPECT_EQ(answer.allowed, 0u);
  EXPECT_EQ(UIP_CurrentEventFrame(), loop_frame);
  EXPECT_EQ(loop_frame->word[UI_EVW_CLOSE_ALLOWED], 5u);  // the caller's frame is untouched
  EXPECT_EQ(UIP_QueuedEventCount(), 0u);                  // word 0 stayed 0
  EXPECT_EQ(UIP_FireEventHandler(1, object, UI_CB_ACTIVATE, UI_EV_ACTIVATE, nullptr, nullptr, nullptr), 0);
}

int32_t unregister_self(uint32_t object, EventRecord *record, uintptr_t) {
  ++g_calls;
  UI_uiapi_UnregisterEventHandler(static_cast<int32_t>(object), UI_CB_ACTIVATE, unregister_self);
  record->word[UI_EVW_RETURN_MASK] = 64;
  return 0;
}

TEST_F(EventTest, HandlerMayUnregisterItselfWhileItRuns) {
  const Entno object = dbtest::Add(1, KIND_TEXTBUTTON);
  ASSERT_EQ(UI_uiapi_RegisterEventHandler(object, UI_CB_ACTIVATE, unregister_self, 0), 0);
  EXPECT_EQ(UIP_FireEventHandler(1, object, UI_CB_ACTIVATE, UI_EV_ACTIVATE, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(UIP_FireEventHandler(1, object, UI_CB_ACTIVATE, UI_EV_ACTIVATE, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(g_calls, 1);
  EXPECT_EQ(UIP_QueuedEventCount(), 1u);
}

int32_t delete_own_object(uint32_t object, EventRecord *record, uintptr_t) {
  ++g_calls;
  DbDelAny(1, static_cast<Entno>(object));  // its window, registrations and record go
  record->word[UI_EVW_RETURN_MASK] = 64;
  return 0;
}

TEST_F(EventTest, AlarmHandlerMayDeleteItsObjectWhileItRuns) {
  const Entno object = object_with_window();
  ASSERT_EQ(UI_uiapi_RegisterEvAlarm(object, delete_own_object, 100, 0), 0);
  HWND hwnd = window_of(object);
  EXPECT_EQ(UIP_CallAlarmHandler(1, object), 1);
  EXPECT_EQ(DbRecord(1, object), nullptr);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(UIP_QueuedEventCount(), 1u);
  EventRecord copy{};
  ASSERT_EQ(UIP_dequeue_event(&copy), 1);
  EXPECT_EQ(copy.word[UI_EVW_OBJECT], object);
  EXPECT_EQ(copy.word[UI_EVW_TYPE], static_cast<uintptr_t>(UI_EV_ALARM));
}

int32_t leave_a_frame_pushed(uint32_t, EventRecord *, uintptr_t) {
  UIP_uiapi_push_global_event();
  UIP_uiapi_push_global_event();
  return 0;
}

int32_t pop_too_many(uint32_t, EventRecord *, uintptr_t) {
  UIP_uiapi_pop_global_event();
  UIP_uiapi_pop_global_event();
  return 0;
}

TEST_F(EventTest, FiringPopsExactlyTheFrameItPushedWhateverTheHandlerDid) {
  const Entno object = dbtest::Add(1, KIND_TEXTBUTTON);
  ASSERT_EQ(UIP_uiapi_push_global_event(), 0);  // a loop's frame above the base
  EventRecord *loop_frame = UIP_CurrentEventFrame();
  for (EventHandlerProc handler : {leave_a_frame_pushed, pop_too_many}) {
    ASSERT_EQ(UI_uiapi_RegisterEventHandler(object, UI_CB_ACTIVATE, handler, 0), 0);
    EXPECT_EQ(UIP_FireEventHandler(1, object, UI_CB_ACTIVATE, UI_EV_ACTIVATE, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(UIP_EventFrameDepth(), 2);
    EXPECT_EQ(UIP_CurrentEventFrame(), loop_frame);
  }
}

TEST_F(EventTest, NoHandlerIsFiredWhenNoFrameCanBePushed) {
  const Entno object = dbtest::Add(1, KIND_TEXTBUTTON);
  ASSERT_EQ(UI_uiapi_RegisterEventHandler(object, UI_CB_ACTIVATE, handler_a, 0), 0);
  while (UIP_uiapi_push_global_event() == 0) {
  }
  EventRecord *top = UIP_CurrentEventFrame();
  top->word[UI_EVW_TYPE] = 123;
  EXPECT_EQ(UIP_FireEventHandler(1, object, UI_CB_ACTIVATE, UI_EV_ACTIVATE, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(g_calls, 0);
  EXPECT_EQ(UIP_EventFrameDepth(), 256);
  EXPECT_EQ(top->word[UI_EVW_TYPE], 123u);
}

// ---------------------------------------------------------------------------
// Alarms.

std::vector<DWORD> g_alarm_times;

int32_t alarm_handler(uint32_t, EventRecord *record, uintptr_t clientData) {
  g_alarm_times.push_back(GetTickCount());
  EXPECT_EQ(record->word[UI_EVW_TYPE], static_cast<uintptr_t>(UI_EV_ALARM));
  EXPECT_EQ(clientData, 3u);
  Sleep(20);  // the handler's own running time, on the virtual clock
  if (g_alarm_times.size() == 3) record->word[UI_EVW_RETURN_MASK] = 128;
  return 0;
}

TEST_F(EventTest, AlarmFiresOneIntervalAfterItsHandlerReturnedUntilUnregistered) {
  const Entno object = object_with_window();
  const DWORD start = GetTickCount();
  ASSERT_EQ(UI_uiapi_RegisterEvAlarm(object, alarm_handler, 500, 3), 0);
  ASSERT_EQ(UI_uiapi_EventHandler(128, nullptr), 0);
  EXPECT_EQ(g_alarm_times, (std::vector<DWORD>{start + 500, start + 1020, start + 1540}));

  EXPECT_EQ(UI_uiapi_UnregisterEventHandler(object, UI_CB_ALARM, alarm_handler), 0);
  plat_clock_advance(5000);
  EventRecord out{};
  EXPECT_EQ(UI_uiapi_EventHandler(-1, &out), 0);
  EXPECT_EQ(out.word[UI_EVW_RETURN_MASK], UI_EVENT_NONE);
  EXPECT_EQ(g_alarm_times.size(), 3u);
}

TEST_F(EventTest, AlarmStopsWhenTheObjectsRegistrationsAreDeleted) {
  const Entno object = object_with_window();
  ASSERT_EQ(UI_uiapi_RegisterEvAlarm(object, alarm_handler, 300, 3), 0);
  ASSERT_EQ(UI_uiutl_DeleteAllEventHandlers(object), 0);
  plat_clock_advance(5000);
  EXPECT_EQ(UI_uiapi_EventHandler(-1, nullptr), 0);
  EXPECT_TRUE(g_alarm_times.empty());
}

TEST_F(EventTest, RegisteringTheAlarmAgainReplacesHandlerAndInterval) {
  const Entno object = object_with_window();
  ASSERT_EQ(UI_uiapi_RegisterEvAlarm(object, handler_a, 100, 0), 0);
  const DWORD start = GetTickCount();
  ASSERT_EQ(UI_uiapi_RegisterEvAlarm(object, alarm_handler, 700, 3), 0);
  CallbackStructure *node = nullptr;
  ASSERT_EQ(UI_uiutl_GetCallbackStructure(object, UI_CB_ALARM, &node), 0);
  EXPECT_EQ(node->alarmInterval, 700u);
  EXPECT_EQ(kinds_of(object), (std::vector<uint32_t>{14}));
  ASSERT_EQ(UI_uiapi_EventHandler(128, nullptr), 0);
  EXPECT_EQ(g_calls, 0);
  EXPECT_EQ(g_alarm_times.front(), start + 700);
}

TEST_F(EventTest, AlarmWithoutNativeWindowOrIntervalStartsNothing) {
  const Entno bare = dbtest::Add(1, KIND_DRAWAREA);
  const size_t errors = dbtest::Errors().size();
  EXPECT_EQ(UI_uiapi_RegisterEvAlarm(bare, alarm_handler, 0, 3), -1);
  EXPECT_EQ(UI_uiapi_RegisterEvAlarm(0, alarm_handler, 100, 3), -1);
  EXPECT_EQ(UI_uiapi_RegisterEvAlarm(4000, alarm_handler, 100, 3), -1);
  EXPECT_EQ(dbtest::Errors().size(), errors);  // alarm registration records nothing
  EXPECT_EQ(UI_uiapi_RegisterEvAlarm(bare, alarm_handler, 100, 3), 0);
  plat_clock_advance(5000);
  EXPECT_EQ(UI_uiapi_EventHandler(-1, nullptr), 0);
  EXPECT_TRUE(g_alarm_times.empty());
}

}  // namespace
