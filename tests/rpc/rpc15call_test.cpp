// Version-1.5 handles and rpc_$sar against a datagram server of this
// runtime on 127.0.0.1: replies of every size, the bound flag and the
// broadcast of an idempotent call on an unbound handle, and the handle
// operations' statuses.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <setjmp.h>
#include <string.h>
#include <sys/socket.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "rpc/combind.h"
#include "rpc/comcall.h"
#include "rpc/comif.h"
#include "rpc/cominit.h"
#include "rpc/comnet.h"
#include "rpc/comprot.h"
#include "rpc/dg/dgsock.h"
#include "rpc/pfm15.h"
#include "rpc/rpc15.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcsts.h"
#include "rpc/win32/ipnaf.h"
#include "rpc/win32/nafutil.h"
#include "tests/rpc/rpc15_fixture.h"
#include "tests/rpc/rpc_test.h"

namespace {

using v15test::SarResult;
using v15test::sar;
using v15test::sockaddr_ip;

std::atomic<int> g_runs{0};

// A version-2 server for the version-1.5 client: operation 0 answers the
// number of bytes its request's first word asks for (byte i = i * 7 + 1).
void stub_sized(rpc_binding_handle_t, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
                rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *status) {
  g_runs++;
  unsigned32 n = 0;
  if (elt->data_len >= 4) memcpy(&n, elt->data_addr, 4);
  if (elt->buff_addr) rpc__iovector_elt_release(elt);
  static std::vector<unsigned8> body;
  body.resize(n);
  for (unsigned32 i = 0; i < n; i++) body[i] = static_cast<unsigned8>(i * 7 + 1);
  rpc_iovector_t iov{};
  iov.num_elt = 1;
  iov.elt[0].flags = 1;
  iov.elt[0].data_addr = body.data();
  iov.elt[0].data_len = n;
  *status = rpc_s_ok;
  if (n) rpc_comm_transmit(call, &iov, status);
}
rpc_v2_server_stub_proc_t g_sepv[1] = {stub_sized};
pointer_t g_mepv[1] = {nullptr};

// The IP family's broadcast list, pointed at this host.
void loopback_broadcast(unsigned32, unsigned32 protseq_id, rpc_addr_vector_p_t *addrs, unsigned32 *status) {
  rpc_addr_vector_p_t v = rpc__naf_addr_vector_alloc(1);
  rpc_addr_p_t a = rpc__naf_std_addr_new(sizeof(rpc_ip_addr_t), protseq_id, sizeof(rpc_sockaddr_in_t), 2);
  reinterpret_cast<rpc_ip_addr_p_t>(a)->sa.addr = htonl(INADDR_LOOPBACK);
  v->len = 1;
  v->addrs[0] = a;
  *addrs = v;
  *status = rpc_s_ok;
}

class Rpc15Call : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    g_runs = 0;
    if (!v15test::datagram_protocol_runs()) GTEST_SKIP() << v15test::kNoDatagramProtocol;
    broadcast = rpc_g_naf_id[RPC_C_NAF_ID_IP].epv->naf_get_broadcast;
    unsigned32 st;
    rpc_server_use_protseq(reinterpret_cast<const unsigned char *>("ncadg_ip_udp"), 4, &st);
    ASSERT_EQ(st, rpc_s_ok);
    port = v15test::server_port();
    ASSERT_NE(port, 0u);
    v15.vers = 3;
    v15.opcnt = 1;
    v15.id = {0x3a1c5e70, 0x21f4, 0x11d1, 0x9a, 0x0c, {0x08, 0x00, 0x1e, 0x05, 0x2c, 0xd1}};
    ifspec.ifspec_vers = 1;
    ifspec.opcnt = 1;
    ifspec.vers = 3;
    ifspec.stub_rtl_if_vers = 2;
    ifspec.id = v15.id;
    ifspec.server_epv = reinterpret_cast<pointer_t>(g_sepv);
    rpc_server_register_if(&ifspec, nullptr, reinterpret_cast<pointer_t>(g_mepv), &st);
    ASSERT_EQ(st, rpc_s_ok);
    listener = std::thread([this] { rpc_server_listen(2, &listen_status); });
    ASSERT_TRUE(eventually([] { return rpc__server_is_listening() != 0; }));
  }
  void TearDown() override {
    unsigned32 st;
    rpc__server_stop_listening(&st);
    if (listener.joinable()) listener.join();
    // The next test registers the interface again, and finds the family's
    // own broadcast list.
    rpc_server_unregister_if(&ifspec, nullptr, &st);
    if (broadcast) rpc_g_naf_id[RPC_C_NAF_ID_IP].epv->naf_get_broadcast = broadcast;
  }
  SarResult ask(rpc_$handle_t h, unsigned32 options, unsigned32 n, unsigned32 room = 1024) {
    std::vector<unsigned8> request(100, 0);
    memcpy(request.data(), &n, 4);
    return sar(h, options, &v15, 0, request, room);
  }
  static bool bound(rpc_$handle_t h) {
    auto *c = reinterpret_cast<rpc_dg_binding_client_p_t>(rpc_$binding_from_handle(h));
    return (c->flags & RPC_C_DG_BH_BOUND) != 0;
  }
  static unsigned32 calls_sent() {
    rpc_comm_stats_t stats{};
    rpc__comm_inq_stats(&stats);
    return stats.calls_sent;
  }
  unsigned port = 0;
  decltype(rpc_naf_epv_t::naf_get_broadcast) broadcast = nullptr;
  std::thread listener;
  unsigned32 listen_status = 1;
  rpc_$if_spec_t v15{};
  rpc_if_rep_t ifspec{};
};

