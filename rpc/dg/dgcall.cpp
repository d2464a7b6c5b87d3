/* The common datagram call: set-up, states, waits and failures, local
 * cancels, the receive queue, and the stub's data path (copying its data
 * into fragments, pushing the last out, handing received fragments to
 * it).
 *
 * A client call waiting for its answer alone on its socket reads the
 * socket itself when it can claim it (no other thread reading it),
 * dispatching every datagram as the listener would, until something
 * signals the call: the answer then wakes no other thread on its way to
 * the caller. While several calls wait on a client socket, the socket
 * has a reader of its own, a thread that holds the claim as long as any
 * call waits: the listener then reads only the server's sockets, and the
 * answers and the requests are read side by side. */
#include "rpc/dg/dgcall.h"

#include <errno.h>
#include <poll.h>
#include <string.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <system_error>
#include <thread>

#include "rpc/comnet.h"
#include "rpc/dg/dgccall.h"
#include "rpc/dg/dgpool.h"
#include "rpc/exc_handling.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcsts.h"

rpc_dg_ccall_cancel_fn_t rpc_g_dg_ccall_local_cancel;
rpc_dg_call_test_fn_t rpc_g_dg_callback_waiting;
rpc_dg_ccall_cancel_fn_t rpc_g_dg_run_callback;
rpc_dg_call_test_fn_t rpc_g_dg_cbk_scall_local_cancel;
rpc_dg_peer_wait_fn_t rpc_g_dg_peer_wait_begin;
void (*rpc_g_dg_peer_wait_end)(rpc_dg_call_p_t call);
rpc_dg_call_test_fn_t rpc_g_dg_answer_room;
rpc_dg_call_test_fn_t rpc_g_dg_answer_rest;
void (*rpc_g_dg_peer_moved)(rpc_dg_call_p_t call, unsigned32 n, unsigned32 bytes);

namespace {

const char *const kStateNames[] = {"init", "xmit", "recv", "final", "idle", "orphan"};

uint8_t *const kPoison = reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(0xDEADDEADu));

/* The usable body of one fragment. */
unsigned32 body_room(rpc_dg_call_p_t call) {
  unsigned32 room = call->xq.snd_frag_size - RPC_C_DG_PKT_HDR_SIZE;
  if (call->key_info && call->auth_epv) {
    room -= call->auth_epv->overhead;
    /* Rounding up to the module's block must stay inside the fragment. */
    if (call->auth_epv->blksize > 1) room -= room % call->auth_epv->blksize;
  }
  return room;
}

/* How deep the calling thread is in stretches where it must not wait on
 * a send (rpc__dg_send_waits_forbid). */
thread_local unsigned32 send_waits_forbidden = 0;

bool send_may_wait() {
  return send_waits_forbidden == 0;
}

/* Queues the stub's full element and, with no fack request outstanding,
 * sends it. */
void queue_full_element(rpc_dg_call_p_t call) {
  rpc__dg_xmitq_append_pp(call);
  if (call->xq.freqs_out == 0) {
    call->xq.blast_size = 1;
    rpc__dg_call_xmit(call, send_may_wait());
  }
  unsigned16 frag = call->xq.tail ? static_cast<unsigned16>(call->xq.tail->fragnum) : 0;
  if (frag != 0 && frag % RPC_C_DG_CANCEL_CHECK_FRAGS == 0) rpc__dg_call_check_and_fwd(call);
}

/* An element without a release routine stays its sender's (the stubs hand
 * over their own arrays and inline buffers so): its bytes have been copied,
 * nothing is released. */
void release_iove(rpc_iovector_elt_t *iove) {
  if (!iove->buff_addr || !iove->buff_dealloc) return;
  iove->buff_dealloc(iove->buff_addr);
  iove->buff_dealloc = nullptr;
  iove->buff_addr = kPoison;
  iove->data_addr = kPoison;
}

/* The peer has answered before all of the data went out: the stub's data
 * from element `from` on is taken and released unsent, as if sent. */
void drop_unsent(rpc_iovector_p_t data, unsigned32 from) {
  for (unsigned32 i = from; data && i < data->num_elt; i++) release_iove(&data->elt[i]);
}

}  // namespace

rpc_clock_t rpc__dg_scaled_seconds(unsigned32 n) {
  return n * rpc__clock_step();
}

rpc_clock_t rpc__dg_request_lull(void) { return rpc__dg_scaled_seconds(RPC_C_DG_MAX_REXMIT_TIMEOUT); }

rpc_clock_t rpc__dg_call_clock(rpc_dg_call_p_t call) {
  return RPC_DG_CALL_IS_SERVER(call) ? rpc__clock_ran() : rpc__clock_stamp();
}

