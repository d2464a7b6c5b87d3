// Protocol towers: a complete tower byte for byte and read back, the
// protocol sequence of 3-floor towers, compatibility by protocol minor
// version, towers cut short or claiming more than they hold, and the floor
// and reference routines.
#include <string.h>

#include <vector>

#include "fake_protocols.h"
#include "rpc/combind.h"
#include "rpc/cominit.h"
#include "rpc/comnaf.h"
#include "rpc/comtwr.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcstr.h"
#include "rpc/rpcsts.h"
#include "rpc/uuid.h"
#include "rpc_test.h"

// The test program compiles its files in batches, one unit each: this
// file's names stay in a namespace of its own.
namespace comtwr_test {
namespace {

namespace {

using Bytes = std::vector<unsigned8>;

uuid_t parse(const char *text) {
  uuid_t u;
  unsigned32 st;
  uuid_from_string(reinterpret_cast<const unsigned char *>(text), &u, &st);
  EXPECT_EQ(st, uuid_s_ok);
  return u;
}

const char *const kInterface = "4b324fc8-1670-01d3-1278-5a47bf6ee188";
const char *const kNdr = "8a885d04-1ceb-11c9-9fe8-08002b104860";

// The tower of interface kInterface 2.3 with the NDR syntax (version 2),
// the connection protocol (minor 0) and TCP port 135 at 10.0.0.1.
const Bytes kTcpTower = {0x05, 0x00,
                         // interface floor: 0x0d, the UUID least significant byte first, major 2; minor 3
                         0x13, 0x00, 0x0d, 0xc8, 0x4f, 0x32, 0x4b, 0x70, 0x16, 0xd3, 0x01, 0x12, 0x78, 0x5a,
                         0x47, 0xbf, 0x6e, 0xe1, 0x88, 0x02, 0x00, 0x02, 0x00, 0x03, 0x00,
                         // transfer syntax floor: NDR, version 2.0
                         0x13, 0x00, 0x0d, 0x04, 0x5d, 0x88, 0x8a, 0xeb, 0x1c, 0xc9, 0x11, 0x9f, 0xe8, 0x08,
                         0x00, 0x2b, 0x10, 0x48, 0x60, 0x02, 0x00, 0x02, 0x00, 0x00, 0x00,
                         // RPC protocol floor: connection-oriented, minor 0
                         0x01, 0x00, 0x0b, 0x02, 0x00, 0x00, 0x00,
                         // TCP port 135, IP host 10.0.0.1
                         0x01, 0x00, 0x07, 0x02, 0x00, 0x00, 0x87, 0x01, 0x00, 0x09, 0x04, 0x00, 0x0a, 0x00,
                         0x00, 0x01};

class Tower : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    fakeprot::install();
    rpc__init();
  }
  // The minor versions the test protocols answer go back to 0.
  void TearDown() override {
    if (fakeprot::running()) fakeprot::reset();
  }
  rpc_addr_p_t tcp_addr() {
    rpc_addr_p_t a = nullptr;
    unsigned32 st;
    rpc__naf_addr_alloc(RPC_C_PROTSEQ_ID_NCACN_IP_TCP, RPC_C_NAF_ID_IP,
                        reinterpret_cast<const unsigned char *>("135"),
                        reinterpret_cast<const unsigned char *>("10.0.0.1"), nullptr, &a, &st);
    EXPECT_EQ(st, rpc_s_ok);
    return a;
  }
  // The complete tower of kTcpTower, built floor by floor.
  Bytes build(const rpc_syntax_id_t &syntax) {
    unsigned32 st;
    rpc_addr_p_t addr = tcp_addr();
    twr_p_t lower = nullptr;
    rpc__naf_tower_flrs_from_addr(addr, &lower, &st);
    EXPECT_EQ(st, rpc_s_ok);
    rpc_tower_ref_p_t ref = nullptr;
    rpc__tower_ref_alloc(lower->tower_octet_string, lower->tower_length, 2 + 3, 4, &ref, &st);
    EXPECT_EQ(st, rpc_s_ok);
    rpc_if_id_t if_id = {parse(kInterface), 2, 3};
    rpc_tower_floor_p_t floor;
    rpc__tower_flr_from_if_id(&if_id, &floor, &st);
    rpc__tower_ref_add_floor(1, floor, ref, &st);
    rpc__tower_flr_from_syntax_id(&syntax, &floor, &st);
    rpc__tower_ref_add_floor(2, floor, ref, &st);
    rpc__tower_flr_from_rpc_prot_id(RPC_C_PROTSEQ_ID_NCACN_IP_TCP, &floor, &st);
    EXPECT_EQ(st, rpc_s_ok);
    rpc__tower_ref_add_floor(3, floor, ref, &st);
    twr_p_t tower = nullptr;
    rpc__tower_from_tower_ref(ref, &tower, &st);
    EXPECT_EQ(st, rpc_s_ok);
    Bytes bytes(tower->tower_octet_string, tower->tower_octet_string + tower->tower_length);
    rpc__tower_free(&tower, &st);
    rpc__tower_ref_free(&ref, &st);
    rpc__tower_free(&lower, &st);
    rpc__naf_addr_free(&addr, &st);
    return bytes;
  }
};

rpc_syntax_id_t ndr() {
  return {parse(kNdr), 2};
}

// The protocol sequence of tower octets, or the failure.
unsigned32 protseq_of(const Bytes &octets, unsigned32 *protseq) {
  rpc_tower_ref_p_t ref = nullptr;
  unsigned32 st, count = 0;
  if (!rpc__tower_flr_count(octets.data(), static_cast<unsigned32>(octets.size()), &count))
    return rpc_s_not_rpc_tower;
  rpc__tower_ref_alloc(octets.data(), static_cast<unsigned32>(octets.size()), count, 1, &ref, &st);
  if (st != rpc_s_ok) return st;
  rpc__tower_ref_inq_protseq_id(ref, protseq, &st);
  unsigned32 ignored;
  rpc__tower_ref_free(&ref, &ignored);
  return st;
}

// The address tower octets name (freed here), or the failure.
unsigned32 addr_of(const Bytes &octets, rpc_addr_p_t expected = nullptr) {
  // An exact-size copy on the heap: a read past the end is caught.
  std::vector<unsigned8> copy(octets);
  rpc_addr_p_t addr = nullptr;
  unsigned32 st;
  rpc__naf_tower_flrs_to_addr(copy.data(), static_cast<unsigned32>(copy.size()), &addr, &st);
  if (st == rpc_s_ok) {
    unsigned32 ignored;
    if (expected) {
      EXPECT_TRUE(rpc__naf_addr_compare(addr, expected, &ignored));
      EXPECT_EQ(addr->rpc_protseq_id, expected->rpc_protseq_id);
    }
    rpc__naf_addr_free(&addr, &ignored);
  }
  return st;
}

TEST_F(Tower, ACompleteTowerIs75OctetsAndReadsBackToItsProtocolSequenceAndAddress) {
  Bytes tower = build(ndr());
  EXPECT_EQ(tower, kTcpTower);
  unsigned32 protseq = 99;
  EXPECT_EQ(protseq_of(tower, &protseq), rpc_s_ok);
  EXPECT_EQ(protseq, static_cast<unsigned32>(RPC_C_PROTSEQ_ID_NCACN_IP_TCP));
  rpc_addr_p_t addr = tcp_addr();
  EXPECT_EQ(addr_of(tower, addr), rpc_s_ok);
  unsigned32 st;
  rpc__naf_addr_free(&addr, &st);

  // Its floors read back.
  twr_p_t t = rpc__tower_alloc(static_cast<unsigned32>(tower.size()));
  memcpy(t->tower_octet_string, tower.data(), tower.size());
  rpc_tower_ref_p_t ref = nullptr;
  rpc__tower_to_tower_ref(t, &ref, &st);
  ASSERT_EQ(st, rpc_s_ok);
  ASSERT_EQ(ref->count, 5);
  rpc_if_id_t if_id;
  rpc__tower_flr_to_if_id(ref->floor[0], &if_id, &st);
  EXPECT_EQ(st, rpc_s_ok);
  uuid_t expected = parse(kInterface);
  EXPECT_TRUE(uuid_equal(&if_id.uuid, &expected, &st));
  EXPECT_EQ(if_id.vers_major, 2);
  EXPECT_EQ(if_id.vers_minor, 3);
  rpc_syntax_id_t syntax;
  rpc__tower_flr_to_syntax_id(ref->floor[1], &syntax, &st);
  EXPECT_EQ(syntax.version, 2u);
  unsigned32 protocol, major, minor;
  rpc__tower_flr_to_rpc_prot_id(ref->floor[2], &protocol, &major, &minor, &st);
  EXPECT_EQ(st, rpc_s_ok);
  EXPECT_EQ(protocol, 0u);
  EXPECT_EQ(major, 5u);
  EXPECT_EQ(minor, 0u);
  rpc__tower_ref_free(&ref, &st);
  rpc__tower_free(&t, &st);
}

TEST_F(Tower, TwoTransferSyntaxesGiveTowersDifferingOnlyInFloorTwo) {
  Bytes first = build(ndr());
  Bytes second = build({parse("6cb71c2c-9812-4540-0300-000000000000"), 0x00010001});
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); i++)
    if (i < 27 || i >= 52) {
      EXPECT_EQ(first[i], second[i]) << i;
    }
  EXPECT_NE(Bytes(first.begin() + 27, first.begin() + 52), Bytes(second.begin() + 27, second.begin() + 52));
  // The second syntax's version halves: major 1, minor 1.
  EXPECT_EQ(second[46], 0x01);
  EXPECT_EQ(second[50], 0x01);
}

