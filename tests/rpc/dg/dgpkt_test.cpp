// Datagram packets through the receiver on real loopback sockets, the
// header swap, bodies in both byte orders, and the senders' bytes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "rpc/dg/dgpkt.h"
#include "rpc/dg/dgpool.h"
#include "rpc/rpcdbg.h"
#include "tests/rpc/dg/dgtest.h"

namespace {

class DgPkt : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    rpc__dg_pkt_pool_init();
    rqe = rpc__dg_pkt_alloc_rqe();
  }
  void TearDown() override {
    rpc__dg_pkt_free_rqe(rqe, nullptr);
    rpc__dg_pkt_pool_teardown();
  }
  // Sends the bytes from a to b and runs the receiver on b.
  bool deliver(const std::vector<uint8_t> &bytes) {
    a.send_to(b, bytes);
    EXPECT_TRUE(b.readable(1000));
    return recv_pkt(&b.elt, rqe);
  }
  LoopSock a, b;
  rpc_dg_recvq_elt_p_t rqe = nullptr;
};

std::vector<uint8_t> with_body(HdrFields h, size_t body, size_t extra = 0, bool big = false) {
  h.len = static_cast<uint16_t>(body);
  std::vector<uint8_t> v = h.bytes(big);
  for (size_t i = 0; i < body + extra; i++) v.push_back(static_cast<uint8_t>(i));
  return v;
}

