// Both call machines over a socket pair: how stub data is cut into
// fragments and what each side sends and queues.
#include <sys/socket.h>

#include <cstring>
#include <thread>

#include "cn_fixture.h"
#include "rpc/cn/cncall.h"
#include "rpc/exc_handling.h"
#include "tests/rpc/failing_new.h"

namespace {

using cntest::Bytes;

struct Frag {
  unsigned8 ptype = 0, flags = 0;
  unsigned32 call_id = 0;
  Bytes whole;
};

// Reads fragments until one carries the last-fragment flag (or a 16-byte
// packet arrives).
std::vector<Frag> ReadReply(int fd) {
  std::vector<Frag> out;
  for (;;) {
    Frag f;
    f.whole.resize(16);
    if (!fakeprot::read_all(fd, f.whole.data(), 16)) break;
    unsigned16 len = static_cast<unsigned16>(f.whole[8] | (f.whole[9] << 8));
    f.whole.resize(len);
    if (len > 16 && !fakeprot::read_all(fd, f.whole.data() + 16, len - 16)) break;
    f.ptype = f.whole[2];
    f.flags = f.whole[3];
    memcpy(&f.call_id, f.whole.data() + 12, 4);
    out.push_back(f);
    if ((f.flags & RPC_C_CN_FLAGS_LAST_FRAG) || len == 16) break;
  }
  return out;
}

Bytes Payload(size_t n, unsigned seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; i++) b[i] = static_cast<unsigned8>(i * 7 + seed + i / 251);
  return b;
}

// Whether a cancel is pending on this thread (taken, if so).
bool CancelPending() {
  volatile bool cancelled = false;
  TRY
    dce_pthread_testcancel();
  CATCH(exc_e_cancel)
    cancelled = true;
  ENDTRY
  return cancelled;
}

class CnCall : public cntest::CnTest {
 public:
  int sv[2] = {-1, -1};
  rpc_cn_assoc_t assoc = {};
  rpc_cn_call_rep_t call = {};

  void SetUp() override {
    CnTest::SetUp();
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    assoc.socket = sv[0];
    assoc.conn_state = RPC_C_CN_OPEN;
    assoc.max_xmit_frag = 4096;
    RPC_COND_INIT(assoc.frag_cond);
    RPC_COND_INIT(assoc.rcvr_cond);
    rpc__cn_call_ccb_create(&call);
    ASSERT_NE(call.header_buf, nullptr);
    call.assoc = &assoc;
    call.max_xmit_frag = 4096;
  }
  void TearDown() override {
    rpc__cn_buffer_release_data(&call);
    while (assoc.frags.first) {
      auto *fb = static_cast<rpc_cn_fragbuf_p_t>(assoc.frags.first);
      assoc.frags.first = fb->link.next;
      RPC_CN_FRAGBUF_RELEASE(fb);
    }
    rpc__cn_call_ccb_free(&call);
    RPC_COND_DELETE(assoc.frag_cond);
    RPC_COND_DELETE(assoc.rcvr_cond);
    if (sv[0] >= 0) close(sv[0]);
    close(sv[1]);
    CnTest::TearDown();
  }

  // A client call as its start leaves it: the request header, the machine
  // waiting for stub data.
  void ClientCall(unsigned32 call_id, unsigned8 extra_flags = 0) {
    rpc__cn_sm_init(rpc_g_cn_client_call_sm, rpc_g_cn_client_call_pred_tbl, rpc_g_cn_client_call_act_tbl,
                    &call.call_sm);
    call.call_sm.cur_state = RPC_C_CLIENT_CALL_STUB_WAIT;
    call.common.flags = 0;
    unsigned8 *h = call.header_buf->data_p;
    h[2] = RPC_C_CN_PKT_REQUEST;
    h[3] = static_cast<unsigned8>(RPC_C_CN_FLAGS_FIRST_FRAG | extra_flags);
    memcpy(h + 12, &call_id, 4);
    h[20] = 1;
    h[22] = 7;
    call.hdr_bytes = 24;
    rpc__cn_buffer_reset(&call);
  }

