// Quick help on the headless screen under the virtual clock, with the
// pointer moved by injected input: the tip's timing, text, place and
// notices in mode 0, the status line of mode 1, the map window of mode 3,
// the enter and leave notices, and the cases that show nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/wingdi.h"
#include "pontal/api/uiqhelp.h"
#include "pontal/db/statedb.h"
#include "pontal/db/wgtutil.h"
#include "pontal/win32/lookpref.h"
#include "pontal/uiattr.h"
#include "pontal/uihelp.h"
#include "pontal/uiobject.h"
#include "pontal/win32/w32modal.h"
#include "pontal/win32/w32util.h"
#include "tests/pontal/api/nfytest.h"

// The test program compiles its files in batches, one unit each: this
// file's names stay in a namespace of its own.
namespace uiqhelp_test {
namespace {

namespace {

using nfytest::Call;
using nfytest::CallsOf;
using nfytest::kEnv;
using nfytest::log;
using nfytest::Pump;

struct Shown {
  uintptr_t object;
  uint32_t helpId;
  uintptr_t raw;     // the text argument as given
  std::string text;  // the text it points at (not for a string id)
};

std::vector<Shown> &ShownTexts() {
  static std::vector<Shown> s;
  return s;
}

// The map's choice passes a string id where the other cases pass a text.
int32_t Record(uintptr_t object, uint32_t helpId, uintptr_t text) {
  const bool pointer = text > 0xFFFF;
  ShownTexts().push_back({object, helpId, text, pointer ? reinterpret_cast<const char *>(text) : ""});
  return 0;
}

// A window with three buttons: A (help id 11, "Opens a file"), B (12,
// "Saves it") and C (no help block); every notice kind is listened to.
class QuickHelp : public nfytest::NfyTest {
 protected:
  void SetUp() override {
    NfyTest::SetUp();
    win_ = WindowEnt();
    hwin_ = MakeWindow(win_, {100, 100, 400, 300});
    a_ = Button({20, 30, 100, 60}, &ha_);
    b_ = Button({120, 30, 200, 60}, &hb_);
    c_ = Button({20, 80, 100, 110}, &hc_);
    HelpText(a_, 11, 500, "Opens a file");
    HelpText(b_, 12, 501, "Saves it");
    for (Entno e : {a_, b_, c_})
      for (uint32_t kind : {UI_CB_HELP, UI_CB_ENTER, UI_CB_LEAVE}) Listen(e, kind);
  }
  void TearDown() override {
    UI_uiapi_SetQuickHelpMode(UI_QHELP_OFF, -1, 0, nullptr);
    NfyTest::TearDown();
  }
  Entno Button(RECT box, HWND *native) {
    const Entno e = Control(KIND_TEXTBUTTON, win_, win_);
    *native = MakeButton(e, hwin_, box, "Button");
    return e;
  }
  // The string goes to resource file 1, which the object then belongs to.
  static void HelpText(Entno e, uint32_t helpId, int32_t stringId, const char *text) {
    Rec(e)->resFileId = 1;
    ASSERT_NE(DbLogString(kEnv, text, 0, stringId, nullptr, Rec(e)->resFileId), nullptr);
    ASSERT_EQ(DbSetHelpBlock(kEnv, Rec(e), helpId, static_cast<uint32_t>(stringId)), 0);
  }
  // Moves the pointer to a point of window's client area.
  static POINT MoveTo(HWND window, int x = 10, int y = 10) {
    POINT p{x, y};
    ClientToScreen(window, &p);
    plat_inject_mouse_move(p.x, p.y);
    Pump();
    return p;
  }
  static void Tick(uint32_t ms, int count = 1) {
    for (int i = 0; i < count; ++i) {
      plat_clock_advance(ms);
      Pump();
    }
  }
  // Ticks of period until the tip shows (at most limit): the ticks taken.
  static int TicksUntilShown(uint32_t period, int limit) {
    for (int i = 1; i <= limit; ++i) {
      Tick(period);
      if (UIP_uiapi_QuickHelpActive() != 0) return i;
    }
    return -1;
  }
  static HWND Tip() { return FindWindowA("UIP_TT_WINDOWCLASS", nullptr); }
  static std::string TipText() {
    char text[2048] = "";
    GetWindowTextA(Tip(), text, sizeof text);
    return text;
  }
  // The help payloads {word 584..587} object got, in order.
  static std::vector<std::vector<uintptr_t>> Payloads(Entno object) {
    std::vector<std::vector<uintptr_t>> out;
    for (const Call &c : CallsOf(UI_CB_HELP, object)) {
      EXPECT_EQ(c.w(UI_EVW_TYPE), static_cast<uintptr_t>(UI_EV_HELP));
      out.push_back({c.w(UI_EVW_HELP), c.w(UI_EVW_HELP + 1), c.w(UI_EVW_HELP + 2), c.w(UI_EVW_HELP + 3)});
    }
    return out;
  }
  static int32_t HotSpotHeight() {
    ICONINFO info{};
    HCURSOR cursor = GetCursor() != nullptr ? GetCursor() : LoadCursorA(nullptr, IDC_ARROW);
    int32_t h = GetIconInfo(cursor, &info) ? static_cast<int32_t>(info.yHotspot) : 0;
    if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
    if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
    return h != 0 ? h : 16;
  }

