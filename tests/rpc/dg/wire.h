// Two call engines, a client call and a server call, joined through two
// loopback sockets by a wire the test controls: every datagram is read
// with the receiver of the packet layer and then dropped, held back
// (reordered), duplicated or delivered, as the test's policy says, to the
// other engine under the fake clock.
//
// The wire stands in for the layers that later sit around the engine: it
// dispatches what it delivers as the listener's dispatch does (data into
// the receive queue, facks and nocalls with a fack body to the fack
// processing, packets of another sequence dropped), lets a response free
// the client's request queue, runs each call's retransmission step on the
// fake clock's timer ticks, and, when nothing moves, has the receiving side
// answer as a ping would be answered (a nocall carrying a fack body).
#ifndef TESTS_RPC_DG_WIRE_H
#define TESTS_RPC_DG_WIRE_H

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "rpc/dce_time.h"
#include "rpc/dg/dgcall.h"
#include "rpc/dg/dgpool.h"
#include "rpc/rpcclock.h"
#include "tests/rpc/dg/dgtest.h"

// One datagram as the wire saw it.
struct WirePkt {
  bool to_server;
  std::vector<uint8_t> bytes;
  unsigned ptype() const { return bytes.size() > 1 ? bytes[1] & 0x1Fu : 99; }
  unsigned flags() const { return bytes.size() > 2 ? bytes[2] : 0; }
  unsigned fragnum() const { return bytes.size() >= 78 ? le16(&bytes[76]) : 0; }
  unsigned len() const { return bytes.size() >= 76 ? le16(&bytes[74]) : 0; }
  unsigned serial() const { return bytes.size() >= 80 ? (bytes[7] << 8) | bytes[79] : 0; }
};

enum class WireFate { deliver, drop, hold, dup };

constexpr unsigned32 kWireFakeStart = 1700000000u;

inline rpc_dg_recvq_elt_p_t copy_rqe(rpc_dg_recvq_elt_p_t rqe) {
  rpc_dg_recvq_elt_p_t c = rpc__dg_pkt_alloc_rqe();
  if (!c) return nullptr;
  c->pkt_len = rqe->pkt_len;
  c->from = rqe->from;
  c->hdr = rqe->hdr;
  memcpy(c->pkt, rqe->pkt, rqe->pkt_len);
  c->hdrp = rqe->hdrp == &rqe->hdr ? &c->hdr : reinterpret_cast<rpc_dg_pkt_hdr_p_t>(c->pkt);
  return c;
}

class Wire {
 public:
  LoopSock csock, ssock;
  rpc_dg_call_t ccall{}, scall{};
  std::vector<WirePkt> seen;  // every datagram read, in order
  // Decides each datagram's fate (default: deliver).
  std::function<WireFate(const WirePkt &)> policy;
  unsigned32 seq = 1;

  Wire() {
    dce_time_use_fake(kWireFakeStart, 0);
    rpc__clock_update();
    setup(&ccall, false);
    setup(&scall, true);
  }
  ~Wire() {
    drain_held();
    teardown(&ccall);
    teardown(&scall);
  }

  // Starts a new exchange on fresh calls.
  void next_exchange() {
    drain_held();
    teardown(&ccall);
    teardown(&scall);
    seq++;
    setup(&ccall, false);
    setup(&scall, true);
  }

