/* A thread's wake-up event, private to the threads layer: an auto-reset
 * event that one thread waits on and any thread sets. A set that finds the
 * owner not yet waiting is kept (latched) until the owner's next wait takes
 * it, so no wake-up is lost between a check and the wait.
 *
 * Timed waits measure against the time source of rpc/dce_time.h: under the
 * fake clock they end when the clock passes their deadline. */
#ifndef RPC_DCE_EVENT_H
#define RPC_DCE_EVENT_H

#include <stdint.h>

#include <atomic>

/* The event is one word the owner sleeps on in the kernel (a futex): a
 * wait that blocks costs the owner one system call and its wake-up the
 * setter one, none when the owner is not asleep. (A system condition and
 * mutex would cost a third: the waiter takes the mutex back marked
 * contended, so its unlock enters the kernel to wake nobody.) */
struct DceEvent {
  /* kDceEventSet, and kDceEventExpired while a fake-clock wait's deadline
   * has passed. */
  std::atomic<uint32_t> word;
  /* Nonzero while the owner is asleep on word, or about to be: a setter
   * that reads it zero after setting the word owes no wake-up. */
  std::atomic<uint32_t> sleeping;
  /* Fake-clock bookkeeping while the owner is in a timed wait (guarded by
   * the fake clock's lock). */
  int64_t fake_deadline;
  DceEvent *fake_next;
};

constexpr uint32_t kDceEventSet = 1;
constexpr uint32_t kDceEventExpired = 2;

constexpr uint32_t kDceInfinite = 0xFFFFFFFFu;
constexpr uint32_t kDceWaitObject0 = 0;
constexpr uint32_t kDceWaitTimeout = 258;

void dce_event_init(DceEvent *event);
void dce_event_set(DceEvent *event);
/* dce_event_set in two steps: the first sets the event, the second wakes
 * its waiter, so that a caller can set it under a lock of its own and wake
 * the waiter after letting that lock go. */
void dce_event_mark(DceEvent *event);
void dce_event_wake(DceEvent *event);
/* dce_pthread_hold_wakes_np: while the calling thread holds its wake-ups,
 * dce_event_wake keeps them back; the release makes them two to a system
 * call. Making them keeps the hold on: for the thread about to sleep. */
void dce_event_hold_wakes(void);
void dce_event_release_wakes(void);
void dce_event_make_held_wakes(void);
/* Clears the event; true when it was set. */
bool dce_event_reset(DceEvent *event);
/* Waits until the event is set (and clears it) or timeout_ms pass;
 * kDceWaitObject0 or kDceWaitTimeout. kDceInfinite waits without limit. */
uint32_t dce_event_wait(DceEvent *event, uint32_t timeout_ms);
/* The same for timeout_us microseconds of real time whatever the time
 * source: for waits that bound a delay the machine sees, not a time-out of
 * the protocol. */
uint32_t dce_event_wait_real_us(DceEvent *event, uint32_t timeout_us);
/* The same up to a point in time (milliseconds since 1970 on the time
 * source). Under the fake clock the deadline is that point whatever the
 * clock does while the wait begins, so it is not carried later by a clock
 * that moves between the caller's reading and the wait. */
uint32_t dce_event_wait_until(DceEvent *event, int64_t deadline_ms);

/* The time source as milliseconds since 1970. */
int64_t dce_time_now_ms();

#endif
