/* The fixed sequence of steps every stub of the runtime's own interfaces
 * runs, written once: a client stub turns a local call into a remote one
 * (start, marshal, transceive, unmarshal, end, report), a server stub turns
 * a received call into a call of its manager (unmarshal, manager, marshal,
 * send, faults). Each stub supplies only its operation record (interface,
 * type vector, lists, counts, options) and, on the server side, a routine
 * that calls the manager with the parameters the interpreters filled.
 *
 * A client stub's failures: a call that cannot start or a transceive that
 * fails reports its status into comm_status when the operation has one
 * there, else raises it; a fault from the server is always raised as the
 * exception it stands for. A server stub never raises: whatever ends the
 * call becomes a fault for the client, and its status is always 0. */
#ifndef RPC_NDR_STUBFLOW_H
#define RPC_NDR_STUBFLOW_H

#include "rpc/comcall.h"
#include "rpc/comif.h"
#include "rpc/ndr/ndrmarsh.h"
#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

/* The one transfer syntax of every interface here: NDR version 2. */
extern rpc_syntax_id_t rpc_g_ndr_syntax_id[1];

/* Slots of a parameter address vector: the result, the binding, and up to
 * ten parameters. */
#define RPC_STUB_MAX_SLOTS 12

/* What the type vector's operation row says of one operation, plus what
 * the client stub does around the call. */
typedef struct rpc_stub_client_op_t {
  const rpc_if_rep_t *ifspec;
  const rpc_stub_type_vector *type_vector;
  const unsigned32 *offset_vector;
  const rpc_ss_routine_t *routine_vector;
  unsigned32 opnum;
  unsigned32 options;  /* call options: 2 idempotent, 4 maybe */
  unsigned32 in_count; /* parameters marshalled (a trailing output array is not) */
  unsigned32 in_list;  /* offset of the input list, 0xFFFFFFFF for none */
  unsigned32 out_count;
  unsigned32 out_list;
  unsigned8 node_table;   /* the operation carries full pointers */
  unsigned8 client_alloc; /* pointees received belong to the caller's allocator */
  unsigned8 no_reply;     /* a maybe call: nothing comes back to read */
} rpc_stub_client_op_t;

/* Runs the client flow over params (slot 0 the result, slot 1 the binding,
 * then the parameters as the lists name them). comm_status: the
 * operation's status parameter, which takes a failed start or transceive,
 * or null when such failures are raised. */
void rpc__stub_client_call(const rpc_stub_client_op_t *op, rpc_binding_handle_t binding, pointer_t *params,
                           unsigned32 *comm_status);

/* Calls the manager of an operation: params are the slots the server stub
 * filled (stub locals, or storage the unmarshalling allocated). */
typedef void (*rpc_stub_manager_call_t)(rpc_mgr_epv_t mgr_epv, rpc_binding_handle_t binding,
                                        pointer_t *params);

typedef struct rpc_stub_server_op_t {
  const rpc_stub_type_vector *type_vector;
  const unsigned32 *offset_vector;
  const rpc_ss_routine_t *routine_vector;
  unsigned32 opnum;
  unsigned32 in_count;
  unsigned32 in_list;
  unsigned32 out_count;
  unsigned32 out_list;
  unsigned8 manager_allocates; /* the manager's answer lives in the call's stub memory */
  rpc_stub_manager_call_t call_manager;
} rpc_stub_server_op_t;

/* Runs the server flow for a received call (the arguments a protocol's
 * executor hands a server stub); drep points at the sender's unpacked
 * rpc_ndr_format_t. Always stores 0 into *status. */
void rpc__stub_server_call(const rpc_stub_server_op_t *op, rpc_binding_handle_t binding,
                           rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t drep,
                           rpc_mgr_epv_t mgr_epv, unsigned32 *status);

RPC_END_DECLS

#endif
