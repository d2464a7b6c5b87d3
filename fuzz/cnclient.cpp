// The connection protocol's client against an arbitrary server: two calls
// on one binding go through the call interface to a loopback port where
// this target plays the server from its input, so that whatever the first
// call's answers leave in the client association machine (an association
// ended, kept, or kept with a refused context) meets the second call.
// The input is a script of up to 64 records (flags, a 16-bit little-endian
// length, that many bytes), each the server's answer to the next packet it
// reads on any connection (a bind, an alter context, a request fragment),
// or, when the client has sent nothing for a moment, sent unasked on the
// connection that spoke last. Flag 0x01 copies the call id of the packet
// answered into the answer (the client's call ids run on from input to
// input); flag 0x02 closes that connection after the answer. Once the
// script is used up the server closes every connection and refuses new
// ones, so every call ends. Both calls must end with a status, and within
// a bounded time after the server went every client association to it
// must have ended (looked at when its port comes round again); a fatal
// error, a sanitizer's report or a call that never ends is a finding. The
// binding's communications timeout is 0, so that a client backing off
// waits once.
// Seeds: fuzz/corpus/cnclient
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "rpc/cn/cngrp.h"
#include "rpc/cn/cninit.h"
#include "rpc/combind.h"
#include "rpc/comif.h"
#include "rpc/cominit.h"
#include "rpc/commgmt.h"
#include "rpc/comnaf.h"
#include "rpc/comprot.h"
#include "rpc/dce_pthread.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcstr.h"
#include "rpc/rpcsts.h"
#include "rpc/rpctimer.h"
#include "tests/rpc/cn/cn_call.h"

