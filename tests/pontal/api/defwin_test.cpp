// The window procedure's own table, the close procedure (WM_CLOSE, the end
// of the session, un-initialising), the windows a closing window owns, the
// system close command, handlers that destroy the window under them, frame
// tracking, menu focus and commands, pop-up menus and the replayed button
// releases, draw areas and floating toolbars.
#include <algorithm>

#include "pontal/api/uievent.h"
#include "pontal/db/errordb.h"
#include "pontal/uierror.h"
#include "pontal/uiobject.h"
#include "pontal/win32/w32modal.h"
#include "pontal/win32/wgtapply.h"
#include "tests/pontal/api/nfytest.h"

namespace {

using nfytest::Call;
using nfytest::CallsOf;
using nfytest::kEnv;
using nfytest::log;
using nfytest::Pump;
using nfytest::Sequence;
using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;

class DefWin : public nfytest::NfyTest {
 protected:
  static WindowRec *Win(Entno w) { return KindRecord<WindowRec>(Rec(w)); }
};

// ---- The table of ExecWinNfy

TEST_F(DefWin, WindowMessagesGiveTheirKindsOnTopLevelWindowsAndMdiChildren) {
  const Entno top = WindowEnt();
  HWND htop = MakeWindow(top);
  const Entno child = WindowEnt(2, top);
  HWND hchild = MakeWindow(child, {10, 10, 150, 100}, htop);
  for (uint32_t kind : {1u, 2u, 3u, 5u, 8u, 9u, 11u, 12u, 14u, 22u, 29u, 34u, 35u, 36u, 37u, 38u, 39u, 51u, 52u,
                        53u}) {
    Listen(top, kind);
    Listen(child, kind);
  }
  struct Row {
    UINT message;
    WPARAM wParam;
    bool selfLParam;  // lParam is the window itself
    uint32_t topKind, topType;
    uint32_t childKind, childType;
  };
  const Row rows[] = {
      {WM_MOVE, 0, false, 9, 8, 9, 8},
      {WM_SIZE, SIZE_RESTORED, false, 8, 7, 8, 7},
      {WM_ACTIVATE, WA_ACTIVE, false, 1, 12, 0, 0},
      {WM_ACTIVATE, WA_CLICKACTIVE, false, 1, 12, 0, 0},
      {WM_ACTIVATE, WA_INACTIVE, false, 36, 31, 0, 0},
      {WM_SETFOCUS, 0, false, 11, 10, 0, 0},
      {WM_KILLFOCUS, 0, false, 12, 11, 0, 0},
      {WM_NCACTIVATE, 0, false, 0, 0, 12, 11},
      {WM_NCACTIVATE, 1, false, 0, 0, 11, 10},
      {WM_ACTIVATEAPP, 1, false, 1, 32, 0, 0},
      {WM_ACTIVATEAPP, 0, false, 36, 33, 0, 0},
      {WM_MDIACTIVATE, 0, true, 0, 0, 34, 29},
      {WM_MDIACTIVATE, 0, false, 0, 0, 0, 0},
      {WM_DEVICECHANGE, 0x8000, false, 51, 51, 51, 51},
      {WM_DEVICECHANGE, 0x8004, false, 52, 52, 52, 52},
      {WM_DEVICECHANGE, 7, false, 53, 53, 53, 53},
      {WM_DEVICECHANGE, 0x18, false, 0, 0, 0, 0},
      {WM_ENTERMENULOOP, 0, false, 38, 35, 38, 35},
      {WM_EXITMENULOOP, 0, false, 39, 36, 39, 36},
      {WM_LBUTTONDOWN, MK_LBUTTON, false, 3, 2, 3, 2},
      {WM_KEYDOWN, VK_F5, false, 5, 4, 5, 4},
      {WM_TIMER, 3, false, 14, 14, 14, 14},
      {UIP_WM_USER_EVENT, 1, false, 35, 0, 35, 0},
      // Nothing on a window, though other objects report them.
      {WM_LBUTTONDBLCLK, 0, false, 0, 0, 0, 0},
      {WM_SYSKEYDOWN, 'A', false, 0, 0, 0, 0},
      {WM_CHAR, 'a', false, 0, 0, 0, 0},
      {UIP_WM_RELAYOUT, 0, false, 0, 0, 0, 0},
      {UIP_WM_DRAG, 0, false, 0, 0, 0, 0},
      {UIP_WM_TEXT_KEY, 'a', false, 0, 0, 0, 0}};
  for (const Row &row : rows) {
    for (const auto &[object, window, kind, type] :
         {std::tuple{top, htop, row.topKind, row.topType}, std::tuple{child, hchild, row.childKind, row.childType}}) {
      log().calls.clear();
      SendMessageA(window, row.message, row.wParam, row.selfLParam ? reinterpret_cast<LPARAM>(window) : 0);
      // Activating a window also moves the focus (its default processing):
      // focus events count only for the focus messages themselves.
      const bool focusMessage =
          row.message == WM_SETFOCUS || row.message == WM_KILLFOCUS || row.message == WM_NCACTIVATE;
      std::vector<Call> own;
      for (const Call &c : log().calls)
        if (c.object == object && (focusMessage || (c.kind != 11 && c.kind != 12))) own.push_back(c);
      const char *name = plat_message_name(row.message);
      const std::string what = (name != nullptr ? std::string(name) : std::to_string(row.message)) + " " +
                               std::to_string(row.wParam) +
                               (object == top ? " top" : " child");
      if (kind == 0) {
        EXPECT_TRUE(own.empty()) << what;
        continue;
      }
      ASSERT_EQ(own.size(), 1u) << what;
      EXPECT_EQ(own[0].kind, kind) << what;
      EXPECT_EQ(own[0].w(UI_EVW_TYPE), type) << what;
    }
  }
  // The pointing device's release, as the window procedure hands it on
  // after forwarding it to the window under the point.
  log().calls.clear();
  uint32_t handled = 0;
  EXPECT_EQ(ExecWinNfy(1, htop, UIP_WM_POINT_UP, 1, 0, &handled), 1u);
  ASSERT_EQ(CallsOf(2, top).size(), 1u);
  EXPECT_EQ(CallsOf(2, top)[0].w(UI_EVW_TYPE), static_cast<uintptr_t>(UI_EV_BUTTON_UP));
}

TEST_F(DefWin, MoveAndSizeReportTheLiveBox) {
  const Entno w = WindowEnt();
  HWND h = MakeWindow(w);
  Listen(w, 8);
  Listen(w, 9);
  MoveWindow(h, 50, 60, 320, 240, TRUE);
  const auto moves = CallsOf(9);
  const auto sizes = CallsOf(8);
  ASSERT_FALSE(moves.empty());
  ASSERT_FALSE(sizes.empty());
  RECT outer;
  GetWindowRect(h, &outer);
  EXPECT_EQ(moves.back().i(UI_EVW_RECT), 50);
  EXPECT_EQ(moves.back().i(UI_EVW_RECT + 1), 60);
  EXPECT_EQ(moves.back().i(UI_EVW_RECT + 2), outer.right - outer.left);
  EXPECT_EQ(moves.back().i(UI_EVW_RECT + 3), outer.bottom - outer.top);
  EXPECT_EQ(sizes.back().w(UI_EVW_RESIZE_TYPE), static_cast<uintptr_t>(SIZE_RESTORED));
  EXPECT_EQ(sizes.back().i(UI_EVW_RECT + 2), 320);
}

TEST_F(DefWin, AChildUnderAMaximisedSiblingPaintsItsDrawAreasWhenResized) {
  const Entno top = WindowEnt();
  HWND htop = MakeWindow(top, {50, 50, 550, 450});
  const Entno under = WindowEnt(2, top);
  HWND hunder = MakeWindow(under, {10, 10, 210, 160}, htop);
  const Entno area = Control(KIND_DRAWAREA, under, under);
  HWND harea = MakeDrawArea(area, hunder);
  const Entno over = WindowEnt(2, top);
  const uint32_t data[2] = {over, kEnv};
  HWND hover = Generated(over, UIP_win32_CreateWindow(htop, data, 20, 20, 200, 150, ExecWinNfy, "Over", 2, 0,
                                                       WS_MAXIMIZE, 0, nullptr),
                         ExecWinNfy);
  ShowWindow(hover, SW_SHOWMAXIMIZED);
  Pump();
  BOOL maximised = FALSE;
  ASSERT_EQ(reinterpret_cast<HWND>(SendMessageA(GetParent(hover), WM_MDIGETACTIVE, 0,
                                                reinterpret_cast<LPARAM>(&maximised))),
            hover);
  ASSERT_TRUE(maximised);
  plat_trace_start();
  SendMessageA(hunder, WM_SIZE, SIZE_RESTORED, MAKELPARAM(200, 150));
  bool painted = false;
  for (UINT i = 0; i < plat_trace_count(); ++i) {
    PLAT_TRACE_ENTRY e;
    plat_trace_get(i, &e);
    if (e.hwnd == harea && e.message == WM_PAINT && e.wParam != 0) painted = true;
  }
  EXPECT_TRUE(painted);
}

TEST_F(DefWin, UserFlagBitZeroPinsTheWindowUnlessItIsShown) {
  const Entno w = WindowEnt();
  HWND h = MakeWindow(w, {100, 100, 400, 300});
  Win(w)->userFlags = 1;
  RECT before;
  GetWindowRect(h, &before);
  SetWindowPos(h, nullptr, 10, 10, 50, 50, SWP_NOZORDER);
  RECT after;
  GetWindowRect(h, &after);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.right, before.right);
  ShowWindow(h, SW_HIDE);
  SetWindowPos(h, nullptr, 10, 10, 50, 50, SWP_NOZORDER | SWP_SHOWWINDOW);
  GetWindowRect(h, &after);
  EXPECT_EQ(after.left, 10);
}

