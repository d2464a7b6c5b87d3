// Small calls per second through the runtime's own stubs: the management
// client stub asks whether the server listens, the loopback protocol row
// hands the request to the server stub on a call thread, the manager
// answers and the reply comes back through the unmarshalling. Everything
// of a call but the network is in it: the two stub flows, both
// interpreters, the call thread hand-off. Items per second is the figure.
#include <benchmark/benchmark.h>

#include "rpc/combind.h"
#include "rpc/comcthd.h"
#include "rpc/cominit.h"
#include "rpc/ndr/mgmtstub.h"
#include "rpc/ndr/stubexc.h"
#include "tests/rpc/fake_protocols.h"

namespace {

namespace loop = fakeprot::loopback;

void serve(rpc_binding_handle_t binding, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t drep,
           rpc_transfer_syntax_p_t syntax, rpc_mgr_epv_t, unsigned32 *status) {
  rpc_ndr_format_t format = rpc__ndr_unpack_drep(static_cast<unsigned8 *>(drep));
  mgmt_v1_0_s_epv[loop::of(call)->opnum](binding, call, elt, &format, syntax,
                                         const_cast<mgmt_v1_0_epv_t *>(&rpc_g_mgmt_mgr_epv), status);
}

rpc_binding_handle_t Setup() {
  static rpc_binding_handle_t binding = nullptr;
  if (!binding) {
    fakeprot::install();
    rpc__init();
    rpc__stub_init_once();
    unsigned32 status;
    rpc__cthread_start_all(1, &status);
    loop::install(RPC_C_PROTOCOL_ID_NCADG);
    loop::options.server_stub = serve;
    rpc_binding_from_string_binding(reinterpret_cast<const unsigned char *>("ncadg_ip_udp:127.0.0.1[4000]"), &binding,
                                    &status);
  }
  return binding;
}

void BM_MgmtIsServerListening(benchmark::State &state) {
  rpc_binding_handle_t binding = Setup();
  unsigned32 status = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(rpc__mgmt_is_server_listening(binding, &status));
    if (status != 0) state.SkipWithError("call failed");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MgmtIsServerListening)->UseRealTime();

}  // namespace
