// Calls of this runtime's client to this runtime's server over TCP
// loopback, through the call interface: hand-written stubs shape the
// pieces each side hands over, so fragmenting, reassembly, faults,
// rejections and cancels are seen end to end.
#include <stdio.h>
#include <stdlib.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "cn_fixture.h"
#include "cn_relay.h"
#include "tests/rpc/if_listing.h"
#include "rpc/cn/cncall.h"
#include "rpc/combind.h"
#include "rpc/comcall.h"
#include "rpc/comcthd.h"
#include "rpc/commgmt.h"
#include "rpc/comthctx.h"
#include "rpc/exc_handling.h"

namespace cnloop_test {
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

using cntest::ReceiveRest;

// ---- The server's interface ----
// 0: echo, the answer in 2048-byte buffers; 1: a fault with a 4-byte body
// from the stub; 2: waits up to 30 s for a cancel and answers whether one
// came; 3: sleeps 3 s deaf to cancels; 4: answers the object UUID of the
// server binding; 5: echo from a kept buffer; 6: answers nothing; 7
// operations. Operations 2, 3 and 6 note where they run.
std::atomic<int> manager_cancels{0};

// The server thread that last read bytes of a connection (through the
// socket-read seam), and, noted by a manager as it starts: the thread it
// runs on, the thread that had read its request last, and its association
// with the thread reading it then.
std::atomic<dce_pthread_t> server_reader{nullptr};
struct RunNote {
  dce_pthread_t ran_on;
  dce_pthread_t read_by;
  rpc_cn_assoc_p_t assoc;
  dce_pthread_t reader;
};
std::mutex notes_mutex;
std::vector<RunNote> notes;

std::atomic<unsigned> server_port{0};

int NotingRead(rpc_cn_assoc_p_t assoc, unsigned8 *buf, unsigned32 len, int *cc) {
  int serr = rpc__cn_socket_read(assoc, buf, len, cc);
  // The server's connections are those on its port (the association's
  // flags are the machine's, under the global mutex).
  sockaddr_in local = {};
  socklen_t size = sizeof local;
  if (serr == RPC_C_SOCKET_OK && *cc > 0 &&
      getsockname(assoc->socket, reinterpret_cast<sockaddr *>(&local), &size) == 0 &&
      ntohs(local.sin_port) == server_port.load())
    server_reader = dce_pthread_self();
  return serr;
}

void NoteRun(rpc_call_handle_t call) {
  RunNote n = {dce_pthread_self(), server_reader.load(), nullptr, nullptr};
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  n.assoc = reinterpret_cast<rpc_cn_call_rep_p_t>(call)->assoc;
  if (n.assoc) n.reader = n.assoc->rcvr_thread;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  std::lock_guard<std::mutex> hold(notes_mutex);
  notes.push_back(n);
}

std::vector<RunNote> TakeNotes() {
  std::lock_guard<std::mutex> hold(notes_mutex);
  std::vector<RunNote> taken;
  taken.swap(notes);
  return taken;
}

// A call ran on the server thread that read its request, and another
// thread read the connection on meanwhile.
void ExpectRanInPlace(const RunNote &n) {
  EXPECT_EQ(n.ran_on, n.read_by);
  EXPECT_NE(n.reader, nullptr);
  EXPECT_NE(n.reader, n.ran_on);
}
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
  NoteRun(call);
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
  NoteRun(call);
  Bytes req;
  *st = ReceiveRest(call, elt, &req);
  std::this_thread::sleep_for(std::chrono::seconds(3));
  static unsigned8 answer[1] = {7};
  OneElement v(answer, 1);
  rpc_comm_transmit(call, v.get(), st);
  stubborn_status = *st;
  stubborn_done = true;
}

void ObjectStub(rpc_binding_handle_t h, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
                rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *st) {
  Bytes req;
  *st = ReceiveRest(call, elt, &req);
  if (*st != rpc_s_ok) return;
  static thread_local uuid_t object;
  rpc_binding_inq_object(h, &object, st);
  if (*st != rpc_s_ok) return;
  OneElement v(reinterpret_cast<unsigned8 *>(&object), sizeof object);
  rpc_comm_transmit(call, v.get(), st);
}

// Echo from a buffer on the stub's stack that the stub keeps: it waits
// until the protocol has sent what it buffered before the buffer goes.
void KeptEchoStub(rpc_binding_handle_t, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
                  rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *st) {
  Bytes req;
  *st = ReceiveRest(call, elt, &req);
  if (*st != rpc_s_ok) return;
  unsigned8 answer[8192];
  const unsigned32 n = static_cast<unsigned32>(std::min(req.size(), sizeof answer));
  if (n) memcpy(answer, req.data(), n);
  OneElement v(answer, n);
  rpc_comm_transmit(call, v.get(), st);
  if (*st == rpc_s_ok) rpc_comm_block_until_free(call, st);
  memset(answer, 0xee, sizeof answer);
}

void NotingStub(rpc_binding_handle_t, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
                rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *st) {
  NoteRun(call);
  Bytes req;
  *st = ReceiveRest(call, elt, &req);
  if (*st != rpc_s_ok) return;
  unsigned8 none = 0;
  OneElement v(&none, 0);
  rpc_comm_transmit(call, v.get(), st);
}

rpc_v2_server_stub_proc_t stubs[] = {EchoStub,   FaultStub,    SleepStub, StubbornStub,
                                     ObjectStub, KeptEchoStub, NotingStub};
