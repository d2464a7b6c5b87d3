/* Binding handles: creation, reference counts, validation, copies, the
 * public binding routines, binding vectors, the server's own bindings, and
 * string bindings (parse, compose, and bindings to and from them). */
#include "rpc/combind.h"

#include <string.h>

#include "rpc/comauth.h"
#include "rpc/cominit.h"
#include "rpc/comnet.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcstr.h"
#include "rpc/rpcsts.h"

extern "C" {
unsigned32 rpc_g_fork_count = 0;
}

namespace {

rpc_protocol_binding_vector_p_t binding_epv(rpc_binding_rep_p_t binding) {
  return rpc_g_protocol_id[binding->protocol_id].binding_epv;
}

size_t text_length(const unsigned char *text) { return text ? strlen(reinterpret_cast<const char *>(text)) : 0; }

/* A runtime string of the n characters at start. */
unsigned_char_p_t copy_range(const unsigned char *start, size_t n) {
  auto *copy = static_cast<unsigned char *>(rpc__mem_alloc(n + 1, RPC_C_MEM_STRING));
  memcpy(copy, start, n);
  copy[n] = '\0';
  return copy;
}

/* Appends the n characters at start to *text (a runtime string or null). */
void append_range(unsigned_char_p_t *text, const unsigned char *start, size_t n) {
  size_t had = text_length(*text);
  auto *grown = static_cast<unsigned char *>(rpc__mem_alloc(had + n + 1, RPC_C_MEM_STRING));
  if (had) memcpy(grown, *text, had);
  memcpy(grown + had, start, n);
  grown[had + n] = '\0';
  unsigned32 status;
  rpc_string_free(text, &status);
  *text = grown;
}

/* TRUE when key (n characters) is a prefix of "endpoint"; the empty key
 * is one. */
bool names_endpoint(const unsigned char *key, size_t n) {
  static const char kEndpoint[] = "endpoint";
  return n < sizeof kEndpoint && strncmp(reinterpret_cast<const char *>(key), kEndpoint, n) == 0;
}

void free_strings(unsigned_char_p_t *const *outs, size_t count) {
  unsigned32 status;
  for (size_t i = 0; i < count; i++)
    if (outs[i]) rpc_string_free(outs[i], &status);
}

}  // namespace

boolean32 rpc__binding_validate(rpc_binding_rep_p_t binding, boolean32 client_only, unsigned32 *status) {
  if (!binding || !RPC_PROTOCOL_INQ_SUPPORTED(binding->protocol_id) || !binding_epv(binding)) {
    *status = rpc_s_invalid_binding;
    return FALSE;
  }
  if (binding->fork_count != rpc_g_fork_count) {
    rpc__binding_cross_fork_check(binding, status);
    if (*status != rpc_s_ok) return FALSE;
  }
  if (client_only && binding->is_server) {
    *status = rpc_s_wrong_kind_of_binding;
    return FALSE;
  }
  *status = rpc_s_ok;
  return TRUE;
}

boolean32 rpc__binding_validate_server(rpc_binding_rep_p_t binding, unsigned32 *status) {
  if (!rpc__binding_validate(binding, FALSE, status)) return FALSE;
  if (!binding->is_server) {
    *status = rpc_s_wrong_kind_of_binding;
    return FALSE;
  }
  return TRUE;
}

