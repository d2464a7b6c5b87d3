/* The runtime clock and the time the runtime ran. Their variables are
 * written by whichever thread updates the clock (the timer thread, callers
 * of rpc__clock_stamp while the timer thread sleeps long, and readers of
 * the time ran in milliseconds), each as one relaxed 32-bit store, and
 * read without a lock: the time ran is stored as a reading of its own, so
 * that a reader never pairs a new clock with an old sum of absences.
 * Updates themselves take turns: two at once could store an older reading
 * over a newer one (the clock would run back), take the gap between their
 * readings for a change of the system clock and move the offset, or count
 * one absence twice. An update that changes what turns a reading of the
 * time source into ticks (the base, the offset) or into the time ran (the
 * absences) marks the change with a generation, so that a reader working
 * that out from a reading of its own, without the lock, sees whether its
 * reading and the values it used belong together. */
#include "rpc/rpcclock.h"

#include <atomic>
#include <mutex>

#include "rpc/cominit.h"

namespace {

std::atomic<rpc_clock_t> clock_now{0};
std::atomic<unsigned32> base_sec{0};
std::atomic<unsigned32> base_usec{0};
std::atomic<unsigned32> offset{0};
std::atomic<unsigned32> last_sec_seen{0};
std::atomic<unsigned32> callers_update{0};
/* The time ran (clock_now less absent), the absences' ticks, and the
 * timer thread's next pass (pass_at, when pass_due). */
std::atomic<rpc_clock_t> ran_now{0};
std::atomic<rpc_clock_t> absent{0};
std::atomic<rpc_clock_t> pass_at{0};
std::atomic<unsigned32> pass_due{0};
/* Odd while an update changes the base, the offset or the absences, and
 * one more once it has: a reader that finds it odd, or changed across its
 * reading, reads again under the lock. */
std::atomic<unsigned32> generation{0};
/* The greatest time ran in milliseconds given to any thread: none is given
 * less. */
std::atomic<long long> ran_ms_given{0};

constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr unsigned32 kMsPerTick = 1000 / RPC_CLOCK_SEC(1);

/* Held for the whole of an update, from reading the system time to the
 * last store; taken under any other lock (rpc/rpcclock.h) and taking none
 * but the time source's. */
std::mutex update_lock;

/* A change of the base, the offset or the absences, for the length of the
 * scope (update_lock held): the generation is odd meanwhile. */
class Changing {
 public:
  Changing() {
    generation.store(generation.load(kRelaxed) + 1, kRelaxed);
    std::atomic_thread_fence(std::memory_order_release);
  }
  ~Changing() { generation.store(generation.load(kRelaxed) + 1, std::memory_order_release); }
  Changing(const Changing &) = delete;
  Changing &operator=(const Changing &) = delete;
};

unsigned32 factor() {
  unsigned32 f = rpc__timeout_factor();
  return f == 0xFFFFFFFFu ? RPC_C_TIMEOUT_FACTOR_DEFAULT : f;
}

unsigned32 step() { return factor() >= 100 ? factor() / 100 : 1; }

/* The runtime's absence that a reading of the clock at ticks shows, last
 * read at current, or 0: past the later of current and the timer thread's
 * pass due by more than the step, the stretch since that later one (up to
 * it the runtime may have run, and it runs again now). */
signed32 absence_at(rpc_clock_t current, rpc_clock_t ticks) {
  if (!pass_due.load(kRelaxed)) return 0;
  const rpc_clock_t due = pass_at.load(kRelaxed);
  const rpc_clock_t from = static_cast<signed32>(due - current) > 0 ? due : current;
  const signed32 gone = static_cast<signed32>(ticks - from);
  return gone > static_cast<signed32>(step()) ? gone : 0;
}

/* The clock's ticks at a reading of the time source (the base set). */
rpc_clock_t ticks_of(const dce_timeb_t &now) {
  unsigned32 now_usec = static_cast<unsigned32>(now.millitm) * 1000;
  const unsigned32 busec = base_usec.load(kRelaxed);
  rpc_clock_t ticks = (now.time - base_sec.load(kRelaxed)) * 10 + offset.load(kRelaxed);
  if (now_usec < busec) {
    ticks -= 10;
    now_usec += 1000000;
  }
  return ticks + (now_usec - busec) / 100000;
}

/* The time ran in milliseconds at a reading of the time source that falls
 * in the clock's tick `clock`, with `gone` ticks of absences: the time
 * ran's ticks and the milliseconds into the tick, so that the two readings
 * agree. */
long long ran_ms_at(const dce_timeb_t &now, rpc_clock_t clock, rpc_clock_t gone) {
  const unsigned32 into_tick = (now.millitm + 1000u - base_usec.load(kRelaxed) / 1000u) % kMsPerTick;
  return static_cast<long long>(clock - gone) * kMsPerTick + into_tick;
}

/* The time ran in milliseconds without the lock, from a reading of the time
 * source in the tick the clock stood at as the reader began (an update
 * stores each reading it takes, under the lock, so that an absence it
 * finds is counted from no earlier than any reading given out) and in a
 * generation no update changed meanwhile (a reading taken before an
 * absence was counted, with the sum of absences after, would be as much
 * earlier). False, *ms untouched, when either does not hold: the caller
 * updates the clock. */
bool ran_ms_unlocked(long long *ms) {
  const unsigned32 seen = generation.load(std::memory_order_acquire);
  if ((seen & 1u) || base_sec.load(kRelaxed) == 0) return false;
  const rpc_clock_t clock = clock_now.load(kRelaxed);
  dce_timeb_t now;
  dce_ftime(&now);
  const bool in_tick = ticks_of(now) == clock;
  const long long value = ran_ms_at(now, clock, absent.load(kRelaxed));
  std::atomic_thread_fence(std::memory_order_acquire);
  if (!in_tick || generation.load(kRelaxed) != seen) return false;
  *ms = value;
  return true;
}

/* The reading, or the greatest one any thread was given when that is
 * later: a reading a thread took before an absence was counted, and is
 * given only after another thread got one after it, is not an earlier
 * time; nor is one taken late in a tick that an absence counted from its
 * start ends early in another. */
long long never_back(long long ms) {
  long long given = ran_ms_given.load(kRelaxed);
  while (given < ms && !ran_ms_given.compare_exchange_weak(given, ms, kRelaxed)) {
  }
  return given > ms ? given : ms;
}

/* Reads the time source into the clock (update_lock held); *now is the
 * reading. */
void update_locked(dce_timeb_t *now) {
  dce_ftime(now);
  unsigned32 now_sec = now->time;
  unsigned32 now_usec = static_cast<unsigned32>(now->millitm) * 1000;
  last_sec_seen.store(now_sec, kRelaxed);
  if (base_sec.load(kRelaxed) == 0) {
    /* The base is 0.1 second before the first reading, so the clock starts
     * at 1. */
    Changing change;
    unsigned32 sec = now_sec;
    signed32 usec = static_cast<signed32>(now_usec) - 100000;
    if (usec < 0) {
      usec += 1000000;
      sec--;
    }
    base_usec.store(static_cast<unsigned32>(usec), kRelaxed);
    base_sec.store(sec, kRelaxed);
    clock_now.store(1, kRelaxed);
    ran_now.store(1 - absent.load(kRelaxed), kRelaxed);
    return;
  }
  const rpc_clock_t ticks = ticks_of(*now);
  rpc_clock_t current = clock_now.load(kRelaxed);
  if (current <= ticks && ticks <= current + rpc__clock_jump_limit()) {
    const signed32 gone = absence_at(current, ticks);
    if (gone != 0) {
      /* The runtime's absence, counted; the timer's next pass is due from
       * the end of it. A timer thread kept late by a loaded machine, over
       * and over, still finds the time ran moved on to each pass it was
       * due to make. */
      Changing change;
      absent.store(absent.load(kRelaxed) + static_cast<rpc_clock_t>(gone), kRelaxed);
      pass_at.store(ticks, kRelaxed);
      clock_now.store(ticks, kRelaxed);
      ran_now.store(ticks - absent.load(kRelaxed), kRelaxed);
      return;
    }
    clock_now.store(ticks, kRelaxed);
  } else {
    /* The system clock went back, or jumped further forward than the limit
     * (a stop of the process that long looks the same): the runtime clock,
     * and the time ran with it, moves one second and goes on from there. */
    Changing change;
    offset.store(offset.load(kRelaxed) + (current - ticks + 10), kRelaxed);
    clock_now.store(current + 10, kRelaxed);
  }
  ran_now.store(clock_now.load(kRelaxed) - absent.load(kRelaxed), kRelaxed);
}

}  // namespace

