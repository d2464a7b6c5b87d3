/* Flow control and retransmission: blasts, the retransmission timer with
 * its back-off, the fack sender and the processing of received facks with
 * their selective acknowledgements, blast growth and congestion.
 *
 * A fack for a call whose thread transmits sends the next blast itself,
 * on the listener's thread and without blocking: the stub's thread is
 * woken only when its queue has room for a batch of data or a blast is
 * left to it (the one that first sends the last fragment of a push, or
 * what a full socket kept back).
 *
 * A fack body comes from a peer: its fixed fields are read only when its
 * length holds them, its mask words only as far as both its own count and
 * the body's length reach, and a transport size that would leave a
 * fragment no body is ignored. */
#include <string.h>

#include "rpc/dg/dgcall.h"
#include "rpc/dg/dgpool.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcsts.h"

namespace {

const unsigned8 kFackTarget[17] = {0, 1, 2, 2, 2, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4};

/* Offsets within a fack body. */
const unsigned32 kFackWindow = 2;
const unsigned32 kFackMaxTsdu = 4;
const unsigned32 kFackSerial = 12;
const unsigned32 kFackSelackLen = 14;
/* The most mask words a fack carries: the receive queue reaches no more
 * than 96 fragments ahead. */
const unsigned32 kMaxSelackWords = (RPC_C_DG_MAX_RECVQ_LEN + 31) / 32 + 1;

bool requests_fack(const rpc_dg_xmitq_t *xq, const rpc_dg_xmitq_elt_t *xqe) {
  return !((xq->base_flags & RPC_C_DG_PF_FRAG) && (xqe->flags & RPC_C_DG_PF_NO_FACK));
}

bool is_last_frag(const rpc_dg_xmitq_t *xq, const rpc_dg_xmitq_elt_t *xqe) {
  return xq->push && xqe == xq->tail;
}

void dec(unsigned8 *v) {
  if (*v) (*v)--;
}
void dec(unsigned16 *v) {
  if (*v) (*v)--;
}

/* Does a thread of the call send what the fack handler leaves: the stub
 * transmitting or pushing its data, or waiting for the answer while lost
 * fragments of its own go again. */
bool has_sender(const rpc_dg_call_t *call) {
  return call->state == rpc_e_dg_cs_xmit || call->state == rpc_e_dg_cs_recv;
}

/* Fragments queued and never sent. */
unsigned32 unsent_count(const rpc_dg_xmitq_t *xq) {
  return xq->first_unsent ? static_cast<unsigned16>(xq->next_fragnum - xq->first_unsent->fragnum) : 0;
}

/* The in-order count kept while a fack is processed. */
struct FackWalk {
  unsigned32 count = 0;
  unsigned32 lost = 0;
  /* Elements acknowledged and freed, and their bytes. */
  unsigned32 freed = 0;
  unsigned32 freed_bytes = 0;
  unsigned16 prev = 0;
  bool body = false;
};

void count_acked(FackWalk &w, const rpc_dg_xmitq_t *xq, const rpc_dg_xmitq_elt_t *xqe) {
  if (!w.body) {
    w.count++;
    return;
  }
  unsigned16 s = xqe->serial_num;
  bool frq = requests_fack(xq, xqe);
  if (s == static_cast<unsigned16>(w.prev + 1)) {
    w.count = frq && s != xq->last_fack_serial ? 0 : w.count + 1;
    w.prev = s;
  } else if (RPC_DG_SERIAL_IS_LT(w.prev, s) && RPC_DG_SERIAL_IS_LTE(s, xq->last_fack_serial)) {
    w.count = frq && s != xq->last_fack_serial ? 0 : 1;
    w.prev = s;
  }
}

void count_lost(FackWalk &w, const rpc_dg_xmitq_t *xq, const rpc_dg_xmitq_elt_t *xqe) {
  unsigned16 s = xqe->serial_num;
  if (s == static_cast<unsigned16>(w.prev + 1)) {
    if (requests_fack(xq, xqe) && s != xq->last_fack_serial) w.count = 0;
    w.prev = s;
  } else if (RPC_DG_SERIAL_IS_LT(w.prev, s) && RPC_DG_SERIAL_IS_LTE(s, xq->last_fack_serial)) {
    w.count = 0;
    w.prev = s;
  }
}

/* Declares an element lost: out of the window, onto the retransmission
 * list (whose last link is *tail). */
void mark_lost(FackWalk &w, rpc_dg_xmitq_t *xq, rpc_dg_xmitq_elt_p_t xqe, rpc_dg_xmitq_elt_p_t **tail,
               bool last_counts) {
  count_lost(w, xq, xqe);
  if (xqe->in_cwindow) {
    xqe->in_cwindow = 0;
    dec(&xq->cwindow_size);
    if (requests_fack(xq, xqe) || (last_counts && is_last_frag(xq, xqe))) dec(&xq->freqs_out);
  }
  w.lost++;
  xqe->next_rexmit = nullptr;
  **tail = xqe;
  *tail = &xqe->next_rexmit;
}

void do_fack_body(rpc_dg_recvq_elt_p_t rqe, rpc_dg_call_p_t call, boolean32 swap) {
  rpc_dg_xmitq_t *xq = &call->xq;
  const unsigned8 *body = RPC_DG_RQE_BODY(rqe);
  if (rqe->hdrp->len < RPC_C_DG_FACK_BODY_MIN || body[0] != 1) return;
  xq->window_size = rpc__dg_get16(body + kFackWindow, swap);
  /* No receiver queues more than a receive queue holds: a larger window
   * would let a peer have a call hold its whole answer in flight. */
  if (xq->window_size > RPC_C_DG_MAX_RECVQ_LEN) xq->window_size = RPC_C_DG_MAX_RECVQ_LEN;
  unsigned32 peer_tsdu = rpc__dg_get32(body + kFackMaxTsdu, swap);
  unsigned32 size = xq->max_rcv_tsdu;
  if (xq->max_snd_tsdu < size) size = xq->max_snd_tsdu;
  if (peer_tsdu < size) size = peer_tsdu;
  if (size > RPC_C_DG_MAX_PKT_SIZE) size = RPC_C_DG_MAX_PKT_SIZE;
  size &= ~7u;
  unsigned32 overhead = call->key_info && call->auth_epv ? call->auth_epv->overhead + call->auth_epv->blksize : 0;
  /* A size that leaves a fragment no body is not taken. */
  if (size >= RPC_C_DG_PKT_HDR_SIZE + overhead + 8) xq->snd_frag_size = size;
  RPC_DBG_PRINTF(rpc_es_dbg_dg_pkt, 6,
                 ("(do_fack_body) <-- ws %lu, max_tsdu %lu, max_path_tpdu %lu\n", (unsigned long)xq->window_size,
                  (unsigned long)peer_tsdu, (unsigned long)rpc__dg_get32(body + 8, swap)));
}

void do_fack_selack(rpc_dg_recvq_elt_p_t rqe, rpc_dg_call_p_t call, FackWalk &w, boolean32 swap,
                    rpc_dg_xmitq_elt_p_t **rexmit_tail) {
  rpc_dg_xmitq_t *xq = &call->xq;
  if (!xq->head) return;
  const unsigned8 *body = RPC_DG_RQE_BODY(rqe);
  unsigned32 len = rqe->hdrp->len;
  if (len < RPC_C_DG_FACK_BODY_FIXED) return;
  unsigned32 nwords = rpc__dg_get16(body + kFackSelackLen, swap);
  unsigned32 room = (len - RPC_C_DG_FACK_BODY_FIXED) / 4;
  if (nwords > room) nwords = room;
  if (nwords > kMaxSelackWords) nwords = kMaxSelackWords;
  unsigned32 mask[kMaxSelackWords];
  for (unsigned32 i = 0; i < nwords; i++) mask[i] = rpc__dg_get32(body + RPC_C_DG_FACK_BODY_FIXED + 4 * i, swap);
  unsigned16 base = static_cast<unsigned16>(rqe->hdrp->fragnum + 1);
  rpc_dg_xmitq_elt_p_t prev = nullptr;
  rpc_dg_xmitq_elt_p_t xqe = xq->head;
  /* Elements already acknowledged in order were freed; start after any
   * still in front of the mask's first fragment. */
  while (xqe && xqe != xq->first_unsent && RPC_DG_FRAGNUM_IS_LT(xqe->fragnum, base)) {
    prev = xqe;
    xqe = xqe->next;
  }
  for (unsigned32 wi = 0; wi < nwords && xqe && xqe != xq->first_unsent; wi++) {
    unsigned32 word = mask[wi];
    for (unsigned32 bit = 0; bit < 32 && xqe && xqe != xq->first_unsent; bit++) {
      if (wi == nwords - 1 && (word >> bit) == 0) break;
      unsigned16 frag = static_cast<unsigned16>(base + wi * 32 + bit);
      if (static_cast<unsigned16>(xqe->fragnum) != frag) continue;
      if (word & (1u << bit)) {
        count_acked(w, xq, xqe);
        if (xqe->in_cwindow) {
          xqe->in_cwindow = 0;
          dec(&xq->cwindow_size);
          if (requests_fack(xq, xqe) || is_last_frag(xq, xqe)) dec(&xq->freqs_out);
        }
        rpc_dg_xmitq_elt_p_t next = xqe->next;
        if (prev)
          prev->next = next;
        else
          xq->head = next;
        if (xq->tail == xqe) xq->tail = prev;
        w.freed++;
        w.freed_bytes += xqe->body_len;
        rpc__dg_pkt_free_xqe(xqe, call);
        xqe = next;
      } else {
        if (RPC_DG_SERIAL_IS_LT(xqe->serial_num, xq->last_fack_serial)) mark_lost(w, xq, xqe, rexmit_tail, false);
        prev = xqe;
        xqe = xqe->next;
      }
    }
  }
  for (; xqe && xqe != xq->first_unsent; xqe = xqe->next)
    if (RPC_DG_SERIAL_IS_LTE(xqe->serial_num, xq->last_fack_serial)) mark_lost(w, xq, xqe, rexmit_tail, true);
}

}  // namespace

