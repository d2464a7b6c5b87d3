// Client calls through the runtime's call interface against a scripted
// responder (tests/rpc/dg/responder.h): the request on the wire, options,
// fragments, reuse of the cached call and activity, acks, pings, orphan
// quits, rejects, faults, working and nocall answers, cancels and the
// serialisation of calls on an unbound binding. Time is the fake clock's:
// a scaled second is a second.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "rpc/combind.h"
#include "rpc/comcall.h"
#include "rpc/comnet.h"
#include "rpc/cominit.h"
#include "rpc/comthctx.h"
#include "rpc/dg/dgccall.h"
#include "rpc/dg/dgpool.h"
#include "rpc/exc_handling.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcsts.h"
#include "rpc/rpctimer.h"
#include "tests/rpc/dg/responder.h"

namespace {

rpc_if_rep_t kIfspec = {1, 4, 0x00020001u, {0x11223344, 0x5566, 0x7788, 0x99, 0xaa, {1, 2, 3, 4, 5, 6}}, 2, {0, nullptr},
                        {0, nullptr}, nullptr, nullptr};

// What one call saw.
struct CallOut {
  unsigned32 status = 0xFFFFFFFFu;
  std::vector<uint8_t> data;
  std::vector<uint8_t> fault;
  unsigned8 drep[4] = {};
  bool cancel_reposted = false;
  bool mgr_may_have_run = false;
};

// Runs one call start to end on the calling thread; after_transceive runs
// between the first answer and the rest, before_end once the stub has
// taken what the call received (its data or its fault) and before the
// call ends.
void run_call(rpc_binding_handle_t h, unsigned32 options, const std::vector<uint8_t> &in, CallOut *out,
              const std::function<void()> &after_transceive = nullptr,
              const std::function<void()> &before_end = nullptr) {
  rpc_call_handle_t call = nullptr;
  rpc_transfer_syntax_p_t syntax = nullptr;
  unsigned32 st;
  rpc_comm_start_call(h, options, &kIfspec, 1, &call, &syntax, &st);
  if (st != rpc_s_ok) {
    out->status = st;
    return;
  }
  rpc_iovector_t iov;
  iov.num_elt = 1;
  iov.elt[0] = {};
  iov.elt[0].flags = 1;
  iov.elt[0].data_addr = const_cast<uint8_t *>(in.data());
  iov.elt[0].data_len = static_cast<unsigned32>(in.size());
  rpc_iovector_elt_t e{};
  rpc_comm_transceive(call, &iov, &e, reinterpret_cast<rpc_drep_p_t>(out->drep), &st);
  if (after_transceive) after_transceive();
  while (st == rpc_s_ok && e.data_len > 0) {
    out->data.insert(out->data.end(), e.data_addr, e.data_addr + e.data_len);
    rpc__iovector_elt_release(&e);
    rpc_comm_receive(call, &e, &st);
  }
  if (st == rpc_s_call_faulted) {
    rpc_iovector_elt_t f{};
    unsigned32 fst;
    rpc_comm_receive_fault(call, &f, reinterpret_cast<rpc_drep_p_t>(out->drep), &fst);
    if (fst == rpc_s_ok) {
      out->fault.assign(f.data_addr, f.data_addr + f.data_len);
      rpc__iovector_elt_release(&f);
    }
  }
  out->status = st;
  if (before_end) before_end();
  unsigned32 est;
  out->mgr_may_have_run = rpc_comm_did_mgr_execute(call, &est);
  rpc_comm_end_call(&call, &est);
  volatile bool caught = false;
  TRY
    dce_pthread_testcancel();
  CATCH_ALL
    caught = true;
  ENDTRY
  out->cancel_reposted = caught;
}

// A call on a thread of the runtime's threads layer (so that it can be
// cancelled).
class AsyncCall {
 public:
  AsyncCall(rpc_binding_handle_t h, unsigned32 options, std::vector<uint8_t> in, signed32 cancel_timeout = -1,
            std::function<void()> after = nullptr)
      : h_(h), options_(options), in_(std::move(in)), tmo_(cancel_timeout), after_(std::move(after)) {
    dce_pthread_create(&thread_, nullptr, body, this);
  }
  // A call an assertion left running is finished first: under the fake
  // clock, which stands still but for the test, the clock is moved on until
  // the call gives up on its server (a silent one fails it in about forty
  // seconds), so that a failing test reports rather than hangs.
  ~AsyncCall() {
    if (!joined_ && dce_time_is_fake() && !eventually([this] { return done(); }, 1000)) {
      for (int s = 0; s < 600 && !done(); s++) {
        dce_time_fake_advance(1000);
        rpc__clock_update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    join();
  }
  bool done() const { return done_.load(); }
  const CallOut &join() {
    if (!joined_) {
      unsigned32 st;
      dce_pthread_join(thread_, &st);
      dce_pthread_detach(&thread_);
      joined_ = true;
    }
    return out_;
  }
  void cancel() { dce_pthread_cancel(thread_); }

 private:
  rpc_binding_handle_t h_;
  unsigned32 options_;
  std::vector<uint8_t> in_;
  signed32 tmo_;
  std::function<void()> after_;
  CallOut out_;
  dce_pthread_t thread_ = nullptr;
  std::atomic<bool> done_{false};
  bool joined_ = false;

  static dce_pthread_addr_t body(dce_pthread_addr_t arg) {
    auto *self = static_cast<AsyncCall *>(arg);
    unsigned32 st;
    rpc_mgmt_set_cancel_timeout(self->tmo_, &st);
    run_call(self->h_, self->options_, self->in_, &self->out_, self->after_);
    self->done_ = true;
    return nullptr;
  }
};

// A fack body; the transport size it names keeps fragments at 488 bytes.
std::vector<uint8_t> fack_body(uint16_t serial, uint16_t window = 8) {
  std::vector<uint8_t> b(20, 0);
  b[0] = 1;
  put16(b, 2, window, false);
  put32(b, 4, 488, false);
  put32(b, 8, 488, false);
  put16(b, 12, serial, false);
  return b;
}

class DgClient : public RpcTest {
 protected:
  // The binding's next call starts knowing no boot time, and the one
  // after it carries the boot time the server's answer told (`boot`).
  void NextCallsLearnTheBootTime(uint32_t boot) {
    AsyncCall second(h, 0, {2});
    ASSERT_TRUE(eventually([&] { return second.done(); }));
    EXPECT_EQ(second.join().status, rpc_s_ok);
    EXPECT_EQ(r->last(RPC_C_DG_PT_REQUEST).boot(), 0u);
    AsyncCall third(h, 0, {3});
    ASSERT_TRUE(eventually([&] { return third.done(); }));
    EXPECT_EQ(third.join().status, rpc_s_ok);
    EXPECT_EQ(r->last(RPC_C_DG_PT_REQUEST).boot(), boot);
  }
  void SetUp() override {
    RpcTest::SetUp();
    dce_time_use_fake(kFakeStart, 0);
    rpc__init();
    r = std::make_unique<Responder>();
    h = bind_to(*r);
    sent_base = sent_to_responder();
  }
  void TearDown() override {
    unsigned32 st;
    for (rpc_binding_handle_t &b : bindings) rpc_binding_free(&b, &st);
    // What the test's calls still have to send (acks, orphan quits) goes
    // out to its own responder, not during the next test in this process,
    // whose count of packets sent it would join.
    for (int i = 0; i < 10; i++) {
      dce_time_fake_advance(1000);
      rpc__clock_update();
      const rpc_clock_t now = rpc__clock_stamp();
      EXPECT_TRUE(eventually([&] { return rpc__timer_wakeup() > now; }));
    }
    r.reset();
  }

  rpc_binding_handle_t bind_to(Responder &to) {
    std::string text = "ncadg_ip_udp:127.0.0.1[" + std::to_string(to.port()) + "]";
    rpc_binding_handle_t b = nullptr;
    unsigned32 st;
    rpc_binding_from_string_binding(reinterpret_cast<const unsigned char *>(text.c_str()), &b, &st);
    EXPECT_EQ(st, rpc_s_ok);
    bindings.push_back(b);
    return b;
  }

  // The reader claim of the shared client socket, with the test's binding
  // bound so that its calls run at once; null without the socket.
  unsigned32 *concurrent_calls_claim() {
    rpc_dg_sock_pool_elt_p_t sp = rpc__dg_network_client_sock(RPC_C_PROTSEQ_ID_NCADG_IP_UDP);
    if (!sp) return nullptr;
    unsigned32 *claim = &sp->reader_claim;
    rpc__dg_network_sock_release(&sp); /* the pool and the listener keep it */
    reinterpret_cast<rpc_binding_rep_p_t>(h)->bound_server_instance = 1;
    return claim;
  }

  // Moves the fake clock on, a second at a time, letting the timer thread
  // run what falls due in each.
  void advance(unsigned seconds) {
    for (unsigned i = 0; i < seconds; i++) {
      dce_time_fake_advance(1000);
      rpc__clock_update();
      rpc_clock_t now = rpc__clock_stamp();
      ASSERT_TRUE(eventually([&] { return rpc__timer_wakeup() > now; }));
      // What the second's timer work sent has reached the responder
      // before the clock moves on.
      ASSERT_TRUE(eventually([&] { return r->got().size() >= sent_to_responder(); }));
    }
  }
  // Everything the client sent but its broadcasts went to the responder.
  unsigned32 sent_to_responder() const {
    return __atomic_load_n(&rpc_g_dg_stats.pkts_sent, __ATOMIC_RELAXED) -
           __atomic_load_n(&rpc_g_dg_stats.brds_sent, __ATOMIC_RELAXED) - sent_base;
  }
  // The listener has had the moment it needs to handle what arrived (it
  // takes the global mutex for every packet).
  static void settle_listener() {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  }
  // Whether the call whose request the responder saw has gone on to wait
  // for its answer, its ping schedule set: the request leaves a moment
  // before that, and the clock may move on only after it.
  static bool receiving(const Pkt &request) {
    uuid_t act;
    const std::vector<uint8_t> id = request.act();
    memcpy(&act, id.data(), sizeof act);
    bool waits = false;
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    if (rpc_dg_ccall_p_t c = rpc__dg_ccallt_lookup(&act, 0xFFFF)) {
      waits = c->c.state == rpc_e_dg_cs_recv;
      rpc_dg_call_p_t call = &c->c;
      rpc__dg_call_release(&call);
    }
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return waits;
  }
  static unsigned32 now_second() {
    dce_timeb_t t;
    dce_ftime(&t);
    return t.time - kFakeStart;
  }
  // The fake-clock seconds of the packets, from the second t0 on.
  static std::vector<unsigned32> seconds_of(const std::vector<Pkt> &v, unsigned32 t0 = 0) {
    std::vector<unsigned32> s;
    for (const Pkt &p : v) s.push_back(p.second - t0);
    return s;
  }
  // The packets of a type that one call (by its sequence) sent.
  std::vector<Pkt> of_call(unsigned type, uint32_t seq) {
    std::vector<Pkt> v;
    for (const Pkt &p : r->of_type(type))
      if (p.seq() == seq) v.push_back(p);
    return v;
  }
  // Answers every request at once with a one-packet response.
  void answer_requests(std::vector<uint8_t> body = {1, 2, 3, 4}, Answer a = {}) {
    a.body = std::move(body);
    r->set_recipe([a](Responder &rr, const Pkt &p) {
      if (p.is(RPC_C_DG_PT_REQUEST)) rr.answer(p, a);
    });
  }

  std::unique_ptr<Responder> r;
  rpc_binding_handle_t h = nullptr;
  std::vector<rpc_binding_handle_t> bindings;
  unsigned32 sent_base = 0;
};

TEST_F(DgClient, TheFirstRequestIsEightyEightBytesForEightAndItsAckFollowsThreeSecondsAfterTheEnd) {
  answer_requests();
  CallOut out;
  run_call(h, 0, {1, 2, 3, 4, 5, 6, 7, 8}, &out);
  ASSERT_EQ(out.status, rpc_s_ok);
  EXPECT_EQ(out.data, (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(out.drep[0], 0x10);
  std::vector<Pkt> q = r->of_type(RPC_C_DG_PT_REQUEST);
  ASSERT_EQ(q.size(), 1u);
  const std::vector<uint8_t> &b = q[0].b;
  ASSERT_EQ(b.size(), 88u);
  EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 8), (std::vector<uint8_t>{4, 0, 0, 0, 0x10, 0, 0, 0}));
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 8, b.begin() + 24), std::vector<uint8_t>(16, 0));  // nil object
  const std::vector<uint8_t> if_id = {0x44, 0x33, 0x22, 0x11, 0x66, 0x55, 0x88, 0x77, 0x99, 0xaa, 1, 2, 3, 4, 5, 6};
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 24, b.begin() + 40), if_id);
  EXPECT_EQ(q[0].boot(), 0u);
  EXPECT_EQ(le32(&b[60]), 0x00020001u);
  EXPECT_EQ(q[0].seq(), 0u);
  EXPECT_EQ(q[0].opnum(), 1u);
  EXPECT_EQ(q[0].ihint(), 0xFFFFu);
  EXPECT_EQ(q[0].ahint(), 0xFFFFu);
  EXPECT_EQ(q[0].len(), 8u);
  EXPECT_EQ(q[0].fragnum(), 0u);
  EXPECT_EQ(b[78], 0);  // no authentication
  EXPECT_EQ(q[0].serial(), 0u);
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 80, b.end()), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  // The activity's version nibble is repeated in bits 4-7, its lowest
  // nibble in bits 8-11.
  uint16_t v = le16(&b[46]);
  EXPECT_EQ((v >> 4) & 0xF, v >> 12);
  EXPECT_EQ((v >> 8) & 0xF, v & 0xF);

  // A non-idempotent call's ack waits three seconds.
  advance(2);
  EXPECT_EQ(r->count(RPC_C_DG_PT_ACK), 0u);
  advance(1);
  Pkt ack = r->last(RPC_C_DG_PT_ACK);
  EXPECT_EQ(ack.second, 3u);
  EXPECT_EQ(ack.len(), 0u);
  EXPECT_EQ(ack.act(), q[0].act());
  EXPECT_EQ(ack.seq(), 0u);
  advance(5);
  EXPECT_EQ(r->count(RPC_C_DG_PT_ACK), 1u);
  // The ack was lost: a fragment of the answer sent again, the last or
  // another asking for the fack that was lost, gets one more.
  for (uint8_t flags : {uint8_t(RPC_C_DG_PF_FRAG | RPC_C_DG_PF_LAST_FRAG), uint8_t(RPC_C_DG_PF_FRAG)}) {
    size_t acks = r->count(RPC_C_DG_PT_ACK);
    Answer again;
    again.flags = flags;
    again.body = {1, 2, 3, 4};
    r->answer(q[0], again);
    EXPECT_TRUE(eventually([&] { return r->count(RPC_C_DG_PT_ACK) == acks + 1; })) << int(flags);
    EXPECT_EQ(r->last(RPC_C_DG_PT_ACK).seq(), 0u);
  }
}

