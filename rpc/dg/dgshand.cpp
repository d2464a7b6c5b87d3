/* The handlers of the packets a client sends to a server call: requests,
 * classified by the activity's high sequence; pings; acks; quits (orphan
 * requests and cancels); facks of a response. All run on the listener
 * thread under the global runtime mutex. */
#include <string.h>

#include "rpc/comcthd.h"
#include "rpc/comif.h"
#include "rpc/compeer.h"
#include "rpc/cominit.h"
#include "rpc/dg/dgccall.h"
#include "rpc/dg/dgpool.h"
#include "rpc/dg/dgquestion.h"
#include "rpc/dg/dgscall.h"
#include "rpc/dg/dgwait.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcsts.h"

namespace {

/* What a request is to its activity. */
enum Action { kDrop, kAdd, kOrphan, kNewCall, kPing, kReject };

/* The most cancels one quit posts: a forged cancel id must not post four
 * billion under the global mutex; the client's resends catch up. */
constexpr unsigned32 kMaxCancelsPerQuit = 4;

/* The convc interface, whose calls a client's liveness thread makes. */
const uuid_t kConvcIfUuid = {0x4a967f14, 0x3000, 0x0000, 0x0d, 0x00, {0x01, 0x28, 0x82, 0x00, 0x00, 0x00}};

bool uuid_same(const uuid_t &a, const uuid_t &b) {
  return memcmp(&a, &b, sizeof a) == 0;
}

/* The reject of a request for an interface nobody registered. */
constexpr unsigned32 kUnknownIfReject = 0x1c010003u;

/* Does any registered interface serve the request's interface and
 * version (for whatever object type)? */
bool interface_served(rpc_dg_pkt_hdr_p_t hdrp) {
  static const uuid_t nil{};
  unsigned16 ihint = RPC_C_INVALID_IHINT;
  rpc_if_rep_p_t ifspec = nullptr;
  pointer_t sepv = nullptr, mepv = nullptr;
  unsigned32 st;
  rpc__if_lookup(&hdrp->if_id, hdrp->if_vers, &nil, &ihint, &ifspec, &sepv, &mepv, &st);
  return st == rpc_s_ok || st == rpc_s_unknown_mgr_type;
}

Action classify(unsigned32 high_seq, unsigned32 state, rpc_dg_recvq_elt_p_t rqe) {
  rpc_dg_pkt_hdr_p_t hdrp = rqe->hdrp;
  unsigned32 s = hdrp->seq;
  bool maybe = (hdrp->flags & RPC_C_DG_PF_MAYBE) != 0;
  /* Half the sequence space away is both above and below in modulo
   * order: no client of the activity can send it. */
  if (s - high_seq == 0x80000000u) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                   ("(do_request_common) Sequence half a cycle away; Dropped [%s]\n", rpc__dg_act_seq_string(hdrp)));
    return kDrop;
  }
  if (s == high_seq) {
    switch (state) {
      case rpc_e_dg_cs_init:
      case rpc_e_dg_cs_recv:
        return kAdd;
      case rpc_e_dg_cs_xmit:
        RPC_DBG_PRINTF(rpc_es_dbg_general, 3,
                       ("(do_request_common) Duplicate pkt [%s]\n", rpc__dg_act_seq_string(hdrp)));
        return kDrop;
      case rpc_e_dg_cs_final:
        return kPing;
      case rpc_e_dg_cs_idle:
        if (hdrp->flags & RPC_C_DG_PF_IDEMPOTENT) return kNewCall;
        if (hdrp->fragnum != 0) return kDrop;
        RPC_DBG_PRINTF(rpc_es_dbg_general, 3,
                       ("(do_request_common) Duplicate non-idempotent call [%s]\n", rpc__dg_act_seq_string(hdrp)));
        return kReject;
      default:
        RPC_DBG_PRINTF(rpc_es_dbg_general, 3,
                       ("(do_request_common) Call already orphaned [%s]\n", rpc__dg_act_seq_string(hdrp)));
        return kDrop;
    }
  }
  if (RPC_DG_SEQ_IS_LT(high_seq, s)) {
    switch (state) {
      case rpc_e_dg_cs_init:
      case rpc_e_dg_cs_xmit:
      case rpc_e_dg_cs_recv:
        RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                       ("(do_request_common) Higher seq pkt killing call, current=%lu state=%s [%s]\n",
                        static_cast<unsigned long>(high_seq), rpc__dg_call_state_name(state),
                        rpc__dg_act_seq_string(hdrp)));
        return kOrphan;
      case rpc_e_dg_cs_final:
      case rpc_e_dg_cs_idle:
        return kNewCall;
      default:
        if (maybe) return kNewCall;
        RPC_DBG_PRINTF(rpc_es_dbg_general, 3,
                       ("(do_request_common) Awaiting Orphan Completion [%s]\n", rpc__dg_act_seq_string(hdrp)));
        return kDrop;
    }
  }
  RPC_DBG_PRINTF(rpc_es_dbg_general, 3,
                 (maybe ? "(do_request_common) Running old maybe, previous=%lu [%s]\n"
                        : "(do_request_common) Old sequence, previous=%lu [%s]\n",
                  static_cast<unsigned long>(high_seq), rpc__dg_act_seq_string(hdrp)));
  return maybe ? kNewCall : kDrop;
}

