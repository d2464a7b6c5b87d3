// The request gatherer of a connection server: a new server call's way to
// a call thread. A request whole in its first fragment goes to a call
// thread at once. A request of several fragments is first gathered by the
// association's receiver, which reads its fragments anyway, on the
// association's queue: it takes a call thread once it is whole, so that a
// peer trickling its request holds buffers, not a thread, and a quick
// request of several fragments never waits behind trickles. A request
// whose fragments fill half the queue (rpc_g_cn_max_queued_bytes) before
// its last one comes, an [in] pipe among them, takes a thread then, as a
// call still waiting on its peer (within the pools' share for such calls).
//
// Every request still arriving counts on its client's host
// (rpc_e_peer_arriving, rpc/compeer.h) from its first fragment to its last,
// or to its call's end. At the host's limit the receiver of a connection
// bringing a further one does not read on (TCP holds the sender back) until
// one of the host's requests is whole, within the request's limit
// (rpc_g_cn_request_timeout_ms). While the server does not listen nothing
// is gathered and no receiver waits for its host's room (rpc/cn/cnstop.h).
//
// Everything here runs on the receiver with the global mutex held, but for
// the wait for the host's room, which lets it go.
#ifndef RPC_CN_CNGATHER_H
#define RPC_CN_CNGATHER_H

#include "rpc/cn/cnassoc.h"

RPC_BEGIN_DECLS

// progress_flags of a server call (beside cnassoc.h's): the receiver
// gathers the call's request, no call thread has it yet; its request
// counts as arriving on its host.
#define RPC_C_CALL_GATHERING 0x10
#define RPC_C_CALL_ARRIVING 0x20

// Before a request of several fragments becomes a call: waits while the
// association's host has its most requests arriving, reading nothing of
// the connection meanwhile. rpc_s_ok when the request may come (counted on
// the host: the call made for it takes the count over, else
// rpc__cn_gather_admitted_unused gives it back); otherwise the status
// that ends the connection (the request's limit passed, the connection
// failed, the receiver was cancelled).
unsigned32 rpc__cn_gather_admit(rpc_cn_assoc_p_t assoc);
void rpc__cn_gather_admitted_unused(rpc_cn_assoc_p_t assoc);

// A new server call whose first fragment the call machine has queued:
// handed to a call thread at once when its request is whole, else
// gathered (marked RPC_C_CALL_ARRIVING by its maker when it holds the
// count rpc__cn_gather_admit took). rpc_s_ok, or the status with which to
// reject the call.
unsigned32 rpc__cn_gather_start(rpc_cn_call_rep_p_t call);

// After a further request fragment of the call was queued (or the call
// failed on it): its request whole (the last fragment queued) or failed,
// it no longer counts as arriving; a call still gathered goes to a call
// thread then, or once its fragments fill half the queue. rpc_s_ok, or
// the status with which to reject the call.
unsigned32 rpc__cn_gather_fragment(rpc_cn_call_rep_p_t call);

// TRUE when the call was still gathered (no call thread has it): it is
// not handed on now, and its end is its taker's.
boolean32 rpc__cn_gather_withdraw(rpc_cn_call_rep_p_t call);

// The call's record is given back: its request no longer counts.
void rpc__cn_gather_call_freed(rpc_cn_call_rep_p_t call);

RPC_END_DECLS

#endif
