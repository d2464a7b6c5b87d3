// The server the separate-process tests start: it offers the management
// interface and the test interface over one protocol sequence on an
// ephemeral port of 127.0.0.1.
//
//   rpc_proc_server <protseq> [--authorize] [--fake-clock] [--threads N]
//                   [--max-connections N]
//
// It serves with N call threads (20 unless --threads says otherwise), and
// over connections at most N connections at once (the runtime's default
// unless --max-connections gives one other than 0).
//
// Its first line on stdout is the string binding of its endpoint; later
// lines report events ("nap <ms>", "napped <cancelled>", "rundown <tag>
// <second>"). Commands on stdin, one a line, each answered by one line:
//   stats            "stats <calls in> <calls out> <packets in> <packets out>"
//   advance <s>      (fake clock) moves the clock on a second at a time,
//                    "at <second>"
//   passes <n>       (fake clock) waits for the liveness monitor's n-th
//                    round, "passes <rounds>"
//   held             "held <bytes> <resident KiB> <name> <count> ...": the
//                    bytes of answers its managers have filled whose calls
//                    have not yet ended (a fill's answer counts from its
//                    manager until its stub returns), and its resident
//                    memory at that moment, so that a watcher can tell the
//                    runtime's own growth from the answers it was asked
//                    for; then what the runtime holds for its peers, by
//                    name: "hosts" (client hosts with an entry), and over
//                    datagrams "reservations" (the packet pool's),
//                    "gathered" and "answers" (packets held for requests
//                    gathered and answers left to the transmit queue, as
//                    the budgets count them), "inuse" (the packet pool's
//                    packets in use, received and to be sent), "made" (the
//                    blocks the pool has made: what it keeps, in use or
//                    free), "budgets" (the two budgets' sizes together),
//                    "busy" (call threads running a call), "activities"
//                    (entries of the server's activity table) and
//                    "questions" (who-are-you questions out), over
//                    connections "connections" (server connections open)
//                    and "sendq" (bytes waiting in the send queues); and
//                    "locked", the milliseconds the command waited for the
//                    runtime's global mutex (at 1000 it gave up, and the
//                    counts read under that mutex are left out: a server
//                    whose mutex stays taken has hung)
//   stop             stops listening
// Seconds are counted from the start of the fake clock. It also stops on
// end of input, on SIGTERM, and on a remote stop request when --authorize
// installed an authorization function that allows everything; it prints
// "stopped" and exits with 0.
#include <malloc.h>
#include <signal.h>
#include <stdio.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "rpc/comif.h"
#include "rpc/cominit.h"
#include "rpc/comcthd.h"
#include "rpc/commgmt.h"
#include "rpc/comnet.h"
#include "rpc/compeer.h"
#include "rpc/comprot.h"
#include "rpc/cn/cnnet.h"
#include "rpc/cn/cnsendq.h"
#include "rpc/dce_pthread.h"
#include "rpc/dce_time.h"
#include "rpc/dg/dgbudget.h"
#include "rpc/dg/dglive.h"
#include "rpc/dg/dgpool.h"
#include "rpc/dg/dgquestion.h"
#include "rpc/dg/dgscall.h"
#include "rpc/dglimits.h"
#include "rpc/exc_handling.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcsts.h"
#include "tests/rpc/listen_port.h"
#include "tests/rpc/proc/common/peer.h"
#include "tests/rpc/proc/common/procif.h"

