/* Mutexes and condition variables of the threads interface, with their
 * attribute objects, in plain and raising forms.
 *
 * A mutex is a lock word of its own that threads sleep on in the kernel (a
 * futex), with its owner and depth beside it: its owner may lock it again
 * and must unlock as often, and an unlock by another thread does nothing,
 * as with the Win32 mutexes the runtime was written for. A condition is a
 * queue of waiting control blocks, each woken through its own wake-up
 * event; waiters are appended at the tail and woken from the head.
 *
 * Lock order: a condition's lock before a waiter's block lock. A cancel
 * raised out of a wait leaves the mutex held, as after a normal return.
 *
 * Under the thread sanitizer every mutex tells it when it is made, taken
 * (or tried), let go and destroyed, so that it orders the threads as it
 * does for the system's mutexes and reports two mutexes taken in both
 * orders; a condition wait lets its mutex go and takes it back through
 * the same operations. Taking again a mutex the thread holds tells it
 * nothing: that is no breach of any order. */
#include <linux/futex.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define DCE_TSAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define DCE_TSAN 1
#endif
#if defined(DCE_TSAN)
#include <sanitizer/tsan_interface.h>
#endif

#include "platform/winbase.h"
#include "rpc/dce_pthread_int.h"
#include "rpc/exc_handling.h"

