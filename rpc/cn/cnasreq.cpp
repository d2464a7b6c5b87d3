// The client's search for an association: reuse of an idle association of
// the server's group (with an alter context for an interface not yet
// negotiated on it), the open of a new connection with its bind, and the
// randomised back-off while the group is full or the server cannot be
// reached. Delays and timed waits read the runtime's clock, so the fake
// clock drives them in tests.
//
// An authenticated binding gets a security context on the association,
// made and verified by its authentication module; with no module for its
// protocol the context cannot be made and the search fails with the
// module look-up's status before anything is sent.
//
// A server may let go of what the search found or made just before the
// call's request goes out: its group, as the group's last connection ends
// (a bind naming it is then refused for no reason given), or a new
// association, asked to shut down as soon as its bind is answered. The
// search starts again then, within a bound, rather than fail a call the
// server never saw.
#include <string.h>
#include <sys/socket.h>

#include "rpc/cn/cnassoc.h"
#include "rpc/cn/cnctx.h"
#include "rpc/cn/cngrp.h"
#include "rpc/cn/cnnet.h"
#include "rpc/cn/cnpkt.h"
#include "rpc/cn/cnsts.h"
#include "rpc/comauth.h"
#include "rpc/cominit.h"
#include "rpc/comlist.h"
#include "rpc/exc_handling.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcrandom.h"

namespace {

constexpr unsigned32 kNoGroupSpace = 0x16c9a052u;
constexpr unsigned32 kNoTimeLimit = 10;
constexpr unsigned32 kMaxBackoff = 100;
constexpr unsigned32 kMaxTotalWait = 300;
// A call whose new association its server asked to shut down before the
// call's request went out searches again at once, this many times at most:
// a server that asks every new association so cannot keep a client
// searching.
constexpr unsigned kShutdownSearches = 3;

bool Authenticated(rpc_auth_info_p_t info) { return info && info->authn_protocol != 0; }

rpc_list_t *Syntaxes(rpc_cn_assoc_p_t assoc) { return reinterpret_cast<rpc_list_t *>(&assoc->syntaxes); }

bool OnList(rpc_cn_assoc_p_t assoc, rpc_cn_syntax_p_t syntax) {
  for (auto *s = static_cast<rpc_cn_syntax_p_t>(assoc->syntaxes.first); s;
       s = static_cast<rpc_cn_syntax_p_t>(s->link.next))
    if (s == syntax) return true;
  return false;
}

// Unlinks and frees a context this caller added, unless the machine has
// already done so (a bind nak frees the context it refused).
void DropSyntax(rpc_cn_assoc_p_t assoc, rpc_cn_syntax_p_t syntax) {
  if (!OnList(assoc, syntax)) return;
  rpc__list_remove(Syntaxes(assoc), syntax);
  rpc__cn_assoc_syntax_free(&syntax);
}

void DropSec(rpc_cn_assoc_p_t assoc, rpc_cn_sec_context_t *sec) {
  if (!sec) return;
  auto *head = reinterpret_cast<rpc_list_t *>(&assoc->security.sec_contexts);
  rpc__list_remove(head, sec);
  rpc__cn_assoc_sec_free(&sec);
}

// Waits, taking the machine's wake-ups, until the context is negotiated
// and, with authentication, the security context established: 0 with the
// outputs set, or the first failure. A failure of the association is seen
// before the context is read again, as a refused bind may have freed it.
unsigned32 AwaitNegotiated(rpc_cn_assoc_p_t assoc, rpc_cn_syntax_p_t syntax, rpc_cn_sec_context_t *secx,
                           rpc_transfer_syntax_t *out, unsigned16 *context_id, rpc_cn_sec_context_t **sec) {
  for (;;) {
    if ((syntax->flags & RPC_C_CN_ASSOC_SYNTAX_NEGOTIATED) &&
        (!secx || (secx->sec_state & RPC_C_SEC_STATE_COMPLETE))) {
      if (sec) *sec = secx;
      if (out) {
        out->index = syntax->syntax_index;
        out->convert_epv = syntax->conversion_epv;
        if (syntax->syntax_index < syntax->syntax_vector->count)
          out->syntax_id = syntax->syntax_vector->syntax_id[syntax->syntax_index];
      }
      if (context_id) *context_id = syntax->context_id;
      return rpc_s_ok;
    }
    if (syntax->status != rpc_s_ok) return syntax->status;
    if (secx && secx->sec_status != rpc_s_ok) return secx->sec_status;
    rpc_cn_fragbuf_p_t fb = nullptr;
    unsigned32 st;
    rpc__cn_assoc_receive_frag(assoc, &fb, &st);
    if (fb) RPC_CN_FRAGBUF_RELEASE(fb);
    if (st != rpc_s_ok) return st;
  }
}

rpc_cn_syntax_p_t FindSyntax(rpc_cn_assoc_p_t assoc, rpc_if_rep_p_t if_r) {
  for (auto *s = static_cast<rpc_cn_syntax_p_t>(assoc->syntaxes.first); s;
       s = static_cast<rpc_cn_syntax_p_t>(s->link.next))
    if (memcmp(&s->abstract_uuid, &if_r->id, sizeof(uuid_t)) == 0 && s->abstract_version == if_r->vers) return s;
  return nullptr;
}

}  // namespace

