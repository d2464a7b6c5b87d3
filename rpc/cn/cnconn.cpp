// The server's connections in the order they were accepted, their counts,
// and the choice of the one given up when the server is full.
#include "rpc/cn/cnconn.h"

#include "rpc/cn/cngather.h"
#include "rpc/cn/cnnet.h"
#include "rpc/cn/cnpkt.h"
#include "rpc/cn/cnsendq.h"
#include "rpc/compeer.h"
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

// How readily a connection is given up, the lower the sooner; kNever for
// one that is not: its call runs on a call thread or waits in a pool's
// queue for one (it may run a manager), it is already ending, or given up.
constexpr int kNever = 3;
int Readiness(rpc_cn_assoc_p_t assoc) {
  if (assoc->conn_state != RPC_C_CN_OPEN ||
      (assoc->conn_flags & (RPC_C_CN_ASSOC_GIVEN_UP | RPC_C_CN_ASSOC_RCVR_CLOSING)))
    return kNever;
  rpc_cn_call_rep_p_t call = assoc->call;
  // Idle, not bound yet or between calls; one whose peer has not taken an
  // answer queued for it after these.
  if (!call && assoc->active_calls == 0) return rpc__cn_sendq_bytes(assoc) > 0 ? 1 : 0;
  // A request the receiver still gathers: no call thread has it.
  if (call && (call->progress_flags & RPC_C_CALL_GATHERING)) return 2;
  return kNever;
}

// The connection to give up for a newcomer whose host holds `mine` with
// it: of the hosts holding more, the one holding the most that has one to
// give, and of its connections the readiest, the oldest among equals.
rpc_cn_assoc_p_t ToGiveUp(unsigned32 mine) {
  rpc_cn_assoc_p_t chosen = nullptr;
  unsigned32 chosen_holds = 0;
  int chosen_readiness = kNever;
  for (rpc_cn_assoc_p_t a = conns.oldest; a; a = a->conn_newer) {
    const int readiness = Readiness(a);
    if (readiness == kNever) continue;
    const unsigned32 holds = rpc__peer_count(a->peer, rpc_e_peer_connection);
    if (holds <= mine) continue;
    if (!chosen || holds > chosen_holds || (holds == chosen_holds && readiness < chosen_readiness)) {
      chosen = a;
      chosen_holds = holds;
      chosen_readiness = readiness;
    }
  }
  return chosen;
}

void GiveUp(rpc_cn_assoc_p_t assoc) {
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                 ("CN: assoc->%x desc->%x the server is full: given up for a host holding fewer\n",
                  Low32(assoc), assoc->socket));
  assoc->conn_flags |= RPC_C_CN_ASSOC_GIVEN_UP;
  conns.ending++;
  rpc__peer_give(assoc->peer, rpc_e_peer_connection);
  unsigned32 st;
  rpc__cn_network_close_connect(assoc, &st);
}

}  // namespace

boolean32 rpc__cn_conn_admit(rpc_peer_p_t host) {
  if (!rpc__peer_take(host, rpc_e_peer_connection)) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("CN: the host holds its most connections: the new one goes\n"));
    return FALSE;
  }
  const unsigned32 max = rpc_g_cn_max_server_connections;
  bool room = rpc_g_cn_server_connections - conns.ending < max;
  // A connection whose host is not known (its peer gone already) counts on
  // none: it takes only room there is, or any host would give up to it.
  if (!room && host && conns.ending < max) {
    if (rpc_cn_assoc_p_t assoc = ToGiveUp(rpc__peer_count(host, rpc_e_peer_connection))) {
      GiveUp(assoc);
      room = true;
    }
  }
  if (!room) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                   ("CN: %u server connections open, none to give up: the new one is closed\n",
                    rpc_g_cn_server_connections));
    rpc__peer_give(host, rpc_e_peer_connection);
    return FALSE;
  }
  rpc_g_cn_server_connections++;
  return TRUE;
}

void rpc__cn_conn_listed(rpc_cn_assoc_p_t assoc) {
  assoc->conn_flags |= RPC_C_CN_ASSOC_COUNTED;
  assoc->conn_older = conns.newest;
  assoc->conn_newer = nullptr;
  if (conns.newest)
    conns.newest->conn_newer = assoc;
  else
    conns.oldest = assoc;
  conns.newest = assoc;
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
}

boolean32 rpc__cn_conn_given_up(rpc_cn_assoc_p_t assoc) {
  return (assoc->conn_flags & RPC_C_CN_ASSOC_GIVEN_UP) != 0;
}

void rpc__cn_conn_farewell(rpc_cn_assoc_p_t assoc) {
  if (!(assoc->conn_flags & RPC_C_CN_ASSOC_GIVEN_UP) || assoc->conn_state != RPC_C_CN_OPEN) return;
  rpc__cn_assoc_post_event(assoc, RPC_C_ASSOC_SHUTDOWN_REQ, nullptr);
}

unsigned32 rpc__cn_conn_ending(void) { return conns.ending; }