TEST_F(Tower, ThreeFloorTowersStartWithTheirProtocolFloor) {
  const Bytes proto = {0x01, 0x00, 0x0a, 0x02, 0x00, 0x00, 0x00};
  const Bytes udp = {0x01, 0x00, 0x08, 0x02, 0x00, 0x12, 0x34};
  const Bytes ip = {0x01, 0x00, 0x09, 0x04, 0x00, 0x0a, 0x00, 0x00, 0x01};
  auto tower = [](std::vector<Bytes> floors) {
    Bytes t = {static_cast<unsigned8>(floors.size()), 0x00};
    for (const Bytes &f : floors) t.insert(t.end(), f.begin(), f.end());
    return t;
  };
  unsigned32 protseq;
  EXPECT_EQ(protseq_of(tower({proto, udp, ip}), &protseq), rpc_s_ok);
  EXPECT_EQ(protseq, static_cast<unsigned32>(RPC_C_PROTSEQ_ID_NCADG_IP_UDP));
  EXPECT_EQ(protseq_of(tower({proto, ip, udp}), &protseq), rpc_s_ok);
  EXPECT_EQ(protseq, static_cast<unsigned32>(RPC_C_PROTSEQ_ID_NCADG_IP_UDP));
  EXPECT_EQ(addr_of(tower({proto, udp, ip})), rpc_s_ok);
  EXPECT_EQ(protseq_of(tower({udp, proto, ip}), &protseq), rpc_s_not_rpc_tower);
  EXPECT_EQ(protseq, static_cast<unsigned32>(-1));
  EXPECT_EQ(protseq_of(tower({proto, udp}), &protseq), rpc_s_not_rpc_tower);
  EXPECT_EQ(protseq_of(tower({proto, udp, udp}), &protseq), rpc_s_not_rpc_tower);

  // A 4-floor DECnet tower is recognised, but that sequence is not
  // supported here; nor is ncadg_ipx, even from well-formed floors.
  const Bytes cn = {0x01, 0x00, 0x0b, 0x02, 0x00, 0x00, 0x00};
  auto single = [](unsigned8 id) { return Bytes{0x01, 0x00, id, 0x00, 0x00}; };
  Bytes dnet = tower({cn, single(0x02), single(0x04), single(0x06)});
  EXPECT_EQ(protseq_of(dnet, &protseq), rpc_s_ok);
  EXPECT_EQ(protseq, static_cast<unsigned32>(RPC_C_PROTSEQ_ID_NCACN_DNET_NSP));
  EXPECT_EQ(addr_of(dnet), rpc_s_protseq_not_supported);
  Bytes ipx = {0x03, 0x00};
  ipx.insert(ipx.end(), proto.begin(), proto.end());
  const Bytes ipx_floors = {0x01, 0x00, 0x14, 0x02, 0x00, 0xe8, 0x85, 0x11, 0x00, 0x0d, 0x00, 0xfb, 0x68,
                            0x00, 0xba, 0xfa, 0x76, 0x1e, 0xb2, 0x2d, 0x00, 0xc0, 0x6d, 0x00, 0x65, 0x3f,
                            0x0a, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0xa0, 0xc9, 0x12, 0x34, 0x56};
  ipx.insert(ipx.end(), ipx_floors.begin(), ipx_floors.end());
  EXPECT_EQ(protseq_of(ipx, &protseq), rpc_s_ok);
  EXPECT_EQ(protseq, static_cast<unsigned32>(RPC_C_PROTSEQ_ID_NCADG_IPX));
  EXPECT_EQ(addr_of(ipx), rpc_s_protseq_not_supported);
}

