// The executor of a server call: run by a call thread, it finds the
// interface and manager for the call, takes the first piece of the request,
// lets the interface's server stub run the manager (the stub reads the rest
// of the request and sends the reply itself), rejects the call when
// something is missing, and ends it.
#include <cstring>

#include "rpc/cn/cncall.h"
#include "rpc/cn/cnpkt.h"
#include "rpc/cn/cnsts.h"
#include "rpc/combind.h"
#include "rpc/comcthd.h"
#include "rpc/comif.h"
#include "rpc/cominit.h"
#include "rpc/comobj.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcsts.h"

namespace {

unsigned Low32(const void *p) { return rpc__cn_trace_addr(p); }

void FlushCancels(rpc_cn_call_rep_p_t c) {
  RPC_MUTEX_LOCK(c->common.m);
  (void)rpc__cthread_cancel_flush(&c->common);
  RPC_MUTEX_UNLOCK(c->common.m);
}

// Drops the reference the call held on its server binding.
void DropBinding(rpc_binding_rep_p_t binding) {
  if (!binding) return;
  if (binding->refcnt <= 0) RPC_FATAL("(*(&binding_r))->refcnt > 0");
  if (--binding->refcnt == 0) {
    unsigned32 st;
    rpc__binding_free(&binding, &st);
  }
}

}  // namespace

void rpc__cn_call_end_unrun(rpc_cn_call_rep_p_t c) {
  rpc_binding_rep_p_t binding = c->binding;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  rpc_call_rep_p_t handle = &c->common;
  unsigned32 st;
  rpc__cn_call_end(&handle, &st);
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  DropBinding(binding);
}

void rpc__cn_call_executor(pointer_t arg, boolean32 call_was_queued) {
  auto *c = static_cast<rpc_cn_call_rep_p_t>(arg);
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("CN: call_rep->%x call executor running ... %s queued\n", Low32(c),
                                         call_was_queued ? "WAS" : "WAS NOT"));
  RPC_MUTEX_UNLOCK(c->common.m);

  // The receiver set these before it handed the call over, and nothing
  // changes them while the call runs: no turn at the global mutex.
  rpc_binding_rep_p_t binding = c->binding;
  const uuid_t if_uuid = c->u.server.if_uuid;
  const unsigned32 if_version = c->u.server.if_version;
  unsigned16 if_hint = c->u.server.if_hint;
  const unsigned16 opnum = c->opnum;
  unsigned8 drep[4];
  memcpy(drep, c->u.server.drep, sizeof drep);
  uuid_t object = binding->obj;

  unsigned32 st = rpc_s_ok;
  uuid_t type;
  rpc_object_inq_type(&object, &type, &st);
  if (st == rpc_s_object_not_found) st = rpc_s_ok;
  rpc_if_rep_p_t ifspec = nullptr;
  pointer_t sepv = nullptr;
  pointer_t mgr_epv = nullptr;
  if (st == rpc_s_ok) rpc__if_lookup(&if_uuid, if_version, &type, &if_hint, &ifspec, &sepv, &mgr_epv, &st);
  // Interfaces of another stub version (the version-1.5 ones) are not
  // served here: refused, not fatal.
  if (st == rpc_s_ok && (ifspec->stub_rtl_if_vers != 2 || !sepv)) st = rpc_s_unknown_if;
  if (st == rpc_s_ok && opnum >= ifspec->opcnt) st = rpc_s_op_rng_error;

  bool reject = st != rpc_s_ok;
  if (!reject) {
    rpc_iovector_elt_t elt = {};
    rpc__cn_call_receive_first(c, if_hint, &elt, &st);
    if (st == rpc_s_ok) {
      RPC_DBG_PRINTF(11, 1, ("(rpc__cn_call_executor) call_rep->%x enabling posting of cancels and posting any "
                             "queued cancels\n",
                             Low32(c)));
      RPC_MUTEX_LOCK(c->common.m);
      rpc__cthread_cancel_enable_post(&c->common);
      RPC_MUTEX_UNLOCK(c->common.m);
      auto stub = static_cast<rpc_v2_server_stub_proc_t *>(sepv)[opnum];
      stub(binding, &c->common, &elt, drep, &c->xfer_syntax, mgr_epv, &st);
      FlushCancels(c);
      reject = st != rpc_s_ok;
    } else {
      // The call failed before its manager ran: a later fragment, read
      // before this thread took the first, failed its check. The first
      // piece may have come with the failure; the failure is answered as a
      // stub's would be (an orphaned call has no one to answer).
      if (elt.buff_dealloc && elt.buff_addr) elt.buff_dealloc(elt.buff_addr);
      FlushCancels(c);
      reject = st != rpc_s_call_orphaned;
    }
  } else {
    FlushCancels(c);
  }
  // The fault, the end (which sends the last answer) and the binding's
  // release take one turn at the global mutex.
  rpc_call_rep_p_t handle = &c->common;
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  if (reject) rpc__cn_call_reject(c, st);
  rpc__cn_call_end_locked(&handle, &st);
  DropBinding(binding);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
}
