/* The client side of the datagram protocol: the client call record and
 * its life (start, reuse of a binding's cached call, end with an ack or an
 * orphan quit, the per-call timer with its pings, cancel resends and
 * timeouts), the two client tables (calls by activity, activities by
 * authentication and peer), and the handlers of the packets a server
 * sends to a client call.
 *
 * Lock order: the global runtime mutex, then a client call (rpc/cominit.h).
 * The tables change only under the global runtime mutex; the handlers run
 * on the listener thread with it and the call's lock held (a response's
 * with the call's lock alone). A call found in the call table comes back
 * locked and with a reference of its own. The list of calls no thread
 * waits in (rpc__dg_ccall_run_done) has a mutex of its own, a leaf. */
#ifndef RPC_DG_DGCCALL_H
#define RPC_DG_DGCCALL_H

#include "rpc/comauth.h"
#include "rpc/comif.h"
#include "rpc/dg/dgcall.h"
#include "rpc/dg/dgpkt.h"
#include "rpc/dg/dgsock.h"
#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

#define RPC_C_MEM_DG_CCALL 3
#define RPC_C_MEM_DG_CCTE 10

/* Buckets of the client call table and of the client connection table. */
#define RPC_C_DG_CCALLT_SIZE 29
#define RPC_C_DG_CCT_SIZE 29
/* Scaled seconds: the connection table's scan, and how long an unused
 * activity is kept. */
#define RPC_C_DG_CCT_SCAN_PERIOD 300
#define RPC_C_DG_CCT_MAX_IDLE 600
/* Scaled seconds a final call waits before it sends its ack, an idle call
 * stays cached, an orphaned call waits for its quack, a broadcast waits
 * for answers. */
#define RPC_C_DG_FINAL_ACK_WAIT 3
#define RPC_C_DG_IDLE_UNCACHE_WAIT 30
#define RPC_C_DG_ORPHAN_WAIT 3
#define RPC_C_DG_BROADCAST_WAIT 3
#define RPC_C_DG_FIRST_PING_WAIT 2
#define RPC_C_DG_MAX_PING_INTERVAL 8
#define RPC_C_DG_CANCEL_RESEND 2

/* An activity: one activity UUID with its next sequence number, shared by
 * consecutive calls to one peer. */
typedef struct rpc_dg_cct_elt_t {
  struct rpc_dg_cct_elt_t *next;
  struct rpc_auth_info_t *auth_info;
  rpc_key_info_p_t key_info;
  rpc_dg_auth_epv_p_t auth_epv;
  uuid_t actid;
  unsigned32 actid_hash;
  unsigned32 seq;
  rpc_clock_t timestamp;
  unsigned8 refcnt;
  unsigned8 peer[14];
} rpc_dg_cct_elt_t, *rpc_dg_cct_elt_p_t;

struct rpc_dg_scall_t;

typedef struct rpc_dg_ccall_t {
  rpc_dg_call_t c;
  rpc_dg_recvq_elt_p_t fault_rqe;
  unsigned32 reject_status;
  unsigned8 cbk_start;
  unsigned8 response_info_updated;
  unsigned8 server_bound;
  struct rpc_dg_scall_t *cbk_scall;
  rpc_dg_cct_elt_p_t ccte;
  unsigned32 ccte_generation;
  rpc_dg_binding_client_p_t h;
  struct {
    rpc_clock_t next_time;
    rpc_clock_t start_time;
    unsigned16 count;
    unsigned8 pinging;
  } ping;
  struct {
    rpc_clock_t next_time;
    unsigned8 quack_rcvd;
  } quit;
  struct {
    rpc_clock_t next_time;
    unsigned16 cancel_cnt;
    unsigned16 cancel_acked;
    rpc_clock_t timeout_time;
    unsigned8 server_accepting;
    unsigned8 cancel_pending;
  } cancel;
  rpc_clock_t timeout_time;
  /* A call no thread waits in (rpc__dg_ccall_begin_unwaited): the routine
   * run once it is over and its argument; whether it is on the list of
   * such calls to look at (under the call's lock), and its link there. */
  struct {
    void (*done)(struct rpc_dg_ccall_t *ccall, pointer_t arg);
    pointer_t arg;
    unsigned8 listed;
    struct rpc_dg_ccall_t *next;
  } unwaited;
} rpc_dg_ccall_t, *rpc_dg_ccall_p_t;

/* ---- Client calls (call vector slots 0 and 4, the timer, control
 * packets) ---- */
rpc_call_rep_p_t rpc__dg_call_start(rpc_binding_rep_p_t h, unsigned32 options, rpc_if_rep_p_t ifspec,
                                    unsigned32 opnum, rpc_transfer_syntax_p_t *syntax, unsigned32 *status);
