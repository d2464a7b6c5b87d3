/* The server side of the datagram protocol: the server connection table
 * (one entry per client activity with the highest sequence accepted),
 * the server call record and its life, the handlers of the packets a
 * client sends to a server call (request, ping, ack, quit, fack), and the
 * executor that runs a call on a call thread.
 *
 * The global runtime mutex guards the table and comes before a server
 * call's lock (rpc/cominit.h). The handlers run on the listener thread
 * with the global mutex held; the timers hold a call's lock and so only
 * try the global mutex. The conversation queue's mutex is taken under the
 * global mutex or alone, and takes only the socket pool's. */
#ifndef RPC_DG_DGSCALL_H
#define RPC_DG_DGSCALL_H

#include "rpc/dg/dgbudget.h"
#include "rpc/dg/dgcall.h"
#include "rpc/dg/dgpkt.h"
#include "rpc/compeer.h"
#include "rpc/dg/dgsock.h"
#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

#define RPC_C_MEM_DG_SCALL 4
#define RPC_C_MEM_DG_SCTE 11

#define RPC_C_DG_SCT_SIZE 101
#define RPC_C_DG_SCT_MAX_ENTRIES 1024
/* Scaled seconds: the table's scan, how long an unused entry is kept, and
 * how long an idle server call stays cached. */
#define RPC_C_DG_SCT_SCAN_PERIOD 300
#define RPC_C_DG_SCT_MAX_IDLE 600
#define RPC_C_DG_SCALL_IDLE_UNCACHE 10

/* Server call flags. */
#define RPC_C_DG_SCALL_CLIENT_NEEDS_WAY 0x1u
#define RPC_C_DG_SCALL_CALL_STARTED 0x2u
#define RPC_C_DG_SCALL_HELD_BY_EXECUTOR 0x4u
/* Handed to the call threads as waiting on its client (its request not
 * whole), and not yet reported ready (rpc__dg_scall_ready). */
#define RPC_C_DG_SCALL_UNREADY 0x8u
/* Its client is being asked who it is (rpc__dg_question_ask), the call
 * not yet handed to the call threads. */
#define RPC_C_DG_SCALL_ASKING 0x10u
/* Its client has said who it is for this call: its executor does not ask
 * again, even if a packet sent again before the answer still carried
 * server boot time 0. */
#define RPC_C_DG_SCALL_ASKED 0x20u
/* Asked once, briefly, without an answer: asked again at length. */
#define RPC_C_DG_SCALL_ASKED_BRIEFLY 0x40u

/* Its request is gathered before a call thread takes it (rpc/dg/dggather.cpp):
 * the call holds a packet reservation and the gathering budget, and no
 * executor yet. */
#define RPC_C_DG_SCALL_GATHERING 0x1000u
/* Its request, not yet whole, counts against its host's requests
 * arriving (rpc_e_peer_arriving). */
#define RPC_C_DG_SCALL_ARRIVING 0x2000u
/* Its answer was left to the transmit queue without its call thread
 * (rpc/dg/dganswer.cpp): it counts against its host's answers
 * (rpc_e_peer_answer) and the answers' budget until taken or given up. */
#define RPC_C_DG_SCALL_ANSWER_QUEUED 0x4000u
/* Waits in a pool's queue for a call thread since queued_at: the time
 * does not count toward its request's arrival limit, and counts neither
 * for its client's pace nor against it. */
#define RPC_C_DG_SCALL_QUEUED 0x8000u
/* Refused by the threads after its request, or part of it, was
 * acknowledged: it waits with what it received, no executor holding it,
 * and is offered to them again (rpc__dg_scall_offer_again). The time
 * counts toward its request's arrival limit, which bounds it, and neither
 * for its client's pace nor against it: each offer counts it out of the
 * pace up to then, parked_at. */
#define RPC_C_DG_SCALL_PARKED 0x10000u
/* Its thread waits on its client now (rpc/dg/dgwait.h): for the rest of
 * its request, or for the client to take its answer. */
