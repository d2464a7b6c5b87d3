// The version-1.5 socket interface: the family table with the IP, IPX and
// NetBIOS vectors, the dispatchers and the system resolver. See socket15.h.
#include "rpc/socket15.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "rpc/win32/winsock.h"

namespace {

constexpr unsigned32 kAddrLen = 16;
constexpr unsigned32 kNetAddrLen = 14;
constexpr unsigned32 kMaxName = 275;     // longest text socket_$from_name takes
constexpr unsigned32 kMaxIpName = 100;   // longest host part the IP family takes
constexpr unsigned32 kWorkText = 100;    // the dispatchers' buffer for a slot's text

// The system resolver.
int SysHostName(char *buf, unsigned32 size) {
  if (size == 0 || gethostname(buf, size) != 0) return -1;
  buf[size - 1] = '\0';
  return 0;
}

int SysAddrByName(const char *name, unsigned32 *addr) {
  struct hostent *entry = nullptr;
  if (rpc__socket_gethostbyname(&entry, name) != RPC_C_SOCKET_OK || !entry || entry->h_addrtype != AF_INET ||
      entry->h_length != 4 || !entry->h_addr_list[0])
    return -1;
  memcpy(addr, entry->h_addr_list[0], 4);
  return 0;
}

int SysNameByAddr(unsigned32 addr, char *buf, unsigned32 size) {
  struct sockaddr_in sin {};
  sin.sin_family = AF_INET;
  sin.sin_addr.s_addr = addr;
  if (size == 0 ||
      getnameinfo(reinterpret_cast<struct sockaddr *>(&sin), sizeof sin, buf, size, nullptr, 0, NI_NAMEREQD) != 0)
    return -1;
  return 0;
}

const socket_$resolver_t kSystemResolver = {SysHostName, SysAddrByName, SysNameByAddr};
const socket_$resolver_t *g_resolver = &kSystemResolver;

// This host's first IPv4 address; socket_$no_hostname or
// socket_$name_not_found when the name or its address cannot be found.
unsigned32 MyIpAddr(unsigned32 *addr) {
  char name[kMaxIpName + 1];
  if (g_resolver->host_name(name, sizeof name) != 0) return socket_$no_hostname;
  if (g_resolver->addr_by_name(name, addr) != 0) return socket_$name_not_found;
  return 0;
}

// Copies text into a caller's buffer of *len bytes: with its terminator when
// it fits, and *len becomes the text's length when it is shorter; otherwise
// the buffer is filled and left unterminated.
void CopyOut(std::string_view text, char *buf, unsigned32 *len) {
  const size_t room = *len;
  if (text.size() < room) {
    memcpy(buf, text.data(), text.size());
    buf[text.size()] = '\0';
    *len = static_cast<unsigned32>(text.size());
  } else {
    memcpy(buf, text.data(), room);
  }
}

// ---- operations no family-specific work is needed for

unsigned32 NoInqPort(const socket_$addr_t *, unsigned32, unsigned32 *st) {
  *st = socket_$op_unavailable;
  return 0;
}
void NoSetPort(socket_$addr_t *, unsigned32 *, unsigned32, unsigned32 *st) { *st = socket_$op_unavailable; }
void NoText(const socket_$addr_t *, unsigned32, char *, unsigned32 *, unsigned32 *st) {
  *st = socket_$op_unavailable;
}
unsigned32 NoMaxPkt(unsigned32, unsigned32 *st) {
  *st = socket_$op_unavailable;
  return 0;
}
void NoInqNet(const socket_$addr_t *, unsigned32, socket_$net_addr_t *, unsigned32 *, unsigned32 *st) {
  *st = socket_$op_unavailable;
}
void NoSetNet(socket_$addr_t *, unsigned32 *, const socket_$net_addr_t *, unsigned32, unsigned32 *st) {
  *st = socket_$op_unavailable;
}
boolean32 NoSameNet(const socket_$addr_t *, unsigned32, const socket_$addr_t *, unsigned32, unsigned32 *st) {
  *st = socket_$op_unavailable;
  return FALSE;
}
void NoBroad(unsigned32, unsigned32, socket_$addr_t *, unsigned32 *, unsigned32 *, unsigned32 *st) {
  *st = socket_$op_unavailable;
}
void NoToLocal(const socket_$addr_t *, socket_$local_sockaddr_t *, unsigned32 *st) { *st = socket_$op_unavailable; }
void NoFromLocal(socket_$addr_t *, const socket_$local_sockaddr_t *, unsigned32 *st) {
  *st = socket_$op_unavailable;
}

// The operations that need the family's own RPC addresses or sockets, which
// IPX and NetBIOS do not have here.
unsigned32 UnsupportedInqPort(const socket_$addr_t *, unsigned32, unsigned32 *st) {
  *st = socket_$family_not_supported;
  return 0;
}
void UnsupportedText(const socket_$addr_t *, unsigned32, char *, unsigned32 *, unsigned32 *st) {
  *st = socket_$family_not_supported;
}

// IPX and NetBIOS keep their address bytes as the network address gives
// them, bounded by the 12 bytes a network address holds.
void CopySetNetaddr(socket_$addr_t *addr, unsigned32 *, const socket_$net_addr_t *net, unsigned32 net_len,
                    unsigned32 *st) {
  memcpy(addr->data, net->data, std::min<unsigned32>(net_len, sizeof net->data));
  *st = 0;
}

// ---- IP

unsigned32 IpAddrOf(const socket_$addr_t *addr) {
  unsigned32 a;
  memcpy(&a, addr->data + 2, 4);
  return a;
}

void IpSet(socket_$addr_t *addr, unsigned32 port, unsigned32 ip) {
  addr->family = socket_$internet;
  memset(addr->data, 0, sizeof addr->data);
  const unsigned16 p = htons(static_cast<unsigned16>(port));
  memcpy(addr->data, &p, 2);
  memcpy(addr->data + 2, &ip, 4);
}

unsigned32 IpInqPort(const socket_$addr_t *addr, unsigned32 len, unsigned32 *st) {
  if (len < kAddrLen) return NoInqPort(addr, len, st);
  *st = 0;
  unsigned16 p;
  memcpy(&p, addr->data, 2);
  return ntohs(p);
}

void IpSetPort(socket_$addr_t *addr, unsigned32 *len, unsigned32 port, unsigned32 *st) {
  if (*len < kAddrLen) return NoSetPort(addr, len, port, st);
  const unsigned16 p = htons(static_cast<unsigned16>(port));
  memcpy(addr->data, &p, 2);
  *st = 0;
}

void IpSetWkPort(socket_$addr_t *addr, unsigned32 *len, unsigned32 which, unsigned32 *st) {
  if (*len < kAddrLen) return NoSetPort(addr, len, which, st);
  if (which == socket_$wk_llbd) return IpSetPort(addr, len, 135, st);
  *st = 0;
}

void IpFromName(const char *name, unsigned32 name_len, boolean32 numeric, unsigned32 port, socket_$addr_t *addr,
                unsigned32 *len, unsigned32 *st) {
  if (name_len > kMaxIpName) {
    *st = socket_$name_too_long;
    return;
  }
  char host[kMaxIpName + 1];
  memcpy(host, name, name_len);
  host[name_len] = '\0';
  unsigned32 ip;
  if (numeric) {
    ip = inet_addr(host);
    if (ip == INADDR_NONE) {
      *st = socket_$bad_numeric_name;
      return;
    }
  } else if (g_resolver->addr_by_name(host, &ip) != 0) {
    *st = socket_$name_not_found;
    return;
  }
  IpSet(addr, port, ip);
  *len = kAddrLen;
  *st = 0;
}

void IpToNumericName(const socket_$addr_t *addr, unsigned32 len, char *text, unsigned32 *text_len,
                     unsigned32 *st) {
  if (len < kAddrLen) return NoText(addr, len, text, text_len, st);
  char dotted[INET_ADDRSTRLEN];
  const unsigned32 ip = IpAddrOf(addr);
  inet_ntop(AF_INET, &ip, dotted, sizeof dotted);
  const size_t n = strlen(dotted);
  if (n + 1 > *text_len) {
    *st = socket_$buff_too_small;
    return;
  }
  memcpy(text, dotted, n + 1);
  *text_len = static_cast<unsigned32>(n);
  *st = 0;
}

void IpToName(const socket_$addr_t *addr, unsigned32 len, char *text, unsigned32 *text_len, unsigned32 *st) {
  if (len < kAddrLen) return NoText(addr, len, text, text_len, st);
  char host[NI_MAXHOST];
  const unsigned32 ip = IpAddrOf(addr);
  if (ip == 0) {
    if (g_resolver->host_name(host, sizeof host) != 0) {
      *st = socket_$no_hostname;
      return;
    }
  } else if (g_resolver->name_by_addr(ip, host, sizeof host) != 0) {
    *st = socket_$addr_not_found;
    return;
  }
  host[sizeof host - 1] = '\0';
  const std::string_view h(host);
  CopyOut(h, text, text_len);
  *st = 0;
}

unsigned32 IpMaxPktSize(unsigned32, unsigned32 *st) {
  *st = 0;
  return 1024;
}

void IpInqMyNetaddr(unsigned32, socket_$net_addr_t *net, unsigned32 *net_len, unsigned32 *st) {
  memset(net->data, 0, sizeof net->data);
  *net_len = 6;
  unsigned32 ip;
  if ((*st = MyIpAddr(&ip)) != 0) return;
  memcpy(net->data, &ip, 4);
}

void IpInqNetaddr(const socket_$addr_t *addr, unsigned32 len, socket_$net_addr_t *net, unsigned32 *net_len,
                  unsigned32 *st) {
  if (len < kAddrLen) return NoInqNet(addr, len, net, net_len, st);
  *net_len = 6;
  memcpy(net->data, addr->data + 2, 4);
  *st = 0;
}

void IpSetNetaddr(socket_$addr_t *addr, unsigned32 *len, const socket_$net_addr_t *net, unsigned32 net_len,
                  unsigned32 *st) {
  if (net_len < 6) return NoSetNet(addr, len, net, net_len, st);
  *len = kAddrLen;
  memcpy(addr->data + 2, net->data, 4);
  *st = 0;
}

// Classful: A (top bit 0) compares 8 bits, B (10) 16, C (110) 24.
boolean32 IpSameNetwork(const socket_$addr_t *a1, unsigned32 len1, const socket_$addr_t *a2, unsigned32 len2,
                        unsigned32 *st) {
  if (len1 < kAddrLen || len2 < kAddrLen) return NoSameNet(a1, len1, a2, len2, st);
  *st = 0;
  const unsigned32 x = ntohl(IpAddrOf(a1)), y = ntohl(IpAddrOf(a2));
  if ((x >> 31) == 0 && (y >> 31) == 0) return (x >> 24) == (y >> 24);
  if ((x >> 30) == 2 && (y >> 30) == 2) return (x >> 16) == (y >> 16);
  if ((x >> 29) == 6 && (y >> 29) == 6) return (x >> 8) == (y >> 8);
  return FALSE;
}

void IpInqBroadAddrs(unsigned32, unsigned32 port, socket_$addr_t *addrs, unsigned32 *lens, unsigned32 *count,
                     unsigned32 *st) {
  if (*count == 0) {
    *st = socket_$buff_too_small;
    return;
  }
  unsigned32 ip;
  if ((*st = MyIpAddr(&ip)) != 0) return;
  IpSet(&addrs[0], port, 0xFFFFFFFFu);
  lens[0] = kAddrLen;
  *count = 1;
}

void IpToLocalRep(const socket_$addr_t *addr, socket_$local_sockaddr_t *local, unsigned32 *st) {
  local->family = AF_INET;
  memset(local->data, 0, sizeof local->data);
  memcpy(local->data, addr->data, 6);
  *st = 0;
}

void IpFromLocalRep(socket_$addr_t *addr, const socket_$local_sockaddr_t *local, unsigned32 *st) {
  addr->family = socket_$internet;
  memset(addr->data, 0, sizeof addr->data);
  memcpy(addr->data, local->data, 6);
  *st = 0;
}

const socket_$family_vector_t kIpVector = {
    IpInqPort,      IpSetPort,    IpSetWkPort,   IpFromName,    IpToNumericName, IpToName,
    IpMaxPktSize,   IpInqMyNetaddr, IpInqNetaddr, IpSetNetaddr,  IpInqNetaddr,    IpSetNetaddr,
    IpSameNetwork,  IpInqBroadAddrs, IpToLocalRep, IpFromLocalRep,
};

// ---- IPX: numeric names only; its own RPC addresses and sockets are absent.

void IpxFromName(const char *, unsigned32, boolean32 numeric, unsigned32, socket_$addr_t *, unsigned32 *,
                 unsigned32 *st) {
  *st = numeric ? socket_$family_not_supported : socket_$name_not_found;
}

void NoToName(const socket_$addr_t *, unsigned32, char *, unsigned32 *, unsigned32 *st) {
  *st = socket_$addr_not_found;
}

// This host's IPX address comes from an IPX socket, which cannot be opened.
void IpxInqMyNetaddr(unsigned32, socket_$net_addr_t *, unsigned32 *, unsigned32 *st) { *st = socket_$no_hostname; }

const socket_$family_vector_t kIpxVector = {
    UnsupportedInqPort, NoSetPort, NoSetPort, IpxFromName, UnsupportedText, NoToName,
    NoMaxPkt,           IpxInqMyNetaddr, NoInqNet, CopySetNetaddr, NoInqNet, NoSetNet,
    NoSameNet,          NoBroad,   NoToLocal, NoFromLocal,
};

// ---- NetBIOS: host names only.

void NbFromName(const char *, unsigned32, boolean32 numeric, unsigned32, socket_$addr_t *, unsigned32 *,
                unsigned32 *st) {
  *st = numeric ? socket_$name_not_found : socket_$family_not_supported;
}

// The computer name into bytes 2 onward, within the room the caller's
// length leaves; the length stays as given.
void NbInqMyNetaddr(unsigned32, socket_$net_addr_t *net, unsigned32 *net_len, unsigned32 *st) {
  const unsigned32 room = std::min<unsigned32>(*net_len, kNetAddrLen);
  if (room <= 2) {
    *st = socket_$no_hostname;
    return;
  }
  char name[kMaxIpName + 1];
  if (g_resolver->host_name(name, sizeof name) != 0) {
    *st = socket_$no_hostname;
    return;
  }
  const size_t n = std::min<size_t>(strlen(name), room - 2);
  memcpy(net->data, name, n);
  *st = 0;
}

const socket_$family_vector_t kNetbiosVector = {
    UnsupportedInqPort, NoSetPort, NoSetPort, NbFromName, NoToName, UnsupportedText,
    NoMaxPkt,           NbInqMyNetaddr, NoInqNet, CopySetNetaddr, NoInqNet, NoSetNet,
    NoSameNet,          NoBroad,   NoToLocal, NoFromLocal,
};

const std::array<const socket_$family_vector_t *, socket_$num_families> kFamilies = [] {
  std::array<const socket_$family_vector_t *, socket_$num_families> t{};
  t[socket_$internet] = &kIpVector;
  t[socket_$ipx] = &kIpxVector;
  t[socket_$netbios] = &kNetbiosVector;
  return t;
}();

struct FamilyName {
  unsigned32 family;
  std::string_view name;
};
constexpr FamilyName kNames[] = {
    {socket_$dds, "dds"}, {socket_$internet, "ip"}, {socket_$ipx, "ipx"},
    {socket_$netbios, "netbios"}, {socket_$unspec, "unspec"},
};

std::string_view NameOf(unsigned32 family) {
  for (const auto &n : kNames)
    if (n.family == family) return n.name;
  return {};
}

// The vector of a valid family, else null with socket_$family_not_supported.
const socket_$family_vector_t *Vector(unsigned32 family, unsigned32 *st) {
  if (family >= socket_$num_families || !kFamilies[family]) {
    *st = socket_$family_not_supported;
    return nullptr;
  }
  *st = 0;
  return kFamilies[family];
}

// "family:#address" or "family:name" from a slot's text.
void ToText(const socket_$addr_t *addr, unsigned32 len, char *text, unsigned32 *text_len, unsigned32 *port,
            bool numeric_only, unsigned32 *st) {
  const socket_$family_vector_t *v = Vector(addr->family, st);
  if (!v) return;
  const std::string_view family = NameOf(addr->family).substr(0, kWorkText);
  char work[kWorkText];
  unsigned32 work_len = sizeof work;
  bool numeric = numeric_only;
  if (!numeric) {
    v->to_name(addr, len, work, &work_len, st);
    if (*st != 0) {
      numeric = true;
      work_len = sizeof work;
    }
  }
  if (numeric) {
    v->to_numeric_name(addr, len, work, &work_len, st);
    if (*st != 0) return;
  }
  std::string out(family);
  out += numeric ? ":#" : ":";
  out.append(work, std::min<unsigned32>(work_len, sizeof work));
  CopyOut(out, text, text_len);
  *port = socket_$inq_port(addr, len, st);
}

// The port of "[port]": 1 to 5 digits, at most 65535.
bool ParsePort(std::string_view digits, unsigned32 *port) {
  if (digits.empty() || digits.size() > 5) return false;
  unsigned32 v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned32>(c - '0');
  }
  if (v > 65535) return false;
  *port = v;
  return true;
}

}  // namespace

