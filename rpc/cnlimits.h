/* What a peer can make an ncacn_ip_tcp server hold: the limits of the
 * connection protocol's server side. A program may change them before it
 * serves (before rpc_server_listen); they are read by the runtime's
 * threads without a lock, so they are not changed while it listens. Times
 * are milliseconds, not scaled by TIMEOUT_FACTOR: of the monotonic clock
 * but the two limits of a transfer's pace and rpc_g_cn_min_idle_ms, which
 * are of the time the runtime ran, as a peer's pace is (rpc/rpcclock.h:
 * the runtime's time source, less the stretches in which the server itself
 * did not run).
 *
 * - rpc_g_cn_idle_timeout_ms: how long a connection may keep the other
 *   side waiting: on a server, a call waiting for request data that does
 *   not come, or a fragment begun and not finished; on either side, a send
 *   that takes no bytes, queued or not (default 60,000). The association
 *   then ends, and its call with it. A server's idle connections between
 *   calls, and calls whose manager runs, have no deadline.
 * - rpc_g_cn_request_timeout_ms: how long a request's client may keep
 *   below the minimum pace of rpc/peerlimits.h (less than
 *   rpc_g_peer_min_pace request bytes within each rpc_g_peer_stall_seconds),
 *   counted from when it last kept it (default 60,000, the idle limit: a
 *   peer that sends a little, often, holds its call no longer than one
 *   that falls silent). A client that keeps the pace sends a request of
 *   any length; the time the server holds it back (its receive queue full)
 *   is the server's and does not count. The association then ends, and
 *   its call with it.
 * - rpc_g_cn_answer_timeout_ms: the same for an answer's client, by what
 *   it acknowledged of the answer, while any of it is queued or not yet
 *   acknowledged, also once its call has ended (default 60,000: a client
 *   reading a little, often, holds the thread and the queue no longer than
 *   one that reads nothing, while one that keeps the pace takes an answer
 *   of any length). The association then ends, and its call with it.
 * - rpc_g_cn_bind_timeout_ms: how long an accepted connection may take to
 *   bind (default 30,000); then it is closed.
 * - rpc_g_cn_max_server_connections: server connections served at once
 *   (default 512), and one receiver thread each. A host holds at most
 *   rpc_g_peer_max_connections of them (rpc/peerlimits.h). At the total, a
 *   new connection takes the place of an idle one, whatever its own host
 *   holds: of the host holding the most connections idle for their
 *   minimum (rpc_g_cn_min_idle_ms), the one idle longest. Idle is: no
 *   call on it (none whose request is still arriving, gathered or on a
 *   call thread, none queued for a thread or running), nothing of it
 *   waiting on its peer, and no answer (queued, or in its socket and not
 *   yet acknowledged) that its client keeps taking at the pace of
 *   rpc/peerlimits.h; bound or not. A connection carrying a call or a
 *   request is never given up for another; with none idle for the minimum
 *   the new connection waits for a place (rpc/cn/cnnet.h: 64 wait at
 *   most, a host's at most 16; with all taken, it takes the place of the
 *   connection waiting longest of the host holding the most places, by
 *   the rule of who gives way of rpc/peerlimits.h, whatever that
 *   connection's client does). It is refused when none comes within
 *   rpc_g_cn_min_idle_ms, when no place to wait is left to it, or when a
 *   newcomer of a host holding fewer places takes its place: its bind is
 *   answered with the provider reason "local limit exceeded", which the
 *   runtime's client reads as rpc_s_server_too_busy, and it is closed. A
 *   connection beyond its host's bound is refused the same way. The idle
 *   connection given up is asked to shut down (the shutdown packet, if it
 *   has bound) and closed; it goes only once the new connection has its
 *   receiver, so a new connection the server cannot serve costs nobody a
 *   connection. It counts no more at once, but its receiver still runs
 *   while it ends, and while as many connections as the total are ending
 *   nothing more is given up: the server runs at most twice the total of
 *   receivers, and beyond the total only for those moments (besides 16
 *   kept idle for connections to come).
 * - rpc_g_cn_min_idle_ms: how long a server connection that has carried a
 *   call must have been idle (since its last call ended, or since its
 *   client last kept the pace taking an answer sent to it) before a new
 *   connection may take its place at the total (default 2,000: a client
 *   calling again within two seconds keeps its connection). One that has
 *   carried no call since it was accepted, bound or not, gives way after a
 *   quarter of it: a client that opens a connection calls on it at once,
 *   and a crowd of connections made at once and left idle gives way to
 *   newcomers half a second later. Unlike the times above, it is measured
 *   on the time the runtime ran: the system's clock, less the stretches in
 *   which the server itself did not run (rpc/rpcclock.h); a clock set back
 *   makes every connection idle from then.
 * - rpc_g_cn_max_queued_bytes: received fragments waiting for a call to
 *   take them, counted by the room of the buffers they fill (default
 *   256 KiB); beyond, the connection is not read until the call has taken
 *   half of it, so TCP holds the sender back. A request of several
 *   fragments is gathered up to half of it before a call thread takes it:
 *   one that comes whole within that takes a thread only then; a larger
 *   one (an [in] pipe among them) takes one when its fragments fill half
 *   the queue, as a call still waiting on its peer (which, every place for
 *   such calls taken, takes one from the host holding the most, as an
 *   answer does below).
 * - rpc_g_cn_max_send_queued_bytes: what one connection keeps queued of
 *   what its socket does not take at once, for its peer to read later
 *   (default 1 MiB): an answer that fits leaves its call thread free at
 *   once; beyond, the thread waits while the peer reads, counting as a
 *   call waiting on its peer (see rpc/comcthd.h): when every place for
 *   such calls is taken, the host holding the most gives up its call that
 *   has waited longest (its connection ends) for a quieter host's. A
 *   client host's connections queue at once only as many as
 *   rpc_g_peer_max_answers (rpc/peerlimits.h).
 * - rpc_g_cn_max_send_queued_total: the same for all connections together
 *   (default 32 MiB).
 * - rpc_g_cn_max_pres_contexts: the presentation contexts a server defines
 *   on one association (default 256). Elements proposing a further context
 *   are refused with the provider reason "local limit exceeded"; the peer
 *   can still use those it has. */
#ifndef RPC_CNLIMITS_H
#define RPC_CNLIMITS_H

#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

extern unsigned32 rpc_g_cn_idle_timeout_ms;
extern unsigned32 rpc_g_cn_request_timeout_ms;
extern unsigned32 rpc_g_cn_answer_timeout_ms;
extern unsigned32 rpc_g_cn_bind_timeout_ms;
extern unsigned32 rpc_g_cn_max_server_connections;
extern unsigned32 rpc_g_cn_min_idle_ms;
extern unsigned32 rpc_g_cn_max_queued_bytes;
extern unsigned32 rpc_g_cn_max_send_queued_bytes;
extern unsigned32 rpc_g_cn_max_send_queued_total;
extern unsigned32 rpc_g_cn_max_pres_contexts;

RPC_END_DECLS

#endif
