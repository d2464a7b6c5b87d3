// Generation: loaded windows become native windows with their children,
// hidden until shown, each in the window hash with its entity and hook, the
// kinds' appliers in their order, regeneration, the resource editor's
// design-mode callback, MDI children and kinds still without windows.
#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/plat.h"
#include "pontal/api/defprocs.h"
#include "pontal/win32/w32accel.h"
#include "pontal/win32/w32attr.h"
#include "pontal/win32/w32geom.h"
#include "pontal/win32/w32mdi.h"
#include "pontal/win32/w32rsrc.h"
#include "pontal/win32/w32msgs.h"
#include "pontal/win32/w32window.h"
#include "pontal/win32/wgtapply.h"
#include "tests/pontal/win32/gentest.h"
#include "tests/pontal/win32/icnbytes.h"
#include "tests/testfolder.h"

namespace {

using gentest::GenTest;
using gentest::kEnv;

// Every entity of a window with a native window, found by walking all slots.
std::vector<Entno> Generated(Entno window) {
  std::vector<Entno> out;
  const EntDB *db = DbEnv(kEnv);
  for (uint32_t s = 1; s <= db->highest; ++s) {
    const auto slot = static_cast<Entno>(s);
    const WgtRecord *rec = DbRecord(kEnv, slot);
    if (rec != nullptr && rec->handle != nullptr && (slot == window || DbGetWgtWinId(kEnv, slot) == window))
      out.push_back(slot);
  }
  return out;
}

TEST_F(GenTest, WindowIsMadeHiddenWithTheExactClientSizeAndShownOnRequest) {
  const Entno w = Win(1);
  HWND window = Generate(1);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Rec(w)->std.visibility, 1);
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_EQ(Client(window).right, 420);
  EXPECT_EQ(Client(window).bottom, 330);
  char title[64] = "";
  GetWindowTextA(window, title, sizeof title);
  EXPECT_STREQ(title, "Generated window");

  DbShowWindow(kEnv, w);
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(Rec(w)->std.visibility, 0);
  EXPECT_EQ(Client(window).right, 420);
  EXPECT_EQ(Client(window).bottom, 330);
  // Every child stands at its resource box: none was laid out again for a
  // client area that changed after it was made.
  for (Entno slot : Generated(w)) {
    if (slot == w) continue;
    const ResBox b = Rec(slot)->box;
    RECT r;
    GetWindowRect(Native(slot), &r);
    POINT corner{r.left, r.top};
    ScreenToClient(GetParent(Native(slot)), &corner);
    EXPECT_EQ((std::vector<LONG>{corner.x, corner.y, r.right - r.left, r.bottom - r.top}),
              (std::vector<LONG>{b.x, b.y, b.w, b.h}))
        << slot;
  }
  EXPECT_TRUE(dbtest::Errors(kEnv).empty());
}

// Each generated window is in the hash under its handle, with its entity's
// slot and environment and its kind's hook, and sits in its parent's window.
TEST_F(GenTest, EveryGeneratedWindowIsInTheHashWithItsEntityAndHook) {
  const Entno w = Win(1);
  Generate(1);
  const std::map<EntType, NfyProc> hooks = {
      {KIND_WINDOW, ExecWinNfy},     {KIND_PANEL, ExecPanelNfy},       {KIND_TEXTAREA, ExecTAreaNfy},
      {KIND_TEXTBUTTON, ExecTButNfy}, {KIND_DRAWAREA, ExecDrawAreaNfy}, {KIND_ICONAREA, ExecIAreaNfy},
      {KIND_TEXTEDIT, ExecTEdNfy}};
  std::map<EntType, int> seen;
  for (Entno slot : Generated(w)) {
    SCOPED_TRACE(slot);
    const EntType kind = DbKind(kEnv, slot);
    const WgtRecord *rec = Rec(slot);
    const WinInfo *info = UIP_win32_win_info(Native(slot));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->slot, slot);
    EXPECT_EQ(info->env, static_cast<uint32_t>(kEnv));
    EXPECT_EQ(rec->genState, GEN_GENERATED);
    ASSERT_TRUE(hooks.count(kind));
    EXPECT_EQ(rec->notify, hooks.at(kind));
    EXPECT_EQ(info->nfy, hooks.at(kind));
    if (slot != w) {
      EXPECT_EQ(GetParent(Native(slot)), Native(rec->parent));
    }
    ++seen[kind];
  }
  EXPECT_EQ(seen[KIND_WINDOW], 1);
  EXPECT_EQ(seen[KIND_PANEL], 2);
  EXPECT_EQ(seen[KIND_TEXTBUTTON], 3);
  EXPECT_EQ(seen[KIND_TEXTAREA], 1);
  EXPECT_EQ(seen[KIND_DRAWAREA], 1);
  EXPECT_EQ(seen[KIND_ICONAREA], 1);
  EXPECT_EQ(seen[KIND_TEXTEDIT], 1);
}

