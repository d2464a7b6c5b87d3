// The help-validate slots: their fixed commands and order, setting one or
// several, and the asking of them for a key. Help requests: the context
// each command passes, the file along the search path and under HHDATA,
// the WinHelp requests the default callback makes (recorded by the
// platform, which has no help engine), installed callbacks, and HTML Help
// through stand-in plug-ins for the shell's browser control and the HTML
// Help control, one process per browser version.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/htmlhelp.h"
#include "platform/plat.h"
#include "pontal/api/uihelp.h"
#include "pontal/db/wgtutil.h"
#include "pontal/uihelp.h"
#include "pontal/uilang.h"
#include "tests/plugins/helpfakes.h"
#include "tests/pontal/api/nfytest.h"
#include "tests/testfolder.h"

namespace {

std::vector<uint32_t> &Asked() {
  static std::vector<uint32_t> asked;
  return asked;
}

int32_t Refuse(uint32_t, EventRecord *, uint32_t command) {
  Asked().push_back(command);
  return 1;
}

int32_t Accept(uint32_t, EventRecord *, uint32_t command) {
  Asked().push_back(command);
  return 0;
}

TEST(HelpValidation, SlotsAreAskedInTheirFixedOrderUntilOneAccepts) {
  EventRecord record{};
  uint32_t command = 0;
  EXPECT_EQ(UIP_uiapi_ValidateHelp(5, &record, &command), -1);  // no callback at all
  for (uint32_t c = 1; c <= 9; ++c) EXPECT_EQ(UI_uiapi_SetHelpValidateCallback(c, Refuse), 0);
  EXPECT_EQ(UIP_uiapi_ValidateHelp(5, &record, &command), -1);
  EXPECT_EQ(Asked(), (std::vector<uint32_t>{2, 3, 4, 5, 1, 6, 7, 9, 8}));
  Asked().clear();
  UI_uiapi_SetHelpValidateCallback(6, Accept);
  UI_uiapi_SetHelpValidateCallback(8, Accept);
  EXPECT_EQ(UIP_uiapi_ValidateHelp(5, &record, &command), 0);
  EXPECT_EQ(command, 6u);
  EXPECT_EQ(Asked(), (std::vector<uint32_t>{2, 3, 4, 5, 1, 6}));
  EXPECT_EQ(UIP_uiapi_ValidateHelp(5, &record, nullptr), 0);
}

TEST(HelpValidation, OneSlotChangesOnlyForAKnownCommandAndACallback) {
  UI_uiapi_SetHelpValidateCallback(3, Accept);
  EXPECT_EQ(UI_uiapi_SetHelpValidateCallback(10, Refuse), 0);
  EXPECT_EQ(UI_uiapi_SetHelpValidateCallback(3, nullptr), 0);
  HelpValidateProc slots[UI_HELP_VALIDATE_SLOTS] = {};
  EXPECT_EQ(UI_uiapi_GetHelpValidateCallbacks(UI_HELP_VALIDATE_SLOTS, slots), 0);
  for (int i = 0; i < UI_HELP_VALIDATE_SLOTS; ++i) EXPECT_EQ(slots[i], i == 1 ? Accept : nullptr) << i;
}

TEST(HelpValidation, SeveralSlotsAreSetAndClearedInSlotOrder) {
  const HelpValidateProc set[] = {Accept, Refuse, nullptr, Accept};
  EXPECT_EQ(UI_uiapi_SetHelpValidateCallbacks(4, set), 0);
  HelpValidateProc got[UI_HELP_VALIDATE_SLOTS];
  for (auto &g : got) g = Refuse;
  // Only min(count, 9) slots are copied out.
  UI_uiapi_GetHelpValidateCallbacks(3, got);
  EXPECT_EQ(got[0], Accept);
  EXPECT_EQ(got[1], Refuse);
  EXPECT_EQ(got[2], nullptr);
  EXPECT_EQ(got[3], Refuse);
  const HelpValidateProc none[12] = {};
  UI_uiapi_SetHelpValidateCallbacks(12, none);
  EventRecord record{};
  EXPECT_EQ(UIP_uiapi_ValidateHelp(1, &record, nullptr), -1);
  EXPECT_EQ(UIP_HelpValidateSet(), 0);
}

// ---- Help requests

struct WinHelpRequest {
  HWND owner;
  std::string file;
  UINT command;
  ULONG_PTR data;
};

std::vector<WinHelpRequest> WinHelpRequests() {
  std::vector<WinHelpRequest> out;
  for (UINT i = 0; i < plat_winhelp_count(); ++i) {
    WinHelpRequest r{};
    const char *file = nullptr;
    plat_winhelp_get(i, &r.owner, &file, &r.command, &r.data);
    r.file = file != nullptr ? file : "(null)";
    out.push_back(r);
  }
  return out;
}

// A window with a button (help id 77) under the pointer, a help file in a
// folder of the search path, and contexts set for the application (10) and
// the focused object (30).
class HelpRequest : public nfytest::NfyTest {
 protected:
  void SetUp() override {
    NfyTest::SetUp();
    unsetenv("HHDATA");
    folder_ = TestFolder("help");
    std::ofstream(folder_ + "/app.hlp") << "help";
    UI_uiapi_SetResourceSearchPath(folder_.c_str(), "american");
    win_ = WindowEnt();
    hwin_ = MakeWindow(win_);
    button_ = Control(KIND_TEXTBUTTON, win_, win_);
    hbutton_ = MakeButton(button_, hwin_, {20, 30, 100, 60});
    DbSetHelpBlock(nfytest::kEnv, Rec(button_), 77, 0);
    PointAt(hbutton_);
    UI_uiapi_SetHelpContext(UI_HELP_APPLICATION, 10);
    UI_uiapi_SetHelpContext(UI_HELP_FOCUS, 30);
    plat_winhelp_forget();
  }
  void TearDown() override {
    unsetenv("HHDATA");
    UI_uiapi_SetHelpActivateCallback(nullptr);
    NfyTest::TearDown();
  }
  static void PointAt(HWND window) {
    POINT p{5, 5};
    ClientToScreen(window, &p);
    plat_inject_mouse_move(p.x, p.y);
    nfytest::Pump();
  }
  std::string Resolved() const { return folder_ + "\\app.hlp"; }

