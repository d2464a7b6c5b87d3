/* The conversation interface from both ends. A client answers a server's
 * who-are-you questions about its calls straight from the listener (the
 * client call table knows each activity's sequence); a server asks them
 * through an ordinary idempotent call to the address a request came from,
 * to confirm a new activity's sequence before it runs a call at most
 * once. */
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>

#include "rpc/combind.h"
#include "rpc/comcall.h"
#include "rpc/comif.h"
#include "rpc/cominit.h"
#include "rpc/comnaf.h"
#include "rpc/dg/dgccall.h"
#include "rpc/dg/dglive.h"
#include "rpc/dg/dgscall.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcsts.h"

namespace {

constexpr unsigned32 kConvNoCall = 0x1c00000au;
constexpr unsigned32 kConvBootMismatch = 0x1c010009u;
constexpr unsigned32 kWayFailed = 0x16c9a05fu;
constexpr unsigned32 kConvReqLen = 20;

rpc_if_rep_t conv_ifspec = {1, 4, 3, {0x333a2276, 0x0000, 0x0000, 0x0d, 0x00, {0x00, 0x80, 0x9c, 0x00, 0x00, 0x00}},
                            2, {0, nullptr}, {0, nullptr}, nullptr, nullptr};

/* Do the two addresses name the same host (whatever the ports)? */
bool same_host(const rpc_addr_t *a, const rpc_addr_t *b) {
  const sockaddr *sa = reinterpret_cast<const sockaddr *>(&a->sa);
  const sockaddr *sb = reinterpret_cast<const sockaddr *>(&b->sa);
  if (sa->sa_family != sb->sa_family) return false;
  if (sa->sa_family == AF_INET) {
    return reinterpret_cast<const sockaddr_in *>(sa)->sin_addr.s_addr ==
           reinterpret_cast<const sockaddr_in *>(sb)->sin_addr.s_addr;
  }
  if (sa->sa_family == AF_INET6) {
    return memcmp(&reinterpret_cast<const sockaddr_in6 *>(sa)->sin6_addr,
                  &reinterpret_cast<const sockaddr_in6 *>(sb)->sin6_addr, sizeof(in6_addr)) == 0;
  }
  return false;
}

void get_uuid(const unsigned8 *p, boolean32 swap, uuid_t *u) {
  u->time_low = rpc__dg_get32(p, swap);
  u->time_mid = rpc__dg_get16(p + 4, swap);
  u->time_hi_and_version = rpc__dg_get16(p + 6, swap);
  memcpy(&u->clock_seq_hi_and_reserved, p + 8, 8);
}

/* The client call of the activity, locked and referenced, when the asker
 * is on the host the call went to; the status otherwise. */
rpc_dg_ccall_p_t find_call(const uuid_t *actid, unsigned32 boot, const rpc_addr_t *from, unsigned32 *status) {
  rpc_dg_ccall_p_t ccall = rpc__dg_ccallt_lookup(actid, 0xFFFF);
  if (ccall && ccall->c.addr && !same_host(ccall->c.addr, from)) {
    /* Only the host the call went to may learn about it. */
    rpc_dg_call_p_t c = &ccall->c;
    rpc__dg_call_release(&c);
    ccall = nullptr;
  }
  if (!ccall) {
    *status = kConvNoCall;
    return nullptr;
  }
  if (ccall->c.xq.hdr.server_boot == 0) {
    ccall->c.xq.hdr.server_boot = boot;
  } else if (ccall->c.xq.hdr.server_boot != boot) {
    rpc_dg_call_p_t c = &ccall->c;
    rpc__dg_call_release(&c);
    *status = kConvBootMismatch;
    return nullptr;
  }
  *status = rpc_s_ok;
  return ccall;
}

void put32(unsigned8 *p, unsigned32 v) {
  memcpy(p, &v, 4); /* the local representation is little-endian */
}

/* Answers a who_are_you, who_are_you2 or are_you_there. */
void handle_conv_int(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe) {
  rpc_dg_pkt_hdr_p_t hdrp = rqe->hdrp;
  unsigned32 opnum = hdrp->opnum;
  if (hdrp->if_vers != 3 || opnum > 2 || hdrp->len < kConvReqLen) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                   ("(rpc__dg_handle_conv) Curious conv request; if_vers=%u, opnum=%u, len=%u\n",
                    static_cast<unsigned>(hdrp->if_vers), static_cast<unsigned>(opnum),
                    static_cast<unsigned>(hdrp->len)));
    return;
  }
  boolean32 swap = RPC_DG_HDR_INQ_DREP_INT(hdrp) != RPC_C_DG_LOCAL_DREP_INT;
  uuid_t actid;
  get_uuid(RPC_DG_RQE_BODY(rqe), swap, &actid);
  unsigned32 boot = rpc__dg_get32(RPC_DG_RQE_BODY(rqe) + 16, swap);
  unsigned32 st;
  unsigned32 seq = 0;
  rpc_dg_ccall_p_t ccall = find_call(&actid, boot, &rqe->from.a, &st);
  if (ccall) {
    seq = ccall->c.xq.hdr.seq;
    rpc_dg_call_p_t c = &ccall->c;
    rpc__dg_call_release(&c);
  }
  rpc_dg_pkt_hdr_t resp = *hdrp;
  resp.rpc_vers = RPC_C_DG_PROTO_VERS;
  resp.ptype = RPC_C_DG_PT_RESPONSE;
  resp.flags = 0;
  resp.drep[0] = 0x10;
  resp.drep[1] = 0;
  resp.drep[2] = 0;
  unsigned8 body[24] = {};
  switch (opnum) {
    case 0:
      put32(body, seq);
      put32(body + 4, st);
      resp.len = 8;
      break;
    case 1:
      put32(body, seq);
      memcpy(body + 4, &rpc_g_dg_my_cas_uuid, 16);
      put32(body + 20, st);
      resp.len = 24;
      break;
    default:
      put32(body, st);
      resp.len = 4;
      break;
  }
  rpc_socket_iovec_t iov[2] = {{reinterpret_cast<unsigned8 *>(&resp), RPC_C_DG_PKT_HDR_SIZE}, {body, resp.len}};
  boolean32 sent;
  rpc__dg_xmit_pkt(sp->sock, &rqe->from.a, iov, 2, &sent);
}

}  // namespace

