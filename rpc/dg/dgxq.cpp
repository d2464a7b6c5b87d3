/* The transmit queue: set-up, queueing the stub's filled fragment,
 * sending elements (authentication, a full socket, broadcasts; a blast's
 * datagrams in one system call), the give-up test for a silent peer and
 * restarting a queue. */
#include <string.h>

#include "rpc/dg/dgcall.h"
#include "rpc/dg/dgpool.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcsts.h"

namespace {

/* Scaled seconds to wait for an answer by communication timeout 0..9. */
const unsigned32 kAwaitingAckWait[10] = {1, 2, 4, 8, 15, 30, 60, 120, 240, 480};

bool is_data_ptype(unsigned ptype) {
  return ptype <= RPC_C_DG_PT_MAX_TYPE && ((1u << ptype) & RPC_C_DG_PT_MASK_DATA) != 0;
}

bool requests_fack(const rpc_dg_xmitq_t *xq, const rpc_dg_xmitq_elt_t *xqe) {
  return !((xq->base_flags & RPC_C_DG_PF_FRAG) && (xqe->flags & RPC_C_DG_PF_NO_FACK));
}

void send_broadcast(rpc_dg_call_p_t call, rpc_socket_iovec_t *iov, int iovlen) {
  if (!RPC_DG_CALL_IS_CLIENT(call)) RPC_FATAL("RPC_DG_CALL_IS_CLIENT(call)");
  rpc_dg_sock_pool_elt_p_t sp = call->sock_ref;
  unsigned32 st;
  if (!sp->brd_addrs) {
    if (rpc__socket_set_broadcast(sp->sock) != RPC_C_SOCKET_OK) return;
    unsigned32 naf = call->addr->sa.family;
    rpc__naf_get_broadcast(naf, call->addr->rpc_protseq_id, &sp->brd_addrs, &st);
    if (st != rpc_s_ok) {
      sp->brd_addrs = nullptr;
      return;
    }
  }
  unsigned_char_p_t endpoint = nullptr;
  rpc__naf_addr_inq_endpoint(call->addr, &endpoint, &st);
  if (st != rpc_s_ok) return;
  int total = 0;
  for (int i = 0; i < iovlen; i++) total += static_cast<int>(iov[i].len);
  for (unsigned32 i = 0; i < sp->brd_addrs->len; i++) {
    rpc_addr_p_t a = sp->brd_addrs->addrs[i];
    if (!a) continue;
    rpc__naf_addr_set_endpoint(endpoint, &a, &st);
    int cc = 0;
    rpc_socket_error_t error = rpc__socket_sendmsg(sp->sock, iov, iovlen, a, &cc);
    rpc__dg_sock_count_send_error(sp, error);
    if (error != RPC_C_SOCKET_OK || cc != total) {
      RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                     ("(send_broadcast) sendmsg failed, sendcc = %d, sentcc = %d, error = %d\n", total, cc, error));
      break;
    }
    RPC_DG_STATS_INCR(pkts_sent);
    RPC_DG_STATS_INCR(brds_sent);
  }
  rpc__mem_free(endpoint, RPC_C_MEM_STRING);
}

}  // namespace

void rpc__dg_xmitq_reinit(rpc_dg_xmitq_p_t xq) {
  xq->head = xq->first_unsent = xq->tail = xq->rexmitq = xq->part_xqe = nullptr;
  xq->next_fragnum = 0;
  xq->next_serial_num = 0;
  xq->last_fack_serial = 0xFFFF;
  xq->cwindow_size = 0;
  xq->window_size = RPC_C_DG_INITIAL_WINDOW_SIZE;
  xq->blast_size = 0;
  xq->freqs_out = 0;
  xq->push = 0;
  xq->awaiting_ack = 0;
  xq->answered = 0;
  xq->rexmit_timeout = rpc__dg_scaled_seconds(RPC_C_DG_INITIAL_REXMIT_TIMEOUT);
}

void rpc__dg_xmitq_init(rpc_dg_xmitq_p_t xq) {
  memset(xq, 0, sizeof *xq);
  rpc__dg_xmitq_reinit(xq);
  xq->max_rcv_tsdu = RPC_C_DG_INITIAL_MAX_PKT_SIZE;
  xq->max_snd_tsdu = RPC_C_DG_INITIAL_MAX_PKT_SIZE;
  xq->snd_frag_size = RPC_C_DG_INITIAL_MAX_PKT_SIZE;
  xq->max_blast_size = RPC_C_DG_INITIAL_BLAST_SIZE;
  xq->xq_timer = RPC_C_DG_INITIAL_XQ_TIMER;
  xq->xq_timer_throttle = 1;
  xq->high_cwindow = 0;
  xq->hdr.rpc_vers = RPC_C_DG_PROTO_VERS;
  xq->hdr.drep[0] = 0x10;
  xq->hdr.drep[1] = 0;
  xq->hdr.drep[2] = 0;
  xq->hdr.auth_proto = 0;
}

