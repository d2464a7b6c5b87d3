// Association groups: local ids, the table and its growth, the lookups, both
// group machines, the reclaim of idle associations with its timers, and
// the liveness references of the monitor and maintain calls.
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <thread>

#include "cn_fixture.h"
#include "rpc/cn/cngrp.h"
#include "rpc/cn/cnnet.h"
#include "rpc/cn/cnsts.h"
#include "rpc/comnaf.h"
#include "rpc/comprot.h"
#include "rpc/rpcdbg.h"
#include "tests/rpc/failing_new.h"

namespace {

using cntest::CnTest;

// The fake clock's low 16 bits seed the id sequence: the table's first ten
// slots take 0xfff9 .. 0xffff, then 1, 2, 3.
constexpr unsigned32 kSeedTime = 0x1234fff8u;

class CnGrp : public CnTest {
 protected:
  // The table's slots and their id sequence are made at the runtime's
  // first start, seeded from the clock of that start.
  bool started_before = false;

  void SetUp() override {
    started_before = rpc__is_initialized();
    dce_time_use_fake(kSeedTime, 0);
    CnTest::SetUp();
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
  }
  // The groups a test made hold its association records, which die with
  // the fixture: they are released here, or a later test in the same
  // process (and the reclaim timers) would walk freed associations.
  void TearDown() override {
    rpc_cn_assoc_grp_tbl_t &tbl = rpc_g_cn_assoc_grp_tbl;
    for (unsigned32 i = 0; i < tbl.grp_count; i++)
      if (tbl.assoc_grp_vector[i]->flags != 0) rpc__cn_assoc_grp_dealloc(tbl.assoc_grp_vector[i]->local_id);
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  }

  // An association record the group machines and the reclaim can work on
  // without a connection: one reference held by the test, so the reclaim's
  // own reference never frees it.
  rpc_cn_assoc_p_t Assoc(unsigned16 side = RPC_C_CN_ASSOC_CLIENT) {
    rpc_cn_assoc_t &a = assocs.emplace_back();
    memset(&a, 0, sizeof a);
    a.flags = side;
    a.ref_count = 1;
    if (side == RPC_C_CN_ASSOC_CLIENT)
      rpc__cn_sm_init(rpc_g_cn_client_assoc_sm, rpc_g_cn_client_assoc_pred_tbl, rpc_g_cn_client_assoc_act_tbl,
                      &a.state);
    else
      rpc__cn_sm_init(rpc_g_cn_server_assoc_sm, rpc_g_cn_server_assoc_pred_tbl, rpc_g_cn_server_assoc_act_tbl,
                      &a.state);
    return &a;
  }

  rpc_cn_local_id_t Alloc(unsigned32 type, rpc_addr_p_t addr = nullptr, unsigned32 rem_id = 0) {
    unsigned32 st = 1;
    rpc_cn_local_id_t id = rpc__cn_assoc_grp_alloc(addr, type, rem_id, &st);
    EXPECT_EQ(st, rpc_s_ok);
    return id;
  }

  // A group with associations joined to it, as the association machines
  // do once a bind has been answered.
  rpc_cn_local_id_t Join(rpc_cn_local_id_t id, rpc_cn_assoc_p_t assoc) {
    assoc->grp_id = id;
    rpc__cn_assoc_grp_add_assoc(id, assoc);
    return id;
  }

  static rpc_cn_assoc_grp_p_t G(rpc_cn_local_id_t id) { return rpc__cn_assoc_grp_from_id(id); }

  static bool Found(rpc_cn_local_id_t id, unsigned32 type) {
    unsigned32 st = 0;
    rpc_cn_local_id_t got = rpc__cn_assoc_grp_lkup_by_id(id, type, &st);
    EXPECT_EQ(st, got.all ? rpc_s_ok : rpc_s_assoc_grp_not_found);
    return got.all != 0 && got.all == id.all;
  }

