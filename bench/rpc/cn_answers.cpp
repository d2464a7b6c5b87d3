// Large answers over a bound association to a client that reads as fast as
// it can: a request of four bytes naming the size, an answer of that many
// bytes (one buffer the runtime links rather than copies), read piece by
// piece through the call interface. An answer larger than what the
// server's socket takes at once goes partly through the connection's send
// queue, which the server's writer thread moves on as the socket takes
// it. Measured alone, and beside 16 and 64 stalled peers: clients each on
// a loopback address of its own that asked for an 8 MB answer and never
// read it, so that their calls hold threads and their queues stay full
// (64 of them fill what the server queues at most) while the client's
// answers go: what a server does per answer must not grow with the
// answers its slow peers leave unread. Beside it in the same run, the
// yardstick: the same answer over a plain TCP connection (the responder
// reads the four bytes, then sends the whole answer), the floor a transfer
// cannot go below. Context switches and system calls per call are counted
// for each.
#include <benchmark/benchmark.h>

#include <string.h>

#include <algorithm>
#include <vector>

#include "bench/rpc/transfer_bench.h"
#include "rpc/cn/cnpkt.h"
#include "rpc/cn/cnsendq.h"
#include "rpc/cnlimits.h"
#include "tests/rpc/cn/cn_pdu.h"

