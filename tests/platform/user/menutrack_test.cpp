// Menus tracked with the mouse and the keyboard: the bar, popups from
// TrackPopupMenu, the system menu, the messages the owner sees on the way
// to a command, mnemonics and WM_MENUCHAR, owner-drawn items and the drawn
// bar and popup. Steps that need the menu on the screen are injected from
// the owner's WM_ENTERIDLE, which the menu sends whenever it waits.
#include <functional>

#include "platform/wingdi.h"
#include "tests/platform/user/fixture.h"

using namespace test_user;

namespace {

struct MenuFixture {
  HWND w;
  HMENU bar, file, edit, recent;
  std::vector<std::pair<UINT, WPARAM>> seen;  // menu messages in order
  std::vector<std::function<void()>> idle;    // one step per WM_ENTERIDLE
  size_t step = 0;

  MenuFixture() {
    w = CreateWindowExA(0, "TestWindow", "Menus", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                        nullptr, nullptr, nullptr);
    bar = CreateMenu();
    file = CreatePopupMenu();
    edit = CreatePopupMenu();
    recent = CreatePopupMenu();
    AppendMenuA(recent, MF_STRING, 31, "&One");
    AppendMenuA(recent, MF_STRING, 32, "&Two");
    AppendMenuA(file, MF_STRING, 11, "&Open\tCtrl+O");
    AppendMenuA(file, MF_STRING | MF_GRAYED, 12, "&Save");
    AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), "&Recent");
    AppendMenuA(file, MF_STRING, 13, "E&xit");
    AppendMenuA(edit, MF_STRING, 21, "&Copy");
    AppendMenuA(edit, MF_STRING, 22, "&Paste");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
    SetMenu(w, bar);
    for (UINT m : {WM_ENTERMENULOOP, WM_EXITMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_MENUSELECT, WM_COMMAND,
                   WM_SYSCOMMAND, WM_MENUCHAR})
      on(w, m, [this, m](HWND h, WPARAM wp, LPARAM lp, LRESULT *r) {
        seen.push_back({m, wp});
        if (m == WM_SYSCOMMAND) *r = DefWindowProcA(h, m, wp, lp);
        return true;
      });
    on(w, WM_ENTERIDLE, [this](HWND, WPARAM, LPARAM, LRESULT *) {
      if (step < idle.size()) idle[step++]();
      return true;
    });
    pump();
  }

  // Screen centre of item `pos` of a menu that is on the screen now.
  POINT centre(HMENU m, UINT pos) const {
    RECT r{};
    EXPECT_TRUE(GetMenuItemRect(w, m, pos, &r));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }

  void click_item(HMENU m, UINT pos) const {
    POINT p = centre(m, pos);
    plat_inject_click(p.x, p.y, PLAT_BUTTON_LEFT);
  }

  std::vector<WPARAM> commands() const {
    std::vector<WPARAM> out;
    for (auto &s : seen)
      if (s.first == WM_COMMAND) out.push_back(s.second);
    return out;
  }

  bool saw(UINT msg, WPARAM wp) const {
    for (auto &s : seen)
      if (s.first == msg && s.second == wp) return true;
    return false;
  }
};

void tap(UINT vk) {
  plat_inject_key(vk, TRUE);
  plat_inject_key(vk, FALSE);
}

}  // namespace

