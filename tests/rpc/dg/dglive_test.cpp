// Liveness over loopback under the fake clock: a server manager learns
// its client through inq_client and monitors it; the monitor runs the
// rundown of a silent client once; a client that maintains liveness to
// the server is never run down; convc_indy from another host keeps
// nobody alive.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "rpc/comnet.h"
#include "rpc/dg/dglive.h"
#include "rpc/rpcmutex.h"
#include "tests/rpc/dg/dgloop.h"

// The test program compiles its files in batches, one unit each: this
// file's names stay in a namespace of its own.
namespace dglive_test {
namespace {

namespace {

constexpr unsigned32 kNotInList = 0xFFFFFFFFu;

std::mutex g_lock;
std::vector<rpc_client_handle_t> g_clients;  // what inq_client gave each call
std::vector<unsigned32> g_statuses;          // inq_client, mon, mon again, bad mon, bad stop_mon
std::atomic<int> g_rundowns{0};
std::atomic<rpc_client_handle_t> g_rundown_client{nullptr};

void rundown(rpc_client_handle_t client) {
  g_rundown_client = client;
  g_rundowns++;
}
void other_rundown(rpc_client_handle_t) {
  g_rundowns += 100;
}

// Operation 0: learns the client and monitors it (the second monitoring
// of one client fails and keeps the first routine).
void stub_monitor(rpc_binding_handle_t h, rpc_call_handle_t, rpc_iovector_elt_t *elt, pointer_t,
                  rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *status) {
  if (elt->buff_addr) rpc__iovector_elt_release(elt);
  rpc_binding_rep_p_t b = reinterpret_cast<rpc_binding_rep_p_t>(h);
  rpc_client_handle_t client = nullptr;
  unsigned32 st;
  rpc__binding_inq_client(b, &client, &st);
  std::lock_guard<std::mutex> hold(g_lock);
  g_clients.push_back(client);
  g_statuses.push_back(st);
  rpc__network_mon(b, client, rundown, &st);
  g_statuses.push_back(st);
  rpc__network_mon(b, client, other_rundown, &st);
  g_statuses.push_back(st);
  int not_a_client = 0;
  rpc__network_mon(b, &not_a_client, rundown, &st);
  g_statuses.push_back(st);
  rpc__network_stop_mon(b, &not_a_client, &st);
  g_statuses.push_back(st);
  *status = rpc_s_ok;
}

rpc_v2_server_stub_proc_t g_sepv[1] = {stub_monitor};
void (*g_mepv[1])() = {nullptr};

class DgLive : public DgLoop {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    {
      // What the managers recorded for a test before this one in the process.
      std::lock_guard<std::mutex> hold(g_lock);
      g_clients.clear();
      g_statuses.clear();
      g_rundowns = 0;
      g_rundown_client = nullptr;
    }
    start(true);
    if (IsSkipped()) return;
    ifspec = {};
    ifspec.opcnt = 1;
    ifspec.vers = 1;
    ifspec.id = {0x5eed0001, 0x0002, 0x0003, 0x04, 0x05, {6, 7, 8, 9, 10, 11}};
    serve(&ifspec, reinterpret_cast<pointer_t>(g_sepv), reinterpret_cast<pointer_t>(g_mepv));
    h = bind();
  }
  // Moves on to the second after the monitor's next round.
  void to_next_monitor_pass() {
    unsigned32 passes = rpc__dg_monitor_passes();
    for (int i = 0; i < 70 && rpc__dg_monitor_passes() == passes; i++) {
      advance(1);
      eventually([&] { return rpc__dg_monitor_passes() != passes; }, 20);
    }
    ASSERT_NE(rpc__dg_monitor_passes(), passes);
  }
  rpc_binding_handle_t h = nullptr;
  rpc_if_rep_t ifspec{};
};

TEST_F(DgLive, ASilentClientIsRunDownOnceAtTheFirstMonitorRoundAfter120Seconds) {
  ASSERT_EQ(call(h, &ifspec, 0, 0, {1}, nullptr), rpc_s_ok);
  // A second activity of this address space has the same client record.
  ASSERT_EQ(call(bind(), &ifspec, 0, rpc_c_call_idempotent, {2}, nullptr), rpc_s_ok);
  {
    std::lock_guard<std::mutex> hold(g_lock);
    ASSERT_EQ(g_clients.size(), 2u);
    ASSERT_NE(g_clients[0], nullptr);
    EXPECT_EQ(g_clients[1], g_clients[0]);
    EXPECT_EQ(g_statuses, (std::vector<unsigned32>{rpc_s_ok, rpc_s_ok, kNotInList, kNotInList, kNotInList,
                                                   rpc_s_ok, kNotInList, kNotInList, kNotInList, kNotInList}));
  }
  // convc_indy from another host of this machine names the client but
  // does not speak for it.
  unsigned start = now_second();
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(0x7f000002);
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
  to_next_monitor_pass();  // the round at 60 seconds
  EXPECT_EQ(g_rundowns, 0);
  HdrFields convc;
  convc.ptype = RPC_C_DG_PT_REQUEST;
  convc.flags = RPC_C_DG_PF_MAYBE | RPC_C_DG_PF_IDEMPOTENT;
  convc.if1 = 0x4a967f14, convc.if2 = 0x3000, convc.if3 = 0;
  convc.opnum = 0;
  convc.boot = 0;
  convc.len = 16;
  std::vector<uint8_t> b = convc.bytes();
  const uint8_t tail[8] = {0x0d, 0x00, 0x01, 0x28, 0x82, 0x00, 0x00, 0x00};
  memcpy(&b[32], tail, 8);
  const uint8_t *cas = reinterpret_cast<const uint8_t *>(&rpc_g_dg_my_cas_uuid);
  b.insert(b.end(), cas, cas + 16);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(static_cast<uint16_t>(port));
  advance(30);
  sendto(fd, b.data(), b.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
  to_next_monitor_pass();  // the round at 120 seconds
  EXPECT_TRUE(eventually([] { return g_rundowns >= 1; }));
  EXPECT_GE(now_second() - start, 120u);
  // The delay ends once the clock has passed its deadline, a second or
  // two after it on a loaded machine.
  EXPECT_LE(now_second() - start, 125u);
  EXPECT_EQ(g_rundowns, 1);
  EXPECT_EQ(g_rundown_client, g_clients[0]);
  // Run down once: no longer monitored, and the thread has ended.
  advance(130);
  EXPECT_EQ(g_rundowns, 1);
  close(fd);
}

TEST_F(DgLive, AClientThatMaintainsLivenessIsNeverRunDownUntilItStops) {
  ASSERT_EQ(call(h, &ifspec, 0, 0, {1}, nullptr), rpc_s_ok);
  unsigned32 st;
  // Two bindings to one server share one maintained entry.
  rpc_binding_handle_t h2 = bind();
  ASSERT_EQ(call(h2, &ifspec, 0, rpc_c_call_idempotent, {1}, nullptr), rpc_s_ok);
  rpc__network_maint(reinterpret_cast<rpc_binding_rep_p_t>(h), &st);
  ASSERT_EQ(st, rpc_s_ok);
  rpc__network_maint(reinterpret_cast<rpc_binding_rep_p_t>(h2), &st);
  ASSERT_EQ(st, rpc_s_ok);
  unsigned32 rounds = rpc__dg_maintain_passes();
  for (int i = 0; i < 3; i++) to_next_monitor_pass();
  EXPECT_EQ(g_rundowns, 0);
  EXPECT_GE(rpc__dg_maintain_passes() - rounds, 8u);
  // Stopping one keeps the calls going.
  rpc__network_stop_maint(reinterpret_cast<rpc_binding_rep_p_t>(h), &st);
  EXPECT_EQ(st, rpc_s_ok);
  rpc__network_stop_maint(reinterpret_cast<rpc_binding_rep_p_t>(h), &st);
  EXPECT_EQ(st, kNotInList);
  for (int i = 0; i < 2; i++) to_next_monitor_pass();
  EXPECT_EQ(g_rundowns, 0);
  // Stopping both: the client falls silent and is run down.
  rpc__network_stop_maint(reinterpret_cast<rpc_binding_rep_p_t>(h2), &st);
  EXPECT_EQ(st, rpc_s_ok);
  for (int i = 0; i < 3 && g_rundowns == 0; i++) to_next_monitor_pass();
  EXPECT_TRUE(eventually([] { return g_rundowns == 1; }));
}

}  // namespace

}  // namespace
}  // namespace dglive_test
