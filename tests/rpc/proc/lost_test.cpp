// Peers that go away: a connection server killed while it runs a call, a
// connection client killed while its call runs and it holds a context, and
// datagram clients whose contexts the server's liveness monitor runs down
// once they fall silent (the server's clock faked and driven from here).
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "rpc/cn/cnsts.h"
#include "rpc/combind.h"
#include "rpc/cominit.h"
#include "rpc/rpcsts.h"
#include "tests/rpc/proc/proc_fixture.h"

namespace {

using proctest::Child;
using proctest::Server;

class Lost : public proctest::ServerTest {
 protected:
  unsigned32 Rundowns() { return Counts()[proctest::kRundownSlot]; }
};

TEST_F(Lost, AConnectionServerKilledMidCallFailsTheCallAtOnce) {
  ASSERT_NO_FATAL_FAILURE(Start("ncacn_ip_tcp"));
  unsigned32 st = 1, cancelled = 7;
  std::chrono::steady_clock::time_point killed;
  std::thread caller([&] { proctest::nap(binding, 30000, &cancelled, &st); });
  EXPECT_EQ(server.child.expect("nap "), "nap 30000");
  killed = std::chrono::steady_clock::now();
  server.child.kill(SIGKILL);
  caller.join();
  auto took = std::chrono::steady_clock::now() - killed;
  EXPECT_EQ(st, rpc_s_connection_closed);
  EXPECT_LT(took, std::chrono::seconds(5));
  int status = server.child.reap();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

TEST_F(Lost, AConnectionClientKilledMidCallHasItsCallCancelledAndItsContextRunDownOnce) {
  ASSERT_NO_FATAL_FAILURE(Start("ncacn_ip_tcp"));
  Child client;
  ASSERT_TRUE(client.start(PROC_CLIENT, {"nap", server.binding, "30000"}));
  ASSERT_EQ(client.line(), "held 1") << client.error_output();
  ASSERT_EQ(server.child.expect("nap "), "nap 30000");
  client.kill(SIGKILL);
  int status = client.reap();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  // The running call is cancelled, then the client's context run down.
  EXPECT_EQ(server.child.expect("napped", 10000), "napped 1");
  std::string rundown = server.child.expect("rundown", 10000);
  EXPECT_EQ(rundown.substr(0, 10), "rundown 1 ") << rundown << server.child.error_output();
  // Once only; the server serves on.
  server.child.drain(1000);
  EXPECT_TRUE(server.child.take("rundown").empty());
  EXPECT_EQ(Rundowns(), 1u);
  unsigned32 st;
  proctest::null_op(binding, &st);
  EXPECT_EQ(st, rpc_s_ok);
  EXPECT_TRUE(proctest::clean_exit(server.stop()));
}

// The server's clock stands still while the client runs, so the client was
// last heard at second 0; the monitor, started by the first context, looks
// every 60 seconds.
TEST_F(Lost, AKilledDatagramClientsContextsAreRunDownNewestFirstAtTheFirstLookAfter120Seconds) {
  ASSERT_NO_FATAL_FAILURE(Start("ncadg_ip_udp", {"--fake-clock"}));
  Child client;
  ASSERT_TRUE(client.start(PROC_CLIENT, {"hold", server.binding, "3"}));
  ASSERT_EQ(client.line(), "held 3") << client.error_output();
  client.kill(SIGKILL);
  client.reap();
  EXPECT_EQ(server.ask("advance 0"), "at 0");

  EXPECT_EQ(server.ask("advance 60"), "at 60");
  EXPECT_EQ(server.ask("passes 1"), "passes 1");
  EXPECT_EQ(server.ask("advance 59"), "at 119");
  server.child.drain(300);
  EXPECT_TRUE(server.child.take("rundown").empty());

  EXPECT_EQ(server.ask("advance 1"), "at 120");
  EXPECT_EQ(server.ask("passes 2"), "passes 2");
  EXPECT_EQ(server.child.expect("rundown", 5000), "rundown 3 120");
  EXPECT_EQ(server.child.expect("rundown", 5000), "rundown 2 120");
  EXPECT_EQ(server.child.expect("rundown", 5000), "rundown 1 120");
  // Once each.
  EXPECT_EQ(server.ask("advance 130"), "at 250");
  server.child.drain(300);
  EXPECT_TRUE(server.child.take("rundown").empty());
  EXPECT_EQ(Rundowns(), 3u);
  EXPECT_TRUE(proctest::clean_exit(server.stop()));
}

// Both clocks faked and moved on together: the client's liveness calls
// every 20 of its seconds keep its contexts on the server alive.
TEST_F(Lost, ADatagramClientThatKeepsTellingTheServerItLivesIsNeverRunDown) {
  ASSERT_NO_FATAL_FAILURE(Start("ncadg_ip_udp", {"--fake-clock"}));
  Child client;
  ASSERT_TRUE(client.start(PROC_CLIENT, {"hold", server.binding, "3", "--fake-clock"}));
  ASSERT_EQ(client.line(), "held 3") << client.error_output();
  unsigned second = 0, maint = 0;
  for (unsigned round = 1; round <= 6; round++) {
    for (int i = 0; i < 3; i++) {
      second += 20;
      client.send("advance 20");
      std::string at = client.expect("at ");
      ASSERT_EQ(at.substr(0, at.find(" maint")), "at " + std::to_string(second)) << at;
      ASSERT_EQ(sscanf(at.c_str(), "at %*u maint %u", &maint), 1) << at;
      // The liveness call is a datagram on its way: give it time to land.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      ASSERT_EQ(server.ask("advance 20"), "at " + std::to_string(second));
    }
    ASSERT_EQ(server.ask("passes " + std::to_string(round)), "passes " + std::to_string(round));
  }
  // A round of liveness calls every 20 seconds of the client's clock.
  EXPECT_GE(maint, 18u);
  server.child.drain(300);
  EXPECT_TRUE(server.child.take("rundown").empty());
  EXPECT_EQ(Rundowns(), 0u);

  // Silent from now on, it is run down.
  client.kill(SIGKILL);
  client.reap();
  EXPECT_EQ(server.ask("advance 180"), "at 540");
  EXPECT_NE(server.child.expect("rundown", 5000), "");
  EXPECT_NE(server.child.expect("rundown", 5000), "");
  EXPECT_NE(server.child.expect("rundown", 5000), "");
  EXPECT_EQ(Rundowns(), 3u);
  EXPECT_TRUE(proctest::clean_exit(server.stop()));
}

}  // namespace
