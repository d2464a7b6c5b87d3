// A crowd of ordinary clients of the separate-process tests' server, to see
// whether a server shares itself out among many honest clients at once:
// each client on a loopback address of its own (127.0.0.2 and up; past
// 127.0.0.255 on into 127.0.1.x: all of 127/8 is this host's), so that the
// server counts each as a host of its own; all starting together; each
// making its calls one after another, at the pace it is given; every call's
// ending counted by its kind (answered, and right; refused as busy, with
// the busy fault or a bind refused for want of room; cut off, its
// connection ended at the bind or mid-transfer; rpc_s_comm_failure;
// anything else, a wrong answer and a call not finished within the run's
// limit among them) and each answered call's time. It starts the server program
// (with --threads call threads) on the crowd's protocol, asks it every
// 200 ms what the runtime holds for its peers (the server program's head
// says what each count is), prints a report line every few seconds, and
// stops it at the end.
//
// The crowds:
//   cn-upload     connection clients played here by hand: each binds, then
//                 makes --calls xfer calls on its connection (a new
//                 connection, bound again, after one the server ended or
//                 asked to be closed: what the server sent is read before
//                 a connection is used again),
//                 each sending a request of --bytes at --rate bytes a
//                 second (a tick's worth of fragments, of the largest size
//                 the server receives, every --tick-ms), its answer read as
//                 it comes and checked
//   cn-download   the same, each call a fill asking for an answer of
//                 --bytes, read at --rate bytes a second (a tick's worth
//                 every --tick-ms) and checked byte by byte
//   cn-null       the same, each call the null operation; the clients
//                 begin one after another over --spread-ms, and each
//                 makes its --calls calls --gap-ms apart: a crowd
//                 connecting within a second, each client calling now and
//                 then on its own connection
//   dg-upload     datagram clients that are processes of the client program
//                 (the runtime's own client, its sockets bound to the
//                 client's address): each, once all are ready, makes xfer
//                 calls sending requests of each of --bytes in turn, the
//                 list --calls times, one after another; the runtime's
//                 client paces itself (each stays a few seconds after its
//                 last call, for its runtime to acknowledge that call's
//                 answer, as it does a few seconds after a call)
//   dg-download   the same, each call a fill asking for an answer of each
//                 of --bytes, which the runtime's client takes and
//                 acknowledges
// Over connections the clients speak the protocol themselves, as a sound
// client does (one bind, fragments no larger than the server said it
// receives, the answer read to its last fragment): the runtime's client
// cannot be held to a pace.
//
//   rpc_proc_crowd --crowd KIND [options]
//     --clients N     the crowd's clients (16)
//     --bytes LIST    the sizes of each client's calls, separated by commas
//                     (cn-upload 2097152, cn-download 8388608, dg-upload
//                     65536,262144,1048576, dg-download
//                     262144,1048576,2097152)
//     --calls N       cn: each client's calls; dg: how many times each
//                     client goes through the list of sizes (cn-upload 2,
//                     cn-download 1, cn-null 3, dg 2)
//     --spread-ms N   cn: the clients begin one after another over N ms
//                     (cn-null 1000, else 0: all together)
//     --gap-ms N      cn: each call begins N ms after the one before began,
//                     or at once when that one took longer (cn-null 1000,
//                     else 0)
//     --rate B        cn: bytes a second each client sends (cn-upload,
//                     2097152) or reads (cn-download, 1048576)
//     --tick-ms N     cn: the pace's tick (20)
//     --rcvbuf N      cn: the receive buffer of each client's connection,
//                     set before it connects (0: the system's)
//     --stall-s S     cn: a connection on which nothing moves for S seconds
//                     is given up by its client, the call counted as such
//                     (120)
//     --threads N     the server's call threads (20)
//     --connections N cn: the connections the server serves at once (0:
//                     its default, 512)
//     --from ADDR     the first client's address (127.0.0.2); client i is
//                     on the i-th address from there
//     --limit S       every call must have ended within S seconds of the
//                     start; what is still out then is ended and counted as
//                     not finished (600)
//     --allow-busy 0|1
//                     whether calls refused as busy leave the run held (0:
//                     every call must be answered)
//     --report S      seconds between report lines (5)
//     --stop-ms N     the longest the server may take to stop once the
//                     crowd has ended (5000): until it says it has stopped
//                     listening; its process must then end within a
//                     minute (a sanitizer's own work at exit, which a
//                     loaded machine stretches to seconds, is not the
//                     server's stop)
//     --server PATH, --client PATH
//                     the programs (default: those built beside this one)
//     --binding B     a server already running (its string binding): it is
//                     neither started, watched nor stopped
//
// The runs, each against a server with 20 call threads, on a Release build:
//   50 and 100 uploaders (2 MB at 2 MB/s, two calls each): none may fail
//     rpc_proc_crowd --crowd cn-upload --clients 50
//     rpc_proc_crowd --crowd cn-upload --clients 100
//   200 uploaders: none may end mid-transfer; refusals with the busy fault
//   are allowed
//     rpc_proc_crowd --crowd cn-upload --clients 200 --allow-busy 1
//   16 uploaders (as above)
//     rpc_proc_crowd --crowd cn-upload --clients 16
//   50 downloaders (8 MB at 1 MB/s, one call each): none may fail; and 100
//   at 4 MB/s
//     rpc_proc_crowd --crowd cn-download --clients 50
//     rpc_proc_crowd --crowd cn-download --clients 100 --rate 4194304
//   datagram requests of 64 KB, 256 KB and 1 MB, twice each, crowds of 50,
//   100 and 200: none may fail
//     rpc_proc_crowd --crowd dg-upload --clients 50
//   datagram answers of 256 KB, 1 MB and 2 MB, twice each, crowds of 4, 16,
//   50, 100 and 200 (the last within 4 minutes): none may fail
//     rpc_proc_crowd --crowd dg-download --clients 16
//     rpc_proc_crowd --crowd dg-download --clients 200 --limit 240
//   4 clients taking five 2 MB answers each
//     rpc_proc_crowd --crowd dg-download --clients 4 --bytes 2097152 --calls 5
//   1,000 clients connecting within a second, three null calls each a
//   second apart, beyond the server's 512 connections and 64 places for
//   waiting: every call answered or refused as busy, none cut off
//     rpc_proc_crowd --crowd cn-null --clients 1000 --allow-busy 1
// Latency is free: a crowd larger than the server's threads waits its turn.
//
// At the end, a summary: the calls by ending (and the details of those not
// answered), the answered calls' median, 90th-percentile and worst times,
// when the last call ended, and the server's resident memory, threads,
// what it held for its peers at most, and how long it took to stop.
//
// Exits with 0 when every call was answered right (refusals as busy
// allowed when asked), every client started, and the server stopped in time; with
// 1 otherwise; with 2 on bad arguments.
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "tests/rpc/proc/attack/attack.h"
#include "tests/rpc/proc/attack/server.h"
#include "tests/rpc/proc/crowd/crowd.h"

