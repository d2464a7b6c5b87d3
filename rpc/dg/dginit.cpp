/* The datagram protocol's start-up and its four entry vectors: rpc__dg_init
 * hands the runtime core the call, management, binding and network
 * vectors; the call vector's thin slots wrap the common call under its
 * lock; the statistics are reported at exit when asked for (debug switch
 * 19 at level 5). */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "rpc/dg/dgccall.h"
#include "rpc/dg/dglive.h"
#include "rpc/dg/dgpool.h"
#include "rpc/dg/dgquestion.h"
#include "rpc/dg/dgscall.h"
#include "rpc/dg/dgwait.h"
#include "rpc/comcthd.h"
#include "rpc/cominit.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcsts.h"

unsigned32 rpc_g_dg_server_boot_time;

namespace {

constexpr unsigned32 kStatsSwitch = 19;

uint8_t *const kPoison = reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(0xDEADDEADu));

rpc_dg_call_p_t dg(rpc_call_rep_p_t call) {
  return reinterpret_cast<rpc_dg_call_p_t>(call);
}

/* The data representation of a received packet as the stub reads it. */
void drep_of(const rpc_dg_recvq_elt_t *rqe, rpc_drep_p_t drep) {
  unsigned8 *d = reinterpret_cast<unsigned8 *>(drep);
  const unsigned8 *wire = rqe->pkt + 4; /* drep bytes as received */
  d[0] = wire[0]; /* integer (high nibble) and character representation */
  d[1] = wire[1]; /* floating-point representation */
  d[2] = 0;
  d[3] = 0;
}

void release_empty(rpc_iovector_elt_t *data) {
  if (data->data_len != 0 || !data->buff_addr) return;
  if (!data->buff_dealloc) RPC_FATAL("(data)->buff_dealloc != NULL");
  data->buff_dealloc(data->buff_addr);
  data->buff_dealloc = nullptr;
  data->buff_addr = kPoison;
  data->data_addr = kPoison;
}

}  // namespace

void rpc__dg_call_transmit(rpc_call_rep_p_t call_, rpc_iovector_p_t data, unsigned32 *status) {
  rpc_dg_call_p_t call = dg(call_);
  /* The state is looked at under the lock: the listener orphans a server
   * call under it while its stub runs. */
  RPC_DG_CALL_LOCK(call);
  if (RPC_DG_CALL_IS_CLIENT(call)) {
    if (call->state != rpc_e_dg_cs_init && call->state != rpc_e_dg_cs_xmit)
      RPC_FATAL("call->state == rpc_e_dg_cs_init || call->state == rpc_e_dg_cs_xmit");
  } else if (call->state != rpc_e_dg_cs_recv && call->state != rpc_e_dg_cs_xmit && call->state != rpc_e_dg_cs_orphan) {
    RPC_FATAL("call->state == rpc_e_dg_cs_recv || call->state == rpc_e_dg_cs_xmit || call->state == rpc_e_dg_cs_orphan");
  }
  rpc__dg_call_transmit_int(call, data, status);
  RPC_DG_CALL_UNLOCK(call);
}