namespace {

/* What the thread sanitizer is told of a mutex (nothing without it). */
#if defined(DCE_TSAN)
void tsan_created(void *m) { __tsan_mutex_create(m, __tsan_mutex_not_static); }
void tsan_destroyed(void *m) { __tsan_mutex_destroy(m, __tsan_mutex_not_static); }
void tsan_pre_lock(void *m, unsigned flags) { __tsan_mutex_pre_lock(m, flags); }
void tsan_post_lock(void *m, unsigned flags) { __tsan_mutex_post_lock(m, flags, 0); }
void tsan_pre_unlock(void *m) { __tsan_mutex_pre_unlock(m, 0); }
void tsan_post_unlock(void *m) { __tsan_mutex_post_unlock(m, 0); }
/* Around work a lock operation does for others (waking threads): its
 * memory accesses are then seen as any others are. */
void tsan_pre_divert(void *m) { __tsan_mutex_pre_divert(m, 0); }
void tsan_post_divert(void *m) { __tsan_mutex_post_divert(m, 0); }
constexpr unsigned kTsanTry = __tsan_mutex_try_lock;
constexpr unsigned kTsanTryFailed = __tsan_mutex_try_lock | __tsan_mutex_try_lock_failed;
#else
void tsan_created(void *) {}
void tsan_destroyed(void *) {}
void tsan_pre_lock(void *, unsigned) {}
void tsan_post_lock(void *, unsigned) {}
void tsan_pre_unlock(void *) {}
void tsan_post_unlock(void *) {}
void tsan_pre_divert(void *) {}
void tsan_post_divert(void *) {}
constexpr unsigned kTsanTry = 0;
constexpr unsigned kTsanTryFailed = 0;
#endif

dce_pthread_mutexattr_rec *default_mutexattr = nullptr;
dce_pthread_condattr_rec *default_condattr = nullptr;
/* Attribute records live until the process ends (deleting one only clears
 * its valid bit), so a stale handle reads as invalid rather than freed. */
std::vector<void *> *attribute_records = new std::vector<void *>();
std::mutex attribute_lock;

template <typename Rec>
Rec *new_attribute() {
  auto *rec = new (std::nothrow) Rec{1};
  if (rec) {
    std::lock_guard<std::mutex> hold(attribute_lock);
    attribute_records->push_back(rec);
  }
  return rec;
}

bool mutex_valid(dce_pthread_mutex_t *m) { return m && *m && ((*m)->flags & 1); }
bool cond_valid(dce_pthread_cond_t *c) { return c && *c && ((*c)->flags & 1); }

DceLink *as_link(dce_pthread_block *b) { return &b->link; }
dce_pthread_block *as_block(DceLink *l) { return reinterpret_cast<dce_pthread_block *>(l); }

void queue_append(dce_pthread_cond_rec *c, dce_pthread_block *b) {
  DceLink *head = &c->queue;
  DceLink *l = as_link(b);
  l->prev = head->prev;
  l->next = head;
  head->prev->next = l;
  head->prev = l;
  c->queued.fetch_add(1, std::memory_order_relaxed);
}

/* Takes a block off the condition's queue (nothing when it is on none: a
 * block is only ever on the queue of the condition it waits on). */
void queue_unlink(dce_pthread_cond_rec *c, dce_pthread_block *b) {
  DceLink *l = as_link(b);
  if (l->next == l) return;
  l->prev->next = l->next;
  l->next->prev = l->prev;
  l->next = l->prev = l;
  c->queued.fetch_sub(1, std::memory_order_relaxed);
}

/* Whether a signal may find a waiter. One that reads none is as a signal
 * given before the waiter queued itself: a waiter queues itself before it
 * lets its mutex go, so a signaller holding that mutex (or having held it
 * since) sees it. */
bool may_have_waiters(dce_pthread_cond_rec *c) { return c->queued.load(std::memory_order_acquire) != 0; }

/* Takes the first live waiter off the queue and sets its event; ended ones
 * are dropped. The waiter whose event still needs its wake-up, or null
 * (none waits, or the wake-up is held back for the waiter's mutex).
 * Condition lock held: the caller wakes the waiter once it has let that
 * lock go, as the waiter takes it first thing. */
dce_pthread_block *signal_first(dce_pthread_cond_rec *c, bool *found) {
  *found = false;
  for (;;) {
    DceLink *first = c->queue.next;
    if (first == &c->queue) return nullptr;
    dce_pthread_block *b = as_block(first);
    dce_thd_lock(b);
    queue_unlink(c, b);
    if (b->flags & kThdEnded) {
      dce_thd_release_ended(b);
      dce_thd_unlock(b);
      continue;
    }
    *found = true;
    /* A signaller holding the mutex the waiter takes back wakes it as it
     * lets that mutex go: woken now, the waiter would only block on the
     * mutex and be woken a second time. */
    dce_pthread_mutex_rec *m = b->wait_mutex;
    if (m && pthread_equal(__atomic_load_n(&m->owner, __ATOMIC_RELAXED), pthread_self()) &&
        m->to_wake_count < std::size(m->to_wake)) {
      b->flags |= kThdWakeDeferred;
      m->to_wake[m->to_wake_count++] = b;
      dce_thd_unlock(b);
      return nullptr;
    }
    dce_event_mark(&b->wake);
    dce_thd_unlock(b);
    return b;
  }
}

/* The common steps before a wait: queue the calling thread on the
 * condition, marked waiting. False when a signal kept for this wait was
 * taken instead: the wait returns at once, its mutex still held. */
bool enqueue_self(dce_pthread_cond_rec *c, dce_pthread_block *self, dce_pthread_mutex_rec *m) {
  pthread_mutex_lock(&c->lock);
  if (c->kept) {
    c->kept = false;
    pthread_mutex_unlock(&c->lock);
    return false;
  }
  dce_thd_lock(self);
  dce_thd_mark_waiting(self);
  self->wait_mutex = m;
  queue_append(c, self);
  dce_thd_unlock(self);
  pthread_mutex_unlock(&c->lock);
  return true;
}

/* The common steps after a wait: leave the queue; true when the wake-up was
 * a cancel. *signalled tells whether the wake event had been set. */
bool dequeue_self(dce_pthread_cond_rec *c, dce_pthread_block *self, bool *signalled) {
  pthread_mutex_lock(&c->lock);
  dce_thd_lock(self);
  bool was_set = dce_event_reset(&self->wake);
  /* A wake-up still held back for the mutex counts as a signal. */
  if (signalled) *signalled = was_set || (self->flags & kThdWakeDeferred);
  self->flags &= ~(kThdWaiting | kThdWakeDeferred);
  self->wait_mutex = nullptr;
  queue_unlink(c, self);
  bool cancel = self->wake_reason == kWakeCancel;
  if (cancel) self->wake_reason = kWakeNone;
  dce_thd_unlock(self);
  pthread_mutex_unlock(&c->lock);
  return cancel;
}

void act_or_die(dce_pthread_block *self, const char *what) {
  dce_thd_lock(self);
  bool pending = self->cancel_pending != 0;
  dce_thd_unlock(self);
  if (!pending) return;
  dce_thd_act_on_cancel(self);
  dce_thd_fatal(what);
}

unsigned32 raise_status_for(unsigned32 error) {
  return error == DCE_ENOMEM || error == DCE_EAGAIN ? exc_s_insfmem
         : error == DCE_EBUSY                       ? exc_s_in_use
                                                    : exc_s_badparam;
}

void raise_last_error() { exc_raise_status(raise_status_for(GetLastError())); }

}  // namespace

