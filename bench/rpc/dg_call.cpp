// Datagram client calls per second from one client thread through the
// call interface (start, transceive, receive, end) against a responder
// thread on loopback UDP that answers each request at once with a
// one-packet response; the binding's cached call and its activity are
// reused from call to call. Beside it, in the same run, a raw UDP
// ping-pong of the same bytes (an 88-byte request, an 84-byte answer)
// between two plain sockets: the floor a call cannot go below.
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "rpc/combind.h"
#include "rpc/comcall.h"
#include "rpc/cominit.h"
#include "rpc/dce_pthread.h"
#include "rpc/dg/dgpkt.h"
#include "rpc/rpcsts.h"

namespace {

rpc_if_rep_t kIfspec = {1, 1, 1, {0x0badf00d, 0x1, 0x2, 0x3, 0x4, {5, 6, 7, 8, 9, 10}}, 2, {0, nullptr},
                        {0, nullptr}, nullptr, nullptr};

int open_loopback(uint16_t *port) {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  struct sockaddr_in sin{};
  sin.sin_family = AF_INET;
  sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<struct sockaddr *>(&sin), sizeof sin);
  socklen_t len = sizeof sin;
  getsockname(fd, reinterpret_cast<struct sockaddr *>(&sin), &len);
  *port = ntohs(sin.sin_port);
  return fd;
}

// Answers every datagram at once: a request with a response of 4 bytes
// (the request's header with type, drep, length and flags changed), any
// other datagram of 88 bytes with 84 bytes (the raw ping-pong).
class Responder {
 public:
  explicit Responder(bool rpc) : rpc_(rpc) {
    fd_ = open_loopback(&port_);
    thread_ = std::thread([this] { loop(); });
  }
  ~Responder() {
    stop_ = true;
    thread_.join();
    close(fd_);
  }
  uint16_t port() const { return port_; }

 private:
  bool rpc_;
  int fd_;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;

  void loop() {
    uint8_t buf[2048];
    while (!stop_) {
      struct pollfd p = {fd_, POLLIN, 0};
      if (poll(&p, 1, 10) != 1) continue;
      struct sockaddr_in from;
      socklen_t fl = sizeof from;
      ssize_t n = recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<struct sockaddr *>(&from), &fl);
      if (n < 80) continue;
      size_t out = 84;
      if (rpc_) {
        if ((buf[1] & 0x1F) != RPC_C_DG_PT_REQUEST) continue;
        buf[1] = RPC_C_DG_PT_RESPONSE;
        buf[2] = 0;
        buf[3] = 0;
        buf[56] = 1;  // server boot time
        buf[74] = 4;
        buf[75] = 0;
      }
      sendto(fd_, buf, out, 0, reinterpret_cast<struct sockaddr *>(&from), fl);
    }
  }
};

void BM_DgCall(benchmark::State &state) {
  dce_pthread_init();
  rpc__init();
  Responder responder(true);
  std::string text = "ncadg_ip_udp:127.0.0.1[" + std::to_string(responder.port()) + "]";
  rpc_binding_handle_t h = nullptr;
  unsigned32 st;
  rpc_binding_from_string_binding(reinterpret_cast<const unsigned char *>(text.c_str()), &h, &st);
  if (st != rpc_s_ok) {
    state.SkipWithError("no binding");
    return;
  }
  uint8_t in[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  unsigned8 drep[4];
  for (auto _ : state) {
    rpc_call_handle_t call = nullptr;
    rpc_transfer_syntax_p_t syntax = nullptr;
    rpc_comm_start_call(h, 0, &kIfspec, 0, &call, &syntax, &st);
    rpc_iovector_t iov;
    iov.num_elt = 1;
    iov.elt[0] = {};
    iov.elt[0].flags = 1;
    iov.elt[0].data_addr = in;
    iov.elt[0].data_len = sizeof in;
    rpc_iovector_elt_t e{};
    rpc_comm_transceive(call, &iov, &e, reinterpret_cast<rpc_drep_p_t>(drep), &st);
    while (st == rpc_s_ok && e.data_len > 0) {
      benchmark::DoNotOptimize(e.data_addr[0]);
      rpc__iovector_elt_release(&e);
      rpc_comm_receive(call, &e, &st);
    }
    if (st != rpc_s_ok) {
      state.SkipWithError("call failed");
      break;
    }
    rpc_comm_end_call(&call, &st);
  }
  rpc_binding_free(&h, &st);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DgCall)->UseRealTime();

void BM_RawUdpPingPong(benchmark::State &state) {
  Responder responder(false);
  uint16_t port;
  int fd = open_loopback(&port);
  struct sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(responder.port());
  uint8_t request[88] = {4};
  uint8_t answer[2048];
  for (auto _ : state) {
    sendto(fd, request, sizeof request, 0, reinterpret_cast<struct sockaddr *>(&to), sizeof to);
    ssize_t n = recv(fd, answer, sizeof answer, 0);
    benchmark::DoNotOptimize(n);
  }
  close(fd);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawUdpPingPong)->UseRealTime();

}  // namespace
