/* Management calls, the checks before and behind them, and the managers of
 * the management and remote-management interfaces. */
#include "rpc/commgmt.h"

#include <string.h>

#include <atomic>

#include "rpc/comauth.h"
#include "rpc/cominit.h"
#include "rpc/comnet.h"
#include "rpc/comprot.h"
#include "rpc/comthctx.h"
#include "rpc/dce_pthread.h"
#include "rpc/exc_handling.h"
#include "rpc/ndr/mgmtstub.h"
#include "rpc/ndr/stubmem.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcsts.h"

namespace {

std::atomic<unsigned32> default_com_timeout{RPC_C_MGMT_DEFAULT_COM_TIMEOUT};
std::atomic<rpc_mgmt_authorization_fn_t> authorization_fn{nullptr};

/* The four counters summed over the present protocols. */
void local_stats(rpc_stats_vector_p_t v) {
  v->count = rpc_c_stats_array_max_size;
  for (unsigned32 &s : v->stats) s = 0;
  for (unsigned32 id = 0; id < RPC_C_PROTOCOL_ID_MAX; id++) {
    if (!RPC_PROTOCOL_INQ_SUPPORTED(id)) continue;
    rpc_protocol_mgmt_vector_p_t m = rpc_g_protocol_id[id].mgmt_epv;
    if (!m) continue;
    v->stats[rpc_c_stats_calls_in] += m->mgmt_inq_calls_rcvd();
    v->stats[rpc_c_stats_calls_out] += m->mgmt_inq_calls_sent();
    v->stats[rpc_c_stats_pkts_in] += m->mgmt_inq_pkts_rcvd();
    v->stats[rpc_c_stats_pkts_out] += m->mgmt_inq_pkts_sent();
  }
}

}  // namespace

pointer_t rpc__mgmt_stub_alloc(size_t size) { return rpc__mem_alloc(size, RPC_C_MEM_STRING); }
void rpc__mgmt_stub_free(pointer_t p) { rpc__mem_free(p, RPC_C_MEM_STRING); }

void rpc__mgmt_init(unsigned32 *status) {
  authorization_fn = nullptr;
  default_com_timeout = RPC_C_MGMT_DEFAULT_COM_TIMEOUT;
  uuid_t nil = {};
  rpc__server_register_if_int(mgmt_v1_0_s_ifspec, &nil, const_cast<mgmt_v1_0_epv_t *>(&rpc_g_mgmt_mgr_epv), TRUE,
                              status);
}

void rpc_mgmt_inq_com_timeout(rpc_binding_handle_t binding, unsigned32 *timeout, unsigned32 *status) {
  RPC_VERIFY_INIT();
  if (!rpc__binding_validate(binding, TRUE, status)) return;
  *timeout = binding->timeout;
  *status = rpc_s_ok;
}

void rpc_mgmt_set_com_timeout(rpc_binding_handle_t binding, unsigned32 timeout, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  if (!rpc__binding_validate(binding, TRUE, status)) return;
  if (timeout > RPC_C_MGMT_MAX_COM_TIMEOUT) {
    *status = rpc_s_invalid_timeout;
    return;
  }
  binding->timeout = timeout;
  *status = rpc_s_ok;
}

unsigned32 rpc__mgmt_inq_default_com_timeout(void) { return default_com_timeout; }

void rpc__mgmt_set_default_com_timeout(unsigned32 timeout, unsigned32 *status) {
  if (timeout > RPC_C_MGMT_MAX_COM_TIMEOUT) {
    *status = rpc_s_invalid_timeout;
    return;
  }
  default_com_timeout = timeout;
  *status = rpc_s_ok;
}

void rpc_mgmt_set_call_timeout(rpc_binding_handle_t binding, unsigned32 timeout, unsigned32 *status) {
  RPC_VERIFY_INIT();
  if (!rpc__binding_validate(binding, TRUE, status)) return;
  const unsigned32 factor = rpc__timeout_factor();
  binding->call_timeout_time = factor >= 100 ? timeout * (factor / 100) : timeout;
  *status = rpc_s_ok;
}

void rpc_mgmt_set_cancel_timeout(signed32 seconds, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  rpc_thread_context_p_t ctx = rpc__thread_context();
  if (!ctx) {
    *status = rpc_s_no_memory;
    return;
  }
  ctx->cancel_timeout = seconds;
  *status = rpc_s_ok;
}

void rpc_mgmt_set_server_stack_size(unsigned32 size, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  *status = dce_pthread_attr_setstacksize(&rpc_g_server_pthread_attr, static_cast<long>(size)) == -1
                ? rpc_s_invalid_arg
                : rpc_s_ok;
}

boolean32 rpc__mgmt_binding_check(rpc_binding_handle_t binding, unsigned32 *status) {
  if (!rpc__binding_validate(binding, TRUE, status)) return FALSE;
  unsigned32 st;
  if (!binding->addr_has_endpoint && uuid_is_nil(&binding->obj, &st)) {
    *status = rpc_s_binding_incomplete;
    return FALSE;
  }
  *status = rpc_s_ok;
  return TRUE;
}

void rpc_mgmt_inq_if_ids(rpc_binding_handle_t binding, rpc_if_id_vector_p_t *vector, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  if (!binding) {
    rpc__if_mgmt_inq_if_ids(vector, status);
    return;
  }
  *vector = nullptr;
  if (!rpc__mgmt_binding_check(binding, status)) return;
  rpc_stub_alloc_fn_t old_alloc;
  rpc_stub_free_fn_t old_free;
  rpc__stub_swap_client_alloc_free(rpc__mgmt_stub_alloc, rpc__mgmt_stub_free, &old_alloc, &old_free);
  /* A fault is raised through here: the caller's pair comes back first. */
  TRY
    rpc__mgmt_inq_if_ids(binding, vector, status);
  FINALLY
    rpc_stub_alloc_fn_t a;
    rpc_stub_free_fn_t f;
    rpc__stub_swap_client_alloc_free(old_alloc, old_free, &a, &f);
  ENDTRY
}

void rpc_mgmt_inq_stats(rpc_binding_handle_t binding, rpc_stats_vector_p_t *statistics, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  auto *v = static_cast<rpc_stats_vector_p_t>(rpc__mem_alloc(sizeof(rpc_stats_vector_t), RPC_C_MEM_STATS_VECTOR));
  memset(v, 0, sizeof *v);
  v->count = rpc_c_stats_array_max_size;
  *statistics = v;
  if (!binding) {
    local_stats(v);
    *status = rpc_s_ok;
    return;
  }
  if (!rpc__mgmt_binding_check(binding, status)) return;
  rpc__mgmt_inq_stats(binding, &v->count, v->stats, status);
}

void rpc_mgmt_stats_vector_free(rpc_stats_vector_p_t *statistics, unsigned32 *status) {
  RPC_VERIFY_INIT();
  if (*statistics) rpc__mem_free(*statistics, RPC_C_MEM_STATS_VECTOR);
  *statistics = nullptr;
  *status = rpc_s_ok;
}

boolean32 rpc_mgmt_is_server_listening(rpc_binding_handle_t binding, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  if (!binding) {
    *status = rpc_s_ok;
    return rpc__server_is_listening();
  }
  if (!rpc__mgmt_binding_check(binding, status)) return FALSE;
  const boolean32 listening = rpc__mgmt_is_server_listening(binding, status);
  return *status == rpc_s_ok && listening ? TRUE : FALSE;
}

void rpc_mgmt_stop_server_listening(rpc_binding_handle_t binding, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  if (!binding) {
    rpc__server_stop_listening(status);
    return;
  }
  if (!rpc__mgmt_binding_check(binding, status)) return;
  rpc__mgmt_stop_server_listening(binding, status);
}

void rpc_mgmt_inq_server_princ_name(rpc_binding_handle_t binding, unsigned32 authn_protocol,
                                    unsigned_char_p_t *server_princ_name, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  *server_princ_name = nullptr;
  if (authn_protocol == rpc_c_authn_default) {
    authn_protocol = 1;
  } else if (authn_protocol >= RPC_C_AUTHN_PROTOCOL_ID_MAX || !rpc__auth_inq_supported(authn_protocol)) {
    *status = rpc_s_unknown_authn_service;
    return;
  }
  const unsigned32 wire_id = rpc__auth_cvt_id_api_to_wire(authn_protocol, status);
  if (*status != rpc_s_ok) return;
  auto *name = static_cast<unsigned_char_p_t>(rpc__mem_alloc(RPC_C_MGMT_PRINC_NAME_SIZE, RPC_C_MEM_STRING));
  name[0] = '\0';
  if (!binding) {
    rpc__auth_inq_my_princ_name(wire_id, RPC_C_MGMT_PRINC_NAME_SIZE, name, status);
  } else if (rpc__mgmt_binding_check(binding, status)) {
    rpc__mgmt_inq_princ_name(binding, wire_id, RPC_C_MGMT_PRINC_NAME_SIZE, name, status);
  }
  /* A failed inquiry, local or remote, leaves nothing for the caller to
   * free. */
  if (*status != rpc_s_ok) {
    rpc__mem_free(name, RPC_C_MEM_STRING);
    return;
  }
  name[RPC_C_MGMT_PRINC_NAME_SIZE - 1] = '\0';
  *server_princ_name = name;
}

void rpc_mgmt_set_authorization_fn(rpc_mgmt_authorization_fn_t fn, unsigned32 *status) {
  RPC_VERIFY_INIT();
  authorization_fn = fn;
  *status = rpc_s_ok;
}

boolean32 rpc__mgmt_authorization_check(rpc_binding_handle_t client_binding, unsigned32 op, boolean32 dflt,
                                        unsigned32 *status) {
  rpc_mgmt_authorization_fn_t fn = authorization_fn;
  const boolean32 allowed = fn ? (*fn)(client_binding, op, status) : dflt;
  *status = allowed ? rpc_s_ok : rpc_s_mgmt_op_disallowed;
  return allowed ? TRUE : FALSE;
}

/* ---- Managers of the management interface ---- */

void mgmt_inq_if_ids(rpc_binding_handle_t binding, rpc_if_id_vector_p_t *if_id_vector, unsigned32 *status) {
  *if_id_vector = nullptr;
  if (!rpc__mgmt_authorization_check(binding, rpc_c_mgmt_inq_if_ids, TRUE, status)) return;
  rpc_if_id_vector_p_t local = nullptr;
  rpc__if_mgmt_inq_if_ids(&local, status);
  if (*status != rpc_s_ok) return;
  /* The answer lives in stub memory, which the server stub frees after
   * sending it. */
  unsigned32 st;
  auto *v = static_cast<rpc_if_id_vector_p_t>(
      rpc__stub_allocate_status(static_cast<unsigned32>(sizeof(unsigned32) + local->count * sizeof(rpc_if_id_p_t)), &st));
  unsigned32 made = 0;
  if (v) {
    v->count = local->count;
    for (; made < local->count; made++) {
      auto *id = static_cast<rpc_if_id_p_t>(rpc__stub_allocate_status(sizeof(rpc_if_id_t), &st));
      if (!id) break;
      *id = *local->if_id[made];
      v->if_id[made] = id;
    }
  }
  if (!v || made < local->count) {
    for (unsigned32 i = 0; i < made; i++) rpc__stub_free(v->if_id[i]);
    if (v) rpc__stub_free(v);
    rpc_if_id_vector_free(&local, &st);
    *status = rpc_s_no_memory;
    return;
  }
  rpc_if_id_vector_free(&local, &st);
  *if_id_vector = v;
  *status = rpc_s_ok;
}

void mgmt_inq_stats(rpc_binding_handle_t binding, unsigned32 *count, unsigned32 statistics[], unsigned32 *status) {
  if (!rpc__mgmt_authorization_check(binding, rpc_c_mgmt_inq_stats, TRUE, status)) {
    *count = 0;
    return;
  }
  rpc_stats_vector_t v;
  local_stats(&v);
  /* The caller sized the array: never more than it holds. */
  const unsigned32 n = *count < v.count ? *count : v.count;
  for (unsigned32 i = 0; i < n; i++) statistics[i] = v.stats[i];
  *count = n;
  *status = rpc_s_ok;
}

boolean32 mgmt_is_server_listening(rpc_binding_handle_t binding, unsigned32 *status) {
  /* A call that reached this manager proves the server listens. */
  return rpc__mgmt_authorization_check(binding, rpc_c_mgmt_is_server_listen, TRUE, status);
}

void mgmt_stop_server_listening(rpc_binding_handle_t binding, unsigned32 *status) {
  if (!rpc__mgmt_authorization_check(binding, rpc_c_mgmt_stop_server_listen, FALSE, status)) return;
  rpc_mgmt_stop_server_listening(nullptr, status);
}

void mgmt_inq_princ_name(rpc_binding_handle_t binding, unsigned32 authn_proto, unsigned32 princ_name_size,
                              unsigned char princ_name[], unsigned32 *status) {
  if (princ_name_size == 0) {
    /* Nothing can be written, not even an empty text. */
    rpc__mgmt_authorization_check(binding, rpc_c_mgmt_inq_princ_name, TRUE, status);
    if (*status == rpc_s_ok) *status = rpc_s_invalid_arg;
    return;
  }
  princ_name[0] = '\0';
  if (!rpc__mgmt_authorization_check(binding, rpc_c_mgmt_inq_princ_name, TRUE, status)) return;
  rpc__auth_inq_my_princ_name(authn_proto, princ_name_size, princ_name, status);
  if (*status != rpc_s_ok) {
    princ_name[0] = '\0';
    return;
  }
  princ_name[princ_name_size - 1] = '\0';
}

/* ---- Managers of the remote-management interface ---- */

void rrpc_are_you_there(rpc_binding_handle_t binding, unsigned32 *status) {
  if (!rpc__mgmt_authorization_check(binding, rpc_c_mgmt_is_server_listen, TRUE, status)) *status = rrpc_s_op_refused;
}

void rrpc_inq_stats(rpc_binding_handle_t binding, unsigned32 max_index, unsigned32 stats[], signed32 *last,
                         unsigned32 *status) {
  if (!rpc__mgmt_authorization_check(binding, rpc_c_mgmt_inq_stats, TRUE, status)) {
    *status = rrpc_s_op_refused;
    *last = -1;
    return;
  }
  rpc_stats_vector_t v;
  local_stats(&v);
  /* The version-1.5 order, then two counters this runtime does not keep. */
  const unsigned32 order[6] = {v.stats[rpc_c_stats_calls_in], v.stats[rpc_c_stats_pkts_in],
                               v.stats[rpc_c_stats_pkts_out], v.stats[rpc_c_stats_calls_out], 0, 0};
  for (unsigned32 i = 0; i < 6 && i <= max_index; i++) stats[i] = order[i];
  *last = static_cast<signed32>(max_index < 3 ? max_index : 3);
  *status = rpc_s_ok;
}

void rrpc_inq_interfaces(rpc_binding_handle_t binding, unsigned32 max_index, rrpc_if_spec_t ifs[],
                              signed32 *last, unsigned32 *status) {
  if (!rpc__mgmt_authorization_check(binding, rpc_c_mgmt_inq_if_ids, TRUE, status)) {
    *status = rrpc_s_op_refused;
    *last = -1;
    return;
  }
  rpc_if_id_vector_p_t ids = nullptr;
  rpc__if_mgmt_inq_if_ids(&ids, status);
  if (*status != rpc_s_ok) {
    *status = rrpc_s_interfaces_unavailable;
    *last = -1;
    return;
  }
  const unsigned32 n = ids->count - 1 < max_index ? ids->count - 1 : max_index;
  for (unsigned32 i = 0; i <= n; i++) {
    memset(&ifs[i], 0, sizeof ifs[i]);
    ifs[i].vers = static_cast<unsigned32>(ids->if_id[i]->vers_major) |
                  (static_cast<unsigned32>(ids->if_id[i]->vers_minor) << 16);
    ifs[i].id = ids->if_id[i]->uuid;
  }
  unsigned32 st;
  rpc_if_id_vector_free(&ids, &st);
  *last = static_cast<signed32>(n);
  *status = rpc_s_ok;
}