void rpc__dg_call_transceive(rpc_call_rep_p_t call_, rpc_iovector_p_t send, rpc_iovector_elt_t *recv, rpc_drep_p_t drep,
                     unsigned32 *status) {
  rpc_dg_ccall_p_t ccall = reinterpret_cast<rpc_dg_ccall_p_t>(call_);
  rpc_dg_call_p_t call = &ccall->c;
  if (!RPC_DG_CALL_IS_CLIENT(call)) RPC_FATAL("RPC_DG_CALL_IS_CLIENT(&ccall->c)");
  if (call->state != rpc_e_dg_cs_init && call->state != rpc_e_dg_cs_xmit)
    RPC_FATAL("ccall->c.state == rpc_e_dg_cs_init || ccall->c.state == rpc_e_dg_cs_xmit");
  RPC_DG_CALL_LOCK(call);
  if (call->state == rpc_e_dg_cs_init || (send && send->num_elt > 0)) {
    rpc__dg_call_transmit_int(call, send, status);
    if (*status != rpc_s_ok) {
      RPC_DG_CALL_UNLOCK(call);
      return;
    }
  }
  rpc__dg_call_xmitq_push(call, status);
  if (*status != rpc_s_ok) {
    RPC_DG_CALL_UNLOCK(call);
    return;
  }
  if (call->xq.base_flags & RPC_C_DG_PF_MAYBE) {
    memset(recv, 0, sizeof *recv);
    call->rq.all_pkts_recvd = 1;
  } else {
    rpc__dg_ccall_reset_ping(ccall, RPC_C_DG_FIRST_PING_WAIT);
    rpc__dg_call_set_state(call, rpc_e_dg_cs_recv);
    rpc__dg_call_receive_int(call, recv, status);
    if (*status == rpc_s_ok) {
      if (recv->buff_addr) drep_of(reinterpret_cast<rpc_dg_recvq_elt_p_t>(recv->buff_addr), drep);
      release_empty(recv);
    }
  }
  rpc_dg_binding_client_p_t h = ccall->h;
  if (h && !h->c.bound_server_instance && ccall->server_bound) {
    if (RPC_MUTEX_TRY_LOCK(rpc_g_global_mutex) != 1) {
      RPC_DG_CALL_UNLOCK(call);
      RPC_MUTEX_LOCK(rpc_g_global_mutex);
      RPC_DG_CALL_LOCK(call);
    }
    unsigned32 st;
    h->server_boot = call->xq.hdr.server_boot;
    rpc__naf_addr_overcopy(call->addr, &h->c.rpc_addr, &st);
    h->c.bound_server_instance = 1;
    h->c.addr_has_endpoint = 1;
    RPC_DBG_PRINTF(rpc_es_dbg_general, 5, ("(rpc__dg_call_transceive) unblocking serialized waiters...\n"));
    RPC_COND_BROADCAST(rpc_g_global_cond);
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  }
  RPC_DG_CALL_UNLOCK(call);
}

void rpc__dg_call_receive(rpc_call_rep_p_t call_, rpc_iovector_elt_t *data, unsigned32 *status) {
  rpc_dg_call_p_t call = dg(call_);
  RPC_DG_CALL_LOCK(call);
  if (call->state != rpc_e_dg_cs_recv && call->state != rpc_e_dg_cs_orphan)
    RPC_FATAL("call->state == rpc_e_dg_cs_recv || call->state == rpc_e_dg_cs_orphan");
  rpc__dg_call_receive_int(call, data, status);
  if (*status == rpc_s_ok) release_empty(data);
  RPC_DG_CALL_UNLOCK(call);
}

void rpc__dg_call_block_until_free(rpc_call_rep_p_t call, unsigned32 *status) {
  if (!RPC_DG_CALL_IS_SERVER(dg(call))) RPC_FATAL("RPC_DG_CALL_IS_SERVER((rpc_dg_call_p_t) call_)");
  *status = rpc_s_ok;
}

void rpc__dg_call_fault(rpc_call_rep_p_t call_, rpc_iovector_p_t fault, unsigned32 *status) {
  rpc_dg_call_p_t call = dg(call_);
  if (!RPC_DG_CALL_IS_SERVER(call)) RPC_FATAL("RPC_DG_CALL_IS_SERVER(&scall->c)");
  RPC_DG_CALL_LOCK(call);
  rpc__dg_recvq_free(&call->rq);
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                 ("(rpc__dg_call_fault) call has faulted [%s]\n", rpc__dg_act_seq_string(&call->xq.hdr)));
  if (call->xq.head) rpc__dg_xmitq_free(&call->xq, call);
  rpc__dg_xmitq_reinit(&call->xq);
  call->xq.hdr.ptype = RPC_C_DG_PT_FAULT;
  /* The stub learns whether its fault went out. */
  rpc__dg_call_transmit_int(call, fault, status);
  RPC_DG_CALL_UNLOCK(call);
}

/* Cancels reach datagram calls through the local-cancel path; nothing in
 * the runtime asks a datagram call to be alerted. */
void rpc__dg_call_alert(rpc_call_rep_p_t, unsigned32 *status) {
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(rpc__dg_call_alert) not yet implemented\n"));
  *status = rpc_s_coding_error;
}

