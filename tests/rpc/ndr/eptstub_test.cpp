// The endpoint-map client stubs against a mapper written here: server
// stubs on the interface's own type vector in server mode, a database of
// entries, lookup positions kept as context handles. The type vector as
// the builder describes it; request and reply bytes of the insert; lookup
// and map in batches; towers that outlive the stub; failures.
#include <string.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "rpc/comep.h"
#include "rpc/commgmt.h"
#include "rpc/rpcstr.h"
#include "rpc/ctxcallee.h"
#include "rpc/ndr/eptstub.h"
#include "rpc/ndr/stubflow.h"
#include "rpc/ndr/stubmem.h"
#include "tests/rpc/ndr/ndr_fixture.h"
#include "tests/rpc/ndr/stub_fixture.h"
#include "tests/rpc/ndr/tv_check.h"
#include "tests/rpc/cn/cn_fixture.h"
#include "rpc/cn/cnnet.h"
#include "rpc/comnet.h"
#include "rpc/ndr/mgmtstub.h"

namespace {

using ndrtest::Ndr;
using ndrtest::raised_by;
using ndrtest::TypeVector;
using stubtest::served;
namespace loop = fakeprot::loopback;

TEST(EptTypeVector, AsTheBuilderDescribesIt) {
  TypeVector tv;
  tvcheck::rows(tv, {{0, 6, 3, 232, 1, 268},
                     {0, 5, 2, 276, 1, 304},
                     {2, 11, 7, 312, 4, 396},
                     {2, 9, 5, 440, 4, 508},
                     {0, 4, 1, 552, 2, 552},
                     {2, 4, 0, ~0u, 2, 568},
                     {0, 6, 3, 592, 1, 268}});
  auto entries = [&tv] { tv.word(3).byte(28).entry(22, 0x0b, {0x27f, 0x27f}).byte(254); };
  auto full = [&tv](unsigned32 slot, unsigned32 pointee) { tv.word(slot).entry(29, 0, {pointee}).byte(254); };
  auto out = [&tv](unsigned32 slot, unsigned8 code) { tv.word(slot).bytes({28, code, 254}); };
  tv.word(2).bytes({13, 254});
  entries();
  tv.word(4).bytes({13, 254});
  out(5, 50);
  tv.word(2).bytes({13, 254});
  entries();
  out(4, 50);
  tv.word(2).bytes({13, 254});
  full(3, 664);
  full(4, 672);
  tv.word(5).bytes({13, 254});
  out(6, 43);
  tv.word(7).bytes({13, 254}).word(9).bytes({28, 36}).entry(23, 0x0b, {735, 735}).byte(254);
  out(6, 43);
  out(8, 13);
  tv.word(9).byte(28).entry(23, 0x0b, {735, 735}).byte(254);
  out(10, 50);
  full(2, 664);
  full(3, 0x42d);
  out(4, 43);
  tv.word(5).bytes({13, 254}).word(7).bytes({28, 36}).entry(23, 8, {779, 779}).byte(254);
  out(4, 43);
  out(6, 13);
  tv.word(7).byte(28).entry(23, 8, {779, 779}).byte(254);
  out(8, 50);
  out(2, 43);
  out(3, 50);
  tv.word(2).byte(28).entry(15, 0, {680}).byte(254);
  out(3, 50);
  tv.word(2).bytes({13, 254});
  full(3, 664);
  full(4, 0x42d);
  tv.at(0x27f);
  EXPECT_EQ(tv.array_def(1), 0x27fu);
  tv.desc(0, 0, 0).desc(3, 13, 2).entry(15, 0x0b, {0x3e4});
  tv.entry(15, 0, {680}).entry(15, 0, {704});
  tv.word(10).bytes({13, 12, 12, 11, 11}).entry(20, 0, {0x45f, 0x45f}).byte(254);
  tv.at(704).word(1).bytes({39, 18, 13, 12, 12, 11, 11}).entry(20, 0, {0x45f, 0x45f}).bytes({19, 12, 12, 254});
  EXPECT_EQ(tv.array_def(1), 735u);
  tv.desc(0, 0, 0).desc(3, 13, 7).desc(0, 0, 0).desc(3, 13, 8).entry(15, 0x0b, {0x3e4});
  EXPECT_EQ(tv.array_def(1), 779u);
  tv.desc(0, 0, 0).desc(3, 13, 5).desc(0, 0, 0).desc(3, 13, 6).byte(29).entry(16, 0, {0x480});
  // From here as the insert operation's description places them.
  tv.at(0x3e4).word(17).bytes({39, 39, 18, 13, 12, 12, 11, 11}).entry(20, 0, {0x45f, 0x45f}).byte(19);
  tv.byte(29).byte(0x12).word(0x42d).byte(33).entry(21, 1, {0x413, 0x413}).byte(254);
  tv.at(0x413).byte(1).bounds(0, 63).desc(0, 0, 0).desc(4, 1, 0).byte(3);
  tv.at(0x42d).entry(16, 0, {0x480});
  tv.at(0x45f).byte(1).bounds(0, 5).byte(2);
  tv.at(0x480).word(26).word(0x4a3).bytes({13}).entry(22, 0, {0x4a3, 0x4a3}).byte(254);
  tv.at(0x4a3).byte(1).desc(0, 0, 0).desc(3, 13, 1).byte(2);
  tvcheck::expect_same(ept_v3_0_type_vector, ept_v3_0_type_vector_size, ept_v3_0_c_ifspec, tv);
  EXPECT_EQ(sizeof(ept_entry_t), 88u);
  EXPECT_EQ(offsetof(ept_entry_t, tower), 16u);
  EXPECT_EQ(offsetof(ept_entry_t, annotation), 24u);
}

// ---- The test mapper ----

struct Element {
  uuid_t object;
  std::vector<unsigned8> tower;
  std::string annotation;
};
struct Database {
  std::mutex m;
  std::vector<Element> elements;
  std::vector<unsigned32> replace_flags;
  std::vector<unsigned32> map_rooms;  // the room of every map asked
  int inserts = 0, deletes = 0, handle_frees = 0, mgmt_deletes = 0;
  int fail_insert = -1, fail_delete = -1;  // this call (counted from 0) fails
  unsigned32 answer_status = 0;  // what every operation answers
  bool endless = false;  // every map answers with a lookup handle
  std::function<void()> in_map;  // run by every map before it answers
};
Database db;

void reset_db() {
  std::lock_guard<std::mutex> lock(db.m);
  db.elements.clear();
  db.replace_flags.clear();
  db.map_rooms.clear();
  db.inserts = db.deletes = db.handle_frees = db.mgmt_deletes = 0;
  db.fail_insert = db.fail_delete = -1;
  db.answer_status = 0;
  db.endless = false;
  db.in_map = nullptr;
}

template <typename T>
T &at(pointer_t *p, unsigned32 i) {
  return *static_cast<T *>(p[i]);
}

twr_p_t make_tower(const std::vector<unsigned8> &octets) {
  auto *t = static_cast<twr_p_t>(rpc__stub_allocate(static_cast<unsigned32>(4 + octets.size())));
  t->tower_length = static_cast<unsigned32>(octets.size());
  memcpy(t->tower_octet_string, octets.data(), octets.size());
  return t;
}

// A position: the index of the next element, kept by the mapper as the
// context behind the client's lookup handle.
size_t take_position(pointer_t *ctx) {
  size_t from = *ctx ? *static_cast<size_t *>(*ctx) : 0;
  delete static_cast<size_t *>(*ctx);
  *ctx = nullptr;
  return from;
}
void drop_position(pointer_t ctx) { delete static_cast<size_t *>(ctx); }
// The server stub's slot of a context handle: the user context, then its
// wire form, which the store fills from it.
void keep_position(rpc_binding_handle_t b, pointer_t *p, unsigned32 slot, size_t next, size_t total) {
  pointer_t *ctx = &at<pointer_t>(p, slot);
  if (next < total) *ctx = new size_t(next);
  auto *wire = reinterpret_cast<ndr_context_handle *>(static_cast<unsigned8 *>(p[slot]) + sizeof(pointer_t));
  unsigned32 st;
  rpc__ctx_callee_to_wire(*ctx, wire, b, drop_position, 1, &st);
}

void do_insert(rpc_mgr_epv_t, rpc_binding_handle_t, pointer_t *p) {
  std::lock_guard<std::mutex> lock(db.m);
  if (db.inserts++ == db.fail_insert) {
    at<unsigned32>(p, 5) = 0x16c9a0d7u;
    return;
  }
  const auto *e = static_cast<const ept_entry_t *>(p[3]);
  for (unsigned32 i = 0; i < at<unsigned32>(p, 2); i++) {
    Element el{e[i].object, {}, reinterpret_cast<const char *>(e[i].annotation)};
    if (e[i].tower) el.tower.assign(e[i].tower->tower_octet_string, e[i].tower->tower_octet_string + e[i].tower->tower_length);
    db.elements.push_back(el);
  }
  db.replace_flags.push_back(at<unsigned32>(p, 4));
  at<unsigned32>(p, 5) = db.answer_status;
}
void do_lookup(rpc_mgr_epv_t, rpc_binding_handle_t b, pointer_t *p) {
  std::lock_guard<std::mutex> lock(db.m);
  size_t from = take_position(&at<pointer_t>(p, 6));
  const unsigned32 max = at<unsigned32>(p, 7);
  auto *out = static_cast<ept_entry_t *>(p[9]);
  unsigned32 n = 0;
  for (; n < max && from + n < db.elements.size(); n++) {
    const Element &el = db.elements[from + n];
    out[n].object = el.object;
    out[n].tower = make_tower(el.tower);
    snprintf(reinterpret_cast<char *>(out[n].annotation), sizeof out[n].annotation, "%s", el.annotation.c_str());
  }
  keep_position(b, p, 6, from + n, db.elements.size());
  at<unsigned32>(p, 8) = n;
  at<unsigned32>(p, 10) = n ? db.answer_status : 0x16c9a0d6u;
}
void do_map(rpc_mgr_epv_t, rpc_binding_handle_t b, pointer_t *p) {
  if (db.in_map) db.in_map();
  std::lock_guard<std::mutex> lock(db.m);
  size_t from = take_position(&at<pointer_t>(p, 4));
  const unsigned32 max = at<unsigned32>(p, 5);
  db.map_rooms.push_back(max);
  auto *out = static_cast<twr_p_t *>(p[7]);
  unsigned32 n = 0;
  for (; n < max && from + n < db.elements.size(); n++) out[n] = make_tower(db.elements[from + n].tower);
  keep_position(b, p, 4, db.endless ? from : from + n, db.endless ? from + 1 : db.elements.size());
  at<unsigned32>(p, 6) = n;
  at<unsigned32>(p, 8) = n ? db.answer_status : 0x16c9a0d6u;
}
void do_handle_free(rpc_mgr_epv_t, rpc_binding_handle_t b, pointer_t *p) {
  {
    std::lock_guard<std::mutex> lock(db.m);
    db.handle_frees++;
  }
  take_position(&at<pointer_t>(p, 2));
  keep_position(b, p, 2, 0, 0);
  at<unsigned32>(p, 3) = 0;
}
void do_inq_object(rpc_mgr_epv_t, rpc_binding_handle_t, pointer_t *p) {
  at<uuid_t>(p, 2) = {0x0e0e0e0e, 0x0f0f, 0x1010, 0x11, 0x12, {1, 2, 3, 4, 5, 6}};
  at<unsigned32>(p, 3) = 0;
}
void do_delete(rpc_mgr_epv_t, rpc_binding_handle_t, pointer_t *p) {
  std::lock_guard<std::mutex> lock(db.m);
  at<unsigned32>(p, 4) = db.deletes++ == db.fail_delete ? 0x16c9a0d6u : db.answer_status;
}
void do_mgmt_delete(rpc_mgr_epv_t, rpc_binding_handle_t, pointer_t *p) {
  std::lock_guard<std::mutex> lock(db.m);
  db.mgmt_deletes++;
  at<unsigned32>(p, 5) = db.answer_status;
}

rpc_stub_server_op_t server_op(unsigned32 opnum, rpc_stub_manager_call_t call) {
  unsigned32 row[6];
  memcpy(row, ept_v3_0_type_vector + 64 + 24 * opnum, sizeof row);
  return {ept_v3_0_type_vector, ept_v3_0_offset_vector, nullptr, opnum, row[2], row[3], row[4], row[5], 1, call};
}
const rpc_stub_server_op_t kMapper[7] = {server_op(0, do_insert), server_op(1, do_delete), server_op(2, do_lookup),
                                         server_op(3, do_map),    server_op(4, do_handle_free),
                                         server_op(5, do_inq_object), server_op(6, do_mgmt_delete)};
#define MAPPER_STUB(n)                                                                                        \
  void mapper_stub_##n(rpc_binding_handle_t b, rpc_call_handle_t c, rpc_iovector_elt_t *e, pointer_t d,      \
                       rpc_transfer_syntax_p_t, rpc_mgr_epv_t m, unsigned32 *s) {                             \
    rpc__stub_server_call(&kMapper[n], b, c, e, d, m, s);                                                     \
  }
