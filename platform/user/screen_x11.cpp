// The X11 screen: every top-level window is an undecorated X window (its
// frame is drawn by this layer) painted from its surface with XPutImage. X
// events become hardware input (pointer, buttons, wheel, keys mapped from
// keysyms to virtual keys; the server's auto-repeat as repeated presses),
// re-presented pixels (expose), activation (focus in) and the window
// manager's close request (WM_SYSCOMMAND SC_CLOSE, or WM_CLOSE for a window
// without a system menu); files dragged from other
// applications go to dragdrop_x11.cpp. The message loop waits on the X
// connection and the queue's wake descriptor at once, with the next timer as
// timeout.
//
// Under a window manager the windows are its clients as the desktop's
// conventions (ICCCM, EWMH) ask: they carry their class, process, title in
// UTF-8, owner and size hints; a move or resize the manager makes is read
// back as the window's own (SetWindowPos); minimising iconifies through a
// manager that announces itself, and its restore maps the window back as
// SC_RESTORE. Menus and other caption-less pop-ups bypass the manager.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/internal/dcbridge.h"
#include "platform/user/clipboard.h"
#include "platform/user/dragdrop_x11.h"
#include "platform/user/user.h"

namespace plat::user {

struct ScreenWindow {
  ::Window xid = 0;
  bool mapped = false;    // shown by the layer
  bool viewable = false;  // mapped as the server last said
  bool iconic = false;    // iconified through the window manager
  bool reparented = false;  // inside a window manager's frame
  // The place and size the server has (or was last asked for), screen
  // coordinates; and the request number of the layer's last change of it:
  // a configure event from before describes a geometry since replaced.
  RECT known{0, 0, 0, 0};
  unsigned long configure_request = 0;
  // The places and sizes the layer asked for that the server has not
  // reported yet, oldest first. A window manager carries out the requests
  // of the windows it manages (or is about to) in its own time, so the
  // report of an earlier one can come after the layer's last request and
  // its serial does not tell it apart: its geometry does.
  std::vector<RECT> requested;
};

namespace {

Display *g_dpy = nullptr;
int g_screen = 0;
::Window g_root = 0;
Visual *g_visual = nullptr;
int g_depth = 0;
GC g_gc = nullptr;
Atom g_wm_protocols = 0, g_wm_delete = 0, g_motif_hints = 0;
Atom g_net_wm_pid = 0, g_net_wm_name = 0, g_net_wm_icon_name = 0, g_utf8_string = 0, g_net_supporting = 0,
     g_wm_state = 0;
// The server tells apart a held key's repeats from presses.
Bool g_detectable_repeat = False;
std::map<::Window, HWND> g_windows;
::Cursor g_cursor = 0;
::Window g_grab = 0;
// The request number of the layer's last focus change: focus events the
// server sent before it describe a focus the layer has moved on from since.
unsigned long g_focus_request = 0;
// The window activated before a window manager had mapped it: it takes the
// focus when mapped, unless another was activated since.
::Window g_focus_on_map = 0;

int ignore_errors(Display *, XErrorEvent *) { return 0; }

// A broken connection (the server went away) is reported to the
// process-wide handler, then to the connection's own exit handler. Xlib's
// default report ends the process at once, before the exit handler runs;
// this one reports and returns, so each connection's exit handler decides:
// Xlib's default (the process ends) for every connection but the clipboard
// thread's, which only ends that thread and is not reported.
int report_broken_connection(Display *dpy) {
  if (!x11_clipboard_connection(dpy))
    std::fprintf(stderr, "X connection to %s broken (explicit kill or server shutdown).\n", DisplayString(dpy));
  return 0;
}

bool open() {
  g_dpy = XOpenDisplay(nullptr);
  if (g_dpy == nullptr) return false;
  // A write to a server that has gone away would end the process by
  // SIGPIPE before Xlib could report the broken connection; ignored, the
  // write fails and the report above runs. A program's own handler stays.
  struct sigaction pipe_action = {};
  if (sigaction(SIGPIPE, nullptr, &pipe_action) == 0 && pipe_action.sa_handler == SIG_DFL) signal(SIGPIPE, SIG_IGN);
  XSetIOErrorHandler(report_broken_connection);
  XSetErrorHandler(ignore_errors);
  g_screen = DefaultScreen(g_dpy);
  g_root = RootWindow(g_dpy, g_screen);
  g_visual = DefaultVisual(g_dpy, g_screen);
  g_depth = DefaultDepth(g_dpy, g_screen);
  g_gc = XCreateGC(g_dpy, g_root, 0, nullptr);
  g_wm_protocols = XInternAtom(g_dpy, "WM_PROTOCOLS", False);
  g_wm_delete = XInternAtom(g_dpy, "WM_DELETE_WINDOW", False);
  g_motif_hints = XInternAtom(g_dpy, "_MOTIF_WM_HINTS", False);
  g_net_wm_pid = XInternAtom(g_dpy, "_NET_WM_PID", False);
  g_net_wm_name = XInternAtom(g_dpy, "_NET_WM_NAME", False);
  g_net_wm_icon_name = XInternAtom(g_dpy, "_NET_WM_ICON_NAME", False);
  g_utf8_string = XInternAtom(g_dpy, "UTF8_STRING", False);
  g_net_supporting = XInternAtom(g_dpy, "_NET_SUPPORTING_WM_CHECK", False);
  g_wm_state = XInternAtom(g_dpy, "WM_STATE", False);
  // A held key then comes as presses and one release, not release-press
  // pairs that read as the key let go and pressed again.
  XkbSetDetectableAutoRepeat(g_dpy, True, &g_detectable_repeat);
  return true;
}

// The one window property of type `type` and format 32 of `xid`: its first
// value, or 0 when it has none.
unsigned long property_word(::Window xid, Atom name, Atom type) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char *data = nullptr;
  unsigned long value = 0;
  if (XGetWindowProperty(g_dpy, xid, name, 0, 1, False, type, &actual, &format, &count, &after, &data) == Success &&
      actual == type && format == 32 && count == 1 && data != nullptr)
    value = *reinterpret_cast<unsigned long *>(data);
  if (data != nullptr) XFree(data);
  return value;
}

// Whether a window manager runs that announces itself: the root names a
// window that names itself (a stale name left by one that ended does not).
// Asked where it matters (minimising), as one may start or end at any time.
bool manager_announced() {
  const unsigned long check = property_word(g_root, g_net_supporting, XA_WINDOW);
  return check != 0 && property_word(check, g_net_supporting, XA_WINDOW) == check;
}

// The program's name (its file name without the folder).
std::string program_name() {
  const char *name = program_invocation_short_name;
  return name != nullptr && *name != '\0' ? name : "program";
}

// The window's title, converted from the ANSI code page: _NET_WM_NAME in
// UTF-8, and WM_NAME in Latin-1 when every character has a Latin-1 byte,
// else in UTF-8 too (the byte string of the code page means nothing to
// other programs). Characters the code page cannot convert are marked.
void put_title(::Window xid, const std::string &ansi) {
  const std::string utf8 = ansi_to_utf8(ansi, 0xFFFD);
  std::string latin1;
  bool fits = true;
  for (size_t i = 0; i < utf8.size() && fits;) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      latin1 += static_cast<char>(c);
      ++i;
    } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
      latin1 += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
      i += 2;
    } else {
      fits = false;
    }
  }
  const auto *u = reinterpret_cast<const unsigned char *>(utf8.data());
  const int n = static_cast<int>(utf8.size());
  for (Atom name : {g_net_wm_name, g_net_wm_icon_name})
    XChangeProperty(g_dpy, xid, name, g_utf8_string, 8, PropModeReplace, u, n);
  for (Atom name : {static_cast<Atom>(XA_WM_NAME), static_cast<Atom>(XA_WM_ICON_NAME)}) {
    if (fits)
      XChangeProperty(g_dpy, xid, name, XA_STRING, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char *>(latin1.data()), static_cast<int>(latin1.size()));
    else
      XChangeProperty(g_dpy, xid, name, g_utf8_string, 8, PropModeReplace, u, n);
  }
}

