// Combo boxes made with the create function on a toolkit window of the
// headless screen, with choice-box entities behind them: height fitting, the
// most-recently-used order on Enter and on focus loss, the exact search, the
// item limit, upper-case typing, scrolling through items, and the item and
// text operations.
#include "pontal/win32/w32cbox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/plat.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/win32/w32attr.h"
#include "tests/pontal/win32/w32test.h"

namespace {

using w32test::pump;

class CBoxTest : public w32test::W32Test {
 protected:
  void SetUp() override {
    W32Test::SetUp();
    top_ = make(UIP_WI_WINDOW, nullptr, {100, 100, 500, 400});
    window_ = add_window_entity();
    ASSERT_NE(window_, 0);
  }
  void TearDown() override {
    if (IsWindow(top_)) DestroyWindow(top_);
    pump();
    W32Test::TearDown();
  }

  // A choice-box entity with its item limit and user flags, shown as a
  // combo box of style at (10, 10), 150 x height, holding items.
  HWND Combo(int32_t style, const std::vector<std::string> &items = {}, uint16_t limit = 50,
             uint32_t userFlags = 0, int32_t height = 200) {
    StdEnv std{};
    GetDefaultStdEnv(KIND_CHOICEBOX, &std);
    const ResBox box{10, 10, 150, static_cast<int16_t>(height)};
    const Entno slot = DbAddChoiceBox(1, window_, window_, &box, "c", nullptr, 1, 0, limit, 0, userFlags, 0,
                                      0, 0, 0, 0, &std);
    clients_.push_back({slot, 1});
    HWND combo = UIP_win32_CreateCBox(top_, clients_.back().data(), 10, 10, 150, height,
                                      w32test::recording_hook, nullptr, style);
    EXPECT_NE(combo, nullptr);
    for (const std::string &item : items) Insert(combo, item.c_str());
    return combo;
  }
  static WinInfo *Info(HWND combo) { return UIP_win32_win_info(combo); }
  static int32_t Insert(HWND combo, const char *text, int32_t index = -1) {
    return UIP_win32_CBoxInsertItem(Info(combo), text, index);
  }
  static std::vector<std::string> Items(HWND combo) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < UIP_win32_CBoxGetCount(Info(combo)); ++i) {
      char buffer[64] = "";
      UIP_win32_CBoxGetItemText(Info(combo), i, buffer);
      out.emplace_back(buffer);
    }
    return out;
  }
  static LRESULT Selection(HWND combo) { return SendMessageA(Info(combo)->inner, CB_GETCURSEL, 0, 0); }
  static void Type(HWND combo, const char *text) {
    UIP_win32_CBoxSetText(Info(combo), text);
    pump();
  }
  static void Enter(HWND combo) { SendMessageA(combo, WM_KEYDOWN, VK_RETURN, 1); }

  HWND top_ = nullptr;
  Entno window_ = 0;
  std::vector<std::vector<uint32_t>> clients_;
};

TEST_F(CBoxTest, ADropDownIsAsHighAsItsClosedFieldWhileItsListOpensDeep) {
  HWND combo = Combo(2);
  WinInfo *info = Info(combo);
  EXPECT_EQ(info->kind, static_cast<uint32_t>(UIP_WI_CBOX));
  EXPECT_EQ(info->frameStyle, 9);
  auto *ext = static_cast<CBoxExt *>(info->ext);
  EXPECT_EQ(ext->comboH, 200);
  EXPECT_EQ(ext->style, 2u);
  EXPECT_NE(ext->editWnd, nullptr);
  LOGFONTA lf{};
  lf.lfHeight = 16;
  std::strcpy(lf.lfFaceName, "Sans");
  info->font = CreateFontIndirectA(&lf);
  ASSERT_EQ(UIP_win32_CBoxFitHeight(combo, info), 1);
  RECT r;
  GetWindowRect(combo, &r);
  EXPECT_EQ(r.bottom - r.top, 28);
  EXPECT_EQ(info->h, 28);
  GetWindowRect(info->inner, &r);
  EXPECT_EQ(r.right - r.left, 150 - 4);
  DeleteObject(info->font);
  info->font = nullptr;
  // A simple combo keeps its height; style 0 is a drop-down; a drop-down
  // list has no edit field.
  GetWindowRect(Combo(1), &r);
  EXPECT_EQ(r.bottom - r.top, 200);
  EXPECT_EQ(static_cast<CBoxExt *>(Info(Combo(0))->ext)->style, 2u);
  EXPECT_EQ(static_cast<CBoxExt *>(Info(Combo(3))->ext)->editWnd, nullptr);
  EXPECT_EQ(UIP_win32_GetOrigProc(combo), UIP_win32_CBoxClassProc());
}

TEST_F(CBoxTest, EnterMovesTheEntryToTheTopOfADropDownOnly) {
  const struct {
    int32_t style;
    const char *typed;
    std::vector<std::string> items;
    LRESULT selection;
  } cases[] = {
      {2, "beta", {"beta", "alpha"}, 0},           {1, "beta", {"alpha", "beta"}, 1},
      {2, "gamma", {"gamma", "alpha", "beta"}, 0}, {1, "gamma", {"gamma", "alpha", "beta"}, 0},
      {2, "", {"alpha", "beta"}, CB_ERR},
  };
  for (const auto &c : cases) {
    HWND combo = Combo(c.style, {"alpha", "beta"});
    Type(combo, c.typed);
    Enter(combo);
    EXPECT_EQ(Items(combo), c.items) << c.style << " " << c.typed;
    EXPECT_EQ(Selection(combo), c.selection) << c.style << " " << c.typed;
    DestroyWindow(combo);
  }
}