extern "C" {

const socket_$resolver_t *socket__set_resolver(const socket_$resolver_t *resolver) {
  const socket_$resolver_t *old = g_resolver;
  g_resolver = resolver ? resolver : &kSystemResolver;
  return old;
}

boolean32 socket_$valid_family(unsigned32 family, unsigned32 *st) { return Vector(family, st) != nullptr; }

void socket_$valid_families(unsigned32 *count, unsigned16 *families, unsigned32 *st) {
  unsigned32 n = 0;
  *st = 0;
  for (unsigned32 f = 0; f < socket_$num_families; f++) {
    if (n == *count) {
      *st = socket_$buff_too_small;
      break;
    }
    if (kFamilies[f]) families[n++] = static_cast<unsigned16>(f);
  }
  *count = n;
}

boolean32 socket_$equal(const socket_$addr_t *a1, unsigned32 len1, const socket_$addr_t *a2, unsigned32 len2,
                        unsigned32 flags, unsigned32 *st) {
  *st = 0;
  if (a1->family != a2->family) return FALSE;
  unsigned32 vst;
  const socket_$family_vector_t *v = Vector(a1->family, &vst);
  auto bytes_equal = [&] {
    return len1 == len2 && memcmp(a1, a2, std::min<unsigned32>(len1, kAddrLen)) == 0;
  };
  if (!v) return bytes_equal();
  if (flags & socket_$eq_network) {
    const boolean32 same = v->same_network(a1, len1, a2, len2, &vst);
    if (vst != 0) return bytes_equal();
    if (!same) return FALSE;
  } else if (flags & (socket_$eq_netaddr | socket_$eq_hostid)) {
    auto inq = (flags & socket_$eq_netaddr) ? v->inq_netaddr : v->inq_hostid;
    socket_$net_addr_t n1{}, n2{};
    unsigned32 l1 = kNetAddrLen, l2 = kNetAddrLen, st1, st2;
    inq(a1, len1, &n1, &l1, &st1);
    inq(a2, len2, &n2, &l2, &st2);
    if (st1 != 0 || st2 != 0) return bytes_equal();
    if (l1 != l2 || memcmp(n1.data, n2.data, sizeof n1.data) != 0) return FALSE;
  }
  if (flags & socket_$eq_port) {
    unsigned32 st1, st2;
    if (v->inq_port(a1, len1, &st1) != v->inq_port(a2, len2, &st2)) return FALSE;
  }
  return TRUE;
}

unsigned32 socket_$inq_port(const socket_$addr_t *addr, unsigned32 len, unsigned32 *st) {
  const socket_$family_vector_t *v = Vector(addr->family, st);
  return v ? v->inq_port(addr, len, st) : 0;
}

void socket_$set_port(socket_$addr_t *addr, unsigned32 *len, unsigned32 port, unsigned32 *st) {
  if (const socket_$family_vector_t *v = Vector(addr->family, st)) {
    *len = kAddrLen;
    v->set_port(addr, len, port, st);
  }
}

void socket_$set_wk_port(socket_$addr_t *addr, unsigned32 *len, unsigned32 which, unsigned32 *st) {
  if (const socket_$family_vector_t *v = Vector(addr->family, st)) {
    *len = kAddrLen;
    v->set_wk_port(addr, len, which, st);
  }
}

void socket_$from_name(unsigned32 family, const char *name, unsigned32 name_len, unsigned32 port,
                       socket_$addr_t *addr, unsigned32 *len, unsigned32 *st) {
  *len = kAddrLen;
  if (name_len > kMaxName) {
    *st = socket_$name_too_long;
    return;
  }
  char work[kMaxName + 1];
  memcpy(work, name, name_len);
  work[name_len] = '\0';
  std::string_view text(work);
  if (family == socket_$unspec) {
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
      *st = socket_$bad_name_syntax;
      return;
    }
    family = socket_$family_from_name(text.data(), static_cast<unsigned32>(colon), st);
    if (*st != 0) return;
    text.remove_prefix(colon + 1);
  }
  const socket_$family_vector_t *v = Vector(family, st);
  if (!v) return;
  // A new address: what no step sets stays zero.
  addr->family = static_cast<unsigned16>(family);
  memset(addr->data, 0, sizeof addr->data);
  if (const size_t open = text.find('['); open != std::string_view::npos) {
    const size_t close = text.find(']', open);
    if (close == std::string_view::npos || !ParsePort(text.substr(open + 1, close - open - 1), &port)) {
      *st = socket_$bad_name_syntax;
      return;
    }
    text = text.substr(0, open);
  }
  if (text.empty()) {
    socket_$net_addr_t net;
    unsigned32 net_len;
    socket_$inq_my_netaddr(family, &net, &net_len, st);
    if (*st != 0) return;
    socket_$set_netaddr(addr, len, &net, net_len, st);
    if (*st != 0) return;
    socket_$set_port(addr, len, port, st);
    return;
  }
  const bool numeric = text.front() == '#';
  if (numeric) text.remove_prefix(1);
  v->from_name(text.data(), static_cast<unsigned32>(text.size()), numeric, port, addr, len, st);
}

