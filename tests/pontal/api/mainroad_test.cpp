// The road of one user action on windows that generation makes from a
// loaded resource file: a click on a text button through the event loop to
// its activation handler, programmatic activation, an expose, the close box,
// un-initialising, the windows a closing window owns, and handlers that
// take down the window of their own button, a blocking modal one among
// them.
#include <string>

#include "pontal/uierror.h"
#include "pontal/win32/w32modal.h"
#include "tests/pontal/api/nfytest.h"
#include "tests/pontal/api/objtest.h"

namespace {

using nfytest::CallsOf;
using nfytest::log;
using nfytest::Pump;
using nfytest::Sequence;
using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;

class MainRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_setting_set("SCREEN", "headless");
    plat_clock_use_virtual(100000);
    unsetenv("QVAPPLRESPATH");
    unsetenv("QVLANG");
    ASSERT_EQ(UI_uiapi_InitEnv(), 0);
    UI_uiapi_SetResourceSearchPath(PONTAL_TEST_DATA, "american");
    rf_ = UI_uiapi_LoadResourceFile("road");
    ASSERT_GT(rf_, 0);
    UIT_error_StartRecordingErrors();
    log() = nfytest::Log{};
    main_ = UI_uiapi_FindWinById(rf_, 1);
    ASSERT_EQ(UI_uiapi_InitWindow(main_), 0);
    ASSERT_EQ(UI_uiapi_MapObject(main_), 0);
    exit_ = Obj(main_, 2);
    off_ = Obj(main_, 4);
    draw_ = Obj(main_, 6);
    Pump();
  }

  void TearDown() override { objtest::DestroyNativeWindows(); }

  int32_t Obj(int32_t window, int32_t n) const { return UI_uiapi_FindObjectByWin(window, n); }
  int32_t Win(int32_t n) const { return UI_uiapi_FindWinById(rf_, n); }
  static HWND Native(int32_t object) { return static_cast<HWND>(DbRecord(1, static_cast<Entno>(object))->handle); }

  static void Listen(int32_t object, uint32_t kind, std::function<void(EventRecord *)> act = {}) {
    const uintptr_t data = (static_cast<uintptr_t>(object) << 8) | kind;
    log().kinds[data] = kind;
    if (act) log().actions[{static_cast<uint32_t>(object), kind}] = std::move(act);
    ASSERT_EQ(UI_uiapi_RegisterEventHandler(object, kind, nfytest::Recorder, data), 0);
  }

  // The owned window and the one it owns, generated and shown.
  void MakeOwnedWindows(int32_t *owned, int32_t *ownedByOwned) {
    *owned = Win(2);
    *ownedByOwned = Win(3);
    ASSERT_EQ(UI_uiapi_WinSetParent(main_, *owned), 0);
    ASSERT_EQ(UI_uiapi_WinSetParent(*owned, *ownedByOwned), 0);
    for (int32_t w : {*owned, *ownedByOwned}) {
      ASSERT_EQ(UI_uiapi_InitWindow(w), 0);
      ASSERT_EQ(UI_uiapi_MapObject(w), 0);
    }
    Pump();
  }

  int32_t rf_ = 0, main_ = 0, exit_ = 0, off_ = 0, draw_ = 0;
};

TEST_F(MainRoad, AClickOnAGeneratedButtonReachesItsActivationHandlerThroughTheLoop) {
  for (uint32_t kind : {2u, 3u}) {
    Listen(main_, kind);
    Listen(exit_, kind);
  }
  Listen(exit_, 1, [](EventRecord *r) { r->word[UI_EVW_RETURN_MASK] = 128; });
  POINT p{20, 10};
  ClientToScreen(Native(exit_), &p);
  plat_inject_click(p.x, p.y, PLAT_BUTTON_LEFT);
  EventRecord out{};
  ASSERT_EQ(UI_uiapi_EventHandler(128, &out), 0);
  EXPECT_EQ(out.word[UI_EVW_OBJECT], static_cast<uintptr_t>(exit_));
  EXPECT_EQ(out.word[UI_EVW_TYPE], static_cast<uintptr_t>(UI_EV_ACTIVATE));
  const Pairs expected{{main_, 3}, {exit_, 3}, {main_, 2}, {exit_, 2}, {exit_, 1}};
  EXPECT_EQ(Sequence(), expected);
  EXPECT_EQ(CallsOf(3)[0].w(UI_EVW_TYPE), static_cast<uintptr_t>(UI_EV_BUTTON_DOWN));
  EXPECT_EQ(CallsOf(3)[1].i(UI_EVW_X), 20);
  EXPECT_EQ(CallsOf(3)[1].w(UI_EVW_KEY_CODE), 1u);
}

