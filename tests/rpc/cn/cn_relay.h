// A TCP relay on loopback between a client and a server of the connection
// protocol: it cuts each direction's stream into packets by their frag_len
// (little-endian senders only), records every packet in the order it
// passed on (as passed on), and may rewrite or drop a packet on its way. A client bound to
// the relay's port talks to the server through it.
#ifndef TESTS_RPC_CN_CN_RELAY_H
#define TESTS_RPC_CN_CN_RELAY_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "../fake_protocols.h"

namespace cntest {

class Relay {
 public:
  enum Dir { kToServer = 0, kToClient = 1 };
  struct Packet {
    Dir dir;
    std::vector<unsigned8> bytes;
  };
  using Rewrite = std::function<bool(Dir, std::vector<unsigned8> &)>;
  // Sees each packet before it goes on; false drops it. Null: none.
  void SetRewrite(Rewrite fn) {
    std::lock_guard<std::mutex> lock(mutex_);
    rewrite_ = std::move(fn);
  }

  explicit Relay(unsigned server_port) : server_port_(server_port) {
    listen_fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listen_fd_, reinterpret_cast<sockaddr *>(&a), sizeof a);
    listen(listen_fd_, 4);
    socklen_t len = sizeof a;
    getsockname(listen_fd_, reinterpret_cast<sockaddr *>(&a), &len);
    port = ntohs(a.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~Relay() {
    stop_ = true;
    thread_.join();
    close(listen_fd_);
  }

  unsigned port = 0;

  std::vector<Packet> Packets() {
    std::lock_guard<std::mutex> lock(mutex_);
    return packets_;
  }
  // The packets of one direction.
  std::vector<std::vector<unsigned8>> Sent(Dir dir) {
    std::vector<std::vector<unsigned8>> out;
    for (const Packet &p : Packets())
      if (p.dir == dir) out.push_back(p.bytes);
    return out;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    packets_.clear();
  }

 private:
  struct Conn {
    int fd[2];  // client side, server side
    std::vector<unsigned8> pending[2];
  };

  void Run() {
    std::vector<Conn> conns;
    while (!stop_) {
      std::vector<pollfd> fds = {{listen_fd_, POLLIN, 0}};
      for (const Conn &c : conns) {
        fds.push_back({c.fd[0], POLLIN, 0});
        fds.push_back({c.fd[1], POLLIN, 0});
      }
      if (poll(fds.data(), fds.size(), 20) <= 0) continue;
      // The connections this poll looked at; a new one joins after them.
      for (size_t i = 0; i < conns.size();) {
        bool closed = false;
        for (int side = 0; side < 2 && !closed; side++) {
          if (!(fds[1 + 2 * i + side].revents & (POLLIN | POLLHUP | POLLERR))) continue;
          closed = !Forward(conns[i], side);
        }
        if (closed) {
          close(conns[i].fd[0]);
          close(conns[i].fd[1]);
          conns.erase(conns.begin() + static_cast<long>(i));
          // The poll entries no longer match: look again.
          break;
        }
        i++;
      }
      if (fds[0].revents & POLLIN) {
        int cfd = accept(listen_fd_, nullptr, nullptr);
        if (cfd >= 0) {
          int sfd = socket(AF_INET, SOCK_STREAM, 0);
          sockaddr_in to = {};
          to.sin_family = AF_INET;
          to.sin_port = htons(static_cast<uint16_t>(server_port_));
          to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
          if (connect(sfd, reinterpret_cast<sockaddr *>(&to), sizeof to) == 0) {
            conns.push_back(Conn{{cfd, sfd}, {}});
          } else {
            close(cfd);
            close(sfd);
          }
        }
      }
    }
    for (Conn &c : conns) {
      close(c.fd[0]);
      close(c.fd[1]);
    }
  }

  // Reads what one side sent and passes on every whole packet.
  bool Forward(Conn &c, int from) {
    unsigned8 buf[65536];
    ssize_t n = recv(c.fd[from], buf, sizeof buf, 0);
    if (n <= 0) return false;
    std::vector<unsigned8> &in = c.pending[from];
    in.insert(in.end(), buf, buf + n);
    while (in.size() >= 10) {
      size_t len = static_cast<size_t>(in[8] | in[9] << 8);
      if (len < 10) return false;
      if (in.size() < len) break;
      std::vector<unsigned8> pkt(in.begin(), in.begin() + static_cast<long>(len));
      in.erase(in.begin(), in.begin() + static_cast<long>(len));
      Dir dir = from == 0 ? kToServer : kToClient;
      Rewrite rewrite;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        rewrite = rewrite_;
      }
      if (rewrite && !rewrite(dir, pkt)) continue;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        packets_.push_back({dir, pkt});
      }
      if (!fakeprot::write_all(c.fd[1 - from], pkt.data(), pkt.size())) return false;
    }
    return true;
  }

  unsigned server_port_;
  int listen_fd_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;  // guards rewrite_ and packets_
  Rewrite rewrite_;
  std::vector<Packet> packets_;
};

}  // namespace cntest

#endif