void rpc__dg_call_init(rpc_dg_call_p_t call) {
  rpc_clock_t now = rpc__clock_stamp();
  RPC_MUTEX_INIT(call->c.m);
  RPC_COND_INIT(call->cv);
  call->c.protocol_id = RPC_C_PROTOCOL_ID_NCADG;
  call->next = nullptr;
  call->state = rpc_e_dg_cs_init;
  call->status = rpc_s_ok;
  call->state_timestamp = now;
  rpc__dg_xmitq_init(&call->xq);
  rpc__dg_recvq_init(&call->rq);
  call->sock_ref = nullptr;
  call->key_info = nullptr;
  call->auth_epv = nullptr;
  call->addr = nullptr;
  call->last_rcv_timestamp = 0;
  call->start_time = now;
  call->pkt_chain = nullptr;
  call->refcnt = 0;
  call->stop_timer = 0;
  call->is_cbk = 0;
  call->has_pkt_reservation = 0;
  call->is_in_pkt_chain = 0;
  call->pkt_ref_owed = 0;
  call->reader_woken = 0;
  call->reader_wake = -1;
  call->waiting_on = nullptr;
  call->signalled = nullptr;
}

void rpc__dg_call_free(rpc_dg_call_p_t call) {
  unsigned32 st;
  if (call->addr) rpc__naf_addr_free(&call->addr, &st);
  rpc__dg_xmitq_free(&call->xq, call);
  if (call->xq.part_xqe) {
    rpc__dg_pkt_free_xqe(call->xq.part_xqe, call);
    call->xq.part_xqe = nullptr;
  }
  rpc__dg_recvq_free(&call->rq);
  if (call->sock_ref) rpc__dg_network_sock_release(&call->sock_ref);
  if (call->key_info) rpc__key_info_release(&call->key_info);
  call->key_info = reinterpret_cast<rpc_key_info_p_t>(static_cast<uintptr_t>(0xDEADDEADu));
  RPC_DG_CALL_UNLOCK(call);
  RPC_MUTEX_DELETE(call->c.m);
  RPC_COND_DELETE(call->cv);
  call->next = reinterpret_cast<rpc_dg_call_p_t>(static_cast<uintptr_t>(0xDEADDEADu));
}

void rpc__dg_call_reference(rpc_dg_call_p_t call) {
  if (call->refcnt >= 255) RPC_FATAL("(call)->refcnt < 255");
  call->refcnt++;
}

void rpc__dg_call_release(rpc_dg_call_p_t *callp) {
  rpc_dg_call_p_t call = *callp;
  *callp = nullptr;
  if (call->refcnt == 0) RPC_FATAL("(call)->refcnt > 0");
  if (--call->refcnt > 0) {
    RPC_DG_CALL_UNLOCK(call);
    return;
  }
  if (call->free_rtn)
    call->free_rtn(call);
  else
    rpc__dg_call_free(call);
}

const char *rpc__dg_call_state_name(unsigned32 state) {
  return state <= rpc_e_dg_cs_orphan ? kStateNames[state] : "unknown";
}

void rpc__dg_call_set_state(rpc_dg_call_p_t call, unsigned32 state) {
  if (call->state == state) return;
  RPC_DBG_PRINTF(rpc_es_dbg_dg_state, 2,
                 ("(RPC_DG_CALL_SET_STATE) call=%08x, old state=%u, new state=%u\n",
                  (unsigned)reinterpret_cast<uintptr_t>(call), (unsigned)call->state, (unsigned)state));
  call->state = state;
  call->state_timestamp = rpc__dg_call_clock(call);
}

namespace {

/* The call the calling thread reads its socket for. */
thread_local rpc_dg_call_p_t reading_for = nullptr;

}  // namespace

namespace {

/* The call is no longer counted among its socket's waiting calls. */
void stop_waiting(rpc_dg_call_p_t call) {
  if (!call->waiting_on) return;
  __atomic_fetch_sub(&call->waiting_on->waiting, 1, __ATOMIC_ACQ_REL);
  call->waiting_on = nullptr;
}

}  // namespace

void rpc__dg_call_signal(rpc_dg_call_p_t call) {
  if (call->signalled) call->signalled(call);
  RPC_COND_SIGNAL(call->cv);
  stop_waiting(call);
  if (call->reader_wake < 0 || call->reader_woken) return;
  __atomic_store_n(&call->reader_woken, 1, __ATOMIC_RELEASE);
  // The reader itself looks at the flag after each datagram.
  if (reading_for == call) return;
  uint64_t one = 1;
  ssize_t written = write(call->reader_wake, &one, sizeof one);
  (void)written; /* a full counter is still readable */
}

void rpc__dg_call_signal_failure(rpc_dg_call_p_t call, unsigned32 status) {
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                 ("(rpc__dg_call_signal_failure) %s st = 0x%x (orig st = 0x%x) [%s]\n",
                  RPC_DG_CALL_IS_SERVER(call) ? "SCALL" : "CCALL", status, call->status,
                  rpc__dg_act_seq_string(&call->xq.hdr)));
  if (call->status == rpc_s_ok) call->status = status;
  rpc__dg_call_signal(call);
}

