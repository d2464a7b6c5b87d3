// The connection protocol's network layer on loopback sockets: listen
// sockets per five calls with their backlogs (read back from the kernel),
// the well-known endpoint limit, client connects that succeed or are
// refused, and the error table and predicate.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <stdio.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "cn_fixture.h"
#include "rpc/cn/cnnet.h"
#include "rpc/comnet.h"
#include "rpc/rpcmutex.h"

namespace {

using cntest::Loopback;

// The accept queue limit the kernel keeps for a listening TCP socket on
// 127.0.0.1:port, or -1.
int ListenBacklog(unsigned port) {
  int fd = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (fd < 0) return -1;
  struct {
    nlmsghdr nlh;
    inet_diag_req_v2 r;
  } req = {};
  req.nlh.nlmsg_len = sizeof req;
  req.nlh.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  req.nlh.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  req.r.sdiag_family = AF_INET;
  req.r.sdiag_protocol = IPPROTO_TCP;
  req.r.idiag_states = 1u << 10;  // listening
  int result = -1;
  if (send(fd, &req, sizeof req, 0) == static_cast<ssize_t>(sizeof req)) {
    alignas(nlmsghdr) char buf[32768];
    bool done = false;
    while (!done) {
      ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      const size_t got = static_cast<size_t>(n);
      for (size_t off = 0; off + sizeof(nlmsghdr) <= got;) {
        auto *h = reinterpret_cast<nlmsghdr *>(buf + off);
        if (h->nlmsg_len < sizeof(nlmsghdr) || off + h->nlmsg_len > got) break;
        off += NLMSG_ALIGN(h->nlmsg_len);
        if (h->nlmsg_type == NLMSG_DONE || h->nlmsg_type == NLMSG_ERROR) {
          done = true;
          break;
        }
        auto *m = static_cast<inet_diag_msg *>(NLMSG_DATA(h));
        if (ntohs(m->id.idiag_sport) == port && m->id.idiag_src[0] == htonl(INADDR_LOOPBACK))
          result = static_cast<int>(m->idiag_wqueue);
      }
    }
  }
  close(fd);
  return result;
}

unsigned PortOf(int fd) {
  sockaddr_in a = {};
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
  return ntohs(a.sin_port);
}

// The server sockets in the listener table, in table order.
std::vector<int> ServerSockets() {
  std::vector<int> out;
  RPC_MUTEX_LOCK(rpc_g_listener_state.mutex);
  for (unsigned i = 0; i < rpc_g_listener_state.high_water; i++) {
    const rpc_listener_sock_t &s = rpc_g_listener_state.socks[i];
    if ((s.flags & RPC_C_LSOCK_BUSY) && (s.flags & RPC_C_LSOCK_SERVER)) out.push_back(s.desc);
  }
  RPC_MUTEX_UNLOCK(rpc_g_listener_state.mutex);
  return out;
}

class CnNet : public cntest::CnTest {};

// A TCP socket bound to 127.0.0.1 on an ephemeral port.
int BoundLoopback() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in any = {};
  any.sin_family = AF_INET;
  any.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&any), sizeof any), 0);
  return fd;
}

// The largest backlog the host grants a listen socket.
int HostBacklog() {
  int most = SOMAXCONN;
  if (FILE *f = fopen("/proc/sys/net/core/somaxconn", "r")) {
    int host = 0;
    if (fscanf(f, "%d", &host) == 1 && host < most) most = host;
    fclose(f);
  }
  return most;
}

// Many clients connecting at once must not meet SYN retries: every listen
// socket has the host's largest backlog.
TEST_F(CnNet, OneListenSocketPerFiveCallsEachWithTheHostsLargestBacklog) {
  const int most = HostBacklog();
  struct Case {
    unsigned32 max_calls;
    std::vector<int> backlogs;
  } cases[] = {{12, {most, most, most}}, {0, {most}}, {5, {most}}, {6, {most, most}}};
  for (const Case &c : cases) {
    size_t before = ServerSockets().size();
    rpc_addr_p_t addr = Loopback(0);
    unsigned32 st;
    rpc__cn_network_use_protseq(RPC_C_PROTSEQ_ID_NCACN_IP_TCP, c.max_calls, addr, nullptr, &st);
    EXPECT_EQ(st, rpc_s_ok);
    std::vector<int> socks = ServerSockets();
    ASSERT_EQ(socks.size() - before, c.backlogs.size()) << c.max_calls;
    for (size_t i = 0; i < c.backlogs.size(); i++) {
      int desc = socks[before + i];
      EXPECT_EQ(ListenBacklog(PortOf(desc)), c.backlogs[i]) << c.max_calls << " socket " << i;
      // The listener entry keeps the socket's endpoint text.
      pointer_t ep = nullptr;
      rpc__network_inq_priv_info(desc, &ep, &st);
      EXPECT_EQ(std::string(static_cast<char *>(ep)), std::to_string(PortOf(desc)));
    }
    rpc__naf_addr_free(&addr, &st);
  }
}

