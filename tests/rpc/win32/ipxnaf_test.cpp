// The IPX family on a system without IPX: endpoint and network-address
// texts, copies and comparison, the 40 octets of its lower floors and the
// floors it refuses, restriction ranges in any base, and the broadcast
// address that cannot be had.
#include <string.h>

#include <string>
#include <vector>

#include "rpc/comnaf.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcstr.h"
#include "rpc/rpcsts.h"
#include "rpc/win32/ipxnaf.h"
#include "tests/rpc/rpc_test.h"
#include "tests/rpc/win32/naf_fixture.h"

// The test program compiles its files in batches, one unit each: this
// file's names stay in a namespace of its own.
namespace ipxnaf_test {
namespace {

namespace {

class Ipx : public NafFixture<rpc__ipx_init, RPC_C_PROTSEQ_ID_NCADG_IPX, RPC_C_NAF_ID_IPX> {};

rpc_sockaddr_ipx_t &sa(rpc_addr_p_t a) {
  return reinterpret_cast<rpc_ipx_addr_p_t>(a)->sa;
}

TEST_F(Ipx, RecordsAreTwentyFourBytesWithFourteenOfSocketAddress) {
  EXPECT_EQ(sizeof(rpc_ipx_addr_t), 24u);
  rpc_addr_p_t a = alloc(nullptr, nullptr);
  EXPECT_EQ(a->len, 14u);
  EXPECT_EQ(a->sa.family, RPC_C_NAF_ID_IPX);
}

TEST_F(Ipx, EndpointTexts) {
  struct Case {
    const char *text;
    unsigned32 status;
    unsigned socket;
  };
  const Case cases[] = {
      {"34280", rpc_s_ok, 34280},
      {"0100", rpc_s_ok, 64},  // a leading 0 reads octal
      {"", rpc_s_ok, 0},
      {"65535", rpc_s_ok, 65535},
      {"0", rpc_s_invalid_endpoint_format, 7},
      {"65536", rpc_s_invalid_endpoint_format, 7},
      {"0x10", rpc_s_invalid_endpoint_format, 7},
      {"12a", rpc_s_invalid_endpoint_format, 7},
  };
  for (const Case &c : cases) {
    rpc_addr_p_t a = alloc("7", nullptr);
    unsigned32 st;
    epv_->naf_addr_set_endpoint(uc(c.text), &a, &st);
    EXPECT_EQ(st, c.status) << c.text;
    EXPECT_EQ(sa(a).socket, c.socket) << c.text;
  }
  // The socket number is stored as it is, in the host's byte order.
  rpc_addr_p_t a = alloc("34280", nullptr);
  const unsigned8 bytes[2] = {0xe8, 0x85};
  EXPECT_EQ(memcmp(&sa(a).socket, bytes, 2), 0);
  EXPECT_EQ(text(&rpc_naf_epv_t::naf_addr_inq_endpoint, a), "34280");
  EXPECT_EQ(text(&rpc_naf_epv_t::naf_addr_inq_endpoint, alloc(nullptr, nullptr)), "");
}

TEST_F(Ipx, NetworkAddressTexts) {
  struct Case {
    const char *text;
    unsigned32 status;
    const char *after;
  };
  const Case cases[] = {
      {"00000001/00a0c9123456", rpc_s_ok, "00000001/00a0c9123456"},
      {"~0000000100A0C9123456", rpc_s_ok, "00000001/00a0c9123456"},
      {"", rpc_s_ok, "00000000/000000000000"},
      {"0000000100a0c9123456", rpc_s_ok, "ffffffff/010203040506"},  // 20 characters: left alone
      {"somehost", rpc_s_ok, "ffffffff/010203040506"},              // no look-up for IPX
      {"0000000g/00a0c9123456", rpc_s_inval_net_addr, "ffffffff/010203040506"},
      {"~000000010 a0c9123456", rpc_s_inval_net_addr, "ffffffff/010203040506"},
  };
  for (const Case &c : cases) {
    rpc_addr_p_t a = alloc(nullptr, "ffffffff/010203040506");
    unsigned32 st;
    epv_->naf_addr_set_netaddr(uc(c.text), &a, &st);
    EXPECT_EQ(st, c.status) << c.text;
    EXPECT_EQ(text(&rpc_naf_epv_t::naf_addr_inq_netaddr, a), c.after) << c.text;
  }
}

TEST_F(Ipx, CopyAndCompareTheFourteenBytes) {
  rpc_addr_p_t a = alloc("5000", "00000001/00a0c9123456");
  rpc_addr_p_t copy = nullptr;
  unsigned32 st;
  epv_->naf_addr_copy(a, &copy, &st);
  ASSERT_EQ(st, rpc_s_ok);
  keep(copy);
  EXPECT_TRUE(epv_->naf_addr_compare(a, copy, &st));
  sa(copy).nodenum[5] ^= 1;
  EXPECT_FALSE(epv_->naf_addr_compare(a, copy, &st));
  sa(copy).family = RPC_C_NAF_ID_IP;
  rpc_addr_p_t none = nullptr;
  epv_->naf_addr_copy(copy, &none, &st);
  EXPECT_EQ(st, rpc_s_invalid_naf_id);
}

const std::vector<unsigned8> kIpxFloors = {
    0x02, 0x00,                                // two floors
    0x01, 0x00, 0x14, 0x02, 0x00, 0xe8, 0x85,  // IPX, socket 34280 as stored
    0x11, 0x00, 0x0d,                          // the host floor's UUID
    0x00, 0xfb, 0x68, 0x00, 0xba, 0xfa, 0x76, 0x1e, 0xb2, 0x2d,
    0x00, 0xc0, 0x6d, 0x00, 0x65, 0x3f, 0x0a, 0x00,  // network number and node
    0x00, 0x00, 0x00, 0x01, 0x00, 0xa0, 0xc9, 0x12, 0x34, 0x56};

TEST_F(Ipx, LowerFloorsAreFortyOctetsWithTheHostUuidAndReadBack) {
  rpc_addr_p_t a = alloc("34280", "00000001/00a0c9123456");
  twr_p_t tower = nullptr;
  unsigned32 st;
  epv_->naf_tower_flrs_from_addr(a, &tower, &st);
  ASSERT_EQ(st, rpc_s_ok);
  ASSERT_EQ(tower->tower_length, 40u);
  EXPECT_EQ(std::vector<unsigned8>(tower->tower_octet_string, tower->tower_octet_string + 40), kIpxFloors);
  rpc_addr_p_t back = nullptr;
  epv_->naf_tower_flrs_to_addr(tower->tower_octet_string, tower->tower_length, &back, &st);
  ASSERT_EQ(st, rpc_s_ok);
  keep(back);
  EXPECT_EQ(back->len, 14u);
  EXPECT_TRUE(epv_->naf_addr_compare(a, back, &st));
  rpc__tower_free(&tower, &st);

  // SPX, the connection protocol sequence over IPX, has the SPX floor.
  a->rpc_protseq_id = RPC_C_PROTSEQ_ID_NCACN_SPX;
  epv_->naf_tower_flrs_from_addr(a, &tower, &st);
  ASSERT_EQ(st, rpc_s_ok);
  EXPECT_EQ(tower->tower_octet_string[4], 0x13);
  rpc__tower_free(&tower, &st);
  a->rpc_protseq_id = RPC_C_PROTSEQ_ID_NCADG_IP_UDP;
  epv_->naf_tower_flrs_from_addr(a, &tower, &st);
  EXPECT_EQ(st, rpc_s_no_tower_form);
}

TEST_F(Ipx, MalformedLowerFloorsAreRefused) {
  auto status_of = [&](const std::vector<unsigned8> &octets) {
    rpc_addr_p_t addr = nullptr;
    unsigned32 st;
    epv_->naf_tower_flrs_to_addr(octets.data(), static_cast<unsigned32>(octets.size()), &addr, &st);
    if (addr) keep(addr);
    return st;
  };
  for (size_t n = 0; n < kIpxFloors.size(); n++)
    EXPECT_EQ(status_of(std::vector<unsigned8>(kIpxFloors.begin(), kIpxFloors.begin() + n)),
              rpc_s_invalid_lower_floors)
        << n;
  std::vector<unsigned8> other_uuid = kIpxFloors;
  other_uuid[12] ^= 1;
  std::vector<unsigned8> host_of_9 = kIpxFloors;
  host_of_9[28] = 9;
  host_of_9.pop_back();
  std::vector<unsigned8> reserved_variant = kIpxFloors;
  reserved_variant[12 + 8] = 0xe0;
  for (const auto &octets : {other_uuid, host_of_9, reserved_variant})
    EXPECT_EQ(status_of(octets), rpc_s_invalid_lower_floors);
}

TEST_F(Ipx, RestrictionBoundsReadInAnyBase) {
  const unsigned char *lows[] = {uc("0x1000"), uc("010")};
  const unsigned char *highs[] = {uc("4097"), uc("9")};
  unsigned32 st;
  epv_->naf_set_port_restriction(RPC_C_PROTSEQ_ID_NCADG_IPX, 2, lows, highs, &st);
  ASSERT_EQ(st, rpc_s_ok);
  rpc_port_restriction_list_p_t list = rpc_g_protseq_id[RPC_C_PROTSEQ_ID_NCADG_IPX].port_restriction;
  EXPECT_EQ(list->range_elements[0].low, 4096u);
  EXPECT_EQ(list->range_elements[1].low, 8u);
  EXPECT_EQ(list->n_tries, 4u);
  list->current_range_element = 1;
  list->current_port_id = 9;
  unsigned_char_p_t port = nullptr;
  epv_->naf_get_next_restricted_port(RPC_C_PROTSEQ_ID_NCADG_IPX, &port, &st);
  EXPECT_STREQ(reinterpret_cast<char *>(port), "9");
  rpc_string_free(&port, &st);
  epv_->naf_get_next_restricted_port(RPC_C_PROTSEQ_ID_NCADG_IPX, &port, &st);
  EXPECT_STREQ(reinterpret_cast<char *>(port), "4096");
  rpc_string_free(&port, &st);

  const unsigned char *bad_lows[] = {uc("")};
  const unsigned char *bad_highs[] = {uc("5")};
  epv_->naf_set_port_restriction(RPC_C_PROTSEQ_ID_NCACN_SPX, 1, bad_lows, bad_highs, &st);
  EXPECT_EQ(st, rpc_s_invalid_endpoint_format);
}

TEST_F(Ipx, NoSocketsNoBroadcastAndFixedSizes) {
  rpc_addr_vector_p_t vector = nullptr;
  unsigned32 st;
  epv_->naf_get_broadcast(RPC_C_NAF_ID_IPX, RPC_C_PROTSEQ_ID_NCADG_IPX, &vector, &st);
  EXPECT_EQ(st, rpc_s_broadcast_open_failed);
  EXPECT_EQ(vector, nullptr);
  unsigned32 size = 0;
  epv_->naf_inq_max_tsdu(RPC_C_NAF_ID_IPX, RPC_C_NETWORK_IF_ID_DGRAM, RPC_C_NETWORK_PROTOCOL_ID_IPX, &size,
                         &st);
  EXPECT_EQ(size, 546u);
  // An IPX socket's name could not be read.
  epv_->naf_desc_inq_addr(RPC_C_PROTSEQ_ID_NCADG_IPX, -1, &vector, &st);
  EXPECT_EQ(st, rpc_s_cant_inq_socket);
  EXPECT_EQ(vector, nullptr);
}

}  // namespace

}  // namespace
}  // namespace ipxnaf_test