rpc_syntax_id_t ndr = {{0x8a885d04, 0x1ceb, 0x11c9, 0x9f, 0xe8, {0x08, 0x00, 0x2b, 0x10, 0x48, 0x60}}, 2};
pointer_t mgr[7] = {};
rpc_if_rep_t loop_if = {1, 7, 0x00000001,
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
    // A fixture that reads through a seam of its own keeps it.
    if (rpc_g_cn_socket_read == rpc__cn_socket_read) rpc_g_cn_socket_read = NotingRead;
    cntest::CnServer::SetUp();
    server_port = port;
    unsigned32 st;
    rpc_server_register_if(&loop_if, nullptr, nullptr, &st);
    ASSERT_EQ(st, rpc_s_ok);
    ASSERT_NO_FATAL_FAILURE(BindTo(port));
  }
  // Calls go to the given port (a relay's) from now on.
  void BindTo(unsigned to) { cntest::BindTcp(&binding, to); }

  // Whether every call thread is back in the pool (waiting for it a
  // while): the thread that ran the last call still ends it after its
  // answer went out, and a request read before it is done may find no idle
  // thread to take the reading over.
  bool CallThreadsIdle() const {
    return eventually([this] { return rpc__cthread_idle_count() == call_threads; });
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
  Outcome Call(unsigned32 op, const Bytes &req, size_t piece = 2048, size_t per_vec = 8, unsigned32 options = 0) {
    Outcome out;
    rpc_call_handle_t call = nullptr;
    rpc_transfer_syntax_p_t syntax = nullptr;
    rpc_comm_start_call(binding, options, &loop_if, op, &call, &syntax, &out.st);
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

// A stub that sends from a buffer it keeps and waits for the protocol to
// be done with it: the buffered answer goes out then, and the call's end
// closes the reply with an empty last fragment, which the client takes as
// the end of the answer.
TEST_F(CnLoop, AnAnswerSentBeforeBlockUntilFreeEndsWithAnEmptyLastFragment) {
  for (size_t size : {size_t{0}, size_t{4}, size_t{200}, size_t{8192}}) {
    Bytes req = Payload(size, static_cast<unsigned>(size));
    Outcome out = Call(5, req);
    EXPECT_EQ(out.st, rpc_s_ok) << size;
    EXPECT_TRUE(out.reply == req) << size << ": " << out.reply.size() << " bytes back";
  }
}

// The local management calls read the protocol's counters, which each
// side of a call advances.
TEST_F(CnLoop, LocalStatisticsAreTheProtocolsCounters) {
  // The counters are the process's: they count from this test's start.
  rpc__cn_stats_clear();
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
  EXPECT_EQ(drep[0], 0x10);  // the packed label: little-endian, ASCII
  rpc__iovector_elt_release(&fault);
  rpc_comm_receive_fault(call, &fault, reinterpret_cast<rpc_drep_p_t>(drep), &st);
  EXPECT_EQ(st, rpc_s_no_fault);
  EXPECT_EQ(fault.buff_addr, nullptr);
  EXPECT_TRUE(rpc_comm_did_mgr_execute(call, &st));
  rpc_comm_end_call(&call, &st);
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
  std::vector<RunNote> runs = TakeNotes();
  ASSERT_EQ(runs.size(), 1u);
  ExpectRanInPlace(runs[0]);
}

TEST_F(CnLoop, ACancelTimeoutFailsTheCallOrphansItAndRepostsTheCancel) {
  if (cntest::timer_thread_ended) GTEST_SKIP() << cntest::kNoTimerThread;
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
  std::vector<RunNote> runs = TakeNotes();
  ASSERT_EQ(runs.size(), 1u);
  ExpectRanInPlace(runs[0]);
}


// Whether the system thread of the id still runs in this process.
bool TaskLives(long tid) {
  return tid > 0 && access(("/proc/self/task/" + std::to_string(tid)).c_str(), F_OK) == 0;
}

// A request runs on the server thread that read it while an idle call
// thread takes the reading over: that thread reads the association's next
// request (and runs it in turn), with other connections open too. The
// association's receiver slot names the thread reading;
// once the connection is closed that thread waits for the block's next
// connection, and destroying the block ends and joins it.
TEST_F(CnLoop, ARequestRunsOnTheThreadThatReadItWhileAnIdleThreadReadsOn) {
  for (int i = 0; i < 3; i++) {
    ASSERT_TRUE(CallThreadsIdle());
    ASSERT_EQ(Call(6, {}).st, rpc_s_ok);
  }
  std::vector<RunNote> runs = TakeNotes();
  ASSERT_EQ(runs.size(), 3u);
  for (size_t i = 0; i < runs.size(); i++) {
    SCOPED_TRACE(i);
    ExpectRanInPlace(runs[i]);
    EXPECT_EQ(runs[i].assoc, runs[0].assoc);
    if (i > 0) {
      EXPECT_EQ(runs[i].read_by, runs[i - 1].reader);
    }
  }
  // A second connection, open and idle, changes nothing: the call runs in
  // place again.
  auto connections = [] {
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    unsigned32 n = rpc_g_cn_server_connections;
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return n;
  };
  // Connections earlier tests in this process left open count too.
  const unsigned32 open_before = connections();
  int other = Connect();
  ASSERT_TRUE(eventually([&] { return connections() == open_before + 1; }));
  ASSERT_TRUE(CallThreadsIdle());
  ASSERT_EQ(Call(6, {}).st, rpc_s_ok);
  close(other);
  std::vector<RunNote> beside = TakeNotes();
  ASSERT_EQ(beside.size(), 1u);
  ExpectRanInPlace(beside[0]);
  EXPECT_EQ(beside[0].assoc, runs[0].assoc);
  EXPECT_EQ(beside[0].read_by, runs.back().reader);
  runs.push_back(beside[0]);
  ASSERT_TRUE(eventually([&] { return connections() == open_before; }));
  rpc_cn_assoc_p_t assoc = runs[0].assoc;
  unsigned32 st;
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc__cn_network_close_connect(assoc, &st);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  ASSERT_TRUE(eventually([&] {
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    bool waits = assoc->ref_count == 0 && assoc->conn_state == RPC_C_CN_CLOSED && assoc->rcvr_waiters > 0;
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return waits;
  }));
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  dce_pthread_t reader = assoc->rcvr_thread;
  EXPECT_EQ(reader, runs.back().reader);
  long tid = dce_pthread_getunique_np(&reader);
  EXPECT_TRUE(TaskLives(tid));
  // Every kept block taken, the list filled with others, the block goes
  // back to a full list: it is destroyed here, its receiver cancelled and
  // joined.
  std::vector<rpc_cn_assoc_p_t> others;
  bool found = false;
  for (unsigned32 kept = rpc_g_cn_assoc_lookaside_list.cur_size; kept > 0; kept--) {
    rpc_cn_assoc_p_t b = rpc__cn_assoc_acb_alloc(FALSE, RPC_C_CN_ASSOC_SERVER, &st);
    if (b == assoc)
      found = true;
    else
      others.push_back(b);
  }
  while (others.size() < RPC_C_ASSOC_LOOKASIDE_MAX)
    others.push_back(rpc__cn_assoc_acb_alloc(FALSE, RPC_C_CN_ASSOC_SERVER, &st));
  for (rpc_cn_assoc_p_t b : others) {
    b->ref_count = 1;
    rpc__cn_assoc_acb_dealloc(b);
  }
  EXPECT_TRUE(found);
  if (found) {
    assoc->ref_count = 1;
    rpc__cn_assoc_acb_dealloc(assoc);
  }
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  EXPECT_TRUE(eventually([&] { return !TaskLives(tid); }));
}

// The reading moves with the calls only while they come in on one
// connection: a request on another connection than the last call's goes to
// a call thread while its receiver reads on, and the next request on that
// connection runs in place again. (Four call threads: however late the
// threads handed the two connections' reading wake, and the last call's
// thread ends, one is idle for the next hand-off.)
class CnLoopTwoConnections : public CnLoop {
 protected:
  void SetUp() override {
    call_threads = 4;
    CnLoop::SetUp();
  }
};

TEST_F(CnLoopTwoConnections, ARequestOnAnotherConnectionThanTheLastCallsGoesToACallThread) {
  int fd = Connect();
  ASSERT_TRUE(Send(fd, cntest::BindPdu(loop_if.id, ndr.id)));
  Bytes head(10);
  ASSERT_TRUE(fakeprot::read_all(fd, head.data(), head.size()));
  ASSERT_EQ(head[2], RPC_C_CN_PKT_BIND_ACK);
  Bytes rest(cntest::U16(head, 8) - head.size());
  ASSERT_TRUE(fakeprot::read_all(fd, rest.data(), rest.size()));
  unsigned32 raw_id = 1;
  // The call through the client's binding, or one through the connection
  // of our own.
  auto call = [&](bool raw) {
    if (!raw) return Call(6, {}).st == rpc_s_ok;
    if (!Send(fd, cntest::Request(raw_id++, RPC_C_CN_FLAGS_FIRST_FRAG | RPC_C_CN_FLAGS_LAST_FRAG, 6, {})))
      return false;
    Bytes frag;
    if (!fakeprot::read_all(fd, head.data(), head.size()) || head[2] != RPC_C_CN_PKT_RESPONSE) return false;
    frag.resize(cntest::U16(head, 8) - head.size());
    return fakeprot::read_all(fd, frag.data(), frag.size()) && (head[3] & RPC_C_CN_FLAGS_LAST_FRAG);
  };
  ASSERT_TRUE(call(false));
  TakeNotes();
  struct Step {
    bool raw;
    bool in_place;
  };
  const Step steps[] = {{true, false}, {true, true}, {false, false}, {false, true}, {true, false}};
  for (const Step &step : steps) ASSERT_TRUE(call(step.raw));
  close(fd);
  std::vector<RunNote> runs = TakeNotes();
  ASSERT_EQ(runs.size(), std::size(steps));
  for (size_t i = 0; i < runs.size(); i++) {
    SCOPED_TRACE(i);
    if (steps[i].in_place) {
      ExpectRanInPlace(runs[i]);
    } else {
      EXPECT_NE(runs[i].ran_on, runs[i].read_by);
    }
    if (i > 0) {
      EXPECT_EQ(runs[i].assoc == runs[i - 1].assoc, steps[i].raw == steps[i - 1].raw);
    }
  }
}

// ---- On the wire: the packets as they pass a relay ----

using cntest::U16;
using cntest::U32;

// The packets of one direction whose type is ptype.
std::vector<Bytes> OfType(cntest::Relay &r, cntest::Relay::Dir dir, unsigned8 ptype) {
  std::vector<Bytes> out;
  for (Bytes &b : r.Sent(dir))
    if (b[2] == ptype) out.push_back(b);
  return out;
}

// The client's reads, seen from the socket-read seam: those a calling
// thread (caller_id) makes for its own answer are counted, and on request
// the next one brings a shutdown the server did not send, or ends after
// ten bytes with a cancel of the reader following at its next read.
struct CallerReads {
  static inline std::atomic<std::thread::id> caller_id{};
  static inline std::atomic<int> reads{0};
  static inline std::atomic<bool> inject_shutdown{false};
  static inline std::atomic<int> split{0};  // 1: read ten bytes; 2: cancel at the next read

  static int Read(rpc_cn_assoc_p_t assoc, unsigned8 *buf, unsigned32 len, int *cc) {
    // A calling thread reads only its own client association.
    if (std::this_thread::get_id() != caller_id.load()) return rpc__cn_socket_read(assoc, buf, len, cc);
    reads++;
    if (inject_shutdown.exchange(false) && len >= RPC_C_CN_COMMON_HDR_SIZE) {
      rpc__cn_pkt_format_hdr(buf, RPC_C_CN_PKT_SHUTDOWN, RPC_C_CN_FLAGS_FIRST_FRAG | RPC_C_CN_FLAGS_LAST_FRAG,
                             RPC_C_CN_COMMON_HDR_SIZE, 0, 0);
      *cc = RPC_C_CN_COMMON_HDR_SIZE;
      return RPC_C_SOCKET_OK;
    }
    int expected = 2;
    if (split.compare_exchange_strong(expected, 0)) {
      dce_pthread_cancel(dce_pthread_self());
      dce_pthread_testcancel();
    }
    expected = 1;
    if (split.compare_exchange_strong(expected, 2)) len = 10;
    return rpc__cn_socket_read(assoc, buf, len, cc);
  }
};

class CnLoopCallerReads : public CnLoop {
 protected:
  // The seam is put in before the runtime's threads start, and stays (it
  // reads as the runtime does for every other thread).
  void SetUp() override {
    CallerReads::caller_id = std::this_thread::get_id();
    CallerReads::reads = 0;
    rpc_g_cn_socket_read = CallerReads::Read;
    CnLoop::SetUp();
  }
  void TearDown() override {
    CallerReads::inject_shutdown = false;
    CallerReads::split = 0;
    CnLoop::TearDown();
  }
};

TEST_F(CnLoopCallerReads, ACallerReadsItsAnswerAndDispatchesAPacketThatCameBeforeIt) {
  // The association's receiver steps aside once a call holds it: the
  // calls after the first read their answers themselves.
  for (int i = 0; i < 20; i++) ASSERT_EQ(Call(0, Payload(100, i)).st, rpc_s_ok);
  EXPECT_GT(CallerReads::reads, 0);
  unsigned32 shutdowns = rpc_g_cn_stats.pstats[RPC_C_CN_PKT_SHUTDOWN].rcvd;
  bool injected = false;
  for (int i = 0; i < 20 && !injected; i++) {
    CallerReads::inject_shutdown = true;
    Outcome out = Call(0, Payload(300, i));
    injected = !CallerReads::inject_shutdown;
    CallerReads::inject_shutdown = false;
    ASSERT_EQ(out.st, rpc_s_ok);
    EXPECT_EQ(out.reply, Payload(300, i));
  }
  ASSERT_TRUE(injected);
  EXPECT_EQ(rpc_g_cn_stats.pstats[RPC_C_CN_PKT_SHUTDOWN].rcvd, shutdowns + 1);
  // The association asked to shut down is let go; the next call opens
  // another.
  EXPECT_EQ(Call(0, Payload(5, 1)).st, rpc_s_ok);
}

TEST_F(CnLoopCallerReads, ACancelBetweenTheReadsOfOneFragmentLosesNoByte) {
  bool split_done = false;
  for (int i = 0; i < 20 && !split_done; i++) {
    Outcome out;
    Caller c;
    c.body = [&] {
      CallerReads::caller_id = std::this_thread::get_id();
      ASSERT_EQ(Call(0, Payload(50, i)).st, rpc_s_ok);  // the receiver steps aside
      CallerReads::split = 1;
      out = Call(0, Payload(2000, i));
      split_done = CallerReads::split == 0;
      CallerReads::split = 0;
    };
    c.Start();
    c.Join();
    ASSERT_EQ(out.st, rpc_s_ok);
    EXPECT_EQ(out.reply, Payload(2000, i));
  }
  EXPECT_TRUE(split_done);
}

TEST_F(CnLoop, AFreshClientBindsWithCallId1AndItsFirstCallsAreExact) {
  cntest::Relay relay(port);
  BindTo(relay.port);
  // As in a process that has made no call yet.
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc_g_cn_next_call_id = 0;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  Bytes req = Payload(7, 5);
  ASSERT_EQ(Call(0, req).st, rpc_s_ok);
  ASSERT_TRUE(eventually([&] { return relay.Packets().size() == 4; }));
  std::vector<cntest::Relay::Packet> p = relay.Packets();
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[0].dir, cntest::Relay::kToServer);
  EXPECT_EQ(p[0].bytes[2], RPC_C_CN_PKT_BIND);
  EXPECT_EQ(U32(p[0].bytes, 12), 1u);
  EXPECT_EQ(p[1].dir, cntest::Relay::kToClient);
  EXPECT_EQ(p[1].bytes[2], RPC_C_CN_PKT_BIND_ACK);
  EXPECT_EQ(U32(p[1].bytes, 12), 1u);
  // The request: call id 0, first and last fragment, alloc_hint 0,
  // context 1, opnum 0.
  Bytes want_req = {5, 0, 0, 0x03, 0x10, 0, 0, 0, 31, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
  want_req.insert(want_req.end(), req.begin(), req.end());
  EXPECT_EQ(p[2].bytes, want_req);
  Bytes want_resp = {5, 0, 2, 0x03, 0x10, 0, 0, 0, 31, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
  want_resp.insert(want_resp.end(), req.begin(), req.end());
  EXPECT_EQ(p[3].bytes, want_resp);
  EXPECT_EQ(p[3].bytes[22], 0);  // cancel count

  // The second call takes the connection as it is, with the next id.
  relay.Clear();
  ASSERT_EQ(Call(0, req).st, rpc_s_ok);
  ASSERT_TRUE(eventually([&] { return relay.Packets().size() == 2; }));
  p = relay.Packets();
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].bytes[2], RPC_C_CN_PKT_REQUEST);
  EXPECT_EQ(U32(p[0].bytes, 12), 2u);
  EXPECT_EQ(U32(p[1].bytes, 12), 2u);
}

TEST_F(CnLoop, StubDataGoesInFullFragmentsOfTheNegotiatedSizeBothWays) {
  struct Case {
    size_t size;
    std::vector<unsigned> lens;
    std::vector<unsigned> flags;
  };
  const Case cases[] = {{10000, {4096, 4096, 1880}, {0x01, 0x00, 0x02}}, {8144, {4096, 4096}, {0x01, 0x02}}};
  cntest::Relay relay(port);
  BindTo(relay.port);
  for (const Case &c : cases) {
    relay.Clear();
    Bytes req = Payload(c.size, 11);
    Outcome out = Call(0, req);
    ASSERT_EQ(out.st, rpc_s_ok) << c.size;
    EXPECT_TRUE(out.reply == req) << c.size;
    for (auto dir : {cntest::Relay::kToServer, cntest::Relay::kToClient}) {
      unsigned8 ptype = dir == cntest::Relay::kToServer ? RPC_C_CN_PKT_REQUEST : RPC_C_CN_PKT_RESPONSE;
      std::vector<unsigned> lens, flags;
      for (const Bytes &b : OfType(relay, dir, ptype)) {
        lens.push_back(U16(b, 8));
        flags.push_back(b[3]);
      }
      EXPECT_EQ(lens, c.lens) << c.size << " dir " << dir;
      EXPECT_EQ(flags, c.flags) << c.size << " dir " << dir;
    }
  }
}

TEST_F(CnLoop, AnObjectUuidGoesInFortyByteHeadersAndReachesTheServersBinding) {
  cntest::Relay relay(port);
  BindTo(relay.port);
  const uuid_t object = {0x11223344, 0x5566, 0x7788, 0x99, 0xaa, {0xbb, 0xcc, 0xdd, 0xee, 0xff, 0x01}};
  unsigned32 st;
  rpc_binding_set_object(binding, &object, &st);
  ASSERT_EQ(st, rpc_s_ok);
  Outcome out = Call(4, Payload(5000, 3));
  ASSERT_EQ(out.st, rpc_s_ok);
  ASSERT_EQ(out.reply.size(), sizeof object);
  EXPECT_EQ(memcmp(out.reply.data(), &object, sizeof object), 0);
  std::vector<Bytes> reqs = OfType(relay, cntest::Relay::kToServer, RPC_C_CN_PKT_REQUEST);
  ASSERT_EQ(reqs.size(), 2u);
  for (const Bytes &b : reqs) {
    EXPECT_EQ(b[3] & RPC_C_CN_FLAGS_OBJECT_UUID, RPC_C_CN_FLAGS_OBJECT_UUID);
    EXPECT_EQ(memcmp(b.data() + 24, &object, sizeof object), 0);
  }
  // 5000 bytes behind 40-byte headers: 4056 and 944.
  EXPECT_EQ(U16(reqs[0], 8), 4096u);
  EXPECT_EQ(U16(reqs[1], 8), 40u + 944u);
}

TEST_F(CnLoop, AMaybeCallGetsNoReply) {
  cntest::Relay relay(port);
  BindTo(relay.port);
  Outcome out = Call(0, Payload(300, 4), 300, 1, rpc_c_call_maybe);
  EXPECT_EQ(out.st, rpc_s_ok);
  EXPECT_TRUE(out.reply.empty());
  // A later call's answer comes; none came for the maybe call.
  ASSERT_EQ(Call(0, Payload(10, 4)).st, rpc_s_ok);
  std::vector<Bytes> reqs = OfType(relay, cntest::Relay::kToServer, RPC_C_CN_PKT_REQUEST);
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0][3], 0x43);
  std::vector<Bytes> answers = relay.Sent(cntest::Relay::kToClient);
  for (const Bytes &b : answers) EXPECT_NE(U32(b, 12), U32(reqs[0], 12)) << "packet type " << int(b[2]);
}

