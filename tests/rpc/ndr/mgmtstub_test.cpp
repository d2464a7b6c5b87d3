// The management and remote-management interfaces end to end: the public
// calls with a binding go through the client stubs to the server stubs and
// managers and back, over the loopback row, with the request and reply
// bytes checked against streams written out here; the fault mappings; the
// authorization rules seen from a client; the type vectors as the builder
// describes them.
#include <string.h>

#include <vector>

#include "rpc/comauth.h"
#include "rpc/commgmt.h"
#include "rpc/dce_pthread.h"
#include "rpc/ndr/mgmtstub.h"
#include "rpc/ndr/stubflow.h"
#include "rpc/rpcstr.h"
#include "tests/rpc/fake_auth.h"
#include "tests/rpc/ndr/ndr_fixture.h"
#include "tests/rpc/ndr/stub_fixture.h"
#include "tests/rpc/ndr/tv_check.h"

namespace {

using ndrtest::Ndr;
using ndrtest::TypeVector;
namespace loop = fakeprot::loopback;
using ndrtest::raised_by;
using stubtest::served;

TEST(MgmtTypeVectors, ManagementAsTheBuilderDescribesIt) {
  TypeVector tv;
  tvcheck::rows(tv, {{2, 4, 0, ~0u, 2, 184},
                     {2, 6, 2, 208, 3, 236},
                     {2, 3, 0, ~0u, 2, 308},
                     {0, 3, 0, ~0u, 1, 324},
                     {2, 6, 3, 332, 2, 372}});
  tv.at(184).word(2).byte(28).entry(29, 0, {400}).byte(254).word(3).bytes({28, 50, 254});
  tv.at(208).word(2).bytes({28, 13, 254}).word(3).bytes({28, 36}).entry(22, 0, {511, 511}).byte(254);
  for (unsigned32 array : {511u, 531u}) {
    tv.word(2).bytes({28, 13, 254}).word(3).byte(28).entry(22, 0, {array, array}).byte(254);
    tv.word(4).bytes({28, 50, 254});
  }
  tv.at(308).word(2).bytes({28, 50, 254}).word(0).bytes({13, 254});
  tv.at(324).word(2).bytes({28, 50, 254});
  tv.at(332).word(2).bytes({13, 254}).word(3).bytes({13, 254}).word(4).bytes({28, 36, 33});
  tv.entry(23, 0, {551, 551}).byte(254);
  tv.at(372).word(4).bytes({28, 33}).entry(23, 0, {551, 551}).byte(254).word(5).bytes({28, 50, 254});
  tv.at(400).entry(16, 8, {416}).entry(15, 0, {440});
  tv.at(416).word(10).word(471).byte(13).entry(22, 8, {471, 471}).byte(254);
  tv.at(440).word(1).bytes({39, 18, 13, 12, 12, 11, 11}).entry(20, 0, {499, 499}).bytes({19, 12, 12, 254});
  EXPECT_EQ(tv.array_def(1), 471u);
  tv.desc(0, 0, 0).desc(3, 13, 1).byte(29).entry(15, 0, {440});
  EXPECT_EQ(tv.array_def(1), 499u);
  tv.bounds(0, 5).byte(2);
  EXPECT_EQ(tv.array_def(1), 511u);
  tv.desc(0, 0, 0).desc(3, 13, 2).byte(13);
  EXPECT_EQ(tv.array_def(1), 531u);
  tv.desc(0, 0, 0).desc(3, 13, 5).byte(13);
  EXPECT_EQ(tv.array_def(1), 551u);
  tv.desc(0, 0, 0).desc(3, 13, 3).desc(0, 0, 0).desc(4, 1, 0).byte(3);
  tvcheck::expect_same(mgmt_v1_0_type_vector, mgmt_v1_0_type_vector_size, mgmt_v1_0_c_ifspec, tv);
}

TEST(MgmtTypeVectors, RemoteManagementAsTheBuilderDescribesIt) {
  TypeVector tv;
  tvcheck::rows(
      tv, {{2, 3, 0, ~0u, 1, 160}, {2, 6, 2, 168, 3, 200}, {2, 6, 2, 236, 3, 268}, {0, 3, 0, ~0u, 1, 160}});
  tv.at(160).word(2).bytes({28, 50, 254});
  for (unsigned32 array : {367u, 403u}) {
    tv.word(2).bytes({13, 254}).word(3).bytes({28, 36, 46}).entry(23, 0, {array, array}).byte(254);
    tv.word(3).bytes({28, 46}).entry(23, 0, {array, array}).byte(254);
    tv.word(4).bytes({28, 9, 254}).word(5).bytes({28, 50, 254});
  }
  tv.at(304);
  tv.word(1).byte(13).entry(20, 0, {343, 343}).bytes({12, 39, 18, 13, 12, 12, 11}).entry(20, 0, {355, 355});
  tv.bytes({19, 254});
  EXPECT_EQ(tv.array_def(1), 343u);
  tv.bounds(0, 31).byte(12);
  EXPECT_EQ(tv.array_def(1), 355u);
  tv.bounds(0, 6).byte(2);
  EXPECT_EQ(tv.array_def(1), 367u);
  tv.desc(0, 0, 0).desc(2, 13, 2).desc(0, 0, 0).desc(2, 9, 4).byte(9);
  EXPECT_EQ(tv.array_def(1), 403u);
  tv.desc(0, 0, 0).desc(2, 13, 2).desc(0, 0, 0).desc(2, 9, 4).entry(15, 0, {304});
  tvcheck::expect_same(rrpc_v0_0_type_vector, rrpc_v0_0_type_vector_size, rrpc_v0_0_s_ifspec, tv);
}

// An interface the server offers, so that the list is not empty.
const rpc_if_rep_t kOffered = {
    1,  1,       0x00020001u, {0x12345678, 0x9abc, 0xdef0, 0x81, 0x02, {1, 2, 3, 4, 5, 6}}, 2, {},
    {}, nullptr, nullptr};
pointer_t offered_epv[1] = {nullptr};

class MgmtRemote : public stubtest::StubCall {
 protected:
  void SetUp() override {
    StubCall::SetUp();
    served.ifspec = mgmt_v1_0_s_ifspec;
  }
  // The registry and the authorization function are the process's: what a
  // test put there is taken back for the tests after it.
  void TearDown() override {
    unsigned32 st;
    rpc_server_unregister_if(const_cast<rpc_if_rep_t *>(&kOffered), nullptr, &st);
    rpc_mgmt_set_authorization_fn(nullptr, &st);
    StubCall::TearDown();
  }
};

TEST_F(MgmtRemote, InterfaceListComesBackInRuntimeMemory) {
  unsigned32 st;
  rpc_server_register_if(const_cast<rpc_if_rep_t *>(&kOffered), nullptr, offered_epv, &st);
  ASSERT_EQ(st, rpc_s_ok);
  rpc_if_id_vector_p_t ids = nullptr;
  rpc_mgmt_inq_if_ids(binding, &ids, &st);
  ASSERT_EQ(st, rpc_s_ok);
  ASSERT_NE(ids, nullptr);
  ASSERT_EQ(ids->count, 1u);  // the management interfaces themselves are internal
  EXPECT_EQ(memcmp(&ids->if_id[0]->uuid, &kOffered.id, sizeof(uuid_t)), 0);
  EXPECT_EQ(ids->if_id[0]->vers_major, 1);
  EXPECT_EQ(ids->if_id[0]->vers_minor, 2);
  EXPECT_EQ(served.options, 2u);
  EXPECT_TRUE(loop::record.request.empty());
  Ndr want;
  want.u32(1).u32(1).u32(1).u32(2);  // vector node, conformance, count, the identifier's node
  want.u32(0x12345678).u16(0x9abc).u16(0xdef0).u8(0x81).u8(0x02).raw(kOffered.id.node, 6).u16(1).u16(2);
  want.u32(0);
  EXPECT_EQ(reply(), want.bytes());
  rpc_if_id_vector_free(&ids, &st);  // frees what the stub received: runtime memory
  EXPECT_EQ(st, rpc_s_ok);
}

TEST_F(MgmtRemote, StatisticsListeningAndStop) {
  unsigned32 st;
  rpc_stats_vector_p_t local = nullptr, remote = nullptr;
  rpc_mgmt_inq_stats(nullptr, &local, &st);
  rpc_mgmt_inq_stats(binding, &remote, &st);
  ASSERT_EQ(st, rpc_s_ok);
  EXPECT_EQ(served.options, 2u);
  EXPECT_EQ(remote->count, 4u);
  EXPECT_EQ(memcmp(remote->stats, local->stats, sizeof local->stats), 0);
  EXPECT_EQ(loop::record.request, Ndr().u32(4).bytes());
  Ndr stats;
  stats.u32(4).u32(4);
  for (unsigned32 v : local->stats) stats.u32(v);
  EXPECT_EQ(reply(), stats.u32(0).bytes());
  rpc_mgmt_stats_vector_free(&local, &st);
  rpc_mgmt_stats_vector_free(&remote, &st);

  EXPECT_TRUE(rpc_mgmt_is_server_listening(binding, &st));
  EXPECT_EQ(st, rpc_s_ok);
  EXPECT_EQ(served.options, 2u);
  EXPECT_TRUE(loop::record.request.empty());
  EXPECT_EQ(reply(), Ndr().u32(0).u32(1).bytes());  // the status before the result

  // Stopping from outside is refused without an authorization function.
  const boolean32 listening = rpc_mgmt_is_server_listening(nullptr, &st);
  rpc_mgmt_stop_server_listening(binding, &st);
  EXPECT_EQ(st, rpc_s_mgmt_op_disallowed);
  EXPECT_EQ(served.options, 0u);
  EXPECT_EQ(reply(), Ndr().u32(rpc_s_mgmt_op_disallowed).bytes());
  EXPECT_EQ(rpc_mgmt_is_server_listening(nullptr, &st), listening);
}

TEST_F(MgmtRemote, PrincipalNameWithoutAModuleIsAnEmptyText) {
  unsigned char name[16];
  memset(name, 'x', sizeof name);
  unsigned32 st;
  rpc__mgmt_inq_princ_name(binding, 1, sizeof name, name, &st);
  EXPECT_EQ(st, rpc_s_unknown_authn_service);
  EXPECT_EQ(name[0], 0);
  EXPECT_EQ(served.options, 2u);
  EXPECT_EQ(loop::record.request, Ndr().u32(1).u32(16).bytes());
  EXPECT_EQ(reply(), Ndr().u32(16).u32(0).u32(1).u8(0).u32(rpc_s_unknown_authn_service).bytes());
}

// With a module behind row 1 on both sides, the server's principal comes
// back by name, and a binding given authentication without a principal
// asks the server for it.
// Needs a process of its own (as CTest runs every test): the runtime starts
// its authentication modules once, at its first start-up, so the module
// put in here is started only when no test before started the runtime.
class MgmtRemoteAuth : public MgmtRemote {
 protected:
  void SetUp() override {
    rpc_g_authn_protocol_id[rpc_c_authn_dce_secret].auth_init = fakeauth::init;
    MgmtRemote::SetUp();
    if (rpc_g_authn_protocol_id[rpc_c_authn_dce_secret].epv != &fakeauth::epv)
      GTEST_SKIP() << "the runtime was started before this test: run it in a process of its own";
  }
};

TEST_F(MgmtRemoteAuth, TheServersPrincipalNameAndAuthenticationWithoutOne) {
  unsigned32 st;
  unsigned_char_p_t name = nullptr;
  rpc_mgmt_inq_server_princ_name(binding, rpc_c_authn_default, &name, &st);
  ASSERT_EQ(st, rpc_s_ok);
  EXPECT_STREQ(reinterpret_cast<char *>(name), "server");
  EXPECT_EQ(loop::record.request, Ndr().u32(1).u32(500).bytes());
  EXPECT_EQ(reply(), Ndr().u32(500).u32(0).u32(7).text("server").u32(0).bytes());
  rpc_string_free(&name, &st);

  int identity = 0;
  rpc_binding_set_auth_info(binding, nullptr, 0, rpc_c_authn_dce_secret, &identity, 0, &st);
  ASSERT_EQ(st, rpc_s_ok);
  ASSERT_NE(binding->auth_info, nullptr);
  EXPECT_STREQ(reinterpret_cast<char *>(binding->auth_info->server_princ_name), "server");

  // A server that cannot answer leaves the binding as it was.
  rpc_binding_handle_t other = nullptr;
  rpc_binding_from_string_binding(reinterpret_cast<const unsigned char *>(kBinding), &other, &st);
  loop::options.transceive_failure = fakeprot::kCommFailure;
  const int releases = fakeauth::releases;
  rpc_binding_set_auth_info(other, nullptr, 0, rpc_c_authn_dce_secret, &identity, 0, &st);
  EXPECT_EQ(st, fakeprot::kCommFailure);
  EXPECT_EQ(other->auth_info, nullptr);
  EXPECT_EQ(fakeauth::releases, releases + 1);  // the resolved identity goes back
  rpc_binding_free(&other, &st);
}

// ---- Faults ----

std::atomic<int> manager_case{0};
boolean32 misbehaving_listening(rpc_binding_handle_t, unsigned32 *status) {
  *status = 0;
  switch (manager_case.load()) {
    case 0: {
      // The processor's own fault, not a division the compiler could see.
      int quotient = 7, divisor = 0;
      asm volatile("cltd\n\tidivl %1" : "+a"(quotient) : "r"(divisor) : "edx", "cc");
      return static_cast<boolean32>(quotient);
    }
    case 1:
      exc_raise_status(rpc_s_no_memory);
    case 2:
      dce_pthread_cancel(dce_pthread_self());
      dce_pthread_testcancel();
      return FALSE;
    default:
      return TRUE;
  }
}
mgmt_v1_0_epv_t misbehaving = {mgmt_inq_if_ids, mgmt_inq_stats, misbehaving_listening,
                               mgmt_stop_server_listening, mgmt_inq_princ_name};

TEST_F(MgmtRemote, ManagerFailuresReachTheCallerAsTheirExceptions) {
  served.server_epv = mgmt_v1_0_s_epv;
  served.mgr_epv = &misbehaving;
  struct Case {
    const char *what;
    int manager;
    unsigned32 raised;
  };
  const Case cases[] = {{"division by zero", 0, exc_s_intdiv},
                        {"no memory", 1, rpc_s_fault_remote_no_memory},
                        {"cancelled", 2, exc_s_cancel}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    manager_case = c.manager;
    unsigned32 st;
    rpc_binding_handle_t b = binding;
    EXPECT_EQ(raised_by([b, &st] { rpc__mgmt_is_server_listening(b, &st); }), c.raised);
  }
  // The answer cannot be sent: the client hears of a communications
  // failure, in its status.
  manager_case = 3;
  loop::options.transmit_failure = fakeprot::kCommFailure;
  unsigned32 st;
  EXPECT_FALSE(rpc__mgmt_is_server_listening(binding, &st));
  EXPECT_EQ(st, rpc_s_fault_remote_comm_failure);
  loop::options.transmit_failure = 0;
  EXPECT_TRUE(rpc__mgmt_is_server_listening(binding, &st));
}

TEST_F(MgmtRemote, AFailedStartOrTransceiveIsTheStatusNotAnException) {
  unsigned32 st;
  loop::options.start_failure = rpc_s_comm_failure;
  EXPECT_EQ(raised_by([this, &st] { rpc__mgmt_stop_server_listening(binding, &st); }), 0u);
  EXPECT_EQ(st, rpc_s_comm_failure);
  loop::options.start_failure = 0;
  loop::options.transceive_failure = rpc_s_comm_failure;
  rpc_stats_vector_p_t v = nullptr;
  rpc_mgmt_inq_stats(binding, &v, &st);
  EXPECT_EQ(st, rpc_s_comm_failure);
  ASSERT_NE(v, nullptr);  // handed out in every case
  rpc_mgmt_stats_vector_free(&v, &st);
}

// A server answering with more statistics than the caller's array holds
// is refused before anything is written past it.
TEST_F(MgmtRemote, MoreStatisticsThanAskedForAreRefused) {
  unsigned32 values[4] = {};
  struct Case {
    const char *what;
    unsigned32 count, conformance;
  };
  for (const Case &c : {Case{"array of 100", 100, 100}, Case{"count above its array", 100, 4}}) {
    SCOPED_TRACE(c.what);
    Ndr answer;
    answer.u32(c.count).u32(c.conformance);
    for (unsigned32 i = 0; i < c.conformance; i++) answer.u32(i);
    loop::options.answer = answer.u32(0).bytes();
    unsigned32 count = 4, st = 0;
    rpc_binding_handle_t b = binding;
    unsigned32 *v = values;
    EXPECT_EQ(raised_by([b, &count, v, &st] { rpc__mgmt_inq_stats(b, &count, v, &st); }),
              rpc_s_fault_invalid_bound);
  }
}

// ---- Authorization ----

std::atomic<int> answer_with{0};  // 0: no function, 1: allow, 2: deny
std::vector<unsigned32> asked;
boolean32 authorize(rpc_binding_handle_t, unsigned32 op, unsigned32 *status) {
  asked.push_back(op);
  *status = 0;
  return answer_with == 1;
}

// Remote-management calls made through the interface's own lists in client
// mode: the operation rows give them, the trailing output array unwalked.
void rrpc_call(unsigned32 opnum, rpc_binding_handle_t binding, pointer_t *params, unsigned32 *status) {
  unsigned32 row[6];
  memcpy(row, rrpc_v0_0_type_vector + 64 + 24 * opnum, sizeof row);
  const unsigned32 in_count = row[2] ? row[2] - 1 : 0;
  rpc_stub_client_op_t op = {rrpc_v0_0_s_ifspec,
                             rrpc_v0_0_type_vector,
                             rrpc_v0_0_offset_vector,
                             nullptr,
                             opnum,
                             row[0],
                             in_count,
                             row[3],
                             row[4],
                             row[5],
                             0,
                             0,
                             0};
  rpc__stub_client_call(&op, binding, params, status);
}

TEST_F(MgmtRemote, TheAuthorizationMatrix) {
  // Statuses per operation: management 0-4, remote management 0-3.
  struct Row {
    int function;
    unsigned32 expected[9];
  };
  const unsigned32 ok = 0, no = rpc_s_mgmt_op_disallowed, off = rpc_s_not_listening, rr = rrpc_s_op_refused;
  const Row rows[] = {{0, {ok, ok, ok, no, ok, ok, ok, ok, no}},
                      {1, {ok, ok, ok, off, ok, ok, ok, ok, off}},
                      {2, {no, no, no, no, no, rr, rr, rr, no}}};
  unsigned32 st;
  rpc_server_register_if(const_cast<rpc_if_rep_t *>(&kOffered), nullptr, offered_epv, &st);
  for (const Row &row : rows) {
    SCOPED_TRACE(row.function);
    answer_with = row.function;
    asked.clear();
    rpc_mgmt_set_authorization_fn(row.function ? authorize : nullptr, &st);
    unsigned32 got[9];
    served.ifspec = mgmt_v1_0_s_ifspec;
    rpc_if_id_vector_p_t ids = nullptr;
    rpc__mgmt_inq_if_ids(binding, &ids, &got[0]);
    EXPECT_EQ(ids != nullptr, got[0] == ok);
    rpc_if_id_vector_free(&ids, &st);
    unsigned32 count = 4, values[4];
    rpc__mgmt_inq_stats(binding, &count, values, &got[1]);
    EXPECT_EQ(count, got[1] == ok ? 4u : 0u);
    const boolean32 listening = rpc__mgmt_is_server_listening(binding, &got[2]);
    EXPECT_EQ(listening, got[2] == ok);
    rpc__mgmt_stop_server_listening(binding, &got[3]);
    unsigned char name[8];
    rpc__mgmt_inq_princ_name(binding, 1, sizeof name, name, &got[4]);
    if (got[4] == rpc_s_unknown_authn_service) got[4] = ok;  // allowed, but no module here

    served.ifspec = rrpc_v0_0_s_ifspec;
    pointer_t are_you_there[3] = {nullptr, nullptr, &got[5]};
    rrpc_call(0, binding, are_you_there, &got[5]);
    unsigned32 max = 1, stats[2] = {};
    signed32 last = 9;
    pointer_t inq_stats[6] = {nullptr, nullptr, &max, stats, &last, &got[6]};
    rrpc_call(1, binding, inq_stats, &got[6]);
    EXPECT_EQ(last, got[6] == ok ? 1 : -1);
    rrpc_if_spec_t ifs[2];
    last = 9;
    pointer_t inq_interfaces[6] = {nullptr, nullptr, &max, ifs, &last, &got[7]};
    rrpc_call(2, binding, inq_interfaces, &got[7]);
    EXPECT_EQ(last, got[7] == ok ? 0 : -1);  // one interface offered
    if (got[7] == ok) {
      EXPECT_EQ(memcmp(&ifs[0].id, &kOffered.id, sizeof(uuid_t)), 0);
    }
    pointer_t shutdown[3] = {nullptr, nullptr, &got[8]};
    rrpc_call(3, binding, shutdown, &got[8]);
    for (int i = 0; i < 9; i++) EXPECT_EQ(got[i], row.expected[i]) << "operation " << i;
    if (row.function) {
      EXPECT_EQ(asked, (std::vector<unsigned32>{0, 1, 2, 3, 4, 2, 1, 0, 3}));
    }
  }
}

TEST_F(MgmtRemote, RemoteManagementWireForms) {
  served.ifspec = rrpc_v0_0_s_ifspec;
  unsigned32 st;
  pointer_t are_you_there[3] = {nullptr, nullptr, &st};
  rrpc_call(0, binding, are_you_there, &st);
  EXPECT_EQ(st, rpc_s_ok);
  EXPECT_EQ(served.options, 2u);
  EXPECT_EQ(reply(), Ndr().u32(0).bytes());

  // Highest index 5: six values allocated, the four kept sent.
  unsigned32 max = 5, stats[6] = {9, 9, 9, 9, 9, 9};
  signed32 last = -1;
  pointer_t inq_stats[6] = {nullptr, nullptr, &max, stats, &last, &st};
  rrpc_call(1, binding, inq_stats, &st);
  EXPECT_EQ(st, rpc_s_ok);
  EXPECT_EQ(last, 3);
  EXPECT_EQ(loop::record.request, Ndr().u32(5).bytes());
  rpc_stats_vector_p_t local = nullptr;
  rpc_mgmt_inq_stats(nullptr, &local, &st);
  Ndr want;
  want.u16(6).u16(4).u32(local->stats[rpc_c_stats_calls_in]).u32(local->stats[rpc_c_stats_pkts_in]);
  want.u32(local->stats[rpc_c_stats_pkts_out]).u32(local->stats[rpc_c_stats_calls_out]).u32(3).u32(0);
  EXPECT_EQ(reply(), want.bytes());
  EXPECT_EQ(stats[4], 9u);  // nothing past the last index sent
  rpc_mgmt_stats_vector_free(&local, &st);

  // The 88-byte interface record.
  rpc_server_register_if(const_cast<rpc_if_rep_t *>(&kOffered), nullptr, offered_epv, &st);
  max = 0;
  rrpc_if_spec_t ifs[1];
  pointer_t inq_interfaces[6] = {nullptr, nullptr, &max, ifs, &last, &st};
  rrpc_call(2, binding, inq_interfaces, &st);
  EXPECT_EQ(st, rpc_s_ok);
  Ndr record;
  record.u16(1).u16(1).u32(0x00020001u);
  for (int i = 0; i < 32; i++) record.u16(0);
  record.u16(0).u16(0).u32(0x12345678).u16(0x9abc).u16(0xdef0).u8(0x81).u8(0x02).raw(kOffered.id.node, 6);
  EXPECT_EQ(reply(), record.u32(0).u32(0).bytes());
  EXPECT_EQ(ifs[0].vers, 0x00020001u);

  pointer_t shutdown[3] = {nullptr, nullptr, &st};
  rrpc_call(3, binding, shutdown, &st);
  EXPECT_EQ(served.options, 0u);
  EXPECT_EQ(st, rpc_s_mgmt_op_disallowed);
}

TEST(MgmtStartUp, BothInterfacesAreRegisteredAndHidden) {
  fakeprot::install();
  rpc__init();
  for (rpc_if_rep_p_t iface : {mgmt_v1_0_s_ifspec, rrpc_v0_0_s_ifspec}) {
    unsigned16 hint = RPC_C_INVALID_IHINT;
    rpc_if_rep_p_t found = nullptr;
    pointer_t sepv = nullptr, mepv = nullptr;
    unsigned32 st;
    uuid_t nil = {};
    rpc__if_lookup(&iface->id, iface->vers, &nil, &hint, &found, &sepv, &mepv, &st);
    EXPECT_EQ(st, rpc_s_ok);
    EXPECT_EQ(found, iface);
    EXPECT_EQ(sepv, iface->server_epv);
  }
  rpc_if_id_vector_p_t ids = nullptr;
  unsigned32 st;
  rpc_mgmt_inq_if_ids(nullptr, &ids, &st);
  EXPECT_EQ(st, rpc_s_no_interfaces);
}

// A registration start-up cannot make ends the process with the step's
// message and the fatal report (an interface description of a stub version
// the registry refuses stands in for any failure).
TEST(MgmtStartUp, AFailedRegistrationEndsTheProcessNamingItsStep) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    rpc_if_rep_p_t iface;
    const char *message;
  };
  const Case cases[] = {
      {mgmt_v1_0_s_ifspec, "\\(rpc__init\\) rpc__mgmt_init failed; status = 0x16c9a0fd(.|\n)*FATAL ERROR \"\\(rpc__init\\)\" at cominit"},
      {rrpc_v0_0_s_ifspec, "\\(rpc__init\\) rpc__rrpc_init failed; status = 0x16c9a0fd(.|\n)*FATAL ERROR \"\\(rpc__init\\)\" at cominit"},
  };
  for (const Case &c : cases) {
    EXPECT_DEATH(
        {
          c.iface->stub_rtl_if_vers = 3;
          fakeprot::install();
          rpc__init();
        },
        c.message);
  }
}

}  // namespace