void rpc__cn_assoc_alter_context(rpc_cn_assoc_p_t assoc, rpc_if_rep_p_t if_r, rpc_auth_info_p_t auth_info,
                                 rpc_transfer_syntax_t *syntax, unsigned16 *context_id, rpc_cn_sec_context_t **sec,
                                 unsigned32 *st) {
  rpc_cn_syntax_p_t pres = FindSyntax(assoc, if_r);
  if (pres && pres->status != rpc_s_ok) {
    *st = pres->status;
    return;
  }
  bool auth = Authenticated(auth_info);
  rpc_cn_sec_context_t *secx = nullptr;
  bool stale = false;
  if (auth) {
    for (auto *s = static_cast<rpc_cn_sec_context_t *>(assoc->security.sec_contexts.first); s && !secx;
         s = static_cast<rpc_cn_sec_context_t *>(s->link[0]))
      if (s->sec_info == auth_info) secx = s;
    if (secx) {
      auto *epv = static_cast<rpc_cn_auth_epv_t *>(secx->sec_cn_info[0]);
      unsigned32 sst = rpc_s_ok;
      stale = epv->creds_stale && epv->creds_stale(secx, &sst);
    }
  }
  if (!pres || (auth && !secx) || stale) {
    rpc_cn_assoc_sm_work_t work = {0, nullptr, nullptr};
    rpc_cn_syntax_p_t new_pres = nullptr;
    rpc_cn_sec_context_t *new_sec = nullptr;
    if (!pres) {
      pres = new_pres = rpc__cn_assoc_syntax_alloc(if_r, st);
      if (!pres) return;
      rpc__list_add_tail(Syntaxes(assoc), pres);
      work.pres_context = pres;
    }
    if (auth && !secx) {
      secx = new_sec = rpc__cn_assoc_sec_alloc(auth_info, st);
      if (!secx) {
        if (new_pres) DropSyntax(assoc, new_pres);
        return;
      }
      rpc__list_add_tail(reinterpret_cast<rpc_list_t *>(&assoc->security.sec_contexts), secx);
      work.sec_context = secx;
    } else if (secx && (secx->sec_status != rpc_s_ok || stale)) {
      work.sec_context = secx;
    }
    rpc__cn_assoc_post_event(assoc, RPC_C_ASSOC_ALT_CONT_REQ, &work);
    if (assoc->status != rpc_s_ok) {
      if (new_pres) DropSyntax(assoc, new_pres);
      DropSec(assoc, new_sec);
      *st = assoc->status;
      return;
    }
  }
  *st = AwaitNegotiated(assoc, pres, auth ? secx : nullptr, syntax, context_id, sec);
}

