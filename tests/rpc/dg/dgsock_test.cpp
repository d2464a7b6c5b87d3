// The socket pool behind the listener, and the datagram binding records,
// under the protocol's own row: its select-dispatch reads what the
// listener finds readable.
#include <gtest/gtest.h>

#include <atomic>

#include "rpc/combind.h"
#include "rpc/cominit.h"
#include "rpc/comnet.h"
#include "rpc/dg/dgpool.h"
#include "rpc/dg/dglive.h"
#include "rpc/dg/dgsock.h"
#include "rpc/rpcsts.h"
#include "tests/rpc/dg/dgtest.h"
#include "tests/rpc/dg/wire.h"

namespace {

class DgSock : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    rpc__init();
  }
  // The tests that count the shared client socket's references exactly, or
  // release it as its last user, need a process of their own (as CTest runs
  // every test): a call made before, client or server, keeps its socket
  // while the call stays cached.
  static bool calls_made_before() {
    return __atomic_load_n(&rpc_g_dg_stats.calls_sent, __ATOMIC_RELAXED) != 0 ||
           __atomic_load_n(&rpc_g_dg_stats.calls_rcvd, __ATOMIC_RELAXED) != 0;
  }
  static constexpr const char *kOwnProcess =
      "calls made before this test hold the shared client socket: run it in a process of its own";
};

TEST_F(DgSock, ClientCallsShareASocketAndServersHaveTheirOwn) {
  if (calls_made_before()) GTEST_SKIP() << kOwnProcess;
  const unsigned32 ps = RPC_C_PROTSEQ_ID_NCADG_IP_UDP;
  unsigned32 before = rpc__dg_network_sock_count();
  rpc_dg_sock_pool_elt_p_t c1 = rpc__dg_network_client_sock(ps);
  rpc_dg_sock_pool_elt_p_t c2 = rpc__dg_network_client_sock(ps);
  ASSERT_NE(c1, nullptr);
  EXPECT_EQ(c1, c2);
  EXPECT_EQ(c1->refcnt, 4u);  // the pool's, the listener's, two users'
  EXPECT_EQ(c1->flags, 0u);
  EXPECT_EQ(c1->rcvbuf, 4096u);  // as the socket layer reports it
  pointer_t priv = nullptr;
  unsigned32 st;
  rpc__network_inq_priv_info(c1->sock, &priv, &st);
  EXPECT_EQ(st, rpc_s_ok);
  EXPECT_EQ(priv, c1);

  rpc_addr_t addr{};
  addr.len = sizeof(struct sockaddr_in);
  addr.sa.family = AF_INET;
  rpc_dg_sock_pool_elt_p_t s1 = nullptr;
  rpc__dg_network_use_protseq_sv(ps, &addr, nullptr, &s1, &st);
  ASSERT_EQ(st, rpc_s_ok);
  EXPECT_NE(s1, c1);
  EXPECT_EQ(s1->flags, RPC_C_DG_SOCK_IS_SERVER);
  // A client socket is never a server's.
  rpc_dg_sock_pool_elt_p_t c3 = rpc__dg_network_client_sock(ps);
  EXPECT_EQ(c3, c1);

  // The network vector's slot: a server socket held by the pool and the
  // listener only.
  rpc__dg_network_use_protseq(ps, 0, &addr, nullptr, &st);
  EXPECT_EQ(st, rpc_s_ok);
  EXPECT_EQ(rpc__dg_network_sock_count(), before + 3);

  for (rpc_dg_sock_pool_elt_p_t *p : {&c1, &c2, &c3}) rpc__dg_network_sock_release(p);
  EXPECT_EQ(c1, nullptr);
  rpc__dg_network_sock_release(&s1);
}

