// The unmarshalling interpreter and walkers: round trips of marshalled
// streams through every split, on the server side; client-side storage
// reused and checked; the layouts and edge cases of arrays, structures,
// unions and pointers against streams written out; and every refusal of
// bad input as a table of crafted streams in both byte orders.
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "rpc/ndr/ndrunmar.h"
#include "rpc/ndr/nodetbl.h"
#include "rpc/ndr/stubexc.h"
#include "rpc/ndr/stubmem.h"
#include "tests/rpc/ndr/ndr_codeset.h"
#include "tests/rpc/ndr/ndr_fixture.h"
#include "tests/rpc/rpc_test.h"

// The test program compiles its files in batches, one unit each: this
// file's names stay in a namespace of its own.
namespace ndrunmar_test {
namespace {

namespace {

using ndrtest::CodeSet;
using ndrtest::Ndr;
using ndrtest::TypeVector;
using ndrtest::Unmarshall;

constexpr rpc_ndr_format_t kLittle = {1, 0, 0, 0};
constexpr rpc_ndr_format_t kBig = {0, 0, 0, 0};

unsigned32 u(size_t v) { return static_cast<unsigned32>(v); }

class NdrUnmarshall : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    rpc__stub_init_once();
  }
  void TearDown() override { rpc_g_ndr_wire_alloc_limit = NDR_WIRE_ALLOC_LIMIT; }
};

// Marshals params as a client stub does (full pointers through a node
// table) and returns the stream.
std::vector<unsigned8> marshalled(const unsigned8 *tv, const unsigned32 *offsets, pointer_t *params, unsigned32 count,
                                  size_t list) {
  ndrtest::Run run(tv, offsets, params);
  rpc__stub_node_table_init(&run.state.node_table, &run.state.mem);
  return run.marshall(count, list);
}

// Reads stream on the server side at every split point: fresh() gives the
// server stub's parameter vector before each run, check() looks at it
// after. Every run must read the whole stream and give every buffer back.
void receive_everywhere(const unsigned8 *tv, const unsigned32 *offsets, unsigned32 count, size_t list,
                        const std::vector<unsigned8> &stream, const std::function<pointer_t *()> &fresh,
                        const std::function<void(pointer_t *)> &check) {
  for (size_t split = 0; split <= stream.size(); split++) {
    pointer_t *params = fresh();
    std::vector<size_t> splits;
    if (split) splits = {split};
    Unmarshall run(tv, offsets, params, stream, 1, kLittle, splits);
    ASSERT_EQ(run.run(count, list), 0u) << "split " << split;
    EXPECT_EQ(run.state.recv_pos, stream.size()) << "split " << split;
    check(params);
    EXPECT_EQ(run.finish(), 0) << "split " << split;
  }
}

// ---- Round trips ----

struct Trip {
  const char *what;
  std::function<void(bool big)> run;
};

const Trip kTrips[] = {
    {"every scalar code",
     [](bool big) {
       unsigned8 b = 0x11;
       signed16 s = -2;
       signed32 l = 0x44556677;
       uint64_t h = 0x8899aabbccddeeffull;
       signed32 e = -3;
       double d = -1.5;
       float f = 0.25f;
       unsigned32 st = 0x01020304;
       char c = 'q';
       pointer_t src[] = {nullptr, &b, &s, &l, &h, &e, &d, &f, &st, &c};
       TypeVector tv(big);
       size_t list = tv.here();
       const unsigned8 codes[] = {2, 8, 9, 10, 5, 4, 6, 45, 3};
       for (unsigned32 i = 0; i < 9; i++) tv.word(i + 1).byte(codes[i]).byte(254);
       const unsigned8 *v = tv.finish();
       std::vector<unsigned8> stream = marshalled(v, nullptr, src, 9, list);
       unsigned8 b2;
       signed16 s2;
       signed32 l2, e2;
       uint64_t h2;
       double d2;
       float f2;
       unsigned32 st2;
       char c2;
       pointer_t dst[] = {nullptr, &b2, &s2, &l2, &h2, &e2, &d2, &f2, &st2, &c2};
       receive_everywhere(v, nullptr, 9, list, stream, [&] { return dst; }, [&](pointer_t *) {
         EXPECT_EQ(b2, b);
         EXPECT_EQ(s2, s);
         EXPECT_EQ(l2, l);
         EXPECT_EQ(h2, h);
         EXPECT_EQ(e2, e);
         EXPECT_EQ(d2, d);
         EXPECT_EQ(f2, f);
         EXPECT_EQ(st2, st);
         EXPECT_EQ(c2, c);
       });
     }},
    {"a conformant array: the server's slot gets new storage",
     [](bool big) {
       unsigned32 n = 3;
       signed32 a[3] = {-1, 2, 3};
       TypeVector tv(big);
       size_t def = tv.array_def(1);
       tv.desc(0, 0, 0).desc(3, 13, 1).byte(9);
       size_t list = tv.here();
       tv.word(1).bytes({13, 254}).word(2).entry(22, 0, {0, u(def)}).byte(254);
       const unsigned8 *v = tv.finish();
       pointer_t src[] = {nullptr, &n, a};
       std::vector<unsigned8> stream = marshalled(v, nullptr, src, 2, list);
       unsigned32 n2;
       pointer_t dst[3];
       receive_everywhere(v, nullptr, 2, list, stream, [&] {
         dst[0] = nullptr, dst[1] = &n2, dst[2] = nullptr;
         return dst;
       }, [&](pointer_t *p) {
         ASSERT_NE(p[2], nullptr);
         EXPECT_EQ(memcmp(p[2], a, sizeof a), 0);
       });
     }},
    {"varying, conformant varying and two-dimensional slices",
     [](bool big) {
       unsigned32 first = 2, count = 3, size = 5, length = 3;
       signed32 a[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
       signed16 b[5] = {10, 11, 12, 13, 14};
       signed32 m[3][4];
       for (int i = 0; i < 3; i++)
         for (int j = 0; j < 4; j++) m[i][j] = 10 * i + j;
       TypeVector tv(big);
       size_t va = tv.array_def(1);
       tv.bounds(0, 9).desc(2, 13, 1).desc(3, 13, 2).byte(9);
       size_t cva = tv.array_def(1);
       tv.desc(0, 0, 0).desc(3, 13, 3).desc(0, 0, 0).desc(3, 13, 4).byte(8);
       size_t two = tv.array_def(2);
       tv.bounds(0, 2).bounds(0, 3).desc(0, 0, 1).desc(0, 0, 2).desc(0, 0, 0).desc(0, 0, 1).byte(9);
       size_t list = tv.here();
       tv.word(1).bytes({13, 254}).word(2).bytes({13, 254}).word(5).entry(21, 0, {0, u(va)}).byte(254);
       tv.word(3).bytes({13, 254}).word(4).bytes({13, 254}).word(6).entry(23, 0, {0, u(cva)}).byte(254);
       tv.word(7).entry(21, 0, {0, u(two)}).byte(254);
       const unsigned8 *v = tv.finish();
       pointer_t src[] = {nullptr, &first, &count, &size, &length, a, b, m};
       std::vector<unsigned8> stream = marshalled(v, nullptr, src, 7, list);
       unsigned32 f2, c2, s2, l2;
       signed32 a2[10], m2[3][4];
       pointer_t dst[8];
       receive_everywhere(v, nullptr, 7, list, stream, [&] {
         memset(a2, 0x55, sizeof a2);
         memset(m2, 0x55, sizeof m2);
         pointer_t fresh[] = {nullptr, &f2, &c2, &s2, &l2, a2, nullptr, m2};
         memcpy(dst, fresh, sizeof dst);
         return dst;
       }, [&](pointer_t *p) {
         EXPECT_EQ(memcmp(a2 + 2, a + 2, 3 * sizeof(signed32)), 0);
         EXPECT_EQ(a2[1], 0x55555555);
         EXPECT_EQ(a2[5], 0x55555555);
         ASSERT_NE(p[6], nullptr);
         EXPECT_EQ(memcmp(p[6], b, 3 * sizeof(signed16)), 0);
         EXPECT_EQ(m2[1][0], 10);
         EXPECT_EQ(m2[1][1], 11);
         EXPECT_EQ(m2[2][1], 21);
         EXPECT_EQ(m2[1][2], 0x55555555);
       });
     }},
    {"nine dimensions: the shapes' work vectors are stub memory",
     [](bool big) {
       unsigned32 size = 4, length = 2;
       signed32 a[4] = {5, 6, 7, 8};
       TypeVector tv(big);
       size_t open = ndrtest::nine_dims_open(tv, 1, 2);
       size_t varying = tv.array_def(9);
       for (int i = 0; i < 8; i++) tv.bounds(0, 0);
       tv.bounds(0, 3);
       for (int i = 0; i < 8; i++) tv.desc(0, 0, 0).desc(5, 0, 0);
       tv.desc(0, 0, 1).desc(3, 13, 2).byte(9);
       size_t list = tv.here();
       tv.word(1).bytes({13, 254}).word(2).bytes({13, 254}).word(3).entry(23, 0, {0, u(open)}).byte(254);
       tv.word(4).entry(21, 0, {0, u(varying)}).byte(254);
       const unsigned8 *v = tv.finish();
       pointer_t src[] = {nullptr, &size, &length, a, a};
       std::vector<unsigned8> stream = marshalled(v, nullptr, src, 4, list);
       unsigned32 s2, l2;
       signed32 b2[4];
       pointer_t dst[5];
       receive_everywhere(v, nullptr, 4, list, stream, [&] {
         memset(b2, 0x55, sizeof b2);
         pointer_t fresh[] = {nullptr, &s2, &l2, nullptr, b2};
         memcpy(dst, fresh, sizeof dst);
         return dst;
       }, [&](pointer_t *p) {
         ASSERT_NE(p[3], nullptr);
         EXPECT_EQ(memcmp(static_cast<signed32 *>(p[3]) + 1, a + 1, 2 * sizeof(signed32)), 0);
         EXPECT_EQ(memcmp(b2 + 1, a + 1, 2 * sizeof(signed32)), 0);
         EXPECT_EQ(b2[0], 0x55555555);
         EXPECT_EQ(b2[3], 0x55555555);
       });
     }},
    {"strings, arrays of strings and version-1.5 arrays",
     [](bool big) {
       char s[16] = "hi";
       char names[2][8] = {"ab", "xyz"};
       unsigned32 first = 1, count = 2, size = 4;
       signed32 a[4] = {5, 6, 7, 8};
       signed16 b[4] = {1, 2, 3, 4};
       TypeVector tv(big);
       size_t str = tv.array_def(1);
       tv.bounds(0, 15).desc(0, 0, 0).desc(4, 1, 0).byte(3);
       size_t sdef = tv.array_def(1);
       tv.bounds(0, 7).desc(0, 0, 0).desc(4, 1, 0).byte(3);
       size_t arr = tv.array_def(2);
       tv.bounds(0, 1).bounds(0, 7).byte(33).entry(21, 0, {0, u(sdef)});
       size_t v1a = tv.array_def(1);
       tv.bounds(0, 3).desc(2, 13, 3).desc(3, 13, 4).byte(9);
       size_t v1c = tv.array_def(1);
       tv.desc(0, 0, 0).desc(3, 13, 5).desc(0, 0, 0).desc(3, 13, 4).byte(8);
       size_t list = tv.here();
       tv.word(1).byte(33).entry(21, 0, {0, u(str)}).byte(254).word(2).entry(20, 0, {0, u(arr)}).byte(254);
       tv.word(3).bytes({13, 254}).word(4).bytes({13, 254}).word(5).bytes({13, 254});
       tv.word(6).byte(46).entry(21, 0, {0, u(v1a)}).byte(254).word(7).byte(46).entry(23, 0, {0, u(v1c)}).byte(254);
       const unsigned8 *v = tv.finish();
       pointer_t src[] = {nullptr, s, names, &first, &count, &size, a, b};
       std::vector<unsigned8> stream = marshalled(v, nullptr, src, 7, list);
       char s2[16], names2[2][8];
       unsigned32 f2, c2, z2;
       signed32 a2[4];
       pointer_t dst[8];
       receive_everywhere(v, nullptr, 7, list, stream, [&] {
         memset(s2, 'x', sizeof s2);
         memset(names2, 'x', sizeof names2);
         pointer_t fresh[] = {nullptr, s2, names2, &f2, &c2, &z2, a2, nullptr};
         memcpy(dst, fresh, sizeof dst);
         return dst;
       }, [&](pointer_t *p) {
         EXPECT_STREQ(s2, "hi");
         EXPECT_STREQ(names2[0], "ab");
         EXPECT_STREQ(names2[1], "xyz");
         EXPECT_EQ(a2[0], 6);
         EXPECT_EQ(a2[1], 7);
         ASSERT_NE(p[7], nullptr);
         EXPECT_EQ(memcmp(p[7], b, 2 * sizeof(signed16)), 0);
       });
     }},
    {"structures: arrays of them, a version-1.5 conformant one, one ending in a conformant varying array",
     [](bool big) {
       struct E {
         signed32 a;
         signed16 b;
       } s[3] = {{1, 2}, {3, 4}, {5, 6}};
       struct V1 {
         unsigned16 n;
         signed16 a[3];
       } w = {3, {7, 8, 9}};
       struct C {
         unsigned32 size;
         unsigned32 ignored;
         unsigned32 length;
         signed16 a[4];
       } c = {4, 0xdeadbeef, 2, {21, 22, 23, 24}};
       const unsigned32 offsets[] = {8, 0, 4, 8, 0, 2, sizeof(C), offsetof(C, size), offsetof(C, ignored),
                                     offsetof(C, length), offsetof(C, a)};
       TypeVector tv(big);
       size_t ed = tv.align(4).here();
       tv.word(0).bytes({39, 9, 8, 254});
       size_t earr = tv.array_def(1);
       tv.bounds(0, 2).entry(15, 0, {u(ed)});
       size_t warr = tv.array_def(1);
       tv.desc(0, 0, 0).desc(3, 12, 1).byte(8);
       size_t wd = tv.align(4).here();
       tv.word(3).word(u(warr)).byte(12).entry(22, 0, {0, u(warr)}).byte(254);
       size_t carr = tv.array_def(1);
       tv.desc(0, 0, 0).desc(3, 13, 1).desc(0, 0, 0).desc(3, 13, 3).byte(8);
       size_t cd = tv.align(4).here();
       tv.word(6).word(u(carr)).bytes({13, 32, 13}).entry(23, 0, {0, u(carr)}).byte(254);
       size_t list = tv.here();
       tv.word(1).entry(20, 0, {0, u(earr)}).byte(254).word(2).entry(48, 0, {u(wd)}).byte(254);
       tv.word(3).entry(16, 0, {u(cd)}).byte(254);
       const unsigned8 *v = tv.finish();
       pointer_t src[] = {nullptr, s, &w, &c};
       std::vector<unsigned8> stream = marshalled(v, offsets, src, 3, list);
       E s2[3];
       pointer_t dst[4];
       receive_everywhere(v, offsets, 3, list, stream, [&] {
         pointer_t fresh[] = {nullptr, s2, nullptr, nullptr};
         memcpy(dst, fresh, sizeof dst);
         return dst;
       }, [&](pointer_t *p) {
         for (int i = 0; i < 3; i++) EXPECT_TRUE(s2[i].a == s[i].a && s2[i].b == s[i].b) << i;
         const V1 *w2 = static_cast<const V1 *>(p[2]);
         EXPECT_TRUE(w2->n == 3 && w2->a[0] == 7 && w2->a[2] == 9);
         const C *c2 = static_cast<const C *>(p[3]);
         EXPECT_TRUE(c2->size == 4 && c2->length == 2 && c2->a[0] == 21 && c2->a[1] == 22);
       });
     }},
    {"pointers: a structure's unique pointers, a pointer to a pointer, aliased full pointers",
     [](bool big) {
       signed32 target = 0x51525354;
       struct S {
         signed16 a;
         signed32 *p;
         signed32 *q;
       } s = {0x0102, &target, nullptr};
       signed32 v = 99;
       signed32 *inner = &v;
       signed32 **outer = &inner;
       signed32 seven = 7, eight = 8;
       struct F {
         signed32 *a;
         signed32 *b;
       } f = {&seven, &seven};
       signed32 *p1 = &seven, *p2 = &eight, *p3 = &seven;
       const unsigned32 offsets[] = {sizeof(S), offsetof(S, a), offsetof(S, p), offsetof(S, q),
                                     sizeof(F), offsetof(F, a), offsetof(F, b)};
       TypeVector tv(big);
       size_t referent = tv.here();
       tv.byte(9);
       size_t sd = tv.align(4).here();
       tv.word(0).byte(8).entry(30, 0, {u(referent)}).entry(30, 0, {u(referent)}).byte(254);
       size_t pp = tv.here();
       tv.bytes({30, 9});
       size_t fd = tv.align(4).here();
       tv.word(4).entry(29, 0, {u(referent)}).entry(29, 0, {u(referent)}).byte(254);
       size_t list = tv.here();
       tv.word(1).entry(15, 8, {u(sd)}).byte(254).word(2).entry(30, 0, {u(pp)}).byte(254);
       tv.word(3).entry(29, 0, {u(referent)}).byte(254).word(4).entry(29, 0, {u(referent)}).byte(254);
       tv.word(5).entry(15, 8, {u(fd)}).byte(254).word(6).entry(29, 0, {u(referent)}).byte(254);
       const unsigned8 *v8 = tv.finish();
       pointer_t src[] = {nullptr, &s, &outer, &p1, &p2, &f, &p3};
       std::vector<unsigned8> stream = marshalled(v8, offsets, src, 6, list);
       S s2;
       signed32 **outer2;
       signed32 *q1, *q2, *q3;
       F f2;
       pointer_t dst[7];
       receive_everywhere(v8, offsets, 6, list, stream, [&] {
         // The server stub's variables hold whatever: every pointer gets
         // new memory or null.
         memset(&s2, 0x55, sizeof s2);
         memset(&f2, 0x55, sizeof f2);
         outer2 = reinterpret_cast<signed32 **>(&v);
         pointer_t fresh[] = {nullptr, &s2, &outer2, &q1, &q2, &f2, &q3};
         memcpy(dst, fresh, sizeof dst);
         return dst;
       }, [&](pointer_t *) {
         EXPECT_EQ(s2.a, 0x0102);
         ASSERT_NE(s2.p, nullptr);
         EXPECT_NE(s2.p, &target);
         EXPECT_EQ(*s2.p, 0x51525354);
         EXPECT_EQ(s2.q, nullptr);
         ASSERT_NE(outer2, reinterpret_cast<signed32 **>(&v));
         EXPECT_EQ(**outer2, 99);
         EXPECT_EQ(*q1, 7);
         EXPECT_EQ(*q2, 8);
         EXPECT_TRUE(q1 == q3 && f2.a == q1 && f2.b == q1);
       });
     }},
    {"unions: encapsulated with a short discriminant, non-encapsulated in a structure, an arm with a pointer",
     [](bool big) {
       struct U1 {
         signed16 d;
         signed32 arm;
       } un = {-1, 0x600d};
       struct S {
         signed32 sw;
         signed16 arm;
       } s = {7, 0x0abc};
       signed32 target = 0x7777;
       struct U2 {
         signed32 d;
         signed32 *p;
       } u2 = {1, &target};
       const unsigned32 offsets[] = {8, 4, sizeof(S), offsetof(S, sw), offsetof(S, arm), sizeof(U2), offsetof(U2, p),
                                     sizeof(signed32 *), 0};
       TypeVector tv(big);
       size_t ud = tv.align(4).here();
       tv.word(0).byte(8).word(2).arm(1, 8).arm(0xffffffffu, 9).default_arm(26);
       size_t nd = tv.align(4).here();
       tv.word(2).byte(9).word(2).arm(3, 9).arm(7, 8).default_arm(26);
       size_t sd = tv.align(4).here();
       tv.word(2).byte(9).entry(25, 0, {1, u(nd)}).byte(254);
       size_t referent = tv.here();
       tv.byte(9);
       size_t armd = tv.align(4).here();
       tv.word(7).entry(30, 0, {u(referent)}).byte(254);
       size_t u2d = tv.align(4).here();
       tv.word(5).byte(9).word(1).arm(1, 15, 8, u(armd)).default_arm(26);
       size_t list = tv.here();
       tv.word(1).entry(24, 0, {u(ud)}).byte(254).word(2).entry(15, 0, {u(sd)}).byte(254);
       tv.word(3).entry(24, 8, {u(u2d)}).byte(254);
       const unsigned8 *v = tv.finish();
       pointer_t src[] = {nullptr, &un, &s, &u2};
       std::vector<unsigned8> stream = marshalled(v, offsets, src, 3, list);
       U1 un2;
       S s2;
       U2 u22;
       pointer_t dst[] = {nullptr, &un2, &s2, &u22};
       receive_everywhere(v, offsets, 3, list, stream, [&] {
         memset(&u22, 0, sizeof u22);
         return dst;
       }, [&](pointer_t *) {
         EXPECT_TRUE(un2.d == -1 && un2.arm == 0x600d);
         EXPECT_TRUE(s2.sw == 7 && s2.arm == 0x0abc);
         ASSERT_EQ(u22.d, 1);
         ASSERT_NE(u22.p, nullptr);
         EXPECT_EQ(*u22.p, 0x7777);
       });
     }},
    {"arrays of pointers: fixed with a null element, varying with only its slice followed",
     [](bool big) {
       signed32 a = 11, c = 33, b = 22, d = 44;
       signed32 *ptrs[4] = {&a, nullptr, &c, nullptr};
       signed32 *vptrs[4] = {&a, &b, nullptr, &d};
       TypeVector tv(big);
       size_t arr = tv.array_def(1);
       tv.bounds(0, 3).bytes({30, 9});
       size_t varr = tv.array_def(1);
       tv.bounds(0, 3).desc(0, 0, 1).desc(0, 0, 2).bytes({30, 9});
       size_t list = tv.here();
       tv.word(1).entry(20, 8, {0, u(arr)}).byte(254).word(2).entry(21, 8, {0, u(varr)}).byte(254);
       const unsigned8 *v = tv.finish();
       pointer_t src[] = {nullptr, ptrs, vptrs};
       std::vector<unsigned8> stream = marshalled(v, nullptr, src, 2, list);
       signed32 *p2[4], *v2[4];
       pointer_t dst[] = {nullptr, p2, v2};
       receive_everywhere(v, nullptr, 2, list, stream, [&] {
         memset(p2, 0x55, sizeof p2);
         memset(v2, 0x55, sizeof v2);
         return dst;
       }, [&](pointer_t *) {
         ASSERT_TRUE(p2[0] && p2[2]);
         EXPECT_TRUE(*p2[0] == 11 && *p2[2] == 33 && !p2[1] && !p2[3]);
         ASSERT_NE(v2[1], nullptr);
         EXPECT_EQ(*v2[1], 22);
         // Outside the slice: prepared null, never followed.
         EXPECT_TRUE(v2[0] == nullptr && v2[2] == nullptr && v2[3] == nullptr);
       });
     }},
    {"a varying array of strings: each string carries its own offset and count",
     [](bool big) {
       unsigned32 count = 2;
       char names[4][8] = {"ab", "xyz", "q", ""};
       TypeVector tv(big);
       size_t sdef = tv.array_def(1);
       tv.bounds(0, 7).desc(0, 0, 0).desc(4, 1, 0).byte(3);
       size_t arr = tv.array_def(2);
       tv.bounds(0, 3).bounds(0, 7).desc(0, 0, 0).desc(3, 13, 1).desc(0, 0, 0).desc(5, 0, 0);
       tv.byte(33).entry(21, 0, {0, u(sdef)});
       size_t list = tv.here();
       tv.word(1).bytes({13, 254}).word(2).entry(21, 0, {0, u(arr)}).byte(254);
       const unsigned8 *v = tv.finish();
       pointer_t src[] = {nullptr, &count, names};
       std::vector<unsigned8> stream = marshalled(v, nullptr, src, 2, list);
       EXPECT_EQ(stream, Ndr().u32(2).u32(0).u32(2).u32(0).u32(3).text("ab").u32(0).u32(4).text("xyz").bytes());
       unsigned32 count2;
       char names2[4][8];
       pointer_t dst[] = {nullptr, &count2, names2};
       receive_everywhere(v, nullptr, 2, list, stream, [&] {
         memset(names2, '?', sizeof names2);
         return dst;
       }, [&](pointer_t *) {
         EXPECT_EQ(count2, 2u);
         EXPECT_STREQ(names2[0], "ab");
         EXPECT_STREQ(names2[1], "xyz");
         EXPECT_EQ(names2[2][0], '?');
       });
     }},
};

TEST_F(NdrUnmarshall, MarshalledStreamsReadBackAtEverySplit) {
  for (const Trip &t : kTrips)
    for (bool big : {false, true}) {
      SCOPED_TRACE(t.what);
      t.run(big);
    }
}

// ---- Scalars and the parameter list ----

TEST_F(NdrUnmarshall, ParametersFromEitherByteOrderAndRepresentation) {
  TypeVector tv;
  size_t list = tv.here();
  tv.word(1).bytes({5, 254}).word(2).bytes({10, 254}).word(3).bytes({4, 254}).word(4).bytes({3, 254});
  const unsigned8 *v = tv.finish();
  struct Case {
    rpc_ndr_format_t drep;
    bool big;
  };
  for (const Case &c : {Case{kLittle, false}, Case{kBig, true}, Case{{0, 1, 0, 0}, true}}) {
    Ndr w(c.big);
    w.u16(0xFFFF).u64(0x0102030405060708ull).f64(1.0);
    w.u8(c.drep.char_rep ? 0xC8 : 'H');
    signed32 e = 0;
    uint64_t h = 0;
    double d = 0;
    char t = 0;
    pointer_t params[] = {nullptr, &e, &h, &d, &t};
    Unmarshall run(v, nullptr, params, w.bytes(), 1, c.drep);
    ASSERT_EQ(run.run(4, list), 0u);
    EXPECT_EQ(e, -1);
    EXPECT_EQ(h, 0x0102030405060708ull);
    EXPECT_EQ(d, 1.0);
    EXPECT_EQ(t, 'H');
    EXPECT_EQ(run.finish(), 0);
  }
}

TEST_F(NdrUnmarshall, CodesOfTheParameterList) {
  // 49 consumes only its word; 0, 17 and 255 are refused; a count of 0
  // only gives the buffer back.
  TypeVector tv;
  size_t call = tv.here();
  tv.word(1).byte(49).word(0).bytes({9, 254});
  size_t bad[3];
  const unsigned8 codes[] = {0, 17, 255};
  for (int i = 0; i < 3; i++) {
    bad[i] = tv.align(4).here();
    tv.word(1).bytes({codes[i], 254});
  }
  const unsigned8 *v = tv.finish();
  signed32 x = 0;
  pointer_t params[] = {nullptr, &x};
  Ndr w;
  w.u32(5);
  {
    Unmarshall run(v, nullptr, params, w.bytes(), 0);
    EXPECT_EQ(run.run(1, call), 0u);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(run.finish(), 0);
  }
  for (size_t list : bad) {
    Unmarshall run(v, nullptr, params, w.bytes(), 0);
    EXPECT_EQ(run.run(1, list), rpc_s_coding_error);
    EXPECT_EQ(run.finish(), 0);
  }
  Unmarshall none(v, nullptr, params, w.bytes(), 1);
  EXPECT_EQ(none.run(0, call), 0u);
  EXPECT_EQ(none.state.received_elt, nullptr);
  EXPECT_EQ(none.finish(), 0);
}

TEST_F(NdrUnmarshall, TheServerStopsAtAPipeWithItsBufferInPlace) {
  TypeVector tv;
  size_t list = tv.here();
  tv.word(1).bytes({9, 254}).word(2).byte(41).byte(0).word(0).byte(254);
  const unsigned8 *v = tv.finish();
  signed32 x = 0;
  pointer_t params[] = {nullptr, &x, nullptr};
  Ndr w;
  w.u32(5).u32(6);
  Unmarshall run(v, nullptr, params, w.bytes(), 1);
  EXPECT_EQ(run.run(2, list), 0u);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(run.state.received_elt, &run.elt);
  EXPECT_EQ(run.state.space_left, 4u);
  EXPECT_EQ(run.finish(), 0);
  Unmarshall client(v, nullptr, params, w.bytes(), 0);
  EXPECT_EQ(client.run(2, list), rpc_s_coding_error);
}

// ---- Arrays ----

TEST_F(NdrUnmarshall, TwoDimensionalSlicesGoAsOneBlockOrRowByRow) {
  // Extents 4 x 5; [2, 3) x [0, 5) is one run of 5 from element 10,
  // [2, 3) x [1, 4) a row of 3 from element 11.
  struct Case {
    unsigned32 inner_first, inner_count;
    size_t at;
  };
  for (const Case &c : {Case{0, 5, 10}, Case{1, 3, 11}})
    for (bool big : {false, true}) {
      TypeVector tv;
      size_t def = tv.array_def(2);
      tv.bounds(0, 3).bounds(0, 4).desc(0, 0, 0).desc(0, 0, 0).desc(0, 0, 0).desc(0, 0, 0).byte(9);
      size_t list = tv.here();
      tv.word(1).entry(21, 0, {0, u(def)}).byte(254);
      const unsigned8 *v = tv.finish();
      Ndr w(big);
      w.u32(2).u32(1).u32(c.inner_first).u32(c.inner_count);
      for (unsigned32 i = 0; i < c.inner_count; i++) w.u32(100 + i);
      signed32 a[20];
      memset(a, 0, sizeof a);
      pointer_t params[] = {nullptr, a};
      Unmarshall run(v, nullptr, params, w.bytes(), 0, big ? kBig : kLittle);
      ASSERT_EQ(run.run(1, list), 0u);
      for (size_t i = 0; i < 20; i++) {
        bool inside = i >= c.at && i < c.at + c.inner_count;
        EXPECT_EQ(a[i], inside ? static_cast<signed32>(100 + i - c.at) : 0) << i;
      }
    }
}

TEST_F(NdrUnmarshall, EmptyRangesAndExtentsReadNothing) {
  // A varying array whose first range is empty reads nothing more; a
  // conformant structure of extent 0 asks for its fixed part only; a
  // referent walk over an empty range follows nothing.
  TypeVector tv;
  size_t def = tv.array_def(2);
  tv.bounds(0, 3).bounds(0, 4).desc(0, 0, 0).desc(0, 0, 0).desc(0, 0, 0).desc(0, 0, 0).byte(9);
  size_t pdef = tv.array_def(1);
  tv.bounds(0, 3).desc(0, 0, 0).desc(0, 0, 0).bytes({30, 9});
  size_t arr = tv.array_def(1);
  tv.desc(0, 0, 0).desc(3, 13, 1).byte(9);
  size_t sd = tv.align(4).here();
  tv.word(0).word(u(arr)).byte(13).entry(22, 0, {0, u(arr)}).byte(254);
  size_t sref = tv.here();
  tv.entry(16, 0, {u(sd)});
  size_t list = tv.here();
  tv.word(1).entry(21, 0, {0, u(def)}).byte(254).word(2).entry(21, 8, {0, u(pdef)}).byte(254);
  tv.word(3).entry(30, 0, {u(sref)}).byte(254).word(4).bytes({9, 254});
  const unsigned32 offsets[] = {4, 0, 4};
  const unsigned8 *v = tv.finish();
  Ndr w;
  w.u32(1).u32(0).u32(0).u32(5);    // the 2-D array: no data after its variance
  w.u32(2).u32(0);                  // the pointer array: an empty slice
  w.u32(1).u32(0).u32(0);           // a unique pointer to a structure of extent 0
  w.u32(0x600d);
  signed32 a[20] = {};
  signed32 *ptrs[4] = {};
  struct {
    unsigned32 n;
  } *sp = nullptr;
  signed32 after = 0;
  pointer_t params[] = {nullptr, a, ptrs, &sp, &after};
  Unmarshall run(v, offsets, params, w.bytes(), 0);
  ASSERT_EQ(run.run(4, list), 0u);
  EXPECT_EQ(after, 0x600d);
  ASSERT_NE(sp, nullptr);
  EXPECT_EQ(sp->n, 0u);
  EXPECT_EQ(run.sizes, std::vector<size_t>{4});
}

TEST_F(NdrUnmarshall, ArraysConvertElementByElementOnlyWhenTheFormsDiffer) {
  // Shorts from a big-endian sender are swapped one by one, from a
  // little-endian one copied; enumerations always widen.
  TypeVector tv;
  size_t sdef = tv.array_def(1);
  tv.bounds(0, 2).byte(8);
  size_t edef = tv.array_def(1);
  tv.bounds(0, 1).byte(5);
  size_t list = tv.here();
  tv.word(1).entry(20, 0, {0, u(sdef)}).byte(254).word(2).entry(20, 0, {0, u(edef)}).byte(254);
  const unsigned8 *v = tv.finish();
  for (bool big : {false, true}) {
    Ndr w(big);
    w.u16(1).u16(0x0203).u16(0xFFFF).u16(0x8000).u16(7);
    signed16 s[3];
    signed32 e[2];
    pointer_t params[] = {nullptr, s, e};
    Unmarshall run(v, nullptr, params, w.bytes(), 0, big ? kBig : kLittle);
    ASSERT_EQ(run.run(2, list), 0u);
    EXPECT_TRUE(s[0] == 1 && s[1] == 0x0203 && s[2] == -1);
    EXPECT_TRUE(e[0] == -32768 && e[1] == 7);
  }
}

TEST_F(NdrUnmarshall, BigEndianRunsReadTheSameAtEverySplit) {
  // Structures of scalars and integer runs, converted straight from the
  // element while it holds them and value by value across element ends.
  struct R {
    signed32 a;
    signed16 b;
    double d;
  };
  const unsigned32 offsets[] = {sizeof(R), offsetof(R, a), offsetof(R, b), offsetof(R, d)};
  TypeVector tv;
  size_t rd = tv.align(4).here();
  tv.word(0).bytes({40, 9, 8, 4, 254});
  size_t rarr = tv.array_def(1);
  tv.bounds(0, 2).entry(15, 0, {u(rd)});
  size_t harr = tv.array_def(1);
  tv.bounds(0, 4).byte(14);
  size_t list = tv.here();
  tv.word(1).entry(20, 0, {0, u(rarr)}).byte(254).word(2).bytes({2, 254}).word(3).entry(20, 0, {0, u(harr)}).byte(254);
  const unsigned8 *v = tv.finish();
  Ndr w(true);
  for (int i = 0; i < 3; i++) w.align(8).u32(100 + i).u16(static_cast<unsigned16>(-i)).f64(i + 0.5);
  w.u8(9);
  for (int i = 0; i < 5; i++) w.u64(0x0102030405060708ull * (i + 1));
  for (size_t split = 0; split <= w.bytes().size(); split++) {
    R r[3];
    unsigned8 b;
    uint64_t h[5];
    pointer_t params[] = {nullptr, r, &b, h};
    Unmarshall run(v, offsets, params, w.bytes(), 1, kBig, split ? std::vector<size_t>{split} : std::vector<size_t>{});
    ASSERT_EQ(run.run(3, list), 0u) << split;
    for (int i = 0; i < 3; i++) EXPECT_TRUE(r[i].a == 100 + i && r[i].b == -i && r[i].d == i + 0.5) << split;
    EXPECT_EQ(b, 9);
    for (int i = 0; i < 5; i++) EXPECT_EQ(h[i], 0x0102030405060708ull * (i + 1)) << split;
  }
}

// ---- Structures ----

TEST_F(NdrUnmarshall, AStructuresReferenceMemberTakesFourBytes) {
  struct S {
    signed32 *r;
    unsigned8 b;
  } s;
  signed32 target = 0;
  s.r = &target;
  const unsigned32 offsets[] = {sizeof(S), offsetof(S, r), offsetof(S, b)};
  TypeVector tv;
  size_t referent = tv.here();
  tv.byte(9);
  size_t sd = tv.align(4).here();
  tv.word(0).entry(31, 0, {u(referent)}).bytes({2, 254});
  size_t list = tv.here();
  tv.word(1).entry(15, 8, {u(sd)}).byte(254);
  const unsigned8 *v = tv.finish();
  Ndr w;
  w.u32(0xAAAAAAAA).u8(9).u32(1234);
  pointer_t params[] = {nullptr, &s};
  Unmarshall run(v, offsets, params, w.bytes(), 0);
  ASSERT_EQ(run.run(1, list), 0u);
  EXPECT_EQ(s.b, 9);
  EXPECT_EQ(s.r, &target);  // the caller's referent, filled in place
  EXPECT_EQ(target, 1234);
}

// ---- Pointers and storage ----

TEST_F(NdrUnmarshall, UniquePointersAreNewOnTheServerAndReusedOnTheClient) {
  TypeVector tv;
  size_t referent = tv.here();
  tv.byte(9);
  size_t list = tv.here();
  tv.word(1).entry(30, 0, {u(referent)}).byte(254).word(2).entry(30, 0, {u(referent)}).byte(254);
  const unsigned8 *v = tv.finish();
  Ndr w;
  w.u32(1).u32(42).u32(0);
  for (unsigned32 mode : {0u, 1u}) {
    signed32 mine = 0, other = 5;
    signed32 *p = &mine, *q = &other;
    pointer_t params[] = {nullptr, &p, &q};
    Unmarshall run(v, nullptr, params, w.bytes(), mode);
    ASSERT_EQ(run.run(2, list), 0u);
    EXPECT_EQ(*p, 42);
    EXPECT_EQ(p == &mine, mode == 0) << mode;
    EXPECT_EQ(mine, mode == 0 ? 42 : 0);
    EXPECT_EQ(q, nullptr);  // 0 on the wire: null, the old target untouched
    EXPECT_EQ(other, 5);
  }
}

TEST_F(NdrUnmarshall, ReferenceReferentsArePreparedBeforeTheyAreFilled) {
  // A reference pointer to a conformant array waits for its conformance;
  // code 37 gives a reference pointer new structure storage whose unique
  // pointer starts null and whose reference pointer has its referent.
  struct S {
    signed32 *u;
    signed32 *r;
  };
  const unsigned32 offsets[] = {sizeof(S), offsetof(S, u), offsetof(S, r)};
  TypeVector tv;
  size_t lng = tv.here();
  tv.byte(9);
  size_t sd = tv.align(4).here();
  tv.word(0).entry(30, 0, {u(lng)}).entry(31, 0, {u(lng)}).byte(254);
  size_t sref = tv.here();
  tv.entry(15, 8, {u(sd)});
  size_t arr = tv.array_def(1);
  tv.desc(0, 0, 0).desc(3, 13, 9).byte(9);
  size_t aref = tv.here();
  tv.entry(22, 0, {0, u(arr)});
  size_t list = tv.here();
  tv.word(1).entry(31, 0, {u(aref)}).byte(254).word(2).byte(37).entry(31, 0, {u(sref)}).byte(254);
  const unsigned8 *v = tv.finish();
  Ndr w;
  w.u32(3).u32(7).u32(8).u32(9);
  signed32 *a = nullptr;
  S *s = nullptr;
  unsigned32 unused = 0;
  pointer_t params[] = {nullptr, &a, &s, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &unused};
  Unmarshall run(v, offsets, params, w.bytes(), 1);
  ASSERT_EQ(run.run(2, list), 0u);
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a[0] == 7 && a[1] == 8 && a[2] == 9);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->u, nullptr);
  EXPECT_NE(s->r, nullptr);
}

