// The authentication module vector as the call engine uses it, through a
// module that exists only here: it pads bodies to 8 bytes, writes an
// 8-byte trailer (a mark and the body's byte sum) behind each data packet
// and checks it on receipt.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "rpc/dg/dgauth.h"
#include "rpc/dg/dgcall.h"
#include "rpc/dg/dgpool.h"
#include "rpc/rpcsts.h"
#include "tests/rpc/dg/wire.h"

namespace {

const unsigned8 kWireId = 0x7A;

struct Module {
  int encrypts = 0, pre_sends = 0, checks = 0;
  unsigned32 pre_send_status = rpc_s_ok;
  unsigned32 check_status = rpc_s_ok;
} module;

unsigned8 sum(const unsigned8 *p, size_t n) {
  unsigned8 s = 0;
  for (size_t i = 0; i < n; i++) s = static_cast<unsigned8>(s + p[i]);
  return s;
}

void t_encrypt(rpc_key_info_p_t, rpc_dg_xmitq_elt_p_t, unsigned32 *status) {
  module.encrypts++;
  *status = rpc_s_ok;
}

void t_pre_send(rpc_key_info_p_t, rpc_dg_xmitq_elt_p_t xqe, rpc_dg_pkt_hdr_p_t, rpc_socket_iovec_t *, int,
                unsigned8 *end, unsigned32 *status) {
  module.pre_sends++;
  const unsigned8 mark[7] = {'T', 'R', 'L', 'R', 0, 0, 0};
  memcpy(end, mark, 7);
  end[7] = sum(xqe->body, xqe->body_len);
  *status = module.pre_send_status;
}

void t_recv_ck(rpc_key_info_p_t, rpc_dg_recvq_elt_p_t rqe, unsigned8 *end, unsigned32 *status) {
  module.checks++;
  bool ok = memcmp(end, "TRLR", 4) == 0 && end[7] == sum(RPC_DG_RQE_BODY(rqe), rqe->hdrp->len);
  *status = ok ? module.check_status : nca_s_invalid_auth_trailer;
}

rpc_dg_auth_epv_t test_epv = {kWireId, 8, 8, nullptr, nullptr, t_encrypt, t_pre_send, t_recv_ck,
                              nullptr, nullptr,  nullptr};
rpc_key_info_t test_key;

class DgAuth : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    rpc__dg_pkt_pool_init();
    module = Module();
    w = new Wire();
    for (rpc_dg_call_p_t c : {&w->ccall, &w->scall}) {
      c->key_info = &test_key;
      c->auth_epv = &test_epv;
    }
  }
  void TearDown() override {
    delete w;
    EXPECT_EQ(rpc_g_dg_pkt_pool.active_rqes, 0u);
    EXPECT_EQ(rpc_g_dg_pkt_pool.active_xqes, 0u);
    rpc__dg_pkt_pool_teardown();
  }
  // Sends data from the client; what the server's stub got and both
  // statuses come back.
  void exchange(const std::vector<uint8_t> &data, std::vector<uint8_t> *got, unsigned32 *sst, unsigned32 *rst) {
    std::atomic<bool> sent{false}, received{false};
    std::thread sender([&] {
      Wire::stub_send(&w->ccall, data, sst);
      sent = true;
    });
    std::thread receiver([&] {
      Wire::stub_receive(&w->scall, got, rst);
      received = true;
    });
    w->run_until([&] { return sent.load() && (received.load() || w->ccall.status != rpc_s_ok); }, 20000);
    if (!received.load()) {
      RPC_DG_CALL_LOCK(&w->scall);
      rpc__dg_call_signal_failure(&w->scall, rpc_s_comm_failure);
      RPC_DG_CALL_UNLOCK(&w->scall);
    }
    sender.join();
    receiver.join();
  }
  Wire *w = nullptr;
};

