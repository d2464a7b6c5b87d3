// Crowds of ordinary datagram clients on the fake clock: the runtime's own
// client in this process, each client behind a relay of its own that
// stands for it on an address of its own (127.0.0.2 on), so that the
// server sees one host per client. A steady client keeps moving data (its
// request's fragments, the acknowledgements of its answer); a stalled one
// is cut off by its relay. Steady clients keep their threads and their
// answers' room however many calls wait; stalled ones give way, the host
// holding the most first; a crowd larger than the pool waits its turn and
// finishes; a newcomer refused costs nobody a call.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "rpc/comcthd.h"
#include "rpc/dg/dgbudget.h"
#include "rpc/dg/dgscall.h"
#include "rpc/dglimits.h"
#include "rpc/peerlimits.h"
#include "rpc/rpcclock.h"
#include "rpc/rpcmutex.h"
#include "tests/rpc/dg/dgloop.h"
#include "tests/rpc/rpc_test.h"

namespace dgcrowd_test {
namespace {

// Stands for one client on its own address before the server: what the
// client sends to the relay's port goes on to the server from the client's
// address (a socket bound there), and what the server sends back, from its
// own port or from the port it asks its questions from, comes to the
// client from a socket of the relay standing for that port. The client's
// pace is the test's: of what moves its call on (a fragment of its request
// not passed before, an acknowledgement of more of its answer) the relay
// passes as much as it is allowed (allow), holding the rest back in order;
// everything else passes at once. Shut, it drops everything of the
// client's: its client has stalled.
class ClientRelay {
 public:
  ClientRelay(uint16_t server_port, uint32_t host_ip) : server_port_(server_port) {
    back_ = open_socket(host_ip);
    const int front = open_socket(INADDR_LOOPBACK);
    stand_[server_port] = front;
    front_port_ = port_of(front);
    worker_ = std::thread([this] { run(); });
  }
  ~ClientRelay() {
    stop_ = true;
    worker_.join();
    close(back_);
    for (auto &s : stand_) close(s.second);
  }
  ClientRelay(const ClientRelay &) = delete;
  ClientRelay &operator=(const ClientRelay &) = delete;

  // The port the client is given for the server.
  uint16_t port() const { return front_port_; }
  void shut() { shut_ = true; }
  // Lets n fragments' worth of the client's progress through from now on
  // (whatever was let through before: a fack may move more than it had
  // left).
  void allow(unsigned n) { quota_ = n; }
  // Is the client let move more of its call than it has (and not shut)?
  bool may_move() const { return !shut_ && quota_ > 0; }
  // What the client moved so far: distinct fragments of its requests
  // passed on (sent to the server), and fragments of its answers it
  // acknowledged.
  unsigned moved() const { return moved_; }
  // The activity of the client's calls (zero until its first request).
  uuid_t activity() {
    std::lock_guard<std::mutex> hold(lock_);
    return act_;
  }
  // Waits (in real time, bounded) until the server has dispatched what the
  // relay passed on so far: a ping of no call sent after it is answered.
  bool settled() {
    const unsigned asked = ++settles_asked_;
    HdrFields ping;
    ping.ptype = RPC_C_DG_PT_PING;
    ping.act1 = kSettleActivity;
    ping.seq = asked;
    ping.boot = 0;
    send_from(back_, server_port_, ping.bytes());
    return eventually([&] { return settles_seen_.load() >= asked; });
  }

 private:
  static constexpr uint32_t kSettleActivity = 0x5e771ed1;
  // The conversation interface's uuid as a little-endian header carries it.
  static constexpr uint8_t kConvIf[16] = {0x76, 0x22, 0x3a, 0x33, 0x00, 0x00, 0x00, 0x00,
                                          0x0d, 0x00, 0x00, 0x80, 0x9c, 0x00, 0x00, 0x00};

