/* Datagram packets: checking one received datagram, the header swap, the
 * forwarding prefix, the body readers, names, hashes and the statistics
 * record. The codec only reads and rewrites bytes in memory: receiving,
 * sending and asking which addresses are this host's belong to the socket
 * module (dgsock.cpp), which hands the host test in, so the whole codec
 * runs under a fuzzer without a socket. */
#include "rpc/dg/dgpkt.h"

#include <netinet/in.h>
#include <stdio.h>
#include <string.h>

#include "rpc/rpcdbg.h"

rpc_dg_stats_t rpc_g_dg_stats;

namespace {

const char *const kPktNames[RPC_C_DG_PT_COUNT] = {"request", "ping",   "response", "fault", "working", "nocall",
                                                  "reject",  "ack",    "quit",     "fack",  "quack"};

static_assert(sizeof(rpc_dg_pkt_hdr_t) == RPC_C_DG_PKT_HDR_SIZE, "the header is 80 bytes");
static_assert(offsetof(rpc_dg_pkt_hdr_t, object) == 8 && offsetof(rpc_dg_pkt_hdr_t, if_id) == 24 &&
                  offsetof(rpc_dg_pkt_hdr_t, actuid) == 40 && offsetof(rpc_dg_pkt_hdr_t, server_boot) == 56 &&
                  offsetof(rpc_dg_pkt_hdr_t, seq) == 64 && offsetof(rpc_dg_pkt_hdr_t, len) == 74 &&
                  offsetof(rpc_dg_pkt_hdr_t, auth_proto) == 78,
              "header offsets are the wire's");
static_assert(offsetof(rpc_dg_fackpkt_body_t, selack) == RPC_C_DG_FACK_BODY_FIXED, "fack body layout");
static_assert(offsetof(rpc_dg_addr_t, more) == sizeof(rpc_addr_t), "a received address is contiguous");

unsigned16 swab16(unsigned16 v) {
  return static_cast<unsigned16>((v >> 8) | (v << 8));
}
unsigned32 swab32(unsigned32 v) {
  return __builtin_bswap32(v);
}

void swap_uuid(uuid_t *dst, const uuid_t *src) {
  dst->time_low = swab32(src->time_low);
  dst->time_mid = swab16(src->time_mid);
  dst->time_hi_and_version = swab16(src->time_hi_and_version);
  dst->clock_seq_hi_and_reserved = src->clock_seq_hi_and_reserved;
  dst->clock_seq_low = src->clock_seq_low;
  memcpy(dst->node, src->node, sizeof dst->node);
}

/* Takes the forwarding prefix off a forwarded client-to-server packet:
 * the first sender becomes the element's sender. False when the packet
 * cannot hold a sound prefix. */
bool consume_fwd_prefix(rpc_dg_recvq_elt_p_t rqe) {
  if (rqe->pkt_len < RPC_C_DG_PKT_HDR_SIZE + RPC_C_DG_FWD_PREFIX_SIZE) return false;
  unsigned8 *body = RPC_DG_RQE_BODY(rqe);
  /* The prefix is written in the forwarder's (this host's) byte order. */
  if (!rpc__dg_fwd_prefix_sound(body)) return false;
  unsigned32 addr_len = rpc__dg_get32(body, false);
  memset(&rqe->from.a.sa, 0, RPC_C_DG_ADDR_MAX);
  memcpy(&rqe->from.a.sa, body + 4, addr_len);
  rqe->from.a.len = addr_len;
  rpc_dg_pkt_hdr_p_t wire = reinterpret_cast<rpc_dg_pkt_hdr_p_t>(rqe->pkt);
  memcpy(wire->drep, body + 20, 3);
  if (rqe->hdrp != wire) memcpy(rqe->hdrp->drep, body + 20, 3);
  unsigned32 rest = rqe->pkt_len - RPC_C_DG_PKT_HDR_SIZE - RPC_C_DG_FWD_PREFIX_SIZE;
  memmove(body, body + RPC_C_DG_FWD_PREFIX_SIZE, rest);
  rqe->pkt_len = static_cast<unsigned16>(rqe->pkt_len - RPC_C_DG_FWD_PREFIX_SIZE);
  wire->flags &= static_cast<unsigned8>(~RPC_C_DG_PF_FORWARDED);
  rqe->hdrp->flags &= static_cast<unsigned8>(~RPC_C_DG_PF_FORWARDED);
  return true;
}

}  // namespace

unsigned16 rpc__dg_get16(const unsigned8 *p, boolean32 swap) {
  unsigned16 v;
  memcpy(&v, p, sizeof v);
  return swap ? swab16(v) : v;
}

unsigned32 rpc__dg_get32(const unsigned8 *p, boolean32 swap) {
  unsigned32 v;
  memcpy(&v, p, sizeof v);
  return swap ? swab32(v) : v;
}