namespace proccrowd {

namespace {

struct Options {
  std::string crowd, bytes, server = PROC_SERVER, client = PROC_CLIENT, from = "127.0.0.2", binding;
  unsigned clients = 16, calls = 0, rate = 0, tick_ms = 20, rcvbuf = 0, stall_s = 120, threads = 20,
           limit = 600, allow_busy = 0, report = 5, stop_ms = 5000, connections = 0;
  int spread_ms = -1, gap_ms = -1;
  std::vector<unsigned> sizes;
};

bool parse(int argc, char **argv, Options *o) {
  const std::map<std::string, unsigned *> numbers = {
      {"--clients", &o->clients}, {"--calls", &o->calls},    {"--rate", &o->rate},
      {"--tick-ms", &o->tick_ms}, {"--rcvbuf", &o->rcvbuf},  {"--stall-s", &o->stall_s},
      {"--threads", &o->threads}, {"--limit", &o->limit},    {"--allow-busy", &o->allow_busy},
      {"--report", &o->report},   {"--stop-ms", &o->stop_ms},    {"--connections", &o->connections}};
  const std::map<std::string, int *> spans = {{"--spread-ms", &o->spread_ms}, {"--gap-ms", &o->gap_ms}};
  const std::map<std::string, std::string *> texts = {{"--crowd", &o->crowd},   {"--bytes", &o->bytes},
                                                      {"--server", &o->server}, {"--client", &o->client},
                                                      {"--from", &o->from},     {"--binding", &o->binding}};
  if (argc % 2 == 0) return false;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (auto n = numbers.find(argv[i]); n != numbers.end())
      *n->second = static_cast<unsigned>(strtoul(argv[i + 1], nullptr, 10));
    else if (auto m = spans.find(argv[i]); m != spans.end())
      *m->second = static_cast<int>(std::min(strtoul(argv[i + 1], nullptr, 10), 3600000ul));
    else if (auto t = texts.find(argv[i]); t != texts.end())
      *t->second = argv[i + 1];
    else
      return false;
  }
  const std::map<std::string, std::string> default_bytes = {{"cn-upload", "2097152"},
                                                            {"cn-download", "8388608"},
                                                            {"cn-null", "null calls"},
                                                            {"dg-upload", "65536,262144,1048576"},
                                                            {"dg-download", "262144,1048576,2097152"}};
  const auto kind = default_bytes.find(o->crowd);
  if (kind == default_bytes.end()) return false;
  if (o->bytes.empty()) o->bytes = kind->second;
  const bool null_calls = o->crowd == "cn-null";
  for (const char *p = null_calls ? "" : o->bytes.c_str(); *p;) {
    char *end = nullptr;
    const unsigned long n = strtoul(p, &end, 10);
    if (end == p || n == 0 || n > (64u << 20) || (*end && *end != ',')) return false;
    o->sizes.push_back(static_cast<unsigned>(n));
    p = *end ? end + 1 : end;
  }
  const bool cn = o->crowd.starts_with("cn-");
  if (!o->calls) o->calls = o->crowd == "cn-download" ? 1 : null_calls ? 3 : 2;
  if (!o->rate && cn) o->rate = o->crowd == "cn-upload" ? 2u << 20 : 1u << 20;
  if (o->spread_ms < 0) o->spread_ms = null_calls ? 1000 : 0;
  if (o->gap_ms < 0) o->gap_ms = null_calls ? 1000 : 0;
  if (null_calls) o->sizes = {0};
  if (cn && o->sizes.size() != 1) return false;
  if (!procattack::g_sources.set(o->from, std::max(o->clients, 1u))) return false;
  return o->clients > 0 && o->report > 0 && o->limit > 0 && o->threads > 0 && o->stall_s > 0;
}

std::string mib(long kib) {
  char text[32];
  snprintf(text, sizeof text, "%.1f MiB", kib / 1024.0);
  return text;
}

std::string endings_text(const Tally::Figures &f) {
  std::string text;
  for (const auto &[e, n] : f.by_ending)
    text += std::string(text.empty() ? "" : ", ") + ending_name(e) + " " + std::to_string(n);
  return text.empty() ? "none" : text;
}

double seconds_since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// The server's resident memory and threads, and what it holds for its
// peers: now, and at most over the run.
struct Watch {
  procattack::Server *server = nullptr;
  long rss0 = 0, rss_max = 0, threads_max = 0;
  std::map<std::string, long> held_max;
  void look() {
    long rss, threads;
    server->usage(&rss, &threads);
    rss_max = std::max(rss_max, rss);
    threads_max = std::max(threads_max, threads);
    server->ask_held();
    for (const auto &[name, n] : server->held_for_peers()) held_max[name] = std::max(held_max[name], n);
  }
};

void report_line(Clock::time_point start, const Watch *w, const Tally &tally, unsigned total) {
  const Tally::Figures f = tally.figures();
  std::string line = "t=" + std::to_string(static_cast<int>(seconds_since(start))) + "s";
  if (w) {
    long rss, threads;
    w->server->usage(&rss, &threads);
    line += " | server " + mib(rss) + ", " + std::to_string(threads) + " threads,";
    for (const auto &[name, n] : w->server->held_for_peers()) line += " " + name + " " + std::to_string(n);
  }
  line +=
      " | calls ended " + std::to_string(f.calls) + " of " + std::to_string(total) + ": " + endings_text(f);
  printf("%s\n", line.c_str());
  fflush(stdout);
}

}  // namespace

}  // namespace proccrowd

