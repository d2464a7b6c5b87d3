// An association's fragment input and output: the queue of received
// fragments that callers take from (waiting on the association's fragment
// condition, or reading the connection themselves while the receiver
// stands aside), the dummy fragment that wakes a taker without data, and the
// one gather-send everything leaves by (a run of whole fragments of a large
// stub buffer leaves in one write; a server's through its connection's send
// queue, rpc/cn/cnsendq.h). The send releases the global mutex only around
// the socket write; the send-in-progress bit tells the receiver, which
// waits for it before it acts on what it read.
#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <sys/socket.h>

#include <vector>

#include "rpc/cn/cnassoc.h"
#include "rpc/cn/cnnet.h"
#include "rpc/cn/cnpkt.h"
#include "rpc/cn/cnsendq.h"
#include "rpc/cominit.h"
#include "rpc/exc_handling.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcmutex.h"
#include "rpc/win32/winsock.h"

namespace {

unsigned Low32(const void *p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

void Append(rpc_cn_assoc_p_t assoc, rpc_cn_fragbuf_p_t fb) {
  fb->link.next = nullptr;
  if (assoc->frags.last)
    static_cast<rpc_cn_fragbuf_p_t>(assoc->frags.last)->link.next = fb;
  else
    assoc->frags.first = fb;
  assoc->frags.last = fb;
}

// The association whose fragment signal the calling thread holds back, and
// whether one is owed (rpc__cn_assoc_hold_frag_signal).
struct HeldSignal {
  rpc_cn_assoc_p_t assoc = nullptr;
  bool owed = false;
};
thread_local HeldSignal held;

bool Queued(rpc_cn_assoc_p_t assoc, rpc_cn_fragbuf_p_t fb) {
  for (auto *p = static_cast<rpc_cn_fragbuf_p_t>(assoc->frags.first); p;
       p = static_cast<rpc_cn_fragbuf_p_t>(p->link.next))
    if (p == fb) return true;
  return false;
}

// Writes what the socket takes now of the gather list, waiting (with the
// cancel wake-up watched) while it takes nothing, at most the idle time: a
// peer that reads nothing must not hold the sender. A Winsock code (10060
// when the idle time passed); *cc the bytes written. A cancel leaves by a
// jump: nothing here owns memory.
int SendSome(rpc_socket_t sock, struct iovec *iov, size_t count, int *cc) {
  struct msghdr msg = {};
  msg.msg_iov = iov;
  msg.msg_iovlen = count;
  for (;;) {
    ssize_t n = sendmsg(sock, &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0) {
      *cc = static_cast<int>(n);
      return RPC_C_SOCKET_OK;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return rpc__socket_error_of_errno(errno);
    int serr = rpc__cn_socket_wait(sock, POLLOUT, static_cast<int>(rpc_g_cn_idle_timeout_ms));
    if (serr != RPC_C_SOCKET_OK) return serr;
  }
}

// One write with the global mutex released and the send-in-progress bit
// set; true when a cancel ended it (nothing was sent then).
bool AttemptSend(rpc_cn_assoc_p_t assoc, struct iovec *iov, size_t count, int *err, int *cc) {
  volatile bool cancelled = false;
  TRY
    assoc->conn_flags |= RPC_C_CN_ASSOC_SEND_IN_PROGRESS;
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    dce_pthread_testcancel();
    *err = SendSome(assoc->socket, iov, count, cc);
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    assoc->conn_flags &= ~static_cast<unsigned32>(RPC_C_CN_ASSOC_SEND_IN_PROGRESS);
  CATCH(exc_e_cancel)
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    assoc->conn_flags &= ~static_cast<unsigned32>(RPC_C_CN_ASSOC_SEND_IN_PROGRESS);
    cancelled = true;
  ENDTRY
  return cancelled;
}

// Writes the gather list, which holds frags whole fragments the first of
// which starts at first_buffer, with the global mutex released around each
// write; a cancel meanwhile is handled as the call's rules say. *st as
// rpc__cn_assoc_send_frag's.
void SendGathered(rpc_cn_assoc_p_t assoc, std::vector<rpc_cn_iov_pair_t> &pairs, size_t total,
                  const unsigned8 *first_buffer, unsigned32 frags, unsigned32 *st) {
  size_t first = 0;
  int serr = RPC_C_SOCKET_OK;
  std::vector<struct iovec> iov;
  if (assoc->flags & RPC_C_CN_ASSOC_SERVER) {
    // A server's sends go through the connection's send queue: its peer
    // may be slow to take them.
    if (rpc__cn_sendq_send(assoc, pairs.data(), pairs.size(), total, &serr)) {
      (void)rpc__cn_call_local_cancel(assoc->call, st);
      RPC_DBG_PRINTF(11, 1,
                     ("(rpc__cn_assoc_send_frag) call_rep->%x assoc->%x desc->%x cancel caught\n",
                      Low32(assoc->call), Low32(assoc), assoc->socket));
      return;
    }
    total = 0;
  }
  iov.reserve(pairs.size());
  while (total > 0 && serr == RPC_C_SOCKET_OK) {
    int attempt_err = RPC_C_SOCKET_OK;
    int cc = 0;
    iov.clear();
    for (size_t i = first; i < pairs.size(); i++) iov.push_back({pairs[i].base, pairs[i].len});
    bool cancelled = AttemptSend(assoc, iov.data(), iov.size(), &attempt_err, &cc);
    boolean32 go_on = TRUE;
    if (cancelled) {
      go_on = rpc__cn_call_local_cancel(assoc->call, st);
      RPC_DBG_PRINTF(11, 1,
                     ("(rpc__cn_assoc_send_frag) call_rep->%x assoc->%x desc->%x cancel caught\n",
                      Low32(assoc->call), Low32(assoc), assoc->socket));
    }
    // The receiver may wait on its condition aside from the socket while
    // the caller waits for this send: both are woken.
    if (assoc->conn_flags & RPC_C_CN_ASSOC_RCVR_WAITING) RPC_COND_BROADCAST(assoc->rcvr_cond);
    if (!go_on) return;
    if (cancelled) continue;
    serr = attempt_err;
    if (serr != RPC_C_SOCKET_OK) break;
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                   ("CN: call_rep->%x assoc->%x desc->%x sent %d bytes\n", Low32(assoc->call), Low32(assoc),
                    assoc->socket, static_cast<int>(cc)));
    size_t done = static_cast<size_t>(cc);
    total -= done;
    while (done > 0 && first < pairs.size()) {
      if (done >= pairs[first].len) {
        done -= pairs[first].len;
        first++;
      } else {
        pairs[first].base += done;
        pairs[first].len -= static_cast<unsigned32>(done);
        done = 0;
      }
    }
    while (first < pairs.size() && pairs[first].len == 0 && total > 0) first++;
  }
  if (serr != RPC_C_SOCKET_OK) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                   ("(rpc__cn_assoc_send_frag) call_rep->%x assoc->%x desc->%x SENDMSG failed, error=%d\n",
                    Low32(assoc->call), Low32(assoc), assoc->socket, serr));
    // A peer that took nothing for the idle time loses its connection:
    // its receiver ends the association.
    if (serr == RPC_C_SOCKET_ETIMEDOUT) {
      unsigned32 close_st;
      rpc__cn_network_close_connect(assoc, &close_st);
    }
    assoc->status = rpc_s_connection_closed;
    *st = rpc_s_connection_closed;
    return;
  }
  if (first_buffer) {
    unsigned8 ptype = first_buffer[RPC_C_CN_OFF_PTYPE];
    if (ptype < RPC_C_CN_PKT_TYPE_COUNT) rpc_g_cn_stats.pstats[ptype].sent.fetch_add(frags, std::memory_order_relaxed);
    for (unsigned32 f = 0; f < frags && RPC_DBG(14, 1); f++)
      rpc__printf("PACKET: type->%s flags->%x drep->%02x%02x%02x%02x frag_len->%d auth_len->%d call_id->%x\n",
                  rpc__cn_pkt_type_name(ptype), first_buffer[3], first_buffer[4], first_buffer[5], first_buffer[6],
                  first_buffer[7], first_buffer[8] | first_buffer[9] << 8, first_buffer[10] | first_buffer[11] << 8,
                  static_cast<unsigned>(first_buffer[12] | first_buffer[13] << 8 | first_buffer[14] << 16 |
                                        static_cast<unsigned>(first_buffer[15]) << 24));
  }
  rpc_g_cn_stats.pkts_sent.fetch_add(frags, std::memory_order_relaxed);
  assoc->security.send_seq += frags;
  *st = rpc_s_ok;
}

}  // namespace