void release_ccall(rpc_dg_ccall_p_t ccall) {
  rpc_dg_call_p_t c = &ccall->c;
  rpc__dg_call_release(&c);
}

void xmit_hdr_only(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe, unsigned32 ptype) {
  rpc__dg_xmit_hdr_only_pkt(sp->sock, &rqe->from.a, rqe->hdrp, ptype);
}

void ping_common(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe, rpc_dg_scall_p_t scall) {
  rpc_dg_call_p_t c = &scall->c;
  /* A call no thread took yet is offered again as its client asks. */
  rpc__dg_scall_offer_again(scall);
  switch (c->state) {
    case rpc_e_dg_cs_xmit:
    case rpc_e_dg_cs_final:
      if (c->xq.head) {
        RPC_DBG_PRINTF(rpc_es_dbg_general, 3,
                       ("(ping_common) Retransmitting response (xq->head->fragnum=%u) [%s]\n",
                        static_cast<unsigned>(c->xq.head->fragnum), rpc__dg_act_seq_string(rqe->hdrp)));
        rpc__dg_xmitq_restart(c);
      } else {
        RPC_DBG_PRINTF(rpc_es_dbg_general, 3, ("(ping_common) No xmit queue\n"));
      }
      break;
    case rpc_e_dg_cs_recv:
      if (c->rq.all_pkts_recvd)
        xmit_hdr_only(sp, rqe, RPC_C_DG_PT_WORKING);
      else
        rpc__dg_call_xmit_fack(c, rqe, true);
      break;
    case rpc_e_dg_cs_orphan:
      xmit_hdr_only(sp, rqe, RPC_C_DG_PT_WORKING);
      break;
    default:
      xmit_hdr_only(sp, rqe, RPC_C_DG_PT_NOCALL);
      break;
  }
}

void xmit_cancel_quack(rpc_dg_scall_p_t scall, unsigned32 cancel_id, bool accepting) {
  rpc_dg_call_p_t c = &scall->c;
  rpc_dg_pkt_hdr_t hdr = c->xq.hdr;
  hdr.rpc_vers = RPC_C_DG_PROTO_VERS;
  hdr.ptype = RPC_C_DG_PT_QUACK;
  hdr.flags = 0;
  hdr.drep[0] = 0x10;
  hdr.drep[1] = 0;
  hdr.drep[2] = 0;
  hdr.len = RPC_C_DG_QUACK_BODY_SIZE;
  unsigned8 body[RPC_C_DG_QUACK_BODY_SIZE] = {};
  memcpy(body + 4, &cancel_id, 4); /* this side's order is its drep's */
  body[8] = accepting ? 1 : 0;
  rpc_socket_iovec_t iov[2] = {{reinterpret_cast<unsigned8 *>(&hdr), RPC_C_DG_PKT_HDR_SIZE},
                               {body, RPC_C_DG_QUACK_BODY_SIZE}};
  boolean32 sent;
  rpc__dg_xmit_pkt(c->sock_ref->sock, c->addr, iov, 2, &sent);
}

void do_quit_body(rpc_dg_recvq_elt_p_t rqe, rpc_dg_scall_p_t scall) {
  rpc_dg_quitpkt_body_t body;
  if (!rpc__dg_read_quit_body(rqe, &body)) {
    RPC_DBG_PRINTF(rpc_es_dbg_cancel, 1, ("(do_quit_body) Unknown version; Dropped\n"));
    return;
  }
  rpc_dg_call_p_t c = &scall->c;
  if (RPC_DG_SEQ_IS_LT(c->xq.hdr.seq, rqe->hdrp->seq)) return;
  unsigned32 posted = c->c.queued_cancels;
  if (body.cancel_id <= posted) {
    RPC_DBG_PRINTF(rpc_es_dbg_cancel, 3, ("(do_quit_body) Old cancel; Dropped\n"));
    return;
  }
  if (c->state == rpc_e_dg_cs_init || c->state == rpc_e_dg_cs_xmit || c->state == rpc_e_dg_cs_recv) {
    unsigned32 n = body.cancel_id - posted;
    if (n > kMaxCancelsPerQuit) n = kMaxCancelsPerQuit;
    for (unsigned32 i = 0; i < n; i++) rpc__cthread_cancel(&c->c);
  }
  xmit_cancel_quack(scall, c->c.queued_cancels, (c->c.cancel_flags & RPC_C_CALL_ACCEPTS_CANCELS) != 0);
}

/* The server call of a ping, ack, quit or fack: the entry's call of that
 * sequence, locked, or null. */
