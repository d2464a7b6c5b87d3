// What the server and client programs of the separate-process tests share:
// line output that threads do not interleave, bounded waits, and the fake
// clock a test drives through their input.
#ifndef TESTS_RPC_PROC_COMMON_PEER_H
#define TESTS_RPC_PROC_COMMON_PEER_H

#include <stdarg.h>
#include <stdio.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "rpc/dce_time.h"
#include "rpc/rpcclock.h"
#include "rpc/rpctimer.h"

namespace procpeer {

// Where the fake clock starts; seconds are reported from here.
constexpr unsigned32 kFakeStart = 1700000000;

// One line on stdout, flushed.
inline void say(const char *format, ...) __attribute__((format(printf, 1, 2)));
inline void say(const char *format, ...) {
  static std::mutex lock;
  std::lock_guard<std::mutex> hold(lock);
  va_list args;
  va_start(args, format);
  vfprintf(stdout, format, args);
  va_end(args);
  fputc('\n', stdout);
  fflush(stdout);
}

inline bool wait_for(const std::function<bool()> &cond, int limit_ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

inline unsigned32 seconds_since_start() {
  dce_timeb_t t;
  dce_ftime(&t);
  return t.time - kFakeStart;
}

// Moves the fake clock on one second, letting the timer thread run what
// falls due in it.
inline void advance_second() {
  dce_time_fake_advance(1000);
  rpc__clock_update();
  rpc_clock_t now = rpc__clock_stamp();
  wait_for([now] { return rpc__timer_wakeup() > now; }, 2000);
}

}  // namespace procpeer

#endif
