/* The IP family's 23 slots. Host names resolve through getaddrinfo (IPv4
 * only). Ports above 65535 are refused rather than cut to their low 16 bits,
 * which would turn "65536" into a dynamic endpoint and "70000" into port
 * 4464. A text that fails leaves the address as it was. */
#include "rpc/win32/ipnaf.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>

#include "rpc/cominit.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcstr.h"
#include "rpc/rpcsts.h"
#include "rpc/win32/nafutil.h"
#include "rpc/win32/winsock.h"

namespace {

constexpr unsigned32 kMaxTsdu = 1464;
constexpr int kDbgPathTpdu = 6;
constexpr int kDbgLocalTpdu = 7;

rpc_ip_addr_p_t ip(rpc_addr_p_t addr) {
  return reinterpret_cast<rpc_ip_addr_p_t>(addr);
}

rpc_addr_p_t new_addr(unsigned32 protseq_id) {
  return rpc__naf_std_addr_new(sizeof(rpc_ip_addr_t), protseq_id, sizeof(rpc_sockaddr_in_t), RPC_C_NAF_ID_IP);
}

/* A port text: decimal digits only, at most 65535. */
boolean32 read_port(const unsigned char *text, unsigned32 *port) {
  return rpc__naf_read_decimal(text, 65535, port);
}

void addr_set_endpoint(const unsigned char *endpoint, rpc_addr_p_t *addr, unsigned32 *status) {
  unsigned32 port = 0;
  if (endpoint && endpoint[0] && !read_port(endpoint, &port)) {
    *status = rpc_s_invalid_endpoint_format;
    return;
  }
  ip(*addr)->sa.port = htons(static_cast<uint16_t>(port));
  *status = rpc_s_ok;
}

void addr_set_netaddr(const unsigned char *netaddr, rpc_addr_p_t *addr, unsigned32 *status) {
  if (!netaddr || !netaddr[0]) {
    ip(*addr)->sa.addr = 0;
    *status = rpc_s_ok;
    return;
  }
  bool numeric_only = netaddr[0] == '#';
  const char *text = reinterpret_cast<const char *>(netaddr) + (numeric_only ? 1 : 0);
  in_addr_t host = inet_addr(text);
  if (host == INADDR_NONE) {
    if (numeric_only) {
      *status = rpc_s_inval_net_addr;
      return;
    }
    struct addrinfo hints = {};
    hints.ai_family = AF_INET;
    struct addrinfo *list = nullptr;
    if (getaddrinfo(text, nullptr, &hints, &list) != 0 || !list) {
      *status = rpc_s_inval_net_addr;
      return;
    }
    host = reinterpret_cast<const struct sockaddr_in *>(list->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(list);
  }
  ip(*addr)->sa.addr = host;
  *status = rpc_s_ok;
}

void addr_alloc(unsigned32 protseq_id, unsigned32 naf_id, const unsigned char *endpoint,
                const unsigned char *netaddr, const unsigned char *, rpc_addr_p_t *addr, unsigned32 *status) {
  rpc__naf_std_addr_alloc(new_addr(protseq_id), naf_id, endpoint, netaddr, addr_set_endpoint, addr_set_netaddr,
                          addr, status);
}

void addr_copy(rpc_addr_p_t src, rpc_addr_p_t *dst, unsigned32 *status) {
  if (src->sa.family != RPC_C_NAF_ID_IP) {
    *status = rpc_s_invalid_naf_id;
    return;
  }
  rpc__naf_std_addr_copy(src, sizeof(rpc_ip_addr_t), dst, status);
}

void addr_inq_endpoint(rpc_addr_p_t addr, unsigned_char_p_t *endpoint, unsigned32 *status) {
  unsigned32 port = ntohs(ip(addr)->sa.port);
  *endpoint = port ? rpc__naf_string_printf("%u", port) : rpc__naf_string_printf("%s", "");
  *status = rpc_s_ok;
}

void addr_inq_netaddr(rpc_addr_p_t addr, unsigned_char_p_t *netaddr, unsigned32 *status) {
  const auto *b = reinterpret_cast<const unsigned8 *>(&ip(addr)->sa.addr);
  *netaddr = rpc__naf_string_printf("%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
  *status = rpc_s_ok;
}

void desc_inq_addr(unsigned32 protseq_id, rpc_socket_t desc, rpc_addr_vector_p_t *addrs, unsigned32 *status) {
  rpc_addr_p_t addr = new_addr(protseq_id);
  unsigned32 len = sizeof(rpc_sockaddr_in_t);
  if (rpc__socket_inq_host_addr(desc, &addr->sa, &len) != RPC_C_SOCKET_OK) {
    rpc__mem_free(addr, RPC_C_MEM_RPC_ADDR);
    *status = rpc_s_naf_failure;
    return;
  }
  addr->len = len;
  *addrs = rpc__naf_addr_vector_alloc(1);
  (*addrs)->len = 1;
  (*addrs)->addrs[0] = addr;
  *status = rpc_s_ok;
}

/* The datagram size of UDP; no other pair is asked for. */
unsigned32 udp_size(unsigned32 socket_type, unsigned32 protocol_id) {
  if (socket_type != RPC_C_NETWORK_IF_ID_DGRAM || protocol_id != RPC_C_NETWORK_PROTOCOL_ID_UDP)
    RPC_FATAL("(ipnaf) assertion failed: size of a protocol other than UDP");
  return kMaxTsdu;
}

void inq_max_tsdu(unsigned32, unsigned32 socket_type, unsigned32 protocol_id, unsigned32 *size,
                  unsigned32 *status) {
  *size = udp_size(socket_type, protocol_id);
  *status = rpc_s_ok;
}

/* A debug switch may lower the unfragmented size (in units of 32 bytes). */
unsigned32 tpdu(int sw, unsigned32 socket_type, unsigned32 protocol_id) {
  unsigned32 size = udp_size(socket_type, protocol_id);
  unsigned8 level = rpc__dbg_level(sw);
  return level ? static_cast<unsigned32>(level) * 32 : size;
}

void inq_max_pth_unfrg_tpdu(rpc_addr_p_t, unsigned32 socket_type, unsigned32 protocol_id, unsigned32 *size,
                            unsigned32 *status) {
  *size = tpdu(kDbgPathTpdu, socket_type, protocol_id);
  *status = rpc_s_ok;
}

void inq_max_loc_unfrg_tpdu(unsigned32, unsigned32 socket_type, unsigned32 protocol_id, unsigned32 *size,
                            unsigned32 *status) {
  *size = tpdu(kDbgLocalTpdu, socket_type, protocol_id);
  *status = rpc_s_ok;
}

void get_broadcast(unsigned32, unsigned32 protseq_id, rpc_addr_vector_p_t *addrs, unsigned32 *status) {
  rpc_socket_t sock;
  if (rpc__socket_open_basic(RPC_C_NAF_ID_IP, RPC_C_NETWORK_IF_ID_DGRAM, 0, &sock) != RPC_C_SOCKET_OK) {
    *status = rpc_s_broadcast_open_failed;
    return;
  }
  rpc_addr_vector_p_t vector = rpc__naf_addr_vector_alloc(2);
  rpc_addr_p_t addr = new_addr(protseq_id);
  unsigned32 len = sizeof(rpc_sockaddr_in_t);
  if (rpc__socket_inq_broadcast_addr(sock, &addr->sa, &len) != RPC_C_SOCKET_OK) {
    rpc__mem_free(addr, RPC_C_MEM_RPC_ADDR);
    rpc__mem_free(vector, RPC_C_MEM_RPC_ADDR_VEC);
    *status = rpc_s_broadcast_name_failed;
  } else {
    vector->len = 1;
    vector->addrs[0] = addr;
    *addrs = vector;
    *status = rpc_s_ok;
  }
  printf("Closing socket: %d in ipnaf_win ip_get_broadcast\n", sock);
  rpc_socket_error_t error = rpc__socket_close(sock);
  if (error != RPC_C_SOCKET_OK)
    printf("Error closing socket: %d in ipnaf_win ip_get_broadcast = %d\n", sock, error);
  else
    printf("Socket close OK: %d in ipnaf_win ip_get_broadcast\n", sock);
  fflush(stdout);
}

boolean32 addr_compare(rpc_addr_p_t addr1, rpc_addr_p_t addr2, unsigned32 *status) {
  const rpc_sockaddr_in_t &a = ip(addr1)->sa, &b = ip(addr2)->sa;
  *status = rpc_s_ok;
  return a.family == b.family && a.port == b.port && a.addr == b.addr;
}

void set_pkt_nodelay(rpc_socket_t desc, unsigned32 *status) {
  int on = 1;
  *status = setsockopt(desc, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0 ? rpc_s_ok : rpc_s_cant_nodelay;
}

void tower_flrs_from_addr(rpc_addr_p_t addr, twr_p_t *lower_flrs, unsigned32 *status) {
  RPC_VERIFY_INIT();
  if (addr->rpc_protseq_id >= RPC_C_PROTSEQ_ID_MAX) {
    *status = rpc_s_no_tower_form;
    return;
  }
  rpc__ip_lower_flrs_from_sa(rpc_g_protseq_id[addr->rpc_protseq_id].network_protocol_id, &addr->sa,
                             lower_flrs, status);
}

void tower_flrs_to_addr(const unsigned8 *octets, unsigned32 length, rpc_addr_p_t *addr, unsigned32 *status) {
  RPC_VERIFY_INIT();
  rpc_sockaddr_t *sa = nullptr;
  unsigned32 sa_len = 0;
  rpc__ip_lower_flrs_to_sa(octets, length, &sa, &sa_len, status);
  if (*status != rpc_s_ok) return;
  rpc__naf_addr_from_sa(sa, sa_len, addr, status);
  rpc__mem_free(sa, RPC_C_MEM_SOCKADDR);
}

void set_port_restriction(unsigned32 protseq_id, unsigned32 n_elements, const unsigned char **first_ports,
                          const unsigned char **last_ports, unsigned32 *status) {
  rpc__naf_std_set_port_restriction(protseq_id, n_elements, first_ports, last_ports, read_port, status);
}

void desc_inq_peer_addr(unsigned32 protseq_id, rpc_socket_t desc, rpc_addr_p_t *addr, unsigned32 *status) {
  rpc__naf_std_desc_inq_peer_addr(new_addr(protseq_id), desc, addr, status);
}

void desc_inq_network(rpc_socket_t desc, unsigned32 *socket_type, unsigned32 *protocol_id,
                      unsigned32 *status) {
  rpc__naf_std_desc_inq_network(desc, RPC_C_NETWORK_PROTOCOL_ID_TCP, RPC_C_NETWORK_PROTOCOL_ID_UDP,
                                socket_type, protocol_id, status);
}

rpc_naf_epv_t ip_epv = RPC_NAF_FAMILY_EPV(inq_max_loc_unfrg_tpdu, rpc__naf_std_get_next_restricted_port);

}  // namespace

void rpc__ip_init(rpc_naf_epv_p_t *epv, unsigned32 *status) {
  *epv = &ip_epv;
  *status = rpc_s_ok;
}

void rpc__ip_lower_flrs_from_sa(unsigned32 protocol_id, const rpc_sockaddr_t *sa, twr_p_t *lower_flrs,
                                unsigned32 *status) {
  if (sa->family != RPC_C_NAF_ID_IP ||
      (protocol_id != RPC_C_NETWORK_PROTOCOL_ID_TCP && protocol_id != RPC_C_NETWORK_PROTOCOL_ID_UDP)) {
    *status = rpc_s_no_tower_form;
    return;
  }
  const auto *in = reinterpret_cast<const rpc_sockaddr_in_t *>(sa);
  twr_p_t tower = rpc__tower_alloc(RPC_C_IP_LOWER_FLRS_SIZE);
  unsigned8 *o = tower->tower_octet_string;
  const unsigned8 port_id =
      protocol_id == RPC_C_NETWORK_PROTOCOL_ID_TCP ? RPC_C_PROT_ID_TCP : RPC_C_PROT_ID_UDP;
  const unsigned8 head[] = {2, 0, 1, 0, port_id, 2, 0};
  memcpy(o, head, sizeof head);
  memcpy(o + 7, &in->port, 2);
  const unsigned8 host_head[] = {1, 0, RPC_C_PROT_ID_IP, 4, 0};
  memcpy(o + 9, host_head, sizeof host_head);
  memcpy(o + 14, &in->addr, 4);
  *lower_flrs = tower;
  *status = rpc_s_ok;
}

void rpc__ip_lower_flrs_to_sa(const unsigned8 *octets, unsigned32 length, rpc_sockaddr_t **sa,
                              unsigned32 *sa_len, unsigned32 *status) {
  rpc_tower_flr_view_t port, host;
  if (!rpc__naf_find_lower_floors(octets, length, RPC_C_PROT_ID_TCP, RPC_C_PROT_ID_UDP, &port, &host) ||
      port.rhs_count != 2 || host.lhs_count != 1 || host.lhs[0] != RPC_C_PROT_ID_IP || host.rhs_count != 4) {
    *status = rpc_s_invalid_lower_floors;
    return;
  }
  auto *in = static_cast<rpc_sockaddr_in_t *>(rpc__mem_alloc(sizeof(rpc_sockaddr_in_t), RPC_C_MEM_SOCKADDR));
  in->family = RPC_C_NAF_ID_IP;
  memcpy(&in->port, port.rhs, 2);
  memcpy(&in->addr, host.rhs, 4);
  *sa = reinterpret_cast<rpc_sockaddr_t *>(in);
  *sa_len = sizeof(rpc_sockaddr_in_t);
  *status = rpc_s_ok;
}