TEST_F(DgClient, EachOptionSetsItsFlagsAndAnIdempotentOnePacketAnswerIsNotAcked) {
  answer_requests();
  CallOut idem;
  run_call(h, rpc_c_call_idempotent, {1}, &idem);
  ASSERT_EQ(idem.status, rpc_s_ok);
  EXPECT_EQ(r->last(RPC_C_DG_PT_REQUEST).flags(), 0x20u);

  // A maybe call sends one datagram and returns at once, with no data.
  r->set_recipe(nullptr);
  CallOut maybe;
  run_call(h, rpc_c_call_maybe, {2}, &maybe);
  EXPECT_EQ(maybe.status, rpc_s_ok);
  EXPECT_TRUE(maybe.data.empty());
  ASSERT_TRUE(eventually([&] { return r->count(RPC_C_DG_PT_REQUEST) == 2; }));
  EXPECT_EQ(r->last(RPC_C_DG_PT_REQUEST).flags(), 0x30u);
  advance(10);
  EXPECT_EQ(r->count(RPC_C_DG_PT_ACK), 0u);
  EXPECT_EQ(r->got().size(), 2u);
}

TEST_F(DgClient, AReusedCallKeepsItsActivityAndTheServersHintsAndSendsNoAckForTheFirst) {
  Answer a;
  a.boot = 0x5EED0042;
  answer_requests({9}, a);
  CallOut one, two;
  run_call(h, 0, {1}, &one);
  advance(2);
  run_call(h, 0, {2}, &two);
  ASSERT_EQ(two.status, rpc_s_ok);
  std::vector<Pkt> q = r->of_type(RPC_C_DG_PT_REQUEST);
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[1].act(), q[0].act());
  EXPECT_EQ(q[1].seq(), 1u);
  EXPECT_EQ(q[1].ahint(), 0x0304u);
  EXPECT_EQ(q[1].ihint(), 0x0102u);
  EXPECT_EQ(q[1].boot(), 0x5EED0042u);
  EXPECT_EQ(r->count(RPC_C_DG_PT_ACK), 0u);  // seq 1 acknowledges seq 0
  advance(3);
  Pkt ack = r->last(RPC_C_DG_PT_ACK);
  EXPECT_EQ(ack.seq(), 1u);
  EXPECT_EQ(r->count(RPC_C_DG_PT_ACK), 1u);

  // Unused for 900 seconds, the activity is replaced.
  for (int i = 0; i < 90; i++) advance(10);
  CallOut three;
  run_call(h, 0, {3}, &three);
  ASSERT_EQ(three.status, rpc_s_ok);
  Pkt q3 = r->last(RPC_C_DG_PT_REQUEST);
  EXPECT_NE(q3.act(), q[0].act());
  EXPECT_EQ(q3.seq(), 0u);
  EXPECT_EQ(q3.ahint(), 0xFFFFu);
}