TEST_F(GenTest, GeneratingTwiceMakesOneWindowAndLeavesItsSize) {
  const Entno w = Win(1);
  HWND window = Generate(1);
  std::map<Entno, HWND> first;
  for (Entno slot : Generated(w)) first[slot] = Native(slot);
  // The user made the window larger.
  RECT outer;
  GetWindowRect(window, &outer);
  SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left + 30, outer.bottom - outer.top + 20,
               SWP_NOMOVE | SWP_NOZORDER);
  const RECT grown = Client(window);
  plat_trace_clear();
  plat_trace_start();
  DbGenWindow(kEnv, w);
  plat_trace_stop();
  EXPECT_EQ(Native(w), window);
  for (Entno slot : Generated(w)) EXPECT_EQ(Native(slot), first[slot]) << slot;
  EXPECT_EQ(Generated(w).size(), first.size());
  EXPECT_EQ(Client(window).right, grown.right);
  EXPECT_EQ(Client(window).bottom, grown.bottom);
  for (UINT i = 0; i < plat_trace_count(); ++i) {
    PLAT_TRACE_ENTRY e;
    plat_trace_get(i, &e);
    EXPECT_NE(e.message, static_cast<UINT>(WM_CREATE));
  }
}

// The appliers that send a message show their order in the trace: values
// chosen so that each sends one (hidden, disabled, colour 52, font 2,
// pattern 1, centred label).
TEST_F(GenTest, AppliersRunInTheirKindsOrder) {
  const Entno w = Win(2);
  const UINT kColours = UIP_WM_COLORS_CHANGED;
  const std::vector<UINT> shown = {kColours, WM_SETFONT, WM_SHOWWINDOW, WM_ENABLE, BM_SETCHECK, WM_SETTEXT};
  plat_trace_clear();
  plat_trace_start();
  DbGenWindow(kEnv, w);
  plat_trace_stop();
  auto traced = [&](HWND window) {
    std::vector<UINT> out;
    for (UINT i = 0; i < plat_trace_count(); ++i) {
      PLAT_TRACE_ENTRY e;
      plat_trace_get(i, &e);
      // Controls are made shown; the appliers hide them.
      const bool madeShown = e.message == WM_SHOWWINDOW && e.wParam != 0;
      if (e.hwnd == window && !madeShown && std::find(shown.begin(), shown.end(), e.message) != shown.end())
        out.push_back(e.message);
    }
    return out;
  };
  const struct {
    int32_t object;
    std::vector<UINT> order;
  } cases[] = {
      // visibility first, then colours, font, pattern, enabled; the label
      // set again by the justification.
      {1, {WM_SHOWWINDOW, kColours, WM_SETFONT, kColours, WM_ENABLE, WM_SETTEXT, WM_SETTEXT}},
      // colours, font, pattern, visibility, enabled, then the check state.
      {2, {kColours, WM_SETFONT, kColours, WM_SHOWWINDOW, WM_ENABLE, BM_SETCHECK}},
      {3, {kColours, WM_SETFONT, kColours, WM_SHOWWINDOW, WM_ENABLE}},
      // no font; visibility after the resize flags, before enabled.
      {4, {kColours, kColours, WM_SHOWWINDOW, WM_ENABLE}},
      {5, {kColours, kColours, WM_SHOWWINDOW, WM_ENABLE}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.object);
    const Entno slot = Obj(w, c.object);
    ASSERT_NE(Native(slot), nullptr);
    EXPECT_EQ(traced(Native(slot)), c.order);
    EXPECT_FALSE(IsWindowVisible(Native(slot)));
    EXPECT_FALSE(IsWindowEnabled(Native(slot)));
  }
  // The text edit: the container takes colours, font, visibility and the
  // enabled state; then its edit child the options' style, the length limit
  // and the justification's style, in that order.
  const Entno edit = Obj(w, 6);
  ASSERT_NE(Native(edit), nullptr);
  HWND child = GetWindow(Native(edit), GW_CHILD);
  ASSERT_NE(child, nullptr);
  auto name = [&](UINT message) -> std::string {
    if (message == kColours) return "colours";
    if (message == EM_LIMITTEXT) return "EM_LIMITTEXT";
    const char *known = plat_message_name(message);
    return known != nullptr ? known : std::to_string(message);
  };
  std::vector<std::string> order;
  for (UINT i = 0; i < plat_trace_count(); ++i) {
    PLAT_TRACE_ENTRY e;
    plat_trace_get(i, &e);
    const bool madeShown = e.message == WM_SHOWWINDOW && e.wParam != 0;
    if (e.hwnd == Native(edit) && !madeShown &&
        std::find(shown.begin(), shown.end(), e.message) != shown.end())
      order.push_back("edit:" + name(e.message));
    if (e.hwnd == child && (e.message == WM_STYLECHANGED || e.message == EM_LIMITTEXT))
      order.push_back("child:" + name(e.message) +
                      (e.message == EM_LIMITTEXT ? "=" + std::to_string(e.wParam) : ""));
  }
  const std::vector<std::string> editOrder = {
      "edit:colours", "edit:WM_SETFONT", "edit:colours", "edit:WM_SHOWWINDOW", "edit:WM_ENABLE",
      "child:WM_STYLECHANGED", "child:EM_LIMITTEXT=12", "child:WM_STYLECHANGED"};
  EXPECT_EQ(order, editOrder);
  // Single line, centred, and disabled with its container.
  const auto style = static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE));
  EXPECT_EQ(style & ES_MULTILINE, 0u);
  EXPECT_NE(style & ES_CENTER, 0u);
  EXPECT_FALSE(IsWindowVisible(Native(edit)));
  EXPECT_FALSE(IsWindowEnabled(Native(edit)));
}

