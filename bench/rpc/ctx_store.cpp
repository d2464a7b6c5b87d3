// The server's context store: creates, look-ups and destroys per second
// with 10,000 and 100,000 contexts live (spread over 64 clients), and
// look-ups from 8 threads at once, which share the store's one mutex.
// The protocol rows are the tests' stand-ins, whose client is the server
// binding itself and whose watch is granted at once, so only the store is
// measured. Items per second is the figure.
#include <benchmark/benchmark.h>

#include <string.h>

#include <vector>

#include "rpc/combind.h"
#include "rpc/cominit.h"
#include "rpc/comprot.h"
#include "rpc/ctxcallee.h"
#include "rpc/dce_pthread.h"
#include "tests/rpc/fake_protocols.h"

namespace {

constexpr int kClients = 64;
constexpr size_t kBatch = 1024;

struct Bench {
  std::vector<rpc_binding_handle_t> clients;
  std::vector<uuid_t> live;  // the contexts entered now
  uint64_t seed = 0x9e3779b97f4a7c15u;

  uuid_t NextUuid() {
    uuid_t u;
    unsigned8 *b = reinterpret_cast<unsigned8 *>(&u);
    for (size_t i = 0; i < sizeof u; i += 8) {
      seed ^= seed << 13;
      seed ^= seed >> 7;
      seed ^= seed << 17;
      memcpy(b + i, &seed, 8);
    }
    u.time_hi_and_version = static_cast<unsigned16>((u.time_hi_and_version & 0x0fffu) | 0x4000u);
    u.clock_seq_hi_and_reserved = static_cast<unsigned8>((u.clock_seq_hi_and_reserved & 0x3fu) | 0x80u);
    return u;
  }
  rpc_binding_handle_t Client(size_t i) { return clients[i % clients.size()]; }
};

Bench &Setup() {
  static Bench bench;
  if (bench.clients.empty()) {
    dce_pthread_init();
    fakeprot::install();
    rpc__init();
    for (int i = 0; i < kClients; i++) {
      uuid_t object = {};
      object.time_low = static_cast<unsigned32>(0x1000 + 0x10 * i);
      unsigned32 status;
      bench.clients.push_back(rpc__binding_alloc(TRUE, &object, RPC_C_PROTOCOL_ID_NCACN, nullptr, &status));
    }
  }
  return bench;
}

// Brings the store to n live contexts.
Bench &WithLive(size_t n) {
  Bench &b = Setup();
  unsigned32 status;
  while (b.live.size() < n) {
    uuid_t u = b.NextUuid();
    rpc__ctx_create(&b, &u, b.Client(b.live.size()), nullptr, &status);
    b.live.push_back(u);
  }
  while (b.live.size() > n) {
    rpc__ctx_destroy(&b.live.back(), b.Client(b.live.size() - 1), &status);
    b.live.pop_back();
  }
  return b;
}

void BM_CtxCreate(benchmark::State &state) {
  Bench &b = WithLive(static_cast<size_t>(state.range(0)));
  std::vector<uuid_t> made(kBatch);
  unsigned32 status = 0;
  size_t i = 0;
  for (auto _ : state) {
    made[i] = b.NextUuid();
    rpc__ctx_create(&b, &made[i], b.Client(i), nullptr, &status);
    if (++i == kBatch) {
      state.PauseTiming();
      for (size_t k = 0; k < kBatch; k++) rpc__ctx_destroy(&made[k], b.Client(k), &status);
      i = 0;
      state.ResumeTiming();
    }
  }
  for (size_t k = 0; k < i; k++) rpc__ctx_destroy(&made[k], b.Client(k), &status);
  state.SetItemsProcessed(state.iterations());
}

// Destroys live contexts spread over the whole store (each batch is
// entered again with the timer stopped), so a destroy searches its bucket
// as a look-up does.
void BM_CtxDestroy(benchmark::State &state) {
  const size_t n = static_cast<size_t>(state.range(0));
  Bench &b = WithLive(n);
  std::vector<size_t> gone;
  gone.reserve(kBatch);
  unsigned32 status = 0;
  size_t i = 0;
  auto reenter = [&] {
    for (size_t k : gone) rpc__ctx_create(&b, &b.live[k], b.Client(k), nullptr, &status);
    gone.clear();
  };
  for (auto _ : state) {
    rpc__ctx_destroy(&b.live[i], b.Client(i), &status);
    gone.push_back(i);
    i = (i + 104729) % n;
    if (gone.size() == kBatch) {
      state.PauseTiming();
      reenter();
      state.ResumeTiming();
    }
  }
  reenter();
  state.SetItemsProcessed(state.iterations());
}

void BM_CtxLookup(benchmark::State &state) {
  static Bench *b;
  if (state.thread_index() == 0) b = &WithLive(static_cast<size_t>(state.range(0)));
  // Each thread walks the live contexts from its own place with a stride,
  // so threads do not read the same entries in step.
  const size_t n = static_cast<size_t>(state.range(0));
  size_t i = static_cast<size_t>(state.thread_index()) * 7919 % n;
  pointer_t user = nullptr;
  unsigned32 status;
  for (auto _ : state) {
    ndr_context_handle wire = {0, b->live[i]};
    rpc__ctx_lookup(&wire, &user, &status);
    benchmark::DoNotOptimize(user);
    i += 104729;
    if (i >= n) i %= n;
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_CtxCreate)->Arg(10000)->Arg(100000);
BENCHMARK(BM_CtxDestroy)->Arg(10000)->Arg(100000);
BENCHMARK(BM_CtxLookup)->Arg(10000)->Arg(100000);
BENCHMARK(BM_CtxLookup)->Arg(100000)->Threads(8)->UseRealTime();

}  // namespace
