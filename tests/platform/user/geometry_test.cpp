// Geometry and state: frames, client areas, coordinate mapping, SetWindowPos
// and its WINDOWPOS, showing, minimising and maximising, placements.
#include <string>

#include "tests/platform/user/fixture.h"
#include "tests/platform/user/offscreen.h"

using namespace test_user;

TEST_F(UserTest, AdjustWindowRectExAddsTheFrameOfEachStyle) {
  struct Case {
    DWORD style, ex;
    BOOL menu;
    RECT expect;
  };
  const Case cases[] = {
      {WS_OVERLAPPEDWINDOW, 0, FALSE, {-4, -23, 104, 104}},
      {WS_OVERLAPPEDWINDOW, 0, TRUE, {-4, -42, 104, 104}},
      {WS_CAPTION | WS_SYSMENU, 0, FALSE, {-3, -22, 103, 103}},
      {WS_POPUP | WS_BORDER, 0, FALSE, {-1, -1, 101, 101}},
      {WS_CHILD, WS_EX_CLIENTEDGE, FALSE, {-2, -2, 102, 102}},
      {WS_POPUP, WS_EX_DLGMODALFRAME, FALSE, {-3, -3, 103, 103}},
      {WS_CHILD, 0, FALSE, {0, 0, 100, 100}},
  };
  for (const Case &c : cases) {
    RECT r{0, 0, 100, 100};
    ASSERT_TRUE(AdjustWindowRectEx(&r, c.style, c.menu, c.ex));
    EXPECT_TRUE(EqualRect(&r, &c.expect)) << std::hex << c.style << " " << r.left << "," << r.top << ","
                                          << r.right << "," << r.bottom;
  }
}

TEST_F(UserTest, RectanglesAndCoordinateMapping) {
  HWND w = top("W", WS_OVERLAPPEDWINDOW, 100, 50, 300, 200);
  HWND c = child(w, 10, 20, 60, 40, WS_VISIBLE | WS_BORDER);
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.bottom, 250);
  GetClientRect(w, &r);
  EXPECT_EQ(r.right, 292);
  EXPECT_EQ(r.bottom, 173);
  GetWindowRect(c, &r);
  EXPECT_EQ(r.left, 100 + 4 + 10);
  EXPECT_EQ(r.top, 50 + 23 + 20);
  GetClientRect(c, &r);
  EXPECT_EQ(r.right, 58);  // one-pixel border each side
  POINT p{0, 0};
  ClientToScreen(c, &p);
  EXPECT_EQ(p.x, 115);
  EXPECT_EQ(p.y, 94);
  ScreenToClient(w, &p);
  EXPECT_EQ(p.x, 11);
  EXPECT_EQ(p.y, 21);
  POINT pts[2] = {{0, 0}, {5, 5}};
  MapWindowPoints(c, w, pts, 2);
  EXPECT_EQ(pts[1].x, 16);
  EXPECT_EQ(pts[1].y, 26);
  ShowWindow(w, SW_SHOWNA);
  EXPECT_EQ(WindowFromPoint(POINT{120, 100}), c);
  EXPECT_EQ(WindowFromPoint(POINT{300, 200}), w);
  EXPECT_EQ(WindowFromPoint(POINT{5, 5}), nullptr);
  EnableWindow(c, FALSE);  // disabled children are passed through
  EXPECT_EQ(WindowFromPoint(POINT{120, 100}), w);
}

