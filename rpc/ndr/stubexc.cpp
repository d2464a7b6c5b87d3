/* The stub support's exceptions and fault mapping. The fault table below is
 * the only place that knows which exception a fault code stands for: the
 * server reads it by the exception column, the client by the fault code.
 * The exception objects are written once under the stub support's once
 * block and only read afterwards. */
#include "rpc/ndr/stubexc.h"

#include <string.h>

#include <atomic>

#include "rpc/dce_pthread.h"
#include "rpc/ndr/stubchar.h"
#include "rpc/ndr/stubmem.h"
#include "rpc/rpcsts.h"

exc_t rpc_g_stub_exceptions[RPC_STUB_EXCEPTION_COUNT];

const unsigned32 rpc_g_stub_exception_status[RPC_STUB_EXCEPTION_COUNT] = {
    0x16c9a001u, 0x16c9a006u, 0x16c9a00du, 0x16c9a00eu, 0x16c9a012u, 0x16c9a016u, 0x16c9a017u, 0x16c9a01au,
    0x16c9a01bu, 0x16c9a01du, 0x16c9a01fu, 0x16c9a020u, 0x16c9a026u, 0x16c9a028u, 0x16c9a029u, 0x16c9a02au,
    0x16c9a02cu, 0x16c9a02du, 0x16c9a02eu, 0x16c9a02fu, 0x16c9a030u, 0x16c9a034u, 0x16c9a035u, 0x16c9a036u,
    0x16c9a037u, 0x16c9a038u, 0x16c9a03au, 0x16c9a03eu, 0x16c9a041u, 0x16c9a042u, 0x16c9a043u, 0x16c9a044u,
    0x16c9a045u, 0x16c9a046u, 0x16c9a047u, 0x16c9a048u, 0x16c9a049u, 0x16c9a04au, 0x16c9a04bu, 0x16c9a04cu,
    0x16c9a04du, 0x16c9a04eu, 0x16c9a050u, 0x16c9a052u, 0x16c9a056u, 0x16c9a057u, 0x16c9a058u, 0x16c9a05du,
    0x16c9a05fu, 0x16c9a060u, 0x16c9a063u, 0x16c9a065u, 0x16c9a068u, 0x16c9a069u, 0x16c9a06cu, 0x16c9a06eu,
    0x16c9a070u, 0x16c9a072u, 0x16c9a075u, 0x16c9a07du, 0x16c9a07eu, 0x16c9a07fu, 0x16c9a080u, 0x16c9a081u,
    0x16c9a082u, 0x16c9a083u, 0x16c9a084u, 0x16c9a085u, 0x16c9a086u, 0x16c9a087u, 0x16c9a089u, 0x16c9a08au,
    0x16c9a08bu, 0x16c9a08du, 0x16c9a093u, 0x16c9a094u, 0x16c9a095u, 0x16c9a096u, 0x16c9a09bu, 0x16c9a09cu,
    0x16c9a0a0u, 0x16c9a0a1u, 0x16c9a0a6u, 0x16c9a0a7u, 0x16c9a0a8u, 0x16c9a0a9u, 0x16c9a0aeu, 0x16c9a0b4u,
    0x16c9a0b5u, 0x16c9a0b7u, 0x16c9a0b8u, 0x16c9a0b9u, 0x16c9a0bdu, 0x16c9a0c4u, 0x16c9a0dau, 0x16c9a0dbu,
    0x16c9a0dcu, 0x16c9a0ddu, 0x16c9a0deu, 0x16c9a0e1u, 0x16c9a0e2u, 0x16c9a0e3u, 0x16c9a0e4u, 0x16c9a0e5u,
    0x16c9a0e6u, 0x16c9a0e7u, 0x16c9a0e8u, 0x16c9a0e9u, 0x16c9a0eau, 0x16c9a0ebu, 0x16c9a0ecu, 0x16c9a0edu,
    0x16c9a0eeu, 0x16c9a0efu, 0x16c9a0f0u, 0x16c9a0f1u, 0x16c9a0f2u, 0x16c9a0f3u, 0x16c9a0f4u, 0x16c9a0f5u,
    0x16c9a0f6u, 0x16c9a0f7u, 0x16c9a0f8u, 0x16c9a0f9u, 0x16c9a0fau, 0x16c9a0fdu, 0x16c9a110u, 0x16c9a111u,
    0x16c9a112u, 0x16c9a114u,
};