rpc_binding_rep_p_t rpc__binding_alloc(boolean32 is_server, const uuid_t *object, unsigned32 protocol_id,
                                       rpc_addr_p_t addr, unsigned32 *status) {
  rpc_protocol_binding_vector_p_t epv = rpc_g_protocol_id[protocol_id].binding_epv;
  rpc_binding_rep_p_t binding = epv->binding_alloc(is_server, status);
  if (*status != rpc_s_ok) return nullptr;
  binding->is_server = is_server ? 1 : 0;
  binding->protocol_id = protocol_id;
  binding->obj = *object;
  binding->timeout = RPC_C_BINDING_DEFAULT_TIMEOUT;
  binding->ns_specific = nullptr;
  binding->auth_info = nullptr;
  binding->bound_server_instance = 0;
  binding->addr_has_endpoint = 0;
  binding->refcnt = 1;
  binding->calls_in_progress = 0;
  binding->call_timeout_time = 0;
  binding->fork_count = rpc_g_fork_count;
  binding->addr_is_dynamic = 1;
  if (addr) {
    unsigned_char_p_t endpoint = nullptr;
    rpc__naf_addr_inq_endpoint(addr, &endpoint, status);
    if (*status != rpc_s_ok) {
      unsigned32 free_status;
      epv->binding_free(&binding, &free_status);
      return nullptr;
    }
    if (endpoint && endpoint[0]) binding->addr_has_endpoint = 1;
    rpc_string_free(&endpoint, status);
  }
  binding->rpc_addr = addr;
  epv->binding_init(binding, status);
  *status = rpc_s_ok;
  return binding;
}

void rpc__binding_free(rpc_binding_rep_p_t *binding, unsigned32 *status) {
  rpc_binding_rep_p_t b = *binding;
  if (b->rpc_addr) {
    rpc__naf_addr_free(&b->rpc_addr, status);
    if (*status != rpc_s_ok) return;
  }
  rpc__auth_info_binding_release(b);
  /* No name-service release routine is ever registered: ns_specific stays
   * null. */
  binding_epv(b)->binding_free(binding, status);
}

void rpc_binding_free(rpc_binding_handle_t *binding, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  if (!rpc__binding_validate(*binding, TRUE, status)) return;
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  signed8 left = --(*binding)->refcnt;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  if (left > 0) {
    *binding = nullptr;
    *status = rpc_s_ok;
    return;
  }
  rpc__binding_free(binding, status);
}

void rpc_binding_vector_free(rpc_binding_vector_p_t *vector, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  if (!vector || !*vector) {
    *status = rpc_s_invalid_arg;
    return;
  }
  for (unsigned32 i = 0; i < (*vector)->count; i++) {
    if (!(*vector)->binding_h[i]) continue;
    rpc_binding_free(&(*vector)->binding_h[i], status);
    if (*status != rpc_s_ok) return;
  }
  rpc__mem_free(*vector, RPC_C_MEM_BINDING_VEC);
  *vector = nullptr;
  *status = rpc_s_ok;
}

void rpc_binding_set_object(rpc_binding_handle_t binding, const uuid_t *object, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  if (!rpc__binding_validate(binding, TRUE, status)) return;
  if (object)
    binding->obj = *object;
  else
    uuid_create_nil(&binding->obj, status);
  binding_epv(binding)->binding_changed(binding, status);
}

void rpc_binding_inq_object(rpc_binding_handle_t binding, uuid_t *object, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  if (!rpc__binding_validate(binding, FALSE, status)) return;
  *object = binding->obj;
  *status = rpc_s_ok;
}

void rpc_binding_reset(rpc_binding_handle_t binding, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  if (!rpc__binding_validate(binding, TRUE, status)) return;
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  binding->bound_server_instance = 0;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  *status = rpc_s_ok;
  if (!binding->addr_has_endpoint) return;
  rpc__naf_addr_set_endpoint(reinterpret_cast<const unsigned char *>(""), &binding->rpc_addr, status);
  if (*status != rpc_s_ok) return;
  binding->addr_has_endpoint = 0;
  binding_epv(binding)->binding_reset(binding, status);
}