TEST_F(UserTest, WindowPosChangingMayRewriteTheMove) {
  HWND p = top("P", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND c = child(p, 0, 0, 50, 50);
  on(c, WM_WINDOWPOSCHANGING, [](HWND, WPARAM, LPARAM lp, LRESULT *) {
    auto *pos = reinterpret_cast<WINDOWPOS *>(lp);
    if (!(pos->flags & SWP_NOSIZE)) pos->cx = 77;
    return true;
  });
  plat_trace_start();
  MoveWindow(c, 5, 6, 40, 40, TRUE);
  RECT r;
  GetClientRect(c, &r);
  EXPECT_EQ(r.right, 77);
  auto t = trace();
  ASSERT_EQ(t.size(), 5u);
  EXPECT_EQ(t[0].msg, static_cast<UINT>(WM_WINDOWPOSCHANGING));
  EXPECT_EQ(t[1].msg, static_cast<UINT>(WM_NCCALCSIZE));
  EXPECT_EQ(t[2].msg, static_cast<UINT>(WM_WINDOWPOSCHANGED));
  EXPECT_EQ(t[3].msg, static_cast<UINT>(WM_MOVE));
  EXPECT_EQ(t[3].lp, MAKELONG(5, 6));
  EXPECT_EQ(t[4].msg, static_cast<UINT>(WM_SIZE));
  EXPECT_EQ(t[4].lp, MAKELONG(77, 40));
  // The same geometry again moves nothing and sends no WM_SIZE or WM_MOVE.
  plat_trace_start();
  MoveWindow(c, 5, 6, 77, 40, TRUE);
  for (const Entry &e : trace()) {
    EXPECT_NE(e.msg, static_cast<UINT>(WM_SIZE));
    EXPECT_NE(e.msg, static_cast<UINT>(WM_MOVE));
  }
}

TEST_F(UserTest, MinimiseMaximiseAndRestoreWithTheirSizeCodes) {
  HWND w = top("W", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  std::vector<WPARAM> sizes;
  on(w, WM_SIZE, [&](HWND, WPARAM wp, LPARAM, LRESULT *) {
    sizes.push_back(wp);
    return false;
  });
  ShowWindow(w, SW_MAXIMIZE);
  EXPECT_TRUE(IsZoomed(w));
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, -4);
  EXPECT_EQ(r.right, GetSystemMetrics(SM_CXSCREEN) + 4);
  ShowWindow(w, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(w));
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  GetWindowPlacement(w, &wp);
  EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMINIMIZED));
  EXPECT_EQ(wp.flags, static_cast<UINT>(WPF_RESTORETOMAXIMIZED));
  EXPECT_EQ(wp.rcNormalPosition.left, 100);
  ShowWindow(w, SW_RESTORE);  // back to maximised, as it was
  EXPECT_TRUE(IsZoomed(w));
  ShowWindow(w, SW_RESTORE);
  EXPECT_FALSE(IsZoomed(w));
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.right, 400);
  EXPECT_EQ(sizes, (std::vector<WPARAM>{SIZE_MAXIMIZED, SIZE_MINIMIZED, SIZE_MAXIMIZED, SIZE_RESTORED}));
  // SetWindowPlacement moves the normal rectangle.
  wp.showCmd = SW_SHOWNORMAL;
  wp.flags = 0;
  wp.rcNormalPosition = RECT{10, 20, 210, 170};
  SetWindowPlacement(w, &wp);
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.bottom, 170);
}

