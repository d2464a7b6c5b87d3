/* Caller-side context handles. The record's first 20 bytes are exactly the
 * wire form, so sending an open handle is one copy. */
#include "rpc/ndr/stubctx.h"

#include <stdlib.h>
#include <string.h>

#include "rpc/comnet.h"
#include "rpc/exc_handling.h"
#include "rpc/ndr/stubexc.h"
#include "rpc/ndr/stubmem.h"
#include "rpc/rpcsts.h"

static_assert(offsetof(rpc_stub_caller_context_t, context_uuid) == 4 && sizeof(ndr_context_handle) == 20,
              "the record starts with the wire form");

namespace {

/* Ends an open context on this side: the keep-alive started at creation,
 * the binding copy, the record. */
void close_context(rpc_stub_context_handle_t *handle, unsigned32 *status) {
  rpc_stub_caller_context_t *record = *handle;
  rpc__network_stop_maint(record->binding, status);
  unsigned32 free_status;
  rpc_binding_free(&record->binding, &free_status);
  if (*status == rpc_s_ok) *status = free_status;
  free(record);
  *handle = nullptr;
}

}  // namespace

void rpc__stub_ctx_to_wire(rpc_stub_context_handle_t handle, ndr_context_handle *wire, rpc_binding_handle_t,
                           unsigned8 in_out, unsigned32 *status) {
  *status = rpc_s_ok;
  if (handle) {
    memcpy(wire, handle, sizeof *wire);
  } else if (in_out) {
    wire->context_handle_attributes = 0;
    uuid_create_nil(&wire->context_handle_uuid, status);
  } else {
    rpc__stub_raise(rpc_s_ss_in_null_context);
  }
}

void rpc__ctx_caller_to_wire(rpc_stub_context_handle_t handle, ndr_context_handle *wire, rpc_binding_handle_t binding,
                             unsigned8 in_out, unsigned32 *status) {
  rpc__stub_ctx_to_wire(handle, wire, binding, in_out, status);
}

void rpc__stub_ctx_create(const ndr_context_handle *wire, rpc_binding_handle_t binding,
                          rpc_stub_context_handle_t *handle, unsigned32 *status) {
  rpc_stub_caller_context_t *record =
      static_cast<rpc_stub_caller_context_t *>(rpc_g_stub_system_alloc(sizeof(rpc_stub_caller_context_t)));
  if (!record) rpc__stub_raise(rpc_s_no_memory);
  record->attributes = wire->context_handle_attributes;
  record->context_uuid = wire->context_handle_uuid;
  record->binding = nullptr;
  rpc_binding_copy(binding, &record->binding, status);
  if (*status != rpc_s_ok) {
    free(record);
    return;
  }
  *handle = record;
  rpc__network_maint(record->binding, status);
}

void rpc__ctx_caller_from_wire(const ndr_context_handle *wire, rpc_stub_context_handle_t *handle,
                               rpc_binding_handle_t binding, unsigned8 in_out, unsigned32 *status) {
  *status = rpc_s_ok;
  unsigned32 uuid_status;
  bool nil = uuid_is_nil(&wire->context_handle_uuid, &uuid_status);
  if (!in_out) {
    // An output-only handle never held anything the call could know of.
    if (nil)
      *handle = nullptr;
    else
      rpc__stub_ctx_create(wire, binding, handle, status);
    return;
  }
  if (!nil) {
    if (!*handle) {
      rpc__stub_ctx_create(wire, binding, handle, status);
    } else if (!uuid_equal(&wire->context_handle_uuid, &(*handle)->context_uuid, &uuid_status)) {
      rpc__stub_raise(rpc_s_ss_context_mismatch);
    }
  } else if (*handle) {
    close_context(handle, status);
  }
}

void rpc__stub_ctx_from_wire(const ndr_context_handle *wire, rpc_stub_context_handle_t *handle,
                             rpc_binding_handle_t binding, unsigned8 in_out, unsigned32 *status) {
  rpc__ctx_caller_from_wire(wire, handle, binding, in_out, status);
}

void rpc__stub_destroy_client_context(rpc_stub_context_handle_t *handle) {
  if (!*handle) return;
  unsigned32 status;
  close_context(handle, &status);
}

void rpc__stub_destroy_client_context_status(rpc_stub_context_handle_t *handle, unsigned32 *status) {
  *status = rpc_s_ok;
  TRY
    rpc__stub_destroy_client_context(handle);
  CATCH(*rpc__stub_exception(rpc_s_no_memory))
    *status = rpc_s_no_memory;
  ENDTRY
}