  Entno win_ = 0, a_ = 0, b_ = 0, c_ = 0;
  HWND hwin_ = nullptr, ha_ = nullptr, hb_ = nullptr, hc_ = nullptr;
};

TEST_F(QuickHelp, ATipComesUpOnceTheRestPassesTheDelayAndGoesAfterSixDelays) {
  ASSERT_EQ(UI_uiapi_SetQuickHelpMode(UI_QHELP_TIPS, -1, 200, Record), 0);
  const POINT at = MoveTo(ha_);
  // Period 10 ms: the rest time passes 200 ms at the 22nd tick (it is 210
  // then), not before.
  EXPECT_EQ(TicksUntilShown(10, 40), 22);
  HWND tip = Tip();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(TipText(), "Opens a file");
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(tip, GWL_STYLE)) & (WS_POPUP | WS_BORDER),
            static_cast<DWORD>(WS_POPUP | WS_BORDER));
  RECT r;
  GetWindowRect(tip, &r);
  EXPECT_EQ(r.left, at.x);
  EXPECT_EQ(r.top, at.y + 32 - HotSpotHeight());
  ASSERT_EQ(ShownTexts().size(), 1u);
  EXPECT_EQ(ShownTexts()[0].object, reinterpret_cast<uintptr_t>(ha_));
  EXPECT_EQ(ShownTexts()[0].helpId, 11u);
  EXPECT_EQ(ShownTexts()[0].text, "Opens a file");
  uint32_t pointer = 0;
  UI_uiapi_GetHelpContext(UI_HELP_POINTER, &pointer);
  EXPECT_EQ(pointer, 11u);
  // The enter notice at the first tick; then the text request and the show
  // notice through the help handler.
  const std::vector<Call> entered = CallsOf(UI_CB_ENTER, a_);
  ASSERT_EQ(entered.size(), 1u);
  EXPECT_EQ(entered[0].w(UI_EVW_TYPE), static_cast<uintptr_t>(UI_EV_ENTER));
  auto payloads = Payloads(a_);
  ASSERT_EQ(payloads.size(), 2u);
  EXPECT_EQ(payloads[0][0], 32u);
  EXPECT_NE(payloads[0][1], 0u);  // the text buffer
  EXPECT_EQ(payloads[0][2], 0u);
  EXPECT_EQ(payloads[1], (std::vector<uintptr_t>{33, 1, 0, 0}));
  // Shown 1200 ms it stays; past that it goes, with a hide notice.
  Tick(10, 120);
  EXPECT_EQ(UIP_uiapi_QuickHelpActive(), 1);
  Tick(10);
  EXPECT_EQ(UIP_uiapi_QuickHelpActive(), 0);
  EXPECT_EQ(Tip(), nullptr);
  payloads = Payloads(a_);
  EXPECT_EQ(payloads.back(), (std::vector<uintptr_t>{33, 0, 0, 0}));
  // Resting on the same object brings it back no more.
  Tick(10, 100);
  EXPECT_EQ(UIP_uiapi_QuickHelpActive(), 0);
}

TEST_F(QuickHelp, ThePreferencesTipRowColoursTheTipWhenItsColoursDiffer) {
  struct Row {
    COLORREF back, fore;
    COLORREF painted;  // the tip's background
  };
  const COLORREF green = RGB(0, 128, 0), white = RGB(255, 255, 255);
  // Without preferences (or with equal colours) the system's tooltip
  // colours hold: this platform has tooltip controls in its OS family.
  const Row rows[] = {{green, white, green}, {green, green, GetSysColor(COLOR_INFOBK)}};
  UI_uiapi_SetQuickHelpMode(UI_QHELP_TIPS, -1, 200, nullptr);
  HWND over[] = {ha_, hb_};
  for (size_t i = 0; i < 2; ++i) {
    LookPreferences prefs{};
    prefs.row[24].bgc = rows[i].back;
    prefs.row[24].fgc = rows[i].fore;
    LookPreferences *previous = SetLookPreferencesForTest(&prefs);
    MoveTo(over[i]);
    ASSERT_GT(TicksUntilShown(10, 40), 0);
    HDC dc = GetDC(Tip());
    EXPECT_EQ(GetPixel(dc, 1, 1), rows[i].painted) << i;
    ReleaseDC(Tip(), dc);
    nfytest::Click(over[i], 10, 10);  // hides the tip: the next one is made anew
    SetLookPreferencesForTest(previous);
  }
}

TEST_F(QuickHelp, WithoutTooltipControlsTheTipTakesTheWindowColours) {
  // NT 3 has no tooltip control: the window colours and the system font.
  plat_setting_set("OS", "nt351");
  ASSERT_EQ(UIP_win32_GetOS(), UIP_OS_NT3);
  UI_uiapi_SetQuickHelpMode(UI_QHELP_TIPS, -1, 200, nullptr);
  MoveTo(ha_);
  ASSERT_GT(TicksUntilShown(10, 40), 0);
  HDC dc = GetDC(Tip());
  EXPECT_EQ(GetPixel(dc, 1, 1), GetSysColor(COLOR_WINDOW));
  ReleaseDC(Tip(), dc);
  plat_setting_set("OS", nullptr);
}

TEST_F(QuickHelp, AnotherObjectTakesTheTipAtOnceAndOneWithoutTextHidesIt) {
  UI_uiapi_SetQuickHelpMode(UI_QHELP_TIPS, -1, 200, nullptr);
  MoveTo(ha_);
  ASSERT_GT(TicksUntilShown(10, 40), 0);
  log().calls.clear();
  MoveTo(hb_);
  Tick(10);
  EXPECT_EQ(TipText(), "Saves it");
  EXPECT_EQ(Payloads(a_), (std::vector<std::vector<uintptr_t>>{{33, 0, 0, 0}}));
  const std::vector<Call> left = CallsOf(UI_CB_LEAVE, a_);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].w(UI_EVW_TYPE), static_cast<uintptr_t>(UI_EV_LEAVE));
  EXPECT_EQ(CallsOf(UI_CB_ENTER, b_).size(), 1u);
  MoveTo(hc_);
  Tick(10);
  EXPECT_EQ(UIP_uiapi_QuickHelpActive(), 0);
  // A click hides a tip at once too.
  MoveTo(ha_);
  ASSERT_GT(TicksUntilShown(10, 40), 0);
  nfytest::Click(ha_, 10, 10);
  EXPECT_EQ(UIP_uiapi_QuickHelpActive(), 0);
}

