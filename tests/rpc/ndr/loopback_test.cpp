// Marshalled calls through the loopback protocol row: the request a server
// stub receives is the interpreter's stream, answers come back split where
// the test says, and the injected failures, cancels, faults and keep-alives
// reach the stub support as a protocol would deliver them.
#include <string.h>

#include <vector>

#include "rpc/combind.h"
#include "rpc/comcthd.h"
#include "rpc/cominit.h"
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
using ndrtest::Ndr;
using ndrtest::TypeVector;

// The server's answer: four longs.
void answering_stub(rpc_binding_handle_t, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
                    rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *status) {
  rpc__iovector_elt_release(elt);
  static unsigned32 answer[4] = {1, 2, 3, 4};
  rpc_iovector_t iov = {};
  iov.num_elt = 1;
  iov.elt[0].flags = 1;
  iov.elt[0].buff_addr = iov.elt[0].data_addr = reinterpret_cast<unsigned8 *>(answer);
  iov.elt[0].buff_len = iov.elt[0].data_len = sizeof answer;
  rpc_comm_transmit(call, &iov, status);
  *status = 0;
}

// A manager that divides by zero: the stub sends the fault.
void faulting_stub(rpc_binding_handle_t, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
                   rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *status) {
  rpc__iovector_elt_release(elt);
  exc_t e;
  exc_set_status(&e, exc_s_intdiv);
  rpc__stub_server_send_fault(call, &e);
  *status = 0;
}

using Loopback = ndrtest::LoopbackCalls;

TEST_F(Loopback, TheServerGetsTheStreamAndTheAnswerComesBackInPieces) {
  loop::options.server_stub = answering_stub;
  loop::options.splits = {3, 8};
  loop::options.congruent = false;
  unsigned32 status;
  rpc_call_handle_t call = start(&status);
  ASSERT_EQ(status, rpc_s_ok);

  unsigned32 a = 0x11223344;
  unsigned16 b = 0x5566;
  pointer_t params[] = {nullptr, &b, &a};
  TypeVector tv;
  size_t list = tv.here();
  tv.word(1).bytes({12, 254}).word(2).bytes({13, 254});
  ndrtest::Run run(tv.finish(), nullptr, params, true);
  run.state.call = call;
  rpc__ndr_marshall_interp(2, static_cast<unsigned32>(list), params, &run.state);
  rpc_iovector_elt_t elt;
  unsigned8 drep[4];
  rpc_comm_transceive(call, &run.state.iovec, &elt, reinterpret_cast<rpc_drep_p_t>(drep), &status);
  ASSERT_EQ(status, rpc_s_ok);
  Ndr want;
  want.u16(0x5566).u32(0x11223344);
  EXPECT_EQ(loop::record.request, want.bytes());

  // Pieces of 3, 5 and 8 bytes, each one byte off its stream position.
  std::vector<unsigned8> answer;
  size_t position = 0;
  std::vector<size_t> sizes;
  while (elt.data_len) {
    EXPECT_EQ(reinterpret_cast<uintptr_t>(elt.data_addr) % 8, (position + 1) % 8);
    answer.insert(answer.end(), elt.data_addr, elt.data_addr + elt.data_len);
    sizes.push_back(elt.data_len);
    position += elt.data_len;
    rpc__iovector_elt_release(&elt);
    rpc_comm_receive(call, &elt, &status);
    ASSERT_EQ(status, rpc_s_ok);
  }
  EXPECT_EQ(sizes, (std::vector<size_t>{3, 5, 8}));
  Ndr expected;
  expected.u32(1).u32(2).u32(3).u32(4);
  EXPECT_EQ(answer, expected.bytes());
  rpc_comm_end_call(&call, &status);
}

TEST_F(Loopback, AFaultReachesTheClientInEitherByteOrder) {
  loop::options.server_stub = faulting_stub;
  for (bool big : {false, true}) {
    SCOPED_TRACE(big);
    loop::options.fault_big_endian = big;
    loop::options.fault = big ? std::vector<unsigned8>{0x1c, 0, 0, 0x01} : std::vector<unsigned8>{};
    unsigned32 status;
    rpc_call_handle_t call = start(&status);
    rpc_iovector_t none = {};
    rpc_iovector_elt_t elt;
    unsigned8 drep[4];
    rpc_comm_transceive(call, &none, &elt, reinterpret_cast<rpc_drep_p_t>(drep), &status);
    EXPECT_EQ(status, 0x16c9a014u);
    unsigned32 fault = 0;
    rpc__stub_client_call_end_basic(&call, &fault, &status);
    EXPECT_EQ(fault, 0x1c000001u);
    EXPECT_EQ(call, nullptr);
  }
  ASSERT_EQ(loop::record.faults.size(), 2u);
  EXPECT_EQ(loop::record.faults[0], (std::vector<unsigned8>{0x01, 0, 0, 0x1c}));
}

