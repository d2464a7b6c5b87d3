// Start-up: the environment read once (TIMEOUT_FACTOR, RPC_DEBUG,
// RPC_SUPPORTED_PROTSEQS, RPC_RESTRICTED_PORTS), the configuration key's
// protocol-sequence switches, the objects created, a failing step, and a
// second rpc__init on the initialising thread and on another thread.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "fake_protocols.h"
#include "platform/plat.h"
#include "rpc/combind.h"
#include "rpc/cominit.h"
#include "rpc/comnet.h"
#include "rpc/rpcconfig.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcstr.h"
#include "rpc/rpcsts.h"
#include "listen_port.h"
#include "rpc_test.h"
#include "tests/testfolder.h"

namespace {

// Start-up is once a process: each test needs the runtime's first start
// (in the test, or in the children of its death tests) and skips when an
// earlier test in the process made it. The settings a test gave the
// process are taken back for the tests after it.
class Startup : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    if (rpc__is_initialized()) GTEST_SKIP() << kStartedBefore;
  }
  void TearDown() override {
    rpc__set_restricted_ports(nullptr);
    rpc_g_init_extension = nullptr;
    lift_port_restrictions();
    rpc__dbg_clear_switches();
  }
  SavedEnvironment environment_{"RPC_DEBUG", "RPC_RESTRICTED_PORTS", "XDG_CONFIG_HOME"};
};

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

// The protocol sequences usable after start-up, joined by ' '.
std::string usable_protseqs() {
  rpc_protseq_vector_p_t vector = nullptr;
  unsigned32 status;
  rpc_network_inq_protseqs(&vector, &status);
  std::string names;
  for (unsigned32 i = 0; vector && i < vector->count; i++)
    names += (names.empty() ? "" : " ") + std::string(reinterpret_cast<char *>(vector->protseq[i]));
  if (vector) rpc_protseq_vector_free(&vector, &status);
  return names;
}

TEST_F(Startup, SupportedProtseqsNarrowWhatIsUsable) {
  const std::string long_name(40, 'n');
  const struct {
    std::string value;
    const char *usable;
  } cases[] = {
      {"ncadg_ip_udp", "ncadg_ip_udp"},
      {"ip", "ncadg_ip_udp"},
      {"nonesuch", "ncacn_ip_tcp ncadg_ip_udp"},
      {"ncadg_ipx", "ncacn_ip_tcp ncadg_ip_udp"},  // not supported: cannot be switched on
      {"ncadg_ip_udp:nonesuch:ncacn_ip_tcp", "ncacn_ip_tcp ncadg_ip_udp"},
      {long_name + ":ncacn_ip_tcp", "ncacn_ip_tcp"},
      {"ncacn_ip_tcp" + std::string(30, ' ') + ":ncadg_ip_udp", "ncadg_ip_udp"},
      {"", "ncacn_ip_tcp ncadg_ip_udp"},
  };
  for (const auto &c : cases) {
    EXPECT_EXIT(
        {
          setenv("RPC_SUPPORTED_PROTSEQS", c.value.c_str(), 1);
          fakeprot::install();
          rpc__init();
          std::string usable = usable_protseqs();
          fprintf(stderr, "usable: %s\n", usable.c_str());
          _exit(usable == c.usable ? 0 : 1);
        },
        testing::ExitedWithCode(0), "")
        << c.value;
  }
}

// Ports that were free a moment ago, each from its own socket of the type.
std::vector<unsigned> free_ports(int type, int count) {
  std::vector<int> socks;
  std::vector<unsigned> ports;
  for (int i = 0; i < count; i++) {
    int s = socket(AF_INET, type, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr *>(&a), &len);
    ports.push_back(ntohs(a.sin_port));
    socks.push_back(s);
  }
  for (int s : socks) close(s);
  return ports;
}

// The endpoint of the server's binding of the protocol sequence.
TEST_F(Startup, RestrictedPortsChooseTheServersEndpoints) {
  std::vector<unsigned> tcp = free_ports(SOCK_STREAM, 2);
  std::vector<unsigned> udp = free_ports(SOCK_DGRAM, 1);
  std::string value = "ncacn_ip_tcp[" + std::to_string(tcp[0]) + "-" + std::to_string(tcp[0]) + "," +
                      std::to_string(tcp[1]) + "-" + std::to_string(tcp[1]) + "]:ncadg_ip_udp[" +
                      std::to_string(udp[0]) + "-" + std::to_string(udp[0]) + "]";
  setenv("RPC_RESTRICTED_PORTS", value.c_str(), 1);
  fakeprot::install();
  rpc__init();
  unsigned32 status;
  rpc_server_use_protseq(reinterpret_cast<const unsigned char *>("ncacn_ip_tcp"), 0, &status);
  ASSERT_EQ(status, rpc_s_ok);
  rpc_server_use_protseq(reinterpret_cast<const unsigned char *>("ncadg_ip_udp"), 0, &status);
  ASSERT_EQ(status, rpc_s_ok);
  unsigned port = rpctest::binding_port("ncacn_ip_tcp");
  EXPECT_TRUE(port == tcp[0] || port == tcp[1]) << port;
  EXPECT_EQ(rpctest::binding_port("ncadg_ip_udp"), udp[0]);
  fakeprot::close_sockets();
}