// What a queued fragment counts against its association's queue: the room
// of the buffer it took, not only the bytes it holds, so that a peer's
// small fragments, each in a buffer of its own, cannot make the queue hold
// hundreds of times the memory it allows.
static unsigned32 QueueCharge(rpc_cn_fragbuf_p_t fb) { return fb->max_data_size ? fb->max_data_size : fb->data_size; }

void rpc__cn_assoc_queue_frag(rpc_cn_assoc_p_t assoc, rpc_cn_fragbuf_p_t fragbuf, boolean32 signal) {
  Append(assoc, fragbuf);
  assoc->queued_bytes += QueueCharge(fragbuf);
  if (!signal || !assoc->frag_waiters) return;
  if (held.assoc == assoc)
    held.owed = true;
  else
    RPC_COND_SIGNAL(assoc->frag_cond);
}

void rpc__cn_assoc_hold_frag_signal(rpc_cn_assoc_p_t assoc) {
  if (held.assoc != assoc) rpc__cn_assoc_send_held_frag_signal();
  held.assoc = assoc;
}

void rpc__cn_assoc_send_held_frag_signal() {
  rpc_cn_assoc_p_t assoc = held.assoc;
  bool owed = held.owed;
  held = HeldSignal{};
  if (owed) RPC_COND_SIGNAL(assoc->frag_cond);
}

