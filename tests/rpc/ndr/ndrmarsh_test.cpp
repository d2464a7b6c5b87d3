// The marshalling interpreter and walkers against golden streams: one table
// of cases, each built with the type-vector builder in both byte orders and
// compared with a stream written out with the NDR writer; then the refusals
// (bounds, tags, unknown codes, null reference pointers).
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "rpc/ndr/ndrmarsh.h"
#include "rpc/ndr/nodetbl.h"
#include "rpc/ndr/stubexc.h"
#include "rpc/rpcsts.h"
#include "tests/rpc/ndr/ndr_fixture.h"
#include "tests/rpc/rpc_test.h"

namespace {

using ndrtest::Ndr;

using ndrtest::TypeVector;

class NdrMarshall : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    rpc__stub_init_once();
  }
};

unsigned32 u(size_t v) { return static_cast<unsigned32>(v); }

// A case builds its vector in the given byte order, marshals, and says
// what the stream must be.
struct Golden {
  const char *what;
  std::function<void(bool big, Ndr &want, std::vector<unsigned8> &got)> run;
};

const Golden kGolden[] = {
    {"scalars aligned by their stream position, an enumeration as 2 bytes",
     [](bool big, Ndr &want, std::vector<unsigned8> &got) {
       unsigned8 b = 0x11;
       signed16 s = 0x2233;
       signed32 l = 0x44556677;
       uint64_t h = 0x8899aabbccddeeffull;
       unsigned32 e = 0x00010002;
       double d = 1.5;
       unsigned32 st = 0x01020304, w = 0x0a0b0c0d;
       pointer_t params[] = {nullptr, &b, &s, &l, &h, &e, &d, &st, &w};
       TypeVector tv(big);
       size_t list = tv.here();
       tv.word(1).byte(2).byte(254).word(2).byte(8).byte(254).word(3).byte(9).byte(254);
       tv.word(4).byte(10).byte(254).word(5).byte(5).byte(254).word(6).byte(4).byte(254);
       tv.word(7).bytes({28, 45, 254}).word(8).bytes({50, 254});
       ndrtest::Run run(tv.finish(), nullptr, params);
       got = run.marshall(8, list);
       want.u8(0x11).u16(0x2233).u32(0x44556677).u64(h).u16(2).f64(1.5).u32(st).u32(w);
     }},
    {"a fixed array of 3 enumerations writes 6 bytes from 12",
     [](bool big, Ndr &want, std::vector<unsigned8> &got) {
       unsigned32 a[3] = {0x00010001, 0x00020002, 0xffff0003};
       pointer_t params[] = {nullptr, a};
       TypeVector tv(big);
       size_t def = tv.array_def(1);
       tv.bounds(0, 2).byte(5);
       size_t list = tv.here();
       tv.word(1).entry(20, 0, {0, u(def)}).byte(254);
       ndrtest::Run run(tv.finish(), nullptr, params);
       got = run.marshall(1, list);
       want.u16(1).u16(2).u16(3);
     }},
    {"a conformant array: its maximum count, then the elements",
     [](bool big, Ndr &want, std::vector<unsigned8> &got) {
       unsigned32 n = 3;
       signed32 a[3] = {-1, 2, 3};
       pointer_t params[] = {nullptr, &n, a};
       TypeVector tv(big);
       size_t def = tv.array_def(1);
       tv.desc(0, 0, 0).desc(3, 13, 1).byte(9);
       size_t list = tv.here();
       tv.word(1).bytes({13, 254}).word(2).entry(22, 0, {0, u(def)}).byte(254);
       ndrtest::Run run(tv.finish(), nullptr, params);
       got = run.marshall(2, list);
       want.u32(3).u32(3).u32(0xffffffff).u32(2).u32(3);
     }},
    {"a varying array: offset and count, then the transmitted elements",
     [](bool big, Ndr &want, std::vector<unsigned8> &got) {
       unsigned32 first = 2, count = 3;
       signed32 a[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
       pointer_t params[] = {nullptr, &first, &count, a};
       TypeVector tv(big);
       size_t def = tv.array_def(1);
       tv.bounds(0, 9).desc(2, 13, 1).desc(3, 13, 2).byte(9);
       size_t list = tv.here();
       tv.word(3).entry(21, 0, {0, u(def)}).byte(254);
       ndrtest::Run run(tv.finish(), nullptr, params);
       got = run.marshall(1, list);
       want.u32(2).u32(3).u32(2).u32(3).u32(4);
     }},
    {"a conformant varying array: maximum, offset, count, elements",
     [](bool big, Ndr &want, std::vector<unsigned8> &got) {
       unsigned32 size = 5, length = 3;
       signed16 a[5] = {10, 11, 12, 13, 14};
       pointer_t params[] = {nullptr, &size, &length, a};
       TypeVector tv(big);
       size_t def = tv.array_def(1);
       tv.desc(0, 0, 0).desc(3, 13, 1).desc(0, 0, 0).desc(3, 13, 2).byte(8);
       size_t list = tv.here();
       tv.word(3).entry(23, 0, {0, u(def)}).byte(254);
       ndrtest::Run run(tv.finish(), nullptr, params);
       got = run.marshall(1, list);
       want.u32(5).u32(0).u32(3).u16(10).u16(11).u16(12);
     }},
    {"a two-dimensional range goes row by row, the last dimension fastest",
     [](bool big, Ndr &want, std::vector<unsigned8> &got) {
       signed32 a[3][4];
       for (int i = 0; i < 3; i++)
         for (int j = 0; j < 4; j++) a[i][j] = 10 * i + j;
       pointer_t params[] = {nullptr, a};
       TypeVector tv(big);
       size_t def = tv.array_def(2);
       tv.bounds(0, 2).bounds(0, 3).desc(0, 0, 1).desc(0, 0, 2).desc(0, 0, 0).desc(0, 0, 1).byte(9);
       size_t list = tv.here();
       tv.word(1).entry(21, 0, {0, u(def)}).byte(254);
       ndrtest::Run run(tv.finish(), nullptr, params);
       got = run.marshall(1, list);
       want.u32(1).u32(2).u32(0).u32(2).u32(10).u32(11).u32(20).u32(21);
     }},
    {"nine dimensions: the shape's work vector is stub memory, rows by an odometer",
     [](bool big, Ndr &want, std::vector<unsigned8> &got) {
       unsigned32 size = 4, length = 2;
       signed32 a[4] = {5, 6, 7, 8};
       pointer_t params[] = {nullptr, &size, &length, a};
       TypeVector tv(big);
       size_t def = ndrtest::nine_dims_open(tv, 1, 2);
       size_t list = tv.here();
       tv.word(3).entry(23, 0, {0, u(def)}).byte(254);
       ndrtest::Run run(tv.finish(), nullptr, params);
       got = run.marshall(1, list);
       for (int i = 0; i < 8; i++) want.u32(1);
       want.u32(4);
       for (int i = 0; i < 8; i++) want.u32(0).u32(1);
       want.u32(1).u32(2).u32(6).u32(7);
     }},
    {"a string: offset 0, length with its terminator, the characters",
     [](bool big, Ndr &want, std::vector<unsigned8> &got) {
       char s[16] = "hi";
       unsigned8 before = 7;
       pointer_t params[] = {nullptr, &before, s};
       TypeVector tv(big);
       size_t def = tv.array_def(1);
       tv.bounds(0, 15).desc(0, 0, 0).desc(4, 1, 0).byte(3);
       size_t list = tv.here();
       tv.word(1).bytes({2, 254}).word(2).byte(33).entry(21, 0, {0, u(def)}).byte(254);
       ndrtest::Run run(tv.finish(), nullptr, params);
       got = run.marshall(2, list);
       want.u8(7).u32(0).u32(3).text("hi");
     }},
    {"version-1.5 varying and conformant varying arrays carry 16-bit counts",
     [](bool big, Ndr &want, std::vector<unsigned8> &got) {
       unsigned32 first = 1, count = 2, size = 4;
       signed32 a[4] = {5, 6, 7, 8};
       signed16 b[4] = {1, 2, 3, 4};
       pointer_t params[] = {nullptr, &first, &count, a, &size, b};
       TypeVector tv(big);
       size_t va = tv.array_def(1);
       tv.bounds(0, 3).desc(2, 13, 1).desc(3, 13, 2).byte(9);
       size_t cva = tv.array_def(1);
       tv.desc(0, 0, 0).desc(3, 13, 4).desc(0, 0, 0).desc(3, 13, 2).byte(8);
       size_t list = tv.here();
       tv.word(3).byte(46).entry(21, 0, {0, u(va)}).byte(254);
       tv.word(5).byte(46).entry(23, 0, {0, u(cva)}).byte(254);
       ndrtest::Run run(tv.finish(), nullptr, params);
       got = run.marshall(2, list);
       want.u16(2).u32(6).u32(7).u16(4).u16(2).u16(1).u16(2);
     }},
    {"a version-1.5 conformant structure: a 16-bit conformance first",
     [](bool big, Ndr &want, std::vector<unsigned8> &got) {
       struct {
         unsigned16 n;
         signed16 a[3];
       } s = {3, {7, 8, 9}};
       const unsigned32 offsets[] = {8, 0, 2};
       pointer_t params[] = {nullptr, &s};
       TypeVector tv(big);
       size_t arr = tv.array_def(1);
       tv.desc(0, 0, 0).desc(3, 12, 1).byte(8);
       size_t sd = tv.align(4).here();
       tv.word(0).word(u(arr)).byte(12).entry(22, 0, {0, u(arr)}).byte(254);
       size_t list = tv.here();
       tv.word(1).entry(48, 0, {u(sd)}).byte(254);
       ndrtest::Run run(tv.finish(), offsets, params);
       got = run.marshall(1, list);
       want.u16(3).u16(3).u16(7).u16(8).u16(9);
     }},
    {"an empty version-1.5 array still aligns to its structure element when the interface asks",
     [](bool big, Ndr &want, std::vector<unsigned8> &got) {
       unsigned8 x = 1, y = 2;
       unsigned32 first = 0, count = 0;
       struct {
         signed32 a;
         uint64_t h;
       } elems[2] = {};
       const unsigned32 offsets[] = {16, 0, 8};
       pointer_t params[] = {nullptr, &x, &first, &count, elems, &y};
       TypeVector tv(big);
       size_t sd = tv.align(4).here();
       tv.word(0).bytes({9, 40, 10, 254});
       size_t arr = tv.array_def(1);
       tv.bounds(0, 1).desc(2, 13, 2).desc(3, 13, 3).entry(15, 0, {u(sd)});
       size_t list = tv.here();
       tv.word(1).bytes({2, 254}).word(4).byte(46).entry(21, 0, {0, u(arr)}).byte(254).word(5).bytes({2, 254});
       ndrtest::Run run(tv.finish(2), offsets, params);
       got = run.marshall(3, list);
       want.u8(1).u16(0).align(8).u8(2);
     }},
    {"an empty version-1.5 array of unions aligns by the arms it has",
     [](bool big, Ndr &want, std::vector<unsigned8> &got) {
       unsigned8 x = 1, y = 2;
       unsigned32 first = 0, count = 0;
       unsigned8 elems[2][16] = {};
       // An offset-vector index far above the arm count.
       unsigned32 offsets[42] = {};
       offsets[40] = 16;
       offsets[41] = 8;
       pointer_t params[] = {nullptr, &x, &first, &count, elems, &y};
       TypeVector tv(big);
       size_t ud = tv.align(4).here();
       tv.word(40).byte(13).word(2).arm(1, 10).arm(2, 4).default_arm(27);
       size_t arr = tv.array_def(1);
       tv.bounds(0, 1).desc(2, 13, 2).desc(3, 13, 3).entry(24, 0, {u(ud)});
       size_t list = tv.here();
       tv.word(1).bytes({2, 254}).word(4).byte(46).entry(21, 0, {0, u(arr)}).byte(254).word(5).bytes({2, 254});
       ndrtest::Run run(tv.finish(2), offsets, params);
       got = run.marshall(3, list);
       want.u8(1).u16(0).align(8).u8(2);
     }},
    {"an array of structures goes member by member, element after element",
     [](bool big, Ndr &want, std::vector<unsigned8> &got) {
       struct {
         signed32 a;
         signed16 b;
       } s[3] = {{1, 2}, {3, 4}, {5, 6}};
       const unsigned32 offsets[] = {8, 0, 4};
       pointer_t params[] = {nullptr, s};
       TypeVector tv(big);
       size_t sd = tv.align(4).here();
       tv.word(0).bytes({39, 9, 8, 254});
       size_t arr = tv.array_def(1);
       tv.bounds(0, 2).entry(15, 0, {u(sd)});
       size_t list = tv.here();
       tv.word(1).entry(20, 0, {0, u(arr)}).byte(254);
       ndrtest::Run run(tv.finish(), offsets, params);
       got = run.marshall(1, list);
       want.u32(1).u16(2).u32(3).u16(4).u32(5).u16(6);
     }},
    {"a structure's data, then its pointees; a null unique pointer writes 0 only",
     [](bool big, Ndr &want, std::vector<unsigned8> &got) {
       signed32 target = 0x51525354;
       struct S {
         signed16 a;
         signed32 b;
         signed32 *p;
         signed32 *q;
       } s = {0x0102, 0x03040506, &target, nullptr};
       const unsigned32 offsets[] = {sizeof(S), offsetof(S, a), offsetof(S, b), offsetof(S, p), offsetof(S, q)};
       pointer_t params[] = {nullptr, &s};
       TypeVector tv(big);
       size_t referent = tv.here();
       tv.byte(9);
       size_t sd = tv.align(4).here();
       tv.word(0).bytes({39, 8, 9}).entry(30, 0, {u(referent)}).entry(30, 0, {u(referent)}).byte(254);
       size_t list = tv.here();
       tv.word(1).entry(15, 8, {u(sd)}).byte(254);
       ndrtest::Run run(tv.finish(), offsets, params);
       got = run.marshall(1, list);
       want.u16(0x0102).u32(0x03040506).u32(1).u32(0).u32(0x51525354);
     }},
    {"a unique pointer to a unique pointer to a long: 1, 1, the long",
     [](bool big, Ndr &want, std::vector<unsigned8> &got) {
       signed32 v = 99;
       signed32 *inner = &v;
       signed32 **outer = &inner;
       pointer_t params[] = {nullptr, &outer};
       TypeVector tv(big);
       size_t referent = tv.here();
       tv.bytes({30, 9});
       size_t list = tv.here();
       tv.word(1).entry(30, 0, {u(referent)}).byte(254);
       ndrtest::Run run(tv.finish(), nullptr, params);
       got = run.marshall(1, list);
       want.u32(1).u32(1).u32(99);
     }},
    {"full pointers to one address share a node number; the referent goes once",
     [](bool big, Ndr &want, std::vector<unsigned8> &got) {
       signed32 v = 7, w = 8;
       struct S {
         signed32 *a;
         signed32 *b;
       } s = {&v, &v};
       signed32 *p1 = &v, *p2 = &w, *p3 = &v;
       const unsigned32 offsets[] = {sizeof(S), offsetof(S, a), offsetof(S, b)};
       pointer_t params[] = {nullptr, &p1, &p2, &s, &p3};
       TypeVector tv(big);
       size_t referent = tv.here();
       tv.byte(9);
       size_t sd = tv.align(4).here();
       tv.word(0).entry(29, 0, {u(referent)}).entry(29, 0, {u(referent)}).byte(254);
       size_t list = tv.here();
       tv.word(1).entry(29, 0, {u(referent)}).byte(254).word(2).entry(29, 0, {u(referent)}).byte(254);
       tv.word(3).entry(15, 8, {u(sd)}).byte(254).word(4).entry(29, 0, {u(referent)}).byte(254);
       ndrtest::Run run(tv.finish(), offsets, params);
       rpc__stub_node_table_init(&run.state.node_table, &run.state.mem);
       got = run.marshall(4, list);
       want.u32(1).u32(7).u32(2).u32(8).u32(1).u32(1).u32(1);
     }},
    {"a short discriminant of -1 finds case 0xFFFFFFFF",
     [](bool big, Ndr &want, std::vector<unsigned8> &got) {
       struct {
         signed16 d;
         signed32 arm;
       } un = {-1, 0x600d};
       const unsigned32 offsets[] = {8, 4};
       pointer_t params[] = {nullptr, &un};
       TypeVector tv(big);
       size_t ud = tv.align(4).here();
       tv.word(0).byte(8).word(2).arm(1, 8).arm(0xffffffffu, 9).default_arm(26);
       size_t list = tv.here();
       tv.word(1).entry(24, 0, {u(ud)}).byte(254);
       ndrtest::Run run(tv.finish(), offsets, params);
       got = run.marshall(1, list);
       want.u16(0xffff).u32(0x600d);
     }},
    {"a value with no case takes the empty default arm: only the discriminant",
     [](bool big, Ndr &want, std::vector<unsigned8> &got) {
       struct {
         unsigned32 d;
         signed32 arm;
       } un = {5, 1};
       const unsigned32 offsets[] = {8, 4};
       pointer_t params[] = {nullptr, &un};
       TypeVector tv(big);
       size_t ud = tv.align(4).here();
       tv.word(0).byte(13).word(0).default_arm(27);
       size_t list = tv.here();
       tv.word(1).entry(24, 0, {u(ud)}).byte(254);
       ndrtest::Run run(tv.finish(), offsets, params);
       got = run.marshall(1, list);
       want.u32(5);
     }},
    {"a non-encapsulated union in a structure writes its discriminant again before the arm",
     [](bool big, Ndr &want, std::vector<unsigned8> &got) {
       struct S {
         signed32 sw;
         signed16 arm;
       } s = {7, 0x0abc};
       const unsigned32 offsets[] = {sizeof(S), offsetof(S, sw), offsetof(S, arm)};
       pointer_t params[] = {nullptr, &s};
       TypeVector tv(big);
       size_t ud = tv.align(4).here();
       tv.word(0).byte(9).word(2).arm(3, 9).arm(7, 8).default_arm(26);
       size_t sd = tv.align(4).here();
       tv.word(0).byte(9).entry(25, 0, {1, u(ud)}).byte(254);
       size_t list = tv.here();
       tv.word(1).entry(15, 0, {u(sd)}).byte(254);
       ndrtest::Run run(tv.finish(), offsets, params);
       got = run.marshall(1, list);
       want.u32(7).u32(7).u16(0x0abc);
     }},
    {"an array of unique pointers: the non-null elements' referents, in order",
     [](bool big, Ndr &want, std::vector<unsigned8> &got) {
       signed32 a = 11, c = 33;
       signed32 *ptrs[4] = {&a, nullptr, &c, nullptr};
       pointer_t params[] = {nullptr, ptrs};
       TypeVector tv(big);
       size_t arr = tv.array_def(1);
       tv.bounds(0, 3).bytes({30, 9});
       size_t list = tv.here();
       tv.word(1).entry(20, 8, {0, u(arr)}).byte(254);
       ndrtest::Run run(tv.finish(), nullptr, params);
       got = run.marshall(1, list);
       want.u32(1).u32(0).u32(1).u32(0).u32(11).u32(33);
     }},
    {"output-only descriptions, no-operation codes and a server routine call write nothing",
     [](bool big, Ndr &want, std::vector<unsigned8> &got) {
       static int called = 0;
       called = 0;
       unsigned32 v = 5;
       pointer_t params[] = {nullptr, &v};
       TypeVector tv(big);
       size_t list = tv.here();
       tv.word(1).bytes({28, 37}).entry(15, 0, {0}).byte(36).bytes({46, 1, 2}).word(0).word(0);
       tv.byte(49).word(0).bytes({13, 254});
       const rpc_ss_routine_t routines[] = {reinterpret_cast<rpc_ss_routine_t>(+[](pointer_t p) {
         called += *static_cast<unsigned32 *>(p);
       })};
       ndrtest::Run run(tv.finish(), nullptr, params);
       run.state.routine_vector = routines;
       run.state.mode = 1;
       got = run.marshall(1, list);
       want.u32(5);
       EXPECT_EQ(called, 5);
     }},
    {"a conformant structure ending in a conformant varying array; an ignored member keeps its slot",
     [](bool big, Ndr &want, std::vector<unsigned8> &got) {
       struct S {
         unsigned32 size;
         unsigned32 ignored;
         unsigned32 length;
         signed16 a[4];
       } s = {4, 0xdeadbeef, 2, {21, 22, 23, 24}};
       const unsigned32 offsets[] = {sizeof(S), offsetof(S, size), offsetof(S, ignored), offsetof(S, length),
                                     offsetof(S, a)};
       pointer_t params[] = {nullptr, &s};
       TypeVector tv(big);
       size_t arr = tv.array_def(1);
       tv.desc(0, 0, 0).desc(3, 13, 1).desc(0, 0, 0).desc(3, 13, 3).byte(8);
       size_t sd = tv.align(4).here();
       tv.word(0).word(static_cast<unsigned32>(arr)).bytes({13, 32, 13}).entry(23, 0, {0, u(arr)}).byte(254);
       size_t list = tv.here();
       tv.word(1).entry(16, 0, {u(sd)}).byte(254);
       ndrtest::Run run(tv.finish(), offsets, params);
       got = run.marshall(1, list);
       want.u32(4).u32(4).u32(0).u32(2).u32(0).u32(2).u16(21).u16(22);
     }},
    {"a union arm that is a structure with a pointer: data, then the arm's pointees",
     [](bool big, Ndr &want, std::vector<unsigned8> &got) {
       signed32 target = 0x7777;
       struct U {
         signed32 d;
         signed32 *p;
       } un = {1, &target};
       // The union at 0, its arm at 8; the arm's structure.
       const unsigned32 offsets[] = {sizeof(U), offsetof(U, p), sizeof(signed32 *), 0};
       pointer_t params[] = {nullptr, &un};
       TypeVector tv(big);
       size_t referent = tv.here();
       tv.byte(9);
       size_t sd = tv.align(4).here();
       tv.word(2).entry(30, 0, {u(referent)}).byte(254);
       size_t ud = tv.align(4).here();
       tv.word(0).byte(9).word(1).arm(1, 15, 8, u(sd)).default_arm(26);
       size_t list = tv.here();
       tv.word(1).entry(24, 8, {u(ud)}).byte(254);
       ndrtest::Run run(tv.finish(), offsets, params);
       got = run.marshall(1, list);
       want.u32(1).u32(1).u32(0x7777);
     }},
    {"an array of strings: each an offset, a length and its characters",
     [](bool big, Ndr &want, std::vector<unsigned8> &got) {
       char names[2][8] = {"ab", "xyz"};
       pointer_t params[] = {nullptr, names};
       TypeVector tv(big);
       size_t sdef = tv.array_def(1);
       tv.bounds(0, 7).desc(0, 0, 0).desc(4, 1, 0).byte(3);
       size_t arr = tv.array_def(2);
       tv.bounds(0, 1).bounds(0, 7).byte(33).entry(21, 0, {0, u(sdef)});
       size_t list = tv.here();
       tv.word(1).entry(20, 0, {0, u(arr)}).byte(254);
       ndrtest::Run run(tv.finish(), nullptr, params);
       got = run.marshall(1, list);
       want.u32(0).u32(3).text("ab").u32(0).u32(4).text("xyz");
     }},
    {"a varying array of unique pointers: the transmitted elements' referents",
     [](bool big, Ndr &want, std::vector<unsigned8> &got) {
       signed32 a = 1, b = 2, d = 4;
       signed32 *ptrs[4] = {&a, &b, nullptr, &d};
       pointer_t params[] = {nullptr, ptrs};
       TypeVector tv(big);
       size_t arr = tv.array_def(1);
       tv.bounds(0, 3).desc(0, 0, 1).desc(0, 0, 2).bytes({30, 9});
       size_t list = tv.here();
       tv.word(1).entry(21, 8, {0, u(arr)}).byte(254);
       ndrtest::Run run(tv.finish(), nullptr, params);
       got = run.marshall(1, list);
       want.u32(1).u32(2).u32(1).u32(0).u32(2);
     }},
    {"an array of nested fixed arrays",
     [](bool big, Ndr &want, std::vector<unsigned8> &got) {
       signed16 a[3][2] = {{1, 2}, {3, 4}, {5, 6}};
       unsigned8 before = 9;
       pointer_t params[] = {nullptr, &before, a};
       TypeVector tv(big);
       size_t inner = tv.array_def(1);
       tv.bounds(0, 1).byte(8);
       size_t outer = tv.array_def(1);
       tv.bounds(0, 2).entry(20, 0, {0, u(inner)});
       size_t list = tv.here();
       tv.word(1).bytes({2, 254}).word(2).entry(20, 0, {0, u(outer)}).byte(254);
       ndrtest::Run run(tv.finish(), nullptr, params);
       got = run.marshall(2, list);
       want.u8(9).u16(1).u16(2).u16(3).u16(4).u16(5).u16(6);
     }},
};

TEST_F(NdrMarshall, GoldenStreamsInEitherTypeVectorOrder) {
  for (const Golden &g : kGolden) {
    for (bool big : {false, true}) {
      SCOPED_TRACE(std::string(g.what) + (big ? " (big-endian vector)" : ""));
      Ndr want;
      std::vector<unsigned8> got;
      g.run(big, want, got);
      EXPECT_EQ(got, want.bytes());
    }
  }
}

TEST_F(NdrMarshall, DeletedNodesGoNewestBlockFirst) {
  pointer_t params[] = {nullptr};
  TypeVector tv;
  size_t list = tv.here();
  tv.word(0).bytes({51, 254});
  ndrtest::Run run(tv.finish(), nullptr, params);
  rpc__stub_node_table_init(&run.state.node_table, &run.state.mem);
  for (unsigned32 n = 1; n <= 2049; n++) rpc__node_table_record_deletion(run.state.node_table, n);
  std::vector<unsigned8> got = run.marshall(1, list);
  Ndr want;
  want.u32(2049).u32(2049);
  for (unsigned32 n = 1; n <= 2048; n++) want.u32(n);
  EXPECT_EQ(got, want.bytes());
}

struct Refusal {
  const char *what;
  unsigned32 status;
  std::function<unsigned32()> run;
};

unsigned32 refused_by(TypeVector &tv, size_t list, pointer_t *params, const unsigned32 *offsets = nullptr) {
  ndrtest::Run run(tv.finish(), offsets, params);
  unsigned32 status = 0;
  run.marshall(1, list, &status);
  return status;
}

TEST_F(NdrMarshall, RefusalsRaiseTheirStatusesAndLeakNothing) {
  const Refusal cases[] = {
      {"a range whose first plus count passes the extent", 0x16c9a07d,
       [] {
         unsigned32 first = 8, count = 3;
         signed32 a[10] = {};
         pointer_t params[] = {nullptr, &first, &count, a};
         TypeVector tv;
         size_t def = tv.array_def(1);
         tv.bounds(0, 9).desc(2, 13, 1).desc(3, 13, 2).byte(9);
         size_t list = tv.here();
         tv.word(3).entry(21, 0, {0, u(def)}).byte(254);
         return refused_by(tv, list, params);
       }},
      {"a first index below the lower bound", 0x16c9a07d,
       [] {
         signed32 first = -1;
         unsigned32 count = 1;
         signed32 a[10] = {};
         pointer_t params[] = {nullptr, &first, &count, a};
         TypeVector tv;
         size_t def = tv.array_def(1);
         tv.bounds(0, 9).desc(2, 9, 1).desc(3, 13, 2).byte(9);
         size_t list = tv.here();
         tv.word(3).entry(21, 0, {0, u(def)}).byte(254);
         return refused_by(tv, list, params);
       }},
      {"a string with no terminator inside its array", 0x16c9a07d,
       [] {
         char s[4] = {'a', 'b', 'c', 'd'};
         pointer_t params[] = {nullptr, s};
         TypeVector tv;
         size_t def = tv.array_def(1);
         tv.bounds(0, 3).desc(0, 0, 0).desc(4, 1, 0).byte(3);
         size_t list = tv.here();
         tv.word(1).byte(33).entry(21, 0, {0, u(def)}).byte(254);
         return refused_by(tv, list, params);
       }},
      {"a union value with no case and no default", 0x16c9a07e,
       [] {
         unsigned32 un[2] = {9, 0};
         const unsigned32 offsets[] = {8, 4};
         pointer_t params[] = {nullptr, un};
         TypeVector tv;
         size_t ud = tv.align(4).here();
         tv.word(0).byte(13).word(1).arm(1, 9).default_arm(26);
         size_t list = tv.here();
         tv.word(1).entry(24, 0, {u(ud)}).byte(254);
         return refused_by(tv, list, params, offsets);
       }},
      {"an unknown type code", 0x16c9a01a,
       [] {
         unsigned32 v = 0;
         pointer_t params[] = {nullptr, &v};
         TypeVector tv;
         size_t list = tv.here();
         tv.word(1).bytes({13, 17, 254});
         return refused_by(tv, list, params);
       }},
      {"a pipe, a type the interpreter does not marshal yet", 0x16c9a01a,
       [] {
         unsigned32 v = 0;
         pointer_t params[] = {nullptr, &v};
         TypeVector tv;
         size_t list = tv.here();
         tv.word(1).entry(41, 0, {0}).byte(254);
         return refused_by(tv, list, params);
       }},
      {"a null input-only context handle", 0x16c9a0de,
       [] {
         pointer_t handle = nullptr;
         pointer_t params[] = {nullptr, &handle};
         TypeVector tv;
         size_t list = tv.here();
         tv.word(1).bytes({42, 254});
         return refused_by(tv, list, params);
       }},
      {"a null reference pointer", 0x16c9a063,
       [] {
         signed32 *p = nullptr;
         pointer_t params[] = {nullptr, &p};
         TypeVector tv;
         size_t referent = tv.here();
         tv.byte(9);
         size_t list = tv.here();
         tv.word(1).entry(31, 0, {u(referent)}).byte(254);
         return refused_by(tv, list, params);
       }},
      {"a structure member inside a structure's field list", 0x16c9a01a,
       [] {
         unsigned32 v[4] = {};
         const unsigned32 offsets[] = {16, 0, 4};
         pointer_t params[] = {nullptr, v};
         TypeVector tv;
         size_t sd = tv.align(4).here();
         tv.word(0).byte(13).entry(15, 0, {0}).byte(254);
         size_t list = tv.here();
         tv.word(1).entry(15, 8, {u(sd)}).byte(254);
         return refused_by(tv, list, params, offsets);
       }},
      {"a count no 32-bit bound can carry", 0x16c9a07d,
       [] {
         unsigned32 n = 0xffffffffu;
         signed32 a[1] = {};
         pointer_t params[] = {nullptr, &n, a};
         TypeVector tv;
         size_t def = tv.array_def(1);
         tv.desc(0, 0, 5).desc(3, 13, 1).byte(9);
         size_t list = tv.here();
         tv.word(2).entry(22, 0, {0, u(def)}).byte(254);
         return refused_by(tv, list, params);
       }},
  };
  for (const Refusal &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.run(), c.status);
  }
}

