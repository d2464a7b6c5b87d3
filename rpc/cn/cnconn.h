// The connections a connection server serves: how many, in all and per
// client host, and which one it gives up when it is full. Every connection
// accepted counts against its host's bound (rpc_g_peer_max_connections,
// rpc/peerlimits.h) and the server's total
// (rpc_g_cn_max_server_connections, rpc/cnlimits.h). A host at its bound
// has its further connections closed at once. At the total, the host
// holding the most gives one up for a newcomer whose host will then hold
// fewer: its oldest connection that is idle (not bound yet, or bound with
// no call; one whose peer has still to take an answer queued for it after
// the others), then the oldest whose request is still gathered (no call
// thread has it); one that runs a call on a call thread, or waits in a
// pool's queue for one, is never given up. A host with nothing to give
// leaves it to the host holding the next most, but never to a host holding
// no more than the newcomer's host will: between equals nothing changes
// hands, and the newcomer is closed at once.
//
// A connection given up leaves its host's count and the served total at
// once, so that the newcomer is served at once; its receiver, cancelled,
// asks the peer to shut down (the shutdown packet, if the connection has
// bound) and ends it, its call with it. It counts in
// rpc_g_cn_server_connections until it has ended, and nothing more is
// given up while as many connections as the total are ending: the server
// has at most twice the total of connections (and of receivers), and
// beyond the total only for the moments the given-up ones take to end.
//
// Everything here runs with the global mutex held.
#ifndef RPC_CN_CNCONN_H
#define RPC_CN_CNCONN_H

#include "rpc/cn/cnassoc.h"
#include "rpc/compeer.h"

RPC_BEGIN_DECLS

// A connection just accepted from `host` (null: not known, and then served
// only while there is room): TRUE when the server serves it, counted on its
// host and in the total from now on (the caller lists it, or gives the
// counts back); FALSE when it is to be closed at once. Giving up another
// host's connection for it happens here.
boolean32 rpc__cn_conn_admit(rpc_peer_p_t host);
// An admitted connection with its association: listed as the newest.
void rpc__cn_conn_listed(rpc_cn_assoc_p_t assoc);
// An admitted connection that got no association: its counts go back.
void rpc__cn_conn_unused(rpc_peer_p_t host);
// Its receiver ends the connection: off the list, and its counts back
// (those of a connection given up went back as it was given up).
void rpc__cn_conn_ended(rpc_cn_assoc_p_t assoc);

// TRUE when the connection was given up: its receiver ends it.
boolean32 rpc__cn_conn_given_up(rpc_cn_assoc_p_t assoc);
// A connection given up, ending on its receiver before the association
// hears it is lost: its peer is asked to shut down (the association
// machine's shutdown request, which a bound association answers with the
// shutdown packet).
void rpc__cn_conn_farewell(rpc_cn_assoc_p_t assoc);

// Connections given up and not yet ended (tests).
unsigned32 rpc__cn_conn_ending(void);

RPC_END_DECLS

#endif
