// Associations and their fragment input and output: the posting rule and
// the operations built on it, control blocks kept and freed with their
// receivers, the fragment queue, and the gather send on loopback sockets
// (partial sends to a slow reader, the pre-send hook, a reset peer, a
// cancel in a blocked send or take).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "cn_fixture.h"
#include "rpc/cn/cnnet.h"
#include "rpc/exc_handling.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmutex.h"

namespace {

using cntest::Bytes;

// ---- A test machine for associations: state 0 and state 1 ----

std::vector<std::string> actions_seen;

unsigned32 Record(pointer_t, pointer_t param) {
  actions_seen.push_back("event " + std::to_string(reinterpret_cast<uintptr_t>(param)));
  return 0x77;
}

constexpr unsigned8 N = RPC_C_SM_NO_ACTION;
// Every event: to state 1 with Record; event 15 to state 0 without action.
constexpr rpc_cn_sm_state_entry_t R = {N, 1, 0, 1, 0, 1, 0};
constexpr rpc_cn_sm_state_entry_t Z = {N, 0, N, 0, N, 0, N};
const rpc_cn_sm_state_entry_t kRow[16] = {R, R, R, R, R, R, R, R, R, R, R, R, R, R, R, Z};
const rpc_cn_sm_state_entry_t *const kTable[] = {kRow, kRow};
const rpc_cn_sm_action_fn_t kActions[] = {Record};

// An association record outside the lookaside list, on a socket of the
// test's choosing; its "receiver" is a thread that only waits to be
// cancelled.
struct Standalone {
  rpc_cn_assoc_t a = {};
  std::atomic<bool> rcvr_cancelled{false};

  static dce_pthread_addr_t FakeReceiver(dce_pthread_addr_t arg) {
    auto *self = static_cast<Standalone *>(arg);
    TRY
      dce_timespec_t forever = {30, 0};
      dce_pthread_delay_np(&forever);
    CATCH(exc_e_cancel)
      self->rcvr_cancelled = true;
    ENDTRY
    return nullptr;
  }

