// The server's connections in the order they were accepted, their counts,
// and the choice of the idle one that gives way when the server is full
// (rpc/compeer.h says who gives way).
#include "rpc/cn/cnconn.h"

#include <sys/ioctl.h>

#include "rpc/cn/cngrp.h"
#include "rpc/cn/cnnet.h"
#include "rpc/cn/cnpkt.h"
#include "rpc/cn/cnsendq.h"
#include "rpc/compeer.h"
#include "rpc/exc_handling.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmem.h"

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
  static rpc_kept_t<rpc_peer_ranking_t> ranking;
  return *ranking;
}

// Whether a connection carries a call or an answer (see rpc/cn/cnconn.h),
// whatever its receiver holds; if not, since when it has carried nothing
// (in *since_ms).
bool Carries(rpc_cn_assoc_p_t assoc, long long *since_ms) {
  constexpr unsigned32 kBusy = RPC_C_CN_ASSOC_SEND_WAIT | RPC_C_CN_ASSOC_ADMIT_WAIT;
  if ((assoc->conn_flags & kBusy) || assoc->call || assoc->active_calls) return true;
  long long kept_up_ms = 0;
  if (rpc__cn_sendq_taken(assoc, &kept_up_ms)) return true;
  *since_ms = kept_up_ms > assoc->idle_since_ms ? kept_up_ms : assoc->idle_since_ms;
  return false;
}

// Whether a connection carries nothing, as far as its association tells,
// and if so since when (in *since_ms); see rpc/cn/cnconn.h. A connection
// already ending, or given up, carries its end; one whose receiver has not
// yet looked for its bind carries what its client may have sent. What its
// receiver and its socket hold is looked at last (Unread), for the
// connections idle long enough to give way.
bool Idle(rpc_cn_assoc_p_t assoc, long long *since_ms) {
  constexpr unsigned32 kEnding = RPC_C_CN_ASSOC_GIVEN_UP | RPC_C_CN_ASSOC_RCVR_CLOSING;
  if (assoc->conn_state != RPC_C_CN_OPEN || (assoc->conn_flags & kEnding) || Carries(assoc, since_ms)) return false;
  if (!assoc->bind_awaited) return true;
  *since_ms = __atomic_load_n(&assoc->bind_looked_ms, __ATOMIC_ACQUIRE);
  return *since_ms != RPC_C_CN_NOT_YET;
}

// Whether bytes of the client wait in the connection's socket.
bool SocketHolds(rpc_cn_assoc_p_t assoc) {
  int pending = 0;
  return ioctl(assoc->socket, FIONREAD, &pending) == 0 && pending > 0;
}

// Whether bytes of the client wait on the server: read by the receiver and
// not yet handed on (a request not yet a call), or still in the socket. A
// connection holding them is not idle, whatever its association says.
bool Unread(rpc_cn_assoc_p_t assoc) {
  return __atomic_load_n(&assoc->rcvr_in_hand, __ATOMIC_ACQUIRE) || SocketHolds(assoc);
}

