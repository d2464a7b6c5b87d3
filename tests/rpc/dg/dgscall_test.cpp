// The server side, driven by crafted datagrams on a server socket of the
// test's own: requests classified by the activity's sequence and run on
// the call threads through a registered interface, the rejects of what
// cannot run, and the answers to pings, acks and quits.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "rpc/comcall.h"
#include "rpc/comcthd.h"
#include "rpc/combind.h"
#include "rpc/comif.h"
#include "rpc/commgmt.h"
#include "rpc/comnet.h"
#include "rpc/cominit.h"
#include "rpc/dg/dgccall.h"
#include "rpc/dg/dgpool.h"
#include "rpc/dg/dgscall.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcsts.h"
#include "tests/rpc/dg/dgloop.h"
#include "tests/rpc/dg/dgtest.h"
#include "tests/rpc/dg/relay.h"

namespace {

std::atomic<int> g_runs{0};
std::atomic<bool> g_hold{false};
std::atomic<bool> g_in_manager{false};
std::atomic<dce_pthread_t> g_manager_thread{nullptr};

void mgr_echo() {
  g_runs++;
  g_manager_thread = dce_pthread_self();
}
void mgr_wait() {
  g_runs++;
  g_in_manager = true;
  while (g_hold) usleep(1000);
}

// The stubs: op 0 echoes the first fragment's body; op 1 waits while the
// test holds it.
void stub_echo(rpc_binding_handle_t, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
               rpc_transfer_syntax_p_t, rpc_mgr_epv_t mgr, unsigned32 *status) {
  reinterpret_cast<void (**)()>(mgr)[0]();
  std::vector<uint8_t> body;
  DgLoop::read_all(call, elt, &body, status);
  if (*status == rpc_s_ok) DgLoop::send_all(call, body, status);
}
void stub_wait(rpc_binding_handle_t, rpc_call_handle_t, rpc_iovector_elt_t *elt, pointer_t,
               rpc_transfer_syntax_p_t, rpc_mgr_epv_t mgr, unsigned32 *status) {
  rpc__iovector_elt_release(elt);
  reinterpret_cast<void (**)()>(mgr)[1]();
  *status = rpc_s_ok;
}

// Op 2 answers with eight fragments of 408 bytes.
void stub_big(rpc_binding_handle_t, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
              rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *status) {
  rpc__iovector_elt_release(elt);
  std::vector<uint8_t> out(8 * 408, 0x5A);
  DgLoop::send_all(call, out, status);
}

rpc_v2_server_stub_proc_t g_sepv[3] = {stub_echo, stub_wait, stub_big};
void (*g_mepv[3])() = {mgr_echo, mgr_wait, mgr_echo};

class DgServer : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    rpc__init();
    // Calls keep their socket past a test: the sockets live for the run.
    static LoopSock *srv = new LoopSock;
    static LoopSock *cli = new LoopSock;
    server = srv;
    peer = cli;
    server->elt.flags = RPC_C_DG_SOCK_IS_SERVER;
    while (peer->readable(0)) peer->recv_raw();
    ifspec = header_ifspec(3);
    ifspec.ifspec_vers = 1;
    ifspec.stub_rtl_if_vers = 2;
    ifspec.server_epv = reinterpret_cast<pointer_t>(g_sepv);
    unsigned32 st;
    rpc_server_register_if(&ifspec, nullptr, reinterpret_cast<pointer_t>(g_mepv), &st);
    ASSERT_EQ(st, rpc_s_ok);
    rpc__cthread_start_all(2, &st);
    ASSERT_EQ(st, rpc_s_ok);
    g_runs = 0;
  }
  void TearDown() override {
    unsigned32 st;
    g_hold = false;
    rpc__cthread_stop_all(&st);
    rpc_server_unregister_if(&ifspec, nullptr, &st);
  }
  void send(const HdrFields &h, bool big = false) {
    std::vector<uint8_t> b = h.bytes(big);
    if (h.len) b.insert(b.end(), {0xA1, 0xB2, 0xC3, 0xD4});
    last = b;
    send_raw(b);
  }
  void send_raw(const std::vector<uint8_t> &b) {
    peer->send_to(*server, b);
    ASSERT_TRUE(server->readable(1000));
    unsigned32 st;
    rpc__dg_network_select_dispatch(server->elt.sock, &server->elt, true, &st);
    EXPECT_EQ(st, rpc_s_ok);
  }
  // The next answer. A nocall with a fack body says the request came
  // while every call thread was busy and was dropped: it goes again, as a
  // client would send it.
  std::vector<uint8_t> reply(int wait_ms = 3000) {
    for (;;) {
      if (!peer->readable(wait_ms)) return {};
      std::vector<uint8_t> b = peer->recv_raw();
      if (b.size() > 80 && b[1] == RPC_C_DG_PT_NOCALL && !last.empty()) {
        send_raw(last);
        continue;
      }
      return b;
    }
  }
  static uint32_t reject_status(const std::vector<uint8_t> &b) {
    return b.size() >= 84 && b[1] == RPC_C_DG_PT_REJECT ? le32(&b[80]) : 0;
  }
  LoopSock *server = nullptr, *peer = nullptr;
  rpc_if_rep_t ifspec{};
  std::vector<uint8_t> last;  // the last request sent
};