int main(int argc, char **argv) {
  using namespace proccrowd;
  Options o;
  if (!parse(argc, argv, &o)) {
    fprintf(stderr, "usage: see the head of tests/rpc/proc/crowd/proccrowd.cpp\n");
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  procattack::allow_many_files();
  const bool cn = o.crowd.starts_with("cn-");
  procattack::Server server;
  server.name = cn ? "cn" : "dg";
  if (!o.binding.empty()) {
    server.watch(o.binding, 0);
  } else if (!server.start(o.server, cn ? "ncacn_ip_tcp" : "ncadg_ip_udp",
                           {"--threads", std::to_string(o.threads), "--max-connections",
                            std::to_string(o.connections)})) {
    fprintf(stderr, "could not start %s\n", o.server.c_str());
    server.stop(10000);
    return 1;
  }
  if (!server.parse_address()) {
    fprintf(stderr, "no address in the binding \"%s\"\n", server.binding.c_str());
    server.stop(10000);
    return 1;
  }
  const unsigned total = o.clients * o.calls * (cn ? 1 : static_cast<unsigned>(o.sizes.size()));
  printf("%s crowd of %u clients (%s from %s), %u calls in all, against %s%s\n", o.crowd.c_str(), o.clients,
         o.bytes.c_str(), o.from.c_str(), total, server.binding.c_str(),
         server.started ? (", " + std::to_string(o.threads) + " call threads").c_str() : "");
  fflush(stdout);
  Watch watch;
  Watch *watched = server.started ? &watch : nullptr;
  if (watched) {
    watch.server = &server;
    server.ask_held_wait(2000);
    long threads;
    server.usage(&watch.rss0, &threads);
    watch.rss_max = watch.rss0;
    watch.threads_max = threads;
  }

  Tally tally;
  bool all_started = true;
  std::atomic<bool> crowd_done{false};
  const auto start = Clock::now();
  std::thread crowd([&] {
    if (cn) {
      CnPlan plan;
      plan.op = o.crowd == "cn-upload" ? CnOp::upload : o.crowd == "cn-download" ? CnOp::download : CnOp::null_call;
      plan.bytes = o.sizes[0];
      plan.spread_ms = static_cast<unsigned>(o.spread_ms);
      plan.gap_ms = static_cast<unsigned>(o.gap_ms);
      plan.calls = o.calls;
      plan.rate = o.rate;
      plan.tick_ms = o.tick_ms;
      plan.stall_s = o.stall_s;
      plan.rcvbuf = static_cast<int>(o.rcvbuf);
      run_cn_crowd(server.addr, o.clients, plan, tally);
    } else {
      DgPlan plan;
      plan.program = o.client;
      plan.binding = server.binding;
      plan.op = o.crowd == "dg-upload" ? "xfer" : "fill";
      plan.sizes = o.sizes;
      plan.rounds = o.calls;
      plan.limit_s = o.limit;
      all_started = run_dg_crowd(o.clients, plan, tally);
    }
    crowd_done = true;
  });
  auto next_report = start + std::chrono::seconds(o.report);
  bool server_gone = false;
  while (!crowd_done) {
    if (watched) {
      watch.look();
      server_gone = server_gone || !server.alive();
    }
    if (Clock::now() >= next_report) {
      report_line(start, watched, tally, total);
      next_report += std::chrono::seconds(o.report);
    }
    // The datagram crowd keeps its own limit from when its clients begin.
    if (cn && seconds_since(start) >= o.limit) g_give_up = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  crowd.join();
  const double took_s = seconds_since(start);
  report_line(start, watched, tally, total);
  double stop_ms = 0, ended_ms = 0;
  if (watched) {
    watch.look();
    server.ask_held_wait(2000);
    watch.look();
    server_gone = server_gone || !server.alive();
    ended_ms = server.stop(60000);
    stop_ms = server.said_stopped_ms();
  }

  const Tally::Figures f = tally.figures();
  const unsigned answered = f.by_ending.count(Ending::ok) ? f.by_ending.at(Ending::ok) : 0;
  const unsigned busy = f.by_ending.count(Ending::busy) ? f.by_ending.at(Ending::busy) : 0;
  bool good = all_started && f.calls == total && answered + (o.allow_busy ? busy : 0) == total;
  printf("summary: %s crowd of %u clients, %u calls:\n", o.crowd.c_str(), o.clients, f.calls);
  printf("  %s\n", endings_text(f).c_str());
  for (const auto &[detail, n] : f.by_detail) printf("    %u %s\n", n, detail.c_str());
  printf(
      "  answered calls: median %.0f ms, 90th percentile %.0f ms, worst %.0f ms; the last call ended %.1f s "
      "after the crowd began (the run took %.1f s)\n",
      f.median_ms, f.p90_ms, f.worst_ms, f.last_end_s, took_s);
  if (watched) {
    printf("  server: resident %s at the start, %s at most; threads %ld at most; %s\n",
           mib(watch.rss0).c_str(), mib(watch.rss_max).c_str(), watch.threads_max,
           server_gone ? "it STOPPED during the run" : "it ran throughout");
    std::string held;
    for (const auto &[name, n] : watch.held_max) held += " " + name + " " + std::to_string(n);
    printf("    held for peers at most:%s\n", held.c_str());
    if (ended_ms < 0)
      printf("    did NOT end within 60 s: killed\n");
    else if (stop_ms < 0)
      printf("    ended in %.0f ms without saying it had stopped\n", ended_ms);
    else
      printf("    stopped in %.0f ms, its process ended in %.0f ms\n", stop_ms, ended_ms);
    good = good && !server_gone && ended_ms >= 0 && stop_ms >= 0 && stop_ms <= o.stop_ms;
  }
  printf("%s\n", good ? "held" : "FAILED");
  fflush(stdout);
  _exit(good ? 0 : 1);
}