MAPPER_STUB(0)
MAPPER_STUB(1)
MAPPER_STUB(2)
MAPPER_STUB(3)
MAPPER_STUB(4)
MAPPER_STUB(5)
MAPPER_STUB(6)
const rpc_v2_server_stub_proc_t kMapperEpv[7] = {mapper_stub_0, mapper_stub_1, mapper_stub_2, mapper_stub_3,
                                                 mapper_stub_4, mapper_stub_5, mapper_stub_6};

// The client's towers: malloc'd, so they outlive the stub's memory.
std::vector<pointer_t> client_blocks;
pointer_t client_alloc(size_t n) {
  pointer_t p = malloc(n);
  client_blocks.push_back(p);
  return p;
}
void client_free(pointer_t p) { free(p); }

class Ept : public stubtest::StubCall {
 protected:
  void SetUp() override {
    StubCall::SetUp();
    served.server_epv = kMapperEpv;
    reset_db();
    unsigned32 st;
    rpc__stub_set_client_alloc_free_status(client_alloc, client_free, &st);
  }
  void TearDown() override {
    for (pointer_t p : client_blocks) free(p);
    client_blocks.clear();
    StubCall::TearDown();
  }
  void fill(size_t n) {
    std::lock_guard<std::mutex> lock(db.m);
    for (size_t i = 0; i < n; i++) {
      uuid_t object = {static_cast<unsigned32>(i), 0, 0, 0, 0, {0, 0, 0, 0, 0, 0}};
      db.elements.push_back({object, {static_cast<unsigned8>(i), 0xaa, 0xbb}, "element"});
    }
  }
};

