/* The who-are-you questions of a datagram server: before it runs a
 * non-idempotent call of a client it does not know yet, the server asks
 * the client for the activity's sequence (rpc__dg_sct_way_validate). This
 * unit decides which calls need a question, bounds how many one client
 * host may have out at once, hands the calls to the aside threads, and
 * ends the questions still out when the server stops listening.
 *
 * A host (the client's network address without its port, rpc/compeer.h)
 * has at most rpc_g_peer_max_questions questions out, each counted from
 * its call's first packet until its question is over (failed, given up,
 * or its call orphaned or ended; answered, once the call threads take the
 * call: one the pools refuse waits parked, still counted); beyond that,
 * the host's new calls that need a question are dropped at their first
 * packet, before anything is made for them when their activity is new,
 * and their clients send them again. Hosts that never answer then hold at
 * most that many aside threads each, and other hosts' new clients find
 * threads free.
 *
 * Lock order as in rpc/dg/dgscall.h: the global runtime mutex, then a
 * server call; the per-host counts' own mutex is a leaf. */
#ifndef RPC_DG_DGQUESTION_H
#define RPC_DG_DGQUESTION_H

#include "rpc/dg/dgscall.h"
#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

/* Must the client of the request say who it is before its call runs? A
 * non-idempotent, non-maybe request of an activity not yet confirmed (scte
 * null: a new activity; scall, when given, needing the question for its
 * server boot time 0), and one the server can run: a request the executor
 * rejects anyway (an interface not served, an operation the interface does
 * not have, an authentication module named) is rejected without a
 * question. Any packet of the request tells. Global mutex held. */
boolean32 rpc__dg_question_needed(rpc_dg_scall_p_t scall, rpc_dg_sct_elt_p_t scte, rpc_dg_pkt_hdr_p_t hdrp);
/* May the request (its first packet, or any) of an activity this server
 * does not know make a call? FALSE when it needs a question and its
 * sender's host has all its questions out: it is dropped before an entry
 * or a call is made. Global mutex held. */
boolean32 rpc__dg_question_room(rpc_dg_recvq_elt_p_t rqe);
/* A new call (locked, global mutex held) whose client must say who it is
 * counts its question on its host at its first packet, before anything
 * is received, acknowledged or handed over for it: FALSE when the host
 * has all its questions out, and the caller drops the packet and backs
 * the call's sequence out (its client sends it again; dropped later, a
 * request whose fragments were acknowledged could not come again). TRUE
 * otherwise: counted, or no question is needed. The count holds while the
 * request arrives, waits for an aside thread or a call thread, and is
 * asked about. */
boolean32 rpc__dg_question_take(rpc_dg_scall_p_t scall, rpc_dg_sct_elt_p_t scte, rpc_dg_pkt_hdr_p_t hdrp);
/* Hands the new call (locked, global mutex held, its executor's reference
 * taken, its request whole) to an aside thread to ask its client who it
 * is, counting the question on the call's host unless it is counted
 * already: status 0 (run or queued aside), else the call is not handed
 * over (its host has all its questions out, or no aside thread can take
 * it), and a question counted stays counted: the caller backs the call
 * out (rpc__dg_scall_back_out, which gives it back) or parks it
 * (rpc__dg_gather_park, which keeps it). */
void rpc__dg_question_ask_aside(rpc_dg_scall_p_t scall, unsigned32 *status);
/* The call's question is over, or will not be asked (the call locked):
 * its host's count goes back. Nothing happens for a call not counted. */
void rpc__dg_question_done(rpc_dg_scall_p_t scall);
/* The server stops listening: every question out (a who-are-you call in
 * progress) fails now, as rpc_s_not_listening, without waiting for its
 * client's answer to the quit that ends it. Takes the global mutex; the
 * server's stop calls it (rpc_g_cthread_end_peer_waits). */
void rpc__dg_questions_end(void);

RPC_END_DECLS

#endif
