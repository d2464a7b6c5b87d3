// Files dragged from another X client: the client plays the source of the
// X drag-and-drop protocol over a window that accepts files, and the window
// gets WM_DROPFILES with the dropped paths.
#include <cstring>

#include "platform/shellapi.h"

// Xlib's macros would break the test framework's headers, so it comes last.
#include "tests/platform/user/xclient.h"

using namespace test_user;

namespace {

struct Source {
  Display *d = nullptr;
  ::Window me = 0;
  ::Window target = 0;
  Atom enter, position, status, drop, finished, selection, uri_list, copy;
  bool got_status = false, accepted = false, got_finished = false, finished_ok = false;
  std::string offer;

  explicit Source(const std::string &display) {
    d = XOpenDisplay(display.c_str());
    if (d == nullptr) return;
    me = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    enter = XInternAtom(d, "XdndEnter", False);
    position = XInternAtom(d, "XdndPosition", False);
    status = XInternAtom(d, "XdndStatus", False);
    drop = XInternAtom(d, "XdndDrop", False);
    finished = XInternAtom(d, "XdndFinished", False);
    selection = XInternAtom(d, "XdndSelection", False);
    uri_list = XInternAtom(d, "text/uri-list", False);
    copy = XInternAtom(d, "XdndActionCopy", False);
    XSetSelectionOwner(d, selection, me, CurrentTime);
  }
  ~Source() {
    if (d != nullptr) XCloseDisplay(d);
  }

  void send(Atom type, long l1, long l2, long l3, long l4) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = target;
    ev.xclient.message_type = type;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(me);
    ev.xclient.data.l[1] = l1;
    ev.xclient.data.l[2] = l2;
    ev.xclient.data.l[3] = l3;
    ev.xclient.data.l[4] = l4;
    XSendEvent(d, target, False, NoEventMask, &ev);
    XFlush(d);
  }

  // Answers what arrives: the target's status and finish, and its request
  // for the data.
  void serve() {
    while (XPending(d) > 0) {
      XEvent ev;
      XNextEvent(d, &ev);
      if (ev.type == ClientMessage && ev.xclient.message_type == status) {
        got_status = true;
        accepted = (ev.xclient.data.l[1] & 1) != 0;
      } else if (ev.type == ClientMessage && ev.xclient.message_type == finished) {
        got_finished = true;
        finished_ok = (ev.xclient.data.l[1] & 1) != 0;
      } else if (ev.type == SelectionRequest) {
        answer_selection_request(d, ev.xselectionrequest, uri_list, offer);
      }
    }
  }
};

::Window x_window_at(Display *d, int x, int y) {
  ::Window child = 0;
  int wx, wy;
  XTranslateCoordinates(d, DefaultRootWindow(d), DefaultRootWindow(d), x, y, &wx, &wy, &child);
  return child;
}

}  // namespace

TEST_F(X11Test, FilesDraggedFromAnotherClientAreDropped) {
  HWND w = top("Drop", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 300, 200);
  pump();
  std::vector<std::string> names;
  POINT drop_pt{-1, -1};
  on(w, WM_DROPFILES, [&](HWND, WPARAM wp, LPARAM, LRESULT *) {
    HDROP h = reinterpret_cast<HDROP>(wp);
    UINT n = DragQueryFileA(h, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < n; ++i) {
      char name[MAX_PATH];
      DragQueryFileA(h, i, name, sizeof name);
      names.push_back(name);
    }
    DragQueryPoint(h, &drop_pt);
    DragFinish(h);
    return true;
  });
  Source s(display_);
  ASSERT_NE(s.d, nullptr);
  // The layer's connection and the source's are not ordered: the window is
  // there once the server has carried out the layer's requests.
  ASSERT_TRUE(pump_until([&] { return (s.target = x_window_at(s.d, 150, 120)) != 0; }));
  // The window says it takes drops.
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char *data = nullptr;
  XGetWindowProperty(s.d, s.target, XInternAtom(s.d, "XdndAware", False), 0, 1, False, XA_ATOM, &type, &format, &count,
                     &after, &data);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(*reinterpret_cast<Atom *>(data), 5u);
  XFree(data);

  // Not accepting files yet: the source is told no, and a drop gives nothing.
  s.send(s.enter, 5L << 24, static_cast<long>(s.uri_list), 0, 0);
  s.send(s.position, 0, (150L << 16) | 120, CurrentTime, static_cast<long>(s.copy));
  EXPECT_TRUE(pump_until([&] {
    s.serve();
    return s.got_status;
  }));
  EXPECT_FALSE(s.accepted);
  s.send(s.drop, 0, CurrentTime, 0, 0);
  EXPECT_TRUE(pump_until([&] {
    s.serve();
    return s.got_finished;
  }));
  EXPECT_FALSE(s.finished_ok);
  EXPECT_TRUE(names.empty());

  DragAcceptFiles(w, TRUE);
  s.got_status = s.got_finished = false;
  s.offer = "# dropped\r\nfile:///tmp/one.txt\r\nfile://host/home/me/two%20words.bmp\r\nhttp://example/x\r\n";
  s.send(s.enter, 5L << 24, static_cast<long>(s.uri_list), 0, 0);
  s.send(s.position, 0, (150L << 16) | 120, CurrentTime, static_cast<long>(s.copy));
  EXPECT_TRUE(pump_until([&] {
    s.serve();
    return s.got_status;
  }));
  EXPECT_TRUE(s.accepted);
  s.send(s.drop, 0, CurrentTime, 0, 0);
  EXPECT_TRUE(pump_until([&] {
    s.serve();
    return s.got_finished && !names.empty();
  }));
  EXPECT_TRUE(s.finished_ok);
  EXPECT_EQ(names, (std::vector<std::string>{"/tmp/one.txt", "/home/me/two words.bmp"}));
  POINT client{150, 120};
  ScreenToClient(w, &client);
  EXPECT_EQ(drop_pt.x, client.x);
  EXPECT_EQ(drop_pt.y, client.y);
}