void rpc__dg_call_end(rpc_call_rep_p_t *call, unsigned32 *status);
void rpc__dg_ccall_timer(pointer_t arg);
void rpc__dg_ccall_free(rpc_dg_ccall_p_t ccall);
void rpc__dg_ccall_setup_cancel_tmo(rpc_dg_ccall_p_t ccall);
void rpc__dg_ccall_xmit_cancel_quit(rpc_dg_ccall_p_t ccall, unsigned32 cancel_id);
void rpc__dg_ccall_xmit_orphan_quit(rpc_dg_ccall_p_t ccall);
void rpc__dg_ccall_xmit_ack(rpc_dg_ccall_p_t ccall);
void rpc__dg_ccall_xmit_ping(rpc_dg_ccall_p_t ccall);
/* Callback bookkeeping for the request handler (global mutex and the
 * client call locked; never for a callback call): the callback server
 * call of the call's current callback sequence, locked, or null; a
 * server call for a new callback request, locked (null when the request
 * is older than the callbacks already run, or no memory is to be had for
 * the call's timer: the request handler drops it). */
struct rpc_dg_scall_t *rpc__dg_ccall_lsct_inq_scall(rpc_dg_ccall_p_t ccall);
struct rpc_dg_scall_t *rpc__dg_ccall_lsct_new_call(rpc_dg_ccall_p_t ccall, rpc_dg_sock_pool_elt_p_t sp,
                                                   rpc_dg_recvq_elt_p_t rqe);
/* The server call whose manager made this callback call is uncached
 * (global mutex and that server call locked): the call leaves its binding
 * and the pair, and its timer frees it. */
void rpc__dg_ccall_cbk_release(rpc_dg_ccall_p_t ccall);
/* The caller gives the call (locked, global mutex held) up for good, as
 * a server that stops gives up the questions it asked its clients: a call
 * still under way fails now with the status, and its end sends its quit
 * without waiting for the server's answer to it. Nothing happens to a call
 * that is over. */
void rpc__dg_ccall_give_up(rpc_dg_ccall_p_t ccall, unsigned32 status);
/* ---- Calls no thread waits in ----
 * A server asks its clients who they are without a thread per question:
 * rpc__dg_ccall_begin_unwaited (global mutex held) starts a call on the
 * binding (a new one, with no call under way) and sends its request, of
 * one fragment, at once, without waiting for anything (nor for room in a
 * full socket: what did not go is sent again as a lost packet is; its
 * answer must come in one packet too: a fragment fails the call); the
 * listener and the call's timer then drive it as they drive any call
 * (resending, pinging, timing out at the binding's call time-out), and a
 * give-up (rpc__dg_ccall_give_up) ends it as any call's. Once it is over (its
 * answer whole, or failed), done(ccall, arg) runs, with no lock held, on
 * the thread that saw it end: the listener after the packet's dispatch,
 * the timer thread after the call's tick, or whoever calls
 * rpc__dg_ccall_run_done after giving calls up. The routine reads the
 * answer (the receive queue's head) or the failure (c.status) under the
 * global mutex and the call's lock, and ends the call with
 * rpc__dg_ccall_end_unwaited, which lets go of the caller's reference
 * (the call unlocked); the binding, which does not keep the call, is freed
 * after, without the global mutex. Each such call has an activity of its
 * own, random and kept in no table: no peer learns from one call the
 * activity of another, and calls to many addresses hold no activities
 * once over. A binding bound to its server instance (a server's question
 * to its client is) takes answers from its address and port alone. What
 * a signal would have a waiting thread do (send a blast queued for it:
 * the request again, after a nocall or the timer's retransmission) is
 * done at the signal. The call comes back unlocked with the caller's
 * reference (a send that failed at once is its routine's to learn), or
 * null with a status
 * when it cannot start (no packet reservation to be had: nothing waits
 * for one). A routine takes the global mutex first: a caller that began
 * the call holding it has finished its own bookkeeping by then. */
typedef void (*rpc_dg_ccall_done_fn_t)(rpc_dg_ccall_p_t ccall, pointer_t arg);
rpc_dg_ccall_p_t rpc__dg_ccall_begin_unwaited(rpc_dg_binding_client_p_t h, rpc_if_rep_p_t ifspec, unsigned32 opnum,
                                              unsigned32 options, rpc_iovector_p_t request,
                                              rpc_dg_ccall_done_fn_t done, pointer_t arg, unsigned32 *status);
/* Ends a call no thread waits in (global mutex held, the call locked):
 * its quit, when its answer did not come, is not waited for, and its
 * timer frees it at its next tick. */
void rpc__dg_ccall_end_unwaited(rpc_dg_ccall_p_t ccall);
/* Runs the routines of the calls no thread waits in that are over (no
 * lock held). Costs nothing while none is. */
void rpc__dg_ccall_run_done(void);
/* Stops a ping series and sets when the next ping is due (scaled
 * seconds from now). */
void rpc__dg_ccall_reset_ping(rpc_dg_ccall_p_t ccall, unsigned32 interval);
/* Installs the client call layer's hooks into the common call and the
 * bindings (rpc__dg_init does this). */