TEST_F(NdrUnmarshall, AListSentNodeByNodeIsReadUpToTheDepthLimit) {
  // Each node's referent is read inside the one before: a list deeper
  // than the limit is refused, not read until the stack gives out.
  struct Node {
    signed32 v;
    Node *next;
  };
  const unsigned32 offsets[] = {sizeof(Node), offsetof(Node, v), offsetof(Node, next)};
  TypeVector tv;
  size_t sref = tv.here();
  tv.entry(15, 8, {0});
  size_t sd = tv.align(4).here();
  tv.word(0).byte(9).entry(30, 0, {u(sref)}).byte(254);
  TypeVector full = tv;
  size_t list = full.here();
  full.word(1).entry(30, 0, {u(sref)}).byte(254);
  std::vector<unsigned8> bytes(full.finish(), full.finish() + full.here());
  // The referent entry names the definition that follows it.
  unsigned32 def = u(sd);
  memcpy(bytes.data() + sref + 4, &def, 4);
  for (unsigned32 n : {NDR_MAX_REFERENT_DEPTH, NDR_MAX_REFERENT_DEPTH + 1}) {
    Ndr w;
    w.u32(1);
    for (unsigned32 i = 0; i < n; i++) w.u32(i).u32(i + 1 < n ? 1 : 0);
    Node *head = nullptr;
    pointer_t params[] = {nullptr, &head};
    Unmarshall run(bytes.data(), offsets, params, w.bytes(), 1);
    unsigned32 status = run.run(1, list);
    if (n > NDR_MAX_REFERENT_DEPTH) {
      EXPECT_EQ(status, rpc_s_fault_invalid_bound);
      continue;
    }
    ASSERT_EQ(status, 0u);
    unsigned32 length = 0;
    for (Node *p = head; p; p = p->next) EXPECT_EQ(p->v, static_cast<signed32>(length++));
    EXPECT_EQ(length, n);
  }
}

