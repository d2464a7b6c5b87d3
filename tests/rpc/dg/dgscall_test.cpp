// The server side, driven by crafted datagrams on a server socket of the
// test's own: requests classified by the activity's sequence and run on
// the call threads through a registered interface, the rejects of what
// cannot run, and the answers to pings, acks and quits.
#include <gtest/gtest.h>

#include <atomic>

#include "rpc/comcall.h"
#include "rpc/comcthd.h"
#include "rpc/comif.h"
#include "rpc/cominit.h"
#include "rpc/dg/dgccall.h"
#include "rpc/dg/dgpool.h"
#include "rpc/dg/dgscall.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcsts.h"
#include "tests/rpc/dg/dgtest.h"

namespace {

std::atomic<int> g_runs{0};
std::atomic<bool> g_hold{false};
std::atomic<bool> g_in_manager{false};

void mgr_echo() {
  g_runs++;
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
  std::vector<uint8_t> body(elt->data_addr, elt->data_addr + elt->data_len);
  rpc__iovector_elt_release(elt);
  rpc_iovector_t iov{};
  iov.num_elt = 1;
  iov.elt[0].data_addr = body.data();
  iov.elt[0].data_len = static_cast<unsigned32>(body.size());
  rpc_comm_transmit(call, &iov, status);
}
void stub_wait(rpc_binding_handle_t, rpc_call_handle_t, rpc_iovector_elt_t *elt, pointer_t,
               rpc_transfer_syntax_p_t, rpc_mgr_epv_t mgr, unsigned32 *status) {
  rpc__iovector_elt_release(elt);
  reinterpret_cast<void (**)()>(mgr)[1]();
  *status = rpc_s_ok;
}

rpc_v2_server_stub_proc_t g_sepv[2] = {stub_echo, stub_wait};
void (*g_mepv[2])() = {mgr_echo, mgr_wait};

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
    spec = {};
    spec.ifspec_vers = 1;
    spec.opcnt = 2;
    spec.vers = 1;
    spec.stub_rtl_if_vers = 2;
    spec.id = {0x11121314, 0x1516, 0x1718, 0x50, 0x51, {0x52, 0x53, 0x54, 0x55, 0x56, 0x57}};
    spec.server_epv = reinterpret_cast<pointer_t>(g_sepv);
    unsigned32 st;
    rpc_server_register_if(&spec, nullptr, reinterpret_cast<pointer_t>(g_mepv), &st);
    ASSERT_EQ(st, rpc_s_ok);
    rpc__cthread_start_all(2, &st);
    ASSERT_EQ(st, rpc_s_ok);
    g_runs = 0;
  }
  void TearDown() override {
    unsigned32 st;
    g_hold = false;
    rpc__cthread_stop_all(&st);
    rpc_server_unregister_if(&spec, nullptr, &st);
  }
  // A request of activity act (distinct per test: the table is the
  // process's).
  HdrFields request(uint32_t act, uint32_t seq, uint8_t flags, uint16_t opnum = 0) {
    HdrFields h;
    h.ptype = RPC_C_DG_PT_REQUEST;
    h.flags = flags;
    h.act1 = act;
    h.seq = seq;
    h.opnum = opnum;
    h.boot = 0;
    h.len = 4;
    return h;
  }
  void send(const HdrFields &h, bool big = false) {
    std::vector<uint8_t> b = h.bytes(big);
    if (h.len) b.insert(b.end(), {0xA1, 0xB2, 0xC3, 0xD4});
    peer->send_to(*server, b);
    ASSERT_TRUE(server->readable(1000));
    unsigned32 st;
    rpc__dg_network_select_dispatch(server->elt.sock, &server->elt, true, &st);
    EXPECT_EQ(st, rpc_s_ok);
  }
  std::vector<uint8_t> reply(int wait_ms = 3000) {
    if (!peer->readable(wait_ms)) return {};
    return peer->recv_raw();
  }
  static uint32_t reject_status(const std::vector<uint8_t> &b) {
    return b.size() >= 84 && b[1] == RPC_C_DG_PT_REJECT ? le32(&b[80]) : 0;
  }
  LoopSock *server = nullptr, *peer = nullptr;
  rpc_if_rep_t spec{};
};

