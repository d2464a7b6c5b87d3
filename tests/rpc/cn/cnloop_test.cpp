// Calls of this runtime's client to this runtime's server over TCP
// loopback, through the call interface: hand-written stubs shape the
// pieces each side hands over, so fragmenting, reassembly, faults,
// rejections and cancels are seen end to end.
#include <stdlib.h>

#include <atomic>
#include <string>
#include <vector>

#include "cn_fixture.h"
#include "rpc/cn/cncall.h"
#include "rpc/combind.h"
#include "rpc/comcall.h"
#include "rpc/commgmt.h"
#include "rpc/comthctx.h"
#include "rpc/exc_handling.h"

namespace {

using cntest::Bytes;

// An iovector with room for n elements.
struct Vec {
  explicit Vec(size_t n) : store(sizeof(rpc_iovector_t) + n * sizeof(rpc_iovector_elt_t)) {}
  rpc_iovector_p_t get() { return reinterpret_cast<rpc_iovector_p_t>(store.data()); }
  std::vector<unsigned8> store;
};

// A vector of one element the stub keeps (the protocol copies it).
struct OneElement : Vec {
  OneElement(unsigned8 *data, unsigned32 len) : Vec(1) {
    get()->num_elt = 1;
    get()->elt[0] = {};
    get()->elt[0].flags = 1;
    get()->elt[0].buff_addr = get()->elt[0].data_addr = data;
    get()->elt[0].buff_len = get()->elt[0].data_len = len;
  }
};

void FreeBuffer(unsigned8 *b) { free(b); }

// Bytes handed over as pieces of `piece` bytes each in a buffer of its
// own (released by the protocol), at most `per_vec` pieces per transmit.
void SendPieces(rpc_call_handle_t call, const Bytes &data, size_t piece, size_t per_vec, bool last,
                rpc_iovector_elt_t *reply, unsigned8 *drep, unsigned32 *st) {
  size_t at = 0;
  *st = rpc_s_ok;
  do {
    Vec v(per_vec);
    rpc_iovector_p_t iov = v.get();
    iov->num_elt = 0;
    while (iov->num_elt < per_vec && at < data.size()) {
      size_t n = std::min(piece, data.size() - at);
      auto *b = static_cast<unsigned8 *>(malloc(n));
      memcpy(b, data.data() + at, n);
      rpc_iovector_elt_t &e = iov->elt[iov->num_elt++];
      e = {};
      e.buff_dealloc = FreeBuffer;
      e.buff_addr = e.data_addr = b;
      e.buff_len = e.data_len = static_cast<unsigned32>(n);
      at += n;
    }
    if (last && at >= data.size())
      rpc_comm_transceive(call, iov, reply, reinterpret_cast<rpc_drep_p_t>(drep), st);
    else
      rpc_comm_transmit(call, iov, st);
  } while (*st == rpc_s_ok && at < data.size());
}

// Every piece that is still to come, appended to *into.
unsigned32 ReceiveRest(rpc_call_handle_t call, rpc_iovector_elt_t *elt, Bytes *into) {
  unsigned32 st = rpc_s_ok;
  for (;;) {
    if (elt->data_len) into->insert(into->end(), elt->data_addr, elt->data_addr + elt->data_len);
    bool empty = elt->data_len == 0 && !elt->buff_addr;
    if (elt->buff_dealloc && elt->buff_addr) elt->buff_dealloc(elt->buff_addr);
    if (empty) return st;
    rpc_comm_receive(call, elt, &st);
    if (st != rpc_s_ok) return st;
  }
}

// ---- The server's interface ----
// 0: echo, the answer in 2048-byte buffers; 1: a fault with a 4-byte body
// from the stub; 2: waits up to 30 s for a cancel and answers whether one
// came; 3: sleeps 3 s deaf to cancels; 4 operations.
std::atomic<int> manager_cancels{0};
std::atomic<bool> stubborn_done{false};
std::atomic<unsigned32> stubborn_status{0};

void EchoStub(rpc_binding_handle_t, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
              rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *st) {
  Bytes req;
  *st = ReceiveRest(call, elt, &req);
  if (*st != rpc_s_ok) return;
  if (req.empty()) {
    // Nothing to answer with but the call still gets its (empty) reply.
    unsigned8 none = 0;
    OneElement v(&none, 0);
    rpc_comm_transmit(call, v.get(), st);
    return;
  }
  SendPieces(call, req, 2048, 8, false, nullptr, nullptr, st);
}

void FaultStub(rpc_binding_handle_t, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
               rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *st) {
  Bytes req;
  *st = ReceiveRest(call, elt, &req);
  static unsigned8 body[4] = {0xde, 0xc0, 0xad, 0x0b};
  OneElement v(body, 4);
  rpc_comm_transmit_fault(call, v.get(), st);
}

void SleepStub(rpc_binding_handle_t, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
               rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *st) {
  Bytes req;
  *st = ReceiveRest(call, elt, &req);
  volatile unsigned8 cancelled = 0;
  // As generated stubs do, cancels reach only the manager.
  int previous = dce_pthread_setcancel(DCE_CANCEL_ON);
  TRY
    for (int i = 0; i < 300; i++) {
      dce_timespec_t tenth = {0, 100000000};
      dce_pthread_delay_np(&tenth);
    }
  CATCH(exc_e_cancel)
    cancelled = 1;
    manager_cancels++;
  ENDTRY
  dce_pthread_setcancel(previous);
  static unsigned8 answer[2];
  answer[0] = cancelled;
  OneElement v(answer, 1);
  rpc_comm_transmit(call, v.get(), st);
}

// Sleeps 3 s where no cancel can reach it, then answers.
void StubbornStub(rpc_binding_handle_t, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
                  rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *st) {
  Bytes req;
  *st = ReceiveRest(call, elt, &req);
  std::this_thread::sleep_for(std::chrono::seconds(3));
  static unsigned8 answer[1] = {7};
  OneElement v(answer, 1);
  rpc_comm_transmit(call, v.get(), st);
  stubborn_status = *st;
  stubborn_done = true;
}

rpc_v2_server_stub_proc_t stubs[] = {EchoStub, FaultStub, SleepStub, StubbornStub};
rpc_syntax_id_t ndr = {{0x8a885d04, 0x1ceb, 0x11c9, 0x9f, 0xe8, {0x08, 0x00, 0x2b, 0x10, 0x48, 0x60}}, 2};
pointer_t mgr[4] = {};
rpc_if_rep_t loop_if = {1, 4, 0x00000001,
                        {0x6a0f3c52, 0x1b2d, 0x4e11, 0x9a, 0x31, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}},
                        2, {0, nullptr}, {1, &ndr}, reinterpret_cast<pointer_t>(stubs), mgr};

