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
// knows after the first; an xfer call from a new client process, whose
// activity the datagram server has never seen and must ask about; and over
// connections a fill call for an 8 MB answer on a connection made for it,
// read as fast as it comes. Every few seconds it prints each server's
// resident memory, what its managers hold (the answers they were asked
// for), its threads, what the runtime holds for its peers (below), and
// each kind of normal call's figures.
//
// The run has three phases. The attacks run for --seconds with the normal
// calls. Then a quiet phase: the attacks end (their sockets closed), the
// normal calls end, and what the runtime holds for its peers must come
// back within --settle seconds to what it held before the attacks: over
// datagrams its client hosts with an entry, the packet pool's
// reservations, the packets it holds for requests gathered and for answers
// left to the transmit queue, its packets in use and its questions out;
// over connections its host entries, its server connections (less the
// normal client's own, which its runtime keeps open) and the bytes waiting
// in its send queues; on both its call threads running a call. Then the
// attacks run again for --again seconds, and each server is told to stop
// while they run. With --settle 0 there is no quiet phase: the servers are
// told to stop at the end of the first, under attack.
//
// At the end, a summary: each kind's median and worst latency and
// failures, the server's growth, its threads, whether it still listened at
// the end of the first phase, what it held for its peers before the
// attacks, at most, at the end of the first phase and after the quiet
// one, and how long it took to stop.
//
// A normal call is late when it takes longer than --late-ms plus the time
// the same call took on the quiet server (one of each kind made before the
// attacks, the kinds side by side, which counts among the calls): the
// transfer of an 8 MB answer, or the start of a client process, is the
// client's own time, not the server's delay.
//
//   rpc_proc_attack [options]
//     --seconds N       how long the attacks run (60)
//     --port0 N         N idempotent echo requests of 1,300 bytes, each from
//                       an activity of its own, sent from UDP port 0 through
//                       raw sockets (CAP_NET_RAW), spread over the run
//     --dg-trickle N    N activities each sending the same first fragment
//                       (fragment, not last) of an echo request every
//                       --trickle-every seconds
//     --trickle-bytes N the stub data those fragments carry (400)
//     --trickle-onward 0|1
//                       whether each of those activities sends its next
//                       fragment each time instead, of a request that never
//                       ends (0)
//     --trickle-every S the trickles' period, of both protocols (20)
//     --cn-trickle N    N connections that bind, send a first request
//                       fragment (not last), then an 8-byte fragment every
//                       --trickle-every seconds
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
//     --dg-fill N       the same for answers of --fill-bytes, a round every
//                       --fill-every seconds: answers larger than a stub
//                       may queue (25 for 30 KB answers from one host; two
//                       a second are --dg-fill 2 --fill-every 1)
//     --fill-bytes B    (30000) --fill-every S (30)
//     --dg-half N       rounds of N non-idempotent requests of 20 fragments,
//                       each from a new activity, one a millisecond, a
//                       round every 30 s: 12 fragments of each are sent and
//                       the rest never, the server's who-are-you questions
//                       answered, so that a call thread takes the request
//                       and waits for the rest
//     --cn-unread N     N connections each asking for an 8 MB answer
//                       (fill): half read 8 KB of it every 10 s, half never
//                       read; a closed one is made again and asks again
//     --unread-never 0|1
//                       whether every one of those never reads (0)
//     --unread-rcvbuf B the receive buffer asked for each that never reads,
//                       before it connects (0: the system's; the system
//                       doubles what is asked)
//     --cn-idle N       N connections that bind (a bind the server accepts)
//                       and then send nothing, kept open; one the server
//                       refuses, closes or asks to shut down (a shutdown
//                       packet) is made again a second later
//     --dg-flood N      N idempotent requests a second for answers of
//                       --flood-bytes (fill), each from a new activity, never
//                       acknowledged: sent through a raw socket that writes
//                       its own IP headers, from the sources (any number of
//                       them through one socket, as any UDP sender may
//                       write), so that the answers go to ports where
//                       nothing listens (needs CAP_NET_RAW)
//     --flood-bytes B   (90112: 88 KiB, beyond the 64 fragments a stub may
//                       queue)
//     --flood-ack 0|1   whether the floods (--dg-flood, --new-activities)
//                       also acknowledge each of their requests blind,
//                       200 ms after it, from its source: an ack naming
//                       the request's activity and sequence, as a client
//                       that took the answer would send (0)
//     --new-activities N
//                       N idempotent one-packet echo requests a second, each
//                       from a new activity, through the raw socket likewise:
//                       each activity takes an entry of the server's table
//     --way-true N      N one-packet non-idempotent requests a second, each
//                       from a new activity without the server's boot time,
//                       over a socket on each source address (5,000 at most):
//                       the server's questions answered truthfully, the
//                       answers the calls then get never acknowledged
//     --way-lies N      the same, each question answered by a lie, in turn:
//                       the first fragment of an answer in two, a true
//                       answer followed by 1,300 bytes of noise, a body of
//                       two bytes, a fault
//     --probe-unknown 0|1
//                       every 5 s, a non-idempotent request from a new
//                       activity for an operation the interface does not
//                       have, then one for an interface the server does not
//                       offer: each must be rejected without the server
//                       asking who the client is (0)
//     --from ADDR       the attacks' first source address (127.0.0.2)
//     --spread N        the attacks' sockets spread over N consecutive
//                       addresses from there (past 127.0.0.255 they go on
//                       in 127.0.1.x: all of 127/8 is this host's), the
//                       i-th socket, connection or activity of an attack
//                       on the (i mod N)-th (1)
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
//                       (what their managers and runtime hold is then not
//                       known, there is no quiet phase, and they are not
//                       stopped)
//     --report N        seconds between report lines (5)
//     --interval MS     between normal calls of each kind (1000)
//     --fresh 0|1       whether the normal client also makes its call from a
//                       new process each interval (1)
//     --multi 0|1       whether it also makes the multi-fragment calls (1)
//     --answer-mb N     the size of its answer on a new connection (8; 0:
//                       none)
//     --late-ms N       a normal call answered later than this (and its
//                       quiet time) is late (5000)
//     --times 0|1       whether the summary lists each normal call's
//                       start and time, by kind (0; a call that failed
//                       is marked !)
//     --max-growth-mb N the growth allowed of a server's resident memory
//                       less what its managers hold (64)
//     --max-threads N   the threads a server may run at most (0: its
//                       threads at the start, 8 the protocols make as
//                       they need them, 48 for the normal client's
//                       connections and one for each connection the
//                       attacks keep)
//     --stop-ms N       the longest a server may take to stop (5000)
//     --settle S        the quiet phase's limit (120: beyond the minute a
//                       request may take to arrive and the half minute an
//                       answer waits for its acknowledgement; 0: no quiet
//                       phase)
//     --again S         the attacks' last phase, before the stop (10)
//     --rss-cap-mb N    ends the run early once a server holds more than N
//                       MiB (0, the default: never), for runs on a shared
//                       machine against a server that grows without bound
//     --rss-back-mb N   a server's resident memory after the quiet phase may
//                       be at most N MiB above its start (0, the default:
//                       printed, not judged)
//     --pkts-per-call N the datagram packets a call on a thread may hold
//                       (its windows and queues), for the bound below (96)
//
// At every look, a datagram server's packet pool's packets in use must stay
// within what accounts for them: the budgets' sizes, --pkts-per-call for
// each call on a thread, two for each question out, and 64 for the
// listener; and the server's global mutex must come free within a second
// (a server whose mutex stays taken has hung). The counts a server reports
// that are not held for peers need not come back in the quiet phase: its
// budgets, the blocks its pool has made (resident memory says whether they
// cost), the activities its table keeps (it lets an idle one go after
// minutes) and its wait for its mutex.
//
// The attacks of a run against a server with 20 call threads, each on its
// own or all at once, from one address or spread over 64 or 256:
//   --dg-trickle 90 --trickle-bytes 1024 --cn-trickle 90 --unacked 1100
//   --cn-unread 64 --way-rate 200 --probe-unknown 1 --dg-fill 25
//   --fill-bytes 30000 --cn-idle 520
// 64 hosts each holding one unread 8 MB answer, through a receive buffer
// of about 4 KiB (the system doubles the 2,048 bytes asked), for 40 s:
//   --only cn --seconds 40 --cn-unread 64 --unread-never 1
//   --unread-rcvbuf 2048 --spread 64 --settle 0
// and the trickle that keeps 8 requests arriving from each of 64 hosts:
//   --only dg --dg-trickle 512 --trickle-bytes 1024 --trickle-every 5
//   --trickle-onward 1 --spread 64
// The floods of a datagram server, from 5,000 addresses (each run its
// figures: every normal call answered within 5 s, the stop within 5 s, the
// packets in use within their bound, resident memory at most 64 MB above
// the start and back within the quiet phase):
//   1,000 requests a second for 88 KiB answers never acknowledged, 60 s:
//     --only dg --seconds 60 --dg-flood 1000 --spread 5000 --rss-back-mb 16
//   2,000 idempotent requests a second from new activities, from one
//   address and from 5,000 (a new client's first call, from a new process
//   each second, answered within 5 s):
//     --only dg --seconds 60 --new-activities 2000 --spread 1
//     --only dg --seconds 60 --new-activities 2000 --spread 5000
//   each of those again with the forger acknowledging its requests blind
//   (--flood-ack 1), for the same figures;
//   a crowd answering its questions truthfully, one host at 100 a second,
//   and a crowd answering them with lies:
//     --only dg --seconds 60 --way-true 100
//     --only dg --seconds 60 --way-lies 100 --spread 64
//
// Exits with 0 when every server still listens at the end of the first
// phase, every normal call was answered in time, no server grew by more
// than allowed or ran more threads, what each held for its peers came
// back, its packets in use stayed within their bound and its mutex came
// free, each stopped in time and every probe held; with 1 otherwise; with
// 77 when an attack needs a raw socket and none can be had (not root, no
// CAP_NET_RAW); with 2 on bad arguments.
//
// A server that stops listening prints "stopped" and ends.
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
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

