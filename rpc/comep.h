/* The endpoint-map client: a server's registration and unregistration of
 * its bindings with the endpoint mapper of its host, and the resolution of
 * a client binding that names a host but no endpoint (the connection
 * protocol resolves through ep_get_endpoint before it connects). The
 * mapper is reached through the endpoint-map client stubs at its
 * well-known endpoints; this runtime carries no mapper of its own. */
#ifndef RPC_COMEP_H
#define RPC_COMEP_H

#include "rpc/combind.h"
#include "rpc/comif.h"
#include "rpc/comtwr.h"
#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

/* The mapper found nothing. */
#define ept_s_not_registered 0x16c9a0d6u
/* Talking to the mapper during a resolution raised an exception. */
#define rpc_s_ep_map_failed 0x16c9a017u

typedef struct uuid_vector_t {
  unsigned32 count;
  uuid_p_t uuid[1];
} uuid_vector_t, *uuid_vector_p_t;

/* Registers every tower of every binding of the vector for the interface
 * and each object (the nil object without an object vector), replacing
 * earlier registrations of the same elements. A failure part-way takes
 * back what this call registered before it. */
void rpc_ep_register(rpc_if_rep_p_t ifspec, rpc_binding_vector_p_t binding_vec, uuid_vector_p_t object_uuid_vec,
                     unsigned_char_p_t annotation, unsigned32 *status);
/* The same without replacing. */
void rpc_ep_register_no_replace(rpc_if_rep_p_t ifspec, rpc_binding_vector_p_t binding_vec,
                                uuid_vector_p_t object_uuid_vec, unsigned_char_p_t annotation, unsigned32 *status);
/* Removes what the register call would insert; every removal is tried and
 * the first failure returned. */
void rpc_ep_unregister(rpc_if_rep_p_t ifspec, rpc_binding_vector_p_t binding_vec, uuid_vector_p_t object_uuid_vec,
                       unsigned32 *status);

/* Gives a client binding without endpoint the interface's well-known
 * endpoint or the one the mapper names; a binding with an endpoint is left
 * alone. */
void rpc_ep_resolve_binding(rpc_binding_handle_t binding, rpc_if_rep_p_t ifspec, unsigned32 *status);
/* The resolution itself. The binding's object, communications timeout and
 * authentication are as before afterwards; on failure it has no
 * endpoint. */
void ep_get_endpoint(rpc_if_rep_p_t ifspec, rpc_binding_handle_t binding, unsigned32 *status);

/* The allocator towers from the mapper are received with (runtime memory of
 * type 29). */
pointer_t rpc__ep_mem_alloc(size_t size);
void rpc__ep_tower_free(pointer_t tower);

RPC_END_DECLS

#endif
