// The connection crowd: clients played by hand, each a thread with a
// connection from its own source address, speaking the protocol as a sound
// client does (a bind, then each call's request in fragments no larger than
// the server receives, the answer read to its last fragment) at the pace
// it is given, and telling how each call ended: answered (and right), a
// fault or its bind refused, or the connection ended under it (at the
// bind, while the request was going, while it waited for the answer, or
// while the answer came).
#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <latch>
#include <memory>
#include <thread>

#include "rpc/cn/cnpkt.h"
#include "rpc/rpcsts.h"
#include "tests/rpc/cn/cn_pdu.h"
#include "tests/rpc/proc/attack/attack.h"
#include "tests/rpc/proc/common/procif.h"
#include "tests/rpc/proc/crowd/crowd.h"

namespace proccrowd {

namespace {

using cntest::Bytes;

// At most `rate` bytes a second (0: as fast as they go), a tick's worth
// at a time: what was not used in a tick is not saved up beyond the next,
// so a client held back by the server never makes up for it in a burst.
class Pace {
 public:
  Pace(unsigned rate, unsigned tick_ms) : rate_(rate), tick_ms_(std::max(tick_ms, 1u)), last_(Clock::now()) {}
  // Waits until `n` bytes may go (at once when unpaced), and counts them.
  void take(size_t n) {
    if (!rate_) return;
    refill();
    while (credit_ <= 0 && !g_give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(tick_ms_));
      refill();
    }
    credit_ -= static_cast<double>(n);
  }
  // The bytes that may move now, waiting for the next tick when none may
  // (a reader's share): 64 KiB at most.
  size_t allowance() {
    if (!rate_) return 65536;
    take(0);
    return static_cast<size_t>(std::min(credit_, 65536.0));
  }

