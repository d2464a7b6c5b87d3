/* The part of a datagram call common to client and server calls: its
 * lock and condition, state and first failure, the transmit queue (the
 * stub's outgoing data in fragments, kept until the peer acknowledges
 * them), the receive queue (arriving fragments in order), and the flow
 * control that decides how many fragments go out at a time and when lost
 * ones go again.
 *
 * Everything here runs with the call's lock held: on the stub's thread,
 * the listener's and the timer's. A call's lock comes after the global
 * runtime mutex, which a thread holding the lock only tries, and before
 * the listener's, the call threads', the budgets' and the packet pool's
 * mutexes; of two calls, the outer of a callback pair comes first
 * (rpc/cominit.h). */
#ifndef RPC_DG_DGCALL_H
#define RPC_DG_DGCALL_H

#include "rpc/comcall.h"
#include "rpc/dce_pthread.h"
#include "rpc/dg/dgauth.h"
#include "rpc/dg/dgpkt.h"
#include "rpc/dg/dgsock.h"
#include "rpc/rpcbase.h"
#include "rpc/rpcclock.h"
#include "rpc/rpcsts.h"
#include "rpc/rpctimer.h"

RPC_BEGIN_DECLS

/* Call states. */
typedef enum {
  rpc_e_dg_cs_init = 0,
  rpc_e_dg_cs_xmit = 1,
  rpc_e_dg_cs_recv = 2,
  rpc_e_dg_cs_final = 3,
  rpc_e_dg_cs_idle = 4,
  rpc_e_dg_cs_orphan = 5
} rpc_dg_call_state_t;

/* The most fragments a receive queue holds, and so the largest window. */
#define RPC_C_DG_MAX_RECVQ_LEN 96
#define RPC_C_DG_INITIAL_WINDOW_SIZE 8
#define RPC_C_DG_INITIAL_BLAST_SIZE 4
#define RPC_C_DG_MAX_BLAST_SIZE 8
#define RPC_C_DG_INITIAL_XQ_TIMER 8
#define RPC_C_DG_MAX_XQ_TIMER_THROTTLE 1000
#define RPC_C_DG_INITIAL_REXMIT_TIMEOUT 2 /* scaled seconds */
#define RPC_C_DG_MAX_REXMIT_TIMEOUT 8
/* How many filled fragments the stub may queue beyond those sent. Blasts
 * go out from the fack handler as facks come, so the stub is woken only
 * when half of this has gone, not at every fack. */
#define RPC_C_DG_XMITQ_AHEAD 32
/* A server call's stub may queue this many: an answer that fits is all
 * queued when the stub returns, and its thread need not wait on the client
 * for it (rpc__dg_answer_leave). */
#define RPC_C_DG_SERVER_XMITQ_AHEAD 64
/* How many fragments in order wake a stub that waits for data (the last
 * one wakes it whatever the count): well below the receive queue's limit,
 * so the window a fack advertises is not narrowed by it. */
#define RPC_C_DG_WAKE_QSIZE 16
/* Fragments between two looks for a pending cancel. */
#define RPC_C_DG_CANCEL_CHECK_FRAGS 64
/* The stub's buffer length of a received element. */
#define RPC_C_DG_RQE_STUB_BUFF_LEN 136
#define RPC_C_DG_INFINITE_COM_TIMEOUT 10

/* Statuses of a datagram call. */
#define rpc_s_dg_unexpected_exc 0xFFFFFFFFu

typedef struct rpc_dg_xmitq_t {
  rpc_dg_xmitq_elt_p_t head;
  rpc_dg_xmitq_elt_p_t first_unsent;
  rpc_dg_xmitq_elt_p_t tail;
  rpc_dg_xmitq_elt_p_t rexmitq;
  rpc_dg_xmitq_elt_p_t part_xqe;
  rpc_dg_pkt_hdr_t hdr;
  rpc_clock_t awaiting_ack_timestamp;
  rpc_clock_t timestamp;
  rpc_clock_t rexmit_timeout;
  unsigned16 base_flags;
  unsigned16 base_flags2;
  unsigned16 next_fragnum;
  unsigned16 next_serial_num;
  unsigned16 last_fack_serial;
  unsigned16 window_size;
  unsigned16 cwindow_size;
  unsigned32 max_rcv_tsdu;
  unsigned32 max_snd_tsdu;
  unsigned32 snd_frag_size;
  unsigned8 blast_size;
  unsigned8 max_blast_size;
  unsigned16 xq_timer;
  unsigned16 xq_timer_throttle;
  unsigned8 high_cwindow;
  unsigned8 freqs_out;
  unsigned8 push;
  unsigned8 awaiting_ack;
  /* The peer's answer began before the last of the data went out (a
   * server answering a request early): what is left is not sent. */
  unsigned8 answered;
} rpc_dg_xmitq_t, *rpc_dg_xmitq_p_t;

