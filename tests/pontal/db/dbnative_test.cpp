// The library's own table of native calls: its window-system slots are the
// platform's functions, so the entity layer's cursor and font set-up gets
// real system objects.
#include "pontal/db/dbnative.h"

#include <gtest/gtest.h>

#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/db/resvals.h"
#include "pontal/draw/lookpref.h"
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

}  // namespace
