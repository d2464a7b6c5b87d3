// Pull-up menu bars on the headless screen with injected input and the
// virtual clock: the interface's counts and deferred repaints, the press
// timer opening a pop-up above the bar, choices becoming current children,
// and a native menu command marking its path in the bar's tree.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/plat.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/db/wgtutil.h"
#include "pontal/uiapi.h"
#include "pontal/uierror.h"
#include "pontal/uievent.h"
#include "pontal/uihmenu.h"
#include "pontal/uiobject.h"
#include "pontal/uipullup.h"
#include "pontal/win32/w32pumenu.h"
#include "pontal/win32/wgtgen.h"
#include "tests/pontal/db/dbtest.h"

// The test program compiles its files in batches, one unit each: this
// file's names stay in a namespace of its own.
namespace w32pumenu_test {
namespace {

namespace {

constexpr int32_t kEnv = 1;

std::vector<uint32_t> &Activated() {
  static std::vector<uint32_t> list;
  return list;
}

int32_t Record(uint32_t object, EventRecord *, uintptr_t) {
  Activated().push_back(object);
  return 0;
}

class Pullup : public ::testing::Test {
 protected:
  void SetUp() override {
    if (plat_setting_get("SCREEN", nullptr) == nullptr) plat_setting_set("SCREEN", "headless");
    plat_clock_use_virtual(100000);
    ASSERT_EQ(UI_uiapi_InitEnv(), 0);
    UI_uiapi_SetResourceSearchPath(PONTAL_TEST_DATA, "american");
    rf_ = UI_uiapi_LoadResourceFile("menus");
    ASSERT_GT(rf_, 0);
    UIT_error_StartRecordingErrors();
    UIT_error_ClearErrors();
    Activated().clear();
    w_ = static_cast<Entno>(UI_uiapi_FindWinById(rf_, 1));
    DbGenWindow(kEnv, w_);
    window_ = static_cast<HWND>(DbRecord(kEnv, w_)->handle);
    ASSERT_EQ(UI_uiapi_MapObject(w_), 0);
    root_ = Obj(2);
    // Two path cells, centred, their width from their text; one cell of
    // its own.
    const uint32_t path[2][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
    const uint32_t own[1][4] = {{0, 0, 0, 0}};
    bar_ = UI_uiapi_CreatePullupMenu(Obj(20), root_, 2, path, 1, own);
    ASSERT_GT(bar_, 0);
    hbar_ = static_cast<HWND>(DbRecord(kEnv, static_cast<Entno>(bar_))->handle);
    ASSERT_NE(hbar_, nullptr);
    for (int32_t oid : {4, 5, 7, 8, 9, 11})
      UI_uiapi_RegisterEventHandler(Obj(oid), UI_CB_ACTIVATE, Record, 0);
    UI_uiapi_EventUpdate();
  }
  void TearDown() override {
    if (IsWindow(window_)) DestroyWindow(window_);
    plat_clock_use_real();
  }
  Entno Obj(int32_t n) const { return static_cast<Entno>(UI_uiapi_FindObjectByWin(w_, n)); }
  static HMenuItem *Find(HMenuItem *chain, uint32_t object) {
    for (HMenuItem *n = chain; n != nullptr; n = n->next) {
      if (n->object == object) return n;
      if (HMenuItem *in = Find(n->firstChild, object)) return in;
    }
    return nullptr;
  }
  // The bar's pixels, as the layer writes them out.
  std::string Pixels() const {
    const std::string path = std::string(PONTAL_BINARY_DIR) + "/pullup_deferred.bmp";
    if (!plat_write_window_bmp(hbar_, path.c_str())) return {};
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The screen point at client x of the bar, at mid-height.
  POINT BarPoint(int x) const {
    RECT client;
    GetClientRect(hbar_, &client);
    POINT at{x, (client.top + client.bottom) / 2};
    ClientToScreen(hbar_, &at);
    return at;
  }
  // Presses the bar at client x and holds the button until the press
  // timer has fired; the screen point pressed.
  POINT PressAndHold(int x) {
    const POINT at = BarPoint(x);
    plat_inject_mouse_move(at.x, at.y);
    plat_inject_button(PLAT_BUTTON_LEFT, TRUE);
    UI_uiapi_EventUpdate();
    EXPECT_EQ(UIP_win32_PullupOpenPopup(), nullptr);
    plat_clock_advance(GetDoubleClickTime());
    UI_uiapi_EventUpdate();
    return at;
  }
  // Client x inside the second path cell, the first showing label.
  int SecondCell(const char *label) const {
    HDC dc = GetDC(hbar_);
    SIZE size{};
    GetTextExtentPoint32A(dc, label, static_cast<int>(std::strlen(label)), &size);  // measured as given
    ReleaseDC(hbar_, dc);
    return 3 + 5 + size.cx + 2 + 3;
  }

  int32_t rf_ = 0;
  Entno w_ = 0;
  HWND window_ = nullptr;
  Entno root_ = 0;
  int32_t bar_ = 0;
  HWND hbar_ = nullptr;
};

TEST_F(Pullup, CountsClampAndAFullBarTakesNoMoreMenus) {
  int32_t count1 = 0, count2 = 0;
  uint32_t(*items1)[4] = nullptr;
  uint32_t(*items2)[4] = nullptr;
  const uint32_t many[40][4] = {};
  ASSERT_EQ(UI_uiapi_SetPullupDimension(bar_, 40, many, 3, many), 0);
  ASSERT_EQ(UI_uiapi_GetPullupDimension(bar_, &count1, &items1, &count2, &items2), 0);
  EXPECT_EQ(count1, 31);
  EXPECT_EQ(count2, 3);
  EXPECT_NE(items1, nullptr);
  const auto *rec = DbRecOfKind<PUMenuRec>(kEnv, static_cast<Entno>(bar_), KIND_PUMENU);
  // Place 0 appends; the fourth append finds the bar full and writes
  // nothing.
  const struct {
    int32_t place, index;
    uint32_t inUse;
  } kSteps[] = {{0, 0, 1}, {0, 0, 2}, {1, 1, 2}, {0, 2, 3}, {0, 2, 3}};
  for (const auto &s : kSteps) {
    EXPECT_EQ(UI_uiapi_PullupAddMenu(bar_, s.place, s.index, root_, -1, "label"), 0);
    EXPECT_EQ(rec->entriesInUse, s.inUse);
  }
  EXPECT_EQ(rec->menuIds[3], 0u);
  EXPECT_EQ(rec->labels[3], nullptr);
  // Deleting the last entry shrinks the count; a middle one is detached.
  EXPECT_EQ(UI_uiapi_PullupDeleteMenu(bar_, 1, 1), 0);
  EXPECT_EQ(rec->entriesInUse, 3u);
  EXPECT_EQ(rec->menuIds[1], static_cast<uint32_t>(-1));
  EXPECT_EQ(UI_uiapi_PullupDeleteMenu(bar_, 0, 0), 0);
  EXPECT_EQ(rec->entriesInUse, 2u);
  char label[4] = "";
  int32_t menu = 0;
  EXPECT_EQ(UI_uiapi_PullupGetMenu(bar_, 0, &menu, nullptr, label, sizeof label), 0);
  EXPECT_EQ(menu, root_);
  EXPECT_STREQ(label, "lab");  // cut to the buffer
  UIT_error_ClearErrors();
  EXPECT_EQ(UI_uiapi_PullupAddMenu(70000, 0, 0, root_, -1, nullptr), -1);
  EXPECT_EQ(UI_uiapi_PullupGetCurrentChild(70000, 1), -1);
  EXPECT_EQ(dbtest::Errors(kEnv).size(), 2u);
}

TEST_F(Pullup, DeferredUpdatesPaintNothingUntilTheBarIsUpdated) {
  UI_uiapi_PullupSetActive(bar_, -1, Obj(4), nullptr);
  UI_uiapi_EventUpdate();
  const std::string before = Pixels();
  ASSERT_FALSE(before.empty());
  ASSERT_EQ(UI_uiapi_ObjectDisplayMode(bar_, 1), 0);
  EXPECT_EQ(UI_uiapi_PullupAddMenu(bar_, 0, 0, root_, Obj(9), "Edit it"), 0);
  EXPECT_EQ(Pixels(), before);
  EXPECT_EQ(UI_uiapi_UpdatePullup(bar_), 0);
  EXPECT_NE(Pixels(), before);
}

TEST_F(Pullup, HoldingAPathCellOpensItsLevelAboveTheBarAndAChoiceBecomesCurrent) {
  ASSERT_EQ(UI_uiapi_PullupSetActive(bar_, -1, Obj(4), nullptr), 0);  // File > Open
  UI_uiapi_EventUpdate();
  EXPECT_EQ(UI_uiapi_PullupGetCurrentChild(bar_, Obj(3)), static_cast<int32_t>(Obj(4)));
  // The second path cell (Open) is pressed and held.
  const POINT pressedAt = PressAndHold(SecondCell("&File"));
  HWND popup = UIP_win32_PullupOpenPopup();
  ASSERT_NE(popup, nullptr);
  RECT pr, br;
  GetWindowRect(popup, &pr);
  GetWindowRect(hbar_, &br);
  EXPECT_LE(pr.bottom, br.top + 2);  // above the bar, over its frame
  // Open, Save, Left, Right: four rows (the separator is not listed), and
  // the pointer stands on the current one.
  const int row = (pr.bottom - pr.top - 4) / 4;
  POINT cursor{};
  GetCursorPos(&cursor);
  EXPECT_EQ(cursor.y, pr.top + 2 + (row - 2) / 2);
  EXPECT_TRUE(Activated().empty());
  // The button held is dragged to the third row (Left) and comes up there.
  plat_inject_mouse_move(pr.left + 8, pr.top + 2 + 2 * row + row / 2);
  plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
  UI_uiapi_EventUpdate();
  EXPECT_EQ(UIP_win32_PullupOpenPopup(), nullptr);
  EXPECT_EQ(Activated(), (std::vector<uint32_t>{Obj(7)}));
  EXPECT_EQ(UI_uiapi_PullupGetCurrentChild(bar_, Obj(3)), static_cast<int32_t>(Obj(7)));
  // The pointer goes back to where the timer fired.
  GetCursorPos(&cursor);
  EXPECT_EQ(cursor.x, pressedAt.x);
  EXPECT_EQ(cursor.y, pressedAt.y);
}

TEST_F(Pullup, ChoosingAnItemWithSubItemsActivatesItsDeepestCurrentChild) {
  ASSERT_EQ(UI_uiapi_PullupSetActive(bar_, -1, Obj(4), nullptr), 0);
  UI_uiapi_EventUpdate();
  PressAndHold(6);  // the File cell
  HWND popup = UIP_win32_PullupOpenPopup();
  ASSERT_NE(popup, nullptr);
  // Released off its rows, the pop-up stays open.
  RECT pr;
  GetWindowRect(popup, &pr);
  plat_inject_mouse_move(pr.right + 20, pr.top);
  plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
  UI_uiapi_EventUpdate();
  ASSERT_EQ(UIP_win32_PullupOpenPopup(), popup);
  // File, Edit, Help: Down three times from no row reaches Help, Enter
  // chooses it, and its first usable child, About, is activated.
  for (UINT key : {static_cast<UINT>(VK_DOWN), static_cast<UINT>(VK_DOWN), static_cast<UINT>(VK_DOWN),
                   static_cast<UINT>(VK_RETURN)}) {
    plat_inject_key(key, TRUE);
    plat_inject_key(key, FALSE);
  }
  UI_uiapi_EventUpdate();
  EXPECT_EQ(UIP_win32_PullupOpenPopup(), nullptr);
  EXPECT_EQ(Activated(), (std::vector<uint32_t>{Obj(11)}));
  EXPECT_EQ(UI_uiapi_PullupGetCurrentChild(bar_, Obj(10)), static_cast<int32_t>(Obj(11)));
  // A short click on the path cell activates its item again.
  Activated().clear();
  const POINT second = BarPoint(SecondCell("&Help"));
  plat_inject_click(second.x, second.y, PLAT_BUTTON_LEFT);
  UI_uiapi_EventUpdate();
  EXPECT_EQ(Activated(), (std::vector<uint32_t>{Obj(11)}));
  EXPECT_EQ(UIP_win32_PullupOpenPopup(), nullptr);
}

TEST_F(Pullup, TheButtonComesUpWhereThePopUpPutThePointerAndChoosesThatRow) {
  ASSERT_EQ(UI_uiapi_PullupSetActive(bar_, -1, Obj(5), nullptr), 0);  // File > Save
  UI_uiapi_EventUpdate();
  PressAndHold(SecondCell("&File"));
  ASSERT_NE(UIP_win32_PullupOpenPopup(), nullptr);
  // No move: the release is hit-tested where SetCursorPos put the pointer.
  plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
  UI_uiapi_EventUpdate();
  EXPECT_EQ(UIP_win32_PullupOpenPopup(), nullptr);
  EXPECT_EQ(Activated(), (std::vector<uint32_t>{Obj(5)}));
}

TEST_F(Pullup, ACommandFromTheWindowsBarMarksItsPathInTheBarsTree) {
  SendMessageA(window_, WM_COMMAND, Obj(8), 0);
  HMenuItem *view = UIP_win32_GetPullupPullDownView(hbar_);
  ASSERT_NE(view, nullptr);
  HMenuItem *right = Find(view, Obj(8));
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(right->parent->currentChild, right);
  EXPECT_EQ(Activated(), (std::vector<uint32_t>{Obj(8)}));
  EXPECT_EQ(UI_uiapi_PullupGetCurrentChild(bar_, Obj(3)), static_cast<int32_t>(Obj(8)));
  // One deferred repaint waits, however many changes asked for one.
  UIP_win32_PullupUpdateActive(hbar_, nullptr);
  MSG msg;
  int waiting = 0;
  while (PeekMessageA(&msg, hbar_, 4055, 4055, PM_REMOVE)) ++waiting;
  EXPECT_EQ(waiting, 1);
}

TEST_F(Pullup, ATreeReplacedWhileAPopUpShowsItClosesThePopUpFirst) {
  ASSERT_EQ(UI_uiapi_PullupSetActive(bar_, -1, Obj(4), nullptr), 0);
  UI_uiapi_EventUpdate();
  PressAndHold(6);
  ASSERT_NE(UIP_win32_PullupOpenPopup(), nullptr);
  EXPECT_EQ(UI_uiapi_SetPullupPullDownView(bar_, root_), 0);
  EXPECT_EQ(UIP_win32_PullupOpenPopup(), nullptr);
  plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
  plat_inject_key(VK_RETURN, TRUE);
  plat_inject_key(VK_RETURN, FALSE);
  UI_uiapi_EventUpdate();
  EXPECT_TRUE(Activated().empty());
  // Deleting the menu root the bar reads leaves the bar its own tree.
  const Entno file = Obj(3), open = Obj(4);
  EXPECT_EQ(UI_uiapi_DeleteObject(root_), 0);
  EXPECT_EQ(UI_uiapi_PullupGetCurrentChild(bar_, file), static_cast<int32_t>(open));
}

}  // namespace

}  // namespace
}  // namespace w32pumenu_test
