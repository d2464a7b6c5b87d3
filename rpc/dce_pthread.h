/* The runtime's threads interface: threads, cancellation, delays,
 * priorities, thread attributes, one-time initialisation, thread-specific
 * data keys, mutexes and condition variables, in the draft-4 style the
 * runtime is written against, over the system's POSIX threads.
 *
 * The draft-4 names (pthread_create, pthread_detach ...) clash with the
 * system's threads library, whose routines have the same names and other
 * signatures, so every routine and type here carries the prefix dce_.
 * rpc/dce_pthread_names.h maps the draft-4 names onto them for C code that
 * includes it after every system header.
 *
 * Results: each routine returns 0 (or its value) on success and, in its plain
 * form, -1 with the thread's last-error value (GetLastError) set to one of
 * the DCE_E* numbers below on failure. The routines with the suffix _exc
 * raise a status exception (rpc/exc_handling.h) instead.
 *
 * The host calls dce_pthread_init once, on the thread that makes the first
 * runtime call, before anything else of this interface. */
#ifndef RPC_DCE_PTHREAD_H
#define RPC_DCE_PTHREAD_H

#include "rpc/dce_time.h"
#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

/* Last-error values of the plain forms: the numbering of the runtime
 * library this interface was written for, not the system's <errno.h>. */
#define DCE_ESRCH 3     /* thread already detached */
#define DCE_EAGAIN 11   /* no resource left; time-out of a timed wait */
#define DCE_ENOMEM 12   /* no memory, no slot */
#define DCE_EBUSY 16    /* condition still has waiters */
#define DCE_EINVAL 22   /* bad argument or object */
#define DCE_EDEADLK 36  /* join on oneself */
#define DCE_ENOSYS 40   /* not supported; exception in a once routine */

/* Cancelability switches. */
#define DCE_CANCEL_OFF 0
#define DCE_CANCEL_ON 1

/* Priorities of the layer: stored and reported; the system gives ordinary
 * threads no levels, so they are not applied. */
#define DCE_PRI_MIN 1
#define DCE_PRI_MAX 15
#define DCE_PRI_DEFAULT 8
#define DCE_STACK_DEFAULT 32768
/* The largest stack size an attribute takes (after rounding to 4096). */
#define DCE_STACK_MAX 2147463168u

typedef void *dce_pthread_addr_t;
typedef dce_pthread_addr_t (*dce_pthread_startroutine_t)(dce_pthread_addr_t arg);
typedef void (*dce_pthread_destructor_t)(dce_pthread_addr_t value);
typedef void (*dce_pthread_initroutine_t)(void);
typedef void (*dce_pthread_cleanup_t)(dce_pthread_addr_t arg);

/* A thread: its control block. */
typedef struct dce_pthread_block *dce_pthread_t;
typedef struct dce_pthread_attr_rec *dce_pthread_attr_t;
/* 0 before, 1 after its routine ran. */
typedef unsigned32 dce_pthread_once_t;
#define dce_pthread_once_init 0
/* Index 0 to 3071 into the process's key table. */
typedef unsigned32 dce_pthread_key_t;
#define DCE_PTHREAD_KEYS_MAX 3072

typedef struct dce_pthread_mutex_rec *dce_pthread_mutex_t;
typedef struct dce_pthread_mutexattr_rec *dce_pthread_mutexattr_t;
typedef struct dce_pthread_cond_rec *dce_pthread_cond_t;
typedef struct dce_pthread_condattr_rec *dce_pthread_condattr_t;

#define dce_pthread_equal(a, b) ((a) == (b))

/* ---- Layer ---- */
/* Creates the layer's process-wide objects and adopts the calling thread;
 * ends the process when it cannot. A second call does nothing. */
void dce_pthread_init(void);
/* Frees the calling thread's control block and value block. */
void dce_pthread_shutdown(void);

/* ---- Threads ---- */
/* The calling thread; a thread the layer did not create is adopted. */
dce_pthread_t dce_pthread_self(void);
/* attr null: the default attribute. 0; -1 with EINVAL, ENOMEM or EAGAIN. */
int dce_pthread_create(dce_pthread_t *thread, dce_pthread_attr_t attr, dce_pthread_startroutine_t start,
                       dce_pthread_addr_t arg);
/* Ends the calling thread with a 32-bit exit status; does not return. A
 * start routine's result becomes the status in the same way (its low 32
 * bits). */
void dce_pthread_exit(unsigned32 status) __attribute__((noreturn));
/* Waits for the thread to end and gives its status (status may be null). A
 * cancellation point. -1 with EINVAL, EDEADLK (itself) or ESRCH (detached). */
