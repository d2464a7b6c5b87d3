// Enabling and focus traversal: Tab and Shift+Tab along a window's tab
// order, the arrow keys in radio groups, enabling containers, moving the
// focus off a disabled control and giving it back on re-activation. Keys
// are injected one at a time and pumped through the event loop's
// dispatcher.
#include "pontal/win32/w32focus.h"

#include <gtest/gtest.h>

#include "pontal/win32/w32tbut.h"
#include "pontal/win32/wgtapply.h"
#include "tests/pontal/win32/w32ents.h"

namespace {

using w32ents::Key;
using w32ents::Press;
using w32ents::Pump;
using w32ents::Rec;

class FocusTest : public w32ents::EntWinTest {
 protected:
  void SetUp() override {
    EntWinTest::SetUp();
    win = WindowEnt();
    top = MakeWindow(win, 100, 100, 400, 300);
  }
  void Show() {
    TabOrder(win);
    ShowWindow(top, SW_SHOW);
    UpdateWindow(top);
    Pump();
  }
  HWND Button(const char *label, int row, int32_t style = UIP_TBUT_PUSH, Entno parent = 0, HWND in = nullptr) {
    return NewButton(win, parent != 0 ? parent : win, in != nullptr ? in : top, RECT{10, row * 25, 110, row * 25 + 22},
                     label, style);
  }
  HWND Edit(uint16_t options, int row) {
    const Entno e = Control(KIND_TEXTEDIT, win, win);
    KindRecord<TextEditRec>(Rec(e))->options = options;
    return MakeStandIn(e, UIP_WI_TEDIT, top, RECT{120, row * 25, 220, row * 25 + 22});
  }
  static void Tab(bool backward = false) {
    if (backward) Key(VK_SHIFT, true);
    Press(VK_TAB);
    if (backward) Key(VK_SHIFT, false);
  }
  Entno win = 0;
  HWND top = nullptr;
};

TEST_F(FocusTest, TabSkipsWhatCannotTakeTheFocusAndWrapsOnceEachWay) {
  HWND first = Button("First", 0);
  Entno areaEnt = Control(KIND_TEXTAREA, win, win);
  MakeTArea(areaEnt, top, {10, 25, 110, 47}, "Area");
  Edit(2, 2);  // read-only
  HWND unchecked = Button("Off", 3, UIP_TBUT_RADIO);
  HWND disabled = Button("Disabled", 4);
  HWND hidden = Button("Hidden", 5);
  HWND checked = Button("On", 6, UIP_TBUT_RADIO);
  HWND writable = Edit(0, 7);
  HWND last = Button("Last", 8);
  EnableWindow(disabled, FALSE);
  ShowWindow(hidden, SW_HIDE);
  Rec(static_cast<Entno>(UIP_win32_win_info(hidden)->slot))->std.visibility = 1;
  UIP_win32_SetRadio(checked, 1);
  Show();
  EXPECT_EQ(SendMessageA(unchecked, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  UIP_win32_GiveFocus(first);
  Pump();
  ASSERT_EQ(GetFocus(), first);
  const HWND forward[] = {checked, writable, last, first, checked};
  for (HWND expected : forward) {
    Tab();
    EXPECT_EQ(GetFocus(), expected);
  }
  const HWND backward[] = {first, last, writable, checked, first};
  for (HWND expected : backward) {
    Tab(true);
    EXPECT_EQ(GetFocus(), expected);
  }
}

TEST_F(FocusTest, TabLeavesTheFocusOnALoneCandidate) {
  HWND only = Button("Only", 0);
  const Entno areaEnt = Control(KIND_TEXTAREA, win, win);
  MakeTArea(areaEnt, top, {10, 30, 110, 50}, "Area");
  Show();
  UIP_win32_GiveFocus(only);
  Pump();
  Tab();
  EXPECT_EQ(GetFocus(), only);
  Tab(true);
  EXPECT_EQ(GetFocus(), only);
}

TEST_F(FocusTest, TabFromTheWindowItselfGoesToTheFirstOrLastControl) {
  HWND first = Button("First", 0);
  HWND last = Button("Last", 1);
  Show();
  EXPECT_EQ(UIP_win32_FindNextFocusable(UIP_win32_win_info(top), 1), first);
  EXPECT_EQ(UIP_win32_FindNextFocusable(UIP_win32_win_info(top), 0), last);
  EXPECT_EQ(UIP_win32_FindNextFocusable(nullptr, 1), nullptr);
}

TEST_F(FocusTest, ArrowsSwitchRadiosOnAndStopAtAnotherParent) {
  const Entno left = Control(KIND_PANEL, win, win);
  const Entno right = Control(KIND_PANEL, win, win);
  HWND lp = MakePanel(left, top, {0, 0, 200, 300});
  HWND rp = MakePanel(right, top, {200, 0, 400, 300});
  HWND one = Button("One", 0, UIP_TBUT_RADIO, left, lp);
  Button("Push", 1, UIP_TBUT_PUSH, left, lp);
  HWND two = Button("Two", 2, UIP_TBUT_RADIO, left, lp);
  HWND three = Button("Three", 0, UIP_TBUT_RADIO, right, rp);
  Show();
  UIP_win32_SetRadio(one, 1);
  UIP_win32_SetRadio(three, 1);
  UIP_win32_GiveFocus(one);
  Pump();
  Press(VK_RIGHT);
  EXPECT_EQ(GetFocus(), two);
  EXPECT_EQ(SendMessageA(two, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageA(one, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageA(three, BM_GETCHECK, 0, 0), BST_CHECKED);
  Press(VK_DOWN);  // the next element has another parent: no wrap, no move
  EXPECT_EQ(GetFocus(), two);
  EXPECT_EQ(SendMessageA(two, BM_GETCHECK, 0, 0), BST_CHECKED);
  Press(VK_UP);
  EXPECT_EQ(GetFocus(), one);
  EXPECT_EQ(SendMessageA(one, BM_GETCHECK, 0, 0), BST_CHECKED);
  Press(VK_LEFT);  // the start of the order
  EXPECT_EQ(GetFocus(), one);
}

TEST_F(FocusTest, AReEnabledPanelKeepsItsSelfDisabledControl) {
  const Entno p = Control(KIND_PANEL, win, win);
  HWND panel = MakePanel(p, top, {0, 0, 200, 200});
  HWND a = Button("A", 0, UIP_TBUT_PUSH, p, panel);
  HWND b = Button("B", 1, UIP_TBUT_PUSH, p, panel);
  Show();
  EXPECT_EQ(UIP_win32_SetEnabled(b, 0), 1);
  EXPECT_EQ(UIP_win32_SetEnabled(panel, 0), 1);
  EXPECT_FALSE(IsWindowEnabled(panel));
  EXPECT_FALSE(IsWindowEnabled(a));
  EXPECT_FALSE(IsWindowEnabled(b));
  EXPECT_EQ(UIP_win32_SetEnabled(panel, 1), 1);
  EXPECT_TRUE(IsWindowEnabled(a));
  EXPECT_FALSE(IsWindowEnabled(b));
  EXPECT_EQ(UIP_win32_SetEnabled(b, 1), 1);
  EXPECT_TRUE(IsWindowEnabled(b));
  EXPECT_EQ(UIP_win32_SetEnabled(nullptr, 1), 0);
}

TEST_F(FocusTest, DisablingTheFocusedButtonMovesTheFocusButDisablingTheWindowDoesNot) {
  HWND a = Button("A", 0);
  HWND b = Button("B", 1);
  Show();
  UIP_win32_GiveFocus(a);
  Pump();
  UIP_win32_SetEnabled(a, 0);
  EXPECT_EQ(GetFocus(), b);
  // The toolkit leaves the focus alone (the system drops it from a disabled
  // window's subtree).
  UIP_win32_SetEnabled(top, 0);
  EXPECT_TRUE(GetFocus() == b || GetFocus() == nullptr);
  EXPECT_FALSE(IsWindowEnabled(b));
  UIP_win32_SetEnabled(top, 1);
  EXPECT_TRUE(IsWindowEnabled(b));
  EXPECT_FALSE(IsWindowEnabled(a));  // disabled on its own
}

TEST_F(FocusTest, ReActivationGivesTheFocusBackToTheRememberedControl) {
  Button("A", 0);
  HWND b = Button("B", 1);
  Show();
  UIP_win32_GiveFocus(b);
  Pump();
  const Entno otherEnt = WindowEnt();
  HWND other = ShownWindow(otherEnt, 600, 100);
  ASSERT_EQ(GetActiveWindow(), other);
  EXPECT_EQ(UIP_win32_ActivateWindow(top), 0);
  Pump();
  EXPECT_EQ(GetActiveWindow(), top);
  EXPECT_EQ(GetFocus(), b);
  // Without a remembered control the first focusable one takes it.
  UIP_win32_ActivateWindow(other);
  Pump();
  EXPECT_EQ(UIP_win32_ClearSavedFocus(top), 0);
  UIP_win32_ActivateWindow(top);
  Pump();
  EXPECT_EQ(GetFocus(), UIP_win32_FindNextFocusable(UIP_win32_win_info(top), 1));
  EXPECT_EQ(UIP_win32_ClearSavedFocus(nullptr), -1);
}

TEST_F(FocusTest, FocusWindowRemembersTheControlThatIsToGetTheFocus) {
  Button("A", 0);
  HWND b = Button("B", 1);
  Show();
  SetFocus(nullptr);
  EXPECT_EQ(UIP_win32_FocusWindow(top, b), 0);
  Pump();
  EXPECT_EQ(GetFocus(), b);
  EXPECT_EQ(UIP_win32_WindowExtOf(UIP_win32_win_info(top))->focusCtl, b);
  EXPECT_EQ(UIP_win32_FocusWindow(nullptr, b), -1);
}

// Who may take the focus, as a table.
TEST_F(FocusTest, TheFocusRuleByKindAndState) {
  HWND push = Button("Push", 0);
  HWND radioOff = Button("Off", 1, UIP_TBUT_RADIO);
  HWND radioOn = Button("On", 2, UIP_TBUT_RADIO);
  HWND readOnly = Edit(2, 3);
  HWND writable = Edit(0, 4);
  // A read-only text whose edit is a tab stop (a text read by keyboard).
  HWND readOnlyStop = Edit(2, 5);
  CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_READONLY | ES_MULTILINE, 0, 0, 100, 22,
                  readOnlyStop, nullptr, nullptr, nullptr);
  const Entno areaEnt = Control(KIND_TEXTAREA, win, win);
  HWND area = MakeTArea(areaEnt, top, {10, 150, 110, 170}, "Area");
  HWND disabled = Button("Disabled", 7);
  HWND hidden = Button("Hidden", 8);
  const Entno listEnt = Control(KIND_LISTBOX, win, win);
  HWND list = MakeStandIn(listEnt, UIP_WI_LBOX, top, {250, 0, 350, 100});
  Show();
  UIP_win32_SetRadio(radioOn, 1);
  EnableWindow(disabled, FALSE);
  Rec(static_cast<Entno>(UIP_win32_win_info(hidden)->slot))->std.visibility = 1;
  const struct {
    HWND window;
    int32_t can;
  } cases[] = {{push, 1},     {radioOff, 0}, {radioOn, 1}, {readOnly, 0}, {readOnlyStop, 1}, {writable, 1},
               {area, 0},     {disabled, 0}, {hidden, 0},  {list, 0},     {nullptr, 0},      {top, 1}};
  for (const auto &c : cases) EXPECT_EQ(UIP_win32_CanTakeFocus(c.window), c.can) << c.window;
  // A control inside a hidden panel is hidden too.
  const Entno p = Control(KIND_PANEL, win, win);
  HWND panel = MakePanel(p, top, {200, 150, 400, 300});
  HWND inner = Button("Inner", 0, UIP_TBUT_PUSH, p, panel);
  Rec(p)->std.visibility = 1;
  EXPECT_EQ(UIP_win32_CanTakeFocus(inner), 0);
}

TEST_F(FocusTest, RadioQueries) {
  HWND push = Button("Push", 0);
  HWND radio = Button("Radio", 1, UIP_TBUT_RADIO);
  Show();
  EXPECT_EQ(UIP_win32_IsRadio(radio), 1);
  EXPECT_EQ(UIP_win32_IsRadio(push), 0);
  EXPECT_EQ(UIP_win32_IsRadioChecked(radio), 0);
  UIP_win32_SetRadio(radio, 1);
  EXPECT_EQ(UIP_win32_IsRadioChecked(radio), BST_CHECKED);
  EXPECT_EQ(UIP_win32_IsActiveRadio(radio), 1);
  EnableWindow(radio, FALSE);
  EXPECT_EQ(UIP_win32_IsActiveRadio(radio), 0);
  EXPECT_EQ(UIP_win32_IsRadioChecked(push), 0);
}

}  // namespace

namespace {

// The enabled-state applier: which kinds follow the enabled word, and what
// it leaves alone.
TEST_F(FocusTest, TheEnabledApplierFollowsTheEnabledWordOfItsKinds) {
  const Entno p = Control(KIND_PANEL, win, win);
  HWND panel = MakePanel(p, top, {0, 0, 200, 200});
  Entno inner = 0;
  HWND button = NewButton(win, p, panel, {10, 10, 90, 30}, "B", UIP_TBUT_PUSH, &inner);
  const Entno tab = Control(KIND_PROPERTYPAGETAB, win, win);
  HWND tabWindow = MakeStandIn(tab, UIP_WI_PTAB, top, {200, 0, 260, 20});
  Show();
  Rec(p)->std.enabled = 0;
  EXPECT_EQ(SetEnabledResource(1, p), 0);
  EXPECT_FALSE(IsWindowEnabled(panel));
  EXPECT_FALSE(IsWindowEnabled(button));
  Rec(p)->std.enabled = 2;  // neither value: nothing
  SetEnabledResource(1, p);
  EXPECT_FALSE(IsWindowEnabled(panel));
  Rec(p)->std.enabled = 1;
  SetEnabledResource(1, p);
  EXPECT_TRUE(IsWindowEnabled(button));
  Rec(tab)->std.enabled = 0;  // tabs are not enabled or disabled here
  SetEnabledResource(1, tab);
  EXPECT_TRUE(IsWindowEnabled(tabWindow));
  // Without a native window, or without an entity, nothing happens.
  const Entno loose = Control(KIND_TEXTBUTTON, win, win);
  Rec(loose)->std.enabled = 0;
  EXPECT_EQ(SetEnabledResource(1, loose), 0);
  EXPECT_EQ(SetEnabledResource(1, 0), 0);
}

TEST_F(FocusTest, MdiChildrenAreActivatedThroughTheirClientAndLeftAloneByActivation) {
  const Entno frameEnt = WindowEnt(0);
  HWND frame = MakeWindow(frameEnt, 10, 10, 400, 300);
  ShowWindow(frame, SW_SHOW);
  const Entno aEnt = WindowEnt(2, frameEnt);
  const Entno bEnt = WindowEnt(2, frameEnt);
  HWND a = MakeWindow(aEnt, 0, 0, 150, 100, frame);
  HWND b = MakeWindow(bEnt, 40, 40, 150, 100, frame);
  for (HWND c : {a, b}) ShowWindow(c, SW_SHOW);
  Pump();
  HWND client = GetParent(a);
  EXPECT_EQ(UIP_win32_GiveFocus(a), 0);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)), a);
  EXPECT_EQ(UIP_win32_FocusWindow(b, nullptr), 0);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)), b);
  // Activation leaves MDI children to their client.
  w32test::hook_log().calls.clear();
  EXPECT_EQ(UIP_win32_ActivateWindow(a), 0);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)), b);
  EXPECT_TRUE(w32test::phases_of(a, WM_ACTIVATE).empty());
  EXPECT_EQ(UIP_win32_ActivateWindow(nullptr), -1);
}

}  // namespace
