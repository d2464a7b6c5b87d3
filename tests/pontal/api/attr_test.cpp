// The attribute accessors called directly: value limits, button roles and
// radio groups, check marks between separators, labels and their string
// ids, list-box columns and selection modes, boxes before and after
// generation, window states and the QV data records.
#include <cstring>
#include <string>
#include <vector>

#include "pontal/db/statedb.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtutil.h"
#include "pontal/win32/w32mdi.h"
#include "tests/pontal/api/objtest.h"

namespace {

using objtest::Box;
using objtest::ObjTest;

class Accessors : public ObjTest {};

TEST_F(Accessors, ValuesOutsideTheirRangeFailSilentlyOrRecordAsDescribed) {
  const int32_t button = Obj(2);
  const int32_t window = Win(1);
  struct Case {
    const char *what;
    int32_t (*call)(int32_t object);
    bool onWindow;
    int32_t result;
    int32_t error;  // recorded code, 0 none
  };
  const Case cases[] = {
      {"pen 20", [](int32_t o) { return SetPen(1, o, 20); }, false, 0, 0},
      {"pen 21", [](int32_t o) { return SetPen(1, o, 21); }, false, -1, 0},
      {"pen -1", [](int32_t o) { return SetPen(1, o, -1); }, false, -1, 0},
      {"colour 69", [](int32_t o) { return SetColor(1, o, UI_COLOR_FG, 69); }, false, 0, 0},
      {"colour 70", [](int32_t o) { return SetColor(1, o, UI_COLOR_BG, 70); }, false, -1, 0},
      {"selector 5008", [](int32_t o) { return SetColor(1, o, 5008, 3); }, false, 0, 2},
      {"options 2", [](int32_t o) { return SetOptFlags(1, o, 2); }, true, 0, 0},
      {"options 3", [](int32_t o) { return SetOptFlags(1, o, 3); }, true, -1, 0},
      {"options on a button", [](int32_t o) { return SetOptFlags(1, o, 1); }, false, -1, 0},
      {"resize flags on a button", [](int32_t o) { return SetResizeFlags(1, o, 5); }, false, 0, 0},
      {"window parts on a button", [](int32_t o) { return SetWinParts(1, o, 5); }, false, -1, 2},
      {"help on a push button", [](int32_t o) { return SetTButHelp(1, o, 1); }, false, 0, 0},
      {"slot 0", [](int32_t) { return SetPen(1, 0, 1); }, false, -1, 2},
      {"slot 0 of a get", [](int32_t) { int32_t v; return GetEnabled(1, 0, &v); }, false, -1, 2},
  };
  for (const Case &c : cases) {
    Clear();
    EXPECT_EQ(c.call(c.onWindow ? window : button), c.result) << c.what;
    const auto errors = Errors();
    if (c.error == 0) {
      EXPECT_TRUE(errors.empty()) << c.what;
    } else {
      ASSERT_EQ(errors.size(), 1u) << c.what;
      EXPECT_EQ(errors[0].first, c.error) << c.what;
      EXPECT_TRUE(dbtest::IsErrorTextWithANumber(errors[0].second, "attr")) << errors[0].second;
    }
  }
  EXPECT_EQ(Rec(button)->std.pen, 20);
  EXPECT_EQ(Rec(button)->std.fg, 69);
  EXPECT_EQ(As<WindowRec>(window)->options, 2);
}

TEST_F(Accessors, DefaultAndCancelRolesOfPushButtons) {
  const int32_t window = Win(1), ok = Obj(2), cancel = Obj(3), toggle = Obj(4);
  int32_t def = 0, can = 0;
  ASSERT_EQ(GetTButDefault(1, window, &def), 0);
  ASSERT_EQ(GetTButCancel(1, ok, &can), 0);
  EXPECT_EQ(def, ok);
  EXPECT_EQ(can, cancel);

  // The cancel button made default loses its cancel role; the old default
  // loses its mark.
  EXPECT_EQ(SetTButDefault(1, cancel, 1), 0);
  EXPECT_EQ(As<WindowRec>(window)->defaultButton, cancel);
  EXPECT_EQ(As<WindowRec>(window)->cancelButton, 0);
  EXPECT_EQ(As<TextButtonRec>(cancel)->defCancel, 1u);
  EXPECT_EQ(As<TextButtonRec>(ok)->defCancel, 0u);
  EXPECT_EQ(SetTButDefault(1, cancel, 0), 0);
  EXPECT_EQ(As<WindowRec>(window)->defaultButton, 0);
  EXPECT_EQ(As<TextButtonRec>(cancel)->defCancel, 0u);

  // Toggle buttons take no role and no help.
  Clear();
  EXPECT_EQ(SetTButCancel(1, toggle, 1), -1);
  EXPECT_EQ(SetTButHelp(1, toggle, 1), -1);
  EXPECT_EQ(Errors().size(), 2u);
  EXPECT_EQ(As<WindowRec>(window)->cancelButton, 0);
}

TEST_F(Accessors, SelectingARadioButtonClearsItsRadioSiblingsOnly) {
  const int32_t window = Win(1), toggle = Obj(4), radio1 = Obj(12), radio2 = Obj(13);
  // Without a native widget the state cannot be set.
  Clear();
  EXPECT_EQ(SetTButSelectionState(1, radio2, 1), -1);
  ASSERT_EQ(Errors().size(), 1u);

  HWND frame = GenerateWindow(window, {50, 50, 300, 200});
  GenerateButton(toggle, frame, {10, 40, 80, 24}, UIP_TBUT_CHECK);
  GenerateButton(radio1, frame, {10, 70, 80, 24}, UIP_TBUT_RADIO);
  GenerateButton(radio2, frame, {100, 70, 80, 24}, UIP_TBUT_RADIO);
  Rec(toggle)->flags |= 1;
  Rec(radio1)->flags |= 1;
  EXPECT_EQ(SetTButSelectionState(1, radio2, 1), 0);
  EXPECT_EQ(Rec(radio2)->flags & 1, 1);
  EXPECT_EQ(Rec(radio1)->flags & 1, 0);
  EXPECT_EQ(Rec(toggle)->flags & 1, 1);
  Clear();
  EXPECT_EQ(SetTButSelectionState(1, radio2, 2), -1);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_TRUE(dbtest::IsErrorText(Errors()[0].second, "attr", "2"));
  // A push button's state is its record's bit.
  int32_t state = -1;
  GenerateButton(Obj(2), frame, {10, 10, 80, 24});
  Rec(Obj(2))->flags |= 1;
  EXPECT_EQ(GetTButSelectionState(1, Obj(2), &state), 0);
  EXPECT_EQ(state, 1);
}

TEST_F(Accessors, CheckingARadioMenuItemUnchecksItsGroupBetweenSeparators) {
  const int32_t first = Entry(21), second = Entry(22), beyond = Entry(24), plain = Entry(25);
  // Without a native menu entry nothing is checked.
  Clear();
  EXPECT_EQ(SetChecked(1, first, 1), -1);
  EXPECT_EQ(Errors().size(), 1u);

  HMENU menu = CreateMenu();
  for (int32_t item : {first, second, beyond, plain}) Rec(item)->handle = menu;
  EXPECT_EQ(SetChecked(1, first, 1), 0);
  EXPECT_EQ(SetChecked(1, beyond, 1), 0);
  EXPECT_EQ(SetChecked(1, second, 1), 0);
  int32_t a = -1, b = -1, c = -1;
  GetChecked(1, first, &a);
  GetChecked(1, second, &b);
  GetChecked(1, beyond, &c);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(c, 1);
  Clear();
  EXPECT_EQ(SetChecked(1, plain, 3), -1);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_TRUE(dbtest::IsErrorText(Errors()[0].second, "attr", "3"));
  DestroyMenu(menu);
}

TEST_F(Accessors, LabelsKeepTheirStringIdsUnlessAnotherEntityShowsThem) {
  const int32_t radio1 = Obj(12), radio2 = Obj(13);
  const auto id = [](int32_t object) { return As<TextButtonRec>(object)->label->id; };
  ASSERT_EQ(id(radio1), 5);
  // The label is shared: the other button keeps string 5, the new text takes
  // an id of its own.
  EXPECT_EQ(SetLabel(1, radio1, UI_LABEL_TBUT, "Mine"), 0);
  EXPECT_NE(id(radio1), 5);
  EXPECT_STREQ(UI_uiapi_FindStringById(static_cast<uint32_t>(rf_), 5), "Radio");
  char text[UI_ATTR_TEXT_MAX];
  EXPECT_EQ(GetLabel(1, radio2, UI_LABEL_TBUT, text), 0);
  EXPECT_STREQ(text, "Radio");
  // Its own label it replaces under the same id; an empty text removes it.
  const int32_t own = id(radio1);
  EXPECT_EQ(SetLabel(1, radio1, UI_LABEL_TBUT, "Again"), 0);
  EXPECT_EQ(id(radio1), own);
  EXPECT_STREQ(UI_uiapi_FindStringById(static_cast<uint32_t>(rf_), own), "Again");
  // A label set to its own text, as the string table hands it out, keeps
  // it: the text is taken before the old string goes.
  EXPECT_EQ(SetLabel(1, radio1, UI_LABEL_TBUT, UI_uiapi_FindStringById(static_cast<uint32_t>(rf_), own)), 0);
  EXPECT_EQ(id(radio1), own);
  EXPECT_STREQ(As<TextButtonRec>(radio1)->label->text, "Again");
  EXPECT_EQ(SetLabel(1, radio1, UI_LABEL_TBUT, ""), 0);
  EXPECT_EQ(As<TextButtonRec>(radio1)->label, nullptr);
  std::strcpy(text, "x");
  EXPECT_EQ(GetLabel(1, radio1, UI_LABEL_TBUT, text), 0);
  EXPECT_STREQ(text, "");
  // Unknown selectors record error 4 and still give 0 (the applier then
  // reports the missing native window).
  Clear();
  EXPECT_EQ(SetLabel(1, radio2, 6403, "accel"), 0);
  ASSERT_FALSE(Errors().empty());
  EXPECT_EQ(Errors()[0].first, 4);
}

TEST_F(Accessors, LabelsAndIconsAreCutToTheBuffer) {
  const std::string longText(3000, 'a');
  ASSERT_EQ(SetLabel(1, Win(1), UI_LABEL_WINDOW, longText.c_str()), 0);
  ASSERT_EQ(SetIcon(1, Win(1), longText.c_str()), 0);
  std::vector<char> buffer(UI_ATTR_TEXT_MAX + 16, 'z');
  EXPECT_EQ(GetLabel(1, Win(1), UI_LABEL_WINDOW, buffer.data()), 0);
  EXPECT_EQ(std::strlen(buffer.data()), 1023u);
  EXPECT_EQ(buffer[UI_ATTR_TEXT_MAX], 'z');
  std::fill(buffer.begin(), buffer.end(), 'z');
  EXPECT_EQ(GetIcon(1, Win(1), buffer.data()), 0);
  EXPECT_EQ(std::strlen(buffer.data()), 1023u);
  EXPECT_EQ(buffer[UI_ATTR_TEXT_MAX], 'z');
  Clear();
  EXPECT_EQ(GetIcon(1, Obj(5), buffer.data()), -1);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0].first, 4);
}