TEST_F(QuickHelp, TheDelayGivesTheTimersPeriod) {
  struct Row {
    uint32_t delay;
    uint32_t period;
  };
  // Delay 0 keeps the delay (and period) set before.
  const Row rows[] = {{1000, 50}, {0, 50}, {100, 10}, {200, 10}, {500, 25}};
  for (const Row &row : rows) {
    UI_uiapi_SetQuickHelpMode(UI_QHELP_TIPS, -1, row.delay, nullptr);
    MoveTo(row.delay % 200 == 0 ? hb_ : ha_);  // a fresh object each time
    log().calls.clear();
    Tick(row.period - 1);
    EXPECT_TRUE(log().calls.empty()) << row.delay;
    Tick(1);
    EXPECT_FALSE(CallsOf(UI_CB_ENTER).empty()) << row.delay;
    MoveTo(hc_);
    Tick(row.period);
  }
}

TEST_F(QuickHelp, TheHelpHandlerMayReplaceTheTextAndLongTextsAreCut) {
  UI_uiapi_SetQuickHelpMode(UI_QHELP_TIPS, -1, 200, nullptr);
  std::string replacement = "Replaced";
  Listen(a_, UI_CB_HELP, [&](EventRecord *r) {
    if (r->word[UI_EVW_HELP] == 32)
      std::strcpy(reinterpret_cast<char *>(r->word[UI_EVW_HELP + 1]), replacement.c_str());
  });
  MoveTo(ha_);
  ASSERT_GT(TicksUntilShown(10, 40), 0);
  EXPECT_EQ(TipText(), "Replaced");
  // A handler leaving no NUL: the text ends at byte 1023.
  Listen(b_, UI_CB_HELP, [&](EventRecord *r) {
    if (r->word[UI_EVW_HELP] == 32) std::memset(reinterpret_cast<char *>(r->word[UI_EVW_HELP + 1]), 'x', 1024);
  });
  MoveTo(hb_);
  Tick(10);
  EXPECT_EQ(TipText(), std::string(1023, 'x'));
  // A quick-help string longer than the buffer is cut.
  HelpText(c_, 13, 502, std::string(3000, 'y').c_str());
  MoveTo(hc_);
  Tick(10);
  EXPECT_EQ(TipText(), std::string(1023, 'y'));
}