#define RPC_C_DG_SCALL_PEER_WAIT 0x20000u
/* Its thread was let wait on its client for its answer: it counts in its
 * pool's share of such calls, and its host's, until the call ends. */
#define RPC_C_DG_SCALL_ANSWER_WAITS 0x40000u
/* Its client's pace (c.c.pace) counts the wait on its answer: begun once
 * per answer (rpc__dg_scall_answer_begins), the request's before. */
#define RPC_C_DG_SCALL_ANSWER_PACED 0x80000u

/* Entry flags. */
#define RPC_C_DG_SCTE_VALIDATED 0x1u

struct rpc_dg_scall_t;
struct rpc_dg_ccall_t;
struct rpc_dg_client_rep_t;

/* The times an entry and a server call keep (timestamp, used, queued_at,
 * parked_at, and the call's own: rpc__dg_call_clock) are of the time the
 * runtime ran (rpc__clock_ran, rpc/rpcclock.h), on which the table and the
 * calls' waits on their clients are judged. */
typedef struct rpc_dg_sct_elt_t {
  struct rpc_dg_sct_elt_t *next;
  uuid_t actid;
  unsigned16 ahint;
  unsigned32 high_seq;
  unsigned32 flags;
  unsigned8 refcnt;
  rpc_key_info_p_t key_info;
  rpc_dg_auth_epv_p_t auth_epv;
  struct rpc_dg_scall_t *scall;
  struct rpc_dg_scall_t *maybe_chain;
  rpc_clock_t timestamp;
  struct rpc_dg_client_rep_t *client; /* its address space, once asked */
  /* The binding through which its client is asked who it is while a
   * question is out (only compared: rpc/dg/dgwait.h); null otherwise. */
  pointer_t way_binding;
  /* The host whose request made it, whose share of the table it counts
   * in (its record in the table), and its place among that host's
   * entries, the least recently started call's first; when its last call
   * started. */
  struct rpc_dg_sct_host_t *host;
  struct rpc_dg_sct_elt_t *host_older, *host_newer;
  rpc_clock_t used;
} rpc_dg_sct_elt_t, *rpc_dg_sct_elt_p_t;

typedef struct rpc_dg_scall_t {
  rpc_dg_call_t c;
  rpc_dg_recvq_elt_p_t fwd2_rqe;
  rpc_dg_sct_elt_p_t scte;
  struct rpc_dg_ccall_t *cbk_ccall;
  rpc_dg_binding_server_p_t h;
  unsigned32 flags;
  /* Packets held against the budgets (rpc/dg/dgbudget.h): while gathering
   * (the call's whole receive window), and for its answer once its stub
   * queues more than it may without waiting and while the answer is left
   * to the queue (its elements queued). Its lock and drop routine are set
   * by rpc__dg_scall_hold. */
  rpc_dg_hold_t hold;
  rpc_clock_t queued_at;
  rpc_clock_t parked_at;
  /* The client host whose questions count this call's (rpc/dg/dgquestion.h):
   * a counted reference from the call's first packet until its question is
   * over; null otherwise. */
  struct rpc_peer_t *question_peer;
  /* Its question out, while its client is asked (RPC_C_DG_SCALL_ASKING;
   * the question table's, under the global mutex). */
  struct rpc_dg_question_t *question;
} rpc_dg_scall_t, *rpc_dg_scall_p_t;

/* ---- The table (global runtime mutex held) ---- */
rpc_dg_sct_elt_p_t rpc__dg_sct_lookup(const uuid_t *actid, unsigned32 probe_hint);
/* A new activity's entry counts in the share of the host that sent its
 * first request (from): at most rpc_g_peer_max_activities entries per
 * host, RPC_C_DG_SCT_MAX_ENTRIES in all. A host at its share gives up
 * its own oldest entry whose calls run no manager for the new one; a full
 * table gives up such an entry of the host holding the most, when that
 * host holds more than the new activity's host does (or of the new
 * activity's host itself): its calls are orphaned and the place goes to
 * the new activity. Null when no entry may go so. */