unsigned32 init_status(const unsigned8 *data) {
  rpc_ss_marsh_state_t state;
  memset(&state, 0, sizeof state);
  volatile unsigned32 status = 0;
  TRY
    rpc__stub_marsh_state_init(data, &state);
  CATCH_ALL
    status = THIS_CATCH->value.status;
  ENDTRY
  return status;
}

TEST_F(NdrMarshall, TypeVectorsOfAnotherFormatAreRefused) {
  for (unsigned16 minor : {0, 1, 2}) {
    TypeVector tv(false, minor);
    EXPECT_EQ(init_status(tv.finish()), minor < 2 ? 0u : 0x16c9a0fdu) << minor;
  }
  TypeVector big(true);
  EXPECT_EQ(init_status(big.finish()), 0u);
}

TEST_F(NdrMarshall, TypeSizesFollowTheTable) {
  TypeVector tv;
  size_t sd = tv.align(4).here();
  tv.word(1).bytes({9, 254});
  size_t fa = tv.array_def(2);
  tv.bounds(1, 3).bounds(0, 4).byte(8);
  size_t codes = tv.here();
  tv.bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 45, 50, 29, 30, 31, 28});
  size_t st = tv.here();
  tv.entry(15, 0, {u(sd)});
  size_t arr = tv.here();
  tv.entry(20, 0, {0, u(fa)});
  size_t str = tv.here();
  tv.byte(33).entry(20, 0, {0, u(fa)});
  const unsigned32 offsets[] = {0, 12, 0};
  rpc_ss_marsh_state_t state;
  memset(&state, 0, sizeof state);
  rpc__stub_marsh_state_init(tv.finish(), &state);
  state.offset_vector = offsets;
  const unsigned32 sizes[] = {1, 1, 1, 8, 4, 4, 1, 2, 4, 8, 1, 2, 4, 8, 4, 4, 8, 8, 8, 0};
  for (size_t i = 0; i < sizeof sizes / sizeof sizes[0]; i++)
    EXPECT_EQ(rpc__ndr_type_size(tv.data() + codes + i, &state), sizes[i]) << i;
  EXPECT_EQ(rpc__ndr_type_size(tv.data() + st, &state), 12u);
  EXPECT_EQ(rpc__ndr_type_size(tv.data() + arr, &state), 3u * 5u * 2u);
  EXPECT_EQ(rpc__ndr_type_size(tv.data() + str, &state), 30u);
}


