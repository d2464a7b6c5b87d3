/* The conversation interface from both ends. A client answers a server's
 * who-are-you questions about its calls straight from the listener (the
 * client call table knows each activity's sequence). A server asks them
 * through the conversation client stubs (rpc/ndr/convstub.h), calling the
 * address a request came from to confirm a new activity's sequence before
 * it runs a call at most once. */
#include <string.h>

#include <vector>

#include "rpc/combind.h"
#include "rpc/comcall.h"
#include "rpc/comif.h"
#include "rpc/cominit.h"
#include "rpc/comnaf.h"
#include "rpc/dg/dgccall.h"
#include "rpc/dg/dglive.h"
#include "rpc/dg/dgscall.h"
#include "rpc/dg/dgpool.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcsts.h"

namespace {

constexpr unsigned32 kConvNoCall = 0x1c00000au;
constexpr unsigned32 kConvBootMismatch = 0x1c010009u;
constexpr unsigned32 kConvReqLen = 20;
/* who_are_you_auth: its operation number, the body without the input
 * bytes, the most output a response carries. */
constexpr unsigned32 kWayAuthOpnum = 3;
constexpr unsigned32 kWayAuthFixed = 32;
constexpr unsigned32 kWayAuthMaxOut = 1416;
constexpr unsigned32 kConvQueueMax = 100;
/* The debug switch that sends every conversation request through the
 * queue (level 50) and delays its thread (level 100 + seconds). */
constexpr unsigned32 kConvSwitch = 26;
/* who_are_you_auth when the call has no authentication module. */
constexpr unsigned32 rpc_s_no_auth_for_way = 0x16c9a010u;

void get_uuid(const unsigned8 *p, boolean32 swap, uuid_t *u) {
  u->time_low = rpc__dg_get32(p, swap);
  u->time_mid = rpc__dg_get16(p + 4, swap);
  u->time_hi_and_version = rpc__dg_get16(p + 6, swap);
  memcpy(&u->clock_seq_hi_and_reserved, p + 8, 8);
}

}  // namespace

