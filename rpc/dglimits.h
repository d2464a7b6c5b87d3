/* What peers can make an ncadg_ip_udp server hold while it waits on them
 * without a call thread: the limits of the datagram protocol's server
 * side beside the per-host ones (rpc/peerlimits.h). A
 * program may change them before it serves (before rpc_server_listen);
 * they are read by the runtime's threads without a lock, so they are not
 * changed while it listens. A packet is one buffer of the packet pool,
 * about 1.6 KiB.
 *
 * - rpc_g_dg_max_gathered_pkts: packets of requests gathered before a call
 *   thread takes them, over all peers (default 4,096). A request not whole
 *   in its first packet is gathered while it fits its call's receive
 *   window (8 or 16 fragments, by the socket's receive buffer), counted
 *   at that whole window from its first packet, and handed to the call
 *   threads once whole; a larger request, or one the budget has no room
 *   for, is handed to them at once and waits for the rest on its call
 *   thread. Each request gathered or read on a call thread counts against
 *   its host's rpc_g_peer_max_arriving; beyond it the host's new calls'
 *   first packets are dropped, and its clients send them again. A gathered
 *   request stays counted here and against its host until a call thread
 *   takes it, also while no thread can (it waits parked, within its
 *   arrival limit; the time parked, as the time queued for a thread,
 *   counts neither for its client's pace nor against it).
 * - rpc_g_dg_max_answer_pkts: packets of answers beyond what call threads
 *   hold, over all peers (default 4,096), counted at the fragments queued
 *   and not yet acknowledged. An answer of more than one fragment that
 *   fits it goes to the queue whole, however many fragments it takes
 *   (beyond the 64 a stub may queue ahead of those sent, it is counted
 *   here as its stub queues it), and its call thread returns to its pool
 *   at once: the call's timer and the listener send the rest, send it
 *   again and give it up as they do for any answer awaiting its
 *   acknowledgement. Each such answer counts against its host's
 *   rpc_g_peer_max_answers until acknowledged or given up; while a host
 *   is at that limit its new calls' requests are dropped (its clients
 *   send them again), and answers of its calls already running still go
 *   to the queue. An answer the budget has no room for is sent by its
 *   call thread, which waits for its client as any call whose client
 *   moves may (rpc/comcthd.h), and leaves the rest to the queue once the
 *   rest fits.
 * - rpc_g_dg_max_questions: who-are-you questions out at once, over all
 *   hosts (default 256; 0 counts as 1). A non-idempotent call of a client
 *   the server does not know yet, whose request is whole, waits for its
 *   client to say who it is without a thread: its question is a call out
 *   that the listener and the timer drive, holding a call record, a packet
 *   (its request, kept to be sent again) and a reservation of two until it
 *   is answered, times out (5 s the first time; asked again, at most what
 *   its call may still wait on its client) or the server stops. Each call
 *   asked about holds its activity's entry in the server's table of 1,024
 *   activities, which no new activity takes while the question is out:
 *   the default leaves three quarters of them to other clients (once
 *   answered, the call holds its entry as any call does, below). Each
 *   counts against its host's rpc_g_peer_max_questions, and
 *   its answer must come in one packet (a fragment fails it). At this bound
 *   a new question takes the place of the oldest question of the host
 *   holding the most, when that host holds more than the new one's would
 *   then hold (its questions out and the new one), or the new one's holds
 *   none: hosts holding one each give way to a host holding none, never to
 *   each other, and a host holding two keeps them for one holding one. The
 *   question given up ends at once and its call is given up silently (its
 *   client's request sent again makes a new call; a request of several
 *   fragments already acknowledged is lost, as at the stop). When none
 *   gives way, the new question is not asked and its call is dropped
 *   (parked, when part of its request was acknowledged, and offered again
 *   each second) until its client sends it again.
 *
 * The budgets count what is held: each fack gives back what it frees, and
 * a hold taken back frees its packets at once. What a call on a thread
 * holds besides is its thread's (its receive queue, 64 fragments queued
 * ahead, its client's window in flight, at most 96): the packet pool's
 * buffers in use stay within the budgets and what the call threads hold
 * (with a packet per call queued or asked about, and per unacknowledged
 * one-fragment answer).
 *
 * Either budget, full, takes back only what stalled clients hold: a
 * client stalls when it moves less than rpc_g_peer_min_pace bytes in a
 * window of rpc_g_peer_stall_seconds (rpc/peerlimits.h), request bytes
 * taken in or answer bytes acknowledged. When a call of one host needs
 * room, the host holding the most packets of the kind gives up its longest
 * stalled request gathered or answer (left to the queue, or waiting on
 * its thread for its client), then the next host holding the most, as
 * long as the host giving up holds more than the one taking would then
 * hold, or the one taking holds none (hosts holding one each give way to a
 * quiet host, never to each other: the rule of who gives way of
 * rpc/peerlimits.h). A client that keeps moving data is
 * never given up; a request or an answer given up ends as one past its
 * limit does (the request is dropped, the answer's call goes idle or is
 * given up on its thread), its client hearing nothing more. When nothing
 * can be taken back the call waits on its thread instead.
 *
 * A call thread waiting on its client (the rest of a request larger than
 * its window, an answer the budget has no room for) is paced the same
 * way: the listener keeps its client's pace as the packets come and tells
 * the call threads (rpc/comcthd.h), so that it keeps its thread while its
 * client moves steadily, and counts as stalled, to be given up for a call
 * that needs its thread, only once its client stops.
 *
 * The table of activities (1,024 entries, one per client activity, kept
 * after its calls so that its next call needs no question) is shared out
 * by the same rule, what the new activity's host holds not weighed. A
 * new activity of a host holding its share (rpc_g_peer_max_activities,
 * rpc/peerlimits.h) takes the place of that host's own least recently
 * used entry that may go; at a full table it
 * takes the place of such an entry of a host that has not shown it is
 * there (rpc__peer_shown: it has answered no question) holding the most,
 * failing that of the host holding the most, whatever the new activity's
 * host holds, its own among them (an entry that may go costs its host
 * nothing it needs); among hosts holding as many, the one whose least
 * recently used entry is oldest. An entry may go when nothing but its
 * calls refers to it and no
 * thread holds any of them: first one at rest or whose calls are idle
 * (cached 10 s), then one whose answer waits for its acknowledgement
 * (until its client has sent nothing of the call for 30 s at the server's
 * default time-out), once its client has all of it but
 * its last fragment or has stalled in taking it
 * (rpc_g_peer_stall_seconds, rpc_g_peer_min_pace): a client that keeps
 * taking its answer keeps its entry. The calls of an entry given up are
 * orphaned and their answers' packets freed at once. Entries whose calls
 * receive their requests, are asked about, wait for or run on a call
 * thread, and entries whose clients' contexts must be run down, never
 * go: new clients are not locked out by one host, or a crowd of
 * addresses, starting activities without end, answering their questions
 * and never acknowledging the answers. An entry given up forgets its
 * activity: the activity's next non-idempotent call is asked about
 * again, and a client that never had an answer given up so sends its
 * request again as a new call (which runs again: only while the table is
 * full). */
#ifndef RPC_DGLIMITS_H
#define RPC_DGLIMITS_H

#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

extern unsigned32 rpc_g_dg_max_gathered_pkts;
extern unsigned32 rpc_g_dg_max_answer_pkts;
extern unsigned32 rpc_g_dg_max_questions;

RPC_END_DECLS

#endif
