// A scripted datagram server for the client-call tests: a UDP socket on
// 127.0.0.1 read by a thread of its own, which records every datagram it
// gets (with the fake clock's second at arrival) and answers each as the
// test's recipe says, with packets built here byte by byte in little- or
// big-endian form. No datagram server of the runtime is involved.
#ifndef TESTS_RPC_DG_RESPONDER_H
#define TESTS_RPC_DG_RESPONDER_H

#include <poll.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "rpc/dce_time.h"
#include "tests/rpc/dg/dgtest.h"

// One datagram as the responder got it, with readers of the header fields
// a little-endian sender (this client) writes.
struct Pkt {
  std::vector<uint8_t> b;
  struct sockaddr_in from{};
  unsigned32 second = 0;  // fake-clock seconds since the test's start
  unsigned ptype() const { return b.size() > 1 ? b[1] & 0x1Fu : 99; }
  unsigned flags() const { return b.size() > 2 ? b[2] : 0; }
  unsigned flags2() const { return b.size() > 3 ? b[3] : 0; }
  uint32_t boot() const { return le32(&b[56]); }
  uint32_t seq() const { return le32(&b[64]); }
  uint16_t opnum() const { return le16(&b[68]); }
  uint16_t ihint() const { return le16(&b[70]); }
  uint16_t ahint() const { return le16(&b[72]); }
  uint16_t len() const { return le16(&b[74]); }
  uint16_t fragnum() const { return le16(&b[76]); }
  unsigned serial() const { return (b[7] << 8) | b[79]; }
  std::vector<uint8_t> act() const { return std::vector<uint8_t>(b.begin() + 40, b.begin() + 56); }
  std::vector<uint8_t> body() const { return std::vector<uint8_t>(b.begin() + 80, b.end()); }
  bool is(unsigned type) const { return b.size() >= 80 && ptype() == type; }
};

// The header fields an answer sets; the rest is copied from the packet
// answered.
struct Answer {
  uint8_t ptype = RPC_C_DG_PT_RESPONSE;
  uint8_t flags = 0;
  uint8_t flags2 = 0;
  uint32_t boot = 0x5EED0001;
  uint16_t ihint = 0x0102;
  uint16_t ahint = 0x0304;
  uint16_t fragnum = 0;
  uint16_t serial = 0;
  int seq_delta = 0;  // the answer's seq relative to the packet's
  bool big = false;
  std::vector<uint8_t> body;
  bool ebcdic = false;  // the character representation the header names
};

inline void put16(std::vector<uint8_t> &b, size_t at, uint16_t v, bool big) {
  b[at] = static_cast<uint8_t>(big ? v >> 8 : v);
  b[at + 1] = static_cast<uint8_t>(big ? v : v >> 8);
}
inline void put32(std::vector<uint8_t> &b, size_t at, uint32_t v, bool big) {
  put16(b, big ? at + 2 : at, static_cast<uint16_t>(v), big);
  put16(b, big ? at : at + 2, static_cast<uint16_t>(v >> 16), big);
}
// A 32-bit value as body bytes in either order.
inline std::vector<uint8_t> body32(uint32_t v, bool big = false) {
  std::vector<uint8_t> b(4);
  put32(b, 0, v, big);
  return b;
}

// The bytes of an answer to the packet p.
inline std::vector<uint8_t> answer_bytes(const Pkt &p, const Answer &a) {
  std::vector<uint8_t> b(p.b.begin(), p.b.begin() + 80);
  b[1] = a.ptype;
  b[2] = a.flags;
  b[3] = a.flags2;
  b[4] = static_cast<uint8_t>((a.big ? 0x00 : 0x10) | (a.ebcdic ? 0x01 : 0x00));
  b[5] = b[6] = 0;
  b[7] = static_cast<uint8_t>(a.serial >> 8);
  b[79] = static_cast<uint8_t>(a.serial);
  if (a.big) {
    // The three UUIDs' integer fields in the sender's order.
    for (size_t u : {8u, 24u, 40u}) {
      std::swap(b[u], b[u + 3]);
      std::swap(b[u + 1], b[u + 2]);
      std::swap(b[u + 4], b[u + 5]);
      std::swap(b[u + 6], b[u + 7]);
    }
  }
  put32(b, 56, a.boot, a.big);
  put32(b, 60, le32(&p.b[60]), a.big);
  put32(b, 64, p.seq() + a.seq_delta, a.big);
  put16(b, 68, p.opnum(), a.big);
  put16(b, 70, a.ihint, a.big);
  put16(b, 72, a.ahint, a.big);
  put16(b, 74, static_cast<uint16_t>(a.body.size()), a.big);
  put16(b, 76, a.fragnum, a.big);
  b.insert(b.end(), a.body.begin(), a.body.end());
  return b;
}

class Responder {
 public:
  LoopSock sock;
  // The recipe runs on the responder's thread for every datagram (after
  // it is recorded) and may send with reply().
  using Recipe = std::function<void(Responder &, const Pkt &)>;
  void set_recipe(Recipe r) {
    std::lock_guard<std::mutex> hold(lock_);
    recipe_ = std::move(r);
  }

  Responder() { thread_ = std::thread([this] { loop(); }); }
  // On a given address and port (check sock.bound).
  Responder(uint32_t ip, uint16_t port) : sock(ip, port) { thread_ = std::thread([this] { loop(); }); }
  ~Responder() {
    stop_ = true;
    thread_.join();
  }
  Responder(const Responder &) = delete;
  Responder &operator=(const Responder &) = delete;

  uint16_t port() const {
    struct sockaddr_in sin;
    memcpy(&sin, &sock.addr.sa, sizeof sin);
    return ntohs(sin.sin_port);
  }
  void reply(const Pkt &to, const std::vector<uint8_t> &bytes) {
    sendto(sock.elt.sock, bytes.data(), bytes.size(), 0, reinterpret_cast<const struct sockaddr *>(&to.from),
           sizeof to.from);
  }
  void answer(const Pkt &to, const Answer &a) { reply(to, answer_bytes(to, a)); }
  std::vector<Pkt> got() {
    std::lock_guard<std::mutex> hold(lock_);
    return got_;
  }
  std::vector<Pkt> of_type(unsigned type) {
    std::vector<Pkt> v;
    for (const Pkt &p : got())
      if (p.is(type)) v.push_back(p);
    return v;
  }
  size_t count(unsigned type) { return of_type(type).size(); }
  // The last datagram of a type (waits for one, in real time).
  Pkt last(unsigned type) {
    eventually([&] { return count(type) > 0; });
    std::vector<Pkt> v = of_type(type);
    return v.empty() ? Pkt{} : v.back();
  }

 private:
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex lock_;
  std::vector<Pkt> got_;
  Recipe recipe_;

  void loop() {
    while (!stop_) {
      struct pollfd p = {sock.elt.sock, POLLIN, 0};
      if (poll(&p, 1, 5) != 1) continue;
      Pkt pkt;
      pkt.b.resize(2048);
      socklen_t fl = sizeof pkt.from;
      ssize_t n = recvfrom(sock.elt.sock, pkt.b.data(), pkt.b.size(), 0, reinterpret_cast<struct sockaddr *>(&pkt.from),
                           &fl);
      if (n < 0) continue;
      pkt.b.resize(static_cast<size_t>(n));
      dce_timeb_t now;
      dce_ftime(&now);
      pkt.second = now.time - kFakeStart;
      Recipe r;
      {
        std::lock_guard<std::mutex> hold(lock_);
        got_.push_back(pkt);
        r = recipe_;
      }
      if (r && pkt.b.size() >= 80) r(*this, pkt);
    }
  }
};

#endif
