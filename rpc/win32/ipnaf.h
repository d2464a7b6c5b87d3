/* The IP address family (family id 2): carries ncacn_ip_tcp and
 * ncadg_ip_udp. Endpoints are ports, network addresses dotted quads or host
 * names (IPv4), the broadcast address 255.255.255.255, and the lower tower
 * floors a TCP or UDP floor with the port and an IP floor with the host. */
#ifndef RPC_WIN32_IPNAF_H
#define RPC_WIN32_IPNAF_H

#include "rpc/comnaf.h"
#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

/* Winsock's Internet socket address: port and host in network byte order. */
typedef struct rpc_sockaddr_in_t {
  unsigned16 family;
  unsigned16 port;
  unsigned32 addr;
  unsigned8 zero[8];
} rpc_sockaddr_in_t;

/* An IP RPC address: 24 bytes, len 16. */
typedef struct rpc_ip_addr_t {
  unsigned32 rpc_protseq_id;
  unsigned32 len;
  rpc_sockaddr_in_t sa;
} rpc_ip_addr_t, *rpc_ip_addr_p_t;

#define RPC_C_IP_LOWER_FLRS_SIZE 18

/* Hands out the family's vector; status 0. */
void rpc__ip_init(rpc_naf_epv_p_t *epv, unsigned32 *status);
/* The 18 octets of the lower floors of an IP socket address for TCP (6) or
 * UDP (17) in a new tower. */
void rpc__ip_lower_flrs_from_sa(unsigned32 protocol_id, const rpc_sockaddr_t *sa, twr_p_t *lower_flrs,
                                unsigned32 *status);
/* The socket address the lower floors of a tower name (a new block of
 * memory type 68, *sa_len 16): the first TCP or UDP floor, whose port has 2
 * bytes, followed at once by an IP floor whose host has 4. octets is the
 * tower from its floor count on, length bytes of it. */
void rpc__ip_lower_flrs_to_sa(const unsigned8 *octets, unsigned32 length, rpc_sockaddr_t **sa,
                              unsigned32 *sa_len, unsigned32 *status);

RPC_END_DECLS

#endif