volatile unsigned8 rpc_g_stub_client_inited;
volatile unsigned8 rpc_g_stub_server_inited;

namespace {

dce_pthread_once_t stub_once = dce_pthread_once_init;
/* Set once the objects are made, before the rest of the set-up: a raise
 * inside the once routine then finds them without entering it again. */
std::atomic<bool> objects_ready{false};

/* One row per fault code: the exception a server maps from, the exception a
 * client raises and the status it reports instead. */
struct FaultRow {
  unsigned32 fault;
  unsigned32 server_from;
  unsigned32 client_raises;
  unsigned32 client_status;
};

const FaultRow kFaults[] = {
    {nca_s_fault_invalid_tag, rpc_s_fault_invalid_tag, rpc_s_fault_invalid_tag, rpc_s_fault_invalid_tag},
    {nca_s_fault_invalid_bound, rpc_s_fault_invalid_bound, rpc_s_fault_invalid_bound, rpc_s_fault_invalid_bound},
    {nca_s_fault_cancel, exc_s_cancel, exc_s_cancel, rpc_s_call_cancelled},
    {nca_s_fault_fp_div_zero, exc_s_fltdiv, exc_s_fltdiv, rpc_s_fault_fp_div_by_zero},
    {nca_s_fault_fp_overflow, exc_s_fltovf, exc_s_fltovf, rpc_s_fault_fp_overflow},
    {nca_s_fault_fp_error, exc_s_aritherr, exc_s_aritherr, rpc_s_fault_fp_error},
    {nca_s_fault_fp_underflow, exc_s_fltund, exc_s_fltund, rpc_s_fault_fp_underflow},
    {nca_s_fault_addr_error, exc_s_illaddr, exc_s_illaddr, rpc_s_fault_addr_error},
    {nca_s_fault_ill_inst, exc_s_illinstr, exc_s_illinstr, rpc_s_fault_ill_inst},
    {nca_s_fault_int_div_by_zero, exc_s_intdiv, exc_s_intdiv, rpc_s_fault_int_div_by_zero},
    {nca_s_fault_int_overflow, exc_s_intovf, exc_s_intovf, rpc_s_fault_int_overflow},
    {nca_s_fault_remote_no_memory, rpc_s_no_memory, rpc_s_fault_remote_no_memory, rpc_s_fault_remote_no_memory},
    {nca_s_fault_context_mismatch, rpc_s_fault_context_mismatch, rpc_s_fault_context_mismatch,
     rpc_s_fault_context_mismatch},
    {nca_s_fault_pipe_empty, rpc_s_fault_pipe_empty, rpc_s_fault_pipe_empty, rpc_s_fault_pipe_empty},
    {nca_s_fault_pipe_closed, rpc_s_fault_pipe_closed, rpc_s_fault_pipe_closed, rpc_s_fault_pipe_closed},
    {nca_s_fault_pipe_order, rpc_s_fault_pipe_order, rpc_s_fault_pipe_order, rpc_s_fault_pipe_order},
    {nca_s_fault_pipe_discipline, rpc_s_fault_pipe_discipline, rpc_s_fault_pipe_discipline,
     rpc_s_fault_pipe_discipline},
    {nca_s_fault_pipe_comm_error, rpc_s_fault_pipe_comm_error, rpc_s_fault_pipe_comm_error,
     rpc_s_fault_pipe_comm_error},
    {nca_s_fault_pipe_memory, rpc_s_fault_pipe_memory, rpc_s_fault_pipe_memory, rpc_s_fault_pipe_memory},
    {nca_s_fault_remote_comm_failure, rpc_s_fault_remote_comm_failure, rpc_s_fault_remote_comm_failure,
     rpc_s_fault_remote_comm_failure},
};

/* Client side of the codes without a row of their own. */
const FaultRow kUnspecified = {nca_s_fault_unspec, 0, rpc_s_fault_unspec, rpc_s_fault_unspec};

const FaultRow &client_row(unsigned32 fault) {
  for (const FaultRow &row : kFaults)
    if (row.fault == fault) return row;
  return kUnspecified;
}

void restore_cancel(int saved) { dce_pthread_setasynccancel(saved); }

[[noreturn]] void raise_by_status(unsigned32 status) {
  const exc_t *e = rpc__stub_exception(status);
  if (e) exc_raise(e);
  exc_raise_status(status);
}

unsigned32 wire_u32(const unsigned8 *p, bool swap) {
  unsigned32 v;
  memcpy(&v, p, 4);
  return swap ? __builtin_bswap32(v) : v;
}

/* Sends body (length 4 or 8) as the call's fault; the call interface copies
 * it (flags 1), so the local buffer may go when this returns. */
void send_fault_body(rpc_call_handle_t call, unsigned32 *body, unsigned32 length) {
  rpc_iovector_t iov = {};
  iov.num_elt = 1;
  iov.elt[0].buff_dealloc = nullptr;
  iov.elt[0].flags = 1;
  iov.elt[0].buff_addr = reinterpret_cast<unsigned8 *>(body);
  iov.elt[0].buff_len = length;
  iov.elt[0].data_addr = reinterpret_cast<unsigned8 *>(body);
  iov.elt[0].data_len = length;
  unsigned32 status;
  rpc_comm_transmit_fault(call, &iov, &status);
}

}  // namespace

