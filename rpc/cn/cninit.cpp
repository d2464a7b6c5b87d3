// The connection-oriented protocol's start-up and the vectors it hands the
// runtime besides the call and network vectors: its binding records (the
// common head, the association group the binding talks through, and the
// endpoint-resolution mark), the management counters and the statistics.
//
// Start-up makes its condition, the lookaside lists (fragment buffers,
// association blocks, presentation and security contexts, calls, bindings)
// and the association group table with its reclaim timers, once; tests and
// the fuzz target that drive the protocol without the runtime's start-up
// call rpc__cn_lists_init for the same.
#include "rpc/cn/cninit.h"

#include <stdlib.h>

#include "rpc/cn/cnassoc.h"
#include "rpc/cn/cncall.h"
#include "rpc/cn/cnctx.h"
#include "rpc/cn/cnfbuf.h"
#include "rpc/cn/cngrp.h"
#include "rpc/cn/cnnet.h"
#include "rpc/cn/cnpkt.h"
#include "rpc/cn/cnstop.h"
#include "rpc/cn/cnsts.h"
#include "rpc/combind.h"
#include "rpc/comcthd.h"
#include "rpc/cominit.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcsts.h"

namespace {

#define RPC_C_MEM_CN_BINDING_REP 37
#define RPC_C_CN_BINDING_LOOKASIDE_MAX 8

rpc_list_desc_t binding_list;
dce_pthread_once_t lists_once = dce_pthread_once_init;

void MakeLists() {
  rpc__cn_stats_clear();
  RPC_COND_INIT(rpc_g_cn_lookaside_cond);
  rpc__cn_local_id_seed();
  rpc_g_cn_next_call_id = 0;
  rpc__list_desc_init(&rpc_g_cn_call_list, RPC_C_CN_CALL_LOOKASIDE_MAX, sizeof(rpc_cn_call_rep_t),
                      RPC_C_MEM_CN_CALL_REP, rpc__cn_call_ccb_create, rpc__cn_call_ccb_free, &rpc_g_global_mutex,
                      &rpc_g_cn_lookaside_cond);
  // The runtime's bindings module frees bindings without the global mutex:
  // their list takes the list layer's own.
  rpc__list_desc_init(&binding_list, RPC_C_CN_BINDING_LOOKASIDE_MAX, sizeof(rpc_cn_binding_rep_t),
                      RPC_C_MEM_CN_BINDING_REP, nullptr, nullptr, nullptr, nullptr);
  rpc__cn_fragbuf_init();
  rpc__cn_assoc_lists_init();
  rpc__cn_syntax_list_init();
  rpc__cn_assoc_grp_tbl_init();
}

rpc_cn_binding_rep_p_t CnB(rpc_binding_rep_p_t b) { return reinterpret_cast<rpc_cn_binding_rep_p_t>(b); }

// ---- Binding vector ----

rpc_binding_rep_p_t BindingAlloc(boolean32 is_server, unsigned32 *status) {
  auto *b = static_cast<rpc_cn_binding_rep_p_t>(rpc__list_element_alloc(&binding_list, TRUE));
  b->being_resolved = FALSE;
  b->grp_id.all = 0;
  (void)is_server;
  b->common.rpc_addr = nullptr;
  b->common.auth_info = nullptr;
  *status = rpc_s_ok;
  return &b->common;
}

void ClientGroup(rpc_binding_rep_p_t b, unsigned32 *status) {
  *status = rpc_s_ok;
  if (b->is_server) return;
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  unsigned32 st;
  CnB(b)->grp_id = b->rpc_addr ? rpc__cn_assoc_grp_lkup_by_addr(b->rpc_addr, RPC_C_CN_ASSOC_GRP_CLIENT, &st)
                               : rpc_cn_local_id_t{0};
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
}

void BindingReset(rpc_binding_rep_p_t b, unsigned32 *status) {
  CnB(b)->grp_id.all = 0;
  *status = rpc_s_ok;
}

void BindingFree(rpc_binding_rep_p_t *b, unsigned32 *status) {
  rpc__list_element_free(&binding_list, *b);
  *b = nullptr;
  *status = rpc_s_ok;
}

void BindingInqAddr(rpc_binding_rep_p_t b, rpc_addr_p_t *addr, unsigned32 *status) {
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  unsigned32 type = b->is_server ? RPC_C_CN_ASSOC_GRP_SERVER : RPC_C_CN_ASSOC_GRP_CLIENT;
  unsigned32 st;
  rpc_cn_local_id_t id = rpc__cn_assoc_grp_lkup_by_id(CnB(b)->grp_id, type, &st);
  rpc_cn_assoc_grp_p_t grp = st == rpc_s_ok ? rpc__cn_assoc_grp_from_id(id) : nullptr;
  if (!grp) {
    *status = rpc_s_connection_closed;
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return;
  }
  if (!grp->address) {
    auto *assoc = static_cast<rpc_cn_assoc_p_t>(grp->assocs.first);
    if (!assoc) {
      *status = rpc_s_connection_closed;
      RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
      return;
    }
    unsigned32 protseq = 0;
    rpc__naf_desc_inq_protseq_id(assoc->socket, RPC_C_PROTOCOL_ID_NCACN, &protseq, status);
    if (*status == rpc_s_ok) rpc__naf_desc_inq_peer_addr(assoc->socket, protseq, addr, status);
    if (*status == rpc_s_ok) rpc__naf_addr_copy(*addr, &grp->address, status);
  } else {
    rpc__naf_addr_copy(grp->address, addr, status);
  }
  if (*status == rpc_s_ok) {
    if (b->rpc_addr && b->rpc_addr != *addr) {
      unsigned32 free_st;
      rpc__naf_addr_free(&b->rpc_addr, &free_st);
    }
    b->rpc_addr = *addr;
  }
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
}

void BindingInqClient(rpc_binding_rep_p_t b, rpc_client_handle_t *client, unsigned32 *status) {
  rpc_cn_local_id_t id = CnB(b)->grp_id;
  *client = reinterpret_cast<rpc_client_handle_t>(static_cast<uintptr_t>(id.all));
  *status = RPC_CN_LOCAL_ID_VALID(id) ? rpc_s_ok : rpc_s_invalid_binding;
}

void BindingCopy(rpc_binding_rep_p_t src, rpc_binding_rep_p_t dst, unsigned32 *status) {
  CnB(dst)->grp_id = CnB(src)->grp_id;
  *status = rpc_s_ok;
}

void BindingCrossFork(rpc_binding_rep_p_t, unsigned32 *status) { *status = rpc_s_ok; }

rpc_protocol_binding_vector_t binding_epv = {BindingAlloc,   ClientGroup,      BindingReset,
                                             ClientGroup,    BindingFree,      BindingInqAddr,
                                             BindingInqClient, BindingCopy,   BindingCrossFork};

// ---- Management vector ----

unsigned32 CallsSent() { return rpc_g_cn_stats.calls_sent.load(std::memory_order_relaxed); }
unsigned32 CallsRcvd() { return rpc_g_cn_stats.calls_rcvd.load(std::memory_order_relaxed); }
unsigned32 PktsSent() { return rpc_g_cn_stats.pkts_sent.load(std::memory_order_relaxed); }
unsigned32 PktsRcvd() { return rpc_g_cn_stats.pkts_rcvd.load(std::memory_order_relaxed); }

rpc_protocol_mgmt_vector_t mgmt_epv = {CallsSent, CallsRcvd, PktsSent, PktsRcvd};

}  // namespace