void dce_thd_sync_init() {
  default_mutexattr = new_attribute<dce_pthread_mutexattr_rec>();
  default_condattr = new_attribute<dce_pthread_condattr_rec>();
  if (!default_mutexattr || !default_condattr) _exit(1);
}

/* ---- Mutex attributes ---- */

int dce_pthread_mutexattr_create(dce_pthread_mutexattr_t *attr) {
  if (!attr) return dce_thd_fail(DCE_EINVAL);
  auto *rec = new_attribute<dce_pthread_mutexattr_rec>();
  if (!rec) return dce_thd_fail(DCE_ENOMEM);
  *attr = rec;
  return 0;
}

int dce_pthread_mutexattr_delete(dce_pthread_mutexattr_t *attr) {
  if (!attr || !*attr || *attr == default_mutexattr || !((*attr)->flags & 1)) return dce_thd_fail(DCE_EINVAL);
  (*attr)->flags &= ~1u;
  return 0;
}

/* ---- Mutexes ---- */

int dce_pthread_mutex_init(dce_pthread_mutex_t *mutex, dce_pthread_mutexattr_t attr) {
  dce_thd_ensure_init();
  if (!attr) attr = default_mutexattr;
  if (!mutex || !(attr->flags & 1)) return dce_thd_fail(DCE_EINVAL);
  auto *rec = static_cast<dce_pthread_mutex_rec *>(calloc(1, sizeof(dce_pthread_mutex_rec)));
  if (!rec) return dce_thd_fail(DCE_ENOMEM);
  rec->word.store(kDceMutexFree, std::memory_order_relaxed);
  rec->flags = 1;
  tsan_created(rec);
  *mutex = rec;
  return 0;
}

int dce_pthread_mutex_destroy(dce_pthread_mutex_t *mutex) {
  if (!mutex_valid(mutex)) return dce_thd_fail(DCE_EINVAL);
  dce_pthread_mutex_rec *rec = *mutex;
  tsan_destroyed(rec);
  rec->flags = 0;
  free(rec);
  /* A later use of the handle then fails with EINVAL instead of reaching
   * freed memory. */
  *mutex = nullptr;
  return 0;
}