unsigned32 rpc__clock_step(void) { return step(); }
unsigned32 rpc__clock_longest_sleep(void) { return rpc__clock_step() * 50; }
unsigned32 rpc__clock_jump_limit(void) { return rpc__clock_step() * 60; }

void rpc__clock_set_callers_update(boolean32 on) { callers_update.store(on ? 1 : 0, kRelaxed); }

void rpc__clock_pass_due(boolean32 due, rpc_clock_t at) {
  std::lock_guard<std::mutex> turn(update_lock);
  pass_at.store(at, kRelaxed);
  pass_due.store(due ? 1 : 0, kRelaxed);
}

void rpc__clock_reset(void) {
  std::lock_guard<std::mutex> turn(update_lock);
  Changing change;
  clock_now.store(0, kRelaxed);
  base_sec.store(0, kRelaxed);
  base_usec.store(0, kRelaxed);
  offset.store(0, kRelaxed);
  last_sec_seen.store(0, kRelaxed);
  callers_update.store(0, kRelaxed);
  ran_now.store(0, kRelaxed);
  absent.store(0, kRelaxed);
  pass_at.store(0, kRelaxed);
  pass_due.store(0, kRelaxed);
  ran_ms_given.store(0, kRelaxed);
}

void rpc__clock_update(void) {
  std::lock_guard<std::mutex> turn(update_lock);
  dce_timeb_t now;
  update_locked(&now);
}