void rpc__dg_call_local_cancel(rpc_dg_call_p_t call) {
  if (RPC_DG_CALL_IS_CLIENT(call) && rpc_g_dg_ccall_local_cancel) {
    RPC_DBG_PRINTF(rpc_es_dbg_cancel, 10,
                   ("(rpc__dg_call_local_cancel) ccall fwd [%s]\n", rpc__dg_act_seq_string(&call->xq.hdr)));
    rpc_g_dg_ccall_local_cancel(call);
    return;
  }
  /* A callback server call forwards the cancel through the call it calls
   * back from, when it can. */
  if (RPC_DG_CALL_IS_SERVER(call) && call->is_cbk && rpc_g_dg_cbk_scall_local_cancel &&
      rpc_g_dg_cbk_scall_local_cancel(call))
    return;
  RPC_DBG_PRINTF(rpc_es_dbg_cancel, 10,
                 ("(rpc__dg_call_local_cancel) %s failure [%s]\n", call->is_cbk ? "cbk_scall" : "scall",
                  rpc__dg_act_seq_string(&call->xq.hdr)));
  rpc__dg_call_signal_failure(call, rpc_s_call_cancelled);
}

void rpc__dg_call_check_and_fwd(rpc_dg_call_p_t call) {
  volatile bool cancelled = false;
  TRY
    dce_pthread_testcancel();
  CATCH_ALL
    cancelled = true;
  ENDTRY
  if (cancelled) {
    RPC_DBG_PRINTF(rpc_es_dbg_cancel, 10, ("(check_and_fwd) local cancel detected\n"));
    rpc__dg_call_local_cancel(call);
  }
}

