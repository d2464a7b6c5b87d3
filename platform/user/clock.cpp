// The layer's one clock: the system's monotonic clock, or a virtual clock for
// tests. GetTickCount, message times, timers and Sleep all read it, so a test
// that switches to the virtual clock controls every time the layer sees.
#include <time.h>

#include <atomic>

#include "platform/plat.h"
#include "platform/user/user.h"

namespace plat::user {

namespace {

std::atomic<bool> g_virtual{false};
std::atomic<uint64_t> g_virtual_now{0};

uint64_t real_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

}  // namespace

uint64_t now_ms() { return g_virtual.load() ? g_virtual_now.load() : real_ms(); }

bool clock_virtual() { return g_virtual.load(); }

void clock_jump_to(uint64_t ms) {
  uint64_t cur = g_virtual_now.load();
  while (ms > cur && !g_virtual_now.compare_exchange_weak(cur, ms)) {
  }
}

}  // namespace plat::user

using namespace plat::user;
using plat::Region;
using plat::RegionOp;

DWORD GetTickCount(void) { return static_cast<DWORD>(now_ms()); }

VOID Sleep(DWORD ms) {
  if (clock_virtual()) {
    plat_clock_advance(ms);
    return;
  }
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

void plat_clock_use_virtual(DWORD start_ms) {
  g_virtual_now.store(start_ms);
  g_virtual.store(true);
}

void plat_clock_use_real(void) { g_virtual.store(false); }

BOOL plat_clock_is_virtual(void) { return clock_virtual() ? TRUE : FALSE; }

void plat_clock_advance(DWORD ms) { g_virtual_now.fetch_add(ms); }