 private:
  void refill() {
    const auto now = Clock::now();
    const double tick = static_cast<double>(rate_) * tick_ms_ / 1000;
    credit_ = std::min(credit_ + rate_ * std::chrono::duration<double>(now - last_).count(), tick);
    last_ = now;
  }
  unsigned rate_, tick_ms_;
  Clock::time_point last_;
  double credit_ = 0;
};

// Why a connection could not be read from or written to.
enum class Broke { closed, reset, stalled };

struct Conn {
  int fd = -1;
  Bytes in;                            // received, not yet a whole packet
  unsigned max_frag = 0;               // the largest fragment the server receives
  unsigned32 call_id = 1;              // the bind's
  bool shut = false;                   // the server asked for it to be closed
  std::atomic<int> *shared = nullptr;  // where the run finds the socket to end it
  void close_it() {
    if (fd < 0) return;
    if (shared) shared->store(-1);
    ::close(fd);
    fd = -1;
    in.clear();
    shut = false;
  }
};

Broke broke_by(ssize_t n) {
  if (n == 0) return Broke::closed;
  return errno == EAGAIN || errno == EWOULDBLOCK ? Broke::stalled : Broke::reset;
}

// The next whole packet into pdu, reading at the pace given; false with
// why when the connection ends (or nothing comes for the stall limit).
bool read_pdu(Conn &c, Pace &pace, Bytes &pdu, Broke *why) {
  uint8_t buffer[65536];
  for (;;) {
    if (c.in.size() >= 16) {
      const size_t len = cntest::U16(c.in, 8);
      if (len < 16) {
        *why = Broke::reset;  // no packet: the stream is of no further use
        return false;
      }
      if (c.in.size() >= len) {
        pdu.assign(c.in.begin(), c.in.begin() + static_cast<long>(len));
        c.in.erase(c.in.begin(), c.in.begin() + static_cast<long>(len));
        return true;
      }
    }
    const size_t allowed = std::max<size_t>(1, std::min(pace.allowance(), sizeof buffer));
    const ssize_t n = recv(c.fd, buffer, allowed, 0);
    if (n <= 0) {
      *why = broke_by(n);
      return false;
    }
    pace.take(static_cast<size_t>(n));
    c.in.insert(c.in.end(), buffer, buffer + n);
  }
}

bool send_all(Conn &c, const Bytes &b, Broke *why) {
  size_t at = 0;
  while (at < b.size()) {
    const ssize_t n = send(c.fd, b.data() + at, b.size() - at, MSG_NOSIGNAL);
    if (n <= 0) {
      *why = n == 0 ? Broke::closed : broke_by(n);
      return false;
    }
    at += static_cast<size_t>(n);
  }
  return true;
}

// A fault the server sent before it ended the connection, found in what
// can still be read: its status, or 0.
unsigned32 fault_left(Conn &c) {
  uint8_t buffer[8192];
  for (ssize_t n; (n = recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;)
    c.in.insert(c.in.end(), buffer, buffer + n);
  for (size_t at = 0; at + 16 <= c.in.size();) {
    const size_t len = cntest::U16(c.in, at + 8);
    if (len < 16 || at + len > c.in.size()) break;
    if (c.in[at + 2] == RPC_C_CN_PKT_FAULT && len >= 28) return cntest::U32(c.in, at + 24);
    at += len;
  }
  return 0;
}

// Whether a bound connection may carry the next call, as the runtime's
// client judges an idle association: what the server sent since the last
// call is read without waiting, and a shutdown asked for, the end of the
// stream or a broken one rule it out (the caller connects and binds anew).
bool reusable(Conn &c) {
  uint8_t buffer[4096];
  for (;;) {
    const ssize_t n = recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      c.in.insert(c.in.end(), buffer, buffer + n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
    break;
  }
  for (size_t at = 0; at + 16 <= c.in.size();) {
    const size_t len = cntest::U16(c.in, at + 8);
    if (len < 16) return false;
    if (c.in[at + 2] == RPC_C_CN_PKT_SHUTDOWN) c.shut = true;
    at += len;
  }
  return !c.shut;
}

struct Result {
  Ending ending = Ending::ok;
  std::string detail;
};

Result ended(const char *while_doing, Broke why) {
  if (why == Broke::stalled)
    return {Ending::other, std::string("nothing moved for the stall limit ") + while_doing};
  return {Ending::ended, std::string(why == Broke::closed ? "closed " : "reset ") + while_doing};
}

Result fault(unsigned32 status) {
  char text[32];
  snprintf(text, sizeof text, "fault %08x", status);
  const bool busy = status == nca_s_server_too_busy || status == rpc_s_server_too_busy;
  return {busy ? Ending::busy : Ending::other, text};
}

// Connects from the client's address and binds; an empty detail when the
// connection is ready for calls. A bind refused for want of room (the
// provider's reason 2, "local limit exceeded") counts as busy, as the
// runtime's client reads it; a connection ended at the bind is cut off.
Result open_connection(Conn &c, const sockaddr_in &server, unsigned source, const CnPlan &plan) {
  c.fd = procattack::tcp_connect(server, source, plan.rcvbuf);
  if (c.fd < 0) return {Ending::other, "connect failed"};
  if (c.shared) c.shared->store(c.fd);
  const timeval limit = {static_cast<time_t>(plan.stall_s), 0};
  setsockopt(c.fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(c.fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  Pace unpaced(0, 1);
  Bytes pdu;
  Broke why;
  if (!send_all(
          c, cntest::BindPdu(procattack::interface_id(), procattack::ndr_syntax(), RPC_C_CN_LARGE_FRAG_SIZE),
          &why) ||
      !read_pdu(c, unpaced, pdu, &why))
    return ended("at the bind", why);
  if (pdu[2] == RPC_C_CN_PKT_BIND_NAK) {
    const unsigned reason = pdu.size() >= 18 ? cntest::U16(pdu, 16) : 0u;
    char text[48];
    snprintf(text, sizeof text, "bind refused (reason %u)", reason);
    return {reason == 2 ? Ending::busy : Ending::other, text};
  }
  if (pdu[2] != RPC_C_CN_PKT_BIND_ACK || pdu.size() < 20) return {Ending::other, "no bind acknowledgement"};
  c.max_frag = std::min<unsigned>(cntest::U16(pdu, 18), RPC_C_CN_LARGE_FRAG_SIZE);
  if (c.max_frag <= 24) return {Ending::other, "no room in the server's fragments"};
  return {};
}

// The answer's stub data checked: xfer's 16 bytes, hash and status; fill's
// bytes and status; null's status.
bool answer_right(const CnPlan &plan, const Bytes &request, const Bytes &stub) {
  if (plan.op == CnOp::null_call) return stub.size() == 4 && cntest::U32(stub, 0) == rpc_s_ok;
  if (plan.op == CnOp::upload) {
    const unsigned8 *array = request.data() + 8;
    if (stub.size() != 28 || cntest::U32(stub, 0) != 16 || cntest::U32(stub, 24) != rpc_s_ok ||
        cntest::U32(stub, 20) != proctest::fnv1a(array, plan.bytes))
      return false;
    for (size_t i = 0; i < 16; i++)
      if (stub[4 + i] != proctest::xfer_byte(array, plan.bytes, i)) return false;
    return true;
  }
  const size_t status_at = (4 + size_t{plan.bytes} + 3) & ~size_t{3};
  if (stub.size() != status_at + 4 || cntest::U32(stub, 0) != plan.bytes ||
      cntest::U32(stub, status_at) != rpc_s_ok)
    return false;
  for (size_t i = 0; i < plan.bytes; i++)
    if (stub[4 + i] != proctest::fill_byte(i)) return false;
  return true;
}

// One call on a bound connection: the request's fragments (at the pace of
// an uploader; one fragment, empty, for a request without data), then the
// answer (at the pace of a downloader).
Result call(Conn &c, const CnPlan &plan, const Bytes &request) {
  const unsigned32 id = ++c.call_id;
  const unsigned op = plan.op == CnOp::upload     ? proctest::kXfer
                      : plan.op == CnOp::download ? proctest::kFill
                                                  : proctest::kNull;
  Pace send_pace(plan.op == CnOp::upload ? plan.rate : 0, plan.tick_ms),
      read_pace(plan.op == CnOp::download ? plan.rate : 0, plan.tick_ms);
  const size_t room = c.max_frag - 24;
  Broke why;
  size_t at = 0;
  do {
    const size_t n = std::min(room, request.size() - at);
    const unsigned flags =
        (at == 0 ? RPC_C_CN_FLAGS_FIRST_FRAG : 0) | (at + n == request.size() ? RPC_C_CN_FLAGS_LAST_FRAG : 0);
    send_pace.take(n);
    const Bytes fragment = cntest::Request(
        id, flags, op,
        Bytes(request.begin() + static_cast<long>(at), request.begin() + static_cast<long>(at + n)),
        static_cast<unsigned32>(request.size() - at));
    if (!send_all(c, fragment, &why)) {
      if (const unsigned32 status = fault_left(c)) return fault(status);
      return ended("while sending the request", why);
    }
    at += n;
  } while (at < request.size());
  Bytes pdu, stub;
  for (;;) {
    if (!read_pdu(c, read_pace, pdu, &why))
      return ended(stub.empty() ? "while waiting for the answer" : "while reading the answer", why);
    const uint8_t type = pdu[2];
    if (type == RPC_C_CN_PKT_SHUTDOWN) {  // the connection is to end once the call has
      c.shut = true;
      continue;
    }
    if (pdu.size() < 24 || cntest::U32(pdu, 12) != id) return {Ending::other, "a packet of another call"};
    if (type == RPC_C_CN_PKT_FAULT)
      return fault(pdu.size() >= 28 ? cntest::U32(pdu, 24) : rpc_s_protocol_error);
    const size_t auth = cntest::U16(pdu, 10);
    if (type != RPC_C_CN_PKT_RESPONSE || pdu.size() < 24 + auth + (auth ? 8 : 0))
      return {Ending::other, "not an answer"};
    stub.insert(stub.end(), pdu.begin() + 24, pdu.end() - static_cast<long>(auth + (auth ? 8 : 0)));
    if (pdu[3] & RPC_C_CN_FLAGS_LAST_FRAG)
      return answer_right(plan, request, stub) ? Result{} : Result{Ending::other, "answered wrong"};
  }
}

// A client beginning `offset` after the crowd.
void client(const sockaddr_in &server, unsigned source, Clock::duration offset, const CnPlan &plan,
            const Bytes &request, std::latch &go, std::atomic<int> &shared_fd, Tally &tally) {
  Conn c;
  c.shared = &shared_fd;
  go.arrive_and_wait();
  auto next = Clock::now() + offset;
  for (unsigned k = 0; k < plan.calls; k++) {
    std::this_thread::sleep_until(next);
    const auto start = Clock::now();
    next = start + std::chrono::milliseconds(plan.gap_ms);
    Result r;
    if (c.fd >= 0 && !reusable(c)) c.close_it();
    const bool bound = c.fd >= 0 || (r = open_connection(c, server, source, plan)).detail.empty();
    if (bound) r = call(c, plan, request);
    if (g_give_up && r.ending != Ending::ok) r = {Ending::other, "not finished within the run's limit"};
    tally.add(r.ending, r.detail, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    // A call that failed on its connection ends it, as do a refused bind
    // and a shutdown the server asked for; a fault leaves it bound.
    if (!bound || c.shut ||
        (r.ending != Ending::ok && r.ending != Ending::busy && !r.detail.starts_with("fault")))
      c.close_it();
  }
  c.close_it();
}

}  // namespace

void run_cn_crowd(const sockaddr_in &server, unsigned clients, const CnPlan &plan, Tally &tally) {
  const Bytes request = plan.op == CnOp::upload     ? procattack::array_body(proctest::kXfer, plan.bytes, 16, 0x2B)
                        : plan.op == CnOp::download ? procattack::fill_body(plan.bytes)
                                                    : Bytes();
  std::latch go(clients);
  std::unique_ptr<std::atomic<int>[]> fds(new std::atomic<int>[clients]);
  for (unsigned i = 0; i < clients; i++) fds[i] = -1;
  std::vector<std::thread> threads;
  tally.begin();
  for (unsigned i = 0; i < clients; i++)
    threads.emplace_back(client, std::cref(server), i,
                         Clock::duration(std::chrono::milliseconds(uint64_t{plan.spread_ms} * i / clients)),
                         std::cref(plan), std::cref(request), std::ref(go), std::ref(fds[i]), std::ref(tally));
  // At the run's limit, what is still out is ended under its client.
  std::atomic<bool> done{false};
  std::thread ender([&fds, &done, clients] {
    while (!g_give_up && !done) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (done) return;
    for (unsigned i = 0; i < clients; i++)
      if (const int fd = fds[i].load(); fd >= 0) shutdown(fd, SHUT_RDWR);
  });
  for (std::thread &t : threads) t.join();
  done = true;
  ender.join();
}

}  // namespace proccrowd