namespace {

bool callback_waiting(rpc_dg_call_p_t call) {
  return rpc_g_dg_callback_waiting && rpc_g_dg_callback_waiting(call);
}

/* The thread's descriptor for signals to a call whose socket it reads;
 * -1 when none can be made. */
int reader_wake_fd() {
  struct WakeFd {
    int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ~WakeFd() {
      if (fd >= 0) close(fd);
    }
  };
  thread_local WakeFd wake;
  return wake.fd;
}

void drain(int fd) {
  uint64_t count;
  ssize_t got = read(fd, &count, sizeof count);
  (void)got; /* nothing to read: already drained */
}

/* The socket a waiting call may read itself: a client call's, on a client
 * socket in use. */
rpc_dg_sock_pool_elt_p_t readable_sock(rpc_dg_call_p_t call) {
  rpc_dg_sock_pool_elt_p_t sp = call->sock_ref;
  if (!RPC_DG_CALL_IS_CLIENT(call) || !sp ||
      (__atomic_load_n(&sp->flags, __ATOMIC_RELAXED) & (RPC_C_DG_SOCK_IS_SERVER | RPC_C_DG_SOCK_IS_DISABLED)))
    return nullptr;
  return sp;
}

/* ---- The client sockets' reader ----
 *
 * One thread, started the first time it is needed, reads a client socket
 * for the calls waiting on it while several wait: each answer it reads
 * wakes its own caller, as the listener's would, but the listener is left
 * to read the requests of the process's server. It is handed the socket
 * with its claim already taken, keeps the claim (the socket out of the
 * listener's interest) while any call waits unsignalled, and reads the
 * socket all the while, so that whatever arrives is dispatched at once.
 * One socket at a time: a second client socket stays with the listener
 * meanwhile. */

struct SocketReader {
  /* Eventfd (blocking) on which the idle reader sleeps; -1 when the thread
   * could not be started. */
  int wake = -1;
  /* Taken by whoever hands the reader a socket, given back by the reader
   * once it lets the socket go. */
  std::atomic<bool> busy{false};
  /* The socket handed, with a reference, until the reader takes it. */
  std::atomic<rpc_dg_sock_pool_elt_p_t> handed{nullptr};
};

/* How long the reader keeps a claim without a datagram when no call waits
 * any more (one that left without an answer, cancelled or timed out, is
 * not followed by one). */
constexpr int kReaderIdleMs = 100;

bool sock_usable(rpc_dg_sock_pool_elt_p_t sp) {
  return !(__atomic_load_n(&sp->flags, __ATOMIC_RELAXED) & RPC_C_DG_SOCK_IS_DISABLED);
}

unsigned32 calls_waiting(rpc_dg_sock_pool_elt_p_t sp) { return __atomic_load_n(&sp->waiting, __ATOMIC_ACQUIRE); }

/* Reads the claimed socket while calls wait on it, then lets the claim go
 * (taking it back should a call have started waiting meanwhile). */
void read_for_waiting_calls(rpc_dg_sock_pool_elt_p_t sp) {
  for (;;) {
    if (!calls_waiting(sp) || !sock_usable(sp)) {
      rpc__nlsn_release_reader(&sp->reader_claim, sp->sock);
      if (calls_waiting(sp) && sock_usable(sp) && rpc__nlsn_claim_reader(&sp->reader_claim, sp->sock)) continue;
      return;
    }
    struct pollfd p = {sp->sock, POLLIN, 0};
    int n = poll(&p, 1, kReaderIdleMs);
    if (n < 0 && errno != EINTR) break;
    if (n <= 0) continue;
    // The callers whose answers a read brings are woken once it is
    // dispatched.
    unsigned32 st = rpc_s_ok;
    dce_pthread_hold_wakes_np();
    rpc__nlsn_select_dispatch(rpc__dg_network_select_dispatch, sp->sock, sp, true, &st);
    dce_pthread_release_wakes_np();
    if (st != rpc_s_ok) break;
  }
  // The socket is failing: the listener has it back and finds out why.
  rpc__nlsn_release_reader(&sp->reader_claim, sp->sock);
}

void socket_reader_main(SocketReader *r) {
  /* Nothing cancels it; a cancel must not unwind a dispatch either. */
  dce_pthread_setcancel(DCE_CANCEL_OFF);
  rpc__dg_network_read_for_many();
  for (;;) {
    uint64_t count;
    if (read(r->wake, &count, sizeof count) < 0 && errno != EINTR) return;
    rpc_dg_sock_pool_elt_p_t sp = r->handed.exchange(nullptr, std::memory_order_acq_rel);
    if (!sp) continue;
    read_for_waiting_calls(sp);
    rpc__dg_network_sock_release(&sp);
    r->busy.store(false, std::memory_order_release);
  }
}

SocketReader &socket_reader() {
  static SocketReader *const reader = [] {
    auto *r = new SocketReader;
    r->wake = eventfd(0, EFD_CLOEXEC);
    if (r->wake < 0) return r;
    try {
      std::thread(socket_reader_main, r).detach();
    } catch (const std::system_error &) {
      close(r->wake);
      r->wake = -1;
    }
    return r;
  }();
  return *reader;
}

/* Hands the reader the client socket whose claim the caller holds (and a
 * reference to it, through its call); false when the reader is busy or
 * there is none, and the claim is still the caller's. */
bool hand_to_reader(rpc_dg_sock_pool_elt_p_t sp) {
  SocketReader &r = socket_reader();
  bool idle = false;
  if (r.wake < 0 || !r.busy.compare_exchange_strong(idle, true, std::memory_order_acq_rel)) return false;
  rpc__dg_network_sock_reference(sp);
  r.handed.store(sp, std::memory_order_release);
  uint64_t one = 1;
  ssize_t written = write(r.wake, &one, sizeof one);
  (void)written; /* a full counter is still readable */
  return true;
}

/* A call about to wait while others wait on its socket: the reader takes
 * the socket if nobody reads it yet. */
void engage_reader(rpc_dg_sock_pool_elt_p_t sp) {
  if (socket_reader().busy.load(std::memory_order_relaxed)) return;
  if (!rpc__nlsn_claim_reader(&sp->reader_claim, sp->sock)) return;
  if (!hand_to_reader(sp)) rpc__nlsn_release_reader(&sp->reader_claim, sp->sock);
}

/* Waits for a signal to the client call (its lock held) by reading the
 * call's socket itself, outside every lock, as its only reader: each
 * datagram goes through the listener's own dispatch. False when the socket
 * cannot be claimed or read (the caller waits on the condition instead
 * and the listener reads); a cancel raises as the condition wait would,
 * with the call locked again. */
bool read_own_socket(rpc_dg_call_p_t call, rpc_dg_sock_pool_elt_p_t sp) {
  // Without its descriptors the reader would miss signals or cancels.
  int wake_fd = reader_wake_fd();
  int cancel_fd = dce_pthread_cancel_wakeup_fd();
  if (wake_fd < 0 || cancel_fd < 0 || !rpc__nlsn_claim_reader(&sp->reader_claim, sp->sock)) return false;
  call->reader_woken = 0;
  call->reader_wake = wake_fd;
  reading_for = call;
  RPC_DG_CALL_UNLOCK(call);
  bool cancelled = false;
  bool failed = false;
  while (!__atomic_load_n(&call->reader_woken, __ATOMIC_ACQUIRE)) {
    struct pollfd p[3] = {{sp->sock, POLLIN, 0}, {wake_fd, POLLIN, 0}, {cancel_fd, POLLIN, 0}};
    int n = poll(p, 3, -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      failed = true;
      break;
    }
    if (p[1].revents) drain(wake_fd);
    if (p[2].revents) {
      dce_pthread_cancel_wakeup_drain();
      cancelled = true;
      break;
    }
    if (!p[0].revents) continue;
    // A cancel must not unwind the dispatch (it holds the protocol's
    // locks): as on the listener it waits, and its descriptor wakes the
    // next poll.
    unsigned32 st = rpc_s_ok;
    int cancel_state = dce_pthread_setcancel(DCE_CANCEL_OFF);
    rpc__nlsn_select_dispatch(rpc__dg_network_select_dispatch, sp->sock, sp, true, &st);
    dce_pthread_setcancel(cancel_state);
    if (st != rpc_s_ok) {
      failed = true;
      break;
    }
  }
  RPC_DG_CALL_LOCK(call);
  reading_for = nullptr;
  call->reader_wake = -1;
  // Calls that started waiting meanwhile keep a reader without the socket
  // passing through the listener.
  const unsigned32 others = calls_waiting(sp) - (call->waiting_on == sp ? 1 : 0);
  if (!(others && sock_usable(sp) && hand_to_reader(sp))) rpc__nlsn_release_reader(&sp->reader_claim, sp->sock);
  if (cancelled) dce_pthread_testcancel();
  return !failed || call->reader_woken;
}

void call_wait(rpc_dg_call_p_t call, unsigned32 *status, bool may_read) {
  *status = call->status;
  if (*status != rpc_s_ok) return;
  if (call->xq.blast_size > 0) {
    rpc__dg_call_xmit(call, true);
    return;
  }
  if (!callback_waiting(call)) {
    // A call reads its socket itself only while no other call waits on it:
    // with several waiting, the reading would pass back and forth between
    // them and the listener, each time waking the listener twice; the
    // socket's reader reads for them instead.
    rpc_dg_sock_pool_elt_p_t volatile const sp = may_read ? readable_sock(call) : nullptr;
    volatile bool alone = false;
    if (sp) {
      call->waiting_on = sp;
      alone = __atomic_fetch_add(&sp->waiting, 1, __ATOMIC_ACQ_REL) == 0;
      if (!alone) engage_reader(sp);
    }
    volatile int caught = 0;
    TRY
      if (!alone || !read_own_socket(call, sp)) RPC_COND_WAIT(call->cv, call->c.m);
    CATCH(exc_e_cancel)
      caught = 1;
    CATCH_ALL
      caught = 2;
    ENDTRY
    stop_waiting(call);
    if (caught == 1) rpc__dg_call_local_cancel(call);
    if (caught == 2) rpc__dg_call_signal_failure(call, rpc_s_dg_unexpected_exc);
    *status = call->status;
    if (*status != rpc_s_ok) return;
  }
  if (callback_waiting(call)) rpc_g_dg_run_callback(call);
  if (call->xq.blast_size > 0) rpc__dg_call_xmit(call, true);
}

/* A wait of the call's thread on its peer, as call_wait; a server call's
 * is the server layer's to allow (rpc_g_dg_peer_wait_begin). */
void peer_wait(rpc_dg_call_p_t call, unsigned32 *status, bool answer, bool may_read) {
  if (rpc_g_dg_peer_wait_begin && !rpc_g_dg_peer_wait_begin(call, answer, status)) return;
  call_wait(call, status, may_read);
  if (rpc_g_dg_peer_wait_end) rpc_g_dg_peer_wait_end(call);
  /* The end of the wait may have given the call up. */
  if (*status == rpc_s_ok) *status = call->status;
}

}  // namespace

