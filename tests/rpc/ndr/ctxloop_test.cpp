// Context handles end to end through the loopback protocol row: a counter
// interface whose open answers an [out] context handle, whose add takes it
// [in] and whose close takes it [in, out] and answers it nil. Both sides
// run the marshalling interpreters; the server's store opens, finds and
// closes the counter, and runs it down when the loopback loses the client.
#include <stdlib.h>
#include <string.h>

#include <atomic>

#include "rpc/combind.h"
#include "rpc/comcthd.h"
#include "rpc/cominit.h"
#include "rpc/ctxcallee.h"
#include "rpc/ndr/ndrmarsh.h"
#include "rpc/ndr/ndrunmar.h"
#include "rpc/ndr/stubctx.h"
#include "rpc/ndr/stubexc.h"
#include "tests/rpc/echo_interface.h"
#include "tests/rpc/fake_protocols.h"
#include "tests/rpc/ndr/loop_fixture.h"
#include "tests/rpc/ndr/ndr_fixture.h"
#include "tests/rpc/rpc_test.h"

namespace {

namespace loop = fakeprot::loopback;
using ndrtest::TypeVector;

enum Op : unsigned16 { kOpen, kAdd, kClose };

// Parameters: 1 the handle, 2 [in] long n, 3 [out] long total.
struct Lists {
  size_t add_in, ctx_inout, ctx_out, total_out;
};
TypeVector *tv;
Lists lists;

void Build(TypeVector &v) {
  lists.add_in = v.align(4).here();
  v.word(1).bytes({42, 254}).word(2).bytes({9, 254});
  lists.ctx_inout = v.align(4).here();
  v.word(1).bytes({43, 254});
  lists.ctx_out = v.align(4).here();
  v.word(1).bytes({44, 254});
  lists.total_out = v.align(4).here();
  v.word(3).bytes({9, 254});
  v.finish();
}

rpc_ss_marsh_state_t StateFor(rpc_call_handle_t call, pointer_t *params, unsigned32 mode) {
  rpc_ss_marsh_state_t st;
  memset(&st, 0, sizeof st);
  rpc__stub_marsh_state_init(tv->data(), &st);
  st.param_vector = params;
  st.mode = mode;
  st.call = call;
  return st;
}

// ---- Server ----
struct Counter {
  signed32 value;
};
std::atomic<int> run_down{0};
std::atomic<signed32> run_down_value{0};

void CounterRundown(pointer_t user) {
  Counter *c = static_cast<Counter *>(user);
  run_down_value = c->value;
  run_down++;
  free(c);
}

void CounterStub(rpc_binding_handle_t binding, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t drep,
                 rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *status) {
  const unsigned16 op = loop::of(call)->opnum;
  rpc_callee_handle_t h = {};
  signed32 n = 0, total = 0;
  pointer_t params[] = {nullptr, &h, &n, &total};
  rpc_ss_marsh_state_t in = StateFor(call, params, 1);
  rpc_ss_marsh_state_t out = StateFor(call, params, 1);
  in.received_elt = elt;
  in.sender_drep = rpc__ndr_unpack_drep(static_cast<unsigned8 *>(drep));
  rpc_ss_marsh_state_t *pin = &in, *pout = &out;
  TRY
    if (op == kAdd) rpc__ndr_unmarshall_interp(2, static_cast<unsigned32>(lists.add_in), params, pin);
    if (op == kClose) rpc__ndr_unmarshall_interp(1, static_cast<unsigned32>(lists.ctx_inout), params, pin);
    // The manager.
    Counter *c = static_cast<Counter *>(h.user_context);
    if (op == kOpen) {
      c = static_cast<Counter *>(calloc(1, sizeof *c));
    } else if (op == kAdd) {
      c->value += n;
      total = c->value;
    } else {
      free(c);
      c = nullptr;
    }
    unsigned32 st;
    rpc__ctx_callee_to_wire(c, &h.wire, binding, CounterRundown, op != kOpen, &st);
    if (op == kAdd) {
      rpc__ndr_marshall_interp(1, static_cast<unsigned32>(lists.total_out), params, pout);
    } else {
      rpc__ndr_marshall_interp(1, static_cast<unsigned32>(op == kOpen ? lists.ctx_out : lists.ctx_inout), params,
                               pout);
    }
    rpc_comm_transmit(call, &pout->iovec, status);
  CATCH_ALL
    rpc__stub_server_send_fault(call, THIS_CATCH);
  ENDTRY
  rpc__stub_marsh_state_cleanup(&out);
  rpc__stub_mem_free_all(&in.mem.memory);
  rpc__stub_mem_free_all(&out.mem.memory);
  *status = 0;
}

// ---- Client ----
class ContextLoop : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    ASSERT_TRUE(ndrtest::start_looped_runtime(RPC_C_PROTOCOL_ID_NCACN));
    loop::options.server_stub = CounterStub;
    unsigned32 status;
    rpc_binding_from_string_binding(reinterpret_cast<const unsigned char *>("ncacn_ip_tcp:127.0.0.1[4000]"),
                                    &binding, &status);
    ASSERT_EQ(status, rpc_s_ok);
    Build(tv_);
    tv = &tv_;
  }
  void TearDown() override {
    unsigned32 status;
    rpc_binding_free(&binding, &status);
    ndrtest::stop_looped_runtime(RPC_C_PROTOCOL_ID_NCACN);
  }

  // One call of the counter interface: the fault code the server sent, or
  // 0. total gets add's answer.
  unsigned32 Call(Op op, rpc_stub_context_handle_t *handle, signed32 n = 0, signed32 *total = nullptr) {
    rpc_call_handle_t call = nullptr;
    rpc_transfer_syntax_p_t syntax = nullptr;
    unsigned32 status;
    rpc_comm_start_call(binding, 0, &echo::ifspec, op, &call, &syntax, &status);
    EXPECT_EQ(status, rpc_s_ok);
    signed32 answer = 0;
    pointer_t params[] = {nullptr, handle, &n, &answer};
    ndrtest::Run run(tv_.data(), nullptr, params);
    run.state.call = call;
    run.state.binding = binding;
    if (op == kAdd) rpc__ndr_marshall_interp(2, static_cast<unsigned32>(lists.add_in), params, &run.state);
    if (op == kClose) rpc__ndr_marshall_interp(1, static_cast<unsigned32>(lists.ctx_inout), params, &run.state);
    rpc_iovector_elt_t elt;
    unsigned8 drep[4];
    rpc_comm_transceive(call, &run.state.iovec, &elt, reinterpret_cast<rpc_drep_p_t>(drep), &status);
    unsigned32 fault = 0;
    if (status == rpc_s_ok) {
      rpc_ss_marsh_state_t in = StateFor(call, params, 0);
      in.binding = binding;
      in.received_elt = &elt;
      in.sender_drep = rpc__ndr_unpack_drep(drep);
      size_t list = op == kAdd ? lists.total_out : op == kOpen ? lists.ctx_out : lists.ctx_inout;
      rpc_ss_marsh_state_t *st = &in;
      EXPECT_EQ(ndrtest::raised_by([&] { rpc__ndr_unmarshall_interp(1, static_cast<unsigned32>(list), params, st); }),
                0u);
      rpc__stub_marsh_state_cleanup(&in);
      rpc__stub_mem_free_all(&in.mem.memory);
      rpc_comm_end_call(&call, &status);
    } else {
      EXPECT_EQ(status, rpc_s_call_faulted);
      rpc__stub_client_call_end_basic(&call, &fault, &status);
    }
    if (total) *total = answer;
    return fault;
  }

  rpc_binding_handle_t binding = nullptr;
  TypeVector tv_;
};