  std::deque<rpc_cn_assoc_t> assocs;
};

rpc_addr_p_t Loopback(const char *port) {
  unsigned32 st;
  rpc_addr_p_t addr = nullptr;
  rpc__naf_addr_alloc(RPC_C_PROTSEQ_ID_NCACN_IP_TCP, rpc_g_protseq_id[RPC_C_PROTSEQ_ID_NCACN_IP_TCP].naf_id,
                      reinterpret_cast<const unsigned char *>(port), reinterpret_cast<const unsigned char *>("127.0.0.1"),
                      nullptr, &addr, &st);
  EXPECT_EQ(st, rpc_s_ok);
  return addr;
}

// ---- Ids and the table ----

TEST_F(CnGrp, IdsJoinTheIndexAndASequenceThatWrapsPastZeroToOne) {
  if (started_before) GTEST_SKIP() << kStartedBefore;
  const rpc_cn_assoc_grp_tbl_t &tbl = rpc_g_cn_assoc_grp_tbl;
  ASSERT_EQ(tbl.grp_count, 10);
  EXPECT_EQ(tbl.grp_active_count, 0);
  EXPECT_EQ(rpc_g_cn_stats.assoc_grps.load(), 10u);
  const unsigned32 want[10] = {0x0000fff9, 0x0001fffa, 0x0002fffb, 0x0003fffc, 0x0004fffd,
                               0x0005fffe, 0x0006ffff, 0x00070001, 0x00080002, 0x00090003};
  for (unsigned i = 0; i < 10; i++) EXPECT_EQ(tbl.assoc_grp_vector[i]->local_id.all, want[i]) << i;
  EXPECT_EQ(tbl.assoc_grp_vector[0]->max_assocs, 0xffff);

  // The first group takes slot 0; releasing it gives the slot the next
  // number and the old id is no longer found.
  rpc_cn_local_id_t id = Alloc(RPC_C_CN_ASSOC_GRP_CLIENT);
  EXPECT_EQ(id.all, 0x0000fff9u);
  EXPECT_EQ(tbl.grp_active_count, 1);
  rpc_cn_assoc_p_t a = Assoc();
  Join(id, a);
  EXPECT_TRUE(Found(id, RPC_C_CN_ASSOC_GRP_CLIENT));
  rpc__cn_assoc_grp_rem_assoc(id, a);
  EXPECT_FALSE(Found(id, RPC_C_CN_ASSOC_GRP_CLIENT));
  EXPECT_EQ(tbl.assoc_grp_vector[0]->local_id.all, 0x00000004u);
  EXPECT_EQ(tbl.grp_active_count, 0);
  EXPECT_EQ(a->grp_id.all, 0u);
}

TEST_F(CnGrp, TheEleventhGroupGrowsTheTableAndEarlierGroupsKeepTheirAssociations) {
  if (started_before) GTEST_SKIP() << kStartedBefore;
  std::vector<rpc_cn_local_id_t> ids;
  std::vector<rpc_cn_assoc_p_t> members;
  for (int i = 0; i < 11; i++) {
    ids.push_back(Alloc(RPC_C_CN_ASSOC_GRP_CLIENT));
    members.push_back(Assoc());
    Join(ids.back(), members.back());
  }
  EXPECT_EQ(rpc_g_cn_assoc_grp_tbl.grp_count, 20);
  EXPECT_EQ(rpc_g_cn_stats.assoc_grps.load(), 20u);
  EXPECT_EQ(RPC_CN_LOCAL_ID_INDEX(ids[10]), 10u);
  for (int i = 0; i < 11; i++) EXPECT_TRUE(Found(ids[i], RPC_C_CN_ASSOC_GRP_CLIENT)) << i;

  // A second member of the first group, then both leave: the list unlinks
  // through the head the first member's back link names.
  rpc_cn_assoc_p_t second = Assoc();
  Join(ids[0], second);
  rpc_cn_assoc_grp_p_t g0 = G(ids[0]);
  EXPECT_EQ(g0->assocs.first, second);
  EXPECT_EQ(g0->assocs.last, members[0]);
  rpc__cn_assoc_grp_rem_assoc(ids[0], members[0]);
  EXPECT_EQ(g0->assoc_count, 1);
  EXPECT_EQ(g0->assocs.first, second);
  EXPECT_EQ(g0->assocs.last, second);
  rpc__cn_assoc_grp_rem_assoc(ids[0], second);
  EXPECT_FALSE(Found(ids[0], RPC_C_CN_ASSOC_GRP_CLIENT));
  EXPECT_EQ(g0->assocs.first, nullptr);

  // The freed slot is the first one taken again.
  rpc_cn_local_id_t again = Alloc(RPC_C_CN_ASSOC_GRP_SERVER);
  EXPECT_EQ(RPC_CN_LOCAL_ID_INDEX(again), 0u);
  EXPECT_NE(again.all, ids[0].all);
}

TEST_F(CnGrp, LookupsFindOnlyActiveGroupsOfTheirTypeAndAddress) {
  rpc_addr_p_t here = Loopback("135");
  rpc_addr_p_t there = Loopback("136");
  rpc_cn_local_id_t open = Alloc(RPC_C_CN_ASSOC_GRP_CLIENT, here, 0);  // no association yet: OPEN
  rpc_cn_local_id_t client = Join(Alloc(RPC_C_CN_ASSOC_GRP_CLIENT, here, 0x00050009), Assoc());
  rpc_cn_local_id_t server = Join(Alloc(RPC_C_CN_ASSOC_GRP_SERVER), Assoc(RPC_C_CN_ASSOC_SERVER));
  EXPECT_NE(G(client)->address, here);  // a copy of its own

  unsigned32 st = 1;
  EXPECT_EQ(rpc__cn_assoc_grp_lkup_by_addr(here, RPC_C_CN_ASSOC_GRP_CLIENT, &st).all, client.all);
  EXPECT_EQ(st, rpc_s_ok);
  struct Miss {
    const char *what;
    std::function<rpc_cn_local_id_t(unsigned32 *)> lookup;
  } misses[] = {
      {"other address", [&](unsigned32 *s) { return rpc__cn_assoc_grp_lkup_by_addr(there, 1, s); }},
      {"null address", [&](unsigned32 *s) { return rpc__cn_assoc_grp_lkup_by_addr(nullptr, 1, s); }},
      {"server type by address", [&](unsigned32 *s) { return rpc__cn_assoc_grp_lkup_by_addr(here, 2, s); }},
      {"remote id, other address",
       [&](unsigned32 *s) { return rpc__cn_assoc_grp_lkup_by_remid(0x00050009, 1, there, s); }},
      {"other remote id", [&](unsigned32 *s) { return rpc__cn_assoc_grp_lkup_by_remid(0x00050008, 1, here, s); }},
      {"open group by id", [&](unsigned32 *s) { return rpc__cn_assoc_grp_lkup_by_id(open, 1, s); }},
      {"server id as client", [&](unsigned32 *s) { return rpc__cn_assoc_grp_lkup_by_id(server, 1, s); }},
      {"id 0", [&](unsigned32 *s) { return rpc__cn_assoc_grp_lkup_by_id(rpc_cn_local_id_t{0}, 2, s); }},
      {"index out of the table",
       [&](unsigned32 *s) { return rpc__cn_assoc_grp_lkup_by_id(rpc_cn_local_id_t{0x000a0001}, 2, s); }},
      {"stale sequence",
       [&](unsigned32 *s) { return rpc__cn_assoc_grp_lkup_by_id(rpc_cn_local_id_t{server.all + 1}, 2, s); }},
  };
  for (const Miss &m : misses) {
    st = 0;
    EXPECT_EQ(m.lookup(&st).all, 0u) << m.what;
    EXPECT_EQ(st, rpc_s_assoc_grp_not_found) << m.what;
  }
  EXPECT_EQ(rpc__cn_assoc_grp_lkup_by_remid(0x00050009, 1, here, &st).all, client.all);
  EXPECT_EQ(st, rpc_s_ok);
  EXPECT_EQ(rpc__cn_assoc_grp_lkup_by_id(server, 2, &st).all, server.all);
  EXPECT_EQ(st, rpc_s_ok);
  rpc__naf_addr_free(&here, &st);
  rpc__naf_addr_free(&there, &st);
}

// Each failure of debug switch 25 fires at its own level only.
TEST_F(CnGrp, DebugSwitch25FailsAllocationAtLevel3AndLookupAtLevel2Only) {
  rpc_cn_local_id_t id = Join(Alloc(RPC_C_CN_ASSOC_GRP_SERVER), Assoc(RPC_C_CN_ASSOC_SERVER));
  for (int level = 1; level <= 9; level++) {
    unsigned32 st;
    rpc__dbg_set_switches(("25." + std::to_string(level)).c_str(), &st);
    ASSERT_EQ(st, rpc_s_ok);
    st = 0;
    rpc_cn_local_id_t got = rpc__cn_assoc_grp_alloc(nullptr, RPC_C_CN_ASSOC_GRP_CLIENT, 0, &st);
    if (level == 3) {
      EXPECT_EQ(got.all, 0u);
      EXPECT_EQ(st, 0xdeadbeefu);
    } else {
      EXPECT_NE(got.all, 0u) << level;
      EXPECT_EQ(st, rpc_s_ok) << level;
    }
    EXPECT_EQ(Found(id, RPC_C_CN_ASSOC_GRP_SERVER), level != 2) << level;
    rpc__dbg_clear_switches();
  }
}

// ---- Machines ----

struct Cell {
  unsigned8 pred, ns0, a0, ns1, a1, ns2, a2;
};

void ExpectTable(const rpc_cn_sm_state_entry_t *const *tbl, const std::vector<std::vector<Cell>> &want) {
  for (size_t s = 0; s < want.size(); s++)
    for (size_t e = 0; e < want[s].size(); e++) {
      const rpc_cn_sm_state_entry_t &got = tbl[s][e];
      const Cell &w = want[s][e];
      EXPECT_EQ(memcmp(&got, &w, 7), 0) << "state " << s << " event " << e;
    }
}

TEST_F(CnGrp, BothMachinesTablesHoldEveryCell) {
  constexpr unsigned8 N = 255;
  // Server: actions 0 create, 1 incr, 2 decr, 3 rundown, 4 error;
  // predicates 0 refs, 1 assoc count.
  const Cell se = {N, N, 4, N, 4, N, 4};
  ExpectTable(rpc_g_cn_server_grp_sm, {
                                          {{N, 1, 0, N, 4, N, 4}, se, se, se},
                                          {se, {N, 2, 1, N, 4, N, 4}, se, se},
                                          {se, {N, 2, 1, N, 4, N, 4}, {1, 2, 2, 0, 2, 3, 2}, se},
                                          {se, se, se, {0, 0, N, 0, 3, N, 4}},
                                      });
  // Client: actions 0 incr, 1 decr, 2 error; predicate 0 assoc count.
  const Cell ce = {N, N, 2, N, 2, N, 2};
  ExpectTable(rpc_g_cn_client_grp_sm, {
                                          {{N, 1, N, N, 2, N, 2}, ce, ce},
                                          {ce, {N, 2, 0, N, 2, N, 2}, ce},
                                          {ce, {N, 2, 0, N, 2, N, 2}, {0, 2, 1, 0, 1, N, 2}},
                                      });
  EXPECT_EQ(rpc_g_cn_server_grp_action_tbl[4], rpc__cn_grp_sm_protocol_error);
  EXPECT_EQ(rpc_g_cn_client_grp_action_tbl[2], rpc__cn_grp_sm_protocol_error);
}

TEST_F(CnGrp, AnIllegalGroupTransitionIsFatal) {
  rpc_cn_local_id_t id = Join(Alloc(RPC_C_CN_ASSOC_GRP_SERVER), Assoc(RPC_C_CN_ASSOC_SERVER));
  rpc_cn_assoc_grp_p_t grp = G(id);
  EXPECT_DEATH(rpc__cn_sm_evaluate(RPC_C_ASSOC_GRP_NEW, nullptr, grp, &grp->state),
               "Illegal state transition detected in CN server association group state machine(.|\n)*"
               "Current state: 2(.|\n)*Current event: 0(.|\n)*FATAL ERROR.*rpc__cn_grp_sm_protocol_error");
}

std::atomic<int> rundowns;
std::atomic<rpc_client_handle_t> rundown_handle;
void CountRundown(rpc_client_handle_t client) {
  rundown_handle = client;
  rundowns++;
}

// Rundowns run on a thread of their own, which takes the global mutex
// (held by these tests) to release the group when the routine returns:
// waits with the mutex released until n have run and their groups gone.
bool RundownsReach(int n) {
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  bool reached = eventually([n] {
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    bool released = true;
    for (unsigned32 i = 0; i < rpc_g_cn_assoc_grp_tbl.grp_count; i++)
      if (rpc_g_cn_assoc_grp_tbl.assoc_grp_vector[i]->flags & RPC_C_CN_ASSOC_GRP_RUNDOWN) released = false;
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return released && rundowns == n;
  });
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  return reached && rundowns == n;
}

// A server call whose association left the group reaches it through its
// binding, which names the client's group.
struct ServerCall {
  rpc_cn_binding_rep_t binding = {};
  rpc_cn_call_rep_t call = {};
  explicit ServerCall(rpc_cn_local_id_t id) {
    binding.grp_id = id;
    call.binding = &binding.common;
  }
};

TEST_F(CnGrp, AServerGroupWithReferencesRunsItsHandlesDownWhenItsLastCallEnds) {
  rundowns = 0;
  rpc_cn_assoc_p_t a = Assoc(RPC_C_CN_ASSOC_SERVER);
  rpc_cn_local_id_t id = Join(Alloc(RPC_C_CN_ASSOC_GRP_SERVER), a);
  auto handle = reinterpret_cast<rpc_client_handle_t>(static_cast<uintptr_t>(id.all));
  unsigned32 st = 1;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);  // the monitor calls take it themselves
  rpc_g_cn_network_epv.network_mon(nullptr, handle, CountRundown, &st);
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  EXPECT_EQ(st, rpc_s_ok);
  EXPECT_EQ(G(id)->ref_count, 1);