void rpc__cn_assoc_open(rpc_cn_assoc_p_t assoc, rpc_addr_p_t rpc_addr, rpc_if_rep_p_t if_r, unsigned32 rem_grp_id,
                        rpc_auth_info_p_t auth_info, rpc_transfer_syntax_t *syntax, unsigned16 *context_id,
                        rpc_cn_sec_context_t **sec, unsigned32 *st) {
  rpc_cn_syntax_p_t pres = rpc__cn_assoc_syntax_alloc(if_r, st);
  if (!pres) return;
  rpc__list_add_tail(Syntaxes(assoc), pres);
  rpc_cn_sec_context_t *secx = nullptr;
  if (Authenticated(auth_info)) {
    secx = rpc__cn_assoc_sec_alloc(auth_info, st);
    if (!secx) {
      DropSyntax(assoc, pres);
      return;
    }
    rpc__list_add_tail(reinterpret_cast<rpc_list_t *>(&assoc->security.sec_contexts), secx);
  }
  rpc__naf_addr_copy(rpc_addr, &assoc->remote_addr, st);
  if (*st != rpc_s_ok) {
    assoc->remote_addr = nullptr;
    return;
  }
  rpc_cn_assoc_sm_work_t work = {rem_grp_id, pres, secx};
  rpc__cn_assoc_post_event(assoc, RPC_C_ASSOC_REQ, &work);
  if (rpc__dbg_level(25) == 9) assoc->status = 0xdeadbeefu;
  if (assoc->status != rpc_s_ok) {
    DropSyntax(assoc, pres);
    DropSec(assoc, secx);
    *st = assoc->status;
    return;
  }
  *st = AwaitNegotiated(assoc, pres, secx, syntax, context_id, sec);
}

