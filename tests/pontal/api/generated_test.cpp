// The object interface on windows that generation makes from loaded
// resource files: a window's states from loaded to deleted through
// generation, showing, hiding and un-initialising (refused by its close
// handler, then done), a blocking modal map that a clicked button's handler
// ends, a maximise waiting for the window to be shown, and a private X
// server's screenshot of a window whose title, label texts, colour index,
// justification and geometry were set by id list as the about box sets them.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pontal/api/uievent.h"
#include "pontal/win32/w32modal.h"
#include "tests/platform/user/xvfb.h"
#include "tests/pontal/api/objtest.h"

namespace {

using objtest::LoadFixture;
using objtest::Native;

int32_t State(int32_t window) {
  int32_t state = -9;
  const int32_t result = UI_uiapi_VaGetValues(window, UI_ATTR_WINDOW_STATE, &state, 0);
  return result == 0 ? state : result;
}

int32_t RefuseClose(uint32_t, EventRecord *record, uintptr_t) {
  record->word[UI_EVW_CLOSE_ALLOWED] = 0;
  return 0;
}

class Generated : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_setting_set("SCREEN", "headless");
    LoadFixture("modal", &rf_);
  }
  void TearDown() override { objtest::DestroyNativeWindows(); }
  int32_t Win(int32_t n) const { return UI_uiapi_FindWinById(rf_, n); }
  int32_t rf_ = 0;
};

TEST_F(Generated, AWindowIsLoadedGeneratedShownHiddenAndDeletedWithWhatBelongsToIt) {
  const int32_t w = Win(1), owned = Win(3);
  ASSERT_EQ(UI_uiapi_WinSetParent(w, owned), 0);
  EXPECT_EQ(State(w), 3);
  EXPECT_EQ(UI_uiapi_MapObject(w), -1);  // mapping never generates
  EXPECT_EQ(Native(w), nullptr);
  EXPECT_EQ(UI_uiapi_InitWindow(w), 0);
  ASSERT_NE(Native(w), nullptr);
  EXPECT_FALSE(IsWindowVisible(Native(w)));
  EXPECT_EQ(State(w), 1);
  EXPECT_EQ(UI_uiapi_InitWindow(w), -1);  // generated already
  EXPECT_EQ(UI_uiapi_MapObject(w), 0);
  EXPECT_TRUE(IsWindowVisible(Native(w)));
  EXPECT_EQ(State(w), 2);
  EXPECT_EQ(UI_uiapi_UnmapObject(w), 0);
  EXPECT_FALSE(IsWindowVisible(Native(w)));
  EXPECT_EQ(State(w), 1);
  // Un-initialising asks the close handler first: a refusal keeps the window.
  ASSERT_EQ(UI_uiapi_RegisterEventHandler(w, UI_CB_CLOSE, RefuseClose, 0), 0);
  EXPECT_EQ(UI_uiapi_UninitWindow(w), 0);
  EXPECT_EQ(State(w), 1);
  ASSERT_EQ(UI_uiapi_UnregisterEventHandler(w, UI_CB_CLOSE, RefuseClose), 0);
  EXPECT_EQ(UI_uiapi_UninitWindow(w), 0);
  EXPECT_EQ(Native(w), nullptr);
  EXPECT_EQ(State(w), 3);
  EXPECT_EQ(DbKind(1, static_cast<Entno>(w)), KIND_WINDOW);  // the entity stays
  EXPECT_EQ(UI_uiapi_InitWindow(w), 0);
  EXPECT_EQ(State(w), 1);
  // The owned window, generated too, goes with its owner.
  EXPECT_EQ(UI_uiapi_InitWindow(owned), 0);
  HWND ownedNative = Native(owned);
  EXPECT_EQ(UI_uiapi_DeleteObject(w), 0);
  EXPECT_EQ(State(w), -1);
  EXPECT_EQ(DbKind(1, static_cast<Entno>(owned)), 0);
  EXPECT_FALSE(IsWindow(ownedNative));
}

int32_t CountClose(uint32_t, EventRecord *, uintptr_t closes) {
  ++*reinterpret_cast<int32_t *>(closes);
  return 0;
}

BOOL CALLBACK CountTopLevel(HWND, LPARAM count) {
  ++*reinterpret_cast<int32_t *>(count);
  return TRUE;
}

int32_t TopLevelWindows() {
  int32_t count = 0;
  EnumWindows(CountTopLevel, reinterpret_cast<LPARAM>(&count));
  return count;
}

