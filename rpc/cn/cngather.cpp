// The hand-over of a connection server's new calls to call threads, at
// once or once their request is gathered, and the count of requests
// arriving on their client's host.
#include "rpc/cn/cngather.h"

#include <poll.h>

#include "rpc/cn/cncall.h"
#include "rpc/cn/cnnet.h"
#include "rpc/cn/cnpkt.h"
#include "rpc/cn/cnstop.h"
#include "rpc/combind.h"
#include "rpc/comcthd.h"
#include "rpc/cominit.h"
#include "rpc/compeer.h"
#include "rpc/exc_handling.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmutex.h"
#include "rpc/win32/winsock.h"

namespace {

unsigned Low32(const void *p) { return rpc__cn_trace_addr(p); }

// How often a receiver held back by its host looks for room again (real
// time), and whether its peer has gone.
constexpr int kAdmitSliceMs = 100;

// The call to a call thread: as a call still waiting on its peer while its
// request has not come whole (it takes the pools' share for such calls
// then). rpc_s_ok, or the status with which to reject it.
unsigned32 HandOver(rpc_cn_call_rep_p_t c) {
  const bool whole = (c->progress_flags & RPC_C_CALL_LAST_FRAG_QUEUED) || c->call_status != rpc_s_ok;
  c->progress_flags &= ~static_cast<unsigned32>(RPC_C_CALL_GATHERING);
  if (!whole) {
    RPC_MUTEX_LOCK(c->common.m);
    c->common.cthread_flags |= RPC_C_CALL_UNREADY;
    RPC_MUTEX_UNLOCK(c->common.m);
  }
  unsigned32 st;
  rpc_g_cn_call_invoke(&c->common, &c->binding->obj, &c->u.server.if_uuid, c->u.server.if_version, c->opnum,
                       rpc__cn_call_executor, c, &st);
  if (st == rpc_s_call_queued) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                   ("CN: call_rep->%x assoc->%x desc->%x call queued\n", Low32(c), Low32(c->assoc),
                    c->assoc ? c->assoc->socket : RPC_SOCKET_INVALID));
    st = rpc_s_ok;
  }
  if (st == rpc_s_ok) RPC_CN_STATS_INCR(calls_rcvd);
  return st;
}

// Whether the peer of a receiver waiting for its host's room has gone.
bool PeerGone(rpc_cn_assoc_p_t assoc) {
  struct pollfd p = {assoc->socket, POLLRDHUP, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLERR | POLLHUP | POLLNVAL));
}

}  // namespace

unsigned32 rpc__cn_gather_admit(rpc_cn_assoc_p_t assoc) {
  if (rpc__peer_take(assoc->peer, rpc_e_peer_arriving)) return rpc_s_ok;
  // A server that does not listen lets nothing wait on a peer: its request
  // could not run anyway.
  if (!rpc__cn_peer_wait_begin(assoc, RPC_C_CN_ASSOC_ADMIT_WAIT)) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                   ("CN: assoc->%x desc->%x host has its most requests arriving and the server does not listen: "
                    "connection ended\n",
                    Low32(assoc), assoc->socket));
    return rpc_s_connection_closed;
  }
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                 ("CN: assoc->%x desc->%x host has its most requests arriving: not read until one is whole\n",
                  Low32(assoc), assoc->socket));
  // Whoever a held-back wake-up is for may be what makes room.
  rpc__cthread_wake_deferred();
  rpc__cn_assoc_send_held_frag_signal();
  const long long until = rpc__cn_now_ms() + rpc_g_cn_request_timeout_ms;
  bool taken = false;
  bool ended = false;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  while (!taken && !ended) {
    const long long left = until - rpc__cn_now_ms();
    if (left <= 0) break;
    // Waits only for the slice or a cancel (its connection is being
    // closed): poll passes over a negative descriptor.
    volatile bool cancelled = false;
    TRY
      (void)rpc__cn_socket_wait(RPC_SOCKET_INVALID, POLLIN, left < kAdmitSliceMs ? static_cast<int>(left) : kAdmitSliceMs);
    CATCH(exc_e_cancel)
      cancelled = true;
    ENDTRY
    taken = rpc__peer_take(assoc->peer, rpc_e_peer_arriving) != 0;
    ended = cancelled || (!taken && PeerGone(assoc));
  }
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc__cn_peer_wait_end(assoc, RPC_C_CN_ASSOC_ADMIT_WAIT);
  if (taken && (ended || assoc->status != rpc_s_ok || assoc->local_status != rpc_s_ok)) {
    rpc__peer_give(assoc->peer, rpc_e_peer_arriving);
    taken = false;
  }
  if (!taken)
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                   ("CN: assoc->%x desc->%x no room for the request in time, or the connection ends\n",
                    Low32(assoc), assoc->socket));
  return taken ? rpc_s_ok : rpc_s_connection_closed;
}

void rpc__cn_gather_admitted_unused(rpc_cn_assoc_p_t assoc) { rpc__peer_give(assoc->peer, rpc_e_peer_arriving); }

unsigned32 rpc__cn_gather_start(rpc_cn_call_rep_p_t c) {
  // While the server does not listen a request is not gathered (it would
  // wait on its peer for nothing): handed over at once, it is refused at
  // its first fragment, as every call is then.
  if ((c->progress_flags & RPC_C_CALL_LAST_FRAG_QUEUED) || !rpc__cthread_started()) return HandOver(c);
  c->progress_flags |= RPC_C_CALL_GATHERING;
  return rpc_s_ok;
}

unsigned32 rpc__cn_gather_fragment(rpc_cn_call_rep_p_t c) {
  const bool done = (c->progress_flags & RPC_C_CALL_LAST_FRAG_QUEUED) || c->call_status != rpc_s_ok;
  if (done && (c->progress_flags & RPC_C_CALL_ARRIVING)) {
    c->progress_flags &= ~static_cast<unsigned32>(RPC_C_CALL_ARRIVING);
    rpc__peer_give(c->common.peer, rpc_e_peer_arriving);
  }
  if (!(c->progress_flags & RPC_C_CALL_GATHERING)) return rpc_s_ok;
  // A request that large takes a call thread now, while the receiver can
  // still read on: at the queue's limit the receiver would stop reading
  // until a thread, woken only then, took half of it.
  if (done || !c->assoc || c->assoc->queued_bytes >= rpc_g_cn_max_queued_bytes / 2) return HandOver(c);
  return rpc_s_ok;
}

boolean32 rpc__cn_gather_withdraw(rpc_cn_call_rep_p_t c) {
  if (!(c->progress_flags & RPC_C_CALL_GATHERING)) return FALSE;
  c->progress_flags &= ~static_cast<unsigned32>(RPC_C_CALL_GATHERING);
  return TRUE;
}

void rpc__cn_gather_call_freed(rpc_cn_call_rep_p_t c) {
  if (c->progress_flags & RPC_C_CALL_ARRIVING) rpc__peer_give(c->common.peer, rpc_e_peer_arriving);
  c->progress_flags &= ~static_cast<unsigned32>(RPC_C_CALL_GATHERING | RPC_C_CALL_ARRIVING);
}
