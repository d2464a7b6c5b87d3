// The toolkit's drag and drop (scripted from the targets' drag-query
// handlers, since the loop dispatches nothing), the bytes of its drop block,
// and the draw areas' cross-hair, headless and on a private X server.
#include <cstring>
#include <string>
#include <vector>

#include "platform/winbase.h"
#include "platform/wingdi.h"
#include "pontal/draw/uidspint.h"
#include "pontal/uierror.h"
#include "tests/pontal/api/nfytest.h"
#include "tests/platform/user/xvfb.h"

namespace {

using nfytest::Call;
using nfytest::CallsOf;
using nfytest::kEnv;
using nfytest::log;
using nfytest::Pump;

class Drag : public nfytest::NfyTest {
 protected:
  void SetUp() override {
    NfyTest::SetUp();
    win_ = WindowEnt();
    hwin_ = MakeWindow(win_, {50, 50, 450, 350});
    source_ = Control(KIND_TEXTBUTTON, win_, win_);
    hsource_ = MakeButton(source_, hwin_, {10, 10, 90, 40});
    target_ = Control(KIND_PANEL, win_, win_);
    htarget_ = MakePanel(target_, hwin_, {150, 100, 350, 250});
  }

  static POINT Screen(HWND window, int x, int y) {
    POINT p{x, y};
    ClientToScreen(window, &p);
    return p;
  }

  // Presses the left button over the source, as a drag starts.
  void PressOnSource() {
    const POINT p = Screen(hsource_, 5, 5);
    plat_inject_mouse_move(p.x, p.y);
    plat_inject_button(PLAT_BUTTON_LEFT, TRUE);
  }

  // The source's query moves the pointer to the target; the target's
  // query answers accept and releases the button there.
  void Script(bool accept) {
    const POINT drop = Screen(htarget_, 40, 30);
    Listen(source_, 22, [drop](EventRecord *) { plat_inject_mouse_move(drop.x, drop.y); });
    Listen(target_, 22, [accept](EventRecord *r) {
      if (r->word[UI_EVW_DRAG] != 1) return;
      if (accept) r->word[UI_EVW_DRAG_ANSWER] = 1;
      plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
    });
  }

  // The block posted to the target, read before it is delivered.
  std::vector<uint8_t> PostedBlock() {
    MSG m;
    if (!PeekMessageA(&m, htarget_, WM_DROPFILES, WM_DROPFILES, PM_NOREMOVE)) return {};
    const HGLOBAL block = reinterpret_cast<HGLOBAL>(m.wParam);
    const auto *bytes = static_cast<const uint8_t *>(GlobalLock(block));
    std::vector<uint8_t> out(bytes, bytes + GlobalSize(block));
    GlobalUnlock(block);
    return out;
  }

  Entno win_ = 0, source_ = 0, target_ = 0;
  HWND hwin_ = nullptr, hsource_ = nullptr, htarget_ = nullptr;
};

TEST_F(Drag, TextDroppedOnAnAcceptingWindowArrivesInTheToolkitsBlock) {
  Script(true);
  PressOnSource();
  static const char text[] = "hello";
  uintptr_t description[UI_DRAG_WORDS] = {};
  description[UI_DRAG_TYPE] = 1;
  description[UI_DRAG_TEXT] = reinterpret_cast<uintptr_t>(text);
  EXPECT_EQ(UI_uiapi_Drag_Process(source_, description), 0);
  // Marker, zeros, the drop point in the target (40, 30), client area, text,
  // length 5, the text with its terminator, zeros to 5 + 41 bytes.
  std::vector<uint8_t> expected = {0x00, 0x20, 0, 0, 40, 0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 0,
                                   1,    0,    0, 0, 5,  0, 0, 0, 'h', 'e', 'l', 'l', 'o', 0};
  expected.resize(5 + 41, 0);
  EXPECT_EQ(PostedBlock(), expected);
  log().calls.clear();
  Pump();
  const auto drops = CallsOf(22, target_);
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0].w(UI_EVW_DRAG), 2u);
  EXPECT_EQ(drops[0].w(UI_EVW_DROP_TYPE), 1u);
  EXPECT_EQ(drops[0].w(UI_EVW_DROP_COUNT), 1u);
  EXPECT_EQ(drops[0].w(UI_EVW_DROP_LENGTH), 5u);
  EXPECT_NE(drops[0].w(UI_EVW_DROP_ITEMS), 0u);
}

