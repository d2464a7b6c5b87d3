// The state-machine engine on a three-state test machine whose actions
// record what they saw and queue events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cn_fixture.h"
#include "rpc/cn/cnsm.h"

// The test program compiles its files in batches, one unit each: this
// file's names stay in a namespace of its own.
namespace cnsm_test {
namespace {

namespace {

constexpr unsigned8 N = RPC_C_SM_NO_PREDICATE;  // no predicate / no action

struct Machine {
  rpc_cn_sm_ctlblk_t sm;
  unsigned8 pred = 0;
  std::vector<std::string> log;
};

std::string Seen(Machine *m, const char *action, pointer_t param) {
  return std::string(action) + " s" + std::to_string(m->sm.cur_state) + " p" +
         std::to_string(reinterpret_cast<uintptr_t>(param));
}

unsigned8 Pred(pointer_t spc, pointer_t) { return static_cast<Machine *>(spc)->pred; }

void Queue(Machine *m, unsigned8 event, uintptr_t param) {
  rpc_cn_sm_event_t e = {event, reinterpret_cast<pointer_t>(param)};
  rpc__cn_sm_insert_event(&e, &m->sm);
}

unsigned32 Act0(pointer_t spc, pointer_t p) {
  auto *m = static_cast<Machine *>(spc);
  m->log.push_back(Seen(m, "a0", p));
  return 10;
}
unsigned32 Act1(pointer_t spc, pointer_t p) {
  auto *m = static_cast<Machine *>(spc);
  m->log.push_back(Seen(m, "a1", p));
  return 11;
}
unsigned32 QueueOne(pointer_t spc, pointer_t p) {
  auto *m = static_cast<Machine *>(spc);
  m->log.push_back(Seen(m, "q1", p));
  Queue(m, 3, 77);
  return 12;
}
unsigned32 QueueTwo(pointer_t spc, pointer_t p) {
  auto *m = static_cast<Machine *>(spc);
  m->log.push_back(Seen(m, "q2", p));
  Queue(m, 3, 5);
  Queue(m, 3, 6);
  return 13;
}
// Returns its parameter as the status: 5 stands for a failure.
unsigned32 Echo(pointer_t spc, pointer_t p) {
  auto *m = static_cast<Machine *>(spc);
  m->log.push_back(Seen(m, "echo", p));
  return static_cast<unsigned32>(reinterpret_cast<uintptr_t>(p));
}
unsigned32 QueueThree(pointer_t spc, pointer_t) {
  auto *m = static_cast<Machine *>(spc);
  Queue(m, 3, 1);
  Queue(m, 3, 2);
  Queue(m, 3, 3);
  return 0;
}
unsigned32 QueueQuiet(pointer_t spc, pointer_t) {
  Queue(static_cast<Machine *>(spc), 1, 0);
  return 16;
}

const rpc_cn_sm_action_fn_t kActions[] = {Act0, Act1, QueueOne, QueueTwo, Echo, QueueThree, QueueQuiet};
const rpc_cn_sm_predicate_fn_t kPredicates[] = {Pred};

// Rows: events 0 to 3.
const rpc_cn_sm_state_entry_t kState0[] = {
    {0, 1, 0, 2, 1, 0, N},  // by the predicate: to 1 with a0, to 2 with a1, to 0 without action
    {N, 2, N, 0, 0, 0, 0},  // no predicate, no action; the other slots are never selected
    {N, 1, 2, 1, 2, 1, 2},  // queues one event
    {N, 1, 3, 1, 3, 1, 3},  // queues two events
};
const rpc_cn_sm_state_entry_t kState1[] = {
    {N, 1, 5, 1, 5, 1, 5},  // queues three events
    {N, 0, N, 0, N, 0, N},
    {N, 1, N, 1, N, 1, N},
    {N, 1, 4, 1, 4, 1, 4},  // echoes its parameter
};
const rpc_cn_sm_state_entry_t kState2[] = {
    {N, 2, N, 2, N, 2, N},
    {N, 2, N, 2, N, 2, N},
    {N, 1, 6, 1, 6, 1, 6},  // queues an event whose entry has no action
    {N, 0, 0, 0, 0, 0, 0},
};
const rpc_cn_sm_state_entry_t *const kTable[] = {kState0, kState1, kState2};

class CnSm : public cntest::CnTest {
 protected:
  Machine m;
  void SetUp() override {
    cntest::CnTest::SetUp();
    m.sm.cur_event = 0xee;
    m.sm.action_status = 0xdead;
    rpc__cn_sm_init(kTable, kPredicates, kActions, &m.sm);
  }
  unsigned32 Run(unsigned8 event, uintptr_t param) {
    return rpc__cn_sm_evaluate(event, reinterpret_cast<pointer_t>(param), &m, &m.sm);
  }
};

TEST_F(CnSm, InitSetsStateZeroAndAnEmptyListAndKeepsTheLastEvent) {
  EXPECT_EQ(m.sm.cur_state, 0);
  EXPECT_EQ(m.sm.event_list_state, RPC_C_CN_SM_EVENT_LIST_EMPTY);
  EXPECT_EQ(m.sm.event_list_hindex, 0);
  EXPECT_EQ(m.sm.event_list_tindex, 0);
  EXPECT_EQ(m.sm.cur_event, 0xee);
  EXPECT_EQ(m.sm.action_status, 0xdeadu);
  EXPECT_EQ(sizeof(rpc_cn_sm_state_entry_t), 7u);
}

TEST_F(CnSm, PredicateResultChoosesThePairAndTheStateChangesAfterTheAction) {
  struct Case {
    unsigned8 pred;
    unsigned32 status;
    unsigned8 state;
    std::vector<std::string> log;
  } cases[] = {
      {0, 10, 1, {"a0 s0 p9"}},
      {1, 11, 2, {"a1 s0 p9"}},
      {2, 0, 0, {}},
  };
  for (const Case &c : cases) {
    m.log.clear();
    m.sm.cur_state = 0;
    m.pred = c.pred;
    EXPECT_EQ(Run(0, 9), c.status) << int(c.pred);
    EXPECT_EQ(m.sm.cur_state, c.state) << int(c.pred);
    EXPECT_EQ(m.log, c.log) << int(c.pred);
  }
  EXPECT_EQ(m.sm.cur_event, 0);
}

TEST_F(CnSm, NoPredicateTakesResultZeroAndNoActionLeavesTheStatus) {
  EXPECT_EQ(Run(1, 0), 0u);
  EXPECT_EQ(m.sm.cur_state, 2);
  EXPECT_TRUE(m.log.empty());
  // An action's status stays when the queued event's entry has none.
  EXPECT_EQ(Run(2, 0), 16u);
  EXPECT_EQ(m.sm.cur_state, 0);
}

TEST_F(CnSm, QueuedEventRunsAgainstTheNextStateWithItsOwnParameter) {
  EXPECT_EQ(Run(2, 1), 77u);
  EXPECT_EQ(m.log, (std::vector<std::string>{"q1 s0 p1", "echo s1 p77"}));
  EXPECT_EQ(m.sm.cur_state, 1);
  EXPECT_EQ(m.sm.cur_event, 3);
  EXPECT_EQ(m.sm.event_list_state, RPC_C_CN_SM_EVENT_LIST_EMPTY);
}

TEST_F(CnSm, TwoQueuedEventsRunInOrderAndTheLastStatusIsReturned) {
  EXPECT_EQ(Run(3, 0), 6u);  // 5 (a failure) came before
  EXPECT_EQ(m.log, (std::vector<std::string>{"q2 s0 p0", "echo s1 p5", "echo s1 p6"}));
  // The list is reusable from any position.
  m.sm.cur_state = 0;
  m.log.clear();
  EXPECT_EQ(Run(2, 0), 77u);
  EXPECT_EQ(m.log, (std::vector<std::string>{"q1 s0 p0", "echo s1 p77"}));
}

TEST_F(CnSm, AThirdPendingEventIsFatal) {
  m.sm.cur_state = 1;
  EXPECT_DEATH(Run(0, 0), "event list full");
}

}  // namespace

}  // namespace
}  // namespace cnsm_test
