// Helpers of the version-1.5 tests: rpc_$sar under a cleanup handler,
// IP socket addresses, and the port of the server's datagram socket.
#ifndef TESTS_RPC_RPC15_FIXTURE_H
#define TESTS_RPC_RPC15_FIXTURE_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <setjmp.h>
#include <string.h>
#include <sys/socket.h>

#include <vector>

#include "rpc/cominit.h"
#include "rpc/comnet.h"
#include "rpc/comprot.h"
#include "rpc/dg/dgsock.h"
#include "rpc/pfm15.h"
#include "rpc/rpc15.h"
#include "rpc/rpcmutex.h"
#include "tests/rpc/dg/dgport.h"

namespace v15test {

// What one rpc_$sar did: the status it signalled (0: it returned), and
// what it handed back.
struct SarResult {
  unsigned32 signalled = 0;
  unsigned32 st = 0xFFFFFFFF;
  std::vector<unsigned8> reply;
  unsigned8 must_free = 0xFF;
  bool in_callers_buffer = false;
  rpc_$drep_t drep = 0;
};

constexpr rpc_$drep_t kUntouchedDrep = 0xA5A5A5A5u;

// The call itself, in a frame of its own that holds no object with a
// destructor across the signal's jump.
inline unsigned32 sar_raw(rpc_$handle_t h, unsigned32 options, const rpc_$if_spec_t *ifspec, unsigned32 opnum,
                          unsigned8 *request, unsigned32 request_len, unsigned8 *buf, unsigned32 room,
                          unsigned8 **reply, unsigned32 *reply_len, rpc_$drep_t *drep, unsigned8 *must_free,
                          unsigned32 *st) {
  pfm_$cleanup_rec_t rec;
  unsigned32 signalled = pfm_$cleanup(setjmp(rec.buf), &rec);
  if (signalled != pfm_$cleanup_set) {
    pfm_$enable();
    return signalled;
  }
  rpc_$sar(h, options, ifspec, opnum, request, request_len, buf, room, reply, reply_len, drep, must_free, st);
  unsigned32 rls;
  pfm_$rls_cleanup(&rec, &rls);
  return 0;
}

inline SarResult sar(rpc_$handle_t h, unsigned32 options, const rpc_$if_spec_t *ifspec, unsigned32 opnum,
                     std::vector<unsigned8> request, unsigned32 room) {
  SarResult r;
  std::vector<unsigned8> buf(room + 1);
  unsigned8 *reply = nullptr;
  unsigned32 len = 0;
  r.drep = kUntouchedDrep;
  r.signalled = sar_raw(h, options, ifspec, opnum, request.data(), static_cast<unsigned32>(request.size()),
                        buf.data(), room, &reply, &len, &r.drep, &r.must_free, &r.st);
  if (r.signalled == 0 && reply) {
    r.reply.assign(reply, reply + len);
    r.in_callers_buffer = reply == buf.data();
    if (r.must_free == 1) rpc_$free(reply);
  }
  return r;
}

// An IP socket address: host (host order) and port.
inline socket_$addr_t sockaddr_ip(unsigned32 host, unsigned32 port) {
  socket_$addr_t a{};
  a.family = socket_$internet;
  a.data[0] = static_cast<unsigned8>(port >> 8);
  a.data[1] = static_cast<unsigned8>(port);
  const unsigned32 net = htonl(host);
  memcpy(a.data + 2, &net, 4);
  return a;
}

using dgtest::server_port;

// Whether the started runtime's datagram row is the datagram protocol
// itself, whose bindings and calls the version-1.5 layer works on. An
// earlier test in the process may have started it on test protocols or
// without protocols: the runtime starts once a process.
inline bool datagram_protocol_runs() {
  rpc__init();
  return RPC_PROTOCOL_INQ_SUPPORTED(RPC_C_PROTOCOL_ID_NCADG) &&
         rpc_g_protocol_id[RPC_C_PROTOCOL_ID_NCADG].binding_epv == &rpc_g_dg_binding_epv;
}

constexpr const char *kNoDatagramProtocol =
    "the runtime was started before this test without the datagram protocol: run it in a process of its own";

}  // namespace v15test

#endif
