/* Binding handles: the head of both protocols' binding records, their
 * creation, reference counting, validation and copying, binding vectors,
 * the server's own bindings, and string bindings, the text form
 *
 *     object-uuid @ protseq : network-address [ endpoint , option = value , ... ]
 *
 * in which every part is optional and a backslash makes the next character
 * ordinary. What differs by protocol goes through the protocol's binding
 * vector, what differs by address family through the family.
 *
 * Reference counts, the bound-server-instance bit and the fork check change
 * under the global runtime mutex; the other fields are written without a
 * lock by the thread that makes or changes the binding. */
#ifndef RPC_COMBIND_H
#define RPC_COMBIND_H

#include "rpc/comcall.h"
#include "rpc/comnaf.h"
#include "rpc/rpcbase.h"
#include "rpc/uuid.h"

RPC_BEGIN_DECLS

#define RPC_C_MEM_BINDING_VEC 31
/* The most references one binding can hold (its count is a signed byte). */
#define RPC_C_BINDING_MAX_REFS 127
#define RPC_C_BINDING_DEFAULT_TIMEOUT 5

struct rpc_auth_info_t;

/* The head of every binding record; the protocol's own fields follow. */
typedef struct rpc_binding_rep_t {
  rpc_list_t link;
  unsigned32 protocol_id;
  signed8 refcnt;
  uuid_t obj;
  rpc_addr_p_t rpc_addr; /* owned by the binding; may be null */
  unsigned int is_server : 1;
  unsigned int addr_is_dynamic : 1;
  struct rpc_auth_info_t *auth_info; /* shared by reference */
  unsigned32 fork_count;
  unsigned int bound_server_instance : 1;
  unsigned int addr_has_endpoint : 1;
  unsigned32 timeout; /* communications timeout, 0 to 10 */
  unsigned8 calls_in_progress;
  pointer_t ns_specific;
  unsigned32 call_timeout_time;
} rpc_binding_rep_t;

/* A vector of bindings (memory type 31); a slot may be null. */
typedef struct rpc_binding_vector_t {
  unsigned32 count;
  rpc_binding_handle_t binding_h[1];
} rpc_binding_vector_t, *rpc_binding_vector_p_t;

/* The process's fork generation: 0, and nothing in this runtime changes
 * it. */
extern unsigned32 rpc_g_fork_count;

/* The check every routine that takes a binding makes first: a handle that
 * is null or names no present protocol gives rpc_s_invalid_binding; a
 * binding of another fork generation is checked across the fork; with
 * client_only, a server binding gives rpc_s_wrong_kind_of_binding. FALSE
 * with *status set when the binding is refused. */
boolean32 rpc__binding_validate(rpc_binding_rep_p_t binding, boolean32 client_only, unsigned32 *status);
/* The same with the opposite kind test: a client binding is refused. */
boolean32 rpc__binding_validate_server(rpc_binding_rep_p_t binding, unsigned32 *status);

void rpc_binding_free(rpc_binding_handle_t *binding, unsigned32 *status);
void rpc_binding_vector_free(rpc_binding_vector_p_t *vector, unsigned32 *status);
void rpc_binding_set_object(rpc_binding_handle_t binding, const uuid_t *object, unsigned32 *status);
void rpc_binding_inq_object(rpc_binding_handle_t binding, uuid_t *object, unsigned32 *status);
void rpc_binding_reset(rpc_binding_handle_t binding, unsigned32 *status);
void rpc_binding_copy(rpc_binding_handle_t src, rpc_binding_handle_t *dst, unsigned32 *status);
/* Another reference to the same record; rpc_s_binding_refs_exhausted when
 * it already holds RPC_C_BINDING_MAX_REFS. */
void rpc_binding_handle_copy(rpc_binding_handle_t src, rpc_binding_handle_t *dst, unsigned32 *status);
boolean32 rpc_binding_handle_equal(rpc_binding_handle_t h1, rpc_binding_handle_t h2, unsigned32 *status);
void rpc_binding_to_string_binding(rpc_binding_handle_t binding, unsigned_char_p_t *text, unsigned32 *status);
void rpc_binding_from_string_binding(const unsigned char *text, rpc_binding_handle_t *binding,
                                     unsigned32 *status);
void rpc_string_binding_compose(const unsigned char *object_uuid, const unsigned char *protseq,
                                const unsigned char *netaddr, const unsigned char *endpoint,
                                const unsigned char *options, unsigned_char_p_t *text, unsigned32 *status);
/* Each output may be null; those given are runtime strings the caller
 * frees. */
void rpc_string_binding_parse(const unsigned char *text, unsigned_char_p_t *object_uuid,
                              unsigned_char_p_t *protseq, unsigned_char_p_t *netaddr,
                              unsigned_char_p_t *endpoint, unsigned_char_p_t *options, unsigned32 *status);
void rpc_binding_server_from_client(rpc_binding_handle_t server_binding, rpc_binding_handle_t *client_binding,
                                    unsigned32 *status);
void rpc_binding_server_to_client(rpc_binding_handle_t server_binding, rpc_binding_handle_t *client_binding,
                                  unsigned32 *status);
/* The bindings of the server's own sockets. */
void rpc_server_inq_bindings(rpc_binding_vector_p_t *vector, unsigned32 *status);

/* A new binding of the protocol with one reference; the address (or null)
 * now belongs to it. Null with the family's status when its endpoint
 * cannot be read. */
rpc_binding_rep_p_t rpc__binding_alloc(boolean32 is_server, const uuid_t *object, unsigned32 protocol_id,
                                       rpc_addr_p_t addr, unsigned32 *status);
void rpc__binding_free(rpc_binding_rep_p_t *binding, unsigned32 *status);
void rpc__binding_inq_client(rpc_binding_rep_p_t binding, rpc_client_handle_t *client, unsigned32 *status);
void rpc__binding_inq_sockaddr(rpc_binding_rep_p_t binding, rpc_sockaddr_t **sa, unsigned32 *status);
void rpc__binding_cross_fork_check(rpc_binding_rep_p_t binding, unsigned32 *status);
/* A vector one slot longer (the new slot null); the old one is freed. */
void rpc__binding_vector_expand(rpc_binding_vector_p_t vector, rpc_binding_vector_p_t *new_vector,
                                unsigned32 *status);

RPC_END_DECLS

#endif
