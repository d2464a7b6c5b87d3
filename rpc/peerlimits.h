/* What one client host can make a server hold while the server waits on
 * it: the per-host limits both protocols' servers keep (rpc/compeer.h
 * counts them). A host is the client's network address without its port:
 * every socket, activity and connection of one address counts together.
 * Beyond its limit of a kind, only that host's new work of the kind waits
 * or is dropped, never another host's. A program may change the limits
 * before it serves (before rpc_server_listen); the runtime reads them
 * without a lock, so they are not changed while it listens. 0 counts as 1.
 *
 * - rpc_g_peer_max_arriving: requests of one host still arriving at once,
 *   however they are held (gathered before a call thread takes them, or
 *   read by one); a gathered request counts until a call thread takes it
 *   (default 8).
 * - rpc_g_peer_max_answers: answers of one host that its client has not
 *   yet taken (datagram answers not acknowledged, connection answers not
 *   yet sent for want of room) (default 8).
 * - rpc_g_peer_max_questions: who-are-you questions a datagram server has
 *   out to one host, counted from their calls' first packets until they
 *   are given up, or answered and their calls taken by the call threads
 *   (default 4); beyond it the host's new calls that need one are dropped
 *   at their first packet and their clients send them again. A sound
 *   client answers at once, so only a burst of more new clients of one
 *   host at the same moment meets the limit. No thread waits for the
 *   answers; the questions out over all hosts are bounded by
 *   rpc_g_dg_max_questions (rpc/dglimits.h), at which the host holding the
 *   most gives up its oldest question first. */
#ifndef RPC_PEERLIMITS_H
#define RPC_PEERLIMITS_H

#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

extern unsigned32 rpc_g_peer_max_arriving;
extern unsigned32 rpc_g_peer_max_answers;
extern unsigned32 rpc_g_peer_max_questions;

RPC_END_DECLS

#endif
