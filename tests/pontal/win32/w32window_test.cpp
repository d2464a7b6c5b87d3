// Windows of window entities and MDI clients: the four window types, MDI
// clients made for MDI children and their look, the MDI state and
// arrangement, restore rectangles, the toolkit palette, the tablet driver
// plug-in, pointing-device messages and owner-drawn menu mnemonics.
#include "pontal/win32/w32window.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "pontal/win32/lookpref.h"
#include "pontal/win32/w32geom.h"
#include "pontal/win32/w32input.h"
#include "pontal/win32/w32mdi.h"
#include "pontal/win32/w32modal.h"
#include "pontal/win32/w32util.h"
#include "tests/pontal/win32/w32ents.h"

namespace {

using w32ents::Pump;
using w32ents::Rec;
using w32ents::Traced;
using w32test::hook_log;
using w32test::HookCall;
using w32test::phases_of;

using w32ents::Box;
using w32ents::Placed;

class WindowTest : public w32ents::EntWinTest {};

TEST_F(WindowTest, ATopLevelWindowIsMadeHiddenWithTheClientSizeAsked) {
  const Entno w = WindowEnt(0);
  const Entno other = WindowEnt(0);
  HWND owner = MakeWindow(other, 0, 0, 200, 100);
  const uint32_t data[2] = {w, 1};
  HWND top = UIP_win32_CreateWindow(owner, data, 40, 50, 320, 200, w32test::recording_hook, "Top", 0, 1, 0, 1,
                                    nullptr);
  ASSERT_NE(top, nullptr);
  EXPECT_FALSE(IsWindowVisible(top));
  EXPECT_EQ(GetWindow(top, GW_OWNER), nullptr);  // a top-level window owns itself
  EXPECT_NE(GetWindowLongA(top, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  RECT client, outer;
  GetClientRect(top, &client);
  GetWindowRect(top, &outer);
  EXPECT_EQ(client.right, 320);
  EXPECT_EQ(client.bottom, 200);
  const WinInfo *info = UIP_win32_win_info(top);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->kind, UIP_WI_WINDOW);
  EXPECT_EQ(info->slot, w);
  EXPECT_EQ(info->nfy, w32test::recording_hook);
  EXPECT_EQ((Box{info->x, info->y, info->w, info->h}),
            (Box{40, 50, outer.right - outer.left, outer.bottom - outer.top}));
  EXPECT_FLOAT_EQ(info->fw, static_cast<float>(outer.right - outer.left));
  EXPECT_EQ(info->owner, nullptr);
  const WindowExt *ext = UIP_win32_WindowExtOf(info);
  ASSERT_NE(ext, nullptr);
  EXPECT_EQ(ext->winType, 0);
  EXPECT_EQ(ext->clientW, 320);
  EXPECT_EQ(ext->clientH, 200);
  EXPECT_EQ(ext->modal, 0);  // only owned windows are modal
  EXPECT_EQ(info->extFree, UIP_win32_FreeWindowExt);
  EXPECT_EQ(UIP_win32_IsModalWindow(top), 0);
}

TEST_F(WindowTest, OwnedWindowsAreOwnedAndModalForModesOneAndTwo) {
  const Entno parentEnt = WindowEnt(0);
  HWND parent = MakeWindow(parentEnt, 0, 0, 200, 100);
  for (int32_t mode : {0, 1, 2, 3}) {
    const Entno w = WindowEnt(1, parentEnt);
    HWND owned = MakeWindow(w, 10, 10, 150, 80, parent, mode);
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), parent);
    EXPECT_EQ(GetParent(owned), nullptr);
    EXPECT_FALSE(IsWindowVisible(owned));
    EXPECT_EQ(UIP_win32_IsModalWindow(owned), mode == 1 || mode == 2 ? 1 : 0) << mode;
  }
}

