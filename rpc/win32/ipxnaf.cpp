/* The IPX family's 23 slots. A network address is "nnnnnnnn/hhhhhhhhhhhh"
 * (or the same behind '~' without the '/'); any other text leaves the
 * address as it was, since there is no name look-up for IPX. */
#include "rpc/win32/ipxnaf.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "rpc/cominit.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcsts.h"
#include "rpc/win32/nafutil.h"
#include "rpc/win32/winsock.h"

/* 0068fb00-faba-1e76-b22d-00c06d00653f */
extern "C" const uuid_t rpc_g_ipx_host_uuid = {0x0068fb00, 0xfaba, 0x1e76,
                                               0xb2,       0x2d,   {0x00, 0xc0, 0x6d, 0x00, 0x65, 0x3f}};

namespace {

constexpr unsigned32 kMaxTpdu = 546;
constexpr unsigned8 kHostFloorLhsCount = 17;  // protocol id and the UUID
constexpr unsigned8 kHostFloorRhsCount = 10;  // network number and node

rpc_ipx_addr_p_t ipx(rpc_addr_p_t addr) {
  return reinterpret_cast<rpc_ipx_addr_p_t>(addr);
}

rpc_addr_p_t new_addr(unsigned32 protseq_id) {
  return rpc__naf_std_addr_new(sizeof(rpc_ipx_addr_t), protseq_id, RPC_C_IPX_SOCKADDR_LEN, RPC_C_NAF_ID_IPX);
}

int hex_value(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/* count bytes of hex pairs at text; false at a character that is not hex. */
bool read_hex_bytes(const unsigned char *text, int count, unsigned8 *out) {
  for (int i = 0; i < count; i++) {
    int high = hex_value(text[2 * i]), low = hex_value(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    out[i] = static_cast<unsigned8>(high << 4 | low);
  }
  return true;
}

void addr_set_endpoint(const unsigned char *endpoint, rpc_addr_p_t *addr, unsigned32 *status) {
  unsigned32 socket = 0;
  /* Base 0: a leading 0 reads the rest as octal ("0100" is 64). */
  if (endpoint && endpoint[0] && !rpc__naf_read_base0(endpoint, 1, 65535, &socket)) {
    *status = rpc_s_invalid_endpoint_format;
    return;
  }
  ipx(*addr)->sa.socket = static_cast<unsigned16>(socket);
  *status = rpc_s_ok;
}

void addr_set_netaddr(const unsigned char *netaddr, rpc_addr_p_t *addr, unsigned32 *status) {
  rpc_sockaddr_ipx_t &sa = ipx(*addr)->sa;
  *status = rpc_s_ok;
  if (!netaddr || !netaddr[0]) {
    memset(sa.netnum, 0, sizeof sa.netnum);
    memset(sa.nodenum, 0, sizeof sa.nodenum);
    return;
  }
  if (strlen(reinterpret_cast<const char *>(netaddr)) != 21) return;
  const unsigned char *net;
  if (netaddr[8] == '/')
    net = netaddr;
  else if (netaddr[0] == '~')
    net = netaddr + 1;
  else
    return;
  unsigned8 netnum[4], nodenum[6];
  if (!read_hex_bytes(net, 4, netnum) || !read_hex_bytes(netaddr + 9, 6, nodenum)) {
    *status = rpc_s_inval_net_addr;
    return;
  }
  memcpy(sa.netnum, netnum, 4);
  memcpy(sa.nodenum, nodenum, 6);
}

void addr_alloc(unsigned32 protseq_id, unsigned32 naf_id, const unsigned char *endpoint,
                const unsigned char *netaddr, const unsigned char *, rpc_addr_p_t *addr, unsigned32 *status) {
  rpc__naf_std_addr_alloc(new_addr(protseq_id), naf_id, endpoint, netaddr, addr_set_endpoint, addr_set_netaddr,
                          addr, status);
}

void addr_copy(rpc_addr_p_t src, rpc_addr_p_t *dst, unsigned32 *status) {
  if (src->sa.family != RPC_C_NAF_ID_IPX) {
    *status = rpc_s_invalid_naf_id;
    return;
  }
  rpc__naf_std_addr_copy(src, sizeof(rpc_ipx_addr_t), dst, status);
}

void addr_inq_endpoint(rpc_addr_p_t addr, unsigned_char_p_t *endpoint, unsigned32 *status) {
  unsigned32 socket = ipx(addr)->sa.socket;
  *endpoint = socket ? rpc__naf_string_printf("%u", socket) : rpc__naf_string_printf("%s", "");
  *status = rpc_s_ok;
}

void addr_inq_netaddr(rpc_addr_p_t addr, unsigned_char_p_t *netaddr, unsigned32 *status) {
  const unsigned8 *n = ipx(addr)->sa.netnum, *h = ipx(addr)->sa.nodenum;
  *netaddr = rpc__naf_string_printf("%02x%02x%02x%02x/%02x%02x%02x%02x%02x%02x", n[0], n[1], n[2], n[3], h[0],
                                    h[1], h[2], h[3], h[4], h[5]);
  *status = rpc_s_ok;
}

/* The datagram size of IPX; SPX's sizes are never asked for. */
void ipx_size(unsigned32 socket_type, unsigned32 protocol_id, unsigned32 *size, unsigned32 *status) {
  if (socket_type != RPC_C_NETWORK_IF_ID_DGRAM || protocol_id != RPC_C_NETWORK_PROTOCOL_ID_IPX)
    RPC_FATAL("(ipxnaf) assertion failed: size of a protocol other than IPX");
  *size = kMaxTpdu;
  *status = rpc_s_ok;
}

void inq_max_tsdu(unsigned32, unsigned32 socket_type, unsigned32 protocol_id, unsigned32 *size,
                  unsigned32 *status) {
  ipx_size(socket_type, protocol_id, size, status);
}

void inq_max_pth_unfrg_tpdu(rpc_addr_p_t, unsigned32 socket_type, unsigned32 protocol_id, unsigned32 *size,
                            unsigned32 *status) {
  ipx_size(socket_type, protocol_id, size, status);
}

void inq_max_loc_unfrg_tpdu(unsigned32, unsigned32 socket_type, unsigned32 protocol_id, unsigned32 *size,
                            unsigned32 *status) {
  ipx_size(socket_type, protocol_id, size, status);
}

/* Closes the broadcast socket with the messages of step (step). */
void close_announced(rpc_socket_t sock, int step) {
  printf("Closing socket (%d): %d in ipxnaf ipx_get_broadcast\n", step, sock);
  rpc_socket_error_t error = rpc__socket_close(sock);
  if (error != RPC_C_SOCKET_OK)
    printf("Error closing socket (%d): %d in ipxnaf ipx_get_broadcast = %d\n", step, sock, error);
  else
    printf("Socket close OK (%d): %d in ipxnaf ipx_get_broadcast\n", step, sock);
  fflush(stdout);
}

void get_broadcast(unsigned32, unsigned32 protseq_id, rpc_addr_vector_p_t *addrs, unsigned32 *status) {
  rpc_socket_t sock;
  if (rpc__socket_open_basic(RPC_C_NAF_ID_IPX, RPC_C_NETWORK_IF_ID_DGRAM, RPC_C_NETWORK_PROTOCOL_ID_IPX,
                             &sock) != RPC_C_SOCKET_OK) {
    *status = rpc_s_broadcast_open_failed;
    return;
  }
  rpc_addr_vector_p_t vector = rpc__naf_addr_vector_alloc(2);
  rpc_addr_p_t addr = new_addr(protseq_id);
  if (rpc__socket_bind(sock, addr) != RPC_C_SOCKET_OK) {
    close_announced(sock, 2);
    rpc__mem_free(addr, RPC_C_MEM_RPC_ADDR);
    rpc__mem_free(vector, RPC_C_MEM_RPC_ADDR_VEC);
    *status = rpc_s_broadcast_name_failed;
    return;
  }
  unsigned32 len = RPC_C_IPX_SOCKADDR_LEN;
  rpc_socket_error_t error = rpc__socket_inq_host_addr(sock, &addr->sa, &len);
  close_announced(sock, 3);
  if (error != RPC_C_SOCKET_OK) {
    rpc__mem_free(addr, RPC_C_MEM_RPC_ADDR);
    rpc__mem_free(vector, RPC_C_MEM_RPC_ADDR_VEC);
    *status = rpc_s_broadcast_name_failed;
    return;
  }
  memset(ipx(addr)->sa.nodenum, 0xff, 6);
  vector->len = 1;
  vector->addrs[0] = addr;
  *addrs = vector;
  *status = rpc_s_ok;
}

boolean32 addr_compare(rpc_addr_p_t addr1, rpc_addr_p_t addr2, unsigned32 *status) {
  *status = rpc_s_ok;
  return memcmp(&addr1->sa, &addr2->sa, RPC_C_IPX_SOCKADDR_LEN) == 0;
}

void set_pkt_nodelay(rpc_socket_t, unsigned32 *status) {
  *status = rpc_s_ok;
}

void tower_flrs_from_addr(rpc_addr_p_t addr, twr_p_t *lower_flrs, unsigned32 *status) {
  RPC_VERIFY_INIT();
  unsigned32 protocol = addr->rpc_protseq_id < RPC_C_PROTSEQ_ID_MAX
                            ? rpc_g_protseq_id[addr->rpc_protseq_id].network_protocol_id
                            : 0;
  if (addr->sa.family != RPC_C_NAF_ID_IPX ||
      (protocol != RPC_C_NETWORK_PROTOCOL_ID_IPX && protocol != RPC_C_NETWORK_PROTOCOL_ID_SPX)) {
    *status = rpc_s_no_tower_form;
    return;
  }
  const rpc_sockaddr_ipx_t &sa = ipx(addr)->sa;
  twr_p_t tower = rpc__tower_alloc(RPC_C_IPX_LOWER_FLRS_SIZE);
  unsigned8 *o = tower->tower_octet_string;
  const unsigned8 socket_id =
      protocol == RPC_C_NETWORK_PROTOCOL_ID_IPX ? RPC_C_PROT_ID_IPX : RPC_C_PROT_ID_SPX;
  const unsigned8 head[] = {2, 0, 1, 0, socket_id, 2, 0};
  memcpy(o, head, sizeof head);
  memcpy(o + 7, &sa.socket, 2);
  const unsigned8 host_head[] = {kHostFloorLhsCount, 0, RPC_C_PROT_ID_UUID};
  memcpy(o + 9, host_head, sizeof host_head);
  uuid__to_bytes(&rpc_g_ipx_host_uuid, o + 12);
  o[28] = kHostFloorRhsCount;
  o[29] = 0;
  memcpy(o + 30, sa.netnum, 4);
  memcpy(o + 34, sa.nodenum, 6);
  *lower_flrs = tower;
  *status = rpc_s_ok;
}

void tower_flrs_to_addr(const unsigned8 *octets, unsigned32 length, rpc_addr_p_t *addr, unsigned32 *status) {
  RPC_VERIFY_INIT();
  rpc_tower_flr_view_t socket, host;
  *status = rpc_s_invalid_lower_floors;
  if (!rpc__naf_find_lower_floors(octets, length, RPC_C_PROT_ID_IPX, RPC_C_PROT_ID_SPX, &socket, &host) ||
      socket.rhs_count != 2 || host.lhs_count != kHostFloorLhsCount || host.lhs[0] != RPC_C_PROT_ID_UUID ||
      host.rhs_count != kHostFloorRhsCount)
    return;
  uuid_t marker;
  uuid__from_bytes(host.lhs + 1, &marker);
  unsigned32 equal_status;
  if (!uuid_equal(&marker, &rpc_g_ipx_host_uuid, &equal_status)) return;
  auto *sa =
      static_cast<rpc_sockaddr_ipx_t *>(rpc__mem_alloc(sizeof(rpc_sockaddr_ipx_t), RPC_C_MEM_SOCKADDR));
  sa->family = RPC_C_NAF_ID_IPX;
  memcpy(&sa->socket, socket.rhs, 2);
  memcpy(sa->netnum, host.rhs, 4);
  memcpy(sa->nodenum, host.rhs + 4, 6);
  rpc__naf_addr_from_sa(reinterpret_cast<rpc_sockaddr_t *>(sa), RPC_C_IPX_SOCKADDR_LEN, addr, status);
  rpc__mem_free(sa, RPC_C_MEM_SOCKADDR);
}

/* A bound of a range: strtol with base 0 (decimal, octal behind 0, hex
 * behind 0x), taken when it is not 0 or something was read; an IPX socket
 * number is 16 bits. */
boolean32 read_port(const unsigned char *text, unsigned32 *port) {
  const char *start = reinterpret_cast<const char *>(text);
  char *end = nullptr;
  errno = 0;
  long value = strtol(start, &end, 0);
  if ((value == 0 && end == start) || errno != 0 || value < 0 || value > 65535) return FALSE;
  *port = static_cast<unsigned32>(value);
  return TRUE;
}

void set_port_restriction(unsigned32 protseq_id, unsigned32 n_elements, const unsigned char **first_ports,
                          const unsigned char **last_ports, unsigned32 *status) {
  rpc__naf_std_set_port_restriction(protseq_id, n_elements, first_ports, last_ports, read_port, status);
}

void desc_inq_peer_addr(unsigned32 protseq_id, rpc_socket_t desc, rpc_addr_p_t *addr, unsigned32 *status) {
  rpc__naf_std_desc_inq_peer_addr(new_addr(protseq_id), desc, addr, status);
}

void desc_inq_addr(unsigned32 protseq_id, rpc_socket_t desc, rpc_addr_vector_p_t *addrs, unsigned32 *status) {
  rpc__naf_std_desc_inq_addr(new_addr(protseq_id), desc, addrs, status);
}

void desc_inq_network(rpc_socket_t desc, unsigned32 *socket_type, unsigned32 *protocol_id,
                      unsigned32 *status) {
  rpc__naf_std_desc_inq_network(desc, RPC_C_NETWORK_PROTOCOL_ID_SPX, RPC_C_NETWORK_PROTOCOL_ID_IPX,
                                socket_type, protocol_id, status);
}

rpc_naf_epv_t ipx_epv = RPC_NAF_FAMILY_EPV(inq_max_loc_unfrg_tpdu, rpc__naf_std_get_next_restricted_port);

}  // namespace

void rpc__ipx_init(rpc_naf_epv_p_t *epv, unsigned32 *status) {
  *epv = &ipx_epv;
  *status = rpc_s_ok;
}
