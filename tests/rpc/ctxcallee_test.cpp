// The server's context store over a test protocol whose clients are named
// by the server binding (the number in its object UUID's first word) and
// whose watch requests are counted and can be refused: the store's
// operations as tables of steps, the wire conversion's five cases, holds,
// and rundowns racing with calls on other threads.
#include "rpc/ctxcallee.h"

#include <inttypes.h>
#include <string.h>

#include <atomic>
#include <map>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "rpc/combind.h"
#include "rpc/cominit.h"
#include "rpc/ndr/stubexc.h"
#include "tests/rpc/fake_protocols.h"
#include "tests/rpc/ndr/ndr_fixture.h"
#include "tests/rpc/rpc_test.h"

namespace {

constexpr unsigned32 kUnknown = 0x16c9a075u;

// ---- The test protocol ----
struct Watch {
  std::atomic<int> mons{0}, stop_mons{0};
  std::atomic<unsigned32> mon_failure{0};
  std::atomic<rpc_network_rundown_fn_t> rundown{nullptr};
};
Watch watch;

void InqClient(rpc_binding_rep_p_t binding, rpc_client_handle_t *client, unsigned32 *status) {
  *client = reinterpret_cast<rpc_client_handle_t>(static_cast<uintptr_t>(binding->obj.time_low));
  *status = rpc_s_ok;
}
void Mon(rpc_binding_rep_p_t, rpc_client_handle_t, rpc_network_rundown_fn_t rundown, unsigned32 *status) {
  watch.mons++;
  watch.rundown = rundown;
  *status = watch.mon_failure;
}
void StopMon(rpc_binding_rep_p_t, rpc_client_handle_t, unsigned32 *status) {
  watch.stop_mons++;
  *status = rpc_s_ok;
}

rpc_protocol_binding_vector_t binding_vector;
rpc_protocol_network_vector_t network_vector;

// Rundown routines log the user context's number; 13 raises.
std::mutex log_mutex;
std::string rundown_log;
void LogRundown(pointer_t user) {
  uintptr_t n = reinterpret_cast<uintptr_t>(user);
  {
    std::lock_guard<std::mutex> lock(log_mutex);
    if (!rundown_log.empty()) rundown_log += ",";
    rundown_log += std::to_string(n);
  }
  if (n == 13) exc_raise_status(0x12345678u);
}
std::string Log() {
  std::lock_guard<std::mutex> lock(log_mutex);
  return rundown_log;
}

// The clients the tests make contexts for (A and B share a bucket of the
// client table).
constexpr uintptr_t A = 0x1230, B = 0x2230, kLost = 0x5670;

// Each test starts from an empty store and a fresh watch, and leaves the
// store empty and the connection row's own vectors in place for the tests
// after it in the same process.
class CtxStore : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    fakeprot::install();
    rpc__init();
    rpc__stub_init_once();
    own_binding_ = rpc_g_protocol_id[RPC_C_PROTOCOL_ID_NCACN].binding_epv;
    own_network_ = rpc_g_protocol_id[RPC_C_PROTOCOL_ID_NCACN].network_epv;
    binding_vector = *own_binding_;
    binding_vector.binding_inq_client = InqClient;
    rpc_g_protocol_id[RPC_C_PROTOCOL_ID_NCACN].binding_epv = &binding_vector;
    network_vector = *own_network_;
    network_vector.network_mon = Mon;
    network_vector.network_stop_mon = StopMon;
    rpc_g_protocol_id[RPC_C_PROTOCOL_ID_NCACN].network_epv = &network_vector;
    EmptyStore();
    watch.mons = watch.stop_mons = 0;
    watch.mon_failure = 0;
    watch.rundown = nullptr;
    std::lock_guard<std::mutex> lock(log_mutex);
    rundown_log.clear();
  }
  void TearDown() override {
    EmptyStore();
    unsigned32 status;
    for (auto &b : bindings_) rpc__binding_free(&b.second, &status);
    rpc_g_protocol_id[RPC_C_PROTOCOL_ID_NCACN].binding_epv = own_binding_;
    rpc_g_protocol_id[RPC_C_PROTOCOL_ID_NCACN].network_epv = own_network_;
  }

  // Lets go of every hold on the tests' clients and runs them down, so no
  // context or client entry is left (their routines log, as any rundown's).
  static void EmptyStore() {
    for (uintptr_t client : {A, B, kLost}) {
      const auto handle = reinterpret_cast<rpc_client_handle_t>(client);
      for (unsigned32 n = Holds(client); n > 0; n--) rpc__ctx_client_release_handle(nullptr, handle);
      rpc__ctx_rundown_client(handle);
    }
  }

  // The server binding of client n (clients 0x1230 and 0x2230 share a
  // bucket of the client table).
  rpc_binding_handle_t Client(uintptr_t n) {
    rpc_binding_handle_t &b = bindings_[n];
    if (!b) {
      uuid_t object = {};
      object.time_low = static_cast<unsigned32>(n);
      unsigned32 status;
      b = rpc__binding_alloc(TRUE, &object, RPC_C_PROTOCOL_ID_NCACN, nullptr, &status);
    }
    return b;
  }

  // Context k's UUID: 1 to 5 share one bucket of the context table, 9 is
  // elsewhere.
  static uuid_t Id(int k) {
    static std::map<int, uuid_t> made;
    auto it = made.find(k);
    if (it != made.end()) return it->second;
    unsigned32 status;
    uuid_t u = {};
    u.time_hi_and_version = 0x4000;
    u.clock_seq_hi_and_reserved = 0x80;
    unsigned want = k == 9 ? 0x11 : 0x07;
    for (unsigned32 i = 1;; i++) {
      u.time_low = static_cast<unsigned32>(k) << 24 | i;
      if ((uuid_hash(&u, &status) & 0xff) == want) break;
    }
    return made[k] = u;
  }

  static pointer_t User(uintptr_t n) { return reinterpret_cast<pointer_t>(n); }

  // The user context the store gives for a UUID (a raise comes back as
  // the status).
  static unsigned32 Lookup(const uuid_t &u, pointer_t *user) {
    ndr_context_handle wire = {0, u};
    unsigned32 status;
    *user = User(0xdead);
    return ndrtest::raised_by([&] { rpc__ctx_lookup(&wire, user, &status); });
  }

  static bool HasEntry(uintptr_t client) {
    unsigned32 c, h, w;
    return rpc__ctx_inq_client(reinterpret_cast<rpc_client_handle_t>(client), &c, &h, &w) != 0;
  }
  static unsigned32 Holds(uintptr_t client) {
    unsigned32 c, h = 0, w;
    rpc__ctx_inq_client(reinterpret_cast<rpc_client_handle_t>(client), &c, &h, &w);
    return h;
  }

  std::map<uintptr_t, rpc_binding_handle_t> bindings_;
  rpc_protocol_binding_vector_p_t own_binding_ = nullptr;
  rpc_protocol_network_vector_p_t own_network_ = nullptr;
};