namespace {

// A cancel met in one of the search's waits, handed to the call: true
// when the search is to go on.
bool CancelGoesOn(rpc_cn_call_rep_p_t call_r, unsigned32 *st, const char *where) {
  RPC_DBG_PRINTF(11, 1, ("(rpc__cn_assoc_request) call_rep->%x assoc->%x desc->%x cancel caught %s\n", rpc__cn_trace_addr(call_r),
                         0u, 0u, where));
  return rpc__cn_call_local_cancel(call_r, st) != FALSE;
}

// Waits on cond (with the global mutex) until woken, or until the
// deadline when one is given; false when a cancel ended the wait and the
// call is not to go on.
bool WaitCatching(rpc_cn_call_rep_p_t call_r, dce_pthread_cond_t *cond, const dce_timespec_t *deadline,
                  unsigned32 *st, const char *where) {
  volatile bool cancelled = false;
  TRY
    if (deadline)
      RPC_COND_TIMED_WAIT(*cond, rpc_g_global_mutex, deadline);
    else
      RPC_COND_WAIT(*cond, rpc_g_global_mutex);
  CATCH(exc_e_cancel)
    cancelled = true;
  ENDTRY
  return !cancelled || CancelGoesOn(call_r, st, where);
}

// Sleeps with the global mutex released; false as WaitCatching.
bool DelayCatching(rpc_cn_call_rep_p_t call_r, unsigned32 seconds, unsigned32 *st) {
  volatile bool cancelled = false;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  TRY
    dce_timespec_t interval = {seconds, 0};
    dce_pthread_delay_np(&interval);
  CATCH(exc_e_cancel)
    cancelled = true;
  ENDTRY
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  return !cancelled || CancelGoesOn(call_r, st, "in back-off");
}

// Whether the server has asked an idle association to shut down and the
// receiver has not yet heard it, as far as can be told without waiting:
// the next packet the server sent, not yet taken, is the shutdown packet,
// or the server has closed the connection. (Other bytes may wait there
// too: the rest of the answer of a call that ended early, which the reader
// drops.)
bool ShutdownWaiting(rpc_cn_assoc_p_t assoc) {
  // A server gives up only a connection left idle: one whose last call
  // ended a moment ago is not looked at (the look is a system call on the
  // socket its receiver reads, on every call of a busy client).
  constexpr long long kLooksAfterMs = 5;
  if (assoc->conn_state != RPC_C_CN_OPEN || rpc__cn_now_ms() - assoc->idle_since_ms < kLooksAfterMs) return false;
  unsigned8 head[RPC_C_CN_OFF_PTYPE + 1];
  const ssize_t n = recv(assoc->socket, head, sizeof head, MSG_PEEK | MSG_DONTWAIT);
  return n == 0 || (n == static_cast<ssize_t>(sizeof head) && head[RPC_C_CN_OFF_PTYPE] == RPC_C_CN_PKT_SHUTDOWN);
}

// The first idle association of the group that takes the call, or null. An
// association that refuses the call is left as it was before it was tried;
// one that carries a failure (its machine ends it) is not tried. One whose
// server asked it to shut down, the request not yet heard, is shut down
// now, as its machine would on hearing it: closed unless it is the last of
// a group that holds context handles (which keeps it, and the call takes
// it). *ended then says so, and the group may have ended with it.
rpc_cn_assoc_p_t TakeIdle(rpc_cn_assoc_grp_p_t grp, rpc_cn_call_rep_p_t call_r, bool *ended) {
  *ended = false;
  for (auto *assoc = static_cast<rpc_cn_assoc_p_t>(grp->assocs.first); assoc;) {
    auto *next = static_cast<rpc_cn_assoc_p_t>(assoc->link.next);
    if (assoc->active_calls == 0 && assoc->status == rpc_s_ok && ShutdownWaiting(assoc)) {
      assoc->ref_count++;
      rpc__cn_assoc_post_event(assoc, RPC_C_ASSOC_SHUTDOWN_REQ, nullptr);
      const bool closed = assoc->state.cur_state == RPC_C_CLIENT_ASSOC_CLOSED;
      rpc__cn_assoc_acb_dealloc(assoc);
      if (closed) {
        *ended = true;
        return nullptr;
      }
    }
    if (assoc->active_calls == 0 && assoc->status == rpc_s_ok) {
      rpc__cn_assoc_push_call(assoc, call_r);
      unsigned32 st;
      rpc__cn_assoc_alloc(assoc, &st);
      if (st == rpc_s_ok) return assoc;
      rpc__cn_assoc_pop_call(assoc, call_r);
      rpc__cn_assoc_acb_dealloc(assoc);
    }
    assoc = next;
  }
  return nullptr;
}

// The client group the binding names, else the one for its address (none
// its server let go), or 0.
rpc_cn_local_id_t FindGroup(rpc_binding_rep_p_t binding_r) {
  auto *binding = reinterpret_cast<rpc_cn_binding_rep_p_t>(binding_r);
  unsigned32 st;
  rpc_cn_local_id_t grp_id = rpc__cn_assoc_grp_lkup_by_id(binding->grp_id, RPC_C_CN_ASSOC_GRP_CLIENT, &st);
  rpc_cn_assoc_grp_p_t grp = RPC_CN_LOCAL_ID_VALID(grp_id) ? rpc__cn_assoc_grp_from_id(grp_id) : nullptr;
  if (grp && !(grp->flags & RPC_C_CN_ASSOC_GRP_LET_GO)) return grp_id;
  return rpc__cn_assoc_grp_lkup_by_addr(binding_r->rpc_addr, RPC_C_CN_ASSOC_GRP_CLIENT, &st);
}

// A bind that named the group's remote id was refused for a reason the
// server did not give: the server no longer has that group (it lets a group
// without context handles go with its last connection, maybe as this bind
// came). True when the search is to open again in a fresh group: the group
// holds no context handles (none would be lost with it), and is let go here
// too; or it has closed meanwhile. A group with context handles keeps them
// and the refusal stands.
bool LetGroupGo(rpc_cn_local_id_t grp_id) {
  rpc_cn_assoc_grp_p_t grp = rpc__cn_assoc_grp_from_id(grp_id);
  if (!grp || grp->state.cur_state != RPC_C_ASSOC_GRP_ACTIVE) return true;
  if (grp->ref_count != 0) return false;
  grp->flags = static_cast<unsigned16>(grp->flags | RPC_C_CN_ASSOC_GRP_LET_GO);
  return true;
}

}  // namespace

void (*rpc_g_cn_assoc_bound)(rpc_cn_assoc_p_t assoc) = nullptr;

