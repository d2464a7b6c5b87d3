/* The runtime clock: tenths of a second since start-up, read from the time
 * source (rpc/dce_time.h). It never runs backwards and absorbs jumps of the
 * system clock: a jump back, or forward by more than the jump limit (60
 * seconds with the default timeout factor), moves it one second on.
 * Updates take turns under the clock's own lock, the last of the runtime's
 * (rpc/cominit.h): the clock is read, and so may be updated, under any
 * other, and an update takes only the time source's.
 *
 * Beside it, the time the runtime ran: the clock less the stretches in
 * which the runtime itself did not run (its process stopped, its machine
 * suspended, migrated or swapping). An update notices such an absence when
 * it finds the clock more than a step (a second at the default timeout
 * factor) past both its last reading and the pass the timer thread was
 * due to make (rpc__clock_pass_due): the runtime's own threads would have
 * read it long before, had they run. The stretch since the later of the
 * two is the absence; a loaded machine, whose timer thread is late while
 * other threads go on reading the clock, shows none, and one kept late
 * over and over still moves the time ran on to each pass it was due to
 * make. While the timer thread has nothing due, no pass is due and no
 * stretch is an absence: nothing then times a wait on a peer (a server's
 * pools pass five times a second while it listens). A stretch longer than
 * the jump limit is no absence either: the clock takes it for a jump of
 * the system clock and moves one second, and the time ran with it. Every
 * wait of a server on a peer is timed on the time the runtime ran (a
 * peer's pace and its judges, rpc/compeer.h, and what times them beside
 * it), so that an absence moves each of their windows on by its length:
 * the server's own absence is never taken for its peer's stall, while a
 * peer that really stalls is judged as before. Everything else (timers,
 * retransmissions, a client's time-outs) keeps the runtime clock. */
#ifndef RPC_RPCCLOCK_H
#define RPC_RPCCLOCK_H

#include "rpc/dce_time.h"
#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

typedef unsigned32 rpc_clock_t;

#define RPC_CLOCK_SEC(sec) ((rpc_clock_t)(sec) * 10)

/* Reads the time source into the runtime clock. */
void rpc__clock_update(void);
/* The runtime clock, updated first when the timer thread sleeps long. */
rpc_clock_t rpc__clock_stamp(void);
/* The time the runtime ran, in ticks: the runtime clock less every absence
 * noticed so far, read as rpc__clock_stamp reads the clock (a reading
 * taken in one piece: an update stores it with the absence accounted).
 * The stamps of a server's waits on its peers, and the judges of those
 * waits, read it and nothing else. */
rpc_clock_t rpc__clock_ran(void);
/* The same in milliseconds: the time ran's ticks at a reading of the time
 * source (the clock updated first whenever the reading falls in another
 * tick than the clock's, so that an absence just ended is accounted) and
 * the milliseconds into the tick. It agrees with rpc__clock_ran (its ticks
 * times 100, within a tick), also where the clock moved one second for a
 * jump of the system clock; and no thread is given a reading earlier than
 * one any thread was given before. For a wait timed in milliseconds (a
 * connection's idleness). */
long long rpc__clock_ran_ms(void);
/* Ticks of all the absences noticed since the clock started (tests, and
 * the trace). */
rpc_clock_t rpc__clock_absent(void);
/* True when the clock has reached time + interval (unsigned 32-bit). */
boolean32 rpc__clock_aged(rpc_clock_t time, rpc_clock_t interval);
/* Ticks from the time stamp `then` to `now` (a reading of the clock): 0
 * when the stamp is the later, as one taken after now was read by a thread
 * that does not share the reader's lock is: not yet, never a wait of about
 * 2^32 ticks. */
rpc_clock_t rpc__clock_elapsed(rpc_clock_t then, rpc_clock_t now);
/* True when the last system seconds seen are at least seconds. */
boolean32 rpc__clock_seconds_reached(unsigned32 seconds);
/* The absolute time of a tick value. */
void rpc__clock_timespec(rpc_clock_t ticks, dce_timespec_t *result);
/* Starts the clock again from zero (the timer's start-up does this). */
void rpc__clock_reset(void);

/* Values derived from the timeout factor: the step f (factor / 100, at
 * least 1), the timer thread's longest sleep and the clock's jump limit, in
 * ticks. */
unsigned32 rpc__clock_step(void);
unsigned32 rpc__clock_longest_sleep(void);
unsigned32 rpc__clock_jump_limit(void);
/* Set by the timer thread when it will sleep longer than the step: callers
 * of rpc__clock_stamp then update the clock themselves. */
void rpc__clock_set_callers_update(boolean32 on);
/* Set by the timer thread as it goes to sleep: the tick of its next pass
 * (due TRUE), or none while no timer is armed (due FALSE, and when the
 * thread stops). An update past it by more than the step is an absence. */
void rpc__clock_pass_due(boolean32 due, rpc_clock_t at);

RPC_END_DECLS

#endif
