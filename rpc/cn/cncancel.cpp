// Cancels of connection calls on the client: a cancel caught by the calling
// thread is counted in the call, forwarded to the server (on the first
// fragment's cancel-pending flag, or as a remote alert once that has gone)
// and timed by the thread's cancel time-out; the call fails with
// rpc_s_cancel_timeout only when that runs out, and the cancel is handed
// back to the thread when the call ends. Also the wait of a call start for
// another thread's endpoint resolution, cancel-aware in the same way.
//
// Everything runs with the global mutex held but the timer routine, which
// takes it. The routine's argument is not the call but a ticket number
// looked up under the mutex: a routine already running when its call ended
// finds no ticket and does nothing, so it can never cancel a thread that
// has moved on to other work.
#include <map>
#include <new>

#include "rpc/cn/cncall.h"
#include "rpc/cn/cngrp.h"
#include "rpc/cn/cnpkt.h"
#include "rpc/cn/cnsts.h"
#include "rpc/cominit.h"
#include "rpc/exc_handling.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcsts.h"

namespace {

unsigned Low32(const void *p) { return rpc__cn_trace_addr(p); }

// The armed cancel timers: ticket -> call, under the global mutex. Never
// destroyed: the timer thread and callers still arm and stop timers while
// the process exits.
struct CancelTickets {
  std::map<uintptr_t, rpc_cn_call_rep_p_t> armed;
  uintptr_t next = 1;
};
CancelTickets &Tickets() {
  static rpc_kept_t<CancelTickets> t;
  return *t;
}

// The call's ticket is kept in its timer record's argument.
uintptr_t TicketOf(rpc_cn_call_rep_p_t c) { return reinterpret_cast<uintptr_t>(c->u.client.cancel_timer.parg); }

rpc_clock_t Period(signed32 secs) {
  unsigned32 factor = rpc__timeout_factor();
  rpc_clock_t ticks = static_cast<rpc_clock_t>(secs);
  if (factor >= 100 && factor != 0xFFFFFFFFu) ticks *= factor / 100;
  return ticks;
}

// The timer record's routine: resolves its ticket to the call under the
// global mutex and runs the expiry; a ticket its call's end withdrew
// resolves to nothing.
void CancelTimerTicket(pointer_t arg) {
  auto ticket = reinterpret_cast<uintptr_t>(arg);
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  auto it = Tickets().armed.find(ticket);
  if (it != Tickets().armed.end()) {
    rpc_cn_call_rep_p_t c = it->second;
    Tickets().armed.erase(it);
    rpc__cn_call_cancel_timer(c);
  }
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
}

bool IsClient(rpc_cn_call_rep_p_t c) { return c && !(c->common.flags & RPC_C_CALL_IS_SERVER); }

}  // namespace

void rpc__cn_call_alert(rpc_call_rep_p_t call_r, unsigned32 *st) {
  *st = rpc_s_coding_error;
  RPC_DBG_PRINTF(rpc_es_dbg_general, 20, ("(rpc__cn_call_alert)\n"));
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  (void)rpc__cn_call_local_cancel(reinterpret_cast<rpc_cn_call_rep_p_t>(call_r), st);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
}

boolean32 rpc__cn_call_local_cancel(rpc_cn_call_rep_p_t c, unsigned32 *st) {
  RPC_DBG_PRINTF(11, 1, ("(rpc__cn_call_local_cancel) call_rep->%x local cancel caught\n", Low32(c)));
  if (!IsClient(c)) {
    *st = rpc_s_call_cancelled;
    return FALSE;
  }
  c->u.client.pending_cancels++;
  rpc__cn_call_start_cancel_timer(c, st);
  if (*st != rpc_s_ok) return FALSE;
  rpc__cn_call_forward_cancel(c, st);
  return TRUE;
}

void rpc__cn_call_start_cancel_timer(rpc_cn_call_rep_p_t c, unsigned32 *st) {
  *st = c->call_status;
  if (*st != rpc_s_ok) {
    RPC_DBG_PRINTF(11, 1,
                   ("(rpc__cn_call_start_cancel_timer) call_rep->%x timer expired ... returning rpc_s_cancel_timeout\n",
                    Low32(c)));
    return;
  }
  if ((c->u.client.client_flags & RPC_C_CALL_CANCEL_TIMER_ARMED) || c->u.client.cancel_timeout_secs == -1) return;
  RPC_DBG_PRINTF(11, 1, ("(rpc__cn_call_start_cancel_timer) call_rep->%x starting cancel timer - %d seconds\n",
                         Low32(c), c->u.client.cancel_timeout_secs));
  c->u.client.caller_thread = dce_pthread_self();
  // Without memory for its ticket or its timer, nothing would end a call
  // its server never answers: the caller is told, and a later cancel tries
  // again.
  uintptr_t ticket = Tickets().next++;
  try {
    Tickets().armed.emplace(ticket, c);
  } catch (const std::bad_alloc &) {
    *st = rpc_s_no_memory;
    return;
  }
  if (!rpc__timer_set(&c->u.client.cancel_timer, CancelTimerTicket, reinterpret_cast<pointer_t>(ticket),
                      Period(c->u.client.cancel_timeout_secs))) {
    Tickets().armed.erase(ticket);
    *st = rpc_s_no_memory;
    return;
  }
  c->u.client.client_flags |= RPC_C_CALL_CANCEL_TIMER_ARMED;
}