TEST_F(Drag, BytesDroppedKeepTheirCountAndContent) {
  Script(true);
  PressOnSource();
  static const uint8_t bytes[] = {0xFF, 0x00, 0x7E};
  uintptr_t description[UI_DRAG_WORDS] = {};
  description[UI_DRAG_TYPE] = 2;
  description[UI_DRAG_COUNT] = 3;
  description[UI_DRAG_BYTES] = reinterpret_cast<uintptr_t>(bytes);
  EXPECT_EQ(UI_uiapi_Drag_Process(source_, description), 0);
  std::vector<uint8_t> expected = {0x00, 0x20, 0, 0, 40, 0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 0,
                                   2,    0,    0, 0, 3,  0, 0, 0, 0xFF, 0x00, 0x7E};
  expected.resize(3 + 41, 0);
  EXPECT_EQ(PostedBlock(), expected);
  Pump();
  const auto drops = CallsOf(22, target_);
  ASSERT_FALSE(drops.empty());
  EXPECT_EQ(drops.back().w(UI_EVW_DROP_TYPE), 2u);
  EXPECT_EQ(drops.back().w(UI_EVW_DROP_LENGTH), 3u);
}

TEST_F(Drag, AWindowThatRefusesGetsNothingAndTheCallStillSucceeds) {
  Script(false);
  PressOnSource();
  uintptr_t description[UI_DRAG_WORDS] = {};
  description[UI_DRAG_TYPE] = 1;
  description[UI_DRAG_TEXT] = reinterpret_cast<uintptr_t>("x");
  EXPECT_EQ(UI_uiapi_Drag_Process(source_, description), 0);
  EXPECT_TRUE(PostedBlock().empty());
  EXPECT_EQ(GetCapture(), nullptr);
  const auto queries = CallsOf(22, target_);
  ASSERT_FALSE(queries.empty());
  EXPECT_EQ(queries[0].w(UI_EVW_TYPE), static_cast<uintptr_t>(UI_EV_DROP));
  EXPECT_EQ(queries[0].w(UI_EVW_DRAG), 1u);
}

TEST_F(Drag, ObjectsWithoutWindowsCannotBeDragged) {
  UIT_error_ClearErrors();
  uintptr_t description[UI_DRAG_WORDS] = {};
  EXPECT_EQ(UI_uiapi_Drag_Process(0, description), -1);
  EXPECT_EQ(UI_uiapi_Drag_Process(Control(KIND_TEXTBUTTON, win_, win_), description), -1);
  const auto errors = dbtest::Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_TRUE(dbtest::IsErrorText(errors[0].second, "defprocs", "0"));
}

// ---- Cross-hair

class Crosshair : public nfytest::NfyTest {
 protected:
  void SetUp() override {
    NfyTest::SetUp();
    win_ = WindowEnt();
    hwin_ = MakeWindow(win_, {50, 50, 450, 350});
    area_ = Control(KIND_DRAWAREA, win_, win_);
    harea_ = MakeDrawArea(area_, hwin_, {20, 20, 220, 170});
    UpdateWindow(hwin_);
    Pump();
  }

  COLORREF Pixel(int x, int y) {
    HDC dc = GetDC(harea_);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(harea_, dc);
    return c;
  }

  Entno win_ = 0, area_ = 0;
  HWND hwin_ = nullptr, harea_ = nullptr;
};

TEST_F(Crosshair, LinesAreDrawnAcrossTheAreaMovedLineByLineAndErased) {
  const COLORREF background = Pixel(100, 100);
  const COLORREF inverted = background ^ 0xFFFFFFu;
  UIP_fs_cursor_utility(harea_, 20, 30, 2);
  EXPECT_EQ(Pixel(20, 0), inverted);
  EXPECT_EQ(Pixel(20, 140), inverted);
  EXPECT_EQ(Pixel(0, 30), inverted);
  EXPECT_EQ(Pixel(190, 30), inverted);
  EXPECT_EQ(Pixel(20, 30), inverted ^ 0xFFFFFFu);  // where they cross
  EXPECT_EQ(Pixel(21, 31), background);
  // Only the line that moves is redrawn.
  UIP_fs_cursor_utility(harea_, 25, 30, 2);
  EXPECT_EQ(Pixel(20, 0), background);
  EXPECT_EQ(Pixel(25, 0), inverted);
  EXPECT_EQ(Pixel(0, 30), inverted);
  // Another window's erase request leaves them; this one's takes them.
  UIP_fs_cursor_utility(hwin_, 0, 0, 3);
  EXPECT_EQ(Pixel(25, 0), inverted);
  UIP_fs_cursor_utility(harea_, 0, 0, 3);
  EXPECT_EQ(Pixel(25, 0), background);
  EXPECT_EQ(Pixel(0, 30), background);
  // With nothing shown, erasing changes nothing.
  UIP_fs_cursor_utility(nullptr, 0, 0, 3);
  EXPECT_EQ(Pixel(0, 30), background);
}

