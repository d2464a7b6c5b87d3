/* The listener's side of the datagram protocol: select-dispatch reads a
 * readable socket (on through a burst sent without fack requests or while
 * datagrams queue, several to a system call), and
 * the demultiplexer finds the call a packet belongs to and hands it to its
 * type's handler, all under the global runtime mutex.
 *
 * Packets for server calls on a server socket go to the server call
 * layer; conversation requests on a client socket are answered from the
 * client call table. Requests, pings, acks and quits on a client socket
 * belong to callbacks from a server this process calls, and answers on a
 * server socket to callbacks a manager here makes: each goes to the
 * other call of its callback pair.
 * Once a client call is bound to its server instance, packets for it
 * from any other address are dropped: the activity UUID travels in clear,
 * so anyone could otherwise answer for the server. */
#include <string.h>

#include <atomic>

#include "rpc/comcthd.h"
#include "rpc/comif.h"
#include "rpc/cominit.h"
#include "rpc/comnet.h"
#include "rpc/dg/dgccall.h"
#include "rpc/dg/dgpool.h"
#include "rpc/dg/dgscall.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcsts.h"

namespace {

std::atomic<unsigned32> discards{0};

/* The most reads of one readable socket in a round of the listener's, when
 * every read comes back full. */
constexpr unsigned32 kListenerRounds = 4;

/* Whether the calling thread reads a client socket for many waiting calls
 * (the socket reader): it reads full batches, as answers queue up while it
 * dispatches. */
thread_local bool reads_for_many = false;

/* The conversation interface: the who-are-you questions a server asks its
 * clients. */
const uuid_t kConvIfUuid = {0x333a2276, 0x0000, 0x0000, 0x0d, 0x00, {0x00, 0x80, 0x9c, 0x00, 0x00, 0x00}};

/* The endpoint map's and the management interface's. */
const uuid_t kEptIfUuid = {0xe1af8308, 0x5d1f, 0x11c9, 0x91, 0xa4, {0x08, 0x00, 0x2b, 0x14, 0xa0, 0xfa}};
const uuid_t kMgmtIfUuid = {0xafa8bd80, 0x7d8a, 0x11c9, 0xbe, 0xf4, {0x08, 0x00, 0x2b, 0x10, 0x29, 0x89}};

bool uuid_same(const uuid_t &a, const uuid_t &b) {
  return memcmp(&a, &b, sizeof a) == 0;
}

bool is_server_sock(rpc_dg_sock_pool_elt_p_t sp) {
  return (__atomic_load_n(&sp->flags, __ATOMIC_RELAXED) & RPC_C_DG_SOCK_IS_SERVER) != 0;
}

/* May the packet speak for the call's server? */
bool from_call_server(rpc_dg_ccall_p_t ccall, rpc_dg_recvq_elt_p_t rqe) {
  if (!ccall->server_bound) return true;
  unsigned32 st;
  if (rpc__naf_addr_compare(&rqe->from.a, ccall->c.addr, &st)) return true;
  RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                 ("(rpc__dg_dispatch_pkt) %s not from the call's server; Dropped [%s]\n",
                  rpc__dg_pkt_name(RPC_DG_HDR_INQ_PTYPE(rqe->hdrp)), rpc__dg_act_seq_string(rqe->hdrp)));
  return false;
}

void release(rpc_dg_ccall_p_t ccall) {
  rpc_dg_call_p_t c = &ccall->c;
  rpc__dg_call_release(&c);
}

/* With a forwarding map registered: false when the packet was relayed or
 * rejected for its interface, or must be dropped (an interface not served
 * here that the map did not take, or a management request naming an
 * object). Answers on a server socket belong to a manager's callbacks
 * here and are never offered. */
bool forward_or_keep(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe) {
  rpc_dg_pkt_hdr_p_t hdrp = rqe->hdrp;
  if ((1u << RPC_DG_HDR_INQ_PTYPE(hdrp)) & RPC_C_DG_PT_MASK_SERVER_TO_CLIENT) return true;
  static const uuid_t nil{};
  if (uuid_same(hdrp->if_id, nil) || uuid_same(hdrp->if_id, kEptIfUuid)) return true;
  if (rpc__dg_fwd_pkt(sp, rqe)) return false;
  unsigned16 ihint = hdrp->ihint;
  rpc_if_rep_p_t ifspec = nullptr;
  pointer_t sepv = nullptr, mepv = nullptr;
  unsigned32 st;
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc__if_lookup(&hdrp->if_id, hdrp->if_vers, &nil, &ihint, &ifspec, &sepv, &mepv, &st);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  if (st != rpc_s_ok) return false;
  if (uuid_same(hdrp->if_id, kMgmtIfUuid) && !uuid_same(hdrp->object, nil)) return false;
  return true;
}

