// The normal client's calls: through the runtime from this process,
// through the client program started anew for each call, or by hand on a
// connection of their own.
#include "tests/rpc/proc/attack/normal.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <thread>

#include "rpc/cn/cnpkt.h"
#include "rpc/combind.h"
#include "rpc/commgmt.h"
#include "rpc/rpcsts.h"
#include "tests/rpc/proc/common/procif.h"

extern char **environ;

namespace procattack {

NormalClient::NormalClient(std::string name, const Server &server, unsigned interval_ms, unsigned late_ms, Kind kind,
                           unsigned bytes)
    : name_(std::move(name)),
      binding_(server.binding),
      addr_(server.addr),
      late_ms_(late_ms),
      kind_(kind),
      slots_(static_cast<int>(std::clamp(late_ms / interval_ms + 2, 8u, static_cast<unsigned>(kMaxSlots)))),
      bytes_(bytes) {
  if (kind == Kind::xfer) payload_.resize(bytes);
  for (size_t i = 0; i < payload_.size(); i++) payload_[i] = static_cast<unsigned8>(i * 13 + (i >> 10));
}

void NormalClient::measure_quiet() {
  const auto start = Clock::now();
  {
    std::lock_guard<std::mutex> hold(lock_);
    total_.started++;
    interval_.started++;
  }
  const unsigned32 st = call(0);
  const double ms = ms_since(start);
  std::lock_guard<std::mutex> hold(lock_);
  count(st, ms, start);
  quiet_ms_ = st == rpc_s_ok ? ms : 0;
}

bool NormalClient::wait_idle(int limit_ms) {
  const auto start = Clock::now();
  for (;;) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      if (std::none_of(busy_, busy_ + slots_, [](bool b) { return b; })) return true;
    }
    if (ms_since(start) >= limit_ms) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void NormalClient::count(unsigned32 st, double ms, Clock::time_point began) {
  for (Figures *f : {&total_, &interval_}) {
    if (st == rpc_s_ok)
      f->answered++;
    else
      f->failed++;
    if (ms > late_ms_ + quiet_ms_) f->late++;
    if (ms > 5000) f->over_5s++;
    if (ms > 10000) f->over_10s++;
    f->worst_ms = std::max(f->worst_ms, ms);
  }
  if (!began_) {
    first_began_ = began;
    began_ = true;
  }
  times_.push_back({std::chrono::duration<double>(began - first_began_).count(), ms, st == rpc_s_ok});
  if (st == rpc_s_ok) answered_ms_.push_back(ms);
  if (st != rpc_s_ok && first_error_ == 0) first_error_ = st;
}

void NormalClient::call_once() {
  int slot = -1;
  {
    std::lock_guard<std::mutex> hold(lock_);
    for (int i = 0; i < slots_ && slot < 0; i++)
      if (!busy_[i]) slot = i;
    if (slot < 0) {
      total_.no_slot++;
      interval_.no_slot++;
      return;
    }
    busy_[slot] = true;
    since_[slot] = Clock::now();
    total_.started++;
    interval_.started++;
  }
  std::thread([this, slot] {
    const unsigned32 st = call(slot);
    std::lock_guard<std::mutex> hold(lock_);
    count(st, ms_since(since_[slot]), since_[slot]);
    busy_[slot] = false;
  }).detach();
}

NormalClient::Figures NormalClient::take_interval() {
  std::lock_guard<std::mutex> hold(lock_);
  Figures f = interval_;
  f.worst_ms = std::max(f.worst_ms, oldest_out_ms());
  interval_ = Figures();
  return f;
}

NormalClient::Figures NormalClient::total() {
  std::lock_guard<std::mutex> hold(lock_);
  Figures f = total_;
  for (int i = 0; i < slots_; i++) {
    if (!busy_[i]) continue;
    const double out = ms_since(since_[i]);
    if (out > late_ms_ + quiet_ms_) f.late++;
    if (out > 5000) f.over_5s++;
    if (out > 10000) f.over_10s++;
  }
  f.worst_ms = std::max(f.worst_ms, oldest_out_ms());
  if (!answered_ms_.empty()) {
    std::vector<double> sorted = answered_ms_;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    f.median_ms = sorted[sorted.size() / 2];
  }
  return f;
}

std::vector<NormalClient::Time> NormalClient::times() {
  std::lock_guard<std::mutex> hold(lock_);
  return times_;
}

unsigned32 NormalClient::first_error() {
  std::lock_guard<std::mutex> hold(lock_);
  return first_error_;
}

void NormalClient::end_processes() {
  for (std::atomic<pid_t> &p : children_)
    if (pid_t pid = p.load(); pid > 0) kill(pid, SIGKILL);
}

bool NormalClient::listening(int limit_ms) {
  auto answer = std::make_shared<std::atomic<int>>(-1);
  std::string text = binding_;
  std::thread([answer, text] {
    rpc_binding_handle_t h = nullptr;
    unsigned32 st;
    rpc_binding_from_string_binding(reinterpret_cast<const unsigned char *>(text.c_str()), &h, &st);
    if (st != rpc_s_ok) {
      *answer = 0;
      return;
    }
    boolean32 yes = rpc_mgmt_is_server_listening(h, &st);
    *answer = st == rpc_s_ok && yes ? 1 : 0;
    rpc_binding_free(&h, &st);
  }).detach();
  auto end = Clock::now() + std::chrono::milliseconds(limit_ms);
  while (*answer < 0 && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return *answer == 1;
}

double NormalClient::oldest_out_ms() const {
  double worst = 0;
  for (int i = 0; i < slots_; i++)
    if (busy_[i]) worst = std::max(worst, ms_since(since_[i]));
  return worst;
}

unsigned32 NormalClient::call(int slot) {
  switch (kind_) {
    case Kind::null_call:
      return null_call(slot);
    case Kind::xfer:
      return xfer_call(slot);
    case Kind::new_process:
      return call_from_new_process(slot);
    case Kind::fresh_answer:
      return fresh_answer_call();
  }
  return rpc_s_comm_failure;
}

rpc_binding_handle_t NormalClient::slot_binding(int slot) {
  if (!bindings_[slot]) {
    unsigned32 st;
    rpc_binding_from_string_binding(reinterpret_cast<const unsigned char *>(binding_.c_str()), &bindings_[slot], &st);
    if (st != rpc_s_ok) bindings_[slot] = nullptr;
  }
  return bindings_[slot];
}

unsigned32 NormalClient::null_call(int slot) {
  rpc_binding_handle_t b = slot_binding(slot);
  if (!b) return rpc_s_invalid_binding;
  unsigned32 st;
  proctest::null_op(b, &st);
  return st;
}

// The answer is checked: a call answered wrong fails with ffffffff.
unsigned32 NormalClient::xfer_call(int slot) {
  rpc_binding_handle_t b = slot_binding(slot);
  if (!b) return rpc_s_invalid_binding;
  unsigned8 out[16] = {};
  unsigned32 hash = 0, st;
  proctest::xfer(b, bytes_, payload_.data(), sizeof out, out, &hash, &st);
  if (st != rpc_s_ok) return st;
  bool right = hash == proctest::fnv1a(payload_.data(), bytes_);
  for (size_t i = 0; i < sizeof out; i++) right = right && out[i] == proctest::xfer_byte(payload_.data(), bytes_, i);
  return right ? rpc_s_ok : 0xFFFFFFFFu;
}

// The client program's xfer call: its status ("ok" or "error <status>");
// rpc_s_comm_failure when it says neither (killed, or could not start).
unsigned32 NormalClient::call_from_new_process(int slot) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return rpc_s_comm_failure;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  std::string prog = PROC_CLIENT, mode = "xfer", binding = binding_;
  char *argv[] = {prog.data(), mode.data(), binding.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, prog.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return rpc_s_comm_failure;
  }
  children_[slot] = pid;
  std::string said;
  char chunk[256];
  for (ssize_t n; (n = read(out[0], chunk, sizeof chunk)) > 0;) said.append(chunk, static_cast<size_t>(n));
  close(out[0]);
  waitpid(pid, nullptr, 0);
  children_[slot] = 0;
  unsigned status = 0;
  if (said.rfind("ok", 0) == 0) return rpc_s_ok;
  if (sscanf(said.c_str(), "error %x", &status) == 1) return status;
  return rpc_s_comm_failure;
}

namespace {

// The next whole packet of a connection into pdu; false when the
// connection ends or its time limit passes first.
bool read_pdu(int fd, Bytes &pdu) {
  pdu.resize(16);
  if (recv(fd, pdu.data(), 16, MSG_WAITALL) != 16) return false;
  const size_t len = cntest::U16(pdu, 8);
  if (len < 16) return false;
  pdu.resize(len);
  return len == 16 || recv(fd, pdu.data() + 16, len - 16, MSG_WAITALL) == static_cast<ssize_t>(len - 16);
}

}  // namespace

// The bind, the request and the answer's packets written and read here:
// the runtime's client would take an idle connection it keeps. The
// answer's stub data (the array's length, the bytes, padding to four, the
// status) is checked whole; a call answered wrong fails with ffffffff.
unsigned32 NormalClient::fresh_answer_call() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return rpc_s_connect_rejected;
  // A call that does not end holds its slot, not the client.
  const timeval limit = {60, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  unsigned32 st = rpc_s_connection_closed;
  Bytes pdu, stub;
  if (connect(fd, reinterpret_cast<const sockaddr *>(&addr_), sizeof addr_) != 0) {
    st = rpc_s_connect_rejected;
  } else if (send_all(fd, cntest::BindPdu(interface_id(), ndr_syntax())) && read_pdu(fd, pdu) &&
             pdu[2] == RPC_C_CN_PKT_BIND_ACK && send_all(fd, cntest::Request(2, 0x03, proctest::kFill, fill_body(bytes_)))) {
    stub.reserve(bytes_ + 16);
    while (read_pdu(fd, pdu)) {
      if (pdu[2] == RPC_C_CN_PKT_FAULT) {
        st = pdu.size() >= 28 ? cntest::U32(pdu, 24) : rpc_s_protocol_error;
        break;
      }
      if (pdu[2] != RPC_C_CN_PKT_RESPONSE || pdu.size() < 24u + cntest::U16(pdu, 10)) {
        st = rpc_s_protocol_error;
        break;
      }
      stub.insert(stub.end(), pdu.begin() + 24, pdu.end() - cntest::U16(pdu, 10));
      if (pdu[3] & RPC_C_CN_FLAGS_LAST_FRAG) {
        const size_t status_at = (4 + size_t{bytes_} + 3) & ~size_t{3};
        bool right = stub.size() == status_at + 4 && cntest::U32(stub, 0) == bytes_ &&
                     cntest::U32(stub, status_at) == rpc_s_ok;
        for (size_t i = 0; right && i < bytes_; i++) right = stub[4 + i] == proctest::fill_byte(i);
        st = right ? rpc_s_ok : 0xFFFFFFFFu;
        break;
      }
    }
  }
  close(fd);
  return st;
}

}  // namespace procattack