// Rebuilding a window for new parts replaces its native window: the old one
// goes without reporting a close, and only the new one is left, shown as the
// old one was.
TEST_F(Generated, RebuildingAWindowsPartsReplacesItsNativeWindow) {
  const int32_t w = Win(2);
  int32_t closes = 0;
  ASSERT_EQ(UI_uiapi_RegisterEventHandler(w, UI_CB_CLOSE, CountClose, reinterpret_cast<uintptr_t>(&closes)), 0);
  ASSERT_EQ(UI_uiapi_InitWindow(w), 0);
  ASSERT_EQ(UI_uiapi_VaSetValues(w, UI_ATTR_VISIBILITY, 0, 0), 0);  // shown without its modal loop
  HWND before = Native(w);
  const int32_t windows = TopLevelWindows();
  ASSERT_EQ(UI_uiapi_VaSetValues(w, UI_ATTR_PARTS_REBUILD, 4, 0), 0);
  HWND after = Native(w);
  ASSERT_NE(after, nullptr);
  EXPECT_NE(after, before);
  EXPECT_FALSE(IsWindow(before));
  EXPECT_EQ(TopLevelWindows(), windows);
  EXPECT_EQ(closes, 0);
  EXPECT_TRUE(IsWindowVisible(after));
  EXPECT_EQ(State(w), 2);
  const int32_t button = UI_uiapi_FindObjectByWin(w, 3);
  ASSERT_NE(Native(button), nullptr);
  EXPECT_EQ(GetParent(Native(button)), after);
  // Closing the new window leaves the entity without one, and nothing else.
  DestroyWindow(after);
  EXPECT_EQ(Native(w), nullptr);
  EXPECT_EQ(TopLevelWindows(), windows - 1);
}

TEST_F(Generated, AMaximiseOfAHiddenWindowWaitsUntilItIsShown) {
  const int32_t w = Win(1);
  ASSERT_EQ(UI_uiapi_InitWindow(w), 0);
  EXPECT_EQ(UI_uiapi_WindowConfigure(w, 0), 0);
  EXPECT_EQ(State(w), 1);
  EXPECT_EQ(UI_uiapi_MapObject(w), 0);
  EXPECT_EQ(State(w), 5);
  EXPECT_TRUE(IsZoomed(Native(w)));
}

TEST_F(Generated, AModalWindowThatDoesNotBlockReturnsAtOnceWithItsLevel) {
  const int32_t owner = Win(1), dialog = Win(2);
  ASSERT_EQ(UI_uiapi_WinSetParent(owner, dialog), 0);
  ASSERT_EQ(UI_uiapi_VaSetValues(dialog, UI_ATTR_WINDOW_MODE, 2, 0), 0);
  ASSERT_EQ(UI_uiapi_InitWindow(owner), 0);
  ASSERT_EQ(UI_uiapi_MapObject(owner), 0);
  ASSERT_EQ(UI_uiapi_InitWindow(dialog), 0);
  EXPECT_EQ(UI_uiapi_MapObject(dialog), 0);
  EXPECT_EQ(UIP_win32_GetModalWindow(), Native(dialog));
  EXPECT_EQ(UI_uiapi_UnmapObject(dialog), 0);
  EXPECT_EQ(UIP_win32_GetModalWindow(), nullptr);
}

// The dialog of the blocking modal map below, and what its button's handler
// does to it: unmap it, or un-initialise it while it is shown.
struct ModalRun {
  int32_t dialog = 0;
  bool uninit = false;
  int32_t clicks = 0;
  bool rescued = false;
} g_modal;

int32_t EndDialog(uint32_t, EventRecord *, uintptr_t) {
  ++g_modal.clicks;
  if (g_modal.uninit)
    UI_uiapi_UninitWindow(g_modal.dialog);
  else
    UI_uiapi_UnmapObject(g_modal.dialog);
  return 0;
}

// Runs once the click has been handled (timers come only when nothing else
// waits): a dialog still shown then means the click did not end it, and
// hiding it ends the nested loop so that the test fails instead of hanging.
void CALLBACK RescueDialog(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  HWND dialog = Native(g_modal.dialog);
  if (dialog != nullptr && IsWindowVisible(dialog)) {
    g_modal.rescued = true;
    ShowWindow(dialog, SW_HIDE);
  }
}

class BlockingModal : public Generated, public ::testing::WithParamInterface<bool> {};