unsigned32 rpc__dg_fack_target(unsigned32 window_size) {
  return window_size <= 16 ? kFackTarget[window_size] : (window_size / 4) & 0xFFu;
}

void rpc__dg_call_xmit(rpc_dg_call_p_t call, boolean32 block) {
  rpc_dg_xmitq_t *xq = &call->xq;
  signed32 target = static_cast<signed32>(rpc__dg_fack_target(xq->window_size));
  unsigned32 mid = target - static_cast<signed32>(xq->freqs_out) > 1 ? xq->blast_size / 2u : 0;
  bool fragmented = (xq->base_flags & RPC_C_DG_PF_FRAG) != 0;
  unsigned32 blast = xq->blast_size;
  /* What each packet of the blast did to the queue, so that packets a
   * full socket kept back can be put back. */
  struct Taken {
    rpc_dg_xmitq_elt_p_t xqe;
    bool from_rexmitq, first, frq, entered, rexmit;
  };
  Taken taken[256];
  rpc_dg_xmitq_elt_p_t xqes[256];
  unsigned32 n = 0;
  unsigned32 sent = 0;
  for (unsigned32 i = 1; i <= blast; i++) {
    Taken t = {};
    t.from_rexmitq = xq->rexmitq != nullptr;
    if (t.from_rexmitq) {
      t.xqe = xq->rexmitq;
      xq->rexmitq = t.xqe->next_rexmit;
      t.rexmit = t.xqe != xq->first_unsent;
    } else {
      t.xqe = xq->first_unsent;
    }
    rpc_dg_xmitq_elt_p_t xqe = t.xqe;
    if (!xqe) {
      RPC_DBG_PRINTF(rpc_es_dbg_dg_xmit, 5, ("(rpc__dg_call_xmit) Premature end of queue\n"));
      break;
    }
    if (fragmented) {
      if (i == mid || i == blast)
        xqe->flags &= static_cast<unsigned16>(~RPC_C_DG_PF_NO_FACK);
      else
        xqe->flags |= RPC_C_DG_PF_NO_FACK;
    }
    t.frq = requests_fack(xq, xqe);
    if (t.frq) xq->freqs_out++;
    t.entered = !xqe->in_cwindow;
    if (t.entered) {
      xqe->in_cwindow = 1;
      sent++;
    }
    t.first = !t.rexmit && xqe == xq->first_unsent;
    if (t.first) xq->first_unsent = xqe->next;
    taken[n] = t;
    xqes[n++] = xqe;
  }
  unsigned32 went = rpc__dg_xmitq_elts_xmit(xqes, n, call, block);
  unsigned32 left = 0;
  if (went < n && has_sender(call)) {
    /* A full socket: the packets that did not go are left to the call's
     * own thread, which waits for room (the caller wakes it). */
    left = n - went;
    for (unsigned32 j = n; j-- > went;) {
      const Taken &t = taken[j];
      if (t.frq) dec(&xq->freqs_out);
      if (t.entered) {
        t.xqe->in_cwindow = 0;
        sent--;
      }
      if (t.from_rexmitq) {
        t.xqe->next_rexmit = xq->rexmitq;
        xq->rexmitq = t.xqe;
      }
      if (t.first) xq->first_unsent = t.xqe;
    }
    n = went;
  }
  for (unsigned32 j = 0; j < n; j++)
    if (taken[j].rexmit) RPC_DG_STATS_INCR(dups_sent);
  xq->cwindow_size = static_cast<unsigned16>(xq->cwindow_size + sent);
  if (xq->cwindow_size > xq->high_cwindow)
    xq->high_cwindow = static_cast<unsigned8>(xq->cwindow_size > 255 ? 255 : xq->cwindow_size);
  xq->timestamp = rpc__clock_stamp();
  if (!left) xq->rexmitq = nullptr;
  xq->blast_size = static_cast<unsigned8>(left);
}