  // A server call for its first request fragment.
  void ServerCall() {
    rpc__cn_sm_init(rpc_g_cn_server_call_sm, rpc_g_cn_server_call_pred_tbl, rpc_g_cn_server_call_act_tbl,
                    &call.call_sm);
    call.common.flags = RPC_C_CALL_IS_SERVER;
  }
  // A server call given the request fragment of these flags, call id and
  // stub data, as the receiver hands it over.
  void IndicatedRequest(unsigned8 flags, unsigned32 call_id, const Bytes &body) {
    ServerCall();
    rpc_cn_fragbuf_p_t req = Received(RPC_C_CN_PKT_REQUEST, flags, call_id, body);
    EXPECT_EQ(Eval(RPC_C_CALL_RPC_IND, req), 0u);
    assoc.frags.first = assoc.frags.last = nullptr;
    RPC_CN_FRAGBUF_RELEASE(req);
  }

  unsigned32 Eval(unsigned8 event, pointer_t param) {
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    unsigned32 st = rpc__cn_sm_evaluate(event, param, &call, &call.call_sm);
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return st;
  }

  // A received fragment of the given type, in a large buffer.
  rpc_cn_fragbuf_p_t Received(unsigned8 ptype, unsigned8 flags, unsigned32 call_id, const Bytes &body,
                              unsigned32 hdr = 24) {
    rpc_cn_fragbuf_p_t fb = rpc__cn_fragbuf_alloc(TRUE);
    unsigned16 len = static_cast<unsigned16>(hdr + body.size());
    rpc__cn_pkt_format_hdr(fb->data_p, ptype, flags, len, 0, call_id);
    memset(fb->data_p + 16, 0, hdr - 16);
    if (!body.empty()) memcpy(fb->data_p + hdr, body.data(), body.size());
    fb->data_size = len;
    EXPECT_EQ(rpc__cn_pkt_view(fb->data_p, len, &fb->view), 0u);  // as the receiver leaves it
    return fb;
  }
};

struct Elt {
  size_t size;
  unsigned8 flags;
};

// Stub data shaped as the given elements, sent as the last request data.
std::vector<Frag> SendRequest(CnCall *t, const std::vector<Elt> &shape, Bytes *all, int fd) {
  std::vector<Bytes> bufs;
  std::vector<unsigned char> storage(sizeof(rpc_iovector_t) + shape.size() * sizeof(rpc_iovector_elt_t));
  auto *iov = reinterpret_cast<rpc_iovector_p_t>(storage.data());
  iov->num_elt = static_cast<unsigned16>(shape.size());
  for (size_t i = 0; i < shape.size(); i++) bufs.push_back(Payload(shape[i].size, static_cast<unsigned>(i)));
  for (size_t i = 0; i < shape.size(); i++) {
    rpc_iovector_elt_t &e = iov->elt[i];
    e = {};
    e.flags = shape[i].flags;
    e.data_addr = e.buff_addr = bufs[i].data();
    e.buff_len = e.data_len = static_cast<unsigned32>(bufs[i].size());
    all->insert(all->end(), bufs[i].begin(), bufs[i].end());
  }
  std::vector<Frag> got;
  std::thread reader([&] { got = ReadReply(fd); });
  unsigned32 st = t->Eval(RPC_C_CALL_LAST_TRANSMIT_REQ, iov);
  reader.join();
  EXPECT_EQ(st, 0u);
  return got;
}

// Concatenated stub data of request fragments, each checked for its own
// header: call id, frag_len, context id and opnum.
Bytes StubData(const std::vector<Frag> &frags, unsigned32 call_id, unsigned32 hdr = 24) {
  Bytes out;
  for (const Frag &f : frags) {
    EXPECT_EQ(f.call_id, call_id);
    EXPECT_GE(f.whole.size(), hdr);
    out.insert(out.end(), f.whole.begin() + hdr, f.whole.end());
  }
  return out;
}