rpc_cn_assoc_p_t rpc__cn_assoc_request(rpc_cn_call_rep_p_t call_r, rpc_binding_rep_p_t binding_r,
                                       rpc_if_rep_p_t if_r, rpc_transfer_syntax_t *syntax, unsigned16 *context_id,
                                       rpc_cn_sec_context_t **sec, unsigned32 *st) {
  auto *binding = reinterpret_cast<rpc_cn_binding_rep_p_t>(binding_r);
  unsigned32 bound = 1;
  unsigned32 total = 0;
  bool opener = false;
  // What the search has started again for: a new association asked to shut
  // down before the call took it, and a group its server let go (once).
  unsigned shut_down_searches = 0;
  bool group_let_go = false;
  *st = rpc_s_ok;
  for (;;) {
    rpc_cn_local_id_t grp_id = FindGroup(binding_r);
    rpc_cn_assoc_grp_p_t grp = RPC_CN_LOCAL_ID_VALID(grp_id) ? rpc__cn_assoc_grp_from_id(grp_id) : nullptr;
    if (!grp && !opener) {
      if (!rpc_g_cn_assoc_open_active) {
        rpc_g_cn_assoc_open_active = TRUE;
        opener = true;
      } else {
        rpc_g_cn_assoc_open_waiters++;
        bool go_on = true;
        while (rpc_g_cn_assoc_open_active && go_on)
          go_on = WaitCatching(call_r, &rpc_g_cn_assoc_open_cond, nullptr, st, "before association setup");
        rpc_g_cn_assoc_open_waiters--;
        if (!go_on) return nullptr;
        continue;
      }
    }
    rpc_addr_p_t to = binding_r->rpc_addr;
    unsigned32 rem_id = 0;
    if (grp) {
      binding->grp_id = grp_id;
      bool ended = false;
      rpc_cn_assoc_p_t assoc = TakeIdle(grp, call_r, &ended);
      // The group is looked up again: it may have ended with the
      // association its server asked to shut down.
      if (ended) continue;
      if (assoc) {
        RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                       ("CN: call_rep->%x assoc->%x desc->%x negotiating presentation syntax over existing "
                        "association\n",
                        rpc__cn_trace_addr(call_r), rpc__cn_trace_addr(assoc), static_cast<unsigned>(assoc->socket)));
        rpc__cn_assoc_alter_context(assoc, if_r, binding_r->auth_info, syntax, context_id, sec, st);
        if (*st == rpc_s_ok) {
          RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                         ("CN: call_rep->%x assoc->%x desc->%x presentation negotiation succeeded\n", rpc__cn_trace_addr(call_r),
                          rpc__cn_trace_addr(assoc), static_cast<unsigned>(assoc->socket)));
          return assoc;
        }
        RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                       ("CN: call_rep->%x assoc->%x desc->%x presentation negotiation failed st = %x\n", rpc__cn_trace_addr(call_r),
                        rpc__cn_trace_addr(assoc), static_cast<unsigned>(assoc->socket), *st));
        // The call goes with the association, as it would after a call:
        // the failed call ends without it, and an association left naming
        // it would hand a later packet, or its own release, a call record
        // given back meanwhile.
        unsigned32 dst;
        rpc__cn_assoc_pop_call(assoc, call_r);
        rpc__cn_assoc_dealloc(assoc, call_r, &dst);
        return nullptr;
      }
      if (grp->sec_address) to = grp->sec_address;
      rem_id = grp->remote_id;
    }
    if (!grp || grp->assoc_count < grp->max_assocs) {
      rpc_cn_assoc_p_t assoc = rpc__cn_assoc_acb_alloc(TRUE, RPC_C_CN_ASSOC_CLIENT, st);
      if (!assoc) {
        if (opener) {
          rpc_g_cn_assoc_open_active = FALSE;
          RPC_COND_BROADCAST(rpc_g_cn_assoc_open_cond);
        }
        return nullptr;
      }
      assoc->ref_count++;
      assoc->active_calls++;
      assoc->call = call_r;
      RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                     ("CN: call_rep->%x assoc->%x desc->%x establishing connection & negotiating presentation "
                      "syntax\n",
                      rpc__cn_trace_addr(call_r), rpc__cn_trace_addr(assoc), static_cast<unsigned>(assoc->socket)));
      rpc__cn_assoc_open(assoc, to, if_r, rem_id, binding_r->auth_info, syntax, context_id, sec, st);
      // The server refused the bind itself (not the interface it proposed).
      const bool refused = assoc->status == rpc_s_unknown_reject;
      if (opener) {
        rpc_g_cn_assoc_open_active = FALSE;
        opener = false;
        RPC_COND_BROADCAST(rpc_g_cn_assoc_open_cond);
      }
      if (*st == rpc_s_ok && rpc_g_cn_assoc_bound) rpc_g_cn_assoc_bound(assoc);
      assoc->ref_count--;
      assoc->active_calls--;
      if (*st == rpc_s_ok) {
        RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                       ("CN: call_rep->%x assoc->%x desc->%x presentation negotiation succeeded\n", rpc__cn_trace_addr(call_r),
                        rpc__cn_trace_addr(assoc), static_cast<unsigned>(assoc->socket)));
        rpc__cn_assoc_alloc(assoc, st);
        if (*st == rpc_s_ok) {
          binding->grp_id = assoc->grp_id;
          return assoc;
        }
        // The association stays in its group for later calls; the call
        // and the reference the allocation took go.
        rpc__cn_assoc_pop_call(assoc, call_r);
        rpc__cn_assoc_acb_dealloc(assoc);
        // Its server asked it to shut down as the open ended: the call's
        // request has not gone out.
        if (*st == rpc_s_assoc_shutdown && shut_down_searches < kShutdownSearches) {
          shut_down_searches++;
          continue;
        }
      } else {
        RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                       ("CN: call_rep->%x assoc->%x desc->%x presentation negotiation failed st = %x\n", rpc__cn_trace_addr(call_r),
                        rpc__cn_trace_addr(assoc), static_cast<unsigned>(assoc->socket), *st));
        if (assoc->call == call_r) assoc->call = nullptr;
        assoc->ref_count++;
        rpc__cn_assoc_acb_dealloc(assoc);
        // Its server answered the bind and at once asked it to shut down,
        // heard before the open ended.
        if (*st == rpc_s_assoc_shutdown && shut_down_searches < kShutdownSearches) {
          shut_down_searches++;
          continue;
        }
        if (refused && rem_id != 0 && !group_let_go && LetGroupGo(grp_id)) {
          group_let_go = true;
          continue;
        }
        if (!rpc__cn_network_is_comm_failure(*st) || binding_r->timeout != kNoTimeLimit) return nullptr;
      }
    } else {
      *st = kNoGroupSpace;
    }

    unsigned32 delay = rpc__random_get(0, bound) % (bound + 1);
    if (delay > kMaxBackoff) delay = kMaxBackoff;
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                   ("CN: call_rep->%x assoc->%x desc->%x backing off %d seconds before retrying ...\n", rpc__cn_trace_addr(call_r),
                    0u, 0u, static_cast<int>(delay)));
    unsigned32 last = *st;
    grp = RPC_CN_LOCAL_ID_VALID(grp_id) ? rpc__cn_assoc_grp_from_id(grp_id) : nullptr;
    if (!grp) {
      rpc__cn_assoc_reclaim(rpc_cn_local_id_t{0}, RPC_C_CN_ASSOC_CLIENT, TRUE);
      if (!DelayCatching(call_r, delay, st)) return nullptr;
    } else {
      rpc__cn_assoc_reclaim(grp_id, RPC_C_CN_ASSOC_CLIENT, TRUE);
      grp->waiters++;
      dce_timespec_t interval = {delay, 0}, deadline;
      dce_pthread_get_expiration_np(&interval, &deadline);
      bool go_on = WaitCatching(call_r, &grp->assoc_freed_cond, &deadline, st, "waiting for an association");
      // The slot stays at its address; its group may have closed meanwhile.
      if (grp->waiters > 0) grp->waiters--;
      if (!go_on) return nullptr;
    }
    *st = last;
    total += bound;
    if (binding_r->timeout != kNoTimeLimit) {
      unsigned32 limit = 6 * binding_r->timeout < kMaxTotalWait ? 6 * binding_r->timeout : kMaxTotalWait;
      if (total > limit) return nullptr;
    }
    bound = 2 * bound < kMaxBackoff ? 2 * bound : kMaxBackoff;
  }
}
