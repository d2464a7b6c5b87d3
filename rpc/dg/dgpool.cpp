/* The packet pool: blocks, the free list, rationing and reservations. */
#include "rpc/dg/dgpool.h"

#include <stddef.h>
#include <string.h>

#include "rpc/cominit.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcmutex.h"

rpc_dg_pkt_pool_t rpc_g_dg_pkt_pool;

namespace {

rpc_dg_pkt_pool_t &pool() {
  return rpc_g_dg_pkt_pool;
}

unsigned32 available() {
  return pool().free_count + pool().pkt_count;
}

rpc_dg_pkt_pool_elt_p_t block_of(void *elt) {
  return static_cast<rpc_dg_pkt_pool_elt_p_t>(elt);
}

rpc_dg_pkt_pool_elt_p_t new_block() {
  void *p = rpc__mem_alloc(sizeof(rpc_dg_pkt_pool_elt_t), RPC_C_MEM_DG_PKT_POOL_ELT);
  if (!p) return nullptr;
  memset(p, 0, sizeof(rpc_dg_pkt_pool_elt_t));
  return static_cast<rpc_dg_pkt_pool_elt_p_t>(p);
}

void push_free(rpc_dg_pkt_pool_elt_p_t b) {
  b->u.next = nullptr;
  if (pool().free_list_tail)
    pool().free_list_tail->u.next = b;
  else
    pool().free_list = b;
  pool().free_list_tail = b;
  b->is_on_free_list = 1;
  pool().free_count++;
}

/* Takes the first block off the free list, or null when it is empty
 * (pool lock held). */
rpc_dg_pkt_pool_elt_p_t pop_free() {
  rpc_dg_pkt_pool_elt_p_t b = pool().free_list;
  if (!b) return nullptr;
  pool().free_list = b->u.next;
  if (!pool().free_list) pool().free_list_tail = nullptr;
  pool().free_count--;
  return b;
}

/* Pool lock held. */
rpc_dg_pkt_pool_elt_p_t pkt_alloc() {
  rpc_dg_pkt_pool_elt_p_t b = pop_free();
  if (!b) {
    if (pool().free_count != 0) RPC_FATAL("rpc_g_dg_pkt_pool.free_count == 0");
    if (pool().pkt_count == 0) return nullptr;
    b = new_block();
    if (!b) return nullptr;
    pool().pkt_count--;
  }
  b->is_on_free_list = 0;
  RPC_DBG_PRINTF(rpc_es_dbg_pkt_quotas, 5, ("(pkt_alloc) pkts %lu\n", (unsigned long)available()));
  return b;
}

void replenish_srv_resv() {
  if (available() >= pool().reservations + 2 && pool().srv_resv_avail < RPC_C_DG_PKT_MAX_SRV_RESV) {
    pool().reservations += 2;
    pool().srv_resv_avail++;
  }
}

/* The waiting call's own thread, back in the pool (its call locked, the
 * pool lock held): drops the reference a wake-up without the call's lock
 * left it, and a signal kept for a wait it no longer makes. */
void settle_wake(rpc_dg_call_p_t call) {
  if (!call->pkt_ref_owed) return;
  call->pkt_ref_owed = 0;
  if (call->refcnt > 1) call->refcnt--;
  dce_pthread_cond_forget_kept_np(&call->cv);
}

/* Appends the caller's own, locked call to a waiter list, with a
 * reference for the list. */
void append_waiter(rpc_dg_call_p_t *head, rpc_dg_call_p_t *tail, rpc_dg_call_p_t call) {
  settle_wake(call);
  if (call->refcnt >= 255) RPC_FATAL("(call)->refcnt < 255");
  call->refcnt++;
  call->pkt_chain = nullptr;
  if (*tail)
    (*tail)->pkt_chain = call;
  else
    *head = call;
  *tail = call;
  call->is_in_pkt_chain = 1;
}

/* Takes the call off whichever list holds it (the list's reference is
 * the caller's to drop). */
bool unlink_waiter(rpc_dg_call_p_t *head, rpc_dg_call_p_t *tail, rpc_dg_call_p_t call) {
  rpc_dg_call_p_t prev = nullptr;
  for (rpc_dg_call_p_t c = *head; c; prev = c, c = c->pkt_chain) {
    if (c != call) continue;
    if (prev)
      prev->pkt_chain = c->pkt_chain;
    else
      *head = c->pkt_chain;
    if (*tail == c) *tail = prev;
    c->pkt_chain = nullptr;
    c->is_in_pkt_chain = 0;
    return true;
  }
  return false;
}

/* Takes a waiting call (locked by the caller) off its list; the list's
 * reference goes too, but never the caller's own. */
void dequeue_pool_waiter(rpc_dg_call_p_t call) {
  if (!call->is_in_pkt_chain) return;
  if (unlink_waiter(&pool().xqe_waiters_head, &pool().xqe_waiters_tail, call) ||
      unlink_waiter(&pool().rsv_waiters_head, &pool().rsv_waiters_tail, call)) {
    if (call->refcnt > 1) call->refcnt--;
  }
  call->is_in_pkt_chain = 0;
}

/* Pool lock held; call (or null) is the caller's own, locked call. The
 * call chosen is woken without its lock unless it is the caller's: the
 * caller may hold other calls' locks, and the chosen call's lock may be
 * held by a thread that waits for one of them. */
void scan_pool_waiters(rpc_dg_call_p_t call) {
  rpc_dg_call_p_t chosen = nullptr;
  if (pool().rsv_waiters_head) {
    if (available() >= pool().reservations + 2) {
      chosen = pool().rsv_waiters_head;
    } else if (pool().srv_resv_avail > 0) {
      for (rpc_dg_call_p_t c = pool().rsv_waiters_head; c; c = c->pkt_chain)
        if (RPC_DG_CALL_IS_SERVER(c)) {
          chosen = c;
          break;
        }
    }
    if (chosen) unlink_waiter(&pool().rsv_waiters_head, &pool().rsv_waiters_tail, chosen);
  } else if (pool().xqe_waiters_head && available() > pool().reservations) {
    chosen = pool().xqe_waiters_head;
    unlink_waiter(&pool().xqe_waiters_head, &pool().xqe_waiters_tail, chosen);
  }
  if (!chosen) return;
  chosen->is_in_pkt_chain = 0;
  if (chosen == call) {
    rpc__dg_call_signal(chosen);
    if (chosen->refcnt <= 1) RPC_FATAL("(call)->refcnt > 0");
    chosen->refcnt--;
    return;
  }
  /* The list's reference keeps the call in place until its thread drops
   * it under this lock; a thread waiting for packets waits on its
   * condition alone (never reading its socket), so the signal is all it
   * needs. */
  chosen->pkt_ref_owed = 1;
  dce_pthread_cond_signal_kept_np(&chosen->cv);
}

/* The blocks the free list keeps however little is in use. */
constexpr unsigned32 kKeptFree = 256;
/* At least this many blocks given back at once are worth handing the
 * allocator's free pages back to the system for. */
constexpr unsigned32 kGiveBackPages = 1024;

/* Blocks off the free list on their way back to the allocator. Declared
 * before the pool lock is taken, it frees them as it goes, after the lock
 * is let go, and asks the system for the pages once they are many: the
 * asking may walk the whole heap, and the listener takes the pool lock for
 * every packet. */
class GivenBack {
 public:
  GivenBack() = default;
  GivenBack(const GivenBack &) = delete;
  GivenBack &operator=(const GivenBack &) = delete;
  ~GivenBack() {
    while (blocks) {
      rpc_dg_pkt_pool_elt_p_t b = blocks;
      blocks = b->u.next;
      rpc__mem_free(b, RPC_C_MEM_DG_PKT_POOL_ELT);
    }
    if (count >= kGiveBackPages) rpc__mem_give_back();
  }
  void add(rpc_dg_pkt_pool_elt_p_t b) {
    b->u.next = blocks;
    blocks = b;
    count++;
  }