TEST_F(DgPkt, ReceiverChecksTheHeaderInOrder) {
  struct Case {
    const char *name;
    std::function<std::vector<uint8_t>()> make;
    bool good;
  };
  HdrFields h;
  const Case cases[] = {
      {"version 0x14 is 4", [&] { HdrFields x = h; x.vers = 0x14; return with_body(x, 0); }, true},
      {"version 0x24 is 4", [&] { HdrFields x = h; x.vers = 0x24; return with_body(x, 0); }, true},
      {"version 5", [&] { HdrFields x = h; x.vers = 5; return with_body(x, 0); }, false},
      {"type byte 0x29 is a fack", [&] { HdrFields x = h; x.ptype = 0x29; return with_body(x, 0); }, true},
      {"type 11", [&] { HdrFields x = h; x.ptype = 0x0B; return with_body(x, 0); }, false},
      {"80 + len exactly", [&] { return with_body(h, 40); }, true},
      {"one byte short of len", [&] { auto v = with_body(h, 40); v.pop_back(); return v; }, false},
      {"a trailer beyond len", [&] { return with_body(h, 40, 16); }, true},
      {"shorter than a header", [&] { auto v = with_body(h, 0); v.resize(79); return v; }, false},
      {"empty datagram", [&] { return std::vector<uint8_t>(); }, false},
      {"longer than the receive buffer", [&] { return with_body(h, 1600 - 80); }, false},
      {"the largest datagram", [&] { return with_body(h, RPC_C_DG_MAX_PKT_SIZE - 80); }, true},
      {"len beyond the datagram", [&] { HdrFields x = h; auto v = with_body(x, 10); v[74] = 0xFF; v[75] = 0xFF; return v; },
       false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(deliver(c.make()) != 0, c.good);
  }
  // The receiver of a good packet fills the element.
  ASSERT_TRUE(deliver(with_body(h, 40, 16)));
  EXPECT_EQ(rqe->pkt_len, 136);
  EXPECT_EQ(rqe->hdrp->len, 40);
  EXPECT_EQ(rqe->from.a.rpc_protseq_id, (unsigned32)RPC_C_PROTSEQ_ID_NCADG_IP_UDP);
  EXPECT_EQ(memcmp(&rqe->from.a.sa, &a.addr.sa, sizeof(struct sockaddr_in)), 0);
  EXPECT_EQ(b.elt.error_cnt, 0);
}

TEST_F(DgPkt, ABigEndianHeaderReadsAsTheLittleEndianOne) {
  HdrFields h;
  h.ptype = RPC_C_DG_PT_RESPONSE;
  h.serial = 0x0102;
  h.fragnum = 0x0304;
  h.opnum = 0x0506;
  h.ihint = 0x0708;
  h.ahint = 0x090A;
  ASSERT_TRUE(deliver(with_body(h, 8)));
  rpc_dg_pkt_hdr_t little = *rqe->hdrp;
  ASSERT_TRUE(deliver(with_body(h, 8, 0, true)));
  EXPECT_EQ(rqe->hdrp, &rqe->hdr);
  rpc_dg_pkt_hdr_t big = *rqe->hdrp;
  EXPECT_EQ(big.drep[0], 0x00);  // the sender's representation is kept
  big.drep[0] = little.drep[0];
  EXPECT_EQ(memcmp(&big, &little, sizeof big), 0);
  EXPECT_EQ(big.seq, 7u);
  EXPECT_EQ(big.len, 8);
  EXPECT_EQ(big.actuid.time_low, 0x21222324u);
  EXPECT_EQ(RPC_DG_HDR_INQ_SERIAL_NUM(&big), 0x0102);
}

TEST_F(DgPkt, AHeaderWithoutBootTimeIsCopiedIntoTheElement) {
  HdrFields h;
  h.boot = 0;
  ASSERT_TRUE(deliver(with_body(h, 0)));
  EXPECT_EQ(rqe->hdrp, &rqe->hdr);
  h.boot = 5;
  ASSERT_TRUE(deliver(with_body(h, 0)));
  EXPECT_EQ(rqe->hdrp, reinterpret_cast<rpc_dg_pkt_hdr_p_t>(rqe->pkt));
}

std::vector<uint8_t> forwarded(HdrFields h, uint32_t addr_len, const std::vector<uint8_t> &body,
                               const struct sockaddr_in &first) {
  h.flags |= RPC_C_DG_PF_FORWARDED;
  h.len = static_cast<uint16_t>(body.size());
  std::vector<uint8_t> v = h.bytes();
  for (int i = 0; i < 4; i++) v.push_back(static_cast<uint8_t>(addr_len >> (8 * i)));
  const uint8_t *sa = reinterpret_cast<const uint8_t *>(&first);
  v.insert(v.end(), sa, sa + 16);
  v.push_back(0x10);
  v.push_back(0);
  v.push_back(0);
  v.push_back(0);
  v.insert(v.end(), body.begin(), body.end());
  return v;
}

TEST_F(DgPkt, ForwardedRequestsAreTakenOnlyFromThisHostAndWhole) {
  struct sockaddr_in first{};
  first.sin_family = AF_INET;
  first.sin_port = htons(4242);
  first.sin_addr.s_addr = htonl(0x0A010203);
  std::vector<uint8_t> body = {1, 2, 3, 4, 5, 6, 7, 8};
  HdrFields h;
  ASSERT_TRUE(deliver(forwarded(h, 16, body, first)));
  EXPECT_EQ(rqe->from.a.len, 16u);
  EXPECT_EQ(memcmp(&rqe->from.a.sa, &first, 16), 0);
  EXPECT_EQ(rqe->pkt_len, 88);
  EXPECT_EQ(rqe->hdrp->flags & RPC_C_DG_PF_FORWARDED, 0);
  EXPECT_EQ(memcmp(RPC_DG_RQE_BODY(rqe), body.data(), body.size()), 0);

  struct Case {
    const char *name;
    std::vector<uint8_t> bytes;
  };
  auto cut = [](std::vector<uint8_t> v, size_t n) {
    v.resize(n);
    return v;
  };
  const Case refused[] = {
      {"address length 0", forwarded(h, 0, body, first)},
      {"address length 17", forwarded(h, 17, body, first)},
      {"shorter than the prefix", cut(forwarded(h, 16, {}, first), 100)},
      {"len beyond the relayed body", cut(forwarded(h, 16, body, first), 104 + 4)},
  };
  for (const Case &c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(deliver(c.bytes));
  }
  // A forwarded request from another host is never taken: it would make
  // this server answer whomever the prefix names.
  std::vector<uint8_t> good = forwarded(h, 16, body, first);
  memcpy(rqe->pkt, good.data(), good.size());
  rqe->pkt_len = static_cast<unsigned16>(good.size());
  struct sockaddr_in remote = first;
  memcpy(&rqe->from.a.sa, &remote, sizeof remote);
  rqe->from.a.len = sizeof remote;
  EXPECT_FALSE(rpc__dg_pkt_check(rqe, rpc__dg_is_local_addr));
}

// No answer reaches a sender at port 0, in 0.0.0.0/8, of a multicast group
// or the local broadcast, and no peer sends from one: the receiver drops
// such a packet, whether the address is the datagram's own or a relayed
// prefix's (in the packet, or in a first half of its own).
TEST_F(DgPkt, PacketsFromAddressesNoAnswerReachesAreDropped) {
  struct Case {
    uint32_t ip;
    uint16_t port;
    bool answerable;
  };
  const Case cases[] = {
      {INADDR_LOOPBACK, 4242, true}, {0x0A010203, 53, true},  {0xDFFFFFFF, 4242, true},
      {0xF0000001, 4242, true},      {0xFFFFFFFE, 1, true},   {INADDR_LOOPBACK, 0, false},
      {0x0A010203, 0, false},        {INADDR_ANY, 4242, false}, {0x00010203, 4242, false},
      {0xE0000001, 4242, false},     {0xEFFFFFFF, 4242, false}, {INADDR_BROADCAST, 4242, false},
  };
  HdrFields h;
  h.ptype = RPC_C_DG_PT_REQUEST;
  const std::vector<uint8_t> plain = with_body(h, 8), body = {1, 2, 3, 4};
  HdrFields first_half = h;
  first_half.flags2 = RPC_C_DG_PF2_FORWARDED_2;
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.ip >> 24) + "." + std::to_string((c.ip >> 16) & 255) + "." +
                 std::to_string((c.ip >> 8) & 255) + "." + std::to_string(c.ip & 255) + ":" + std::to_string(c.port));
    struct sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(c.ip);
    sin.sin_port = htons(c.port);
    rpc_addr_t addr{};
    addr.rpc_protseq_id = RPC_C_PROTSEQ_ID_NCADG_IP_UDP;
    addr.len = sizeof sin;
    memcpy(&addr.sa, &sin, sizeof sin);
    EXPECT_EQ(rpc__dg_addr_answerable(&addr) != 0, c.answerable);
    memcpy(rqe->pkt, plain.data(), plain.size());
    rqe->pkt_len = static_cast<unsigned16>(plain.size());
    rqe->from.a = addr;
    EXPECT_EQ(rpc__dg_pkt_check(rqe, rpc__dg_is_local_addr) != 0, c.answerable) << "the datagram's sender";
    EXPECT_EQ(deliver(forwarded(h, 16, body, sin)) != 0, c.answerable) << "a relayed prefix";
    EXPECT_EQ(deliver(forwarded(first_half, 16, {}, sin)) != 0, c.answerable) << "a relayed first half";
  }
  // An IPv4 address too short to hold its port.
  rpc_addr_t cut{};
  cut.sa.family = AF_INET;
  cut.len = 2;
  EXPECT_FALSE(rpc__dg_addr_answerable(&cut));
}