TEST_F(DgClient, TwoThreadsCallingAtOnceGetTwoActivities) {
  // The responder's thread may still run the recipe (for a request sent
  // again) after the test's end: the recipe owns what it holds.
  struct Held {
    std::mutex lock;
    std::vector<Pkt> pkts;
  };
  auto held = std::make_shared<Held>();
  r->set_recipe([held](Responder &rr, const Pkt &p) {
    if (!p.is(RPC_C_DG_PT_REQUEST)) return;
    std::lock_guard<std::mutex> g(held->lock);
    held->pkts.push_back(p);
    if (held->pkts.size() == 2)
      for (const Pkt &x : held->pkts) rr.answer(x, Answer{RPC_C_DG_PT_RESPONSE, 0, 0, 0x5EED0001, 1, 2, 0, 0, 0, false, {7}});
  });
  // A bound binding lets both run at once.
  rpc_binding_rep_p_t rep = reinterpret_cast<rpc_binding_rep_p_t>(h);
  rep->bound_server_instance = 1;
  AsyncCall a(h, 0, {1}), b(h, 0, {2});
  EXPECT_EQ(a.join().status, rpc_s_ok);
  EXPECT_EQ(b.join().status, rpc_s_ok);
  std::vector<Pkt> q = r->of_type(RPC_C_DG_PT_REQUEST);
  ASSERT_EQ(q.size(), 2u);
  EXPECT_NE(q[0].act(), q[1].act());
}

TEST_F(DgClient, TheCallReadingTheSocketDeliversAnotherCallsAnswerThenLeavesTheSocketToTheListener) {
  unsigned32 *claim = concurrent_calls_claim();
  ASSERT_NE(claim, nullptr);
  auto claimed = [claim] { return (__atomic_load_n(claim, __ATOMIC_ACQUIRE) & RPC_C_READER_CLAIMED) != 0; };
  auto requests = [this] { return r->of_type(RPC_C_DG_PT_REQUEST); };
  // The first call waits reading the socket; the second cannot claim it
  // and waits on its condition.
  AsyncCall a(h, 0, {1});
  ASSERT_TRUE(eventually([&] { return requests().size() == 1 && claimed(); }));
  AsyncCall b(h, 0, {2});
  ASSERT_TRUE(eventually([&] { return requests().size() == 2 && receiving(requests()[1]); }));
  const std::vector<Pkt> q = requests();
  Answer to_b{RPC_C_DG_PT_RESPONSE, 0, 0, 0x5EED0001, 1, 2, 0, 0, 0, false, {8}};
  r->answer(q[1], to_b);
  ASSERT_TRUE(eventually([&] { return b.done(); }));
  EXPECT_EQ(b.join().status, rpc_s_ok);
  EXPECT_EQ(b.join().data, std::vector<uint8_t>{8});
  EXPECT_FALSE(a.done());
  EXPECT_TRUE(claimed());
  r->answer(q[0], Answer{RPC_C_DG_PT_RESPONSE, 0, 0, 0x5EED0001, 1, 2, 0, 0, 0, false, {7}});
  EXPECT_EQ(a.join().status, rpc_s_ok);
  EXPECT_EQ(a.join().data, std::vector<uint8_t>{7});
  // With no call waiting, a late answer is the listener's to read.
  EXPECT_FALSE(claimed());
  const unsigned32 received = __atomic_load_n(&rpc_g_dg_stats.pkts_rcvd, __ATOMIC_RELAXED);
  r->answer(q[1], to_b);
  EXPECT_TRUE(eventually([&] { return __atomic_load_n(&rpc_g_dg_stats.pkts_rcvd, __ATOMIC_RELAXED) == received + 1; }));
}

