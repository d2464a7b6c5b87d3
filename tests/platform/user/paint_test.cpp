// The painting model: update regions, erasing, children, scrolling, and the
// headless screen's composite and BMP writer.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/platform/user/fixture.h"

using namespace test_user;

TEST_F(UserTest, InvalidateAccumulatesAndBeginPaintValidates) {
  HWND w = top("W", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  pump();
  RECT r;
  EXPECT_FALSE(GetUpdateRect(w, &r, FALSE));
  RECT a{10, 10, 20, 20}, b{30, 5, 40, 15};
  InvalidateRect(w, &a, FALSE);
  InvalidateRect(w, &b, TRUE);
  ASSERT_TRUE(GetUpdateRect(w, &r, FALSE));
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 5);
  EXPECT_EQ(r.right, 40);
  EXPECT_EQ(r.bottom, 20);
  plat_trace_start();
  PAINTSTRUCT ps;
  BeginPaint(w, &ps);
  EXPECT_EQ(ps.rcPaint.left, 10);
  EXPECT_EQ(ps.rcPaint.bottom, 20);
  EndPaint(w, &ps);
  auto t = trace({});
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].msg, static_cast<UINT>(WM_ERASEBKGND));  // erase was asked for
  EXPECT_FALSE(GetUpdateRect(w, &r, FALSE));
  ValidateRect(w, nullptr);
  MSG m;
  EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
}

