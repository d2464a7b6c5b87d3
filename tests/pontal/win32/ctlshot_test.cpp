// The toolkit's own controls on a private X server, kept in the build
// folder as controls_x11.png for a look by eye: a property sheet whose row
// of five tabs ends in a cut-off tab with its shift buttons and the seam
// under the active tab, four panes between crossing splitters, scroll bars,
// a spin box, a slider with ticks and a scrolled panel holding a button.
#include <string>
#include <vector>

#include "platform/commctrl.h"
#include "platform/plat.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/statedb.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/uiapi.h"
#include "pontal/uiobject.h"
#include "pontal/win32/w32attr.h"
#include "pontal/win32/w32panel.h"
#include "pontal/win32/w32ptab.h"
#include "pontal/win32/w32sbar.h"
#include "pontal/win32/w32sbut.h"
#include "pontal/win32/w32slider.h"
#include "pontal/win32/w32spanel.h"
#include "pontal/win32/w32split.h"
#include "pontal/win32/w32tbut.h"
#include "pontal/win32/wgtgen.h"
#include "tests/platform/user/shot.h"
#include "tests/platform/user/xvfb.h"
#include "tools/png.h"

namespace {

constexpr int32_t kEnv = 1;

class ControlsX11 : public test_user::X11Test {};

RECT OnScreen(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return r;
}

TEST_F(ControlsX11, TheControlsOnAPrivateXServer) {
  ASSERT_EQ(UI_uiapi_InitEnv(), 0);
  StdEnv std{};
  GetDefaultStdEnv(KIND_WINDOW, &std);
  const ResBox wbox{10, 10, 610, 440};
  const Entno window = DbAddWindow(kEnv, 0, &wbox, "w", nullptr, 63, 0, nullptr, nullptr, 0, 0, nullptr, 0, &std);
  GetDefaultStdEnv(KIND_PROPERTYSHEET, &std);
  const ResBox sbox{10, 10, 400, 160};
  const Entno sheet = DbAddPropertySheet(kEnv, window, window, &sbox, "sheet", 0, &std);
  std::vector<Entno> pages;
  for (int i = 0; i < 5; ++i) {
    GetDefaultStdEnv(KIND_PROPERTYPAGE, &std);
    const ResBox pbox{0, 0, 10, 10};
    const Entno page = DbAddPropertyPage(kEnv, window, sheet, &pbox, "page", 0, 0, &std);
    GetDefaultStdEnv(KIND_PROPERTYPAGETAB, &std);
    const std::string text = "Page " + std::to_string(i + 1);
    StringRecord *label = DbLogString(kEnv, text.c_str(), 0, 100 + i, nullptr, 0);
    DbAddPropertyPageTab(kEnv, window, sheet, &pbox, nullptr, nullptr, page, label, 0, 0, 0, &std);
    pages.push_back(page);
  }
  DbGenWindow(kEnv, window);
  HWND top = static_cast<HWND>(DbRecord(kEnv, window)->handle);
  ASSERT_NE(top, nullptr);
  for (size_t i = 0; i < pages.size(); ++i) {
    const Entno tab = KindRecord<PropertyPageRec>(DbRecord(kEnv, pages[i]))->tab;
    auto *rec = KindRecord<PropertyPageTabRec>(DbRecord(kEnv, tab));
    rec->measuredWidth = 100;
  }
  EXPECT_EQ(UIP_PTabRePosition(kEnv, sheet), 1);

  const uint32_t data[2] = {0, kEnv};
  HWND vbar = UIP_win32_CreateSBar(top, data, 420, 10, 18, 160, nullptr, nullptr, 4);
  HWND hbar = UIP_win32_CreateSBar(top, data, 450, 10, 150, 18, nullptr, nullptr, 1);
  UIP_win32_SBarSetInfo(vbar, 0, 100, 30, 10);
  UIP_win32_SBarSetInfo(hbar, 0, 100, 70, 10);
  HWND spin = UIP_win32_CreateSBut(top, data, 450, 40, 120, 30, nullptr, "");
  UIP_win32_SetFrameStyle(spin, 2);
  UIP_win32_SButSetRange(spin, 1, 0, 10, 3, 4);
  HWND slider = UIP_win32_CreateSlider(top, data, 450, 90, 150, 50, nullptr, nullptr, 1);
  ScaleInfo scale{};
  UIP_win32_GetSliderScaleInfo(slider, &scale);
  scale.step = 1.0f;
  scale.value = 30.0f;
  UIP_win32_SetSliderScaleInfo(slider, &scale);
  HWND scrolled = UIP_win32_CreateSPanel(top, data, 10, 190, 200, 200, nullptr, nullptr, 1 | 4);
  UIP_win32_CreateTButton(scrolled, data, 20, 20, 100, 28, nullptr, "Inside", UIP_TBUT_PUSH);
  SendMessageA(scrolled, WM_VSCROLL, SB_LINEDOWN, 0);

  HWND tl = UIP_win32_CreatePanel(top, data, 230, 190, 170, 100, nullptr, "TL");
  HWND tr = UIP_win32_CreatePanel(top, data, 420, 190, 170, 100, nullptr, "TR");
  HWND bl = UIP_win32_CreatePanel(top, data, 230, 300, 170, 110, nullptr, "BL");
  HWND br = UIP_win32_CreatePanel(top, data, 420, 300, 170, 110, nullptr, "BR");
  for (HWND p : {tl, tr, bl, br}) UIP_win32_SetFrameStyle(p, 8);
  HWND down = UIP_win32_CreateSplitter(top, data, 0, 0, 0, 0, tl, tr, 8, 1, 1, nullptr);
  UIP_win32_SplitterAdd(down, bl, 8);
  UIP_win32_SplitterAdd(down, br, 16);
  HWND across = UIP_win32_CreateSplitter(top, data, 0, 0, 0, 0, tl, bl, 8, 1, 0, nullptr);
  UIP_win32_SplitterAdd(across, tr, 8);
  UIP_win32_SplitterAdd(across, br, 16);
  ASSERT_NE(down, nullptr);
  ASSERT_NE(across, nullptr);

  ASSERT_EQ(UI_uiapi_MapObject(window), 0);
  pump_until([] { return false; });  // let everything paint for the wait's length
  RECT crossing{};
  const RECT d = OnScreen(down), a = OnScreen(across);
  ASSERT_TRUE(IntersectRect(&crossing, &d, &a));

  const std::string bmp = std::string(PONTAL_BINARY_DIR) + "/controls_x11.bmp";
  ASSERT_TRUE(plat_write_screen_bmp(bmp.c_str()));
  test_user::Shot shot;
  ASSERT_TRUE(shot.load(bmp));
  // The crossing is one piece of face colour: no edge line runs through it.
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  EXPECT_EQ(shot.at((crossing.left + crossing.right) / 2, (crossing.top + crossing.bottom) / 2), face);
  // The tab row: the cut-off fourth tab ends 39 pixels after its start.
  const Entno fourth = KindRecord<PropertyPageRec>(DbRecord(kEnv, pages[3]))->tab;
  EXPECT_EQ(KindRecord<PropertyPageTabRec>(DbRecord(kEnv, fourth))->clipped, 1u);
  EXPECT_EQ(OnScreen(static_cast<HWND>(DbRecord(kEnv, fourth)->handle)).right -
                OnScreen(static_cast<HWND>(DbRecord(kEnv, fourth)->handle)).left,
            39);
  // Both shift buttons show; the slider's trackbar drew.
  const auto *sheetRec = KindRecord<PropertySheetRec>(DbRecord(kEnv, sheet));
  EXPECT_TRUE(IsWindowVisible(static_cast<HWND>(DbRecord(kEnv, sheetRec->rightShift)->handle)));
  EXPECT_GT(shot.count(face, OnScreen(slider)), 10);
  std::vector<uint32_t> pixels;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) {
      const COLORREF c = shot.at(x, y);
      pixels.push_back((uint32_t{GetRValue(c)} << 16) | (uint32_t{GetGValue(c)} << 8) | GetBValue(c));
    }
  EXPECT_TRUE(xdrive::WritePng(std::string(PONTAL_BINARY_DIR) + "/controls_x11.png", shot.width, shot.height,
                               pixels));
  DestroyWindow(top);
}

}  // namespace