rpc_dg_sct_elt_p_t rpc__dg_sct_get(const uuid_t *actid, unsigned32 probe_hint, unsigned32 seq,
                                   const uuid_t *if_id, unsigned32 opnum, const rpc_addr_t *from);
/* Adds a reference (below 255) / drops one (timestamping the entry when
 * only the table's is left). */
void rpc__dg_sct_reference(rpc_dg_sct_elt_p_t scte);
void rpc__dg_sct_release(rpc_dg_sct_elt_p_t scte);
rpc_dg_scall_p_t rpc__dg_sct_inq_scall(rpc_dg_sct_elt_p_t scte, rpc_dg_recvq_elt_p_t rqe);
rpc_dg_scall_p_t rpc__dg_sct_new_call(rpc_dg_sct_elt_p_t scte, rpc_dg_sock_pool_elt_p_t sp,
                                      rpc_dg_recvq_elt_p_t rqe);
void rpc__dg_sct_backout_new_call(rpc_dg_sct_elt_p_t scte, unsigned32 seq);
/* A client binding to the address of the entry's cached call, for the
 * conversation callbacks; null with the status when there is none. */
rpc_binding_rep_p_t rpc__dg_sct_make_way_binding(rpc_dg_sct_elt_p_t scte, unsigned32 *status);
/* Confirms the client's sequence through the who-are-you callback, on the
 * calling thread: status 0, rpc_s_call_timeout when the client never
 * answered (in time), or another failure. */
void rpc__dg_sct_way_validate(rpc_dg_sct_elt_p_t scte, boolean32 force, unsigned32 *status);
/* The client answered the question who it is (global mutex held): the
 * entry takes the sequence it gave, unless lower than the entry's, and is
 * validated; its cached call needs no question any more. */
void rpc__dg_sct_way_answered(rpc_dg_sct_elt_p_t scte, unsigned32 seq);
/* How long the question about the call (locked, RPC_C_DG_SCALL_ASKING)
 * may take on the binding that asks it: briefly the first time (a sound
 * client answers at once, with a packet or two lost on the way), and
 * never beyond what the call may still wait on its client for its
 * request. Sets the binding's call time-out. */
void rpc__dg_scall_question_time(rpc_dg_scall_p_t scall, rpc_binding_rep_p_t b);
void rpc__dg_sct_timer(pointer_t arg);
/* The call's client has shown it is there (it answered the question who
 * it is; rpc__peer_show): its host, and the host's share of the table, so
 * marked (global mutex held). */
void rpc__dg_scall_show(rpc_dg_scall_p_t scall);
unsigned32 rpc__dg_sct_count(void);
/* The entries that count in the share of addr's host. */
unsigned32 rpc__dg_sct_host_count(const rpc_addr_t *addr);
/* May a new activity of the interface's operation have an entry? (A few
 * interfaces' other operations never make one.) */
boolean32 rpc__dg_sct_admits(const uuid_t *if_id, unsigned32 opnum);
void rpc__dg_sct_fork_handler(unsigned32 stage);

/* ---- Server calls ---- */
/* A server call for a callback request on a client socket, paired with
 * the client call it calls back (a reference each way); locked, with the
 * pair's and the timer's references. Null when no memory is to be had for
 * its timer. */
rpc_dg_scall_p_t rpc__dg_scall_cbk_alloc(struct rpc_dg_ccall_t *ccall, rpc_dg_sock_pool_elt_p_t sp,
                                         rpc_dg_recvq_elt_p_t rqe);
/* A new server call for the entry's activity from its first packet:
 * locked, with two references (the entry's link and the timer). Null when
 * no memory is to be had for its timer. */
rpc_dg_scall_p_t rpc__dg_scall_alloc(rpc_dg_sct_elt_p_t scte, rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe);
/* Prepares a cached call (locked) for a new request. */
void rpc__dg_scall_reinit(rpc_dg_scall_p_t scall, rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe);
/* The call (locked, global mutex held) lets go of the server binding its
 * manager had, and of the client binding made from it for callbacks. */
