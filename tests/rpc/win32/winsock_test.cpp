// The socket layer on real sockets over 127.0.0.1: the errno table, the
// families that never reach the system, close-on-exec, gather-send and
// scatter-receive, write waits, sends to a closed peer, local names that
// never overflow their record, and binds under a port restriction.
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <errno.h>

#include <random>
#include <string>
#include <vector>

#include "rpc/cominit.h"
#include "rpc/comnaf.h"
#include "rpc/rpcstr.h"
#include "rpc/rpcsts.h"
#include "rpc/win32/ipnaf.h"
#include "rpc/win32/winsock.h"
#include "tests/rpc/rpc_test.h"

namespace {

const unsigned char *uc(const char *text) {
  return reinterpret_cast<const unsigned char *>(text);
}

class Socket : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    rpc__init();  // the IP family's vector
  }
  void TearDown() override {
    unsigned32 st;
    for (rpc_addr_p_t &a : addrs_) rpc__naf_addr_free(&a, &st);
    for (rpc_socket_t s : sockets_) rpc__socket_close(s);
  }
  // An IP address of the protocol sequence, kept until the test ends.
  rpc_addr_p_t addr(unsigned32 protseq, const char *endpoint, const char *host = "127.0.0.1") {
    rpc_addr_p_t a = nullptr;
    unsigned32 st;
    rpc__naf_addr_alloc(protseq, RPC_C_NAF_ID_IP, uc(endpoint), uc(host), nullptr, &a, &st);
    EXPECT_EQ(st, rpc_s_ok);
    addrs_.push_back(a);
    return a;
  }
  rpc_socket_t open(unsigned32 protseq) {
    rpc_socket_t s;
    EXPECT_EQ(rpc__socket_open(protseq, &s), 0);
    sockets_.push_back(s);
    return s;
  }
  // A socket of the protocol sequence bound to 127.0.0.1 on a port of the
  // system's choice, and that bound address.
  rpc_socket_t bound(unsigned32 protseq, rpc_addr_p_t *where) {
    rpc_socket_t s = open(protseq);
    EXPECT_EQ(rpc__socket_bind(s, addr(protseq, nullptr)), 0);
    *where = addr(protseq, nullptr);
    EXPECT_EQ(rpc__socket_inq_endpoint(s, *where), 0);
    return s;
  }
  // A connected pair of TCP sockets: client and the accepted server end.
  void connected(rpc_socket_t *client, rpc_socket_t *server) {
    rpc_addr_p_t where;
    rpc_socket_t listener = bound(RPC_C_PROTSEQ_ID_NCACN_IP_TCP, &where);
    ASSERT_EQ(rpc__socket_listen(listener, 5), 0);
    *client = open(RPC_C_PROTSEQ_ID_NCACN_IP_TCP);
    ASSERT_EQ(rpc__socket_connect(*client, where), 0);
    rpc_addr_p_t peer = addr(RPC_C_PROTSEQ_ID_NCACN_IP_TCP, nullptr);
    ASSERT_EQ(rpc__socket_accept(listener, peer, server), 0);
    sockets_.push_back(*server);
    unsigned32 st;
    unsigned_char_p_t host = nullptr;
    rpc__naf_addr_inq_netaddr(peer, &host, &st);
    EXPECT_STREQ(reinterpret_cast<char *>(host), "127.0.0.1");
    rpc_string_free(&host, &st);
  }
  std::vector<rpc_addr_p_t> addrs_;
  std::vector<rpc_socket_t> sockets_;
};

unsigned port_of(rpc_addr_p_t a) {
  return ntohs(reinterpret_cast<rpc_ip_addr_p_t>(a)->sa.port);
}

TEST(SocketErrors, SystemErrorsMapToWinsockCodes) {
  const std::pair<int, int> cases[] = {
      {EINTR, 10004},      {EFAULT, 10014},       {EINVAL, 10022}, {EAFNOSUPPORT, 10047},
      {EADDRINUSE, 10048}, {ENOBUFS, 10055},      {ENOMEM, 10055}, {ETIMEDOUT, 10060},
      {EAGAIN, 10035},     {ECONNREFUSED, 10061}, {EPIPE, 10054},  {ENOENT, 10107},
  };
  for (const auto &c : cases) EXPECT_EQ(rpc__socket_error_of_errno(c.first), c.second) << c.first;
}

