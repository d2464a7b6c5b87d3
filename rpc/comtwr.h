/* Protocol towers: the marshalled, protocol-independent description of how
 * to reach an interface of a server. A tower is a floor count and floors;
 * each floor is a left-hand side (a protocol id and its data) and a
 * right-hand side (address data), each behind its 2-byte count. Counts, and
 * the integer fields inside UUID floors, are little-endian.
 *
 * A complete tower built here has the interface floor, the transfer syntax
 * floor, the RPC protocol floor and the address family's lower floors. A
 * tower reference names each floor of a tower in memory; floors read from a
 * tower point into it (so the tower must outlive them), floors made by the
 * floor builders own their octets.
 *
 * Towers arrive from the network: every reader of tower octets is given
 * their number and refuses a floor count, a left-hand or a right-hand count
 * that runs past them, never reading beyond. */
#ifndef RPC_COMTWR_H
#define RPC_COMTWR_H

#include "rpc/comif.h"
#include "rpc/rpcbase.h"
#include "rpc/uuid.h"

RPC_BEGIN_DECLS

/* Memory types. */
#define RPC_C_MEM_TOWER_REF 28
#define RPC_C_MEM_TOWER 29
#define RPC_C_MEM_TOWER_FLOOR 63
#define RPC_C_MEM_TOWER_FLOOR_OCTET 64
#define RPC_C_MEM_TOWER_REF_VECTOR 67
#define RPC_C_MEM_TOWER_VECTOR 71

/* Protocol ids of floors. */
#define RPC_C_PROT_ID_UUID 0x0d
#define RPC_C_PROT_ID_NCACN 0x0b
#define RPC_C_PROT_ID_NCADG 0x0a
#define RPC_C_PROT_ID_TCP 0x07
#define RPC_C_PROT_ID_UDP 0x08
#define RPC_C_PROT_ID_IP 0x09
#define RPC_C_PROT_ID_IPX 0x14
#define RPC_C_PROT_ID_SPX 0x13

/* Sizes of the floor fields. */
#define RPC_C_TOWER_FLR_COUNT_SIZE 2     /* the floor count, a left- or right-hand count */
#define RPC_C_TOWER_UUID_FLR_LHS_SIZE 19 /* protocol id, UUID, major version */
#define RPC_C_TOWER_VERSION_RHS_SIZE 2   /* a minor version */

/* A tower as it travels (memory type 29; allocated with tower_length + 7
 * bytes). */
typedef struct twr_t {
  unsigned32 tower_length;
  unsigned8 tower_octet_string[1];
} twr_t, *twr_p_t;

/* One floor in memory (memory type 63). octet_string points at the floor's
 * left-hand count; free_twr_octet_flag is set when the floor owns those
 * octets (memory type 64). */
typedef struct rpc_tower_floor_t {
  unsigned8 free_twr_octet_flag;
  unsigned16 prot_id_count;
  unsigned16 address_count;
  unsigned8 *octet_string;
} rpc_tower_floor_t, *rpc_tower_floor_p_t;

/* The floors of a tower (memory type 28), floor 1 first; a slot may be null
 * while the reference is being built. */
typedef struct rpc_tower_ref_t {
  unsigned16 count;
  rpc_tower_floor_p_t floor[1];
} rpc_tower_ref_t, *rpc_tower_ref_p_t;

/* The references of one binding, one per transfer syntax (memory type 67);
 * their lower floors point into lower_flrs. */
typedef struct rpc_tower_ref_vector_t {
  twr_p_t lower_flrs;
  unsigned32 count;
  rpc_tower_ref_p_t tower[1];
} rpc_tower_ref_vector_t, *rpc_tower_ref_vector_p_t;

/* Towers (memory type 71). */
typedef struct rpc_tower_vector_t {
  unsigned32 count;
  twr_p_t tower[1];
} rpc_tower_vector_t, *rpc_tower_vector_p_t;

/* A little-endian count or version in tower octets. */
static inline unsigned32 rpc__tower_le16(const unsigned8 *p) {
  return (unsigned32)(p[0] | p[1] << 8);
}
/* The sides of a floor in memory. */
static inline const unsigned8 *rpc__tower_flr_lhs(const rpc_tower_floor_t *floor) {
  return floor->octet_string + RPC_C_TOWER_FLR_COUNT_SIZE;
}
static inline const unsigned8 *rpc__tower_flr_rhs(const rpc_tower_floor_t *floor) {
  return floor->octet_string + 2 * RPC_C_TOWER_FLR_COUNT_SIZE + floor->prot_id_count;
}

/* One floor of tower octets as a reader sees it: each side's bytes and
 * count, and the floor's whole size. */
typedef struct rpc_tower_flr_view_t {
  const unsigned8 *lhs;
  unsigned16 lhs_count;
  const unsigned8 *rhs;
  unsigned16 rhs_count;
  unsigned32 size;
} rpc_tower_flr_view_t;
/* The floor at offset of length octets; FALSE when its counts or sides run
 * past the end. Every reader of tower octets reads floors through this. */
boolean32 rpc__tower_flr_view(const unsigned8 *octets, unsigned32 length, unsigned32 offset,
                              rpc_tower_flr_view_t *view);
/* The floor count at the start of length octets; FALSE when they are too
 * short to hold one. */
boolean32 rpc__tower_flr_count(const unsigned8 *octets, unsigned32 length, unsigned32 *count);

/* Towers from a binding and back. */
struct rpc_binding_rep_t;
/* One tower per transfer syntax of the interface, reaching it through the
 * binding's address; rpc_s_no_interfaces without an interface. */
