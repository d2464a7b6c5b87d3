// The outcomes of a crowd's calls, counted as they end, from any thread.
#include <algorithm>

#include "tests/rpc/proc/crowd/crowd.h"

namespace proccrowd {

std::atomic<bool> g_give_up{false};

const char *ending_name(Ending e) {
  switch (e) {
    case Ending::ok:
      return "answered";
    case Ending::busy:
      return "refused as busy";
    case Ending::ended:
      return "cut off";
    case Ending::comm_failure:
      return "comm failure";
    case Ending::other:
      return "other";
  }
  return "?";
}

void Tally::begin() {
  std::lock_guard<std::mutex> hold(lock_);
  begin_ = last_end_ = Clock::now();
}

void Tally::add(Ending e, const std::string &detail, double ms) {
  std::lock_guard<std::mutex> hold(lock_);
  calls_++;
  last_end_ = Clock::now();
  by_ending_[e]++;
  if (e == Ending::ok)
    answered_ms_.push_back(ms);
  else
    by_detail_[detail]++;
}

Tally::Figures Tally::figures() const {
  std::lock_guard<std::mutex> hold(lock_);
  Figures f;
  f.calls = calls_;
  f.by_ending = by_ending_;
  f.by_detail = by_detail_;
  f.last_end_s = std::chrono::duration<double>(last_end_ - begin_).count();
  if (!answered_ms_.empty()) {
    std::vector<double> sorted = answered_ms_;
    std::sort(sorted.begin(), sorted.end());
    f.median_ms = sorted[sorted.size() / 2];
    f.p90_ms = sorted[sorted.size() * 9 / 10];
    f.worst_ms = sorted.back();
  }
  return f;
}

}  // namespace proccrowd