rpc_dg_scall_p_t find_scall(rpc_dg_recvq_elt_p_t rqe) {
  rpc_dg_sct_elt_p_t scte = rpc__dg_sct_lookup(&rqe->hdrp->actuid, rqe->hdrp->ahint);
  if (!scte) return nullptr;
  rpc_dg_scall_p_t scall = nullptr;
  if (scte->scall) {
    scall = scte->scall;
    RPC_DG_CALL_LOCK(&scall->c);
  }
  if (!scall || scall->c.xq.hdr.seq != rqe->hdrp->seq) {
    for (rpc_dg_scall_p_t m = scte->maybe_chain; m; m = reinterpret_cast<rpc_dg_scall_p_t>(m->c.next)) {
      RPC_DG_CALL_LOCK(&m->c);
      if (m->c.xq.hdr.seq == rqe->hdrp->seq) {
        if (scall) RPC_DG_CALL_UNLOCK(&scall->c);
        scall = m;
        break;
      }
      RPC_DG_CALL_UNLOCK(&m->c);
    }
  }
  rpc__dg_sct_release(scte);
  return scall;
}

/* A request on a client socket: a callback from the server of one of
 * this process's calls. The client call stands in for the activity's
 * entry; the callback server call is returned locked, or null when the
 * packet is to be dropped (answered as a ping or rejected meanwhile). */
rpc_dg_scall_p_t do_cbk_request(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe) {
  rpc_dg_pkt_hdr_p_t hdrp = rqe->hdrp;
  if ((hdrp->flags & RPC_C_DG_PF_FORWARDED) || (hdrp->flags2 & RPC_C_DG_PF2_FORWARDED_2)) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                   ("(do_cbk_request) Bogus forwarding on callback [%s]\n", rpc__dg_act_seq_string(hdrp)));
    return nullptr;
  }
  rpc_dg_ccall_p_t ccall = rpc__dg_ccallt_lookup(&hdrp->actuid, hdrp->ahint);
  if (!ccall || ccall->c.is_cbk) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                   ("(do_cbk_request) Unknown callback activity [%s]\n", rpc__dg_act_seq_string(hdrp)));
    if (ccall) release_ccall(ccall);
    return nullptr;
  }
  /* Only the call's own server calls it back. */
  unsigned32 st;
  if (ccall->c.addr && !rpc__naf_addr_compare(&rqe->from.a, ccall->c.addr, &st)) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                   ("(do_cbk_request) not from the call's server; Dropped [%s]\n", rpc__dg_act_seq_string(hdrp)));
    release_ccall(ccall);
    return nullptr;
  }
  if (!rpc__dg_server_boot_check(rqe, sp)) {
    release_ccall(ccall);
    return nullptr;
  }
  ccall->c.last_rcv_timestamp = rpc__clock_stamp();
  rpc_dg_scall_p_t scall = rpc__dg_ccall_lsct_inq_scall(ccall);
  Action action =
      classify(ccall->c.high_seq, scall ? scall->c.state : static_cast<unsigned32>(rpc_e_dg_cs_idle), rqe);
  switch (action) {
    case kAdd:
      break;
    case kOrphan:
      rpc__dg_scall_orphan_call(scall);
      RPC_DG_CALL_UNLOCK(&scall->c);
      scall = nullptr;
      break;
    case kNewCall:
      if (scall) RPC_DG_CALL_UNLOCK(&scall->c);
      scall = rpc__dg_ccall_lsct_new_call(ccall, sp, rqe);
      if (!scall) RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(do_cbk_request) Alloc scall failed\n"));
      break;
    case kPing:
      ping_common(sp, rqe, scall);
      RPC_DG_CALL_UNLOCK(&scall->c);
      scall = nullptr;
      break;
    case kReject:
      rpc__dg_xmit_call_error_body_pkt(sp->sock, &rqe->from.a, hdrp, RPC_C_DG_PT_REJECT, 0x1c01000bu);
      [[fallthrough]];
    case kDrop:
      if (scall) RPC_DG_CALL_UNLOCK(&scall->c);
      scall = nullptr;
      break;
  }
  release_ccall(ccall);
  return scall;
}

/* Is the request the packet a relayed first half announced? */
bool second_half_of(rpc_dg_recvq_elt_p_t first, rpc_dg_recvq_elt_p_t rqe) {
  return memcmp(&first->hdrp->actuid, &rqe->hdrp->actuid, sizeof(uuid_t)) == 0 &&
         first->hdrp->seq == rqe->hdrp->seq && first->hdrp->fragnum == rqe->hdrp->fragnum;
}

/* The relayed request takes its client's address and data representation
 * from the first half, which goes. False (nothing changed but the first
 * half gone) when that address is not one to answer. */