  static int open_socket(uint32_t ip) {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(ip);
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&sin), sizeof sin), 0) << "no socket on that address";
    int size = 1 << 20;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    return fd;
  }
  static uint16_t port_of(int fd) {
    sockaddr_in sin{};
    socklen_t len = sizeof sin;
    getsockname(fd, reinterpret_cast<sockaddr *>(&sin), &len);
    return ntohs(sin.sin_port);
  }
  static void send_from(int fd, uint16_t to, const std::vector<uint8_t> &b) {
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sin.sin_port = htons(to);
    sendto(fd, b.data(), b.size(), 0, reinterpret_cast<sockaddr *>(&sin), sizeof sin);
  }
  // How many fragments' worth the client's datagram moves its call on
  // (relay thread): a request's fragment not passed before, or a fack of
  // more of the answer.
  unsigned progress(const std::vector<uint8_t> &b) const {
    if (b.size() < 80) return 0;
    const unsigned ptype = b[1] & 0x1Fu;
    const uint32_t seq = le32(&b[64]);
    const uint16_t frag = le16(&b[76]);
    if (ptype == RPC_C_DG_PT_REQUEST && memcmp(&b[16], kConvIf, sizeof kConvIf) != 0)
      return seq != request_seq_ || !request_frags_.count(frag) ? 1 : 0;
    if (ptype == RPC_C_DG_PT_FACK) {
      const unsigned acked = seq != answer_seq_ ? 0 : acked_;
      return frag + 1u > acked ? frag + 1u - acked : 0;
    }
    return 0;
  }
  // Passes the client's datagram on and counts what it moves.
  void pass(uint16_t to, const std::vector<uint8_t> &b) {
    const unsigned n = progress(b);
    if (n && (b[1] & 0x1Fu) == RPC_C_DG_PT_REQUEST) {
      std::lock_guard<std::mutex> hold(lock_);
      memcpy(&act_, &b[40], sizeof act_);
      if (le32(&b[64]) != request_seq_) request_frags_.clear();
      request_seq_ = le32(&b[64]);
      request_frags_.insert(le16(&b[76]));
    } else if (n) {
      if (le32(&b[64]) != answer_seq_) acked_ = 0;
      answer_seq_ = le32(&b[64]);
      acked_ += n;
    }
    send_from(back_, to, b);
    // Counted once sent: a settling ping sent after the count was read
    // follows the datagram to the server.
    moved_ += n;
    quota_ -= static_cast<long>(n);
  }
  // Passes what was held back while the quota lasts (relay thread).
  void release() {
    while (!held_.empty() && (quota_ > 0 || progress(held_.front().second) == 0)) {
      pass(held_.front().first, held_.front().second);
      held_.pop_front();
    }
  }
  void run() {
    std::vector<uint8_t> buf(2048);
    while (!stop_) {
      release();
      std::vector<pollfd> fds;
      fds.push_back({back_, POLLIN, 0});
      for (auto &s : stand_) fds.push_back({s.second, POLLIN, 0});
      if (poll(fds.data(), fds.size(), 2) <= 0) continue;
      for (const pollfd &p : fds) {
        if (!(p.revents & POLLIN)) continue;
        sockaddr_in from{};
        socklen_t flen = sizeof from;
        const ssize_t got =
            recvfrom(p.fd, buf.data(), buf.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&from), &flen);
        if (got < 0) continue;
        std::vector<uint8_t> b(buf.begin(), buf.begin() + got);
        const uint16_t from_port = ntohs(from.sin_port);
        if (p.fd == back_) {
          // From the server: the answer to a settling ping, or for the
          // client, from the socket standing for the port it came from.
          if (b.size() >= 80 && (b[1] & 0x1Fu) == RPC_C_DG_PT_NOCALL && le32(&b[40]) == kSettleActivity) {
            settles_seen_ = std::max(settles_seen_.load(), le32(&b[64]));
            continue;
          }
          if (!stand_.count(from_port)) stand_[from_port] = open_socket(INADDR_LOOPBACK);
          if (client_port_) send_from(stand_[from_port], client_port_, b);
          continue;
        }
        // From the client, to the server port this socket stands for.
        client_port_ = from_port;
        if (shut_) continue;
        uint16_t to = server_port_;
        for (auto &s : stand_)
          if (s.second == p.fd) to = s.first;
        held_.push_back({to, std::move(b)});
        release();
      }
    }
  }

  const uint16_t server_port_;
  int back_ = -1;
  uint16_t front_port_ = 0;
  // Relay thread's after the start: the sockets standing for the server's
  // ports, the client's port, what is held back and what was counted.
  std::map<uint16_t, int> stand_;
  uint16_t client_port_ = 0;
  std::deque<std::pair<uint16_t, std::vector<uint8_t>>> held_;
  uint32_t request_seq_ = 0, answer_seq_ = 0;
  std::set<uint16_t> request_frags_;
  unsigned acked_ = 0;
  std::atomic<long> quota_{0};
  std::atomic<bool> shut_{false};
  std::atomic<bool> stop_{false};
  std::atomic<unsigned> moved_{0};
  std::atomic<uint32_t> settles_asked_{0}, settles_seen_{0};
  std::mutex lock_;  // act_, read by the test's thread
  uuid_t act_{};
  std::thread worker_;
};

// Operation 0 reads the request and answers its length in four bytes (an
// upload); operation 1 answers as many bytes as the request's first four
// say (a download).
void stub_upload(rpc_binding_handle_t, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
                 rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *status) {
  std::vector<uint8_t> in;
  DgLoop::read_all(call, elt, &in, status);
  const uint32_t n = static_cast<uint32_t>(in.size());
  std::vector<uint8_t> out(reinterpret_cast<const uint8_t *>(&n), reinterpret_cast<const uint8_t *>(&n) + 4);
  if (*status == rpc_s_ok) DgLoop::send_all(call, out, status);
}
void stub_download(rpc_binding_handle_t, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
                   rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *status) {
  std::vector<uint8_t> in;
  DgLoop::read_all(call, elt, &in, status);
  uint32_t n = 0;
  if (in.size() >= 4) memcpy(&n, in.data(), 4);
  std::vector<uint8_t> out(n);
  for (size_t i = 0; i < out.size(); i++) out[i] = static_cast<uint8_t>(i * 13);
  if (*status == rpc_s_ok) DgLoop::send_all(call, out, status);
}
// Operation 2 answers its request as it came (both ways large).
void stub_echo(rpc_binding_handle_t, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
               rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *status) {
  std::vector<uint8_t> in;
  DgLoop::read_all(call, elt, &in, status);
  if (*status == rpc_s_ok) DgLoop::send_all(call, in, status);
}
rpc_v2_server_stub_proc_t g_sepv[3] = {stub_upload, stub_download, stub_echo};
void mgr_none() {}
void (*g_mepv[3])() = {mgr_none, mgr_none, mgr_none};

