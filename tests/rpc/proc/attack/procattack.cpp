// A hostile peer of the separate-process tests' server, to see how a server
// holds under attack. It starts the server program once per protocol (a
// datagram server and a connection server: each serves one protocol
// sequence), or watches servers already running, runs the chosen attacks
// for the chosen time, and meanwhile makes normal calls on each protocol
// every second: a null call (idempotent) from this process, whose activity
// or association the server knows after the first, and an xfer call (not
// idempotent) from a new client process, whose activity the datagram
// server has never seen and must ask about. Every few seconds it prints
// each server's resident memory and threads (from /proc/<pid>/status) and
// the normal calls' worst latency and failures; at the end, a summary and
// whether each server still listens.
//
//   rpc_proc_attack [options]
//     --seconds N       how long the attacks run (60)
//     --port0 N         N idempotent echo requests of 1,300 bytes, each from
//                       an activity of its own, sent from UDP port 0 through
//                       a raw socket (CAP_NET_RAW), spread over the run
//     --dg-trickle N    N activities each sending the same first fragment
//                       (fragment, not last) of an echo request every 20 s
//     --cn-trickle N    N connections that bind, send a first request
//                       fragment (not last), then an 8-byte fragment every
//                       20 s
//     --way-silent N    N sockets each sending a one-packet non-idempotent
//                       request from a new activity every 30 s, never
//                       answering the server's who-are-you question
//     --way-nocall N    the same, answering every question with a nocall
//     --ctx-flood N     N connections sending alter-contexts of 90 elements,
//                       all context id 1, over and over
//     --only dg|cn      only that protocol's server (and its attacks)
//     --server PATH     the server program (default: the one built beside
//                       this program)
//     --dg BINDING --dg-pid PID, --cn BINDING --cn-pid PID
//                       watch running servers instead of starting them
//     --report N        seconds between report lines (5)
//     --interval MS     between normal calls on each protocol (1000)
//     --fresh 0|1       whether the normal client also makes its call from a
//                       new process each interval (1)
//     --late-ms N       a normal call answered later than this is late (5000)
//     --max-growth-mb N the growth of a server's resident memory allowed (64)
//     --rss-cap-mb N    ends the run early once a server holds more than N
//                       MiB (0, the default: never), for runs on a shared
//                       machine against a server that grows without bound
//
// Exits with 0 when every server still listens at the end, every normal
// call was answered in time and no server grew by more than allowed; with
// 1 otherwise; with 77 when an attack needs a raw socket and none can be
// had (not root, no CAP_NET_RAW); with 2 on bad arguments.
//
// A server that stops listening prints "stopped" and ends; a started one is
// told to stop at the end.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "rpc/combind.h"
#include "rpc/cominit.h"
#include "rpc/commgmt.h"
#include "rpc/dce_pthread.h"
#include "rpc/rpcsts.h"
#include "tests/rpc/cn/cn_pdu.h"
#include "tests/rpc/dg/dghdr.h"
#include "tests/rpc/proc/common/procif.h"

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
using cntest::Bytes;

double ms_since(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

std::atomic<bool> g_stop{false};

// Sleeps up to ms, less when the run ends.
void nap_ms(int ms) {
  auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (!g_stop && Clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 20)));
}

struct Options {
  unsigned seconds = 60, port0 = 0, dg_trickle = 0, cn_trickle = 0, way_silent = 0, way_nocall = 0,
           ctx_flood = 0;
  unsigned report = 5, interval_ms = 1000, late_ms = 5000, max_growth_mb = 64, rss_cap_mb = 0, fresh = 1;
  std::string only, server = PROC_SERVER;
  std::string dg_binding, cn_binding;
  pid_t dg_pid = 0, cn_pid = 0;
};

// ---- The servers ----

// A server program started here (or watched): its binding, its process,
// and whether it said it stopped.
struct Server {
  const char *name = "";
  std::string binding;
  pid_t pid = 0;
  bool started = false;
  int in = -1, out = -1;
  std::atomic<bool> stopped{false};
  std::thread reader;
  sockaddr_in addr{};

