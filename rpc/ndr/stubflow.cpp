/* The client and server stub flows. Both run under a TRY frame, so nothing
 * here holds an object with a destructor, and every local a handler or the
 * clean-up reads after a raise lives in memory (the marshalling state, whose
 * address the interpreters hold) or is volatile. The clean-up of the client
 * flow may itself raise (the report step): the normal path leaves the TRY
 * frame before it so that such a raise goes to the caller's frame. */
#include "rpc/ndr/stubflow.h"

#include <string.h>

#include "rpc/dce_pthread.h"
#include "rpc/exc_handling.h"
#include "rpc/ndr/ndrbase.h"
#include "rpc/ndr/ndrunmar.h"
#include "rpc/ndr/nodetbl.h"
#include "rpc/ndr/stubexc.h"
#include "rpc/ndr/stubmem.h"
#include "rpc/rpcsts.h"

namespace {

/* Elements a failed transmit left with the sender go back to it. */
void release_unsent(rpc_ss_marsh_state_t *state) {
  for (unsigned16 i = 0; i < state->iovec.num_elt; i++) {
    rpc_iovector_elt_t *e = &state->iovec.elt[i];
    if (e->buff_dealloc && e->buff_addr != RPC_C_IOVECTOR_ELT_RELEASED) rpc__iovector_elt_release(e);
  }
  state->iovec.num_elt = 0;
}

/* Storage of one server-side parameter: large enough for the by-reference
 * structures of these interfaces (a UUID, an interface identifier, a
 * context handle's wire form). */
union ServerSlot {
  unsigned8 bytes[32];
  pointer_t pointer;
  unsigned32 word;
};

}  // namespace

rpc_syntax_id_t rpc_g_ndr_syntax_id[1] = {
    {{0x8a885d04, 0x1ceb, 0x11c9, 0x9f, 0xe8, {0x08, 0x00, 0x2b, 0x10, 0x48, 0x60}}, 2},
};

void rpc__stub_client_call(const rpc_stub_client_op_t *op, rpc_binding_handle_t binding, pointer_t *params,
                           unsigned32 *comm_status) {
  unsigned32 fault_code = 0;
  unsigned32 user_exc_index = 0;
  // Set once, after the one-time set-up; read by every calling thread.
  if (!__atomic_load_n(&rpc_g_stub_client_inited, __ATOMIC_ACQUIRE)) rpc__stub_init_once();
  int saved_cancel = dce_pthread_setasynccancel(0);
  rpc_ss_marsh_state_t state;
  rpc_ss_marsh_state_t *const s = &state;
  rpc__stub_marsh_state_init(op->type_vector, s);
  rpc_iovector_elt_t reply;
  memset(&reply, 0, sizeof reply);
  unsigned8 drep[4] = {0x10, 0, 0, 0};
  rpc_transfer_syntax_p_t syntax = nullptr;
  const exc_t *const pipe_error = rpc__stub_exception(rpc_s_fault_pipe_comm_error);

  TRY
    s->call = nullptr;
    s->received_elt = nullptr;
    s->offset_vector = op->offset_vector;
    s->routine_vector = op->routine_vector;
    s->param_vector = params;
    s->binding = binding;
    s->mode = 0;
    s->param_word = 0;
    if (op->node_table) rpc__stub_node_table_init(&s->node_table, &s->mem);
    if (op->client_alloc) rpc__stub_get_client_alloc_free(s);
    rpc_comm_start_call(binding, op->options, const_cast<rpc_if_rep_p_t>(op->ifspec), op->opnum, &s->call, &syntax,
                        &s->status);
    if (s->status == rpc_s_ok) {
      rpc__ndr_marshall_interp(op->in_count, op->in_list, params, s);
      s->received_elt = &reply;
      rpc_comm_transceive(s->call, &s->iovec, &reply, reinterpret_cast<rpc_drep_p_t>(drep), &s->status);
      if (s->status != rpc_s_ok) {
        s->received_elt = nullptr;
        release_unsent(s);
      } else {
        s->sender_drep = rpc__ndr_unpack_drep(drep);
        if (op->no_reply) {
          /* A maybe call has no answer: whatever element came is not read. */
          if (reply.buff_dealloc) rpc__iovector_elt_release(&reply);
          s->received_elt = nullptr;
        }
        rpc__ndr_unmarshall_interp(op->out_count, op->out_list, params, s);
      }
    }
    exc_pop_ctx(&exc_ctx__);
  CATCH(*pipe_error)
    /* The interpreters left the failed receive's or send's status in the
     * state; it is reported below like a failed transceive. */
  FINALLY
    rpc__stub_marsh_state_cleanup(s);
    rpc__stub_client_call_end(&s->call, &fault_code, &user_exc_index, &s->status);
    if (s->mem.memory) rpc__stub_mem_free_all(&s->mem.memory);
    rpc__stub_client_report(fault_code, user_exc_index, s->status, &saved_cancel,
                            s->status != rpc_s_ok ? comm_status : nullptr, nullptr, nullptr, s);
    dce_pthread_setasynccancel(saved_cancel);
  ENDTRY
}