TEST_F(Accessors, ListBoxSelectionModesAndColumns) {
  const int32_t list = Obj(7);
  for (int32_t mode : {0, 1, 2, 4, 5, 6, 8, 9, 10}) EXPECT_EQ(SetLBoxExtSel(1, list, mode), 0) << mode;
  Clear();
  for (int32_t mode : {3, 7, 11, -1}) EXPECT_EQ(SetLBoxExtSel(1, list, mode), -3) << mode;
  EXPECT_TRUE(Errors().empty());
  int32_t mode = -1;
  EXPECT_EQ(GetLBoxExtSel(1, list, &mode), 0);
  EXPECT_EQ(mode, 10);

  // Three columns without justifications: each gets 1.
  uint32_t scl[3] = {4, 5, 6}, widths[3] = {30, 40, 50};
  const LBoxColWidths set{3, scl, widths, nullptr};
  EXPECT_EQ(SetLBoxColWidth(1, list, &set), 0);
  LBoxColWidths got{};
  EXPECT_EQ(GetLBoxColWidth(1, list, &got), 0);
  ASSERT_EQ(got.count, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(got.scl[i], scl[i]);
    EXPECT_EQ(got.widths[i], widths[i]);
    EXPECT_EQ(got.justifications[i], 1u);
  }
  // An scl value of 0 ends the report.
  scl[1] = 0;
  EXPECT_EQ(SetLBoxColWidth(1, list, &set), 0);
  EXPECT_EQ(GetLBoxColWidth(1, list, &got), 0);
  EXPECT_EQ(got.count, 1);
  Clear();
  EXPECT_EQ(GetLBoxColWidth(1, Obj(2), &got), -1);
  EXPECT_EQ(SetLBoxColWidth(1, list, nullptr), -1);
  EXPECT_EQ(Errors().size(), 2u);
}

