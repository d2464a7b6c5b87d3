// A whole connection server on arbitrary peers: the runtime's real
// listener, receivers, call threads and executor serve a registered test
// interface on a loopback port, and each input plays up to four peers at
// once over plain TCP. The input is a script: its first byte says which
// peers read their answers; then records of (peer, length, bytes) are
// written to the peers' sockets in turn, with a short pause after a
// record whose peer byte asks for one (so that calls race the receivers).
// At the end every peer closes, and within a bounded time the server must
// have let go of every connection and hold no more threads than it
// started with plus what its pools keep: a connection, thread or call the
// server keeps for a peer that has gone is a finding, as is any fault the
// sanitizers see. The limits are short so that each input runs briefly,
// and an association takes few presentation contexts, so that inputs
// reach that bound; the runtime's timers run on the fake clock, so none
// acts on its own.
// Seeds: fuzz/corpus/cnserver
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "rpc/cn/cnctx.h"
#include "rpc/cn/cninit.h"
#include "rpc/cn/cnnet.h"
#include "rpc/comcall.h"
#include "rpc/comif.h"
#include "rpc/cominit.h"
#include "rpc/comnet.h"
#include "rpc/comprot.h"
#include "rpc/dce_pthread.h"
#include "rpc/dce_time.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcsts.h"
#include "rpc/rpcstr.h"

namespace {

void FreeBuffer(unsigned8 *b) { free(b); }

// The interface: 0 echoes its request; 1 answers with transmit and then
// block-until-free; 2 answers a fault.
void Serve(rpc_call_handle_t call, rpc_iovector_elt_t *elt, int how, unsigned32 *st) {
  unsigned32 total = 0;
  *st = rpc_s_ok;
  for (;;) {
    total += elt->data_len;
    bool empty = elt->data_len == 0 && !elt->buff_addr;
    if (elt->buff_dealloc && elt->buff_addr) rpc__iovector_elt_release(elt);
    if (empty) break;
    rpc_comm_receive(call, elt, st);
    if (*st != rpc_s_ok) return;
  }
  rpc_iovector_t v = {};
  v.num_elt = 1;
  unsigned32 n = total % 9000;
  auto *b = static_cast<unsigned8 *>(calloc(1, n ? n : 1));
  v.elt[0].buff_dealloc = FreeBuffer;
  v.elt[0].buff_addr = v.elt[0].data_addr = b;
  v.elt[0].buff_len = v.elt[0].data_len = n;
  if (how == 2)
    rpc_comm_transmit_fault(call, &v, st);
  else
    rpc_comm_transmit(call, &v, st);
  if (*st != rpc_s_ok && v.elt[0].buff_dealloc && v.elt[0].buff_addr != RPC_C_IOVECTOR_ELT_RELEASED)
    rpc__iovector_elt_release(&v.elt[0]);
  if (*st == rpc_s_ok && how == 1) rpc_comm_block_until_free(call, st);
}

#define STUB(name, how)                                                                                     \
  void name(rpc_binding_handle_t, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,               \
            rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *st) {                                       \
    Serve(call, elt, how, st);                                                                              \
  }
STUB(Echo, 0)
STUB(Flush, 1)
STUB(Fault, 2)

rpc_v2_server_stub_proc_t stubs[] = {Echo, Flush, Fault};
rpc_syntax_id_t ndr = {{0x8a885d04, 0x1ceb, 0x11c9, 0x9f, 0xe8, {0x08, 0x00, 0x2b, 0x10, 0x48, 0x60}}, 2};
pointer_t mgr[3] = {};
// The bytes 12 34 56 78 ... as a little-endian interface 1.0, as the
// association target's seeds bind to.
rpc_if_rep_t test_if = {1, 3, 0x00000001,
                        {0x78563412, 0xbc9a, 0xf0de, 0x12, 0x34, {0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0}},
                        2, {0, nullptr}, {1, &ndr}, reinterpret_cast<pointer_t>(stubs), mgr};

unsigned port = 0;
long base_threads = 0;

long Threads() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Threads:", 0) == 0) return atol(line.c_str() + 8);
  return 0;
}

unsigned32 Connections() {
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  unsigned32 n = rpc_g_cn_server_connections;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  return n;
}

int Connect() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to);
  pollfd p = {fd, POLLOUT, 0};
  poll(&p, 1, 1000);
  return fd;
}

void Drain(int fd) {
  char buf[8192];
  while (recv(fd, buf, sizeof buf, MSG_DONTWAIT) > 0) {
  }
}

// Writes what the socket takes within a short wait; a peer whose server
// holds back loses the rest.
void Write(int fd, const uint8_t *p, size_t n, bool reads) {
  while (n > 0) {
    ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
    if (w > 0) {
      p += w;
      n -= static_cast<size_t>(w);
      continue;
    }
    if (w < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return;
    if (reads) Drain(fd);
    pollfd q = {fd, POLLOUT, 0};
    if (poll(&q, 1, 20) <= 0) return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  dce_pthread_init();
  dce_time_use_fake(1000000, 0);
  rpc_g_cn_idle_timeout_ms = 100;
  rpc_g_cn_bind_timeout_ms = 100;
  rpc_g_cn_max_server_connections = 3;
  rpc_g_cn_max_queued_bytes = 16 * 1024;
  rpc_g_cn_max_pres_contexts = 16;
  unsigned32 st;
  rpc_server_register_if(&test_if, nullptr, nullptr, &st);
  if (st != rpc_s_ok) abort();
  rpc_server_use_protseq(reinterpret_cast<const unsigned char *>("ncacn_ip_tcp"), 1, &st);
  if (st != rpc_s_ok) abort();
  rpc_binding_vector_p_t bindings = nullptr;
  rpc_server_inq_bindings(&bindings, &st);
  if (st != rpc_s_ok || !bindings || bindings->count == 0) abort();
  unsigned_char_p_t text = nullptr;
  rpc_binding_to_string_binding(bindings->binding_h[0], &text, &st);
  const char *open = strchr(reinterpret_cast<const char *>(text), '[');
  port = open ? static_cast<unsigned>(atoi(open + 1)) : 0;
  rpc_string_free(&text, &st);
  rpc_binding_vector_free(&bindings, &st);
  if (!port) abort();
  std::thread([] {
    unsigned32 listen_st;
    rpc_server_listen(2, &listen_st);
  }).detach();
  while (!rpc__server_is_listening()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  base_threads = Threads();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1 || size > 65536) return 0;
  const uint8_t readers = data[0];
  int fds[4] = {-1, -1, -1, -1};
  size_t at = 1;
  while (at + 2 <= size) {
    uint8_t who = data[at];
    size_t len = data[at + 1];
    at += 2;
    if (len > size - at) len = size - at;
    int i = who & 3;
    if (fds[i] < 0) fds[i] = Connect();
    bool reads = (readers >> i) & 1;
    Write(fds[i], data + at, len, reads);
    if (reads) Drain(fds[i]);
    if (who & 0x80) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    at += len;
  }
  for (int fd : fds)
    if (fd >= 0) close(fd);
  // Every connection let go of, and no thread more than the pools keep,
  // within a bounded time.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (Connections() != 0 || Threads() > base_threads + 16) {
    if (std::chrono::steady_clock::now() > until) {
      fprintf(stderr, "server still holds %u connections, %ld threads (%ld at start)\n", Connections(), Threads(),
              base_threads);
      abort();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return 0;
}