TEST_F(DgSock, TheUdpClientSocketInitLeavesTheSharedSocketInThePool) {
  if (calls_made_before()) GTEST_SKIP() << kOwnProcess;
  unsigned32 st = 0xFFFFFFFFu;
  rpc__dg_ip_udp_client_sock_init(&st);
  EXPECT_EQ(st, rpc_s_ok);
  unsigned32 with = rpc__dg_network_sock_count();
  rpc_dg_sock_pool_elt_p_t sp = rpc__dg_network_client_sock(RPC_C_PROTSEQ_ID_NCADG_IP_UDP);
  ASSERT_NE(sp, nullptr);
  EXPECT_EQ(sp->refcnt, 3u);  // the pool's, the listener's, this one's
  EXPECT_EQ(rpc__dg_network_sock_count(), with);
  rpc__dg_ip_udp_client_sock_init(&st);
  EXPECT_EQ(st, rpc_s_ok);
  EXPECT_EQ(rpc__dg_network_sock_count(), with);
  EXPECT_EQ(sp->refcnt, 3u);
  rpc__dg_network_sock_release(&sp);
}

TEST_F(DgSock, TenSocketErrorsDisableItButOversizeDatagramsDoNot) {
  if (calls_made_before()) GTEST_SKIP() << kOwnProcess;
  const unsigned32 ps = RPC_C_PROTSEQ_ID_NCADG_IP_UDP;
  unsigned32 before = rpc__dg_network_sock_count();
  rpc_dg_sock_pool_elt_p_t sp = rpc__dg_network_client_sock(ps);
  ASSERT_NE(sp, nullptr);
  unsigned32 with = rpc__dg_network_sock_count();
  EXPECT_LE(with, before + 1);
  // Oversize datagrams through the listener: dropped, never counted.
  LoopSock peer;
  rpc_addr_t to{};
  unsigned32 st;
  to.len = sizeof(struct sockaddr_in);
  ASSERT_EQ(rpc__socket_inq_endpoint(sp->sock, &to), RPC_C_SOCKET_OK);
  struct sockaddr_in *sin = reinterpret_cast<struct sockaddr_in *>(&to.sa);
  sin->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  HdrFields h;
  std::vector<uint8_t> good = h.bytes();
  std::vector<uint8_t> big(1700, 4);
  const unsigned32 received = __atomic_load_n(&rpc_g_dg_stats.pkts_rcvd, __ATOMIC_RELAXED);
  for (int i = 0; i < 10; i++)
    sendto(peer.elt.sock, big.data(), big.size(), 0, reinterpret_cast<struct sockaddr *>(sin), sizeof *sin);
  sendto(peer.elt.sock, good.data(), good.size(), 0, reinterpret_cast<struct sockaddr *>(sin), sizeof *sin);
  ASSERT_TRUE(eventually([&] { return __atomic_load_n(&rpc_g_dg_stats.pkts_rcvd, __ATOMIC_RELAXED) == received + 1; }));
  EXPECT_EQ(sp->flags & RPC_C_DG_SOCK_IS_DISABLED, 0u);
  EXPECT_EQ(sp->error_cnt, 0);

  // A socket that fails on its own: ten failures in a row disable it, it
  // leaves the listener, and the next client call gets a fresh one.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(dup2(fds[0], sp->sock), sp->sock);
  rpc_dg_recvq_elt_p_t rqe = rpc__dg_pkt_alloc_rqe();
  int fd = sp->sock;
  for (int i = 0; i < 10; i++) EXPECT_FALSE(recv_pkt(sp, rqe));
  rpc__dg_pkt_free_rqe(rqe, nullptr);
  EXPECT_NE(sp->flags & RPC_C_DG_SOCK_IS_DISABLED, 0u);
  pointer_t priv;
  rpc__network_inq_priv_info(fd, &priv, &st);
  EXPECT_EQ(st, rpc_s_desc_not_registered);
  rpc_dg_sock_pool_elt_p_t fresh = rpc__dg_network_client_sock(ps);
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, sp);
  EXPECT_EQ(rpc__dg_network_sock_count(), with + 1);
  rpc__dg_network_sock_release(&sp);  // the last user: the socket goes
  EXPECT_EQ(rpc__dg_network_sock_count(), with);
  rpc__dg_network_sock_release(&fresh);
  close(fds[0]);
  close(fds[1]);
}