TEST(SocketErrors, IpxCombinationsAndForeignFamiliesNeverReachTheSystem) {
  // This test runs as root on CI, where the system's family 17 (raw
  // packets) would open.
  struct Case {
    unsigned32 naf, type, protocol;
    int error;
  };
  const Case cases[] = {
      {6, 1, 0, 10022},    {6, 2, 1256, 10022}, {6, 1, 1256, 10022}, {6, 2, 0, 10047},
      {6, 2, 1000, 10047}, {17, 2, 0, 10047},   {17, 3, 768, 10047}, {12, 1, 0, 10047},
  };
  for (const Case &c : cases) {
    rpc_socket_t s = 12345;
    EXPECT_EQ(rpc__socket_open_basic(c.naf, c.type, c.protocol, &s), c.error) << c.naf << "/" << c.type;
    EXPECT_EQ(s, RPC_SOCKET_INVALID);
  }
  rpc_socket_t s;
  ASSERT_EQ(rpc__socket_open_basic(2, 2, 17, &s), 0);
  rpc__socket_close(s);
}

TEST_F(Socket, SocketsAreCloseOnExec) {
  rpc_socket_t client, server;
  connected(&client, &server);
  for (rpc_socket_t s : {client, server, open(RPC_C_PROTSEQ_ID_NCADG_IP_UDP)})
    EXPECT_TRUE(fcntl(s, F_GETFD) & FD_CLOEXEC) << s;
}

TEST_F(Socket, AGatherSendIsOneDatagramAndAScatterReceiveFillsInOrder) {
  rpc_addr_p_t to, from_addr;
  rpc_socket_t receiver = bound(RPC_C_PROTSEQ_ID_NCADG_IP_UDP, &to);
  rpc_socket_t sender = bound(RPC_C_PROTSEQ_ID_NCADG_IP_UDP, &from_addr);
  unsigned8 a[10], c[5];
  for (int i = 0; i < 10; i++) a[i] = static_cast<unsigned8>(i);
  for (int i = 0; i < 5; i++) c[i] = static_cast<unsigned8>(100 + i);
  rpc_socket_iovec_t out[3] = {{a, 10}, {nullptr, 0}, {c, 5}};
  int cc = 0;
  ASSERT_EQ(rpc__socket_sendmsg(sender, out, 3, to, &cc), 0);
  EXPECT_EQ(cc, 15);
  unsigned8 buffer[64];
  rpc_addr_p_t from = addr(RPC_C_PROTSEQ_ID_NCADG_IP_UDP, nullptr);
  ASSERT_EQ(rpc__socket_recvfrom(receiver, buffer, sizeof buffer, from, &cc), 0);
  ASSERT_EQ(cc, 15);
  EXPECT_EQ(memcmp(buffer, a, 10), 0);
  EXPECT_EQ(memcmp(buffer + 10, c, 5), 0);
  unsigned32 st;
  EXPECT_TRUE(rpc__naf_addr_compare(from, from_addr, &st));

  // 12 bytes into two elements of 8: 8 and 4.
  unsigned8 twelve[12];
  for (int i = 0; i < 12; i++) twelve[i] = static_cast<unsigned8>(0xa0 + i);
  rpc_socket_iovec_t one = {twelve, 12};
  ASSERT_EQ(rpc__socket_sendmsg(sender, &one, 1, to, &cc), 0);
  unsigned8 first[8] = {}, second[8] = {};
  rpc_socket_iovec_t in[2] = {{first, 8}, {second, 8}};
  rpc_addr_p_t sender_addr = addr(RPC_C_PROTSEQ_ID_NCADG_IP_UDP, nullptr);
  sender_addr->len = 16;
  ASSERT_EQ(rpc__socket_recvmsg(receiver, in, 2, sender_addr, &cc), 0);
  EXPECT_EQ(cc, 12);
  EXPECT_EQ(memcmp(first, twelve, 8), 0);
  EXPECT_EQ(memcmp(second, twelve + 8, 4), 0);
  EXPECT_EQ(second[4], 0);
  EXPECT_EQ(sender_addr->len, 16u);
  EXPECT_TRUE(rpc__naf_addr_compare(sender_addr, from_addr, &st));
}