  bool start(const std::string &program, const char *protseq) {
    int to_child[2], from_child[2];
    if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
    std::string prog = program, ps = protseq;
    char *argv[] = {prog.data(), ps.data(), nullptr};
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(to_child[0]);
    close(from_child[1]);
    in = to_child[1];
    out = from_child[0];
    if (rc != 0) return false;
    started = true;
    binding = next_line(20000);
    if (binding.empty()) return false;
    reader = std::thread([this] {
      for (std::string l; !(l = next_line(-1)).empty();)
        if (l == "stopped") stopped = true;
      stopped = true;  // its output closed: it has gone
    });
    return true;
  }
  // Watches a server already running.
  void watch(const std::string &b, pid_t p) {
    binding = b;
    pid = p;
  }
  // The address and port the binding names ("protseq:host[port]").
  bool parse_address() {
    size_t colon = binding.find(':'), open = binding.find('['), close_at = binding.find(']');
    if (colon == std::string::npos || open == std::string::npos || close_at == std::string::npos)
      return false;
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(atoi(binding.substr(open + 1, close_at - open - 1).c_str())));
    return inet_pton(AF_INET, binding.substr(colon + 1, open - colon - 1).c_str(), &addr.sin_addr) == 1;
  }
  bool alive() const { return pid > 0 && kill(pid, 0) == 0 && !stopped; }
  // Resident memory in KiB and threads, from the process's status; -1 when
  // it is gone.
  void usage(long *rss_kib, long *threads) const {
    *rss_kib = *threads = -1;
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    for (std::string l; std::getline(f, l);) {
      if (l.rfind("VmRSS:", 0) == 0) *rss_kib = atol(l.c_str() + 6);
      if (l.rfind("Threads:", 0) == 0) *threads = atol(l.c_str() + 8);
    }
  }
  void stop() {
    if (!started) return;
    if (in >= 0 && write(in, "stop\n", 5) < 0) {
      // Gone already.
    }
    for (int i = 0; i < 1000 && waitpid(pid, nullptr, WNOHANG) == 0; i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (waitpid(pid, nullptr, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (reader.joinable()) reader.join();
  }

 private:
  std::string buffer_;
  // The next line of its output; "" at its end or after limit_ms (-1: no
  // limit).
  std::string next_line(int limit_ms) {
    auto end = Clock::now() + std::chrono::milliseconds(limit_ms);
    for (;;) {
      size_t nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        std::string l = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return l.empty() ? " " : l;
      }
      int wait = limit_ms < 0
                     ? 1000
                     : static_cast<int>(
                           std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
      if (limit_ms >= 0 && wait <= 0) return "";
      pollfd p = {out, POLLIN, 0};
      if (poll(&p, 1, wait) <= 0) continue;
      char chunk[1024];
      ssize_t n = read(out, chunk, sizeof chunk);
      if (n <= 0) return "";
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }
};

// ---- The normal client ----

// Calls on one protocol every interval, each on a thread of its own (at
// most kSlots at once: a call that does not come back holds its slot):
// null calls, each on a binding of its own slot, or xfer calls, each from
// a new client process (a new activity or association).
class NormalClient {
 public:
  static constexpr int kSlots = 8;
  enum class Kind { null_call, new_process };
  struct Figures {
    unsigned started = 0, answered = 0, failed = 0, late = 0, no_slot = 0;
    double worst_ms = 0;
  };

  NormalClient(const char *name, const std::string &binding, unsigned late_ms, Kind kind = Kind::null_call)
      : name_(name), binding_(binding), late_ms_(late_ms), kind_(kind) {}

  void call_once() {
    int slot = -1;
    {
      std::lock_guard<std::mutex> hold(lock_);
      for (int i = 0; i < kSlots && slot < 0; i++)
        if (!busy_[i]) slot = i;
      if (slot < 0) {
        total_.no_slot++;
        interval_.no_slot++;
        return;
      }
      busy_[slot] = true;
      since_[slot] = Clock::now();
      total_.started++;
      interval_.started++;
    }
    std::thread([this, slot] {
      const unsigned32 st = kind_ == Kind::null_call ? null_call(slot) : call_from_new_process(slot);
      std::lock_guard<std::mutex> hold(lock_);
      const double ms = ms_since(since_[slot]);
      for (Figures *f : {&total_, &interval_}) {
        if (st == rpc_s_ok)
          f->answered++;
        else
          f->failed++;
        if (ms > late_ms_) f->late++;
        f->worst_ms = std::max(f->worst_ms, ms);
      }
      if (st != rpc_s_ok && last_error_ == 0) last_error_ = st;
      busy_[slot] = false;
    }).detach();
  }
  // What the interval since the last take saw (calls still out count with
  // their age); the interval starts again.
  Figures take_interval() {
    std::lock_guard<std::mutex> hold(lock_);
    Figures f = interval_;
    f.worst_ms = std::max(f.worst_ms, oldest_out_ms());
    interval_ = Figures();
    return f;
  }
  // The whole run: calls still out count as late when they are.
  Figures total() {
    std::lock_guard<std::mutex> hold(lock_);
    Figures f = total_;
    for (int i = 0; i < kSlots; i++)
      if (busy_[i] && ms_since(since_[i]) > late_ms_) f.late++;
    f.worst_ms = std::max(f.worst_ms, oldest_out_ms());
    return f;
  }
  unsigned32 last_error() {
    std::lock_guard<std::mutex> hold(lock_);
    return last_error_;
  }
  const char *name() const { return name_; }
  // Ends the client processes still out (at the end of the run).
  void end_processes() {
    for (std::atomic<pid_t> &p : children_)
      if (pid_t pid = p.load(); pid > 0) kill(pid, SIGKILL);
  }
  // Is the server listening (asked through the management interface)?
  // False when it does not answer within limit_ms.
  bool listening(int limit_ms) {
    auto answer = std::make_shared<std::atomic<int>>(-1);
    std::string text = binding_;
    std::thread([answer, text] {
      rpc_binding_handle_t h = nullptr;
      unsigned32 st;
      rpc_binding_from_string_binding(reinterpret_cast<const unsigned char *>(text.c_str()), &h, &st);
      if (st != rpc_s_ok) {
        *answer = 0;
        return;
      }
      boolean32 yes = rpc_mgmt_is_server_listening(h, &st);
      *answer = st == rpc_s_ok && yes ? 1 : 0;
      rpc_binding_free(&h, &st);
    }).detach();
    auto end = Clock::now() + std::chrono::milliseconds(limit_ms);
    while (*answer < 0 && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return *answer == 1;
  }

 private:
  // Lock held.
  double oldest_out_ms() const {
    double worst = 0;
    for (int i = 0; i < kSlots; i++)
      if (busy_[i]) worst = std::max(worst, ms_since(since_[i]));
    return worst;
  }
  unsigned32 null_call(int slot) {
    unsigned32 st;
    if (!bindings_[slot]) {
      rpc_binding_from_string_binding(reinterpret_cast<const unsigned char *>(binding_.c_str()), &bindings_[slot],
                                      &st);
      if (st != rpc_s_ok) bindings_[slot] = nullptr;
    }
    if (!bindings_[slot]) return rpc_s_invalid_binding;
    proctest::null_op(bindings_[slot], &st);
    return st;
  }
  // The client program's xfer call: its status ("ok" or "error <status>");
  // rpc_s_comm_failure when it says neither (killed, or could not start).
  unsigned32 call_from_new_process(int slot) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return rpc_s_comm_failure;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::string prog = PROC_CLIENT, mode = "xfer", binding = binding_;
    char *argv[] = {prog.data(), mode.data(), binding.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, prog.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
      close(out[0]);
      return rpc_s_comm_failure;
    }
    children_[slot] = pid;
    std::string said;
    char chunk[256];
    for (ssize_t n; (n = read(out[0], chunk, sizeof chunk)) > 0;) said.append(chunk, static_cast<size_t>(n));
    close(out[0]);
    waitpid(pid, nullptr, 0);
    children_[slot] = 0;
    unsigned status = 0;
    if (said.rfind("ok", 0) == 0) return rpc_s_ok;
    if (sscanf(said.c_str(), "error %x", &status) == 1) return status;
    return rpc_s_comm_failure;
  }

  const char *name_;
  std::string binding_;
  double late_ms_;
  Kind kind_;
  std::atomic<pid_t> children_[kSlots] = {};
  std::mutex lock_;
  bool busy_[kSlots] = {};
  Clock::time_point since_[kSlots];
  rpc_binding_handle_t bindings_[kSlots] = {};
  Figures total_, interval_;
  unsigned32 last_error_ = 0;
};

// ---- Packets ----

// The test interface's id as the header carries it (little-endian fields,
// as this host lays the UUID out).
const uuid_t &interface_id() {
  return proctest::client_ifspec()->id;
}
const uuid_t &ndr_syntax() {
  return proctest::client_ifspec()->syntax_vector.syntax_id[0].id;
}

// An echo request's stub data: n, the array's conformance, then the n
// bytes.
Bytes echo_body(unsigned32 n, size_t sent) {
  Bytes b;
  cntest::Put32(b, n);
  cntest::Put32(b, n);
  b.resize(std::min<size_t>(8 + n, sent), 0xA5);
  return b;
}

// A datagram request of the test interface's echo operation from activity
// act (its first word; the rest fixed), with the given flags, server boot
// time, fragment and body.
std::vector<uint8_t> dg_request(uint32_t act, uint32_t seq, uint8_t flags, uint32_t boot, const Bytes &body) {
  HdrFields h = request_hdr(act, seq, flags, proctest::kEcho);
  h.boot = boot;
  h.if_vers = proctest::client_ifspec()->vers;
  h.len = static_cast<uint16_t>(body.size());
  std::vector<uint8_t> b = h.bytes();
  memcpy(&b[24], &interface_id(), sizeof(uuid_t));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

int udp_socket() {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_in any{};
  any.sin_family = AF_INET;
  if (fd >= 0) bind(fd, reinterpret_cast<sockaddr *>(&any), sizeof any);
  return fd;
}

void send_dg(int fd, const sockaddr_in &to, const std::vector<uint8_t> &b) {
  sendto(fd, b.data(), b.size(), 0, reinterpret_cast<const sockaddr *>(&to), sizeof to);
}

// The server's boot time, from its answer to a ping for an unknown call
// (a nocall carries it); 0 when it does not answer.
uint32_t server_boot(const sockaddr_in &server) {
  int fd = udp_socket();
  HdrFields ping;
  ping.ptype = RPC_C_DG_PT_PING;
  ping.boot = 0;
  ping.act1 = 0x0b0071e5;
  uint32_t boot = 0;
  for (int tries = 0; tries < 10 && !boot; tries++) {
    send_dg(fd, server, ping.bytes());
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 500) != 1) continue;
    uint8_t b[2048];
    ssize_t n = recv(fd, b, sizeof b, 0);
    if (n >= 80 && (b[1] & 0x1F) == RPC_C_DG_PT_NOCALL) boot = le32(&b[56]);
  }
  close(fd);
  return boot;
}

// Reads and drops what waits on a socket; the number of datagrams.
unsigned drain_dg(int fd) {
  uint8_t b[2048];
  unsigned n = 0;
  while (recv(fd, b, sizeof b, MSG_DONTWAIT) >= 0) n++;
  return n;
}

// ---- The attacks ----

struct Counters {
  std::atomic<unsigned> port0{0}, dg_trickle{0}, cn_trickle{0}, cn_reconnects{0}, way_requests{0},
      way_questions{0}, way_nocalls{0}, alter_contexts{0}, ctx_reconnects{0};
};
Counters g_sent;

// Echo requests from port 0: UDP headers written here, the system adds the
// IP header (from this host's address) and takes a checksum of 0 as none.
void attack_port0(int raw, const sockaddr_in &server, unsigned count, unsigned seconds) {
  sockaddr_in to = server;
  const uint16_t port = ntohs(server.sin_port);
  to.sin_port = 0;
  const auto start = Clock::now();
  for (unsigned i = 0; i < count && !g_stop; i++) {
    // Spread over the run.
    auto due = start + std::chrono::microseconds(static_cast<long long>(seconds) * 1000000 * i / count);
    while (!g_stop && Clock::now() < due) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::vector<uint8_t> b = dg_request(0x50000000u + i, 1, RPC_C_DG_PF_IDEMPOTENT, 0, echo_body(1292, 1300));
    const size_t len = b.size() + 8;
    uint8_t udp[8] = {0,
                      0,
                      static_cast<uint8_t>(port >> 8),
                      static_cast<uint8_t>(port),
                      static_cast<uint8_t>(len >> 8),
                      static_cast<uint8_t>(len),
                      0,
                      0};
    b.insert(b.begin(), udp, udp + 8);
    if (sendto(raw, b.data(), b.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to) > 0) g_sent.port0++;
  }
  close(raw);
}

// Activities that each send the same first fragment every 20 s, with the
// server's boot time (so no who-are-you question is asked).
void attack_dg_trickle(const sockaddr_in &server, unsigned count) {
  const uint32_t boot = server_boot(server);
  if (!boot) fprintf(stderr, "dg trickle: the server did not tell its boot time\n");
  int fd = udp_socket();
  std::vector<std::vector<uint8_t>> first(count);
  for (unsigned i = 0; i < count; i++)
    first[i] = dg_request(0x51000000u + i, 1, RPC_C_DG_PF_FRAG, boot, echo_body(4000, 400));
  const auto start = Clock::now();
  std::vector<Clock::time_point> due(count);
  for (unsigned i = 0; i < count; i++) due[i] = start + std::chrono::milliseconds(20000ll * i / count);
  while (!g_stop) {
    for (unsigned i = 0; i < count; i++)
      if (Clock::now() >= due[i]) {
        send_dg(fd, server, first[i]);
        g_sent.dg_trickle++;
        due[i] += std::chrono::seconds(20);
      }
    drain_dg(fd);
    nap_ms(10);
  }
  close(fd);
}

int tcp_connect(const sockaddr_in &server) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<const sockaddr *>(&server), sizeof server) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool send_all(int fd, const Bytes &b) {
  size_t at = 0;
  while (at < b.size()) {
    ssize_t n = send(fd, b.data() + at, b.size() - at, MSG_NOSIGNAL);
    if (n <= 0) return false;
    at += static_cast<size_t>(n);
  }
  return true;
}

// Reads and drops what waits on a connection; false when the server closed
// it.
bool drain_tcp(int fd) {
  uint8_t b[8192];
  for (;;) {
    ssize_t n = recv(fd, b, sizeof b, MSG_DONTWAIT);
    if (n > 0) continue;
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

// Connections that bind and begin a request, then send one 8-byte fragment
// every 20 s. A connection the server closes is made again.
void attack_cn_trickle(const sockaddr_in &server, unsigned count) {
  struct Conn {
    int fd = -1;
    Clock::time_point due;
  };
  std::vector<Conn> conns(count);
  const auto start = Clock::now();
  auto open_one = [&](Conn &c) {
    c.fd = tcp_connect(server);
    if (c.fd < 0) return;
    if (!send_all(c.fd, cntest::BindPdu(interface_id(), ndr_syntax())) ||
        !send_all(c.fd, cntest::Request(1, 0x01 /* first, not last */, proctest::kEcho, echo_body(4000, 16),
                                        4008))) {
      close(c.fd);
      c.fd = -1;
    }
  };
  for (unsigned i = 0; i < count && !g_stop; i++) {
    open_one(conns[i]);
    conns[i].due = start + std::chrono::seconds(20) + std::chrono::milliseconds(20000ll * i / count);
  }
  while (!g_stop) {
    for (Conn &c : conns) {
      if (c.fd >= 0 && !drain_tcp(c.fd)) {
        close(c.fd);
        c.fd = -1;
      }
      if (c.fd < 0) {
        g_sent.cn_reconnects++;
        open_one(c);
        continue;
      }
      if (Clock::now() < c.due) continue;
      if (send_all(c.fd, cntest::Request(1, 0, proctest::kEcho, Bytes(8, 0x5A), 4008))) g_sent.cn_trickle++;
      c.due += std::chrono::seconds(20);
    }
    nap_ms(50);
  }
  for (Conn &c : conns)
    if (c.fd >= 0) close(c.fd);
}

// One-packet non-idempotent requests without the server's boot time, each
// from a new activity every 30 s: the server asks each sender who it is.
// The silent ones never answer; the others answer every question with a
// nocall.
void attack_way(const sockaddr_in &server, unsigned count, bool nocall, unsigned32 act_base) {
  std::vector<int> fds(count);
  for (int &fd : fds) fd = udp_socket();
  static const uuid_t kConvIf = {0x333a2276, 0x0000, 0x0000,
                                 0x0d,       0x00,   {0x00, 0x80, 0x9c, 0x00, 0x00, 0x00}};
  uint32_t round = 0;
  auto next_round = Clock::now();
  while (!g_stop) {
    if (Clock::now() >= next_round) {
      for (unsigned i = 0; i < count; i++) {
        send_dg(fds[i], server, dg_request(act_base + round * count + i, 1, 0, 0, echo_body(4, 12)));
        g_sent.way_requests++;
      }
      round++;
      next_round += std::chrono::seconds(30);
    }
    std::vector<pollfd> polls;
    for (int fd : fds) polls.push_back({fd, POLLIN, 0});
    if (poll(polls.data(), polls.size(), 20) <= 0) continue;
    for (int fd : fds) {
      uint8_t q[2048];
      sockaddr_in from{};
      socklen_t flen = sizeof from;
      ssize_t n;
      while ((n = recvfrom(fd, q, sizeof q, MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&from), &flen)) >= 0) {
        if (n < 80 || (q[1] & 0x1F) != RPC_C_DG_PT_REQUEST || memcmp(&q[24], &kConvIf, sizeof kConvIf) != 0)
          continue;
        g_sent.way_questions++;
        if (!nocall) continue;
        std::vector<uint8_t> answer(q, q + 80);
        answer[1] = RPC_C_DG_PT_NOCALL;
        answer[2] = 0;
        answer[74] = answer[75] = 0;
        sendto(fd, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr *>(&from), flen);
        g_sent.way_nocalls++;
      }
    }
  }
  for (int fd : fds) close(fd);
}

// A connection that binds, then sends alter-contexts of 90 elements, all
// context id 1, as fast as the server takes them. A connection the server
// closes is made again.
void attack_ctx_flood(const sockaddr_in &server) {
  unsigned32 call_id = 1;
  int fd = -1;
  while (!g_stop) {
    if (fd < 0) {
      fd = tcp_connect(server);
      if (fd < 0 || !send_all(fd, cntest::BindPdu(interface_id(), ndr_syntax()))) {
        if (fd >= 0) close(fd);
        fd = -1;
        g_sent.ctx_reconnects++;
        nap_ms(100);
        continue;
      }
    }
    if (!send_all(fd, cntest::AlterContextPdu(++call_id, interface_id(), ndr_syntax(), 90, 1)) ||
        !drain_tcp(fd)) {
      close(fd);
      fd = -1;
      g_sent.ctx_reconnects++;
      continue;
    }
    g_sent.alter_contexts++;
  }
  if (fd >= 0) close(fd);
}

// ---- The run ----

bool parse(int argc, char **argv, Options *o) {
  unsigned dg_pid = 0, cn_pid = 0;
  const std::map<std::string, unsigned *> numbers = {{"--seconds", &o->seconds},
                                                     {"--port0", &o->port0},
                                                     {"--dg-trickle", &o->dg_trickle},
                                                     {"--cn-trickle", &o->cn_trickle},
                                                     {"--way-silent", &o->way_silent},
                                                     {"--way-nocall", &o->way_nocall},
                                                     {"--ctx-flood", &o->ctx_flood},
                                                     {"--report", &o->report},
                                                     {"--interval", &o->interval_ms},
                                                     {"--late-ms", &o->late_ms},
                                                     {"--dg-pid", &dg_pid},
                                                     {"--cn-pid", &cn_pid},
                                                     {"--max-growth-mb", &o->max_growth_mb},
                                                     {"--rss-cap-mb", &o->rss_cap_mb},
                                                     {"--fresh", &o->fresh}};
  const std::map<std::string, std::string *> texts = {
      {"--only", &o->only}, {"--server", &o->server}, {"--dg", &o->dg_binding}, {"--cn", &o->cn_binding}};
  if (argc % 2 == 0) return false;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (auto n = numbers.find(argv[i]); n != numbers.end())
      *n->second = static_cast<unsigned>(strtoul(argv[i + 1], nullptr, 10));
    else if (auto t = texts.find(argv[i]); t != texts.end())
      *t->second = argv[i + 1];
    else
      return false;
  }
  o->dg_pid = static_cast<pid_t>(dg_pid);
  o->cn_pid = static_cast<pid_t>(cn_pid);
  return (o->only.empty() || o->only == "dg" || o->only == "cn") && o->report > 0 && o->interval_ms > 0;
}

std::string mib(long kib) {
  char text[32];
  snprintf(text, sizeof text, "%.1f MiB", kib / 1024.0);
  return text;
}

}  // namespace

