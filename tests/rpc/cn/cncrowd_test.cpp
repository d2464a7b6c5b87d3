// A connection server's call threads against crowds of ordinary clients,
// each on its own loopback address, on the fake clock: clients whose
// requests or answers keep moving run as any call and are never given up,
// a crowd larger than the pool waits its turn and finishes, a client that
// stalls gives its thread to a call waiting for one (its connection ends),
// and a call refused for want of room costs no other call.
#include <arpa/inet.h>
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <thread>
#include <vector>

#include "cn_fixture.h"
#include "rpc/cn/cnsendq.h"
#include "rpc/cn/cnstop.h"
#include "rpc/cnlimits.h"
#include "rpc/comcthd.h"
#include "rpc/compeer.h"
#include "rpc/peerlimits.h"
#include "rpc/rpctimer.h"

namespace cncrowd_test {
namespace {

using cntest::Bytes;

// ---- The server's interface ----
// 0: takes its whole request and answers four bytes; 1: takes its request
// and answers answer_size bytes (kAnswer unless a row makes it larger); 2:
// as 0, its manager running until `hold` clears (counted in `managers`).
constexpr size_t kAnswer = 1u << 20;
std::atomic<size_t> answer_size{kAnswer};

void FreeBuffer(unsigned8 *b) { free(b); }

void Answer(rpc_call_handle_t call, size_t size, unsigned32 *st) {
  rpc_iovector_t v = {};
  v.num_elt = 1;
  v.elt[0].buff_dealloc = FreeBuffer;
  v.elt[0].buff_addr = v.elt[0].data_addr = static_cast<unsigned8 *>(calloc(1, size));
  v.elt[0].buff_len = v.elt[0].data_len = static_cast<unsigned32>(size);
  rpc_comm_transmit(call, &v, st);
  if (*st != rpc_s_ok && v.elt[0].buff_addr != RPC_C_IOVECTOR_ELT_RELEASED) rpc__iovector_elt_release(&v.elt[0]);
}

void UploadStub(rpc_binding_handle_t, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
                rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *st) {
  Bytes req;
  *st = cntest::ReceiveRest(call, elt, &req);
  if (*st == rpc_s_ok) Answer(call, 4, st);
}

void DownloadStub(rpc_binding_handle_t, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
                  rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *st) {
  Bytes req;
  *st = cntest::ReceiveRest(call, elt, &req);
  if (*st == rpc_s_ok) Answer(call, answer_size, st);
}

std::atomic<bool> hold{false};
std::atomic<int> managers{0};
void HoldStub(rpc_binding_handle_t, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
              rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *st) {
  Bytes req;
  *st = cntest::ReceiveRest(call, elt, &req);
  if (*st != rpc_s_ok) return;
  ++managers;
  while (hold) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  Answer(call, 4, st);
}

rpc_v2_server_stub_proc_t stubs[] = {UploadStub, DownloadStub, HoldStub};
rpc_syntax_id_t ndr = {{0x8a885d04, 0x1ceb, 0x11c9, 0x9f, 0xe8, {0x08, 0x00, 0x2b, 0x10, 0x48, 0x60}}, 2};
pointer_t mgr[3] = {};
rpc_if_rep_t crowd_if = {1, 3, 0x00000001,
                         {0x5d2c7e10, 0x3b4a, 0x4f61, 0x9c, 0x27, {0x41, 0x52, 0x63, 0x74, 0x85, 0x96}},
                         2, {0, nullptr}, {1, &ndr}, reinterpret_cast<pointer_t>(stubs), mgr};

// The stub data a fragment carries at most (the bind offers 4096-byte
// fragments).
constexpr size_t kFragData = 4096 - 24;
// What a request gathers before a call thread takes it (half the queue).
constexpr unsigned32 kQueueBytes = 64 * 1024;

// One ordinary client on its own address: a bound connection making one
// call, its request sent and its answer read a piece at a time.
struct Client {
  int fd = -1;
  unsigned op = 0;
  size_t request = 0;  // its request's size
  size_t sent = 0;     // of it
  Bytes stream;        // what came back, as read
  size_t bound = 0;    // what it read before: the bind's acknowledgement
  unsigned32 id = 1;

  // All it read on its connection.
  size_t Received() const { return bound + stream.size(); }