rpc_clock_t rpc__clock_stamp(void) {
  if (callers_update.load(kRelaxed)) rpc__clock_update();
  return clock_now.load(kRelaxed);
}

rpc_clock_t rpc__clock_ran(void) {
  if (callers_update.load(kRelaxed)) rpc__clock_update();
  return ran_now.load(kRelaxed);
}

long long rpc__clock_ran_ms(void) {
  // Read on every call's end: the lock is taken by the first reader in a
  // tick (who moves the clock to it) and by one whose reading an update
  // of the base, the offset or the absences overtook.
  long long ms;
  if (!ran_ms_unlocked(&ms)) {
    std::lock_guard<std::mutex> turn(update_lock);
    dce_timeb_t now;
    update_locked(&now);
    ms = ran_ms_at(now, clock_now.load(kRelaxed), absent.load(kRelaxed));
  }
  return never_back(ms);
}

rpc_clock_t rpc__clock_absent(void) { return absent.load(kRelaxed); }

boolean32 rpc__clock_aged(rpc_clock_t time, rpc_clock_t interval) {
  return clock_now.load(kRelaxed) >= time + interval;
}

rpc_clock_t rpc__clock_elapsed(rpc_clock_t then, rpc_clock_t now) {
  return static_cast<signed32>(now - then) < 0 ? 0 : now - then;
}

boolean32 rpc__clock_seconds_reached(unsigned32 seconds) { return last_sec_seen.load(kRelaxed) >= seconds; }

void rpc__clock_timespec(rpc_clock_t ticks, dce_timespec_t *result) {
  /* The tick's distance from the base, known only modulo 2^32: the system
   * clock may have gone back past the base (then it is negative), or the
   * clock may have run for longer than half the range. It is taken as the
   * value nearest the system time last read: a tick asked about is a few
   * hours from it at most. */
  const unsigned32 bsec = base_sec.load(kRelaxed);
  const int64_t seen = (static_cast<int64_t>(last_sec_seen.load(kRelaxed)) - bsec) * 10;
  const rpc_clock_t d = ticks - offset.load(kRelaxed);
  const int64_t tenths = seen + static_cast<signed32>(d - static_cast<rpc_clock_t>(seen));
  int64_t sec = tenths / 10;
  int64_t tenth = tenths % 10;
  if (tenth < 0) {
    tenth += 10;
    sec--;
  }
  int64_t nsec = static_cast<int64_t>(base_usec.load(kRelaxed)) * 1000 + tenth * 100000000;
  if (nsec >= 1000000000) {
    nsec -= 1000000000;
    sec++;
  }
  result->tv_sec = static_cast<unsigned32>(bsec + sec);
  result->tv_nsec = static_cast<signed32>(nsec);
}