int main(int argc, char **argv) {
  Options o;
  if (!parse(argc, argv, &o)) {
    fprintf(stderr, "usage: see the head of tests/rpc/proc/attack/procattack.cpp\n");
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  const bool use_dg = o.only != "cn", use_cn = o.only != "dg";
  int raw = -1;
  if (o.port0 && use_dg) {
    raw = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_UDP);
    if (raw < 0) {
      printf("skipped: no raw socket for the port-0 attack (%s)\n", strerror(errno));
      return 77;
    }
  }
  dce_pthread_init();
  rpc__init();

  Server dg, cn;
  dg.name = "dg";
  cn.name = "cn";
  std::vector<Server *> servers;
  auto ready = [&](Server &s, bool used, const std::string &binding, pid_t pid, const char *protseq) {
    if (!used) return true;
    if (!binding.empty())
      s.watch(binding, pid);
    else if (!s.start(o.server, protseq)) {
      fprintf(stderr, "could not start %s on %s\n", o.server.c_str(), protseq);
      return false;
    }
    if (!s.parse_address()) {
      fprintf(stderr, "no address in the binding \"%s\"\n", s.binding.c_str());
      return false;
    }
    servers.push_back(&s);
    printf("%s server: %s, process %d\n", s.name, s.binding.c_str(), static_cast<int>(s.pid));
    return true;
  };
  if (!ready(dg, use_dg, o.dg_binding, o.dg_pid, "ncadg_ip_udp") ||
      !ready(cn, use_cn, o.cn_binding, o.cn_pid, "ncacn_ip_tcp")) {
    dg.stop();
    cn.stop();
    return 1;
  }
  // Each server's clients: the null calls', then the new processes'. The
  // first is the one asked whether the server listens.
  std::vector<std::vector<std::unique_ptr<NormalClient>>> clients(servers.size());
  for (size_t i = 0; i < servers.size(); i++) {
    clients[i].push_back(std::make_unique<NormalClient>(servers[i]->name, servers[i]->binding, o.late_ms));
    if (o.fresh)
      clients[i].push_back(std::make_unique<NormalClient>("new client", servers[i]->binding, o.late_ms,
                                                          NormalClient::Kind::new_process));
  }
  auto each_client = [&clients](const std::function<void(NormalClient &)> &f) {
    for (auto &of_server : clients)
      for (auto &c : of_server) f(*c);
  };
  // One call each before the attacks: the figures start from a server that
  // has served.
  each_client([](NormalClient &c) { c.call_once(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  std::map<const Server *, long> rss0, rss_max, threads_max;
  for (Server *s : servers) {
    long rss, threads;
    s->usage(&rss, &threads);
    rss0[s] = rss_max[s] = rss;
    threads_max[s] = threads;
  }

  std::vector<std::thread> attacks;
  if (use_dg && raw >= 0) attacks.emplace_back(attack_port0, raw, dg.addr, o.port0, o.seconds);
  if (use_dg && o.dg_trickle) attacks.emplace_back(attack_dg_trickle, dg.addr, o.dg_trickle);
  if (use_dg && o.way_silent) attacks.emplace_back(attack_way, dg.addr, o.way_silent, false, 0x52000000u);
  if (use_dg && o.way_nocall) attacks.emplace_back(attack_way, dg.addr, o.way_nocall, true, 0x53000000u);
  if (use_cn && o.cn_trickle) attacks.emplace_back(attack_cn_trickle, cn.addr, o.cn_trickle);
  for (unsigned i = 0; use_cn && i < o.ctx_flood; i++) attacks.emplace_back(attack_ctx_flood, cn.addr);

  const auto start = Clock::now();
  auto next_call = start, next_report = start + std::chrono::seconds(o.report);
  bool capped = false;
  while (!capped && Clock::now() < start + std::chrono::seconds(o.seconds)) {
    if (Clock::now() >= next_call) {
      each_client([](NormalClient &c) { c.call_once(); });
      next_call += std::chrono::milliseconds(o.interval_ms);
    }
    for (Server *s : servers) {
      long rss, threads;
      s->usage(&rss, &threads);
      rss_max[s] = std::max(rss_max[s], rss);
      threads_max[s] = std::max(threads_max[s], threads);
      if (o.rss_cap_mb && rss > static_cast<long>(o.rss_cap_mb) * 1024) {
        printf("t=%ds | %s server holds %s, above the cap: the run ends here\n",
               static_cast<int>(ms_since(start) / 1000), s->name, mib(rss).c_str());
        capped = true;
      }
    }
    if (Clock::now() >= next_report) {
      std::string line = "t=" + std::to_string(static_cast<int>(ms_since(start) / 1000)) + "s";
      for (size_t i = 0; i < servers.size(); i++) {
        long rss, threads;
        servers[i]->usage(&rss, &threads);
        char text[256];
        snprintf(text, sizeof text, " | %s: %s %ld threads%s", servers[i]->name, mib(rss).c_str(), threads,
                 servers[i]->alive() || !servers[i]->started ? "" : " STOPPED");
        line += text;
        for (auto &c : clients[i]) {
          NormalClient::Figures f = c->take_interval();
          snprintf(text, sizeof text, ", %s calls %u answered %u failed %u late %u worst %.0f ms",
                   c.get() == clients[i][0].get() ? "null" : c->name(), f.started, f.answered, f.failed, f.late,
                   f.worst_ms);
          line += text;
        }
      }
      char sent[256];
      snprintf(sent, sizeof sent,
               " | sent: port0 %u, dg trickle %u, cn trickle %u (%u reconnects), way %u (questions %u, "
               "nocalls %u), alter-contexts %u (%u reconnects)",
               g_sent.port0.load(), g_sent.dg_trickle.load(), g_sent.cn_trickle.load(),
               g_sent.cn_reconnects.load(), g_sent.way_requests.load(), g_sent.way_questions.load(),
               g_sent.way_nocalls.load(), g_sent.alter_contexts.load(), g_sent.ctx_reconnects.load());
      printf("%s%s\n", line.c_str(), sent);
      fflush(stdout);
      next_report += std::chrono::seconds(o.report);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  g_stop = true;
  for (std::thread &t : attacks) t.join();

  bool good = !capped;
  printf("summary after %d s:\n", static_cast<int>(ms_since(start) / 1000));
  for (size_t i = 0; i < servers.size(); i++) {
    Server *s = servers[i];
    const bool stopped = s->started && !s->alive();
    const bool listening = !stopped && clients[i][0]->listening(static_cast<int>(o.late_ms));
    long rss, threads;
    s->usage(&rss, &threads);
    const long growth = rss_max[s] - rss0[s];
    printf(
        "  %s: resident %s at the start, %s at most (+%s), %s at the end; threads %ld at most, %ld at the end; "
        "listening at the end: %s\n",
        s->name, mib(rss0[s]).c_str(), mib(rss_max[s]).c_str(), mib(growth).c_str(), mib(rss).c_str(),
        threads_max[s], threads,
        listening ? "yes"
        : stopped ? "NO, it stopped"
                  : "no answer to the management call in time");
    good = good && listening && growth <= static_cast<long>(o.max_growth_mb) * 1024;
    for (auto &c : clients[i]) {
      NormalClient::Figures f = c->total();
      printf(
          "    %s calls %u, answered %u, failed %u (first status %08x), late %u, not started %u (all %d slots "
          "out), worst %.0f ms\n",
          c.get() == clients[i][0].get() ? "null" : c->name(), f.started, f.answered, f.failed, c->last_error(),
          f.late, f.no_slot, NormalClient::kSlots, f.worst_ms);
      good = good && f.failed == 0 && f.late == 0 && f.no_slot == 0;
    }
  }
  printf(
      "  sent: port0 %u, dg trickle %u, cn trickle %u (%u reconnects), way requests %u (questions %u, "
      "nocalls %u), alter-contexts %u (%u reconnects)\n",
      g_sent.port0.load(), g_sent.dg_trickle.load(), g_sent.cn_trickle.load(), g_sent.cn_reconnects.load(),
      g_sent.way_requests.load(), g_sent.way_questions.load(), g_sent.way_nocalls.load(),
      g_sent.alter_contexts.load(), g_sent.ctx_reconnects.load());
  printf("%s\n", good ? "held" : "FAILED");
  fflush(stdout);
  each_client([](NormalClient &c) { c.end_processes(); });
  for (Server *s : servers) s->stop();
  // Normal calls may still be out on their threads: leave without running
  // the static destructors under them.
  _exit(good ? 0 : 1);
}
