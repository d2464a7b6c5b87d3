// The null call over datagrams on loopback: the client stub of an
// operation without parameters, the request (an 80-byte header), the
// server's listener, a call thread and the server stub, the response (80
// bytes). At-most-once calls keep their activity from call to call, so the
// who-are-you callback comes only on a binding's first call; idempotent
// calls have none. From 1 and from 16 client threads, each with a binding
// of its own, against 16 call threads. Beside it in the same run, on the
// same number of threads: libtirpc's UDP null procedure (its server on one
// thread, as svc_run serves) and a raw UDP ping-pong of the same 80 bytes
// each way from one responder thread: the floor a call cannot go below.
// Time per call is the real time (from 16 threads the run's wall time
// over the calls of all of them, so each thread waits about 16 times as
// long for its own); calls per second the items.
#include <benchmark/benchmark.h>

#include "bench/rpc/null_bench.h"

namespace {

using namespace nullbench;

constexpr size_t kHeaderBytes = 80;

void BM_DgNullCall(benchmark::State &state) {
  static unsigned port = start_server("ncadg_ip_udp", RPC_C_PROTOCOL_ID_NCADG);
  measure_null_calls(state, "ncadg_ip_udp", port);
}
BENCHMARK(BM_DgNullCall)->ArgName("idempotent")->Arg(0)->Arg(1)->Threads(1)->Threads(16)->UseRealTime();

#ifdef PONTAL_BENCH_TIRPC
void BM_TirpcUdpNull(benchmark::State &state) { measure_tirpc_null(state, SOCK_DGRAM); }
BENCHMARK(BM_TirpcUdpNull)->Threads(1)->Threads(16)->UseRealTime();
#endif

void BM_RawUdpPingPong(benchmark::State &state) {
  static sockaddr_in server = udp_responder(kHeaderBytes);
  sockaddr_in mine;
  int fd = server.sin_port ? loopback_socket(SOCK_DGRAM, &mine) : -1;
  if (fd < 0) {
    state.SkipWithError("no responder");
    return;
  }
  // A lost datagram ends the wait instead of hanging the run.
  timeval wait = {2, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  unsigned8 request[kHeaderBytes] = {4};
  unsigned8 answer[2048];
  callcounters::PerCall counted(state);
  for (auto _ : state) {
    sendto(fd, request, sizeof request, 0, reinterpret_cast<const sockaddr *>(&server), sizeof server);
    if (recv(fd, answer, sizeof answer, 0) != static_cast<ssize_t>(kHeaderBytes)) {
      state.SkipWithError("no answer");
      break;
    }
  }
  counted.report(state);
  close(fd);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawUdpPingPong)->Threads(1)->Threads(16)->UseRealTime();

}  // namespace
