// The port a server of this process listens on for one protocol, for tests,
// test servers and benchmarks that call it over the loopback: read from the
// listener's sockets, or from the server's bindings as the interface gives
// them out.
#ifndef TESTS_RPC_LISTEN_PORT_H
#define TESTS_RPC_LISTEN_PORT_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <string>

#include "rpc/combind.h"
#include "rpc/comnet.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcstr.h"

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

// The endpoint of the first of the server's bindings for protseq
// ("ncacn_ip_tcp"), as a number; 0 when it has none.
inline unsigned binding_port(const char *protseq) {
  rpc_binding_vector_p_t vector = nullptr;
  unsigned32 status;
  rpc_server_inq_bindings(&vector, &status);
  unsigned port = 0;
  for (unsigned32 i = 0; vector && i < vector->count && !port; i++) {
    unsigned_char_p_t text = nullptr, ps = nullptr, endpoint = nullptr;
    rpc_binding_to_string_binding(vector->binding_h[i], &text, &status);
    rpc_string_binding_parse(text, nullptr, &ps, nullptr, &endpoint, nullptr, &status);
    if (std::string(reinterpret_cast<char *>(ps)) == protseq) port = std::stoi(reinterpret_cast<char *>(endpoint));
    rpc_string_free(&text, &status);
    rpc_string_free(&ps, &status);
    rpc_string_free(&endpoint, &status);
  }
  if (vector) rpc_binding_vector_free(&vector, &status);
  return port;
}

}  // namespace rpctest

#endif
