// Arbitrary datagrams through the datagram packet codec's checks (fed
// straight from memory, as the codec makes no system call), and what it
// accepts into a call engine: data packets into a
// server call's receive queue, facks and nocalls (with their masks) into a
// client call holding eight sent fragments, quit, quack and error bodies
// through their readers. Forwarded packets come from this host, so their
// prefixes are taken apart too. Whatever arrives, the engine's counts stay
// consistent with its queues.
// Seeds: fuzz/corpus/dgpkt
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "rpc/dce_pthread.h"
#include "rpc/dce_time.h"
#include "rpc/dg/dgcall.h"
#include "rpc/dg/dgpkt.h"
#include "rpc/dg/dgpool.h"
#include "rpc/rpcclock.h"

namespace {

struct Rig {
  rpc_dg_sock_pool_elt_t to{};
  struct sockaddr_in to_addr{};
  rpc_dg_call_t client{}, server{};
};
Rig rig;

int loop_socket(struct sockaddr_in *bound) {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  struct sockaddr_in sin{};
  sin.sin_family = AF_INET;
  sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<struct sockaddr *>(&sin), sizeof sin);
  socklen_t len = sizeof sin;
  getsockname(fd, reinterpret_cast<struct sockaddr *>(&sin), &len);
  if (bound) *bound = sin;
  return fd;
}

void init_call(rpc_dg_call_p_t call, bool server) {
  memset(call, 0, sizeof *call);
  rpc__dg_call_init(call);
  call->refcnt = 1;
  if (server) call->c.flags |= RPC_C_CALL_IS_SERVER;
  call->has_pkt_reservation = 1;
  call->rq.window_size = 8;
  call->com_timeout_knob = RPC_C_DG_INFINITE_COM_TIMEOUT;
  call->xq.hdr.ptype = server ? RPC_C_DG_PT_RESPONSE : RPC_C_DG_PT_REQUEST;
  /* No address: facks the engine would send go nowhere. */
}

/* The client call holds eight fragments, all sent once. */
void load_client() {
  rpc_dg_call_p_t c = &rig.client;
  rpc__dg_xmitq_free(&c->xq, c);
  rpc__dg_xmitq_reinit(&c->xq);
  c->xq.max_blast_size = 4;
  c->xq.snd_frag_size = RPC_C_DG_INITIAL_MAX_PKT_SIZE;
  for (unsigned i = 0; i < 8; i++) {
    unsigned32 st;
    c->xq.part_xqe = rpc__dg_pkt_alloc_xqe(c, &st);
    if (!c->xq.part_xqe) std::abort();
    c->xq.part_xqe->body_len = 16;
    rpc__dg_xmitq_append_pp(c);
  }
  unsigned16 serial = 0;
  for (rpc_dg_xmitq_elt_p_t e = c->xq.head; e; e = e->next) {
    e->serial_num = serial++;
    e->in_cwindow = 1;
  }
  c->xq.next_serial_num = serial;
  c->xq.first_unsent = nullptr;
  c->xq.cwindow_size = 8;
  c->xq.freqs_out = 2;
}

void check_queues() {
  unsigned n = 0, in_window = 0;
  for (rpc_dg_xmitq_elt_p_t e = rig.client.xq.head; e; e = e->next) {
    n++;
    if (e->in_cwindow) in_window++;
    if (!e->next && rig.client.xq.tail != e) std::abort();
  }
  if (n > 8 || rig.client.xq.cwindow_size != in_window) std::abort();
  if (!rig.client.xq.head && rig.client.xq.tail) std::abort();
  unsigned q = 0;
  for (rpc_dg_recvq_elt_p_t e = rig.server.rq.head; e; e = e->next) q++;
  if (q != rig.server.rq.queue_len || rig.server.rq.queue_len > RPC_C_DG_MAX_RECVQ_LEN) std::abort();
}

/* Every datagram comes from the loopback sender, one of this host's
 * addresses: relayed packets are taken apart as a forwarder's would be. */
boolean32 from_this_host(const rpc_dg_addr_t *) {
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  dce_pthread_init();
  dce_time_use_fake(1700000000u, 0);
  rpc__clock_update();
  rpc__dg_pkt_pool_init();
  rig.to.sock = loop_socket(&rig.to_addr);
  rig.to.pseq_id = RPC_C_PROTSEQ_ID_NCADG_IP_UDP;
  rig.to.refcnt = 100;
  init_call(&rig.client, false);
  init_call(&rig.server, true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  /* The receiver drops a datagram longer than its buffer unread. */
  if (size > RPC_C_DG_MAX_PKT_SIZE) return 0;
  load_client();
  rpc__dg_recvq_free(&rig.server.rq);
  rpc__dg_recvq_init(&rig.server.rq);
  rig.server.rq.window_size = 8;
  rpc_dg_recvq_elt_p_t rqe = rpc__dg_pkt_alloc_rqe();
  if (!rqe) std::abort();
  if (size) memcpy(rqe->pkt, data, size);
  rqe->pkt_len = static_cast<unsigned16>(size);
  rqe->from.a.rpc_protseq_id = RPC_C_PROTSEQ_ID_NCADG_IP_UDP;
  rqe->from.a.len = sizeof rig.to_addr;
  memcpy(&rqe->from.a.sa, &rig.to_addr, sizeof rig.to_addr);
  bool keep = false;
  if (rpc__dg_pkt_check(rqe, from_this_host)) {
    if (rqe->pkt_len < RPC_C_DG_PKT_HDR_SIZE + rqe->hdrp->len) std::abort();
    unsigned ptype = RPC_DG_HDR_INQ_PTYPE(rqe->hdrp);
    switch (ptype) {
      case RPC_C_DG_PT_REQUEST:
      case RPC_C_DG_PT_RESPONSE: {
        boolean32 wake;
        keep = rpc__dg_call_recvq_insert(&rig.server, rqe, &wake);
        /* A second, later fragment of the same packet exercises ordering. */
        rpc_dg_recvq_elt_p_t twin = rpc__dg_pkt_alloc_rqe();
        if (twin) {
          memcpy(twin->pkt, rqe->pkt, rqe->pkt_len);
          twin->pkt_len = rqe->pkt_len;
          twin->hdr = *rqe->hdrp;
          twin->hdrp = &twin->hdr;
          twin->hdr.fragnum = static_cast<unsigned16>(twin->hdr.fragnum + 2);
          if (!rpc__dg_call_recvq_insert(&rig.server, twin, &wake)) rpc__dg_pkt_free_rqe(twin, nullptr);
        }
        break;
      }
      case RPC_C_DG_PT_FACK:
      case RPC_C_DG_PT_NOCALL: {
        boolean32 sent_any;
        rpc__dg_do_fack_call(&rig.to, rqe, &rig.client, &sent_any);
        break;
      }
      default: {
        rpc_dg_quitpkt_body_t quit;
        rpc_dg_quackpkt_body_t quack;
        unsigned32 st;
        rpc__dg_read_quit_body(rqe, &quit);
        rpc__dg_read_quack_body(rqe, &quack);
        rpc__dg_read_error_body(rqe, &st);
        break;
      }
    }
    rpc__dg_act_seq_string(rqe->hdrp);
  }
  if (!keep) rpc__dg_pkt_free_rqe(rqe, nullptr);
  check_queues();
  /* Nothing stays queued between inputs. */
  rpc__dg_recvq_free(&rig.server.rq);
  rpc__dg_xmitq_free(&rig.client.xq, &rig.client);
  if (rpc_g_dg_pkt_pool.active_rqes != 0 || rpc_g_dg_pkt_pool.active_xqes != 0) std::abort();
  return 0;
}
