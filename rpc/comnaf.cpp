/* The protocol sequence and address-family tables, what start-up finds
 * usable in them, the dispatch to the families' vectors, and the
 * port-range restriction the IP and IPX families share.
 *
 * A family row whose init routine start-up cleared has no vector: the
 * dispatch refuses to reach it (rpc_s_protseq_not_supported), as it refuses
 * any family id it does not know. */
#include "rpc/comnaf.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <mutex>

#include "rpc/cominit.h"
#include "rpc/comprot.h"
#include "rpc/comtwr.h"
#include "rpc/rpcconfig.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcrandom.h"
#include "rpc/rpcstr.h"
#include "rpc/rpcsts.h"
#include "rpc/win32/ipnaf.h"
#include "rpc/win32/ipxnaf.h"
#include "rpc/win32/nbnaf.h"
#include "rpc/win32/winsock.h"

extern "C" {

rpc_protseq_id_elt_t rpc_g_protseq_id[RPC_C_PROTSEQ_ID_MAX] = {
    {0, RPC_C_PROTSEQ_ID_NCACN_IP_TCP, 0, RPC_C_NAF_ID_IP, RPC_C_NETWORK_PROTOCOL_ID_TCP,
     RPC_C_NETWORK_IF_ID_STREAM, "ncacn_ip_tcp", nullptr},
    {0, RPC_C_PROTSEQ_ID_NCACN_DNET_NSP, 0, RPC_C_NAF_ID_DNET, 0, RPC_C_NETWORK_IF_ID_STREAM,
     "ncacn_dnet_nsp", nullptr},
    {0, RPC_C_PROTSEQ_ID_NCACN_OSI_DNA, 0, RPC_C_NAF_ID_OSI, RPC_C_NETWORK_PROTOCOL_ID_OSI,
     RPC_C_NETWORK_IF_ID_SEQPACKET, "ncacn_osi_dna", nullptr},
    {0, RPC_C_PROTSEQ_ID_NCADG_IP_UDP, 1, RPC_C_NAF_ID_IP, RPC_C_NETWORK_PROTOCOL_ID_UDP,
     RPC_C_NETWORK_IF_ID_DGRAM, "ncadg_ip_udp", nullptr},
    {0, RPC_C_PROTSEQ_ID_NCADG_DDS, 1, RPC_C_NAF_ID_DDS, 0, RPC_C_NETWORK_IF_ID_DGRAM, "ncadg_dds", nullptr},
    {0, RPC_C_PROTSEQ_ID_NCADG_IPX, 1, RPC_C_NAF_ID_IPX, RPC_C_NETWORK_PROTOCOL_ID_IPX,
     RPC_C_NETWORK_IF_ID_DGRAM, "ncadg_ipx", nullptr},
    {0, RPC_C_PROTSEQ_ID_NCACN_SPX, 0, RPC_C_NAF_ID_IPX, RPC_C_NETWORK_PROTOCOL_ID_SPX,
     RPC_C_NETWORK_IF_ID_STREAM, "ncacn_spx", nullptr},
    {0, RPC_C_PROTSEQ_ID_NCADG_NETBIOS, 1, RPC_C_NAF_ID_NB, 0, RPC_C_NETWORK_IF_ID_DGRAM, "ncadg_netbios",
     nullptr},
};

/* Only the IP, IPX and NetBIOS rows have an init routine: the other
 * families (and the protocol sequences over them) are never usable. */
rpc_naf_id_elt_t rpc_g_naf_id[RPC_C_NAF_ID_MAX] = {
    {nullptr, 0, 0, nullptr},
    {nullptr, 1, 0, nullptr},
    {rpc__ip_init, RPC_C_NAF_ID_IP, RPC_C_NETWORK_IF_ID_DGRAM, nullptr},
    {nullptr, 3, 0, nullptr},
    {nullptr, 4, 0, nullptr},
    {nullptr, 5, 0, nullptr},
    {rpc__ipx_init, RPC_C_NAF_ID_IPX, RPC_C_NETWORK_IF_ID_DGRAM, nullptr},
    {nullptr, 7, 0, nullptr},
    {nullptr, 8, 0, nullptr},
    {nullptr, 9, 0, nullptr},
    {nullptr, 10, 0, nullptr},
    {nullptr, 11, 0, nullptr},
    {nullptr, RPC_C_NAF_ID_DNET, 0, nullptr},
    {nullptr, RPC_C_NAF_ID_DDS, 0, nullptr},
    {nullptr, 14, 0, nullptr},
    {nullptr, 15, 0, nullptr},
    {nullptr, 16, 0, nullptr},
    {rpc__nb_init, RPC_C_NAF_ID_NB, RPC_C_NETWORK_IF_ID_DGRAM, nullptr},
    {nullptr, 18, 0, nullptr},
    {nullptr, RPC_C_NAF_ID_OSI, 0, nullptr},
};
}

