/* Network services: the protocol-sequence names, putting protocol
 * sequences to use, the listen, the listener table, this host's address
 * for a protocol sequence, and the liveness requests passed on to the
 * binding's protocol.
 *
 * The listen waits on the listen condition until a stop is requested (by
 * rpc__server_stop_listening, or by the removal of the last server socket);
 * the request is a flag, so a stop that arrives before the wait is not
 * lost. */
#include "rpc/comnet.h"

#include <string.h>

#include <atomic>

#include "rpc/comcthd.h"
#include "rpc/comif.h"
#include "rpc/cominit.h"
#include "rpc/exc_handling.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcstr.h"
#include "rpc/rpcsts.h"
#include "rpc/win32/winsock.h"

extern "C" {
rpc_listener_state_t rpc_g_listener_state;
}

namespace {

struct NetworkState {
  dce_pthread_cond_t listen_cond = nullptr;
  bool listening = false;      /* listener mutex */
  bool stop_requested = false; /* listener mutex */
  rpc_protseq_vector_p_t protseqs = nullptr;
  std::atomic<rpc_fwd_map_fn_t> fwd_map{nullptr};
};
NetworkState &net() {
  static NetworkState state;
  return state;
}

rpc_listener_state_t &ls() { return rpc_g_listener_state; }

bool busy(const rpc_listener_sock_t &s) { return (s.flags & RPC_C_LSOCK_BUSY) != 0; }

/* Ends the listen with status (listener mutex held). */
void request_stop(unsigned32 status) {
  ls().status = status;
  net().stop_requested = true;
  RPC_COND_SIGNAL(net().listen_cond);
}

/* A copy of the vector's names in one block. */
rpc_protseq_vector_p_t copy_protseqs(const unsigned char *const *names, unsigned32 count) {
  size_t size = offsetof(rpc_protseq_vector_t, protseq) + sizeof(unsigned_char_p_t) * (count ? count : 1);
  size_t text = 0;
  for (unsigned32 i = 0; i < count; i++) text += strlen(reinterpret_cast<const char *>(names[i])) + 1;
  auto *vector = static_cast<rpc_protseq_vector_p_t>(rpc__mem_alloc(size + text, RPC_C_MEM_PROTSEQ_VECTOR));
  auto *out = reinterpret_cast<unsigned char *>(vector) + size;
  vector->count = count;
  for (unsigned32 i = 0; i < count; i++) {
    size_t n = strlen(reinterpret_cast<const char *>(names[i])) + 1;
    memcpy(out, names[i], n);
    vector->protseq[i] = out;
    out += n;
  }
  return vector;
}

/* The network vector of the protocol sequence's protocol, null when either
 * is not present. */
rpc_protocol_network_vector_p_t network_epv(unsigned32 protseq_id) {
  if (!RPC_PROTSEQ_INQ_SUPPORTED(protseq_id)) return nullptr;
  unsigned32 protocol = rpc_g_protseq_id[protseq_id].rpc_protocol_id;
  return RPC_PROTOCOL_INQ_SUPPORTED(protocol) ? rpc_g_protocol_id[protocol].network_epv : nullptr;
}

/* The protocol's network vector of a validated binding. */
rpc_protocol_network_vector_p_t binding_network_epv(rpc_binding_rep_p_t binding, unsigned32 *status) {
  if (!rpc__binding_validate(binding, FALSE, status)) return nullptr;
  rpc_protocol_network_vector_p_t epv = rpc_g_protocol_id[binding->protocol_id].network_epv;
  if (!epv) *status = rpc_s_invalid_binding;
  return epv;
}

/* A copy of the endpoint in which a backslash is dropped unless another
 * follows it (that one is kept, and the character after it judged in its
 * turn). */
unsigned_char_p_t unescape_endpoint(const unsigned char *endpoint) {
  size_t n = strlen(reinterpret_cast<const char *>(endpoint));
  auto *copy = static_cast<unsigned char *>(rpc__mem_alloc(n + 1, RPC_C_MEM_STRING));
  unsigned char *out = copy;
  for (const unsigned char *p = endpoint; *p; p++) {
    if (*p == '\\') {
      if (p[1] != '\\') continue;
      p++;
    }
    *out++ = *p;
  }
  *out = '\0';
  return copy;
}

/* Deactivates every active server entry and ends the listening state
 * (listener mutex held). */
void end_listening() {
  for (unsigned32 i = 0; i < ls().high_water; i++) {
    rpc_listener_sock_t &s = ls().socks[i];
    if (busy(s) && (s.flags & RPC_C_LSOCK_SERVER) && (s.flags & RPC_C_LSOCK_ACTIVE)) {
      unsigned32 status;
      rpc__nlsn_deactivate_desc(&ls(), i, &status);
    }
  }
  net().listening = false;
}

}  // namespace