TEST_F(DgServer, AnIdempotentCallRunsOnceAndItsResponseCarriesBootTimeAndActivityHint) {
  HdrFields h = request_hdr(0x71000001, 5, RPC_C_DG_PF_IDEMPOTENT);
  send(h);
  std::vector<uint8_t> r = reply();
  ASSERT_EQ(r.size(), 84u);
  EXPECT_EQ(r[1], RPC_C_DG_PT_RESPONSE);
  EXPECT_EQ(le32(&r[56]), rpc_g_dg_server_boot_time);
  EXPECT_EQ(le32(&r[64]), 5u);
  uuid_t act;
  std::vector<uint8_t> b = h.bytes();
  memcpy(&act, &b[40], sizeof act);
  EXPECT_EQ(le16(&r[72]), rpc__dg_uuid_hash(&act) % 101);
  EXPECT_EQ(std::vector<uint8_t>(r.begin() + 80, r.end()), (std::vector<uint8_t>{0xA1, 0xB2, 0xC3, 0xD4}));
  EXPECT_EQ(g_runs, 1);
  // No ack is awaited: the call is idle, and a ping for it gets nocall; a
  // repeat of the request runs again.
  HdrFields ping = h;
  ping.ptype = RPC_C_DG_PT_PING;
  ping.len = 0;
  ASSERT_TRUE(eventually([&] {
    send(ping);
    std::vector<uint8_t> p = reply(200);
    return p.size() == 80 && p[1] == RPC_C_DG_PT_NOCALL;
  }));
  send(h);
  r = reply();
  ASSERT_EQ(r.size(), 84u);
  EXPECT_EQ(g_runs, 2);
}

TEST_F(DgServer, ACallWaitingForWindowRoomIsTransmittingSoAPingGetsItsFirstFragmentAgain) {
  HdrFields h = request_hdr(0x70800001, 1, RPC_C_DG_PF_IDEMPOTENT, 2);
  send(h);
  std::vector<uint8_t> first = reply();
  ASSERT_GE(first.size(), 80u);
  EXPECT_EQ(first[1], RPC_C_DG_PT_RESPONSE);
  EXPECT_EQ(le16(&first[76]), 0u);
  EXPECT_EQ(first[2] & RPC_C_DG_PF_NO_FACK, 0);
  // Its fack is lost: the call thread waits with four fragments queued.
  EXPECT_TRUE(reply(300).empty());
  HdrFields ping = h;
  ping.ptype = RPC_C_DG_PT_PING;
  ping.len = 0;
  send(ping);
  std::vector<uint8_t> again = reply();
  ASSERT_GE(again.size(), 80u);
  EXPECT_EQ(again[1], RPC_C_DG_PT_RESPONSE);
  EXPECT_EQ(le16(&again[76]), 0u);
  EXPECT_NE(again[79], first[79]);  // a new serial number
  // The client gives up on it.
  HdrFields quit = h;
  quit.ptype = RPC_C_DG_PT_QUIT;
  quit.len = 0;
  send(quit);
  std::vector<uint8_t> quack = reply();
  ASSERT_GE(quack.size(), 80u);
  EXPECT_EQ(quack[1], RPC_C_DG_PT_QUACK);
}

TEST_F(DgServer, WhatCannotRunIsRejectedWithTheMappedStatus) {
  struct Case {
    const char *what;
    uint16_t opnum;
    uint32_t if1;
    uint8_t auth;
    uint32_t wire;
  };
  const Case cases[] = {
      {"operation equal to the count", 3, 0x11121314, 0, 0x1c010002},
      {"unknown interface", 0, 0x99999999, 0, 0x1c010003},
      {"an authentication module named", 0, 0x11121314, 1, 0x1c000009},
  };
  uint32_t act = 0x72000001;
  // Idempotent, and at most once from a client the server does not know:
  // rejected before the server asks who it is (a question would come to the
  // client first).
  for (const uint8_t flags : {uint8_t{RPC_C_DG_PF_IDEMPOTENT}, uint8_t{0}}) {
    for (const Case &c : cases) {
      HdrFields h = request_hdr(act++, 1, flags, c.opnum);
      h.if1 = c.if1;
      h.auth_proto = c.auth;
      send(h);
      std::vector<uint8_t> r = reply();
      ASSERT_GE(r.size(), 80u) << c.what;
      EXPECT_NE(le32(&r[24]), 0x333a2276u) << c.what << ": the client was asked who it is";
      EXPECT_EQ(reject_status(r), c.wire) << c.what << (flags ? "" : ", at most once");
    }
  }
  // A broadcast gets no reject.
  HdrFields b = request_hdr(act++, 1, RPC_C_DG_PF_IDEMPOTENT | RPC_C_DG_PF_BROADCAST, 3);
  send(b);
  EXPECT_TRUE(reply(300).empty());
  // A wrong server boot time.
  HdrFields w = request_hdr(act++, 1, RPC_C_DG_PF_IDEMPOTENT);
  w.boot = rpc_g_dg_server_boot_time + 1;
  send(w);
  EXPECT_EQ(reject_status(reply()), 0x1c010006u);
  EXPECT_EQ(g_runs, 0);
}

