// Toolbars on a private X server, in the flat look: a toolbar in a top dock
// server with its grip, a separator line, a hot and a checked button and a
// button with a fly-out triangle, photographed with the pointer over a
// button and again with the fly-out open; then a floating toolbar with a
// move outline on the screen. The screenshots stay in the build folder as
// toolbar_docked_x11.bmp, toolbar_flyout_x11.bmp and toolbar_move_x11.bmp.
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/plat.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/win32/lookpref.h"
#include "pontal/uiapi.h"
#include "pontal/uidock.h"
#include "pontal/uiobject.h"
#include "pontal/uitbar.h"
#include "pontal/win32/w32tbint.h"
#include "tests/platform/user/shot.h"
#include "tests/platform/user/xvfb.h"

// The test program compiles its files in batches, one unit each: this
// file's names stay in a namespace of its own.
namespace tbshot_test {
namespace {

namespace {

using test_user::Shot;

HWND NativeOf(int32_t object) { return static_cast<HWND>(DbRecord(1, static_cast<Entno>(object))->handle); }

HMenuItem *Item(HMenuItem **last, const char *label, uint32_t type, uint32_t flags) {
  HMenuItem n{};
  std::snprintf(n.label, sizeof n.label, "%s", label);
  n.type = type;
  n.flags = flags;
  n.enabled = 1;
  HMenuItem *made = *last == nullptr ? UI_uiapi_AddHMenuItem(nullptr, &n, 0) : UI_uiapi_AddHMenuItem(last, &n, 0);
  *last = made;
  return made;
}

class ToolbarShot : public test_user::X11Test {
 protected:
  void Settle() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    pump_until([end] { return std::chrono::steady_clock::now() >= end; });
  }
  static POINT Centre(HWND bar, const RECT &r) {
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(bar, &p);
    return p;
  }
  static RECT OnScreen(HWND bar, RECT r) {
    MapWindowPoints(bar, nullptr, reinterpret_cast<POINT *>(&r), 2);
    return r;
  }
};

TEST_F(ToolbarShot, ADockedFlatToolbarItsFlyoutAndAMoveOutline) {
  ASSERT_EQ(UI_uiapi_InitEnv(), 0);
  UI_uiapi_SetResourceSearchPath(PONTAL_TEST_DATA, "american");
  const int32_t rf = UI_uiapi_LoadResourceFile("tbars");
  ASSERT_GT(rf, 0);
  LookPreferences look{};
  look.row[LOOK_ROW_MFCLOOK].rev = 5;
  LookPreferences *read = SetLookPreferencesForTest(&look);
  const int32_t w = UI_uiapi_FindWinById(rf, 1);
  ASSERT_EQ(UI_uiapi_InitWindow(w), 0);
  HWND window = NativeOf(w);
  std::vector<HWND> floating;
  struct Closer {
    HWND window;
    std::vector<HWND> *floating;
    LookPreferences *read;
    ~Closer() {
      for (HWND f : *floating)
        if (IsWindow(f)) DestroyWindow(f);
      DestroyWindow(window);
      SetLookPreferencesForTest(read);
    }
  } closer{window, &floating, read};
  const int32_t area = UI_uiapi_FindObjectByWin(w, 10);
  const int32_t server = UI_uiapi_CreateDockingServer(area, 4, 64);
  ASSERT_GT(server, 0);
  HMenuItem *last = nullptr;
  HMenuItem *tree = Item(&last, "a", 0, 0);
  Item(&last, "b", 0, 0);
  Item(&last, "", 3, 0);
  Item(&last, "c", 2, 2);  // a checked button
  HMenuItem *tools = Item(&last, "tools", 0, 0);
  HMenuItem *kid = nullptr;
  for (const char *k : {"d", "e", "f"}) {
    HMenuItem n{};
    std::snprintf(n.label, sizeof n.label, "%s", k);
    n.enabled = 1;
    kid = kid == nullptr ? UI_uiapi_AddHMenuItem(&tools, &n, -2) : UI_uiapi_AddHMenuItem(&kid, &n, 0);
  }
  const ToolbarData data{0, "Tools", 24, 24, tree};
  const int32_t id = UI_uiapi_CreateToolbar(server, 0, 0, 0, 0, &data);
  UI_uiapi_DestroyHMenuData(&tree);
  ASSERT_GT(id, 0);
  ASSERT_EQ(UI_uiapi_MapObject(w), 0);
  SetForegroundWindow(window);
  Settle();
  HWND bar = NativeOf(id);
  const ToolbarButtons *buttons = TbButtonsOf(bar);
  ASSERT_NE(buttons, nullptr);
  ASSERT_EQ(buttons->count, 5);

  // The pointer over the first button makes it hot.
  const POINT hot = Centre(bar, buttons->rects[0]);
  plat_inject_mouse_move(hot.x, hot.y);
  Settle();
  const std::string docked = std::string(PONTAL_BINARY_DIR) + "/toolbar_docked_x11.bmp";
  ASSERT_TRUE(plat_write_screen_bmp(docked.c_str()));
  Shot shot;
  ASSERT_TRUE(shot.load(docked));
  // The fly-out triangle: black in the lower right corner of its button.
  const RECT tb = OnScreen(bar, buttons->rects[4]);
  EXPECT_GT(shot.count(RGB(0, 0, 0), RECT{tb.right - 12, tb.bottom - 12, tb.right - 3, tb.bottom - 3}), 10);
  // The hot button's raised frame: white top edge on the grey face.
  const RECT hr = OnScreen(bar, buttons->rects[0]);
  EXPECT_GT(shot.count(RGB(255, 255, 255), RECT{hr.left, hr.top, hr.right, hr.top + 1}), 10);

  // Held until the fly-out opens.
  const POINT hold = Centre(bar, buttons->rects[4]);
  plat_inject_mouse_move(hold.x, hold.y);
  plat_inject_button(PLAT_BUTTON_LEFT, TRUE);
  ASSERT_TRUE(pump_until([] { return UIP_win32_GetOpenFlyout(nullptr) != nullptr; }));
  Settle();
  HWND flyout = UIP_win32_GetOpenFlyout(nullptr);
  // The pointer on the fly-out's second button presses it.
  const RECT slot = TbButtonsOf(flyout)->rects[1];
  const POINT onSlot = Centre(flyout, slot);
  plat_inject_mouse_move(onSlot.x, onSlot.y);
  ASSERT_TRUE(pump_until([] { return TbGestures().flyoutPressed != nullptr; }));
  Settle();
  const std::string open = std::string(PONTAL_BINARY_DIR) + "/toolbar_flyout_x11.bmp";
  ASSERT_TRUE(plat_write_screen_bmp(open.c_str()));
  RECT fr;
  GetWindowRect(flyout, &fr);
  EXPECT_GE(fr.top, tb.bottom - 1) << "a top dock server opens its fly-outs below";
  plat_inject_key(VK_ESCAPE, TRUE);
  plat_inject_key(VK_ESCAPE, FALSE);
  plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
  pump_until([] { return UIP_win32_GetOpenFlyout(nullptr) == nullptr; });

  // A floating toolbar, and a move outline dragged from it.
  HMenuItem *more = nullptr;
  HMenuItem *second = Item(&more, "g", 0, 0);
  for (const char *k : {"h", "", "i", "j", "k"}) Item(&more, k, k[0] == '\0' ? 3 : 0, 0);
  const ToolbarData floatData{TB_FLOATING, "Floating", 24, 24, second};
  const int32_t f = UI_uiapi_CreateToolbar(w, 420, 260, 100, 0, &floatData);
  UI_uiapi_DestroyHMenuData(&second);
  ASSERT_GT(f, 0);
  floating.push_back(NativeOf(f));
  ASSERT_EQ(UI_uiapi_MapObject(f), 0);
  Settle();
  RECT fc;
  GetClientRect(NativeOf(f), &fc);
  POINT grab{fc.right - 2, fc.bottom - 2};
  ClientToScreen(NativeOf(f), &grab);
  plat_inject_mouse_move(grab.x, grab.y);
  plat_inject_button(PLAT_BUTTON_LEFT, TRUE);
  Settle();
  plat_inject_mouse_move(grab.x - 1, grab.y - 1);
  ASSERT_TRUE(pump_until([] { return TbGestures().moveState == 2; }));
  const RECT before = TbGestures().moveOutline;
  plat_inject_mouse_move(grab.x - 150, grab.y + 60);
  ASSERT_TRUE(pump_until([before] { return TbGestures().moveOutline.left != before.left; }));
  Settle();
  const std::string moving = std::string(PONTAL_BINARY_DIR) + "/toolbar_move_x11.bmp";
  ASSERT_TRUE(plat_write_screen_bmp(moving.c_str()));
  const RECT outline = TbGestures().moveOutline;
  Shot moveShot;
  ASSERT_TRUE(moveShot.load(moving));
  // The white pen drawn with XOR over the grey window: 192 ^ 255 = 63 on
  // the outline's left edge, nothing of it inside.
  EXPECT_GT(moveShot.count(RGB(63, 63, 63), RECT{outline.left, outline.top, outline.left + 4, outline.bottom}), 40);
  EXPECT_EQ(moveShot.count(RGB(63, 63, 63), RECT{outline.left + 10, outline.top + 10, outline.right - 10,
                                                 outline.bottom - 10}),
            0);
  plat_inject_key(VK_ESCAPE, TRUE);
  plat_inject_key(VK_ESCAPE, FALSE);
  plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
  pump_until([] { return TbGestures().moveState == 0; });
}

}  // namespace

}  // namespace
}  // namespace tbshot_test
