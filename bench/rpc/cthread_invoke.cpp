// Server-call dispatch: calls handed by rpc__cthread_invoke to idle call
// threads and run, per second, with pools of 1 and 8 threads. Each round
// hands one call to every thread of the pool and waits until all of them
// have run: the figure is the cost of waking a call thread, running an
// empty executor and the thread going idle again. A thread that has run
// its executor but not yet gone back to wait takes the next call from the
// queue instead (status rpc_s_call_queued); the "queued" counter is that
// share of the calls. Items per second is the figure (real time).
//
// Beside it, the yardstick and the road a datagram call takes: a plain
// condition-variable hand-off between two threads and back (the least two
// wake-ups can cost), the same through the runtime's own condition
// variables (what a thread waiting in a call pays), and the listener's
// path: a datagram sent to a socket the listener watches, read by the
// protocol's select-dispatch and handed to a call thread, whose executor
// tells the sender (three wake-ups: listener, call thread, sender).
// "waits" is the times per iteration a thread of the process gave up the
// processor to wait (voluntary context switches, all threads): unlike the
// times, it hardly moves with the load on the machine, and every wake-up
// ends one such wait.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "rpc/comprot.h"
#include "rpc/dg/dgpkt.h"
#include "rpc/dg/dgpool.h"
#include "rpc/dg/dgsock.h"

#include "rpc/comcthd.h"
#include "rpc/cominit.h"
#include "rpc/dce_pthread.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcsts.h"

namespace {

std::atomic<unsigned> done{0};

// Waits of the whole process so far.
int64_t Waits() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  return use.ru_nvcsw;
}

// Counts the process's waits over the timed loop.
class WaitCount {
 public:
  WaitCount() : start_(Waits()) {}
  void Report(benchmark::State &state, int64_t items) const {
    state.counters["waits"] = items ? static_cast<double>(Waits() - start_) / static_cast<double>(items) : 0;
  }

 private:
  int64_t start_;
};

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

// Two threads handing a token back and forth through std::condition_variable.
void BM_PlainCondVarHandOff(benchmark::State &state) {
  std::mutex m;
  std::condition_variable cv;
  int turn = 0;  // 1: the worker's, 2: the main thread's, 3: stop
  std::thread worker([&] {
    std::unique_lock<std::mutex> lock(m);
    for (;;) {
      cv.wait(lock, [&] { return turn == 1 || turn == 3; });
      if (turn == 3) return;
      turn = 2;
      cv.notify_all();
    }
  });
  const WaitCount waits;
  for (auto _ : state) {
    std::unique_lock<std::mutex> lock(m);
    turn = 1;
    cv.notify_all();
    cv.wait(lock, [&] { return turn == 2; });
  }
  {
    std::lock_guard<std::mutex> lock(m);
    turn = 3;
  }
  cv.notify_all();
  worker.join();
  waits.Report(state, static_cast<int64_t>(state.iterations()));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_PlainCondVarHandOff)->UseRealTime();

// The same hand-off through the runtime's mutex and condition variables,
// as a thread waiting in a call is woken.
void BM_RuntimeCondVarHandOff(benchmark::State &state) {
  dce_pthread_init();
  dce_pthread_mutex_t m;
  dce_pthread_cond_t cv;
  RPC_MUTEX_INIT(m);
  RPC_COND_INIT(cv);
  std::atomic<int> turn{0};
  std::thread worker([&] {
    RPC_MUTEX_LOCK(m);
    for (;;) {
      while (turn.load() != 1 && turn.load() != 3) RPC_COND_WAIT(cv, m);
      if (turn.load() == 3) break;
      turn = 2;
      RPC_COND_SIGNAL(cv);
    }
    RPC_MUTEX_UNLOCK(m);
  });
  const WaitCount waits;
  for (auto _ : state) {
    RPC_MUTEX_LOCK(m);
    turn = 1;
    RPC_COND_SIGNAL(cv);
    while (turn.load() != 2) RPC_COND_WAIT(cv, m);
    RPC_MUTEX_UNLOCK(m);
  }
  RPC_MUTEX_LOCK(m);
  turn = 3;
  RPC_COND_SIGNAL(cv);
  RPC_MUTEX_UNLOCK(m);
  worker.join();
  RPC_COND_DELETE(cv);
  RPC_MUTEX_DELETE(m);
  waits.Report(state, static_cast<int64_t>(state.iterations()));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_RuntimeCondVarHandOff)->UseRealTime();

