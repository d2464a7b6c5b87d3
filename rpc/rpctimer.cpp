/* The timer thread and its callouts. The timer mutex guards both lists, the
 * set of armed records, the wake-up time and the stop flag. The pending
 * list is ordered by trigger time (equal triggers in the order they were
 * set) and linked both ways: a record leaves it at once, and a new one is
 * placed from the end (most are set a period from now, at or near the
 * end), so that a server with thousands of calls, each with its timer,
 * sets and clears them without a walk of the list each time. A record
 * whose routine is executing sits on the running list (linked one way, by
 * next). Beside the lists, the set of the records armed (pending, or
 * running and not cleared): a pending record's links are trusted only
 * while the set holds it, as a record never set, or one in memory used for
 * something else meanwhile, may hold anything there. Only arming a record
 * the set does not hold allocates (a place in the set); a record re-armed,
 * moved or run keeps its place, so that the timer thread never needs
 * memory, and a set that finds none leaves the record disarmed and says
 * so. */
#include "rpc/rpctimer.h"

#include <atomic>
#include <new>
#include <unordered_set>

#include "rpc/rpcdbg.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcmutex.h"

namespace {

struct TimerState {
  dce_pthread_mutex_t mutex;
  dce_pthread_cond_t cond;
  rpc_timer_t *head;
  rpc_timer_t *last;
  rpc_clock_t last_trigger;
  rpc_timer_t *running;
  std::atomic<rpc_clock_t> wakeup;
  /* The clock of the last pass of rpc__timer_callout. */
  rpc_clock_t pass_clock;
  unsigned32 stop;
  dce_pthread_t thread;
  bool thread_running;
};

TimerState state;

/* The records armed. Never destroyed: calls may clear their timers while
 * the process exits. */
std::unordered_set<rpc_timer_t *> &armed() {
  static rpc_kept_t<std::unordered_set<rpc_timer_t *>> set;
  return *set;
}

/* Takes a record off a singly linked list; true when it was there. */
bool unlink_from(rpc_timer_t **list, rpc_timer_t *t, rpc_timer_t **previous) {
  rpc_timer_t *prev = nullptr;
  for (rpc_timer_t **p = list; *p; prev = *p, p = &(*p)->next) {
    if (*p == t) {
      *p = t->next;
      t->next = nullptr;
      if (previous) *previous = prev;
      return true;
    }
  }
  return false;
}

/* Takes a record known to be pending off the pending list. Timer mutex
 * held. */
void unlink_pending(rpc_timer_t *t) {
  (t->prev ? t->prev->next : state.head) = t->next;
  (t->next ? t->next->prev : state.last) = t->prev;
  t->next = t->prev = nullptr;
  state.last_trigger = state.last ? state.last->trigger : 0;
}

/* Takes an armed record off the list it is on, leaving it armed; false
 * for one not armed. Timer mutex held. */
bool take_off(rpc_timer_t *t) {
  if (unlink_from(&state.running, t, nullptr)) return true;
  if (!armed().count(t)) return false;
  unlink_pending(t);
  return true;
}

/* Arms a record the set does not hold; false, nothing changed, when no
 * memory is to be had for its place. Timer mutex held. */
bool arm(rpc_timer_t *t) {
  try {
    armed().insert(t);
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

/* Places an armed record on the pending list with trigger = clock + its
 * period, after every record that triggers no later. Timer mutex held. */
void place(rpc_timer_t *t, rpc_clock_t clock) {
  t->trigger = clock + t->period;
  rpc_timer_t *after = state.last;
  while (after && after->trigger > t->trigger) after = after->prev;
  t->prev = after;
  t->next = after ? after->next : state.head;
  (after ? after->next : state.head) = t;
  (t->next ? t->next->prev : state.last) = t;
  state.last_trigger = state.last->trigger;
  if (state.head == t && t->trigger < state.wakeup.load(std::memory_order_relaxed)) rpc__timer_prod(t->trigger);
}

/* The time source went back: the timer thread, should it have read the
 * clock before and be about to wait, or be waiting already, reads it again
 * (its deadline would be as far off as the clock went back). */
void wake_after_set_back() {
  RPC_MUTEX_LOCK(state.mutex);
  RPC_COND_BROADCAST(state.cond);
  RPC_MUTEX_UNLOCK(state.mutex);
}

dce_pthread_addr_t timer_loop(dce_pthread_addr_t) {
  RPC_MUTEX_LOCK(state.mutex);
  while (!state.stop) {
    /* The clock is read, and the wait entered, under the timer mutex, which
     * a set back's wake-up takes; the routines run without it, and one of
     * them (or another thread meanwhile) may set the clock back: then it
     * is read again. */
    const unsigned32 set_backs = dce_time_set_backs();
    rpc__clock_update();
    rpc_clock_t next = rpc__timer_callout();
    if (dce_time_set_backs() != set_backs) continue;
    if (next == 0 || next > rpc__clock_longest_sleep()) next = rpc__clock_longest_sleep();
    /* Judged on the sleep actually taken: with no timer armed the thread
     * sleeps longest, and callers must not read a clock that old. */
    rpc__clock_set_callers_update(rpc__clock_step() < next);
    if (RPC_DBG(rpc_es_dbg_timestamp, 5) && next >= 11) {
      rpc__printf("(timer_loop) next event in %d seconds\n", static_cast<int>(next / 10));
      rpc__print_source(__FILE__, __LINE__);
    }
    /* From the clock the pass placed its records by: one moved on since
     * (by a routine, or by callers updating it) would put the wake-up as
     * much past the trigger. */
    rpc_clock_t wakeup = state.pass_clock + next;
    state.wakeup.store(wakeup, std::memory_order_relaxed);
    /* The clock takes an update far past this pass for the runtime's own
     * absence; with no timer armed nothing is due, and nothing is. */
    rpc__clock_pass_due(state.head != nullptr, wakeup);
    dce_timespec_t deadline;
    rpc__clock_timespec(wakeup, &deadline);
    RPC_COND_TIMED_WAIT(state.cond, state.mutex, &deadline);
  }
  RPC_MUTEX_UNLOCK(state.mutex);
  return nullptr;
}

}  // namespace

void rpc__timer_init(void) {
  RPC_MUTEX_INIT(state.mutex);
  RPC_COND_INIT(state.cond);
  state.head = state.last = state.running = nullptr;
  armed().clear();
  state.last_trigger = 0;
  state.wakeup.store(0, std::memory_order_relaxed);
  rpc__clock_reset();
  rpc__clock_update();
  state.stop = 0;
  state.thread_running = true;
  dce_time_on_set_back(wake_after_set_back);
  dce_pthread_create(&state.thread, nullptr, timer_loop, nullptr);
}

boolean32 rpc__timer_set(rpc_timer_t *timer, rpc_timer_proc_p_t proc, pointer_t parg, rpc_clock_t period) {
  RPC_MUTEX_LOCK(state.mutex);
  /* An armed timer is taken off its list first, so it is never linked
   * twice. */
  const bool armed_now = take_off(timer) || arm(timer);
  if (armed_now) {
    timer->proc = proc;
    timer->parg = parg;
    timer->period = period;
    place(timer, rpc__clock_stamp());
  }
  RPC_MUTEX_UNLOCK(state.mutex);
  return armed_now;
}

boolean32 rpc__timer_adjust(rpc_timer_t *timer, rpc_clock_t period) {
  RPC_MUTEX_LOCK(state.mutex);
  rpc_timer_t *running = state.running;
  while (running && running != timer) running = running->next;
  /* A record whose routine runs takes the new period as it is placed
   * again. Any other is re-armed in the same hold of the mutex, with the
   * routine and argument it holds: a set by another thread meanwhile is
   * kept whole, never mixed with, or undone by, what was read before. */
  bool armed_now = true;
  if (running) {
    timer->period = period;
  } else {
    armed_now = take_off(timer) || arm(timer);
    if (armed_now) {
      timer->period = period;
      place(timer, rpc__clock_stamp());
    }
  }
  RPC_MUTEX_UNLOCK(state.mutex);
  return armed_now;
}

void rpc__timer_clear(rpc_timer_t *timer) {
  RPC_MUTEX_LOCK(state.mutex);
  if (take_off(timer)) armed().erase(timer);
  RPC_MUTEX_UNLOCK(state.mutex);
}

void rpc__timer_prod(rpc_clock_t wakeup) {
  RPC_DBG_PRINTF(rpc_es_dbg_timestamp, 5,
                 ("(rpc__timer_prod) timer backup; old %d, new %d\n",
                  static_cast<int>(state.wakeup.load(std::memory_order_relaxed)), static_cast<int>(wakeup)));
  state.wakeup.store(wakeup, std::memory_order_relaxed);
  RPC_COND_SIGNAL(state.cond);
}

rpc_clock_t rpc__timer_callout(void) {
  const rpc_clock_t clock = rpc__clock_stamp();
  state.pass_clock = clock;
  while (state.head && state.head->trigger <= clock) {
    rpc_timer_t *t = state.head;
    unlink_pending(t);
    t->next = state.running;
    state.running = t;
    /* Read as it is taken: a set of the record while its routine runs
     * (from the routine, or another thread) stores a routine and argument
     * for its next run, never a mix with this one's. */
    const rpc_timer_proc_p_t proc = t->proc;
    const pointer_t parg = t->parg;
    RPC_MUTEX_UNLOCK(state.mutex);
    proc(parg);
    RPC_MUTEX_LOCK(state.mutex);
    /* A record cleared (or set again) by its routine is no longer on the
     * running list and is left as it is. */
    if (unlink_from(&state.running, t, nullptr)) place(t, clock);
  }
  return state.head ? state.head->trigger - clock : 0;
}

void cancel_timer_thread(void) {
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(cancel_timer_thread) entering\n"));
  if (state.thread_running) {
    RPC_MUTEX_LOCK(state.mutex);
    state.stop = 1;
    RPC_COND_SIGNAL(state.cond);
    RPC_MUTEX_UNLOCK(state.mutex);
    dce_pthread_join(state.thread, nullptr);
    dce_pthread_detach(&state.thread);
    state.thread_running = false;
    rpc__clock_pass_due(FALSE, 0);
  }
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(cancel_timer_thread) exiting\n"));
}

rpc_clock_t rpc__timer_wakeup(void) { return state.wakeup.load(std::memory_order_relaxed); }