TEST_F(NdrUnmarshall, DeletedNodesAreFreedOnceAndUnknownOnesSkipped) {
  TypeVector tv;
  size_t list = tv.here();
  tv.word(1).bytes({51, 254});
  const unsigned8 *v = tv.finish();
  for (bool big : {false, true}) {
    Ndr w(big);
    w.u32(5).u32(2).u32(99).u32(2).u32(0).u32(1);
    pointer_t params[] = {nullptr, nullptr};
    Unmarshall run(v, nullptr, params, w.bytes(), 0, big ? kBig : kLittle);
    pointer_t one = malloc(4), two = malloc(4);
    run.client_blocks.push_back(one);
    run.client_blocks.push_back(two);
    rpc__node_table_insert(run.state.node_table, 1, one);
    rpc__node_table_insert(run.state.node_table, 2, two);
    ASSERT_EQ(run.run(1, list), 0u);
    EXPECT_EQ(run.freed, (std::vector<pointer_t>{two, one}));
    EXPECT_EQ(rpc__node_table_lookup_by_number(run.state.node_table, 2), nullptr);
  }
}

// ---- Unions ----

TEST_F(NdrUnmarshall, UnionArmsByDiscriminant) {
  struct Case {
    const char *what;
    unsigned8 disc_code;
    std::function<void(TypeVector &, size_t referent)> arms;
    std::function<void(Ndr &)> stream;
    unsigned32 status;
    std::function<void(const unsigned8 *body)> check;
  };
  const Case cases[] = {
      {"no arms and no default", 13, [](TypeVector &tv, size_t) { tv.word(0).default_arm(26); },
       [](Ndr &w) { w.u32(4); }, rpc_s_fault_invalid_tag, nullptr},
      {"no arms, an empty default", 13, [](TypeVector &tv, size_t) { tv.word(0).default_arm(27); },
       [](Ndr &w) { w.u32(4); }, 0, nullptr},
      {"a small 0xFF selects case 0xFFFFFFFF", 7,
       [](TypeVector &tv, size_t) { tv.word(2).arm(0xFF, 8).arm(0xFFFFFFFFu, 9).default_arm(26); },
       [](Ndr &w) { w.u8(0xFF).u32(0x1234); }, 0,
       [](const unsigned8 *body) {
         signed32 v;
         memcpy(&v, body, 4);
         EXPECT_EQ(v, 0x1234);
       }},
      {"a pointer arm with id 0 reads no referent", 13,
       [](TypeVector &tv, size_t referent) { tv.word(1).arm(1, 29, 0, u(referent)).default_arm(26); },
       [](Ndr &w) { w.u32(1).u32(0); }, 0,
       [](const unsigned8 *body) {
         pointer_t v;
         memcpy(&v, body, sizeof v);
         EXPECT_EQ(v, nullptr);
       }},
  };
  for (const Case &c : cases) {
    TypeVector tv;
    size_t referent = tv.here();
    tv.byte(9);
    size_t ud = tv.align(4).here();
    tv.word(0).byte(c.disc_code);
    c.arms(tv, referent);
    size_t list = tv.here();
    tv.word(1).entry(24, 8, {u(ud)}).byte(254).word(2).bytes({9, 254});
    const unsigned32 offsets[] = {16, 8};
    const unsigned8 *v = tv.finish();
    Ndr w;
    c.stream(w);
    w.u32(0x7A11);
    alignas(8) unsigned8 un[16] = {};
    signed32 after = 0;
    pointer_t params[] = {nullptr, un, &after};
    Unmarshall run(v, offsets, params, w.bytes(), 1);
    EXPECT_EQ(run.run(2, list), c.status) << c.what;
    if (c.status == 0) {
      EXPECT_EQ(after, 0x7A11) << c.what;
      if (c.check) c.check(un + 8);
    }
    EXPECT_EQ(run.finish(), 0) << c.what;
  }
}