// Whether the connection is the last one served of a group that holds
// context handles: its end would run its client's contexts down (the
// group ends with its last connection), and the server side of a context
// is the application's state for a client that is still there. Another
// host's connection never takes its place.
bool KeepsContexts(rpc_cn_assoc_p_t assoc) {
  const rpc_cn_assoc_grp_p_t grp = rpc__cn_assoc_grp_from_id(assoc->grp_id);
  if (!grp || grp->ref_count == 0) return false;
  constexpr unsigned32 kEnding = RPC_C_CN_ASSOC_GIVEN_UP | RPC_C_CN_ASSOC_RCVR_CLOSING;
  for (auto *a = static_cast<rpc_cn_assoc_p_t>(grp->assocs.first); a; a = static_cast<rpc_cn_assoc_p_t>(a->link.next))
    if (a != assoc && a->conn_state == RPC_C_CN_OPEN && !(a->conn_flags & kEnding)) return false;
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
// longest; the oldest among equals. With `own_from` (not RPC_C_CN_NOT_YET),
// only a connection of `host` itself in the group `own_group` that has been
// idle since a call that ended at or after own_from, whatever its minimum.
// Null when none gives way, or when the choice has no memory to be made in.
rpc_cn_assoc_p_t ToGiveUp(rpc_peer_p_t host, unsigned32 own_group, long long own_from) {
  const bool own_only = own_from != RPC_C_CN_NOT_YET;
  const long long now = rpc__clock_ran_ms();
  rpc_peer_ranking_t &ranking = Ranking();
  if (!ranking.reserve(rpc_g_cn_server_connections, rpc_g_cn_server_connections)) return nullptr;
  ranking.clear(rpc_c_peer_rank_taker_unweighed);
  unsigned32 order = 0;
  for (rpc_cn_assoc_p_t a = conns.oldest; a; a = a->conn_newer, order++) {
    long long since = 0;
    if ((own_only && (a->peer != host || a->grp_id.all != own_group)) || !Idle(a, &since)) continue;
    // A time source set back (the system's clock) makes a connection idle
    // from now, not from a time to come.
    if (since > now) {
      since = a->idle_since_ms = now;
      if (a->bind_awaited) __atomic_store_n(&a->bind_looked_ms, now, __ATOMIC_RELEASE);
    }
    const bool gives = own_only ? (a->conn_flags & RPC_C_CN_ASSOC_CALLED) && since >= own_from
                                : now - since >= MinIdleMs(a);
    if (!gives || Unread(a) || KeepsContexts(a)) continue;
    const long long idle = now - since;
    ranking.hold(a->peer, 1);
    ranking.add(a->peer, idle > 0xffffffffll ? 0xffffffffu : static_cast<unsigned32>(idle), a, 1, order);
  }
  ranking.rank();
  const int pick = ranking.choose(host, 0, 1);
  return pick < 0 ? nullptr : static_cast<rpc_cn_assoc_p_t>(ranking.item(pick));
}

// Wakes the receiver's wait for bytes to look at its connection again.
void Nudge(rpc_cn_assoc_p_t assoc) {
  __atomic_store_n(&assoc->rcvr_nudge, 1u, __ATOMIC_RELEASE);
  dce_pthread_wake_np(assoc->rcvr_thread);
}

// The connection leaves the counts at once; its receiver, nudged out of
// its wait (a cancel could cut short the dispatch of a request it read
// just now), asks the client to shut down and serves it on until it ends
// (rpc__cn_conn_linger).
void GiveUp(rpc_cn_assoc_p_t assoc) {
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                 ("CN: assoc->%x desc->%x the server is full: an idle connection gives way to a new one\n",
                  Low32(assoc), assoc->socket));
  assoc->conn_flags |= RPC_C_CN_ASSOC_GIVEN_UP;
  assoc->told_ms = rpc__cn_now_ms();
  conns.ending++;
  rpc__peer_give(assoc->peer, rpc_e_peer_connection);
  Nudge(assoc);
}

// How often the receiver of a connection given up looks again whether it
// still carries a call or an answer, once its client has had its time.
constexpr long long kLingerSliceMs = 250;

}  // namespace

