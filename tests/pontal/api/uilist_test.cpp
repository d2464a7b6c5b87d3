// The list-item interface and the list notifications on list and choice
// boxes that generation makes from a loaded fixture: filling from sets, the
// words handlers of list notifications, of the cell editor and of a combo
// selection get, the add, delete, select, position and query functions with
// their errors, the wrappers, and the attribute accessors that reach list
// boxes.
#include "pontal/uilist.h"

#include <string>
#include <vector>

#include "pontal/uiattr.h"
#include "pontal/win32/w32cbox.h"
#include "pontal/win32/w32focus.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/w32lbint.h"
#include "pontal/win32/wininfo.h"
#include "platform/wingdi.h"
#include "tests/pontal/api/objtest.h"

namespace {

using objtest::LoadFixture;
using objtest::Native;
using objtest::Pump;

// What a handler saw of its event record.
struct Seen {
  int calls = 0;
  uintptr_t type = 0, reason = 0, textReason = 0, length = 0, data = 0, button = 0;
  std::string text;
  int32_t cell[2] = {0, 0};
  uintptr_t block[3] = {0, 0, 0};
  int32_t current[2] = {0, 0};
};
Seen g_seen;

int32_t Record(uint32_t object, EventRecord *r, uintptr_t) {
  ++g_seen.calls;
  g_seen.type = r->word[0] != 0 ? r->word[0] : 0;
  g_seen.reason = r->word[UI_EVW_LIST_REASON];
  g_seen.textReason = r->word[UI_EVW_TEXT_REASON];
  g_seen.length = r->word[UI_EVW_LIST_TEXT_LENGTH];
  g_seen.data = r->word[UI_EVW_LIST_CLIENT_DATA];
  g_seen.button = r->word[UI_EVW_KEY_CODE];
  const auto *text = reinterpret_cast<const char *>(r->word[UI_EVW_LIST_TEXT]);
  g_seen.text = text != nullptr ? text : "";
  if (const auto *cell = reinterpret_cast<const int32_t *>(r->word[UI_EVW_LIST_CELL])) {
    g_seen.cell[0] = cell[0];
    g_seen.cell[1] = cell[1];
  }
  for (int i = 0; i < 3; ++i) g_seen.block[i] = r->word[UI_EVW_LIST_BLOCK + i];
  if (DbKind(1, static_cast<Entno>(object)) == KIND_LISTBOX) {
    g_seen.current[0] = UI_uiapi_LBoxCurRow(static_cast<int32_t>(object));
    g_seen.current[1] = UI_uiapi_LBoxCurCol(static_cast<int32_t>(object));
  }
  return 0;
}

class ListApi : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_setting_set("SCREEN", "headless");
    plat_clock_use_virtual(100000);
    LoadFixture("lists", &rf_);
    window_ = UI_uiapi_FindWinById(rf_, 1);
    ASSERT_EQ(UI_uiapi_InitWindow(window_), 0);
    ASSERT_EQ(UI_uiapi_MapObject(window_), 0);
    grid_ = UI_uiapi_FindObjectByWin(window_, 2);
    one_ = UI_uiapi_FindObjectByWin(window_, 5);
    combo_ = UI_uiapi_FindObjectByWin(window_, 6);
    empty_ = UI_uiapi_FindObjectByWin(window_, 9);
    button_ = UI_uiapi_FindObjectByWin(window_, 10);
    Pump();
    g_seen = Seen{};
    UIT_error_ClearErrors();
  }
  void TearDown() override { objtest::DestroyNativeWindows(); }

  static WinInfo *Info(int32_t object) { return UIP_win32_win_info(Native(object)); }
  static std::vector<int32_t> Codes() {
    std::vector<int32_t> out;
    for (const auto &[code, text] : dbtest::Errors(1)) out.push_back(code);
    return out;
  }
  static std::vector<std::string> Column(int32_t list, int32_t column = 1) {
    std::vector<std::string> out;
    for (int32_t r = 1; r <= UI_uiapi_LBoxUsedRows(list); ++r) {
      char buffer[64] = "";
      UI_uiapi_LBoxText(list, r, column, buffer);
      out.emplace_back(buffer);
    }
    return out;
  }
  static void ClickCell(int32_t list, int32_t row, int32_t column) {
    LBoxExt *ext = UIP_win32_LBoxExtOf(Info(list));
    RECT r;
    GetWindowRect(ext->bodyPanes[column - 1]->wnd, &r);
    plat_inject_click(r.left + 5, r.top + (row - ext->vPos) * ext->rowHeight + ext->rowHeight / 2,
                      PLAT_BUTTON_LEFT);
    Pump();
  }

  int32_t rf_ = 0, window_ = 0, grid_ = 0, one_ = 0, combo_ = 0, empty_ = 0, button_ = 0;
};

