// The BUTTON class driven by injected mouse and keys: clicks and their
// cancellation, Space, check boxes and radio groups, double clicks,
// owner-drawn buttons and the colours and pixels of the drawn ones.
#include "tests/platform/ctl/fixture.h"

using namespace test_ctl;

TEST_F(CtlTest, PushButtonClicksOnReleaseOverItOnly) {
  HWND b = make("Button", "OK", BS_PUSHBUTTON, 10, 10, 80, 24);
  click(b, 40, 12);
  EXPECT_EQ(commands(), (std::vector<UINT>{BN_CLICKED}));
  EXPECT_EQ(GetFocus(), b);
  // Pressed, moved off and released elsewhere: no click.
  POINT in = at(b, 40, 12), out = at(b, 200, 12);
  plat_inject_mouse_move(in.x, in.y);
  plat_inject_button(PLAT_BUTTON_LEFT, TRUE);
  pump();
  EXPECT_EQ(GetCapture(), b);
  EXPECT_TRUE(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  plat_inject_mouse_move(out.x, out.y);
  pump();
  EXPECT_FALSE(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
  pump();
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_TRUE(commands().empty());
  // Space pushes, its release clicks.
  plat_inject_key(VK_SPACE, TRUE);
  pump();
  EXPECT_TRUE(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  plat_inject_key(VK_SPACE, FALSE);
  pump();
  EXPECT_EQ(commands(), (std::vector<UINT>{BN_CLICKED}));
  // BM_CLICK clicks; a disabled button takes no click.
  SendMessageA(b, BM_CLICK, 0, 0);
  EXPECT_EQ(commands(), (std::vector<UINT>{BN_CLICKED}));
  EnableWindow(b, FALSE);
  click(b, 40, 12);
  SendMessageA(b, BM_CLICK, 0, 0);
  EXPECT_TRUE(commands().empty());
}

TEST_F(CtlTest, CheckBoxesAndRadioGroupsKeepTheirChecks) {
  HWND autocheck = make("Button", "Auto", BS_AUTOCHECKBOX, 10, 10, 100, 20, 1);
  HWND plain = make("Button", "Plain", BS_CHECKBOX, 10, 35, 100, 20, 2);
  HWND tri = make("Button", "Three", BS_AUTO3STATE, 10, 60, 100, 20, 3);
  click(autocheck, 5, 10);
  EXPECT_EQ(SendMessageA(autocheck, BM_GETCHECK, 0, 0), BST_CHECKED);
  click(autocheck, 5, 10);
  EXPECT_EQ(SendMessageA(autocheck, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  click(plain, 5, 10);
  EXPECT_EQ(SendMessageA(plain, BM_GETCHECK, 0, 0), BST_UNCHECKED);  // the parent decides
  EXPECT_EQ(commands(), (std::vector<UINT>{BN_CLICKED, BN_CLICKED, BN_CLICKED}));
  std::vector<LRESULT> cycle;
  for (int i = 0; i < 3; ++i) {
    click(tri, 5, 10);
    cycle.push_back(SendMessageA(tri, BM_GETCHECK, 0, 0));
  }
  EXPECT_EQ(cycle, (std::vector<LRESULT>{BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}));
  SendMessageA(plain, BM_SETCHECK, BST_INDETERMINATE, 0);  // not a three-state box
  EXPECT_EQ(SendMessageA(plain, BM_GETCHECK, 0, 0), BST_CHECKED);

  // Two groups of automatic radio buttons; clicking one unchecks only its
  // own group.
  HWND a1 = make("Button", "A1", BS_AUTORADIOBUTTON | WS_GROUP, 150, 10, 80, 20, 11);
  HWND a2 = make("Button", "A2", BS_AUTORADIOBUTTON, 150, 35, 80, 20, 12);
  HWND b1 = make("Button", "B1", BS_AUTORADIOBUTTON | WS_GROUP, 150, 60, 80, 20, 13);
  HWND b2 = make("Button", "B2", BS_AUTORADIOBUTTON, 150, 85, 80, 20, 14);
  click(a1, 5, 10);
  click(b2, 5, 10);
  click(a2, 5, 10);
  EXPECT_EQ(SendMessageA(a1, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageA(a2, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageA(b1, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageA(b2, BM_GETCHECK, 0, 0), BST_CHECKED);
  // A plain radio button only reports the click.
  HWND r = make("Button", "R", BS_RADIOBUTTON | WS_GROUP, 150, 110, 80, 20, 15);
  click(r, 5, 10);
  EXPECT_EQ(SendMessageA(r, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageA(autocheck, BM_GETSTATE, 0, 0) & 3, static_cast<LRESULT>(BST_UNCHECKED));
}

TEST_F(CtlTest, DoubleClicksByButtonType) {
  struct Case {
    DWORD style;
    std::vector<UINT> codes;
  };
  const Case cases[] = {
      {BS_PUSHBUTTON, {BN_CLICKED, BN_CLICKED}},
      {BS_PUSHBUTTON | BS_NOTIFY, {BN_CLICKED, BN_DOUBLECLICKED}},
      {BS_RADIOBUTTON, {BN_CLICKED, BN_DOUBLECLICKED}},
      {BS_OWNERDRAW, {BN_CLICKED, BN_DOUBLECLICKED}},
      {BS_AUTOCHECKBOX, {BN_CLICKED, BN_CLICKED}},
  };
  int y = 10;
  for (const Case &c : cases) {
    HWND b = make("Button", "D", c.style, 10, y, 80, 20);
    y += 25;
    commands();
    POINT p = at(b, 10, 10);
    plat_inject_click(p.x, p.y, PLAT_BUTTON_LEFT);
    plat_inject_click(p.x, p.y, PLAT_BUTTON_LEFT);
    pump();
    std::vector<UINT> got;
    for (UINT code : commands())
      if (code == BN_CLICKED || code == BN_DOUBLECLICKED) got.push_back(code);
    EXPECT_EQ(got, c.codes) << std::hex << c.style;
    plat_clock_advance(1000);
  }
}

TEST_F(CtlTest, OwnerDrawnButtonIsDrawnByItsParentOnEveryChange) {
  std::vector<DRAWITEMSTRUCT> draws;
  on(parent_, WM_DRAWITEM, [&](HWND, WPARAM, LPARAM lp, LRESULT *r) {
    auto *d = reinterpret_cast<DRAWITEMSTRUCT *>(lp);
    draws.push_back(*d);
    FillRect(d->hDC, &d->rcItem, static_cast<HBRUSH>(GetStockObject((d->itemState & ODS_SELECTED) ? BLACK_BRUSH : WHITE_BRUSH)));
    *r = TRUE;
    return true;
  });
  HWND b = make("Button", "", BS_OWNERDRAW, 10, 10, 60, 30, 77);
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(draws.back().CtlType, static_cast<UINT>(ODT_BUTTON));
  EXPECT_EQ(draws.back().CtlID, 77u);
  EXPECT_EQ(draws.back().hwndItem, b);
  EXPECT_EQ(draws.back().itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
  EXPECT_EQ(draws.back().rcItem.right, 60);
  EXPECT_EQ(pixel(b, 30, 15), RGB(255, 255, 255));
  draws.clear();
  POINT p = at(b, 30, 15);
  plat_inject_mouse_move(p.x, p.y);
  plat_inject_button(PLAT_BUTTON_LEFT, TRUE);
  pump();
  ASSERT_FALSE(draws.empty());
  bool selected = false, focus = false;
  for (const DRAWITEMSTRUCT &d : draws) {
    selected |= d.itemAction == ODA_SELECT && (d.itemState & ODS_SELECTED);
    focus |= d.itemAction == ODA_FOCUS && (d.itemState & ODS_FOCUS);
  }
  EXPECT_TRUE(selected);
  EXPECT_TRUE(focus);
  EXPECT_EQ(pixel(b, 30, 15), RGB(0, 0, 0));  // drawn pushed by the parent
  draws.clear();
  plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
  pump();
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(draws.back().itemAction, static_cast<UINT>(ODA_SELECT));
  EXPECT_FALSE(draws.back().itemState & ODS_SELECTED);
  EXPECT_EQ(pixel(b, 30, 15), RGB(255, 255, 255));
  draws.clear();
  EnableWindow(b, FALSE);
  UpdateWindow(b);
  ASSERT_FALSE(draws.empty());
  EXPECT_TRUE(draws.back().itemState & ODS_DISABLED);
}

TEST_F(CtlTest, ButtonsAskTheirParentForColoursAndPaintWithThem) {
  std::vector<std::pair<UINT, HWND>> asked;
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  for (UINT m : {WM_CTLCOLORBTN, WM_CTLCOLORSTATIC})
    on(parent_, m, [&, m](HWND, WPARAM, LPARAM lp, LRESULT *r) {
      asked.push_back({m, reinterpret_cast<HWND>(lp)});
      *r = m == WM_CTLCOLORSTATIC ? reinterpret_cast<LRESULT>(red) : 0;
      return m == WM_CTLCOLORSTATIC;
    });
  HWND push = make("Button", "Push", BS_PUSHBUTTON, 10, 10, 80, 24, 1);
  HWND check = make("Button", "Check", BS_AUTOCHECKBOX, 10, 50, 100, 20, 2);
  HWND group = make("Button", "Group", BS_GROUPBOX, 150, 10, 120, 80, 3);
  UpdateWindow(parent_);
  auto asked_for = [&](UINT m, HWND h) {
    for (auto &a : asked)
      if (a.first == m && a.second == h) return true;
    return false;
  };
  EXPECT_TRUE(asked_for(WM_CTLCOLORBTN, push));
  EXPECT_TRUE(asked_for(WM_CTLCOLORSTATIC, check));
  EXPECT_TRUE(asked_for(WM_CTLCOLORSTATIC, group));
  // The check box's background is the parent's brush; the push button keeps
  // the face colour.
  EXPECT_EQ(pixel(check, 99, 1), RGB(255, 0, 0));
  EXPECT_EQ(pixel(push, 10, 4), GetSysColor(COLOR_BTNFACE));
  // A group box lets clicks through: it never takes the focus.
  click(group, 60, 40);
  EXPECT_NE(GetFocus(), group);
}

TEST_F(CtlTest, DrawnButtonsShowTheirStateInPixels) {
  HWND push = make("Button", "", BS_PUSHBUTTON, 10, 10, 60, 30, 1);
  UpdateWindow(push);
  // The raised frame: highlight at the top left, dark shadow at the bottom right.
  EXPECT_EQ(pixel(push, 0, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(pixel(push, 59, 29), GetSysColor(COLOR_3DDKSHADOW));
  SendMessageA(push, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  UpdateWindow(push);
  EXPECT_EQ(pixel(push, 0, 0), RGB(0, 0, 0));  // the default button's black frame
  SendMessageA(push, BM_SETSTATE, TRUE, 0);
  EXPECT_EQ(pixel(push, 1, 1), GetSysColor(COLOR_BTNSHADOW));  // pushed: a flat shadow frame

  HWND check = make("Button", "", BS_AUTOCHECKBOX, 10, 60, 40, 20, 2);
  UpdateWindow(check);
  int box = GetSystemMetrics(SM_CXMENUCHECK);
  int top = (20 - box) / 2;
  // The check mark: text-coloured pixels inside the box's white square.
  auto marks = [&] {
    int n = 0;
    for (int y = top + 2; y < top + box - 2; ++y)
      for (int x = 2; x < box - 2; ++x) n += pixel(check, x, y) == GetSysColor(COLOR_WINDOWTEXT);
    return n;
  };
  EXPECT_EQ(pixel(check, box / 2, top + 2), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(marks(), 0);
  SendMessageA(check, BM_SETCHECK, BST_CHECKED, 0);
  UpdateWindow(check);
  EXPECT_GT(marks(), 6);
}