rpc_dg_ccall_p_t rpc__dg_conv_find_call(const uuid_t *actid, unsigned32 boot, const rpc_addr_t *from,
                                        unsigned32 *status) {
  rpc_dg_ccall_p_t ccall = rpc__dg_ccallt_lookup(actid, 0xFFFF);
  if (ccall && ccall->c.addr && !rpc__dg_addr_same_host(ccall->c.addr, from)) {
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

namespace {

void put32(std::vector<unsigned8> *out, unsigned32 v) {
  const unsigned8 *p = reinterpret_cast<const unsigned8 *>(&v); /* the local representation is little-endian */
  out->insert(out->end(), p, p + 4);
}

void put_uuid(std::vector<unsigned8> *out, const uuid_t &u) {
  const unsigned8 *p = reinterpret_cast<const unsigned8 *>(&u);
  out->insert(out->end(), p, p + 16);
}

}  // namespace

/* ---- The manager routines (global mutex held) ---- */

unsigned32 rpc__dg_conv_who_are_you(const uuid_t *actid, unsigned32 boot, const rpc_addr_t *from, unsigned32 *seq) {
  unsigned32 st;
  rpc_dg_ccall_p_t ccall = rpc__dg_conv_find_call(actid, boot, from, &st);
  if (ccall) {
    *seq = ccall->c.xq.hdr.seq;
    rpc_dg_call_p_t c = &ccall->c;
    rpc__dg_call_release(&c);
  }
  return st;
}

unsigned32 rpc__dg_conv_who_are_you2(const uuid_t *actid, unsigned32 boot, const rpc_addr_t *from, unsigned32 *seq,
                                     uuid_t *cas_uuid) {
  unsigned32 st = rpc__dg_conv_who_are_you(actid, boot, from, seq);
  *cas_uuid = rpc_g_dg_my_cas_uuid; /* whatever the status */
  return st;
}

unsigned32 rpc__dg_conv_are_you_there(const uuid_t *actid, unsigned32 boot, const rpc_addr_t *from) {
  unsigned32 st;
  rpc_dg_ccall_p_t ccall = rpc__dg_conv_find_call(actid, boot, from, &st);
  if (ccall) {
    rpc_dg_call_p_t c = &ccall->c;
    rpc__dg_call_release(&c);
  }
  return st;
}

unsigned32 rpc__dg_conv_who_are_you_auth(const uuid_t *actid, unsigned32 boot, const rpc_addr_t *from,
                                         unsigned8 *in, unsigned32 in_len, unsigned32 out_max, unsigned32 *seq,
                                         unsigned8 *out, unsigned32 *out_len) {
  unsigned32 st;
  *out_len = 0;
  rpc_dg_ccall_p_t ccall = rpc__dg_conv_find_call(actid, boot, from, &st);
  if (!ccall) return st;
  rpc_dg_call_p_t c = &ccall->c;
  *seq = c->xq.hdr.seq;
  if (!c->key_info || !c->auth_epv || !c->auth_epv->way_response) {
    rpc__dg_call_release(&c);
    return rpc_s_no_auth_for_way;
  }
  /* The module may take long: neither lock is held meanwhile. */
  rpc_dg_auth_epv_p_t epv = c->auth_epv;
  rpc_key_info_p_t key = c->key_info;
  rpc__key_info_reference(key);
  RPC_DG_CALL_UNLOCK(c);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  epv->way_response(key, in, in_len, out_max, out, out_len, &st);
  if (*out_len > out_max) *out_len = out_max;
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  RPC_DG_CALL_LOCK(c);
  rpc__key_info_release(&key);
  rpc__dg_call_release(&c);
  return st;
}

namespace {

/* ---- The server stubs: each writes the response body into out; false
 * when the request gets no response ---- */

typedef bool (*ConvStub)(rpc_dg_recvq_elt_p_t rqe, const uuid_t *actid, unsigned32 boot,
                         std::vector<unsigned8> *out);

bool conv_stub_who_are_you(rpc_dg_recvq_elt_p_t rqe, const uuid_t *actid, unsigned32 boot,
                           std::vector<unsigned8> *out) {
  unsigned32 seq = 0;
  unsigned32 st = rpc__dg_conv_who_are_you(actid, boot, &rqe->from.a, &seq);
  put32(out, seq);
  put32(out, st);
  return true;
}

bool conv_stub_who_are_you2(rpc_dg_recvq_elt_p_t rqe, const uuid_t *actid, unsigned32 boot,
                            std::vector<unsigned8> *out) {
  unsigned32 seq = 0;
  uuid_t cas_uuid;
  unsigned32 st = rpc__dg_conv_who_are_you2(actid, boot, &rqe->from.a, &seq, &cas_uuid);
  put32(out, seq);
  put_uuid(out, cas_uuid);
  put32(out, st);
  return true;
}

bool conv_stub_are_you_there(rpc_dg_recvq_elt_p_t rqe, const uuid_t *actid, unsigned32 boot,
                             std::vector<unsigned8> *out) {
  put32(out, rpc__dg_conv_are_you_there(actid, boot, &rqe->from.a));
  return true;
}

bool conv_stub_who_are_you_auth(rpc_dg_recvq_elt_p_t rqe, const uuid_t *actid, unsigned32 boot,
                                std::vector<unsigned8> *out) {
  rpc_dg_pkt_hdr_p_t hdrp = rqe->hdrp;
  boolean32 swap = RPC_DG_HDR_INQ_DREP_INT(hdrp) != RPC_C_DG_LOCAL_DREP_INT;
  unsigned8 *body = RPC_DG_RQE_BODY(rqe);
  unsigned32 in_len = rpc__dg_get32(body + 20, swap);
  if (hdrp->len < kWayAuthFixed || static_cast<signed32>(in_len) < 0 ||
      static_cast<uint64_t>(in_len) + kWayAuthFixed != hdrp->len) {
    /* A request whose sizes do not add up gets no response (echoing it
     * would answer a forged length with the bytes after it). */
    RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                   ("(conv_stub_who_are_you_auth) Bad size of input args in WAY_AUTH request; in_len = %d, "
                    "rqst_hdrp->len=%d\n",
                    static_cast<int>(in_len), static_cast<int>(hdrp->len)));
    return false;
  }
  unsigned32 out_max = rpc__dg_get32(body + 28 + in_len, swap);
  if (out_max > kWayAuthMaxOut) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 2, ("(conv_stub_who_are_you_auth) Output size truncated to %d\n",
                                           static_cast<int>(kWayAuthMaxOut)));
    out_max = kWayAuthMaxOut;
  }
  std::vector<unsigned8> auth_out(out_max);
  unsigned32 seq = 0, out_len = 0;
  unsigned32 st = rpc__dg_conv_who_are_you_auth(actid, boot, &rqe->from.a, body + 24, in_len, out_max, &seq,
                                                auth_out.data(), &out_len);
  unsigned32 padded = (out_len + 3) & ~3u;
  if (padded > out_max) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 2, ("(conv_stub_who_are_you_auth) Output too long -- %d truncated to %d\n",
                                           static_cast<int>(padded), static_cast<int>(out_max)));
    out_len = out_max & ~3u;
    padded = out_len;
  }
  put32(out, seq);
  put_uuid(out, rpc_g_dg_my_cas_uuid);
  put32(out, out_max);
  put32(out, 0);
  put32(out, out_len);
  out->insert(out->end(), auth_out.begin(), auth_out.begin() + out_len);
  out->resize(out->size() + (padded - out_len), 0);
  put32(out, out_len);
  put32(out, st);
  return true;
}

