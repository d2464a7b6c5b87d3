// Text buttons, panels and text areas on windows of the toolkit's window
// class, with their entities: the click road, Enter and Escape to the
// default and cancel buttons, expert buttons, radio groups and labels.
#include "pontal/win32/w32tbut.h"

#include <gtest/gtest.h>

#include <vector>

#include "pontal/win32/w32focus.h"
#include "pontal/win32/w32msgs.h"
#include "pontal/win32/w32odraw.h"
#include "pontal/win32/wgtapply.h"
#include "tests/pontal/win32/w32ents.h"

namespace {

using w32ents::Key;
using w32ents::Press;
using w32ents::Pump;
using w32ents::Rec;
using w32ents::Traced;
using w32test::hook_log;
using w32test::HookCall;
using w32test::phases_of;

class TButTest : public w32ents::EntWinTest {
 protected:
  void SetUp() override {
    EntWinTest::SetUp();
    win = WindowEnt();
    top = MakeWindow(win, 100, 100, 300, 200);
  }
  void Show() {
    TabOrder(win);
    ShowWindow(top, SW_SHOW);
    UpdateWindow(top);
    Pump();
  }
  static POINT Centre(HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  static void Click(HWND w) {
    const POINT c = Centre(w);
    plat_inject_click(c.x, c.y, PLAT_BUTTON_LEFT);
    Pump();
  }
  // How often the button was activated (its hook saw the activation).
  static size_t Activations(HWND button) {
    size_t n = 0;
    for (const HookCall &c : hook_log().calls)
      if (c.window == button && c.message == UIP_WM_BUTTON_COMMAND && c.phase == 0) ++n;
    return n;
  }
  Entno win = 0;
  HWND top = nullptr;
};

// The road of a click: the BUTTON tells its container with WM_COMMAND, whose
// common handler sends the activation back with the same words, while the
// container is between its hook's phases 0 and 1.
TEST_F(TButTest, AClickTravelsAsWmCommandToTheWindowAndComesBackAsActivation) {
  HWND ok = NewButton(win, win, top, {10, 10, 90, 34}, "OK");
  Show();
  hook_log().calls.clear();
  plat_trace_start();
  Click(ok);
  plat_trace_stop();
  const auto command = Traced(WM_COMMAND, top);
  const auto activation = Traced(UIP_WM_BUTTON_COMMAND, ok);
  ASSERT_EQ(command.size(), 1u);
  ASSERT_EQ(activation.size(), 1u);
  EXPECT_EQ(command[0].lParam, reinterpret_cast<LPARAM>(ok));
  EXPECT_EQ(HIWORD(command[0].wParam), BN_CLICKED);
  EXPECT_EQ(activation[0].wParam, command[0].wParam);
  EXPECT_EQ(activation[0].lParam, command[0].lParam);
  EXPECT_EQ(activation[0].depth, command[0].depth + 1);
  // Hook order: the window's phase 0, the button's three phases, then the
  // window's phases 1 and 2.
  std::vector<std::pair<HWND, uint32_t>> order;
  for (const HookCall &c : hook_log().calls)
    if ((c.window == top && c.message == WM_COMMAND) || (c.window == ok && c.message == UIP_WM_BUTTON_COMMAND))
      order.emplace_back(c.window, c.phase);
  EXPECT_EQ(order, (std::vector<std::pair<HWND, uint32_t>>{{top, 0}, {ok, 0}, {ok, 1}, {ok, 2}, {top, 1}, {top, 2}}));
  // The face is the container's to draw.
  EXPECT_FALSE(Traced(WM_DRAWITEM, top).empty());
}

TEST_F(TButTest, APushButtonIsPaintedByItsContainerRaisedWithBlackBottomAndRightLines) {
  HWND ok = NewButton(win, win, top, {10, 10, 90, 34}, "OK");
  Show();
  RECT r;
  GetWindowRect(ok, &r);
  const DWORD black = 0x000000;
  EXPECT_EQ(plat_screen_pixel(r.right - 1, (r.top + r.bottom) / 2), black);
  EXPECT_EQ(plat_screen_pixel((r.left + r.right) / 2, r.bottom - 1), black);
  EXPECT_NE(plat_screen_pixel(r.left, (r.top + r.bottom) / 2), black);
  EXPECT_NE(plat_screen_pixel((r.left + r.right) / 2, r.top), black);
}

class DefaultCancelTest : public TButTest {
 protected:
  void SetUp() override {
    TButTest::SetUp();
    check = NewButton(win, win, top, {10, 10, 110, 30}, "&Check", UIP_TBUT_CHECK);
    def = NewButton(win, win, top, {10, 40, 90, 64}, "OK");
    cancel = NewButton(win, win, top, {100, 40, 180, 64}, "Cancel");
    other = NewButton(win, win, top, {190, 40, 270, 64}, "Other");
    ASSERT_EQ(UIP_win32_SetDefaultButton(def, 1), 0);
    ASSERT_EQ(UIP_win32_SetCancelButton(cancel, 1), 0);
    Show();
    UIP_win32_GiveFocus(check);
    Pump();
    hook_log().calls.clear();
    plat_trace_start();
  }
  void TearDown() override {
    plat_trace_stop();
    TButTest::TearDown();
  }
  // The WM_KEYDOWN messages posted to window with Enter.
  static size_t EntersPostedTo(HWND window) {
    size_t n = 0;
    for (const auto &e : Traced(WM_KEYDOWN, window)) n += e.posted == 1 && e.wParam == VK_RETURN;
    return n;
  }
  HWND check = nullptr, def = nullptr, cancel = nullptr, other = nullptr;
};

TEST_F(DefaultCancelTest, EnterOnACheckBoxGoesToTheDefaultButtonWhichActivatesOnce) {
  Press(VK_RETURN);
  EXPECT_EQ(EntersPostedTo(def), 1u);
  EXPECT_EQ(Activations(def), 1u);
  const auto activation = Traced(UIP_WM_BUTTON_COMMAND, def);
  ASSERT_EQ(activation.size(), 1u);
  EXPECT_EQ(activation[0].posted, 1u);
  EXPECT_EQ(activation[0].lParam, reinterpret_cast<LPARAM>(def));
  EXPECT_EQ(Activations(check), 0u);
}

TEST_F(DefaultCancelTest, EnterOnTheDefaultButtonActivatesItOnce) {
  UIP_win32_GiveFocus(def);
  Pump();
  Press(VK_RETURN);
  EXPECT_EQ(EntersPostedTo(def), 1u);  // the key itself, nothing passed on
  EXPECT_EQ(Activations(def), 1u);
}

TEST_F(DefaultCancelTest, EscapeGoesToTheCancelButtonAsEnter) {
  Press(VK_ESCAPE);
  EXPECT_EQ(EntersPostedTo(cancel), 1u);
  EXPECT_EQ(Activations(cancel), 1u);
  EXPECT_EQ(Activations(def), 0u);
}

TEST_F(DefaultCancelTest, DisabledDefaultAndCancelButtonsGetNothing) {
  EnableWindow(def, FALSE);
  EnableWindow(cancel, FALSE);
  Press(VK_RETURN);
  Press(VK_ESCAPE);
  EXPECT_EQ(EntersPostedTo(def), 0u);
  EXPECT_EQ(EntersPostedTo(cancel), 0u);
  EXPECT_EQ(Activations(def) + Activations(cancel), 0u);
}

TEST_F(DefaultCancelTest, ASecondDefaultButtonClearsTheFirstAndTakesEnter) {
  ASSERT_EQ(UIP_win32_SetDefaultButton(other, 1), 0);
  EXPECT_EQ(UIP_win32_win_info(def)->flags & UIP_WIF_DEFAULT, 0);
  EXPECT_NE(UIP_win32_win_info(other)->flags & UIP_WIF_DEFAULT, 0);
  Press(VK_RETURN);
  EXPECT_EQ(Activations(other), 1u);
  EXPECT_EQ(Activations(def), 0u);
  // Switched off again, the window has no default button.
  ASSERT_EQ(UIP_win32_SetDefaultButton(other, 0), 0);
  Press(VK_RETURN);
  EXPECT_EQ(Activations(other), 1u);
}

TEST_F(DefaultCancelTest, OnlyPushButtonsWithAnOwnerWindowCanBeDefaultOrCancel) {
  EXPECT_EQ(UIP_win32_SetDefaultButton(check, 1), -1);
  EXPECT_EQ(UIP_win32_SetCancelButton(top, 1), -1);
  EXPECT_EQ(UIP_win32_SetDefaultButton(nullptr, 1), -1);
  HWND orphan = CreateWindowExA(0, "W32Test", "", WS_POPUP, 0, 0, 100, 50, nullptr, nullptr, nullptr, nullptr);
  HWND loose = NewButton(win, win, orphan, {0, 0, 50, 20}, "Loose");
  EXPECT_EQ(UIP_win32_SetDefaultButton(loose, 1), -1);
}

// The default button's outline column by column across its left edge:
// black where the frame is.
std::vector<bool> EdgeColumn(HWND button) {
  RECT r;
  GetWindowRect(button, &r);
  std::vector<bool> black;
  for (int x = r.left; x < r.left + 4; ++x) black.push_back(plat_screen_pixel(x, (r.top + r.bottom) / 2) == 0);
  return black;
}

TEST_F(DefaultCancelTest, TheDefaultLosesItsThickOutlineWhileAnotherPushButtonHasTheFocus) {
  UpdateWindow(top);
  const std::vector<bool> withDefaultLook = EdgeColumn(def);
  UIP_win32_GiveFocus(other);
  Pump();
  UpdateWindow(top);
  EXPECT_NE(UIP_win32_win_info(def)->flags & UIP_WIF_NODEFLOOK, 0);
  const std::vector<bool> plain = EdgeColumn(def);
  EXPECT_NE(plain, withDefaultLook);
  // With the focus on a check box the default look is back.
  UIP_win32_GiveFocus(check);
  Pump();
  UpdateWindow(top);
  EXPECT_EQ(UIP_win32_win_info(def)->flags & UIP_WIF_NODEFLOOK, 0);
  EXPECT_EQ(EdgeColumn(def), withDefaultLook);
}

TEST_F(DefaultCancelTest, TheMnemonicCharacterActivatesACheckBoxInEitherCase) {
  Press('C');
  EXPECT_EQ(Activations(check), 1u);
  Key(VK_SHIFT, true);
  Press('C');
  Key(VK_SHIFT, false);
  EXPECT_EQ(Activations(check), 2u);
  Press('X');
  EXPECT_EQ(Activations(check), 2u);
}

class ExpertTest : public TButTest {
 protected:
  void SetUp() override {
    TButTest::SetUp();
    panelEnt = Control(KIND_PANEL, win, win);
    KindRecord<PanelRec>(Rec(panelEnt))->mode = 1;  // expert mode
    panel = MakePanel(panelEnt, top, {0, 0, 300, 200});
    push = NewButton(win, panelEnt, panel, {10, 10, 90, 34}, "Go", UIP_TBUT_PUSH, &pushEnt);
    radio1 = NewButton(win, panelEnt, panel, {10, 50, 90, 70}, "One", UIP_TBUT_RADIO);
    radio2 = NewButton(win, panelEnt, panel, {10, 80, 90, 100}, "Two", UIP_TBUT_RADIO);
    Show();
    hook_log().calls.clear();
  }
  Entno panelEnt = 0, pushEnt = 0;
  HWND panel = nullptr, push = nullptr, radio1 = nullptr, radio2 = nullptr;
};

TEST_F(ExpertTest, AnExpertButtonActsOnThePressAndNotAgainAtTheRelease) {
  const POINT c = Centre(push);
  plat_inject_mouse_move(c.x, c.y);
  plat_inject_button(PLAT_BUTTON_LEFT, TRUE);
  Pump();
  EXPECT_EQ(Activations(push), 1u);
  EXPECT_NE(UIP_win32_win_info(push)->flags & UIP_WIF_CAPTURED, 0);
  EXPECT_EQ(GetCapture(), push);
  plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
  Pump();
  EXPECT_EQ(Activations(push), 1u);
  EXPECT_EQ(UIP_win32_win_info(push)->flags & UIP_WIF_CAPTURED, 0);
  EXPECT_EQ(GetCapture(), nullptr);
  // The BUTTON control never saw the press: no WM_COMMAND reached the panel.
  EXPECT_TRUE(phases_of(panel, WM_COMMAND).empty());
  // The press is not shown to the hook's phase 2.
  for (const HookCall &call : hook_log().calls) {
    if (call.window == push && call.message == WM_LBUTTONDOWN) {
      EXPECT_NE(call.phase, 2u);
    }
  }
}

TEST_F(ExpertTest, DisabledWhileHeldItIsDisabledAtTheRelease) {
  const POINT c = Centre(push);
  plat_inject_mouse_move(c.x, c.y);
  plat_inject_button(PLAT_BUTTON_LEFT, TRUE);
  Pump();
  Rec(pushEnt)->std.enabled = 0;
  SetEnabledResource(w32ents::kEnv, pushEnt);
  EXPECT_TRUE(IsWindowEnabled(push));
  EXPECT_NE(UIP_win32_win_info(push)->flags & UIP_WIF_DISABLEPENDING, 0);
  plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
  Pump();
  EXPECT_FALSE(IsWindowEnabled(push));
  EXPECT_EQ(UIP_win32_win_info(push)->flags & (UIP_WIF_DISABLEPENDING | UIP_WIF_CAPTURED), 0);
  // Enabled again at once: the button no longer holds the capture.
  Rec(pushEnt)->std.enabled = 1;
  SetEnabledResource(w32ents::kEnv, pushEnt);
  EXPECT_TRUE(IsWindowEnabled(push));
}

TEST_F(ExpertTest, APressedExpertRadioButtonIsSwitchedOnByItsActivation) {
  UIP_win32_SetRadio(radio2, 1);
  Click(radio1);
  EXPECT_EQ(SendMessageA(radio1, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageA(radio2, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(UIP_win32_TButGetState(radio1), 1);
  EXPECT_EQ(Activations(radio1), 1u);
}

TEST_F(ExpertTest, ReleasingTheCaptureEndsTheHoldAsAReleaseWould) {
  const POINT c = Centre(push);
  plat_inject_mouse_move(c.x, c.y);
  plat_inject_button(PLAT_BUTTON_LEFT, TRUE);
  Pump();
  Rec(pushEnt)->std.enabled = 0;
  SetEnabledResource(w32ents::kEnv, pushEnt);
  UIP_win32_ReleaseButtonCapture();
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_FALSE(IsWindowEnabled(push));
  plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
  Pump();
  EXPECT_EQ(Activations(push), 1u);
}

TEST_F(TButTest, RadioButtonsAreGroupedByTheirParentOnly) {
  const Entno left = Control(KIND_PANEL, win, win);
  const Entno right = Control(KIND_PANEL, win, win);
  HWND lp = MakePanel(left, top, {0, 0, 150, 200});
  HWND rp = MakePanel(right, top, {150, 0, 300, 200});
  HWND a = NewButton(win, left, lp, {10, 10, 90, 30}, "A", UIP_TBUT_RADIO);
  HWND b = NewButton(win, left, lp, {10, 40, 90, 60}, "B", UIP_TBUT_RADIO);
  HWND c = NewButton(win, right, rp, {10, 10, 90, 30}, "C", UIP_TBUT_RADIO);
  HWND push = NewButton(win, left, lp, {10, 70, 90, 90}, "Push");
  Show();
  EXPECT_EQ(UIP_win32_SetRadio(c, 1), 0);
  EXPECT_EQ(UIP_win32_SetRadio(a, 1), 0);
  EXPECT_EQ(UIP_win32_SetRadio(b, 1), 0);
  EXPECT_EQ(SendMessageA(a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageA(c, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(UIP_win32_FindSelectedRadio(lp), b);
  EXPECT_EQ(UIP_win32_FindSelectedRadio(rp), c);
  EXPECT_EQ(UIP_win32_FindSelectedRadio(push), nullptr);
  // The record's state follows every check change.
  EXPECT_EQ(UIP_win32_TButGetState(a), 0);
  EXPECT_EQ(UIP_win32_TButGetState(b), 1);
  EXPECT_EQ(UIP_win32_TButSetState(a, 1), 0);
  EXPECT_EQ(UIP_win32_TButGetState(b), 0);
  EXPECT_EQ(UIP_win32_TButSetState(lp, 1), -1);
  EXPECT_EQ(UIP_win32_TButGetState(lp), 0);
  EXPECT_EQ(UIP_win32_SetRadio(push, 1), 0);
  EXPECT_EQ(UIP_win32_TButGetState(push), 0);
}

TEST_F(TButTest, ACheckBoxStateIsItsCheckMarkAndAPushButtonsIsAToggle) {
  HWND box = NewButton(win, win, top, {10, 10, 90, 30}, "Box", UIP_TBUT_CHECK);
  HWND toggle = NewButton(win, win, top, {10, 40, 90, 64}, "Toggle");
  Show();
  EXPECT_EQ(UIP_win32_TButSetState(box, 1), 0);
  EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_CHECKED);
  Click(box);
  EXPECT_EQ(UIP_win32_TButGetState(box), 0);
  EXPECT_EQ(UIP_win32_TButSetState(toggle, 1), 0);
  EXPECT_EQ(UIP_win32_TButGetState(toggle), 1);
}

TEST_F(TButTest, AButtonWhoseRecordCannotBeMadeIsNotKept) {
  // Without a parent the system refuses the child window.
  const Entno b = Control(KIND_TEXTBUTTON, win, win);
  const uint32_t data[2] = {b, w32ents::kEnv};
  EXPECT_EQ(UIP_win32_CreateTButton(nullptr, data, 0, 0, 10, 10, nullptr, "x", UIP_TBUT_PUSH), nullptr);
}

// The label of a panel sits on its frame's top line; a new label first
// wipes the old one in the parent's background, so that the panel shows as
// one made with the new label.
TEST_F(TButTest, ANewPanelLabelWipesTheOldOne) {
  const Entno p = Control(KIND_PANEL, win, win);
  const Entno q = Control(KIND_PANEL, win, win);
  HWND changed = MakePanel(p, top, {10, 10, 290, 90}, "A rather long panel title");
  HWND fresh = MakePanel(q, top, {10, 100, 290, 180}, "Short");
  UIP_win32_win_info(changed)->frameStyle = 2;
  UIP_win32_win_info(fresh)->frameStyle = 2;
  Show();
  auto top_rows = [](HWND panel) {
    HDC dc = GetDC(panel);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 200; ++x) pixels.push_back(GetPixel(dc, x, y));
    ReleaseDC(panel, dc);
    return pixels;
  };
  ASSERT_NE(top_rows(changed), top_rows(fresh));
  hook_log().calls.clear();
  SetWindowTextA(changed, "Short");
  UpdateWindow(changed);
  EXPECT_EQ(top_rows(changed), top_rows(fresh));
  EXPECT_EQ(phases_of(changed, WM_SETTEXT), (std::vector<uint32_t>{0, 1, 2}));
}

}  // namespace
