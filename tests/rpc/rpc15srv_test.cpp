// A version-1.5 client calling a version-1.5 server of this runtime over
// 127.0.0.1: routines registered by rpc_$register and rpc_$register_mgr
// on a well-known port, their replies, faults and statuses, an activity
// handle taken during a call, the packet pool's teardown, and the layer's
// smaller calls.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "rpc/combind.h"
#include "rpc/comcall.h"
#include "rpc/cominit.h"
#include "rpc/commgmt.h"
#include "rpc/comnet.h"
#include "rpc/comobj.h"
#include "rpc/dg/dgccall.h"
#include "rpc/dg/dgpool.h"
#include "rpc/dg/dgscall.h"
#include "rpc/exc_handling.h"
#include "rpc/rpc15.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcsts.h"
#include "tests/rpc/rpc15_fixture.h"
#include "tests/rpc/rpc_test.h"

namespace {

// The pool's counters, read as the runtime's threads write them: under the
// pool's lock.
struct PoolCounts {
  unsigned32 free_count, reservations, active_rqes, active_xqes;
};
PoolCounts pool_counts() {
  RPC_MUTEX_LOCK(rpc_g_dg_pkt_pool.pkt_mutex);
  PoolCounts p{rpc_g_dg_pkt_pool.free_count, rpc_g_dg_pkt_pool.reservations, rpc_g_dg_pkt_pool.active_rqes,
               rpc_g_dg_pkt_pool.active_xqes};
  RPC_MUTEX_UNLOCK(rpc_g_dg_pkt_pool.pkt_mutex);
  return p;
}

using v15test::SarResult;
using v15test::sar;
using v15test::sockaddr_ip;

std::atomic<bool> g_hold{false};
std::atomic<bool> g_in_routine{false};
uuid_t g_activity;
std::atomic<unsigned32> g_request_len{0};

unsigned8 pattern(unsigned32 i) { return static_cast<unsigned8>(i * 5 + 3); }

// 0: a reply of the size the request's first word asks, in the reply
// buffer when it fits, else in an area of its own; the request must be
// the pattern after its first word.
void op_sized(rpc_$handle_t, unsigned8 *request, unsigned32 request_len, unsigned8 *reply_buf, unsigned32 reply_max,
              rpc_$drep_t, unsigned8 **reply, unsigned32 *reply_len, unsigned8 *must_free, unsigned32 *st) {
  g_request_len = request_len;
  unsigned32 n = 0;
  memcpy(&n, request, 4);
  for (unsigned32 i = 4; i < request_len; i++)
    if (request[i] != pattern(i)) {
      *st = 0x1c010016;  // the request came in damaged
      return;
    }
  unsigned8 *out = reply_buf;
  if (n > reply_max) {
    out = static_cast<unsigned8 *>(rpc_$malloc(n));
    *must_free = 1;
  }
  for (unsigned32 i = 0; i < n; i++) out[i] = pattern(i);
  *reply = out;
  *reply_len = n;
  *st = 0;
}
// 1: raises.
void op_raise(rpc_$handle_t, unsigned8 *, unsigned32, unsigned8 *, unsigned32, rpc_$drep_t, unsigned8 **,
              unsigned32 *, unsigned8 *, unsigned32 *) {
  exc_raise_status(exc_s_intdiv);
}
// 2: reports a status of its own.
void op_status(rpc_$handle_t, unsigned8 *, unsigned32, unsigned8 *, unsigned32, rpc_$drep_t, unsigned8 **,
               unsigned32 *reply_len, unsigned8 *, unsigned32 *st) {
  *reply_len = 0;
  *st = 0x1c010003;
}
// 3: waits while the test holds it, noting its call's activity.
void op_wait(rpc_$handle_t h, unsigned8 *, unsigned32, unsigned8 *, unsigned32, rpc_$drep_t, unsigned8 **,
             unsigned32 *reply_len, unsigned8 *, unsigned32 *st) {
  auto *server = reinterpret_cast<rpc_dg_binding_server_p_t>(rpc_$binding_from_handle(h));
  g_activity = server->scall->c.xq.hdr.actuid;
  g_in_routine = true;
  while (g_hold) usleep(1000);
  *reply_len = 0;
  *st = 0;
}
const rpc_$server_routine_t g_routines[] = {op_sized, op_raise, op_status, op_wait};

// The stub form: the manager vector's first entry answers.
void stub_sized(rpc_$handle_t h, unsigned8 *request, unsigned32 request_len, unsigned8 *reply_buf,
                unsigned32 reply_max, rpc_$drep_t drep, void *mgr_epv, unsigned8 **reply, unsigned32 *reply_len,
                unsigned8 *must_free, unsigned32 *st) {
  static_cast<rpc_$server_routine_t *>(mgr_epv)[0](h, request, request_len, reply_buf, reply_max, drep, reply,
                                                   reply_len, must_free, st);
}
const rpc_$server_stub_t g_stubs[] = {stub_sized};
rpc_$server_routine_t g_manager[] = {op_sized};

// A port nothing listens on now.
unsigned16 free_port() {
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

rpc_$if_spec_t make_if(unsigned32 first, unsigned16 opcnt) {
  rpc_$if_spec_t s{};
  s.vers = 1;
  s.opcnt = opcnt;
  s.id = {first, 0x4d1e, 0x11d2, 0x8c, 0x33, {0x08, 0x00, 0x1e, 0x05, 0x7a, 0x10}};
  return s;
}

class Rpc15Server : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    g_in_routine = false;
    if (!v15test::datagram_protocol_runs()) GTEST_SKIP() << v15test::kNoDatagramProtocol;
    plain = make_if(0x6b0a1c01, 4);
    unsigned32 st = rpc_$cant_bind_sock;
    // The port found free may be taken by another test's socket before the
    // server binds it: then another is tried.
    for (int tries = 0; tries < 20 && st == rpc_$cant_bind_sock; tries++) {
      plain.port[socket_$internet] = free_port();
      rpc_$register(&plain, g_routines, &st);
      ASSERT_EQ(st, 0u);
      rpc_$use_family_wk(socket_$internet, &plain, &server, &len, &st);
      if (st == rpc_$cant_bind_sock) {
        unsigned32 ust;
        rpc_$unregister(&plain, &ust);
        ASSERT_EQ(ust, 0u);
      }
    }
    ASSERT_EQ(st, 0u);
    ASSERT_EQ(len, 16u);
    ASSERT_EQ(server.family, socket_$internet);
    ASSERT_EQ((server.data[0] << 8) | server.data[1], plain.port[socket_$internet]) << "the well-known port";
    listener = std::thread([this] { rpc_$listen(2, &listen_status); });
    ASSERT_TRUE(eventually([] { return rpc__server_is_listening() != 0; }));
    socket_$addr_t to = sockaddr_ip(INADDR_LOOPBACK, plain.port[socket_$internet]);
    h = rpc_$bind(nullptr, &to, 16, &st);
    ASSERT_EQ(st, 0u);
  }
  void TearDown() override {
    if (IsSkipped()) return;
    unsigned32 st;
    g_hold = false;
    if (h) rpc_$free_handle(h, &st);
    rpc_$shutdown(&st);
    if (listener.joinable()) listener.join();
    // The next test registers the interface again, at a well-known port of
    // its own (a test that unregistered it already is told so).
    rpc_$unregister(&plain, &st);
  }
  SarResult ask(const rpc_$if_spec_t *ifspec, unsigned32 op, unsigned32 n, unsigned32 request_len = 100,
                unsigned32 options = 0, rpc_$handle_t on = nullptr) {
    std::vector<unsigned8> request(request_len);
    for (unsigned32 i = 4; i < request_len; i++) request[i] = pattern(i);
    memcpy(request.data(), &n, 4);
    return sar(on ? on : h, options, ifspec, op, request, 1024);
  }
  // The fault body the server sends for a call, read through the call
  // interface.
  unsigned32 fault_body(const rpc_$if_spec_t *ifspec, unsigned32 op) {
    rpc_if_rep_t rep{};
    rep.ifspec_vers = 1;
    rep.opcnt = ifspec->opcnt;
    rep.vers = ifspec->vers;
    rep.id = ifspec->id;
    rep.stub_rtl_if_vers = 1;
    rpc_call_handle_t call = nullptr;
    rpc_transfer_syntax_p_t syntax = nullptr;
    unsigned32 st;
    rpc_comm_start_call(rpc_$binding_from_handle(h), rpc_c_call_idempotent, &rep, op, &call, &syntax, &st);
    EXPECT_EQ(st, rpc_s_ok);
    unsigned8 body[4] = {};
    rpc_iovector_t in{};
    in.num_elt = 1;
    in.elt[0].data_addr = body;
    in.elt[0].data_len = 4;
    rpc_iovector_elt_t out{};
    unsigned8 drep[4];
    rpc_comm_transceive(call, &in, &out, reinterpret_cast<rpc_drep_p_t>(drep), &st);
    EXPECT_EQ(st, rpc_s_call_faulted);
    unsigned32 value = 0;
    rpc_iovector_elt_t fault{};
    rpc_comm_receive_fault(call, &fault, reinterpret_cast<rpc_drep_p_t>(drep), &st);
    EXPECT_EQ(st, rpc_s_ok);
    if (st == rpc_s_ok && fault.data_len == 4) memcpy(&value, fault.data_addr, 4);
    if (fault.buff_addr) rpc__iovector_elt_release(&fault);
    rpc_comm_end_call(&call, &st);
    return value;
  }
  rpc_$if_spec_t plain{};
  socket_$addr_t server{};
  unsigned32 len = 0;
  std::thread listener;
  unsigned32 listen_status = 1;
  rpc_$handle_t h = nullptr;
};