TEST_F(CnCall, RequestDataIsCutAtTheFragmentSize) {
  struct Case {
    const char *name;
    std::vector<Elt> shape;
    std::vector<size_t> lens;
    std::vector<unsigned8> flags;
  };
  const Case cases[] = {
      {"10000 linked", {{10000, 0}}, {4096, 4096, 1880}, {0x01, 0x00, 0x02}},
      {"8144 linked fills two", {{8144, 0}}, {4096, 4096}, {0x01, 0x02}},
      {"8144 kept by the stub, copied", {{8144, 1}}, {4096, 4096}, {0x01, 0x02}},
      {"small pieces copied", std::vector<Elt>(50, Elt{200, 0}), {4096, 4096, 1880}, {0x01, 0x00, 0x02}},
      {"empty elements add nothing", {{0, 0}, {300, 0}, {0, 0}}, {324}, {0x03}},
      {"no data: the header alone", {}, {24}, {0x03}},
      // 14 linked elements fill the vector: the fifteenth sends a short
      // fragment.
      {"fifteenth element", std::vector<Elt>(15, Elt{201, 0}), {24 + 14 * 201, 24 + 201}, {0x01, 0x02}},
  };
  unsigned32 id = 40;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ClientCall(++id);
    Bytes sent;
    std::vector<Frag> got = SendRequest(this, c.shape, &sent, sv[1]);
    ASSERT_EQ(got.size(), c.lens.size());
    for (size_t i = 0; i < got.size(); i++) {
      EXPECT_EQ(got[i].ptype, RPC_C_CN_PKT_REQUEST);
      EXPECT_EQ(got[i].whole.size(), c.lens[i]) << i;
      EXPECT_EQ(got[i].flags, c.flags[i]) << i;
      EXPECT_EQ(got[i].whole[20], 1);
      EXPECT_EQ(got[i].whole[22], 7);
      EXPECT_EQ(got[i].whole[16] | got[i].whole[17] | got[i].whole[18] | got[i].whole[19], 0);
    }
    EXPECT_EQ(StubData(got, id), sent);
    EXPECT_EQ(call.call_sm.cur_state, RPC_C_CLIENT_CALL_RESPONSE);
    EXPECT_TRUE(call.progress_flags & RPC_C_CALL_MGR_EXECUTED || c.shape.empty());
  }
}

TEST_F(CnCall, AMegabyteInBothShapesArrivesIntact) {
  for (unsigned8 keep : {0, 1}) {
    ClientCall(9);
    Bytes sent;
    std::vector<Elt> shape(512, Elt{2048, keep});
    std::vector<Frag> got = SendRequest(this, shape, &sent, sv[1]);
    ASSERT_FALSE(got.empty());
    for (const Frag &f : got) EXPECT_LE(f.whole.size(), 4096u);
    EXPECT_EQ(StubData(got, 9), sent);
  }
}

TEST_F(CnCall, AMaybeRequestCompletesAtOnce) {
  ClientCall(3, RPC_C_CN_FLAGS_MAYBE);
  Bytes sent;
  std::vector<Frag> got = SendRequest(this, {{10, 0}}, &sent, sv[1]);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].flags, 0x43);
  EXPECT_EQ(call.call_sm.cur_state, RPC_C_CLIENT_CALL_CALL_COMPLETED);
}

TEST_F(CnCall, AQueuedCancelRidesOnTheFirstFragmentOnly) {
  ClientCall(5);
  call.u.client.pending_cancels = 1;
  Bytes sent;
  std::vector<Frag> got = SendRequest(this, {{5000, 0}}, &sent, sv[1]);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].flags, 0x05);
  // The flag stays set in the header for the call's later fragments.
  EXPECT_EQ(got[1].flags, 0x06);
  EXPECT_EQ(call.u.client.pending_cancels, 0);
}

// The cancel timer running out fails the call, cancels the thread waiting
// in it and leaves the cancel to be posted again when the call ends.
TEST_F(CnCall, TheCancelTimersExpiryFailsTheCallAndCancelsItsThread) {
  ClientCall(6);
  call.u.client.caller_thread = dce_pthread_self();
  call.u.client.client_flags = RPC_C_CALL_CANCEL_TIMER_ARMED;
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc__cn_call_cancel_timer(&call);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  EXPECT_EQ(call.call_status, rpc_s_cancel_timeout);
  EXPECT_EQ(call.u.client.client_flags, static_cast<unsigned32>(RPC_C_CALL_REPOST_CANCEL));
  EXPECT_TRUE(CancelPending());
}

