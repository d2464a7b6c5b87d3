// Input utilities around the loop: idle handlers (also ones that change the
// list while it runs), the input-handler list, user events, the peek of
// pending input, and the toolkit's key codes.
#include <cstring>
#include <vector>

#include "pontal/api/uiinput.h"
#include "pontal/uierror.h"
#include "tests/pontal/api/eventtest.h"

using namespace evtest;

namespace {

std::vector<std::pair<char, uintptr_t>> g_idle_calls;
HWND g_wake_window = nullptr;

// Each idle procedure notes its call; after six notes one posts a message, so
// that the idle step ends.
int32_t note_idle(char who, uintptr_t data) {
  g_idle_calls.emplace_back(who, data);
  if (g_idle_calls.size() == 6) PostMessageA(g_wake_window, WM_NULL, 0, 0);
  return 0;
}
int32_t idle_a(uint32_t object, EventRecord *record, uintptr_t data) {
  EXPECT_EQ(object, 0u);
  EXPECT_EQ(record, UIP_CurrentEventFrame());
  return note_idle('a', data);
}
int32_t idle_b(uint32_t, EventRecord *, uintptr_t data) { return note_idle('b', data); }

TEST_F(EventTest, IdleHandlersRunInOrderUntilAMessageArrives) {
  g_wake_window = window_of(object_with_window());
  UI_uiapi_EventUpdate();  // the new window's painting first
  EXPECT_EQ(UI_uiapi_RegisterIdleHandler(nullptr, 0), -1);
  ASSERT_EQ(UI_uiapi_RegisterIdleHandler(idle_a, 1), 0);
  ASSERT_EQ(UI_uiapi_RegisterIdleHandler(idle_b, 2), 0);
  ASSERT_EQ(UI_uiapi_RegisterIdleHandler(idle_a, 3), 0);  // same procedure: new client data, same place
  EXPECT_EQ(UI_uiapi_EventUpdate(), 0);
  const std::vector<std::pair<char, uintptr_t>> expected = {{'a', 3}, {'b', 2}, {'a', 3},
                                                            {'b', 2}, {'a', 3}, {'b', 2}};
  EXPECT_EQ(g_idle_calls, expected);
  MSG m;
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));  // EventUpdate dispatched the wake-up

  // With a message waiting the idle step calls nobody.
  g_idle_calls.clear();
  PostMessageA(g_wake_window, WM_NULL, 0, 0);
  UIP_run_idle_handlers();
  EXPECT_TRUE(g_idle_calls.empty());
  EXPECT_EQ(UI_uiapi_UnregisterIdleHandler(idle_a), 0);
  EXPECT_EQ(UI_uiapi_UnregisterIdleHandler(idle_a), -1);
  EXPECT_EQ(UI_uiapi_UnregisterIdleHandler(idle_b), 0);
}

int g_self_calls = 0;
int32_t idle_other(uint32_t, EventRecord *, uintptr_t) { return 0; }
int32_t idle_removing(uint32_t, EventRecord *, uintptr_t) {
  // Takes itself and the procedure after it out of the list while the list is
  // being run, then ends the idle step.
  ++g_self_calls;
  UI_uiapi_UnregisterIdleHandler(idle_removing);
  UI_uiapi_UnregisterIdleHandler(idle_other);
  PostMessageA(g_wake_window, WM_NULL, 0, 0);
  return 0;
}

TEST_F(EventTest, IdleHandlerMayUnregisterItselfAndOthersWhileTheListRuns) {
  g_wake_window = window_of(object_with_window());
  UI_uiapi_EventUpdate();
  ASSERT_EQ(UI_uiapi_RegisterIdleHandler(idle_removing, 0), 0);
  ASSERT_EQ(UI_uiapi_RegisterIdleHandler(idle_other, 0), 0);
  UIP_run_idle_handlers();
  EXPECT_EQ(g_self_calls, 1);
  EXPECT_EQ(UI_uiapi_UnregisterIdleHandler(idle_other), -1);
  UI_uiapi_EventUpdate();
  UIP_run_idle_handlers();  // empty list: returns at once
  EXPECT_EQ(g_self_calls, 1);
}

