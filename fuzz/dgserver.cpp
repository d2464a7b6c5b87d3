// Datagram sequences into a datagram server: each input is a run of
// datagrams, each from one of four senders (a loopback peer, the same peer
// at this host's own address, a remote host, the server's own socket) and
// after a chosen number of simulated seconds, taken through the packet
// checks and the listener's dispatch into a server with a registered
// interface served by two real call threads, under the fake clock. The
// interface echoes, answers in eight fragments, or calls its client back.
// After twelve simulated minutes of silence no packet buffer may still be
// held, no call may still wait on its client's answer to the question who
// it is, both call threads must take new calls at once, and the server's
// socket must still serve: nothing a peer sends may disable it (answers
// sent toward the remote host fail, as answers to a peer's chosen address
// may, and must not count against the socket).
//
// Input: records of a control byte (its low two bits the sender, the upper
// six the seconds that pass first), a 16-bit little-endian length and the
// datagram's bytes. A length with its top bit set sends the datagram from
// the sender's twin that no answer can reach: the loopback peer and this
// host's address at port 0, the remote sender's port at 0.0.0.0, the
// server's port at a multicast address.
// Seeds: fuzz/corpus/dgserver
#include <arpa/inet.h>
#include <dirent.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "rpc/comcall.h"
#include "rpc/comcthd.h"
#include "rpc/comif.h"
#include "rpc/cominit.h"
#include "rpc/dce_pthread.h"
#include "rpc/dce_time.h"
#include "rpc/dg/dgccall.h"
#include "rpc/dg/dgpkt.h"
#include "rpc/dg/dgpool.h"
#include "rpc/dg/dgquestion.h"
#include "rpc/dg/dgscall.h"
#include "rpc/dg/dgsock.h"
#include "rpc/rpcclock.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcsts.h"
#include "rpc/rpctimer.h"