// ---- The store's operations as steps ----
// Step ops: 'c' create context k for a client (user context k, logging
// rundown), 'q' the same without a rundown routine, 'd' destroy, 'u' update
// (the user context becomes 100 + k), 'l' look up (expects the user context
// the steps gave it), 'n' look up the nil UUID, 'r' run the client down.
struct Step {
  char op;
  int k;
  uintptr_t client;
  unsigned32 raises;
};

struct StoreCase {
  const char *what;
  std::vector<Step> steps;
  int mons, stop_mons;
  const char *rundowns;  // the log, in calling order
  bool a_entry, b_entry; // the clients that still have an entry
};

TEST_F(CtxStore, OperationsKeepTheTablesAndTheWatchInStep) {
  const StoreCase cases[] = {
      {"a nil UUID gives a null user context with no store behind it", {{'n', 0, 0, 0}}, 0, 0, "", false, false},
      {"an unknown UUID is refused before any context exists", {{'l', 1, 0, kUnknown}}, 0, 0, "", false, false},
      {"an unknown UUID is refused", {{'c', 1, A, 0}, {'l', 2, 0, kUnknown}, {'l', 9, 0, kUnknown}},
       1, 0, "", true, false},
      {"the client stays watched while it has a context",
       {{'c', 1, A, 0}, {'c', 2, A, 0}, {'d', 1, A, 0}, {'l', 2, 0, 0}}, 1, 0, "", true, false},
      {"destroying the last context stops the watch and frees the client",
       {{'c', 1, A, 0}, {'c', 2, A, 0}, {'d', 1, A, 0}, {'d', 2, A, 0}, {'l', 2, 0, kUnknown}},
       1, 1, "", false, false},
      {"destroying a bucket head keeps the entries chained behind it",
       {{'c', 1, A, 0}, {'c', 2, A, 0}, {'c', 3, B, 0}, {'d', 1, A, 0}, {'l', 2, 0, 0}, {'l', 3, 0, 0},
        {'r', 0, A, 0}, {'l', 3, 0, 0}},
       2, 0, "2", false, true},
      {"destroying a chained entry keeps the head",
       {{'c', 1, A, 0}, {'c', 2, A, 0}, {'c', 3, A, 0}, {'d', 2, A, 0}, {'l', 1, 0, 0}, {'l', 3, 0, 0}},
       1, 0, "", true, false},
      {"a rundown runs the client's own contexts newest first and frees the client",
       {{'c', 1, A, 0}, {'c', 2, B, 0}, {'c', 3, A, 0}, {'c', 9, A, 0}, {'r', 0, A, 0}, {'l', 1, 0, kUnknown},
        {'l', 9, 0, kUnknown}, {'l', 2, 0, 0}},
       2, 0, "9,3,1", false, true},
      {"a context without a rundown routine is removed quietly",
       {{'q', 1, A, 0}, {'c', 2, A, 0}, {'r', 0, A, 0}, {'l', 1, 0, kUnknown}}, 1, 0, "2", false, false},
      {"each context is run down once", {{'c', 1, A, 0}, {'r', 0, A, 0}, {'r', 0, A, 0}, {'d', 1, A, kUnknown}},
       1, 0, "1", false, false},
      {"a rundown of a client without contexts does nothing", {{'c', 1, A, 0}, {'r', 0, B, 0}, {'l', 1, 0, 0}},
       1, 0, "", true, false},
      {"an update changes what later look-ups give", {{'c', 1, A, 0}, {'u', 1, 0, 0}, {'l', 1, 0, 0}},
       1, 0, "", true, false},
      {"update and destroy of an unknown UUID are refused",
       {{'c', 1, A, 0}, {'u', 2, 0, kUnknown}, {'d', 2, A, kUnknown}, {'l', 1, 0, 0}}, 1, 0, "", true, false},
      {"a context made again after its client's rundown is watched again",
       {{'c', 1, A, 0}, {'r', 0, A, 0}, {'c', 1, A, 0}, {'l', 1, 0, 0}}, 2, 0, "1", true, false},
  };
  for (const StoreCase &c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty store: whatever a case left is run
    // down quietly first.
    rpc__ctx_rundown_client(reinterpret_cast<rpc_client_handle_t>(A));
    rpc__ctx_rundown_client(reinterpret_cast<rpc_client_handle_t>(B));
    rundown_log.clear();
    watch.mons = watch.stop_mons = 0;
    std::map<int, uintptr_t> users;
    for (const Step &s : c.steps) {
      SCOPED_TRACE(std::string(1, s.op) + std::to_string(s.k));
      uuid_t id = Id(s.k);
      unsigned32 status = 0;
      unsigned32 raised = 0;
      pointer_t user = nullptr;
      switch (s.op) {
        case 'c': case 'q':
          raised = ndrtest::raised_by([&] {
            rpc__ctx_create(User(s.k), &id, Client(s.client), s.op == 'c' ? LogRundown : nullptr, &status);
          });
          users[s.k] = s.k;
          break;
        case 'd':
          raised = ndrtest::raised_by([&] { rpc__ctx_destroy(&id, Client(s.client), &status); });
          break;
        case 'u':
          raised = ndrtest::raised_by([&] { rpc__ctx_update(User(100 + s.k), &id, &status); });
          if (!raised) users[s.k] = 100 + s.k;
          break;
        case 'l':
          raised = Lookup(id, &user);
          if (!raised) {
            EXPECT_EQ(user, User(users[s.k]));
          }
          break;
        case 'n':
          raised = Lookup(uuid_t{}, &user);
          EXPECT_EQ(user, nullptr);
          break;
        case 'r': {
          // The protocol's own thread.
          std::thread t([&] { rpc__ctx_rundown_client(reinterpret_cast<rpc_client_handle_t>(s.client)); });
          t.join();
          break;
        }
      }
      EXPECT_EQ(raised, s.raises) << std::hex << raised;
      EXPECT_EQ(status, 0u) << std::hex << status;
    }
    EXPECT_EQ(watch.mons, c.mons);
    EXPECT_EQ(watch.stop_mons, c.stop_mons);
    EXPECT_EQ(Log(), c.rundowns);
    EXPECT_EQ(HasEntry(A), c.a_entry);
    EXPECT_EQ(HasEntry(B), c.b_entry);
  }
}