TEST_F(DgClient, AReaderWhoseAnswerComesFirstHandsTheSocketToTheSocketReaderWhileOthersWait) {
  unsigned32 *claim = concurrent_calls_claim();
  ASSERT_NE(claim, nullptr);
  auto claimed = [claim] { return (__atomic_load_n(claim, __ATOMIC_ACQUIRE) & RPC_C_READER_CLAIMED) != 0; };
  auto requests = [this] { return r->of_type(RPC_C_DG_PT_REQUEST); };
  auto received = [] { return __atomic_load_n(&rpc_g_dg_stats.pkts_rcvd, __ATOMIC_RELAXED); };
  AsyncCall a(h, 0, {1});
  ASSERT_TRUE(eventually([&] { return requests().size() == 1 && claimed(); }));
  AsyncCall b(h, 0, {2});
  AsyncCall c(h, 0, {3});
  ASSERT_TRUE(eventually([&] {
    std::vector<Pkt> q = requests();
    return q.size() == 3 && receiving(q[1]) && receiving(q[2]);
  }));
  // Each call's request by its data: b and c start together, and theirs
  // may come in either order.
  const std::vector<Pkt> q = requests();
  auto request_of = [&q](uint8_t byte) {
    for (const Pkt &p : q)
      if (p.body() == std::vector<uint8_t>{byte}) return p;
    return Pkt{};
  };
  ASSERT_EQ(request_of(1).b, q[0].b);
  ASSERT_FALSE(request_of(2).b.empty());
  ASSERT_FALSE(request_of(3).b.empty());
  auto answer = [](uint8_t byte) { return Answer{RPC_C_DG_PT_RESPONSE, 0, 0, 0x5EED0001, 1, 2, 0, 0, 0, false, {byte}}; };
  // The reading call's own answer first: the socket stays claimed, now
  // read for the two calls still waiting.
  r->answer(request_of(1), answer(7));
  EXPECT_EQ(a.join().status, rpc_s_ok);
  EXPECT_EQ(a.join().data, std::vector<uint8_t>{7});
  EXPECT_TRUE(claimed());
  r->answer(request_of(3), answer(9));
  EXPECT_EQ(c.join().status, rpc_s_ok);
  EXPECT_EQ(c.join().data, std::vector<uint8_t>{9});
  EXPECT_TRUE(claimed());
  r->answer(request_of(2), answer(8));
  EXPECT_EQ(b.join().status, rpc_s_ok);
  EXPECT_EQ(b.join().data, std::vector<uint8_t>{8});
  // Nobody waits: the socket goes back to the listener, which reads a late
  // answer.
  ASSERT_TRUE(eventually([&] { return !claimed(); }));
  const unsigned32 before = received();
  r->answer(request_of(2), answer(8));
  EXPECT_TRUE(eventually([&] { return received() == before + 1; }));
  // A call alone reads its own socket again.
  AsyncCall d(h, 0, {4});
  ASSERT_TRUE(eventually([&] { return requests().size() == 4 && claimed(); }));
  r->answer(requests()[3], answer(10));
  EXPECT_EQ(d.join().status, rpc_s_ok);
  EXPECT_EQ(d.join().data, std::vector<uint8_t>{10});
}

