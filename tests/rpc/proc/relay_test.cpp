// Datagram calls through a lossy relay: this process calls a server
// process through a UDP relay that drops, duplicates and holds back (so
// reorders) a tenth of the packets each, in each direction. Non-idempotent
// calls with arguments and results of several fragments must all succeed
// and the manager must run each exactly once. PROC_RELAY_CALLS sets the
// number of calls (250 by default, about 45 s here; the full run is 1000).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "rpc/combind.h"
#include "rpc/cominit.h"
#include "rpc/rpcsts.h"
#include "tests/rpc/proc/child.h"
#include "tests/rpc/proc/common/procif.h"

namespace {

using Clock = std::chrono::steady_clock;

// Addresses as one number: IPv4 address and port.
uint64_t Key(const sockaddr_in &a) {
  return (static_cast<uint64_t>(ntohl(a.sin_addr.s_addr)) << 16) | ntohs(a.sin_port);
}
sockaddr_in Address(uint64_t key) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(static_cast<uint32_t>(key >> 16));
  a.sin_port = htons(static_cast<uint16_t>(key & 0xffff));
  return a;
}

// A relay that stands in for every address of each side on the other:
// one socket per server address facing the clients, one per client
// address facing the server. What a client sends to the socket standing
// for server address X goes to X from the socket standing for that
// client, and the other way round, so the server's callbacks from other
// ports than its endpoint pass too.
class Relay {
 public:
  explicit Relay(uint64_t server) {
    front_port = Socket(true, server);
    thread_ = std::thread([this] { Run(); });
  }
  ~Relay() {
    stop_ = true;
    thread_.join();
    for (const Sock &s : socks_) ::close(s.fd);
  }
  unsigned front_port = 0;
  std::atomic<unsigned> forwarded{0}, dropped{0}, duplicated{0}, held{0};

 private:
  struct Sock {
    int fd;
    bool front;      // faces the clients
    uint64_t stands; // the address it stands for on the other side
  };
  struct Held {
    int fd;
    sockaddr_in to;
    std::vector<uint8_t> data;
    Clock::time_point due;
  };

  // A new socket; its port.
  unsigned Socket(bool front, uint64_t stands) {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    socks_.push_back({fd, front, stands});
    (front ? front_of_ : back_of_)[stands] = fd;
    return ntohs(a.sin_port);
  }
  int SocketFor(bool front, uint64_t stands) {
    auto &map = front ? front_of_ : back_of_;
    auto it = map.find(stands);
    if (it != map.end()) return it->second;
    Socket(front, stands);
    return map[stands];
  }
  void Send(int fd, const sockaddr_in &to, const std::vector<uint8_t> &data) {
    sendto(fd, data.data(), data.size(), 0, reinterpret_cast<const sockaddr *>(&to), sizeof to);
  }
  // One packet on its way: dropped, doubled, held back until the next one
  // in its direction (or 20 ms) has gone, or passed on.
  void Forward(bool to_server, int fd, const sockaddr_in &to, std::vector<uint8_t> data) {
    std::uniform_int_distribution<int> pick(0, 99);
    int r = pick(random_);
    std::deque<Held> &queue = held_[to_server];
    if (r < 10) {
      dropped++;
    } else if (r < 20) {
      duplicated++;
      Send(fd, to, data);
      Send(fd, to, data);
    } else if (r < 30) {
      held++;
      queue.push_back({fd, to, std::move(data), Clock::now() + std::chrono::milliseconds(20)});
      return;
    } else {
      forwarded++;
      Send(fd, to, data);
    }
    while (!queue.empty()) {
      Send(queue.front().fd, queue.front().to, queue.front().data);
      queue.pop_front();
    }
  }
  void Run() {
    std::vector<uint8_t> buffer(65536);
    while (!stop_) {
      for (std::deque<Held> &queue : held_)
        while (!queue.empty() && queue.front().due <= Clock::now()) {
          Send(queue.front().fd, queue.front().to, queue.front().data);
          queue.pop_front();
        }
      std::vector<pollfd> fds;
      for (const Sock &s : socks_) fds.push_back({s.fd, POLLIN, 0});
      if (poll(fds.data(), fds.size(), 5) <= 0) continue;
      for (size_t i = 0; i < fds.size(); i++) {
        if (!(fds[i].revents & POLLIN)) continue;
        const Sock s = socks_[i];
        for (;;) {
          sockaddr_in from{};
          socklen_t len = sizeof from;
          ssize_t n = recvfrom(s.fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr *>(&from), &len);
          if (n < 0) break;
          std::vector<uint8_t> data(buffer.begin(), buffer.begin() + n);
          // From a client to the server address this socket stands for,
          // or from a server address to the client it stands for.
          int out = SocketFor(!s.front, Key(from));
          Forward(s.front, out, Address(s.stands), std::move(data));
        }
      }
    }
  }

