// Version-1.5 calls per second: rpc_$sar with a 100-byte request against
// a version-1.5 server of this runtime on 127.0.0.1 answering 1 KiB or
// 64 KiB, and beside it, in the same run, the same calls made through the
// call interface (start, transceive, receive into one buffer, end) to the
// same server: the price of the version-1.5 layer is the ratio of the two.
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <setjmp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "rpc/combind.h"
#include "rpc/comcall.h"
#include "rpc/comif.h"
#include "rpc/cominit.h"
#include "rpc/comnet.h"
#include "rpc/dce_pthread.h"
#include "rpc/pfm15.h"
#include "rpc/rpc15.h"
#include "rpc/rpcsts.h"

namespace {

// The reply of the size the request's first word asks for.
void op_sized(rpc_$handle_t, unsigned8 *request, unsigned32, unsigned8 *reply_buf, unsigned32 reply_max, rpc_$drep_t,
              unsigned8 **reply, unsigned32 *reply_len, unsigned8 *must_free, unsigned32 *st) {
  static std::vector<unsigned8> big(1 << 20, 0x5a);
  unsigned32 n = 0;
  memcpy(&n, request, 4);
  if (n <= reply_max) {
    memset(reply_buf, 0x5a, n);
  } else {
    *reply = static_cast<unsigned8 *>(rpc_$malloc(n));
    memcpy(*reply, big.data(), n);
    *must_free = 1;
  }
  *reply_len = n;
  *st = 0;
}
const rpc_$server_routine_t kRoutines[] = {op_sized};

struct Server {
  rpc_$if_spec_t ifspec{};
  unsigned32 port = 0;
  std::thread listener;
  Server() {
    dce_pthread_init();
    ifspec.vers = 1;
    ifspec.opcnt = 1;
    ifspec.id = {0x5a4c1f00, 0x7711, 0x11d3, 0x80, 0x11, {0x08, 0x00, 0x1e, 0x05, 0x2c, 0x99}};
    unsigned32 st, len;
    rpc_$register(&ifspec, kRoutines, &st);
    socket_$addr_t addr;
    rpc_$use_family(socket_$internet, &addr, &len, &st);
    port = static_cast<unsigned32>(addr.data[0] << 8 | addr.data[1]);
    listener = std::thread([] {
      unsigned32 s;
      rpc_$listen(2, &s);
    });
    while (!rpc__server_is_listening()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
};

Server &server() {
  static Server *s = new Server();  // lives as long as the process
  return *s;
}

socket_$addr_t loopback(unsigned32 port) {
  socket_$addr_t a{};
  a.family = socket_$internet;
  a.data[0] = static_cast<unsigned8>(port >> 8);
  a.data[1] = static_cast<unsigned8>(port);
  const unsigned32 host = htonl(INADDR_LOOPBACK);
  memcpy(a.data + 2, &host, 4);
  return a;
}

// One rpc_$sar; 0 or the status it signalled.
unsigned32 one_sar(rpc_$handle_t h, const rpc_$if_spec_t *ifspec, unsigned8 *request, unsigned8 *buf,
                   unsigned32 room, unsigned32 *got) {
  pfm_$cleanup_rec_t rec;
  unsigned32 signalled = pfm_$cleanup(setjmp(rec.buf), &rec);
  if (signalled != pfm_$cleanup_set) {
    pfm_$enable();
    return signalled;
  }
  unsigned8 *reply = nullptr, must_free = 0;
  unsigned32 reply_len = 0, st;
  rpc_$drep_t drep;
  rpc_$sar(h, rpc_$idempotent, ifspec, 0, request, 100, buf, room, &reply, &reply_len, &drep, &must_free, &st);
  benchmark::DoNotOptimize(reply[reply_len - 1]);
  if (must_free) rpc_$free(reply);
  *got = reply_len;
  pfm_$rls_cleanup(&rec, &st);
  return 0;
}

// A handle bound to the server, and the request asking for n bytes.
rpc_$handle_t bound_handle(std::vector<unsigned8> *request, unsigned32 n) {
  socket_$addr_t to = loopback(server().port);
  unsigned32 st;
  request->assign(100, 0);
  memcpy(request->data(), &n, 4);
  return rpc_$bind(nullptr, &to, 16, &st);
}

void BM_Sar(benchmark::State &state) {
  Server &s = server();
  const unsigned32 n = static_cast<unsigned32>(state.range(0));
  std::vector<unsigned8> request, buf(1024);
  rpc_$handle_t h = bound_handle(&request, n);
  unsigned32 st;
  for (auto _ : state) {
    unsigned32 got = 0;
    if (one_sar(h, &s.ifspec, request.data(), buf.data(), static_cast<unsigned32>(buf.size()), &got) != 0 ||
        got != n) {
      state.SkipWithError("call failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * n);
  rpc_$free_handle(h, &st);
}

void BM_CallInterface(benchmark::State &state) {
  Server &s = server();
  const unsigned32 n = static_cast<unsigned32>(state.range(0));
  std::vector<unsigned8> request, reply(n + 1);
  rpc_$handle_t h15 = bound_handle(&request, n);
  unsigned32 st;
  rpc_binding_handle_t h = rpc_$binding_from_handle(h15);
  rpc_if_rep_t rep{};
  rep.ifspec_vers = 1;
  rep.opcnt = 1;
  rep.vers = s.ifspec.vers;
  rep.id = s.ifspec.id;
  rep.stub_rtl_if_vers = 1;
  unsigned8 drep[4];
  for (auto _ : state) {
    rpc_call_handle_t call = nullptr;
    rpc_transfer_syntax_p_t syntax = nullptr;
    rpc_comm_start_call(h, rpc_c_call_idempotent, &rep, 0, &call, &syntax, &st);
    rpc_iovector_t iov{};
    iov.num_elt = 1;
    iov.elt[0].flags = 1;
    iov.elt[0].data_addr = request.data();
    iov.elt[0].data_len = 100;
    rpc_iovector_elt_t e{};
    rpc_comm_transceive(call, &iov, &e, reinterpret_cast<rpc_drep_p_t>(drep), &st);
    unsigned32 got = 0;
    while (st == rpc_s_ok && e.data_len > 0) {
      if (got + e.data_len <= reply.size()) memcpy(reply.data() + got, e.data_addr, e.data_len);
      got += e.data_len;
      rpc__iovector_elt_release(&e);
      rpc_comm_receive(call, &e, &st);
    }
    unsigned32 end_st;
    rpc_comm_end_call(&call, &end_st);
    if (st != rpc_s_ok || got != n) {
      state.SkipWithError("call failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * n);
  rpc_$free_handle(h15, &st);
}

BENCHMARK(BM_Sar)->Arg(1024)->Arg(65536)->UseRealTime();
BENCHMARK(BM_CallInterface)->Arg(1024)->Arg(65536)->UseRealTime();

}  // namespace