const ConvStub kConvStubs[] = {conv_stub_who_are_you, conv_stub_who_are_you2, conv_stub_are_you_there,
                               conv_stub_who_are_you_auth};

/* Answers a conversation request (global mutex held); the caller frees
 * the packet. */
void handle_conv_int(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe) {
  rpc_dg_pkt_hdr_p_t hdrp = rqe->hdrp;
  unsigned32 opnum = hdrp->opnum;
  if (hdrp->if_vers != 3 || opnum >= sizeof kConvStubs / sizeof kConvStubs[0] || hdrp->len < kConvReqLen) {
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
  std::vector<unsigned8> body;
  if (!kConvStubs[opnum](rqe, &actid, boot, &body)) return;
  rpc_dg_pkt_hdr_t resp = *hdrp;
  resp.rpc_vers = RPC_C_DG_PROTO_VERS;
  resp.ptype = RPC_C_DG_PT_RESPONSE;
  resp.flags = 0;
  resp.drep[0] = 0x10;
  resp.drep[1] = 0;
  resp.drep[2] = 0;
  resp.len = static_cast<unsigned16>(body.size());
  rpc_socket_iovec_t iov[2] = {{reinterpret_cast<unsigned8 *>(&resp), RPC_C_DG_PKT_HDR_SIZE},
                               {body.data(), static_cast<unsigned32>(body.size())}};
  boolean32 sent;
  rpc__dg_xmit_pkt(sp->sock, &rqe->from.a, iov, 2, &sent);
}

/* ---- The conversation queue: requests that may take long are answered
 * by one thread of their own, in arrival order ---- */

struct ConvQueue {
  dce_pthread_mutex_t mutex = nullptr;
  dce_pthread_cond_t cond = nullptr;
  rpc_dg_recvq_elt_p_t head = nullptr;
  rpc_dg_recvq_elt_p_t tail = nullptr;
  unsigned32 count = 0;
  bool thread_running = false;
};

ConvQueue &convq() {
  static ConvQueue state;
  return state;
}

/* Are requests of this kind answered through the queue? */
bool queued_kind(rpc_dg_pkt_hdr_p_t hdrp) {
  return hdrp->opnum == kWayAuthOpnum || RPC_DBG(kConvSwitch, 50);
}

/* Queue mutex held. */
bool convq_has_act(const uuid_t *actid) {
  for (rpc_dg_recvq_elt_p_t e = convq().head; e; e = e->next)
    if (memcmp(&e->hdrp->actuid, actid, sizeof *actid) == 0) return true;
  return false;
}

dce_pthread_addr_t convq_loop(dce_pthread_addr_t) {
  ConvQueue &q = convq();
  for (;;) {
    RPC_MUTEX_LOCK(q.mutex);
    while (!q.head) RPC_COND_WAIT(q.cond, q.mutex);
    /* The head stays queued while it is answered: duplicates are dropped
     * and pings for it answered with working meanwhile. */
    rpc_dg_recvq_elt_p_t rqe = q.head;
    RPC_MUTEX_UNLOCK(q.mutex);
    unsigned8 level = rpc__dbg_level(kConvSwitch);
    if (level >= 100) {
      dce_timespec_t delay = {static_cast<unsigned32>(level - 100), 0};
      dce_pthread_delay_np(&delay);
    }
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    handle_conv_int(rqe->sock_ref, rqe);
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    RPC_MUTEX_LOCK(q.mutex);
    q.head = rqe->next;
    if (!q.head) q.tail = nullptr;
    q.count--;
    RPC_MUTEX_UNLOCK(q.mutex);
    rpc__dg_network_sock_release(&rqe->sock_ref);
    rpc__dg_pkt_free_rqe(rqe, nullptr);
  }
}

/* Queues the request; false when it was dropped (a duplicate, or the
 * queue is full). */
bool convq_add(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe) {
  ConvQueue &q = convq();
  RPC_MUTEX_LOCK(q.mutex);
  if (!q.thread_running) {
    dce_pthread_t thread;
    if (dce_pthread_create(&thread, rpc_g_default_pthread_attr, convq_loop, nullptr) == 0) {
      dce_pthread_detach(&thread);
      q.thread_running = true;
    }
  }
  const char *dropped = nullptr;
  if (!q.thread_running)
    dropped = "no thread";
  else if (convq_has_act(&rqe->hdrp->actuid))
    dropped = "duplicate";
  else if (q.count >= kConvQueueMax)
    dropped = "overflow";
  if (dropped) {
    RPC_MUTEX_UNLOCK(q.mutex);
    RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                   ("(rpc__dg_handle_conv) %s [%s]\n", dropped, rpc__dg_act_seq_string(rqe->hdrp)));
    return false;
  }
  rpc__dg_network_sock_reference(sp);
  rqe->sock_ref = sp;
  rqe->next = nullptr;
  if (q.tail)
    q.tail->next = rqe;
  else
    q.head = rqe;
  q.tail = rqe;
  if (q.count++ == 0) RPC_COND_SIGNAL(q.cond);
  RPC_MUTEX_UNLOCK(q.mutex);
  return true;
}

}  // namespace