constexpr unsigned32 kUpload = 0, kDownload = 1, kEcho = 2;

// One client of the crowd: its relay, its binding, and its call running
// on a thread of its own.
struct Client {
  std::unique_ptr<ClientRelay> relay;
  rpc_binding_handle_t binding = nullptr;
  std::thread thread;
  std::atomic<bool> done{false};
  unsigned32 status = ~0u;
  bool ok = false;  // the answer was what was asked
};

class DgCrowd : public DgLoop {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    call_threads = start_threads;
    // A steady client here moves twice the minimum each second.
    rpc_g_peer_min_pace = 4096;
    start(true);
    if (IsSkipped()) return;
    ifspec = header_ifspec(3);
    serve(&ifspec, reinterpret_cast<pointer_t>(g_sepv), reinterpret_cast<pointer_t>(g_mepv));
  }
  void TearDown() override {
    for (auto &c : clients) c->relay->shut();
    // Calls still waiting end as time goes on, until every client's thread
    // has ended its call: one the machine kept behind may come to wait on
    // the clock (its quit's answer) only after many seconds went by, and
    // would wait for good were the clock to stop first. The bound only ends
    // a hang.
    (void)eventually([&] {
      if (all_done()) return true;
      advance(1);
      return false;
    }, 120 * 1000);
    for (auto &c : clients)
      if (c->thread.joinable()) c->thread.join();
    DgLoop::TearDown();
    clients.clear();
    rpc_g_dg_max_answer_pkts = answer_pkts;
    rpc_g_peer_min_pace = min_pace;
    unsigned32 st;
    rpc_server_set_thread_pool_qlen(nullptr, 0, &st);
  }
  // A client on 127.0.0.(2 + host), uploading `bytes` (kUpload),
  // downloading them (kDownload) or both (kEcho) in one call, begun now,
  // let move `first` fragments in its first second. Its call begins at
  // this second of the clock: the clock stands until its first fragment
  // has gone to the server, however long the machine keeps its thread
  // (making its request, starting its call) from running, and the server
  // has dispatched it (the call is there for second() to wait on). The
  // bound only ends a hang.
  Client &begin(unsigned host, unsigned32 op, uint32_t bytes, unsigned first = kPerSecond) {
    clients.push_back(std::make_unique<Client>());
    Client &c = *clients.back();
    c.relay = std::make_unique<ClientRelay>(static_cast<uint16_t>(port), INADDR_LOOPBACK + 1 + host);
    c.relay->allow(first);
    c.binding = bind(c.relay->port());
    Client *cp = &c;
    rpc_if_rep_t *iface = &ifspec;
    c.thread = std::thread([cp, op, bytes, iface] {
      std::vector<uint8_t> in(4), out;
      memcpy(in.data(), &bytes, 4);
      if (op != kDownload) {
        in.resize(bytes);
        for (size_t i = 4; i < in.size(); i++) in[i] = static_cast<uint8_t>(i);
      }
      const std::vector<uint8_t> sent = in;
      cp->status = DgLoop::call(cp->binding, iface, op, 0, in, &out);
      if (op == kEcho) {
        cp->ok = cp->status == rpc_s_ok && out == sent;
      } else if (op == kUpload) {
        uint32_t got = 0;
        if (out.size() == 4) memcpy(&got, out.data(), 4);
        cp->ok = cp->status == rpc_s_ok && got == bytes;
      } else {
        cp->ok = cp->status == rpc_s_ok && out.size() == bytes;
        for (size_t i = 0; i < out.size() && cp->ok; i++) cp->ok = out[i] == static_cast<uint8_t>(i * 13);
      }
      cp->done = true;
    });
    EXPECT_TRUE(eventually([cp] { return cp->relay->moved() > 0 || cp->done.load(); }, 120 * 1000))
        << "the client sent nothing of its request";
    EXPECT_TRUE(c.relay->settled()) << "the server does not answer";
    return c;
  }
  bool all_done() const {
    return std::all_of(clients.begin(), clients.end(), [](const std::unique_ptr<Client> &c) { return c->done.load(); });
  }
  // Reads the server's call of the client's activity, if there is one,
  // under its lock.
  template <class Read>
  static void look(Client &c, Read read) {
    const uuid_t act = c.relay->activity();
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    if (rpc_dg_sct_elt_p_t scte = rpc__dg_sct_lookup(&act, 0xFFFF)) {
      if (rpc_dg_scall_p_t scall = scte->scall) {
        RPC_DG_CALL_LOCK(&scall->c);
        read(*scall);
        RPC_DG_CALL_UNLOCK(&scall->c);
      }
      rpc__dg_sct_release(scte);
    }
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  }
  // What the server's call of the client's activity is doing.
  enum class Doing { nothing, waiting_for_a_thread, moving, on_its_thread };
  static Doing doing(Client &c) {
    Doing d = Doing::nothing;
    look(c, [&d](const rpc_dg_scall_t &scall) {
      const rpc_dg_call_t &k = scall.c;
      const unsigned32 waiting = RPC_C_DG_SCALL_QUEUED | RPC_C_DG_SCALL_PARKED | RPC_C_DG_SCALL_ASKING;
      const bool receiving = k.state == rpc_e_dg_cs_recv && !k.rq.all_pkts_recvd;
      if ((receiving || k.state == rpc_e_dg_cs_xmit) && (scall.flags & waiting))
        d = Doing::waiting_for_a_thread;
      else if ((receiving || k.state == rpc_e_dg_cs_xmit) && (scall.flags & RPC_C_DG_SCALL_HELD_BY_EXECUTOR))
        d = Doing::on_its_thread;
      else if (receiving || (k.state == rpc_e_dg_cs_final && k.xq.head))
        d = Doing::moving;
    });
    return d;
  }
  // Does the server's call of the client's activity send its answer on
  // its thread (its manager done, its thread sending or waiting on the
  // client for room to send the rest)?
  static bool answering_on_its_thread(Client &c) {
    bool answering = false;
    look(c, [&answering](const rpc_dg_scall_t &scall) {
      answering = scall.c.state == rpc_e_dg_cs_xmit && (scall.flags & RPC_C_DG_SCALL_HELD_BY_EXECUTOR);
    });
    return answering;
  }
  // Can the client move its call on now (the server reads its request or
  // sends its answer, with a thread or without)?
  static bool can_move(Client &c) {
    const Doing d = doing(c);
    return d == Doing::moving || d == Doing::on_its_thread;
  }
  // The seconds a call whose request arrives waits on its silent client
  // before it counts as stalled: the stall window and the lull of a
  // client waiting out its retransmission timer.
  static unsigned request_stall_seconds() {
    return rpc_g_peer_stall_seconds + (rpc__dg_request_lull() + RPC_CLOCK_SEC(1) - 1) / RPC_CLOCK_SEC(1);
  }
  bool steady(Client &c) const { return std::find(stalled.begin(), stalled.end(), &c) == stalled.end(); }
  // One second of the fake clock in which every client whose call the
  // server lets move moves all its relay lets it (a steady one kPerSecond
  // fragments, a slow one what its row allows), whatever the machine's
  // speed; then the server has dispatched all of it, the clock moves on,
  // and each steady client is let move as much again, a stalled one
  // nothing.
  void second() {
    const bool moved = eventually([&] {
      for (auto &c : clients)
        if (!c->done && c->relay->may_move() && can_move(*c)) return false;
      return true;
    });
    EXPECT_TRUE(moved) << "a client did not move what it was let within a second";
    for (auto &c : clients) EXPECT_TRUE(c->relay->settled()) << "the server does not answer";
    advance(1);
    for (auto &c : clients) c->relay->allow(steady(*c) ? kPerSecond : 0);
  }
  // Seconds until the clients given are done (at most `limit`).
  unsigned until_done(const std::vector<Client *> &which, unsigned limit) {
    unsigned s = 0;
    auto done = [&] { return std::all_of(which.begin(), which.end(), [](Client *c) { return c->done.load(); }); };
    for (; s < limit && !done(); s++) second();
    return s;
  }
  // Stalls the client from now on: its relay lets nothing more through
  // (drops it), or, held, holds back what moves its call on until resumed.
  void stall(Client &c, bool held = false) {
    stalled.push_back(&c);
    if (held)
      c.relay->allow(0);
    else
      c.relay->shut();
  }
  void resume(Client &c) {
    stalled.erase(std::find(stalled.begin(), stalled.end(), &c));
    c.relay->allow(kPerSecond);
  }
  // 408 bytes a fragment at the size a client starts with: twice the
  // minimum pace each second.
  static constexpr unsigned kPerSecond = 2 * 4096 / 408 + 1;

  unsigned start_threads = 4;
  rpc_if_rep_t ifspec{};
  std::vector<std::unique_ptr<Client>> clients;
  std::vector<Client *> stalled;
  const unsigned32 answer_pkts = rpc_g_dg_max_answer_pkts;
  const unsigned32 min_pace = rpc_g_peer_min_pace;
};

