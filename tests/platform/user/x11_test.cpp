// The X11 screen under a private Xvfb: windows become X windows painted from
// their surfaces, X input becomes messages (also input Xlib reads while the
// loop flushes before it sleeps), and the window manager's close request
// ends in WM_CLOSE.
#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <thread>

#include "tests/platform/user/pixels.h"
#include "tests/platform/user/xvfb.h"

// Xlib's macros (None, Bool ...) would break the test framework's headers, so
// it comes after them.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

using namespace test_user;

namespace {

// Something a test runs in the next XFlush of one thread, before Xlib's
// flush: set the thread and the action, then arm.
std::atomic<bool> g_flush_armed{false};
std::thread::id g_flush_thread;
std::function<void(Display *)> g_before_flush;

}  // namespace

// The program's XFlush: the layer's library binds to the test program's
// definition, which runs the armed action and goes on to Xlib's.
extern "C" int XFlush(Display *d) {
  static const auto xlib = reinterpret_cast<int (*)(Display *)>(dlsym(RTLD_NEXT, "XFlush"));
  if (g_flush_armed.load(std::memory_order_acquire) && std::this_thread::get_id() == g_flush_thread) {
    g_flush_armed.store(false);
    g_before_flush(d);
  }
  return xlib(d);
}

namespace {

// The X window at a root point, seen from a second client.
::Window x_window_at(Display *d, int x, int y) {
  ::Window child = 0;
  int wx, wy;
  XTranslateCoordinates(d, DefaultRootWindow(d), DefaultRootWindow(d), x, y, &wx, &wy, &child);
  return child;
}

// A press of the left button on xw, a window framed at root (40, 30): at
// root (104, 100), client (60, 47) under the 4-pixel frame and 19-pixel
// caption.
XEvent left_press(Display *d, ::Window xw) {
  XEvent ev{};
  ev.xbutton.type = ButtonPress;
  ev.xbutton.window = xw;
  ev.xbutton.root = DefaultRootWindow(d);
  ev.xbutton.x = 64;
  ev.xbutton.y = 70;
  ev.xbutton.x_root = 104;
  ev.xbutton.y_root = 100;
  ev.xbutton.button = Button1;
  ev.xbutton.same_screen = True;
  return ev;
}

uint32_t le32(const std::vector<unsigned char> &b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// The part `area` (screen coordinates) of a 24-bit bottom-up BMP file.
WindowPixels read_bmp_part(const std::string &path, const RECT &area) {
  std::ifstream f(path, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  WindowPixels out;
  if (b.size() < 54 || b[28] != 24) return out;
  int width = static_cast<int>(le32(b, 18)), height = static_cast<int>(le32(b, 22));
  size_t row = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
  if (b.size() < 54 + row * height || area.left < 0 || area.top < 0 || area.right > width || area.bottom > height)
    return out;
  out.width = area.right - area.left;
  out.height = area.bottom - area.top;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) {
      size_t at = 54 + (height - 1 - y) * row + x * 3;
      out.px.push_back(RGB(b[at + 2], b[at + 1], b[at]));
    }
  return out;
}

}  // namespace

TEST_F(X11Test, ServerScreenshotShowsTheFrameCaptionAndTitle) {
  const char *title = "Frame on X";
  HWND w = top(title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 260, 140);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(GetActiveWindow(), w);
  // plat_screen_pixel answers 0xRRGGBB.
  COLORREF navy = GetSysColor(COLOR_ACTIVECAPTION);
  DWORD caption = GetRValue(navy) << 16 | GetGValue(navy) << 8 | GetBValue(navy);
  ASSERT_TRUE(pump_until([&] { return plat_screen_pixel(44, 34) == caption; }));
  std::string path = std::string(PONTAL_BINARY_DIR) + "/x11_frame_test.bmp";
  ASSERT_TRUE(plat_write_screen_bmp(path.c_str()));
  RECT r;
  GetWindowRect(w, &r);
  WindowPixels p = read_bmp_part(path, r);
  std::remove(path.c_str());
  ASSERT_EQ(p.width, 260);
  // The raised edge around the window, the caption band in the active
  // colour, the face-coloured line under it.
  EXPECT_EQ(p.at(0, 0), GetSysColor(COLOR_3DLIGHT));
  EXPECT_EQ(p.at(1, 1), GetSysColor(COLOR_3DHILIGHT));
  EXPECT_EQ(p.at(259, 139), GetSysColor(COLOR_3DDKSHADOW));
  RECT band = caption_band(w);
  EXPECT_EQ(p.at(band.left, band.top), GetSysColor(COLOR_ACTIVECAPTION));
  EXPECT_EQ(p.at(band.right - 1, band.bottom - 1), GetSysColor(COLOR_ACTIVECAPTION));
  EXPECT_EQ(p.at(130, band.bottom), GetSysColor(COLOR_BTNFACE));
  // The title, in the caption text colour between the icon and the boxes.
  RECT area = title_area(w);
  RECT text = p.box_of(GetSysColor(COLOR_CAPTIONTEXT), area);
  ASSERT_GT(text.right, text.left);
  EXPECT_NEAR(text.right - text.left, caption_text_width(title), 2);
  // The close box's glyph.
  RECT close = hit_area(w, HTCLOSE);
  EXPECT_GT(p.count(GetSysColor(COLOR_BTNTEXT), RECT{close.left + 2, close.top + 2, close.right - 2, close.bottom - 2}),
            0);
}

TEST_F(X11Test, WindowIsShownFromItsSurfaceAndWrittenAsBmp) {
  HWND w = top("X", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 200, 120);
  ASSERT_NE(w, nullptr);
  EXPECT_STREQ(plat_screen_kind(), "x11");
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
  pump();
  // Inside the window the server shows the window's pixels; outside, the
  // server's own root.
  EXPECT_EQ(plat_screen_pixel(140, 100), 0xC0C0C0u);
  EXPECT_NE(plat_screen_pixel(20, 20), 0xC0C0C0u);
  std::string path = std::string(PONTAL_BINARY_DIR) + "/x11_screen_test.bmp";
  ASSERT_TRUE(plat_write_screen_bmp(path.c_str()));
  std::ifstream f(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 54u + 640u * 3u * 480u);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[18], 0x80);  // width 640
  EXPECT_EQ(bytes[19], 0x02);
  // Row 100 from the top is row 379 from the bottom; pixel 140 in it.
  size_t at = 54 + (479 - 100) * 640 * 3 + 140 * 3;
  EXPECT_EQ(bytes[at], 0xC0);
  EXPECT_EQ(bytes[at + 2], 0xC0);
  std::remove(path.c_str());
  MoveWindow(w, 300, 200, 200, 120, TRUE);
  pump();
  EXPECT_EQ(plat_screen_pixel(400, 260), 0xC0C0C0u);
}