void socket_$to_numeric_name(const socket_$addr_t *addr, unsigned32 len, char *text, unsigned32 *text_len,
                             unsigned32 *port, unsigned32 *st) {
  ToText(addr, len, text, text_len, port, true, st);
}

void socket_$to_name(const socket_$addr_t *addr, unsigned32 len, char *text, unsigned32 *text_len,
                     unsigned32 *port, unsigned32 *st) {
  ToText(addr, len, text, text_len, port, false, st);
}

unsigned32 socket_$family_from_name(const char *name, unsigned32 name_len, unsigned32 *st) {
  const std::string_view text(name, name_len);
  for (const auto &n : kNames)
    if (text == n.name) {
      *st = 0;
      return n.family;
    }
  *st = socket_$family_not_supported;
  return 0xFFFFFFFFu;
}

void socket_$family_to_name(unsigned32 family, char *text, unsigned32 *text_len, unsigned32 *st) {
  const std::string_view name = NameOf(family);
  if (name.empty()) {
    *st = socket_$family_not_supported;
    return;
  }
  memcpy(text, name.data(), std::min<size_t>(name.size(), *text_len));
  if (name.size() < *text_len) *text_len = static_cast<unsigned32>(name.size());
  *st = 0;
}

void socket_$set_broadcast(socket_$addr_t *addr, unsigned32 *len, unsigned32 *st) {
  const socket_$family_vector_t *v = Vector(addr->family, st);
  if (!v) return;
  socket_$addr_t broadcast{};
  unsigned32 broadcast_len = 0, count = 1;
  v->inq_broad_addrs(addr->family, socket_$inq_port(addr, *len, st), &broadcast, &broadcast_len, &count, st);
  if (*st != 0) return;
  *addr = broadcast;
  *len = broadcast_len;
}