namespace {
/* How many times a lock found held is tried again before the thread sleeps
 * on it (with a pause between tries: a few microseconds in all). */
constexpr int kLockSpins = 200;

long futex(std::atomic<uint32_t> *word, int op, uint32_t value) {
  return syscall(SYS_futex, reinterpret_cast<uint32_t *>(word), op, value, nullptr, nullptr, 0);
}

bool owned_by_caller(const dce_pthread_mutex_rec *rec) {
  return pthread_equal(__atomic_load_n(&rec->owner, __ATOMIC_RELAXED), pthread_self());
}

/* Takes the lock word of a mutex found held: tries again for a moment,
 * reading the word without writing it, so that threads waiting for the
 * mutex to be let go do not take its cache line from the holder with a
 * failed exchange at every try; then sleeps on the word, marked
 * contended. */
void take_contended(dce_pthread_mutex_rec *rec) {
  for (int i = 0; i < kLockSpins; i++) {
    __builtin_ia32_pause();
    uint32_t seen = rec->word.load(std::memory_order_relaxed);
    if (seen == kDceMutexFree &&
        rec->word.compare_exchange_weak(seen, kDceMutexHeld, std::memory_order_acquire, std::memory_order_relaxed))
      return;
  }
  while (rec->word.exchange(kDceMutexContended, std::memory_order_acquire) != kDceMutexFree) {
    // What the holder waits for may be a thread this one owes a wake-up.
    tsan_pre_divert(rec);
    dce_event_make_held_wakes();
    tsan_post_divert(rec);
    futex(&rec->word, FUTEX_WAIT_PRIVATE, kDceMutexContended);
  }
}

bool try_take(dce_pthread_mutex_rec *rec) {
  uint32_t free_word = kDceMutexFree;
  return rec->word.compare_exchange_strong(free_word, kDceMutexHeld, std::memory_order_acquire,
                                           std::memory_order_relaxed);
}

/* Records the calling thread as the owner of the mutex it just took. */
void held(dce_pthread_mutex_rec *rec) {
  rec->depth = 1;
  __atomic_store_n(&rec->owner, pthread_self(), __ATOMIC_RELAXED);
}

/* Wakes waiters signalled while their mutex was held, once it is free: by
 * the time one runs it can take the mutex at once. Control blocks are
 * recycled, never freed, so a block is still there to look at; one whose
 * thread left its wait meanwhile (a cancel, a time-out) is not woken again,
 * and one waiting anew on another mutex is left to that mutex's owner. */
void wake_held_back(dce_pthread_mutex_rec *rec, dce_pthread_block *const *blocks, unsigned32 n) {
  for (unsigned32 i = 0; i < n; i++) {
    dce_pthread_block *b = blocks[i];
    dce_thd_lock(b);
    bool wake = (b->flags & kThdWakeDeferred) && b->wait_mutex == rec;
    if (wake) {
      b->flags &= ~kThdWakeDeferred;
      dce_event_mark(&b->wake);
    }
    dce_thd_unlock(b);
    /* Woken after the block's lock is let go, which the waiter takes first
     * thing; a wake-up that finds the event already taken is harmless. */
    if (wake) dce_event_wake(&b->wake);
  }
}
}  // namespace

int dce_pthread_mutex_lock(dce_pthread_mutex_t *mutex) {
  if (!mutex_valid(mutex)) return dce_thd_fail(DCE_EINVAL);
  dce_pthread_mutex_rec *rec = *mutex;
  if (owned_by_caller(rec)) {
    rec->depth++;
    return 0;
  }
  /* The runtime's mutexes are held for a few instructions at a time but
   * taken by many threads at once (every call takes the global mutex
   * several times on both sides): a thread that finds one held tries
   * again for a moment before it sleeps, as sleeping costs it and the
   * holder a system call each and a context switch. */
  tsan_pre_lock(rec, 0);
  if (!try_take(rec)) take_contended(rec);
  held(rec);
  tsan_post_lock(rec, 0);
  return 0;
}

int dce_pthread_mutex_trylock(dce_pthread_mutex_t *mutex) {
  if (!mutex_valid(mutex)) return dce_thd_fail(DCE_EINVAL);
  dce_pthread_mutex_rec *rec = *mutex;
  if (owned_by_caller(rec)) {
    rec->depth++;
    return 1;
  }
  tsan_pre_lock(rec, kTsanTry);
  if (!try_take(rec)) {
    tsan_post_lock(rec, kTsanTryFailed);
    return 0;
  }
  held(rec);
  tsan_post_lock(rec, kTsanTry);
  return 1;
}