TEST_F(Tower, CompatibilityByInterfaceSyntaxAndProtocolMinorVersion) {
  if (!fakeprot::running()) GTEST_SKIP() << fakeprot::kNotRunning;  // the local minor version is theirs
  rpc_syntax_id_t syntaxes[2] = {{parse("6cb71c2c-9812-4540-0300-000000000000"), 1}, ndr()};
  rpc_if_rep_t ifspec = {};
  ifspec.ifspec_vers = 1;
  ifspec.vers = 2 | 1 << 16;  // 2.1: the tower's 2.3 serves it
  ifspec.id = parse(kInterface);
  ifspec.stub_rtl_if_vers = 2;
  ifspec.syntax_vector = {2, syntaxes};

  Bytes octets = build(ndr());
  twr_p_t t = rpc__tower_alloc(static_cast<unsigned32>(octets.size()));
  rpc_tower_ref_p_t ref = nullptr;
  unsigned32 st;
  auto compatible = [&](rpc_if_rep_p_t iface, unsigned16 tower_minor) {
    octets[57] = static_cast<unsigned8>(tower_minor);  // the protocol floor's minor version
    memcpy(t->tower_octet_string, octets.data(), octets.size());
    rpc__tower_to_tower_ref(t, &ref, &st);
    boolean32 result = rpc__tower_ref_is_compatible(iface, ref, &st);
    unsigned32 ignored;
    rpc__tower_ref_free(&ref, &ignored);
    return result != 0;
  };
  EXPECT_TRUE(compatible(&ifspec, 0));
  EXPECT_TRUE(compatible(nullptr, 0));
  fakeprot::cn_minor = 1;  // a newer local protocol
  EXPECT_FALSE(compatible(&ifspec, 0));
  EXPECT_EQ(st, rpc_s_ok);
  EXPECT_TRUE(compatible(&ifspec, 1));
  EXPECT_TRUE(compatible(&ifspec, 2));

  ifspec.vers = 2 | 4 << 16;  // 2.4: the tower's 2.3 is too old
  EXPECT_FALSE(compatible(&ifspec, 1));
  ifspec.vers = 3;
  EXPECT_FALSE(compatible(&ifspec, 1));
  ifspec.vers = 2;
  ifspec.syntax_vector.count = 1;  // the NDR syntax not offered
  EXPECT_FALSE(compatible(&ifspec, 1));
  rpc__tower_free(&t, &st);
}

