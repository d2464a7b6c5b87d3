// The modality stack: what a level disables and enables again, nesting,
// and the refusals.
#include "pontal/win32/w32modal.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/pontal/win32/w32ents.h"

namespace {

using w32ents::Pump;
using w32ents::Rec;
using w32ents::Traced;

class ModalTest : public w32ents::EntWinTest {
 protected:
  // A shown window entity of type under parentEnt (its native parent
  // parent).
  HWND Shown(uint16_t type, Entno parentEnt = 0, HWND parent = nullptr, int32_t mode = 0, Entno *slot = nullptr) {
    const Entno w = WindowEnt(type, parentEnt);
    if (slot != nullptr) *slot = w;
    HWND h = MakeWindow(w, 20 + 10 * static_cast<int>(w), 20, 150, 100, parent, mode);
    ShowWindow(h, type == 2 ? SW_SHOWNA : SW_SHOW);
    Pump();
    return h;
  }
  // A toolbar entity with a shown native window; floating or docked.
  HWND Toolbar(bool floating) {
    const Entno t = Control(KIND_TOOLBAR, 0, 0);
    KindRecord<ToolbarRec>(Rec(t))->style = floating ? 4 : 0;
    HWND h = MakeStandIn(t, UIP_WI_TOOLBAR, nullptr, {500, 20, 600, 50});
    return h;
  }
};

TEST_F(ModalTest, NestedLevelsDisableTheRightWindowsAndUndoThemInnerFirst) {
  Entno mainEnt = 0, modalEnt = 0;
  HWND mainWindow = Shown(0, 0, nullptr, 0, &mainEnt);
  HWND other = Shown(0);
  HWND disabled = Shown(0);
  EnableWindow(disabled, FALSE);
  HWND floating = Toolbar(true);
  HWND docked = Toolbar(false);
  HWND mdiChild = Shown(2, mainEnt, mainWindow);
  HWND embedded = Shown(3, mainEnt, mainWindow);
  HWND modal = Shown(1, mainEnt, mainWindow, 1, &modalEnt);
  HWND ownedByModal = Shown(1, modalEnt, modal);
  ASSERT_EQ(UIP_win32_IsModalWindow(modal), 1);

  ASSERT_EQ(UIP_win32_PushModal(modal, mainWindow), 0);
  for (HWND w : {mainWindow, other, floating}) {
    EXPECT_FALSE(IsWindowEnabled(w));
    EXPECT_EQ(UIP_win32_IsModalDisabled(w), 1);
  }
  EXPECT_EQ(UIP_win32_IsModalDisabled(disabled), 0);  // was disabled already: not this level's
  for (HWND w : {docked, mdiChild, embedded, modal, ownedByModal}) EXPECT_TRUE(IsWindowEnabled(w));
  EXPECT_EQ(GetActiveWindow(), modal);
  EXPECT_EQ(UIP_win32_GetModalWindow(), modal);
  // The same window is modal once.
  EXPECT_EQ(UIP_win32_PushModal(modal, mainWindow), -1);

  // A second level, modal over the first.
  Entno innerEnt = 0;
  HWND inner = Shown(1, modalEnt, modal, 2, &innerEnt);
  ASSERT_EQ(UIP_win32_PushModal(inner, modal), 0);
  EXPECT_FALSE(IsWindowEnabled(modal));
  EXPECT_FALSE(IsWindowEnabled(ownedByModal));
  EXPECT_EQ(GetActiveWindow(), inner);
  EXPECT_EQ(UIP_win32_GetModalWindow(), inner);

  // Popping the outer level pops the inner one first.
  plat_trace_start();
  ASSERT_EQ(UIP_win32_PopModal(modal), 0);
  plat_trace_stop();
  std::vector<HWND> enabledInOrder;
  for (const auto &e : Traced(WM_ENABLE))
    if (e.wParam != 0) enabledInOrder.push_back(e.hwnd);
  ASSERT_EQ(enabledInOrder.size(), 5u);
  EXPECT_TRUE(enabledInOrder[0] == modal || enabledInOrder[0] == ownedByModal);
  EXPECT_TRUE(enabledInOrder[1] == modal || enabledInOrder[1] == ownedByModal);
  for (HWND w : {mainWindow, other, floating, modal, ownedByModal}) {
    EXPECT_TRUE(IsWindowEnabled(w));
    EXPECT_EQ(UIP_win32_IsModalDisabled(w), 0);
  }
  EXPECT_FALSE(IsWindowEnabled(disabled));
  EXPECT_EQ(GetActiveWindow(), mainWindow);
  EXPECT_EQ(UIP_win32_GetModalWindow(), nullptr);
  EXPECT_EQ(UIP_win32_PopModal(modal), -1);
  EXPECT_EQ(UIP_win32_PopModal(inner), -1);
  EXPECT_EQ(UIP_win32_PopModal(nullptr), -1);
}

// A window whose handler ends its own modality when the inner level gives
// it back (a dialog closing itself on re-activation) while its level is
// being popped: the pop in progress must not touch the ended level again.
TEST_F(ModalTest, AHandlerEndingTheLevelBeingPoppedIsSafe) {
  Entno mainEnt = 0, modalEnt = 0;
  HWND mainWindow = Shown(0, 0, nullptr, 0, &mainEnt);
  HWND modal = Shown(1, mainEnt, mainWindow, 1, &modalEnt);
  ASSERT_EQ(UIP_win32_PushModal(modal, mainWindow), 0);
  HWND inner = Shown(1, modalEnt, modal, 2);
  ASSERT_EQ(UIP_win32_PushModal(inner, modal), 0);
  ASSERT_FALSE(IsWindowEnabled(modal));
  int32_t nested = 1;
  w32test::hook_log().act = [&](const w32test::HookCall &c, uint32_t *) -> uint32_t {
    if (c.window == modal && c.message == WM_ENABLE && c.wParam != 0 && nested == 1) nested = UIP_win32_PopModal(modal);
    return 0;
  };
  EXPECT_EQ(UIP_win32_PopModal(modal), 0);
  w32test::hook_log().act = nullptr;
  EXPECT_NE(nested, 1);
  EXPECT_TRUE(IsWindowEnabled(mainWindow));
  EXPECT_TRUE(IsWindowEnabled(modal));
  EXPECT_EQ(UIP_win32_GetModalWindow(), nullptr);
  EXPECT_EQ(UIP_win32_PopModal(modal), -1);
}

TEST_F(ModalTest, ALevelWithoutAWindowDisablesEverythingAndReActivatesTheGivenWindow) {
  HWND mainWindow = Shown(0);
  HWND other = Shown(0);
  HWND floating = Toolbar(true);
  SetActiveWindow(mainWindow);
  ASSERT_EQ(UIP_win32_PushModal(nullptr, mainWindow), 0);
  for (HWND w : {mainWindow, other, floating}) EXPECT_FALSE(IsWindowEnabled(w));
  EXPECT_EQ(UIP_win32_GetModalWindow(), nullptr);
  SetActiveWindow(other);
  ASSERT_EQ(UIP_win32_PopModal(nullptr), 0);
  for (HWND w : {mainWindow, other, floating}) EXPECT_TRUE(IsWindowEnabled(w));
  EXPECT_EQ(GetActiveWindow(), mainWindow);
}

TEST_F(ModalTest, AStaleHandleIsHarmlessAtThePop) {
  HWND mainWindow = Shown(0);
  Entno otherEnt = 0;
  HWND other = Shown(0, 0, nullptr, 0, &otherEnt);
  Entno modalEnt = 0;
  HWND modal = Shown(1, 0, mainWindow, 1, &modalEnt);
  ASSERT_EQ(UIP_win32_PushModal(modal, mainWindow), 0);
  DestroyWindow(other);
  // A new window, disabled by the application, may take the slot of the
  // destroyed one; its handle differs in its generation.
  HWND successor = CreateWindowExA(0, "W32Test", "", WS_POPUP | WS_VISIBLE | WS_DISABLED, 0, 0, 40, 40, nullptr,
                                   nullptr, nullptr, nullptr);
  ASSERT_NE(successor, other);
  ASSERT_EQ(UIP_win32_PopModal(modal), 0);
  EXPECT_FALSE(IsWindowEnabled(successor));
  EXPECT_TRUE(IsWindowEnabled(mainWindow));
}

TEST_F(ModalTest, PushingRefusesWindowsWithoutRecordAndMoreThan512WindowsToDisable) {
  HWND plain = CreateWindowExA(0, "W32Test", "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, nullptr, nullptr,
                               nullptr);
  EXPECT_EQ(UIP_win32_PushModal(plain, nullptr), -1);
  EXPECT_EQ(UIP_win32_PushModal(nullptr, nullptr), -1);
  Entno modalEnt = 0;
  HWND modal = Shown(0, 0, nullptr, 0, &modalEnt);
  std::vector<HWND> windows;
  for (int i = 0; i < 513; ++i) {
    const Entno w = WindowEnt(0);
    HWND h = CreateWindowExA(0, "W32Test", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    Rec(w)->handle = h;
    windows.push_back(h);
  }
  EXPECT_EQ(UIP_win32_PushModal(modal, nullptr), -1);
  for (HWND h : windows) ASSERT_TRUE(IsWindowEnabled(h));
  EXPECT_EQ(UIP_win32_GetModalWindow(), nullptr);
  // 512 are fine.
  ShowWindow(windows.back(), SW_HIDE);
  EXPECT_EQ(UIP_win32_PushModal(modal, nullptr), 0);
  EXPECT_FALSE(IsWindowEnabled(windows.front()));
  EXPECT_TRUE(IsWindowEnabled(windows.back()));
  EXPECT_EQ(UIP_win32_PopModal(modal), 0);
  EXPECT_TRUE(IsWindowEnabled(windows.front()));
}

}  // namespace