 private:
  rpc_dg_pkt_pool_elt_p_t blocks = nullptr;
  unsigned32 count = 0;
};

/* Once what is in use falls to an eighth of the free list, the blocks a
 * peak made beyond twice what is in use (and what the list always keeps)
 * go back to the allocator, counted as blocks the pool may make again: a
 * flood's packets do not stay the server's once it ended, and a pool whose
 * use swings within a factor of eight keeps its blocks. Pool lock held;
 * the blocks go to `back`. */
void trim_free_list(GivenBack *back) {
  const unsigned32 made = pool().max_pkt_count - pool().pkt_count;
  const unsigned32 in_use = made - pool().free_count;
  if (pool().free_count <= kKeptFree || pool().free_count / 8 < in_use) return;
  const unsigned32 keep = 2 * in_use > kKeptFree ? 2 * in_use : kKeptFree;
  unsigned32 n = 0;
  while (pool().free_count > keep) {
    rpc_dg_pkt_pool_elt_p_t b = pop_free();
    if (!b) break;
    pool().pkt_count++;
    back->add(b);
    n++;
  }
  RPC_DBG_PRINTF(rpc_es_dbg_pkt_quotas, 2, ("(trim_free_list) %lu blocks given back, %lu in use\n",
                                           (unsigned long)n, (unsigned long)in_use));
}

/* Pool lock held; what goes back to the allocator goes to `back`. */
void pkt_free(rpc_dg_pkt_pool_elt_p_t b, rpc_dg_call_p_t call, GivenBack *back) {
  if (!b) RPC_FATAL("pkt != NULL");
  if (b->is_on_free_list) return;
  push_free(b);
  trim_free_list(back);
  RPC_DBG_PRINTF(rpc_es_dbg_pkt_quotas, 5, ("(pkt_free) pkts %lu\n", (unsigned long)available()));
  replenish_srv_resv();
  if (rpc__dg_pkt_is_rationing()) {
    if (call && call->is_in_pkt_chain && !call->xq.head) {
      RPC_DBG_PRINTF(rpc_es_dbg_pkt_quotas, 3, ("(pkt_free) signalling self\n"));
      dequeue_pool_waiter(call);
      rpc__dg_call_signal(call);
    }
    return;
  }
  if (pool().rsv_waiters_head || pool().xqe_waiters_head) {
    RPC_DBG_PRINTF(rpc_es_dbg_pkt_quotas, 3, ("(pkt_free) calling list scanner\n"));
    scan_pool_waiters(call);
  }
}

}  // namespace