void rpc_binding_copy(rpc_binding_handle_t src, rpc_binding_handle_t *dst, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  if (!rpc__binding_validate(src, TRUE, status)) return;
  if (!src->rpc_addr) {
    *status = rpc_s_invalid_binding;
    return;
  }
  rpc_addr_p_t addr = nullptr;
  rpc__naf_addr_copy(src->rpc_addr, &addr, status);
  if (*status != rpc_s_ok) return;
  rpc_binding_rep_p_t copy = rpc__binding_alloc(src->is_server, &src->obj, src->protocol_id, addr, status);
  if (!copy) {
    unsigned32 free_status;
    rpc__naf_addr_free(&addr, &free_status);
    return;
  }
  copy->timeout = src->timeout;
  copy->call_timeout_time = src->call_timeout_time;
  copy->addr_is_dynamic = src->addr_is_dynamic;
  copy->bound_server_instance = src->bound_server_instance;
  if (src->auth_info) {
    rpc__auth_info_reference(src->auth_info);
    copy->auth_info = src->auth_info;
  }
  *dst = copy;
  binding_epv(src)->binding_copy(src, copy, status);
}

void rpc_binding_handle_copy(rpc_binding_handle_t src, rpc_binding_handle_t *dst, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  if (!rpc__binding_validate(src, TRUE, status)) return;
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  bool room = src->refcnt < RPC_C_BINDING_MAX_REFS;
  if (room) src->refcnt++;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  if (!room) {
    *status = rpc_s_binding_refs_exhausted;
    return;
  }
  *dst = src;
  *status = rpc_s_ok;
}

boolean32 rpc_binding_handle_equal(rpc_binding_handle_t h1, rpc_binding_handle_t h2, unsigned32 *status) {
  *status = rpc_s_ok;
  return h1 == h2;
}

void rpc__binding_inq_client(rpc_binding_rep_p_t binding, rpc_client_handle_t *client, unsigned32 *status) {
  if (!rpc__binding_validate_server(binding, status)) return;
  binding_epv(binding)->binding_inq_client(binding, client, status);
}

void rpc__binding_inq_sockaddr(rpc_binding_rep_p_t binding, rpc_sockaddr_t **sa, unsigned32 *status) {
  *sa = &binding->rpc_addr->sa;
  *status = rpc_s_ok;
}

void rpc__binding_cross_fork_check(rpc_binding_rep_p_t binding, unsigned32 *status) {
  if (binding->is_server) {
    *status = rpc_s_wrong_kind_of_binding;
    return;
  }
  *status = rpc_s_ok;
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  if (binding->fork_count != rpc_g_fork_count) {
    binding_epv(binding)->binding_cross_fork(binding, status);
    binding->fork_count = rpc_g_fork_count;
  }
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
}

void rpc__binding_vector_expand(rpc_binding_vector_p_t vector, rpc_binding_vector_p_t *new_vector,
                                unsigned32 *status) {
  unsigned32 count = vector ? vector->count + 1 : 1;
  auto *grown = static_cast<rpc_binding_vector_p_t>(rpc__mem_alloc(
      offsetof(rpc_binding_vector_t, binding_h) + sizeof(rpc_binding_handle_t) * count, RPC_C_MEM_BINDING_VEC));
  grown->count = count;
  if (vector) {
    memcpy(grown->binding_h, vector->binding_h, sizeof(rpc_binding_handle_t) * vector->count);
    rpc__mem_free(vector, RPC_C_MEM_BINDING_VEC);
  }
  *new_vector = grown;
  *status = rpc_s_ok;
}

/* The addresses of the server's descriptors are read under the listener
 * mutex, which keeps a descriptor from being closed meanwhile; the bindings
 * are made once it is let go, as making one may take the global mutex,
 * which comes before the listener's. */