// The server refuses what it cannot run: its faults as they go out, the
// runtime's status for each fault's NCA status, and the manager not run.
TEST_F(CnLoop, RejectedCallsGoOutAsThirtyTwoByteFaultsWithTheirNcaStatus) {
  cntest::Relay relay(port);
  BindTo(relay.port);
  Outcome out = Call(loop_if.opcnt, Payload(10, 1));
  EXPECT_EQ(out.st, rpc_s_op_rng_error);
  EXPECT_FALSE(out.ran);
  unsigned32 st;
  rpc_server_unregister_if(&loop_if, nullptr, &st);
  ASSERT_EQ(st, rpc_s_ok);
  out = Call(0, Payload(10, 2));
  EXPECT_EQ(out.st, rpc_s_unknown_if);
  EXPECT_FALSE(out.ran);
  std::vector<Bytes> faults = OfType(relay, cntest::Relay::kToClient, RPC_C_CN_PKT_FAULT);
  ASSERT_EQ(faults.size(), 2u);
  const unsigned32 want[] = {0x1c010002, 0x1c010003};
  for (size_t i = 0; i < 2; i++) {
    EXPECT_EQ(faults[i].size(), 32u);
    EXPECT_EQ(U16(faults[i], 8), 32u);
    EXPECT_EQ(faults[i][3], 0x23);
    EXPECT_EQ(U32(faults[i], 24), want[i]);
  }
}