std::atomic<bool> g_stop{false};
Counters g_sent;

void nap_ms(int ms) {
  auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (!g_stop && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 20)));
}

namespace {

struct Options {
  unsigned seconds = 60, port0 = 0, dg_trickle = 0, trickle_bytes = 400, trickle_every = 20,
           trickle_onward = 0, cn_trickle = 0, way_silent = 0, way_nocall = 0, way_rate = 0, ctx_flood = 0,
           unacked = 0, cn_unread = 0, probe_unknown = 0, unread_never = 0, unread_rcvbuf = 0, dg_fill = 0,
           fill_bytes = 30000, fill_every = 30, dg_half = 0, cn_idle = 0, spread = 1, slow_client = 0,
           slow_frags = 40, slow_wait = 41, slow_naps = 20, dg_flood = 0, flood_bytes = 90112, flood_ack = 0,
           new_activities = 0, way_true = 0, way_lies = 0;
  unsigned report = 5, interval_ms = 1000, late_ms = 5000, max_growth_mb = 64, max_threads = 0,
           stop_ms = 5000, rss_cap_mb = 0, fresh = 1, multi = 1, answer_mb = 8, settle = 120, again = 10,
           pkts_per_call = 96, rss_back_mb = 0, times = 0;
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
                                                     {"--trickle-every", &o->trickle_every},
                                                     {"--trickle-onward", &o->trickle_onward},
                                                     {"--cn-trickle", &o->cn_trickle},
                                                     {"--way-silent", &o->way_silent},
                                                     {"--way-nocall", &o->way_nocall},
                                                     {"--way-rate", &o->way_rate},
                                                     {"--ctx-flood", &o->ctx_flood},
                                                     {"--unacked", &o->unacked},
                                                     {"--cn-unread", &o->cn_unread},
                                                     {"--unread-never", &o->unread_never},
                                                     {"--unread-rcvbuf", &o->unread_rcvbuf},
                                                     {"--probe-unknown", &o->probe_unknown},
                                                     {"--dg-fill", &o->dg_fill},
                                                     {"--fill-bytes", &o->fill_bytes},
                                                     {"--fill-every", &o->fill_every},
                                                     {"--dg-half", &o->dg_half},
                                                     {"--cn-idle", &o->cn_idle},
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
                                                     {"--multi", &o->multi},
                                                     {"--answer-mb", &o->answer_mb},
                                                     {"--settle", &o->settle},
                                                     {"--dg-flood", &o->dg_flood},
                                                     {"--flood-bytes", &o->flood_bytes},
                                                     {"--flood-ack", &o->flood_ack},
                                                     {"--new-activities", &o->new_activities},
                                                     {"--way-true", &o->way_true},
                                                     {"--way-lies", &o->way_lies},
                                                     {"--pkts-per-call", &o->pkts_per_call},
                                                     {"--rss-back-mb", &o->rss_back_mb},
                                                     {"--again", &o->again},
                                                     {"--times", &o->times}};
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
  if (!g_sources.set(o->from, o->spread)) return false;
  return (o->only.empty() || o->only == "dg" || o->only == "cn") && o->report > 0 && o->interval_ms > 0 &&
         o->trickle_bytes >= 8 && o->trickle_bytes <= 1400 && o->trickle_every > 0 && o->fill_every > 0 &&
         o->fill_bytes <= (64u << 20) && o->flood_bytes <= (64u << 20) && o->answer_mb <= 1024 && o->slow_frags >= 2 &&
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
  bool dg = false;
  std::vector<std::unique_ptr<NormalClient>> clients;
  unsigned attack_connections = 0;
  long rss0 = 0, rss_max = 0, threads0 = 0, threads_max = 0;
  // What the runtime held for its peers before the attacks, at most, and
  // when the attacks' main phase ended.
  std::map<std::string, long> held0, held_max, held_end;
  // The datagram packet pool's packets in use beyond what the budgets and
  // the calls on threads account for, at worst (below 0: never beyond),
  // with the figures of that look and when it was.
  long beyond_max = LONG_MIN, beyond_inuse = 0, beyond_bound = 0;
  int beyond_at_s = -1;
  // Looks at which the server's global mutex did not come free within a
  // second, and the first.
  unsigned stuck_looks = 0;
  int stuck_at_s = -1;
  long rss_settled = -1;
};