TEST_F(NdrUnmarshall, ClientStorageIsFilledInPlaceWithinItsBounds) {
  // The caller's count (4) bounds its array and the referent its pointer
  // already names: 3 elements go in place, 5 are refused.
  TypeVector tv;
  size_t def = tv.array_def(1);
  tv.desc(0, 0, 0).desc(3, 13, 1).byte(9);
  size_t referent = tv.here();
  tv.entry(22, 0, {0, u(def)});
  size_t list = tv.here();
  tv.word(2).entry(22, 0, {0, u(def)}).byte(254).word(3).entry(30, 0, {u(referent)}).byte(254);
  const unsigned8 *v = tv.finish();
  for (unsigned32 sent : {3u, 5u}) {
    Ndr w;
    w.u32(3).u32(1).u32(2).u32(3).u32(1).u32(sent);
    for (unsigned32 i = 0; i < sent; i++) w.u32(10 + i);
    unsigned32 count = 4;
    signed32 a[4] = {0, 0, 0, 99}, b[4] = {0, 0, 0, 99};
    signed32 *pb = b;
    pointer_t params[] = {nullptr, &count, a, &pb};
    Unmarshall run(v, nullptr, params, w.bytes(), 0);
    EXPECT_EQ(run.run(2, list), sent == 3 ? 0u : rpc_s_fault_invalid_bound) << sent;
    EXPECT_TRUE(a[0] == 1 && a[2] == 3 && a[3] == 99);
    EXPECT_EQ(pb, b);
    EXPECT_TRUE(sent != 3 || (b[0] == 10 && b[2] == 12 && b[3] == 99));
    EXPECT_TRUE(run.sizes.empty());
    EXPECT_EQ(run.finish(), 0);
  }
}