typedef struct rpc_dg_recvq_t {
  rpc_dg_recvq_elt_p_t head;
  rpc_dg_recvq_elt_p_t last_inorder;
  unsigned16 next_fragnum;
  unsigned16 high_fragnum;
  unsigned16 high_serial_num;
  unsigned16 window_size;
  unsigned16 wake_thread_qsize;
  unsigned8 queue_len;
  unsigned8 inorder_len;
  unsigned8 recving_frags;
  unsigned8 all_pkts_recvd;
  unsigned8 exec_started; /* the server runs the call */
} rpc_dg_recvq_t, *rpc_dg_recvq_p_t;

typedef struct rpc_dg_call_t {
  rpc_call_rep_t c;
  struct rpc_dg_call_t *next;
  unsigned32 state;
  unsigned32 status;
  /* When it entered its state: on the clock of rpc__dg_call_clock. */
  rpc_clock_t state_timestamp;
  dce_pthread_cond_t cv;
  rpc_dg_xmitq_t xq;
  rpc_dg_recvq_t rq;
  rpc_dg_sock_pool_elt_p_t sock_ref;
  unsigned32 actid_hash;
  rpc_key_info_p_t key_info;
  rpc_dg_auth_epv_p_t auth_epv;
  rpc_addr_p_t addr;
  rpc_timer_t timer;
  /* When it last heard from its peer, and when it began: on the clock of
   * rpc__dg_call_clock. */
  rpc_clock_t last_rcv_timestamp;
  rpc_clock_t start_time;
  unsigned32 high_seq;
  struct rpc_dg_call_t *pkt_chain;
  unsigned32 com_timeout_knob;
  unsigned8 refcnt;
  unsigned8 stop_timer;
  unsigned8 is_cbk;
  unsigned8 has_pkt_reservation;
  unsigned8 is_in_pkt_chain;
  /* The packet pool chose the call, waiting for packets, and woke it
   * without its lock: the reference its waiter list held is the call's to
   * drop once its thread is back in the pool (under the pool's lock). */
  unsigned8 pkt_ref_owed;
  /* While its thread reads the call's socket itself: the descriptor a
   * signal writes to wake it (-1 otherwise), and whether one came. Both
   * are set under the call's lock; the reader tests the second without. */
  unsigned8 reader_woken;
  int reader_wake;
  /* The socket on which the call is counted as waiting for its answer
   * (rpc_dg_sock_pool_elt_t.waiting) until something signals it; null
   * otherwise. Set and cleared under the call's lock. */
  struct rpc_dg_sock_pool_elt_t *waiting_on;
  /* The client's or server's free routine, run when the last reference
   * goes (the record's own memory is that routine's). */
  void (*free_rtn)(struct rpc_dg_call_t *call);
  /* A call no thread waits in (rpc__dg_ccall_begin_unwaited): what each
   * signal to it runs, under the call's lock, besides the wake-up; null
   * for every other call. */
  void (*signalled)(struct rpc_dg_call_t *call);
} rpc_dg_call_t, *rpc_dg_call_p_t;

#define RPC_DG_CALL_IS_SERVER(call) (((call)->c.flags & RPC_C_CALL_IS_SERVER) != 0)
#define RPC_DG_CALL_IS_CLIENT(call) (!RPC_DG_CALL_IS_SERVER(call))
#define RPC_DG_CALL_LOCK(call) dce_pthread_mutex_lock(&(call)->c.m)
#define RPC_DG_CALL_UNLOCK(call) dce_pthread_mutex_unlock(&(call)->c.m)

/* n scaled seconds in clock ticks. */
rpc_clock_t rpc__dg_scaled_seconds(unsigned32 n);
/* A client that sent what its window lets it is silent until its
 * retransmission timer runs out, the timer doubling up to
 * RPC_C_DG_MAX_REXMIT_TIMEOUT at each loss: a server's wait on a request
 * still arriving allows that much beyond the stall window
 * (rpc__peer_pace_start_lull), so that a client whose blasts a burst of
 * other clients' drowned is not taken for one that stalled. */
rpc_clock_t rpc__dg_request_lull(void);