void rpc_server_inq_bindings(rpc_binding_vector_p_t *vector, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  struct Found {
    unsigned32 protocol_id;
    boolean32 dynamic;
    rpc_addr_vector_p_t addrs;
  } found[RPC_C_SERVER_MAX_SOCKETS];
  unsigned32 n_found = 0;
  rpc_listener_state_t &ls = rpc_g_listener_state;
  RPC_MUTEX_LOCK(ls.mutex);
  *status = rpc_s_ok;
  for (unsigned32 i = 0; i < ls.high_water && *status == rpc_s_ok; i++) {
    const rpc_listener_sock_t &s = ls.socks[i];
    if (!(s.flags & RPC_C_LSOCK_BUSY) || !(s.flags & RPC_C_LSOCK_SERVER)) continue;
    Found &f = found[n_found];
    f.addrs = nullptr;
    rpc__naf_desc_inq_addr(s.protseq_id, s.desc, &f.addrs, status);
    if (*status != rpc_s_ok) break;
    f.protocol_id = s.protocol_id;
    f.dynamic = (s.flags & RPC_C_LSOCK_DYNAMIC) ? TRUE : FALSE;
    n_found++;
  }
  RPC_MUTEX_UNLOCK(ls.mutex);

  rpc_binding_vector_p_t v = nullptr;
  unsigned32 made = 0;
  uuid_t nil;
  if (*status == rpc_s_ok) uuid_create_nil(&nil, status);
  if (*status == rpc_s_ok) rpc__binding_vector_expand(nullptr, &v, status);
  unsigned32 free_status;
  for (unsigned32 i = 0; i < n_found; i++) {
    rpc_addr_vector_p_t addrs = found[i].addrs;
    for (unsigned32 j = 0; j < addrs->len && *status == rpc_s_ok; j++) {
      rpc_binding_rep_p_t b = rpc__binding_alloc(FALSE, &nil, found[i].protocol_id, addrs->addrs[j], status);
      if (!b) break;
      addrs->addrs[j] = nullptr; /* the binding owns it now */
      b->addr_is_dynamic = found[i].dynamic ? 1 : 0;
      if (made == v->count) rpc__binding_vector_expand(v, &v, status);
      v->binding_h[made++] = b;
    }
    rpc__naf_addr_vector_free(&addrs, &free_status);
  }
  if (*status == rpc_s_ok && made == 0) *status = rpc_s_no_bindings;
  if (*status != rpc_s_ok) {
    for (unsigned32 i = 0; i < made; i++) rpc_binding_free(&v->binding_h[i], &free_status);
    if (v) rpc__mem_free(v, RPC_C_MEM_BINDING_VEC);
    *vector = nullptr;
    return;
  }
  v->count = made;
  *vector = v;
}

void rpc_binding_server_from_client(rpc_binding_handle_t server_binding, rpc_binding_handle_t *client_binding,
                                    unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  if (!rpc__binding_validate_server(server_binding, status)) return;
  if (!server_binding->rpc_addr) {
    binding_epv(server_binding)->binding_inq_addr(server_binding, &server_binding->rpc_addr, status);
    if (*status != rpc_s_ok) return;
  }
  rpc_addr_p_t addr = nullptr;
  rpc__naf_addr_copy(server_binding->rpc_addr, &addr, status);
  if (*status != rpc_s_ok) return;
  unsigned32 free_status;
  rpc__naf_addr_set_endpoint(reinterpret_cast<const unsigned char *>(""), &addr, status);
  if (*status != rpc_s_ok) {
    rpc__naf_addr_free(&addr, &free_status);
    return;
  }
  rpc_binding_rep_p_t b =
      rpc__binding_alloc(FALSE, &server_binding->obj, server_binding->protocol_id, addr, status);
  if (!b) {
    rpc__naf_addr_free(&addr, &free_status);
    return;
  }
  b->timeout = server_binding->timeout;
  b->call_timeout_time = server_binding->call_timeout_time;
  b->addr_is_dynamic = server_binding->addr_is_dynamic;
  *client_binding = b;
}

void rpc_binding_server_to_client(rpc_binding_handle_t server_binding, rpc_binding_handle_t *client_binding,
                                  unsigned32 *status) {
  rpc_binding_server_from_client(server_binding, client_binding, status);
}

