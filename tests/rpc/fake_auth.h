// An authentication module behind row 1 (the wire id 1), for tests only:
// it resolves identities to themselves, makes records naming the principal
// it is given, answers "server" as its own principal and counts what it
// frees and releases. Its protocol vector exists for the datagram row only.
#ifndef TESTS_RPC_FAKE_AUTH_H
#define TESTS_RPC_FAKE_AUTH_H

#include <stdio.h>

#include <atomic>

#include "rpc/comauth.h"
#include "rpc/comprot.h"
#include "rpc/rpcstr.h"
#include "rpc/rpcsts.h"

namespace fakeauth {

inline std::atomic<int> frees{0};
inline std::atomic<int> releases{0};
inline pointer_t protocol_vectors[RPC_C_PROTOCOL_ID_MAX] = {nullptr, &protocol_vectors};

inline void set_auth_info(unsigned_char_p_t name, unsigned32 level, rpc_auth_identity_handle_t identity,
                          unsigned32 authz, rpc_binding_handle_t, rpc_auth_info_p_t *info,
                          unsigned32 *status) {
  auto *made = new rpc_auth_info_t();
  made->refcount = 1;
  made->server_princ_name = rpc__strdup(name);
  made->authn_level = level;
  made->authn_protocol = rpc_c_authn_dce_secret;
  made->authz_protocol = authz;
  made->u.auth_identity = identity;
  *info = made;
  *status = rpc_s_ok;
}
inline void register_server(unsigned_char_p_t, rpc_auth_key_retrieval_fn_t, pointer_t, unsigned32 *status) {
  *status = rpc_s_ok;
}
inline void default_level(unsigned32 *level, unsigned32 *status) {
  *level = 5;
  *status = rpc_s_ok;
}
inline void my_name(unsigned32 size, unsigned_char_p_t name, unsigned32 *status) {
  snprintf(reinterpret_cast<char *>(name), size, "%s", "server");
  *status = rpc_s_ok;
}
inline void free_info(rpc_auth_info_p_t *info) {
  frees++;
  unsigned32 status;
  rpc_string_free(&(*info)->server_princ_name, &status);
  delete *info;
  *info = nullptr;
}
inline void free_key(rpc_key_info_p_t *) {}
inline unsigned32 resolve(rpc_auth_identity_handle_t identity, rpc_auth_identity_handle_t *resolved) {
  *resolved = identity;
  return rpc_s_ok;
}
inline void release(rpc_auth_identity_handle_t *) {
  releases++;
}
inline rpc_auth_epv_t epv = {set_auth_info, register_server, default_level, my_name,
                             free_info,     free_key,        resolve,       release};
inline void init(rpc_auth_epv_p_t *e, rpc_auth_rpc_prot_epv_tbl_t *vectors, unsigned32 *status) {
  *e = &epv;
  *vectors = protocol_vectors;
  *status = rpc_s_ok;
}
}  // namespace fakeauth

#endif
