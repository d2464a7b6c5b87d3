// Connection fragments on loopback: 4096-byte fragments per second sent
// with rpc__cn_assoc_send_frag by a client association, read, checked and
// queued by a server association's receiver thread, and taken from its
// queue; beside it the same bytes as a plain TCP stream (send and recv of
// 4096-byte blocks on one connection). Each round moves 16 fragments.
// Items per second is the figure; the ratio of the two is the protocol's
// cost over the bare socket.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "rpc/cn/cnassoc.h"
#include "rpc/cn/cnpkt.h"
#include "rpc/cominit.h"
#include "rpc/dce_pthread.h"
#include "rpc/rpcmutex.h"

namespace {

constexpr int kPerRound = 16;
constexpr unsigned16 kFragSize = 4096;

// A connected loopback pair with no delayed sending.
bool Connect(int *client, int *server) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr *>(&a), &len) != 0)
    return false;
  *client = socket(AF_INET, SOCK_STREAM, 0);
  if (connect(*client, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) return false;
  *server = accept(listener, nullptr, nullptr);
  close(listener);
  int one = 1;
  setsockopt(*client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  setsockopt(*server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return *server >= 0;
}

std::vector<unsigned8> Fragment() {
  std::vector<unsigned8> f(kFragSize);
  for (size_t i = 0; i < f.size(); i++) f[i] = static_cast<unsigned8>(i);
  rpc__cn_pkt_format_hdr(f.data(), RPC_C_CN_PKT_REQUEST, 3, kFragSize, 0, 1);
  return f;
}

void BM_CnFragments(benchmark::State &state) {
  dce_pthread_init();
  rpc__init();
  rpc__cn_lists_init();
  int client, server;
  if (!Connect(&client, &server)) {
    state.SkipWithError("no loopback connection");
    return;
  }
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  unsigned32 st;
  rpc_cn_assoc_p_t receiving = rpc__cn_assoc_listen(server, nullptr, &st);
  rpc_cn_assoc_t sending = {};
  sending.flags = RPC_C_CN_ASSOC_CLIENT;
  sending.socket = client;
  RPC_COND_INIT(sending.rcvr_cond);
  std::vector<unsigned8> frag = Fragment();
  rpc_iovector_t iov = {};
  iov.num_elt = 1;
  iov.elt[0].data_addr = frag.data();
  iov.elt[0].data_len = kFragSize;
  int64_t moved = 0;
  for (auto _ : state) {
    for (int i = 0; i < kPerRound; i++) rpc__cn_assoc_send_frag(&sending, &iov, nullptr, &st);
    for (int i = 0; i < kPerRound; i++) {
      rpc_cn_fragbuf_p_t fb = nullptr;
      rpc__cn_assoc_receive_frag(receiving, &fb, &st);
      if (st != 0 || !fb || fb->data_size != kFragSize) {
        state.SkipWithError("a fragment went missing");
        break;
      }
      RPC_CN_FRAGBUF_RELEASE(fb);
      moved++;
    }
  }
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  state.SetItemsProcessed(moved);
  state.SetBytesProcessed(moved * kFragSize);
  // The receiver keeps its association; the process ends with the run.
  close(client);
}
BENCHMARK(BM_CnFragments)->UseRealTime();

void BM_PlainTcpStream(benchmark::State &state) {
  int client, server;
  if (!Connect(&client, &server)) {
    state.SkipWithError("no loopback connection");
    return;
  }
  std::vector<unsigned8> frag = Fragment(), in(kFragSize);
  int64_t moved = 0;
  for (auto _ : state) {
    for (int i = 0; i < kPerRound; i++) send(client, frag.data(), frag.size(), MSG_NOSIGNAL);
    for (int i = 0; i < kPerRound; i++) {
      size_t got = 0;
      while (got < in.size()) {
        ssize_t n = recv(server, in.data() + got, in.size() - got, 0);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
      }
      moved++;
    }
  }
  state.SetItemsProcessed(moved);
  state.SetBytesProcessed(moved * kFragSize);
  close(client);
  close(server);
}
BENCHMARK(BM_PlainTcpStream)->UseRealTime();

}  // namespace