void rpc__dg_xmitq_free(rpc_dg_xmitq_p_t xq, rpc_dg_call_p_t call) {
  xq->awaiting_ack = 0;
  while (xq->head) {
    rpc_dg_xmitq_elt_p_t xqe = xq->head;
    xq->head = xqe->next;
    rpc__dg_pkt_free_xqe(xqe, call);
  }
  xq->first_unsent = xq->tail = xq->rexmitq = nullptr;
  xq->blast_size = 0;
}

void rpc__dg_xmitq_append_pp(rpc_dg_call_p_t call) {
  rpc_dg_xmitq_t *xq = &call->xq;
  rpc_dg_xmitq_elt_p_t xqe = xq->part_xqe;
  if (!xqe) return;
  xqe->next = nullptr;
  xqe->fragnum = xq->next_fragnum++;
  xqe->flags = 0;
  if (!xq->head) {
    xq->head = xq->first_unsent = xq->tail = xqe;
  } else {
    xq->tail->next = xqe;
    xq->tail = xqe;
    if (!xq->first_unsent) xq->first_unsent = xqe;
  }
  if (xqe->fragnum == 0 && !xq->push && RPC_DG_HDR_INQ_PTYPE(&xq->hdr) == RPC_C_DG_PT_REQUEST &&
      !(xq->base_flags & RPC_C_DG_PF_MAYBE))
    xq->base_flags &= static_cast<unsigned16>(~RPC_C_DG_PF_IDEMPOTENT);
  if (!xq->push) xq->base_flags |= RPC_C_DG_PF_FRAG;
  xq->part_xqe = nullptr;
  if (call->key_info && call->auth_epv && is_data_ptype(RPC_DG_HDR_INQ_PTYPE(&xq->hdr))) {
    unsigned32 blk = call->auth_epv->blksize;
    if (blk > 1) {
      unsigned32 len = (xqe->body_len + blk - 1) / blk * blk;
      if (len > RPC_C_DG_MAX_BODY_SIZE) len = RPC_C_DG_MAX_BODY_SIZE;
      memset(xqe->body + xqe->body_len, 0, len - xqe->body_len);
      xqe->body_len = static_cast<unsigned16>(len);
    }
    unsigned32 st;
    call->auth_epv->encrypt(call->key_info, xqe, &st);
  }
}

