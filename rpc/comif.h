/* Interface specifications as generated stubs lay them out, interface
 * identifiers (UUID and version) and their comparison by version rules. The
 * registry of served interfaces builds on these. */
#ifndef RPC_COMIF_H
#define RPC_COMIF_H

#include "rpc/rpcbase.h"
#include "rpc/uuid.h"

RPC_BEGIN_DECLS

/* An interface's identifier (memory type 49). */
typedef struct rpc_if_id_t {
  uuid_t uuid;
  unsigned16 vers_major;
  unsigned16 vers_minor;
} rpc_if_id_t, *rpc_if_id_p_t;

/* A transfer syntax: its UUID and a version word. */
typedef struct rpc_syntax_id_t {
  uuid_t id;
  unsigned32 version;
} rpc_syntax_id_t, *rpc_syntax_id_p_t;

typedef struct rpc_endpoint_vector_elt_t {
  unsigned_char_p_t rpc_protseq;
  unsigned_char_p_t endpoint;
} rpc_endpoint_vector_elt_t;
typedef struct rpc_endpoint_vector_t {
  unsigned32 count;
  rpc_endpoint_vector_elt_t *endpoint_vector_elt;
} rpc_endpoint_vector_t;
typedef struct rpc_syntax_vector_t {
  unsigned32 count;
  rpc_syntax_id_t *syntax_id;
} rpc_syntax_vector_t;

/* An interface specification: constant data of the stubs. The version word
 * holds the major version in its low 16 bits, the minor in its high 16. */
typedef struct rpc_if_rep_t {
  unsigned16 ifspec_vers; /* always 1 */
  unsigned16 opcnt;
  unsigned32 vers;
  uuid_t id;
  unsigned16 stub_rtl_if_vers; /* 0, 1 or 2 */
  rpc_endpoint_vector_t endpoint_vector;
  rpc_syntax_vector_t syntax_vector;
  pointer_t server_epv;  /* server stubs in operation order, or null */
  pointer_t manager_epv; /* default manager vector, or null */
} rpc_if_rep_t, *rpc_if_rep_p_t;

/* Version rules of rpc__if_id_compare. */
#define rpc_c_vers_all 1
#define rpc_c_vers_compatible 2 /* major equal, reference minor <= candidate minor */
#define rpc_c_vers_exact 3
#define rpc_c_vers_major_only 4
#define rpc_c_vers_upto 5 /* candidate at most the reference */

/* The specification's identifier: its UUID, major = low 16 bits and minor =
 * high 16 bits of its version word. */
void rpc_if_inq_id(rpc_if_rep_p_t ifspec, rpc_if_id_t *if_id, unsigned32 *status);
/* Whether candidate matches reference under the version rule; false when
 * the UUIDs differ or the rule is unknown. Status 0 unless the UUID
 * comparison fails. */
boolean32 rpc__if_id_compare(const rpc_if_id_t *reference, const rpc_if_id_t *candidate,
                             unsigned32 version_option, unsigned32 *status);

RPC_END_DECLS

#endif
