// The tablet driver plug-in: looked for once, only in the platform's
// plug-in folder; told once with code 3 (filling the button map) and with
// code 2 of every message of MDI-child windows. Each test runs in a
// process of its own, so the look-up happens in it.
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/winbase.h"

#include "pontal/win32/w32input.h"
#include "pontal/win32/w32window.h"
#include "tests/plugins/stylorn.h"
#include "tests/pontal/win32/w32ents.h"

namespace {

class TabletTest : public w32ents::EntWinTest {
 protected:
  void TearDown() override {
    plat_setting_set("PLUGIN_DIR", nullptr);
    EntWinTest::TearDown();
  }
};

TEST_F(TabletTest, TheDriverInThePluginFolderIsSetUpOnceAndSeesEveryMdiChildMessage) {
  plat_setting_set("PLUGIN_DIR", PONTAL_TEST_PLUGIN_DIR);
  const Entno frameEnt = WindowEnt(0);
  HWND frame = MakeWindow(frameEnt, 0, 0, 400, 300);
  HMODULE driver = GetModuleHandleA(UIP_TABLET_DRIVER);
  ASSERT_NE(driver, nullptr);
  auto logOf = reinterpret_cast<TabletLogEntry>(reinterpret_cast<void (*)()>(GetProcAddress(driver, "tablet_log")));
  ASSERT_NE(logOf, nullptr);
  const TabletLog *log = logOf();
  EXPECT_EQ(log->setups, 1u);
  EXPECT_EQ(log->childMessages, 0u);  // the frame is no MDI child
  plat_trace_start();
  const Entno childEnt = WindowEnt(2, frameEnt);
  HWND child = MakeWindow(childEnt, 0, 0, 100, 80, frame);
  ShowWindow(frame, SW_SHOW);
  ShowWindow(child, SW_SHOW);
  w32ents::Pump();
  plat_trace_stop();
  size_t delivered = 0;
  for (UINT i = 0; i < plat_trace_count(); ++i) {
    PLAT_TRACE_ENTRY e;
    plat_trace_get(i, &e);
    delivered += e.hwnd == child;
  }
  EXPECT_GT(delivered, 0u);
  EXPECT_EQ(log->childMessages, delivered);
  EXPECT_EQ(log->lastWindow, child);
  EXPECT_EQ(log->setups, 1u);
  EXPECT_EQ(log->otherCodes, 0u);
  // The map steers the buttons: left counts as 3, middle as 1, right as 2.
  ASSERT_NE(UIP_win32_GetTabletButtonMap(), nullptr);
  EXPECT_EQ(UIP_win32_MessageToButton(WM_LBUTTONDOWN, 0), 3u);
  EXPECT_EQ(UIP_win32_MessageToButton(WM_MBUTTONUP, 0), 1u);
  EXPECT_EQ(UIP_win32_MessageToButton(WM_RBUTTONDBLCLK, 0), 2u);
  EXPECT_EQ(UIP_win32_MessageToButtonIndex(UIP_WM_POINT_DOWN, 3), 1u);
}

TEST_F(TabletTest, WithoutAPluginFolderThereIsNoTabletAndButtonsAreThemselves) {
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(PONTAL_TEST_PLUGIN_DIR), 0);  // a driver in the current folder is not taken
  const Entno w = WindowEnt(0);
  MakeWindow(w, 0, 0, 200, 100);
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_EQ(GetModuleHandleA(UIP_TABLET_DRIVER), nullptr);
  EXPECT_EQ(UIP_win32_GetTabletButtonMap(), nullptr);
  EXPECT_EQ(UIP_win32_MessageToButton(WM_LBUTTONDOWN, 0), 1u);
  EXPECT_EQ(UIP_win32_MessageToButton(WM_RBUTTONDOWN, 0), 3u);
}

}  // namespace
