/* The runtime's generator: a linear congruential generator whose state is
 * advanced atomically, so draws from several threads never repeat a state. */
#include "rpc/rpcrandom.h"

#include <atomic>

namespace {

std::atomic<unsigned32> state{1};

unsigned32 advance(unsigned32 s) {
  return s * 1103515245u + 12345u;
}

}  // namespace

void rpc__random_init(unsigned32 seed) {
  state.store(seed, std::memory_order_relaxed);
}

unsigned32 rpc__random_get(unsigned32, unsigned32) {
  unsigned32 old = state.load(std::memory_order_relaxed);
  while (!state.compare_exchange_weak(old, advance(old), std::memory_order_relaxed)) {
  }
  return (advance(old) >> 16) & RPC_C_RANDOM_MAX;
}
