// The packets and sockets with which the tool plays a peer by hand: the
// datagram requests and the answers a client gives the server's questions
// (over the header writer the datagram tests use), and the connection
// packets' sockets (the packets are the connection tests' writers). Every
// socket is bound to one of the attackers' source addresses.
#include <errno.h>
#include <poll.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <algorithm>
#include <thread>

#include "tests/rpc/dg/dghdr.h"
#include "tests/rpc/proc/attack/attack.h"
#include "tests/rpc/proc/common/procif.h"

namespace procattack {

namespace {

// The conversation interface, whose requests are the server's questions.
const uuid_t kConvIf = {0x333a2276, 0x0000, 0x0000, 0x0d, 0x00, {0x00, 0x80, 0x9c, 0x00, 0x00, 0x00}};

// Header offsets of the fields read or changed here.
constexpr size_t kPtype = 1, kFlags = 2, kDrep = 4, kIfId = 24, kAct = 40, kSeq = 64, kOpnum = 68, kLen = 74,
                 kFragnum = 76;

// A header the client sends back on a call the server's packet names: the
// same activity, sequence and interface, in this host's byte order.
std::vector<uint8_t> reply_header(const uint8_t *to, uint8_t ptype) {
  std::vector<uint8_t> b(to, to + RPC_C_DG_PKT_HDR_SIZE);
  b[kPtype] = ptype;
  b[kFlags] = 0;
  b[kDrep] = 0x10;
  b[kDrep + 1] = b[kDrep + 2] = 0;
  b[kLen] = b[kLen + 1] = 0;
  return b;
}

void put32(std::vector<uint8_t> &b, uint32_t v) {
  for (int i = 0; i < 4; i++) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

Sources g_sources;
std::atomic<uint16_t> g_activity_tag{static_cast<uint16_t>(getpid())};

bool Sources::set(const std::string &dotted, unsigned n) {
  if (inet_pton(AF_INET, dotted.c_str(), &first) != 1 || n == 0) return false;
  spread = n;
  const uint32_t from = ntohl(first.s_addr);
  // Short of the network's broadcast address.
  return uint64_t{from} + n - 1 < (from | 0x00FFFFFFu);
}

sockaddr_in Sources::at(unsigned i) const {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(ntohl(first.s_addr) + i % std::max(spread, 1u));
  return a;
}

const uuid_t &interface_id() {
  return proctest::client_ifspec()->id;
}
const uuid_t &ndr_syntax() {
  return proctest::client_ifspec()->syntax_vector.syntax_id[0].id;
}

Bytes echo_body(unsigned32 n, size_t sent) {
  Bytes b;
  cntest::Put32(b, n);
  cntest::Put32(b, n);
  b.resize(std::min<size_t>(8 + n, sent), 0xA5);
  return b;
}

Bytes fill_body(unsigned32 n) {
  Bytes b;
  cntest::Put32(b, n);
  return b;
}

Bytes frags_body(unsigned32 op, unsigned frags, unsigned8 seed) {
  const unsigned32 words = op == proctest::kXfer ? 12 : 8;
  return array_body(op, static_cast<unsigned32>(frags * kFragBody) - words, 16, seed);
}

Bytes array_body(unsigned32 op, unsigned32 n, unsigned32 n_out, unsigned8 seed) {
  Bytes b;
  cntest::Put32(b, n);
  cntest::Put32(b, n);
  for (unsigned32 i = 0; i < n; i++) b.push_back(static_cast<unsigned8>(seed + i * 7));
  if (op == proctest::kXfer) {
    b.resize((b.size() + 3) & ~size_t{3}, 0);
    cntest::Put32(b, n_out);
  }
  return b;
}

std::vector<uint8_t> dg_request(const DgRequest &r, const Bytes &body) {
  return dg_packet(r, RPC_C_DG_PT_REQUEST, body);
}

std::vector<uint8_t> dg_packet(const DgRequest &r, uint8_t ptype, const Bytes &body) {
  HdrFields h = request_hdr(r.act, r.seq, r.flags, r.op);
  h.ptype = ptype;
  h.boot = r.boot;
  h.if_vers = proctest::client_ifspec()->vers;
  h.len = static_cast<uint16_t>(body.size());
  h.fragnum = r.fragnum;
  h.serial = r.fragnum;
  h.act2 = g_activity_tag;
  std::vector<uint8_t> b = h.bytes();
  memcpy(&b[kIfId], r.if_id ? r.if_id : &interface_id(), sizeof(uuid_t));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

std::vector<uint8_t> dg_request(uint32_t act, uint32_t seq, uint8_t flags, uint32_t boot, const Bytes &body) {
  DgRequest r;
  r.act = act;
  r.seq = seq;
  r.flags = flags;
  r.boot = boot;
  r.op = proctest::kEcho;
  return dg_request(r, body);
}

std::vector<uint8_t> dg_fragment(const DgRequest &r, const Bytes &body, unsigned i) {
  const size_t frags = (body.size() + kFragBody - 1) / kFragBody;
  DgRequest f = r;
  f.fragnum = static_cast<uint16_t>(i);
  f.flags = static_cast<uint8_t>(r.flags | RPC_C_DG_PF_FRAG | (i + 1 == frags ? RPC_C_DG_PF_LAST_FRAG : 0));
  const size_t at = i * kFragBody;
  return dg_request(f, Bytes(body.begin() + at, body.begin() + std::min(body.size(), at + kFragBody)));
}

bool DgSeen::read(const uint8_t *p, ssize_t n) {
  if (n < static_cast<ssize_t>(RPC_C_DG_PKT_HDR_SIZE) || p[0] != RPC_C_DG_PROTO_VERS) return false;
  ptype = p[kPtype] & 0x1F;
  flags = p[kFlags];
  act = le32(p + kAct);
  seq = le32(p + kSeq);
  fragnum = le16(p + kFragnum);
  body = p + RPC_C_DG_PKT_HDR_SIZE;
  body_len = std::min<uint32_t>(le16(p + kLen), static_cast<uint32_t>(n) - RPC_C_DG_PKT_HDR_SIZE);
  return true;
}

bool is_question(const uint8_t *p, ssize_t n) {
  return n >= static_cast<ssize_t>(RPC_C_DG_PKT_HDR_SIZE) && (p[kPtype] & 0x1F) == RPC_C_DG_PT_REQUEST &&
         memcmp(p + kIfId, &kConvIf, sizeof kConvIf) == 0;
}

std::vector<uint8_t> question_answer(const uint8_t *question, uint32_t seq) {
  std::vector<uint8_t> b = reply_header(question, RPC_C_DG_PT_RESPONSE);
  const size_t at = b.size();
  // who_are_you: the sequence and a status; who_are_you2 puts the client's
  // address space's id between them (any id will do).
  put32(b, seq);
  if (le16(question + kOpnum) == 1) b.resize(b.size() + 16, 0x3C);
  put32(b, 0);
  b[kLen] = static_cast<uint8_t>(b.size() - at);
  return b;
}

std::vector<uint8_t> question_lie(const uint8_t *question, uint32_t seq, Lie lie) {
  std::vector<uint8_t> b = question_answer(question, seq);
  switch (lie) {
    case Lie::fragment:
      // The first of two fragments, the rest never sent.
      b[kFlags] = RPC_C_DG_PF_FRAG;
      break;
    case Lie::huge: {
      // The answer, then 1,300 bytes of noise the length counts.
      b.resize(b.size() + 1300, 0xEE);
      const size_t len = b.size() - RPC_C_DG_PKT_HDR_SIZE;
      b[kLen] = static_cast<uint8_t>(len);
      b[kLen + 1] = static_cast<uint8_t>(len >> 8);
      break;
    }
    case Lie::short_body:
      // Two bytes of the sequence's four.
      b.resize(RPC_C_DG_PKT_HDR_SIZE + 2);
      b[kLen] = 2;
      b[kLen + 1] = 0;
      break;
    case Lie::fault:
      // A fault with an operation-range status in place of the answer.
      b = reply_header(question, RPC_C_DG_PT_FAULT);
      put32(b, 0x1c010002u);
      b[kLen] = 4;
      break;
  }
  return b;
}

std::vector<uint8_t> nocall_answer(const uint8_t *question) {
  return reply_header(question, RPC_C_DG_PT_NOCALL);
}

std::vector<uint8_t> dg_ack(const uint8_t *response) {
  return reply_header(response, RPC_C_DG_PT_ACK);
}

void allow_many_files() {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
}

int udp_socket(unsigned source) {
  return udp_socket_on(g_sources.at(source));
}

int udp_socket_on(const sockaddr_in &from) {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd >= 0 && bind(fd, reinterpret_cast<const sockaddr *>(&from), sizeof from) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

void send_dg(int fd, const sockaddr_in &to, const std::vector<uint8_t> &b) {
  sendto(fd, b.data(), b.size(), 0, reinterpret_cast<const sockaddr *>(&to), sizeof to);
}

unsigned drain_dg(int fd) {
  uint8_t b[2048];
  unsigned n = 0;
  while (recv(fd, b, sizeof b, MSG_DONTWAIT) >= 0) n++;
  return n;
}

uint32_t server_boot(const sockaddr_in &server) {
  int fd = udp_socket(0);
  HdrFields ping;
  ping.ptype = RPC_C_DG_PT_PING;
  ping.boot = 0;
  ping.act1 = 0x0b0071e5;
  uint32_t boot = 0;
  for (int tries = 0; tries < 10 && !boot; tries++) {
    send_dg(fd, server, ping.bytes());
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 500) != 1) continue;
    uint8_t b[2048];
    ssize_t n = recv(fd, b, sizeof b, 0);
    if (n >= 80 && (b[kPtype] & 0x1F) == RPC_C_DG_PT_NOCALL) boot = le32(&b[56]);
  }
  close(fd);
  return boot;
}

int tcp_connect_begin(const sockaddr_in &server, const sockaddr_in &from) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  const int yes = 1;
  setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &yes, sizeof yes);
  if (bind(fd, reinterpret_cast<const sockaddr *>(&from), sizeof from) != 0 ||
      (connect(fd, reinterpret_cast<const sockaddr *>(&server), sizeof server) != 0 && errno != EINPROGRESS)) {
    close(fd);
    return -1;
  }
  return fd;
}

int tcp_connect(const sockaddr_in &server, unsigned source, int rcvbuf) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // Before the connect, or the window it offers is set already.
  if (rcvbuf) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
  const sockaddr_in from = g_sources.at(source);
  // The port is chosen at the connect, where the server's address is
  // known: more connections from one address than ports bound alone.
  const int yes = 1;
  setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &yes, sizeof yes);
  if (bind(fd, reinterpret_cast<const sockaddr *>(&from), sizeof from) != 0 ||
      connect(fd, reinterpret_cast<const sockaddr *>(&server), sizeof server) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool send_all(int fd, const Bytes &b) {
  size_t at = 0;
  while (at < b.size()) {
    ssize_t n = send(fd, b.data() + at, b.size() - at, MSG_NOSIGNAL);
    if (n <= 0) return false;
    at += static_cast<size_t>(n);
  }
  return true;
}

bool drain_tcp(int fd) {
  uint8_t b[8192];
  for (;;) {
    ssize_t n = recv(fd, b, sizeof b, MSG_DONTWAIT);
    if (n > 0) continue;
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

}  // namespace procattack
