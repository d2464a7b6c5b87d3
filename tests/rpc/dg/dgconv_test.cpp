// The client's side of the conversation interface: a raw server holds a
// call of this runtime open and asks the client about it with crafted
// conversation requests; who_are_you_auth goes through the queue and its
// thread. Time is the fake clock's.
#include <gtest/gtest.h>

#include <thread>

#include "rpc/comcall.h"
#include "rpc/combind.h"
#include "rpc/cominit.h"
#include "rpc/dg/dglive.h"
#include "rpc/dg/dgscall.h"
#include "rpc/ndr/convstub.h"
#include "rpc/rpcdbg.h"
#include "rpc/rpcsts.h"
#include "tests/rpc/dg/dgtest.h"

// The test program compiles its files in batches, one unit each: this
// file's names stay in a namespace of its own.
namespace dgconv_test {
namespace {

namespace {

rpc_if_rep_t kIfspec = {1, 4, 1, {0x0c0c0c0c, 0x5566, 0x7788, 0x99, 0xaa, {1, 2, 3, 4, 5, 6}}, 2, {0, nullptr},
                        {0, nullptr}, nullptr, nullptr};

// The server boot time the tests' conversation requests name.
constexpr uint32_t kBoot = 0x4000;

class DgConv : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    dce_time_use_fake(kFakeStart, 0);
    rpc__init();
    std::string text = "ncadg_ip_udp:127.0.0.1[" + std::to_string(ntohs(reinterpret_cast<sockaddr_in *>(&server.addr.sa)->sin_port)) + "]";
    unsigned32 st;
    rpc_binding_from_string_binding(reinterpret_cast<const unsigned char *>(text.c_str()), &h, &st);
    ASSERT_EQ(st, rpc_s_ok);
    // A call that waits for its answer; its request tells the client's
    // address and the activity.
    caller = std::thread([this] {
      rpc_call_handle_t call = nullptr;
      rpc_transfer_syntax_p_t syntax = nullptr;
      unsigned32 cst;
      rpc_comm_start_call(h, rpc_c_call_idempotent, &kIfspec, 0, &call, &syntax, &cst);
      if (cst != rpc_s_ok) return;
      rpc_iovector_t iov{};
      iov.num_elt = 1;
      rpc_iovector_elt_t out{};
      unsigned8 drep[4];
      rpc_comm_transceive(call, &iov, &out, reinterpret_cast<rpc_drep_p_t>(drep), &cst);
      if (out.buff_addr) rpc__iovector_elt_release(&out);
      rpc_comm_end_call(&call, &cst);
    });
    ASSERT_TRUE(server.readable(5000));
    socklen_t len = sizeof client;
    request.resize(2048);
    ssize_t n = recvfrom(server.elt.sock, request.data(), request.size(), 0, reinterpret_cast<sockaddr *>(&client),
                         &len);
    ASSERT_GE(n, 80);
    request.resize(static_cast<size_t>(n));
  }
  void TearDown() override {
    // The call's answer ends it.
    std::vector<uint8_t> r(request.begin(), request.begin() + 80);
    r[1] = RPC_C_DG_PT_RESPONSE;
    r[2] = 0;
    r[74] = r[75] = 0;
    const uint32_t boot = kBoot;  // what the conversation told the call
    memcpy(&r[56], &boot, 4);
    to_client(r);
    caller.join();
    unsigned32 st;
    rpc_binding_free(&h, &st);
  }
  // A conversation request about the call's activity (or another) with
  // the given body after the activity and boot time.
  std::vector<uint8_t> conv(uint16_t opnum, uint32_t boot, const std::vector<uint8_t> &more = {},
                            uint32_t vers = 3, bool own_activity = true, uint8_t act_byte = 0) {
    std::vector<uint8_t> act(request.begin() + 40, request.begin() + 56);
    if (!own_activity) act[15] ^= static_cast<uint8_t>(0x80 | act_byte), act[14] = act_byte;
    return conv_request(act.data(), opnum, boot, more, vers);
  }
  void to_client(const std::vector<uint8_t> &b) {
    sendto(server.elt.sock, b.data(), b.size(), 0, reinterpret_cast<sockaddr *>(&client), sizeof client);
  }
  // The next answer; the call's own pings are passed over.
  std::vector<uint8_t> answer(int wait_ms = 2000) {
    for (;;) {
      if (!server.readable(wait_ms)) return {};
      std::vector<uint8_t> b = server.recv_raw();
      if (b.size() < 2 || b[1] != RPC_C_DG_PT_PING) return b;
    }
  }
  LoopSock server;
  sockaddr_in client{};
  std::vector<uint8_t> request;
  rpc_binding_handle_t h = nullptr;
  std::thread caller;
};

TEST_F(DgConv, WhoAreYouRecordsTheBootTimeAndRefusesAnotherAndMalformedRequestsGetNothing) {
  uint32_t seq = le32(&request[64]);
  to_client(conv(0, 0x4000));
  std::vector<uint8_t> a = answer();
  ASSERT_EQ(a.size(), 88u);
  EXPECT_EQ(a[1], RPC_C_DG_PT_RESPONSE);
  EXPECT_EQ(a[4], 0x10);
  EXPECT_EQ(le32(&a[80]), seq);
  EXPECT_EQ(le32(&a[84]), 0u);
  to_client(conv(0, 0x4001));
  a = answer();
  ASSERT_EQ(a.size(), 88u);
  EXPECT_EQ(le32(&a[84]), 0x1c010009u);
  // who_are_you2 names this address space also for an unknown activity.
  to_client(conv(1, 0x4000, {}, 3, false, 1));
  a = answer();
  ASSERT_EQ(a.size(), 104u);
  EXPECT_EQ(memcmp(&a[84], &rpc_g_dg_my_cas_uuid, 16), 0);
  EXPECT_EQ(le32(&a[100]), 0x1c00000au);
  struct Case {
    const char *what;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> short_body = conv(2, 0x4000);
  short_body.pop_back();
  short_body[74] = 19;
  const Case cases[] = {
      {"operation 4", conv(4, 0x4000)},
      {"interface version 2", conv(0, 0x4000, {}, 2)},
      {"a 19-byte body", short_body},
      {"who_are_you_auth with n + 32 != len", conv(3, 0x4000, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"who_are_you_auth with a negative n", conv(3, 0x4000, {0xF4, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0})},
  };
  for (const Case &c : cases) {
    to_client(c.bytes);
    EXPECT_TRUE(answer(300).empty()) << c.what;
  }
  // are_you_there still answers.
  to_client(conv(2, 0x4000));
  a = answer();
  ASSERT_EQ(a.size(), 84u);
  EXPECT_EQ(le32(&a[80]), 0u);
}

TEST_F(DgConv, WhoAreYouAuthGoesThroughTheQueueWhichDropsDuplicatesAndTheHundredAndFirst) {
  unsigned32 st;
  rpc__dbg_set_switches("26.110", &st);  // the queue's thread waits 10 s before each answer
  ASSERT_EQ(st, rpc_s_ok);
  // n = 4: the word at 24, four input bytes, the largest output 64.
  const std::vector<uint8_t> auth_args = {4, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 64, 0, 0, 0};
  unsigned32 sleepers = dce_time_fake_waiters();
  to_client(conv(3, 0x4000, auth_args));
  ASSERT_TRUE(eventually([] { return rpc__dg_convq_count() == 1; }));
  // The queue's thread has begun its wait.
  ASSERT_TRUE(eventually([&] { return dce_time_fake_waiters() > sleepers; }));
  to_client(conv(3, 0x4000, auth_args));  // a duplicate
  HdrFields ping;
  ping.ptype = RPC_C_DG_PT_PING;
  ping.if1 = 0x333a2276, ping.if2 = 0, ping.if3 = 0;
  ping.if_vers = 3;
  ping.opnum = 3;
  ping.boot = 0;
  std::vector<uint8_t> p = ping.bytes();
  const uint8_t tail[8] = {0x0d, 0x00, 0x00, 0x80, 0x9c, 0x00, 0x00, 0x00};
  memcpy(&p[32], tail, 8);
  memcpy(&p[40], &request[40], 16);
  to_client(p);
  std::vector<uint8_t> w = answer();
  ASSERT_EQ(w.size(), 80u);
  EXPECT_EQ(w[1], RPC_C_DG_PT_WORKING);
  p[55] ^= 0x40;  // another activity: nothing queued for it
  to_client(p);
  w = answer();
  ASSERT_EQ(w.size(), 80u);
  EXPECT_EQ(w[1], RPC_C_DG_PT_NOCALL);
  for (uint8_t i = 1; i <= 100; i++) to_client(conv(3, 0x4000, auth_args, 3, false, i));
  ASSERT_TRUE(eventually([] { return rpc__dg_convq_count() == 100; }));
  // The listener has seen every request once the last one's ping gets
  // its answer: the hundred-and-first stayed out.
  p[54] = 100;
  p[55] = static_cast<uint8_t>(request[55] ^ (0x80 | 100));
  to_client(p);
  w = answer();
  ASSERT_EQ(w.size(), 80u);
  EXPECT_EQ(w[1], RPC_C_DG_PT_NOCALL);
  EXPECT_EQ(rpc__dg_convq_count(), 100u);
  // Ten seconds on, the first is answered: no module, so no output.
  dce_time_fake_advance(10000);
  std::vector<uint8_t> a = answer(5000);
  ASSERT_EQ(a.size(), 120u);
  EXPECT_EQ(a[1], RPC_C_DG_PT_RESPONSE);
  EXPECT_EQ(le16(&a[74]), 40u);
  EXPECT_EQ(le32(&a[80]), le32(&request[64]));             // the sequence
  EXPECT_EQ(memcmp(&a[84], &rpc_g_dg_my_cas_uuid, 16), 0);  // the address space
  EXPECT_EQ(le32(&a[100]), 64u);                            // the largest output
  EXPECT_EQ(le32(&a[108]), 0u);                             // no output
  EXPECT_EQ(le32(&a[116]), 0x16c9a010u);
  ASSERT_TRUE(eventually([] { return rpc__dg_convq_count() == 99; }));
  rpc__dbg_clear_switches();
}

// The liveness call a client makes goes out through the convc stub as a
// maybe, idempotent request of the convc interface whose body is the
// address-space UUID in this side's (little-endian) order; the caller
// does not wait for an answer.
TEST(DgConvc, IndyIsOneMaybeIdempotentRequestCarryingTheAddressSpace) {
  dce_pthread_init();
  rpc__init();
  LoopSock server;
  std::string text = "ncadg_ip_udp:127.0.0.1[" +
                     std::to_string(ntohs(reinterpret_cast<sockaddr_in *>(&server.addr.sa)->sin_port)) + "]";
  rpc_binding_handle_t h = nullptr;
  unsigned32 st;
  rpc_binding_from_string_binding(reinterpret_cast<const unsigned char *>(text.c_str()), &h, &st);
  ASSERT_EQ(st, rpc_s_ok);
  uuid_t cas = {0x01020304, 0x0506, 0x0708, 0x09, 0x0a, {0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0x10}};
  convc_v1_0_c_epv.convc_indy(h, &cas);
  ASSERT_TRUE(server.readable(5000));
  std::vector<uint8_t> q = server.recv_raw();
  ASSERT_EQ(q.size(), 96u);
  EXPECT_EQ(q[1], RPC_C_DG_PT_REQUEST);
  EXPECT_EQ(q[2], RPC_C_DG_PF_MAYBE | RPC_C_DG_PF_IDEMPOTENT);
  EXPECT_EQ(std::vector<uint8_t>(q.begin() + 4, q.begin() + 7), (std::vector<uint8_t>{0x10, 0, 0}));
  const uint8_t convc_id[16] = {0x14, 0x7f, 0x96, 0x4a, 0x00, 0x30, 0x00, 0x00,
                                0x0d, 0x00, 0x01, 0x28, 0x82, 0x00, 0x00, 0x00};
  EXPECT_EQ(memcmp(&q[24], convc_id, 16), 0);
  EXPECT_EQ(le32(&q[60]), 1u);  // interface version
  EXPECT_EQ(le16(&q[68]), 0u);  // operation
  EXPECT_EQ(le16(&q[74]), 16u);
  const uint8_t body[16] = {0x04, 0x03, 0x02, 0x01, 0x06, 0x05, 0x08, 0x07,
                            0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0x10};
  EXPECT_EQ(memcmp(&q[80], body, 16), 0);
  rpc_binding_free(&h, &st);
}

}  // namespace

}  // namespace
}  // namespace dgconv_test
