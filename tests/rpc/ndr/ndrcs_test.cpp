// Code-set characters through the interpreters, with a test code set whose
// network characters are twice the size of its local ones: sizes and
// lengths sent as the look-ahead converted them, storage sized by the
// local count, the three conversion types, and the local counts written
// back into their parameters and fields.
#include <string.h>

#include <string>
#include <vector>

#include "rpc/ndr/ndrcs.h"
#include "rpc/ndr/stubmem.h"
#include "rpc/rpcsts.h"
#include "tests/rpc/ndr/ndr_codeset.h"
#include "tests/rpc/ndr/ndr_fixture.h"
#include "tests/rpc/rpc_test.h"

// The test program compiles its files in batches, one unit each: this
// file's names stay in a namespace of its own.
namespace ndrcs_test {
namespace {

namespace {

using ndrtest::CodeSet;
using ndrtest::Ndr;
using ndrtest::TypeVector;
using ndrtest::Unmarshall;

unsigned32 u(size_t v) { return static_cast<unsigned32>(v); }

class NdrCodeSet : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    rpc__stub_init_once();
    CodeSet::reset();
  }
  void TearDown() override { rpc_g_stub_system_alloc = malloc; }

  // The code-set type: local character size at offsets[0], routine group
  // 0, network characters unsigned 16-bit.
  static size_t cs_type(TypeVector &tv) {
    size_t at = tv.align(4).here();
    tv.word(0).word(0).byte(12);
    return at;
  }
  static size_t conformant(TypeVector &tv, size_t cs, bool varying, unsigned32 size_attr, unsigned32 length_attr) {
    size_t def = tv.array_def(1);
    tv.desc(0, 0, 0).desc(1, 13, size_attr);
    if (varying) tv.desc(0, 0, 0).desc(3, 13, length_attr);
    tv.entry(52, 0, {u(cs)});
    return def;
  }

  static ndrtest::Run &prepare(ndrtest::Run &run) {
    CodeSet::use(&run.state);
    return run;
  }
  static Unmarshall &prepare(Unmarshall &in) {
    CodeSet::use(&in.state);
    return in;
  }