namespace {

rpc_syntax_id_t ndr = {{0x8a885d04, 0x1ceb, 0x11c9, 0x9f, 0xe8, {0x08, 0x00, 0x2b, 0x10, 0x48, 0x60}}, 2};
// The bytes 12 34 56 78 ... as a little-endian interface 1.0, as the other
// connection targets' seeds name it.
rpc_if_rep_t test_if = {1, 1, 0x00000001,
                        {0x78563412, 0xbc9a, 0xf0de, 0x12, 0x34, {0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0}},
                        2, {0, nullptr}, {1, &ndr}, nullptr, nullptr};

// The server's ports, taken in turn: a client association ends a little
// while after its server closed it (its receiver may be standing aside),
// and an input waits only for those of the port it is about to use.
constexpr int kPorts = 8;
int listen_fds[kPorts];
unsigned ports[kPorts];
unsigned input_count = 0;

// How long the server waits for the client's next packet before it sends
// its next record unasked, and the most records an input plays: every
// input ends within a second or so.
constexpr int kQuietMs = 10;
constexpr size_t kMaxRecords = 64;

struct Record {
  uint8_t flags;
  const uint8_t *bytes;
  size_t len;
};

std::vector<Record> Parse(const uint8_t *data, size_t size) {
  std::vector<Record> out;
  size_t at = 0;
  while (at + 3 <= size && out.size() < kMaxRecords) {
    Record r;
    r.flags = data[at];
    size_t len = data[at + 1] | data[at + 2] << 8;
    at += 3;
    if (len > size - at) len = size - at;
    r.bytes = data + at;
    r.len = len;
    out.push_back(r);
    at += len;
  }
  return out;
}

// Reads one packet (its header's frag_len, held to what a fragment may
// be); empty when the connection ended or the length is out of range.
std::vector<uint8_t> ReadPacket(int fd) {
  std::vector<uint8_t> p(16);
  size_t got = 0;
  auto fill = [&](size_t want) {
    while (got < want) {
      pollfd q = {fd, POLLIN, 0};
      if (poll(&q, 1, 1000) != 1) return false;
      ssize_t n = recv(fd, p.data() + got, want - got, 0);
      if (n <= 0) return false;
      got += static_cast<size_t>(n);
    }
    return true;
  };
  if (!fill(16)) return {};
  size_t frag_len = p[8] | p[9] << 8;
  if (frag_len < 16 || frag_len > 65535) return {};
  p.resize(frag_len);
  if (!fill(frag_len)) return {};
  return p;
}

// Plays the server from the script until told to stop: once the records
// run out, every connection is closed and new ones are closed at once.
void Serve(int listen_fd, const std::vector<Record> &script, const std::atomic<bool> &stop) {
  std::vector<int> conns;
  size_t next = 0;
  int last_fd = -1;
  std::vector<uint8_t> last_pkt;
  auto drop = [&](int fd) {
    close(fd);
    conns.erase(std::find(conns.begin(), conns.end(), fd));
    if (last_fd == fd) last_fd = -1;
  };
  while (!stop) {
    std::vector<pollfd> fds = {{listen_fd, POLLIN, 0}};
    for (int fd : conns) fds.push_back({fd, POLLIN, 0});
    int ready = poll(fds.data(), fds.size(), next < script.size() ? kQuietMs : 1);
    bool asked = false;
    if (ready > 0) {
      if (fds[0].revents & POLLIN) {
        int fd = accept(listen_fd, nullptr, nullptr);
        if (fd >= 0) {
          if (next < script.size()) {
            conns.push_back(fd);
          } else {
            close(fd);
          }
        }
      }
      for (size_t i = 1; i < fds.size(); i++) {
        if (!fds[i].revents) continue;
        std::vector<uint8_t> pkt = ReadPacket(fds[i].fd);
        if (pkt.empty()) {
          drop(fds[i].fd);
          continue;
        }
        last_fd = fds[i].fd;
        last_pkt = pkt;
        asked = true;
        break;
      }
    }
    if (next >= script.size()) {
      for (int fd : std::vector<int>(conns)) drop(fd);
      continue;
    }
    if (!asked && (ready != 0 || last_fd < 0)) continue;
    const Record &r = script[next++];
    std::vector<uint8_t> answer(r.bytes, r.bytes + r.len);
    if ((r.flags & 0x01) && answer.size() >= 16 && last_pkt.size() >= 16)
      memcpy(answer.data() + 12, last_pkt.data() + 12, 4);
    size_t sent = 0;
    while (sent < answer.size()) {
      ssize_t n = send(last_fd, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    if (r.flags & 0x02) drop(last_fd);
  }
  for (int fd : conns) close(fd);
}

// The client groups to a port still open.
unsigned OpenClientGroups(unsigned port) {
  const std::string endpoint = std::to_string(port);
  unsigned open = 0;
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  for (unsigned i = 0; i < rpc_g_cn_assoc_grp_tbl.grp_count; i++) {
    rpc_cn_assoc_grp_p_t g = rpc_g_cn_assoc_grp_tbl.assoc_grp_vector[i];
    if (!(g->flags & RPC_C_CN_ASSOC_GRP_CLIENT) || g->state.cur_state == RPC_C_ASSOC_GRP_CLOSED || !g->address)
      continue;
    unsigned_char_p_t ep = nullptr;
    unsigned32 st;
    rpc__naf_addr_inq_endpoint(g->address, &ep, &st);
    if (st == rpc_s_ok && ep && endpoint == reinterpret_cast<const char *>(ep)) open++;
    if (ep) rpc_string_free(&ep, &st);
  }
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  return open;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  dce_pthread_init();
  rpc__init();
  // Reclaiming is left to the inputs' server: the client's reclaimer would
  // post events of its own at times no input controls.
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc__timer_clear(&rpc_g_cn_assoc_grp_tbl.grp_client_timer);
  rpc__timer_clear(&rpc_g_cn_assoc_grp_tbl.grp_server_timer);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  for (int i = 0; i < kPorts; i++) {
    listen_fds[i] = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listen_fds[i], reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || listen(listen_fds[i], 16) != 0)
      abort();
    socklen_t len = sizeof a;
    getsockname(listen_fds[i], reinterpret_cast<sockaddr *>(&a), &len);
    ports[i] = ntohs(a.sin_port);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 16384) return 0;
  const int k = static_cast<int>(input_count++ % kPorts);
  // What an earlier input left on this port has ended: a client
  // association to a server that closed it leaves its group in a bounded
  // time.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (OpenClientGroups(ports[k]) != 0) {
    if (std::chrono::steady_clock::now() > until) {
      fprintf(stderr, "%u client groups still open long after their server went\n", OpenClientGroups(ports[k]));
      abort();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::vector<Record> script = Parse(data, size);
  std::atomic<bool> stop{false};
  std::thread server([&] { Serve(listen_fds[k], script, stop); });
  rpc_binding_handle_t h = nullptr;
  unsigned32 st;
  std::string text = "ncacn_ip_tcp:127.0.0.1[" + std::to_string(ports[k]) + "]";
  rpc_binding_from_string_binding(reinterpret_cast<const unsigned char *>(text.c_str()), &h, &st);
  if (st != rpc_s_ok) abort();
  rpc_mgmt_set_com_timeout(h, 0, &st);
  for (int i = 0; i < 2; i++) {
    std::vector<unsigned8> reply;
    (void)cntest::CallOnce(h, &test_if, &reply);
  }
  rpc_binding_free(&h, &st);
  stop = true;
  server.join();
  return 0;
}
