// A server process and this process as its client, over each protocol:
// management inquiries, stopping from outside, and arrays through the
// test interface's stubs.
#include <string>
#include <vector>

#include "rpc/combind.h"
#include "rpc/cominit.h"
#include "rpc/commgmt.h"
#include "rpc/rpcsts.h"
#include "rpc/uuid.h"
#include "tests/rpc/if_listing.h"
#include "tests/rpc/proc/proc_fixture.h"

namespace {

using proctest::Server;

class Proc : public proctest::ServerTest, public ::testing::WithParamInterface<const char *> {
 protected:
  // Starts the server over the protocol of the case and binds to it.
  void Start(const std::vector<std::string> &options = {}) { ServerTest::Start(GetParam(), options); }
  bool connection() const { return std::string(GetParam()) == "ncacn_ip_tcp"; }
};

TEST_P(Proc, ManagementAnswersWithTheServersInterfacesAndCounters) {
  ASSERT_NO_FATAL_FAILURE(Start());
  unsigned32 st;
  EXPECT_TRUE(rpc_mgmt_is_server_listening(binding, &st));
  EXPECT_EQ(st, rpc_s_ok);

  rpc_if_id_vector_p_t ids = nullptr;
  rpc_mgmt_inq_if_ids(binding, &ids, &st);
  ASSERT_EQ(st, rpc_s_ok);
  ASSERT_NE(ids, nullptr);
  EXPECT_TRUE(rpctest::listed(ids, proctest::client_ifspec()->id, 1, 0)) << ids->count << " interfaces";
  rpc_if_id_vector_free(&ids, &st);

  proctest::null_op(binding, &st);
  EXPECT_EQ(st, rpc_s_ok);

  // The server's counters as the inquiry read them, then as the server
  // reads them itself once the answer went: the answer's one packet more.
  rpc_stats_vector_p_t remote = nullptr;
  rpc_mgmt_inq_stats(binding, &remote, &st);
  ASSERT_EQ(st, rpc_s_ok);
  ASSERT_EQ(remote->count, 4u);
  // The caller can have its answer before the server has counted the
  // packet that carried it.
  unsigned in = 0, out = 0, pin = 0, pout = 0;
  ASSERT_TRUE(eventually([&] {
    std::string local = server.ask("stats");
    return sscanf(local.c_str(), "stats %u %u %u %u", &in, &out, &pin, &pout) == 4 &&
           pout > remote->stats[rpc_c_stats_pkts_out];
  }));
  EXPECT_EQ(remote->stats[rpc_c_stats_calls_in], 4u);  // listening, interfaces, null, statistics
  EXPECT_EQ(remote->stats[rpc_c_stats_calls_in], in);
  EXPECT_EQ(remote->stats[rpc_c_stats_calls_out], out);
  EXPECT_EQ(remote->stats[rpc_c_stats_pkts_in], pin);
  EXPECT_EQ(remote->stats[rpc_c_stats_pkts_out] + 1, pout);
  EXPECT_GE(pin, 4u);
  rpc_mgmt_stats_vector_free(&remote, &st);

  EXPECT_EQ(Counts()[proctest::kNull], 1u);
  EXPECT_TRUE(proctest::clean_exit(server.stop()));
}

TEST_P(Proc, StoppingFromOutsideIsRefusedWithoutAnAuthorizationFunction) {
  ASSERT_NO_FATAL_FAILURE(Start());
  unsigned32 st;
  rpc_mgmt_stop_server_listening(binding, &st);
  EXPECT_EQ(st, rpc_s_mgmt_op_disallowed);
  EXPECT_TRUE(rpc_mgmt_is_server_listening(binding, &st));
  EXPECT_EQ(st, rpc_s_ok);
  proctest::null_op(binding, &st);
  EXPECT_EQ(st, rpc_s_ok);
  EXPECT_TRUE(proctest::clean_exit(server.stop()));
}

TEST_P(Proc, StoppingFromOutsideIsHonouredUnderAnAuthorizationFunction) {
  ASSERT_NO_FATAL_FAILURE(Start({"--authorize"}));
  unsigned32 st;
  rpc_mgmt_stop_server_listening(binding, &st);
  EXPECT_EQ(st, rpc_s_ok);
  EXPECT_NE(server.child.expect("stopped"), "");
  EXPECT_TRUE(proctest::clean_exit(server.child.reap()));
}

TEST_P(Proc, SigtermStopsTheServerCleanly) {
  ASSERT_NO_FATAL_FAILURE(Start());
  unsigned32 st;
  proctest::null_op(binding, &st);
  EXPECT_EQ(st, rpc_s_ok);
  server.child.kill(SIGTERM);
  EXPECT_NE(server.child.expect("stopped"), "");
  EXPECT_TRUE(proctest::clean_exit(server.child.reap()));
}

std::vector<unsigned8> Pattern(size_t n, unsigned seed) {
  std::vector<unsigned8> b(n);
  for (size_t i = 0; i < n; i++) b[i] = static_cast<unsigned8>((i * 131 + seed * 7 + (i >> 9)) & 0xff);
  return b;
}

TEST_P(Proc, ArraysCrossByteExactBothWays) {
  ASSERT_NO_FATAL_FAILURE(Start());
  struct Case {
    size_t in, out;
  };
  std::vector<Case> cases = {{0, 0}, {1, 3}, {10000, 10000}, {10000, 1}, {1, 10000}, {4093, 8191}};
  if (connection()) cases.push_back({1 << 20, 1 << 20});
  unsigned seed = 1;
  for (const Case &c : cases) {
    std::vector<unsigned8> in = Pattern(c.in, seed++);
    std::vector<unsigned8> out(c.out, 0x11), want(c.out);
    for (size_t i = 0; i < c.out; i++) want[i] = proctest::xfer_byte(in.data(), static_cast<unsigned32>(c.in), i);
    unsigned32 hash = 0, st;
    proctest::xfer(binding, static_cast<unsigned32>(c.in), in.data(), static_cast<unsigned32>(c.out), out.data(),
                   &hash, &st);
    ASSERT_EQ(st, rpc_s_ok) << c.in << "/" << c.out;
    EXPECT_EQ(hash, proctest::fnv1a(in.data(), in.size())) << c.in << "/" << c.out;
    EXPECT_TRUE(out == want) << c.in << "/" << c.out;
  }
  // The same bytes through the idempotent echo.
  std::vector<unsigned8> in = Pattern(10000, 99), back(10000);
  unsigned32 st;
  proctest::echo(binding, 10000, in.data(), back.data(), &st);
  ASSERT_EQ(st, rpc_s_ok);
  EXPECT_TRUE(back == in);
  std::vector<unsigned32> counts = Counts();
  EXPECT_EQ(counts[proctest::kXfer], cases.size());
  EXPECT_EQ(counts[proctest::kEcho], 1u);
  EXPECT_TRUE(proctest::clean_exit(server.stop()));
}

// A client process started with RPC_DEBUG=19.5 prints the protocol's
// statistics as it exits: one call sent.
TEST_P(Proc, AClientUnderDebugSwitch19Level5PrintsItsStatisticsAtExit) {
  ASSERT_NO_FATAL_FAILURE(Start());
  proctest::Child client;
  ASSERT_TRUE(client.start(PROC_CLIENT, {"one", server.binding}, {"RPC_DEBUG=19.5"}));
  EXPECT_EQ(client.line(), "ok");
  EXPECT_TRUE(proctest::clean_exit(client.reap()));
  std::string report = client.error_output();
  const std::string title = connection() ? "RPC CN Protocol Statistics\n" : "RPC DG Protocol Statistics\n";
  size_t at = report.find(title);
  ASSERT_NE(at, std::string::npos) << report;
  size_t sent = report.find("Calls sent:", at);
  ASSERT_NE(sent, std::string::npos) << report;
  size_t eol = report.find('\n', sent);
  EXPECT_EQ(report.substr(sent, eol - sent), "Calls sent:                    1") << report;
  EXPECT_TRUE(proctest::clean_exit(server.stop()));
}

INSTANTIATE_TEST_SUITE_P(Protocols, Proc, ::testing::Values("ncadg_ip_udp", "ncacn_ip_tcp"),
                         [](const ::testing::TestParamInfo<const char *> &p) {
                           return std::string(p.param) == "ncadg_ip_udp" ? "Datagram" : "Connection";
                         });

}  // namespace