  std::string folder_;
  Entno win_ = 0, button_ = 0;
  HWND hwin_ = nullptr, hbutton_ = nullptr;
};

TEST_F(HelpRequest, EachCommandMakesItsWinHelpRequestWithItsContext) {
  // Commands 4, 7 and 9 look the object under the pointer up again (quick
  // help is off): its help id 77 is their context.
  struct Row {
    uint32_t command;
    bool requests;
    UINT winHelp;
    ULONG_PTR data;
  };
  const Row rows[] = {{1, true, HELP_HELPONHELP, 0},   {2, true, HELP_CONTEXT, 10},
                      {3, true, HELP_CONTEXT, 30},     {4, true, HELP_CONTEXT, 77},
                      {5, true, HELP_FINDER, 0},       {6, true, HELP_QUIT, 0},
                      {7, true, HELP_CONTEXTPOPUP, 77}, {8, true, HELP_CONTEXTPOPUP, 30},
                      {9, true, HELP_CONTEXTMENU, 77}, {0, false, 0, 0},
                      {10, false, 0, 0}};
  for (const Row &row : rows) {
    plat_winhelp_forget();
    EXPECT_EQ(UI_uiapi_HelpControl(win_, "app.hlp", row.command), 0) << row.command;
    EXPECT_EQ(UIP_HelpObject(), static_cast<int32_t>(win_));
    const std::vector<WinHelpRequest> got = WinHelpRequests();
    if (!row.requests) {
      EXPECT_TRUE(got.empty()) << row.command;
      continue;
    }
    ASSERT_EQ(got.size(), 1u) << row.command;
    EXPECT_EQ(got[0].owner, hwin_) << row.command;
    EXPECT_EQ(got[0].file, Resolved()) << row.command;
    EXPECT_EQ(got[0].command, row.winHelp) << row.command;
    EXPECT_EQ(got[0].data, row.data) << row.command;
  }
}

TEST_F(HelpRequest, TheDesktopOwnsRequestsForObjectMinusOneAndHhdataPlacesTheFile) {
  setenv("HHDATA", "/srv/help", 1);
  EXPECT_EQ(UI_uiapi_HelpControl(-1, "app.hlp", UI_HELP_FINDER), 0);
  // A file not found along the path goes by its own name.
  EXPECT_EQ(UI_uiapi_HelpControl(-1, "other.hlp", UI_HELP_QUIT), 0);
  const std::vector<WinHelpRequest> got = WinHelpRequests();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].owner, GetDesktopWindow());
  EXPECT_EQ(got[0].file, "/srv/help\\" + Resolved());
  EXPECT_EQ(got[1].file, "/srv/help\\other.hlp");
  EXPECT_EQ(UIP_HelpObject(), -1);
}