namespace {

constexpr unsigned kCallThreads = 2;
constexpr unsigned kSilence = 12 * 60;
constexpr unsigned kStep = 4; /* simulated seconds per clock step in the silence */
constexpr uint32_t kProbeAct = 0xfeedf00d;

struct Rig {
  int server_fd = -1, peer_fd = -1;
  rpc_dg_sock_pool_elt_t sp{};
  rpc_dg_addr_t senders[4]{};
  rpc_dg_addr_t unanswerable[4]{};
  rpc_if_rep_t ifspec{};
  uint32_t probe_seq = 0;
};
Rig rig;

std::atomic<bool> g_probing{false};
std::atomic<int> g_probe_in{0};
std::atomic<int> g_probe_out{0};

void read_all(rpc_call_handle_t call, rpc_iovector_elt_t *elt, std::vector<uint8_t> *body, unsigned32 *status) {
  rpc_iovector_elt_t e = *elt;
  *status = rpc_s_ok;
  while (*status == rpc_s_ok && e.data_len > 0) {
    if (body) body->insert(body->end(), e.data_addr, e.data_addr + e.data_len);
    rpc__iovector_elt_release(&e);
    rpc_comm_receive(call, &e, status);
  }
  if (e.buff_addr) rpc__iovector_elt_release(&e);
}

void send_all(rpc_call_handle_t call, std::vector<uint8_t> &body, unsigned32 *status) {
  rpc_iovector_t iov{};
  iov.num_elt = 1;
  iov.elt[0].data_addr = body.data();
  iov.elt[0].data_len = static_cast<unsigned32>(body.size());
  rpc_comm_transmit(call, &iov, status);
}

void stub_echo(rpc_binding_handle_t, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
               rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *status) {
  std::vector<uint8_t> body;
  read_all(call, elt, &body, status);
  if (*status == rpc_s_ok) send_all(call, body, status);
}

void stub_big(rpc_binding_handle_t, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
              rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *status) {
  read_all(call, elt, nullptr, status);
  std::vector<uint8_t> out(8 * 408, 0x5A);
  if (*status == rpc_s_ok) send_all(call, out, status);
}

/* Calls its client back (operation 0 of the same interface) and answers
 * with what came back. */
void stub_call_back(rpc_binding_handle_t h, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
                    rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *status) {
  std::vector<uint8_t> body, out;
  read_all(call, elt, &body, status);
  if (*status != rpc_s_ok) return;
  rpc_call_handle_t cb = nullptr;
  rpc_transfer_syntax_p_t syntax = nullptr;
  unsigned32 options = body.empty() || (body[0] & 1) ? rpc_c_call_idempotent : 0;
  rpc_comm_start_call(h, options, &rig.ifspec, 0, &cb, &syntax, status);
  if (*status != rpc_s_ok) return;
  rpc_iovector_t iov{};
  iov.num_elt = 1;
  iov.elt[0].data_addr = body.data();
  iov.elt[0].data_len = static_cast<unsigned32>(body.size());
  rpc_iovector_elt_t e{};
  unsigned8 drep[4];
  rpc_comm_transceive(cb, &iov, &e, reinterpret_cast<rpc_drep_p_t>(drep), status);
  while (*status == rpc_s_ok && e.data_len > 0) {
    out.insert(out.end(), e.data_addr, e.data_addr + e.data_len);
    rpc__iovector_elt_release(&e);
    rpc_comm_receive(cb, &e, status);
  }
  if (e.buff_addr) rpc__iovector_elt_release(&e);
  unsigned32 est;
  rpc_comm_end_call(&cb, &est);
  if (*status == rpc_s_ok) send_all(call, out, status);
}

/* The probe's operation: both call threads must be in it at once. */
void stub_probe(rpc_binding_handle_t, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
                rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *status) {
  read_all(call, elt, nullptr, status);
  if (!g_probing) return;
  g_probe_in++;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (g_probe_in < static_cast<int>(kCallThreads) && std::chrono::steady_clock::now() < end) usleep(100);
  g_probe_out++;
}

rpc_v2_server_stub_proc_t g_sepv[4] = {stub_echo, stub_big, stub_call_back, stub_probe};
void mgr_none() {}
void (*g_mepv[4])() = {mgr_none, mgr_none, mgr_none, mgr_none};

int udp_socket(uint32_t ip, struct sockaddr_in *bound) {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  struct sockaddr_in sin{};
  sin.sin_family = AF_INET;
  sin.sin_addr.s_addr = htonl(ip);
  if (fd < 0 || bind(fd, reinterpret_cast<struct sockaddr *>(&sin), sizeof sin) != 0) std::abort();
  socklen_t len = sizeof sin;
  getsockname(fd, reinterpret_cast<struct sockaddr *>(&sin), &len);
  *bound = sin;
  return fd;
}

/* This host's first address other than loopback (a second loopback
 * address when it has none). */
uint32_t host_address() {
  uint32_t found = INADDR_LOOPBACK + 1;
  struct ifaddrs *list = nullptr;
  if (getifaddrs(&list) != 0) return found;
  for (struct ifaddrs *i = list; i; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    uint32_t a = ntohl(reinterpret_cast<const struct sockaddr_in *>(i->ifa_addr)->sin_addr.s_addr);
    if ((a >> 24) != 127) {
      found = a;
      break;
    }
  }
  freeifaddrs(list);
  return found;
}

void set_sender(rpc_dg_addr_t &a, uint32_t ip, uint16_t port_net) {
  struct sockaddr_in sin{};
  sin.sin_family = AF_INET;
  sin.sin_addr.s_addr = htonl(ip);
  sin.sin_port = port_net;
  a.a.rpc_protseq_id = RPC_C_PROTSEQ_ID_NCADG_IP_UDP;
  a.a.len = sizeof sin;
  memcpy(&a.a.sa, &sin, sizeof sin);
}

void drain(int fd) {
  uint8_t scratch[2048];
  while (recv(fd, scratch, sizeof scratch, MSG_DONTWAIT) >= 0) {
  }
}

/* Is every other thread of the process asleep (waiting), none running
 * or ready to run? The fake clock must not run ahead of threads the
 * scheduler has not got to yet. */
bool quiet() {
  DIR *tasks = opendir("/proc/self/task");
  if (!tasks) return true;
  const long self = syscall(SYS_gettid);
  bool all_asleep = true;
  while (struct dirent *d = readdir(tasks)) {
    long tid = std::strtol(d->d_name, nullptr, 10);
    if (tid <= 0 || tid == self) continue;
    char path[64], line[512];
    std::snprintf(path, sizeof path, "/proc/self/task/%ld/stat", tid);
    FILE *f = std::fopen(path, "r");
    if (!f) continue;
    size_t n = std::fread(line, 1, sizeof line - 1, f);
    std::fclose(f);
    line[n] = 0;
    const char *end = std::strrchr(line, ')');
    if (end && end[1] == ' ' && end[2] == 'R') {
      all_asleep = false;
      break;
    }
  }
  closedir(tasks);
  return all_asleep;
}

/* Lets simulated seconds pass, the timer thread running what falls due
 * at each step and every thread woken by it getting to its next wait. The
 * runtime clock reads each second of a step: a step taken in one go would
 * be the server's own absence (rpc/rpcclock.h), no time of its peers'. */
void pass(unsigned seconds, unsigned step) {
  while (seconds > 0) {
    unsigned n = seconds < step ? seconds : step;
    seconds -= n;
    for (unsigned s = 0; s < n; s++) {
      dce_time_fake_advance(1000);
      rpc__clock_update();
    }
    rpc_clock_t now = rpc__clock_stamp();
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(rpc__timer_wakeup() > now)) {
      if (std::chrono::steady_clock::now() > end) {
        std::fprintf(stderr, "the timer thread stopped running\n");
        std::abort();
      }
      sched_yield();
    }
    auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (!quiet() && std::chrono::steady_clock::now() < settle) sched_yield();
  }
}

