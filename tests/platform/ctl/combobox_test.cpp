// The COMBOBOX class: its children and heights, the drop-down list opened
// and used with the mouse and the keyboard with the notifications of each
// step, the edit field's notifications, the drop-down list style, the simple
// style, bad indexes and the drawn button.
#include "tests/platform/ctl/fixture.h"

using namespace test_ctl;

namespace {

void fill(HWND cb, std::initializer_list<const char *> items) {
  for (const char *t : items) SendMessageA(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
}

// The visible ComboLBox of the process, or null.
HWND open_list() {
  HWND found = nullptr;
  EnumWindows(
      [](HWND h, LPARAM out) {
        char cls[16];
        GetClassNameA(h, cls, sizeof cls);
        if (std::string(cls) == "ComboLBox" && IsWindowVisible(h)) *reinterpret_cast<HWND *>(out) = h;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

}  // namespace

TEST_F(CtlTest, DropDownComboHasAnEditChildAndTheClosedHeight) {
  HWND cb = make("ComboBox", "", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, 10, 10, 150, 200);
  HWND edit = GetWindow(cb, GW_CHILD);
  ASSERT_NE(edit, nullptr);
  char cls[16];
  GetClassNameA(edit, cls, sizeof cls);
  EXPECT_STREQ(cls, "Edit");
  LRESULT field = SendMessageA(cb, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
  EXPECT_GT(field, 0);
  RECT r;
  GetWindowRect(cb, &r);
  EXPECT_EQ(r.bottom - r.top, field + 6);  // the list's height is kept for when it opens
  RECT dropped;
  SendMessageA(cb, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  EXPECT_EQ(dropped.bottom - dropped.top, 200);
  fill(cb, {"red", "green", "blue"});
  EXPECT_EQ(SendMessageA(cb, CB_SETCURSEL, 1, 0), 1);
  EXPECT_EQ(text_of(cb), "green");
  EXPECT_EQ(text_of(edit), "green");
  EXPECT_EQ(SendMessageA(cb, CB_SETCURSEL, 7, 0), CB_ERR);
  EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(text_of(cb), "");
  char buffer[16];
  EXPECT_EQ(SendMessageA(cb, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(buffer)), 4);
  EXPECT_STREQ(buffer, "blue");
  EXPECT_EQ(SendMessageA(cb, CB_GETLBTEXT, 3, reinterpret_cast<LPARAM>(buffer)), CB_ERR);
  EXPECT_EQ(SendMessageA(cb, CB_GETLBTEXTLEN, static_cast<WPARAM>(-2), 0), CB_ERR);
  EXPECT_EQ(SendMessageA(cb, CB_DELETESTRING, 3, 0), CB_ERR);
  EXPECT_EQ(SendMessageA(cb, CB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("x")), CB_ERR);
  EXPECT_EQ(SendMessageA(cb, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("BLUE")), 2);
  EXPECT_EQ(SendMessageA(cb, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("gr")), 1);
  EXPECT_EQ(text_of(cb), "green");
  SendMessageA(cb, CB_LIMITTEXT, 3, 0);
  SetFocus(edit);
  SendMessageA(cb, CB_SETEDITSEL, 0, MAKELONG(0, -1));
  type("yellow");
  EXPECT_EQ(text_of(cb), "yel");
}

TEST_F(CtlTest, DropDownListOpensBelowAndChoosesWithTheMouse) {
  HWND cb = make("ComboBox", "", CBS_DROPDOWN | WS_VSCROLL, 10, 10, 150, 120);
  fill(cb, {"red", "green", "blue"});
  commands();
  RECT r;
  GetClientRect(cb, &r);
  click(cb, r.right - 6, r.bottom / 2);  // the button
  EXPECT_TRUE(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(commands(), (std::vector<UINT>{CBN_SETFOCUS, CBN_DROPDOWN}));
  HWND list = open_list();
  ASSERT_NE(list, nullptr);
  RECT cr, lr;
  GetWindowRect(cb, &cr);
  GetWindowRect(list, &lr);
  EXPECT_EQ(lr.top, cr.bottom);
  EXPECT_EQ(lr.left, cr.left);
  EXPECT_EQ(GetCapture(), list);
  // Moving over the second item selects it; clicking chooses it.
  int h = static_cast<int>(SendMessageA(cb, CB_GETITEMHEIGHT, 0, 0));
  POINT p = at(list, 20, h + h / 2);
  plat_inject_mouse_move(p.x, p.y);
  pump();
  EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 1);
  plat_inject_click(p.x, p.y, PLAT_BUTTON_LEFT);
  pump();
  EXPECT_FALSE(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_FALSE(IsWindowVisible(list));
  EXPECT_EQ(text_of(cb), "green");
  std::vector<UINT> c = commands();
  std::vector<UINT> combo_codes;
  for (UINT code : c)
    if (code != EN_CHANGE && code != EN_UPDATE) combo_codes.push_back(code);
  EXPECT_EQ(combo_codes, (std::vector<UINT>{CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
  // Opened again, a press outside closes it and keeps what was chosen.
  click(cb, r.right - 6, r.bottom / 2);
  POINT q = at(list, 20, h / 2);
  plat_inject_mouse_move(q.x, q.y);
  pump();
  EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 0);
  commands();
  click(parent_, 300, 250);
  EXPECT_FALSE(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(text_of(cb), "green");
  c = commands();
  EXPECT_NE(std::find(c.begin(), c.end(), static_cast<UINT>(CBN_SELENDCANCEL)), c.end());
  EXPECT_NE(std::find(c.begin(), c.end(), static_cast<UINT>(CBN_CLOSEUP)), c.end());
}

TEST_F(CtlTest, ComboBoxWorksFromTheKeyboard) {
  HWND cb = make("ComboBox", "", CBS_DROPDOWN | WS_VSCROLL, 10, 10, 150, 120);
  fill(cb, {"red", "green", "blue"});
  SetFocus(cb);
  EXPECT_EQ(GetFocus(), GetWindow(cb, GW_CHILD));  // the edit takes it
  commands();
  key(VK_DOWN);
  EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 0);
  key(VK_DOWN);
  EXPECT_EQ(text_of(cb), "green");
  std::vector<UINT> c = commands();
  EXPECT_EQ(std::count(c.begin(), c.end(), static_cast<UINT>(CBN_SELCHANGE)), 2);
  key(VK_F4);
  EXPECT_TRUE(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0));
  key(VK_DOWN);
  key(VK_RETURN);
  EXPECT_FALSE(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(text_of(cb), "blue");
  chord(VK_MENU, VK_DOWN);
  EXPECT_TRUE(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0));
  key(VK_UP);
  key(VK_ESCAPE);  // cancelled: back to what it was
  EXPECT_EQ(text_of(cb), "blue");
  // Typing in the field is reported as an edit of the combo box.
  commands();
  type("x");
  c = commands();
  EXPECT_NE(std::find(c.begin(), c.end(), static_cast<UINT>(CBN_EDITUPDATE)), c.end());
  EXPECT_NE(std::find(c.begin(), c.end(), static_cast<UINT>(CBN_EDITCHANGE)), c.end());
}

TEST_F(CtlTest, DropDownListStyleHasNoEditAndSelectsByLetter) {
  HWND cb = make("ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL, 10, 10, 150, 120);
  EXPECT_EQ(GetWindow(cb, GW_CHILD), nullptr);
  fill(cb, {"alpha", "beta", "gamma", "bravo"});
  click(cb, 20, 5);  // anywhere opens it
  EXPECT_TRUE(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0));
  key(VK_ESCAPE);
  EXPECT_EQ(GetFocus(), cb);
  type("b");
  EXPECT_EQ(text_of(cb), "beta");
  type("b");
  EXPECT_EQ(text_of(cb), "bravo");
  EXPECT_EQ(SendMessageA(cb, CB_GETEDITSEL, 0, 0), CB_ERR);
  EXPECT_EQ(SendMessageA(cb, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("nope")), CB_ERR);
  EXPECT_EQ(SendMessageA(cb, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("gamma")), TRUE);
  EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 2);
  // The focused field is drawn highlighted.
  UpdateWindow(cb);
  EXPECT_EQ(pixel(cb, 6, 8), GetSysColor(COLOR_HIGHLIGHT));
}

TEST_F(CtlTest, SimpleComboShowsItsListAndReportsDoubleClicks) {
  HWND cb = make("ComboBox", "", CBS_SIMPLE, 10, 10, 150, 150);
  fill(cb, {"one", "two", "three"});
  HWND edit = GetWindow(cb, GW_CHILD);
  HWND list = GetWindow(edit, GW_HWNDNEXT);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(IsWindowVisible(list));
  RECT r;
  GetWindowRect(cb, &r);
  EXPECT_EQ(r.bottom - r.top, 150);
  commands();
  int h = static_cast<int>(SendMessageA(cb, CB_GETITEMHEIGHT, 0, 0));
  click(list, 10, 2 * h + h / 2);
  EXPECT_EQ(text_of(cb), "three");
  click(list, 10, 2 * h + h / 2);
  std::vector<UINT> c = commands();
  EXPECT_NE(std::find(c.begin(), c.end(), static_cast<UINT>(CBN_SELCHANGE)), c.end());
  EXPECT_NE(std::find(c.begin(), c.end(), static_cast<UINT>(CBN_DBLCLK)), c.end());
}

TEST_F(CtlTest, ComboBoxDrawsItsButtonArrow) {
  HWND cb = make("ComboBox", "", CBS_DROPDOWN, 10, 10, 150, 120);
  UpdateWindow(cb);
  RECT r;
  GetClientRect(cb, &r);
  int bw = GetSystemMetrics(SM_CXVSCROLL);
  int arrow = 0, face = 0;
  for (int x = r.right - 2 - bw; x < r.right - 2; ++x)
    for (int y = 2; y < r.bottom - 2; ++y) {
      COLORREF c = pixel(cb, x, y);
      arrow += c == RGB(0, 0, 0);
      face += c == GetSysColor(COLOR_BTNFACE);
    }
  EXPECT_GT(arrow, 5);
  EXPECT_GT(face, 50);
}