// Counts a server reports that are not what it holds for its peers, and
// need not come back after the attacks: its budgets' sizes, the blocks its
// packet pool has made (resident memory tells whether they cost), the
// activities its table keeps (it lets an idle one go after minutes), and
// its wait for its global mutex.
bool must_come_back(const std::string &name) {
  return name != "budgets" && name != "made" && name != "activities" && name != "locked";
}

// Reads a server's last answer for what the runtime's figures must keep:
// the packet pool's packets in use within the budgets plus what the calls
// on threads may hold (their windows and queues, pkts_per_call each) and
// two for each question out, with a little for the listener; and the
// global mutex free within a second (a server whose mutex stays taken has
// hung).
void check_held(Watched &w, const Options &o, Clock::time_point start, const std::map<std::string, long> &held) {
  const int at_s = static_cast<int>(ms_since(start) / 1000);
  if (auto l = held.find("locked"); l != held.end() && l->second >= 1000) {
    if (w.stuck_looks++ == 0) {
      w.stuck_at_s = at_s;
      printf("t=%ds | %s server: its global mutex did not come free within a second\n", at_s, w.server->name);
      fflush(stdout);
    }
  }
  const auto inuse = held.find("inuse"), budgets = held.find("budgets"), busy = held.find("busy"),
             questions = held.find("questions");
  if (inuse == held.end() || budgets == held.end() || busy == held.end()) return;
  const long bound = budgets->second + busy->second * static_cast<long>(o.pkts_per_call) +
                     2 * (questions != held.end() ? questions->second : 0) + 64;
  const long beyond = inuse->second - bound;
  if (beyond > w.beyond_max) {
    if (beyond > 0 && w.beyond_max <= 0) {
      printf("t=%ds | %s server: %ld packets in use, beyond the budgets plus the calls on threads (%ld)\n", at_s,
             w.server->name, inuse->second, bound);
      fflush(stdout);
    }
    w.beyond_max = beyond;
    w.beyond_inuse = inuse->second;
    w.beyond_bound = bound;
    w.beyond_at_s = at_s;
  }
}