// Two uploads longer than a request may stay below the minimum pace (the
// silence the server's time-out knob allows, 60 s at its default): one
// steady, twice the minimum each second for more than that, one moving a
// fifth of the minimum. The steady one finishes whole, however long it
// takes; the slow one ends once it has kept below the minimum that long.
TEST_F(DgCrowd, ASteadyUploadFinishesHoweverLongItTakesAndOneBelowTheMinimumPaceEnds) {
  constexpr unsigned kLimitSeconds = 60;
  constexpr unsigned kSlowPerSecond = 1;
  Client &steady = begin(1, kUpload, (kLimitSeconds + 15) * kPerSecond * 408);
  Client &slow = begin(2, kUpload, (kLimitSeconds + 15) * kPerSecond * 408);
  stalled.push_back(&slow);
  // The seconds of the clock (from 1 on, as each is looked at after its
  // second) at which the slow upload's call was first seen on the server
  // (its first packet may have come a second before), and then seen gone.
  unsigned s = 0, slow_seen = 0, slow_gone = 0;
  for (; s < 3 * kLimitSeconds && !steady.done; s++) {
    second();
    slow.relay->allow(kSlowPerSecond);
    const bool there = doing(slow) != Doing::nothing;
    if (!slow_seen && there) slow_seen = now_second();
    if (slow_seen && !slow_gone && !there) slow_gone = now_second();
  }
  std::printf("[ figures  ] the steady upload finished in %u s; the slow one's call ran from %u s to %u s\n", s,
              slow_seen, slow_gone);
  EXPECT_GT(s, kLimitSeconds) << "the upload was no longer than the limit: nothing to see";
  EXPECT_EQ(steady.status, rpc_s_ok) << "a steady upload was ended for its length";
  EXPECT_TRUE(steady.ok);
  ASSERT_GT(slow_seen, 0u);
  EXPECT_GE(slow_gone, slow_seen + kLimitSeconds - 2) << "the slow upload ended before its limit";
  EXPECT_LE(slow_gone, slow_seen + kLimitSeconds + 2) << "the slow upload outlived its limit";
  EXPECT_NE(slow.status, rpc_s_ok);
}

