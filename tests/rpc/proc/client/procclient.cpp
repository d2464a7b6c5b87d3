// The client processes of the separate-process tests.
//
//   rpc_proc_client one <binding>
//       one null call; "ok", or "error <status>".
//   rpc_proc_client hold <binding> <n> [--fake-clock]
//       opens contexts tagged 1..n ("held <n>"), then takes commands on
//       stdin: "advance <s>" moves the fake clock on a second at a time
//       ("at <second> maint <rounds of the liveness calls>"), "close"
//       closes them ("closed"). Leaves at end of input.
//   rpc_proc_client xfer <binding>
//       one xfer call (not idempotent) of 16 bytes each way; "ok", or
//       "error <status>" (ffffffff: answered wrong).
//   rpc_proc_client nap <binding> <ms>
//       opens context 1 ("held 1"), then naps on the server ("napped ...").
//   rpc_proc_client load <binding> <threads> <calls> <seed>
//       each thread with a binding of its own makes the calls, each echoing
//       a payload no other call of any process sends; "load <good> <bad>".
//   rpc_proc_client calls <binding> <xfer|fill> <bytes>[,<bytes>...] <rounds>
//       one client of a crowd: says "ready" once the runtime has started
//       and waits for a line on stdin (its crowd starts together), then
//       makes the calls one after another on one binding, each size in
//       turn, the list `rounds` times: xfer calls sending requests of those
//       sizes (not idempotent), or fill calls asking for answers of those
//       sizes (idempotent; a fragmented answer is acknowledged). Says "call
//       <bytes> <status> <ms>" for each (ffffffff: answered wrong), then
//       "done".
//   rpc_proc_client stepped <binding>
//       one null call on one binding for each line "call" on stdin, each
//       answered "ok" or "error <status>"; leaves at end of input. The
//       calls share the binding's connection while the server keeps it.
// Any mode takes --from <address> last: the process's sockets are bound to
// that address (the system picks the port), so that a crowd of processes
// on one machine is a crowd of client hosts to the server. The runtime
// binds and connects through the system's calls, which this program alone
// is linked to reach through the wrappers below.
// Exits with 0 when every call did what was asked.
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <arpa/inet.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "rpc/combind.h"
#include "rpc/cominit.h"
#include "rpc/dce_pthread.h"
#include "rpc/dg/dgccall.h"
#include "rpc/dg/dglive.h"
#include "rpc/rpcsts.h"
#include "tests/rpc/proc/common/peer.h"
#include "tests/rpc/proc/common/procif.h"

// The address every socket of the process is bound to (--from), or none.
namespace {
in_addr g_from{};
bool g_from_set = false;
}  // namespace

// The system's calls, as the linker's --wrap hands them over: an IPv4
// socket bound to any address gets the --from address instead (its port
// as asked), and one connected before any bind is bound to it first.
extern "C" {
int __real_bind(int fd, const struct sockaddr *addr, socklen_t len);
int __real_connect(int fd, const struct sockaddr *addr, socklen_t len);

int __wrap_bind(int fd, const struct sockaddr *addr, socklen_t len) {
  if (!g_from_set || !addr || addr->sa_family != AF_INET || len < sizeof(sockaddr_in))
    return __real_bind(fd, addr, len);
  sockaddr_in at;
  memcpy(&at, addr, sizeof at);
  if (at.sin_addr.s_addr == htonl(INADDR_ANY)) at.sin_addr = g_from;
  return __real_bind(fd, reinterpret_cast<const sockaddr *>(&at), sizeof at);
}

int __wrap_connect(int fd, const struct sockaddr *addr, socklen_t len) {
  if (g_from_set && addr && addr->sa_family == AF_INET) {
    sockaddr_in local{};
    socklen_t local_len = sizeof local;
    if (getsockname(fd, reinterpret_cast<sockaddr *>(&local), &local_len) == 0 && local.sin_family == AF_INET &&
        local.sin_port == 0) {
      local.sin_addr = g_from;
      const int yes = 1;
      setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &yes, sizeof yes);
      if (__real_bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0) return -1;
    }
  }
  return __real_connect(fd, addr, len);
}
}