bool take_first_half(rpc_dg_scall_p_t scall, rpc_dg_recvq_elt_p_t rqe) {
  rpc_dg_recvq_elt_p_t first = scall->fwd2_rqe;
  scall->fwd2_rqe = nullptr;
  const unsigned8 *body = RPC_DG_RQE_BODY(first);
  /* Checked on arrival already; checked again where it is used, as the
   * copy below trusts it. */
  bool sound = first->pkt_len >= RPC_C_DG_PKT_HDR_SIZE + RPC_C_DG_FWD_PREFIX_SIZE && rpc__dg_fwd_prefix_sound(body);
  unsigned32 st = rpc_s_ok;
  if (sound) {
    rpc_dg_addr_t client{};
    client.a.rpc_protseq_id = rqe->from.a.rpc_protseq_id;
    unsigned32 addr_len = rpc__dg_get32(body, false); /* the relaying host's order: ours */
    memcpy(&client.a.sa, body + 4, addr_len);
    client.a.len = addr_len;
    rpc__naf_addr_overcopy(&client.a, &scall->c.addr, &st);
    if (st == rpc_s_ok) {
      rpc__dg_scall_set_peer(scall);
      rqe->from = client;
      memcpy(rqe->pkt + 4, body + 20, 3);
      if (rqe->hdrp != reinterpret_cast<rpc_dg_pkt_hdr_p_t>(rqe->pkt)) memcpy(rqe->hdrp->drep, body + 20, 3);
    }
  }
  rpc__dg_pkt_free_rqe(first, &scall->c);
  return sound && st == rpc_s_ok;
}

/* Is the call's request whole (in its first packet, or gathered), and
 * must its client say who it is before the call runs
 * (rpc__dg_question_needed)? Such a call waits on nothing but the answer:
 * it is asked without a thread (rpc__dg_question_ask). A call whose
 * request is still arriving waits on its client for that too: it takes
 * the call threads' share for such calls, and its executor asks there, so
 * that requests trickling in from new activities hold no more than that
 * share. A call the executor refuses anyway is refused without asking,
 * and one whose client has answered already is not asked again. */
bool asks_first(rpc_dg_scall_p_t scall, rpc_dg_sct_elt_p_t scte, rpc_dg_pkt_hdr_p_t hdrp, bool whole) {
  return whole && scte && !(scall->flags & RPC_C_DG_SCALL_ASKED) &&
         rpc__dg_question_needed(scall, scte, hdrp);
}

/* The executor's reference and hold, taken before a hand-over: whoever
 * takes the call then has it, and a call no one takes gives them back as
 * it is backed out or parked. */
void hold_for_executor(rpc_dg_scall_p_t scall) {
  rpc__dg_call_reference(&scall->c);
  scall->flags |= RPC_C_DG_SCALL_HELD_BY_EXECUTOR;
}

/* The request belongs to the call (locked): the call is started if it
 * is new (handed to the call threads, or, for a callback, to the client
 * thread that waits in the call being called back) and the packet goes
 * into its receive queue. scte is the activity's entry (its reference is
 * released here), null for a callback. */
