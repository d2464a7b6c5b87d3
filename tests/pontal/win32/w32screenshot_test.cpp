// The toolkit's own widgets on a private X server: a top-level window with
// owner-drawn push buttons (a default and a disabled one among them), a
// titled panel and a text area, read back from the server as a screenshot
// (BMP, kept in the build folder as w32_widgets_screenshot.bmp) and checked
// where each must show.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pontal/db/wgtrecs.h"
#include "pontal/win32/w32focus.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32panel.h"
#include "pontal/win32/w32tbut.h"
#include "pontal/win32/w32window.h"
#include "pontal/win32/wininfo.h"
#include "tests/pontal/db/dbtest.h"
#include "tests/platform/user/shot.h"
#include "tests/platform/user/xvfb.h"

namespace {

using test_user::Shot;
using test_user::X11Test;

constexpr COLORREF kBlack = RGB(0, 0, 0);

RECT OnScreen(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return r;
}

RECT ClientOnScreen(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  OffsetRect(&r, origin.x, origin.y);
  return r;
}

class WidgetShot : public X11Test {
 protected:
  void SetUp() override {
    X11Test::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    UIP_win32_HashInit();
    if (DbEnv(1) == nullptr) {
      ASSERT_EQ(AllocEntDB(1), 0);
    }
  }
  static HWND Made(Entno slot, HWND window) {
    WgtRecord *rec = DbRecord(1, slot);
    rec->handle = window;
    rec->genState = GEN_GENERATED;
    rec->std.enabled = 1;
    return window;
  }
};

TEST_F(WidgetShot, ButtonsPanelAndTextAreaShowTheirLook) {
  const Entno winEnt = dbtest::AddWindow(1);
  const uint32_t winData[2] = {winEnt, 1};
  HWND top = Made(winEnt, UIP_win32_CreateWindow(nullptr, winData, 40, 30, 420, 260, nullptr, "Widgets", 0, 0, 0, 0,
                                                  nullptr));
  ASSERT_NE(top, nullptr);
  auto button = [&](const char *label, RECT box) {
    const Entno b = dbtest::Add(1, KIND_TEXTBUTTON, winEnt, winEnt);
    const uint32_t data[2] = {b, 1};
    return Made(b, UIP_win32_CreateTButton(top, data, box.left, box.top, box.right - box.left, box.bottom - box.top,
                                           nullptr, label, UIP_TBUT_PUSH));
  };
  HWND ok = button("OK", {20, 200, 110, 228});
  HWND plain = button("Apply", {130, 200, 220, 228});
  HWND disabled = button("Disabled", {240, 200, 330, 228});
  ASSERT_EQ(UIP_win32_SetDefaultButton(ok, 1), 0);
  UIP_win32_SetEnabled(disabled, 0);
  const Entno panelEnt = dbtest::Add(1, KIND_PANEL, winEnt, winEnt);
  const uint32_t panelData[2] = {panelEnt, 1};
  HWND panel = Made(panelEnt, UIP_win32_CreatePanel(top, panelData, 20, 10, 380, 90, nullptr, "Options"));
  UIP_win32_win_info(panel)->frameStyle = 1;
  const Entno areaEnt = dbtest::Add(1, KIND_TEXTAREA, winEnt, winEnt);
  const uint32_t areaData[2] = {areaEnt, 1};
  HWND area = Made(areaEnt, UIP_win32_CreateTArea(top, areaData, 20, 110, 380, 70, nullptr, "Text inside"));
  UIP_win32_win_info(area)->frameStyle = 1;
  UIP_win32_win_info(area)->justify = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  ShowWindow(top, SW_SHOW);
  UpdateWindow(top);
  // Until the server shows it: the text area's inside is the window colour.
  const RECT areaRect = OnScreen(area);
  EXPECT_TRUE(pump_until([&] { return plat_screen_pixel(areaRect.left + 4, areaRect.top + 4) == 0xFFFFFFu; }));

  const std::string path = std::string(PONTAL_BINARY_DIR) + "/w32_widgets_screenshot.bmp";
  ASSERT_TRUE(plat_write_screen_bmp(path.c_str()));
  Shot shot;
  ASSERT_TRUE(shot.load(path));

  // A raised push button: black outer lines on the bottom and right only.
  const RECT p = OnScreen(plain);
  const int midY = (p.top + p.bottom) / 2, midX = (p.left + p.right) / 2;
  EXPECT_EQ(shot.at(p.right - 1, midY), kBlack);
  EXPECT_EQ(shot.at(midX, p.bottom - 1), kBlack);
  EXPECT_NE(shot.at(p.left, midY), kBlack);
  EXPECT_NE(shot.at(p.left + 1, midY), kBlack);
  EXPECT_NE(shot.at(midX, p.top), kBlack);

  // The default button's outline is two pixels wide where a plain button's
  // is one.
  const RECT d = OnScreen(ok);
  const int dMidY = (d.top + d.bottom) / 2;
  // Right and bottom: the outer line and the outline, three black pixels
  // for the default button, two for a plain one.
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(shot.at(d.right - i, dMidY), kBlack) << i;
    EXPECT_EQ(shot.at((d.left + d.right) / 2, d.bottom - i), kBlack) << i;
  }
  EXPECT_EQ(shot.at(p.right - 2, midY), kBlack);
  EXPECT_NE(shot.at(p.right - 3, midY), kBlack);
  EXPECT_EQ(shot.at(midX, p.bottom - 2), kBlack);
  EXPECT_NE(shot.at(midX, p.bottom - 3), kBlack);

  // The disabled button's label is grey, with no black text.
  const RECT g = OnScreen(disabled);
  const RECT label{g.left + 6, g.top + 6, g.right - 6, g.bottom - 6};
  EXPECT_GT(shot.count(GetSysColor(COLOR_GRAYTEXT), label), 10);
  EXPECT_EQ(shot.count(kBlack, label), 0);
  const RECT pLabel{p.left + 6, p.top + 6, p.right - 6, p.bottom - 6};
  EXPECT_GT(shot.count(kBlack, pLabel), 10);

  // The panel's title cuts its top line: the line runs left of the title
  // and is broken where the title stands.
  const RECT c = ClientOnScreen(panel);
  int lineY = -1;
  for (int y = c.top; y < c.top + 20 && lineY < 0; ++y)
    if (shot.at(c.left + 2, y) == kBlack && shot.at(c.left + 4, y) == kBlack) lineY = y;
  ASSERT_GE(lineY, 0);
  EXPECT_EQ(shot.at(c.right - 3, lineY), kBlack);  // the line goes on right of the title
  int gaps = 0;
  for (int x = c.left + 2; x < c.right - 2; ++x) gaps += shot.at(x, lineY) != kBlack;
  EXPECT_GT(gaps, 20);
  EXPECT_GT(shot.count(kBlack, RECT{c.left + 4, lineY - 6, c.left + 120, lineY + 6}), gaps);

  // The text area's label stands inside its frame.
  const RECT a = ClientOnScreen(area);
  EXPECT_EQ(shot.at(a.left, (a.top + a.bottom) / 2), kBlack);   // the frame
  EXPECT_EQ(shot.at((a.left + a.right) / 2, a.top), kBlack);
  const RECT inside{a.left + 2, a.top + 2, a.right - 2, a.bottom - 2};
  EXPECT_GT(shot.count(kBlack, inside), 20);
  const RECT frameRing[] = {{a.left, a.top, a.right, a.top + 1}, {a.left, a.bottom - 1, a.right, a.bottom}};
  for (const RECT &ring : frameRing) EXPECT_EQ(shot.count(kBlack, ring), a.right - a.left);
}

}  // namespace
