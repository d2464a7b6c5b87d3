// The common dialogs over their descriptors: message dialogs (type, default,
// icon and answer codes, refusals, Help, topmost owners), printer set-up,
// colours and the file dialog's filter string, default-extension hook and
// both layouts of several names.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/commdlg.h"
#include "pontal/api/uidlgint.h"
#include "pontal/uidialog.h"
#include "pontal/uiheap.h"
#include "pontal/win32/w32modal.h"
#include "tests/pontal/api/nfytest.h"
#include "tests/platform/user/shot.h"
#include "tests/xvfbstart.h"
#include "tools/png.h"

// The test program compiles its files in batches, one unit each: this
// file's names stay in a namespace of its own.
namespace uidialog_test {
namespace {

namespace {

using nfytest::kEnv;

class Dialogs : public nfytest::NfyTest {
 protected:
  void SetUp() override {
    NfyTest::SetUp();
    plat_message_box_forget();
    win_ = WindowEnt();
    hwin_ = MakeWindow(win_);
  }
  void TearDown() override {
    plat_setting_set("MESSAGEBOX_ANSWER", nullptr);
    plat_setting_set("MESSAGEBOX_SHOW", nullptr);
    NfyTest::TearDown();
  }

  static MessageDialogData Box(int32_t b0, int32_t b1, int32_t b2, int32_t def, int32_t icon = 0) {
    MessageDialogData d{};
    d.message = "Save changes?";
    d.buttons[0] = b0;
    d.buttons[1] = b1;
    d.buttons[2] = b2;
    d.defaultButton = def;
    d.icon = icon;
    return d;
  }

  Entno win_ = 0;
  HWND hwin_ = nullptr;
};

// ---- Message dialogs

TEST_F(Dialogs, MessageDialogsShowTheirTypeDefaultAndIconAndAnswerTheToolkitsCodes) {
  struct Row {
    const char *what;
    int32_t b0, b1, b2, def, icon;
    const char *answer;  // the button the user picks (unset: the default)
    UINT type;           // the box shown, without MB_TASKMODAL
    int32_t result;
  };
  const Row rows[] = {
      {"OK and Cancel, Cancel default", 5, 4, 1, 4, 0, nullptr, MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONASTERISK, 4},
      {"yes-no-cancel, Cancel third", 3, 2, 4, 4, 2, nullptr, MB_YESNOCANCEL | MB_DEFBUTTON3 | MB_ICONQUESTION, 4},
      {"abort-retry-ignore, Ignore", 6, 7, 8, 8, 4, nullptr, MB_ABORTRETRYIGNORE | MB_DEFBUTTON3 | MB_ICONHAND, 8},
      {"retry in abort-retry-ignore", 8, 6, 7, 7, 3, "IDABORT",
       MB_ABORTRETRYIGNORE | MB_DEFBUTTON2 | MB_ICONEXCLAMATION, 6},
      {"OK alone, default none", 5, 1, 1, 1, 9, nullptr, MB_OK | MB_DEFBUTTON1 | MB_ICONASTERISK, 5},
      {"yes-no, No default, Yes picked", 2, 3, 1, 2, 0, "IDYES", MB_YESNO | MB_DEFBUTTON2 | MB_ICONASTERISK, 3},
      {"yes-no, Yes default, No picked", 3, 2, 1, 3, 0, "IDNO", MB_YESNO | MB_DEFBUTTON1 | MB_ICONASTERISK, 2},
      {"retry-cancel, Retry", 4, 7, 1, 7, 0, "IDRETRY", MB_RETRYCANCEL | MB_DEFBUTTON1 | MB_ICONASTERISK, 7},
      {"OK wins over retry-cancel", 7, 4, 5, 5, 0, "IDCANCEL", MB_OKCANCEL | MB_DEFBUTTON1 | MB_ICONASTERISK, 4},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    plat_setting_set("MESSAGEBOX_ANSWER", row.answer != nullptr ? row.answer : "");
    MessageDialogData d = Box(row.b0, row.b1, row.b2, row.def, row.icon);
    d.parentObject = win_;
    d.result = -5;
    ASSERT_EQ(UI_uiapi_MessageDialog(&d), 0);
    EXPECT_EQ(d.result, row.result);
    const char *caption = nullptr;
    UINT type = 0;
    ASSERT_TRUE(plat_message_box_last(&caption, nullptr, &type));
    EXPECT_EQ(type, row.type | MB_TASKMODAL);
    EXPECT_STREQ(caption, "Message Dialog");
  }
  // Every modal level the boxes pushed is gone again.
  EXPECT_TRUE(IsWindowEnabled(hwin_));
  EXPECT_EQ(UIP_win32_IsModalDisabled(hwin_), 0);
}

TEST_F(Dialogs, RefusedMessageDialogsRecordTheirErrorThenError2AndShowNothing) {
  struct Row {
    int32_t b0, b1, b2, def, icon, error;
  };
  const Row rows[] = {{1, 5, 4, 0, 0, 18}, {5, 5, 1, 0, 0, 18}, {5, 4, 4, 0, 0, 18}, {3, 4, 1, 0, 0, 20},
                      {5, 1, 1, 2, 0, 20}, {5, 1, 1, 0, 5, 20}, {6, 7, 1, 0, 0, 20}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.b0 * 100 + row.b1 * 10 + row.b2);
    UIT_error_ClearErrors();
    MessageDialogData d = Box(row.b0, row.b1, row.b2, row.def, row.icon);
    d.result = 77;
    EXPECT_EQ(UI_uiapi_MessageDialog(&d), -1);
    EXPECT_EQ(d.result, 77);
    const auto errors = dbtest::Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].first, row.error);
    EXPECT_EQ(errors[1].first, 2);
    EXPECT_TRUE(dbtest::IsErrorText(errors[0].second, "uidialog", std::to_string(row.b0)));
  }
  EXPECT_EQ(plat_message_box_count(), 0u);
  EXPECT_EQ(UI_uiapi_MessageDialog(nullptr), -1);
}