TEST_F(NdrUnmarshall, AClientsFullPointerIsFilledInPlaceOnlyWithWhatFitsIt) {
  // The request sent node 1 as a short; the reply may fill that short, not
  // hand the same memory to a hyper.
  TypeVector tv;
  size_t shrt = tv.here();
  tv.byte(8);
  size_t hyper = tv.here();
  tv.byte(10);
  size_t as_short = tv.align(4).here();
  tv.word(1).entry(29, 0, {u(shrt)}).byte(254);
  size_t as_hyper = tv.here();
  tv.word(1).entry(29, 0, {u(hyper)}).byte(254);
  const unsigned8 *v = tv.finish();
  struct Case {
    size_t reply;
    std::vector<unsigned8> stream;
    unsigned32 status;
  };
  const Case cases[] = {{as_short, Ndr().u32(1).u16(0x1234).bytes(), 0},
                        {as_hyper, Ndr().u32(1).u64(0x1122334455667788ull).bytes(), rpc_s_fault_invalid_bound}};
  for (const Case &c : cases) {
    signed16 value = 7;
    signed16 *p = &value;
    pointer_t params[] = {nullptr, &p};
    Unmarshall reply(v, nullptr, params, c.stream, 0);
    ndrtest::Run request(v, nullptr, params);
    request.state.node_table = reply.state.node_table;
    request.marshall(1, as_short);
    EXPECT_EQ(reply.run(1, c.reply), c.status);
    EXPECT_TRUE(c.status || p == &value);
    EXPECT_EQ(value, c.status ? 7 : 0x1234);
  }
}

