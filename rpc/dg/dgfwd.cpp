/* Forwarding: a process that owns a well-known endpoint (an endpoint
 * mapper) may register a map routine that names, for packets of
 * interfaces it does not serve, the local server that should get them.
 * Such a packet is relayed there with its client's address in front
 * (one datagram, or a first half carrying only the address and then the
 * packet itself when both would not fit in 488 bytes); the receiving
 * server answers the client directly. The receiving side is recv_pkt's
 * and the request handler's.
 *
 * Runs on the listener thread without the global runtime mutex. Each
 * relayed packet's prefix is built on the stack: nothing is shared
 * between packets. */
#include <string.h>

#include "rpc/comnet.h"
#include "rpc/dg/dgpkt.h"
#include "rpc/dg/dgscall.h"
#include "rpc/ndr/stubflow.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcsts.h"

namespace {

constexpr unsigned32 kUnknownIf = 0x1c010003u;
/* The most a forwarded packet may be in one datagram. */
constexpr unsigned32 kMaxOneDatagram = RPC_C_DG_INITIAL_MAX_PKT_SIZE;

rpc_syntax_id_t ndr_syntax() { return rpc_g_ndr_syntax_id[0]; }

bool is_nil(const uuid_t &u) {
  static const uuid_t nil{};
  return memcmp(&u, &nil, sizeof u) == 0;
}

void fwd_reject(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe) {
  if (rqe->hdrp->flags & RPC_C_DG_PF_BROADCAST) return;
  rpc__dg_xmit_call_error_body_pkt(sp->sock, &rqe->from.a, rqe->hdrp, RPC_C_DG_PT_REJECT, kUnknownIf);
}

/* Relays the received packet, as it came on the wire, to the address. */
void fwd_forward(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe, rpc_addr_p_t to) {
  unsigned8 prefix[RPC_C_DG_FWD_PREFIX_SIZE] = {};
  unsigned32 addr_len = rqe->from.a.len;
  memcpy(prefix, &addr_len, 4); /* this host's byte order: the receiver is local */
  memcpy(prefix + 4, &rqe->from.a.sa, addr_len);
  unsigned8 *wire = rqe->pkt;
  memcpy(prefix + 20, wire + 4, 3); /* the client's data representation */
  unsigned8 flags = wire[2], flags2 = wire[3];
  unsigned8 len_bytes[2] = {wire[74], wire[75]};
  unsigned32 body_len = rqe->pkt_len - RPC_C_DG_PKT_HDR_SIZE;
  wire[2] = static_cast<unsigned8>(flags | RPC_C_DG_PF_FORWARDED);
  boolean32 sent = false;
  if (static_cast<unsigned32>(rqe->pkt_len) + RPC_C_DG_FWD_PREFIX_SIZE <= kMaxOneDatagram) {
    rpc_socket_iovec_t iov[3] = {{wire, RPC_C_DG_PKT_HDR_SIZE},
                                 {prefix, RPC_C_DG_FWD_PREFIX_SIZE},
                                 {wire + RPC_C_DG_PKT_HDR_SIZE, body_len}};
    rpc__dg_xmit_pkt(sp->sock, to, iov, 3, &sent);
  } else {
    /* First the address alone, then the packet as it came. */
    wire[3] = static_cast<unsigned8>(flags2 | RPC_C_DG_PF2_FORWARDED_2);
    wire[74] = wire[75] = 0;
    rpc_socket_iovec_t first[2] = {{wire, RPC_C_DG_PKT_HDR_SIZE}, {prefix, RPC_C_DG_FWD_PREFIX_SIZE}};
    rpc__dg_xmit_pkt(sp->sock, to, first, 2, &sent);
    wire[2] = flags;
    wire[3] = flags2;
    wire[74] = len_bytes[0];
    wire[75] = len_bytes[1];
    if (sent) {
      rpc_socket_iovec_t second[1] = {{wire, rqe->pkt_len}};
      rpc__dg_xmit_pkt(sp->sock, to, second, 1, &sent);
    }
  }
  /* The packet is the listener's again, as received. */
  wire[2] = flags;
  wire[3] = flags2;
  wire[74] = len_bytes[0];
  wire[75] = len_bytes[1];
}

}  // namespace

boolean32 rpc__dg_fwd_pkt(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe) {
  rpc_fwd_map_fn_t map = rpc__server_fwd_map();
  rpc_dg_pkt_hdr_p_t hdrp = rqe->hdrp;
  unsigned32 ptype = RPC_DG_HDR_INQ_PTYPE(hdrp);
  if (!map || ptype == RPC_C_DG_PT_ACK || ptype == RPC_C_DG_PT_REJECT || is_nil(hdrp->if_id)) return false;
  rpc_if_id_t if_id;
  if_id.uuid = hdrp->if_id;
  if_id.vers_major = static_cast<unsigned16>(hdrp->if_vers & 0xFFFF);
  if_id.vers_minor = static_cast<unsigned16>(hdrp->if_vers >> 16);
  rpc_syntax_id_t syntax = ndr_syntax();
  uuid_t object = hdrp->object;
  rpc_addr_p_t to = nullptr;
  unsigned32 action = RPC_C_FWD_DROP, st = rpc_s_ok;
  map(&object, &if_id, &syntax, RPC_C_PROTOCOL_ID_NCADG, 4, 0, &rqe->from.a, &to, &action, &st);
  boolean32 consumed = false;
  if (st != rpc_s_ok) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                   ("(rpc__dg_fwd_pkt) fwd map function returned error (st=%08lx, ptype=%s) [%s]\n",
                    static_cast<unsigned long>(st), rpc__dg_pkt_name(ptype), rpc__dg_act_seq_string(hdrp)));
  } else if (action == RPC_C_FWD_REJECT) {
    fwd_reject(sp, rqe);
    consumed = true;
  } else if (action == RPC_C_FWD_FORWARD && to && rqe->from.a.len <= RPC_C_DG_FWD_ADDR_MAX) {
    fwd_forward(sp, rqe, to);
    consumed = true;
  } else {
    /* Dropping, an action with no meaning, no address, or a client
     * address the prefix cannot carry: the packet stays here. */
    RPC_DBG_PRINTF(rpc_es_dbg_general, 3,
                   ("(rpc__dg_forward_pkt) dropping (ptype=%s) [%s]\n", rpc__dg_pkt_name(ptype),
                    rpc__dg_act_seq_string(hdrp)));
  }
  if (to) {
    unsigned32 fst;
    rpc__naf_addr_free(&to, &fst);
  }
  return consumed;
}