TEST_F(Dialogs, AMessageDialogOwnedByAWindowWithUserFlag2StaysOnTop) {
  plat_setting_set("MESSAGEBOX_ANSWER", "");
  MessageDialogData d = Box(5, 1, 1, 0);
  d.title = "Note";
  d.parentObject = win_;
  KindRecord<WindowRec>(Rec(win_))->userFlags = 2;
  ASSERT_EQ(UI_uiapi_MessageDialog(&d), 0);
  UINT type = 0;
  const char *caption = nullptr;
  ASSERT_TRUE(plat_message_box_last(&caption, nullptr, &type));
  EXPECT_STREQ(caption, "Note");
  EXPECT_NE(type & MB_TOPMOST, 0u);
  KindRecord<WindowRec>(Rec(win_))->userFlags = 0;
  ASSERT_EQ(UI_uiapi_MessageDialog(&d), 0);
  ASSERT_TRUE(plat_message_box_last(nullptr, nullptr, &type));
  EXPECT_EQ(type & MB_TOPMOST, 0u);
}

struct HelpCall {
  int count = 0;
  uint32_t context = 0, data = 0;
};
HelpCall g_help;

void RecordHelp(uint32_t context, uint32_t data) {
  ++g_help.count;
  g_help.context = context;
  g_help.data = data;
}

TEST_F(Dialogs, HelpInAShownMessageDialogCallsTheHelpProcedureWithItsContextAndData) {
  plat_setting_set("MESSAGEBOX_SHOW", "1");
  MessageDialogData d = Box(5, 4, 1, 4, 3);
  d.parentObject = win_;
  d.helpContext = 4711;
  d.helpData = 99;
  d.helpProc = RecordHelp;
  g_help = HelpCall{};
  // F1 asks for help without closing the box; Enter then takes its
  // default, Cancel.
  for (UINT key : {static_cast<UINT>(VK_F1), static_cast<UINT>(VK_RETURN)}) {
    plat_inject_key(key, TRUE);
    plat_inject_key(key, FALSE);
  }
  ASSERT_EQ(UI_uiapi_MessageDialog(&d), 0);
  EXPECT_EQ(d.result, 4);
  EXPECT_EQ(g_help.count, 1);
  EXPECT_EQ(g_help.context, 4711u);
  EXPECT_EQ(g_help.data, 99u);
  UINT type = 0;
  ASSERT_TRUE(plat_message_box_last(nullptr, nullptr, &type));
  EXPECT_NE(type & MB_HELP, 0u);
  EXPECT_TRUE(IsWindowEnabled(hwin_));
}

// ---- Printer set-up and colours