namespace {

using procpeer::say;
using procpeer::wait_for;

// ---- Managers ----
std::atomic<unsigned32> calls[proctest::kCountSlots];

// A context lives in the runtime's store from open until close or rundown,
// which take it back.
struct Context {
  unsigned32 tag;
};
std::unique_ptr<Context> take_back(pointer_t context) { return std::unique_ptr<Context>(static_cast<Context *>(context)); }

void m_null(rpc_binding_handle_t, unsigned32 *st) {
  calls[proctest::kNull]++;
  *st = rpc_s_ok;
}
void m_echo(rpc_binding_handle_t, unsigned32 n, const unsigned8 *in, unsigned8 *out, unsigned32 *st) {
  calls[proctest::kEcho]++;
  if (n) memcpy(out, in, n);
  *st = rpc_s_ok;
}
void m_xfer(rpc_binding_handle_t, unsigned32 n_in, const unsigned8 *in, unsigned32 n_out, unsigned8 *out,
            unsigned32 *hash, unsigned32 *st) {
  calls[proctest::kXfer]++;
  for (unsigned32 i = 0; i < n_out; i++) out[i] = proctest::xfer_byte(in, n_in, i);
  *hash = proctest::fnv1a(in, n_in);
  *st = rpc_s_ok;
}
void m_nap(rpc_binding_handle_t, unsigned32 ms, unsigned32 *cancelled, unsigned32 *st) {
  calls[proctest::kNap]++;
  say("nap %u", ms);
  volatile unsigned32 seen = 0;
  TRY
    for (unsigned32 slept = 0; slept < ms; slept += 50) {
      dce_timespec_t step = {0, 50000000};
      dce_pthread_delay_np(&step);
    }
  CATCH(exc_e_cancel)
    seen = 1;
  ENDTRY
  say("napped %u", static_cast<unsigned>(seen));
  *cancelled = seen;
  *st = rpc_s_ok;
}
pointer_t m_open(rpc_binding_handle_t, unsigned32 tag, unsigned32 *st) {
  calls[proctest::kOpen]++;
  *st = rpc_s_ok;
  return std::make_unique<Context>(Context{tag}).release();
}
void m_close(rpc_binding_handle_t, pointer_t context, unsigned32 *st) {
  calls[proctest::kClose]++;
  take_back(context);
  *st = rpc_s_ok;
}
void m_counts(rpc_binding_handle_t, unsigned32 n, unsigned32 *out, unsigned32 *st) {
  calls[proctest::kCounts]++;
  for (unsigned32 i = 0; i < n; i++) out[i] = i < proctest::kCountSlots ? calls[i].load() : 0;
  *st = rpc_s_ok;
}
// The bytes of answers filled by managers whose calls have not ended: in
// all, and on this thread's call (taken back when its stub returns).
std::atomic<uint64_t> answer_bytes{0};
thread_local uint64_t call_answer_bytes = 0;

void m_fill(rpc_binding_handle_t, unsigned32 n, unsigned8 *out, unsigned32 *st) {
  calls[proctest::kFill]++;
  answer_bytes += n;
  call_answer_bytes += n;
  for (unsigned32 i = 0; i < n; i++) out[i] = proctest::fill_byte(i);
  *st = rpc_s_ok;
}
void m_digest(rpc_binding_handle_t, unsigned32 n, const unsigned8 *in, unsigned32 *hash, unsigned32 *st) {
  calls[proctest::kDigest]++;
  *hash = proctest::fnv1a(in, n);
  *st = rpc_s_ok;
}
void call_ended() {
  answer_bytes -= call_answer_bytes;
  call_answer_bytes = 0;
}

long resident_kib() {
  std::ifstream f("/proc/self/status");
  for (std::string l; std::getline(f, l);)
    if (l.rfind("VmRSS:", 0) == 0) return atol(l.c_str() + 6);
  return -1;
}

void m_rundown(pointer_t context) {
  std::unique_ptr<Context> c = take_back(context);
  calls[proctest::kRundownSlot]++;
  say("rundown %u %u", c->tag, procpeer::seconds_since_start());
}

const proctest::Managers managers = {m_null,  m_echo,   m_xfer, m_nap, m_open,
                                     m_close, m_counts, m_fill, m_digest};

boolean32 allow_all(rpc_binding_handle_t, unsigned32, unsigned32 *st) {
  *st = rpc_s_ok;
  return TRUE;
}

unsigned32 call_threads = 20;

// Takes the runtime's global mutex, waiting up to a second: the
// milliseconds it waited, or 1000 (not taken) when it did not come free.
unsigned global_mutex_within_a_second() {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    const long long waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    if (RPC_MUTEX_TRY_LOCK(rpc_g_global_mutex) == 1) return static_cast<unsigned>(std::min(waited, 999LL));
    if (waited >= 1000) return 1000;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// What the runtime holds for its peers, as the held command reports it
// after the managers' bytes and the resident memory.
std::string held_for_peers(bool dg) {
  char text[512];
  const unsigned locked = global_mutex_within_a_second();
  // Read under the global mutex, when it came free.
  unsigned32 activities = 0, connections = 0;
  if (locked < 1000) {
    activities = rpc__dg_sct_count();
    connections = rpc_g_cn_server_connections;
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  }
  const unsigned32 idle = rpc__cthread_idle_count();
  const unsigned32 busy = call_threads > idle ? call_threads - idle : 0;
  if (dg) {
    RPC_MUTEX_LOCK(rpc_g_dg_pkt_pool.pkt_mutex);
    const rpc_dg_pkt_pool_t &pool = rpc_g_dg_pkt_pool;
    const unsigned32 reservations = pool.reservations, inuse = pool.active_rqes + pool.active_xqes,
                     made = pool.max_pkt_count - pool.pkt_count;
    RPC_MUTEX_UNLOCK(rpc_g_dg_pkt_pool.pkt_mutex);
    int n = snprintf(text, sizeof text,
                     " hosts %u reservations %u gathered %u answers %u inuse %u made %u budgets %u busy %u locked %u",
                     rpc__peer_entries(), reservations, rpc__dg_pkt_held(rpc_e_dg_held_gathered),
                     rpc__dg_pkt_held(rpc_e_dg_held_answers), inuse, made,
                     rpc_g_dg_max_gathered_pkts + rpc_g_dg_max_answer_pkts, busy, locked);
    if (locked < 1000)
      snprintf(text + n, sizeof text - n, " activities %u questions %u", activities, rpc__dg_questions_out());
  } else {
    int n = snprintf(text, sizeof text, " hosts %u sendq %zu busy %u locked %u", rpc__peer_entries(),
                     rpc__cn_sendq_total(), busy, locked);
    if (locked < 1000) snprintf(text + n, sizeof text - n, " connections %u", connections);
  }
  return text;
}

// ---- Set-up ----
void stop() {
  unsigned32 st;
  rpc_mgmt_stop_server_listening(nullptr, &st);
}

void commands(bool fake, bool dg) {
  char line[256];
  while (fgets(line, sizeof line, stdin)) {
    unsigned n = 0;
    if (strncmp(line, "stats", 5) == 0) {
      rpc_stats_vector_p_t v = nullptr;
      unsigned32 st;
      rpc_mgmt_inq_stats(nullptr, &v, &st);
      if (st != rpc_s_ok) {
        say("error %08x", st);
        continue;
      }
      say("stats %u %u %u %u", v->stats[rpc_c_stats_calls_in], v->stats[rpc_c_stats_calls_out],
          v->stats[rpc_c_stats_pkts_in], v->stats[rpc_c_stats_pkts_out]);
      rpc_mgmt_stats_vector_free(&v, &st);
    } else if (fake && sscanf(line, "advance %u", &n) == 1) {
      for (unsigned i = 0; i < n; i++) procpeer::advance_second();
      say("at %u", procpeer::seconds_since_start());
    } else if (fake && sscanf(line, "passes %u", &n) == 1) {
      wait_for([n] { return rpc__dg_monitor_passes() >= n; }, 10000);
      say("passes %u", rpc__dg_monitor_passes());
    } else if (strncmp(line, "held", 4) == 0) {
      say("held %llu %ld%s", static_cast<unsigned long long>(answer_bytes.load()), resident_kib(),
          held_for_peers(dg).c_str());
    } else if (strncmp(line, "stop", 4) == 0) {
      break;
    } else {
      say("unknown command");
    }
  }
  stop();
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr,
            "usage: rpc_proc_server <protseq> [--authorize] [--fake-clock] [--threads N] [--max-connections N]\n");
    return 2;
  }
  bool authorize = false, fake = false;
  for (int i = 2; i < argc; i++) {
    if (strcmp(argv[i], "--authorize") == 0) authorize = true;
    if (strcmp(argv[i], "--fake-clock") == 0) fake = true;
    if (strcmp(argv[i], "--threads") == 0 && i + 1 < argc) call_threads = static_cast<unsigned32>(atoi(argv[++i]));
    if (strcmp(argv[i], "--max-connections") == 0 && i + 1 < argc) {
      const unsigned32 n = static_cast<unsigned32>(strtoul(argv[++i], nullptr, 10));
      if (n) rpc_g_cn_max_server_connections = n;
    }
  }
  if (call_threads == 0) call_threads = 1;
  // SIGTERM is taken by a thread of its own; every thread inherits the mask.
  sigset_t term;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &term, nullptr);
  signal(SIGPIPE, SIG_IGN);

  // Large blocks (the answers of fill) are mapped for themselves and given
  // back when freed, whatever sizes came before: left to itself the
  // allocator keeps freed answers in its heaps, which would read as the
  // runtime's growth.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  if (fake) dce_time_use_fake(procpeer::kFakeStart, 0);
  dce_pthread_init();
  rpc__init();
  unsigned32 st;
  const std::string protseq = argv[1];
  rpc_server_use_protseq(reinterpret_cast<const unsigned char *>(protseq.c_str()), call_threads, &st);
  if (st != rpc_s_ok) {
    fprintf(stderr, "rpc_proc_server: %s: status %08x\n", protseq.c_str(), st);
    return 1;
  }
  rpc_server_register_if(proctest::server_ifspec(), nullptr, const_cast<proctest::Managers *>(&managers), &st);
  if (st != rpc_s_ok) {
    fprintf(stderr, "rpc_proc_server: register: status %08x\n", st);
    return 1;
  }
  proctest::set_context_rundown(m_rundown);
  proctest::set_server_call_end(call_ended);
  if (authorize) rpc_mgmt_set_authorization_fn(allow_all, &st);
  unsigned32 protocol = protseq.rfind("ncadg_", 0) == 0 ? RPC_C_PROTOCOL_ID_NCADG : RPC_C_PROTOCOL_ID_NCACN;
  unsigned port = rpctest::server_port(protocol);
  if (port == 0) {
    fprintf(stderr, "rpc_proc_server: no endpoint\n");
    return 1;
  }

  std::thread([term] {
    int sig = 0;
    if (sigwait(&term, &sig) != 0) return;
    wait_for([] { return rpc__server_is_listening() != 0; }, 10000);
    stop();
  }).detach();
  // The listener must be running before a stop can take effect: commands
  // start once it is.
  std::thread([fake, protocol] {
    wait_for([] { return rpc__server_is_listening() != 0; }, 10000);
    commands(fake, protocol == RPC_C_PROTOCOL_ID_NCADG);
  }).detach();

  say("%s:127.0.0.1[%u]", protseq.c_str(), port);
  rpc_server_listen(call_threads, &st);
  say("stopped");
  // The runtime's threads are still running: leave without running the
  // static destructors under them.
  fflush(stdout);
  _exit(st == rpc_s_ok ? 0 : 1);
}