namespace {

/* The vector of a present family; null for an absent or unknown one. */
rpc_naf_epv_p_t family(unsigned32 naf_id) {
  if (naf_id >= RPC_C_NAF_ID_MAX) return nullptr;
  const rpc_naf_id_elt_t &row = rpc_g_naf_id[naf_id];
  return row.naf_init ? row.epv : nullptr;
}

rpc_naf_epv_p_t family_of_addr(rpc_addr_p_t addr) {
  return addr ? family(addr->sa.family) : nullptr;
}

rpc_naf_epv_p_t family_of_protseq(unsigned32 protseq_id) {
  return protseq_id < RPC_C_PROTSEQ_ID_MAX ? family(rpc_g_protseq_id[protseq_id].naf_id) : nullptr;
}

/* Runs call with the family's vector, or refuses an absent family. */
template <typename Call>
void dispatch(rpc_naf_epv_p_t epv, unsigned32 *status, Call call) {
  if (!epv) {
    *status = rpc_s_protseq_not_supported;
    return;
  }
  call(epv);
}

bool probe(unsigned32 naf_id, unsigned32 socket_type, unsigned32 protocol_id) {
  rpc_socket_t sock;
  if (rpc__socket_open_basic(naf_id, socket_type, protocol_id, &sock) != RPC_C_SOCKET_OK) return false;
  rpc__socket_close(sock);
  return true;
}

bool config_is_true(const char *name) {
  const char *value = rpc__config_read_string(name);
  return value && strcmp(value, "True") == 0;
}

/* Guards the restrictions' round-robin cursors, which threads binding
 * sockets at once would otherwise advance together. */
std::mutex restriction_mutex;

}  // namespace

void rpc__naf_init_families(void) {
  for (rpc_naf_id_elt_t &row : rpc_g_naf_id) {
    bool present = probe(row.naf_id, row.network_if_id, 0);
    if (present && !row.naf_init) {
      unsigned32 status;
      row.naf_init = reinterpret_cast<rpc_naf_init_fn_t>(rpc__load_module(&row, &status));
    }
    present = present && row.naf_init;
    if (present) {
      unsigned32 status = 0;
      row.naf_init(&row.epv, &status);
      present = status == rpc_s_ok && row.epv;
    }
    if (!present) {
      row.naf_init = nullptr;
      row.epv = nullptr;
    }
  }
}

void rpc__protseq_init_support(void) {
  for (rpc_protseq_id_elt_t &row : rpc_g_protseq_id) {
    row.supported = RPC_PROTOCOL_INQ_SUPPORTED(row.rpc_protocol_id) && family(row.naf_id) &&
                    probe(row.naf_id, row.network_if_id, row.network_protocol_id);
  }
  /* The configuration may only narrow these two: a protocol sequence whose
   * family is missing cannot work, whatever it says. */
  rpc_protseq_id_elt_t &ipx = rpc_g_protseq_id[RPC_C_PROTSEQ_ID_NCADG_IPX];
  ipx.supported = ipx.supported && config_is_true("IPXSupport");
  rpc_protseq_id_elt_t &nb = rpc_g_protseq_id[RPC_C_PROTSEQ_ID_NCADG_NETBIOS];
  nb.supported = nb.supported && config_is_true("NetBIOSSupport");
}

