// The port a server of this process listens on for one protocol, for tests,
// test servers and benchmarks that call it over the loopback.
#ifndef TESTS_RPC_LISTEN_PORT_H
#define TESTS_RPC_LISTEN_PORT_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "rpc/comnet.h"
#include "rpc/rpcmutex.h"

namespace rpctest {

// The port of the first server socket of the protocol, 0 when it has none.
inline unsigned server_port(unsigned32 protocol_id) {
  unsigned port = 0;
  RPC_MUTEX_LOCK(rpc_g_listener_state.mutex);
  for (unsigned i = 0; i < rpc_g_listener_state.high_water && !port; i++) {
    const rpc_listener_sock_t &s = rpc_g_listener_state.socks[i];
    if ((s.flags & RPC_C_LSOCK_BUSY) && (s.flags & RPC_C_LSOCK_SERVER) && s.protocol_id == protocol_id) {
      sockaddr_in a = {};
      socklen_t len = sizeof a;
      if (getsockname(s.desc, reinterpret_cast<sockaddr *>(&a), &len) == 0) port = ntohs(a.sin_port);
    }
  }
  RPC_MUTEX_UNLOCK(rpc_g_listener_state.mutex);
  return port;
}

}  // namespace rpctest

#endif
