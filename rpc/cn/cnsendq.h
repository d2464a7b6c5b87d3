// The send queue of a server connection: what its socket does not take at
// once of what the server sends (answers, faults, its association
// packets) waits here, copied, and one writer thread of the protocol
// writes it on as the peer reads; the call thread that made an answer does
// not wait on a slow peer while the answer fits. A connection queues at
// most rpc_g_cn_max_send_queued_bytes, all connections together at most
// rpc_g_cn_max_send_queued_total, and a host's connections only as many at
// once as its limit of answers not taken (rpc_e_peer_answer,
// rpc/compeer.h): beyond that the sending thread writes on itself, waiting
// on its peer, and a call thread doing so tells the pools it waits
// (rpc__cthread_call_waits); while the server does not listen, nothing
// waits on a peer and the connection ends instead (rpc/cn/cnstop.h).
// The wait on the client for an answer has one pace (rpc/compeer.h), the
// call's own while the call is on the connection, moved by what the
// client acknowledged (TCP's count of bytes acknowledged), which the
// writer and the waiting call thread look at at least every 250 ms; it
// lasts until the client has acknowledged every byte, also once the
// socket took the last one. Bytes left unwritten as long as the idle
// limit (rpc_g_cn_idle_timeout_ms), or a client below the minimum pace
// for the answer limit (rpc_g_cn_answer_timeout_ms, counted from when it
// last kept the pace), end the connection: the writer shuts its socket
// down, and the receiver ends it; a waiting call's thread ends it itself.
// A client that keeps the pace finishes however long its answer.
//
// Client connections do not queue: their caller waits for its answer
// anyway. The queues keep one lock, taken under the global mutex or alone
// (the writer, a sender waiting on its peer), under which only the
// per-host table's and the clock's are taken (rpc/cominit.h); senders
// enter with the global mutex held and let it go around writes and waits,
// with the send-in-progress bit set, as every send does.
#ifndef RPC_CN_CNSENDQ_H
#define RPC_CN_CNSENDQ_H

#include <stddef.h>
#include <stdint.h>

#include "rpc/cn/cnassoc.h"
#include "rpc/cn/cnauth.h"

RPC_BEGIN_DECLS

// Sends `total` bytes of the gather list pairs[0..count) on a server
// association (the list's bases and lengths are moved on as bytes leave):
// written at once as far as the socket takes them (nothing being queued
// ahead), the rest queued within the budgets or written by this thread
// waiting on the peer. A Winsock code in *serr (0 when all went or was
// queued; 10060 when the peer took nothing for the idle limit); TRUE when
// a cancel of the calling thread ended the send.
boolean32 rpc__cn_sendq_send(rpc_cn_assoc_p_t assoc, rpc_cn_iov_pair_t *pairs, size_t count, size_t total,
                             int *serr);
// The connection ends (global mutex held): what is queued is dropped,
// senders waiting on the queue give up, the writer forgets it.
void rpc__cn_sendq_abort(rpc_cn_assoc_p_t assoc);
// The call leaves the connection (global mutex held): an answer of it the
// client still takes waits on in the queue's own record of its pace, as it
// stood, since the call's goes with the call.
void rpc__cn_sendq_call_gone(rpc_cn_assoc_p_t assoc, rpc_cn_call_rep_p_t call);
// Frees the association's queue once no sender is in it (global mutex
// held, the send-in-progress bit clear).
void rpc__cn_sendq_free(rpc_cn_assoc_p_t assoc);
// Whether the association's peer is taking an answer sent to it (global
// mutex held): TRUE while bytes of it are queued or not yet acknowledged
// by the client, and the client keeps the pace of rpc/peerlimits.h (by
// what it acknowledged). *kept_up_ms is when it last did (the wait began,
// the client kept the pace, or took the last byte; milliseconds of
// rpc__clock_ran_ms), 0 when the connection never waited on its client.
boolean32 rpc__cn_sendq_taken(rpc_cn_assoc_p_t assoc, long long *kept_up_ms);
// Bytes queued now on the association, and on all connections (tests).
size_t rpc__cn_sendq_bytes(rpc_cn_assoc_p_t assoc);
size_t rpc__cn_sendq_total(void);
// What the association's client had taken of all that was sent on it, as
// the send counts it (what the peer acknowledged), when its call last told
// the pools; 0 before any call waited on it (global mutex held; tests).
uint64_t rpc__cn_sendq_reported(rpc_cn_assoc_p_t assoc);

RPC_END_DECLS

#endif