void rpc__dg_ccall_install(void);

/* ---- The client call table ---- */
void rpc__dg_ccallt_insert(rpc_dg_ccall_p_t ccall);
void rpc__dg_ccallt_remove(rpc_dg_ccall_p_t ccall);
rpc_dg_ccall_p_t rpc__dg_ccallt_lookup(const uuid_t *actid, unsigned32 probe_hint);
/* Calls visit(ccall, arg) for every call in the table (global mutex held,
 * the call not locked); visit may lock the call but must leave it in the
 * table. */
void rpc__dg_ccallt_each(void (*visit)(rpc_dg_ccall_p_t ccall, pointer_t arg), pointer_t arg);
void rpc__dg_ccallt_fork_handler(unsigned32 stage);

/* ---- The client connection table ---- */
void rpc__dg_cct_get(struct rpc_auth_info_t *auth_info, rpc_dg_ccall_p_t ccall, rpc_addr_p_t peer);
/* A call lets go of its activity (the call's reference). */
void rpc__dg_cct_release(rpc_dg_ccall_p_t ccall);
void rpc__dg_cct_new_actid(uuid_t *actid);
void rpc__dg_cct_fork_handler(unsigned32 stage);

/* ---- Handlers of packets for a client call (listener thread, global
 * mutex and the call's lock held, a response's call lock alone; true: the
 * listener frees the packet; bit 1 of a response's result says the stub's
 * thread was woken) ---- */
boolean32 rpc__dg_do_common_response(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe, rpc_dg_ccall_p_t ccall);
unsigned32 rpc__dg_do_response(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe, rpc_dg_ccall_p_t ccall);
boolean32 rpc__dg_do_fault(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe, rpc_dg_ccall_p_t ccall);
boolean32 rpc__dg_do_working(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe, rpc_dg_ccall_p_t ccall);
boolean32 rpc__dg_do_nocall(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe, rpc_dg_ccall_p_t ccall);
boolean32 rpc__dg_do_reject(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe, rpc_dg_ccall_p_t ccall);
boolean32 rpc__dg_do_quack(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe, rpc_dg_ccall_p_t ccall);
/* The call status a reject's wire status maps to. */
unsigned32 rpc__dg_map_reject_status(unsigned32 wire_status);

/* ---- The listener's side ---- */
void rpc__dg_network_select_dispatch(rpc_socket_t desc, pointer_t priv_info, boolean32 is_active,
                                     unsigned32 *status);
/* The calling thread reads a client socket for many waiting calls from now
 * on: its select-dispatches read the datagrams waiting several at a time. */
void rpc__dg_network_read_for_many(void);
boolean32 rpc__dg_dispatch_pkt(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe);
boolean32 rpc__dg_do_fack(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe);
/* Datagrams read and thrown away because no packet buffer was free. */
unsigned32 rpc__dg_dispatch_discards(void);

/* ---- Start-up, the call vector's thin slots and the statistics ---- */
void rpc__dg_init(rpc_protocol_call_vector_p_t *call_epv, rpc_protocol_mgmt_vector_p_t *mgmt_epv,
                  rpc_protocol_binding_vector_p_t *binding_epv, rpc_protocol_network_vector_p_t *network_epv,
                  rpc_prot_fork_handler_fn_t *fork_handler, unsigned32 *status);
extern unsigned32 rpc_g_dg_server_boot_time;
void rpc__dg_stats_print(void);
void rpc__dg_network_inq_prot_vers(unsigned8 *prot_id, unsigned32 *major, unsigned32 *minor, unsigned32 *status);

/* The conversation manager routines a server's who-are-you questions
 * reach (global mutex held). The common lookup finds the activity's
 * client call, locked and referenced, when the asker is on the host the
 * call went to and agrees on the server's boot time; otherwise null and
 * the status. Each routine answers a status; who_are_you2 also gives this
 * address space's uuid, whatever the status. */
rpc_dg_ccall_p_t rpc__dg_conv_find_call(const uuid_t *actid, unsigned32 boot, const rpc_addr_t *from,
                                        unsigned32 *status);
unsigned32 rpc__dg_conv_who_are_you(const uuid_t *actid, unsigned32 boot, const rpc_addr_t *from, unsigned32 *seq);
unsigned32 rpc__dg_conv_who_are_you2(const uuid_t *actid, unsigned32 boot, const rpc_addr_t *from, unsigned32 *seq,
                                     uuid_t *cas_uuid);
unsigned32 rpc__dg_conv_are_you_there(const uuid_t *actid, unsigned32 boot, const rpc_addr_t *from);
unsigned32 rpc__dg_conv_who_are_you_auth(const uuid_t *actid, unsigned32 boot, const rpc_addr_t *from,
                                         unsigned8 *in, unsigned32 in_len, unsigned32 out_max, unsigned32 *seq,
                                         unsigned8 *out, unsigned32 *out_len);

RPC_END_DECLS

#endif