  // Reads and dispatches everything waiting on both sockets; true when
  // something was read.
  bool pump() {
    bool any = false;
    for (int side = 0; side < 2; side++) {
      LoopSock &s = side == 0 ? ssock : csock;
      while (s.readable(0)) {
        rpc_dg_recvq_elt_p_t rqe = rpc__dg_pkt_alloc_rqe();
        if (!rqe) return any;
        if (!recv_pkt(&s.elt, rqe)) {
          rpc__dg_pkt_free_rqe(rqe, nullptr);
          continue;
        }
        any = true;
        WirePkt p{side == 0, std::vector<uint8_t>(rqe->pkt, rqe->pkt + rqe->pkt_len)};
        seen.push_back(p);
        WireFate fate = policy ? policy(p) : WireFate::deliver;
        switch (fate) {
          case WireFate::drop:
            rpc__dg_pkt_free_rqe(rqe, nullptr);
            break;
          case WireFate::hold:
            held.push_back({side == 0, rqe});
            break;
          case WireFate::dup: {
            rpc_dg_recvq_elt_p_t twin = copy_rqe(rqe);
            deliver(side == 0, rqe);
            if (twin) deliver(side == 0, twin);
            break;
          }
          case WireFate::deliver:
            deliver(side == 0, rqe);
            break;
        }
        // A held packet goes after the one that followed it.
        if (fate != WireFate::hold) drain_held();
      }
    }
    return any;
  }

  // One idle step: held packets go, the clock moves to the next
  // retransmission (at most max_ticks on) and the timers run, then the
  // receivers answer as to a ping.
  void idle_step(unsigned32 max_ticks = 80) {
    drain_held();
    rpc_clock_t now = rpc__clock_stamp();
    rpc_clock_t next = now + max_ticks;
    for (rpc_dg_call_p_t c : {&ccall, &scall}) {
      RPC_DG_CALL_LOCK(c);
      if (c->xq.head && c->xq.timestamp + c->xq.rexmit_timeout < next) next = c->xq.timestamp + c->xq.rexmit_timeout;
      RPC_DG_CALL_UNLOCK(c);
    }
    if (next <= now) next = now + 1;
    advance_ticks(next - now);
    for (rpc_dg_call_p_t c : {&ccall, &scall}) {
      RPC_DG_CALL_LOCK(c);
      rpc__dg_call_xmitq_timer(c);
      RPC_DG_CALL_UNLOCK(c);
    }
    ping_answer(&scall);
    ping_answer(&ccall);
  }

  static void advance_ticks(unsigned32 ticks) {
    dce_time_fake_advance(ticks * 100);
    rpc__clock_update();
  }

  // Runs the network until done() holds (bounded: false when it never
  // did).
  bool run_until(const std::function<bool()> &done, int max_steps = 200000) {
    for (int i = 0; i < max_steps; i++) {
      if (done()) return true;
      if (pump()) continue;
      // Nothing waiting: give the stub threads a moment, then count the
      // wire idle.
      if (csock.readable(1) || ssock.readable(0)) continue;
      if (done()) return true;
      idle_step();
    }
    return done();
  }

  // Sends data from one call as its stub would (copy, push) and receives
  // on the other; the received bytes come back.
  static void stub_send(rpc_dg_call_p_t call, const std::vector<uint8_t> &data, unsigned32 *status) {
    RPC_DG_CALL_LOCK(call);
    rpc_iovector_t iov;
    iov.num_elt = 1;
    iov.elt[0] = {};
    iov.elt[0].data_addr = const_cast<uint8_t *>(data.data());
    iov.elt[0].data_len = static_cast<unsigned32>(data.size());
    rpc__dg_call_transmit_int(call, &iov, status);
    if (*status == rpc_s_ok) rpc__dg_call_xmitq_push(call, status);
    RPC_DG_CALL_UNLOCK(call);
  }
  static void stub_receive(rpc_dg_call_p_t call, std::vector<uint8_t> *out, unsigned32 *status) {
    RPC_DG_CALL_LOCK(call);
    for (;;) {
      rpc_iovector_elt_t e;
      rpc__dg_call_receive_int(call, &e, status);
      if (*status != rpc_s_ok) break;
      if (!e.buff_addr) break;
      out->insert(out->end(), e.data_addr, e.data_addr + e.data_len);
      e.buff_dealloc(e.buff_addr);
    }
    RPC_DG_CALL_UNLOCK(call);
  }
  // The client's side of one exchange on the client call: the request
  // sent, the call turned to receiving, the response received; the send's
  // status in st[0], the receive's in st[1].
  static void client_exchange(rpc_dg_call_p_t call, const std::vector<uint8_t> &request,
                              std::vector<uint8_t> *response, unsigned32 st[2]) {
    stub_send(call, request, &st[0]);
    RPC_DG_CALL_LOCK(call);
    rpc__dg_call_set_state(call, rpc_e_dg_cs_recv);
    RPC_DG_CALL_UNLOCK(call);
    stub_receive(call, response, &st[1]);
  }