void convq_init(void) {
  ConvQueue &q = convq();
  if (!q.mutex) {
    RPC_MUTEX_INIT(q.mutex);
    RPC_COND_INIT(q.cond);
  }
  q.head = q.tail = nullptr;
  q.count = 0;
  q.thread_running = false;
}

unsigned32 rpc__dg_convq_count(void) {
  RPC_MUTEX_LOCK(convq().mutex);
  unsigned32 n = convq().count;
  RPC_MUTEX_UNLOCK(convq().mutex);
  return n;
}

boolean32 rpc__dg_handle_conv(rpc_dg_sock_pool_elt_p_t sp, rpc_dg_recvq_elt_p_t rqe) {
  rpc_dg_pkt_hdr_p_t hdrp = rqe->hdrp;
  switch (RPC_DG_HDR_INQ_PTYPE(hdrp)) {
    case RPC_C_DG_PT_REQUEST:
      if (!queued_kind(hdrp)) {
        handle_conv_int(sp, rqe);
        return true;
      }
      return !convq_add(sp, rqe);
    case RPC_C_DG_PT_PING: {
      bool working = false;
      if (queued_kind(hdrp)) {
        RPC_MUTEX_LOCK(convq().mutex);
        working = convq_has_act(&hdrp->actuid);
        RPC_MUTEX_UNLOCK(convq().mutex);
      }
      rpc__dg_xmit_hdr_only_pkt(sp->sock, &rqe->from.a, hdrp, working ? RPC_C_DG_PT_WORKING : RPC_C_DG_PT_NOCALL);
      return true;
    }
    default:
      RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                     ("(rpc__dg_handle_conv) Dropped %s [%s]\n", rpc__dg_pkt_name(RPC_DG_HDR_INQ_PTYPE(hdrp)),
                      rpc__dg_act_seq_string(hdrp)));
      return true;
  }
}

boolean32 rpc__dg_handle_convc(rpc_dg_recvq_elt_p_t rqe) {
  rpc_dg_pkt_hdr_p_t hdrp = rqe->hdrp;
  if (hdrp->if_vers != 1 || hdrp->opnum != 0 || hdrp->len < 16) {
    RPC_DBG_PRINTF(rpc_es_dbg_general, 2,
                   ("(rpc__dg_handle_convc) Curious convc request; if_vers=%u, opnum=%u, len=%u\n",
                    static_cast<unsigned>(hdrp->if_vers), static_cast<unsigned>(hdrp->opnum),
                    static_cast<unsigned>(hdrp->len)));
    return true;
  }
  uuid_t cas_uuid;
  get_uuid(RPC_DG_RQE_BODY(rqe), RPC_DG_HDR_INQ_DREP_INT(hdrp) != RPC_C_DG_LOCAL_DREP_INT, &cas_uuid);
  rpc__dg_client_alive(&cas_uuid, &rqe->from.a);
  return true;
}