TEST_F(QuickHelp, ATipNearTheBottomRightCornerStaysOnTheScreen) {
  UI_uiapi_SetQuickHelpMode(UI_QHELP_TIPS, -1, 200, nullptr);
  const int W = GetSystemMetrics(SM_CXSCREEN);
  const int H = GetSystemMetrics(SM_CYSCREEN);
  // The window moved so that button A ends 2 pixels inside the corner.
  RECT box, button;
  GetWindowRect(hwin_, &box);
  GetWindowRect(ha_, &button);
  MoveWindow(hwin_, box.left + W - 2 - button.right, box.top + H - 2 - button.bottom, box.right - box.left,
             box.bottom - box.top, TRUE);
  Pump();
  const POINT at = MoveTo(ha_, 70, 25);
  ASSERT_GE(at.x, W - 20);
  ASSERT_GE(at.y, H - 20);
  ASSERT_GT(TicksUntilShown(10, 40), 0);
  RECT r;
  GetWindowRect(Tip(), &r);
  EXPECT_EQ(r.right, W);
  EXPECT_EQ(r.bottom, at.y - (32 - HotSpotHeight()));
  EXPECT_LT(r.left, at.x);
}

TEST_F(QuickHelp, NothingShowsUnderACaptureOrOutsideTheModalWindow) {
  UI_uiapi_SetQuickHelpMode(UI_QHELP_TIPS, -1, 200, nullptr);
  MoveTo(ha_);
  SetCapture(hwin_);
  EXPECT_EQ(TicksUntilShown(10, 40), -1);
  EXPECT_TRUE(CallsOf(UI_CB_ENTER).empty());
  ReleaseCapture();
  const Entno other = WindowEnt();
  HWND modal = MakeWindow(other, {500, 100, 600, 200});
  ASSERT_EQ(UIP_win32_PushModal(modal, hwin_), 0);
  MoveTo(ha_);
  EXPECT_EQ(TicksUntilShown(10, 40), -1);
  EXPECT_TRUE(CallsOf(UI_CB_ENTER).empty());
  UIP_win32_PopModal(modal);
  SetForegroundWindow(hwin_);
  MoveTo(ha_);
  EXPECT_GT(TicksUntilShown(10, 40), 0);
}

TEST_F(QuickHelp, TurningTipsOffStopsTheTimer) {
  UI_uiapi_SetQuickHelpMode(UI_QHELP_TIPS, -1, 200, nullptr);
  MoveTo(ha_);
  Tick(10);
  ASSERT_EQ(CallsOf(UI_CB_ENTER).size(), 1u);
  UI_uiapi_SetQuickHelpMode(UI_QHELP_OFF, -1, 0, nullptr);
  log().calls.clear();
  MoveTo(hb_);
  Tick(10, 50);
  EXPECT_TRUE(log().calls.empty());
  EXPECT_EQ(UIP_uiapi_QuickHelpActive(), 0);
  // An unknown mode is off too; a status line without object as well.
  UI_uiapi_SetQuickHelpMode(7, -1, 0, nullptr);
  EXPECT_EQ(UIP_QuickHelpMode(), UI_QHELP_OFF);
  UI_uiapi_SetQuickHelpMode(UI_QHELP_STATUS_LINE, -1, 0, nullptr);
  EXPECT_EQ(UIP_QuickHelpMode(), UI_QHELP_OFF);
}

TEST_F(QuickHelp, TheStatusLineFollowsTheObjectUnderThePointer) {
  HWND hstatus = nullptr;
  const Entno status = Button({20, 150, 280, 175}, &hstatus);
  UI_uiapi_SetQuickHelpMode(UI_QHELP_STATUS_LINE, status, 0, Record);
  auto label = [&] {
    char text[256] = "";
    GetWindowTextA(hstatus, text, sizeof text);
    return std::string(text);
  };
  MoveTo(ha_);
  Tick(10);
  EXPECT_EQ(label(), "Opens a file");
  MoveTo(hc_);
  Tick(10);
  EXPECT_EQ(label(), " ");
  MoveTo(hb_);
  Tick(10);
  EXPECT_EQ(label(), "Saves it");
  EXPECT_EQ(UIP_uiapi_QuickHelpActive(), 0);  // no tip in this mode
  ASSERT_EQ(ShownTexts().size(), 2u);         // C has no help block
  EXPECT_EQ(ShownTexts()[1].helpId, 12u);
}