TEST_F(DgServer, AMaybeCallRunsItsManagerOnceAndGetsNoReply) {
  send(request_hdr(0x73000001, 1, RPC_C_DG_PF_MAYBE));
  EXPECT_TRUE(eventually([] { return g_runs == 1; }));
  EXPECT_TRUE(reply(300).empty());
  EXPECT_EQ(g_runs, 1);
}

TEST_F(DgServer, AdmissionRefusesTheNamedInterfacesOtherOperations) {
  unsigned32 before = rpc__dg_sct_count();
  HdrFields h = request_hdr(0x74000001, 1, RPC_C_DG_PF_IDEMPOTENT, 3);
  h.if1 = 0x3bd624ea, h.if2 = 0x7000, h.if3 = 0;
  std::vector<uint8_t> b = h.bytes();
  const uint8_t tail[8] = {0x0d, 0x00, 0x00, 0x80, 0x9c, 0x00, 0x00, 0x00};
  memcpy(&b[32], tail, 8);
  b.insert(b.end(), {1, 2, 3, 4});
  peer->send_to(*server, b);
  ASSERT_TRUE(server->readable(1000));
  unsigned32 st;
  rpc__dg_network_select_dispatch(server->elt.sock, &server->elt, true, &st);
  EXPECT_TRUE(reply(300).empty());
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  EXPECT_EQ(rpc__dg_sct_count(), before);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  // Operation 9 is admitted, and rejected for the unknown interface
  // without an entry: no interface here serves it.
  b[68] = 9;
  peer->send_to(*server, b);
  ASSERT_TRUE(server->readable(1000));
  rpc__dg_network_select_dispatch(server->elt.sock, &server->elt, true, &st);
  EXPECT_EQ(reject_status(reply()), 0x1c010003u);
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  EXPECT_EQ(rpc__dg_sct_count(), before);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
}

TEST_F(DgServer, ABigEndianPingForNoCallIsAnsweredByALittleEndianNocall) {
  HdrFields h = request_hdr(0x75000001, 9, 0);
  h.ptype = RPC_C_DG_PT_PING;
  h.len = 0;
  send(h, true);
  std::vector<uint8_t> r = reply();
  ASSERT_EQ(r.size(), 80u);
  EXPECT_EQ(r[1], RPC_C_DG_PT_NOCALL);
  EXPECT_EQ(r[4], 0x10);
  EXPECT_EQ(le32(&r[64]), 9u);
}

std::atomic<int> g_posts{0};
int count_post(dce_pthread_t thread) {
  g_posts++;
  return dce_pthread_cancel(thread);
}