// The size hints: where the window is and how large. No fixed size is
// claimed for a window without a sizing frame: a desktop that sizes windows
// itself (a tiling manager, the user through it) still may, and the window
// is laid out for what it gets.
void put_size_hints(Window *top) {
  const RECT &r = top->window_rect;
  XSizeHints sh{};
  sh.flags = USPosition | USSize | PPosition | PSize;
  sh.x = r.left;
  sh.y = r.top;
  sh.width = std::max(1, static_cast<int>(r.right - r.left));
  sh.height = std::max(1, static_cast<int>(r.bottom - r.top));
  XSetWMNormalHints(g_dpy, top->screen->xid, &sh);
}

// Pop-ups without a caption (menus, drop-down lists, tool tips) are placed
// and stacked by the layer alone, never framed or moved by a manager.
bool bypasses_manager(const Window *top) {
  return (top->style & WS_POPUP) && (top->style & WS_CAPTION) != WS_CAPTION;
}

void size(int *w, int *h) {
  *w = DisplayWidth(g_dpy, g_screen);
  *h = DisplayHeight(g_dpy, g_screen);
}

int clamp_size(LONG v) { return v > 0 ? static_cast<int>(v) : 1; }

void window_created(Window *top) {
  XSetWindowAttributes a{};
  a.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                 PointerMotionMask | FocusChangeMask | StructureNotifyMask;
  a.background_pixmap = None;
  a.bit_gravity = NorthWestGravity;
  a.override_redirect = bypasses_manager(top) ? True : False;
  const RECT &r = top->window_rect;
  ::Window xid = XCreateWindow(g_dpy, g_root, r.left, r.top, clamp_size(r.right - r.left), clamp_size(r.bottom - r.top),
                               0, CopyFromParent, InputOutput, CopyFromParent,
                               CWEventMask | CWBackPixmap | CWBitGravity | CWOverrideRedirect, &a);
  // No decorations from the window manager: the frame is ours.
  long hints[5] = {2, 0, 0, 0, 0};  // flags: decorations; decorations: none
  XChangeProperty(g_dpy, xid, g_motif_hints, g_motif_hints, 32, PropModeReplace,
                  reinterpret_cast<unsigned char *>(hints), 5);
  XSetWMProtocols(g_dpy, xid, &g_wm_delete, 1);
  xdnd_window_created(g_dpy, xid);
  std::string name = program_name(), cls = name;
  cls[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(cls[0])));
  XClassHint class_hint{name.data(), cls.data()};
  XSetClassHint(g_dpy, xid, &class_hint);
  // The process id means something only with the machine it runs on.
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) == 0) {
    XTextProperty machine{reinterpret_cast<unsigned char *>(host), XA_STRING, 8, std::strlen(host)};
    XSetWMClientMachine(g_dpy, xid, &machine);
  }
  const long pid = static_cast<long>(getpid());
  XChangeProperty(g_dpy, xid, g_net_wm_pid, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char *>(&pid), 1);
  XWMHints wm_hints{};
  wm_hints.flags = InputHint | StateHint;
  wm_hints.input = True;
  wm_hints.initial_state = NormalState;
  XSetWMHints(g_dpy, xid, &wm_hints);
  // An owned window (a dialog box of its main window) is its owner's
  // transient: kept above it, iconified with it, listed once.
  Window *owner = top->owner != nullptr ? top_level_of(top->owner) : nullptr;
  if (owner != nullptr && owner->screen != nullptr) XSetTransientForHint(g_dpy, xid, owner->screen->xid);
  put_title(xid, top->text);
  if (g_cursor != 0) XDefineCursor(g_dpy, xid, g_cursor);
  auto *sw = new ScreenWindow();  // owner: the window record, freed by window_destroyed
  sw->xid = xid;
  sw->known = r;
  top->screen = sw;
  put_size_hints(top);
  g_windows[xid] = top->handle;
}