unsigned32 accept_request(rpc_dg_recvq_elt_p_t rqe, rpc_dg_scall_p_t scall,
                          rpc_dg_sct_elt_p_t scte, bool boot_zero) {
  rpc_dg_pkt_hdr_p_t hdrp = rqe->hdrp;
  rpc_dg_call_p_t c = &scall->c;
  if (boot_zero)
    scall->flags |= RPC_C_DG_SCALL_CLIENT_NEEDS_WAY;
  else
    scall->flags &= ~RPC_C_DG_SCALL_CLIENT_NEEDS_WAY;
  if (scall->fwd2_rqe && !(hdrp->flags & RPC_C_DG_PF_FORWARDED) && second_half_of(scall->fwd2_rqe, rqe)) {
    /* The second half comes from the forwarder too: from this host. */
    if (!rpc__dg_is_local_addr(&rqe->from) || !take_first_half(scall, rqe)) {
      RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                     ("(rpc__dg_do_request) unusable relayed request; Dropped [%s]\n", rpc__dg_act_seq_string(hdrp)));
      if (scte) rpc__dg_sct_release(scte);
      RPC_DG_CALL_UNLOCK(c);
      return 1;
    }
  }
  if (hdrp->flags2 & RPC_C_DG_PF2_FORWARDED_2) {
    /* The first half of a relayed request: the client's address, kept
     * until the request itself comes. */
    if (scall->fwd2_rqe) rpc__dg_pkt_free_rqe(scall->fwd2_rqe, c);
    scall->fwd2_rqe = rqe;
    if (scte) rpc__dg_sct_release(scte);
    RPC_DG_CALL_UNLOCK(c);
    return 0;
  }
  if (!(scall->flags & RPC_C_DG_SCALL_CALL_STARTED) && c->is_cbk) {
    rpc__dg_call_set_state(c, rpc_e_dg_cs_recv);
    scall->flags |= RPC_C_DG_SCALL_CALL_STARTED;
    rpc__dg_pkt_make_reservation(c, false);
    /* The client call is the outer lock of the pair. */
    rpc_dg_ccall_p_t ccall = scall->cbk_ccall;
    RPC_DG_CALL_UNLOCK(c);
    RPC_DG_CALL_LOCK(&ccall->c);
    /* The server has all of the request that it calls back from. */
    rpc__dg_xmitq_free(&ccall->c.xq, &ccall->c);
    ccall->cbk_start = 1;
    rpc__dg_call_signal(&ccall->c);
    RPC_DG_CALL_UNLOCK(&ccall->c);
    RPC_DG_CALL_LOCK(c);
  } else if (!(scall->flags & RPC_C_DG_SCALL_CALL_STARTED)) {
    rpc__dg_call_set_state(c, rpc_e_dg_cs_recv);
    scall->flags |= RPC_C_DG_SCALL_CALL_STARTED;
    RPC_DG_STATS_INCR(calls_rcvd);
    c->c.cthread_flags &= ~RPC_C_CALL_UNREADY;
    scall->flags &= ~(RPC_C_DG_SCALL_UNREADY | RPC_C_DG_SCALL_ASKING | RPC_C_DG_SCALL_QUEUED);
    const bool whole = rpc__dg_whole_in_packet(hdrp);
    rpc_dg_gather_t gather = rpc_e_dg_gather_thread;
    if (!rpc__dg_question_take(scall, scte, hdrp))
      gather = rpc_e_dg_gather_refused;
    else if (!whole)
      gather = rpc__dg_gather_begin(scall);
    if (gather == rpc_e_dg_gather_refused) {
      /* Its host has as many requests arriving, or questions out, as it
       * may: the packet goes, and the call with it; the client sends it
       * again. */
      rpc__dg_question_done(scall);
      rpc__dg_call_set_state(c, rpc_e_dg_cs_idle);
      scall->flags &= ~RPC_C_DG_SCALL_CALL_STARTED;
      rpc__dg_sct_backout_new_call(scte, c->xq.hdr.seq);
      rpc__dg_sct_release(scte);
      RPC_DG_CALL_UNLOCK(c);
      return 1;
    }
    /* A request gathered goes to the threads once due (below). */
    if (gather != rpc_e_dg_gather_taken) {
      /* A request in fragments is best read on by the listener while a
       * call thread starts the call: the listener keeps its role. */
      if (!whole) rpc__cthread_narrow_offer();
      hold_for_executor(scall);
      if (!rpc__dg_scall_hand_over(scall, hdrp, whole)) {
        /* Nothing of the request was acknowledged: the call goes, this
         * packet with it, and the client sends it again. */
        rpc__dg_scall_back_out(scall);
        rpc__dg_sct_release(scte);
        return 1;
      }
    }
  }
  if (scte) rpc__dg_sct_release(scte);
  boolean32 wake = false;
  boolean32 inserted = false;
  if (rpc__dg_gather_full(scall, hdrp)) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 3,
                   ("(rpc__dg_do_request) request gathered up to its window; Dropped [%s]\n",
                    rpc__dg_act_seq_string(hdrp)));
  } else {
    inserted = rpc__dg_call_recvq_insert(c, rqe, &wake);
  }
  /* The silence of a request is counted from its last packet that brought
   * it on: a fragment sent again renews nothing, or a peer repeating one
   * would hold the call for ever. A call waiting for a thread (without a
   * reservation it takes no packets) is not the client's to keep moving:
   * its client's sending shows it alive. */
  if (inserted || !c->has_pkt_reservation || (scall->flags & RPC_C_DG_SCALL_QUEUED))
    c->last_rcv_timestamp = rpc__clock_ran();
  /* A gathered request arrives until a call thread takes it. */
  if (c->rq.all_pkts_recvd && !(scall->flags & RPC_C_DG_SCALL_GATHERING)) rpc__dg_arrival_over(scall);
  if (scall->flags & RPC_C_DG_SCALL_PARKED) {
    rpc__dg_scall_offer_again(scall);
  } else if (rpc__dg_gather_due(scall)) {
    const bool whole = c->rq.all_pkts_recvd != 0;
    if (!whole) rpc__cthread_narrow_offer();
    hold_for_executor(scall);
    /* Refused, the call is parked, not backed out: its client has let go
     * of the fragments the listener facked and could never send them
     * again. */
    if (!rpc__dg_scall_hand_over(scall, hdrp, whole)) rpc__dg_gather_park(scall);
  }
  if ((scall->flags & RPC_C_DG_SCALL_UNREADY) && c->rq.all_pkts_recvd && c->rq.exec_started) rpc__dg_scall_ready(scall);
  if (wake) rpc__dg_call_signal(c);
  RPC_DG_CALL_UNLOCK(c);
  if (!inserted) return 1;
  return wake ? 2 : 0;
}

}  // namespace