  explicit Standalone(unsigned16 flags = RPC_C_CN_ASSOC_SERVER, int sock = -1) {
    a.flags = flags;
    a.socket = sock;
    RPC_COND_INIT(a.frag_cond);
    RPC_COND_INIT(a.rcvr_cond);
    rpc__cn_sm_init(kTable, nullptr, kActions, &a.state);
    dce_pthread_create(&a.rcvr_thread, nullptr, FakeReceiver, this);
  }
  ~Standalone() {
    dce_pthread_cancel(a.rcvr_thread);
    dce_pthread_join(a.rcvr_thread, nullptr);
    dce_pthread_detach(&a.rcvr_thread);
    RPC_COND_DELETE(a.frag_cond);
    RPC_COND_DELETE(a.rcvr_cond);
  }
};

class CnAssoc : public cntest::CnTest {
 protected:
  void SetUp() override {
    cntest::CnTest::SetUp();
    actions_seen.clear();
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
  }
  void TearDown() override { RPC_MUTEX_UNLOCK(rpc_g_global_mutex); }
};

TEST_F(CnAssoc, EventsAreEvaluatedOnlyWhileTheAssociationIsHealthy) {
  Standalone s;
  s.a.flags |= RPC_C_CN_ASSOC_SCANNED;
  EXPECT_EQ(rpc__cn_assoc_post_event(&s.a, 3, reinterpret_cast<pointer_t>(3)), 0x77u);
  EXPECT_EQ(s.a.state.cur_state, 1);
  EXPECT_EQ(s.a.flags & RPC_C_CN_ASSOC_SCANNED, 0);
  s.a.status = 0x16c9a035;
  s.a.flags |= RPC_C_CN_ASSOC_SCANNED;
  EXPECT_EQ(rpc__cn_assoc_post_event(&s.a, 15, nullptr), 0x16c9a035u);
  EXPECT_EQ(s.a.state.cur_state, 1);
  EXPECT_NE(s.a.flags & RPC_C_CN_ASSOC_SCANNED, 0);
  EXPECT_EQ(actions_seen, std::vector<std::string>{"event 3"});
}

TEST_F(CnAssoc, OperationsCountAndClearTheStatusAsTheirRulesSay) {
  Standalone s;
  unsigned32 st;
  unsigned32 alloced = rpc_g_cn_stats.alloced_assocs, aborted = rpc_g_cn_stats.aborted_assocs;
  unsigned32 dealloced = rpc_g_cn_stats.dealloced_assocs;
  // A failed association is not allocated, but the reference and the
  // count are taken.
  s.a.status = 0x16c9a036;
  rpc__cn_assoc_alloc(&s.a, &st);
  EXPECT_EQ(st, 0x16c9a036u);
  EXPECT_EQ(s.a.state.cur_state, 0);
  EXPECT_EQ(s.a.ref_count, 1);
  EXPECT_EQ(rpc_g_cn_stats.alloced_assocs, alloced + 1);
  // Abort clears the status first, so its event runs.
  rpc__cn_assoc_abort(&s.a, &st);
  EXPECT_EQ(st, 0x77u);
  EXPECT_EQ(rpc_g_cn_stats.aborted_assocs, aborted + 1);
  EXPECT_EQ(actions_seen, std::vector<std::string>{"event 0"});
  // A null association: status 0 and nothing else.
  st = 1;
  rpc__cn_assoc_dealloc(nullptr, nullptr, &st);
  EXPECT_EQ(st, 0u);
  EXPECT_EQ(rpc_g_cn_stats.dealloced_assocs, dealloced);
}

TEST_F(CnAssoc, PostErrorClosesUnlessTheSendAlreadyFoundTheConnectionClosed) {
  struct Case {
    unsigned16 conn_state;
    unsigned8 machine_state;
    unsigned32 error;
    bool posted;
    bool closed;
  } cases[] = {
      {RPC_C_CN_CLOSED, 1, 0x16c9a03e, false, false},  // no connection
      {RPC_C_CN_OPEN, 0, 0x16c9a03e, false, false},    // machine in state 0
      {RPC_C_CN_OPEN, 1, 0x16c9a036, true, false},
      {RPC_C_CN_OPEN, 1, 0x16c9a03e, true, true},
  };
  for (const Case &c : cases) {
    Standalone s;
    actions_seen.clear();
    s.a.conn_state = c.conn_state;
    s.a.state.cur_state = c.machine_state;
    s.a.status = 0x16c9a035;
    rpc__cn_assoc_post_error(&s.a, c.error);
    EXPECT_EQ(!actions_seen.empty(), c.posted) << c.error;
    EXPECT_EQ(s.a.status, c.posted ? 0x77u : 0x16c9a035u) << c.error;
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    if (c.closed) EXPECT_TRUE(eventually([&] { return s.rcvr_cancelled.load(); })) << c.error;
    else EXPECT_FALSE(s.rcvr_cancelled) << c.error;
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
  }
}

TEST_F(CnAssoc, PopCallLeavesAnotherCurrentCallInPlace) {
  Standalone s(RPC_C_CN_ASSOC_CLIENT);
  rpc_cn_call_rep_t current = {}, other = {};
  rpc__cn_assoc_push_call(&s.a, &current);
  other.assoc = &s.a;
  s.a.status = 0x16c9a036;
  EXPECT_EQ(rpc__cn_assoc_pop_call(&s.a, &other), &current);
  EXPECT_EQ(s.a.call, &current);
  EXPECT_EQ(other.assoc, nullptr);
  // A client association posts CALLS_DONE with its status cleared.
  EXPECT_EQ(actions_seen, std::vector<std::string>{"event 0"});
  current.assoc = &s.a;
  EXPECT_EQ(rpc__cn_assoc_pop_call(&s.a, &current), &current);
  EXPECT_EQ(s.a.call, nullptr);
  EXPECT_EQ(current.assoc, nullptr);
  EXPECT_EQ(rpc__cn_assoc_pop_call(nullptr, &current), nullptr);
}

TEST_F(CnAssoc, AProtocolErrorFromAPeerEndsOnlyItsAssociation) {
  Standalone s;
  s.a.conn_state = RPC_C_CN_OPEN;
  s.a.rcvd_packet_eval = 1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(rpc__cn_assoc_sm_protocol_error(&s.a, nullptr), 0x16c9a03eu);
  std::string text = testing::internal::GetCapturedStderr();
  EXPECT_NE(text.find("Illegal state transition detected in CN server association state machine"), std::string::npos);
  EXPECT_EQ(s.a.status, 0x16c9a03eu);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  EXPECT_TRUE(eventually([&] { return s.rcvr_cancelled.load(); }));
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
}

TEST_F(CnAssoc, AProtocolErrorOfLocalCodeIsFatal) {
  Standalone s;
  EXPECT_DEATH(rpc__cn_assoc_sm_protocol_error(&s.a, nullptr), "FATAL ERROR.*rpc__cn_assoc_sm_protocol_error");
}

// ---- Control blocks on the lookaside list ----

using cntest::LiveThreads;

TEST_F(CnAssoc, ReleasingTheLastReferenceReleasesOnlyRealFragments) {
  cntest::SetAsideKept set_aside(&rpc_g_cn_assoc_lookaside_list, true);
  unsigned32 st;
  rpc_cn_assoc_p_t assoc = rpc__cn_assoc_acb_alloc(FALSE, RPC_C_CN_ASSOC_SERVER, &st);
  ASSERT_EQ(st, rpc_s_ok);
  assoc->ref_count = 1;
  rpc_cn_fragbuf_p_t one = rpc__cn_fragbuf_alloc(TRUE), two = rpc__cn_fragbuf_alloc(TRUE);
  unsigned32 large_kept = rpc_g_cn_lg_fbuf_lookaside_list.cur_size;
  unsigned32 blocks_kept = rpc_g_cn_assoc_lookaside_list.cur_size;
  rpc__cn_assoc_queue_frag(assoc, one, FALSE);
  rpc__cn_assoc_queue_dummy_frag(assoc);
  rpc__cn_assoc_queue_frag(assoc, two, FALSE);
  rpc__cn_assoc_acb_dealloc(assoc);
  EXPECT_EQ(rpc_g_cn_lg_fbuf_lookaside_list.cur_size, large_kept + 2);
  EXPECT_EQ(rpc_g_cn_assoc_lookaside_list.cur_size, blocks_kept + 1);
  EXPECT_EQ(assoc->frags.first, nullptr);
  EXPECT_EQ(assoc->frags.last, nullptr);
  EXPECT_EQ(assoc->flags, 0);
  // The block comes back as it was left, with its receiver.
  rpc_cn_assoc_p_t again = rpc__cn_assoc_acb_alloc(FALSE, RPC_C_CN_ASSOC_CLIENT, &st);
  EXPECT_EQ(again, assoc);
  EXPECT_EQ(again->flags, RPC_C_CN_ASSOC_CLIENT);
  again->ref_count = 1;
  rpc__cn_assoc_acb_dealloc(again);
}

TEST_F(CnAssoc, ASeventeenthReleasedBlockIsFreedAndItsReceiverEnded) {
  unsigned32 st;
  std::vector<rpc_cn_assoc_p_t> blocks;
  for (int i = 0; i < 17; i++) {
    blocks.push_back(rpc__cn_assoc_acb_alloc(TRUE, RPC_C_CN_ASSOC_SERVER, &st));
    blocks.back()->ref_count = 1;
  }
  for (int i = 0; i < 16; i++) rpc__cn_assoc_acb_dealloc(blocks[i]);
  EXPECT_EQ(rpc_g_cn_assoc_lookaside_list.cur_size, 16u);
  int threads = LiveThreads();
  rpc__cn_assoc_acb_dealloc(blocks[16]);
  EXPECT_EQ(rpc_g_cn_assoc_lookaside_list.cur_size, 16u);
  // The destroyer joined the receiver: its system thread is gone.
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  EXPECT_TRUE(eventually([&] { return LiveThreads() == threads - 1; }));
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
}

// ---- The fragment queue ----

TEST_F(CnAssoc, TheQueueHandsOutFragmentsInOrderAndTheDummyOnce) {
  Standalone s;
  unsigned32 st;
  rpc_cn_fragbuf_p_t fb = rpc__cn_fragbuf_alloc(TRUE), out = nullptr;
  rpc__cn_assoc_queue_frag(&s.a, fb, TRUE);
  rpc__cn_assoc_queue_dummy_frag(&s.a);
  rpc__cn_assoc_queue_dummy_frag(&s.a);
  rpc__cn_assoc_receive_frag(&s.a, &out, &st);
  EXPECT_EQ(out, fb);
  EXPECT_EQ(st, 0u);
  rpc__cn_assoc_receive_frag(&s.a, &out, &st);
  EXPECT_EQ(out, &s.a.dummy_frag);
  EXPECT_EQ(s.a.frags.first, nullptr);
  RPC_CN_FRAGBUF_RELEASE(fb);
  // A failed association hands out what is left together with its status.
  struct Case {
    bool queued;
  } cases[] = {{true}, {false}};
  for (const Case &c : cases) {
    rpc_cn_fragbuf_p_t left = c.queued ? rpc__cn_fragbuf_alloc(TRUE) : nullptr;
    if (left) rpc__cn_assoc_queue_frag(&s.a, left, FALSE);
    s.a.status = 0x16c9a036;
    rpc__cn_assoc_receive_frag(&s.a, &out, &st);
    EXPECT_EQ(out, left);
    EXPECT_EQ(st, 0x16c9a036u);
    if (left) RPC_CN_FRAGBUF_RELEASE(left);
  }
}

TEST_F(CnAssoc, ATakerWaitsForAFragmentAndSeesItsCallReplacedOrItsCancel) {
  Standalone s;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  rpc_cn_call_rep_t call = {};
  struct Case {
    const char *what;
    unsigned32 expected;
  } cases[] = {{"a fragment arrives", 0}, {"the call is replaced", 0x16c9a05e}, {"a cancel", 0x16c9a031}};
  for (const Case &c : cases) {
    cntest::Worker t;
    rpc_cn_fragbuf_p_t out = nullptr;
    t.body = [&] {
      unsigned32 st;
      rpc__cn_assoc_receive_frag(&s.a, &out, &st);
      return st;
    };
    t.Start();
    ASSERT_TRUE(eventually([&] {
      RPC_MUTEX_LOCK(rpc_g_global_mutex);
      bool waiting = s.a.frag_waiters == 1;
      RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
      return waiting;
    })) << c.what;
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    rpc_cn_fragbuf_p_t fb = nullptr;
    if (c.expected == 0) {
      fb = rpc__cn_fragbuf_alloc(TRUE);
      rpc__cn_assoc_queue_frag(&s.a, fb, TRUE);
    } else if (c.expected == 0x16c9a05e) {
      s.a.call = &call;
      RPC_COND_SIGNAL(s.a.frag_cond);
    } else {
      dce_pthread_cancel(t.thread);
    }
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    EXPECT_TRUE(eventually([&] { return t.done.load(); })) << c.what;
    t.Join();
    EXPECT_EQ(t.st, c.expected) << c.what;
    EXPECT_EQ(out, fb) << c.what;
    EXPECT_EQ(s.a.frag_waiters, 0) << c.what;
    if (fb) RPC_CN_FRAGBUF_RELEASE(fb);
    s.a.call = nullptr;
  }
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
}

// ---- The gather send ----

// A connected pair of loopback TCP sockets.
struct Pair {
  int client = -1, server = -1;
  Pair() {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof a);
    listen(listener, 1);
    getsockname(listener, reinterpret_cast<sockaddr *>(&a), &len);
    client = socket(AF_INET, SOCK_STREAM, 0);
    int small = 4096;
    setsockopt(client, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    connect(client, reinterpret_cast<sockaddr *>(&a), sizeof a);
    server = accept(listener, nullptr, nullptr);
    close(listener);
  }
  ~Pair() {
    if (client >= 0) close(client);
    if (server >= 0) close(server);
  }
};

class CnSend : public cntest::CnTest {};

Bytes Frag24() {
  Bytes b(24, 0);
  rpc__cn_pkt_format_hdr(b.data(), RPC_C_CN_PKT_RESPONSE, 3, 24, 0, 5);
  return b;
}

// 15 elements making up 1 MB, the first a request header.
std::vector<Bytes> Gather() {
  std::vector<Bytes> parts;
  size_t total = 0;
  for (int i = 0; i < 15; i++) {
    size_t n = i == 0 ? 24 : (i < 14 ? 70000 : 1048576 - 24 - 13 * 70000);
    Bytes b(n);
    for (size_t k = 0; k < n; k++) b[k] = static_cast<unsigned8>(k * 7 + i);
    if (i == 0) rpc__cn_pkt_format_hdr(b.data(), RPC_C_CN_PKT_RESPONSE, 3, 24, 0, 5);
    total += n;
    parts.push_back(std::move(b));
  }
  EXPECT_EQ(total, 1048576u);
  return parts;
}

struct Vector {
  std::vector<unsigned8> storage;
  rpc_iovector_p_t iov;
  explicit Vector(std::vector<Bytes> &parts)
      : storage(sizeof(rpc_iovector_t) + parts.size() * sizeof(rpc_iovector_elt_t)),
        iov(reinterpret_cast<rpc_iovector_p_t>(storage.data())) {
    iov->num_elt = static_cast<unsigned16>(parts.size());
    for (size_t i = 0; i < parts.size(); i++) {
      iov->elt[i] = {};
      iov->elt[i].data_addr = parts[i].data();
      iov->elt[i].data_len = static_cast<unsigned32>(parts[i].size());
    }
  }
};

TEST_F(CnSend, AMegabyteToASlowReaderArrivesWholeAcrossPartialSendsCountedOnce) {
  Pair p;
  Standalone s(RPC_C_CN_ASSOC_CLIENT, p.client);
  std::vector<Bytes> parts = Gather();
  Bytes expected;
  for (const Bytes &b : parts) expected.insert(expected.end(), b.begin(), b.end());
  Bytes got;
  std::thread reader([&] {
    unsigned8 buf[16384];
    while (got.size() < expected.size()) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      if (!fakeprot::wait_readable(p.server)) break;
      ssize_t n = recv(p.server, buf, sizeof buf, 0);
      if (n <= 0) break;
      got.insert(got.end(), buf, buf + n);
    }
  });
  unsigned32 pkts = rpc_g_cn_stats.pkts_sent, responses = rpc_g_cn_stats.pstats[2].sent;
  unsigned32 st;
  rpc__dbg_set_switches("0.1", &st);
  testing::internal::CaptureStderr();
  Vector v(parts);
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc__cn_assoc_send_frag(&s.a, v.iov, nullptr, &st);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  std::string trace = testing::internal::GetCapturedStderr();
  rpc__dbg_clear_switches();
  reader.join();
  EXPECT_EQ(st, 0u);
  EXPECT_TRUE(got == expected) << got.size();
  EXPECT_EQ(rpc_g_cn_stats.pkts_sent, pkts + 1);
  EXPECT_EQ(rpc_g_cn_stats.pstats[2].sent, responses + 1);
  EXPECT_EQ(s.a.security.send_seq, 1u);
  size_t writes = 0;
  for (size_t at = trace.find(" sent "); at != std::string::npos; at = trace.find(" sent ", at + 1)) writes++;
  EXPECT_GT(writes, 1u) << "the send was not split";
}

