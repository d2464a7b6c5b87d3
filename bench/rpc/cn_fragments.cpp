// Large transfers over a bound association through a real call: the
// client sends the request data as one buffer the runtime links rather
// than copies, the runtime cuts it into fragments, the server's receiver
// hands them to the call thread, whose stub reads every piece and answers
// with as many bytes (again one linked buffer), which the client reads
// piece by piece. 64 KB and 1 MB each way. Bytes per second count both
// directions. Beside it in the same run: libtirpc's TCP call of a
// procedure taking and answering the same bytes (xdr_bytes), and the same
// bytes each way over a plain TCP connection (the responder reads the
// whole request before it answers): the floor a transfer cannot go below.
// Context switches and system calls per call are counted for each.
#include <benchmark/benchmark.h>

#include <map>
#include <vector>

#include "bench/rpc/transfer_bench.h"

namespace {

using namespace transferbench;

unsigned server_port() {
  static unsigned port = start_transfer_server("ncacn_ip_tcp", RPC_C_PROTOCOL_ID_NCACN);
  return port;
}

void BM_CnTransfer(benchmark::State &state) { measure_transfers(state, "ncacn_ip_tcp", server_port()); }
BENCHMARK(BM_CnTransfer)->ArgName("bytes")->Arg(64 << 10)->Arg(kMaxBytes)->UseRealTime();

bool send_full(int fd, const unsigned8 *buf, size_t n) {
  for (size_t sent = 0; sent < n;) {
    ssize_t r = send(fd, buf + sent, n - sent, MSG_NOSIGNAL);
    if (r <= 0) return false;
    sent += static_cast<size_t>(r);
  }
  return true;
}

// One responder for each size, made on first use.
sockaddr_in responder_for(size_t n) {
  static std::map<size_t, sockaddr_in> made;
  auto it = made.find(n);
  if (it == made.end()) it = made.emplace(n, tcp_responder(n, n)).first;
  return it->second;
}

void BM_RawTcpTransfer(benchmark::State &state) {
  size_t n = static_cast<size_t>(state.range(0));
  sockaddr_in server = responder_for(n);
  int fd = server.sin_port ? connect_to(server) : -1;
  if (fd < 0) {
    state.SkipWithError("no responder");
    return;
  }
  std::vector<unsigned8> answer(n);
  callcounters::PerCall counted(state);
  for (auto _ : state) {
    if (!send_full(fd, payload().data(), n) || !read_full(fd, answer.data(), n)) {
      state.SkipWithError("no answer");
      break;
    }
  }
  counted.report(state);
  close(fd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 2 * n));
}
#ifdef PONTAL_BENCH_TIRPC
void BM_TirpcTcpTransfer(benchmark::State &state) { measure_tirpc_tcp_transfers(state); }
BENCHMARK(BM_TirpcTcpTransfer)->ArgName("bytes")->Arg(64 << 10)->Arg(kMaxBytes)->UseRealTime();
#endif

BENCHMARK(BM_RawTcpTransfer)->ArgName("bytes")->Arg(64 << 10)->Arg(kMaxBytes)->UseRealTime();

}  // namespace
