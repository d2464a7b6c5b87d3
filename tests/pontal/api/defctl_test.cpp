// The notify procedures of the controls and the relays: text buttons and
// radio groups, QV menu items and toggle pairs, programmatic activation,
// Return in text edits and choice boxes, choice-box selections and spin
// steps, list-box notifications, scroll bars, sliders, the cell editor's
// request and the relays of tree views, toolbars, splitters, help and enter
// and leave.
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>

#include "pontal/api/uievent.h"
#include "pontal/uierror.h"
#include "pontal/win32/w32sbar.h"
#include "pontal/win32/w32tedit.h"
#include "tests/pontal/api/nfytest.h"

namespace {

using nfytest::Call;
using nfytest::CallsOf;
using nfytest::kEnv;
using nfytest::log;
using nfytest::Pump;
using nfytest::Sequence;
using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;

class DefCtl : public nfytest::NfyTest {
 protected:
  void SetUp() override {
    NfyTest::SetUp();
    win_ = WindowEnt();
    hwin_ = MakeWindow(win_);
  }

  Entno win_ = 0;
  HWND hwin_ = nullptr;
};

// ---- Text buttons

TEST_F(DefCtl, ARadioButtonsActivationClearsTheOtherRadioButtonsOfItsParent) {
  Entno radios[3];
  HWND hradios[3];
  for (int i = 0; i < 3; ++i) {
    radios[i] = Control(KIND_TEXTBUTTON, win_, win_);
    KindRecord<TextButtonRec>(Rec(radios[i]))->mode = 2;
    hradios[i] = MakeButton(radios[i], hwin_, {10, 10 + 30 * i, 100, 35 + 30 * i}, "R", UIP_TBUT_RADIO);
    Rec(radios[i])->flags |= 1;
  }
  const Entno push = Control(KIND_TEXTBUTTON, win_, win_);
  Rec(push)->flags |= 1;  // not a radio button: left alone
  Listen(radios[1], 1);
  SendMessageA(hradios[1], UIP_WM_BUTTON_COMMAND, 0, 0);
  EXPECT_EQ(Rec(radios[0])->flags & 1, 0);
  EXPECT_EQ(Rec(radios[1])->flags & 1, 1);
  EXPECT_EQ(Rec(radios[2])->flags & 1, 0);
  EXPECT_EQ(Rec(push)->flags & 1, 1);
  ASSERT_EQ(CallsOf(1).size(), 1u);
  EXPECT_EQ(CallsOf(1)[0].w(UI_EVW_TYPE), static_cast<uintptr_t>(UI_EV_ACTIVATE));
}

TEST_F(DefCtl, SendObjectActivateActivatesEnabledButtonsAndCheckedMenuItemsOnly) {
  const Entno on = Control(KIND_TEXTBUTTON, win_, win_);
  MakeButton(on, hwin_);
  const Entno off = Control(KIND_TEXTBUTTON, win_, win_);
  EnableWindow(MakeButton(off, hwin_, {10, 50, 90, 80}), FALSE);
  const Entno item = Control(KIND_MENUITEM, 0, win_);
  Rec(item)->std.enabled = 1;
  const Entno unchecked = Control(KIND_MENUITEM, 0, win_);
  Rec(unchecked)->std.enabled = 1;
  KindRecord<MenuItemRec>(Rec(item))->checkState = 1;
  for (Entno e : {on, off, item, unchecked}) Listen(e, 1);
  for (Entno e : {on, off, item, unchecked}) EXPECT_EQ(UI_uiapi_SendObjectActivate(e), 0);
  EXPECT_TRUE(log().calls.empty());  // posted: nothing before the loop runs
  Pump();
  EXPECT_EQ(Sequence(), (Pairs{{on, 1}, {item, 1}}));
  UIT_error_ClearErrors();
  EXPECT_EQ(UI_uiapi_SendObjectActivate(0), -1);
  const auto errors = dbtest::Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(dbtest::IsErrorText(errors[0].second, "uievent", "0"));
}

// ---- QV menu items

class QVItems : public DefCtl {
 protected:
  void SetUp() override {
    DefCtl::SetUp();
    sys_ = Control(KIND_QVSYSBLOCK, 0, 0);
    Rec(sys_)->objectId = 71;
    group_ = Control(KIND_QVMENUGROUP, sys_, 0);
    Rec(group_)->objectId = 72;
    menu_ = Control(KIND_QVMENU, group_, 0);
    Rec(menu_)->objectId = 73;
    Menu()->value = 500;
    area_ = Control(KIND_QVMENUAREA, win_, win_);
    for (int i = 0; i < 2; ++i) {
      items_[i] = Control(KIND_QVMENUITEM, menu_, win_);
      Rec(items_[i])->objectId = 80 + i;
      auto *item = KindRecord<QVMenuItemRec>(Rec(items_[i]));
      item->value = 600 + i;
      item->areaLink = area_;
      hitems_[i] = MakeButton(items_[i], hwin_, {10 + 90 * i, 10, 90 + 90 * i, 40});
    }
    Menu()->firstItem = items_[0];
    Menu()->itemCount = 2;
    Rec(items_[0])->next = items_[1];
    Listen(area_, 1);
  }