TEST_F(DgPkt, AForwardedServerPacketLosesTheForwardingBits) {
  HdrFields h;
  h.ptype = RPC_C_DG_PT_RESPONSE;
  h.flags = RPC_C_DG_PF_FORWARDED;
  h.flags2 = RPC_C_DG_PF2_FORWARDED_2 | RPC_C_DG_PF2_CANCEL_PENDING;
  ASSERT_TRUE(deliver(with_body(h, 4)));
  EXPECT_EQ(rqe->hdrp->flags, 0);
  EXPECT_EQ(rqe->hdrp->flags2, RPC_C_DG_PF2_CANCEL_PENDING);
  EXPECT_EQ(rqe->pkt_len, 84);
}

TEST_F(DgPkt, SocketErrorsCountButEmptyAndOversizeReceivesDoNot) {
  // Nothing waiting, and oversize datagrams: never counted.
  for (int i = 0; i < 12; i++) EXPECT_FALSE(recv_pkt(&b.elt, rqe));
  for (int i = 0; i < 12; i++) EXPECT_FALSE(deliver(std::vector<uint8_t>(1700, 4)));
  EXPECT_EQ(b.elt.error_cnt, 0);
  EXPECT_EQ(b.elt.flags & RPC_C_DG_SOCK_IS_DISABLED, 0u);
  // A descriptor that is no socket: every receive fails on the socket
  // itself, and the tenth in a row disables it.
  int saved = b.elt.sock;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  b.elt.sock = fds[0];
  for (int i = 0; i < 9; i++) EXPECT_FALSE(recv_pkt(&b.elt, rqe));
  EXPECT_EQ(b.elt.error_cnt, 9);
  EXPECT_EQ(b.elt.flags & RPC_C_DG_SOCK_IS_DISABLED, 0u);
  EXPECT_FALSE(recv_pkt(&b.elt, rqe));
  EXPECT_NE(b.elt.flags & RPC_C_DG_SOCK_IS_DISABLED, 0u);
  close(fds[0]);
  close(fds[1]);
  b.elt.sock = saved;
  // A good receive starts the count again.
  b.elt.error_cnt = 5;
  EXPECT_TRUE(deliver(with_body(HdrFields(), 0)));
  EXPECT_EQ(b.elt.error_cnt, 0);
}