TEST_P(BlockingModal, MapObjectReturnsOnlyWhenAClickedButtonsHandlerEndsTheDialog) {
  g_modal = ModalRun{Win(2), GetParam()};
  ASSERT_EQ(UI_uiapi_WinSetParent(Win(1), g_modal.dialog), 0);
  ASSERT_EQ(UI_uiapi_InitWindow(Win(1)), 0);
  ASSERT_EQ(UI_uiapi_MapObject(Win(1)), 0);
  ASSERT_EQ(UI_uiapi_InitWindow(g_modal.dialog), 0);
  const int32_t button = UI_uiapi_FindObjectByWin(g_modal.dialog, 3);
  ASSERT_NE(Native(button), nullptr);
  ASSERT_EQ(UI_uiapi_RegisterEventHandler(button, UI_CB_ACTIVATE, EndDialog, 0), 0);
  // The click waits in the input queue until the nested loop takes it.
  RECT r;
  GetWindowRect(Native(button), &r);
  plat_inject_click((r.left + r.right) / 2, (r.top + r.bottom) / 2, PLAT_BUTTON_LEFT);
  SetTimer(nullptr, 0, 1, RescueDialog);
  EXPECT_EQ(UI_uiapi_MapObject(g_modal.dialog), 0);
  EXPECT_FALSE(g_modal.rescued);
  EXPECT_EQ(g_modal.clicks, 1);
  EXPECT_EQ(State(g_modal.dialog), g_modal.uninit ? 3 : 1);
  EXPECT_EQ(UIP_win32_GetModalWindow(), nullptr);
  EXPECT_TRUE(IsWindowEnabled(Native(Win(1))));
}

INSTANTIATE_TEST_SUITE_P(UnmappedOrUninitialised, BlockingModal, ::testing::Bool());

// A 24-bit bottom-up screenshot as the platform writes it; pixels outside
// it read as white.
struct Screenshot {
  explicit Screenshot(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    if (bytes.size() < 54) return;
    width = bytes[18] | (bytes[19] << 8);
    height = bytes[22] | (bytes[23] << 8);
  }
  DWORD At(int x, int y) const {
    const size_t row = static_cast<size_t>((width * 3 + 3) & ~3);
    const size_t i = 54 + static_cast<size_t>(height - 1 - y) * row + static_cast<size_t>(x) * 3;
    if (x < 0 || y < 0 || x >= width || y >= height || i + 2 >= bytes.size()) return 0xFFFFFF;
    return (static_cast<DWORD>(bytes[i + 2]) << 16) | (bytes[i + 1] << 8) | bytes[i];
  }
  std::vector<unsigned char> bytes;
  int width = 0;
  int height = 0;
};

// The about box's road on a private X server.
class AboutShot : public test_user::X11Test {
 protected:
  void TearDown() override {
    objtest::DestroyNativeWindows();
    X11Test::TearDown();
  }
};

TEST_F(AboutShot, TitleTextsColourJustificationAndGeometrySetByIdListShow) {
  int32_t rf = 0;
  LoadFixture("about", &rf);
  const int32_t w = UI_uiapi_FindWinById(rf, 1);
  const int32_t title = UI_uiapi_FindObjectByWin(w, 2), line = UI_uiapi_FindObjectByWin(w, 3);
  ASSERT_EQ(UI_uiapi_InitWindow(w), 0);
  ASSERT_NE(Native(w), nullptr);
  ASSERT_NE(Native(title), nullptr);
  const int32_t box[4] = {80, 60, 400, 240};
  EXPECT_EQ(UI_uiapi_VaSetValues(w, UI_ATTR_LABEL, "About dravik", UI_ATTR_GEOMETRY, box, 0), 0);
  EXPECT_EQ(UI_uiapi_VaSetValues(title, UI_ATTR_LABEL, "Velkor Workbench", UI_ATTR_FOREGROUND, 3,
                                 UI_ATTR_JUSTIFICATION, 4, 0),
            0);
  EXPECT_EQ(UI_uiapi_VaSetValues(line, UI_ATTR_LABEL, "Version 5.2.1", UI_ATTR_JUSTIFICATION, 2, 0), 0);
  EXPECT_EQ(UI_uiapi_MapObject(w), 0);
  char caption[UI_ATTR_TEXT_MAX] = {};
  GetWindowTextA(Native(w), caption, sizeof caption);
  EXPECT_STREQ(caption, "About dravik");
  int32_t got[4] = {};
  EXPECT_EQ(UI_uiapi_VaGetValues(w, UI_ATTR_GEOMETRY, got, 0), 0);
  EXPECT_EQ(got[0], 80);
  EXPECT_EQ(got[2], 400);
  // Once the server shows the window (its client area's grey at the middle
  // of the title), one screenshot is read back from its file.
  RECT t, l;
  GetWindowRect(Native(title), &t);
  GetWindowRect(Native(line), &l);
  EXPECT_TRUE(pump_until([&] { return plat_screen_pixel(t.left + 2, t.top + 2) == 0xC0C0C0; }));
  const std::string path = std::string(PONTAL_BINARY_DIR) + "/about_by_id_list.bmp";
  ASSERT_TRUE(plat_write_screen_bmp(path.c_str()));
  const Screenshot shot(path);
  ASSERT_GE(shot.width, l.right);
  // Colour index 3 is pure blue: the centred title shows in it across the
  // middle of its area; the right-justified line ends in its right quarter.
  int blueLeft = t.right, blueRight = t.left;
  for (int y = t.top; y < t.bottom; ++y)
    for (int x = t.left; x < t.right; ++x)
      if (shot.At(x, y) == 0x0000FF) {
        blueLeft = std::min(blueLeft, x);
        blueRight = std::max(blueRight, x);
      }
  const int middle = (t.left + t.right) / 2;
  EXPECT_LT(blueLeft, middle);
  EXPECT_GT(blueRight, middle);
  EXPECT_GT(blueLeft - t.left, 10);
  int darkRight = l.left;
  for (int y = l.top; y < l.bottom; ++y)
    for (int x = l.left; x < l.right; ++x)
      if (shot.At(x, y) == 0x000000) darkRight = std::max(darkRight, x);
  EXPECT_GT(darkRight, (l.left + 3 * l.right) / 4);
}

}  // namespace