boolean32 rpc__dg_pkt_is_rationing(void) {
  return available() <= pool().reservations;
}

boolean32 rpc__dg_pkt_is_low(void) {
  return available() <= 2 * pool().reservations;
}

void rpc__dg_pkt_pool_init(void) {
  /* The mutex outlives a teardown, so that a thread that reaches the pool
   * meanwhile finds it empty rather than freed. */
  if (!pool().pkt_mutex) RPC_MUTEX_INIT(pool().pkt_mutex);
  RPC_MUTEX_LOCK(pool().pkt_mutex);
  unsigned8 level = rpc__dbg_level(rpc_es_dbg_pkt_quota_size);
  pool().max_pkt_count = level ? 1u << (level - 1 < 31 ? level - 1 : 31) : RPC_C_DG_PKT_MAX_COUNT;
  pool().pkt_count = pool().max_pkt_count;
  pool().reservations = RPC_C_DG_PKT_INIT_RESERVATIONS;
  pool().srv_resv_avail = RPC_C_DG_PKT_MAX_SRV_RESV;
  pool().active_rqes = pool().active_xqes = 0;
  pool().failed_alloc_rqe = pool().blocked_alloc_xqe = 0;
  pool().free_count = 0;
  pool().free_list = pool().free_list_tail = nullptr;
  pool().xqe_waiters_head = pool().xqe_waiters_tail = nullptr;
  pool().rsv_waiters_head = pool().rsv_waiters_tail = nullptr;
  unsigned32 n = pool().max_pkt_count < RPC_C_DG_PKT_INIT_CNT ? pool().max_pkt_count : RPC_C_DG_PKT_INIT_CNT;
  for (unsigned32 i = 0; i < n; i++) {
    rpc_dg_pkt_pool_elt_p_t b = new_block();
    if (!b) break;
    b->u.next = pool().free_list;
    pool().free_list = b;
    if (!pool().free_list_tail) pool().free_list_tail = b;
    b->is_on_free_list = 1;
    pool().free_count++;
    pool().pkt_count--;
  }
  RPC_MUTEX_UNLOCK(pool().pkt_mutex);
}