void rpc__dg_call_xmitq_timer(rpc_dg_call_p_t call) {
  rpc_dg_xmitq_t *xq = &call->xq;
  if (call->status != rpc_s_ok && call->status != rpc_s_call_faulted) return;
  if (!xq->head) return;
  if (!rpc__clock_aged(xq->timestamp, xq->rexmit_timeout)) return;
  if (rpc__dg_xmitq_awaiting_ack_tmo(xq, call->com_timeout_knob)) {
    rpc__dg_call_signal_failure(call, rpc_s_comm_failure);
    return;
  }
  rpc_dg_xmitq_elt_p_t xqe = xq->head;
  if (xqe != xq->first_unsent) {
    xq->rexmitq = xqe;
    xqe->next_rexmit = nullptr;
  }
  rpc_clock_t limit = rpc__dg_scaled_seconds(RPC_C_DG_MAX_REXMIT_TIMEOUT);
  xq->rexmit_timeout = 2 * xq->rexmit_timeout < limit ? 2 * xq->rexmit_timeout : limit;
  if (xqe->in_cwindow) {
    xqe->in_cwindow = 0;
    dec(&xq->cwindow_size);
    if (requests_fack(xq, xqe) || is_last_frag(xq, xqe)) dec(&xq->freqs_out);
  }
  xq->blast_size = 1;
  RPC_DBG_PRINTF(rpc_es_dbg_dg_xmit, 4,
                 ("(rpc__dg_call_xmitq_timer) re-xmit'ing %lu.%u [%s]\n", (unsigned long)xq->hdr.seq,
                  (unsigned)xqe->fragnum, rpc__dg_act_seq_string(&xq->hdr)));
  if (call->state == rpc_e_dg_cs_final)
    rpc__dg_call_xmit(call, false);
  else
    rpc__dg_call_signal(call);
}