TEST_F(Accessors, TextEditTextsCaretAndInsertMode) {
  const int32_t edit = Obj(6);  // maximum length 5
  char *text = nullptr;
  Clear();
  EXPECT_EQ(GetTextValue(1, edit, &text), -1);  // no window record yet
  ASSERT_EQ(Errors().size(), 1u);
  HWND frame = GenerateWindow(Win(1), {0, 0, 300, 200});
  GenerateTextEdit(edit, frame, {10, 10, 150, 24}, "hello");
  // Eight characters, cut at the maximum length; the copy is the toolkit's.
  EXPECT_EQ(UI_uiapi_VaSetValues(edit, UI_ATTR_TEXT, "eight ch", 0), 0);
  EXPECT_EQ(UI_uiapi_VaGetValues(edit, UI_ATTR_TEXT, &text, 0), 0);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "eight");
  EXPECT_EQ(text, As<TextEditRec>(edit)->text);
  // Other kinds get null and 0.
  char *none = reinterpret_cast<char *>(1);
  EXPECT_EQ(UI_uiapi_VaGetValues(Obj(2), UI_ATTR_TEXT, &none, 0), 0);
  EXPECT_EQ(none, nullptr);
  // Caret, insert mode, selection and clipboard reach the edit.
  int32_t caret = -1, insert = -1;
  EXPECT_EQ(UI_uiapi_VaSetValues(edit, UI_ATTR_CURSOR_POSITION, 3, UI_ATTR_INSERT_MODE, 1, 0), 0);
  EXPECT_EQ(UI_uiapi_VaGetValues(edit, UI_ATTR_CURSOR_POSITION, &caret, UI_ATTR_INSERT_MODE, &insert, 0), 0);
  EXPECT_EQ(caret, 3);
  EXPECT_EQ(insert, 1);
  EXPECT_EQ(UI_uiapi_TextSelect(edit, 1, 0, 0), 0);
  EXPECT_EQ(UI_uiapi_ObjectExtendedOpt(edit, 2), 0);
  EXPECT_EQ(UI_uiapi_TextEnableMenu(edit, 0), 0);
}