void rpc_string_binding_compose(const unsigned char *object_uuid, const unsigned char *protseq,
                                const unsigned char *netaddr, const unsigned char *endpoint,
                                const unsigned char *options, unsigned_char_p_t *text, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  if (!text) {
    *status = rpc_s_ok;
    return;
  }
  const bool bracket = endpoint || options;
  size_t size = text_length(object_uuid) + 1 + text_length(protseq) + 1 + text_length(netaddr) +
                text_length(endpoint) + text_length(options) + 4;
  auto *out = static_cast<unsigned char *>(rpc__mem_alloc(size, RPC_C_MEM_STRING));
  size_t n = 0;
  auto put = [&](const unsigned char *part) {
    size_t length = text_length(part);
    memcpy(out + n, part, length);
    n += length;
  };
  if (object_uuid && object_uuid[0]) {
    put(object_uuid);
    out[n++] = '@';
  }
  if (protseq) {
    put(protseq);
    out[n++] = ':';
  }
  if (netaddr) put(netaddr);
  if (bracket) {
    out[n++] = '[';
    if (endpoint) put(endpoint);
    if (endpoint && options && options[0]) out[n++] = ',';
    if (options) put(options);
    out[n++] = ']';
  }
  out[n] = '\0';
  *text = out;
  *status = rpc_s_ok;
}

void rpc_string_binding_parse(const unsigned char *text, unsigned_char_p_t *object_uuid,
                              unsigned_char_p_t *protseq, unsigned_char_p_t *netaddr,
                              unsigned_char_p_t *endpoint, unsigned_char_p_t *options, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  unsigned_char_p_t *const outs[] = {object_uuid, protseq, netaddr, endpoint, options};
  for (unsigned_char_p_t *out : outs)
    if (out) *out = nullptr;
  if (!text) {
    *status = rpc_s_invalid_string_binding;
    return;
  }
  const unsigned char *cursor = text;
  /* The object and the protocol sequence: the text before the next
   * unescaped '@' or ':', when there is one. */
  const struct {
    const char *separator;
    unsigned_char_p_t *out;
  } leading[] = {{"@", object_uuid}, {":", protseq}};
  for (const auto &part : leading) {
    size_t at = rpc__strcspn(cursor, part.separator);
    if (!at) continue;
    if (part.out) *part.out = copy_range(cursor, at - 1);
    cursor += at;
  }
  size_t open = rpc__strcspn(cursor, "[");
  if (!open) {
    if (netaddr) *netaddr = copy_range(cursor, text_length(cursor));
  } else {
    if (netaddr) *netaddr = copy_range(cursor, open - 1);
    cursor += open;
    if (options) *options = copy_range(cursor, 0);
    bool have_endpoint = false;
    while (*cursor) {
      size_t item_start = 0; /* where the endpoint's value starts */
      bool is_endpoint = true;
      size_t eq = rpc__strcspn(cursor, "=,");
      if (eq && cursor[eq - 1] == '=') {
        const unsigned char *key = cursor;
        while (*key == ' ' || *key == '\t') key++;
        is_endpoint = names_endpoint(key, static_cast<size_t>(cursor + eq - 1 - key));
        if (is_endpoint) item_start = eq;
      }
      size_t end = rpc__strcspn(cursor + item_start, ",]");
      if (is_endpoint) {
        if (endpoint) {
          if (!end || have_endpoint) {
            *status = rpc_s_invalid_string_binding;
            break;
          }
          /* Every backslash is removed from the endpoint. */
          const unsigned char *value = cursor + item_start;
          *endpoint = copy_range(value, end - 1);
          unsigned char *kept = *endpoint;
          for (size_t i = 0; i + 1 < end; i++)
            if (value[i] != '\\') *kept++ = value[i];
          *kept = '\0';
          have_endpoint = true;
        }
      } else {
        if (!end && cursor[item_start]) {
          *status = rpc_s_invalid_string_binding;
          break;
        }
        if (options && end) append_range(options, cursor, end);
      }
      if (!end) break;
      cursor += item_start + end;
    }
  }
  if (*status == rpc_s_invalid_string_binding) {
    free_strings(outs, sizeof outs / sizeof outs[0]);
    return;
  }
  for (unsigned_char_p_t *out : outs) {
    if (!out) continue;
    if (!*out) {
      *out = copy_range(reinterpret_cast<const unsigned char *>(""), 0);
      continue;
    }
    rpc__str_remove_blanks(*out);
  }
  if (options && (*options)[0]) (*options)[text_length(*options) - 1] = '\0';
  *status = rpc_s_ok;
}

