// Shared helpers of the datagram protocol's tests: loopback sockets in
// socket-pool elements, raw datagrams, and header bytes written out field
// by field in either byte order.
#ifndef TESTS_RPC_DG_DGTEST_H
#define TESTS_RPC_DG_DGTEST_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "rpc/comif.h"
#include "rpc/comnaf.h"
#include "rpc/dg/dgpkt.h"
#include "rpc/dg/dgsock.h"
#include "rpc/win32/winsock.h"
#include "tests/rpc/rpc_test.h"

// A UDP socket on 127.0.0.1 (ephemeral port), or on a given address and
// port (bound false when that failed), in a pool element of its own, and
// the RPC address that reaches it.
struct LoopSock {
  rpc_dg_sock_pool_elt_t elt{};
  rpc_addr_t addr{};
  bool bound = false;
  LoopSock() : LoopSock(INADDR_LOOPBACK, 0) {}
  LoopSock(uint32_t ip, uint16_t port) {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    struct sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(ip);
    sin.sin_port = htons(port);
    bound = bind(fd, reinterpret_cast<struct sockaddr *>(&sin), sizeof sin) == 0;
    socklen_t len = sizeof sin;
    getsockname(fd, reinterpret_cast<struct sockaddr *>(&sin), &len);
    elt.sock = fd;
    elt.pseq_id = RPC_C_PROTSEQ_ID_NCADG_IP_UDP;
    elt.refcnt = 100;  // never freed through the pool
    addr.rpc_protseq_id = RPC_C_PROTSEQ_ID_NCADG_IP_UDP;
    addr.len = sizeof sin;
    memcpy(&addr.sa, &sin, sizeof sin);
  }
  ~LoopSock() {
    if (elt.sock >= 0) close(elt.sock);
  }
  LoopSock(const LoopSock &) = delete;
  LoopSock &operator=(const LoopSock &) = delete;
  // Sends raw bytes to another loopback socket.
  void send_to(const LoopSock &to, const std::vector<uint8_t> &bytes) const {
    sendto(elt.sock, bytes.data(), bytes.size(), 0, reinterpret_cast<const struct sockaddr *>(&to.addr.sa),
           to.addr.len);
  }
  // True when a datagram waits (at most wait_ms).
  bool readable(int wait_ms = 0) const {
    struct pollfd p = {elt.sock, POLLIN, 0};
    return poll(&p, 1, wait_ms) == 1;
  }
  // The next waiting datagram's raw bytes (empty when none).
  std::vector<uint8_t> recv_raw() {
    std::vector<uint8_t> b(2048);
    ssize_t n = recv(elt.sock, b.data(), b.size(), MSG_DONTWAIT);
    b.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return b;
  }
};

// Header fields as plain values; bytes() writes them out in either order.
struct HdrFields {
  uint8_t vers = 4, ptype = 0, flags = 0, flags2 = 0;
  uint8_t drep0 = 0x10;
  uint16_t serial = 0;
  uint32_t obj1 = 0x01020304, if1 = 0x11121314, act1 = 0x21222324;
  uint16_t obj2 = 0x0506, obj3 = 0x0708, if2 = 0x1516, if3 = 0x1718, act2 = 0x2526, act3 = 0x2728;
  uint32_t boot = 0x31323334, if_vers = 0x00000001, seq = 7;
  uint16_t opnum = 3, ihint = 0xFFFF, ahint = 0xFFFF, len = 0, fragnum = 0;
  uint8_t auth_proto = 0;

  std::vector<uint8_t> bytes(bool big = false) const {
    std::vector<uint8_t> b;
    auto u8 = [&](uint8_t v) { b.push_back(v); };
    auto u16 = [&](uint16_t v) {
      if (big) {
        u8(static_cast<uint8_t>(v >> 8));
        u8(static_cast<uint8_t>(v));
      } else {
        u8(static_cast<uint8_t>(v));
        u8(static_cast<uint8_t>(v >> 8));
      }
    };
    auto u32 = [&](uint32_t v) {
      if (big) {
        u16(static_cast<uint16_t>(v >> 16));
        u16(static_cast<uint16_t>(v));
      } else {
        u16(static_cast<uint16_t>(v));
        u16(static_cast<uint16_t>(v >> 16));
      }
    };
    auto uuid = [&](uint32_t a, uint16_t b2, uint16_t c, uint8_t tail) {
      u32(a);
      u16(b2);
      u16(c);
      for (int i = 0; i < 8; i++) u8(static_cast<uint8_t>(tail + i));
    };
    u8(vers);
    u8(ptype);
    u8(flags);
    u8(flags2);
    u8(big ? static_cast<uint8_t>(drep0 & 0x0F) : drep0);
    u8(0);
    u8(0);
    u8(static_cast<uint8_t>(serial >> 8));
    uuid(obj1, obj2, obj3, 0x40);
    uuid(if1, if2, if3, 0x50);
    uuid(act1, act2, act3, 0x60);
    u32(boot);
    u32(if_vers);
    u32(seq);
    u16(opnum);
    u16(ihint);
    u16(ahint);
    u16(len);
    u16(fragnum);
    u8(auth_proto);
    u8(static_cast<uint8_t>(serial));
    return b;
  }
};

// The interface a header names by default (HdrFields' if1, if2, if3 and
// the bytes 0x50 on), which the server tests register: `opcnt`
// operations, version 1; the caller fills the vectors (DgLoop::serve
// does).
inline rpc_if_rep_t header_ifspec(unsigned32 opcnt) {
  rpc_if_rep_t ifspec{};
  ifspec.opcnt = opcnt;
  ifspec.vers = 1;
  ifspec.id = {0x11121314, 0x1516, 0x1718, 0x50, 0x51, {0x52, 0x53, 0x54, 0x55, 0x56, 0x57}};
  return ifspec;
}

// A request from activity act with a four-byte body and no server boot
// time, as a client's first packet of a call. The activity table is the
// process's, so each test uses activities of its own.
inline HdrFields request_hdr(uint32_t act, uint32_t seq, uint8_t flags, uint16_t opnum = 0) {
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

inline uint32_t le32(const uint8_t *p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint16_t le16(const uint8_t *p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

#endif