void rpc__cn_call_cancel_timer(rpc_cn_call_rep_p_t c) {
  RPC_DBG_PRINTF(11, 1, ("(rpc__cn_call_cancel_timer) call_rep->%x cancel timer expired\n", Low32(c)));
  c->call_status = rpc_s_cancel_timeout;
  dce_pthread_cancel(c->u.client.caller_thread);
  c->u.client.client_flags &= ~static_cast<unsigned32>(RPC_C_CALL_CANCEL_TIMER_ARMED);
  c->u.client.client_flags |= RPC_C_CALL_REPOST_CANCEL;
  rpc__timer_clear(&c->u.client.cancel_timer);
}

void rpc__cn_call_stop_cancel_timer(rpc_cn_call_rep_p_t c) {
  if (!(c->u.client.client_flags & RPC_C_CALL_CANCEL_TIMER_ARMED)) return;
  RPC_DBG_PRINTF(11, 1, ("(rpc__cn_call_stop_cancel_timer) call_rep->%x cancel timer stopped\n", Low32(c)));
  // Bit 0 stays set: no later cancel of this call arms the timer again.
  Tickets().armed.erase(TicketOf(c));
  rpc__timer_clear(&c->u.client.cancel_timer);
}

void rpc__cn_call_check_for_cancel(rpc_cn_call_rep_p_t c) {
  if (c->u.client.cancel_timeout_secs != 0) return;
  volatile bool caught = false;
  TRY
    dce_pthread_testcancel();
  CATCH(exc_e_cancel)
    caught = true;
  ENDTRY
  if (caught) {
    RPC_DBG_PRINTF(11, 1, ("(rpc__cn_call_check_for_cancel) call_rep->%x local cancel detected\n", Low32(c)));
    c->u.client.pending_cancels++;
  }
}

void rpc__cn_call_forward_cancel(rpc_cn_call_rep_p_t c, unsigned32 *st) {
  if (!(c->u.client.client_flags & RPC_C_CALL_FIRST_FRAG_SENT)) {
    RPC_DBG_PRINTF(11, 1, ("(rpc__cn_call_forward_cancel) call_rep->%x haven't sent first frag yet\n", Low32(c)));
  } else {
    while (c->u.client.pending_cancels != 0) {
      RPC_DBG_PRINTF(11, 1, ("(rpc__cn_call_forward_cancel) call_rep-> %x forwarding cancel\n", Low32(c)));
      (void)rpc__cn_call_eval(c, RPC_C_CALL_LOCAL_ALERT, nullptr);
      c->u.client.pending_cancels--;
    }
  }
  *st = c->call_status;
}

void rpc__cn_call_binding_serialize(rpc_binding_rep_p_t binding_r, signed32 cancel_timeout, unsigned32 *cancel_cnt,
                                    unsigned32 *st) {
  *st = rpc_s_ok;
  auto *b = reinterpret_cast<rpc_cn_binding_rep_p_t>(binding_r);
  volatile bool have_deadline = false;
  volatile bool timed_out = false;
  dce_timespec_t deadline = {};  // written only outside the TRY
  while (b->being_resolved && !timed_out) {
    volatile bool cancelled = false;
    TRY
      if (!have_deadline) {
        RPC_COND_WAIT(rpc_g_global_cond, rpc_g_global_mutex);
      } else {
        (void)RPC_COND_TIMED_WAIT(rpc_g_global_cond, rpc_g_global_mutex, &deadline);
        dce_timespec_t zero = {0, 0};
        dce_timespec_t now;
        dce_pthread_get_expiration_np(&zero, &now);
        if (now.tv_sec >= deadline.tv_sec) timed_out = true;
      }
    CATCH(exc_e_cancel)
      cancelled = true;
    ENDTRY
    if (!cancelled) continue;
    RPC_DBG_PRINTF(11, 1, ("(rpc__cn_call_binding_serialize) binding_rep->%x cancel detected\n", Low32(binding_r)));
    (*cancel_cnt)++;
    if (cancel_timeout == 0) {
      timed_out = true;
    } else if (cancel_timeout != -1 && !have_deadline) {
      dce_timespec_t interval = {static_cast<unsigned32>(cancel_timeout), 0};
      dce_pthread_get_expiration_np(&interval, &deadline);
      have_deadline = true;
      RPC_DBG_PRINTF(11, 1, ("(rpc__cn_call_binding_serialize) binding_rep->%x %d sec cancel timeout setup\n",
                             Low32(binding_r), cancel_timeout));
    }
  }
  if (timed_out) {
    RPC_DBG_PRINTF(11, 1, ("(rpc__cn_call_binding_serialize) binding_rep->%x cancel timeout\n", Low32(binding_r)));
    *st = rpc_s_cancel_timeout;
  }
}