TEST_F(MainRoad, SendObjectActivateActivatesTheEnabledButtonOnly) {
  Listen(exit_, 1);
  Listen(off_, 1);
  EXPECT_FALSE(IsWindowEnabled(Native(off_)));
  EXPECT_EQ(UI_uiapi_SendObjectActivate(exit_), 0);
  EXPECT_EQ(UI_uiapi_SendObjectActivate(off_), 0);
  Pump();
  EXPECT_EQ(Sequence(), (Pairs{{exit_, 1}}));
}

TEST_F(MainRoad, AnExposeOfTheDrawAreaGivesTheUpdateRectangle) {
  Listen(draw_, 10);
  RECT part{12, 8, 52, 30};
  InvalidateRect(Native(draw_), &part, FALSE);
  UpdateWindow(Native(draw_));
  const auto exposes = CallsOf(10);
  ASSERT_EQ(exposes.size(), 1u);
  EXPECT_EQ(exposes[0].w(UI_EVW_TYPE), static_cast<uintptr_t>(UI_EV_EXPOSE));
  EXPECT_EQ(exposes[0].i(UI_EVW_RECT), 12);
  EXPECT_EQ(exposes[0].i(UI_EVW_RECT + 1), 8);
  EXPECT_EQ(exposes[0].i(UI_EVW_RECT + 2), 40);
  EXPECT_EQ(exposes[0].i(UI_EVW_RECT + 3), 22);
}

// The point of a window's caption that hit-tests as its close box.
POINT CloseBox(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  for (int y = r.top; y < r.top + 40; ++y)
    for (int x = r.right - 1; x > r.right - 80; --x)
      if (SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE) return POINT{x, y};
  return POINT{-1, -1};
}

TEST_F(MainRoad, TheCloseBoxAsksTheCloseHandlerAndTellsTheOwnedWindowsOnce) {
  int32_t owned = 0, ownedByOwned = 0;
  MakeOwnedWindows(&owned, &ownedByOwned);
  // The flag outlives the test body: tearing down destroys the window made
  // again, which asks this handler once more.
  static bool allow;
  allow = false;
  Listen(main_, 19, [](EventRecord *r) {
    if (!allow) r->word[UI_EVW_CLOSE_ALLOWED] = 0;
  });
  Listen(owned, 19);
  Listen(ownedByOwned, 19);
  HWND main = Native(main_);
  const POINT box = CloseBox(main);
  ASSERT_GE(box.x, 0);
  plat_inject_click(box.x, box.y, PLAT_BUTTON_LEFT);
  Pump();
  EXPECT_TRUE(IsWindow(main));
  ASSERT_EQ(Sequence(), (Pairs{{main_, 19}}));
  EXPECT_EQ(CallsOf(19)[0].w(UI_EVW_CLOSE_REASON), 1u);
  EXPECT_EQ(CallsOf(19)[0].w(UI_EVW_CLOSE_ALLOWED), 1u);
  EXPECT_EQ(CallsOf(19)[0].w(UI_EVW_CLOSE_COMMAND), 1u);

  log().calls.clear();
  allow = true;
  plat_clock_advance(2000);
  plat_inject_click(box.x, box.y, PLAT_BUTTON_LEFT);
  Pump();
  EXPECT_FALSE(IsWindow(main));
  EXPECT_EQ(Native(owned), nullptr);
  EXPECT_EQ(Native(ownedByOwned), nullptr);
  EXPECT_EQ(Sequence(), (Pairs{{main_, 19}, {ownedByOwned, 19}, {owned, 19}, {main_, 19}}));
  EXPECT_EQ(CallsOf(19, owned)[0].w(UI_EVW_CLOSE_REASON), 2u);
}