void rpc__cn_stats_clear(void) {
  rpc_cn_stats_t &s = rpc_g_cn_stats;
  for (std::atomic<unsigned32> *c : {&s.calls_sent, &s.calls_rcvd, &s.pkts_sent, &s.pkts_rcvd, &s.connections,
                                     &s.closed_connections, &s.alloced_assocs, &s.dealloced_assocs,
                                     &s.aborted_assocs, &s.assoc_grps})
    c->store(0, std::memory_order_relaxed);
  for (rpc_cn_pkt_stats_t &p : s.pstats) {
    p.sent.store(0, std::memory_order_relaxed);
    p.rcvd.store(0, std::memory_order_relaxed);
  }
}

void rpc__cn_lists_init(void) { dce_pthread_once(&lists_once, MakeLists); }

void rpc__cn_init(rpc_protocol_call_vector_p_t *call_epv, rpc_protocol_mgmt_vector_p_t *mgmt,
                  rpc_protocol_binding_vector_p_t *binding, rpc_protocol_network_vector_p_t *network,
                  rpc_prot_fork_handler_fn_t *fork_handler, unsigned32 *status) {
  *status = rpc_s_coding_error;
  rpc__cn_lists_init();
  *call_epv = &rpc_g_cn_call_epv;
  *mgmt = &mgmt_epv;
  *binding = &binding_epv;
  *network = &rpc_g_cn_network_epv;
  // A server that stops ends its connections' waits on their peers.
  rpc_g_cthread_end_peer_waits[RPC_C_PROTOCOL_ID_NCACN] = rpc__cn_end_peer_waits;
  // A full pool gives up the call of the host holding the most first.
  rpc__cn_give_up_install();
  if (RPC_DBG(19, 5)) atexit(rpc__cn_stats_print);
  *fork_handler = nullptr;
  *status = rpc_s_ok;
}