void window_destroyed(Window *top) {
  if (top->screen == nullptr) return;
  g_windows.erase(top->screen->xid);
  if (g_focus_on_map == top->screen->xid) g_focus_on_map = 0;
  if (g_grab == top->screen->xid) {
    XUngrabPointer(g_dpy, CurrentTime);
    g_grab = 0;
  }
  XDestroyWindow(g_dpy, top->screen->xid);
  XFlush(g_dpy);
  delete top->screen;
  top->screen = nullptr;
}

// The window manager's state of a window of ours (WM_STATE: 1 normal, 3
// iconic), 0 when it keeps none.
unsigned long manager_state(::Window xid) { return property_word(xid, g_wm_state, g_wm_state); }

void window_geometry(Window *top) {
  ScreenWindow *sw = top->screen;
  if (sw == nullptr) return;
  if ((top->style & WS_MINIMIZE) && !bypasses_manager(top) && (sw->iconic || manager_announced())) {
    // The manager shows the iconic window (a task bar, an icon); the X
    // window keeps the size it is restored to.
    if (sw->mapped && !sw->iconic) XIconifyWindow(g_dpy, sw->xid, g_screen);
    sw->iconic = true;
    XFlush(g_dpy);
    return;
  }
  if (sw->iconic && !(top->style & WS_MINIMIZE)) {
    // Restored by the layer: mapping an iconic window asks the manager to
    // show it normally again.
    sw->iconic = false;
    if (sw->mapped) XMapRaised(g_dpy, sw->xid);
  }
  put_size_hints(top);
  const RECT &r = top->window_rect;
  if (!EqualRect(&r, &sw->known)) {
    sw->known = r;
    sw->configure_request = NextRequest(g_dpy);
    const int w = clamp_size(r.right - r.left), h = clamp_size(r.bottom - r.top);
    // Requests a manager dropped are never reported: only the latest few
    // are remembered.
    constexpr size_t kRemembered = 16;
    if (sw->requested.size() == kRemembered) sw->requested.erase(sw->requested.begin());
    sw->requested.push_back(RECT{r.left, r.top, r.left + w, r.top + h});
    XMoveResizeWindow(g_dpy, sw->xid, r.left, r.top, static_cast<unsigned>(w), static_cast<unsigned>(h));
  }
  // Other clients (a manager placing the window) see it now, not at the
  // program's next wait.
  XFlush(g_dpy);
}

