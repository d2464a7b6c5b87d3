/* The time source and the timed waits that measure against it. Owns the
 * fake clock and the list of events blocked in a timed wait on it; the
 * threads layer owns the events themselves (rpc/dce_event.h). */
#include <errno.h>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <mutex>

#include "rpc/dce_event.h"
#include "rpc/dce_time.h"

namespace {

/* Guards the fake clock and its waiter list. */
std::mutex fake_lock;
std::atomic<bool> fake_on{false};
int64_t fake_now_ms = 0;
DceEvent *fake_waiters = nullptr;
unsigned32 fake_waiter_count = 0;
std::atomic<unsigned32> set_backs{0};
std::atomic<void (*)(void)> on_set_back{nullptr};
std::atomic<void (*)(void)> on_fake_read{nullptr};

int64_t real_now_ms() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

/* The event's futex: waits while the word still reads seen (until the
 * absolute monotonic deadline, when one is given), or wakes its sleeper.
 * True when a wait ended at its deadline. */
bool futex_wait(DceEvent *event, uint32_t seen, const timespec *deadline) {
  return syscall(SYS_futex, reinterpret_cast<uint32_t *>(&event->word), FUTEX_WAIT_BITSET_PRIVATE, seen, deadline,
                 nullptr, FUTEX_BITSET_MATCH_ANY) != 0 &&
         errno == ETIMEDOUT;
}

void futex_wake(DceEvent *event) {
  syscall(SYS_futex, reinterpret_cast<uint32_t *>(&event->word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

/* Wakes the sleepers of two events in one system call: the operation on
 * the second word adds nothing, and its comparison always holds. */
void futex_wake_two(DceEvent *first, DceEvent *second) {
  syscall(SYS_futex, reinterpret_cast<uint32_t *>(&first->word), FUTEX_WAKE_OP_PRIVATE, 1,
          reinterpret_cast<void *>(uintptr_t{1}), reinterpret_cast<uint32_t *>(&second->word),
          FUTEX_OP(FUTEX_OP_ADD, 0, FUTEX_OP_CMP_GE, 0));
}

/* The wake-ups the calling thread holds back (dce_event_hold_wakes); any
 * beyond its room are made at once. */
struct HeldWakes {
  bool on = false;
  unsigned count = 0;
  DceEvent *events[32];
};
thread_local HeldWakes held;

/* The owner sleeps while the word reads seen. The flag is raised before
 * the word is read again and a setter changes the word before it reads the
 * flag (both in the one order of sequentially consistent operations), so
 * either the owner sees the change or the setter sees the flag; a change
 * between that read and the sleep makes the kernel refuse the sleep. True
 * when the deadline ended the sleep. */
bool sleep_while(DceEvent *event, uint32_t seen, const timespec *deadline) {
  dce_event_make_held_wakes();
  event->sleeping.store(1, std::memory_order_seq_cst);
  bool timed_out = false;
  if (event->word.load(std::memory_order_seq_cst) == seen) timed_out = futex_wait(event, seen, deadline);
  event->sleeping.store(0, std::memory_order_relaxed);
  return timed_out;
}

/* Takes the set state: true when it was set. */
bool take_set(DceEvent *event) {
  return (event->word.fetch_and(~kDceEventSet, std::memory_order_acq_rel) & kDceEventSet) != 0;
}

/* Waits until one of the bits in `ends` is set on the word or the
 * deadline (absolute, monotonic; none when null) passes, then takes the set
 * state: kDceWaitObject0 when it was set, else kDceWaitTimeout. */
uint32_t wait_for(DceEvent *event, uint32_t ends, const timespec *deadline) {
  for (;;) {
    uint32_t seen = event->word.load(std::memory_order_acquire);
    if (seen & ends) break;
    if (sleep_while(event, seen, deadline)) break;
  }
  return take_set(event) ? kDceWaitObject0 : kDceWaitTimeout;
}

/* Ends the fake waits whose deadline the clock has reached (all of them when
 * every is set). fake_lock held. */
void expire_fake_waiters(bool every) {
  for (DceEvent *e = fake_waiters; e; e = e->fake_next) {
    if (every || e->fake_deadline <= fake_now_ms) {
      e->word.fetch_or(kDceEventExpired, std::memory_order_seq_cst);
      if (e->sleeping.load(std::memory_order_seq_cst)) futex_wake(e);
    }
  }
}

void unlink_fake_waiter(DceEvent *event) {
  for (DceEvent **p = &fake_waiters; *p; p = &(*p)->fake_next) {
    if (*p == event) {
      *p = event->fake_next;
      fake_waiter_count--;
      return;
    }
  }
}

uint32_t wait_real(DceEvent *event, uint32_t timeout_ms);

/* The milliseconds from now until deadline_ms on the real clock, short of
 * the infinite wait. */
uint32_t real_ms_until(int64_t deadline_ms) {
  int64_t left = std::max<int64_t>(deadline_ms - real_now_ms(), 0);
  return static_cast<uint32_t>(std::min<int64_t>(left, kDceInfinite - 1));
}

/* A wait on the fake clock until an absolute deadline, or for timeout_ms
 * from the fake clock's reading as the wait is entered (absolute false). */
uint32_t wait_fake(DceEvent *event, bool absolute, int64_t deadline_ms, uint32_t timeout_ms) {
  {
    std::unique_lock<std::mutex> hold(fake_lock);
    if (!fake_on.load()) {
      hold.unlock();
      return wait_real(event, absolute ? real_ms_until(deadline_ms) : timeout_ms);
    }
    event->word.fetch_and(~kDceEventExpired, std::memory_order_relaxed);
    event->fake_deadline = absolute ? deadline_ms : fake_now_ms + timeout_ms;
    event->fake_next = fake_waiters;
    fake_waiters = event;
    fake_waiter_count++;
    if (event->fake_deadline <= fake_now_ms) event->word.fetch_or(kDceEventExpired, std::memory_order_relaxed);
  }
  uint32_t result = wait_for(event, kDceEventSet | kDceEventExpired, nullptr);
  std::lock_guard<std::mutex> hold(fake_lock);
  unlink_fake_waiter(event);
  event->word.fetch_and(~kDceEventExpired, std::memory_order_relaxed);
  return result;
}

/* A wait of timeout_us microseconds on the monotonic clock. */
uint32_t wait_real_us(DceEvent *event, uint64_t timeout_us) {
  timespec deadline;
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += static_cast<time_t>(timeout_us / 1000000);
  deadline.tv_nsec += static_cast<long>(timeout_us % 1000000) * 1000;
  if (deadline.tv_nsec >= 1000000000) {
    deadline.tv_nsec -= 1000000000;
    deadline.tv_sec++;
  }
  return wait_for(event, kDceEventSet, &deadline);
}

uint32_t wait_real(DceEvent *event, uint32_t timeout_ms) { return wait_real_us(event, uint64_t{timeout_ms} * 1000); }

}  // namespace

void dce_event_init(DceEvent *event) {
  event->word.store(0, std::memory_order_relaxed);
  event->sleeping.store(0, std::memory_order_relaxed);
  event->fake_deadline = 0;
  event->fake_next = nullptr;
}

void dce_event_set(DceEvent *event) {
  dce_event_mark(event);
  dce_event_wake(event);
}

void dce_event_mark(DceEvent *event) { event->word.fetch_or(kDceEventSet, std::memory_order_seq_cst); }

void dce_event_wake(DceEvent *event) {
  /* Events live in thread control blocks, which are recycled but never
   * freed, so the wake-up never reaches freed memory; at worst it wakes the
   * block's next owner, whose wait looks at the word again. */
  if (!event->sleeping.load(std::memory_order_seq_cst)) return;
  if (held.on && held.count < std::size(held.events)) {
    held.events[held.count++] = event;
    return;
  }
  futex_wake(event);
}

void dce_event_hold_wakes(void) {
  held.on = true;
}

void dce_event_make_held_wakes(void) {
  unsigned i = 0;
  for (; i + 1 < held.count; i += 2) futex_wake_two(held.events[i], held.events[i + 1]);
  if (i < held.count) futex_wake(held.events[i]);
  held.count = 0;
}

void dce_event_release_wakes(void) {
  held.on = false;
  dce_event_make_held_wakes();
}

bool dce_event_reset(DceEvent *event) { return take_set(event); }

uint32_t dce_event_wait(DceEvent *event, uint32_t timeout_ms) {
  if (timeout_ms == kDceInfinite) return wait_for(event, kDceEventSet, nullptr);
  if (fake_on.load()) return wait_fake(event, false, 0, timeout_ms);
  return wait_real(event, timeout_ms);
}

uint32_t dce_event_wait_real_us(DceEvent *event, uint32_t timeout_us) { return wait_real_us(event, timeout_us); }

uint32_t dce_event_wait_until(DceEvent *event, int64_t deadline_ms) {
  if (fake_on.load()) return wait_fake(event, true, deadline_ms, 0);
  return wait_real(event, real_ms_until(deadline_ms));
}

int64_t dce_time_now_ms() {
  if (fake_on.load()) {
    std::lock_guard<std::mutex> hold(fake_lock);
    if (fake_on.load()) return fake_now_ms;
  }
  return real_now_ms();
}

void dce_ftime(dce_timeb_t *now) {
  bool fake = false;
  int64_t ms = 0;
  if (fake_on.load()) {
    std::lock_guard<std::mutex> hold(fake_lock);
    fake = fake_on.load();
    ms = fake_now_ms;
  }
  if (!fake) ms = real_now_ms();
  now->time = static_cast<unsigned32>(ms / 1000);
  now->millitm = static_cast<unsigned16>(ms % 1000);
  if (!fake) return;
  if (void (*routine)(void) = on_fake_read.load(std::memory_order_acquire)) routine();
}

namespace {

/* Sets the fake clock (fake_lock held). Set back, it moves the deadlines of
 * the waits under way back with it: a wait on the real clock measures its
 * time from when it began, and a system clock set back meanwhile does not
 * lengthen it. Set forward, the time passes for them. */
void set_fake_now(int64_t ms) {
  const int64_t back = fake_now_ms - ms;
  if (fake_on.load() && back > 0)
    for (DceEvent *e = fake_waiters; e; e = e->fake_next) e->fake_deadline -= back;
  fake_now_ms = ms;
  expire_fake_waiters(false);
}

/* Counts the time source gone back, and runs the routine for it once the
 * fake clock's lock is let go. */
void went_back(bool back) {
  if (!back) return;
  set_backs.fetch_add(1, std::memory_order_acq_rel);
  if (void (*routine)(void) = on_set_back.load(std::memory_order_acquire)) routine();
}

}  // namespace

void dce_time_use_fake(unsigned32 seconds, unsigned32 milliseconds) {
  const int64_t ms = static_cast<int64_t>(seconds) * 1000 + milliseconds;
  bool back;
  {
    std::lock_guard<std::mutex> hold(fake_lock);
    back = (fake_on.load() ? fake_now_ms : real_now_ms()) > ms;
    set_fake_now(ms);
    fake_on.store(true);
  }
  went_back(back);
}

void dce_time_fake_set(unsigned32 seconds, unsigned32 milliseconds) {
  const int64_t ms = static_cast<int64_t>(seconds) * 1000 + milliseconds;
  bool back;
  {
    std::lock_guard<std::mutex> hold(fake_lock);
    if (!fake_on.load()) return;
    back = fake_now_ms > ms;
    set_fake_now(ms);
  }
  went_back(back);
}

void dce_time_fake_advance(unsigned32 milliseconds) {
  std::lock_guard<std::mutex> hold(fake_lock);
  if (!fake_on.load()) return;
  fake_now_ms += milliseconds;
  expire_fake_waiters(false);
}

void dce_time_use_real(void) {
  std::lock_guard<std::mutex> hold(fake_lock);
  fake_on.store(false);
  expire_fake_waiters(true);
}

boolean32 dce_time_is_fake(void) { return fake_on.load() ? 1 : 0; }

unsigned32 dce_time_set_backs(void) { return set_backs.load(std::memory_order_acquire); }

void dce_time_on_set_back(void (*routine)(void)) { on_set_back.store(routine, std::memory_order_release); }

void dce_time_fake_on_read(void (*routine)(void)) { on_fake_read.store(routine, std::memory_order_release); }

unsigned32 dce_time_fake_waiters(void) {
  std::lock_guard<std::mutex> hold(fake_lock);
  return fake_waiter_count;
}