struct Tower {
  unsigned32 length;
  unsigned8 octets[8];
};

TEST_F(Ept, InsertSendsTheEntryAndItsTower) {
  Tower tower = {5, {0x01, 0x00, 0x0d, 0x04, 0x00}};
  ept_entry_t entry = {};
  entry.object = {0x12345678, 0x9abc, 0xdef0, 0x81, 0x02, {1, 2, 3, 4, 5, 6}};
  entry.tower = reinterpret_cast<twr_p_t>(&tower);
  strcpy(reinterpret_cast<char *>(entry.annotation), "first server");
  unsigned32 st = 99;
  ept_insert(binding, 1, &entry, 1, &st);
  EXPECT_EQ(st, 0u);
  EXPECT_EQ(served.options, 0u);
  Ndr want;
  want.u32(1).u32(1).u32(0x12345678).u16(0x9abc).u16(0xdef0).u8(0x81).u8(0x02).raw(entry.object.node, 6);
  want.u32(1).u32(0).u32(13).text("first server");
  want.u32(5).u32(5).raw(tower.octets, 5).u32(1);
  EXPECT_EQ(loop::record.request, want.bytes());
  EXPECT_EQ(reply(), Ndr().u32(0).bytes());
  ASSERT_EQ(db.elements.size(), 1u);
  EXPECT_EQ(db.elements[0].annotation, "first server");
  EXPECT_EQ(db.elements[0].tower, (std::vector<unsigned8>{0x01, 0x00, 0x0d, 0x04, 0x00}));
  EXPECT_EQ(db.replace_flags, (std::vector<unsigned32>{1}));
}

// Delete, map and management delete as the layouts put them: full
// pointers by their node numbers from 1 with the pointee right behind,
// the tower's conformance before its length, a lookup position of 20
// bytes, nothing of the map's output array.
TEST_F(Ept, DeleteMapAndManagementDeleteRequestsByteForByte) {
  Tower tower = {5, {0x01, 0x00, 0x0d, 0x04, 0x00}};
  const uuid_t object = {0x12345678, 0x9abc, 0xdef0, 0x81, 0x02, {1, 2, 3, 4, 5, 6}};
  auto put_object = [&object](Ndr &n) -> Ndr & {
    return n.u32(object.time_low).u16(object.time_mid).u16(object.time_hi_and_version)
        .u8(object.clock_seq_hi_and_reserved).u8(object.clock_seq_low).raw(object.node, 6);
  };
  auto put_tower = [&tower](Ndr &n) -> Ndr & { return n.u32(5).u32(5).raw(tower.octets, 5); };
  unsigned32 st = 99;

  ept_entry_t entry = {};
  entry.object = object;
  entry.tower = reinterpret_cast<twr_p_t>(&tower);
  strcpy(reinterpret_cast<char *>(entry.annotation), "svc");
  ept_delete(binding, 1, &entry, &st);
  EXPECT_EQ(st, 0u);
  Ndr del;
  put_object(del.u32(1).u32(1)).u32(1).u32(0).u32(4).text("svc");
  put_tower(del);
  EXPECT_EQ(loop::record.request, del.bytes());

  uuid_t obj = object;
  ept_lookup_handle_t handle = nullptr;
  twr_p_t towers[15] = {};
  unsigned32 n = 0;
  ept_map(binding, &obj, reinterpret_cast<twr_p_t>(&tower), &handle, 15, &n, towers, &st);
  EXPECT_EQ(st, ept_s_not_registered);
  Ndr map;
  put_object(map.u32(1)).u32(2);
  put_tower(map);
  for (int i = 0; i < 5; i++) map.u32(0);  // no position
  EXPECT_EQ(loop::record.request, map.u32(15).bytes());

  ept_mgmt_delete(binding, TRUE, &obj, reinterpret_cast<twr_p_t>(&tower), &st);
  EXPECT_EQ(st, 0u);
  Ndr mdel;
  put_object(mdel.u32(1).u32(1)).u32(2);
  put_tower(mdel);
  EXPECT_EQ(loop::record.request, mdel.bytes());
  // Without an object: a null pointer, the tower's node still 1 after it.
  ept_mgmt_delete(binding, FALSE, nullptr, reinterpret_cast<twr_p_t>(&tower), &st);
  Ndr mdel0;
  put_tower(mdel0.u32(0).u32(0).u32(1));
  EXPECT_EQ(loop::record.request, mdel0.bytes());
}

