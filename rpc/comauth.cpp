/* The authentication table (every row empty as built), reference counting
 * of authentication and key records, the client record cache, and the
 * binding and server calls of authenticated RPC. */
#include "rpc/comauth.h"

#include <string.h>

#include <atomic>

#include "rpc/combind.h"
#include "rpc/cominit.h"
#include "rpc/commgmt.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcstr.h"
#include "rpc/rpcsts.h"

extern "C" {
rpc_authn_protocol_id_elt_t rpc_g_authn_protocol_id[RPC_C_AUTHN_PROTOCOL_ID_MAX] = {
    {nullptr, rpc_c_authn_none, 0, nullptr, nullptr},
    {nullptr, rpc_c_authn_dce_secret, 1, nullptr, nullptr},
    {nullptr, rpc_c_authn_dce_public, 0, nullptr, nullptr},
    {nullptr, rpc_c_authn_dce_dummy, 2, nullptr, nullptr},
    {nullptr, rpc_c_authn_dssa_public, 0, nullptr, nullptr},
};
}

namespace {

struct AuthCache {
  dce_pthread_mutex_t mutex = nullptr;
  rpc_list_t list{};
};
AuthCache &cache() {
  static AuthCache state;
  return state;
}

unsigned low32(const void *p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

std::atomic_ref<unsigned16> refs(rpc_auth_info_p_t info) { return std::atomic_ref<unsigned16>(info->refcount); }
std::atomic_ref<unsigned32> refs(rpc_key_info_p_t key) { return std::atomic_ref<unsigned32>(key->refcnt_word); }

const char *kind(rpc_auth_info_p_t info) { return (info->is_server & 1) ? "server" : "client"; }

/* The row of an interface-level protocol id (the default is protocol 1),
 * or null with rpc_s_unknown_authn_service. */
rpc_authn_protocol_id_elt_t *row_of(unsigned32 *authn_protocol, unsigned32 *status) {
  if (*authn_protocol == rpc_c_authn_default) *authn_protocol = rpc_c_authn_dce_secret;
  if (*authn_protocol >= RPC_C_AUTHN_PROTOCOL_ID_MAX || !rpc_g_authn_protocol_id[*authn_protocol].epv) {
    *status = rpc_s_unknown_authn_service;
    return nullptr;
  }
  return &rpc_g_authn_protocol_id[*authn_protocol];
}

bool same_name(const unsigned char *a, const unsigned char *b) {
  if (!a || !b) return !a && !b;
  return strcmp(reinterpret_cast<const char *>(a), reinterpret_cast<const char *>(b)) == 0;
}

/* Takes a client record that only the cache holds out of the cache, and
 * the cache's reference with it (cache mutex held); gives the count left. */
unsigned16 cache_remove_locked(rpc_auth_info_p_t auth_info) {
  const unsigned16 count = refs(auth_info).load();
  if (count != 1) return count;
  rpc__list_remove(&cache().list, auth_info);
  RPC_DBG_PRINTF(rpc_es_dbg_auth, 3,
                 ("(rpc__auth_info_release) %x: dropping %s refcount (was %d, now %d)\n", low32(auth_info),
                  kind(auth_info), 1, 0));
  /* Only a lookup, under this mutex, could add a reference now. */
  refs(auth_info).store(0);
  return 0;
}

/* The vector of the module a record belongs to, or null. */
rpc_auth_epv_p_t module_of(rpc_auth_info_p_t info) {
  return info && info->authn_protocol < RPC_C_AUTHN_PROTOCOL_ID_MAX ? rpc_g_authn_protocol_id[info->authn_protocol].epv
                                                                    : nullptr;
}

void copy_out(unsigned32 *out, unsigned32 value) {
  if (out) *out = value;
}

}  // namespace

void rpc__auth_info_cache_init(unsigned32 *status) {
  RPC_MUTEX_INIT(cache().mutex);
  RPC_LIST_INIT(cache().list);
  *status = rpc_s_ok;
}

boolean32 rpc__auth_init_modules(unsigned32 *status) {
  *status = rpc_s_ok;
  for (rpc_authn_protocol_id_elt_t &row : rpc_g_authn_protocol_id) {
    if (!row.auth_init) row.auth_init = reinterpret_cast<rpc_auth_init_fn_t>(rpc__load_module(&row, status));
    if (!row.auth_init) continue;
    row.auth_init(&row.epv, &row.rpc_prot_epv_tbl, status);
    if (*status != rpc_s_ok) return FALSE;
  }
  return TRUE;
}

boolean32 rpc__auth_inq_supported(unsigned32 authn_protocol) {
  return rpc_g_authn_protocol_id[authn_protocol].auth_init != nullptr;
}

unsigned32 rpc__auth_cvt_id_api_to_wire(unsigned32 api_id, unsigned32 *status) {
  if (api_id >= RPC_C_AUTHN_PROTOCOL_ID_MAX || !rpc__auth_inq_supported(api_id)) {
    *status = rpc_s_unknown_authn_service;
    return RPC_C_AUTHN_INVALID_WIRE_ID;
  }
  *status = rpc_s_ok;
  return rpc_g_authn_protocol_id[api_id].dce_rpc_authn_protocol_id & 0xff;
}

unsigned32 rpc__auth_cvt_id_wire_to_api(unsigned32 wire_id, unsigned32 *status) {
  for (unsigned32 i = 0; i < RPC_C_AUTHN_PROTOCOL_ID_MAX; i++) {
    const rpc_authn_protocol_id_elt_t &row = rpc_g_authn_protocol_id[i];
    if (row.epv && (row.dce_rpc_authn_protocol_id & 0xff) == wire_id) {
      *status = rpc_s_ok;
      return i;
    }
  }
  *status = rpc_s_unknown_authn_service;
  return RPC_C_AUTHN_INVALID_API_ID;
}

pointer_t rpc__auth_rpc_prot_epv(unsigned32 authn_protocol, unsigned32 rpc_protocol) {
  rpc_auth_rpc_prot_epv_tbl_t table = rpc_g_authn_protocol_id[authn_protocol].rpc_prot_epv_tbl;
  return table ? table[rpc_protocol] : nullptr;
}

void rpc__auth_info_reference(rpc_auth_info_p_t auth_info) {
  unsigned16 was = refs(auth_info).fetch_add(1);
  RPC_DBG_PRINTF(rpc_es_dbg_auth, 3,
                 ("(rpc__auth_info_reference) %x: bumping %s refcount (was %d, now %d)\n", low32(auth_info),
                  kind(auth_info), was, was + 1));
}

void rpc__auth_info_release(rpc_auth_info_p_t *auth_info) {
  rpc_auth_info_p_t info = *auth_info;
  if (!info) return;
  *auth_info = nullptr;
  /* A client record can be found in the cache, and given a new reference,
   * by another thread at any moment: its count drops, and it leaves the
   * cache when only the cache still holds it, under one hold of the cache
   * mutex, so that exactly one thread sees the count reach 0 and frees it.
   * Nothing finds a server record but through a reference to it. */
  const bool client = !(info->is_server & 1);
  if (client) RPC_MUTEX_LOCK(cache().mutex);
  unsigned16 was = refs(info).load();
  RPC_DBG_PRINTF(rpc_es_dbg_auth, 3,
                 ("(rpc__auth_info_release) %x: dropping %s refcount (was %d, now %d)\n", low32(info), kind(info),
                  was, was - 1));
  if (was < 1) rpc__fatal_error("auth_info->refcount >= 1", __FILE__, __LINE__);
  unsigned16 now = static_cast<unsigned16>(refs(info).fetch_sub(1) - 1);
  if (client) {
    if (now == 1) now = cache_remove_locked(info);
    RPC_MUTEX_UNLOCK(cache().mutex);
  }
  /* A module without a free routine keeps its records itself: the last
   * reference then only lets go of it. */
  rpc_auth_epv_p_t epv = now == 0 ? module_of(info) : nullptr;
  if (epv && epv->free_info) {
    rpc_auth_info_p_t copy = info;
    epv->free_info(&copy);
  }
}

void rpc__auth_info_binding_release(rpc_binding_handle_t binding) { rpc__auth_info_release(&binding->auth_info); }

void rpc__key_info_reference(rpc_key_info_p_t key_info) {
  unsigned32 was = refs(key_info).fetch_add(1) & 0xffff;
  RPC_DBG_PRINTF(rpc_es_dbg_auth, 3,
                 ("(rpc__key_info_reference) %x: bumping %s refcnt (was %d, now %d)\n", low32(key_info),
                  (key_info->refcnt_word >> 24) ? "server" : "client", static_cast<int>(was),
                  static_cast<int>(was + 1)));
}

void rpc__key_info_release(rpc_key_info_p_t *key_info) {
  rpc_key_info_p_t key = *key_info;
  *key_info = nullptr;
  if (!key) return;
  unsigned32 was = refs(key).load() & 0xffff;
  RPC_DBG_PRINTF(rpc_es_dbg_auth, 3,
                 ("(rpc__key_info_release) %x: dropping %s refcnt (was %d, now %d)\n", low32(key),
                  (key->refcnt_word >> 24) ? "server" : "client", static_cast<int>(was),
                  static_cast<int>(was) - 1));
  if (was < 1) rpc__fatal_error("key_info->refcnt >= 1", __FILE__, __LINE__);
  if (((refs(key).fetch_sub(1) - 1) & 0xffff) != 0) return;
  rpc_auth_epv_p_t epv = module_of(key->auth_info);
  if (epv && epv->free_key) epv->free_key(&key);
}

void rpc__auth_inq_my_princ_name(unsigned32 wire_id, unsigned32 name_size, unsigned_char_p_t name,
                                 unsigned32 *status) {
  unsigned32 api_id = rpc__auth_cvt_id_wire_to_api(wire_id, status);
  if (*status != rpc_s_ok) return;
  rpc_g_authn_protocol_id[api_id].epv->inq_my_princ_name(name_size, name, status);
}

rpc_auth_info_p_t rpc__auth_info_cache_lookup(const unsigned char *server_princ_name, unsigned32 authn_level,
                                              rpc_auth_identity_handle_t auth_identity, unsigned32 authz_protocol,
                                              unsigned32 authn_protocol) {
  RPC_MUTEX_LOCK(cache().mutex);
  rpc_auth_info_p_t found = nullptr;
  for (auto *info = RPC_LIST_FIRST(cache().list, rpc_auth_info_p_t); info && !found;
       info = RPC_LIST_NEXT(info, rpc_auth_info_p_t)) {
    if (info->authn_level == authn_level && info->authn_protocol == authn_protocol &&
        info->authz_protocol == authz_protocol && info->u.auth_identity == auth_identity &&
        same_name(info->server_princ_name, server_princ_name)) {
      rpc__auth_info_reference(info);
      found = info;
    }
  }
  RPC_MUTEX_UNLOCK(cache().mutex);
  return found;
}

void rpc__auth_info_cache_add(rpc_auth_info_p_t auth_info) {
  RPC_MUTEX_LOCK(cache().mutex);
  /* At the front: the record made last is the likeliest to be asked for. */
  rpc_list_t &list = cache().list;
  auto *link = &auth_info->cache_link;
  link->next = list.next;
  link->last = &list.next;
  if (list.next)
    static_cast<rpc_list_t *>(list.next)->last = &link->next;
  else
    list.last = auth_info;
  list.next = auth_info;
  rpc__auth_info_reference(auth_info);
  RPC_MUTEX_UNLOCK(cache().mutex);
}

void rpc__auth_info_cache_remove(rpc_auth_info_p_t auth_info) {
  RPC_MUTEX_LOCK(cache().mutex);
  cache_remove_locked(auth_info);
  RPC_MUTEX_UNLOCK(cache().mutex);
}

void rpc_binding_set_auth_info(rpc_binding_handle_t binding, unsigned_char_p_t server_princ_name,
                               unsigned32 authn_level, unsigned32 authn_protocol,
                               rpc_auth_identity_handle_t auth_identity, unsigned32 authz_protocol,
                               unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  if (!rpc__binding_validate(binding, TRUE, status)) return;
  if (authn_protocol == rpc_c_authn_none) {
    rpc__auth_info_binding_release(binding);
    *status = rpc_s_ok;
    return;
  }
  rpc_authn_protocol_id_elt_t *row = row_of(&authn_protocol, status);
  if (!row) return;
  if (!rpc__auth_rpc_prot_epv(authn_protocol, binding->protocol_id)) {
    *status = rpc_s_proto_unsupp_by_auth;
    return;
  }
  if (authn_level == rpc_c_protect_level_default) {
    rpc__auth_inq_dflt_protect_level(authn_protocol, &authn_level, status);
    if (*status != rpc_s_ok) return;
  }
  rpc_auth_identity_handle_t resolved = nullptr;
  *status = row->epv->resolve_identity(auth_identity, &resolved);
  if (*status != rpc_s_ok) return;
  /* Without a name the server is asked for its own, and that one is
   * authenticated. */
  unsigned_char_p_t fetched = nullptr;
  if (authn_protocol == rpc_c_authn_dce_secret && !server_princ_name) {
    rpc_mgmt_inq_server_princ_name(binding, rpc_c_authn_dce_secret, &fetched, status);
    if (*status != rpc_s_ok) {
      row->epv->release_identity(&resolved);
      return;
    }
    server_princ_name = fetched;
  }
  rpc_auth_info_p_t info =
      rpc__auth_info_cache_lookup(server_princ_name, authn_level, resolved, authz_protocol, authn_protocol);
  if (!info) {
    row->epv->binding_set_auth_info(server_princ_name, authn_level, resolved, authz_protocol, binding, &info,
                                    status);
    if (*status != rpc_s_ok) {
      row->epv->release_identity(&resolved);
      if (fetched) rpc__mem_free(fetched, RPC_C_MEM_STRING);
      return;
    }
    rpc__auth_info_cache_add(info);
  }
  row->epv->release_identity(&resolved);
  if (fetched) rpc__mem_free(fetched, RPC_C_MEM_STRING);
  rpc__auth_info_binding_release(binding);
  binding->auth_info = info;
  rpc_g_protocol_id[binding->protocol_id].binding_epv->binding_changed(binding, status);
}

void rpc_binding_inq_auth_info(rpc_binding_handle_t binding, unsigned_char_p_t *server_princ_name,
                               unsigned32 *authn_level, unsigned32 *authn_protocol,
                               rpc_auth_identity_handle_t *auth_identity, unsigned32 *authz_protocol,
                               unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  if (!rpc__binding_validate(binding, TRUE, status)) return;
  rpc_auth_info_p_t info = binding->auth_info;
  if (!info) {
    *status = rpc_s_binding_has_no_auth;
    return;
  }
  if (info->is_server & 1) rpc__fatal_error("! auth_info->is_server", __FILE__, __LINE__);
  if (server_princ_name) *server_princ_name = rpc__strdup(info->server_princ_name);
  copy_out(authn_level, info->authn_level);
  copy_out(authn_protocol, info->authn_protocol);
  if (auth_identity) *auth_identity = info->u.auth_identity;
  copy_out(authz_protocol, info->authz_protocol);
  *status = rpc_s_ok;
}

void rpc_binding_inq_auth_client(rpc_binding_handle_t binding, rpc_authz_handle_t *privs,
                                 unsigned_char_p_t *server_princ_name, unsigned32 *authn_level,
                                 unsigned32 *authn_protocol, unsigned32 *authz_protocol, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  if (!rpc__binding_validate_server(binding, status)) return;
  rpc_auth_info_p_t info = binding->auth_info;
  if (!info) {
    *status = rpc_s_binding_has_no_auth;
    return;
  }
  if (!(info->is_server & 1)) rpc__fatal_error("auth_info->is_server", __FILE__, __LINE__);
  if (privs) *privs = info->u.privs;
  if (server_princ_name) *server_princ_name = rpc__strdup(info->server_princ_name);
  copy_out(authn_level, info->authn_level);
  copy_out(authn_protocol, info->authn_protocol);
  copy_out(authz_protocol, info->authz_protocol);
  *status = rpc_s_ok;
}

void rpc_server_register_auth_info(unsigned_char_p_t server_princ_name, unsigned32 authn_protocol,
                                   rpc_auth_key_retrieval_fn_t get_key, pointer_t arg, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  if (authn_protocol == rpc_c_authn_none) {
    *status = rpc_s_ok;
    return;
  }
  if (authn_protocol == rpc_c_authn_default && get_key) {
    *status = rpc_s_key_func_not_allowed;
    return;
  }
  rpc_authn_protocol_id_elt_t *row = row_of(&authn_protocol, status);
  if (!row) return;
  row->epv->server_register_auth_info(server_princ_name, get_key, arg, status);
}

void rpc_mgmt_inq_dflt_protect_level(unsigned32 authn_protocol, unsigned32 *level, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  if (authn_protocol == rpc_c_authn_none) {
    *level = rpc_c_protect_level_none;
    *status = rpc_s_ok;
    return;
  }
  rpc_authn_protocol_id_elt_t *row = row_of(&authn_protocol, status);
  if (!row) return;
  row->epv->inq_default_prot_level(level, status);
}

void rpc__auth_inq_dflt_protect_level(unsigned32 authn_protocol, unsigned32 *level, unsigned32 *status) {
  rpc_mgmt_inq_dflt_protect_level(authn_protocol, level, status);
}