TEST_F(DgServer, AnIdempotentCallRunsOnceAndItsResponseCarriesBootTimeAndActivityHint) {
  HdrFields h = request(0x71000001, 5, RPC_C_DG_PF_IDEMPOTENT);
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

TEST_F(DgServer, WhatCannotRunIsRejectedWithTheMappedStatus) {
  struct Case {
    const char *what;
    uint16_t opnum;
    uint32_t if1;
    uint8_t auth;
    uint32_t wire;
  };
  const Case cases[] = {
      {"operation equal to the count", 2, 0x11121314, 0, 0x1c010002},
      {"unknown interface", 0, 0x99999999, 0, 0x1c010003},
      {"an authentication module named", 0, 0x11121314, 1, 0x1c000009},
  };
  uint32_t act = 0x72000001;
  for (const Case &c : cases) {
    HdrFields h = request(act++, 1, RPC_C_DG_PF_IDEMPOTENT, c.opnum);
    h.if1 = c.if1;
    h.auth_proto = c.auth;
    send(h);
    EXPECT_EQ(reject_status(reply()), c.wire) << c.what;
  }
  // A broadcast gets no reject.
  HdrFields b = request(act++, 1, RPC_C_DG_PF_IDEMPOTENT | RPC_C_DG_PF_BROADCAST, 2);
  send(b);
  EXPECT_TRUE(reply(300).empty());
  // A wrong server boot time.
  HdrFields w = request(act++, 1, RPC_C_DG_PF_IDEMPOTENT);
  w.boot = rpc_g_dg_server_boot_time + 1;
  send(w);
  EXPECT_EQ(reject_status(reply()), 0x1c010006u);
  EXPECT_EQ(g_runs, 0);
}

TEST_F(DgServer, AMaybeCallRunsItsManagerOnceAndGetsNoReply) {
  send(request(0x73000001, 1, RPC_C_DG_PF_MAYBE));
  EXPECT_TRUE(eventually([] { return g_runs == 1; }));
  EXPECT_TRUE(reply(300).empty());
  EXPECT_EQ(g_runs, 1);
}

TEST_F(DgServer, AdmissionRefusesTheNamedInterfacesOtherOperations) {
  unsigned32 before = rpc__dg_sct_count();
  HdrFields h = request(0x74000001, 1, RPC_C_DG_PF_IDEMPOTENT, 3);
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
  // Operation 9 is admitted (and rejected for the unknown interface).
  b[68] = 9;
  peer->send_to(*server, b);
  ASSERT_TRUE(server->readable(1000));
  rpc__dg_network_select_dispatch(server->elt.sock, &server->elt, true, &st);
  EXPECT_EQ(reject_status(reply()), 0x1c010003u);
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  EXPECT_EQ(rpc__dg_sct_count(), before + 1);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
}

TEST_F(DgServer, ABigEndianPingForNoCallIsAnsweredByALittleEndianNocall) {
  HdrFields h = request(0x75000001, 9, 0);
  h.ptype = RPC_C_DG_PT_PING;
  h.len = 0;
  send(h, true);
  std::vector<uint8_t> r = reply();
  ASSERT_EQ(r.size(), 80u);
  EXPECT_EQ(r[1], RPC_C_DG_PT_NOCALL);
  EXPECT_EQ(r[4], 0x10);
  EXPECT_EQ(le32(&r[64]), 9u);
}

int g_posts = 0;
int count_post(dce_pthread_t thread) {
  g_posts++;
  return dce_pthread_cancel(thread);
}

TEST_F(DgServer, AQuitPostsAtMostFourCancelsAndTheQuackReportsThem) {
  g_hold = true;
  g_in_manager = false;
  g_posts = 0;
  rpc_g_cthread_post_cancel = count_post;
  HdrFields h = request(0x76000001, 1, RPC_C_DG_PF_IDEMPOTENT, 1);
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

TEST_F(DgServer, ANonIdempotentCallUnconfirmedByItsClientIsRejected) {
  // Without a conversation client the server cannot ask who the caller is.
  send(request(0x77000001, 1, 0));
  EXPECT_EQ(reject_status(reply()), 0x1c00000bu);
  EXPECT_EQ(g_runs, 0);
}

}  // namespace