int dce_pthread_join(dce_pthread_t thread, unsigned32 *status);
/* Lets the thread's block be recycled once it ended; clears *thread. */
int dce_pthread_detach(dce_pthread_t *thread);
int dce_pthread_cancel(dce_pthread_t thread);
void dce_pthread_testcancel(void);
/* The calling thread's pollable cancel wake-up: a descriptor that becomes
 * readable when a cancel is posted to the thread, so a thread blocked in
 * poll on a socket can watch it too and act at once (a system call cannot
 * be cancelled from another thread here). Made on first use and kept with
 * the thread; -1 when none can be made. After it woke, the waiter drains
 * it with dce_pthread_cancel_wakeup_drain and tests for the cancel. */
int dce_pthread_cancel_wakeup_fd(void);
void dce_pthread_cancel_wakeup_drain(void);
/* Makes the thread's cancel wake-up readable without posting a cancel: a
 * wait on it drains it, finds no cancel, and looks again at what it waits
 * for (a thread that has never waited on it is not woken: it has none). */
int dce_pthread_wake_np(dce_pthread_t thread);
/* Previous value, or -1 with EINVAL for a value other than 0 and 1. */
int dce_pthread_setcancel(int state);
int dce_pthread_setasynccancel(int state);
/* Sleeps for the interval; a cancellation point. */
int dce_pthread_delay_np(dce_timespec_t *interval);
void dce_pthread_yield(void);
/* *result = now + *interval (the interval is normalised in place first). */
int dce_pthread_get_expiration_np(dce_timespec_t *interval, dce_timespec_t *result);
/* The thread's system id, or -1 with EINVAL. */
long dce_pthread_getunique_np(dce_pthread_t *thread);
/* Trades places with another thread that waits for work, so that the two
 * can swap the work they do: a thread that reads requests runs the one it
 * read while the other reads on. Who can join follows the work: when the
 * caller is joinable and the other detached, the other becomes joinable and
 * the caller detached; and a cancel pending on either moves to the other.
 * -1 with EINVAL (no other, or itself), EBUSY while a thread joins the
 * caller (the joiner waits for the caller's work to end, so it stays here),
 * EAGAIN when the caller's stack is smaller than the other's (the other's
 * work may need all of its stack). */
int dce_pthread_trade_places_np(dce_pthread_t other);
int dce_pthread_setprio(dce_pthread_t thread, int priority);
int dce_pthread_getprio(dce_pthread_t thread);
/* Cleanup handlers, run top first when the thread ends; pop runs the
 * handler when execute is non-zero. */
void dce_pthread_cleanup_push(dce_pthread_cleanup_t routine, dce_pthread_addr_t arg);
void dce_pthread_cleanup_pop(int execute);

/* ---- Thread attributes ---- */
int dce_pthread_attr_create(dce_pthread_attr_t *attr);
int dce_pthread_attr_delete(dce_pthread_attr_t *attr);
int dce_pthread_attr_setprio(dce_pthread_attr_t *attr, int priority);
int dce_pthread_attr_getprio(dce_pthread_attr_t attr);
/* The size rounded up to a multiple of 4096, or -1 (EINVAL). */
long dce_pthread_attr_setstacksize(dce_pthread_attr_t *attr, long size);
long dce_pthread_attr_getstacksize(dce_pthread_attr_t attr);

/* ---- One-time initialisation ---- */
/* 0, or -1 with ENOSYS when the routine raised an exception; the block is
 * marked done either way. */
int dce_pthread_once(dce_pthread_once_t *once, dce_pthread_initroutine_t routine);

/* ---- Thread-specific data ---- */
int dce_pthread_keycreate(dce_pthread_key_t *key, dce_pthread_destructor_t destructor);
int dce_pthread_setspecific(dce_pthread_key_t key, dce_pthread_addr_t value);
int dce_pthread_getspecific(dce_pthread_key_t key, dce_pthread_addr_t *value);
void dce_pthread_keycreate_exc(dce_pthread_key_t *key, dce_pthread_destructor_t destructor);
void dce_pthread_setspecific_exc(dce_pthread_key_t key, dce_pthread_addr_t value);
void dce_pthread_getspecific_exc(dce_pthread_key_t key, dce_pthread_addr_t *value);

/* ---- Unsupported: -1 with ENOSYS ---- */
int dce_pthread_getscheduler(dce_pthread_t thread);
int dce_pthread_setscheduler(dce_pthread_t thread, int scheduler, int priority);
int dce_pthread_attr_getinheritsched(dce_pthread_attr_t attr);
int dce_pthread_attr_setinheritsched(dce_pthread_attr_t *attr, int inherit);
int dce_pthread_attr_setsched(dce_pthread_attr_t *attr, int scheduler);
int dce_pthread_attr_getsched(dce_pthread_attr_t attr);

/* ---- Mutexes ----
 * Re-entrant for their owner (who unlocks as often as it locked); an unlock
 * by a thread that does not own the mutex does nothing. Destroying a mutex
 * clears the caller's handle. */