// A client of its own that asks for fragments of at most 1432 bytes.
TEST_F(CnLoop, AClientReceivingAtMost1432BytesGetsNoLargerFragment) {
  int fd = Connect();
  Bytes bind = cntest::BindPdu(loop_if.id, ndr.id, 1432);
  ASSERT_EQ(bind.size(), 72u);
  ASSERT_TRUE(Send(fd, bind));
  Bytes head(10);
  ASSERT_TRUE(fakeprot::read_all(fd, head.data(), 10));
  ASSERT_EQ(head[2], RPC_C_CN_PKT_BIND_ACK);
  Bytes rest(U16(head, 8) - 10);
  ASSERT_TRUE(fakeprot::read_all(fd, rest.data(), rest.size()));
  Bytes body = Payload(10000, 8);
  // The request in fragments of 1432 bytes as well.
  for (size_t at = 0; at < body.size();) {
    size_t n = std::min<size_t>(1432 - 24, body.size() - at);
    unsigned8 flags = static_cast<unsigned8>((at == 0 ? 1 : 0) | (at + n == body.size() ? 2 : 0));
    Bytes piece(body.begin() + static_cast<long>(at), body.begin() + static_cast<long>(at + n));
    ASSERT_TRUE(Send(fd, cntest::Request(7, flags, 0, piece, static_cast<unsigned32>(body.size()))));
    at += n;
  }
  Bytes echoed;
  unsigned largest = 0;
  for (bool last = false; !last;) {
    ASSERT_TRUE(fakeprot::read_all(fd, head.data(), 10));
    ASSERT_EQ(head[2], RPC_C_CN_PKT_RESPONSE);
    unsigned len = U16(head, 8);
    largest = std::max(largest, len);
    Bytes frag(len - 10);
    ASSERT_TRUE(fakeprot::read_all(fd, frag.data(), frag.size()));
    echoed.insert(echoed.end(), frag.begin() + 14, frag.end());
    last = head[3] & RPC_C_CN_FLAGS_LAST_FRAG;
  }
  EXPECT_EQ(largest, 1432u);
  EXPECT_TRUE(echoed == body);
  close(fd);
}