TEST_F(CnSend, ThePreSendHookCanReplaceTheGatherOrRefuseTheSend) {
  cntest::install_fake_module();
  cntest::FakeSecContext sec;
  Pair p;
  Standalone s(RPC_C_CN_ASSOC_SERVER, p.client);
  std::vector<Bytes> parts = {Frag24(), Bytes(100, 0xaa)};
  Vector v(parts);
  cntest::fake_module.replacement = {0x05, 0x00, 0x02, 0x03, 0x10, 0, 0, 0, 0x14, 0, 0, 0, 1, 0, 0, 0, 9, 9, 9, 9};
  unsigned32 st;
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc__cn_assoc_send_frag(&s.a, v.iov, &sec.sec, &st);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  EXPECT_EQ(st, 0u);
  Bytes got(20);
  ASSERT_TRUE(fakeprot::read_all(p.server, got.data(), got.size()));
  EXPECT_EQ(got, cntest::fake_module.replacement);
  char extra;
  EXPECT_EQ(recv(p.server, &extra, 1, MSG_DONTWAIT), -1) << "more than the replacement was sent";
  // A failing hook: its status, nothing sent, a server's message.
  cntest::fake_module.pre_send_status = 0x16c9a0f1;
  testing::internal::CaptureStderr();
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc__cn_assoc_send_frag(&s.a, v.iov, &sec.sec, &st);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "(RPC_CN_AUTH_PRE_SEND) on server failed status = 16c9a0f1\n");
  EXPECT_EQ(st, 0x16c9a0f1u);
  EXPECT_EQ(recv(p.server, &extra, 1, MSG_DONTWAIT), -1);
  EXPECT_EQ(cntest::fake_module.pre_sends, 2);
  EXPECT_EQ(s.a.security.send_seq, 1u);
}