namespace {

std::string rect_text(const RECT &r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

}  // namespace

// A placement that would put a top-level window completely off the screen
// brings it back with its size, in every state it is given in; the normal
// rectangle is where a maximised or minimised window comes back to.
TEST_F(UserTest, SetWindowPlacementBringsANormalRectangleOffTheScreenBackOntoIt) {
  ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), offscreen::kScreenWidth);
  ASSERT_EQ(GetSystemMetrics(SM_CYSCREEN), offscreen::kScreenHeight);
  for (UINT state : {SW_SHOWNORMAL, SW_SHOWMAXIMIZED, SW_SHOWMINIMIZED}) {
    for (const offscreen::Case &c : offscreen::kCases) {
      SCOPED_TRACE(std::string(c.what) + ", show command " + std::to_string(state));
      const RECT given{c.x, c.y, c.x + c.width, c.y + c.height};
      const RECT placed{c.placed_x, c.placed_y, c.placed_x + c.width, c.placed_y + c.height};
      HWND w = top("W", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
      WINDOWPLACEMENT wp{};
      wp.length = sizeof wp;
      GetWindowPlacement(w, &wp);
      wp.showCmd = state;
      wp.rcNormalPosition = given;
      ASSERT_TRUE(SetWindowPlacement(w, &wp));
      EXPECT_EQ(IsZoomed(w) != FALSE, state == SW_SHOWMAXIMIZED);
      EXPECT_EQ(IsIconic(w) != FALSE, state == SW_SHOWMINIMIZED);
      WINDOWPLACEMENT got{};
      got.length = sizeof got;
      ASSERT_TRUE(GetWindowPlacement(w, &got));
      EXPECT_EQ(rect_text(got.rcNormalPosition), rect_text(placed));
      ShowWindow(w, SW_RESTORE);
      RECT r;
      GetWindowRect(w, &r);
      EXPECT_EQ(rect_text(r), rect_text(placed)) << "where the window is in its normal state";
      DestroyWindow(w);
    }
  }
  // A child window's rectangle is its parent's business: the parent's client
  // area can scroll to it.
  HWND parent = top("Parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  HWND inside = child(parent, 10, 10, 50, 50);
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  GetWindowPlacement(inside, &wp);
  wp.rcNormalPosition = RECT{3000, 100, 3400, 400};
  ASSERT_TRUE(SetWindowPlacement(inside, &wp));
  RECT r;
  GetWindowRect(inside, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT *>(&r), 2);
  EXPECT_EQ(rect_text(r), "3000,100,3400,400");
  DestroyWindow(parent);
}

// The maximised and the minimised positions a placement carries follow the
// same rule, with the size a maximised window takes (the screen and the
// frame on each side) and the size of a minimised one (160 x 24).
TEST_F(UserTest, SetWindowPlacementBringsMaximisedAndMinimisedPositionsOffTheScreenBackOntoIt) {
  struct Case {
    const char *what;
    UINT state;
    POINT given, placed;
  };
  const Case cases[] = {
      {"maximised beyond the right edge", SW_SHOWMAXIMIZED, {3000, 100}, {0, 0}},
      {"maximised beyond the left edge", SW_SHOWMAXIMIZED, {-2000, 100}, {0, 0}},
      {"maximised below the bottom edge", SW_SHOWMAXIMIZED, {-4, 5000}, {0, 0}},
      {"maximised above the top edge", SW_SHOWMAXIMIZED, {-4, -2000}, {0, 0}},
      {"maximised at the 16-bit ends", SW_SHOWMAXIMIZED, {32767, -32768}, {0, 0}},
      {"maximised in the usual place: stays", SW_SHOWMAXIMIZED, {-4, -4}, {-4, -4}},
      {"maximised partly on: stays", SW_SHOWMAXIMIZED, {500, 300}, {500, 300}},
      {"minimised beyond the right edge", SW_SHOWMINIMIZED, {3000, 100}, {864, 100}},
      {"minimised beyond the left edge", SW_SHOWMINIMIZED, {-2000, 100}, {0, 100}},
      {"minimised below the bottom edge", SW_SHOWMINIMIZED, {100, 5000}, {100, 744}},
      {"minimised above the top edge", SW_SHOWMINIMIZED, {100, -2000}, {100, 0}},
      {"minimised beyond the bottom right corner", SW_SHOWMINIMIZED, {3000, 5000}, {864, 744}},
      {"minimised beyond the top left corner", SW_SHOWMINIMIZED, {-2000, -2000}, {0, 0}},
      {"minimised at the 16-bit ends", SW_SHOWMINIMIZED, {32767, -32768}, {864, 0}},
      {"minimised at the other 16-bit ends", SW_SHOWMINIMIZED, {-32768, 32767}, {0, 744}},
      {"minimised just past the right edge", SW_SHOWMINIMIZED, {1024, 100}, {864, 100}},
      {"minimised one column on: stays", SW_SHOWMINIMIZED, {1023, 100}, {1023, 100}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    HWND w = top("W", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    GetWindowPlacement(w, &wp);
    wp.showCmd = c.state;
    if (c.state == SW_SHOWMAXIMIZED) {
      wp.ptMaxPosition = c.given;
    } else {
      wp.flags = WPF_SETMINPOSITION;
      wp.ptMinPosition = c.given;
    }
    ASSERT_TRUE(SetWindowPlacement(w, &wp));
    WINDOWPLACEMENT got{};
    got.length = sizeof got;
    ASSERT_TRUE(GetWindowPlacement(w, &got));
    const POINT at = c.state == SW_SHOWMAXIMIZED ? got.ptMaxPosition : got.ptMinPosition;
    EXPECT_EQ(at.x, c.placed.x);
    EXPECT_EQ(at.y, c.placed.y);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, c.placed.x) << "where the window is";
    EXPECT_EQ(r.top, c.placed.y);
    EXPECT_EQ(rect_text(got.rcNormalPosition), "100,100,400,300") << "the normal rectangle was on the screen";
    DestroyWindow(w);
  }
}

TEST_F(UserTest, SystemMetricsColoursAndVersion) {
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 19);
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 16);
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
  EXPECT_EQ(GetSysColor(COLOR_ACTIVECAPTION), RGB(0, 0, 128));
  EXPECT_EQ(GetDoubleClickTime(), 500u);
  struct Case {
    const char *os;
    DWORD version;
  };
  const Case cases[] = {{"nt", 0x05650004u}, {"95", 0xC0000004u}, {"nt351", 0x04213303u}, {"win32s", 0x80000A03u}};
  for (const Case &c : cases) {
    plat_setting_set("OS", c.os);
    EXPECT_EQ(GetVersion(), c.version) << c.os;
  }
  plat_setting_set("OS", nullptr);
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionExA(&info));
  EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
  EXPECT_EQ(info.dwMajorVersion, 4u);
  info.dwOSVersionInfoSize = 4;
  EXPECT_FALSE(GetVersionExA(&info));
}