int g_input_calls = 0;
int32_t input_proc(uint32_t source, uintptr_t data) {
  EXPECT_EQ(source, 7u);
  EXPECT_EQ(data, 8u);
  return ++g_input_calls;
}

TEST(InputHandlers, AreKeptPerSourceAndProcedure) {
  EXPECT_EQ(UI_uiapi_RegisterX11InputHandler(7, nullptr, 0), -1);
  ASSERT_EQ(UI_uiapi_RegisterX11InputHandler(7, input_proc, 1), 0);
  ASSERT_EQ(UI_uiapi_RegisterX11InputHandler(7, input_proc, 8), 0);
  EXPECT_EQ(UI_uiapi_UnregisterX11InputHandler(6, input_proc), -1);
  EXPECT_EQ(UI_uiapi_UnregisterX11InputHandler(7, input_proc), 0);
  EXPECT_EQ(UI_uiapi_UnregisterX11InputHandler(7, input_proc), -1);
  EXPECT_EQ(g_input_calls, 0);  // nothing on this system calls them
}

// ---------------------------------------------------------------------------
// User events.

std::vector<std::pair<uintptr_t, uintptr_t>> g_user_words;
int32_t user_event_handler(uint32_t, EventRecord *record, uintptr_t) {
  EXPECT_EQ(record->word[UI_EVW_TYPE], 0u);
  g_user_words.emplace_back(record->word[UI_EVW_USER_WORD1], record->word[UI_EVW_USER_WORD2]);
  return 0;
}

TEST_F(EventTest, UserEventsReachTheObjectsWindowSentOrPosted) {
  const Entno object = object_with_window();
  ASSERT_EQ(UI_uiapi_RegisterEventHandler(object, UI_CB_USER_EVENT, user_event_handler, 0), 0);
  EXPECT_EQ(UI_uiapi_SendUserEvent(object, 7, 9), 0);
  EXPECT_EQ(g_user_words.size(), 1u);  // sent: handled before the call returns
  EXPECT_EQ(UI_uiapi_PostUserEvent(object, 1, -2), 0);
  EXPECT_EQ(g_user_words.size(), 1u);
  UI_uiapi_EventUpdate();
  const std::vector<std::pair<uintptr_t, uintptr_t>> expected = {{7, 9},
                                                                 {1, static_cast<uintptr_t>(intptr_t{-2})}};
  EXPECT_EQ(g_user_words, expected);

  const Entno bare = dbtest::Add(1, KIND_DRAWAREA);
  for (int32_t target : {0, -3, 70000, static_cast<int32_t>(bare)}) {
    EXPECT_EQ(UI_uiapi_SendUserEvent(target, 1, 1), -1) << target;
    EXPECT_EQ(UI_uiapi_PostUserEvent(target, 1, 1), -1) << target;
  }
  DestroyWindow(window_of(object));  // the record still names it
  EXPECT_EQ(UI_uiapi_PostUserEvent(object, 1, 1), -1);
}

// ---------------------------------------------------------------------------
// Peek.

TEST_F(EventTest, PeekDescribesAPendingButtonPressAndRemovesItOnlyWhenAsked) {
  object_with_window(100, 100);
  plat_inject_mouse_move(150, 160);
  plat_inject_button(PLAT_BUTTON_LEFT, TRUE);
  MSG m;
  while (PeekMessageA(&m, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) {
  }
  EventRecord record;
  std::memset(&record, 0xFF, sizeof record);
  ASSERT_EQ(UI_uiapi_EventPeek(2, 0, &record), 0);
  EXPECT_EQ(record.word[UI_EVW_TYPE], static_cast<uintptr_t>(UI_EV_BUTTON_DOWN));
  EXPECT_EQ(record.word[UI_EVW_KEY_CODE], 1u);
  EXPECT_EQ(record.word[UI_EVW_X], 150u);  // screen position
  EXPECT_EQ(record.word[UI_EVW_Y], 160u);
  EXPECT_EQ(record.word[UI_EVW_STATE], static_cast<uintptr_t>(UI_STATE_LEFT));
  EXPECT_EQ(record.word[UI_EVW_TIME], static_cast<uintptr_t>(GetTickCount()));
  EXPECT_EQ(record.word[UI_EVW_OBJECT], 0u);  // the rest zeroed
  EXPECT_TRUE(PeekMessageA(&m, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE));
  ASSERT_EQ(UI_uiapi_EventPeek(2, 1, &record), 0);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE));
  plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
  ASSERT_EQ(UI_uiapi_EventPeek(3, 1, &record), 0);
  EXPECT_EQ(record.word[UI_EVW_TYPE], static_cast<uintptr_t>(UI_EV_BUTTON_UP));
  EXPECT_EQ(record.word[UI_EVW_KEY_CODE], 1u);
}

