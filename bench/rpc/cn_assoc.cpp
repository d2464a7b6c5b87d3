// Client associations on loopback, through rpc__cn_assoc_request against
// server associations of this system (each accepted connection handed to
// rpc__cn_assoc_listen): opens per second (connect, bind, bind_ack, then
// the association aborted so that the next call opens again), reuse of an
// idle association whose interface is negotiated (no packet), and reuse
// with an alter context (a new interface each time). Beside them a plain
// TCP connect with a 72-byte write answered by 60 bytes, the bind
// exchange's sizes without the protocol.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "bench/rpc/cn_bench.h"
#include "rpc/cn/cnassoc.h"
#include "rpc/cn/cngrp.h"
#include "rpc/comif.h"
#include "rpc/cominit.h"
#include "rpc/dce_pthread.h"
#include "rpc/rpcmutex.h"

namespace {

constexpr int kInterfaces = 64;

int Listener(unsigned *port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || listen(fd, 64) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) != 0)
    return -1;
  *port = ntohs(a.sin_port);
  return fd;
}

// Accepts connections until stopped; each becomes a server association.
struct Server {
  int listener = -1;
  unsigned port = 0;
  std::string endpoint;
  std::atomic<bool> stop{false};
  std::thread acceptor;

  bool Start() {
    listener = Listener(&port);
    if (listener < 0) return false;
    endpoint = std::to_string(port);
    acceptor = std::thread([this] {
      for (;;) {
        int fd = accept(listener, nullptr, nullptr);
        if (stop || fd < 0) {
          if (fd >= 0) close(fd);
          return;
        }
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        unsigned32 st;
        RPC_MUTEX_LOCK(rpc_g_global_mutex);
        rpc__cn_assoc_listen(fd, reinterpret_cast<unsigned_char_p_t>(endpoint.data()), &st);
        RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
      }
    });
    return true;
  }
  ~Server() {
    stop = true;
    int wake = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    connect(wake, reinterpret_cast<sockaddr *>(&a), sizeof a);
    if (acceptor.joinable()) acceptor.join();
    close(wake);
    close(listener);
  }
};

rpc_if_rep_t interfaces[kInterfaces];

// The runtime once, with kInterfaces interfaces registered.
void Start() { cnbench::StartWithInterfaces(interfaces, kInterfaces); }

struct Client {
  rpc_cn_binding_rep_t binding = {};
  rpc_cn_call_rep_t call = {};
  explicit Client(unsigned port) {
    std::string ep = std::to_string(port);
    unsigned32 st;
    rpc__naf_addr_alloc(RPC_C_PROTSEQ_ID_NCACN_IP_TCP, rpc_g_protseq_id[RPC_C_PROTSEQ_ID_NCACN_IP_TCP].naf_id,
                        reinterpret_cast<const unsigned char *>(ep.c_str()),
                        reinterpret_cast<const unsigned char *>("127.0.0.1"), nullptr, &binding.common.rpc_addr, &st);
    binding.common.timeout = 5;
  }
  ~Client() {
    unsigned32 st;
    rpc__naf_addr_free(&binding.common.rpc_addr, &st);
  }
  // An association for the interface, released again at once; null on
  // failure.
  rpc_cn_assoc_p_t Use(rpc_if_rep_t *if_r) {
    rpc_transfer_syntax_t xfer;
    unsigned16 ctx;
    rpc_cn_sec_context_t *sec = nullptr;
    unsigned32 st;
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    rpc_cn_assoc_p_t assoc = rpc__cn_assoc_request(&call, &binding.common, if_r, &xfer, &ctx, &sec, &st);
    if (assoc) {
      rpc__cn_assoc_pop_call(assoc, &call);
      rpc__cn_assoc_dealloc(assoc, &call, &st);
    }
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return assoc;
  }
  // Ends the group's idle association, so that the next use opens.
  void Drop(rpc_cn_assoc_p_t assoc) {
    unsigned32 st;
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    rpc__cn_assoc_abort(assoc, &st);
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  }
};

// The runtime started and server listening; false, with the benchmark
// skipped, when it cannot listen.
bool Serve(benchmark::State &state, Server *server) {
  Start();
  if (server->Start()) return true;
  state.SkipWithError("no listener");
  return false;
}

void BM_CnAssocOpen(benchmark::State &state) {
  Server server;
  if (!Serve(state, &server)) return;
  Client client(server.port);
  for (auto _ : state) {
    rpc_cn_assoc_p_t assoc = client.Use(&interfaces[0]);
    if (!assoc) {
      state.SkipWithError("open failed");
      break;
    }
    client.Drop(assoc);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CnAssocOpen)->UseRealTime();

void BM_CnAssocReuse(benchmark::State &state) {
  Server server;
  if (!Serve(state, &server)) return;
  Client client(server.port);
  rpc_cn_assoc_p_t first = client.Use(&interfaces[0]);
  for (auto _ : state) {
    if (client.Use(&interfaces[0]) != first) {
      state.SkipWithError("not reused");
      break;
    }
  }
  if (first) client.Drop(first);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CnAssocReuse)->UseRealTime();

void BM_CnAssocReuseAlterContext(benchmark::State &state) {
  Server server;
  if (!Serve(state, &server)) return;
  Client client(server.port);
  rpc_cn_assoc_p_t assoc = client.Use(&interfaces[0]);
  int next = 1;
  for (auto _ : state) {
    if (next == kInterfaces) {
      // Every interface is negotiated on this association: a fresh one.
      state.PauseTiming();
      client.Drop(assoc);
      assoc = client.Use(&interfaces[0]);
      next = 1;
      state.ResumeTiming();
    }
    if (!assoc || client.Use(&interfaces[next++]) != assoc) {
      state.SkipWithError("not reused");
      break;
    }
  }
  if (assoc) client.Drop(assoc);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CnAssocReuseAlterContext)->UseRealTime();

void BM_TcpConnect72And60(benchmark::State &state) {
  unsigned port = 0;
  int listener = Listener(&port);
  std::atomic<bool> stop{false};
  std::thread answerer([&] {
    std::vector<unsigned8> in(72), out(60, 0x5a);
    for (;;) {
      int fd = accept(listener, nullptr, nullptr);
      if (stop || fd < 0) {
        if (fd >= 0) close(fd);
        return;
      }
      int one = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      size_t got = 0;
      while (got < in.size()) {
        ssize_t n = recv(fd, in.data() + got, in.size() - got, 0);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
      }
      if (send(fd, out.data(), out.size(), MSG_NOSIGNAL) < 0) state.SkipWithError("send");
      close(fd);
    }
  });
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  std::vector<unsigned8> bind(72, 0x11), ack(60);
  for (auto _ : state) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
        send(fd, bind.data(), bind.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bind.size())) {
      state.SkipWithError("connect");
      close(fd);
      break;
    }
    size_t got = 0;
    while (got < ack.size()) {
      ssize_t n = recv(fd, ack.data() + got, ack.size() - got, 0);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    close(fd);
  }
  stop = true;
  int wake = socket(AF_INET, SOCK_STREAM, 0);
  connect(wake, reinterpret_cast<sockaddr *>(&a), sizeof a);
  answerer.join();
  close(wake);
  close(listener);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TcpConnect72And60)->UseRealTime();

}  // namespace