TEST_F(DefWin, FrameTrackingOfAnMdiChildThatAsksForIt) {
  const Entno top = WindowEnt();
  HWND htop = MakeWindow(top);
  const Entno child = WindowEnt(2, top);
  HWND hchild = MakeWindow(child, {10, 10, 150, 100}, htop);
  Listen(child, 40);
  // The presses go to the hook as the window procedure hands them on: their
  // default processing would start tracking the frame with the mouse.
  uint32_t handled = 0;
  ExecWinNfy(1, hchild, WM_NCLBUTTONDOWN, HTGROWBOX, 0, &handled);
  EXPECT_TRUE(CallsOf(40).empty());  // window-parts bit 32 not set
  Win(child)->winParts = 32;
  for (WPARAM hit : {static_cast<WPARAM>(HTGROWBOX), static_cast<WPARAM>(HTMAXBUTTON),
                     static_cast<WPARAM>(HTLEFT), static_cast<WPARAM>(HTCAPTION)})
    ExecWinNfy(1, hchild, WM_NCLBUTTONDOWN, hit, 0, &handled);
  ExecWinNfy(1, hchild, WM_NCLBUTTONDBLCLK, HTCAPTION, 0, &handled);
  ASSERT_EQ(CallsOf(40).size(), 3u);  // 4 and 9, then the caption double click
  RECT screen;
  GetWindowRect(hchild, &screen);
  POINT origin{0, 0};
  ClientToScreen(GetParent(hchild), &origin);
  const Call first = CallsOf(40)[0];
  EXPECT_EQ(first.w(UI_EVW_TYPE), static_cast<uintptr_t>(UI_EV_FRAME_TRACK));
  EXPECT_EQ(first.i(UI_EVW_RECT), screen.left - origin.x);
  EXPECT_EQ(first.i(UI_EVW_RECT + 1), screen.top - origin.y);
  EXPECT_EQ(first.i(UI_EVW_RECT + 2), screen.right - screen.left);
  log().calls.clear();
  RECT proposed{origin.x + 5, origin.y + 6, origin.x + 105, origin.y + 56};
  SendMessageA(hchild, WM_SIZING, WMSZ_RIGHT, reinterpret_cast<LPARAM>(&proposed));
  ASSERT_EQ(CallsOf(40).size(), 1u);
  EXPECT_EQ(CallsOf(40)[0].i(UI_EVW_RECT), 5);
  EXPECT_EQ(CallsOf(40)[0].i(UI_EVW_RECT + 1), 6);
  EXPECT_EQ(CallsOf(40)[0].i(UI_EVW_RECT + 2), 100);
  EXPECT_EQ(CallsOf(40)[0].i(UI_EVW_RECT + 3), 50);
}