TEST_F(Tower, CutAndOverstatedTowersAreRefusedWithinTheirOctets) {
  for (size_t n = 0; n < kTcpTower.size(); n++) {
    Bytes cut(kTcpTower.begin(), kTcpTower.begin() + n);
    unsigned32 st = addr_of(cut);
    EXPECT_TRUE(st == rpc_s_not_rpc_tower || st == rpc_s_invalid_lower_floors) << n << ": " << std::hex << st;
  }
  struct Case {
    const char *what;
    size_t at;
    std::vector<unsigned8> bytes;
    unsigned32 status;
  };
  const Case cases[] = {
      {"six floors claimed", 0, {0x06}, rpc_s_not_rpc_tower},
      {"all the floors a count can claim", 0, {0xff, 0xff}, rpc_s_not_rpc_tower},
      {"interface floor's left-hand side longer than the tower", 2, {0xff, 0x7f}, rpc_s_not_rpc_tower},
      {"port floor's right-hand side longer than the tower", 62, {0x40}, rpc_s_not_rpc_tower},
      {"protocol floor of no protocol", 54, {0x0c}, rpc_s_not_rpc_tower},
  };
  for (const Case &c : cases) {
    Bytes t = kTcpTower;
    memcpy(t.data() + c.at, c.bytes.data(), c.bytes.size());
    EXPECT_EQ(addr_of(t), c.status) << c.what;
  }

  // A port of 3 bytes and a host of 5 are refused by the family.
  Bytes long_port(kTcpTower.begin(), kTcpTower.begin() + 62);
  const Bytes port3 = {0x03, 0x00, 0x00, 0x87, 0x00, 0x01, 0x00, 0x09, 0x04, 0x00, 0x0a, 0x00, 0x00, 0x01};
  long_port.insert(long_port.end(), port3.begin(), port3.end());
  EXPECT_EQ(addr_of(long_port), rpc_s_invalid_lower_floors);
  Bytes long_host(kTcpTower.begin(), kTcpTower.begin() + 69);
  const Bytes host5 = {0x05, 0x00, 0x0a, 0x00, 0x00, 0x01, 0x02};
  long_host.insert(long_host.end(), host5.begin(), host5.end());
  EXPECT_EQ(addr_of(long_host), rpc_s_invalid_lower_floors);
  // Bytes after the last floor are not read.
  Bytes longer = kTcpTower;
  longer.push_back(0xee);
  EXPECT_EQ(addr_of(longer), rpc_s_ok);
}