Bytes Payload(size_t n, unsigned seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; i++) b[i] = static_cast<unsigned8>((i * 131 + seed * 7 + (i >> 9)) & 0xff);
  return b;
}

class CnLoop : public cntest::CnServer {
 protected:
  rpc_binding_handle_t binding = nullptr;

  void SetUp() override {
    cntest::CnServer::SetUp();
    unsigned32 st;
    rpc_server_register_if(&loop_if, nullptr, nullptr, &st);
    ASSERT_EQ(st, rpc_s_ok);
    std::string text = "ncacn_ip_tcp:127.0.0.1[" + std::to_string(port) + "]";
    rpc_binding_from_string_binding(reinterpret_cast<const unsigned char *>(text.c_str()), &binding, &st);
    ASSERT_EQ(st, rpc_s_ok);
  }
  void TearDown() override {
    unsigned32 st;
    if (binding) rpc_binding_free(&binding, &st);
    rpc_server_unregister_if(&loop_if, nullptr, &st);
    cntest::CnServer::TearDown();
  }

  struct Outcome {
    unsigned32 st = 1;
    Bytes reply;
    boolean32 ran = TRUE;
  };

  // One call of the operation: the request in pieces, the whole reply.
  Outcome Call(unsigned32 op, const Bytes &req, size_t piece = 2048, size_t per_vec = 8) {
    Outcome out;
    rpc_call_handle_t call = nullptr;
    rpc_transfer_syntax_p_t syntax = nullptr;
    rpc_comm_start_call(binding, 0, &loop_if, op, &call, &syntax, &out.st);
    if (out.st != rpc_s_ok) return out;
    rpc_iovector_elt_t reply = {};
    unsigned8 drep[4] = {};
    if (req.empty()) {
      Vec v(1);
      v.get()->num_elt = 0;
      rpc_comm_transceive(call, v.get(), &reply, reinterpret_cast<rpc_drep_p_t>(drep), &out.st);
    } else {
      SendPieces(call, req, piece, per_vec, true, &reply, drep, &out.st);
    }
    if (out.st == rpc_s_ok) out.st = ReceiveRest(call, &reply, &out.reply);
    unsigned32 st;
    out.ran = rpc_comm_did_mgr_execute(call, &st);
    rpc_comm_end_call(&call, &st);
    return out;
  }
};