void rpc__naf_addr_alloc(unsigned32 protseq_id, unsigned32 naf_id, const unsigned char *endpoint,
                         const unsigned char *netaddr, const unsigned char *network_options,
                         rpc_addr_p_t *addr, unsigned32 *status) {
  dispatch(family(naf_id), status, [&](rpc_naf_epv_p_t e) {
    e->naf_addr_alloc(protseq_id, naf_id, endpoint, netaddr, network_options, addr, status);
  });
}

void rpc__naf_addr_free(rpc_addr_p_t *addr, unsigned32 *status) {
  rpc_naf_epv_p_t epv = family_of_addr(*addr);
  if (epv) {
    epv->naf_addr_free(addr, status);
    return;
  }
  /* An address of a family that is not present here still goes back to
   * memory. */
  rpc__mem_free(*addr, RPC_C_MEM_RPC_ADDR);
  *addr = nullptr;
  *status = rpc_s_ok;
}

void rpc__naf_addr_vector_free(rpc_addr_vector_p_t *addrs, unsigned32 *status) {
  for (unsigned32 i = 0; i < (*addrs)->len; i++)
    if ((*addrs)->addrs[i]) rpc__naf_addr_free(&(*addrs)->addrs[i], status);
  rpc__mem_free(*addrs, RPC_C_MEM_RPC_ADDR_VEC);
  *addrs = nullptr;
  *status = rpc_s_ok;
}

void rpc__naf_addr_copy(rpc_addr_p_t src, rpc_addr_p_t *dst, unsigned32 *status) {
  dispatch(family_of_addr(src), status, [&](rpc_naf_epv_p_t e) { e->naf_addr_copy(src, dst, status); });
}

void rpc__naf_addr_overcopy(rpc_addr_p_t src, rpc_addr_p_t *dst, unsigned32 *status) {
  if (*dst && (*dst)->len >= src->len) {
    (*dst)->rpc_protseq_id = src->rpc_protseq_id;
    (*dst)->len = src->len;
    memcpy(&(*dst)->sa, &src->sa, src->len);
    *status = rpc_s_ok;
    return;
  }
  if (*dst) rpc__naf_addr_free(dst, status);
  rpc__naf_addr_copy(src, dst, status);
}

void rpc__naf_addr_set_endpoint(const unsigned char *endpoint, rpc_addr_p_t *addr, unsigned32 *status) {
  dispatch(family_of_addr(*addr), status,
           [&](rpc_naf_epv_p_t e) { e->naf_addr_set_endpoint(endpoint, addr, status); });
}

void rpc__naf_addr_inq_endpoint(rpc_addr_p_t addr, unsigned_char_p_t *endpoint, unsigned32 *status) {
  dispatch(family_of_addr(addr), status,
           [&](rpc_naf_epv_p_t e) { e->naf_addr_inq_endpoint(addr, endpoint, status); });
}

void rpc__naf_addr_set_netaddr(const unsigned char *netaddr, rpc_addr_p_t *addr, unsigned32 *status) {
  dispatch(family_of_addr(*addr), status,
           [&](rpc_naf_epv_p_t e) { e->naf_addr_set_netaddr(netaddr, addr, status); });
}

void rpc__naf_addr_inq_netaddr(rpc_addr_p_t addr, unsigned_char_p_t *netaddr, unsigned32 *status) {
  dispatch(family_of_addr(addr), status,
           [&](rpc_naf_epv_p_t e) { e->naf_addr_inq_netaddr(addr, netaddr, status); });
}

void rpc__naf_addr_set_options(const unsigned char *options, rpc_addr_p_t *addr, unsigned32 *status) {
  dispatch(family_of_addr(*addr), status,
           [&](rpc_naf_epv_p_t e) { e->naf_addr_set_options(options, addr, status); });
}

void rpc__naf_addr_inq_options(rpc_addr_p_t addr, unsigned_char_p_t *options, unsigned32 *status) {
  dispatch(family_of_addr(addr), status,
           [&](rpc_naf_epv_p_t e) { e->naf_addr_inq_options(addr, options, status); });
}

void rpc__naf_desc_inq_addr(unsigned32 protseq_id, rpc_socket_t desc, rpc_addr_vector_p_t *addrs,
                            unsigned32 *status) {
  dispatch(family_of_protseq(protseq_id), status,
           [&](rpc_naf_epv_p_t e) { e->naf_desc_inq_addr(protseq_id, desc, addrs, status); });
}