TEST_F(Tower, ShortUuidFloorsAreRefused) {
  // A floor in the matched part whose left-hand side is longer than a
  // protocol id but too short for a UUID.
  Bytes t = {0x03, 0x00, 0x01, 0x00, 0x0a, 0x02, 0x00, 0x00, 0x00, 0x05, 0x00, 0x0d,
             1,    2,    3,    4,    0x00, 0x00, 0x01, 0x00, 0x09, 0x00, 0x00};
  unsigned32 protseq;
  EXPECT_EQ(protseq_of(t, &protseq), rpc_s_not_rpc_tower);

  // UUID floor readers want the whole left-hand side and a 2-byte minor.
  Bytes octets = kTcpTower;
  rpc_tower_ref_p_t ref = nullptr;
  unsigned32 st;
  rpc__tower_ref_alloc(octets.data(), static_cast<unsigned32>(octets.size()), 5, 1, &ref, &st);
  ASSERT_EQ(st, rpc_s_ok);
  rpc_if_id_t if_id;
  ref->floor[0]->address_count = 3;
  rpc__tower_flr_to_if_id(ref->floor[0], &if_id, &st);
  EXPECT_EQ(st, rpc_s_invalid_rpc_floor);
  ref->floor[0]->address_count = 2;
  ref->floor[0]->prot_id_count = 18;
  rpc__tower_flr_to_if_id(ref->floor[0], &if_id, &st);
  EXPECT_EQ(st, rpc_s_invalid_rpc_floor);
  rpc__tower_flr_to_if_id(ref->floor[2], &if_id, &st);  // the protocol floor
  EXPECT_EQ(st, rpc_s_invalid_rpc_floor);
  unsigned32 protocol, major, minor;
  rpc__tower_flr_to_rpc_prot_id(ref->floor[3], &protocol, &major, &minor, &st);  // TCP's floor
  EXPECT_EQ(st, rpc_s_invalid_rpc_protid);
  rpc__tower_ref_free(&ref, &st);
  uuid_t u;
  unsigned32 version;
  const unsigned8 not_uuid[19] = {0x0c};
  rpc__tower_flr_lhs_to_uuid(not_uuid, 19, &u, &version, &st);
  EXPECT_EQ(st, rpc_s_invalid_rpc_floor);
}