void rpc__cn_assoc_took_bytes(rpc_cn_assoc_p_t assoc, unsigned32 bytes) {
  assoc->queued_bytes = bytes < assoc->queued_bytes ? assoc->queued_bytes - bytes : 0;
  // A receiver waiting for room is woken once half the queue is free, not
  // at every fragment taken: it then cuts and queues many fragments for
  // one wake-up (and its taker is woken once for them).
  if ((assoc->conn_flags & RPC_C_CN_ASSOC_RCVR_ROOM_WAIT) && assoc->queued_bytes <= rpc_g_cn_max_queued_bytes / 2)
    RPC_COND_SIGNAL(assoc->rcvr_cond);
}

void rpc__cn_assoc_queue_dummy_frag(rpc_cn_assoc_p_t assoc) {
  if (!Queued(assoc, &assoc->dummy_frag)) Append(assoc, &assoc->dummy_frag);
  if (assoc->frag_waiters) RPC_COND_SIGNAL(assoc->frag_cond);
}

void rpc__cn_assoc_receive_frag(rpc_cn_assoc_p_t assoc, rpc_cn_fragbuf_p_t *frag_buf, unsigned32 *st) {
  *frag_buf = nullptr;
  for (;;) {
    if (assoc->status != rpc_s_ok || assoc->frags.first) {
      auto *fb = static_cast<rpc_cn_fragbuf_p_t>(assoc->frags.first);
      if (fb) {
        assoc->frags.first = fb->link.next;
        if (!assoc->frags.first) assoc->frags.last = nullptr;
        fb->link.next = nullptr;
        if (fb != &assoc->dummy_frag) rpc__cn_assoc_took_bytes(assoc, QueueCharge(fb));
      }
      *frag_buf = fb;
      *st = assoc->status;
      return;
    }
    rpc_cn_call_rep_p_t call = assoc->call;
    // A client whose receiver stands aside reads its answer itself, sparing
    // two thread switches; otherwise the receiver reads and wakes it.
    bool reads = rpc__cn_assoc_caller_may_read(assoc);
    if (!reads) assoc->frag_waiters++;
    volatile bool cancelled = false;
    if (reads) {
      cancelled = rpc__cn_assoc_read_for_caller(assoc);
    } else {
      TRY
        RPC_COND_WAIT(assoc->frag_cond, rpc_g_global_mutex);
      CATCH(exc_e_cancel)
        cancelled = true;
      ENDTRY
    }
    boolean32 go_on = TRUE;
    if (cancelled) {
      RPC_DBG_PRINTF(11, 1,
                     ("(rpc__cn_assoc_receive_frag) call_rep->%x assoc->%x desc->%x cancel caught\n", Low32(call),
                      Low32(assoc), assoc->socket));
      go_on = rpc__cn_call_local_cancel(call, st);
    }
    if (!reads) assoc->frag_waiters--;
    if (assoc->call != call) {
      *st = rpc_s_call_orphaned;
      return;
    }
    if (!go_on) return;
  }
}