const exc_t *rpc__stub_exception(unsigned32 status) {
  const unsigned32 *end = rpc_g_stub_exception_status + RPC_STUB_EXCEPTION_COUNT;
  const unsigned32 *at = rpc_g_stub_exception_status;
  size_t n = RPC_STUB_EXCEPTION_COUNT;
  while (n > 0) {  // lower bound: the table is in ascending order
    size_t half = n / 2;
    if (at[half] < status) {
      at += half + 1;
      n -= half + 1;
    } else {
      n = half;
    }
  }
  if (at != end && *at == status) {
    if (!objects_ready.load(std::memory_order_acquire)) rpc__stub_init_once();
    return &rpc_g_stub_exceptions[at - rpc_g_stub_exception_status];
  }
  for (const exc_t *e : exc_g_predefined)
    if (e->value.status == status) return e;
  return nullptr;
}

void rpc__stub_init_exceptions(void) {
  for (size_t i = 0; i < RPC_STUB_EXCEPTION_COUNT; i++) {
    exc_init_address(&rpc_g_stub_exceptions[i]);
    exc_set_status(&rpc_g_stub_exceptions[i], rpc_g_stub_exception_status[i]);
  }
  objects_ready.store(true, std::memory_order_release);
  rpc__stub_char_tables_init();
}

void rpc__stub_init_once(void) {
  dce_pthread_once(&stub_once, rpc__stub_init_exceptions);
  __atomic_store_n(&rpc_g_stub_client_inited, 1, __ATOMIC_RELEASE);
}

void rpc__stub_server_init(void) {
  rpc__stub_init_once();
  rpc__stub_alloc_key_init();
  __atomic_store_n(&rpc_g_stub_server_inited, 1, __ATOMIC_RELEASE);
}

void rpc__stub_client_call_end(rpc_call_handle_t *call, unsigned32 *fault_code, unsigned32 *user_exc_index,
                               unsigned32 *status) {
  if (*status == rpc_s_call_faulted) {
    rpc_iovector_elt_t elt = {};
    unsigned8 drep[4] = {0x10, 0, 0, 0};
    unsigned32 st;
    rpc_comm_receive_fault(*call, &elt, reinterpret_cast<rpc_drep_p_t>(drep), &st);
    if (st == rpc_s_ok) {
      // The protocols hand back the packet's label: the integer
      // representation is the high four bits of its first byte.
      bool swap = (drep[0] >> 4) != 1;
      unsigned32 code = nca_s_fault_unspec;
      if (elt.data_addr && elt.data_len >= 4) {
        code = wire_u32(elt.data_addr, swap);
        if (code == nca_s_fault_user_defined) {
          if (elt.data_len >= 8)
            *user_exc_index = wire_u32(elt.data_addr + 4, swap);
          else
            code = nca_s_fault_unspec;
        }
      }
      if (elt.buff_dealloc) elt.buff_dealloc(elt.buff_addr);
      if (code == nca_s_fault_remote_comm_failure) {
        *status = rpc_s_fault_remote_comm_failure;
        code = 0;
      }
      *fault_code = code;
    } else {
      *status = st;
    }
  }
  if (*call) {
    unsigned32 st;
    rpc_comm_end_call(call, &st);
    if (*status == rpc_s_ok) *status = st;
  }
}