TEST_F(Dialogs, TheSilentPrinterSetUpTakesTheDefaultPrinterWithTheRecordsCopies) {
  int32_t silent = 1;
  ASSERT_EQ(UI_uiapi_PrintSetupDialog_flg(1, &silent), 0);
  silent = 0;
  UI_uiapi_PrintSetupDialog_flg(0, &silent);
  EXPECT_EQ(silent, 1);
  PrintSetupData data{};
  data.copies = 3;
  ASSERT_EQ(UI_uiapi_PrintSetupDialog(win_, &data), 0);
  PrintDialogState &s = PrintDialog();
  EXPECT_EQ(data.printDialog, &s);
  ASSERT_NE(s.dialog.hDC, nullptr);
  EXPECT_EQ(GetDeviceCaps(s.dialog.hDC, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_EQ(s.setupDone, 1);
  EXPECT_EQ(s.ownerObject, static_cast<int32_t>(win_));
  EXPECT_EQ(data.copies, 3);
  const auto *mode = static_cast<const DEVMODEA *>(GlobalLock(s.dialog.hDevMode));
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->dmCopies, 3);
  EXPECT_STREQ(reinterpret_cast<const char *>(mode->dmDeviceName), "Print to File");
  GlobalUnlock(s.dialog.hDevMode);

  // A shown set-up that the user cancels keeps the printer; copies below 1
  // count as 1.
  silent = 0;
  UI_uiapi_PrintSetupDialog_flg(1, &silent);
  HDC before = s.dialog.hDC;
  data.copies = 0;
  ASSERT_EQ(UI_uiapi_PrintSetupDialog(0, &data), 0);
  EXPECT_EQ(s.dialog.hDC, before);
  EXPECT_EQ(data.copies, 1);
  EXPECT_EQ(UI_uiapi_PrintSetupDialog(0, nullptr), -1);
  EXPECT_EQ(UI_uiapi_PrinterPageSetupDialog(), 0);
}

TEST_F(Dialogs, ACancelledColourDialogKeepsTheColourAndBadArgumentsAreRefused) {
  uint32_t colour[3] = {0x112, 34, 56};
  EXPECT_EQ(UI_uiapi_ChooseColor(win_, colour), 0);
  EXPECT_EQ(colour[0], 0x112u);
  EXPECT_EQ(colour[2], 56u);
  EXPECT_EQ(UI_uiapi_ChooseColor(0, colour), 0);
  EXPECT_EQ(UI_uiapi_ChooseColor(win_, nullptr), -1);
  const Entno unmade = WindowEnt();
  EXPECT_EQ(UI_uiapi_ChooseColor(unmade, colour), -1);
  EXPECT_TRUE(IsWindowEnabled(hwin_));
}

// ---- File dialog

TEST_F(Dialogs, ACancelledFileDialogLeavesTheResultAndTheCurrentDirectoryAsTheyWere) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  FileDialogData d{};
  d.mode = UI_FILEDIALOG_OPEN_MANY;
  d.parentObject = win_;
  d.initialDirectory = "/";
  d.resultCount = -3;
  EXPECT_EQ(UI_uiapi_FileDialog(&d), 0);
  EXPECT_EQ(d.resultCount, -3);
  EXPECT_EQ(d.resultList, nullptr);
  char now[4096];
  ASSERT_NE(getcwd(now, sizeof now), nullptr);
  EXPECT_STREQ(now, cwd);
  EXPECT_TRUE(IsWindowEnabled(hwin_));
}

TEST(FileDialogFilters, FiltersThatDoNotFitWithRoomToSpareAreLeftOut) {
  FileDialogData d{};
  EXPECT_EQ(UIP_uiapi_FileDialogFilters(d), (std::vector<char>{' ', '\0', '\0'}));
  d.filterCount = 3;
  const std::string big(1010, 'n');
  d.filterNames[0] = "Text";
  d.filterPatterns[0] = "*.txt";
  d.filterNames[1] = big.c_str();  // 1010 + 3 + 3 does not fit behind the first 11 bytes
  d.filterPatterns[1] = "*.*";
  d.filterNames[2] = "All";
  d.filterPatterns[2] = "*.*";
  const std::vector<char> f = UIP_uiapi_FileDialogFilters(d);
  EXPECT_EQ(std::string(f.begin(), f.end()), std::string("Text\0*.txt\0All\0*.*\0\0", 20));

  // A name that fills the buffer leaves no filter at all.
  const std::string huge(1020, 'x');
  d.filterCount = 1;
  d.filterNames[0] = huge.c_str();
  EXPECT_EQ(UIP_uiapi_FileDialogFilters(d), (std::vector<char>{' ', '\0', '\0'}));
}