TEST_F(HelpRequest, GeneralContextHelpTakesTheFirstNonzeroContextInOrder) {
  // application 10, window 20, focus 30, pointer 40: each cleared in turn.
  ASSERT_EQ(UIP_uiapi_PushHelpContext(), 0);
  const uint32_t contexts[4][2] = {{UI_HELP_APPLICATION, 10}, {UI_HELP_WINDOW, 20}, {UI_HELP_FOCUS, 30},
                                   {UI_HELP_POINTER, 40}};
  for (const auto &c : contexts) UI_uiapi_SetHelpContext(static_cast<int32_t>(c[0]), c[1]);
  std::vector<ULONG_PTR> passed;
  for (const auto &c : contexts) {
    plat_winhelp_forget();
    UI_uiapi_HelpControl(win_, "app.hlp", UI_HELP_CONTEXT);
    ASSERT_EQ(plat_winhelp_count(), 1u);
    passed.push_back(WinHelpRequests()[0].data);
    UI_uiapi_SetHelpContext(static_cast<int32_t>(c[0]), 0);
  }
  EXPECT_EQ(passed, (std::vector<ULONG_PTR>{10, 20, 30, 40}));
}

TEST_F(HelpRequest, WithoutAFileNameNothingIsCalled) {
  for (const char *none : {static_cast<const char *>(nullptr), ""}) {
    EXPECT_EQ(UI_uiapi_HelpControl(win_, none, UI_HELP_CONTEXT), -1);
    EXPECT_EQ(UI_uiapi_HtmlHelpControl(win_, none, UI_HELP_CONTEXT), -1);
  }
  EXPECT_EQ(UIP_uiapi_WinHelpActivate(win_, nullptr, UI_HELP_CONTEXT, 1), -1);
  EXPECT_EQ(UIP_uiapi_HtmlHelpActivate(win_, nullptr, UI_HELP_CONTEXT, 1), -1);
  EXPECT_EQ(plat_winhelp_count(), 0u);
}

struct Activation {
  int32_t object;
  std::string path;
  uint32_t command;
  uint32_t context;
};

std::vector<Activation> &Activations() {
  static std::vector<Activation> calls;
  return calls;
}

int32_t OwnHelp(int32_t object, const char *path, uint32_t command, uint32_t context) {
  Activations().push_back({object, path, command, context});
  return 5;  // not read
}

