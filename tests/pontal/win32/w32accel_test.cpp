// Accelerators and mnemonics, with keys injected one at a time and every
// message offered to the bindings by the event loop's dispatcher.
#include "pontal/win32/w32accel.h"

#include <gtest/gtest.h>

#include <vector>

#include "pontal/win32/w32focus.h"
#include "tests/pontal/win32/w32ents.h"

namespace {

using w32ents::Chord;
using w32ents::Key;
using w32ents::Press;
using w32ents::Pump;
using w32ents::Rec;
using w32test::hook_log;
using w32test::HookCall;

constexpr uint32_t kMenuItem = 236;
constexpr uint32_t kTextButton = 226;

class AccelTest : public w32ents::EntWinTest {
 protected:
  void SetUp() override {
    EntWinTest::SetUp();
    win = WindowEnt();
    top = MakeWindow(win, 100, 100, 300, 200);
    bar = CreateMenu();
    AppendMenuA(bar, MF_STRING, 101, "&Open");
    AppendMenuA(bar, MF_STRING, 102, "&Save");
    AppendMenuA(bar, MF_STRING, 103, "&Quit");
    exit = NewButton(win, win, top, {10, 10, 90, 34}, "E&xit", UIP_TBUT_PUSH, &exitEnt);
    check = NewButton(win, win, top, {10, 40, 110, 60}, "&Check", UIP_TBUT_CHECK, &checkEnt);
    TabOrder(win);
    ShowWindow(top, SW_SHOW);
    UpdateWindow(top);
    Pump();
    SetFocus(top);
    Pump();
    hook_log().calls.clear();
  }
  // The menu commands the window received with the accelerator mark.
  // Key-downs of key that reached any window's hook.
  size_t KeyDowns(UINT key) const {
    size_t n = 0;
    for (const HookCall &c : hook_log().calls) n += c.message == WM_KEYDOWN && c.wParam == key && c.phase == 0;
    return n;
  }
  std::vector<uint32_t> Commands() const {
    std::vector<uint32_t> ids;
    for (const HookCall &c : hook_log().calls)
      if (c.window == top && c.message == WM_COMMAND && c.phase == 0 && c.lParam == 0) {
        EXPECT_EQ(HIWORD(c.wParam), 1u);
        ids.push_back(LOWORD(c.wParam));
      }
    return ids;
  }
  size_t Activations(HWND button) const {
    size_t n = 0;
    for (const HookCall &c : hook_log().calls)
      n += c.window == button && c.message == UIP_WM_BUTTON_COMMAND && c.phase == 0;
    return n;
  }
  void Bind(uint32_t id, uint32_t key, uint32_t modifiers, int32_t done = 1, HWND owner = nullptr) {
    ASSERT_EQ(UIP_win32_AccelAdd(kMenuItem, done, owner != nullptr ? owner : top, bar, id, key, modifiers, 0), 1);
  }
  Entno win = 0, exitEnt = 0, checkEnt = 0;
  HWND top = nullptr, exit = nullptr, check = nullptr;
  HMENU bar = nullptr;
};

TEST_F(AccelTest, CtrlF1FiresButF1ThenCtrlDoesNot) {
  Bind(101, VK_F1, UIP_ACCEL_CTRL);
  Chord({VK_CONTROL, VK_F1});
  EXPECT_EQ(Commands(), std::vector<uint32_t>{101});
  Chord({VK_F1, VK_CONTROL});
  EXPECT_EQ(Commands(), std::vector<uint32_t>{101});
  // The key that fired was consumed; the one that did not reached the window.
  EXPECT_EQ(KeyDowns(VK_F1), 1u);
}

TEST_F(AccelTest, ReleasingOneKeyOfAChordFiresNothing) {
  Bind(101, VK_F1, UIP_ACCEL_CTRL);
  Bind(102, VK_F1, UIP_ACCEL_CTRL | UIP_ACCEL_SHIFT);
  Key(VK_CONTROL, true);
  Key(VK_SHIFT, true);
  Key(VK_F1, true);
  EXPECT_EQ(Commands(), std::vector<uint32_t>{102});
  Key(VK_SHIFT, false);
  Key(VK_F1, false);
  Key(VK_CONTROL, false);
  EXPECT_EQ(Commands(), std::vector<uint32_t>{102});
}

TEST_F(AccelTest, AGreyedItemPassesTheKeyOn) {
  Bind(101, VK_F1, UIP_ACCEL_CTRL);
  EnableMenuItem(bar, 101, MF_BYCOMMAND | MF_GRAYED);
  Chord({VK_CONTROL, VK_F1});
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(KeyDowns(VK_F1), 1u);
  EnableMenuItem(bar, 101, MF_BYCOMMAND | MF_ENABLED);
  Chord({VK_CONTROL, VK_F1});
  EXPECT_EQ(Commands(), std::vector<uint32_t>{101});
}

TEST_F(AccelTest, ABindingWaitsForItsOwnerWindow) {
  ASSERT_EQ(UIP_win32_AccelAdd(kMenuItem, 1, nullptr, bar, 101, VK_F1, UIP_ACCEL_CTRL, 0), 1);
  Chord({VK_CONTROL, VK_F1});
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(UIP_win32_AccelSetParent(bar, top), 1);
  Chord({VK_CONTROL, VK_F1});
  EXPECT_EQ(Commands(), std::vector<uint32_t>{101});
}

TEST_F(AccelTest, ReAddingReplacesTheCombinationsAndASequenceBindsSeveral) {
  Bind(101, VK_F1, UIP_ACCEL_CTRL);
  Bind(101, VK_F2, UIP_ACCEL_CTRL, 0);
  Bind(101, 0, UIP_ACCEL_ALT, 0);
  ASSERT_EQ(UIP_win32_AccelAdd(kMenuItem, 1, top, bar, 101, 0, UIP_ACCEL_SHIFT, 'k'), 1);
  Chord({VK_CONTROL, VK_F1});
  EXPECT_TRUE(Commands().empty());
  Chord({VK_CONTROL, VK_F2});
  Chord({VK_SHIFT, 'K'});
  EXPECT_EQ(Commands(), (std::vector<uint32_t>{101, 101}));
}

TEST_F(AccelTest, OnlyTheActiveWindowsBindingsFireAndNotWhileItIsMinimised) {
  Bind(101, VK_F1, UIP_ACCEL_CTRL);
  const Entno otherEnt = WindowEnt();
  HWND other = ShownWindow(otherEnt, 500, 100);
  ASSERT_EQ(GetActiveWindow(), other);
  hook_log().calls.clear();
  Chord({VK_CONTROL, VK_F1});
  EXPECT_TRUE(Commands().empty());
  SetActiveWindow(top);
  ShowWindow(top, SW_MINIMIZE);
  SetActiveWindow(top);
  Chord({VK_CONTROL, VK_F1});
  EXPECT_TRUE(Commands().empty());
}

TEST_F(AccelTest, AltAndTheMnemonicFocusAndActivateTheButton) {
  ASSERT_EQ(UIP_win32_MnemonicAccelAdd(exit, exitEnt, 'x'), 1);
  Chord({VK_MENU, 'X'});
  EXPECT_EQ(Activations(exit), 1u);
  EXPECT_EQ(GetFocus(), exit);
  // Character first, Alt second, counts too. (Another key before Alt is
  // released keeps the release from opening the system menu; the focus
  // leaves the button, whose own mnemonic rule would take the character.)
  UIP_win32_GiveFocus(check);
  Pump();
  Key('X', true);
  Key(VK_MENU, true);
  EXPECT_EQ(Activations(exit), 2u);
  Press(VK_SHIFT);
  Key(VK_MENU, false);
  Key('X', false);
  // A hidden button's mnemonic does nothing.
  Rec(exitEnt)->std.visibility = 1;
  Chord({VK_MENU, 'X'});
  EXPECT_EQ(Activations(exit), 2u);
}

TEST_F(AccelTest, ACheckBoxMnemonicTogglesTheCheckBeforeTheActivation) {
  ASSERT_EQ(UIP_win32_MnemonicAccelAdd(check, checkEnt, 'c'), 1);
  LRESULT checkedAtActivation = -1;
  hook_log().act = [&](const HookCall &c, uint32_t *) -> uint32_t {
    if (c.window == check && c.message == UIP_WM_BUTTON_COMMAND && c.phase == 0)
      checkedAtActivation = SendMessageA(check, BM_GETCHECK, 0, 0);
    return 0;
  };
  Chord({VK_MENU, 'C'});
  hook_log().act = nullptr;
  EXPECT_EQ(checkedAtActivation, BST_CHECKED);
  EXPECT_EQ(Activations(check), 1u);
  EXPECT_EQ(UIP_win32_TButGetState(check), 1);
}

TEST_F(AccelTest, ADisabledButtonsBindingIsTakenButActivatesNothing) {
  ASSERT_EQ(UIP_win32_AccelAdd(kTextButton, 1, top, exit, exitEnt, 'B', UIP_ACCEL_CTRL, 0), 1);
  Chord({VK_CONTROL, 'B'});
  EXPECT_EQ(Activations(exit), 1u);
  EnableWindow(exit, FALSE);
  Chord({VK_CONTROL, 'B'});
  EXPECT_EQ(Activations(exit), 1u);
}

TEST_F(AccelTest, A33rdHeldKeyIsNotRecorded) {
  Bind(101, VK_F1, UIP_ACCEL_CTRL);
  std::vector<UINT> others;
  for (UINT k = 'A'; k <= 'Y'; ++k) others.push_back(k);
  for (UINT k = '0'; k <= '5'; ++k) others.push_back(k);
  ASSERT_EQ(others.size(), 31u);
  Key(VK_CONTROL, true);
  for (UINT k : others) Key(k, true);
  Key('Z', true);  // 32 keys are held: this one is not recorded
  for (UINT k : others) Key(k, false);
  // Still down, Z was never recorded: Ctrl and F1 are the held keys.
  Key(VK_F1, true);
  EXPECT_EQ(Commands(), std::vector<uint32_t>{101});
  Key(VK_F1, false);
  Key('Z', false);
  Key(VK_CONTROL, false);
}

TEST_F(AccelTest, NoBindingOutlivesItsWindows) {
  Bind(101, VK_F1, UIP_ACCEL_CTRL);
  Bind(102, VK_F2, UIP_ACCEL_CTRL);
  ASSERT_EQ(UIP_win32_MnemonicAccelAdd(exit, exitEnt, 'x'), 1);
  ASSERT_EQ(UIP_win32_MnemonicAccelAdd(check, checkEnt, 'c'), 1);
  DestroyWindow(top);
  // Every record naming the destroyed windows is gone, not one per window.
  EXPECT_EQ(UIP_win32_AccelSetParent(bar, nullptr), 0);
  EXPECT_EQ(UIP_win32_AccelSetParent(exit, nullptr), 0);
  EXPECT_EQ(UIP_win32_AccelSetParent(check, nullptr), 0);
  EXPECT_EQ(UIP_win32_AccelDeleteClient(top), 0);
  EXPECT_EQ(UIP_win32_AccelDeleteClient(nullptr), 0);
}

TEST_F(AccelTest, MenuBindingsWithoutAWindowAreDeletedWithTheirTarget) {
  HMENU loose = CreateMenu();
  ASSERT_EQ(UIP_win32_AccelAdd(kMenuItem, 1, nullptr, loose, 7, VK_F3, 0, 0), 1);
  ASSERT_EQ(UIP_win32_AccelAdd(kMenuItem, 1, nullptr, loose, 8, VK_F4, 0, 0), 1);
  EXPECT_EQ(UIP_win32_AccelDeleteClient(reinterpret_cast<HWND>(loose)), 1);
  EXPECT_EQ(UIP_win32_AccelSetParent(loose, top), 0);
}

TEST(MnemonicChar, TheMarkedCharacterOfALabel) {
  const struct {
    const char *label;
    int32_t mnemonic;
  } cases[] = {{"&Open", 'O'},   {"E&xit", 'x'},   {"&&Literal", 0}, {"&&&G", 0},  {"a&&b&c", 'c'},
               {"No mark", 0},   {"Trail&", 0},    {"&", 0},         {"& ", ' '},  {"&\xe9t\xe9", 0},
               {"", 0}};
  for (const auto &c : cases) EXPECT_EQ(UIP_win32_AccelGetMnemonicChar(c.label), c.mnemonic) << c.label;
  EXPECT_EQ(UIP_win32_AccelGetMnemonicChar(nullptr), 0);
}

// Under code page 932 a double-byte character is stepped over whole, and a
// mark before a lead byte marks nothing.
TEST(MnemonicChar, DoubleByteTextUnderCodePage932) {
  plat_setting_set("ACP", "932");
  EXPECT_EQ(UIP_win32_AccelGetMnemonicChar("\x83\x74\x83\x40\x83\x43\x83\x8b(&F)"), 'F');
  EXPECT_EQ(UIP_win32_AccelGetMnemonicChar("&\x83\x74"), 0);
  // The byte after a lead byte is its trail byte, an ampersand too: the
  // mark that follows stands alone.
  EXPECT_EQ(UIP_win32_AccelGetMnemonicChar("\x81&&X"), 'X');
}

}  // namespace