TEST_F(X11Test, XInputAndCloseRequestBecomeMessages) {
  HWND w = top("X", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 200, 120);
  pump();
  bool clicked = false, closed = false;
  on(w, WM_LBUTTONDOWN, [&](HWND, WPARAM wp, LPARAM lp, LRESULT *) {
    clicked = wp == MK_LBUTTON && lp == MAKELONG(60, 47);
    return true;
  });
  on(w, WM_CLOSE, [&](HWND, WPARAM, LPARAM, LRESULT *) {
    closed = true;
    return false;  // the default destroys the window
  });
  Display *d = XOpenDisplay(display_.c_str());
  ASSERT_NE(d, nullptr);
  // The layer's connection and this one are not ordered: the window is
  // there once the server has carried out the layer's requests.
  ::Window xw = 0;
  ASSERT_TRUE(pump_until([&] { return (xw = x_window_at(d, 140, 100)) != 0; }));
  XEvent ev = left_press(d, xw);
  XSendEvent(d, xw, False, ButtonPressMask, &ev);
  ev.xbutton.type = ButtonRelease;
  XSendEvent(d, xw, False, ButtonReleaseMask, &ev);
  XFlush(d);
  EXPECT_TRUE(pump_until([&] { return clicked; }));
  // The window manager's close request.
  XEvent cm{};
  cm.xclient.type = ClientMessage;
  cm.xclient.window = xw;
  cm.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  cm.xclient.format = 32;
  cm.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  XSendEvent(d, xw, False, NoEventMask, &cm);
  XFlush(d);
  EXPECT_TRUE(pump_until([&] { return !IsWindow(w); }));
  EXPECT_TRUE(closed);
  XCloseDisplay(d);
}