void rpc__dg_call_xmit_fack(rpc_dg_call_p_t call, rpc_dg_recvq_elt_p_t rqe, boolean32 is_nocall) {
  rpc_dg_xmitq_t *xq = &call->xq;
  rpc_dg_recvq_t *rq = &call->rq;
  if (!call->sock_ref || !call->addr) return;
  rpc_dg_pkt_hdr_t hdr = xq->hdr;
  hdr.ptype = is_nocall ? RPC_C_DG_PT_NOCALL : RPC_C_DG_PT_FACK;
  hdr.flags = 0;
  hdr.fragnum = static_cast<unsigned16>(rq->next_fragnum - 1);
  unsigned8 body[RPC_C_DG_FACK_BODY_FIXED + 4 * kMaxSelackWords];
  memset(body, 0, sizeof body);
  body[0] = 1;
  unsigned16 window;
  if (!call->has_pkt_reservation)
    window = 0;
  else if (rqe && (rqe->flags & RPC_C_DG_RQE_RATIONING))
    window = 1;
  else if (rqe && (rqe->flags & RPC_C_DG_RQE_LOW_ON_PKTS))
    window = 2;
  else
    window = static_cast<unsigned16>(rq->window_size < RPC_C_DG_MAX_RECVQ_LEN - rq->queue_len
                                          ? rq->window_size
                                          : RPC_C_DG_MAX_RECVQ_LEN - rq->queue_len);
  unsigned32 max_tsdu = xq->max_rcv_tsdu > RPC_C_DG_MAX_PKT_SIZE ? RPC_C_DG_MAX_PKT_SIZE : xq->max_rcv_tsdu;
  unsigned32 max_frag = xq->max_snd_tsdu > RPC_C_DG_MAX_PKT_SIZE ? RPC_C_DG_MAX_PKT_SIZE : xq->max_snd_tsdu;
  unsigned16 serial = rqe ? RPC_DG_HDR_INQ_SERIAL_NUM(rqe->hdrp) : rq->high_serial_num;
  memcpy(body + kFackWindow, &window, 2);
  memcpy(body + kFackMaxTsdu, &max_tsdu, 4);
  memcpy(body + 8, &max_frag, 4);
  memcpy(body + kFackSerial, &serial, 2);
  unsigned32 words = 0;
  unsigned32 mask[kMaxSelackWords] = {};
  if (RPC_DG_FRAGNUM_IS_LT(rq->next_fragnum, rq->high_fragnum)) {
    words = static_cast<unsigned16>(rq->high_fragnum - rq->next_fragnum) / 32u + 1;
    if (words > kMaxSelackWords) words = kMaxSelackWords;
    for (rpc_dg_recvq_elt_p_t e = rq->last_inorder ? rq->last_inorder->next : rq->head; e; e = e->next) {
      unsigned32 k = static_cast<unsigned16>(e->hdrp->fragnum - rq->next_fragnum);
      if (k < 32 * words) mask[k / 32] |= 1u << (k % 32);
    }
  }
  unsigned16 selack_len = static_cast<unsigned16>(words);
  memcpy(body + kFackSelackLen, &selack_len, 2);
  memcpy(body + RPC_C_DG_FACK_BODY_FIXED, mask, 4 * (words ? words : 1));
  unsigned32 body_len = words > 1 ? RPC_C_DG_FACK_BODY_FIXED + 4 * words : RPC_C_DG_FACK_BODY_SIZE;
  hdr.len = static_cast<unsigned16>(body_len);
  rpc_socket_iovec_t iov[2] = {{reinterpret_cast<unsigned8 *>(&hdr), RPC_C_DG_PKT_HDR_SIZE}, {body, body_len}};
  boolean32 sent;
  rpc__dg_xmit_pkt(call->sock_ref->sock, call->addr, iov, 2, &sent);
  RPC_DBG_PRINTF(rpc_es_dbg_dg_xmit, 5,
                 ("(rpc__dg_call_xmit_fack) %lu.%u ws %lu mask [0x%x]\n", (unsigned long)hdr.seq,
                  (unsigned)hdr.fragnum, (unsigned long)window, mask[0]));
}