void rpc__naf_desc_inq_naf_id(rpc_socket_t desc, unsigned32 *naf_id, unsigned32 *status) {
  /* Room for the family word only: the name's first two bytes. */
  rpc_addr_t scratch = {};
  scratch.len = sizeof scratch.sa.family;
  if (rpc__socket_inq_endpoint(desc, &scratch) != RPC_C_SOCKET_OK) {
    *status = rpc_s_cant_inq_socket;
    return;
  }
  *naf_id = scratch.sa.family;
  *status = rpc_s_ok;
}

void rpc__naf_desc_inq_network(rpc_socket_t desc, unsigned32 *naf_id, unsigned32 *socket_type,
                               unsigned32 *protocol_id, unsigned32 *status) {
  rpc__naf_desc_inq_naf_id(desc, naf_id, status);
  if (*status != rpc_s_ok) return;
  rpc_naf_epv_p_t epv = family(*naf_id);
  if (!epv) {
    *status = rpc_s_cant_get_if_id;
    return;
  }
  epv->naf_desc_inq_network(desc, socket_type, protocol_id, status);
}

void rpc__naf_desc_inq_protseq_id(rpc_socket_t desc, unsigned32 protocol_id, unsigned32 *protseq_id,
                                  unsigned32 *status) {
  *protseq_id = static_cast<unsigned32>(-1);
  unsigned32 naf_id, socket_type;
  rpc__naf_desc_inq_network(desc, &naf_id, &socket_type, &protocol_id, status);
  if (*status != rpc_s_ok) return;
  for (const rpc_protseq_id_elt_t &row : rpc_g_protseq_id) {
    if (row.naf_id == naf_id && row.network_protocol_id == protocol_id && row.network_if_id == socket_type) {
      *protseq_id = row.rpc_protseq_id;
      return;
    }
  }
  *status = rpc_s_invalid_rpc_protseq;
}

void rpc__naf_desc_inq_peer_addr(rpc_socket_t desc, unsigned32 protseq_id, rpc_addr_p_t *addr,
                                 unsigned32 *status) {
  dispatch(family_of_protseq(protseq_id), status,
           [&](rpc_naf_epv_p_t e) { e->naf_desc_inq_peer_addr(protseq_id, desc, addr, status); });
}

/* The sizes: the family is asked with the socket type and network protocol
 * of the protocol sequence's row. */
void rpc__naf_inq_max_tsdu(unsigned32 protseq_id, unsigned32 *size, unsigned32 *status) {
  dispatch(family_of_protseq(protseq_id), status, [&](rpc_naf_epv_p_t e) {
    const rpc_protseq_id_elt_t &row = rpc_g_protseq_id[protseq_id];
    e->naf_inq_max_tsdu(row.naf_id, row.network_if_id, row.network_protocol_id, size, status);
  });
}

void rpc__naf_inq_max_path_tpdu(rpc_addr_p_t addr, unsigned32 *size, unsigned32 *status) {
  rpc_naf_epv_p_t epv = addr->rpc_protseq_id < RPC_C_PROTSEQ_ID_MAX ? family_of_addr(addr) : nullptr;
  dispatch(epv, status, [&](rpc_naf_epv_p_t e) {
    const rpc_protseq_id_elt_t &row = rpc_g_protseq_id[addr->rpc_protseq_id];
    e->naf_inq_max_pth_unfrg_tpdu(addr, row.network_if_id, row.network_protocol_id, size, status);
  });
}

void rpc__naf_inq_max_local_tpdu(unsigned32 protseq_id, unsigned32 *size, unsigned32 *status) {
  dispatch(family_of_protseq(protseq_id), status, [&](rpc_naf_epv_p_t e) {
    const rpc_protseq_id_elt_t &row = rpc_g_protseq_id[protseq_id];
    e->naf_inq_max_loc_unfrg_tpdu(row.naf_id, row.network_if_id, row.network_protocol_id, size, status);
  });
}

void rpc__naf_get_broadcast(unsigned32 naf_id, unsigned32 protseq_id, rpc_addr_vector_p_t *addrs,
                            unsigned32 *status) {
  dispatch(family(naf_id), status,
           [&](rpc_naf_epv_p_t e) { e->naf_get_broadcast(naf_id, protseq_id, addrs, status); });
}