TEST_F(CtxStore, TheWatchIsGivenTheRundownOfTheStore) {
  uuid_t id = Id(1);
  unsigned32 status;
  rpc__ctx_create(User(1), &id, Client(A), LogRundown, &status);
  ASSERT_EQ(status, 0u);
  EXPECT_EQ(watch.rundown.load(), rpc__ctx_rundown_client);
}

TEST_F(CtxStore, AClientBindingOrAnUnknownClientMakesNoContext) {
  rpc_binding_handle_t client_binding;
  unsigned32 status;
  rpc_binding_from_string_binding(reinterpret_cast<const unsigned char *>("ncacn_ip_tcp:127.0.0.1[4000]"),
                                  &client_binding, &status);
  ASSERT_EQ(status, 0u);
  uuid_t id = Id(1);
  rpc__ctx_create(User(1), &id, client_binding, LogRundown, &status);
  EXPECT_EQ(status, rpc_s_wrong_kind_of_binding);
  rpc__ctx_create(User(1), &id, Client(0), LogRundown, &status);  // no client behind it
  EXPECT_EQ(status, rpc_s_invalid_binding);
  pointer_t user;
  EXPECT_EQ(Lookup(id, &user), kUnknown);
  EXPECT_EQ(watch.mons, 0);
  rpc_binding_free(&client_binding, &status);
}