TEST_F(Accessors, BoxesComeFromTheRecordUntilThereIsANativeWindow) {
  const int32_t window = Win(2);
  Box box{};
  EXPECT_EQ(GetResbox(1, window, 519, box.data()), 0);
  EXPECT_EQ(box, (Box{0, 0, 200, 100}));
  // Width 0 is refused with error 33 before anything else, slot 0 too.
  Clear();
  const int32_t flat[4] = {1, 1, 0, 10};
  EXPECT_EQ(SetResbox(1, 0, flat), -1);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0].first, 33);
  // No native window: error 2.
  Clear();
  const int32_t moved[4] = {30, 40, 250, 150};
  EXPECT_EQ(SetResbox(1, window, moved), -1);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0].first, 2);

  HWND native = GenerateWindow(window, {60, 70, 220, 110});
  EXPECT_EQ(SetResbox(1, window, moved), 0);
  EXPECT_EQ(GetResbox(1, window, 519, box.data()), 0);
  EXPECT_EQ(box, (Box{30, 40, 250, 150}));
  EXPECT_EQ(GetResbox(1, window, 526, box.data()), 0);
  EXPECT_EQ(box, (Box{0, 0, 200, 100}));

  // The box it has already moves nothing.
  plat_trace_start();
  EXPECT_EQ(SetResbox(1, window, moved), 0);
  PLAT_TRACE_ENTRY e;
  int positions = 0;
  for (UINT i = 0; i < plat_trace_count(); ++i)
    if (plat_trace_get(i, &e) && e.message == WM_WINDOWPOSCHANGING && e.hwnd == native) ++positions;
  EXPECT_EQ(positions, 0);

  // A maximised window keeps the box as the geometry it restores to.
  ShowWindow(native, SW_SHOWMAXIMIZED);
  RECT before;
  GetWindowRect(native, &before);
  const int32_t restore[4] = {15, 25, 180, 120};
  EXPECT_EQ(SetResbox(1, window, restore), 0);
  RECT after;
  GetWindowRect(native, &after);
  EXPECT_EQ(after.right - after.left, before.right - before.left);
  int32_t normal[4] = {};
  EXPECT_EQ(UIP_GetRestoreRectangle(1, window, normal), 0);
  EXPECT_EQ(normal[2], 180);
  EXPECT_EQ(normal[3], 120);
}