TEST_F(ContextLoop, AContextIsOpenedUsedAndClosedByANilAnswer) {
  rpc_stub_context_handle_t handle = nullptr;
  ASSERT_EQ(Call(kOpen, &handle), 0u);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(loop::record.maints, 1);  // the client keeps the server's context alive
  EXPECT_EQ(loop::record.mons, 1);    // the server watches the client
  unsigned32 st;
  EXPECT_FALSE(uuid_is_nil(&handle->context_uuid, &st));

  signed32 total = 0;
  EXPECT_EQ(Call(kAdd, &handle, 5, &total), 0u);
  EXPECT_EQ(total, 5);
  EXPECT_EQ(Call(kAdd, &handle, 7, &total), 0u);
  EXPECT_EQ(total, 12);

  // A second client context is a second counter on the same watch.
  rpc_stub_context_handle_t other = nullptr;
  ASSERT_EQ(Call(kOpen, &other), 0u);
  EXPECT_EQ(Call(kAdd, &other, 1, &total), 0u);
  EXPECT_EQ(total, 1);
  EXPECT_EQ(loop::record.mons, 1);

  EXPECT_EQ(Call(kClose, &handle), 0u);
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(loop::record.stop_maints, 1);
  EXPECT_EQ(loop::record.stop_mons, 0);  // the other context is still open
  EXPECT_EQ(Call(kClose, &other), 0u);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(loop::record.stop_maints, 2);
  EXPECT_EQ(loop::record.stop_mons, 1);
  EXPECT_EQ(run_down, 0);
}

TEST_F(ContextLoop, ALostClientsContextIsRunDownOnceAndThenUnknown) {
  rpc_stub_context_handle_t handle = nullptr;
  ASSERT_EQ(Call(kOpen, &handle), 0u);
  signed32 total = 0;
  EXPECT_EQ(Call(kAdd, &handle, 4, &total), 0u);

  loop::lose_client();
  EXPECT_EQ(run_down, 1);
  EXPECT_EQ(run_down_value, 4);
  loop::lose_client();
  EXPECT_EQ(run_down, 1);

  // The client still holds the handle; the server no longer knows it.
  EXPECT_EQ(Call(kAdd, &handle, 1, &total), nca_s_fault_context_mismatch);
  ASSERT_EQ(loop::record.faults.size(), 1u);
  EXPECT_EQ(loop::record.faults[0], (std::vector<unsigned8>{0x1a, 0, 0, 0x1c}));
  rpc__stub_destroy_client_context(&handle);
  EXPECT_EQ(loop::record.stop_maints, 1);
}

}  // namespace