void rpc__dg_scall_release_binding(rpc_dg_scall_p_t scall);
void rpc__dg_scall_orphan_call(rpc_dg_scall_p_t scall);
/* The call's own thread gives it up (global mutex and call locked): as
 * rpc__dg_scall_orphan_call, but no cancel is posted to the thread, which
 * learns it from the call's status. */
void rpc__dg_scall_give_up_own(rpc_dg_scall_p_t scall);
/* No thread can take the new call (global mutex and call locked; the
 * call not orphaned): it goes idle with its request, its sequence is
 * backed out so that the client's request sent again makes a new call,
 * and the executor's reference goes (the call is unlocked). */
void rpc__dg_scall_back_out(rpc_dg_scall_p_t scall);
/* The call (locked) no longer waits on its client once its whole request
 * is in and its executor has passed the who-are-you check: when it was
 * handed over as waiting, the call threads learn it. */
void rpc__dg_scall_ready(rpc_dg_scall_p_t scall);
void rpc__dg_scall_timer(pointer_t arg);
/* Points the call's client host (c.c.peer) at the host of its client
 * address, after the address changed (a new call on the activity, a
 * relayed request's real client). */
void rpc__dg_scall_set_peer(rpc_dg_scall_p_t scall);
void rpc__dg_scall_free(rpc_dg_scall_p_t scall);
/* Is the common call record a server call of this layer (the common
 * call's tests use bare records)? */
boolean32 rpc__dg_call_is_scall(rpc_dg_call_p_t call);
/* Visits every server call the table holds (its entries' cached calls and
 * their maybe calls), the global mutex held; each is visited unlocked and
 * must stay in the table through its visit. */
void rpc__dg_sct_each_scall(void (*visit)(rpc_dg_scall_p_t scall, pointer_t arg), pointer_t arg);

/* ---- Requests gathered before a call thread (rpc/dg/dggather.cpp) ----
 * All with the call locked and the global mutex held. */
typedef enum rpc_dg_gather_t {
  rpc_e_dg_gather_refused, /* its host is at its limit of requests arriving: drop the packet */
  rpc_e_dg_gather_taken,   /* gathered: the call waits for the rest without a thread */
  rpc_e_dg_gather_thread   /* counted, but to be read on a call thread (in the share) */
} rpc_dg_gather_t;
/* Is a request whole in this one packet (no fragment, or fragment 0 and
 * the last)? */
boolean32 rpc__dg_whole_in_packet(rpc_dg_pkt_hdr_p_t hdrp);
/* A new call whose request did not come whole in its first packet: counts
 * it against its host's requests arriving, and gathers it when it fits
 * the budget and a packet reservation is to be had. */
rpc_dg_gather_t rpc__dg_gather_begin(rpc_dg_scall_p_t scall);
/* Is the call due for the threads: gathering, no executor holding it, and
 * its request whole or filling its receive window? */
boolean32 rpc__dg_gather_due(rpc_dg_scall_p_t scall);
/* Is the packet one a gathering call takes no more: its queue holds its
 * window, and the packet is no fragment sent again (a parked call holds
 * no more than its budget counts; its client sends the rest again once a
 * thread reads on)? */
boolean32 rpc__dg_gather_full(rpc_dg_scall_p_t scall, rpc_dg_pkt_hdr_p_t hdrp);
/* The call threads took the call (run or queued): its gathering ends (the
 * budget given back, the reservation kept for its executor), and its
 * arrival too when its request is whole. Nothing for a call not gathered. */
void rpc__dg_gather_taken(rpc_dg_scall_p_t scall);
/* No thread takes the call (its executor's reference taken, marked held)
 * and something of its request has been acknowledged: it stays as it is,
 * parked, the executor's reference and hold gone, locked still, offered
 * again later (rpc__dg_scall_offer_again). Its counts and budget stay. */
void rpc__dg_gather_park(rpc_dg_scall_p_t scall);
/* The call's request is whole, or the call ends: its host's count of
 * requests arriving is given back (nothing when it holds none). */