// What a window paints reaches the server once its message loop finds
// nothing more to do (no call that reads the screen needed), and so does
// what another window uncovers: both read back by a second client.
TEST_F(X11Test, PaintedAndUncoveredPixelsReachTheServerWhenTheLoopIsIdle) {
  HWND w = top("X", WS_POPUP | WS_VISIBLE, 40, 30, 200, 120);
  ASSERT_NE(w, nullptr);
  on(w, WM_PAINT, [](HWND h, WPARAM, LPARAM, LRESULT *) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT all{0, 0, 200, 120};
    HBRUSH green = CreateSolidBrush(RGB(10, 200, 30));
    FillRect(dc, &all, green);
    DeleteObject(green);
    EndPaint(h, &ps);
    return true;
  });
  InvalidateRect(w, nullptr, TRUE);
  Display *d = XOpenDisplay(display_.c_str());
  ASSERT_NE(d, nullptr);
  auto server_pixel = [d](int x, int y) {
    XImage *img = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
    if (img == nullptr) return 0xFFFFFFFFul;
    const unsigned long pixel = XGetPixel(img, 0, 0) & 0xFFFFFFul;
    XDestroyImage(img);
    return pixel;
  };
  EXPECT_TRUE(pump_until([&] { return server_pixel(140, 90) == 0x0AC81Eul; }));
  // Another client's window covers it for a moment.
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = 0x000000FF;
  ::Window cover = XCreateWindow(d, DefaultRootWindow(d), 100, 60, 100, 60, 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(d, cover);
  XSync(d, False);
  EXPECT_TRUE(pump_until([&] { return server_pixel(140, 90) == 0x0000FFul; }));
  XDestroyWindow(d, cover);
  XSync(d, False);
  EXPECT_TRUE(pump_until([&] { return server_pixel(140, 90) == 0x0AC81Eul; }));
  XCloseDisplay(d);
}

TEST_F(X11Test, XWindowIsNamedAfterItsTitleFromCreationOn) {
  // The title given at creation reaches the X window too, not only a later
  // SetWindowTextA: other X clients find windows by it.
  HWND w = top("Named at creation", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 200, 120);
  ASSERT_NE(w, nullptr);
  pump();
  Display *d = XOpenDisplay(display_.c_str());
  ASSERT_NE(d, nullptr);
  auto name_is = [&](const char *expected) {
    ::Window xw = x_window_at(d, 140, 100);
    char *name = nullptr;
    bool same = xw != 0 && XFetchName(d, xw, &name) != 0 && name != nullptr && std::string(name) == expected;
    if (name != nullptr) XFree(name);
    return same;
  };
  EXPECT_TRUE(pump_until([&] { return name_is("Named at creation"); }));
  SetWindowTextA(w, "Renamed");
  EXPECT_TRUE(pump_until([&] { return name_is("Renamed"); }));
  XCloseDisplay(d);
}

TEST_F(X11Test, AWindowShownJustAfterAnotherKeepsTheActivationAndTheKeys) {
  // Two windows shown one after the other before the server's focus events
  // come back: the focus event of the first must not take the activation
  // back from the second (the two then took turns, and keys went astray).
  HWND first = top("First", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 200, 120);
  HWND second = top("Second", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 260, 20, 200, 120);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(GetActiveWindow(), second);
  Display *d = XOpenDisplay(display_.c_str());
  ASSERT_NE(d, nullptr);
  const ::Window secondX = x_window_at(d, 360, 80);
  int activations = 0;
  auto settled = [&] {
    if (GetActiveWindow() != second) ++activations;
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    return focus == secondX;
  };
  EXPECT_TRUE(pump_until(settled));
  // Whatever the server still had to say is read: the second stays active.
  for (int i = 0; i < 50; ++i) {
    pump();
    settled();
    usleep(1000);
  }
  EXPECT_EQ(GetActiveWindow(), second);
  EXPECT_EQ(activations, 0) << "the first window took the activation back";
  XCloseDisplay(d);
}

