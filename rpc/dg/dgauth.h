/* The datagram vector of an authentication module: the only door through
 * which the datagram protocol reaches one. No module ships with the
 * runtime; with none, calls go unauthenticated and requests that name an
 * authentication protocol are refused. */
#ifndef RPC_DG_DGAUTH_H
#define RPC_DG_DGAUTH_H

#include "rpc/comauth.h"
#include "rpc/comprot.h"
#include "rpc/dg/dgpkt.h"
#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

typedef struct rpc_dg_auth_epv_t {
  unsigned32 auth_proto; /* the header's auth_proto for this module */
  unsigned32 overhead;   /* trailer bytes behind each packet's body */
  unsigned32 blksize;    /* a body with key info is rounded up to this */
  rpc_key_info_p_t (*create_server_key)(unsigned32 *status);
  void (*pre_call)(rpc_key_info_p_t key, rpc_binding_rep_p_t binding, unsigned32 *status);
  void (*encrypt)(rpc_key_info_p_t key, rpc_dg_xmitq_elt_p_t xqe, unsigned32 *status);
  /* Writes the trailer at end_of_body (room: overhead bytes). */
  void (*pre_send)(rpc_key_info_p_t key, rpc_dg_xmitq_elt_p_t xqe, rpc_dg_pkt_hdr_p_t hdr,
                   rpc_socket_iovec_t *iov, int iovlen, unsigned8 *end_of_body, unsigned32 *status);
  /* Checks the trailer at end_of_body (overhead bytes, all received). */
  void (*recv_ck)(rpc_key_info_p_t key, rpc_dg_recvq_elt_p_t rqe, unsigned8 *end_of_body, unsigned32 *status);
  void (*way_handler)(rpc_key_info_p_t key, rpc_binding_rep_p_t binding, uuid_t *actuid, unsigned32 boot_time,
                      unsigned32 *seq, uuid_t *cas_uuid, unsigned32 *status);
  void (*way_response)(rpc_key_info_p_t key, unsigned8 *in, unsigned32 in_len, unsigned32 out_max,
                       unsigned8 *out, unsigned32 *out_len, unsigned32 *status);
  rpc_key_info_p_t (*create_client_key)(struct rpc_auth_info_t *info);
} rpc_dg_auth_epv_t, *rpc_dg_auth_epv_p_t;

RPC_END_DECLS

#endif
