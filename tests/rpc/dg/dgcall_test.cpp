// The call engine: receive queue ordering, the stub's data path, fack
// sending and processing, retransmission and give-up, blast growth and
// congestion, and many exchanges over a lossy wire.
#include <gtest/gtest.h>

#include <thread>

#include "rpc/dg/dgcall.h"
#include "rpc/dg/dgpool.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcsts.h"
#include "tests/rpc/dg/wire.h"

namespace {

class DgCall : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    rpc__dg_pkt_pool_init();
    w = new Wire();
  }
  void TearDown() override {
    delete w;
    EXPECT_EQ(rpc_g_dg_pkt_pool.active_rqes, 0u);
    EXPECT_EQ(rpc_g_dg_pkt_pool.active_xqes, 0u);
    rpc__dg_pkt_pool_teardown();
  }

  // A received element holding a header (and body) as written out here,
  // checked as the receiver checks it.
  rpc_dg_recvq_elt_p_t make_rqe(const HdrFields &h, const std::vector<uint8_t> &body = {}, bool big = false) {
    HdrFields x = h;
    x.len = static_cast<uint16_t>(body.size());
    std::vector<uint8_t> b = x.bytes(big);
    b.insert(b.end(), body.begin(), body.end());
    rpc_dg_recvq_elt_p_t rqe = rpc__dg_pkt_alloc_rqe();
    memcpy(rqe->pkt, b.data(), b.size());
    rqe->pkt_len = static_cast<unsigned16>(b.size());
    rqe->from.a = w->csock.addr;
    EXPECT_TRUE(rpc__dg_pkt_check(rqe, rpc__dg_is_local_addr));
    return rqe;
  }
  rpc_dg_recvq_elt_p_t data_rqe(unsigned16 fragnum, unsigned8 flags = RPC_C_DG_PF_FRAG, unsigned16 serial = 0) {
    HdrFields h;
    h.fragnum = fragnum;
    h.flags = flags;
    h.serial = serial;
    return make_rqe(h, std::vector<uint8_t>(16, static_cast<uint8_t>(fragnum)));
  }
  // Inserts into the server call; the element is freed when refused.
  bool insert(rpc_dg_recvq_elt_p_t rqe, boolean32 *wake = nullptr) {
    boolean32 wk;
    bool queued = rpc__dg_call_recvq_insert(&w->scall, rqe, &wk);
    if (!queued) rpc__dg_pkt_free_rqe(rqe, nullptr);
    if (wake) *wake = wk;
    return queued;
  }
  // Queues n fragments of 10 bytes on the client call and sends the first
  // sent of them in one blast.
  void queue_and_send(unsigned n, unsigned sent) {
    rpc_dg_call_p_t c = &w->ccall;
    for (unsigned i = 0; i < n; i++) {
      unsigned32 st;
      c->xq.part_xqe = rpc__dg_pkt_alloc_xqe(c, &st);
      ASSERT_NE(c->xq.part_xqe, nullptr);
      c->xq.part_xqe->body_len = 10;
      rpc__dg_xmitq_append_pp(c);
    }
    c->xq.blast_size = static_cast<unsigned8>(sent);
    rpc__dg_call_xmit(c, false);
  }
  std::vector<uint8_t> fack_body(unsigned16 window, unsigned16 serial, std::vector<unsigned32> mask,
                                 unsigned32 max_tsdu = 1024) {
    std::vector<uint8_t> b = {1, 0, static_cast<uint8_t>(window), static_cast<uint8_t>(window >> 8)};
    for (int i = 0; i < 4; i++) b.push_back(static_cast<uint8_t>(max_tsdu >> (8 * i)));
    for (int i = 0; i < 4; i++) b.push_back(static_cast<uint8_t>(1024 >> (8 * i)));
    b.push_back(static_cast<uint8_t>(serial));
    b.push_back(static_cast<uint8_t>(serial >> 8));
    b.push_back(static_cast<uint8_t>(mask.size()));
    b.push_back(0);
    if (mask.empty()) mask.push_back(0);
    for (unsigned32 m : mask)
      for (int i = 0; i < 4; i++) b.push_back(static_cast<uint8_t>(m >> (8 * i)));
    return b;
  }
  // Swaps a little-endian fack body into big-endian.
  static std::vector<uint8_t> big_fack(std::vector<uint8_t> b) {
    std::swap(b[2], b[3]);
    std::swap(b[4], b[7]);
    std::swap(b[5], b[6]);
    std::swap(b[8], b[11]);
    std::swap(b[9], b[10]);
    std::swap(b[12], b[13]);
    std::swap(b[14], b[15]);
    for (size_t i = 16; i + 4 <= b.size(); i += 4) {
      std::swap(b[i], b[i + 3]);
      std::swap(b[i + 1], b[i + 2]);
    }
    return b;
  }
  void fack(unsigned16 fragnum, const std::vector<uint8_t> &body, bool big = false) {
    HdrFields h;
    h.ptype = RPC_C_DG_PT_FACK;
    h.fragnum = fragnum;
    rpc_dg_recvq_elt_p_t rqe = make_rqe(h, big ? big_fack(body) : body, big);
    boolean32 sent_any;
    rpc__dg_do_fack_call(&w->csock.elt, rqe, &w->ccall, &sent_any);
    rpc__dg_pkt_free_rqe(rqe, nullptr);
  }
  std::vector<unsigned> queued_frags(rpc_dg_call_p_t c) {
    std::vector<unsigned> v;
    for (rpc_dg_xmitq_elt_p_t e = c->xq.head; e; e = e->next) v.push_back(e->fragnum);
    return v;
  }
  Wire *w = nullptr;
};