TEST(FileDialogNames, OneOrSeveralNamesBecomeFullPathsInBothLayouts) {
  struct Row {
    const char *what;
    std::string buffer;
    bool many, explorer;
    std::string list;
    int32_t count;
  };
  const Row rows[] = {
      {"one name", std::string("/data/a.txt\0", 12), false, true, std::string("/data/a.txt\0\0", 13), 1},
      {"explorer, two", std::string("/data\0a.txt\0b.txt\0\0", 19), true, true,
       std::string("/data/a.txt\0/data/b.txt\0\0", 25), 2},
      {"explorer, one full path", std::string("/data/a.txt\0\0", 13), true, true,
       std::string("/data/a.txt\0\0", 13), 1},
      {"explorer, root", std::string("/\0a\0\0", 5), true, true, std::string("/a\0\0", 4), 1},
      {"old style, two", std::string("/data a.txt b.txt\0", 18), true, false,
       std::string("/data/a.txt\0/data/b.txt\0\0", 25), 2},
      {"old style, one path", std::string("/data/a.txt\0", 12), true, false, std::string("/data/a.txt\0\0", 13), 1},
      {"empty", std::string("\0\0", 2), true, true, std::string(), 0},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    int32_t count = -1;
    const std::string list = UIP_uiapi_FileDialogNames(row.buffer.data(), row.buffer.size(), row.many,
                                                       row.explorer, &count);
    EXPECT_EQ(list, row.list);
    EXPECT_EQ(count, row.count);
  }
  // A buffer the dialog filled to its last byte is never read past.
  const std::string full(16, 'a');
  int32_t count = 0;
  EXPECT_EQ(UIP_uiapi_FileDialogNames(full.data(), full.size(), true, true, &count), full + std::string("\0\0", 2));
  EXPECT_EQ(count, 1);
}

// The frame of an Explorer dialog: it keeps the default extension the hook
// sets.
std::string g_defExt;
int g_defExtCalls = 0;
LRESULT CALLBACK FrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == CDM_SETDEFEXT) {
    ++g_defExtCalls;
    g_defExt = reinterpret_cast<const char *>(lp);
    return 0;
  }
  return DefWindowProcA(w, m, wp, lp);
}

TEST(FileDialogHook, TheSelectedFiltersExtensionBecomesTheDefaultAndAllFilesClearIt) {
  plat_setting_set("SCREEN", "headless");
  WNDCLASSA wc{};
  wc.lpfnWndProc = FrameProc;
  wc.lpszClassName = "DefExtFrame";
  RegisterClassA(&wc);
  HWND frame = CreateWindowExA(0, "DefExtFrame", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND inner = CreateWindowExA(0, "DefExtFrame", "", WS_CHILD, 0, 0, 10, 10, frame, nullptr, nullptr, nullptr);
  const char filters[] = "Text\0*.txt\0All\0*.*\0";
  OPENFILENAMEA ofn{};
  ofn.lpstrFilter = filters;
  OFNOTIFYA note{};
  note.hdr.hwndFrom = frame;
  note.lpOFN = &ofn;
  note.hdr.code = CDN_INITDONE;
  ofn.nFilterIndex = 2;  // initialisation looks at the first filter whatever is selected
  UIP_uiapi_DefaultExtensionHook(inner, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&note));
  EXPECT_EQ(g_defExt, "txt");
  note.hdr.code = CDN_TYPECHANGE;
  UIP_uiapi_DefaultExtensionHook(inner, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&note));
  EXPECT_EQ(g_defExt, "");
  ofn.nFilterIndex = 1;
  UIP_uiapi_DefaultExtensionHook(inner, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&note));
  EXPECT_EQ(g_defExt, "txt");
  // An index past the filters and other notifications change nothing.
  const int calls = g_defExtCalls;
  ofn.nFilterIndex = 7;
  UIP_uiapi_DefaultExtensionHook(inner, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&note));
  note.hdr.code = CDN_SELCHANGE;
  ofn.nFilterIndex = 2;
  UIP_uiapi_DefaultExtensionHook(inner, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&note));
  EXPECT_EQ(g_defExtCalls, calls);
  DestroyWindow(frame);
}

}  // namespace