TEST_F(CnNet, AWellKnownEndpointTakesAtMostFiveCalls) {
  size_t before = ServerSockets().size();
  rpc_addr_p_t addr = Loopback(0);
  unsigned32 st;
  rpc__cn_network_use_protseq(RPC_C_PROTSEQ_ID_NCACN_IP_TCP, 6, addr, reinterpret_cast<const unsigned char *>("0"),
                              &st);
  EXPECT_EQ(st, rpc_s_max_calls_too_large);
  EXPECT_EQ(st, 0x16c9a06fu);
  EXPECT_EQ(ServerSockets().size(), before);
  rpc__cn_network_use_protseq(RPC_C_PROTSEQ_ID_NCACN_IP_TCP, 5, addr, reinterpret_cast<const unsigned char *>("0"),
                              &st);
  EXPECT_EQ(st, rpc_s_ok);
  EXPECT_EQ(ServerSockets().size(), before + 1);
  rpc__naf_addr_free(&addr, &st);
}

// A client association taken from the list, with the opener's reference.
rpc_cn_assoc_p_t ClientAssoc() {
  unsigned32 st;
  rpc_cn_assoc_p_t assoc = rpc__cn_assoc_acb_alloc(TRUE, RPC_C_CN_ASSOC_CLIENT, &st);
  EXPECT_EQ(st, rpc_s_ok);
  assoc->ref_count = 1;
  return assoc;
}

TEST_F(CnNet, ARefusedConnectFailsAtOnceAndLeavesNoConnection) {
  // A bound socket that does not listen refuses connections.
  int quiet = BoundLoopback();
  rpc_addr_p_t addr = Loopback(PortOf(quiet));
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc_cn_assoc_p_t assoc = ClientAssoc();
  unsigned32 st;
  rpc__cn_network_req_connect(addr, assoc, &st);
  EXPECT_EQ(st, rpc_s_connect_rejected);
  EXPECT_EQ(st, 0x16c9a042u);
  EXPECT_EQ(assoc->conn_state, RPC_C_CN_CLOSED);
  EXPECT_EQ(assoc->socket, RPC_SOCKET_INVALID);
  rpc__cn_assoc_acb_dealloc(assoc);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  unsigned32 free_st;
  rpc__naf_addr_free(&addr, &free_st);
  close(quiet);
}

TEST_F(CnNet, AConnectWakesTheReceiverWhichTakesItsReference) {
  int server = BoundLoopback();
  ASSERT_EQ(listen(server, 1), 0);
  rpc_addr_p_t addr = Loopback(PortOf(server));
  unsigned32 connections = rpc_g_cn_stats.connections;
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc_cn_assoc_p_t assoc = ClientAssoc();
  unsigned32 st;
  rpc__cn_network_req_connect(addr, assoc, &st);
  EXPECT_EQ(st, rpc_s_ok);
  EXPECT_EQ(assoc->conn_state, RPC_C_CN_OPEN);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  EXPECT_TRUE(eventually([&] { return rpc_g_cn_stats.connections == connections + 1; }));
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  EXPECT_EQ(assoc->ref_count, 2);
  // Closing cancels the receiver, which closes the socket and lets go.
  rpc__cn_network_close_connect(assoc, &st);
  EXPECT_EQ(st, rpc_s_ok);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  int peer = accept(server, nullptr, nullptr);
  char byte;
  EXPECT_EQ(fakeprot::wait_readable(peer) ? recv(peer, &byte, 1, 0) : -2, 0);
  EXPECT_TRUE(eventually([&] {
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    bool done = assoc->ref_count == 1 && assoc->conn_state == RPC_C_CN_CLOSED;
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return done;
  }));
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc__cn_assoc_acb_dealloc(assoc);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  rpc__naf_addr_free(&addr, &st);
  close(peer);
  close(server);
}