void rpc__dg_call_wait(rpc_dg_call_p_t call, unsigned32 *status) {
  call_wait(call, status, false);
}

/* ---- Receive queue ---- */

void rpc__dg_recvq_init(rpc_dg_recvq_p_t rq) {
  rq->head = nullptr;
  rq->last_inorder = nullptr;
  rq->next_fragnum = 0;
  rq->high_fragnum = 0xFFFF;
  rq->high_serial_num = 0xFFFF;
  unsigned8 qsize = rpc__dbg_level(rpc_es_dbg_dg_wake);
  /* The stub is woken once a batch of fragments is in: the listener facks
   * them without it, and each wake-up costs both threads system calls. */
  rq->wake_thread_qsize = qsize ? qsize : RPC_C_DG_WAKE_QSIZE;
  rq->queue_len = 0;
  rq->inorder_len = 0;
  rq->recving_frags = 0;
  rq->all_pkts_recvd = 0;
  rq->exec_started = 0;
}

void rpc__dg_recvq_free(rpc_dg_recvq_p_t rq) {
  while (rq->head) {
    rpc_dg_recvq_elt_p_t rqe = rq->head;
    rq->head = rqe->next;
    rpc__dg_pkt_free_rqe(rqe, nullptr);
  }
  rq->last_inorder = nullptr;
  rq->queue_len = 0;
  rq->inorder_len = 0;
}