TEST_F(Rpc15Call, RepliesLandInTheCallersBufferOrInANewArea) {
  unsigned32 st;
  socket_$addr_t to = sockaddr_ip(INADDR_LOOPBACK, port);
  rpc_$handle_t h = rpc_$bind(nullptr, &to, 16, &st);
  ASSERT_EQ(st, 0u);
  ASSERT_TRUE(bound(h));

  SarResult r = ask(h, 0, 1000);
  ASSERT_EQ(r.signalled, 0u);
  EXPECT_EQ(r.st, 0u);
  EXPECT_EQ(r.must_free, 0);
  EXPECT_TRUE(r.in_callers_buffer);
  ASSERT_EQ(r.reply.size(), 1000u);
  for (unsigned32 i = 0; i < 1000; i++) ASSERT_EQ(r.reply[i], static_cast<unsigned8>(i * 7 + 1)) << i;
  EXPECT_EQ(r.drep, 0x0001u) << "little-endian integers, ASCII, IEEE";

  r = ask(h, 0, 3000);
  ASSERT_EQ(r.signalled, 0u);
  EXPECT_EQ(r.must_free, 1);
  EXPECT_FALSE(r.in_callers_buffer);
  ASSERT_EQ(r.reply.size(), 3000u);
  for (unsigned32 i = 0; i < 3000; i++) ASSERT_EQ(r.reply[i], static_cast<unsigned8>(i * 7 + 1)) << i;

  r = ask(h, 0, 0);
  ASSERT_EQ(r.signalled, 0u);
  EXPECT_EQ(r.reply.size(), 0u);
  EXPECT_EQ(r.drep, v15test::kUntouchedDrep) << "an empty reply leaves the word alone";
  EXPECT_EQ(r.must_free, 0);
  EXPECT_EQ(g_runs, 3);
  rpc_$free_handle(h, &st);
  EXPECT_EQ(st, 0u);
}

TEST_F(Rpc15Call, AnUnboundHandleNeedsIdempotenceAndThenBroadcasts) {
  unsigned32 st;
  rpc_$handle_t h = rpc_$alloc_handle(nullptr, socket_$internet, &st);
  ASSERT_EQ(st, 0u);
  ASSERT_NE(h, nullptr);
  EXPECT_FALSE(bound(h));
  socket_$addr_t sa;
  unsigned32 len = 0;
  rpc_$inq_binding(h, &sa, &len, &st);
  EXPECT_EQ(st, 0u);
  EXPECT_EQ(sa.family, socket_$internet);
  EXPECT_EQ(len, 16u);

  const unsigned32 before = calls_sent();
  SarResult r = ask(h, 0, 10);
  EXPECT_EQ(r.signalled, rpc_$not_idempotent);
  EXPECT_EQ(calls_sent(), before) << "no call was started";
  EXPECT_EQ(g_runs, 0);

  // The idempotent call goes to the broadcast list with the interface's
  // well-known port, and the answer binds the handle to its server.
  rpc_g_naf_id[RPC_C_NAF_ID_IP].epv->naf_get_broadcast = loopback_broadcast;
  v15.port[socket_$internet] = static_cast<unsigned16>(port);
  r = ask(h, rpc_$idempotent, 10);
  ASSERT_EQ(r.signalled, 0u);
  EXPECT_EQ(r.reply.size(), 10u);
  EXPECT_TRUE(bound(h));
  rpc_$inq_binding(h, &sa, &len, &st);
  EXPECT_EQ(sa.family, socket_$internet);
  EXPECT_EQ((sa.data[0] << 8) | sa.data[1], static_cast<int>(port));
  EXPECT_EQ(sa.data[2], 127);
  // Bound now: an at-most-once call goes straight to that server.
  r = ask(h, 0, 20);
  ASSERT_EQ(r.signalled, 0u);
  EXPECT_EQ(r.reply.size(), 20u);
  EXPECT_EQ(g_runs, 2);
  rpc_$free_handle(h, &st);
}