namespace {

using procpeer::say;

rpc_binding_handle_t bind(const char *text) {
  rpc_binding_handle_t b = nullptr;
  unsigned32 st;
  rpc_binding_from_string_binding(reinterpret_cast<const unsigned char *>(text), &b, &st);
  if (st != rpc_s_ok) {
    say("error %08x", st);
    exit(1);
  }
  return b;
}

// One call through a binding of its own; says how it ended.
int call_once(const char *binding, unsigned32 (*call)(rpc_binding_handle_t b)) {
  rpc_binding_handle_t b = bind(binding);
  const unsigned32 st = call(b);
  unsigned32 ignored;
  rpc_binding_free(&b, &ignored);
  if (st != rpc_s_ok) {
    say("error %08x", st);
    return 1;
  }
  say("ok");
  return 0;
}

int stepped(const char *binding) {
  rpc_binding_handle_t b = bind(binding);
  int failed = 0;
  char line[64];
  while (fgets(line, sizeof line, stdin)) {
    if (strncmp(line, "call", 4) != 0) continue;
    unsigned32 st;
    proctest::null_op(b, &st);
    if (st == rpc_s_ok) {
      say("ok");
    } else {
      say("error %08x", st);
      failed = 1;
    }
  }
  unsigned32 ignored;
  rpc_binding_free(&b, &ignored);
  return failed;
}

unsigned32 null_call(rpc_binding_handle_t b) {
  unsigned32 st;
  proctest::null_op(b, &st);
  return st;
}

unsigned32 xfer_call(rpc_binding_handle_t b) {
  const unsigned8 in[16] = {'x', 'f', 'e', 'r', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  unsigned8 out[16] = {};
  unsigned32 hash = 0, st;
  proctest::xfer(b, sizeof in, in, sizeof out, out, &hash, &st);
  if (st != rpc_s_ok) return st;
  bool right = hash == proctest::fnv1a(in, sizeof in);
  for (size_t i = 0; i < sizeof out; i++) right = right && out[i] == proctest::xfer_byte(in, sizeof in, i);
  return right ? rpc_s_ok : 0xFFFFFFFFu;
}

// Opens contexts 1..n; false (having said why) when one fails.
bool open_contexts(rpc_binding_handle_t b, unsigned n, std::vector<rpc_stub_context_handle_t> *held) {
  for (unsigned tag = 1; tag <= n; tag++) {
    rpc_stub_context_handle_t h = nullptr;
    unsigned32 st;
    proctest::open(b, tag, &h, &st);
    if (st != rpc_s_ok || !h) {
      say("error %08x", st);
      return false;
    }
    held->push_back(h);
  }
  say("held %u", n);
  return true;
}

int hold(const char *binding, unsigned n, bool fake) {
  rpc_binding_handle_t b = bind(binding);
  std::vector<rpc_stub_context_handle_t> held;
  // The liveness thread starts with the first context and waits 20 seconds
  // of the clock between rounds: its rounds fall on the test's multiples of
  // 20 only when each of its waits begins before the clock moves on. Its
  // wait is the one the clock's waiters gain.
  const unsigned32 idle = fake ? dce_time_fake_waiters() : 0;
  auto liveness_waits = [idle] {
    procpeer::wait_for([idle] { return dce_time_fake_waiters() > idle; }, 5000);
  };
  if (!open_contexts(b, n, &held)) return 1;
  if (fake) liveness_waits();
  char line[128];
  while (fgets(line, sizeof line, stdin)) {
    unsigned s = 0;
    if (fake && sscanf(line, "advance %u", &s) == 1) {
      for (unsigned i = 0; i < s; i++) {
        unsigned32 rounds = rpc__dg_maintain_passes();
        procpeer::advance_second();
        // A round of liveness calls falls due every 20 seconds: let it end.
        // Its call is a real exchange with the server, which a loaded
        // machine (sanitizer builds, parallel tests) can hold up for
        // seconds; the wait ends as soon as the round does.
        if (procpeer::seconds_since_start() % RPC_C_DG_MAINTAIN_PERIOD == 0) {
          procpeer::wait_for([rounds] { return rpc__dg_maintain_passes() != rounds; }, 15000);
          liveness_waits();
        }
      }
      say("at %u maint %u", procpeer::seconds_since_start(), rpc__dg_maintain_passes());
    } else if (strncmp(line, "close", 5) == 0) {
      for (rpc_stub_context_handle_t &h : held) {
        unsigned32 st;
        proctest::close(b, &h, &st);
        if (st != rpc_s_ok || h) {
          say("error %08x", st);
          return 1;
        }
      }
      say("closed");
    } else {
      say("unknown command");
    }
  }
  fflush(stdout);
  _exit(0);
}

int nap(const char *binding, unsigned ms) {
  rpc_binding_handle_t b = bind(binding);
  std::vector<rpc_stub_context_handle_t> held;
  if (!open_contexts(b, 1, &held)) return 1;
  unsigned32 cancelled = 0, st;
  proctest::nap(b, ms, &cancelled, &st);
  say("napped %08x %u", st, cancelled);
  fflush(stdout);
  _exit(st == rpc_s_ok ? 0 : 1);
}

// The payload of one call: names the process's seed, the thread and the
// call, then bytes that follow from them; lengths vary from call to call.
std::vector<unsigned8> payload(unsigned seed, unsigned thread, unsigned call) {
  std::vector<unsigned8> p(12 + (call * 37 + thread * 11) % 500);
  const unsigned32 words[3] = {seed, thread, call};
  memcpy(p.data(), words, sizeof words);
  unsigned32 x = seed * 2654435761u ^ thread * 40503u ^ call;
  for (size_t i = 12; i < p.size(); i++) {
    x = x * 1103515245u + 12345u;
    p[i] = static_cast<unsigned8>(x >> 16);
  }
  return p;
}

int load(const char *binding, unsigned threads, unsigned calls, unsigned seed) {
  std::atomic<unsigned> good{0}, bad{0};
  std::atomic<unsigned32> first_status{0};
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; t++) {
    workers.emplace_back([&, t] {
      rpc_binding_handle_t b = bind(binding);
      std::vector<unsigned8> back;
      for (unsigned c = 0; c < calls; c++) {
        std::vector<unsigned8> p = payload(seed, t, c);
        back.assign(p.size(), 0);
        unsigned32 st;
        proctest::echo(b, static_cast<unsigned32>(p.size()), p.data(), back.data(), &st);
        if (st == rpc_s_ok && back == p) {
          good++;
        } else {
          bad++;
          unsigned32 none = 0;
          first_status.compare_exchange_strong(none, st == rpc_s_ok ? 0xFFFFFFFFu : st);
        }
      }
      unsigned32 st;
      rpc_binding_free(&b, &st);
    });
  }
  for (std::thread &w : workers) w.join();
  say("load %u %u %08x", good.load(), bad.load(), first_status.load());
  return bad == 0 ? 0 : 1;
}

// One call of a crowd's client: an xfer sending `bytes` (its answer and
// hash checked) or a fill asking for `bytes` (every byte checked).
unsigned32 crowd_call(rpc_binding_handle_t b, bool fill, unsigned32 bytes, std::vector<unsigned8> &buffer) {
  unsigned32 st;
  buffer.resize(bytes);
  if (fill) {
    proctest::fill(b, bytes, buffer.data(), &st);
    if (st != rpc_s_ok) return st;
    for (unsigned32 i = 0; i < bytes; i++)
      if (buffer[i] != proctest::fill_byte(i)) return 0xFFFFFFFFu;
    return rpc_s_ok;
  }
  for (unsigned32 i = 0; i < bytes; i++) buffer[i] = static_cast<unsigned8>(i * 7 + (i >> 12));
  unsigned8 out[16] = {};
  unsigned32 hash = 0;
  proctest::xfer(b, bytes, buffer.data(), sizeof out, out, &hash, &st);
  if (st != rpc_s_ok) return st;
  bool right = hash == proctest::fnv1a(buffer.data(), bytes);
  for (size_t i = 0; i < sizeof out; i++) right = right && out[i] == proctest::xfer_byte(buffer.data(), bytes, i);
  return right ? rpc_s_ok : 0xFFFFFFFFu;
}

int crowd(const char *binding, const std::string &op, const char *sizes, unsigned rounds) {
  std::vector<unsigned32> list;
  for (const char *p = sizes; *p;) {
    char *end = nullptr;
    const unsigned long n = strtoul(p, &end, 10);
    if (end == p || n == 0 || n > (64u << 20) || (*end && *end != ',')) {
      fprintf(stderr, "rpc_proc_client: bad sizes \"%s\"\n", sizes);
      return 2;
    }
    list.push_back(static_cast<unsigned32>(n));
    p = *end ? end + 1 : end;
  }
  if (op != "xfer" && op != "fill") return 2;
  rpc_binding_handle_t b = bind(binding);
  say("ready");
  char line[16];
  const bool go = fgets(line, sizeof line, stdin) != nullptr;
  std::vector<unsigned8> buffer;
  unsigned failed = go ? 0 : 1;
  for (unsigned r = 0; go && r < rounds; r++)
    for (unsigned32 bytes : list) {
      const auto start = std::chrono::steady_clock::now();
      const unsigned32 st = crowd_call(b, op == "fill", bytes, buffer);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      say("call %u %08x %.0f", bytes, st, ms);
      if (st != rpc_s_ok) failed++;
    }
  say("done");
  // The runtime's client acknowledges an answer it was sent in fragments,
  // or a call's that was not idempotent, a few seconds after the call (or
  // at its next call): a client that left at once would leave the server
  // its last answer unacknowledged.
  std::this_thread::sleep_for(std::chrono::seconds(RPC_C_DG_FINAL_ACK_WAIT + 2));
  unsigned32 st;
  rpc_binding_free(&b, &st);
  return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: rpc_proc_client <one|xfer|stepped|hold|nap|load|calls> <binding> ... [--from <address>]\n");
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  if (argc >= 5 && strcmp(argv[argc - 2], "--from") == 0) {
    if (inet_pton(AF_INET, argv[argc - 1], &g_from) != 1) {
      fprintf(stderr, "rpc_proc_client: no address \"%s\"\n", argv[argc - 1]);
      return 2;
    }
    g_from_set = true;
    argc -= 2;
  }
  const std::string mode = argv[1];
  const char *binding = argv[2];
  bool fake = argc > 4 && strcmp(argv[argc - 1], "--fake-clock") == 0;
  if (fake) dce_time_use_fake(procpeer::kFakeStart, 0);
  dce_pthread_init();
  rpc__init();
  if (mode == "one") return call_once(binding, null_call);
  if (mode == "xfer") return call_once(binding, xfer_call);
  if (mode == "stepped") return stepped(binding);
  if (mode == "hold" && argc >= 4) return hold(binding, static_cast<unsigned>(atoi(argv[3])), fake);
  if (mode == "nap" && argc >= 4) return nap(binding, static_cast<unsigned>(atoi(argv[3])));
  if (mode == "calls" && argc >= 6)
    return crowd(binding, argv[3], argv[4], static_cast<unsigned>(atoi(argv[5])));
  if (mode == "load" && argc >= 6)
    return load(binding, static_cast<unsigned>(atoi(argv[3])), static_cast<unsigned>(atoi(argv[4])),
                static_cast<unsigned>(atoi(argv[5])));
  fprintf(stderr, "rpc_proc_client: bad arguments\n");
  return 2;
}
