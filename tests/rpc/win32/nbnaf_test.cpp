// The NetBIOS family on a system without NetBIOS: names and endpoints, the
// fixed restriction of three random endpoints from 33 to 254, and what the
// family does not have (towers, broadcast).
#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "rpc/comnaf.h"
#include "rpc/rpcstr.h"
#include "rpc/rpcsts.h"
#include "rpc/win32/nbnaf.h"
#include "rpc/win32/winsock.h"
#include "tests/rpc/rpc_test.h"
#include "tests/rpc/win32/naf_fixture.h"

// The test program compiles its files in batches, one unit each: this
// file's names stay in a namespace of its own.
namespace nbnaf_test {
namespace {

namespace {

class NetBios : public NafFixture<rpc__nb_init, RPC_C_PROTSEQ_ID_NCADG_NETBIOS, RPC_C_NAF_ID_NB> {};

rpc_sockaddr_nb_t &sa(rpc_addr_p_t a) {
  return reinterpret_cast<rpc_nb_addr_p_t>(a)->sa;
}

TEST_F(NetBios, NamesAreBlankPaddedToFifteen) {
  EXPECT_EQ(sizeof(rpc_nb_addr_t), 28u);
  rpc_addr_p_t a = alloc(nullptr, "AB");
  EXPECT_EQ(a->len, 20u);
  EXPECT_EQ(sa(a).name_type, 0);
  EXPECT_EQ(memcmp(sa(a).name, "AB             ", 15), 0);
  EXPECT_EQ(text(&rpc_naf_epv_t::naf_addr_inq_netaddr, a), "AB");
  unsigned32 st;
  epv_->naf_addr_set_netaddr(uc("ABCDEFGHIJKLMNO"), &a, &st);
  EXPECT_EQ(st, rpc_s_ok);
  EXPECT_EQ(memcmp(sa(a).name, "ABCDEFGHIJKLMNO", 15), 0);
  epv_->naf_addr_set_netaddr(uc("ABCDEFGHIJKLMNOP"), &a, &st);
  EXPECT_EQ(st, rpc_s_inval_net_addr);
  EXPECT_EQ(text(&rpc_naf_epv_t::naf_addr_inq_netaddr, a), "ABCDEFGHIJKLMNO");
  epv_->naf_addr_set_netaddr(uc(""), &a, &st);
  const unsigned8 zero[15] = {};
  EXPECT_EQ(memcmp(sa(a).name, zero, 15), 0);
  EXPECT_EQ(text(&rpc_naf_epv_t::naf_addr_inq_netaddr, a), "");
}

TEST_F(NetBios, EndpointsAreOneByte) {
  struct Case {
    const char *text;
    unsigned32 status;
    unsigned endpoint;
  };
  const Case cases[] = {
      {"255", rpc_s_ok, 255},
      {"010", rpc_s_ok, 8},
      {"", rpc_s_ok, 0},
      {"256", rpc_s_invalid_endpoint_format, 9},
      {"1x", rpc_s_invalid_endpoint_format, 9},
  };
  for (const Case &c : cases) {
    rpc_addr_p_t a = alloc("9", "HOST");
    unsigned32 st;
    epv_->naf_addr_set_endpoint(uc(c.text), &a, &st);
    EXPECT_EQ(st, c.status) << c.text;
    EXPECT_EQ(sa(a).name[15], c.endpoint) << c.text;
  }
  EXPECT_EQ(text(&rpc_naf_epv_t::naf_addr_inq_endpoint, alloc("7", nullptr)), "  7");
  EXPECT_EQ(text(&rpc_naf_epv_t::naf_addr_inq_endpoint, alloc(nullptr, nullptr)), "");
  EXPECT_EQ(text(&rpc_naf_epv_t::naf_addr_inq_endpoint, alloc("254", nullptr)), "254");
}

TEST_F(NetBios, CopiesCompareAllTwentyBytes) {
  rpc_addr_p_t a = alloc("12", "HOST");
  rpc_addr_p_t copy = nullptr;
  unsigned32 st;
  epv_->naf_addr_copy(a, &copy, &st);
  keep(copy);
  EXPECT_TRUE(epv_->naf_addr_compare(a, copy, &st));
  sa(copy).name_type = 1;
  EXPECT_FALSE(epv_->naf_addr_compare(a, copy, &st));
}

TEST_F(NetBios, InitInstallsThreeTriesOfRandomEndpointsFrom33To254) {
  rpc_port_restriction_list_p_t list = rpc_g_protseq_id[RPC_C_PROTSEQ_ID_NCADG_NETBIOS].port_restriction;
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->n_tries, 3u);
  EXPECT_EQ(list->n_elements, 0u);
  std::set<int> seen;
  for (int i = 0; i < 2000; i++) {
    unsigned_char_p_t port = nullptr;
    unsigned32 st;
    epv_->naf_get_next_restricted_port(RPC_C_PROTSEQ_ID_NCADG_NETBIOS, &port, &st);
    int value = atoi(reinterpret_cast<char *>(port));
    rpc_string_free(&port, &st);
    ASSERT_GE(value, 33);
    ASSERT_LE(value, 254);
    seen.insert(value);
  }
  EXPECT_GT(seen.size(), 200u);
  // Its own ranges are never taken.
  unsigned32 st = 1;
  epv_->naf_set_port_restriction(RPC_C_PROTSEQ_ID_NCADG_NETBIOS, 0, nullptr, nullptr, &st);
  EXPECT_EQ(st, rpc_s_ok);
  EXPECT_EQ(rpc_g_protseq_id[RPC_C_PROTSEQ_ID_NCADG_NETBIOS].port_restriction, list);
}

TEST_F(NetBios, NoTowersNoBroadcastAndFixedSizes) {
  rpc_addr_p_t a = alloc("12", "HOST");
  twr_p_t tower = nullptr;
  unsigned32 st;
  epv_->naf_tower_flrs_from_addr(a, &tower, &st);
  EXPECT_EQ(st, rpc_s_coding_error);
  EXPECT_EQ(tower, nullptr);
  const unsigned8 octets[2] = {0, 0};
  rpc_addr_p_t back = nullptr;
  epv_->naf_tower_flrs_to_addr(octets, 2, &back, &st);
  EXPECT_EQ(st, rpc_s_coding_error);
  rpc_addr_vector_p_t vector = nullptr;
  epv_->naf_get_broadcast(RPC_C_NAF_ID_NB, RPC_C_PROTSEQ_ID_NCADG_NETBIOS, &vector, &st);
  EXPECT_EQ(st, rpc_s_naf_failure);
  EXPECT_EQ(vector, nullptr);
  unsigned32 size = 0;
  epv_->naf_inq_max_tsdu(RPC_C_NAF_ID_NB, 2, 0, &size, &st);
  EXPECT_EQ(size, 512u);
  epv_->naf_inq_max_loc_unfrg_tpdu(RPC_C_NAF_ID_NB, 2, 0, &size, &st);
  EXPECT_EQ(size, 512u);
  unsigned32 type = 0, protocol = 9;
  epv_->naf_desc_inq_network(-1, &type, &protocol, &st);
  EXPECT_EQ(type, static_cast<unsigned32>(RPC_C_NETWORK_IF_ID_DGRAM));
  EXPECT_EQ(protocol, 0u);
  // A NetBIOS socket cannot be had here.
  rpc_socket_t s;
  EXPECT_EQ(rpc__socket_open_basic(RPC_C_NAF_ID_NB, RPC_C_NETWORK_IF_ID_DGRAM, 0, &s),
            RPC_C_SOCKET_EAFNOSUPPORT);
}

}  // namespace

}  // namespace
}  // namespace nbnaf_test
