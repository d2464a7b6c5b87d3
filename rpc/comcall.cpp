/* The call interface over the protocol table. rpc_comm_start_call checks
 * the binding and the interface description and starts the call on the
 * binding's protocol; the other routines forward to the protocol the call
 * record names. Start, transmit, transceive, receive and end leave their
 * lock-trace codes on entry and on return. A protocol slot may raise (a
 * cancel in a wait): these frames hold nothing that would need unwinding. */
#include "rpc/comcall.h"

#include "rpc/combind.h"
#include "rpc/comif.h"
#include "rpc/cominit.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcsts.h"

namespace {

rpc_protocol_call_vector_p_t call_epv(rpc_call_rep_p_t call) {
  return rpc_g_protocol_id[call->protocol_id].call_epv;
}

}  // namespace

void rpc__iovector_elt_release(rpc_iovector_elt_t *elt) {
  if (elt->buff_dealloc) elt->buff_dealloc(elt->buff_addr);
  elt->buff_dealloc = nullptr;
  elt->buff_addr = RPC_C_IOVECTOR_ELT_RELEASED;
  elt->data_addr = RPC_C_IOVECTOR_ELT_RELEASED;
}

void rpc_comm_start_call(rpc_binding_handle_t binding, unsigned32 call_options, rpc_if_rep_p_t ifspec,
                         unsigned32 opnum, rpc_call_handle_t *call, rpc_transfer_syntax_p_t *syntax,
                         unsigned32 *status) {
  rpc__lock_trace(772);
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  if (!rpc__binding_validate(binding, FALSE, status)) {
    *call = nullptr;
  } else if (ifspec->ifspec_vers != 1) {
    *status = rpc_s_wrong_ifspec_version;
  } else if (ifspec->stub_rtl_if_vers > 2) {
    *status = rpc_s_unsupported_stub_version;
  } else {
    rpc_call_rep_p_t made = rpc_g_protocol_id[binding->protocol_id].call_epv->call_start(
        binding, call_options, ifspec, opnum, syntax, status);
    if (*status == rpc_s_ok) {
      made->protocol_id = binding->protocol_id;
      *call = made;
    }
  }
  rpc__lock_trace(773);
}

void rpc_comm_transmit(rpc_call_handle_t call, rpc_iovector_p_t data, unsigned32 *status) {
  rpc__lock_trace(774);
  *status = rpc_s_coding_error;
  call_epv(call)->call_transmit(call, data, status);
  rpc__lock_trace(775);
}

void rpc_comm_transceive(rpc_call_handle_t call, rpc_iovector_p_t in_data, rpc_iovector_elt_t *out_data,
                         rpc_drep_p_t drep, unsigned32 *status) {
  rpc__lock_trace(776);
  *status = rpc_s_coding_error;
  call_epv(call)->call_transceive(call, in_data, out_data, drep, status);
  rpc__lock_trace(777);
}

void rpc_comm_receive(rpc_call_handle_t call, rpc_iovector_elt_t *data, unsigned32 *status) {
  rpc__lock_trace(778);
  *status = rpc_s_coding_error;
  call_epv(call)->call_receive(call, data, status);
  rpc__lock_trace(779);
}

void rpc_comm_end_call(rpc_call_handle_t *call, unsigned32 *status) {
  rpc__lock_trace(780);
  *status = rpc_s_coding_error;
  call_epv(*call)->call_end(call, status);
  rpc__lock_trace(781);
}

void rpc_comm_block_until_free(rpc_call_handle_t call, unsigned32 *status) {
  *status = rpc_s_coding_error;
  call_epv(call)->call_block_until_free(call, status);
}

void rpc_comm_transmit_fault(rpc_call_handle_t call, rpc_iovector_p_t fault, unsigned32 *status) {
  *status = rpc_s_coding_error;
  call_epv(call)->call_transmit_fault(call, fault, status);
}

void rpc_comm_alert(rpc_call_handle_t call, unsigned32 *status) {
  *status = rpc_s_coding_error;
  call_epv(call)->call_alert(call, status);
}

void rpc_comm_receive_fault(rpc_call_handle_t call, rpc_iovector_elt_t *data, rpc_drep_p_t drep,
                            unsigned32 *status) {
  *status = rpc_s_coding_error;
  call_epv(call)->call_receive_fault(call, data, drep, status);
}

boolean32 rpc_comm_did_mgr_execute(rpc_call_handle_t call, unsigned32 *status) {
  *status = rpc_s_coding_error;
  return call_epv(call)->call_did_mgr_execute(call, status);
}

void rpc__comm_inq_stats(rpc_comm_stats_t *stats) {
  *stats = rpc_comm_stats_t{};
  for (const rpc_protocol_table_entry_t &row : rpc_g_protocol_id) {
    if (!RPC_PROTOCOL_INQ_SUPPORTED(row.rpc_protocol_id) || !row.mgmt_epv) continue;
    stats->calls_rcvd += row.mgmt_epv->mgmt_inq_calls_rcvd();
    stats->calls_sent += row.mgmt_epv->mgmt_inq_calls_sent();
    stats->pkts_rcvd += row.mgmt_epv->mgmt_inq_pkts_rcvd();
    stats->pkts_sent += row.mgmt_epv->mgmt_inq_pkts_sent();
  }
}
