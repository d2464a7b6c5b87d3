// The X11 screen under a private Xvfb: windows become X windows painted from
// their surfaces, X input becomes messages, and the window manager's close
// request ends in WM_CLOSE.
#include <fstream>
#include <iterator>

#include "tests/platform/user/pixels.h"
#include "tests/platform/user/xvfb.h"

// Xlib's macros (None, Bool ...) would break the test framework's headers, so
// it comes after them.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace test_user;

namespace {

// The X window at a root point, seen from a second client.
::Window x_window_at(Display *d, int x, int y) {
  ::Window child = 0;
  int wx, wy;
  XTranslateCoordinates(d, DefaultRootWindow(d), DefaultRootWindow(d), x, y, &wx, &wy, &child);
  return child;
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
  // A press at root (104, 100): client (60, 47) under the 4-pixel frame and
  // 19-pixel caption.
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