// Whose failure a send error is, for every error a send on an unconnected
// UDP socket can give: those of the destination (which a peer may choose)
// and passing shortages never count against the socket, its own always do.
// On receive, a bad argument is the socket's own.
TEST(DgSockErrors, OnlyTheSocketsOwnSendErrorsCount) {
  const struct {
    int error;
    bool counts;
  } cases[] = {
      {EINVAL, false},       {EAFNOSUPPORT, false}, {EDESTADDRREQ, false}, {EACCES, false},    {EPERM, false},
      {ENETUNREACH, false},  {EHOSTUNREACH, false}, {ENETDOWN, false},     {EHOSTDOWN, false}, {EADDRNOTAVAIL, false},
      {ECONNREFUSED, false}, {ECONNRESET, false},   {EPIPE, false},        {ENETRESET, false}, {ETIMEDOUT, false},
      {ECONNABORTED, false}, {EMSGSIZE, false},     {EAGAIN, false},       {ENOBUFS, false},   {ENOMEM, false},
      {EINTR, false},        {EBADF, true},         {ENOTSOCK, true},      {EFAULT, true},     {EOPNOTSUPP, true},
      {EISCONN, true},       {ENOTCONN, true},      {ESHUTDOWN, true},     {EIO, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(strerror(c.error));
    EXPECT_EQ(rpc__dg_sock_send_error_counts(rpc__socket_error_of_errno(c.error)) != 0, c.counts);
  }
  EXPECT_TRUE(rpc__dg_sock_error_counts(rpc__socket_error_of_errno(EINVAL)));
  EXPECT_FALSE(rpc__dg_sock_error_counts(rpc__socket_error_of_errno(EAGAIN)));
}

// A server call's answers to destinations the system refuses (port 0, the
// local broadcast, a remote host from a socket bound to the loopback) are
// lost as any datagram may be, in blasts of several to a system call: the
// socket is never disabled, and still answers a peer it can reach.
class DgSockSend : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    rpc__dg_pkt_pool_init();
  }
  void TearDown() override { rpc__dg_pkt_pool_teardown(); }
};

TEST_F(DgSockSend, AnswersToDestinationsTheSystemRefusesNeverDisableTheSocket) {
  Wire w;
  rpc_dg_call_p_t c = &w.scall;
  const struct {
    const char *name;
    uint32_t ip;
    uint16_t port;
  } refused[] = {{"port 0", INADDR_LOOPBACK, 0},
                 {"the local broadcast", INADDR_BROADCAST, 4242},
                 {"a remote host", 0xC0000201u, 4242}};
  constexpr unsigned32 kElts = 24;
  auto queue = [c](rpc_dg_xmitq_elt_p_t *xqes) {
    for (unsigned32 i = 0; i < kElts; i++) {
      unsigned32 st;
      c->xq.part_xqe = rpc__dg_pkt_alloc_xqe(c, &st);
      ASSERT_NE(c->xq.part_xqe, nullptr);
      c->xq.part_xqe->body_len = 400;
      rpc__dg_xmitq_append_pp(c);
      xqes[i] = c->xq.tail;
    }
  };
  for (const auto &d : refused) {
    SCOPED_TRACE(d.name);
    rpc_addr_t to = w.csock.addr;
    struct sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(d.ip);
    sin.sin_port = htons(d.port);
    memcpy(&to.sa, &sin, sizeof sin);
    uint8_t bytes[80] = {4};
    rpc_socket_iovec_t probe = {bytes, sizeof bytes};
    int sent = 0;
    EXPECT_NE(rpc__socket_sendmmsg(w.ssock.elt.sock, &probe, 1, &to, &sent), RPC_C_SOCKET_OK);
    EXPECT_EQ(sent, 0);
    RPC_DG_CALL_LOCK(c);
    c->addr = &to;
    rpc_dg_xmitq_elt_p_t xqes[kElts];
    queue(xqes);
    for (int round = 0; round < 3; round++) EXPECT_EQ(rpc__dg_xmitq_elts_xmit(xqes, kElts, c, false), kElts);
    c->addr = &w.csock.addr;
    rpc__dg_xmitq_free(&c->xq, c);
    RPC_DG_CALL_UNLOCK(c);
    EXPECT_EQ(w.ssock.elt.error_cnt, 0);
    EXPECT_EQ(w.ssock.elt.flags & RPC_C_DG_SOCK_IS_DISABLED, 0u);
  }
  RPC_DG_CALL_LOCK(c);
  rpc_dg_xmitq_elt_p_t xqes[kElts];
  queue(xqes);
  EXPECT_EQ(rpc__dg_xmitq_elts_xmit(xqes, kElts, c, true), kElts);
  rpc__dg_xmitq_free(&c->xq, c);
  RPC_DG_CALL_UNLOCK(c);
  unsigned32 arrived = 0;
  while (arrived < kElts && w.csock.readable(5000) && w.csock.recv_raw().size() == 480) arrived++;
  EXPECT_EQ(arrived, kElts);
}