TEST_F(CtxStore, ARefusedWatchTakesTheContextOutAndRunsItDown) {
  watch.mon_failure = 0x16c9a0aau;
  uuid_t id = Id(1);
  unsigned32 status;
  rpc__ctx_create(User(1), &id, Client(A), LogRundown, &status);
  EXPECT_EQ(status, 0x16c9a0aau);
  EXPECT_EQ(Log(), "1");
  pointer_t user;
  EXPECT_EQ(Lookup(id, &user), kUnknown);
  EXPECT_FALSE(HasEntry(A));
  // A context made once the watch is granted again is watched.
  watch.mon_failure = 0;
  rpc__ctx_create(User(2), &id, Client(A), LogRundown, &status);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(Lookup(id, &user), 0u);
  EXPECT_EQ(user, User(2));
}

// ---- The wire conversion ----
TEST_F(CtxStore, TheWireFormFollowsTheManagersUserContext) {
  enum Sent { kNil, kSame, kNew };  // the UUID sent back
  struct Case {
    const char *what;
    bool received;
    bool open;       // the wire form names a context made before
    uintptr_t user;  // the manager's new user context
    Sent sent;
    int mons, stop_mons;
  };
  const Case cases[] = {
      {"an [out] handle left null goes back nil", false, false, 0, kNil, 0, 0},
      {"an [in] null handle left null stays nil", true, false, 0, kNil, 0, 0},
      {"a new user context opens a context under a new UUID", false, false, 7, kNew, 1, 0},
      {"a received null handle given a user context opens one", true, false, 7, kNew, 1, 0},
      {"an open context given null is closed", true, true, 0, kNil, 1, 1},
      {"an open context given another user context keeps its UUID", true, true, 7, kSame, 1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    rpc__ctx_rundown_client(reinterpret_cast<rpc_client_handle_t>(A));
    watch.mons = watch.stop_mons = 0;
    unsigned32 status;
    ndr_context_handle wire;
    memset(&wire, 0xee, sizeof wire);  // whatever an [out] record held
    if (c.received) wire = {0x55, uuid_t{}};
    if (c.open) {
      wire.context_handle_uuid = Id(1);
      rpc__ctx_create(User(1), &wire.context_handle_uuid, Client(A), LogRundown, &status);
      ASSERT_EQ(status, 0u);
    }
    const uuid_t before = wire.context_handle_uuid;
    rpc__ctx_callee_to_wire(User(c.user), &wire, Client(A), LogRundown, c.received, &status);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(wire.context_handle_attributes, 0u);
    const uuid_t &after = wire.context_handle_uuid;
    unsigned32 st;
    EXPECT_EQ(uuid_is_nil(&after, &st) != 0, c.sent == kNil);
    if (c.sent != kNil) {
      EXPECT_EQ(memcmp(&after, &before, sizeof after) == 0, c.sent == kSame);
    }
    EXPECT_EQ(watch.mons, c.mons);
    EXPECT_EQ(watch.stop_mons, c.stop_mons);
    pointer_t user;
    if (c.sent != kNil) {
      EXPECT_EQ(Lookup(after, &user), 0u);
      EXPECT_EQ(user, User(c.user));
    }
    if (c.open && c.sent == kNil) {
      EXPECT_EQ(Lookup(before, &user), kUnknown);
    }
  }
}

TEST_F(CtxStore, NewContextsGetRandomVersion4Uuids) {
  std::vector<uuid_t> made;
  for (int i = 0; i < 3; i++) {
    ndr_context_handle wire = {};
    unsigned32 status;
    rpc__ctx_callee_to_wire(User(1 + i), &wire, Client(A), LogRundown, 0, &status);
    ASSERT_EQ(status, 0u);
    const uuid_t &u = wire.context_handle_uuid;
    EXPECT_EQ(u.time_hi_and_version >> 12, 4);
    EXPECT_EQ(u.clock_seq_hi_and_reserved & 0xc0, 0x80);
    for (const uuid_t &other : made) EXPECT_NE(memcmp(&u, &other, 16), 0);
    made.push_back(u);
  }
  // Neither its time nor its node says anything a second UUID would share.
  EXPECT_NE(memcmp(made[0].node, made[1].node, 6), 0);
  EXPECT_NE(made[0].time_low, made[1].time_low);
}

TEST_F(CtxStore, ARefusedWatchSendsNoContextBack) {
  watch.mon_failure = 0x16c9a0aau;
  ndr_context_handle wire = {};
  unsigned32 status;
  rpc__ctx_callee_to_wire(User(5), &wire, Client(A), LogRundown, 0, &status);
  EXPECT_EQ(status, 0x16c9a0aau);
  unsigned32 st;
  EXPECT_TRUE(uuid_is_nil(&wire.context_handle_uuid, &st));
  EXPECT_EQ(Log(), "5");
}

// ---- Holds ----
TEST_F(CtxStore, AHeldClientOutlivesItsLastContextAndExtraReleasesDoNothing) {
  unsigned32 status;
  rpc__ctx_client_hold(Client(A), &status);
  ASSERT_EQ(status, 0u);
  EXPECT_TRUE(HasEntry(A));
  uuid_t id = Id(1);
  rpc__ctx_create(User(1), &id, Client(A), LogRundown, &status);
  rpc__ctx_destroy(&id, Client(A), &status);
  EXPECT_EQ(Holds(A), 1u);  // the hold is not lost with the last context
  rpc__ctx_client_release(Client(A), &status);
  EXPECT_FALSE(HasEntry(A));
  rpc__ctx_client_release(Client(A), &status);
  rpc__ctx_client_release_handle(nullptr, reinterpret_cast<rpc_client_handle_t>(A));
  rpc_client_handle_t handle = nullptr;
  rpc__ctx_client_hold_handle(Client(A), &handle, &status);
  EXPECT_EQ(handle, reinterpret_cast<rpc_client_handle_t>(A));
  EXPECT_EQ(Holds(A), 1u);
  rpc__ctx_client_release_handle(nullptr, handle);
  EXPECT_FALSE(HasEntry(A));
}

TEST_F(CtxStore, ALateReleaseLeavesANewEntrysHoldsAlone) {
  unsigned32 status;
  rpc_client_handle_t handle;
  uint64_t old_tag, new_tag;
  rpc__ctx_client_hold_tagged(Client(A), &handle, &old_tag, &status);
  rpc__ctx_client_release_tagged(handle, old_tag);  // the entry goes
  EXPECT_FALSE(HasEntry(A));
  rpc__ctx_client_hold_tagged(Client(A), &handle, &new_tag, &status);
  EXPECT_NE(new_tag, old_tag);
  rpc__ctx_client_release_tagged(handle, old_tag);  // a duplicate, arriving late
  EXPECT_EQ(Holds(A), 1u);
  rpc__ctx_client_release_tagged(handle, new_tag);
  EXPECT_FALSE(HasEntry(A));
}

// ---- Rundowns on the protocol's thread ----
// The routine of context 3 looks up context 9 of another client: the
// mutex must be free while it runs.
std::atomic<int> lookups_in_rundown{0};
uuid_t other_context;
void LookingRundown(pointer_t user) {
  LogRundown(user);
  if (reinterpret_cast<uintptr_t>(user) != 3) return;
  ndr_context_handle wire = {0, other_context};
  pointer_t found = nullptr;
  unsigned32 status;
  rpc__ctx_lookup(&wire, &found, &status);
  if (found == reinterpret_cast<pointer_t>(9)) lookups_in_rundown++;
}

TEST_F(CtxStore, ARundownRunsTheRoutinesNewestFirstWithTheMutexFree) {
  lookups_in_rundown = 0;
  unsigned32 status;
  for (int k : {1, 2, 3}) {
    uuid_t id = Id(k);
    rpc__ctx_create(User(k), &id, Client(A), LookingRundown, &status);
  }
  other_context = Id(9);
  rpc__ctx_create(User(9), &other_context, Client(B), LogRundown, &status);
  std::thread protocol(watch.rundown.load(), reinterpret_cast<rpc_client_handle_t>(A));
  protocol.join();
  EXPECT_EQ(Log(), "3,2,1");
  EXPECT_EQ(lookups_in_rundown, 1);
  EXPECT_FALSE(HasEntry(A));
}

TEST_F(CtxStore, ARaisingRoutineIsReportedAndTheNextStillRuns) {
  unsigned32 status;
  for (int k : {12, 13, 14}) {
    uuid_t id = Id(k % 10);
    rpc__ctx_create(User(k), &id, Client(A), LogRundown, &status);
  }
  testing::internal::CaptureStderr();
  rpc__ctx_rundown_client(reinterpret_cast<rpc_client_handle_t>(A));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Log(), "14,13,12");
  // Addresses at the full width of a pointer.
  const int width = static_cast<int>(sizeof(void *) * 2);
  char head[128];
  snprintf(head, sizeof head, "Exception in routine at %0*" PRIxPTR ", running down context %0*" PRIxPTR " of client ",
           width, reinterpret_cast<uintptr_t>(LogRundown), width, uintptr_t{13});
  EXPECT_TRUE(std::regex_match(err, std::regex(std::string(head) + "[0-9a-f]{" + std::to_string(width) + "}\n")))
      << err;
}