TEST_F(CBoxTest, TheExactSearchComparesWholeTextsWithoutWrapping) {
  HWND combo = Combo(2, {"A", "B", "A", std::string(2000, 'x') + "1", std::string(2000, 'x') + "2"});
  HWND inner = Info(combo)->inner;
  const struct {
    WPARAM start;
    std::string text;
    LRESULT found;
  } cases[] = {{1, "A", 2},     {2, "A", CB_ERR}, {static_cast<WPARAM>(-1), "A", 0},   {0, "a", CB_ERR},
               {0, "", CB_ERR}, {9, "A", CB_ERR}, {0, std::string(2000, 'x') + "2", 4}};
  for (const auto &c : cases) {
    EXPECT_EQ(SendMessageA(inner, CB_FINDSTRINGEXACT, c.start, reinterpret_cast<LPARAM>(c.text.c_str())),
              c.found)
        << c.start << " " << c.text.size();
    EXPECT_EQ(SendMessageA(inner, CB_FINDSTRING, c.start, reinterpret_cast<LPARAM>(c.text.c_str())), c.found);
  }
}

TEST_F(CBoxTest, TheItemLimitRefusesNewItemsButNotTheFocusLossOfADropDown) {
  HWND full = Combo(2, {"a", "b"}, 2);
  EXPECT_EQ(Insert(full, "c"), 0);
  Type(full, "new");
  Enter(full);
  EXPECT_EQ(Items(full), (std::vector<std::string>{"a", "b"}));
  // Losing the focus puts the typed text on top all the same.
  SetFocus(Info(full)->inner);
  SetFocus(top_);
  pump();
  EXPECT_EQ(Items(full), (std::vector<std::string>{"new", "a", "b"}));
  EXPECT_EQ(Selection(full), 0);

  HWND none = Combo(1, {}, 0);
  EXPECT_EQ(Insert(none, "a"), 0);
  Type(none, "typed");
  Enter(none);
  EXPECT_TRUE(Items(none).empty());
}

TEST_F(CBoxTest, UpperCaseTyping) {
  HWND combo = Combo(2, {}, 50, 1);
  SetActiveWindow(top_);
  SetFocus(static_cast<CBoxExt *>(Info(combo)->ext)->editWnd);
  pump();
  plat_inject_key('A', TRUE);
  plat_inject_key('A', FALSE);
  pump();
  char text[8] = "";
  UIP_win32_CBoxGetText(Info(combo), sizeof text, text);
  EXPECT_STREQ(text, "A");
}

TEST_F(CBoxTest, LineStepsWalkTheItems) {
  const struct {
    LRESULT start;
    WORD code;
    LRESULT selection;
  } cases[] = {{CB_ERR, SB_LINEDOWN, 4}, {CB_ERR, SB_LINEUP, 0}, {2, SB_LINEDOWN, 3},
               {2, SB_LINEUP, 1},        {4, SB_LINEDOWN, 4},    {0, SB_LINEUP, 0}};
  for (const auto &c : cases) {
    HWND combo = Combo(3, {"1", "2", "3", "4", "5"});
    SendMessageA(Info(combo)->inner, CB_SETCURSEL, static_cast<WPARAM>(c.start), 0);
    SendMessageA(combo, WM_VSCROLL, c.code, 0);
    EXPECT_EQ(Selection(combo), c.selection) << c.start << " " << c.code;
    DestroyWindow(combo);
  }
}

TEST_F(CBoxTest, ItemAndTextOperations) {
  HWND combo = Combo(3, {"one", "two", "three"});
  WinInfo *info = Info(combo);
  EXPECT_EQ(Insert(combo, "zero", 0), 1);
  EXPECT_EQ(Insert(combo, "end", 99), 1);
  EXPECT_EQ(Items(combo), (std::vector<std::string>{"zero", "one", "two", "three", "end"}));
  EXPECT_EQ(UIP_win32_CBoxDeleteItem(info, 5), 0);
  EXPECT_EQ(UIP_win32_CBoxDeleteItem(info, 4), 1);
  EXPECT_EQ(UIP_win32_CBoxItemTextLength(info, 3), 5);
  EXPECT_EQ(UIP_win32_CBoxSetText(info, "tw"), 1);
  EXPECT_EQ(Selection(combo), 2);
  EXPECT_EQ(UIP_win32_CBoxSetText(info, "nothing"), 0);
  EXPECT_EQ(UIP_win32_CBoxSetCurSel(info, 1), 1);
  EXPECT_EQ(UIP_win32_CBoxSetCurPos(info, 7), 1);
  EXPECT_EQ(UIP_win32_CBoxGetCurPos(info), 7);
  EXPECT_EQ(UIP_win32_CBoxClear(info), 1);
  EXPECT_EQ(UIP_win32_CBoxGetCount(info), 0);
  uint32_t style = 0;
  EXPECT_EQ(UIP_win32_CBoxGetStyle(combo, &style), 1);
  EXPECT_EQ(UIP_win32_CBoxExtendedOpt(combo, 6), 0);
  EXPECT_EQ(UIP_win32_CBoxExtendedOpt(combo, 2), 1);
  // No record: nothing.
  EXPECT_EQ(UIP_win32_CBoxGetCount(nullptr), 0);
  EXPECT_EQ(UIP_win32_CBoxSetCursorPos(nullptr, 0), -1);
  EXPECT_EQ(UIP_win32_CBoxGetStyle(top_, &style), 0);
}

}  // namespace
