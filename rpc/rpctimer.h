/* Timers: periodic callouts run by the runtime's timer thread on the
 * runtime clock (ticks of 0.1 second).
 *
 * A timer record belongs to the module that arms it (usually embedded in its
 * own records) and must stay in place while armed. Routines run on the timer
 * thread without the timer mutex, so they may set, clear and adjust timers,
 * their own included; a routine that blocks delays every other timer. A
 * record's routine and argument are read under the mutex as it is taken to
 * run: a set meanwhile takes effect from its next run, whole. Every
 * timer is periodic: a module that wants one run clears the timer from its
 * routine. The timer mutex comes after every other mutex of the runtime
 * but the clock's, which it takes (rpc/cominit.h). Going to sleep, the
 * thread tells the clock when its next pass is due (rpc__clock_pass_due):
 * an update that finds the clock far past it is the runtime's own
 * absence (rpc/rpcclock.h). */
#ifndef RPC_RPCTIMER_H
#define RPC_RPCTIMER_H

#include "rpc/dce_pthread.h"
#include "rpc/rpcclock.h"

RPC_BEGIN_DECLS

typedef void (*rpc_timer_proc_p_t)(pointer_t arg);

typedef struct rpc_timer_t {
  struct rpc_timer_t *next;
  struct rpc_timer_t *prev; /* on the pending list */
  rpc_clock_t trigger;
  rpc_clock_t period;
  rpc_timer_proc_p_t proc;
  pointer_t parg;
} rpc_timer_t;

/* Creates the timer mutex and condition, starts the clock and the timer
 * thread. */
void rpc__timer_init(void);
/* Arms the timer: first run one period from now, then every period. Setting
 * a timer that is already armed re-arms it, and always succeeds. FALSE
 * when no memory is to be had for arming a disarmed timer: it stays
 * disarmed and nothing else changes. */
boolean32 rpc__timer_set(rpc_timer_t *timer, rpc_timer_proc_p_t proc, pointer_t parg, rpc_clock_t period);
/* Changes the period; a pending timer next runs one new period from now,
 * a disarmed one is set (FALSE as rpc__timer_set says), each with the
 * routine and argument it holds as the timer mutex is taken. */
boolean32 rpc__timer_adjust(rpc_timer_t *timer, rpc_clock_t period);
/* Disarms the timer; one whose routine is running is not re-armed. */
void rpc__timer_clear(rpc_timer_t *timer);
/* Wakes the timer thread earlier (timer mutex held). */
void rpc__timer_prod(rpc_clock_t wakeup);
/* Runs the due routines; the ticks until the next trigger, 0 when none
 * (timer thread, timer mutex held). */
rpc_clock_t rpc__timer_callout(void);
/* Stops the timer thread: sets the stop flag, wakes the thread and joins
 * it. */
void cancel_timer_thread(void);

/* The timer thread's next wake-up time (for diagnostics and tests). */
rpc_clock_t rpc__timer_wakeup(void);

RPC_END_DECLS

#endif