TEST_F(Rpc15Server, RoutinesAnswerInEverySize) {
  for (unsigned32 n : {1000u, 3000u, 0u}) {
    SCOPED_TRACE(n);
    SarResult r = ask(&plain, 0, n);
    ASSERT_EQ(r.signalled, 0u);
    ASSERT_EQ(r.reply.size(), n);
    for (unsigned32 i = 0; i < n; i++) ASSERT_EQ(r.reply[i], pattern(i)) << i;
    EXPECT_EQ(r.must_free, n > 1024 ? 1 : 0);
  }
  // A request of three fragments reaches the routine whole (it fits the
  // first blast: the sender never waits for an acknowledgement).
  SarResult r = ask(&plain, 0, 8, 3500);
  ASSERT_EQ(r.signalled, 0u);
  EXPECT_EQ(g_request_len, 3500u);
  EXPECT_EQ(r.reply.size(), 8u);
}

TEST_F(Rpc15Server, FailuresEndTheCallWithAFault) {
  EXPECT_EQ(ask(&plain, 1, 0).signalled, rpc_$unknown_status) << "the fault status has no version-1.5 form";
  EXPECT_EQ(fault_body(&plain, 1), 0xDEADBEEFu) << "a routine that raised";
  EXPECT_EQ(ask(&plain, 2, 0).signalled, rpc_$unknown_status);
  EXPECT_EQ(fault_body(&plain, 2), 0x1c010003u) << "the routine's own status";
  EXPECT_EQ(ask(&plain, 7, 0).signalled, rpc_$op_rng_error);

  // Stubs without manager vector: the default's marker is no vector.
  rpc_$if_spec_t stubbed = make_if(0x6b0a1c02, 1);
  unsigned32 st;
  rpc_$register_mgr(nullptr, &stubbed, g_stubs, nullptr, &st);
  ASSERT_EQ(st, 0u);
  EXPECT_EQ(fault_body(&stubbed, 0), rpc_$unk_mgr);
  rpc_$unregister(&stubbed, &st);
  EXPECT_EQ(st, 0u);
  // With one, for objects of a type.
  uuid_t type = {0x70, 1, 2, 3, 4, {5, 6, 7, 8, 9, 10}}, object = {0x71, 1, 2, 3, 4, {5, 6, 7, 8, 9, 10}};
  rpc_$register_mgr(&type, &stubbed, g_stubs, g_manager, &st);
  ASSERT_EQ(st, 0u);
  rpc_$register_object(&object, &type, &st);
  ASSERT_EQ(st, 0u);
  socket_$addr_t to = sockaddr_ip(INADDR_LOOPBACK, plain.port[socket_$internet]);
  rpc_$handle_t typed = rpc_$bind(&object, &to, 16, &st);
  SarResult r = ask(&stubbed, 0, 5, 100, 0, typed);
  EXPECT_EQ(r.signalled, 0u);
  EXPECT_EQ(r.reply.size(), 5u);
  rpc_$free_handle(typed, &st);
  rpc_$unregister(&stubbed, &st);  // the typed manager too, for the tests after
  EXPECT_EQ(st, 0u);
  rpc_object_set_type(&object, nullptr, &st);
  rpc_$unregister(&plain, &st);
  EXPECT_EQ(st, 0u);
  EXPECT_EQ(ask(&plain, 0, 4).signalled, rpc_$unk_if) << "unregistered";
}