TEST_F(WindowTest, AnEmbeddedWindowIsAShownChildOwnedByItsParentsOwner) {
  const Entno topEnt = WindowEnt(0);
  HWND top = MakeWindow(topEnt, 0, 0, 300, 200);
  const Entno panelEnt = Control(KIND_PANEL, topEnt, topEnt);
  HWND panel = MakePanel(panelEnt, top, {0, 0, 300, 200});
  const Entno w = WindowEnt(3, topEnt);
  Rec(w)->parent = panelEnt;
  HWND embedded = MakeWindow(w, 10, 20, 100, 50, panel);
  ASSERT_NE(embedded, nullptr);
  EXPECT_EQ(GetParent(embedded), panel);
  EXPECT_NE(GetWindowLongA(embedded, GWL_STYLE) & WS_VISIBLE, 0);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(embedded, GWL_STYLE)) & 0xFF000000u, 0x56000000u);
  EXPECT_EQ(UIP_win32_win_info(embedded)->owner, top);
  EXPECT_EQ(UIP_win32_GetOwnerWindow(embedded), top);
  EXPECT_EQ(Placed(embedded), (Box{10, 20, 100, 50}));
}

TEST_F(WindowTest, AnMdiChildWithoutAUsableParentIsNotMade) {
  const Entno w = WindowEnt(2);
  const uint32_t data[2] = {w, 1};
  HWND plain = CreateWindowExA(0, "W32Test", "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(UIP_win32_CreateWindow(plain, data, 0, 0, 10, 10, nullptr, "", 2, 0, 0, 0, nullptr), nullptr);
  EXPECT_EQ(UIP_win32_CreateWindow(nullptr, data, 0, 0, 10, 10, nullptr, "", 2, 0, 0, 0, nullptr), nullptr);
  const Entno topEnt = WindowEnt(0);
  HWND top = MakeWindow(topEnt, 0, 0, 300, 200);
  const Entno panelEnt = Control(KIND_PANEL, topEnt, topEnt);
  HWND panel = MakePanel(panelEnt, top, {0, 0, 300, 200});
  EXPECT_EQ(UIP_win32_CreateWindow(panel, data, 0, 0, 10, 10, nullptr, "", 2, 0, 0, 0, nullptr), nullptr);
}

class MdiTest : public w32ents::EntWinTest {
 protected:
  void SetUp() override {
    EntWinTest::SetUp();
    frameEnt = WindowEnt(0);
    frame = MakeWindow(frameEnt, 50, 50, 400, 300);
    UIP_win32_win_info(frame)->bgColor = RGB(10, 120, 200);
  }
  HWND Child(int32_t x, int32_t y, uint32_t extraStyle = 0) {
    const Entno c = WindowEnt(2, frameEnt);
    HWND child = MakeWindow(c, x, y, 150, 100, frame, 0, extraStyle);
    children.push_back(child);
    return child;
  }
  // Shows an MDI child as window generation's showing does.
  static void ShowChild(HWND child) {
    WinInfo *info = UIP_win32_win_info(child);
    const bool maximised = (info->state & UIP_WIS_MAXIMIZE) != 0;
    info->state &= ~UIP_WIS_MAXIMIZE;
    ShowWindow(child, maximised ? SW_SHOWMAXIMIZED : SW_SHOW);
    SendMessageA(GetParent(child), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
    Pump();
  }
  void ShowFrame() {
    ShowWindow(frame, SW_SHOW);
    UpdateWindow(frame);
    Pump();
  }
  HWND Client() const { return UIP_win32_win_info(frame)->mdiClient; }
  Entno frameEnt = 0;
  HWND frame = nullptr;
  std::vector<HWND> children;
};

TEST_F(MdiTest, TheFirstChildMakesAClientThatFillsTheFrameAndTakesItsColoursAtTheFirstErase) {
  HWND child = Child(10, 10);
  ASSERT_NE(child, nullptr);
  HWND client = Client();
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(GetParent(child), client);
  EXPECT_FALSE(IsWindowVisible(child));  // shown later, by generation
  const WinInfo *ci = UIP_win32_win_info(client);
  ASSERT_NE(ci, nullptr);
  EXPECT_EQ(ci->kind, UIP_WI_MDICLIENT);
  EXPECT_EQ(ci->flags, UIP_MDI_NORMAL);
  EXPECT_EQ(UIP_win32_MDIFindClient(client), ci);
  EXPECT_EQ(UIP_win32_GetOwnerWindow(client), frame);
  ShowFrame();
  RECT frameClient;
  GetClientRect(frame, &frameClient);
  EXPECT_EQ(Placed(client), (Box{0, 0, frameClient.right, frameClient.bottom}));
  EXPECT_EQ(UIP_win32_win_info(client)->bgColor, RGB(10, 120, 200));
  // Away from the child and from the client's scroll bars.
  POINT inside{frameClient.right / 2 + 50, frameClient.bottom / 2 + 50};
  ClientToScreen(frame, &inside);
  EXPECT_EQ(plat_screen_pixel(inside.x, inside.y), 0x0A78C8u);
  // The frame changes size: the client still fills it.
  SetWindowPos(frame, nullptr, 0, 0, 500, 360, SWP_NOMOVE | SWP_NOZORDER);
  Pump();
  GetClientRect(frame, &frameClient);
  EXPECT_EQ(Placed(client), (Box{0, 0, frameClient.right, frameClient.bottom}));
}

TEST_F(MdiTest, AClientWithAGeometryOfItsOwnKeepsIt) {
  const uint32_t data[2] = {frameEnt, 1};
  HWND client = UIP_win32_CreateMDIClient(frame, data, 10, 20, 200, 150, nullptr, "", 5, 0);
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(UIP_win32_win_info(frame)->mdiClient, client);
  EXPECT_NE(GetWindowLongA(client, GWL_STYLE) & WS_VSCROLL, 0);
  EXPECT_NE(GetWindowLongA(client, GWL_STYLE) & WS_HSCROLL, 0);
  UIP_win32_SetResizeFlags(client, UIP_RZ_LEFT | UIP_RZ_WIDTH | UIP_RZ_TOP | UIP_RZ_HEIGHT);
  ShowFrame();
  SetWindowPos(frame, nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
  Pump();
  EXPECT_EQ(Placed(client), (Box{10, 20, 200, 150}));
  // Its own look stays too.
  EXPECT_EQ(UIP_win32_win_info(client)->bgColor, GetSysColor(COLOR_WINDOW));
}

TEST_F(MdiTest, AMaximisedChildKeepsASetBoxForItsRestore) {
  HWND first = Child(10, 10);
  HWND second = Child(30, 30, WS_MAXIMIZE);
  EXPECT_NE(UIP_win32_win_info(second)->state & UIP_WIS_MAXIMIZE, 0u);
  ShowFrame();
  ShowChild(first);
  ShowChild(second);
  EXPECT_TRUE(IsZoomed(second));
  uint32_t state = 0;
  EXPECT_EQ(UIP_win32_MDIGetState(Client(), &state), 0);
  EXPECT_EQ(state, UIP_MDI_MAXIMIZED);
  const int32_t box[4] = {20, 25, 180, 120};
  EXPECT_EQ(UIP_win32_SetZoomedResBox(second, box), 0);
  EXPECT_TRUE(IsZoomed(second));
  EXPECT_EQ(UIP_win32_MDISetState(Client(), UIP_MDI_NORMAL), 0);
  Pump();
  EXPECT_FALSE(IsZoomed(second));
  EXPECT_EQ(Placed(second), (Box{20, 25, 180, 120}));
  EXPECT_EQ(UIP_win32_win_info(second)->state & UIP_WIS_RESTORE, 0u);
  // A window that is not maximised lets the caller set the box itself.
  EXPECT_EQ(UIP_win32_SetZoomedResBox(first, box), 1);
  EXPECT_EQ(UIP_win32_SetZoomedResBox(Client(), box), 1);
}

TEST_F(MdiTest, TheStateFollowsMaximisingAndRestoring) {
  HWND child = Child(10, 10);
  ShowFrame();
  ShowChild(child);
  HWND client = Client();
  EXPECT_EQ(UIP_win32_MDISetState(client, UIP_MDI_MAXIMIZED), 0);
  EXPECT_TRUE(IsZoomed(child));
  uint32_t state = 0;
  EXPECT_EQ(UIP_win32_MDIGetState(client, &state), 0);
  EXPECT_EQ(state, UIP_MDI_MAXIMIZED);
  SendMessageA(client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(child), 0);
  EXPECT_EQ(UIP_win32_MDIGetState(client, &state), 0);
  EXPECT_EQ(state, UIP_MDI_NORMAL);
  // Without children only the wanted state is kept.
  DestroyWindow(child);
  EXPECT_EQ(UIP_win32_MDISetState(client, UIP_MDI_MAXIMIZED), 0);
  EXPECT_EQ(UIP_win32_win_info(client)->flags, UIP_MDI_MAXIMIZED);
  EXPECT_EQ(UIP_win32_MDIGetState(client, nullptr), -1);
  EXPECT_EQ(UIP_win32_MDIGetState(frame, &state), -1);
  EXPECT_EQ(UIP_win32_MDISetState(frame, 1), -1);
}

// The OS family is read once per process, before the first entity asks.
class Mdi95Test : public MdiTest {
 protected:
  void SetUp() override {
    plat_setting_set("OS", "95");
    MdiTest::SetUp();
  }
};

TEST_F(Mdi95Test, TileOnTheWindows95FamilyFramesCaptionlessChildrenForTheTimeOfIt) {
  ASSERT_EQ(UIP_win32_GetOS(), UIP_OS_WIN95);  // the OS setting of this test's process
  HWND a = Child(0, 0);
  HWND b = Child(40, 40);
  for (HWND c : {a, b}) {
    SetWindowLongA(c, GWL_STYLE, GetWindowLongA(c, GWL_STYLE) & ~static_cast<LONG>(WS_DLGFRAME));
    SetWindowPos(c, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  }
  ShowFrame();
  ShowChild(a);
  ShowChild(b);
  // Whether each child had its dialog frame when the tiling placed it: the
  // client tiles in its default processing, between its hook's phases 1
  // and 2.
  HWND client = Client();
  UIP_win32_win_info(client)->nfy = w32test::recording_hook;
  std::vector<bool> framedWhenPlaced;
  bool tiling = false;
  hook_log().act = [&](const HookCall &c, uint32_t *) -> uint32_t {
    if (c.window == client && c.message == WM_MDITILE) tiling = c.phase == 1;
    if (tiling && c.phase == 0 && c.message == WM_WINDOWPOSCHANGING && (c.window == a || c.window == b)) {
      const auto *pos = reinterpret_cast<const WINDOWPOS *>(c.lParam);
      if ((pos->flags & SWP_NOSIZE) == 0)
        framedWhenPlaced.push_back((GetWindowLongA(c.window, GWL_STYLE) & WS_DLGFRAME) != 0);
    }
    return 0;
  };
  EXPECT_EQ(UIP_win32_MDITile(frame), 0);
  hook_log().act = nullptr;
  ASSERT_FALSE(framedWhenPlaced.empty());
  for (bool framed : framedWhenPlaced) EXPECT_TRUE(framed);
  EXPECT_EQ(GetWindowLongA(a, GWL_STYLE) & WS_DLGFRAME, 0);
  EXPECT_EQ(GetWindowLongA(b, GWL_STYLE) & WS_DLGFRAME, 0);
  EXPECT_EQ(UIP_win32_win_info(Client())->state & (UIP_WIS_TILING | UIP_WIS_CASCADING), 0u);
  // Tiled side by side over the client.
  RECT area;
  GetClientRect(client, &area);
  EXPECT_EQ(Placed(a).at(2) + Placed(b).at(2), area.right);
  EXPECT_EQ(UIP_win32_MDICascade(Client()), 0);
  EXPECT_EQ(UIP_win32_MDIArrangeIcons(frame), 0);
  EXPECT_EQ(UIP_win32_MDITile(a), -1);
  EXPECT_EQ(UIP_win32_MDICascade(nullptr), -1);
  EXPECT_EQ(UIP_win32_MDIArrangeIcons(a), -1);
}

TEST_F(MdiTest, MdiKeysReachTheClientThroughTheEventLoop) {
  HWND a = Child(0, 0);
  HWND b = Child(40, 40);
  ShowFrame();
  ShowChild(a);
  ShowChild(b);
  SetActiveWindow(frame);
  SetFocus(b);
  Pump();
  const HWND client = Client();
  ASSERT_EQ(reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)), b);
  auto keys = [](std::initializer_list<UINT> chord) {
    for (UINT k : chord) {
      plat_inject_key(k, TRUE);
      UI_uiapi_EventUpdate();
    }
    for (auto it = std::rbegin(chord); it != std::rend(chord); ++it) {
      plat_inject_key(*it, FALSE);
      UI_uiapi_EventUpdate();
    }
  };
  keys({VK_CONTROL, VK_F6});
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)), a);
  keys({VK_CONTROL, VK_F4});
  EXPECT_FALSE(IsWindow(a));
  EXPECT_TRUE(IsWindow(b));
}