TEST_F(Loopback, InjectedFailuresAndACancelledReceive) {
  unsigned32 status;
  loop::options.start_failure = 0x16c9a016;
  EXPECT_EQ(start(&status), nullptr);
  EXPECT_EQ(status, 0x16c9a016u);
  loop::options.start_failure = 0;

  // Eleven buffers' worth with a transmit that fails: the interpreter
  // raises 0x16c9a080 and keeps the protocol's status.
  loop::options.transmit_failure = 0x16c9a016;
  rpc_call_handle_t call = start(&status);
  std::vector<unsigned32> values(6000, 3);
  const unsigned32 offsets[] = {4, 0};
  pointer_t params[] = {nullptr, values.data()};
  TypeVector tv;
  size_t sd = tv.align(4).here();
  tv.word(0).bytes({13, 254});
  size_t def = tv.array_def(1);
  tv.bounds(0, 5999).entry(15, 0, {static_cast<unsigned32>(sd)});
  size_t list = tv.here();
  tv.word(1).entry(20, 0, {0, static_cast<unsigned32>(def)}).byte(254);
  {
    ndrtest::Run run(tv.finish(), offsets, params);
    run.state.call = call;
    unsigned32 raised = 0;
    run.marshall(1, list, &raised);
    EXPECT_EQ(raised, 0x16c9a080u);
    EXPECT_EQ(run.state.status, 0x16c9a016u);
  }
  loop::options.transmit_failure = 0;

  // Then one transmit of ten elements and the rest for transceive.
  loop::options.server_stub = answering_stub;
  {
    ndrtest::Run run(tv.data(), offsets, params);
    run.state.call = call;
    rpc__ndr_marshall_interp(1, static_cast<unsigned32>(list), params, &run.state);
    EXPECT_EQ(run.state.iovec.num_elt, 2);
    loop::options.cancel_receive = true;
    rpc_iovector_elt_t elt;
    unsigned8 drep[4];
    rpc_comm_transceive(call, &run.state.iovec, &elt, reinterpret_cast<rpc_drep_p_t>(drep), &status);
    EXPECT_EQ(status, rpc_s_call_cancelled);
    EXPECT_EQ(loop::record.request.size(), 24000u);
  }
  volatile unsigned32 raised = 0;
  rpc_iovector_elt_t elt = {};
  unsigned8 *data;
  TRY
    rpc__stub_receive_next(&elt, call, &data, &status);  // the answer's first piece
    loop::options.receive_failure = 0x16c9a016;
    rpc__stub_receive_next(&elt, call, &data, &status);
  CATCH_ALL
    raised = THIS_CATCH->value.status;
  ENDTRY
  EXPECT_EQ(raised, 0x16c9a080u);
  if (elt.buff_dealloc && elt.data_len) rpc__iovector_elt_release(&elt);
  rpc_comm_end_call(&call, &status);
}

TEST_F(Loopback, AnEmptyElementAndPresentedStreamsInAnyRepresentation) {
  loop::options.server_stub = answering_stub;
  loop::options.answer = {0, 0, 0, 7, 0, 0, 0, 8};
  loop::options.drep[0] = 0x00;
  loop::options.splits = {4};
  loop::options.empty_element = true;
  unsigned32 status;
  rpc_call_handle_t call = start(&status);
  rpc_iovector_t none = {};
  rpc_iovector_elt_t elt;
  unsigned8 drep[4] = {9, 9, 9, 9};
  rpc_comm_transceive(call, &none, &elt, reinterpret_cast<rpc_drep_p_t>(drep), &status);
  EXPECT_EQ(drep[0], 0x00);
  std::vector<unsigned32> lengths;
  while (elt.buff_addr) {
    lengths.push_back(elt.data_len);
    rpc__iovector_elt_release(&elt);
    rpc_comm_receive(call, &elt, &status);
  }
  EXPECT_EQ(lengths, (std::vector<unsigned32>{4, 0, 4}));
  rpc_comm_end_call(&call, &status);
}

// ---- A whole call: each side marshals what the other unmarshals ----

