// Values whose wire form is not their memory form: presented types through
// their conversion routines (call order, nesting, conformance read before
// the temporary is sized), version-1.5 strings, and context handles' wire
// forms in both byte orders.
#include <string.h>

#include <string>
#include <vector>

#include "rpc/ndr/ndrunmar.h"
#include "rpc/ndr/stubctx.h"
#include "rpc/ndr/stubexc.h"
#include "tests/rpc/ndr/ndr_fixture.h"
#include "tests/rpc/rpc_test.h"

namespace {

using ndrtest::Ndr;
using ndrtest::TypeVector;
using ndrtest::Unmarshall;

constexpr rpc_ndr_format_t kBig = {0, 0, 0, 0};

unsigned32 u(size_t v) { return static_cast<unsigned32>(v); }

class NdrConverted : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    rpc__stub_init_once();
    log().clear();
  }

 public:
  static std::vector<std::string> &log() {
    static std::vector<std::string> l;
    return l;
  }
};

// The presented pair travels as the long a * 100 + b; a second group of
// routines turns a long into a long of twice its value, so that a pair can
// travel as a long that travels as another long.
struct Pair {
  signed32 a, b;
};
void pair_to_long(pointer_t presented, pointer_t *transmitted) {
  NdrConverted::log().push_back("make");
  const Pair *p = static_cast<const Pair *>(presented);
  *transmitted = new signed32(p->a * 100 + p->b);
}
void pair_from_long(pointer_t transmitted, pointer_t presented) {
  NdrConverted::log().push_back("build");
  signed32 v = *static_cast<signed32 *>(transmitted);
  *static_cast<Pair *>(presented) = Pair{v / 100, v % 100};
}
void pair_free(pointer_t) { NdrConverted::log().push_back("free-presented"); }
void long_free(pointer_t transmitted) {
  NdrConverted::log().push_back("free-transmitted");
  delete static_cast<signed32 *>(transmitted);
}
void double_to(pointer_t presented, pointer_t *transmitted) {
  NdrConverted::log().push_back("make inner");
  *transmitted = new signed32(*static_cast<signed32 *>(presented) * 2);
}
void double_from(pointer_t transmitted, pointer_t presented) {
  NdrConverted::log().push_back("build inner");
  *static_cast<signed32 *>(presented) = *static_cast<signed32 *>(transmitted) / 2;
}
void inner_free(pointer_t) { NdrConverted::log().push_back("free-presented inner"); }
void inner_free_transmitted(pointer_t transmitted) {
  NdrConverted::log().push_back("free-transmitted inner");
  delete static_cast<signed32 *>(transmitted);
}

template <typename F>
rpc_ss_routine_t routine(F f) {
  return reinterpret_cast<rpc_ss_routine_t>(f);
}
const rpc_ss_routine_t kRoutines[] = {routine(pair_to_long), routine(pair_from_long), routine(pair_free),
                                      routine(long_free),    routine(double_to),      routine(double_from),
                                      routine(inner_free),   routine(inner_free_transmitted)};