namespace {

using namespace transferbench;

constexpr size_t kLargest = 8u << 20;

// The answers' bytes; the runtime only reads them.
const std::vector<unsigned8> &answer_bytes() {
  static std::vector<unsigned8> bytes = [] {
    std::vector<unsigned8> b(kLargest);
    for (size_t i = 0; i < b.size(); i++) b[i] = static_cast<unsigned8>(i * 13);
    return b;
  }();
  return bytes;
}

// Operation 0: as many bytes back as the request's four bytes say.
void answer_stub(rpc_binding_handle_t, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
                 rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *status) {
  unsigned32 n = 0;
  if (elt->data_addr && elt->data_len >= sizeof n) memcpy(&n, elt->data_addr, sizeof n);
  *status = rpc_s_ok;
  if (receive_all(call, elt) < 0 || n > kLargest) return;
  rpc_iovector_t iov = {};
  iov.num_elt = 1;
  iov.elt[0].buff_dealloc = keep_buffer;
  iov.elt[0].buff_addr = const_cast<unsigned8 *>(answer_bytes().data());
  iov.elt[0].buff_len = n;
  iov.elt[0].data_addr = iov.elt[0].buff_addr;
  iov.elt[0].data_len = n;
  rpc_comm_transmit(call, &iov, status);
  *status = rpc_s_ok;
}

rpc_v2_server_stub_proc_t answer_epv[1] = {answer_stub};
pointer_t answer_managers[1] = {};
rpc_if_rep_t answer_ifspec = {1,
                              1,
                              1,
                              {0x7c2e5a91, 0x4b13, 0x4f6d, 0x8e, 0x05, {0x3a, 0x61, 0xd2, 0x9c, 0x47, 0x1e}},
                              2,
                              {0, nullptr},
                              {1, rpc_g_ndr_syntax_id},
                              reinterpret_cast<pointer_t>(answer_epv),
                              nullptr};

constexpr unsigned kStalled = 64;
// Threads for the stalled peers' calls and as many again as the null
// benchmarks' server has.
constexpr unsigned32 kThreads = kStalled + 16;

// The runtime's server of the answer interface; its port, 0 when it could
// not start.
unsigned server_port() {
  static unsigned port = [] {
    dce_pthread_init();
    rpc__init();
    unsigned32 st;
    rpc_server_use_protseq(reinterpret_cast<const unsigned char *>("ncacn_ip_tcp"), kThreads, &st);
    if (st != rpc_s_ok) return 0u;
    rpc_server_register_if(&answer_ifspec, nullptr, answer_managers, &st);
    if (st != rpc_s_ok) return 0u;
    const unsigned p = rpctest::server_port(RPC_C_PROTOCOL_ID_NCACN);
    std::thread([] {
      unsigned32 listen_st;
      rpc_server_listen(kThreads, &listen_st);
    }).detach();
    while (!rpc__server_is_listening()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return p;
  }();
  return port;
}

// Stalled peers: each binds, asks for the largest answer and reads
// nothing through a small receive buffer. Made as they are first needed
// and kept (their calls hold their threads until their answer limit);
// true once `count` are there and their send queues are full (or all
// together hold what the server queues at most).
bool stalled_peers(unsigned port, unsigned count) {
  static unsigned made = 0;
  const cntest::Bytes bind_pdu = cntest::BindPdu(answer_ifspec.id, rpc_g_ndr_syntax_id->id);
  const unsigned32 n = kLargest;
  const auto *size = reinterpret_cast<const unsigned8 *>(&n);
  const cntest::Bytes ask = cntest::Request(1, RPC_C_CN_FLAGS_FIRST_FRAG | RPC_C_CN_FLAGS_LAST_FRAG, 0,
                                            cntest::Bytes(size, size + sizeof n));
  for (; made < count; made++) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int small = 2048;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in from = {}, to = {};
    from.sin_family = to.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(0x7f000000u | (10 + made));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(port));
    if (bind(fd, reinterpret_cast<sockaddr *>(&from), sizeof from) != 0 ||
        connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0 ||
        send(fd, bind_pdu.data(), bind_pdu.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bind_pdu.size()) ||
        send(fd, ask.data(), ask.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(ask.size()))
      return false;
  }
  const size_t full =
      std::min<size_t>(size_t{count} * rpc_g_cn_max_send_queued_bytes, rpc_g_cn_max_send_queued_total);
  for (int waited = 0; rpc__cn_sendq_total() < full; waited++) {
    if (waited == 30000) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// One call asking for n bytes; false when it failed or came back short.
bool ask(rpc_binding_handle_t h, unsigned32 n) {
  rpc_call_handle_t call = nullptr;
  rpc_transfer_syntax_p_t syntax = nullptr;
  unsigned32 st;
  rpc_comm_start_call(h, 0, &answer_ifspec, 0, &call, &syntax, &st);
  if (st != rpc_s_ok) return false;
  unsigned32 size = n;
  rpc_iovector_t iov = {};
  iov.num_elt = 1;
  iov.elt[0].buff_dealloc = keep_buffer;
  iov.elt[0].buff_addr = reinterpret_cast<unsigned8 *>(&size);
  iov.elt[0].buff_len = sizeof size;
  iov.elt[0].data_addr = iov.elt[0].buff_addr;
  iov.elt[0].data_len = sizeof size;
  rpc_iovector_elt_t reply = {};
  unsigned8 drep[4];
  rpc_comm_transceive(call, &iov, &reply, reinterpret_cast<rpc_drep_p_t>(drep), &st);
  const long got = st == rpc_s_ok ? receive_all(call, &reply) : -1;
  unsigned32 end_st;
  rpc_comm_end_call(&call, &end_st);
  return got == static_cast<long>(n);
}

void BM_CnLargeAnswer(benchmark::State &state) {
  const auto n = static_cast<unsigned32>(state.range(0));
  const unsigned port = server_port();
  rpc_binding_handle_t h = port ? bind_to("ncacn_ip_tcp", port) : nullptr;
  if (!h) {
    state.SkipWithError("no server");
    return;
  }
  if (state.range(1) && !stalled_peers(port, static_cast<unsigned>(state.range(1)))) {
    state.SkipWithError("the stalled peers' answers were not queued");
    return;
  }
  // The first call connects and binds an association: not measured.
  if (!ask(h, 1)) state.SkipWithError("first call failed");
  callcounters::PerCall counted(state);
  for (auto _ : state) {
    if (!ask(h, n)) {
      state.SkipWithError("call failed");
      break;
    }
  }
  counted.report(state);
  unsigned32 st;
  rpc_binding_free(&h, &st);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK(BM_CnLargeAnswer)
    ->ArgNames({"bytes", "stalled"})
    ->Args({2 << 20, 0})
    ->Args({kLargest, 0})
    ->UseRealTime();

void BM_RawTcpLargeAnswer(benchmark::State &state) {
  const auto n = static_cast<size_t>(state.range(0));
  const sockaddr_in server = tcp_responder(4, n);
  const int fd = server.sin_port ? connect_to(server) : -1;
  if (fd < 0) {
    state.SkipWithError("no responder");
    return;
  }
  std::vector<unsigned8> answer(n);
  const unsigned8 request[4] = {};
  callcounters::PerCall counted(state);
  for (auto _ : state) {
    if (send(fd, request, sizeof request, MSG_NOSIGNAL) != sizeof request ||
        !read_full(fd, answer.data(), n)) {
      state.SkipWithError("no answer");
      break;
    }
  }
  counted.report(state);
  close(fd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK(BM_RawTcpLargeAnswer)->ArgName("bytes")->Arg(2 << 20)->Arg(kLargest)->UseRealTime();

// Last, their counts rising: the stalled peers stay once made.
BENCHMARK(BM_CnLargeAnswer)
    ->ArgNames({"bytes", "stalled"})
    ->Args({2 << 20, kStalled / 4})
    ->Args({kLargest, kStalled / 4})
    ->Args({2 << 20, kStalled})
    ->Args({kLargest, kStalled})
    ->UseRealTime();

}  // namespace