// Cancels on the wire: the remote alert, the count in the reply, and a
// cancel pending before the call on its first fragment.
TEST_F(CnLoop, CancelsTravelAsRemoteAlertsAndOnTheFirstFragmentsFlag) {
  cntest::Relay relay(port);
  BindTo(relay.port);
  Outcome out;
  Caller c;
  c.body = [&] { out = Call(2, Payload(3, 3)); };
  c.Start();
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  dce_pthread_cancel(c.thread);
  c.Join();
  ASSERT_EQ(out.st, rpc_s_ok);
  std::vector<Bytes> alerts = OfType(relay, cntest::Relay::kToServer, RPC_C_CN_PKT_REMOTE_ALERT);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].size(), 16u);
  EXPECT_EQ(U16(alerts[0], 8), 16u);
  EXPECT_EQ(alerts[0][3], 0x06);
  std::vector<Bytes> replies = OfType(relay, cntest::Relay::kToClient, RPC_C_CN_PKT_RESPONSE);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0][22], 1);

  relay.Clear();
  Caller early;
  early.body = [&] {
    dce_pthread_cancel(dce_pthread_self());
    out = Call(2, Payload(3, 3));
  };
  early.Start();
  early.Join();
  ASSERT_EQ(out.st, rpc_s_ok);
  ASSERT_EQ(out.reply.size(), 1u);
  EXPECT_EQ(out.reply[0], 1);  // the manager saw it at once
  std::vector<Bytes> reqs = OfType(relay, cntest::Relay::kToServer, RPC_C_CN_PKT_REQUEST);
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0][3], 0x07);
}



// ---- tshark reads the call packets as this runtime sends them ----

// The packets written to a capture file as TCP segments between 127.0.0.1
// ports 40000 (client) and port (server).
void WritePcap(const std::string &path, const std::vector<cntest::Relay::Packet> &packets, unsigned port) {
  FILE *f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  auto put = [f](const void *p, size_t n) { fwrite(p, 1, n, f); };
  const uint32_t file_header[6] = {0xa1b2c3d4, 0x00040002, 0, 0, 65535, 1};  // Ethernet
  put(file_header, sizeof file_header);
  uint32_t seq[2] = {1000, 5000};
  uint32_t usec = 0;
  for (const cntest::Relay::Packet &p : packets) {
    bool to_server = p.dir == cntest::Relay::kToServer;
    Bytes frame(14, 0);
    frame[12] = 0x08;  // IPv4
    Bytes ip = {0x45, 0, 0, 0, 0, 0, 0x40, 0, 64, 6, 0, 0, 127, 0, 0, 1, 127, 0, 0, 1};
    size_t total = 20 + 20 + p.bytes.size();
    ip[2] = static_cast<unsigned8>(total >> 8);
    ip[3] = static_cast<unsigned8>(total);
    unsigned32 sum = 0;
    for (size_t i = 0; i < ip.size(); i += 2) sum += static_cast<unsigned32>(ip[i] << 8 | ip[i + 1]);
    while (sum >> 16) sum = (sum & 0xffff) + (sum >> 16);
    ip[10] = static_cast<unsigned8>(~sum >> 8);
    ip[11] = static_cast<unsigned8>(~sum);
    unsigned sport = to_server ? 40000 : port, dport = to_server ? port : 40000;
    uint32_t s = seq[to_server ? 0 : 1], a = seq[to_server ? 1 : 0];
    Bytes tcp = {static_cast<unsigned8>(sport >> 8), static_cast<unsigned8>(sport),
                 static_cast<unsigned8>(dport >> 8), static_cast<unsigned8>(dport),
                 static_cast<unsigned8>(s >> 24), static_cast<unsigned8>(s >> 16), static_cast<unsigned8>(s >> 8),
                 static_cast<unsigned8>(s), static_cast<unsigned8>(a >> 24), static_cast<unsigned8>(a >> 16),
                 static_cast<unsigned8>(a >> 8), static_cast<unsigned8>(a), 0x50, 0x18, 0xff, 0xff, 0, 0, 0, 0};
    seq[to_server ? 0 : 1] += static_cast<uint32_t>(p.bytes.size());
    frame.insert(frame.end(), ip.begin(), ip.end());
    frame.insert(frame.end(), tcp.begin(), tcp.end());
    frame.insert(frame.end(), p.bytes.begin(), p.bytes.end());
    const uint32_t record[4] = {1, usec += 1000, static_cast<uint32_t>(frame.size()),
                                static_cast<uint32_t>(frame.size())};
    put(record, sizeof record);
    put(frame.data(), frame.size());
  }
  fclose(f);
}