TEST_F(HelpRequest, AnInstalledCallbackTakesTheRequestAndNullRestoresWinHelp) {
  EXPECT_EQ(UI_uiapi_GetHelpActivateCallback(), UIP_uiapi_WinHelpActivate);
  EXPECT_EQ(UI_uiapi_SetHelpActivateCallback(OwnHelp), 0);
  EXPECT_EQ(UI_uiapi_GetHelpActivateCallback(), OwnHelp);
  EXPECT_EQ(UI_uiapi_HelpControl(button_, "app.hlp", UI_HELP_FOCUSED), 0);
  ASSERT_EQ(Activations().size(), 1u);
  EXPECT_EQ(Activations()[0].object, static_cast<int32_t>(button_));
  EXPECT_EQ(Activations()[0].path, Resolved());
  EXPECT_EQ(Activations()[0].command, static_cast<uint32_t>(UI_HELP_FOCUSED));
  EXPECT_EQ(Activations()[0].context, 30u);
  EXPECT_EQ(plat_winhelp_count(), 0u);
  EXPECT_EQ(UI_uiapi_SetHelpActivateCallback(nullptr), 0);
  EXPECT_EQ(UI_uiapi_GetHelpActivateCallback(), UIP_uiapi_WinHelpActivate);
  UI_uiapi_HelpControl(button_, "app.hlp", UI_HELP_FOCUSED);
  EXPECT_EQ(plat_winhelp_count(), 1u);
  EXPECT_EQ(Activations().size(), 1u);
}

int32_t AcceptF1ForPointerHelp(uint32_t, EventRecord *record, uint32_t command) {
  return record->word[UI_EVW_KEY_CODE] == 51 && command == UI_HELP_UNDER_CURSOR ? 0 : 1;
}

TEST_F(HelpRequest, F1OverAButtonRaisesAHelpEventWhoseCommandAsksForHelp) {
  UI_uiapi_SetHelpValidateCallback(UI_HELP_UNDER_CURSOR, AcceptF1ForPointerHelp);
  Listen(button_, UI_CB_HELP, [&](EventRecord *r) {
    UI_uiapi_HelpControl(static_cast<int32_t>(button_), "app.hlp", static_cast<uint32_t>(r->word[UI_EVW_HELP]));
  });
  SendMessageA(hbutton_, WM_KEYDOWN, VK_F1, 0x3B0001);
  const std::vector<nfytest::Call> help = nfytest::CallsOf(UI_CB_HELP, button_);
  ASSERT_EQ(help.size(), 1u);
  EXPECT_EQ(help[0].w(UI_EVW_TYPE), static_cast<uintptr_t>(UI_EV_HELP));
  EXPECT_EQ(help[0].w(UI_EVW_HELP), static_cast<uintptr_t>(UI_HELP_UNDER_CURSOR));
  EXPECT_EQ(help[0].w(UI_EVW_HELP + 1), 77u);
  const std::vector<WinHelpRequest> got = WinHelpRequests();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].owner, hbutton_);
  EXPECT_EQ(got[0].command, static_cast<UINT>(HELP_CONTEXT));
  EXPECT_EQ(got[0].data, 77u);
}

TEST_F(HelpRequest, WithoutTheBrowserControlHtmlHelpRefusesCommandsTwoToNine) {
  for (uint32_t command = 0; command <= 10; ++command) {
    const int32_t expected = command >= 2 && command <= 9 ? -1 : 0;
    EXPECT_EQ(UI_uiapi_HtmlHelpControl(win_, "app.hlp", command), expected) << command;
  }
  // The platform's HTML Help finds no control either.
  EXPECT_EQ(HtmlHelpA(hwin_, "app.chm", HH_DISPLAY_INDEX, 0), nullptr);
}

// ---- HTML Help through stand-in plug-ins

template <typename Entry>
Entry PluginEntry(const char *module, const char *name) {
  HMODULE m = LoadLibraryA(module);  // kept loaded: the test reads its state
  EXPECT_NE(m, nullptr) << module;
  return reinterpret_cast<Entry>(reinterpret_cast<void (*)()>(GetProcAddress(m, name)));
}