void rpc_binding_to_string_binding(rpc_binding_handle_t binding, unsigned_char_p_t *text, unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  if (!text) {
    *status = rpc_s_ok;
    return;
  }
  if (!rpc__binding_validate(binding, FALSE, status)) return;
  unsigned_char_p_t object = nullptr;
  unsigned32 free_status;
  if (!uuid_is_nil(&binding->obj, status)) {
    uuid_to_string(&binding->obj, &object, status);
    if (*status != rpc_s_ok) return;
  }
  rpc_addr_p_t addr = binding->rpc_addr;
  if (!addr) {
    binding_epv(binding)->binding_inq_addr(binding, &addr, status);
    if (*status != rpc_s_ok) {
      rpc_string_free(&object, &free_status);
      return;
    }
  }
  unsigned_char_p_t endpoint = nullptr, netaddr = nullptr, options = nullptr;
  rpc__naf_addr_inq_endpoint(addr, &endpoint, status);
  if (*status == rpc_s_ok) rpc__naf_addr_inq_netaddr(addr, &netaddr, status);
  if (*status == rpc_s_ok) rpc__naf_addr_inq_options(addr, &options, status);
  if (*status == rpc_s_ok) {
    const auto *protseq = reinterpret_cast<const unsigned char *>(
        addr->rpc_protseq_id < RPC_C_PROTSEQ_ID_MAX ? rpc_g_protseq_id[addr->rpc_protseq_id].rpc_protseq : "");
    rpc_string_binding_compose(object, protseq, netaddr, endpoint, options, text, status);
  }
  rpc_string_free(&object, &free_status);
  rpc_string_free(&endpoint, &free_status);
  rpc_string_free(&netaddr, &free_status);
  rpc_string_free(&options, &free_status);
}

void rpc_binding_from_string_binding(const unsigned char *text, rpc_binding_handle_t *binding,
                                     unsigned32 *status) {
  *status = rpc_s_coding_error;
  RPC_VERIFY_INIT();
  *binding = nullptr;
  unsigned_char_p_t object = nullptr, protseq = nullptr, netaddr = nullptr, endpoint = nullptr, options = nullptr;
  rpc_string_binding_parse(text, &object, &protseq, &netaddr, &endpoint, &options, status);
  if (*status != rpc_s_ok) return;
  unsigned_char_p_t *const texts[] = {&object, &protseq, &netaddr, &endpoint, &options};
  rpc_addr_p_t addr = nullptr;
  rpc_binding_rep_p_t b = nullptr;
  unsigned32 protseq_id = rpc__network_protseq_id_from_name(protseq, status);
  uuid_t obj;
  if (*status == rpc_s_ok) {
    if (object[0])
      uuid_from_string(object, &obj, status);
    else
      uuid_create_nil(&obj, status);
  }
  if (*status == rpc_s_ok) {
    if (netaddr[0])
      rpc__naf_addr_alloc(protseq_id, rpc_g_protseq_id[protseq_id].naf_id, endpoint, netaddr, options, &addr,
                          status);
    else
      rpc__network_inq_local_addr(protseq_id, endpoint, &addr, status);
  }
  if (*status == rpc_s_ok) {
    b = rpc__binding_alloc(FALSE, &obj, rpc_g_protseq_id[protseq_id].rpc_protocol_id, addr, status);
    if (b && endpoint[0]) b->addr_is_dynamic = 0;
  }
  if (!b) {
    unsigned32 free_status;
    if (addr) rpc__naf_addr_free(&addr, &free_status);
    if (*status == rpc_s_invalid_binding) *status = rpc_s_invalid_string_binding;
  }
  free_strings(texts, sizeof texts / sizeof texts[0]);
  *binding = b;
}