  // Sends the next n bytes of its request (fewer at its end).
  bool Send(size_t n) {
    Bytes out;
    for (size_t end = std::min(request, sent + n); sent < end;) {
      const size_t k = std::min(kFragData, end - sent);
      unsigned flags = (sent == 0 ? 1u : 0u) | (sent + k == request ? 2u : 0u);
      const Bytes f = cntest::Request(id, flags, op, Bytes(k, static_cast<unsigned8>(sent)),
                                      static_cast<unsigned32>(request));
      out.insert(out.end(), f.begin(), f.end());
      sent += k;
    }
    return fakeprot::write_all(fd, out.data(), out.size());
  }
  // Reads n bytes of what the server sends.
  bool Read(size_t n) {
    const size_t at = stream.size();
    stream.resize(at + n);
    return fakeprot::read_all(fd, stream.data() + at, n);
  }
  // Reads on to the end of its answer: its stub data, or false when the
  // connection ended first or a fault came.
  bool Answer(Bytes *data) {
    size_t at = 0;
    for (;;) {
      while (stream.size() < at + 10)
        if (!Read(at + 10 - stream.size())) return false;
      const size_t len = cntest::U16(stream, at + 8);
      while (stream.size() < at + len)
        if (!Read(at + len - stream.size())) return false;
      if (stream[at + 2] != RPC_C_CN_PKT_RESPONSE || len < 24) return false;
      data->insert(data->end(), stream.begin() + static_cast<long>(at) + 24, stream.begin() + static_cast<long>(at + len));
      const bool last = stream[at + 3] & 2;
      at += len;
      if (last) return true;
    }
  }
};

class CnCrowd : public cntest::CnServer {
 protected:
  static constexpr unsigned kThreads = 4;
  CnCrowd() {
    fake_clock = true;
    call_threads = kThreads;
  }
  void SetUp() override {
    if (rpc__is_initialized()) GTEST_SKIP() << kTimerWaitsToo;
    saved_queued = rpc_g_cn_max_queued_bytes;
    saved_send_queued = rpc_g_cn_max_send_queued_bytes;
    rpc_g_cn_max_queued_bytes = kQueueBytes;
    rpc_g_cn_max_send_queued_bytes = 16 * 1024;
    cntest::CnServer::SetUp();
    unsigned32 st;
    rpc_server_register_if(&crowd_if, nullptr, nullptr, &st);
    ASSERT_EQ(st, rpc_s_ok);
  }
  void TearDown() override {
    if (IsSkipped()) return;
    hold = false;
    answer_size = kAnswer;
    for (Client &c : clients) close(c.fd);
    unsigned32 st;
    if (binding) rpc_binding_free(&binding, &st);
    rpc_server_unregister_if(&crowd_if, nullptr, &st);
    cntest::CnServer::TearDown();
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    rpc_g_cn_max_queued_bytes = saved_queued;
    rpc_g_cn_max_send_queued_bytes = saved_send_queued;
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  }

