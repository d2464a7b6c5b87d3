// The fixture of the NDR tests that make calls through the loopback
// protocol row: the runtime started with one call thread, the connection
// row in loopback mode with fresh options, and a binding to go through it.
#ifndef TESTS_RPC_NDR_LOOP_FIXTURE_H
#define TESTS_RPC_NDR_LOOP_FIXTURE_H

#include "rpc/combind.h"
#include "rpc/comcthd.h"
#include "rpc/cominit.h"
#include "rpc/ndr/stubexc.h"
#include "tests/rpc/echo_interface.h"
#include "tests/rpc/fake_protocols.h"
#include "tests/rpc/rpc_test.h"

namespace ndrtest {

// The runtime started with one call thread and the protocol's row looping
// back with fresh options and an empty record; false when the call thread
// could not start.
inline bool start_looped_runtime(unsigned32 protocol_id) {
  fakeprot::install();
  rpc__init();
  rpc__stub_init_once();
  unsigned32 status;
  rpc__cthread_start_all(1, &status);
  if (status != rpc_s_ok) return false;
  fakeprot::loopback::install(protocol_id);
  fakeprot::loopback::options = fakeprot::loopback::Options{};
  fakeprot::loopback::forget_record();
  return true;
}

// Stops the call thread and gives the protocol's row its own vectors back.
inline void stop_looped_runtime(unsigned32 protocol_id) {
  unsigned32 status;
  rpc__cthread_stop_all(&status);
  fakeprot::loopback::uninstall(protocol_id);
}

class LoopbackCalls : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    ASSERT_TRUE(start_looped_runtime(RPC_C_PROTOCOL_ID_NCACN));
    unsigned32 status;
    rpc_binding_from_string_binding(reinterpret_cast<const unsigned char *>("ncacn_ip_tcp:127.0.0.1[4000]"),
                                    &binding, &status);
    ASSERT_EQ(status, rpc_s_ok);
  }
  void TearDown() override {
    unsigned32 status;
    rpc_binding_free(&binding, &status);
    stop_looped_runtime(RPC_C_PROTOCOL_ID_NCACN);
  }
  // A call of the echo interface's operation 0.
  rpc_call_handle_t start(unsigned32 *status) {
    rpc_call_handle_t call = nullptr;
    rpc_transfer_syntax_p_t syntax = nullptr;
    rpc_comm_start_call(binding, 0, &echo::ifspec, 0, &call, &syntax, status);
    return call;
  }
  rpc_binding_handle_t binding = nullptr;
};

}  // namespace ndrtest

#endif