TEST_F(EventTest, PeekDescribesKeysAndLeavesMessagesThatMakeNoEvent) {
  SetFocus(window_of(object_with_window()));
  plat_inject_key(VK_F5, TRUE);
  EventRecord record{};
  EXPECT_EQ(UI_uiapi_EventPeek(2, 1, &record), -1);  // no mouse message
  ASSERT_EQ(UI_uiapi_EventPeek(1, 1, &record), 0);
  EXPECT_EQ(record.word[UI_EVW_TYPE], static_cast<uintptr_t>(UI_EV_KEY_DOWN));
  EXPECT_EQ(record.word[UI_EVW_KEY_CODE], 55u);
  EXPECT_EQ(record.word[UI_EVW_PEEK_CHAR], 0u);

  // A character message makes no event: it stays for its window.
  PostMessageA(window_of(object_with_window(400, 100)), WM_CHAR, 'x', 0);
  EXPECT_EQ(UI_uiapi_EventPeek(1, 1, &record), -1);
  const dbtest::ErrorEntries errors = dbtest::Errors();
  ASSERT_FALSE(errors.empty());
  EXPECT_TRUE(dbtest::IsErrorText(errors.back().second, "uievent", "1"));
  MSG m;
  EXPECT_TRUE(PeekMessageA(&m, nullptr, WM_CHAR, WM_CHAR, PM_NOREMOVE));
  EXPECT_EQ(UI_uiapi_EventPeek(0, 1, &record), -1);
  EXPECT_EQ(UI_uiapi_EventPeek(1, 0, nullptr), -1);
}

TEST_F(EventTest, PeekReportsTheModeOfAFailedPeekAsASignedNumber) {
  struct ModeCase {
    uint32_t mode;
    const char *value;
  };
  const ModeCase cases[] = {{0, "0"}, {2, "2"}, {0x80000001u, "-2147483647"}, {0xFFFFFFF0u, "-16"}};
  EventRecord record{};
  for (const ModeCase &c : cases) {
    EXPECT_EQ(UI_uiapi_EventPeek(c.mode, 1, &record), -1) << c.mode;
    const dbtest::ErrorEntries errors = dbtest::Errors();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back().first, 2) << c.mode;
    EXPECT_TRUE(dbtest::IsErrorText(errors.back().second, "uievent", c.value)) << errors.back().second;
  }
}

// ---------------------------------------------------------------------------
// Key codes.

struct KeyCase {
  int32_t vkey;
  std::vector<int> held;  // virtual keys held down
  uint32_t code;
  uint8_t character;
};

TEST(KeyCodes, VirtualKeysBecomeToolkitCodes) {
  const KeyCase cases[] = {
      {VK_F5, {}, 55, 0},
      {VK_F5, {VK_SHIFT}, 55, 0},
      {'Q', {VK_CONTROL}, 2, 'Q'},
      {VK_NUMPAD4, {VK_CONTROL, VK_MENU}, 1, '4'},  // no character: the pad's digit
      {VK_F4, {VK_MENU}, 54, 0},
      {'K', {VK_CONTROL, VK_MENU}, 1, 'K'},  // no character: Alt held gives the key itself
      {VK_RETURN, {}, 8, 13},
      {VK_ESCAPE, {}, 3, 27},
      {VK_BACK, {}, 4, 8},
      {'A', {}, 1, 'a'},
      {'A', {VK_SHIFT}, 1, 'A'},
      {VK_SPACE, {}, 1, ' '},
      {VK_LEFT, {}, 23, 0},
      {VK_F13, {}, 153, 0},
      {VK_NUMLOCK, {}, 201, 0},
      {VK_LWIN, {}, VK_LWIN, 0},  // no named code: its own virtual key
      {VK_LWIN, {VK_CONTROL}, 2, VK_LWIN},
      // Keys whose own virtual key equals some named code are still keys
      // without a named code: 'A' (65) is not the Control key's code.
      {'A', {VK_CONTROL, VK_MENU}, 1, 'A'},
      {'3', {VK_CONTROL}, 2, '3'},
      {'G', {VK_CONTROL, VK_MENU}, 1, 'G'},
      {300, {}, 0, 0},
      {-1, {}, 0, 0},
  };
  for (const KeyCase &c : cases) {
    BYTE state[256] = {};
    for (int vk : c.held) state[vk] = 0x80;
    SetKeyboardState(state);
    uint8_t character = 0xEE;
    EXPECT_EQ(UIP_win32_ReturnCurKey(c.vkey, 0, &character), c.code) << c.vkey;
    EXPECT_EQ(character, c.character) << c.vkey;
  }
  EXPECT_EQ(UIP_win32_ReturnCurKey(VK_F1, 0, nullptr), 51u);
}