/* The clock a call times its peer on: for a server call the time the
 * runtime ran (rpc__clock_ran), on which its waits on its client are
 * judged, so that the server's own absence is never its client's silence;
 * for a client call the runtime clock. */
rpc_clock_t rpc__dg_call_clock(rpc_dg_call_p_t call);

/* Call set-up, states, waits, failures, cancels. */
void rpc__dg_call_init(rpc_dg_call_p_t call);
void rpc__dg_call_free(rpc_dg_call_p_t call);
void rpc__dg_call_set_state(rpc_dg_call_p_t call, unsigned32 state);
const char *rpc__dg_call_state_name(unsigned32 state);
void rpc__dg_call_wait(rpc_dg_call_p_t call, unsigned32 *status);
void rpc__dg_call_signal(rpc_dg_call_p_t call);
void rpc__dg_call_signal_failure(rpc_dg_call_p_t call, unsigned32 status);
void rpc__dg_call_local_cancel(rpc_dg_call_p_t call);
void rpc__dg_call_check_and_fwd(rpc_dg_call_p_t call);
/* Adds a reference (below 255) / drops one: at 0 the free routine runs,
 * else the call is unlocked. The call is locked on entry of both. */
void rpc__dg_call_reference(rpc_dg_call_p_t call);
void rpc__dg_call_release(rpc_dg_call_p_t *call);

/* A client call's local cancel: forwards the cancel to the server (the
 * client-call layer installs it). Without one a caught cancel fails the
 * call with rpc_s_call_cancelled. */
typedef void (*rpc_dg_ccall_cancel_fn_t)(rpc_dg_call_p_t call);
extern rpc_dg_ccall_cancel_fn_t rpc_g_dg_ccall_local_cancel;
/* Callbacks, from the client-call layer: is the call a client call whose
 * server calls it back, with the callback waiting to run on the thread
 * that waits in the call? Run it (call locked; unlocked meanwhile). A
 * cancel caught by a callback's server call: true when it went to the
 * server through the call called back. */
typedef boolean32 (*rpc_dg_call_test_fn_t)(rpc_dg_call_p_t call);
extern rpc_dg_call_test_fn_t rpc_g_dg_callback_waiting;
extern rpc_dg_ccall_cancel_fn_t rpc_g_dg_run_callback;
extern rpc_dg_call_test_fn_t rpc_g_dg_cbk_scall_local_cancel;
/* Server calls, from the server-call layer (null, or for a record not its
 * own: as for any call). A thread of the call is about to wait on its peer
 * (answer: for the peer to take what it sent; else for the rest of what
 * the peer sends): TRUE when it may; FALSE when not, the call given up and
 * *status its failure. Every wait so begun is ended with
 * rpc_g_dg_peer_wait_end. The call is locked throughout. */
typedef boolean32 (*rpc_dg_peer_wait_fn_t)(rpc_dg_call_p_t call, boolean32 answer, unsigned32 *status);
extern rpc_dg_peer_wait_fn_t rpc_g_dg_peer_wait_begin;
extern void (*rpc_g_dg_peer_wait_end)(rpc_dg_call_p_t call);
/* A server call's stub has queued as many fragments beyond those sent as
 * it may without waiting: TRUE when it may queue the next one all the
 * same (its answer held against a budget), without waiting on its peer. */
extern rpc_dg_call_test_fn_t rpc_g_dg_answer_room;
/* A call's thread pushes what it sends and all of it went: TRUE when the
 * thread need not wait for the peer to take the rest (for a server call,
 * the server layer may leave the rest to the queue, counted against a
 * budget); FALSE while it is to wait. Null: when all of it went. */
extern rpc_dg_call_test_fn_t rpc_g_dg_answer_rest;
/* The peer of a call moved bytes of its data (fragments of what it sends
 * taken in, or acknowledgements of what it was sent, n elements freed by
 * them), the call locked; null: nobody keeps count. */
extern void (*rpc_g_dg_peer_moved)(rpc_dg_call_p_t call, unsigned32 n, unsigned32 bytes);

/* Transmit queue. */
/* How many filled fragments the call's stub may queue beyond those sent. */
static inline unsigned32 rpc__dg_xmitq_ahead(const rpc_dg_call_t *call) {
  return RPC_DG_CALL_IS_SERVER(call) && !call->is_cbk ? RPC_C_DG_SERVER_XMITQ_AHEAD : RPC_C_DG_XMITQ_AHEAD;
}
void rpc__dg_xmitq_init(rpc_dg_xmitq_p_t xq);
void rpc__dg_xmitq_reinit(rpc_dg_xmitq_p_t xq);
void rpc__dg_xmitq_free(rpc_dg_xmitq_p_t xq, rpc_dg_call_p_t call);
void rpc__dg_xmitq_append_pp(rpc_dg_call_p_t call);
/* Sends the elements in order, as few system calls as the system allows.
 * The number that went (or were lost to a send error, or to a call that
 * failed); fewer than count only when, not blocking, the socket had no
 * room: from there on nothing went, and those keep their serial numbers. */