// ---- Shown dialogs driven by their owner from WM_ENTERIDLE

namespace driven {

struct Step {
  enum Kind { kClick, kKey, kText, kRow } kind;
  int x, y;  // client point of the dialog for a click; control id and row for a row
  UINT key;  // kRow: 1 with Ctrl held, 2 a double click
  const char *text = nullptr;  // kText: put into the name edit
};
std::vector<Step> g_steps;
size_t g_next = 0;
int g_idles = 0;
WNDPROC g_ownerProc = nullptr;

// Each idle of the dialog's loop gives it the next piece of input.
LRESULT CALLBACK DrivingOwner(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_ENTERIDLE && wp == MSGF_DIALOGBOX) {
    ++g_idles;
    const HWND dialog = reinterpret_cast<HWND>(lp);
    if (g_next < g_steps.size()) {
      const Step s = g_steps[g_next++];
      if (s.kind == Step::kClick) {
        POINT p{s.x, s.y};
        ClientToScreen(dialog, &p);
        plat_inject_click(p.x, p.y, PLAT_BUTTON_LEFT);
      } else if (s.kind == Step::kText) {
        SetWindowTextA(GetDlgItem(dialog, edt1), s.text);
        PostMessageA(w, WM_NULL, 0, 0);
      } else if (s.kind == Step::kRow) {
        HWND list = GetDlgItem(dialog, s.x);
        RECT r{};
        SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(s.y), reinterpret_cast<LPARAM>(&r));
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(list, &p);
        if (s.key == 1) plat_inject_key(VK_CONTROL, TRUE);
        plat_inject_click(p.x, p.y, PLAT_BUTTON_LEFT);
        if (s.key == 2) plat_inject_click(p.x, p.y, PLAT_BUTTON_LEFT);
        if (s.key == 1) plat_inject_key(VK_CONTROL, FALSE);
      } else {
        plat_inject_key(s.key, TRUE);
        plat_inject_key(s.key, FALSE);
      }
    } else {
      // Out of steps with the dialog still up: close it, so that the test
      // fails on what it got instead of waiting for ever.
      plat_inject_key(VK_ESCAPE, TRUE);
      plat_inject_key(VK_ESCAPE, FALSE);
    }
    return 0;
  }
  return CallWindowProcA(g_ownerProc, w, m, wp, lp);
}

}  // namespace driven

class ShownDialogs : public Dialogs {
 protected:
  void SetUp() override {
    Dialogs::SetUp();
    plat_setting_set("COMMDLG_SHOW", "1");
    driven::g_steps.clear();
    driven::g_next = 0;
    driven::g_idles = 0;
    driven::g_ownerProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(hwin_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(driven::DrivingOwner)));
  }
  void TearDown() override {
    plat_setting_set("COMMDLG_SHOW", nullptr);
    Dialogs::TearDown();
  }
};

TEST_F(ShownDialogs, TheColourDialogGivesTheSwatchClickedAndEscapeKeepsTheColour) {
  using driven::Step;
  // The first basic swatch of the second row is pure red.
  driven::g_steps = {{Step::kClick, 15, 50, 0}, {Step::kKey, 0, 0, VK_RETURN}};
  uint32_t colour[3] = {1, 2, 3};
  ASSERT_EQ(UI_uiapi_ChooseColor(win_, colour), 0);
  EXPECT_EQ(colour[0], 255u);
  EXPECT_EQ(colour[1], 0u);
  EXPECT_EQ(colour[2], 0u);
  EXPECT_GE(driven::g_idles, 2);
  EXPECT_TRUE(IsWindowEnabled(hwin_));

  driven::g_steps = {{Step::kClick, 15, 30, 0}, {Step::kKey, 0, 0, VK_ESCAPE}};
  driven::g_next = 0;
  ASSERT_EQ(UI_uiapi_ChooseColor(win_, colour), 0);
  EXPECT_EQ(colour[0], 255u);
  EXPECT_EQ(colour[1], 0u);
}

