// What the crowd tool's files share: the outcomes of a crowd's calls,
// counted by how each ended, with the answered calls' times; and the two
// kinds of crowd, connection clients played here and datagram clients
// that are processes of the runtime's own client. The run itself, and the
// server it watches, are proccrowd.cpp's.
#ifndef TESTS_RPC_PROC_CROWD_CROWD_H
#define TESTS_RPC_PROC_CROWD_CROWD_H

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "rpc/rpcbase.h"

namespace proccrowd {

using Clock = std::chrono::steady_clock;

// How a call ended, the kinds a run's verdict tells apart.
enum class Ending {
  ok,
  busy,          // refused as busy: the server-too-busy fault, or its bind refused for want of room
  ended,         // cut off: its connection ended under it, at the bind or mid-transfer
  comm_failure,  // rpc_s_comm_failure: the server fell silent
  other,         // any other status, a wrong answer, or never finished
};
const char *ending_name(Ending e);

// The calls of a crowd: each ending with its detail ("ended while sending
// the request", "status 16c9a06c" ...), and each answered call's time.
class Tally {
 public:
  // The crowd begins its calls now.
  void begin();
  void add(Ending e, const std::string &detail, double ms);
  struct Figures {
    unsigned calls = 0;
    std::map<Ending, unsigned> by_ending;
    std::map<std::string, unsigned> by_detail;       // of the calls not answered
    double median_ms = 0, p90_ms = 0, worst_ms = 0;  // of the answered calls
    double last_end_s = 0;                           // when the last call ended, from the crowd's beginning
  };
  Figures figures() const;

 private:
  mutable std::mutex lock_;
  std::map<Ending, unsigned> by_ending_;
  std::map<std::string, unsigned> by_detail_;
  std::vector<double> answered_ms_;
  unsigned calls_ = 0;
  Clock::time_point begin_ = Clock::now(), last_end_ = begin_;
};

// Set when the run ends early (its limit passed): clients give up.
extern std::atomic<bool> g_give_up;

// A crowd of connection clients, each a thread on its own source address
// playing the protocol by hand: it binds once, then makes its calls one
// after another (a new connection, bound again, when the server ended or
// refused the last, or asked for it to be closed: before a call reuses a
// connection its client reads, without waiting, what the server sent
// meanwhile, as the runtime's client does), the clients beginning one
// after another over spread_ms (all together when 0), each call beginning
// gap_ms after the one before began (at once when that one took longer).
// An uploader's call is an xfer whose request of `bytes` it sends at
// `rate` bytes a second, a tick's worth every tick_ms; a downloader's is a
// fill asking for `bytes`, whose answer it reads at `rate` (through a
// receive buffer of rcvbuf bytes, the system's when 0); a null client's is
// the null operation. A connection on which nothing moves for stall_s
// seconds is given up by its client.
enum class CnOp { upload, download, null_call };
struct CnPlan {
  CnOp op = CnOp::upload;
  unsigned bytes = 0, calls = 1, rate = 0, tick_ms = 20, stall_s = 120, spread_ms = 0, gap_ms = 0;
  int rcvbuf = 0;
};
// Runs `clients` such clients against the server until each has made its
// calls, or the run gives up; the calls counted in `tally`.
void run_cn_crowd(const sockaddr_in &server, unsigned clients, const CnPlan &plan, Tally &tally);

// A crowd of datagram clients: `clients` processes of the client program
// on their own source addresses, started together once every one is
// ready, each making its calls one after another (xfer requests of each
// size, or fill answers of each size, the list `rounds` times). A process
// still out after limit_s seconds is ended and its calls not made count
// as never finished.
struct DgPlan {
  std::string program, binding, op;
  std::vector<unsigned> sizes;
  unsigned rounds = 1, limit_s = 600;
};
// False when the processes could not all be started and made ready.
bool run_dg_crowd(unsigned clients, const DgPlan &plan, Tally &tally);

}  // namespace proccrowd

#endif
