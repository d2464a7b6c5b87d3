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
 *   most gives up its oldest question to a host that would then hold
 *   fewer, as below.
 * - rpc_g_peer_max_activities: activities of one host's clients a
 *   datagram server keeps in its table of 1,024 at once (default 256, a
 *   quarter of it). An activity's entry, made by its first request, counts
 *   for the host that sent it, and stays after its calls (a cached idle
 *   call for 10 s, an answer awaiting its acknowledgement until its
 *   client has sent nothing of the call for 30 s at the server's default
 *   time-out, then the entry itself), so that the
 *   activity's next call needs no question. A new activity of a host at
 *   its share takes the place of the host's own least recently used entry
 *   whose calls run no manager (rpc/dglimits.h says which); when every
 *   one is busy, the new activity's request is dropped and its client
 *   sends it again. One host starting activities without end so holds a
 *   quarter of the table, and turns over only its own entries.
 *
 * - rpc_g_peer_max_connections: connections a connection server keeps open
 *   to one host at once, bound or not, idle or busy (default 128, a
 *   quarter of rpc_g_cn_max_server_connections' default: a client keeps a
 *   connection per call it makes at once and a few idle ones, and a host
 *   running many client processes, or fronting many clients, still has
 *   more than a server of twenty call threads serves at once, while one
 *   host alone cannot fill the server). A further connection of the host
 *   is refused as soon as it is accepted (rpc/cnlimits.h). Each connection
 *   has its receiver thread, so this bounds a host's receivers too. At the
 *   server's total
 *   a new connection takes the place of an idle connection of the host
 *   holding the most idle ones, whatever the new one's host holds; one
 *   carrying a call or a request is never given up. With none idle the
 *   new one waits for a place, the places to wait shared by the rule
 *   below (rpc/cnlimits.h).
 *
 * - rpc_g_peer_stall_seconds (default 2), rpc_g_peer_min_pace (default
 *   16 KiB): a peer's pace. Each wait of a server on a peer (a request
 *   arriving, an answer being taken) has one pace (rpc/compeer.h), moved
 *   by what the peer really moved: request bytes taken in as they come,
 *   answer bytes the client acknowledged (a datagram client's facks; over
 *   a connection TCP's count of bytes acknowledged, looked at at least four
 *   times a second, until the client has acknowledged every byte of the
 *   answer, also after its call ended). The peer keeps the pace while it
 *   moves rpc_g_peer_min_pace bytes within every window of
 *   rpc_g_peer_stall_seconds, and has stalled once a window passes without
 *   it: a client moving 8 KiB a second or more never stalls. A datagram
 *   request's client may moreover stay silent for its longest
 *   retransmission back-off (rpc__dg_request_lull) before it counts as
 *   stalled (a client whose fragments were lost sends nothing until its
 *   timer runs out); the minimum it must move in a window stays the same.
 *   The pools count a call taken from their queue as stalled only a whole
 *   window after a thread took it. The time a datagram request waits for
 *   a thread (queued, or parked: rpc/dglimits.h) and the time a
 *   connection's server stopped reading a request (its queue full) count
 *   neither for its peer nor against it: its quiet and its window stand
 *   where they stood.
 *   Everything that judges a wait reads that one pace:
 *   - Who gives way (below) takes back a call thread (rpc/comcthd.h) and
 *     a datagram budget's packets only from peers that stalled, counted
 *     from when they stalled, and a connection at the total only once it
 *     is idle (one whose client still takes its answer is not); an
 *     activity's entry goes only when nothing of it waits on its client
 *     but an answer its client stalled in taking (or has all of but its
 *     last fragment). A peer that keeps moving data, however slowly its
 *     link lets it, is never given up for another there. A question out
 *     and a place to wait at the total are given up by age, whatever
 *     their peer does: the question whose call began first, the
 *     connection waiting longest.
 *   - A request ends for its pace, never for its length: once its client
 *     has kept below the minimum for the request limit, counted from its
 *     last good window (a datagram request: the longest silence the
 *     server's own communications time-out allows, a minute at its
 *     default, 5; the client's binding's setting never reaches the
 *     server; over a connection rpc_g_cn_request_timeout_ms,
 *     rpc/cnlimits.h). So does a connection's answer, by
 *     rpc_g_cn_answer_timeout_ms. A datagram answer has no such limit: it
 *     ends when its client sends nothing of the call (no fack) for 30 s
 *     at the server's default, so a client acknowledging a little, often,
 *     keeps it until another host needs what it holds (it has stalled and
 *     gives way). Otherwise a peer sending or taking a little, often,
 *     below the minimum ends as soon as one that falls silent (which the
 *     silence and idle limits end); one that keeps the pace finishes
 *     whatever the size of its request or answer. A peer moving just
 *     above the minimum holds its call thread as long as its transfer
 *     lasts: what bounds it is its host's quarter of a pool's threads
 *     (rpc/comcthd.h: the other threads serve other hosts meanwhile) and
 *     the largest request or answer the server's stubs take or make
 *     (received arrays and strings over 1 GiB are refused; a datagram
 *     request has at most 65,536 fragments).
 *
 * Who gives way, wherever a server takes back what peers hold for another
 * peer (a pool's threads, rpc/comcthd.h; a datagram budget's packets, a
 * question out or an activity's entry, rpc/dglimits.h; a connection or a
 * place to wait at the total, rpc/cnlimits.h), is one rule (rpc/compeer.h):
 * the host holding the most gives way when it holds more than the taker's
 * host would then hold (what it holds now and what it takes), or when the
 * taker's host holds none, so that hosts holding one each give way to a
 * host holding none, never to each other, and a host never to itself;
 * among hosts holding as many, and within a host, what stalled (or has
 * been idle, or has waited) longest goes first. Where what is given up
 * costs its host nothing it needs (an idle connection, an activity's
 * entry that may go), what the taker's host holds is not weighed: the
 * host holding the most gives way, the taker's own among them; and
 * datagram hosts that have not shown they are there give up their entries
 * first. A new activity of a host at its share of the table takes the
 * place of that host's own least recently used entry that may go
 * (rpc_g_peer_max_activities above), not another host's. */
#ifndef RPC_PEERLIMITS_H
#define RPC_PEERLIMITS_H

#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

extern unsigned32 rpc_g_peer_max_arriving;
extern unsigned32 rpc_g_peer_max_answers;
extern unsigned32 rpc_g_peer_max_questions;
extern unsigned32 rpc_g_peer_max_activities;
extern unsigned32 rpc_g_peer_max_connections;
extern unsigned32 rpc_g_peer_stall_seconds;
extern unsigned32 rpc_g_peer_min_pace;

RPC_END_DECLS

#endif