class HtmlHelp : public HelpRequest {
 protected:
  void SetUp() override {
    HelpRequest::SetUp();
    plat_setting_set("PLUGIN_DIR", PONTAL_TEST_PLUGIN_DIR);
    setVersion_ = PluginEntry<SetVersionEntry>("shdocvw.dll", "set_version");
    versionCalls_ = PluginEntry<VersionCallsEntry>("shdocvw.dll", "version_calls");
    const auto logOf = PluginEntry<HtmlHelpLogEntry>("hhctrl.ocx", "html_help_log");
    ASSERT_NE(setVersion_, nullptr);
    ASSERT_NE(logOf, nullptr);
    log_ = logOf();
  }
  void TearDown() override {
    plat_setting_set("PLUGIN_DIR", nullptr);
    HelpRequest::TearDown();
  }
  std::vector<UINT> Commands() const {
    std::vector<UINT> out;
    for (const HtmlHelpCall &c : log_->calls) out.push_back(c.command);
    return out;
  }

  SetVersionEntry setVersion_ = nullptr;
  VersionCallsEntry versionCalls_ = nullptr;
  HtmlHelpLog *log_ = nullptr;
};

struct BrowserVersion {
  uint32_t major, minor, build;
  int32_t result;  // of DllGetVersion
  bool usable;
};

class HtmlHelpVersion : public HtmlHelp, public ::testing::WithParamInterface<BrowserVersion> {};

TEST_P(HtmlHelpVersion, TheBrowserVersionDecidesOnceWhetherHtmlHelpIsUsed) {
  const BrowserVersion v = GetParam();
  setVersion_(v.major, v.minor, v.build, v.result);
  log_->hasWindowType = true;
  log_->found.fsWinProperties = 0x10;
  EXPECT_EQ(UI_uiapi_HtmlHelpControl(win_, "app.hlp", UI_HELP_CONTEXT), v.usable ? 0 : -1);
  EXPECT_EQ(UI_uiapi_HtmlHelpControl(win_, "app.hlp", UI_HELP_FINDER), v.usable ? 0 : -1);
  EXPECT_EQ(UI_uiapi_HtmlHelpControl(win_, "app.hlp", UI_HELP_QUIT), v.usable ? 0 : -1);
  EXPECT_EQ(UI_uiapi_HtmlHelpControl(win_, "app.hlp", UI_HELP_ON_HELP), 0);
  EXPECT_EQ(versionCalls_(), 1);
  if (!v.usable) {
    EXPECT_TRUE(log_->calls.empty());
    return;
  }
  ASSERT_EQ(Commands(), (std::vector<UINT>{HH_GET_WIN_TYPE, HH_SET_WIN_TYPE, HH_HELP_CONTEXT, HH_DISPLAY_INDEX,
                                           HH_CLOSE_ALL}));
  const auto &calls = log_->calls;
  EXPECT_EQ(calls[0].caller, GetDesktopWindow());
  EXPECT_EQ(calls[0].file, Resolved());
  EXPECT_EQ(calls[1].caller, GetDesktopWindow());
  EXPECT_FALSE(calls[1].hasFile);
  EXPECT_EQ(calls[1].type.fsWinProperties, static_cast<DWORD>(0x10 | HHWIN_PROP_USER_POS));
  EXPECT_EQ(calls[2].caller, hwin_);
  EXPECT_EQ(calls[2].data, 10u);
  EXPECT_EQ(calls[3].caller, hwin_);
  EXPECT_EQ(calls[3].data, 0u);
}

INSTANTIATE_TEST_SUITE_P(Versions, HtmlHelpVersion,
                         ::testing::Values(BrowserVersion{4, 70, 1299, 0, false}, BrowserVersion{4, 70, 1300, 0, true},
                                           BrowserVersion{4, 71, 0, 0, true}, BrowserVersion{5, 0, 0, 0, true},
                                           BrowserVersion{9, 0, 0, -1, false}),
                         [](const ::testing::TestParamInfo<BrowserVersion> &info) {
                           const BrowserVersion &v = info.param;
                           return "v" + std::to_string(v.major) + "_" + std::to_string(v.minor) + "_" +
                                  std::to_string(v.build) + (v.result != 0 ? "_failing" : "");
                         });

