// The CLIPBOARD selection of the X display, served by a thread with an X
// connection of its own: it owns the selection while this process's
// clipboard holds what it last published, answers other clients' requests
// for the text (TARGETS, UTF8_STRING, STRING, TEXT), and reads another
// owner's text when the UI thread asks. The window layer's connection is not
// touched, so no X connection is shared between threads. A server that
// goes away ends the thread, never the process. Transfers larger than one
// property (the INCR protocol) are not offered or read.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "platform/plat.h"
#include "platform/user/clipboard.h"

namespace plat::user {

namespace {

struct XClipboard {
  std::mutex lock;
  std::condition_variable done;
  int wake_fd = -1;
  Display *dpy = nullptr;  // used by the thread only, once started
  ::Window win = 0;
  Atom clipboard = 0, targets = 0, utf8 = 0, text_atom = 0, property = 0;
  // Guarded by lock.
  std::string text;         // what is published
  bool publish_pending = false;
  int publish_serial = 0;  // bumped per request
  int publish_done = 0;    // the last request the thread carried out
  bool owned = false;
  bool fetch_pending = false;
  int fetch_serial = 0;     // bumped per request, so a late answer is not taken for the next one
  int fetch_done = 0;       // serial of the last request answered
  bool fetch_ok = false;
  std::string fetched;
  bool dead = false;  // the server went away
};

XClipboard *g_clip = nullptr;  // made once, lives for the process

// How long the UI thread waits for the selection thread to claim the
// selection or for another client's text. Real time, not the layer's clock:
// the answers come through the X server, which may be slow under load; the
// bound only keeps a hung server or owner from hanging the caller.
constexpr std::chrono::seconds kAnswerWait{5};

std::string latin1_to_utf8(const unsigned char *p, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    if (p[i] < 0x80) {
      out += static_cast<char>(p[i]);
    } else {
      out += static_cast<char>(0xC0 | (p[i] >> 6));
      out += static_cast<char>(0x80 | (p[i] & 0x3F));
    }
  }
  return out;
}

std::string utf8_to_latin1(const std::string &s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) {
      uint32_t u = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F);
      out += u < 0x100 ? static_cast<char>(u) : '?';
      ++i;
    } else {
      out += '?';
      while (i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80) ++i;
    }
  }
  return out;
}

void answer_request(XClipboard &c, const XSelectionRequestEvent &req) {
  XSelectionEvent ev{};
  ev.type = SelectionNotify;
  ev.display = req.display;
  ev.requestor = req.requestor;
  ev.selection = req.selection;
  ev.target = req.target;
  ev.time = req.time;
  ev.property = None;
  Atom prop = req.property != None ? req.property : req.target;
  std::string text;
  {
    std::lock_guard<std::mutex> guard(c.lock);
    text = c.text;
  }
  if (req.selection == c.clipboard) {
    if (req.target == c.targets) {
      Atom list[] = {c.targets, c.utf8, XA_STRING, c.text_atom};
      XChangeProperty(c.dpy, req.requestor, prop, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char *>(list), 4);
      ev.property = prop;
    } else if (req.target == c.utf8 || req.target == c.text_atom || req.target == XA_STRING) {
      std::string data = req.target == XA_STRING ? utf8_to_latin1(text) : text;
      XChangeProperty(c.dpy, req.requestor, prop, req.target == XA_STRING ? XA_STRING : c.utf8, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char *>(data.data()), static_cast<int>(data.size()));
      ev.property = prop;
    }
  }
  XSendEvent(c.dpy, req.requestor, False, 0, reinterpret_cast<XEvent *>(&ev));
  XFlush(c.dpy);
}

// The server went away: nothing is owned any more, and whoever waits for an
// answer stops waiting.
void mark_dead(XClipboard &c) {
  {
    std::lock_guard<std::mutex> guard(c.lock);
    c.owned = false;
    c.dead = true;
  }
  c.done.notify_all();
}

// Xlib's exit handler for the thread's connection, run when the connection
// breaks inside an Xlib call (the server went away while the thread was
// talking to it). Returning leaves the process running; Xlib's later calls
// on the broken connection do nothing, and the thread ends at the top of its
// loop.
void connection_lost(Display *, void *clipboard) { mark_dead(*static_cast<XClipboard *>(clipboard)); }

void finish_fetch(XClipboard &c, int serial, bool ok, std::string text) {
  {
    std::lock_guard<std::mutex> guard(c.lock);
    if (serial != c.fetch_serial) return;
    c.fetch_done = serial;
    c.fetch_ok = ok;
    c.fetched = std::move(text);
  }
  c.done.notify_all();
}

