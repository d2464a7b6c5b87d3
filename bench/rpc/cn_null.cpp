// The null call over a connection on loopback: the client stub of an
// operation without parameters, the request (a 24-byte header) on the
// binding's association, the server's receiver, a call thread and the
// server stub, the response (24 bytes). Each client thread has a binding
// of its own, so its calls reuse one association after the first bind;
// from 1 and from 16 client threads against 16 call threads. Beside it in
// the same run, on the same number of threads: libtirpc's TCP null
// procedure (its server on one thread, as svc_run serves) and a raw TCP
// ping-pong of the same 24 bytes each way (a responder thread per
// connection): the floor a call cannot go below. Time per call is the real
// time (from 16 threads the run's wall time over the calls of all of them,
// so each thread waits about 16 times as long for its own); calls per
// second the items.
#include <benchmark/benchmark.h>

#include "bench/rpc/null_bench.h"

namespace {

using namespace nullbench;

constexpr size_t kHeaderBytes = 24;

void BM_CnNullCall(benchmark::State &state) {
  static unsigned port = start_server("ncacn_ip_tcp", RPC_C_PROTOCOL_ID_NCACN);
  measure_null_calls(state, "ncacn_ip_tcp", port);
}
BENCHMARK(BM_CnNullCall)->ArgName("idempotent")->Arg(0)->Arg(1)->Threads(1)->Threads(16)->UseRealTime();

#ifdef PONTAL_BENCH_TIRPC
void BM_TirpcTcpNull(benchmark::State &state) { measure_tirpc_null(state, SOCK_STREAM); }
BENCHMARK(BM_TirpcTcpNull)->Threads(1)->Threads(16)->UseRealTime();
#endif

void BM_RawTcpPingPong(benchmark::State &state) {
  static sockaddr_in server = tcp_responder(kHeaderBytes, kHeaderBytes);
  int fd = server.sin_port ? connect_to(server) : -1;
  if (fd < 0) {
    state.SkipWithError("no responder");
    return;
  }
  unsigned8 request[kHeaderBytes] = {5};
  unsigned8 answer[kHeaderBytes];
  callcounters::PerCall counted(state);
  for (auto _ : state) {
    if (send(fd, request, sizeof request, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof request) ||
        !read_full(fd, answer, sizeof answer)) {
      state.SkipWithError("no answer");
      break;
    }
  }
  counted.report(state);
  close(fd);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawTcpPingPong)->Threads(1)->Threads(16)->UseRealTime();

}  // namespace