TEST_F(CnLoop, BodiesOfEverySizeComeBackIntact) {
  struct Case {
    size_t size;
    size_t piece;  // bytes per element handed over
    size_t per_vec;
  };
  const Case cases[] = {
      {0, 1, 1}, {7, 7, 1}, {5000, 5000, 1}, {5000, 100, 15}, {1 << 20, 2048, 8}, {1 << 20, 1 << 20, 1},
      {1 << 20, 150, 40},
  };
  for (const Case &c : cases) {
    Bytes req = Payload(c.size, static_cast<unsigned>(c.size + c.piece));
    Outcome out = Call(0, req, c.piece, c.per_vec);
    EXPECT_EQ(out.st, rpc_s_ok) << c.size << "/" << c.piece;
    EXPECT_TRUE(out.reply == req) << c.size << "/" << c.piece << ": " << out.reply.size() << " bytes back";
    EXPECT_TRUE(out.ran);
  }
  EXPECT_GE(rpc_g_cn_stats.calls_rcvd.load(), 7u);
  EXPECT_GE(rpc_g_cn_stats.calls_sent.load(), 7u);
}

// The local management calls read the protocol's counters, which each
// side of a call advances.
TEST_F(CnLoop, LocalStatisticsAreTheProtocolsCounters) {
  Outcome out = Call(0, Payload(5000, 9));
  ASSERT_EQ(out.st, rpc_s_ok);
  // The caller may see its answer before the server's side has counted
  // the fragment it sent: wait until both sides agree.
  EXPECT_TRUE(eventually([] { return rpc_g_cn_stats.pkts_rcvd.load() == rpc_g_cn_stats.pkts_sent.load(); }));
  rpc_stats_vector_p_t stats = nullptr;
  unsigned32 st;
  rpc_mgmt_inq_stats(nullptr, &stats, &st);
  ASSERT_EQ(st, rpc_s_ok);
  EXPECT_EQ(stats->stats[rpc_c_stats_calls_in], 1u);
  EXPECT_EQ(stats->stats[rpc_c_stats_calls_out], 1u);
  // Every packet is counted on both sides of the loopback: the bind and
  // its answer, two request and two response fragments.
  EXPECT_EQ(stats->stats[rpc_c_stats_pkts_in], rpc_g_cn_stats.pkts_rcvd.load());
  EXPECT_EQ(stats->stats[rpc_c_stats_pkts_out], rpc_g_cn_stats.pkts_sent.load());
  EXPECT_EQ(stats->stats[rpc_c_stats_pkts_in], stats->stats[rpc_c_stats_pkts_out]);
  EXPECT_EQ(rpc_g_cn_stats.pstats[RPC_C_CN_PKT_REQUEST].sent.load(), 2u);
  EXPECT_EQ(rpc_g_cn_stats.pstats[RPC_C_CN_PKT_RESPONSE].rcvd.load(), 2u);
  rpc_mgmt_stats_vector_free(&stats, &st);
  EXPECT_TRUE(rpc_mgmt_is_server_listening(nullptr, &st));
}