 public:
  static std::vector<size_t> &allocations() {
    static std::vector<size_t> sizes;
    return sizes;
  }
  static pointer_t recording_alloc(size_t size) {
    allocations().push_back(size);
    return malloc(size);
  }
};

Ndr units(const char *text) {
  Ndr n;
  for (const char *c = text; *c; c++) n.u16(static_cast<unsigned8>(*c));
  return n;
}

TEST_F(NdrCodeSet, AConformantVaryingArrayGoesWithTheSizesItsConversionGave) {
  struct Case {
    const char *what;
    unsigned32 convert, expand;
    std::vector<unsigned8> stream;
    std::vector<std::string> calls;
  };
  Ndr doubled;
  doubled.u32(10).u32(6).u32(10).u32(0).u32(6);
  for (char c : std::string("abc")) doubled.u16(static_cast<unsigned8>(c)).u16(static_cast<unsigned16>(0x100 + c));
  const Case cases[] = {
      {"converted", 1, 1, Ndr().u32(5).u32(3).u32(5).u32(0).u32(3).u16('a').u16('b').u16('c').bytes(),
       {"net-size 5", "to-net 3"}},
      {"each character doubled", 1, 2, doubled.bytes(), {"net-size 5", "to-net 3"}},
      // No conversion: the local data (already in network form) goes as it
      // is, with its own length.
      {"not converted", 0, 1, Ndr().u32(5).u32(3).u32(5).u32(0).u32(3).u16('x').u16('y').u16('z').bytes(),
       {"net-size 5"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    CodeSet::reset();
    CodeSet::get().convert = c.convert;
    CodeSet::get().expand = c.expand;
    TypeVector tv;
    size_t cs = cs_type(tv);
    size_t def = conformant(tv, cs, true, 1, 2);
    size_t list = tv.here();
    tv.word(1).byte(53).word(3).bytes({55, 13, 254}).word(2).bytes({55, 13, 254});
    tv.word(3).byte(54).entry(23, 0, {0, u(def)}).bytes({56, 254});
    const unsigned8 *v = tv.finish();
    const unsigned32 sizes[] = {1};
    unsigned32 size = 5, length = 3;
    unsigned8 text[8] = "abc";
    unsigned16 wide[5] = {'x', 'y', 'z', 0, 0};
    pointer_t params[] = {nullptr, &size, &length, c.convert ? static_cast<pointer_t>(text) : wide};
    ndrtest::Run run(v, sizes, params);
    EXPECT_EQ(prepare(run).marshall(3, list), c.stream);
    EXPECT_EQ(CodeSet::get().calls, c.calls);
    EXPECT_TRUE(size == 5 && length == 3);  // the caller's own values stay
  }
}

TEST_F(NdrCodeSet, AnOutputOnlyArrayTravelsAsItsNetworkSizeAlone) {
  CodeSet::get().expand = 2;
  TypeVector tv;
  size_t cs = cs_type(tv);
  size_t def = conformant(tv, cs, false, 1, 0);
  size_t list = tv.here();
  tv.word(1).byte(53).word(2).bytes({55, 13, 254}).word(2).bytes({54, 36}).entry(22, 0, {0, u(def)}).bytes({56, 254});
  const unsigned8 *v = tv.finish();
  const unsigned32 sizes[] = {1};
  unsigned32 size = 4;
  pointer_t params[] = {nullptr, &size, nullptr};
  ndrtest::Run run(v, sizes, params);
  std::vector<unsigned8> stream = prepare(run).marshall(2, list);
  EXPECT_EQ(stream, Ndr().u32(8).bytes());
  EXPECT_EQ(CodeSet::get().calls, std::vector<std::string>{"net-size 4"});

  // The server makes the array for the local count of what was sent, and
  // the size parameter says so.
  CodeSet::get().local_count = 5;
  unsigned32 size2 = 0;
  pointer_t dst[] = {nullptr, &size2, nullptr};
  Unmarshall in(v, sizes, dst, stream, 1);
  ASSERT_EQ(prepare(in).run(2, list), 0u);
  EXPECT_EQ(CodeSet::get().calls.back(), "local-size 8");
  EXPECT_EQ(size2, 5u);
  EXPECT_NE(dst[2], nullptr);
  EXPECT_EQ(in.finish(), 0);
}

// A character, a fixed array, a union arm and a referent: each converted
// on its own, without a shadow.
TEST_F(NdrCodeSet, CharactersAndFixedArraysConvertBothWaysWhereverTheyStand) {
  const unsigned32 sizes[] = {1, 8, 4};
  TypeVector tv;
  size_t cs = cs_type(tv);
  size_t fixed = tv.array_def(1);
  tv.bounds(0, 2).entry(52, 0, {u(cs)});
  size_t un = tv.align(4).here();
  tv.word(1).byte(13).word(1).arm(1, 52, 0, u(cs)).default_arm(26);
  size_t referent = tv.here();
  tv.byte(54).entry(20, 0, {0, u(fixed)});
  size_t list = tv.here();
  tv.word(1).entry(52, 0, {u(cs)}).byte(254).word(2).byte(54).entry(20, 0, {0, u(fixed)}).byte(254);
  tv.word(3).entry(24, 0, {u(un)}).byte(254).word(4).entry(30, 0, {u(referent)}).byte(254);
  const unsigned8 *v = tv.finish();

  struct Union {
    unsigned32 d;
    unsigned8 c;
  };
  unsigned8 ch = 'x';
  unsigned8 text[3] = {'a', 'b', 'c'};
  Union un_value = {1, 'y'};
  unsigned8 more[3] = {'d', 'e', 'f'};
  pointer_t ref = more;
  pointer_t params[] = {nullptr, &ch, text, &un_value, &ref};
  ndrtest::Run run(v, sizes, params);
  std::vector<unsigned8> stream = prepare(run).marshall(4, list);
  EXPECT_EQ(stream,
            Ndr().u16('x').u16('a').u16('b').u16('c').u32(1).u16('y').u32(1).u16('d').u16('e').u16('f').bytes());
  EXPECT_EQ(CodeSet::get().calls, (std::vector<std::string>{"net-size 1", "to-net 1", "net-size 3", "to-net 3",
                                                            "net-size 1", "to-net 1", "net-size 3", "to-net 3"}));

  unsigned8 ch2 = 0, text2[3] = {};
  Union un2 = {};
  pointer_t ref2 = nullptr;
  pointer_t dst[] = {nullptr, &ch2, text2, &un2, &ref2};
  Unmarshall in(v, sizes, dst, stream, 1);
  ASSERT_EQ(prepare(in).run(4, list), 0u);
  EXPECT_EQ(ch2, 'x');
  EXPECT_EQ(std::string(reinterpret_cast<char *>(text2), 3), "abc");
  EXPECT_TRUE(un2.d == 1 && un2.c == 'y');
  ASSERT_NE(ref2, nullptr);
  EXPECT_EQ(std::string(static_cast<char *>(ref2), 3), "def");
  EXPECT_EQ(in.finish(), 0);
}

TEST_F(NdrCodeSet, AFailingRoutineRaisesTheCommunicationStatusAndKeepsItsOwn) {
  TypeVector tv;
  size_t cs = cs_type(tv);
  size_t list = tv.here();
  tv.word(1).entry(52, 0, {u(cs)}).byte(254);
  const unsigned8 *v = tv.finish();
  const unsigned32 sizes[] = {1};
  for (int routine = 0; routine < 4; routine++) {
    SCOPED_TRACE(routine);
    CodeSet::reset();
    CodeSet::get().fail = routine;
    unsigned8 ch = 'x';
    pointer_t params[] = {nullptr, &ch};
    unsigned32 raised;
    if (routine < 2) {
      ndrtest::Run run(v, sizes, params);
      prepare(run).marshall(1, list, &raised);
      EXPECT_EQ(run.state.status, 0x1234u);
    } else {
      Unmarshall in(v, sizes, params, Ndr().u16('z').bytes(), 1);
      raised = prepare(in).run(1, list);
      EXPECT_EQ(in.state.status, 0x1234u);
    }
    EXPECT_EQ(raised, 0x16c9a080u);
  }
}

TEST_F(NdrCodeSet, TenNetworkCharactersOfSevenLocalOnesFillAnArrayOfSeven) {
  struct Case {
    const char *what;
    unsigned32 mode;
    unsigned32 caller_size;  // client: what its size parameter says it holds
    unsigned32 status;
  };
  const Case cases[] = {
      {"server: storage for seven", 1, 0, 0},
      {"client: its array holds seven", 0, 7, 0},
      {"client: its array holds six", 0, 6, 0x16c9a07d},
  };
  TypeVector tv;
  size_t cs = cs_type(tv);
  size_t def = conformant(tv, cs, false, 1, 0);
  size_t list = tv.here();
  tv.word(1).byte(53).word(2).bytes({55, 13, 254}).word(2).byte(54).entry(22, 0, {0, u(def)}).bytes({56, 254});
  const unsigned8 *v = tv.finish();
  const unsigned32 sizes[] = {1};
  Ndr stream;
  stream.u32(10).u32(10);
  for (char c : std::string("abcdefghij")) stream.u16(static_cast<unsigned8>(c));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    CodeSet::reset();
    CodeSet::get().local_count = 7;
    allocations().clear();
    rpc_g_stub_system_alloc = recording_alloc;
    unsigned32 size = c.caller_size;
    unsigned8 caller[8] = {};
    pointer_t params[] = {nullptr, &size, c.mode == 0 ? caller : nullptr};
    Unmarshall in(v, sizes, params, stream.bytes(), c.mode);
    EXPECT_EQ(prepare(in).run(2, list), c.status);
    rpc_g_stub_system_alloc = malloc;
    if (c.status) continue;
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(CodeSet::get().capacity, 7u);
    EXPECT_EQ(CodeSet::get().net_length, 10u);
    EXPECT_EQ(std::string(static_cast<char *>(params[2]), 7), "abcdefg");
    bool seven = false;
    for (size_t n : allocations()) seven = seven || n == 7 + RPC_STUB_MEM_OVERHEAD;
    EXPECT_EQ(seven, c.mode == 1);
    EXPECT_EQ(in.finish(), 0);
  }
}

TEST_F(NdrCodeSet, ConversionTypesDecideWhereTheNetworkDataIsRead) {
  struct Case {
    const char *what;
    unsigned32 conversion, local_size;
    unsigned32 status;
    bool converted, in_place;
  };
  const Case cases[] = {
      {"type 0: the received characters are the local ones", 0, 2, 0, false, false},
      {"type 1: read into the local array and converted there", 1, 2, 0, true, true},
      {"type 1 that would overrun the local array: read beside it", 1, 1, 0, true, false},
      {"type 2: read into a temporary", 2, 1, 0, true, false},
      {"type 0 that would overrun the local array: refused", 0, 1, 0x16c9a07d, false, false},
  };
  TypeVector tv;
  size_t cs = cs_type(tv);
  size_t def = tv.array_def(1);
  tv.bounds(0, 7).desc(0, 0, 0).desc(3, 13, 1).entry(52, 0, {u(cs)});
  size_t list = tv.here();
  tv.word(1).byte(53).word(2).bytes({55, 13, 254}).word(2).byte(54).entry(21, 0, {0, u(def)}).bytes({56, 254});
  const unsigned8 *v = tv.finish();
  std::vector<unsigned8> stream = Ndr().u32(4).u32(0).u32(4).u16('w').u16('x').u16('y').u16('z').bytes();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    CodeSet::reset();
    CodeSet::get().conversion = c.conversion;
    const unsigned32 sizes[] = {c.local_size};
    unsigned32 length = 0;
    alignas(8) unsigned8 local[16] = {};
    pointer_t params[] = {nullptr, &length, local};
    Unmarshall in(v, sizes, params, stream, 1);
    EXPECT_EQ(prepare(in).run(2, list), c.status);
    if (c.status) continue;
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(CodeSet::get().calls.size(), c.converted ? 2u : 1u);
    if (c.converted) {
      EXPECT_EQ(CodeSet::get().network == local, c.in_place);
      EXPECT_EQ(std::string(reinterpret_cast<char *>(local), 4), "wxyz");
    } else {
      EXPECT_EQ(std::vector<unsigned8>(local, local + 8), units("wxyz").bytes());
    }
    EXPECT_EQ(in.finish(), 0);
  }
}

TEST_F(NdrCodeSet, AServersLargeArrayGrowsAsItsCharactersArriveAndEndsWholeInItsParameter) {
  // 40,000 characters: 80,000 bytes of local storage, past the first
  // step of storage that grows.
  const unsigned32 count = 40000;
  TypeVector tv;
  size_t cs = cs_type(tv);
  size_t def = conformant(tv, cs, false, 1, 0);
  size_t list = tv.here();
  tv.word(1).byte(53).word(2).bytes({55, 13, 254}).word(2).byte(54).entry(22, 0, {0, u(def)}).bytes({56, 254});
  const unsigned8 *v = tv.finish();
  const unsigned32 sizes[] = {2};
  Ndr stream;
  stream.u32(count).u32(count);
  for (unsigned32 i = 0; i < count; i++) stream.u16(static_cast<unsigned8>('a' + i % 26));
  for (unsigned32 conversion : {0u, 1u, 2u}) {
    SCOPED_TRACE(conversion);
    CodeSet::reset();
    CodeSet::get().conversion = conversion;
    unsigned32 size = 0;
    pointer_t params[] = {nullptr, &size, nullptr};
    Unmarshall in(v, sizes, params, stream.bytes(), 1);
    ASSERT_EQ(prepare(in).run(2, list), 0u);
    EXPECT_EQ(size, count);
    ASSERT_NE(params[2], nullptr);
    const unsigned8 *local = static_cast<const unsigned8 *>(params[2]);
    // Read as it is, the local characters are the network units; converted,
    // each is the unit's low byte.
    unsigned32 step = conversion == 0 ? 2 : 1;
    bool same = true;
    for (unsigned32 i = 0; i < count; i++) same = same && local[i * step] == 'a' + i % 26;
    EXPECT_TRUE(same);
    if (conversion != 0) {
      EXPECT_EQ(CodeSet::get().capacity, count);
      // In place, the routine converts the array where it ended.
      EXPECT_EQ(CodeSet::get().network == params[2], conversion == 1);
    }
    EXPECT_EQ(in.finish(), 0);
  }
}

// {length; switch; union on the switch; characters of that length; tail}:
// the look-ahead and the write-back step over the union's two words and
// reach the fields after it.
TEST_F(NdrCodeSet, AStructureWithAnArrayAndANonEncapsulatedUnionIsReadAndWrittenInStep) {
  struct S {
    unsigned32 length, d;
    union {
      signed32 l;
      signed16 s;
    } u;
    unsigned8 chars[8];
    unsigned32 tail;
  };
  const unsigned32 sizes[] = {1, sizeof(S), offsetof(S, length), offsetof(S, d), offsetof(S, u), offsetof(S, chars),
                              offsetof(S, tail), 4};
  TypeVector tv;
  size_t cs = cs_type(tv);
  size_t def = tv.array_def(1);
  tv.bounds(0, 7).desc(0, 0, 0).desc(3, 13, 1).entry(52, 0, {u(cs)});
  size_t un = tv.align(4).here();
  tv.word(7).byte(13).word(2).arm(1, 9).arm(2, 8).default_arm(26);
  size_t sd = tv.align(4).here();
  tv.word(1).byte(53).word(5).bytes({55, 13, 13}).entry(25, 0, {2, u(un)});
  tv.byte(54).entry(21, 0, {0, u(def)}).bytes({13, 56, 254});
  size_t list = tv.here();
  tv.word(1).entry(15, 0, {u(sd)}).byte(254);
  const unsigned8 *v = tv.finish();

  CodeSet::get().expand = 2;
  S sent = {3, 2, {0}, "abc", 0x55667788};
  sent.u.s = -5;
  pointer_t params[] = {nullptr, &sent};
  ndrtest::Run run(v, sizes, params);
  std::vector<unsigned8> stream = prepare(run).marshall(1, list);
  Ndr want;
  want.u32(6).u32(2).u32(2).u16(0xFFFB).u32(0).u32(6);
  for (char c : std::string("abc")) want.u16(static_cast<unsigned8>(c)).u16(static_cast<unsigned16>(0x100 + c));
  want.u32(0x55667788);
  EXPECT_EQ(stream, want.bytes());

  S got = {};
  pointer_t dst[] = {nullptr, &got};
  Unmarshall in(v, sizes, dst, stream, 1);
  ASSERT_EQ(prepare(in).run(1, list), 0u);
  EXPECT_EQ(got.length, 6u);  // the local length the from-network routine gave
  EXPECT_EQ(std::string(reinterpret_cast<char *>(got.chars), 6), "aabbcc");
  EXPECT_TRUE(got.d == 2 && got.u.s == -5 && got.tail == 0x55667788u);
  EXPECT_EQ(in.finish(), 0);
}

// A code that cannot stand among a structure's fields, met at the start
// of a code-set structure's list (or behind a size marker): the
// look-ahead refuses it before any conversion routine runs, the
// write-back before any field is written.
TEST_F(NdrCodeSet, ACodeNoFieldListHoldsIsRefusedBeforeAnythingIsConvertedOrStored) {
  struct S {
    unsigned32 length;
    unsigned8 chars[8];
  };
  const unsigned32 sizes[] = {1, sizeof(S), offsetof(S, length), offsetof(S, chars)};
  // Unknown; a parameter list's structure, output-only array and group
  // opening; a group opening behind a size marker.
  const std::vector<std::vector<unsigned8>> leads = {{17}, {15}, {36}, {53}, {55, 53}};
  for (const std::vector<unsigned8> &lead : leads) {
    SCOPED_TRACE(static_cast<int>(lead.back()));
    CodeSet::reset();
    TypeVector tv;
    size_t cs = cs_type(tv);
    size_t def = tv.array_def(1);
    tv.bounds(0, 7).desc(0, 0, 0).desc(3, 13, 1).entry(52, 0, {u(cs)});
    size_t sd = tv.align(4).here();
    tv.word(1).byte(53).word(2);
    size_t fields = tv.here();
    for (unsigned8 b : lead) tv.byte(b);
    tv.bytes({55, 13}).byte(54).entry(21, 0, {0, u(def)}).bytes({56, 254});
    size_t list = tv.here();
    tv.word(1).entry(15, 0, {u(sd)}).byte(254);
    const unsigned8 *v = tv.finish();

    S s = {3, "abc"};
    pointer_t params[] = {nullptr, &s};
    ndrtest::Run run(v, sizes, params);
    unsigned32 status = 0;
    prepare(run).marshall(1, list, &status);
    EXPECT_EQ(status, rpc_s_coding_error);
    EXPECT_TRUE(CodeSet::get().calls.empty());

    rpc_ndr_cs_shadow_t *shadow = rpc__ndr_cs_shadow_new(2, &run.state);
    shadow[0].value = 9;
    EXPECT_EQ(ndrtest::raised_by([&] { rpc__ndr_cs_struct_sizes_store(&s, 1, v + fields, shadow, &run.state); }),
              rpc_s_coding_error);
    EXPECT_EQ(s.length, 3u);
  }
}

// {size; characters[size]}, as a parameter and as a referent: the
// conformance comes first and is the converted count; the server sizes the
// structure by the local count.
TEST_F(NdrCodeSet, AConformantStructureIsSizedByItsConvertedCounts) {
  const unsigned32 sizes[] = {1, 4, 0, 4};
  TypeVector tv;
  size_t cs = cs_type(tv);
  size_t def = conformant(tv, cs, false, 1, 0);
  size_t sd = tv.align(4).here();
  tv.word(1).word(u(def)).byte(53).word(2).bytes({55, 13}).byte(54).entry(22, 0, {0, u(def)}).bytes({56, 254});
  size_t referent = tv.here();
  tv.entry(16, 0, {u(sd)});
  size_t list = tv.here();
  tv.word(1).entry(16, 0, {u(sd)}).byte(254).word(2).entry(30, 0, {u(referent)}).byte(254);
  const unsigned8 *v = tv.finish();

  CodeSet::get().expand = 2;
  alignas(8) unsigned8 sent[8] = {3, 0, 0, 0, 'a', 'b', 'c'};
  pointer_t ref = sent;
  pointer_t params[] = {nullptr, sent, &ref};
  ndrtest::Run run(v, sizes, params);
  std::vector<unsigned8> stream = prepare(run).marshall(2, list);
  Ndr one;
  one.u32(6).u32(6);
  for (char c : std::string("abc")) one.u16(static_cast<unsigned8>(c)).u16(static_cast<unsigned16>(0x100 + c));
  std::vector<unsigned8> want = one.bytes();
  want.insert(want.end(), {1, 0, 0, 0});
  want.insert(want.end(), one.bytes().begin(), one.bytes().end());
  EXPECT_EQ(stream, want);

  CodeSet::get().local_count = 3;
  allocations().clear();
  rpc_g_stub_system_alloc = recording_alloc;
  pointer_t got_ref = nullptr;
  pointer_t dst[] = {nullptr, nullptr, &got_ref};
  Unmarshall in(v, sizes, dst, stream, 1);
  ASSERT_EQ(prepare(in).run(2, list), 0u);
  rpc_g_stub_system_alloc = malloc;
  size_t sevens = 0;
  for (size_t n : allocations()) sevens += n == 4 + 3 + RPC_STUB_MEM_OVERHEAD;
  EXPECT_EQ(sevens, 2u);
  for (pointer_t p : {dst[1], got_ref}) {
    const unsigned8 *got = static_cast<unsigned8 *>(p);
    ASSERT_NE(got, nullptr);
    unsigned32 size;
    memcpy(&size, got, 4);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(got + 4), 3), "aab");
  }
  EXPECT_EQ(CodeSet::get().capacity, 3u);
  EXPECT_EQ(in.finish(), 0);
}

