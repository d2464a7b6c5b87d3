// Server-call dispatch: calls handed by rpc__cthread_invoke to idle call
// threads and run, per second, with pools of 1 and 8 threads. Each round
// hands one call to every thread of the pool and waits until all of them
// have run: the figure is the cost of waking a call thread, running an
// empty executor and the thread going idle again. A thread that has run
// its executor but not yet gone back to wait takes the next call from the
// queue instead (status rpc_s_call_queued); the "queued" counter is that
// share of the calls. Items per second is the figure (real time).
#include <benchmark/benchmark.h>

#include <atomic>
#include <vector>

#include "rpc/comcthd.h"
#include "rpc/cominit.h"
#include "rpc/dce_pthread.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcsts.h"

namespace {

std::atomic<unsigned> done{0};

void executor(pointer_t arg, boolean32) {
  auto *call = static_cast<rpc_call_rep_t *>(arg);
  RPC_MUTEX_UNLOCK(call->m);
  done.fetch_add(1, std::memory_order_release);
  done.notify_one();
}

void BM_CthreadInvoke(benchmark::State &state) {
  dce_pthread_init();
  rpc__init();
  const auto threads = static_cast<unsigned32>(state.range(0));
  unsigned32 status;
  rpc__cthread_start_all(threads, &status);
  if (status != rpc_s_ok) {
    state.SkipWithError("the pool did not start");
    return;
  }
  std::vector<rpc_call_rep_t> calls(threads);
  for (rpc_call_rep_t &call : calls) RPC_MUTEX_INIT(call.m);
  uuid_t nil = {};
  bool refused = false;
  int64_t queued = 0;
  for (auto _ : state) {
    done.store(0, std::memory_order_relaxed);
    for (rpc_call_rep_t &call : calls) {
      RPC_MUTEX_LOCK(call.m);
      rpc__cthread_invoke(&call, &nil, &nil, 1, 0, executor, &call, &status);
      RPC_MUTEX_UNLOCK(call.m);
      queued += status == rpc_s_call_queued;
      refused = refused || (status != rpc_s_ok && status != rpc_s_call_queued);
    }
    // Every thread is idle again only once it went back to wait for work.
    for (unsigned seen = done.load(std::memory_order_acquire); seen < threads;
         seen = done.load(std::memory_order_acquire))
      done.wait(seen);
  }
  if (refused) state.SkipWithError("a call was refused");
  const int64_t items = static_cast<int64_t>(state.iterations()) * threads;
  state.SetItemsProcessed(items);
  state.counters["queued"] = items ? static_cast<double>(queued) / static_cast<double>(items) : 0;
  rpc__cthread_stop_all(&status);
  for (rpc_call_rep_t &call : calls) RPC_MUTEX_DELETE(call.m);
}
BENCHMARK(BM_CthreadInvoke)->Arg(1)->Arg(8)->UseRealTime();

}  // namespace