TEST_F(CtxStore, ARundownWaitsForAHoldTakenOnAnotherThread) {
  unsigned32 status;
  uuid_t id = Id(1);
  rpc__ctx_create(User(1), &id, Client(A), LogRundown, &status);
  std::thread call([&] {
    unsigned32 st;
    rpc__ctx_client_hold(Client(A), &st);
  });
  call.join();
  std::thread protocol(rpc__ctx_rundown_client, reinterpret_cast<rpc_client_handle_t>(A));
  ASSERT_TRUE(eventually([] {
    unsigned32 c, h, w = 0;
    rpc__ctx_inq_client(reinterpret_cast<rpc_client_handle_t>(A), &c, &h, &w);
    return w == 1;
  }));
  EXPECT_EQ(Log(), "");
  pointer_t user;
  EXPECT_EQ(Lookup(id, &user), 0u);  // the call still sees its context
  std::thread done([&] {
    unsigned32 st;
    rpc__ctx_client_release(Client(A), &st);
  });
  done.join();
  protocol.join();
  EXPECT_EQ(Log(), "1");
  EXPECT_FALSE(HasEntry(A));
}

TEST_F(CtxStore, LookupsFromEightThreadsSeeTheirContextsThroughCreatesDestroysAndARundown) {
  // Stable contexts of client B share a bucket with the churn of client A
  // and the contexts of the client run down, so bucket heads move under
  // the readers.
  constexpr int kStable = 4, kRounds = 2000;
  std::vector<uuid_t> stable;
  unsigned32 status;
  for (int i = 0; i < kStable; i++) {
    uuid_t id = Id(1);
    id.node[0] = static_cast<unsigned8>(0x40 + i);
    stable.push_back(id);
    rpc__ctx_create(User(1000 + i), &id, Client(B), LogRundown, &status);
  }
  for (int i = 0; i < 50; i++) {
    uuid_t id = Id(2);
    id.node[0] = static_cast<unsigned8>(i);
    rpc__ctx_create(User(5000 + i), &id, Client(kLost), nullptr, &status);
  }
  std::atomic<bool> stop{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 8; t++) {
    readers.emplace_back([&, t] {
      for (int n = 0; !stop || n < 100; n++) {
        int i = (n + t) % kStable;
        ndr_context_handle wire = {0, stable[i]};
        pointer_t user = nullptr;
        unsigned32 st;
        unsigned32 raised = ndrtest::raised_by([&] { rpc__ctx_lookup(&wire, &user, &st); });
        if (raised || user != User(1000 + i)) wrong++;
      }
    });
  }
  const uuid_t churned = Id(3);
  std::thread churn([&] {
    for (int n = 0; n < kRounds; n++) {
      uuid_t id = churned;
      id.node[1] = static_cast<unsigned8>(n);
      id.node[2] = static_cast<unsigned8>(n >> 8);
      unsigned32 st;
      rpc__ctx_create(User(1), &id, Client(A), nullptr, &st);
      rpc__ctx_destroy(&id, Client(A), &st);
    }
  });
  std::thread protocol(rpc__ctx_rundown_client, reinterpret_cast<rpc_client_handle_t>(kLost));
  protocol.join();
  churn.join();
  stop = true;
  for (std::thread &r : readers) r.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_FALSE(HasEntry(kLost));
  EXPECT_FALSE(HasEntry(A));
  unsigned32 contexts, holds, waiting;
  ASSERT_TRUE(rpc__ctx_inq_client(reinterpret_cast<rpc_client_handle_t>(B), &contexts, &holds, &waiting));
  EXPECT_EQ(contexts, static_cast<unsigned32>(kStable));
}

}  // namespace