void add_clients(Watched &w, const Options &o) {
  const Server &s = *w.server;
  const bool dg = w.dg;
  using Kind = NormalClient::Kind;
  w.clients.push_back(std::make_unique<NormalClient>("null", s, o.interval_ms, o.late_ms, Kind::null_call));
  if (o.multi) {
    // Over datagrams, two and eight fragments of the 1,384 bytes of stub
    // data the client sends a fragment over loopback.
    w.clients.push_back(std::make_unique<NormalClient>(dg ? "xfer 2 frags" : "xfer 200 KB", s, o.interval_ms, o.late_ms,
                                                       Kind::xfer, dg ? 2000 : 200 * 1024));
    w.clients.push_back(std::make_unique<NormalClient>(dg ? "xfer 8 frags" : "xfer 2 MB", s, o.interval_ms, o.late_ms,
                                                       Kind::xfer, dg ? 10500 : 2 * 1024 * 1024));
  }
  if (o.fresh)
    w.clients.push_back(std::make_unique<NormalClient>("new client", s, o.interval_ms, o.late_ms, Kind::new_process));
  if (!dg && o.answer_mb)
    w.clients.push_back(std::make_unique<NormalClient>(std::to_string(o.answer_mb) + " MB answer", s, o.interval_ms,
                                                       o.late_ms, Kind::fresh_answer, o.answer_mb << 20));
}

// The normal client's connections (from 127.0.0.1, the server's own
// address) to the server that the system holds established now: the
// runtime's client keeps those of its bindings open, so that they are no
// measure of what the attacks left.
long own_connections(const sockaddr_in &server) {
  char local[16], remote[24];
  snprintf(local, sizeof local, "%08X:", server.sin_addr.s_addr);
  snprintf(remote, sizeof remote, "%08X:%04X", server.sin_addr.s_addr, ntohs(server.sin_port));
  std::ifstream f("/proc/net/tcp");
  long n = 0;
  for (std::string l; std::getline(f, l);) {
    std::istringstream words(l);
    std::string slot, from, to, state;
    if (words >> slot >> from >> to >> state && to == remote && state == "01" && from.rfind(local, 0) == 0) n++;
  }
  return n;
}

