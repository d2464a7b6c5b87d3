// Large transfers through a datagram call: the client sends the request
// data as one buffer, the runtime cuts it into fragments and sends them in
// blasts under its flow control, the server's listener queues them for the
// call thread, whose stub reads every piece and answers with as many bytes,
// which come back the same way and the client reads piece by piece. 64 KB
// and 1 MB each way; the binding's activity is reused from call to call.
// Bytes per second count both directions. Beside it in the same run:
// libtirpc's TCP call of a procedure taking and answering the same bytes
// (xdr_bytes; its UDP transport cannot carry them), and the same bytes
// each way between two plain UDP sockets in datagrams of the runtime's
// largest fragment, eight to a window answered by a short acknowledgement
// (as the runtime's window allows): the floor a transfer cannot go below.
// Context switches and system calls per call are counted for each.
#include <benchmark/benchmark.h>

#include <sys/uio.h>

#include <map>

#include "bench/rpc/transfer_bench.h"

namespace {

using namespace transferbench;

unsigned server_port() {
  static unsigned port = start_transfer_server("ncadg_ip_udp", RPC_C_PROTOCOL_ID_NCADG);
  return port;
}

void BM_DgTransfer(benchmark::State &state) { measure_transfers(state, "ncadg_ip_udp", server_port()); }
BENCHMARK(BM_DgTransfer)->ArgName("bytes")->Arg(64 << 10)->Arg(kMaxBytes)->UseRealTime();

#ifdef PONTAL_BENCH_TIRPC
void BM_TirpcTcpTransfer(benchmark::State &state) { measure_tirpc_tcp_transfers(state); }
BENCHMARK(BM_TirpcTcpTransfer)->ArgName("bytes")->Arg(64 << 10)->Arg(kMaxBytes)->UseRealTime();
#endif

// ---- The raw exchange ----

constexpr size_t kHeaderBytes = 80;
constexpr size_t kBodyBytes = 1536 - kHeaderBytes;
constexpr unsigned kWindow = 8;

// Sends n payload bytes to `to` in datagrams of a header and up to a
// fragment's body, waiting for an acknowledgement after every window and
// after the last; false when one did not come.
bool send_windowed(int fd, const sockaddr_in &to, size_t n) {
  static const unsigned8 header[kHeaderBytes] = {4};
  unsigned8 ack[2048];
  size_t sent = 0;
  unsigned in_window = 0;
  do {
    size_t body = n - sent < kBodyBytes ? n - sent : kBodyBytes;
    iovec iov[2] = {{const_cast<unsigned8 *>(header), kHeaderBytes},
                    {const_cast<unsigned8 *>(payload().data()) + sent, body}};
    msghdr msg = {};
    msg.msg_name = const_cast<sockaddr_in *>(&to);
    msg.msg_namelen = sizeof to;
    msg.msg_iov = iov;
    msg.msg_iovlen = 2;
    if (sendmsg(fd, &msg, 0) < 0) return false;
    sent += body;
    if (++in_window == kWindow || sent == n) {
      if (recv(fd, ack, sizeof ack, 0) < 0) return false;
      in_window = 0;
    }
  } while (sent < n);
  return true;
}

// Receives n payload bytes sent so, acknowledging every window and the
// last; the sender's address in *from. False when a datagram did not come.
bool receive_windowed(int fd, size_t n, sockaddr_in *from) {
  static const unsigned8 ack[kHeaderBytes] = {4};
  unsigned8 buf[2048];
  size_t got = 0;
  unsigned in_window = 0;
  do {
    socklen_t len = sizeof *from;
    ssize_t r = recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(from), &len);
    if (r < static_cast<ssize_t>(kHeaderBytes)) return false;
    got += static_cast<size_t>(r) - kHeaderBytes;
    if (++in_window == kWindow || got >= n) {
      sendto(fd, ack, sizeof ack, 0, reinterpret_cast<const sockaddr *>(from), sizeof *from);
      in_window = 0;
    }
  } while (got < n);
  return true;
}

// A lost datagram ends the wait instead of hanging the run.
void limit_waits(int fd) {
  timeval wait = {2, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
}

// A responder for one size: it takes n bytes and answers with n bytes, each
// way in windows; its address.
sockaddr_in udp_windowed_responder(size_t n) {
  sockaddr_in addr;
  int fd = loopback_socket(SOCK_DGRAM, &addr);
  if (fd < 0) return {};
  limit_waits(fd);
  std::thread([fd, n] {
    for (;;) {
      sockaddr_in from;
      if (receive_windowed(fd, n, &from)) send_windowed(fd, from, n);
    }
  }).detach();
  return addr;
}

sockaddr_in responder_for(size_t n) {
  static std::map<size_t, sockaddr_in> made;
  auto it = made.find(n);
  if (it == made.end()) it = made.emplace(n, udp_windowed_responder(n)).first;
  return it->second;
}

void BM_RawUdpTransfer(benchmark::State &state) {
  size_t n = static_cast<size_t>(state.range(0));
  sockaddr_in server = responder_for(n);
  sockaddr_in mine;
  int fd = server.sin_port ? loopback_socket(SOCK_DGRAM, &mine) : -1;
  if (fd < 0) {
    state.SkipWithError("no responder");
    return;
  }
  limit_waits(fd);
  callcounters::PerCall counted(state);
  for (auto _ : state) {
    sockaddr_in from;
    if (!send_windowed(fd, server, n) || !receive_windowed(fd, n, &from)) {
      state.SkipWithError("no answer");
      break;
    }
  }
  counted.report(state);
  close(fd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 2 * n));
}
BENCHMARK(BM_RawUdpTransfer)->ArgName("bytes")->Arg(64 << 10)->Arg(kMaxBytes)->UseRealTime();

}  // namespace