// The controls of this window are generated quietly: nothing is recorded or
// printed.
TEST_F(GenTest, ControlKindsGenerateQuietly) {
  const Entno w = Win(3);
  testing::internal::CaptureStdout();
  Generate(3);
  DbGenWindow(kEnv, w);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(dbtest::Errors(kEnv).empty());
  // Every kind of this window has its window by now.
  for (int32_t n = 1; n <= 5; ++n) {
    const Entno slot = Obj(w, n);
    SCOPED_TRACE(DbKind(kEnv, slot));
    EXPECT_NE(Rec(slot)->handle, nullptr);
    EXPECT_EQ(Rec(slot)->genState, GEN_GENERATED);
  }
}

TEST_F(GenTest, RegenerationKeepsTheLiveBoxAndTheStoredOne) {
  const Entno w = Win(1);
  Generate(1);
  const Entno area = Obj(w, 3);
  HWND before = Native(area);
  const int32_t moved[4] = {20, 30, 150, 40};
  ASSERT_EQ(UIP_win32_SetResBox(before, moved), 0);
  const ResBox stored = Rec(area)->box;
  ReGenWidget(kEnv, area);
  HWND after = Native(area);
  ASSERT_NE(after, nullptr);
  EXPECT_FALSE(IsWindow(before));
  EXPECT_EQ(UIP_win32_win_info(before), nullptr);
  int32_t live[4];
  ASSERT_EQ(UIP_win32_GetResBox(after, live), 0);
  EXPECT_EQ(std::vector<int32_t>(live, live + 4), std::vector<int32_t>(moved, moved + 4));
  EXPECT_EQ(Rec(area)->box.x, stored.x);
  EXPECT_EQ(Rec(area)->box.y, stored.y);
  EXPECT_EQ(Rec(area)->box.w, stored.w);
  EXPECT_EQ(Rec(area)->box.h, stored.h);
  char text[32] = "";
  GetWindowTextA(after, text, sizeof text);
  EXPECT_STREQ(text, "Name");
}