TEST_F(UserTest, MenuBarIsTrackedWithTheMouseToACommand) {
  MenuFixture f;
  f.idle = {[&] { f.click_item(f.file, 0); }};
  f.click_item(f.bar, 0);
  pump();
  EXPECT_EQ(f.commands(), (std::vector<WPARAM>{11}));
  // The owner heard of every step, in order.
  std::vector<UINT> order;
  for (auto &s : f.seen)
    if (order.empty() || order.back() != s.first) order.push_back(s.first);
  EXPECT_EQ(order, (std::vector<UINT>{WM_SYSCOMMAND, WM_ENTERMENULOOP, WM_INITMENU, WM_MENUSELECT, WM_INITMENUPOPUP,
                                      WM_MENUSELECT, WM_EXITMENULOOP, WM_COMMAND}));
  EXPECT_TRUE(f.saw(WM_INITMENU, reinterpret_cast<WPARAM>(f.bar)));
  EXPECT_TRUE(f.saw(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(f.file)));
  EXPECT_TRUE(f.saw(WM_MENUSELECT, MAKELONG(0, 0xFFFF)));  // the menu closed
  EXPECT_TRUE(f.saw(WM_MENUSELECT, MAKELONG(11, MF_HILITE | MF_MOUSESELECT)));
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(UserTest, MenuBarOpensSubmenusAndIgnoresGreyedItems) {
  MenuFixture f;
  f.idle = {
      [&] { f.click_item(f.file, 1); },  // greyed: nothing happens
      [&] {
        POINT p = f.centre(f.file, 3);  // over Recent: its submenu opens
        plat_inject_mouse_move(p.x, p.y);
      },
      [&] { f.click_item(f.recent, 1); },
  };
  f.click_item(f.bar, 0);
  pump();
  EXPECT_EQ(f.commands(), (std::vector<WPARAM>{32}));
  EXPECT_TRUE(f.saw(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(f.recent)));
  EXPECT_TRUE(f.saw(WM_MENUSELECT, MAKELONG(3, MF_POPUP | MF_HILITE | MF_MOUSESELECT)));
}

TEST_F(UserTest, APressOutsideTheMenuEndsItWithoutACommand) {
  MenuFixture f;
  f.idle = {[&] { plat_inject_click(5, 5, PLAT_BUTTON_LEFT); }};
  f.click_item(f.bar, 1);
  pump();
  EXPECT_TRUE(f.commands().empty());
  EXPECT_TRUE(f.saw(WM_EXITMENULOOP, FALSE));
}

TEST_F(UserTest, MenuBarIsTrackedWithTheKeyboard) {
  MenuFixture f;
  // Alt alone selects File; Right to Edit; Down opens it with Copy
  // selected; Down to Paste; Enter chooses it.
  tap(VK_MENU);
  tap(VK_RIGHT);
  tap(VK_DOWN);
  tap(VK_DOWN);
  tap(VK_RETURN);
  pump();
  EXPECT_EQ(f.commands(), (std::vector<WPARAM>{22}));
  EXPECT_TRUE(f.saw(WM_SYSCOMMAND, SC_KEYMENU));
  EXPECT_TRUE(f.saw(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(f.edit)));
  // Alt with a mnemonic opens its popup; another mnemonic chooses.
  f.seen.clear();
  plat_inject_key(VK_MENU, TRUE);
  tap('F');
  plat_inject_key(VK_MENU, FALSE);
  tap('R');
  tap('O');
  pump();
  EXPECT_EQ(f.commands(), (std::vector<WPARAM>{31}));
  // Escape backs out one menu at a time.
  f.seen.clear();
  tap(VK_F10);
  tap(VK_DOWN);
  tap(VK_ESCAPE);
  tap(VK_ESCAPE);
  pump();
  EXPECT_TRUE(f.commands().empty());
  EXPECT_TRUE(f.saw(WM_EXITMENULOOP, FALSE));
}

TEST_F(UserTest, UnmatchedMnemonicAsksTheOwnerWithMenuChar) {
  MenuFixture f;
  on(f.w, WM_MENUCHAR, [&](HWND, WPARAM wp, LPARAM lp, LRESULT *r) {
    f.seen.push_back({WM_MENUCHAR, wp});
    EXPECT_EQ(reinterpret_cast<HMENU>(lp), f.file);
    *r = MAKELONG(4, MNC_EXECUTE);  // "Exit"
    return true;
  });
  plat_inject_key(VK_MENU, TRUE);
  tap('F');
  plat_inject_key(VK_MENU, FALSE);
  tap('Z');
  pump();
  EXPECT_TRUE(f.saw(WM_MENUCHAR, MAKELONG('z', MF_POPUP)));
  EXPECT_EQ(f.commands(), (std::vector<WPARAM>{13}));
}

TEST_F(UserTest, TrackPopupMenuRunsWithTheMouseOrTheKeyboard) {
  MenuFixture f;
  f.idle = {[&] { f.click_item(f.edit, 1); }};
  EXPECT_TRUE(TrackPopupMenu(f.edit, TPM_LEFTALIGN, 150, 150, 0, f.w, nullptr));
  pump();
  EXPECT_EQ(f.commands(), (std::vector<WPARAM>{22}));
  EXPECT_TRUE(f.saw(WM_ENTERMENULOOP, TRUE));
  EXPECT_TRUE(f.saw(WM_EXITMENULOOP, TRUE));
  // With TPM_RETURNCMD the command is the answer and nothing is posted.
  f.seen.clear();
  tap(VK_DOWN);
  tap(VK_RETURN);
  EXPECT_EQ(TrackPopupMenu(f.edit, TPM_RETURNCMD, 150, 150, 0, f.w, nullptr), 21);
  pump();
  EXPECT_TRUE(f.commands().empty());
  // Dismissed: FALSE.
  tap(VK_ESCAPE);
  EXPECT_FALSE(TrackPopupMenu(f.edit, 0, 150, 150, 0, f.w, nullptr));
  EXPECT_FALSE(TrackPopupMenu(nullptr, 0, 150, 150, 0, f.w, nullptr));
  EXPECT_FALSE(TrackPopupMenu(f.edit, 0, 150, 150, 0, nullptr, nullptr));
}

TEST_F(UserTest, SystemMenuOpensFromItsIconAndSendsSystemCommands) {
  MenuFixture f;
  HMENU sys = GetSystemMenu(f.w, FALSE);
  f.idle = {[&] { f.click_item(sys, 6); }};  // Close
  RECT wr;
  GetWindowRect(f.w, &wr);
  int frame = GetSystemMetrics(SM_CXFRAME);
  plat_inject_click(wr.left + frame + 4, wr.top + frame + 4, PLAT_BUTTON_LEFT);
  pump();
  EXPECT_TRUE(f.saw(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sys)));
  EXPECT_TRUE(f.saw(WM_SYSCOMMAND, SC_CLOSE));
  EXPECT_FALSE(IsWindow(f.w));
}