unsigned32 socket_$max_pkt_size(unsigned32 family, unsigned32 *st) {
  const socket_$family_vector_t *v = Vector(family, st);
  return v ? v->max_pkt_size(family, st) : 0;
}

void socket_$inq_my_netaddr(unsigned32 family, socket_$net_addr_t *net, unsigned32 *net_len, unsigned32 *st) {
  const socket_$family_vector_t *v = Vector(family, st);
  if (!v) return;
  *net_len = kNetAddrLen;
  memset(net, 0, sizeof *net);
  net->family = static_cast<unsigned16>(family);
  v->inq_my_netaddr(family, net, net_len, st);
}

void socket_$inq_netaddr(const socket_$addr_t *addr, unsigned32 len, socket_$net_addr_t *net,
                         unsigned32 *net_len, unsigned32 *st) {
  const socket_$family_vector_t *v = Vector(addr->family, st);
  if (!v) return;
  *net_len = kNetAddrLen;
  memset(net, 0, sizeof *net);
  net->family = addr->family;
  v->inq_netaddr(addr, len, net, net_len, st);
}

void socket_$set_netaddr(socket_$addr_t *addr, unsigned32 *len, const socket_$net_addr_t *net, unsigned32 net_len,
                         unsigned32 *st) {
  const socket_$family_vector_t *v = Vector(net->family, st);
  if (!v) return;
  addr->family = net->family;
  *len = kAddrLen;
  v->set_netaddr(addr, len, net, net_len, st);
}