TEST_F(Rpc15Call, AFailedCallIsSignalledMapped) {
  unsigned32 st;
  // An interface the server does not have: the server's reject maps to
  // the version-1.5 unknown-interface status.
  socket_$addr_t to = sockaddr_ip(INADDR_LOOPBACK, port);
  rpc_$handle_t h = rpc_$bind(nullptr, &to, 16, &st);
  v15.id.time_low ^= 1;
  SarResult r = ask(h, rpc_$idempotent, 10);
  EXPECT_EQ(r.signalled, rpc_$unk_if);
  EXPECT_EQ(r.reply.size(), 0u);
  rpc_$free_handle(h, &st);
}

TEST(Rpc15Handles, BindInquireDuplicateClearAndFree) {
  dce_pthread_init();
  if (!v15test::datagram_protocol_runs()) GTEST_SKIP() << v15test::kNoDatagramProtocol;
  unsigned32 st;
  uuid_t object = {0x11223344, 0x5566, 0x7788, 0x99, 0xaa, {1, 2, 3, 4, 5, 6}};
  socket_$addr_t to = sockaddr_ip(0x0a000001, 0x1234);
  rpc_$handle_t h = rpc_$bind(&object, &to, 16, &st);
  ASSERT_EQ(st, 0u);
  uuid_t got{};
  rpc_$inq_object(h, &got, &st);
  EXPECT_EQ(st, 0u);
  EXPECT_EQ(memcmp(&got, &object, sizeof got), 0);
  socket_$addr_t sa{};
  unsigned32 len = 0;
  rpc_$inq_binding(h, &sa, &len, &st);
  EXPECT_EQ(st, 0u);
  EXPECT_EQ(len, 16u);
  EXPECT_EQ(memcmp(&sa, &to, 16), 0);
  EXPECT_TRUE(rpc_$binding_from_handle(h)->addr_has_endpoint);

  rpc_$handle_t dup = rpc_$dup_handle(h, &st);
  ASSERT_EQ(st, 0u);
  EXPECT_EQ(rpc_$binding_from_handle(dup), rpc_$binding_from_handle(h));
  EXPECT_EQ(rpc_$binding_from_handle(h)->refcnt, 2);
  rpc_$free_handle(dup, &st);
  EXPECT_EQ(st, 0u);
  EXPECT_EQ(rpc_$binding_from_handle(h)->refcnt, 1);

  // The server's port goes, the host stays.
  rpc_$clear_server_binding(h, &st);
  EXPECT_EQ(st, 0u);
  rpc_$inq_binding(h, &sa, &len, &st);
  EXPECT_EQ(sa.data[0] | sa.data[1], 0);
  EXPECT_EQ(memcmp(sa.data + 2, to.data + 2, 4), 0);
  // Both go, and the handle is unbound.
  rpc_$clear_binding(h, &st);
  EXPECT_EQ(st, 0u);
  rpc_$inq_binding(h, &sa, &len, &st);
  EXPECT_EQ(memcmp(sa.data, socket_$addr_t{}.data, 14), 0);
  auto *c = reinterpret_cast<rpc_dg_binding_client_p_t>(rpc_$binding_from_handle(h));
  EXPECT_EQ(c->flags & RPC_C_DG_BH_BOUND, 0u);
  rpc_$free_handle(h, &st);
  EXPECT_EQ(st, 0u);
}

