/* The listener thread: one thread per process waits on every socket of the
 * listener table and hands each readable one to its protocol's
 * select-dispatch slot, with the descriptor's private data and active flag.
 *
 * It waits in one epoll set holding the in-use descriptors plus a wake-up
 * eventfd that never counts against the 64 sockets; its private copy of
 * the descriptors says what each readable socket is. Activation and
 * deactivation set a reload-requested flag and signal the wake-up: the
 * wait returns, the listener reads the flag, reloads its copy from the
 * table and brings the set's registrations in line with it. No cancel is
 * ever posted to it: one taken inside a protocol's select-dispatch routine
 * would unwind through the protocol's state with its locks held. (Closing
 * a socket another thread waits on does not wake it on Linux, and its
 * number could be reused at once, so nothing is closed to wake the
 * listener.) cancel_rpc_thread stops the thread through a flag and the
 * same wake-up, and joins it. Should no epoll set be had, the listener
 * polls its copy instead, and no caller can claim a socket.
 *
 * Only the listener thread reads its private copy; the listener mutex is
 * held while it reloads, never while it waits or dispatches.
 *
 * A socket with a reader claim may be read by a caller instead: a client
 * waiting for its answer reads its own socket while it holds the claim,
 * which saves the hand-off from this thread to it. Taking the claim takes
 * the socket out of the set's interest and releasing it puts it back, so
 * the claim holder's datagrams never wake the listener, and one still
 * unread at the release wakes it at once (the set is level-triggered).
 * Each change of interest is made under the claim word's changing bit,
 * together with the change of claim it follows, so that a claim right
 * after a release, or a reload registering the socket, cannot leave the
 * interest out of step with the claim. The listener never reads a claimed
 * socket.
 *
 * The listener is a role more than a thread: around each select-dispatch
 * it offers the role to the call threads (rpc__cthread_offer_role). When
 * the dispatch hands a new call to an idle call thread, that thread takes
 * the role instead and the call runs here, at once: the listener ends its
 * round without reading further (the new listener waits again and finds
 * what is left readable), lets go of the socket, and becomes a call
 * thread; the idle thread is woken only then, so the two never read the
 * listener's state at once (or, when that thread lingers after a call it
 * ran in place and the pool has no other call, it finds the role itself
 * within a millisecond, or is woken when the call ends: see comcthd.cpp).
 * Listener.thread names the thread holding the role (rewritten at each
 * hand-off): stopping joins whichever thread holds it, and "is it the
 * listener" asks whether the calling thread runs the listener's loop. */
#include <errno.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>

#include "platform/winbase.h"
#include "rpc/comcthd.h"
#include "rpc/comnet.h"
#include "rpc/cominit.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcsts.h"
#include "rpc/win32/winsock.h"