TEST_F(Accessors, WindowStatesFollowTheNativeWindow) {
  const int32_t window = Win(3);
  int32_t state = 0;
  EXPECT_EQ(GetWindowState(1, window, &state), 0);
  EXPECT_EQ(state, 3);
  HWND native = GenerateWindow(window, {40, 40, 200, 100});
  As<WindowRec>(window)->hd.std.visibility = 1;
  EXPECT_EQ(GetWindowState(1, window, &state), 0);
  EXPECT_EQ(state, 1);
  As<WindowRec>(window)->hd.std.visibility = 0;
  EXPECT_EQ(GetWindowState(1, window, &state), 0);
  EXPECT_EQ(state, 2);
  ShowWindow(native, SW_SHOWMAXIMIZED);
  As<WindowRec>(window)->hd.std.visibility = 1;
  EXPECT_EQ(GetWindowState(1, window, &state), 0);
  EXPECT_EQ(state, 5);
  ShowWindow(native, SW_SHOWMINIMIZED);
  EXPECT_EQ(GetWindowState(1, window, &state), 0);
  EXPECT_EQ(state, 4);
}

TEST_F(Accessors, ResizeFlagsOfAWindowTheToolkitDidNotMakeAreReportedAsAFailure) {
  const int32_t area = Obj(9);
  HWND plain = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  Generated(area, plain);
  int32_t flags = 0;
  EXPECT_EQ(GetResizeFlags(1, area, &flags), -1);
  EXPECT_EQ(flags, -1);
  GenerateWindow(Win(4), {0, 0, 100, 100});
  EXPECT_EQ(SetResizeFlags(1, Win(4), 0x21), 0);
  EXPECT_EQ(GetResizeFlags(1, Win(4), &flags), 0);
}

TEST_F(Accessors, UserFlagsByKind) {
  int32_t flags = 0;
  EXPECT_EQ(GetUserFlags(1, Obj(8), &flags), 0);
  EXPECT_EQ(flags, 3);
  EXPECT_EQ(SetUserFlags(1, Obj(8), 0x10005), 0);
  EXPECT_EQ(GetUserFlags(1, Obj(8), &flags), 0);
  EXPECT_EQ(flags, 0x10005);
  // A window keeps 16 bits.
  EXPECT_EQ(SetUserFlags(1, Win(1), 0x10005), 0);
  EXPECT_EQ(GetUserFlags(1, Win(1), &flags), 0);
  EXPECT_EQ(flags, 5);
  Clear();
  EXPECT_EQ(SetUserFlags(1, Obj(2), 1), -1);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_TRUE(dbtest::IsErrorText(Errors()[0].second, "attr", "226"));
}

class QVData : public ObjTest {
 protected:
  void SetUp() override {
    ObjTest::SetUp();
    qv_ = LoadQV();
    ASSERT_GT(qv_, 0);
    sys_ = UI_uiapi_FindBlockById(qv_, 0);
    group_ = UI_uiapi_FindObjectByBlock(sys_, 2);
    ASSERT_GT(group_, 0);
  }
  int32_t Menu(int32_t n) const { return UI_uiapi_FindObjectByMenuGroup(group_, n); }
  int32_t qv_ = 0, sys_ = 0, group_ = 0;
};

