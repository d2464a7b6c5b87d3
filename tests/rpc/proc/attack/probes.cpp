// Clients played by hand whose exchange with the server is itself the
// check: requests the server cannot serve (rejected before any question?)
// and a slow client that first waits for a thread (answered once?).
#include <poll.h>
#include <stdio.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <algorithm>
#include <thread>

#include "rpc/combind.h"
#include "rpc/rpcsts.h"
#include "tests/rpc/dg/dghdr.h"
#include "tests/rpc/proc/attack/attack.h"
#include "tests/rpc/proc/common/procif.h"

namespace procattack {

namespace {

// An interface no server here offers.
const uuid_t kNoSuchIf = {0x0bad0bad, 0x1f00, 0x4e55, 0x9a, 0x31, {0x70, 0x72, 0x6f, 0x62, 0x65, 0x21}};
// What a reject for each should carry.
constexpr unsigned32 kOpRangeError = 0x1c010002u, kUnknownIf = 0x1c010003u;

// Waits up to wait_ms for a datagram on fd; its length, or -1.
ssize_t receive(int fd, uint8_t *b, size_t size, int wait_ms, sockaddr_in *from) {
  pollfd p = {fd, POLLIN, 0};
  if (poll(&p, 1, wait_ms) != 1) return -1;
  socklen_t flen = sizeof *from;
  return recvfrom(fd, b, size, MSG_DONTWAIT, reinterpret_cast<sockaddr *>(from), &flen);
}

// One request the server cannot serve, sent every second for five seconds
// until a reject for it comes; a question about it is answered as its
// client would (sequence 1) and counted.
void probe_once(int fd, const sockaddr_in &server, const DgRequest &r, unsigned32 expected, UnknownFigures *f) {
  const std::vector<uint8_t> request = dg_request(r, echo_body(4, 12));
  f->sent++;
  bool asked = false, rejected = false;
  const auto start = Clock::now();
  auto next_send = start;
  while (!rejected && !g_stop && ms_since(start) < 5000) {
    if (Clock::now() >= next_send) {
      send_dg(fd, server, request);
      next_send += std::chrono::seconds(1);
    }
    uint8_t b[2048];
    sockaddr_in from{};
    const ssize_t n = receive(fd, b, sizeof b, 20, &from);
    DgSeen seen;
    if (n < 0 || !seen.read(b, n)) continue;
    if (is_question(b, n)) {
      // The question names the activity it asks about first in its body.
      if (seen.body_len >= 16 && le32(seen.body) == r.act) {
        asked = true;
        send_dg(fd, from, question_answer(b, r.seq));
      }
    } else if (seen.act == r.act && seen.ptype == RPC_C_DG_PT_REJECT) {
      rejected = true;
      const unsigned32 st = seen.body_len >= 4 ? le32(seen.body) : 0;
      if (st != expected) f->wrong_status = st;
    }
  }
  if (asked) f->asked++;
  if (rejected) f->rejected++;
  if (!rejected && !g_stop) f->unanswered++;
}

}  // namespace

void probe_unknown(const sockaddr_in &server, UnknownFigures *f) {
  sockaddr_in normal_host{};
  normal_host.sin_family = AF_INET;
  normal_host.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int fd = udp_socket_on(normal_host);
  uint32_t act = 0x56000000u;
  while (!g_stop) {
    const auto round = Clock::now();
    DgRequest r;
    r.act = act++;
    r.op = static_cast<uint16_t>(proctest::kOpCount + 20);
    probe_once(fd, server, r, kOpRangeError, f);
    r.act = act++;
    r.op = 0;
    r.if_id = &kNoSuchIf;
    probe_once(fd, server, r, kUnknownIf, f);
    nap_ms(std::max(0, 5000 - static_cast<int>(ms_since(round))));
  }
  close(fd);
}

namespace {

// One of the slow client's calls.
struct SlowCall {
  const char *name = "";
  DgRequest r;
  unsigned frags = 0;  // of the request
  Bytes body;
  unsigned32 hash = 0;  // of the array sent
  unsigned sent = 0;    // fragments sent at least once
  int facked = -1;      // the highest fragment the server has all up to
  bool heard = false;   // a fack or a question showed the server holds the call
  bool asked = false;
  unsigned nocalls = 0;    // pings the server answered knowing no such call
  unsigned answers = 0;    // response packets that ended an answer
  bool right = false;      // the first answer's status and hash
  unsigned32 failure = 0;  // a reject's or fault's status
  double heard_ms = 0, sent_ms = 0, answered_ms = 0;
  Clock::time_point next_resend, next_frag;