TEST_F(Ept, LookupInBatchesThenNothingFound) {
  ept_lookup_handle_t handle = nullptr;
  ept_entry_t entries[15];
  unsigned32 n = 0, st = 0;
  ept_lookup(binding, 0, nullptr, nullptr, 1, &handle, 15, &n, entries, &st);
  EXPECT_EQ(st, 0x16c9a0d6u);
  EXPECT_EQ(served.options, 2u);
  // The request ends with the maximum: nothing of the output array goes out.
  Ndr request;
  request.u32(0).u32(0).u32(0).u32(1);
  for (int i = 0; i < 5; i++) request.u32(0);  // no position yet
  EXPECT_EQ(loop::record.request, request.u32(15).bytes());

  fill(40);
  std::vector<unsigned32> counts;
  do {
    ept_lookup(binding, 0, nullptr, nullptr, 1, &handle, 15, &n, entries, &st);
    ASSERT_EQ(st, 0u);
    EXPECT_EQ(entries[0].object.time_low, 15u * static_cast<unsigned32>(counts.size()));
    counts.push_back(n);
    ASSERT_NE(entries[0].tower, nullptr);
    EXPECT_EQ(entries[0].tower->tower_length, 3u);
    EXPECT_STREQ(reinterpret_cast<char *>(entries[n - 1].annotation), "element");
  } while (handle && counts.size() < 5);
  EXPECT_EQ(counts, (std::vector<unsigned32>{15, 15, 10}));
}

TEST_F(Ept, MapTowersOutliveTheStubAndThePositionIsFreed) {
  fill(20);
  ept_lookup_handle_t handle = nullptr;
  twr_p_t towers[15] = {};
  unsigned32 n = 0, st = 1;
  Tower wanted = {3, {9, 9, 9}};
  ept_map(binding, nullptr, reinterpret_cast<twr_p_t>(&wanted), &handle, 15, &n, towers, &st);
  ASSERT_EQ(st, 0u);
  ASSERT_EQ(n, 15u);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(towers[14]->tower_octet_string[0], 14);  // from the caller's allocator, still valid
  ept_lookup_handle_free(binding, &handle, &st);
  EXPECT_EQ(st, 0u);
  EXPECT_EQ(handle, nullptr);
  uuid_t object = {};
  ept_inq_object(binding, &object, &st);
  EXPECT_EQ(object.time_low, 0x0e0e0e0eu);
  EXPECT_TRUE(loop::record.request.empty());  // nothing marshalled
}

TEST_F(Ept, ACommunicationsFailureIsRaisedByMapOnly) {
  loop::options.transceive_failure = fakeprot::kCommFailure;
  ept_lookup_handle_t handle = nullptr;
  unsigned32 n = 0, st = 0;
  ept_entry_t entries[1];
  ept_lookup(binding, 0, nullptr, nullptr, 1, &handle, 1, &n, entries, &st);
  EXPECT_EQ(st, fakeprot::kCommFailure);
  twr_p_t towers[1];
  rpc_binding_handle_t b = binding;
  EXPECT_EQ(raised_by([&] { ept_map(b, nullptr, nullptr, &handle, 1, &n, towers, &st); }), fakeprot::kCommFailure);
}

// ---- Registration and resolution through the mapper ----

rpc_syntax_id_t three_syntaxes[3] = {
    {{0x8a885d04, 0x1ceb, 0x11c9, 0x9f, 0xe8, {0x08, 0x00, 0x2b, 0x10, 0x48, 0x60}}, 2},
    {{0x11111111, 0x2222, 0x3333, 0x44, 0x55, {6, 6, 6, 6, 6, 6}}, 1},
    {{0x77777777, 0x8888, 0x9999, 0xaa, 0xbb, {0xc, 0xc, 0xc, 0xc, 0xc, 0xc}}, 1}};
rpc_if_rep_t served_if = {1, 1, 1, {0x5e5e5e5e, 1, 2, 3, 4, {5, 6, 7, 8, 9, 10}}, 2, {}, {3, three_syntaxes},
                          nullptr, nullptr};

class EpClient : public Ept {
 protected:
  void SetUp() override {
    Ept::SetUp();
    for (auto &b : bindings) b = bind("ncadg_ip_udp:127.0.0.1[7777]");
    vec_room = static_cast<rpc_binding_vector_t *>(malloc(sizeof(rpc_binding_vector_t) + sizeof(bindings[0])));
    vec_room->count = 2;
    vec_room->binding_h[0] = bindings[0];
    vec_room->binding_h[1] = bindings[1];
  }
  void TearDown() override {
    unsigned32 st;
    for (auto &b : bindings) rpc_binding_free(&b, &st);
    free(vec_room);
    Ept::TearDown();
  }
  static rpc_binding_handle_t bind(const char *text) {
    rpc_binding_handle_t b = nullptr;
    unsigned32 st;
    rpc_binding_from_string_binding(reinterpret_cast<const unsigned char *>(text), &b, &st);
    EXPECT_EQ(st, rpc_s_ok);
    return b;
  }
  rpc_binding_handle_t bindings[2] = {};
  rpc_binding_vector_t *vec_room = nullptr;
};