void rpc__network_init(unsigned32 *status) {
  RPC_MUTEX_INIT(ls().mutex);
  RPC_COND_INIT(ls().cond);
  RPC_COND_INIT(net().listen_cond);
  const unsigned char *names[RPC_C_PROTSEQ_ID_MAX];
  unsigned32 count = 0;
  for (const rpc_protseq_id_elt_t &row : rpc_g_protseq_id)
    if (row.supported) names[count++] = reinterpret_cast<const unsigned char *>(row.rpc_protseq);
  net().protseqs = copy_protseqs(names, count);
  *status = rpc_s_ok;
}

void rpc_network_inq_protseqs(rpc_protseq_vector_p_t *vector, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  const rpc_protseq_vector_p_t all = net().protseqs;
  if (!all || all->count == 0) {
    *vector = nullptr;
    *status = rpc_s_no_protseqs;
    return;
  }
  *vector = copy_protseqs(all->protseq, all->count);
  *status = rpc_s_ok;
}

void rpc_protseq_vector_free(rpc_protseq_vector_p_t *vector, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  if (*vector) rpc__mem_free(*vector, RPC_C_MEM_PROTSEQ_VECTOR);
  *vector = nullptr;
  *status = rpc_s_ok;
}

boolean32 rpc_network_is_protseq_valid(const unsigned char *protseq, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  rpc__network_protseq_id_from_name(protseq, status);
  return *status == rpc_s_ok;
}

unsigned32 rpc__network_protseq_id_from_name(const unsigned char *protseq, unsigned32 *status) {
  const unsigned32 none = static_cast<unsigned32>(-1);
  const char *name = protseq ? reinterpret_cast<const char *>(protseq) : "";
  unsigned32 alias = none;
  if (strcmp(name, "ip") == 0) alias = RPC_C_PROTSEQ_ID_NCADG_IP_UDP;
  if (strcmp(name, "dds") == 0) alias = RPC_C_PROTSEQ_ID_NCADG_DDS;
  if (alias != none) {
    *status = RPC_PROTSEQ_INQ_SUPPORTED(alias) ? rpc_s_ok : rpc_s_protseq_not_supported;
    return *status == rpc_s_ok ? alias : none;
  }
  for (const rpc_protseq_id_elt_t &row : rpc_g_protseq_id) {
    if (strcmp(name, row.rpc_protseq) != 0) continue;
    if (!row.supported) {
      *status = rpc_s_protseq_not_supported;
      return none;
    }
    *status = rpc_s_ok;
    return row.rpc_protseq_id;
  }
  *status = rpc_s_invalid_rpc_protseq;
  return none;
}

void rpc__network_inq_protseq(unsigned32 protseq_id, unsigned_char_p_t *protseq, unsigned32 *status) {
  if (protseq_id >= RPC_C_PROTSEQ_ID_MAX) {
    *status = rpc_s_invalid_rpc_protseq;
    return;
  }
  *protseq = reinterpret_cast<unsigned_char_p_t>(rpc_g_protseq_id[protseq_id].rpc_protseq);
  *status = rpc_s_ok;
}

void rpc_server_use_protseq(const unsigned char *protseq, unsigned32 max_calls, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  rpc__network_use_protseq(protseq, max_calls, nullptr, status);
}

void rpc_server_use_all_protseqs(unsigned32 max_calls, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  rpc_protseq_vector_p_t vector;
  rpc_network_inq_protseqs(&vector, status);
  if (*status != rpc_s_ok) return;
  for (unsigned32 i = 0; i < vector->count && *status == rpc_s_ok; i++)
    rpc_server_use_protseq(vector->protseq[i], max_calls, status);
  unsigned32 free_status;
  rpc_protseq_vector_free(&vector, &free_status);
}

void rpc_server_use_protseq_if(const unsigned char *protseq, unsigned32 max_calls, rpc_if_rep_p_t ifspec,
                               unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  unsigned32 protseq_id = rpc__network_protseq_id_from_name(protseq, status);
  if (*status != rpc_s_ok) return;
  unsigned_char_p_t endpoint = nullptr;
  rpc__if_inq_endpoint(ifspec, protseq_id, &endpoint, status);
  if (*status != rpc_s_ok) return;
  rpc__network_use_protseq(protseq, max_calls, endpoint, status);
  unsigned32 free_status;
  rpc_string_free(&endpoint, &free_status);
}

