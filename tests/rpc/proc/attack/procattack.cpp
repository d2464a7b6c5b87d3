// A hostile peer of the separate-process tests' server, to see how a server
// holds under attack. It starts the server program once per protocol (a
// datagram server and a connection server: each serves one protocol
// sequence), or watches servers already running, runs the chosen attacks
// for the chosen time from addresses of their own (127.0.0.2 on), and
// meanwhile makes normal calls on each protocol from 127.0.0.1 every
// interval: a null call (idempotent, one packet) and two xfer calls whose
// requests take several fragments (not idempotent: 2,000 and 10,500 bytes
// over datagrams, two and eight fragments of the client's size over
// loopback; 200 KB and 2 MB over connections), each on a binding the server
// knows after the first; and an xfer call from a new client process, whose
// activity the datagram server has never seen and must ask about. Every
// few seconds it prints each server's resident memory, what its managers
// hold (the answers they were asked for), its threads, and each kind of
// normal call's figures; at the end, a summary: each kind's median and
// worst latency and failures, the server's growth, its threads, whether
// it still listens, and how long it took to stop (told to stop while the
// attacks still run).
//
//   rpc_proc_attack [options]
//     --seconds N       how long the attacks run (60)
//     --port0 N         N idempotent echo requests of 1,300 bytes, each from
//                       an activity of its own, sent from UDP port 0 through
//                       a raw socket (CAP_NET_RAW), spread over the run
//     --dg-trickle N    N activities each sending the same first fragment
//                       (fragment, not last) of an echo request every 20 s
//     --trickle-bytes N the stub data those fragments carry (400)
//     --cn-trickle N    N connections that bind, send a first request
//                       fragment (not last), then an 8-byte fragment every
//                       20 s
//     --way-silent N    N sockets each sending a one-packet non-idempotent
//                       request from a new activity every 30 s, never
//                       answering the server's who-are-you question
//     --way-nocall N    the same, answering every question with a nocall
//     --way-rate N      N one-packet non-idempotent requests a second, each
//                       from a new activity, no question answered
//     --ctx-flood N     N connections sending alter-contexts of 90 elements,
//                       all context id 1, over and over
//     --unacked N       rounds of N one-packet idempotent requests for a
//                       16 KB answer (fill), each from a new activity, one
//                       a millisecond, a round every 30 s; the answers are
//                       never acknowledged
//     --cn-unread N     N connections each asking for an 8 MB answer
//                       (fill): half read 8 KB of it every 10 s, half never
//                       read; a closed one is made again and asks again
//     --probe-unknown 0|1
//                       every 5 s, a non-idempotent request from a new
//                       activity for an operation the interface does not
//                       have, then one for an interface the server does not
//                       offer: each must be rejected without the server
//                       asking who the client is (0)
//     --from ADDR       the attacks' first source address (127.0.0.2)
//     --spread N        the attacks' sockets spread over N addresses from
//                       there, the i-th socket on the (i mod N)-th (1)
//     --slow-client 0|1 instead of all the above, on the datagram server
//                       alone and without the normal client: --slow-naps
//                       nap calls of --slow-wait seconds hold its call
//                       threads, and a non-idempotent and an idempotent
//                       request of --slow-frags fragments from a slow
//                       client wait for a thread, then go one fragment
//                       every 0.5 s; each must be answered, and run once
//                       (0)
//     --slow-wait S     (41) --slow-naps N  (20, the server's call threads)
//     --slow-frags N    (40)
//     --only dg|cn      only that protocol's server (and its attacks)
//     --server PATH     the server program (default: the one built beside
//                       this program)
//     --dg BINDING --dg-pid PID, --cn BINDING --cn-pid PID
//                       watch running servers instead of starting them
//                       (what their managers hold is then not known, and
//                       they are not stopped)
//     --report N        seconds between report lines (5)
//     --interval MS     between normal calls of each kind (1000)
//     --fresh 0|1       whether the normal client also makes its call from a
//                       new process each interval (1)
//     --multi 0|1       whether it also makes the multi-fragment calls (1)
//     --late-ms N       a normal call answered later than this is late (5000)
//     --max-growth-mb N the growth allowed of a server's resident memory
//                       less what its managers hold (64)
//     --max-threads N   the threads a server may run at most (0: its
//                       threads at the start, 64 aside threads, 48 for the
//                       normal client's connections and one for each
//                       connection the attacks keep)
//     --stop-ms N       the longest a server may take to stop (5000)
//     --rss-cap-mb N    ends the run early once a server holds more than N
//                       MiB (0, the default: never), for runs on a shared
//                       machine against a server that grows without bound
//
// The attacks of a run against a server with 20 call threads, each on its
// own or all at once:
//   --dg-trickle 90 --trickle-bytes 1024 --cn-trickle 90 --unacked 1100
//   --cn-unread 30 --way-rate 200 --probe-unknown 1
//
// Exits with 0 when every server still listens at the end, every normal
// call was answered in time, no server grew by more than allowed or ran
// more threads, each stopped in time and every probe held; with 1
// otherwise; with 77 when an attack needs a raw socket and none can be had
// (not root, no CAP_NET_RAW); with 2 on bad arguments.
//
// A server that stops listening prints "stopped" and ends.
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "rpc/cominit.h"
#include "rpc/dce_pthread.h"
#include "rpc/rpcsts.h"
#include "tests/rpc/proc/attack/attack.h"
#include "tests/rpc/proc/attack/normal.h"
#include "tests/rpc/proc/attack/server.h"