void rpc__dg_pkt_pool_teardown(void) {
  if (!pool().pkt_mutex) return;
  RPC_MUTEX_LOCK(pool().pkt_mutex);
  /* A block out, a reservation held or a call waiting: clearing the record
   * would count blocks it never handed out, or strand the waiter. */
  if (pool().active_rqes || pool().active_xqes || pool().xqe_waiters_head || pool().rsv_waiters_head ||
      pool().reservations != RPC_C_DG_PKT_INIT_RESERVATIONS || pool().srv_resv_avail != RPC_C_DG_PKT_MAX_SRV_RESV) {
    RPC_MUTEX_UNLOCK(pool().pkt_mutex);
    return;
  }
  rpc_dg_pkt_pool_elt_p_t b = pool().free_list;
  for (unsigned32 i = 0; i < pool().free_count && b; i++) {
    rpc_dg_pkt_pool_elt_p_t next = b->u.next;
    rpc__mem_free(b, RPC_C_MEM_DG_PKT_POOL_ELT);
    b = next;
  }
  // Everything but the mutex, which other threads read to take it.
  static_assert(offsetof(rpc_dg_pkt_pool_t, pkt_mutex) == 0, "the pool's mutex comes first");
  constexpr size_t kAfterMutex = sizeof(dce_pthread_mutex_t);
  memset(reinterpret_cast<unsigned8 *>(&pool()) + kAfterMutex, 0, sizeof pool() - kAfterMutex);
  RPC_MUTEX_UNLOCK(pool().pkt_mutex);
  rpc__init_torn_down();
}

void rpc__dg_pkt_pool_fork_handler(unsigned32 stage) {
  if (stage != 3) return;
  rpc_dg_pkt_pool_elt_p_t b = pool().free_list;
  for (unsigned32 i = 0; i < pool().free_count && b; i++) {
    rpc_dg_pkt_pool_elt_p_t next = b->u.next;
    rpc__mem_free(b, RPC_C_MEM_DG_PKT_POOL_ELT);
    b = next;
  }
  memset(&pool(), 0, sizeof pool());
}

namespace {

/* Takes one block for a receive element (pool lock held); null when the
 * pool has none. The element records whether the pool was rationing or
 * low before it was taken. */
rpc_dg_recvq_elt_p_t take_rqe() {
  boolean32 rationing = rpc__dg_pkt_is_rationing();
  boolean32 low = rpc__dg_pkt_is_low();
  rpc_dg_pkt_pool_elt_p_t b = pkt_alloc();
  if (!b) {
    pool().failed_alloc_rqe++;
    return nullptr;
  }
  pool().active_rqes++;
  rpc_dg_recvq_elt_p_t rqe = &b->u.rqe;
  rqe->flags = (rationing ? RPC_C_DG_RQE_RATIONING : 0) | (low ? RPC_C_DG_RQE_LOW_ON_PKTS : 0);
  return rqe;
}

/* The rest of a new element's set-up, outside the pool lock. */
rpc_dg_recvq_elt_p_t init_rqe(rpc_dg_recvq_elt_p_t rqe) {
  rqe->next = nullptr;
  rqe->hdrp = nullptr;
  rqe->sock_ref = nullptr;
  rqe->pkt_len = 0;
  rqe->pkt_start = rqe->pkt_buf;
  rqe->pkt = reinterpret_cast<unsigned8 *>((reinterpret_cast<uintptr_t>(rqe->pkt_buf) + 7) & ~uintptr_t(7));
  return rqe;
}

/* Gives a receive element's block back (pool lock held). */
void give_back_rqe(rpc_dg_recvq_elt_p_t rqe, rpc_dg_call_p_t call, GivenBack *back) {
  if (!block_of(rqe)->is_on_free_list && pool().active_rqes > 0) pool().active_rqes--;
  pkt_free(block_of(rqe), call, back);
}

}  // namespace

rpc_dg_recvq_elt_p_t rpc__dg_pkt_alloc_rqe(void) {
  RPC_MUTEX_LOCK(pool().pkt_mutex);
  rpc_dg_recvq_elt_p_t rqe = take_rqe();
  RPC_MUTEX_UNLOCK(pool().pkt_mutex);
  if (!rqe) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(rpc__dg_pkt_alloc_rqe) No buffers available\n"));
    return nullptr;
  }
  return init_rqe(rqe);
}

unsigned32 rpc__dg_pkt_alloc_rqes(rpc_dg_recvq_elt_p_t *rqes, unsigned32 count) {
  unsigned32 n = 0;
  RPC_MUTEX_LOCK(pool().pkt_mutex);
  while (n < count && (rqes[n] = take_rqe()) != nullptr) n++;
  RPC_MUTEX_UNLOCK(pool().pkt_mutex);
  if (n < count) RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(rpc__dg_pkt_alloc_rqes) No buffers available\n"));
  for (unsigned32 i = 0; i < n; i++) init_rqe(rqes[i]);
  return n;
}

