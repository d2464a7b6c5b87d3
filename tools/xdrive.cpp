// The X client of xdrive.h. Windows are looked for among the root's
// children and, under a window manager, among its frames' children.
#include "tools/xdrive.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

namespace xdrive {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPoll = std::chrono::milliseconds(20);

bool Shown(Display *display, ::Window window) {
  XWindowAttributes a;
  return XGetWindowAttributes(display, window, &a) != 0 && a.map_state == IsViewable;
}

// Windows of the driven program come and go between two requests: an
// error about a window that is gone is expected, never fatal.
int IgnoreErrors(Display *, XErrorEvent *) { return 0; }

}  // namespace

Display *Open(const char *name) {
  Display *display = XOpenDisplay(name);
  if (display == nullptr) return nullptr;
  XSetErrorHandler(IgnoreErrors);
  int event, error, major, minor;
  if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
    XCloseDisplay(display);
    return nullptr;
  }
  return display;
}

void Close(Display *display) {
  if (display != nullptr) XCloseDisplay(display);
}

std::string Name(Display *display, unsigned long window) {
  std::string out;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char *data = nullptr;
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const bool got = XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 4096, False,
                                      utf8, &type, &format, &count, &after, &data) == Success &&
                   data != nullptr && format == 8 && type == utf8;
  if (got) out.assign(reinterpret_cast<const char *>(data), count);
  if (data != nullptr) XFree(data);
  if (got) return out;
  char *name = nullptr;
  if (XFetchName(display, window, &name) != 0 && name != nullptr) out = name;
  if (name != nullptr) XFree(name);
  return out;
}

namespace {

// The named, shown windows among window's children, and (depth permitting)
// theirs, bottom first.
void Find(Display *display, ::Window window, const std::string &name, int depth, std::vector<unsigned long> *found) {
  ::Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return;
  for (unsigned i = 0; i < count; ++i) {
    if (!Shown(display, children[i])) continue;
    if (Name(display, children[i]) == name) found->push_back(children[i]);
    else if (depth > 1) Find(display, children[i], name, depth - 1, found);
  }
  if (children != nullptr) XFree(children);
}

}  // namespace

std::vector<unsigned long> Windows(Display *display, const std::string &name) {
  std::vector<unsigned long> found;
  XSync(display, False);
  // Frames hold the program's window at most two levels down.
  Find(display, DefaultRootWindow(display), name, 3, &found);
  return found;
}

unsigned long WaitWindow(Display *display, const std::string &name, std::chrono::milliseconds patience) {
  auto end = Clock::now() + patience;
  do {
    std::vector<unsigned long> found = Windows(display, name);
    if (!found.empty()) return found.back();
    usleep(static_cast<useconds_t>(std::chrono::microseconds(kPoll).count()));
  } while (Clock::now() < end);
  return 0;
}

bool WaitGone(Display *display, const std::string &name, std::chrono::milliseconds patience) {
  auto end = Clock::now() + patience;
  do {
    if (Windows(display, name).empty()) return true;
    usleep(static_cast<useconds_t>(std::chrono::microseconds(kPoll).count()));
  } while (Clock::now() < end);
  return false;
}

Rect Geometry(Display *display, unsigned long window) {
  Rect r;
  XWindowAttributes a;
  if (XGetWindowAttributes(display, window, &a) == 0) return r;
  ::Window child;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &r.x, &r.y, &child);
  r.width = a.width;
  r.height = a.height;
  return r;
}

void Click(Display *display, int x, int y, unsigned button) {
  XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
  XTestFakeButtonEvent(display, button, True, CurrentTime);
  XTestFakeButtonEvent(display, button, False, CurrentTime);
  XSync(display, False);
}

void Key(Display *display, unsigned long keysym) {
  KeyCode code = XKeysymToKeycode(display, keysym);
  if (code == 0) return;
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  XSync(display, False);
}

void PressKey(Display *display, unsigned long keysym, bool down) {
  KeyCode code = XKeysymToKeycode(display, keysym);
  if (code == 0) return;
  XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
  XSync(display, False);
}

void KeyWith(Display *display, unsigned long modifier, unsigned long keysym) {
  PressKey(display, modifier, true);
  Key(display, keysym);
  PressKey(display, modifier, false);
}

Image Capture(Display *display, const Rect &rect) {
  Image image;
  if (rect.width <= 0 || rect.height <= 0) return image;
  XImage *x =
      XGetImage(display, DefaultRootWindow(display), rect.x, rect.y, static_cast<unsigned>(rect.width),
                static_cast<unsigned>(rect.height), AllPlanes, ZPixmap);
  if (x == nullptr) return image;
  if (x->red_mask == 0 || x->green_mask == 0 || x->blue_mask == 0) {  // not a true-colour screen
    XDestroyImage(x);
    return image;
  }
  image.width = rect.width;
  image.height = rect.height;
  image.pixels.resize(static_cast<size_t>(rect.width) * static_cast<size_t>(rect.height));
  for (int y = 0; y < rect.height; ++y)
    for (int xx = 0; xx < rect.width; ++xx) {
      unsigned long p = XGetPixel(x, xx, y);
      image.pixels[static_cast<size_t>(y) * static_cast<size_t>(rect.width) + static_cast<size_t>(xx)] =
          static_cast<uint32_t>(((p & x->red_mask) >> __builtin_ctzl(x->red_mask)) << 16 |
                                ((p & x->green_mask) >> __builtin_ctzl(x->green_mask)) << 8 |
                                ((p & x->blue_mask) >> __builtin_ctzl(x->blue_mask)));
    }
  XDestroyImage(x);
  return image;
}

Image CaptureSettled(Display *display, const Rect &rect, std::chrono::milliseconds patience) {
  auto end = Clock::now() + patience;
  Image last = Capture(display, rect);
  while (Clock::now() < end) {
    usleep(50000);
    Image next = Capture(display, rect);
    if (next.pixels == last.pixels) return next;
    last = std::move(next);
  }
  return last;
}

}  // namespace xdrive