TEST_F(DefWin, OnNt351TheSizingBordersTrackAndWmSizingDoesNot) {
  plat_setting_set("OS", "nt351");
  const Entno top = WindowEnt();
  HWND htop = MakeWindow(top);
  const Entno child = WindowEnt(2, top);
  HWND hchild = MakeWindow(child, {10, 10, 150, 100}, htop);
  Win(child)->winParts = 32;
  Listen(child, 40);
  uint32_t handled = 0;
  for (WPARAM hit = HTLEFT; hit <= HTBOTTOMRIGHT; ++hit) ExecWinNfy(1, hchild, WM_NCLBUTTONDOWN, hit, 0, &handled);
  RECT proposed{0, 0, 10, 10};
  SendMessageA(hchild, WM_SIZING, WMSZ_RIGHT, reinterpret_cast<LPARAM>(&proposed));
  EXPECT_EQ(CallsOf(40).size(), 8u);
}

TEST_F(DefWin, ColourChangesApplyEveryObjectsColoursAgain) {
  const Entno w = WindowEnt();
  HWND h = MakeWindow(w);
  const Entno panel = Control(KIND_PANEL, w, w);
  HWND hpanel = MakePanel(panel, h);
  WinInfo *info = UIP_win32_win_info(hpanel);
  SetDefaultColor(kEnv, panel, 5007);
  const COLORREF applied = info->bgColor;
  info->bgColor = RGB(1, 2, 3);
  SendMessageA(h, WM_SYSCOLORCHANGE, 0, 0);
  EXPECT_EQ(info->bgColor, applied);
}