void rpc_server_use_all_protseqs_if(unsigned32 max_calls, rpc_if_rep_p_t ifspec, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  rpc_protseq_vector_p_t vector;
  rpc_network_inq_protseqs(&vector, status);
  if (*status != rpc_s_ok) return;
  for (unsigned32 i = 0; i < vector->count; i++) {
    unsigned32 protseq_id = rpc__network_protseq_id_from_name(vector->protseq[i], status);
    if (*status != rpc_s_ok) break;
    unsigned_char_p_t endpoint = nullptr;
    rpc__if_inq_endpoint(ifspec, protseq_id, &endpoint, status);
    if (*status == rpc_s_endpoint_not_found) {
      *status = rpc_s_ok;
      continue;
    }
    if (*status != rpc_s_ok) break;
    rpc__network_use_protseq(vector->protseq[i], max_calls, endpoint, status);
    unsigned32 free_status;
    rpc_string_free(&endpoint, &free_status);
    if (*status != rpc_s_ok) break;
  }
  unsigned32 free_status;
  rpc_protseq_vector_free(&vector, &free_status);
}

void rpc__network_use_protseq(const unsigned char *protseq, unsigned32 max_calls, const unsigned char *endpoint,
                              unsigned32 *status) {
  unsigned32 protseq_id = rpc__network_protseq_id_from_name(protseq, status);
  if (*status != rpc_s_ok) return;
  rpc_protocol_network_vector_p_t epv = network_epv(protseq_id);
  if (!epv) {
    *status = rpc_s_protseq_not_supported;
    return;
  }
  unsigned_char_p_t copy = endpoint ? unescape_endpoint(endpoint) : nullptr;
  rpc_addr_p_t addr = nullptr;
  rpc__naf_addr_alloc(protseq_id, rpc_g_protseq_id[protseq_id].naf_id, copy, nullptr, nullptr, &addr, status);
  unsigned32 free_status;
  if (*status != rpc_s_ok) {
    if (addr) rpc__naf_addr_free(&addr, &free_status);
    rpc_string_free(&copy, &free_status);
    return;
  }
  epv->network_use_protseq(protseq_id, max_calls, addr, endpoint, status);
  rpc__naf_addr_free(&addr, &free_status);
  rpc_string_free(&copy, &free_status);
}

void rpc_server_listen(unsigned32 max_calls, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  RPC_MUTEX_LOCK(ls().mutex);
  if (net().listening) {
    RPC_MUTEX_UNLOCK(ls().mutex);
    *status = rpc_s_already_listening;
    return;
  }
  bool any_server = false;
  unsigned32 activate_status = rpc_s_ok;
  for (unsigned32 i = 0; i < ls().high_water && activate_status == rpc_s_ok; i++) {
    rpc_listener_sock_t &s = ls().socks[i];
    if (!busy(s) || !(s.flags & RPC_C_LSOCK_SERVER)) continue;
    any_server = true;
    net().listening = true;
    if (!(s.flags & RPC_C_LSOCK_ACTIVE)) rpc__nlsn_activate_desc(&ls(), i, &activate_status);
  }
  if (!any_server) {
    RPC_MUTEX_UNLOCK(ls().mutex);
    *status = rpc_s_no_protseqs_registered;
    return;
  }
  if (activate_status != rpc_s_ok) {
    /* No listener thread would ever hand a call over: do not listen. */
    end_listening();
    RPC_MUTEX_UNLOCK(ls().mutex);
    *status = activate_status;
    return;
  }
  ls().status = rpc_s_ok;
  net().stop_requested = false;
  rpc__cthread_start_all(max_calls, status);
  if (*status != rpc_s_ok) {
    /* A listen that never started leaves nothing listening behind it. */
    end_listening();
    RPC_MUTEX_UNLOCK(ls().mutex);
    return;
  }
  RPC_DBG_PRINTF(rpc_es_dbg_general, 2, ("(rpc_server_listen) cthreads started\n"));

  volatile bool raised = false;
  exc_t caught;
  TRY
    while (!net().stop_requested) RPC_COND_WAIT(net().listen_cond, ls().mutex);
  CATCH_ALL
    raised = true;
    caught = *THIS_CATCH;
  ENDTRY

  RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(rpc_server_listen) Shutting down...\n"));
  RPC_MUTEX_UNLOCK(ls().mutex);
  unsigned32 stop_status;
  rpc__cthread_stop_all(&stop_status);
  RPC_DBG_PRINTF(rpc_es_dbg_general, 2, ("(rpc_server_listen) cthreads stopped\n"));
  RPC_MUTEX_LOCK(ls().mutex);
  end_listening();
  *status = ls().status;
  RPC_MUTEX_UNLOCK(ls().mutex);
  if (raised) exc_raise(&caught);
}

