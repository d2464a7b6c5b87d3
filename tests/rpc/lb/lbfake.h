// Fake location brokers for the client's tests: the datagram client tests'
// scripted responder on port 135 (the local broker's well-known port, where
// the global broker's broadcast probe also lands) of 127.0.0.1 or
// 127.0.0.2, answering by interface and operation with one response packet
// whose body is laid out here, in little- or big-endian order, ASCII or
// EBCDIC, or with a reject when told to fail. Binding port 135 needs
// privilege; a test that cannot bind it skips.
//
// This host is 127.0.0.1 ("lbhost") through a test resolver, and a
// broadcast reaches 127.0.0.1 only.
#ifndef TESTS_RPC_LB_LBFAKE_H
#define TESTS_RPC_LB_LBFAKE_H

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "rpc/comnaf.h"
#include "rpc/lbint.h"
#include "rpc/win32/ipnaf.h"
#include "rpc/win32/nafutil.h"
#include "tests/rpc/dg/responder.h"
#include "tests/rpc/rpc15_fixture.h"
#include "tests/rpc/lbbody.h"

namespace lbtest {

constexpr uint32_t kHost = 0x7f000001;   // 127.0.0.1, this host
constexpr uint32_t kOther = 0x7f000002;  // 127.0.0.2, another host

// One broker call the fake got (retransmissions counted once).
struct BrokerCall {
  char broker;  // 'g' global, 'l' local
  unsigned op;
  unsigned flags;
  uint32_t if_vers;
  std::vector<uint8_t> body;
  uint32_t from_ip;  // host order
};

struct FakeBroker {
  // What the fake answers; change under lock().
  bool big = false;
  bool ebcdic = false;
  bool answer_probe = true;
  bool reject_glb = false;    // every global insert, delete and lookup
  bool reject_llb = false;    // every local call
  uint32_t reject_status = 0x1c010003;  // the reject body
  uint32_t llb_status = 0;              // insert and delete verdicts
  uint32_t glb_status = 0;
  uint32_t empty_status = lb_$not_registered;  // a lookup that found nothing
  bool llb_answers_six = false;  // six entries whatever was asked
  unsigned force_count = 0;      // when non-zero: a lookup reply's count
  size_t cut = 0;                // bytes taken off the end of lookup replies
  std::vector<lb_$entry_t> llb_db, glb_db;
  // When not empty, each local lookup answers the front (and drops it).
  std::deque<std::vector<lb_$entry_t>> llb_script;

  explicit FakeBroker(uint32_t ip) : responder_(ip, 135) {
    responder_.set_recipe([this](Responder &r, const Pkt &p) { answer(r, p); });
  }
  bool bound() const { return responder_.sock.bound; }
  std::unique_lock<std::mutex> lock() { return std::unique_lock<std::mutex>(mutex_); }
  std::vector<BrokerCall> calls() {
    auto hold = lock();
    return calls_;
  }
  std::vector<BrokerCall> calls(char broker, unsigned op) {
    std::vector<BrokerCall> v;
    for (const BrokerCall &c : calls())
      if (c.broker == broker && c.op == op) v.push_back(c);
    return v;
  }

 private:
  std::mutex mutex_;
  std::vector<BrokerCall> calls_;
  std::set<std::pair<std::vector<uint8_t>, uint32_t>> seen_;  // activity and sequence
  // Last, so that its thread stops before anything it uses goes.
  Responder responder_;

  // Entries from position on, at most max of them, and the next position.
  std::vector<uint8_t> lookup(lb__broker_kind_t kind, const std::vector<lb_$entry_t> &db, const uint8_t *req,
                              size_t req_len) {
    if (req_len < 56) return {};
    uint32_t position = le32(req + 48), max = le32(req + 52);
    if (kind == lb__llb && llb_answers_six) max = 6;
    if (force_count) max = force_count;
    std::vector<lb_$entry_t> out;
    uint32_t handle = 0;
    if (kind == lb__llb && !llb_script.empty()) {
      out = llb_script.front();
      llb_script.pop_front();
    } else {
      for (size_t i = position; i < db.size() && out.size() < max; i++) out.push_back(db[i]);
      const size_t next = position + out.size();
      handle = next < db.size() ? static_cast<uint32_t>(next) : 0;
    }
    while (force_count && out.size() < force_count) out.push_back(lb_sample_entry(9));
    std::vector<uint8_t> body = lb_lookup_reply(kind, big, handle, static_cast<uint32_t>(out.size()), out,
                                                out.empty() ? empty_status : 0);
    body.resize(body.size() - std::min(cut, body.size()));
    return body;
  }

