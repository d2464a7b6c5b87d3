// A QV menu area on a private X server: a group mapped into a row, with a
// framed radio menu from the start and a toggle pair from the end. The screenshot stays
// in the build folder as qv_menu_x11.bmp.
#include <chrono>
#include <string>
#include <vector>

#include "platform/plat.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/db/wgtutil.h"
#include "pontal/uiapi.h"
#include "pontal/uiattr.h"
#include "pontal/uimenu.h"
#include "pontal/uiobject.h"
#include "tests/platform/user/shot.h"
#include "tests/platform/user/xvfb.h"

namespace {

using test_user::Shot;

class QVShot : public test_user::X11Test {};

TEST_F(QVShot, AnAreaWithAMappedGroupAndAFramedRadioMenu) {
  ASSERT_EQ(UI_uiapi_InitEnv(), 0);
  // The layout tests' resource files.
  UI_uiapi_SetResourceSearchPath(PONTAL_TEST_DATA "/../../api/data", "american");
  const int32_t rf = UI_uiapi_LoadResourceFile("qvlay");
  ASSERT_GT(rf, 0);
  const int32_t qv = UI_uiapi_LoadResourceFile("qvgroups");
  ASSERT_GT(qv, 0);
  const int32_t w = UI_uiapi_FindWinById(rf, 1);
  ASSERT_EQ(UI_uiapi_InitWindow(w), 0);
  const int32_t area = UI_uiapi_FindObjectByWin(w, 2);
  const auto *sys = DbRecOfKind<QVSysBlockRec>(1, DbEnv(1)->firstQVSysBlock, KIND_QVSYSBLOCK);
  ASSERT_NE(sys, nullptr);
  const Entno g1 = sys->firstGroup;
  const Entno g2 = DbNextSibling(1, g1);
  for (Entno g : {g2}) {
    std::vector<uintptr_t> data(UI_QV_GROUP_WORDS + 3 * UI_QV_MENU_WORDS, 0);
    ASSERT_EQ(GetQVMenuMessageData(g, data.data()), 0);
    ASSERT_EQ(UI_uiapi_MapMenuGroup(area, g, data.data()), 0);
  }
  ASSERT_EQ(UI_uiapi_MapObject(w), 0);
  HWND window = static_cast<HWND>(DbRecord(1, static_cast<Entno>(w))->handle);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
  pump_until([end] { return std::chrono::steady_clock::now() >= end; });
  const std::string path = std::string(PONTAL_BINARY_DIR) + "/qv_menu_x11.bmp";
  ASSERT_TRUE(plat_write_screen_bmp(path.c_str()));
  Shot shot;
  ASSERT_TRUE(shot.load(path));
  // Label text in the area's row, and the framing panel's border.
  HWND harea = static_cast<HWND>(DbRecord(1, static_cast<Entno>(area))->handle);
  RECT ar;
  GetWindowRect(harea, &ar);
  EXPECT_GT(shot.count(RGB(0, 0, 0), ar), 50);
  const auto *menu = DbRecOfKind<QVMenuRec>(1, DbRecOfKind<QVMenuGroupRec>(1, g2, KIND_QVMENUGROUP)->firstMenu,
                                            KIND_QVMENU);
  ASSERT_NE(menu->firstPanel, 0);
  RECT pr;
  GetWindowRect(static_cast<HWND>(DbRecord(1, menu->firstPanel)->handle), &pr);
  EXPECT_GT(pr.right - pr.left, 20);
  EXPECT_TRUE(IsWindowVisible(static_cast<HWND>(DbRecord(1, menu->firstPanel)->handle)));
  DestroyWindow(window);
  UI_uiapi_UnloadResourceFile(qv);
  UI_uiapi_UnloadResourceFile(rf);
}

}  // namespace
