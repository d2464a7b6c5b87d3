// The server's connections in the order they were accepted, their counts,
// and the choice of the idle one that gives way when the server is full
// (rpc/compeer.h says who gives way).
#include "rpc/cn/cnconn.h"

#include "rpc/cn/cnnet.h"
#include "rpc/cn/cnpkt.h"
#include "rpc/cn/cnsendq.h"
#include "rpc/compeer.h"
#include "rpc/exc_handling.h"
#include "rpc/rpcdbg.h"

namespace {

unsigned Low32(const void *p) { return rpc__cn_trace_addr(p); }

struct Connections {
  rpc_cn_assoc_p_t oldest = nullptr;
  rpc_cn_assoc_p_t newest = nullptr;
  // Given up and not yet ended: counted in rpc_g_cn_server_connections,
  // but no longer served.
  unsigned32 ending = 0;
};

Connections conns;

// The choice at the total, kept between choices so that it grows only with
// the connections. Never destroyed: a listener may still admit a
// connection while the process exits.
rpc_peer_ranking_t &Ranking() {
  static auto *ranking = new rpc_peer_ranking_t;
  return *ranking;
}

// Whether a connection carries nothing, and if so since when it has (in
// *since_ms); see rpc/cn/cnconn.h. A connection already ending, or given
// up, carries its end; one whose receiver has not yet looked for its bind
// carries what its client may have sent.
bool Idle(rpc_cn_assoc_p_t assoc, long long *since_ms) {
  constexpr unsigned32 kBusy = RPC_C_CN_ASSOC_GIVEN_UP | RPC_C_CN_ASSOC_RCVR_CLOSING | RPC_C_CN_ASSOC_SEND_WAIT |
                               RPC_C_CN_ASSOC_ADMIT_WAIT;
  if (assoc->conn_state != RPC_C_CN_OPEN || (assoc->conn_flags & kBusy) || assoc->call || assoc->active_calls)
    return false;
  if (assoc->bind_awaited) {
    *since_ms = __atomic_load_n(&assoc->bind_looked_ms, __ATOMIC_ACQUIRE);
    return *since_ms != RPC_C_CN_NOT_YET;
  }
  long long kept_up_ms = 0;
  if (rpc__cn_sendq_taken(assoc, &kept_up_ms)) return false;
  *since_ms = kept_up_ms > assoc->idle_since_ms ? kept_up_ms : assoc->idle_since_ms;
  return true;
}

// How long a connection must have been idle to give way: the minimum once
// it has carried a call (its client may come back to it), a quarter of it
// before (a client that opens a connection calls on it at once).
long long MinIdleMs(rpc_cn_assoc_p_t assoc) {
  const long long minimum = rpc_g_cn_min_idle_ms;
  return (assoc->conn_flags & RPC_C_CN_ASSOC_CALLED) ? minimum : minimum / 4;
}

// The connection whose place a new one of `host` takes, by who gives way
// (rpc/compeer.h), a host holding its connections idle for their minimum:
// an idle connection costs its host nothing, so what the newcomer's host
// holds is not weighed. Of the host holding the most, the connection idle
// longest; the oldest among equals. Null when none has been idle that
// long, or when the choice has no memory to be made in.
rpc_cn_assoc_p_t ToGiveUp(rpc_peer_p_t host) {
  const long long now = rpc__cn_source_ms();
  rpc_peer_ranking_t &ranking = Ranking();
  if (!ranking.reserve(rpc_g_cn_server_connections, rpc_g_cn_server_connections)) return nullptr;
  ranking.clear(rpc_c_peer_rank_taker_unweighed);
  unsigned32 order = 0;
  for (rpc_cn_assoc_p_t a = conns.oldest; a; a = a->conn_newer, order++) {
    long long since = 0;
    if (!Idle(a, &since)) continue;
    // A time source set back (the system's clock) makes a connection idle
    // from now, not from a time to come.
    if (since > now) {
      since = a->idle_since_ms = now;
      if (a->bind_awaited) __atomic_store_n(&a->bind_looked_ms, now, __ATOMIC_RELEASE);
    }
    if (now - since < MinIdleMs(a)) continue;
    const long long idle = now - since;
    ranking.hold(a->peer, 1);
    ranking.add(a->peer, idle > 0xffffffffll ? 0xffffffffu : static_cast<unsigned32>(idle), a, 1, order);
  }
  ranking.rank();
  const int pick = ranking.choose(host, 0, 1);
  return pick < 0 ? nullptr : static_cast<rpc_cn_assoc_p_t>(ranking.item(pick));
}

void GiveUp(rpc_cn_assoc_p_t assoc) {
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                 ("CN: assoc->%x desc->%x the server is full: an idle connection gives way to a new one\n",
                  Low32(assoc), assoc->socket));
  assoc->conn_flags |= RPC_C_CN_ASSOC_GIVEN_UP;
  conns.ending++;
  rpc__peer_give(assoc->peer, rpc_e_peer_connection);
  unsigned32 st;
  rpc__cn_network_close_connect(assoc, &st);
}

}  // namespace

boolean32 rpc__cn_conn_admit(rpc_peer_p_t host, rpc_cn_assoc_p_t *displaced, boolean32 *full) {
  *displaced = nullptr;
  *full = FALSE;
  if (!rpc__peer_take(host, rpc_e_peer_connection)) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("CN: the host holds its most connections: the new one goes\n"));
    return FALSE;
  }
  const unsigned32 max = rpc_g_cn_max_server_connections;
  bool room = rpc_g_cn_server_connections - conns.ending < max;
  // A connection whose host is not known (its peer gone already) counts on
  // none: it takes only room there is.
  if (!room && host && conns.ending < max) {
    *displaced = ToGiveUp(host);
    room = *displaced != nullptr;
  }
  if (!room) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                   ("CN: %u server connections open, none idle to give way\n",
                    rpc_g_cn_server_connections));
    rpc__peer_give(host, rpc_e_peer_connection);
    *full = TRUE;
    return FALSE;
  }
  rpc_g_cn_server_connections++;
  // Its handshake has shown the host is there (its calls queue as such).
  rpc__peer_show(host);
  return TRUE;
}