TEST_F(Tower, FloorsReferencesAndVectors) {
  unsigned32 st;
  uuid_t u = parse(kInterface);
  unsigned8 *lhs = nullptr;
  unsigned32 lhs_count = 0;
  rpc__tower_flr_lhs_from_uuid(&u, 0x1234, &lhs, &lhs_count, &st);
  ASSERT_EQ(lhs_count, 19u);
  EXPECT_EQ(lhs[0], 0x0d);
  EXPECT_EQ(lhs[17], 0x34);
  EXPECT_EQ(lhs[18], 0x12);
  uuid_t back;
  unsigned32 version;
  rpc__tower_flr_lhs_to_uuid(lhs, lhs_count, &back, &version, &st);
  EXPECT_EQ(st, rpc_s_ok);
  EXPECT_EQ(version, 0x1234u);
  EXPECT_TRUE(uuid_equal(&u, &back, &st));
  rpc__mem_free(lhs, RPC_C_MEM_TOWER_FLOOR_OCTET);

  rpc_tower_floor_p_t floor = nullptr;
  rpc__tower_flr_from_rpc_prot_id(RPC_C_PROTSEQ_ID_NCADG_IPX, &floor, &st);
  EXPECT_EQ(st, rpc_s_protseq_not_supported);
  EXPECT_EQ(floor, nullptr);

  // A copy names the same octets without owning them; replacing a floor
  // frees the one it replaces.
  Bytes octets = kTcpTower;
  rpc_tower_ref_p_t ref = nullptr, copy = nullptr;
  rpc__tower_ref_alloc(octets.data(), static_cast<unsigned32>(octets.size()), 5, 1, &ref, &st);
  rpc__tower_ref_copy(ref, &copy, &st);
  ASSERT_EQ(st, rpc_s_ok);
  EXPECT_EQ(copy->floor[4]->octet_string, ref->floor[4]->octet_string);
  rpc__tower_flr_from_uuid(&u, 7, 8, &floor, &st);
  rpc__tower_ref_add_floor(1, floor, copy, &st);
  EXPECT_EQ(st, rpc_s_ok);
  rpc__tower_ref_add_floor(6, floor, copy, &st);
  EXPECT_EQ(st, rpc_s_coding_error);
  twr_p_t tower = nullptr;
  rpc__tower_from_tower_ref(copy, &tower, &st);
  ASSERT_EQ(tower->tower_length, 75u);
  EXPECT_EQ(tower->tower_octet_string[21], 7);
  EXPECT_EQ(tower->tower_octet_string[25], 8);
  rpc__tower_ref_free(&copy, &st);
  rpc__tower_ref_free(&ref, &st);
  EXPECT_EQ(ref, nullptr);

  // More floors than slots, or a start past them, are refused.
  rpc__tower_ref_alloc(octets.data(), static_cast<unsigned32>(octets.size()), 4, 1, &ref, &st);
  EXPECT_EQ(st, rpc_s_not_rpc_tower);
  rpc__tower_ref_alloc(octets.data(), static_cast<unsigned32>(octets.size()), 5, 7, &ref, &st);
  EXPECT_EQ(st, rpc_s_not_rpc_tower);
  EXPECT_EQ(ref, nullptr);
  // A reference with an empty slot makes no tower.
  rpc__tower_ref_alloc(octets.data(), static_cast<unsigned32>(octets.size()), 6, 2, &ref, &st);
  ASSERT_EQ(st, rpc_s_ok);
  twr_p_t none = nullptr;
  rpc__tower_from_tower_ref(ref, &none, &st);
  EXPECT_EQ(st, rpc_s_coding_error);
  EXPECT_EQ(none, nullptr);
  rpc__tower_ref_free(&ref, &st);

  auto *vector = static_cast<rpc_tower_vector_p_t>(
      rpc__mem_alloc(sizeof(rpc_tower_vector_t) + sizeof(twr_p_t), RPC_C_MEM_TOWER_VECTOR));
  vector->count = 2;
  vector->tower[0] = tower;
  vector->tower[1] = rpc__tower_alloc(3);
  rpc_tower_vector_free(&vector, &st);
  EXPECT_EQ(vector, nullptr);

  auto *refs = static_cast<rpc_tower_ref_vector_p_t>(
      rpc__mem_alloc(sizeof(rpc_tower_ref_vector_t), RPC_C_MEM_TOWER_REF_VECTOR));
  refs->lower_flrs = rpc__tower_alloc(static_cast<unsigned32>(octets.size()));
  memcpy(refs->lower_flrs->tower_octet_string, octets.data(), octets.size());
  rpc__tower_to_tower_ref(refs->lower_flrs, &refs->tower[0], &st);
  refs->count = 1;
  rpc__tower_ref_vec_free(&refs, &st);
  EXPECT_EQ(refs, nullptr);
}