TEST_F(DgCall, ReceiveQueueKeepsFragmentOrder) {
  rpc_dg_call_p_t c = &w->scall;
  EXPECT_TRUE(insert(data_rqe(0)));
  EXPECT_TRUE(insert(data_rqe(2)));
  EXPECT_EQ(c->rq.inorder_len, 1);
  EXPECT_TRUE(insert(data_rqe(1)));
  EXPECT_EQ(c->rq.inorder_len, 3);
  EXPECT_EQ(c->rq.next_fragnum, 3);
  EXPECT_EQ(c->rq.queue_len, 3);
  EXPECT_EQ(c->rq.high_fragnum, 2);

  // A second copy of an in-order fragment counts as a duplicate; of an
  // out-of-order one, it is refused without counting.
  unsigned32 dups = rpc_g_dg_stats.dups_rcvd;
  EXPECT_FALSE(insert(data_rqe(1)));
  EXPECT_EQ(rpc_g_dg_stats.dups_rcvd, dups + 1);
  EXPECT_TRUE(insert(data_rqe(5)));
  EXPECT_FALSE(insert(data_rqe(5)));
  EXPECT_EQ(rpc_g_dg_stats.dups_rcvd, dups + 1);

  // The oldest queued fragment is 0: 95 numbers on is taken, 96 is not.
  EXPECT_TRUE(insert(data_rqe(95)));
  EXPECT_FALSE(insert(data_rqe(96)));
  EXPECT_EQ(c->rq.queue_len, 5);
}

TEST_F(DgCall, AFragmentSentAgainThatAsksForAFackGetsOne) {
  // Its first fack was lost: without a second the sender waits on.
  EXPECT_TRUE(insert(data_rqe(0, RPC_C_DG_PF_FRAG, 1)));
  ASSERT_TRUE(w->csock.readable(1000));
  w->csock.recv_raw();
  EXPECT_FALSE(insert(data_rqe(0, RPC_C_DG_PF_FRAG, 2)));
  ASSERT_TRUE(w->csock.readable(1000));
  std::vector<uint8_t> p = w->csock.recv_raw();
  ASSERT_GE(p.size(), 80u);
  EXPECT_EQ(p[1], RPC_C_DG_PT_FACK);
  EXPECT_EQ(le16(&p[76]), 0);  // fragment 0 is in
  // A copy that asks for none gets none.
  EXPECT_FALSE(insert(data_rqe(0, RPC_C_DG_PF_FRAG | RPC_C_DG_PF_NO_FACK, 3)));
  EXPECT_FALSE(w->csock.readable(200));
}

