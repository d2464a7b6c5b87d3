/* The runtime clock: tenths of a second since start-up, read from the time
 * source (rpc/dce_time.h). It never runs backwards and absorbs jumps of the
 * system clock: a jump back, or forward by more than the jump limit (60
 * seconds with the default timeout factor), moves it one second on.
 * Updates take turns under the clock's own lock, the last of the runtime's
 * (rpc/cominit.h): the clock is read, and so may be updated, under any
 * other, and an update takes only the time source's. */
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

RPC_END_DECLS

#endif