TEST_F(Startup, RestrictedPortsAllTakenLeaveNoSocket) {
  int holder = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
  socklen_t len = sizeof a;
  getsockname(holder, reinterpret_cast<sockaddr *>(&a), &len);
  std::string port = std::to_string(ntohs(a.sin_port));
  rpc__set_restricted_ports(("ncadg_ip_udp[" + port + "-" + port + "]").c_str());
  unsetenv("RPC_RESTRICTED_PORTS");
  fakeprot::install();
  rpc__init();
  unsigned32 status;
  rpc_server_use_protseq(reinterpret_cast<const unsigned char *>("ncadg_ip_udp"), 0, &status);
  EXPECT_EQ(status, rpc_s_cant_bind_socket);
  EXPECT_EQ(rpc_g_listener_state.num_desc, 0);
  close(holder);
}

TEST_F(Startup, AMalformedRestrictionKeepsTheEntriesBeforeIt) {
  fakeprot::install();
  rpc__init();
  const struct {
    const char *text;
    unsigned32 status;
  } cases[] = {
      {"ncacn_ip_tcp[5000]", rpc_s_invalid_rpc_protseq},  // no '-' anywhere
      {"ncacn_ip_tcp 5000-5010", rpc_s_invalid_rpc_protseq},
      {"nonesuch[5000-5010]", rpc_s_invalid_rpc_protseq},
      {"ncadg_ipx[5000-5010]", rpc_s_protseq_not_supported},
      {"ncacn_ip_tcp[5000-5010", rpc_s_invalid_rpc_protseq},
      {"ncacn_ip_tcp[5000-5010,6000]", rpc_s_invalid_rpc_protseq},
      {"ncacn_ip_tcp[x-5010]", rpc_s_invalid_endpoint_format},
      // The first entry stands, the fault after it is reported.
      {"ncadg_ip_udp[7000-7100]x", rpc_s_invalid_rpc_protseq},
      {"ncacn_ip_tcp[5000-5010]:ncadg_ip_udp[1-2]", rpc_s_port_restriction_set},
  };
  for (const auto &c : cases) {
    unsigned32 status;
    rpc__init_restricted_ports(c.text, &status);
    EXPECT_EQ(status, c.status) << c.text;
  }
  const rpc_port_restriction_list_p_t udp = rpc_g_protseq_id[RPC_C_PROTSEQ_ID_NCADG_IP_UDP].port_restriction;
  ASSERT_NE(udp, nullptr);
  EXPECT_EQ(udp->range_elements[0].low, 7000u);
  EXPECT_EQ(udp->range_elements[0].high, 7100u);
  const rpc_port_restriction_list_p_t tcp = rpc_g_protseq_id[RPC_C_PROTSEQ_ID_NCACN_IP_TCP].port_restriction;
  ASSERT_NE(tcp, nullptr);
  EXPECT_EQ(tcp->n_tries, 11u);
  // A start-up with a malformed value goes on.
  EXPECT_EXIT(
      {
        setenv("RPC_RESTRICTED_PORTS", "ncacn_ip_tcp5000-5010", 1);
        rpc__init();
        _exit(rpc__is_initialized() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(Startup, IpxSupportInTheRegistryCannotSwitchOnAMissingFamily) {
  std::string folder = TestFolder("cominit");
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  ASSERT_EQ(rpc__config_write_string("IPXSupport", "True"), 0);
  ASSERT_EQ(rpc__config_write_string("NetBIOSSupport", "True"), 0);
  fakeprot::install();
  rpc__init();
  unsigned32 status;
  rpc__network_protseq_id_from_name(reinterpret_cast<const unsigned char *>("ncadg_ipx"), &status);
  EXPECT_EQ(status, rpc_s_protseq_not_supported);
  rpc__network_protseq_id_from_name(reinterpret_cast<const unsigned char *>("ncadg_netbios"), &status);
  EXPECT_EQ(status, rpc_s_protseq_not_supported);
  EXPECT_EQ(usable_protseqs(), "ncacn_ip_tcp ncadg_ip_udp");
}

TEST_F(Startup, AFailingProtocolInitEndsTheProcessNamingItsStep) {
  EXPECT_DEATH(
      {
        fakeprot::install();
        fakeprot::init_failure = 0x16c9a012;
        rpc__init();
      },
      "\\(rpc__init\\) prot_init failed; status = 0x16c9a012(.|\n)*FATAL ERROR \"\\(rpc__init\\)\" at cominit");
}

TEST_F(Startup, ModulesAreNeverLoadedAndTheSystemFamilyIsAskedOnce) {
  unsigned32 status = 1;
  EXPECT_EQ(rpc__load_module(&status, &status), nullptr);
  EXPECT_EQ(status, rpc_s_ok);
  EXPECT_EXIT(
      {
        plat_setting_set("OS", "95");
        bool first = rpc__is_win95_family();
        plat_setting_set("OS", "nt");
        _exit(first && rpc__is_win95_family() ? 0 : 1);  // cached
      },
      testing::ExitedWithCode(0), "");
  EXPECT_FALSE(rpc__is_win95_family());
}

}  // namespace