TEST_F(QVData, MenusFromTheStartFillBlocksFromTheFrontThoseFromTheEndFromTheBack) {
  std::vector<uintptr_t> record(UI_QV_GROUP_WORDS + 4 * UI_QV_MENU_WORDS, 0);
  EXPECT_EQ(GetQVMenuMessageData(static_cast<uint32_t>(group_), record.data()), 0);
  EXPECT_EQ(record[0], static_cast<uintptr_t>(sys_));
  EXPECT_STREQ(reinterpret_cast<const char *>(record[2]), "group one");
  EXPECT_EQ(record[3], static_cast<uintptr_t>(group_));
  EXPECT_EQ(record[6], 4u);
  EXPECT_EQ(record[7], 1u);
  EXPECT_EQ((std::vector<uintptr_t>{record[8], record[9], record[10]}), (std::vector<uintptr_t>{1, 4, 5}));
  // Blocks in the order m1, m3, m4, m2.
  const uintptr_t values[4] = {11, 13, 14, 12};
  const uintptr_t positions[4] = {1, 2, 2, 1};
  for (int b = 0; b < 4; ++b) {
    const uintptr_t *block = record.data() + UI_QV_GROUP_WORDS + UI_QV_MENU_WORDS * b;
    EXPECT_EQ(block[0], values[b]) << b;
    EXPECT_EQ(block[2], positions[b]) << b;
  }
  // m1: dit 1 selects its second item's value; its two items follow.
  const uintptr_t *m1 = record.data() + UI_QV_GROUP_WORDS;
  EXPECT_EQ(m1[5], 22u);
  EXPECT_EQ(m1[8], 2u);
  EXPECT_EQ(m1[9 + 1], 21u);
  EXPECT_STREQ(reinterpret_cast<const char *>(m1[9 + 4]), "one");
  EXPECT_STREQ(reinterpret_cast<const char *>(m1[9 + 7 + 5]), "I2");
}

TEST_F(QVData, AtMost24LevelsAndItemsPerMenuAreWritten) {
  const int32_t last = Menu(6);  // m2: the last block
  const int32_t third = Menu(8);  // m4: the block before it
  for (int i = 0; i < 30; ++i) {
    DbAddQVMenuItem(1, 0, static_cast<Entno>(last), "X", nullptr, 100 + i, 0, nullptr);
    DbAddQVMenuItem(1, 0, static_cast<Entno>(third), "Y", nullptr, 200 + i, 0, nullptr);
    DbAddQVLevel(1, 0, static_cast<Entno>(group_), "L", 9, 9, 9, 9, 9, 0, nullptr);
  }
  const size_t size = UI_QV_GROUP_WORDS + 4 * UI_QV_MENU_WORDS;
  std::vector<uintptr_t> record(size + 64, 0xABAB);
  EXPECT_EQ(GetQVMenuMessageData(static_cast<uint32_t>(group_), record.data()), 0);
  // Nothing past the record, and m2's block is whole although m4 has more
  // items than fit.
  for (size_t i = size; i < record.size(); ++i) EXPECT_EQ(record[i], 0xABABu) << i;
  const uintptr_t *m2 = record.data() + UI_QV_GROUP_WORDS + 3 * UI_QV_MENU_WORDS;
  EXPECT_EQ(m2[0], 12u);
  EXPECT_EQ(m2[8], 30u);
  EXPECT_EQ(m2[9 + 1], 100u);
  // Levels stop before the first block.
  EXPECT_EQ(record[UI_QV_GROUP_WORDS], 11u);
}

TEST_F(QVData, FunctionsAndMessages) {
  std::vector<uintptr_t> record(8, 0x5A);
  const int32_t function = UI_uiapi_FindFunctionById(qv_, 9);
  EXPECT_EQ(GetQVMenuMessageData(static_cast<uint32_t>(function), record.data()), 0);
  EXPECT_STREQ(reinterpret_cast<const char *>(record[0]), "function");
  EXPECT_STREQ(reinterpret_cast<const char *>(record[1]), "comment");
  EXPECT_STREQ(reinterpret_cast<const char *>(record[2]), "open");
  EXPECT_EQ(record[3], 0x5Au);  // no second icon: not written
  const int32_t message = UI_uiapi_FindObjectByBlock(UI_uiapi_FindBlockById(qv_, 10), 11);
  EXPECT_EQ(GetQVMenuMessageData(static_cast<uint32_t>(message), record.data()), 0);
  EXPECT_EQ((std::vector<uintptr_t>(record.begin(), record.begin() + 5)), (std::vector<uintptr_t>{11, 1, 2, 3, 4}));
  EXPECT_STREQ(reinterpret_cast<const char *>(record[5]), "message");
  Clear();
  EXPECT_EQ(GetQVMenuMessageData(static_cast<uint32_t>(Menu(3)), record.data()), -1);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_TRUE(dbtest::IsErrorText(Errors()[0].second, "attr", "217"));
}

}  // namespace