namespace {

// rpc__cn_conn_admit, or with `own_from` (not RPC_C_CN_NOT_YET)
// rpc__cn_conn_admit_own.
boolean32 Admit(rpc_peer_p_t host, rpc_cn_assoc_p_t *displaced, boolean32 *full, unsigned32 own_group,
                long long own_from) {
  const bool own_only = own_from != RPC_C_CN_NOT_YET;
  *displaced = nullptr;
  *full = FALSE;
  if (!rpc__peer_take(host, rpc_e_peer_connection)) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("CN: the host holds its most connections: the new one goes\n"));
    return FALSE;
  }
  const unsigned32 max = rpc_g_cn_max_server_connections;
  bool room = !own_only && rpc_g_cn_server_connections - conns.ending < max;
  // A connection whose host is not known (its peer gone already) counts on
  // none: it takes only room there is.
  if (!room && host && conns.ending < max) {
    *displaced = ToGiveUp(host, own_group, own_from);
    room = *displaced != nullptr;
  }
  if (!room) {
    if (!own_only)
      RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                     ("CN: %u server connections open, none idle to give way\n", rpc_g_cn_server_connections));
    rpc__peer_give(host, rpc_e_peer_connection);
    *full = TRUE;
    return FALSE;
  }
  rpc_g_cn_server_connections++;
  // Its handshake has shown the host is there (its calls queue as such).
  rpc__peer_show(host);
  return TRUE;
}

}  // namespace

boolean32 rpc__cn_conn_admit(rpc_peer_p_t host, rpc_cn_assoc_p_t *displaced, boolean32 *full) {
  return Admit(host, displaced, full, 0, RPC_C_CN_NOT_YET);
}

boolean32 rpc__cn_conn_admit_own(rpc_peer_p_t host, unsigned32 group, long long came_ms,
                                 rpc_cn_assoc_p_t *displaced) {
  *displaced = nullptr;
  if (group == 0) return FALSE;
  boolean32 full = FALSE;
  return Admit(host, displaced, &full, group, came_ms);
}

void rpc__cn_conn_listed(rpc_cn_assoc_p_t assoc, rpc_cn_assoc_p_t displaced) {
  assoc->conn_flags = (assoc->conn_flags | RPC_C_CN_ASSOC_COUNTED) &
                      ~static_cast<unsigned32>(RPC_C_CN_ASSOC_CALLED | RPC_C_CN_ASSOC_FAREWELL_SENT |
                                               RPC_C_CN_ASSOC_LAST_LOOK);
  __atomic_store_n(&assoc->rcvr_nudge, 0u, __ATOMIC_RELAXED);
  assoc->idle_since_ms = rpc__clock_ran_ms();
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
  assoc->conn_flags &= ~static_cast<unsigned32>(RPC_C_CN_ASSOC_COUNTED | RPC_C_CN_ASSOC_GIVEN_UP |
                                                RPC_C_CN_ASSOC_FAREWELL_SENT | RPC_C_CN_ASSOC_LAST_LOOK);
  __atomic_store_n(&assoc->rcvr_nudge, 0u, __ATOMIC_RELAXED);
  assoc->bind_awaited = 0;
}

void rpc__cn_conn_call_gone(rpc_cn_assoc_p_t assoc) {
  assoc->conn_flags |= RPC_C_CN_ASSOC_CALLED;
  assoc->idle_since_ms = rpc__clock_ran_ms();
  if (assoc->conn_flags & RPC_C_CN_ASSOC_GIVEN_UP) Nudge(assoc);
}

void rpc__cn_conn_bind_look(rpc_cn_assoc_p_t assoc, boolean32 empty) {
  long long looked = __atomic_load_n(&assoc->bind_looked_ms, __ATOMIC_ACQUIRE);
  if (looked == RPC_C_CN_NOT_YET) {
    looked = rpc__clock_ran_ms();
    __atomic_store_n(&assoc->bind_looked_ms, looked, __ATOMIC_RELEASE);
  }
  // The client is waited for, from the first look.
  if (empty && assoc->bind_came_ms == RPC_C_CN_NOT_YET) assoc->bind_came_ms = looked;
}

void rpc__cn_conn_bind_came(rpc_cn_assoc_p_t assoc) {
  if (assoc->bind_came_ms != RPC_C_CN_NOT_YET) assoc->bind_came_ms = rpc__clock_ran_ms();
}