TEST_F(EpClient, RegisteringTwoBindingsOfThreeTowersInsertsSixNilElements) {
  unsigned32 st;
  rpc_ep_register(&served_if, vec_room, nullptr, reinterpret_cast<unsigned_char_p_t>(const_cast<char *>("svc")), &st);
  ASSERT_EQ(st, rpc_s_ok);
  ASSERT_EQ(db.elements.size(), 6u);
  for (const Element &e : db.elements) {
    EXPECT_EQ(e.object.time_low, 0u);
    EXPECT_EQ(e.annotation, "svc");
  }
  EXPECT_EQ(db.replace_flags, std::vector<unsigned32>(6, 1));
  uuid_t a = {1, 0, 0, 0, 0, {}}, b = {2, 0, 0, 0, 0, {}};
  auto *objects = static_cast<uuid_vector_p_t>(malloc(sizeof(uuid_vector_t) + sizeof(uuid_p_t)));
  objects->count = 2;
  objects->uuid[0] = &a;
  objects->uuid[1] = &b;
  rpc_ep_register_no_replace(&served_if, vec_room, objects, nullptr, &st);
  free(objects);
  ASSERT_EQ(st, rpc_s_ok);
  EXPECT_EQ(db.elements.size(), 18u);
  EXPECT_EQ(db.replace_flags.back(), 0u);
  EXPECT_EQ(db.elements[7].object.time_low, 2u);
}

TEST_F(EpClient, ABindingWithoutEndpointIsRefusedBeforeAnyTraffic) {
  rpc_binding_handle_t bare = bind("ncadg_ip_udp:127.0.0.1");
  vec_room->binding_h[1] = bare;
  unsigned32 st;
  rpc_ep_register(&served_if, vec_room, nullptr, nullptr, &st);
  EXPECT_EQ(st, rpc_s_invalid_binding);
  rpc_ep_unregister(&served_if, vec_room, nullptr, &st);
  EXPECT_EQ(st, rpc_s_invalid_binding);
  EXPECT_EQ(db.inserts + db.deletes, 0);
  rpc_binding_free(&bare, &st);
  rpc_ep_register(nullptr, vec_room, nullptr, nullptr, &st);
  EXPECT_EQ(st, rpc_s_no_interfaces);
  vec_room->count = 0;
  rpc_ep_register(&served_if, vec_room, nullptr, nullptr, &st);
  EXPECT_EQ(st, rpc_s_no_bindings);
}

// A failed insert takes back what this registration inserted before it:
// the earlier bindings whole, and the failing binding's elements when it
// had got past its first tower.
TEST_F(EpClient, EveryRollBackPosition) {
  const int deletes_after_failing_insert[6] = {0, 3, 3, 3, 6, 6};
  for (int n = 0; n < 6; n++) {
    SCOPED_TRACE(n);
    {
      std::lock_guard<std::mutex> lock(db.m);
      db.inserts = db.deletes = 0;
      db.fail_insert = n;
    }
    unsigned32 st;
    rpc_ep_register(&served_if, vec_room, nullptr, nullptr, &st);
    EXPECT_EQ(st, 0x16c9a0d7u);
    EXPECT_EQ(db.inserts, n + 1);
    EXPECT_EQ(db.deletes, deletes_after_failing_insert[n]);
  }
}

TEST_F(EpClient, UnregisteringGoesOnPastAFailureAndReturnsTheFirst) {
  db.fail_delete = 1;
  unsigned32 st;
  rpc_ep_unregister(&served_if, vec_room, nullptr, &st);
  EXPECT_EQ(st, 0x16c9a0d6u);
  EXPECT_EQ(db.deletes, 6);
}

TEST_F(EpClient, AWellKnownEndpointNeedsNoMapper) {
  rpc_binding_handle_t b = bind("ncadg_ip_udp:127.0.0.1");
  unsigned32 st;
  rpc_ep_resolve_binding(b, ept_v3_0_c_ifspec, &st);
  ASSERT_EQ(st, rpc_s_ok);
  EXPECT_TRUE(b->addr_has_endpoint);
  unsigned_char_p_t text = nullptr;
  rpc_binding_to_string_binding(b, &text, &st);
  EXPECT_STREQ(reinterpret_cast<char *>(text), "ncadg_ip_udp:127.0.0.1[135]");
  rpc_string_free(&text, &st);
  EXPECT_TRUE(db.map_rooms.empty());
  rpc_binding_free(&b, &st);
}

TEST_F(EpClient, ResolutionOverSeveralRoundsRestoresTheBinding) {
  unsigned32 st;
  for (int i = 0; i < 7; i++) rpc_ep_register(&served_if, vec_room, nullptr, nullptr, &st);
  ASSERT_EQ(db.elements.size(), 42u);
  rpc_binding_handle_t b = bind("ncadg_ip_udp:127.0.0.1");
  const uuid_t object = {0xabcdef01, 2, 3, 0x84, 5, {6, 7, 8, 9, 10, 11}};
  rpc_binding_set_object(b, &object, &st);
  rpc_mgmt_set_com_timeout(b, 9, &st);
  rpc_ep_resolve_binding(b, &served_if, &st);
  ASSERT_EQ(st, rpc_s_ok);
  EXPECT_EQ(db.map_rooms, (std::vector<unsigned32>{15, 30, 45}));
  unsigned_char_p_t text = nullptr;
  rpc_binding_to_string_binding(b, &text, &st);
  EXPECT_STREQ(reinterpret_cast<char *>(text), "abcdef01-0002-0003-8405-060708090a0b@ncadg_ip_udp:127.0.0.1[7777]");
  rpc_string_free(&text, &st);
  EXPECT_EQ(b->timeout, 9u);

  // Nothing registered: no endpoint afterwards, and the rest as it was.
  rpc_binding_handle_t none = bind("ncadg_ip_udp:127.0.0.1");
  rpc_binding_set_object(none, &object, &st);
  {
    std::lock_guard<std::mutex> lock(db.m);
    db.elements.clear();
  }
  rpc_ep_resolve_binding(none, &served_if, &st);
  EXPECT_EQ(st, ept_s_not_registered);
  EXPECT_FALSE(none->addr_has_endpoint);
  EXPECT_EQ(memcmp(&none->obj, &object, sizeof object), 0);
  EXPECT_EQ(none->timeout, 5u);

  // A mapper answering status 0 with no tower is "nothing found", not a
  // tower picked out of none.
  Ndr empty;
  for (int i = 0; i < 5; i++) empty.u32(0);  // no position
  loop::options.answer = empty.u32(0).u32(15).u32(0).u32(0).u32(0).bytes();
  rpc_ep_resolve_binding(none, &served_if, &st);
  EXPECT_EQ(st, ept_s_not_registered);
  // A communications failure during the map is the mapper exception.
  loop::options.answer.clear();
  loop::options.transceive_failure = fakeprot::kCommFailure;
  rpc_ep_resolve_binding(none, &served_if, &st);
  EXPECT_EQ(st, rpc_s_ep_map_failed);
  EXPECT_EQ(memcmp(&none->obj, &object, sizeof object), 0);
  rpc_binding_free(&none, &st);
  rpc_binding_free(&b, &st);
}