  std::vector<Sock> socks_;
  std::map<uint64_t, int> front_of_, back_of_;
  std::deque<Held> held_[2];
  std::mt19937 random_{20261213};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Each lost packet costs a retransmission timeout of at least two clock
// ticks, so the calls take a while: the default keeps the test short.
unsigned Calls() { return proctest::knob("PROC_RELAY_CALLS", 250); }

TEST(Relay, NonIdempotentMultiFragmentCallsThroughALossyRelayAllRunOnce) {
  // A scaled second is one clock tick: retransmissions come as soon as
  // they can.
  setenv("TIMEOUT_FACTOR", "100", 1);
  dce_pthread_init();
  rpc__init();
  // The factor is read at the runtime's first start; a client counting its
  // time-outs in real seconds against a server counting them a hundred
  // times faster finds its calls forgotten, as at-most-once has it.
  if (rpc__timeout_factor() != 100)
    GTEST_SKIP() << "the runtime was started before this test without its time factor: run it in a process of its own";
  proctest::Server server;
  ASSERT_TRUE(server.start("ncadg_ip_udp", {}, {"TIMEOUT_FACTOR=100"})) << server.child.error_output();
  unsigned port = static_cast<unsigned>(atoi(server.binding.c_str() + server.binding.find('[') + 1));
  Relay relay(Key(Address((static_cast<uint64_t>(INADDR_LOOPBACK) << 16) | port)));
  std::string via = "ncadg_ip_udp:127.0.0.1[" + std::to_string(relay.front_port) + "]";
  rpc_binding_handle_t binding = nullptr;
  unsigned32 st;
  rpc_binding_from_string_binding(reinterpret_cast<const unsigned char *>(via.c_str()), &binding, &st);
  ASSERT_EQ(st, rpc_s_ok);

  const unsigned calls = Calls();
  unsigned failed = 0, wrong = 0;
  std::vector<unsigned8> in(3000), out(4000), want(4000);
  for (unsigned c = 0; c < calls; c++) {
    for (size_t i = 0; i < in.size(); i++) in[i] = static_cast<unsigned8>(c * 7 + i * 13 + (i >> 8));
    for (size_t i = 0; i < want.size(); i++) want[i] = proctest::xfer_byte(in.data(), 3000, i);
    unsigned32 hash = 0;
    proctest::xfer(binding, 3000, in.data(), 4000, out.data(), &hash, &st);
    if (st != rpc_s_ok) {
      failed++;
      ADD_FAILURE() << "call " << c << ": " << std::hex << st;
      if (failed > 5) break;
      continue;
    }
    if (out != want || hash != proctest::fnv1a(in.data(), in.size())) wrong++;
  }
  EXPECT_EQ(failed, 0u);
  EXPECT_EQ(wrong, 0u);
  EXPECT_GT(relay.dropped.load(), 0u);
  EXPECT_GT(relay.duplicated.load(), 0u);
  EXPECT_GT(relay.held.load(), 0u);

  // Counted straight at the server, each call once.
  std::string direct = server.binding;
  rpc_binding_handle_t to_server = nullptr;
  rpc_binding_from_string_binding(reinterpret_cast<const unsigned char *>(direct.c_str()), &to_server, &st);
  ASSERT_EQ(st, rpc_s_ok);
  std::vector<unsigned32> counts(proctest::kCountSlots);
  proctest::counts(to_server, proctest::kCountSlots, counts.data(), &st);
  ASSERT_EQ(st, rpc_s_ok);
  EXPECT_EQ(counts[proctest::kXfer], calls);
  rpc_binding_free(&to_server, &st);
  rpc_binding_free(&binding, &st);
  EXPECT_TRUE(proctest::clean_exit(server.stop()));
}

}  // namespace