// A crowd of steady clients larger than the pool (four threads), each on
// an address of its own: three upload 48 KiB, three download 96 KiB
// beyond the answers' budget (lowered to 16 packets, so each answer is
// sent by its call thread, which waits on its client to the end: for 64
// fragments and more after its stub is done), and the queue holds one
// call. Those without a thread wait in the queue or, beyond it, are
// refused and send their requests again. Every client keeps twice the
// minimum pace while the server lets it move: none is given up, by the
// pools or for want of budget, a refused one costs nobody a call, and
// every call finishes with its answer.
TEST_F(DgCrowd, ACrowdOfSteadyClientsLargerThanThePoolAllFinish) {
  rpc_g_dg_max_answer_pkts = 16;
  unsigned32 st;
  rpc_server_set_thread_pool_qlen(nullptr, 1, &st);
  std::vector<Client *> all;
  for (unsigned i = 0; i < 6; i++) {
    all.push_back(i % 2 ? &begin(i, kDownload, 96 * 1024) : &begin(i, kUpload, 48 * 1024));
    second();
  }
  const unsigned seconds = until_done(all, 600);
  std::printf("[ figures  ] the crowd finished in %u seconds\n", seconds);
  for (Client *c : all) {
    EXPECT_TRUE(c->done);
    EXPECT_EQ(c->status, rpc_s_ok);
    EXPECT_TRUE(c->ok);
  }
}

// Every call thread (eight) taken: steady clients of five hosts
// downloading answers beyond the budget (their threads wait on them), and
// three uploads whose clients stall, one of host G first, then two of host
// H (a host's calls waiting on it hold at most a quarter of the threads:
// two). A newcomer of a quiet host (a steady download, keeping the thread
// it takes) takes the thread of one of H's (the host holding the most
// stalled calls), not G's, stalled longer; the next newcomer, each host
// now holding one, takes G's (stalled longest). The steady clients keep
// their threads throughout and finish.
class DgCrowdEightThreads : public DgCrowd {
 protected:
  DgCrowdEightThreads() { start_threads = 8; }
};

