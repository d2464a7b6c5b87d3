// The port a datagram server of this process listens on, for tests and
// benchmarks that call it over the loopback.
#ifndef TESTS_RPC_DG_DGPORT_H
#define TESTS_RPC_DG_DGPORT_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "rpc/comnet.h"
#include "rpc/rpcmutex.h"

namespace dgtest {

// The port of the server's first datagram socket, 0 when it has none.
inline unsigned server_port() {
  unsigned port = 0;
  RPC_MUTEX_LOCK(rpc_g_listener_state.mutex);
  for (unsigned i = 0; i < rpc_g_listener_state.high_water && !port; i++) {
    const rpc_listener_sock_t &s = rpc_g_listener_state.socks[i];
    if ((s.flags & RPC_C_LSOCK_BUSY) && (s.flags & RPC_C_LSOCK_SERVER) && s.protocol_id == RPC_C_PROTOCOL_ID_NCADG) {
      sockaddr_in a = {};
      socklen_t len = sizeof a;
      getsockname(s.desc, reinterpret_cast<sockaddr *>(&a), &len);
      port = ntohs(a.sin_port);
    }
  }
  RPC_MUTEX_UNLOCK(rpc_g_listener_state.mutex);
  return port;
}

}  // namespace dgtest

#endif