TEST_F(CnSend, ASendToAResetPeerFailsTheAssociationWithoutASignal) {
  Pair p;
  Standalone s(RPC_C_CN_ASSOC_CLIENT, p.client);
  linger reset = {1, 0};
  setsockopt(p.server, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  close(p.server);
  p.server = -1;
  std::vector<Bytes> parts = {Frag24()};
  Vector v(parts);
  unsigned32 st = 0;
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  for (int i = 0; i < 3 && st == 0; i++) rpc__cn_assoc_send_frag(&s.a, v.iov, nullptr, &st);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  EXPECT_EQ(st, 0x16c9a036u);
  EXPECT_EQ(s.a.status, 0x16c9a036u);
}

TEST_F(CnSend, ACancelInABlockedSendIsReportedAtOnce) {
  Pair p;
  Standalone s(RPC_C_CN_ASSOC_CLIENT, p.client);
  std::vector<Bytes> parts = Gather();
  Vector v(parts);
  cntest::Worker t;
  t.body = [&] {
    unsigned32 st;
    rpc__cn_assoc_send_frag(&s.a, v.iov, nullptr, &st);
    return st;
  };
  t.Start();
  // Nobody reads: the sender blocks once the socket buffers are full.
  ASSERT_TRUE(eventually([&] {
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    bool sending = s.a.conn_flags & RPC_C_CN_ASSOC_SEND_IN_PROGRESS;
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return sending;
  }));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(t.done);
  dce_pthread_cancel(t.thread);
  EXPECT_TRUE(eventually([&] { return t.done.load(); }));
  t.Join();
  EXPECT_EQ(t.st, 0x16c9a031u);
  EXPECT_EQ(s.a.conn_flags & RPC_C_CN_ASSOC_SEND_IN_PROGRESS, 0u);
  EXPECT_EQ(s.a.status, 0u);
}

}  // namespace
