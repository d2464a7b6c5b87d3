/* The frame for authenticated RPC: the table of authentication protocols,
 * the authentication information a binding points to, the reference counts
 * of those records and of key records, the cache through which client
 * bindings share one record, and the calls that attach authentication to
 * bindings and register a server's principal.
 *
 * No module stands behind any row of the table: every request for a
 * protocol other than "none" (0) ends with rpc_s_unknown_authn_service, and
 * no authentication information is ever made. A module placed behind a row
 * fills its module vector and per-protocol vectors through the row's init
 * routine.
 *
 * Reference counts change atomically; the cache mutex guards the cache
 * list and the check-and-unlink of its last reference, and is a leaf
 * (rpc/cominit.h): a module's free routine runs after it is let go. */
#ifndef RPC_COMAUTH_H
#define RPC_COMAUTH_H

#include "rpc/comcall.h"
#include "rpc/comlist.h"
#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

/* Authentication protocols of the programming interface. */
#define rpc_c_authn_none 0u
#define rpc_c_authn_dce_secret 1u
#define rpc_c_authn_dce_public 2u
#define rpc_c_authn_dce_dummy 3u
#define rpc_c_authn_dssa_public 4u
#define rpc_c_authn_default 0xffffffffu
#define RPC_C_AUTHN_PROTOCOL_ID_MAX 5

#define rpc_c_protect_level_default 0u
#define rpc_c_protect_level_none 1u

/* What a failed wire-id conversion returns. */
#define RPC_C_AUTHN_INVALID_WIRE_ID 0x0EFFACEDu
#define RPC_C_AUTHN_INVALID_API_ID 0xDEADDEADu

typedef pointer_t rpc_auth_identity_handle_t;
typedef pointer_t rpc_authz_handle_t;

/* An authentication-information record, made by a module. Client records
 * live in the cache list through their link. */
typedef struct rpc_auth_info_t {
  rpc_list_t cache_link;
  unsigned16 refcount;
  unsigned_char_p_t server_princ_name;
  unsigned32 authn_level;
  unsigned32 authn_protocol;
  unsigned32 authz_protocol;
  unsigned32 is_server; /* bit 0 */
  union {
    rpc_auth_identity_handle_t auth_identity; /* client records */
    rpc_authz_handle_t privs;                 /* server records */
  } u;
} rpc_auth_info_t, *rpc_auth_info_p_t;

/* A key record: refcnt in the low 16 bits of the word, the top byte set for
 * a server key. */
typedef struct rpc_key_info_t {
  rpc_auth_info_p_t auth_info;
  unsigned32 refcnt_word;
} rpc_key_info_t, *rpc_key_info_p_t;

typedef void (*rpc_auth_key_retrieval_fn_t)(pointer_t arg, unsigned_char_p_t server_princ_name,
                                            unsigned32 key_type, unsigned32 key_ver, pointer_t *key,
                                            unsigned32 *status);

/* A module's entry vector. */
typedef struct rpc_auth_epv_t {
  void (*binding_set_auth_info)(unsigned_char_p_t server_princ_name, unsigned32 authn_level,
                                rpc_auth_identity_handle_t auth_identity, unsigned32 authz_protocol,
                                rpc_binding_handle_t binding, rpc_auth_info_p_t *auth_info,
                                unsigned32 *status);
  void (*server_register_auth_info)(unsigned_char_p_t server_princ_name, rpc_auth_key_retrieval_fn_t get_key,
                                    pointer_t arg, unsigned32 *status);
  void (*inq_default_prot_level)(unsigned32 *level, unsigned32 *status);
  void (*inq_my_princ_name)(unsigned32 name_size, unsigned_char_p_t name, unsigned32 *status);
  void (*free_info)(rpc_auth_info_p_t *auth_info);
  void (*free_key)(rpc_key_info_p_t *key_info);
  unsigned32 (*resolve_identity)(rpc_auth_identity_handle_t identity, rpc_auth_identity_handle_t *resolved);
  void (*release_identity)(rpc_auth_identity_handle_t *resolved);
} rpc_auth_epv_t, *rpc_auth_epv_p_t;

/* A module's vectors for the RPC protocols' security code, indexed by
 * RPC protocol id. */
typedef pointer_t *rpc_auth_rpc_prot_epv_tbl_t;

typedef void (*rpc_auth_init_fn_t)(rpc_auth_epv_p_t *epv, rpc_auth_rpc_prot_epv_tbl_t *rpc_prot_epvs,
                                   unsigned32 *status);

typedef struct rpc_authn_protocol_id_elt_t {
  rpc_auth_init_fn_t auth_init; /* null: no module */
  unsigned32 authn_protocol_id;
  unsigned32 dce_rpc_authn_protocol_id; /* the wire id */
  rpc_auth_epv_p_t epv;
  rpc_auth_rpc_prot_epv_tbl_t rpc_prot_epv_tbl;
} rpc_authn_protocol_id_elt_t;

extern rpc_authn_protocol_id_elt_t rpc_g_authn_protocol_id[RPC_C_AUTHN_PROTOCOL_ID_MAX];

/* Start-up: the cache mutex; status 0. */
void rpc__auth_info_cache_init(unsigned32 *status);
/* Start-up: each row's init routine, when it has one. FALSE with the
 * status of the first that fails. */
boolean32 rpc__auth_init_modules(unsigned32 *status);

/* TRUE when a module stands behind the row (id 0 to 4). */
boolean32 rpc__auth_inq_supported(unsigned32 authn_protocol);
unsigned32 rpc__auth_cvt_id_api_to_wire(unsigned32 api_id, unsigned32 *status);
unsigned32 rpc__auth_cvt_id_wire_to_api(unsigned32 wire_id, unsigned32 *status);
pointer_t rpc__auth_rpc_prot_epv(unsigned32 authn_protocol, unsigned32 rpc_protocol);

void rpc__auth_info_reference(rpc_auth_info_p_t auth_info);
/* Drops the caller's reference and clears its pointer; the module frees
 * the record when no reference is left. */
void rpc__auth_info_release(rpc_auth_info_p_t *auth_info);
void rpc__auth_info_binding_release(rpc_binding_handle_t binding);
void rpc__key_info_reference(rpc_key_info_p_t key_info);
void rpc__key_info_release(rpc_key_info_p_t *key_info);
void rpc__auth_inq_my_princ_name(unsigned32 wire_id, unsigned32 name_size, unsigned_char_p_t name,
                                 unsigned32 *status);

rpc_auth_info_p_t rpc__auth_info_cache_lookup(const unsigned char *server_princ_name, unsigned32 authn_level,
                                              rpc_auth_identity_handle_t auth_identity, unsigned32 authz_protocol,
                                              unsigned32 authn_protocol);
void rpc__auth_info_cache_add(rpc_auth_info_p_t auth_info);
void rpc__auth_info_cache_remove(rpc_auth_info_p_t auth_info);

void rpc_binding_set_auth_info(rpc_binding_handle_t binding, unsigned_char_p_t server_princ_name,
                               unsigned32 authn_level, unsigned32 authn_protocol,
                               rpc_auth_identity_handle_t auth_identity, unsigned32 authz_protocol,
                               unsigned32 *status);
void rpc_binding_inq_auth_info(rpc_binding_handle_t binding, unsigned_char_p_t *server_princ_name,
                               unsigned32 *authn_level, unsigned32 *authn_protocol,
                               rpc_auth_identity_handle_t *auth_identity, unsigned32 *authz_protocol,
                               unsigned32 *status);
void rpc_binding_inq_auth_client(rpc_binding_handle_t binding, rpc_authz_handle_t *privs,
                                 unsigned_char_p_t *server_princ_name, unsigned32 *authn_level,
                                 unsigned32 *authn_protocol, unsigned32 *authz_protocol, unsigned32 *status);
void rpc_server_register_auth_info(unsigned_char_p_t server_princ_name, unsigned32 authn_protocol,
                                   rpc_auth_key_retrieval_fn_t get_key, pointer_t arg, unsigned32 *status);
void rpc_mgmt_inq_dflt_protect_level(unsigned32 authn_protocol, unsigned32 *level, unsigned32 *status);
void rpc__auth_inq_dflt_protect_level(unsigned32 authn_protocol, unsigned32 *level, unsigned32 *status);

RPC_END_DECLS

#endif