// The listener's path to a call thread.
rpc_call_rep_t listener_call;

void dg_executor(pointer_t arg, boolean32) {
  auto *rqe = static_cast<rpc_dg_recvq_elt_p_t>(arg);
  RPC_MUTEX_UNLOCK(listener_call.m);
  rpc__dg_pkt_free_rqe(rqe, nullptr);
  done.fetch_add(1, std::memory_order_release);
  done.notify_one();
}

void dg_select_dispatch(rpc_socket_t, pointer_t priv, boolean32, unsigned32 *status) {
  auto *sp = static_cast<rpc_dg_sock_pool_elt_p_t>(priv);
  *status = rpc_s_ok;
  rpc_dg_recvq_elt_p_t rqe = rpc__dg_pkt_alloc_rqe();
  if (!rqe) return;
  if (!recv_pkt(sp, rqe)) {
    rpc__dg_pkt_free_rqe(rqe, nullptr);
    return;
  }
  uuid_t nil = {};
  unsigned32 st;
  RPC_MUTEX_LOCK(listener_call.m);
  rpc__cthread_invoke(&listener_call, &nil, &nil, 1, 0, dg_executor, rqe, &st);
  RPC_MUTEX_UNLOCK(listener_call.m);
  if (st != rpc_s_ok && st != rpc_s_call_queued) rpc__dg_pkt_free_rqe(rqe, nullptr);
}

void dg_versions(unsigned8 *id, unsigned32 *major, unsigned32 *minor, unsigned32 *status) {
  *id = 10;
  *major = 4;
  *minor = 0;
  *status = rpc_s_ok;
}

rpc_protocol_network_vector_t dg_network = {nullptr, nullptr, nullptr, nullptr, nullptr, dg_select_dispatch, dg_versions};

void dg_init(rpc_protocol_call_vector_p_t *call_epv, rpc_protocol_mgmt_vector_p_t *mgmt_epv,
             rpc_protocol_binding_vector_p_t *binding_epv, rpc_protocol_network_vector_p_t *network_epv,
             rpc_prot_fork_handler_fn_t *fork_handler, unsigned32 *status) {
  *call_epv = nullptr;
  *mgmt_epv = nullptr;
  *binding_epv = &rpc_g_dg_binding_epv;
  *network_epv = &dg_network;
  *fork_handler = nullptr;
  rpc__dg_pkt_pool_init();
  rpc__dg_network_sock_init();
  *status = rpc_s_ok;
}

// The row must be in place before the first benchmark starts the runtime.
const bool dg_row_installed = [] {
  rpc_g_protocol_id[RPC_C_PROTOCOL_ID_NCADG].prot_init = dg_init;
  return true;
}();

void BM_ListenerToCallThread(benchmark::State &state) {
  dce_pthread_init();
  rpc__init();
  if (!dg_row_installed) return;
  unsigned32 status;
  rpc__cthread_start_all(1, &status);
  RPC_MUTEX_INIT(listener_call.m);
  rpc_dg_sock_pool_elt_p_t sp = rpc__dg_network_client_sock(RPC_C_PROTSEQ_ID_NCADG_IP_UDP);
  if (status != rpc_s_ok || !sp) {
    state.SkipWithError("no call thread or no socket");
    return;
  }
  rpc_addr_t to{};
  to.len = sizeof(struct sockaddr_in);
  rpc__socket_inq_endpoint(sp->sock, &to);
  struct sockaddr_in sin;
  memcpy(&sin, &to.sa, sizeof sin);
  sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int sender = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  std::vector<uint8_t> pkt(RPC_C_DG_PKT_HDR_SIZE, 0);
  pkt[0] = 4;
  pkt[4] = 0x10;
  pkt[56] = 1;  // a known server boot time
  done.store(0);
  unsigned expected = 0;
  const WaitCount waits;
  for (auto _ : state) {
    sendto(sender, pkt.data(), pkt.size(), 0, reinterpret_cast<struct sockaddr *>(&sin), sizeof sin);
    expected++;
    for (unsigned seen = done.load(std::memory_order_acquire); seen < expected;
         seen = done.load(std::memory_order_acquire))
      done.wait(seen);
  }
  waits.Report(state, static_cast<int64_t>(state.iterations()));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  close(sender);
  rpc__cthread_stop_all(&status);
}
BENCHMARK(BM_ListenerToCallThread)->UseRealTime();

}  // namespace