TEST_F(MdiTest, TheRegistryRefusesDoublesAndUnknownClients) {
  Child(0, 0);
  HWND client = Client();
  EXPECT_EQ(UIP_win32_MDIRegister(client, UIP_win32_win_info(client)), -1);
  EXPECT_EQ(UIP_win32_MDIUnregister(frame), -1);
  EXPECT_EQ(UIP_win32_MDIFindClient(frame), nullptr);
  DestroyWindow(frame);
  EXPECT_EQ(UIP_win32_MDIFindClient(client), nullptr);
  EXPECT_EQ(UIP_win32_MDIUnregister(client), -1);
  MSG m{};
  m.hwnd = client;
  m.message = WM_KEYDOWN;
  EXPECT_EQ(UIP_win32_MDITranslateAccel(&m), 0);
  EXPECT_EQ(UIP_win32_MDITranslateAccel(nullptr), 0);
}

TEST_F(WindowTest, RestoreRectanglesOfNormalAndMaximisedWindows) {
  const Entno w = WindowEnt(0);
  HWND top = ShownWindow(w, 60, 70, 300, 200);
  int32_t rect[4];
  EXPECT_EQ(UIP_win32_GetRestoreRectangle(top, rect), 0);
  int32_t box[4];
  UIP_win32_GetResBox(top, box);
  EXPECT_EQ((Box{rect[0], rect[1], rect[2], rect[3]}), (Box{box[0], box[1], box[2], box[3]}));
  ShowWindow(top, SW_MAXIMIZE);
  const int32_t normal[4] = {30, 40, 250, 180};
  EXPECT_EQ(UIP_win32_SetRestoreRectangle(top, normal), 0);
  EXPECT_EQ(UIP_win32_GetRestoreRectangle(top, rect), 0);
  EXPECT_EQ((Box{rect[0], rect[1], rect[2], rect[3]}), (Box{30, 40, 250, 180}));
  ShowWindow(top, SW_RESTORE);
  EXPECT_EQ(Placed(top), (Box{30, 40, 250, 180}));
  EXPECT_EQ(UIP_win32_GetRestoreRectangle(nullptr, rect), -1);
  EXPECT_EQ(UIP_win32_SetRestoreRectangle(top, nullptr), -1);
}

