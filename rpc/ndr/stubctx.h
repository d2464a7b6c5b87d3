/* Caller-side context handles: the record a client keeps for each context a
 * server opened (its wire form, then a copy of the binding that opened it),
 * the conversions between that record and the 20-byte wire form, and the
 * local destruction of a context. While a context is open the runtime keeps
 * the connection to its server alive, so the server does not run it down. */
#ifndef RPC_NDR_STUBCTX_H
#define RPC_NDR_STUBCTX_H

#include "rpc/combind.h"
#include "rpc/rpcbase.h"
#include "rpc/uuid.h"

RPC_BEGIN_DECLS

/* The wire form; a nil UUID means no context. */
typedef struct ndr_context_handle {
  unsigned32 context_handle_attributes;
  uuid_t context_handle_uuid;
} ndr_context_handle;

typedef struct rpc_stub_caller_context_t {
  unsigned32 attributes; /* as received */
  uuid_t context_uuid;   /* as received */
  rpc_binding_handle_t binding;
} rpc_stub_caller_context_t;

/* A caller's context handle: its record, or null for no open context. */
typedef rpc_stub_caller_context_t *rpc_stub_context_handle_t;

/* An input-only handle (in_out 0) that is null raises 0x16c9a0de; a null
 * in-out handle goes as 20 zero bytes. Both names are the same routine:
 * stubs written for either call it. */
void rpc__stub_ctx_to_wire(rpc_stub_context_handle_t handle, ndr_context_handle *wire, rpc_binding_handle_t binding,
                           unsigned8 in_out, unsigned32 *status);
void rpc__ctx_caller_to_wire(rpc_stub_context_handle_t handle, ndr_context_handle *wire, rpc_binding_handle_t binding,
                             unsigned8 in_out, unsigned32 *status);
/* Updates the handle from a received wire form: opens, keeps (the same UUID)
 * or closes (nil UUID) the context; another UUID for an open in-out handle
 * raises 0x16c9a0dd. Both names are the same routine. */
void rpc__ctx_caller_from_wire(const ndr_context_handle *wire, rpc_stub_context_handle_t *handle,
                               rpc_binding_handle_t binding, unsigned8 in_out, unsigned32 *status);
void rpc__stub_ctx_from_wire(const ndr_context_handle *wire, rpc_stub_context_handle_t *handle,
                             rpc_binding_handle_t binding, unsigned8 in_out, unsigned32 *status);
/* A failing binding copy leaves *handle as it was and returns its status. */
void rpc__stub_ctx_create(const ndr_context_handle *wire, rpc_binding_handle_t binding,
                          rpc_stub_context_handle_t *handle, unsigned32 *status);
/* Forgets a context without telling the server: the keep-alive stops and
 * the binding copy and record are freed; *handle becomes null. */
void rpc__stub_destroy_client_context(rpc_stub_context_handle_t *handle);
void rpc__stub_destroy_client_context_status(rpc_stub_context_handle_t *handle, unsigned32 *status);

RPC_END_DECLS

#endif
