/* The NetBIOS address family (family id 17): carries ncadg_netbios. An
 * address is a 15-character name and a one-byte endpoint in the name's 16th
 * byte. The family has no broadcast, no tower form and no real sizes;
 * dynamic endpoints are random bytes, tried up to three times. Linux has no
 * NetBIOS: the start-up probe fails, so the family is absent and
 * ncadg_netbios unsupported; what needs no socket works all the same. */
#ifndef RPC_WIN32_NBNAF_H
#define RPC_WIN32_NBNAF_H

#include "rpc/comnaf.h"
#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

#define RPC_C_NB_NAME_LEN 15

/* Winsock's NetBIOS socket address; name[15] is the endpoint. */
typedef struct rpc_sockaddr_nb_t {
  unsigned16 family;
  unsigned16 name_type; /* 0: a unique name */
  unsigned8 name[RPC_C_NB_NAME_LEN + 1];
} rpc_sockaddr_nb_t;

/* A NetBIOS RPC address: 28 bytes, len 20. */
typedef struct rpc_nb_addr_t {
  unsigned32 rpc_protseq_id;
  unsigned32 len;
  rpc_sockaddr_nb_t sa;
} rpc_nb_addr_t, *rpc_nb_addr_p_t;

/* The number of random endpoints a bind without endpoint tries. */
#define RPC_C_NB_BIND_TRIES 3

/* Installs the fixed restriction of ncadg_netbios (RPC_C_NB_BIND_TRIES
 * tries, no ranges) and hands out the vector. */
void rpc__nb_init(rpc_naf_epv_p_t *epv, unsigned32 *status);

RPC_END_DECLS

#endif