void rpc__stub_server_call(const rpc_stub_server_op_t *op, rpc_binding_handle_t binding, rpc_call_handle_t call,
                           rpc_iovector_elt_t *elt, pointer_t drep, rpc_mgr_epv_t mgr_epv, unsigned32 *status) {
  if (!__atomic_load_n(&rpc_g_stub_server_inited, __ATOMIC_ACQUIRE)) rpc__stub_server_init();
  rpc_ss_marsh_state_t state;
  rpc_ss_marsh_state_t *const s = &state;
  rpc__stub_marsh_state_init(op->type_vector, s);
  ServerSlot locals[RPC_STUB_MAX_SLOTS];
  memset(locals, 0, sizeof locals);
  pointer_t params[RPC_STUB_MAX_SLOTS];
  for (unsigned32 i = 0; i < RPC_STUB_MAX_SLOTS; i++) params[i] = &locals[i];
  rpc_stub_thread_support_t support;
  memset(&support, 0, sizeof support);
  volatile int previous_cancel = -1;

  TRY
    s->offset_vector = op->offset_vector;
    s->routine_vector = op->routine_vector;
    s->call = call;
    s->binding = binding;
    memcpy(&s->sender_drep, drep, sizeof s->sender_drep);
    s->received_elt = elt;
    s->param_vector = params;
    s->mode = 1;
    s->param_word = 0;
    if (op->manager_allocates) {
      rpc__stub_mem_handle_init(&support, &s->mem);
      rpc__stub_node_table_init(&s->node_table, &s->mem);
    }
    rpc__ndr_unmarshall_interp(op->in_count, op->in_list, params, s);
    previous_cancel = dce_pthread_setcancel(1);
    op->call_manager(mgr_epv, binding, params);
    dce_pthread_setcancel(previous_cancel);
    previous_cancel = -1;
    rpc__ndr_marshall_interp(op->out_count, op->out_list, params, s);
    if (s->iovec.num_elt != 0) {
      rpc_comm_transmit(call, &s->iovec, &s->status);
      if (s->status != rpc_s_ok) release_unsent(s);
    }
  CATCH_ALL
    /* The manager may have been left with general cancellation on. */
    if (previous_cancel != -1) dce_pthread_setcancel(previous_cancel);
    rpc__stub_marsh_state_cleanup(s);
    if (THIS_CATCH->kind != EXC_KIND_STATUS || THIS_CATCH->value.status != rpc_s_fault_pipe_comm_error) {
      rpc__stub_server_user_exception(call, THIS_CATCH, 0, nullptr, s);
      s->status = rpc_s_ok;
    }
  ENDTRY
  if (op->manager_allocates) rpc__stub_mem_handle_release();
  if (s->mem.memory) rpc__stub_mem_free_all(&s->mem.memory);
  if (s->status != rpc_s_ok) {
    exc_t e;
    if (s->status == rpc_s_call_cancelled)
      e = exc_e_cancel;
    else
      exc_set_status(&e, rpc_s_fault_remote_comm_failure);
    rpc__stub_server_send_fault(call, &e);
    s->status = rpc_s_ok;
  }
  *status = s->status;
}