namespace {

/* The epoll data of the wake-up (a socket's is its descriptor). */
constexpr uint64_t kWakeupData = ~uint64_t{0};

struct Listener {
  dce_pthread_t thread = nullptr;
  std::atomic<bool> started{false};
  std::atomic<bool> running{false};
  std::atomic<bool> reload_requested{false};
  /* The descriptors in use at the last reload; their poll entries (the
   * wake-up last) serve only while there is no epoll set. */
  rpc_listener_sock_t copy[RPC_C_SERVER_MAX_SOCKETS];
  unsigned32 count = 0;
  struct pollfd fds[RPC_C_SERVER_MAX_SOCKETS + 1];
  /* What the last wait found readable, by entry of the copy. */
  bool ready[RPC_C_SERVER_MAX_SOCKETS];
  std::atomic<int> wakeup{-1};
  /* The set the listener waits in, made once (-1 until then). */
  std::atomic<int> epoll{-1};
};
Listener &listener() {
  static Listener state;
  return state;
}

/* Set while the calling thread runs the listener's loop. */
thread_local bool on_listener = false;

int wakeup_fd() {
  Listener &l = listener();
  int fd = l.wakeup.load();
  if (fd >= 0) return fd;
  int made = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (made < 0) return -1;
  if (!l.wakeup.compare_exchange_strong(fd, made)) {
    close(made);
    return fd;
  }
  return made;
}

void wake() {
  int fd = wakeup_fd();
  if (fd < 0) return;
  uint64_t one = 1;
  ssize_t written = write(fd, &one, sizeof one);
  (void)written; /* a full counter already wakes the listener */
}

void drain_wakeup(int fd) {
  uint64_t value;
  ssize_t got = read(fd, &value, sizeof value);
  (void)got;
}

/* Makes the listener reload its set. */
void request_reload() {
  listener().reload_requested = true;
  wake();
}

/* The listener's epoll set with the wake-up in it, made on first use
 * (listener mutex held); -1 when either cannot be made. */
int epoll_set() {
  Listener &l = listener();
  int ep = l.epoll.load(std::memory_order_acquire);
  if (ep >= 0) return ep;
  const int wakeup = wakeup_fd();
  if (wakeup < 0) return -1;
  ep = epoll_create1(EPOLL_CLOEXEC);
  if (ep < 0) return -1;
  struct epoll_event ev = {};
  ev.events = EPOLLIN;
  ev.data.u64 = kWakeupData;
  if (epoll_ctl(ep, EPOLL_CTL_ADD, wakeup, &ev) != 0) {
    close(ep);
    return -1;
  }
  l.epoll.store(ep, std::memory_order_release);
  return ep;
}

/* Sets the socket's interest in the set: readable or nothing. A socket
 * not in the set (not yet registered, or already taken out) is left so:
 * the reload that registers it looks at its claim. */
void set_interest(int ep, rpc_socket_t desc, bool readable, int op = EPOLL_CTL_MOD) {
  struct epoll_event ev = {};
  ev.events = readable ? static_cast<uint32_t>(EPOLLIN) : 0u;
  ev.data.u64 = static_cast<uint64_t>(desc);
  if (epoll_ctl(ep, op, desc, &ev) != 0 && op == EPOLL_CTL_ADD && errno == EEXIST)
    epoll_ctl(ep, EPOLL_CTL_MOD, desc, &ev);
}

/* Takes the claim word's changing bit, setting and clearing the given
 * claim bits with it, once no other change is under way; false at once
 * when the bits under mask are not as wanted. */
bool begin_change(unsigned32 *claim, unsigned32 mask, unsigned32 want, unsigned32 set, unsigned32 clear) {
  unsigned32 v = __atomic_load_n(claim, __ATOMIC_ACQUIRE);
  for (;;) {
    if ((v & mask) != want) return false;
    if (v & RPC_C_READER_CHANGING) {
      dce_pthread_yield();
      v = __atomic_load_n(claim, __ATOMIC_ACQUIRE);
      continue;
    }
    if (__atomic_compare_exchange_n(claim, &v, ((v | set) & ~clear) | RPC_C_READER_CHANGING, false,
                                    __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
      return true;
  }
}

void end_change(unsigned32 *claim) {
  __atomic_fetch_and(claim, ~RPC_C_READER_CHANGING, __ATOMIC_RELEASE);
}

/* Registers an entry of the table in the set, with the interest its
 * claim allows (listener mutex held). */
void register_desc(int ep, const rpc_listener_sock_t &s) {
  if (!s.reader_claim) {
    set_interest(ep, s.desc, true, EPOLL_CTL_ADD);
    return;
  }
  begin_change(s.reader_claim, 0, 0, 0, 0);
  const unsigned32 v = __atomic_load_n(s.reader_claim, __ATOMIC_ACQUIRE);
  set_interest(ep, s.desc, !(v & RPC_C_READER_CLAIMED), EPOLL_CTL_ADD);
  end_change(s.reader_claim);
}

bool in_table(rpc_listener_state_p_t state, rpc_socket_t desc) {
  for (unsigned32 i = 0; i < state->high_water; i++)
    if ((state->socks[i].flags & RPC_C_LSOCK_BUSY) && state->socks[i].desc == desc) return true;
  return false;
}

/* Rebuilds the private copy, the poll set and the epoll set's
 * registrations (listener mutex held). A socket that left the table is
 * taken out of the set before its claim word, which may be gone, is
 * looked at again; the others are registered afresh, for a number seen
 * before may now name another socket. */
void lthread_reload(rpc_listener_state_p_t state) {
  Listener &l = listener();
  const int ep = epoll_set();
  if (ep >= 0) {
    for (unsigned32 i = 0; i < l.count; i++)
      if (!in_table(state, l.copy[i].desc)) epoll_ctl(ep, EPOLL_CTL_DEL, l.copy[i].desc, nullptr);
  }
  l.count = 0;
  for (unsigned32 i = 0; i < state->high_water; i++) {
    const rpc_listener_sock_t &s = state->socks[i];
    if (!(s.flags & RPC_C_LSOCK_BUSY)) continue;
    l.copy[l.count] = s;
    l.fds[l.count] = {s.desc, POLLIN, 0};
    l.ready[l.count] = false; /* a reload inside a dispatch ends the round's findings */
    if (ep >= 0) register_desc(ep, s);
    l.count++;
  }
  l.fds[l.count] = {wakeup_fd(), POLLIN, 0};
  state->reload_pending &= ~RPC_C_LISTENER_RELOAD;
  RPC_COND_BROADCAST(state->cond);
}

/* Holds back the wake-ups of call threads given calls while it lives. */
class DeferredCallWakes {
 public:
  DeferredCallWakes() { rpc__cthread_defer_wakes(); }
  ~DeferredCallWakes() { rpc__cthread_wake_deferred(); }
  DeferredCallWakes(const DeferredCallWakes &) = delete;
  DeferredCallWakes &operator=(const DeferredCallWakes &) = delete;
};

/* Marks a readable socket as the listener's to read; false while a
 * caller holds its claim. */
bool begin_listener_read(unsigned32 *claim) {
  if (!claim) return true;
  unsigned32 v = __atomic_load_n(claim, __ATOMIC_ACQUIRE);
  for (;;) {
    if (v & RPC_C_READER_CLAIMED) return false;
    if (__atomic_compare_exchange_n(claim, &v, v | RPC_C_READER_LISTENER, false, __ATOMIC_ACQ_REL,
                                    __ATOMIC_ACQUIRE))
      return true;
  }
}

void end_listener_read(unsigned32 *claim) {
  if (claim) __atomic_fetch_and(claim, ~RPC_C_READER_LISTENER, __ATOMIC_RELEASE);
}

/* Waits until a socket of the copy is readable or the wake-up is
 * signalled, and marks the readable ones in l.ready; the number of them.
 * In the epoll set, else polling the copy (then, without a wake-up
 * descriptor, looking at the flags every tenth of a second). */
int wait_ready() {
  Listener &l = listener();
  for (unsigned32 i = 0; i < l.count; i++) l.ready[i] = false;
  const int ep = l.epoll.load(std::memory_order_acquire);
  int found = 0;
  int wsa_errno = 0;
  rpc__lock_trace(854);
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(lthread_loop) about to do select\n"));
  if (ep >= 0) {
    struct epoll_event events[RPC_C_SERVER_MAX_SOCKETS + 1];
    const int n = epoll_wait(ep, events, RPC_C_SERVER_MAX_SOCKETS + 1, -1);
    if (n < 0) wsa_errno = rpc__socket_error_of_errno(errno);
    for (int k = 0; k < n; k++) {
      if (events[k].data.u64 == kWakeupData) {
        drain_wakeup(l.wakeup.load());
        continue;
      }
      for (unsigned32 i = 0; i < l.count; i++) {
        if (static_cast<uint64_t>(l.copy[i].desc) != events[k].data.u64) continue;
        l.ready[i] = true;
        found++;
        break;
      }
    }
    found = n < 0 ? n : found;
  } else {
    const nfds_t nfds = l.count + 1;
    for (nfds_t i = 0; i < nfds; i++) l.fds[i].revents = 0;
    const int n = poll(l.fds, nfds, l.fds[l.count].fd >= 0 ? -1 : 100);
    if (n < 0) wsa_errno = rpc__socket_error_of_errno(errno);
    if (l.fds[l.count].fd >= 0 && (l.fds[l.count].revents & POLLIN)) drain_wakeup(l.fds[l.count].fd);
    for (unsigned32 i = 0; i < l.count; i++) {
      l.ready[i] = (l.fds[i].revents & (POLLIN | POLLERR | POLLHUP)) != 0;
      if (l.ready[i]) found++;
    }
    found = n < 0 ? n : found;
  }
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(lthread_loop) back from select\n"));
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                 ("(lthread_loop) select n_found: %d, WSAerrno=%d\n", found, wsa_errno));
  rpc__lock_trace(855);
  if (found < 0) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(lthread_loop) select failed: %d, WSAerrno=%d\n", found, wsa_errno));
    found = 0;
  }
  return found;
}

void listen_on(pointer_t arg);

/* How the listener's loop ended. */
enum class LoopEnd { stop_or_reload, handed_on };

/* Waits and dispatches until the listener is stopped or asked to reload,
 * or its role was handed on with a call it dispatched. */
LoopEnd lthread_loop(rpc_listener_state_p_t state) {
  Listener &l = listener();
  const rpc_cthread_role_t role = {listen_on, state, &l.thread};
  for (;;) {
    const int n_found = wait_ready();
    if (!l.running || l.reload_requested.exchange(false)) return LoopEnd::stop_or_reload;
    int handled = 0;
    bool left_to_claim = false;
    for (unsigned32 i = 0; i < l.count && handled < n_found; i++) {
      const rpc_listener_sock_t &s = l.copy[i];
      RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(lthread) About to dispatch: desc %d\n", s.desc));
      if (!(s.flags & RPC_C_LSOCK_BUSY) || !l.ready[i]) continue;
      RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(lthread) lsock busy\n"));
      handled++;
      unsigned32 *claim = s.reader_claim;
      if (!begin_listener_read(claim)) {
        left_to_claim = true;
        continue;
      }
      unsigned32 status = rpc_s_ok;
      rpc__cthread_offer_role(&role);
      rpc__nlsn_select_dispatch(s.network_epv->network_select_dispatch, s.desc, s.priv_info,
                                (s.flags & RPC_C_LSOCK_ACTIVE) ? 1 : 0, &status);
      const bool handed = rpc__cthread_withdraw_offer();
      end_listener_read(claim);
      if (status != rpc_s_ok)
        RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                       ("(lthread) select dispatch failed: desc=%d *status=%d\n", s.desc, status));
      if (handed) return LoopEnd::handed_on;
    }
    /* A socket claimed just as the wait saw it readable is taken out of
     * the set a moment later (or is failing, which its reader finds):
     * the next wait must not spin on it meanwhile. */
    if (left_to_claim) dce_pthread_yield();
  }
}

