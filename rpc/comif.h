/* Interface descriptions as generated stubs lay them out, interface
 * identifiers (UUID and version) and their comparison by version rules, and
 * the registry of the interfaces this process serves: which manager vector
 * serves each object type, looked up by the protocols' executors for every
 * incoming call.
 *
 * The registry keeps pointers to the callers' interface descriptions,
 * which must stay valid while registered. One mutex guards it; UUIDs are hashed
 * before it is taken, and the vectors handed out are used after it is
 * released. The mutex is a leaf (rpc/cominit.h). */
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

/* An interface description: constant data of the stubs. The version word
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

/* Memory types. */
#define RPC_C_MEM_IF_RGY_ENTRY 12
#define RPC_C_MEM_IF_TYPE_INFO 19
#define RPC_C_MEM_IF_ID 49
#define RPC_C_MEM_IF_ID_VECTOR 50
#define RPC_C_MEM_MGR_EPV 53

/* Lookup hints: low byte the bucket, high byte the 1-based position in
 * it. Hints come back from peers: one naming no bucket counts as none. */
#define RPC_C_INVALID_IHINT 0xffffu
#define RPC_C_IF_RGY_BUCKETS 31

typedef struct rpc_if_id_vector_t {
  unsigned32 count;
  rpc_if_id_p_t if_id[1];
} rpc_if_id_vector_t, *rpc_if_id_vector_p_t;

/* The management interface, found for calls to any object type. */
extern const uuid_t rpc_g_mgmt_if_uuid;

/* Version rules of rpc__if_id_compare. */
#define rpc_c_vers_all 1
#define rpc_c_vers_compatible 2 /* major equal, reference minor <= candidate minor */
#define rpc_c_vers_exact 3
#define rpc_c_vers_major_only 4
#define rpc_c_vers_upto 5 /* candidate at most the reference */

/* The interface's identifier: its UUID, major = low 16 bits and minor =
 * high 16 bits of its version word. */
void rpc_if_inq_id(rpc_if_rep_p_t ifspec, rpc_if_id_t *if_id, unsigned32 *status);
/* Whether candidate matches reference under the version rule; false when
 * the UUIDs differ or the rule is unknown. Status 0 unless the UUID
 * comparison fails. */
boolean32 rpc__if_id_compare(const rpc_if_id_t *reference, const rpc_if_id_t *candidate,
                             unsigned32 version_option, unsigned32 *status);

/* Start-up: the registry mutex; status 0. */
void rpc__if_init(unsigned32 *status);
/* Stage 3 forgets every entry without freeing it. */
void rpc__if_fork_handler(unsigned32 stage);

/* Registers the interface's manager vector for the object type (null
 * or nil: the default manager). A given manager vector is copied; without
 * one the interface's default vector is used. Refused before anything
 * is registered: an interface version other than 1
 * (rpc_s_wrong_ifspec_version), a stub version above 2
 * (rpc_s_unsupported_stub_version), no manager vector at all
 * (rpc_s_no_mgr_epv), a type already served (rpc_s_type_already_registered). */
void rpc_server_register_if(rpc_if_rep_p_t ifspec, const uuid_t *mgr_type_uuid, pointer_t mgr_epv,
                            unsigned32 *status);
/* The same with the internal flag: internal interfaces are hidden from the
 * public unregistration and inquiry. */
void rpc__server_register_if_int(rpc_if_rep_p_t ifspec, const uuid_t *mgr_type_uuid, pointer_t mgr_epv,
                                 boolean32 internal, unsigned32 *status);
/* Unregisters the type's managers of the interface (null: of every
 * non-internal interface); type null removes every manager, nil the
 * default one. */
void rpc_server_unregister_if(rpc_if_rep_p_t ifspec, const uuid_t *mgr_type_uuid, unsigned32 *status);
/* The same, handing back the interface that matched. */
void rpc__server_unregister_if_int(rpc_if_rep_p_t ifspec, const uuid_t *mgr_type_uuid,
                                   rpc_if_rep_p_t *found_ifspec, unsigned32 *status);
/* The registered interface whose UUID and major version are the ones asked
 * and whose minor version is at least the one asked (if_version: major in
 * the low half), and the manager vector for the type. *ihint: in, a hint
 * from an earlier lookup or RPC_C_INVALID_IHINT; out, the hint of this
 * lookup. Outputs given as null are not asked for. */
void rpc__if_lookup(const uuid_t *if_uuid, unsigned32 if_version, const uuid_t *type, unsigned16 *ihint,
                    rpc_if_rep_p_t *ifspec, pointer_t *sepv, pointer_t *mgr_epv, unsigned32 *status);
void rpc_server_inq_if(rpc_if_rep_p_t ifspec, const uuid_t *mgr_type_uuid, pointer_t *mgr_epv,
                       unsigned32 *status);
void rpc_if_id_vector_free(rpc_if_id_vector_p_t *vector, unsigned32 *status);
/* The identifiers of every non-internal interface; rpc_s_no_interfaces and
 * a null vector when there is none. */
void rpc__if_mgmt_inq_if_ids(rpc_if_id_vector_p_t *vector, unsigned32 *status);
/* The interface's well-known endpoint for the protocol sequence (a
 * runtime string); rpc_s_endpoint_not_found when it names none. */
void rpc__if_inq_endpoint(rpc_if_rep_p_t ifspec, unsigned32 protseq_id, unsigned_char_p_t *endpoint,
                          unsigned32 *status);
/* Puts that endpoint into the address. */
struct rpc_addr_t;
void rpc__if_set_wk_endpoint(rpc_if_rep_p_t ifspec, struct rpc_addr_t **addr, unsigned32 *status);

RPC_END_DECLS

#endif