TEST_F(Socket, AZeroTimeoutWriteWaitOnAFullSocketTimesOut) {
  rpc_socket_t client, server;
  connected(&client, &server);
  rpc_socket_timeval_t zero = {0, 0};
  EXPECT_EQ(rpc__socket_nowriteblock_wait(client, &zero), 0);
  ASSERT_EQ(rpc__socket_set_nbio(client), 0);
  EXPECT_TRUE(fcntl(client, F_GETFL) & O_NONBLOCK);
  std::vector<unsigned8> chunk(65536, 0x55);
  rpc_socket_iovec_t v = {chunk.data(), static_cast<unsigned32>(chunk.size())};
  int cc;
  rpc_socket_error_t error = 0;
  for (int i = 0; i < 10000 && error == 0; i++) error = rpc__socket_sendmsg(client, &v, 1, nullptr, &cc);
  ASSERT_EQ(error, RPC_C_SOCKET_EWOULDBLOCK);
  EXPECT_EQ(rpc__socket_nowriteblock_wait(client, &zero), RPC_C_SOCKET_ETIMEDOUT);
}

TEST_F(Socket, ASendToAClosedPeerFailsAndTheProcessLives) {
  rpc_socket_t client, server;
  connected(&client, &server);
  rpc__socket_close(server);
  sockets_.pop_back();
  unsigned8 byte = 1;
  rpc_socket_iovec_t v = {&byte, 1};
  int cc;
  rpc_socket_error_t error = 0;
  // The first send may still be taken; the peer's reset fails a later one.
  ASSERT_TRUE(eventually([&] {
    error = rpc__socket_sendmsg(client, &v, 1, nullptr, &cc);
    return error != 0;
  }));
  EXPECT_TRUE(error == RPC_C_SOCKET_ECONNRESET || error == RPC_C_SOCKET_ECONNABORTED) << error;
}

TEST_F(Socket, TheLocalNameNeverFillsMoreThanTheRecordHolds) {
  rpc_addr_p_t where;
  rpc_socket_t s = bound(RPC_C_PROTSEQ_ID_NCADG_IP_UDP, &where);
  EXPECT_EQ(where->len, 16u);
  EXPECT_NE(port_of(where), 0u);
  // Room for the family word only: two bytes, the rest untouched.
  rpc_addr_t small;
  memset(&small, 0xee, sizeof small);
  small.len = 2;
  ASSERT_EQ(rpc__socket_inq_endpoint(s, &small), 0);
  EXPECT_EQ(small.len, 2u);
  EXPECT_EQ(small.sa.family, RPC_C_NAF_ID_IP);
  EXPECT_EQ(small.sa.data[0], 0xee);
  EXPECT_EQ(rpc__socket_inq_endpoint(-1, &small), RPC_C_SOCKET_EBADF);
}

// A port p of 127.0.0.1 for which p, p + 1 and p + 5 are free for UDP.
unsigned free_ports() {
  std::mt19937 random(static_cast<unsigned>(getpid()));
  for (int attempt = 0; attempt < 100; attempt++) {
    unsigned base = 20000 + random() % 40000;
    bool all_free = true;
    for (unsigned p : {base, base + 1, base + 5}) {
      int fd = socket(AF_INET, SOCK_DGRAM, 0);
      struct sockaddr_in in = {};
      in.sin_family = AF_INET;
      in.sin_port = htons(static_cast<uint16_t>(p));
      in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      all_free = all_free && bind(fd, reinterpret_cast<sockaddr *>(&in), sizeof in) == 0;
      close(fd);
    }
    if (all_free) return base;
  }
  return 0;
}

