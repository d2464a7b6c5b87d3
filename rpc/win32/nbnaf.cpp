/* The NetBIOS family's 23 slots. */
#include "rpc/win32/nbnaf.h"

#include <stdlib.h>
#include <string.h>

#include "rpc/rpcmem.h"
#include "rpc/rpcrandom.h"
#include "rpc/rpcsts.h"
#include "rpc/win32/nafutil.h"
#include "rpc/win32/winsock.h"

namespace {

constexpr unsigned32 kMaxSize = 512;
/* Random endpoints lie in 33 to 254. */
constexpr unsigned32 kFirstRandomEndpoint = 33;
constexpr unsigned32 kRandomEndpoints = 222;

rpc_nb_addr_p_t nb(rpc_addr_p_t addr) {
  return reinterpret_cast<rpc_nb_addr_p_t>(addr);
}

rpc_addr_p_t new_addr(unsigned32 protseq_id) {
  return rpc__naf_std_addr_new(sizeof(rpc_nb_addr_t), protseq_id, sizeof(rpc_sockaddr_nb_t), RPC_C_NAF_ID_NB);
}

void addr_set_endpoint(const unsigned char *endpoint, rpc_addr_p_t *addr, unsigned32 *status) {
  unsigned32 value = 0;
  /* Base 0: a leading 0 reads the rest as octal ("010" is 8). */
  if (endpoint && endpoint[0] && !rpc__naf_read_base0(endpoint, 0, 255, &value)) {
    *status = rpc_s_invalid_endpoint_format;
    return;
  }
  nb(*addr)->sa.name[RPC_C_NB_NAME_LEN] = static_cast<unsigned8>(value);
  *status = rpc_s_ok;
}

void addr_set_netaddr(const unsigned char *netaddr, rpc_addr_p_t *addr, unsigned32 *status) {
  unsigned8 *name = nb(*addr)->sa.name;
  if (!netaddr || !netaddr[0]) {
    memset(name, 0, RPC_C_NB_NAME_LEN);
    *status = rpc_s_ok;
    return;
  }
  size_t len = strlen(reinterpret_cast<const char *>(netaddr));
  if (len > RPC_C_NB_NAME_LEN) {
    *status = rpc_s_inval_net_addr;
    return;
  }
  memset(name, ' ', RPC_C_NB_NAME_LEN);
  memcpy(name, netaddr, len);
  *status = rpc_s_ok;
}

void addr_alloc(unsigned32 protseq_id, unsigned32 naf_id, const unsigned char *endpoint,
                const unsigned char *netaddr, const unsigned char *, rpc_addr_p_t *addr, unsigned32 *status) {
  rpc__naf_std_addr_alloc(new_addr(protseq_id), naf_id, endpoint, netaddr, addr_set_endpoint, addr_set_netaddr,
                          addr, status);
}

void addr_copy(rpc_addr_p_t src, rpc_addr_p_t *dst, unsigned32 *status) {
  rpc__naf_std_addr_copy(src, sizeof(rpc_nb_addr_t), dst, status);
}

void addr_inq_endpoint(rpc_addr_p_t addr, unsigned_char_p_t *endpoint, unsigned32 *status) {
  unsigned short value = nb(addr)->sa.name[RPC_C_NB_NAME_LEN];
  *endpoint = value ? rpc__naf_string_printf("%3hu", value) : rpc__naf_string_printf("%s", "");
  *status = rpc_s_ok;
}

void addr_inq_netaddr(rpc_addr_p_t addr, unsigned_char_p_t *netaddr, unsigned32 *status) {
  char name[RPC_C_NB_NAME_LEN + 1] = {};
  memcpy(name, nb(addr)->sa.name, RPC_C_NB_NAME_LEN);
  size_t len = strlen(name);
  while (len > 0 && name[len - 1] == ' ') name[--len] = '\0';
  *netaddr = rpc__naf_string_printf("%s", name);
  *status = rpc_s_ok;
}

/* NetBIOS sockets here are datagram sockets (ncadg_netbios is the family's
 * only protocol sequence): say so, rather than leave the caller's variable
 * as it was. */
void desc_inq_network(rpc_socket_t, unsigned32 *socket_type, unsigned32 *protocol_id, unsigned32 *status) {
  *socket_type = RPC_C_NETWORK_IF_ID_DGRAM;
  *protocol_id = 0;
  *status = rpc_s_ok;
}

void inq_max_tsdu(unsigned32, unsigned32, unsigned32, unsigned32 *size, unsigned32 *status) {
  *size = kMaxSize;
  *status = rpc_s_ok;
}

void inq_max_pth_unfrg_tpdu(rpc_addr_p_t, unsigned32, unsigned32, unsigned32 *size, unsigned32 *status) {
  *size = kMaxSize;
  *status = rpc_s_ok;
}

void get_broadcast(unsigned32, unsigned32, rpc_addr_vector_p_t *, unsigned32 *status) {
  *status = rpc_s_naf_failure;
}

boolean32 addr_compare(rpc_addr_p_t addr1, rpc_addr_p_t addr2, unsigned32 *status) {
  *status = rpc_s_ok;
  return memcmp(&addr1->sa, &addr2->sa, sizeof(rpc_sockaddr_nb_t)) == 0;
}

void set_pkt_nodelay(rpc_socket_t, unsigned32 *status) {
  *status = rpc_s_ok;
}

void tower_flrs_from_addr(rpc_addr_p_t, twr_p_t *, unsigned32 *status) {
  *status = rpc_s_coding_error;
}

void tower_flrs_to_addr(const unsigned8 *, unsigned32, rpc_addr_p_t *, unsigned32 *status) {
  *status = rpc_s_coding_error;
}

void set_port_restriction(unsigned32, unsigned32, const unsigned char **, const unsigned char **,
                          unsigned32 *status) {
  *status = rpc_s_ok;
}

void get_next_restricted_port(unsigned32, unsigned_char_p_t *port, unsigned32 *status) {
  *port = rpc__naf_string_printf("%u", rpc__random_get(0, 0) % kRandomEndpoints + kFirstRandomEndpoint);
  *status = rpc_s_ok;
}

void desc_inq_peer_addr(unsigned32 protseq_id, rpc_socket_t desc, rpc_addr_p_t *addr, unsigned32 *status) {
  rpc__naf_std_desc_inq_peer_addr(new_addr(protseq_id), desc, addr, status);
}

void desc_inq_addr(unsigned32 protseq_id, rpc_socket_t desc, rpc_addr_vector_p_t *addrs, unsigned32 *status) {
  rpc__naf_std_desc_inq_addr(new_addr(protseq_id), desc, addrs, status);
}

/* NetBIOS's largest local unfragmented packet is its largest datagram,
 * and it picks random endpoints of its own. */
rpc_naf_epv_t nb_epv = RPC_NAF_FAMILY_EPV(inq_max_tsdu, get_next_restricted_port);

}  // namespace

void rpc__nb_init(rpc_naf_epv_p_t *epv, unsigned32 *status) {
  rpc_protseq_id_elt_t &row = rpc_g_protseq_id[RPC_C_PROTSEQ_ID_NCADG_NETBIOS];
  if (!row.port_restriction) {
    auto *list = static_cast<rpc_port_restriction_list_p_t>(
        rpc__mem_alloc(sizeof(rpc_port_restriction_list_t), RPC_C_MEM_PORT_RESTRICT_LIST));
    list->n_tries = RPC_C_NB_BIND_TRIES;
    row.port_restriction = list;
  }
  *epv = &nb_epv;
  *status = rpc_s_ok;
}