TEST(TowerWithoutProtocols, NoProtocolFloorIsKnown) {
  dce_pthread_init();
  if (rpc__is_initialized()) GTEST_SKIP() << kStartedBefore;
  in_child_process([] {
    rpc_g_protocol_id[RPC_C_PROTOCOL_ID_NCADG].prot_init = nullptr;  // the datagram row's own
    rpc_g_protocol_id[RPC_C_PROTOCOL_ID_NCACN].prot_init = nullptr;  // the connection row's own
    rpc__init();
    const Bytes udp_tower = {0x03, 0x00, 0x01, 0x00, 0x0a, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x08, 0x02,
                             0x00, 0x12, 0x34, 0x01, 0x00, 0x09, 0x04, 0x00, 0x0a, 0x00, 0x00, 0x01};
    unsigned32 protseq;
    EXPECT_EQ(protseq_of(udp_tower, &protseq), rpc_s_not_rpc_tower);
    // A 5-floor tower is matched from floor 3 on, but its sequence is not
    // supported without the protocol.
    EXPECT_EQ(protseq_of(kTcpTower, &protseq), rpc_s_ok);
    EXPECT_EQ(addr_of(kTcpTower), rpc_s_protseq_not_supported);
  });
}

}  // namespace

// ---- Towers of bindings ----

