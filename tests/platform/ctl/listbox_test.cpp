// The LISTBOX class: items by index and sorted, searches, bad indexes,
// selection by mouse and keys in the three selection modes, owner-drawn
// items and the drawn selection.
#include "tests/platform/ctl/fixture.h"

using namespace test_ctl;

namespace {

std::string item(HWND lb, int i) {
  char buffer[64] = "";
  SendMessageA(lb, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
  return buffer;
}

LRESULT add(HWND lb, const char *text) { return SendMessageA(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)); }

}  // namespace

TEST_F(CtlTest, ListBoxKeepsItemsSortedAndAnswersLbErrForBadIndexes) {
  HWND lb = make("ListBox", "", LBS_SORT | LBS_NOTIFY | WS_VSCROLL, 10, 10, 150, 100);
  for (const char *t : {"pear", "Apple", "fig", "banana"}) add(lb, t);
  EXPECT_EQ(item(lb, 0), "Apple");
  EXPECT_EQ(item(lb, 3), "pear");
  EXPECT_EQ(SendMessageA(lb, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("zz")), 1);  // insert ignores sorting
  EXPECT_EQ(SendMessageA(lb, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("end")), 5);
  EXPECT_EQ(SendMessageA(lb, LB_INSERTSTRING, 99, reinterpret_cast<LPARAM>("x")), LB_ERR);
  EXPECT_EQ(SendMessageA(lb, LB_GETCOUNT, 0, 0), 6);
  EXPECT_EQ(SendMessageA(lb, LB_GETTEXTLEN, 6, 0), LB_ERR);
  EXPECT_EQ(SendMessageA(lb, LB_GETTEXT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("")), LB_ERR);
  EXPECT_EQ(SendMessageA(lb, LB_DELETESTRING, 6, 0), LB_ERR);
  EXPECT_EQ(SendMessageA(lb, LB_DELETESTRING, 5, 0), 5);
  EXPECT_EQ(SendMessageA(lb, LB_GETITEMDATA, 9, 0), LB_ERR);
  EXPECT_EQ(SendMessageA(lb, LB_SETITEMDATA, 2, 1234), TRUE);
  EXPECT_EQ(SendMessageA(lb, LB_GETITEMDATA, 2, 0), 1234);
  // Searches: by prefix or exactly, without regard to case, wrapping round.
  EXPECT_EQ(SendMessageA(lb, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("B")), 2);
  EXPECT_EQ(SendMessageA(lb, LB_FINDSTRING, 3, reinterpret_cast<LPARAM>("apple")), 0);
  EXPECT_EQ(SendMessageA(lb, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("FIG")), 3);
  EXPECT_EQ(SendMessageA(lb, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("fi")), LB_ERR);
  EXPECT_EQ(SendMessageA(lb, LB_SETCURSEL, 3, 0), 3);
  EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(SendMessageA(lb, LB_SETCURSEL, 40, 0), LB_ERR);
  EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(SendMessageA(lb, LB_GETSELCOUNT, 0, 0), LB_ERR);  // not a multiple-selection list
  RECT r;
  EXPECT_EQ(SendMessageA(lb, LB_GETITEMRECT, 77, reinterpret_cast<LPARAM>(&r)), LB_ERR);
  SendMessageA(lb, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessageA(lb, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(CtlTest, ListBoxSelectsWithTheMouseAndKeys) {
  HWND lb = make("ListBox", "", LBS_NOTIFY | WS_VSCROLL, 10, 10, 150, 100);
  for (const char *t : {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine"}) add(lb, t);
  int h = static_cast<int>(SendMessageA(lb, LB_GETITEMHEIGHT, 0, 0));
  ASSERT_GT(h, 0);
  click(lb, 20, h + h / 2);
  EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(commands(), (std::vector<UINT>{LBN_SETFOCUS, LBN_SELCHANGE}));
  click(lb, 20, h + h / 2);  // again within the double-click time
  EXPECT_EQ(commands(), (std::vector<UINT>{LBN_DBLCLK}));
  key(VK_DOWN);
  EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 2);
  key(VK_END);
  EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 8);
  EXPECT_GT(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), 0);  // scrolled to show it
  EXPECT_EQ(GetScrollPos(lb, SB_VERT), SendMessageA(lb, LB_GETTOPINDEX, 0, 0));
  type("f");
  EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 3);  // the next item starting with f
  type("f");
  EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 4);
  EXPECT_EQ(commands(), (std::vector<UINT>{LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE}));
}