int dce_pthread_mutex_unlock(dce_pthread_mutex_t *mutex) {
  if (!mutex_valid(mutex)) return dce_thd_fail(DCE_EINVAL);
  /* A non-owner's unlock does nothing. Only the owner ever stores itself
   * as the owner, and clears it before letting go. */
  dce_pthread_mutex_rec *rec = *mutex;
  if (!owned_by_caller(rec)) return 0;
  if (--rec->depth != 0) return 0;
  tsan_pre_unlock(rec);
  dce_pthread_block *to_wake[std::size(rec->to_wake)];
  unsigned32 n = rec->to_wake_count;
  std::copy_n(rec->to_wake, n, to_wake);
  rec->to_wake_count = 0;
  __atomic_store_n(&rec->owner, pthread_t{}, __ATOMIC_RELAXED);
  /* The word may be woken on after the mutex went to another thread, or
   * was destroyed: a wake-up of a futex word nobody sleeps on does
   * nothing. */
  const bool contended = rec->word.exchange(kDceMutexFree, std::memory_order_release) == kDceMutexContended;
  tsan_post_unlock(rec);
  if (contended) futex(&rec->word, FUTEX_WAKE_PRIVATE, 1);
  if (n) wake_held_back(rec, to_wake, n);
  return 0;
}

/* ---- Condition attributes ---- */

int dce_pthread_condattr_create(dce_pthread_condattr_t *attr) {
  if (!attr) return dce_thd_fail(DCE_EINVAL);
  auto *rec = new_attribute<dce_pthread_condattr_rec>();
  if (!rec) return dce_thd_fail(DCE_ENOMEM);
  *attr = rec;
  return 0;
}

int dce_pthread_condattr_delete(dce_pthread_condattr_t *attr) {
  if (!attr || !*attr || *attr == default_condattr || !((*attr)->flags & 1)) return dce_thd_fail(DCE_EINVAL);
  (*attr)->flags &= ~1u;
  *attr = nullptr;
  return 0;
}

/* ---- Conditions ---- */

int dce_pthread_cond_init(dce_pthread_cond_t *cond, dce_pthread_condattr_t attr) {
  dce_thd_ensure_init();
  if (!attr) attr = default_condattr;
  if (!cond || !(attr->flags & 1)) return dce_thd_fail(DCE_EINVAL);
  auto *rec = static_cast<dce_pthread_cond_rec *>(calloc(1, sizeof(dce_pthread_cond_rec)));
  if (!rec) return dce_thd_fail(DCE_ENOMEM);
  pthread_mutex_init(&rec->lock, nullptr);
  pthread_mutex_lock(&rec->lock);
  rec->queue.next = rec->queue.prev = &rec->queue;
  rec->flags = 1;
  pthread_mutex_unlock(&rec->lock);
  *cond = rec;
  return 0;
}

int dce_pthread_cond_destroy(dce_pthread_cond_t *cond) {
  if (!cond_valid(cond)) return dce_thd_fail(DCE_EINVAL);
  dce_pthread_cond_rec *rec = *cond;
  pthread_mutex_lock(&rec->lock);
  if (rec->queue.next != &rec->queue) {
    pthread_mutex_unlock(&rec->lock);
    return dce_thd_fail(DCE_EBUSY);
  }
  rec->flags = 0;
  pthread_mutex_unlock(&rec->lock);
  pthread_mutex_destroy(&rec->lock);
  free(rec);
  *cond = nullptr;
  return 0;
}

namespace {
/* The calling thread's routine to run before its next condition wait. */
thread_local void (*wait_hook)(void) = nullptr;

void run_wait_hook() {
  if (void (*hook)(void) = wait_hook) {
    wait_hook = nullptr;
    hook();
  }
}
}  // namespace

void dce_pthread_set_wait_hook_np(void (*hook)(void)) { wait_hook = hook; }

void dce_pthread_hold_wakes_np(void) {
  dce_event_hold_wakes();
}

void dce_pthread_release_wakes_np(void) {
  dce_event_release_wakes();
}

int dce_pthread_cond_wait(dce_pthread_cond_t *cond, dce_pthread_mutex_t *mutex) {
  if (!cond_valid(cond) || !mutex_valid(mutex)) return dce_thd_fail(DCE_EINVAL);
  run_wait_hook();
  dce_pthread_block *self = dce_thd_self();
  dce_pthread_cond_rec *c = *cond;
  if (!enqueue_self(c, self, *mutex)) return 0;
  dce_pthread_mutex_unlock(mutex);
  /* Without a time limit every return is a wake-up, so the bookkeeping
   * after it need not know whether the event had been set. */
  dce_event_wait(&self->wake, kDceInfinite);
  dce_pthread_mutex_lock(mutex);
  if (dequeue_self(c, self, nullptr)) act_or_die(self, "pthread_cond_wait()");
  return 0;
}

