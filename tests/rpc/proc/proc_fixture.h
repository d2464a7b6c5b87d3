// The separate-process tests' fixture: this process as the client of one
// test server process, bound to it, with the server's counters read
// through the test interface.
#ifndef TESTS_RPC_PROC_PROC_FIXTURE_H
#define TESTS_RPC_PROC_PROC_FIXTURE_H

#include <string>
#include <vector>

#include "rpc/combind.h"
#include "rpc/cominit.h"
#include "rpc/rpcsts.h"
#include "tests/rpc/proc/child.h"
#include "tests/rpc/proc/common/procif.h"

namespace proctest {

class ServerTest : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    rpc__init();
  }
  void TearDown() override {
    unsigned32 st;
    if (binding) rpc_binding_free(&binding, &st);
  }
  // Starts the server over protseq and binds to it.
  void Start(const char *protseq, const std::vector<std::string> &options = {}) {
    ASSERT_TRUE(server.start(protseq, options)) << server.binding << server.child.error_output();
    unsigned32 st;
    rpc_binding_from_string_binding(reinterpret_cast<const unsigned char *>(server.binding.c_str()), &binding, &st);
    ASSERT_EQ(st, rpc_s_ok);
  }
  // The server's counters (kCountSlots of them).
  std::vector<unsigned32> Counts() {
    std::vector<unsigned32> c(kCountSlots, 0xFFFFFFFF);
    unsigned32 st;
    counts(binding, kCountSlots, c.data(), &st);
    EXPECT_EQ(st, rpc_s_ok);
    return c;
  }

  Server server;
  rpc_binding_handle_t binding = nullptr;
};

}  // namespace proctest

#endif