TEST_F(QuickHelp, TheMapWindowShowsOverTheObjectAndAgainAfterItWasHidden) {
  // The map: a window entity with one button, generated only when shown.
  const Entno map = WindowEnt();
  Rec(map)->box = ResBox{0, 0, 120, 80};
  const Entno choice = Control(KIND_TEXTBUTTON, map, map);
  Rec(choice)->box = ResBox{0, 0, 50, 20};
  Rec(choice)->std.enabled = 1;
  UI_uiapi_SetQuickHelpMode(UI_QHELP_MAP, map, 0, Record);
  const POINT at = MoveTo(ha_, 30, 20);
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(UIP_uiapi_ActivateQuickHelpMap(), 0);
    HWND shown = static_cast<HWND>(Rec(map)->handle);
    ASSERT_NE(shown, nullptr) << round;
    EXPECT_TRUE(IsWindowVisible(shown)) << round;
    EXPECT_EQ(UIP_uiapi_QuickHelpActive(), 1);
    RECT r;
    GetWindowRect(shown, &r);
    EXPECT_EQ(r.left, std::max<LONG>(at.x - (r.right - r.left) / 2, 0)) << round;
    EXPECT_EQ(r.top, std::max<LONG>(at.y - (r.bottom - r.top) / 2, 0)) << round;
    // The pointer resting over the map hides nothing.
    Tick(10, 5);
    EXPECT_EQ(UIP_uiapi_QuickHelpActive(), 1);
    // Choosing in the map reports the object's help id and quick-help
    // string and takes the map's native window away; the entity stays.
    ShownTexts().clear();
    ASSERT_EQ(UI_uiapi_SendObjectActivate(choice), 0);
    Pump();
    ASSERT_EQ(ShownTexts().size(), 1u) << round;
    EXPECT_EQ(ShownTexts()[0].object, static_cast<uintptr_t>(map));
    EXPECT_EQ(ShownTexts()[0].helpId, 11u);
    EXPECT_EQ(ShownTexts()[0].raw, 500u);  // the quick-help string's id
    EXPECT_EQ(UIP_uiapi_QuickHelpActive(), 0);
    EXPECT_EQ(Rec(map)->handle, nullptr);
    EXPECT_FALSE(IsWindow(shown));
    ASSERT_NE(Rec(map), nullptr);
  }
  // A map closed from outside is made again by the next show.
  UIP_uiapi_ActivateQuickHelpMap();
  ASSERT_NE(Rec(map)->handle, nullptr);
  DestroyWindow(static_cast<HWND>(Rec(map)->handle));
  Pump();
  EXPECT_EQ(UIP_uiapi_QuickHelpActive(), 0);
  ASSERT_EQ(UIP_uiapi_ActivateQuickHelpMap(), 0);
  ASSERT_NE(Rec(map)->handle, nullptr);
  EXPECT_TRUE(IsWindowVisible(static_cast<HWND>(Rec(map)->handle)));
  ASSERT_EQ(UI_uiapi_SendObjectActivate(choice), 0);
  Pump();
  EXPECT_EQ(UIP_uiapi_QuickHelpActive(), 0);
  // Over an object without help id nothing shows; a shown map goes once
  // the pointer reaches another object.
  MoveTo(hc_);
  EXPECT_EQ(UIP_uiapi_ActivateQuickHelpMap(), 0);
  EXPECT_EQ(UIP_uiapi_QuickHelpActive(), 0);
  MoveTo(ha_, 30, 20);
  UIP_uiapi_ActivateQuickHelpMap();
  ASSERT_EQ(UIP_uiapi_QuickHelpActive(), 1);
  MoveTo(hb_);
  Tick(10);
  EXPECT_EQ(UIP_uiapi_QuickHelpActive(), 0);
  log().calls.clear();
  MoveTo(ha_);
  Tick(10, 5);
  EXPECT_TRUE(CallsOf(UI_CB_ENTER).empty());  // the timer stopped
}

}  // namespace

}  // namespace
}  // namespace uiqhelp_test
