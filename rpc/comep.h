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

#define rpc_s_no_more_elements 0x16c9a0a7u
#define rpc_s_invalid_inquiry_context 0x16c9a0a1u
#define rpc_s_invalid_inquiry_type 0x16c9a0a9u
#define rpc_s_invalid_vers_option 0x16c9a0bdu
#define rpc_s_not_enough_floors 0x16c9a0d3u /* a tower of fewer than 3 floors */

/* Inquiry types and version options of the element inquiry. */
#define rpc_c_ep_all_elts 0
#define rpc_c_ep_match_by_if 1
#define rpc_c_ep_match_by_obj 2
#define rpc_c_ep_match_by_both 3

typedef struct rpc_ep_inq_rep_t *rpc_ep_inq_handle_t;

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

/* An inquiry over the elements of a mapper's database (binding null: this
 * host's mapper). */
void rpc_mgmt_ep_elt_inq_begin(rpc_binding_handle_t ep_binding, unsigned32 inquiry_type, rpc_if_id_p_t if_id,
                               unsigned32 vers_option, uuid_p_t object_uuid, rpc_ep_inq_handle_t *inquiry_context,
                               unsigned32 *status);
/* The next element: a binding to it (the caller frees it), and, when
 * asked, its interface, object and annotation (a runtime string). With an
 * interface asked for, elements whose tower names a protocol this host
 * does not know are skipped. */
void rpc_mgmt_ep_elt_inq_next(rpc_ep_inq_handle_t inquiry_context, rpc_binding_handle_t *binding, rpc_if_id_p_t if_id,
                              uuid_p_t object_uuid, unsigned_char_p_t *annotation, unsigned32 *status);
void rpc_mgmt_ep_elt_inq_done(rpc_ep_inq_handle_t *inquiry_context, unsigned32 *status);
/* Deletes one element from a mapper's database. */
void rpc_mgmt_ep_unregister(rpc_binding_handle_t ep_binding, rpc_if_id_p_t if_id, rpc_binding_handle_t binding,
                            uuid_p_t object_uuid, unsigned32 *status);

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