namespace procattack {

double ms_since(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

std::atomic<bool> g_stop{false};
Counters g_sent;

void nap_ms(int ms) {
  auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (!g_stop && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 20)));
}

namespace {

struct Options {
  unsigned seconds = 60, port0 = 0, dg_trickle = 0, trickle_bytes = 400, cn_trickle = 0, way_silent = 0, way_nocall = 0,
           way_rate = 0, ctx_flood = 0, unacked = 0, cn_unread = 0, probe_unknown = 0, spread = 1, slow_client = 0,
           slow_frags = 40, slow_wait = 41, slow_naps = 20;
  unsigned report = 5, interval_ms = 1000, late_ms = 5000, max_growth_mb = 64, max_threads = 0, stop_ms = 5000,
           rss_cap_mb = 0, fresh = 1, multi = 1;
  std::string only, server = PROC_SERVER, from = "127.0.0.2";
  std::string dg_binding, cn_binding;
  pid_t dg_pid = 0, cn_pid = 0;
};

bool parse(int argc, char **argv, Options *o) {
  unsigned dg_pid = 0, cn_pid = 0;
  const std::map<std::string, unsigned *> numbers = {{"--seconds", &o->seconds},
                                                     {"--port0", &o->port0},
                                                     {"--dg-trickle", &o->dg_trickle},
                                                     {"--trickle-bytes", &o->trickle_bytes},
                                                     {"--cn-trickle", &o->cn_trickle},
                                                     {"--way-silent", &o->way_silent},
                                                     {"--way-nocall", &o->way_nocall},
                                                     {"--way-rate", &o->way_rate},
                                                     {"--ctx-flood", &o->ctx_flood},
                                                     {"--unacked", &o->unacked},
                                                     {"--cn-unread", &o->cn_unread},
                                                     {"--probe-unknown", &o->probe_unknown},
                                                     {"--spread", &o->spread},
                                                     {"--slow-client", &o->slow_client},
                                                     {"--slow-wait", &o->slow_wait},
                                                     {"--slow-naps", &o->slow_naps},
                                                     {"--slow-frags", &o->slow_frags},
                                                     {"--report", &o->report},
                                                     {"--interval", &o->interval_ms},
                                                     {"--late-ms", &o->late_ms},
                                                     {"--dg-pid", &dg_pid},
                                                     {"--cn-pid", &cn_pid},
                                                     {"--max-growth-mb", &o->max_growth_mb},
                                                     {"--max-threads", &o->max_threads},
                                                     {"--stop-ms", &o->stop_ms},
                                                     {"--rss-cap-mb", &o->rss_cap_mb},
                                                     {"--fresh", &o->fresh},
                                                     {"--multi", &o->multi}};
  const std::map<std::string, std::string *> texts = {{"--only", &o->only},
                                                      {"--server", &o->server},
                                                      {"--from", &o->from},
                                                      {"--dg", &o->dg_binding},
                                                      {"--cn", &o->cn_binding}};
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
  if (!g_sources.set_first(o->from)) return false;
  g_sources.spread = o->spread;
  return (o->only.empty() || o->only == "dg" || o->only == "cn") && o->report > 0 && o->interval_ms > 0 &&
         o->spread > 0 && o->trickle_bytes >= 8 && o->trickle_bytes <= 1400 && o->slow_frags >= 2 &&
         o->slow_frags <= 1000;
}

std::string mib(long kib) {
  char text[32];
  snprintf(text, sizeof text, "%.1f MiB", kib / 1024.0);
  return text;
}

// A server under attack and its normal client's kinds of call: the null
// calls' client first (the one asked whether the server listens).
struct Watched {
  Server *server;
  std::vector<std::unique_ptr<NormalClient>> clients;
  unsigned attack_connections = 0;
  long rss0 = 0, rss_max = 0, threads0 = 0, threads_max = 0;
};

void add_clients(Watched &w, const Options &o, bool dg) {
  const std::string &b = w.server->binding;
  using Kind = NormalClient::Kind;
  w.clients.push_back(std::make_unique<NormalClient>("null", b, o.interval_ms, o.late_ms, Kind::null_call));
  if (o.multi) {
    // Over datagrams, two and eight fragments of the 1,384 bytes of stub
    // data the client sends a fragment over loopback.
    w.clients.push_back(std::make_unique<NormalClient>(dg ? "xfer 2 frags" : "xfer 200 KB", b, o.interval_ms, o.late_ms,
                                                       Kind::xfer, dg ? 2000 : 200 * 1024));
    w.clients.push_back(std::make_unique<NormalClient>(dg ? "xfer 8 frags" : "xfer 2 MB", b, o.interval_ms, o.late_ms,
                                                       Kind::xfer, dg ? 10500 : 2 * 1024 * 1024));
  }
  if (o.fresh)
    w.clients.push_back(std::make_unique<NormalClient>("new client", b, o.interval_ms, o.late_ms, Kind::new_process));
}

void report_line(std::vector<Watched> &watched, Clock::time_point start) {
  std::string line = "t=" + std::to_string(static_cast<int>(ms_since(start) / 1000)) + "s";
  for (Watched &w : watched) {
    long rss, threads;
    w.server->usage(&rss, &threads);
    char text[256];
    snprintf(text, sizeof text, " | %s: %s (answers held %s), %ld threads%s", w.server->name, mib(rss).c_str(),
             mib(w.server->held_kib()).c_str(), threads, w.server->alive() || !w.server->started ? "" : " STOPPED");
    line += text;
    for (auto &c : w.clients) {
      NormalClient::Figures f = c->take_interval();
      snprintf(text, sizeof text, "; %s %u started, %u answered%s%s, worst %.0f ms", c->name().c_str(), f.started,
               f.answered, f.failed ? (", failed " + std::to_string(f.failed)).c_str() : "",
               f.late ? (", late " + std::to_string(f.late)).c_str() : "", f.worst_ms);
      line += text;
    }
  }
  printf("%s\n", line.c_str());
  fflush(stdout);
}

// The machine's load average over the last minute: the figures of a run
// on a shared machine read with it.
double load_average() {
  double load = -1;
  if (FILE *f = fopen("/proc/loadavg", "r")) {
    if (fscanf(f, "%lf", &load) != 1) load = -1;
    fclose(f);
  }
  return load;
}

// What the attacks sent so far, as a line of the summary.
std::string sent_line() {
  char text[512];
  snprintf(
      text, sizeof text,
      "  sent in the run: port0 %u, dg trickle %u, cn trickle %u (%u reconnects), way %u (questions %u, nocalls %u), "
      "way rate %u (questions %u), unacked %u (answer packets %u), 8 MB asks %u (%u reconnects, %u KiB read), "
      "alter-contexts %u (%u reconnects)",
      g_sent.port0.load(), g_sent.dg_trickle.load(), g_sent.cn_trickle.load(), g_sent.cn_reconnects.load(),
      g_sent.way_requests.load(), g_sent.way_questions.load(), g_sent.way_nocalls.load(), g_sent.way_rate.load(),
      g_sent.way_rate_questions.load(), g_sent.unacked.load(), g_sent.unacked_answers.load(), g_sent.unread_asks.load(),
      g_sent.unread_reconnects.load(), g_sent.unread_kib.load(), g_sent.alter_contexts.load(),
      g_sent.ctx_reconnects.load());
  return text;
}

// The item of a run on its own: the slow client against the datagram
// server.
int run_slow_client(const Options &o, Server &dg) {
  const bool good =
      slow_client(dg.binding, dg.addr, o.slow_naps, o.slow_wait, o.slow_frags, [&dg] { return dg.naps(); });
  const double took = dg.stop(60000);
  printf("%s\n", good ? "held" : "FAILED");
  if (took != 0) printf("  dg: stopped in %.0f ms\n", took);
  fflush(stdout);
  _exit(good ? 0 : 1);
}

}  // namespace

}  // namespace procattack

