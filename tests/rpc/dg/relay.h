// A lossy UDP relay on 127.0.0.1 between datagram clients and a server:
// the clients are given the relay's port in place of the server's, and
// every datagram passing either way is dropped, duplicated or held back
// behind later ones (reordered) at the odds the test sets, from a seeded
// generator so that a failing run can be repeated.
//
// Every address the relay hears from gets a socket of its own on the
// other side: a datagram from F to the socket standing for E goes out to E
// from the socket standing for F. A server that answers from another port
// (the who-are-you callback) is thus reached, and answered, like the
// server itself. What it delivers can be kept for a capture file.
#ifndef TESTS_RPC_DG_RELAY_H
#define TESTS_RPC_DG_RELAY_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "tests/rpc/dg/pcap.h"

class LossyRelay {
 public:
  // Percentages of the datagrams dropped, duplicated and held back.
  struct Odds {
    unsigned drop = 0, dup = 0, reorder = 0;
  };
  struct Counts {
    unsigned long passed = 0, dropped = 0, duplicated = 0, reordered = 0;
  };

  LossyRelay(uint16_t server_port, uint32_t seed, Odds odds) : odds_(odds), rng_(seed) {
    int fd = open_socket();
    front_ = port_of(fd);
    bind_peer(server_port, fd);
    worker_ = std::thread([this] { run(); });
  }
  ~LossyRelay() {
    stop_ = true;
    worker_.join();
    for (auto &p : by_fd_) close(p.first);
  }
  LossyRelay(const LossyRelay &) = delete;
  LossyRelay &operator=(const LossyRelay &) = delete;

  // The port that stands for the server.
  uint16_t port() const { return front_; }
  void set_odds(Odds odds) {
    std::lock_guard<std::mutex> hold(lock_);
    odds_ = odds;
  }
  Counts counts() {
    std::lock_guard<std::mutex> hold(lock_);
    return counts_;
  }
  // Keeps every delivered datagram from now on.
  void record() {
    std::lock_guard<std::mutex> hold(lock_);
    recording_ = true;
  }
  std::vector<PcapFrame> frames() {
    std::lock_guard<std::mutex> hold(lock_);
    return frames_;
  }

 private:
  struct Held {
    int fd;
    uint16_t to;
    std::vector<uint8_t> bytes;
    unsigned after;  // delivered once this many later datagrams went out
    std::chrono::steady_clock::time_point latest;
  };

  static int open_socket() {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr *>(&sin), sizeof sin);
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
  void bind_peer(uint16_t peer, int fd) {
    by_peer_[peer] = fd;
    by_fd_[fd] = peer;
  }
  // The socket standing for a peer, made on first use.
  int stand_in(uint16_t peer) {
    auto it = by_peer_.find(peer);
    if (it != by_peer_.end()) return it->second;
    int fd = open_socket();
    bind_peer(peer, fd);
    return fd;
  }
  void deliver(int fd, uint16_t to, const std::vector<uint8_t> &bytes) {
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sin.sin_port = htons(to);
    sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr *>(&sin), sizeof sin);
    std::lock_guard<std::mutex> hold(lock_);
    counts_.passed++;
    if (recording_) frames_.push_back({port_of(fd), to, bytes});
  }
  // Delivers what was held long enough (every held datagram with force).
  void release(bool force) {
    auto now = std::chrono::steady_clock::now();
    for (auto it = held_.begin(); it != held_.end();) {
      if (force || it->after == 0 || now >= it->latest) {
        Held h = std::move(*it);
        it = held_.erase(it);
        deliver(h.fd, h.to, h.bytes);
      } else {
        ++it;
      }
    }
  }
  void pass(int fd, uint16_t to, const std::vector<uint8_t> &bytes) {
    Odds odds;
    {
      std::lock_guard<std::mutex> hold(lock_);
      odds = odds_;
    }
    unsigned roll = rng_() % 100;
    if (roll < odds.drop) {
      std::lock_guard<std::mutex> hold(lock_);
      counts_.dropped++;
      return;
    }
    roll -= odds.drop;
    if (roll < odds.reorder) {
      {
        std::lock_guard<std::mutex> hold(lock_);
        counts_.reordered++;
      }
      held_.push_back({fd, to, bytes, 1 + static_cast<unsigned>(rng_() % 3),
                       std::chrono::steady_clock::now() + std::chrono::milliseconds(20)});
      return;
    }
    roll -= odds.reorder;
    deliver(fd, to, bytes);
    for (Held &h : held_)
      if (h.after) h.after--;
    if (roll < odds.dup) {
      {
        std::lock_guard<std::mutex> hold(lock_);
        counts_.duplicated++;
      }
      deliver(fd, to, bytes);
    }
    release(false);
  }
  void run() {
    std::vector<uint8_t> buf(65536);
    while (!stop_) {
      std::vector<pollfd> fds;
      for (auto &p : by_fd_) fds.push_back({p.first, POLLIN, 0});
      int n = poll(fds.data(), fds.size(), 5);
      if (n <= 0) {
        release(false);
        continue;
      }
      for (const pollfd &p : fds) {
        if (!(p.revents & POLLIN)) continue;
        sockaddr_in from{};
        socklen_t flen = sizeof from;
        ssize_t got = recvfrom(p.fd, buf.data(), buf.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&from), &flen);
        if (got < 0) continue;
        uint16_t to = by_fd_[p.fd];
        int out = stand_in(ntohs(from.sin_port));
        pass(out, to, std::vector<uint8_t>(buf.begin(), buf.begin() + got));
      }
    }
    release(true);
  }

  Odds odds_;
  std::mt19937 rng_;
  uint16_t front_ = 0;
  std::map<uint16_t, int> by_peer_;  // peer port -> the socket standing for it
  std::map<int, uint16_t> by_fd_;
  std::deque<Held> held_;
  std::atomic<bool> stop_{false};
  std::thread worker_;
  std::mutex lock_;  // odds, counts and frames, read by the test's thread
  Counts counts_;
  bool recording_ = false;
  std::vector<PcapFrame> frames_;
};

#endif
