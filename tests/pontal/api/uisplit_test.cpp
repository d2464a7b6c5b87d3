// Splitters made through the splitter interface between panels of a
// generated window on the headless screen: the bar and second pane placed
// at creation, refusals of the interface, the drag on its grid with the
// handler's refusals and moved points, the XOR band erased after a refused
// release, crossing bars dragged together, re-alignment after a pane is
// resized by program, panes added and removed, and a handler destroying
// its splitter in the middle of a drag.
#include "pontal/uisplit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/wingdi.h"
#include "pontal/uidock.h"
#include "pontal/win32/w32geom.h"
#include "pontal/win32/w32split.h"
#include "tests/pontal/api/nfytest.h"

namespace {

using nfytest::CallsOf;
using nfytest::kEnv;
using nfytest::log;
using nfytest::Pump;

uint32_t Bits(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

class Splitters : public nfytest::NfyTest {
 protected:
  void SetUp() override {
    NfyTest::SetUp();
    win_ = WindowEnt();
    hwin_ = MakeWindow(win_, {50, 50, 450, 400});
    left_ = Pane({10, 10, 110, 210});
    right_ = Pane({150, 10, 250, 210});
  }
  Entno Pane(RECT box) {
    const Entno p = Control(KIND_PANEL, win_, win_);
    MakePanel(p, hwin_, box);
    return p;
  }
  // {x, y, w, h} of an object's window in the window's client area.
  std::vector<int32_t> Box(Entno object) {
    int32_t box[4] = {0, 0, 0, 0};
    UIP_win32_GetResBox(Native(object), box);
    return {box[0], box[1], box[2], box[3]};
  }
  // Drags from a point of a bar by (dx, dy), pumping after each step.
  void Drag(Entno bar, POINT at, int dx, int dy) {
    POINT p = at;
    ClientToScreen(Native(bar), &p);
    plat_inject_mouse_move(p.x, p.y);
    Pump();
    plat_inject_button(PLAT_BUTTON_LEFT, TRUE);
    Pump();
    plat_inject_mouse_move(p.x + dx, p.y + dy);
    Pump();
    plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
    Pump();
  }
  Entno Vertical(float step = 10.0f) {
    const int32_t made = UI_uiapi_CreateSplitter(left_, right_, 6, Bits(step), 1);
    EXPECT_GT(made, 0);
    return static_cast<Entno>(made);
  }
  // Refuses the drag step of reason with allow 0.
  void RefuseReason(Entno bar, uintptr_t reason) {
    Listen(bar, UI_CB_SPLITTER, [reason](EventRecord *r) {
      if (r->word[UI_EVW_SPLITTER] == reason) r->word[UI_EVW_SPLITTER + 1] = 0;
    });
  }
  Entno win_ = 0, left_ = 0, right_ = 0;
  HWND hwin_ = nullptr;
};

TEST_F(Splitters, CreationPutsTheBarAfterTheFirstPaneAndTheSecondPaneAfterTheBar) {
  const Entno bar = Vertical();
  ASSERT_NE(Native(bar), nullptr);
  EXPECT_EQ(Box(bar), (std::vector<int32_t>{110, 10, 6, 200}));
  EXPECT_EQ(Box(right_), (std::vector<int32_t>{116, 10, 134, 200}));
  EXPECT_EQ(Box(left_), (std::vector<int32_t>{10, 10, 100, 200}));
  const auto *rec = KindRecord<SplitterRec>(Rec(bar));
  EXPECT_EQ(rec->paneCount1, 1u);
  EXPECT_EQ(rec->panes2[0], right_);
  EXPECT_EQ(Rec(bar)->objectId, 0u);
  EXPECT_EQ(UIP_win32_GetSplitterExt(Native(bar))->step, 10);
  // One above the other: a horizontal bar under the first pane.
  const Entno top = Pane({260, 10, 360, 100});
  const Entno bottom = Pane({260, 120, 360, 200});
  const auto across = static_cast<Entno>(UI_uiapi_CreateSplitter(top, bottom, 4, Bits(0.0f), 0));
  EXPECT_EQ(Box(across), (std::vector<int32_t>{260, 100, 100, 4}));
  EXPECT_EQ(Box(bottom), (std::vector<int32_t>{260, 104, 100, 96}));
  EXPECT_EQ(UIP_win32_GetSplitterExt(Native(across))->step, 1);  // no grid below 1
}

TEST_F(Splitters, TheInterfaceRefusesBadIdsAndPanesOfDifferentParents) {
  const Entno panel = Pane({300, 220, 380, 300});
  const Entno inner = Control(KIND_PANEL, panel, win_);
  MakePanel(inner, Native(panel), {5, 5, 40, 40});
  const uint16_t highest = DbEnv(kEnv)->highest;
  EXPECT_EQ(UI_uiapi_CreateSplitter(left_, inner, 6, Bits(1.0f), 1), -1);
  EXPECT_EQ(UI_uiapi_CreateSplitter(-1, right_, 6, Bits(1.0f), 1), -1);
  EXPECT_EQ(UI_uiapi_CreateSplitter(left_, 60000, 6, Bits(1.0f), 1), -1);
  EXPECT_EQ(DbEnv(kEnv)->highest, highest);
  EXPECT_EQ(UI_uiapi_SplitterAdd(left_, right_, 8), -1);
  EXPECT_EQ(UI_uiapi_SplitterAdd(-1, right_, 8), -1);
  EXPECT_EQ(UI_uiapi_SplitterRemove(60000, right_), -1);
  // The native splitter's operations on windows that are no splitters.
  EXPECT_EQ(UIP_win32_SplitterAdd(hwin_, Native(right_), 8), -1);
  EXPECT_EQ(UIP_win32_SplitterRemove(Native(left_), Native(right_)), -1);
  EXPECT_EQ(UIP_win32_GetSplitterExt(nullptr), nullptr);
  const uint32_t data[2] = {0, kEnv};
  EXPECT_EQ(UIP_win32_CreateSplitter(hwin_, data, 0, 0, 0, 0, Native(left_), nullptr, 6, 1, 1, nullptr), nullptr);
}

TEST_F(Splitters, PanesMoveBetweenSidesAndAnAddedPaneLiesAgainstTheBar) {
  const Entno bar = Vertical();
  const Entno extra = Pane({200, 220, 300, 300});
  ASSERT_EQ(UI_uiapi_SplitterAdd(bar, extra, 16), 0);
  EXPECT_EQ(Box(extra)[0], 116);  // the left edge at the bar's right edge
  EXPECT_EQ(Box(extra)[2], 300 - 116);
  ASSERT_EQ(UI_uiapi_SplitterAdd(bar, right_, 8), 0);
  const auto *rec = KindRecord<SplitterRec>(Rec(bar));
  EXPECT_EQ(std::vector<uint32_t>(rec->panes1, rec->panes1 + rec->paneCount1),
            (std::vector<uint32_t>{left_, right_}));
  EXPECT_EQ(std::vector<uint32_t>(rec->panes2, rec->panes2 + rec->paneCount2), (std::vector<uint32_t>{extra}));
  const SplitterExt *ext = UIP_win32_GetSplitterExt(Native(bar));
  EXPECT_EQ(ext->panes1.size(), 2u);
  EXPECT_EQ(ext->panes2.size(), 1u);
  ASSERT_EQ(UI_uiapi_SplitterRemove(bar, win_), 0);  // not a pane: nothing changes
  EXPECT_EQ(rec->paneCount1 + rec->paneCount2, 3u);
  ASSERT_EQ(UI_uiapi_SplitterAdd(bar, extra, 3), 0);  // another side only takes it off
  EXPECT_EQ(rec->paneCount2, 0u);
  EXPECT_TRUE(ext->panes2.empty());
}

TEST_F(Splitters, TheBarMovesInWholeStepsOfItsGrid) {
  struct Case {
    const char *what;
    int dx;
    int moved;
  };
  const Case cases[] = {{"27 pixels move it two steps", 27, 20},
                        {"9 pixels are less than a step", 9, 0},
                        {"-13 pixels move it one step back", -13, -10}};
  for (const Case &c : cases) {
    const Entno bar = Vertical();
    const int32_t before = Box(bar)[0];
    Drag(bar, {3, 100}, c.dx, 0);
    EXPECT_EQ(Box(bar)[0], before + c.moved) << c.what;
    EXPECT_EQ(Box(left_)[2], before - 10 + c.moved) << c.what;  // the first pane's right edge follows
    EXPECT_EQ(Box(right_)[0], before + 6 + c.moved) << c.what;
    EXPECT_EQ(UIP_win32_SplitterDragging(), 0);
    DestroyWindow(Native(bar));
    Rec(bar)->handle = nullptr;
  }
}

TEST_F(Splitters, TheHandlerSeesEveryStepWithItsWordsForTheSplittersOwnObject) {
  const Entno bar = Vertical();
  Listen(bar, UI_CB_SPLITTER);
  Drag(bar, {3, 100}, 27, 0);
  const auto calls = CallsOf(UI_CB_SPLITTER, bar);
  ASSERT_EQ(calls.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(calls[i].w(UI_EVW_TYPE), static_cast<uintptr_t>(UI_EV_SPLITTER));
    EXPECT_EQ(calls[i].i(UI_EVW_SPLITTER), i + 1);
    EXPECT_EQ(calls[i].i(UI_EVW_SPLITTER + 1), 1);
    EXPECT_EQ(calls[i].i(UI_EVW_SPLITTER + 3), 3);    // the press point
    EXPECT_EQ(calls[i].i(UI_EVW_SPLITTER + 4), 100);
  }
  EXPECT_EQ(calls[0].i(UI_EVW_SPLITTER + 5), 3);
  EXPECT_EQ(calls[1].i(UI_EVW_SPLITTER + 5), 30);  // the pointer in the bar's coordinates
  EXPECT_EQ(calls[2].i(UI_EVW_SPLITTER + 6), 100);
}

TEST_F(Splitters, RefusalsAtPressMoveOrReleaseLeaveBarAndPanes) {
  for (uintptr_t reason : {1u, 2u, 3u}) {
    const Entno bar = Vertical();
    const std::vector<int32_t> before = Box(bar);
    RefuseReason(bar, reason);
    Drag(bar, {3, 100}, 27, 0);
    EXPECT_EQ(Box(bar), before) << "reason " << reason;
    EXPECT_EQ(Box(left_)[2], 100) << "reason " << reason;
    EXPECT_EQ(GetCapture(), nullptr);
    DestroyWindow(Native(bar));
    Rec(bar)->handle = nullptr;
  }
}

TEST_F(Splitters, ARefusedReleaseLeavesNoBandOnTheWindow) {
  const Entno bar = Vertical();
  RefuseReason(bar, 3);
  HDC dc = GetDC(hwin_);
  const COLORREF before = GetPixel(dc, 133, 100);  // where the band will be drawn, 20 right of the bar's middle
  ReleaseDC(hwin_, dc);
  POINT p{3, 100};
  ClientToScreen(Native(bar), &p);
  plat_inject_mouse_move(p.x, p.y);
  plat_inject_button(PLAT_BUTTON_LEFT, TRUE);
  Pump();
  plat_inject_mouse_move(p.x + 27, p.y);
  Pump();
  dc = GetDC(hwin_);
  EXPECT_NE(GetPixel(dc, 133, 100), before);  // the band is drawn
  ReleaseDC(hwin_, dc);
  plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
  Pump();
  dc = GetDC(hwin_);
  EXPECT_EQ(GetPixel(dc, 133, 100), before);
  ReleaseDC(hwin_, dc);
}

TEST_F(Splitters, AHandlerMovingTheMovePointMovesTheBarThere) {
  const Entno bar = Vertical();
  Listen(bar, UI_CB_SPLITTER, [](EventRecord *r) {
    if (r->word[UI_EVW_SPLITTER] == 2) r->word[UI_EVW_SPLITTER + 5] = 3 + 41;
  });
  Drag(bar, {3, 100}, 5, 0);
  EXPECT_EQ(Box(bar)[0], 110 + 40);
}

TEST_F(Splitters, TheDragStaysInsideThePanesNextToTheBar) {
  const Entno bar = Vertical(1.0f);
  Drag(bar, {3, 100}, 500, 0);
  // The second pane ends at 250: the drag point stops thickness - 2 inside.
  EXPECT_EQ(Box(bar)[0], 110 + (250 - 4 - 113));
}

TEST_F(Splitters, DraggingFromTheCrossingMovesBothBars) {
  // Four panes in two rows and columns: a vertical bar between the columns
  // and a horizontal one between the rows, fitted to their panes.
  const Entno tl = Pane({10, 10, 110, 100}), tr = Pane({150, 10, 250, 100});
  const Entno bl = Pane({10, 130, 110, 210}), br = Pane({150, 130, 250, 210});
  const auto down = static_cast<Entno>(UI_uiapi_CreateSplitter(tl, tr, 6, Bits(1.0f), 1));
  ASSERT_EQ(UI_uiapi_SplitterAdd(down, bl, 8), 0);
  ASSERT_EQ(UI_uiapi_SplitterAdd(down, br, 16), 0);
  const auto across = static_cast<Entno>(UI_uiapi_CreateSplitter(tl, bl, 6, Bits(1.0f), 0));
  ASSERT_EQ(UI_uiapi_SplitterAdd(across, tr, 8), 0);
  ASSERT_EQ(UI_uiapi_SplitterAdd(across, br, 16), 0);
  Pump();
  const std::vector<int32_t> v = Box(down), h = Box(across);
  ASSERT_EQ(v[0], 110);
  ASSERT_EQ(h[1], 100);
  ASSERT_GE(h[0] + h[2], v[0] + v[2]);  // the bars cross
  Drag(down, {3, h[1] - v[1] + 3}, 20, 15);
  EXPECT_EQ(Box(down)[0], v[0] + 20);
  EXPECT_EQ(Box(across)[1], h[1] + 15);
  EXPECT_EQ(Box(tl)[3], 90 + 15);
  EXPECT_EQ(Box(br)[0], 116 + 20);
}

TEST_F(Splitters, AResizedPaneRealignsTheBarOnceAndTheRealignmentPostsNothing) {
  const Entno bar = Vertical();
  Pump();
  const int32_t taller[4] = {116, 10, 134, 260};
  ASSERT_EQ(UIP_win32_SetResBox(Native(right_), taller), 0);
  MSG m;
  int posted = 0;
  while (PeekMessageA(&m, Native(bar), UIP_WM_SPLITTER_CHANGED, UIP_WM_SPLITTER_CHANGED, PM_REMOVE)) {
    ++posted;
    DispatchMessageA(&m);
  }
  EXPECT_EQ(posted, 1);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, UIP_WM_SPLITTER_CHANGED, UIP_WM_SPLITTER_CHANGED, PM_NOREMOVE));
  EXPECT_EQ(Box(bar), (std::vector<int32_t>{110, 10, 6, 260}));
  EXPECT_EQ(Box(left_)[2], 100);
}

