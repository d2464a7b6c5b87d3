// The conversation and convc client stubs against answers written out
// here: values converted from a big-endian client, an empty response
// array, a maybe call that reads nothing back, failures raised.
#include <string.h>

#include <vector>

#include "rpc/ndr/convstub.h"
#include "tests/rpc/ndr/ndr_fixture.h"
#include "tests/rpc/ndr/stub_fixture.h"
#include "tests/rpc/ndr/tv_check.h"

namespace {

using ndrtest::Ndr;
using ndrtest::raised_by;
using ndrtest::TypeVector;
using stubtest::served;
namespace loop = fakeprot::loopback;

const uuid_t kActivity = {0x01020304, 0x0506, 0x0708, 0x09, 0x0a, {0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0x10}};
const uuid_t kCas = {0xa1a2a3a4, 0xb1b2, 0xc1c2, 0xd1, 0xd2, {1, 2, 3, 4, 5, 6}};

void put_uuid(Ndr &n, const uuid_t &u) {
  n.u32(u.time_low).u16(u.time_mid).u16(u.time_hi_and_version).u8(u.clock_seq_hi_and_reserved);
  n.u8(u.clock_seq_low).raw(u.node, 6);
}

void uuid_def(TypeVector &tv, unsigned32 node_array) {
  tv.word(1).bytes({13, 12, 12, 11, 11}).entry(20, 0, {node_array, node_array}).byte(254);
  EXPECT_EQ(tv.array_def(1), node_array);
  tv.bounds(0, 5).byte(2);
}

TEST(ConvTypeVectors, AsTheBuilderDescribesThem) {
  TypeVector tv;
  tvcheck::rows(
      tv, {{2, 6, 2, 160, 2, 184}, {2, 7, 2, 160, 3, 200}, {2, 5, 2, 160, 1, 232}, {2, 12, 6, 240, 5, 320}});
  auto uuid_param = [&tv](unsigned32 slot) { tv.word(slot).byte(28).entry(15, 0, {380}).byte(254); };
  auto u32_out = [&tv](unsigned32 slot, unsigned8 code) { tv.word(slot).bytes({28, code, 254}); };
  uuid_param(2);
  tv.word(3).bytes({13, 254});
  u32_out(4, 13);
  u32_out(5, 13);
  u32_out(4, 13);
  uuid_param(5);
  u32_out(6, 13);
  u32_out(4, 13);
  tv.at(240);
  uuid_param(2);
  tv.word(3).bytes({13, 254}).word(4).byte(28).entry(22, 0, {415, 415}).byte(254);
  tv.word(5)
      .bytes({9, 254})
      .word(6)
      .bytes({9, 254})
      .word(9)
      .bytes({28, 36})
      .entry(23, 0, {435, 435})
      .byte(254);
  u32_out(7, 13);
  uuid_param(8);
  tv.word(9).byte(28).entry(23, 0, {435, 435}).byte(254);
  u32_out(10, 9);
  u32_out(11, 13);
  tv.at(380);
  uuid_def(tv, 403);
  EXPECT_EQ(tv.array_def(1), 415u);
  tv.desc(0, 0, 0).desc(3, 9, 5).byte(2);
  EXPECT_EQ(tv.array_def(1), 435u);
  tv.desc(0, 0, 0).desc(3, 9, 6).desc(0, 0, 0).desc(3, 9, 10).byte(2);
  tvcheck::expect_same(conv_v3_0_type_vector, conv_v3_0_type_vector_size, conv_v3_0_c_ifspec, tv);

  TypeVector c;
  tvcheck::rows(c, {{6, 3, 1, 88, 0, ~0u}});
  c.word(2).byte(28).entry(15, 0, {104}).byte(254);
  uuid_def(c, 127);
  tvcheck::expect_same(convc_v1_0_type_vector, convc_v1_0_type_vector_size, convc_v1_0_c_ifspec, c);
}

class Conv : public stubtest::StubCall {};

TEST_F(Conv, WhoAreYouValuesFromABigEndianClient) {
  Ndr answer(true);
  answer.u32(0x11223344);
  put_uuid(answer, kCas);
  loop::options.answer = answer.u32(0x1c010002).bytes();
  loop::options.drep[0] = 0x00;
  uuid_t actuid = kActivity, cas = {};
  unsigned32 seq = 0, st = 0;
  conv_who_are_you2(binding, &actuid, 0x5a5b5c5d, &seq, &cas, &st);
  EXPECT_EQ(seq, 0x11223344u);
  EXPECT_EQ(memcmp(&cas, &kCas, sizeof cas), 0);
  EXPECT_EQ(st, 0x1c010002u);
  EXPECT_EQ(served.options, 2u);
  Ndr request;  // always this side's own representation
  put_uuid(request, kActivity);
  EXPECT_EQ(loop::record.request, request.u32(0x5a5b5c5d).bytes());

  Ndr short_answer(true);
  loop::options.answer = short_answer.u32(7).u32(0).bytes();
  conv_who_are_you(binding, &actuid, 1, &seq, &st);
  EXPECT_EQ(seq, 7u);
  EXPECT_EQ(st, 0u);
}

TEST_F(Conv, AuthenticatedWhoAreYouWithNoRoomForAResponse) {
  Ndr answer;
  answer.u32(9);
  put_uuid(answer, kCas);
  loop::options.answer = answer.u32(0).u32(0).u32(0).u32(0).u32(0).bytes();
  uuid_t actuid = kActivity, cas = {};
  unsigned8 challenge[3] = {0xc1, 0xc2, 0xc3}, response[1] = {0xee};
  unsigned32 seq = 0, st = 1;
  signed32 out_len = -1;
  conv_who_are_you_auth(binding, &actuid, 2, challenge, 3, 0, &seq, &cas, response, &out_len, &st);
  EXPECT_EQ(seq, 9u);
  EXPECT_EQ(out_len, 0);
  EXPECT_EQ(st, 0u);
  EXPECT_EQ(response[0], 0xee);
  Ndr request;
  put_uuid(request, kActivity);
  request.u32(2).u32(3).u8(0xc1).u8(0xc2).u8(0xc3).u32(3).u32(0);  // nothing of the response goes out
  EXPECT_EQ(loop::record.request, request.bytes());

  // A client sending more than the room it was given is refused.
  Ndr greedy;
  greedy.u32(9);
  put_uuid(greedy, kCas);
  loop::options.answer = greedy.u32(4).u32(0).u32(4).u32(0x01020304).u32(4).u32(0).bytes();
  rpc_binding_handle_t b = binding;
  unsigned8 *c = challenge, *r = response;
  EXPECT_EQ(raised_by([&] { conv_who_are_you_auth(b, &actuid, 2, c, 3, 0, &seq, &cas, r, &out_len, &st); }),
            rpc_s_fault_invalid_bound);
  EXPECT_EQ(response[0], 0xee);
}

TEST_F(Conv, ConvcIndyReadsNoReply) {
  loop::options.answer = {0xde, 0xad, 0xbe, 0xef};  // whatever comes back is not read
  uuid_t cas = kCas;
  EXPECT_EQ(raised_by([this, &cas] { convc_indy(binding, &cas); }), 0u);
  EXPECT_EQ(served.options, 6u);
  Ndr request;
  put_uuid(request, kCas);
  EXPECT_EQ(loop::record.request, request.bytes());
}

TEST_F(Conv, FailuresAreRaised) {
  uuid_t actuid = kActivity;
  unsigned32 seq = 0, st = 0;
  loop::options.transceive_failure = fakeprot::kCommFailure;
  EXPECT_EQ(raised_by([&] { conv_are_you_there(binding, &actuid, 1, &st); }), fakeprot::kCommFailure);
  loop::options.transceive_failure = 0;
  loop::options.start_failure = rpc_s_comm_failure;
  EXPECT_EQ(raised_by([&] { conv_who_are_you(binding, &actuid, 1, &seq, &st); }), rpc_s_comm_failure);
  loop::options.start_failure = 0;
  loop::options.answer = {1, 2, 3};  // ends inside the sequence number
  EXPECT_NE(raised_by([&] { conv_who_are_you(binding, &actuid, 1, &seq, &st); }), 0u);
  EXPECT_EQ(seq, 0u);
}

}  // namespace