TEST_F(MainRoad, AWindowWithoutTheCloseBitRefusesTheSystemCloseButNotWmClose) {
  int32_t owned = 0, ownedByOwned = 0;
  MakeOwnedWindows(&owned, &ownedByOwned);
  Listen(owned, 19);
  HWND h = Native(owned);
  // What the X server's window manager sends for its close box.
  SendMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(IsWindow(h));
  EXPECT_TRUE(CallsOf(19).empty());
  SendMessageA(h, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(CallsOf(19).front().w(UI_EVW_CLOSE_REASON), 1u);
}

TEST_F(MainRoad, UninitialisingGoesThroughTheCloseHandlerAndTheWindowCanBeMadeAgain) {
  // The flag outlives the test body: tearing down destroys the window made
  // again, which asks this handler once more.
  static bool allow;
  allow = false;
  Listen(main_, 19, [](EventRecord *r) {
    if (!allow) r->word[UI_EVW_CLOSE_ALLOWED] = 0;
  });
  Listen(exit_, 1);
  HWND first = Native(main_);
  EXPECT_EQ(UI_uiapi_UninitWindow(main_), 0);
  EXPECT_TRUE(IsWindow(first));
  allow = true;
  EXPECT_EQ(UI_uiapi_UninitWindow(main_), 0);
  EXPECT_FALSE(IsWindow(first));
  EXPECT_EQ(DbRecord(1, static_cast<Entno>(exit_))->handle, nullptr);
  EXPECT_EQ(CallsOf(19).size(), 3u);  // refused, then asked and told
  EXPECT_EQ(CallsOf(19)[1].w(UI_EVW_CLOSE_COMMAND), 0u);
  // Made again, with the handlers the entities kept.
  ASSERT_EQ(UI_uiapi_InitWindow(main_), 0);
  ASSERT_EQ(UI_uiapi_MapObject(main_), 0);
  Pump();
  EXPECT_EQ(UI_uiapi_SendObjectActivate(exit_), 0);
  Pump();
  EXPECT_EQ(CallsOf(1, exit_).size(), 1u);
}

TEST_F(MainRoad, AnActivationHandlerMayTakeDownTheWindowOfItsButton) {
  Listen(exit_, 1, [this](EventRecord *) {
    UI_uiapi_UnmapObject(main_);
    UI_uiapi_UninitWindow(main_);
  });
  HWND main = Native(main_);
  nfytest::Click(Native(exit_), 20, 10);
  EXPECT_FALSE(IsWindow(main));
  EXPECT_EQ(CallsOf(1).size(), 1u);
  EXPECT_EQ(DbRecord(1, static_cast<Entno>(main_))->genState, GEN_RECORDED);
}

TEST_F(MainRoad, AModalDialogsButtonMayTakeItDownAndItsNestedLoopEnds) {
  const int32_t dialog = Win(4);
  ASSERT_EQ(UI_uiapi_WinSetParent(main_, dialog), 0);
  ASSERT_EQ(UI_uiapi_InitWindow(dialog), 0);
  const int32_t close = Obj(dialog, 1);
  Listen(close, 1, [dialog](EventRecord *) {
    UI_uiapi_UnmapObject(dialog);
    UI_uiapi_UninitWindow(dialog);
  });
  // Once the nested loop runs, a user event to the main window clicks the
  // dialog's button.
  Listen(main_, 35, [close](EventRecord *) {
    POINT p{20, 10};
    ClientToScreen(Native(close), &p);
    plat_inject_click(p.x, p.y, PLAT_BUTTON_LEFT);
  });
  ASSERT_EQ(UI_uiapi_PostUserEvent(main_, 0, 0), 0);
  EXPECT_EQ(UI_uiapi_MapObject(dialog), 0);  // returns when the dialog is gone
  EXPECT_EQ(DbRecord(1, static_cast<Entno>(dialog))->handle, nullptr);
  EXPECT_EQ(CallsOf(1, close).size(), 1u);
  EXPECT_EQ(UIP_win32_GetModalWindow(), nullptr);
  EXPECT_TRUE(IsWindowEnabled(Native(main_)));
}

}  // namespace