TEST_F(CnLoop, TsharkDecodesTheCallPacketsAsSent) {
  if (cntest::timer_thread_ended) GTEST_SKIP() << cntest::kNoTimerThread;
  cntest::Relay relay(port);
  BindTo(relay.port);
  // A request of eighteen fragments, sixteen of them sent in one write.
  ASSERT_EQ(Call(0, Payload(70000, 1), 70000, 1).st, rpc_s_ok);
  EXPECT_EQ(Call(1, Payload(10, 1)).st, rpc_s_call_faulted);  // a fault with a body
  EXPECT_EQ(Call(loop_if.opcnt, Payload(10, 1)).st, rpc_s_op_rng_error);  // a rejected call's fault
  // The server's management interface over the same connection: its
  // requests and answers (and their stub data) go into the capture too.
  unsigned32 st;
  EXPECT_TRUE(rpc_mgmt_is_server_listening(binding, &st));
  EXPECT_EQ(st, rpc_s_ok);
  rpc_if_id_vector_p_t ids = nullptr;
  rpc_mgmt_inq_if_ids(binding, &ids, &st);
  ASSERT_EQ(st, rpc_s_ok);
  EXPECT_TRUE(rpctest::listed(ids, loop_if.id, 1, 0)) << ids->count << " interfaces";
  rpc_if_id_vector_free(&ids, &st);
  rpc_stats_vector_p_t stats = nullptr;
  rpc_mgmt_inq_stats(binding, &stats, &st);
  ASSERT_EQ(st, rpc_s_ok);
  ASSERT_EQ(stats->count, 4u);
  EXPECT_GE(stats->stats[rpc_c_stats_calls_in], 5u);  // three test calls, two management calls before this
  EXPECT_GT(stats->stats[rpc_c_stats_pkts_in], stats->stats[rpc_c_stats_calls_in]);
  EXPECT_GT(stats->stats[rpc_c_stats_pkts_out], 0u);
  // The answer as sent: the vector's conformance and count, the counters,
  // the status, in the little-endian data representation.
  std::string stats_stub;
  for (unsigned32 v : {4u, 4u, stats->stats[0], stats->stats[1], stats->stats[2], stats->stats[3], 0u}) {
    char le[9];
    snprintf(le, sizeof le, "%02x%02x%02x%02x", v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff, v >> 24);
    stats_stub += le;
  }
  rpc_mgmt_stats_vector_free(&stats, &st);
  const uuid_t object = {0x11223344, 0x5566, 0x7788, 0x99, 0xaa, {0xbb, 0xcc, 0xdd, 0xee, 0xff, 0x01}};
  rpc_binding_set_object(binding, &object, &st);
  EXPECT_EQ(Call(4, Payload(10, 1)).st, rpc_s_ok);  // 40-byte request headers
  EXPECT_EQ(Call(0, Payload(10, 1), 10, 1, rpc_c_call_maybe).st, rpc_s_ok);
  // A remote alert, then an orphaned notice.
  Caller alerted;
  alerted.body = [&] { Call(2, Payload(3, 3)); };
  alerted.Start();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  dce_pthread_cancel(alerted.thread);
  alerted.Join();
  stubborn_done = false;
  Caller orphaned;
  orphaned.body = [&] {
    rpc_mgmt_set_cancel_timeout(1, &st);
    Call(3, Payload(3, 3));
    TRY
      dce_pthread_testcancel();
    CATCH(exc_e_cancel)
    ENDTRY
  };
  orphaned.Start();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  dce_pthread_cancel(orphaned.thread);
  orphaned.Join();
  ASSERT_TRUE(eventually([] { return stubborn_done.load(); }));
  std::vector<cntest::Relay::Packet> packets;
  ASSERT_TRUE(eventually([&] {
    packets = relay.Packets();
    bool alert = false, orphan = false;
    for (const cntest::Relay::Packet &p : packets) {
      alert = alert || p.bytes[2] == RPC_C_CN_PKT_REMOTE_ALERT;
      orphan = orphan || p.bytes[2] == RPC_C_CN_PKT_ORPHANED;
    }
    return alert && orphan;
  }));
  std::string path = test_directory() + "/calls.pcap";
  WritePcap(path, packets, port);
  const std::string decode = "tshark -n -r '" + path + "' -d tcp.port==" + std::to_string(port) +
                             ",dcerpc -Y dcerpc -T fields -E separator='|' -e dcerpc.pkt_type -e dcerpc.cn_flags "
                             "-e dcerpc.cn_frag_len -e dcerpc.cn_call_id -e dcerpc.cn_ctx_id -e dcerpc.opnum "
                             "-e dcerpc.cn_cancel_count -e dcerpc.cn_status 2>/dev/null";
  std::istringstream out(cntest::Shell(decode));
  std::vector<std::string> lines;
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), packets.size()) << path;
  // tshark gives answers the operation number of their request.
  std::map<unsigned32, unsigned> opnum_of;
  for (size_t i = 0; i < packets.size(); i++) {
    const Bytes &b = packets[i].bytes;
    char flags[8];
    snprintf(flags, sizeof flags, "0x%02x", b[3]);
    std::string want = std::to_string(b[2]) + "|" + flags + "|" + std::to_string(U16(b, 8)) + "|" +
                       std::to_string(U32(b, 12));
    if (b[2] == RPC_C_CN_PKT_REMOTE_ALERT || b[2] == RPC_C_CN_PKT_ORPHANED) {
      EXPECT_EQ(lines[i], want + "||||") << "packet " << i;
      continue;
    }
    want += "|" + std::to_string(U16(b, 20)) + "|";
    if (b[2] == RPC_C_CN_PKT_REQUEST) {
      opnum_of[U32(b, 12)] = U16(b, 22);
      want += std::to_string(U16(b, 22)) + "|";
    } else if (b[2] == RPC_C_CN_PKT_RESPONSE || b[2] == RPC_C_CN_PKT_FAULT) {
      want += std::to_string(opnum_of[U32(b, 12)]) + "|" + std::to_string(b[22]);
      if (b[2] == RPC_C_CN_PKT_FAULT) {
        char status[16];
        snprintf(status, sizeof status, "|0x%08x", U32(b, 24));
        want += status;
      }
    } else {
      continue;  // binds are checked field by field by the interoperation tests
    }
    EXPECT_EQ(lines[i].substr(0, want.size()), want) << "packet " << i;
  }
  const std::string malformed = cntest::Shell("tshark -n -r '" + path + "' -d tcp.port==" + std::to_string(port) +
                                         ",dcerpc -Y '_ws.malformed || _ws.expert.severity >= \"error\"' 2>/dev/null");
  EXPECT_EQ(malformed, "");
  // tshark knows the management interface: a request and an answer for
  // each of the three calls, in the order made (is_server_listening 2,
  // inq_if_ids 0, inq_stats 1), with the stub data the client read.
  const std::string mgmt = cntest::Shell("tshark -n -r '" + path + "' -d tcp.port==" + std::to_string(port) +
                                         ",dcerpc -Y mgmt -T fields -E separator='|' -e dcerpc.pkt_type "
                                         "-e mgmt.opnum -e dcerpc.stub_data 2>/dev/null");
  EXPECT_EQ(mgmt,
            "0|2|\n"
            "2|2|0000000001000000\n"  // the status, then true
            "0|0|\n"
            // the vector's node, conformance and count, the identifier's
            // node, the identifier, the status
            "2|0|01000000010000000100000002000000523c0f6a2d1b114e9a310011223344550100000000000000\n"
            "0|1|04000000\n"
            "2|1|" + stats_stub + "\n")
      << path;
}