TEST_F(Socket, BindsWithoutEndpointWalkTheRestrictionAndGiveUpAfterEveryPort) {
  const unsigned32 udp = RPC_C_PROTSEQ_ID_NCADG_IP_UDP;
  unsigned base = free_ports();
  ASSERT_NE(base, 0u);
  std::string a = std::to_string(base), b = std::to_string(base + 1), c = std::to_string(base + 5);
  const unsigned char *lows[] = {uc(a.c_str()), uc(c.c_str())};
  const unsigned char *highs[] = {uc(b.c_str()), uc(c.c_str())};
  unsigned32 st;
  rpc__naf_set_port_restriction(udp, 2, lows, highs, &st);
  ASSERT_EQ(st, rpc_s_ok);
  rpc_port_restriction_list_p_t list = rpc_g_protseq_id[udp].port_restriction;
  list->current_range_element = 0;
  list->current_port_id = base;

  std::vector<unsigned> ports;
  for (int i = 0; i < 3; i++) {
    rpc_addr_p_t any = addr(udp, nullptr);
    rpc_socket_t s = open(udp);
    ASSERT_EQ(rpc__socket_bind(s, any), 0);
    EXPECT_EQ(port_of(any), 0u);  // the caller's address keeps its empty endpoint
    rpc_addr_p_t where = addr(udp, nullptr);
    rpc__socket_inq_endpoint(s, where);
    ports.push_back(port_of(where));
  }
  EXPECT_EQ(ports, (std::vector<unsigned>{base, base + 1, base + 5}));

  // Every port taken: three attempts, then "address in use"; the walk has
  // gone round once and stands where it started.
  rpc_socket_t s = open(udp);
  EXPECT_EQ(rpc__socket_bind(s, addr(udp, nullptr)), RPC_C_SOCKET_EADDRINUSE);
  EXPECT_EQ(list->current_port_id, base);
  EXPECT_EQ(list->current_range_element, 0u);
  // An address with its own endpoint is bound as it is.
  std::string own = std::to_string(base + 2);
  EXPECT_EQ(rpc__socket_bind(s, addr(udp, own.c_str())), 0);
}

TEST_F(Socket, OptionsInquiriesAndAPollOfSets) {
  rpc_addr_p_t to, from;
  rpc_socket_t receiver = bound(RPC_C_PROTSEQ_ID_NCADG_IP_UDP, &to);
  rpc_socket_t sender = bound(RPC_C_PROTSEQ_ID_NCADG_IP_UDP, &from);
  unsigned32 type = 0;
  EXPECT_EQ(rpc__socket_get_if_id(sender, &type), 0);
  EXPECT_EQ(type, static_cast<unsigned32>(RPC_C_NETWORK_IF_ID_DGRAM));
  EXPECT_EQ(rpc__socket_set_broadcast(sender), 0);
  EXPECT_EQ(rpc__socket_set_close_on_exec(sender), 0);
  unsigned32 tx = 0, rx = 0;
  EXPECT_EQ(rpc__socket_set_bufs(sender, 49152, 49152, &tx, &rx), 0);
  EXPECT_EQ(tx, 4096u);
  EXPECT_EQ(rx, 4096u);
  EXPECT_EQ(rpc__socket_get_trace_cell(), nullptr);

  unsigned16 ready = 9;
  rpc_socket_fd_set_t reads = {1, {receiver}};
  EXPECT_EQ(rpc__socket_select(0, &reads, nullptr, nullptr, nullptr, &ready), 0);
  EXPECT_EQ(ready, 0);
  EXPECT_EQ(reads.fd_count, 0u);
  unsigned8 byte = 7;
  rpc_socket_iovec_t v = {&byte, 1};
  int cc;
  ASSERT_EQ(rpc__socket_sendmsg(sender, &v, 1, to, &cc), 0);
  ASSERT_TRUE(eventually([&] {
    rpc_socket_fd_set_t r = {2, {sender, receiver}};
    rpc_socket_fd_set_t w = {1, {sender}};
    rpc__socket_select(0, &r, &w, nullptr, nullptr, &ready);
    return ready == 2 && r.fd_count == 1 && r.fd_array[0] == receiver && w.fd_count == 1;
  }));
  rpc_socket_fd_set_t empty = {0, {}};
  EXPECT_EQ(rpc__socket_select(0, &empty, nullptr, nullptr, nullptr, &ready), 0);
  EXPECT_EQ(ready, 0);

  rpc_socket_t client, server;
  connected(&client, &server);
  EXPECT_EQ(rpc__socket_set_keepalive(client), 0);
  rpc_addr_p_t peer = addr(RPC_C_PROTSEQ_ID_NCACN_IP_TCP, nullptr);
  EXPECT_EQ(rpc__socket_inq_peer_endpoint(server, peer), 0);
  rpc_addr_p_t client_name = addr(RPC_C_PROTSEQ_ID_NCACN_IP_TCP, nullptr);
  rpc__socket_inq_endpoint(client, client_name);
  unsigned32 st;
  EXPECT_TRUE(rpc__naf_addr_compare(peer, client_name, &st));
}