boolean32 rpc__dg_call_recvq_insert(rpc_dg_call_p_t call, rpc_dg_recvq_elt_p_t rqe, boolean32 *wake) {
  rpc_dg_recvq_t *rq = &call->rq;
  rpc_dg_pkt_hdr_p_t hdrp = rqe->hdrp;
  unsigned16 f = hdrp->fragnum;
  unsigned16 n = rq->next_fragnum;
  unsigned16 s = RPC_DG_HDR_INQ_SERIAL_NUM(hdrp);
  bool rationing = (rqe->flags & RPC_C_DG_RQE_RATIONING) != 0;
  bool queued = false;
  *wake = false;
  if (hdrp->flags & RPC_C_DG_PF_FRAG) rq->recving_frags = 1;
  if (RPC_DG_SERIAL_IS_LT(rq->high_serial_num, s)) rq->high_serial_num = s;
  /* A server call waiting for a thread keeps the first packet of its
   * request (one a call, so the queue of calls bounds them): a request
   * whole in it then runs without waiting on its client to send it again,
   * which a client that went silent never would, holding the thread for
   * the silence time-out. Whatever else comes before its reservation goes,
   * as its client sends the rest again once the call runs. */
  const bool keeps_first = RPC_DG_CALL_IS_SERVER(call) && f == 0 && !rq->head;
  if (!call->has_pkt_reservation && !keeps_first) {
    RPC_DBG_PRINTF(rpc_es_dbg_dg_pkt, 6, ("(rpc__dg_call_recvq_insert) dropping queued/un-setup call's pkt\n"));
  } else if (rq->all_pkts_recvd && !RPC_DG_FRAGNUM_IS_LT(f, n)) {
    /* Past the last fragment: nothing of the call. */
    RPC_DBG_PRINTF(rpc_es_dbg_dg_pkt, 6, ("(rpc__dg_call_recvq_insert) past the last fragment; dropped\n"));
  } else if (f == n) {
    if (rq->queue_len >= RPC_C_DG_MAX_RECVQ_LEN) {
      /* full */
    } else if (rationing && !(rq->last_inorder == nullptr && (f == 0 || rq->exec_started))) {
      RPC_DBG_PRINTF(rpc_es_dbg_pkt_quotas, 1,
                     ("(rpc__dg_call_recvq_insert) rationing, not 'next' pkt, fc %lu pkt %lu [%s]\n",
                      (unsigned long)rpc_g_dg_pkt_pool.free_count, (unsigned long)rpc_g_dg_pkt_pool.pkt_count,
                      rpc__dg_act_seq_string(hdrp)));
    } else {
      if (rq->last_inorder) {
        rqe->next = rq->last_inorder->next;
        rq->last_inorder->next = rqe;
      } else {
        rqe->next = rq->head;
        rq->head = rqe;
      }
      rpc_dg_recvq_elt_p_t p = rqe;
      rq->inorder_len++;
      rq->next_fragnum = static_cast<unsigned16>(f + 1);
      while (p->next && p->next->hdrp->fragnum == rq->next_fragnum) {
        p = p->next;
        rq->inorder_len++;
        rq->next_fragnum++;
      }
      rq->last_inorder = p;
      queued = true;
    }
  } else if (RPC_DG_FRAGNUM_IS_LT(f, n)) {
    RPC_DG_STATS_INCR(dups_rcvd);
    /* A fragment sent again because its fack was lost asks for one once
     * more: without it the sender would wait until it gives up. */
    if (call->has_pkt_reservation && !(hdrp->flags & RPC_C_DG_PF_NO_FACK)) rpc__dg_call_xmit_fack(call, rqe, false);
  } else {
    RPC_DBG_PRINTF(rpc_es_dbg_dg_pkt, 6,
                   ("(rpc__dg_call_recvq_insert) recv out of order %lu.%u, next_fragnum = .%u\n",
                    (unsigned long)hdrp->seq, (unsigned)f, (unsigned)n));
    RPC_DG_STATS_INCR(oo_rcvd);
    unsigned16 oldest = rq->head && RPC_DG_FRAGNUM_IS_LT(rq->head->hdrp->fragnum, n) ? rq->head->hdrp->fragnum : n;
    if (rationing) {
      RPC_DBG_PRINTF(rpc_es_dbg_pkt_quotas, 1,
                     ("(rpc__dg_call_recvq_insert) rationing, oo pkt, fc %lu pkt %lu [%s]\n",
                      (unsigned long)rpc_g_dg_pkt_pool.free_count, (unsigned long)rpc_g_dg_pkt_pool.pkt_count,
                      rpc__dg_act_seq_string(hdrp)));
    } else if (static_cast<unsigned16>(f - oldest) < RPC_C_DG_MAX_RECVQ_LEN &&
               rq->queue_len < RPC_C_DG_MAX_RECVQ_LEN) {
      rpc_dg_recvq_elt_p_t prev = rq->last_inorder;
      rpc_dg_recvq_elt_p_t q = prev ? prev->next : rq->head;
      while (q && RPC_DG_FRAGNUM_IS_LT(q->hdrp->fragnum, f)) {
        prev = q;
        q = q->next;
      }
      if (!q || q->hdrp->fragnum != f) {
        rqe->next = q;
        if (prev)
          prev->next = rqe;
        else
          rq->head = rqe;
        queued = true;
      }
    }
  }
  if (queued) {
    if (rpc_g_dg_peer_moved) rpc_g_dg_peer_moved(call, 0, hdrp->len);
    rq->queue_len++;
    if (RPC_DG_FRAGNUM_IS_LT(rq->high_fragnum, f)) rq->high_fragnum = f;
    /* All is in only when the last fragment and every one below it are:
     * the in-order run ends in a fragment that is the last (or a packet
     * that is no fragment at all). Whatever lies beyond it goes. */
    if (rq->last_inorder) {
      unsigned8 lf = rq->last_inorder->hdrp->flags;
      rq->all_pkts_recvd = !(lf & RPC_C_DG_PF_FRAG) || (lf & RPC_C_DG_PF_LAST_FRAG) != 0;
      if (rq->all_pkts_recvd) {
        while (rpc_dg_recvq_elt_p_t beyond = rq->last_inorder->next) {
          rq->last_inorder->next = beyond->next;
          rq->queue_len--;
          rpc__dg_pkt_free_rqe(beyond, nullptr);
        }
      }
    }
    RPC_DBG_PRINTF(rpc_es_dbg_dg_pkt, 7,
                   ("(rpc__dg_call_recvq_insert) recv %.4s %lu.%u %lu %s\n", rpc__dg_pkt_name(RPC_DG_HDR_INQ_PTYPE(hdrp)),
                    (unsigned long)hdrp->seq, (unsigned)f, (unsigned long)s,
                    (hdrp->flags & RPC_C_DG_PF_NO_FACK) ? "" : "frq"));
    /* Not before the call can take more: what the client sent on would be
     * dropped. */
    if (rq->recving_frags && !rq->all_pkts_recvd && call->has_pkt_reservation &&
        (rq->queue_len >= RPC_C_DG_MAX_RECVQ_LEN || !(hdrp->flags & RPC_C_DG_PF_NO_FACK))) {
      RPC_DBG_PRINTF(rpc_es_dbg_dg_pkt, 6,
                     ("(rpc__dg_call_recvq_insert) recv data %lu.%u frq, fack --> .%u\n", (unsigned long)hdrp->seq,
                      (unsigned)f, (unsigned)(unsigned16)(rq->next_fragnum - 1)));
      rpc__dg_call_xmit_fack(call, rqe, false);
    }
  }
  *wake = rq->all_pkts_recvd || rq->inorder_len >= rq->wake_thread_qsize || (rationing && rq->inorder_len > 0);
  return queued;
}

