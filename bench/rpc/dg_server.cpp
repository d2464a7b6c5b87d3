// Small datagram calls per second between a client and a server of this
// runtime in one process over loopback UDP: the server's listener and
// call threads run a null operation (a 4-byte request, a 4-byte answer);
// the client calls it at most once (the who-are-you callback only on an
// activity's first call) or idempotently, from 1 and from 4 client
// threads, each with a binding of its own.
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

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
#include "tests/rpc/dg/dgport.h"

namespace {

void null_stub(rpc_binding_handle_t, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
               rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *status) {
  if (elt->buff_addr) rpc__iovector_elt_release(elt);
  unsigned8 out[4] = {1, 2, 3, 4};
  rpc_iovector_t iov{};
  iov.num_elt = 1;
  iov.elt[0].data_addr = out;
  iov.elt[0].data_len = sizeof out;
  rpc_comm_transmit(call, &iov, status);
}

rpc_v2_server_stub_proc_t g_sepv[1] = {null_stub};
void (*g_mepv[1])() = {nullptr};
rpc_if_rep_t g_spec = {1, 1, 1, {0xbe5c0001, 0x0002, 0x0003, 0x04, 0x05, {6, 7, 8, 9, 10, 11}}, 2, {0, nullptr},
                       {0, nullptr}, reinterpret_cast<pointer_t>(g_sepv), nullptr};

// The server, started once for the program.
struct Server {
  unsigned port = 0;
  Server() {
    dce_pthread_init();
    rpc__init();
    unsigned32 st;
    rpc_server_use_protseq(reinterpret_cast<const unsigned char *>("ncadg_ip_udp"), 16, &st);
    rpc_server_register_if(&g_spec, nullptr, reinterpret_cast<pointer_t>(g_mepv), &st);
    port = dgtest::server_port();
    std::thread([] {
      unsigned32 lst;
      rpc_server_listen(16, &lst);
    }).detach();
    while (!rpc__server_is_listening()) std::this_thread::yield();
  }
};

Server &server() {
  static Server s;
  return s;
}

void BM_DgNullCall(benchmark::State &state) {
  unsigned port = server().port;
  unsigned32 options = state.range(0) ? rpc_c_call_idempotent : 0;
  std::string text = "ncadg_ip_udp:127.0.0.1[" + std::to_string(port) + "]";
  rpc_binding_handle_t h = nullptr;
  unsigned32 st;
  rpc_binding_from_string_binding(reinterpret_cast<const unsigned char *>(text.c_str()), &h, &st);
  unsigned8 in[4] = {9, 8, 7, 6};
  for (auto _ : state) {
    rpc_call_handle_t call = nullptr;
    rpc_transfer_syntax_p_t syntax = nullptr;
    rpc_comm_start_call(h, options, &g_spec, 0, &call, &syntax, &st);
    if (st != rpc_s_ok) {
      state.SkipWithError("start failed");
      break;
    }
    rpc_iovector_t iov{};
    iov.num_elt = 1;
    iov.elt[0].data_addr = in;
    iov.elt[0].data_len = sizeof in;
    rpc_iovector_elt_t e{};
    unsigned8 drep[4];
    rpc_comm_transceive(call, &iov, &e, reinterpret_cast<rpc_drep_p_t>(drep), &st);
    while (st == rpc_s_ok && e.data_len > 0) {
      benchmark::DoNotOptimize(e.data_addr[0]);
      rpc__iovector_elt_release(&e);
      rpc_comm_receive(call, &e, &st);
    }
    unsigned32 est;
    rpc_comm_end_call(&call, &est);
    if (st != rpc_s_ok) {
      state.SkipWithError("call failed");
      break;
    }
  }
  rpc_binding_free(&h, &st);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DgNullCall)->ArgName("idempotent")->Arg(0)->Arg(1)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace
