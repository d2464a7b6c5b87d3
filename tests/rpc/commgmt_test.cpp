// Management: the local calls, the checks before remote inquiries, the
// authorization rule and the managers of both management interfaces, which
// must never write past the arrays their callers sized.
#include <string.h>

#include <atomic>
#include <thread>

#include "fake_protocols.h"
#include "if_listing.h"
#include "rpc/comauth.h"
#include "rpc/combind.h"
#include "rpc/cominit.h"
#include "rpc/commgmt.h"
#include "rpc/comnet.h"
#include "rpc/comthctx.h"
#include "rpc/ndr/stubmem.h"
#include "rpc/rpcstr.h"
#include "rpc/rpcsts.h"
#include "rpc_test.h"

// The test program compiles its files in batches, one unit each: this
// file's names stay in a namespace of its own.
namespace commgmt_test {
namespace {

namespace {

const unsigned char *u(const char *text) { return reinterpret_cast<const unsigned char *>(text); }

uuid_t parse(const char *text) {
  uuid_t id;
  unsigned32 st;
  uuid_from_string(u(text), &id, &st);
  return id;
}

// Each test starts with no public interface registered, no authorization
// routine and the default timeouts and stack size, and leaves them so; the
// cases that read the test protocols' counters or serve on their sockets
// skip when an earlier start in the process made other rows.
class Mgmt : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    stand_ins_ = fakeprot::start();
    stack_size_ = dce_pthread_attr_getstacksize(rpc_g_server_pthread_attr);
    Restore();
  }
  void TearDown() override {
    Restore();
    unsigned32 st;
    rpc_mgmt_set_server_stack_size(static_cast<unsigned32>(stack_size_), &st);
  }
  static void Restore() {
    unsigned32 st;
    rpc_server_unregister_if(nullptr, nullptr, &st);
    rpc_mgmt_set_authorization_fn(nullptr, &st);
    rpc__mgmt_set_default_com_timeout(RPC_C_MGMT_DEFAULT_COM_TIMEOUT, &st);
    rpc_mgmt_set_cancel_timeout(rpc_c_cancel_infinite_timeout, &st);
  }
  bool stand_ins_ = false;
  long stack_size_ = 0;
  rpc_binding_handle_t bind(const char *text) {
    rpc_binding_handle_t b = nullptr;
    unsigned32 st;
    rpc_binding_from_string_binding(u(text), &b, &st);
    EXPECT_EQ(st, rpc_s_ok) << text;
    return b;
  }
};

TEST_F(Mgmt, CommunicationsTimeoutsAcceptTenAndRefuseEleven) {
  rpc_binding_handle_t b = bind("ncadg_ip_udp:127.0.0.1[5000]");
  unsigned32 st, timeout = 0;
  rpc_mgmt_inq_com_timeout(b, &timeout, &st);
  EXPECT_EQ(st, rpc_s_ok);
  EXPECT_EQ(timeout, 5u);
  rpc_mgmt_set_com_timeout(b, 10, &st);
  EXPECT_EQ(st, rpc_s_ok);
  rpc_mgmt_set_com_timeout(b, 11, &st);
  EXPECT_EQ(st, rpc_s_invalid_timeout);
  rpc_mgmt_inq_com_timeout(b, &timeout, &st);
  EXPECT_EQ(timeout, 10u);
  rpc_mgmt_set_com_timeout(nullptr, 3, &st);
  EXPECT_EQ(st, rpc_s_invalid_binding);

  EXPECT_EQ(rpc__mgmt_inq_default_com_timeout(), 5u);
  rpc__mgmt_set_default_com_timeout(10, &st);
  EXPECT_EQ(st, rpc_s_ok);
  rpc__mgmt_set_default_com_timeout(11, &st);
  EXPECT_EQ(st, rpc_s_invalid_timeout);
  EXPECT_EQ(rpc__mgmt_inq_default_com_timeout(), 10u);
  rpc_binding_free(&b, &st);
}

// The call timeout is scaled by whole hundreds of the timeout factor.
TEST(MgmtCallTimeout, ScaledByWholeHundredsOfTheTimeoutFactor) {
  struct Case {
    const char *factor;
    unsigned32 stored;
  };
  // The factor is read at the runtime's first start, in each child here.
  if (rpc__is_initialized()) GTEST_SKIP() << kStartedBefore;
  const Case cases[] = {{"150", 7}, {"250", 14}, {"99", 7}, {"1000", 70}};
  for (const Case &c : cases) {
    EXPECT_EXIT(
        {
          setenv("TIMEOUT_FACTOR", c.factor, 1);
          dce_pthread_init();
          fakeprot::install();
          rpc__init();
          rpc_binding_handle_t b = nullptr;
          unsigned32 st;
          rpc_binding_from_string_binding(u("ncadg_ip_udp:127.0.0.1[5000]"), &b, &st);
          rpc_mgmt_set_call_timeout(b, 7, &st);
          _exit(st == rpc_s_ok && b->call_timeout_time == c.stored ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << c.factor;
  }
}

TEST_F(Mgmt, CancelTimeoutIsPerThread) {
  unsigned32 st;
  EXPECT_EQ(rpc__thread_cancel_timeout(), rpc_c_cancel_infinite_timeout);
  rpc_mgmt_set_cancel_timeout(12, &st);
  EXPECT_EQ(st, rpc_s_ok);
  EXPECT_EQ(rpc__thread_cancel_timeout(), 12);
  signed32 other = 0;
  std::thread([&] { other = rpc__thread_cancel_timeout(); }).join();
  EXPECT_EQ(other, rpc_c_cancel_infinite_timeout);
}

TEST_F(Mgmt, ServerStackSize) {
  unsigned32 st;
  rpc_mgmt_set_server_stack_size(100000, &st);
  EXPECT_EQ(st, rpc_s_ok);
  EXPECT_EQ(dce_pthread_attr_getstacksize(rpc_g_server_pthread_attr), 102400);
  rpc_mgmt_set_server_stack_size(0xFFFFFFFFu, &st);
  EXPECT_EQ(st, rpc_s_invalid_arg);
  EXPECT_EQ(dce_pthread_attr_getstacksize(rpc_g_server_pthread_attr), 102400);
}

TEST_F(Mgmt, LocalStatisticsSumThePresentProtocols) {
  if (!stand_ins_) GTEST_SKIP() << fakeprot::kNotRunning;
  fakeprot::seed_counters();
  rpc_stats_vector_p_t v = nullptr;
  unsigned32 st;
  rpc_mgmt_inq_stats(nullptr, &v, &st);
  ASSERT_EQ(st, rpc_s_ok);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->count, 4u);
  EXPECT_EQ(v->stats[rpc_c_stats_calls_in], 22u);
  EXPECT_EQ(v->stats[rpc_c_stats_calls_out], 11u);
  EXPECT_EQ(v->stats[rpc_c_stats_pkts_in], 44u);
  EXPECT_EQ(v->stats[rpc_c_stats_pkts_out], 33u);
  rpc_mgmt_stats_vector_free(&v, &st);
  EXPECT_EQ(v, nullptr);
}

// A remote inquiry is checked before anything is sent; one that fails still
// hands out a statistics vector, and a failed name inquiry hands out none.
TEST_F(Mgmt, RemoteInquiriesCheckTheBindingFirst) {
  rpc_binding_handle_t incomplete = bind("ncadg_ip_udp:127.0.0.1");
  unsigned32 st;
  EXPECT_FALSE(rpc__mgmt_binding_check(incomplete, &st));
  EXPECT_EQ(st, rpc_s_binding_incomplete);
  rpc_stats_vector_p_t v = nullptr;
  rpc_mgmt_inq_stats(incomplete, &v, &st);
  EXPECT_EQ(st, rpc_s_binding_incomplete);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->count, 4u);
  rpc_mgmt_stats_vector_free(&v, &st);
  EXPECT_FALSE(rpc_mgmt_is_server_listening(incomplete, &st));
  EXPECT_EQ(st, rpc_s_binding_incomplete);
  rpc_mgmt_stop_server_listening(incomplete, &st);
  EXPECT_EQ(st, rpc_s_binding_incomplete);
  rpc_if_id_vector_p_t ids = nullptr;
  rpc_mgmt_inq_if_ids(incomplete, &ids, &st);
  EXPECT_EQ(st, rpc_s_binding_incomplete);

  // With an object the mapper could resolve it.
  const uuid_t object = parse("0097d2f2-3a9a-11d0-8a7a-00a0c9052cd1");
  rpc_binding_set_object(incomplete, &object, &st);
  EXPECT_TRUE(rpc__mgmt_binding_check(incomplete, &st));
  EXPECT_EQ(st, rpc_s_ok);
  rpc_binding_handle_t with_endpoint = bind("ncadg_ip_udp:127.0.0.1[5000]");
  EXPECT_TRUE(rpc__mgmt_binding_check(with_endpoint, &st));
  rpc_binding_free(&incomplete, &st);
  rpc_binding_free(&with_endpoint, &st);

  EXPECT_FALSE(rpc__mgmt_binding_check(nullptr, &st));
  EXPECT_EQ(st, rpc_s_invalid_binding);

  // Without an authentication module the name inquiry is refused; a
  // protocol out of range likewise; nothing is handed out.
  unsigned char sentinel[1];
  unsigned_char_p_t name = sentinel;
  for (unsigned32 protocol : {rpc_c_authn_default, 1u, 5u}) {
    rpc_mgmt_inq_server_princ_name(nullptr, protocol, &name, &st);
    EXPECT_EQ(st, rpc_s_unknown_authn_service) << protocol;
    EXPECT_EQ(name, nullptr);
  }
}

TEST_F(Mgmt, LocalListeningAndStop) {
  if (!stand_ins_) GTEST_SKIP() << fakeprot::kNotRunning;
  unsigned32 st;
  EXPECT_FALSE(rpc_mgmt_is_server_listening(nullptr, &st));
  EXPECT_EQ(st, rpc_s_ok);
  rpc_mgmt_stop_server_listening(nullptr, &st);
  EXPECT_EQ(st, rpc_s_not_listening);

  rpc_server_use_protseq(u("ncadg_ip_udp"), 0, &st);
  ASSERT_EQ(st, rpc_s_ok);
  unsigned32 listen_status = 1;
  std::thread listener([&] { rpc_server_listen(1, &listen_status); });
  ASSERT_TRUE(eventually([] {
    unsigned32 s;
    return rpc_mgmt_is_server_listening(nullptr, &s) != 0;
  }));
  // The remote stop is refused by default and the server goes on listening.
  rpc_binding_handle_t client = bind("ncadg_ip_udp:127.0.0.1[5000]");
  mgmt_stop_server_listening(client, &st);
  EXPECT_EQ(st, rpc_s_mgmt_op_disallowed);
  EXPECT_TRUE(rpc_mgmt_is_server_listening(nullptr, &st));
  rpc_mgmt_stop_server_listening(nullptr, &st);
  EXPECT_EQ(st, rpc_s_ok);
  listener.join();
  EXPECT_EQ(listen_status, rpc_s_ok);
  rpc_binding_free(&client, &st);
  cancel_rpc_thread();
  fakeprot::close_sockets();
}

// The application's answer, by operation; stop listening refused without one.
std::atomic<unsigned32> allowed_ops{0};
boolean32 authorize(rpc_binding_handle_t, unsigned32 op, unsigned32 *status) {
  *status = 0x1234;  // whatever the function leaves is replaced
  return (allowed_ops >> op) & 1 ? TRUE : FALSE;
}

TEST_F(Mgmt, AuthorizationMatrix) {
  rpc_binding_handle_t client = bind("ncadg_ip_udp:127.0.0.1[5000]");
  unsigned32 st;
  for (unsigned32 op = 0; op <= 4; op++) {
    const boolean32 dflt = op == rpc_c_mgmt_stop_server_listen ? FALSE : TRUE;
    EXPECT_EQ(rpc__mgmt_authorization_check(client, op, dflt, &st), dflt) << op;
    EXPECT_EQ(st, dflt ? rpc_s_ok : rpc_s_mgmt_op_disallowed) << op;
  }
  EXPECT_TRUE(mgmt_is_server_listening(client, &st));
  unsigned32 count = 4, values[4];
  mgmt_inq_stats(client, &count, values, &st);
  EXPECT_EQ(st, rpc_s_ok);

  rpc_mgmt_set_authorization_fn(authorize, &st);
  EXPECT_EQ(st, rpc_s_ok);
  for (unsigned32 mask : {0u, 0x1fu, 0x08u, 0x17u}) {
    allowed_ops = mask;
    for (unsigned32 op = 0; op <= 4; op++) {
      const bool allowed = (mask >> op) & 1;
      EXPECT_EQ(rpc__mgmt_authorization_check(client, op, TRUE, &st) != 0, allowed) << mask << " " << op;
      EXPECT_EQ(st, allowed ? rpc_s_ok : rpc_s_mgmt_op_disallowed);
    }
  }
  allowed_ops = 0;
  EXPECT_FALSE(mgmt_is_server_listening(client, &st));
  EXPECT_EQ(st, rpc_s_mgmt_op_disallowed);
  count = 4;
  mgmt_inq_stats(client, &count, values, &st);
  EXPECT_EQ(st, rpc_s_mgmt_op_disallowed);
  EXPECT_EQ(count, 0u);
  unsigned char name[8] = "xxxxxxx";
  mgmt_inq_princ_name(client, 1, sizeof name, name, &st);
  EXPECT_EQ(st, rpc_s_mgmt_op_disallowed);
  EXPECT_EQ(name[0], 0);
  rrpc_are_you_there(client, &st);
  EXPECT_EQ(st, rrpc_s_op_refused);
  signed32 last = 7;
  rrpc_inq_stats(client, 3, values, &last, &st);
  EXPECT_EQ(st, rrpc_s_op_refused);
  EXPECT_EQ(last, -1);
  rrpc_if_spec_t ifspec[1];
  last = 7;
  rrpc_inq_interfaces(client, 0, ifspec, &last, &st);
  EXPECT_EQ(st, rrpc_s_op_refused);
  EXPECT_EQ(last, -1);
  rpc_if_id_vector_p_t ids = reinterpret_cast<rpc_if_id_vector_p_t>(&st);
  mgmt_inq_if_ids(client, &ids, &st);
  EXPECT_EQ(st, rpc_s_mgmt_op_disallowed);
  EXPECT_EQ(ids, nullptr);

  rpc_mgmt_set_authorization_fn(nullptr, &st);
  rpc_binding_free(&client, &st);
}

TEST_F(Mgmt, StatisticsManagersNeverWritePastTheCallersArray) {
  if (!stand_ins_) GTEST_SKIP() << fakeprot::kNotRunning;
  fakeprot::seen[1].calls_rcvd = 1;
  fakeprot::seen[1].pkts_rcvd = 2;
  fakeprot::seen[1].pkts_sent = 3;
  fakeprot::seen[1].calls_sent = 4;
  rpc_binding_handle_t client = bind("ncadg_ip_udp:127.0.0.1[5000]");
  unsigned32 st;
  const unsigned32 guard = 0xabababab;

  // Management order: calls in, calls out, packets in, packets out.
  struct Case {
    unsigned32 size, written;
  };
  for (const Case &c : {Case{0, 0}, Case{2, 2}, Case{4, 4}, Case{9, 4}}) {
    unsigned32 values[10];
    for (unsigned32 &v : values) v = guard;
    unsigned32 count = c.size;
    mgmt_inq_stats(client, &count, values, &st);
    EXPECT_EQ(st, rpc_s_ok);
    EXPECT_EQ(count, c.written) << c.size;
    const unsigned32 want[4] = {1, 4, 2, 3};
    for (unsigned32 i = 0; i < 10; i++) EXPECT_EQ(values[i], i < c.written ? want[i] : guard) << c.size << " " << i;
  }

  // Remote-management order: calls in, packets in, packets out, calls out,
  // then two zeros; the highest index reported is at most 3.
  struct RCase {
    unsigned32 max_index;
    signed32 last;
  };
  for (const RCase &c : {RCase{0, 0}, RCase{1, 1}, RCase{3, 3}, RCase{5, 3}, RCase{7, 3}}) {
    unsigned32 values[10];
    for (unsigned32 &v : values) v = guard;
    signed32 last = -2;
    rrpc_inq_stats(client, c.max_index, values, &last, &st);
    EXPECT_EQ(st, rpc_s_ok);
    EXPECT_EQ(last, c.last) << c.max_index;
    const unsigned32 want[6] = {1, 2, 3, 4, 0, 0};
    for (unsigned32 i = 0; i < 10; i++)
      EXPECT_EQ(values[i], i <= c.max_index && i < 6 ? want[i] : guard) << c.max_index << " " << i;
  }
  rpc_binding_free(&client, &st);
}

namespace echo3 {
rpc_if_rep_t make(const char *id, unsigned32 vers) {
  rpc_if_rep_t ifspec = {};
  ifspec.ifspec_vers = 1;
  ifspec.stub_rtl_if_vers = 2;
  ifspec.vers = vers;
  ifspec.id = parse(id);
  return ifspec;
}
rpc_if_rep_t a = make("11111111-0000-0000-0000-000000000001", 0x00020001);
rpc_if_rep_t b = make("11111111-0000-0000-0000-000000000002", 0x00000003);
rpc_if_rep_t c = make("11111111-0000-0000-0000-000000000003", 0x00010000);
pointer_t epv[1] = {nullptr};
}  // namespace echo3

TEST_F(Mgmt, InterfaceManagers) {
  rpc_binding_handle_t client = bind("ncadg_ip_udp:127.0.0.1[5000]");
  unsigned32 st;
  rrpc_if_spec_t specs[3];
  signed32 last = 9;
  rrpc_inq_interfaces(client, 2, specs, &last, &st);
  EXPECT_EQ(st, rrpc_s_interfaces_unavailable);
  EXPECT_EQ(last, -1);

  for (rpc_if_rep_t *ifspec : {&echo3::a, &echo3::b, &echo3::c}) {
    rpc_server_register_if(ifspec, nullptr, echo3::epv, &st);
    ASSERT_EQ(st, rpc_s_ok);
  }
  static_assert(sizeof(rrpc_if_spec_t) == 88, "the version-1.5 interface record");
  memset(specs, 0xee, sizeof specs);
  rrpc_inq_interfaces(client, 1, specs, &last, &st);
  EXPECT_EQ(st, rpc_s_ok);
  EXPECT_EQ(last, 1);
  const rpc_if_rep_t *registered[] = {&echo3::a, &echo3::b, &echo3::c};
  for (int i = 0; i < 2; i++) {
    const unsigned which = specs[i].id.node[5];
    ASSERT_TRUE(which >= 1 && which <= 3);
    EXPECT_EQ(specs[i].id.time_low, 0x11111111u);
    EXPECT_EQ(specs[i].vers, registered[which - 1]->vers);  // major | minor << 16
    EXPECT_EQ(specs[i].opcnt, 0);
    EXPECT_EQ(specs[i].pad, 0);
    for (unsigned16 port : specs[i].port) EXPECT_EQ(port, 0);
  }
  EXPECT_NE(specs[0].id.node[5], specs[1].id.node[5]);
  EXPECT_EQ(specs[2].vers, 0xeeeeeeeeu);  // record 2 untouched

  // The management manager builds its answer in stub memory.
  rpc__stub_enable_allocate();
  rpc_if_id_vector_p_t ids = nullptr;
  mgmt_inq_if_ids(client, &ids, &st);
  ASSERT_EQ(st, rpc_s_ok);
  ASSERT_NE(ids, nullptr);
  ASSERT_EQ(ids->count, 3u);
  EXPECT_EQ(rpctest::listed(ids, echo3::a.id, 1, 2), 1u);
  EXPECT_EQ(rpctest::listed(ids, echo3::b.id, 3, 0), 1u);
  EXPECT_EQ(rpctest::listed(ids, echo3::c.id, 0, 1), 1u);
  // ... and when stub memory runs out, hands back nothing.
  const auto saved = rpc_g_stub_system_alloc;
  static int budget;
  budget = 2;
  rpc_g_stub_system_alloc = [](size_t size) -> pointer_t { return budget-- > 0 ? malloc(size) : nullptr; };
  mgmt_inq_if_ids(client, &ids, &st);
  rpc_g_stub_system_alloc = saved;
  EXPECT_EQ(st, rpc_s_no_memory);
  EXPECT_EQ(ids, nullptr);
  rpc__stub_disable_allocate();
  rpc_binding_free(&client, &st);
}

// A module behind row 1 whose name fills the buffer without terminating it.
namespace longname {
void my_name(unsigned32 size, unsigned_char_p_t name, unsigned32 *status) {
  static const char text[] = "a-rather-long-principal-name";
  memcpy(name, text, size < sizeof text - 1 ? size : sizeof text - 1);
  *status = rpc_s_ok;
}
rpc_auth_epv_t epv = {nullptr, nullptr, nullptr, my_name, nullptr, nullptr, nullptr, nullptr};
pointer_t vectors[RPC_C_PROTOCOL_ID_MAX] = {nullptr, nullptr};
void init(rpc_auth_epv_p_t *e, rpc_auth_rpc_prot_epv_tbl_t *v, unsigned32 *status) {
  *e = &epv;
  *v = vectors;
  *status = rpc_s_ok;
}
}  // namespace longname

TEST(MgmtPrincName, NamesAreCutToTheBufferAndTerminated) {
  dce_pthread_init();
  fakeprot::install();
  rpc_authn_protocol_id_elt_t &row = rpc_g_authn_protocol_id[rpc_c_authn_dce_secret];
  if (!rpc__is_initialized()) row.auth_init = longname::init;
  rpc__init();
  if (row.epv != &longname::epv)
    GTEST_SKIP() << "the runtime was started before this test without its authentication module: run it in a "
                    "process of its own";
  unsigned32 st;
  unsigned_char_p_t name = nullptr;
  rpc_mgmt_inq_server_princ_name(nullptr, rpc_c_authn_default, &name, &st);
  ASSERT_EQ(st, rpc_s_ok);
  EXPECT_STREQ(reinterpret_cast<char *>(name), "a-rather-long-principal-name");
  rpc_string_free(&name, &st);

  rpc_binding_handle_t client = nullptr;
  rpc_binding_from_string_binding(u("ncadg_ip_udp:127.0.0.1[5000]"), &client, &st);
  unsigned char buffer[8];
  memset(buffer, 'z', sizeof buffer);
  mgmt_inq_princ_name(client, 1, 5, buffer, &st);
  EXPECT_EQ(st, rpc_s_ok);
  EXPECT_STREQ(reinterpret_cast<char *>(buffer), "a-ra");
  EXPECT_EQ(buffer[5], 'z');
  memset(buffer, 'z', sizeof buffer);
  mgmt_inq_princ_name(client, 1, 0, buffer, &st);
  EXPECT_NE(st, rpc_s_ok);
  EXPECT_EQ(buffer[0], 'z');
  rpc_binding_free(&client, &st);
}

}  // namespace

}  // namespace
}  // namespace commgmt_test
