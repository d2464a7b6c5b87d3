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
// Exits with 0 when every call did what was asked.
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "rpc/combind.h"
#include "rpc/cominit.h"
#include "rpc/dce_pthread.h"
#include "rpc/dg/dglive.h"
#include "rpc/rpcsts.h"
#include "tests/rpc/proc/common/peer.h"
#include "tests/rpc/proc/common/procif.h"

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
  unsigned32 st = call(b);
  if (st != rpc_s_ok) {
    say("error %08x", st);
    return 1;
  }
  say("ok");
  rpc_binding_free(&b, &st);
  return 0;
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

}  // namespace

int main(int argc, char **argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: rpc_proc_client <one|xfer|hold|nap|load> <binding> ...\n");
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  const std::string mode = argv[1];
  const char *binding = argv[2];
  bool fake = argc > 4 && strcmp(argv[argc - 1], "--fake-clock") == 0;
  if (fake) dce_time_use_fake(procpeer::kFakeStart, 0);
  dce_pthread_init();
  rpc__init();
  if (mode == "one") return call_once(binding, null_call);
  if (mode == "xfer") return call_once(binding, xfer_call);
  if (mode == "hold" && argc >= 4) return hold(binding, static_cast<unsigned>(atoi(argv[3])), fake);
  if (mode == "nap" && argc >= 4) return nap(binding, static_cast<unsigned>(atoi(argv[3])));
  if (mode == "load" && argc >= 6)
    return load(binding, static_cast<unsigned>(atoi(argv[3])), static_cast<unsigned>(atoi(argv[4])),
                static_cast<unsigned>(atoi(argv[5])));
  fprintf(stderr, "rpc_proc_client: bad arguments\n");
  return 2;
}