void rpc__server_stop_listening(unsigned32 *status) {
  RPC_MUTEX_LOCK(ls().mutex);
  if (net().listening) {
    request_stop(rpc_s_ok);
    *status = rpc_s_ok;
  } else {
    *status = rpc_s_not_listening;
  }
  RPC_MUTEX_UNLOCK(ls().mutex);
}

boolean32 rpc__server_is_listening(void) {
  RPC_MUTEX_LOCK(ls().mutex);
  const bool listening = net().listening;
  RPC_MUTEX_UNLOCK(ls().mutex);
  return listening ? TRUE : FALSE;
}

void rpc__server_register_fwd_map(rpc_fwd_map_fn_t map, unsigned32 *status) {
  net().fwd_map = map;
  *status = rpc_s_ok;
}

rpc_fwd_map_fn_t rpc__server_fwd_map(void) { return net().fwd_map; }

void rpc__network_add_desc(rpc_socket_t desc, boolean32 is_server, boolean32 is_dynamic, unsigned32 protseq_id,
                           pointer_t priv_info, unsigned32 *status) {
  rpc__network_add_claimed_desc(desc, is_server, is_dynamic, protseq_id, priv_info, nullptr, status);
}

void rpc__network_add_claimed_desc(rpc_socket_t desc, boolean32 is_server, boolean32 is_dynamic,
                                   unsigned32 protseq_id, pointer_t priv_info, unsigned32 *reader_claim,
                                   unsigned32 *status) {
  if (protseq_id >= RPC_C_PROTSEQ_ID_MAX) {
    *status = rpc_s_protseq_not_supported;
    return;
  }
  RPC_MUTEX_LOCK(ls().mutex);
  if (ls().num_desc >= RPC_C_SERVER_MAX_SOCKETS) {
    RPC_MUTEX_UNLOCK(ls().mutex);
    *status = rpc_s_max_descs_exceeded;
    return;
  }
  unsigned32 i = 0;
  while (i < ls().high_water && busy(ls().socks[i])) i++;
  bool at_mark = i == ls().high_water;
  rpc_listener_sock_t &s = ls().socks[i];
  unsigned32 protocol = rpc_g_protseq_id[protseq_id].rpc_protocol_id;
  s.desc = desc;
  s.protseq_id = protseq_id;
  s.protocol_id = protocol;
  s.network_epv = protocol < RPC_C_PROTOCOL_ID_MAX ? rpc_g_protocol_id[protocol].network_epv : nullptr;
  s.priv_info = priv_info;
  s.reader_claim = reader_claim;
  s.flags = RPC_C_LSOCK_BUSY | (is_server ? RPC_C_LSOCK_SERVER : 0) | (is_dynamic ? RPC_C_LSOCK_DYNAMIC : 0);
  ls().num_desc++;
  if (at_mark) ls().high_water++;
  *status = rpc_s_ok;
  if (!is_server || net().listening) {
    rpc__nlsn_activate_desc(&ls(), i, status);
    if (*status != rpc_s_ok) {
      s.flags = 0;
      ls().num_desc--;
      if (at_mark) ls().high_water--;
    }
  }
  RPC_MUTEX_UNLOCK(ls().mutex);
}

void rpc__network_remove_desc(rpc_socket_t desc, unsigned32 *status) {
  RPC_MUTEX_LOCK(ls().mutex);
  int found = -1;
  bool other_server = false;
  int highest = -1;
  for (unsigned32 i = 0; i < ls().high_water; i++) {
    const rpc_listener_sock_t &s = ls().socks[i];
    if (!busy(s)) continue;
    highest = static_cast<int>(i);
    if (found < 0 && s.desc == desc)
      found = static_cast<int>(i);
    else if (s.flags & RPC_C_LSOCK_SERVER)
      other_server = true;
  }
  if (found < 0) {
    RPC_MUTEX_UNLOCK(ls().mutex);
    *status = rpc_s_desc_not_registered;
    return;
  }
  if (!other_server && net().listening) request_stop(rpc_s_no_protseqs_registered);
  ls().socks[found].flags &= ~RPC_C_LSOCK_BUSY;
  ls().num_desc--;
  ls().high_water = static_cast<unsigned16>(highest + 1);
  rpc__nlsn_deactivate_desc(&ls(), static_cast<unsigned32>(found), status);
  RPC_MUTEX_UNLOCK(ls().mutex);
}