TEST_F(UserTest, OwnerDrawnPopupItemsAreMeasuredAndDrawnByTheOwner) {
  MenuFixture f;
  static int record = 5;
  ModifyMenuA(f.edit, 0, MF_BYPOSITION | MF_OWNERDRAW, 21, reinterpret_cast<LPCSTR>(&record));
  std::vector<DRAWITEMSTRUCT> drawn;
  int measured = 0;
  on(f.w, WM_MEASUREITEM, [&](HWND, WPARAM, LPARAM lp, LRESULT *r) {
    auto *mis = reinterpret_cast<MEASUREITEMSTRUCT *>(lp);
    EXPECT_EQ(mis->CtlType, static_cast<UINT>(ODT_MENU));
    EXPECT_EQ(mis->itemData, reinterpret_cast<ULONG_PTR>(&record));
    mis->itemWidth = 80;
    mis->itemHeight = 30;
    ++measured;
    *r = TRUE;
    return true;
  });
  on(f.w, WM_DRAWITEM, [&](HWND, WPARAM, LPARAM lp, LRESULT *r) {
    drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT *>(lp));
    *r = TRUE;
    return true;
  });
  f.idle = {[&] {
              RECT r;
              GetMenuItemRect(f.w, f.edit, 0, &r);
              EXPECT_EQ(r.bottom - r.top, 30);
              POINT p = f.centre(f.edit, 0);
              plat_inject_mouse_move(p.x, p.y);
            },
            [&] { tap(VK_ESCAPE); }};
  TrackPopupMenu(f.edit, 0, 150, 150, 0, f.w, nullptr);
  EXPECT_EQ(measured, 1);
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn[0].CtlType, static_cast<UINT>(ODT_MENU));
  EXPECT_EQ(drawn[0].itemID, 21u);
  EXPECT_EQ(drawn[0].hwndItem, reinterpret_cast<HWND>(f.edit));
  bool selected = false;
  for (const DRAWITEMSTRUCT &d : drawn) selected |= (d.itemState & ODS_SELECTED) != 0;
  EXPECT_TRUE(selected);
}