// A mapper that always has more to give is asked eight rounds at most; the
// endpoint comes from its last answer and every lookup position it handed
// out is given back.
TEST_F(EpClient, AMapperThatAlwaysHasMoreGetsEightRounds) {
  unsigned32 st;
  rpc_ep_register(&served_if, vec_room, nullptr, nullptr, &st);
  ASSERT_EQ(st, rpc_s_ok);
  db.endless = true;
  rpc_binding_handle_t b = bind("ncadg_ip_udp:127.0.0.1");
  rpc_ep_resolve_binding(b, &served_if, &st);
  EXPECT_EQ(st, rpc_s_ok);
  EXPECT_EQ(db.map_rooms, (std::vector<unsigned32>{15, 30, 45, 60, 75, 90, 105, 120}));
  EXPECT_EQ(db.handle_frees, 8);
  unsigned_char_p_t text = nullptr;
  rpc_binding_to_string_binding(b, &text, &st);
  EXPECT_STREQ(reinterpret_cast<char *>(text), "ncadg_ip_udp:127.0.0.1[7777]");
  rpc_string_free(&text, &st);
  rpc_binding_free(&b, &st);
}

TEST_F(EpClient, AnInquiryOfThreeBatchesYields45ElementsThenNoMore) {
  unsigned32 st;
  rpc_tower_vector_p_t towers = nullptr;
  rpc_tower_vector_from_binding(&served_if, bindings[0], &towers, &st);
  ASSERT_EQ(st, rpc_s_ok);
  {
    std::lock_guard<std::mutex> lock(db.m);
    const twr_p_t t = towers->tower[0];
    for (unsigned32 i = 0; i < 45; i++)
      db.elements.push_back({{i, 0, 0, 0x80, 0, {}},
                             std::vector<unsigned8>(t->tower_octet_string, t->tower_octet_string + t->tower_length),
                             "elt"});
  }
  rpc_tower_vector_free(&towers, &st);
  rpc_ep_inq_handle_t ctx = nullptr;
  rpc_mgmt_ep_elt_inq_begin(bindings[0], rpc_c_ep_all_elts, nullptr, 0, nullptr, &ctx, &st);
  ASSERT_EQ(st, rpc_s_ok);
  unsigned32 seen = 0;
  for (;;) {
    rpc_binding_handle_t b = nullptr;
    rpc_if_id_t id;
    uuid_t object;
    unsigned_char_p_t annotation = nullptr;
    rpc_mgmt_ep_elt_inq_next(ctx, &b, &id, &object, &annotation, &st);
    if (st != rpc_s_ok) break;
    EXPECT_EQ(object.time_low, seen);
    EXPECT_EQ(memcmp(&id.uuid, &served_if.id, sizeof(uuid_t)), 0);
    EXPECT_STREQ(reinterpret_cast<char *>(annotation), "elt");
    rpc_string_free(&annotation, &st);
    rpc_binding_free(&b, &st);
    seen++;
  }
  EXPECT_EQ(st, rpc_s_no_more_elements);
  EXPECT_EQ(seen, 45u);
  rpc_mgmt_ep_elt_inq_done(&ctx, &st);
  EXPECT_EQ(st, rpc_s_ok);
  EXPECT_EQ(ctx, nullptr);

  rpc_binding_handle_t b = nullptr;
  rpc_mgmt_ep_elt_inq_next(nullptr, &b, nullptr, nullptr, nullptr, &st);
  EXPECT_EQ(st, rpc_s_invalid_inquiry_context);
  rpc_mgmt_ep_elt_inq_begin(bindings[0], 4, nullptr, 0, nullptr, &ctx, &st);
  EXPECT_EQ(st, rpc_s_invalid_inquiry_type);
  rpc_if_id_t id = {};
  rpc_mgmt_ep_elt_inq_begin(bindings[0], rpc_c_ep_match_by_if, &id, 6, nullptr, &ctx, &st);
  EXPECT_EQ(st, rpc_s_invalid_vers_option);
  EXPECT_EQ(ctx, nullptr);

  // An inquiry left open gives its lookup position back when it is done.
  rpc_mgmt_ep_elt_inq_begin(bindings[0], rpc_c_ep_all_elts, nullptr, 0, nullptr, &ctx, &st);
  ASSERT_EQ(st, rpc_s_ok);
  rpc_mgmt_ep_elt_inq_next(ctx, &b, nullptr, nullptr, nullptr, &st);
  ASSERT_EQ(st, rpc_s_ok);
  rpc_binding_free(&b, &st);
  rpc_mgmt_ep_elt_inq_done(&ctx, &st);
  EXPECT_EQ(st, rpc_s_ok);

  rpc_mgmt_ep_unregister(bindings[0], &id, bindings[1], nullptr, &st);
  EXPECT_EQ(st, rpc_s_ok);
  rpc_mgmt_ep_unregister(bindings[0], nullptr, bindings[1], nullptr, &st);
  EXPECT_EQ(st, rpc_s_no_interfaces);
}

}  // namespace