TEST_F(ListApi, GeneratedBoxesAreFilledFromTheirSets) {
  ASSERT_NE(Info(grid_), nullptr);
  EXPECT_EQ(Info(grid_)->kind, static_cast<uint32_t>(UIP_WI_LBOX));
  EXPECT_EQ(Column(grid_), (std::vector<std::string>{"First", "Second"}));
  EXPECT_EQ(UI_uiapi_LBoxNumCols(grid_), 3);
  ASSERT_NE(Info(combo_), nullptr);
  EXPECT_EQ(Info(combo_)->kind, static_cast<uint32_t>(UIP_WI_CBOX));
  EXPECT_EQ(UI_uiapi_CBoxGetCount(combo_), 2);
  EXPECT_EQ(UI_uiapi_CBoxGetCount(grid_), -1);
  // Tab passes over the list box without rows.
  UIP_win32_GiveFocus(Native(combo_));
  EXPECT_EQ(UIP_win32_CanTakeFocus(Native(empty_)), 0);
  EXPECT_EQ(UIP_win32_CanTakeFocus(Native(grid_)), 1);
  EXPECT_EQ(UIP_win32_FindNextFocusable(Info(combo_), 1), Native(button_));
}

TEST_F(ListApi, AClickHandlerGetsTheCellMadeCurrentWithItsTextAndData) {
  ASSERT_EQ(UI_uiapi_RegisterEventHandler(grid_, UI_CB_ACTIVATE, Record, 0), 0);
  UI_uiapi_LBoxGoTo(grid_, 2, 2);
  UI_uiapi_LBoxCurReplace(grid_, "cell", 77, 0);
  ClickCell(grid_, 2, 2);
  ASSERT_EQ(g_seen.calls, 1);
  EXPECT_EQ(g_seen.reason, 2u);
  EXPECT_EQ(g_seen.text, "cell");
  EXPECT_EQ(g_seen.length, 4u);
  EXPECT_EQ(g_seen.data, 77u);
  EXPECT_EQ(g_seen.cell[0], 2);
  EXPECT_EQ(g_seen.cell[1], 2);
  EXPECT_EQ(g_seen.current[0], 2);
  EXPECT_EQ(g_seen.current[1], 2);
  EXPECT_EQ(g_seen.block[0], 0u);  // not custom-drawn
  EXPECT_NE(g_seen.block[1], 0u);
  EXPECT_EQ(g_seen.button, 1u);
  // A selection handler hears the cell drawn selected.
  g_seen = Seen{};
  ASSERT_EQ(UI_uiapi_UnregisterEventHandler(grid_, UI_CB_ACTIVATE, Record), 0);
  ASSERT_EQ(UI_uiapi_RegisterEventHandler(grid_, UI_CB_LIST, Record, 0), 0);
  ClickCell(grid_, 1, 3);
  EXPECT_GE(g_seen.calls, 1);
  EXPECT_EQ(g_seen.reason, 8u);
  EXPECT_EQ(g_seen.cell[0], 1);
  EXPECT_EQ(g_seen.cell[1], 3);
}

TEST_F(ListApi, TheEditorsEndReachesItsCallbackWithItsData) {
  UI_uiapi_LBoxGoTo(grid_, 1, 1);
  ASSERT_EQ(UI_uiapi_ListInPlaceEdit(grid_, 1, Record, 5), 0);
  LBoxExt *ext = UIP_win32_LBoxExtOf(Info(grid_));
  ASSERT_NE(ext->editWnd, nullptr);
  HWND child = UIP_win32_win_info(ext->editWnd)->inner;
  ASSERT_NE(child, nullptr);
  SetWindowTextA(child, "Edited");
  SendMessageA(child, WM_KEYDOWN, VK_RETURN, 1);
  Pump();
  ASSERT_GE(g_seen.calls, 1);
  EXPECT_EQ(g_seen.textReason, 64u);
  EXPECT_EQ(g_seen.text, "Edited");
  EXPECT_EQ(g_seen.cell[0], 1);
  EXPECT_EQ(g_seen.cell[1], 1);
  EXPECT_EQ(UI_uiapi_ListInPlaceEdit(grid_, 0, nullptr, 0), 0);
  EXPECT_EQ(ext->editWnd, nullptr);
  EXPECT_EQ(UI_uiapi_ListInPlaceEdit(0, 1, Record, 0), -1);
}