/* ---- The stub's data path ---- */

void rpc__dg_call_transmit_int(rpc_dg_call_p_t call, rpc_iovector_p_t data, unsigned32 *status) {
  *status = call->status;
  if (*status != rpc_s_ok) return;
  if (call->state == rpc_e_dg_cs_orphan) {
    rpc__dg_xmitq_free(&call->xq, call);
    *status = rpc_s_call_orphaned;
    return;
  }
  if (call->xq.answered) {
    drop_unsent(data, 0);
    return;
  }
  /* Transmitting from here on, before any wait for window room: the
   * call's timer retransmits only in this state, and a wait whose facks
   * were lost would otherwise last for ever. */
  rpc__dg_call_set_state(call, rpc_e_dg_cs_xmit);
  rpc_dg_xmitq_t *xq = &call->xq;
  unsigned32 room = body_room(call);
  unsigned32 count = data ? data->num_elt : 0;
  for (unsigned32 i = 0; i == 0 || i < count; i++) {
    rpc_iovector_elt_t *iove = i < count ? &data->elt[i] : nullptr;
    const unsigned8 *src = iove ? iove->data_addr : nullptr;
    unsigned32 left = iove ? iove->data_len : 0;
    do {
      rpc_dg_xmitq_elt_p_t xqe = xq->part_xqe;
      /* A full element goes into the queue only once more data follows:
       * at the push it is the last fragment. */
      if (xqe && xqe->body_len >= room && left > 0) {
        if (xq->base_flags & RPC_C_DG_PF_BROADCAST) {
          *status = rpc_s_dg_bcast_too_big;
          return;
        }
        queue_full_element(call);
        xqe = nullptr;
        if (call->status != rpc_s_ok) {
          *status = call->status;
          return;
        }
      }
      if (!xqe) {
        if ((xq->base_flags & RPC_C_DG_PF_BROADCAST) && xq->next_fragnum > 0 && left > 0) {
          *status = rpc_s_dg_bcast_too_big;
          return;
        }
        while (xq->first_unsent &&
               !RPC_DG_FRAGNUM_IS_LT(xq->next_fragnum, xq->first_unsent->fragnum + rpc__dg_xmitq_ahead(call))) {
          /* A server's answer queues on while its budget has room. */
          if (rpc_g_dg_answer_room && rpc_g_dg_answer_room(call)) break;
          peer_wait(call, status, true, false);
          if (*status != rpc_s_ok) return;
        }
        if (xq->answered) {
          drop_unsent(data, i);
          return;
        }
        xqe = rpc__dg_pkt_alloc_xqe(call, status);
        if (!xqe) return;
        xq->part_xqe = xqe;
      }
      unsigned32 n = room - xqe->body_len;
      if (n > left) n = left;
      if (n) memcpy(xqe->body + xqe->body_len, src, n);
      xqe->body_len = static_cast<unsigned16>(xqe->body_len + n);
      src += n;
      left -= n;
    } while (left > 0);
    if (iove) release_iove(iove);
  }
}