namespace {

// A property of an X window: its type and bytes (32-bit items as longs).
struct XProperty {
  Atom type = 0;
  std::string bytes;
};

XProperty read_property(Display *d, ::Window w, const char *name) {
  XProperty out;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char *data = nullptr;
  if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 65536, False, AnyPropertyType, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr) {
    out.type = type;
    out.bytes.assign(reinterpret_cast<const char *>(data), count * (format == 32 ? sizeof(long) : format / 8));
  }
  if (data != nullptr) XFree(data);
  return out;
}

}  // namespace

TEST_F(X11Test, AMoveOrResizeFromOutsideBecomesTheWindowsOwn) {
  HWND w = top("Outside", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 200, 120);
  pump();
  Display *d = XOpenDisplay(display_.c_str());
  ASSERT_NE(d, nullptr);
  ::Window xw = 0;
  ASSERT_TRUE(pump_until([&] { return (xw = x_window_at(d, 140, 90)) != 0; }));
  std::vector<std::string> seen;
  for (UINT msg : {WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE})
    on(w, msg, [&seen, msg](HWND, WPARAM, LPARAM lp, LRESULT *) {
      if (msg == WM_MOVE) seen.push_back("move " + std::to_string(LOWORD(lp)) + "," + std::to_string(HIWORD(lp)));
      if (msg == WM_SIZE) seen.push_back("size " + std::to_string(LOWORD(lp)) + "x" + std::to_string(HIWORD(lp)));
      return false;
    });
  bool painted_wider = false;
  on(w, WM_PAINT, [&](HWND h, WPARAM, LPARAM, LRESULT *) {
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    painted_wider = ps.rcPaint.right > 192;  // beyond the old client area
    EndPaint(h, &ps);
    return true;
  });
  // Another client (a window manager, a desktop tool) moves and sizes it.
  XMoveResizeWindow(d, xw, 100, 80, 300, 200);
  XSync(d, False);
  auto at_new_place = [&] {
    RECT r;
    GetWindowRect(w, &r);
    return r.left == 100 && r.top == 80 && r.right == 400 && r.bottom == 280;
  };
  ASSERT_TRUE(pump_until(at_new_place));
  EXPECT_TRUE(pump_until([&] { return painted_wider; })) << "the uncovered part was not repainted";
  // The client area under the 4-pixel frame and 19-pixel caption.
  EXPECT_NE(std::find(seen.begin(), seen.end(), "move 104,103"), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), "size 292x173"), seen.end());
  // The layer's own move right after is not undone by the server's report
  // of the earlier one.
  SetWindowPos(w, nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  for (int i = 0; i < 50; ++i) {
    pump();
    usleep(1000);
  }
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 10);
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(d, xw, &a));
  EXPECT_EQ(a.x, 10);
  EXPECT_EQ(a.width, 300);
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(d, xw, &hints, &supplied));
  EXPECT_EQ(hints.x, 10) << "the size hints do not follow the window";
  EXPECT_EQ(hints.width, 300);
  XCloseDisplay(d);
}