boolean32 rpc__dg_addr_answerable(const rpc_addr_t *addr) {
  if (addr->sa.family != AF_INET) return true;
  if (addr->len < sizeof(struct sockaddr_in)) return false;
  struct sockaddr_in sin;
  memcpy(&sin, &addr->sa, sizeof sin);
  unsigned8 ip[4]; /* in network order: the first is the highest */
  memcpy(ip, &sin.sin_addr, sizeof ip);
  /* Port 0 is no port, and no host has an address of "this network"
   * (0.0.0.0/8, and a send to 0.0.0.0 reaches this host itself), of a
   * multicast group or the local broadcast: the system refuses such
   * sources from any network, so only a program on this host, sending
   * through a raw socket, can claim one. */
  const bool broadcast = ip[0] == 0xFF && ip[1] == 0xFF && ip[2] == 0xFF && ip[3] == 0xFF;
  return sin.sin_port != 0 && ip[0] != 0 && (ip[0] >> 4) != 0xE && !broadcast;
}

boolean32 rpc__dg_fwd_prefix_sound(const unsigned8 *prefix) {
  unsigned32 addr_len = rpc__dg_get32(prefix, false);
  if (addr_len < sizeof(struct sockaddr_in) || addr_len > RPC_C_DG_FWD_ADDR_MAX) return false;
  rpc_addr_t client{};
  memcpy(&client.sa, prefix + 4, sizeof(struct sockaddr_in));
  client.len = addr_len;
  return client.sa.family == AF_INET && rpc__dg_addr_answerable(&client);
}

void rpc__dg_pkt_swap_hdr(rpc_dg_recvq_elt_p_t rqe) {
  const rpc_dg_pkt_hdr_t *s = reinterpret_cast<const rpc_dg_pkt_hdr_t *>(rqe->pkt);
  rpc_dg_pkt_hdr_t *d = &rqe->hdr;
  memcpy(d, s, 8);
  swap_uuid(&d->object, &s->object);
  swap_uuid(&d->if_id, &s->if_id);
  swap_uuid(&d->actuid, &s->actuid);
  d->server_boot = swab32(s->server_boot);
  d->if_vers = swab32(s->if_vers);
  d->seq = swab32(s->seq);
  d->opnum = swab16(s->opnum);
  d->ihint = swab16(s->ihint);
  d->ahint = swab16(s->ahint);
  d->len = swab16(s->len);
  d->fragnum = swab16(s->fragnum);
  d->auth_proto = s->auth_proto;
  d->serial_lo = s->serial_lo;
  rqe->hdrp = d;
}

boolean32 rpc__dg_pkt_check(rpc_dg_recvq_elt_p_t rqe, rpc_dg_is_local_addr_fn_t is_local) {
  if (rqe->from.a.len == 0 || rqe->from.a.len > RPC_C_DG_ADDR_MAX) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(recv_pkt) Bad 'from' info\n"));
    return false;
  }
  /* Nothing of the header is read from a datagram that cannot hold one. */
  if (rqe->pkt_len < RPC_C_DG_PKT_HDR_SIZE) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                   ("(recv_pkt) Inconsistent lengths:  recvfrom len = %u, len from hdr (+ hdr size) = %u\n",
                    (unsigned)rqe->pkt_len, (unsigned)RPC_C_DG_PKT_HDR_SIZE));
    return false;
  }
  rpc_dg_pkt_hdr_p_t wire = reinterpret_cast<rpc_dg_pkt_hdr_p_t>(rqe->pkt);
  if ((wire->rpc_vers & 0x0F) != RPC_C_DG_PROTO_VERS) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(recv_pkt) Bad RPC version (%u)\n", (unsigned)(signed8)wire->rpc_vers));
    return false;
  }
  if (RPC_DG_HDR_INQ_DREP_INT(wire) != RPC_C_DG_LOCAL_DREP_INT) {
    rpc__dg_pkt_swap_hdr(rqe);
  } else if (wire->server_boot == 0) {
    rqe->hdr = *wire;
    rqe->hdrp = &rqe->hdr;
  } else {
    rqe->hdrp = wire;
  }
  rpc_dg_pkt_hdr_p_t hdrp = rqe->hdrp;
  unsigned ptype = RPC_DG_HDR_INQ_PTYPE(hdrp);
  if (ptype > RPC_C_DG_PT_MAX_TYPE) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(recv_pkt) Bad pkt type (%d)\n", (int)ptype));
    return false;
  }
  RPC_DG_STATS_INCR(pkts_rcvd);
  RPC_DG_STATS_INCR(pstats[ptype].rcvd);
  RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                 ("(recv_pkt) pkt if_id: %s opnum: %d\n", rpc__uuid_string(&hdrp->if_id), (int)hdrp->opnum));
  /* Either forwarding flag makes a packet relayed: a first half that
   * claims only the second flag is held to the same rules. */
  if ((hdrp->flags & RPC_C_DG_PF_FORWARDED) || (hdrp->flags2 & RPC_C_DG_PF2_FORWARDED_2)) {
    if ((1u << ptype) & RPC_C_DG_PT_MASK_SERVER_TO_CLIENT) {
      hdrp->flags &= static_cast<unsigned8>(~RPC_C_DG_PF_FORWARDED);
      hdrp->flags2 &= static_cast<unsigned8>(~RPC_C_DG_PF2_FORWARDED_2);
    } else {
      if (!is_local(&rqe->from)) {
        RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(recv_pkt) Bad 'from' info\n"));
        return false;
      }
      if (rqe->pkt_len < RPC_C_DG_PKT_HDR_SIZE + RPC_C_DG_FWD_PREFIX_SIZE) return false;
      if (!(hdrp->flags2 & RPC_C_DG_PF2_FORWARDED_2) && !consume_fwd_prefix(rqe)) return false;
      if ((hdrp->flags2 & RPC_C_DG_PF2_FORWARDED_2) && !rpc__dg_fwd_prefix_sound(RPC_DG_RQE_BODY(rqe))) return false;
    }
  }
  /* A packet whose sender no answer can reach is dropped before it makes
   * a call or draws an answer: no peer of this protocol sends from such
   * an address, and every answer's failed send would cost the socket. */
  if (!rpc__dg_addr_answerable(&rqe->from.a)) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1, ("(recv_pkt) Sender cannot be answered\n"));
    return false;
  }
  if (rqe->pkt_len < static_cast<unsigned32>(hdrp->len) + RPC_C_DG_PKT_HDR_SIZE) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 1,
                   ("(recv_pkt) Inconsistent lengths:  recvfrom len = %u, len from hdr (+ hdr size) = %u\n",
                    (unsigned)rqe->pkt_len, (unsigned)hdrp->len + RPC_C_DG_PKT_HDR_SIZE));
    return false;
  }
  return true;
}