TEST_F(DgServer, AQuitPostsAtMostFourCancelsAndTheQuackReportsThem) {
  g_hold = true;
  g_in_manager = false;
  g_posts = 0;
  rpc_g_cthread_post_cancel = count_post;
  HdrFields h = request_hdr(0x76000001, 1, RPC_C_DG_PF_IDEMPOTENT, 1);
  send(h);
  ASSERT_TRUE(eventually([] { return g_in_manager.load(); }));
  // A ping while the manager runs: working.
  HdrFields ping = h;
  ping.ptype = RPC_C_DG_PT_PING;
  ping.len = 0;
  send(ping);
  std::vector<uint8_t> w = reply();
  ASSERT_EQ(w.size(), 80u);
  EXPECT_EQ(w[1], RPC_C_DG_PT_WORKING);
  HdrFields q = h;
  q.ptype = RPC_C_DG_PT_QUIT;
  q.len = 8;
  std::vector<uint8_t> b = q.bytes();
  b.insert(b.end(), {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
  peer->send_to(*server, b);
  ASSERT_TRUE(server->readable(1000));
  unsigned32 st;
  rpc__dg_network_select_dispatch(server->elt.sock, &server->elt, true, &st);
  std::vector<uint8_t> r = reply();
  ASSERT_EQ(r.size(), 89u);
  EXPECT_EQ(r[1], RPC_C_DG_PT_QUACK);
  EXPECT_EQ(le32(&r[84]), 4u);
  EXPECT_EQ(r[88], 1);
  EXPECT_EQ(g_posts, 4);
  g_hold = false;
  // The response tells the client a cancel is still pending.
  r = reply();
  ASSERT_GE(r.size(), 80u);
  EXPECT_EQ(r[1], RPC_C_DG_PT_RESPONSE);
  EXPECT_EQ(r[3] & RPC_C_DG_PF2_CANCEL_PENDING, RPC_C_DG_PF2_CANCEL_PENDING);
  rpc_g_cthread_post_cancel = dce_pthread_cancel;
}

TEST_F(DgServer, ANonIdempotentCallRunsOnlyOnceItsClientConfirmsTheSequence) {
  struct Case {
    const char *what;
    uint32_t conv_status;
    uint8_t answer_type;
    uint8_t answer_len;  // of the answer's body
  };
  const Case cases[] = {
      {"confirmed", 0, RPC_C_DG_PT_RESPONSE, 8},
      {"the client knows no such call", 0x1c00000a, RPC_C_DG_PT_REJECT, 8},
      {"an answer too short to unmarshal", 0, RPC_C_DG_PT_REJECT, 4},
  };
  uint32_t act = 0x77000001;
  for (const Case &c : cases) {
    g_runs = 0;
    HdrFields h = request_hdr(act, 1, 0);
    send(h);
    // The server asks the request's sender who it is, from another port.
    sockaddr_in from{};
    socklen_t flen = sizeof from;
    ASSERT_TRUE(peer->readable(3000)) << c.what;
    std::vector<uint8_t> q(2048);
    ssize_t n = recvfrom(peer->elt.sock, q.data(), q.size(), 0, reinterpret_cast<sockaddr *>(&from), &flen);
    ASSERT_EQ(n, 100) << c.what;
    q.resize(100);
    EXPECT_EQ(q[1], RPC_C_DG_PT_REQUEST);
    EXPECT_EQ(q[2], RPC_C_DG_PF_IDEMPOTENT);
    EXPECT_EQ(q[4], 0x10);  // little-endian, ASCII
    EXPECT_EQ(le32(&q[24]), 0x333a2276u);
    EXPECT_EQ(le16(&q[68]), 0u);
    std::vector<uint8_t> req = h.bytes();
    EXPECT_TRUE(std::equal(q.begin() + 80, q.begin() + 96, req.begin() + 40)) << c.what;
    EXPECT_EQ(le32(&q[96]), rpc_g_dg_server_boot_time);
    EXPECT_NE(ntohs(from.sin_port), ntohs(reinterpret_cast<sockaddr_in *>(&server->addr.sa)->sin_port));
    EXPECT_EQ(g_runs, 0);
    // The answer: sequence 1 and the status.
    std::vector<uint8_t> a(q.begin(), q.begin() + 80);
    a[1] = RPC_C_DG_PT_RESPONSE;
    a[2] = 0;
    a[74] = c.answer_len;
    a[75] = 0;
    const uint32_t words[2] = {1, c.conv_status};
    a.insert(a.end(), reinterpret_cast<const uint8_t *>(words),
             reinterpret_cast<const uint8_t *>(words) + c.answer_len);
    sendto(peer->elt.sock, a.data(), a.size(), 0, reinterpret_cast<sockaddr *>(&from), flen);
    std::vector<uint8_t> r = reply();
    ASSERT_GE(r.size(), 80u) << c.what;
    EXPECT_EQ(r[1], c.answer_type) << c.what;
    if (c.answer_type == RPC_C_DG_PT_REJECT) {
      EXPECT_EQ(reject_status(r), 0x1c00000bu);
      EXPECT_EQ(g_runs, 0);
    } else {
      EXPECT_EQ(g_runs, 1);
    }
    act++;
  }
}

// Forwarding: the map routine's choices for packets of a server socket,
// and the relayed packets on the wire.
struct FwdMap {
  unsigned32 action = 0;
  rpc_addr_t to{};
  int calls = 0;
  uint8_t last_ptype = 0xFF;
};
FwdMap g_fwd;
void fwd_map(uuid_t *, rpc_if_id_t *if_id, rpc_syntax_id_t *syntax, unsigned32 prot, unsigned32 major,
             unsigned32 minor, rpc_addr_p_t, rpc_addr_p_t *fwd_addr, unsigned32 *action, unsigned32 *status) {
  g_fwd.calls++;
  EXPECT_EQ(if_id->vers_major, 1u);
  EXPECT_EQ(syntax->version, 2u);
  EXPECT_EQ(prot, 1u);
  EXPECT_EQ(major, 4u);
  EXPECT_EQ(minor, 0u);
  *action = g_fwd.action;
  *fwd_addr = nullptr;
  if (g_fwd.action == 2) rpc__naf_addr_copy(&g_fwd.to, fwd_addr, status);
  *status = rpc_s_ok;
}

class DgForward : public DgServer {
 protected:
  void SetUp() override {
    DgServer::SetUp();
    g_fwd = FwdMap{};
    g_fwd.to = target.addr;
    unsigned32 st;
    rpc__server_register_fwd_map(fwd_map, &st);
    while (target.readable(0)) target.recv_raw();
  }
  void TearDown() override {
    unsigned32 st;
    rpc__server_register_fwd_map(nullptr, &st);
    DgServer::TearDown();
  }
  // A request of the given size on the wire, header included.
  std::vector<uint8_t> request_of(size_t size, uint8_t flags = RPC_C_DG_PF_IDEMPOTENT) {
    HdrFields h = request_hdr(0x7a000001, 1, flags);
    h.if1 = 0x7a7a7a7a;  // served nowhere here
    h.len = static_cast<uint16_t>(size - 80);
    std::vector<uint8_t> b = h.bytes();
    for (size_t i = 80; i < size; i++) b.push_back(static_cast<uint8_t>(i));
    return b;
  }
  LoopSock target;
};

TEST_F(DgForward, AShortRequestIsRelayedInOneDatagramAndALongOneInTwo) {
  g_fwd.action = 2;
  std::vector<uint8_t> in = request_of(400);
  send_raw(in);
  ASSERT_TRUE(target.readable(2000));
  std::vector<uint8_t> out = target.recv_raw();
  ASSERT_EQ(out.size(), 424u);
  std::vector<uint8_t> want = in;
  want[2] |= RPC_C_DG_PF_FORWARDED;
  std::vector<uint8_t> prefix(24, 0);
  prefix[0] = 16;
  memcpy(&prefix[4], &peer->addr.sa, 16);
  prefix[20] = 0x10;
  want.insert(want.begin() + 80, prefix.begin(), prefix.end());
  EXPECT_EQ(out, want);
  in = request_of(465);
  send_raw(in);
  ASSERT_TRUE(target.readable(2000));
  std::vector<uint8_t> first = target.recv_raw();
  ASSERT_EQ(first.size(), 104u);
  std::vector<uint8_t> want_first(in.begin(), in.begin() + 80);
  want_first[2] |= RPC_C_DG_PF_FORWARDED;
  want_first[3] |= RPC_C_DG_PF2_FORWARDED_2;
  want_first[74] = want_first[75] = 0;
  want_first.insert(want_first.end(), prefix.begin(), prefix.end());
  EXPECT_EQ(first, want_first);
  ASSERT_TRUE(target.readable(2000));
  EXPECT_EQ(target.recv_raw(), in);
  EXPECT_TRUE(reply(200).empty());
}

TEST_F(DgForward, RejectsAreAnsweredButNotForBroadcastsAndAcksAreNeverOffered) {
  struct Case {
    const char *what;
    uint8_t ptype, flags;
    unsigned32 action;
    uint32_t reject;  // 0: no answer
  };
  const Case cases[] = {
      {"rejected", RPC_C_DG_PT_REQUEST, RPC_C_DG_PF_IDEMPOTENT, 1, 0x1c010003},
      {"a rejected broadcast", RPC_C_DG_PT_REQUEST, RPC_C_DG_PF_IDEMPOTENT | RPC_C_DG_PF_BROADCAST, 1, 0},
      {"an action with no meaning: kept, and dropped as not served", RPC_C_DG_PT_REQUEST, 0, 7, 0},
      {"an ack", RPC_C_DG_PT_ACK, 0, 2, 0},
  };
  for (const Case &c : cases) {
    g_fwd.action = c.action;
    int before = g_fwd.calls;
    std::vector<uint8_t> b = request_of(84, c.flags);
    b[1] = c.ptype;
    send_raw(b);
    std::vector<uint8_t> r = reply(300);
    EXPECT_EQ(reject_status(r), c.reject) << c.what;
    if (!c.reject) {
      EXPECT_TRUE(r.empty()) << c.what;
    }
    EXPECT_EQ(g_fwd.calls - before, c.ptype == RPC_C_DG_PT_ACK ? 0 : 1) << c.what;
    EXPECT_FALSE(target.readable(0)) << c.what;
  }
}

TEST_F(DgServer, ARelayedRequestIsAnsweredToTheClientItNames) {
  // From this host (the forwarder), naming another socket as the client:
  // once in one datagram, once as two halves.
  LoopSock client;
  std::vector<uint8_t> prefix(24, 0);
  prefix[0] = 16;
  memcpy(&prefix[4], &client.addr.sa, 16);
  prefix[20] = 0x10;
  for (int halves = 1; halves <= 2; halves++) {
    HdrFields h = request_hdr(0x7b000000u + static_cast<uint32_t>(halves), 1, RPC_C_DG_PF_IDEMPOTENT);
    std::vector<uint8_t> plain = h.bytes();
    plain.insert(plain.end(), {0xA1, 0xB2, 0xC3, 0xD4});
    if (halves == 1) {
      std::vector<uint8_t> b = plain;
      b[2] |= RPC_C_DG_PF_FORWARDED;
      b.insert(b.begin() + 80, prefix.begin(), prefix.end());
      send_raw(b);
    } else {
      std::vector<uint8_t> first(plain.begin(), plain.begin() + 80);
      first[2] |= RPC_C_DG_PF_FORWARDED;
      first[3] |= RPC_C_DG_PF2_FORWARDED_2;
      first[74] = first[75] = 0;
      first.insert(first.end(), prefix.begin(), prefix.end());
      send_raw(first);
      send_raw(plain);
    }
    ASSERT_TRUE(client.readable(3000)) << halves;
    std::vector<uint8_t> r = client.recv_raw();
    ASSERT_EQ(r.size(), 84u) << halves;
    EXPECT_EQ(r[1], RPC_C_DG_PT_RESPONSE);
    EXPECT_EQ(std::vector<uint8_t>(r.begin() + 80, r.end()), (std::vector<uint8_t>{0xA1, 0xB2, 0xC3, 0xD4}));
    EXPECT_TRUE(reply(100).empty()) << halves;
  }
  EXPECT_EQ(g_runs, 2);
}

// A datagram client of this runtime calling its datagram server through
// the real listener over loopback.
class DgLoopback : public DgLoop {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    start();
    ifspec = {};
    ifspec.opcnt = 2;
    ifspec.vers = 1;
    ifspec.id = {0x61626364, 0x6566, 0x6768, 0x69, 0x6a, {1, 2, 3, 4, 5, 6}};
    serve(&ifspec, reinterpret_cast<pointer_t>(g_sepv), reinterpret_cast<pointer_t>(g_mepv));
    h = bind();
    g_runs = 0;
  }
  unsigned32 call(unsigned32 options, const std::vector<uint8_t> &in, std::vector<uint8_t> *out) {
    return DgLoop::call(h, &ifspec, 0, options, in, out);
  }
  rpc_binding_handle_t h = nullptr;
  rpc_if_rep_t ifspec{};
};

// With one call thread: a request the listener reads alone runs on the
// listener's thread, and the idle call thread listens on, so calls from
// one client run on two threads in turn (on the one call thread before).
// Stopping the server then joins whichever thread holds the listener's
// role.
class DgInPlace : public DgLoopback {
 protected:
  void SetUp() override {
    call_threads = 1;
    DgLoopback::SetUp();
  }
};

TEST_F(DgInPlace, ARequestReadAloneRunsOnTheThreadThatReadItAndTheCallThreadListensOn) {
  std::set<dce_pthread_t> threads;
  for (int i = 0; i < 6; i++) {
    std::vector<uint8_t> out;
    ASSERT_EQ(call(rpc_c_call_idempotent, {1, 2, 3}, &out), rpc_s_ok);
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3}));
    threads.insert(g_manager_thread.load());
  }
  EXPECT_EQ(g_runs, 6);
  EXPECT_EQ(threads.size(), 2u);
  unsigned32 st;
  rpc__server_stop_listening(&st);
  EXPECT_EQ(st, rpc_s_ok);
  listener.join();
  EXPECT_EQ(listen_status, rpc_s_ok);
}