boolean32 do_bad_pkt(rpc_dg_sock_pool_elt_p_t, rpc_dg_recvq_elt_p_t rqe) {
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(do_bad_pkt) Bad packet; ptype = %u\n", RPC_DG_HDR_INQ_PTYPE(rqe->hdrp)));
  return true;
}

}  // namespace

void rpc__dg_network_read_for_many(void) {
  reads_for_many = true;
}

unsigned32 rpc__dg_dispatch_discards(void) {
  return discards.load(std::memory_order_relaxed);
}

void rpc__dg_network_select_dispatch(rpc_socket_t desc, pointer_t priv_info, boolean32 is_active,
                                     unsigned32 *status) {
  rpc_dg_sock_pool_elt_p_t sp = static_cast<rpc_dg_sock_pool_elt_p_t>(priv_info);
  if (sp->sock != desc) RPC_FATAL("sp->sock == desc");
  if (__atomic_load_n(&sp->flags, __ATOMIC_RELAXED) & RPC_C_DG_SOCK_IS_DISABLED) {
    *status = rpc_s_dg_sock_disabled;
    return;
  }
  *status = rpc_s_ok;
  /* The first read takes one datagram; once it shows more queued (a
   * burst sent without fack requests, or a full read), the datagrams
   * waiting are read several to a system call, each into an element of its
   * own. A listener offering its role reads two: a second datagram shows
   * requests queueing, and then the listener keeps its role and reads on,
   * as handing it on would leave them waiting for the new listener's
   * wake-up. */
  const bool offered = rpc__cthread_role_offered();
  unsigned32 batch = offered ? 2 : reads_for_many ? RPC_C_DG_RECV_BATCH : 1;
  for (unsigned32 round = 0;; round++) {
    rpc_dg_recvq_elt_p_t rqes[RPC_C_DG_RECV_BATCH];
    unsigned32 have = rpc__dg_pkt_alloc_rqes(rqes, batch);
    if (!have) {
      /* No buffer: the datagram is read and lost (its sender will send
       * it again), so the listener does not spin on a readable socket. */
      discards.fetch_add(1, std::memory_order_relaxed);
      unsigned8 scratch[16];
      rpc_addr_t from{};
      from.len = sizeof from.sa;
      int cc;
      rpc__socket_recvfrom(desc, scratch, sizeof scratch, &from, &cc);
      return;
    }
    boolean32 good[RPC_C_DG_RECV_BATCH];
    unsigned32 got = recv_pkts(sp, rqes, have, good);
    rpc__dg_pkt_free_rqes(rqes + got, have - got);
    if (offered && got > 1) rpc__cthread_narrow_offer();
    /* Reading goes on while a burst sent without fack requests is still
     * arriving; it stops at a packet that cannot be used. */
    bool more = false;
    bool whole = false;
    bool bad = got == 0;
    for (unsigned32 i = 0; i < got; i++) {
      rpc_dg_recvq_elt_p_t rqe = rqes[i];
      if (!good[i]) {
        rpc__dg_pkt_free_rqe(rqe, nullptr);
        bad = true;
        continue;
      }
      unsigned flags = rqe->hdrp->flags;
      const bool frag = (flags & RPC_C_DG_PF_FRAG) != 0;
      more = frag && (flags & RPC_C_DG_PF_NO_FACK) && !(flags & RPC_C_DG_PF_LAST_FRAG);
      const unsigned ptype = RPC_DG_HDR_INQ_PTYPE(rqe->hdrp);
      whole = !frag && (ptype == RPC_C_DG_PT_REQUEST || ptype == RPC_C_DG_PT_RESPONSE);
      if (!is_active) {
        RPC_DBG_PRINTF(rpc_es_dbg_general, 10, ("(rpc__dg_network_select_dispatch) not active\n"));
        rpc__dg_pkt_free_rqe(rqe, nullptr);
        continue;
      }
      if (rpc__dg_dispatch_pkt(sp, rqe) & 1) rpc__dg_pkt_free_rqe(rqe, nullptr);
    }
    /* Once the listener handed its role on with a call read here, the
     * datagrams already read are dispatched, but the reading is left to
     * the new listener: this thread has a call to run. */
    if (bad || rpc__cthread_role_handed()) return;
    if (more) {
      batch = RPC_C_DG_RECV_BATCH;
      continue;
    }
    /* The listener reads on while its reads come back full of whole
     * requests and answers (calls of one packet, each from a caller of its
     * own), a few rounds at most (its other sockets wait meanwhile): each
     * round saves the wait that would only find this socket readable
     * again. Not past a fragment or a control packet: their senders wait
     * for what the dispatch just sent them, and nothing more is coming. */
    if (!(offered || reads_for_many) || got < have || !whole || round + 1 >= kListenerRounds) return;
    /* The threads given calls so far need not wait for the next read: no
     * call's lock is held between reads. */
    rpc__cthread_wake_deferred();
    rpc__cthread_defer_wakes();
    batch = RPC_C_DG_RECV_BATCH;
  }
}

