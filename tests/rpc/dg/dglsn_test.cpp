// The listener's side: select-dispatch on a socket of the test's own
// (outside the listener), draining a burst sent without fack requests,
// reading on while datagrams queue,
// discarding one datagram per readable event when the packet pool is
// empty, and freeing unanswered the packets that no client call takes.
#include <gtest/gtest.h>

#include "rpc/comcthd.h"
#include "rpc/cominit.h"
#include "rpc/comnet.h"
#include "rpc/dg/dgccall.h"
#include "rpc/dg/dgpool.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcsts.h"
#include "tests/rpc/dg/dgtest.h"

namespace {

class DgDispatch : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    rpc__init();
  }
  // Dispatches what is readable on the client socket once, as the listener
  // does: the routine may defer call threads' wake-ups, and only the
  // listener's wrapper ends the deferral (left on, it would hold back every
  // call this thread hands over later).
  void dispatch(bool active = true) {
    unsigned32 st = 0xFFFFFFFFu;
    rpc__nlsn_select_dispatch(rpc__dg_network_select_dispatch, client.elt.sock, &client.elt, active, &st);
    EXPECT_EQ(st, rpc_s_ok);
  }
  static std::vector<uint8_t> packet(uint8_t ptype, uint8_t flags, uint16_t fragnum = 0) {
    HdrFields h;
    h.ptype = ptype;
    h.flags = flags;
    h.fragnum = fragnum;
    h.len = 4;
    std::vector<uint8_t> b = h.bytes();
    b.insert(b.end(), {1, 2, 3, 4});
    return b;
  }
  LoopSock client, peer;
};

// The first read takes one datagram; once it shows a burst, the rest is
// read eight to a system call, until a read ends with a packet that asks
// for a fack or is the last.
TEST_F(DgDispatch, ABurstWithoutFackRequestsIsReadInOneDispatchThatStopsAfterItsLastFragment) {
  for (uint16_t f = 0; f < 8; f++) peer.send_to(client, packet(RPC_C_DG_PT_RESPONSE, 0x0C, f));
  peer.send_to(client, packet(RPC_C_DG_PT_RESPONSE, 0x0E, 8));
  peer.send_to(client, packet(RPC_C_DG_PT_RESPONSE, 0x0C, 9));
  ASSERT_TRUE(client.readable(1000));
  unsigned32 before = __atomic_load_n(&rpc_g_dg_stats.pkts_rcvd, __ATOMIC_RELAXED);
  dispatch();
  EXPECT_EQ(__atomic_load_n(&rpc_g_dg_stats.pkts_rcvd, __ATOMIC_RELAXED) - before, 9u);
  std::vector<uint8_t> left = client.recv_raw();
  ASSERT_FALSE(left.empty());
  EXPECT_EQ(le16(&left[76]), 9u);
  EXPECT_FALSE(client.readable(0));
  // The last fragment of a response nobody waits for is acknowledged.
  ASSERT_TRUE(peer.readable(1000));
  std::vector<uint8_t> ack = peer.recv_raw();
  ASSERT_EQ(ack.size(), 80u);
  EXPECT_EQ(ack[1], RPC_C_DG_PT_ACK);
  EXPECT_FALSE(peer.readable(50));
  EXPECT_EQ(rpc_g_dg_pkt_pool.active_rqes, 0u);
}

// The listener offering its role reads two datagrams first and reads on,
// eight to a system call, while its reads come back full of whole requests
// or answers, four reads at most; not past a fragment or a control packet,
// whose senders wait for what the dispatch sends them. A reader without an
// offer (a client reading its own socket) takes one. Answers for no call
// are each acknowledged, workings for no call freed without an answer.
TEST_F(DgDispatch, QueuedDatagramsAreReadOnWhileReadsComeBackFullAFewReadsAtMost) {
  struct Case {
    const char *what;
    bool offered;
    uint8_t ptype;
    uint8_t flags;
    unsigned queued;
    unsigned read;
  };
  const Case cases[] = {
      {"one answer, offered", true, RPC_C_DG_PT_RESPONSE, 0, 1, 1},
      {"two: the first read full, the next empty", true, RPC_C_DG_PT_RESPONSE, 0, 2, 2},
      {"five: two, then three of eight", true, RPC_C_DG_PT_RESPONSE, 0, 5, 5},
      {"forty: two and three reads of eight", true, RPC_C_DG_PT_RESPONSE, 0, 40, 26},
      {"five fragments asking for facks: one read of two", true, RPC_C_DG_PT_RESPONSE, RPC_C_DG_PF_FRAG, 5, 2},
      {"five workings: one read of two", true, RPC_C_DG_PT_WORKING, 0, 5, 2},
      {"five answers, not offered", false, RPC_C_DG_PT_RESPONSE, 0, 5, 1},
  };
  dce_pthread_t holder = nullptr;
  const rpc_cthread_role_t role = {[](pointer_t) {}, nullptr, &holder};
  for (const Case &c : cases) {
    for (unsigned i = 0; i < c.queued; i++)
      peer.send_to(client, packet(c.ptype, c.flags, static_cast<uint16_t>(i)));
    ASSERT_TRUE(client.readable(1000)) << c.what;
    unsigned32 before = __atomic_load_n(&rpc_g_dg_stats.pkts_rcvd, __ATOMIC_RELAXED);
    if (c.offered) rpc__cthread_offer_role(&role);
    dispatch();
    if (c.offered) {
      EXPECT_FALSE(rpc__cthread_withdraw_offer()) << c.what;
    }
    EXPECT_EQ(__atomic_load_n(&rpc_g_dg_stats.pkts_rcvd, __ATOMIC_RELAXED) - before, c.read) << c.what;
    unsigned left = 0;
    while (!client.recv_raw().empty()) left++;
    EXPECT_EQ(left, c.queued - c.read) << c.what;
    unsigned acks = 0;
    for (std::vector<uint8_t> ack = peer.recv_raw(); !ack.empty(); ack = peer.recv_raw())
      acks += ack.size() == 80 && ack[1] == RPC_C_DG_PT_ACK;
    EXPECT_EQ(acks, c.ptype == RPC_C_DG_PT_RESPONSE ? c.read : 0u) << c.what;
    EXPECT_EQ(rpc_g_dg_pkt_pool.active_rqes, 0u) << c.what;
  }
}

