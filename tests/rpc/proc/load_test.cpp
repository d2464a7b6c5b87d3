// Many clients at once: a hundred client threads in four processes make
// their calls to one connection server, each call with a payload of its
// own. PROC_LOAD_CALLS sets the calls per thread (1000 by default) where a
// slow build needs fewer.
#include <stdlib.h>

#include <string>
#include <vector>

#include "rpc/combind.h"
#include "rpc/cominit.h"
#include "rpc/rpcsts.h"
#include "tests/rpc/proc/child.h"
#include "tests/rpc/proc/common/procif.h"

namespace {

unsigned CallsPerThread() { return proctest::knob("PROC_LOAD_CALLS", 1000); }

TEST(Load, AHundredThreadsInFourProcessesGetEveryAnswerOnceAndTheirOwn) {
  dce_pthread_init();
  rpc__init();
  constexpr unsigned kProcesses = 4, kThreads = 25;
  const unsigned calls = CallsPerThread();
  proctest::Server server;
  ASSERT_TRUE(server.start("ncacn_ip_tcp")) << server.child.error_output();
  std::vector<proctest::Child> clients(kProcesses);
  for (unsigned p = 0; p < kProcesses; p++)
    ASSERT_TRUE(clients[p].start(PROC_CLIENT, {"load", server.binding, std::to_string(kThreads),
                                               std::to_string(calls), std::to_string(p + 1)}));
  for (unsigned p = 0; p < kProcesses; p++) {
    // A bad answer or a failed call is counted apart, with the first status.
    EXPECT_EQ(clients[p].line(280000), "load " + std::to_string(kThreads * calls) + " 0 00000000")
        << clients[p].error_output();
    EXPECT_TRUE(proctest::clean_exit(clients[p].reap()));
  }
  // Each call ran exactly once.
  rpc_binding_handle_t binding = nullptr;
  unsigned32 st;
  rpc_binding_from_string_binding(reinterpret_cast<const unsigned char *>(server.binding.c_str()), &binding, &st);
  ASSERT_EQ(st, rpc_s_ok);
  std::vector<unsigned32> counts(proctest::kCountSlots);
  proctest::counts(binding, proctest::kCountSlots, counts.data(), &st);
  ASSERT_EQ(st, rpc_s_ok);
  EXPECT_EQ(counts[proctest::kEcho], kProcesses * kThreads * calls);
  rpc_binding_free(&binding, &st);
  EXPECT_TRUE(proctest::clean_exit(server.stop()));
}

}  // namespace
