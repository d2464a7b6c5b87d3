// Context switches and system calls per call, for the call benchmarks: the
// kernel's counts for the whole process (every client, server and runtime
// thread of the run) taken around a benchmark's loop and divided by the
// calls its threads made. The counters are opened before main, with
// inheritance, so that every thread the process makes later is counted;
// threads started before them are not, so a program including this header
// must start none in its static initialisers. Where the kernel refuses the
// counters (no perf events for this user), context switches come from
// getrusage and system calls are not reported.
#ifndef BENCH_RPC_CALL_COUNTERS_H
#define BENCH_RPC_CALL_COUNTERS_H

#include <benchmark/benchmark.h>
#include <linux/perf_event.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

namespace callcounters {

// A counting perf event of the calling process and the threads it makes
// later; -1 when refused.
inline int open_counter(uint32_t type, uint64_t config) {
  perf_event_attr attr = {};
  attr.size = sizeof attr;
  attr.type = type;
  attr.config = config;
  attr.inherit = 1;
  attr.exclude_hv = 1;
  return static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, PERF_FLAG_FD_CLOEXEC));
}

// The tracepoint id of every system call's entry, 0 when tracefs is not
// readable.
inline uint64_t sys_enter_id() {
  for (const char *path : {"/sys/kernel/tracing/events/raw_syscalls/sys_enter/id",
                           "/sys/kernel/debug/tracing/events/raw_syscalls/sys_enter/id"}) {
    if (FILE *f = fopen(path, "r")) {
      unsigned long long id = 0;
      int got = fscanf(f, "%llu", &id);
      fclose(f);
      if (got == 1) return id;
    }
  }
  return 0;
}

struct Counters {
  int switches = open_counter(PERF_TYPE_SOFTWARE, PERF_COUNT_SW_CONTEXT_SWITCHES);
  int syscalls = [] {
    uint64_t id = sys_enter_id();
    return id ? open_counter(PERF_TYPE_TRACEPOINT, id) : -1;
  }();
};
// Opened while the program is still one thread.
inline Counters g_counters;

inline int64_t read_counter(int fd) {
  uint64_t value = 0;
  return fd >= 0 && read(fd, &value, sizeof value) == static_cast<ssize_t>(sizeof value) ? static_cast<int64_t>(value)
                                                                                        : -1;
}

inline int64_t rusage_switches() {
  rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_nvcsw + ru.ru_nivcsw;
}

struct Snapshot {
  int64_t switches;
  int64_t syscalls;
};

inline Snapshot take() {
  int64_t cs = read_counter(g_counters.switches);
  return {cs >= 0 ? cs : rusage_switches(), read_counter(g_counters.syscalls)};
}

// Counts what the process does between its making and report(); in a
// benchmark of several threads only thread 0 measures, over the calls of
// all of them (the others are running the same loop meanwhile).
class PerCall {
 public:
  explicit PerCall(const benchmark::State &state) : measuring_(state.thread_index() == 0) {
    if (measuring_) start_ = take();
  }
  void report(benchmark::State &state) const {
    if (!measuring_ || state.iterations() == 0) return;
    Snapshot end = take();
    double calls = static_cast<double>(state.iterations()) * state.threads();
    state.counters["ctxsw_per_call"] = static_cast<double>(end.switches - start_.switches) / calls;
    if (start_.syscalls >= 0 && end.syscalls >= 0)
      state.counters["syscalls_per_call"] = static_cast<double>(end.syscalls - start_.syscalls) / calls;
  }

 private:
  bool measuring_;
  Snapshot start_{};
};

}  // namespace callcounters

#endif