// A cancel caught in a call with a finite time-out arms the call's cancel
// timer: one that finds no memory for it (its ticket or its place among the
// timers) fails the call's operation with rpc_s_no_memory, the timer not
// armed; the next cancel, memory back, arms it, and the timer ends the call.
TEST_F(CnCall, ACancelWhoseTimerCannotBeArmedFailsTheOperationAndTheNextArmsIt) {
  if (!failing_new::available()) GTEST_SKIP() << "allocations cannot be made to fail in this build";
  if (cntest::timer_thread_ended) GTEST_SKIP() << cntest::kNoTimerThread;
  ClientCall(12);
  call.u.client.cancel_timeout_secs = 1;
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  bool armed = false;
  int refused = 0;
  for (long n = 0; n < 100 && !armed; n++) {
    SCOPED_TRACE(n);
    unsigned32 st = 1;
    boolean32 go_on = FALSE;
    const failing_new::Run run =
        failing_new::run_failing_from(n, [&] { go_on = rpc__cn_call_local_cancel(&call, &st); });
    EXPECT_FALSE(run.escaped) << "the allocation's failure came out of the cancel";
    if (run.escaped) break;
    armed = (call.u.client.client_flags & RPC_C_CALL_CANCEL_TIMER_ARMED) != 0;
    if (st == rpc_s_ok) {
      EXPECT_TRUE(go_on);
      EXPECT_TRUE(armed);
      continue;
    }
    EXPECT_TRUE(run.failed);
    EXPECT_EQ(st, rpc_s_no_memory);
    EXPECT_FALSE(go_on);
    EXPECT_FALSE(armed);
    refused++;
  }
  // Its ticket and its timer each need memory.
  EXPECT_GE(refused, 2);
  EXPECT_EQ(call.u.client.pending_cancels, refused + 1);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  ASSERT_TRUE(armed);
  EXPECT_TRUE(eventually([&] {
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    const bool ended = call.call_status == rpc_s_cancel_timeout;
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return ended;
  })) << "no cancel timer ran";
  // The timer cancelled this thread, the call's caller.
  EXPECT_TRUE(CancelPending());
}

TEST_F(CnCall, ResponseFragmentsAreQueuedForTheCaller) {
  ClientCall(8);
  call.call_sm.cur_state = RPC_C_CLIENT_CALL_RESPONSE;
  call.u.client.cancels_sent = 2;
  EXPECT_EQ(Eval(RPC_C_CALL_RECV, Received(RPC_C_CN_PKT_RESPONSE, 0x01, 8, Payload(100, 1))), 0u);
  // An empty middle fragment is dropped, not queued.
  EXPECT_EQ(Eval(RPC_C_CALL_RECV, Received(RPC_C_CN_PKT_RESPONSE, 0x00, 8, {})), 0u);
  rpc_cn_fragbuf_p_t last = Received(RPC_C_CN_PKT_RESPONSE, 0x02, 8, Payload(7, 2));
  last->data_p[22] = 1;  // fewer cancels than were forwarded
  EXPECT_EQ(Eval(RPC_C_CALL_RECV, last), 0u);
  EXPECT_EQ(call.call_sm.cur_state, RPC_C_CLIENT_CALL_CALL_COMPLETED);
  EXPECT_TRUE(call.u.client.client_flags & RPC_C_CALL_REPOST_CANCEL);
  EXPECT_EQ(call.frag_count, 3);
  auto *first = static_cast<rpc_cn_fragbuf_p_t>(assoc.frags.first);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->data_size, 100u);
  auto *second = static_cast<rpc_cn_fragbuf_p_t>(first->link.next);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->data_size, 7u);
  EXPECT_EQ(second->link.next, nullptr);
}

TEST_F(CnCall, CancelsAndOrphansGoOutAsSixteenBytePackets) {
  ClientCall(11);
  call.call_sm.cur_state = RPC_C_CLIENT_CALL_RESPONSE;
  EXPECT_EQ(Eval(RPC_C_CALL_LOCAL_ALERT, nullptr), 0u);
  std::vector<Frag> got = ReadReply(sv[1]);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].whole, (Bytes{5, 0, 18, 0x05, 0x10, 0, 0, 0, 16, 0, 0, 0, 11, 0, 0, 0}));
  EXPECT_EQ(call.header_buf->data_p[2], RPC_C_CN_PKT_REQUEST);
  EXPECT_EQ(call.u.client.cancels_sent, 1);
  EXPECT_EQ(Eval(RPC_C_CALL_END, nullptr), 0u);
  got = ReadReply(sv[1]);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].ptype, RPC_C_CN_PKT_ORPHANED);
  EXPECT_EQ(got[0].whole.size(), 16u);
  EXPECT_EQ(call.call_sm.cur_state, RPC_C_CLIENT_CALL_CALL_FAILED);
}