TEST_F(ListApi, AComboSelectionGivesItsIndexAndText) {
  ASSERT_EQ(UI_uiapi_RegisterEventHandler(combo_, UI_CB_ACTIVATE, Record, 0), 0);
  HWND inner = Info(combo_)->inner;
  SendMessageA(inner, CB_SETCURSEL, 1, 0);
  SendMessageA(Native(combo_), WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE), reinterpret_cast<LPARAM>(inner));
  ASSERT_EQ(g_seen.calls, 1);
  EXPECT_EQ(g_seen.reason, 2u);
  EXPECT_EQ(g_seen.cell[0], 1);
  EXPECT_EQ(g_seen.text, "Green");
  EXPECT_EQ(g_seen.length, 5u);
}

TEST_F(ListApi, AddingInTheInsertModes) {
  EXPECT_EQ(UI_uiapi_ListAddItems(one_, "a\0b\0c\0", 3, 1, 2, nullptr), 0);
  EXPECT_EQ(Column(one_), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(UI_uiapi_LBoxGetSelCount(one_), 0);  // the select flag needs one item
  const int32_t beyond[] = {9};
  EXPECT_EQ(UI_uiapi_ListAddItems(one_, "d\0", 1, 1, 0, beyond), 0);
  EXPECT_EQ(Column(one_), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(UI_uiapi_LBoxIsSelected(one_, 4, 1), 1);
  const int32_t second[] = {2};
  const uintptr_t data[] = {42};
  EXPECT_EQ(UI_uiapi_ListAddItemsData(one_, "x\0", data, 1, 0, 0, second), 0);
  EXPECT_EQ(Column(one_), (std::vector<std::string>{"a", "x", "b", "c", "d"}));
  uintptr_t got = 0;
  EXPECT_EQ(UI_uiapi_LBoxClientData(one_, 2, 1, &got), 1);
  EXPECT_EQ(got, 42u);
  UI_uiapi_LBoxGoTo(one_, 3, 1);
  EXPECT_EQ(UI_uiapi_ListAddItems(one_, "after\0", 1, 0, 1, nullptr), 0);
  EXPECT_EQ(Column(one_)[3], "after");
  const int32_t replace[] = {1};
  EXPECT_EQ(UI_uiapi_ListAddItems(one_, "A\0", 1, 0, 3, replace), 0);
  EXPECT_EQ(Column(one_)[0], "A");
  // Refusals.
  UIT_error_ClearErrors();
  EXPECT_EQ(UI_uiapi_ListAddItems(one_, nullptr, 1, 0, 2, nullptr), -1);
  EXPECT_EQ(UI_uiapi_ListAddItems(grid_, "a\0", 1, 0, 2, nullptr), -1);
  EXPECT_EQ(UI_uiapi_ListAddItems(one_, "a\0", 1, 0, 0, nullptr), -1);
  EXPECT_EQ(UI_uiapi_ListAddItems(0, "a\0", 1, 0, 2, nullptr), -1);
  EXPECT_EQ(Codes(), (std::vector<int32_t>{2, 2, 2, 2}));
  EXPECT_EQ(UI_uiapi_ListAddItems(button_, "a\0", 1, 0, 2, nullptr), 0);
}

TEST_F(ListApi, DeletingPairsGoesFromTheHighestRow) {
  UI_uiapi_ListAddItems(one_, "1\0002\0003\0004\0005\0006\0", 6, 0, 2, nullptr);
  const int32_t pairs[] = {2, 5, 3};
  EXPECT_EQ(UI_uiapi_ListDeleteItems(one_, 3, 1, pairs), 0);
  EXPECT_EQ(Column(one_), (std::vector<std::string>{"1", "4", "6"}));
  const int32_t twice[] = {1, 1};
  EXPECT_EQ(UI_uiapi_ListDeleteItems(one_, 2, 1, twice), 0);
  EXPECT_EQ(Column(one_), (std::vector<std::string>{"6"}));
  UIT_error_ClearErrors();
  const int32_t bad[] = {-1};
  EXPECT_EQ(UI_uiapi_ListDeleteItems(one_, 1, 1, bad), -1);
  EXPECT_EQ(Codes(), (std::vector<int32_t>{2}));
  EXPECT_EQ(UI_uiapi_ListDeleteItems(one_, 0, 0, nullptr), 0);
  EXPECT_EQ(UI_uiapi_LBoxUsedRows(one_), 0);
  EXPECT_EQ(UI_uiapi_LBoxCurRow(one_), 1);
  // Choice boxes: by position, each index counted after the earlier ones.
  const int32_t first[] = {0};
  EXPECT_EQ(UI_uiapi_ListDeleteItems(combo_, 1, 1, first), 0);
  EXPECT_EQ(UI_uiapi_CBoxGetCount(combo_), 1);
}

TEST_F(ListApi, SelectingQueryingAndPositions) {
  UI_uiapi_ListAddItemsData(one_, "p\0q\0r\0", nullptr, 3, 0, 2, nullptr);
  const int32_t pairs[] = {1, 1, 3, 1};
  EXPECT_EQ(UI_uiapi_ListSelectItems(one_, 2, 1, pairs), 0);
  ListInfo info{};
  ASSERT_EQ(UI_uiapi_ListGetInfo(one_, 0, &info), 0);
  ASSERT_EQ(info.count, 2u);
  EXPECT_EQ(info.positions[0], 1);
  EXPECT_EQ(info.positions[1], 3);
  EXPECT_EQ(std::string(info.texts), "p");
  EXPECT_EQ(std::string(info.texts + 2), "r");
  int32_t position[2] = {2, 1};
  info.position = position;
  ASSERT_EQ(UI_uiapi_ListGetInfo(one_, 1, &info), 0);
  EXPECT_STREQ(info.text, "q");
  EXPECT_EQ(info.length, 1u);
  ASSERT_EQ(UI_uiapi_ListGetInfo(one_, 2, &info), 0);
  EXPECT_STREQ(info.text, "p");
  EXPECT_EQ(position[0], 1);
  EXPECT_EQ(UI_uiapi_ListSelectItems(one_, 0, 5, nullptr), 0);
  EXPECT_EQ(UI_uiapi_ListGetInfo(one_, 0, &info), -1);
  EXPECT_EQ(info.count, 0u);
  EXPECT_EQ(info.positions, nullptr);
  EXPECT_EQ(info.texts, nullptr);
  UI_uiapi_ListFreeInfo(&info);

  // An empty cell is made current and still refused.
  UIT_error_ClearErrors();
  UI_uiapi_LBoxGoTo(grid_, 1, 3);
  const int32_t empty[] = {1, 3};
  EXPECT_EQ(UI_uiapi_ListSetPosition(grid_, nullptr, empty, 1), -1);
  EXPECT_EQ(UI_uiapi_LBoxCurCol(grid_), 3);
  EXPECT_EQ(UI_uiapi_ListSetPosition(grid_, "Second", nullptr, 0), 0);
  EXPECT_EQ(UI_uiapi_LBoxCurRow(grid_), 2);
  EXPECT_EQ(UI_uiapi_ListMoveCurrentToTop(grid_), 0);
  EXPECT_EQ(UI_uiapi_ListMoveCurrentToTop(combo_), -2);
  EXPECT_EQ(UI_uiapi_ListSetFocus(combo_, 0), -1);
  EXPECT_EQ(UI_uiapi_ListSetFocus(grid_, 3), -1);
  EXPECT_EQ(UI_uiapi_ListSelectItems(grid_, 0, 12, nullptr), -1);
  EXPECT_EQ(Codes(), (std::vector<int32_t>{2, 20, 30, 39, 2}));
  // Choice-box positions.
  const int32_t at[] = {1, 0};
  EXPECT_EQ(UI_uiapi_ListSetPosition(combo_, nullptr, at, 1), 0);
  EXPECT_EQ(UI_uiapi_ListSelectItems(combo_, 0, 2, nullptr), 0);
  int32_t where[2] = {0, 0};
  ListInfo combo{};
  combo.position = where;
  ASSERT_EQ(UI_uiapi_ListGetInfo(combo_, 0, &combo), 0);
  EXPECT_STREQ(combo.text, "Green");
  EXPECT_EQ(where[0], 1);
  // Adding in mode 2 appends.
  EXPECT_EQ(UI_uiapi_ListAddItems(combo_, "Blue\0", 1, 0, 2, nullptr), 0);
  EXPECT_EQ(UI_uiapi_CBoxGetCount(combo_), 3);
}

TEST_F(ListApi, WrappersRefuseOtherIds) {
  UIT_error_ClearErrors();
  EXPECT_EQ(UI_uiapi_LBoxUsedRows(button_), -1);
  EXPECT_EQ(UI_uiapi_LBoxCurRow(0), -1);
  EXPECT_EQ(UI_uiapi_LBoxCurRow(60000), -1);
  EXPECT_EQ(Codes(), (std::vector<int32_t>{2, 2, 2}));
  EXPECT_EQ(UI_uiapi_LBoxUsedRows(grid_), 2);
  EXPECT_EQ(UI_uiapi_LBoxSetHighlightNotify(grid_, 0), 0);
  int32_t range[4] = {};
  EXPECT_EQ(UI_uiapi_LBoxGetViewRange(grid_, range), 1);
  EXPECT_EQ(range[0], 1);
}

TEST_F(ListApi, AttributesReachTheListBox) {
  EXPECT_EQ(UI_uiapi_VaSetValues(grid_, UI_ATTR_LIST_USER_FLAGS, 1, 0), 0);
  EXPECT_EQ(UIP_win32_LBoxGetUserFlags(Native(grid_)), 1u);
  UI_uiapi_ListAddItems(one_, "1\0002\0003\0004\0005\0006\0007\0008\0009\0", 9, 0, 2, nullptr);
  int32_t view[4] = {5, 1, 0, 0};
  EXPECT_EQ(UI_uiapi_VaSetValues(one_, UI_ATTR_LIST_VIEW, view, 0), 0);
  int32_t got[4] = {};
  ASSERT_EQ(UI_uiapi_VaGetValues(one_, UI_ATTR_LIST_VIEW, got, 0), 0);
  EXPECT_EQ(got[1], 1);
  ASSERT_EQ(UI_uiapi_VaGetValues(one_, UI_ATTR_LIST_TOTAL_VIEW, got, 0), 0);
  EXPECT_GE(got[2], 1);
  // Drawing off and on through the display mode.
  EXPECT_EQ(UI_uiapi_ObjectDisplayMode(one_, 1), 0);
  EXPECT_EQ(UIP_win32_LBoxExtOf(Info(one_))->redrawOff, 1u);
  EXPECT_EQ(UI_uiapi_ObjectDisplayMode(one_, 0), 0);
  EXPECT_EQ(UIP_win32_LBoxExtOf(Info(one_))->redrawOff, 0u);
}

// A list box whose pane was wiped and invalidated, as when a window over
// it goes away, shows its cells again, with a text changed just before,
// once UpdateObject paints it: nothing is pumped in between.
TEST_F(ListApi, UpdateObjectRepaintsTheListBox) {
  ASSERT_EQ(UI_uiapi_ListAddItems(one_, "i\0i\0", 2, 0, 2, nullptr), 0);
  Pump();
  HWND body = UIP_win32_LBoxExtOf(Info(one_))->bodyPanes[0]->wnd;
  RECT pane;
  GetWindowRect(body, &pane);
  const int32_t rowHeight = UIP_win32_LBoxExtOf(Info(one_))->rowHeight;
  // Read through the pane's own window DC: asking the screen for each pixel
  // composes the whole screen every time, which the sanitizer build takes
  // minutes over.
  auto ink = [&] {
    int n = 0;
    HDC window = GetWindowDC(body);
    for (LONG y = 1; y < rowHeight - 1; ++y)
      for (LONG x = 1; x < pane.right - pane.left - 1; ++x)
        n += GetPixel(window, static_cast<int>(x), static_cast<int>(y)) == GetSysColor(COLOR_WINDOWTEXT);
    ReleaseDC(body, window);
    return n;
  };
  const int before = ink();
  ASSERT_GT(before, 0);
  const int32_t first[1] = {1};
  ASSERT_EQ(UI_uiapi_ListAddItemsData(one_, "WWWWWWWW\0", nullptr, 1, 0, 3, first), 0);
  const int changed = ink();
  ASSERT_GT(changed, 4 * before);

  HDC dc = GetDC(body);
  RECT all;
  GetClientRect(body, &all);
  FillRect(dc, &all, GetSysColorBrush(COLOR_WINDOW));
  ReleaseDC(body, dc);
  InvalidateRect(body, nullptr, FALSE);
  ASSERT_LT(ink(), before);  // the frame outside the client area stays
  ASSERT_EQ(UI_uiapi_UpdateObject(one_), 0);
  EXPECT_EQ(ink(), changed);
  char text[16] = "";
  UI_uiapi_LBoxText(one_, 1, 1, text);
  EXPECT_STREQ(text, "WWWWWWWW");
}

}  // namespace