  QVMenuRec *Menu() { return KindRecord<QVMenuRec>(Rec(menu_)); }

  Entno sys_ = 0, group_ = 0, menu_ = 0, area_ = 0, items_[2] = {0, 0};
  HWND hitems_[2] = {nullptr, nullptr};
};

TEST_F(QVItems, ATogglePairReportsAndShowsTheOtherItem) {
  Menu()->type = 2;
  Rec(items_[1])->std.visibility = 1;  // the pair shows its first item
  const uint32_t queued = UIP_QueuedEventCount();
  SendMessageA(hitems_[0], UIP_WM_BUTTON_COMMAND, 0, 0);
  ASSERT_EQ(log().calls.size(), 1u);
  const Call &first = log().calls[0];
  EXPECT_EQ(first.object, items_[0]);
  EXPECT_EQ(first.w(UI_EVW_RETURN_MASK), 32u);
  EXPECT_EQ(first.w(UI_EVW_TYPE), static_cast<uintptr_t>(UI_EV_ACTIVATE));
  const uintptr_t expected[] = {area_, 71, 72, 73, 81, 500, 601};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(first.w(UI_EVW_QV_ITEM + i), expected[i]) << i;
  EXPECT_EQ(Rec(items_[0])->std.visibility, 1);
  EXPECT_EQ(Rec(items_[1])->std.visibility, 0);
  EXPECT_EQ(UIP_QueuedEventCount(), queued + 1);  // word 0 = 32 queues a copy
  // The shown item brings the first one back.
  SendMessageA(hitems_[1], UIP_WM_BUTTON_COMMAND, 0, 0);
  ASSERT_EQ(log().calls.size(), 2u);
  EXPECT_EQ(log().calls[1].object, items_[1]);
  EXPECT_EQ(log().calls[1].w(UI_EVW_QV_ITEM + 4), 80u);
  EXPECT_EQ(log().calls[1].w(UI_EVW_QV_ITEM + 6), 600u);
  EXPECT_EQ(Rec(items_[0])->std.visibility, 0);
  EXPECT_EQ(Rec(items_[1])->std.visibility, 1);
  EXPECT_EQ(UIP_win32_TButGetState(hitems_[0]), 1);
}

TEST_F(QVItems, OtherStylesSelectTheItemAndReportItself) {
  for (uint32_t style : {0u, 1u, 7u}) {
    log().calls.clear();
    Menu()->type = style;
    Rec(items_[1])->flags &= static_cast<uint8_t>(~1u);
    SendMessageA(hitems_[1], UIP_WM_BUTTON_COMMAND, 0, 0);
    ASSERT_EQ(log().calls.size(), 1u) << style;
    EXPECT_EQ(log().calls[0].w(UI_EVW_QV_ITEM + 4), 81u) << style;
    EXPECT_EQ(Rec(items_[1])->flags & 1, style <= 1 ? 1 : 0) << style;
    EXPECT_EQ(Rec(items_[1])->std.visibility, 0) << style;
  }
}

TEST_F(QVItems, AnItemWhoseAreaHasNoHandlerFiresNothing) {
  UI_uiapi_UnregisterEventHandler(area_, 1, nfytest::Recorder);
  Menu()->type = 2;
  SendMessageA(hitems_[0], UIP_WM_BUTTON_COMMAND, 0, 0);
  EXPECT_TRUE(log().calls.empty());
  EXPECT_EQ(Rec(items_[0])->std.visibility, 0);
}

// ---- Return in text edits and choice boxes

TEST_F(DefCtl, ReturnInATextEditActivatesWithItsTextAndTakesTheAnswerBack) {
  const Entno edit = Control(KIND_TEXTEDIT, win_, win_);
  const uint32_t data[2] = {edit, kEnv};
  HWND hedit = Generated(edit, UIP_win32_CreateTextEdit(hwin_, data, 10, 10, 150, 24, ExecTEdNfy, "typed", 0),
                         ExecTEdNfy);
  ASSERT_NE(hedit, nullptr);
  const Entno def = Control(KIND_TEXTBUTTON, win_, win_);
  HWND hdef = MakeButton(def, hwin_, {10, 50, 90, 80});
  UIP_win32_SetDefaultButton(hdef, 1);
  Listen(def, 1);
  uint8_t answer = 1;
  Listen(edit, 1, [&answer](EventRecord *r) { r->word[UI_EVW_RETURN_ANSWER] = answer; });
  SendMessageA(hedit, WM_KEYDOWN, VK_RETURN, 0x1C0001);
  Pump();
  ASSERT_EQ(CallsOf(1).size(), 1u);
  const Call c = CallsOf(1)[0];
  EXPECT_EQ(c.object, edit);
  EXPECT_EQ(c.w(UI_EVW_TYPE), static_cast<uintptr_t>(UI_EV_TEXT_ACTIVATE));
  EXPECT_EQ(c.w(UI_EVW_TEXT_REASON), 1u);
  ASSERT_NE(c.w(UI_EVW_TEXT), 0u);
  EXPECT_STREQ(reinterpret_cast<const char *>(c.w(UI_EVW_TEXT)), "typed");
  // Answered 1: the edit took the Return, the default button never saw it.
  // Answered 0: the Return goes on to the default button.
  answer = 0;
  SendMessageA(hedit, WM_KEYDOWN, VK_RETURN, 0x1C0001);
  Pump();
  EXPECT_EQ(Sequence(), (Pairs{{edit, 1}, {edit, 1}, {def, 1}}));
}

TEST_F(DefCtl, ChoiceBoxSelectionsReportTheItemAndItsIndex) {
  const Entno choice = Control(KIND_CHOICEBOX, win_, win_);
  HWND h = MakeStandIn(choice, UIP_WI_CBOX, ExecCBoxNfy, hwin_, {10, 10, 160, 140});
  HWND inner = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 0, 0, 150, 120, h,
                               reinterpret_cast<HMENU>(5), nullptr, nullptr);
  UIP_win32_win_info(h)->inner = inner;
  const std::string longItem(3000, 'x');
  for (const char *item : {"zero", "one", "two", longItem.c_str()})
    SendMessageA(inner, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  Listen(choice, 1);
  for (int index : {2, 3}) {
    SendMessageA(inner, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageA(h, WM_COMMAND, MAKEWPARAM(5, CBN_SELCHANGE), reinterpret_cast<LPARAM>(inner));
  }
  ASSERT_EQ(CallsOf(1).size(), 2u);
  const Call two = CallsOf(1)[0];
  EXPECT_EQ(two.w(UI_EVW_TYPE), static_cast<uintptr_t>(UI_EV_LIST));
  EXPECT_EQ(two.w(UI_EVW_LIST_REASON), 2u);
  EXPECT_EQ(two.w(UI_EVW_LIST_TEXT_LENGTH), 3u);
  // Texts and index live in toolkit buffers, overwritten by the next
  // selection: the long item did not fit and is reported empty.
  const Call last = CallsOf(1)[1];
  EXPECT_EQ(*reinterpret_cast<const int32_t *>(last.w(UI_EVW_LIST_CELL)), 3);
  EXPECT_EQ(last.w(UI_EVW_LIST_TEXT_LENGTH), 0u);
}

TEST_F(DefCtl, SpinStepsAndReturnOfAChoiceBoxGiveTheirReasons) {
  const Entno spin = Control(KIND_CHOICEBOX, win_, win_);
  HWND h = MakeStandIn(spin, UIP_WI_SBUT, ExecCBoxNfy, hwin_);
  Listen(spin, 1);
  SendMessageA(h, UIP_WM_SPIN_STEP, 1, 0);
  SendMessageA(h, UIP_WM_SPIN_STEP, 0, 0);
  SendMessageA(h, UIP_WM_SPIN_STEP, 0, 1);
  SendMessageA(h, WM_KEYDOWN, VK_RETURN, 0x1C0001);
  const auto calls = CallsOf(1);
  ASSERT_EQ(calls.size(), 4u);
  const uintptr_t reasons[] = {14, 13, 15, 11};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(calls[i].w(UI_EVW_TYPE), static_cast<uintptr_t>(UI_EV_CHOICE)) << i;
    EXPECT_EQ(calls[i].w(UI_EVW_CHOICE_REASON), reasons[i]) << i;
  }
}

// ---- List boxes

TEST_F(DefCtl, ListBoxNotificationsGiveTheirKindsAndReasons) {
  const Entno list = Control(KIND_LISTBOX, win_, win_);
  HWND h = MakeStandIn(list, UIP_WI_LBOX, ExecLBoxNfy, hwin_);
  for (uint32_t kind : {1u, 20u, 25u, 26u, 27u, 28u, 30u}) Listen(list, kind);
  struct Row {
    uint32_t message, kind, reason, button;
  };
  const Row rows[] = {{4029, 1, 2, 1},   {4030, 1, 4, 1},   {4047, 1, 1, 0},   {4031, 20, 8, 1},
                      {4038, 28, 24, 0}, {4032, 26, 18, 0}, {4033, 27, 20, 0}, {4034, 25, 16, 0},
                      {4035, 25, 17, 0}, {4039, 30, 32, 0}, {4036, 0, 0, 0}};
  uint32_t cell[2] = {3, 2};
  uintptr_t block[3] = {0x1234, reinterpret_cast<uintptr_t>(cell), 0x5678};
  for (const Row &row : rows) {
    log().calls.clear();
    uint32_t handled = 0;
    ExecLBoxNfy(1, h, row.message, 0, reinterpret_cast<LPARAM>(block), &handled);
    if (row.kind == 0) {
      EXPECT_TRUE(log().calls.empty()) << row.message;
      continue;
    }
    ASSERT_EQ(log().calls.size(), 1u) << row.message;
    const Call &c = log().calls[0];
    EXPECT_EQ(c.kind, row.kind) << row.message;
    EXPECT_EQ(c.w(UI_EVW_TYPE), static_cast<uintptr_t>(UI_EV_LIST)) << row.message;
    EXPECT_EQ(c.w(UI_EVW_LIST_REASON), row.reason) << row.message;
    EXPECT_EQ(c.w(UI_EVW_LIST_BLOCK), 0x1234u) << row.message;
    EXPECT_EQ(c.w(UI_EVW_LIST_BLOCK + 1), block[1]) << row.message;
    EXPECT_EQ(c.w(UI_EVW_LIST_BLOCK + 2), 0x5678u) << row.message;
    EXPECT_EQ(c.w(UI_EVW_LIST_CELL), block[1]) << row.message;
    EXPECT_EQ(c.w(UI_EVW_KEY_CODE), row.button) << row.message;
    EXPECT_EQ(c.w(UI_EVW_BUTTON), row.button) << row.message;
  }
}

// ---- Scroll bars and sliders

TEST_F(DefCtl, ScrollBarsReportEveryActionOrOnlyTheEndOfADrag) {
  const Entno bar = Control(KIND_SCROLLBAR, win_, win_);
  HWND h = MakeStandIn(bar, UIP_WI_SBAR, ExecScrollBarNfy, hwin_, {10, 10, 30, 210});
  HWND inner = CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 0, 0, 20, 200, h, nullptr,
                               nullptr, nullptr);
  WinInfo *info = UIP_win32_win_info(h);
  info->inner = inner;
  auto *range = static_cast<ScrollBarInfo *>(std::calloc(1, sizeof(ScrollBarInfo)));
  *range = ScrollBarInfo{5, 95, 40, 10};
  info->ext = range;
  SetScrollRange(inner, SB_CTL, 5, 95, FALSE);
  SetScrollPos(inner, SB_CTL, 40, FALSE);
  Listen(bar, 16);
  for (WPARAM code : {static_cast<WPARAM>(SB_LINEDOWN), static_cast<WPARAM>(SB_PAGEUP),
                      static_cast<WPARAM>(SB_PAGEDOWN), static_cast<WPARAM>(SB_ENDSCROLL)})
    SendMessageA(h, WM_VSCROLL, code, reinterpret_cast<LPARAM>(inner));
  auto calls = CallsOf(16);
  ASSERT_EQ(calls.size(), 3u);
  const uintptr_t pages[] = {0, 1, 2};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(calls[i].w(UI_EVW_TYPE), static_cast<uintptr_t>(UI_EV_SCROLL));
    EXPECT_EQ(calls[i].w(UI_EVW_SCROLL), 5u);
    EXPECT_EQ(calls[i].i(UI_EVW_SCROLL + 2), 40);
    EXPECT_EQ(calls[i].i(UI_EVW_SCROLL + 5), 5);
    EXPECT_EQ(calls[i].i(UI_EVW_SCROLL + 6), 95);
    EXPECT_EQ(calls[i].w(UI_EVW_SCROLL + 8), pages[i]);
  }
  log().calls.clear();
  KindRecord<ScrollBarRec>(Rec(bar))->userFlags = 1;
  SetScrollPos(inner, SB_CTL, 77, FALSE);
  for (WPARAM code : {static_cast<WPARAM>(SB_THUMBTRACK), static_cast<WPARAM>(SB_ENDSCROLL)})
    SendMessageA(h, WM_VSCROLL, code, reinterpret_cast<LPARAM>(inner));
  calls = CallsOf(16);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].i(UI_EVW_SCROLL + 2), 77);
}

