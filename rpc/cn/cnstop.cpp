// The end of a connection server's waits on its peers when it stops
// listening: the server groups' associations are looked over, and each one
// that waits on its peer is ended as a failed connection is (its receiver,
// cancelled, ends it and the call on it).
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

}  // namespace

void rpc__cn_end_peer_waits(void) {
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  // A connection that waits on its peer is in a server group: it is bound
  // (its request names a context), and it leaves the group only as its
  // connection ends.
  const rpc_cn_assoc_grp_tbl_t &tbl = rpc_g_cn_assoc_grp_tbl;
  for (unsigned32 i = 0; i < tbl.grp_count; i++) {
    rpc_cn_assoc_grp_p_t grp = tbl.assoc_grp_vector[i];
    if (!(grp->flags & RPC_C_CN_ASSOC_GRP_SERVER)) continue;
    for (auto *assoc = static_cast<rpc_cn_assoc_p_t>(grp->assocs.first); assoc;
         assoc = static_cast<rpc_cn_assoc_p_t>(assoc->link.next)) {
      if (assoc->conn_state != RPC_C_CN_OPEN || !WaitsOnPeer(assoc)) continue;
      RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                     ("CN: assoc->%x desc->%x the server stops: the connection waiting on its peer is ended\n",
                      Low32(assoc), assoc->socket));
      // Only the receiver is told: the lists stay as they are until it
      // takes the global mutex.
      unsigned32 st;
      rpc__cn_network_close_connect(assoc, &st);
    }
  }
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
}

boolean32 rpc__cn_peer_wait_begin(rpc_cn_assoc_p_t assoc, unsigned32 wait) {
  if (!rpc__cthread_started() || (assoc->conn_flags & RPC_C_CN_ASSOC_GIVEN_UP)) return FALSE;
  assoc->conn_flags |= wait;
  return TRUE;
}

void rpc__cn_peer_wait_end(rpc_cn_assoc_p_t assoc, unsigned32 wait) { assoc->conn_flags &= ~wait; }