// The stub is woken once a batch of fragments is in order, not at each;
// debug switch 10 sets the batch.
TEST_F(DgCall, ReceiverWakesOnceABatchOfFragmentsIsInOrderOrAtTheLast) {
  struct Case {
    const char *switches;
    unsigned16 batch;
  };
  const Case cases[] = {{nullptr, RPC_C_DG_WAKE_QSIZE}, {"10.4", 4}};
  boolean32 wake;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.batch);
    unsigned32 st = rpc_s_ok;
    if (c.switches) rpc__dbg_set_switches(c.switches, &st);
    ASSERT_EQ(st, rpc_s_ok);
    w->next_exchange();
    // One out of order first: it does not count until the gap is filled.
    EXPECT_TRUE(insert(data_rqe(c.batch - 1), &wake));
    EXPECT_FALSE(wake);
    for (unsigned16 f = 0; f < c.batch - 2; f++) {
      EXPECT_TRUE(insert(data_rqe(f), &wake));
      EXPECT_FALSE(wake) << f;
    }
    EXPECT_TRUE(insert(data_rqe(c.batch - 2), &wake));
    EXPECT_TRUE(wake);
    EXPECT_EQ(w->scall.rq.inorder_len, c.batch);
  }
  rpc__dbg_clear_switches();
  w->next_exchange();
  EXPECT_TRUE(insert(data_rqe(0), &wake));
  EXPECT_TRUE(insert(data_rqe(1, RPC_C_DG_PF_FRAG | RPC_C_DG_PF_LAST_FRAG | RPC_C_DG_PF_NO_FACK), &wake));
  EXPECT_TRUE(wake);
  EXPECT_TRUE(w->scall.rq.all_pkts_recvd);
  // An unfragmented packet is all there is.
  w->next_exchange();
  EXPECT_TRUE(insert(data_rqe(0, 0), &wake));
  EXPECT_TRUE(wake);
  EXPECT_TRUE(w->scall.rq.all_pkts_recvd);
}

TEST_F(DgCall, ACallWithoutReservationKeepsOnlyTheFirstPacketOfItsRequest) {
  // A server call waiting for a thread: a request whole in its first
  // packet is whole when the call runs; of a longer one, fragment 0 stays
  // and nothing after it, and no fack tells the client to send on.
  w->scall.has_pkt_reservation = 0;
  EXPECT_TRUE(insert(data_rqe(0)));
  EXPECT_FALSE(insert(data_rqe(1)));
  EXPECT_FALSE(insert(data_rqe(0)));
  EXPECT_EQ(w->scall.rq.queue_len, 1);
  EXPECT_FALSE(w->scall.rq.all_pkts_recvd);
  EXPECT_FALSE(w->csock.readable(200));
  rpc__dg_recvq_free(&w->scall.rq);
  rpc__dg_recvq_init(&w->scall.rq);
  // Not a fragment: the request is whole.
  EXPECT_TRUE(insert(data_rqe(0, 0)));
  EXPECT_TRUE(w->scall.rq.all_pkts_recvd);
  EXPECT_EQ(w->scall.rq.queue_len, 1);
  // A fragment other than the first is not kept.
  rpc__dg_recvq_free(&w->scall.rq);
  rpc__dg_recvq_init(&w->scall.rq);
  EXPECT_FALSE(insert(data_rqe(1)));
  EXPECT_EQ(w->scall.rq.queue_len, 0);
}

