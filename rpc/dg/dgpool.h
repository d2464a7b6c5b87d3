/* The packet pool: every packet buffer of the datagram protocol, received
 * or to be sent, is one fixed-size block of this process-wide pool. The
 * pool bounds the number of blocks and keeps freed ones on a first-in
 * first-out free list; reservations and rationing keep a server from
 * running out: a call must hold a reservation before its received packets
 * are queued, and while the pool is short a call with queued data gets no
 * further transmit element until packets come back. A waiting call sleeps
 * on its own condition; the pool wakes exactly the one it can serve.
 *
 * The pool's mutex comes after the global mutex and a call's lock
 * (rpc/cominit.h); under it run only the allocator and the wake-ups of
 * waiting calls. It never takes a call's lock: the caller's own call it
 * wakes under the lock the caller holds, any other through its condition
 * alone (a signal kept for it when its thread is about to wait), leaving
 * the waiter list's reference for the call's thread to drop. Two threads
 * that free packets, each holding its own call, may each choose the
 * other's call. */
#ifndef RPC_DG_DGPOOL_H
#define RPC_DG_DGPOOL_H

#include "rpc/dce_pthread.h"
#include "rpc/dg/dgcall.h"
#include "rpc/dg/dgpkt.h"
#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

#define RPC_C_DG_PKT_MAX_COUNT 100000u
#define RPC_C_DG_PKT_INIT_CNT 32u
#define RPC_C_DG_PKT_INIT_RESERVATIONS 11u
#define RPC_C_DG_PKT_MAX_SRV_RESV 5u
#define RPC_C_MEM_DG_PKT_POOL_ELT 5

/* One block: a receive or a transmit element, then its free-list mark. */
typedef struct rpc_dg_pkt_pool_elt_t {
  union {
    rpc_dg_recvq_elt_t rqe;
    rpc_dg_xmitq_elt_t xqe;
    struct rpc_dg_pkt_pool_elt_t *next;
  } u;
  unsigned8 is_on_free_list;
} rpc_dg_pkt_pool_elt_t, *rpc_dg_pkt_pool_elt_p_t;

typedef struct rpc_dg_pkt_pool_t {
  dce_pthread_mutex_t pkt_mutex;
  unsigned32 max_pkt_count;
  unsigned32 pkt_count;
  unsigned32 reservations;
  unsigned32 srv_resv_avail;
  unsigned32 active_rqes;
  unsigned32 active_xqes;
  unsigned32 failed_alloc_rqe;
  unsigned32 blocked_alloc_xqe;
  unsigned32 free_count;
  rpc_dg_pkt_pool_elt_p_t free_list;
  rpc_dg_pkt_pool_elt_p_t free_list_tail;
  rpc_dg_call_p_t xqe_waiters_head;
  rpc_dg_call_p_t xqe_waiters_tail;
  rpc_dg_call_p_t rsv_waiters_head;
  rpc_dg_call_p_t rsv_waiters_tail;
} rpc_dg_pkt_pool_t;

extern rpc_dg_pkt_pool_t rpc_g_dg_pkt_pool;

void rpc__dg_pkt_pool_init(void);
/* Gives every block on the free list back and clears the record (the
 * runtime's teardown; rpc__dg_pkt_pool_init builds the pool again). */
void rpc__dg_pkt_pool_teardown(void);
void rpc__dg_pkt_pool_fork_handler(unsigned32 stage);

rpc_dg_recvq_elt_p_t rpc__dg_pkt_alloc_rqe(void);
/* Up to count receive elements into rqes under one hold of the pool's
 * lock, each as rpc__dg_pkt_alloc_rqe makes it; how many (fewer when the
 * pool ran out). */
unsigned32 rpc__dg_pkt_alloc_rqes(rpc_dg_recvq_elt_p_t *rqes, unsigned32 count);
rpc_dg_xmitq_elt_p_t rpc__dg_pkt_alloc_xqe(rpc_dg_call_p_t call, unsigned32 *status);
void rpc__dg_pkt_free_rqe(rpc_dg_recvq_elt_p_t rqe, rpc_dg_call_p_t call);
/* Gives count receive elements back under one hold of the pool's lock, as
 * rpc__dg_pkt_free_rqe(rqe, NULL) does each. */
void rpc__dg_pkt_free_rqes(rpc_dg_recvq_elt_p_t *rqes, unsigned32 count);
void rpc__dg_pkt_free_xqe(rpc_dg_xmitq_elt_p_t xqe, rpc_dg_call_p_t call);
void rpc__dg_pkt_free_rqe_for_stub(unsigned8 *rqe);

/* The caller holds the global runtime mutex and the call's lock. */
void rpc__dg_pkt_make_reservation(rpc_dg_call_p_t call, boolean32 block);
void rpc__dg_pkt_cancel_reservation(rpc_dg_call_p_t call);

void rpc__dg_pkt_adjust_pool(unsigned32 n_srv_resv, unsigned32 n_clt_resv, unsigned32 *status);
unsigned32 rpc__dg_pkt_get_max_calls(void);

/* The pool's two states: available = free_count + pkt_count. */
boolean32 rpc__dg_pkt_is_rationing(void);
boolean32 rpc__dg_pkt_is_low(void);

RPC_END_DECLS

#endif