// Pointing-device messages go to the toolkit window under the point, with
// the point in its client coordinates; a window of another kind does not
// take them.
TEST_F(WindowTest, PointMessagesGoToTheToolkitWindowUnderThePoint) {
  const Entno w = WindowEnt(0);
  HWND top = ShownWindow(w, 0, 0, 300, 200);
  const Entno e = WindowEnt(3, w);
  HWND embedded = MakeWindow(e, 100, 50, 80, 60, top);
  HWND foreign = CreateWindowExA(0, "W32Test", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, top, nullptr, nullptr,
                                 nullptr);
  ASSERT_EQ(UIP_win32_win_info(foreign), nullptr);
  hook_log().calls.clear();
  SendMessageA(top, UIP_WM_POINT_DOWN, 1, MAKELPARAM(110, 60));
  ASSERT_EQ(phases_of(embedded, UIP_WM_POINT_DOWN), (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_TRUE(phases_of(top, UIP_WM_POINT_DOWN).empty());
  for (const HookCall &c : hook_log().calls) {
    if (c.window == embedded && c.message == UIP_WM_POINT_DOWN) {
      EXPECT_EQ(c.lParam, MAKELPARAM(10, 10));
      EXPECT_EQ(c.wParam, 1u);
    }
  }
  hook_log().calls.clear();
  SendMessageA(top, UIP_WM_POINT_UP, 1, MAKELPARAM(20, 20));
  EXPECT_EQ(phases_of(top, UIP_WM_POINT_UP), (std::vector<uint32_t>{0, 1, 2}));
}

class MenuCharTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    prefs.row[LOOK_ROW_MFCLOOK].rev = 5;
    previous = SetLookPreferencesForTest(&prefs);
    const Entno w = WindowEnt(0);
    top = ShownWindow(w);
    menu = CreatePopupMenu();
    Add(Item("&Open"), 0);
    Add(Item("E&xit"), 0);
    Add(Item("&Checked"), MFS_CHECKED);
    Add(Item("&Disabled"), MFS_GRAYED);
  }
  void TearDown() override {
    SetLookPreferencesForTest(previous);
    WindowTest::TearDown();
  }
  static ULONG_PTR Item(const char *label) {
    const Entno item = Control(KIND_MENUITEM, 0, 0);
    KindRecord<MenuItemRec>(Rec(item))->label = DbLogString(1, label, 1, 0, nullptr, 1);
    return reinterpret_cast<ULONG_PTR>(Rec(item));
  }
  void Add(ULONG_PTR data, UINT state) {
    MENUITEMINFOA mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_FTYPE | MIIM_DATA | MIIM_ID | MIIM_STATE;
    mii.fType = MFT_OWNERDRAW;
    mii.fState = state;
    mii.wID = static_cast<UINT>(GetMenuItemCount(menu) + 100);
    mii.dwItemData = data;
    InsertMenuItemA(menu, static_cast<UINT>(GetMenuItemCount(menu)), TRUE, &mii);
  }
  LRESULT Typed(char c) {
    return SendMessageA(top, WM_MENUCHAR, MAKEWPARAM(static_cast<unsigned char>(c), MF_POPUP),
                        reinterpret_cast<LPARAM>(menu));
  }
  LookPreferences prefs{};
  LookPreferences *previous = nullptr;
  HWND top = nullptr;
  HMENU menu = nullptr;
};

