// The X display's drag and drop of files (dragdrop_x11.cpp), called by the
// X11 screen: its windows are made drop-aware, and the protocol's messages
// and data are handled before the screen's own events.
#ifndef PLATFORM_USER_DRAGDROP_X11_H
#define PLATFORM_USER_DRAGDROP_X11_H

#include <X11/Xlib.h>

namespace plat::user {

void xdnd_window_created(Display *dpy, ::Window xid);
// True when the event was a drag-and-drop one and has been handled.
bool xdnd_event(Display *dpy, XEvent &ev);

}  // namespace plat::user

#endif