TEST_F(HtmlHelp, AWindowTypeNotFoundIsSetAsAnEmptyOneAtTheUsersPosition) {
  setVersion_(5, 0, 0, 0);
  EXPECT_EQ(UI_uiapi_HtmlHelpControl(-1, "app.hlp", UI_HELP_FOCUSED), 0);
  ASSERT_EQ(Commands(), (std::vector<UINT>{HH_GET_WIN_TYPE, HH_SET_WIN_TYPE, HH_HELP_CONTEXT}));
  HH_WINTYPE expected{};
  expected.fsWinProperties = HHWIN_PROP_USER_POS;
  EXPECT_EQ(std::memcmp(&log_->calls[1].type, &expected, sizeof expected), 0);
  EXPECT_EQ(log_->calls[2].caller, GetDesktopWindow());
  EXPECT_EQ(log_->calls[2].data, 30u);
}

TEST_F(HtmlHelp, AContextPopUpIsKeptOnTheDesktop) {
  setVersion_(5, 0, 0, 0);
  const int W = GetSystemMetrics(SM_CXSCREEN);
  const int H = GetSystemMetrics(SM_CYSCREEN);
  HWND popup = CreateWindowExA(0, "NfyStandIn", "", WS_POPUP | WS_VISIBLE, 0, 0, 120, 80, nullptr, nullptr,
                               nullptr, nullptr);
  HWND focus = CreateWindowExA(0, "NfyStandIn", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, hwin_,
                               reinterpret_cast<HMENU>(static_cast<uintptr_t>(41)), nullptr, nullptr);
  ASSERT_NE(focus, nullptr);
  SetActiveWindow(hwin_);
  SetFocus(focus);
  ASSERT_EQ(GetFocus(), focus);
  UI_uiapi_SetHelpContext(UI_HELP_FOCUS, 30);
  log_->popup = popup;
  struct Row {
    const char *what;
    POINT at;
    POINT kept;
  };
  const Row rows[] = {{"inside", {200, 150}, {200, 150}},
                      {"left of the desktop", {-30, 150}, {0, 150}},
                      {"right of it", {W - 60, 150}, {W - 120, 150}},
                      {"below it", {200, H - 10}, {200, H - 80}},
                      {"above it", {200, -50}, {200, 0}},
                      {"off a corner", {W + 5, H + 5}, {W - 120, H - 80}}};
  for (const Row &row : rows) {
    log_->calls.clear();
    SetWindowPos(popup, nullptr, row.at.x, row.at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(UI_uiapi_HtmlHelpControl(win_, "app.hlp", UI_HELP_POPUP_FOCUSED), 0) << row.what;
    ASSERT_EQ(Commands(), (std::vector<UINT>{HH_TP_HELP_CONTEXTMENU})) << row.what;
    EXPECT_EQ(log_->calls[0].caller, focus);
    const DWORD pairs[4] = {41, 30, 0, 0};
    EXPECT_EQ(std::memcmp(log_->calls[0].pairs, pairs, sizeof pairs), 0) << row.what;
    RECT r;
    GetWindowRect(popup, &r);
    EXPECT_EQ(r.left, row.kept.x) << row.what;
    EXPECT_EQ(r.top, row.kept.y) << row.what;
    EXPECT_EQ(r.right - r.left, 120) << row.what;
  }
  // Commands 7 and 9 pass the pointer's context; no pop-up coming back
  // moves nothing; a focus window without control id asks nothing.
  log_->calls.clear();
  log_->popup = nullptr;
  EXPECT_EQ(UI_uiapi_HtmlHelpControl(win_, "app.hlp", UI_HELP_MENU_UNDER_CURSOR), 0);
  ASSERT_EQ(log_->calls.size(), 1u);
  EXPECT_EQ(log_->calls[0].pairs[1], 77u);
  SetFocus(hbutton_);
  SetWindowLongA(hbutton_, GWL_ID, 0);
  log_->calls.clear();
  EXPECT_EQ(UI_uiapi_HtmlHelpControl(win_, "app.hlp", UI_HELP_POPUP_UNDER_CURSOR), 0);
  EXPECT_TRUE(log_->calls.empty());
  DestroyWindow(popup);
}

}  // namespace