void rpc__stub_client_call_end_basic(rpc_call_handle_t *call, unsigned32 *fault_code, unsigned32 *status) {
  unsigned32 index = 0;
  rpc__stub_client_call_end(call, fault_code, &index, status);
}

void rpc__stub_client_report(unsigned32 fault_code, unsigned32 user_exc_index, unsigned32 comm_status,
                             int *saved_cancel_state, unsigned32 *comm_status_param,
                             unsigned32 *fault_status_param, exc_t **user_exc_table, pointer_t) {
  if (comm_status_param) *comm_status_param = 0;
  if (fault_status_param) *fault_status_param = 0;
  if (fault_code != 0) {
    if (fault_status_param) {
      *fault_status_param = rpc__stub_fault_to_status(fault_code);
      return;
    }
    if (fault_code == nca_s_fault_user_defined && user_exc_table) {
      // The table ends at its first null entry; an index past it is a fault
      // the stub cannot name.
      unsigned32 i = 0;
      while (i < user_exc_index && user_exc_table[i]) i++;
      if (i == user_exc_index && user_exc_table[i]) {
        restore_cancel(*saved_cancel_state);
        exc_raise(user_exc_table[i]);
      }
      fault_code = nca_s_fault_unspec;
    }
    rpc__stub_raise_fault(fault_code, *saved_cancel_state);
  }
  if (comm_status != 0) {
    if (comm_status_param) {
      *comm_status_param = comm_status;
      return;
    }
    rpc__stub_raise_status(comm_status, *saved_cancel_state);
  }
}

void rpc__stub_client_report_basic(unsigned32 fault_code, unsigned32 comm_status, int saved_cancel_state,
                                   unsigned32 *comm_status_param, unsigned32 *fault_status_param) {
  rpc__stub_client_report(fault_code, 0, comm_status, &saved_cancel_state, comm_status_param,
                          fault_status_param, nullptr, nullptr);
}

void rpc__stub_raise_fault(unsigned32 fault_code, int saved_cancel_state) {
  restore_cancel(saved_cancel_state);
  raise_by_status(client_row(fault_code).client_raises);
}

unsigned32 rpc__stub_fault_to_status(unsigned32 fault_code) {
  if (fault_code == nca_s_fault_user_defined) return rpc_s_fault_user_defined;
  return client_row(fault_code).client_status;
}

void rpc__stub_raise(unsigned32 status) { raise_by_status(status); }

void rpc__stub_raise_status(unsigned32 status, int saved_cancel_state) {
  restore_cancel(saved_cancel_state);
  raise_by_status(status);
}

unsigned32 rpc__stub_exception_to_fault(const exc_t *e) {
  if (e && e->kind == EXC_KIND_STATUS)
    for (const FaultRow &row : kFaults)
      if (row.server_from == e->value.status) return row.fault;
  return nca_s_fault_unspec;
}

void rpc__stub_server_send_fault(rpc_call_handle_t call, const exc_t *e) {
  unsigned32 body[1] = {rpc__stub_exception_to_fault(e)};
  send_fault_body(call, body, 4);
}

void rpc__stub_server_user_exception(rpc_call_handle_t call, const exc_t *e, unsigned32 declared_count,
                                     exc_t **declared, pointer_t) {
  for (unsigned32 i = 0; declared && i < declared_count; i++) {
    if (declared[i] && exc_matches(declared[i], e)) {
      unsigned32 body[2] = {nca_s_fault_user_defined, i};
      send_fault_body(call, body, 8);
      return;
    }
  }
  rpc__stub_server_send_fault(call, e);
}

void rpc__stub_receive_next(rpc_iovector_elt_t *elt, rpc_call_handle_t call, unsigned8 **data,
                            unsigned32 *status) {
  if (elt->buff_dealloc && elt->data_len != 0) {
    elt->buff_dealloc(elt->buff_addr);
    elt->buff_dealloc = nullptr;
  }
  rpc_comm_receive(call, elt, status);
  if (*status == rpc_s_call_cancelled) exc_raise(&exc_e_cancel);
  if (*status != rpc_s_ok) raise_by_status(rpc_s_fault_pipe_comm_error);
  *data = elt->data_addr;
}
