// The IP family: endpoint and network-address texts, its lower tower floors
// byte for byte and the towers it refuses, sizes, the broadcast address and
// the inquiries on real sockets.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string.h>
#include <sys/socket.h>

#include <string>
#include <vector>

#include "rpc/comnaf.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcstr.h"
#include "rpc/rpcsts.h"
#include "rpc/win32/ipnaf.h"
#include "rpc/win32/winsock.h"
#include "tests/rpc/rpc_test.h"
#include "tests/rpc/win32/naf_fixture.h"

namespace {

class Ip : public NafFixture<rpc__ip_init, RPC_C_PROTSEQ_ID_NCADG_IP_UDP, RPC_C_NAF_ID_IP> {};

rpc_sockaddr_in_t &sa(rpc_addr_p_t a) {
  return reinterpret_cast<rpc_ip_addr_p_t>(a)->sa;
}

TEST_F(Ip, EndpointTexts) {
  struct Case {
    const char *text;
    unsigned32 status;
    unsigned port;  // when accepted
  };
  const Case cases[] = {
      {"135", rpc_s_ok, 135},
      {"", rpc_s_ok, 0},
      {nullptr, rpc_s_ok, 0},
      {"65535", rpc_s_ok, 65535},
      {"0", rpc_s_ok, 0},
      {"65536", rpc_s_invalid_endpoint_format, 0},  // not a silent "dynamic"
      {"70000", rpc_s_invalid_endpoint_format, 0},  // not port 4464
      {"12a", rpc_s_invalid_endpoint_format, 0},
      {"-1", rpc_s_invalid_endpoint_format, 0},
      {" 5", rpc_s_invalid_endpoint_format, 0},
      {"99999999999999999999", rpc_s_invalid_endpoint_format, 0},
  };
  for (const Case &c : cases) {
    rpc_addr_p_t a = alloc("4242", "10.0.0.1");
    unsigned32 st;
    epv_->naf_addr_set_endpoint(uc(c.text), &a, &st);
    EXPECT_EQ(st, c.status) << (c.text ? c.text : "null");
    EXPECT_EQ(ntohs(sa(a).port), st == rpc_s_ok ? c.port : 4242u) << (c.text ? c.text : "null");
  }
  rpc_addr_p_t a = alloc("135", nullptr);
  const unsigned8 port_bytes[2] = {0x00, 0x87};  // network byte order
  EXPECT_EQ(memcmp(&sa(a).port, port_bytes, 2), 0);
  EXPECT_EQ(text(&rpc_naf_epv_t::naf_addr_inq_endpoint, a), "135");
  EXPECT_EQ(text(&rpc_naf_epv_t::naf_addr_inq_endpoint, alloc("", nullptr)), "");
}

TEST_F(Ip, NetworkAddressTexts) {
  struct Case {
    const char *text;
    unsigned32 status;
    const char *dotted;  // the address afterwards
  };
  const Case cases[] = {
      {"", rpc_s_ok, "0.0.0.0"},
      {nullptr, rpc_s_ok, "0.0.0.0"},
      {"10.0.0.1", rpc_s_ok, "10.0.0.1"},
      {"#10.0.0.1", rpc_s_ok, "10.0.0.1"},  // numeric only, no look-up
      {"localhost", rpc_s_ok, "127.0.0.1"},
      {"255.255.255.255", rpc_s_ok, "255.255.255.255"},  // looked up as a host name
      {"#localhost", rpc_s_inval_net_addr, "192.168.7.9"},
      {"#255.255.255.255", rpc_s_inval_net_addr, "192.168.7.9"},
      {"no-such-host.invalid", rpc_s_inval_net_addr, "192.168.7.9"},
  };
  for (const Case &c : cases) {
    rpc_addr_p_t a = alloc(nullptr, "192.168.7.9");
    unsigned32 st;
    epv_->naf_addr_set_netaddr(uc(c.text), &a, &st);
    EXPECT_EQ(st, c.status) << (c.text ? c.text : "null");
    EXPECT_EQ(text(&rpc_naf_epv_t::naf_addr_inq_netaddr, a), c.dotted) << (c.text ? c.text : "null");
  }
  rpc_addr_p_t a = alloc(nullptr, nullptr);
  EXPECT_EQ(text(&rpc_naf_epv_t::naf_addr_inq_options, a), "");
  unsigned32 st = 1;
  epv_->naf_addr_set_options(uc("x"), &a, &st);
  EXPECT_EQ(st, rpc_s_ok);

  // A failing step leaves the record in the out parameter for the caller.
  rpc_addr_p_t failed = nullptr;
  epv_->naf_addr_alloc(3, RPC_C_NAF_ID_IP, uc("12a"), nullptr, nullptr, &failed, &st);
  EXPECT_EQ(st, rpc_s_invalid_endpoint_format);
  ASSERT_NE(failed, nullptr);
  keep(failed);
}

TEST_F(Ip, CopyAndCompare) {
  rpc_addr_p_t a = alloc("2000", "10.1.2.3");
  rpc_addr_p_t copy = nullptr;
  unsigned32 st;
  epv_->naf_addr_copy(a, &copy, &st);
  ASSERT_EQ(st, rpc_s_ok);
  keep(copy);
  EXPECT_NE(copy, a);
  EXPECT_TRUE(epv_->naf_addr_compare(a, copy, &st));
  sa(copy).zero[3] = 9;  // only family, port and host count
  EXPECT_TRUE(epv_->naf_addr_compare(a, copy, &st));
  EXPECT_FALSE(epv_->naf_addr_compare(a, alloc("2001", "10.1.2.3"), &st));
  EXPECT_FALSE(epv_->naf_addr_compare(a, alloc("2000", "10.1.2.4"), &st));
  sa(copy).family = RPC_C_NAF_ID_IPX;
  EXPECT_FALSE(epv_->naf_addr_compare(a, copy, &st));
  rpc_addr_p_t none = nullptr;
  epv_->naf_addr_copy(copy, &none, &st);
  EXPECT_EQ(st, rpc_s_invalid_naf_id);
  EXPECT_EQ(none, nullptr);
}

const std::vector<unsigned8> kUdpFloors = {0x02, 0x00, 0x01, 0x00, 0x08, 0x02, 0x00, 0x12, 0x34,
                                           0x01, 0x00, 0x09, 0x04, 0x00, 0x0a, 0x00, 0x00, 0x01};

TEST_F(Ip, LowerFloorsAreEighteenOctetsAndReadBack) {
  rpc_addr_p_t a = alloc("4660", "10.0.0.1");  // port 0x1234
  twr_p_t tower = nullptr;
  unsigned32 st;
  epv_->naf_tower_flrs_from_addr(a, &tower, &st);
  ASSERT_EQ(st, rpc_s_ok);
  ASSERT_EQ(tower->tower_length, 18u);
  EXPECT_EQ(std::vector<unsigned8>(tower->tower_octet_string, tower->tower_octet_string + 18), kUdpFloors);
  rpc_addr_p_t back = nullptr;
  epv_->naf_tower_flrs_to_addr(tower->tower_octet_string, tower->tower_length, &back, &st);
  ASSERT_EQ(st, rpc_s_ok);
  keep(back);
  EXPECT_TRUE(epv_->naf_addr_compare(a, back, &st));
  rpc__tower_free(&tower, &st);

  rpc_addr_p_t tcp = alloc("4660", "10.0.0.1", RPC_C_PROTSEQ_ID_NCACN_IP_TCP);
  epv_->naf_tower_flrs_from_addr(tcp, &tower, &st);
  ASSERT_EQ(st, rpc_s_ok);
  EXPECT_EQ(tower->tower_octet_string[4], 0x07);
  rpc__tower_free(&tower, &st);

  rpc__ip_lower_flrs_from_sa(99, &a->sa, &tower, &st);
  EXPECT_EQ(st, rpc_s_no_tower_form);
  rpc_sockaddr_t foreign = a->sa;
  foreign.family = RPC_C_NAF_ID_IPX;
  rpc__ip_lower_flrs_from_sa(RPC_C_NETWORK_PROTOCOL_ID_UDP, &foreign, &tower, &st);
  EXPECT_EQ(st, rpc_s_no_tower_form);
}

// The lower floors read from octets: the socket address, or the status.
unsigned32 read_floors(const std::vector<unsigned8> &octets, rpc_sockaddr_in_t *out = nullptr) {
  rpc_sockaddr_t *sa = nullptr;
  unsigned32 len = 0, st;
  rpc__ip_lower_flrs_to_sa(octets.data(), static_cast<unsigned32>(octets.size()), &sa, &len, &st);
  if (st == rpc_s_ok) {
    EXPECT_EQ(len, 16u);
    if (out) memcpy(out, sa, sizeof *out);
    rpc__mem_free(sa, RPC_C_MEM_SOCKADDR);
  }
  return st;
}

TEST_F(Ip, MalformedLowerFloorsAreRefusedWithinTheirOctets) {
  // Every cut of the floors is refused, never read past.
  for (size_t n = 0; n < kUdpFloors.size(); n++)
    EXPECT_EQ(read_floors(std::vector<unsigned8>(kUdpFloors.begin(), kUdpFloors.begin() + n)),
              rpc_s_invalid_lower_floors)
        << n;
  struct Case {
    const char *what;
    std::vector<unsigned8> octets;
  };
  const Case cases[] = {
      {"port of 3 bytes", {2, 0, 1, 0, 8, 3, 0, 0x12, 0x34, 0x56, 1, 0, 9, 4, 0, 10, 0, 0, 1}},
      {"host of 5 bytes", {2, 0, 1, 0, 8, 2, 0, 0x12, 0x34, 1, 0, 9, 5, 0, 10, 0, 0, 1, 7}},
      {"host of 2 bytes", {2, 0, 1, 0, 8, 2, 0, 0x12, 0x34, 1, 0, 9, 2, 0, 10, 0}},
      {"no host floor", {1, 0, 1, 0, 8, 2, 0, 0x12, 0x34}},
      {"host floor first", {2, 0, 1, 0, 9, 4, 0, 10, 0, 0, 1, 1, 0, 8, 2, 0, 0x12, 0x34}},
      {"floor count beyond the floors", {9, 0, 1, 0, 8, 2, 0, 0x12, 0x34}},
      {"left-hand count beyond the end", {2, 0, 0xff, 0xff, 8}},
      {"no port floor", {1, 0, 1, 0, 9, 4, 0, 10, 0, 0, 1}},
  };
  for (const Case &c : cases) EXPECT_EQ(read_floors(c.octets), rpc_s_invalid_lower_floors) << c.what;

  // Floors before the port floor are passed over by their sizes.
  std::vector<unsigned8> longer = {3, 0, 1, 0, 0x0b, 2, 0, 0, 0};
  longer.insert(longer.end(), kUdpFloors.begin() + 2, kUdpFloors.end());
  rpc_sockaddr_in_t in;
  ASSERT_EQ(read_floors(longer, &in), rpc_s_ok);
  EXPECT_EQ(ntohs(in.port), 0x1234);
  EXPECT_EQ(ntohl(in.addr), 0x0a000001u);
}

TEST_F(Ip, SizesAndTheirDebugOverrides) {
  unsigned32 size = 0, st;
  epv_->naf_inq_max_tsdu(RPC_C_NAF_ID_IP, RPC_C_NETWORK_IF_ID_DGRAM, RPC_C_NETWORK_PROTOCOL_ID_UDP, &size,
                         &st);
  EXPECT_EQ(size, 1464u);
  epv_->naf_inq_max_pth_unfrg_tpdu(nullptr, RPC_C_NETWORK_IF_ID_DGRAM, RPC_C_NETWORK_PROTOCOL_ID_UDP, &size,
                                   &st);
  EXPECT_EQ(size, 1464u);
  rpc__dbg_set_switches("6.10,7.3", &st);
  epv_->naf_inq_max_pth_unfrg_tpdu(nullptr, RPC_C_NETWORK_IF_ID_DGRAM, RPC_C_NETWORK_PROTOCOL_ID_UDP, &size,
                                   &st);
  EXPECT_EQ(size, 320u);
  epv_->naf_inq_max_loc_unfrg_tpdu(RPC_C_NAF_ID_IP, RPC_C_NETWORK_IF_ID_DGRAM, RPC_C_NETWORK_PROTOCOL_ID_UDP,
                                   &size, &st);
  EXPECT_EQ(size, 96u);
  EXPECT_DEATH(epv_->naf_inq_max_tsdu(RPC_C_NAF_ID_IP, RPC_C_NETWORK_IF_ID_STREAM,
                                      RPC_C_NETWORK_PROTOCOL_ID_TCP, &size, &st),
               "FATAL ERROR");
}

TEST_F(Ip, BroadcastIsAllOnesWithARealSocketsPortAndSaysSoOnItsOutput) {
  rpc_addr_vector_p_t vector = nullptr;
  unsigned32 st;
  testing::internal::CaptureStdout();
  epv_->naf_get_broadcast(RPC_C_NAF_ID_IP, RPC_C_PROTSEQ_ID_NCADG_IP_UDP, &vector, &st);
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(st, rpc_s_ok);
  ASSERT_EQ(vector->len, 1u);
  rpc_addr_p_t a = vector->addrs[0];
  EXPECT_EQ(a->rpc_protseq_id, static_cast<unsigned32>(RPC_C_PROTSEQ_ID_NCADG_IP_UDP));
  EXPECT_EQ(sa(a).addr, 0xffffffffu);
  EXPECT_NE(sa(a).port, 0);
  int fd = -1;
  ASSERT_EQ(sscanf(out.c_str(), "Closing socket: %d in ipnaf_win ip_get_broadcast\n", &fd), 1) << out;
  EXPECT_EQ(out, "Closing socket: " + std::to_string(fd) +
                     " in ipnaf_win ip_get_broadcast\nSocket close OK: " + std::to_string(fd) +
                     " in ipnaf_win ip_get_broadcast\n");
  epv_->naf_addr_free(&vector->addrs[0], &st);
  rpc__mem_free(vector, RPC_C_MEM_RPC_ADDR_VEC);
}

TEST_F(Ip, InquiriesOnRealSockets) {
  rpc_socket_t udp, tcp;
  ASSERT_EQ(rpc__socket_open(RPC_C_PROTSEQ_ID_NCADG_IP_UDP, &udp), 0);
  ASSERT_EQ(rpc__socket_open(RPC_C_PROTSEQ_ID_NCACN_IP_TCP, &tcp), 0);
  ASSERT_EQ(rpc__socket_bind(udp, alloc(nullptr, "127.0.0.1")), 0);
  rpc_addr_vector_p_t vector = nullptr;
  unsigned32 st;
  epv_->naf_desc_inq_addr(RPC_C_PROTSEQ_ID_NCADG_IP_UDP, udp, &vector, &st);
  ASSERT_EQ(st, rpc_s_ok);
  ASSERT_EQ(vector->len, 1u);
  EXPECT_EQ(text(&rpc_naf_epv_t::naf_addr_inq_netaddr, vector->addrs[0]), "127.0.0.1");
  EXPECT_NE(text(&rpc_naf_epv_t::naf_addr_inq_endpoint, vector->addrs[0]), "");
  epv_->naf_addr_free(&vector->addrs[0], &st);
  rpc__mem_free(vector, RPC_C_MEM_RPC_ADDR_VEC);
  epv_->naf_desc_inq_addr(RPC_C_PROTSEQ_ID_NCADG_IP_UDP, -1, &vector, &st);
  EXPECT_EQ(st, rpc_s_naf_failure);

  unsigned32 type = 0, protocol = 0;
  epv_->naf_desc_inq_network(udp, &type, &protocol, &st);
  EXPECT_EQ(type, 2u);
  EXPECT_EQ(protocol, 17u);
  epv_->naf_desc_inq_network(tcp, &type, &protocol, &st);
  EXPECT_EQ(type, 1u);
  EXPECT_EQ(protocol, 6u);
  epv_->naf_desc_inq_network(-1, &type, &protocol, &st);
  EXPECT_EQ(st, rpc_s_cant_get_if_id);

  epv_->naf_set_pkt_nodelay(tcp, &st);
  EXPECT_EQ(st, rpc_s_ok);
  int on = 0;
  socklen_t len = sizeof on;
  getsockopt(tcp, IPPROTO_TCP, TCP_NODELAY, &on, &len);
  EXPECT_EQ(on, 1);
  epv_->naf_set_pkt_nodelay(udp, &st);
  EXPECT_EQ(st, rpc_s_cant_nodelay);
  EXPECT_TRUE(epv_->naf_is_connect_closed(tcp, &st));

  rpc_addr_p_t peer = reinterpret_cast<rpc_addr_p_t>(1);
  epv_->naf_desc_inq_peer_addr(RPC_C_PROTSEQ_ID_NCACN_IP_TCP, tcp, &peer, &st);
  EXPECT_EQ(st, rpc_s_cant_inq_peer);
  EXPECT_EQ(peer, nullptr);
  rpc__socket_close(udp);
  rpc__socket_close(tcp);
}

}  // namespace
