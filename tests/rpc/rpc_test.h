// Shared helpers of the runtime's tests. ctest runs each test case in a
// process of its own, where process-wide runtime state starts fresh. Run as
// one program, a case finds what the cases before it left: each puts back
// what it changed, and a case that needs the runtime's first start, or a
// runtime whose threads stay off what it watches, skips once the runtime
// was started before it.
#ifndef TESTS_RPC_RPC_TEST_H
#define TESTS_RPC_RPC_TEST_H

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>
#include <functional>
#include <initializer_list>
#include <thread>

#include "rpc/comnaf.h"
#include "rpc/dce_pthread.h"
#include "rpc/dce_time.h"
#include "rpc/rpcclock.h"
#include "rpc/rpcmem.h"

// Starts the threads layer as a host does before its first runtime call.
class RpcTest : public ::testing::Test {
 protected:
  void SetUp() override { dce_pthread_init(); }
};

// Puts the named environment variables back, at the end of its scope, as
// they were when it was made (a fixture member: around the whole test).
class SavedEnvironment {
 public:
  SavedEnvironment(std::initializer_list<const char *> names) {
    for (const char *name : names) {
      const char *value = getenv(name);
      saved_.push_back({name, value != nullptr, value ? value : ""});
    }
  }
  ~SavedEnvironment() {
    for (const Saved &s : saved_) {
      if (s.set)
        setenv(s.name, s.value.c_str(), 1);
      else
        unsetenv(s.name);
    }
  }
  SavedEnvironment(const SavedEnvironment &) = delete;
  SavedEnvironment &operator=(const SavedEnvironment &) = delete;

 private:
  struct Saved {
    const char *name;
    bool set;
    std::string value;
  };
  std::vector<Saved> saved_;
};

// Runs body in a child process and fails when any of its expectations did,
// with their messages. For a start-up that would leave the runtime unusable
// for the tests after it in the process (one without protocols): the
// runtime starts once a process, and the child's start is the child's.
inline void in_child_process(const std::function<void()> &body) {
  auto run = [&body] {
    testing::TestPartResultArray results;
    {
      testing::ScopedFakeTestPartResultReporter reporter(
          testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
      body();
    }
    int failed = 0;
    for (int i = 0; i < results.size(); i++) {
      const testing::TestPartResult &r = results.GetTestPartResult(i);
      if (!r.failed()) continue;
      failed++;
      fprintf(stderr, "%s:%d: Failure\n%s\n", r.file_name() ? r.file_name() : "?", r.line_number(), r.message());
    }
    return failed;
  };
  EXPECT_EXIT(_exit(run() ? 1 : 0), testing::ExitedWithCode(0), "");
}

// Waits (in real time, bounded) until cond holds; false when it never did.
inline bool eventually(const std::function<bool()> &cond, int limit_ms = 10000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Runs body in a child process that an alarm ends after bound_s seconds,
// and returns how the child ended (a wait status): for rows whose fault is
// a hang, which then fails the row and not the whole program. The child
// ends with status 0 when body returns; body reports a failure by ending
// the child with a status of its own (_exit).
inline int bounded_child(const std::function<void()> &body, unsigned bound_s) {
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    alarm(bound_s);
    body();
    _exit(0);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return status;
}

// How a bounded child ended, for a failure message.
inline std::string child_end(int status) {
  if (status == -1) return "not started";
  if (WIFSIGNALED(status))
    return WTERMSIG(status) == SIGALRM ? "hung (ended by its alarm)" : "killed by signal " + std::to_string(WTERMSIG(status));
  return "ended with status " + std::to_string(WEXITSTATUS(status));
}

inline bool ended_well(int status) { return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// A fresh directory for a test's files.
inline std::string test_directory() {
  const char *root = getenv("PONTAL_TEST_TMP");
  std::string base = root ? root : "/tmp";
  std::string cmd = "mkdir -p '" + base + "'";
  if (system(cmd.c_str()) != 0) return "";
  std::string pattern = base + "/rpcXXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  return mkdtemp(buffer.data()) ? std::string(buffer.data()) : "";
}

// Writes a message catalogue (set 1 with the given numbered messages) to
// path with the system's gencat.
inline bool make_catalogue(const std::string &path, const std::vector<std::pair<int, std::string>> &messages) {
  std::string parent = path.substr(0, path.rfind('/'));
  if (system(("mkdir -p '" + parent + "'").c_str()) != 0) return false;
  std::string source = path + ".msg";
  FILE *f = fopen(source.c_str(), "w");
  if (!f) return false;
  fprintf(f, "$set 1\n");
  for (const auto &m : messages) fprintf(f, "%d %s\n", m.first, m.second.c_str());
  fclose(f);
  std::string cmd = "gencat '" + path + "' '" + source + "'";
  return system(cmd.c_str()) == 0;
}

// Takes every protocol sequence's port restriction off. A restriction is
// installed once a process (at the runtime's first start, or by a test):
// a test that installed one lifts it for the tests after it, with no call
// under way that could be choosing a port.
inline void lift_port_restrictions() {
  for (rpc_protseq_id_elt_t &row : rpc_g_protseq_id) {
    rpc_port_restriction_list_p_t list = row.port_restriction;
    if (!list) continue;
    row.port_restriction = nullptr;
    rpc__mem_free(list->range_elements, RPC_C_MEM_PORT_RANGE_ELEMENTS);
    rpc__mem_free(list, RPC_C_MEM_PORT_RESTRICT_LIST);
  }
}

// A point of the fake clock: seconds and milliseconds since 1970.
constexpr unsigned32 kFakeStart = 1700000000;

// Moves the fake clock on by ms as a running server's runtime sees time
// pass: in steps of half a second at most, the runtime clock read after
// each. The same stretch in one go, past the pass the runtime's timer
// thread was due to make, is the server's own absence (rpc/rpcclock.h),
// no time of its peers'.
inline void fake_clock_pass(unsigned32 ms) {
  for (unsigned32 step = 0; ms > 0; ms -= step) {
    step = ms < 500 ? ms : 500;
    dce_time_fake_advance(step);
    rpc__clock_update();
  }
}

// Why a case that needs the runtime's first start skips.
constexpr const char *kStartedBefore = "the runtime was started before this test: run it in a process of its own";

// The fake-clock cases know a wait has begun when one thread waits on the
// fake clock; a runtime started before them has its timer thread wait there
// too.
constexpr const char *kTimerWaitsToo =
    "the runtime was started before this test and its timer thread waits on the clock: run it in a process of its "
    "own";

#endif
