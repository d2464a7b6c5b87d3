// Input: mouse messages with their flags and coordinates, capture, double
// clicks, non-client hit-testing, the caption boxes and drags, key states
// and the keyboard layout.
#include "tests/platform/user/fixture.h"

using namespace test_user;

namespace {

using Names = std::vector<std::string>;

std::vector<MSG> fetch_all() {
  std::vector<MSG> out;
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    out.push_back(m);
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  return out;
}

std::vector<UINT> mouse_messages(const std::vector<MSG> &msgs) {
  std::vector<UINT> out;
  for (const MSG &m : msgs)
    if ((m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
        (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK))
      out.push_back(m.message);
  return out;
}

}  // namespace

TEST_F(UserTest, ClicksBecomeClientMessagesWithFlagsAndCoordinates) {
  HWND w = top("W", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  HWND c = child(w, 10, 10, 50, 50);
  fetch_all();
  POINT origin{0, 0};
  ClientToScreen(c, &origin);
  plat_inject_mouse_move(origin.x + 5, origin.y + 7);
  plat_inject_key(VK_SHIFT, TRUE);
  plat_inject_button(PLAT_BUTTON_LEFT, TRUE);
  plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
  plat_inject_key(VK_SHIFT, FALSE);
  auto msgs = fetch_all();
  std::vector<MSG> mine;
  for (const MSG &m : msgs)
    if (m.hwnd == c && m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) mine.push_back(m);
  ASSERT_EQ(mine.size(), 3u);
  EXPECT_EQ(mine[0].message, static_cast<UINT>(WM_MOUSEMOVE));
  EXPECT_EQ(mine[1].message, static_cast<UINT>(WM_LBUTTONDOWN));
  EXPECT_EQ(mine[1].wParam, static_cast<WPARAM>(MK_LBUTTON | MK_SHIFT));
  EXPECT_EQ(mine[1].lParam, MAKELONG(5, 7));
  EXPECT_EQ(mine[1].pt.x, origin.x + 5);
  EXPECT_EQ(mine[2].message, static_cast<UINT>(WM_LBUTTONUP));
  EXPECT_EQ(mine[2].wParam, static_cast<WPARAM>(MK_SHIFT));
}

TEST_F(UserTest, CapturedMouseGetsSignedClientCoordinatesOutside) {
  HWND w = top("W", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  fetch_all();
  SetCapture(w);
  POINT origin{0, 0};
  ClientToScreen(w, &origin);
  plat_inject_mouse_move(origin.x - 30, origin.y - 40);
  auto msgs = fetch_all();
  ASSERT_EQ(mouse_messages(msgs), (std::vector<UINT>{WM_MOUSEMOVE}));
  EXPECT_EQ(static_cast<SHORT>(LOWORD(msgs[0].lParam)), -30);
  EXPECT_EQ(static_cast<SHORT>(HIWORD(msgs[0].lParam)), -40);
  ReleaseCapture();
}

TEST_F(UserTest, DoubleClicksOnlyForClassesThatAskForThem) {
  HWND dbl = top("D", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150);
  HWND plain = CreateWindowExA(0, "TestPlain", "P", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 0, 200, 150, nullptr,
                               nullptr, nullptr, nullptr);
  fetch_all();
  struct Case {
    HWND hwnd;
    DWORD gap;
    std::vector<UINT> expect;
  };
  const Case cases[] = {
      {dbl, 100, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
      {dbl, 600, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},  // too slow
      {plain, 100, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
  };
  for (const Case &c : cases) {
    RECT r;
    GetWindowRect(c.hwnd, &r);
    plat_clock_advance(1000);
    plat_inject_click(r.left + 50, r.top + 80, PLAT_BUTTON_LEFT);
    plat_clock_advance(c.gap);
    plat_inject_click(r.left + 50, r.top + 80, PLAT_BUTTON_LEFT);
    auto got = mouse_messages(fetch_all());
    got.erase(std::remove(got.begin(), got.end(), static_cast<UINT>(WM_MOUSEMOVE)), got.end());
    EXPECT_EQ(got, c.expect) << c.gap;
  }
}

TEST_F(UserTest, NonClientHitTestCodes) {
  HWND w = top("W", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_VSCROLL, 100, 100, 300, 200);
  // Frame 4, caption 18 + 1, boxes 16 x 14 two pixels in from the caption's
  // right end, the maximise box two pixels left of the close box and the
  // minimise box against it.
  struct Case {
    int x, y;
    LRESULT hit;
  };
  const Case cases[] = {
      {99, 150, HTNOWHERE},  {101, 150, HTLEFT},     {398, 150, HTRIGHT},     {200, 101, HTTOP},
      {200, 298, HTBOTTOM},  {101, 101, HTTOPLEFT},  {110, 101, HTTOPLEFT},   {398, 110, HTTOPRIGHT},
      {101, 290, HTBOTTOMLEFT}, {398, 298, HTBOTTOMRIGHT}, {200, 110, HTCAPTION},  {108, 110, HTSYSMENU},
      {385, 110, HTCLOSE},   {366, 110, HTMAXBUTTON}, {350, 110, HTMINBUTTON}, {200, 200, HTCLIENT},
      {390, 200, HTVSCROLL},
  };
  for (const Case &c : cases)
    EXPECT_EQ(SendMessageA(w, WM_NCHITTEST, 0, MAKELONG(c.x, c.y)), c.hit) << c.x << "," << c.y;
  // A child without a frame is all client; a minimised window all caption.
  HWND c = child(w, 0, 0, 30, 30);
  POINT p{5, 5};
  ClientToScreen(c, &p);
  EXPECT_EQ(SendMessageA(c, WM_NCHITTEST, 0, MAKELONG(p.x, p.y)), HTCLIENT);
}

TEST_F(UserTest, CloseBoxClickEndsInWmCloseAndDestruction) {
  HWND w = top("W", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  fetch_all();
  plat_trace_start();
  plat_inject_click(385, 110, PLAT_BUTTON_LEFT);
  fetch_all();
  auto n = names(trace({WM_NCHITTEST, WM_SETCURSOR, WM_GETMINMAXINFO, WM_NCPAINT, WM_ERASEBKGND, WM_PAINT,
                        WM_NCMOUSEMOVE, WM_MOUSEMOVE, WM_CAPTURECHANGED, WM_WINDOWPOSCHANGING,
                        WM_WINDOWPOSCHANGED, WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS,
                        WM_LBUTTONUP}),
                 {{w, "W"}});
  ASSERT_GE(n.size(), 5u);
  EXPECT_EQ(n[0], "WM_NCLBUTTONDOWN@W");
  EXPECT_EQ(n[1], "WM_SYSCOMMAND@W");
  EXPECT_EQ(n[2], "WM_CLOSE@W");
  EXPECT_EQ(n[3], "WM_DESTROY@W");
  EXPECT_EQ(n[4], "WM_NCDESTROY@W");
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(UserTest, CloseBoxReleasedElsewhereDoesNothing) {
  HWND w = top("W", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  fetch_all();
  plat_trace_start();
  plat_inject_mouse_move(385, 110);
  plat_inject_button(PLAT_BUTTON_LEFT, TRUE);
  plat_inject_mouse_move(200, 200);
  plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
  fetch_all();
  const auto n = names(trace(), {{w, "W"}});
  // The press on the box reached the window, the release elsewhere sent
  // neither the close command nor WM_CLOSE.
  EXPECT_NE(std::find(n.begin(), n.end(), "WM_NCLBUTTONDOWN@W"), n.end());
  EXPECT_EQ(std::find(n.begin(), n.end(), "WM_SYSCOMMAND@W"), n.end());
  EXPECT_EQ(std::find(n.begin(), n.end(), "WM_CLOSE@W"), n.end());
  EXPECT_TRUE(IsWindow(w));
}

TEST_F(UserTest, CaptionDragMovesAndBorderDragSizes) {
  HWND w = top("W", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  fetch_all();
  plat_trace_start();
  plat_inject_mouse_move(200, 110);
  plat_inject_button(PLAT_BUTTON_LEFT, TRUE);
  plat_inject_mouse_move(230, 150);
  plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
  fetch_all();
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 130);
  EXPECT_EQ(r.top, 140);
  EXPECT_EQ(r.right - r.left, 300);
  auto n = names(trace(), {{w, "W"}});
  EXPECT_NE(std::find(n.begin(), n.end(), "WM_ENTERSIZEMOVE@W"), n.end());
  EXPECT_NE(std::find(n.begin(), n.end(), "WM_MOVE@W"), n.end());
  EXPECT_NE(std::find(n.begin(), n.end(), "WM_EXITSIZEMOVE@W"), n.end());
  // The bottom-right corner, 20 pixels out and 10 down.
  plat_inject_mouse_move(r.right - 1, r.bottom - 1);
  plat_inject_button(PLAT_BUTTON_LEFT, TRUE);
  plat_inject_mouse_move(r.right + 19, r.bottom + 9);
  plat_inject_button(PLAT_BUTTON_LEFT, FALSE);
  fetch_all();
  RECT s;
  GetWindowRect(w, &s);
  EXPECT_EQ(s.right - s.left, 320);
  EXPECT_EQ(s.bottom - s.top, 210);
  EXPECT_EQ(s.left, 130);
}

TEST_F(UserTest, DisabledWindowsTakeNoMouseInput) {
  HWND w = top("W", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  fetch_all();
  EnableWindow(w, FALSE);
  plat_trace_start();
  plat_inject_click(200, 200, PLAT_BUTTON_LEFT);
  fetch_all();
  // It is only told, with HTERROR, so it can point at its modal window.
  auto t = trace({WM_NCHITTEST});
  ASSERT_FALSE(t.empty());
  for (const Entry &e : t) {
    EXPECT_EQ(e.msg, static_cast<UINT>(WM_SETCURSOR));
    EXPECT_EQ(static_cast<SHORT>(LOWORD(e.lp)), HTERROR);
  }
}

TEST_F(UserTest, AsyncStateFollowsInputAndKeyStateFollowsFetchedMessages) {
  HWND w = top("W", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  fetch_all();
  ASSERT_EQ(GetFocus(), w);
  plat_inject_key(VK_CONTROL, TRUE);
  EXPECT_LT(GetAsyncKeyState(VK_CONTROL), 0);
  EXPECT_EQ(GetAsyncKeyState(VK_CONTROL) & 1, 0);  // "pressed since" is reported once
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);           // not fetched yet
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_LT(GetKeyState(VK_CONTROL), 0);
  plat_inject_key(VK_CONTROL, FALSE);
  fetch_all();
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
  // Caps Lock toggles.
  plat_inject_key(VK_CAPITAL, TRUE);
  plat_inject_key(VK_CAPITAL, FALSE);
  fetch_all();
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
  BYTE state[256];
  ASSERT_TRUE(GetKeyboardState(state));
  EXPECT_EQ(state[VK_CAPITAL] & 1, 1);
}

TEST_F(UserTest, KeyboardLayoutTables) {
  BYTE none[256] = {};
  BYTE shift[256] = {};
  shift[VK_SHIFT] = 0x80;
  BYTE ctrl[256] = {};
  ctrl[VK_CONTROL] = 0x80;
  BYTE caps[256] = {};
  caps[VK_CAPITAL] = 0x01;
  struct Case {
    UINT vk;
    const BYTE *state;
    int expect;  // -1: no character
  };
  const Case cases[] = {
      {'A', none, 'a'},        {'A', shift, 'A'},       {'A', caps, 'A'},   {'Q', ctrl, 17},
      {'1', shift, '!'},       {'0', shift, ')'},       {VK_RETURN, none, 13}, {VK_ESCAPE, none, 27},
      {VK_BACK, none, 8},      {VK_SPACE, none, ' '},   {VK_OEM_2, shift, '?'}, {VK_OEM_4, ctrl, 27},
      {VK_NUMPAD7, none, '7'}, {VK_F5, none, -1},       {VK_SHIFT, shift, -1},  {VK_OEM_7, shift, '"'},
  };
  for (const Case &c : cases) {
    WORD ch = 0;
    int n = ToAscii(c.vk, 0, c.state, &ch, 0);
    if (c.expect < 0) {
      EXPECT_EQ(n, 0) << c.vk;
    } else {
      EXPECT_EQ(n, 1) << c.vk;
      EXPECT_EQ(ch, c.expect) << c.vk;
    }
  }
  struct Scan {
    char ch;
    SHORT expect;
  };
  const Scan scans[] = {{'a', 'A'}, {'A', 0x100 | 'A'}, {'7', '7'}, {'&', 0x100 | '7'},
                        {' ', VK_SPACE}, {'?', 0x100 | VK_OEM_2}, {'\x01', 0x200 | 'A'}};
  for (const Scan &s : scans) EXPECT_EQ(VkKeyScanA(s.ch), s.expect) << s.ch;
  EXPECT_EQ(MapVirtualKeyA('A', 0), 0x1Eu);
  EXPECT_EQ(MapVirtualKeyA(0x1E, 1), static_cast<UINT>('A'));
}

TEST_F(UserTest, AHeldKeyRepeatsAsKeyDownsWithThePreviousStateAndOneKeyUp) {
  HWND w = top("W", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  fetch_all();
  ASSERT_EQ(GetFocus(), w);
  // Pressed, repeated twice before the program looks, fetched, repeated
  // once more, released.
  plat_inject_key(VK_SPACE, TRUE);
  std::vector<MSG> first = fetch_all();
  plat_inject_key(VK_SPACE, TRUE);
  plat_inject_key(VK_SPACE, TRUE);
  std::vector<MSG> waiting = fetch_all();
  plat_inject_key(VK_SPACE, TRUE);
  plat_inject_key(VK_SPACE, FALSE);
  std::vector<MSG> last = fetch_all();
  auto keys = [](const std::vector<MSG> &msgs) {
    std::vector<std::pair<UINT, LPARAM>> out;  // message, lParam without the scan code
    for (const MSG &m : msgs)
      if (m.message == WM_KEYDOWN || m.message == WM_KEYUP) out.push_back({m.message, m.lParam & ~(0xFFL << 16)});
    return out;
  };
  constexpr LPARAM kPrevious = 1L << 30, kUp = 1L << 31;
  using Keys = std::vector<std::pair<UINT, LPARAM>>;
  EXPECT_EQ(keys(first), (Keys{{WM_KEYDOWN, 1}}));
  // Repeats waiting together come as one message counting them.
  EXPECT_EQ(keys(waiting), (Keys{{WM_KEYDOWN, kPrevious | 2}}));
  EXPECT_EQ(keys(last), (Keys{{WM_KEYDOWN, kPrevious | 1}, {WM_KEYUP, kUp | kPrevious | 1}}));
}

TEST_F(UserTest, AnIconicWindowIsRestoredByItsRestoreBoxCaptionDoubleClickAndIcon) {
  // The iconic window is a caption bar; each of its three ways back opens
  // it at its earlier place.
  struct Way {
    const char *what;
    int x;  // from the iconic window's left edge
    bool twice;
  };
  const Way ways[] = {{"restore box", -1, false}, {"caption double click", 60, true}, {"icon double click", 8, true}};
  for (const Way &way : ways) {
    SCOPED_TRACE(way.what);
    HWND w = top("W", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    fetch_all();
    ShowWindow(w, SW_MINIMIZE);
    fetch_all();
    ASSERT_TRUE(IsIconic(w));
    RECT icon;
    GetWindowRect(w, &icon);
    const int y = icon.top + (icon.bottom - icon.top) / 2;
    int x = icon.left + way.x;
    if (way.x < 0) {
      // The restore box is where the window answers HTMINBUTTON.
      for (x = icon.right - 1; x > icon.left; --x)
        if (SendMessageA(w, WM_NCHITTEST, 0, MAKELONG(x, y)) == HTMINBUTTON) break;
      ASSERT_GT(x, icon.left) << "no restore box";
    }
    if (way.twice) {
      EXPECT_EQ(SendMessageA(w, WM_NCHITTEST, 0, MAKELONG(x, y)), way.x == 8 ? HTSYSMENU : HTCAPTION);
    }
    plat_inject_click(x, y, PLAT_BUTTON_LEFT);
    if (way.twice) plat_inject_click(x, y, PLAT_BUTTON_LEFT);
    fetch_all();
    EXPECT_FALSE(IsIconic(w));
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.right - r.left, 300);
    DestroyWindow(w);
    fetch_all();
  }
}