void rpc__network_set_priv_info(rpc_socket_t desc, pointer_t priv_info, unsigned32 *status) {
  RPC_MUTEX_LOCK(ls().mutex);
  *status = rpc_s_desc_not_registered;
  for (unsigned32 i = 0; i < ls().high_water; i++) {
    rpc_listener_sock_t &s = ls().socks[i];
    if (busy(s) && s.desc == desc) {
      s.priv_info = priv_info;
      *status = rpc_s_ok;
      break;
    }
  }
  RPC_MUTEX_UNLOCK(ls().mutex);
}

void rpc__network_inq_priv_info(rpc_socket_t desc, pointer_t *priv_info, unsigned32 *status) {
  RPC_MUTEX_LOCK(ls().mutex);
  *status = rpc_s_desc_not_registered;
  for (unsigned32 i = 0; i < ls().high_water; i++) {
    const rpc_listener_sock_t &s = ls().socks[i];
    if (busy(s) && s.desc == desc) {
      *priv_info = s.priv_info;
      *status = rpc_s_ok;
      break;
    }
  }
  RPC_MUTEX_UNLOCK(ls().mutex);
}

void rpc__network_inq_prot_version(unsigned32 protseq_id, unsigned8 *prot_id, unsigned32 *version_major,
                                   unsigned32 *version_minor, unsigned32 *status) {
  rpc_protocol_network_vector_p_t epv = network_epv(protseq_id);
  if (!epv) {
    *status = rpc_s_protseq_not_supported;
    return;
  }
  epv->network_inq_prot_vers(prot_id, version_major, version_minor, status);
}

void rpc__network_inq_local_addr(unsigned32 protseq_id, const unsigned char *endpoint, rpc_addr_p_t *addr,
                                 unsigned32 *status) {
  if (!RPC_PROTSEQ_INQ_SUPPORTED(protseq_id)) {
    *status = rpc_s_protseq_not_supported;
    return;
  }
  rpc_socket_t sock;
  rpc_socket_error_t serror = rpc__socket_open(protseq_id, &sock);
  if (serror != RPC_C_SOCKET_OK) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("rpc__network_inq_local_addr: cant create - serror %d\n", serror));
    *status = rpc_s_cant_create_socket;
    return;
  }
  unsigned32 free_status;
  rpc_addr_p_t any = nullptr;
  rpc_addr_vector_p_t addrs = nullptr;
  rpc__naf_addr_alloc(protseq_id, rpc_g_protseq_id[protseq_id].naf_id, nullptr, nullptr, nullptr, &any, status);
  if (*status == rpc_s_ok) {
    serror = rpc__socket_bind(sock, any);
    if (serror != RPC_C_SOCKET_OK) {
      RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("rpc__network_inq_local_addr: cant bind - serror %d\n", serror));
      *status = rpc_s_cant_bind_socket;
    }
  }
  if (*status == rpc_s_ok) rpc__naf_desc_inq_addr(protseq_id, sock, &addrs, status);
  if (*status == rpc_s_ok && (!addrs || addrs->len == 0)) *status = rpc_s_no_addrs;
  if (*status == rpc_s_ok) rpc__naf_addr_overcopy(addrs->addrs[0], addr, status);
  if (*status == rpc_s_ok) rpc__naf_addr_set_endpoint(endpoint, addr, status);
  rpc__socket_close(sock);
  if (any) rpc__naf_addr_free(&any, &free_status);
  if (addrs) rpc__naf_addr_vector_free(&addrs, &free_status);
  if (*status != rpc_s_ok && *addr) rpc__naf_addr_free(addr, &free_status);
}

void rpc__network_mon(rpc_binding_rep_p_t binding, rpc_client_handle_t client, rpc_network_rundown_fn_t rundown,
                      unsigned32 *status) {
  if (rpc_protocol_network_vector_p_t epv = binding_network_epv(binding, status))
    epv->network_mon(binding, client, rundown, status);
}

void rpc__network_stop_mon(rpc_binding_rep_p_t binding, rpc_client_handle_t client, unsigned32 *status) {
  if (rpc_protocol_network_vector_p_t epv = binding_network_epv(binding, status))
    epv->network_stop_mon(binding, client, status);
}

void rpc__network_maint(rpc_binding_rep_p_t binding, unsigned32 *status) {
  if (rpc_protocol_network_vector_p_t epv = binding_network_epv(binding, status))
    epv->network_maint(binding, status);
}

void rpc__network_stop_maint(rpc_binding_rep_p_t binding, unsigned32 *status) {
  if (rpc_protocol_network_vector_p_t epv = binding_network_epv(binding, status))
    epv->network_stop_maint(binding, status);
}