TEST_F(UserTest, HeadlessMessageBoxIsRecordedAndAnswered) {
  EXPECT_EQ(MessageBoxA(nullptr, "File not found", "Status", MB_OK), IDOK);
  const char *caption, *text;
  UINT type;
  ASSERT_TRUE(plat_message_box_last(&caption, &text, &type));
  EXPECT_STREQ(caption, "Status");
  EXPECT_STREQ(text, "File not found");
  EXPECT_EQ(MessageBoxA(nullptr, "Q", "T", MB_YESNO | MB_DEFBUTTON2), IDNO);
  plat_setting_set("MESSAGEBOX_ANSWER", "IDYES");
  EXPECT_EQ(MessageBoxA(nullptr, "Q", "T", MB_YESNOCANCEL), IDYES);
  EXPECT_EQ(MessageBoxA(nullptr, "Q", "T", MB_OKCANCEL), IDOK);  // no Yes button: the default
  plat_setting_set("MESSAGEBOX_ANSWER", "2");
  EXPECT_EQ(MessageBoxA(nullptr, "Q", "T", MB_OKCANCEL), IDCANCEL);
  plat_setting_set("MESSAGEBOX_ANSWER", nullptr);
  EXPECT_EQ(plat_message_box_count(), 5u);
  // Forgotten, the record starts again.
  plat_message_box_forget();
  EXPECT_EQ(plat_message_box_count(), 0u);
  EXPECT_FALSE(plat_message_box_last(&caption, &text, &type));
  MessageBoxA(nullptr, "again", "Status", MB_OK);
  ASSERT_TRUE(plat_message_box_last(nullptr, &text, nullptr));
  EXPECT_STREQ(text, "again");
  EXPECT_EQ(plat_message_box_count(), 1u);
}
