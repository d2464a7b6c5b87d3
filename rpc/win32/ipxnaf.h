/* The IPX address family (family id 6): carries ncadg_ipx (ncacn_spx is
 * refused by the socket layer). Endpoints are IPX socket numbers, network
 * addresses a network number and a node in hex, and the lower tower floors
 * an IPX (or SPX) floor with the socket and a host floor marked by a fixed
 * UUID. Linux has no IPX: the start-up probe fails, so the family is absent
 * and ncadg_ipx unsupported; what needs no socket works all the same. */
#ifndef RPC_WIN32_IPXNAF_H
#define RPC_WIN32_IPXNAF_H

#include "rpc/comnaf.h"
#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

/* Winsock's IPX socket address; the socket number is the plain 16-bit value
 * in the host's byte order. */
typedef struct rpc_sockaddr_ipx_t {
  unsigned16 family;
  unsigned8 netnum[4];
  unsigned8 nodenum[6];
  unsigned16 socket;
} rpc_sockaddr_ipx_t;

/* An IPX RPC address: 24 bytes, len 14. */
typedef struct rpc_ipx_addr_t {
  unsigned32 rpc_protseq_id;
  unsigned32 len;
  rpc_sockaddr_ipx_t sa;
} rpc_ipx_addr_t, *rpc_ipx_addr_p_t;

#define RPC_C_IPX_SOCKADDR_LEN 14
#define RPC_C_IPX_LOWER_FLRS_SIZE 40
/* The UUID that marks an IPX host floor. */
extern const uuid_t rpc_g_ipx_host_uuid;

void rpc__ipx_init(rpc_naf_epv_p_t *epv, unsigned32 *status);

RPC_END_DECLS

#endif