void run(XClipboard &c) {
  int asking = 0;  // serial of the request in flight
  Atom asked_target = None;
  for (;;) {
    bool publish = false, fetch = false;
    int serial = 0, publish_serial = 0;
    {
      std::lock_guard<std::mutex> guard(c.lock);
      if (c.dead) return;
      publish = c.publish_pending;
      publish_serial = c.publish_serial;
      c.publish_pending = false;
      fetch = c.fetch_pending;
      c.fetch_pending = false;
      serial = c.fetch_serial;
    }
    if (publish) {
      XSetSelectionOwner(c.dpy, c.clipboard, c.win, CurrentTime);
      bool mine = XGetSelectionOwner(c.dpy, c.clipboard) == c.win;
      {
        std::lock_guard<std::mutex> guard(c.lock);
        c.owned = mine;
        c.publish_done = publish_serial;
      }
      c.done.notify_all();
    }
    if (fetch) {
      ::Window owner = XGetSelectionOwner(c.dpy, c.clipboard);
      if (owner == None) {
        finish_fetch(c, serial, false, "");
      } else if (owner == c.win) {
        std::string t;
        {
          std::lock_guard<std::mutex> guard(c.lock);
          t = c.text;
        }
        finish_fetch(c, serial, true, t);
      } else {
        asking = serial;
        asked_target = c.utf8;
        XConvertSelection(c.dpy, c.clipboard, c.utf8, c.property, c.win, CurrentTime);
      }
    }
    XFlush(c.dpy);
    while (XPending(c.dpy) > 0) {
      XEvent ev;
      XNextEvent(c.dpy, &ev);
      if (ev.type == SelectionRequest) {
        answer_request(c, ev.xselectionrequest);
      } else if (ev.type == SelectionClear && ev.xselectionclear.selection == c.clipboard) {
        std::lock_guard<std::mutex> guard(c.lock);
        c.owned = false;
      } else if (ev.type == SelectionNotify && ev.xselection.selection == c.clipboard && asking != 0) {
        if (ev.xselection.property == None) {
          // No UTF-8 from this owner: ask once more for Latin-1.
          if (asked_target == c.utf8) {
            asked_target = XA_STRING;
            XConvertSelection(c.dpy, c.clipboard, XA_STRING, c.property, c.win, CurrentTime);
          } else {
            finish_fetch(c, asking, false, "");
            asking = 0;
          }
          continue;
        }
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        bool ok = XGetWindowProperty(c.dpy, c.win, c.property, 0, 1 << 20, True, AnyPropertyType, &type, &format,
                                     &count, &after, &data) == Success &&
                  format == 8 && (type == c.utf8 || type == XA_STRING);
        std::string text;
        if (ok && data != nullptr)
          text = type == XA_STRING ? latin1_to_utf8(data, count) : std::string(reinterpret_cast<char *>(data), count);
        if (data != nullptr) XFree(data);
        finish_fetch(c, asking, ok, text);
        asking = 0;
      }
    }
    pollfd fds[2] = {{ConnectionNumber(c.dpy), POLLIN, 0}, {c.wake_fd, POLLIN, 0}};
    if (poll(fds, 2, -1) > 0 && (fds[1].revents & POLLIN)) {
      uint64_t v;
      ssize_t n = read(c.wake_fd, &v, sizeof v);
      (void)n;
    }
    // A server that went away ends the thread quietly, whether the thread
    // finds out here, waiting, or inside an Xlib call (connection_lost).
    char byte;
    if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) ||
        ((fds[0].revents & POLLIN) && recv(fds[0].fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0)) {
      mark_dead(c);
      return;
    }
  }
}

XClipboard *start() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (std::strcmp(plat_screen_kind(), "x11") != 0) return;
    Display *dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) return;
    auto *c = new XClipboard();  // owner: the process (the thread runs until exit)
    XSetIOErrorExitHandler(dpy, connection_lost, c);
    c->dpy = dpy;
    c->win = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    c->clipboard = XInternAtom(dpy, "CLIPBOARD", False);
    c->targets = XInternAtom(dpy, "TARGETS", False);
    c->utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    c->text_atom = XInternAtom(dpy, "TEXT", False);
    c->property = XInternAtom(dpy, "PLATFORM_CLIPBOARD", False);
    c->wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    g_clip = c;  // before the thread runs: a broken connection asks for it
    std::thread(run, std::ref(*c)).detach();
  });
  return g_clip;
}

void poke(XClipboard &c) {
  uint64_t one = 1;
  ssize_t n = write(c.wake_fd, &one, sizeof one);
  (void)n;
}

}  // namespace

bool x11_clipboard_present() { return start() != nullptr; }

void x11_clipboard_publish(const std::string &utf8) {
  XClipboard *c = start();
  if (c == nullptr) return;
  std::unique_lock<std::mutex> guard(c->lock);
  if (c->dead) return;
  c->text = utf8;
  c->publish_pending = true;
  int serial = ++c->publish_serial;
  guard.unlock();
  poke(*c);
  guard.lock();
  // Waits until the selection is claimed, so that other clients asking
  // right after find this process its owner.
  c->done.wait_for(guard, kAnswerWait, [&] { return c->publish_done >= serial || c->dead; });
}

bool x11_clipboard_connection(const void *display) {
  // g_clip is set once, after its connection is made, and never changes.
  return g_clip != nullptr && display != nullptr && g_clip->dpy == display;
}

bool x11_clipboard_owned() {
  XClipboard *c = start();
  if (c == nullptr) return false;
  std::lock_guard<std::mutex> guard(c->lock);
  return c->owned;
}

bool x11_clipboard_fetch(std::string *utf8) {
  XClipboard *c = start();
  if (c == nullptr) return false;
  std::unique_lock<std::mutex> guard(c->lock);
  if (c->dead) return false;
  int serial = ++c->fetch_serial;
  c->fetch_pending = true;
  guard.unlock();
  poke(*c);
  guard.lock();
  bool answered = c->done.wait_for(guard, kAnswerWait, [&] { return c->fetch_done == serial || c->dead; });
  if (!answered || c->fetch_done != serial || !c->fetch_ok) return false;
  *utf8 = c->fetched;
  return true;
}

}  // namespace plat::user
