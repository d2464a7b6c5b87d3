// The datagram call engine moving 1 MB each way between a client call and
// a server call over loopback UDP: the client's stub sends 1 MB as one
// request, the server's stub receives it and answers with 1 MB. A
// dispatcher thread stands in for the listener (it reads each socket with
// the packet receiver and hands data to the receive queues and facks to
// the fack processing) and runs the calls' retransmission steps. Bytes per
// second count both directions; "pkts_per_MB" is the datagrams of all
// kinds on the wire per megabyte moved.
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "rpc/dce_pthread.h"
#include "rpc/dg/dgcall.h"
#include "rpc/dg/dgpool.h"
#include "rpc/rpcclock.h"

namespace {

const size_t kBytes = 1 << 20;

struct Side {
  rpc_dg_sock_pool_elt_t sock{};
  rpc_addr_t addr{};
  rpc_dg_call_t call{};
};

void open_side(Side *s) {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  int size = 1 << 20;
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  struct sockaddr_in sin{};
  sin.sin_family = AF_INET;
  sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<struct sockaddr *>(&sin), sizeof sin);
  socklen_t len = sizeof sin;
  getsockname(fd, reinterpret_cast<struct sockaddr *>(&sin), &len);
  s->sock.sock = fd;
  s->sock.pseq_id = RPC_C_PROTSEQ_ID_NCADG_IP_UDP;
  s->sock.refcnt = 100;
  s->addr.rpc_protseq_id = RPC_C_PROTSEQ_ID_NCADG_IP_UDP;
  s->addr.len = sizeof sin;
  memcpy(&s->addr.sa, &sin, sizeof sin);
}

void setup_call(Side *s, Side *peer, bool server, unsigned32 seq) {
  rpc_dg_call_p_t c = &s->call;
  memset(c, 0, sizeof *c);
  rpc__dg_call_init(c);
  c->refcnt = 1;
  if (server) c->c.flags |= RPC_C_CALL_IS_SERVER;
  c->sock_ref = &s->sock;
  c->addr = &peer->addr;
  c->has_pkt_reservation = 1;
  c->rq.window_size = RPC_C_DG_INITIAL_WINDOW_SIZE;
  c->com_timeout_knob = RPC_C_DG_INFINITE_COM_TIMEOUT;
  c->xq.hdr.ptype = server ? RPC_C_DG_PT_RESPONSE : RPC_C_DG_PT_REQUEST;
  c->xq.hdr.seq = seq;
  c->high_seq = seq;
}

void free_call(rpc_dg_call_p_t c) {
  RPC_DG_CALL_LOCK(c);
  c->addr = nullptr;
  c->sock_ref = nullptr;
  rpc__dg_call_free(c);
}

void send_all(rpc_dg_call_p_t c, const std::vector<uint8_t> &data) {
  RPC_DG_CALL_LOCK(c);
  rpc_iovector_t iov;
  iov.num_elt = 1;
  iov.elt[0] = {};
  iov.elt[0].data_addr = const_cast<uint8_t *>(data.data());
  iov.elt[0].data_len = static_cast<unsigned32>(data.size());
  unsigned32 st;
  rpc__dg_call_transmit_int(c, &iov, &st);
  rpc__dg_call_xmitq_push(c, &st);
  RPC_DG_CALL_UNLOCK(c);
}

size_t receive_all(rpc_dg_call_p_t c) {
  size_t n = 0;
  RPC_DG_CALL_LOCK(c);
  for (;;) {
    rpc_iovector_elt_t e;
    unsigned32 st;
    rpc__dg_call_receive_int(c, &e, &st);
    if (st != rpc_s_ok || !e.buff_addr) break;
    n += e.data_len;
    e.buff_dealloc(e.buff_addr);
  }
  RPC_DG_CALL_UNLOCK(c);
  return n;
}