TEST_F(DgLoopback, CallsCarryManyFragmentsBothWaysByteExact) {
  for (size_t size : {size_t{0}, size_t{7}, size_t{5000}}) {
    std::vector<uint8_t> in(size), out;
    for (size_t i = 0; i < size; i++) in[i] = static_cast<uint8_t>(i * 7 + 3);
    EXPECT_EQ(call(rpc_c_call_idempotent, in, &out), rpc_s_ok) << size;
    EXPECT_EQ(out, in) << size;
  }
  EXPECT_EQ(g_runs, 3);
  // An at-most-once call: the server asks who the client is first.
  std::vector<uint8_t> once;
  EXPECT_EQ(call(0, {9, 8, 7}, &once), rpc_s_ok);
  EXPECT_EQ(once, (std::vector<uint8_t>{9, 8, 7}));
  EXPECT_EQ(g_runs, 4);
  // A maybe call runs its manager once.
  std::vector<uint8_t> out;
  EXPECT_EQ(call(rpc_c_call_maybe, {1, 2, 3}, &out), rpc_s_ok);
  EXPECT_TRUE(eventually([] { return g_runs == 5; }));
  EXPECT_TRUE(out.empty());
}

// A manager that calls its client back: the callback runs in the client
// on the thread that waits in the call, and its answer reaches the
// manager.
std::atomic<int> g_cbk_runs{0};
std::thread::id g_cbk_thread;
rpc_if_rep_t g_cbk_spec{};
void stub_callback_echo(rpc_binding_handle_t, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
                        rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *status) {
  g_cbk_runs++;
  g_cbk_thread = std::this_thread::get_id();
  stub_echo(nullptr, call, elt, nullptr, nullptr, reinterpret_cast<rpc_mgr_epv_t>(g_mepv), status);
}
// The server's operation: calls the client back twice (a non-idempotent
// callback of many fragments, then an idempotent one on the cached
// callback call) and answers with the two answers.
void stub_calls_back(rpc_binding_handle_t h, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
                     rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *status) {
  rpc__iovector_elt_release(elt);
  std::vector<uint8_t> big(3000), out;
  for (size_t i = 0; i < big.size(); i++) big[i] = static_cast<uint8_t>(i * 13 + 1);
  *status = DgLoop::call(h, &g_cbk_spec, 0, 0, big, &out);
  if (*status == rpc_s_ok) *status = DgLoop::call(h, &g_cbk_spec, 0, rpc_c_call_idempotent, {5, 6, 7}, &out);
  if (*status != rpc_s_ok) return;
  rpc_iovector_t iov{};
  iov.num_elt = 1;
  iov.elt[0].data_addr = out.data();
  iov.elt[0].data_len = static_cast<unsigned32>(out.size());
  rpc_comm_transmit(call, &iov, status);
}