// ---- Calls under a security context (the tests' fake module) ----

class CnLoopAuth : public CnLoop {
 protected:
  // Outliving the test: associations drop their references later.
  static inline rpc_auth_info_t info = {};
  std::unique_ptr<cntest::Relay> relay;

  void SetUp() override {
    CnLoop::SetUp();
    cntest::load_fake_module();
    relay = std::make_unique<cntest::Relay>(port);
    BindTo(relay->port);
    info.refcount = 1000;
    info.authn_protocol = cntest::kFakeRow;
    info.authn_level = 2;
    reinterpret_cast<rpc_binding_rep_p_t>(binding)->auth_info = &info;
  }
  void TearDown() override {
    if (binding) reinterpret_cast<rpc_binding_rep_p_t>(binding)->auth_info = nullptr;
    CnLoop::TearDown();
    relay.reset();
  }
};

// A call packet's trailer: at its end, behind the padding.
Bytes TrailerOf(const Bytes &b) {
  unsigned auth_len = U16(b, 10);
  return Bytes(b.end() - static_cast<long>(auth_len + 8), b.end());
}

TEST_F(CnLoopAuth, ACallRunsWithTheModulesTrailerOnEveryPacket) {
  Bytes req = Payload(5000, 6);
  Outcome out = Call(0, req);
  ASSERT_EQ(out.st, rpc_s_ok);
  EXPECT_TRUE(out.reply == req);
  EXPECT_TRUE(out.ran);
  // The client's request and the server's reply each had their value made
  // once, and every call packet was checked.
  EXPECT_EQ(cntest::fake_module.pre_calls, 2);
  EXPECT_EQ(cntest::fake_module.packet_checks[RPC_C_CN_PKT_REQUEST], 2);
  EXPECT_EQ(cntest::fake_module.packet_checks[RPC_C_CN_PKT_RESPONSE],
            static_cast<int>(OfType(*relay, cntest::Relay::kToClient, RPC_C_CN_PKT_RESPONSE).size()));
  const Bytes want_trailer = {cntest::kFakeWireId, 2, 0, 0, 0, 0, 0, 0, 0x5a, 0x5b, 0x5c, 0x5d, 0x5e};
  for (auto dir : {cntest::Relay::kToServer, cntest::Relay::kToClient}) {
    unsigned8 ptype = dir == cntest::Relay::kToServer ? RPC_C_CN_PKT_REQUEST : RPC_C_CN_PKT_RESPONSE;
    size_t stub = 0;
    for (const Bytes &b : OfType(*relay, dir, ptype)) {
      EXPECT_EQ(U16(b, 10), 5u);
      EXPECT_EQ(U16(b, 8), b.size());
      Bytes t = TrailerOf(b);
      unsigned pad = t[2];
      t[2] = 0;
      memset(t.data() + 4, 0, 4);  // the key id is the association's
      EXPECT_EQ(t, want_trailer) << "dir " << dir;
      // The stub data ends on a 4-byte boundary behind zero padding.
      size_t data = b.size() - 13 - pad - 24;
      EXPECT_EQ((24 + data) % 4 + pad, pad ? 4u : 0u);
      for (unsigned i = 0; i < pad; i++) EXPECT_EQ(b[24 + data + i], 0);
      EXPECT_LE(b.size(), 4096u);
      stub += data;
    }
    EXPECT_EQ(stub, req.size()) << "dir " << dir;
  }
}

// A packet the module refuses fails the call, sent either way.
TEST_F(CnLoopAuth, ACallPacketFailingItsCheckFailsTheCall) {
  for (unsigned8 ptype : {RPC_C_CN_PKT_REQUEST, RPC_C_CN_PKT_RESPONSE}) {
    cntest::fake_module.packet_status[RPC_C_CN_PKT_REQUEST] = 0;
    cntest::fake_module.packet_status[RPC_C_CN_PKT_RESPONSE] = 0;
    cntest::fake_module.packet_status[ptype] = 0x16c9a0e3;  // goes out as 0x1c010013
    relay->Clear();
    Outcome out = Call(0, Payload(100, ptype));
    EXPECT_EQ(out.st, 0x16c9a0e3u) << int(ptype);
    if (ptype == RPC_C_CN_PKT_REQUEST) {
      EXPECT_FALSE(out.ran);
      std::vector<Bytes> faults = OfType(*relay, cntest::Relay::kToClient, RPC_C_CN_PKT_FAULT);
      ASSERT_EQ(faults.size(), 1u);
      EXPECT_EQ(U32(faults[0], 24), 0x1c010013u);
    }
  }
  cntest::fake_module.packet_status[RPC_C_CN_PKT_RESPONSE] = 0;
  EXPECT_EQ(Call(0, Payload(10, 1)).st, rpc_s_ok);
}

// Taking the trailer off one packet of the call: a later request fragment
// (the server fails the call), the first request fragment (the server
// takes an unauthenticated call and its unprotected reply fails the call
// at the client) or a reply fragment.
TEST_F(CnLoopAuth, ACallPacketLackingTheTrailerFailsTheCall) {
  struct Case {
    cntest::Relay::Dir dir;
    bool first;  // the first fragment of that direction, else the last
  };
  const Case cases[] = {{cntest::Relay::kToServer, false}, {cntest::Relay::kToServer, true},
                        {cntest::Relay::kToClient, false}};
  for (const Case &c : cases) {
    relay->SetRewrite([c](cntest::Relay::Dir dir, Bytes &b) {
      bool call_packet = b[2] == RPC_C_CN_PKT_REQUEST || b[2] == RPC_C_CN_PKT_RESPONSE;
      unsigned8 which = c.first ? RPC_C_CN_FLAGS_FIRST_FRAG : RPC_C_CN_FLAGS_LAST_FRAG;
      unsigned auth_len = U16(b, 10);
      if (dir != c.dir || !call_packet || !(b[3] & which) || auth_len == 0) return true;
      unsigned pad = b[b.size() - auth_len - 8 + 2];
      b.resize(b.size() - auth_len - 8 - pad);
      b[8] = static_cast<unsigned8>(b.size());
      b[9] = static_cast<unsigned8>(b.size() >> 8);
      b[10] = b[11] = 0;
      return true;
    });
    Outcome out = Call(0, Payload(5000, 2));
    EXPECT_EQ(out.st, rpc_s_protocol_error) << c.dir << "/" << c.first;
    relay->SetRewrite(nullptr);
    // The connection serves on.
    EXPECT_EQ(Call(0, Payload(10, 1)).st, rpc_s_ok) << c.dir << "/" << c.first;
  }
}

