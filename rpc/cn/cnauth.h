// The vector an authentication module provides for the connection-oriented
// protocol, slot by slot as the protocol calls it. No module ships with the
// system: the authentication table's rows are empty, so every packet that
// names an authentication protocol fails where the protocol asks for its
// module. The records the slots speak of are the association's security
// block (rpc/cn/cnassoc.h) and the security context, whose layout the
// contexts module fixes.
#ifndef RPC_CN_CNAUTH_H
#define RPC_CN_CNAUTH_H

#include "rpc/comauth.h"
#include "rpc/rpcbase.h"

RPC_BEGIN_DECLS

typedef struct rpc_cn_sec_block_t rpc_cn_sec_block_t;

// A security context: one per authentication info an association carries.
// The module context's first word is the module's vector.
typedef struct rpc_cn_sec_context_t {
  pointer_t link[2];
  unsigned32 sec_state; /* 0x1: the module verified the peer */
  unsigned32 sec_status;
  unsigned32 sec_key_id;
  rpc_auth_info_p_t sec_info;
  pointer_t *sec_cn_info; /* the module's own data; [0] its rpc_cn_auth_epv_t* */
} rpc_cn_sec_context_t;

// One {address, length} pair of a gather list, as the pre-send hook sees it.
typedef struct rpc_cn_iov_pair_t {
  unsigned8 *base;
  unsigned32 len;
} rpc_cn_iov_pair_t;

typedef struct rpc_cn_auth_epv_t {
  // 0: non-zero when a bind needs an AUTH3.
  boolean32 (*needs_auth3)(void);
  // 1: never called.
  pointer_t unused;
  // 2: server: auth info for a bind.
  void (*create_info)(unsigned32 authn_level, rpc_auth_info_p_t *auth_info, unsigned32 *status);
  // 3: non-zero when the context's credentials changed.
  boolean32 (*creds_stale)(rpc_cn_sec_context_t *sec, unsigned32 *status);
  // 4: client call start; a failure refuses the call.
  void (*call_check)(rpc_auth_info_p_t auth_info, unsigned32 *status);
  // 5: client bind / alter context.
  void (*build_client_req)(rpc_cn_sec_block_t *block, rpc_cn_sec_context_t *sec, pointer_t auth_value,
                         unsigned32 *auth_value_len, unsigned32 *status);
  // 6: server bind acknowledge / alter context response.
  void (*build_server_resp)(unsigned32 verify_status, rpc_cn_sec_block_t *block, rpc_cn_sec_context_t *sec,
                        pointer_t req_auth_value, unsigned16 req_auth_value_len, pointer_t auth_value,
                        unsigned32 *auth_value_len);
  // 7: frees the module context.
  void (*free_context)(rpc_auth_info_p_t info, pointer_t *cn_info);
  // 8: makes the module context.
  void (*get_prot_info)(rpc_auth_info_p_t info, pointer_t *cn_info, unsigned32 *status);
  // 9: the auth value of a call packet's trailer.
  void (*pre_call)(rpc_cn_sec_block_t *block, rpc_cn_sec_context_t *sec, pointer_t auth_value,
                   unsigned32 *auth_value_len, unsigned32 *status);
  // 10: before each send: may hand back one buffer that replaces the whole
  // gather list (out->base non-null); the protocol frees it (memory type 82)
  // after the send.
  void (*pre_send)(rpc_cn_sec_block_t *block, rpc_cn_sec_context_t *sec, rpc_cn_iov_pair_t *iov,
                   unsigned32 iovlen, rpc_cn_iov_pair_t *out, unsigned32 *status);
  // 11: checks a received packet.
  void (*recv_check)(rpc_cn_sec_block_t *block, rpc_cn_sec_context_t *sec, unsigned8 *pkt,
                     unsigned32 pkt_len, unsigned16 key_info, unsigned8 *trailer, boolean32 foreign,
                     unsigned32 *status);
  // 12: server: the association UUID's CRC in an auth value.
  void (*trailer_crc)(pointer_t auth_value, unsigned16 auth_value_len, unsigned32 *uuid_crc);
  // 13: swaps a foreign-order auth value.
  void (*swap_trailer)(unsigned8 *pkt, unsigned16 auth_value_len, unsigned8 *trailer);
  // 14: server: verifies a bind.
  void (*vfy_client_req)(rpc_cn_sec_block_t *block, rpc_cn_sec_context_t *sec, pointer_t auth_value,
                         unsigned16 auth_value_len, unsigned32 *status);
  // 15: client: verifies a bind acknowledge.
  void (*verify_server_resp)(rpc_cn_sec_block_t *block, rpc_cn_sec_context_t *sec, pointer_t auth_value,
                        unsigned16 auth_value_len, unsigned32 *status);
} rpc_cn_auth_epv_t, *rpc_cn_auth_epv_p_t;

#define RPC_C_MEM_CN_PRE_SEND 82

// The slots the protocol calls by name.
#define RPC_CN_AUTH_PRE_SEND(epv, block, sec, iov, iovlen, out, st) (epv)->pre_send(block, sec, iov, iovlen, out, st)
#define RPC_CN_AUTH_RECV_CHECK(epv, block, sec, pkt, len, key, trl, foreign, st) \
  (epv)->recv_check(block, sec, pkt, len, key, trl, foreign, st)
#define RPC_CN_AUTH_SWAP_TRAILER(epv, pkt, auth_len, trl) (epv)->swap_trailer(pkt, auth_len, trl)

// The module vector of a wire authentication id, or null when no module of
// the authentication table answers to it.
rpc_cn_auth_epv_t *rpc__cn_auth_epv_of_wire_id(unsigned32 wire_id);

RPC_END_DECLS

#endif