TEST_F(DgCrowdEightThreads, StalledClientsGiveTheirThreadsUpFromTheHostHoldingTheMostWhileSteadyOnesKeepTheirs) {
  rpc_g_dg_max_answer_pkts = 16;
  // The uploads first: calls whose requests are still arriving take at
  // most six of the eight threads.
  Client &g = begin(1, kUpload, 512 * 1024);
  Client &h1 = begin(2, kUpload, 512 * 1024);
  Client &h2 = begin(2, kUpload, 512 * 1024);
  auto on_thread = [](Client &c) { return doing(c) == Doing::on_its_thread; };
  for (Client *c : {&g, &h1, &h2}) ASSERT_TRUE(eventually([&] { return on_thread(*c); }));
  Client &steady_one = begin(0, kDownload, 256 * 1024);
  ASSERT_TRUE(eventually([&] { return on_thread(steady_one); }));
  for (unsigned host : {3u, 4u, 7u, 8u}) {
    Client &other = begin(host, kDownload, 256 * 1024);
    ASSERT_TRUE(eventually([&] { return on_thread(other); }));
  }
  // What a client moves within a second counts at that second: G's last
  // move is a second before H's.
  stall(g);
  second();
  second();
  stall(h1);
  stall(h2);
  for (unsigned s = 0; s <= request_stall_seconds(); s++) second();
  ASSERT_TRUE(on_thread(g) && on_thread(h1) && on_thread(h2))
      << "a stalled call was given up for nobody: " << on_thread(g) << on_thread(h1) << on_thread(h2);
  // The first newcomer keeps the thread it takes: a steady download.
  Client &first = begin(5, kDownload, 256 * 1024);
  EXPECT_TRUE(eventually([&] { return on_thread(first); })) << "the newcomer did not take a stalled call's thread";
  EXPECT_TRUE(eventually([&] { return on_thread(h1) != on_thread(h2); })) << "none of H's calls was given up";
  EXPECT_TRUE(on_thread(g)) << "the host holding fewer gave its call up first";
  Client &next = begin(6, kDownload, 4);
  EXPECT_TRUE(eventually([&] { return next.done.load(); })) << "the next newcomer did not take a stalled call's thread";
  EXPECT_TRUE(next.ok);
  EXPECT_TRUE(eventually([&] { return !on_thread(g); })) << "the call stalled longest was not given up";
  EXPECT_TRUE(on_thread(h1) || on_thread(h2)) << "both of H's calls were given up";
  until_done({&steady_one, &first}, 120);
  for (Client *c : {&steady_one, &first}) {
    EXPECT_EQ(c->status, rpc_s_ok) << "a steady client lost its thread";
    EXPECT_TRUE(c->ok);
  }
}

// The datagram protocol's slot of the pools' give-up, held: the calls
// given up are noted, and their ender woken only when the test says.
std::atomic<rpc_call_rep_p_t> g_given_up{nullptr};
void note_given_up(rpc_call_rep_p_t call) { g_given_up = call; }

class DgCrowdOneThread : public DgCrowd {
 protected:
  DgCrowdOneThread() { start_threads = 1; }
};

// The one call thread reads a request of 24 fragments (an echo, its
// answer beyond the answers' budget) whose client stalls after its first
// 16; a newcomer of a quiet host takes the thread, and the call is given
// up, but its client sends the rest before the protocol ends the call (the
// thread, waking only for the rest, has not seen the give-up): the request
// comes whole, the give-up is taken back, and the call runs its manager
// and keeps its answer, its thread waiting on its client for it; the
// newcomer waits for the thread and is answered too. The client sends the
// rest of its request and then acknowledges nothing until the row has seen
// the call answering on its thread: it stays there, waiting on its client
// for room, however long the row takes to look.
TEST_F(DgCrowdOneThread, ACallGivenUpWhoseRequestComesWholeFirstRunsOnAndKeepsItsAnswer) {
  rpc_g_dg_max_answer_pkts = 16;
  void (*const ender)(rpc_call_rep_p_t) = rpc_g_cthread_give_up_wait[RPC_C_PROTOCOL_ID_NCADG];
  rpc_g_cthread_give_up_wait[RPC_C_PROTOCOL_ID_NCADG] = note_given_up;
  struct Restore {
    void (*ender)(rpc_call_rep_p_t);
    ~Restore() { rpc_g_cthread_give_up_wait[RPC_C_PROTOCOL_ID_NCADG] = ender; }
  } restore{ender};
  constexpr unsigned kFragments = 24;
  Client &a = begin(1, kEcho, kFragments * 408, 16);
  ASSERT_TRUE(eventually([&] { return doing(a) == Doing::on_its_thread; }));
  stall(a, true);
  for (unsigned s = 0; s <= request_stall_seconds(); s++) second();
  ASSERT_EQ(doing(a), Doing::on_its_thread);
  Client &newcomer = begin(2, kDownload, 4);
  ASSERT_TRUE(eventually([] { return g_given_up.load() != nullptr; })) << "the stalled call was not given up";
  // The rest of its request, before its protocol ends it (the relay
  // counted the fragments passed so far, each once).
  ASSERT_LT(a.relay->moved(), kFragments);
  a.relay->allow(kFragments - a.relay->moved());
  EXPECT_TRUE(eventually([&] { return answering_on_its_thread(a); }))
      << "the call given up did not come to send its answer";
  EXPECT_FALSE(a.done);
  // Now its protocol's ender runs: it must find nothing to end.
  rpc_g_cthread_give_up_wait[RPC_C_PROTOCOL_ID_NCADG] = ender;
  ender(g_given_up.load());
  resume(a);
  until_done({&a, &newcomer}, 120);
  EXPECT_EQ(a.status, rpc_s_ok) << "the call whose request came whole lost its answer";
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(newcomer.status, rpc_s_ok);
  EXPECT_TRUE(newcomer.ok);
}

