// The receive cursor and scalar reads: conversion of every scalar code from
// every sender representation, streams re-split at every point through the
// loopback, and the failures of the next-buffer step.
#include <string.h>

#include <cstdint>
#include <vector>

#include "rpc/comcthd.h"
#include "rpc/cominit.h"
#include "rpc/combind.h"
#include "rpc/ndr/ndrrecv.h"
#include "rpc/ndr/stubexc.h"
#include "tests/rpc/echo_interface.h"
#include "tests/rpc/fake_protocols.h"
#include "tests/rpc/ndr/loop_fixture.h"
#include "tests/rpc/ndr/ndr_fixture.h"
#include "tests/rpc/rpc_test.h"

namespace {

namespace loop = fakeprot::loopback;
using ndrtest::Ndr;
using ndrtest::raised_by;

// A state reading one element that the test holds (no next element).
struct Reader {
  rpc_ss_marsh_state_t state;
  rpc_iovector_elt_t elt = {};
  explicit Reader(const std::vector<unsigned8> &data, rpc_ndr_format_t drep) {
    memset(&state, 0, sizeof state);
    rpc__stub_marsh_state_init(nullptr, &state);
    elt.data_addr = const_cast<unsigned8 *>(data.data());
    elt.data_len = static_cast<unsigned32>(data.size());
    state.received_elt = &elt;
    state.sender_drep = drep;
    rpc__ndr_recv_start(&state);
  }
};

TEST(NdrReceive, EveryScalarFromEveryRepresentation) {
  struct Case {
    unsigned8 code;
    rpc_ndr_format_t drep;
    std::vector<unsigned8> wire;  // at stream position 0
    std::vector<unsigned8> local;
  };
  const rpc_ndr_format_t le = {1, 0, 0, 0}, be = {0, 0, 0, 0}, ebcdic = {1, 1, 0, 0}, be_vax = {0, 0, 1, 0},
                         le_ibm = {1, 0, 3, 0}, other_int = {7, 0, 0, 0};
  const Case cases[] = {
      {NDR_T_BOOLEAN, be, {1}, {1}},
      {NDR_T_BYTE, be, {0xC1}, {0xC1}},
      {NDR_T_CHAR, le, {0xC1}, {0xC1}},
      {NDR_T_CHAR, ebcdic, {0xC1}, {0x41}},
      {NDR_T_SMALL, be, {0x80}, {0x80}},
      {NDR_T_USMALL, be, {0xFF}, {0xFF}},
      {NDR_T_SHORT, le, {1, 2}, {1, 2}},
      {NDR_T_SHORT, be, {1, 2}, {2, 1}},
      {NDR_T_USHORT, be, {1, 2}, {2, 1}},
      {NDR_T_ENUM, be, {0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF}},
      {NDR_T_ENUM, be, {0x7F, 0xFF}, {0xFF, 0x7F, 0, 0}},
      {NDR_T_ENUM, le, {0x00, 0x80}, {0x00, 0x80, 0xFF, 0xFF}},
      {NDR_T_LONG, be, {1, 2, 3, 4}, {4, 3, 2, 1}},
      {NDR_T_LONG, other_int, {1, 2, 3, 4}, {4, 3, 2, 1}},
      {NDR_T_ULONG, le, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {NDR_T_ERROR_STATUS, be, {0x16, 0xc9, 0xa0, 0x80}, {0x80, 0xa0, 0xc9, 0x16}},
      {NDR_T_ULONG_2, be, {1, 2, 3, 4}, {4, 3, 2, 1}},
      {NDR_T_HYPER, be, {1, 2, 3, 4, 5, 6, 7, 8}, {8, 7, 6, 5, 4, 3, 2, 1}},
      {NDR_T_UHYPER, le, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
      {NDR_T_DOUBLE, le, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
      {NDR_T_DOUBLE, be, {0x3F, 0xF0, 0, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
      {NDR_T_DOUBLE, le_ibm, {0, 0, 0, 0, 0, 0, 0x10, 0x41}, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
      {NDR_T_FLOAT, be, {0x3F, 0x80, 0, 0}, {0, 0, 0x80, 0x3F}},
      {NDR_T_FLOAT, be_vax, {0, 0, 0x40, 0x80}, {0, 0, 0x80, 0x3F}},
  };
  for (const Case &c : cases) {
    Reader r(c.wire, c.drep);
    unsigned8 out[8];
    memset(out, 0xEE, sizeof out);
    rpc__ndr_unmarshall_scalar(c.code, out, &r.state);
    EXPECT_EQ(std::vector<unsigned8>(out, out + c.local.size()), c.local) << int(c.code);
    EXPECT_EQ(r.state.recv_pos, c.wire.size()) << int(c.code);
    EXPECT_EQ(r.state.space_left, 0u) << int(c.code);
  }
}

TEST(NdrReceive, ARunOfScalarsReadsAsOneByOne) {
  // Bytes, chars under EBCDIC, shorts swapped, doubles copied: the run reads
  // what single reads give.
  Ndr be(true);
  be.u16(0x0102).u16(0x0304).u16(0x0506);
  std::vector<unsigned8> wire = be.bytes();
  Reader r(wire, {0, 0, 0, 0});
  unsigned16 out[3];
  rpc__ndr_unmarshall_scalars(NDR_T_USHORT, 3, 2, out, &r.state);
  EXPECT_EQ(out[0], 0x0102);
  EXPECT_EQ(out[2], 0x0506);
  const std::vector<unsigned8> hello = {0xC8, 0xC5, 0xD3, 0xD3, 0xD6};
  Reader e(hello, {1, 1, 0, 0});
  char text[6] = {};
  rpc__ndr_unmarshall_scalars(NDR_T_CHAR, 5, 1, text, &e.state);
  EXPECT_STREQ(text, "HELLO");
  // Enumerations widen even in the sender's own order.
  const std::vector<unsigned8> enums = {0xFF, 0xFF, 0x01, 0x00};
  Reader n(enums, {1, 0, 0, 0});
  signed32 values[2];
  rpc__ndr_unmarshall_scalars(NDR_T_ENUM, 2, 4, values, &n.state);
  EXPECT_EQ(values[0], -1);
  EXPECT_EQ(values[1], 1);
}

TEST(NdrReceive, OtherCodesAreRefused) {
  for (unsigned8 code : {0, 15, 17, 49, 255}) {
    const std::vector<unsigned8> wire(8, 0);
    Reader r(wire, {1, 0, 0, 0});
    unsigned8 out[8];
    EXPECT_EQ(raised_by([&] { rpc__ndr_unmarshall_scalar(code, out, &r.state); }), rpc_s_coding_error) << int(code);
  }
}

// ---- Through the loopback: answers split where the test says ----

void quiet_stub(rpc_binding_handle_t, rpc_call_handle_t, rpc_iovector_elt_t *elt, pointer_t, rpc_transfer_syntax_p_t,
                rpc_mgr_epv_t, unsigned32 *status) {
  rpc__iovector_elt_release(elt);
  *status = 0;
}

class NdrReceiveLoop : public ndrtest::LoopbackCalls {
 protected:
  void SetUp() override {
    LoopbackCalls::SetUp();
    loop::options.server_stub = quiet_stub;
  }

  // Starts a call whose answer is the presented stream; the state reads it.
  void receive_answer(rpc_ss_marsh_state_t *state, rpc_iovector_elt_t *elt, unsigned32 *status) {
    rpc_transfer_syntax_p_t syntax = nullptr;
    call = nullptr;
    rpc_comm_start_call(binding, 0, &echo::ifspec, 0, &call, &syntax, status);
    if (*status) return;
    rpc_iovector_t none = {};
    unsigned8 drep[4];
    rpc_comm_transceive(call, &none, elt, reinterpret_cast<rpc_drep_p_t>(drep), status);
    memset(state, 0, sizeof *state);
    rpc__stub_marsh_state_init(nullptr, state);
    state->call = call;
    state->received_elt = elt;
    state->sender_drep = rpc__ndr_unpack_drep(drep);
    rpc__ndr_recv_start(state);
  }
  void finish(rpc_ss_marsh_state_t *state) {
    rpc__stub_marsh_state_cleanup(state);
    unsigned32 status;
    rpc_comm_end_call(&call, &status);
  }

  rpc_call_handle_t call = nullptr;
};

// One response of every scalar size at every alignment, in both byte
// orders, re-split at every point, at addresses congruent to the stream
// position and one off: every split reads the same values.
TEST_F(NdrReceiveLoop, EverySplitReadsTheSame) {
  for (bool big : {false, true}) {
    Ndr w(big);
    w.u8(0x11).u64(0x0102030405060708ull).u8(0x22).u16(0xFFFE).u8(0x33).u32(0xA1B2C3D4).u16(0x4455).u64(
        0x3FF0000000000000ull);
    w.u8(0xC1);
    const std::vector<unsigned8> stream = w.bytes();
    for (bool congruent : {true, false})
      for (size_t split = 1; split < stream.size(); split++) {
        loop::options.answer = stream;
        loop::options.drep[0] = big ? 0x00 : 0x10;
        loop::options.splits = {split};
        loop::options.congruent = congruent;
        rpc_ss_marsh_state_t state;
        rpc_iovector_elt_t elt;
        unsigned32 status;
        receive_answer(&state, &elt, &status);
        ASSERT_EQ(status, rpc_s_ok);
        unsigned8 a, c, e, g;
        uint64_t b;
        signed32 d;
        unsigned32 f;
        unsigned16 h;
        double i;
        unsigned32 raised = raised_by([&] {
          rpc__ndr_unmarshall_scalar(NDR_T_USMALL, &a, &state);
          rpc__ndr_unmarshall_scalar(NDR_T_UHYPER, &b, &state);
          rpc__ndr_unmarshall_scalar(NDR_T_BYTE, &c, &state);
          rpc__ndr_unmarshall_scalar(NDR_T_ENUM, &d, &state);
          rpc__ndr_unmarshall_scalar(NDR_T_SMALL, &e, &state);
          rpc__ndr_unmarshall_scalar(NDR_T_ULONG, &f, &state);
          rpc__ndr_unmarshall_scalar(NDR_T_USHORT, &h, &state);
          rpc__ndr_unmarshall_scalar(NDR_T_DOUBLE, &i, &state);
          rpc__ndr_unmarshall_scalar(NDR_T_BYTE, &g, &state);
          rpc__ndr_recv_end(&state);
        });
        EXPECT_EQ(raised, 0u) << split;
        EXPECT_EQ(a, 0x11);
        EXPECT_EQ(b, 0x0102030405060708ull) << split;
        EXPECT_EQ(c, 0x22);
        EXPECT_EQ(d, -2) << split;
        EXPECT_EQ(e, 0x33);
        EXPECT_EQ(f, 0xA1B2C3D4u) << split;
        EXPECT_EQ(h, 0x4455) << split;
        EXPECT_EQ(i, 1.0) << split;
        EXPECT_EQ(g, 0xC1);
        EXPECT_EQ(state.received_elt, nullptr);
        finish(&state);
      }
  }
}

// A block read across several elements and skipped pad runs that cross
// element ends.
TEST_F(NdrReceiveLoop, BlocksAndPaddingCrossElements) {
  std::vector<unsigned8> stream(40);
  for (size_t i = 0; i < stream.size(); i++) stream[i] = static_cast<unsigned8>(i + 1);
  stream[1] = stream[2] = stream[3] = stream[4] = stream[5] = stream[6] = stream[7] = 0;
  loop::options.answer = stream;
  loop::options.splits = {3, 5, 6, 21};
  rpc_ss_marsh_state_t state;
  rpc_iovector_elt_t elt;
  unsigned32 status;
  receive_answer(&state, &elt, &status);
  ASSERT_EQ(status, rpc_s_ok);
  unsigned8 first;
  rpc__ndr_unmarshall_scalar(NDR_T_BYTE, &first, &state);
  rpc__ndr_recv_align(8, &state);  // pad 1..7 spans three elements
  EXPECT_EQ(state.recv_pos, 8u);
  std::vector<unsigned8> block(32);
  rpc__ndr_recv_bytes(block.data(), block.size(), &state);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(block, std::vector<unsigned8>(stream.begin() + 8, stream.end()));
  finish(&state);
}

// The next-buffer step's failures: the receive status is kept and 0x16c9a080
// raised; running out of data, or an element of length 0, is 0x16c9a103.
TEST_F(NdrReceiveLoop, ReceiveFailuresAndTheEndOfTheData) {
  struct Case {
    const char *what;
    unsigned32 receive_failure;
    bool empty_element;
    size_t longs;  // read before the failure is met; the stream holds 2
    unsigned32 kept;
  };
  const Case cases[] = {
      {"data ends inside a value", 0, false, 3, rpc_s_stub_elt_no_data},
      {"an element of length 0", 0, true, 2, rpc_s_stub_elt_no_data},
      {"a failed receive", 0x16c9a016, false, 2, 0x16c9a016},
      {"a cancelled receive", rpc_s_call_cancelled, false, 2, rpc_s_call_cancelled},
  };
  for (const Case &c : cases) {
    Ndr w;
    w.u32(1).u32(2).u16(3);
    loop::options.answer = w.bytes();
    loop::options.splits = {4};
    loop::options.empty_element = c.empty_element;
    loop::options.receive_failure = 0;
    rpc_ss_marsh_state_t state;
    rpc_iovector_elt_t elt;
    unsigned32 status;
    receive_answer(&state, &elt, &status);
    ASSERT_EQ(status, rpc_s_ok);
    loop::options.receive_failure = c.receive_failure;  // from the second element on
    size_t read = 0;
    unsigned32 raised = raised_by([&] {
      unsigned32 v;
      for (size_t i = 0; i < c.longs; i++) {
        rpc__ndr_unmarshall_scalar(NDR_T_ULONG, &v, &state);
        read++;
      }
    });
    EXPECT_EQ(raised, rpc_s_fault_pipe_comm_error) << c.what;
    EXPECT_EQ(state.status, c.kept) << c.what;
    EXPECT_EQ(read, c.receive_failure || c.empty_element ? 1u : 2u) << c.what;
    finish(&state);
  }
}

}  // namespace
