/* The who-are-you questions of a datagram server: before it runs a
 * non-idempotent call of a client it does not know yet, the server asks
 * the client for the activity's sequence. This unit decides which calls
 * need a question, bounds how many one client host may have out at once,
 * asks the questions of calls whose requests are whole without a thread
 * (each a call out that the listener and the timer drive, finished by a
 * routine when its answer or its time-out comes), bounds how many are out
 * in all, and ends the questions still out when the server stops
 * listening. (A call whose request is still arriving is asked on its call
 * thread, rpc__dg_sct_way_validate, within the pools' share for calls
 * waiting on their clients.)
 *
 * A host (the client's network address without its port, rpc/compeer.h)
 * has at most rpc_g_peer_max_questions questions out, each counted from
 * its call's first packet until its question is over (failed, given up,
 * or its call orphaned or ended; answered, once the call threads take the
 * call: one the pools refuse waits parked, still counted); beyond that,
 * the host's new calls that need a question are dropped at their first
 * packet, before anything is made for them when their activity is new,
 * and their clients send them again.
 *
 * At most rpc_g_dg_max_questions (rpc/dglimits.h) questions are out at
 * once, over all hosts. At that bound a new question takes the place of
 * the oldest question of the host holding the most, when that host holds
 * more than the new question's host: the question given up ends at once
 * (its call out ends as the stop ends it, and its call is given up
 * silently, and leaves its activity's entry at once: its client's request
 * sent again makes a new call). When no host holds more, the new question
 * is not asked: a new activity's first packet is dropped before an entry
 * is made, and a call already made is backed out (or parked). A crowd of
 * addresses then costs its own hosts their questions, never a host asking
 * little, and its questions hold at most that many of the server's
 * activity entries.
 *
 * Lock order as in rpc/cominit.h: the global runtime mutex, then a
 * server call, then the client call that asks its question; the per-host
 * counts' own mutex is a leaf. The table of questions out is the global
 * mutex's. */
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
 * sender's host has all its questions out, or the questions out are at
 * their bound and no host holds more of them than the sender's: it is
 * dropped before an entry or a call is made. Global mutex held. */
boolean32 rpc__dg_question_room(rpc_dg_recvq_elt_p_t rqe);
/* A new call (locked, global mutex held) whose client must say who it is
 * counts its question on its host at its first packet, before anything
 * is received, acknowledged or handed over for it: FALSE when the host
 * has all its questions out, and the caller drops the packet and backs
 * the call's sequence out (its client sends it again; dropped later, a
 * request whose fragments were acknowledged could not come again). TRUE
 * otherwise: counted, or no question is needed. The count holds while the
 * request arrives, while its question is out, and while the call waits
 * for a call thread. */
boolean32 rpc__dg_question_take(rpc_dg_scall_p_t scall, rpc_dg_sct_elt_p_t scte, rpc_dg_pkt_hdr_p_t hdrp);
/* Asks the client of the new call (locked, global mutex held, its
 * executor's reference taken, its request whole) who it is, counting the
 * question on the call's host unless it is counted already: a call out
 * goes to the client at once, and no thread waits for its answer. Status
 * 0: asked (RPC_C_DG_SCALL_ASKING); the answer, the question's time-out
 * (brief the first time, then at most what the call may still wait on its
 * client), its give-up at the stop, at the call's orphaning or for another
 * host's question, each hands the call on with rpc__dg_execute_asked, on
 * the thread that saw it (no lock held meanwhile). Otherwise the call is
 * not asked: its host has all its questions out, the table of questions
 * is at its bound with no host holding more than the call's, or the
 * server stops (rpc_s_cthreads_not_started); a question counted stays
 * counted, and the caller backs the call out (rpc__dg_scall_back_out,
 * which gives it back) or parks it (rpc__dg_gather_park, which keeps
 * it). */
void rpc__dg_question_ask(rpc_dg_scall_p_t scall, unsigned32 *status);
/* The call (locked, global mutex held) is orphaned: its question out, if
 * any, is given up now; the call ends once its question has. */
void rpc__dg_question_give_up(rpc_dg_scall_p_t scall);
/* The call's question is over, or will not be asked (the call locked):
 * its host's count goes back. Nothing happens for a call not counted. */
void rpc__dg_question_done(rpc_dg_scall_p_t scall);
/* The questions out now, over all hosts (takes the global mutex). */
unsigned32 rpc__dg_questions_out(void);
/* The server stops listening: every question out (a who-are-you call in
 * progress, with or without a thread waiting in it) fails now, as
 * rpc_s_not_listening, without waiting for its client's answer to the
 * quit that ends it, and the calls asked about are given up before this
 * returns. Takes the global mutex; the server's stop calls it
 * (rpc_g_cthread_end_peer_waits). */
void rpc__dg_questions_end(void);

RPC_END_DECLS

#endif