// A window regenerated is replaced, not doubled: its old native window (and
// the controls in it) goes, the new one keeps the live box and is shown
// when the old one was.
TEST_F(GenTest, RegeneratingAWindowReplacesItsNativeWindow) {
  const Entno w = Win(1);
  HWND before = Generate(1);
  DbShowWindow(kEnv, w);
  HWND oldButton = Native(Obj(w, 4));
  const int32_t moved[4] = {90, 70, 300, 250};
  ASSERT_EQ(UIP_win32_SetResBox(before, moved), 0);
  ReGenWidget(kEnv, w);
  HWND after = Native(w);
  ASSERT_NE(after, nullptr);
  EXPECT_NE(after, before);
  EXPECT_FALSE(IsWindow(before));
  EXPECT_FALSE(IsWindow(oldButton));
  EXPECT_TRUE(IsWindowVisible(after));
  EXPECT_EQ(GetParent(GetParent(Native(Obj(w, 4)))), after);
  int32_t live[4];
  ASSERT_EQ(UIP_win32_GetResBox(after, live), 0);
  EXPECT_EQ(std::vector<int32_t>(live, live + 4), std::vector<int32_t>(moved, moved + 4));
  // The entity follows the new window only: closing it releases the entity.
  DestroyWindow(after);
  EXPECT_EQ(Native(w), nullptr);
}

// The windows a scrolled panel holds go with the window the panel is in,
// when it is closed as when it is deleted: also one made without the MDI
// option, whose native window the system does not take along.
TEST_F(GenTest, WindowsHeldByAScrolledPanelGoWithItsWindow) {
  const int32_t held = UI_uiapi_LoadResourceFile("held");
  ASSERT_GT(held, 0);
  const auto frame = static_cast<Entno>(UI_uiapi_FindWinById(held, 1));
  const auto child = static_cast<Entno>(UI_uiapi_FindWinById(held, 2));
  const auto loose = static_cast<Entno>(UI_uiapi_FindWinById(held, 3));
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "closed" : "deleted");
    DbGenWindow(kEnv, frame);
    DbGenWindow(kEnv, child);
    DbGenWindow(kEnv, loose);
    HWND childNative = Native(child), looseNative = Native(loose);
    ASSERT_NE(childNative, nullptr);
    ASSERT_NE(looseNative, nullptr);
    if (pass == 0) {
      DestroyWindow(Native(frame));
      EXPECT_EQ(Native(child), nullptr);
      EXPECT_EQ(Native(loose), nullptr);
    } else {
      ASSERT_EQ(UI_uiapi_UnloadResourceFile(held), 0);
    }
    EXPECT_FALSE(IsWindow(childNative));
    EXPECT_FALSE(IsWindow(looseNative));
  }
}

TEST_F(GenTest, ASlotWithoutRecordRecordsError2AndMakesNothing) {
  const EntDB *db = DbEnv(kEnv);
  const auto empty = static_cast<Entno>(db->highest + 1);
  DbGenWindow(kEnv, empty);
  DbGenTextButton(kEnv, empty);
  const auto errors = dbtest::Errors(kEnv);
  ASSERT_EQ(errors.size(), 2u);
  for (const auto &[code, text] : errors) {
    EXPECT_EQ(code, 2);
    EXPECT_TRUE(dbtest::IsErrorText(text, "wgtgen", std::to_string(empty))) << text;
  }
}