boolean32 rpc__naf_addr_compare(rpc_addr_p_t addr1, rpc_addr_p_t addr2, unsigned32 *status) {
  if (!addr1 || !addr2) {
    *status = rpc_s_ok;
    return !addr1 && !addr2;
  }
  boolean32 equal = FALSE;
  dispatch(family_of_addr(addr1), status,
           [&](rpc_naf_epv_p_t e) { equal = (e->naf_addr_compare(addr1, addr2, status) & 0xff) != 0; });
  return equal;
}

void rpc__naf_set_pkt_nodelay(rpc_socket_t desc, rpc_addr_p_t addr, unsigned32 *status) {
  unsigned32 naf_id;
  if (addr) {
    naf_id = addr->sa.family;
  } else {
    rpc__naf_desc_inq_naf_id(desc, &naf_id, status);
    if (*status != rpc_s_ok) return;
  }
  dispatch(family(naf_id), status, [&](rpc_naf_epv_p_t e) { e->naf_set_pkt_nodelay(desc, status); });
}

boolean32 rpc__naf_is_connect_closed(rpc_socket_t desc, unsigned32 *status) {
  unsigned32 naf_id;
  rpc__naf_desc_inq_naf_id(desc, &naf_id, status);
  rpc_naf_epv_p_t epv = *status == rpc_s_ok ? family(naf_id) : nullptr;
  if (!epv) return TRUE;
  return epv->naf_is_connect_closed(desc, status);
}

void rpc__naf_addr_from_sa(const rpc_sockaddr_t *sa, unsigned32 len, rpc_addr_p_t *addr, unsigned32 *status) {
  size_t size = std::max<size_t>(offsetof(rpc_addr_t, sa) + len, sizeof(rpc_addr_t));
  rpc_addr_p_t a = static_cast<rpc_addr_p_t>(rpc__mem_alloc(size, RPC_C_MEM_RPC_ADDR));
  memcpy(&a->sa, sa, len);
  a->len = len;
  a->rpc_protseq_id = 0;
  *addr = a;
  *status = rpc_s_ok;
}

void rpc__naf_tower_flrs_from_addr(rpc_addr_p_t addr, twr_p_t *lower_flrs, unsigned32 *status) {
  dispatch(family_of_addr(addr), status,
           [&](rpc_naf_epv_p_t e) { e->naf_tower_flrs_from_addr(addr, lower_flrs, status); });
}

void rpc__naf_tower_flrs_to_addr(const unsigned8 *octets, unsigned32 length, rpc_addr_p_t *addr,
                                 unsigned32 *status) {
  unsigned32 floors;
  if (!rpc__tower_flr_count(octets, length, &floors)) {
    *status = rpc_s_not_rpc_tower;
    return;
  }
  rpc_tower_ref_p_t ref = nullptr;
  rpc__tower_ref_alloc(octets, length, floors, 1, &ref, status);
  if (*status != rpc_s_ok) return;
  unsigned32 protseq_id;
  rpc__tower_ref_inq_protseq_id(ref, &protseq_id, status);
  unsigned32 free_status;
  rpc__tower_ref_free(&ref, &free_status);
  if (*status != rpc_s_ok) return;
  rpc_naf_epv_p_t epv = RPC_PROTSEQ_INQ_SUPPORTED(protseq_id) ? family_of_protseq(protseq_id) : nullptr;
  dispatch(epv, status, [&](rpc_naf_epv_p_t e) {
    e->naf_tower_flrs_to_addr(octets, length, addr, status);
    if (*status == rpc_s_ok) (*addr)->rpc_protseq_id = protseq_id;
  });
}

void rpc__naf_set_port_restriction(unsigned32 protseq_id, unsigned32 n_elements,
                                   const unsigned char **first_ports, const unsigned char **last_ports,
                                   unsigned32 *status) {
  dispatch(family_of_protseq(protseq_id), status, [&](rpc_naf_epv_p_t e) {
    e->naf_set_port_restriction(protseq_id, n_elements, first_ports, last_ports, status);
  });
}

