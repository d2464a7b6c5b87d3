// Output buffers: the stub's inline buffer for small calls, copying and
// attaching by reference at 256 elements, the transmit at ten elements,
// the alignment carry across a reference, and a failed transmit or a raise
// in mid-call leaving nothing behind after cleanup.
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "rpc/comprot.h"
#include "rpc/ndr/ndrmarsh.h"
#include "tests/rpc/ndr/ndr_fixture.h"
#include "tests/rpc/rpc_test.h"

namespace {

using ndrtest::Ndr;
using ndrtest::TypeVector;

// A call whose transmit records what it was handed and takes it over.
namespace sink {
std::vector<unsigned8> stream;
std::vector<unsigned16> transmits;  // element counts, one per transmit
std::vector<unsigned8> flags;
unsigned32 failure = 0;

void transmit(rpc_call_rep_p_t, rpc_iovector_p_t data, unsigned32 *status) {
  *status = failure;
  if (failure) return;
  transmits.push_back(data->num_elt);
  for (unsigned16 i = 0; i < data->num_elt; i++) {
    rpc_iovector_elt_t &e = data->elt[i];
    stream.insert(stream.end(), e.data_addr, e.data_addr + e.data_len);
    flags.push_back(e.flags);
    if (e.buff_dealloc) e.buff_dealloc(e.buff_addr);
  }
}
rpc_protocol_call_vector_t vector = {nullptr, transmit, nullptr, nullptr, nullptr,
                                     nullptr, nullptr,  nullptr, nullptr, nullptr};
}  // namespace sink

class NdrBuffers : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    rpc__stub_init_once();
    rpc_g_protocol_id[0].call_epv = &sink::vector;
    memset(&call, 0, sizeof call);
  }
  // Marshals into the sink; what the interpreter left is added last.
  std::vector<unsigned8> all(ndrtest::Run &run, unsigned32 count, size_t list, unsigned32 *raised = nullptr) {
    run.state.call = &call;
    std::vector<unsigned8> rest = run.marshall(count, list, raised);
    std::vector<unsigned8> out = sink::stream;
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
  }
  rpc_call_rep_t call;
};

// A list of one byte array of n elements.
size_t byte_array(TypeVector &tv, signed32 n) {
  size_t def = tv.array_def(1);
  tv.bounds(0, n - 1).byte(2);
  size_t list = tv.here();
  tv.word(1).entry(20, 0, {0, static_cast<unsigned32>(def)}).byte(254);
  return list;
}

TEST_F(NdrBuffers, ASmallCallIsOneInlineElement) {
  unsigned32 a = 1;
  uint64_t b = 2;
  pointer_t params[] = {nullptr, &a, &b};
  TypeVector tv;
  size_t list = tv.here();
  tv.word(1).bytes({13, 254}).word(2).bytes({14, 254});
  ndrtest::Run run(tv.finish(), nullptr, params, true);
  rpc__ndr_marshall_interp(2, static_cast<unsigned32>(list), params, &run.state);
  ASSERT_EQ(run.state.iovec.num_elt, 1);
  rpc_iovector_elt_t &e = run.state.iovec.elt[0];
  EXPECT_EQ(e.flags, 1);
  EXPECT_EQ(e.buff_dealloc, nullptr);
  EXPECT_EQ(e.buff_addr, run.inline_buffer);
  EXPECT_EQ(e.data_len, 16u);
  EXPECT_EQ(run.state.iovec_count, 0u);
  run.state.iovec.num_elt = 0;
}

