// The connections a connection server serves: how many, in all and per
// client host, and which one gives way when it is full. Every connection
// accepted counts against its host's bound (rpc_g_peer_max_connections,
// rpc/peerlimits.h) and the server's total
// (rpc_g_cn_max_server_connections, rpc/cnlimits.h). A host at its bound
// has its further connections refused at once (the network layer,
// rpc/cn/cnnet.h, answers their binds with a nak and closes them).
//
// At the total, a new connection takes the place of an idle one by the rule
// of who gives way (rpc/compeer.h), whatever its own host holds (an idle
// connection costs its host nothing): of the host holding the most
// connections idle for their minimum, that host's connection idle longest
// (the oldest among equals). The minimum is rpc_g_cn_min_idle_ms for a connection that has
// carried a call, whose client may come back to it, and a quarter of it
// for one that has not since it was accepted. Idle is: open and served, no call on it (none
// gathering its request, none queued for or on a call thread, none
// waiting on the peer), no thread of it waiting on its peer, and no answer
// queued that its client keeps taking at the pace of a peer that moves
// data (rpc/peerlimits.h); it has been idle since its last call let it go,
// or since its client last kept that pace or took the last byte queued,
// whichever came last. A connection carrying a call or a request is never
// given up for another, nor is the last connection of a group that holds
// context handles: its end would run its client's contexts down.
//
// Before its bind is answered a connection's time counts only while the
// server could have read the bind: it is not idle before its receiver
// first looks for the bind (a server slow to get to a new connection keeps
// it), and then idle from that look. As its bind is answered it is idle
// from the answer, less the time its client took to send the bind (from
// that look until a read that had waited on an empty socket brought the
// bind's bytes): the server's own time to look, read and answer is not
// counted, its client's is. A client that binds at once thus has the whole
// quarter of the minimum from the answer for its first call, and a peer
// that sends nothing, or its bind a little at a time, holds its connection
// no longer than the quarter from the server's first look.
//
// With none idle for the minimum the new connection waits, unread, for a
// place (the network layer, rpc/cn/cnnet.h): as soon as a connection is
// idle for its minimum or one ends it is served; once it has waited the
// minimum with none, it is refused. A waiting connection whose bind names
// the group of a connection of its own host that was busy as it came and
// is idle now, its call over, takes that one's place at once, without its
// minimum and whatever waits before it: a client whose threads call at
// once opens a second connection of its group while its first carries a
// call, which, idle again, would otherwise give way only as long after its
// call as the second has waited, a moment too late (a thread coming back
// finds the second connection in its group). Another client behind the
// same address waits as any.
//
// Bytes of the client that wait on the server make a connection busy too:
// still in its socket, or read by its receiver and not yet handed on. Part
// of a fragment does not: its receiver waits on the client for the rest.
//
// The connection given up goes only once the new one has its association:
// a new connection that gets none costs nobody a connection. It leaves its
// host's count and the served total at once, so that the new connection
// is served at once; its receiver, woken, asks the peer to shut down (the
// shutdown packet, once the connection has bound) and serves it on: a
// request its client sent before it heard is read and run as any, never
// lost. The connection ends once its client closes it, or once it
// carries nothing past its bound: the minimum (rpc_g_cn_min_idle_ms, of
// the monotonic clock) from when its client was told, the give-up or, for
// a connection told only once it bound, the shutdown packet sent. What its
// client had sent by the bound is read then, once: a request is served,
// while part of a fragment, or bytes that make no call, do not stretch the
// bound. A call on it ends as calls do, by its pace, and delays that end
// only while it runs; a connection left the last of a group holding
// context handles (its group's other connections gone) stays while its
// client keeps it. It counts in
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
// counts back); FALSE when it is not served now: *full TRUE when only for
// want of a place (the server at its total with none idle for the
// minimum: it may wait for one and ask again), FALSE when its host is at
// its bound (it is refused at once). At the total, *displaced is the idle
// connection whose place it takes (null: there was room), given up only as
// the new connection is listed.
boolean32 rpc__cn_conn_admit(rpc_peer_p_t host, rpc_cn_assoc_p_t *displaced, boolean32 *full);
// As rpc__cn_conn_admit, for a connection of `host` waiting for a place
// since came_ms (of the time ran, rpc__clock_ran_ms) whose bind names the
// server's association group `group` (not 0): TRUE only when it takes the
// place of a connection of its own host in that group that was busy as it
// came and is idle now, its call over (*displaced, given up as it is
// listed), whatever its minimum and whatever waits before it.
boolean32 rpc__cn_conn_admit_own(rpc_peer_p_t host, unsigned32 group, long long came_ms,
                                 rpc_cn_assoc_p_t *displaced);
// An admitted connection with its association: listed as the newest, idle
// from now; the connection whose place it took (if any) is given up.
void rpc__cn_conn_listed(rpc_cn_assoc_p_t assoc, rpc_cn_assoc_p_t displaced);
// An admitted connection that got no association: its counts go back, and
// the connection whose place it was to take stays.
void rpc__cn_conn_unused(rpc_peer_p_t host);
// Its receiver ends the connection: off the list, and its counts back
// (those of a connection given up went back as it was given up).
void rpc__cn_conn_ended(rpc_cn_assoc_p_t assoc);
// A server association's call let it go: the connection is idle from now.
void rpc__cn_conn_call_gone(rpc_cn_assoc_p_t assoc);
// The reader of a connection whose bind is awaited has looked at its
// socket, found `empty` (without the global mutex): the bind's time runs
// from its first look, and from an empty socket on its client is waited
// for.
void rpc__cn_conn_bind_look(rpc_cn_assoc_p_t assoc, boolean32 empty);
// The same reader's read brought bytes of the bind (without the global
// mutex): a client waited for took until now.
void rpc__cn_conn_bind_came(rpc_cn_assoc_p_t assoc);
// The connection's bind is answered now, by its reader: idle from now,
// less the time its client took to send the bind.
void rpc__cn_conn_bound(rpc_cn_assoc_p_t assoc);

// TRUE when the connection was given up: its receiver asks its peer to
// shut down and ends it in time (rpc__cn_conn_linger).
boolean32 rpc__cn_conn_given_up(rpc_cn_assoc_p_t assoc);
// A connection given up, bound and not yet told: its peer is asked to shut
// down (the association machine's shutdown request, which a bound
// association answers with the shutdown packet), once. A cancel pending on
// the receiver does not cut the packet short; it stays pending.
void rpc__cn_conn_farewell(rpc_cn_assoc_p_t assoc);
// The receiver of a connection given up, about to wait for bytes (with
// nothing read in hand but part of a fragment; now_ms of the monotonic
// clock): asks its peer to shut down if it has not yet, and is TRUE when
// the connection ends now (it carries nothing past its bound, and what its
// client had sent by then has been read); otherwise *look_again_ms is when
// to ask again, unless bytes or a nudge come first (0: not before; a call
// on it nudges the receiver as it ends; now: read what is there without a
// wait).
boolean32 rpc__cn_conn_linger(rpc_cn_assoc_p_t assoc, long long now_ms, long long *look_again_ms);

// Connections given up and not yet ended (tests).
unsigned32 rpc__cn_conn_ending(void);
// Connections whose bind is awaited and has not yet been looked for (tests).
unsigned32 rpc__cn_conn_unlooked(void);
// Connections holding bytes of their clients not yet handed on (tests).
unsigned32 rpc__cn_conn_unread(void);

RPC_END_DECLS

#endif