// What the runtime holds for its peers at the server's last answer; its
// connections less the normal client's own.
std::map<std::string, long> held_now(const Watched &w) {
  std::map<std::string, long> held = w.server->held_for_peers();
  // (Read a moment apart: never below none.)
  if (auto c = held.find("connections"); c != held.end())
    c->second = std::max(0L, c->second - own_connections(w.server->addr));
  return held;
}

std::string held_text(const std::map<std::string, long> &held) {
  std::string text;
  for (const auto &[name, n] : held) text += " " + name + " " + std::to_string(n);
  return text;
}

void report_line(std::vector<Watched> &watched, Clock::time_point start, bool calls) {
  std::string line = "t=" + std::to_string(static_cast<int>(ms_since(start) / 1000)) + "s";
  for (Watched &w : watched) {
    long rss, threads;
    w.server->usage(&rss, &threads);
    char text[256];
    snprintf(text, sizeof text, " | %s: %s (answers held %s), %ld threads,%s%s", w.server->name, mib(rss).c_str(),
             mib(w.server->held_kib()).c_str(), threads, held_text(held_now(w)).c_str(),
             w.server->alive() || !w.server->started ? "" : " STOPPED");
    line += text;
    for (auto &c : w.clients) {
      if (!calls) break;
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

// What the attacks sent so far, as lines of the summary.
std::string sent_line() {
  char text[1536];
  snprintf(
      text, sizeof text,
      "  sent in the run: port0 %u, dg trickle %u, cn trickle %u (%u reconnects), way %u (questions %u, nocalls %u), "
      "way rate %u (questions %u), unacked %u (answer packets %u), 8 MB asks %u (%u reconnects, %u KiB read), "
      "alter-contexts %u (%u reconnects),\n"
      "    dg fill %u (answer packets %u), dg half %u (fragments %u, questions answered %u), cn idle binds %u (%u "
      "bound, %u refused, %u closed after binding, %u shut down; %d bound at the end),\n"
      "    dg flood %u, new activities %u, their acks sent blind %u, questions answered truly %u (of %u requests), "
      "with lies %u (of %u)",
      g_sent.port0.load(), g_sent.dg_trickle.load(), g_sent.cn_trickle.load(), g_sent.cn_reconnects.load(),
      g_sent.way_requests.load(), g_sent.way_questions.load(), g_sent.way_nocalls.load(), g_sent.way_rate.load(),
      g_sent.way_rate_questions.load(), g_sent.unacked.load(), g_sent.unacked_answers.load(), g_sent.unread_asks.load(),
      g_sent.unread_reconnects.load(), g_sent.unread_kib.load(), g_sent.alter_contexts.load(),
      g_sent.ctx_reconnects.load(), g_sent.fill.load(), g_sent.fill_answers.load(), g_sent.half_requests.load(),
      g_sent.half_fragments.load(), g_sent.half_questions.load(), g_sent.idle_binds.load(), g_sent.idle_bound.load(),
      g_sent.idle_refused.load(), g_sent.idle_closed.load(), g_sent.idle_shutdowns.load(), g_sent.idle_open.load(),
      g_sent.flood.load(), g_sent.new_activities.load(), g_sent.flood_acks.load(), g_sent.way_true_questions.load(),
      g_sent.way_true.load(),
      g_sent.way_lies_questions.load(), g_sent.way_lies.load());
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

// The attacks the options ask for, each on a thread of its own until
// g_stop, on the servers used; `seconds` is the phase's length (the
// requests from port 0 are spread over it, as many as over the run's). The
// probes run in the run's main phase alone (`unknown` set).
std::vector<std::thread> start_attacks(const Options &o, const Server *dg, const Server *cn, unsigned seconds,
                                       UnknownFigures *unknown) {
  std::vector<std::thread> a;
  if (dg) {
    const sockaddr_in &s = dg->addr;
    if (o.port0) {
      const int raw = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_UDP);
      if (raw >= 0)
        a.emplace_back(attack_port0, raw, s, static_cast<unsigned>(uint64_t{o.port0} * seconds / o.seconds), seconds);
    }
    if (o.dg_trickle)
      a.emplace_back(attack_dg_trickle, s,
                     Trickle{o.dg_trickle, o.trickle_bytes, o.trickle_every, o.trickle_onward != 0});
    if (o.way_silent) a.emplace_back(attack_way, s, o.way_silent, false, 0x52000000u);
    if (o.way_nocall) a.emplace_back(attack_way, s, o.way_nocall, true, 0x53000000u);
    if (o.way_rate) a.emplace_back(attack_way_rate, s, o.way_rate);
    if (o.unacked) a.emplace_back(attack_unacked, s, o.unacked);
    if (o.dg_fill) a.emplace_back(attack_dg_fill, s, o.dg_fill, o.fill_bytes, o.fill_every);
    if (o.dg_half) a.emplace_back(attack_dg_half, s, o.dg_half);
    if (o.probe_unknown && unknown) a.emplace_back(probe_unknown, s, unknown);
    if (o.dg_flood) a.emplace_back(attack_dg_flood, raw_ip_socket(), s, o.dg_flood, o.flood_bytes, o.flood_ack != 0);
    if (o.new_activities)
      a.emplace_back(attack_new_activities, raw_ip_socket(), s, o.new_activities, o.flood_ack != 0);
    if (o.way_true) a.emplace_back(attack_way_answered, s, o.way_true, false);
    if (o.way_lies) a.emplace_back(attack_way_answered, s, o.way_lies, true);
  }
  if (cn) {
    const sockaddr_in &s = cn->addr;
    if (o.cn_trickle) a.emplace_back(attack_cn_trickle, s, o.cn_trickle, o.trickle_every);
    if (o.cn_unread) a.emplace_back(attack_cn_unread, s, o.cn_unread, o.unread_never != 0, o.unread_rcvbuf);
    if (o.cn_idle) a.emplace_back(attack_cn_idle, s, o.cn_idle);
    for (unsigned i = 0; i < o.ctx_flood; i++) a.emplace_back(attack_ctx_flood, s, i);
  }
  return a;
}

void end_attacks(std::vector<std::thread> &attacks) {
  g_stop = true;
  for (std::thread &t : attacks) t.join();
  attacks.clear();
}

void each_client(std::vector<Watched> &watched, const std::function<void(NormalClient &)> &f) {
  for (Watched &w : watched)
    for (auto &c : w.clients) f(*c);
}

// Watches the servers for `seconds`: their memory and threads, what they
// hold for their peers (asked every 200 ms), a report line every report
// seconds; and when `calls`, the normal client's calls each interval.
// False when a server held more than the cap, which ends the watch.
bool watch(std::vector<Watched> &watched, const Options &o, Clock::time_point start, unsigned seconds, bool calls) {
  const auto from = Clock::now();
  auto next_call = from, next_report = from + std::chrono::seconds(o.report), next_held = from;
  while (Clock::now() < from + std::chrono::seconds(seconds)) {
    if (calls && Clock::now() >= next_call) {
      each_client(watched, [](NormalClient &c) { c.call_once(); });
      next_call += std::chrono::milliseconds(o.interval_ms);
    }
    const bool ask_held = Clock::now() >= next_held;
    if (ask_held) next_held += std::chrono::milliseconds(200);
    for (Watched &w : watched) {
      long rss, threads;
      w.server->usage(&rss, &threads);
      w.rss_max = std::max(w.rss_max, rss);
      w.threads_max = std::max(w.threads_max, threads);
      if (!ask_held) continue;
      w.server->ask_held();
      const std::map<std::string, long> held = held_now(w);
      for (const auto &[name, n] : held) w.held_max[name] = std::max(w.held_max[name], n);
      check_held(w, o, start, held);
      if (o.rss_cap_mb && rss > static_cast<long>(o.rss_cap_mb) * 1024) {
        printf("t=%ds | %s server holds %s, above the cap: the run ends here\n",
               static_cast<int>(ms_since(start) / 1000), w.server->name, mib(rss).c_str());
        return false;
      }
    }
    if (Clock::now() >= next_report) {
      report_line(watched, start, calls);
      next_report += std::chrono::seconds(o.report);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// Whether what a server holds for its peers came back to where it was
// before the attacks, once they ended: each count's milliseconds until it
// was back for good (-1: not back), and the counts at the last look.
struct Settled {
  std::map<std::string, double> back_ms;
  std::map<std::string, long> last;
  long threads = 0;
};

// Asks the servers every 200 ms until every count is at most what it was
// before the attacks, or limit_s seconds have passed; a report line every
// report seconds meanwhile.
std::vector<Settled> settle(std::vector<Watched> &watched, const Options &o, Clock::time_point start) {
  std::vector<Settled> settled(watched.size());
  const auto from = Clock::now();
  auto next_report = from + std::chrono::seconds(o.report);
  for (bool all_back = false; !all_back;) {
    if (Clock::now() >= next_report) {
      report_line(watched, start, false);
      next_report += std::chrono::seconds(o.report);
    }
    all_back = true;
    for (size_t i = 0; i < watched.size(); i++) {
      Watched &w = watched[i];
      Settled &s = settled[i];
      long rss;
      w.server->usage(&rss, &s.threads);
      w.rss_max = std::max(w.rss_max, rss);
      w.threads_max = std::max(w.threads_max, s.threads);
      if (!w.server->ask_held_wait(1000)) {
        all_back = false;
        continue;
      }
      s.last = held_now(w);
      w.rss_settled = rss;
      check_held(w, o, start, s.last);
      for (const auto &[name, n] : s.last) {
        if (!must_come_back(name)) continue;
        const auto before = w.held0.find(name);
        const bool back = before != w.held0.end() && n <= before->second;
        double &back_ms = s.back_ms.try_emplace(name, -1).first->second;
        if (!back)
          back_ms = -1;
        else if (back_ms < 0)
          back_ms = ms_since(from);
        all_back = all_back && back;
      }
    }
    if (ms_since(from) >= o.settle * 1000.0) break;
    if (!all_back) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return settled;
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
  allow_many_files();
  if (o.slow_client) o.only = "dg";
  const bool use_dg = o.only != "cn", use_cn = o.only != "dg";
  if (o.port0 && use_dg && !o.slow_client) {
    const int raw = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_UDP);
    if (raw < 0) {
      printf("skipped: no raw socket for the port-0 attack (%s)\n", strerror(errno));
      return 77;
    }
    close(raw);
  }
  if ((o.dg_flood || o.new_activities) && use_dg && !o.slow_client) {
    const int raw = raw_ip_socket();
    if (raw < 0) {
      printf("skipped: no raw socket for the floods (%s)\n", strerror(errno));
      return 77;
    }
    close(raw);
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
    Watched w;
    w.server = &s;
    w.dg = &s == &dg;
    watched.push_back(std::move(w));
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
    add_clients(w, o);
    if (!w.dg) w.attack_connections = o.cn_trickle + o.cn_unread + o.ctx_flood + o.cn_idle;
  }
  // A call of each kind, the kinds side by side, before the attacks: the
  // figures start from a server that has served, and each kind learns its
  // time on the quiet server.
  {
    std::vector<std::thread> quiet;
    each_client(watched, [&quiet](NormalClient &c) { quiet.emplace_back([&c] { c.measure_quiet(); }); });
    for (std::thread &t : quiet) t.join();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  for (Watched &w : watched) {
    w.server->usage(&w.rss0, &w.threads0);
    w.rss_max = w.rss0;
    w.threads_max = w.threads0;
    if (w.server->ask_held_wait(2000)) w.held0 = w.held_max = held_now(w);
  }
  // What a server holds for its peers is known only of one started here.
  const bool settles = o.settle > 0 && std::all_of(watched.begin(), watched.end(), [](const Watched &w) {
                         return w.server->started && !w.held0.empty();
                       });
  const Server *dg_attacked = use_dg ? &dg : nullptr, *cn_attacked = use_cn ? &cn : nullptr;

  UnknownFigures unknown;
  std::vector<std::thread> attacks = start_attacks(o, dg_attacked, cn_attacked, o.seconds, &unknown);
  const auto start = Clock::now();
  const double load_at_start = load_average();
  const bool capped = !watch(watched, o, start, o.seconds, true);
  const int seconds = static_cast<int>(ms_since(start) / 1000);
  const double load_at_end = load_average();

  // The figures, and whether each server listens, while the attacks go
  // on.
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
    w.held_end = held_now(w);
    verdicts.push_back(v);
  }
  const UnknownCounts probed = unknown.take();

  // Then, unless the run was cut short, a quiet phase: the attacks end,
  // and so do the normal calls, and what each server holds for its peers
  // must come back to where it was before them within the settle time.
  // Then the attacks again for a while, and each server is told to stop
  // under attack (at once when there is no quiet phase).
  std::vector<Settled> settled;
  bool quiet_stop = false;
  if (settles && !capped) {
    end_attacks(attacks);
    const auto calls_end = Clock::now();
    each_client(watched, [&calls_end](NormalClient &c) {
      c.wait_idle(std::max(0, 60000 - static_cast<int>(ms_since(calls_end))));
    });
    printf("t=%ds | the attacks have ended, and the normal calls\n", static_cast<int>(ms_since(start) / 1000));
    settled = settle(watched, o, start);
    report_line(watched, start, false);
    if (o.again) {
      g_stop = false;
      g_activity_tag++;
      attacks = start_attacks(o, dg_attacked, cn_attacked, o.again, nullptr);
      printf("t=%ds | the attacks again for %u s, then the stop\n", static_cast<int>(ms_since(start) / 1000), o.again);
      fflush(stdout);
      watch(watched, o, start, o.again, false);
    } else {
      quiet_stop = true;
    }
  }
  const std::string sent = sent_line();
  for (size_t i = 0; i < watched.size(); i++) verdicts[i].stop_ms = watched[i].server->stop(60000);
  end_attacks(attacks);

  printf("summary after %d s (the machine's load average %.1f at the start, %.1f at the end):\n", seconds,
         load_at_start, load_at_end);
  for (size_t i = 0; i < watched.size(); i++) {
    Watched &w = watched[i];
    Verdict &v = verdicts[i];
    Server *s = w.server;
    const long excess = s->excess_kib() >= 0 ? s->excess_kib() - w.rss0 : w.rss_max - w.rss0;
    const long thread_limit =
        o.max_threads ? static_cast<long>(o.max_threads) : w.threads0 + 8 + 48 + w.attack_connections;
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
        printf("    stopped, %s, in %.0f ms\n", quiet_stop ? "after the quiet phase" : "under attack", v.stop_ms);
      else
        printf("    did NOT stop within 60 s: killed\n");
    }
    good = good && v.listening && excess <= static_cast<long>(o.max_growth_mb) * 1024 &&
           w.threads_max <= thread_limit && v.stop_ms >= 0 && v.stop_ms <= o.stop_ms;
    if (!w.held0.empty()) {
      const Settled *st = settled.empty() ? nullptr : &settled[i];
      if (st)
        printf("    held for peers before the attacks, at most, at their end, after the quiet phase (%ld threads):",
               st->threads);
      else
        printf("    held for peers before the attacks, at most, at their end:");
      for (const auto &[name, n] : w.held_max) {
        printf("\n      %-13s %9ld %9ld %9ld", name.c_str(), w.held0.count(name) ? w.held0.at(name) : -1, n,
               w.held_end.count(name) ? w.held_end.at(name) : -1);
        if (!st) continue;
        const double back_ms = st->back_ms.count(name) ? st->back_ms.at(name) : -1;
        printf(" %9ld  ", st->last.count(name) ? st->last.at(name) : -1);
        if (!must_come_back(name))
          printf("(need not come back)");
        else if (back_ms >= 0)
          printf("back after %.1f s", back_ms / 1000);
        else
          printf("NOT back within %u s", o.settle);
        good = good && (back_ms >= 0 || !must_come_back(name));
      }
      printf("\n");
    }
    if (w.beyond_max != LONG_MIN) {
      printf("    packets in use: at worst %ld beyond the budgets plus the calls on threads (%ld in use, %ld accounted "
             "for, at t=%ds)%s\n",
             w.beyond_max, w.beyond_inuse, w.beyond_bound, w.beyond_at_s, w.beyond_max > 0 ? ": BEYOND" : "");
      good = good && w.beyond_max <= 0;
    }
    if (w.stuck_looks) {
      printf("    its global mutex did NOT come free within a second at %u looks, the first at t=%ds\n", w.stuck_looks,
             w.stuck_at_s);
      good = false;
    }
    if (w.rss_settled >= 0) {
      const long back = w.rss_settled - w.rss0;
      printf("    resident after the quiet phase %s (%s%s above the start)%s\n", mib(w.rss_settled).c_str(),
             back >= 0 ? "+" : "", mib(back).c_str(),
             !o.rss_back_mb ? "" : back <= static_cast<long>(o.rss_back_mb) * 1024 ? ", back" : ", NOT back");
      good = good && (!o.rss_back_mb || back <= static_cast<long>(o.rss_back_mb) * 1024);
    }
    for (size_t k = 0; k < w.clients.size(); k++) {
      const NormalClient::Figures &f = v.figures[k];
      printf(
          "    %-12s calls %u, answered %u, failed %u (first status %08x), late %u, not started %u; median "
          "%.0f ms, "
          "worst %.0f ms (%.0f ms on the quiet server); over 5 s %u, over 10 s %u\n",
          w.clients[k]->name().c_str(), f.started, f.answered, f.failed, v.first_errors[k], f.late, f.no_slot,
          f.median_ms, f.worst_ms, w.clients[k]->quiet_ms(), f.over_5s, f.over_10s);
      if (o.times) {
        printf("      times (began s: ms):");
        for (const NormalClient::Time &t : w.clients[k]->times())
          printf(" %.1f:%.0f%s", t.began_s, t.ms, t.answered ? "" : "!");
        printf("\n");
      }
      good = good && f.failed == 0 && f.late == 0 && f.no_slot == 0;
    }
    if (w.dg && o.probe_unknown) {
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
  each_client(watched, [](NormalClient &c) { c.end_processes(); });
  // Normal calls may still be out on their threads: leave without running
  // the static destructors under them.
  _exit(good ? 0 : 1);
}