  void answer(Responder &r, const Pkt &p) {
    if (!p.is(RPC_C_DG_PT_REQUEST)) return;
    const uint32_t iface = le32(&p.b[24]);
    const char broker = iface == glb_v4_c_ifspec.id.time_low ? 'g' : iface == llb_v4_c_ifspec.id.time_low ? 'l' : '?';
    if (broker == '?') return;
    auto hold = lock();
    if (seen_.insert({p.act(), p.seq()}).second)
      calls_.push_back({broker, p.opnum(), p.flags(), le32(&p.b[60]), p.body(), ntohl(p.from.sin_addr.s_addr)});
    const std::vector<uint8_t> req = p.body();
    Answer a;
    a.big = big;
    a.ebcdic = ebcdic;
    if (broker == 'g' && p.opnum() == lb__op_probe) {
      if (!answer_probe) return;
    } else if ((broker == 'g' && reject_glb) || (broker == 'l' && reject_llb)) {
      a.ptype = RPC_C_DG_PT_REJECT;
      a.body = body32(reject_status, big);
    } else if (p.opnum() == lb__op_lookup) {
      a.body = broker == 'g' ? lookup(lb__glb, glb_db, req.data(), req.size())
                             : lookup(lb__llb, llb_db, req.data(), req.size());
    } else {
      a.body = body32(broker == 'g' ? glb_status : llb_status, big);
    }
    r.answer(p, a);
  }
};

// The test resolver: "lbhost" is 127.0.0.1 and this host; 127.0.0.2 is
// "otherhost".
inline int HostName(char *buf, unsigned32 size) { return snprintf(buf, size, "lbhost") < int(size) ? 0 : -1; }
inline int AddrByName(const char *name, unsigned32 *addr) {
  if (strcmp(name, "lbhost") == 0) *addr = htonl(kHost);
  else if (strcmp(name, "otherhost") == 0) *addr = htonl(kOther);
  else return -1;
  return 0;
}
inline int NameByAddr(unsigned32 addr, char *buf, unsigned32 size) {
  const char *name = addr == htonl(kHost) ? "lbhost" : addr == htonl(kOther) ? "otherhost" : nullptr;
  return name && snprintf(buf, size, "%s", name) < int(size) ? 0 : -1;
}
inline const socket_$resolver_t kResolver = {HostName, AddrByName, NameByAddr};

// The IP family's broadcast list: this host.
inline void LoopbackBroadcast(unsigned32, unsigned32 protseq_id, rpc_addr_vector_p_t *addrs, unsigned32 *status) {
  rpc_addr_vector_p_t v = rpc__naf_addr_vector_alloc(1);
  rpc_addr_p_t a = rpc__naf_std_addr_new(sizeof(rpc_ip_addr_t), protseq_id, sizeof(rpc_sockaddr_in_t), 2);
  reinterpret_cast<rpc_ip_addr_p_t>(a)->sa.addr = htonl(kHost);
  v->len = 1;
  v->addrs[0] = a;
  *addrs = v;
  *status = rpc_s_ok;
}

inline socket_$addr_t Ip(uint32_t host, uint16_t port) { return v15test::sockaddr_ip(host, port); }

// An entry registered at an IP address.
inline lb_$entry_t EntryAt(uint8_t tag, uint32_t host, uint16_t port, uint16_t family = socket_$internet) {
  lb_$entry_t e = lb_sample_entry(tag);
  e.flags = 0;
  e.saddr = Ip(host, port);
  e.saddr.family = family;
  return e;
}

}  // namespace lbtest

#endif