void socket_$inq_hostid(const socket_$addr_t *addr, unsigned32 len, socket_$host_id_t *id, unsigned32 *id_len,
                        unsigned32 *st) {
  const socket_$family_vector_t *v = Vector(addr->family, st);
  if (!v) return;
  *id_len = kNetAddrLen;
  memset(id, 0, sizeof *id);
  id->family = addr->family;
  v->inq_hostid(addr, len, id, id_len, st);
}

void socket_$set_hostid(socket_$addr_t *addr, unsigned32 *len, const socket_$host_id_t *id, unsigned32 id_len,
                        unsigned32 *st) {
  const socket_$family_vector_t *v = Vector(id->family, st);
  if (!v) return;
  addr->family = id->family;
  *len = kAddrLen;
  v->set_hostid(addr, len, id, id_len, st);
}

void socket_$inq_broad_addrs(unsigned32 family, unsigned32 port, socket_$addr_t *addrs, unsigned32 *lens,
                             unsigned32 *count, unsigned32 *st) {
  if (const socket_$family_vector_t *v = Vector(family, st)) v->inq_broad_addrs(family, port, addrs, lens, count, st);
}

void socket_$to_local_rep(const socket_$addr_t *addr, socket_$local_sockaddr_t *local, unsigned32 *st) {
  if (const socket_$family_vector_t *v = Vector(addr->family, st)) v->to_local_rep(addr, local, st);
}

void socket_$from_local_rep(socket_$addr_t *addr, const socket_$local_sockaddr_t *local, unsigned32 *st) {
  if (const socket_$family_vector_t *v = Vector(local->family, st)) v->from_local_rep(addr, local, st);
}

}  // extern "C"