rpc_dg_xmitq_elt_p_t rpc__dg_pkt_alloc_xqe(rpc_dg_call_p_t call, unsigned32 *status) {
  *status = rpc_s_ok;
  RPC_MUTEX_LOCK(pool().pkt_mutex);
  /* A call with nothing queued is never held back: every call can always
   * get its first element. */
  while (rpc__dg_pkt_is_rationing() && call->xq.head) {
    pool().blocked_alloc_xqe++;
    RPC_DBG_PRINTF(rpc_es_dbg_pkt_quotas, 3,
                   ("(alloc_xqe) rationing, blocking call, fc %lu pkt %lu [%s]\n",
                    (unsigned long)pool().free_count, (unsigned long)pool().pkt_count,
                    rpc__dg_act_seq_string(&call->xq.hdr)));
    if (!call->is_in_pkt_chain) append_waiter(&pool().xqe_waiters_head, &pool().xqe_waiters_tail, call);
    RPC_MUTEX_UNLOCK(pool().pkt_mutex);
    unsigned32 st;
    rpc__dg_call_wait(call, &st);
    RPC_MUTEX_LOCK(pool().pkt_mutex);
    if (st != rpc_s_ok) {
      settle_wake(call);
      dequeue_pool_waiter(call);
      RPC_MUTEX_UNLOCK(pool().pkt_mutex);
      *status = st;
      return nullptr;
    }
    RPC_DBG_PRINTF(rpc_es_dbg_pkt_quotas, 3,
                   ("(alloc_xqe) call signalled, fc %lu pkt %lu [%s]\n", (unsigned long)pool().free_count,
                    (unsigned long)pool().pkt_count, rpc__dg_act_seq_string(&call->xq.hdr)));
  }
  settle_wake(call);
  dequeue_pool_waiter(call);
  rpc_dg_pkt_pool_elt_p_t b = pkt_alloc();
  if (!b) {
    RPC_MUTEX_UNLOCK(pool().pkt_mutex);
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(rpc__dg_pkt_alloc_xqe) No buffers available\n"));
    *status = rpc_s_coding_error;
    return nullptr;
  }
  pool().active_xqes++;
  RPC_MUTEX_UNLOCK(pool().pkt_mutex);
  rpc_dg_xmitq_elt_p_t xqe = &b->u.xqe;
  xqe->next = nullptr;
  xqe->next_rexmit = nullptr;
  xqe->flags = 0;
  xqe->fragnum = 0;
  xqe->serial_num = 0;
  xqe->body_len = 0;
  xqe->body = xqe->body_area;
  xqe->in_cwindow = 0;
  return xqe;
}

void rpc__dg_pkt_free_rqe(rpc_dg_recvq_elt_p_t rqe, rpc_dg_call_p_t call) {
  GivenBack back;
  RPC_MUTEX_LOCK(pool().pkt_mutex);
  give_back_rqe(rqe, call, &back);
  RPC_MUTEX_UNLOCK(pool().pkt_mutex);
}

void rpc__dg_pkt_free_rqes(rpc_dg_recvq_elt_p_t *rqes, unsigned32 count) {
  if (count == 0) return;
  GivenBack back;
  RPC_MUTEX_LOCK(pool().pkt_mutex);
  for (unsigned32 i = 0; i < count; i++) give_back_rqe(rqes[i], nullptr, &back);
  RPC_MUTEX_UNLOCK(pool().pkt_mutex);
}

void rpc__dg_pkt_free_xqe(rpc_dg_xmitq_elt_p_t xqe, rpc_dg_call_p_t call) {
  GivenBack back;
  RPC_MUTEX_LOCK(pool().pkt_mutex);
  if (!block_of(xqe)->is_on_free_list && pool().active_xqes > 0) pool().active_xqes--;
  pkt_free(block_of(xqe), call, &back);
  RPC_MUTEX_UNLOCK(pool().pkt_mutex);
}

void rpc__dg_pkt_free_rqe_for_stub(unsigned8 *rqe) {
  rpc__dg_pkt_free_rqe(reinterpret_cast<rpc_dg_recvq_elt_p_t>(rqe), nullptr);
}