TEST_F(DgClient, FragmentsOf408And816And1000BytesGoOutOnlyAfterTheirFacks) {
  struct Case {
    size_t bytes;
    std::vector<unsigned> lens;
    std::vector<unsigned> flags;
  };
  const Case cases[] = {
      {408, {408}, {0x00}},
      {816, {408, 408}, {0x04, 0x0E}},
      {1000, {408, 408, 184}, {0x04, 0x04, 0x0E}},
  };
  std::atomic<bool> fack_ok{true};
  r->set_recipe([&](Responder &rr, const Pkt &p) {
    if (!p.is(RPC_C_DG_PT_REQUEST)) return;
    bool frag = p.flags() & RPC_C_DG_PF_FRAG;
    bool last = !frag || (p.flags() & RPC_C_DG_PF_LAST_FRAG);
    if (last) {
      rr.answer(p, Answer{RPC_C_DG_PT_RESPONSE, 0, 0, 0x5EED0001, 1, 2, 0, 0, 0, false, {5}});
    } else if (!(p.flags() & RPC_C_DG_PF_NO_FACK) && fack_ok) {
      Answer f;
      f.ptype = RPC_C_DG_PT_FACK;
      f.fragnum = p.fragnum();
      f.body = fack_body(static_cast<uint16_t>(p.serial()));
      rr.answer(p, f);
    }
  });
  size_t before = 0;
  for (const Case &c : cases) {
    CallOut out;
    run_call(h, 0, std::vector<uint8_t>(c.bytes, 0x5A), &out);
    ASSERT_EQ(out.status, rpc_s_ok) << c.bytes;
    std::vector<Pkt> q = r->of_type(RPC_C_DG_PT_REQUEST);
    std::vector<unsigned> lens, flags;
    for (size_t i = before; i < q.size(); i++) {
      lens.push_back(q[i].len());
      flags.push_back(q[i].flags());
      EXPECT_EQ(q[i].fragnum(), i - before);
    }
    EXPECT_EQ(lens, c.lens) << c.bytes;
    EXPECT_EQ(flags, c.flags) << c.bytes;
    before = q.size();
  }

  // Without the fack the second fragment is not sent.
  fack_ok = false;
  AsyncCall call(h, 0, std::vector<uint8_t>(816, 1));
  ASSERT_TRUE(eventually([&] { return r->count(RPC_C_DG_PT_REQUEST) == before + 1; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(r->count(RPC_C_DG_PT_REQUEST), before + 1);
  Pkt first = r->last(RPC_C_DG_PT_REQUEST);
  Answer f;
  f.ptype = RPC_C_DG_PT_FACK;
  f.body = fack_body(static_cast<uint16_t>(first.serial()));
  r->answer(first, f);
  EXPECT_EQ(call.join().status, rpc_s_ok);
  EXPECT_EQ(r->count(RPC_C_DG_PT_REQUEST), before + 2);
}

TEST_F(DgClient, ASilentServerIsPingedUntilTheCallFailsThenOrphanQuitsGoOutForThreeSeconds) {
  // A server that falls silent after the first fragment of its answer is
  // given up on as one that never answered, whether that fragment came
  // after the whole request or after its first fragment (a server may
  // answer early): of a request of several fragments only the first goes
  // out then, and the call waits for the rest of the answer.
  struct Case {
    const char *what;
    size_t bytes;
    bool answers;
  };
  const Case cases[] = {
      {"no answer to a request of one packet", 1, false},
      {"the first answer fragment to a request of one packet", 1, true},
      {"the first answer fragment to the first of several request fragments", 3000, true},
  };
  for (const Case &c : cases) {
    r->set_recipe([answers = c.answers](Responder &rr, const Pkt &p) {
      if (!answers || !p.is(RPC_C_DG_PT_REQUEST) || p.fragnum() != 0) return;
      Answer a;
      a.flags = RPC_C_DG_PF_FRAG;
      a.body = {1, 2, 3};
      rr.answer(p, a);
    });
    const unsigned32 t0 = now_second();
    const size_t requests = r->count(RPC_C_DG_PT_REQUEST);
    AsyncCall call(h, 0, std::vector<uint8_t>(c.bytes, 0x5A));
    ASSERT_TRUE(eventually([&] { return r->count(RPC_C_DG_PT_REQUEST) == requests + 1; })) << c.what;
    const Pkt request = r->last(RPC_C_DG_PT_REQUEST);
    // The answer, if any, has been taken in (its fragment facked).
    if (c.answers) {
      ASSERT_TRUE(eventually([&] { return of_call(RPC_C_DG_PT_FACK, request.seq()).size() == 1; })) << c.what;
    }
    ASSERT_TRUE(eventually([&] { return receiving(request); })) << c.what;
    for (unsigned s = 0; s < 31; s++) advance(1);
    EXPECT_FALSE(call.done()) << c.what;
    advance(1);  // 32
    ASSERT_TRUE(eventually([&] { return of_call(RPC_C_DG_PT_QUIT, request.seq()).size() == 1; })) << [&] {
      std::string seen;
      for (const Pkt &p : r->got()) seen += std::to_string(p.ptype()) + "@" + std::to_string(p.second - t0) + " ";
      return seen;
    }();
    advance(1);
    advance(1);
    ASSERT_TRUE(eventually([&] { return of_call(RPC_C_DG_PT_QUIT, request.seq()).size() == 3; })) << c.what;
    EXPECT_FALSE(call.done()) << c.what;
    advance(1);
    const CallOut &out = call.join();
    EXPECT_EQ(out.status, rpc_s_comm_failure) << c.what;
    // Whether it heard from its server.
    EXPECT_EQ(out.mgr_may_have_run, c.answers) << c.what;
    EXPECT_EQ(of_call(RPC_C_DG_PT_REQUEST, request.seq()).size(), 1u) << c.what;
    std::vector<Pkt> pings = of_call(RPC_C_DG_PT_PING, request.seq());
    EXPECT_EQ(seconds_of(pings, t0), (std::vector<unsigned32>{2, 4, 8, 16, 24})) << c.what;
    for (size_t i = 1; i < pings.size(); i++) EXPECT_GT(pings[i].serial(), pings[i - 1].serial());
    if (!pings.empty()) {
      EXPECT_GT(pings[0].serial(), request.serial()) << c.what;
    }
    std::vector<Pkt> quits = of_call(RPC_C_DG_PT_QUIT, request.seq());
    EXPECT_EQ(seconds_of(quits, t0), (std::vector<unsigned32>{32, 33, 34})) << c.what;
    for (const Pkt &q : quits) EXPECT_EQ(q.len(), 0u);
    EXPECT_EQ(of_call(RPC_C_DG_PT_ACK, request.seq()).size(), 0u) << c.what;
  }
}

TEST_F(DgClient, AnAnswerBeginningBeforeTheWholeRequestIsSentEndsTheRequestAndTheCallReceivesIt) {
  // The server answers the first request fragment; the rest of the request
  // is not sent, and the call ends as the answer says: with the rest of
  // the response sent two seconds later, or at once with a reject or a
  // fault. The larger request has fragments still to give when the answer
  // comes (the stub waits for window room then), the smaller one waits for
  // the facks of those it gave.
  struct Case {
    const char *what;
    size_t bytes;
    uint8_t ptype;
    std::vector<uint8_t> body;
    unsigned32 status;
  };
  const Case cases[] = {
      {"a response to a request of 8 fragments", 3000, RPC_C_DG_PT_RESPONSE, {1, 2, 3}, rpc_s_ok},
      {"a response to a request of 50 fragments", 20000, RPC_C_DG_PT_RESPONSE, {1, 2, 3}, rpc_s_ok},
      {"a reject", 3000, RPC_C_DG_PT_REJECT, body32(0x1c010003), rpc_s_unknown_if},
      {"a fault", 3000, RPC_C_DG_PT_FAULT, body32(0x1c000001), rpc_s_call_faulted},
  };
  for (const Case &c : cases) {
    Answer a;
    a.ptype = c.ptype;
    a.flags = c.ptype == RPC_C_DG_PT_RESPONSE ? RPC_C_DG_PF_FRAG : 0;
    a.body = c.body;
    r->set_recipe([a](Responder &rr, const Pkt &p) {
      if (p.is(RPC_C_DG_PT_REQUEST) && p.fragnum() == 0) rr.answer(p, a);
    });
    const size_t requests = r->count(RPC_C_DG_PT_REQUEST);
    AsyncCall call(h, 0, std::vector<uint8_t>(c.bytes, 0x5A));
    ASSERT_TRUE(eventually([&] { return r->count(RPC_C_DG_PT_REQUEST) == requests + 1; })) << c.what;
    const Pkt request = r->last(RPC_C_DG_PT_REQUEST);
    if (c.ptype == RPC_C_DG_PT_RESPONSE) {
      ASSERT_TRUE(eventually([&] { return receiving(request); })) << c.what;
      advance(2);
      Answer rest;
      rest.flags = RPC_C_DG_PF_FRAG | RPC_C_DG_PF_LAST_FRAG;
      rest.fragnum = 1;
      rest.body = {4, 5};
      r->answer(request, rest);
    }
    // A reject or a fault ends the call without the clock moving on.
    ASSERT_TRUE(eventually([&] { return call.done(); })) << c.what;
    const CallOut &out = call.join();
    EXPECT_EQ(out.status, c.status) << c.what;
    if (c.ptype == RPC_C_DG_PT_RESPONSE) {
      EXPECT_EQ(out.data, (std::vector<uint8_t>{1, 2, 3, 4, 5})) << c.what;
    }
    if (c.ptype == RPC_C_DG_PT_FAULT) {
      EXPECT_EQ(out.fault, c.body) << c.what;
    }
    EXPECT_EQ(of_call(RPC_C_DG_PT_REQUEST, request.seq()).size(), 1u) << c.what;
    EXPECT_EQ(request.fragnum(), 0u) << c.what;
    EXPECT_EQ(request.flags() & RPC_C_DG_PF_FRAG, RPC_C_DG_PF_FRAG) << c.what;
  }
}

TEST_F(DgClient, EveryRejectStatusFailsTheCallWithItsOwnStatus) {
  // The status, and whether the server's manager may have run for it.
  struct Case {
    std::vector<uint8_t> body;
    unsigned32 status;
    bool mgr_may_have_run;
  };
  const Case cases[] = {
      {body32(0x1c010003), rpc_s_unknown_if, false},
      {body32(0x1c010001), rpc_s_comm_failure, true},
      {body32(0x1c00000b), rpc_s_unsupported_type, false},
      {body32(0x1c00000c, true), rpc_s_manager_not_entered, false},
      {body32(0x1c010002), rpc_s_op_rng_error, false},
      {body32(0x1c010006), rpc_s_wrong_boot_time, false},
      {body32(0x1c01000b), rpc_s_protocol_error, true},
      {body32(0x1c010017), rpc_s_who_are_you_failed, false},
      {body32(0x1c000001), rpc_s_unknown_reject, true},
      {{0x01, 0x00}, rpc_s_unknown_reject, true},
  };
  for (const Case &c : cases) {
    Answer a;
    a.ptype = RPC_C_DG_PT_REJECT;
    a.body = c.body;
    a.big = c.body.size() == 4 && c.body[0] == 0x1c;
    answer_requests(c.body, a);
    CallOut out;
    run_call(h, 0, {1}, &out);
    EXPECT_EQ(out.status, c.status) << std::hex << le32(c.body.data());
    EXPECT_EQ(out.mgr_may_have_run, c.mgr_may_have_run) << std::hex << le32(c.body.data());
  }
}

TEST_F(DgClient, AFaultsBodyAndDrepReachTheStubAndASecondFaultIsDroppedAndAcked) {
  Answer a;
  a.ptype = RPC_C_DG_PT_FAULT;
  a.big = true;
  a.body = body32(0x1c000001, true);
  answer_requests(a.body, a);
  // The first fault is the call's; another one is acknowledged whenever it
  // comes: before the stub takes the first, once it has taken it and
  // before the call ends, or after the end.
  enum When { kBeforeTaken, kTaken, kEnded };
  for (When when : {kBeforeTaken, kTaken, kEnded}) {
    const size_t acks = r->count(RPC_C_DG_PT_ACK);
    std::function<void()> second = [&] {
      Answer b = a;
      b.body = body32(0x1c000002, true);
      r->answer(r->last(RPC_C_DG_PT_REQUEST), b);
      EXPECT_TRUE(eventually([&] { return r->count(RPC_C_DG_PT_ACK) == acks + 1; })) << when;
    };
    CallOut out;
    run_call(h, 0, {1}, &out, when == kBeforeTaken ? second : nullptr, when == kTaken ? second : nullptr);
    if (when == kEnded) second();
    EXPECT_EQ(out.status, rpc_s_call_faulted) << when;
    EXPECT_EQ(out.fault, (std::vector<uint8_t>{0x1c, 0x00, 0x00, 0x01})) << when;
    EXPECT_EQ(out.drep[0], 0x00) << when;
    settle_listener();
    EXPECT_EQ(r->count(RPC_C_DG_PT_ACK), acks + 1) << when;
  }
}

TEST_F(DgClient, EachOfManyCallsAnsweredWithTheSameFaultTwiceAcknowledgesTheSecond) {
  // The first fault ends the call's wait at once; the second races the
  // stub, which takes the first and ends the call. The stub takes a
  // little while between (up to 0.4 ms, as one unmarshalling a fault
  // does), which the second fault mostly falls into.
  Answer a;
  a.ptype = RPC_C_DG_PT_FAULT;
  a.body = body32(0x1c000001);
  r->set_recipe([a](Responder &rr, const Pkt &p) {
    if (!p.is(RPC_C_DG_PT_REQUEST)) return;
    rr.answer(p, a);
    rr.answer(p, a);
  });
  for (unsigned i = 0; i < 100; i++) {
    CallOut out;
    run_call(h, 0, {1}, &out, nullptr, [i] { std::this_thread::sleep_for(std::chrono::microseconds(i % 5 * 100)); });
    ASSERT_EQ(out.status, rpc_s_call_faulted) << i;
    ASSERT_TRUE(eventually([&] { return r->count(RPC_C_DG_PT_ACK) == i + 1; })) << "call " << i;
  }
}

TEST_F(DgClient, AnAnswerWithAnotherBootTimeFailsTheCall) {
  answer_requests();
  CallOut one, two;
  run_call(h, 0, {1}, &one);
  ASSERT_EQ(one.status, rpc_s_ok);
  Answer a;
  a.boot = 0x77777777;
  answer_requests({1}, a);
  AsyncCall call(h, 0, {2});
  // The call ends orphaned: its server is not the one it knew.
  for (int i = 0; i < 4 && !call.done(); i++) {
    ASSERT_TRUE(eventually([&] { return r->count(RPC_C_DG_PT_QUIT) > 0; }));
    advance(1);
  }
  EXPECT_EQ(call.join().status, rpc_s_wrong_boot_time);
}

TEST_F(DgClient, WorkingAnswersSpaceThePingsByTheCallsAge) {
  std::atomic<bool> respond{false};
  r->set_recipe([&](Responder &rr, const Pkt &p) {
    if (!p.is(RPC_C_DG_PT_PING)) return;
    Answer a;
    a.ptype = respond ? RPC_C_DG_PT_RESPONSE : RPC_C_DG_PT_WORKING;
    if (respond) a.body = {3};
    rr.answer(p, a);
  });
  // The count of working answers the client took in is the process's: a
  // test before this one (a lossy relay's calls) may have had some.
  const unsigned32 working_base =
      __atomic_load_n(&rpc_g_dg_stats.pstats[RPC_C_DG_PT_WORKING].rcvd, __ATOMIC_RELAXED);
  AsyncCall call(h, 0, {1});
  // A server that says it is working keeps the call alive: should an
  // assertion end the test early, it answers the next ping instead.
  struct AnswerOnExit {
    std::atomic<bool> &respond;
    ~AnswerOnExit() { respond = true; }
  } answer_on_exit{respond};
  ASSERT_TRUE(eventually([&] { return r->count(RPC_C_DG_PT_REQUEST) == 1; }));
  ASSERT_TRUE(eventually([&] { return receiving(r->last(RPC_C_DG_PT_REQUEST)); }));
  for (int s = 0; s < 61; s++) {
    advance(1);
    // Each ping's working answer is taken in, and handled, before the clock
    // moves on: the listener holds a received packet until its handler is
    // done with it.
    size_t n = r->count(RPC_C_DG_PT_PING);
    ASSERT_TRUE(eventually([&] {
      if (__atomic_load_n(&rpc_g_dg_stats.pstats[RPC_C_DG_PT_WORKING].rcvd, __ATOMIC_RELAXED) - working_base < n)
        return false;
      RPC_MUTEX_LOCK(rpc_g_dg_pkt_pool.pkt_mutex);
      const bool handled = rpc_g_dg_pkt_pool.active_rqes == 0;
      RPC_MUTEX_UNLOCK(rpc_g_dg_pkt_pool.pkt_mutex);
      return handled;
    }));
  }
  // Pings at 2 (working: +3), 5 (+3), 8 (+3), 11 (+10), 21 (+10), 31 (+30),
  // 61.
  ASSERT_TRUE(eventually([&] { return r->count(RPC_C_DG_PT_PING) == 7; }));
  EXPECT_EQ(seconds_of(r->of_type(RPC_C_DG_PT_PING)), (std::vector<unsigned32>{2, 5, 8, 11, 21, 31, 61}));
  respond = true;
  advance(30);
  EXPECT_EQ(call.join().status, rpc_s_ok);
  EXPECT_EQ(call.join().data, (std::vector<uint8_t>{3}));
}

TEST_F(DgClient, ANocallWithoutBodyResendsTheRequestAndOneWithAFackBodyDoesNot) {
  for (bool with_body : {false, true}) {
    size_t reqs = r->count(RPC_C_DG_PT_REQUEST);
    size_t pings = r->count(RPC_C_DG_PT_PING);
    r->set_recipe([&, with_body](Responder &rr, const Pkt &p) {
      if (!p.is(RPC_C_DG_PT_PING)) return;
      Answer a;
      a.ptype = RPC_C_DG_PT_NOCALL;
      if (with_body) a.body = fack_body(static_cast<uint16_t>(p.serial()));
      rr.answer(p, a);
    });
    unsigned32 start = now_second();
    AsyncCall call(h, rpc_c_call_idempotent, {1});
    ASSERT_TRUE(eventually([&] { return r->count(RPC_C_DG_PT_REQUEST) == reqs + 1; }));
    ASSERT_TRUE(eventually([&] { return receiving(r->last(RPC_C_DG_PT_REQUEST)); }));
    advance(2);
    ASSERT_TRUE(eventually([&] { return r->count(RPC_C_DG_PT_PING) == pings + 1; }));
    if (!with_body) {
      ASSERT_TRUE(eventually([&] { return r->count(RPC_C_DG_PT_REQUEST) == reqs + 2; }));
      Pkt again = r->last(RPC_C_DG_PT_REQUEST);
      EXPECT_EQ(again.fragnum(), 0u);
      EXPECT_GT(again.serial(), r->last(RPC_C_DG_PT_PING).serial());
    } else {
      // Everything was acknowledged: the next ping waits three seconds.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      advance(2);
      EXPECT_EQ(r->count(RPC_C_DG_PT_PING), pings + 1);
      advance(1);
      ASSERT_TRUE(eventually([&] { return r->count(RPC_C_DG_PT_PING) == pings + 2; }));
      EXPECT_EQ(r->last(RPC_C_DG_PT_PING).second, start + 5);
      EXPECT_EQ(r->count(RPC_C_DG_PT_REQUEST), reqs + 1);
    }
    r->set_recipe([](Responder &rr, const Pkt &p) {
      if (p.is(RPC_C_DG_PT_REQUEST) || p.is(RPC_C_DG_PT_PING)) rr.answer(p, Answer{});
    });
    Pkt q = r->last(RPC_C_DG_PT_REQUEST);
    r->answer(q, Answer{});
    EXPECT_EQ(call.join().status, rpc_s_ok);
    advance(4);
  }
}

TEST_F(DgClient, AServerAnsweringEverythingWithANocallGetsTheRequestOncePerPingAndTheCallGivesUp) {
  // Answered at once, every nocall would bring the request back at once,
  // for ever: only the one that answers a ping does, and the call gives
  // up as it would on a silent server.
  r->set_recipe([](Responder &rr, const Pkt &p) {
    if (!p.is(RPC_C_DG_PT_REQUEST) && !p.is(RPC_C_DG_PT_PING)) return;
    Answer a;
    a.ptype = RPC_C_DG_PT_NOCALL;
    rr.answer(p, a);
  });
  AsyncCall call(h, rpc_c_call_idempotent, {1});
  ASSERT_TRUE(eventually([&] { return r->count(RPC_C_DG_PT_REQUEST) == 1; }));
  // The clock stands still: the nocall to the request brings nothing back.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(r->count(RPC_C_DG_PT_REQUEST), 1u);
  unsigned s = 0;
  for (; s < 40 && !call.done(); s++) {
    advance(1);
    // The nocall to this second's ping, and the request it brings again,
    // are handled before the clock moves on.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(call.join().status, rpc_s_comm_failure);
  EXPECT_LE(s, 36u);
  const size_t pings = r->count(RPC_C_DG_PT_PING);
  EXPECT_LE(r->count(RPC_C_DG_PT_REQUEST), pings + 1);
  EXPECT_LE(pings, s / 2 + 1);
}

TEST_F(DgClient, ACancelledCallSendsACancelQuitAndFailsAfterAFiniteCancelTimeout) {
  AsyncCall call(h, 0, {1}, 5);
  ASSERT_TRUE(eventually([&] { return r->count(RPC_C_DG_PT_REQUEST) == 1; }));
  ASSERT_TRUE(eventually([&] { return receiving(r->last(RPC_C_DG_PT_REQUEST)); }));
  call.cancel();
  Pkt quit = r->last(RPC_C_DG_PT_QUIT);
  ASSERT_EQ(quit.len(), 8u);
  EXPECT_EQ(quit.body(), (std::vector<uint8_t>{0, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(quit.flags(), 0u);
  advance(4);
  EXPECT_FALSE(call.done());
  advance(1);
  ASSERT_TRUE(eventually([&] { return r->count(RPC_C_DG_PT_QUIT) == 4; }));  // and the orphan quit
  // Unanswered, the cancel quit went again every two seconds.
  std::vector<Pkt> quits = r->of_type(RPC_C_DG_PT_QUIT);
  EXPECT_EQ(quits[1].second, 2u);
  EXPECT_EQ(quits[2].second, 4u);
  for (int i = 0; i < 3 && !call.done(); i++) advance(1);  // the orphan quits
  const CallOut &out = call.join();
  EXPECT_EQ(out.status, rpc_s_cancel_timeout);
  EXPECT_TRUE(out.cancel_reposted);
}

TEST_F(DgClient, UnderAnInfiniteCancelTimeoutACancelledCallWaitsOnAndAPendingCancelIsPostedAgain) {
  std::atomic<bool> quacked{false};
  r->set_recipe([&](Responder &rr, const Pkt &p) {
    if (!p.is(RPC_C_DG_PT_QUIT) || p.len() != 8) return;
    Answer q;
    q.ptype = RPC_C_DG_PT_QUACK;
    q.body = {0, 0, 0, 0, 1, 0, 0, 0, 1};
    rr.answer(p, q);
    quacked = true;
  });
  AsyncCall call(h, 0, {1});
  ASSERT_TRUE(eventually([&] { return r->count(RPC_C_DG_PT_REQUEST) == 1; }));
  ASSERT_TRUE(eventually([&] { return receiving(r->last(RPC_C_DG_PT_REQUEST)); }));
  call.cancel();
  ASSERT_TRUE(eventually([&] { return quacked.load(); }));
  advance(5);
  EXPECT_FALSE(call.done());
  Answer resp;
  resp.flags2 = RPC_C_DG_PF2_CANCEL_PENDING;
  resp.body = {4};
  r->answer(r->last(RPC_C_DG_PT_REQUEST), resp);
  const CallOut &out = call.join();
  EXPECT_EQ(out.status, rpc_s_ok);
  EXPECT_EQ(out.data, (std::vector<uint8_t>{4}));
  EXPECT_TRUE(out.cancel_reposted);
}

TEST_F(DgClient, ASecondCallOnAFreshBindingWaitsForTheFirstAnswerOrForTheFirstCallToFail) {
  // First: the answer binds the binding and lets the second call go.
  r->set_recipe(nullptr);
  AsyncCall a(h, 0, {1});
  ASSERT_TRUE(eventually([&] { return r->count(RPC_C_DG_PT_REQUEST) == 1; }));
  AsyncCall b(h, 0, {2});
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(r->count(RPC_C_DG_PT_REQUEST), 1u);
  answer_requests();
  r->answer(r->last(RPC_C_DG_PT_REQUEST), Answer{});
  EXPECT_EQ(a.join().status, rpc_s_ok);
  EXPECT_EQ(b.join().status, rpc_s_ok);
  EXPECT_EQ(r->count(RPC_C_DG_PT_REQUEST), 2u);

  // Then: a first call that fails (its call timeout) without an answer.
  rpc_binding_handle_t fresh = bind_to(*r);
  reinterpret_cast<rpc_binding_rep_p_t>(fresh)->call_timeout_time = RPC_CLOCK_SEC(2);
  r->set_recipe(nullptr);
  AsyncCall c(fresh, 0, {3});
  ASSERT_TRUE(eventually([&] { return r->count(RPC_C_DG_PT_REQUEST) == 3; }));
  // Only the first call runs against a call timeout: the second starts as
  // soon as the first ends, while the clock still moves on for the first's
  // orphan quits, and a second call timed out there would wait for a quack
  // with the clock standing still. Calls read the timeout under the global
  // mutex when they start.
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  reinterpret_cast<rpc_binding_rep_p_t>(fresh)->call_timeout_time = 0;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  AsyncCall d(fresh, 0, {4});
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(r->count(RPC_C_DG_PT_REQUEST), 3u);
  answer_requests();
  advance(2);
  ASSERT_TRUE(eventually([&] { return r->count(RPC_C_DG_PT_QUIT) > 0; }));
  // Its orphan quits, one tick at a time: the clock must not move on once
  // the second call has started, or its own call timeout would run out.
  for (int i = 0; i < 5 && !c.done(); i++) {
    const size_t quits = r->count(RPC_C_DG_PT_QUIT);
    advance(1);
    eventually([&] { return c.done() || r->count(RPC_C_DG_PT_QUIT) > quits; }, 2000);
  }
  EXPECT_EQ(c.join().status, rpc_s_call_timeout);
  EXPECT_EQ(d.join().status, rpc_s_ok);
}

TEST_F(DgClient, OnceBoundACallTakesAnswersOnlyFromItsServer) {
  answer_requests();
  CallOut first;
  run_call(h, 0, {1}, &first);
  ASSERT_EQ(first.status, rpc_s_ok);
  r->set_recipe(nullptr);
  Responder intruder;
  AsyncCall call(h, 0, {2});
  ASSERT_TRUE(eventually([&] { return r->count(RPC_C_DG_PT_REQUEST) == 2; }));
  Pkt q = r->last(RPC_C_DG_PT_REQUEST);
  Answer fake;
  fake.body = {0xBA, 0xD0};
  intruder.answer(q, fake);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(call.done());
  Answer real;
  real.body = {0x60, 0x0D};
  r->answer(q, real);
  EXPECT_EQ(call.join().data, (std::vector<uint8_t>{0x60, 0x0D}));
}

TEST_F(DgClient, ABroadcastRefusesASecondFragmentAndExpiresAfterThreeSeconds) {
  // Ending a call whose answer never came takes its orphan quits.
  auto finish = [&](AsyncCall &call) {
    for (int i = 0; i < 8 && !call.done(); i++) {
      size_t quits = r->count(RPC_C_DG_PT_QUIT);
      advance(1);
      if (!call.done()) eventually([&] { return r->count(RPC_C_DG_PT_QUIT) > quits || call.done(); }, 200);
    }
    return call.join().status;
  };
  AsyncCall big(h, rpc_c_call_brdcst, std::vector<uint8_t>(1000, 1));
  ASSERT_TRUE(eventually([&] { return r->count(RPC_C_DG_PT_QUIT) == 1; }));
  EXPECT_EQ(finish(big), rpc_s_dg_bcast_too_big);

  // Its datagram need reach no one: three seconds after the start the call
  // gives up, and its orphan quit goes to the binding's address.
  unsigned32 start = now_second();
  size_t quits = r->count(RPC_C_DG_PT_QUIT);
  unsigned32 calls = __atomic_load_n(&rpc_g_dg_stats.calls_sent, __ATOMIC_RELAXED);
  AsyncCall small(h, rpc_c_call_brdcst, {1});
  ASSERT_TRUE(eventually([&] { return __atomic_load_n(&rpc_g_dg_stats.calls_sent, __ATOMIC_RELAXED) == calls + 1; }));
  advance(2);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(r->count(RPC_C_DG_PT_QUIT), quits);
  advance(1);
  ASSERT_TRUE(eventually([&] { return r->count(RPC_C_DG_PT_QUIT) == quits + 1; }));
  EXPECT_EQ(r->last(RPC_C_DG_PT_QUIT).second, start + 3);
  EXPECT_EQ(finish(small), rpc_s_comm_failure);
  EXPECT_EQ(r->count(RPC_C_DG_PT_REQUEST), 0u);
  // The broadcast went out flagged broadcast and idempotent (the binding
  // keeps the call for the next one).
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc_dg_ccall_p_t cached = reinterpret_cast<rpc_dg_binding_client_p_t>(h)->ccall;
  ASSERT_NE(cached, nullptr);
  EXPECT_EQ(cached->c.xq.base_flags, RPC_C_DG_PF_BROADCAST | RPC_C_DG_PF_IDEMPOTENT);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
}

TEST_F(DgClient, OnlyAWholeCancelQuackAcknowledgesACancel) {
  struct Case {
    const char *what;
    std::vector<uint8_t> quack;  // empty: none sent
    bool reposted;
  };
  const Case cases[] = {
      {"a quack for cancel 1", {0, 0, 0, 0, 1, 0, 0, 0, 1}, false},
      {"a quack body one byte short", {0, 0, 0, 0, 1, 0, 0, 0}, true},
      {"a quack of another version", {1, 0, 0, 0, 1, 0, 0, 0, 1}, true},
      {"no quack", {}, true},
  };
  for (const Case &c : cases) {
    std::atomic<bool> quacked{false};
    r->set_recipe([&](Responder &rr, const Pkt &p) {
      if (!p.is(RPC_C_DG_PT_QUIT) || p.len() != 8) return;
      if (!c.quack.empty()) {
        Answer q;
        q.ptype = RPC_C_DG_PT_QUACK;
        q.body = c.quack;
        rr.answer(p, q);
      }
      quacked = true;
    });
    size_t reqs = r->count(RPC_C_DG_PT_REQUEST);
    AsyncCall call(h, 0, {1});
    ASSERT_TRUE(eventually([&] { return r->count(RPC_C_DG_PT_REQUEST) == reqs + 1; })) << c.what;
    call.cancel();
    ASSERT_TRUE(eventually([&] { return quacked.load(); })) << c.what;
    settle_listener();
    Answer resp;
    resp.body = {1};
    r->answer(r->last(RPC_C_DG_PT_REQUEST), resp);
    const CallOut &out = call.join();
    EXPECT_EQ(out.status, rpc_s_ok) << c.what;
    EXPECT_EQ(out.cancel_reposted, c.reposted) << c.what;
  }
}

// A server asks who the client is about a call and dies before it
// answers; restarted on the same endpoint with another boot time, it
// refuses requests naming the dead one's, as a server does, and answers
// the rest. The call asked about keeps to the server that asked (its pings
// name it), but the binding never heard from a server: the next call
// starts knowing no boot time and learns the restarted server's from its
// answer.
TEST_F(DgClient, AServerThatAskedWhoTheClientIsAndDiedLeavesTheNextCallNoBootTime) {
  constexpr uint32_t kDead = 0x5EED00D1, kRestarted = 0x5EED00D2;
  auto alive = std::make_shared<std::atomic<bool>>(true);
  r->set_recipe([alive](Responder &rr, const Pkt &p) {
    if (!p.is(RPC_C_DG_PT_REQUEST)) return;
    if (*alive) {
      rr.reply(p, conv_request(&p.b[40], 0, kDead));
      return;
    }
    Answer a;
    a.boot = kRestarted;
    if (p.boot() != 0 && p.boot() != kRestarted) {
      a.ptype = RPC_C_DG_PT_REJECT;
      a.body = body32(0x1c010006);
    } else {
      a.body = {7};
    }
    rr.answer(p, a);
  });
  AsyncCall first(h, 0, {1});
  ASSERT_TRUE(eventually([&] { return r->count(RPC_C_DG_PT_RESPONSE) == 1; }));
  const Pkt way_answer = r->last(RPC_C_DG_PT_RESPONSE);
  ASSERT_EQ(way_answer.b.size(), 88u);
  EXPECT_EQ(le32(&way_answer.b[84]), 0u);
  const Pkt request = r->last(RPC_C_DG_PT_REQUEST);
  ASSERT_TRUE(eventually([&] { return receiving(request); }));
  for (int s = 0; s < 600 && !first.done(); s++) advance(1);
  EXPECT_EQ(first.join().status, rpc_s_comm_failure);
  std::vector<Pkt> pings = of_call(RPC_C_DG_PT_PING, request.seq());
  ASSERT_FALSE(pings.empty());
  for (const Pkt &ping : pings) EXPECT_EQ(ping.boot(), kDead);

  *alive = false;
  NextCallsLearnTheBootTime(kRestarted);
}

// Another port of the server's host asks about a call's activity, naming a
// boot time that is not the server's. Told two boot times, the call cannot
// know which server instance it reached and fails; but no answer came with
// the other one, and the binding learns nothing from it: the next call
// starts knowing no boot time and learns the server's own from its answer.
TEST_F(DgClient, AWhoAreYouFromAnotherPortOfTheServersHostFailsOnlyTheCallItNames) {
  constexpr uint32_t kOther = 0xB0075EED;
  const uint32_t server_boot = Answer{}.boot;
  auto other = std::make_shared<Responder>();
  auto asked = std::make_shared<std::atomic<bool>>(false);
  r->set_recipe([other, asked](Responder &rr, const Pkt &p) {
    if (!p.is(RPC_C_DG_PT_REQUEST)) return;
    if (!asked->exchange(true)) {
      other->reply(p, conv_request(&p.b[40], 0, kOther));
      // The client has answered before the server does.
      eventually([&] { return other->count(RPC_C_DG_PT_RESPONSE) == 1; });
    }
    Answer a;
    a.body = {7};
    rr.answer(p, a);
  });
  AsyncCall first(h, 0, {1});
  ASSERT_TRUE(eventually([&] { return r->count(RPC_C_DG_PT_REQUEST) == 1; }));
  ASSERT_TRUE(eventually([&] { return other->count(RPC_C_DG_PT_RESPONSE) == 1; }));
  sent_base++;  // the client's answer went to the other port
  for (int s = 0; s < 10 && !first.done(); s++) {
    eventually([&] { return first.done() || r->count(RPC_C_DG_PT_QUIT) > 0; }, 2000);
    advance(1);
  }
  EXPECT_EQ(first.join().status, rpc_s_wrong_boot_time);

  NextCallsLearnTheBootTime(server_boot);
  EXPECT_EQ(r->count(RPC_C_DG_PT_REQUEST), 3u);
}

}  // namespace