TEST_F(NdrUnmarshall, VersionOnePointFiveStringsAndEmptyArrays) {
  // "abc" is a length of 3 and four bytes; an empty array of structures
  // consumes alignment padding only when the interface's flags ask.
  TypeVector tv;
  size_t sdef = tv.array_def(1);
  tv.bounds(0, 7).desc(0, 0, 0).desc(4, 1, 0).byte(3);
  size_t sd = tv.align(4).here();
  tv.word(0).bytes({9, 40, 10, 254});
  size_t arr = tv.array_def(1);
  tv.bounds(0, 1).desc(0, 0, 0).desc(0, 0, 0).entry(15, 0, {u(sd)});
  size_t list = tv.here();
  tv.word(1).byte(47).entry(21, 0, {0, u(sdef)}).byte(254).word(2).byte(46).entry(21, 0, {0, u(arr)}).byte(254);
  tv.word(3).bytes({2, 254});
  const unsigned32 offsets[] = {16, 0, 8};
  for (unsigned32 flags : {2u, 16u}) {
    TypeVector copy = tv;
    const unsigned8 *v = copy.finish(flags);
    Ndr w;
    w.u16(3).text("abc").u16(0);
    if (flags == 2) w.align(8);
    w.u8(0x5A);
    char s[8];
    memset(s, 'x', sizeof s);
    alignas(8) unsigned8 elems[32] = {};
    unsigned8 after = 0;
    pointer_t params[] = {nullptr, s, elems, &after};
    Unmarshall run(v, offsets, params, w.bytes(), 0);
    ASSERT_EQ(run.run(3, list), 0u) << flags;
    EXPECT_STREQ(s, "abc");
    EXPECT_EQ(after, 0x5A) << flags;
    EXPECT_EQ(run.state.recv_pos, w.bytes().size());
  }
}

// ---- Bad input ----

constexpr unsigned32 kBothSides = 2;

struct Refusal {
  const char *what;
  unsigned32 mode;  // 0 client, 1 server, kBothSides
  std::function<size_t(TypeVector &)> vector;  // returns the list
  std::function<void(Ndr &)> stream;
  unsigned32 status;
  unsigned32 count = 1;
  size_t limit = 1 << 20;  // the allocation limit of the run
  std::function<void(rpc_ss_marsh_state_t *)> prepare = nullptr;  // more of the call's set-up
};

// Referents sized on the wire, each by the kind of bound it has: [string]
// characters, longs bounded by parameter 3 (a count of 2), ten longs, a
// structure of a count and that many longs. Each returns its offset.
size_t conformant_string(TypeVector &tv) {
  size_t def = tv.array_def(1);
  tv.desc(0, 0, 0).desc(4, 1, 0).desc(0, 0, 0).desc(4, 1, 0).byte(3);
  size_t referent = tv.here();
  tv.byte(33).entry(23, 0, {0, u(def)});
  return referent;
}
size_t conformant_longs(TypeVector &tv, unsigned8 code) {
  size_t def = tv.array_def(1);
  tv.desc(0, 0, 0).desc(3, 13, 3);
  if (code == 23) tv.desc(0, 0, 0).desc(3, 13, 3);
  tv.byte(9);
  size_t referent = tv.here();
  tv.entry(code, 0, {0, u(def)});
  return referent;
}
size_t ten_longs(TypeVector &tv) {
  size_t def = tv.array_def(1);
  tv.bounds(0, 9).desc(0, 0, 0).desc(0, 0, 0).byte(9);
  size_t referent = tv.here();
  tv.entry(21, 0, {0, u(def)});
  return referent;
}
size_t counted_structure(TypeVector &tv) {
  size_t arr = tv.array_def(1);
  tv.desc(0, 0, 0).desc(3, 13, 1).byte(9);
  size_t sd = tv.align(4).here();
  tv.word(0).word(u(arr)).byte(13).entry(22, 0, {0, u(arr)}).byte(254);
  size_t referent = tv.here();
  tv.entry(16, 0, {u(sd)});
  return referent;
}

// Two full pointers with one node: the first referent read as first(),
// the second pointer's (not sent again) built by second().
std::function<size_t(TypeVector &)> one_node(size_t (*first)(TypeVector &),
                                             std::function<size_t(TypeVector &)> second) {
  return [first, second](TypeVector &tv) {
    size_t a = first(tv);
    size_t b = second(tv);
    size_t list = tv.here();
    tv.word(1).entry(29, 0, {u(a)}).byte(254).word(2).entry(29, 0, {u(b)}).byte(254);
    return list;
  };
}
size_t a_short(TypeVector &tv) {
  size_t referent = tv.here();
  tv.byte(8);
  return referent;
}
// Node 1 read as the string "a" (two bytes), then named again.
void string_then_again(Ndr &w) { w.u32(1).u32(2).u32(0).u32(2).u8('a').u8(0).u32(1); }

// A unique pointer (parameter 1) to the referent built by referent().
std::function<size_t(TypeVector &)> unique_to(std::function<size_t(TypeVector &)> referent, unsigned8 code = 30) {
  return [referent, code](TypeVector &tv) {
    size_t r = referent(tv);
    size_t list = tv.here();
    tv.word(1).entry(code, 0, {u(r)}).byte(254);
    return list;
  };
}
size_t unique_pointers(TypeVector &tv) {
  size_t def = tv.array_def(1);
  tv.desc(0, 0, 0).desc(3, 13, 3).bytes({30, 9});
  size_t referent = tv.here();
  tv.entry(22, 8, {0, u(def)});
  return referent;
}

// A server's conformant array of code-set characters (parameter 2, sized
// by parameter 1) whose local-size routine answers the network count of
// four-byte local characters with the given conversion type.
Refusal cs_param_announced(const char *what, unsigned32 conversion) {
  return {what, 1,
          [](TypeVector &tv) {
            size_t cs = tv.align(4).here();
            tv.word(0).word(0).byte(12);
            size_t def = tv.array_def(1);
            tv.desc(0, 0, 0).desc(1, 13, 1).entry(52, 0, {u(cs)});
            size_t list = tv.here();
            tv.word(1).byte(53).word(2).bytes({55, 13, 254}).word(2).byte(54).entry(22, 0, {0, u(def)});
            tv.bytes({56, 254});
            return list;
          },
          [](Ndr &w) { w.u32(0x0FFFFFFF).u32(0x0FFFFFFF).u16(7).u16(8); }, rpc_s_fault_pipe_comm_error, 2,
          NDR_WIRE_ALLOC_LIMIT,
          [conversion](rpc_ss_marsh_state_t *state) {
            CodeSet::reset();
            CodeSet::get().conversion = conversion;
            CodeSet::use(state);
          }};
}

// A unique pointer to a conformant array of structures {length; code-set
// characters [40000] varying by the length}: one byte per local character
// (two on the network), each structure 40004 bytes.
size_t cs_structures(TypeVector &tv) {
  size_t cs = tv.align(4).here();
  tv.word(0).word(0).byte(12);
  size_t chars = tv.array_def(1);
  tv.bounds(0, 39999).desc(0, 0, 0).desc(3, 13, 1).entry(52, 0, {u(cs)});
  size_t sd = tv.align(4).here();
  tv.word(1).byte(53).word(2).bytes({55, 13}).byte(54).entry(21, 0, {0, u(chars)}).bytes({56, 254});
  size_t def = tv.array_def(1);
  tv.desc(0, 0, 0).desc(3, 13, 3).entry(15, 0, {u(sd)});
  size_t referent = tv.here();
  tv.entry(22, 0, {0, u(def)});
  return referent;
}
const unsigned32 kCsStructOffsets[] = {1, 40004, 0, 4};

// Storage blocks taken for the run: the largest asked for.
size_t largest_block;
pointer_t measured_alloc(size_t size) {
  if (size > largest_block) largest_block = size;
  return malloc(size);
}