TEST_F(CnCall, AReplyPacketWhileTheRequestGoesOutEndsTheAssociation) {
  ClientCall(12);
  call.call_sm.cur_state = RPC_C_CLIENT_CALL_REQUEST;
  assoc.rcvd_packet_eval = 1;
  rpc_cn_fragbuf_p_t fb = Received(RPC_C_CN_PKT_RESPONSE, 0x03, 12, {});
  EXPECT_EQ(Eval(RPC_C_CALL_RECV, fb), rpc_s_protocol_error);
  RPC_CN_FRAGBUF_RELEASE(fb);
  EXPECT_EQ(call.call_status, rpc_s_protocol_error);
  EXPECT_EQ(assoc.status, rpc_s_protocol_error);
  sv[0] = -1;  // closed with the association
}

TEST_F(CnCall, AServerCallQueuesItsRequestAndAnswers) {
  ServerCall();
  call.u.server.cancels_received = 0;
  rpc_cn_fragbuf_p_t req = Received(RPC_C_CN_PKT_REQUEST, 0x03, 77, Payload(30, 3));
  req->data_p[20] = 1;
  req->data_p[22] = 4;
  EXPECT_EQ(Eval(RPC_C_CALL_RPC_IND, req), 0u);
  EXPECT_EQ(call.call_sm.cur_state, RPC_C_SERVER_CALL_RESPONSE);
  EXPECT_EQ(call.opnum, 4);
  ASSERT_EQ(assoc.frags.first, req);
  EXPECT_EQ(req->data_size, 30u);
  assoc.frags.first = nullptr;
  assoc.frags.last = nullptr;
  RPC_CN_FRAGBUF_RELEASE(req);

  Bytes reply = Payload(5000, 4);
  rpc_iovector_t iov = {};
  iov.num_elt = 1;
  iov.elt[0].data_addr = iov.elt[0].buff_addr = reply.data();
  iov.elt[0].data_len = iov.elt[0].buff_len = 5000;
  std::vector<Frag> got;
  std::thread reader([&] { got = ReadReply(sv[1]); });
  EXPECT_EQ(Eval(RPC_C_CALL_RPC_RESP, &iov), 0u);
  EXPECT_EQ(Eval(RPC_C_CALL_END, nullptr), 0u);
  reader.join();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].flags, 0x01);
  EXPECT_EQ(got[1].flags, 0x02);
  for (const Frag &f : got) {
    EXPECT_EQ(f.ptype, RPC_C_CN_PKT_RESPONSE);
    EXPECT_EQ(f.whole[20], 1);
  }
  EXPECT_EQ(StubData(got, 77), reply);
  EXPECT_EQ(call.call_sm.cur_state, RPC_C_SERVER_CALL_CALL_COMPLETED);
}

TEST_F(CnCall, ARejectedServerCallSendsAThirtyTwoByteFault) {
  IndicatedRequest(0x03, 5, {});
  call.call_status = 0x1c010002;
  EXPECT_EQ(Eval(RPC_C_CALL_FAULT_DNE, nullptr), 0u);
  std::vector<Frag> got = ReadReply(sv[1]);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].whole.size(), 32u);
  EXPECT_EQ(got[0].ptype, RPC_C_CN_PKT_FAULT);
  EXPECT_EQ(got[0].flags, 0x23);
  EXPECT_EQ(got[0].whole[24] | got[0].whole[25] << 8 | got[0].whole[26] << 16 | got[0].whole[27] << 24,
            0x1c010002);
  EXPECT_EQ(call.call_sm.cur_state, RPC_C_SERVER_CALL_CALL_COMPLETED);
}

