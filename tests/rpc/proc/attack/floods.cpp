// The floods of a datagram server: requests at a steady rate, each from an
// activity of its own, spread over the sources. Those whose answers nobody
// needs to read go out through one raw socket that writes its own IP
// headers, so that they can come from thousands of addresses (anything in
// 127/8) through one socket, as any UDP sender may write; their answers go
// to ports where nothing listens. Those that answer the server's questions
// need a socket on each of their addresses.
#include <netinet/ip.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "tests/rpc/dg/dghdr.h"
#include "tests/rpc/proc/attack/attack.h"
#include "tests/rpc/proc/common/procif.h"

namespace procattack {

namespace {

// A UDP datagram from `from` (address and port) to the server, with the IP
// header written here (the system fills its checksum and identification)
// and no UDP checksum.
bool send_forged(int raw, const sockaddr_in &from, const sockaddr_in &to,
                 const std::vector<uint8_t> &payload) {
  std::vector<uint8_t> b(28);
  const size_t total = b.size() + payload.size();
  b[0] = 0x45;
  b[2] = static_cast<uint8_t>(total >> 8);
  b[3] = static_cast<uint8_t>(total);
  b[8] = 64;
  b[9] = IPPROTO_UDP;
  memcpy(&b[12], &from.sin_addr, 4);
  memcpy(&b[16], &to.sin_addr, 4);
  memcpy(&b[20], &from.sin_port, 2);
  memcpy(&b[22], &to.sin_port, 2);
  const size_t udp = total - 20;
  b[24] = static_cast<uint8_t>(udp >> 8);
  b[25] = static_cast<uint8_t>(udp);
  b.insert(b.end(), payload.begin(), payload.end());
  return sendto(raw, b.data(), b.size(), 0, reinterpret_cast<const sockaddr *>(&to), sizeof to) > 0;
}

// How long after its request the forger acknowledges it blind: time
// enough for the server to have sent the answer, as a client that took it
// would.
constexpr auto kBlindAckAfter = std::chrono::milliseconds(200);

// Sends per_second requests a second until the run ends, the n-th made by
// `make` (of type RPC_C_DG_PT_REQUEST) from activity act_base + n, from
// source n (its port one of a range, as many client processes of one host
// would use); with `ack`, each followed kBlindAckAfter later by an ack of
// it (`make` of type RPC_C_DG_PT_ACK) from its source.
template <typename Make>
void forged_at_rate(int raw, const sockaddr_in &server, unsigned per_second, uint32_t act_base,
                    std::atomic<unsigned> &sent_count, bool ack, Make make) {
  const auto start = Clock::now();
  const auto due = [&](uint32_t n) { return start + std::chrono::microseconds(1000000ll * n / per_second); };
  const auto source = [](uint32_t n) {
    sockaddr_in from = g_sources.at(n);
    from.sin_port = htons(static_cast<uint16_t>(20000 + (n / g_sources.spread) % 40000));
    return from;
  };
  uint32_t sent = 0, acked = 0;
  while (!g_stop) {
    while (!g_stop && Clock::now() >= due(sent)) {
      if (send_forged(raw, source(sent), server, make(act_base + sent, RPC_C_DG_PT_REQUEST))) sent_count++;
      sent++;
    }
    while (ack && !g_stop && acked < sent && Clock::now() >= due(acked) + kBlindAckAfter) {
      if (send_forged(raw, source(acked), server, make(act_base + acked, RPC_C_DG_PT_ACK))) g_sent.flood_acks++;
      acked++;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// The packet of type ptype of r's call from activity act: its request
// with `body`, or a packet of no body.
std::vector<uint8_t> forged_packet(DgRequest r, const Bytes &body, uint32_t act, uint8_t ptype) {
  r.act = act;
  return dg_packet(r, ptype, ptype == RPC_C_DG_PT_REQUEST ? body : Bytes{});
}

}  // namespace

int raw_ip_socket() {
  const int raw = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_RAW);
  const int yes = 1;
  if (raw >= 0 && setsockopt(raw, IPPROTO_IP, IP_HDRINCL, &yes, sizeof yes) != 0) {
    close(raw);
    return -1;
  }
  return raw;
}

// Idempotent requests for answers of `bytes` bytes (fill), never
// acknowledged unless blind (`ack`), per_second a second, each from a new
// activity.
void attack_dg_flood(int raw, const sockaddr_in &server, unsigned per_second, unsigned bytes, bool ack) {
  DgRequest r;
  r.boot = server_boot(server);
  r.flags = RPC_C_DG_PF_IDEMPOTENT;
  r.op = proctest::kFill;
  const Bytes body = fill_body(bytes);
  forged_at_rate(raw, server, per_second, 0x5A000000u, g_sent.flood, ack,
                 [&r, &body](uint32_t act, uint8_t ptype) { return forged_packet(r, body, act, ptype); });
  close(raw);
}

// Idempotent one-packet echo requests of 16 bytes, per_second a second,
// each from a new activity (acknowledged blind with `ack`): each activity
// is an entry of the server's table until the server lets it go.
void attack_new_activities(int raw, const sockaddr_in &server, unsigned per_second, bool ack) {
  DgRequest r;
  r.boot = server_boot(server);
  r.flags = RPC_C_DG_PF_IDEMPOTENT;
  r.op = proctest::kEcho;
  const Bytes body = echo_body(16, 24);
  forged_at_rate(raw, server, per_second, 0x5B000000u, g_sent.new_activities, ack,
                 [&r, &body](uint32_t act, uint8_t ptype) { return forged_packet(r, body, act, ptype); });
  close(raw);
}

// Non-idempotent one-packet echo requests, per_second a second, each from a
// new activity without the server's boot time, over a socket on each
// source address: the server asks each who it is. Every question is
// answered, truthfully, or, with `lies`, in turn by each kind of lie; the
// answers the calls then get are read and never acknowledged.
void attack_way_answered(const sockaddr_in &server, unsigned per_second, bool lies) {
  std::vector<int> fds(std::max(1u, std::min(g_sources.spread, 5000u)));
  for (unsigned i = 0; i < fds.size(); i++) fds[i] = udp_socket(i);
  std::atomic<unsigned> &requests = lies ? g_sent.way_lies : g_sent.way_true;
  std::atomic<unsigned> &answered = lies ? g_sent.way_lies_questions : g_sent.way_true_questions;
  const uint32_t act_base = lies ? 0x5D000000u : 0x5C000000u;
  const auto start = Clock::now();
  uint32_t sent = 0, questions = 0;
  std::vector<pollfd> polls;
  for (int fd : fds) polls.push_back({fd, POLLIN, 0});
  while (!g_stop) {
    while (!g_stop && Clock::now() >= start + std::chrono::microseconds(1000000ll * sent / per_second)) {
      const int fd = fds[sent % fds.size()];
      if (fd >= 0) send_dg(fd, server, dg_request(act_base + sent, 1, 0, 0, echo_body(4, 12)));
      requests++;
      sent++;
    }
    if (poll(polls.data(), polls.size(), 2) <= 0) continue;
    for (const pollfd &p : polls) {
      if (!(p.revents & POLLIN)) continue;
      uint8_t q[2048];
      sockaddr_in from{};
      socklen_t flen = sizeof from;
      ssize_t n;
      while ((n = recvfrom(p.fd, q, sizeof q, MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&from), &flen)) >=
             0) {
        if (!is_question(q, n)) continue;
        const std::vector<uint8_t> answer =
            lies ? question_lie(q, 1, static_cast<Lie>(questions % 4)) : question_answer(q, 1);
        questions++;
        send_dg(p.fd, from, answer);
        answered++;
      }
    }
  }
  for (int fd : fds)
    if (fd >= 0) close(fd);
}

}  // namespace procattack