/* The listener's role: reloads its set when asked, and runs its loop until
 * it is stopped or hands the role on. A thread taking the role over starts
 * with the set its last holder loaded. */
void run_listener(rpc_listener_state_p_t state, bool reload_first) {
  Listener &l = listener();
  /* Nothing is meant to cancel the listener; a stray cancel must not
   * unwind a protocol's select-dispatch routine either. */
  dce_pthread_setcancel(DCE_CANCEL_OFF);
  on_listener = true;
  while (l.running) {
    if (reload_first) {
      RPC_MUTEX_LOCK(state->mutex);
      lthread_reload(state);
      RPC_MUTEX_UNLOCK(state->mutex);
    }
    reload_first = true;
    if (lthread_loop(state) == LoopEnd::handed_on) break;
  }
  on_listener = false;
}

void listen_on(pointer_t arg) {
  run_listener(static_cast<rpc_listener_state_p_t>(arg), false);
}

dce_pthread_addr_t lthread(dce_pthread_addr_t arg) {
  run_listener(static_cast<rpc_listener_state_p_t>(arg), true);
  /* Handed on: this thread runs the call it read, then serves the pool. */
  rpc__cthread_run_handed();
  return nullptr;
}

}  // namespace

void rpc__nlsn_activate_desc(rpc_listener_state_p_t state, unsigned32 index, unsigned32 *status) {
  Listener &l = listener();
  state->socks[index].flags |= RPC_C_LSOCK_ACTIVE;
  *status = rpc_s_ok;
  /* Made before the socket can be claimed: a claim needs the set. */
  epoll_set();
  if (!l.started) {
    l.started = true;
    l.running = true;
    if (dce_pthread_create(&l.thread, rpc_g_default_pthread_attr, lthread, state) != 0) {
      l.started = false;
      l.running = false;
      *status = rpc_s_cthread_create_failed; /* the entry is given back */
      return;
    }
  } else {
    request_reload();
  }
  if (state->socks[index].reader_claim)
    __atomic_fetch_or(state->socks[index].reader_claim, RPC_C_READER_WATCHED, __ATOMIC_ACQ_REL);
}

