// The port a datagram server of this process listens on, for tests and
// benchmarks that call it over the loopback.
#ifndef TESTS_RPC_DG_DGPORT_H
#define TESTS_RPC_DG_DGPORT_H

#include "tests/rpc/listen_port.h"

namespace dgtest {

inline unsigned server_port() { return rpctest::server_port(RPC_C_PROTOCOL_ID_NCADG); }

}  // namespace dgtest

#endif
