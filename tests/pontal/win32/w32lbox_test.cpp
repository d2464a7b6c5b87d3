// Toolkit list boxes made with the create function on a toolkit window of
// the headless screen and driven by injected clicks, drags and keys and by
// posted messages: creation and column layouts, layout and scroll
// bars, rows, the selection engine per mode with the notifications it
// raises, keys and type-ahead, the in-place editor, custom drawing, and
// handlers that take the list box away under its feet.
#include "pontal/win32/w32lbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/plat.h"
#include "pontal/win32/w32lbint.h"
#include "pontal/win32/w32msgs.h"
#include "pontal/win32/w32tedit.h"
#include "pontal/win32/w32cbox.h"
#include "tests/platform/user/shot.h"
#include "tests/platform/user/xvfb.h"
#include "tools/png.h"
#include "tests/pontal/win32/w32test.h"

namespace {

using w32test::hook_log;
using w32test::pump;

// One notification as the hook saw it.
struct Note {
  UINT message;
  int32_t row, col;
  uint32_t state, action;
  uintptr_t custom;
  bool packet;
};

std::vector<Note> &notes() {
  static std::vector<Note> n;
  return n;
}

bool IsNotification(UINT m) {
  return (m >= 4029 && m <= 4035) || m == 4038 || m == 4039 || m == 4047;
}

struct ListSetup {
  int32_t w = 200, h = 120;
  int32_t custom = 0, maxRows = 0, cols = 3;
  std::vector<uint32_t> starts, widths, justs;
  int32_t rowHeight = 20, label = 0, header = 0;
  uint32_t sel = 0, sb = 0;
};

class LBoxTest : public w32test::W32Test {
 protected:
  void SetUp() override {
    W32Test::SetUp();
    OpenScreen();
    if (HasFatalFailure() || IsSkipped()) return;
    UIP_win32_LBoxReset();
    notes().clear();
    top_ = make(UIP_WI_WINDOW, nullptr, {100, 100, 600, 500});
    hook_log().act = [](const w32test::HookCall &c, uint32_t *) -> uint32_t {
      if (c.phase == 1 && IsNotification(c.message) && c.lParam != 0) {
        const auto *p = reinterpret_cast<const LBoxNotifyParam *>(c.lParam);
        notes().push_back({c.message, p->cell->row, p->cell->col, p->cell->state, p->cell->action,
                           p->customDraw, p->packet != nullptr});
      }
      return 0;
    };
  }
  void TearDown() override {
    hook_log().act = nullptr;
    if (IsWindow(top_)) DestroyWindow(top_);
    pump();
    W32Test::TearDown();
  }

  // The screen the test draws on: the headless one unless a test asks for
  // another.
  virtual void OpenScreen() {}

  // The looks side by side, photographed to bmp and checked.
  void ShootTheLooks(const std::string &path);

  HWND Make(const ListSetup &s) {
    const uint32_t *st = s.starts.empty() ? nullptr : s.starts.data();
    const uint32_t *wd = s.widths.empty() ? nullptr : s.widths.data();
    const uint32_t *js = s.justs.empty() ? nullptr : s.justs.data();
    return UIP_win32_CreateLBox(top_, client_, 10, 10, s.w, s.h, w32test::recording_hook, nullptr, s.custom,
                                s.maxRows, s.cols, st, wd, js, s.rowHeight, s.label, s.header, s.sel, s.sb);
  }

  static WinInfo *Info(HWND list) { return UIP_win32_win_info(list); }
  static LBoxExt *Ext(HWND list) { return UIP_win32_LBoxExtOf(Info(list)); }

  // Rows 1..rows filled with "r<row>c<column>" (or the texts given, one per
  // row in column 1).
  static void Fill(HWND list, int32_t rows, const std::vector<std::string> &texts = {}) {
    WinInfo *info = Info(list);
    for (int32_t r = 1; r <= rows; ++r)
      for (int32_t c = 1; c <= UIP_win32_LBoxNumCols(info); ++c) {
        UIP_win32_LBoxGoTo(info, r, c);
        std::string text = texts.empty() ? "r" + std::to_string(r) + "c" + std::to_string(c)
                                         : (c == 1 ? texts[static_cast<size_t>(r - 1)] : std::string("x"));
        UIP_win32_LBoxCurReplace(info, text.c_str(), static_cast<uintptr_t>(r * 100 + c), 0);
      }
    UIP_win32_LBoxUpdateVertScroll(info, 0);
    pump();
  }

  // The screen point in the middle of a body cell that shows.
  static POINT CellPoint(HWND list, int32_t row, int32_t column) {
    LBoxExt *ext = Ext(list);
    RECT r;
    GetWindowRect(ext->bodyPanes[column - 1]->wnd, &r);
    return POINT{r.left + 5, r.top + (row - ext->vPos) * ext->rowHeight + ext->rowHeight / 2};
  }
  static void Click(HWND list, int32_t row, int32_t column) {
    const POINT p = CellPoint(list, row, column);
    plat_inject_click(p.x, p.y, PLAT_BUTTON_LEFT);
    pump();
  }
  static void Key(UINT vk) {
    plat_inject_key(vk, TRUE);
    plat_inject_key(vk, FALSE);
    pump();
  }
  static std::vector<int32_t> Focus(HWND list) { return {Ext(list)->focusRow, Ext(list)->focusCol}; }

  // The cells selected, row by row.
  static std::vector<std::pair<int32_t, int32_t>> Selected(HWND list) {
    std::vector<std::pair<int32_t, int32_t>> out;
    WinInfo *info = Info(list);
    for (int32_t r = 1; r <= UIP_win32_LBoxUsedRows(info); ++r)
      for (int32_t c = 1; c <= UIP_win32_LBoxNumCols(info); ++c)
        if (UIP_win32_LBoxIsSelected(info, r, c) != 0) out.emplace_back(r, c);
    return out;
  }
  static std::vector<Note> NotesOf(UINT message) {
    std::vector<Note> out;
    for (const Note &n : notes())
      if (n.message == message) out.push_back(n);
    return out;
  }