int main(int argc, char **argv) {
  using namespace procattack;
  Options o;
  if (!parse(argc, argv, &o)) {
    fprintf(stderr, "usage: see the head of tests/rpc/proc/attack/procattack.cpp\n");
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  if (o.slow_client) o.only = "dg";
  const bool use_dg = o.only != "cn", use_cn = o.only != "dg";
  int raw = -1;
  if (o.port0 && use_dg && !o.slow_client) {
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
  std::vector<Watched> watched;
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
    watched.push_back(Watched{&s, {}});
    printf("%s server: %s, process %d\n", s.name, s.binding.c_str(), static_cast<int>(s.pid));
    return true;
  };
  if (!ready(dg, use_dg, o.dg_binding, o.dg_pid, "ncadg_ip_udp") ||
      !ready(cn, use_cn, o.cn_binding, o.cn_pid, "ncacn_ip_tcp")) {
    dg.stop(10000);
    cn.stop(10000);
    return 1;
  }
  if (o.slow_client) return run_slow_client(o, dg);
  for (Watched &w : watched) {
    add_clients(w, o, w.server == &dg);
    if (w.server == &cn) w.attack_connections = o.cn_trickle + o.cn_unread + o.ctx_flood;
  }
  auto each_client = [&watched](const std::function<void(NormalClient &)> &f) {
    for (Watched &w : watched)
      for (auto &c : w.clients) f(*c);
  };
  // One call each before the attacks: the figures start from a server that
  // has served.
  each_client([](NormalClient &c) { c.call_once(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  for (Watched &w : watched) {
    w.server->usage(&w.rss0, &w.threads0);
    w.rss_max = w.rss0;
    w.threads_max = w.threads0;
    w.server->ask_held();
  }

  std::vector<std::thread> attacks;
  UnknownFigures unknown;
  if (use_dg && raw >= 0) attacks.emplace_back(attack_port0, raw, dg.addr, o.port0, o.seconds);
  if (use_dg && o.dg_trickle) attacks.emplace_back(attack_dg_trickle, dg.addr, o.dg_trickle, o.trickle_bytes);
  if (use_dg && o.way_silent) attacks.emplace_back(attack_way, dg.addr, o.way_silent, false, 0x52000000u);
  if (use_dg && o.way_nocall) attacks.emplace_back(attack_way, dg.addr, o.way_nocall, true, 0x53000000u);
  if (use_dg && o.way_rate) attacks.emplace_back(attack_way_rate, dg.addr, o.way_rate);
  if (use_dg && o.unacked) attacks.emplace_back(attack_unacked, dg.addr, o.unacked);
  if (use_dg && o.probe_unknown) attacks.emplace_back(probe_unknown, dg.addr, &unknown);
  if (use_cn && o.cn_trickle) attacks.emplace_back(attack_cn_trickle, cn.addr, o.cn_trickle);
  if (use_cn && o.cn_unread) attacks.emplace_back(attack_cn_unread, cn.addr, o.cn_unread);
  for (unsigned i = 0; use_cn && i < o.ctx_flood; i++) attacks.emplace_back(attack_ctx_flood, cn.addr, i);

  const auto start = Clock::now();
  const double load_at_start = load_average();
  auto next_call = start, next_report = start + std::chrono::seconds(o.report), next_held = start;
  bool capped = false;
  while (!capped && Clock::now() < start + std::chrono::seconds(o.seconds)) {
    if (Clock::now() >= next_call) {
      each_client([](NormalClient &c) { c.call_once(); });
      next_call += std::chrono::milliseconds(o.interval_ms);
    }
    const bool ask_held = Clock::now() >= next_held;
    if (ask_held) next_held += std::chrono::milliseconds(200);
    for (Watched &w : watched) {
      long rss, threads;
      w.server->usage(&rss, &threads);
      w.rss_max = std::max(w.rss_max, rss);
      w.threads_max = std::max(w.threads_max, threads);
      if (ask_held) w.server->ask_held();
      if (o.rss_cap_mb && rss > static_cast<long>(o.rss_cap_mb) * 1024) {
        printf("t=%ds | %s server holds %s, above the cap: the run ends here\n",
               static_cast<int>(ms_since(start) / 1000), w.server->name, mib(rss).c_str());
        capped = true;
      }
    }
    if (Clock::now() >= next_report) {
      report_line(watched, start);
      next_report += std::chrono::seconds(o.report);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const int seconds = static_cast<int>(ms_since(start) / 1000);
  const double load_at_end = load_average();

  // The figures, and whether each server listens, while the attacks go
  // on; then each server is told to stop, still under attack.
  bool good = !capped;
  struct Verdict {
    bool stopped, listening;
    long rss_end, threads_end;
    std::vector<NormalClient::Figures> figures;
    std::vector<unsigned32> first_errors;
    double stop_ms;
  };
  std::vector<Verdict> verdicts;
  for (Watched &w : watched) {
    Verdict v;
    v.stopped = w.server->started && !w.server->alive();
    v.listening = !v.stopped && w.clients[0]->listening(static_cast<int>(o.late_ms));
    w.server->usage(&v.rss_end, &v.threads_end);
    for (auto &c : w.clients) {
      v.figures.push_back(c->total());
      v.first_errors.push_back(c->first_error());
    }
    verdicts.push_back(v);
  }
  const UnknownCounts probed = unknown.take();
  const std::string sent = sent_line();
  for (size_t i = 0; i < watched.size(); i++) verdicts[i].stop_ms = watched[i].server->stop(60000);
  g_stop = true;
  for (std::thread &t : attacks) t.join();

  printf("summary after %d s (the machine's load average %.1f at the start, %.1f at the end):\n", seconds,
         load_at_start, load_at_end);
  for (size_t i = 0; i < watched.size(); i++) {
    Watched &w = watched[i];
    Verdict &v = verdicts[i];
    Server *s = w.server;
    const long excess = s->excess_kib() >= 0 ? s->excess_kib() - w.rss0 : w.rss_max - w.rss0;
    const long thread_limit =
        o.max_threads ? static_cast<long>(o.max_threads) : w.threads0 + 64 + 48 + w.attack_connections;
    printf(
        "  %s: resident %s at the start, %s at most (+%s), %s at the end; its managers held %s at most; resident "
        "less held grew by %s at most\n",
        s->name, mib(w.rss0).c_str(), mib(w.rss_max).c_str(), mib(w.rss_max - w.rss0).c_str(), mib(v.rss_end).c_str(),
        s->started ? mib(s->held_max_kib()).c_str() : "(not known)", mib(excess).c_str());
    printf("    threads %ld at the start, %ld at most (limit %ld), %ld at the end; listening at the end: %s\n",
           w.threads0, w.threads_max, thread_limit, v.threads_end,
           v.listening ? "yes"
           : v.stopped ? "NO, it stopped"
                       : "no answer to the management call in time");
    if (s->started) {
      if (v.stop_ms >= 0)
        printf("    stopped, under attack, in %.0f ms\n", v.stop_ms);
      else
        printf("    did NOT stop within 60 s: killed\n");
    }
    good = good && v.listening && excess <= static_cast<long>(o.max_growth_mb) * 1024 &&
           w.threads_max <= thread_limit && v.stop_ms >= 0 && v.stop_ms <= o.stop_ms;
    for (size_t k = 0; k < w.clients.size(); k++) {
      const NormalClient::Figures &f = v.figures[k];
      printf(
          "    %-12s calls %u, answered %u, failed %u (first status %08x), late %u, not started %u; median %.0f ms, "
          "worst %.0f ms\n",
          w.clients[k]->name().c_str(), f.started, f.answered, f.failed, v.first_errors[k], f.late, f.no_slot,
          f.median_ms, f.worst_ms);
      good = good && f.failed == 0 && f.late == 0 && f.no_slot == 0;
    }
    if (s == &dg && o.probe_unknown) {
      char wrong[48] = "";
      if (probed.wrong_status) snprintf(wrong, sizeof wrong, ", a reject with %08x", probed.wrong_status);
      printf(
          "    unknown operation or interface: %u requests, %u rejected, %u asked who the client is first, %u "
          "unanswered%s\n",
          probed.sent, probed.rejected, probed.asked, probed.unanswered, wrong);
      good = good && probed.asked == 0 && probed.unanswered == 0 && probed.wrong_status == 0 && probed.rejected > 0;
    }
  }
  printf("%s\n%s\n", sent.c_str(), good ? "held" : "FAILED");
  fflush(stdout);
  each_client([](NormalClient &c) { c.end_processes(); });
  // Normal calls may still be out on their threads: leave without running
  // the static destructors under them.
  _exit(good ? 0 : 1);
}
