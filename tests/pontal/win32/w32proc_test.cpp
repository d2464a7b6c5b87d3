// The three-phase protocol and the common handler, on windows of a test
// class running the protocol and platform buttons subclassed into it.
#include "pontal/win32/w32proc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "pontal/win32/w32attr.h"
#include "pontal/win32/w32msgs.h"
#include "tests/pontal/win32/w32test.h"

namespace {

using w32test::hook_log;
using w32test::HookCall;
using w32test::phases_of;

class ProcTest : public w32test::W32Test {};

constexpr UINT kAppMessage = WM_USER + 9;

TEST_F(ProcTest, HookRunsInPhasesZeroOneTwoAroundTheDefaultProcessing) {
  HWND w = make(UIP_WI_TAREA);
  SendMessageA(w, kAppMessage, 1, 2);
  EXPECT_EQ(phases_of(w, kAppMessage), (std::vector<uint32_t>{0, 1, 2}));
  const HookCall &first = hook_log().calls.front();
  EXPECT_EQ(first.wParam, 1u);
  EXPECT_EQ(first.lParam, 2);
}

TEST_F(ProcTest, HandledInPhaseZeroRefusesShutdownAndKeepsAClosedWindowOpen) {
  HWND w = make(UIP_WI_WINDOW);
  hook_log().act = [](const HookCall &c, uint32_t *handled) {
    if (c.phase == 0) *handled = 1;
    return 0u;
  };
  EXPECT_EQ(SendMessageA(w, WM_QUERYENDSESSION, 0, 0), 0);
  EXPECT_EQ(SendMessageA(w, WM_CLOSE, 0, 0), 1);
  EXPECT_TRUE(IsWindow(w));
  EXPECT_EQ(phases_of(w, WM_CLOSE), (std::vector<uint32_t>{0}));
}

TEST_F(ProcTest, HandledInPhaseTwoAnswersOneButZeroForEndSession) {
  HWND w = make(UIP_WI_TAREA);
  hook_log().act = [](const HookCall &c, uint32_t *handled) {
    if (c.phase == 2) *handled = 1;
    return 0u;
  };
  EXPECT_EQ(SendMessageA(w, kAppMessage, 0, 0), 1);
  EXPECT_EQ(SendMessageA(w, WM_QUERYENDSESSION, 0, 0), 0);
}

class DestroyingHookTest : public ProcTest, public ::testing::WithParamInterface<uint32_t> {};

// A hook whose application handler destroys the window: the procedure goes
// on without touching the freed record (the sanitizer build checks this).
TEST_P(DestroyingHookTest, TheFreedRecordIsNeverTouched) {
  const uint32_t phase = GetParam();
  HWND top = make(UIP_WI_WINDOW);
  HWND w = make(UIP_WI_PANEL, top);
  hook_log().act = [phase, w](const HookCall &c, uint32_t *) -> uint32_t {
    if (c.window != w || c.message != kAppMessage || c.phase != phase) return 0;
    DestroyWindow(w);
    return 1;
  };
  SendMessageA(w, kAppMessage, 0, 0);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(UIP_win32_win_info(w), nullptr);
  std::vector<uint32_t> expected;
  for (uint32_t p = 0; p <= phase; ++p) expected.push_back(p);
  EXPECT_EQ(phases_of(w, kAppMessage), expected);
  EXPECT_EQ(phases_of(w, WM_DESTROY), (std::vector<uint32_t>{0, 1}));
}

INSTANTIATE_TEST_SUITE_P(EachPhase, DestroyingHookTest, ::testing::Values(0u, 1u, 2u));

TEST_F(ProcTest, DestroyFreesRecordAndExtensionAndClearsTheOwnersFocusMemory) {
  HWND top = make(UIP_WI_WINDOW);
  HWND control = make(UIP_WI_TEDIT, top);
  static int freed = 0;
  freed = 0;
  WinInfo *info = UIP_win32_win_info(control);
  info->ext = std::malloc(16);
  info->extFree = [](void *ext) {
    ++freed;
    std::free(ext);
  };
  SendMessageA(control, WM_SETFOCUS, 0, 0);
  auto *ext = static_cast<WindowExt *>(UIP_win32_win_info(top)->ext);
  EXPECT_EQ(ext->focusCtl, control);
  DestroyWindow(control);
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(ext->focusCtl, nullptr);
  EXPECT_EQ(UIP_win32_win_info(control), nullptr);
  EXPECT_EQ(phases_of(control, WM_DESTROY), (std::vector<uint32_t>{0, 1}));
}

LRESULT CALLBACK counting_proc(HWND, UINT message, WPARAM, LPARAM) {
  static std::vector<UINT> *seen = nullptr;
  if (message == 0xFFFF) return reinterpret_cast<LRESULT>(&seen);
  if (seen != nullptr) seen->push_back(message);
  return 77;
}

TEST_F(ProcTest, PrivateMessagesAreAbsorbedWithoutDefaultProcessing) {
  HWND w = make(UIP_WI_TAREA);
  std::vector<UINT> seen;
  *reinterpret_cast<std::vector<UINT> **>(counting_proc(nullptr, 0xFFFF, 0, 0)) = &seen;
  UIP_win32_win_info(w)->origProc = counting_proc;
  for (UINT m : {4025u, 4036u, 4040u, 4044u, 4055u}) EXPECT_EQ(SendMessageA(w, m, 1, 0), 0) << m;
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(SendMessageA(w, kAppMessage, 0, 0), 77);  // other messages reach the class procedure
  EXPECT_EQ(seen, (std::vector<UINT>{kAppMessage}));
  *reinterpret_cast<std::vector<UINT> **>(counting_proc(nullptr, 0xFFFF, 0, 0)) = nullptr;
}

TEST_F(ProcTest, ControlColourHandsOutOneBrushAndDeletesThePrevious) {
  HWND top = make(UIP_WI_WINDOW);
  HWND control = make(UIP_WI_TAREA, top);
  UIP_win32_win_info(control)->bgColor = RGB(10, 20, 30);
  UIP_win32_win_info(control)->fgColor = RGB(1, 2, 3);
  HDC dc = GetDC(top);
  auto first = reinterpret_cast<HBRUSH>(
      SendMessageA(top, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
  EXPECT_EQ(GetBkColor(dc), RGB(10, 20, 30));
  LOGBRUSH lb{};
  GetObjectA(first, sizeof lb, &lb);
  EXPECT_EQ(lb.lbColor, RGB(10, 20, 30));
  auto second = reinterpret_cast<HBRUSH>(
      SendMessageA(top, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
  EXPECT_NE(second, nullptr);
  EXPECT_EQ(GetObjectType(first), 0u);
  EXPECT_NE(GetObjectType(second), 0u);
  ReleaseDC(top, dc);
}

TEST_F(ProcTest, AClickOnAButtonSendsWmCommandThenButtonCommandWithTheSameWords) {
  HWND top = make(UIP_WI_WINDOW, nullptr, {100, 100, 300, 200});
  HWND b = button(top, "OK", {10, 10, 90, 34});
  plat_trace_start();
  plat_inject_click(150, 120, PLAT_BUTTON_LEFT);
  w32test::pump();
  plat_trace_stop();
  std::vector<PLAT_TRACE_ENTRY> interesting;
  for (UINT i = 0; i < plat_trace_count(); ++i) {
    PLAT_TRACE_ENTRY e;
    plat_trace_get(i, &e);
    if (e.message == WM_COMMAND || e.message == UIP_WM_BUTTON_COMMAND) interesting.push_back(e);
  }
  ASSERT_EQ(interesting.size(), 2u);
  EXPECT_EQ(interesting[0].hwnd, top);
  EXPECT_EQ(interesting[0].message, static_cast<UINT>(WM_COMMAND));
  EXPECT_EQ(interesting[0].lParam, reinterpret_cast<LPARAM>(b));
  EXPECT_EQ(interesting[1].hwnd, b);
  EXPECT_EQ(interesting[1].message, static_cast<UINT>(UIP_WM_BUTTON_COMMAND));
  EXPECT_EQ(interesting[1].wParam, interesting[0].wParam);
  EXPECT_EQ(interesting[1].lParam, interesting[0].lParam);
  EXPECT_EQ(phases_of(b, UIP_WM_BUTTON_COMMAND), (std::vector<uint32_t>{0, 1, 2}));
}

TEST_F(ProcTest, ACapturedActivateOnPressButtonGetsNoButtonCommand) {
  HWND top = make(UIP_WI_WINDOW);
  HWND b = button(top, "Go", {10, 10, 90, 34});
  UIP_win32_win_info(b)->flags |= UIP_WIF_CAPTURED;
  SendMessageA(top, WM_COMMAND, static_cast<WPARAM>(7 | (BN_CLICKED << 16)), reinterpret_cast<LPARAM>(b));
  EXPECT_TRUE(phases_of(b, UIP_WM_BUTTON_COMMAND).empty());
}

// Sizes a relayout message carried, per receiving window.
struct RelayoutSeen {
  HWND window;
  std::array<int32_t, 4> sizes;
};

TEST_F(ProcTest, SizeTellsVisibleChildrenAndKeepsHiddenOnesPending) {
  const Entno winEnt = dbtest::AddWindow(1);
  const Entno hiddenEnt = dbtest::Add(1, KIND_TEXTAREA, winEnt, winEnt);
  DbRecord(1, hiddenEnt)->std.visibility = 1;
  HWND top = make(UIP_WI_WINDOW, nullptr, {0, 0, 300, 200});
  UIP_win32_win_info(top)->slot = winEnt;
  UIP_win32_win_info(top)->env = 1;
  HWND shown = make(UIP_WI_PANEL, top, {0, 0, 50, 50});
  HWND hidden = make(UIP_WI_TAREA, top, {0, 60, 50, 110});
  UIP_win32_win_info(hidden)->slot = hiddenEnt;
  UIP_win32_win_info(hidden)->env = 1;
  std::vector<RelayoutSeen> seen;
  hook_log().act = [&seen](const HookCall &c, uint32_t *) {
    if (c.message == UIP_WM_RELAYOUT && c.phase == 0 && c.lParam != 0) {
      const auto *s = reinterpret_cast<const int32_t *>(c.lParam);
      seen.push_back({c.window, {s[0], s[1], s[2], s[3]}});
    }
    return 0u;
  };
  SetWindowPos(top, nullptr, 0, 0, 400, 250, SWP_NOMOVE | SWP_NOZORDER);
  SetWindowPos(top, nullptr, 0, 0, 500, 300, SWP_NOMOVE | SWP_NOZORDER);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].window, shown);
  EXPECT_EQ(seen[0].sizes, (std::array<int32_t, 4>{300, 200, 400, 250}));
  EXPECT_EQ(seen[1].sizes, (std::array<int32_t, 4>{400, 250, 500, 300}));
  const WinInfo *h = UIP_win32_win_info(hidden);
  EXPECT_EQ(h->state & UIP_WIS_RELAYOUT, UIP_WIS_RELAYOUT);
  EXPECT_EQ((std::array<int32_t, 4>{h->pending[0], h->pending[1], h->pending[2], h->pending[3]}),
            (std::array<int32_t, 4>{300, 200, 500, 300}));
  const WinInfo *t = UIP_win32_win_info(top);
  EXPECT_EQ(t->w, 500);
  EXPECT_EQ(t->h, 300);
  EXPECT_FLOAT_EQ(t->fw, 500.0f);
}

TEST_F(ProcTest, AChildDestroyingItselfDuringTheRelayoutLeavesItsSiblingsFollowing) {
  HWND top = make(UIP_WI_WINDOW, nullptr, {0, 0, 300, 200});
  std::vector<HWND> children;
  for (int i = 0; i < 3; ++i) children.push_back(make(UIP_WI_PANEL, top, {0, 60 * i, 50, 60 * i + 50}));
  HWND first = GetWindow(top, GW_CHILD);
  std::vector<HWND> told;
  hook_log().act = [&](const HookCall &c, uint32_t *) {
    if (c.message == UIP_WM_RELAYOUT && c.phase == 0) {
      told.push_back(c.window);
      if (c.window == first) DestroyWindow(c.window);
    }
    return 0u;
  };
  SetWindowPos(top, nullptr, 0, 0, 400, 250, SWP_NOMOVE | SWP_NOZORDER);
  hook_log().act = nullptr;
  EXPECT_EQ(told.size(), 3u);
  for (HWND child : children) {
    if (child == first) continue;
    EXPECT_NE(std::find(told.begin(), told.end(), child), told.end());
  }
}

TEST_F(ProcTest, MinimisedSizeOnlyDropsTheBackingBitmapAndZeroSizesChangeNothing) {
  HWND top = make(UIP_WI_WINDOW, nullptr, {0, 0, 300, 200});
  HWND child = make(UIP_WI_PANEL, top, {0, 0, 50, 50});
  auto *ext = static_cast<WindowExt *>(UIP_win32_win_info(top)->ext);
  UIP_set_backing_store(top, 1);
  UIP_generate_backing_store(top, 300, 200);
  ASSERT_NE(ext->backingBitmap, nullptr);
  SendMessageA(top, WM_SIZE, SIZE_RESTORED, static_cast<LPARAM>(0 | (150 << 16)));
  EXPECT_NE(ext->backingBitmap, nullptr);
  SendMessageA(top, WM_SIZE, SIZE_MINIMIZED, static_cast<LPARAM>(160 | (24 << 16)));
  EXPECT_EQ(ext->backingBitmap, nullptr);
  EXPECT_EQ(ext->clientW, 300);
  EXPECT_TRUE(phases_of(child, UIP_WM_RELAYOUT).empty());
}

TEST_F(ProcTest, LastPaintRectIsRecordedForEveryToolkitPaint) {
  HWND w = make(UIP_WI_TAREA, nullptr, {0, 0, 120, 80});
  UpdateWindow(w);
  RECT part{10, 10, 30, 20};
  InvalidateRect(w, &part, FALSE);
  UpdateWindow(w);
  HWND seen = nullptr;
  RECT r{};
  UIP_win32_GetLastPaintRect(&seen, &r);
  EXPECT_EQ(seen, w);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 10);
  EXPECT_EQ(r.right, 30);
  EXPECT_EQ(r.bottom, 20);
  UIP_win32_GetLastPaintRect(nullptr, nullptr);
}

}  // namespace
