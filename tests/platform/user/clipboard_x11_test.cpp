// The clipboard's text on an X display: what this process puts on the
// clipboard is offered as the CLIPBOARD selection, and another client's
// selection is what this process reads. The other client is Xlib in the
// test, with a thread of its own where it has to answer requests.
#include <atomic>
#include <cstring>
#include <thread>

// Xlib's macros would break the test framework's headers, so it comes last.
#include "tests/platform/user/xclient.h"

using namespace test_user;

namespace {

using ClipboardX11Test = X11Test;

// Asks the CLIPBOARD owner for target and waits for the answer.
bool read_selection(Display *d, Atom target, std::string *out, Atom *type_out) {
  ::Window me = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  Atom clip = XInternAtom(d, "CLIPBOARD", False), prop = XInternAtom(d, "TEST_PROP", False);
  XConvertSelection(d, clip, target, prop, me, CurrentTime);
  XFlush(d);
  const auto deadline = std::chrono::steady_clock::now() + kXWait;
  while (wait_for_x_event(d, deadline)) {
    XEvent ev;
    XNextEvent(d, &ev);
    if (ev.type != SelectionNotify) continue;
    if (ev.xselection.property == None) return false;
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char *data = nullptr;
    XGetWindowProperty(d, me, prop, 0, 1 << 16, True, AnyPropertyType, &type, &format, &n, &after, &data);
    if (type_out != nullptr) *type_out = type;
    out->assign(reinterpret_cast<char *>(data), format == 32 ? n * sizeof(long) : n);
    XFree(data);
    return true;
  }
  ADD_FAILURE() << "no answer from the CLIPBOARD owner";
  return false;
}

}  // namespace

TEST_F(ClipboardX11Test, TextPutOnTheClipboardIsOfferedToOtherClients) {
  HWND w = top("C");
  ASSERT_TRUE(OpenClipboard(w));
  EmptyClipboard();
  const char text[] = "caf\xe9 \x80 5";
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
  std::memcpy(GlobalLock(h), text, sizeof text);
  GlobalUnlock(h);
  SetClipboardData(CF_TEXT, h);
  CloseClipboard();

  Display *d = XOpenDisplay(display_.c_str());
  ASSERT_NE(d, nullptr);
  std::string got;
  Atom type = None;
  ASSERT_TRUE(read_selection(d, XInternAtom(d, "UTF8_STRING", False), &got, &type));
  EXPECT_EQ(got, "caf\xc3\xa9 \xe2\x82\xac 5");  // e-acute and the euro sign in UTF-8
  ASSERT_TRUE(read_selection(d, XA_STRING, &got, &type));
  EXPECT_EQ(got, "caf\xe9 ? 5");  // Latin-1 has no euro sign
  ASSERT_TRUE(read_selection(d, XInternAtom(d, "TARGETS", False), &got, &type));
  EXPECT_EQ(type, static_cast<Atom>(XA_ATOM));
  EXPECT_FALSE(read_selection(d, XInternAtom(d, "image/png", False), &got, &type));
  XCloseDisplay(d);
}

TEST_F(ClipboardX11Test, AnotherClientsSelectionIsReadAsText) {
  HWND w = top("C");
  // The other client takes the selection and answers requests on its thread.
  Display *d = XOpenDisplay(display_.c_str());
  ASSERT_NE(d, nullptr);
  ::Window owner = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  Atom clip = XInternAtom(d, "CLIPBOARD", False), utf8 = XInternAtom(d, "UTF8_STRING", False);
  XSetSelectionOwner(d, clip, owner, CurrentTime);
  XSync(d, False);
  ASSERT_EQ(XGetSelectionOwner(d, clip), owner);
  std::atomic<bool> stop{false};
  std::thread server([&] {
    // Looks at the stop flag at least every 100 ms.
    while (!stop) {
      if (!wait_for_x_event(d, std::chrono::steady_clock::now() + std::chrono::milliseconds(100))) continue;
      XEvent ev;
      XNextEvent(d, &ev);
      if (ev.type == SelectionRequest) answer_selection_request(d, ev.xselectionrequest, utf8, "from X \xc3\xa9");
    }
  });
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  ASSERT_TRUE(OpenClipboard(w));
  HANDLE h = GetClipboardData(CF_TEXT);
  ASSERT_NE(h, nullptr);
  EXPECT_STREQ(static_cast<const char *>(GlobalLock(h)), "from X \xe9");
  GlobalUnlock(h);
  CloseClipboard();
  stop = true;
  server.join();
  XCloseDisplay(d);
}