// The first MDI child, maximised, makes the next one maximised too, and the
// client's MDI state reads 2; an embedded window leaves its parent's flags.
TEST_F(GenTest, MdiChildrenFollowAMaximisedSibling) {
  const Entno frame = dbtest::AddWindow(kEnv);
  Rec(frame)->box = ResBox{50, 50, 400, 300};
  Rec(frame)->std.enabled = 1;
  DbGenWindow(kEnv, frame);
  ASSERT_NE(Native(frame), nullptr);
  auto child = [&](uint16_t type) {
    const Entno c = dbtest::AddWindow(kEnv, frame);
    As<WindowRec>(c)->options = type;
    Rec(c)->box = ResBox{10, 10, 120, 80};
    Rec(c)->std.enabled = 1;
    DbGenWindow(kEnv, c);
    return c;
  };
  const Entno first = child(2);
  ASSERT_NE(Native(first), nullptr);
  HWND client = GetParent(Native(first));
  uint32_t state = 0;
  ASSERT_EQ(UIP_win32_MDIGetState(client, &state), 0);
  EXPECT_EQ(state, 1u);
  DbShowWindow(kEnv, first);
  ShowWindow(Native(first), SW_MAXIMIZE);
  EXPECT_EQ(WinHasMaximizedChildren(kEnv, frame, 0), 1);
  const Entno second = child(2);
  EXPECT_NE(UIP_win32_win_info(Native(second))->state & UIP_WIS_MAXIMIZE, 0u);
  EXPECT_EQ(UIP_win32_win_info(client)->flags, 2);
  DbShowWindow(kEnv, second);
  EXPECT_TRUE(IsZoomed(Native(second)));
  EXPECT_EQ(UIP_win32_win_info(Native(second))->state & UIP_WIS_MAXIMIZE, 0u);
  EXPECT_EQ(SendMessageA(client, WM_MDIGETACTIVE, 0, 0), reinterpret_cast<LRESULT>(Native(second)));

  WinInfo *frameInfo = UIP_win32_win_info(Native(frame));
  frameInfo->flags = UIP_WIF_DEFAULT;
  const Entno embedded = child(3);
  ASSERT_NE(Native(embedded), nullptr);
  EXPECT_EQ(frameInfo->flags, UIP_WIF_DEFAULT);
  EXPECT_EQ(IsSPanlMDIContainer(kEnv, frame), 1);
  EXPECT_EQ(IsSPanlMDIContainer(kEnv, first), 0);
  EXPECT_EQ(IsSPanlMDIContainer(kEnv, 0), 0);
}

TEST_F(GenTest, ShowingAWindowWithMaximisePendingMaximisesItOnce) {
  const Entno w = Win(1);
  HWND window = Generate(1);
  UIP_win32_win_info(window)->state |= UIP_WIS_MAXIMIZE;
  DbShowWindow(kEnv, w);
  EXPECT_TRUE(IsZoomed(window));
  EXPECT_EQ(UIP_win32_win_info(window)->state & UIP_WIS_MAXIMIZE, 0u);
  ShowWindow(window, SW_RESTORE);
  DbShowWindow(kEnv, w);
  EXPECT_FALSE(IsZoomed(window));
}

// The resource editor's environment reports each new native window once.
TEST_F(GenTest, DesignModeCallbackHearsEveryNewWindowOfTheEditorOnce) {
  static std::vector<Entno> reported;
  reported.clear();
  ASSERT_EQ(AllocEntDB(2), 0);
  SetDesignModeFunc([](Entno slot) { reported.push_back(slot); });
  const Entno w = dbtest::AddWindow(2);
  DbRecord(2, w)->box = ResBox{10, 10, 200, 100};
  const Entno panel = dbtest::Add(2, KIND_PANEL, w, w);
  DbRecord(2, panel)->box = ResBox{5, 5, 100, 50};
  const Entno button = dbtest::Add(2, KIND_TEXTBUTTON, panel, w);
  DbRecord(2, button)->box = ResBox{5, 5, 60, 20};
  DbGenWindow(2, w);
  DbGenWindow(2, w);
  EXPECT_EQ(reported, (std::vector<Entno>{w, panel, button}));
  DbGenWindow(kEnv, Win(1));
  EXPECT_EQ(reported.size(), 3u);
  for (Entno s : {button, panel, w}) DestroyWindow(static_cast<HWND>(DbRecord(2, s)->handle));
  SetDesignModeFunc(nullptr);
}

TEST_F(GenTest, ReCreateFlagKeepsWhatTheApplicationSets) {
  EXPECT_EQ(GetReCreateWin(), 0u);
  EXPECT_EQ(SetReCreateWin(7), 7u);
  EXPECT_EQ(GetReCreateWin(), 7u);
}