boolean32 rpc__dg_scall_hand_over(rpc_dg_scall_p_t scall, rpc_dg_pkt_hdr_p_t hdrp, boolean32 whole) {
  rpc_dg_call_p_t c = &scall->c;
  unsigned32 st;
  if (asks_first(scall, scall->scte, hdrp, whole)) {
    /* The question who the client is goes out as a call no thread waits
     * in, and its answer hands the call to the call threads: clients that
     * never answer, or answer with nocalls, hold no thread meanwhile, and
     * each host only its own few places among the questions out. */
    rpc__dg_question_ask(scall, &st);
  } else {
    /* A call that will wait on its client for the rest of its request
     * may take only the call threads' share for such calls: clients
     * trickling their requests must not hold every thread. */
    if (!whole) {
      c->c.cthread_flags |= RPC_C_CALL_UNREADY;
      scall->flags |= RPC_C_DG_SCALL_UNREADY;
      /* Its request's wait goes on from its first packet (gathered or
       * not: a client sending a little, often, holds its call no longer
       * than one that falls silent); a call parked for want of a thread
       * had its client held back by the server, and that time counts
       * neither for its client nor against it: its quiet stands where it
       * stood when the call was parked (an offer refused parks it on,
       * from now). */
      if (scall->flags & RPC_C_DG_SCALL_PARKED) {
        const rpc_clock_t now = rpc__clock_ran();
        rpc__peer_pace_held(&c->c.pace, scall->parked_at, now);
        scall->parked_at = now;
      }
    }
    rpc__cthread_invoke(&c->c, &hdrp->object, &hdrp->if_id, hdrp->if_vers, hdrp->opnum, rpc__dg_execute_call,
                        scall, &st);
    if (st == rpc_s_ok) {
      if (!c->has_pkt_reservation) rpc__dg_pkt_make_reservation(c, false);
    } else if (st == rpc_s_call_queued) {
      RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                     ("(rpc__dg_do_request) Call was queued [%s]\n", rpc__dg_act_seq_string(hdrp)));
      scall->flags |= RPC_C_DG_SCALL_QUEUED;
      scall->queued_at = rpc__clock_ran();
      st = rpc_s_ok;
    }
    if (st == rpc_s_ok) {
      rpc__dg_gather_taken(scall);
      /* Its client answered who it is before: the question is over. */
      if (scall->flags & RPC_C_DG_SCALL_ASKED) rpc__dg_question_done(scall);
    }
  }
  if (st != rpc_s_ok) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                   ("(rpc__dg_do_request) No call executors [%s]\n", rpc__dg_act_seq_string(hdrp)));
    return false;
  }
  scall->flags &= ~RPC_C_DG_SCALL_PARKED;
  return true;
}

boolean32 rpc__dg_scall_offer_again(rpc_dg_scall_p_t scall) {
  rpc_dg_call_p_t c = &scall->c;
  if (!(scall->flags & RPC_C_DG_SCALL_PARKED) || c->state != rpc_e_dg_cs_recv) return false;
  /* The server stops: what waits for its threads is given up, as is a
   * request given up for another host's. */
  if (!rpc__cthread_started() || rpc__dg_gather_given_up(scall)) {
    rpc__dg_scall_orphan_call(scall);
    return false;
  }
  if (!c->rq.head) return false;
  const bool whole = c->rq.all_pkts_recvd != 0;
  hold_for_executor(scall);
  if (!rpc__dg_scall_hand_over(scall, c->rq.head->hdrp, whole)) {
    rpc__dg_gather_park(scall);
    return false;
  }
  /* What its client sent beyond the window meanwhile was dropped: it learns
   * what is in and sends the rest again now. */
  if (!whole) rpc__dg_call_xmit_fack(c, nullptr, false);
  return true;
}

boolean32 rpc__dg_server_boot_check(rpc_dg_recvq_elt_p_t rqe, rpc_dg_sock_pool_elt_p_t sp) {
  rpc_dg_pkt_hdr_p_t hdrp = rqe->hdrp;
  if (hdrp->server_boot == 0) {
    hdrp->server_boot = rpc_g_dg_server_boot_time;
    return true;
  }
  if (hdrp->server_boot == rpc_g_dg_server_boot_time) return true;
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                 ("c->s Server boot time mismatch [%s]\n", rpc__dg_act_seq_string(hdrp)));
  rpc__dg_xmit_call_error_body_pkt(sp->sock, &rqe->from.a, hdrp, RPC_C_DG_PT_REJECT, 0x1c010006u);
  return false;
}