TEST_F(Rpc15Server, AnActivityHandleSharesTheLiveCallsBinding) {
  g_hold = true;
  std::thread caller([this] {
    SarResult r = ask(&plain, 3, 0);
    EXPECT_EQ(r.signalled, 0u);
  });
  ASSERT_TRUE(eventually([] { return g_in_routine.load(); }));
  unsigned32 st;
  rpc_binding_rep_t *b = rpc_$binding_from_handle(h);
  const signed8 refs = b->refcnt;
  rpc_$handle_t activity = rpc_$activity_handle(&g_activity, &st);
  ASSERT_EQ(st, 0u);
  ASSERT_NE(activity, nullptr);
  EXPECT_EQ(rpc_$binding_from_handle(activity), b);
  EXPECT_EQ(b->refcnt, refs + 1);
  // The looked-up call is neither left locked nor kept: a second handle
  // leaves its reference count as it was.
  auto call_refs = [] {
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    rpc_dg_ccall_p_t c = rpc__dg_ccallt_lookup(&g_activity, 0xFFFF);
    unsigned refs = c ? c->c.refcnt : 0;
    if (c) {
      rpc_dg_call_p_t cc = &c->c;
      rpc__dg_call_release(&cc);
    }
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return refs;
  };
  const unsigned before = call_refs();
  ASSERT_GT(before, 0u);
  rpc_$handle_t second = rpc_$activity_handle(&g_activity, &st);
  ASSERT_EQ(st, 0u);
  EXPECT_EQ(call_refs(), before);
  rpc_$free_handle(second, &st);

  // A teardown while the call runs changes nothing.
  const unsigned32 free_before = pool_counts().free_count;
  rpc__dg_pkt_pool_teardown();
  EXPECT_TRUE(rpc__is_initialized());
  EXPECT_EQ(pool_counts().free_count, free_before);
  EXPECT_GT(pool_counts().reservations, RPC_C_DG_PKT_INIT_RESERVATIONS);

  g_hold = false;
  caller.join();
  rpc_$free_handle(activity, &st);
  EXPECT_EQ(st, 0u);
  EXPECT_EQ(b->refcnt, refs);
}