TEST_F(CtlTest, ListBoxMultipleAndExtendedSelection) {
  HWND multi = make("ListBox", "", LBS_MULTIPLESEL, 10, 10, 100, 100, 1);
  HWND ext = make("ListBox", "", LBS_EXTENDEDSEL, 150, 10, 100, 100, 2);
  for (HWND lb : {multi, ext})
    for (const char *t : {"a", "b", "c", "d", "e"}) add(lb, t);
  int h = static_cast<int>(SendMessageA(multi, LB_GETITEMHEIGHT, 0, 0));
  click(multi, 10, h / 2);
  plat_clock_advance(1000);
  click(multi, 10, 2 * h + h / 2);
  plat_clock_advance(1000);
  click(multi, 10, h / 2);  // toggles off again
  EXPECT_EQ(SendMessageA(multi, LB_GETSELCOUNT, 0, 0), 1);
  int sel[5];
  EXPECT_EQ(SendMessageA(multi, LB_GETSELITEMS, 5, reinterpret_cast<LPARAM>(sel)), 1);
  EXPECT_EQ(sel[0], 2);
  EXPECT_EQ(SendMessageA(multi, LB_SETSEL, TRUE, static_cast<LPARAM>(-1)), 0);  // all
  EXPECT_EQ(SendMessageA(multi, LB_GETSELCOUNT, 0, 0), 5);
  EXPECT_EQ(SendMessageA(multi, LB_SETSEL, TRUE, 5), LB_ERR);

  click(ext, 10, h / 2);
  POINT p = at(ext, 10, 3 * h + h / 2);
  plat_clock_advance(1000);
  plat_inject_key(VK_SHIFT, TRUE);
  plat_inject_click(p.x, p.y, PLAT_BUTTON_LEFT);
  plat_inject_key(VK_SHIFT, FALSE);
  pump();
  EXPECT_EQ(SendMessageA(ext, LB_GETSELCOUNT, 0, 0), 4);  // a to d
  EXPECT_EQ(SendMessageA(ext, LB_GETSEL, 4, 0), 0);
  EXPECT_EQ(SendMessageA(ext, LB_GETSEL, 9, 0), LB_ERR);
}

TEST_F(CtlTest, OwnerDrawnListBoxIsMeasuredDrawnAndToldOfDeletions) {
  std::vector<UINT> drawn, deleted;
  on(parent_, WM_MEASUREITEM, [&](HWND, WPARAM, LPARAM lp, LRESULT *r) {
    reinterpret_cast<MEASUREITEMSTRUCT *>(lp)->itemHeight = 22;
    *r = TRUE;
    return true;
  });
  on(parent_, WM_DRAWITEM, [&](HWND, WPARAM, LPARAM lp, LRESULT *r) {
    auto *d = reinterpret_cast<DRAWITEMSTRUCT *>(lp);
    EXPECT_EQ(d->CtlType, static_cast<UINT>(ODT_LISTBOX));
    drawn.push_back(d->itemID);
    *r = TRUE;
    return true;
  });
  on(parent_, WM_DELETEITEM, [&](HWND, WPARAM, LPARAM lp, LRESULT *r) {
    deleted.push_back(static_cast<UINT>(reinterpret_cast<DELETEITEMSTRUCT *>(lp)->itemData));
    *r = TRUE;
    return true;
  });
  HWND lb = make("ListBox", "", LBS_OWNERDRAWFIXED, 10, 10, 150, 100);
  EXPECT_EQ(SendMessageA(lb, LB_GETITEMHEIGHT, 0, 0), 22);
  for (LPARAM data : {101, 102, 103}) SendMessageA(lb, LB_ADDSTRING, 0, data);
  EXPECT_EQ(SendMessageA(lb, LB_GETITEMDATA, 1, 0), 102);  // no strings: the value is the item data
  UpdateWindow(lb);
  EXPECT_EQ(drawn, (std::vector<UINT>{0, 1, 2}));
  SendMessageA(lb, LB_DELETESTRING, 0, 0);
  SendMessageA(lb, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(deleted, (std::vector<UINT>{101, 102, 103}));
}

TEST_F(CtlTest, ListBoxDrawsTheSelectedItemHighlighted) {
  HWND lb = make("ListBox", "", 0, 10, 10, 150, 100);
  for (const char *t : {"first", "second"}) add(lb, t);
  SendMessageA(lb, LB_SETCURSEL, 1, 0);
  UpdateWindow(lb);
  int h = static_cast<int>(SendMessageA(lb, LB_GETITEMHEIGHT, 0, 0));
  EXPECT_EQ(pixel(lb, 140, h / 2), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(pixel(lb, 140, h + h / 2), GetSysColor(COLOR_HIGHLIGHT));
  int text = 0;
  for (int x = 2; x < 60; ++x) text += pixel(lb, x, h + h / 2) == GetSysColor(COLOR_HIGHLIGHTTEXT);
  EXPECT_GT(text, 0);
}