void rpc__naf_get_next_restricted_port(unsigned32 protseq_id, unsigned_char_p_t *port, unsigned32 *status) {
  dispatch(family_of_protseq(protseq_id), status,
           [&](rpc_naf_epv_p_t e) { e->naf_get_next_restricted_port(protseq_id, port, status); });
}

void rpc__naf_std_set_port_restriction(unsigned32 protseq_id, unsigned32 n_elements,
                                       const unsigned char **first_ports, const unsigned char **last_ports,
                                       rpc_naf_port_reader_fn_t read_port, unsigned32 *status) {
  if (protseq_id >= RPC_C_PROTSEQ_ID_MAX) {
    *status = rpc_s_protseq_not_supported;
    return;
  }
  rpc_protseq_id_elt_t &row = rpc_g_protseq_id[protseq_id];
  {
    std::lock_guard<std::mutex> lock(restriction_mutex);
    if (row.port_restriction) {
      *status = rpc_s_port_restriction_set;
      return;
    }
  }
  /* No range at all would leave nothing to walk (and nothing to divide
   * the starting point by). */
  if (n_elements == 0) {
    *status = rpc_s_invalid_endpoint_format;
    return;
  }
  auto *list = static_cast<rpc_port_restriction_list_p_t>(
      rpc__mem_alloc(sizeof(rpc_port_restriction_list_t), RPC_C_MEM_PORT_RESTRICT_LIST));
  auto *ranges = static_cast<rpc_port_range_element_t *>(
      rpc__mem_alloc(sizeof(rpc_port_range_element_t) * n_elements, RPC_C_MEM_PORT_RANGE_ELEMENTS));
  uint64_t total = 0;
  for (unsigned32 i = 0; i < n_elements; i++) {
    if (!read_port(first_ports[i], &ranges[i].low) || !read_port(last_ports[i], &ranges[i].high) ||
        ranges[i].low > ranges[i].high) {
      rpc__mem_free(ranges, RPC_C_MEM_PORT_RANGE_ELEMENTS);
      rpc__mem_free(list, RPC_C_MEM_PORT_RESTRICT_LIST);
      *status = rpc_s_invalid_endpoint_format;
      return;
    }
    total += ranges[i].high - ranges[i].low + 1;
  }
  list->n_tries = static_cast<unsigned32>(std::min<uint64_t>(total, 0xFFFFFFFFu));
  list->n_elements = n_elements;
  list->range_elements = ranges;
  list->current_range_element = rpc__random_get(0, n_elements - 1) % n_elements;
  const rpc_port_range_element_t &start = ranges[list->current_range_element];
  list->current_port_id = rpc__random_get(0, 0) % (start.high - start.low + 1) + start.low;
  std::lock_guard<std::mutex> lock(restriction_mutex);
  if (row.port_restriction) {
    rpc__mem_free(ranges, RPC_C_MEM_PORT_RANGE_ELEMENTS);
    rpc__mem_free(list, RPC_C_MEM_PORT_RESTRICT_LIST);
    *status = rpc_s_port_restriction_set;
    return;
  }
  row.port_restriction = list;
  *status = rpc_s_ok;
}

void rpc__naf_std_get_next_restricted_port(unsigned32 protseq_id, unsigned_char_p_t *port,
                                           unsigned32 *status) {
  unsigned32 current;
  {
    std::lock_guard<std::mutex> lock(restriction_mutex);
    rpc_port_restriction_list_p_t list =
        protseq_id < RPC_C_PROTSEQ_ID_MAX ? rpc_g_protseq_id[protseq_id].port_restriction : nullptr;
    if (!list) {
      *status = rpc_s_invalid_arg;
      return;
    }
    current = list->current_port_id;
    const rpc_port_range_element_t *range = &list->range_elements[list->current_range_element];
    if (list->current_port_id >= range->high) {
      list->current_range_element = (list->current_range_element + 1) % list->n_elements;
      list->current_port_id = list->range_elements[list->current_range_element].low;
    } else {
      list->current_port_id++;
    }
  }
  char text[11];
  snprintf(text, sizeof text, "%u", current);
  *port = rpc__strdup(reinterpret_cast<unsigned char *>(text));
  *status = rpc_s_ok;
}