TEST_F(DgCall, TheStubGetsEachFragmentAsItsBuffer) {
  EXPECT_TRUE(insert(data_rqe(0)));
  EXPECT_TRUE(insert(data_rqe(1, RPC_C_DG_PF_FRAG | RPC_C_DG_PF_LAST_FRAG)));
  rpc_dg_call_p_t c = &w->scall;
  RPC_DG_CALL_LOCK(c);
  for (int f = 0; f < 2; f++) {
    rpc_iovector_elt_t e;
    unsigned32 st;
    rpc__dg_call_receive_int(c, &e, &st);
    ASSERT_EQ(st, rpc_s_ok);
    EXPECT_EQ(e.buff_len, 136u);
    EXPECT_EQ(e.data_len, 16u);
    EXPECT_EQ(e.data_addr[0], f);
    EXPECT_EQ(e.buff_dealloc, rpc__dg_pkt_free_rqe_for_stub);
    e.buff_dealloc(e.buff_addr);
  }
  rpc_iovector_elt_t e;
  unsigned32 st;
  rpc__dg_call_receive_int(c, &e, &st);
  EXPECT_EQ(st, rpc_s_ok);
  EXPECT_EQ(e.buff_addr, nullptr);
  EXPECT_EQ(e.data_len, 0u);
  // An orphaned call hands out nothing more.
  rpc__dg_call_set_state(c, rpc_e_dg_cs_orphan);
  rpc__dg_call_receive_int(c, &e, &st);
  EXPECT_EQ(st, rpc_s_call_orphaned);
  RPC_DG_CALL_UNLOCK(c);
}

TEST_F(DgCall, StubDataBecomesFragmentsWithTheLastMarkedOnlyWhenFragmented) {
  struct Case {
    size_t size;
    unsigned16 base_flags;
    std::vector<unsigned> lens;
    std::vector<unsigned> flags;  // first transmission of each fragment
  };
  const Case cases[] = {
      {408, RPC_C_DG_PF_IDEMPOTENT, {408}, {0x20}},
      {816, RPC_C_DG_PF_IDEMPOTENT, {408, 408}, {0x04, 0x0E}},
      {1000, 0, {408, 408, 184}, {0x04, 0x04, 0x0E}},
      {0, 0, {0}, {0x00}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.size);
    w->next_exchange();
    w->seen.clear();
    w->ccall.xq.base_flags = k.base_flags;
    std::vector<uint8_t> data(k.size);
    for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<uint8_t>(i * 7);
    unsigned32 sst = 1, rst = 1;
    std::vector<uint8_t> got;
    std::atomic<bool> sent{false}, received{false};
    std::thread sender([&] {
      Wire::stub_send(&w->ccall, data, &sst);
      sent = true;
    });
    std::thread receiver([&] {
      Wire::stub_receive(&w->scall, &got, &rst);
      received = true;
    });
    EXPECT_TRUE(w->run_until([&] { return sent.load() && received.load(); }));
    sender.join();
    receiver.join();
    EXPECT_EQ(sst, rpc_s_ok);
    EXPECT_EQ(rst, rpc_s_ok);
    EXPECT_EQ(got, data);
    std::vector<unsigned> lens, flags;
    unsigned next = 0;
    for (const WirePkt &p : w->seen)
      if (p.to_server && p.ptype() == RPC_C_DG_PT_REQUEST && p.fragnum() == next) {
        lens.push_back(p.len());
        flags.push_back(p.flags());
        next++;
      }
    EXPECT_EQ(lens, k.lens);
    EXPECT_EQ(flags, k.flags);
  }
}

