/* Who-are-you questions of a datagram server: which calls need one, the
 * per-host count of those out, the hand-over to the aside threads and the
 * end of every question at the server's stop. Asking is
 * rpc__dg_sct_way_validate's (dgscall.cpp); the aside thread's routine,
 * rpc__dg_execute_question, is the executor's (dgexec.cpp). */
#include "rpc/dg/dgquestion.h"

#include <string.h>

#include "rpc/comcthd.h"
#include "rpc/comif.h"
#include "rpc/cominit.h"
#include "rpc/compeer.h"
#include "rpc/dg/dgccall.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcsts.h"

namespace {

bool nil_uuid(const uuid_t &u) {
  static const uuid_t nil{};
  return memcmp(&u, &nil, sizeof u) == 0;
}

/* Would the executor run the request, as far as the listener can tell
 * (steps it takes before it asks)? It rejects a request naming an
 * authentication module (none is here), an interface not served, and an
 * operation beyond the interface's. For the nil object (the usual) the
 * manager type is the nil type, which must have a manager; another
 * object's type may need the application's inquiry routine, which the
 * listener does not call: any manager type serves then. */
bool runnable(rpc_dg_pkt_hdr_p_t hdrp) {
  if (hdrp->auth_proto != 0) return false;
  static const uuid_t nil_type{};
  unsigned16 ihint = RPC_C_INVALID_IHINT;
  rpc_if_rep_p_t ifspec = nullptr;
  pointer_t sepv = nullptr, mepv = nullptr;
  unsigned32 st;
  rpc__if_lookup(&hdrp->if_id, hdrp->if_vers, &nil_type, &ihint, &ifspec, &sepv,
                 nil_uuid(hdrp->object) ? &mepv : nullptr, &st);
  return st == rpc_s_ok && ifspec && hdrp->opnum < ifspec->opcnt;
}

/* A who-are-you call in progress (global mutex held) fails now. */
void end_question(rpc_dg_ccall_p_t ccall, pointer_t) {
  RPC_DG_CALL_LOCK(&ccall->c);
  const rpc_dg_binding_client_p_t h = ccall->h;
  if (h && (h->flags & RPC_C_DG_BH_IS_WAY_BINDING)) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                   ("(rpc__dg_questions_end) the server stops; question given up [%s]\n",
                    rpc__dg_act_seq_string(&ccall->c.xq.hdr)));
    rpc__dg_ccall_give_up(ccall, rpc_s_not_listening);
  }
  RPC_DG_CALL_UNLOCK(&ccall->c);
}

}  // namespace

boolean32 rpc__dg_question_needed(rpc_dg_scall_p_t scall, rpc_dg_sct_elt_p_t scte, rpc_dg_pkt_hdr_p_t hdrp) {
  if (hdrp->flags & (RPC_C_DG_PF_MAYBE | RPC_C_DG_PF_IDEMPOTENT)) return false;
  if (scte && (scte->flags & RPC_C_DG_SCTE_VALIDATED) && !(scall && (scall->flags & RPC_C_DG_SCALL_CLIENT_NEEDS_WAY)))
    return false;
  return runnable(hdrp);
}

boolean32 rpc__dg_question_room(rpc_dg_recvq_elt_p_t rqe) {
  if (!rpc__peer_addr_full(&rqe->from.a, rpc_e_peer_question)) return true;
  if (!rpc__dg_question_needed(nullptr, nullptr, rqe->hdrp)) return true;
  RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                 ("(rpc__dg_question_room) the host has all its questions out; Dropped [%s]\n",
                  rpc__dg_act_seq_string(rqe->hdrp)));
  return false;
}

namespace {

/* Counts the call's question on its host (not counted yet); false when the
 * host has all its questions out. */
bool count_question(rpc_dg_scall_p_t scall) {
  rpc_dg_call_p_t c = &scall->c;
  if (scall->question_peer) return true;
  if (!rpc__peer_take(c->c.peer, rpc_e_peer_question)) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                   ("(rpc__dg_question) the host has all its questions out; Dropped [%s]\n",
                    rpc__dg_act_seq_string(&c->xq.hdr)));
    return false;
  }
  scall->question_peer = rpc__peer_reference(c->c.peer);
  return true;
}

}  // namespace

boolean32 rpc__dg_question_take(rpc_dg_scall_p_t scall, rpc_dg_sct_elt_p_t scte, rpc_dg_pkt_hdr_p_t hdrp) {
  return !scte || !rpc__dg_question_needed(scall, scte, hdrp) || count_question(scall);
}

void rpc__dg_question_ask_aside(rpc_dg_scall_p_t scall, unsigned32 *status) {
  rpc_dg_call_p_t c = &scall->c;
  if (!count_question(scall)) {
    *status = rpc_s_cthread_not_found;
    return;
  }
  scall->flags |= RPC_C_DG_SCALL_ASKING;
  rpc__cthread_invoke_aside(&c->c, rpc__dg_execute_question, scall, FALSE, status);
  if (*status == rpc_s_call_queued) *status = rpc_s_ok;
  /* Refused, the count stays for the caller to give back as it backs the
   * call out, or to keep while the call waits parked. */
  if (*status != rpc_s_ok) scall->flags &= ~RPC_C_DG_SCALL_ASKING;
}

void rpc__dg_question_done(rpc_dg_scall_p_t scall) {
  if (!scall->question_peer) return;
  rpc__peer_give(scall->question_peer, rpc_e_peer_question);
  rpc__peer_release(&scall->question_peer);
}

void rpc__dg_questions_end(void) {
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc__dg_ccallt_each(end_question, nullptr);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
}
