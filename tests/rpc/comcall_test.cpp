// The call interface: the checks of rpc_comm_start_call, forwarding to the
// protocol the call record names, the lock-trace codes, the release rule of
// received elements and the statistics summed over the protocols.
#include "echo_interface.h"
#include "fake_protocols.h"
#include "rpc/combind.h"
#include "rpc/comcall.h"
#include "rpc/cominit.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcsts.h"
#include "rpc_test.h"

namespace {

class CallInterface : public fakeprot::BoundTest {
 protected:
  rpc_call_handle_t start(rpc_if_rep_t *iface, unsigned32 *status, rpc_binding_handle_t b = nullptr) {
    rpc_call_handle_t call = reinterpret_cast<rpc_call_handle_t>(0x10);
    rpc_transfer_syntax_p_t syntax;
    rpc_comm_start_call(b ? b : binding_, 0, iface, 0, &call, &syntax, status);
    return call;
  }
};

TEST_F(CallInterface, StartChecksTheBindingAndTheInterfaceFirst) {
  unsigned32 status;
  rpc_call_handle_t call = reinterpret_cast<rpc_call_handle_t>(0x10);
  rpc_transfer_syntax_p_t syntax;
  rpc_comm_start_call(nullptr, 0, &echo::ifspec, 0, &call, &syntax, &status);
  EXPECT_EQ(status, rpc_s_invalid_binding);
  EXPECT_EQ(call, nullptr);
  // A protocol without init routine is absent: refused as a null binding.
  rpc_g_protocol_id[RPC_C_PROTOCOL_ID_NCADG].prot_init = nullptr;
  EXPECT_EQ(start(&echo::ifspec, &status), nullptr);
  EXPECT_EQ(status, rpc_s_invalid_binding);
  fakeprot::install();
  rpc_if_rep_t iface = echo::ifspec;
  iface.ifspec_vers = 2;
  EXPECT_EQ(start(&iface, &status), reinterpret_cast<rpc_call_handle_t>(0x10));
  EXPECT_EQ(status, rpc_s_wrong_ifspec_version);
  iface = echo::ifspec;
  iface.stub_rtl_if_vers = 3;
  EXPECT_EQ(start(&iface, &status), reinterpret_cast<rpc_call_handle_t>(0x10));
  EXPECT_EQ(status, rpc_s_unsupported_stub_version);
  EXPECT_EQ(fakeprot::seen[1].calls_sent, 0u);
  // Stub versions 0 and 1 (converted older interfaces) are taken.
  for (unsigned16 version : {0, 1, 2}) {
    iface.stub_rtl_if_vers = version;
    rpc_call_handle_t made = start(&iface, &status);
    ASSERT_EQ(status, rpc_s_ok) << version;
    EXPECT_EQ(made->protocol_id, binding_->protocol_id);
    rpc_comm_end_call(&made, &status);
    EXPECT_EQ(status, rpc_s_ok);
    EXPECT_EQ(made, nullptr);
  }
  EXPECT_EQ(fakeprot::seen[1].calls_sent, 3u);
}

// The timer thread writes the lock-trace cell too, with atomic stores.
unsigned16 last_lock_code() { return __atomic_load_n(rpc__dbg_lock_trace_cell(), __ATOMIC_RELAXED); }

TEST_F(CallInterface, TheOtherRoutinesForwardToTheCallsProtocol) {
  unsigned32 status;
  rpc_call_handle_t call = start(&echo::ifspec, &status);
  ASSERT_EQ(status, rpc_s_ok);
  EXPECT_EQ(last_lock_code(), 773);
  echo::Request request("data");
  rpc_comm_transmit(call, &request.iov, &status);
  EXPECT_EQ(status, rpc_s_ok);
  EXPECT_EQ(last_lock_code(), 775);
  EXPECT_EQ(fakeprot::fake(call)->request.size(), 4u);
  EXPECT_FALSE(rpc_comm_did_mgr_execute(call, &status));
  rpc_iovector_elt_t elt;
  rpc_comm_receive(call, &elt, &status);
  EXPECT_EQ(last_lock_code(), 779);
  EXPECT_EQ(elt.data_len, 0u);
  unsigned8 drep[4];
  rpc_comm_receive_fault(call, &elt, reinterpret_cast<rpc_drep_p_t>(drep), &status);
  EXPECT_EQ(status, rpc_s_no_fault);
  rpc_comm_alert(call, &status);
  EXPECT_EQ(status, rpc_s_ok);
  rpc_comm_block_until_free(call, &status);
  EXPECT_EQ(status, rpc_s_ok);
  fakeprot::fake(call)->answered = true;
  EXPECT_TRUE(rpc_comm_did_mgr_execute(call, &status));
  rpc_comm_end_call(&call, &status);
  EXPECT_EQ(last_lock_code(), 781);
  EXPECT_EQ(call, nullptr);
}

int released = 0;
unsigned8 *released_buffer = nullptr;
void count_release(unsigned8 *buffer) {
  released++;
  released_buffer = buffer;
}

TEST_F(CallInterface, AReleasedElementIsMarkedAndReleasedOnce) {
  released = 0;
  released_buffer = nullptr;
  unsigned8 buffer[4];
  rpc_iovector_elt_t elt = {count_release, 0, buffer, 4, buffer, 4};
  rpc__iovector_elt_release(&elt);
  EXPECT_EQ(released, 1);
  EXPECT_EQ(released_buffer, buffer);
  EXPECT_EQ(elt.buff_dealloc, nullptr);
  EXPECT_EQ(elt.buff_addr, RPC_C_IOVECTOR_ELT_RELEASED);
  EXPECT_EQ(elt.data_addr, RPC_C_IOVECTOR_ELT_RELEASED);
  rpc__iovector_elt_release(&elt);
  EXPECT_EQ(released, 1);
}

TEST_F(CallInterface, StatisticsAddUpThePresentProtocols) {
  fakeprot::seed_counters();
  rpc_comm_stats_t stats;
  rpc__comm_inq_stats(&stats);
  EXPECT_EQ(stats.calls_sent, 11u);
  EXPECT_EQ(stats.calls_rcvd, 22u);
  EXPECT_EQ(stats.pkts_sent, 33u);
  EXPECT_EQ(stats.pkts_rcvd, 44u);
  rpc_g_protocol_id[RPC_C_PROTOCOL_ID_NCACN].prot_init = nullptr;
  rpc__comm_inq_stats(&stats);
  EXPECT_EQ(stats.calls_sent, 10u);
  EXPECT_EQ(stats.pkts_rcvd, 40u);
  fakeprot::install();
}

}  // namespace