TEST_F(DgLoopback, AManagerCallsItsClientBackOnTheThreadThatWaitsInTheCall) {
  static rpc_v2_server_stub_proc_t client_sepv[1] = {stub_callback_echo};
  static rpc_v2_server_stub_proc_t server_sepv[1] = {stub_calls_back};
  g_cbk_spec = {};
  g_cbk_spec.opcnt = 1;
  g_cbk_spec.vers = 1;
  g_cbk_spec.id = {0xcb000001, 0x0002, 0x0003, 0x04, 0x05, {6, 7, 8, 9, 10, 11}};
  serve(&g_cbk_spec, reinterpret_cast<pointer_t>(client_sepv), reinterpret_cast<pointer_t>(g_mepv));
  static rpc_if_rep_t server_spec{};
  server_spec.opcnt = 1;
  server_spec.vers = 1;
  server_spec.id = {0xcb000002, 0x0002, 0x0003, 0x04, 0x05, {6, 7, 8, 9, 10, 11}};
  serve(&server_spec, reinterpret_cast<pointer_t>(server_sepv), reinterpret_cast<pointer_t>(g_mepv));
  for (int round = 0; round < 2; round++) {
    std::vector<uint8_t> out;
    ASSERT_EQ(DgLoop::call(h, &server_spec, 0, 0, {1}, &out), rpc_s_ok) << round;
    std::vector<uint8_t> want(3000);
    for (size_t i = 0; i < want.size(); i++) want[i] = static_cast<uint8_t>(i * 13 + 1);
    want.insert(want.end(), {5, 6, 7});
    EXPECT_EQ(out, want) << round;
    EXPECT_EQ(g_cbk_runs, 2 * (round + 1));
    EXPECT_EQ(g_cbk_thread, std::this_thread::get_id());
  }
}