void rpc__nlsn_deactivate_desc(rpc_listener_state_p_t state, unsigned32 index, unsigned32 *status) {
  Listener &l = listener();
  *status = rpc_s_ok;
  state->socks[index].flags &= ~RPC_C_LSOCK_ACTIVE;
  if (state->socks[index].reader_claim)
    __atomic_fetch_and(state->socks[index].reader_claim, ~RPC_C_READER_WATCHED, __ATOMIC_ACQ_REL);
  if (!l.started) return;
  if (on_listener) {
    lthread_reload(state);
    return;
  }
  state->reload_pending |= RPC_C_LISTENER_RELOAD;
  request_reload();
  while (state->reload_pending & RPC_C_LISTENER_RELOAD) RPC_COND_WAIT(state->cond, state->mutex);
}

boolean32 rpc__nlsn_claim_reader(unsigned32 *claim, rpc_socket_t desc) {
  const int ep = listener().epoll.load(std::memory_order_acquire);
  if (ep < 0) return false;
  const unsigned32 held = RPC_C_READER_WATCHED | RPC_C_READER_CLAIMED | RPC_C_READER_LISTENER;
  if (!begin_change(claim, held, RPC_C_READER_WATCHED, RPC_C_READER_CLAIMED, 0)) return false;
  set_interest(ep, desc, false);
  end_change(claim);
  return true;
}

