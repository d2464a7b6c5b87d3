// Menus as records: building, changing and reading items by position and by
// command, states, item information, stale handles, the bar of a window and
// the system menu.
#include "tests/platform/user/fixture.h"

using namespace test_user;

namespace {

// File (Open, Save, -, Recent > (One, Two)), Help
struct Sample {
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  HMENU recent = CreatePopupMenu();
  HMENU help = CreatePopupMenu();
  Sample() {
    AppendMenuA(recent, MF_STRING, 31, "One");
    AppendMenuA(recent, MF_STRING, 32, "Two");
    AppendMenuA(file, MF_STRING, 11, "&Open");
    AppendMenuA(file, MF_STRING | MF_GRAYED, 12, "&Save\tCtrl+S");
    AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), "&Recent");
    AppendMenuA(help, MF_STRING, 21, "&About");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenuA(bar, MF_POPUP | MF_RIGHTJUSTIFY, reinterpret_cast<UINT_PTR>(help), "&Help");
  }
};

}  // namespace

TEST_F(UserTest, MenuItemsAreFoundByPositionAndByCommandInSubmenus) {
  Sample s;
  EXPECT_EQ(GetMenuItemCount(s.bar), 2);
  EXPECT_EQ(GetSubMenu(s.bar, 0), s.file);
  EXPECT_EQ(GetMenuItemID(s.bar, 0), static_cast<UINT>(-1));  // a popup has no command
  EXPECT_EQ(GetMenuItemID(s.file, 1), 12u);
  char text[64];
  EXPECT_EQ(GetMenuStringA(s.bar, 32, text, sizeof text, MF_BYCOMMAND), 3);  // two levels down
  EXPECT_STREQ(text, "Two");
  EXPECT_EQ(GetMenuStringA(s.file, 1, text, 6, MF_BYPOSITION), 5);  // cut to the buffer
  EXPECT_STREQ(text, "&Save");
  EXPECT_EQ(GetMenuStringA(s.file, 1, nullptr, 0, MF_BYPOSITION), 12);
  EXPECT_EQ(GetMenuState(s.bar, 12, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(GetMenuState(s.file, 2, MF_BYPOSITION), static_cast<UINT>(MF_SEPARATOR));
  // A popup item: its item count in the high byte.
  EXPECT_EQ(GetMenuState(s.bar, 1, MF_BYPOSITION), static_cast<UINT>(0x100 | MF_POPUP));
  EXPECT_EQ(GetMenuState(s.file, 3, MF_BYPOSITION), static_cast<UINT>(0x200 | MF_POPUP));
}

TEST_F(UserTest, MenuCallsRefuseMissingItemsAndBadPositions) {
  Sample s;
  struct Case {
    UINT item, flags;
  };
  for (Case c : {Case{99, MF_BYCOMMAND}, Case{4, MF_BYPOSITION}, Case{0xFFFFFFFF, MF_BYPOSITION}}) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(GetMenuState(s.file, c.item, c.flags), static_cast<UINT>(-1));
    EXPECT_EQ(EnableMenuItem(s.file, c.item, c.flags | MF_GRAYED), -1);
    EXPECT_EQ(CheckMenuItem(s.file, c.item, c.flags | MF_CHECKED), static_cast<DWORD>(-1));
    EXPECT_FALSE(ModifyMenuA(s.file, c.item, c.flags, 5, "x"));
    EXPECT_FALSE(DeleteMenu(s.file, c.item, c.flags));
    EXPECT_FALSE(RemoveMenu(s.file, c.item, c.flags));
    EXPECT_EQ(GetMenuStringA(s.file, c.item, nullptr, 0, c.flags), 0);
  }
  EXPECT_EQ(GetSubMenu(s.file, -1), nullptr);
  EXPECT_EQ(GetSubMenu(s.file, 4), nullptr);
  EXPECT_EQ(GetMenuItemID(s.file, 17), static_cast<UINT>(-1));
  EXPECT_EQ(GetMenuItemCount(s.file), 4);
}

TEST_F(UserTest, MenuStatesReturnTheirPreviousValue) {
  Sample s;
  EXPECT_EQ(EnableMenuItem(s.bar, 12, MF_BYCOMMAND | MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
  EXPECT_EQ(EnableMenuItem(s.bar, 12, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED), 0);
  EXPECT_EQ(GetMenuState(s.file, 12, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED | MF_DISABLED));
  EXPECT_EQ(CheckMenuItem(s.file, 0, MF_BYPOSITION | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
  EXPECT_EQ(CheckMenuItem(s.file, 11, MF_BYCOMMAND | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
  ASSERT_TRUE(CheckMenuRadioItem(s.recent, 0, 1, 1, MF_BYPOSITION));
  EXPECT_EQ(GetMenuState(s.recent, 32, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
  EXPECT_EQ(GetMenuState(s.recent, 31, MF_BYCOMMAND) & MF_CHECKED, 0u);
}

TEST_F(UserTest, InsertModifyDeleteAndRemoveKeepPositionsAndSubmenus) {
  Sample s;
  ASSERT_TRUE(InsertMenuA(s.file, 1, MF_BYPOSITION | MF_STRING, 15, "&New"));
  EXPECT_EQ(GetMenuItemID(s.file, 1), 15u);
  ASSERT_TRUE(InsertMenuA(s.file, 11, MF_BYCOMMAND | MF_STRING, 10, "First"));  // before command 11
  EXPECT_EQ(GetMenuItemID(s.file, 0), 10u);
  ASSERT_TRUE(InsertMenuA(s.file, 1000, MF_BYPOSITION | MF_STRING, 19, "Last"));  // past the end appends
  EXPECT_EQ(GetMenuItemID(s.file, GetMenuItemCount(s.file) - 1), 19u);
  ASSERT_TRUE(ModifyMenuA(s.file, 15, MF_BYCOMMAND | MF_STRING | MF_CHECKED, 16, "Renamed"));
  char text[32];
  GetMenuStringA(s.file, 16, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "Renamed");
  EXPECT_EQ(GetMenuState(s.file, 16, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));
  // RemoveMenu keeps the submenu alive, DeleteMenu destroys it.
  int recent_pos = GetMenuItemCount(s.file) - 2;
  ASSERT_EQ(GetSubMenu(s.file, recent_pos), s.recent);
  ASSERT_TRUE(RemoveMenu(s.file, static_cast<UINT>(recent_pos), MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(s.recent));
  ASSERT_TRUE(DeleteMenu(s.bar, 1, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(s.help));
  EXPECT_TRUE(DestroyMenu(s.recent));
}

TEST_F(UserTest, DestroyedMenuHandlesFailEverywhere) {
  Sample s;
  ASSERT_TRUE(DestroyMenu(s.bar));
  for (HMENU m : {s.bar, s.file, s.recent, s.help}) {
    SetLastError(0);
    EXPECT_FALSE(IsMenu(m));
    EXPECT_EQ(GetMenuItemCount(m), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
    EXPECT_FALSE(AppendMenuA(m, MF_STRING, 1, "x"));
  }
  // A new menu may take the slot, but not the old handle.
  HMENU fresh = CreateMenu();
  EXPECT_NE(fresh, s.bar);
  EXPECT_FALSE(DestroyMenu(s.bar));
  EXPECT_FALSE(AppendMenuA(fresh, MF_POPUP, reinterpret_cast<UINT_PTR>(s.file), "gone"));
  EXPECT_FALSE(IsMenu(reinterpret_cast<HMENU>(static_cast<uintptr_t>(12345))));
}

TEST_F(UserTest, MenuItemInfoReadsAndWritesByMask) {
  Sample s;
  MENUITEMINFOA mi{};
  mi.cbSize = sizeof mi;
  mi.fMask = MIIM_STATE | MIIM_TYPE | MIIM_DATA | MIIM_ID | MIIM_SUBMENU;
  char text[4];
  mi.dwTypeData = text;
  mi.cch = sizeof text;
  ASSERT_TRUE(GetMenuItemInfoA(s.bar, 0, TRUE, &mi));
  EXPECT_EQ(mi.fType, static_cast<UINT>(MFT_STRING));
  EXPECT_EQ(mi.hSubMenu, s.file);
  EXPECT_STREQ(text, "&Fi");  // cut to cch - 1
  EXPECT_EQ(mi.cch, 3u);

  // Owner-drawn: the item data is the caller's record.
  int record = 7;
  ASSERT_TRUE(ModifyMenuA(s.file, 11, MF_BYCOMMAND | MF_OWNERDRAW, 11, reinterpret_cast<LPCSTR>(&record)));
  MENUITEMINFOA od{};
  od.cbSize = MENUITEMINFOA_SIZE_V1;  // the older, shorter record is accepted
  od.fMask = MIIM_STATE | MIIM_TYPE | MIIM_DATA;
  ASSERT_TRUE(GetMenuItemInfoA(s.file, 0, TRUE, &od));
  EXPECT_EQ(od.fType & MFT_OWNERDRAW, static_cast<UINT>(MFT_OWNERDRAW));
  EXPECT_EQ(od.dwItemData, reinterpret_cast<ULONG_PTR>(&record));

  MENUITEMINFOA set{};
  set.cbSize = sizeof set;
  set.fMask = MIIM_STATE | MIIM_STRING | MIIM_ID;
  set.fState = MFS_CHECKED | MFS_GRAYED;
  set.dwTypeData = const_cast<LPSTR>("Two!");
  set.wID = 33;
  ASSERT_TRUE(SetMenuItemInfoA(s.recent, 32, FALSE, &set));
  EXPECT_EQ(GetMenuItemID(s.recent, 1), 33u);
  EXPECT_EQ(GetMenuState(s.recent, 33, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED | MF_GRAYED | MF_DISABLED));

  MENUITEMINFOA bad = mi;
  bad.cbSize = 12;
  EXPECT_FALSE(GetMenuItemInfoA(s.bar, 0, TRUE, &bad));
  EXPECT_FALSE(GetMenuItemInfoA(s.bar, 9, TRUE, &mi));
  EXPECT_FALSE(GetMenuItemInfoA(s.bar, 0, TRUE, nullptr));
}

TEST_F(UserTest, SetMenuTakesTheBarHeightFromTheClientArea) {
  HWND w = top("M", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200);
  RECT before, after, wr_before, wr_after;
  GetClientRect(w, &before);
  GetWindowRect(w, &wr_before);
  Sample s;
  ASSERT_TRUE(SetMenu(w, s.bar));
  EXPECT_EQ(GetMenu(w), s.bar);
  GetClientRect(w, &after);
  GetWindowRect(w, &wr_after);
  EXPECT_TRUE(EqualRect(&wr_before, &wr_after));
  EXPECT_EQ(after.bottom, before.bottom - GetSystemMetrics(SM_CYMENU));
  RECT adjusted{0, 0, 100, 100};
  AdjustWindowRect(&adjusted, WS_OVERLAPPEDWINDOW, TRUE);
  RECT plain{0, 0, 100, 100};
  AdjustWindowRect(&plain, WS_OVERLAPPEDWINDOW, FALSE);
  EXPECT_EQ(adjusted.top, plain.top - GetSystemMetrics(SM_CYMENU));
  // A point on the bar hits HTMENU.
  POINT o{0, 0};
  ClientToScreen(w, &o);
  EXPECT_EQ(SendMessageA(w, WM_NCHITTEST, 0, MAKELONG(o.x + 10, o.y - 5)), HTMENU);
  ASSERT_TRUE(SetMenu(w, nullptr));
  GetClientRect(w, &after);
  EXPECT_TRUE(EqualRect(&before, &after));
  EXPECT_TRUE(IsMenu(s.bar));  // taking a bar off does not destroy it
  HWND c = child(w, 0, 0, 10, 10);
  EXPECT_FALSE(SetMenu(c, s.bar));
  SetMenu(w, s.bar);
  DestroyWindow(w);
  EXPECT_FALSE(IsMenu(s.bar));  // the window's bar goes with it
}

TEST_F(UserTest, SystemMenuHasTheCaptionCommandsAndRevertsToTheStandardOne) {
  HWND w = top("S", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200);
  HMENU sys = GetSystemMenu(w, FALSE);
  ASSERT_NE(sys, nullptr);
  EXPECT_EQ(GetSystemMenu(w, FALSE), sys);
  std::vector<UINT> ids;
  for (int i = 0; i < GetMenuItemCount(sys); ++i) ids.push_back(GetMenuItemID(sys, i));
  EXPECT_EQ(ids, (std::vector<UINT>{SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, 0, SC_CLOSE}));
  EnableMenuItem(sys, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  // A greyed close command keeps the window open.
  SendMessageA(w, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(IsWindow(w));
  EXPECT_EQ(GetSystemMenu(w, TRUE), nullptr);
  EXPECT_FALSE(IsMenu(sys));
  HMENU fresh = GetSystemMenu(w, FALSE);
  EXPECT_EQ(GetMenuState(fresh, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED, 0u);
  HWND popup = CreateWindowExA(0, "TestWindow", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(GetSystemMenu(popup, FALSE), nullptr);
  DestroyWindow(w);
  EXPECT_FALSE(IsMenu(fresh));
}