  ServerCall sc(id);
  rpc__cn_assoc_push_call(a, &sc.call);
  EXPECT_EQ(G(id)->call_count, 1);
  rpc__cn_assoc_grp_rem_assoc(id, a);
  EXPECT_EQ(G(id)->state.cur_state, RPC_C_SERVER_ASSOC_GRP_CALL_WAIT);
  EXPECT_EQ(rundowns, 0);
  EXPECT_EQ(a->grp_id.all, 0u);
  rpc__cn_assoc_pop_call(a, &sc.call);
  EXPECT_TRUE(RundownsReach(1));
  EXPECT_EQ(rundown_handle, handle);
  EXPECT_FALSE(Found(id, RPC_C_CN_ASSOC_GRP_SERVER));
  EXPECT_EQ(rpc_g_cn_assoc_grp_tbl.grp_active_count, 0);
}

TEST_F(CnGrp, RemovingTheLastAssociationWithoutACallRunsDownAtOnceAndWithoutReferencesNot) {
  for (bool refs : {true, false}) {
    rundowns = 0;
    rpc_cn_assoc_p_t first = Assoc(RPC_C_CN_ASSOC_SERVER);
    rpc_cn_assoc_p_t second = Assoc(RPC_C_CN_ASSOC_SERVER);
    rpc_cn_local_id_t id = Join(Join(Alloc(RPC_C_CN_ASSOC_GRP_SERVER), first), second);
    G(id)->ref_count = refs ? 1 : 0;
    G(id)->rundown = CountRundown;
    rpc__cn_assoc_grp_rem_assoc(id, first);
    EXPECT_TRUE(Found(id, RPC_C_CN_ASSOC_GRP_SERVER));
    EXPECT_EQ(G(id)->assoc_count, 1);
    rpc__cn_assoc_grp_rem_assoc(id, second);
    EXPECT_FALSE(Found(id, RPC_C_CN_ASSOC_GRP_SERVER));
    EXPECT_TRUE(RundownsReach(refs ? 1 : 0));
    EXPECT_EQ(rpc__cn_assoc_grp_from_id(id), nullptr);
  }
}