TEST_F(MenuCharTest, TheMarkedCharacterOfAnEnabledUncheckedItemExecutesIt) {
  EXPECT_EQ(Typed('x'), 1 | 0x20000);
  EXPECT_EQ(Typed('X'), 1 | 0x20000);
  EXPECT_EQ(Typed('o'), 0 | 0x20000);
  EXPECT_EQ(Typed('q'), 0x10000);
  EXPECT_EQ(Typed('c'), 0x10000);  // checked
  EXPECT_EQ(Typed('d'), 0x10000);  // disabled
}

// Item data is read only as the record of a live menu-item entity: other
// data (here a pointer to a string that looks like nothing of the kind) is
// passed over.
TEST_F(MenuCharTest, ItemDataThatIsNoMenuItemIsNeverRead) {
  static const char kNotARecord[] = "&Zebra";
  Add(reinterpret_cast<ULONG_PTR>(kNotARecord), 0);
  const Entno panel = Control(KIND_PANEL, 0, 0);
  Add(reinterpret_cast<ULONG_PTR>(Rec(panel)), 0);
  EXPECT_EQ(Typed('z'), 0x10000);
  EXPECT_EQ(Typed('x'), 1 | 0x20000);
}

TEST_F(MenuCharTest, WithoutTheFlatLookOrForAMenuBarTheMessageGoesOn) {
  hook_log().calls.clear();
  EXPECT_EQ(SendMessageA(top, WM_MENUCHAR, MAKEWPARAM('x', 0), reinterpret_cast<LPARAM>(menu)), 0);
  EXPECT_EQ(phases_of(top, WM_MENUCHAR), (std::vector<uint32_t>{0, 1, 2}));
  prefs.row[LOOK_ROW_MFCLOOK].rev = 4;
  EXPECT_EQ(Typed('x'), 0);
}

}  // namespace