void rpc__dg_call_xmitq_push(rpc_dg_call_p_t call, unsigned32 *status) {
  *status = call->status;
  if (*status != rpc_s_ok) return;
  rpc_dg_xmitq_t *xq = &call->xq;
  if (xq->answered) {
    if (xq->part_xqe) {
      rpc__dg_pkt_free_xqe(xq->part_xqe, call);
      xq->part_xqe = nullptr;
    }
    return;
  }
  if (!xq->head) {
    xq->blast_size = 1;
    if (!xq->part_xqe) {
      xq->part_xqe = rpc__dg_pkt_alloc_xqe(call, status);
      if (!xq->part_xqe) return;
    }
  }
  xq->push = 1;
  rpc__dg_xmitq_append_pp(call);
  for (;;) {
    if (xq->blast_size > 0) rpc__dg_call_xmit(call, send_may_wait());
    if ((rpc_g_dg_answer_rest ? rpc_g_dg_answer_rest(call) : !xq->first_unsent) || !send_may_wait()) break;
    peer_wait(call, status, true, false);
    if (*status != rpc_s_ok) break;
  }
  /* A send that failed the call (a disabled socket, a module's refusal)
   * is the push's failure too. */
  if (*status == rpc_s_ok) *status = call->status;
}

void rpc__dg_send_waits_forbid(void) {
  send_waits_forbidden++;
}

void rpc__dg_send_waits_allow(void) {
  if (send_waits_forbidden > 0) send_waits_forbidden--;
}

void rpc__dg_call_receive_int(rpc_dg_call_p_t call, rpc_iovector_elt_t *data, unsigned32 *status) {
  data->buff_dealloc = nullptr;
  data->flags = 0;
  data->buff_addr = nullptr;
  data->buff_len = 0;
  data->data_addr = nullptr;
  data->data_len = 0;
  *status = call->status;
  if (*status != rpc_s_ok) return;
  rpc_dg_recvq_t *rq = &call->rq;
  if (call->state == rpc_e_dg_cs_orphan) {
    if (rq->head) rpc__dg_recvq_free(rq);
    *status = rpc_s_call_orphaned;
    return;
  }
  if (rq->all_pkts_recvd && !rq->last_inorder) return;
  while (!rq->last_inorder) {
    // Stubs receive holding no runtime lock: a client may read its socket
    // for the first packet of its answer. Once the answer streams in the
    // listener reads it: a reader handing the socket back at every wait
    // would wake the listener twice for each one.
    peer_wait(call, status, false, !rq->head && rq->next_fragnum == 0);
    if (*status != rpc_s_ok) return;
    if (call->state == rpc_e_dg_cs_orphan) {
      rpc__dg_recvq_free(rq);
      *status = rpc_s_call_orphaned;
      return;
    }
  }
  rpc_dg_recvq_elt_p_t rqe = rq->head;
  rq->head = rqe->next;
  rqe->next = nullptr;
  if (rq->last_inorder == rqe) rq->last_inorder = nullptr;
  rq->inorder_len--;
  rq->queue_len--;
  if (rq->queue_len == RPC_C_DG_MAX_RECVQ_LEN - 1) {
    RPC_DBG_PRINTF(rpc_es_dbg_dg_pkt, 1, ("(rpc__dg_call_receive_int) sending fack to prod peer\n"));
    rpc__dg_call_xmit_fack(call, nullptr, false);
  }
  unsigned16 frag = rqe->hdrp->fragnum;
  if (frag != 0 && frag % RPC_C_DG_CANCEL_CHECK_FRAGS == 0) rpc__dg_call_check_and_fwd(call);
  unsigned32 len = rqe->hdrp->len;
  if (call->key_info && call->auth_epv) {
    rpc_dg_auth_epv_p_t epv = call->auth_epv;
    unsigned32 st = rpc_s_ok;
    if (rqe->pkt_len < len + epv->overhead + RPC_C_DG_PKT_HDR_SIZE || rqe->hdrp->auth_proto != epv->auth_proto)
      st = nca_s_invalid_auth_trailer;
    else
      epv->recv_ck(call->key_info, rqe, RPC_DG_RQE_BODY(rqe) + len, &st);
    if (st != rpc_s_ok && st != rpc_s_dg_auth_keep) {
      rpc__dg_pkt_free_rqe(rqe, call);
      *status = st;
      return;
    }
  }
  data->buff_dealloc = rpc__dg_pkt_free_rqe_for_stub;
  data->buff_addr = reinterpret_cast<unsigned8 *>(rqe);
  data->buff_len = RPC_C_DG_RQE_STUB_BUFF_LEN;
  data->data_addr = RPC_DG_RQE_BODY(rqe);
  data->data_len = len;
}