// Calls through a relay that loses, repeats and reorders datagrams both
// ways. The operation is at most once and carries many fragments each
// way: its manager counts every call by the number the call carries.
std::mutex g_seen_lock;
std::map<uint32_t, int> g_seen;
void mgr_count() {}
// The answer is the request reversed, each byte inverted.
void stub_count(rpc_binding_handle_t, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
                rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *status) {
  std::vector<uint8_t> body;
  DgLoop::read_all(call, elt, &body, status);
  if (*status != rpc_s_ok) return;
  if (body.size() >= 4) {
    std::lock_guard<std::mutex> hold(g_seen_lock);
    g_seen[le32(body.data())]++;
  }
  std::vector<uint8_t> out(body.rbegin(), body.rend());
  for (uint8_t &b : out) b = static_cast<uint8_t>(~b);
  DgLoop::send_all(call, out, status);
}

class DgLossy : public DgLoop {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    default_com_timeout = rpc__mgmt_inq_default_com_timeout();
    // Timers at a tenth of a second per scaled second, unless the run asks
    // for slower ones (or the runtime was started before, at its own).
    const bool factor_set = getenv("TIMEOUT_FACTOR") != nullptr;
    setenv("TIMEOUT_FACTOR", "100", 0);
    call_threads = kThreads;
    start();
    if (!factor_set) unsetenv("TIMEOUT_FACTOR");
    // Both sides keep trying for 480 scaled seconds: at the default 30 a
    // sender gives up after about five tries, and at this loss rate five
    // lost tries in a row (a packet or its answer) come about once in a
    // few thousand calls.
    unsigned32 st;
    rpc__mgmt_set_default_com_timeout(kComTimeout, &st);
    ASSERT_EQ(st, rpc_s_ok);
    static rpc_v2_server_stub_proc_t sepv[1] = {stub_count};
    static void (*mepv[1])() = {mgr_count};
    ifspec = {};
    ifspec.opcnt = 1;
    ifspec.vers = 1;
    ifspec.id = {0x1055e5e5, 0x0102, 0x0304, 0x05, 0x06, {7, 8, 9, 10, 11, 12}};
    serve(&ifspec, reinterpret_cast<pointer_t>(sepv), reinterpret_cast<pointer_t>(mepv));
    const char *text = getenv("DG_RELAY_SEED");
    seed = text ? static_cast<uint32_t>(strtoul(text, nullptr, 0)) : static_cast<uint32_t>(time(nullptr));
    g_seen.clear();
  }
  // The process's server calls after this test wait for a silent client
  // as long as the default says, not as long as this test's do.
  void TearDown() override {
    DgLoop::TearDown();
    unsigned32 st;
    rpc__mgmt_set_default_com_timeout(default_com_timeout, &st);
  }
  rpc_binding_handle_t bind_to(uint16_t relay_port) {
    rpc_binding_handle_t b = bind(relay_port);
    unsigned32 st;
    rpc_mgmt_set_com_timeout(b, kComTimeout, &st);
    EXPECT_EQ(st, rpc_s_ok);
    return b;
  }
  // Two fragments or more, however large the fragments grow.
  static std::vector<uint8_t> request_of(uint32_t id) {
    std::vector<uint8_t> in(RPC_C_DG_MAX_PKT_SIZE + (id * 389) % 2500);
    for (size_t i = 0; i < in.size(); i++) in[i] = static_cast<uint8_t>(i * 31 + id);
    memcpy(in.data(), &id, 4);
    return in;
  }
  // Received and sent packets not back in the pool.
  static std::pair<unsigned32, unsigned32> pool_in_use() {
    RPC_MUTEX_LOCK(rpc_g_dg_pkt_pool.pkt_mutex);
    std::pair<unsigned32, unsigned32> n{rpc_g_dg_pkt_pool.active_rqes, rpc_g_dg_pkt_pool.active_xqes};
    RPC_MUTEX_UNLOCK(rpc_g_dg_pkt_pool.pkt_mutex);
    return n;
  }
  static constexpr unsigned kThreads = 16;
  static constexpr unsigned32 kComTimeout = 9;
  rpc_if_rep_t ifspec{};
  uint32_t seed = 0;
  unsigned32 default_com_timeout = 0;  // the process's, given back
};