TEST_F(DgCall, FackSenderDescribesTheQueue) {
  rpc_dg_call_p_t c = &w->scall;
  c->rq.window_size = 200;  // more than a queue holds
  EXPECT_TRUE(insert(data_rqe(1, RPC_C_DG_PF_FRAG, 7)));
  EXPECT_TRUE(insert(data_rqe(3, RPC_C_DG_PF_FRAG, 8)));
  w->csock.recv_raw();  // the facks the inserts sent
  w->csock.recv_raw();
  RPC_DG_CALL_LOCK(c);
  rpc__dg_call_xmit_fack(c, nullptr, false);
  RPC_DG_CALL_UNLOCK(c);
  ASSERT_TRUE(w->csock.readable(1000));
  std::vector<uint8_t> p = w->csock.recv_raw();
  ASSERT_EQ(p.size(), 100u);
  EXPECT_EQ(p[1], RPC_C_DG_PT_FACK);
  EXPECT_EQ(p[2], 0);
  EXPECT_EQ(le16(&p[74]), 20);      // len
  EXPECT_EQ(le16(&p[76]), 0xFFFF);  // nothing yet in order
  const uint8_t body[20] = {1, 0, 94, 0, 0xE8, 0x01, 0, 0, 0xE8, 0x01, 0, 0, 8, 0, 1, 0, 0x0A, 0, 0, 0};
  EXPECT_EQ(memcmp(&p[80], body, 20), 0);  // window 96 - 2, bits 1 and 3: fragments 1 and 3

  // A nocall carries the same body; a call without reservation offers no
  // window; an element taken while rationing offers 1, while low 2.
  c->has_pkt_reservation = 0;
  RPC_DG_CALL_LOCK(c);
  rpc__dg_call_xmit_fack(c, nullptr, true);
  c->has_pkt_reservation = 1;
  rpc_dg_recvq_elt_p_t r = data_rqe(9, RPC_C_DG_PF_FRAG, 9);
  r->flags = RPC_C_DG_RQE_RATIONING;
  rpc__dg_call_xmit_fack(c, r, false);
  r->flags = RPC_C_DG_RQE_LOW_ON_PKTS;
  rpc__dg_call_xmit_fack(c, r, false);
  RPC_DG_CALL_UNLOCK(c);
  rpc__dg_pkt_free_rqe(r, nullptr);
  const unsigned want[3][2] = {{RPC_C_DG_PT_NOCALL, 0}, {RPC_C_DG_PT_FACK, 1}, {RPC_C_DG_PT_FACK, 2}};
  for (auto &wnt : want) {
    ASSERT_TRUE(w->csock.readable(1000));
    p = w->csock.recv_raw();
    EXPECT_EQ(p[1], wnt[0]);
    EXPECT_EQ(le16(&p[82]), wnt[1]);
  }
  // More than 32 fragments ahead need more mask words.
  EXPECT_TRUE(insert(data_rqe(40, RPC_C_DG_PF_FRAG, 10)));
  w->csock.recv_raw();
  RPC_DG_CALL_LOCK(c);
  rpc__dg_call_xmit_fack(c, nullptr, false);
  RPC_DG_CALL_UNLOCK(c);
  ASSERT_TRUE(w->csock.readable(1000));
  p = w->csock.recv_raw();
  ASSERT_EQ(p.size(), 80u + 24u);
  EXPECT_EQ(le16(&p[74]), 24);
  EXPECT_EQ(le16(&p[94]), 2);  // selack_len
  EXPECT_EQ(le32(&p[96]), 0x0Au);
  EXPECT_EQ(le32(&p[100]), 1u << 8);  // fragment 40
}

