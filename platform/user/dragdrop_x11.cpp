// Files dropped from other X applications: the receiving side of the X
// drag-and-drop protocol (XDND, version 5) on the X windows of top-level
// windows. While a drag passes over a window the source is told whether a
// window there accepts files; at the drop the "text/uri-list" of the source
// is read, its file: URIs become paths in the ANSI code page, the target
// gets WM_DROPFILES as from the shell, and the source is told the drop is
// finished. Events arrive on the window layer's X connection and thread
// (screen_x11.cpp passes them here).
#include "platform/user/dragdrop_x11.h"

#include <X11/Xatom.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/user/clipboard.h"
#include "platform/user/dragdrop.h"

namespace plat::user {

namespace {

struct Atoms {
  Atom aware = 0, enter = 0, position = 0, status = 0, leave = 0, drop = 0, finished = 0;
  Atom selection = 0, copy = 0, uri_list = 0, property = 0;
};

Atoms g_atoms;

// The drag in progress: one at a time.
struct DragState {
  ::Window source = 0;
  ::Window target_xid = 0;  // our X window the drag is over
  bool uri_list = false;    // the source offers text/uri-list
  HWND target = nullptr;    // the window that would take the files
  POINT at{0, 0};           // screen position of the last XdndPosition
  bool waiting = false;     // asked for the data after XdndDrop
};

DragState g_drag;

void init_atoms(Display *dpy) {
  if (g_atoms.aware != 0) return;
  g_atoms.aware = XInternAtom(dpy, "XdndAware", False);
  g_atoms.enter = XInternAtom(dpy, "XdndEnter", False);
  g_atoms.position = XInternAtom(dpy, "XdndPosition", False);
  g_atoms.status = XInternAtom(dpy, "XdndStatus", False);
  g_atoms.leave = XInternAtom(dpy, "XdndLeave", False);
  g_atoms.drop = XInternAtom(dpy, "XdndDrop", False);
  g_atoms.finished = XInternAtom(dpy, "XdndFinished", False);
  g_atoms.selection = XInternAtom(dpy, "XdndSelection", False);
  g_atoms.copy = XInternAtom(dpy, "XdndActionCopy", False);
  g_atoms.uri_list = XInternAtom(dpy, "text/uri-list", False);
  g_atoms.property = XInternAtom(dpy, "PLATFORM_DROP", False);
}

void send_to_source(Display *dpy, Atom type, long l1, long l2, long l3, long l4) {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.display = dpy;
  ev.xclient.window = g_drag.source;
  ev.xclient.message_type = type;
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(g_drag.target_xid);
  ev.xclient.data.l[1] = l1;
  ev.xclient.data.l[2] = l2;
  ev.xclient.data.l[3] = l3;
  ev.xclient.data.l[4] = l4;
  XSendEvent(dpy, g_drag.source, False, NoEventMask, &ev);
  XFlush(dpy);
}

void finish(Display *dpy, bool ok) {
  send_to_source(dpy, g_atoms.finished, ok ? 1 : 0, ok ? static_cast<long>(g_atoms.copy) : 0, 0, 0);
  g_drag = DragState{};
}

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The local paths of the file: URIs of a uri-list.
std::vector<std::string> paths_of(const std::string &list) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < list.size()) {
    size_t end = list.find('\n', at);
    if (end == std::string::npos) end = list.size();
    std::string line = list.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#' || line.compare(0, 5, "file:") != 0) continue;
    std::string rest = line.substr(5);
    // file:///path or file://host/path: the path starts at the first '/'
    // after the authority.
    if (rest.compare(0, 2, "//") == 0) {
      size_t slash = rest.find('/', 2);
      if (slash == std::string::npos) continue;
      rest = rest.substr(slash);
    }
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
      if (rest[i] == '%' && i + 2 < rest.size() && hex(rest[i + 1]) >= 0 && hex(rest[i + 2]) >= 0) {
        path += static_cast<char>(hex(rest[i + 1]) * 16 + hex(rest[i + 2]));
        i += 2;
      } else {
        path += rest[i];
      }
    }
    if (!path.empty()) out.push_back(utf8_to_ansi(path));
  }
  return out;
}