// A placement completely off the screen is brought back onto the X
// server's screen (640 x 480 here, not the headless 1024 x 768), and the X
// window goes where the window does.
TEST_F(X11Test, APlacementOffTheServersScreenComesBackOntoIt) {
  HWND w = top("Placed", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 200, 120);
  pump();
  Display *d = XOpenDisplay(display_.c_str());
  ASSERT_NE(d, nullptr);
  ::Window xw = 0;
  ASSERT_TRUE(pump_until([&] { return (xw = x_window_at(d, 140, 90)) != 0; }));
  struct Row {
    RECT given, placed;
  };
  const Row rows[] = {
      {{3000, 100, 3200, 220}, {440, 100, 640, 220}},
      {{-2000, 5000, -1800, 5120}, {0, 360, 200, 480}},
      {{32767, -32768, 32967, -32648}, {440, 0, 640, 120}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.given.left);
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    GetWindowPlacement(w, &wp);
    wp.rcNormalPosition = row.given;
    ASSERT_TRUE(SetWindowPlacement(w, &wp));
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_TRUE(EqualRect(&r, &row.placed)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    XWindowAttributes a{};
    EXPECT_TRUE(pump_until([&] {
      return XGetWindowAttributes(d, xw, &a) && a.x == row.placed.left && a.y == row.placed.top && a.width == 200;
    })) << "the X window is at " << a.x << "," << a.y << " " << a.width << "x" << a.height;
  }
  XCloseDisplay(d);
}

// Under a window manager the layer's moves of a window are redirected to the
// manager, which carries them out in its own time: the server's reports of
// the earlier ones come after the layer's latest request and are not moves
// from outside (taken so, they sized the window back and forth, and a window
// shown meanwhile was painted for a size it no longer had). A move the
// manager makes of its own is still the window's.
TEST_F(X11Test, ReportsOfEarlierMovesCarriedOutLateDoNotMoveTheWindowBack) {
  HWND w = top("Managed", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 200, 120);
  pump();
  Display *d = XOpenDisplay(display_.c_str());
  ASSERT_NE(d, nullptr);
  ::Window xw = 0;
  ASSERT_TRUE(pump_until([&] { return (xw = x_window_at(d, 140, 90)) != 0; }));
  // This client is the manager from now on: changes to the root's children
  // come to it as requests.
  XSelectInput(d, DefaultRootWindow(d), SubstructureRedirectMask);
  XSync(d, False);
  std::vector<std::vector<LONG>> changed;
  on(w, WM_WINDOWPOSCHANGED, [&changed](HWND h, WPARAM, LPARAM, LRESULT *) {
    RECT r;
    GetWindowRect(h, &r);
    changed.push_back({r.left, r.top, r.right - r.left, r.bottom - r.top});
    return false;
  });
  SetWindowPos(w, nullptr, 60, 50, 220, 130, SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(w, nullptr, 80, 70, 240, 140, SWP_NOZORDER | SWP_NOACTIVATE);
  // Both requests carried out, in order, after the layer made the second.
  int carried = 0;
  ASSERT_TRUE(pump_until([&] {
    while (XPending(d) > 0) {
      XEvent ev;
      XNextEvent(d, &ev);
      if (ev.type != ConfigureRequest) continue;
      const XConfigureRequestEvent &q = ev.xconfigurerequest;
      XWindowChanges c{};
      c.x = q.x;
      c.y = q.y;
      c.width = q.width;
      c.height = q.height;
      XConfigureWindow(d, q.window, static_cast<unsigned>(q.value_mask & (CWX | CWY | CWWidth | CWHeight)), &c);
      ++carried;
    }
    XSync(d, False);
    return carried == 2;
  }));
  // Then one of the manager's own; once the layer has it, it has read the
  // reports before it.
  XMoveResizeWindow(d, xw, 100, 90, 260, 150);
  XSync(d, False);
  ASSERT_TRUE(pump_until([&] {
    RECT r;
    GetWindowRect(w, &r);
    return r.left == 100 && r.top == 90 && r.right - r.left == 260;
  }));
  EXPECT_EQ(changed, (std::vector<std::vector<LONG>>{{60, 50, 220, 130}, {80, 70, 240, 140}, {100, 90, 260, 150}}));
  XCloseDisplay(d);
}

// A manager that iconifies a window and shows it again before the program
// has run the minimise the iconifying posted (the program was busy, and
// reads both in one go) has the window shown: the two cancel out. Run late,
// that minimise asked the manager to iconify the window it had just shown,
// and a click on it in between went to a minimised window. The layer still
// follows the manager's next iconify.
TEST_F(X11Test, AnIconifyAndRestoreReadTogetherLeaveTheWindowShown) {
  HWND w = top("Iconified", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 200, 120);
  pump();
  RECT placed;
  GetWindowRect(w, &placed);
  Display *d = XOpenDisplay(display_.c_str());
  ASSERT_NE(d, nullptr);
  ::Window xw = 0;
  ASSERT_TRUE(pump_until([&] { return (xw = x_window_at(d, 140, 100)) != 0; }));
  // This client is the manager: it announces itself and hears the clients'
  // requests (an iconify request comes to the root).
  const ::Window root = DefaultRootWindow(d);
  const ::Window check = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
  const Atom supporting = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  for (::Window on_window : {check, root})
    XChangeProperty(d, on_window, supporting, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&check), 1);
  XSelectInput(d, root, SubstructureRedirectMask);
  const Atom wm_state = XInternAtom(d, "WM_STATE", False), change_state = XInternAtom(d, "WM_CHANGE_STATE", False);
  auto set_state = [&](long state) {
    const long data[2] = {state, 0};
    XChangeProperty(d, xw, wm_state, wm_state, 32, PropModeReplace, reinterpret_cast<const unsigned char *>(data), 2);
  };
  // A pointer move to the window, sent after a change: once the layer has
  // it, it has read the change too.
  auto read_up_to_here = [&] {
    XEvent ev{};
    ev.xmotion.type = MotionNotify;
    ev.xmotion.window = xw;
    ev.xmotion.root = root;
    ev.xmotion.x_root = 140;
    ev.xmotion.y_root = 100;
    ev.xmotion.same_screen = True;
    XSendEvent(d, xw, False, PointerMotionMask, &ev);
    XSync(d, False);
    MSG m{};
    const auto end = std::chrono::steady_clock::now() + kXWait;
    while (!PeekMessageA(&m, w, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE) && std::chrono::steady_clock::now() < end)
      usleep(2000);
    return m.message == WM_MOUSEMOVE;
  };
  set_state(NormalState);
  XSync(d, False);

  // Iconified: the layer reads it and posts the minimise, not run yet.
  set_state(IconicState);
  XUnmapWindow(d, xw);
  ASSERT_TRUE(read_up_to_here());
  // Shown again; the layer reads that before it runs what it posted.
  set_state(NormalState);
  XMapWindow(d, xw);
  ASSERT_TRUE(read_up_to_here());
  pump();
  // The layer's requests are carried out in order: once its title has
  // changed, an iconify request it made before has reached the manager.
  SetWindowTextA(w, "Shown");
  ASSERT_TRUE(pump_until([&] { return read_property(d, xw, "_NET_WM_NAME").bytes == "Shown"; }));
  int iconify_requests = 0;
  while (XPending(d) > 0) {
    XEvent ev;
    XNextEvent(d, &ev);
    if (ev.type == ClientMessage && ev.xclient.window == xw && ev.xclient.message_type == change_state) ++iconify_requests;
  }
  EXPECT_EQ(iconify_requests, 0) << "the layer asked to iconify the window the manager had shown";
  EXPECT_FALSE(IsIconic(w));
  EXPECT_TRUE(IsWindowVisible(w));
  RECT now;
  GetWindowRect(w, &now);
  EXPECT_TRUE(EqualRect(&now, &placed));

  // The manager's next iconify is a minimise as before.
  set_state(IconicState);
  XUnmapWindow(d, xw);
  XSync(d, False);
  EXPECT_TRUE(pump_until([&] { return IsIconic(w) != FALSE; }));
  XCloseDisplay(d);
}

TEST_F(X11Test, PropertiesNameTheProgramProcessOwnerAndTitleInUtf8) {
  HWND owner = top("Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 200, 120);
  // Code page 1252: é has a Latin-1 byte, € does not, 0x81 is no character.
  HWND owned = CreateWindowExA(0, "TestWindow", "Caf\xE9", WS_POPUP | WS_CAPTION | WS_VISIBLE, 300, 20, 200, 120, owner,
                               nullptr, nullptr, nullptr);
  ASSERT_NE(owned, nullptr);
  pump();
  Display *d = XOpenDisplay(display_.c_str());
  ASSERT_NE(d, nullptr);
  ::Window ownerX = 0, ownedX = 0;
  ASSERT_TRUE(pump_until([&] { return (ownerX = x_window_at(d, 120, 80)) != 0 && (ownedX = x_window_at(d, 400, 80)) != 0; }));
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  EXPECT_EQ(read_property(d, ownerX, "WM_CLASS").bytes, std::string("test_platform_user\0Test_platform_user\0", 38));
  const XProperty pid = read_property(d, ownerX, "_NET_WM_PID");
  ASSERT_EQ(pid.bytes.size(), sizeof(long));
  EXPECT_EQ(*reinterpret_cast<const long *>(pid.bytes.data()), static_cast<long>(getpid()));
  const XProperty transient = read_property(d, ownedX, "WM_TRANSIENT_FOR");
  ASSERT_EQ(transient.bytes.size(), sizeof(long));
  EXPECT_EQ(*reinterpret_cast<const unsigned long *>(transient.bytes.data()), ownerX);
  EXPECT_EQ(read_property(d, ownerX, "WM_TRANSIENT_FOR").type, 0u);
  const struct {
    const char *title;  // code page 1252
    std::string utf8;
    Atom wm_name_type;
    std::string wm_name;
  } cases[] = {
      {"Caf\xE9", "Caf\xC3\xA9", XA_STRING, "Caf\xE9"},
      {"\x80 5", "\xE2\x82\xAC 5", utf8, "\xE2\x82\xAC 5"},
      {"a\x81z", "a\xEF\xBF\xBDz", utf8, "a\xEF\xBF\xBDz"},  // marked, the rest kept
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.title);
    SetWindowTextA(owned, c.title);
    EXPECT_TRUE(pump_until([&] { return read_property(d, ownedX, "_NET_WM_NAME").bytes == c.utf8; }));
    const XProperty net = read_property(d, ownedX, "_NET_WM_NAME");
    EXPECT_EQ(net.type, utf8);
    const XProperty name = read_property(d, ownedX, "WM_NAME");
    EXPECT_EQ(name.type, c.wm_name_type);
    EXPECT_EQ(name.bytes, c.wm_name);
  }
  XCloseDisplay(d);
}

TEST_F(X11Test, ACloseRequestForAWindowThatIsGoneIsDropped) {
  HWND gone = top("Gone", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 200, 120);
  HWND stays = top("Stays", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 20, 200, 120);
  pump();
  Display *d = XOpenDisplay(display_.c_str());
  ASSERT_NE(d, nullptr);
  ::Window goneX = 0;
  ASSERT_TRUE(pump_until([&] { return (goneX = x_window_at(d, 120, 80)) != 0; }));
  bool closed = false;
  on(stays, WM_CLOSE, [&](HWND, WPARAM, LPARAM, LRESULT *) {
    closed = true;
    return true;
  });
  // The request is on its way when the window goes.
  XEvent cm{};
  cm.xclient.type = ClientMessage;
  cm.xclient.window = goneX;
  cm.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  cm.xclient.format = 32;
  cm.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  XSendEvent(d, goneX, False, NoEventMask, &cm);
  XSync(d, False);
  DestroyWindow(gone);
  // A window made now may take the freed record; the request is not its.
  HWND next = top("Next", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 200, 200, 120);
  bool next_closed = false;
  on(next, WM_CLOSE, [&](HWND, WPARAM, LPARAM, LRESULT *) {
    next_closed = true;
    return true;
  });
  for (int i = 0; i < 100; ++i) {
    pump();
    usleep(1000);
  }
  EXPECT_FALSE(closed);
  EXPECT_FALSE(next_closed);
  EXPECT_TRUE(IsWindow(stays));
  EXPECT_TRUE(IsWindow(next));
  XCloseDisplay(d);
}

// Flushing, Xlib also reads what the server has sent since: a click that
// comes in while the loop flushes its requests before it sleeps is in
// Xlib's queue, no longer on the connection, and is fetched at once rather
// than left there until something else wakes the loop (here a post from
// another thread after the test's patience).
TEST_F(X11Test, AClickReadWhileTheLoopFlushesBeforeItSleepsIsFetchedAtOnce) {
  HWND w = top("Flush", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 200, 120);
  Display *d = XOpenDisplay(display_.c_str());
  ASSERT_NE(d, nullptr);
  ::Window xw = 0;
  ASSERT_TRUE(pump_until([&] { return (xw = x_window_at(d, 140, 100)) != 0; }));
  // Shown and painted, the loop has nothing left to send: its next flush is
  // the one before it sleeps.
  COLORREF navy = GetSysColor(COLOR_ACTIVECAPTION);
  DWORD caption = GetRValue(navy) << 16 | GetGValue(navy) << 8 | GetBValue(navy);
  ASSERT_TRUE(pump_until([&] { return plat_screen_pixel(44, 34) == caption; }));
  pump();
  XEvent press = left_press(d, xw);
  bool arrived = false;
  g_flush_thread = std::this_thread::get_id();
  g_before_flush = [&](Display *layer) {
    XSendEvent(d, xw, False, ButtonPressMask, &press);
    XSync(d, False);
    // On the layer's connection, for the flush to read.
    pollfd p{ConnectionNumber(layer), POLLIN, 0};
    arrived = poll(&p, 1, static_cast<int>(std::chrono::milliseconds(kXWait).count())) == 1;
  };
  g_flush_armed.store(true, std::memory_order_release);
  std::mutex lock;
  std::condition_variable fetched;
  bool done = false;
  std::thread waker([&] {
    std::unique_lock<std::mutex> guard(lock);
    if (!fetched.wait_for(guard, kXWait, [&] { return done; })) PostMessageA(w, WM_APP, 0, 0);
  });
  MSG m{};
  const BOOL got = GetMessageA(&m, nullptr, 0, 0);
  {
    std::lock_guard<std::mutex> guard(lock);
    done = true;
  }
  fetched.notify_all();
  waker.join();
  g_flush_armed.store(false);
  EXPECT_TRUE(arrived) << "the press did not reach the layer while it flushed";
  EXPECT_EQ(got, TRUE);
  EXPECT_EQ(m.message, static_cast<UINT>(WM_LBUTTONDOWN)) << "the press waited for the next wake";
  EXPECT_EQ(m.lParam, MAKELONG(60, 47));
  XCloseDisplay(d);
}

// A display that cannot be reached ends the program with the message, but
// the headless screen asked for by the setting is used without trying it.
TEST(X11Display, AnUnreachableDisplayEndsTheProgramUnlessHeadlessWasAskedFor) {
  // A display whose socket is nowhere: a path in a folder of the test's own
  // (a display number given up by a stopped server may be taken by another
  // test's server at once).
  char folder[] = "/tmp/x11display-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string gone = std::string(folder) + "/no-server:0";
  for (const char *screen : {"auto", "x11", "headless"}) {
    SCOPED_TRACE(screen);
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    pid_t child = fork();
    if (child == 0) {
      dup2(err[1], 2);
      setenv("DISPLAY", gone.c_str(), 1);
      plat_setting_set("SCREEN", screen);
      _exit(std::string(plat_screen_kind()) == "headless" ? 7 : 8);
    }
    close(err[1]);
    std::string said;
    char buf[256];
    for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(n));
    close(err[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (std::string(screen) == "headless") {
      EXPECT_EQ(WEXITSTATUS(status), 7);
      EXPECT_EQ(said, "");
    } else {
      EXPECT_EQ(WEXITSTATUS(status), 1);
      EXPECT_EQ(said, "cannot open display " + gone + "\n");
    }
  }
  rmdir(folder);
}