// One type entry for rpc__ndr_type_alignment, built after the definitions
// it needs: the entry's offset. want 0: refused as a coding error.
struct AlignRow {
  const char *what;
  unsigned32 want;
  std::function<size_t(TypeVector &)> build;
};

size_t code_entry(TypeVector &tv, unsigned8 code) {
  size_t at = tv.here();
  tv.byte(code);
  return at;
}
// An entry (code, flags 0, words) and its offset.
size_t entry_at(TypeVector &tv, unsigned8 code, std::initializer_list<unsigned32> words) {
  size_t at = tv.here();
  tv.entry(code, 0, words);
  return at;
}
// A fixed structure (offset index 0) whose member list members() writes,
// and its entry.
template <typename Members>
size_t struct_of(TypeVector &tv, Members members) {
  size_t def = tv.align(4).here();
  tv.word(0);
  members();
  tv.byte(254);
  return entry_at(tv, 15, {u(def)});
}
size_t struct_entry(TypeVector &tv, std::initializer_list<unsigned8> members) {
  return struct_of(tv, [&] { tv.bytes(members); });
}
// A one-dimensional array of three elements of the given code.
size_t array_of(TypeVector &tv, unsigned8 element) {
  size_t def = tv.array_def(1);
  tv.bounds(0, 2).byte(element);
  return def;
}
// A conformant (varying) array of elements of the given code, sized (and
// counted) by attribute 1.
size_t conformant_of(TypeVector &tv, bool varying, unsigned8 element) {
  size_t def = tv.array_def(1);
  tv.desc(0, 0, 0).desc(3, 13, 1);
  if (varying) tv.desc(0, 0, 0).desc(3, 13, 1);
  tv.byte(element);
  return def;
}
// An encapsulated union's definition (offset index 0, a long
// discriminant) whose arms arms() writes.
template <typename Arms>
size_t union_of(TypeVector &tv, unsigned32 count, Arms arms) {
  size_t def = tv.align(4).here();
  tv.word(0).byte(13).word(count);
  arms();
  return def;
}