namespace {

boolean32 dispatch(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe) {
  rpc_dg_pkt_hdr_p_t hdrp = rqe->hdrp;
  unsigned ptype = RPC_DG_HDR_INQ_PTYPE(hdrp);
  bool client_sock = !is_server_sock(sp);
  if (!client_sock && rpc__server_fwd_map() && !forward_or_keep(sp, rqe)) return true;
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  if (client_sock && (ptype == RPC_C_DG_PT_REQUEST || ptype == RPC_C_DG_PT_PING || ptype == RPC_C_DG_PT_ACK ||
                      ptype == RPC_C_DG_PT_QUIT) &&
      uuid_same(hdrp->if_id, kConvIfUuid)) {
    boolean32 result = rpc__dg_handle_conv(sp, rqe);
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return result;
  }
  rpc_dg_ccall_p_t ccall = nullptr;
  rpc_dg_scall_p_t cbk_scall = nullptr;
  bool to_client_call = ptype == RPC_C_DG_PT_RESPONSE || ptype == RPC_C_DG_PT_FAULT || ptype == RPC_C_DG_PT_WORKING ||
                        ptype == RPC_C_DG_PT_NOCALL || ptype == RPC_C_DG_PT_REJECT || ptype == RPC_C_DG_PT_QUACK;
  bool to_server_call = ptype == RPC_C_DG_PT_PING || ptype == RPC_C_DG_PT_ACK || ptype == RPC_C_DG_PT_QUIT;
  if (client_sock && (to_client_call || to_server_call)) {
    ccall = rpc__dg_ccallt_lookup(&hdrp->actuid, 0xFFFF);
    if (ccall && !from_call_server(ccall, rqe)) {
      release(ccall);
      RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
      return true;
    }
    if (!ccall && to_server_call) {
      /* A stranger's: a client socket answers only its calls' servers. */
      RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
      return true;
    }
    if (ccall && to_server_call) {
      /* For the server call that runs the call's callback, if any. */
      cbk_scall = rpc__dg_ccall_lsct_inq_scall(ccall);
      if (cbk_scall) rpc__dg_call_reference(&cbk_scall->c);
      release(ccall);
    }
  } else if (!client_sock && to_client_call) {
    /* Answers to a callback that a manager here makes to its client. */
    ccall = rpc__dg_scall_cbk_ccall_of(rqe);
    if (ccall && !from_call_server(ccall, rqe)) {
      release(ccall);
      RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
      return true;
    }
  }
  rpc_dg_call_p_t found = cbk_scall ? &cbk_scall->c : ccall ? &ccall->c : nullptr;
  if (found) {
    found->last_rcv_timestamp = rpc__dg_call_clock(found);
    if (ptype != RPC_C_DG_PT_NOCALL && !RPC_DG_SEQ_IS_LT(hdrp->seq, found->xq.hdr.seq)) found->xq.awaiting_ack = 0;
  }
  if (to_server_call && client_sock) ccall = nullptr;
  /* A response needs its call alone, locked: the global mutex goes before
   * the call's handler runs, so that the callers starting and ending calls
   * meanwhile do not wait for it. The call cannot go meanwhile: the table
   * keeps its reference while the call is locked. */
  bool global_held = true;
  if (ptype == RPC_C_DG_PT_RESPONSE && client_sock && ccall) {
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    global_held = false;
  }
  boolean32 result = true;
  switch (ptype) {
    case RPC_C_DG_PT_RESPONSE:
      result = rpc__dg_do_response(sp, rqe, ccall);
      break;
    case RPC_C_DG_PT_FAULT:
      result = rpc__dg_do_fault(sp, rqe, ccall);
      break;
    case RPC_C_DG_PT_WORKING:
      result = rpc__dg_do_working(sp, rqe, ccall);
      break;
    case RPC_C_DG_PT_NOCALL:
      result = rpc__dg_do_nocall(sp, rqe, ccall);
      break;
    case RPC_C_DG_PT_REJECT:
      result = rpc__dg_do_reject(sp, rqe, ccall);
      break;
    case RPC_C_DG_PT_QUACK:
      result = rpc__dg_do_quack(sp, rqe, ccall);
      break;
    case RPC_C_DG_PT_FACK:
      result = rpc__dg_do_fack(sp, rqe);
      break;
    case RPC_C_DG_PT_REQUEST:
      result = rpc__dg_do_request(sp, rqe);
      break;
    case RPC_C_DG_PT_PING:
    case RPC_C_DG_PT_ACK:
    case RPC_C_DG_PT_QUIT:
      if (!client_sock) {
        result = rpc__dg_do_server_pkt(sp, rqe);
      } else if (ptype == RPC_C_DG_PT_PING) {
        result = rpc__dg_do_ping(sp, rqe, cbk_scall);
      } else if (ptype == RPC_C_DG_PT_ACK) {
        result = rpc__dg_do_ack(sp, rqe, cbk_scall);
      } else {
        result = rpc__dg_do_quit(sp, rqe, cbk_scall);
      }
      break;
    default:
      result = do_bad_pkt(sp, rqe);
      break;
  }
  if (cbk_scall) {
    rpc_dg_call_p_t c = &cbk_scall->c;
    rpc__dg_call_release(&c);
  }
  if (ccall && ccall->c.refcnt > 1) {
    /* Letting go of the call's lock wakes the client an answer signalled,
     * which ends its call under the global mutex at once: that mutex goes
     * first, or the client would find it held. Not the last reference: a
     * call is freed under the global mutex. */
    ccall->c.refcnt--;
    if (global_held) RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    RPC_DG_CALL_UNLOCK(&ccall->c);
    return result;
  }
  if (ccall && !global_held) {
    /* The last reference: the call is freed under the global mutex,
     * which comes before the call's lock. */
    RPC_DG_CALL_UNLOCK(&ccall->c);
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    RPC_DG_CALL_LOCK(&ccall->c);
  }
  if (ccall) release(ccall);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  return result;
}

}  // namespace