TEST_F(DgDispatch, WithThePoolEmptyEachReadableEventConsumesOneDatagram) {
  RPC_MUTEX_LOCK(rpc_g_dg_pkt_pool.pkt_mutex);
  unsigned32 saved = rpc_g_dg_pkt_pool.pkt_count;
  rpc_g_dg_pkt_pool.pkt_count = 0;
  RPC_MUTEX_UNLOCK(rpc_g_dg_pkt_pool.pkt_mutex);
  std::vector<rpc_dg_recvq_elt_p_t> held;
  while (rpc_dg_recvq_elt_p_t e = rpc__dg_pkt_alloc_rqe()) held.push_back(e);
  peer.send_to(client, packet(RPC_C_DG_PT_RESPONSE, 0x0C, 0));
  peer.send_to(client, packet(RPC_C_DG_PT_RESPONSE, 0x0C, 1));
  ASSERT_TRUE(client.readable(1000));
  unsigned32 discards = rpc__dg_dispatch_discards();
  dispatch();
  EXPECT_EQ(rpc__dg_dispatch_discards(), discards + 1);
  EXPECT_TRUE(client.readable(0));
  dispatch();
  EXPECT_EQ(rpc__dg_dispatch_discards(), discards + 2);
  EXPECT_FALSE(client.readable(0));
  for (rpc_dg_recvq_elt_p_t e : held) rpc__dg_pkt_free_rqe(e, nullptr);
  RPC_MUTEX_LOCK(rpc_g_dg_pkt_pool.pkt_mutex);
  rpc_g_dg_pkt_pool.pkt_count = saved;
  RPC_MUTEX_UNLOCK(rpc_g_dg_pkt_pool.pkt_mutex);
}

TEST_F(DgDispatch, PacketsNoClientCallTakesAreFreedUnanswered) {
  struct Case {
    const char *what;
    uint8_t ptype;
    bool conversation;
    bool server_socket;
    bool active;
  };
  const Case cases[] = {
      {"type 11", 11, false, false, true},
      {"a callback request", RPC_C_DG_PT_REQUEST, false, false, true},
      {"a conversation request", RPC_C_DG_PT_REQUEST, true, false, true},
      {"a quit for no server call", RPC_C_DG_PT_QUIT, false, true, true},
      {"a fack for no server call", RPC_C_DG_PT_FACK, false, true, true},
      {"a nocall for no call", RPC_C_DG_PT_NOCALL, false, false, true},
      {"a working for no call", RPC_C_DG_PT_WORKING, false, false, true},
      {"a response on an inactive socket", RPC_C_DG_PT_RESPONSE, false, false, false},
  };
  for (const Case &c : cases) {
    HdrFields h;
    h.ptype = c.ptype;
    if (c.conversation) h.if1 = 0x333a2276, h.if2 = 0, h.if3 = 0;
    if (c.server_socket) h.boot = 0;  // else the server rejects the boot time
    std::vector<uint8_t> b = h.bytes();
    if (c.conversation) {
      const uint8_t tail[8] = {0x0d, 0x00, 0x00, 0x80, 0x9c, 0x00, 0x00, 0x00};
      memcpy(&b[32], tail, 8);
    }
    client.elt.flags = c.server_socket ? RPC_C_DG_SOCK_IS_SERVER : 0;
    peer.send_to(client, b);
    ASSERT_TRUE(client.readable(1000)) << c.what;
    dispatch(c.active);
    EXPECT_FALSE(client.readable(0)) << c.what;
    EXPECT_FALSE(peer.readable(50)) << c.what;
    // A conversation request is freed by the conversation thread, once it
    // has run: read the count as the pool does, under its lock.
    EXPECT_TRUE(eventually([] {
      RPC_MUTEX_LOCK(rpc_g_dg_pkt_pool.pkt_mutex);
      unsigned32 active = rpc_g_dg_pkt_pool.active_rqes;
      RPC_MUTEX_UNLOCK(rpc_g_dg_pkt_pool.pkt_mutex);
      return active == 0;
    })) << c.what;
  }
}

TEST_F(DgDispatch, ADisabledSocketIsNotRead) {
  client.elt.flags = RPC_C_DG_SOCK_IS_DISABLED;
  peer.send_to(client, packet(RPC_C_DG_PT_RESPONSE, 0));
  ASSERT_TRUE(client.readable(1000));
  unsigned32 st = 0;
  rpc__dg_network_select_dispatch(client.elt.sock, &client.elt, true, &st);
  EXPECT_EQ(st, rpc_s_dg_sock_disabled);
  EXPECT_TRUE(client.readable(0));
}

}  // namespace
