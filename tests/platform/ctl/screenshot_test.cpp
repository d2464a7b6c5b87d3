// A window with a menu bar, a push button, an edit and a combo box on a
// private X server, read back from the server as a screenshot (BMP) and
// checked where each part must show. The screenshot stays in the build
// folder (ctl_screenshot.bmp) for a look.
#include <fstream>
#include <iterator>

#include "platform/commctrl.h"
#include "platform/wingdi.h"
#include "tests/platform/user/shot.h"
#include "tests/platform/user/xvfb.h"

using namespace test_user;

namespace {

RECT screen_rect(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  return r;
}

}  // namespace

TEST_F(X11Test, ScreenshotShowsAMenuBarAButtonAnEditAndAComboBox) {
  HWND w = top("Controls", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40, 30, 360, 220);
  HMENU bar = CreateMenu(), file = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, 1, "&Open");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  AppendMenuA(bar, MF_STRING, 2, "&Edit");
  AppendMenuA(bar, MF_STRING, 3, "&Help");
  SetMenu(w, bar);
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  HWND button = CreateWindowExA(0, "Button", "OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 20, 20, 90, 28, w,
                                reinterpret_cast<HMENU>(1), nullptr, nullptr);
  HWND edit = CreateWindowExA(WS_EX_CLIENTEDGE, "Edit", "Hello, world", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 130, 20,
                              190, 24, w, reinterpret_cast<HMENU>(2), nullptr, nullptr);
  HWND combo = CreateWindowExA(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, 130, 70, 190, 150,
                               w, reinterpret_cast<HMENU>(3), nullptr, nullptr);
  for (HWND c : {button, edit, combo}) SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  for (const char *t : {"Red", "Green", "Blue"}) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  SendMessageA(combo, CB_SETCURSEL, 1, 0);
  ShowWindow(w, SW_SHOW);
  UpdateWindow(w);
  // Until the server shows it: the edit's inside is white there.
  RECT shown = screen_rect(edit);
  EXPECT_TRUE(pump_until([&] { return plat_screen_pixel(shown.right - 6, shown.top + 10) == 0xFFFFFFu; }));

  std::string path = std::string(PONTAL_BINARY_DIR) + "/ctl_screenshot.bmp";
  ASSERT_TRUE(plat_write_screen_bmp(path.c_str()));
  Shot shot;
  ASSERT_TRUE(shot.load(path));
  EXPECT_EQ(shot.width, 640);

  // The menu bar: the menu colour with the black text of its titles.
  RECT item;
  ASSERT_TRUE(GetMenuItemRect(w, bar, 0, &item));
  EXPECT_EQ(shot.at(item.right + 100, item.top + 2), GetSysColor(COLOR_MENU));
  EXPECT_GT(shot.count(RGB(0, 0, 0), item), 10);
  RECT client;
  GetClientRect(w, &client);
  POINT origin{0, 0};
  ClientToScreen(w, &origin);
  EXPECT_EQ(item.bottom, origin.y);  // the bar sits right above the client area

  // The button: a default button's black frame, its face and its label.
  RECT b = screen_rect(button);
  EXPECT_EQ(shot.at(b.left, b.top), RGB(0, 0, 0));
  EXPECT_EQ(shot.at(b.left + 4, b.top + 4), GetSysColor(COLOR_BTNFACE));
  EXPECT_GT(shot.count(RGB(0, 0, 0), RECT{b.left + 4, b.top + 4, b.right - 4, b.bottom - 4}), 10);

  // The edit: its sunken edge, white inside, with its text.
  RECT e = screen_rect(edit);
  EXPECT_EQ(shot.at(e.left, e.top), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(shot.at(e.right - 6, e.top + 10), RGB(255, 255, 255));
  EXPECT_GT(shot.count(RGB(0, 0, 0), RECT{e.left + 2, e.top + 2, e.right - 2, e.bottom - 2}), 30);

  // The combo box: its field with the chosen item's text and the arrow of
  // its button.
  RECT c = screen_rect(combo);
  int bw = GetSystemMetrics(SM_CXVSCROLL);
  EXPECT_GT(shot.count(RGB(0, 0, 0), RECT{c.left + 3, c.top + 3, c.right - 3 - bw, c.bottom - 3}), 10);
  RECT arrow{c.right - 2 - bw, c.top + 2, c.right - 2, c.bottom - 2};
  EXPECT_GT(shot.count(RGB(0, 0, 0), arrow), 5);
  EXPECT_GT(shot.count(GetSysColor(COLOR_BTNFACE), arrow), 50);
}