namespace {

/* The most datagrams handed to the system in one send. */
constexpr unsigned32 kBatch = 64;

/* One element's transmission made ready: the prototype filled for it
 * with a new serial number, and its header and body (with the module's
 * trailer) as iov; old_serial the element's serial before. False when it
 * is not to go: its socket is disabled or the module refused it, and the
 * call has failed. */
struct Prepared {
  rpc_socket_iovec_t iov[2];
  int iovlen;
  unsigned16 old_serial;
};

bool prepare(rpc_dg_xmitq_elt_p_t xqe, rpc_dg_call_p_t call, Prepared *p) {
  rpc_dg_xmitq_t *xq = &call->xq;
  rpc_dg_sock_pool_elt_p_t sp = call->sock_ref;
  if (!sp || (sp->flags & RPC_C_DG_SOCK_IS_DISABLED)) {
    RPC_DBG_PRINTF(rpc_es_dbg_dg_pkt, 5,
                   ("(rpc__dg_xmitq_elt_xmit) socket %d has been disabled\n", sp ? sp->sock : -1));
    rpc__dg_call_signal_failure(call, rpc_s_dg_sock_disabled);
    return false;
  }
  rpc_dg_pkt_hdr_t *hdr = &xq->hdr;
  unsigned ptype = RPC_DG_HDR_INQ_PTYPE(hdr);
  hdr->fragnum = static_cast<unsigned16>(xqe->fragnum);
  hdr->flags = static_cast<unsigned8>(xq->base_flags | xqe->flags);
  hdr->flags2 = static_cast<unsigned8>(xq->base_flags2);
  hdr->len = xqe->body_len;
  hdr->auth_proto = 0;
  p->old_serial = xqe->serial_num;
  xqe->serial_num = xq->next_serial_num++;
  RPC_DG_HDR_SET_SERIAL_NUM(hdr, xqe->serial_num);
  unsigned32 saved_seq = hdr->seq;
  // Written only when it differs: other threads compare a call's sequence
  // with what they received.
  if (ptype == RPC_C_DG_PT_RESPONSE && hdr->seq != call->high_seq) hdr->seq = call->high_seq;
  bool authenticated = call->key_info && call->auth_epv && is_data_ptype(ptype);
  if (xq->push && xqe == xq->tail && (xq->base_flags & RPC_C_DG_PF_FRAG))
    hdr->flags |= RPC_C_DG_PF_LAST_FRAG | RPC_C_DG_PF_NO_FACK;
  bool frq = !(hdr->flags & RPC_C_DG_PF_NO_FACK);
  RPC_DBG_PRINTF(rpc_es_dbg_dg_xmit, 5,
                 ("(rpc__dg_xmitq_elt_xmit) %s %lu.%u.%u len=%lu %s\n", rpc__dg_pkt_name(ptype),
                  (unsigned long)hdr->seq, (unsigned)hdr->fragnum, (unsigned)xqe->serial_num,
                  (unsigned long)hdr->len, frq ? "frq" : ""));
  bool non_last_nofack = (hdr->flags & RPC_C_DG_PF_NO_FACK) && !(hdr->flags & RPC_C_DG_PF_LAST_FRAG);
  if (!xq->awaiting_ack && !non_last_nofack) {
    xq->awaiting_ack = 1;
    xq->awaiting_ack_timestamp = rpc__clock_stamp();
  }
  if (authenticated) hdr->auth_proto = static_cast<unsigned8>(call->auth_epv->auth_proto);
  rpc_socket_iovec_t *iov = p->iov;
  p->iovlen = 1;
  iov[0].base = reinterpret_cast<unsigned8 *>(hdr);
  iov[0].len = RPC_C_DG_PKT_HDR_SIZE;
  iov[1].base = xqe->body;
  iov[1].len = xqe->body_len;
  if (xqe->body_len) p->iovlen = 2;
  if (authenticated) {
    unsigned32 st = rpc_s_ok;
    p->iovlen = 2;
    call->auth_epv->pre_send(call->key_info, xqe, hdr, iov, p->iovlen, xqe->body + xqe->body_len, &st);
    if (st != rpc_s_ok) {
      RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(rpc__dg_xmitq_elt_xmit) auth pre_send failed, status = %x\n", st));
      rpc__dg_call_signal_failure(call, st);
      if (hdr->seq != saved_seq) hdr->seq = saved_seq;
      return false;
    }
    iov[1].len += call->auth_epv->overhead;
  }
  if (!(xq->base_flags & RPC_C_DG_PF_BROADCAST)) {
    /* Header and body go as one buffer, the element's own: the header
     * area lies in front of the body, and the prototype serves the next
     * packet of a batch. */
    memcpy(xqe->hdr_area, hdr, RPC_C_DG_PKT_HDR_SIZE);
    iov[0].base = xqe->hdr_area;
    iov[0].len = RPC_C_DG_PKT_HDR_SIZE + (p->iovlen == 2 ? iov[1].len : 0);
    p->iovlen = 1;
    if (hdr->seq != saved_seq) hdr->seq = saved_seq;
  }
  return true;
}

/* Sends the datagrams in order, as many to a system call as it takes: a
 * datagram refused with an error other than a full socket is lost (the
 * queue sends it again); on a full socket a blocking send waits for room
 * (at most 5 tries of one datagram), one that does not block stops. The
 * number of datagrams that went or were lost. */
unsigned32 send_packets(rpc_dg_call_p_t call, const rpc_socket_iovec_t *pkts, unsigned32 count, boolean32 block) {
  rpc_dg_sock_pool_elt_p_t sp = call->sock_ref;
  unsigned ptype = RPC_DG_HDR_INQ_PTYPE(&call->xq.hdr);
  unsigned32 k = 0;
  int tries = 0;
  while (k < count) {
    int sent = 0;
    rpc_socket_error_t error =
        rpc__socket_sendmmsg(sp->sock, pkts + k, static_cast<int>(count - k), call->addr, &sent);
    if (sent > 0) {
      rpc__dg_sock_count_send_error(sp, RPC_C_SOCKET_OK);
      for (int i = 0; i < sent; i++) {
        RPC_DG_STATS_INCR(pkts_sent);
        RPC_DG_STATS_INCR(pstats[ptype].sent);
      }
      k += static_cast<unsigned32>(sent);
      tries = 0;
      if (k == count) break;
    }
    rpc__dg_sock_count_send_error(sp, error);
    if (error != RPC_C_SOCKET_EWOULDBLOCK || (block && ++tries == 5)) {
      RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                     ("(rpc__dg_xmitq_elt_xmit) sendmsg failed, sendcc = %d, sentcc = %d, error = %d\n",
                      static_cast<int>(pkts[k].len), -1, error));
      k++;
      tries = 0;
      continue;
    }
    if (!block) break;
    RPC_DBG_PRINTF(rpc_es_dbg_dg_xmit, 2, ("(rpc__dg_xmitq_elt_xmit) sendmsg failed with EWOULDBLOCK; waiting\n"));
    rpc__socket_nowriteblock_wait(sp->sock, nullptr);
  }
  return k;
}