void rpc__cn_conn_bound(rpc_cn_assoc_p_t assoc) {
  if (!assoc->bind_awaited) return;
  assoc->bind_awaited = 0;
  const long long now = rpc__clock_ran_ms();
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
  // A connection its group's reclaimer asked to shut down already is not
  // asked again.
  if (!(assoc->conn_flags & RPC_C_CN_ASSOC_GIVEN_UP) || (assoc->conn_flags & RPC_C_CN_ASSOC_FAREWELL_SENT) ||
      assoc->conn_state != RPC_C_CN_OPEN || assoc->shutdown_attempts > 0)
    return;
  // Only a bound association sends the packet; one not bound yet is asked
  // once its bind is answered.
  const unsigned state = assoc->state.cur_state;
  if (state == RPC_C_SERVER_ASSOC_CLOSED || state == RPC_C_SERVER_ASSOC_REQUESTED) return;
  assoc->conn_flags |= RPC_C_CN_ASSOC_FAREWELL_SENT;
  // A cancel that woke the receiver to end the connection may still be
  // pending (the receiver found the connection given up before it read):
  // the send would see it first and send nothing.
  const int was = dce_pthread_setcancel(DCE_CANCEL_OFF);
  rpc__cn_assoc_post_event(assoc, RPC_C_ASSOC_SHUTDOWN_REQ, nullptr);
  dce_pthread_setcancel(was);
  // Its client has the minimum from now to hear it: a client told only
  // once it bound late (a connection given up before its bind) may still
  // be sending the request it made at once on the bind's answer.
  assoc->told_ms = rpc__cn_now_ms();
}

boolean32 rpc__cn_conn_linger(rpc_cn_assoc_p_t assoc, long long now_ms, long long *look_again_ms) {
  __atomic_store_n(&assoc->rcvr_nudge, 0u, __ATOMIC_RELAXED);
  rpc__cn_conn_farewell(assoc);
  long long since = 0;
  if (Carries(assoc, &since)) {
    // A call nudges the receiver as it lets the connection go; an answer
    // taken to its end, or a client stalled in taking it, tells nobody.
    *look_again_ms = assoc->call ? 0 : now_ms + kLingerSliceMs;
    return FALSE;
  }
  // The last connection of a group holding contexts stays while its client
  // keeps it (the client keeps such a connection when asked to shut down).
  if (KeepsContexts(assoc)) {
    *look_again_ms = now_ms + kLingerSliceMs;
    return FALSE;
  }
  const long long bound = assoc->told_ms + static_cast<long long>(rpc_g_cn_min_idle_ms);
  if (now_ms - bound < 0) {
    *look_again_ms = bound;
    return FALSE;
  }
  // Past the bound, what its client sent by now is read (without a wait),
  // once: a request it sent before it heard is served; part of a fragment,
  // or bytes that make no call, end the connection with the rest.
  if (!(assoc->conn_flags & RPC_C_CN_ASSOC_LAST_LOOK)) {
    assoc->conn_flags |= RPC_C_CN_ASSOC_LAST_LOOK;
    if (SocketHolds(assoc)) {
      *look_again_ms = now_ms;
      return FALSE;
    }
  }
  return TRUE;
}

unsigned32 rpc__cn_conn_ending(void) { return conns.ending; }

unsigned32 rpc__cn_conn_unlooked(void) {
  unsigned32 n = 0;
  for (rpc_cn_assoc_p_t a = conns.oldest; a; a = a->conn_newer)
    n += a->bind_awaited && __atomic_load_n(&a->bind_looked_ms, __ATOMIC_ACQUIRE) == RPC_C_CN_NOT_YET ? 1 : 0;
  return n;
}

unsigned32 rpc__cn_conn_unread(void) {
  unsigned32 n = 0;
  for (rpc_cn_assoc_p_t a = conns.oldest; a; a = a->conn_newer)
    n += a->conn_state == RPC_C_CN_OPEN && Unread(a) ? 1 : 0;
  return n;
}