namespace {

// Attribute sets on a generated window reach its native windows.
class GeneratedObjects : public objtest::ObjTest {
 protected:
  void SetUp() override {
    ObjTest::SetUp();
    ASSERT_EQ(UI_uiapi_InitWindow(Win(1)), 0);
    ASSERT_EQ(UI_uiapi_MapObject(Win(1)), 0);
  }
};

TEST_F(GeneratedObjects, SetsReachTheNativeWindows) {
  const int32_t button = Obj(2), area = Obj(5);
  ASSERT_NE(Native(button), nullptr);
  ASSERT_NE(Native(area), nullptr);
  EXPECT_TRUE(IsWindowEnabled(Native(button)));
  EXPECT_EQ(UI_uiapi_VaSetValues(button, UI_ATTR_ENABLED, 0, UI_ATTR_LABEL, "Go", 0), 0);
  EXPECT_FALSE(IsWindowEnabled(Native(button)));
  char text[64] = {};
  GetWindowTextA(Native(button), text, sizeof text);
  EXPECT_STREQ(text, "Go");
  EXPECT_TRUE(IsWindowVisible(Native(area)));
  EXPECT_EQ(UI_uiapi_VaSetValues(area, UI_ATTR_VISIBILITY, 1, 0), 0);
  EXPECT_FALSE(IsWindowVisible(Native(area)));
  EXPECT_EQ(UI_uiapi_MapObject(area), 0);
  EXPECT_TRUE(IsWindowVisible(Native(area)));
  // Resize flags go to the window record and come back from it.
  int32_t flags = 0;
  EXPECT_EQ(UI_uiapi_VaSetValues(area, UI_ATTR_RESIZE_FLAGS, 0x21, 0), 0);
  EXPECT_EQ(UI_uiapi_VaGetValues(area, UI_ATTR_RESIZE_FLAGS, &flags, 0), 0);
  EXPECT_EQ(flags, 0x21);
  // Colours by value are the native window's.
  const uint32_t rgb[3] = {10, 20, 30};
  uint32_t back[3] = {};
  EXPECT_EQ(UI_uiapi_VaSetValues(area, UI_ATTR_BACKGROUND_RGB, rgb, 0), 0);
  EXPECT_EQ(UI_uiapi_VaGetValues(area, UI_ATTR_BACKGROUND_RGB, back, 0), 0);
  EXPECT_EQ(back[0], 10u);
  EXPECT_EQ(back[2], 30u);
  // The live box and the stored one part once the native window moves.
  const int32_t box[4] = {12, 104, 90, 26};
  int32_t live[4] = {}, stored[4] = {};
  EXPECT_EQ(UI_uiapi_VaSetValues(area, UI_ATTR_GEOMETRY, box, 0), 0);
  EXPECT_EQ(UI_uiapi_VaGetValues(area, UI_ATTR_GEOMETRY, live, UI_ATTR_STORED_GEOMETRY, stored, 0), 0);
  EXPECT_EQ(live[2], 90);
  EXPECT_EQ(stored[2], 80);
}

}  // namespace