// The one call thread reads an upload whose client falls silent, as one
// whose blasts a burst of other clients' drowned does while it waits out
// its retransmission timer, while a newcomer waits for the thread: silent
// beyond the stall window but within its longest back-off, it keeps the
// thread and goes on; silent beyond both, it gives the thread up to the
// newcomer.
TEST_F(DgCrowdOneThread, AnUploadSilentWithinItsClientsRetransmissionBackOffKeepsItsThread) {
  // The back-off reaches past the stall window, or there is nothing to see.
  ASSERT_GT(request_stall_seconds(), rpc_g_peer_stall_seconds + 1);
  Client &a = begin(1, kUpload, 256 * 1024);
  ASSERT_TRUE(eventually([&] { return doing(a) == Doing::on_its_thread; }));
  for (int s = 0; s < 3; s++) second();
  stall(a, true);
  Client &newcomer = begin(2, kDownload, 4);
  ASSERT_TRUE(eventually([&] {
    unsigned32 st;
    uuid_t act = newcomer.relay->activity();
    return !uuid_is_nil(&act, &st);
  }));
  ASSERT_TRUE(newcomer.relay->settled());
  EXPECT_FALSE(newcomer.done);
  // Its last move counts at the second before it fell silent: the clock
  // stops a second short of its stall.
  for (unsigned s = 2; s < request_stall_seconds(); s++) second();
  EXPECT_EQ(doing(a), Doing::on_its_thread) << "a client silent within its back-off lost its thread";
  EXPECT_FALSE(newcomer.done);
  resume(a);
  for (int s = 0; s < 2; s++) second();
  EXPECT_EQ(doing(a), Doing::on_its_thread);
  EXPECT_FALSE(newcomer.done);
  stall(a, true);
  for (unsigned s = 0; s <= request_stall_seconds() && !newcomer.done; s++) second();
  EXPECT_TRUE(eventually([&] { return newcomer.done.load(); })) << "the call silent beyond its back-off kept its thread";
  EXPECT_EQ(newcomer.status, rpc_s_ok);
  EXPECT_TRUE(newcomer.ok);
  EXPECT_NE(doing(a), Doing::on_its_thread);
}

// The one call thread reads a steady upload when the server itself does
// not run for longer than its client's request may stay silent (its window
// and its client's longest back-off): the fake clock moves on in one go,
// past every pass the runtime's timer was due to make, as a server's clock
// does across a stopped process or a suspended machine, what the client
// sends meanwhile waiting unread, and another host's request comes as it
// runs again. That stretch is no time of its client's. Resumed, the upload
// keeps its thread and finishes, and the newcomer, waiting for the thread,
// is answered after it. Silent on, the upload keeps its thread until it
// has been silent that long in time the server ran, and only then gives
// it to the newcomer.
TEST_F(DgCrowdOneThread, TheServersOwnAbsenceIsNoTimeOfItsClients) {
  for (const bool resumes : {true, false}) {
    SCOPED_TRACE(resumes ? "the client goes on" : "the client stays silent");
    const unsigned host = resumes ? 1 : 3;
    Client &a = begin(host, kUpload, 16 * kPerSecond * 408);
    ASSERT_TRUE(eventually([&] { return doing(a) == Doing::on_its_thread; }));
    for (int s = 0; s < 3; s++) second();
    stall(a, true);
    rpc__clock_update();
    const rpc_clock_t before = rpc__clock_stamp();
    const unsigned absent = request_stall_seconds() + 1;
    dce_time_fake_advance(absent * 1000);
    Client &newcomer = begin(host + 1, kDownload, 4);
    // The timer has passed with the clock as it now stands (its pools
    // looked at the upload then), and its next pass has come too.
    ASSERT_TRUE(eventually([&] { return rpc__timer_wakeup() > before + RPC_CLOCK_SEC(absent); }));
    ASSERT_TRUE(newcomer.relay->settled());
    advance(1);
    EXPECT_EQ(doing(a), Doing::on_its_thread) << "the server's own absence was taken for its client's silence";
    EXPECT_FALSE(newcomer.done);
    if (resumes) {
      resume(a);
      until_done({&a, &newcomer}, 120);
      EXPECT_EQ(a.status, rpc_s_ok) << "the upload was given up";
      EXPECT_TRUE(a.ok);
    } else {
      // A second short of its silence counted from its last move before
      // the absence, then past it.
      for (unsigned s = 3; s < request_stall_seconds(); s++) second();
      EXPECT_EQ(doing(a), Doing::on_its_thread) << "the client's silence was counted with the server's absence";
      EXPECT_FALSE(newcomer.done);
      for (unsigned s = 0; s < 3 && !newcomer.done; s++) second();
      EXPECT_TRUE(eventually([&] { return newcomer.done.load(); })) << "a client silent beyond its limit kept its thread";
      EXPECT_NE(doing(a), Doing::on_its_thread);
    }
    EXPECT_EQ(newcomer.status, rpc_s_ok);
    EXPECT_TRUE(newcomer.ok);
  }
}

