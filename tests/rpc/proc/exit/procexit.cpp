// A process that leaves by exit() while the runtime serves and calls: it
// serves the test interface over ncacn_ip_tcp and ncadg_ip_udp on
// 127.0.0.1 and calls itself on both, two caller threads each, every call
// a nap of 0.4 s (deaf to cancels until its end) under a cancel time-out,
// the callers cancelled every 60 ms. Once each protocol has answered a
// call whose manager saw the cancel, main waits until every caller is
// three cancels into a call (a connection caller's cancel timer is then
// armed, and its call ends as the process exits) and calls exit(0). An
// exit handler of its own, registered before the runtime starts (so run
// after the static objects made later are gone), lingers 0.3 s: the
// runtime's listener, timer, receiver and call threads and the callers run
// on meanwhile, and every table they reach must still be there (under
// AddressSanitizer a use after free ends the process with a report).
//
//   rpc_proc_exit
//
// Says "exiting" before the exit and exits with 0; with 1, saying why,
// when it cannot serve, or within 60 s a protocol answers no cancelled
// call or the callers are never in calls at once.
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "rpc/combind.h"
#include "rpc/cominit.h"
#include "rpc/commgmt.h"
#include "rpc/comnet.h"
#include "rpc/comprot.h"
#include "rpc/dce_pthread.h"
#include "rpc/exc_handling.h"
#include "rpc/rpcsts.h"
#include "tests/rpc/listen_port.h"
#include "tests/rpc/proc/common/peer.h"
#include "tests/rpc/proc/common/procif.h"

namespace {

using procpeer::say;

constexpr unsigned kCallersEach = 2;
constexpr unsigned32 kNapMs = 400;
constexpr auto kCancelEvery = std::chrono::milliseconds(60);
constexpr auto kLinger = std::chrono::milliseconds(300);

long long now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void m_null(rpc_binding_handle_t, unsigned32 *st) { *st = rpc_s_ok; }

// Naps deaf to cancels (so that its caller's cancel timer stays armed to
// the end), then takes a cancel posted meanwhile.
void m_nap(rpc_binding_handle_t, unsigned32 ms, unsigned32 *cancelled, unsigned32 *st) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  volatile unsigned32 seen = 0;
  TRY
    dce_pthread_testcancel();
  CATCH(exc_e_cancel)
    seen = 1;
  ENDTRY
  *cancelled = seen;
  *st = rpc_s_ok;
}

const proctest::Managers managers = {m_null, nullptr, nullptr, m_nap, nullptr, nullptr, nullptr, nullptr, nullptr};

struct Protocol {
  const char *protseq;
  unsigned32 id;
  char binding[64];
  std::atomic<unsigned> cancelled_answered{0};
};
Protocol protocols[] = {{"ncacn_ip_tcp", RPC_C_PROTOCOL_ID_NCACN, {}, {}},
                        {"ncadg_ip_udp", RPC_C_PROTOCOL_ID_NCADG, {}, {}}};

struct Caller {
  Protocol *protocol;
  dce_pthread_t thread;
  // When its call began; 0 between calls.
  std::atomic<long long> in_call_since_ms{0};
};
Caller callers[2 * kCallersEach];
// Callers bound and ready to be cancelled.
std::atomic<unsigned> ready{0};

// Naps on the server of its protocol until the process ends, a cancel
// (posted between calls or in one) taken as it comes.
dce_pthread_addr_t call(dce_pthread_addr_t arg) {
  Caller &c = *static_cast<Caller *>(arg);
  Protocol &p = *c.protocol;
  unsigned32 st;
  rpc_binding_handle_t b = nullptr;
  rpc_binding_from_string_binding(reinterpret_cast<const unsigned char *>(p.binding), &b, &st);
  if (st != rpc_s_ok) {
    say("%s: binding: status %08x", p.protseq, st);
    return nullptr;
  }
  rpc_mgmt_set_cancel_timeout(2, &st);
  ready++;
  for (;;) {
    TRY
      unsigned32 cancelled = 0;
      c.in_call_since_ms = now_ms();
      proctest::nap(b, kNapMs, &cancelled, &st);
      if (st == rpc_s_ok && cancelled) p.cancelled_answered++;
    CATCH_ALL
    ENDTRY
    c.in_call_since_ms = 0;
  }
}

void linger_on() { std::this_thread::sleep_for(kLinger); }

}  // namespace

int main() {
  signal(SIGPIPE, SIG_IGN);
  atexit(linger_on);
  dce_pthread_init();
  rpc__init();
  unsigned32 st;
  for (Protocol &p : protocols) {
    rpc_server_use_protseq(reinterpret_cast<const unsigned char *>(p.protseq), 4, &st);
    if (st != rpc_s_ok) {
      say("%s: status %08x", p.protseq, st);
      return 1;
    }
  }
  rpc_server_register_if(proctest::server_ifspec(), nullptr, const_cast<proctest::Managers *>(&managers), &st);
  if (st != rpc_s_ok) {
    say("register: status %08x", st);
    return 1;
  }
  for (Protocol &p : protocols) {
    const unsigned port = rpctest::server_port(p.id);
    if (port == 0) {
      say("%s: no endpoint", p.protseq);
      return 1;
    }
    snprintf(p.binding, sizeof p.binding, "%s:127.0.0.1[%u]", p.protseq, port);
  }
  std::thread([] {
    unsigned32 s;
    rpc_server_listen(4, &s);
  }).detach();
  if (!procpeer::wait_for([] { return rpc__server_is_listening() != 0; }, 10000)) {
    say("not listening");
    return 1;
  }

  for (unsigned i = 0; i < 2 * kCallersEach; i++) {
    callers[i].protocol = &protocols[i / kCallersEach];
    if (dce_pthread_create(&callers[i].thread, nullptr, call, &callers[i]) != 0) {
      say("no thread");
      return 1;
    }
  }
  std::thread([] {
    procpeer::wait_for([] { return ready == 2 * kCallersEach; }, 60000);
    for (;;) {
      std::this_thread::sleep_for(kCancelEvery);
      for (Caller &c : callers) dce_pthread_cancel(c.thread);
    }
  }).detach();

  for (Protocol &p : protocols)
    if (!procpeer::wait_for([&p] { return p.cancelled_answered > 0; }, 60000)) {
      say("%s: no cancelled call answered", p.protseq);
      return 1;
    }
  const bool deep = procpeer::wait_for(
      [] {
        for (Caller &c : callers) {
          const long long since = c.in_call_since_ms;
          if (since == 0 || now_ms() - since < 3 * kCancelEvery.count()) return false;
        }
        return true;
      },
      60000);
  if (!deep) {
    say("the callers were never all in a call at once");
    return 1;
  }
  say("exiting");
  exit(0);
}