  HWND top_ = nullptr;
  uint32_t client_[2] = {0, 1};
};

// ---------------------------------------------------------------- creation

TEST_F(LBoxTest, CreationRefusesBadColumnsAndRaisesSmallBoxes) {
  ListSetup none;
  none.cols = 0;
  EXPECT_EQ(Make(none), nullptr);
  ListSetup shortWidths;
  shortWidths.starts = {1, 3, 0};
  shortWidths.widths = {80, 0, 0};
  shortWidths.justs = {2, 4, 0};
  EXPECT_EQ(Make(shortWidths), nullptr);
  ListSetup tooLong;
  tooLong.starts = {1, 0, 0};
  tooLong.widths = {80, 40, 0};
  tooLong.justs = {2, 0, 0};
  EXPECT_EQ(Make(tooLong), nullptr);
  // Nothing made is left behind.
  EXPECT_EQ(GetWindow(top_, GW_CHILD), nullptr);

  ListSetup tiny;
  tiny.w = 4;
  tiny.h = 3;
  HWND list = Make(tiny);
  ASSERT_NE(list, nullptr);
  RECT r;
  GetWindowRect(list, &r);
  EXPECT_EQ(r.right - r.left, 10);
  EXPECT_EQ(r.bottom - r.top, 10);
  EXPECT_EQ(Info(list)->kind, static_cast<uint32_t>(UIP_WI_LBOX));
  EXPECT_EQ(Info(list)->owner, top_);
  EXPECT_NE(Ext(list)->backBrush, nullptr);
}

TEST_F(LBoxTest, ColumnLayoutsGiveWidthsAndAlignments) {
  ListSetup s;
  s.cols = 5;
  s.sb = 1;  // a horizontal bar keeps the widths as given
  s.starts = {1, 3, 0};
  s.widths = {80, 40, 0};
  s.justs = {2, 4, 0};
  HWND list = Make(s);
  ASSERT_NE(list, nullptr);
  const struct {
    int32_t column, width, align;
  } cases[] = {{1, 80, TA_RIGHT},  {2, 80, TA_RIGHT}, {3, 40, TA_CENTER}, {4, 40, TA_CENTER},
               {5, 40, TA_CENTER}, {0, 0, 0},         {6, 0, 0}};
  for (const auto &c : cases) {
    EXPECT_EQ(UIP_win32_LBoxColumnWidth(Ext(list), c.column), c.width) << c.column;
    EXPECT_EQ(UIP_win32_LBoxColumnAlign(Ext(list), c.column), c.align) << c.column;
  }
  ListSetup plain;
  plain.sb = 1;
  HWND defaults = Make(plain);
  EXPECT_EQ(UIP_win32_LBoxColumnWidth(Ext(defaults), 3), 50);
  EXPECT_EQ(UIP_win32_LBoxColumnAlign(Ext(defaults), 3), 0);
}

TEST_F(LBoxTest, PanesAndContainersCarryTheirIds) {
  ListSetup s;
  s.label = 30;
  s.header = 22;
  s.cols = 2;
  HWND list = Make(s);
  LBoxExt *ext = Ext(list);
  ASSERT_NE(ext->rowLabelPane, nullptr);
  EXPECT_EQ(ext->rowLabelPane->id, -1);
  EXPECT_EQ(ext->bodyPanes[0]->id, -2);
  EXPECT_EQ(ext->bodyPanes[1]->id, -3);
  EXPECT_EQ(ext->headerPanes[1]->id, -10003);
  EXPECT_EQ(GetParent(ext->bodyPanes[0]->wnd), ext->bodyWnd);
  EXPECT_EQ(GetParent(ext->headerPanes[0]->wnd), ext->headerWnd);
  EXPECT_EQ(GetParent(ext->bodyWnd), list);
  for (HWND w : {ext->bodyPanes[1]->wnd, ext->headerWnd, ext->bodyWnd, list})
    EXPECT_EQ(UIP_win32_LBoxFind(w, nullptr, nullptr), list);
  EXPECT_EQ(UIP_win32_LBoxFind(top_, nullptr, nullptr), nullptr);
}

// ---------------------------------------------------------------- layout

TEST_F(LBoxTest, ColumnsAreScaledOnceToFillTheWidth) {
  const struct {
    std::vector<uint32_t> widths;
    std::vector<int32_t> want;
  } cases[] = {{{50, 50, 100, 0}, {50, 50, 100}}, {{30, 30, 40, 0}, {60, 60, 80}}};
  for (const auto &c : cases) {
    ListSetup s;
    s.starts = {1, 2, 3, 0};
    s.widths = c.widths;
    s.justs = {1, 1, 1, 0};
    HWND list = Make(s);
    ASSERT_NE(list, nullptr);
    for (int32_t col = 1; col <= 3; ++col)
      EXPECT_EQ(UIP_win32_LBoxColumnWidth(Ext(list), col), c.want[static_cast<size_t>(col - 1)]);
    RECT r;
    GetWindowRect(Ext(list)->bodyPanes[2]->wnd, &r);
    EXPECT_EQ(r.right - r.left, c.want[2]);
    // A later layout keeps the widths.
    UIP_win32_LBoxResize(list, 0, 10, 10, 400, 120);
    EXPECT_EQ(UIP_win32_LBoxColumnWidth(Ext(list), 1), c.want[0]);
    DestroyWindow(list);
  }
}

TEST_F(LBoxTest, AFixedRowCountCapsThePage) {
  ListSetup s;
  s.maxRows = 5;
  s.sb = 4;
  s.h = 200 + 2;  // the body's border takes a pixel on each side
  HWND list = Make(s);
  Fill(list, 5);
  LBoxExt *ext = Ext(list);
  EXPECT_EQ(ext->vPage, 5);
  EXPECT_EQ(ext->vMax, 0);
  EXPECT_EQ(UIP_win32_LBoxAppendRows(Info(list), 6), 1);
  EXPECT_EQ(UIP_win32_LBoxUsedRows(Info(list)), 5);
  EXPECT_EQ(UIP_win32_LBoxInsertRow(Info(list), 2), 1);
  EXPECT_EQ(UIP_win32_LBoxUsedRows(Info(list)), 5);
}

TEST_F(LBoxTest, VerticalScrollingPagesToTheLastTopRow) {
  ListSetup s;
  s.sb = 4;
  s.h = 5 * 20 + 2;
  HWND list = Make(s);
  Fill(list, 12);
  LBoxExt *ext = Ext(list);
  EXPECT_EQ(ext->vPage, 5);
  EXPECT_EQ(ext->vMax, 8);
  SendMessageA(ext->bodyWnd, WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(ext->vPos, 6);
  SendMessageA(ext->bodyWnd, WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(ext->vPos, 8);
  EXPECT_EQ(ext->bodyPanes[0]->top->index, 7);
  SendMessageA(ext->bodyWnd, WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(ext->vPos, 7);
  // Deleting rows until the list fits scrolls back to row 1.
  for (int i = 0; i < 8; ++i) {
    UIP_win32_LBoxGoTo(Info(list), 1, 1);
    UIP_win32_LBoxCurDeleteRow(Info(list));
  }
  UIP_win32_LBoxUpdateVertScroll(Info(list), 0);
  EXPECT_EQ(ext->vPos, 1);
  EXPECT_EQ(ext->vMax, 0);
  EXPECT_EQ(ext->bodyPanes[0]->top->index, 0);
  char text[16];
  UIP_win32_LBoxText(Info(list), 1, 1, text);
  EXPECT_STREQ(text, "r9c1");
}

TEST_F(LBoxTest, ViewRangesAndHitTests) {
  ListSetup s;
  s.sb = 5;
  s.h = 4 * 20 + 2 + 16;
  s.w = 120 + 2 + 16;
  s.cols = 4;
  s.starts = {1, 0};
  s.widths = {50, 0};
  s.justs = {1, 0};
  s.label = 0;
  HWND list = Make(s);
  Fill(list, 10);
  int32_t range[4] = {};
  ASSERT_EQ(UIP_win32_LBoxGetViewRange(list, range), 1);
  EXPECT_EQ((std::vector<int32_t>(range, range + 4)), (std::vector<int32_t>{1, 1, 4, 2}));
  // Rows partly shown count: the body's 82 pixels show five rows.
  ASSERT_EQ(UIP_win32_LBoxGetTotalViewRange(list, range), 1);
  EXPECT_EQ((std::vector<int32_t>(range, range + 4)), (std::vector<int32_t>{1, 1, 5, 3}));
  ASSERT_EQ(UIP_win32_LBoxSetTopLeft(Info(list), 3, 2), 1);
  EXPECT_EQ(Ext(list)->vPos, 3);
  EXPECT_EQ(Ext(list)->hPos, 51);
  ASSERT_EQ(UIP_win32_LBoxGetViewRange(list, range), 1);
  EXPECT_EQ((std::vector<int32_t>(range, range + 4)), (std::vector<int32_t>{3, 2, 4, 2}));
  int32_t row = 0, column = 0;
  EXPECT_EQ(UIP_win32_LBoxGetElementFromPos(list, 5, 25, &row, &column), 0);
  EXPECT_EQ(row, 4);
  EXPECT_EQ(column, 2);
  EXPECT_EQ(UIP_win32_LBoxSetTopLeft(Info(list), 0, 1), 0);
}

TEST_F(LBoxTest, SpaceBelowTheLastRowHoldsNoCellButTheRowLabelsCount) {
  ListSetup s;
  s.label = 30;
  s.h = 200;
  HWND list = Make(s);
  Fill(list, 2);
  int32_t row = 0, column = 0;
  EXPECT_EQ(UIP_win32_LBoxGetElementFromPos(list, 5, 150, &row, &column), -1);
  // Row labels answer whatever row the point falls on.
  POINT p{5, 150};
  ClientToScreen(Ext(list)->rowLabelPane->wnd, &p);
  ASSERT_EQ(UIP_win32_LBoxHitTest(Ext(list), p.x, p.y, &row, &column), 1);
  EXPECT_EQ(column, 0);
  EXPECT_GT(row, 2);
}

// ---------------------------------------------------------------- positions and rows

TEST_F(LBoxTest, PositionChecks) {
  ListSetup s;
  HWND list = Make(s);
  Fill(list, 2);
  WinInfo *info = Info(list);
  const struct {
    int32_t row, col, valid, data, alloc;
  } cases[] = {{0, 3, 1, 0, 0}, {2, 0, 1, 0, 0}, {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1},
               {3, 1, 1, 1, 0}, {1, 4, 0, 0, 0}, {-1, 1, 0, 0, 0}};
  for (const auto &c : cases) {
    EXPECT_EQ(UIP_win32_LBoxValidPos(info, c.row, c.col), c.valid) << c.row << "," << c.col;
    EXPECT_EQ(UIP_win32_LBoxValidDataPos(info, c.row, c.col), c.data) << c.row << "," << c.col;
    EXPECT_EQ(UIP_win32_LBoxAllocAtPos(info, c.row, c.col), c.alloc) << c.row << "," << c.col;
  }
  // No record, no list-box record: neutral answers.
  EXPECT_EQ(UIP_win32_LBoxValidPos(nullptr, 1, 1), 0);
  EXPECT_EQ(UIP_win32_LBoxUsedRows(Info(top_)), 0);
  char buffer[8] = "x";
  EXPECT_EQ(UIP_win32_LBoxText(info, 9, 1, buffer), 0);
  EXPECT_EQ(UIP_win32_LBoxText(info, 1, 1, nullptr), 0);
  uintptr_t data = 7;
  EXPECT_EQ(UIP_win32_LBoxClientData(info, 2, 3, &data), 1);
  EXPECT_EQ(data, 203u);
  EXPECT_EQ(UIP_win32_LBoxGoToItem(info, "r2c2"), 1);
  EXPECT_EQ(UIP_win32_LBoxCurRow(info), 2);
  EXPECT_EQ(UIP_win32_LBoxCurCol(info), 2);
  EXPECT_EQ(UIP_win32_LBoxGoToItem(info, "r2"), 0);
}

TEST_F(LBoxTest, HeaderCellsAreMadeOnce) {
  ListSetup s;
  s.header = 20;
  HWND list = Make(s);
  EXPECT_EQ(UIP_win32_LBoxAppendRows(Info(list), 0), 1);
  EXPECT_EQ(UIP_win32_NLBoxCount(Ext(list)->headerPanes[2]), 1);
  EXPECT_EQ(UIP_win32_LBoxAppendRows(Info(list), 0), 1);
  EXPECT_EQ(UIP_win32_NLBoxCount(Ext(list)->headerPanes[2]), 1);
  UIP_win32_LBoxGoTo(Info(list), 0, 2);
  UIP_win32_LBoxCurReplace(Info(list), "Name", 0, 0);
  char text[8];
  EXPECT_EQ(UIP_win32_LBoxText(Info(list), 0, 2, text), 1);
  EXPECT_STREQ(text, "Name");
  ListSetup plain;
  EXPECT_EQ(UIP_win32_LBoxAppendRows(Info(Make(plain)), 0), 0);
}

TEST_F(LBoxTest, InsertingMovesTheSelectionAndFocusDown) {
  ListSetup s;
  HWND list = Make(s);
  Fill(list, 4);
  WinInfo *info = Info(list);
  Click(list, 3, 2);
  ASSERT_EQ(Focus(list), (std::vector<int32_t>{3, 2}));
  ASSERT_EQ(UIP_win32_LBoxInsertRow(info, 2), 1);
  EXPECT_EQ(UIP_win32_LBoxUsedRows(info), 5);
  EXPECT_EQ(Focus(list), (std::vector<int32_t>{4, 2}));
  EXPECT_EQ(Selected(list), (std::vector<std::pair<int32_t, int32_t>>{{4, 2}}));
  EXPECT_EQ(UIP_win32_LBoxTextLength(info, 2, 1), 0);
  EXPECT_EQ(UIP_win32_LBoxTextLength(info, 3, 1), 4);
  // Beyond the rows the new row goes at the end.
  ASSERT_EQ(UIP_win32_LBoxInsertRow(info, 9), 1);
  EXPECT_EQ(UIP_win32_LBoxUsedRows(info), 6);
}

TEST_F(LBoxTest, DeletingTheFocusRowUnderSingleSelection) {
  for (const bool focused : {false, true}) {
    ListSetup s;
    HWND list = Make(s);
    Fill(list, 4);
    WinInfo *info = Info(list);
    Click(list, 3, 1);
    if (!focused) SetFocus(top_);
    pump();
    UIP_win32_LBoxGoTo(info, 3, 1);
    ASSERT_EQ(UIP_win32_LBoxCurDeleteRow(info), 1);
    EXPECT_EQ(UIP_win32_LBoxUsedRows(info), 3);
    if (focused)
      EXPECT_EQ(Focus(list), (std::vector<int32_t>{1, 1})) << focused;
    else
      EXPECT_EQ(Focus(list), (std::vector<int32_t>{0, 0})) << focused;
    EXPECT_EQ(Ext(list)->selRow, focused ? 1 : 0);
    // Out of the rows: nothing.
    UIP_win32_LBoxGoTo(info, 7, 1);
    EXPECT_EQ(UIP_win32_LBoxCurDeleteRow(info), 0);
    DestroyWindow(list);
  }
}

TEST_F(LBoxTest, RemovedCellsAreReportedBeforeTheyGo) {
  ListSetup s;
  s.cols = 2;
  s.label = 20;
  HWND list = Make(s);
  Fill(list, 2);
  notes().clear();
  UIP_win32_LBoxGoTo(Info(list), 2, 1);
  UIP_win32_LBoxCurDeleteRow(Info(list));
  std::vector<std::pair<int32_t, int32_t>> got;
  for (const Note &n : NotesOf(UIP_WM_LBOX_CELLREMOVED)) got.emplace_back(n.row, n.col);
  EXPECT_EQ(got, (std::vector<std::pair<int32_t, int32_t>>{{2, 0}, {2, 1}, {2, 2}}));
  notes().clear();
  UIP_win32_LBoxClear(Info(list));
  EXPECT_EQ(NotesOf(UIP_WM_LBOX_CELLREMOVED).size(), 3u);
  EXPECT_EQ(UIP_win32_LBoxUsedRows(Info(list)), 0);
  notes().clear();
  Fill(list, 1);
  DestroyWindow(list);
  EXPECT_EQ(NotesOf(UIP_WM_LBOX_CELLREMOVED).size(), 3u);
}

// ---------------------------------------------------------------- selection

TEST_F(LBoxTest, SingleSelectionClicksRaiseDeselectedThenSelected) {
  ListSetup s;
  HWND list = Make(s);
  Fill(list, 5);
  Click(list, 2, 3);
  notes().clear();
  Click(list, 4, 1);
  EXPECT_EQ(Selected(list), (std::vector<std::pair<int32_t, int32_t>>{{4, 1}}));
  const auto off = NotesOf(UIP_WM_LBOX_DESELECTED), on = NotesOf(UIP_WM_LBOX_SELECTED);
  ASSERT_EQ(off.size(), 1u);
  ASSERT_EQ(on.size(), 1u);
  EXPECT_EQ(off[0].row * 10 + off[0].col, 23);
  EXPECT_EQ(on[0].row * 10 + on[0].col, 41);
  EXPECT_EQ(on[0].state & 1, 1u);
  const auto clicks = NotesOf(UIP_WM_LBOX_CLICK);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].row * 10 + clicks[0].col, 41);
  // With the toolkit drawing, no custom-drawing notification is raised.
  EXPECT_TRUE(NotesOf(UIP_WM_LBOX_DRAWCELL).empty());
  notes().clear();
  Click(list, 4, 1);
  EXPECT_TRUE(NotesOf(UIP_WM_LBOX_SELECTED).empty());
  EXPECT_TRUE(NotesOf(UIP_WM_LBOX_DESELECTED).empty());
}

TEST_F(LBoxTest, MultipleSelectionDragDeselectsFromASelectedCell) {
  ListSetup s;
  s.sel = UIP_LBSEL_MULTIPLE;
  HWND list = Make(s);
  Fill(list, 5);
  for (int r = 1; r <= 4; ++r) Click(list, r, 2);
  ASSERT_EQ(Selected(list).size(), 4u);
  // Press on (2, 2), drag to (4, 2), release.
  const POINT from = CellPoint(list, 2, 2), to = CellPoint(list, 4, 2);
  plat_inject_mouse_move(from.x, from.y);
  plat_inject_button(PLAT_BUTTON_LEFT, TRUE);
  pump();
  plat_inject_mouse_move(to.x, to.y - 20);
  pump();
  plat_inject_mouse_move(to.x, to.y);
  pump();
  plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
  pump();
  EXPECT_EQ(Selected(list), (std::vector<std::pair<int32_t, int32_t>>{{1, 2}}));
  EXPECT_EQ(UIP_win32_LBoxGetSelCount(Info(list)), 1);
}

TEST_F(LBoxTest, ShiftModeExtendsWhileShiftIsHeld) {
  ListSetup s;
  s.sel = UIP_LBSEL_SHIFT;
  HWND list = Make(s);
  Fill(list, 6);
  Click(list, 2, 1);
  plat_inject_key(VK_SHIFT, TRUE);
  Key(VK_DOWN);
  Key(VK_DOWN);
  plat_inject_key(VK_SHIFT, FALSE);
  pump();
  EXPECT_EQ(Selected(list), (std::vector<std::pair<int32_t, int32_t>>{{2, 1}, {3, 1}, {4, 1}}));
  EXPECT_EQ(Focus(list), (std::vector<int32_t>{4, 1}));
  Key(VK_DOWN);
  EXPECT_TRUE(Selected(list).empty());
  EXPECT_EQ(Focus(list), (std::vector<int32_t>{5, 1}));
  EXPECT_EQ(GetFocus(), Ext(list)->bodyPanes[0]->wnd);
}

TEST_F(LBoxTest, RowAndColumnSelectionCountAndWalk) {
  const struct {
    uint32_t sel;
    std::vector<std::pair<int32_t, int32_t>> clicks;
    int32_t count, visits;
  } cases[] = {
      {UIP_LBSEL_ROWS | UIP_LBSEL_MULTIPLE, {{1, 2}, {3, 1}}, 2, 6},
      {UIP_LBSEL_ROWS, {{1, 2}, {3, 1}}, 1, 3},
      {UIP_LBSEL_COLUMNS | UIP_LBSEL_MULTIPLE, {{1, 2}}, 1, 3},
      {UIP_LBSEL_MULTIPLE, {{1, 2}, {3, 1}, {3, 3}}, 3, 3},
  };
  for (const auto &c : cases) {
    ListSetup s;
    s.sel = c.sel;
    HWND list = Make(s);
    Fill(list, 3);
    for (const auto &[r, col] : c.clicks) Click(list, r, col);
    WinInfo *info = Info(list);
    EXPECT_EQ(UIP_win32_LBoxGetSelCount(info), c.count) << c.sel;
    int32_t visits = 0;
    for (int32_t more = UIP_win32_LBoxGoSelFirst(info); more != 0; more = UIP_win32_LBoxGoSelNext(info)) {
      EXPECT_EQ(UIP_win32_LBoxIsSelected(info, UIP_win32_LBoxCurRow(info), UIP_win32_LBoxCurCol(info)), 1);
      ++visits;
    }
    EXPECT_EQ(visits, c.visits) << c.sel;
    DestroyWindow(list);
  }
}

TEST_F(LBoxTest, RepeatCountsMoveTheFocusByTheirLowFourBits) {
  const struct {
    LPARAM repeat;
    int32_t row;
  } cases[] = {{1, 3}, {3, 5}, {16, 2}, {17, 3}};
  for (const auto &c : cases) {
    ListSetup s;
    HWND list = Make(s);
    Fill(list, 8);
    Click(list, 2, 1);
    SendMessageA(Ext(list)->bodyPanes[0]->wnd, WM_KEYDOWN, VK_DOWN, c.repeat);
    EXPECT_EQ(Focus(list), (std::vector<int32_t>{c.row, 1})) << c.repeat;
    EXPECT_EQ(Selected(list), (std::vector<std::pair<int32_t, int32_t>>{{c.row, 1}}));
    DestroyWindow(list);
  }
}

TEST_F(LBoxTest, NavigationKeys) {
  ListSetup s;
  s.sb = 4;
  s.h = 4 * 20 + 2;
  HWND list = Make(s);
  Fill(list, 10);
  Click(list, 2, 2);
  const struct {
    UINT key;
    std::vector<int32_t> focus;
    int32_t top;
  } steps[] = {{VK_NEXT, {6, 2}, 3}, {VK_END, {10, 3}, 7}, {VK_LEFT, {10, 2}, 7}, {VK_PRIOR, {6, 2}, 6},
               {VK_HOME, {1, 1}, 1}, {VK_UP, {1, 1}, 1},   {VK_RIGHT, {1, 2}, 1}};
  for (const auto &st : steps) {
    Key(st.key);
    EXPECT_EQ(Focus(list), st.focus) << st.key;
    EXPECT_EQ(Ext(list)->vPos, st.top) << st.key;
  }
}

TEST_F(LBoxTest, TypeAheadSearchesBelowThenFromTheTop) {
  ListSetup s;
  s.cols = 1;
  HWND list = Make(s);
  Fill(list, 5, {"apple", "berry", "avocado", "\xe9tude", "almond"});
  Click(list, 5, 1);
  HWND pane = Ext(list)->bodyPanes[0]->wnd;
  PostMessageA(pane, WM_CHAR, 'a', 1);
  pump();
  EXPECT_EQ(Focus(list), (std::vector<int32_t>{1, 1}));
  PostMessageA(pane, WM_CHAR, 'a', 1);
  pump();
  EXPECT_EQ(Focus(list), (std::vector<int32_t>{3, 1}));
  PostMessageA(pane, WM_CHAR, 0xe9, 1);
  pump();
  EXPECT_EQ(Focus(list), (std::vector<int32_t>{4, 1}));
  PostMessageA(pane, WM_CHAR, 'z', 1);
  pump();
  EXPECT_EQ(Focus(list), (std::vector<int32_t>{4, 1}));
  EXPECT_EQ(Selected(list), (std::vector<std::pair<int32_t, int32_t>>{{4, 1}}));
}

TEST_F(LBoxTest, ImeCharactersSearchBothBytesAndSwallowTheirChars) {
  plat_setting_set("ACP", "932");
  ListSetup s;
  s.cols = 1;
  HWND list = Make(s);
  Fill(list, 3, {"\x82\xa0x", "\x82\xa2y", "b"});
  Click(list, 1, 1);
  HWND pane = Ext(list)->bodyPanes[0]->wnd;
  PostMessageA(pane, WM_IME_CHAR, 0x82a2, 1);
  pump();
  EXPECT_EQ(Focus(list), (std::vector<int32_t>{2, 1}));
  // The two characters the default processing posts are not searched again.
  PostMessageA(pane, WM_CHAR, 'b', 1);
  pump();
  EXPECT_EQ(Focus(list), (std::vector<int32_t>{3, 1}));
  plat_setting_set("ACP", nullptr);
}

TEST_F(LBoxTest, DeselectingAllUnderSingleSelectionClearsTheFocus) {
  ListSetup s;
  HWND list = Make(s);
  Fill(list, 3);
  Click(list, 2, 2);
  WinInfo *info = Info(list);
  EXPECT_EQ(UIP_win32_LBoxSelectAll(info, 1), 0);
  ASSERT_EQ(UIP_win32_LBoxSelectAll(info, 0), 1);
  EXPECT_TRUE(Selected(list).empty());
  EXPECT_EQ(Focus(list), (std::vector<int32_t>{0, 0}));
  EXPECT_EQ(Ext(list)->cleared, 1);
  SetFocus(Ext(list)->bodyPanes[0]->wnd);
  pump();
  EXPECT_EQ(Focus(list), (std::vector<int32_t>{1, 1}));
  EXPECT_TRUE(Selected(list).empty());
  Key(VK_DOWN);
  EXPECT_EQ(Selected(list), (std::vector<std::pair<int32_t, int32_t>>{{1, 1}}));
}

TEST_F(LBoxTest, SkipEmptyRefusesEmptyCells) {
  ListSetup s;
  HWND list = Make(s);
  Fill(list, 2);
  UIP_win32_LBoxGoTo(Info(list), 2, 2);
  UIP_win32_LBoxCurReplace(Info(list), "", 0, 0);
  UIP_win32_LBoxSetUserFlags(list, UIP_LBUF_SKIPEMPTY);
  EXPECT_EQ(UIP_win32_LBoxGetUserFlags(list), static_cast<uint32_t>(UIP_LBUF_SKIPEMPTY));
  Click(list, 1, 1);
  Click(list, 2, 2);
  EXPECT_EQ(Selected(list), (std::vector<std::pair<int32_t, int32_t>>{{1, 1}}));
  EXPECT_EQ(Focus(list), (std::vector<int32_t>{1, 1}));
}

TEST_F(LBoxTest, CurSelectAndCurSetFocus) {
  ListSetup s;
  HWND list = Make(s);
  Fill(list, 3);
  WinInfo *info = Info(list);
  UIP_win32_LBoxGoTo(info, 2, 3);
  EXPECT_EQ(UIP_win32_LBoxCurSetFocus(info, 1), 0);  // not the selected cell
  EXPECT_EQ(UIP_win32_LBoxCurSelect(info, 1), 1);
  EXPECT_EQ(Selected(list), (std::vector<std::pair<int32_t, int32_t>>{{2, 3}}));
  EXPECT_EQ(UIP_win32_LBoxCurSetFocus(info, 1), 1);
  EXPECT_EQ(Focus(list), (std::vector<int32_t>{2, 3}));
  EXPECT_EQ(UIP_win32_LBoxCurSetFocus(info, 0), 1);
  EXPECT_EQ(Focus(list), (std::vector<int32_t>{0, 0}));
  EXPECT_EQ(UIP_win32_LBoxCurSelect(info, 0), 1);
  EXPECT_TRUE(Selected(list).empty());
  UIP_win32_LBoxGoTo(info, 0, 0);
  EXPECT_EQ(UIP_win32_LBoxCurSelect(info, 1), 0);
}

TEST_F(LBoxTest, RedrawOffDefersPaintingAndScrolling) {
  ListSetup s;
  s.sb = 4;
  s.h = 3 * 20 + 2;
  HWND list = Make(s);
  WinInfo *info = Info(list);
  ASSERT_EQ(UIP_win32_LBoxSetRedraw(info, 0), 1);
  Fill(list, 9);
  EXPECT_EQ(Ext(list)->bodyPanes[0]->paintPending, 1u);
  EXPECT_EQ(UIP_win32_LBoxUpdateVertScroll(info, 0), 0);
  EXPECT_EQ(Ext(list)->vMax, 7);
  ASSERT_EQ(UIP_win32_LBoxSetRedraw(info, 1), 1);
  EXPECT_EQ(Ext(list)->bodyPanes[0]->paintPending, 0u);
}

// ---------------------------------------------------------------- editing and drawing

TEST_F(LBoxTest, TheEditorOpensOverItsCellAndHidesOnScroll) {
  ListSetup s;
  s.sb = 4;
  s.h = 3 * 20 + 2;
  s.cols = 2;
  HWND list = Make(s);
  Fill(list, 6);
  WinInfo *info = Info(list);
  EXPECT_EQ(UIP_win32_LBoxInPlaceEditText(info, 0, 2, nullptr, 0), 0);
  EXPECT_EQ(UIP_win32_LBoxInPlaceEditText(info, 3, 0, nullptr, 0), 0);
  ASSERT_EQ(UIP_win32_LBoxInPlaceEditText(info, 3, 2, nullptr, 5), 1);
  LBoxExt *ext = Ext(list);
  ASSERT_NE(ext->editWnd, nullptr);
  WinInfo *editInfo = UIP_win32_win_info(ext->editWnd);
  ASSERT_NE(editInfo, nullptr);
  EXPECT_EQ(editInfo->kind, static_cast<uint32_t>(UIP_WI_INPLACE_EDIT));
  EXPECT_EQ(editInfo->frameStyle, 11);
  EXPECT_EQ(GetParent(ext->editWnd), ext->bodyPanes[1]->wnd);
  RECT r;
  GetWindowRect(ext->editWnd, &r);
  POINT origin{0, 40};
  ClientToScreen(ext->bodyPanes[1]->wnd, &origin);
  EXPECT_EQ(r.left, origin.x);
  EXPECT_EQ(r.top, origin.y);
  char text[32] = "";
  UIP_win32_TEditGetText(editInfo, sizeof text, text);
  EXPECT_STREQ(text, "r3c2");
  uintptr_t data = 0;
  UIP_LBoxEditCallback callback = nullptr;
  EXPECT_EQ(UIP_win32_GetInPlaceCallback(info, &callback, &data), 0);
  EXPECT_EQ(data, 5u);
  EXPECT_EQ(UIP_win32_GetInPlaceCallback(info, nullptr, &data), -1);
  // Scrolled out of view the editor hides; back in view it shows again.
  SendMessageA(ext->bodyWnd, WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_FALSE(IsWindowVisible(ext->editWnd));
  SendMessageA(ext->bodyWnd, WM_VSCROLL, SB_PAGEUP, 0);
  EXPECT_TRUE(IsWindowVisible(ext->editWnd));
  UIP_LBoxHideInPlaceEdit(info);
  EXPECT_EQ(ext->editWnd, nullptr);
  EXPECT_EQ(ext->bodyPanes[1]->editIndex, -1);
  // An empty cell opens no editor, and still answers 1.
  UIP_win32_LBoxGoTo(info, 1, 1);
  UIP_win32_LBoxCurReplace(info, nullptr, 0, 0);
  EXPECT_EQ(UIP_win32_LBoxInPlaceEditText(info, 1, 1, nullptr, 0), 1);
  EXPECT_EQ(ext->editWnd, nullptr);
}

// A handler's rectangle is relative to the cell; without a width the
// cell's own rectangle is taken.
TEST_F(LBoxTest, AHandlersEditorRectangleIsPlacedRelativeToTheCell) {
  ListSetup s;
  s.cols = 1;
  HWND list = Make(s);
  Fill(list, 4);
  NLBoxPane *pane = Ext(list)->bodyPanes[0];
  const int32_t rect[4] = {5, 2, 60, 18};
  HWND editor = UIP_win32_NLBoxOpenEditor(pane, 2, "typed", rect);
  ASSERT_NE(editor, nullptr);
  RECT r;
  GetWindowRect(editor, &r);
  POINT origin{5, 42};
  ClientToScreen(pane->wnd, &origin);
  EXPECT_EQ(r.left, origin.x);
  EXPECT_EQ(r.top, origin.y);
  EXPECT_EQ(r.right - r.left, 60);
  EXPECT_EQ(r.bottom - r.top, 18);
  const int32_t noWidth[4] = {5, 2, 0, 18};
  ASSERT_EQ(UIP_win32_NLBoxOpenEditor(pane, 2, "typed", noWidth), editor);
  GetWindowRect(editor, &r);
  EXPECT_EQ(r.right - r.left, pane->w);
  EXPECT_EQ(r.bottom - r.top, 20);
  // The text is limited to 255 characters.
  const std::string longText(300, 'x');
  SetWindowTextA(UIP_win32_win_info(editor)->inner, "");
  SendMessageA(UIP_win32_win_info(editor)->inner, EM_REPLACESEL, 0,
               reinterpret_cast<LPARAM>(longText.c_str()));
  EXPECT_EQ(GetWindowTextLengthA(UIP_win32_win_info(editor)->inner), 255);
}

TEST_F(LBoxTest, CustomDrawnListsRaiseDrawingThroughACallerPacket) {
  ListSetup s;
  s.custom = 1;
  HWND list = Make(s);
  ASSERT_NE(list, nullptr);
  const auto init = NotesOf(UIP_WM_LBOX_DRAWINIT);
  ASSERT_EQ(init.size(), 1u);
  EXPECT_EQ(init[0].custom, 1u);
  EXPECT_TRUE(init[0].packet);
  notes().clear();
  Fill(list, 2);
  EXPECT_GE(NotesOf(UIP_WM_LBOX_DRAWCELL).size(), 6u);
  notes().clear();
  Click(list, 2, 2);
  bool selection = false, focus = false;
  for (const Note &n : NotesOf(UIP_WM_LBOX_DRAWCELL)) {
    selection = selection || (n.action == 1 && n.row == 2 && n.col == 2);
    focus = focus || n.action == 2;
  }
  EXPECT_TRUE(selection);
  EXPECT_TRUE(focus);
}

// ---------------------------------------------------------------- handlers that take the list away

TEST_F(LBoxTest, HandlersMayDeleteRowsOrTheListDuringRemoval) {
  enum Action { kDeleteRow, kDestroy };
  for (const Action action : {kDeleteRow, kDestroy}) {
    ListSetup s;
    HWND list = Make(s);
    Fill(list, 4);
    bool busy = false;
    hook_log().act = [&](const w32test::HookCall &c, uint32_t *) -> uint32_t {
      if (c.phase != 1 || c.message != UIP_WM_LBOX_CELLREMOVED || !IsWindow(list) || busy) return 0;
      busy = true;
      if (action == kDestroy) {
        DestroyWindow(list);
      } else if (UIP_win32_LBoxUsedRows(Info(list)) > 1) {
        const int32_t row = UIP_win32_LBoxCurRow(Info(list)), col = UIP_win32_LBoxCurCol(Info(list));
        UIP_win32_LBoxGoTo(Info(list), 1, 1);
        UIP_win32_LBoxCurDeleteRow(Info(list));
        if (IsWindow(list)) UIP_win32_LBoxGoTo(Info(list), row, col);
      }
      busy = false;
      return 1;
    };
    UIP_win32_LBoxGoTo(Info(list), 3, 1);
    UIP_win32_LBoxCurDeleteRow(Info(list));
    if (IsWindow(list)) UIP_win32_LBoxClear(Info(list));
    EXPECT_EQ(IsWindow(list) == FALSE, action == kDestroy);
    if (IsWindow(list)) {
      EXPECT_EQ(UIP_win32_LBoxUsedRows(Info(list)), 0);
    }
    hook_log().act = nullptr;
    if (IsWindow(list)) DestroyWindow(list);
  }
}

TEST_F(LBoxTest, AClickHandlerMayDestroyTheListInTheDragLoop) {
  ListSetup s;
  s.sel = UIP_LBSEL_MULTIPLE;
  HWND list = Make(s);
  Fill(list, 4);
  hook_log().act = [&](const w32test::HookCall &c, uint32_t *) -> uint32_t {
    if (c.phase == 1 && c.message == UIP_WM_LBOX_SELECTED && IsWindow(list)) DestroyWindow(list);
    return 0;
  };
  const POINT from = CellPoint(list, 1, 1), to = CellPoint(list, 3, 1);
  plat_inject_mouse_move(from.x, from.y);
  plat_inject_button(PLAT_BUTTON_LEFT, TRUE);
  plat_inject_mouse_move(to.x, to.y);
  plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
  pump();
  EXPECT_FALSE(IsWindow(list));
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(LBoxTest, APressOffEveryCellTracksUntilTheRelease) {
  ListSetup s;
  s.h = 200;
  HWND list = Make(s);
  Fill(list, 2);
  const POINT empty = CellPoint(list, 6, 1), cell = CellPoint(list, 2, 1);
  plat_inject_mouse_move(empty.x, empty.y);
  plat_inject_button(PLAT_BUTTON_LEFT, TRUE);
  plat_inject_mouse_move(cell.x, cell.y);
  plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
  pump();
  EXPECT_EQ(Selected(list), (std::vector<std::pair<int32_t, int32_t>>{{2, 1}}));
  EXPECT_EQ(GetCapture(), nullptr);
}

// ---------------------------------------------------------------- the look

// A screenshot of the looks side by side (kept in the build folder as
// lbox_look.bmp): a grid with header, row labels, cell frames, right-aligned
// and centred columns, a selected row, the focus rectangle and a vertical
// bar; a disabled list; a custom-drawn list; an opened drop-down combo.
TEST_F(LBoxTest, TheLooksOnTheScreen) { ShootTheLooks(std::string(PONTAL_BINARY_DIR) + "/lbox_look.bmp"); }

void LBoxTest::ShootTheLooks(const std::string &path) {
  constexpr COLORREF kCustom = RGB(200, 30, 30);
  ListSetup grid;
  grid.w = 260;
  grid.h = 140;
  grid.header = 22;
  grid.label = 30;
  grid.sb = 4;
  grid.sel = UIP_LBSEL_ROWS;
  grid.starts = {1, 2, 3, 0};
  grid.widths = {60, 70, 70, 0};
  grid.justs = {1, 2, 4, 0};
  HWND list = Make(grid);
  UIP_win32_LBoxSetCellPen(list, 1);
  WinInfo *info = Info(list);
  UIP_win32_LBoxAppendRows(info, 0);
  for (int32_t c = 1; c <= 3; ++c) {
    UIP_win32_LBoxGoTo(info, 0, c);
    const std::string title = "Col " + std::to_string(c);
    UIP_win32_LBoxCurReplace(info, title.c_str(), 0, 0);
  }
  Fill(list, 9);
  for (int32_t r = 1; r <= 9; ++r) {
    UIP_win32_LBoxGoTo(info, r, 0);
    UIP_win32_LBoxCurReplace(info, std::to_string(r).c_str(), 0, 0);
  }
  Click(list, 2, 2);

  ListSetup off;
  off.w = 120;
  off.h = 80;
  off.cols = 1;
  HWND disabled = UIP_win32_CreateLBox(top_, client_, 280, 10, 120, 80, w32test::recording_hook, nullptr, 0,
                                       0, 1, nullptr, nullptr, nullptr, 20, 0, 0, 0, 0);
  Fill(disabled, 2);
  UIP_win32_LBoxGoTo(Info(disabled), 1, 1);
  UIP_win32_LBoxCurSelect(Info(disabled), 1);
  EnableWindow(disabled, FALSE);

  hook_log().act = [&](const w32test::HookCall &c, uint32_t *) -> uint32_t {
    if (c.phase == 1 && c.message == UIP_WM_LBOX_DRAWCELL && c.lParam != 0) {
      const auto *p = reinterpret_cast<const LBoxNotifyParam *>(c.lParam);
      if (p->cell->dc != nullptr && p->cell->action == 0) {
        HBRUSH brush = CreateSolidBrush(kCustom);
        const RECT r{p->cell->x + 2, p->cell->y + 2, p->cell->x + p->cell->width - 2,
                     p->cell->y + p->cell->height - 2};
        FillRect(p->cell->dc, &r, brush);
        DeleteObject(brush);
      }
    }
    return 0;
  };
  HWND custom = UIP_win32_CreateLBox(top_, client_, 280, 100, 120, 60, w32test::recording_hook, nullptr, 1, 0,
                                     2, nullptr, nullptr, nullptr, 20, 0, 0, 0, 0);
  Fill(custom, 2);

  HWND combo = UIP_win32_CreateCBox(top_, client_, 10, 170, 150, 120, w32test::recording_hook, nullptr, 2);
  for (const char *item : {"Red", "Green", "Blue"}) UIP_win32_CBoxInsertItem(Info(combo), item, -1);
  SendMessageA(Info(combo)->inner, CB_SETCURSEL, 1, 0);
  SendMessageA(Info(combo)->inner, CB_SHOWDROPDOWN, TRUE, 0);
  pump();

  ASSERT_TRUE(plat_write_screen_bmp(path.c_str()));
  test_user::Shot shot;
  ASSERT_TRUE(shot.load(path));
  auto onScreen = [](HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    return r;
  };
  LBoxExt *ext = Ext(list);
  // The selected row is highlighted in every column, the others are not.
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  for (int32_t c = 1; c <= 3; ++c) {
    const RECT pane = onScreen(ext->bodyPanes[c - 1]->wnd);
    EXPECT_GT(shot.count(highlight, RECT{pane.left, pane.top + 20, pane.right, pane.top + 40}), 100) << c;
    EXPECT_EQ(shot.count(highlight, RECT{pane.left, pane.top + 60, pane.right, pane.top + 80}), 0) << c;
  }
  // Header and row labels carry their texts.
  const RECT header = onScreen(ext->headerPanes[0]->wnd);
  EXPECT_GT(shot.count(GetSysColor(COLOR_WINDOWTEXT), header), 10);
  const RECT labels = onScreen(ext->rowLabelPane->wnd);
  EXPECT_GT(shot.count(GetSysColor(COLOR_WINDOWTEXT), labels), 10);
  // Right-aligned text sits at the right end of its cell, centred text in
  // the middle.
  const RECT right = onScreen(ext->bodyPanes[1]->wnd);
  const RECT row1{right.left + 3, right.top + 3, right.right - 3, right.top + 17};  // inside the cell frame
  EXPECT_EQ(shot.count(GetSysColor(COLOR_WINDOWTEXT), RECT{row1.left, row1.top, row1.left + 25, row1.bottom}),
            0);
  EXPECT_GT(
      shot.count(GetSysColor(COLOR_WINDOWTEXT), RECT{row1.right - 30, row1.top, row1.right, row1.bottom}), 5);
  // The combo's list opens right below its closed field.
  const RECT field = onScreen(combo);
  EXPECT_EQ(field.bottom - field.top, Info(combo)->h);
  EXPECT_EQ(shot.count(highlight, RECT{field.left, field.bottom, field.right, field.bottom + 60}) > 100,
            true);
  // The disabled list writes grey.
  EXPECT_GT(shot.count(GetSysColor(COLOR_GRAYTEXT), onScreen(disabled)), 5);
  // The custom-drawn cells are the handler's.
  EXPECT_GT(shot.count(kCustom, onScreen(custom)), 500);
}

// The same looks on a private X server, kept in the build folder as
// lbox_look_x11.png for a look by eye.
class LBoxX11Test : public LBoxTest {
 protected:
  void OpenScreen() override { screen_.Open("800x600x24"); }
  void TearDown() override {
    LBoxTest::TearDown();
    screen_.Close();
  }
  test_user::PrivateScreen screen_;
};

TEST_F(LBoxX11Test, TheLooksOnAPrivateXServer) {
  const std::string bmp = std::string(PONTAL_BINARY_DIR) + "/lbox_look_x11.bmp";
  ShootTheLooks(bmp);
  test_user::Shot shot;
  ASSERT_TRUE(shot.load(bmp));
  std::vector<uint32_t> pixels;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) {
      const COLORREF c = shot.at(x, y);
      pixels.push_back((uint32_t{GetRValue(c)} << 16) | (uint32_t{GetGValue(c)} << 8) | GetBValue(c));
    }
  EXPECT_TRUE(xdrive::WritePng(std::string(PONTAL_BINARY_DIR) + "/lbox_look_x11.png", shot.width, shot.height,
                               pixels));
}

}  // namespace