/* The listener's part: one packet from the socket to its call. */
void dispatch(Side *s, bool to_server, unsigned long *pkts) {
  rpc_dg_recvq_elt_p_t rqe = rpc__dg_pkt_alloc_rqe();
  if (!rqe) return;
  bool keep = false;
  if (recv_pkt(&s->sock, rqe)) {
    (*pkts)++;
    rpc_dg_call_p_t c = &s->call;
    unsigned ptype = RPC_DG_HDR_INQ_PTYPE(rqe->hdrp);
    RPC_DG_CALL_LOCK(c);
    if (rqe->hdrp->seq == c->xq.hdr.seq) {
      if (ptype == (to_server ? RPC_C_DG_PT_REQUEST : RPC_C_DG_PT_RESPONSE)) {
        c->xq.awaiting_ack = 0;
        if (!to_server && c->xq.head) rpc__dg_xmitq_free(&c->xq, c);
        boolean32 wake;
        keep = rpc__dg_call_recvq_insert(c, rqe, &wake);
        if (wake) rpc__dg_call_signal(c);
      } else if (ptype == RPC_C_DG_PT_FACK || (ptype == RPC_C_DG_PT_NOCALL && rqe->hdrp->len)) {
        boolean32 sent_any;
        rpc__dg_do_fack_call(&s->sock, rqe, c, &sent_any);
      }
    }
    RPC_DG_CALL_UNLOCK(c);
  }
  if (!keep) rpc__dg_pkt_free_rqe(rqe, nullptr);
}

void BM_DgTransfer1MB(benchmark::State &state) {
  dce_pthread_init();
  rpc__clock_update();
  rpc__dg_pkt_pool_init();
  Side client, server;
  open_side(&client);
  open_side(&server);
  std::vector<uint8_t> data(kBytes, 0x5A);
  unsigned long pkts = 0, idle = 0;
  unsigned32 seq = 0;
  for (auto _ : state) {
    seq++;
    setup_call(&client, &server, false, seq);
    setup_call(&server, &client, true, seq);
    std::atomic<bool> done{false};
    std::thread net([&] {
      struct pollfd fds[2] = {{server.sock.sock, POLLIN, 0}, {client.sock.sock, POLLIN, 0}};
      while (!done.load()) {
        int n = poll(fds, 2, 10);
        rpc__clock_update();
        if (n > 0) {
          if (fds[0].revents & POLLIN) dispatch(&server, true, &pkts);
          if (fds[1].revents & POLLIN) dispatch(&client, false, &pkts);
          continue;
        }
        idle++;
        for (rpc_dg_call_p_t c : {&client.call, &server.call}) {
          RPC_DG_CALL_LOCK(c);
          rpc__dg_call_xmitq_timer(c);
          /* A receiver with a gap answers as to a ping. */
          if (c->rq.high_fragnum != 0xFFFF && !c->rq.all_pkts_recvd) rpc__dg_call_xmit_fack(c, nullptr, true);
          RPC_DG_CALL_UNLOCK(c);
        }
      }
    });
    std::thread srv([&] {
      size_t got = receive_all(&server.call);
      if (got != kBytes) state.SkipWithError("request cut short");
      send_all(&server.call, data);
      RPC_DG_CALL_LOCK(&server.call);
      rpc__dg_call_set_state(&server.call, rpc_e_dg_cs_final);
      RPC_DG_CALL_UNLOCK(&server.call);
    });
    send_all(&client.call, data);
    RPC_DG_CALL_LOCK(&client.call);
    rpc__dg_call_set_state(&client.call, rpc_e_dg_cs_recv);
    RPC_DG_CALL_UNLOCK(&client.call);
    size_t got = receive_all(&client.call);
    if (got != kBytes) state.SkipWithError("response cut short");
    srv.join();
    done = true;
    net.join();
    free_call(&client.call);
    free_call(&server.call);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * kBytes);
  state.counters["idle"] = static_cast<double>(idle) / static_cast<double>(state.iterations());
  state.counters["pkts_per_MB"] = static_cast<double>(pkts) / (2.0 * static_cast<double>(state.iterations()));
  close(client.sock.sock);
  close(server.sock.sock);
  rpc__dg_pkt_pool_teardown();
}
BENCHMARK(BM_DgTransfer1MB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