void rpc__dg_do_fack_call(rpc_dg_sock_pool_elt_p_t, rpc_dg_recvq_elt_p_t rqe, rpc_dg_call_p_t call,
                          boolean32 *sent_any) {
  rpc_dg_xmitq_t *xq = &call->xq;
  rpc_dg_pkt_hdr_p_t hdrp = rqe->hdrp;
  boolean32 swap = RPC_DG_HDR_INQ_DREP_INT(hdrp) != RPC_C_DG_LOCAL_DREP_INT;
  const unsigned8 *body = RPC_DG_RQE_BODY(rqe);
  call->last_rcv_timestamp = rpc__dg_call_clock(call);
  xq->awaiting_ack = 0;
  xq->rexmitq = nullptr;
  FackWalk w;
  w.prev = xq->last_fack_serial;
  /* The serial number needs the body's first 14 bytes. */
  w.body = hdrp->len >= kFackSerial + 2 && body[0] == 1;
  if (w.body) xq->last_fack_serial = rpc__dg_get16(body + kFackSerial, swap);
  while (xq->head && xq->head != xq->first_unsent &&
         RPC_DG_FRAGNUM_IS_LTE(static_cast<unsigned16>(xq->head->fragnum), hdrp->fragnum)) {
    rpc_dg_xmitq_elt_p_t xqe = xq->head;
    count_acked(w, xq, xqe);
    if (xqe->in_cwindow) {
      xqe->in_cwindow = 0;
      dec(&xq->cwindow_size);
      if (requests_fack(xq, xqe)) dec(&xq->freqs_out);
    }
    xq->head = xqe->next;
    w.freed++;
    w.freed_bytes += xqe->body_len;
    rpc__dg_pkt_free_xqe(xqe, call);
  }
  if (!xq->head) xq->tail = nullptr;
  rpc_dg_xmitq_elt_p_t *rexmit_tail = &xq->rexmitq;
  if (hdrp->len != 0) {
    do_fack_body(rqe, call, swap);
    if (hdrp->len > RPC_C_DG_FACK_BODY_MIN && body[0] == 1) do_fack_selack(rqe, call, w, swap, &rexmit_tail);
  }
  if (w.freed && rpc_g_dg_peer_moved) rpc_g_dg_peer_moved(call, w.freed, w.freed_bytes);
  unsigned32 bs = xq->blast_size + 2 * w.count;
  if (bs > xq->max_blast_size) bs = xq->max_blast_size;
  if (bs < 2) bs = 2;
  if (xq->window_size < xq->cwindow_size + bs)
    bs = xq->window_size > xq->cwindow_size ? xq->window_size - xq->cwindow_size : 0;
  if (w.lost == 0) {
    if (xq->xq_timer > 0) xq->xq_timer--;
  } else {
    if (xq->max_blast_size > 4) {
      xq->max_blast_size = static_cast<unsigned8>(xq->max_blast_size - 2);
      xq->xq_timer_throttle++;
      if (xq->xq_timer_throttle < RPC_C_DG_MAX_XQ_TIMER_THROTTLE)
        xq->xq_timer_throttle++;
      else
        xq->xq_timer_throttle = RPC_C_DG_MAX_XQ_TIMER_THROTTLE;
      RPC_DBG_PRINTF(rpc_es_dbg_dg_pkt, 5, ("(do_fack) Lowering blast size %lu\n", (unsigned long)xq->max_blast_size));
    }
    xq->xq_timer = static_cast<unsigned16>(xq->xq_timer_throttle * 8);
    xq->high_cwindow = 0;
  }
  if (xq->xq_timer == 0) {
    if (xq->high_cwindow < xq->window_size) {
      xq->max_blast_size = static_cast<unsigned8>(xq->max_blast_size + 2 > RPC_C_DG_MAX_BLAST_SIZE
                                                       ? RPC_C_DG_MAX_BLAST_SIZE
                                                       : xq->max_blast_size + 2);
      xq->xq_timer = static_cast<unsigned16>(xq->xq_timer_throttle * 8);
      RPC_DBG_PRINTF(rpc_es_dbg_dg_pkt, 5, ("(do_fack) Raising blast size %lu\n", (unsigned long)xq->max_blast_size));
    } else {
      xq->xq_timer_throttle++;
      if (xq->xq_timer_throttle < RPC_C_DG_MAX_XQ_TIMER_THROTTLE)
        xq->xq_timer_throttle++;
      else
        xq->xq_timer_throttle = RPC_C_DG_MAX_XQ_TIMER_THROTTLE;
      xq->xq_timer = static_cast<unsigned16>(xq->xq_timer_throttle * 8);
      xq->high_cwindow = 0;
    }
  }
  unsigned32 can = w.lost + unsent_count(xq);
  xq->blast_size = static_cast<unsigned8>(bs < can ? bs : can);
  RPC_DBG_PRINTF(rpc_es_dbg_dg_pkt, 5,
                 ("(do_fack%s%s) frag %lu, cws %lu, bs %lu, fo %lu\n", bs > can ? "-slow-q" : "",
                  w.lost ? "-loss" : "", (unsigned long)hdrp->fragnum, (unsigned long)xq->cwindow_size,
                  (unsigned long)xq->blast_size, (unsigned long)xq->freqs_out));
  *sent_any = xq->blast_size > 0;
  if (xq->window_size != 0) xq->rexmit_timeout = rpc__dg_scaled_seconds(RPC_C_DG_INITIAL_REXMIT_TIMEOUT);
  if (!has_sender(call)) {
    if (xq->blast_size > 0 && call->state == rpc_e_dg_cs_final)
      rpc__dg_call_xmit(call, false);
    else
      rpc__dg_call_signal(call);
    return;
  }
  /* The blast goes from here, without waiting for the stub's thread; that
   * thread is woken only when it has something to do: the socket was
   * full, or its queue has room for a batch of its data. The blast that
   * first sends the last fragment is the pushing thread's own: the call
   * moves on as that packet leaves, so a server's call is final before its
   * client can have all of the answer and call again. */
  bool ends_push = xq->push && xq->first_unsent && unsent_count(xq) <= xq->blast_size;
  if (xq->blast_size > 0 && !ends_push) rpc__dg_call_xmit(call, false);
  bool room = !xq->push && unsent_count(xq) <= rpc__dg_xmitq_ahead(call) / 2;
  if (xq->blast_size > 0 || (call->state == rpc_e_dg_cs_xmit && room)) rpc__dg_call_signal(call);
}