TEST_F(Socket, TheBroadcastAddressKeepsTheSocketsPort) {
  rpc_socket_t fresh = open(RPC_C_PROTSEQ_ID_NCADG_IP_UDP);
  rpc_sockaddr_in_t sa;
  unsigned32 len = sizeof sa;
  ASSERT_EQ(rpc__socket_inq_broadcast_addr(fresh, reinterpret_cast<rpc_sockaddr_t *>(&sa), &len), 0);
  EXPECT_EQ(len, 16u);
  EXPECT_EQ(sa.addr, 0xffffffffu);
  EXPECT_NE(sa.port, 0);
  // Already bound: the socket's own port.
  rpc_addr_p_t where;
  rpc_socket_t s = bound(RPC_C_PROTSEQ_ID_NCADG_IP_UDP, &where);
  ASSERT_EQ(rpc__socket_inq_broadcast_addr(s, reinterpret_cast<rpc_sockaddr_t *>(&sa), &len), 0);
  EXPECT_EQ(ntohs(sa.port), port_of(where));
}

TEST_F(Socket, TheHostAddressReplacesTheAnyAddress) {
  rpc_socket_t s = open(RPC_C_PROTSEQ_ID_NCADG_IP_UDP);
  rpc_addr_p_t any = addr(RPC_C_PROTSEQ_ID_NCADG_IP_UDP, nullptr, nullptr);
  ASSERT_EQ(rpc__socket_bind(s, any), 0);
  rpc_sockaddr_in_t sa;
  unsigned32 len = sizeof sa;
  ASSERT_EQ(rpc__socket_inq_host_addr(s, reinterpret_cast<rpc_sockaddr_t *>(&sa), &len), 0);
  char name[128] = {};
  gethostname(name, sizeof name - 1);
  struct addrinfo hints = {}, *list = nullptr;
  hints.ai_family = AF_INET;
  unsigned32 expected = 0;
  if (getaddrinfo(name, nullptr, &hints, &list) == 0) {
    expected = reinterpret_cast<sockaddr_in *>(list->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(list);
  }
  EXPECT_EQ(sa.addr, expected);

  struct hostent *host = nullptr;
  EXPECT_EQ(rpc__socket_gethostbyname(&host, "localhost"), 0);
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->h_addrtype, AF_INET);
  EXPECT_EQ(rpc__socket_gethostbyname(&host, "no-such-host.invalid"), RPC_C_SOCKET_HOST_NOT_FOUND);
  EXPECT_EQ(host, nullptr);
  struct servent *service = nullptr;
  if (rpc__socket_getservbyname("echo", "tcp", &service) == 0) {
    EXPECT_EQ(ntohs(service->s_port), 7);
  }
  EXPECT_EQ(rpc__socket_getservbyname("no-such-service", "tcp", &service), RPC_C_SOCKET_NO_DATA);
}

TEST_F(Socket, PlainSendAndReceiveCalls) {
  rpc_addr_p_t to, from;
  rpc_socket_t receiver = bound(RPC_C_PROTSEQ_ID_NCADG_IP_UDP, &to);
  rpc_socket_t sender = bound(RPC_C_PROTSEQ_ID_NCADG_IP_UDP, &from);
  const unsigned8 data[3] = {1, 2, 3};
  EXPECT_EQ(rpc__socket_sendto(sender, data, 3, 0, &to->sa, to->len), 0);
  unsigned8 buffer[8];
  rpc_sockaddr_in_t sa;
  unsigned32 len = sizeof sa;
  EXPECT_EQ(rpc__socket_recvfrom_std(receiver, buffer, sizeof buffer, 0,
                                     reinterpret_cast<rpc_sockaddr_t *>(&sa), &len),
            3);
  EXPECT_EQ(ntohs(sa.port), port_of(from));
  EXPECT_EQ(rpc__socket_recvfrom_std(-1, buffer, sizeof buffer, 0, nullptr, nullptr), -1);
}

}  // namespace