void rpc__dg_arrival_over(rpc_dg_scall_p_t scall);
/* The call ends while gathering or arriving (orphaned, backed out,
 * freed): the budget, the reservation, its packets and the host's count
 * go. */
void rpc__dg_gather_abandon(rpc_dg_scall_p_t scall);
/* Was the call's gathered request given up for another host's
 * (rpc/dg/dgbudget.h)? The caller then orphans the call. */
boolean32 rpc__dg_gather_given_up(rpc_dg_scall_p_t scall);
/* Hands the call (locked, global mutex held, its executor's reference
 * taken and the call marked held by an executor) to the threads that run
 * it (rpc/dg/dgshand.cpp): first a question to its client when it must
 * say who it is (rpc__dg_question_ask), else the call threads, as one
 * waiting on its client when its request is not whole (in the pools'
 * share for such calls). hdrp: any packet of the request. TRUE when one
 * took it (asked, run or queued): a gathered
 * request is then the call threads' (rpc__dg_gather_taken), an answered
 * question over for its host, and the call parked no more. FALSE when none
 * could: the caller backs the call out (rpc__dg_scall_back_out) when
 * nothing of its request was acknowledged, else parks it
 * (rpc__dg_gather_park). */
boolean32 rpc__dg_scall_hand_over(rpc_dg_scall_p_t scall, rpc_dg_pkt_hdr_p_t hdrp, boolean32 whole);
/* Offers a parked call (locked, global mutex held) to the threads again:
 * TRUE when one took it. Once the server stops listening, a parked call
 * is given up (orphaned). Nothing for a call not parked. */
boolean32 rpc__dg_scall_offer_again(rpc_dg_scall_p_t scall);
/* May a new call of the packet's sender start? FALSE when its host is at
 * its limit of requests arriving (a request not whole in the packet) or
 * of answers left to the queue (any but a maybe call): such packets are
 * dropped before an activity entry or a call is made, and the clients
 * send them again. Costs nothing while no host is at a limit. */
boolean32 rpc__dg_host_admits(rpc_dg_recvq_elt_p_t rqe);

/* ---- Answers left to the transmit queue (rpc/dg/dganswer.cpp) ----
 * All with the call locked. */
/* The call's stub has queued as many fragments of its answer beyond those
 * sent as it may without waiting for its client: TRUE when the answer,
 * counted at the fragments queued and the next, fits the answers' budget
 * (room made by its rule), and the stub queues on without waiting; FALSE
 * when its thread is to wait on its client (rpc/dg/dgwait.h), or the call
 * has failed. */
boolean32 rpc__dg_answer_room(rpc_dg_scall_p_t scall);
/* The call's stub is done and its answer (more than one fragment) is all
 * queued: leaves it to the queue, counted whole against the answers'
 * budget and on its host, sends what the window allows without waiting,
 * and puts the call in the final state. FALSE when the answer must be
 * pushed by the call thread as before (one fragment, a callback, or no
 * room in the budget). */
boolean32 rpc__dg_answer_leave(rpc_dg_scall_p_t scall);
/* The call thread pushes its answer itself (it did not fit the budget):
 * TRUE when the thread need not wait on its client for what is queued:
 * the rest, now fitting the budget, is left to the queue as above (the
 * call final), or nothing is left to send and the answer is one fragment
 * (kept for its acknowledgement as before). FALSE while its thread is to
 * wait on its client. */
boolean32 rpc__dg_answer_rest(rpc_dg_scall_p_t scall);
/* The call's client acknowledged n packets of its answer: its hold gives
 * them back. */
void rpc__dg_answer_freed(rpc_dg_scall_p_t scall, unsigned32 n);
/* The call's hold with the call's lock and the routine that ends it when
 * given up set (rpc/dg/dgbudget.h), for a take. */
rpc_dg_hold_t *rpc__dg_scall_hold(rpc_dg_scall_p_t scall);
/* The answer is over (taken, given up or replaced, the call leaving the
 * final state; or sent by the call thread itself): its budget and its
 * host's count go. */
