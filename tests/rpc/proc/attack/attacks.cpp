// The attacks, each a loop on a thread of its own until the run ends: what
// a hostile or merely slow peer sends a server, and what it leaves
// unanswered or unread. None answers what a normal client would answer
// unless it says so; none reads more than it says.
#include <errno.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "rpc/cn/cnpkt.h"
#include "tests/rpc/dg/dghdr.h"
#include "tests/rpc/proc/attack/attack.h"
#include "tests/rpc/proc/common/procif.h"

namespace procattack {

namespace {

// The sockets of an attack that sends datagrams: one a source address, as
// many as the attack has senders at most.
std::vector<int> udp_sockets(unsigned senders) {
  std::vector<int> fds(std::max(1u, std::min(senders, g_sources.spread)));
  for (unsigned i = 0; i < fds.size(); i++) fds[i] = udp_socket(i);
  return fds;
}

void close_all(const std::vector<int> &fds) {
  for (int fd : fds)
    if (fd >= 0) close(fd);
}

// Each socket's datagrams read; those that are the server's questions are
// given to `question` (with the socket they came to and their sender).
template <typename F>
void read_questions(const std::vector<int> &fds, int wait_ms, F question) {
  std::vector<pollfd> polls;
  for (int fd : fds) polls.push_back({fd, POLLIN, 0});
  if (poll(polls.data(), polls.size(), wait_ms) <= 0) return;
  for (int fd : fds) {
    uint8_t q[2048];
    sockaddr_in from{};
    socklen_t flen = sizeof from;
    ssize_t n;
    while ((n = recvfrom(fd, q, sizeof q, MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&from), &flen)) >= 0)
      if (is_question(q, n)) question(fd, q, from);
  }
}

bool tcp_established(int fd) {
  tcp_info info{};
  socklen_t len = sizeof info;
  return getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &len) == 0 && info.tcpi_state == TCP_ESTABLISHED;
}

}  // namespace

// Echo requests from port 0: UDP headers written here, the system adds the
// IP header (from the source address its raw socket is bound to, one a
// source address) and takes a checksum of 0 as none.
void attack_port0(int raw, const sockaddr_in &server, unsigned count, unsigned seconds) {
  std::vector<int> raws = {raw};
  while (raws.size() < std::min(count, g_sources.spread))
    raws.push_back(socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_UDP));
  for (unsigned k = 0; k < raws.size(); k++) {
    const sockaddr_in from = g_sources.at(k);
    if (raws[k] >= 0) bind(raws[k], reinterpret_cast<const sockaddr *>(&from), sizeof from);
  }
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
    if (sendto(raws[i % raws.size()], b.data(), b.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to) > 0)
      g_sent.port0++;
  }
  close_all(raws);
}

// Activities that each send a fragment (of `bytes` bytes of stub data)
// every every_s seconds, with the server's boot time (the question who
// they are, if any, is then asked by the call itself): the same first
// fragment of a non-idempotent echo request of 4,000 bytes each time, or
// with `onward` the next fragment each time of one that never ends.
void attack_dg_trickle(const sockaddr_in &server, const Trickle &t) {
  DgRequest r;
  r.boot = server_boot(server);
  if (!r.boot) fprintf(stderr, "dg trickle: the server did not tell its boot time\n");
  r.flags = RPC_C_DG_PF_FRAG;
  r.op = proctest::kEcho;
  const std::vector<int> fds = udp_sockets(t.count);
  const Bytes first = echo_body(t.onward ? 60000 : 4000, t.bytes), next(t.bytes, 0xA5);
  const auto start = Clock::now();
  std::vector<Clock::time_point> due(t.count);
  std::vector<uint16_t> fragnum(t.count, 0);
  const std::chrono::seconds every(t.every_s);
  for (unsigned i = 0; i < t.count; i++) due[i] = start + every * i / t.count;
  while (!g_stop) {
    for (unsigned i = 0; i < t.count; i++)
      if (Clock::now() >= due[i]) {
        r.act = 0x51000000u + i;
        r.fragnum = fragnum[i];
        send_dg(fds[i % fds.size()], server, dg_request(r, r.fragnum ? next : first));
        if (t.onward) fragnum[i]++;
        g_sent.dg_trickle++;
        due[i] += every;
      }
    for (int fd : fds) drain_dg(fd);
    nap_ms(10);
  }
  close_all(fds);
}