// A module without the call hooks: the client refuses to start the call,
// the server refuses the call with a plain fault.
TEST_F(CnLoopAuth, AModuleWithoutCallHooksHasItsCallsRefusedOnEitherSide) {
  cntest::fake_cn_epv.call_check = nullptr;
  Outcome out = Call(0, Payload(10, 1));
  EXPECT_EQ(out.st, rpc_s_proto_unsupp_by_auth);
  cntest::fake_cn_epv.call_check = cntest::fake_call_check;

  rpc_call_handle_t call = nullptr;
  rpc_transfer_syntax_p_t syntax = nullptr;
  unsigned32 st;
  rpc_comm_start_call(binding, 0, &loop_if, 0, &call, &syntax, &st);
  ASSERT_EQ(st, rpc_s_ok);
  // The server's side finds no hook when the request arrives.
  cntest::fake_cn_epv.pre_call = nullptr;
  unsigned8 one = 1;
  OneElement v(&one, 1);
  rpc_iovector_elt_t reply = {};
  unsigned8 drep[4];
  rpc_comm_transceive(call, v.get(), &reply, reinterpret_cast<rpc_drep_p_t>(drep), &st);
  EXPECT_EQ(st, rpc_s_unknown_reject);
  EXPECT_FALSE(rpc_comm_did_mgr_execute(call, &st));
  rpc_comm_end_call(&call, &st);
  cntest::fake_cn_epv.pre_call = cntest::fake_pre_call;
  std::vector<Bytes> faults = OfType(*relay, cntest::Relay::kToClient, RPC_C_CN_PKT_FAULT);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].size(), 32u);
  EXPECT_EQ(faults[0][3], 0x23);
  EXPECT_EQ(U16(faults[0], 10), 0u);
  EXPECT_EQ(U32(faults[0], 24), 0x1c000009u);
}


// tshark reads the trailer of every packet of an authenticated call.
TEST_F(CnLoopAuth, TsharkDecodesTheTrailersAsSent) {
  ASSERT_EQ(Call(0, Payload(5000, 6)).st, rpc_s_ok);
  std::vector<cntest::Relay::Packet> packets = relay->Packets();
  std::string path = test_directory() + "/auth.pcap";
  WritePcap(path, packets, port);
  const std::string args = "tshark -n -r '" + path + "' -d tcp.port==" + std::to_string(port) + ",dcerpc ";
  std::istringstream out(cntest::Shell(args + "-Y dcerpc -T fields -E separator='|' -e dcerpc.pkt_type -e dcerpc.cn_auth_len "
                                         "-e dcerpc.auth_type -e dcerpc.auth_level -e dcerpc.auth_pad_len "
                                         "-e dcerpc.auth_ctx_id 2>/dev/null"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), packets.size()) << path;
  for (size_t i = 0; i < packets.size(); i++) {
    const Bytes &b = packets[i].bytes;
    unsigned auth_len = U16(b, 10);
    if (b[2] != RPC_C_CN_PKT_REQUEST && b[2] != RPC_C_CN_PKT_RESPONSE) continue;
    const Bytes t = TrailerOf(b);
    std::string want = std::to_string(b[2]) + "|" + std::to_string(auth_len) + "|" + std::to_string(t[0]) + "|" +
                       std::to_string(t[1]) + "|" + std::to_string(t[2]) + "|" + std::to_string(U32(t, 4));
    EXPECT_EQ(lines[i], want) << "packet " << i;
  }
  // tshark reads the fake module's wire id as a real module's and its four
  // bytes in the bind and its answer as that module's message: those two
  // packets are the fake module's, not this runtime's.
  EXPECT_EQ(cntest::Shell(args + "-Y '(_ws.malformed || _ws.expert.severity >= \"error\") && dcerpc.pkt_type != 11 && "
                            "dcerpc.pkt_type != 12' 2>/dev/null"),
            "");
}

}  // namespace
}  // namespace cnloop_test

namespace cnloop_test {
namespace {

// The references to the fake module's server record, and the security
// contexts of the server's associations (each holds one).
int ServerInfoRefs() { return std::atomic_ref<unsigned16>(cntest::fake_server_info.refcount).load(); }

int ServerSecContexts() {
  int n = 0;
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  for (unsigned i = 0; i < rpc_g_cn_assoc_grp_tbl.grp_count; i++) {
    rpc_cn_assoc_grp_p_t g = rpc_g_cn_assoc_grp_tbl.assoc_grp_vector[i];
    if (!(g->flags & RPC_C_CN_ASSOC_GRP_SERVER)) continue;
    for (auto *a = static_cast<rpc_cn_assoc_p_t>(g->assocs.first); a; a = static_cast<rpc_cn_assoc_p_t>(a->link.next))
      for (auto *c = static_cast<rpc_cn_sec_context_t *>(a->security.sec_contexts.first); c;
           c = static_cast<rpc_cn_sec_context_t *>(c->link[0]))
        n++;
  }
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  return n;
}

// Two authenticated calls asleep in both call threads, a third waiting for
// one: their callers cancel the first two, then the third. Each call's
// end drops its binding's reference to the server's auth record (the
// module has no free routine for it); the server serves on.
TEST_F(CnLoopAuth, CancelledAuthenticatedCallsEndWhileAnotherWaitsForAThread) {
  manager_cancels = 0;
  const unsigned32 received = rpc_g_cn_stats.calls_rcvd;
  Outcome outs[3];
  Caller callers[3];
  for (int i = 0; i < 3; i++) {
    callers[i].body = [&, i] { outs[i] = Call(2, Payload(3, static_cast<unsigned>(i))); };
    callers[i].Start();
    if (i < 2) {
      ASSERT_TRUE(eventually([&] { return TakeNotes().size() == 1; }));
    }
  }
  // The third request is queued for a call thread.
  ASSERT_TRUE(eventually([&] { return rpc_g_cn_stats.calls_rcvd.load() == received + 3; }));
  for (int i = 0; i < 3; i++) {
    dce_pthread_cancel(callers[i].thread);
    callers[i].Join();
    EXPECT_EQ(outs[i].st, rpc_s_ok) << i;
    ASSERT_EQ(outs[i].reply.size(), 1u) << i;
    EXPECT_EQ(outs[i].reply[0], 1) << i;
    // The first call's end frees a thread for the third.
    if (i == 0) {
      ASSERT_TRUE(eventually([&] { return TakeNotes().size() == 1; }));
    }
  }
  EXPECT_EQ(manager_cancels, 3);
  // Once the calls' bindings are gone, the module's record is held by the
  // module and by each server security context, no more, no less.
  EXPECT_TRUE(eventually([] { return ServerInfoRefs() == 1 + ServerSecContexts(); }))
      << ServerInfoRefs() << " references to the server's record, " << ServerSecContexts() << " contexts";
  EXPECT_EQ(ServerSecContexts(), 3);
  EXPECT_EQ(Call(0, Payload(10, 1)).st, rpc_s_ok);
}

}  // namespace
}  // namespace cnloop_test
