// Menus on a private X server: the menu fixture's window with its bar and
// a pull-up bar, photographed with the File pop-up open (accelerator text
// and check mark) and with a pull-up level opened above the bar. The
// screenshots stay in the build folder as menu_bar_x11.bmp and
// menu_pullup_x11.bmp.
#include <chrono>
#include <string>

#include "platform/plat.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/uiapi.h"
#include "pontal/uiobject.h"
#include "pontal/uipullup.h"
#include "pontal/win32/w32pumenu.h"
#include "pontal/win32/wgtgen.h"
#include "tests/platform/user/shot.h"
#include "tests/platform/user/xvfb.h"

namespace {

using test_user::Shot;

HWND NativeOf(int32_t object) { return static_cast<HWND>(DbRecord(1, static_cast<Entno>(object))->handle); }

// The window procedure under the toolkit's: photographs the screen once
// the open menu waits for input, then closes the menu.
WNDPROC gToolkitProc = nullptr;
std::string gBarShot;
bool gShotTaken = false;

LRESULT CALLBACK ShootWhenIdle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ENTERIDLE && !gShotTaken) {
    gShotTaken = plat_write_screen_bmp(gBarShot.c_str()) != FALSE;
    plat_inject_key(VK_ESCAPE, TRUE);
    plat_inject_key(VK_ESCAPE, FALSE);
    plat_inject_key(VK_ESCAPE, TRUE);
    plat_inject_key(VK_ESCAPE, FALSE);
  }
  return CallWindowProcA(gToolkitProc, window, message, wParam, lParam);
}

class MenuShot : public test_user::X11Test {
 protected:
  // Lets the X server and the window settle: a short pump.
  void Settle() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    pump_until([end] { return std::chrono::steady_clock::now() >= end; });
  }
};

TEST_F(MenuShot, ABarWithHelpAtTheRightAnOpenPopUpAndAPullUpLevel) {
  ASSERT_EQ(UI_uiapi_InitEnv(), 0);
  UI_uiapi_SetResourceSearchPath(PONTAL_TEST_DATA, "american");
  const int32_t rf = UI_uiapi_LoadResourceFile("menus");
  ASSERT_GT(rf, 0);
  const int32_t w = UI_uiapi_FindWinById(rf, 1);
  ASSERT_EQ(UI_uiapi_InitWindow(w), 0);
  HWND window = NativeOf(w);
  struct Closer {
    HWND window;
    int32_t rf;
    ~Closer() {
      DestroyWindow(window);
      UI_uiapi_UnloadResourceFile(rf);
    }
  } closer{window, rf};
  const int32_t root = UI_uiapi_FindObjectByWin(w, 2);
  const uint32_t path[2][4] = {};
  const uint32_t own[1][4] = {};
  const int32_t bar = UI_uiapi_CreatePullupMenu(UI_uiapi_FindObjectByWin(w, 20), root, 2, path, 1, own);
  ASSERT_GT(bar, 0);
  UI_uiapi_PullupAddMenu(bar, 0, 0, root, UI_uiapi_FindObjectByWin(w, 9), "Edit");
  UI_uiapi_PullupSetActive(bar, -1, UI_uiapi_FindObjectByWin(w, 4), nullptr);
  ASSERT_EQ(UI_uiapi_MapObject(w), 0);
  SetForegroundWindow(window);
  Settle();

  // The bar's File pop-up, opened from the keyboard.
  gBarShot = std::string(PONTAL_BINARY_DIR) + "/menu_bar_x11.bmp";
  gShotTaken = false;
  gToolkitProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ShootWhenIdle)));
  for (UINT key : {static_cast<UINT>(VK_F10), static_cast<UINT>(VK_DOWN)}) {
    plat_inject_key(key, TRUE);
    plat_inject_key(key, FALSE);
  }
  pump_until([] { return gShotTaken; });
  SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gToolkitProc));
  ASSERT_TRUE(gShotTaken);
  Shot barShot;
  ASSERT_TRUE(barShot.load(gBarShot));
  RECT client;
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  // Something dark (text) in the bar's right end, where Help stands.
  const RECT right{origin.x + client.right - 50, origin.y - GetSystemMetrics(SM_CYMENU), origin.x + client.right,
                   origin.y};
  EXPECT_GT(barShot.count(RGB(0, 0, 0), right), 10);

  // The pull-up bar's first path cell held until its level opens above it.
  HWND hbar = NativeOf(bar);
  RECT br;
  GetWindowRect(hbar, &br);
  plat_inject_mouse_move(br.left + 6, (br.top + br.bottom) / 2);
  plat_inject_button(PLAT_BUTTON_LEFT, TRUE);
  ASSERT_TRUE(pump_until([] { return UIP_win32_PullupOpenPopup() != nullptr; }));
  HWND popup = UIP_win32_PullupOpenPopup();
  Settle();
  const std::string pullShot = std::string(PONTAL_BINARY_DIR) + "/menu_pullup_x11.bmp";
  ASSERT_TRUE(plat_write_screen_bmp(pullShot.c_str()));
  RECT pr;
  GetWindowRect(popup, &pr);
  EXPECT_LE(pr.bottom, br.top + 2);
  Shot shot;
  ASSERT_TRUE(shot.load(pullShot));
  EXPECT_GT(shot.count(RGB(0, 0, 0), pr), 10);
  plat_inject_key(VK_ESCAPE, TRUE);
  plat_inject_key(VK_ESCAPE, FALSE);
  plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
  pump_until([] { return UIP_win32_PullupOpenPopup() == nullptr; });
}

}  // namespace
