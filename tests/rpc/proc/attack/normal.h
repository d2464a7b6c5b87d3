// The normal client beside the attacks: calls of one kind on one server,
// one each interval, each on a thread of its own, with what they met (how
// many were answered, failed or late, and how long they took). A call is
// late when it takes longer than the limit plus the time the same call
// took on the quiet server before the attacks (its transfer time: a large
// answer's bytes are the client's to read, not the server's to delay).
#ifndef TESTS_RPC_PROC_ATTACK_NORMAL_H
#define TESTS_RPC_PROC_ATTACK_NORMAL_H

#include <sys/types.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "rpc/comcall.h"
#include "tests/rpc/proc/attack/attack.h"
#include "tests/rpc/proc/attack/server.h"

namespace procattack {

class NormalClient {
 public:
  // Calls out at once at most: a call that does not come back holds its
  // slot, and a call due while every slot is held is not started. There
  // are as many slots as calls can be out without any being late (8 at
  // least).
  static constexpr int kMaxSlots = 64;
  enum class Kind {
    null_call,    // a one-packet null call on a binding of its slot, which the server knows after the first
    xfer,         // an xfer of `bytes` bytes in and 16 out (not idempotent), likewise
    new_process,  // the client program's xfer of 16 bytes, from a new process each time: a client the
                  // server has never seen, whose first non-idempotent call a datagram server asks about
    fresh_answer,  // a fill answer of `bytes` bytes on a connection made for the call (connections only),
                   // read as fast as it comes
  };
  struct Figures {
    unsigned started = 0, answered = 0, failed = 0, late = 0, no_slot = 0;
    // Calls that took longer than 5 s and 10 s, whatever their quiet time
    // (calls still out among them).
    unsigned over_5s = 0, over_10s = 0;
    double worst_ms = 0, median_ms = 0;
  };
  // A call ended: when it began (seconds since the client's first call)
  // and how long it took.
  struct Time {
    double began_s, ms;
    bool answered;
  };

  // A call each interval_ms on the server; later than late_ms (and the
  // quiet time) is late.
  NormalClient(std::string name, const Server &server, unsigned interval_ms, unsigned late_ms, Kind kind,
               unsigned bytes = 0);

  // Makes a call on the quiet server, counted as any: its time, when
  // answered, is the quiet time (0 otherwise).
  void measure_quiet();
  double quiet_ms() const { return quiet_ms_; }
  // Starts one call, unless every slot is held.
  void call_once();
  // Waits up to limit_ms for the calls out to end; true when none is.
  bool wait_idle(int limit_ms);
  // What the interval since the last take saw (calls still out count with
  // their age); the interval starts again.
  Figures take_interval();
  // The whole run: calls still out count as late when they are; the
  // median is the answered calls'.
  Figures total();
  unsigned32 first_error();
  // Every call ended so far, in the order they ended.
  std::vector<Time> times();
  const std::string &name() const { return name_; }
  // Ends the client processes still out (at the end of the run).
  void end_processes();
  // Is the server listening (asked through the management interface)?
  // False when it does not answer within limit_ms.
  bool listening(int limit_ms);

 private:
  double oldest_out_ms() const;  // lock held
  // Counts a call begun at `began` that took ms and ended with st (lock
  // held).
  void count(unsigned32 st, double ms, Clock::time_point began);
  unsigned32 call(int slot);
  unsigned32 null_call(int slot);
  unsigned32 xfer_call(int slot);
  unsigned32 call_from_new_process(int slot);
  unsigned32 fresh_answer_call();
  rpc_binding_handle_t slot_binding(int slot);

  std::string name_, binding_;
  sockaddr_in addr_;
  double late_ms_, quiet_ms_ = 0;
  Kind kind_;
  int slots_;
  unsigned bytes_;
  std::vector<unsigned8> payload_;
  std::atomic<pid_t> children_[kMaxSlots] = {};
  std::mutex lock_;
  bool busy_[kMaxSlots] = {};
  Clock::time_point since_[kMaxSlots];
  rpc_binding_handle_t bindings_[kMaxSlots] = {};
  Figures total_, interval_;
  std::vector<double> answered_ms_;
  std::vector<Time> times_;
  Clock::time_point first_began_{};
  bool began_ = false;
  unsigned32 first_error_ = 0;
};

}  // namespace procattack

#endif