namespace {
/* A condition wait whose sleep is wait(event): 0 when signalled, -1 with
 * EAGAIN when it timed out. */
template <typename Wait>
int timed_wait(dce_pthread_cond_t *cond, dce_pthread_mutex_t *mutex, Wait wait) {
  dce_pthread_block *self = dce_thd_self();
  dce_pthread_cond_rec *c = *cond;
  if (!enqueue_self(c, self, *mutex)) return 0;
  dce_pthread_mutex_unlock(mutex);
  unsigned32 result = wait(&self->wake);
  if (result == kDceWaitObject0) dce_event_set(&self->wake);
  bool signalled = false;
  bool cancel = dequeue_self(c, self, &signalled);
  dce_pthread_mutex_lock(mutex);
  if (cancel) {
    act_or_die(self, "pthread_cond_timedwait()");
    return 0;
  }
  /* A signal that arrived as the wait timed out still counts as a wake-up. */
  if (!signalled) return dce_thd_fail(DCE_EAGAIN);
  return 0;
}
}  // namespace

int dce_pthread_cond_timedwait(dce_pthread_cond_t *cond, dce_pthread_mutex_t *mutex,
                               const dce_timespec_t *abstime) {
  if (!cond_valid(cond) || !mutex_valid(mutex) || !abstime) return dce_thd_fail(DCE_EINVAL);
  run_wait_hook();
  /* Wait until the deadline itself, also when it falls later in the current
   * second. */
  const int64_t deadline = static_cast<int64_t>(abstime->tv_sec) * 1000 + abstime->tv_nsec / 1000000;
  return timed_wait(cond, mutex,
                    [deadline](DceEvent *wake) { return dce_event_wait_until(wake, deadline); });
}

int dce_pthread_cond_timedwait_real_np(dce_pthread_cond_t *cond, dce_pthread_mutex_t *mutex, unsigned32 timeout_us) {
  if (!cond_valid(cond) || !mutex_valid(mutex)) return dce_thd_fail(DCE_EINVAL);
  return timed_wait(cond, mutex,
                    [timeout_us](DceEvent *wake) { return dce_event_wait_real_us(wake, timeout_us); });
}

/* Control blocks are recycled, never freed: a wake-up given after the
 * condition lock is let go reaches a block that is still there, at worst
 * waking its next owner, whose wait looks at its event again. */
int dce_pthread_cond_signal(dce_pthread_cond_t *cond) {
  if (!cond_valid(cond)) return dce_thd_fail(DCE_EINVAL);
  dce_pthread_cond_rec *c = *cond;
  if (!may_have_waiters(c)) return 0;
  bool found;
  pthread_mutex_lock(&c->lock);
  dce_pthread_block *b = signal_first(c, &found);
  pthread_mutex_unlock(&c->lock);
  if (b) dce_event_wake(&b->wake);
  return 0;
}

int dce_pthread_cond_signal_kept_np(dce_pthread_cond_t *cond) {
  if (!cond_valid(cond)) return dce_thd_fail(DCE_EINVAL);
  dce_pthread_cond_rec *c = *cond;
  bool found;
  pthread_mutex_lock(&c->lock);
  dce_pthread_block *b = signal_first(c, &found);
  if (!found) c->kept = true;
  pthread_mutex_unlock(&c->lock);
  if (b) dce_event_wake(&b->wake);
  return 0;
}

int dce_pthread_cond_forget_kept_np(dce_pthread_cond_t *cond) {
  if (!cond_valid(cond)) return dce_thd_fail(DCE_EINVAL);
  dce_pthread_cond_rec *c = *cond;
  pthread_mutex_lock(&c->lock);
  c->kept = false;
  pthread_mutex_unlock(&c->lock);
  return 0;
}