void rpc__nlsn_release_reader(unsigned32 *claim, rpc_socket_t desc) {
  begin_change(claim, 0, 0, 0, RPC_C_READER_CLAIMED);
  set_interest(listener().epoll.load(std::memory_order_acquire), desc, true);
  end_change(claim);
}

void rpc__nlsn_select_dispatch(void (*dispatch)(rpc_socket_t, pointer_t, boolean32, unsigned32 *), rpc_socket_t desc,
                               pointer_t priv_info, boolean32 is_active, unsigned32 *status) {
  // Call threads given calls are woken once the routine has let go of the
  // calls' mutexes.
  const DeferredCallWakes wakes;
  dispatch(desc, priv_info, is_active, status);
}

void cancel_rpc_thread(void) {
  Listener &l = listener();
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(cancel_rpc_thread) entering\n"));
  if (l.started) {
    l.running = false;
    wake();
    /* The role may move between reading the holder and joining it: the
     * thread it left is a call thread then, detached, and the holder is
     * read again. A join under way keeps the role where it is. */
    for (;;) {
      dce_pthread_t holder = __atomic_load_n(&l.thread, __ATOMIC_ACQUIRE);
      if (dce_pthread_join(holder, nullptr) == 0 || GetLastError() != DCE_ESRCH) break;
      dce_pthread_yield();
    }
    dce_pthread_detach(&l.thread);
    l.started = false;
  }
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(cancel_rpc_thread) exiting\n"));
}
