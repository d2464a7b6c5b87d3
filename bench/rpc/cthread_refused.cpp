// A call refused by a full pool: what one rpc__cthread_invoke costs when
// every thread is taken, the queue is full and no stalled call may give
// way. Half of the pool's threads run ordinary calls; two hosts each hold a
// quarter of them as calls whose peers stalled (on the fake clock), so that
// neither may take a place from the other; the queue holds eight times as
// many calls as threads, of those two hosts. Each iteration hands over one
// more call of one of them, which is refused: the pools look at every
// queued call for a stalled call to give way, and at the caller's own.
// The figure is per refused call (real time), at 16, 64, 128 and 256
// threads; a choice that costs the same for each queued call grows in
// step with the pool (eight times the threads from 16 to 128).
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string.h>

#include <atomic>
#include <memory>
#include <vector>

#include "rpc/comcthd.h"
#include "rpc/cominit.h"
#include "rpc/compeer.h"
#include "rpc/dce_pthread.h"
#include "rpc/dce_time.h"
#include "rpc/peerlimits.h"
#include "rpc/rpcclock.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcsts.h"

namespace {

struct BenchCall {
  rpc_call_rep_t head{};
  BenchCall() { RPC_MUTEX_INIT(head.m); }
  ~BenchCall() { RPC_MUTEX_DELETE(head.m); }
};

// The calls on the threads hold them until the gate opens.
std::atomic<bool> gate{false};

void executor(pointer_t arg, boolean32) {
  auto *call = static_cast<BenchCall *>(arg);
  RPC_MUTEX_UNLOCK(call->head.m);
  gate.wait(false);
}

// No call may be given up here: the pools calling this is a fault of the
// set-up.
std::atomic<int> given_up{0};
void give_up(rpc_call_rep_p_t) { ++given_up; }

rpc_peer_p_t host(unsigned n) {
  sockaddr_in sin{};
  sin.sin_family = AF_INET;
  sin.sin_addr.s_addr = htonl(0x7f000000u | n);
  rpc_addr_t a{};
  a.len = sizeof sin;
  memcpy(&a.sa, &sin, sizeof a.sa);
  rpc_peer_p_t peer = rpc__peer_find(&a);
  rpc__peer_show(peer);
  return peer;
}

unsigned32 invoke(BenchCall *call, rpc_peer_p_t peer, bool waits) {
  uuid_t nil = {};
  unsigned32 status;
  call->head.peer = peer;
  RPC_MUTEX_LOCK(call->head.m);
  if (waits) call->head.cthread_flags |= RPC_C_CALL_UNREADY;
  rpc__cthread_invoke(&call->head, &nil, &nil, 1, 0, executor, call, &status);
  RPC_MUTEX_UNLOCK(call->head.m);
  return status;
}

// The runtime starts once, on the fake clock, which only the benchmark
// moves: the pools' timer looks at the stalled calls only when it does.
void start_runtime() {
  static const bool started = [] {
    dce_pthread_init();
    dce_time_use_fake(1700000000, 0);
    rpc__init();
    rpc_g_cthread_give_up_wait[RPC_C_PROTOCOL_ID_NCACN] = give_up;
    return true;
  }();
  (void)started;
}

void BM_RefusedByAFullPool(benchmark::State &state) {
  start_runtime();
  const auto threads = static_cast<unsigned32>(state.range(0));
  unsigned32 status;
  gate = false;
  given_up = 0;
  rpc__cthread_start_all(threads, &status);
  if (status != rpc_s_ok) {
    state.SkipWithError("the pool did not start");
    return;
  }
  rpc_peer_p_t a = host(2), b = host(3), c = host(4);
  const unsigned32 quarter = threads / 4;
  const unsigned32 queued = 8 * threads;
  std::vector<std::unique_ptr<BenchCall>> calls;
  auto next = [&calls] {
    calls.push_back(std::make_unique<BenchCall>());
    return calls.back().get();
  };
  bool set_up = true;
  for (unsigned32 i = 0; i < threads; i++) {
    rpc_peer_p_t peer = i < quarter ? a : i < 2 * quarter ? b : c;
    set_up = set_up && invoke(next(), peer, i < 2 * quarter) == rpc_s_ok;
  }
  // A window passes as a running server sees time pass, the runtime clock
  // reading each second (in one go it would be the server's own absence,
  // no time of its peers'): the calls waiting on their peers have stalled.
  for (unsigned32 s = 0; s <= rpc_g_peer_stall_seconds; s++) {
    dce_time_fake_advance(1000);
    rpc__clock_update();
  }
  for (unsigned32 i = 0; i < queued; i++) set_up = set_up && invoke(next(), i % 2 ? a : b, false) == rpc_s_call_queued;
  if (!set_up || given_up != 0) state.SkipWithError("the pool was not full of calls that may not give way");
  BenchCall refused;
  unsigned32 last;
  for (auto _ : state) {
    last = invoke(&refused, a, false);
    if (last != rpc_s_cthread_not_found) {
      state.SkipWithError("a call was not refused");
      break;
    }
  }
  if (given_up != 0) state.SkipWithError("a call was given up");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  gate = true;
  gate.notify_all();
  rpc__cthread_stop_all(&status);
  for (rpc_peer_p_t *p : {&a, &b, &c}) rpc__peer_release(p);
}
BENCHMARK(BM_RefusedByAFullPool)->Arg(16)->Arg(64)->Arg(128)->Arg(256)->UseRealTime();

}  // namespace