unsigned32 rpc__dg_do_request(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe) {
  rpc_dg_pkt_hdr_p_t hdrp = rqe->hdrp;
  // The flags are read without the pool lock, while a call thread may set
  // the disabled bit.
  bool client_sock = !(__atomic_load_n(&sp->flags, __ATOMIC_RELAXED) & RPC_C_DG_SOCK_IS_SERVER);
  bool maybe = (hdrp->flags & RPC_C_DG_PF_MAYBE) != 0;
  bool boot_zero = hdrp->server_boot == 0;
  if (client_sock) {
    /* A server this process calls calls it back (the boot time is checked
     * once the packet is known to come from that server: strangers get
     * no answer on a client socket). */
    rpc_dg_scall_p_t scall = do_cbk_request(sp, rqe);
    if (!scall) return 1;
    return accept_request(rqe, scall, nullptr, boot_zero);
  }
  if (!rpc__dg_server_boot_check(rqe, sp)) return 1;
  if (uuid_same(hdrp->if_id, kConvcIfUuid)) return rpc__dg_handle_convc(rqe);
  rpc_dg_sct_elt_p_t scte = rpc__dg_sct_lookup(&hdrp->actuid, hdrp->ahint);
  if (!scte) {
    /* A new activity gets an entry only for an interface served here:
     * strangers naming random interfaces must not fill the table. */
    if (!rpc__dg_sct_admits(&hdrp->if_id, hdrp->opnum) || !rpc__dg_host_admits(rqe)) return 1;
    if (!interface_served(hdrp)) {
      RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                     ("(rpc__dg_do_request) interface not served; Rejected [%s]\n", rpc__dg_act_seq_string(hdrp)));
      if (!(hdrp->flags & (RPC_C_DG_PF_MAYBE | RPC_C_DG_PF_BROADCAST)))
        rpc__dg_xmit_call_error_body_pkt(sp->sock, &rqe->from.a, hdrp, RPC_C_DG_PT_REJECT, kUnknownIfReject);
      return 1;
    }
    /* Nor while its host has all its questions out, if it needs one. */
    if (!rpc__dg_question_room(rqe)) return 1;
    scte = rpc__dg_sct_get(&hdrp->actuid, hdrp->ahint, hdrp->seq, &hdrp->if_id, hdrp->opnum, &rqe->from.a);
  }
  if (!scte) return 1;
  rpc_dg_scall_p_t scall = rpc__dg_sct_inq_scall(scte, rqe);
  Action action = classify(scte->high_seq, scall ? scall->c.state : static_cast<unsigned32>(rpc_e_dg_cs_idle), rqe);
  switch (action) {
    case kAdd:
      /* A request gathered and given up for another host's takes no more. */
      if (rpc__dg_gather_given_up(scall)) {
        rpc__dg_scall_orphan_call(scall);
        action = kDrop;
      }
      break;
    case kOrphan:
      rpc__dg_scall_orphan_call(scall);
      RPC_DG_CALL_UNLOCK(&scall->c);
      scall = nullptr;
      if (!maybe) {
        action = kDrop;
        break;
      }
      [[fallthrough]];
    case kNewCall:
      if (scall) {
        RPC_DG_CALL_UNLOCK(&scall->c);
        scall = nullptr;
      }
      /* A host at its limits starts no new call. */
      if (!rpc__dg_host_admits(rqe)) {
        action = kDrop;
        break;
      }
      scall = rpc__dg_sct_new_call(scte, sp, rqe);
      if (!scall) {
        RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(do_request) Alloc scall failed\n"));
        action = kDrop;
      }
      break;
    case kPing:
      ping_common(sp, rqe, scall);
      action = kDrop;
      break;
    case kReject:
      rpc__dg_xmit_call_error_body_pkt(sp->sock, &rqe->from.a, hdrp, RPC_C_DG_PT_REJECT, 0x1c01000bu);
      action = kDrop;
      break;
    case kDrop:
      break;
  }
  if (action == kDrop) {
    if (scall) RPC_DG_CALL_UNLOCK(&scall->c);
    rpc__dg_sct_release(scte);
    return 1;
  }
  return accept_request(rqe, scall, scte, boot_zero);
}

boolean32 rpc__dg_do_ping(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe, rpc_dg_scall_p_t scall) {
  if (!rpc__dg_server_boot_check(rqe, sp)) return true;
  if (!scall) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 3, ("(rpc__dg_do_ping) No call (no call handle)\n"));
    xmit_hdr_only(sp, rqe, RPC_C_DG_PT_NOCALL);
  } else if (RPC_DG_SEQ_IS_LT(scall->c.xq.hdr.seq, rqe->hdrp->seq)) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 3, ("(rpc__dg_do_ping) No call (higher numbered ping)\n"));
    xmit_hdr_only(sp, rqe, RPC_C_DG_PT_NOCALL);
  } else if (scall->c.xq.hdr.seq == rqe->hdrp->seq) {
    ping_common(sp, rqe, scall);
  } else {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 3, ("(rpc__dg_do_ping) Duplicate ping\n"));
  }
  return true;
}

boolean32 rpc__dg_do_ack(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe, rpc_dg_scall_p_t scall) {
  if (!rpc__dg_server_boot_check(rqe, sp)) return true;
  if (!scall || RPC_DG_SEQ_IS_LT(rqe->hdrp->seq, scall->c.xq.hdr.seq)) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 3, ("(rpc__dg_do_ack) Old ACK\n"));
  } else if (scall->c.xq.hdr.seq == rqe->hdrp->seq) {
    if (scall->c.state == rpc_e_dg_cs_final) {
      RPC_DBG_PRINTF(rpc_es_dbg_general, 3, ("(rpc__dg_do_ack) got ack\n"));
      /* It ends the answer, and shows nothing of its host: every field of
       * it is its sender's own (rpc__peer_show). */
      rpc__dg_answer_done(scall);
      rpc__dg_xmitq_free(&scall->c.xq, &scall->c);
      rpc__dg_call_set_state(&scall->c, rpc_e_dg_cs_idle);
    } else {
      RPC_DBG_PRINTF(rpc_es_dbg_general, 3,
                     ("(rpc__dg_do_ack) Wrong state (%s)\n", rpc__dg_call_state_name(scall->c.state)));
    }
  } else {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 3, ("(rpc__dg_do_ack) Bad sequence number\n"));
  }
  return true;
}