TEST_F(DefCtl, ASliderWithoutScaleRecordFiresNothing) {
  const Entno slider = Control(KIND_SLIDER, win_, win_);
  HWND h = MakeStandIn(slider, UIP_WI_SLIDER, ExecSliderNfy, hwin_);
  Listen(slider, 1);
  SendMessageA(h, WM_HSCROLL, SB_LINEDOWN, 0);
  EXPECT_TRUE(log().calls.empty());
}

// ---- The cell editor's request and the relays

TEST_F(DefCtl, TheInPlaceEditRequestHandsBackTheEditorsRectangleAndText) {
  const Entno list = Control(KIND_LISTBOX, win_, win_);
  HWND h = MakeStandIn(list, UIP_WI_LBOX, ExecLBoxNfy, hwin_);
  static char initial[] = "cell";
  auto callback = [](uint32_t object, EventRecord *r, uintptr_t data) -> int32_t {
    EXPECT_EQ(r->word[UI_EVW_TEXT_REASON], 128u);
    EXPECT_EQ(r->word[UI_EVW_TYPE], static_cast<uintptr_t>(UI_EV_LIST));
    EXPECT_EQ(r->word[UI_EVW_OBJECT], object);
    EXPECT_EQ(r->word[UI_EVW_CLIENT_DATA], data);
    const int32_t rect[4] = {4, 5, 60, 18};
    for (int i = 0; i < 4; ++i) r->word[UI_EVW_RECT + i] = static_cast<uintptr_t>(rect[i]);
    r->word[UI_EVW_LIST_TEXT] = reinterpret_cast<uintptr_t>(initial);
    return 0;
  };
  char *text = nullptr;
  int32_t rect[4] = {0, 0, 0, 0};
  WinInfo *info = UIP_win32_win_info(h);
  EXPECT_EQ(UIP_CallInPlaceEditHandler(callback, 77, info, &text, rect), 0);
  EXPECT_EQ(text, initial);
  EXPECT_EQ(rect[0], 4);
  EXPECT_EQ(rect[3], 18);
  EXPECT_EQ(UIP_CallInPlaceEditHandler(nullptr, 77, info, &text, rect), -1);
  EXPECT_EQ(UIP_CallInPlaceEditHandler(callback, 77, nullptr, &text, rect), -1);
  EXPECT_EQ(UIP_CallInPlaceEditHandler(callback, 77, info, nullptr, rect), -1);
  EXPECT_EQ(UIP_CallInPlaceEditHandler(callback, 77, info, &text, nullptr), -1);
}

