// A global location broker served by this runtime's own datagram server
// (rpc_$register on a dynamic port), for lookups too long for one packet:
// its lookup routine lays out the reply by hand from a table of entries and
// notes the maximum each call asked for.
#ifndef TESTS_RPC_LB_LBSERVER_H
#define TESTS_RPC_LB_LBSERVER_H

#include <arpa/inet.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "rpc/comnet.h"
#include "rpc/lbstub.h"

namespace lbtest {

struct GlbServerState {
  std::mutex mutex;
  std::vector<lb_$entry_t> db;
  std::vector<unsigned32> asked;  // the maximum of each lookup call
  unsigned32 last_status = 0;     // the status of the batch that ends the lookup
};

inline GlbServerState &GlbServer() {
  static GlbServerState state;
  return state;
}

inline void GlbServerLookup(rpc_$handle_t, unsigned8 *request, unsigned32 request_len, unsigned8 *reply_buf,
                            unsigned32 reply_max, rpc_$drep_t, unsigned8 **reply, unsigned32 *reply_len,
                            unsigned8 *must_free, unsigned32 *st) {
  GlbServerState &s = GlbServer();
  std::lock_guard<std::mutex> hold(s.mutex);
  unsigned32 position = 0, max = 0;
  if (request_len >= 56) {
    memcpy(&position, request + 48, 4);
    memcpy(&max, request + 52, 4);
  }
  s.asked.push_back(max);
  const size_t end = std::min<size_t>(s.db.size(), size_t{position} + max);
  const unsigned32 n = position < end ? static_cast<unsigned32>(end - position) : 0;
  const unsigned32 next = end < s.db.size() ? static_cast<unsigned32>(end) : 0;
  const unsigned32 len = 16 + 136 * n;
  unsigned8 *out = reply_buf;
  if (len > reply_max) {
    out = static_cast<unsigned8 *>(rpc_$malloc(len));
    *must_free = 1;
  }
  const unsigned16 count = static_cast<unsigned16>(n), zero = 0;
  const unsigned32 status = next == 0 ? s.last_status : 0;
  memcpy(out, &next, 4);
  memcpy(out + 4, &n, 4);
  memcpy(out + 8, &zero, 2);
  memcpy(out + 10, &count, 2);
  if (n) memcpy(out + 12, &s.db[position], size_t{136} * n);
  memcpy(out + 12 + 136 * n, &status, 4);
  *reply = out;
  *reply_len = len;
  *st = 0;
}

// Insert, delete and the probe: status 0.
inline void GlbServerOk(rpc_$handle_t, unsigned8 *, unsigned32, unsigned8 *reply_buf, unsigned32, rpc_$drep_t,
                        unsigned8 **reply, unsigned32 *reply_len, unsigned8 *, unsigned32 *st) {
  memset(reply_buf, 0, 4);
  *reply = reply_buf;
  *reply_len = 4;
  *st = 0;
}

inline const rpc_$server_routine_t kGlbServerRoutines[] = {GlbServerOk, GlbServerOk, GlbServerLookup, GlbServerOk};

// Starts the server; its address (127.0.0.1 and its port) in *addr.
class GlbServerRun {
 public:
  bool start(socket_$addr_t *addr) {
    unsigned32 st, len;
    rpc_$register(&glb_v4_c_ifspec, kGlbServerRoutines, &st);
    if (st != 0) return false;
    rpc_$use_family(socket_$internet, addr, &len, &st);
    if (st != 0) return false;
    const unsigned32 loopback = htonl(INADDR_LOOPBACK);
    memcpy(addr->data + 2, &loopback, 4);
    listener_ = std::thread([this] { rpc_$listen(2, &listen_status_); });
    for (int i = 0; i < 10000 && !rpc__server_is_listening(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return rpc__server_is_listening() != 0;
  }
  ~GlbServerRun() {
    unsigned32 st;
    if (listener_.joinable()) {
      rpc_$shutdown(&st);
      listener_.join();
    }
  }

 private:
  std::thread listener_;
  unsigned32 listen_status_ = 1;
};

// A table of n entries, each a distinct registration.
inline std::vector<lb_$entry_t> GlbServerTable(unsigned n) {
  std::vector<lb_$entry_t> db(n);
  for (unsigned i = 0; i < n; i++) {
    lb_$entry_t &e = db[i];
    memset(&e, 0, sizeof e);
    e.object.time_high = 0x40000000u + i;
    e.saddr_len = 16;
    e.saddr.family = socket_$internet;
    const unsigned8 data[6] = {static_cast<unsigned8>(i >> 8), static_cast<unsigned8>(i), 10, 9, 8, 7};
    memcpy(e.saddr.data, data, sizeof data);
    snprintf(reinterpret_cast<char *>(e.annotation), sizeof e.annotation, "entry %u", i);
  }
  return db;
}

}  // namespace lbtest

#endif