void dispatch(const uint8_t *bytes, size_t size, const rpc_dg_addr_t &from) {
  rpc_dg_recvq_elt_p_t rqe = rpc__dg_pkt_alloc_rqe();
  if (!rqe) return; /* the listener drops a datagram it has no buffer for */
  memcpy(rqe->pkt, bytes, size);
  rqe->pkt_len = static_cast<unsigned16>(size);
  rqe->from = from;
  if (!rpc__dg_pkt_check(rqe, rpc__dg_is_local_addr)) {
    rpc__dg_pkt_free_rqe(rqe, nullptr);
    return;
  }
  rpc__cthread_defer_wakes();
  if (rpc__dg_dispatch_pkt(&rig.sp, rqe) & 1) rpc__dg_pkt_free_rqe(rqe, nullptr);
  rpc__cthread_wake_deferred();
}

bool packets_held() {
  RPC_MUTEX_LOCK(rpc_g_dg_pkt_pool.pkt_mutex);
  bool held = rpc_g_dg_pkt_pool.active_rqes != 0 || rpc_g_dg_pkt_pool.active_xqes != 0;
  RPC_MUTEX_UNLOCK(rpc_g_dg_pkt_pool.pkt_mutex);
  return held;
}

/* An idempotent request of the probe's operation from a fresh activity. */
std::vector<uint8_t> probe_request() {
  std::vector<uint8_t> b(80, 0);
  b[0] = 4;
  b[1] = RPC_C_DG_PT_REQUEST;
  b[2] = RPC_C_DG_PF_IDEMPOTENT;
  b[4] = 0x10;
  memcpy(&b[24], &rig.ifspec.id, sizeof(uuid_t));
  uint32_t act = kProbeAct;
  memcpy(&b[40], &act, 4);
  uint32_t n = ++rig.probe_seq;
  memcpy(&b[44], &n, 4);
  uint32_t vers = 1;
  memcpy(&b[60], &vers, 4);
  uint16_t opnum = 3, hint = 0xFFFF;
  memcpy(&b[68], &opnum, 2);
  memcpy(&b[70], &hint, 2);
  memcpy(&b[72], &hint, 2);
  return b;
}