TEST_F(DgLossy, AThousandAtMostOnceCallsOfManyFragmentsSurviveLossRepeatsAndReordering) {
  LossyRelay relay(static_cast<uint16_t>(port), seed, {10, 10, 10});
  SCOPED_TRACE("DG_RELAY_SEED=" + std::to_string(seed));
  const unsigned kCalls = 1000;
  std::vector<rpc_binding_handle_t> hs;
  for (unsigned t = 0; t < kThreads; t++) hs.push_back(bind_to(relay.port()));
  std::atomic<unsigned> next{0}, wrong{0};
  std::mutex failures_lock;
  std::map<unsigned32, unsigned> failures;  // status -> calls
  std::vector<std::thread> clients;
  for (unsigned t = 0; t < kThreads; t++)
    clients.emplace_back([&, t] {
      for (unsigned id; (id = next++) < kCalls;) {
        std::vector<uint8_t> in = request_of(id), out;
        unsigned32 st = DgLoop::call(hs[t], &ifspec, 0, 0, in, &out);
        if (st != rpc_s_ok) {
          std::lock_guard<std::mutex> hold(failures_lock);
          failures[st]++;
          continue;
        }
        std::vector<uint8_t> want(in.rbegin(), in.rend());
        for (uint8_t &b : want) b = static_cast<uint8_t>(~b);
        if (out != want) wrong++;
      }
    });
  for (std::thread &c : clients) c.join();
  for (const auto &f : failures) ADD_FAILURE() << f.second << " calls failed with status 0x" << std::hex << f.first;
  EXPECT_EQ(wrong, 0u);
  {
    std::lock_guard<std::mutex> hold(g_seen_lock);
    EXPECT_EQ(g_seen.size(), kCalls);
    for (const auto &s : g_seen) EXPECT_EQ(s.second, 1) << "call " << s.first;
  }
  LossyRelay::Counts n = relay.counts();
  EXPECT_GT(n.dropped, 0u);
  EXPECT_GT(n.duplicated, 0u);
  EXPECT_GT(n.reordered, 0u);
  // Once the last acks get through, every packet is back in the pool.
  relay.set_odds({});
  EXPECT_TRUE(eventually([] { return pool_in_use() == std::make_pair(0u, 0u); }, 30000))
      << pool_in_use().first << " received, " << pool_in_use().second << " sent";
}

// Calls of some seventy fragments each way keep the transmit queues
// full: blasts go from the fack handlers while the stubs wait for room,
// through the same losses.
TEST_F(DgLossy, LargeCallsSurviveLossRepeatsAndReordering) {
  LossyRelay relay(static_cast<uint16_t>(port), seed, {10, 10, 10});
  SCOPED_TRACE("DG_RELAY_SEED=" + std::to_string(seed));
  const unsigned kCallers = 4, kCallsEach = 1;
  std::vector<rpc_binding_handle_t> hs;
  for (unsigned t = 0; t < kCallers; t++) hs.push_back(bind_to(relay.port()));
  std::atomic<unsigned> failed{0}, wrong{0};
  std::vector<std::thread> clients;
  for (unsigned t = 0; t < kCallers; t++)
    clients.emplace_back([&, t] {
      for (unsigned i = 0; i < kCallsEach; i++) {
        uint32_t id = 5000 + t * kCallsEach + i;
        std::vector<uint8_t> in(100000 + id % 7 * 1000), out;
        for (size_t k = 0; k < in.size(); k++) in[k] = static_cast<uint8_t>(k * 29 + id);
        memcpy(in.data(), &id, 4);
        if (DgLoop::call(hs[t], &ifspec, 0, 0, in, &out) != rpc_s_ok) {
          failed++;
          continue;
        }
        std::vector<uint8_t> want(in.rbegin(), in.rend());
        for (uint8_t &b : want) b = static_cast<uint8_t>(~b);
        if (out != want) wrong++;
      }
    });
  for (std::thread &c : clients) c.join();
  EXPECT_EQ(failed, 0u);
  EXPECT_EQ(wrong, 0u);
  {
    std::lock_guard<std::mutex> hold(g_seen_lock);
    EXPECT_EQ(g_seen.size(), kCallers * kCallsEach);
    for (const auto &s : g_seen) EXPECT_EQ(s.second, 1) << "call " << s.first;
  }
  EXPECT_GT(relay.counts().dropped, 0u);
  relay.set_odds({});
  EXPECT_TRUE(eventually([] { return pool_in_use() == std::make_pair(0u, 0u); }, 30000))
      << pool_in_use().first << " received, " << pool_in_use().second << " sent";
}

}  // namespace