TEST_F(Rpc15Server, ATeardownRebuildsOnlyThePool) {
  ASSERT_EQ(ask(&plain, 0, 10, 100, rpc_$idempotent).signalled, 0u);
  // The call thread gives its reservation back after the reply is sent.
  ASSERT_TRUE(eventually([] {
    const PoolCounts p = pool_counts();
    return p.reservations == RPC_C_DG_PKT_INIT_RESERVATIONS && p.active_rqes == 0 && p.active_xqes == 0;
  }));
  rpc__dg_pkt_pool_teardown();
  EXPECT_FALSE(rpc__is_initialized());
  EXPECT_EQ(rpc_g_dg_pkt_pool.free_count, 0u);
  EXPECT_EQ(rpc_g_dg_pkt_pool.max_pkt_count, 0u);
  // The next public call builds the pool again; the registered interface,
  // the listener and its socket are still there.
  unsigned32 st;
  rpc_$handle_t other = rpc_$alloc_handle(nullptr, socket_$unspec, &st);
  EXPECT_EQ(st, 0u);
  EXPECT_TRUE(rpc__is_initialized());
  EXPECT_EQ(rpc_g_dg_pkt_pool.max_pkt_count, RPC_C_DG_PKT_MAX_COUNT);
  EXPECT_GT(rpc_g_dg_pkt_pool.free_count, 0u);
  rpc_$free_handle(other, &st);
  SarResult r = ask(&plain, 0, 10);
  EXPECT_EQ(r.signalled, 0u);
  EXPECT_EQ(r.reply.size(), 10u);
}

TEST(Rpc15Family, UseFamilyAndInetAddresses) {
  dce_pthread_init();
  if (!v15test::datagram_protocol_runs()) GTEST_SKIP() << v15test::kNoDatagramProtocol;
  socket_$addr_t a{};
  unsigned32 len = 0, st;
  rpc_$use_family(5, &a, &len, &st);
  EXPECT_EQ(st, rpc_$unknown_status);
  rpc_$use_family(socket_$ipx, &a, &len, &st);
  EXPECT_NE(st, 0u) << "no IPX sockets here";
  rpc_$use_family(socket_$internet, &a, &len, &st);
  ASSERT_EQ(st, 0u);
  EXPECT_EQ(len, 16u);
  EXPECT_EQ(a.family, socket_$internet);
  EXPECT_NE(a.data[0] | a.data[1], 0) << "a dynamic port";

  socket_$addr_t to = sockaddr_ip(0x0a010203, 135);
  rpc_$handle_t h = rpc_$bind(nullptr, &to, 16, &st);
  unsigned32 in = 0;
  rpc_get_inaddr(h, &in, &st);
  EXPECT_EQ(st, 0u);
  EXPECT_EQ(in, htonl(0x0a010203));
  to = sockaddr_ip(0xFFFFFFFF, 135);
  rpc_$set_binding(h, &to, 16, &st);
  rpc_get_inaddr(h, &in, &st);
  EXPECT_EQ(st, 0u);
  EXPECT_EQ(in, 0xFFFFFFFFu) << "the broadcast address is an address";
  rpc_$free_handle(h, &st);
  h = rpc_$alloc_handle(nullptr, socket_$unspec, &st);
  rpc_get_inaddr(h, &in, &st);
  EXPECT_EQ(st, rpc_$not_bound);
  rpc_$free_handle(h, &st);
}