// [in] count, [in] conformant array sized by it, [in, out] unique pointer
// to {short, unique pointer to long}, [out] long.
namespace whole {
struct S {
  signed16 a;
  signed32 *p;
};
const unsigned32 kOffsets[] = {sizeof(S), offsetof(S, a), offsetof(S, p)};
TypeVector *tv;
size_t request_list, response_list;

void build(TypeVector &v) {
  size_t lng = v.here();
  v.byte(9);
  size_t sd = v.align(4).here();
  v.word(0).byte(8).entry(30, 0, {static_cast<unsigned32>(lng)}).byte(254);
  size_t sref = v.here();
  v.entry(15, 8, {static_cast<unsigned32>(sd)});
  size_t arr = v.array_def(1);
  v.desc(0, 0, 0).desc(3, 13, 1).byte(9);
  // The request's list runs on into the response's first entry: the
  // pointer goes both ways.
  request_list = v.align(4).here();
  v.word(1).bytes({13, 254}).word(2).entry(22, 0, {0, static_cast<unsigned32>(arr)}).byte(254);
  response_list = v.align(4).here();
  v.word(3).entry(30, 0, {static_cast<unsigned32>(sref)}).byte(254);
  v.word(4).bytes({9, 254});
  v.finish();
}

rpc_ss_marsh_state_t state_for(rpc_call_handle_t call, pointer_t *params, unsigned32 mode) {
  rpc_ss_marsh_state_t st;
  memset(&st, 0, sizeof st);
  rpc__stub_marsh_state_init(tv->data(), &st);
  st.offset_vector = kOffsets;
  st.param_vector = params;
  st.mode = mode;
  st.call = call;
  return st;
}

// The manager adds the array and the long behind the pointer, bumps the
// short and doubles the long.
void server_stub(rpc_binding_handle_t, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t drep,
                 rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *status) {
  unsigned32 count = 0;
  S *s = nullptr;
  signed32 sum = 0;
  pointer_t params[] = {nullptr, &count, nullptr, &s, &sum};
  rpc_ss_marsh_state_t in = state_for(call, params, 1);
  in.received_elt = elt;
  in.sender_drep = rpc__ndr_unpack_drep(static_cast<unsigned8 *>(drep));
  rpc__ndr_unmarshall_interp(3, static_cast<unsigned32>(request_list), params, &in);
  for (unsigned32 i = 0; i < count; i++) sum += static_cast<signed32 *>(params[2])[i];
  sum += *s->p;
  s->a++;
  *s->p *= 2;
  rpc_ss_marsh_state_t out = state_for(call, params, 1);
  rpc__ndr_marshall_interp(2, static_cast<unsigned32>(response_list), params, &out);
  rpc_comm_transmit(call, &out.iovec, status);
  rpc__stub_marsh_state_cleanup(&out);
  rpc__stub_mem_free_all(&in.mem.memory);
  rpc__stub_mem_free_all(&out.mem.memory);
}
}  // namespace whole

TEST_F(Loopback, AWholeCallReadsBackOnBothSidesAtEverySplit) {
  TypeVector tv;
  whole::build(tv);
  whole::tv = &tv;
  loop::options.server_stub = whole::server_stub;
  for (size_t split = 0; split <= 16; split++) {
    loop::options.splits = {split};
    loop::options.congruent = split % 2 == 0;
    unsigned32 status;
    rpc_call_handle_t call = start(&status);
    ASSERT_EQ(status, rpc_s_ok);
    unsigned32 count = 3;
    signed32 a[3] = {1, 2, 3};
    signed32 target = 10;
    whole::S s = {5, &target};
    whole::S *sp = &s;
    signed32 sum = 0;
    pointer_t params[] = {nullptr, &count, a, &sp, &sum};
    ndrtest::Run run(tv.data(), whole::kOffsets, params);
    run.state.call = call;
    rpc__ndr_marshall_interp(3, static_cast<unsigned32>(whole::request_list), params, &run.state);
    rpc_iovector_elt_t elt;
    unsigned8 drep[4];
    rpc_comm_transceive(call, &run.state.iovec, &elt, reinterpret_cast<rpc_drep_p_t>(drep), &status);
    ASSERT_EQ(status, rpc_s_ok);
    rpc_ss_marsh_state_t in = whole::state_for(call, params, 0);
    in.received_elt = &elt;
    in.sender_drep = rpc__ndr_unpack_drep(drep);
    rpc_ss_marsh_state_t *st = &in;
    unsigned32 raised = ndrtest::raised_by(
        [&] { rpc__ndr_unmarshall_interp(2, static_cast<unsigned32>(whole::response_list), params, st); });
    EXPECT_EQ(raised, 0u) << split;
    // The caller's own storage, filled in place.
    EXPECT_EQ(sp, &s);
    EXPECT_EQ(s.p, &target);
    EXPECT_EQ(s.a, 6);
    EXPECT_EQ(target, 20);
    EXPECT_EQ(sum, 16);
    rpc__stub_marsh_state_cleanup(&in);
    rpc__stub_mem_free_all(&in.mem.memory);
    rpc_comm_end_call(&call, &status);
  }
}

TEST_F(Loopback, KeepAlivesOfContextsAreRecorded) {
  ndr_context_handle wire = {};
  memset(&wire.context_handle_uuid, 0x42, sizeof wire.context_handle_uuid);
  rpc_stub_context_handle_t handle = nullptr;
  unsigned32 status;
  rpc__stub_ctx_create(&wire, binding, &handle, &status);
  EXPECT_EQ(loop::record.maints, 1);
  rpc__stub_destroy_client_context(&handle);
  EXPECT_EQ(loop::record.stop_maints, 1);
}

}  // namespace