TEST_F(DefWin, TheMinimumTrackingSizeIsTheWindowsMinimumExtent) {
  const Entno w = WindowEnt();
  HWND h = MakeWindow(w, {100, 100, 400, 300});
  Win(w)->minWidth = 150;
  Win(w)->minHeight = 90;
  MINMAXINFO limits{};
  SendMessageA(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(limits.ptMinTrackSize.x, 150);
  EXPECT_EQ(limits.ptMinTrackSize.y, 90);
}

// ---- Closing

TEST_F(DefWin, ACloseHandlerThatClearsTheAllowWordKeepsTheWindow) {
  const Entno w = WindowEnt();
  HWND h = MakeWindow(w);
  bool allow = false;
  Listen(w, 19, [&](EventRecord *r) {
    if (!allow) r->word[UI_EVW_CLOSE_ALLOWED] = 0;
  });
  SendMessageA(h, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(h));
  ASSERT_EQ(CallsOf(19).size(), 1u);
  EXPECT_EQ(CallsOf(19)[0].w(UI_EVW_TYPE), static_cast<uintptr_t>(UI_EV_CLOSE));
  EXPECT_EQ(CallsOf(19)[0].w(UI_EVW_CLOSE_REASON), 1u);
  EXPECT_EQ(CallsOf(19)[0].w(UI_EVW_CLOSE_ALLOWED), 1u);
  EXPECT_EQ(CallsOf(19)[0].w(UI_EVW_CLOSE_COMMAND), 1u);

  log().calls.clear();
  allow = true;
  SendMessageA(h, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(h));
  // Asked, then told that the window is gone; the entity keeps its handlers.
  ASSERT_EQ(CallsOf(19).size(), 2u);
  EXPECT_EQ(CallsOf(19)[0].w(UI_EVW_CLOSE_REASON), 1u);
  EXPECT_EQ(CallsOf(19)[1].w(UI_EVW_CLOSE_REASON), 2u);
  EXPECT_EQ(Rec(w)->handle, nullptr);
  EXPECT_EQ(Rec(w)->genState, GEN_RECORDED);
  CallbackStructure *node = nullptr;
  EXPECT_EQ(UIP_GetCallbackStructure(kEnv, w, 19, &node), 0);
}

TEST_F(DefWin, WithoutACloseHandlerTheWindowGoes) {
  const Entno w = WindowEnt();
  HWND h = MakeWindow(w);
  SendMessageA(h, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(Rec(w)->handle, nullptr);
}

TEST_F(DefWin, EndOfSessionIsACloseRequestWhoseRefusalAnswersZero) {
  const Entno w = WindowEnt();
  HWND h = MakeWindow(w);
  bool allow = false;
  Listen(w, 19, [&](EventRecord *r) {
    if (!allow) r->word[UI_EVW_CLOSE_ALLOWED] = 0;
  });
  EXPECT_EQ(SendMessageA(h, WM_QUERYENDSESSION, 0, 0), 0);
  EXPECT_TRUE(IsWindow(h));
  EXPECT_EQ(CallsOf(19).at(0).w(UI_EVW_CLOSE_COMMAND), 0u);
  allow = true;
  SendMessageA(h, WM_QUERYENDSESSION, 0, 0);
  EXPECT_FALSE(IsWindow(h));
}

TEST_F(DefWin, UninitialisingAsksTheCloseHandlerAndKeepsTheEntity) {
  const Entno w = WindowEnt();
  HWND h = MakeWindow(w);
  const Entno b = Control(KIND_TEXTBUTTON, w, w);
  HWND hb = MakeButton(b, h);
  Listen(b, 1);
  bool allow = false;
  Listen(w, 19, [&](EventRecord *r) {
    if (!allow) r->word[UI_EVW_CLOSE_ALLOWED] = 0;
  });
  EXPECT_EQ(UI_uiapi_UninitWindow(w), 0);
  EXPECT_TRUE(IsWindow(h));
  allow = true;
  EXPECT_EQ(UI_uiapi_UninitWindow(w), 0);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(IsWindow(hb));
  EXPECT_EQ(CallsOf(19).size(), 3u);
  EXPECT_EQ(CallsOf(19)[1].w(UI_EVW_CLOSE_COMMAND), 0u);
  EXPECT_EQ(Rec(w)->handle, nullptr);
  EXPECT_EQ(Rec(b)->handle, nullptr);
  EXPECT_EQ(Rec(b)->genState, GEN_RECORDED);
  CallbackStructure *node = nullptr;
  EXPECT_EQ(UIP_GetCallbackStructure(kEnv, b, 1, &node), 0);
}

TEST_F(DefWin, OwnedWindowsAreToldOnceDepthFirstAndNotAgainWhenTheyGo) {
  // The close box's WM_CLOSE and the un-initialise message take one road.
  for (const UINT message : {static_cast<UINT>(WM_CLOSE), static_cast<UINT>(UIP_WM_UNINIT_WINDOW)}) {
    SCOPED_TRACE(message);
    log().calls.clear();
    const Entno a = WindowEnt();
    HWND ha = MakeWindow(a);
    const Entno b = WindowEnt(1, a);
    HWND hb = MakeWindow(b, {120, 120, 220, 200}, ha);
    const Entno c = WindowEnt(1, a);
    HWND hc = MakeWindow(c, {130, 130, 230, 210}, ha);
    const Entno d = WindowEnt(1, b);
    HWND hd = MakeWindow(d, {140, 140, 240, 220}, hb);
    const Entno lone = WindowEnt(1, 0);  // owned by nobody: never told
    HWND hlone = MakeWindow(lone, {10, 10, 60, 60});
    for (Entno w : {a, b, c, d, lone}) Listen(w, 19);
    SendMessageA(ha, message, 0, 0);
    EXPECT_FALSE(IsWindow(ha));
    EXPECT_FALSE(IsWindow(hb));
    EXPECT_FALSE(IsWindow(hc));
    EXPECT_FALSE(IsWindow(hd));
    EXPECT_TRUE(IsWindow(hlone));
    EXPECT_EQ(Sequence(), (Pairs{{a, 19}, {d, 19}, {b, 19}, {c, 19}, {a, 19}}));
    EXPECT_EQ(CallsOf(19, a).at(0).w(UI_EVW_CLOSE_COMMAND), message == WM_CLOSE ? 1u : 0u);
    for (const Call &call : log().calls) {
      if (call.object != a) {
        EXPECT_EQ(call.w(UI_EVW_CLOSE_REASON), 2u);
      }
    }
    DestroyWindow(hlone);
  }
}

// The close box of window: the point of its caption that hit-tests as it.
POINT CloseBox(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  for (int y = r.top; y < r.top + 40; ++y)
    for (int x = r.right - 1; x > r.right - 80; --x)
      if (SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE) return POINT{x, y};
  return POINT{-1, -1};
}

TEST_F(DefWin, TheCloseBoxClosesOnlyWindowsWhosePartsLetItThrough) {
  const Entno w = WindowEnt();
  HWND h = MakeWindow(w);
  Listen(w, 19);
  const POINT box = CloseBox(h);
  ASSERT_GE(box.x, 0);
  plat_inject_click(box.x, box.y, PLAT_BUTTON_LEFT);
  Pump();
  EXPECT_TRUE(IsWindow(h));
  EXPECT_TRUE(CallsOf(19).empty());
  SendMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(IsWindow(h));
  // WM_CLOSE itself still closes.
  Win(w)->winParts = 4;
  plat_clock_advance(2000);
  plat_inject_click(box.x, box.y, PLAT_BUTTON_LEFT);
  Pump();
  EXPECT_FALSE(IsWindow(h));
  ASSERT_EQ(CallsOf(19).size(), 2u);
  EXPECT_EQ(CallsOf(19)[0].w(UI_EVW_CLOSE_COMMAND), 1u);
}

// ---- Handlers that destroy the window under them

TEST_F(DefWin, AButtonHandlerMayUninitialiseItsOwnWindow) {
  const Entno w = WindowEnt();
  HWND h = MakeWindow(w);
  const Entno b = Control(KIND_TEXTBUTTON, w, w);
  HWND hb = MakeButton(b, h);
  Listen(b, 2);
  Listen(b, 1, [w](EventRecord *) {
    UI_uiapi_UnmapObject(w);
    UI_uiapi_UninitWindow(w);
  });
  nfytest::Click(hb, 10, 10);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(Sequence(), (Pairs{{b, 2}, {b, 1}}));
  EXPECT_EQ(Rec(b)->handle, nullptr);
}

TEST_F(DefWin, AModalWindowsButtonMayUninitialiseItAndItsLoopEnds) {
  const Entno owner = WindowEnt();
  HWND howner = MakeWindow(owner);
  const Entno dialog = WindowEnt(1, owner);
  Win(dialog)->mode = 1;
  HWND hdialog = MakeWindow(dialog, {150, 150, 350, 300}, howner, 1, false);
  const Entno b = Control(KIND_TEXTBUTTON, dialog, dialog);
  HWND hb = MakeButton(b, hdialog);
  Listen(b, 1, [dialog](EventRecord *) {
    UI_uiapi_UnmapObject(dialog);
    UI_uiapi_UninitWindow(dialog);
  });
  ShowWindow(hdialog, SW_SHOW);
  // A user event posted to the owner clicks the dialog's button once the
  // modal loop runs.
  Listen(owner, 35, [hb](EventRecord *) {
    POINT p{10, 10};
    ClientToScreen(hb, &p);
    plat_inject_click(p.x, p.y, PLAT_BUTTON_LEFT);
  });
  ASSERT_EQ(UI_uiapi_PostUserEvent(owner, 0, 0), 0);
  EXPECT_EQ(UI_uiapi_MapObject(dialog), 0);
  EXPECT_FALSE(IsWindow(hdialog));
  EXPECT_EQ(CallsOf(1, b).size(), 1u);
  EXPECT_EQ(UIP_win32_GetModalWindow(), nullptr);
  EXPECT_TRUE(IsWindowEnabled(howner));
}

// ---- Menus

TEST_F(DefWin, MenuSelectionGivesFocusEventsAndTheCommandActivatesTheItem) {
  const Entno w = WindowEnt();
  HWND h = MakeWindow(w);
  const Entno one = Control(KIND_MENUITEM, 0, w);
  const Entno two = Control(KIND_MENUITEM, 0, w);
  const Entno off = Control(KIND_MENUITEM, 0, w);
  Rec(one)->std.enabled = 1;
  Rec(two)->std.enabled = 1;
  for (Entno item : {one, two, off}) {
    Listen(item, 1);
    Listen(item, 11);
    Listen(item, 12);
  }
  Listen(w, 38);
  Listen(w, 39);
  HMENU bar = CreateMenu();
  HMENU popup = CreatePopupMenu();
  AppendMenuA(popup, MF_STRING, one, "One");
  AppendMenuA(popup, MF_STRING, two, "Two");
  AppendMenuA(popup, MF_STRING, off, "Off");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "File");
  SetMenu(h, bar);
  // The keyboard opens the menu, moves down to the second entry and
  // chooses it; the menu's own loop takes the keys that wait.
  for (UINT key : {static_cast<UINT>(VK_F10), static_cast<UINT>(VK_DOWN), static_cast<UINT>(VK_DOWN),
                   static_cast<UINT>(VK_RETURN)}) {
    plat_inject_key(key, TRUE);
    plat_inject_key(key, FALSE);
  }
  Pump();
  const Pairs seq = Sequence();
  ASSERT_FALSE(seq.empty());
  EXPECT_EQ(seq.front(), (std::pair<uint32_t, uint32_t>{w, 38}));
  const auto activations = CallsOf(1);
  ASSERT_EQ(activations.size(), 1u);
  EXPECT_EQ(activations[0].object, two);
  EXPECT_EQ(activations[0].w(UI_EVW_TYPE), static_cast<uintptr_t>(UI_EV_ACTIVATE));
  // Every focus-in is followed by its focus-out before the next one.
  Pairs focus;
  for (const auto &p : seq)
    if (p.second == 11 || p.second == 12) focus.push_back(p);
  ASSERT_GE(focus.size(), 4u);
  EXPECT_EQ(focus[0], (std::pair<uint32_t, uint32_t>{one, 11}));
  EXPECT_EQ(focus[1], (std::pair<uint32_t, uint32_t>{one, 12}));
  EXPECT_EQ(focus[2], (std::pair<uint32_t, uint32_t>{two, 11}));
  EXPECT_EQ(focus[3], (std::pair<uint32_t, uint32_t>{two, 12}));
  EXPECT_NE(std::find(seq.begin(), seq.end(), std::pair<uint32_t, uint32_t>{w, 39}), seq.end());

  // A disabled item takes its command and fires nothing.
  log().calls.clear();
  SendMessageA(h, WM_COMMAND, off, 0);
  EXPECT_TRUE(CallsOf(1).empty());
  uint32_t handled = 0;
  EXPECT_EQ(UIP_MenuCommand(kEnv, w, off, &handled), 1);
  EXPECT_EQ(handled, 1u);
  EXPECT_EQ(UIP_ActivateMenuItem(kEnv, w), 0);  // not a menu item
}

TEST_F(DefWin, PopupMenusNeedAPopupSetAndANativeMenu) {
  const Entno w = WindowEnt();
  MakeWindow(w);
  const Entno root = Control(KIND_MENUROOT, w, w);
  UIT_error_ClearErrors();
  EXPECT_EQ(MenuOpenProcess(kEnv, root), -1);
  EXPECT_EQ(MenuOpenProcess(kEnv, 60000), -1);
  const auto errors = dbtest::Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].first, 2);
  EXPECT_TRUE(dbtest::IsErrorText(errors[0].second, "defprocs", std::to_string(root)));
  EXPECT_TRUE(dbtest::IsErrorText(errors[1].second, "defprocs", "60000"));
}