TEST_F(DefCtl, RelaysFireWithTheirPayloadsAndCopyTheAnswersBack) {
  const Entno tree = Control(KIND_TREEVIEW, win_, win_);
  HWND h = MakeStandIn(tree, UIP_WI_TREEVIEW, ExecTreeViewNfy, hwin_);
  uintptr_t payload[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(UIP_CallTreeViewHandler(h, payload), -1);  // no handler yet
  EXPECT_EQ(UIP_CallTreeViewHandler(hwin_, nullptr), -1);
  EXPECT_EQ(UIP_CallTreeViewHandler(GetDesktopWindow(), payload), -1);
  struct Row {
    uint32_t kind, type, first;
    int count;
    std::vector<int> answered;  // payload words copied back
    int32_t (*relay)(HWND, uintptr_t *);
  };
  const Row rows[] = {{41, 38, UI_EVW_TREE, 8, {1}, UIP_CallTreeViewHandler},
                      {44, 41, UI_EVW_TOOLBAR, 5, {1}, UIP_CallToolbarHandler},
                      {42, 39, UI_EVW_SPLITTER, 8, {1, 5, 6}, UIP_CallSplitterHandler},
                      {21, 21, UI_EVW_HELP, 4, {}, UIP_CallHelpHandler}};
  for (const Row &row : rows) {
    log().calls.clear();
    const uint32_t first = row.first;
    const int count = row.count;
    Listen(tree, row.kind, [first, count](EventRecord *r) {
      for (int i = 0; i < count; ++i) r->word[first + i] += 100;
    });
    for (int i = 0; i < 8; ++i) payload[i] = static_cast<uintptr_t>(i + 1);
    ASSERT_EQ(row.relay(h, payload), 0) << row.kind;
    ASSERT_EQ(log().calls.size(), 1u) << row.kind;
    EXPECT_EQ(log().calls[0].w(UI_EVW_TYPE), row.type) << row.kind;
    for (int i = 0; i < row.count; ++i) EXPECT_EQ(log().calls[0].w(row.first + i), static_cast<uintptr_t>(i + 1));
    for (int i = 0; i < 8; ++i) {
      const bool back = std::find(row.answered.begin(), row.answered.end(), i) != row.answered.end();
      EXPECT_EQ(payload[i], static_cast<uintptr_t>(i + 1 + (back ? 100 : 0))) << row.kind << " word " << i;
    }
  }
  log().calls.clear();
  EXPECT_EQ(UIP_CallEnterLeaveHandler(h, 0), -1);
  Listen(tree, 45);
  Listen(tree, 24);
  EXPECT_EQ(UIP_CallEnterLeaveHandler(h, 0), 0);
  EXPECT_EQ(UIP_CallEnterLeaveHandler(h, 1), 0);
  EXPECT_EQ(Sequence(), (Pairs{{tree, 45}, {tree, 24}}));
  EXPECT_EQ(log().calls[0].w(UI_EVW_TYPE), static_cast<uintptr_t>(UI_EV_ENTER));
  EXPECT_EQ(log().calls[1].w(UI_EVW_TYPE), static_cast<uintptr_t>(UI_EV_LEAVE));
}

}  // namespace