int dce_pthread_mutexattr_create(dce_pthread_mutexattr_t *attr);
int dce_pthread_mutexattr_delete(dce_pthread_mutexattr_t *attr);
int dce_pthread_mutex_init(dce_pthread_mutex_t *mutex, dce_pthread_mutexattr_t attr);
int dce_pthread_mutex_destroy(dce_pthread_mutex_t *mutex);
int dce_pthread_mutex_lock(dce_pthread_mutex_t *mutex);
/* 1 when taken without waiting, 0 when another thread holds it. */
int dce_pthread_mutex_trylock(dce_pthread_mutex_t *mutex);
int dce_pthread_mutex_unlock(dce_pthread_mutex_t *mutex);

/* ---- Condition variables ----
 * Waiters queue in arrival order, each sleeping on its own wake-up; a
 * signal without waiters is lost. Waits are cancellation points. */
int dce_pthread_condattr_create(dce_pthread_condattr_t *attr);
int dce_pthread_condattr_delete(dce_pthread_condattr_t *attr);
int dce_pthread_cond_init(dce_pthread_cond_t *cond, dce_pthread_condattr_t attr);
/* -1 with EBUSY while threads wait on it. */
int dce_pthread_cond_destroy(dce_pthread_cond_t *cond);
int dce_pthread_cond_wait(dce_pthread_cond_t *cond, dce_pthread_mutex_t *mutex);
/* Waits until the absolute time; -1 with EAGAIN on time-out, the mutex held
 * again. */
int dce_pthread_cond_timedwait(dce_pthread_cond_t *cond, dce_pthread_mutex_t *mutex,
                               const dce_timespec_t *abstime);
int dce_pthread_cond_signal(dce_pthread_cond_t *cond);
int dce_pthread_cond_broadcast(dce_pthread_cond_t *cond);
/* Waits at most timeout_us microseconds of real time, whatever the time
 * source says (a wait that bounds a delay, not a time-out); -1 with EAGAIN
 * on time-out, the mutex held again. */
int dce_pthread_cond_timedwait_real_np(dce_pthread_cond_t *cond, dce_pthread_mutex_t *mutex, unsigned32 timeout_us);
/* Signals the condition as dce_pthread_cond_signal does, also without the
 * waiters' mutex held; when nobody waits on it, the signal is kept for the
 * next wait on it, which then returns at once (as a wake-up may return
 * early). For a signaller that cannot take the mutex of the one thread
 * that waits on the condition, where that thread may be about to wait. */
int dce_pthread_cond_signal_kept_np(dce_pthread_cond_t *cond);
/* Drops a signal kept for the condition's next wait, once its waiter has
 * learnt otherwise what it was for. */
int dce_pthread_cond_forget_kept_np(dce_pthread_cond_t *cond);
/* Gives the calling thread a routine run once, the next time it waits on a
 * condition (before it blocks, with the mutex held), then forgotten; null
 * takes back one not yet run. For a thread that holds something back from
 * others only while it does not wait. */
void dce_pthread_set_wait_hook_np(void (*hook)(void));
/* Holds back the wake-ups the calling thread owes the threads it signals
 * until it releases them: for a thread about to wake several in a row (a
 * reader handing answers to their callers). Released, they go two to a
 * system call, and none of the woken takes the waker's processor halfway
 * through. The thread makes them itself before it sleeps (on a condition
 * or a contended mutex), so that none it owes a wake-up to is left waiting
 * on it. */
void dce_pthread_hold_wakes_np(void);
void dce_pthread_release_wakes_np(void);

void dce_pthread_mutexattr_create_exc(dce_pthread_mutexattr_t *attr);
void dce_pthread_mutexattr_delete_exc(dce_pthread_mutexattr_t *attr);
void dce_pthread_mutex_init_exc(dce_pthread_mutex_t *mutex, dce_pthread_mutexattr_t attr);
void dce_pthread_mutex_destroy_exc(dce_pthread_mutex_t *mutex);
void dce_pthread_mutex_lock_exc(dce_pthread_mutex_t *mutex);
int dce_pthread_mutex_trylock_exc(dce_pthread_mutex_t *mutex);
void dce_pthread_mutex_unlock_exc(dce_pthread_mutex_t *mutex);
void dce_pthread_condattr_create_exc(dce_pthread_condattr_t *attr);
void dce_pthread_condattr_delete_exc(dce_pthread_condattr_t *attr);
void dce_pthread_cond_init_exc(dce_pthread_cond_t *cond, dce_pthread_condattr_t attr);
void dce_pthread_cond_destroy_exc(dce_pthread_cond_t *cond);
void dce_pthread_cond_wait_exc(dce_pthread_cond_t *cond, dce_pthread_mutex_t *mutex);
int dce_pthread_cond_timedwait_exc(dce_pthread_cond_t *cond, dce_pthread_mutex_t *mutex,
                                   const dce_timespec_t *abstime);
void dce_pthread_cond_signal_exc(dce_pthread_cond_t *cond);
void dce_pthread_cond_broadcast_exc(dce_pthread_cond_t *cond);

RPC_END_DECLS

#endif