void rpc__dg_call_receive_fault(rpc_call_rep_p_t call_, rpc_iovector_elt_t *data, rpc_drep_p_t drep, unsigned32 *status) {
  rpc_dg_ccall_p_t ccall = reinterpret_cast<rpc_dg_ccall_p_t>(call_);
  if (!RPC_DG_CALL_IS_CLIENT(&ccall->c)) RPC_FATAL("RPC_DG_CALL_IS_CLIENT(&ccall->c)");
  RPC_DG_CALL_LOCK(&ccall->c);
  if (!ccall->fault_rqe) RPC_FATAL("ccall->fault_rqe != NULL");
  rpc_dg_recvq_elt_p_t rqe = ccall->fault_rqe;
  rpc_dg_call_p_t c = &ccall->c;
  if (c->key_info && c->auth_epv) {
    unsigned32 st = rpc_s_ok;
    unsigned32 len = rqe->hdrp->len;
    if (rqe->pkt_len < len + c->auth_epv->overhead + RPC_C_DG_PKT_HDR_SIZE ||
        rqe->hdrp->auth_proto != c->auth_epv->auth_proto)
      st = nca_s_invalid_auth_trailer;
    else
      c->auth_epv->recv_ck(c->key_info, rqe, RPC_DG_RQE_BODY(rqe) + len, &st);
    if (st != rpc_s_ok && st != rpc_s_dg_auth_keep) {
      rpc__dg_pkt_free_rqe(rqe, c);
      ccall->fault_rqe = nullptr;
      *status = st;
      RPC_DG_CALL_UNLOCK(c);
      return;
    }
  }
  data->buff_dealloc = rpc__dg_pkt_free_rqe_for_stub;
  data->flags = 0;
  data->buff_addr = reinterpret_cast<unsigned8 *>(rqe);
  data->buff_len = RPC_C_DG_RQE_STUB_BUFF_LEN;
  data->data_addr = RPC_DG_RQE_BODY(rqe);
  data->data_len = rqe->hdrp->len;
  drep_of(rqe, drep);
  ccall->fault_rqe = nullptr;
  *status = rpc_s_ok;
  RPC_DG_CALL_UNLOCK(c);
}

boolean32 rpc__dg_call_did_mgr_execute(rpc_call_rep_p_t call_, unsigned32 *status) {
  rpc_dg_ccall_p_t ccall = reinterpret_cast<rpc_dg_ccall_p_t>(call_);
  *status = rpc_s_ok;
  RPC_DG_CALL_LOCK(&ccall->c);
  boolean32 result;
  if (ccall->c.xq.hdr.server_boot == 0 && !(ccall->c.xq.base_flags & RPC_C_DG_PF_IDEMPOTENT)) {
    result = false;
  } else {
    switch (ccall->reject_status) {
      case 0x1C010002u:
      case 0x1C010003u:
      case 0x1C010006u:
      case 0x1C010017u:
      case 0x1C00000Bu:
      case 0x1C00000Cu:
        result = false;
        break;
      default:
        result = true;
        break;
    }
  }
  RPC_DG_CALL_UNLOCK(&ccall->c);
  return result;
}

namespace {

unsigned32 inq_calls_sent(void) {
  return __atomic_load_n(&rpc_g_dg_stats.calls_sent, __ATOMIC_RELAXED);
}
unsigned32 inq_calls_rcvd(void) {
  return __atomic_load_n(&rpc_g_dg_stats.calls_rcvd, __ATOMIC_RELAXED);
}
unsigned32 inq_pkts_sent(void) {
  return __atomic_load_n(&rpc_g_dg_stats.pkts_sent, __ATOMIC_RELAXED);
}
unsigned32 inq_pkts_rcvd(void) {
  return __atomic_load_n(&rpc_g_dg_stats.pkts_rcvd, __ATOMIC_RELAXED);
}

rpc_protocol_call_vector_t call_epv = {rpc__dg_call_start,
                                       rpc__dg_call_transmit,
                                       rpc__dg_call_transceive,
                                       rpc__dg_call_receive,
                                       rpc__dg_call_end,
                                       rpc__dg_call_block_until_free,
                                       rpc__dg_call_fault,
                                       rpc__dg_call_alert,
                                       rpc__dg_call_receive_fault,
                                       rpc__dg_call_did_mgr_execute};

rpc_protocol_mgmt_vector_t mgmt_epv = {inq_calls_sent, inq_calls_rcvd, inq_pkts_sent, inq_pkts_rcvd};

rpc_protocol_network_vector_t network_epv = {
    rpc__dg_network_use_protseq,     rpc__dg_network_mon,          rpc__dg_network_stop_mon,
    rpc__dg_network_maint,           rpc__dg_network_stop_maint,
    rpc__dg_network_select_dispatch, rpc__dg_network_inq_prot_vers};

void stats_at_exit() {
  rpc__dg_stats_print();
}

}  // namespace