void rpc__dg_pkt_make_reservation(rpc_dg_call_p_t call, boolean32 block) {
  if (call->is_cbk) {
    RPC_DBG_PRINTF(rpc_es_dbg_pkt_quotas, 2, ("(make_reservation) for callback\n"));
    call->has_pkt_reservation = 1;
    return;
  }
  RPC_MUTEX_LOCK(pool().pkt_mutex);
  for (;;) {
    if (available() >= pool().reservations + 2) {
      pool().reservations += 2;
      call->has_pkt_reservation = 1;
      RPC_DBG_PRINTF(rpc_es_dbg_pkt_quotas, 2,
                     ("(make_reservation) available, current reservations %lu\n",
                      (unsigned long)pool().reservations));
      break;
    }
    if (RPC_DG_CALL_IS_SERVER(call) && pool().srv_resv_avail > 0) {
      RPC_DBG_PRINTF(rpc_es_dbg_pkt_quotas, 2, ("(make_reservation) using server-only reservation\n"));
      pool().srv_resv_avail--;
      call->has_pkt_reservation = 1;
      break;
    }
    if (!block) {
      RPC_DBG_PRINTF(rpc_es_dbg_pkt_quotas, 2, ("(make_reservation) not available, not blocking\n"));
      break;
    }
    RPC_DBG_PRINTF(rpc_es_dbg_pkt_quotas, 2,
                   ("(pkt_make_reservation) blocking call, pkts %lu [%s]\n", (unsigned long)available(),
                    rpc__dg_act_seq_string(&call->xq.hdr)));
    if (!call->is_in_pkt_chain) append_waiter(&pool().rsv_waiters_head, &pool().rsv_waiters_tail, call);
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    RPC_MUTEX_UNLOCK(pool().pkt_mutex);
    unsigned32 st;
    rpc__dg_call_wait(call, &st);
    RPC_DG_CALL_UNLOCK(call);
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    RPC_DG_CALL_LOCK(call);
    RPC_MUTEX_LOCK(pool().pkt_mutex);
    RPC_DBG_PRINTF(rpc_es_dbg_pkt_quotas, 2,
                   ("(pkt_reservation_block) call signalled, pkts %lu [%s]\n", (unsigned long)available(),
                    rpc__dg_act_seq_string(&call->xq.hdr)));
    if (st != rpc_s_ok) break;
  }
  settle_wake(call);
  dequeue_pool_waiter(call);
  RPC_MUTEX_UNLOCK(pool().pkt_mutex);
}

void rpc__dg_pkt_cancel_reservation(rpc_dg_call_p_t call) {
  if (!call->has_pkt_reservation) return;
  if (call->is_cbk) {
    RPC_DBG_PRINTF(rpc_es_dbg_pkt_quotas, 2, ("(cancel_reservation) for callback handle\n"));
    call->has_pkt_reservation = 0;
    return;
  }
  RPC_MUTEX_LOCK(pool().pkt_mutex);
  pool().reservations -= 2;
  call->has_pkt_reservation = 0;
  replenish_srv_resv();
  RPC_DBG_PRINTF(rpc_es_dbg_pkt_quotas, 2,
                 ("(cancel_reservation) %lu reservations left\n", (unsigned long)pool().reservations));
  if (pool().rsv_waiters_head || pool().xqe_waiters_head) {
    RPC_DBG_PRINTF(rpc_es_dbg_pkt_quotas, 3, ("(cancel_reservation) calling list scanner\n"));
    scan_pool_waiters(call);
  }
  RPC_MUTEX_UNLOCK(pool().pkt_mutex);
}

void rpc__dg_pkt_adjust_pool(unsigned32 n_srv_resv, unsigned32 n_clt_resv, unsigned32 *status) {
  RPC_MUTEX_LOCK(pool().pkt_mutex);
  unsigned32 needed = (n_srv_resv + n_clt_resv) * 2 + 1;
  if (needed > pool().max_pkt_count) {
    pool().pkt_count += needed - pool().max_pkt_count;
    pool().max_pkt_count = needed;
  }
  RPC_MUTEX_UNLOCK(pool().pkt_mutex);
  *status = rpc_s_ok;
}

unsigned32 rpc__dg_pkt_get_max_calls(void) {
  RPC_MUTEX_LOCK(pool().pkt_mutex);
  unsigned32 n = (pool().max_pkt_count - 1) >> 1;
  RPC_MUTEX_UNLOCK(pool().pkt_mutex);
  return n;
}