void rpc__dg_answer_done(rpc_dg_scall_p_t scall);
/* An answer left to the queue that was given up for another host's
 * (rpc/dg/dgbudget.h) ends now: its packets go and the call is idle. TRUE
 * when it did. */
boolean32 rpc__dg_answer_given_up_end(rpc_dg_scall_p_t scall);

/* ---- Handlers (listener thread, global mutex held; true: the listener
 * frees the packet) ---- */
boolean32 rpc__dg_server_boot_check(rpc_dg_recvq_elt_p_t rqe, rpc_dg_sock_pool_elt_p_t sp);
/* 0 kept, 1 free, 2 kept and the executor woken. */
unsigned32 rpc__dg_do_request(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe);
/* The client call of the callback a manager here makes to the packet's
 * activity, locked and referenced, or null: answers on a server socket
 * go to it. */
struct rpc_dg_ccall_t *rpc__dg_scall_cbk_ccall_of(rpc_dg_recvq_elt_p_t rqe);
/* The ping, ack, quit and fack of a server socket find their call here. */
boolean32 rpc__dg_do_server_pkt(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe);
boolean32 rpc__dg_do_ping(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe, rpc_dg_scall_p_t scall);
boolean32 rpc__dg_do_ack(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe, rpc_dg_scall_p_t scall);
boolean32 rpc__dg_do_quit(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe, rpc_dg_scall_p_t scall);

/* ---- The conversation interface ---- */
/* A conversation packet on a client socket (listener, global mutex
 * held); true: free it. */
boolean32 rpc__dg_handle_conv(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe);
/* The conversation queue: empty, with its mutex and condition (start-up);
 * the requests it holds now. */
void convq_init(void);
unsigned32 rpc__dg_convq_count(void);
/* A convc_indy request on a server socket: its client lives (global
 * mutex held; no answer is sent). True: free the packet. */
boolean32 rpc__dg_handle_convc(rpc_dg_recvq_elt_p_t rqe);

/* ---- Forwarding (listener thread, no lock held) ---- */
/* Offers a packet of a server socket to the forwarding map routine; true
 * when it was rejected or relayed (the caller frees it). */
boolean32 rpc__dg_fwd_pkt(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe);

/* ---- Execution ---- */
void rpc__dg_execute_call(pointer_t arg, boolean32 call_was_queued);
/* The question about a new call whose request is whole is over (global
 * mutex held, the call locked, the executor's reference the question's;
 * both locks let go on return) with status st: 0, the client answered and
 * the call goes to the call threads as any other (parked when they refuse
 * it); rpc_s_call_timeout, the client did not answer, and after the first,
 * brief question it is asked again at length; rpc_s_not_listening, the
 * server stops, and the call is given up silently, as one no call thread
 * could take; rpc_s_cthread_not_found, the question's place went to
 * another host's question, and the call is given up silently and leaves
 * its activity's entry at once; any other, the call is refused as the
 * executor refuses it when its question fails. A call orphaned meanwhile
 * ends quietly. */
void rpc__dg_execute_asked(rpc_dg_scall_p_t scall, unsigned32 st);
/* Runs a call of an interface whose stubs are older than version 2 (stub
 * version 0 or 1): (interface, operation, server binding, call, first
 * received element, the sender's unpacked data representation, server stub
 * vector, manager vector, status). It sends the response or the fault
 * itself and owns the element. Installed by the version-1.5 layer; while
 * none is, such calls end without an answer. */
typedef void (*rpc_dg_pre_v2_server_fn_t)(rpc_if_rep_p_t ifspec, unsigned32 opnum, rpc_binding_handle_t binding,
                                          rpc_call_handle_t call, rpc_iovector_elt_t *elt, unsigned8 *drep,
                                          pointer_t sepv, pointer_t mgr_epv, unsigned32 *status);
extern rpc_dg_pre_v2_server_fn_t rpc_g_dg_pre_v2_server_call;
/* The reject status on the wire for a runtime status. */
unsigned32 rpc__dg_map_to_reject(unsigned32 status);

RPC_END_DECLS

#endif
