// The endpoint map's insert operation as its stub describes it: the
// parameter list and definitions at the stub's own offsets, two entries
// with towers (full pointers to conformant structures) and annotations
// (strings), marshalled to the stream a receiver expects, from the vector
// stored in either byte order, and read back by a server from a sender of
// either byte order.
#include <string.h>

#include "rpc/ndr/ndrmarsh.h"
#include "rpc/ndr/ndrunmar.h"
#include "rpc/ndr/nodetbl.h"
#include "rpc/uuid.h"
#include "tests/rpc/ndr/ndr_fixture.h"
#include "tests/rpc/rpc_test.h"

namespace {

using ndrtest::Ndr;
using ndrtest::TypeVector;

struct Tower {
  unsigned32 length;
  unsigned8 octets[16];
};
struct Entry {
  uuid_t object;
  Tower *tower;
  char annotation[64];
};

// Offset vector: the entry at 17, the tower at 26.
const unsigned32 kOffsets[29] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    sizeof(Entry), 0, 4, 6, 8, 9, 10, offsetof(Entry, tower), offsetof(Entry, annotation),
    sizeof(Tower), 0, 4};

const unsigned8 *build(TypeVector &tv) {
  tv.at(232);
  tv.word(2).bytes({13, 254}).word(3).bytes({28}).entry(22, 0x0b, {0x27f, 0x27f}).byte(254);
  tv.word(4).bytes({13, 254});
  tv.at(0x27f).byte(1).desc(0, 0, 0).desc(3, 13, 2).entry(15, 0x0b, {0x3e4});
  tv.at(0x3e4).word(17).bytes({39, 39, 18, 13, 12, 12, 11, 11}).entry(20, 0, {0x45f, 0x45f}).byte(19);
  tv.byte(29).byte(0x12).word(0x42d).byte(33).entry(21, 1, {0x413, 0x413}).byte(254);
  tv.at(0x413).byte(1).bounds(0, 63).desc(0, 0, 0).desc(4, 1, 0).byte(3);
  tv.at(0x42d).entry(16, 0, {0x480});
  tv.at(0x45f).byte(1).bounds(0, 5).byte(2);
  // The tower: its length, then a conformant byte array sized by it.
  tv.at(0x480).word(26).word(0x4a3).bytes({13}).entry(22, 0, {0x4a3, 0x4a3}).byte(254);
  tv.at(0x4a3).byte(1).desc(0, 0, 0).desc(3, 13, 1).byte(2);
  EXPECT_FALSE(tv.overran());
  return tv.finish();
}

void put_entry_data(Ndr &want, const Entry &e, unsigned32 node) {
  want.align(4).align(4).u32(e.object.time_low).u16(e.object.time_mid).u16(e.object.time_hi_and_version);
  want.u8(e.object.clock_seq_hi_and_reserved).u8(e.object.clock_seq_low).raw(e.object.node, 6);
  want.u32(node).u32(0).u32(static_cast<unsigned32>(strlen(e.annotation) + 1)).text(e.annotation);
}

void put_tower(Ndr &want, const Tower &t) { want.u32(t.length).u32(t.length).raw(t.octets, t.length); }

class EptInsert : public RpcTest {};

TEST_F(EptInsert, TwoEntriesWithTowersAndAnnotationsInEitherVectorOrder) {
  rpc__stub_init_once();
  Tower towers[2] = {{5, {0x01, 0x00, 0x0d, 0x04, 0x00}}, {9, {0x05, 0x00, 0x13, 0x00, 0x0d, 0xe1, 0xaf, 0x83, 0x08}}};
  Entry entries[2] = {};
  entries[0].object = {0x12345678, 0x9abc, 0xdef0, 0x81, 0x02, {1, 2, 3, 4, 5, 6}};
  entries[0].tower = &towers[0];
  strcpy(entries[0].annotation, "first server");
  entries[1].object = {0x0badcafe, 0x0102, 0x0304, 0x85, 0x06, {7, 8, 9, 10, 11, 12}};
  entries[1].tower = &towers[1];
  strcpy(entries[1].annotation, "");
  unsigned32 count = 2, replace = 1;
  pointer_t params[5] = {nullptr, nullptr, &count, entries, &replace};

  Ndr want;
  want.u32(2).u32(2);
  put_entry_data(want, entries[0], 1);
  put_entry_data(want, entries[1], 2);
  put_tower(want, towers[0]);
  put_tower(want, towers[1]);
  want.u32(1);

  for (bool big : {false, true}) {
    SCOPED_TRACE(big ? "big-endian vector" : "little-endian vector");
    TypeVector tv(big);
    ndrtest::Run run(build(tv), kOffsets, params);
    rpc__stub_node_table_init(&run.state.node_table, &run.state.mem);
    EXPECT_EQ(run.marshall(3, 232), want.bytes());
  }
}

TEST_F(EptInsert, TheServerReadsTwoEntriesBackFromEitherByteOrder) {
  rpc__stub_init_once();
  Tower towers[2] = {{5, {0x01, 0x00, 0x0d, 0x04, 0x00}}, {3, {0x05, 0x00, 0x13}}};
  Entry entries[2] = {};
  entries[0].object = {0x12345678, 0x9abc, 0xdef0, 0x81, 0x02, {1, 2, 3, 4, 5, 6}};
  entries[0].tower = &towers[0];
  strcpy(entries[0].annotation, "first server");
  entries[1].object = {0x0badcafe, 0x0102, 0x0304, 0x85, 0x06, {7, 8, 9, 10, 11, 12}};
  entries[1].tower = &towers[0];  // both name one tower: one node, sent once
  for (bool big : {false, true}) {
    SCOPED_TRACE(big ? "big-endian sender" : "little-endian sender");
    Ndr stream(big);
    stream.u32(2).u32(2);
    put_entry_data(stream, entries[0], 1);
    put_entry_data(stream, entries[1], 1);
    put_tower(stream, towers[0]);
    stream.u32(0);
    TypeVector tv;
    const unsigned8 *v = build(tv);
    unsigned32 count = 0, replace = 9;
    pointer_t params[5] = {nullptr, nullptr, &count, nullptr, &replace};
    ndrtest::Unmarshall run(v, kOffsets, params, stream.bytes(), 1, {static_cast<unsigned8>(big ? 0 : 1), 0, 0, 0});
    ASSERT_EQ(run.run(3, 232), 0u);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(replace, 0u);
    const Entry *got = static_cast<const Entry *>(params[3]);
    ASSERT_NE(got, nullptr);
    for (int i = 0; i < 2; i++) {
      EXPECT_EQ(memcmp(&got[i].object, &entries[i].object, sizeof(uuid_t)), 0) << i;
      EXPECT_STREQ(got[i].annotation, entries[i].annotation) << i;
    }
    ASSERT_NE(got[0].tower, nullptr);
    EXPECT_EQ(got[1].tower, got[0].tower);
    EXPECT_EQ(got[0].tower->length, 5u);
    EXPECT_EQ(memcmp(got[0].tower->octets, towers[0].octets, 5), 0);
    EXPECT_EQ(run.finish(), 0);
  }
}

}  // namespace