boolean32 rpc__dg_handle_conv(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe) {
  rpc_dg_pkt_hdr_p_t hdrp = rqe->hdrp;
  switch (RPC_DG_HDR_INQ_PTYPE(hdrp)) {
    case RPC_C_DG_PT_REQUEST:
      /* who_are_you_auth needs an authentication module, and none is
       * present: it goes unanswered. */
      handle_conv_int(sp, rqe);
      break;
    case RPC_C_DG_PT_PING:
      rpc__dg_xmit_hdr_only_pkt(sp->sock, &rqe->from.a, hdrp, RPC_C_DG_PT_NOCALL);
      break;
    default:
      RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                     ("(rpc__dg_handle_conv) Dropped %s [%s]\n", rpc__dg_pkt_name(RPC_DG_HDR_INQ_PTYPE(hdrp)),
                      rpc__dg_act_seq_string(hdrp)));
      break;
  }
  return true;
}

void rpc__dg_conv_who_are_you_call(rpc_binding_handle_t h, const uuid_t *actid, unsigned32 boot, unsigned32 *seq,
                                   unsigned32 *status) {
  rpc_call_handle_t call = nullptr;
  rpc_transfer_syntax_p_t syntax = nullptr;
  rpc_comm_start_call(h, rpc_c_call_idempotent, &conv_ifspec, 0, &call, &syntax, status);
  if (*status != rpc_s_ok) return;
  unsigned8 body[kConvReqLen];
  memcpy(body, actid, 16); /* the local representation */
  memcpy(body + 16, &boot, 4);
  rpc_iovector_t iov;
  iov.num_elt = 1;
  iov.elt[0] = {};
  iov.elt[0].data_addr = body;
  iov.elt[0].data_len = kConvReqLen;
  rpc_iovector_elt_t out{};
  unsigned8 drep[4] = {};
  rpc_comm_transceive(call, &iov, &out, reinterpret_cast<rpc_drep_p_t>(drep), status);
  if (*status == rpc_s_ok) {
    if (out.data_len < 8) {
      *status = kWayFailed;
    } else {
      boolean32 swap = (drep[0] >> 4) != RPC_C_DG_LOCAL_DREP_INT;
      *seq = rpc__dg_get32(out.data_addr, swap);
      *status = rpc__dg_get32(out.data_addr + 4, swap);
    }
  }
  if (out.buff_addr) rpc__iovector_elt_release(&out);
  unsigned32 est;
  rpc_comm_end_call(&call, &est);
}