TEST_F(ShownDialogs, ThePrinterSetUpTakesOrientationAndCopiesFromTheUser) {
  using driven::Step;
  driven::g_steps = {{Step::kClick, 30, 115, 0},          // Landscape
                     {Step::kClick, 100, 150, 0},         // into Copies
                     {Step::kKey, 0, 0, VK_END},
                     {Step::kKey, 0, 0, VK_BACK},
                     {Step::kKey, 0, 0, '3'},
                     {Step::kKey, 0, 0, VK_RETURN}};
  PrintSetupData data{};
  data.copies = 1;
  ASSERT_EQ(UI_uiapi_PrintSetupDialog(win_, &data), 0);
  EXPECT_EQ(data.copies, 3);
  const PrintDialogState &s = PrintDialog();
  ASSERT_NE(s.dialog.hDC, nullptr);
  EXPECT_GT(GetDeviceCaps(s.dialog.hDC, HORZRES), GetDeviceCaps(s.dialog.hDC, VERTRES));
  EXPECT_TRUE(IsWindowEnabled(hwin_));

  // Cancelled, the printer stays.
  const HDC before = s.dialog.hDC;
  driven::g_steps = {{Step::kKey, 0, 0, VK_ESCAPE}};
  driven::g_next = 0;
  ASSERT_EQ(UI_uiapi_PrintSetupDialog(win_, &data), 0);
  EXPECT_EQ(s.dialog.hDC, before);
  EXPECT_EQ(data.copies, 3);
}

class FileDialogs : public ShownDialogs {
 protected:
  void SetUp() override {
    ShownDialogs::SetUp();
    char pattern[] = "/tmp/uidialog-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    char real[4096];
    ASSERT_NE(realpath(pattern, real), nullptr);
    dir_ = real;
    for (const char *name : {"a.txt", "b.txt", "c.doc"}) std::fclose(std::fopen((dir_ + "/" + name).c_str(), "w"));
    mkdir((dir_ + "/sub").c_str(), 0700);
    ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
  }
  void TearDown() override {
    char now[4096];
    EXPECT_STREQ(getcwd(now, sizeof now), cwd_);  // the dialogs' folders never stay current
    for (const char *name : {"a.txt", "b.txt", "c.doc", "d.txt"}) std::remove((dir_ + "/" + name).c_str());
    rmdir((dir_ + "/sub").c_str());
    rmdir(dir_.c_str());
    ShownDialogs::TearDown();
  }
  FileDialogData Data(int32_t mode) {
    FileDialogData d{};
    d.mode = mode;
    d.parentObject = win_;
    d.initialDirectory = dir_.c_str();
    d.filterCount = 2;
    d.filterNames[0] = "Text files";
    d.filterPatterns[0] = "*.txt";
    d.filterNames[1] = "All files";
    d.filterPatterns[1] = "*.*";
    return d;
  }
  static std::string List(const FileDialogData &d) {
    std::string out;
    for (const char *p = d.resultList; p != nullptr && *p != '\0'; p += std::strlen(p) + 1) out += std::string(p) + "|";
    return out;
  }
  std::string dir_;
  char cwd_[4096];
};

// The list shows "../", "sub/", then the files of the pattern: a.txt at
// row 2, b.txt at row 3.
TEST_F(FileDialogs, OpeningOneOrSeveralFilesGivesTheirFullPaths) {
  using driven::Step;
  driven::g_steps = {{Step::kRow, lst1, 2, 0}, {Step::kKey, 0, 0, VK_RETURN}};
  FileDialogData one = Data(UI_FILEDIALOG_OPEN);
  ASSERT_EQ(UI_uiapi_FileDialog(&one), 0);
  EXPECT_EQ(one.resultCount, 1);
  EXPECT_EQ(List(one), dir_ + "/a.txt|");
  UI_HeapFree(one.resultList);

  driven::g_steps = {{Step::kRow, lst1, 2, 0}, {Step::kRow, lst1, 3, 1}, {Step::kKey, 0, 0, VK_RETURN}};
  driven::g_next = 0;
  FileDialogData many = Data(UI_FILEDIALOG_OPEN_MANY);
  ASSERT_EQ(UI_uiapi_FileDialog(&many), 0);
  EXPECT_EQ(many.resultCount, 2);
  EXPECT_EQ(List(many), dir_ + "/a.txt|" + dir_ + "/b.txt|");
  UI_HeapFree(many.resultList);

  // A name that must exist and does not keeps the dialog up with a box.
  driven::g_steps = {{Step::kText, 0, 0, 0, "nothing.txt"}, {Step::kKey, 0, 0, VK_RETURN},
                     {Step::kKey, 0, 0, VK_ESCAPE}};
  driven::g_next = 0;
  FileDialogData must = Data(UI_FILEDIALOG_OPEN);
  must.existenceCheck = 1;
  ASSERT_EQ(UI_uiapi_FileDialog(&must), 0);
  EXPECT_EQ(must.resultCount, 0);
  const char *text = nullptr;
  ASSERT_TRUE(plat_message_box_last(nullptr, &text, nullptr));
  EXPECT_NE(std::string(text).find("File not found"), std::string::npos);
}