TEST_F(NdrBuffers, ByteArraysAreCopiedBelow256ElementsAndReferencedFrom256) {
  struct Case {
    signed32 n;
    unsigned32 mode;
    bool by_reference;
    unsigned8 flags;
  };
  const Case cases[] = {{255, 0, false, 0}, {256, 0, true, 0}, {256, 1, true, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.n * 10 + c.mode);
    std::vector<unsigned8> data(static_cast<size_t>(c.n));
    for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<unsigned8>(i * 3);
    pointer_t params[] = {nullptr, data.data()};
    TypeVector tv;
    size_t list = byte_array(tv, c.n);
    ndrtest::Run run(tv.finish(), nullptr, params, true);
    run.state.mode = c.mode;
    rpc__ndr_marshall_interp(1, static_cast<unsigned32>(list), params, &run.state);
    bool referenced = false;
    for (unsigned16 i = 0; i < run.state.iovec.num_elt; i++) {
      if (run.state.iovec.elt[i].data_addr == data.data()) {
        referenced = true;
        EXPECT_EQ(run.state.iovec.elt[i].flags, c.flags);
        EXPECT_EQ(run.state.iovec.elt[i].data_len, 256u);
      }
    }
    EXPECT_EQ(referenced, c.by_reference);
    EXPECT_EQ(run.gather(), data);
  }
}

TEST_F(NdrBuffers, ElevenBuffersWorthTransmitTenElementsOnce) {
  // 6,000 four-byte structures written member by member: 24,000 bytes.
  std::vector<unsigned32> values(6000);
  for (size_t i = 0; i < values.size(); i++) values[i] = static_cast<unsigned32>(i * 7);
  const unsigned32 offsets[] = {4, 0};
  pointer_t params[] = {nullptr, values.data()};
  TypeVector tv;
  size_t sd = tv.align(4).here();
  tv.word(0).bytes({13, 254});
  size_t def = tv.array_def(1);
  tv.bounds(0, 5999).entry(15, 0, {static_cast<unsigned32>(sd)});
  size_t list = tv.here();
  tv.word(1).entry(20, 0, {0, static_cast<unsigned32>(def)}).byte(254);
  ndrtest::Run run(tv.finish(), offsets, params);
  std::vector<unsigned8> got = all(run, 1, list);
  ASSERT_EQ(sink::transmits.size(), 1u);
  EXPECT_EQ(sink::transmits[0], 10);
  EXPECT_EQ(got.size(), 24000u);
  Ndr want;
  for (unsigned32 v : values) want.u32(v);
  EXPECT_EQ(got, want.bytes());
}

TEST_F(NdrBuffers, TheCarryKeepsTheStreamPositionAcrossAReference) {
  unsigned8 first = 0xaa;
  std::vector<unsigned8> data(257, 0x5c);
  unsigned32 after = 0x01020304;
  pointer_t params[] = {nullptr, &first, data.data(), &after};
  TypeVector tv;
  size_t def = tv.array_def(1);
  tv.bounds(0, 256).byte(2);
  size_t list = tv.here();
  tv.word(1).bytes({2, 254}).word(2).entry(20, 0, {0, static_cast<unsigned32>(def)}).byte(254);
  tv.word(3).bytes({13, 254});
  for (bool use_inline : {false, true}) {
    SCOPED_TRACE(use_inline);
    ndrtest::Run run(tv.finish(), nullptr, params, use_inline);
    Ndr want;
    want.u8(0xaa);
    for (unsigned8 b : data) want.u8(b);
    want.u32(after);
    EXPECT_EQ(run.marshall(3, list), want.bytes());
  }
}

TEST_F(NdrBuffers, AFailedTransmitRaisesAndKeepsTheStatus) {
  std::vector<unsigned32> values(6000, 9);
  const unsigned32 offsets[] = {4, 0};
  pointer_t params[] = {nullptr, values.data()};
  TypeVector tv;
  size_t sd = tv.align(4).here();
  tv.word(0).bytes({13, 254});
  size_t def = tv.array_def(1);
  tv.bounds(0, 5999).entry(15, 0, {static_cast<unsigned32>(sd)});
  size_t list = tv.here();
  tv.word(1).entry(20, 0, {0, static_cast<unsigned32>(def)}).byte(254);
  sink::failure = 0x16c9a016;
  ndrtest::Run run(tv.finish(), offsets, params);
  unsigned32 raised = 0;
  all(run, 1, list, &raised);
  EXPECT_EQ(raised, 0x16c9a080u);
  EXPECT_EQ(run.state.status, 0x16c9a016u);
  // The ten heap buffers were still the stub's: cleanup released them (the
  // leak check would see them otherwise).
  EXPECT_EQ(run.state.iovec_count, 0u);
  sink::failure = 0;
}

