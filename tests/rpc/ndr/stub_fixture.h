// Calls of the runtime's own interfaces through the loopback protocol row:
// the client stubs run against a string binding, the server side is the
// interface's server stub vector, chosen as a protocol's executor chooses
// it (the registry's entry for the interface, or a vector and managers the
// test gives), run on a call thread with the sender's representation
// unpacked. The request and the reply of the last call are kept.
#ifndef TESTS_RPC_NDR_STUB_FIXTURE_H
#define TESTS_RPC_NDR_STUB_FIXTURE_H

#include <mutex>
#include <vector>

#include "rpc/combind.h"
#include "rpc/comcthd.h"
#include "rpc/comif.h"
#include "rpc/cominit.h"
#include "rpc/ndr/ndrbase.h"
#include "rpc/ndr/stubexc.h"
#include "tests/rpc/fake_protocols.h"
#include "tests/rpc/ndr/loop_fixture.h"
#include "tests/rpc/rpc_test.h"

namespace stubtest {

namespace loop = fakeprot::loopback;

struct Served {
  const rpc_if_rep_t *ifspec = nullptr;                   // looked up in the registry ...
  const rpc_v2_server_stub_proc_t *server_epv = nullptr;  // ... unless a vector is given
  rpc_mgr_epv_t mgr_epv = nullptr;
  unsigned32 options = 0;  // the call options of the last call started
  std::mutex m;
  std::vector<unsigned8> reply;  // the last reply the server stub sent
  unsigned32 lookup_status = 0;
};
inline Served served;

inline void dispatch(rpc_binding_handle_t binding, rpc_call_handle_t call, rpc_iovector_elt_t *elt,
                     pointer_t drep, rpc_transfer_syntax_p_t syntax, rpc_mgr_epv_t, unsigned32 *status) {
  const rpc_v2_server_stub_proc_t *sepv = served.server_epv;
  rpc_mgr_epv_t mepv = served.mgr_epv;
  if (!sepv && !served.ifspec) return;  // the test presents the answer itself
  if (!sepv) {
    uuid_t nil = {};
    unsigned16 hint = RPC_C_INVALID_IHINT;
    rpc_if_rep_p_t found = nullptr;
    pointer_t s = nullptr;
    rpc__if_lookup(&served.ifspec->id, served.ifspec->vers, &nil, &hint, &found, &s, &mepv,
                   &served.lookup_status);
    if (served.lookup_status != rpc_s_ok) {
      *status = served.lookup_status;
      return;
    }
    sepv = static_cast<const rpc_v2_server_stub_proc_t *>(s);
  }
  // A protocol hands the stub the sender's label unpacked.
  rpc_ndr_format_t format = rpc__ndr_unpack_drep(static_cast<unsigned8 *>(drep));
  sepv[loop::of(call)->opnum](binding, call, elt, &format, syntax, mepv, status);
  std::lock_guard<std::mutex> lock(served.m);
  served.reply = loop::of(call)->reply;
}

inline rpc_call_rep_p_t recording_start(rpc_binding_rep_p_t binding, unsigned32 options,
                                        rpc_if_rep_p_t ifspec, unsigned32 opnum,
                                        rpc_transfer_syntax_p_t *syntax, unsigned32 *status) {
  served.options = options;
  return loop::start(binding, options, ifspec, opnum, syntax, status);
}

class StubCall : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    ASSERT_TRUE(ndrtest::start_looped_runtime(RPC_C_PROTOCOL_ID_NCADG));
    loop::call_vector.call_start = recording_start;
    loop::options.server_stub = dispatch;
    served.ifspec = nullptr;
    served.server_epv = nullptr;
    served.mgr_epv = nullptr;
    unsigned32 status;
    rpc_binding_from_string_binding(reinterpret_cast<const unsigned char *>(kBinding), &binding, &status);
    ASSERT_EQ(status, rpc_s_ok);
  }
  void TearDown() override {
    unsigned32 status;
    rpc_binding_free(&binding, &status);
    ndrtest::stop_looped_runtime(RPC_C_PROTOCOL_ID_NCADG);
    loop::call_vector.call_start = loop::start;
  }
  std::vector<unsigned8> reply() {
    std::lock_guard<std::mutex> lock(served.m);
    return served.reply;
  }
  static constexpr const char *kBinding = "ncadg_ip_udp:127.0.0.1[4000]";
  rpc_binding_handle_t binding = nullptr;
};

}  // namespace stubtest

#endif
