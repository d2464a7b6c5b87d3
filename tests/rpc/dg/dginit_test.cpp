// The protocol's start-up and vectors: the datagram row of the protocol
// table after start-up, the protocol version, the call vector's slots for
// calls that are not the client's, and the statistics report at exit.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "rpc/comcall.h"
#include "rpc/cominit.h"
#include "rpc/comnet.h"
#include "rpc/dg/dgccall.h"
#include "rpc/rpcsts.h"
#include "tests/rpc/rpc_test.h"

namespace {

TEST(DgInit, StartUpMakesTheDatagramProtocolPresentWithItsFourVectors) {
  dce_pthread_init();
  rpc__init();
  ASSERT_TRUE(RPC_PROTOCOL_INQ_SUPPORTED(RPC_C_PROTOCOL_ID_NCADG));
  const rpc_protocol_table_entry_t &row = rpc_g_protocol_id[RPC_C_PROTOCOL_ID_NCADG];
  ASSERT_NE(row.call_epv, nullptr);
  ASSERT_NE(row.mgmt_epv, nullptr);
  ASSERT_NE(row.binding_epv, nullptr);
  ASSERT_NE(row.network_epv, nullptr);
  EXPECT_EQ(row.prot_fork_handler, nullptr);
  EXPECT_EQ(row.call_epv->call_start, rpc__dg_call_start);
  EXPECT_EQ(row.call_epv->call_end, rpc__dg_call_end);
  EXPECT_EQ(row.network_epv->network_select_dispatch, rpc__dg_network_select_dispatch);
  EXPECT_NE(rpc_g_dg_server_boot_time, 0u);
  unsigned8 id = 0;
  unsigned32 major = 0, minor = 9, st = 1;
  rpc__network_inq_prot_version(RPC_C_PROTSEQ_ID_NCADG_IP_UDP, &id, &major, &minor, &st);
  EXPECT_EQ(st, rpc_s_ok);
  EXPECT_EQ(id, 10);
  EXPECT_EQ(major, 4u);
  EXPECT_EQ(minor, 0u);
  // The liveness slots refuse until the liveness threads exist; the alert
  // slot refuses rather than ending the process.
  row.network_epv->network_maint(nullptr, &st);
  EXPECT_NE(st, rpc_s_ok);
  st = rpc_s_ok;
  row.call_epv->call_alert(nullptr, &st);
  EXPECT_NE(st, rpc_s_ok);
}

// Runs body in a child process whose standard error goes to a file; the
// file's text once the child has exited (with status 0).
std::string stderr_of_child(const std::function<void()> &body) {
  std::string path = test_directory() + "/stderr.txt";
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    body();
    exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void start_and_count() {
  dce_pthread_init();
  // Only this protocol's report is looked at.
  rpc_g_protocol_id[RPC_C_PROTOCOL_ID_NCACN].prot_init = nullptr;
  rpc__init();
  rpc_g_dg_stats.calls_sent = 7;
  rpc_g_dg_stats.pkts_rcvd = 123456789;
  rpc_g_dg_stats.pstats[2].rcvd = 42;
  rpc_g_dg_stats.pstats[10].sent = 3;
}

// Needs a process of its own (as CTest runs every test): the children start
// the runtime, which reads its debug switches from the environment at its
// first start only; a child of a process that started it before reads none.
TEST(DgInit, StatisticsAreReportedAtExitWithSwitch19AtLevel5AndNotOtherwise) {
  if (rpc__is_initialized())
    GTEST_SKIP() << "the runtime was started before this test: run it in a process of its own";
  std::string text = stderr_of_child([] {
    setenv("RPC_DEBUG", "19.5", 1);
    start_and_count();
  });
  const std::string expected =
      "RPC DG Protocol Statistics\n"
      "--------------------------------------------------------\n"
      "Calls sent:                    7\n"
      "Calls rcvd:                    0\n"
      "Pkts sent:                     0\n"
      "Pkts rcvd:             123456789\n"
      "Broadcasts sent:               0\n"
      "Dups sent:                     0\n"
      "Dups rcvd:                     0\n"
      "Out of orders rcvd:            0\n"
      "\nBreakdown by packet type               sent            rcvd\n"
      "------------------------------------------------------------------\n"
      "(00) request                              0                     0\n"
      "(01) ping                                 0                     0\n"
      "(02) response                             0                    42\n"
      "(03) fault                                0                     0\n"
      "(04) working                              0                     0\n"
      "(05) nocall                               0                     0\n"
      "(06) reject                               0                     0\n"
      "(07) ack                                  0                     0\n"
      "(08) quit                                 0                     0\n"
      "(09) fack                                 0                     0\n"
      "(10) quack                                3                     0\n";
  EXPECT_EQ(text, expected);
  EXPECT_EQ(stderr_of_child([] {
              setenv("RPC_DEBUG", "19.4", 1);
              start_and_count();
            }),
            "");
  EXPECT_EQ(stderr_of_child([] {
              unsetenv("RPC_DEBUG");
              start_and_count();
            }),
            "");
}

}  // namespace