/* At most kBatch elements. */
unsigned32 xmit_batch(rpc_dg_xmitq_elt_p_t *xqes, unsigned32 count, rpc_dg_call_p_t call, boolean32 block) {
  rpc_dg_xmitq_t *xq = &call->xq;
  rpc_socket_iovec_t pkts[kBatch];
  unsigned32 index[kBatch];
  unsigned16 old_serials[kBatch];
  unsigned32 ready = 0;
  for (unsigned32 i = 0; i < count; i++) {
    Prepared p;
    if (!prepare(xqes[i], call, &p)) continue;
    if (xq->base_flags & RPC_C_DG_PF_BROADCAST) {
      /* Only a client's requests are broadcast: the prototype's sequence
       * stands. */
      send_broadcast(call, p.iov, p.iovlen);
      continue;
    }
    pkts[ready] = p.iov[0];
    index[ready] = i;
    old_serials[ready] = p.old_serial;
    ready++;
  }
  unsigned32 went = ready ? send_packets(call, pkts, ready, block) : 0;
  xq->timestamp = rpc__clock_stamp();
  if (went == ready) return count;
  /* Nothing of these went: their serial numbers are the next packets'
   * again. */
  xq->next_serial_num = xqes[index[went]]->serial_num;
  for (unsigned32 j = went; j < ready; j++) xqes[index[j]]->serial_num = old_serials[j];
  return index[went];
}

}  // namespace

unsigned32 rpc__dg_xmitq_elts_xmit(rpc_dg_xmitq_elt_p_t *xqes, unsigned32 count, rpc_dg_call_p_t call,
                                   boolean32 block) {
  for (unsigned32 done = 0; done < count;) {
    unsigned32 n = count - done < kBatch ? count - done : kBatch;
    unsigned32 went = xmit_batch(xqes + done, n, call, block);
    done += went;
    if (went < n) return done;
  }
  return count;
}

boolean32 rpc__dg_xmitq_elt_xmit(rpc_dg_xmitq_elt_p_t xqe, rpc_dg_call_p_t call, boolean32 block) {
  return rpc__dg_xmitq_elts_xmit(&xqe, 1, call, block) == 1;
}

boolean32 rpc__dg_xmitq_awaiting_ack_tmo(rpc_dg_xmitq_p_t xq, unsigned32 com_timeout_knob) {
  if (!xq->awaiting_ack || com_timeout_knob >= RPC_C_DG_INFINITE_COM_TIMEOUT) return false;
  rpc_clock_t wait = rpc__dg_scaled_seconds(kAwaitingAckWait[com_timeout_knob]);
  rpc_clock_t now = rpc__clock_stamp();
  if (static_cast<signed32>(now - (xq->awaiting_ack_timestamp + wait)) < 0) return false;
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                 ("(rpc__dg_xmitq_awaiting_ack_tmo) timeout (timestamp=%lu, wait_time=%lu, now=%lu) [%s]\n",
                  (unsigned long)xq->awaiting_ack_timestamp, (unsigned long)wait, (unsigned long)now,
                  rpc__dg_act_seq_string(&xq->hdr)));
  return true;
}

void rpc__dg_xmitq_restart(rpc_dg_call_p_t call) {
  rpc_dg_xmitq_t *xq = &call->xq;
  if (xq->blast_size == 0) {
    unsigned32 n = 0;
    rpc_dg_xmitq_elt_p_t *link = &xq->rexmitq;
    for (rpc_dg_xmitq_elt_p_t xqe = xq->head; xqe && xqe != xq->first_unsent; xqe = xqe->next) {
      if (xqe->in_cwindow) {
        xqe->in_cwindow = 0;
        if (xq->cwindow_size) xq->cwindow_size--;
        if (requests_fack(xq, xqe) && xq->freqs_out) xq->freqs_out--;
      }
      *link = xqe;
      link = &xqe->next_rexmit;
      n++;
    }
    *link = nullptr;
    if (n == 0 && xq->first_unsent) n = 1;
    xq->blast_size = static_cast<unsigned8>(n > 2 ? 2 : n);
  }
  if (xq->blast_size > 0) {
    if (call->state == rpc_e_dg_cs_final)
      rpc__dg_call_xmit(call, false);
    else
      rpc__dg_call_signal(call);
  }
}
