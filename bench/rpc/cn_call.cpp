// Connection-protocol calls per second from one client thread through the
// call interface (start, transceive, receive, end) against this runtime's
// own server on loopback TCP: the listener, a receiver thread, a call
// thread and a stub that answers an 8-byte request with an empty reply;
// the association is reused from call to call. Beside it, in the same
// run, a raw TCP ping-pong of the same bytes (the 32-byte request, the
// 24-byte response) between two plain sockets.
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "rpc/combind.h"
#include "rpc/comcall.h"
#include "rpc/comif.h"
#include "rpc/cominit.h"
#include "rpc/comnet.h"
#include "rpc/dce_pthread.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcsts.h"

namespace {

void NullStub(rpc_binding_handle_t, rpc_call_handle_t, rpc_iovector_elt_t *elt, pointer_t, rpc_transfer_syntax_p_t,
              rpc_mgr_epv_t, unsigned32 *st) {
  rpc__iovector_elt_release(elt);
  *st = rpc_s_ok;
}

rpc_v2_server_stub_proc_t stubs[] = {NullStub};
rpc_syntax_id_t ndr = {{0x8a885d04, 0x1ceb, 0x11c9, 0x9f, 0xe8, {0x08, 0x00, 0x2b, 0x10, 0x48, 0x60}}, 2};
pointer_t mgr[1] = {};
rpc_if_rep_t kIfspec = {1, 1, 1, {0x3d1c8a77, 0x5e01, 0x4b7d, 0x8c, 0x11, {1, 2, 3, 4, 5, 6}}, 2, {0, nullptr},
                        {1, &ndr}, reinterpret_cast<pointer_t>(stubs), mgr};

// The runtime started once as a server listening on an ephemeral port.
unsigned ServerPort() {
  static unsigned port = [] {
    dce_pthread_init();
    unsigned32 st;
    rpc_server_register_if(&kIfspec, nullptr, nullptr, &st);
    rpc_server_use_protseq(reinterpret_cast<const unsigned char *>("ncacn_ip_tcp"), 1, &st);
    if (st != rpc_s_ok) return 0u;
    unsigned found = 0;
    RPC_MUTEX_LOCK(rpc_g_listener_state.mutex);
    for (unsigned i = 0; i < rpc_g_listener_state.high_water && !found; i++) {
      const rpc_listener_sock_t &s = rpc_g_listener_state.socks[i];
      if ((s.flags & RPC_C_LSOCK_BUSY) && s.protocol_id == RPC_C_PROTOCOL_ID_NCACN) {
        sockaddr_in a = {};
        socklen_t len = sizeof a;
        getsockname(s.desc, reinterpret_cast<sockaddr *>(&a), &len);
        found = ntohs(a.sin_port);
      }
    }
    RPC_MUTEX_UNLOCK(rpc_g_listener_state.mutex);
    std::thread([] {
      unsigned32 listen_st;
      rpc_server_listen(4, &listen_st);
    }).detach();
    while (!rpc__server_is_listening()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return found;
  }();
  return port;
}

void BM_CnNullCall(benchmark::State &state) {
  unsigned port = ServerPort();
  if (!port) {
    state.SkipWithError("no server");
    return;
  }
  unsigned32 st;
  rpc_binding_handle_t h = nullptr;
  std::string text = "ncacn_ip_tcp:127.0.0.1[" + std::to_string(port) + "]";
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
    if (st != rpc_s_ok) {
      state.SkipWithError("start failed");
      break;
    }
    rpc_iovector_t iov;
    iov.num_elt = 1;
    iov.elt[0] = {};
    iov.elt[0].flags = 1;
    iov.elt[0].data_addr = in;
    iov.elt[0].data_len = sizeof in;
    rpc_iovector_elt_t e{};
    rpc_comm_transceive(call, &iov, &e, reinterpret_cast<rpc_drep_p_t>(drep), &st);
    while (st == rpc_s_ok && (e.data_len > 0 || e.buff_addr)) {
      rpc__iovector_elt_release(&e);
      rpc_comm_receive(call, &e, &st);
    }
    unsigned32 end_st;
    rpc_comm_end_call(&call, &end_st);
    if (st != rpc_s_ok) {
      state.SkipWithError("call failed");
      break;
    }
  }
  rpc_binding_free(&h, &st);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CnNullCall)->UseRealTime();

void BM_RawTcpPingPong(benchmark::State &state) {
  int lfd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  bind(lfd, reinterpret_cast<sockaddr *>(&a), sizeof a);
  listen(lfd, 1);
  getsockname(lfd, reinterpret_cast<sockaddr *>(&a), &len);
  std::thread peer([lfd] {
    int fd = accept(lfd, nullptr, nullptr);
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    uint8_t buf[32];
    uint8_t answer[24] = {5};
    for (;;) {
      size_t got = 0;
      while (got < sizeof buf) {
        ssize_t n = recv(fd, buf + got, sizeof buf - got, 0);
        if (n <= 0) {
          close(fd);
          return;
        }
        got += static_cast<size_t>(n);
      }
      if (send(fd, answer, sizeof answer, MSG_NOSIGNAL) != sizeof answer) break;
    }
    close(fd);
  });
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  uint8_t request[32] = {5};
  uint8_t answer[24];
  for (auto _ : state) {
    send(fd, request, sizeof request, MSG_NOSIGNAL);
    size_t got = 0;
    while (got < sizeof answer) {
      ssize_t n = recv(fd, answer + got, sizeof answer - got, 0);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    benchmark::DoNotOptimize(got);
  }
  close(fd);
  peer.join();
  close(lfd);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawTcpPingPong)->UseRealTime();

}  // namespace
