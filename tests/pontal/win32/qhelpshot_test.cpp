// A quick-help tip over a button on a private X server, kept in the build
// folder as qhelp_tip_x11.png for a look by eye: a bordered pop-up in the
// tip colours with the text centred, below and right of the pointer.
#include <chrono>
#include <string>
#include <vector>

#include "platform/wingdi.h"
#include "pontal/api/uiqhelp.h"
#include "pontal/uiapi.h"
#include "pontal/uihelp.h"
#include "pontal/uiobject.h"
#include "tests/platform/user/shot.h"
#include "tests/platform/user/xvfb.h"
#include "tools/png.h"

namespace {

class QuickHelpShot : public test_user::X11Test {};

TEST_F(QuickHelpShot, ATipBelowRightOfThePointerOverAButton) {
  ASSERT_EQ(UI_uiapi_InitEnv(), 0);
  UI_uiapi_SetResourceSearchPath(PONTAL_TEST_DATA, "american");
  const int32_t rf = UI_uiapi_LoadResourceFile("qhelp");
  ASSERT_GT(rf, 0);
  const int32_t w = UI_uiapi_FindWinById(rf, 1);
  ASSERT_EQ(UI_uiapi_InitWindow(w), 0);
  ASSERT_EQ(UI_uiapi_MapObject(w), 0);
  HWND window = FindWindowA(nullptr, "Quick help");
  ASSERT_NE(window, nullptr);
  SetForegroundWindow(window);
  const auto settle = [this](int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    pump_until([end] { return std::chrono::steady_clock::now() >= end; });
  };
  settle(300);
  ASSERT_EQ(UI_uiapi_SetQuickHelpMode(UI_QHELP_TIPS, -1, 200, nullptr), 0);
  HWND button = GetWindow(window, GW_CHILD);
  ASSERT_NE(button, nullptr);
  RECT b;
  GetWindowRect(button, &b);
  const POINT at{b.left + 30, b.top + 12};
  plat_inject_mouse_move(at.x, at.y);
  ASSERT_TRUE(pump_until([] { return UIP_uiapi_QuickHelpActive() != 0; }));
  settle(150);
  HWND tip = FindWindowA("UIP_TT_WINDOWCLASS", nullptr);
  ASSERT_NE(tip, nullptr);
  RECT t;
  GetWindowRect(tip, &t);
  EXPECT_EQ(t.left, at.x);
  EXPECT_GT(t.top, at.y);
  const std::string bmp = std::string(PONTAL_BINARY_DIR) + "/qhelp_tip_x11.bmp";
  ASSERT_TRUE(plat_write_screen_bmp(bmp.c_str()));
  test_user::Shot shot;
  ASSERT_TRUE(shot.load(bmp));
  // A one-pixel black border, the tip background inside, the text in the
  // tip's text colour around the middle.
  EXPECT_EQ(shot.at(t.left, (t.top + t.bottom) / 2), RGB(0, 0, 0));
  EXPECT_EQ(shot.at(t.right - 1, (t.top + t.bottom) / 2), RGB(0, 0, 0));
  const COLORREF back = shot.at(t.left + 2, t.top + 2);
  EXPECT_NE(back, RGB(0, 0, 0));
  const COLORREF ink = GetSysColor(COLOR_INFOTEXT);
  const RECT inner{t.left + 1, t.top + 1, t.right - 1, t.bottom - 1};
  EXPECT_GT(shot.count(ink, inner), 20);
  // Centred: as much ink left of the middle as right of it, within a fifth.
  const int middle = (t.left + t.right) / 2;
  const int left = shot.count(ink, RECT{inner.left, inner.top, middle, inner.bottom});
  const int right = shot.count(ink, RECT{middle, inner.top, inner.right, inner.bottom});
  EXPECT_LT(std::abs(left - right), (left + right) / 5 + 5);
  std::vector<uint32_t> pixels;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) {
      const COLORREF c = shot.at(x, y);
      pixels.push_back((uint32_t{GetRValue(c)} << 16) | (uint32_t{GetGValue(c)} << 8) | GetBValue(c));
    }
  EXPECT_TRUE(xdrive::WritePng(std::string(PONTAL_BINARY_DIR) + "/qhelp_tip_x11.png", shot.width, shot.height,
                               pixels));
  UI_uiapi_SetQuickHelpMode(UI_QHELP_OFF, -1, 0, nullptr);
  DestroyWindow(window);
}

}  // namespace