// The executor the test gives a queued call (g_held_scall): entered by the
// pool thread that took the call from its queue, it lets the call go and
// waits for the test before the real executor begins, as a thread the
// machine kept from running would.
std::atomic<rpc_dg_scall_p_t> g_held_scall{nullptr};
std::atomic<bool> g_executor_held{false};
std::atomic<bool> g_executor_go{false};
void held_executor(pointer_t arg, boolean32 queued) {
  auto *scall = static_cast<rpc_dg_scall_p_t>(arg);
  RPC_DG_CALL_UNLOCK(&scall->c);
  g_executor_held = true;
  // The test lets it go, also when it fails; the bound only ends a hang.
  (void)eventually([] { return g_executor_go.load(); }, 600 * 1000);
  RPC_DG_CALL_LOCK(&scall->c);
  rpc__dg_execute_call(arg, queued);
}

// The protocol's slot of the pools' give-up, noting the call given up
// before it runs as always.
void (*g_protocol_give_up)(rpc_call_rep_p_t) = nullptr;
void note_and_give_up(rpc_call_rep_p_t call) {
  g_given_up = call;
  g_protocol_give_up(call);
}

// The one call thread runs a steady upload while another host's upload,
// its request still arriving (it filled its window), waits in the queue
// and its client stalls. As the first call ends the thread takes the
// waiting call from the queue, and its executor is held back before it
// begins (a thread the machine keeps from running). The call stalls there,
// a newcomer of a quiet host takes its thread, and the call is given up
// before its executor began: its protocol ends it, so that once its
// executor begins, it ends at once, and the newcomer is answered with the
// clock standing still, not once the call's request has been silent for
// its limit (a minute).
TEST_F(DgCrowdOneThread, ACallGivenUpBeforeItsExecutorBeginsEndsAndItsHeirTakesTheThreadAtOnce) {
  g_given_up = nullptr;
  g_held_scall = nullptr;
  g_executor_held = false;
  g_executor_go = false;
  g_protocol_give_up = rpc_g_cthread_give_up_wait[RPC_C_PROTOCOL_ID_NCADG];
  rpc_g_cthread_give_up_wait[RPC_C_PROTOCOL_ID_NCADG] = note_and_give_up;
  struct Restore {
    ~Restore() {
      g_executor_go = true;
      rpc_g_cthread_give_up_wait[RPC_C_PROTOCOL_ID_NCADG] = g_protocol_give_up;
    }
  } restore;
  Client &first = begin(1, kUpload, 3 * kPerSecond * 408);
  ASSERT_TRUE(eventually([&] { return doing(first) == Doing::on_its_thread; }));
  Client &queued = begin(2, kUpload, 24 * 408, 16);
  ASSERT_TRUE(eventually([&] { return doing(queued) == Doing::waiting_for_a_thread; }));
  stall(queued, true);
  // Its executor, not yet begun, is held back from the start.
  const uuid_t act = queued.relay->activity();
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  if (rpc_dg_sct_elt_p_t scte = rpc__dg_sct_lookup(&act, 0xFFFF)) {
    if (rpc_dg_scall_p_t scall = scte->scall) {
      RPC_DG_CALL_LOCK(&scall->c);
      if ((scall->flags & RPC_C_DG_SCALL_QUEUED) && scall->c.c.executor == rpc__dg_execute_call) {
        scall->c.c.executor = held_executor;
        g_held_scall = scall;
      }
      RPC_DG_CALL_UNLOCK(&scall->c);
    }
    rpc__dg_sct_release(scte);
  }
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  rpc_dg_scall_p_t held = g_held_scall;
  ASSERT_NE(held, nullptr) << "the call did not wait in the queue";
  // The first call's client sends the rest of its request, a second at a
  // time while the server waits for it; its manager then answers, and the
  // thread takes the waiting call. The clock stands while the server works:
  // the waiting call's request must not fall silent for its limit meanwhile.
  for (unsigned s = 0; s < 60 && !g_executor_held; s++) {
    ASSERT_TRUE(eventually([&] { return g_executor_held || can_move(first); })) << "the first call stopped";
    if (!g_executor_held) second();
  }
  ASSERT_TRUE(g_executor_held) << "the thread did not take the queued call";
  for (unsigned s = 0; s <= request_stall_seconds(); s++) second();
  Client &newcomer = begin(3, kDownload, 4);
  ASSERT_TRUE(eventually([&] { return g_given_up.load() == &held->c.c; }))
      << "the call taken from the queue was not given up";
  // Its executor still held back: the record lives (the executor's
  // reference).
  EXPECT_TRUE(eventually([&] {
    RPC_DG_CALL_LOCK(&held->c);
    const bool ended = held->c.state == rpc_e_dg_cs_orphan;
    RPC_DG_CALL_UNLOCK(&held->c);
    return ended;
  })) << "its protocol did not end the call given up before its executor began";
  g_executor_go = true;
  EXPECT_TRUE(eventually([&] { return newcomer.done.load(); }))
      << "the newcomer waits for the thread of the call given up";
  EXPECT_EQ(newcomer.status, rpc_s_ok);
  EXPECT_TRUE(newcomer.ok);
  EXPECT_TRUE(eventually([&] { return first.done.load(); }));
  EXPECT_TRUE(first.ok);
}

}  // namespace
}  // namespace dgcrowd_test