  std::vector<uint8_t> fragment(unsigned i) const { return dg_fragment(r, body, i); }
  bool done() const { return answers > 0 || failure != 0; }
};

// A call of `frags` fragments exactly.
SlowCall make_call(const char *name, unsigned frags, uint32_t act, uint16_t op, uint8_t flags, uint32_t boot) {
  SlowCall c;
  c.name = name;
  c.frags = frags;
  c.r.act = act;
  c.r.op = op;
  c.r.flags = flags;
  c.r.boot = boot;
  c.body = frags_body(op, frags, static_cast<unsigned8>(act));
  c.hash = proctest::fnv1a(c.body.data() + 8, le32(c.body.data()));
  return c;
}

// Reads the answer: xfer's is the 16 bytes (with their count), the hash
// and the status; digest's the hash and the status.
bool answer_right(const SlowCall &c, const DgSeen &seen) {
  const uint32_t at = c.r.op == proctest::kXfer ? 20 : 0;
  return seen.body_len >= at + 8 && le32(seen.body + at) == c.hash && le32(seen.body + at + 4) == rpc_s_ok;
}

void take_packet(std::vector<SlowCall> &calls, int fd, const uint8_t *b, ssize_t n, const sockaddr_in &from,
                 Clock::time_point start) {
  DgSeen seen;
  if (!seen.read(b, n)) return;
  const bool question = is_question(b, n);
  const uint32_t act = question ? (seen.body_len >= 16 ? le32(seen.body) : 0) : seen.act;
  for (SlowCall &c : calls) {
    if (act != c.r.act) continue;
    if (!c.heard && (question || seen.ptype == RPC_C_DG_PT_FACK)) {
      c.heard = true;
      c.heard_ms = ms_since(start);
      c.next_frag = Clock::now();
    }
    if (question) {
      c.asked = true;
      send_dg(fd, from, question_answer(b, c.r.seq));
    } else if (seen.ptype == RPC_C_DG_PT_FACK || (seen.ptype == RPC_C_DG_PT_NOCALL && seen.body_len > 0)) {
      // A nocall with a fack's body answers a ping for a call still
      // receiving.
      c.facked = std::max(c.facked, static_cast<int>(seen.fragnum));
    } else if (seen.ptype == RPC_C_DG_PT_RESPONSE &&
               (!(seen.flags & RPC_C_DG_PF_FRAG) || (seen.flags & RPC_C_DG_PF_LAST_FRAG))) {
      if (c.answers++ == 0) {
        c.right = answer_right(c, seen);
        c.answered_ms = ms_since(start);
      }
      if (!(c.r.flags & RPC_C_DG_PF_IDEMPOTENT)) send_dg(fd, from, dg_ack(b));
    } else if (seen.ptype == RPC_C_DG_PT_NOCALL && c.sent == c.frags && seen.body_len == 0) {
      // The server has no such call (it gave it up): the whole request
      // goes again, as fast as the server acknowledges it.
      c.facked = -1;
      c.nocalls++;
      c.next_resend = Clock::now();
    } else if (seen.ptype == RPC_C_DG_PT_REJECT || seen.ptype == RPC_C_DG_PT_FAULT) {
      c.failure = seen.body_len >= 4 ? le32(seen.body) : 0xFFFFFFFFu;
    }
  }
}

// The operation counts the server keeps (through the runtime, on a
// binding of its own); empty when it does not answer.
std::vector<unsigned32> server_counts(const std::string &binding) {
  rpc_binding_handle_t h = nullptr;
  unsigned32 st;
  rpc_binding_from_string_binding(reinterpret_cast<const unsigned char *>(binding.c_str()), &h, &st);
  if (st != rpc_s_ok) return {};
  std::vector<unsigned32> counts(proctest::kCountSlots);
  proctest::counts(h, proctest::kCountSlots, counts.data(), &st);
  rpc_binding_free(&h, &st);
  return st == rpc_s_ok ? counts : std::vector<unsigned32>();
}

}  // namespace

bool slow_client(const std::string &binding, const sockaddr_in &server, unsigned threads, unsigned wait_s,
                 unsigned frags, const std::function<unsigned()> &naps_running) {
  const std::vector<unsigned32> before = server_counts(binding);
  if (before.empty()) {
    printf("slow client: the server does not answer the counts call\n");
    return false;
  }
  std::vector<std::thread> naps;
  for (unsigned i = 0; i < threads; i++)
    naps.emplace_back([&binding, wait_s] {
      rpc_binding_handle_t h = nullptr;
      unsigned32 st, cancelled = 0;
      rpc_binding_from_string_binding(reinterpret_cast<const unsigned char *>(binding.c_str()), &h, &st);
      if (st != rpc_s_ok) return;
      proctest::nap(h, wait_s * 1000, &cancelled, &st);
      rpc_binding_free(&h, &st);
    });
  const auto naps_asked = Clock::now();
  while (naps_running() < threads && ms_since(naps_asked) < 20000)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  printf("slow client: %u of %u nap calls of %u s running after %.1f s\n", naps_running(), threads, wait_s,
         ms_since(naps_asked) / 1000);
  const uint32_t boot = server_boot(server);
  std::vector<SlowCall> calls = {
      make_call("non-idempotent xfer", frags, 0x57000001u, proctest::kXfer, 0, boot),
      make_call("idempotent digest", frags, 0x57000002u, proctest::kDigest, RPC_C_DG_PF_IDEMPOTENT, boot)};
  const int fd = udp_socket(0);
  const auto start = Clock::now();
  for (SlowCall &c : calls) c.next_resend = start;
  // Long enough for the wait, the fragments and a server that gives a
  // call up at its silence limit.
  const double limit_ms = (wait_s + frags / 2 + 90) * 1000.0;
  while (ms_since(start) < limit_ms &&
         !std::all_of(calls.begin(), calls.end(), [](const SlowCall &c) { return c.done(); })) {
    const auto now = Clock::now();
    for (SlowCall &c : calls) {
      if (c.done()) continue;
      if (!c.heard) {
        // Its first fragment again until the server acknowledges it (a
        // call waiting for a thread may keep it without a word).
        if (now < c.next_resend) continue;
        send_dg(fd, server, c.fragment(0));
        c.sent = 1;
        c.next_resend = now + std::chrono::seconds(2);
      } else if (c.sent < c.frags) {
        if (now < c.next_frag) continue;
        send_dg(fd, server, c.fragment(c.sent++));
        c.next_frag = now + std::chrono::milliseconds(500);
        c.next_resend = now + std::chrono::seconds(2);
        if (c.sent == c.frags) c.sent_ms = ms_since(start);
      } else if (now >= c.next_resend) {
        // All sent: again what the server has not acknowledged, and a ping
        // asking how the call stands.
        for (unsigned i = static_cast<unsigned>(c.facked + 1); i < c.frags; i++) send_dg(fd, server, c.fragment(i));
        send_dg(fd, server, dg_packet(c.r, RPC_C_DG_PT_PING, {}));
        c.next_resend = now + std::chrono::seconds(2);
      }
    }
    uint8_t b[2048];
    sockaddr_in from{};
    const ssize_t n = receive(fd, b, sizeof b, 10, &from);
    if (n > 0) take_packet(calls, fd, b, n, from, start);
  }
  close(fd);
  for (std::thread &t : naps) t.join();
  // A call run twice runs again soon after the first: give it the time.
  std::this_thread::sleep_for(std::chrono::seconds(5));
  const std::vector<unsigned32> after = server_counts(binding);
  bool good = !after.empty();
  for (SlowCall &c : calls) {
    const unsigned32 op = c.r.op;
    const long ran = after.empty() ? -1 : static_cast<long>(after[op] - before[op]);
    char outcome[64];
    if (c.answers)
      snprintf(outcome, sizeof outcome, "answered at %.1f s (%s)", c.answered_ms / 1000, c.right ? "right" : "WRONG");
    else if (c.failure)
      snprintf(outcome, sizeof outcome, "refused with %08x", c.failure);
    else
      snprintf(outcome, sizeof outcome, "never answered");
    printf(
        "slow client: %s of %u fragments: %s %.1f s, all sent at %.1f s, %s; asked who it is: %s; pings "
        "answered with a nocall: %u; answers %u; the server ran it %ld time(s)\n",
        c.name, c.frags, c.heard ? "first acknowledged at" : "never acknowledged", c.heard_ms / 1000, c.sent_ms / 1000,
        outcome, c.asked ? "yes" : "no", c.nocalls, c.answers, ran);
    good = good && c.answers > 0 && c.right && ran == 1;
  }
  return good;
}

}  // namespace procattack