// A key list that ends in an unknown key element still ends its sequence
// of additions, so the next button's keys do not join the first button's.
TEST_F(GenTest, EachButtonsKeysActivateThatButton) {
  const Entno w = Win(1);
  HWND window = Generate(1);
  DbShowWindow(kEnv, w);
  SetForegroundWindow(window);
  HWND ok = Native(Obj(w, 4));
  HWND cancel = Native(Obj(w, 5));
  auto pressed = [&](UINT key) {
    plat_trace_clear();
    plat_trace_start();
    plat_inject_key(key, TRUE);
    plat_inject_key(key, FALSE);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
      if (UIP_win32_AccelTranslateMessage(&m) == 0) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
      }
    plat_trace_stop();
    std::vector<HWND> buttons;
    for (UINT i = 0; i < plat_trace_count(); ++i) {
      PLAT_TRACE_ENTRY e;
      plat_trace_get(i, &e);
      if (e.message == UIP_WM_BUTTON_COMMAND) buttons.push_back(e.hwnd);
    }
    return buttons;
  };
  EXPECT_EQ(pressed(VK_F2), std::vector<HWND>{ok});
  EXPECT_EQ(pressed(VK_F3), std::vector<HWND>{cancel});
}

}  // namespace

// A window takes its own icon, else the image sources' "Icon.Application",
// else the system's application icon (32512).
TEST_F(GenTest, WindowIconFallsBackToTheApplicationIconThenTheSystemOne) {
  auto red = [](int, int) -> uint32_t { return 0xFF0000; };
  auto blue = [](int, int) -> uint32_t { return 0x0000FF; };
  const std::string path = TestFolder("genicon") + "/genicon.icn";
  const icnbytes::Bytes file =
      icnbytes::archive({{'I', "Icon.Application", icnbytes::icon_file({{32, 32, 24, {}, red}})},
                         {'I', "Gen.Own", icnbytes::icon_file({{32, 32, 24, {}, blue}})}});
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char *>(file.data()), static_cast<std::streamsize>(file.size()));
  HANDLE system = UIP_win32_load_resource(MAKEINTRESOURCEA(32512), UIP_RSRC_ICON, 1);
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(UIP_win32_GetIcon(Generate(1)), system);

  ASSERT_GT(UIP_win32_load_resource_file(path.c_str()), 0);
  struct Unregister {
    ~Unregister() { UIP_win32_free_resource_file("genicon.icn"); }
  } unregister;
  HANDLE application = UIP_win32_load_resource("Icon.Application", UIP_RSRC_ICON, 0);
  ASSERT_NE(application, nullptr);
  EXPECT_NE(application, system);
  EXPECT_EQ(UIP_win32_GetIcon(Generate(2)), application);

  const Entno w = Win(3);
  char own[] = "Gen.Own";
  char *kept = As<WindowRec>(w)->icon;
  As<WindowRec>(w)->icon = own;
  HWND window = Generate(3);
  As<WindowRec>(w)->icon = kept;
  HANDLE ownIcon = UIP_win32_load_resource("Gen.Own", UIP_RSRC_ICON, 0);
  ASSERT_NE(ownIcon, nullptr);
  EXPECT_EQ(UIP_win32_GetIcon(window), ownIcon);
  EXPECT_NE(ownIcon, application);
}

// A title longer than a native title holds is cut at 1023 bytes.
TEST_F(GenTest, ATitleStopsAt1023Bytes) {
  const Entno w = Win(2);
  std::string longTitle(2000, 'T');
  longTitle[1022] = 'E';
  StringRecord *label = As<WindowRec>(w)->label;
  ASSERT_NE(label, nullptr);
  char *kept = label->text;
  label->text = longTitle.data();
  HWND window = Generate(2);
  label->text = kept;
  ASSERT_NE(window, nullptr);
  char title[4096] = "";
  EXPECT_EQ(GetWindowTextA(window, title, sizeof title), 1023);
  EXPECT_EQ(std::string(title), longTitle.substr(0, 1023));
}