TEST_F(DgPkt, HeaderOnlyAndErrorBodyPacketsAreByteExact) {
  HdrFields proto;
  proto.ptype = RPC_C_DG_PT_REQUEST;
  proto.flags = 0x24;
  proto.flags2 = 0x02;
  proto.serial = 0x1234;
  proto.fragnum = 9;
  proto.len = 77;
  std::vector<uint8_t> pb = proto.bytes();
  rpc_dg_pkt_hdr_t hdr;
  memcpy(&hdr, pb.data(), sizeof hdr);
  unsigned32 before = rpc_g_dg_stats.pstats[RPC_C_DG_PT_PING].sent;
  rpc__dg_xmit_hdr_only_pkt(a.elt.sock, &b.addr, &hdr, RPC_C_DG_PT_PING);
  ASSERT_TRUE(b.readable(1000));
  std::vector<uint8_t> got = b.recv_raw();
  HdrFields want = proto;
  want.ptype = RPC_C_DG_PT_PING;
  want.flags = 0;
  want.flags2 = 0;
  want.len = 0;
  EXPECT_EQ(got, want.bytes());
  EXPECT_EQ(rpc_g_dg_stats.pstats[RPC_C_DG_PT_PING].sent, before + 1);
  // The first bytes, as a peer sees them.
  const uint8_t head[8] = {0x04, 0x01, 0x00, 0x00, 0x10, 0x00, 0x00, 0x12};
  EXPECT_EQ(memcmp(got.data(), head, 8), 0);
  EXPECT_EQ(got[79], 0x34);

  rpc__dg_xmit_call_error_body_pkt(a.elt.sock, &b.addr, &hdr, RPC_C_DG_PT_REJECT, 0x1c010003);
  ASSERT_TRUE(b.readable(1000));
  got = b.recv_raw();
  want.ptype = RPC_C_DG_PT_REJECT;
  want.len = 4;
  std::vector<uint8_t> w = want.bytes();
  w.insert(w.end(), {0x03, 0x00, 0x01, 0x1c});
  EXPECT_EQ(got, w);
}

TEST_F(DgPkt, BodiesReadInEitherOrder) {
  for (bool big : {false, true}) {
    SCOPED_TRACE(big ? "big-endian" : "little-endian");
    HdrFields h;
    h.ptype = RPC_C_DG_PT_QUACK;
    std::vector<uint8_t> v = with_body(h, 0, 0, big);
    v[74] = big ? 0 : 9;
    v[75] = big ? 9 : 0;
    const uint8_t le[9] = {0, 0, 0, 0, 0x05, 0x00, 0x00, 0x00, 1};
    const uint8_t be[9] = {0, 0, 0, 0, 0x00, 0x00, 0x00, 0x05, 1};
    v.insert(v.end(), big ? be : le, (big ? be : le) + 9);
    ASSERT_TRUE(deliver(v));
    rpc_dg_quackpkt_body_t quack;
    ASSERT_TRUE(rpc__dg_read_quack_body(rqe, &quack));
    EXPECT_EQ(quack.cancel_id, 5u);
    EXPECT_EQ(quack.server_is_accepting, 1);
    // The same bytes as a quit (the first 8) and an error body.
    rpc_dg_quitpkt_body_t quit;
    ASSERT_TRUE(rpc__dg_read_quit_body(rqe, &quit));
    EXPECT_EQ(quit.cancel_id, 5u);
    unsigned32 st;
    ASSERT_TRUE(rpc__dg_read_error_body(rqe, &st));
    EXPECT_EQ(st, 0u);
  }
  // Bodies too short for their form are not read; an orphan quit has none.
  ASSERT_TRUE(deliver(with_body(HdrFields(), 3)));
  rpc_dg_quitpkt_body_t quit;
  rpc_dg_quackpkt_body_t quack;
  unsigned32 st;
  EXPECT_FALSE(rpc__dg_read_quit_body(rqe, &quit));
  EXPECT_FALSE(rpc__dg_read_quack_body(rqe, &quack));
  EXPECT_FALSE(rpc__dg_read_error_body(rqe, &st));
}

TEST(DgPktNames, NamesHashAndActivityText) {
  const char *names[] = {"request", "ping",   "response", "fault", "working", "nocall",
                         "reject",  "ack",    "quit",     "fack",  "quack"};
  for (unsigned i = 0; i < 11; i++) EXPECT_STREQ(rpc__dg_pkt_name(i), names[i]);
  EXPECT_STREQ(rpc__dg_pkt_name(11), "BOGUS PACKET TYPE");
  EXPECT_STREQ(rpc__dg_pkt_name(255), "BOGUS PACKET TYPE");

  uuid_t u;
  const uint8_t bytes[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00,
                             0x00, 0x00, 0x00, 0x30, 0x00, 0x00, 0x00, 0x04};
  memcpy(&u, bytes, 16);
  // Words 1, 0x00020000, 0x30000000, 0x04000000: XOR 0x34020001, folded 0x3403.
  EXPECT_EQ(rpc__dg_uuid_hash(&u), 0x3403);

  HdrFields h;
  h.seq = 42;
  h.fragnum = 3;
  std::vector<uint8_t> b = h.bytes();
  rpc_dg_pkt_hdr_t hdr;
  memcpy(&hdr, b.data(), sizeof hdr);
  std::string text = rpc__dg_act_seq_string(&hdr);
  EXPECT_EQ(text, std::string(rpc__uuid_string(&hdr.actuid)) + ", 42.3");
}

}  // namespace