TEST_F(UserTest, MenuBarAndPopupAreDrawn) {
  MenuFixture f;
  UpdateWindow(f.w);
  RECT item;
  ASSERT_TRUE(GetMenuItemRect(f.w, f.bar, 0, &item));
  // A right-justified item ends at the bar's right edge.
  AppendMenuA(f.bar, MF_STRING | MF_RIGHTJUSTIFY, 99, "&Help");
  DrawMenuBar(f.w);
  UpdateWindow(f.w);
  RECT help, client;
  ASSERT_TRUE(GetMenuItemRect(f.w, f.bar, 2, &help));
  GetClientRect(f.w, &client);
  POINT right{client.right, 0};
  ClientToScreen(f.w, &right);
  EXPECT_EQ(help.right, right.x);
  // The bar: menu colour, with the text of File in it.
  EXPECT_EQ(plat_screen_pixel(item.right + 30, item.top + 2), 0xC0C0C0u);
  RECT wr;
  GetWindowRect(f.w, &wr);
  HDC dc = GetWindowDC(f.w);
  int text = 0;
  for (int x = item.left; x < item.right; ++x)
    for (int y = item.top; y < item.bottom; ++y) text += GetPixel(dc, x - wr.left, y - wr.top) == RGB(0, 0, 0);
  ReleaseDC(f.w, dc);
  EXPECT_GT(text, 10);
  COLORREF highlighted = 0;
  f.idle = {[&] {
              POINT p = f.centre(f.file, 0);
              plat_inject_mouse_move(p.x, p.y);
            },
            [&] {
              RECT r;
              GetMenuItemRect(f.w, f.file, 0, &r);
              highlighted = plat_screen_pixel(r.right - 4, (r.top + r.bottom) / 2);
              tap(VK_ESCAPE);
              tap(VK_ESCAPE);
            }};
  f.click_item(f.bar, 0);
  pump();
  COLORREF h = GetSysColor(COLOR_HIGHLIGHT);
  EXPECT_EQ(highlighted, static_cast<DWORD>((GetRValue(h) << 16) | (GetGValue(h) << 8) | GetBValue(h)));
}

TEST_F(UserTest, AMenuWithoutRoomBelowOpensUpwardOnTheScreen) {
  // An iconic window at the bottom edge: its system menu opens above it,
  // whole, rather than off the screen's foot.
  MenuFixture f;
  ShowWindow(f.w, SW_MINIMIZE);
  pump();
  const int screen_h = GetSystemMetrics(SM_CYSCREEN);
  RECT icon;
  GetWindowRect(f.w, &icon);
  SetWindowPos(f.w, nullptr, 40, screen_h - (icon.bottom - icon.top), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  GetWindowRect(f.w, &icon);
  HMENU sys = GetSystemMenu(f.w, FALSE);
  RECT first{}, last{};
  f.idle = {[&] {
    const int count = GetMenuItemCount(sys);
    GetMenuItemRect(f.w, sys, 0, &first);
    GetMenuItemRect(f.w, sys, static_cast<UINT>(count - 1), &last);
    tap(VK_ESCAPE);
  }};
  plat_inject_click(icon.left + 8, icon.top + (icon.bottom - icon.top) / 2, PLAT_BUTTON_LEFT);
  pump();
  EXPECT_GT(last.bottom - first.top, 50) << "the menu is cut";
  EXPECT_GE(first.top, 0);
  EXPECT_LE(last.bottom, icon.top) << "the menu does not open above the window";
  EXPECT_TRUE(IsIconic(f.w));
}