TEST(KeyCodes, NamedCodesAreTheTablesValues) {
  std::vector<uint32_t> named;
  for (uint32_t code = 0; code < 256; ++code)
    if (UIP_win32_IsNamedKey(code)) named.push_back(code);
  std::vector<uint32_t> expected = {3, 4, 5, 6, 7, 8, 11, 20, 21, 22, 23, 24, 25, 26, 28, 33, 34, 35, 36, 42};
  for (uint32_t code = 51; code <= 63; ++code) expected.push_back(code);
  for (uint32_t code : {65u, 67u, 71u}) expected.push_back(code);
  for (uint32_t code = 153; code <= 164; ++code) expected.push_back(code);
  for (uint32_t code : {200u, 201u, 202u}) expected.push_back(code);
  EXPECT_EQ(named, expected);
}

}  // namespace

namespace {

// ---- Pointer position and capture

TEST_F(EventTest, CursorPositionIsOnTheScreenOrInTheObjectsClientArea) {
  const Entno object = object_with_window(100, 80);
  plat_inject_mouse_move(130, 95);
  int32_t x = 0, y = 0;
  EXPECT_EQ(UI_uiapi_GetCursorPosition(-1, &x, &y), 0);
  EXPECT_EQ(x, 130);
  EXPECT_EQ(y, 95);
  EXPECT_EQ(UI_uiapi_GetCursorPosition(object, &x, nullptr), 0);
  EXPECT_EQ(x, 30);
  // An object in range without a window reports the screen position.
  const Entno bare = dbtest::Add(1, KIND_TEXTBUTTON);
  EXPECT_EQ(UI_uiapi_GetCursorPosition(bare, nullptr, &y), 0);
  EXPECT_EQ(y, 95);
  UIT_error_ClearErrors();
  EXPECT_EQ(UI_uiapi_GetCursorPosition(0, &x, &y), -1);
  EXPECT_EQ(UI_uiapi_GetCursorPosition(60000, &x, &y), -1);
  EXPECT_EQ(dbtest::Errors().size(), 2u);
}

TEST_F(EventTest, CaptureGoesToTheObjectsWindowAndAnswersThePreviousHolder) {
  const Entno first = object_with_window(10, 10);
  const Entno second = object_with_window(300, 10);
  EXPECT_EQ(UI_uiapi_SetCapture(first), 0);
  EXPECT_EQ(UIP_GetCapture(), window_of(first));
  EXPECT_EQ(UI_uiapi_SetCapture(second), reinterpret_cast<intptr_t>(window_of(first)));
  EXPECT_EQ(UI_uiapi_ReleaseCapture(), 0);
  EXPECT_EQ(UIP_GetCapture(), nullptr);
  const Entno bare = dbtest::Add(1, KIND_TEXTBUTTON);
  UIT_error_ClearErrors();
  EXPECT_EQ(UI_uiapi_SetCapture(0), -1);
  EXPECT_EQ(UI_uiapi_SetCapture(bare), -1);
  const auto errors = dbtest::Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].first, 2);
  EXPECT_TRUE(dbtest::IsErrorText(errors[0].second, "uievent", "0"));
}

}  // namespace
