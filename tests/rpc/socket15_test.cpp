// The version-1.5 socket interface under a test resolver: this host is
// "testhost" at 10.1.2.3, and no other name or address resolves.
#include <arpa/inet.h>
#include <string.h>

#include <string>

#include "rpc/socket15.h"
#include "rpc_test.h"

namespace {

constexpr unsigned32 kHostIp = 0x0a010203;  // 10.1.2.3, host order

int TestHostName(char *buf, unsigned32 size) { return snprintf(buf, size, "testhost") < static_cast<int>(size) ? 0 : -1; }
int TestAddrByName(const char *name, unsigned32 *addr) {
  if (strcmp(name, "testhost") != 0) return -1;
  *addr = htonl(kHostIp);
  return 0;
}
int TestNameByAddr(unsigned32 addr, char *buf, unsigned32 size) {
  if (addr != htonl(kHostIp)) return -1;
  return snprintf(buf, size, "testhost") < static_cast<int>(size) ? 0 : -1;
}
const socket_$resolver_t kTestResolver = {TestHostName, TestAddrByName, TestNameByAddr};
int NoHostName(char *, unsigned32) { return -1; }
const socket_$resolver_t kNoNameResolver = {NoHostName, TestAddrByName, TestNameByAddr};

class Socket15 : public ::testing::Test {
 protected:
  void SetUp() override { old_ = socket__set_resolver(&kTestResolver); }
  void TearDown() override { socket__set_resolver(old_); }
  const socket_$resolver_t *old_ = nullptr;
};

// The 16 bytes of an IP socket address written out.
std::string IpBytes(unsigned16 port, unsigned32 ip) {
  unsigned8 b[16] = {2, 0, static_cast<unsigned8>(port >> 8), static_cast<unsigned8>(port),
                     static_cast<unsigned8>(ip >> 24), static_cast<unsigned8>(ip >> 16),
                     static_cast<unsigned8>(ip >> 8), static_cast<unsigned8>(ip)};
  return std::string(reinterpret_cast<char *>(b), 16);
}
std::string Bytes(const socket_$addr_t &a) { return std::string(reinterpret_cast<const char *>(&a), 16); }

socket_$addr_t Ip(const char *dotted, unsigned16 port) {
  socket_$addr_t a;
  memset(&a, 0xAA, sizeof a);
  unsigned32 len, st;
  const std::string text = std::string("ip:#") + dotted;
  socket_$from_name(0, text.c_str(), static_cast<unsigned32>(text.size()), port, &a, &len, &st);
  EXPECT_EQ(st, 0u) << dotted;
  return a;
}

TEST_F(Socket15, FromNameTextForms) {
  struct Case {
    const char *what;
    unsigned32 family;
    std::string text;
    unsigned32 status;
    std::string bytes;  // when status is 0
  } cases[] = {
      {"numeric with port", 0, "ip:#10.0.0.1[135]", 0, IpBytes(135, 0x0a000001)},
      {"numeric, the caller's port", 0, "ip:#10.0.0.1", 0, IpBytes(77, 0x0a000001)},
      {"host name through the resolver", 0, "ip:testhost[5000]", 0, IpBytes(5000, kHostIp)},
      {"family given, no prefix", 2, "#192.168.4.5", 0, IpBytes(77, 0xc0a80405)},
      {"empty host: this host with the port", 0, "ip:", 0, IpBytes(77, kHostIp)},
      {"empty host with a bracketed port", 0, "ip:[65535]", 0, IpBytes(65535, kHostIp)},
      {"no closing bracket", 0, "ip:host[135", socket_$bad_name_syntax, ""},
      {"port past 65535", 0, "ip:#10.0.0.1[65536]", socket_$bad_name_syntax, ""},
      {"port of six digits", 0, "ip:#10.0.0.1[000135]", socket_$bad_name_syntax, ""},
      {"empty port", 0, "ip:#10.0.0.1[]", socket_$bad_name_syntax, ""},
      {"port not a number", 0, "ip:#10.0.0.1[-1]", socket_$bad_name_syntax, ""},
      {"no colon", 0, "testhost", socket_$bad_name_syntax, ""},
      {"unknown family name", 0, "ipv6:#10.0.0.1", socket_$family_not_supported, ""},
      {"family named but without vector", 0, "dds:x", socket_$family_not_supported, ""},
      {"bad numeric address", 0, "ip:#10.0.0.x", socket_$bad_numeric_name, ""},
      {"broadcast is not a numeric address", 0, "ip:#255.255.255.255", socket_$bad_numeric_name, ""},
      {"unknown host", 0, "ip:nosuchhost", socket_$name_not_found, ""},
      {"host part over 100", 0, "ip:" + std::string(101, 'a'), socket_$name_too_long, ""},
      {"text over 275", 0, "ip:#" + std::string(272, '1'), socket_$name_too_long, ""},
      {"ipx takes numeric names only", 0, "ipx:host", socket_$name_not_found, ""},
      {"netbios refuses numeric names", 0, "netbios:#1", socket_$name_not_found, ""},
  };
  for (const Case &c : cases) {
    socket_$addr_t a;
    memset(&a, 0xAA, sizeof a);
    unsigned32 len = 0, st = 1;
    socket_$from_name(c.family, c.text.data(), static_cast<unsigned32>(c.text.size()), 77, &a, &len, &st);
    EXPECT_EQ(st, c.status) << c.what;
    EXPECT_EQ(len, 16u) << c.what;
    if (c.status == 0) {
      EXPECT_EQ(Bytes(a), c.bytes) << c.what;
    }
  }
}

TEST_F(Socket15, NameLengthBoundsTheTextNotItsTerminator) {
  // Only name_len characters are read: the rest of the buffer is not text.
  const char text[] = "ip:#10.0.0.1[135]garbage";
  socket_$addr_t a;
  unsigned32 len, st;
  socket_$from_name(0, text, 17, 0, &a, &len, &st);
  ASSERT_EQ(st, 0u);
  EXPECT_EQ(Bytes(a), IpBytes(135, 0x0a000001));
}

TEST_F(Socket15, ToNameAndNumericName) {
  struct Case {
    const char *what;
    socket_$addr_t addr;
    bool numeric;
    unsigned32 room;
    std::string text;
    unsigned32 len;
  } cases[] = {
      {"named host", Ip("10.1.2.3", 135), false, 100, "ip:testhost", 11},
      {"no name: numeric fallback", Ip("10.9.9.9", 135), false, 100, "ip:#10.9.9.9", 12},
      {"numeric form", Ip("10.1.2.3", 135), true, 100, "ip:#10.1.2.3", 12},
      {"buffer exactly full: not terminated", Ip("10.1.2.3", 1), true, 12, "ip:#10.1.2.3", 12},
      {"short buffer: cut", Ip("10.1.2.3", 1), false, 5, "ip:te", 5},
  };
  for (const Case &c : cases) {
    char buf[128];
    memset(buf, '@', sizeof buf);
    unsigned32 len = c.room, port = 0, st = 1;
    (c.numeric ? socket_$to_numeric_name : socket_$to_name)(&c.addr, 16, buf, &len, &port, &st);
    EXPECT_EQ(st, 0u) << c.what;
    EXPECT_EQ(len, c.len) << c.what;
    EXPECT_EQ(std::string(buf, c.text.size()), c.text) << c.what;
    EXPECT_EQ(buf[c.room], c.len < c.room && c.len + 1 == c.room ? '\0' : '@') << c.what << ": nothing past the room";
    if (c.len < c.room) {
      EXPECT_EQ(buf[c.len], '\0') << c.what;
    }
  }
  // Address 0 names this host; without a host name the numeric form stays.
  socket_$addr_t any = Ip("0.0.0.0", 0);
  char buf[100];
  unsigned32 len = sizeof buf, port, st;
  socket_$to_name(&any, 16, buf, &len, &port, &st);
  EXPECT_EQ(std::string(buf, len), "ip:testhost");
  socket__set_resolver(&kNoNameResolver);
  len = sizeof buf;
  socket_$to_name(&any, 16, buf, &len, &port, &st);
  EXPECT_EQ(std::string(buf, len), "ip:#0.0.0.0");
}

TEST_F(Socket15, ShortAddressesAndMissingOperations) {
  socket_$addr_t a = Ip("10.1.2.3", 135);
  unsigned32 st, len = 15;
  EXPECT_EQ(socket_$inq_port(&a, 15, &st), 0u);
  EXPECT_EQ(st, socket_$op_unavailable);
  EXPECT_EQ(socket_$inq_port(&a, 400, &st), 135u);  // a long length reads 16 bytes all the same
  EXPECT_EQ(st, 0u);
  char buf[100];
  unsigned32 port;
  len = sizeof buf;
  socket_$to_numeric_name(&a, 15, buf, &len, &port, &st);
  EXPECT_EQ(st, socket_$op_unavailable);
  socket_$addr_t ipx{};
  ipx.family = socket_$ipx;
  socket_$set_wk_port(&ipx, &len, socket_$wk_llbd, &st);
  EXPECT_EQ(st, socket_$op_unavailable);
  EXPECT_EQ(socket_$max_pkt_size(socket_$ipx, &st), 0u);
  EXPECT_EQ(st, socket_$op_unavailable);
  EXPECT_EQ(socket_$max_pkt_size(socket_$internet, &st), 1024u);
  socket_$net_addr_t net;
  socket_$inq_my_netaddr(socket_$ipx, &net, &len, &st);
  EXPECT_EQ(st, socket_$no_hostname) << "no IPX socket can be opened";
  socket_$addr_t odd{};
  odd.family = 5;
  EXPECT_EQ(socket_$inq_port(&odd, 16, &st), 0u);
  EXPECT_EQ(st, socket_$family_not_supported);
}

TEST_F(Socket15, PortsAndWellKnownPort) {
  socket_$addr_t a = Ip("10.1.2.3", 1);
  unsigned32 len = 0, st;
  socket_$set_port(&a, &len, 0x1234, &st);
  EXPECT_EQ(st, 0u);
  EXPECT_EQ(len, 16u);
  EXPECT_EQ(Bytes(a), IpBytes(0x1234, kHostIp));
  socket_$set_wk_port(&a, &len, 1, &st);
  EXPECT_EQ(Bytes(a), IpBytes(0x1234, kHostIp)) << "other values leave the port";
  socket_$set_wk_port(&a, &len, socket_$wk_llbd, &st);
  EXPECT_EQ(Bytes(a), IpBytes(135, kHostIp));
}

TEST_F(Socket15, EqualFlags) {
  struct Case {
    const char *what;
    socket_$addr_t a, b;
    unsigned32 flags;
    bool equal;
  } cases[] = {
      {"class A same network", Ip("10.1.0.1", 1), Ip("10.2.0.1", 2), socket_$eq_network, true},
      {"class B other network", Ip("172.16.1.1", 1), Ip("172.17.1.1", 1), socket_$eq_network, false},
      {"class B same network", Ip("172.16.1.1", 1), Ip("172.16.9.1", 1), socket_$eq_network, true},
      {"class C same network", Ip("192.168.1.1", 1), Ip("192.168.1.9", 1), socket_$eq_network, true},
      {"class C other network", Ip("192.168.1.1", 1), Ip("192.168.2.1", 1), socket_$eq_network, false},
      {"classes differ", Ip("10.1.1.1", 1), Ip("172.16.1.1", 1), socket_$eq_network, false},
      {"network with ports differing", Ip("10.1.0.1", 1), Ip("10.2.0.1", 2), socket_$eq_network | socket_$eq_port,
       false},
      {"same host address", Ip("10.1.0.1", 1), Ip("10.1.0.1", 2), socket_$eq_netaddr, true},
      {"other host id", Ip("10.1.0.1", 1), Ip("10.1.0.2", 1), socket_$eq_hostid, false},
      {"flags 0: one family is enough", Ip("10.1.0.1", 1), Ip("11.1.0.2", 9), 0, true},
  };
  for (const Case &c : cases) {
    unsigned32 st = 1;
    EXPECT_EQ(socket_$equal(&c.a, 16, &c.b, 16, c.flags, &st), c.equal ? TRUE : FALSE) << c.what;
    EXPECT_EQ(st, 0u) << c.what;
  }
  // Unknown families compare bytes; short addresses fall back to bytes too.
  socket_$addr_t x{}, y{};
  x.family = y.family = 13;
  unsigned32 st;
  EXPECT_TRUE(socket_$equal(&x, 16, &y, 16, socket_$eq_network, &st));
  y.data[13] = 1;
  EXPECT_FALSE(socket_$equal(&x, 16, &y, 16, 0, &st));
  EXPECT_TRUE(socket_$equal(&x, 15, &y, 15, 0, &st));
  EXPECT_FALSE(socket_$equal(&x, 15, &y, 16, 0, &st));
  socket_$addr_t p = Ip("10.1.0.1", 1), q = Ip("10.1.0.1", 2);
  EXPECT_FALSE(socket_$equal(&p, 15, &q, 15, socket_$eq_network, &st)) << "slot failed: bytes decide";
}

TEST_F(Socket15, ValidFamiliesByRoom) {
  struct Case {
    unsigned32 room;
    std::vector<unsigned16> families;
    unsigned32 status;
  } cases[] = {
      {0, {}, socket_$buff_too_small},
      {2, {2, 6}, socket_$buff_too_small},
      {3, {2, 6, 17}, 0},
      {32, {2, 6, 17}, 0},
  };
  for (const Case &c : cases) {
    std::vector<unsigned16> out(c.room + 1, 0xEEEE);
    unsigned32 count = c.room, st;
    socket_$valid_families(&count, out.data(), &st);
    EXPECT_EQ(st, c.status) << c.room;
    EXPECT_EQ(std::vector<unsigned16>(out.begin(), out.begin() + count), c.families) << c.room;
    EXPECT_EQ(out[c.room], 0xEEEE) << c.room;
  }
}

TEST_F(Socket15, FamilyNames) {
  struct Case {
    const char *name;
    unsigned32 len, family, status;
  } cases[] = {
      {"ip", 2, 2, 0},        {"ipx", 3, 6, 0},   {"netbios", 7, 17, 0}, {"dds", 3, 13, 0},
      {"unspec", 6, 0, 0},    {"ipx", 2, 2, 0},   {"i", 1, 0xFFFFFFFF, socket_$family_not_supported},
      {"IP", 2, 0xFFFFFFFF, socket_$family_not_supported},
  };
  for (const Case &c : cases) {
    unsigned32 st;
    EXPECT_EQ(socket_$family_from_name(c.name, c.len, &st), c.family) << c.name << c.len;
    EXPECT_EQ(st, c.status) << c.name;
  }
  char buf[8] = "xxxxxxx";
  unsigned32 len = 3, st;
  socket_$family_to_name(17, buf, &len, &st);
  EXPECT_EQ(len, 3u);
  EXPECT_EQ(std::string(buf), "netxxxx") << "cut at the room";
  len = 7;
  socket_$family_to_name(2, buf, &len, &st);
  EXPECT_EQ(len, 2u);
  socket_$family_to_name(5, buf, &len, &st);
  EXPECT_EQ(st, socket_$family_not_supported);
}

TEST_F(Socket15, BroadcastAndNetworkAddresses) {
  socket_$addr_t a = Ip("10.1.2.3", 135);
  unsigned32 len = 16, st;
  socket_$set_broadcast(&a, &len, &st);
  EXPECT_EQ(st, 0u);
  EXPECT_EQ(len, 16u);
  EXPECT_EQ(Bytes(a), IpBytes(135, 0xFFFFFFFF)) << "bytes 8 to 15 zero";
  socket_$addr_t addrs[2];
  unsigned32 lens[2], count = 0;
  socket_$inq_broad_addrs(2, 1, addrs, lens, &count, &st);
  EXPECT_EQ(st, socket_$buff_too_small);
  socket__set_resolver(&kNoNameResolver);
  count = 2;
  socket_$inq_broad_addrs(2, 1, addrs, lens, &count, &st);
  EXPECT_EQ(st, socket_$no_hostname);
  socket__set_resolver(&kTestResolver);

  socket_$net_addr_t net;
  unsigned32 net_len = 0;
  socket_$inq_my_netaddr(2, &net, &net_len, &st);
  EXPECT_EQ(st, 0u);
  EXPECT_EQ(net_len, 6u);
  const unsigned8 want[14] = {2, 0, 10, 1, 2, 3};
  EXPECT_EQ(memcmp(&net, want, 14), 0);
  socket_$addr_t b{};
  socket_$set_netaddr(&b, &len, &net, 5, &st);
  EXPECT_EQ(st, socket_$op_unavailable) << "network address shorter than 6";
  // IPX and NetBIOS copy the bytes within the network address's 12.
  socket_$net_addr_t big;
  memset(&big, 0x5A, sizeof big);
  big.family = socket_$ipx;
  socket_$addr_t c;
  memset(&c, 0, sizeof c);
  socket_$set_netaddr(&c, &len, &big, 1000, &st);
  EXPECT_EQ(st, 0u);
  EXPECT_EQ(c.data[11], 0x5A);
  EXPECT_EQ(c.data[12], 0);
  // NetBIOS: the computer name within the room the length leaves.
  socket_$net_addr_t nb;
  memset(&nb, 0, sizeof nb);
  net_len = 14;
  socket_$inq_my_netaddr(socket_$netbios, &nb, &net_len, &st);
  EXPECT_EQ(st, 0u);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(nb.data), 8), "testhost");
}

TEST_F(Socket15, LocalFormRoundTrip) {
  socket_$addr_t a = Ip("10.1.2.3", 0x1234), b;
  socket_$local_sockaddr_t local;
  unsigned32 st;
  socket_$to_local_rep(&a, &local, &st);
  EXPECT_EQ(st, 0u);
  struct sockaddr_in sin;
  memcpy(&sin, &local, sizeof sin);
  EXPECT_EQ(sin.sin_family, AF_INET);
  EXPECT_EQ(ntohs(sin.sin_port), 0x1234);
  EXPECT_EQ(ntohl(sin.sin_addr.s_addr), kHostIp);
  memset(&b, 0xAA, sizeof b);
  socket_$from_local_rep(&b, &local, &st);
  EXPECT_EQ(Bytes(b), Bytes(a));
}

}  // namespace