// A text presented as itself travels as {size; characters[size]} of the
// code set: the temporary it is read into is sized by the local count.
void text_to(pointer_t presented, pointer_t *transmitted) {
  const char *text = static_cast<const char *>(presented);
  unsigned32 n = static_cast<unsigned32>(strlen(text));
  unsigned8 *t = static_cast<unsigned8 *>(calloc(1, 4 + 8));
  memcpy(t, &n, 4);
  memcpy(t + 4, text, n);
  *transmitted = t;
}
void text_from(pointer_t transmitted, pointer_t presented) {
  const unsigned8 *t = static_cast<const unsigned8 *>(transmitted);
  unsigned32 n;
  memcpy(&n, t, 4);
  if (n > 7) n = 7;
  memcpy(presented, t + 4, n);
  static_cast<char *>(presented)[n] = 0;
}
void text_free(pointer_t) {}
void text_free_transmitted(pointer_t transmitted) { free(transmitted); }

TEST_F(NdrCodeSet, ATransmittedTypeMayTravelAsAConformantStructureOfCharacters) {
  const unsigned32 sizes[] = {1, 4, 0, 4, 8};
  TypeVector tv;
  size_t cs = cs_type(tv);
  size_t def = conformant(tv, cs, false, 1, 0);
  size_t sd = tv.align(4).here();
  tv.word(1).word(u(def)).byte(53).word(2).bytes({55, 13}).byte(54).entry(22, 0, {0, u(def)}).bytes({56, 254});
  size_t xd = tv.align(4).here();
  tv.word(4).word(4).entry(16, 0, {u(sd)});
  size_t list = tv.here();
  tv.word(1).entry(34, 0, {u(xd)}).byte(254);
  const unsigned8 *v = tv.finish();
  const rpc_ss_routine_t *cs_routines = CodeSet::routines();
  const rpc_ss_routine_t routines[] = {cs_routines[0],
                                       cs_routines[1],
                                       cs_routines[2],
                                       cs_routines[3],
                                       reinterpret_cast<rpc_ss_routine_t>(text_to),
                                       reinterpret_cast<rpc_ss_routine_t>(text_from),
                                       reinterpret_cast<rpc_ss_routine_t>(text_free),
                                       reinterpret_cast<rpc_ss_routine_t>(text_free_transmitted)};

  CodeSet::get().expand = 2;
  char sent[8] = "abc";
  pointer_t params[] = {nullptr, sent};
  ndrtest::Run run(v, sizes, params);
  prepare(run).state.routine_vector = routines;
  std::vector<unsigned8> stream = run.marshall(1, list);
  Ndr want;
  want.u32(6).u32(6);
  for (char c : std::string("abc")) want.u16(static_cast<unsigned8>(c)).u16(static_cast<unsigned16>(0x100 + c));
  EXPECT_EQ(stream, want.bytes());

  CodeSet::get().local_count = 3;
  char got[8] = "???????";
  pointer_t dst[] = {nullptr, got};
  Unmarshall in(v, sizes, dst, stream, 1);
  prepare(in).state.routine_vector = routines;
  ASSERT_EQ(in.run(1, list), 0u);
  EXPECT_STREQ(got, "aab");
  EXPECT_EQ(CodeSet::get().capacity, 3u);
  EXPECT_EQ(in.finish(), 0);
}

}  // namespace

}  // namespace
}  // namespace ndrcs_test
