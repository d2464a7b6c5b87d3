// Start-up: the environment read once (TIMEOUT_FACTOR, RPC_DEBUG), the
// objects created, and a second rpc__init on the initialising thread and on
// another thread.
#include <stdlib.h>

#include <atomic>
#include <thread>

#include "rpc/cominit.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmem.h"
#include "rpc_test.h"

namespace {

class Startup : public RpcTest {};

// The factor start-up derives from a TIMEOUT_FACTOR value (null: unset).
void expect_factor(const char *value, unsigned32 factor) {
  EXPECT_EXIT(
      {
        if (value)
          setenv("TIMEOUT_FACTOR", value, 1);
        else
          unsetenv("TIMEOUT_FACTOR");
        rpc__init();
        _exit(rpc__timeout_factor() == factor ? 0 : 1);
      },
      testing::ExitedWithCode(0), "")
      << (value ? value : "(unset)");
}

TEST_F(Startup, TimeoutFactorFromTheEnvironmentHeldToItsRange) {
  EXPECT_EQ(rpc__timeout_factor(), 0xFFFFFFFFu);  // before start-up
  expect_factor(nullptr, 1000);
  expect_factor("250", 250);
  expect_factor("fast", 0);
  expect_factor("-5", 0);
  expect_factor("99999999999", RPC_C_TIMEOUT_FACTOR_MAX);
}

TEST_F(Startup, RpcDebugSetsTheSwitchesAndTheObjectsExist) {
  setenv("RPC_DEBUG", "0.1,23.7", 1);
  EXPECT_FALSE(rpc__is_initialized());
  rpc__init();
  EXPECT_TRUE(rpc__is_initialized());
  EXPECT_EQ(rpc__dbg_level(0), 1);
  EXPECT_EQ(rpc__dbg_level(23), 7);
  EXPECT_NE(rpc_g_global_mutex, nullptr);
  EXPECT_NE(rpc_g_global_cond, nullptr);
  EXPECT_NE(rpc_g_list_mutex, nullptr);
  EXPECT_NE(rpc_g_list_cond, nullptr);
  // The call-context key frees its value as memory of its type when a
  // thread ends.
  std::thread([] {
    dce_pthread_setspecific(rpc_g_thread_context_key, rpc__mem_alloc(32, RPC_C_MEM_THREAD_CONTEXT));
  }).join();
}

std::atomic<bool> nested_returned{false};
std::atomic<bool> other_returned{false};
std::atomic<bool> other_returned_early{false};
std::thread *other = nullptr;

void during_startup() {
  rpc__init();  // the initialising thread passes straight through
  nested_returned = true;
  other = new std::thread([] {
    rpc__init();
    other_returned = true;
  });
  // The other thread waits for start-up: it has not returned while start-up
  // is still running here.
  eventually([] { return other_returned.load(); }, 200);
  other_returned_early = other_returned.load();
}

TEST_F(Startup, SecondInitReturnsAtOnceOnTheInitialisingThreadAndWaitsElsewhere) {
  rpc_g_init_extension = during_startup;
  rpc__init();
  EXPECT_TRUE(nested_returned);
  EXPECT_FALSE(other_returned_early);
  other->join();
  EXPECT_TRUE(other_returned);
  EXPECT_TRUE(rpc__is_initialized());
  delete other;
}

}  // namespace
