/* The address families' shared pieces. */
#include "rpc/win32/nafutil.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "rpc/rpcdbg.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcsts.h"
#include "rpc/win32/winsock.h"

void rpc__naf_std_addr_free(rpc_addr_p_t *addr, unsigned32 *status) {
  rpc__mem_free(*addr, RPC_C_MEM_RPC_ADDR);
  *addr = nullptr;
  *status = rpc_s_ok;
}

void rpc__naf_std_addr_set_options(const unsigned char *, rpc_addr_p_t *, unsigned32 *status) {
  *status = rpc_s_ok;
}

void rpc__naf_std_addr_inq_options(rpc_addr_p_t, unsigned_char_p_t *options, unsigned32 *status) {
  *options = rpc__naf_string_printf("%s", "");
  *status = rpc_s_ok;
}

boolean32 rpc__naf_std_is_connect_closed(rpc_socket_t, unsigned32 *status) {
  *status = rpc_s_ok;
  return TRUE;
}

rpc_addr_p_t rpc__naf_std_addr_new(size_t size, unsigned32 protseq_id, unsigned32 sa_len, unsigned32 naf_id) {
  auto *addr = static_cast<rpc_addr_p_t>(rpc__mem_alloc(size, RPC_C_MEM_RPC_ADDR));
  addr->rpc_protseq_id = protseq_id;
  addr->len = sa_len;
  addr->sa.family = static_cast<unsigned16>(naf_id);
  return addr;
}

void rpc__naf_std_addr_alloc(rpc_addr_p_t fresh, unsigned32 naf_id, const unsigned char *endpoint,
                             const unsigned char *netaddr,
                             void (*set_endpoint)(const unsigned char *, rpc_addr_p_t *, unsigned32 *),
                             void (*set_netaddr)(const unsigned char *, rpc_addr_p_t *, unsigned32 *),
                             rpc_addr_p_t *addr, unsigned32 *status) {
  *addr = fresh;
  (*addr)->sa.family = static_cast<unsigned16>(naf_id);
  set_endpoint(endpoint, addr, status);
  if (*status == rpc_s_ok) set_netaddr(netaddr, addr, status);
}

void rpc__naf_std_addr_copy(rpc_addr_p_t src, size_t size, rpc_addr_p_t *dst, unsigned32 *status) {
  *dst = static_cast<rpc_addr_p_t>(rpc__mem_alloc(size, RPC_C_MEM_RPC_ADDR));
  memcpy(*dst, src, size);
  *status = rpc_s_ok;
}

void rpc__naf_std_desc_inq_addr(rpc_addr_p_t fresh, rpc_socket_t desc, rpc_addr_vector_p_t *addrs,
                                unsigned32 *status) {
  if (rpc__socket_inq_endpoint(desc, fresh) != RPC_C_SOCKET_OK) {
    rpc__mem_free(fresh, RPC_C_MEM_RPC_ADDR);
    *status = rpc_s_cant_inq_socket;
    return;
  }
  *addrs = rpc__naf_addr_vector_alloc(1);
  (*addrs)->len = 1;
  (*addrs)->addrs[0] = fresh;
  *status = rpc_s_ok;
}

void rpc__naf_std_desc_inq_peer_addr(rpc_addr_p_t fresh, rpc_socket_t desc, rpc_addr_p_t *addr,
                                     unsigned32 *status) {
  if (rpc__socket_inq_peer_endpoint(desc, fresh) != RPC_C_SOCKET_OK) {
    rpc__mem_free(fresh, RPC_C_MEM_RPC_ADDR);
    *addr = nullptr;
    *status = rpc_s_cant_inq_peer;
    return;
  }
  *addr = fresh;
  *status = rpc_s_ok;
}

void rpc__naf_std_desc_inq_network(rpc_socket_t desc, unsigned32 stream_protocol, unsigned32 dgram_protocol,
                                   unsigned32 *socket_type, unsigned32 *protocol_id, unsigned32 *status) {
  rpc_socket_error_t error = rpc__socket_get_if_id(desc, socket_type);
  if (error != RPC_C_SOCKET_OK) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("rpc__socket_get_if_id: serr=%d\n", error));
    *status = rpc_s_cant_get_if_id;
    return;
  }
  switch (*socket_type) {
    case RPC_C_NETWORK_IF_ID_STREAM:
      *protocol_id = stream_protocol;
      break;
    case RPC_C_NETWORK_IF_ID_DGRAM:
      *protocol_id = dgram_protocol;
      break;
    default:
      RPC_FATAL("unknown socket type");
  }
  *status = rpc_s_ok;
}

unsigned_char_p_t rpc__naf_string_printf(const char *format, ...) {
  va_list args;
  va_start(args, format);
  int n = vsnprintf(nullptr, 0, format, args);
  va_end(args);
  size_t size = n > 0 ? static_cast<size_t>(n) + 1 : 1;
  auto *text = static_cast<char *>(rpc__mem_alloc(size, RPC_C_MEM_STRING));
  va_start(args, format);
  vsnprintf(text, size, format, args);
  va_end(args);
  return reinterpret_cast<unsigned_char_p_t>(text);
}

rpc_addr_vector_p_t rpc__naf_addr_vector_alloc(unsigned32 count) {
  size_t size = offsetof(rpc_addr_vector_t, addrs) + sizeof(rpc_addr_p_t) * (count ? count : 1);
  return static_cast<rpc_addr_vector_p_t>(rpc__mem_alloc(size, RPC_C_MEM_RPC_ADDR_VEC));
}

boolean32 rpc__naf_read_decimal(const unsigned char *text, unsigned32 max, unsigned32 *value) {
  if (!text || !text[0]) return FALSE;
  unsigned32 v = 0;
  for (const unsigned char *p = text; *p; p++) {
    if (*p < '0' || *p > '9') return FALSE;
    v = v * 10 + static_cast<unsigned32>(*p - '0');
    if (v > max) return FALSE;
  }
  *value = v;
  return TRUE;
}

boolean32 rpc__naf_read_base0(const unsigned char *text, unsigned32 min, unsigned32 max, unsigned32 *value) {
  if (!text || !text[0]) return FALSE;
  for (const unsigned char *p = text; *p; p++)
    if (*p < '0' || *p > '9') return FALSE;
  unsigned long v = strtoul(reinterpret_cast<const char *>(text), nullptr, 0);
  if (v < min || v > max) return FALSE;
  *value = static_cast<unsigned32>(v);
  return TRUE;
}

boolean32 rpc__naf_find_lower_floors(const unsigned8 *octets, unsigned32 length, unsigned8 id_a,
                                     unsigned8 id_b, rpc_tower_flr_view_t *first,
                                     rpc_tower_flr_view_t *next) {
  unsigned32 count;
  if (!rpc__tower_flr_count(octets, length, &count)) return FALSE;
  unsigned32 offset = RPC_C_TOWER_FLR_COUNT_SIZE;
  for (unsigned32 i = 0; i < count; i++) {
    if (!rpc__tower_flr_view(octets, length, offset, first)) return FALSE;
    offset += first->size;
    if (first->lhs_count == 1 && (first->lhs[0] == id_a || first->lhs[0] == id_b))
      return i + 1 < count && rpc__tower_flr_view(octets, length, offset, next);
  }
  return FALSE;
}