TEST_F(UserTest, ChildrenShareInvalidationUnlessClipped) {
  HWND p = top("P", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND c = child(p, 10, 10, 50, 50);
  pump();
  RECT r;
  RECT area{0, 0, 30, 30};
  InvalidateRect(p, &area, FALSE);
  ASSERT_TRUE(GetUpdateRect(c, &r, FALSE));  // the overlap reached the child
  EXPECT_EQ(r.right, 20);
  pump();
  SetWindowLongA(p, GWL_STYLE, GetWindowLongA(p, GWL_STYLE) | WS_CLIPCHILDREN);
  InvalidateRect(p, &area, FALSE);
  EXPECT_FALSE(GetUpdateRect(c, &r, FALSE));
  RedrawWindow(p, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  EXPECT_TRUE(GetUpdateRect(c, &r, FALSE));
  // Parents paint before their children; UpdateWindow paints now.
  std::vector<HWND> order;
  for (HWND h : {p, c})
    on(h, WM_PAINT, [&order](HWND hh, WPARAM, LPARAM, LRESULT *) {
      order.push_back(hh);
      ValidateRect(hh, nullptr);
      return true;
    });
  UpdateWindow(p);
  EXPECT_EQ(order, (std::vector<HWND>{p, c}));
}

// A child's painting that invalidates its parent again (its handler read
// messages that sized the parent): the parent paints again before the next
// child, so no child's drawing ends under the parent's background.
TEST_F(UserTest, AParentInvalidatedWhileItsChildrenPaintPaintsBeforeTheRest) {
  HWND p = top("P", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND a = child(p, 10, 10, 20, 20, WS_VISIBLE, 1);
  HWND b = child(p, 40, 10, 20, 20, WS_VISIBLE, 2);
  HWND c = child(p, 70, 10, 20, 20, WS_VISIBLE, 3);
  pump();
  std::vector<HWND> order;
  for (HWND h : {p, a, b, c})
    on(h, WM_PAINT, [&order, p, a](HWND hh, WPARAM, LPARAM, LRESULT *) {
      order.push_back(hh);
      PAINTSTRUCT ps;
      BeginPaint(hh, &ps);
      EndPaint(hh, &ps);
      // The first child's first paint invalidates the parent, children
      // included.
      if (hh == a && std::count(order.begin(), order.end(), a) == 1)
        RedrawWindow(p, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
      return true;
    });
  RedrawWindow(p, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  UpdateWindow(p);
  EXPECT_EQ(order, (std::vector<HWND>{p, a, p, b, c}));
  // The first child, painted before the parent's second paint, paints again.
  pump();
  EXPECT_EQ(order, (std::vector<HWND>{p, a, p, b, c, a}));
}

TEST_F(UserTest, ScrollWindowMovesChildrenAndInvalidatesTheUncovered) {
  HWND p = top("P", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  HWND c = child(p, 10, 10, 20, 20);
  pump();
  ASSERT_TRUE(ScrollWindow(p, 0, 15, nullptr, nullptr));
  RECT r;
  GetWindowRect(c, &r);
  POINT o{0, 0};
  ClientToScreen(p, &o);
  EXPECT_EQ(r.top - o.y, 25);
  ASSERT_TRUE(GetUpdateRect(p, &r, FALSE));
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.bottom, 15);
}

TEST_F(UserTest, ScreenBmpHoldsTheCompositeBottomUp) {
  plat_setting_set("SCREEN_WIDTH", "3");
  plat_setting_set("SCREEN_HEIGHT", "2");
  // A one-pixel popup over the desktop at (1, 0); its surface starts in the
  // face colour.
  HWND w = CreateWindowExA(0, "TestWindow", "", WS_POPUP | WS_VISIBLE, 1, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  EXPECT_STREQ(plat_screen_kind(), "headless");
  EXPECT_EQ(plat_screen_pixel(1, 0), 0xC0C0C0u);
  EXPECT_EQ(plat_screen_pixel(0, 0), 0x008080u);
  std::string path = std::string(PONTAL_BINARY_DIR) + "/screen_test.bmp";
  ASSERT_TRUE(plat_write_screen_bmp(path.c_str()));
  std::ifstream f(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const std::vector<unsigned char> expect = {
      'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,          // file header: size 54 + 2 rows of 12
      40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0,        // 3 x 2, one plane, 24 bits
      0, 0, 0, 0, 24, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      // bottom row: desktop teal, stored blue, green, red, padded to 12 bytes
      128, 128, 0, 128, 128, 0, 128, 128, 0, 0, 0, 0,
      // top row: teal, the window's grey, teal
      128, 128, 0, 192, 192, 192, 128, 128, 0, 0, 0, 0,
  };
  EXPECT_EQ(bytes, expect);
  std::remove(path.c_str());
}

// A window draws only where no sibling above it, no shown child (with
// WS_CLIPCHILDREN) and no edge of its parents covers it; the clip follows
// every change of the windows between two drawing calls.
TEST_F(UserTest, DrawingClipFollowsEveryChangeOfTheWindows) {
  HWND p = top("P", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 200, 200);
  HWND a = child(p, 20, 20, 60, 60, WS_VISIBLE | WS_CLIPSIBLINGS, 1);
  HWND b = child(p, 40, 40, 60, 60, WS_VISIBLE | WS_CLIPSIBLINGS, 2);
  pump();
  // b fills its whole client area in a colour of its own each time; the
  // screen says where it reached.
  int round = 0;
  auto reached = [&](int x, int y) {
    ++round;
    const COLORREF colour = RGB(255, round, 0);
    HDC dc = GetDC(b);
    RECT all{0, 0, 60, 60};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    ReleaseDC(b, dc);
    return plat_screen_pixel(x, y) == (0xFF0000u | static_cast<DWORD>(round) << 8);
  };
  EXPECT_FALSE(reached(50, 50));  // a is above b there
  EXPECT_TRUE(reached(90, 90));
  SetWindowPos(a, nullptr, 120, 120, 60, 60, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(reached(50, 50));
  SetWindowPos(a, nullptr, 20, 20, 60, 60, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_FALSE(reached(50, 50));
  ShowWindow(a, SW_HIDE);
  EXPECT_TRUE(reached(50, 50));
  ShowWindow(a, SW_SHOWNA);
  EXPECT_FALSE(reached(50, 50));
  SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_TRUE(reached(50, 50));
  SetWindowPos(b, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_FALSE(reached(50, 50));
  SetWindowLongA(b, GWL_STYLE, GetWindowLongA(b, GWL_STYLE) & ~WS_CLIPSIBLINGS);
  EXPECT_TRUE(reached(50, 50));
  // A shown child of b cuts into it; a parent's edge cuts it off.
  HWND c = child(b, 0, 0, 20, 20, WS_VISIBLE, 3);
  SetWindowLongA(b, GWL_STYLE, GetWindowLongA(b, GWL_STYLE) | WS_CLIPCHILDREN);
  EXPECT_FALSE(reached(45, 45));
  DestroyWindow(c);
  EXPECT_TRUE(reached(45, 45));
  SetWindowPos(b, nullptr, 170, 170, 60, 60, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(reached(199, 199));
  EXPECT_FALSE(reached(50, 50));
  HWND q = top("Q", WS_POPUP | WS_VISIBLE, 300, 0, 200, 200);
  SetParent(b, q);
  SetWindowPos(b, nullptr, 10, 10, 60, 60, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(reached(320, 20));
  EXPECT_FALSE(reached(199, 199));
}

// Windows waiting for their paint are found wherever they stand, also after
// being moved to another parent and after a parent with pending paints went.
TEST_F(UserTest, PendingPaintsAreFoundAfterReparentingAndDestruction) {
  HWND p = top("P", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
  HWND q = top("Q", WS_POPUP | WS_VISIBLE, 250, 0, 200, 200);
  HWND a = child(p, 10, 10, 50, 50, WS_VISIBLE, 1);
  HWND b = child(a, 5, 5, 20, 20, WS_VISIBLE, 2);
  HWND c = child(q, 10, 10, 50, 50, WS_VISIBLE, 3);
  pump();
  std::vector<HWND> painted;
  for (HWND h : {p, q, a, b, c})
    on(h, WM_PAINT, [&painted](HWND hh, WPARAM, LPARAM, LRESULT *) {
      painted.push_back(hh);
      ValidateRect(hh, nullptr);
      return true;
    });
  // b alone waits: the search must find it under its new parent.
  InvalidateRect(b, nullptr, FALSE);
  SetParent(b, q);
  pump();
  auto was = [&painted](HWND h) { return std::find(painted.begin(), painted.end(), h) != painted.end(); };
  EXPECT_TRUE(was(b));
  painted.clear();
  HWND d = child(a, 5, 5, 20, 20, WS_VISIBLE, 4);
  on(d, WM_PAINT, [&painted](HWND hh, WPARAM, LPARAM, LRESULT *) {
    painted.push_back(hh);
    ValidateRect(hh, nullptr);
    return true;
  });
  pump();
  painted.clear();
  InvalidateRect(d, nullptr, FALSE);
  InvalidateRect(c, nullptr, FALSE);
  DestroyWindow(a);
  pump();
  EXPECT_TRUE(was(c));
  MSG m;
  EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
  // Nothing was counted twice or lost: one more paint is found at once.
  painted.clear();
  InvalidateRect(b, nullptr, FALSE);
  pump();
  EXPECT_EQ(painted, std::vector<HWND>{b});
}

namespace {

// What a window's DC may reach, worked out from the windows' public state
// (screen coordinates): its client area (whole window for a window DC)
// inside every parent's client area, less shown siblings above it and its
// parents where they clip siblings, less its shown children where it clips
// them. Empty when it or a parent is hidden.
HRGN expected_clip(HWND w, bool whole) {
  RECT r{};
  if (whole) {
    GetWindowRect(w, &r);
  } else {
    GetClientRect(w, &r);
    MapWindowPoints(w, nullptr, reinterpret_cast<POINT *>(&r), 2);
  }
  HRGN out = CreateRectRgn(r.left, r.top, r.right, r.bottom);
  auto cut = [out](HWND h, int mode) {
    RECT b{};
    if (mode == RGN_AND) {
      GetClientRect(h, &b);
      MapWindowPoints(h, nullptr, reinterpret_cast<POINT *>(&b), 2);
    } else {
      GetWindowRect(h, &b);
    }
    HRGN part = CreateRectRgn(b.left, b.top, b.right, b.bottom);
    CombineRgn(out, out, part, mode);
    DeleteObject(part);
  };
  auto shown = [](HWND h) { return (GetWindowLongA(h, GWL_STYLE) & WS_VISIBLE) != 0; };
  if (!IsWindowVisible(w)) {
    SetRectRgn(out, 0, 0, 0, 0);
    return out;
  }
  for (HWND a = w; GetWindowLongA(a, GWL_STYLE) & WS_CHILD; a = GetParent(a)) {
    cut(GetParent(a), RGN_AND);
    if (GetWindowLongA(a, GWL_STYLE) & WS_CLIPSIBLINGS)
      for (HWND s = GetWindow(a, GW_HWNDPREV); s != nullptr; s = GetWindow(s, GW_HWNDPREV))
        if (shown(s)) cut(s, RGN_DIFF);
  }
  if (GetWindowLongA(w, GWL_STYLE) & WS_CLIPCHILDREN)
    for (HWND c = GetWindow(w, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT))
      if (shown(c)) cut(c, RGN_DIFF);
  return out;
}

}  // namespace

// A long run of random changes to a tree of windows (moves, sizes, shown
// state, stacking, clip styles, frames, parents, destruction, redraw
// switched off and on); after each, every window's client and window DC
// reach exactly the expected pixels, and every pending paint is found. The
// clip answers a window keeps between changes must never be stale. Points
// are probed at every window edge and just before it: both regions are
// made of rectangles with those edges.
TEST_F(UserTest, KeptClipsAndPendingPaintsFollowRandomChangesOfTheWindows) {
  HWND p = top("P", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 120, 100);
  HWND q = top("Q", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
  uint32_t seed = 2026;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<uint32_t>(n));
  };
  std::vector<HWND> kids;
  auto live = [&kids] {
    kids.erase(std::remove_if(kids.begin(), kids.end(), [](HWND h) { return !IsWindow(h); }), kids.end());
  };
  auto any_parent = [&]() -> HWND {
    const int i = next(static_cast<int>(kids.size()) + 2);
    return i == 0 ? p : i == 1 ? q : kids[static_cast<size_t>(i - 2)];
  };
  auto make = [&](int id) {
    const DWORD styles[] = {0, WS_CLIPSIBLINGS, WS_CLIPCHILDREN, WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                            WS_BORDER};
    kids.push_back(child(any_parent(), next(90) - 10, next(80) - 10, 1 + next(60), 1 + next(50),
                         (next(5) != 0 ? WS_VISIBLE : 0) | styles[next(5)], id));
  };
  for (int i = 0; i < 9; ++i) make(i + 1);
  pump();
  auto within = [](HWND a, HWND b) {  // a is b or inside it
    for (HWND h = a; h != nullptr; h = GetParent(h))
      if (h == b) return true;
    return false;
  };
  for (int step = 0; step < 120; ++step) {
    live();
    SCOPED_TRACE(testing::Message() << "step " << step);
    const HWND w = kids[static_cast<size_t>(next(static_cast<int>(kids.size())))];
    switch (next(8)) {
      case 0:
        SetWindowPos(w, nullptr, next(90) - 10, next(80) - 10, 1 + next(60), 1 + next(50),
                     SWP_NOZORDER | SWP_NOACTIVATE);
        break;
      case 1:
        ShowWindow(w, (GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE) ? SW_HIDE : SW_SHOWNA);
        break;
      case 2: {
        const HWND after[] = {HWND_TOP, HWND_BOTTOM, GetWindow(w, GW_HWNDLAST), GetWindow(w, GW_HWNDFIRST)};
        SetWindowPos(w, after[next(4)], 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        break;
      }
      case 3: {
        const DWORD bits[] = {WS_CLIPSIBLINGS, WS_CLIPCHILDREN, WS_BORDER};
        SetWindowLongA(w, GWL_STYLE, GetWindowLongA(w, GWL_STYLE) ^ bits[next(3)]);
        SetWindowPos(w, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        break;
      }
      case 4: {
        const HWND to = any_parent();
        if (!within(to, w)) SetParent(w, to);
        break;
      }
      case 5:
        DestroyWindow(w);
        live();
        make(100 + step);
        break;
      case 6:
        SendMessageA(w, WM_SETREDRAW, FALSE, 0);
        if (next(2)) SendMessageA(w, WM_SETREDRAW, TRUE, 0);
        break;
      case 7:
        SetWindowPos(p, nullptr, next(20), next(20), 100 + next(40), 80 + next(40),
                     SWP_NOZORDER | SWP_NOACTIVATE);
        break;
    }
    live();
    std::vector<HWND> all = kids;
    all.push_back(p);
    all.push_back(q);
    // Every window edge on the screen, and the pixel before it.
    std::vector<int> xs, ys;
    for (HWND h : all) {
      RECT r{}, c{};
      GetWindowRect(h, &r);
      GetClientRect(h, &c);
      MapWindowPoints(h, nullptr, reinterpret_cast<POINT *>(&c), 2);
      for (int x : {r.left, r.right, c.left, c.right}) xs.insert(xs.end(), {x, x - 1});
      for (int y : {r.top, r.bottom, c.top, c.bottom}) ys.insert(ys.end(), {y, y - 1});
    }
    for (HWND h : all)
      for (bool whole : {false, true}) {
        HRGN want = expected_clip(h, whole);
        HDC dc = whole ? GetWindowDC(h) : GetDC(h);
        POINT origin{0, 0};
        if (whole) {
          RECT r{};
          GetWindowRect(h, &r);
          origin = {r.left, r.top};
        } else {
          ClientToScreen(h, &origin);
        }
        // Outside the window's rectangle (and a pixel round it) neither
        // reaches anything.
        RECT around{};
        GetWindowRect(h, &around);
        InflateRect(&around, 1, 1);
        int wrong = 0;
        for (int y : ys)
          for (int x : xs)
            if (PtInRect(&around, POINT{x, y}) &&
                (PtVisible(dc, x - origin.x, y - origin.y) != FALSE) != (PtInRegion(want, x, y) != FALSE))
              ++wrong;
        ReleaseDC(h, dc);
        DeleteObject(want);
        EXPECT_EQ(wrong, 0) << "window " << GetWindowLongA(h, GWL_ID) << (whole ? " whole" : " client");
      }
    // Two windows want painting; pumping paints every shown window.
    InvalidateRect(kids[static_cast<size_t>(next(static_cast<int>(kids.size())))], nullptr, TRUE);
    InvalidateRect(kids[static_cast<size_t>(next(static_cast<int>(kids.size())))], nullptr, TRUE);
    pump();
    for (HWND h : all) {
      if (IsWindowVisible(h)) {
        EXPECT_FALSE(GetUpdateRect(h, nullptr, FALSE)) << "window " << GetWindowLongA(h, GWL_ID);
      }
    }
    if (HasFailure()) break;
  }
  DestroyWindow(p);
  DestroyWindow(q);
}

// Moving children only invalidates: the parent's uncovered area and the
// moved children are erased as each is painted, parent first, once however
// many moves came before; RDW_ERASENOW still erases at once, and only where
// an erase is due.
TEST_F(UserTest, MovesEraseWhenPaintingAndErasingNowPassesOverCleanWindows) {
  HWND p = top("P", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND a = child(p, 10, 10, 30, 30);
  HWND b = child(p, 60, 10, 30, 30);
  pump();
  plat_trace_start();
  for (int i = 1; i <= 5; ++i) {
    MoveWindow(a, 10 + i, 10, 30, 30, TRUE);
    MoveWindow(b, 60 + i, 10, 30, 30, TRUE);
  }
  const std::map<HWND, std::string> who{{p, "p"}, {a, "a"}, {b, "b"}};
  EXPECT_EQ(names(trace({WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_NCCALCSIZE, WM_GETMINMAXINFO}), who),
            std::vector<std::string>{});
  pump();
  const std::vector<std::string> painted = names(trace({WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE,
                                                        WM_NCCALCSIZE, WM_GETMINMAXINFO, WM_NCPAINT}),
                                                 who);
  EXPECT_EQ(painted, (std::vector<std::string>{"WM_PAINT@p", "WM_ERASEBKGND@p", "WM_PAINT@a", "WM_ERASEBKGND@a",
                                               "WM_PAINT@b", "WM_ERASEBKGND@b"}));
  plat_trace_start();
  RECT inB{0, 0, 5, 5};
  InvalidateRect(b, &inB, TRUE);
  RedrawWindow(p, nullptr, nullptr, RDW_ERASENOW | RDW_ALLCHILDREN);
  EXPECT_EQ(names(trace({WM_NCPAINT}), who), std::vector<std::string>{"WM_ERASEBKGND@b"});
  pump();
}