TEST(Rpc15Misc, TimersFloatsMemoryAndShutdownChecks) {
  dce_pthread_init();
  if (!v15test::datagram_protocol_runs()) GTEST_SKIP() << v15test::kNoDatagramProtocol;
  unsigned32 st;
  socket_$addr_t to = sockaddr_ip(0x0a010203, 135);
  rpc_$handle_t h = rpc_$bind(nullptr, &to, 16, &st);
  EXPECT_FALSE(rpc_$set_short_timer(h, 1, &st)) << "the default timeout is not short";
  EXPECT_EQ(st, 0u);
  EXPECT_TRUE(rpc_$set_short_timer(h, 0, &st)) << "it was short";
  EXPECT_FALSE(rpc_$set_short_timer(h, 0, &st));
  rpc_$free_handle(h, &st);

  // Big-endian IEEE (integer representation 0) into little-endian IEEE.
  const unsigned8 single_be[4] = {0x40, 0x49, 0x0f, 0xdb};
  float f = 0;
  rpc_$cvt_float_single(0x0000, 0x0001, single_be, &f);
  EXPECT_FLOAT_EQ(f, 3.14159274f);
  const unsigned8 double_be[8] = {0xc0, 0x00, 0, 0, 0, 0, 0, 0};
  double d = 0;
  rpc_$cvt_float_double(0x0000, 0x0001, double_be, &d);
  EXPECT_EQ(d, -2.0);

  void *block = rpc_$alloc(10);
  ASSERT_NE(block, nullptr);
  rpc_$dealloc(block);
  char *text = nullptr;
  size_t size = 0;
  FILE *out = open_memstream(&text, &size);
  rpc_$dump_stats(out);
  fclose(out);
  EXPECT_STREQ(text, "**** Statistics dumping not supported in compat library ****\n");
  free(text);

  // Remote shutdown: only stopping the listener is ever refused.
  EXPECT_TRUE(rpc_$shutdown_check(nullptr, 0, &st));
  EXPECT_EQ(st, 0u);
  EXPECT_FALSE(rpc_$shutdown_check(nullptr, 3, &st));
  static std::atomic<int> asked{0};
  asked = 0;
  rpc_$allow_remote_shutdown(0, [](rpc_$handle_t handle, unsigned32 *) -> boolean32 {
    asked++;
    return handle == nullptr;
  }, &st);
  EXPECT_EQ(st, 0u);
  EXPECT_TRUE(rpc_$shutdown_check(nullptr, 3, &st));
  EXPECT_EQ(asked, 1);
  rpc_$allow_remote_shutdown(1, nullptr, &st);
  EXPECT_TRUE(rpc_$shutdown_check(nullptr, 3, &st));
  EXPECT_EQ(rpc_$unsupported_0(), 0u);
  // Refused again, and no authorization routine, for the tests after.
  rpc_$allow_remote_shutdown(0, nullptr, &st);
  EXPECT_FALSE(rpc_$shutdown_check(nullptr, 3, &st));
  rpc_mgmt_set_authorization_fn(nullptr, &st);
}

TEST(Rpc15Misc, TheDebugFlagSetsTheSwitchesOnce) {
  static bool ran_before = false;
  if (ran_before)
    GTEST_SKIP() << "the flag sets the switches once a process, and this test had them set before: run it in a "
                    "process of its own";
  ran_before = true;
  dce_pthread_init();
  rpc__init();
  EXPECT_EQ(rpc__dbg_level(23), 0);
  rpc_$debug = 255;
  rpc_$unsupported();
  EXPECT_EQ(rpc__dbg_level(0), 1);
  EXPECT_EQ(rpc__dbg_level(2), 7);
  EXPECT_EQ(rpc__dbg_level(24), 5);
  unsigned32 st;
  rpc__dbg_set_switches("23.1", &st);
  rpc_$unsupported();
  EXPECT_EQ(rpc__dbg_level(23), 1) << "set only once per process";
  rpc_$debug = 0;
  rpc__dbg_clear_switches();  // no traces for the tests after
}

}  // namespace