TEST_F(CnNet, ACancelledPendingConnectGivesUpAndClosesItsSocket) {
  // A listener whose accept queue is full drops further connection
  // requests, so a connect to it stays pending.
  int server = BoundLoopback();
  ASSERT_EQ(listen(server, 0), 0);
  sockaddr_in to = {};
  socklen_t len = sizeof to;
  getsockname(server, reinterpret_cast<sockaddr *>(&to), &len);
  std::vector<int> fillers;
  for (int i = 0; i < 3; i++) {
    int f = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    connect(f, reinterpret_cast<sockaddr *>(&to), sizeof to);
    fillers.push_back(f);
  }
  rpc_addr_p_t addr = Loopback(PortOf(server));
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc_cn_assoc_p_t assoc = ClientAssoc();
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  cntest::Worker w;
  w.body = [&] {
    unsigned32 st;
    rpc__cn_network_req_connect(addr, assoc, &st);
    return st;
  };
  w.Start();
  ASSERT_TRUE(eventually([&] {
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    bool connecting = assoc->conn_state == RPC_C_CN_CONNECTING;
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return connecting;
  }));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(w.done) << "the connect did not pend";
  dce_pthread_cancel(w.thread);
  EXPECT_TRUE(eventually([&] { return w.done.load(); }));
  w.Join();
  // Without a call to take the cancel, the connect gives up.
  EXPECT_EQ(w.st, 0x16c9a031u);
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  EXPECT_EQ(assoc->conn_state, RPC_C_CN_CLOSED);
  EXPECT_EQ(assoc->socket, RPC_SOCKET_INVALID);
  rpc__cn_assoc_acb_dealloc(assoc);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  unsigned32 st;
  rpc__naf_addr_free(&addr, &st);
  for (int f : fillers) close(f);
  close(server);
}

TEST_F(CnNet, SocketErrorsMapToConnectStatuses) {
  const std::pair<int, unsigned32> table[] = {
      {10013, 0x16c9a04a}, {10050, 0x16c9a045}, {10051, 0x16c9a043}, {10052, 0x16c9a04d},
      {10053, 0x16c9a04b}, {10054, 0x16c9a04c}, {10059, 0x16c9a046}, {10060, 0x16c9a041},
      {10061, 0x16c9a042}, {10064, 0x16c9a048}, {10065, 0x16c9a049}, {10035, 0x16c9a034},
      {0, 0x16c9a034},     {99999, 0x16c9a034}};
  for (const auto &row : table) {
    unsigned32 st = 0;
    rpc__cn_network_serr_to_status(row.first, &st);
    EXPECT_EQ(st, row.second) << row.first;
  }
}

TEST_F(CnNet, CommunicationFailuresAreExactlyTheConnectStatuses) {
  const std::pair<unsigned32, bool> table[] = {
      {0x16c9a030, true},  {0x16c9a034, true},  {0x16c9a041, true},  {0x16c9a048, true},
      {0x16c9a04e, true},  {0x16c9a02f, false}, {0x16c9a031, false}, {0x16c9a035, false},
      {0x16c9a036, false}, {0x16c9a040, false}, {0x16c9a04f, false}, {0, false}};
  for (const auto &row : table) EXPECT_EQ(rpc__cn_network_is_comm_failure(row.first) != 0, row.second) << row.first;
}

TEST_F(CnNet, VersionAndBufferSizesAnswerAsStored) {
  unsigned8 id;
  unsigned32 major, minor, st;
  rpc__cn_network_inq_prot_vers(&id, &major, &minor, &st);
  EXPECT_EQ(id, 11);
  EXPECT_EQ(major, 5u);
  EXPECT_EQ(minor, 0u);
  EXPECT_EQ(st, rpc_s_ok);
  unsigned32 tx = 1, rx = 1;
  rpc__cn_socket_bufsize_inq(&tx, &rx, &st);
  EXPECT_EQ(tx, 0u);
  EXPECT_EQ(rx, 0u);
  rpc__cn_socket_bufsize_set(8192, 16384, &st);
  rpc__cn_socket_bufsize_inq(&tx, &rx, &st);
  EXPECT_EQ(tx, 8192u);
  EXPECT_EQ(rx, 16384u);
}

}  // namespace
