// Geometry: proportional relayout under the resize flags, geometry kept
// pending while a window is hidden, resize boxes, the client-size operation
// of window generation, screen rectangles and client offsets.
#include "pontal/win32/w32geom.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "pontal/win32/w32msgs.h"
#include "tests/pontal/win32/w32ents.h"

// The test program compiles its files in batches, one unit each: this
// file's names stay in a namespace of its own.
namespace w32geom_test {
namespace {

namespace {

using w32ents::Pump;
using w32ents::Rec;
using w32ents::Traced;
using w32test::hook_log;
using w32test::HookCall;

using w32ents::Box;
using w32ents::Placed;

Box ResBox(HWND window) {
  Box b{};
  EXPECT_EQ(UIP_win32_GetResBox(window, b.data()), 0);
  return b;
}

class GeomTest : public w32ents::EntWinTest {
 protected:
  // A panel of width x height at the origin of a shown window (top-level
  // windows keep to a minimum size; a panel has none).
  HWND Parent(int32_t width, int32_t height) {
    win = WindowEnt();
    top = MakeWindow(win, 50, 50, 500, 400);
    ShowWindow(top, SW_SHOW);
    Pump();
    parentEnt = Control(KIND_PANEL, win, win);
    return MakePanel(parentEnt, top, {0, 0, width, height});
  }
  HWND Child(HWND parent, RECT box, uint32_t flags, Entno parentSlot = 0) {
    const Entno p = Control(KIND_PANEL, parentSlot != 0 ? parentSlot : parentEnt, win);
    HWND child = MakePanel(p, parent, box);
    UIP_win32_SetResizeFlags(child, flags);
    return child;
  }
  static void Resize(HWND panel, int32_t width, int32_t height) {
    const int32_t box[4] = {0, 0, width, height};
    ASSERT_EQ(UIP_win32_SetResBox(panel, box), 0);
    Pump();
  }
  // Direct calls of the hook with the relayout notice (phase 1 without the
  // phases 0 and 2 of a sent message).
  static int Notices(HWND window) {
    int sent = 0, phase1 = 0;
    for (const HookCall &c : hook_log().calls) {
      if (c.window != window || c.message != UIP_WM_RELAYOUT || c.lParam != 0) continue;
      if (c.phase == 0) ++sent;
      if (c.phase == 1) ++phase1;
    }
    return phase1 - sent;
  }
  Entno win = 0, parentEnt = 0;
  HWND top = nullptr;
};

// x 10, width 20 in a parent going from 100 to 200 pixels wide and back.
TEST_F(GeomTest, RelayoutFollowsTheResizeFlagsAndComesBackToTheSamePixels) {
  const struct {
    uint32_t flags;
    int32_t x, width;
  } cases[] = {
      {0, 20, 40},
      {UIP_RZ_LEFT, 10, 40},
      {UIP_RZ_LEFT | UIP_RZ_RIGHT, 10, 120},
      {UIP_RZ_RIGHT | UIP_RZ_WIDTH, 110, 20},
      {UIP_RZ_LEFT | UIP_RZ_WIDTH, 10, 20},
  };
  for (const auto &c : cases) {
    HWND parent = Parent(100, 100);
    HWND child = Child(parent, {10, 30, 30, 50}, c.flags | UIP_RZ_TOP | UIP_RZ_HEIGHT);
    Resize(parent, 200, 100);
    EXPECT_EQ(Placed(child), (Box{c.x, 30, c.width, 20})) << "flags " << c.flags;
    EXPECT_EQ(ResBox(child), (Box{c.x, 30, c.width, 20})) << "flags " << c.flags;
    Resize(parent, 100, 100);
    EXPECT_EQ(Placed(child), (Box{10, 30, 20, 20})) << "flags " << c.flags;
    DestroyWindow(parent);
  }
}

TEST_F(GeomTest, FractionsSurviveManySteps) {
  HWND parent = Parent(100, 100);
  HWND child = Child(parent, {10, 10, 33, 43}, 0);
  for (int w : {117, 131, 173, 199, 151, 37, 100}) Resize(parent, w, w);
  EXPECT_EQ(Placed(child), (Box{10, 10, 23, 33}));
}

TEST_F(GeomTest, ARelayoutToTheSamePixelsStillSendsWmSize) {
  HWND parent = Parent(100, 100);
  HWND child = Child(parent, {10, 10, 30, 30}, UIP_RZ_LEFT | UIP_RZ_WIDTH | UIP_RZ_TOP | UIP_RZ_HEIGHT);
  plat_trace_start();
  Resize(parent, 160, 140);
  plat_trace_stop();
  EXPECT_EQ(Placed(child), (Box{10, 10, 20, 20}));
  EXPECT_EQ(Traced(WM_SIZE, child).size(), 1u);
  EXPECT_TRUE(Traced(WM_WINDOWPOSCHANGING, child).empty());
}

TEST_F(GeomTest, EachChildMovesAtMostOncePerParentStep) {
  HWND parent = Parent(200, 200);
  HWND outer = Child(parent, {10, 10, 110, 110}, 0);
  const Entno outerEnt = static_cast<Entno>(UIP_win32_win_info(outer)->slot);
  HWND inner = Child(outer, {10, 10, 50, 50}, 0, outerEnt);
  HWND sibling = Child(parent, {120, 10, 190, 110}, UIP_RZ_RIGHT);
  for (int step = 1; step <= 4; ++step) {
    plat_trace_start();
    Resize(parent, 200 + 30 * step, 200 + 20 * step);
    plat_trace_stop();
    for (HWND w : {outer, inner, sibling}) EXPECT_EQ(Traced(WM_WINDOWPOSCHANGING, w).size(), 1u) << step;
    plat_trace_clear();
  }
}

TEST_F(GeomTest, AHiddenChildIsMovedOnceWhenShownFromTheFirstOldToTheLastNewSize) {
  HWND parent = Parent(100, 100);
  HWND child = Child(parent, {10, 10, 30, 30}, 0);
  const Entno childEnt = static_cast<Entno>(UIP_win32_win_info(child)->slot);
  Rec(childEnt)->std.visibility = 1;
  ShowWindow(child, SW_HIDE);
  plat_trace_start();
  Resize(parent, 150, 150);
  Resize(parent, 200, 200);
  plat_trace_stop();
  EXPECT_TRUE(Traced(WM_WINDOWPOSCHANGING, child).empty());
  const WinInfo *info = UIP_win32_win_info(child);
  EXPECT_EQ(info->state & UIP_WIS_RELAYOUT, UIP_WIS_RELAYOUT);
  EXPECT_EQ((Box{info->pending[0], info->pending[1], info->pending[2], info->pending[3]}), (Box{100, 100, 200, 200}));
  plat_trace_clear();
  plat_trace_start();
  Rec(childEnt)->std.visibility = 0;
  ShowWindow(child, SW_SHOW);
  Pump();
  plat_trace_stop();
  EXPECT_EQ(Traced(WM_WINDOWPOSCHANGING, child).size(), 2u);  // the show and the one move
  EXPECT_EQ(Traced(WM_SIZE, child).size(), 1u);
  EXPECT_EQ(Placed(child), (Box{20, 20, 40, 40}));
  EXPECT_EQ(UIP_win32_win_info(child)->state & UIP_WIS_RELAYOUT, 0u);
}

// A relayout notifies only when both sizes change; a placement whenever
// the size changes.
TEST_F(GeomTest, WhenShownARelayoutOfTheWidthAloneIsNotNotifiedButAPlacementIs) {
  HWND parent = Parent(100, 100);
  HWND relaid = Child(parent, {10, 10, 30, 30}, UIP_RZ_TOP | UIP_RZ_HEIGHT);
  HWND placed = Child(parent, {40, 10, 60, 30}, 0);
  for (HWND w : {relaid, placed}) {
    Rec(static_cast<Entno>(UIP_win32_win_info(w)->slot))->std.visibility = 1;
    ShowWindow(w, SW_HIDE);
  }
  const int32_t box[4] = {40, 10, 50, 20};
  EXPECT_EQ(UIP_win32_SetResBox(placed, box), 0);
  EXPECT_EQ(ResBox(placed), (Box{40, 10, 50, 20}));  // at once, though nothing moved
  EXPECT_EQ(Placed(placed), (Box{40, 10, 20, 20}));
  Resize(parent, 200, 100);
  hook_log().calls.clear();
  for (HWND w : {relaid, placed}) {
    Rec(static_cast<Entno>(UIP_win32_win_info(w)->slot))->std.visibility = 0;
    ShowWindow(w, SW_SHOW);
  }
  Pump();
  EXPECT_EQ(Placed(relaid), (Box{20, 10, 40, 20}));
  EXPECT_EQ(Placed(placed), (Box{40, 10, 50, 20}));
  EXPECT_EQ(Notices(relaid), 0);
  EXPECT_EQ(Notices(placed), 1);
}

TEST_F(GeomTest, ARelayoutFromAZeroSizeOrToLessThanAPixelLeavesTheWindow) {
  HWND parent = Parent(100, 100);
  HWND child = Child(parent, {10, 10, 20, 20}, 0);
  HWND anchored = Child(parent, {50, 10, 90, 20}, UIP_RZ_RIGHT | UIP_RZ_LEFT);
  WinInfo *info = UIP_win32_win_info(child);
  const int32_t fromZero[4] = {0, 100, 200, 200};
  UIP_win32_RelayoutChild(child, info, fromZero, &info->fx, &info->fy, &info->fw, &info->fh);
  EXPECT_EQ(Placed(child), (Box{10, 10, 10, 10}));
  EXPECT_FLOAT_EQ(info->fw, 10.0f);
  UIP_win32_RelayoutChild(child, info, nullptr, &info->fx, &info->fy, &info->fw, &info->fh);
  UIP_win32_RelayoutChild(nullptr, info, fromZero, &info->fx, &info->fy, &info->fw, &info->fh);
  // Shrunk to 40 pixels, the right-anchored child would be -0 wide: it
  // stays, keeping its shrunk width for growing back.
  Resize(parent, 40, 100);
  EXPECT_EQ(Placed(anchored), (Box{50, 10, 40, 10}));
  EXPECT_FLOAT_EQ(UIP_win32_win_info(anchored)->fw, -20.0f);
  Resize(parent, 100, 100);
  EXPECT_EQ(Placed(anchored), (Box{50, 10, 40, 10}));
}

TEST_F(GeomTest, SetClientSizeIsExactForEveryDecorationAndIdleWhenEqual) {
  const DWORD styles[] = {WS_OVERLAPPEDWINDOW, WS_POPUP | WS_BORDER, WS_POPUP | WS_DLGFRAME,
                          WS_POPUP | WS_THICKFRAME, WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_POPUP,
                          WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL};
  for (DWORD style : styles) {
    const Entno w = WindowEnt();
    HWND top = MakeWindow(w, 50, 50, 120, 80);
    SetWindowLongA(top, GWL_STYLE, static_cast<LONG>(style));
    SetWindowPos(top, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    ASSERT_EQ(UIP_win32_SetClientSize(top, 250, 150), 0);
    ShowWindow(top, SW_SHOW);
    Pump();
    RECT client;
    GetClientRect(top, &client);
    EXPECT_EQ(client.right, 250) << std::hex << style;
    EXPECT_EQ(client.bottom, 150) << std::hex << style;
    plat_trace_start();
    EXPECT_EQ(UIP_win32_SetClientSize(top, 250, 150), 0);
    plat_trace_stop();
    EXPECT_TRUE(Traced(WM_WINDOWPOSCHANGING, top).empty());
    EXPECT_EQ(UIP_win32_win_info(top)->state & (UIP_WIS_PLACEMENT | UIP_WIS_RELAYOUT), 0u);
    plat_trace_clear();
    DestroyWindow(top);
  }
  EXPECT_EQ(UIP_win32_SetClientSize(nullptr, 1, 1), -1);
}

TEST_F(GeomTest, AHiddenWindowsClientSizeWaitsUntilItIsShown) {
  const Entno w = WindowEnt();
  HWND top = MakeWindow(w, 50, 50, 120, 80);
  Rec(w)->std.visibility = 1;
  ASSERT_EQ(UIP_win32_SetClientSize(top, 250, 150), 0);
  RECT client;
  GetClientRect(top, &client);
  EXPECT_EQ(client.right, 120);
  Rec(w)->std.visibility = 0;
  ShowWindow(top, SW_SHOW);
  Pump();
  GetClientRect(top, &client);
  EXPECT_EQ(client.right, 250);
  EXPECT_EQ(client.bottom, 150);
  const WindowExt *ext = UIP_win32_WindowExtOf(UIP_win32_win_info(top));
  EXPECT_EQ(ext->clientW, 250);
  int32_t area[4];
  EXPECT_EQ(UIP_win32_GetClientArea(top, area), 0);
  EXPECT_EQ((Box{area[0], area[1], area[2], area[3]}), (Box{0, 0, 250, 150}));
}

TEST_F(GeomTest, ApplyResizeFlagsLaysAVisibleChildOutAndKeepsItPendingForAHiddenOne) {
  HWND parent = Parent(200, 100);
  HWND shown = Child(parent, {10, 10, 30, 30}, 0);
  HWND hidden = Child(parent, {50, 10, 70, 30}, 0);
  Rec(static_cast<Entno>(UIP_win32_win_info(hidden)->slot))->std.visibility = 1;
  const int32_t old[4] = {0, 0, 100, 100};
  EXPECT_EQ(UIP_win32_ApplyResizeFlags(shown, parent, old), 0);
  EXPECT_EQ(Placed(shown), (Box{20, 10, 40, 20}));
  const int32_t placement[4] = {60, 10, 30, 30};
  UIP_win32_SetResBox(hidden, placement);
  EXPECT_EQ(UIP_win32_ApplyResizeFlags(hidden, parent, old), 0);
  // The placement is taken at once; the relayout waits.
  EXPECT_EQ(Placed(hidden), (Box{60, 10, 30, 30}));
  const WinInfo *info = UIP_win32_win_info(hidden);
  EXPECT_EQ(info->state & (UIP_WIS_PLACEMENT | UIP_WIS_RELAYOUT), UIP_WIS_RELAYOUT);
  EXPECT_EQ((Box{info->pending[0], info->pending[1], info->pending[2], info->pending[3]}), (Box{100, 100, 200, 100}));
  EXPECT_EQ(UIP_win32_ApplyResizeFlags(nullptr, parent, old), -1);
  EXPECT_EQ(UIP_win32_ApplyResizeFlags(shown, parent, nullptr), -1);
}

TEST_F(GeomTest, ScreenRectanglesCountEveryContainerOnTheWay) {
  HWND parent = Parent(300, 200);
  HWND panel = Child(parent, {20, 30, 220, 180}, 0);
  const Entno panelEnt = static_cast<Entno>(UIP_win32_win_info(panel)->slot);
  HWND inner = Child(panel, {5, 6, 50, 40}, 0, panelEnt);
  const Entno embeddedEnt = WindowEnt(3, win);
  HWND embedded = MakeWindow(embeddedEnt, 40, 50, 60, 30, top);
  for (HWND w : {top, parent, panel, inner, embedded}) {
    int32_t rect[4];
    ASSERT_EQ(UIP_win32_GetScreenRect(w, rect), 0);
    RECT real;
    GetWindowRect(w, &real);
    EXPECT_EQ((Box{rect[0], rect[1], rect[2], rect[3]}),
              (Box{real.left, real.top, real.right - real.left, real.bottom - real.top}));
  }
  int32_t rect[4];
  EXPECT_EQ(UIP_win32_GetScreenRect(nullptr, rect), -1);
  HWND loose = make(UIP_WI_TAREA, nullptr);
  EXPECT_EQ(UIP_win32_GetScreenRect(loose, rect), -1);  // inside no toolkit window
}

TEST_F(GeomTest, TheClientOffsetIsWhereTheClientAreaStartsAlsoBesideAScrollBar) {
  const Entno w = WindowEnt();
  HWND top = MakeWindow(w, 50, 50, 200, 100);
  SetWindowLongA(top, GWL_STYLE, static_cast<LONG>(WS_OVERLAPPEDWINDOW | WS_VSCROLL));
  SetWindowPos(top, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  int32_t dx = 0, dy = 0;
  UIP_win32_GetClientOffset(top, &dx, &dy);
  RECT outer, client;
  GetWindowRect(top, &outer);
  GetClientRect(top, &client);
  POINT origin{0, 0};
  ClientToScreen(top, &origin);
  EXPECT_EQ(dx, origin.x - outer.left);
  EXPECT_EQ(dy, origin.y - outer.top);
  // Half the frame difference would count the scroll bar as frame.
  EXPECT_NE(dx, ((outer.right - outer.left) - client.right) / 2);
}

TEST_F(GeomTest, OperationsRefuseWindowsWithoutRecord) {
  HWND plain = CreateWindowExA(0, "W32Test", "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  int32_t box[4] = {1, 2, 3, 4};
  EXPECT_EQ(UIP_win32_SetResizeFlags(plain, 1), -1);
  EXPECT_EQ(UIP_win32_GetResizeFlags(plain), -1);
  EXPECT_EQ(UIP_win32_GetResBox(plain, box), -1);
  EXPECT_EQ(UIP_win32_SetResBox(plain, box), 0);
  EXPECT_EQ(UIP_win32_SetResBox(plain, nullptr), -1);
  EXPECT_EQ(UIP_win32_SetResBox(nullptr, box), -1);
  EXPECT_EQ(UIP_win32_GetClientArea(plain, box), -1);
  EXPECT_EQ(UIP_win32_InvalidateRect(plain, nullptr), -1);
  EXPECT_EQ(UIP_win32_UpdateObject(plain), -1);
  EXPECT_EQ(UIP_win32_NotifyRelayout(plain), -1);
  EXPECT_EQ(UIP_win32_BringChildToTop(nullptr), 0);
  EXPECT_EQ(UIP_win32_BringChildToTop(plain), 1);
  RECT r;
  GetWindowRect(plain, &r);
  EXPECT_EQ(r.right - r.left, 50);  // SetResBox changed nothing
  HWND parent = Parent(100, 100);
  EXPECT_EQ(UIP_win32_UpdateObject(parent), 0);
  UIP_win32_ForceResize(top);
  EXPECT_EQ(UIP_win32_WindowExtOf(UIP_win32_win_info(top))->forceResize, 1u);
  EXPECT_EQ(UIP_win32_SetResizeFlags(top, 0x22), 0);
  EXPECT_EQ(UIP_win32_GetResizeFlags(top), 0x22);
  EXPECT_EQ(UIP_win32_UpdateObject(top), 0);
}

}  // namespace

}  // namespace
}  // namespace w32geom_test