namespace {

// kTcpTower's interface, bound to ncacn_ip_tcp:127.0.0.1[135].
const Bytes kLoopbackTcpTower = [] {
  Bytes b = kTcpTower;
  const unsigned8 loopback[4] = {0x7f, 0x00, 0x00, 0x01};
  memcpy(&b[b.size() - 4], loopback, 4);
  return b;
}();

class BindingTower : public Tower {
 protected:
  void SetUp() override {
    Tower::SetUp();
    unsigned32 st;
    rpc_binding_from_string_binding(reinterpret_cast<const unsigned char *>("ncacn_ip_tcp:127.0.0.1[135]"),
                                    &binding_, &st);
    ASSERT_EQ(st, rpc_s_ok);
    syntaxes_[0] = ndr();
    syntaxes_[1] = {parse("12345678-1ceb-11c9-9fe8-08002b104860"), 0x00010003};
    spec_ = {};
    spec_.ifspec_vers = 1;
    spec_.vers = 0x00030002;
    spec_.id = parse(kInterface);
    spec_.stub_rtl_if_vers = 2;
    spec_.syntax_vector = {1, syntaxes_};
  }
  void TearDown() override {
    unsigned32 st;
    rpc_binding_free(&binding_, &st);
    Tower::TearDown();
  }
  rpc_binding_handle_t binding_ = nullptr;
  rpc_syntax_id_t syntaxes_[2];
  rpc_if_rep_t spec_;
};

Bytes octets_of(const twr_t *tower) {
  return Bytes(tower->tower_octet_string, tower->tower_octet_string + tower->tower_length);
}

TEST_F(BindingTower, ABindingsTowerIs75OctetsAsLaidOut) {
  rpc_tower_vector_p_t towers = nullptr;
  unsigned32 st;
  rpc_tower_vector_from_binding(&spec_, binding_, &towers, &st);
  ASSERT_EQ(st, rpc_s_ok);
  ASSERT_EQ(towers->count, 1u);
  EXPECT_EQ(towers->tower[0]->tower_length, 75u);
  EXPECT_EQ(octets_of(towers->tower[0]), kLoopbackTcpTower);
  rpc_tower_vector_free(&towers, &st);
  EXPECT_EQ(towers, nullptr);
  rpc_tower_vector_from_binding(nullptr, binding_, &towers, &st);
  EXPECT_EQ(st, rpc_s_no_interfaces);
  EXPECT_EQ(towers, nullptr);
  rpc_tower_vector_from_binding(&spec_, nullptr, &towers, &st);
  EXPECT_EQ(st, rpc_s_invalid_binding);
}

TEST_F(BindingTower, TwoSyntaxesGiveTwoTowersDifferingOnlyInFloorTwo) {
  spec_.syntax_vector.count = 2;
  rpc_tower_vector_p_t towers = nullptr;
  unsigned32 st;
  rpc_tower_vector_from_binding(&spec_, binding_, &towers, &st);
  ASSERT_EQ(st, rpc_s_ok);
  ASSERT_EQ(towers->count, 2u);
  Bytes first = octets_of(towers->tower[0]), second = octets_of(towers->tower[1]);
  ASSERT_EQ(first.size(), second.size());
  // Floor 2 runs from octet 27 to 51: the syntax UUID and version.
  for (size_t i = 0; i < first.size(); i++) {
    if (i >= 27 + 3 && i < 27 + 25) continue;
    EXPECT_EQ(first[i], second[i]) << i;
  }
  const Bytes floor2 = {0x13, 0x00, 0x0d, 0x78, 0x56, 0x34, 0x12, 0xeb, 0x1c, 0xc9, 0x11, 0x9f, 0xe8,
                        0x08, 0x00, 0x2b, 0x10, 0x48, 0x60, 0x03, 0x00, 0x02, 0x00, 0x01, 0x00};
  EXPECT_EQ(Bytes(second.begin() + 27, second.begin() + 52), floor2);
  EXPECT_EQ(first, kLoopbackTcpTower);
  rpc_tower_vector_free(&towers, &st);
}

TEST_F(BindingTower, ATowerGivesTheStringBindingBack) {
  rpc_tower_vector_p_t towers = nullptr;
  unsigned32 st;
  rpc_tower_vector_from_binding(&spec_, binding_, &towers, &st);
  ASSERT_EQ(st, rpc_s_ok);
  rpc_binding_handle_t back = nullptr;
  rpc_tower_to_binding(towers->tower[0], &back, &st);
  ASSERT_EQ(st, rpc_s_ok);
  unsigned_char_p_t text = nullptr;
  rpc_binding_to_string_binding(back, &text, &st);
  EXPECT_STREQ(reinterpret_cast<char *>(text), "ncacn_ip_tcp:127.0.0.1[135]");
  EXPECT_FALSE(back->is_server);
  rpc_string_free(&text, &st);
  rpc_binding_free(&back, &st);
  // Only the tower's own octets are read: one cut short is refused.
  towers->tower[0]->tower_length -= 1;
  rpc_tower_to_binding(towers->tower[0], &back, &st);
  EXPECT_NE(st, rpc_s_ok);
  EXPECT_EQ(back, nullptr);
  rpc_tower_vector_free(&towers, &st);
}

}  // namespace

}  // namespace
}  // namespace comtwr_test