const char *rpc__dg_pkt_name(unsigned32 ptype) {
  return ptype <= RPC_C_DG_PT_MAX_TYPE ? kPktNames[ptype] : "BOGUS PACKET TYPE";
}

const char *rpc__dg_act_seq_string(const rpc_dg_pkt_hdr_t *hdrp) {
  static thread_local char buffer[64];
  snprintf(buffer, sizeof buffer, "%s, %lu.%u", rpc__uuid_string(&hdrp->actuid), (unsigned long)hdrp->seq,
           (unsigned)hdrp->fragnum);
  return buffer;
}

unsigned16 rpc__dg_uuid_hash(const uuid_t *uuid) {
  unsigned32 words[4];
  memcpy(words, uuid, sizeof words);
  unsigned32 h = words[0] ^ words[1] ^ words[2] ^ words[3];
  return static_cast<unsigned16>((h >> 16) ^ h);
}

boolean32 rpc__dg_read_error_body(const rpc_dg_recvq_elt_t *rqe, unsigned32 *status) {
  if (rqe->hdrp->len < RPC_C_DG_ERROR_BODY_SIZE) return false;
  *status = rpc__dg_get32(RPC_DG_RQE_BODY(rqe), RPC_DG_HDR_INQ_DREP_INT(rqe->hdrp) != RPC_C_DG_LOCAL_DREP_INT);
  return true;
}

boolean32 rpc__dg_read_quit_body(const rpc_dg_recvq_elt_t *rqe, rpc_dg_quitpkt_body_t *body) {
  if (rqe->hdrp->len < RPC_C_DG_QUIT_BODY_SIZE) return false;
  boolean32 swap = RPC_DG_HDR_INQ_DREP_INT(rqe->hdrp) != RPC_C_DG_LOCAL_DREP_INT;
  body->vers = rpc__dg_get32(RPC_DG_RQE_BODY(rqe), swap);
  body->cancel_id = rpc__dg_get32(RPC_DG_RQE_BODY(rqe) + 4, swap);
  return body->vers == 0;
}

boolean32 rpc__dg_read_quack_body(const rpc_dg_recvq_elt_t *rqe, rpc_dg_quackpkt_body_t *body) {
  if (rqe->hdrp->len < RPC_C_DG_QUACK_BODY_SIZE) return false;
  boolean32 swap = RPC_DG_HDR_INQ_DREP_INT(rqe->hdrp) != RPC_C_DG_LOCAL_DREP_INT;
  body->vers = rpc__dg_get32(RPC_DG_RQE_BODY(rqe), swap);
  body->cancel_id = rpc__dg_get32(RPC_DG_RQE_BODY(rqe) + 4, swap);
  body->server_is_accepting = RPC_DG_RQE_BODY(rqe)[8];
  return body->vers == 0;
}
