// Shared helpers of the datagram protocol's tests: loopback sockets in
// socket-pool elements, raw datagrams, and (dghdr.h) header bytes written
// out field by field in either byte order.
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
#include "rpc/comnet.h"
#include "rpc/dg/dgpkt.h"
#include "rpc/dg/dgsock.h"
#include "rpc/rpcmutex.h"
#include "rpc/win32/winsock.h"
#include "tests/rpc/dg/dghdr.h"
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

// The datagram server's socket, as the listener holds it (null while it
// listens on none).
inline rpc_dg_sock_pool_elt_p_t dg_server_sock() {
  rpc_dg_sock_pool_elt_p_t sp = nullptr;
  RPC_MUTEX_LOCK(rpc_g_listener_state.mutex);
  for (unsigned i = 0; i < rpc_g_listener_state.high_water && !sp; i++) {
    const rpc_listener_sock_t &l = rpc_g_listener_state.socks[i];
    if ((l.flags & RPC_C_LSOCK_BUSY) && (l.flags & RPC_C_LSOCK_SERVER) && l.protocol_id == RPC_C_PROTOCOL_ID_NCADG)
      sp = static_cast<rpc_dg_sock_pool_elt_p_t>(l.priv_info);
  }
  RPC_MUTEX_UNLOCK(rpc_g_listener_state.mutex);
  return sp;
}

#endif