void rpc__cn_assoc_send_frag(rpc_cn_assoc_p_t assoc, rpc_iovector_p_t iovector, rpc_cn_sec_context_t *sec,
                             unsigned32 *st) {
  *st = rpc_s_coding_error;
  std::vector<rpc_cn_iov_pair_t> pairs;
  size_t total = 0;
  pairs.reserve(iovector->num_elt);
  for (unsigned16 i = 0; i < iovector->num_elt; i++) {
    pairs.push_back({iovector->elt[i].data_addr, iovector->elt[i].data_len});
    total += iovector->elt[i].data_len;
  }
  const unsigned8 *first_buffer = pairs.empty() ? nullptr : pairs[0].base;
  rpc_cn_iov_pair_t replacement = {nullptr, 0};
  if (sec) {
    auto *epv = static_cast<rpc_cn_auth_epv_t *>(sec->sec_cn_info[0]);
    unsigned32 hook_st = rpc_s_ok;
    RPC_CN_AUTH_PRE_SEND(epv, &assoc->security, sec, pairs.data(), static_cast<unsigned32>(pairs.size()),
                         &replacement, &hook_st);
    if (hook_st != rpc_s_ok) {
      if (assoc->flags & RPC_C_CN_ASSOC_SERVER)
        fprintf(stderr, "(RPC_CN_AUTH_PRE_SEND) on server failed status = %x\n", hook_st);
      *st = hook_st;
      return;
    }
    if (replacement.base) {
      pairs.assign(1, replacement);
      total = replacement.len;
    }
  }
  SendGathered(assoc, pairs, total, first_buffer, 1, st);
  if (replacement.base) rpc__mem_free(replacement.base, RPC_C_MEM_CN_PRE_SEND);
}

void rpc__cn_assoc_send_frags(rpc_cn_assoc_p_t assoc, const unsigned8 *hdr, unsigned32 hdr_len,
                              const unsigned8 *body, unsigned32 body_len, unsigned32 count, unsigned32 *st) {
  *st = rpc_s_coding_error;
  std::vector<rpc_cn_iov_pair_t> pairs;
  pairs.reserve(2 * count);
  for (unsigned32 i = 0; i < count; i++) {
    pairs.push_back({const_cast<unsigned8 *>(hdr), hdr_len});
    pairs.push_back({const_cast<unsigned8 *>(body) + static_cast<size_t>(i) * body_len, body_len});
  }
  SendGathered(assoc, pairs, static_cast<size_t>(count) * (hdr_len + body_len), hdr, count, st);
}

void rpc__cn_assoc_send_fragbuf(rpc_cn_assoc_p_t assoc, rpc_cn_fragbuf_p_t fragbuf, rpc_cn_sec_context_t *sec,
                                unsigned32 *st) {
  rpc_iovector_t iov = {};
  iov.num_elt = 1;
  iov.elt[0].buff_addr = fragbuf->data_p;
  iov.elt[0].buff_len = fragbuf->max_data_size;
  iov.elt[0].data_addr = fragbuf->data_p;
  iov.elt[0].data_len = fragbuf->data_size;
  rpc__cn_assoc_send_frag(assoc, &iov, sec, st);
  RPC_CN_FRAGBUF_RELEASE(fragbuf);
}