TEST_F(DefWin, APopupMenuReportsTheChosenCommand) {
  const Entno w = WindowEnt();
  HWND h = MakeWindow(w);
  const Entno item = Control(KIND_MENUITEM, 0, w);
  Rec(item)->std.enabled = 1;
  Listen(item, 1);
  const Entno set = Control(KIND_SET, 0, 0);
  const Entno root = Control(KIND_MENUROOT, w, w);
  KindRecord<MenuRootRec>(Rec(root))->type = 1;
  KindRecord<MenuRootRec>(Rec(root))->set = set;
  Rec(set)->flags = MENU_FLAG_POPUP;
  KindRecord<SetRec>(Rec(set))->extraWord = 1;
  HMENU popup = CreatePopupMenu();
  AppendMenuA(popup, MF_STRING, item, "Item");
  Rec(root)->handle = popup;
  // The menu takes the keys that wait for it.
  plat_inject_key(VK_DOWN, TRUE);
  plat_inject_key(VK_DOWN, FALSE);
  plat_inject_key(VK_RETURN, TRUE);
  plat_inject_key(VK_RETURN, FALSE);
  EXPECT_EQ(UI_uiapi_MapObject(root), 0);
  Pump();
  EXPECT_EQ(CallsOf(1, item).size(), 1u);
  (void)h;
}

