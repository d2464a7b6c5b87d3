// Helpers for tests that play another X client next to the layer: waiting
// for the client's next event, and answering a selection request for one
// target. Include it after every other header: Xlib's macros would break the
// test framework's.
#ifndef TESTS_PLATFORM_USER_XCLIENT_H
#define TESTS_PLATFORM_USER_XCLIENT_H

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "tests/platform/user/xvfb.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace test_user {

// Waits until the client has an event queued, or until the deadline; true
// when one is queued. It sleeps in poll on the client's connection, so it
// wakes when the server sends something.
inline bool wait_for_x_event(Display *d, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    if (XPending(d) > 0) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
  }
}

// Answers a selection request: with data as type target when the request
// asks for target, else with a refusal (property None).
inline void answer_selection_request(Display *d, const XSelectionRequestEvent &r, Atom target,
                                     const std::string &data) {
  XSelectionEvent reply{};
  reply.type = SelectionNotify;
  reply.requestor = r.requestor;
  reply.selection = r.selection;
  reply.target = r.target;
  reply.time = r.time;
  reply.property = None;
  if (r.target == target) {
    XChangeProperty(d, r.requestor, r.property, target, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(data.data()), static_cast<int>(data.size()));
    reply.property = r.property;
  }
  XSendEvent(d, r.requestor, False, 0, reinterpret_cast<XEvent *>(&reply));
  XFlush(d);
}

}  // namespace test_user

#endif