const Refusal kRefusals[] = {
    {"a varying slice past its extent", 0,
     [](TypeVector &tv) {
       size_t def = tv.array_def(1);
       tv.bounds(0, 9).desc(0, 0, 0).desc(0, 0, 0).byte(9);
       size_t list = tv.here();
       tv.word(1).entry(21, 0, {0, u(def)}).byte(254);
       return list;
     },
     [](Ndr &w) { w.u32(8).u32(3); }, rpc_s_fault_invalid_bound},
    {"a first index that wraps", 0,
     [](TypeVector &tv) {
       size_t def = tv.array_def(1);
       tv.bounds(0, 9).desc(0, 0, 0).desc(0, 0, 0).byte(9);
       size_t list = tv.here();
       tv.word(1).entry(21, 0, {0, u(def)}).byte(254);
       return list;
     },
     [](Ndr &w) { w.u32(0xFFFFFFFF).u32(2); }, rpc_s_fault_invalid_bound},
    {"a conformant array above the limit", 1,
     [](TypeVector &tv) {
       size_t def = tv.array_def(1);
       tv.desc(0, 0, 0).desc(3, 13, 3).byte(10);
       size_t list = tv.here();
       tv.word(1).entry(22, 0, {0, u(def)}).byte(254);
       return list;
     },
     [](Ndr &w) { w.u32(0x10000000); }, rpc_s_fault_invalid_bound},
    {"a conformant structure above the limit", 1,
     [](TypeVector &tv) {
       size_t arr = tv.array_def(1);
       tv.desc(0, 0, 0).desc(3, 13, 1).byte(9);
       size_t sd = tv.align(4).here();
       tv.word(0).word(u(arr)).byte(13).entry(22, 0, {0, u(arr)}).byte(254);
       size_t list = tv.here();
       tv.word(1).entry(16, 0, {u(sd)}).byte(254);
       return list;
     },
     [](Ndr &w) { w.u32(0x01000000); }, rpc_s_fault_invalid_bound},
    {"a client's conformant array larger than the caller's", 0,
     [](TypeVector &tv) {
       size_t def = tv.array_def(1);
       tv.desc(0, 0, 0).desc(3, 13, 3).byte(9);
       size_t list = tv.here();
       tv.word(1).entry(22, 0, {0, u(def)}).byte(254);
       return list;
     },
     [](Ndr &w) { w.u32(5).u32(1).u32(2).u32(3).u32(4).u32(5); }, rpc_s_fault_invalid_bound},
    {"a string longer than its array", 0,
     [](TypeVector &tv) {
       size_t def = tv.array_def(1);
       tv.bounds(0, 3).desc(0, 0, 0).desc(4, 1, 0).byte(3);
       size_t list = tv.here();
       tv.word(1).byte(33).entry(21, 0, {0, u(def)}).byte(254);
       return list;
     },
     [](Ndr &w) { w.u32(0).u32(5).text("abcd"); }, rpc_s_fault_invalid_bound},
    {"a string without its terminator", 0,
     [](TypeVector &tv) {
       size_t def = tv.array_def(1);
       tv.bounds(0, 3).desc(0, 0, 0).desc(4, 1, 0).byte(3);
       size_t list = tv.here();
       tv.word(1).byte(33).entry(21, 0, {0, u(def)}).byte(254);
       return list;
     },
     [](Ndr &w) { w.u32(0).u32(2).u8('a').u8('b'); }, rpc_s_fault_invalid_bound},
    {"a string element longer than its room", 0,
     [](TypeVector &tv) {
       size_t sdef = tv.array_def(1);
       tv.bounds(0, 3).desc(0, 0, 0).desc(4, 1, 0).byte(3);
       size_t arr = tv.array_def(2);
       tv.bounds(0, 1).bounds(0, 3).byte(33).entry(21, 0, {0, u(sdef)});
       size_t list = tv.here();
       tv.word(1).entry(20, 0, {0, u(arr)}).byte(254);
       return list;
     },
     [](Ndr &w) { w.u32(0).u32(9).text("abcdefgh"); }, rpc_s_fault_invalid_bound},
    {"a node number above five tree levels", 1,
     [](TypeVector &tv) {
       size_t referent = tv.here();
       tv.byte(9);
       size_t list = tv.here();
       tv.word(1).entry(29, 0, {u(referent)}).byte(254);
       return list;
     },
     [](Ndr &w) { w.u32(312500001).u32(1); }, rpc_s_fault_invalid_bound},
    {"a node number reused for a larger referent", 1,
     [](TypeVector &tv) {
       size_t small = tv.here();
       tv.byte(2);
       size_t large = tv.here();
       tv.byte(10);
       size_t list = tv.here();
       tv.word(1).entry(29, 0, {u(small)}).byte(254).word(2).entry(29, 0, {u(large)}).byte(254);
       return list;
     },
     [](Ndr &w) { w.u32(1).u8(1).u32(1); }, rpc_s_fault_invalid_bound, 2},
    {"a two-byte node named again for a conformant array of two longs", kBothSides,
     one_node(conformant_string, [](TypeVector &tv) { return conformant_longs(tv, 22); }), string_then_again,
     rpc_s_fault_invalid_bound, 2},
    {"a two-byte node named again for a conformant varying array of two longs", kBothSides,
     one_node(conformant_string, [](TypeVector &tv) { return conformant_longs(tv, 23); }), string_then_again,
     rpc_s_fault_invalid_bound, 2},
    {"a two-byte node named again for a varying array of ten longs", kBothSides,
     one_node(conformant_string, ten_longs), string_then_again, rpc_s_fault_invalid_bound, 2},
    {"a two-byte node named again for a conformant structure", kBothSides,
     one_node(conformant_string, counted_structure), string_then_again, rpc_s_fault_invalid_bound, 2},
    {"a short's node named again for a string it holds no end of", kBothSides, one_node(a_short, conformant_string),
     [](Ndr &w) { w.u32(1).u16(0x4141).u32(1); }, rpc_s_fault_invalid_bound, 2},
    {"a conformant array parameter announced far beyond the four bytes sent", 1,
     [](TypeVector &tv) {
       size_t def = tv.array_def(1);
       tv.desc(0, 0, 0).desc(3, 13, 3).byte(9);
       size_t list = tv.here();
       tv.word(1).entry(22, 0, {0, u(def)}).byte(254);
       return list;
     },
     [](Ndr &w) { w.u32(0x0FFFFFFF).u32(7); }, rpc_s_fault_pipe_comm_error, 1, NDR_WIRE_ALLOC_LIMIT},
    {"a unique pointer's conformant array announced far beyond what is sent", kBothSides,
     unique_to([](TypeVector &tv) { return conformant_longs(tv, 22); }),
     [](Ndr &w) { w.u32(1).u32(0x0FFFFFFF).u32(7); }, rpc_s_fault_pipe_comm_error, 1, NDR_WIRE_ALLOC_LIMIT},
    {"a full pointer's conformant varying array announced far beyond what is sent", kBothSides,
     unique_to([](TypeVector &tv) { return conformant_longs(tv, 23); }, 29),
     [](Ndr &w) { w.u32(1).u32(0x0FFFFFFF).u32(0).u32(0x0FFFFFFF).u32(7); }, rpc_s_fault_pipe_comm_error, 1,
     NDR_WIRE_ALLOC_LIMIT},
    {"a string announced far beyond what is sent", kBothSides, unique_to(conformant_string),
     [](Ndr &w) { w.u32(1).u32(0x3FFFFFFF).u32(0).u32(0x3FFFFFFF).text("ab"); }, rpc_s_fault_pipe_comm_error, 1,
     NDR_WIRE_ALLOC_LIMIT},
    {"an array of unique pointers announced far beyond what is sent", kBothSides, unique_to(unique_pointers),
     [](Ndr &w) { w.u32(1).u32(0x07FFFFFF).u32(2).u32(0); }, rpc_s_fault_pipe_comm_error, 1, NDR_WIRE_ALLOC_LIMIT},
    {"a deleted-nodes list announced far beyond the numbers sent", kBothSides,
     [](TypeVector &tv) {
       size_t list = tv.here();
       tv.word(1).bytes({51, 254});
       return list;
     },
     [](Ndr &w) { w.u32(0x0FFFFFFF).u32(1).u32(2); }, rpc_s_fault_pipe_comm_error, 1, NDR_WIRE_ALLOC_LIMIT},
    // The size parameter (1), then code-set characters (2) whose local
    // size routine answers two local characters of four bytes, as much as
    // the caller's size parameter gives: the network characters are read
    // into a temporary beside them.
    {"a code-set array announced far beyond what is sent", kBothSides,
     [](TypeVector &tv) {
       size_t cs = tv.align(4).here();
       tv.word(0).word(0).byte(12);
       size_t def = tv.array_def(1);
       tv.desc(0, 0, 0).desc(1, 13, 1).entry(52, 0, {u(cs)});
       size_t list = tv.here();
       tv.word(1).byte(53).word(2).bytes({55, 13, 254}).word(2).byte(54).entry(22, 0, {0, u(def)}).bytes({56, 254});
       return list;
     },
     [](Ndr &w) { w.u32(2).u32(0x0FFFFFFF).u32(7); }, rpc_s_fault_pipe_comm_error, 2, NDR_WIRE_ALLOC_LIMIT,
     [](rpc_ss_marsh_state_t *state) {
       CodeSet::reset();
       CodeSet::get().local_count = 2;
       CodeSet::use(state);
       *static_cast<unsigned32 *>(state->param_vector[1]) = 2;
     }},
    cs_param_announced("a server's code-set array announced far beyond what is sent, read as it is", 0),
    cs_param_announced("a server's code-set array announced far beyond what is sent, converted in place", 1),
    cs_param_announced("a server's code-set array announced far beyond what is sent, converted from a temporary", 2),
    // The array grows; the first structure's characters are read into a
    // temporary of their own while it does.
    {"a code-set array in a growing array's element, its slice far short of its extent", kBothSides,
     unique_to(cs_structures), [](Ndr &w) { w.u32(1).u32(1000).u32(2).u32(0).u32(39999).u16(7).u16(8); },
     rpc_s_fault_pipe_comm_error, 1, NDR_WIRE_ALLOC_LIMIT,
     [](rpc_ss_marsh_state_t *state) {
       CodeSet::reset();
       CodeSet::use(state);
       state->offset_vector = kCsStructOffsets;
     }},
    {"a version-1.5 string longer than its array", 0,
     [](TypeVector &tv) {
       size_t def = tv.array_def(1);
       tv.bounds(0, 3).desc(0, 0, 0).desc(4, 1, 0).byte(3);
       size_t list = tv.here();
       tv.word(1).byte(47).entry(21, 0, {0, u(def)}).byte(254);
       return list;
     },
     [](Ndr &w) { w.u16(4).text("abcd"); }, rpc_s_fault_invalid_bound},
    {"a version-1.5 array count past its extent", 1,
     [](TypeVector &tv) {
       size_t def = tv.array_def(1);
       tv.desc(0, 0, 0).desc(3, 13, 3).desc(0, 0, 0).desc(3, 13, 3).byte(8);
       size_t list = tv.here();
       tv.word(1).byte(46).entry(23, 0, {0, u(def)}).byte(254);
       return list;
     },
     [](Ndr &w) { w.u16(2).u16(3).u16(1).u16(2).u16(3); }, rpc_s_fault_invalid_bound},
    {"a deleted-nodes list above the limit", 0,
     [](TypeVector &tv) {
       size_t list = tv.here();
       tv.word(1).bytes({51, 254});
       return list;
     },
     [](Ndr &w) { w.u32(0x40000000); }, rpc_s_fault_invalid_bound},
    {"a unique referent's conformance above the limit", 1,
     [](TypeVector &tv) {
       size_t def = tv.array_def(1);
       tv.desc(0, 0, 0).desc(3, 13, 3).byte(9);
       size_t referent = tv.here();
       tv.entry(22, 0, {0, u(def)});
       size_t list = tv.here();
       tv.word(1).entry(30, 0, {u(referent)}).byte(254);
       return list;
     },
     [](Ndr &w) { w.u32(1).u32(0x08000000); }, rpc_s_fault_invalid_bound},
    {"data that ends early", 1,
     [](TypeVector &tv) {
       size_t list = tv.here();
       tv.word(1).bytes({10, 254});
       return list;
     },
     [](Ndr &w) { w.u32(1); }, rpc_s_fault_pipe_comm_error},
};