// A stub's fault for a call that already failed goes out with the call's
// status; the stub's own data is released once and marked taken.
TEST_F(CnCall, AFaultForAFailedServerCallReleasesTheStubsData) {
  IndicatedRequest(0x03, 5, {});
  call.call_status = 0x1c010002;
  static int released = 0;
  released = 0;
  rpc_iovector_t fault = {};
  fault.num_elt = 1;
  // Four bytes of the stub's own, counted when released.
  auto fresh_body = [&fault] {
    fault.elt[0].buff_dealloc = [](unsigned8 *b) {
      released++;
      free(b);
    };
    fault.elt[0].buff_addr = fault.elt[0].data_addr = static_cast<unsigned8 *>(malloc(4));
    fault.elt[0].buff_len = fault.elt[0].data_len = 4;
  };
  fresh_body();
  unsigned32 st;
  rpc__cn_call_transmit_fault(&call.common, &fault, &st);
  EXPECT_EQ(st, 0u);
  EXPECT_EQ(released, 1);
  EXPECT_EQ(fault.elt[0].buff_addr, RPC_C_IOVECTOR_ELT_RELEASED);
  std::vector<Frag> got = ReadReply(sv[1]);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].whole.size(), 32u);
  EXPECT_EQ(got[0].ptype, RPC_C_CN_PKT_FAULT);
  EXPECT_EQ(got[0].whole[24] | got[0].whole[25] << 8 | got[0].whole[26] << 16 | got[0].whole[27] << 24,
            0x1c010002);
  // The call is complete now: a further fault is not sent, and its data is
  // released all the same.
  fresh_body();
  rpc__cn_call_transmit_fault(&call.common, &fault, &st);
  EXPECT_EQ(released, 2);
  EXPECT_EQ(fault.elt[0].buff_addr, RPC_C_IOVECTOR_ELT_RELEASED);
}

TEST_F(CnCall, AMaybeServerCallSendsNothing) {
  IndicatedRequest(0x43, 6, Payload(4, 1));
  // Data handed over anyway is dropped at the end, not sent.
  Bytes reply = Payload(5000, 4);
  unsigned8 *linked = new unsigned8[5000];
  memcpy(linked, reply.data(), 5000);
  rpc_iovector_t iov = {};
  iov.num_elt = 1;
  iov.elt[0].buff_dealloc = [](unsigned8 *p) { delete[] p; };
  iov.elt[0].data_addr = iov.elt[0].buff_addr = linked;
  iov.elt[0].data_len = iov.elt[0].buff_len = 5000;
  EXPECT_EQ(Eval(RPC_C_CALL_RPC_RESP, &iov), 0u);
  EXPECT_EQ(Eval(RPC_C_CALL_END, nullptr), 0u);
  EXPECT_EQ(call.out_vector.num_elt, 1);
  // A fault raised for a maybe call sends nothing either.
  IndicatedRequest(0x43, 7, Payload(4, 1));
  call.call_status = 0x1c010002;
  EXPECT_EQ(Eval(RPC_C_CALL_FAULT, nullptr), 0u);
  EXPECT_EQ(call.call_sm.cur_state, RPC_C_SERVER_CALL_CALL_COMPLETED);
  unsigned8 probe;
  EXPECT_EQ(recv(sv[1], &probe, 1, MSG_DONTWAIT), -1);
}

TEST(CnStatus, FaultStatusesTranslateBothWays) {
  struct Case {
    unsigned32 local, nca, back;
  };
  // back: what the client makes of the server's translation.
  const Case cases[] = {
      {0x16c9a001, 0x1c010002, 0x16c9a001}, {0x16c9a02c, 0x1c010003, 0x16c9a02c},
      {0x16c9a050, 0x1c010017, 0x16c9a02d},  // no round trip for an unknown type
      {0x16c9a01c, 0x1c010014, 0x16c9a070}, {0x16c9a05e, 0x1c000009, 0x16c9a060},
      {0x16c9a0fa, 0x1c000020, 0x16c9a0fa}, {0x16c9a031, 0x1c000009, 0x16c9a060},  // unlisted
  };
  for (const Case &c : cases) {
    EXPECT_EQ(rpc__cn_call_cvt_to_nca_st(c.local), c.nca) << std::hex << c.local;
    EXPECT_EQ(rpc__cn_call_cvt_from_nca_st(c.nca), c.back) << std::hex << c.nca;
  }
  EXPECT_EQ(rpc__cn_call_cvt_from_nca_st(0x1c000001), 0x16c9a060u);  // a fault code of arithmetic
  // A call refused for want of room faults with the installed name, which
  // the client reads as the installed status.
  EXPECT_EQ(rpc__cn_call_cvt_to_nca_st(rpc_s_cthread_not_found), nca_s_server_too_busy);
  EXPECT_EQ(rpc__cn_call_cvt_from_nca_st(nca_s_server_too_busy), rpc_s_server_too_busy);
}

}  // namespace
