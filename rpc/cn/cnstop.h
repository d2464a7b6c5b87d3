// What a connection server gives up when it stops listening. The stop
// waits for the call threads, and a peer that never reads, or never sends
// the rest of its request, would hold a thread, and the stop with it, for
// as long as the connection limits let it: so nothing of a server
// connection waits on its peer through the stop. The stop ends at once the
// connections whose call waits to send what its client does not take,
// whose call's request is still arriving (gathered by the receiver, queued
// for a call thread, or on one), or whose receiver waits for room among its
// host's requests arriving; their calls end with them. From then until the
// server listens again no such wait begins: a send that does not fit its
// connection's send queue ends the connection, a request of several
// fragments is not gathered (it is refused at its first fragment, as a
// server that does not listen refuses every call), and a receiver at its
// host's limit of requests arriving ends its connection.
//
// Left alone: a call whose manager runs is the application's, and the stop
// waits for it (only its answer's wait on its client is given up); an
// answer queued whole, its call over, holds nothing of the stop and goes
// on out as its client reads (rpc/cn/cnsendq.h).
//
// A thread marks the wait it begins on the association in the same hold of
// the global mutex in which it learns that the server listens; the stop
// marks the server stopped before it looks for marks under that mutex, so
// it finds every wait begun before, and every later one sees the server
// stopped.
//
// Also what a listening server gives up of one call: when a call finds no
// call thread free, the pools give up a call whose client stalled, of the
// host holding the most such calls, for it (rpc/comcthd.h). Its connection
// ends at once, as at the stop: the client sees it closed. A call whose
// request came whole before its connection was ended is left to run and
// answer (the pools no longer say it was given up).
#ifndef RPC_CN_CNSTOP_H
#define RPC_CN_CNSTOP_H

#include "rpc/cn/cnassoc.h"

RPC_BEGIN_DECLS

// The protocol's slot of rpc_g_cthread_end_peer_waits: ends every server
// connection that waits on its peer now. Takes the global mutex.
void rpc__cn_end_peer_waits(void);

// Before the calling thread waits on the peer of a server association
// (global mutex held): TRUE when it may, the server listening; the
// association then carries `wait` (RPC_C_CN_ASSOC_SEND_WAIT or
// RPC_C_CN_ASSOC_ADMIT_WAIT) until rpc__cn_peer_wait_end (global mutex
// held). FALSE, marking nothing, when the server does not listen: the
// thread gives up instead, ending the connection. (A connection given up
// serves its calls on as any: rpc/cn/cnconn.h.)
boolean32 rpc__cn_peer_wait_begin(rpc_cn_assoc_p_t assoc, unsigned32 wait);
void rpc__cn_peer_wait_end(rpc_cn_assoc_p_t assoc, unsigned32 wait);

// The protocol's slot of rpc_g_cthread_give_up_wait, called by the pools
// with the call-thread mutex held (and the asking protocol's locks): marks
// the server call given up and wakes the protocol's thread that ends such
// calls' connections (made on first need and kept), which takes the global
// mutex. A call given up after its connection ended, or ended meanwhile,
// or no longer waiting on its peer, is left as it is. The thread is the
// pools' ender (rpc/comcthd.h).
void rpc__cn_give_up_wait(rpc_call_rep_p_t call);
// Sets the protocol's slot of rpc_g_cthread_give_up_wait, and makes its
// ender first (as the protocol starts, before any call).
void rpc__cn_give_up_install(void);

RPC_END_DECLS

#endif