// What a window was sent, by a hook that records every phase-0 message.
std::vector<std::pair<UINT, WPARAM>> &Sent() {
  static std::vector<std::pair<UINT, WPARAM>> sent;
  return sent;
}

uint32_t SentRecorder(uint32_t phase, HWND, uint32_t message, WPARAM wParam, LPARAM, uint32_t *) {
  if (phase == 0 && (message == WM_LBUTTONUP || message == WM_RBUTTONUP)) Sent().emplace_back(message, wParam);
  return 0;
}

TEST_F(DefWin, ButtonReleasesThatATrackedMenuSwallowedAreReplayed) {
  const Entno w = Control(KIND_DRAWAREA, 0, 0);
  HWND h = MakeStandIn(w, UIP_WI_WINDOW, SentRecorder, nullptr);
  using Sends = std::vector<std::pair<UINT, WPARAM>>;
  struct Row {
    uint32_t before, after, track;
    bool pressWaits;
    Sends expected;
  };
  const uint32_t L = UI_STATE_LEFT, R = UI_STATE_RIGHT;
  const Row rows[] = {
      {0, 0, 1, false, {{WM_LBUTTONUP, 0}}},
      {L, L, 1, false, {}},
      {L, L, 1, true, {{WM_LBUTTONUP, 0}}},
      {L | R, L, 1, false, {{WM_RBUTTONUP, MK_LBUTTON}}},
      {R, R, 1, false, {{WM_LBUTTONUP, MK_RBUTTON}}},
      {0, 0, 3, false, {{WM_RBUTTONUP, 0}}},
      {R, R, 3, false, {}},
      {L | R, R, 3, false, {{WM_LBUTTONUP, MK_RBUTTON}}},
  };
  for (const Row &row : rows) {
    Sent().clear();
    if (row.pressWaits) PostMessageA(h, row.track == 3 ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, 0, 0);
    UIP_ReplayButtonRelease(h, row.before, row.after, row.track);
    EXPECT_EQ(Sent(), row.expected) << row.before << " " << row.after << " " << row.track;
    MSG m;
    while (PeekMessageA(&m, h, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
  }
}

// ---- Draw areas and floating toolbars

TEST_F(DefWin, DrawAreasFollowTheMenuWithoutFocusInOrMenuLoopEvents) {
  const Entno w = WindowEnt();
  HWND h = MakeWindow(w);
  const Entno area = Control(KIND_DRAWAREA, w, w);
  HWND harea = MakeDrawArea(area, h);
  const Entno item = Control(KIND_MENUITEM, 0, w);
  Rec(item)->std.enabled = 1;
  for (uint32_t kind : {1u, 11u, 12u}) Listen(item, kind);
  Listen(area, 38);
  Listen(area, 39);
  SendMessageA(harea, WM_ENTERMENULOOP, 0, 0);
  SendMessageA(harea, WM_MENUSELECT, MAKEWPARAM(item, MF_HILITE), 0);
  SendMessageA(harea, WM_MENUSELECT, MAKEWPARAM(item, MF_HILITE), 0);
  SendMessageA(harea, WM_COMMAND, item, 0);
  SendMessageA(harea, WM_EXITMENULOOP, 0, 0);
  EXPECT_EQ(Sequence(), (Pairs{{item, 12}, {item, 12}, {item, 1}}));
}

TEST_F(DefWin, AFloatingToolbarClosesUnlessItsHandlerRefuses) {
  const Entno bar = Control(KIND_TOOLBAR, 0, 0);
  HWND h = MakeStandIn(bar, UIP_WI_TOOLBAR, ExecToolbarNfy, nullptr);
  Listen(bar, 19, [](EventRecord *r) { r->word[UI_EVW_CLOSE_ALLOWED] = 0; });
  SendMessageA(h, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(h));
  ASSERT_EQ(CallsOf(19).size(), 1u);
  EXPECT_EQ(CallsOf(19)[0].w(UI_EVW_CLOSE_REASON), 1u);
  log().actions.clear();
  SendMessageA(h, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(h));
  const Entno plain = Control(KIND_TOOLBAR, 0, 0);
  HWND hplain = MakeStandIn(plain, UIP_WI_TOOLBAR, ExecToolbarNfy, nullptr);
  SendMessageA(hplain, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(hplain));
}

}  // namespace
