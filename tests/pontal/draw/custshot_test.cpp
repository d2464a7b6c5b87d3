// The toolbar manager and the customisation dialog on a private X server,
// kept in the build folder as custom_manager_x11.bmp and
// custom_dialog_x11.bmp for a look by eye.
#include <chrono>
#include <cstring>
#include <string>

#include "platform/plat.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/draw/uicustint.h"
#include "pontal/uiapi.h"
#include "pontal/uievent.h"
#include "pontal/uicustom.h"
#include "pontal/uidock.h"
#include "pontal/uiobject.h"
#include "pontal/uitbar.h"
#include "tests/platform/user/shot.h"
#include "tests/platform/user/xvfb.h"

namespace {

HWND NativeOf(int32_t object) { return static_cast<HWND>(DbRecord(1, static_cast<Entno>(object))->handle); }

bool g_shot = false;

int32_t ShootAndClose(uint32_t, EventRecord *, uintptr_t) {
  static auto start = std::chrono::steady_clock::now();
  CustomizationState *s = UIP_CustomState();
  usleep(2000);
  if (!g_shot && std::chrono::steady_clock::now() - start > std::chrono::milliseconds(500)) {
    g_shot = plat_write_screen_bmp((std::string(PONTAL_BINARY_DIR) + "/custom_manager_x11.bmp").c_str()) != FALSE;
    RECT r{};
    GetWindowRect(NativeOf(UI_uiapi_FindObjectByWin(s->managerWindow, 1)), &r);
    plat_inject_click((r.left + r.right) / 2, (r.top + r.bottom) / 2, PLAT_BUTTON_LEFT);
  }
  PostMessageA(NativeOf(s->managerWindow), WM_NULL, 0, 0);
  return 0;
}

class CustomShot : public test_user::X11Test {
 protected:
  void Settle() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    pump_until([end] { return std::chrono::steady_clock::now() >= end; });
  }
  // Pixels of colour c inside a window's box on the screenshot.
  static int Count(const test_user::Shot &shot, HWND window, COLORREF c) {
    RECT r{};
    GetWindowRect(window, &r);
    return shot.count(c, r);
  }
};

TEST_F(CustomShot, BothToolbarDialogs) {
  ASSERT_EQ(UI_uiapi_InitEnv(), 0);
  UI_uiapi_SetResourceSearchPath(PONTAL_TEST_DATA, "american");
  const int32_t rf = UI_uiapi_LoadResourceFile("layout");
  ASSERT_GT(rf, 0);
  const int32_t window = UI_uiapi_FindWinById(rf, 1);
  ASSERT_EQ(UI_uiapi_InitWindow(window), 0);
  UI_uiapi_MapObject(window);
  HMenuItem *menu = nullptr;
  UI_uiapi_GetHMenuData(window, &menu);
  ASSERT_NE(menu, nullptr);
  const int32_t top = UI_uiapi_CreateDockingServer(UI_uiapi_FindObjectByWin(window, 100), 4, 64);
  char standard[200] = "Standard", formatting[200] = "Formatting";
  PersistToolbarEntry entries[3] = {{0x1000, top, 0, 0, 0, 0, 0, standard, menu->firstChild, 0},
                                    {4, window, 1, 20, 400, 0, 0, formatting, menu->next, 0},
                                    {}};
  const ToolbarManagerSettings settings{nullptr, entries, 1, 24, nullptr, 0, menu};
  ASSERT_EQ(UI_uiapi_ToolbarManager(0, window, &settings), 0);
  CustomizationState *s = UIP_CustomState();
  ASSERT_NE(s, nullptr);
  // The dialog runs its own loop: once it has settled, the screen is taken
  // and Close clicked.
  UI_uiapi_RegisterIdleHandler(ShootAndClose, 0);
  EXPECT_EQ(UI_uiapi_ToolbarManager(1, window, &settings), 0);
  UI_uiapi_UnregisterIdleHandler(ShootAndClose);
  ASSERT_TRUE(g_shot);
  test_user::Shot shot;
  ASSERT_TRUE(shot.load(std::string(PONTAL_BINARY_DIR) + "/custom_manager_x11.bmp"));
  EXPECT_GT(Count(shot, NativeOf(s->list), RGB(155, 155, 155)), 100) << "the selected row";

  ASSERT_EQ(UI_uiapi_CustomizationManager(window, 6, menu), 0);
  Settle();
  const std::string dialog = std::string(PONTAL_BINARY_DIR) + "/custom_dialog_x11.bmp";
  ASSERT_TRUE(plat_write_screen_bmp(dialog.c_str()));
  ASSERT_TRUE(shot.load(dialog));
  EXPECT_GT(Count(shot, NativeOf(s->tree1), RGB(255, 255, 255)), 1000) << "the menus' tree";
  UI_uiapi_SetToolbarEditMode(s->customWindow, 0);
  UI_uiapi_DestroyHMenuData(&menu);
  for (int32_t w : {s->customWindow, s->managerWindow, window}) DestroyWindow(NativeOf(w));
}

}  // namespace