// An application's rundown may call into the runtime and wait for other
// threads of it (a call's receiver, a call thread ending): it runs without
// the global mutex, while the group's slot stays out of reuse, so its
// handle names no other client until it returns.
std::atomic<bool> rundown_may_end;
std::atomic<unsigned32> rundown_stop_status;
void RundownCallingTheRuntime(rpc_client_handle_t client) {
  // Another thread takes the global mutex while this one waits for it (a
  // bounded wait: run under the mutex, the rundown would wait for ever).
  auto done = std::make_shared<std::atomic<bool>>(false);
  auto status = std::make_shared<std::atomic<unsigned32>>(1);
  std::thread other([client, done, status] {
    unsigned32 st = 1;
    rpc_g_cn_network_epv.network_stop_mon(nullptr, client, &st);
    *status = st;
    *done = true;
  });
  for (int i = 0; i < 1000 && !*done; i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (*done)
    other.join();
  else
    other.detach();
  rundown_stop_status = status->load();
  rundown_handle = client;
  rundowns++;
  for (int i = 0; i < 5000 && !rundown_may_end; i++) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

TEST_F(CnGrp, ARundownRunsWithoutTheGlobalMutexAndItsSlotWaitsForIt) {
  rundowns = 0;
  rundown_may_end = false;
  rpc_cn_assoc_p_t a = Assoc(RPC_C_CN_ASSOC_SERVER);
  rpc_cn_local_id_t id = Join(Alloc(RPC_C_CN_ASSOC_GRP_SERVER), a);
  G(id)->ref_count = 1;
  G(id)->rundown = RundownCallingTheRuntime;
  rpc_cn_assoc_grp_p_t running = G(id);
  rpc__cn_assoc_grp_rem_assoc(id, a);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  ASSERT_TRUE(eventually([] { return rundowns == 1; }));
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  EXPECT_EQ(rundown_handle, reinterpret_cast<rpc_client_handle_t>(static_cast<uintptr_t>(id.all)));
  // The closed group is no longer found by its handle.
  EXPECT_EQ(rundown_stop_status, rpc_s_assoc_grp_not_found);
  // New groups take other slots while the rundown still runs.
  for (int i = 0; i < 3; i++) {
    rpc_cn_local_id_t other = Join(Alloc(RPC_C_CN_ASSOC_GRP_SERVER), Assoc(RPC_C_CN_ASSOC_SERVER));
    EXPECT_NE(G(other), running);
  }
  EXPECT_EQ(running->local_id.all, id.all);
  rundown_may_end = true;
  EXPECT_TRUE(RundownsReach(1));
  EXPECT_NE(running->local_id.all, id.all);
  EXPECT_EQ(running->flags, 0);
}

// ---- Liveness references ----

TEST_F(CnGrp, MonitorAndMaintainCountReferencesNeverBelowZero) {
  rpc_cn_local_id_t client = Join(Alloc(RPC_C_CN_ASSOC_GRP_CLIENT), Assoc());
  rpc_cn_local_id_t server = Join(Alloc(RPC_C_CN_ASSOC_GRP_SERVER), Assoc(RPC_C_CN_ASSOC_SERVER));
  rpc_cn_binding_rep_t binding = {};
  binding.grp_id = client;
  auto handle = reinterpret_cast<rpc_client_handle_t>(static_cast<uintptr_t>(server.all));
  rpc_protocol_network_vector_t &epv = rpc_g_cn_network_epv;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  unsigned32 st = 1;
  epv.network_maint(&binding.common, &st);
  EXPECT_EQ(st, rpc_s_ok);
  epv.network_maint(&binding.common, &st);
  epv.network_stop_maint(&binding.common, &st);
  epv.network_stop_maint(&binding.common, &st);
  epv.network_stop_maint(&binding.common, &st);
  EXPECT_EQ(st, rpc_s_ok);
  epv.network_stop_mon(nullptr, handle, &st);
  EXPECT_EQ(st, rpc_s_ok);
  // Each side's calls find only a group of their own side.
  epv.network_mon(nullptr, reinterpret_cast<rpc_client_handle_t>(static_cast<uintptr_t>(client.all)), CountRundown,
                  &st);
  EXPECT_EQ(st, rpc_s_assoc_grp_not_found);
  binding.grp_id = server;
  epv.network_maint(&binding.common, &st);
  EXPECT_EQ(st, rpc_s_assoc_grp_not_found);
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  EXPECT_EQ(G(client)->ref_count, 0);
  EXPECT_EQ(G(server)->ref_count, 0);
  EXPECT_EQ(G(server)->rundown, nullptr);
}

// ---- Reclaim ----

// An idle server association is marked on one pass and acted on the next:
// asked to shut down on passes 2, 4 and 6, aborted on pass 8.
TEST_F(CnGrp, AnIdleAssociationIsAskedToShutDownThreeTimesThenAborted) {
  rpc_cn_assoc_p_t a = Assoc(RPC_C_CN_ASSOC_SERVER);
  Join(Alloc(RPC_C_CN_ASSOC_GRP_SERVER), a);
  unsigned32 aborted = rpc_g_cn_stats.aborted_assocs.load();
  const unsigned16 attempts_after[8] = {0, 1, 1, 2, 2, 3, 3, 3};
  for (int pass = 1; pass <= 8; pass++) {
    rpc__cn_assoc_reclaim(rpc_cn_local_id_t{0}, RPC_C_CN_ASSOC_GRP_SERVER, FALSE);
    EXPECT_EQ(a->shutdown_attempts, attempts_after[pass - 1]) << pass;
    EXPECT_EQ((a->flags & RPC_C_CN_ASSOC_SCANNED) != 0, pass % 2 == 1) << pass;
    EXPECT_EQ(rpc_g_cn_stats.aborted_assocs.load() - aborted, pass == 8 ? 1u : 0u) << pass;
    EXPECT_EQ(a->ref_count, 1) << pass;
  }
}

TEST_F(CnGrp, ReclaimSkipsBusyGuardedAndOtherGroupsAndStopsAfterOneUnlessAll) {
  auto marked = [](rpc_cn_assoc_p_t a) { return (a->flags & RPC_C_CN_ASSOC_SCANNED) != 0; };
  rpc_cn_assoc_p_t busy = Assoc();
  busy->active_calls = 1;
  rpc_cn_assoc_p_t guarded = Assoc();
  rpc_cn_local_id_t g1 = Join(Alloc(RPC_C_CN_ASSOC_GRP_CLIENT), busy);
  rpc_cn_local_id_t g2 = Join(Alloc(RPC_C_CN_ASSOC_GRP_CLIENT), guarded);
  G(g2)->ref_count = 1;  // a client's only association with context handles stays
  rpc_cn_assoc_p_t x = Assoc(), y = Assoc();
  rpc_cn_local_id_t g3 = Join(Join(Alloc(RPC_C_CN_ASSOC_GRP_CLIENT), x), y);
  G(g3)->ref_count = 1;  // two associations: one may go
  rpc_cn_assoc_p_t skipped = Assoc();
  rpc_cn_local_id_t g4 = Join(Alloc(RPC_C_CN_ASSOC_GRP_CLIENT), skipped);
  rpc_cn_assoc_p_t server = Assoc(RPC_C_CN_ASSOC_SERVER);
  Join(Alloc(RPC_C_CN_ASSOC_GRP_SERVER), server);

  rpc__cn_assoc_reclaim(g4, RPC_C_CN_ASSOC_GRP_CLIENT, FALSE);
  EXPECT_FALSE(marked(busy));
  EXPECT_FALSE(marked(guarded));
  EXPECT_TRUE(marked(x));
  EXPECT_TRUE(marked(y));
  EXPECT_FALSE(marked(skipped));
  EXPECT_FALSE(marked(server));
  (void)g1;

  // Marking acts on nothing, so the pass went through every group; now
  // the first one acted on (y, at the list's front) ends a pass without
  // all, while all acts on x too.
  rpc__cn_assoc_reclaim(g4, RPC_C_CN_ASSOC_GRP_CLIENT, FALSE);
  EXPECT_EQ(y->shutdown_attempts, 1);
  EXPECT_EQ(x->shutdown_attempts, 0);
  rpc__cn_assoc_reclaim(g4, RPC_C_CN_ASSOC_GRP_CLIENT, TRUE);
  EXPECT_EQ(x->shutdown_attempts, 1);
  EXPECT_TRUE(marked(y));  // marked again: it stayed idle
}

// ---- Timers ----

class CnGrpTimers : public CnTest, public ::testing::WithParamInterface<std::pair<const char *, rpc_clock_t>> {
 protected:
  // The factor is read at the runtime's first start.
  SavedEnvironment saved{"TIMEOUT_FACTOR"};

  void SetUp() override {
    if (rpc__is_initialized()) GTEST_SKIP() << kStartedBefore;
    if (GetParam().first)
      setenv("TIMEOUT_FACTOR", GetParam().first, 1);
    else
      unsetenv("TIMEOUT_FACTOR");
    dce_time_use_fake(kSeedTime, 0);
    CnTest::SetUp();
  }
};

// Client groups every 300 ticks, server groups every 10, times the factor
// / 100 from a factor of 100 up.
TEST_P(CnGrpTimers, ReclaimPeriodsFollowTheTimeoutFactor) {
  rpc_clock_t scale = GetParam().second;
  EXPECT_EQ(rpc_g_cn_assoc_grp_tbl.grp_client_timer.period, 300 * scale);
  EXPECT_EQ(rpc_g_cn_assoc_grp_tbl.grp_server_timer.period, 10 * scale);
}
INSTANTIATE_TEST_SUITE_P(Factors, CnGrpTimers,
                         ::testing::Values(std::pair<const char *, rpc_clock_t>{nullptr, 10},
                                           std::pair<const char *, rpc_clock_t>{"99", 1},
                                           std::pair<const char *, rpc_clock_t>{"100", 1},
                                           std::pair<const char *, rpc_clock_t>{"250", 2}));

class CnGrpTimer : public CnTest {
 protected:
  SavedEnvironment saved{"TIMEOUT_FACTOR"};

  void SetUp() override {
    // The runtime's timer thread waits on the fake clock only when the
    // runtime's first start is this test's.
    if (rpc__is_initialized()) GTEST_SKIP() << kTimerWaitsToo;
    setenv("TIMEOUT_FACTOR", "100", 1);
    dce_time_use_fake(kSeedTime, 0);
    CnTest::SetUp();
  }
};

TEST_F(CnGrpTimer, TheServerTimerMarksAnIdleAssociationEverySecond) {
  rpc_cn_assoc_t a;
  memset(&a, 0, sizeof a);
  a.flags = RPC_C_CN_ASSOC_SERVER;
  a.ref_count = 1;
  rpc__cn_sm_init(rpc_g_cn_server_assoc_sm, rpc_g_cn_server_assoc_pred_tbl, rpc_g_cn_server_assoc_act_tbl, &a.state);
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  unsigned32 st;
  a.grp_id = rpc__cn_assoc_grp_alloc(nullptr, RPC_C_CN_ASSOC_GRP_SERVER, 0, &st);
  rpc__cn_assoc_grp_add_assoc(a.grp_id, &a);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  auto read = [&](auto f) {
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    auto v = f();
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return v;
  };
  dce_time_fake_advance(1000);
  EXPECT_TRUE(eventually([&] { return read([&] { return (a.flags & RPC_C_CN_ASSOC_SCANNED) != 0; }); }));
  dce_time_fake_advance(1000);
  EXPECT_TRUE(eventually([&] { return read([&] { return a.shutdown_attempts == 1; }); }));
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc__cn_assoc_grp_rem_assoc(a.grp_id, &a);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
}

// The protocol's start with no memory to be had while its lists and group
// table are made (the reclaim timers armed there among them), the rest as
// usual.
void StartWithoutMemoryForTheTables(rpc_protocol_call_vector_p_t *call_epv, rpc_protocol_mgmt_vector_p_t *mgmt,
                                    rpc_protocol_binding_vector_p_t *binding,
                                    rpc_protocol_network_vector_p_t *network,
                                    rpc_prot_fork_handler_fn_t *fork_handler, unsigned32 *status) {
  failing_new::fail_from(0);
  rpc__cn_lists_init();
  failing_new::disarm();
  rpc__cn_init(call_epv, mgmt, binding, network, fork_handler, status);
}

class CnGrpTimerWithoutMemory : public CnGrpTimer {
 protected:
  void SetUp() override {
    if (!failing_new::available()) GTEST_SKIP() << "allocations cannot be made to fail in this build";
    if (rpc__is_initialized()) GTEST_SKIP() << kTimerWaitsToo;
    setenv("TIMEOUT_FACTOR", "100", 1);
    dce_time_use_fake(kSeedTime, 0);
    RpcTest::SetUp();
    fakeprot::install();
    rpc_g_protocol_id[RPC_C_PROTOCOL_ID_NCACN].prot_init = StartWithoutMemoryForTheTables;
    rpc__init();
  }
};

// Started without memory for its reclaim timers, the protocol arms each
// with the first group of its type: a group that still finds none is
// refused, and the group made once memory is back has its idle association
// marked within the timer's period (at factor 100, a second for server
// groups, 30 s for client groups).
TEST_F(CnGrpTimerWithoutMemory, TheFirstGroupOfATypeArmsItsReclaimTimerOrIsRefused) {
  const struct {
    const char *name;
    unsigned32 type;
    unsigned16 side;
    int period_seconds;
  } cases[] = {
      {"server groups", RPC_C_CN_ASSOC_GRP_SERVER, RPC_C_CN_ASSOC_SERVER, 1},
      {"client groups", RPC_C_CN_ASSOC_GRP_CLIENT, RPC_C_CN_ASSOC_CLIENT, 30},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    rpc_cn_assoc_t a;
    memset(&a, 0, sizeof a);
    a.flags = c.side;
    a.ref_count = 1;
    if (c.side == RPC_C_CN_ASSOC_CLIENT)
      rpc__cn_sm_init(rpc_g_cn_client_assoc_sm, rpc_g_cn_client_assoc_pred_tbl, rpc_g_cn_client_assoc_act_tbl,
                      &a.state);
    else
      rpc__cn_sm_init(rpc_g_cn_server_assoc_sm, rpc_g_cn_server_assoc_pred_tbl, rpc_g_cn_server_assoc_act_tbl,
                      &a.state);
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    const unsigned16 in_use = rpc_g_cn_assoc_grp_tbl.grp_active_count;
    rpc_cn_local_id_t id{0};
    bool refused = false;
    for (long n = 0; n < 100 && !RPC_CN_LOCAL_ID_VALID(id); n++) {
      SCOPED_TRACE(n);
      unsigned32 st = 1;
      const failing_new::Run run =
          failing_new::run_failing_from(n, [&] { id = rpc__cn_assoc_grp_alloc(nullptr, c.type, 0, &st); });
      EXPECT_FALSE(run.escaped) << "the allocation's failure came out of the group's allocation";
      if (run.escaped) break;
      if (st == rpc_s_ok) continue;
      EXPECT_TRUE(run.failed);
      EXPECT_EQ(st, rpc_s_no_memory);
      EXPECT_FALSE(RPC_CN_LOCAL_ID_VALID(id));
      EXPECT_EQ(rpc_g_cn_assoc_grp_tbl.grp_active_count, in_use) << "a group refused holds a slot";
      refused = true;
    }
    EXPECT_TRUE(refused) << "a group was made with its type's reclaim timer not armed";
    if (!RPC_CN_LOCAL_ID_VALID(id)) {
      RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
      ADD_FAILURE() << "no group was made";
      continue;
    }
    a.grp_id = id;
    rpc__cn_assoc_grp_add_assoc(id, &a);
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    // The fake clock moves a second at a time, the runtime clock with it.
    for (int s = 0; s < c.period_seconds; s++) {
      dce_time_fake_advance(1000);
      rpc__clock_update();
    }
    EXPECT_TRUE(eventually([&] {
      RPC_MUTEX_LOCK(rpc_g_global_mutex);
      const bool marked = (a.flags & RPC_C_CN_ASSOC_SCANNED) != 0 || a.shutdown_attempts != 0;
      RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
      return marked;
    })) << "no reclaim timer runs";
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    rpc__cn_assoc_grp_rem_assoc(a.grp_id, &a);
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  }
}

}  // namespace
