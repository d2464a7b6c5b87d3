// The end of a connection server's waits on its peers: all of them when it
// stops listening, or one call's that the pools gave up. The server groups'
// associations are looked over, and each one that waits on its peer (or
// whose call was given up) is ended as a failed connection is (its
// receiver, cancelled, ends it and the call on it).
#include "rpc/cn/cnstop.h"

#include "rpc/cn/cngrp.h"
#include "rpc/cn/cnnet.h"
#include "rpc/cn/cnpkt.h"
#include "rpc/comcthd.h"
#include "rpc/cominit.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmutex.h"

namespace {

unsigned Low32(const void *p) { return rpc__cn_trace_addr(p); }

// Whether a thread of the association waits on its peer, or its request
// does (global mutex held).
bool WaitsOnPeer(rpc_cn_assoc_p_t assoc) {
  return (assoc->conn_flags & (RPC_C_CN_ASSOC_SEND_WAIT | RPC_C_CN_ASSOC_ADMIT_WAIT)) ||
         rpc__cn_assoc_request_arriving(assoc);
}

// The u.server.given_up of a call: marked by the pools, then ended.
constexpr unsigned32 kGivenUp = 1;
constexpr unsigned32 kEnded = 2;

// Whether the association's call was given up, still waits on its peer,
// and its connection was not yet ended for it (global mutex held). A call
// whose request came whole meanwhile runs its manager and keeps its answer:
// the pools took the give-up back and no longer say it (asking them makes
// it stand, so ask last).
bool GivenUp(rpc_cn_assoc_p_t assoc) {
  rpc_cn_call_rep_p_t c = assoc->call;
  return c && (c->common.flags & RPC_C_CALL_IS_SERVER) &&
         __atomic_load_n(&c->u.server.given_up, __ATOMIC_ACQUIRE) == kGivenUp && WaitsOnPeer(assoc) &&
         rpc__cthread_given_up(&c->common);
}

// Ends every open server connection `ends` picks (global mutex held). A
// connection that waits on its peer is in a server group: it is bound (its
// request names a context), and it leaves the group only as its connection
// ends. Only the receiver is told: the lists stay as they are until it
// takes the global mutex.
template <typename Pick>
void EndConnections(Pick ends, const char *why) {
  const rpc_cn_assoc_grp_tbl_t &tbl = rpc_g_cn_assoc_grp_tbl;
  for (unsigned32 i = 0; i < tbl.grp_count; i++) {
    rpc_cn_assoc_grp_p_t grp = tbl.assoc_grp_vector[i];
    if (!(grp->flags & RPC_C_CN_ASSOC_GRP_SERVER)) continue;
    for (auto *assoc = static_cast<rpc_cn_assoc_p_t>(grp->assocs.first); assoc;
         assoc = static_cast<rpc_cn_assoc_p_t>(assoc->link.next)) {
      if (assoc->conn_state != RPC_C_CN_OPEN || !ends(assoc)) continue;
      RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                     ("CN: assoc->%x desc->%x %s: the connection waiting on its peer is ended\n", Low32(assoc),
                      assoc->socket, why));
      unsigned32 st;
      rpc__cn_network_close_connect(assoc, &st);
    }
  }
}

// Ends the connections of the calls given up (no lock held): the thread of
// the pools' ender runs it.
void EndGivenUp() {
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  EndConnections(
      [](rpc_cn_assoc_p_t assoc) {
        if (!GivenUp(assoc)) return false;
        __atomic_store_n(&assoc->call->u.server.given_up, kEnded, __ATOMIC_RELAXED);
        return true;
      },
      "a quieter host's call took its call's place");
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
}

// Made as the protocol starts (rpc__cn_give_up_install), before any call.
rpc_cthread_ender_t *ender = nullptr;

}  // namespace

void rpc__cn_end_peer_waits(void) {
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  // Connections waiting for a place are not served any more.
  rpc__cn_network_close_waiting();
  EndConnections(WaitsOnPeer, "the server stops");
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
}

void rpc__cn_give_up_wait(rpc_call_rep_p_t call) {
  auto *c = reinterpret_cast<rpc_cn_call_rep_p_t>(call);
  __atomic_store_n(&c->u.server.given_up, kGivenUp, __ATOMIC_RELEASE);
  rpc__cthread_ender_wake(ender);
}

void rpc__cn_give_up_install(void) {
  if (!ender) ender = rpc__cthread_ender_new(EndGivenUp);
  rpc_g_cthread_give_up_wait[RPC_C_PROTOCOL_ID_NCACN] = rpc__cn_give_up_wait;
}

boolean32 rpc__cn_peer_wait_begin(rpc_cn_assoc_p_t assoc, unsigned32 wait) {
  if (!rpc__cthread_started()) return FALSE;
  assoc->conn_flags |= wait;
  return TRUE;
}

void rpc__cn_peer_wait_end(rpc_cn_assoc_p_t assoc, unsigned32 wait) { assoc->conn_flags &= ~wait; }
