/* Threads of the runtime's threads interface over POSIX threads: control
 * blocks and their free list, adoption, creation, exit, join, detach,
 * cancellation, delays, priorities, thread attributes, one-time
 * initialisation and thread-specific data keys. Mutexes and conditions are
 * in dce_pthread_sync.cpp, the exceptions a cancel raises in
 * exc_handling.cpp.
 *
 * Every field of a control block is read and written under the block's lock.
 * Lock order: a condition's lock before a block's lock; the free-list lock
 * may be taken while a block's lock is held, never the other way round.
 *
 * The system cannot interrupt another thread to raise an exception in it, so
 * a cancel takes effect at the target's next cancellation point (test,
 * delay, join, condition waits), whatever its asynchronous cancelability. */
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

#include "platform/winbase.h"
#include "rpc/dce_pthread_int.h"
#include "rpc/exc_handling.h"

namespace {

/* A thread's real stack never goes below this: the attributes' sizes (32768
 * for the runtime's own threads) are too small for C++ code and for the
 * sanitizer build. */
constexpr size_t kStackFloor = 1024 * 1024;

struct KeyEntry {
  unsigned32 flags; /* bit 0 valid */
  dce_pthread_destructor_t destructor;
};

/* Process-wide objects of the layer. */
struct Layer {
  pthread_mutex_t key_lock;
  KeyEntry keys[DCE_PTHREAD_KEYS_MAX];
  unsigned32 key_count;
  pthread_mutex_t free_lock;
  DceLink free_list; /* most recently freed at the tail */
  unsigned32 free_count;
  pthread_mutex_t once_lock;
  dce_pthread_attr_t default_attr;
  /* Every block and attribute ever made: they are never returned to the
   * system while the process runs. */
  std::vector<dce_pthread_block *> blocks;
  std::vector<dce_pthread_attr_rec *> attrs;
  std::mutex registry_lock;
};

Layer *layer = nullptr;
std::once_flag layer_once;

__attribute__((tls_model("initial-exec"))) thread_local dce_pthread_block *tls_self = nullptr;
__attribute__((tls_model("initial-exec"))) thread_local dce_pthread_addr_t *tls_values = nullptr;

void init_recursive(pthread_mutex_t *m) {
  pthread_mutexattr_t a;
  pthread_mutexattr_init(&a);
  pthread_mutexattr_settype(&a, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(m, &a);
  pthread_mutexattr_destroy(&a);
}

void link_self(DceLink *l) { l->next = l->prev = l; }

dce_pthread_attr_rec *new_attr() {
  auto *rec = new (std::nothrow) dce_pthread_attr_rec{1, DCE_STACK_DEFAULT, DCE_PRI_DEFAULT};
  if (rec) {
    std::lock_guard<std::mutex> hold(layer->registry_lock);
    layer->attrs.push_back(rec);
  }
  return rec;
}

bool attr_valid(dce_pthread_attr_t a) { return a && (a->flags & 1); }

/* Puts a block on the free list once. Block lock held. */
void free_list_put(dce_pthread_block *b) {
  if (b->flags & kThdOnFreeList) return;
  b->flags |= kThdOnFreeList;
  pthread_mutex_lock(&layer->free_lock);
  DceLink *head = &layer->free_list;
  b->link.prev = head->prev;
  b->link.next = head;
  head->prev->next = &b->link;
  head->prev = &b->link;
  layer->free_count++;
  pthread_mutex_unlock(&layer->free_lock);
}

/* Free-lists an ended, detached block nobody waits for or joins. Lock held. */
void recycle_if_done(dce_pthread_block *b) {
  if (b->exited && (b->flags & kThdDetached) && !(b->flags & kThdWaiting) && b->joiner_count == 0)
    free_list_put(b);
}

/* Takes a block: the most recently freed one, or a new one. Null with the
 * last error set when none can be had. */
dce_pthread_block *take_block() {
  dce_pthread_block *b = nullptr;
  pthread_mutex_lock(&layer->free_lock);
  DceLink *head = &layer->free_list;
  if (head->prev != head) {
    DceLink *l = head->prev;
    l->prev->next = head;
    head->prev = l->prev;
    layer->free_count--;
    b = reinterpret_cast<dce_pthread_block *>(l);
  }
  pthread_mutex_unlock(&layer->free_lock);
  if (!b) {
    b = new (std::nothrow) dce_pthread_block();
    void *alt = b ? mmap(nullptr, kDceAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                  : MAP_FAILED;
    if (!b || alt == MAP_FAILED) {
      delete b;
      printf("Run out of Heap Memory\n");
      dce_thd_fail(DCE_ENOMEM);
      return nullptr;
    }
    init_recursive(&b->lock);
    dce_event_init(&b->wake);
    b->cancel_fd = -1;
    b->altstack = alt;
    std::lock_guard<std::mutex> hold(layer->registry_lock);
    layer->blocks.push_back(b);
  }
  pthread_mutex_lock(&b->lock);
  dce_event_reset(&b->wake);
  link_self(&b->link);
  b->flags = kThdInUse;
  b->wake_reason = kWakeNone;
  b->async_cancel = 0;
  b->general_cancel = 1;
  b->cancel_pending = 0;
  b->joiner_count = 0;
  b->cleanup = nullptr;
  b->has_handle = false;
  b->exit_status = 0;
  b->exited = false;
  b->join_waiters.clear();
  b->altstack_installed = false;
  b->started = nullptr;
  b->stack_size = 0;
  pthread_mutex_unlock(&b->lock);
  return b;
}

unsigned32 system_thread_id() { return static_cast<unsigned32>(syscall(SYS_gettid)); }

/* Runs the key destructors of the calling thread and frees its values. */
void release_values() {
  dce_pthread_addr_t *values = tls_values;
  if (!values) return;
  pthread_mutex_lock(&layer->key_lock);
  for (unsigned32 k = 0; k < layer->key_count; k++) {
    if (layer->keys[k].destructor && values[k]) layer->keys[k].destructor(values[k]);
  }
  pthread_mutex_unlock(&layer->key_lock);
  tls_values = nullptr;
  free(values);
}

/* Marks the calling thread's block ended with a status and runs its cleanup
 * handlers, then releases its values (key destructors), wakes its joiners
 * and lets the block be recycled when nobody needs it any more. */
void end_thread(dce_pthread_block *b, unsigned32 status) {
  exc_thread_altstack_off(b);
  pthread_mutex_lock(&b->lock);
  b->flags |= kThdEnded;
  b->exit_status = status;
  while (DceCleanup *c = b->cleanup) {
    b->cleanup = c->next;
    c->routine(c->arg);
    delete c;
  }
  dce_thd_value_store(kKeyCleanup, nullptr);
  b->has_handle = false;
  pthread_mutex_unlock(&b->lock);
  release_values();
  pthread_mutex_lock(&b->lock);
  b->exited = true;
  for (dce_pthread_block *w : b->join_waiters) dce_event_set(&w->wake);
  recycle_if_done(b);
  pthread_mutex_unlock(&b->lock);
  tls_self = nullptr;
}

/* Ends an adopted thread that leaves without dce_pthread_exit, so its values
 * are released like those of a thread the layer created. The process's main
 * thread is left alone: it ends with the process. */
struct AdoptedExit {
  bool armed = false;
  ~AdoptedExit() {
    if (!armed || getpid() == static_cast<pid_t>(system_thread_id())) return;
    if (tls_self)
      end_thread(tls_self, 0);
    else
      release_values();
  }
};
thread_local AdoptedExit adopted_exit;

/* The calling thread's value block, allocated on first use; null when no
 * memory is left. */
dce_pthread_addr_t *value_block() {
  if (!tls_values) {
    tls_values = static_cast<dce_pthread_addr_t *>(calloc(DCE_PTHREAD_KEYS_MAX, sizeof(dce_pthread_addr_t)));
    if (tls_values && !tls_self) adopted_exit.armed = true;
  }
  return tls_values;
}

void adopt(dce_pthread_block *b) {
  tls_self = b;
  b->thread_id = system_thread_id();
  dce_thd_value_store(kKeyCleanup, &b->cleanup);
  dce_thd_value_store(kKeyExcTop, nullptr);
  exc_thread_altstack_on(b);
}

/* The calling thread's stack size as the system reports it; 0 when it
 * cannot tell. */
size_t own_stack_size() {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
  size_t size = 0;
  pthread_attr_getstacksize(&attr, &size);
  pthread_attr_destroy(&attr);
  return size;
}

void *start_wrapper(void *p) {
  auto *b = static_cast<dce_pthread_block *>(p);
  adopt(b);
  pthread_mutex_lock(&b->lock);
  b->stack_size = own_stack_size();
  pthread_mutex_unlock(&b->lock);
  sem_post(b->started);
  volatile unsigned32 result = 0;
  TRY
    result = static_cast<unsigned32>(reinterpret_cast<uintptr_t>(b->start(b->arg)));
  CATCH(exc_e_cancel)
    result = 0xFFFFFFFFu;
  ENDTRY
  dce_pthread_exit(result);
}

unsigned32 interval_ms(const dce_timespec_t *t) {
  int64_t ms = static_cast<int64_t>(t->tv_sec) * 1000 + t->tv_nsec / 1000000;
  /* A negative interval waits for nothing; a huge one stops short of the
   * infinite wait. */
  return static_cast<unsigned32>(std::clamp<int64_t>(ms, 0, kDceInfinite - 1));
}

void create_layer() {
  layer = new Layer();
  init_recursive(&layer->key_lock);
  for (KeyEntry &k : layer->keys) k = KeyEntry{0, nullptr};
  layer->key_count = 0;
  init_recursive(&layer->free_lock);
  init_recursive(&layer->once_lock);
  link_self(&layer->free_list);
  layer->free_count = 0;
  /* kKeyCleanup and kKeyExcTop, without destructors. */
  layer->keys[kKeyCleanup] = KeyEntry{1, nullptr};
  layer->keys[kKeyExcTop] = KeyEntry{1, nullptr};
  layer->key_count = 2;
  layer->default_attr = new_attr();
  if (!layer->default_attr) {
    fprintf(stderr, "Fatal Error: No Thread Local Storage!\n");
    _exit(1);
  }
  dce_thd_sync_init();
  exc_install_fault_handlers();
}

}  // namespace

/* ---- Helpers shared with the other modules of the layer ---- */

void dce_thd_ensure_init() { std::call_once(layer_once, create_layer); }

int dce_thd_fail(unsigned32 error) {
  SetLastError(error);
  return -1;
}

dce_pthread_block *dce_thd_self() {
  if (dce_pthread_block *b = tls_self) return b;
  dce_thd_ensure_init();
  dce_pthread_block *b = take_block();
  if (!b) _exit(1);
  b->attr = layer->default_attr;
  b->priority = layer->default_attr->priority;
  b->stack_size = own_stack_size();
  adopt(b);
  adopted_exit.armed = true;
  return b;
}

void dce_thd_lock(dce_pthread_block *b) { pthread_mutex_lock(&b->lock); }
void dce_thd_unlock(dce_pthread_block *b) { pthread_mutex_unlock(&b->lock); }

void dce_thd_mark_waiting(dce_pthread_block *b) {
  b->flags |= kThdWaiting;
  if (b->cancel_pending && b->general_cancel) {
    b->wake_reason = kWakeCancel;
    dce_event_set(&b->wake);
  }
}

void dce_thd_act_on_cancel(dce_pthread_block *self) {
  pthread_mutex_lock(&self->lock);
  if (self->general_cancel && self->cancel_pending) {
    self->cancel_pending = 0;
    pthread_mutex_unlock(&self->lock);
    exc_raise(&exc_e_cancel);
  }
  pthread_mutex_unlock(&self->lock);
}

void dce_thd_fatal(const char *what) {
  fprintf(stderr, "Fatal Error in %s\n", what);
  _exit(1);
}

void dce_thd_release_ended(dce_pthread_block *b) {
  b->flags &= ~kThdWaiting;
  recycle_if_done(b);
}

dce_pthread_addr_t dce_thd_value_peek(dce_pthread_key_t key) {
  dce_pthread_addr_t *values = tls_values;
  return values && key < DCE_PTHREAD_KEYS_MAX ? values[key] : nullptr;
}

void dce_thd_value_store(dce_pthread_key_t key, dce_pthread_addr_t value) {
  if (!value_block()) dce_thd_fatal("pthread_setspecific()");
  tls_values[key] = value;
}

/* ---- Layer ---- */

void dce_pthread_init(void) {
  dce_thd_ensure_init();
  dce_thd_self();
}

void dce_pthread_shutdown(void) {
  dce_pthread_block *b = tls_self;
  release_values();
  if (b) {
    pthread_mutex_lock(&b->lock);
    exc_thread_altstack_off(b);
    free_list_put(b);
    pthread_mutex_unlock(&b->lock);
  }
  tls_self = nullptr;
}

/* ---- Threads ---- */

dce_pthread_t dce_pthread_self(void) { return dce_thd_self(); }

int dce_pthread_create(dce_pthread_t *thread, dce_pthread_attr_t attr, dce_pthread_startroutine_t start,
                       dce_pthread_addr_t arg) {
  dce_thd_ensure_init();
  if (!attr) attr = layer->default_attr;
  if (!attr_valid(attr) || !thread) {
    printf("pthread_create: invalid attributes\n");
    return dce_thd_fail(DCE_EINVAL);
  }
  dce_pthread_block *b = take_block();
  if (!b) return -1;
  sem_t started;
  sem_init(&started, 0, 0);
  pthread_mutex_lock(&b->lock);
  *thread = b;
  b->start = start;
  b->arg = arg;
  b->attr = attr;
  b->priority = attr->priority;
  b->started = &started;
  pthread_attr_t sys;
  pthread_attr_init(&sys);
  pthread_attr_setdetachstate(&sys, PTHREAD_CREATE_DETACHED);
  pthread_attr_setstacksize(&sys, std::max<size_t>(attr->stacksize, kStackFloor));
  int rc = pthread_create(&b->handle, &sys, start_wrapper, b);
  pthread_attr_destroy(&sys);
  if (rc != 0) {
    b->flags |= kThdEnded | kThdDetached;
    free_list_put(b);
    pthread_mutex_unlock(&b->lock);
    sem_destroy(&started);
    *thread = nullptr;
    return dce_thd_fail(DCE_EAGAIN);
  }
  b->has_handle = true;
  pthread_mutex_unlock(&b->lock);
  while (sem_wait(&started) != 0 && errno == EINTR) {
  }
  sem_destroy(&started);
  return 0;
}

void dce_pthread_exit(unsigned32 status) {
  end_thread(dce_thd_self(), status);
  pthread_exit(nullptr);
}

int dce_pthread_join(dce_pthread_t thread, unsigned32 *status) {
  if (!thread) return dce_thd_fail(DCE_EINVAL);
  dce_pthread_block *self = dce_thd_self();
  if (thread == self) return dce_thd_fail(DCE_EDEADLK);
  pthread_mutex_lock(&thread->lock);
  if (thread->flags & kThdDetached) {
    pthread_mutex_unlock(&thread->lock);
    return dce_thd_fail(DCE_ESRCH);
  }
  thread->joiner_count++;
  pthread_mutex_unlock(&thread->lock);

  pthread_mutex_lock(&self->lock);
  dce_thd_mark_waiting(self);
  pthread_mutex_unlock(&self->lock);

  /* Join on the target's ended state: the target wakes its waiters when it
   * ends, so nothing depends on a system handle it may already have let go. */
  bool cancelled = false;
  pthread_mutex_lock(&thread->lock);
  thread->join_waiters.push_back(self);
  while (!thread->exited) {
    pthread_mutex_unlock(&thread->lock);
    dce_event_wait(&self->wake, kDceInfinite);
    pthread_mutex_lock(&self->lock);
    cancelled = self->wake_reason == kWakeCancel;
    if (cancelled) self->wake_reason = kWakeNone;
    pthread_mutex_unlock(&self->lock);
    pthread_mutex_lock(&thread->lock);
    if (cancelled && !thread->exited) break;
    cancelled = false;
  }
  auto &w = thread->join_waiters;
  w.erase(std::remove(w.begin(), w.end(), self), w.end());
  unsigned32 exit_status = thread->exit_status;
  pthread_mutex_unlock(&thread->lock);

  pthread_mutex_lock(&self->lock);
  self->flags &= ~kThdWaiting;
  pthread_mutex_unlock(&self->lock);
  dce_event_reset(&self->wake);

  pthread_mutex_lock(&thread->lock);
  thread->joiner_count--;
  recycle_if_done(thread);
  pthread_mutex_unlock(&thread->lock);
  if (cancelled) {
    dce_thd_act_on_cancel(self);
    dce_thd_fatal("pthread_join()");
  }
  if (status) *status = exit_status;
  return 0;
}

int dce_pthread_detach(dce_pthread_t *thread) {
  if (!thread || !*thread) return dce_thd_fail(DCE_EINVAL);
  dce_pthread_block *b = *thread;
  pthread_mutex_lock(&b->lock);
  if (b->flags & kThdDetached) {
    pthread_mutex_unlock(&b->lock);
    return dce_thd_fail(DCE_ESRCH);
  }
  b->flags |= kThdDetached;
  recycle_if_done(b);
  pthread_mutex_unlock(&b->lock);
  *thread = nullptr;
  return 0;
}

int dce_pthread_cancel(dce_pthread_t thread) {
  if (!thread) return dce_thd_fail(DCE_EINVAL);
  bool self = thread == tls_self;
  pthread_mutex_lock(&thread->lock);
  thread->cancel_pending = 1;
  if (thread->cancel_fd >= 0) {
    uint64_t one = 1;
    ssize_t written = write(thread->cancel_fd, &one, sizeof one);
    (void)written;  // a full counter is still readable
  }
  bool deliver_now = false;
  if (thread->general_cancel) {
    if (thread->flags & kThdWaiting) {
      thread->wake_reason = kWakeCancel;
      dce_event_set(&thread->wake);
    } else if (thread->async_cancel && self) {
      thread->async_cancel = 0;
      deliver_now = true;
    }
  }
  pthread_mutex_unlock(&thread->lock);
  if (deliver_now) dce_thd_act_on_cancel(thread);
  return 0;
}

void dce_pthread_testcancel(void) { dce_thd_act_on_cancel(dce_thd_self()); }

int dce_pthread_wake_np(dce_pthread_t thread) {
  if (!thread) return dce_thd_fail(DCE_EINVAL);
  pthread_mutex_lock(&thread->lock);
  if (thread->cancel_fd >= 0) {
    uint64_t one = 1;
    ssize_t written = write(thread->cancel_fd, &one, sizeof one);
    (void)written;  // a full counter is still readable
  }
  pthread_mutex_unlock(&thread->lock);
  return 0;
}

int dce_pthread_cancel_wakeup_fd(void) {
  dce_pthread_block *b = dce_thd_self();
  pthread_mutex_lock(&b->lock);
  if (b->cancel_fd < 0) {
    b->cancel_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // A cancel already pending must wake the first wait too.
    if (b->cancel_fd >= 0 && b->cancel_pending) {
      uint64_t one = 1;
      ssize_t written = write(b->cancel_fd, &one, sizeof one);
      (void)written;
    }
  }
  int fd = b->cancel_fd;
  pthread_mutex_unlock(&b->lock);
  return fd;
}

void dce_pthread_cancel_wakeup_drain(void) {
  dce_pthread_block *b = dce_thd_self();
  if (b->cancel_fd < 0) return;
  uint64_t count;
  ssize_t got = read(b->cancel_fd, &count, sizeof count);
  (void)got;  // nothing to read: already drained
}

int dce_pthread_setcancel(int state) {
  if (state != DCE_CANCEL_OFF && state != DCE_CANCEL_ON) return dce_thd_fail(DCE_EINVAL);
  dce_pthread_block *b = dce_thd_self();
  pthread_mutex_lock(&b->lock);
  int previous = static_cast<int>(b->general_cancel);
  b->general_cancel = static_cast<unsigned32>(state);
  pthread_mutex_unlock(&b->lock);
  return previous;
}

int dce_pthread_setasynccancel(int state) {
  if (state != DCE_CANCEL_OFF && state != DCE_CANCEL_ON) return dce_thd_fail(DCE_EINVAL);
  dce_pthread_block *b = dce_thd_self();
  pthread_mutex_lock(&b->lock);
  int previous = static_cast<int>(b->async_cancel);
  b->async_cancel = static_cast<unsigned32>(state);
  pthread_mutex_unlock(&b->lock);
  if (state == DCE_CANCEL_ON) dce_thd_act_on_cancel(b);
  return previous;
}

int dce_pthread_delay_np(dce_timespec_t *interval) {
  if (!interval) return dce_thd_fail(DCE_EINVAL);
  unsigned32 ms = interval_ms(interval);
  dce_pthread_block *self = dce_thd_self();
  dce_thd_act_on_cancel(self);
  pthread_mutex_lock(&self->lock);
  dce_thd_mark_waiting(self);
  pthread_mutex_unlock(&self->lock);
  unsigned32 result = dce_event_wait(&self->wake, ms);
  pthread_mutex_lock(&self->lock);
  self->flags &= ~kThdWaiting;
  dce_event_reset(&self->wake);
  bool cancelled = result == kDceWaitObject0 && self->wake_reason == kWakeCancel;
  if (cancelled) self->wake_reason = kWakeNone;
  pthread_mutex_unlock(&self->lock);
  if (cancelled) dce_thd_act_on_cancel(self);
  dce_thd_act_on_cancel(self);
  return 0;
}

void dce_pthread_yield(void) { sched_yield(); }

int dce_pthread_get_expiration_np(dce_timespec_t *interval, dce_timespec_t *result) {
  if (!interval || !result) return dce_thd_fail(DCE_EINVAL);
  while (interval->tv_nsec >= 1000000000) {
    interval->tv_nsec -= 1000000000;
    interval->tv_sec++;
  }
  dce_timeb_t now;
  dce_ftime(&now);
  result->tv_sec = now.time + interval->tv_sec;
  result->tv_nsec = static_cast<signed32>(now.millitm) * 1000000 + interval->tv_nsec;
  if (result->tv_nsec >= 1000000000) {
    result->tv_nsec -= 1000000000;
    result->tv_sec++;
  }
  return 0;
}

long dce_pthread_getunique_np(dce_pthread_t *thread) {
  if (!thread || !*thread) return dce_thd_fail(DCE_EINVAL);
  pthread_mutex_lock(&(*thread)->lock);
  long id = (*thread)->thread_id;
  pthread_mutex_unlock(&(*thread)->lock);
  return id;
}

namespace {
/* Makes the block's pollable cancel wake-up say whether a cancel is
 * pending (block lock held). */
void sync_cancel_fd(dce_pthread_block *b) {
  if (b->cancel_fd < 0) return;
  uint64_t count = 1;
  if (b->cancel_pending) {
    ssize_t written = write(b->cancel_fd, &count, sizeof count);
    (void)written;  // a full counter is still readable
  } else {
    ssize_t got = read(b->cancel_fd, &count, sizeof count);
    (void)got;  // nothing to read: already drained
  }
}
}  // namespace

int dce_pthread_trade_places_np(dce_pthread_t other) {
  dce_pthread_block *self = dce_thd_self();
  if (!other || other == self) return dce_thd_fail(DCE_EINVAL);
  /* Blocks are locked in address order: no other path holds two. */
  dce_pthread_block *first = std::min(self, other);
  dce_pthread_block *second = std::max(self, other);
  pthread_mutex_lock(&first->lock);
  pthread_mutex_lock(&second->lock);
  int result = 0;
  if (self->joiner_count > 0) {
    result = dce_thd_fail(DCE_EBUSY);
  } else if (self->stack_size < other->stack_size) {
    result = dce_thd_fail(DCE_EAGAIN);
  } else {
    if (!(self->flags & kThdDetached) && (other->flags & kThdDetached)) {
      self->flags |= kThdDetached;
      other->flags &= ~kThdDetached;
    }
    /* Equal states stay as they are: no system call on the wake-ups. */
    if (self->cancel_pending != other->cancel_pending) {
      std::swap(self->cancel_pending, other->cancel_pending);
      sync_cancel_fd(self);
      sync_cancel_fd(other);
      if (other->cancel_pending && other->general_cancel && (other->flags & kThdWaiting)) {
        other->wake_reason = kWakeCancel;
        dce_event_set(&other->wake);
      }
    }
  }
  pthread_mutex_unlock(&second->lock);
  pthread_mutex_unlock(&first->lock);
  return result;
}

int dce_pthread_setprio(dce_pthread_t thread, int priority) {
  if (!thread || priority < DCE_PRI_MIN || priority > DCE_PRI_MAX) return dce_thd_fail(DCE_EINVAL);
  pthread_mutex_lock(&thread->lock);
  int previous = static_cast<int>(thread->priority);
  thread->priority = static_cast<unsigned32>(priority);
  pthread_mutex_unlock(&thread->lock);
  return previous;
}

int dce_pthread_getprio(dce_pthread_t thread) {
  if (!thread) return dce_thd_fail(DCE_EINVAL);
  pthread_mutex_lock(&thread->lock);
  int priority = static_cast<int>(thread->priority);
  pthread_mutex_unlock(&thread->lock);
  return priority;
}

void dce_pthread_cleanup_push(dce_pthread_cleanup_t routine, dce_pthread_addr_t arg) {
  dce_pthread_block *b = dce_thd_self();
  auto *c = new DceCleanup{nullptr, routine, arg};
  pthread_mutex_lock(&b->lock);
  c->next = b->cleanup;
  b->cleanup = c;
  pthread_mutex_unlock(&b->lock);
}

void dce_pthread_cleanup_pop(int execute) {
  dce_pthread_block *b = dce_thd_self();
  pthread_mutex_lock(&b->lock);
  DceCleanup *c = b->cleanup;
  if (c) b->cleanup = c->next;
  pthread_mutex_unlock(&b->lock);
  if (!c) return;
  if (execute) c->routine(c->arg);
  delete c;
}

/* ---- Thread attributes ---- */

int dce_pthread_attr_create(dce_pthread_attr_t *attr) {
  if (!attr) return dce_thd_fail(DCE_EINVAL);
  dce_thd_ensure_init();
  dce_pthread_attr_rec *rec = new_attr();
  if (!rec) return dce_thd_fail(DCE_ENOMEM);
  *attr = rec;
  return 0;
}

int dce_pthread_attr_delete(dce_pthread_attr_t *attr) {
  if (!attr || !attr_valid(*attr)) return dce_thd_fail(DCE_EINVAL);
  (*attr)->flags &= ~1u;
  return 0;
}

int dce_pthread_attr_setprio(dce_pthread_attr_t *attr, int priority) {
  if (!attr || !attr_valid(*attr) || priority < DCE_PRI_MIN || priority > DCE_PRI_MAX)
    return dce_thd_fail(DCE_EINVAL);
  (*attr)->priority = static_cast<unsigned32>(priority);
  return 0;
}

int dce_pthread_attr_getprio(dce_pthread_attr_t attr) {
  if (!attr) return dce_thd_fail(DCE_EINVAL);
  return static_cast<int>(attr->priority);
}

long dce_pthread_attr_setstacksize(dce_pthread_attr_t *attr, long size) {
  if (!attr || !attr_valid(*attr) || size < 0) return dce_thd_fail(DCE_EINVAL);
  unsigned long rounded = (static_cast<unsigned long>(size) + 4095) / 4096 * 4096;
  if (rounded > DCE_STACK_MAX) return dce_thd_fail(DCE_EINVAL);
  (*attr)->stacksize = static_cast<unsigned32>(rounded);
  return static_cast<long>(rounded);
}

long dce_pthread_attr_getstacksize(dce_pthread_attr_t attr) {
  if (!attr) return dce_thd_fail(DCE_EINVAL);
  return attr->stacksize;
}

/* ---- One-time initialisation ---- */

int dce_pthread_once(dce_pthread_once_t *once, dce_pthread_initroutine_t routine) {
  if (!once || !routine) return dce_thd_fail(DCE_EINVAL);
  /* A block whose routine has run is read without the lock: the once lock
   * is taken only while a routine may still have to run, so that a thread
   * holding other locks meets it only then. */
  if (__atomic_load_n(once, __ATOMIC_ACQUIRE) != 0) return 0;
  dce_thd_ensure_init();
  volatile int result = 0;
  pthread_mutex_lock(&layer->once_lock);
  if (*once == 0) {
    TRY
      routine();
    CATCH_ALL
      result = -1;
    ENDTRY
    __atomic_store_n(once, 1, __ATOMIC_RELEASE);
  }
  pthread_mutex_unlock(&layer->once_lock);
  return result == 0 ? 0 : dce_thd_fail(DCE_ENOSYS);
}

/* ---- Thread-specific data ---- */

int dce_pthread_keycreate(dce_pthread_key_t *key, dce_pthread_destructor_t destructor) {
  if (!key) return dce_thd_fail(DCE_EINVAL);
  dce_thd_ensure_init();
  pthread_mutex_lock(&layer->key_lock);
  if (layer->key_count >= DCE_PTHREAD_KEYS_MAX) {
    pthread_mutex_unlock(&layer->key_lock);
    return dce_thd_fail(DCE_ENOMEM);
  }
  unsigned32 k = layer->key_count++;
  layer->keys[k] = KeyEntry{1, destructor};
  pthread_mutex_unlock(&layer->key_lock);
  *key = k;
  return 0;
}

namespace {
bool key_valid(dce_pthread_key_t key) {
  if (!layer || key >= DCE_PTHREAD_KEYS_MAX) return false;
  pthread_mutex_lock(&layer->key_lock);
  bool valid = key < layer->key_count && (layer->keys[key].flags & 1);
  pthread_mutex_unlock(&layer->key_lock);
  return valid;
}
}  // namespace

int dce_pthread_setspecific(dce_pthread_key_t key, dce_pthread_addr_t value) {
  if (!layer) return dce_thd_fail(DCE_ENOMEM);
  if (!key_valid(key)) return dce_thd_fail(DCE_EINVAL);
  if (!value_block()) return dce_thd_fail(DCE_ENOMEM);
  tls_values[key] = value;
  return 0;
}

int dce_pthread_getspecific(dce_pthread_key_t key, dce_pthread_addr_t *value) {
  if (!layer || !value || !key_valid(key)) return dce_thd_fail(DCE_EINVAL);
  *value = tls_values ? tls_values[key] : nullptr;
  return 0;
}

void dce_pthread_keycreate_exc(dce_pthread_key_t *key, dce_pthread_destructor_t destructor) {
  if (dce_pthread_keycreate(key, destructor) != 0)
    exc_raise_status(GetLastError() == DCE_ENOMEM ? exc_s_insfmem : exc_s_badparam);
}

void dce_pthread_setspecific_exc(dce_pthread_key_t key, dce_pthread_addr_t value) {
  if (dce_pthread_setspecific(key, value) != 0)
    exc_raise_status(GetLastError() == DCE_ENOMEM ? exc_s_insfmem : exc_s_badparam);
}

void dce_pthread_getspecific_exc(dce_pthread_key_t key, dce_pthread_addr_t *value) {
  if (dce_pthread_getspecific(key, value) != 0) exc_raise_status(exc_s_badparam);
}

/* ---- Unsupported ---- */

int dce_pthread_getscheduler(dce_pthread_t) { return dce_thd_fail(DCE_ENOSYS); }
int dce_pthread_setscheduler(dce_pthread_t, int, int) { return dce_thd_fail(DCE_ENOSYS); }
int dce_pthread_attr_getinheritsched(dce_pthread_attr_t) { return dce_thd_fail(DCE_ENOSYS); }
int dce_pthread_attr_setinheritsched(dce_pthread_attr_t *, int) { return dce_thd_fail(DCE_ENOSYS); }
int dce_pthread_attr_setsched(dce_pthread_attr_t *, int) { return dce_thd_fail(DCE_ENOSYS); }
int dce_pthread_attr_getsched(dce_pthread_attr_t) { return dce_thd_fail(DCE_ENOSYS); }
