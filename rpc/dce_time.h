/* The runtime's one time source: what the threads layer's timed waits and
 * delays, the runtime clock, the timers and the UUID time read as "now".
 *
 * It is the system's real-time clock, or a fake clock that a test switches
 * on, sets, advances and moves back. Under the fake clock nothing sleeps for
 * real: a timed wait ends when the fake clock passes its deadline (or when it
 * is woken), so tests of timers and time-outs run at once and exactly. */
#ifndef RPC_DCE_TIME_H
#define RPC_DCE_TIME_H

#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

/* A point in time as the runtime library's _ftime gives it: seconds since
 * 1970 and milliseconds within the second. */
typedef struct dce_timeb_t {
  unsigned32 time;
  unsigned16 millitm;
} dce_timeb_t;

/* An interval or an absolute time of the threads layer: seconds and
 * nanoseconds (signed, as callers may hand in any value). */
typedef struct dce_timespec_t {
  unsigned32 tv_sec;
  signed32 tv_nsec;
} dce_timespec_t;

/* The current time of the time source. */
void dce_ftime(dce_timeb_t *now);

/* Switches to the fake clock, standing at the given time. Waits already
 * blocked keep the clock they started under until they end. */
void dce_time_use_fake(unsigned32 seconds, unsigned32 milliseconds);
/* Sets the fake clock to a time, earlier or later; waits whose deadline it
 * passes end. No effect under the real clock. */
void dce_time_fake_set(unsigned32 seconds, unsigned32 milliseconds);
/* Moves the fake clock on by the given milliseconds. */
void dce_time_fake_advance(unsigned32 milliseconds);
/* Back to the real-time clock; every wait blocked on the fake clock ends as
 * timed out. */
void dce_time_use_real(void);
boolean32 dce_time_is_fake(void);
/* The number of threads blocked in a timed wait on the fake clock: a test
 * watches it to know that a thread has gone to sleep. */
unsigned32 dce_time_fake_waiters(void);

/* How many times the time source has gone back (the fake clock set back,
 * or switched on at a time before the clock it replaces). A wait under way
 * keeps the time it had left, but a deadline worked out from a reading
 * taken before and waited for only after would wait for the whole amount
 * the clock went back: a thread that reads the clock and then waits
 * compares this count before and after. */
unsigned32 dce_time_set_backs(void);
/* The routine run after the time source went back, with no lock of its
 * held, for a thread that may be between its reading and its wait. */
void dce_time_on_set_back(void (*routine)(void));
/* The routine run by a thread that has just read the fake clock
 * (dce_ftime), with no lock of its held, or none (null): a test stops the
 * reader there, as a process stopped right after it read the time, and
 * lets the other threads do meanwhile what it would not see. */
void dce_time_fake_on_read(void (*routine)(void));

RPC_END_DECLS

#endif
