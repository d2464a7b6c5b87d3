// The library's own table of native calls: its window-system slots are the
// platform's functions, so the entity layer's cursor and font set-up gets
// real system objects.
#include "pontal/db/dbnative.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entfixture.h"
#include "pontal/db/uifocus.h"
#include "pontal/uiapi.h"

#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/db/resvals.h"
#include "pontal/win32/lookpref.h"
#include "pontal/win32/xcompat.h"

namespace {

TEST(DbNative, LibraryTableCarriesThePlatformsWindowAndGraphicsCalls) {
  const DbNativeOps &ops = DbNative();
  EXPECT_EQ(ops.DestroyWindow, &DestroyWindow);
  EXPECT_EQ(ops.SendMessageA, &SendMessageA);
  EXPECT_EQ(ops.GetParent, &GetParent);
  EXPECT_EQ(ops.SetMenu, &SetMenu);
  EXPECT_EQ(ops.DestroyMenu, &DestroyMenu);
  EXPECT_EQ(ops.DeleteMenu, &DeleteMenu);
  EXPECT_EQ(ops.DrawMenuBar, &DrawMenuBar);
  EXPECT_EQ(ops.LoadCursorA, &LoadCursorA);
  EXPECT_EQ(ops.GetStockObject, &GetStockObject);
  EXPECT_EQ(ops.GetDC, &GetDC);
  EXPECT_EQ(ops.PatBlt, &PatBlt);
  EXPECT_EQ(ops.ReleaseDC, &ReleaseDC);
}

// The look set-up of the first load reads the library's own preferences and
// runs its look hook, not nothing.
TEST(DbNative, LibraryTableReachesThePreferencesAndTheLookHook) {
  const DbNativeOps &ops = DbNative();
  EXPECT_EQ(ops.UIP_xcompat_InitLook, &UIP_xcompat_InitLook);
  ASSERT_NE(ops.ReadLookPreferences, nullptr);
  EXPECT_EQ(ops.ReadLookPreferences(), static_cast<const void *>(ReadLookPreferences()));
}

TEST(DbNative, StandardCursorsAndTheSystemFontComeFromThePlatform) {
  UIP_LoadStdCursors();
  UIP_CreateNamedFonts();
  ResVal *cursors = nullptr, *fonts = nullptr;
  int32_t count = 0;
  ASSERT_EQ(UIP_GetResValsInfo(RESVALS_CURSORS, &cursors, &count), 0);
  EXPECT_EQ(cursors[0].object, 0u);  // the row without a cursor
  EXPECT_EQ(cursors[1].object, reinterpret_cast<uintptr_t>(LoadCursorA(nullptr, IDC_ARROW)));
  EXPECT_EQ(cursors[2].object, reinterpret_cast<uintptr_t>(LoadCursorA(nullptr, IDC_WAIT)));
  EXPECT_NE(cursors[1].object, cursors[2].object);
  ASSERT_EQ(UIP_GetResValsInfo(RESVALS_FONTS, &fonts, &count), 0);
  EXPECT_EQ(fonts[0].object, reinterpret_cast<uintptr_t>(GetStockObject(SYSTEM_FONT)));
  EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(fonts[0].object)), static_cast<DWORD>(OBJ_FONT));
}

// Every native call the database makes is carried by the back end: no slot
// is left empty.
TEST(DbNative, TheseSlotsAreStillEmpty) {
  const char *names[64] = {};
  const int32_t count = DbNativeEmptySlots(names, 64);
  ASSERT_LE(count, 64);
  const std::vector<std::string> empty(names, names + count);
  EXPECT_EQ(empty, std::vector<std::string>{});
}

// A call whose slot is empty is never reported as done: the caller fails and
// the missing call is recorded by name.
struct MissingCall : enttest::Env {
  DbNativeOps ops{};
  const DbNativeOps *previous = nullptr;
  void SetUp() override {
    enttest::Env::SetUp();
    previous = DbSetNativeOps(&ops);
  }
  void TearDown() override { DbSetNativeOps(previous); }
  // The slot names of the recorded missing calls.
  static std::vector<std::string> Missing() {
    std::vector<std::string> names;
    for (const auto &[code, text] : enttest::Errors()) {
      EXPECT_EQ(code, 4) << text;
      if (text.rfind("dbnative ", 0) == 0) names.push_back(text.substr(text.rfind(' ') + 1));
    }
    return names;
  }
};

TEST_F(MissingCall, FocusFailsWhenTheBackEndCannotBeAsked) {
  const Entno w = enttest::Window("W");
  const Entno b = enttest::Button(w, w, "B");
  enttest::Head(w)->handle = reinterpret_cast<void *>(0x100);
  enttest::Head(b)->handle = reinterpret_cast<void *>(0x101);
  EXPECT_EQ(UIP_SetFocus(enttest::kEnv, b), -1);
  EXPECT_EQ(Missing(), std::vector<std::string>{"UIP_win32_CanTakeFocus"});
  // Whether the button may take it is known, but giving it is not.
  ops.UIP_win32_CanTakeFocus = [](HWND) -> int32_t { return 1; };
  enttest::ClearErrorList();
  EXPECT_EQ(UIP_SetFocus(enttest::kEnv, b), -1);
  EXPECT_EQ(UIP_SetFocus(enttest::kEnv, w), -1);
  EXPECT_EQ(Missing(), (std::vector<std::string>{"UIP_win32_GiveFocus", "UIP_win32_GiveFocus"}));
}

TEST_F(MissingCall, CoordinatesAndSizesFailWithoutTheirCalls) {
  POINT point{3, 4};
  RECT screen{10, 20, 30, 60};
  int32_t box[4] = {7, 7, 7, 7};
  int32_t width = 5, height = 6;
  EXPECT_EQ(UIP_ConvertRelativePt(reinterpret_cast<HWND>(1), reinterpret_cast<HWND>(2), &point), -1);
  EXPECT_EQ(UIP_RectToClient(reinterpret_cast<HWND>(1), &screen, box), -1);
  EXPECT_EQ(UIP_GetPopupMenuPos(enttest::kEnv, 0, &point), -1);
  EXPECT_EQ(UI_uiapi_GetIconSize(&width, &height), -1);
  EXPECT_EQ(width, 5);
  EXPECT_EQ(box[0], 7);
  EXPECT_EQ(Missing(),
            (std::vector<std::string>{"ClientToScreen", "ScreenToClient", "ScreenToClient", "GetCursorPos",
                                      "UIP_win32_GetMenuItemHeight", "GetSystemMetrics"}));
}

}  // namespace
