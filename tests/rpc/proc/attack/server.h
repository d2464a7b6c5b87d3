// A server program the tool starts (or one already running that it
// watches): its binding and address, its resident memory and threads, what
// it says its managers hold, and how long it takes to stop.
#ifndef TESTS_RPC_PROC_ATTACK_SERVER_H
#define TESTS_RPC_PROC_ATTACK_SERVER_H

#include <netinet/in.h>
#include <sys/types.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace procattack {

class Server {
 public:
  const char *name = "";
  std::string binding;
  pid_t pid = 0;
  bool started = false;
  sockaddr_in addr{};

  // Starts the program on the protocol sequence, with the further
  // arguments given; false when it does not name its binding within 20 s.
  bool start(const std::string &program, const char *protseq, const std::vector<std::string> &args = {});
  // Watches a server already running: what it holds is not known then.
  void watch(const std::string &b, pid_t p);
  // The address and port the binding names ("protseq:host[port]").
  bool parse_address();
  bool alive() const;
  // Resident memory in KiB and threads, from the process's status; -1 when
  // it is gone.
  void usage(long *rss_kib, long *threads) const;

  // Asks a started server what its managers hold; its answer arrives on
  // its output and moves the figures below. Not asked again while an
  // answer is awaited (for up to 5 s): a server whose answers are slow in
  // coming gets no queue of questions that its stop would wait behind.
  void ask_held();
  // Asks and waits up to limit_ms for the answer; false when none came.
  bool ask_held_wait(int limit_ms);
  // The largest resident memory less what the managers held, in KiB, over
  // the answers so far (-1 before any); the managers' largest holding.
  long excess_kib() const { return excess_kib_; }
  long held_max_kib() const { return held_max_kib_; }
  // What the managers held at the last answer.
  long held_kib() const { return held_kib_; }
  // What the runtime holds for its peers, by the names the server gives
  // (hosts, reservations, connections ...), at the last answer.
  std::map<std::string, long> held_for_peers() const;
  // The nap calls the server has begun.
  unsigned naps() const { return naps_; }

  // Tells a started server to stop and waits up to limit_ms for its
  // process to end, then kills it: the milliseconds it took, -1 when it
  // was killed, 0 when it was not started here.
  double stop(int limit_ms);
  // After stop: the milliseconds until the server said it had stopped
  // listening (its runtime's stop, without the end of its process, which a
  // sanitizer's own work at exit lengthens); -1 when it did not say so.
  double said_stopped_ms() const { return said_stopped_ms_; }

 private:
  int in_ = -1, out_ = -1;
  std::atomic<bool> stopped_{false};
  // When the server said "stopped" (steady clock ticks; 0: not yet), and
  // how long after the stop was asked.
  std::atomic<long long> said_stopped_at_{0};
  double said_stopped_ms_ = -1;
  std::atomic<long> excess_kib_{-1}, held_max_kib_{0}, held_kib_{0};
  std::atomic<unsigned> naps_{0}, held_answers_{0}, held_asks_{0};
  std::atomic<long long> held_asked_ms_{0};
  mutable std::mutex held_lock_;
  std::map<std::string, long> held_for_peers_;
  std::thread reader_;
  std::string buffer_;
  // The next line of its output; "" at its end or after limit_ms (-1: no
  // limit).
  std::string next_line(int limit_ms);
  void take(const std::string &line);
};

}  // namespace procattack

#endif