TEST_F(DgSock, BindingSlotsKeepAndForgetTheirFields) {
  unsigned32 st;
  rpc_binding_rep_p_t a = rpc__dg_binding_alloc(false, &st);
  rpc_binding_rep_p_t b = rpc__dg_binding_alloc(false, &st);
  rpc_binding_rep_p_t s = rpc__dg_binding_alloc(true, &st);
  ASSERT_EQ(st, rpc_s_ok);
  s->is_server = 1;
  rpc_dg_binding_client_p_t ca = reinterpret_cast<rpc_dg_binding_client_p_t>(a);
  rpc_dg_binding_client_p_t cb = reinterpret_cast<rpc_dg_binding_client_p_t>(b);
  rpc__dg_binding_init(a, &st);
  rpc__dg_binding_init(b, &st);
  rpc__dg_binding_init(s, &st);
  EXPECT_EQ(ca->server_boot, 0u);
  ca->server_boot = 0x1234;
  ca->flags = RPC_C_DG_BH_BOUND | RPC_C_DG_BH_IS_WAY_BINDING;
  rpc__dg_binding_copy(a, b, &st);
  EXPECT_EQ(st, rpc_s_ok);
  EXPECT_EQ(cb->server_boot, 0x1234u);
  EXPECT_EQ(cb->flags, RPC_C_DG_BH_BOUND);
  rpc__dg_binding_reset(a, &st);
  EXPECT_EQ(ca->server_boot, 0u);
  EXPECT_EQ(ca->flags, RPC_C_DG_BH_BOUND | RPC_C_DG_BH_IS_WAY_BINDING);
  rpc__dg_binding_changed(b, &st);
  EXPECT_EQ(cb->server_boot, 0x1234u);
  rpc__dg_binding_cross_fork(b, &st);
  EXPECT_EQ(cb->server_boot, 0u);
  EXPECT_EQ(cb->flags, 0u);
  EXPECT_EQ(rpc_g_dg_binding_epv.binding_inq_client, rpc__dg_binding_inq_client);
  EXPECT_EQ(rpc_g_dg_binding_epv.binding_copy, rpc__dg_binding_copy);
  for (rpc_binding_rep_p_t *p : {&a, &b, &s}) {
    rpc__dg_binding_free(p, &st);
    EXPECT_EQ(*p, nullptr);
  }
}

TEST_F(DgSock, InquiringABindingsAddressIsFatal) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  unsigned32 st;
  rpc_binding_rep_p_t a = rpc__dg_binding_alloc(false, &st);
  rpc_addr_p_t addr;
  EXPECT_DEATH(rpc__dg_binding_inq_addr(a, &addr, &st), "rpc__dg_binding_inq_addr not implemented");
  rpc__dg_binding_free(&a, &st);
}

}  // namespace