unsigned32 rpc__dg_xmitq_elts_xmit(rpc_dg_xmitq_elt_p_t *xqes, unsigned32 count, rpc_dg_call_p_t call,
                                   boolean32 block);
/* One element so; false when it did not go for want of room. */
boolean32 rpc__dg_xmitq_elt_xmit(rpc_dg_xmitq_elt_p_t xqe, rpc_dg_call_p_t call, boolean32 block);
boolean32 rpc__dg_xmitq_awaiting_ack_tmo(rpc_dg_xmitq_p_t xq, unsigned32 com_timeout_knob);
void rpc__dg_xmitq_restart(rpc_dg_call_p_t call);

/* Receive queue. */
void rpc__dg_recvq_init(rpc_dg_recvq_p_t rq);
void rpc__dg_recvq_free(rpc_dg_recvq_p_t rq);
boolean32 rpc__dg_call_recvq_insert(rpc_dg_call_p_t call, rpc_dg_recvq_elt_p_t rqe, boolean32 *wake);

/* The stub's data path. */
void rpc__dg_call_transmit_int(rpc_dg_call_p_t call, rpc_iovector_p_t data, unsigned32 *status);
/* Queues the call's last fragment and sends; waits on the peer (window
 * room, facks) until everything has gone at least once, unless the thread
 * must not wait on a send (below): then what did not go is left to the
 * call's retransmission. */
void rpc__dg_call_xmitq_push(rpc_dg_call_p_t call, unsigned32 *status);
/* From rpc__dg_send_waits_forbid to the matching rpc__dg_send_waits_allow
 * (they nest) the calling thread never waits on a send: the listener's
 * dispatch, and whatever runs holding locks every call needs. A send to a
 * full socket goes no further (what did not go is the retransmission's to
 * send), and pushing a call's data does not wait on its peer. */
void rpc__dg_send_waits_forbid(void);
void rpc__dg_send_waits_allow(void);
void rpc__dg_call_receive_int(rpc_dg_call_p_t call, rpc_iovector_elt_t *data, unsigned32 *status);

/* The call vector's slots, thin wrappers over the data path above taking
 * the call's lock themselves. Transceive, receive_fault and
 * did_mgr_execute are for client calls, block_until_free and fault for
 * server calls. */
void rpc__dg_call_transmit(rpc_call_rep_p_t call, rpc_iovector_p_t data, unsigned32 *status);
void rpc__dg_call_transceive(rpc_call_rep_p_t call, rpc_iovector_p_t send, rpc_iovector_elt_t *recv, rpc_drep_p_t drep,
                             unsigned32 *status);
void rpc__dg_call_receive(rpc_call_rep_p_t call, rpc_iovector_elt_t *data, unsigned32 *status);
void rpc__dg_call_block_until_free(rpc_call_rep_p_t call, unsigned32 *status);
void rpc__dg_call_fault(rpc_call_rep_p_t call, rpc_iovector_p_t fault, unsigned32 *status);
void rpc__dg_call_alert(rpc_call_rep_p_t call, unsigned32 *status);
void rpc__dg_call_receive_fault(rpc_call_rep_p_t call, rpc_iovector_elt_t *data, rpc_drep_p_t drep,
                                unsigned32 *status);
boolean32 rpc__dg_call_did_mgr_execute(rpc_call_rep_p_t call, unsigned32 *status);

/* Flow control and retransmission. */
unsigned32 rpc__dg_fack_target(unsigned32 window_size);
void rpc__dg_call_xmit(rpc_dg_call_p_t call, boolean32 block);
void rpc__dg_call_xmitq_timer(rpc_dg_call_p_t call);
void rpc__dg_call_xmit_fack(rpc_dg_call_p_t call, rpc_dg_recvq_elt_p_t rqe, boolean32 is_nocall);
/* A received fack for the call (locked); sent_any: a blast may follow. */
void rpc__dg_do_fack_call(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe, rpc_dg_call_p_t call,
                          boolean32 *sent_any);

RPC_END_DECLS

#endif