void rpc_tower_vector_from_binding(rpc_if_rep_p_t ifspec, struct rpc_binding_rep_t *binding,
                                   rpc_tower_vector_p_t *towers, unsigned32 *status);
/* The same as tower references over one lower-floors tower. */
void rpc__tower_ref_vec_from_binding(rpc_if_rep_p_t ifspec, struct rpc_binding_rep_t *binding,
                                     rpc_tower_ref_vector_p_t *refs, unsigned32 *status);
/* A client binding (nil object) to the address the tower names. The
 * octets are the tower's, read within its tower_length. */
void rpc_tower_to_binding(twr_p_t tower, struct rpc_binding_rep_t **binding, unsigned32 *status);

/* A new tower of length octets (zero-filled). */
twr_p_t rpc__tower_alloc(unsigned32 length);
void rpc__tower_free(twr_p_t *tower, unsigned32 *status);
void rpc_tower_vector_free(rpc_tower_vector_p_t *towers, unsigned32 *status);
void rpc__tower_ref_vec_free(rpc_tower_ref_vector_p_t *refs, unsigned32 *status);

/* A reference of num_flrs slots, all null, whose slots from start_flr (from
 * 1) on name the floors found in octets (length bytes from a floor count
 * on); they point into the octets. rpc_s_not_rpc_tower when a floor runs
 * past the octets or there are more floors than slots. */
void rpc__tower_ref_alloc(const unsigned8 *octets, unsigned32 length, unsigned32 num_flrs,
                          unsigned32 start_flr, rpc_tower_ref_p_t *ref, unsigned32 *status);
/* A reference of every floor of the tower. */
void rpc__tower_to_tower_ref(twr_p_t tower, rpc_tower_ref_p_t *ref, unsigned32 *status);
/* A new tower holding the floor count and each floor's octets in order. */
void rpc__tower_from_tower_ref(rpc_tower_ref_p_t ref, twr_p_t *tower, unsigned32 *status);
/* New reference and floor records naming the same octets (owning none). */
void rpc__tower_ref_copy(rpc_tower_ref_p_t ref, rpc_tower_ref_p_t *copy, unsigned32 *status);
/* Puts floor into slot floor_number (from 1), freeing the floor there. */
void rpc__tower_ref_add_floor(unsigned32 floor_number, rpc_tower_floor_p_t floor, rpc_tower_ref_p_t ref,
                              unsigned32 *status);
void rpc__tower_ref_free(rpc_tower_ref_p_t *ref, unsigned32 *status);
void rpc__tower_flr_free(rpc_tower_floor_p_t *floor, unsigned32 *status);

/* Floor builders. */
void rpc__tower_flr_from_uuid(const uuid_t *uuid, unsigned32 version_major, unsigned32 version_minor,
                              rpc_tower_floor_p_t *floor, unsigned32 *status);
/* The 19-byte left-hand side of a UUID floor, a new block of memory type 64. */
void rpc__tower_flr_lhs_from_uuid(const uuid_t *uuid, unsigned32 version, unsigned8 **lhs,
                                  unsigned32 *lhs_count, unsigned32 *status);
void rpc__tower_flr_from_if_id(const rpc_if_id_t *if_id, rpc_tower_floor_p_t *floor, unsigned32 *status);
void rpc__tower_flr_from_syntax_id(const rpc_syntax_id_t *syntax, rpc_tower_floor_p_t *floor,
                                   unsigned32 *status);
/* The RPC protocol floor of the protocol sequence's protocol, with its minor
 * version. */
void rpc__tower_flr_from_rpc_prot_id(unsigned32 protseq_id, rpc_tower_floor_p_t *floor, unsigned32 *status);

/* Floor readers: a UUID floor needs its full left-hand side and a 2-byte
 * right-hand side, else rpc_s_invalid_rpc_floor. */
void rpc__tower_flr_lhs_to_uuid(const unsigned8 *lhs, unsigned32 lhs_count, uuid_t *uuid, unsigned32 *version,
                                unsigned32 *status);
void rpc__tower_flr_to_uuid(rpc_tower_floor_p_t floor, uuid_t *uuid, unsigned32 *version_major,
                            unsigned32 *version_minor, unsigned32 *status);
void rpc__tower_flr_to_if_id(rpc_tower_floor_p_t floor, rpc_if_id_t *if_id, unsigned32 *status);
void rpc__tower_flr_to_syntax_id(rpc_tower_floor_p_t floor, rpc_syntax_id_t *syntax, unsigned32 *status);
/* The RPC protocol a protocol floor names (rpc_s_invalid_rpc_protid when no
 * supported protocol sequence's protocol has its id), that protocol's own
 * major version and the floor's minor version. */
void rpc__tower_flr_to_rpc_prot_id(rpc_tower_floor_p_t floor, unsigned32 *rpc_protocol_id,
                                   unsigned32 *version_major, unsigned32 *version_minor, unsigned32 *status);

/* The protocol sequence a tower's floors name: floors 3 on of a tower of 5
 * or more floors; every floor of a 3- or 4-floor tower, whose floor 1 must
 * be an RPC protocol floor. rpc_s_not_rpc_tower when none matches. */
void rpc__tower_ref_inq_protseq_id(rpc_tower_ref_p_t ref, unsigned32 *protseq_id, unsigned32 *status);
/* Whether the tower can serve the interface (or, with a null ifspec, any):
 * its protocol sequence is supported here, its interface and transfer
 * syntax match, and its protocol minor version is at least the local one. */
boolean32 rpc__tower_ref_is_compatible(rpc_if_rep_p_t ifspec, rpc_tower_ref_p_t ref, unsigned32 *status);

RPC_END_DECLS

#endif