const AlignRow kAlignments[] = {
    {"a boolean", 1, [](TypeVector &tv) { return code_entry(tv, 1); }},
    {"an unsigned short", 2, [](TypeVector &tv) { return code_entry(tv, 12); }},
    {"an error status", 4, [](TypeVector &tv) { return code_entry(tv, 45); }},
    {"a hyper", 8, [](TypeVector &tv) { return code_entry(tv, 10); }},
    {"an enumeration: its wire size is not its memory size", 0, [](TypeVector &tv) { return code_entry(tv, 5); }},
    {"a structure takes its last member's", 2, [](TypeVector &tv) { return struct_entry(tv, {9, 8}); }},
    {"a structure ending in a double", 8, [](TypeVector &tv) { return struct_entry(tv, {8, 4}); }},
    {"a nested structure before the last member", 8,
     [](TypeVector &tv) { return struct_entry(tv, {9, 18, 8, 7, 19, 10}); }},
    {"a pointer last", 4,
     [](TypeVector &tv) {
       size_t referent = code_entry(tv, 9);
       return struct_of(tv, [&] { tv.byte(4).entry(30, 0, {u(referent)}); });
     }},
    {"a fixed array last: its element's", 2,
     [](TypeVector &tv) {
       size_t arr = array_of(tv, 8);
       return struct_of(tv, [&] { tv.byte(10).entry(20, 0, {0, u(arr)}); });
     }},
    {"a string last: its characters'", 1,
     [](TypeVector &tv) {
       size_t str = tv.array_def(1);
       tv.bounds(0, 7).desc(0, 0, 0).desc(4, 1, 0).byte(3);
       return struct_of(tv, [&] { tv.byte(10).byte(47).entry(21, 0, {0, u(str)}); });
     }},
    {"a trailing conformant varying array: its element's", 8,
     [](TypeVector &tv) {
       size_t arr = conformant_of(tv, true, 4);
       return struct_of(tv, [&] { tv.byte(13).entry(23, 0, {0, u(arr)}); });
     }},
    {"a conformant varying array: its element's", 2,
     [](TypeVector &tv) { return entry_at(tv, 23, {0, u(conformant_of(tv, true, 8))}); }},
    {"a conformant array has no alignment here", 0,
     [](TypeVector &tv) { return entry_at(tv, 22, {0, u(conformant_of(tv, false, 8))}); }},
    {"an encapsulated union: the smallest of the arms that carry data", 2,
     [](TypeVector &tv) {
       size_t def = union_of(tv, 2, [&] { tv.arm(1, 8).arm(2, 10).default_arm(27); });
       return entry_at(tv, 24, {u(def)});
     }},
    {"a union with a full-pointer arm, last in a structure", 4,
     [](TypeVector &tv) {
       size_t referent = code_entry(tv, 9);
       size_t un = union_of(tv, 2, [&] { tv.arm(1, 29, 0, u(referent)).arm(2, 10).default_arm(26); });
       return struct_of(tv, [&] { tv.byte(10).entry(24, 0, {u(un)}); });
     }},
    {"a transmitted type: its transmitted type's", 8,
     [](TypeVector &tv) {
       size_t def = tv.align(4).here();
       tv.word(0).word(0).byte(14);
       return entry_at(tv, 34, {u(def)});
     }},
    {"a code-set size attribute last: its integer's", 2,
     [](TypeVector &tv) { return struct_entry(tv, {10, 55, 12}); }},
    {"an empty structure", 0, [](TypeVector &tv) { return struct_entry(tv, {}); }},
    {"a structure of marks only", 0, [](TypeVector &tv) { return struct_entry(tv, {38}); }},
    // Nested brackets and marks are no members: the member before them
    // is the last one.
    {"a nested structure last: its own last member's", 8,
     [](TypeVector &tv) { return struct_entry(tv, {8, 18, 9, 4, 19}); }},
    {"an alignment mark after the last member", 4, [](TypeVector &tv) { return struct_entry(tv, {10, 9, 40}); }},
    {"a code-set group: the last member before the group's end", 4,
     [](TypeVector &tv) { return struct_of(tv, [&] { tv.byte(53).word(1).bytes({55, 13, 56}); }); }},
};

TEST_F(NdrMarshall, TypeAlignmentsAreTheLastMembersAndTheSmallestArms) {
  for (bool big : {false, true}) {
    TypeVector tv(big);
    std::vector<size_t> at;
    for (const AlignRow &r : kAlignments) at.push_back(r.build(tv));
    const unsigned32 offsets[] = {16};
    rpc_ss_marsh_state_t state;
    memset(&state, 0, sizeof state);
    rpc__stub_marsh_state_init(tv.finish(), &state);
    state.offset_vector = offsets;
    for (size_t i = 0; i < at.size(); i++) {
      SCOPED_TRACE(std::string(kAlignments[i].what) + (big ? " (big-endian vector)" : ""));
      unsigned32 got = 0;
      unsigned32 status = ndrtest::raised_by([&] { got = rpc__ndr_type_alignment(tv.data() + at[i], &state); });
      if (kAlignments[i].want) {
        EXPECT_EQ(status, 0u);
        EXPECT_EQ(got, kAlignments[i].want);
      } else {
        EXPECT_EQ(status, rpc_s_coding_error);
      }
    }
  }
}

}  // namespace