boolean32 rpc__dg_do_quit(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe, rpc_dg_scall_p_t scall) {
  if (!rpc__dg_server_boot_check(rqe, sp)) return true;
  if (!scall || RPC_DG_SEQ_IS_LT(rqe->hdrp->seq, scall->c.xq.hdr.seq)) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 3, ("(rpc__dg_do_quit) Old quit rcvd\n"));
    return true;
  }
  if (rqe->hdrp->len != 0) {
    do_quit_body(rqe, scall);
    return true;
  }
  xmit_hdr_only(sp, rqe, RPC_C_DG_PT_QUACK);
  if (!RPC_DG_SEQ_IS_LT(scall->c.xq.hdr.seq, rqe->hdrp->seq)) {
    rpc_dg_call_p_t c = &scall->c;
    c->rq.all_pkts_recvd = 1;
    if (c->state == rpc_e_dg_cs_init || c->state == rpc_e_dg_cs_xmit || c->state == rpc_e_dg_cs_recv ||
        c->state == rpc_e_dg_cs_final) {
      RPC_DBG_PRINTF(rpc_es_dbg_orphan, 1, ("(rpc__dg_do_quit) Orphaning call\n"));
      rpc__dg_scall_orphan_call(scall);
    }
  }
  return true;
}

rpc_dg_ccall_p_t rpc__dg_scall_cbk_ccall_of(rpc_dg_recvq_elt_p_t rqe) {
  rpc_dg_sct_elt_p_t scte = rpc__dg_sct_lookup(&rqe->hdrp->actuid, rqe->hdrp->ahint);
  if (!scte) return nullptr;
  rpc_dg_scall_p_t scall = rpc__dg_sct_inq_scall(scte, rqe);
  rpc__dg_sct_release(scte);
  if (!scall) return nullptr;
  rpc_dg_ccall_p_t ccall = scall->cbk_ccall;
  if (ccall) {
    RPC_DG_CALL_LOCK(&ccall->c);
    rpc__dg_call_reference(&ccall->c);
  }
  RPC_DG_CALL_UNLOCK(&scall->c);
  return ccall;
}

boolean32 rpc__dg_do_server_pkt(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe) {
  rpc_dg_scall_p_t scall = find_scall(rqe);
  /* The activity travels in clear: only the call's client may ping, ack,
   * quit or fack it, or anyone could orphan it, cancel it, free its
   * response or have it sent again and again. */
  unsigned32 st;
  if (scall && (!scall->c.addr || !rpc__naf_addr_compare(&rqe->from.a, scall->c.addr, &st))) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                   ("(rpc__dg_do_server_pkt) %s not from the call's client; Dropped [%s]\n",
                    rpc__dg_pkt_name(RPC_DG_HDR_INQ_PTYPE(rqe->hdrp)), rpc__dg_act_seq_string(rqe->hdrp)));
    RPC_DG_CALL_UNLOCK(&scall->c);
    return true;
  }
  /* What was given up for another host's ends now, before the packet is
   * looked at: a gathered request, or an answer left to the queue. */
  if (scall && rpc__dg_gather_given_up(scall)) rpc__dg_scall_orphan_call(scall);
  if (scall) rpc__dg_answer_given_up_end(scall);
  boolean32 result = true;
  switch (RPC_DG_HDR_INQ_PTYPE(rqe->hdrp)) {
    case RPC_C_DG_PT_PING:
      result = rpc__dg_do_ping(sp, rqe, scall);
      break;
    case RPC_C_DG_PT_ACK:
      result = rpc__dg_do_ack(sp, rqe, scall);
      break;
    case RPC_C_DG_PT_QUIT:
      result = rpc__dg_do_quit(sp, rqe, scall);
      break;
    case RPC_C_DG_PT_FACK:
      if (scall && scall->c.xq.hdr.seq == rqe->hdrp->seq) {
        boolean32 sent_any = false;
        scall->c.last_rcv_timestamp = rpc__clock_ran();
        rpc__dg_do_fack_call(sp, rqe, &scall->c, &sent_any);
      } else if (scall && scall->cbk_ccall) {
        /* Perhaps a fack for the request of a callback the manager makes:
         * the server call is the outer lock of the pair, and the callback's
         * sequence is read under its own lock (a transmit rewrites it). */
        rpc_dg_ccall_p_t ccall = scall->cbk_ccall;
        RPC_DG_CALL_LOCK(&ccall->c);
        unsigned32 st;
        if (ccall->c.xq.hdr.seq == rqe->hdrp->seq && ccall->c.addr &&
            rpc__naf_addr_compare(&rqe->from.a, ccall->c.addr, &st)) {
          boolean32 sent_any = false;
          ccall->c.last_rcv_timestamp = rpc__clock_stamp();
          rpc__dg_do_fack_call(sp, rqe, &ccall->c, &sent_any);
        }
        RPC_DG_CALL_UNLOCK(&ccall->c);
      }
      break;
    default:
      break;
  }
  if (scall) RPC_DG_CALL_UNLOCK(&scall->c);
  return result;
}