int dce_pthread_cond_broadcast(dce_pthread_cond_t *cond) {
  if (!cond_valid(cond)) return dce_thd_fail(DCE_EINVAL);
  dce_pthread_cond_rec *c = *cond;
  if (!may_have_waiters(c)) return 0;
  /* The wake-ups go out once the lock is let go, a batch at a time; a
   * longer queue has its earlier batches woken under the lock. */
  dce_pthread_block *batch[16];
  unsigned n = 0;
  bool found = true;
  pthread_mutex_lock(&c->lock);
  while (found) {
    dce_pthread_block *b = signal_first(c, &found);
    if (!b) continue;
    if (n == std::size(batch)) {
      for (dce_pthread_block *w : batch) dce_event_wake(&w->wake);
      n = 0;
    }
    batch[n++] = b;
  }
  pthread_mutex_unlock(&c->lock);
  for (unsigned i = 0; i < n; i++) dce_event_wake(&batch[i]->wake);
  return 0;
}

/* ---- Raising forms ---- */

void dce_pthread_mutexattr_create_exc(dce_pthread_mutexattr_t *attr) {
  if (dce_pthread_mutexattr_create(attr) != 0) raise_last_error();
}
void dce_pthread_mutexattr_delete_exc(dce_pthread_mutexattr_t *attr) {
  if (dce_pthread_mutexattr_delete(attr) != 0) raise_last_error();
}
void dce_pthread_mutex_init_exc(dce_pthread_mutex_t *mutex, dce_pthread_mutexattr_t attr) {
  if (dce_pthread_mutex_init(mutex, attr) != 0) raise_last_error();
}
void dce_pthread_mutex_destroy_exc(dce_pthread_mutex_t *mutex) {
  if (dce_pthread_mutex_destroy(mutex) != 0) raise_last_error();
}
void dce_pthread_mutex_lock_exc(dce_pthread_mutex_t *mutex) {
  if (dce_pthread_mutex_lock(mutex) != 0) raise_last_error();
}
int dce_pthread_mutex_trylock_exc(dce_pthread_mutex_t *mutex) {
  int rc = dce_pthread_mutex_trylock(mutex);
  if (rc < 0) raise_last_error();
  return rc;
}
void dce_pthread_mutex_unlock_exc(dce_pthread_mutex_t *mutex) {
  if (dce_pthread_mutex_unlock(mutex) != 0) raise_last_error();
}
void dce_pthread_condattr_create_exc(dce_pthread_condattr_t *attr) {
  if (dce_pthread_condattr_create(attr) != 0) raise_last_error();
}
void dce_pthread_condattr_delete_exc(dce_pthread_condattr_t *attr) {
  if (dce_pthread_condattr_delete(attr) != 0) raise_last_error();
}
void dce_pthread_cond_init_exc(dce_pthread_cond_t *cond, dce_pthread_condattr_t attr) {
  if (dce_pthread_cond_init(cond, attr) != 0) raise_last_error();
}
void dce_pthread_cond_destroy_exc(dce_pthread_cond_t *cond) {
  if (dce_pthread_cond_destroy(cond) != 0) raise_last_error();
}
void dce_pthread_cond_wait_exc(dce_pthread_cond_t *cond, dce_pthread_mutex_t *mutex) {
  if (dce_pthread_cond_wait(cond, mutex) != 0) raise_last_error();
}
int dce_pthread_cond_timedwait_exc(dce_pthread_cond_t *cond, dce_pthread_mutex_t *mutex,
                                   const dce_timespec_t *abstime) {
  int rc = dce_pthread_cond_timedwait(cond, mutex, abstime);
  if (rc != 0 && GetLastError() == DCE_EINVAL) raise_last_error();
  return rc;
}
void dce_pthread_cond_signal_exc(dce_pthread_cond_t *cond) {
  if (dce_pthread_cond_signal(cond) != 0) raise_last_error();
}
void dce_pthread_cond_broadcast_exc(dce_pthread_cond_t *cond) {
  if (dce_pthread_cond_broadcast(cond) != 0) raise_last_error();
}