TEST_F(Crosshair, ADrawAreaWithTheAttributeFollowsThePointer) {
  KindRecord<DrawAreaRec>(Rec(area_))->crosshair = 1;
  const COLORREF background = Pixel(100, 100);
  SendMessageA(harea_, WM_MOUSEMOVE, 0, MAKELPARAM(60, 70));
  EXPECT_EQ(Pixel(60, 5), background ^ 0xFFFFFFu);
  EXPECT_EQ(Pixel(5, 70), background ^ 0xFFFFFFu);
  // Moving over another toolkit window takes the lines away.
  SendMessageA(hwin_, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(Pixel(60, 5), background);
  KindRecord<DrawAreaRec>(Rec(area_))->crosshair = 0;
  SendMessageA(harea_, WM_MOUSEMOVE, 0, MAKELPARAM(60, 70));
  EXPECT_EQ(Pixel(60, 5), background);
}

TEST_F(Crosshair, ModeFourDrawsAtThePointerOnlyOverTheArea) {
  const COLORREF background = Pixel(100, 100);
  POINT over{70, 40};
  ClientToScreen(harea_, &over);
  plat_inject_mouse_move(over.x, over.y);
  UIP_fs_cursor_utility(harea_, 0, 0, 4);
  EXPECT_EQ(Pixel(70, 2), background ^ 0xFFFFFFu);
  EXPECT_EQ(Pixel(2, 40), background ^ 0xFFFFFFu);
  UIP_fs_cursor_utility(harea_, 0, 0, 3);
  POINT outside{5, 5};
  ClientToScreen(hwin_, &outside);
  plat_inject_mouse_move(outside.x, outside.y);
  UIP_fs_cursor_utility(harea_, 0, 0, 4);
  EXPECT_EQ(Pixel(70, 2), background);
  EXPECT_EQ(Pixel(5, 5), background);
}

class CrosshairShot : public test_user::X11Test {};

TEST_F(CrosshairShot, TheLinesShowOnTheXServer) {
  UIP_win32_HashInit();
  ASSERT_EQ(AllocEntDB(kEnv), 0);
  const Entno win = dbtest::AddWindow(kEnv);
  const uint32_t winData[2] = {win, kEnv};
  HWND top = UIP_win32_CreateWindow(nullptr, winData, 40, 30, 300, 200, ExecWinNfy, "Cross", 0, 0, 0, 0, nullptr);
  ASSERT_NE(top, nullptr);
  const Entno area = dbtest::Add(kEnv, KIND_DRAWAREA, win, win);
  const uint32_t areaData[2] = {area, kEnv};
  HWND harea = UIP_win32_CreateWindow(top, areaData, 10, 10, 200, 150, ExecDrawAreaNfy, "", 3, 0, 0, 0, nullptr);
  DbRecord(kEnv, area)->handle = harea;
  ShowWindow(top, SW_SHOW);
  UpdateWindow(top);
  RECT r;
  GetClientRect(harea, &r);
  POINT origin{0, 0};
  ClientToScreen(harea, &origin);
  const COLORREF background = GetSysColor(COLOR_WINDOW);
  EXPECT_TRUE(pump_until([&] { return plat_screen_pixel(origin.x + 100, origin.y + 100) == background; }));
  UIP_fs_cursor_utility(harea, 50, 40, 2);
  EXPECT_TRUE(pump_until([&] { return plat_screen_pixel(origin.x + 50, origin.y + 5) != background; }));
  const std::string path = std::string(PONTAL_BINARY_DIR) + "/crosshair_screenshot.bmp";
  ASSERT_TRUE(plat_write_screen_bmp(path.c_str()));
  // The vertical line runs the area's height, the horizontal its width.
  const COLORREF inverted = background ^ 0xFFFFFFu;
  EXPECT_EQ(plat_screen_pixel(origin.x + 50, origin.y + 1), inverted);
  EXPECT_EQ(plat_screen_pixel(origin.x + 50, origin.y + r.bottom - 2), inverted);
  EXPECT_EQ(plat_screen_pixel(origin.x + 1, origin.y + 40), inverted);
  EXPECT_EQ(plat_screen_pixel(origin.x + r.right - 2, origin.y + 40), inverted);
  EXPECT_EQ(plat_screen_pixel(origin.x + 51, origin.y + 41), background);
  UIP_fs_cursor_utility(harea, 0, 0, 3);
  EXPECT_TRUE(pump_until([&] { return plat_screen_pixel(origin.x + 50, origin.y + 5) == background; }));
  DestroyWindow(top);
}

}  // namespace
