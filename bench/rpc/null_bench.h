// What the null-call benchmarks of both protocols share: a null interface
// whose stubs run the runtime's own stub flows over the marshalling
// interpreters (two operations without parameters, one at-most-once, one
// idempotent), the runtime started once as a server on an ephemeral port,
// and the two yardsticks measured beside it in the same run: libtirpc's
// null procedure (server and client in this process, no port mapper) and a
// raw ping-pong of the bytes a null call puts on the wire. Every server
// here is started once per program and left running until it exits.
#ifndef BENCH_RPC_NULL_BENCH_H
#define BENCH_RPC_NULL_BENCH_H

#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <mutex>
#include <string>
#include <thread>

#include "bench/rpc/call_counters.h"
#include "rpc/combind.h"
#include "rpc/comif.h"
#include "rpc/cominit.h"
#include "rpc/comnet.h"
#include "rpc/dce_pthread.h"
#include "rpc/exc_handling.h"
#include "rpc/ndr/stubflow.h"
#include "rpc/ndr/tvbytes.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcsts.h"
#include "tests/rpc/listen_port.h"

#ifdef PONTAL_BENCH_TIRPC
#include <rpc/rpc.h>
#include <rpc/svc_soc.h>
#endif

namespace nullbench {

// ---- The null interface ----

// The managers do nothing: the call's cost is all in the runtime.
struct NullEpv {
  void (*null_once)(rpc_binding_handle_t);
  void (*null_idempotent)(rpc_binding_handle_t);
};
inline void null_manager(rpc_binding_handle_t) {}
inline const NullEpv kManagers = {null_manager, null_manager};

inline const rpc_stub_type_vector kTypeVector[] = {
    TV_HEADER(1, TV_UUID(0x6e0a11b3, 0x42c7, 0x4d15, 0x9a, 0x2e, 0x5b, 0x71, 0x0c, 0xd4, 0x88, 0x3f), 112, 2),
    /* 64: operations {options, slots, in count, in list, out count, out list} */
    TV_W(0), TV_W(2), TV_W(0), TV_W(0xFFFFFFFF), TV_W(0), TV_W(0xFFFFFFFF),
    TV_W(2), TV_W(2), TV_W(0), TV_W(0xFFFFFFFF), TV_W(0), TV_W(0xFFFFFFFF),
    /* 112: interface flags */
    TV_W(0x10)};
inline const unsigned32 kOffsetVector[] = {0};
inline const rpc_ss_routine_t kNoRoutines[1] = {nullptr};

inline void call_null_once(rpc_mgr_epv_t epv, rpc_binding_handle_t b, pointer_t *) {
  static_cast<const NullEpv *>(epv)->null_once(b);
}
inline void call_null_idempotent(rpc_mgr_epv_t epv, rpc_binding_handle_t b, pointer_t *) {
  static_cast<const NullEpv *>(epv)->null_idempotent(b);
}
inline const rpc_stub_server_op_t kServerOps[2] = {
    {kTypeVector, kOffsetVector, kNoRoutines, 0, 0, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0, call_null_once},
    {kTypeVector, kOffsetVector, kNoRoutines, 1, 0, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0, call_null_idempotent},
};

template <int op>
void server_stub(rpc_binding_handle_t binding, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t drep,
                 rpc_transfer_syntax_p_t, rpc_mgr_epv_t mgr_epv, unsigned32 *status) {
  rpc__stub_server_call(&kServerOps[op], binding, call, elt, drep, mgr_epv, status);
}
inline rpc_v2_server_stub_proc_t server_epv[2] = {server_stub<0>, server_stub<1>};

inline rpc_if_rep_t ifspec = {1, 2, 1, {0x6e0a11b3, 0x42c7, 0x4d15, 0x9a, 0x2e, {0x5b, 0x71, 0x0c, 0xd4, 0x88, 0x3f}},
                              2, {0, nullptr}, {1, rpc_g_ndr_syntax_id},
                              reinterpret_cast<pointer_t>(server_epv), nullptr};

inline const rpc_stub_client_op_t kClientOps[2] = {
    {&ifspec, kTypeVector, kOffsetVector, kNoRoutines, 0, 0, 0, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0, 0, 0},
    {&ifspec, kTypeVector, kOffsetVector, kNoRoutines, 1, rpc_c_call_idempotent, 0, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0, 0, 0},
};

// The client stub of operation 0 (at most once) or 1 (idempotent); false
// when the call raised.
inline bool call_null(rpc_binding_handle_t binding, int op) {
  volatile bool ok = true;
  TRY
    pointer_t params[2] = {nullptr, &binding};
    rpc__stub_client_call(&kClientOps[op], binding, params, nullptr);
  CATCH_ALL
    ok = false;
  ENDTRY
  return ok;
}

// ---- The runtime's server ----

// Starts the runtime as a server of the null interface on one protocol
// sequence with 16 call threads; the port, 0 when it could not start.
inline unsigned start_server(const char *protseq, unsigned32 protocol_id) {
  dce_pthread_init();
  rpc__init();
  unsigned32 st;
  rpc_server_use_protseq(reinterpret_cast<const unsigned char *>(protseq), 16, &st);
  if (st != rpc_s_ok) return 0;
  rpc_server_register_if(&ifspec, nullptr, const_cast<NullEpv *>(&kManagers), &st);
  if (st != rpc_s_ok) return 0;
  unsigned port = rpctest::server_port(protocol_id);
  std::thread([] {
    unsigned32 listen_st;
    rpc_server_listen(16, &listen_st);
  }).detach();
  while (!rpc__server_is_listening()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return port;
}

// A binding of this client thread's own, null on failure.
inline rpc_binding_handle_t bind_to(const char *protseq, unsigned port) {
  std::string text = std::string(protseq) + ":127.0.0.1[" + std::to_string(port) + "]";
  rpc_binding_handle_t h = nullptr;
  unsigned32 st;
  rpc_binding_from_string_binding(reinterpret_cast<const unsigned char *>(text.c_str()), &h, &st);
  return st == rpc_s_ok ? h : nullptr;
}

// Null calls through the stubs on a binding of this thread's own to the
// runtime's server on port (0: it did not start); state.range(0) picks the
// operation (0 at most once, 1 idempotent). The binding's first call is
// not measured: it makes a datagram activity known to the server (the
// who-are-you callback) or connects and binds an association.
inline void measure_null_calls(benchmark::State &state, const char *protseq, unsigned port) {
  rpc_binding_handle_t h = port ? bind_to(protseq, port) : nullptr;
  if (!h) {
    state.SkipWithError("no server");
    return;
  }
  int op = static_cast<int>(state.range(0));
  if (!call_null(h, op)) state.SkipWithError("first call failed");
  callcounters::PerCall counted(state);
  for (auto _ : state) {
    if (!call_null(h, op)) {
      state.SkipWithError("call failed");
      break;
    }
  }
  counted.report(state);
  unsigned32 st;
  rpc_binding_free(&h, &st);
  state.SetItemsProcessed(state.iterations());
}

// ---- Plain sockets ----

// A socket of a type bound to an ephemeral port of 127.0.0.1; its address
// in *addr.
inline int loopback_socket(int type, sockaddr_in *addr) {
  int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  *addr = {};
  addr->sin_family = AF_INET;
  addr->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof *addr;
  if (bind(fd, reinterpret_cast<sockaddr *>(addr), sizeof *addr) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr *>(addr), &len) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

inline void no_delay(int fd) {
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// Reads exactly n bytes; false when the peer closed or failed first.
inline bool read_full(int fd, unsigned8 *buf, size_t n) {
  for (size_t got = 0; got < n;) {
    ssize_t r = recv(fd, buf + got, n - got, 0);
    if (r <= 0) return false;
    got += static_cast<size_t>(r);
  }
  return true;
}

// A connection to a listening TCP port of 127.0.0.1, -1 on failure.
inline int connect_to(const sockaddr_in &addr) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  no_delay(fd);
  return fd;
}

// A UDP responder answering every datagram with `answer` bytes from one
// thread (as one server thread answers many clients); its address.
inline sockaddr_in udp_responder(size_t answer) {
  sockaddr_in addr;
  int fd = loopback_socket(SOCK_DGRAM, &addr);
  if (fd < 0) return {};
  std::thread([fd, answer] {
    unsigned8 buf[2048] = {};
    for (;;) {
      sockaddr_in from;
      socklen_t len = sizeof from;
      if (recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&from), &len) < 0) continue;
      sendto(fd, buf, answer, 0, reinterpret_cast<sockaddr *>(&from), len);
    }
  }).detach();
  return addr;
}

// A TCP responder: every connection gets a thread that answers each
// `request` bytes read with `answer` bytes; its address.
inline sockaddr_in tcp_responder(size_t request, size_t answer) {
  sockaddr_in addr;
  int lfd = loopback_socket(SOCK_STREAM, &addr);
  if (lfd < 0 || listen(lfd, 64) != 0) return {};
  std::thread([lfd, request, answer] {
    for (;;) {
      int fd = accept4(lfd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      no_delay(fd);
      std::thread([fd, request, answer] {
        std::string in(request, '\0'), out(answer, '\0');
        while (read_full(fd, reinterpret_cast<unsigned8 *>(in.data()), request) &&
               send(fd, out.data(), answer, MSG_NOSIGNAL) == static_cast<ssize_t>(answer)) {
        }
        close(fd);
      }).detach();
    }
  }).detach();
  return addr;
}

// ---- libtirpc ----

#ifdef PONTAL_BENCH_TIRPC
constexpr unsigned long kTirpcProgram = 0x20000513;
constexpr unsigned long kTirpcVersion = 1;

// xdr_void as the type the calls take (the library declares it without
// parameters).
inline bool_t xdr_nothing(XDR *, ...) { return TRUE; }

// Procedure 1 takes and answers opaque bytes (xdr_bytes) of up to this
// many.
constexpr u_int kTirpcMaxBytes = 1 << 20;
constexpr unsigned long kTirpcEcho = 1;

// An opaque byte string for xdr_bytes: decoding allocates it (libtirpc's
// mem_alloc), xdr_free gives it back.
struct TirpcBytes {
  char *data = nullptr;
  u_int len = 0;
};
inline bool_t xdr_tirpc_bytes(XDR *xdrs, ...) {
  va_list ap;
  va_start(ap, xdrs);
  auto *b = va_arg(ap, TirpcBytes *);
  va_end(ap);
  return xdr_bytes(xdrs, &b->data, &b->len, kTirpcMaxBytes);
}

inline void tirpc_dispatch(svc_req *request, SVCXPRT *xprt) {
  if (request->rq_proc == NULLPROC) {
    svc_sendreply(xprt, xdr_nothing, nullptr);
  } else if (request->rq_proc == kTirpcEcho) {
    TirpcBytes in;
    if (!svc_getargs(xprt, xdr_tirpc_bytes, &in)) {
      svcerr_decode(xprt);
      return;
    }
    svc_sendreply(xprt, xdr_tirpc_bytes, &in);
    svc_freeargs(xprt, xdr_tirpc_bytes, &in);
  } else {
    svcerr_noproc(xprt);
  }
}

// A libtirpc server of the null procedure on a socket of the type, served
// by svc_run on a thread of its own; registered with no port mapper. Its
// address (port 0 when it could not start).
inline sockaddr_in tirpc_server(int type) {
  sockaddr_in addr;
  int fd = loopback_socket(type, &addr);
  if (fd < 0) return {};
  SVCXPRT *xprt = nullptr;
  if (type == SOCK_DGRAM) {
    xprt = svc_dg_create(fd, 0, 0);
  } else if (listen(fd, 64) == 0) {
    xprt = svc_vc_create(fd, 0, 0);
  }
  if (!xprt || !svc_register(xprt, kTirpcProgram, kTirpcVersion, tirpc_dispatch, 0)) {
    close(fd);
    return {};
  }
  std::thread(svc_run).detach();
  return addr;
}

// A client of that server on a socket of its own, null on failure.
inline CLIENT *tirpc_client(int type, sockaddr_in server) {
  netbuf nb = {sizeof server, sizeof server, &server};
  CLIENT *c = nullptr;
  if (type == SOCK_DGRAM) {
    sockaddr_in mine;
    int fd = loopback_socket(SOCK_DGRAM, &mine);
    if (fd >= 0) c = clnt_dg_create(fd, &nb, kTirpcProgram, kTirpcVersion, 0, 0);
    if (!c && fd >= 0) close(fd);
  } else {
    int fd = connect_to(server);
    if (fd >= 0) c = clnt_vc_create(fd, &nb, kTirpcProgram, kTirpcVersion, 0, 0);
    if (!c && fd >= 0) close(fd);
  }
  if (c) clnt_control(c, CLSET_FD_CLOSE, nullptr);
  return c;
}

// A client of this thread's own to the libtirpc server started once for
// the socket type, null on failure.
inline CLIENT *tirpc_client_of_shared_server(int type) {
  static sockaddr_in servers[2] = {};
  sockaddr_in &server = servers[type == SOCK_DGRAM];
  {
    static std::mutex m;
    std::lock_guard<std::mutex> lock(m);
    if (!server.sin_port) server = tirpc_server(type);
  }
  return server.sin_port ? tirpc_client(type, server) : nullptr;
}

// libtirpc's null procedure from a client of this thread's own to the
// server started once for the socket type.
inline void measure_tirpc_null(benchmark::State &state, int type) {
  CLIENT *c = tirpc_client_of_shared_server(type);
  if (!c) {
    state.SkipWithError("no libtirpc server");
    return;
  }
  timeval timeout = {10, 0};
  callcounters::PerCall counted(state);
  for (auto _ : state) {
    if (clnt_call(c, NULLPROC, xdr_nothing, nullptr, xdr_nothing, nullptr, timeout) != RPC_SUCCESS) {
      state.SkipWithError("call failed");
      break;
    }
  }
  counted.report(state);
  clnt_destroy(c);
  state.SetItemsProcessed(state.iterations());
}
#endif

}  // namespace nullbench

#endif