  // A client on 127.0.0.(10 + n), bound; a downloader's socket keeps
  // little of its answer (what it reads then moves on the server).
  Client &NewClient(unsigned n, unsigned op, size_t request) {
    Client &c = NewClientUnbound(n, op);
    c.request = request;
    Bytes ack(10);
    EXPECT_TRUE(fakeprot::read_all(c.fd, ack.data(), ack.size()));
    Bytes rest(cntest::U16(ack, 8) - 10);
    EXPECT_TRUE(fakeprot::read_all(c.fd, rest.data(), rest.size()));
    EXPECT_EQ(ack[2], RPC_C_CN_PKT_BIND_ACK);
    c.bound = ack.size() + rest.size();
    return c;
  }
  // The same, its bind sent but its answer not read yet.
  Client &NewClientUnbound(unsigned n, unsigned op = 0) {
    clients.emplace_back();
    Client &c = clients.back();
    c.op = op;
    c.fd = socket(AF_INET, SOCK_STREAM, 0);
    if (op == 1) {
      int small = 4096;
      setsockopt(c.fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    }
    sockaddr_in from = {};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(0x7f000000u | (10 + n));
    EXPECT_EQ(bind(c.fd, reinterpret_cast<sockaddr *>(&from), sizeof from), 0);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(connect(c.fd, reinterpret_cast<sockaddr *>(&to), sizeof to), 0);
    Bytes bind = cntest::BindPdu(crowd_if.id, ndr.id);
    EXPECT_TRUE(fakeprot::write_all(c.fd, bind.data(), bind.size()));
    return c;
  }

  // The server's open connections, each passed to visit (global mutex
  // held); the server's sockets are made to keep little of what they send
  // too.
  static void EachConnection(const std::function<void(rpc_cn_assoc_p_t)> &visit) {
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    for (unsigned32 i = 0; i < rpc_g_cn_assoc_grp_tbl.grp_count; i++) {
      rpc_cn_assoc_grp_p_t grp = rpc_g_cn_assoc_grp_tbl.assoc_grp_vector[i];
      if (!(grp->flags & RPC_C_CN_ASSOC_GRP_SERVER)) continue;
      for (auto *a = static_cast<rpc_cn_assoc_p_t>(grp->assocs.first); a;
           a = static_cast<rpc_cn_assoc_p_t>(a->link.next))
        if (a->conn_state == RPC_C_CN_OPEN) visit(a);
    }
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  }
  static void SmallServerBuffers() {
    EachConnection([](rpc_cn_assoc_p_t a) {
      int small = 4096;
      setsockopt(a->socket, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    });
  }
  // The server's connection to the client, passed to visit (global mutex
  // held); not at all once it ended.
  static void OnConnectionOf(const Client &c, const std::function<void(rpc_cn_assoc_p_t)> &visit) {
    sockaddr_in mine = {};
    socklen_t len = sizeof mine;
    getsockname(c.fd, reinterpret_cast<sockaddr *>(&mine), &len);
    EachConnection([&](rpc_cn_assoc_p_t a) {
      sockaddr_in peer = {};
      socklen_t plen = sizeof peer;
      getpeername(a->socket, reinterpret_cast<sockaddr *>(&peer), &plen);
      if (peer.sin_addr.s_addr == mine.sin_addr.s_addr && peer.sin_port == mine.sin_port) visit(a);
    });
  }
  // Whether the server's call thread took everything the client sent (and
  // told the pools so): none of it in flight, in the server's socket, or
  // queued for the call, and the thread waits for more. The connection's
  // receiver is not waiting for room in the queue either: one that filled
  // it, woken as the thread takes the bytes, counts the time it held the
  // request back as it runs again, and a clock moved on meanwhile would
  // give the client that much more of a window.
  static bool AllTaken(const Client &c) {
    int unsent = 0;
    if (ioctl(c.fd, SIOCOUTQ, &unsent) != 0 || unsent != 0) return false;
    bool taken = false;
    OnConnectionOf(c, [&](rpc_cn_assoc_p_t a) {
      int unread = 0;
      taken = ioctl(a->socket, FIONREAD, &unread) == 0 && unread == 0 && a->queued_bytes == 0 &&
              a->frag_waiters > 0 && !(a->conn_flags & RPC_C_CN_ASSOC_RCVR_ROOM_WAIT);
    });
    return taken;
  }
  // What the server has seen its client take (what it acknowledged), as its
  // send counts it.
  static uint64_t Reported(const Client &c) {
    uint64_t told = 0;
    OnConnectionOf(c, [&](rpc_cn_assoc_p_t a) { told = rpc__cn_sendq_reported(a); });
    return told;
  }
  // Whether the server has seen its client take all that the client's TCP
  // received so far (what it acknowledged, whether read yet or not).
  static bool SeenAllReceived(const Client &c) {
    tcp_info info = {};
    socklen_t len = sizeof info;
    return getsockopt(c.fd, IPPROTO_TCP, TCP_INFO, &info, &len) == 0 && Reported(c) >= info.tcpi_bytes_received;
  }
  // Whether the server has ended its connection to the client.
  static bool Gone(const Client &c) {
    bool there = false;
    OnConnectionOf(c, [&](rpc_cn_assoc_p_t) { there = true; });
    return !there;
  }
  // Whether the server's connection has read all the client sent: none of
  // it in flight or unread in the server's socket.
  static bool ReadByServer(const Client &c) {
    int unsent = 0;
    if (ioctl(c.fd, SIOCOUTQ, &unsent) != 0 || unsent != 0) return false;
    bool read = false;
    OnConnectionOf(c, [&](rpc_cn_assoc_p_t a) {
      int unread = 0;
      read = ioctl(a->socket, FIONREAD, &unread) == 0 && unread == 0;
    });
    return read;
  }
  // Whether the server took the client's request for a call and handed it
  // to the pools (which run it, queue it or refuse it under the global
  // mutex the connection's reader holds meanwhile).
  static bool Handed(const Client &c) {
    bool handed = false;
    OnConnectionOf(c, [&](rpc_cn_assoc_p_t a) { handed = a->call != nullptr; });
    return handed;
  }
  // The same for the runtime's own client's call (NormalCall, from
  // 127.0.0.1).
  static bool NormalCallHanded() {
    bool carried = false;
    EachConnection([&](rpc_cn_assoc_p_t a) {
      sockaddr_in peer = {};
      socklen_t len = sizeof peer;
      getpeername(a->socket, reinterpret_cast<sockaddr *>(&peer), &len);
      if (peer.sin_addr.s_addr == htonl(INADDR_LOOPBACK) && a->call) carried = true;
    });
    return carried;
  }
  // Whether the client's call has waited for it to take its answer.
  static bool AnswerWaits(const Client &c) {
    bool waits = false;
    OnConnectionOf(c, [&](rpc_cn_assoc_p_t a) {
      // Its request whole, it counts among the calls waiting on their
      // clients: its thread has waited for its answer to be taken.
      waits = a->call && (a->call->progress_flags & RPC_C_CALL_LAST_FRAG_QUEUED) &&
              (a->call->common.cthread_flags & RPC_C_CALL_UNREADY);
    });
    return waits;
  }
  // Whether the pools were told the client took all it read: what it took,
  // when its call last told them, covers it.
  static bool ToldOfAllRead(const Client &c) {
    uint64_t told = 0;
    OnConnectionOf(c, [&](rpc_cn_assoc_p_t a) { told = rpc__cn_sendq_reported(a); });
    return told >= c.Received();
  }
  // A part of a window passes on the fake clock (the runtime clock and the
  // pools' timer with it).
  static void Tick(unsigned32 ms = kTickMs) {
    dce_time_fake_advance(ms);
    rpc__clock_update();
  }
  static constexpr unsigned32 kTickMs = 500;

  // The runtime's own client on 127.0.0.1: a call of operation 0 with a
  // request of `size` bytes; its status.
  unsigned32 NormalCall(size_t size, unsigned op = 0) {
    if (!binding) cntest::BindTcp(&binding, port);
    rpc_call_handle_t call = nullptr;
    rpc_transfer_syntax_p_t syntax = nullptr;
    unsigned32 st, end_st;
    rpc_comm_start_call(binding, 0, &crowd_if, op, &call, &syntax, &st);
    if (st != rpc_s_ok) return st;
    auto *p = static_cast<unsigned8 *>(calloc(1, size));
    rpc_iovector_t v = {};
    v.num_elt = 1;
    v.elt[0].buff_dealloc = FreeBuffer;
    v.elt[0].buff_addr = v.elt[0].data_addr = p;
    v.elt[0].buff_len = v.elt[0].data_len = static_cast<unsigned32>(size);
    rpc_iovector_elt_t out = {};
    unsigned8 drep[4];
    rpc_comm_transceive(call, &v, &out, reinterpret_cast<rpc_drep_p_t>(drep), &st);
    Bytes reply;
    if (st == rpc_s_ok) st = cntest::ReceiveRest(call, &out, &reply);
    if (st == rpc_s_ok && reply.size() != 4) st = rpc_s_protocol_error;
    rpc_comm_end_call(&call, &end_st);
    return st;
  }

  std::deque<Client> clients;
  rpc_binding_handle_t binding = nullptr;
  unsigned32 saved_queued = 0, saved_send_queued = 0;
};

// Every thread held by clients moving data (two sending their requests,
// two taking their answers, a few kilobytes each half second, for longer
// than a window): none is given up, and a call coming meanwhile waits.
// Then one uploader stops sending: within a window and a second its
// connection ends and its thread runs the call that waited; the others
// finish whole.
TEST_F(CnCrowd, ClientsMovingDataKeepTheirThreadsAndAStalledOneGivesItsThreadToTheCallWaiting) {
  constexpr size_t kUpload = 640 * 1024;
  Client *up[3] = {&NewClient(0, 0, kUpload), &NewClient(1, 0, kUpload), &NewClient(2, 0, kUpload)};
  Client *down = &NewClient(3, 1, 100);
  SmallServerBuffers();
  // Beyond what is gathered: each request is taken by a call thread.
  for (Client *c : up) ASSERT_TRUE(c->Send(kQueueBytes));
  ASSERT_TRUE(eventually([] { return rpc__cthread_idle_count() == 1; }));
  ASSERT_TRUE(down->Send(100));
  ASSERT_TRUE(eventually([] { return rpc__cthread_idle_count() == 0; }));
  std::atomic<int> normal{-1};
  std::thread waiting([&] { normal = static_cast<int>(NormalCall(100)); });
  auto move = [&](std::initializer_list<Client *> uploaders) {
    for (Client *c : uploaders) {
      ASSERT_TRUE(c->Send(24 * 1024));
      ASSERT_TRUE(eventually([&] { return AllTaken(*c); })) << "the server stopped taking a request";
    }
    ASSERT_TRUE(down->Read(64 * 1024));
  };
  for (int tick = 0; tick < 8; tick++) {
    move({up[0], up[1], up[2]});
    Tick();
  }
  EXPECT_EQ(normal.load(), -1) << "a call moving data gave way";
  // The third uploader stops.
  for (int tick = 0; tick < 8 && normal.load() < 0; tick++) {
    move({up[0], up[1]});
    Tick();
    (void)eventually([&] { return normal.load() >= 0; }, 200);
  }
  EXPECT_TRUE(eventually([&] { return normal.load() >= 0; }));
  EXPECT_EQ(normal.load(), static_cast<int>(rpc_s_ok));
  EXPECT_TRUE(cntest::CnServer::ClosedByServer(up[2]->fd)) << "the stalled uploader kept its thread";
  // The others finish whole.
  for (Client *c : {up[0], up[1]}) {
    ASSERT_TRUE(c->Send(kUpload));
    Bytes answer;
    EXPECT_TRUE(c->Answer(&answer));
    EXPECT_EQ(answer.size(), 4u);
  }
  Bytes answer;
  EXPECT_TRUE(down->Answer(&answer));
  EXPECT_EQ(answer.size(), kAnswer);
  waiting.join();
}

// Every thread busy: three managers running, and an uploader keeping the
// pace (24 KiB each half second) while the runtime's own client's call
// waits for a thread. The server itself then does not run for longer than
// a window and the silence a datagram request is allowed: the fake clock
// moves on in one go, past every pass the runtime's timer was due to make,
// as a server's clock does across a stopped process or a suspended
// machine, and the pools look at the uploader with the clock as it now
// stands before it sends again. That stretch is no time of its client's.
// Going on, the uploader keeps its thread and its answer comes whole; the
// call waiting runs on its thread after. Silent on, it gives its thread
// to the call waiting once it has kept below the minimum for a window of
// time the server ran (its connection ends). The request's limit, lowered
// to a little over a window, counts only the time the server ran too.
TEST_F(CnCrowd, TheServersOwnAbsenceIsNoTimeOfItsClients) {
  constexpr size_t kUpload = 640 * 1024;
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  const unsigned32 request_limit = rpc_g_cn_request_timeout_ms;
  rpc_g_cn_request_timeout_ms = 2500;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  hold = true;
  for (unsigned i = 0; i + 1 < kThreads; i++) ASSERT_TRUE(NewClient(i, 2, 100).Send(100));
  ASSERT_TRUE(eventually([] { return managers.load() == static_cast<int>(kThreads) - 1; }));
  unsigned n = kThreads;
  for (const bool goes_on : {true, false}) {
    SCOPED_TRACE(goes_on ? "the uploader goes on" : "the uploader stays silent");
    Client &up = NewClient(n++, 0, kUpload);
    ASSERT_TRUE(up.Send(kQueueBytes));
    ASSERT_TRUE(eventually([] { return rpc__cthread_idle_count() == 0; }));
    std::atomic<int> normal{-1};
    // Joined however the row ends: a row cut short lets the managers go
    // first, so that the call waiting gets a thread.
    std::jthread waiting([&] { normal = static_cast<int>(NormalCall(100)); });
    struct LetGo {
      ~LetGo() {
        if (::testing::Test::HasFatalFailure()) hold = false;
      }
    } let_go;
    EXPECT_TRUE(eventually(NormalCallHanded));
    for (int tick = 0; tick < 4; tick++) {
      ASSERT_TRUE(up.Send(24 * 1024));
      ASSERT_TRUE(eventually([&] { return AllTaken(up); })) << "the server stopped taking the request";
      Tick();
    }
    rpc__clock_update();
    const rpc_clock_t before = rpc__clock_stamp();
    constexpr unsigned32 kAbsentMs = 11000;
    dce_time_fake_advance(kAbsentMs);
    ASSERT_TRUE(eventually([&] { return rpc__timer_wakeup() > before + kAbsentMs / 100; }));
    Tick();
    (void)eventually([&] { return normal.load() >= 0; }, 200);
    EXPECT_EQ(normal.load(), -1) << "the server's own absence was taken for its client's stall";
    EXPECT_FALSE(Gone(up));
    if (goes_on) {
      ASSERT_TRUE(up.Send(kUpload));
      Bytes answer;
      EXPECT_TRUE(up.Answer(&answer)) << "the uploader was given up";
      EXPECT_EQ(answer.size(), 4u);
    } else {
      for (unsigned32 ms = 0; ms <= rpc_g_peer_stall_seconds * 1000 && normal.load() < 0; ms += kTickMs) {
        Tick();
        (void)eventually([&] { return normal.load() >= 0; }, 200);
      }
      EXPECT_TRUE(cntest::CnServer::ClosedByServer(up.fd)) << "the silent uploader kept its thread";
    }
    EXPECT_TRUE(eventually([&] { return normal.load() >= 0; }));
    EXPECT_EQ(normal.load(), static_cast<int>(rpc_s_ok));
  }
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc_g_cn_request_timeout_ms = request_limit;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
}

// Downloaders on every thread, each reading its answer steadily (128 KiB a
// second, eight times the minimum pace) for three windows, while a call
// waits in the queue. The server's sockets keep the sizes the system gives
// them (megabytes over loopback, and a socket says it has room only once a
// good part of them is free, so what leaves the send queue comes in bursts
// a megabyte apart) and the queue its default; the fake clock moves only
// once the pools know what each client took (else after a second). None is
// given up: the call waiting runs once a downloader ends, whose answer
// comes whole, and the others' calls still wait on their clients.
TEST_F(CnCrowd, DownloadersReadingSteadilyThroughLargeSocketBuffersKeepTheirThreads) {
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc_g_cn_max_send_queued_bytes = saved_send_queued;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  Client *down[kThreads];
  for (unsigned i = 0; i < kThreads; i++) down[i] = &NewClient(i, 1, 100);
  // Each answer more than its server socket and its queue hold, and more
  // than its client reads in the windows: its call waits on its client
  // throughout.
  int sndbuf = 0;
  EachConnection([&](rpc_cn_assoc_p_t a) {
    int size = 0;
    socklen_t len = sizeof size;
    if (getsockopt(a->socket, SOL_SOCKET, SO_SNDBUF, &size, &len) == 0) sndbuf = std::max(sndbuf, size);
  });
  answer_size = static_cast<size_t>(sndbuf) + saved_send_queued + 2 * kAnswer;
  for (Client *c : down) ASSERT_TRUE(c->Send(100));
  ASSERT_TRUE(eventually([&] {
    return std::all_of(std::begin(down), std::end(down), [](const Client *c) { return AnswerWaits(*c); });
  }));
  std::atomic<int> normal{-1};
  std::thread waiting([&] { normal = static_cast<int>(NormalCall(100)); });
  // Its request is handed to the pools as its connection takes it.
  EXPECT_TRUE(eventually(NormalCallHanded));
  constexpr size_t kSecondRead = 128 * 1024;
  // Each second the clock waits until every call told the pools what its
  // client read (a server that counts otherwise is not waited for long:
  // the clock moves on, and its downloaders show whether they stay).
  bool read = true, told = true;
  for (unsigned32 s = 0; s < 3 * rpc_g_peer_stall_seconds && read && normal.load() < 0; s++) {
    for (Client *c : down) read = read && c->Read(kSecondRead);
    told = eventually(
               [&] {
                 return normal.load() >= 0 ||
                        std::all_of(std::begin(down), std::end(down), [](const Client *c) { return ToldOfAllRead(*c); });
               },
               told ? 10000 : 1000) &&
           told;
    Tick(1000);
  }
  EXPECT_TRUE(read) << "a downloader's connection ended";
  EXPECT_TRUE(told) << "a downloader's call was not told what its client took";
  EXPECT_EQ(normal.load(), -1) << "a downloader reading steadily gave way to the call waiting";
  // One downloader takes the rest of its answer: its thread runs the call
  // waiting.
  Bytes answer;
  EXPECT_TRUE(down[0]->Answer(&answer)) << "a downloader was given up";
  EXPECT_EQ(answer.size(), answer_size.load());
  EXPECT_TRUE(eventually([&] { return normal.load() >= 0; }));
  EXPECT_EQ(normal.load(), static_cast<int>(rpc_s_ok));
  // The others' calls still wait on their clients (reading their answers
  // through would only take time).
  for (unsigned i = 1; i < kThreads; i++) EXPECT_TRUE(AnswerWaits(*down[i])) << "a downloader was given up";
  waiting.join();
}

// At the connection total, a connection whose call has ended with the rest
// of its answer still on its way (more than the server's socket and send
// queue keep at once) is not idle while its client takes it steadily (128
// KiB a second, eight times the minimum pace): a newcomer connecting meanwhile
// waits for a place, and the client's answer comes whole.
TEST_F(CnCrowd, AConnectionWhoseClientKeepsTakingItsAnswerIsNotIdleAtTheConnectionTotal) {
  constexpr size_t kSecondRead = 128 * 1024;
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc_g_cn_max_send_queued_bytes = saved_send_queued;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  answer_size = 2 * kAnswer;
  Client &reader = NewClient(0, 1, 100);
  EachConnection([](rpc_cn_assoc_p_t a) {
    int size = 1 << 20;
    setsockopt(a->socket, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  });
  // Its connection takes the last place.
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  const unsigned32 total = rpc_g_cn_max_server_connections;
  rpc_g_cn_max_server_connections = rpc_g_cn_server_connections;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  ASSERT_TRUE(reader.Send(100));
  // The call ends with its answer sent or queued: its thread is free.
  ASSERT_TRUE(eventually([&] { return reader.stream.empty() && rpc__cthread_idle_count() == kThreads; }));
  int newcomer = -1;
  bool read = true;
  const size_t whole = 2 * kAnswer + (2 * kAnswer + kFragData - 1) / kFragData * 24;
  for (unsigned s = 0; read && reader.stream.size() + kSecondRead < whole; s++) {
    read = reader.Read(kSecondRead);
    // The server has seen what it took before the clock moves on (a server
    // that counts otherwise is waited for no longer than a second).
    (void)eventually([&] { return ToldOfAllRead(reader); }, 1000);
    Tick(1000);
    if (s == 1) {
      Client &c = NewClientUnbound(5);
      newcomer = c.fd;
    }
  }
  EXPECT_TRUE(read) << "the connection ended while its client took its answer";
  Bytes answer;
  EXPECT_TRUE(reader.Answer(&answer)) << "the answer was cut short";
  EXPECT_EQ(answer.size(), 2 * kAnswer);
  EXPECT_GE(newcomer, 0);
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc_g_cn_max_server_connections = total;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
}

// Clients that keep the minimum pace finish however long their transfers
// take, past the answer and request limits (lowered to 2.5 s, longer than a
// window); clients below the minimum end once they have kept below it for
// the limit, as a silent one does. Each row: a downloader taking its answer
// or an uploader sending its request, so many bytes each half second of the
// fake clock, for at most 20 s; then whether its call finished whole. The
// clock waits each half second until the server has seen what moved
// (bounded only to end a hang), and real time passes beyond the limits
// meanwhile: it does not count.
TEST_F(CnCrowd, TransfersEndForTheirPaceNeverForTheirLength) {
  struct Row {
    const char *what;
    unsigned op;
    size_t per_tick;
    bool finishes;
  };
  const Row rows[] = {
      {"a downloader at 12 KiB a second finishes", 1, 6 * 1024, true},
      {"a downloader at 4 KiB a second is cut", 1, 2 * 1024, false},
      {"an uploader at 12 KiB a second finishes", 0, 6 * 1024, true},
      {"an uploader at 4 KiB a second is cut", 0, 2 * 1024, false},
  };
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc_g_cn_answer_timeout_ms = 2500;
  rpc_g_cn_request_timeout_ms = 2500;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  constexpr size_t kSize = 180 * 1024;
  answer_size = kSize;
  unsigned n = 0;
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    Client &c = NewClient(n++, row.op, row.op == 1 ? 100 : kSize);
    SmallServerBuffers();
    if (row.op == 1) {
      ASSERT_TRUE(c.Send(100));
    }
    bool moving = true;
    for (unsigned tick = 0; tick < 40 && moving; tick++) {
      if (row.op == 1) {
        moving = c.Read(row.per_tick);
        EXPECT_TRUE(eventually([&] { return !moving || SeenAllReceived(c) || Gone(c); }, 10000));
      } else {
        moving = c.Send(row.per_tick) && c.sent < c.request;
        EXPECT_TRUE(eventually([&] { return !moving || ReadByServer(c) || Gone(c); }, 10000));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      Tick(500);
      if (row.op == 1 && c.Received() >= kSize) break;
    }
    Bytes answer;
    const bool whole = c.Answer(&answer) && answer.size() == (row.op == 1 ? kSize : 4u);
    EXPECT_EQ(whole, row.finishes);
    if (!row.finishes) {
      EXPECT_TRUE(cntest::CnServer::ClosedByServer(c.fd));
    }
    EXPECT_TRUE(eventually([] { return rpc__cthread_idle_count() == kThreads; }));
  }
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc_g_cn_answer_timeout_ms = 60000;
  rpc_g_cn_request_timeout_ms = 60000;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
}

// A crowd of uploaders and downloaders three times the pool: the calls
// beyond the threads wait in the queue, each runs in its turn, and every
// one is answered whole; none is refused or ended.
TEST_F(CnCrowd, ACrowdLargerThanThePoolWaitsItsTurnAndFinishes) {
  constexpr size_t kUpload = 256 * 1024;
  constexpr unsigned kClients = 3 * kThreads;
  for (unsigned i = 0; i < kClients; i++) NewClient(i, i % 2, i % 2 ? 100 : kUpload);
  std::vector<std::thread> run;
  std::atomic<int> answered{0};
  for (Client &c : clients)
    run.emplace_back([&c, &answered] {
      Bytes answer;
      if (c.Send(c.request) && c.Answer(&answer) && answer.size() == (c.op ? kAnswer : 4)) ++answered;
    });
  for (std::thread &t : run) t.join();
  EXPECT_EQ(answered.load(), static_cast<int>(kClients));
  EXPECT_TRUE(eventually([] { return rpc__cthread_idle_count() == kThreads; }));
}

// With every thread held by clients moving data (and a call that runs)
// and the queue full, a further call is refused with the busy fault, and
// no client loses its call for it, however often calls are refused.
TEST_F(CnCrowd, ACallRefusedForWantOfRoomCostsNoOtherCall) {
  unsigned32 st;
  rpc_server_set_thread_pool_qlen(nullptr, 1, &st);
  constexpr size_t kUpload = 320 * 1024;
  std::vector<Client *> movers;
  for (unsigned i = 0; i + 1 < kThreads; i++) movers.push_back(&NewClient(i, 0, kUpload));
  // The quarter kept for whole requests runs one that runs on.
  hold = true;
  Client &running = NewClient(10, 2, 100);
  ASSERT_TRUE(running.Send(100));
  for (Client *c : movers) ASSERT_TRUE(c->Send(kQueueBytes));
  ASSERT_TRUE(eventually([] { return rpc__cthread_idle_count() == 0; }));
  Client &queued = NewClient(20, 0, 100);
  ASSERT_TRUE(queued.Send(100));
  // Queued before any call that is to be refused comes: requests on
  // different connections reach the pools in no set order.
  ASSERT_TRUE(eventually([&] { return Handed(queued); }));
  for (unsigned i = 0; i < 3; i++) {
    Client &refused = NewClient(30 + i, 0, 100);
    ASSERT_TRUE(refused.Send(100));
    ASSERT_TRUE(refused.Read(24 + 4));
    EXPECT_EQ(refused.stream[2], RPC_C_CN_PKT_FAULT);
    EXPECT_EQ(cntest::U32(refused.stream, 24), nca_s_server_too_busy) << "not the busy fault";
    for (Client *c : movers) {
      ASSERT_TRUE(c->Send(24 * 1024));
      ASSERT_TRUE(eventually([&] { return AllTaken(*c); }));
    }
    Tick();
  }
  for (Client *c : movers) {
    ASSERT_TRUE(c->Send(kUpload));
    Bytes answer;
    EXPECT_TRUE(c->Answer(&answer)) << "a call lost for a refused one";
  }
  hold = false;
  Bytes answer;
  EXPECT_TRUE(running.Answer(&answer));
  EXPECT_TRUE(queued.Answer(&answer));
  rpc_server_set_thread_pool_qlen(nullptr, 0, &st);
}

// The connection's ender, and the call it was given.
std::atomic<rpc_call_rep_p_t> g_given_up{nullptr};

// A call given up while its request arrived, whose request comes whole
// (its last fragment) before its protocol ended it: its manager runs, and
// the ending that comes later leaves its connection alone; the call
// answers, and so does the call it was given up for, later.
TEST_F(CnCrowd, ACallGivenUpWhoseRequestComesWholeBeforeItsConnectionEndsAnswers) {
  // The protocol's ender comes late: the give-up is only noted.
  auto *const slot = rpc_g_cthread_give_up_wait[RPC_C_PROTOCOL_ID_NCACN];
  rpc_g_cthread_give_up_wait[RPC_C_PROTOCOL_ID_NCACN] = [](rpc_call_rep_p_t call) { g_given_up = call; };
  hold = true;
  Client *busy[kThreads - 1];
  for (unsigned i = 0; i + 1 < kThreads; i++) {
    busy[i] = &NewClient(i, 2, 100);
    ASSERT_TRUE(busy[i]->Send(100));
  }
  Client &up = NewClient(5, 2, kQueueBytes + 1024);
  ASSERT_TRUE(up.Send(kQueueBytes));
  ASSERT_TRUE(eventually([] { return rpc__cthread_idle_count() == 0; }));
  ASSERT_TRUE(eventually([&] { return AllTaken(up); }));
  Tick();
  Tick();
  Tick();
  Tick();
  Tick();
  std::atomic<int> normal{-1};
  std::thread waiting([&] { normal = static_cast<int>(NormalCall(100)); });
  if (!eventually([] { return g_given_up.load() != nullptr; })) {
    ADD_FAILURE() << "no call was given up for the call waiting";
    rpc_g_cthread_give_up_wait[RPC_C_PROTOCOL_ID_NCACN] = slot;
    hold = false;
    waiting.join();
    return;
  }
  // The rest of its request: the manager runs.
  ASSERT_TRUE(up.Send(1024));
  ASSERT_TRUE(eventually([] { return managers.load() == static_cast<int>(kThreads); }));
  // Now its protocol ends what it gave up.
  rpc__cn_give_up_wait(g_given_up.load());
  pollfd ended = {up.fd, POLLIN, 0};
  EXPECT_EQ(poll(&ended, 1, 1000), 0) << "the connection ended under the manager";
  rpc_g_cthread_give_up_wait[RPC_C_PROTOCOL_ID_NCACN] = slot;
  hold = false;
  Bytes answer;
  EXPECT_TRUE(up.Answer(&answer));
  EXPECT_EQ(answer.size(), 4u);
  waiting.join();
  EXPECT_EQ(normal.load(), static_cast<int>(rpc_s_ok));
  for (Client *c : busy) {
    Bytes a;
    EXPECT_TRUE(c->Answer(&a));
  }
}

// A call given up while it waits for its client to take its answer, whose
// answer all goes or is queued as its thread next looks, its client having
// taken some meanwhile: it answers (its thread has no more use for its
// client), then its thread runs the call it was given up for. The
// protocol's ender comes late: the give-up is only noted.
TEST_F(CnCrowd, ACallGivenUpWhoseAnswerIsAllQueuedAsItsThreadNextLooksAnswers) {
  // Nothing is queued at first: the answer's thread writes on itself,
  // waiting until its client's socket has room.
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc_g_cn_max_send_queued_bytes = 0;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  hold = true;
  Client *busy[kThreads - 1];
  for (unsigned i = 0; i + 1 < kThreads; i++) {
    busy[i] = &NewClient(i, 2, 100);
    ASSERT_TRUE(busy[i]->Send(100));
  }
  Client &down = NewClient(5, 1, 100);
  SmallServerBuffers();
  ASSERT_TRUE(down.Send(100));
  ASSERT_TRUE(eventually([&] { return rpc__cthread_idle_count() == 0 && AnswerWaits(down); }));
  // Its client reads nothing for longer than a window: a call coming takes
  // its place.
  for (int i = 0; i < 5; i++) Tick();
  auto *const slot = rpc_g_cthread_give_up_wait[RPC_C_PROTOCOL_ID_NCACN];
  g_given_up = nullptr;
  // As the call is given up the queue comes to take the whole rest, in the
  // same step: the thread, which looks again a slice later or as the
  // client reads, finds its answer all gone or queued. (The give-up runs
  // in the newcomer's dispatch, the global mutex held.)
  rpc_g_cthread_give_up_wait[RPC_C_PROTOCOL_ID_NCACN] = [](rpc_call_rep_p_t call) {
    rpc_g_cn_max_send_queued_bytes = 2 * kAnswer;
    g_given_up = call;
  };
  std::atomic<int> normal{-1};
  std::thread waiting([&] { normal = static_cast<int>(NormalCall(100)); });
  EXPECT_TRUE(eventually([] { return g_given_up.load() != nullptr; })) << "the stalled call was not given up";
  Bytes answer;
  EXPECT_TRUE(down.Answer(&answer)) << "the connection ended under an answer all queued";
  EXPECT_EQ(answer.size(), kAnswer);
  EXPECT_TRUE(eventually([&] { return normal.load() >= 0; }));
  EXPECT_EQ(normal.load(), static_cast<int>(rpc_s_ok));
  rpc_g_cthread_give_up_wait[RPC_C_PROTOCOL_ID_NCACN] = slot;
  hold = false;
  waiting.join();
  for (Client *c : busy) {
    Bytes a;
    EXPECT_TRUE(c->Answer(&a));
  }
}

}  // namespace
}  // namespace cncrowd_test