TEST(Rpc15Handles, SetBindingMarksAnEndpointByTheWholePort) {
  dce_pthread_init();
  if (!v15test::datagram_protocol_runs()) GTEST_SKIP() << v15test::kNoDatagramProtocol;
  unsigned32 st;
  struct Case {
    unsigned16 family;
    unsigned32 port;
    unsigned32 status;
    bool endpoint;
  } cases[] = {
      {socket_$internet, 100, 0, true},      // a port below 256 is a port
      {socket_$internet, 0x1234, 0, true},
      {socket_$internet, 0x1200, 0, true},
      {socket_$internet, 0, 0, false},
      {socket_$ipx, 0x1234, 0x1c01ffff, false},  // no IPX bindings here
      {socket_$unspec, 0x1234, rpc_$cant_create_sock, false},
      {5, 0x1234, rpc_$cant_create_sock, false},
  };
  for (const Case &k : cases) {
    for (bool with_address : {false, true}) {
      SCOPED_TRACE(testing::Message() << k.family << " port " << k.port << " address " << with_address);
      rpc_$handle_t h = rpc_$alloc_handle(nullptr, with_address ? socket_$internet : socket_$unspec, &st);
      ASSERT_EQ(st, 0u);
      socket_$addr_t to = sockaddr_ip(0x0a000002, k.port);
      to.family = k.family;
      rpc_$set_binding(h, &to, 16, &st);
      EXPECT_EQ(st, k.status);
      rpc_binding_rep_t *b = rpc_$binding_from_handle(h);
      auto *c = reinterpret_cast<rpc_dg_binding_client_p_t>(b);
      if (k.status == 0) {
        EXPECT_EQ(b->addr_has_endpoint, k.endpoint ? 1u : 0u);
        EXPECT_EQ(c->flags & RPC_C_DG_BH_BOUND, RPC_C_DG_BH_BOUND);
        socket_$addr_t sa{};
        unsigned32 len;
        rpc_$inq_binding(h, &sa, &len, &st);
        EXPECT_EQ(memcmp(&sa, &to, 16), 0);
      } else {
        EXPECT_EQ(c->flags & RPC_C_DG_BH_BOUND, 0u);
        EXPECT_EQ(b->rpc_addr != nullptr, with_address) << "a refused family makes no address";
      }
      rpc_$free_handle(h, &st);
    }
  }
}

TEST(Rpc15Handles, WithoutAddressOrHandle) {
  dce_pthread_init();
  if (!v15test::datagram_protocol_runs()) GTEST_SKIP() << v15test::kNoDatagramProtocol;
  unsigned32 st;
  rpc_$handle_t h = rpc_$alloc_handle(nullptr, socket_$unspec, &st);
  ASSERT_EQ(st, 0u);
  socket_$addr_t sa;
  unsigned32 len;
  rpc_$inq_binding(h, &sa, &len, &st);
  EXPECT_EQ(st, rpc_$not_bound);
  rpc_$clear_binding(h, &st);
  EXPECT_EQ(st, rpc_$not_bound);
  rpc_$clear_server_binding(h, &st);
  EXPECT_EQ(st, rpc_$not_bound);
  rpc_$free_handle(h, &st);
  EXPECT_EQ(st, 0u);
  for (unsigned32 family : {5u, 13u, 17u, 6u}) {
    EXPECT_EQ(rpc_$alloc_handle(nullptr, family, &st), nullptr) << family;
    EXPECT_NE(st, 0u);
  }
  socket_$addr_t nb{};
  nb.family = socket_$netbios;
  EXPECT_EQ(rpc_$bind(nullptr, &nb, 16, &st), nullptr);
  EXPECT_EQ(st, 0x1c01ffffu);
  uuid_t activity = {1, 2, 3, 4, 5, {6, 7, 8, 9, 10, 11}};
  EXPECT_EQ(rpc_$activity_handle(&activity, &st), nullptr);
  EXPECT_EQ(st, rpc_$not_in_call);
}

// A start-up without the datagram protocol leaves no handle to make, with
// an address or without one.
TEST(Rpc15Handles, WithoutTheDatagramProtocolNoHandleIsMade) {
  dce_pthread_init();
  if (rpc__is_initialized()) GTEST_SKIP() << kStartedBefore;
  EXPECT_EXIT(
      {
        rpc_g_protocol_id[RPC_C_PROTOCOL_ID_NCADG].prot_init = nullptr;
        rpc__init();
        unsigned32 unspec_st = 0;
        unsigned32 inet_st = 0;
        const bool refused = rpc_$alloc_handle(nullptr, socket_$unspec, &unspec_st) == nullptr &&
                             rpc_$alloc_handle(nullptr, socket_$internet, &inet_st) == nullptr;
        _exit(refused && unspec_st == 0x1c01ffffu && inet_st == 0x1c01ffffu ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