TEST_F(NdrBuffers, ARaiseInMidCallLeavesNothingAfterCleanup) {
  std::vector<unsigned8> big(5000, 1);
  unsigned32 un[2] = {9, 0};
  const unsigned32 offsets[] = {8, 4};
  pointer_t params[] = {nullptr, big.data(), un};
  TypeVector tv;
  size_t def = tv.array_def(1);
  tv.bounds(0, 4999).byte(2);
  size_t ud = tv.align(4).here();
  tv.word(0).byte(13).word(0).default_arm(26);
  size_t list = tv.here();
  tv.word(1).entry(20, 0, {0, static_cast<unsigned32>(def)}).byte(254);
  tv.word(1).entry(20, 0, {0, static_cast<unsigned32>(def)}).byte(254);
  tv.word(2).entry(24, 0, {static_cast<unsigned32>(ud)}).byte(254);
  ndrtest::Run run(tv.finish(), offsets, params, true);
  // Copied, not referenced, so that the buffers fill.
  unsigned32 raised = 0;
  volatile unsigned32 status = 0;
  rpc_ss_marsh_state_t *s = &run.state;
  TRY
    rpc__ndr_marshall_interp(3, static_cast<unsigned32>(list), params, s);
  CATCH_ALL
    status = THIS_CATCH->value.status;
  ENDTRY
  raised = status;
  EXPECT_EQ(raised, 0x16c9a07eu);
  EXPECT_GT(run.state.iovec_count, 0u);
  rpc__stub_marsh_state_cleanup(&run.state);
  EXPECT_EQ(run.state.iovec_count, 0u);
  EXPECT_EQ(run.state.buffer, nullptr);
}

TEST_F(NdrBuffers, AShortAfterTheLastFreeByteStartsTheNextBuffer) {
  // 2,047 one-byte structures fill a heap buffer but its last byte.
  std::vector<unsigned8> bytes(2047, 0x33);
  unsigned16 value = 0xbeef;
  const unsigned32 offsets[] = {1, 0};
  pointer_t params[] = {nullptr, bytes.data(), &value};
  TypeVector tv;
  size_t sd = tv.align(4).here();
  tv.word(0).bytes({2, 254});
  size_t def = tv.array_def(1);
  tv.bounds(0, 2046).entry(15, 0, {static_cast<unsigned32>(sd)});
  size_t list = tv.here();
  tv.word(1).entry(20, 0, {0, static_cast<unsigned32>(def)}).byte(254).word(2).bytes({12, 254});
  ndrtest::Run run(tv.finish(), offsets, params);
  rpc__ndr_marshall_interp(2, static_cast<unsigned32>(list), params, &run.state);
  ASSERT_EQ(run.state.iovec.num_elt, 2);
  // The iovector's elements run on past its declared one.
  const rpc_iovector_elt_t *first = run.state.iovec.elt, *second = &run.state.iovec_room[0];
  EXPECT_EQ(first->data_len, 2048u);  // the skipped byte is a zero pad
  EXPECT_EQ(first->data_addr[2047], 0);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(second->data_addr) % 8, 0u);
  EXPECT_EQ(second->data_len, 2u);
  Ndr want;
  for (unsigned8 b : bytes) want.u8(b);
  want.u16(0xbeef);
  EXPECT_EQ(run.gather(), want.bytes());
}

TEST_F(NdrBuffers, CleanupReleasesAHeldReceivedElement) {
  pointer_t params[] = {nullptr};
  TypeVector tv;
  ndrtest::Run run(tv.finish(), nullptr, params);
  rpc_iovector_elt_t received = {};
  received.buff_dealloc = [](unsigned8 *b) { free(b); };
  received.buff_addr = received.data_addr = static_cast<unsigned8 *>(malloc(32));
  received.buff_len = received.data_len = 32;
  run.state.received_elt = &received;
  rpc__stub_marsh_state_cleanup(&run.state);  // the leak check sees the buffer otherwise
  EXPECT_EQ(run.state.received_elt, nullptr);
}

}  // namespace