TEST_F(NdrConverted, APresentedTypeGoesThroughItsRoutinesInOrderAndComesBack) {
  struct Case {
    const char *what;
    bool nested;
    unsigned32 mode;
    signed32 wire;
    std::vector<std::string> sent, received;
  };
  const Case cases[] = {
      {"a pair as a long, caller", false, 0, 1203, {"make", "free-transmitted"}, {"build"}},
      {"a pair as a long, callee frees the presented value", false, 1, 1203,
       {"make", "free-transmitted", "free-presented"}, {"build"}},
      {"a long inside, callee frees only the outer presented value", true, 1, 2406,
       {"make", "make inner", "free-transmitted inner", "free-transmitted", "free-presented"},
       {"build inner", "build"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    log().clear();
    // A definition's first word indexes its presented size.
    const unsigned32 sizes[] = {sizeof(Pair), sizeof(signed32)};
    TypeVector tv;
    size_t inner = tv.align(4).here();
    tv.word(1).word(4).byte(9);
    size_t outer = tv.align(4).here();
    tv.word(0).word(0);
    if (c.nested)
      tv.entry(34, 0, {u(inner)});
    else
      tv.byte(9);
    size_t list = tv.here();
    tv.word(1).entry(c.nested ? 35 : 34, 0, {u(outer)}).byte(254);
    const unsigned8 *v = tv.finish();
    Pair sent = {12, 3};
    pointer_t params[] = {nullptr, &sent};
    ndrtest::Run run(v, sizes, params);
    run.state.routine_vector = kRoutines;
    run.state.mode = c.mode;
    std::vector<unsigned8> stream = run.marshall(1, list);
    EXPECT_EQ(run.state.deferred, 0);
    EXPECT_EQ(log(), c.sent);
    EXPECT_EQ(stream, Ndr().u32(static_cast<unsigned32>(c.wire)).bytes());

    log().clear();
    Pair got = {};
    pointer_t dst[] = {nullptr, &got};
    Unmarshall in(v, sizes, dst, stream, 1);
    in.state.routine_vector = kRoutines;
    ASSERT_EQ(in.run(1, list), 0u);
    EXPECT_EQ(log(), c.received);
    EXPECT_TRUE(got.a == 12 && got.b == 3);
    EXPECT_EQ(in.finish(), 0);
  }
}

// A counted list travels as a version-1.5 conformant structure: its
// conformance is 16 bits and sizes the temporary it is read into.
struct Counted {
  unsigned16 n;
  signed16 a[3];
};
void counted_to(pointer_t presented, pointer_t *transmitted) { *transmitted = presented; }
void counted_from(pointer_t transmitted, pointer_t presented) {
  memcpy(presented, transmitted, sizeof(Counted));
}
void counted_nothing(pointer_t) {}

TEST_F(NdrConverted, AVersionOnePointFiveStructureTransmittedReadsASixteenBitConformance) {
  const rpc_ss_routine_t routines[] = {routine(counted_to), routine(counted_from), routine(counted_nothing),
                                       routine(counted_nothing)};
  const unsigned32 offsets[] = {8, 0, 2};
  TypeVector tv;
  size_t arr = tv.array_def(1);
  tv.desc(0, 0, 0).desc(3, 12, 1).byte(8);
  size_t sd = tv.align(4).here();
  tv.word(0).word(u(arr)).byte(12).entry(22, 0, {0, u(arr)}).byte(254);
  size_t xd = tv.align(4).here();
  tv.word(0).word(0).entry(48, 0, {u(sd)});
  size_t list = tv.here();
  tv.word(1).entry(34, 0, {u(xd)}).byte(254);
  const unsigned8 *v = tv.finish();
  Counted sent = {3, {7, 8, 9}};
  pointer_t params[] = {nullptr, &sent};
  ndrtest::Run run(v, offsets, params);
  run.state.routine_vector = routines;
  std::vector<unsigned8> stream = run.marshall(1, list);
  EXPECT_EQ(stream, Ndr().u16(3).u16(3).u16(7).u16(8).u16(9).bytes());

  Counted got = {};
  pointer_t dst[] = {nullptr, &got};
  Unmarshall in(v, offsets, dst, stream, 1);
  in.state.routine_vector = routines;
  ASSERT_EQ(in.run(1, list), 0u);
  EXPECT_EQ(in.state.recv_pos, stream.size());
  EXPECT_TRUE(got.n == 3 && got.a[0] == 7 && got.a[1] == 8 && got.a[2] == 9);
  EXPECT_EQ(in.finish(), 0);
}

TEST_F(NdrConverted, VersionOnePointFiveStringsCarryASixteenBitLengthAndTheirTerminator) {
  struct Case {
    std::string text;
    unsigned32 status;
    std::vector<unsigned8> bytes;
  };
  const Case cases[] = {
      {"abc", 0, {0x03, 0x00, 'a', 'b', 'c', 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00}},
      {"", 0, {0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00}},
      {std::string(65536, 'x'), 0x16c9a07d, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text.size());
    TypeVector tv;
    size_t def = tv.array_def(1);
    tv.bounds(0, 70000).desc(0, 0, 0).desc(4, 1, 0).byte(3);
    size_t list = tv.here();
    // The long after the string shows the string's array entry is taken
    // with it.
    tv.word(1).byte(47).entry(21, 0, {0, u(def)}).byte(254).word(2).byte(9).byte(254);
    const unsigned8 *v = tv.finish();
    std::vector<char> text(c.text.begin(), c.text.end());
    text.push_back(0);
    signed32 after = 5;
    pointer_t params[] = {nullptr, text.data(), &after};
    ndrtest::Run run(v, nullptr, params);
    unsigned32 raised = 0;
    std::vector<unsigned8> stream = run.marshall(2, list, &raised);
    EXPECT_EQ(raised, c.status);
    if (c.status) continue;
    EXPECT_EQ(stream, c.bytes);

    std::vector<char> got(16, '?');
    signed32 after2 = 0;
    pointer_t dst[] = {nullptr, got.data(), &after2};
    Unmarshall in(v, nullptr, dst, stream, 1);
    ASSERT_EQ(in.run(2, list), 0u);
    EXPECT_EQ(std::string(got.data()), c.text);
    EXPECT_EQ(after2, 5);
    EXPECT_EQ(in.finish(), 0);
  }
}

TEST_F(NdrConverted, ContextHandleWireForms) {
  TypeVector tv;
  size_t in_out = tv.here();
  tv.word(1).bytes({43, 254});
  size_t in_only = tv.here();
  tv.word(1).bytes({42, 254});
  const unsigned8 *v = tv.finish();

  // A caller's null in-out handle goes as 20 zero bytes; a null input-only
  // one is refused.
  {
    rpc_stub_context_handle_t handle = nullptr;
    pointer_t params[] = {nullptr, &handle};
    ndrtest::Run run(v, nullptr, params);
    EXPECT_EQ(run.marshall(1, in_out), std::vector<unsigned8>(20, 0));
    ndrtest::Run refused(v, nullptr, params);
    unsigned32 raised = 0;
    refused.marshall(1, in_only, &raised);
    EXPECT_EQ(raised, 0x16c9a0deu);
  }

  // The callee sends the wire form its record holds, each field at its own
  // alignment after a byte already in the stream.
  const uuid_t id = {0x11223344, 0x5566, 0x7788, 0x99, 0xaa, {1, 2, 3, 4, 5, 6}};
  Ndr want;
  want.u32(7).u32(0x11223344).u16(0x5566).u16(0x7788).u8(0x99).u8(0xaa).raw(id.node, 6);
  {
    struct {
      pointer_t user;
      ndr_context_handle wire;
    } record = {nullptr, {7, id}};
    pointer_t params[] = {nullptr, &record};
    ndrtest::Run run(v, nullptr, params);
    run.state.mode = 1;
    EXPECT_EQ(run.marshall(1, in_out), want.bytes());
  }

  // A big-endian sender's form: the three integers swapped, the bytes as
  // they are. The caller's open handle keeps its record when the UUID is
  // its own and refuses another.
  Ndr big(true);
  big.u32(7).u32(0x11223344).u16(0x5566).u16(0x7788).u8(0x99).u8(0xaa).raw(id.node, 6);
  for (bool same : {true, false}) {
    SCOPED_TRACE(same);
    rpc_stub_caller_context_t record = {0, id, nullptr};
    if (!same) record.context_uuid.time_mid = 0x6655;
    rpc_stub_context_handle_t handle = &record;
    pointer_t dst[] = {nullptr, &handle};
    Unmarshall in(v, nullptr, dst, big.bytes(), 0, kBig);
    EXPECT_EQ(in.run(1, in_out), same ? 0u : 0x16c9a0ddu);
    EXPECT_EQ(handle, &record);
  }

  // The callee reads a nil form as a null user context; one it does not
  // know is refused.
  for (bool nil : {true, false}) {
    SCOPED_TRACE(nil);
    Ndr nil_form;
    nil_form.u32(0).u32(nil ? 0 : 1).u16(0).u16(0).u8(0).u8(0).raw("\0\0\0\0\0\0", 6);
    struct {
      pointer_t user;
      ndr_context_handle wire;
    } record;
    memset(&record, 0xee, sizeof record);
    pointer_t dst[] = {nullptr, &record};
    Unmarshall in(v, nullptr, dst, nil_form.bytes(), 1);
    EXPECT_EQ(in.run(1, in_out), nil ? 0u : 0x16c9a075u);
    if (nil) {
      EXPECT_EQ(record.user, nullptr);
      EXPECT_EQ(record.wire.context_handle_attributes, 0u);
    }
  }
}

}  // namespace