void rpc__cn_conn_listed(rpc_cn_assoc_p_t assoc, rpc_cn_assoc_p_t displaced) {
  assoc->conn_flags = (assoc->conn_flags | RPC_C_CN_ASSOC_COUNTED) & ~static_cast<unsigned32>(RPC_C_CN_ASSOC_CALLED);
  assoc->idle_since_ms = rpc__cn_source_ms();
  // Its receiver, not yet woken, looks for the bind first.
  assoc->bind_awaited = 1;
  __atomic_store_n(&assoc->bind_looked_ms, RPC_C_CN_NOT_YET, __ATOMIC_RELAXED);
  assoc->bind_came_ms = RPC_C_CN_NOT_YET;
  assoc->conn_older = conns.newest;
  assoc->conn_newer = nullptr;
  if (conns.newest)
    conns.newest->conn_newer = assoc;
  else
    conns.oldest = assoc;
  conns.newest = assoc;
  if (displaced) GiveUp(displaced);
}

void rpc__cn_conn_unused(rpc_peer_p_t host) {
  rpc_g_cn_server_connections--;
  rpc__peer_give(host, rpc_e_peer_connection);
}

void rpc__cn_conn_ended(rpc_cn_assoc_p_t assoc) {
  if (!(assoc->conn_flags & RPC_C_CN_ASSOC_COUNTED)) return;
  if (assoc->conn_older)
    assoc->conn_older->conn_newer = assoc->conn_newer;
  else
    conns.oldest = assoc->conn_newer;
  if (assoc->conn_newer)
    assoc->conn_newer->conn_older = assoc->conn_older;
  else
    conns.newest = assoc->conn_older;
  assoc->conn_older = assoc->conn_newer = nullptr;
  rpc_g_cn_server_connections--;
  if (assoc->conn_flags & RPC_C_CN_ASSOC_GIVEN_UP)
    conns.ending--;
  else
    rpc__peer_give(assoc->peer, rpc_e_peer_connection);
  assoc->conn_flags &= ~static_cast<unsigned32>(RPC_C_CN_ASSOC_COUNTED | RPC_C_CN_ASSOC_GIVEN_UP);
  assoc->bind_awaited = 0;
}

void rpc__cn_conn_call_gone(rpc_cn_assoc_p_t assoc) {
  assoc->conn_flags |= RPC_C_CN_ASSOC_CALLED;
  assoc->idle_since_ms = rpc__cn_source_ms();
}

void rpc__cn_conn_bind_look(rpc_cn_assoc_p_t assoc, boolean32 empty) {
  long long looked = __atomic_load_n(&assoc->bind_looked_ms, __ATOMIC_ACQUIRE);
  if (looked == RPC_C_CN_NOT_YET) {
    looked = rpc__cn_source_ms();
    __atomic_store_n(&assoc->bind_looked_ms, looked, __ATOMIC_RELEASE);
  }
  // The client is waited for, from the first look.
  if (empty && assoc->bind_came_ms == RPC_C_CN_NOT_YET) assoc->bind_came_ms = looked;
}

void rpc__cn_conn_bind_came(rpc_cn_assoc_p_t assoc) {
  if (assoc->bind_came_ms != RPC_C_CN_NOT_YET) assoc->bind_came_ms = rpc__cn_source_ms();
}

void rpc__cn_conn_bound(rpc_cn_assoc_p_t assoc) {
  if (!assoc->bind_awaited) return;
  assoc->bind_awaited = 0;
  const long long now = rpc__cn_source_ms();
  const long long looked = __atomic_load_n(&assoc->bind_looked_ms, __ATOMIC_ACQUIRE);
  const long long came = assoc->bind_came_ms;
  // What the client took, from the first look until the bytes it was
  // waited for came: none when the bind was there at the first look (or a
  // time source set back puts the times out of order).
  long long client_ms = 0;
  if (looked != RPC_C_CN_NOT_YET && came != RPC_C_CN_NOT_YET && came > looked && now >= came) client_ms = came - looked;
  assoc->idle_since_ms = now - client_ms;
}

boolean32 rpc__cn_conn_given_up(rpc_cn_assoc_p_t assoc) {
  return (assoc->conn_flags & RPC_C_CN_ASSOC_GIVEN_UP) != 0;
}

void rpc__cn_conn_farewell(rpc_cn_assoc_p_t assoc) {
  if (!(assoc->conn_flags & RPC_C_CN_ASSOC_GIVEN_UP) || assoc->conn_state != RPC_C_CN_OPEN) return;
  // The cancel that woke the receiver to end the connection may still be
  // pending (the receiver found the connection given up before it read):
  // the send would see it first and send nothing.
  const int was = dce_pthread_setcancel(DCE_CANCEL_OFF);
  rpc__cn_assoc_post_event(assoc, RPC_C_ASSOC_SHUTDOWN_REQ, nullptr);
  dce_pthread_setcancel(was);
}

unsigned32 rpc__cn_conn_ending(void) { return conns.ending; }

unsigned32 rpc__cn_conn_unlooked(void) {
  unsigned32 n = 0;
  for (rpc_cn_assoc_p_t a = conns.oldest; a; a = a->conn_newer)
    n += a->bind_awaited && __atomic_load_n(&a->bind_looked_ms, __ATOMIC_ACQUIRE) == RPC_C_CN_NOT_YET ? 1 : 0;
  return n;
}