TEST_F(FileDialogs, SavingAddsTheTypesExtensionAndAsksBeforeReplacingAFile) {
  using driven::Step;
  plat_setting_set("MESSAGEBOX_ANSWER", "IDNO");
  driven::g_steps = {{Step::kText, 0, 0, 0, "a"}, {Step::kKey, 0, 0, VK_RETURN},  // a.txt exists: No
                     {Step::kText, 0, 0, 0, "d"}, {Step::kKey, 0, 0, VK_RETURN}};
  FileDialogData d = Data(UI_FILEDIALOG_SAVE);
  d.existenceCheck = 1;
  ASSERT_EQ(UI_uiapi_FileDialog(&d), 0);
  EXPECT_EQ(List(d), dir_ + "/d.txt|");
  const char *text = nullptr;
  ASSERT_TRUE(plat_message_box_last(nullptr, &text, nullptr));
  EXPECT_EQ(std::string(text), dir_ + "/a.txt already exists.\nDo you want to replace it?");
  EXPECT_EQ(plat_message_box_count(), 1u);
  UI_HeapFree(d.resultList);

  // The initial name is offered; with all files picked no extension is added.
  plat_setting_set("MESSAGEBOX_ANSWER", "IDYES");
  driven::g_steps = {{Step::kKey, 0, 0, VK_RETURN}};
  driven::g_next = 0;
  d.initialFileName = "c.doc";
  ASSERT_EQ(UI_uiapi_FileDialog(&d), 0);
  EXPECT_EQ(List(d), dir_ + "/c.doc|");
  EXPECT_EQ(plat_message_box_count(), 2u);
  UI_HeapFree(d.resultList);
}

TEST_F(FileDialogs, TheDirectoryChooserGivesTheFolderEntered) {
  using driven::Step;
  // The folder list holds "../" and "sub/".
  driven::g_steps = {{Step::kRow, lst2, 1, 2}, {Step::kKey, 0, 0, VK_RETURN}};
  FileDialogData d = Data(UI_FILEDIALOG_DIRECTORY);
  ASSERT_EQ(UI_uiapi_FileDialog(&d), 0);
  EXPECT_EQ(d.resultCount, 1);
  EXPECT_EQ(List(d), dir_ + "/sub|");
  UI_HeapFree(d.resultList);
}

// ---- The dialogs on a private X server, each kept in the build folder as
// dialog_<name>_x11.png for a look by eye.

namespace shots {

std::string g_name;
int g_idles = 0;
bool g_taken = false;
WNDPROC g_ownerProc = nullptr;

// Once the dialog has been drawn, the screen is written and Escape closes
// the dialog.
LRESULT CALLBACK ShootingOwner(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_ENTERIDLE && wp == MSGF_DIALOGBOX) {
    // Idle comes once per wait: a null message brings the next one, so
    // that the X server has drawn the dialog by the fifteenth.
    usleep(10000);
    if (++g_idles < 15) PostMessageA(w, WM_NULL, 0, 0);
    if (g_idles == 15 && !g_taken) {
      const std::string bmp = std::string(PONTAL_BINARY_DIR) + "/dialog_" + g_name + "_x11.bmp";
      g_taken = plat_write_screen_bmp(bmp.c_str()) != FALSE;
      test_user::Shot shot;
      if (g_taken && shot.load(bmp)) {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < shot.height; ++y)
          for (int x = 0; x < shot.width; ++x) {
            const COLORREF c = shot.at(x, y);
            pixels.push_back((uint32_t{GetRValue(c)} << 16) | (uint32_t{GetGValue(c)} << 8) | GetBValue(c));
          }
        xdrive::WritePng(std::string(PONTAL_BINARY_DIR) + "/dialog_" + g_name + "_x11.png", shot.width,
                         shot.height, pixels);
      }
      plat_inject_key(VK_ESCAPE, TRUE);
      plat_inject_key(VK_ESCAPE, FALSE);
    }
    return 0;
  }
  return CallWindowProcA(g_ownerProc, w, m, wp, lp);
}

}  // namespace shots