boolean32 rpc__dg_dispatch_pkt(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe) {
  /* Every other call waits for the listener: it never waits on a send (a
   * packet a full socket did not take is the retransmission's). */
  rpc__dg_send_waits_forbid();
  const boolean32 result = dispatch(sp, rqe);
  /* An answer (or a reject, a fault) that ended a call no thread waits in
   * is taken up here, no lock held. */
  rpc__dg_ccall_run_done();
  rpc__dg_send_waits_allow();
  return result;
}

boolean32 rpc__dg_do_fack(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe) {
  if (is_server_sock(sp)) return rpc__dg_do_server_pkt(sp, rqe);
  rpc_dg_ccall_p_t ccall = rpc__dg_ccallt_lookup(&rqe->hdrp->actuid, 0xFFFF);
  if (!ccall) return true;
  if (!from_call_server(ccall, rqe)) {
    release(ccall);
    return true;
  }
  rpc_dg_scall_p_t scall = ccall->c.is_cbk ? nullptr : ccall->cbk_scall;
  boolean32 sent_any = false;
  bool for_callback = false;
  if (scall) {
    /* Perhaps a fack for the response of the callback this client runs;
     * its sequence is read under its lock (a transmit rewrites it). */
    RPC_DG_CALL_LOCK(&scall->c);
    if (scall->c.xq.hdr.seq == rqe->hdrp->seq) {
      for_callback = true;
      if (scall->c.state != rpc_e_dg_cs_orphan && rpc__dg_server_boot_check(rqe, sp)) {
        scall->c.last_rcv_timestamp = rpc__clock_ran();
        rpc__dg_do_fack_call(sp, rqe, &scall->c, &sent_any);
      }
    }
    RPC_DG_CALL_UNLOCK(&scall->c);
  }
  if (!for_callback && rpc__dg_do_common_response(sp, rqe, ccall)) {
    rpc__dg_do_fack_call(sp, rqe, &ccall->c, &sent_any);
  }
  release(ccall);
  return true;
}