TEST_F(CnLoop, AFaultFromTheStubReachesTheCallerWithItsBody) {
  rpc_call_handle_t call = nullptr;
  rpc_transfer_syntax_p_t syntax = nullptr;
  unsigned32 st;
  rpc_comm_start_call(binding, 0, &loop_if, 1, &call, &syntax, &st);
  ASSERT_EQ(st, rpc_s_ok);
  Vec v(1);
  v.get()->num_elt = 0;
  rpc_iovector_elt_t reply = {};
  unsigned8 drep[4];
  rpc_comm_transceive(call, v.get(), &reply, reinterpret_cast<rpc_drep_p_t>(drep), &st);
  EXPECT_EQ(st, rpc_s_call_faulted);
  rpc_iovector_elt_t fault = {};
  rpc_comm_receive_fault(call, &fault, reinterpret_cast<rpc_drep_p_t>(drep), &st);
  EXPECT_EQ(st, rpc_s_ok);
  ASSERT_EQ(fault.data_len, 4u);
  EXPECT_EQ(Bytes(fault.data_addr, fault.data_addr + 4), (Bytes{0xde, 0xc0, 0xad, 0x0b}));
  EXPECT_EQ(drep[0], 0x10);  // the packet's label: little-endian, ASCII
  rpc__iovector_elt_release(&fault);
  rpc_comm_receive_fault(call, &fault, reinterpret_cast<rpc_drep_p_t>(drep), &st);
  EXPECT_EQ(st, rpc_s_no_fault);
  EXPECT_EQ(fault.buff_addr, nullptr);
  EXPECT_TRUE(rpc_comm_did_mgr_execute(call, &st));
  rpc_comm_end_call(&call, &st);
}

// The server refuses what it cannot run: the caller sees the runtime's
// status for the fault's NCA status, and that the manager did not run.
TEST_F(CnLoop, RejectedCallsFailWithTheirStatusAndTheManagerNotRun) {
  Outcome out = Call(4, Payload(10, 1));
  EXPECT_EQ(out.st, rpc_s_op_rng_error);
  EXPECT_FALSE(out.ran);

  unsigned32 st;
  rpc_server_unregister_if(&loop_if, nullptr, &st);
  ASSERT_EQ(st, rpc_s_ok);
  out = Call(0, Payload(10, 2));
  EXPECT_EQ(out.st, rpc_s_unknown_if);
  EXPECT_FALSE(out.ran);
}

// A thread of the runtime that makes one call.
struct Caller {
  std::function<void()> body;
  dce_pthread_t thread = nullptr;
  std::atomic<bool> done{false};
  static dce_pthread_addr_t Run(dce_pthread_addr_t arg) {
    auto *c = static_cast<Caller *>(arg);
    c->body();
    c->done = true;
    return nullptr;
  }
  void Start() { dce_pthread_create(&thread, nullptr, Run, this); }
  void Join() {
    dce_pthread_join(thread, nullptr);
    dce_pthread_detach(&thread);
  }
};

TEST_F(CnLoop, ACancelledCallerForwardsTheCancelAndGetsTheManagersAnswer) {
  manager_cancels = 0;
  Outcome out;
  Caller c;
  c.body = [&] { out = Call(2, Payload(3, 3)); };
  c.Start();
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  EXPECT_FALSE(c.done);
  dce_pthread_cancel(c.thread);
  c.Join();
  EXPECT_EQ(out.st, rpc_s_ok);
  ASSERT_EQ(out.reply.size(), 1u);
  EXPECT_EQ(out.reply[0], 1);  // the manager saw the cancel
  EXPECT_EQ(manager_cancels, 1);
}

TEST_F(CnLoop, ACancelTimeoutFailsTheCallOrphansItAndRepostsTheCancel) {
  Outcome out;
  std::atomic<bool> reposted{false};
  stubborn_done = false;
  Caller c;
  c.body = [&] {
    unsigned32 st;
    rpc_mgmt_set_cancel_timeout(1, &st);
    out = Call(3, Payload(3, 3));
    // The cancel comes back to the caller when the call ends.
    volatile bool seen = false;
    TRY
      dce_pthread_testcancel();
    CATCH(exc_e_cancel)
      seen = true;
    ENDTRY
    reposted = seen;
  };
  c.Start();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  dce_pthread_cancel(c.thread);
  c.Join();
  EXPECT_EQ(out.st, rpc_s_cancel_timeout);
  EXPECT_TRUE(reposted);
  // The server learned of the orphan: the stub's late answer is refused.
  ASSERT_TRUE(eventually([] { return stubborn_done.load(); }));
  EXPECT_EQ(stubborn_status, rpc_s_call_orphaned);
}

}  // namespace