class DialogsX11 : public nfytest::NfyTest {
 protected:
  void SetUp() override {
    if (xvfb::find().empty()) GTEST_SKIP() << "Xvfb is not installed; the X11 screen is not tested";
    display_ = xvfb::start("640x480x24", &server_);
    ASSERT_FALSE(display_.empty()) << "Xvfb did not report its display";
    setenv("DISPLAY", display_.c_str(), 1);
    NfyTest::SetUp();
    plat_setting_set("SCREEN", "x11");
    plat_clock_use_real();
    ASSERT_STREQ(plat_screen_kind(), "x11");
    win_ = WindowEnt();
    hwin_ = MakeWindow(win_, {20, 20, 620, 460});
    shots::g_ownerProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(hwin_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(shots::ShootingOwner)));
  }
  void TearDown() override {
    NfyTest::TearDown();
    if (server_ > 0) xvfb::stop(server_);
  }
  void Expect(const char *name) {
    shots::g_name = name;
    shots::g_idles = 0;
    shots::g_taken = false;
  }
  pid_t server_ = -1;
  std::string display_;
  Entno win_ = 0;
  HWND hwin_ = nullptr;
};

void NoHelp(uint32_t, uint32_t) {}

TEST_F(DialogsX11, TheColourPrinterSetUpFileAndMessageDialogsAreShownAndClosedByEscape) {
  Expect("colour");
  uint32_t colour[3] = {0, 128, 192};
  ASSERT_EQ(UI_uiapi_ChooseColor(win_, colour), 0);
  EXPECT_TRUE(shots::g_taken);
  EXPECT_EQ(colour[1], 128u);  // Escape cancels

  Expect("printsetup");
  PrintSetupData data{};
  ASSERT_EQ(UI_uiapi_PrintSetupDialog(win_, &data), 0);
  EXPECT_TRUE(shots::g_taken);

  Expect("file");
  char folder[] = "/tmp/uidialog-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string base = folder;
  for (const char *name : {"notes.txt", "report.txt", "picture.bmp"}) std::fclose(std::fopen((base + "/" + name).c_str(), "w"));
  mkdir((base + "/letters").c_str(), 0700);
  FileDialogData files{};
  files.mode = UI_FILEDIALOG_OPEN_MANY;
  files.parentObject = win_;
  files.initialDirectory = folder;
  files.title = "Open Documents";
  files.filterCount = 2;
  files.filterNames[0] = "Text files (*.txt)";
  files.filterPatterns[0] = "*.txt";
  files.filterNames[1] = "All files (*.*)";
  files.filterPatterns[1] = "*.*";
  ASSERT_EQ(UI_uiapi_FileDialog(&files), 0);
  EXPECT_TRUE(shots::g_taken);
  EXPECT_EQ(files.resultList, nullptr);
  for (const char *name : {"notes.txt", "report.txt", "picture.bmp"}) std::remove((base + "/" + name).c_str());
  rmdir((base + "/letters").c_str());
  rmdir(folder);

  Expect("message");
  MessageDialogData d{};
  d.message = "The file has changed.\nSave the changes before closing?";
  d.title = "Editor";
  d.parentObject = win_;
  d.icon = UI_MSGICON_EXCLAMATION;
  d.buttons[0] = UI_MSGBUTTON_YES;
  d.buttons[1] = UI_MSGBUTTON_NO;
  d.buttons[2] = UI_MSGBUTTON_CANCEL;
  d.defaultButton = UI_MSGBUTTON_YES;
  d.helpProc = NoHelp;
  ASSERT_EQ(UI_uiapi_MessageDialog(&d), 0);
  EXPECT_TRUE(shots::g_taken);
  EXPECT_EQ(d.result, UI_MSGBUTTON_CANCEL);
  EXPECT_TRUE(IsWindowEnabled(hwin_));
}

}  // namespace
}  // namespace uidialog_test