void on_data(Display *dpy, const XSelectionEvent &ev) {
  bool ok = false;
  if (ev.property != None) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(dpy, ev.requestor, ev.property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count,
                           &after, &data) == Success &&
        format == 8 && data != nullptr) {
      std::vector<std::string> files = paths_of(std::string(reinterpret_cast<char *>(data), count));
      ok = !files.empty() && IsWindow(g_drag.target) && post_drop(g_drag.target, g_drag.at, files);
    }
    if (data != nullptr) XFree(data);
  }
  finish(dpy, ok);
}

}  // namespace

void xdnd_window_created(Display *dpy, ::Window xid) {
  init_atoms(dpy);
  Atom version = 5;
  XChangeProperty(dpy, xid, g_atoms.aware, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char *>(&version), 1);
}

bool xdnd_event(Display *dpy, XEvent &ev) {
  init_atoms(dpy);
  if (ev.type == SelectionNotify) {
    if (!g_drag.waiting || ev.xselection.selection != g_atoms.selection) return false;
    on_data(dpy, ev.xselection);
    return true;
  }
  if (ev.type != ClientMessage || ev.xclient.format != 32) return false;
  const XClientMessageEvent &m = ev.xclient;
  Atom type = m.message_type;
  if (type == g_atoms.enter) {
    g_drag = DragState{};
    g_drag.source = static_cast<::Window>(m.data.l[0]);
    g_drag.target_xid = m.window;
    if (m.data.l[1] & 1) {
      // More than three types: they are in the source's XdndTypeList.
      Atom list_atom = XInternAtom(dpy, "XdndTypeList", False);
      Atom actual = None;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char *data = nullptr;
      if (XGetWindowProperty(dpy, g_drag.source, list_atom, 0, 256, False, XA_ATOM, &actual, &format, &count, &after,
                             &data) == Success &&
          data != nullptr) {
        const auto *atoms = reinterpret_cast<const Atom *>(data);
        for (unsigned long i = 0; i < count; ++i) g_drag.uri_list |= atoms[i] == g_atoms.uri_list;
      }
      if (data != nullptr) XFree(data);
    }
    for (int i = 2; i <= 4; ++i) g_drag.uri_list |= static_cast<Atom>(m.data.l[i]) == g_atoms.uri_list;
    return true;
  }
  if (type == g_atoms.position) {
    if (g_drag.source != static_cast<::Window>(m.data.l[0])) return true;
    g_drag.target_xid = m.window;
    g_drag.at = POINT{static_cast<int>((m.data.l[2] >> 16) & 0xffff), static_cast<int>(m.data.l[2] & 0xffff)};
    g_drag.target = g_drag.uri_list ? drop_target_at(g_drag.at) : nullptr;
    bool accept = g_drag.target != nullptr;
    // Positions keep coming (bit 1): the answer depends on the window under
    // the pointer.
    send_to_source(dpy, g_atoms.status, accept ? 3 : 2, 0, 0, accept ? static_cast<long>(g_atoms.copy) : 0);
    return true;
  }
  if (type == g_atoms.leave) {
    g_drag = DragState{};
    return true;
  }
  if (type == g_atoms.drop) {
    if (g_drag.source != static_cast<::Window>(m.data.l[0])) return true;
    if (g_drag.target == nullptr) {
      finish(dpy, false);
      return true;
    }
    g_drag.waiting = true;
    XConvertSelection(dpy, g_atoms.selection, g_atoms.uri_list, g_atoms.property, g_drag.target_xid,
                      static_cast<Time>(m.data.l[2]));
    XFlush(dpy);
    return true;
  }
  return false;
}

}  // namespace plat::user