TEST_F(NdrUnmarshall, BadInputIsRefusedWithItsStatus) {
  for (const Refusal &r : kRefusals)
    for (unsigned32 mode : {0u, 1u})
      for (bool big : {false, true}) {
        if (r.mode != kBothSides && r.mode != mode) continue;
        rpc_g_ndr_wire_alloc_limit = r.limit;
        TypeVector tv;
        size_t list = r.vector(tv);
        const unsigned8 *v = tv.finish();
        Ndr w(big);
        r.stream(w);
        // Parameter 1 is storage of the caller (or a pointer variable), 2 a
        // second pointer variable, 3 a count of 2 that sizes the caller's
        // conformant arrays.
        alignas(8) unsigned8 storage[64] = {};
        alignas(8) unsigned8 second[8] = {};
        unsigned32 two = 2;
        const unsigned32 offsets[] = {4, 0, 4};
        pointer_t params[] = {nullptr, storage, second, &two};
        Unmarshall run(v, offsets, params, w.bytes(), mode, big ? kBig : kLittle);
        if (r.prepare) r.prepare(&run.state);
        largest_block = 0;
        rpc_g_stub_system_alloc = measured_alloc;
        unsigned32 status = run.run(r.count, list);
        rpc_g_stub_system_alloc = malloc;
        std::string where = std::string(r.what) + (mode ? " (server" : " (client") + (big ? ", big)" : ")");
        EXPECT_EQ(status, r.status) << where;
        // Whatever was announced, the receiver held no more than a first
        // step of storage for the few bytes sent.
        EXPECT_LE(largest_block, NDR_GROW_FIRST + RPC_STUB_MEM_OVERHEAD) << where;
        EXPECT_LE(run.state.growth.committed, NDR_GROW_FIRST) << where;
        EXPECT_LE(run.state.scratch.committed, NDR_GROW_FIRST) << where;
        for (size_t n : run.sizes) EXPECT_LE(n, NDR_GROW_FIRST) << where;
        EXPECT_EQ(run.finish(), 0) << r.what;
      }
}

// The client's allocate routine for the next test: blocks filled with a
// pattern, so that bytes the receiver copies or writes show.
std::vector<pointer_t> patterned_blocks;
pointer_t patterned_alloc(size_t size) {
  pointer_t p = malloc(size);
  if (p) memset(p, 0xA5, size);
  patterned_blocks.push_back(p);
  return p;
}

TEST_F(NdrUnmarshall, AVaryingSliceFarIntoItsArrayLeavesTheSkippedPartUnwritten) {
  // A unique pointer to 0x100000 longs (4 MiB) of which two are sent, half
  // way in: the storage is the whole conformance, and nothing before the
  // slice is copied or written (on the client: the pattern stays).
  for (unsigned32 mode : {0u, 1u})
    for (bool big : {false, true}) {
      std::string where = std::string(mode ? "server" : "client") + (big ? ", big" : "");
      TypeVector tv;
      size_t list = unique_to([](TypeVector &t) { return conformant_longs(t, 23); })(tv);
      const unsigned8 *v = tv.finish();
      Ndr w(big);
      w.u32(1).u32(0x100000).u32(0x80000).u32(2).u32(7).u32(8);
      alignas(8) pointer_t field = nullptr;
      unsigned32 two = 2;
      const unsigned32 offsets[] = {4, 0, 4};
      pointer_t params[] = {nullptr, &field, nullptr, &two};
      Unmarshall run(v, offsets, params, w.bytes(), mode, big ? kBig : kLittle);
      patterned_blocks.clear();
      if (mode == 0) run.state.p_allocate = patterned_alloc;
      ASSERT_EQ(run.run(1, list), 0u) << where;
      ASSERT_NE(field, nullptr) << where;
      const unsigned32 *longs = static_cast<const unsigned32 *>(field);
      EXPECT_EQ(longs[0x80000], 7u) << where;
      EXPECT_EQ(longs[0x80001], 8u) << where;
      if (mode == 0) {
        ASSERT_EQ(patterned_blocks.size(), 1u) << where;
        EXPECT_EQ(patterned_blocks[0], field) << where;
        const unsigned8 *bytes = static_cast<const unsigned8 *>(field);
        bool untouched = true;
        for (size_t i = NDR_GROW_FIRST; i < 0x80000 * 4; i += 4093) untouched = untouched && bytes[i] == 0xA5;
        EXPECT_TRUE(untouched) << where;
      }
      EXPECT_EQ(run.finish(), 0) << where;
      for (pointer_t p : patterned_blocks) free(p);
    }
  // Cut short after the first long, the client's block for the whole
  // array goes back through its free routine with the run's clean-up.
  TypeVector tv;
  size_t list = unique_to([](TypeVector &t) { return conformant_longs(t, 23); })(tv);
  const unsigned8 *v = tv.finish();
  Ndr w(false);
  w.u32(1).u32(0x100000).u32(0x80000).u32(2).u32(7);
  alignas(8) pointer_t field = nullptr;
  unsigned32 two = 2;
  const unsigned32 offsets[] = {4, 0, 4};
  pointer_t params[] = {nullptr, &field, nullptr, &two};
  Unmarshall run(v, offsets, params, w.bytes(), 0, kLittle);
  patterned_blocks.clear();
  run.state.p_allocate = patterned_alloc;
  EXPECT_EQ(run.run(1, list), rpc_s_fault_pipe_comm_error);
  EXPECT_EQ(run.finish(), 0);
  ASSERT_EQ(patterned_blocks.size(), 1u);
  EXPECT_EQ(run.freed, std::vector<pointer_t>{patterned_blocks[0]});
  for (pointer_t p : patterned_blocks) free(p);
}

TEST_F(NdrUnmarshall, AFullPointerNamedAgainForTheSameReferentSharesItsStorage) {
  // The refusals above with the same referent both times: the second
  // pointer takes the first one's storage and nothing more is read.
  struct Case {
    const char *what;
    std::function<size_t(TypeVector &)> vector;
    std::function<void(Ndr &)> referent;
  };
  const Case cases[] = {
      {"string", one_node(conformant_string, conformant_string),
       [](Ndr &w) { w.u32(2).u32(0).u32(2).u8('a').u8(0); }},
      {"conformant array", one_node(+[](TypeVector &tv) { return conformant_longs(tv, 22); },
                                    [](TypeVector &tv) { return conformant_longs(tv, 22); }),
       [](Ndr &w) { w.u32(2).u32(7).u32(8); }},
      {"conformant varying array", one_node(+[](TypeVector &tv) { return conformant_longs(tv, 23); },
                                            [](TypeVector &tv) { return conformant_longs(tv, 23); }),
       [](Ndr &w) { w.u32(2).u32(0).u32(2).u32(7).u32(8); }},
      {"varying array", one_node(ten_longs, ten_longs), [](Ndr &w) { w.u32(0).u32(2).u32(7).u32(8); }},
      {"conformant structure", one_node(counted_structure, counted_structure),
       [](Ndr &w) { w.u32(2).u32(2).u32(7).u32(8); }},
  };
  for (const Case &c : cases)
    for (unsigned32 mode : {0u, 1u})
      for (bool big : {false, true}) {
        TypeVector tv;
        size_t list = c.vector(tv);
        const unsigned8 *v = tv.finish();
        Ndr w(big);
        w.u32(1);
        c.referent(w);
        w.u32(1);
        alignas(8) pointer_t first = nullptr, second = nullptr;
        unsigned32 two = 2;
        const unsigned32 offsets[] = {4, 0, 4};
        pointer_t params[] = {nullptr, &first, &second, &two};
        Unmarshall run(v, offsets, params, w.bytes(), mode, big ? kBig : kLittle);
        ASSERT_EQ(run.run(2, list), 0u) << c.what << " mode " << mode << (big ? " (big)" : "");
        EXPECT_EQ(run.state.recv_pos, w.bytes().size()) << c.what;
        ASSERT_NE(first, nullptr) << c.what;
        EXPECT_EQ(first, second) << c.what;
        EXPECT_EQ(run.finish(), 0) << c.what;
      }
}

}  // namespace

}  // namespace
}  // namespace ndrunmar_test
