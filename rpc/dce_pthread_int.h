/* Private to the threads layer and the exception layer: the thread control
 * block, the condition and mutex records, and the helpers the mutex,
 * condition and exception modules share with the thread module. Tests read
 * it to see a block's flags. */
#ifndef RPC_DCE_PTHREAD_INT_H
#define RPC_DCE_PTHREAD_INT_H

#include <pthread.h>
#include <semaphore.h>

#include <atomic>
#include <vector>

#include "rpc/dce_event.h"
#include "rpc/dce_pthread.h"

/* The first two words of a control block and of a condition record: a
 * condition's queue is circular through them; a block on no list points at
 * itself. */
struct DceLink {
  DceLink *next;
  DceLink *prev;
};

/* Size of a thread's alternate signal stack, kept with its block. */
constexpr size_t kDceAltStackSize = 64 * 1024;

/* Control-block flags. */
constexpr unsigned32 kThdInUse = 0x1;
constexpr unsigned32 kThdWaiting = 0x2;
constexpr unsigned32 kThdDetached = 0x4;
constexpr unsigned32 kThdEnded = 0x8;
constexpr unsigned32 kThdOnFreeList = 0x10;
/* Signalled while the signaller held the mutex the waiter takes back: the
 * wake-up waits until that mutex is let go. */
constexpr unsigned32 kThdWakeDeferred = 0x20;

/* Wake reasons. */
constexpr unsigned32 kWakeNone = 0;
constexpr unsigned32 kWakeCancel = 2;

/* The keys the layer creates for itself: the cleanup list, and the top of
 * the TRY-context stack. */
constexpr dce_pthread_key_t kKeyCleanup = 0;
constexpr dce_pthread_key_t kKeyExcTop = 1;

struct DceCleanup {
  DceCleanup *next;
  dce_pthread_cleanup_t routine;
  dce_pthread_addr_t arg;
};

struct dce_pthread_attr_rec {
  unsigned32 flags; /* bit 0 valid */
  unsigned32 stacksize;
  unsigned32 priority;
};

struct dce_pthread_block {
  DceLink link;
  unsigned32 thread_id;
  pthread_t handle; /* the system thread; meaningful while has_handle */
  bool has_handle;
  DceEvent wake; /* every wait of this thread waits on it */
  pthread_mutex_t lock; /* recursive: guards every field */
  unsigned32 wake_reason;
  dce_pthread_startroutine_t start;
  dce_pthread_addr_t arg;
  unsigned32 exit_status;
  unsigned32 flags;
  unsigned32 cancel_pending;
  unsigned32 general_cancel;
  unsigned32 async_cancel;
  dce_pthread_attr_t attr;
  unsigned32 joiner_count;
  unsigned32 priority;
  DceCleanup *cleanup;
  /* Set once the thread has ended and its key destructors have run: what
   * a join waits for. */
  bool exited;
  /* Threads blocked in dce_pthread_join on this one: woken when it ends. */
  std::vector<dce_pthread_block *> join_waiters;
  /* Alternate signal stack of the thread (kept with the block). */
  void *altstack;
  bool altstack_installed;
  /* Posted by a new thread once it has recorded its id. */
  sem_t *started;
  /* The pollable cancel wake-up (an eventfd), -1 until asked for. */
  int cancel_fd;
  /* The size of the thread's stack (0: not known yet). */
  size_t stack_size;
  /* The mutex a condition wait of the thread takes back (set while it is
   * queued on the condition). */
  struct dce_pthread_mutex_rec *wait_mutex;
};

/* What a mutex's lock word says. */
constexpr uint32_t kDceMutexFree = 0;
constexpr uint32_t kDceMutexHeld = 1;
/* Held, and a thread may sleep on the word: letting go wakes one. */
constexpr uint32_t kDceMutexContended = 2;

struct dce_pthread_mutex_rec {
  /* The lock word (a futex): recursive for its owner through depth, as a
   * Win32 mutex is. */
  std::atomic<uint32_t> word;
  unsigned32 flags; /* bit 0 valid */
  /* The owning thread (0 when free; read by any thread with relaxed atomic
   * loads) and how many times it holds the mutex (the owner's alone). */
  pthread_t owner;
  unsigned32 depth;
  /* Waiters its owner signalled: woken as the owner lets go, so that they
   * do not wake only to block on the mutex (the owner's alone). */
  dce_pthread_block *to_wake[4];
  unsigned32 to_wake_count;
};

struct dce_pthread_cond_rec {
  DceLink queue;        /* first and last waiter */
  pthread_mutex_t lock; /* guards the queue */
  unsigned32 flags;     /* bit 0 valid */
  /* How many blocks the queue holds: changed under the lock, read without
   * it by a signal that finds nobody to wake. */
  std::atomic<uint32_t> queued;
  /* A signal kept for the next wait (dce_pthread_cond_signal_kept_np),
   * under the lock. */
  bool kept;
};

struct dce_pthread_mutexattr_rec {
  unsigned32 flags;
};
struct dce_pthread_condattr_rec {
  unsigned32 flags;
};

/* The calling thread's block, adopting the thread when it has none. */
dce_pthread_block *dce_thd_self();
void dce_thd_lock(dce_pthread_block *b);
void dce_thd_unlock(dce_pthread_block *b);
/* Marks the thread waiting (block lock held by the caller). A cancel that is
 * pending while general cancelability is on is latched into the wake event,
 * so the wait that follows ends at once. */
void dce_thd_mark_waiting(dce_pthread_block *b);
/* Acts on a pending cancel of the calling thread: raises the cancel
 * exception when general cancelability is on. */
void dce_thd_act_on_cancel(dce_pthread_block *self);
/* "Fatal Error in %s" to standard error, then the process ends with 1. */
[[noreturn]] void dce_thd_fatal(const char *what);
/* End processing for a block found ended in a condition queue (lock held). */
void dce_thd_release_ended(dce_pthread_block *b);
/* Sets the calling thread's last-error value and returns -1. */
int dce_thd_fail(unsigned32 error);
/* Creates the layer's process-wide objects once. */
void dce_thd_ensure_init();
/* The calling thread's value of a key without checks or allocation: 0 when
 * the thread has no value block. Safe in a signal handler. */
dce_pthread_addr_t dce_thd_value_peek(dce_pthread_key_t key);
/* Stores a value of the calling thread, allocating its value block. */
void dce_thd_value_store(dce_pthread_key_t key, dce_pthread_addr_t value);

/* Set up by the mutex and condition module (default attributes) and the
 * exception module (fault handlers) when the layer starts. */
void dce_thd_sync_init();
void exc_install_fault_handlers();
/* Gives the calling thread its alternate signal stack when it has none. */
void exc_thread_altstack_on(dce_pthread_block *b);
void exc_thread_altstack_off(dce_pthread_block *b);

#endif