TEST_F(DgAuth, DataPacketsCarryTheModulesTrailerAndPaddedBodies) {
  std::vector<uint8_t> data(1001);
  for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<uint8_t>(i * 3);
  std::vector<uint8_t> got;
  unsigned32 sst = 1, rst = 1;
  exchange(data, &got, &sst, &rst);
  EXPECT_EQ(sst, rpc_s_ok);
  EXPECT_EQ(rst, rpc_s_ok);
  // The last fragment's body was padded to a whole block.
  ASSERT_EQ(got.size(), 1008u);
  EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + 1001), data);
  EXPECT_EQ(module.encrypts, 3);
  EXPECT_EQ(module.checks, 3);
  std::vector<unsigned> lens;
  for (const WirePkt &p : w->seen) {
    if (p.ptype() == RPC_C_DG_PT_REQUEST) {
      EXPECT_EQ(p.bytes[78], kWireId);
      EXPECT_EQ(p.len() % 8, 0u);
      ASSERT_EQ(p.bytes.size(), 80u + p.len() + 8u);
      EXPECT_EQ(memcmp(&p.bytes[80 + p.len()], "TRLR\0\0\0", 7), 0);
      EXPECT_EQ(p.bytes.back(), sum(&p.bytes[80], p.len()));
      if (p.fragnum() == lens.size()) lens.push_back(p.len());
    } else {
      EXPECT_EQ(p.bytes[78], 0);  // facks go without a trailer
      EXPECT_EQ(p.bytes.size(), 80u + p.len());
    }
  }
  EXPECT_EQ(lens, (std::vector<unsigned>{400, 400, 208}));
}

TEST_F(DgAuth, ForeignOrMissingTrailersAreRefused) {
  struct Case {
    const char *name;
    uint8_t auth_proto;
    size_t trailer;
    unsigned32 want;
  };
  const Case cases[] = {
      {"another module", 0x55, 8, nca_s_invalid_auth_trailer},
      {"no module", 0, 8, nca_s_invalid_auth_trailer},
      {"trailer cut short", kWireId, 7, nca_s_invalid_auth_trailer},
      {"a bad trailer", kWireId, 8, nca_s_invalid_auth_trailer},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    w->next_exchange();
    w->scall.key_info = &test_key;
    w->scall.auth_epv = &test_epv;
    HdrFields h;
    h.auth_proto = k.auth_proto;
    h.len = 8;
    h.seq = w->seq;
    std::vector<uint8_t> b = h.bytes();
    for (int i = 0; i < 8; i++) b.push_back(static_cast<uint8_t>(i));
    const uint8_t trailer[8] = {'T', 'R', 'L', 'R', 0, 0, 0, static_cast<uint8_t>(k.trailer == 8 && k.auth_proto == kWireId ? 99 : 28)};
    b.insert(b.end(), trailer, trailer + k.trailer);
    w->csock.send_to(w->ssock, b);
    ASSERT_TRUE(w->ssock.readable(1000));
    w->pump();
    std::vector<uint8_t> got;
    unsigned32 st;
    Wire::stub_receive(&w->scall, &got, &st);
    EXPECT_EQ(st, k.want);
    EXPECT_TRUE(got.empty());
  }
  // A check answering 0x16c9a10c lets the packet through.
  w->next_exchange();
  w->scall.key_info = &test_key;
  w->scall.auth_epv = &test_epv;
  module.check_status = rpc_s_dg_auth_keep;
  HdrFields h;
  h.auth_proto = kWireId;
  h.len = 8;
  h.seq = w->seq;
  std::vector<uint8_t> b = h.bytes();
  for (int i = 0; i < 8; i++) b.push_back(static_cast<uint8_t>(i));
  const uint8_t trailer[8] = {'T', 'R', 'L', 'R', 0, 0, 0, 28};
  b.insert(b.end(), trailer, trailer + 8);
  w->csock.send_to(w->ssock, b);
  ASSERT_TRUE(w->ssock.readable(1000));
  w->pump();
  std::vector<uint8_t> got;
  unsigned32 st;
  Wire::stub_receive(&w->scall, &got, &st);
  EXPECT_EQ(st, rpc_s_ok);
  EXPECT_EQ(got.size(), 8u);
}

TEST_F(DgAuth, AFailedPreSendFailsTheCall) {
  module.pre_send_status = 0x16c9a0ffu;
  std::vector<uint8_t> got;
  unsigned32 sst = 1, rst = 1;
  exchange(std::vector<uint8_t>(100, 1), &got, &sst, &rst);
  EXPECT_EQ(sst, 0x16c9a0ffu);
  EXPECT_EQ(w->ccall.status, 0x16c9a0ffu);
  EXPECT_TRUE(got.empty());
  for (const WirePkt &p : w->seen) EXPECT_NE(p.ptype(), (unsigned)RPC_C_DG_PT_REQUEST);
}

}  // namespace