void present(Window *top) {
  Surface *s = top->surface.get();
  if (top->screen == nullptr || s == nullptr || s->width <= 0 || s->height <= 0) return;
  if (top->screen->mapped) {
    XImage *img = XCreateImage(g_dpy, g_visual, static_cast<unsigned>(g_depth), ZPixmap, 0,
                               reinterpret_cast<char *>(s->pixels.data()), static_cast<unsigned>(s->width),
                               static_cast<unsigned>(s->height), 32, s->width * 4);
    if (img != nullptr) {
      for (const RECT &r : s->damage.rects()) {
        int x = std::max(0, static_cast<int>(r.left)), y = std::max(0, static_cast<int>(r.top));
        int w = std::min(s->width, static_cast<int>(r.right)) - x, h = std::min(s->height, static_cast<int>(r.bottom)) - y;
        if (w > 0 && h > 0) XPutImage(g_dpy, top->screen->xid, g_gc, img, x, y, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
      }
      img->data = nullptr;  // the pixels belong to the surface
      XDestroyImage(img);
    }
    XFlush(g_dpy);
  }
  s->damage.clear();
}

void window_shown(Window *top, bool shown) {
  ScreenWindow *sw = top->screen;
  if (sw == nullptr) return;
  sw->mapped = shown;
  if (g_focus_on_map == sw->xid) g_focus_on_map = 0;
  if (shown) {
    // Shown minimised: the manager is asked to show it iconic from the start.
    const bool iconic = (top->style & WS_MINIMIZE) && !bypasses_manager(top) && manager_announced();
    XWMHints wm_hints{};
    wm_hints.flags = InputHint | StateHint;
    wm_hints.input = True;
    wm_hints.initial_state = iconic ? IconicState : NormalState;
    XSetWMHints(g_dpy, sw->xid, &wm_hints);
    sw->iconic = iconic;
    if (!iconic) window_geometry(top);
    XMapRaised(g_dpy, sw->xid);
    // Its pixels go to the server when the message loop next finds nothing
    // to do, after the window's first paint rather than before it.
    if (top->surface) top->surface->add_damage(RECT{0, 0, top->surface->width, top->surface->height});
  } else {
    // Withdrawn, so that a manager forgets an iconic window too (unmapping
    // alone leaves it iconic on the manager's list).
    XWithdrawWindow(g_dpy, sw->xid, g_screen);
    sw->iconic = false;
  }
  XFlush(g_dpy);
}

void window_restacked() {
  // Windows in a manager's frame are not the root's children: the manager
  // stacks them, asked to raise the topmost; the rest are stacked here.
  std::vector<::Window> order;
  bool first = true;
  for (Window *t : top_levels()) {
    if (t->screen == nullptr) continue;
    if (!t->screen->reparented) order.push_back(t->screen->xid);
    else if (first && t->screen->mapped) XRaiseWindow(g_dpy, t->screen->xid);
    first = false;
  }
  if (!order.empty()) XRestackWindows(g_dpy, order.data(), static_cast<int>(order.size()));
}

void activate(Window *top) {
  g_focus_on_map = 0;
  if (top == nullptr || top->screen == nullptr || !top->screen->mapped || top->screen->iconic) return;
  ScreenWindow *sw = top->screen;
  g_focus_request = NextRequest(g_dpy);
  if (!sw->viewable && !bypasses_manager(top) && manager_announced()) {
    // The manager maps it when it has framed it; the focus follows then
    // (the server refuses it for a window not yet shown).
    g_focus_on_map = sw->xid;
    return;
  }
  XSetInputFocus(g_dpy, sw->xid, RevertToParent, CurrentTime);
}

void capture(Window *w) {
  Window *top = w != nullptr ? top_level_of(w) : nullptr;
  if (top != nullptr && top->screen != nullptr && top->screen->mapped) {
    XGrabPointer(g_dpy, top->screen->xid, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                 GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    g_grab = top->screen->xid;
  } else if (g_grab != 0) {
    XUngrabPointer(g_dpy, CurrentTime);
    g_grab = 0;
  }
}

// Standard cursor ids (IDC_ARROW ...) and the X font cursors that show them.
struct CursorRow {
  uintptr_t id;
  unsigned shape;
};

constexpr CursorRow kCursors[] = {
    {32512, XC_left_ptr},          {32513, XC_xterm},           {32514, XC_watch},
    {32515, XC_crosshair},         {32516, XC_sb_up_arrow},     {32642, XC_bottom_right_corner},
    {32643, XC_bottom_left_corner}, {32644, XC_sb_h_double_arrow}, {32645, XC_sb_v_double_arrow},
    {32646, XC_fleur},             {32648, XC_X_cursor},        {32650, XC_watch},
    {32649, XC_hand2},
};

void set_cursor(HCURSOR cursor) {
  uintptr_t id = cursor != nullptr ? plat::gdi_standard_cursor_id(cursor) : 0;
  unsigned shape = XC_left_ptr;
  for (const CursorRow &r : kCursors)
    if (r.id == id) shape = r.shape;
  ::Cursor c = XCreateFontCursor(g_dpy, shape);
  for (auto &entry : g_windows) XDefineCursor(g_dpy, entry.first, c);
  if (g_cursor != 0) XFreeCursor(g_dpy, g_cursor);
  g_cursor = c;
  XFlush(g_dpy);
}

void warp_pointer(POINT pt) {
  XWarpPointer(g_dpy, None, g_root, 0, 0, 0, 0, pt.x, pt.y);
  XFlush(g_dpy);
}

void set_title(Window *top) {
  if (top->screen == nullptr) return;
  put_title(top->screen->xid, top->text);
  // Looking for messages no longer flushes: other clients see the new name
  // now, not at the program's next wait.
  XFlush(g_dpy);
}

struct KeyRow {
  KeySym sym;
  UINT vk;
};

constexpr KeyRow kKeys[] = {
    {XK_Return, VK_RETURN},       {XK_KP_Enter, VK_RETURN},   {XK_Escape, VK_ESCAPE},    {XK_BackSpace, VK_BACK},
    {XK_Tab, VK_TAB},             {XK_ISO_Left_Tab, VK_TAB},  {XK_space, VK_SPACE},      {XK_Shift_L, VK_SHIFT},
    {XK_Shift_R, VK_SHIFT},       {XK_Control_L, VK_CONTROL}, {XK_Control_R, VK_CONTROL}, {XK_Alt_L, VK_MENU},
    {XK_Alt_R, VK_MENU},          {XK_Meta_L, VK_MENU},       {XK_Caps_Lock, VK_CAPITAL}, {XK_Num_Lock, VK_NUMLOCK},
    {XK_Scroll_Lock, VK_SCROLL},  {XK_Pause, VK_PAUSE},       {XK_Left, VK_LEFT},        {XK_Right, VK_RIGHT},
    {XK_Up, VK_UP},               {XK_Down, VK_DOWN},         {XK_Home, VK_HOME},        {XK_End, VK_END},
    {XK_Prior, VK_PRIOR},         {XK_Next, VK_NEXT},         {XK_Insert, VK_INSERT},    {XK_Delete, VK_DELETE},
    {XK_KP_Multiply, VK_MULTIPLY}, {XK_KP_Add, VK_ADD},       {XK_KP_Subtract, VK_SUBTRACT}, {XK_KP_Decimal, VK_DECIMAL},
    {XK_KP_Divide, VK_DIVIDE},    {XK_minus, VK_OEM_MINUS},   {XK_equal, VK_OEM_PLUS},   {XK_bracketleft, VK_OEM_4},
    {XK_bracketright, VK_OEM_6},  {XK_backslash, VK_OEM_5},   {XK_semicolon, VK_OEM_1},  {XK_apostrophe, VK_OEM_7},
    {XK_grave, VK_OEM_3},         {XK_comma, VK_OEM_COMMA},   {XK_period, VK_OEM_PERIOD}, {XK_slash, VK_OEM_2},
    {XK_Menu, VK_APPS},           {XK_Print, VK_SNAPSHOT},
};

UINT vk_of(KeySym sym) {
  if (sym >= XK_a && sym <= XK_z) return static_cast<UINT>('A' + (sym - XK_a));
  if (sym >= XK_A && sym <= XK_Z) return static_cast<UINT>('A' + (sym - XK_A));
  if (sym >= XK_0 && sym <= XK_9) return static_cast<UINT>('0' + (sym - XK_0));
  if (sym >= XK_F1 && sym <= XK_F24) return static_cast<UINT>(VK_F1 + (sym - XK_F1));
  if (sym >= XK_KP_0 && sym <= XK_KP_9) return static_cast<UINT>(VK_NUMPAD0 + (sym - XK_KP_0));
  for (const KeyRow &r : kKeys)
    if (r.sym == sym) return r.vk;
  return 0;
}

HWND hwnd_of(::Window xid) {
  auto it = g_windows.find(xid);
  return it != g_windows.end() ? it->second : nullptr;
}

// The live top-level window of an X window of ours; null for one that is
// gone (events for it may still be on their way).
Window *top_of(::Window xid) {
  Window *w = win_from_handle(hwnd_of(xid));
  return w != nullptr && w->screen != nullptr && w->screen->xid == xid ? w : nullptr;
}

// Whether a configure report describes a request of the layer's that a
// later one has replaced (taken as the window's own, it would size the
// window back, and a window shown meanwhile would be laid out and painted
// for a size it no longer has). A report of the latest request, or of one
// before it, forgets the requests up to it. The place of a report from
// inside a manager's frame is read when it is handled, not from the report:
// then the size alone is compared.
bool reports_earlier_request(ScreenWindow *sw, int x, int y, int width, int height, bool place_reported) {
  auto &list = sw->requested;
  for (size_t i = 0; i < list.size(); ++i) {
    const RECT &q = list[i];
    if (q.right - q.left != width || q.bottom - q.top != height) continue;
    if (place_reported && (q.left != x || q.top != y)) continue;
    const bool latest = i + 1 == list.size();
    list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    return !latest;
  }
  return false;
}

// A move or resize from outside (the window manager, the user through it,
// another client) becomes the window's own, so it is laid out and repainted
// for its new size; one the layer asked for is already its own.
void configured(const XConfigureEvent &ev) {
  Window *top = top_of(ev.window);
  if (top == nullptr) return;
  ScreenWindow *sw = top->screen;
  if (ev.serial < sw->configure_request) return;
  int x = ev.x, y = ev.y;
  if (!ev.send_event && sw->reparented) {
    // Real events give the place in the manager's frame; the manager's own
    // (sent) ones, the place on the screen.
    ::Window child;
    if (!XTranslateCoordinates(g_dpy, sw->xid, g_root, 0, 0, &x, &y, &child)) return;
  }
  if (reports_earlier_request(sw, x, y, ev.width, ev.height, ev.send_event || !sw->reparented)) return;
  sw->known = RECT{x, y, x + ev.width, y + ev.height};
  if (top->style & WS_MINIMIZE) return;  // the iconic window's place is the layer's
  // An empty window is one pixel wide on the server.
  const RECT &r = top->window_rect;
  if (x == r.left && y == r.top && ev.width == clamp_size(r.right - r.left) && ev.height == clamp_size(r.bottom - r.top))
    return;
  SetWindowPos(top->handle, nullptr, x, y, ev.width, ev.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void mapped(const XMapEvent &ev) {
  Window *top = top_of(ev.window);
  if (top == nullptr) return;
  ScreenWindow *sw = top->screen;
  sw->viewable = true;
  if (g_focus_on_map == sw->xid && sw->mapped) {
    g_focus_on_map = 0;
    g_focus_request = NextRequest(g_dpy);
    XSetInputFocus(g_dpy, sw->xid, RevertToParent, CurrentTime);
  }
  if (sw->iconic) {
    // The manager restored it (a task bar, the user): a restore, as the
    // task bar asks for one. When the manager iconified it and showed it
    // again before the program ran the minimise the iconifying posted (the
    // program was busy and read both at once), the two cancel out and that
    // minimise is taken back: run late, it would ask the manager to iconify
    // the window it has just shown, whose iconifying posts a minimise again,
    // and a click meant for the shown window would meet a hidden or
    // minimised one. A minimise not found in the queue (being run, or
    // refused by the window) is undone by the restore as usual.
    sw->iconic = false;
    if (!(top->style & WS_MINIMIZE) && unpost(top, WM_SYSCOMMAND, SC_MINIMIZE)) return;
    PostMessageA(top->handle, WM_SYSCOMMAND, SC_RESTORE, 0);
  }
}

void unmapped(const XUnmapEvent &ev) {
  Window *top = top_of(ev.window);
  if (top == nullptr) return;
  ScreenWindow *sw = top->screen;
  sw->viewable = false;
  // Iconified by the manager while the layer shows it: a minimise.
  if (sw->mapped && !sw->iconic && !(top->style & WS_MINIMIZE) && manager_state(sw->xid) == IconicState) {
    sw->iconic = true;
    PostMessageA(top->handle, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  }
}

// Without detectable repeat, a held key's repeat comes as a release and a
// press with the same time: true for such a release, which is dropped so
// that the press reads as a repeat of the key still down.
bool repeat_release(const XKeyEvent &ev) {
  if (g_detectable_repeat || XEventsQueued(g_dpy, QueuedAfterReading) == 0) return false;
  XEvent next;
  XPeekEvent(g_dpy, &next);
  return next.type == KeyPress && next.xkey.keycode == ev.keycode && next.xkey.time == ev.time &&
         next.xkey.window == ev.window;
}

void handle(XEvent &ev) {
  if (xdnd_event(g_dpy, ev)) return;
  HwInput in;
  in.time = static_cast<DWORD>(now_ms());
  switch (ev.type) {
    case Expose: {
      Window *w = win_from_handle(hwnd_of(ev.xexpose.window));
      if (w != nullptr && w->surface) {
        // Presented with the rest of the damage once the message loop is
        // idle: a window mapped and then painted is sent once, painted.
        w->surface->add_damage(RECT{ev.xexpose.x, ev.xexpose.y, ev.xexpose.x + ev.xexpose.width,
                                    ev.xexpose.y + ev.xexpose.height});
      }
      return;
    }
    case MotionNotify:
      in.kind = HwInput::Move;
      in.pt = POINT{ev.xmotion.x_root, ev.xmotion.y_root};
      queue_hw_input(in);
      return;
    case ButtonPress:
    case ButtonRelease: {
      in.pt = POINT{ev.xbutton.x_root, ev.xbutton.y_root};
      unsigned b = ev.xbutton.button;
      if (b == 4 || b == 5) {
        if (ev.type == ButtonRelease) return;
        in.kind = HwInput::Wheel;
        in.wheel = b == 4 ? WHEEL_DELTA : -WHEEL_DELTA;
      } else {
        in.kind = HwInput::Button;
        in.button = b == 1 ? 1 : b == 3 ? 2 : 3;
        in.down = ev.type == ButtonPress;
      }
      queue_hw_input(in);
      return;
    }
    case KeyPress:
    case KeyRelease: {
      if (ev.type == KeyRelease && repeat_release(ev.xkey)) return;
      UINT vk = vk_of(XLookupKeysym(&ev.xkey, 0));
      if (vk == 0) return;
      in.kind = HwInput::Key;
      in.vk = vk;
      UINT scan = MapVirtualKeyA(vk, 0);
      in.scan = scan;
      in.down = ev.type == KeyPress;
      in.pt = POINT{ev.xkey.x_root, ev.xkey.y_root};
      queue_hw_input(in);
      return;
    }
    case FocusIn: {
      // A focus the layer itself has changed since: taking it would activate
      // the earlier window again, and the two would take turns for ever
      // (a window shown while another was just being activated).
      if (ev.xfocus.serial < g_focus_request) return;
      Window *w = win_from_handle(hwnd_of(ev.xfocus.window));
      if (w != nullptr && !(w->style & WS_DISABLED) && win_from_handle(active_window()) != w) set_active(w, false, true);
      return;
    }
    case ClientMessage:
      if (ev.xclient.message_type == g_wm_protocols && ev.xclient.format == 32 &&
          static_cast<Atom>(ev.xclient.data.l[0]) == g_wm_delete) {
        // A close request for a window that is gone is dropped. A window
        // without a system menu has no close command to choose (its
        // procedure may ignore one): it is asked to close as such, and
        // closes its own way or refuses.
        Window *top = top_of(ev.xclient.window);
        if (top != nullptr && (top->style & WS_SYSMENU))
          PostMessageA(top->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
        else if (top != nullptr)
          PostMessageA(top->handle, WM_CLOSE, 0, 0);
      }
      return;
    case ConfigureNotify: configured(ev.xconfigure); return;
    case MapNotify: mapped(ev.xmap); return;
    case UnmapNotify: unmapped(ev.xunmap); return;
    case ReparentNotify:
      if (Window *top = top_of(ev.xreparent.window)) top->screen->reparented = ev.xreparent.parent != g_root;
      return;
    default: return;
  }
}

bool drain() {
  bool any = false;
  // Reads what the server sent without flushing: every look for messages
  // comes here, and the requests go out with the layer's own flushes and
  // before each wait.
  while (XEventsQueued(g_dpy, QueuedAfterReading) > 0) {
    XEvent ev;
    XNextEvent(g_dpy, &ev);
    handle(ev);
    any = true;
  }
  return any;
}

bool wait(Queue *q, int timeout_ms) {
  if (drain()) return true;
  if (timeout_ms == 0) return false;
  // Flushing also reads what the server has sent since into Xlib's queue,
  // off the connection, where the wait below would not see it: a click
  // that came in meanwhile would lie there until something else woke the
  // loop. It is handled now, and the wait starts on an empty queue.
  XFlush(g_dpy);
  if (drain()) return true;
  pollfd fds[2] = {{ConnectionNumber(g_dpy), POLLIN, 0}, {q->wake_fd, POLLIN, 0}};
  int rc = poll(fds, q->wake_fd >= 0 ? 2 : 1, timeout_ms);
  if (rc <= 0) return false;
  if (fds[1].revents & POLLIN) {
    uint64_t v;
    ssize_t n = read(q->wake_fd, &v, sizeof v);
    (void)n;
  }
  drain();
  return true;
}

bool read_screen(std::vector<uint32_t> *pixels, int *w, int *h) {
  XSync(g_dpy, False);
  size(w, h);
  XImage *img = XGetImage(g_dpy, g_root, 0, 0, static_cast<unsigned>(*w), static_cast<unsigned>(*h), AllPlanes, ZPixmap);
  if (img == nullptr) return false;
  pixels->assign(static_cast<size_t>(*w) * *h, 0);
  for (int y = 0; y < *h; ++y)
    for (int x = 0; x < *w; ++x) (*pixels)[static_cast<size_t>(y) * *w + x] = static_cast<uint32_t>(XGetPixel(img, x, y)) & 0xFFFFFFu;
  XDestroyImage(img);
  return true;
}

// One pixel: the server answers for it alone, after every request sent
// before (a round trip), rather than for the whole screen.
bool read_pixel(int x, int y, uint32_t *pixel) {
  int w = 0, h = 0;
  size(&w, &h);
  if (x < 0 || y < 0 || x >= w || y >= h) return false;
  XSync(g_dpy, False);
  XImage *img = XGetImage(g_dpy, g_root, x, y, 1, 1, AllPlanes, ZPixmap);
  if (img == nullptr) return false;
  *pixel = static_cast<uint32_t>(XGetPixel(img, 0, 0)) & 0xFFFFFFu;
  XDestroyImage(img);
  return true;
}

void beep() {
  XBell(g_dpy, 0);
  XFlush(g_dpy);
}

const ScreenOps kOps = {
    .name = "x11",
    .open = open,
    .size = size,
    .window_created = window_created,
    .window_destroyed = window_destroyed,
    .window_geometry = window_geometry,
    .window_shown = window_shown,
    .window_restacked = window_restacked,
    .activate = activate,
    .capture = capture,
    .present = present,
    .set_cursor = set_cursor,
    .warp_pointer = warp_pointer,
    .set_title = set_title,
    .wait = wait,
    .read_screen = read_screen,
    .read_pixel = read_pixel,
    .beep = beep,
};

}  // namespace

const ScreenOps *x11_screen_ops() { return &kOps; }

}  // namespace plat::user