 private:
  struct Held {
    bool to_server;
    rpc_dg_recvq_elt_p_t rqe;
  };
  std::deque<Held> held;

  void setup(rpc_dg_call_p_t call, bool server) {
    memset(call, 0, sizeof *call);
    rpc__dg_call_init(call);
    call->refcnt = 1;
    if (server) call->c.flags |= RPC_C_CALL_IS_SERVER;
    call->sock_ref = server ? &ssock.elt : &csock.elt;
    call->addr = server ? &csock.addr : &ssock.addr;
    call->has_pkt_reservation = 1;
    call->rq.window_size = RPC_C_DG_INITIAL_WINDOW_SIZE;
    call->com_timeout_knob = RPC_C_DG_INFINITE_COM_TIMEOUT;
    call->xq.hdr.ptype = server ? RPC_C_DG_PT_RESPONSE : RPC_C_DG_PT_REQUEST;
    call->xq.hdr.seq = seq;
    call->high_seq = seq;
    call->xq.hdr.actuid.time_low = 0xA11CE;
    call->xq.hdr.if_id.time_low = 0x1F;
    call->xq.hdr.opnum = 2;
    call->xq.hdr.ihint = 0xFFFF;
    call->xq.hdr.ahint = 0xFFFF;
    call->xq.hdr.server_boot = 0x5EED;
  }
  void teardown(rpc_dg_call_p_t call) {
    RPC_DG_CALL_LOCK(call);
    call->addr = nullptr;  // the sockets' own addresses
    call->sock_ref = nullptr;
    call->key_info = nullptr;  // a test's own key
    rpc__dg_call_free(call);
  }
  void drain_held() {
    while (!held.empty()) {
      Held h = held.front();
      held.pop_front();
      deliver(h.to_server, h.rqe);
    }
  }
  void deliver(bool to_server, rpc_dg_recvq_elt_p_t rqe) {
    rpc_dg_call_p_t call = to_server ? &scall : &ccall;
    unsigned ptype = RPC_DG_HDR_INQ_PTYPE(rqe->hdrp);
    bool keep = false;
    RPC_DG_CALL_LOCK(call);
    if (rqe->hdrp->seq == seq) {
      if (ptype == (to_server ? RPC_C_DG_PT_REQUEST : RPC_C_DG_PT_RESPONSE)) {
        call->xq.awaiting_ack = 0;
        call->last_rcv_timestamp = rpc__dg_call_clock(call);
        if (!to_server && call->xq.head) rpc__dg_xmitq_free(&call->xq, call);
        boolean32 wake;
        keep = rpc__dg_call_recvq_insert(call, rqe, &wake);
        if (wake) rpc__dg_call_signal(call);
      } else if (ptype == RPC_C_DG_PT_FACK || (ptype == RPC_C_DG_PT_NOCALL && rqe->hdrp->len > 0)) {
        boolean32 sent_any;
        rpc__dg_do_fack_call(to_server ? &ssock.elt : &csock.elt, rqe, call, &sent_any);
      }
    }
    RPC_DG_CALL_UNLOCK(call);
    if (!keep) rpc__dg_pkt_free_rqe(rqe, nullptr);
  }
  // The receiving side of an incomplete transfer answers as it would a
  // ping: a nocall carrying a fack body.
  void ping_answer(rpc_dg_call_p_t call) {
    RPC_DG_CALL_LOCK(call);
    if (call->rq.high_fragnum != 0xFFFF && !call->rq.all_pkts_recvd) rpc__dg_call_xmit_fack(call, nullptr, true);
    RPC_DG_CALL_UNLOCK(call);
  }
};

#endif