/* Both call threads take a call at once. */
void probe_call_threads() {
  g_probe_in = 0;
  g_probe_out = 0;
  g_probing = true;
  for (unsigned i = 0; i < kCallThreads; i++) {
    std::vector<uint8_t> b = probe_request();
    dispatch(b.data(), b.size(), rig.senders[0]);
  }
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (g_probe_out < static_cast<int>(kCallThreads) && std::chrono::steady_clock::now() < end) usleep(100);
  g_probing = false;
  if (g_probe_in != static_cast<int>(kCallThreads)) {
    std::fprintf(stderr, "a call thread is still held: %d of %u took the probe\n", g_probe_in.load(), kCallThreads);
    std::abort();
  }
  while (g_probe_out < static_cast<int>(kCallThreads)) usleep(100);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  dce_pthread_init();
  dce_time_use_fake(1700000000u, 0);
  rpc__init();
  struct sockaddr_in server{}, peer{};
  rig.server_fd = udp_socket(INADDR_LOOPBACK, &server);
  rig.peer_fd = udp_socket(INADDR_ANY, &peer);
  rig.sp.sock = rig.server_fd;
  rig.sp.pseq_id = RPC_C_PROTSEQ_ID_NCADG_IP_UDP;
  rig.sp.refcnt = 100; /* never freed through the pool */
  rig.sp.flags = RPC_C_DG_SOCK_IS_SERVER;
  rig.sp.rcvbuf = 65536;
  set_sender(rig.senders[0], INADDR_LOOPBACK, peer.sin_port);
  set_sender(rig.senders[1], host_address(), peer.sin_port);
  set_sender(rig.senders[2], 0xC0000201u /* 192.0.2.1, a documentation address */, peer.sin_port);
  set_sender(rig.senders[3], INADDR_LOOPBACK, server.sin_port);
  set_sender(rig.unanswerable[0], INADDR_LOOPBACK, 0);
  set_sender(rig.unanswerable[1], host_address(), 0);
  set_sender(rig.unanswerable[2], INADDR_ANY, peer.sin_port);
  set_sender(rig.unanswerable[3], 0xE0000001u /* 224.0.0.1 */, server.sin_port);
  rig.ifspec.ifspec_vers = 1;
  rig.ifspec.opcnt = 4;
  rig.ifspec.vers = 1;
  rig.ifspec.stub_rtl_if_vers = 2;
  rig.ifspec.id = {0x11121314, 0x1516, 0x1718, 0x50, 0x51, {0x52, 0x53, 0x54, 0x55, 0x56, 0x57}};
  rig.ifspec.server_epv = reinterpret_cast<pointer_t>(g_sepv);
  unsigned32 st;
  rpc_server_register_if(&rig.ifspec, nullptr, reinterpret_cast<pointer_t>(g_mepv), &st);
  if (st != rpc_s_ok) std::abort();
  rpc__cthread_start_all(kCallThreads, &st);
  if (st != rpc_s_ok) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  size_t at = 0;
  while (at + 3 <= size) {
    unsigned control = data[at];
    size_t len = data[at + 1] | (static_cast<size_t>(data[at + 2] & 0x7F) << 8);
    const bool twin = (data[at + 2] & 0x80) != 0;
    at += 3;
    if (len > size - at) len = size - at;
    if (len > RPC_C_DG_MAX_PKT_SIZE) len = RPC_C_DG_MAX_PKT_SIZE;
    pass(control >> 2, 1);
    dispatch(data + at, len, (twin ? rig.unanswerable : rig.senders)[control & 3]);
    at += len;
  }
  pass(kSilence, kStep);
  drain(rig.server_fd);
  drain(rig.peer_fd);
  /* A call thread woken by the last timer run may still be letting go of
   * its packets (in real time). */
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (packets_held() && std::chrono::steady_clock::now() < end) usleep(200);
  if (packets_held()) {
    std::fprintf(stderr, "packets still held after %u s of silence: %u received, %u to send\n", kSilence,
                 static_cast<unsigned>(rpc_g_dg_pkt_pool.active_rqes),
                 static_cast<unsigned>(rpc_g_dg_pkt_pool.active_xqes));
    std::abort();
  }
  if (const unsigned32 out = rpc__dg_questions_out()) {
    std::fprintf(stderr, "%u calls still wait on their clients' answers after %u s of silence\n",
                 static_cast<unsigned>(out), kSilence);
    std::abort();
  }
  if (__atomic_load_n(&rig.sp.flags, __ATOMIC_RELAXED) & RPC_C_DG_SOCK_IS_DISABLED) {
    std::fprintf(stderr, "the server's socket was disabled by what its peers sent\n");
    std::abort();
  }
  probe_call_threads();
  /* The probe's calls go idle and are uncached before the next input. */
  pass(30, kStep);
  drain(rig.peer_fd);
  return 0;
}