void rpc__dg_network_inq_prot_vers(unsigned8 *prot_id, unsigned32 *major, unsigned32 *minor, unsigned32 *status) {
  *prot_id = 10;
  *major = 4;
  *minor = 0;
  *status = rpc_s_ok;
}

void rpc__dg_init(rpc_protocol_call_vector_p_t *call_epv_out, rpc_protocol_mgmt_vector_p_t *mgmt_epv_out,
                  rpc_protocol_binding_vector_p_t *binding_epv_out, rpc_protocol_network_vector_p_t *network_epv_out,
                  rpc_prot_fork_handler_fn_t *fork_handler, unsigned32 *status) {
  *call_epv_out = &call_epv;
  *mgmt_epv_out = &mgmt_epv;
  *binding_epv_out = &rpc_g_dg_binding_epv;
  *network_epv_out = &network_epv;
  *fork_handler = nullptr;
  if (rpc_g_dg_server_boot_time == 0) {
    dce_timeb_t now;
    dce_ftime(&now);
    rpc_g_dg_server_boot_time = now.time;
  }
  rpc__dg_ccall_install();
  /* The server calls' waits on their clients, and their end when the
   * server stops (with the questions it has out). */
  rpc__dg_wait_install();
  rpc__dg_pkt_pool_init();
  rpc__dg_network_sock_init();
  rpc__dg_maintain_init();
  rpc__dg_monitor_init();
  convq_init();
  static bool registered = false;
  if (RPC_DBG(kStatsSwitch, 5) && !registered) {
    registered = true;
    atexit(stats_at_exit);
  }
  *status = rpc_s_ok;
}

void rpc__dg_stats_print(void) {
  const rpc_dg_stats_t &s = rpc_g_dg_stats;
  auto v = [](const unsigned32 &x) { return static_cast<unsigned long>(__atomic_load_n(&x, __ATOMIC_RELAXED)); };
  fprintf(stderr, "RPC DG Protocol Statistics\n");
  fprintf(stderr, "--------------------------------------------------------\n");
  fprintf(stderr, "Calls sent:            %9lu\n", v(s.calls_sent));
  fprintf(stderr, "Calls rcvd:            %9lu\n", v(s.calls_rcvd));
  fprintf(stderr, "Pkts sent:             %9lu\n", v(s.pkts_sent));
  fprintf(stderr, "Pkts rcvd:             %9lu\n", v(s.pkts_rcvd));
  fprintf(stderr, "Broadcasts sent:       %9lu\n", v(s.brds_sent));
  fprintf(stderr, "Dups sent:             %9lu\n", v(s.dups_sent));
  fprintf(stderr, "Dups rcvd:             %9lu\n", v(s.dups_rcvd));
  fprintf(stderr, "Out of orders rcvd:    %9lu\n", v(s.oo_rcvd));
  fprintf(stderr, "\nBreakdown by packet type               sent            rcvd\n");
  fprintf(stderr, "------------------------------------------------------------------\n");
  for (unsigned i = 0; i < RPC_C_DG_PT_COUNT; i++)
    fprintf(stderr, "(%02u) %-10s                   %9lu             %9lu\n", i, rpc__dg_pkt_name(i),
            v(s.pstats[i].sent), v(s.pstats[i].rcvd));
}