TEST_F(Splitters, ADockServerPaneKeepsItsThicknessAndItsOwnerTakesTheChange) {
  // A dock server beside a pane stands in for the pane at the bar: the
  // server follows the bar and its owner grows or shrinks behind it.
  struct Case {
    const char *what;
    bool ownerFirst;  // the owner is the first pane, its server on the right
    std::vector<int32_t> server, owner;            // after creation
    int dx;                                        // the drag
    std::vector<int32_t> serverMoved, ownerMoved;  // after it
  };
  const Case cases[] = {
      {"a right server of the first pane", true, {110, 10, 20, 200}, {10, 10, 100, 200}, 20,
       {130, 10, 20, 200}, {10, 10, 120, 200}},
      {"a left server of the second pane, placed against the bar", false, {116, 10, 20, 200},
       {136, 10, 114, 200}, 10, {126, 10, 20, 200}, {146, 10, 104, 200}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    left_ = Pane({10, 10, 110, 210});
    right_ = Pane({150, 10, 250, 210});
    const Entno owner = c.ownerFirst ? left_ : right_;
    const auto server =
        static_cast<Entno>(UI_uiapi_CreateDockingServer(owner, 20, c.ownerFirst ? 1 + 32 : 1 + 16));
    ASSERT_GT(server, 0);
    ASSERT_NE(Native(server), nullptr);
    const auto made = UI_uiapi_CreateSplitter(c.ownerFirst ? server : left_, c.ownerFirst ? right_ : server, 6,
                                              Bits(10.0f), 1);
    ASSERT_GT(made, 0);
    const auto bar = static_cast<Entno>(made);
    EXPECT_EQ(Box(server), c.server);
    EXPECT_EQ(Box(owner), c.owner);
    Drag(bar, {3, 100}, c.dx, 0);
    EXPECT_EQ(Box(server), c.serverMoved);
    EXPECT_EQ(Box(owner), c.ownerMoved);
    // Server and owner still touch, and the bar lies against the pane.
    const int32_t barX = Box(bar)[0];
    if (c.ownerFirst) {
      EXPECT_EQ(Box(server)[0] + Box(server)[2], barX);
      EXPECT_EQ(Box(right_)[0], barX + 6);
    } else {
      EXPECT_EQ(Box(server)[0], barX + 6);
      EXPECT_EQ(Box(left_)[0] + Box(left_)[2], barX);
    }
    for (Entno e : {bar, server, left_, right_}) DestroyWindow(Native(e));
  }
}

TEST_F(Splitters, AHandlerDestroyingItsSplitterInTheMiddleOfADragEndsIt) {
  for (uintptr_t reason : {1u, 2u, 3u}) {
    const Entno bar = Vertical();
    HWND native = Native(bar);
    Listen(bar, UI_CB_SPLITTER, [reason, native](EventRecord *r) {
      if (r->word[UI_EVW_SPLITTER] == reason) DestroyWindow(native);
    });
    Drag(bar, {3, 100}, 27, 0);
    EXPECT_FALSE(IsWindow(native)) << reason;
    EXPECT_EQ(UIP_win32_SplitterDragging(), 0) << reason;
    EXPECT_EQ(GetCapture(), nullptr) << reason;
    Rec(bar)->handle = nullptr;
    log().actions.clear();
  }
}

}  // namespace