TEST_F(DgCall, FackWithoutBodyFreesThroughItsFragment) {
  queue_and_send(10, 6);
  rpc_dg_call_p_t c = &w->ccall;
  EXPECT_EQ(c->xq.cwindow_size, 6);
  fack(3, {});
  EXPECT_EQ(queued_frags(c), (std::vector<unsigned>{4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(c->xq.cwindow_size, 2);
  EXPECT_EQ(c->xq.blast_size, 4);  // 2 per freed fragment, at most max_blast_size
  EXPECT_EQ(c->xq.awaiting_ack, 0);
}

TEST_F(DgCall, AFackToACallThatTransmitsSendsTheNextBlastFromTheHandler) {
  rpc_dg_call_p_t c = &w->ccall;
  rpc__dg_call_set_state(c, rpc_e_dg_cs_xmit);
  queue_and_send(10, 2);
  for (int i = 0; i < 2; i++) {
    ASSERT_TRUE(w->ssock.readable(1000));
    w->ssock.recv_raw();
  }
  fack(1, {});
  // Fragments 2 to 5 went at once, nothing is left for the stub's thread;
  // the blast's middle and last packets ask for a fack.
  EXPECT_EQ(c->xq.blast_size, 0);
  EXPECT_EQ(c->xq.cwindow_size, 4);
  const unsigned want_flags[4] = {0x0C, 0x04, 0x0C, 0x04};
  unsigned serial = 2;
  for (unsigned f = 2; f < 6; f++) {
    ASSERT_TRUE(w->ssock.readable(1000));
    std::vector<uint8_t> p = w->ssock.recv_raw();
    ASSERT_GE(p.size(), 80u);
    EXPECT_EQ(le16(&p[76]), f);
    EXPECT_EQ(p[2], want_flags[f - 2]) << f;
    EXPECT_EQ((p[7] << 8) | p[79], serial++);
  }
  EXPECT_FALSE(w->ssock.readable(50));
  EXPECT_EQ(queued_frags(c), (std::vector<unsigned>{2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(DgCall, FackWithZeroWindowSendsNothingAndKeepsTheBackOff) {
  queue_and_send(6, 2);
  rpc_dg_call_p_t c = &w->ccall;
  c->xq.rexmit_timeout = 80;
  fack(1, fack_body(0, 1, {}));
  EXPECT_EQ(c->xq.window_size, 0);
  EXPECT_EQ(c->xq.blast_size, 0);
  EXPECT_EQ(c->xq.rexmit_timeout, 80u);
  fack(1, fack_body(8, 1, {}));
  EXPECT_EQ(c->xq.rexmit_timeout, rpc__dg_scaled_seconds(2));
  EXPECT_GT(c->xq.blast_size, 0);
}

TEST_F(DgCall, SelectiveMaskFreesAndMarksLossesInEitherByteOrder) {
  for (bool big : {false, true}) {
    SCOPED_TRACE(big ? "big-endian" : "little-endian");
    w->next_exchange();
    queue_and_send(8, 8);
    rpc_dg_call_p_t c = &w->ccall;
    // Fragment 7 (serial 7) caused the fack: 5 and 7 arrived, 6 is lost.
    fack(4, fack_body(8, 7, {0b101}), big);
    EXPECT_EQ(queued_frags(c), (std::vector<unsigned>{6}));
    ASSERT_NE(c->xq.rexmitq, nullptr);
    EXPECT_EQ(c->xq.rexmitq->fragnum, 6u);
    EXPECT_EQ(c->xq.last_fack_serial, 7);
    EXPECT_EQ(c->xq.blast_size, 1);
    EXPECT_EQ(c->xq.snd_frag_size, 488u);  // the peer's 1024 is above ours
  }
  // The same mask from a fack caused by fragment 5 leaves 6 in flight.
  w->next_exchange();
  queue_and_send(8, 8);
  fack(4, fack_body(8, 5, {0b101}));
  EXPECT_EQ(w->ccall.xq.rexmitq, nullptr);
  EXPECT_EQ(queued_frags(&w->ccall), (std::vector<unsigned>{6}));
}

TEST_F(DgCall, FackBodiesThatDoNotHoldWhatTheySayAreBounded) {
  queue_and_send(8, 8);
  rpc_dg_call_p_t c = &w->ccall;
  // Too short for its fields: only the header's fragment counts.
  std::vector<uint8_t> body = fack_body(2, 7, {0xFF});
  body.resize(11);
  fack(1, body);
  EXPECT_EQ(c->xq.window_size, 8);
  EXPECT_EQ(queued_frags(c).front(), 2u);
  // A mask count far beyond the body: only the words present are read.
  body = fack_body(8, 7, {0b1});
  body[14] = 0xFF;
  body[15] = 0xFF;
  fack(2, body);
  EXPECT_EQ(queued_frags(c), (std::vector<unsigned>{4, 5, 6, 7}));
  // A transport size that leaves no body is not taken; another version is
  // not read.
  fack(2, fack_body(8, 7, {}, 64));
  EXPECT_EQ(c->xq.snd_frag_size, 488u);
  body = fack_body(3, 7, {});
  body[0] = 2;
  fack(2, body);
  EXPECT_EQ(c->xq.window_size, 8);
}

TEST_F(DgCall, LossesShrinkTheBlastAndRaiseTheThrottle) {
  queue_and_send(20, 4);
  rpc_dg_call_p_t c = &w->ccall;
  c->xq.max_blast_size = 8;
  struct Step {
    unsigned max_blast, throttle;
  };
  const Step steps[] = {{6, 3}, {4, 5}, {4, 5}};
  unsigned16 frag = 0;
  for (const Step &s : steps) {
    // Fragment frag + 1 is lost, frag + 2 arrived and caused the fack.
    rpc_dg_xmitq_elt_p_t e = c->xq.head;
    while (e && e->fragnum != static_cast<unsigned>(frag + 2)) e = e->next;
    ASSERT_NE(e, nullptr);
    fack(frag, fack_body(8, e->serial_num, {0b10}));
    EXPECT_EQ(c->xq.max_blast_size, s.max_blast);
    EXPECT_EQ(c->xq.xq_timer_throttle, s.throttle);
    EXPECT_EQ(c->xq.xq_timer, s.throttle * 8);
    EXPECT_EQ(c->xq.high_cwindow, 0);
    c->xq.blast_size = 4;
    rpc__dg_call_xmit(c, false);
    frag = static_cast<unsigned16>(frag + 2);
  }
}

TEST_F(DgCall, FackTargetsByWindow) {
  const unsigned want[17] = {0, 1, 2, 2, 2, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4};
  for (unsigned i = 0; i <= 16; i++) EXPECT_EQ(rpc__dg_fack_target(i), want[i]) << i;
  EXPECT_EQ(rpc__dg_fack_target(20), 5u);
  EXPECT_EQ(rpc__dg_fack_target(96), 24u);
  EXPECT_EQ(rpc__dg_fack_target(1024), 0u);  // the quotient's low 8 bits
}

TEST_F(DgCall, RetransmissionBacksOffAndGivesUpByTheKnob) {
  struct Case {
    unsigned32 knob;
    unsigned32 fail_tick;  // 0: never within the run
  };
  const Case cases[] = {{RPC_C_DG_INFINITE_COM_TIMEOUT, 0}, {5, 300}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.knob);
    w->next_exchange();
    rpc_dg_call_p_t c = &w->ccall;
    c->com_timeout_knob = k.knob;
    rpc__dg_call_set_state(c, rpc_e_dg_cs_final);  // the timer sends itself
    queue_and_send(1, 1);
    ASSERT_TRUE(w->ssock.readable(1000));
    w->ssock.recv_raw();  // the first transmission
    rpc_clock_t start = rpc__clock_stamp();
    std::vector<unsigned32> sends;
    std::vector<unsigned> serials;
    unsigned32 failed_at = 0;
    for (unsigned32 t = 1; t <= 1200; t++) {
      Wire::advance_ticks(1);
      rpc__dg_call_xmitq_timer(c);
      while (w->ssock.readable(0)) {
        std::vector<uint8_t> p = w->ssock.recv_raw();
        sends.push_back(rpc__clock_stamp() - start);
        serials.push_back((p[7] << 8) | p[79]);
      }
      if (!failed_at && c->status != rpc_s_ok) failed_at = rpc__clock_stamp() - start;
    }
    while (w->ssock.readable(0)) w->ssock.recv_raw();
    ASSERT_GE(sends.size(), 4u);
    std::vector<unsigned32> first(sends.begin(), sends.begin() + 4);
    EXPECT_EQ(first, (std::vector<unsigned32>{20, 60, 140, 220}));  // 2, 4, 8, 8 seconds
    for (size_t i = 1; i < serials.size(); i++) EXPECT_EQ(serials[i], serials[i - 1] + 1);
    EXPECT_EQ(failed_at, k.fail_tick);
    if (k.fail_tick) {
      EXPECT_EQ(c->status, rpc_s_comm_failure);
    }
  }
}

TEST_F(DgCall, ManyExchangesSurviveALossyWire) {
  std::mt19937 rng(31);
  w->policy = [&](const WirePkt &) {
    unsigned r = rng() % 100;
    if (r < 10) return WireFate::drop;
    if (r < 20) return WireFate::hold;
    if (r < 30) return WireFate::dup;
    return WireFate::deliver;
  };
  const int kExchanges = 1000;
  for (int x = 0; x < kExchanges; x++) {
    if (x) w->next_exchange();
    std::vector<uint8_t> request(409 + (x * 37) % 2000), response(409 + (x * 53) % 2400);
    for (size_t i = 0; i < request.size(); i++) request[i] = static_cast<uint8_t>(x + i);
    for (size_t i = 0; i < response.size(); i++) response[i] = static_cast<uint8_t>(3 * x + i);
    std::vector<uint8_t> got_request, got_response;
    unsigned32 st[4] = {1, 1, 1, 1};
    std::atomic<int> finished{0};
    std::thread client([&] {
      Wire::client_exchange(&w->ccall, request, &got_response, st);
      finished++;
    });
    std::thread server([&] {
      Wire::stub_receive(&w->scall, &got_request, &st[2]);
      Wire::stub_send(&w->scall, response, &st[3]);
      // The response is out: the server's timer and the facks send what
      // is left.
      RPC_DG_CALL_LOCK(&w->scall);
      rpc__dg_call_set_state(&w->scall, rpc_e_dg_cs_final);
      if (w->scall.xq.blast_size) rpc__dg_call_xmit(&w->scall, false);
      RPC_DG_CALL_UNLOCK(&w->scall);
      finished++;
    });
    bool done = w->run_until([&] { return finished.load() == 2; }, 3000);
    if (!done) {
      for (rpc_dg_call_p_t c : {&w->ccall, &w->scall}) {
        fprintf(stderr, "%s state %u st %x xq head %d fu %d tail %d nf %u bs %u cw %u fo %u ws %u mbs %u push %u part %d | rq nf %u hf %u ql %u il %u all %u rf %u\n",
          c == &w->ccall ? "C" : "S", c->state, c->status, c->xq.head ? (int)c->xq.head->fragnum : -1,
          c->xq.first_unsent ? (int)c->xq.first_unsent->fragnum : -1, c->xq.tail ? (int)c->xq.tail->fragnum : -1,
          c->xq.next_fragnum, c->xq.blast_size, c->xq.cwindow_size, c->xq.freqs_out, c->xq.window_size, c->xq.max_blast_size, c->xq.push,
          c->xq.part_xqe ? (int)c->xq.part_xqe->body_len : -1, c->rq.next_fragnum, c->rq.high_fragnum, c->rq.queue_len,
          c->rq.inorder_len, c->rq.all_pkts_recvd, c->rq.recving_frags);
      }
      fprintf(stderr, "sizes req %zu/%zu resp %zu/%zu finished %d\n", got_request.size(), request.size(), got_response.size(), response.size(), finished.load());
      // Unstick the stubs so that the threads can be joined.
      for (rpc_dg_call_p_t c : {&w->ccall, &w->scall}) {
        RPC_DG_CALL_LOCK(c);
        rpc__dg_call_signal_failure(c, rpc_s_comm_failure);
        RPC_DG_CALL_UNLOCK(c);
      }
    }
    client.join();
    server.join();
    ASSERT_TRUE(done) << "exchange " << x;
    for (unsigned32 s : st) ASSERT_EQ(s, rpc_s_ok) << "exchange " << x;
    ASSERT_EQ(got_request, request) << "exchange " << x;
    ASSERT_EQ(got_response, response) << "exchange " << x;
  }
}

}  // namespace