// Connections that bind and begin a request, then send one 8-byte fragment
// every every_s seconds. A connection the server closes is made again.
void attack_cn_trickle(const sockaddr_in &server, unsigned count, unsigned every_s) {
  struct Conn {
    int fd = -1;
    Clock::time_point due;
  };
  std::vector<Conn> conns(count);
  const auto start = Clock::now();
  auto open_one = [&](Conn &c, unsigned source) {
    c.fd = tcp_connect(server, source);
    if (c.fd < 0) return;
    if (!send_all(c.fd, cntest::BindPdu(interface_id(), ndr_syntax())) ||
        !send_all(c.fd, cntest::Request(1, 0x01 /* first, not last */, proctest::kEcho, echo_body(4000, 16), 4008))) {
      close(c.fd);
      c.fd = -1;
    }
  };
  const std::chrono::seconds every(every_s);
  for (unsigned i = 0; i < count && !g_stop; i++) {
    open_one(conns[i], i);
    conns[i].due = start + every + every * i / count;
  }
  while (!g_stop) {
    for (unsigned i = 0; i < count; i++) {
      Conn &c = conns[i];
      if (c.fd >= 0 && !drain_tcp(c.fd)) {
        close(c.fd);
        c.fd = -1;
      }
      if (c.fd < 0) {
        g_sent.cn_reconnects++;
        open_one(c, i);
        continue;
      }
      if (Clock::now() < c.due) continue;
      if (send_all(c.fd, cntest::Request(1, 0, proctest::kEcho, Bytes(8, 0x5A), 4008))) g_sent.cn_trickle++;
      c.due += every;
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
  for (unsigned i = 0; i < count; i++) fds[i] = udp_socket(i);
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
    read_questions(fds, 20, [nocall](int fd, const uint8_t *q, const sockaddr_in &from) {
      g_sent.way_questions++;
      if (!nocall) return;
      const std::vector<uint8_t> answer = nocall_answer(q);
      send_dg(fd, from, answer);
      g_sent.way_nocalls++;
    });
  }
  close_all(fds);
}

// A connection that binds, then sends alter-contexts of 90 elements, all
// context id 1, as fast as the server takes them. A connection the server
// closes is made again.
void attack_ctx_flood(const sockaddr_in &server, unsigned source) {
  unsigned32 call_id = 1;
  int fd = -1;
  while (!g_stop) {
    if (fd < 0) {
      fd = tcp_connect(server, source);
      if (fd < 0 || !send_all(fd, cntest::BindPdu(interface_id(), ndr_syntax()))) {
        if (fd >= 0) close(fd);
        fd = -1;
        g_sent.ctx_reconnects++;
        nap_ms(100);
        continue;
      }
    }
    if (!send_all(fd, cntest::AlterContextPdu(++call_id, interface_id(), ndr_syntax(), 90, 1)) || !drain_tcp(fd)) {
      close(fd);
      fd = -1;
      g_sent.ctx_reconnects++;
      continue;
    }
    g_sent.alter_contexts++;
  }
  if (fd >= 0) close(fd);
}

namespace {

// Rounds of `count` one-packet idempotent fill requests for answers of
// `bytes` bytes, each from a new activity (numbered from act_base), one a
// millisecond over the sources' sockets in turn, a round every every_s
// seconds. The answers are read and dropped, never acknowledged: the
// server learns of no larger packets than it starts with, and its answers
// stay unacknowledged until it gives them up.
void unacked_rounds(const sockaddr_in &server, unsigned count, unsigned32 bytes, unsigned every_s, uint32_t act_base,
                    std::atomic<unsigned> &requests, std::atomic<unsigned> &answers) {
  const uint32_t boot = server_boot(server);
  const std::vector<int> fds = udp_sockets(count);
  DgRequest r;
  r.boot = boot;
  r.flags = RPC_C_DG_PF_IDEMPOTENT;
  r.op = proctest::kFill;
  const Bytes body = fill_body(bytes);
  uint32_t sent = 0;
  auto next_round = Clock::now();
  while (!g_stop) {
    if (Clock::now() >= next_round) {
      for (unsigned i = 0; i < count && !g_stop; i++, sent++) {
        r.act = act_base + sent;
        send_dg(fds[sent % fds.size()], server, dg_request(r, body));
        requests++;
        if (i % 8 == 7) {
          for (int fd : fds) answers += drain_dg(fd);
          std::this_thread::sleep_for(std::chrono::milliseconds(8));
        }
      }
      next_round += std::chrono::seconds(every_s);
    }
    for (int fd : fds) answers += drain_dg(fd);
    nap_ms(20);
  }
  close_all(fds);
}

}  // namespace

// Rounds of `count` requests for 16 KB answers never acknowledged, a round
// every 30 s: answers the server leaves to its transmit queue.
void attack_unacked(const sockaddr_in &server, unsigned count) {
  unacked_rounds(server, count, 16384, 30, 0x54000000u, g_sent.unacked, g_sent.unacked_answers);
}

// Rounds of `count` requests for answers of `bytes` never acknowledged, a
// round every every_s seconds: answers larger than a stub may queue, which
// their call threads send themselves.
void attack_dg_fill(const sockaddr_in &server, unsigned count, unsigned bytes, unsigned every_s) {
  unacked_rounds(server, count, bytes, every_s, 0x59000000u, g_sent.fill, g_sent.fill_answers);
}

// Rounds of `count` non-idempotent xfer requests of 20 fragments, each from
// a new activity, one a millisecond, a round every 30 s: the first 12
// fragments of each are sent together and the rest never, and the
// server's questions about them are answered as their clients would. A
// request larger than the server's receive window goes to a call thread,
// which waits for the rest.
void attack_dg_half(const sockaddr_in &server, unsigned count) {
  constexpr unsigned kFrags = 20, kSent = 12;
  const std::vector<int> fds = udp_sockets(count);
  DgRequest r;
  r.boot = server_boot(server);
  r.op = proctest::kXfer;
  const Bytes body = frags_body(proctest::kXfer, kFrags, 0x3D);
  uint32_t sent = 0;
  auto next_round = Clock::now();
  while (!g_stop) {
    if (Clock::now() >= next_round) {
      for (unsigned i = 0; i < count && !g_stop; i++, sent++) {
        r.act = 0x58000000u + sent;
        for (unsigned f = 0; f < kSent; f++) send_dg(fds[sent % fds.size()], server, dg_fragment(r, body, f));
        g_sent.half_requests++;
        g_sent.half_fragments += kSent;
        // A request a millisecond: a burst beyond the server's socket
        // buffer would be lost before the server saw it.
        if (i % 8 == 7) std::this_thread::sleep_for(std::chrono::milliseconds(8));
      }
      next_round += std::chrono::seconds(30);
    }
    read_questions(fds, 20, [&r](int fd, const uint8_t *q, const sockaddr_in &from) {
      send_dg(fd, from, question_answer(q, r.seq));
      g_sent.half_questions++;
    });
  }
  close_all(fds);
}

// Connections that each bind and ask for an 8 MB fill answer. Those of
// odd number read 8 KB of it every 10 s through a 16 KB receive buffer, so
// that the server's sends move on a little every 10 s and never fall
// silent; the others (all when `never`) never read, through the receive
// buffer never_rcvbuf asks for (0: the system's). A connection the server
// closes is made again and asks again. A connection that never reads
// cannot see the server give it up behind the answer it left unsent, so it
// is closed and made again every 70 s (beyond the server's 60 s limit on a
// send that takes nothing).
void attack_cn_unread(const sockaddr_in &server, unsigned count, bool never, unsigned never_rcvbuf) {
  constexpr unsigned32 kAnswerBytes = 8u << 20;
  constexpr auto kReadEvery = std::chrono::seconds(10), kNeverReaderLife = std::chrono::seconds(70);
  struct Conn {
    int fd = -1;
    bool reads = false;
    Clock::time_point opened, due;
  };
  std::vector<Conn> conns(count);
  auto open_one = [&](Conn &c, unsigned i) {
    c.reads = !never && i % 2 == 1;
    c.fd =
        tcp_connect(server, i, c.reads ? 8192 /* doubled by the system */ : static_cast<int>(never_rcvbuf));
    if (c.fd < 0) return;
    c.opened = Clock::now();
    c.due = c.opened + kReadEvery;
    if (!send_all(c.fd, cntest::BindPdu(interface_id(), ndr_syntax())) ||
        !send_all(c.fd, cntest::Request(1, 0x03 /* first and last */, proctest::kFill, fill_body(kAnswerBytes)))) {
      close(c.fd);
      c.fd = -1;
      return;
    }
    g_sent.unread_asks++;
  };
  for (unsigned i = 0; i < count && !g_stop; i++) open_one(conns[i], i);
  while (!g_stop) {
    const auto now = Clock::now();
    for (unsigned i = 0; i < count; i++) {
      Conn &c = conns[i];
      if (c.fd >= 0 && now >= c.due) {
        bool gone = !tcp_established(c.fd);
        if (c.reads && !gone) {
          uint8_t b[8192];
          const ssize_t n = recv(c.fd, b, sizeof b, MSG_DONTWAIT);
          if (n > 0) g_sent.unread_kib += static_cast<unsigned>(n / 1024);
          gone = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
        }
        if (!c.reads && now - c.opened >= kNeverReaderLife) gone = true;
        c.due = now + kReadEvery;
        if (gone) {
          // Reset, not closed in order: the unread answer goes at once.
          const linger abort = {1, 0};
          setsockopt(c.fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
          close(c.fd);
          c.fd = -1;
        }
      }
      if (c.fd < 0) {
        g_sent.unread_reconnects++;
        open_one(c, i);
      }
    }
    nap_ms(100);
  }
  for (Conn &c : conns)
    if (c.fd >= 0) close(c.fd);
}

// One-packet non-idempotent requests without the server's boot time, each
// from a new activity, `per_second` of them a second over the sources'
// sockets in turn: the server asks each who it is, and no question is
// answered.
void attack_way_rate(const sockaddr_in &server, unsigned per_second) {
  const std::vector<int> fds = udp_sockets(per_second);
  const auto start = Clock::now();
  uint32_t sent = 0;
  while (!g_stop) {
    while (!g_stop && Clock::now() >= start + std::chrono::microseconds(1000000ll * sent / per_second)) {
      send_dg(fds[sent % fds.size()], server, dg_request(0x55000000u + sent, 1, 0, 0, echo_body(4, 12)));
      g_sent.way_rate++;
      sent++;
    }
    read_questions(fds, 2, [](int, const uint8_t *, const sockaddr_in &) { g_sent.way_rate_questions++; });
  }
  close_all(fds);
}

// Connections that each bind (a bind the server accepts) and then send
// nothing, kept open. One the server refuses, closes or asks to shut down
// (a shutdown packet) is closed here and made again a second later.
void attack_cn_idle(const sockaddr_in &server, unsigned count) {
  enum class State { closed, connecting, binding, bound };
  struct Conn {
    int fd = -1;
    State state = State::closed;
    Clock::time_point due;
    Bytes in;  // what has come of a packet not yet whole
  };
  std::vector<Conn> conns(count);
  const Bytes bind = cntest::BindPdu(interface_id(), ndr_syntax());
  auto end = [](Conn &c, std::atomic<unsigned> &why) {
    why++;
    if (c.state == State::bound) g_sent.idle_open--;
    close(c.fd);
    c = Conn();
    c.due = Clock::now() + std::chrono::seconds(1);
  };
  // The packets come whole; true while the connection stays.
  auto take = [&end](Conn &c) {
    while (c.in.size() >= 10) {
      const size_t len = cntest::U16(c.in, 8);
      if (len < 16) {
        end(c, g_sent.idle_closed);  // no packet: the connection is of no use
        return false;
      }
      if (c.in.size() < len) return true;
      const uint8_t ptype = c.in[2];
      c.in.erase(c.in.begin(), c.in.begin() + static_cast<long>(len));
      if (ptype == RPC_C_CN_PKT_BIND_ACK && c.state == State::binding) {
        c.state = State::bound;
        g_sent.idle_bound++;
        g_sent.idle_open++;
      } else if (ptype == RPC_C_CN_PKT_BIND_NAK) {
        end(c, g_sent.idle_refused);
        return false;
      } else if (ptype == RPC_C_CN_PKT_SHUTDOWN) {
        end(c, g_sent.idle_shutdowns);
        return false;
      }
    }
    return true;
  };
  std::vector<pollfd> polls;
  std::vector<unsigned> polled;
  while (!g_stop) {
    const auto now = Clock::now();
    polls.clear();
    polled.clear();
    for (unsigned i = 0; i < count; i++) {
      Conn &c = conns[i];
      if (c.state == State::closed && now >= c.due) {
        c.fd = tcp_connect_begin(server, g_sources.at(i));
        if (c.fd < 0)
          end(c, g_sent.idle_refused);
        else
          c.state = State::connecting;
      }
      if (c.state == State::closed) continue;
      polls.push_back({c.fd, static_cast<short>(c.state == State::connecting ? POLLOUT : POLLIN), 0});
      polled.push_back(i);
    }
    if (poll(polls.data(), polls.size(), 50) <= 0) continue;
    for (size_t k = 0; k < polls.size(); k++) {
      if (!polls[k].revents) continue;
      Conn &c = conns[polled[k]];
      if (c.state == State::connecting) {
        int err = 0;
        socklen_t len = sizeof err;
        getsockopt(c.fd, SOL_SOCKET, SO_ERROR, &err, &len);
        if (err != 0 || !send_all(c.fd, bind)) {
          end(c, g_sent.idle_refused);
        } else {
          c.state = State::binding;
          g_sent.idle_binds++;
        }
        continue;
      }
      uint8_t b[4096];
      ssize_t n;
      while ((n = recv(c.fd, b, sizeof b, MSG_DONTWAIT)) > 0) c.in.insert(c.in.end(), b, b + n);
      if (!take(c)) continue;
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
        end(c, c.state == State::bound ? g_sent.idle_closed : g_sent.idle_refused);
    }
  }
  for (Conn &c : conns)
    if (c.fd >= 0) close(c.fd);
  g_sent.idle_open = 0;
}

}  // namespace procattack
