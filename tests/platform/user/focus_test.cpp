// Focus, activation, enabling and capture: the message pairs of each change.
#include "tests/platform/user/fixture.h"

using namespace test_user;

namespace {
using Names = std::vector<std::string>;
}

TEST_F(UserTest, FirstShowActivatesWithActivateAppAndFocus) {
  HWND a = top("A");
  plat_trace_start();
  ShowWindow(a, SW_SHOW);
  EXPECT_EQ(names(trace(), {{a, "A"}}),
            (Names{"WM_SHOWWINDOW@A", "WM_WINDOWPOSCHANGING@A", "WM_ACTIVATEAPP@A", "WM_NCACTIVATE@A",
                   "WM_ACTIVATE@A", "WM_SETFOCUS@A", "WM_WINDOWPOSCHANGED@A"}));
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_EQ(GetFocus(), a);
}

TEST_F(UserTest, SwitchingActiveWindowsSendsThePairsInOrder) {
  HWND a = top("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND ac = child(a, 0, 0, 20, 20);
  HWND b = top("B", WS_OVERLAPPEDWINDOW);
  ShowWindow(b, SW_SHOWNA);
  SetFocus(ac);
  ASSERT_EQ(GetActiveWindow(), a);
  plat_trace_start();
  SetActiveWindow(b);
  auto t = trace({WM_NCHITTEST, WM_SETCURSOR, WM_GETMINMAXINFO, WM_NCPAINT, WM_ERASEBKGND, WM_PAINT,
                  WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED});
  EXPECT_EQ(names(t, {{a, "A"}, {b, "B"}, {ac, "AC"}}),
            (Names{"WM_NCACTIVATE@A", "WM_ACTIVATE@A", "WM_NCACTIVATE@B", "WM_ACTIVATE@B", "WM_KILLFOCUS@AC",
                   "WM_SETFOCUS@B"}));
  ASSERT_EQ(t.size(), 6u);
  EXPECT_EQ(t[1].wp, static_cast<WPARAM>(WA_INACTIVE));
  EXPECT_EQ(t[1].lp, reinterpret_cast<LPARAM>(b));
  EXPECT_EQ(t[3].wp, static_cast<WPARAM>(WA_ACTIVE));
  EXPECT_EQ(t[3].lp, reinterpret_cast<LPARAM>(a));
  EXPECT_EQ(t[4].wp, reinterpret_cast<WPARAM>(b));
  EXPECT_EQ(t[5].wp, reinterpret_cast<WPARAM>(ac));
  EXPECT_EQ(GetTopWindow(nullptr), b);
}

TEST_F(UserTest, SetFocusSendsKillThenSetWithTheOtherWindow) {
  HWND a = top("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND c1 = child(a, 0, 0, 20, 20, WS_VISIBLE, 1);
  HWND c2 = child(a, 30, 0, 20, 20, WS_VISIBLE, 2);
  EXPECT_EQ(SetFocus(c1), a);
  plat_trace_start();
  EXPECT_EQ(SetFocus(c2), c1);
  auto t = trace();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0], (Entry{c1, WM_KILLFOCUS, reinterpret_cast<WPARAM>(c2), 0, 0}));
  EXPECT_EQ(t[1], (Entry{c2, WM_SETFOCUS, reinterpret_cast<WPARAM>(c1), 0, 0}));
  EXPECT_EQ(SetFocus(c2), c2);  // no change, no messages
  EXPECT_EQ(trace().size(), 2u);
}

TEST_F(UserTest, DestroyingTheActiveWindowActivatesItsOwner) {
  HWND a = top("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND o = CreateWindowExA(0, "TestWindow", "O", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, a, nullptr,
                           nullptr, nullptr);
  ASSERT_EQ(GetActiveWindow(), o);
  DestroyWindow(o);
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_EQ(GetFocus(), a);
  plat_trace_start();
  DestroyWindow(a);
  auto n = names(trace(), {{a, "A"}});
  // The last window going deactivates the application.
  EXPECT_NE(std::find(n.begin(), n.end(), "WM_ACTIVATEAPP@A"), n.end());
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(UserTest, EnableWindowSendsCancelModeAndEnable) {
  HWND a = top("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND c = child(a, 0, 0, 20, 20);
  SetFocus(c);
  SetCapture(c);
  plat_trace_start();
  EXPECT_FALSE(EnableWindow(c, FALSE));  // it was enabled
  // The default WM_CANCELMODE releases the capture.
  EXPECT_EQ(names(trace(), {{c, "C"}}),
            (Names{"WM_CANCELMODE@C", "WM_CAPTURECHANGED@C", "WM_KILLFOCUS@C", "WM_ENABLE@C"}));
  EXPECT_FALSE(IsWindowEnabled(c));
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_TRUE(EnableWindow(c, TRUE));
  EXPECT_TRUE(IsWindowEnabled(c));
}

TEST_F(UserTest, CaptureChangesTellTheLosingWindow) {
  HWND a = top("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND b = child(a, 0, 0, 10, 10);
  plat_trace_start();
  EXPECT_EQ(SetCapture(a), nullptr);
  EXPECT_EQ(SetCapture(b), a);
  EXPECT_TRUE(ReleaseCapture());
  auto t = trace();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0], (Entry{a, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(b), 0}));
  EXPECT_EQ(t[1], (Entry{b, WM_CAPTURECHANGED, 0, 0, 0}));
  EXPECT_EQ(GetCapture(), nullptr);
}