// ---- Connection calls resolved through the mapper ----
// The test mapper served by this runtime over loopback TCP, on two
// listening sockets: the first stands for the mapper's well-known
// endpoint (pointed at its ephemeral port while a test runs), the second
// is the endpoint the mapper names.

namespace {

pointer_t mapper_mgr[EPT_V3_0_OPCNT] = {};
rpc_if_rep_t mapper_if = {1, EPT_V3_0_OPCNT, 3, {0xe1af8308, 0x5d1f, 0x11c9, 0x91, 0xa4, {0x08, 0x00, 0x2b, 0x14, 0xa0, 0xfa}},
                          2, {0, nullptr}, {1, rpc_g_ndr_syntax_id}, const_cast<rpc_v2_server_stub_proc_t *>(kMapperEpv),
                          mapper_mgr};

// Needs a process of its own (as CTest runs every test): the runtime takes
// its protocol rows at its first start-up, and the connection row must be
// the protocol itself, not the stand-in the loopback tests start it with.
class EpTcp : public cntest::CnTest {
 protected:
  void SetUp() override {
    CnTest::SetUp();
    if (rpc_g_protocol_id[RPC_C_PROTOCOL_ID_NCACN].network_epv != &rpc_g_cn_network_epv)
      GTEST_SKIP() << "the runtime was started with stand-in protocols before this test: "
                      "run it in a process of its own";
    rpc__stub_init_once();
    reset_db();
    unsigned32 st;
    // A server's sockets stay for the life of the process: the ports are
    // those of the two this test's call adds, whatever tests before it in
    // the same process left listening.
    const std::vector<std::string> before = listening_ports();
    rpc_server_use_protseq(reinterpret_cast<const unsigned char *>("ncacn_ip_tcp"), 2 * RPC_C_CN_CALLS_PER_SOCKET,
                           &st);
    ASSERT_EQ(st, rpc_s_ok);
    for (const std::string &port : listening_ports())
      if (std::find(before.begin(), before.end(), port) == before.end()) ports.push_back(port);
    ASSERT_EQ(ports.size(), 2u);
    rpc_server_register_if(&mapper_if, nullptr, nullptr, &st);
    ASSERT_EQ(st, rpc_s_ok);
    // The mapper's well-known endpoint, for this test only.
    mapper_endpoint[0] = {const_cast<unsigned char *>(reinterpret_cast<const unsigned char *>("ncacn_ip_tcp")),
                          reinterpret_cast<unsigned char *>(ports[0].data())};
    saved_endpoints = ept_v3_0_c_ifspec_rep.endpoint_vector;
    ept_v3_0_c_ifspec_rep.endpoint_vector = {1, mapper_endpoint};
    listener = std::thread([this] { rpc_server_listen(4, &listen_status); });
    ASSERT_TRUE(eventually([] { return rpc__server_is_listening() != 0; }));
    served_binding = bind("ncacn_ip_tcp:127.0.0.1[" + ports[1] + "]");
  }
  void TearDown() override {
    if (IsSkipped()) return;
    unsigned32 st;
    if (served_binding) rpc_binding_free(&served_binding, &st);
    rpc__server_stop_listening(&st);
    if (listener.joinable()) listener.join();
    cancel_rpc_thread();
    cancel_timer_thread();
    rpc_server_unregister_if(&mapper_if, nullptr, &st);
    ept_v3_0_c_ifspec_rep.endpoint_vector = saved_endpoints;
  }
  // The ports of the connection protocol's sockets the listener holds.
  static std::vector<std::string> listening_ports() {
    std::vector<std::string> out;
    RPC_MUTEX_LOCK(rpc_g_listener_state.mutex);
    for (unsigned i = 0; i < rpc_g_listener_state.high_water; i++) {
      const rpc_listener_sock_t &s = rpc_g_listener_state.socks[i];
      if (!(s.flags & RPC_C_LSOCK_BUSY) || s.protocol_id != RPC_C_PROTOCOL_ID_NCACN) continue;
      sockaddr_in a = {};
      socklen_t len = sizeof a;
      getsockname(s.desc, reinterpret_cast<sockaddr *>(&a), &len);
      out.push_back(std::to_string(ntohs(a.sin_port)));
    }
    RPC_MUTEX_UNLOCK(rpc_g_listener_state.mutex);
    return out;
  }
  static rpc_binding_handle_t bind(const std::string &text) {
    rpc_binding_handle_t b = nullptr;
    unsigned32 st;
    rpc_binding_from_string_binding(reinterpret_cast<const unsigned char *>(text.c_str()), &b, &st);
    EXPECT_EQ(st, rpc_s_ok) << text;
    return b;
  }
  // A binding to the host alone, with an object (management asks no
  // server through a binding that has neither endpoint nor object).
  static rpc_binding_handle_t partial() {
    rpc_binding_handle_t b = bind(std::string(kObject) + "@ncacn_ip_tcp:127.0.0.1");
    return b;
  }
  static constexpr const char *kObject = "abcdef01-0002-0003-8405-060708090a0b";
  static std::string text_of(rpc_binding_handle_t b) {
    unsigned_char_p_t text = nullptr;
    unsigned32 st;
    rpc_binding_to_string_binding(b, &text, &st);
    std::string out = text ? reinterpret_cast<char *>(text) : "";
    rpc_string_free(&text, &st);
    return out;
  }
  // n elements of the interface naming the second socket.
  void register_served(rpc_if_rep_p_t ifspec, size_t n = 1) {
    rpc_tower_vector_p_t towers = nullptr;
    unsigned32 st;
    rpc_tower_vector_from_binding(ifspec, served_binding, &towers, &st);
    ASSERT_EQ(st, rpc_s_ok);
    std::lock_guard<std::mutex> lock(db.m);
    const twr_p_t t = towers->tower[0];
    for (size_t i = 0; i < n; i++)
      db.elements.push_back({{}, std::vector<unsigned8>(t->tower_octet_string, t->tower_octet_string + t->tower_length),
                             "served"});
    rpc_tower_vector_free(&towers, &st);
  }
  std::vector<std::string> ports;  // the mapper's, then the one it names
  rpc_endpoint_vector_elt_t mapper_endpoint[1] = {};
  rpc_endpoint_vector_t saved_endpoints = {};
  std::thread listener;
  unsigned32 listen_status = 1;
  rpc_binding_handle_t served_binding = nullptr;
};

TEST_F(EpTcp, ACallWithoutEndpointGoesToTheOneTheMapperNames) {
  register_served(mgmt_v1_0_c_ifspec);
  rpc_binding_handle_t b = partial();
  unsigned32 st = 1;
  EXPECT_TRUE(rpc_mgmt_is_server_listening(b, &st));
  EXPECT_EQ(st, rpc_s_ok);
  EXPECT_EQ(text_of(b), std::string(kObject) + "@ncacn_ip_tcp:127.0.0.1[" + ports[1] + "]");
  EXPECT_EQ(db.map_rooms, (std::vector<unsigned32>{15}));
  // Resolved once: the next call asks nobody.
  EXPECT_TRUE(rpc_mgmt_is_server_listening(b, &st));
  EXPECT_EQ(db.map_rooms.size(), 1u);
  rpc_binding_free(&b, &st);
}

TEST_F(EpTcp, NothingRegisteredFailsTheCallWithTheMappersStatus) {
  rpc_binding_handle_t b = partial();
  const std::string before = text_of(b);
  unsigned32 st = 0;
  EXPECT_FALSE(rpc_mgmt_is_server_listening(b, &st));
  EXPECT_EQ(st, ept_s_not_registered);
  EXPECT_FALSE(b->addr_has_endpoint);
  EXPECT_EQ(text_of(b), before);
  EXPECT_EQ(db.map_rooms.size(), 1u);
  rpc_binding_free(&b, &st);
}

TEST_F(EpTcp, ABindingWithAnEndpointNeverAsks) {
  register_served(mgmt_v1_0_c_ifspec);
  unsigned32 st = 1;
  EXPECT_TRUE(rpc_mgmt_is_server_listening(served_binding, &st));
  EXPECT_EQ(st, rpc_s_ok);
  EXPECT_TRUE(db.map_rooms.empty());
}

// A second call on the binding waits while the first resolves it, and
// then goes to the endpoint found; the mapper is asked once, and the
// binding keeps its object throughout.
TEST_F(EpTcp, ASecondCallWaitsForTheFirstsResolution) {
  register_served(mgmt_v1_0_c_ifspec);
  rpc_binding_handle_t b = partial();
  std::atomic<bool> mapping{false}, saw_waiter{false};
  db.in_map = [&] {
    mapping = true;
    saw_waiter = eventually([b] {
      RPC_MUTEX_LOCK(rpc_g_global_mutex);
      const bool two = b->calls_in_progress == 2;
      RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
      return two;
    });
  };
  unsigned32 st_first = 1, st_second = 1;
  std::thread first([&] { rpc_mgmt_is_server_listening(b, &st_first); });
  const bool mapped = eventually([&] { return mapping.load(); });
  if (!mapped) first.join();  // the call ends without the mapper
  ASSERT_TRUE(mapped);
  // Any operation of the served endpoint (the mapper's own inquiry here).
  uuid_t mapper_object = {};
  std::thread second([&] { ept_inq_object(b, &mapper_object, &st_second); });
  first.join();
  second.join();
  EXPECT_TRUE(saw_waiter);
  EXPECT_EQ(st_first, rpc_s_ok);
  EXPECT_EQ(st_second, rpc_s_ok);
  EXPECT_EQ(mapper_object.time_low, 0x0e0e0e0eu);
  EXPECT_EQ(text_of(b), std::string(kObject) + "@ncacn_ip_tcp:127.0.0.1[" + ports[1] + "]");
  EXPECT_EQ(db.map_rooms.size(), 1u);
  unsigned32 st;
  rpc_binding_free(&b, &st);
}

// A null binding is this host's mapper: the first protocol sequence of
// the host (here ncacn_ip_tcp) with no network address, completed by the
// mapper's well-known endpoint.
TEST_F(EpTcp, TheNullBindingInquiresAndDeletesAtThisHostsMapper) {
  register_served(mgmt_v1_0_c_ifspec, 20);
  unsigned32 st;
  rpc_ep_inq_handle_t ctx = nullptr;
  rpc_mgmt_ep_elt_inq_begin(nullptr, rpc_c_ep_all_elts, nullptr, 0, nullptr, &ctx, &st);
  ASSERT_EQ(st, rpc_s_ok);
  int seen = 0;
  for (;;) {
    rpc_binding_handle_t b = nullptr;
    unsigned_char_p_t annotation = nullptr;
    rpc_mgmt_ep_elt_inq_next(ctx, &b, nullptr, nullptr, &annotation, &st);
    if (st != rpc_s_ok) break;
    EXPECT_EQ(text_of(b), "ncacn_ip_tcp:127.0.0.1[" + ports[1] + "]");
    EXPECT_STREQ(reinterpret_cast<char *>(annotation), "served");
    rpc_string_free(&annotation, &st);
    rpc_binding_free(&b, &st);
    seen++;
  }
  EXPECT_EQ(st, rpc_s_no_more_elements);
  EXPECT_EQ(seen, 20);
  rpc_mgmt_ep_elt_inq_done(&ctx, &st);
  EXPECT_EQ(st, rpc_s_ok);

  rpc_if_id_t id = {mgmt_v1_0_c_ifspec->id, 1, 0};
  rpc_mgmt_ep_unregister(nullptr, &id, served_binding, nullptr, &st);
  EXPECT_EQ(st, rpc_s_ok);
  EXPECT_EQ(db.mgmt_deletes, 1);
}

}  // namespace
