// The client's search for an association, through rpc__cn_assoc_request on
// runtime threads: against this system's own server on loopback (open,
// reuse, alter context, a second connection joining the group) and against
// raw servers written here (the exact bind sent, a group limited to one
// association, a nak, a refused connect), the waits under the fake clock.
#include <gtest/gtest.h>
#include <poll.h>
#include <string.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cn_call.h"
#include "cn_fixture.h"
#include "rpc/cn/cnctx.h"
#include "rpc/cn/cngrp.h"
#include "rpc/cn/cnsts.h"
#include "rpc/dce_time.h"
#include "rpc/rpcdbg.h"

namespace {

using cntest::Bytes;

Bytes Le16(unsigned32 v) { return {static_cast<unsigned8>(v), static_cast<unsigned8>(v >> 8)}; }
Bytes Le32(unsigned32 v) {
  return {static_cast<unsigned8>(v), static_cast<unsigned8>(v >> 8), static_cast<unsigned8>(v >> 16),
          static_cast<unsigned8>(v >> 24)};
}
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
Bytes Raw(const void *p, size_t n) { return Bytes(static_cast<const unsigned8 *>(p), static_cast<const unsigned8 *>(p) + n); }

Bytes ReadPdu(int fd) {
  Bytes hdr(16);
  if (!fakeprot::read_all(fd, hdr.data(), 16)) return {};
  unsigned32 len = hdr[8] | hdr[9] << 8;
  if (len <= 16) return hdr;
  Bytes rest(len - 16);
  if (!fakeprot::read_all(fd, rest.data(), rest.size())) return {};
  return Cat({hdr, rest});
}

// A listening TCP socket on an ephemeral loopback port.
int Listen(unsigned *port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
  EXPECT_EQ(listen(fd, 4), 0);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
  *port = ntohs(a.sin_port);
  return fd;
}

class CnAsReq : public cntest::CnServer {
 protected:
  rpc_syntax_id_t ndr = {{0x8a885d04, 0x1ceb, 0x11c9, 0x9f, 0xe8, {0x08, 0x00, 0x2b, 0x10, 0x48, 0x60}}, 2};
  rpc_if_rep_t if_a = {}, if_b = {}, if_none = {};
  rpc_cn_call_rep_t call = {};
  rpc_cn_binding_rep_t binding = {};

  void SetUp() override {
    fake_clock = true;
    cntest::CnServer::SetUp();
    uuid_t a = {0x12345678, 0x1111, 0x2222, 1, 2, {3, 4, 5, 6, 7, 8}};
    uuid_t b = {0x0badf00d, 0x3333, 0x4444, 8, 7, {6, 5, 4, 3, 2, 1}};
    cntest::RegisterTestIf(&if_a, a, 0x00020001, &ndr);
    cntest::RegisterTestIf(&if_b, b, 3, &ndr);
    if_none = if_a;
    if_none.id.time_low = 0xdeadbeef;
    binding.common.timeout = 5;
  }

  void TearDown() override {
    unsigned32 st;
    if (binding.common.rpc_addr) rpc__naf_addr_free(&binding.common.rpc_addr, &st);
    rpc_server_unregister_if(&if_a, nullptr, &st);
    rpc_server_unregister_if(&if_b, nullptr, &st);
    cntest::CnServer::TearDown();
  }

  void To(unsigned to_port) {
    unsigned32 st;
    if (binding.common.rpc_addr) rpc__naf_addr_free(&binding.common.rpc_addr, &st);
    binding.common.rpc_addr = cntest::Loopback(to_port);
  }

  struct Result {
    rpc_cn_assoc_p_t assoc = nullptr;
    rpc_transfer_syntax_t xfer = {};
    unsigned16 context_id = 0;
    unsigned32 st = 1;
    rpc_cn_sec_context_t *sec = nullptr;
  };

  // One search on a runtime thread, for call c.
  Result Request(rpc_if_rep_t *if_r, rpc_cn_call_rep_t *c = nullptr) {
    Result r;
    cntest::Worker w;
    w.body = [&] {
      r.assoc = rpc__cn_assoc_request(c ? c : &call, &binding.common, if_r, &r.xfer, &r.context_id, &r.sec, &r.st);
      return r.st;
    };
    w.Start();
    w.Join();
    return r;
  }

  void Release(rpc_cn_assoc_p_t assoc, rpc_cn_call_rep_t *c = nullptr) {
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    unsigned32 st;
    rpc__cn_assoc_pop_call(assoc, c ? c : &call);
    rpc__cn_assoc_dealloc(assoc, c ? c : &call, &st);
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  }

  static unsigned32 Sent(unsigned8 ptype) { return rpc_g_cn_stats.pstats[ptype].sent; }

  // Whether an association of a client group still names call c as its
  // call.
  static bool NamedByAnAssociation(const rpc_cn_call_rep_t *c) {
    bool named = false;
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    for (unsigned i = 0; i < rpc_g_cn_assoc_grp_tbl.grp_count; i++) {
      rpc_cn_assoc_grp_p_t g = rpc_g_cn_assoc_grp_tbl.assoc_grp_vector[i];
      if (!(g->flags & RPC_C_CN_ASSOC_GRP_CLIENT)) continue;
      for (auto *a = static_cast<rpc_cn_assoc_p_t>(g->assocs.first); a; a = static_cast<rpc_cn_assoc_p_t>(a->link.next))
        named = named || a->call == c;
    }
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return named;
  }

  // The server groups open now: those of earlier tests in this process
  // whose clients kept their connections.
  static std::vector<rpc_cn_assoc_grp_p_t> OpenServerGroups() {
    std::vector<rpc_cn_assoc_grp_p_t> out;
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    for (unsigned i = 0; i < rpc_g_cn_assoc_grp_tbl.grp_count; i++) {
      rpc_cn_assoc_grp_p_t g = rpc_g_cn_assoc_grp_tbl.assoc_grp_vector[i];
      if ((g->flags & RPC_C_CN_ASSOC_GRP_SERVER) && g->state.cur_state != 0) out.push_back(g);
    }
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return out;
  }
};

TEST_F(CnAsReq, AnOpenBindsAnIdleAssociationIsReusedAndASecondInterfaceIsAlteredIn) {
  To(port);
  unsigned32 binds = Sent(RPC_C_CN_PKT_BIND), alters = Sent(RPC_C_CN_PKT_ALTER_CONTEXT);
  Result first = Request(&if_a);
  ASSERT_EQ(first.st, rpc_s_ok);
  ASSERT_NE(first.assoc, nullptr);
  EXPECT_EQ(first.context_id, 1);
  EXPECT_EQ(first.xfer.index, 0u);
  EXPECT_EQ(first.xfer.syntax_id.version, 2u);
  EXPECT_EQ(Sent(RPC_C_CN_PKT_BIND), binds + 1);
  EXPECT_TRUE(RPC_CN_LOCAL_ID_VALID(binding.grp_id));
  EXPECT_EQ(first.assoc->grp_id.all, binding.grp_id.all);
  EXPECT_EQ(first.assoc->state.cur_state, RPC_C_CLIENT_ASSOC_ACTIVE);
  EXPECT_EQ(first.assoc->max_xmit_frag, 4096);
  Release(first.assoc);

  Result second = Request(&if_b);
  ASSERT_EQ(second.st, rpc_s_ok);
  EXPECT_EQ(second.assoc, first.assoc) << "the idle association is reused";
  EXPECT_EQ(second.context_id, 2);
  EXPECT_EQ(Sent(RPC_C_CN_PKT_ALTER_CONTEXT), alters + 1);
  Release(second.assoc);

  Result again = Request(&if_b);
  ASSERT_EQ(again.st, rpc_s_ok);
  EXPECT_EQ(again.context_id, 2);
  EXPECT_EQ(Sent(RPC_C_CN_PKT_ALTER_CONTEXT), alters + 1) << "a negotiated interface sends nothing";
  Release(again.assoc);

  Result none = Request(&if_none);
  EXPECT_EQ(none.st, 0x16c9a02cu);
  EXPECT_EQ(none.assoc, nullptr);
  Result still = Request(&if_a);
  EXPECT_EQ(still.st, rpc_s_ok);
  EXPECT_EQ(still.assoc, first.assoc) << "the refusal left the association usable";
  EXPECT_EQ(Sent(RPC_C_CN_PKT_BIND), binds + 1);
  if (still.assoc) Release(still.assoc);
}

TEST_F(CnAsReq, ABusyAssociationMakesASecondConnectionJoinTheGroup) {
  const std::vector<rpc_cn_assoc_grp_p_t> earlier = OpenServerGroups();
  To(port);
  Result first = Request(&if_a);
  ASSERT_EQ(first.st, rpc_s_ok);
  rpc_cn_call_rep_t other = {};
  Result second = Request(&if_a, &other);
  ASSERT_EQ(second.st, rpc_s_ok);
  EXPECT_NE(second.assoc, first.assoc);
  EXPECT_EQ(second.assoc->grp_id.all, first.assoc->grp_id.all);
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc_cn_assoc_grp_p_t grp = rpc__cn_assoc_grp_from_id(first.assoc->grp_id);
  ASSERT_NE(grp, nullptr);
  EXPECT_EQ(grp->assoc_count, 2);
  // The server put both connections in one group of its own.
  unsigned32 server_groups = 0;
  for (unsigned i = 0; i < rpc_g_cn_assoc_grp_tbl.grp_count; i++) {
    rpc_cn_assoc_grp_p_t g = rpc_g_cn_assoc_grp_tbl.assoc_grp_vector[i];
    if ((g->flags & RPC_C_CN_ASSOC_GRP_SERVER) && g->state.cur_state != 0 &&
        std::find(earlier.begin(), earlier.end(), g) == earlier.end()) {
      server_groups++;
      EXPECT_EQ(g->assoc_count, 2);
    }
  }
  EXPECT_EQ(server_groups, 1u);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  Release(first.assoc);
  Release(second.assoc, &other);
}

// ---- Raw servers ----

class RawServer {
 public:
  unsigned port = 0;
  int listen_fd = -1;
  std::vector<int> conns;
  RawServer() { listen_fd = Listen(&port); }
  ~RawServer() {
    for (int fd : conns) close(fd);
    close(listen_fd);
  }
  int Accept() {
    if (!fakeprot::wait_readable(listen_fd)) return -1;
    int fd = accept(listen_fd, nullptr, nullptr);
    conns.push_back(fd);
    return fd;
  }
};

// An answer of type ptype (bind_ack or alter_context_resp) under call id
// call_id, with the given secondary address text (empty: length 0) and
// result list (its head included).
Bytes Answer(unsigned8 ptype, const Bytes &call_id, const std::string &sec_addr, unsigned32 grp,
             const Bytes &results) {
  Bytes sec = Le16(sec_addr.empty() ? 0 : static_cast<unsigned32>(sec_addr.size() + 1));
  sec.insert(sec.end(), sec_addr.begin(), sec_addr.end());
  if (!sec_addr.empty()) sec.push_back(0);
  while ((24 + sec.size()) % 4) sec.push_back(0);
  Bytes body = Cat({Le16(4096), Le16(4096), Le32(grp), sec, results});
  return Cat({Bytes{5, 0, ptype, 3, 0x10, 0, 0, 0}, Le16(static_cast<unsigned32>(16 + body.size())), Le16(0),
              call_id, body});
}

Bytes CallId(const Bytes &pdu) { return Bytes(pdu.begin() + 12, pdu.begin() + 16); }

// One accepted result, for the transfer syntax a bind or alter context
// proposed last.
Bytes Accepted(const Bytes &req) { return Cat({Bytes{1, 0, 0, 0}, Le16(0), Le16(0), Bytes(req.end() - 20, req.end())}); }

// A bind_ack with the given secondary address text and one accepted NDR
// result.
Bytes AckFor(const Bytes &bind, const std::string &sec_addr, unsigned32 grp) {
  return Answer(RPC_C_CN_PKT_BIND_ACK, CallId(bind), sec_addr, grp, Accepted(bind));
}

TEST_F(CnAsReq, TheFirstBindIsExactAndAGroupWithoutSecondaryAddressWaitsForARelease) {
  RawServer raw;
  To(raw.port);
  binding.common.timeout = 10;  // the wait for the release is not cut short
  dce_time_use_fake(1000000, 0);
  unsigned32 call_id = rpc_g_cn_next_call_id;
  Bytes bind;
  std::thread peer([&] {
    int fd = raw.Accept();
    bind = ReadPdu(fd);
    if (bind.size() >= 72) fakeprot::write_all(fd, AckFor(bind, "", 0x5a5a).data(), AckFor(bind, "", 0x5a5a).size());
  });
  Result first = Request(&if_a);
  peer.join();
  ASSERT_EQ(first.st, rpc_s_ok);
  Bytes want = Cat({Bytes{5, 0, 11, 0, 0x10, 0, 0, 0, 72, 0, 0, 0}, Le32(call_id), Le16(4096), Le16(4096), Le32(0),
                    Bytes{1, 0, 0, 0}, Le16(1), Bytes{1, 0}, Raw(&if_a.id, 16), Le32(0x00020001), Raw(&ndr.id, 16),
                    Le32(2)});
  EXPECT_EQ(bind, want);

  // The group allows one association: a second call waits until the
  // first releases it, then takes it.
  rpc_cn_call_rep_t other = {};
  Result second;
  cntest::Worker w;
  w.body = [&] {
    rpc_cn_sec_context_t *sec = nullptr;
    second.assoc = rpc__cn_assoc_request(&other, &binding.common, &if_a, &second.xfer, &second.context_id, &sec,
                                         &second.st);
    return second.st;
  };
  w.Start();
  ASSERT_TRUE(eventually([] { return dce_time_fake_waiters() >= 1; }));
  EXPECT_FALSE(w.done);
  Release(first.assoc);
  w.Join();
  EXPECT_EQ(second.st, rpc_s_ok);
  EXPECT_EQ(second.assoc, first.assoc);
  if (second.assoc) Release(second.assoc, &other);
}

TEST_F(CnAsReq, AFullGroupWithTimeout5GivesUpAfterTheFifthWait) {
  RawServer raw;
  To(raw.port);
  dce_time_use_fake(1000000, 0);
  std::thread peer([&] {
    int fd = raw.Accept();
    Bytes bind = ReadPdu(fd);
    if (bind.size() >= 72) fakeprot::write_all(fd, AckFor(bind, "", 1).data(), AckFor(bind, "", 1).size());
  });
  Result first = Request(&if_a);
  peer.join();
  ASSERT_EQ(first.st, rpc_s_ok);
  rpc_cn_call_rep_t other = {};
  Result second;
  cntest::Worker w;
  w.body = [&] {
    rpc_cn_sec_context_t *sec = nullptr;
    second.assoc = rpc__cn_assoc_request(&other, &binding.common, &if_a, &second.xfer, &second.context_id, &sec,
                                         &second.st);
    return second.st;
  };
  // Each back-off traces once; a drawn delay of 0 does not sleep, so the
  // passes are counted from the trace, the sleeping ones woken by the clock.
  unsigned32 dst;
  rpc__dbg_set_switches("0.1", &dst);
  testing::internal::CaptureStderr();
  w.Start();
  while (!w.done) {
    if (dce_time_fake_waiters() >= 1) dce_time_fake_advance(101000);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  w.Join();
  std::string text = testing::internal::GetCapturedStderr();
  rpc__dbg_clear_switches();
  int waits = 0;
  for (size_t at = text.find("backing off"); at != std::string::npos; at = text.find("backing off", at + 1)) waits++;
  EXPECT_EQ(waits, 5);
  EXPECT_EQ(second.st, 0x16c9a052u);
  EXPECT_EQ(second.assoc, nullptr);
  Release(first.assoc);
}

TEST_F(CnAsReq, ANakWithReason4GivesTheVersionMismatch) {
  RawServer raw;
  To(raw.port);
  std::thread peer([&] {
    int fd = raw.Accept();
    Bytes bind = ReadPdu(fd);
    Bytes nak = Cat({Bytes{5, 0, 13, 3, 0x10, 0, 0, 0, 21, 0, 0, 0}, Bytes(bind.begin() + 12, bind.begin() + 16),
                     Le16(4), Bytes{1, 5, 0}});
    if (bind.size() >= 16) fakeprot::write_all(fd, nak.data(), nak.size());
  });
  Result r = Request(&if_a);
  peer.join();
  EXPECT_EQ(r.st, 0x16c9a072u);
  EXPECT_EQ(r.assoc, nullptr);
}

// A server's answer must answer the context the client proposed, under
// the call id of the packet that proposed it. Answers that leave it
// unanswered, answer another proposal or answer none end the search at
// once with a status, and the connection with it; a refusal ends the
// search with the refusal's status. The raw server closes the connection
// itself only if the client is still waiting after kGiveUpMs, which turns
// a client that waits for ever into a wrong status here.
TEST_F(CnAsReq, AnAnswerThatDoesNotAnswerTheProposedContextEndsTheSearchAtOnce) {
  constexpr int kGiveUpMs = 20000;
  const Bytes unknown_id = Le32(0x7ffffff0);
  struct Row {
    const char *what;
    bool alter;  // the answer is to an alter context on a bound association
    std::function<Bytes(const Bytes &bind, const Bytes &req)> answer;
    unsigned32 want;
    bool ends_connection;
  };
  auto bind_ack = [](const Bytes &call_id, const Bytes &results) {
    return Answer(RPC_C_CN_PKT_BIND_ACK, call_id, "", 0x77, results);
  };
  auto alter_resp = [](const Bytes &call_id, const Bytes &results) {
    return Answer(RPC_C_CN_PKT_ALTER_CONTEXT_RESP, call_id, "", 0, results);
  };
  const Bytes none = {0, 0, 0, 0};
  const Row rows[] = {
      {"a bind_ack with no results", false,
       [&](const Bytes &, const Bytes &req) { return bind_ack(CallId(req), none); }, rpc_s_protocol_error, true},
      {"a bind_ack answering a call id that proposed nothing", false,
       [&](const Bytes &, const Bytes &req) { return bind_ack(unknown_id, Accepted(req)); }, 0x16c9a0e4, true},
      {"a bind_ack with no results under a call id that proposed nothing", false,
       [&](const Bytes &, const Bytes &) { return bind_ack(unknown_id, none); }, 0x16c9a0e4, true},
      {"a bind_ack counting 255 results and holding one", false,
       [&](const Bytes &, const Bytes &req) {
         Bytes results = Accepted(req);
         results[0] = 255;
         return bind_ack(CallId(req), results);
       },
       rpc_s_protocol_error, true},
      {"a bind_ack refusing the context for no reason given", false,
       [&](const Bytes &, const Bytes &req) {
         return bind_ack(CallId(req), Cat({Bytes{1, 0, 0, 0}, Le16(2), Le16(0), Bytes(20, 0)}));
       },
       0x16c9a060, false},
      {"an alter_context_resp with no results", true,
       [&](const Bytes &, const Bytes &req) { return alter_resp(CallId(req), none); }, rpc_s_protocol_error, true},
      {"an alter_context_resp answering the bind's context again", true,
       [&](const Bytes &bind, const Bytes &req) { return alter_resp(CallId(bind), Accepted(req)); },
       rpc_s_protocol_error, true},
      {"an alter_context_resp answering a call id that proposed nothing", true,
       [&](const Bytes &, const Bytes &req) { return alter_resp(unknown_id, Accepted(req)); }, 0x16c9a0e4, true},
      {"an alter_context_resp refusing the context at a local limit", true,
       [&](const Bytes &, const Bytes &req) {
         return alter_resp(CallId(req), Cat({Bytes{1, 0, 0, 0}, Le16(2), Le16(3), Bytes(20, 0)}));
       },
       0x16c9a070, false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    RawServer raw;
    To(raw.port);
    binding.grp_id.all = 0;
    std::atomic<bool> searched{false};
    bool client_closed = false;
    std::thread peer([&] {
      int fd = raw.Accept();
      Bytes bind = ReadPdu(fd), req = bind;
      if (bind.size() < 72) return;
      if (row.alter) {
        Bytes ack = AckFor(bind, "", 0x77);
        fakeprot::write_all(fd, ack.data(), ack.size());
        req = ReadPdu(fd);
        if (req.size() < 72) return;
      }
      Bytes answer = row.answer(bind, req);
      fakeprot::write_all(fd, answer.data(), answer.size());
      // Until the client closes, or its search has ended (a last look
      // then for the close that comes before the search returns).
      auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGiveUpMs);
      while (std::chrono::steady_clock::now() < until) {
        bool last = searched;
        pollfd p = {fd, POLLIN, 0};
        char byte;
        if (poll(&p, 1, last ? 1000 : 50) == 1 && recv(fd, &byte, 1, MSG_DONTWAIT) <= 0) {
          client_closed = true;
          break;
        }
        if (last) break;
      }
      shutdown(fd, SHUT_RDWR);
    });
    if (row.alter) {
      Result bound = Request(&if_a);
      EXPECT_EQ(bound.st, rpc_s_ok);
      if (bound.assoc) Release(bound.assoc);
    }
    Result r = Request(row.alter ? &if_b : &if_a);
    // An association the search leaves (in its group while the peer keeps
    // the connection) does not keep the failed call.
    EXPECT_FALSE(NamedByAnAssociation(&call));
    searched = true;
    peer.join();
    EXPECT_EQ(r.st, row.want);
    EXPECT_EQ(r.assoc, nullptr);
    if (row.ends_connection) {
      EXPECT_TRUE(client_closed);
    }
  }
}

TEST_F(CnAsReq, ARefusedConnectFailsAtOnceWithTimeout5AndIsRetriedWithTimeout10UntilCancelled) {
  unsigned dead_port = 0;
  close(Listen(&dead_port));
  To(dead_port);
  Result r = Request(&if_a);
  EXPECT_EQ(r.st, 0x16c9a042u);
  EXPECT_EQ(r.assoc, nullptr);

  // The timer thread waits on the fake clock too: without it, the one
  // waiter there is the search itself, so the steps below act on its wait
  // and not on a guess.
  cntest::EndTimerThread();
  ASSERT_TRUE(eventually([] { return dce_time_fake_waiters() == 0; }));
  binding.common.timeout = 10;
  dce_time_use_fake(1000000, 0);
  Result retried;
  cntest::Worker w;
  w.body = [&] {
    rpc_cn_sec_context_t *sec = nullptr;
    retried.assoc = rpc__cn_assoc_request(&call, &binding.common, &if_a, &retried.xfer, &retried.context_id, &sec,
                                          &retried.st);
    return retried.st;
  };
  w.Start();
  // However the test leaves (a failed assertion returns at once), the
  // search is ended before the fixture goes: a search left retrying on
  // the fake clock never returns, and then writes into a dead test.
  struct EndSearch {
    rpc_cn_call_rep_t *call;
    cntest::Worker *w;
    ~EndSearch() {
      if (!w->thread) return;
      RPC_MUTEX_LOCK(rpc_g_global_mutex);
      call->call_status = rpc_s_cancel_timeout;
      RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
      while (!w->done) {
        dce_pthread_cancel(w->thread);
        dce_time_fake_advance(101000);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      w->Join();
      w->thread = nullptr;
    }
  } end_search{&call, &w};
  for (int i = 0; i < 8; i++) {
    ASSERT_TRUE(eventually([&] { return dce_time_fake_waiters() >= 1; }));
    dce_time_fake_advance(101000);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(w.done) << "retry " << i;
  }
  // A cancel is taken into the client call (its time-out is infinite) and
  // the search goes on; once the call has failed (as when its cancel
  // timer ran out) the next cancel ends the search with the call's status.
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  call.u.client.cancel_timeout_secs = -1;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  ASSERT_TRUE(eventually([&] { return dce_time_fake_waiters() >= 1; }));
  dce_pthread_cancel(w.thread);
  ASSERT_TRUE(eventually([&] {
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    bool taken = call.u.client.pending_cancels == 1;
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return taken;
  }));
  ASSERT_TRUE(eventually([&] { return dce_time_fake_waiters() >= 1; }));
  EXPECT_FALSE(w.done);
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  call.call_status = rpc_s_cancel_timeout;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  dce_pthread_cancel(w.thread);
  ASSERT_TRUE(eventually([&] { return w.done.load(); }));
  w.Join();
  w.thread = nullptr;
  EXPECT_EQ(retried.assoc, nullptr);
  EXPECT_EQ(retried.st, rpc_s_cancel_timeout);
}

}  // namespace

namespace {

TEST_F(CnAsReq, DebugSwitch25AtLevel9FailsTheOpenAfterItsBind) {
  To(port);
  unsigned32 st;
  for (unsigned8 level : {9, 8}) {
    rpc__dbg_set_switches(("25." + std::to_string(level)).c_str(), &st);
    Result r = Request(&if_a);
    rpc__dbg_clear_switches();
    EXPECT_EQ(r.st, level == 9 ? 0xdeadbeefu : rpc_s_ok) << int(level);
    EXPECT_EQ(r.assoc == nullptr, level == 9) << int(level);
    if (r.assoc) Release(r.assoc);
  }
}

}  // namespace

namespace {

TEST_F(CnAsReq, AnIdleClientClosesOnTheServersShutdownUnlessItAloneHoldsTheGroupsReferences) {
  if (!OpenServerGroups().empty())
    GTEST_SKIP() << "an earlier test in this process left connections open, whose server groups the reclaimer also "
                    "asks to shut down: run it in a process of its own";
  To(port);
  for (bool refs : {true, false}) {
    Result r = Request(&if_a);
    ASSERT_EQ(r.st, rpc_s_ok);
    rpc_cn_local_id_t grp_id = r.assoc->grp_id;
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    rpc__cn_assoc_grp_from_id(grp_id)->ref_count = refs ? 1 : 0;
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    Release(r.assoc);
    ASSERT_TRUE(ServerSettled());
    unsigned32 shutdowns = rpc_g_cn_stats.pstats[RPC_C_CN_PKT_SHUTDOWN].rcvd;
    // The server's reclaimer: the first pass marks, the second asks.
    for (int pass = 0; pass < 2; pass++) {
      RPC_MUTEX_LOCK(rpc_g_global_mutex);
      rpc__cn_assoc_reclaim(rpc_cn_local_id_t{0}, RPC_C_CN_ASSOC_SERVER, TRUE);
      RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    }
    ASSERT_TRUE(eventually([&] { return rpc_g_cn_stats.pstats[RPC_C_CN_PKT_SHUTDOWN].rcvd == shutdowns + 1; }));
    auto group_open = [&] {
      RPC_MUTEX_LOCK(rpc_g_global_mutex);
      unsigned32 st;
      bool open = RPC_CN_LOCAL_ID_VALID(rpc__cn_assoc_grp_lkup_by_id(grp_id, RPC_C_CN_ASSOC_GRP_CLIENT, &st));
      RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
      return open;
    };
    if (refs) {
      EXPECT_TRUE(group_open());
      RPC_MUTEX_LOCK(rpc_g_global_mutex);
      rpc_cn_assoc_grp_p_t grp = rpc__cn_assoc_grp_from_id(grp_id);
      auto *kept = static_cast<rpc_cn_assoc_p_t>(grp->assocs.first);
      ASSERT_NE(kept, nullptr);
      EXPECT_EQ(kept->state.cur_state, RPC_C_CLIENT_ASSOC_OPEN);
      EXPECT_NE(kept->flags & RPC_C_CN_ASSOC_SHUTDOWN_REQUESTED, 0);
      // Dropping the references lets the association go.
      grp->ref_count = 0;
      unsigned32 st;
      rpc__cn_assoc_abort(kept, &st);
      RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    } else {
      EXPECT_TRUE(eventually([&] { return !group_open(); }));
    }
    ASSERT_TRUE(eventually([&] { return !group_open(); }));
  }
}

}  // namespace

namespace {

TEST_F(CnAsReq, ASecondOpenerWaitsForTheFirstThenJoinsItsGroupOnASecondConnection) {
  RawServer raw;
  To(raw.port);
  const std::string ep = std::to_string(raw.port);
  Result a, b;
  rpc_cn_call_rep_t other = {};
  cntest::Worker wa, wb;
  wa.body = [&] {
    rpc_cn_sec_context_t *sec = nullptr;
    a.assoc = rpc__cn_assoc_request(&call, &binding.common, &if_a, &a.xfer, &a.context_id, &sec, &a.st);
    return a.st;
  };
  wb.body = [&] {
    rpc_cn_sec_context_t *sec = nullptr;
    b.assoc = rpc__cn_assoc_request(&other, &binding.common, &if_a, &b.xfer, &b.context_id, &sec, &b.st);
    return b.st;
  };
  wa.Start();
  int fd1 = raw.Accept();
  ASSERT_GE(fd1, 0);
  Bytes bind1 = ReadPdu(fd1);
  ASSERT_EQ(bind1.size(), 72u);
  // The first opener waits for its answer; the second waits for the first.
  wb.Start();
  ASSERT_TRUE(eventually([] {
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    bool waiting = rpc_g_cn_assoc_open_waiters == 1;
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return waiting;
  }));
  Bytes ack1 = AckFor(bind1, ep, 0x1234);
  ASSERT_TRUE(fakeprot::write_all(fd1, ack1.data(), ack1.size()));
  wa.Join();
  ASSERT_EQ(a.st, rpc_s_ok);
  // The first still holds its association: the second connects again,
  // quoting the group's id.
  int fd2 = raw.Accept();
  ASSERT_GE(fd2, 0);
  Bytes bind2 = ReadPdu(fd2);
  ASSERT_EQ(bind2.size(), 72u);
  EXPECT_EQ(Bytes(bind2.begin() + 20, bind2.begin() + 24), Le32(0x1234));
  Bytes ack2 = AckFor(bind2, ep, 0x1234);
  ASSERT_TRUE(fakeprot::write_all(fd2, ack2.data(), ack2.size()));
  wb.Join();
  ASSERT_EQ(b.st, rpc_s_ok);
  EXPECT_NE(b.assoc, a.assoc);
  EXPECT_EQ(b.assoc->grp_id.all, a.assoc->grp_id.all);
  Release(a.assoc);
  Release(b.assoc, &other);
}

}  // namespace

namespace {

TEST_F(CnAsReq, AnAuthenticatedBindingGetsAVerifiedSecurityContextOrTheModulesRefusal) {
  cntest::load_fake_module();
  // Outliving the test: the associations drop their references later.
  static rpc_auth_info_t info = {};
  info.refcount = 100;
  info.authn_protocol = cntest::kFakeRow;
  info.authn_level = 2;
  binding.common.auth_info = &info;
  To(port);
  unsigned32 key_id = rpc_g_cn_next_key_id;
  Result r = Request(&if_a);
  ASSERT_EQ(r.st, rpc_s_ok);
  ASSERT_NE(r.sec, nullptr);
  EXPECT_EQ(r.sec->sec_key_id, key_id);
  EXPECT_EQ(r.sec->sec_state & RPC_C_SEC_STATE_COMPLETE, 1u);
  EXPECT_EQ(cntest::fake_module.client_reqs, 1);
  Release(r.assoc);
  // The same auth info on the association: nothing more is negotiated.
  Result again = Request(&if_a);
  EXPECT_EQ(again.st, rpc_s_ok);
  EXPECT_EQ(again.sec, r.sec);
  EXPECT_EQ(cntest::fake_module.client_reqs, 1);
  Release(again.assoc);

  // A server answer the module refuses fails the search with its status.
  static rpc_auth_info_t other_info = info;
  binding.common.auth_info = &other_info;
  binding.grp_id.all = 0;
  cntest::fake_module.server_verify_status = 0x16c9a0e3;
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  unsigned32 st;
  rpc__cn_assoc_abort(r.assoc, &st);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  ASSERT_TRUE(eventually([&] {
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    unsigned32 lst;
    bool gone = !RPC_CN_LOCAL_ID_VALID(rpc__cn_assoc_grp_lkup_by_addr(binding.common.rpc_addr, 1, &lst));
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    return gone;
  }));
  Result refused = Request(&if_a);
  EXPECT_EQ(refused.st, 0x16c9a0e3u);
  EXPECT_EQ(refused.assoc, nullptr);
  binding.common.auth_info = nullptr;
}

}  // namespace

namespace {

// A server that answers every bind on every connection made to it by a
// recipe (closing the connection after the answer when told to), every
// alter context by accepting its context, and every last request fragment
// by echoing its stub data; until it goes.
class ScriptedServer {
 public:
  using Recipe = std::function<Bytes(const Bytes &bind)>;
  ScriptedServer(Recipe on_bind, bool close_after) : on_bind_(std::move(on_bind)), close_after_(close_after) {
    thread_ = std::thread([this] { Serve(); });
  }
  ~ScriptedServer() {
    stop_ = true;
    thread_.join();
  }
  unsigned port() const { return raw_.port; }
  int binds() const { return binds_; }

 private:
  void Serve() {
    std::vector<int> open;
    while (!stop_) {
      std::vector<pollfd> fds = {{raw_.listen_fd, POLLIN, 0}};
      for (int fd : open) fds.push_back({fd, POLLIN, 0});
      if (poll(fds.data(), fds.size(), 10) <= 0) continue;
      if (fds[0].revents & POLLIN) {
        int fd = accept(raw_.listen_fd, nullptr, nullptr);
        if (fd >= 0) {
          raw_.conns.push_back(fd);
          open.push_back(fd);
        }
      }
      for (size_t i = 1; i < fds.size(); i++) {
        if (!fds[i].revents) continue;
        int fd = fds[i].fd;
        if (!Answer(fd)) {
          shutdown(fd, SHUT_RDWR);
          open.erase(std::find(open.begin(), open.end(), fd));
        }
      }
    }
  }

  // False when the connection is to end.
  bool Answer(int fd) {
    Bytes pdu = ReadPdu(fd);
    if (pdu.size() < 16) return false;
    Bytes out;
    switch (pdu[2]) {
      case RPC_C_CN_PKT_BIND:
        binds_++;
        out = on_bind_(pdu);
        if (out.empty() || !fakeprot::write_all(fd, out.data(), out.size())) return false;
        return !close_after_;
      case RPC_C_CN_PKT_ALTER_CONTEXT:
        out = ::Answer(RPC_C_CN_PKT_ALTER_CONTEXT_RESP, CallId(pdu), "", 0, Accepted(pdu));
        break;
      case RPC_C_CN_PKT_REQUEST:
        if (!(pdu[3] & RPC_C_CN_FLAGS_LAST_FRAG) || pdu.size() < 24) return true;
        out = Cat({Bytes{5, 0, RPC_C_CN_PKT_RESPONSE, 3, 0x10, 0, 0, 0}, Le16(static_cast<unsigned32>(pdu.size())),
                   Le16(0), CallId(pdu), Le32(0), Bytes(pdu.begin() + 20, pdu.begin() + 22), Bytes{0, 0},
                   Bytes(pdu.begin() + 24, pdu.end())});
        break;
      default:
        return true;
    }
    return fakeprot::write_all(fd, out.data(), out.size());
  }

  RawServer raw_;
  Recipe on_bind_;
  bool close_after_;
  std::atomic<bool> stop_{false};
  std::atomic<int> binds_{0};
  std::thread thread_;
};

// One whole call: its first failing status, or 0 with the data echoed.
unsigned32 EchoCall(rpc_binding_handle_t binding, rpc_if_rep_t *if_r) {
  Bytes got;
  unsigned32 st = cntest::CallOnce(binding, if_r, &got);
  return st == rpc_s_ok && got != cntest::kCallData ? 0xbad0da7a : st;
}

// A server's answer to a bind can be anything. However bad, it fails the
// call with a status, and the association it was for is not used again
// with that failure on it: a second call on the same binding, answered the
// same way, ends with a status too.
TEST_F(CnAsReq, EveryHostileBindAnswerEndsTwoCallsOnABindingWithAStatus) {
  auto ack_with_secondary = [](std::string sec) {
    return [sec](const Bytes &bind) { return AckFor(bind, sec, 0x77); };
  };
  auto ack_with_results = [](std::function<Bytes(const Bytes &bind)> results) {
    return [results](const Bytes &bind) { return Answer(RPC_C_CN_PKT_BIND_ACK, CallId(bind), "", 0x77, results(bind)); };
  };
  const Bytes unknown_id = Le32(0x7ffffff0);
  struct Row {
    const char *what;
    ScriptedServer::Recipe answer;
    bool close_after;
    unsigned32 want;  // of each call
  };
  const Row rows[] = {
      {"a sound answer", ack_with_secondary(""), false, rpc_s_ok},
      {"a secondary address past the port numbers", ack_with_secondary("99999"), false, rpc_s_invalid_endpoint_format},
      {"a secondary address one past the last port", ack_with_secondary("65536"), false,
       rpc_s_invalid_endpoint_format},
      {"a secondary address of letters", ack_with_secondary("abc"), false, rpc_s_invalid_endpoint_format},
      {"a negative secondary address", ack_with_secondary("-1"), false, rpc_s_invalid_endpoint_format},
      {"a secondary address of 200 digits", ack_with_secondary(std::string(200, '7')), false,
       rpc_s_invalid_endpoint_format},
      {"a secondary address of bytes outside ASCII", ack_with_secondary("\xff\xfe"), false,
       rpc_s_invalid_endpoint_format},
      {"no results", ack_with_results([](const Bytes &) { return Bytes{0, 0, 0, 0}; }), false, rpc_s_protocol_error},
      {"a result for a call id that proposed nothing",
       [&](const Bytes &bind) { return Answer(RPC_C_CN_PKT_BIND_ACK, unknown_id, "", 0x77, Accepted(bind)); }, false,
       rpc_s_call_id_not_found},
      {"255 results counted, one present", ack_with_results([](const Bytes &bind) {
         Bytes r = Accepted(bind);
         r[0] = 255;
         return r;
       }),
       false, rpc_s_protocol_error},
      {"the interface refused", ack_with_results([](const Bytes &) {
         return Cat({Bytes{1, 0, 0, 0}, Le16(2), Le16(1), Bytes(20, 0)});
       }),
       false, 0x16c9a02c},
      {"a trailer naming no security context",
       [](const Bytes &bind) {
         Bytes a = AckFor(bind, "", 0x77);
         Bytes trailer = {10, 2, 0, 0, 0x44, 0x33, 0x22, 0x11, 0xaa, 0xbb, 0xcc, 0xdd};
         a.insert(a.end(), trailer.begin(), trailer.end());
         a[8] = static_cast<unsigned8>(a.size());
         a[9] = static_cast<unsigned8>(a.size() >> 8);
         a[10] = 4;
         return a;
       },
       false, rpc_s_key_id_not_found},
      {"a receive size below 1432",
       [](const Bytes &bind) {
         Bytes a = AckFor(bind, "", 0x77);
         a[18] = 100;
         a[19] = 0;
         return a;
       },
       false, rpc_s_protocol_error},
      {"a nak with reason 4",
       [](const Bytes &bind) {
         return Cat({Bytes{5, 0, RPC_C_CN_PKT_BIND_NAK, 3, 0x10, 0, 0, 0, 21, 0, 0, 0}, CallId(bind), Le16(4),
                     Bytes{1, 5, 0}});
       },
       false, 0x16c9a072},
      {"an alter_context_resp in place of the bind_ack",
       [](const Bytes &bind) {
         return Answer(RPC_C_CN_PKT_ALTER_CONTEXT_RESP, CallId(bind), "", 0, Accepted(bind));
       },
       false, rpc_s_protocol_error},
      {"a shutdown in place of the bind_ack, then the close",
       [](const Bytes &bind) { return Cat({Bytes{5, 0, RPC_C_CN_PKT_SHUTDOWN, 3, 0x10, 0, 0, 0, 16, 0, 0, 0}, CallId(bind)}); },
       true, rpc_s_connection_closed},
      {"half a bind_ack, then the close",
       [](const Bytes &bind) {
         Bytes a = AckFor(bind, "", 0x77);
         a.resize(a.size() / 2);
         return a;
       },
       true, rpc_s_connection_closed},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    ScriptedServer server(row.answer, row.close_after);
    rpc_binding_handle_t h = nullptr;
    cntest::BindTcp(&h, server.port());
    EXPECT_EQ(EchoCall(h, &if_a), row.want) << "first call";
    EXPECT_EQ(EchoCall(h, &if_a), row.want) << "second call";
    unsigned32 st;
    rpc_binding_free(&h, &st);
  }
}

}  // namespace

namespace {

// A bind that names the group of the client's busy association is refused
// for no reason given (reason 0), as a server does once it has let that
// group go. A group without context handles is let go by the client too:
// the search binds again at once in a fresh group (remote group id 0),
// once, and neither the binding nor a lookup by the server's address leads
// to the old group again. A group holding context handles keeps them: the
// refusal stands and nothing is sent again.
TEST_F(CnAsReq, ABindRefusedForTheGroupItNamedBindsOnceMoreInAFreshGroupUnlessTheGroupHoldsContexts) {
  struct Row {
    const char *what;
    bool contexts;      // the client group holds context handles
    bool fresh_acked;   // the server answers a bind in a fresh group
    unsigned32 want;    // of the second search
    unsigned binds;     // in all
  };
  const Row rows[] = {
      {"no context handles: bound again in a fresh group", false, true, rpc_s_ok, 3},
      {"no context handles, the fresh bind refused too: the refusal stands", false, false, rpc_s_unknown_reject, 3},
      {"context handles held: the refusal stands", true, true, rpc_s_unknown_reject, 2},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    RawServer raw;
    To(raw.port);
    binding.grp_id.all = 0;
    const std::string ep = std::to_string(raw.port);
    auto nak = [](const Bytes &bind) {
      return Cat({Bytes{5, 0, RPC_C_CN_PKT_BIND_NAK, 3, 0x10, 0, 0, 0, 21, 0, 0, 0}, CallId(bind), Le16(0),
                  Bytes{1, 5, 0}});
    };
    std::vector<Bytes> binds;
    std::thread peer([&] {
      for (unsigned i = 0; i < row.binds; i++) {
        int fd = raw.Accept();
        Bytes bind = fd >= 0 ? ReadPdu(fd) : Bytes();
        if (bind.size() < 72) return;
        binds.push_back(bind);
        Bytes answer = i == 0 ? AckFor(bind, ep, 0x1234)
                       : i == 1 ? nak(bind)
                       : row.fresh_acked ? AckFor(bind, ep, 0x5678)
                                         : nak(bind);
        fakeprot::write_all(fd, answer.data(), answer.size());
      }
    });
    Result first = Request(&if_a);
    ASSERT_EQ(first.st, rpc_s_ok);
    const rpc_cn_local_id_t old_grp = first.assoc->grp_id;
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    rpc__cn_assoc_grp_from_id(old_grp)->ref_count = row.contexts ? 1 : 0;
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    // The first association still busy, the second call opens another.
    rpc_cn_call_rep_t other = {};
    Result second = Request(&if_a, &other);
    peer.join();
    EXPECT_EQ(second.st, row.want);
    ASSERT_EQ(binds.size(), row.binds);
    EXPECT_EQ(Bytes(binds[1].begin() + 20, binds[1].begin() + 24), Le32(0x1234)) << "the group named";
    if (row.binds > 2) {
      EXPECT_EQ(Bytes(binds[2].begin() + 20, binds[2].begin() + 24), Le32(0)) << "a fresh group";
    }
    // The search has ended: any connection it made is waiting by now.
    pollfd more = {raw.listen_fd, POLLIN, 0};
    EXPECT_EQ(poll(&more, 1, 0), 0) << "a further bind";
    if (row.want != rpc_s_ok) {
      EXPECT_EQ(second.assoc, nullptr);
      EXPECT_EQ(binding.grp_id.all, old_grp.all) << "the binding names the group it had";
    } else {
      ASSERT_NE(second.assoc, nullptr);
      const rpc_cn_local_id_t new_grp = second.assoc->grp_id;
      EXPECT_NE(new_grp.all, old_grp.all);
      EXPECT_EQ(binding.grp_id.all, new_grp.all) << "the binding names the new group";
      RPC_MUTEX_LOCK(rpc_g_global_mutex);
      EXPECT_EQ(rpc__cn_assoc_grp_from_id(new_grp)->remote_id, 0x5678u);
      RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
      Release(first.assoc);
      Release(second.assoc, &other);
      // Both idle now: a search naming the old group (as another binding
      // made before might) and one naming none, which looks the server's
      // address up, take the new group's association.
      for (rpc_cn_local_id_t named : {old_grp, rpc_cn_local_id_t{0}}) {
        binding.grp_id = named;
        Result again = Request(&if_a);
        EXPECT_EQ(again.st, rpc_s_ok);
        EXPECT_EQ(again.assoc, second.assoc) << "named " << std::hex << named.all;
        EXPECT_EQ(binding.grp_id.all, new_grp.all);
        if (again.assoc) Release(again.assoc);
      }
      continue;
    }
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    rpc__cn_assoc_grp_from_id(old_grp)->ref_count = 0;
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    Release(first.assoc);
  }
}

}  // namespace

namespace {

// The reads of the client's connections to one server, held back at the
// moment a row of the test below names, and the search's hook once a new
// association has bound. Every hold ends within ten seconds, so that a row
// waiting for what never comes fails rather than hangs.
namespace shutdown_at_bind {
enum class Moment {
  kOpenerWaits,    // the answer and the request to shut down read at once while the opener waits for the answer
  kBeforeTheCall,  // the answer read alone, the request once the open has bound (the search's hook)
};
std::mutex lock;
unsigned port = 0;
Moment moment = Moment::kOpenerWaits;
unsigned holds_left = 0;           // connections still to hold
rpc_cn_assoc_p_t answered = nullptr;  // kBeforeTheCall: its answer read, its request to shut down not yet
bool bound = false;                // the search's hook ran for `answered`

bool ToServer(rpc_cn_assoc_p_t assoc) {
  sockaddr_in peer = {};
  socklen_t len = sizeof peer;
  if (getpeername(assoc->socket, reinterpret_cast<sockaddr *>(&peer), &len) != 0) return false;
  std::lock_guard<std::mutex> hold_lock(lock);
  return ntohs(peer.sin_port) == port;
}

// The length of the first packet waiting in the socket, and whether the
// shutdown packet (16 bytes) waits whole behind it.
bool AnswerAndShutdownWait(rpc_socket_t s, unsigned32 *first) {
  unsigned8 head[10];
  int pending = 0;
  if (recv(s, head, sizeof head, MSG_PEEK | MSG_DONTWAIT) != static_cast<ssize_t>(sizeof head)) return false;
  *first = head[8] | head[9] << 8;
  return ioctl(s, FIONREAD, &pending) == 0 && pending >= static_cast<int>(*first + 16);
}

bool Under(const std::function<bool()> &look) {
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  const bool yes = look();
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  return yes;
}

int Read(rpc_cn_assoc_p_t assoc, unsigned8 *buf, unsigned32 len, int *cc) {
  if (!ToServer(assoc)) return rpc__cn_socket_read(assoc, buf, len, cc);
  // A new connection is read from its connect on, before its bind is out.
  const bool awaits_answer = Under([&] {
    return assoc->state.cur_state == RPC_C_CLIENT_ASSOC_CONNECT_WAIT ||
           assoc->state.cur_state == RPC_C_CLIENT_ASSOC_INIT_WAIT;
  });
  bool hold = false, after_answer = false;
  Moment at;
  {
    std::lock_guard<std::mutex> hold_lock(lock);
    hold = awaits_answer && holds_left > 0;
    after_answer = !awaits_answer && assoc == answered;
    at = moment;
  }
  if (hold) {
    unsigned32 first = 0;
    const bool both = eventually([&] { return AnswerAndShutdownWait(assoc->socket, &first); });
    if (both && at == Moment::kOpenerWaits)
      eventually([&] { return Under([&] { return assoc->frag_waiters > 0; }); });
    std::lock_guard<std::mutex> hold_lock(lock);
    holds_left--;
    if (both && at == Moment::kBeforeTheCall) {
      answered = assoc;
      len = std::min(len, first);
    }
  }
  if (after_answer) {
    eventually([] {
      std::lock_guard<std::mutex> hold_lock(lock);
      return bound;
    });
    std::lock_guard<std::mutex> hold_lock(lock);
    answered = nullptr;
  }
  return rpc__cn_socket_read(assoc, buf, len, cc);
}

// Holds the search, the global mutex let go, until the receiver has heard
// the request to shut down the association whose answer it read alone.
void Bound(rpc_cn_assoc_p_t assoc) {
  {
    std::lock_guard<std::mutex> hold_lock(lock);
    if (assoc != answered) return;
    bound = true;
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (assoc->state.cur_state != RPC_C_CLIENT_ASSOC_CLOSED && std::chrono::steady_clock::now() < until) {
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
  }
}

// Holds the reads of the connections to server_port, at the moment given,
// for the first `holds` new associations (global mutex not held).
void Install(unsigned server_port, Moment at, unsigned holds) {
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  {
    std::lock_guard<std::mutex> hold_lock(lock);
    port = server_port;
    moment = at;
    holds_left = holds;
    answered = nullptr;
    bound = false;
  }
  rpc_g_cn_socket_read = Read;
  rpc_g_cn_assoc_bound = Bound;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
}

// Nothing more is held; the read stays in place for receivers still
// running (the next fixture puts the runtime's own back).
void Remove() {
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  {
    std::lock_guard<std::mutex> hold_lock(lock);
    port = 0;
    holds_left = 0;
    answered = nullptr;
  }
  rpc_g_cn_assoc_bound = nullptr;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
}
}  // namespace shutdown_at_bind

// A server may ask a new association to shut down as soon as it has
// answered its bind (a full server giving a fresh connection up for a
// newcomer). The call's request has not gone out on it: the call searches
// again at once, here on a second connection, and is answered there,
// whether the request to shut down was heard while the opener waited for
// the bind's answer or once the open had ended, before the call took the
// association. Against a server that asks every new association so, the
// call ends with rpc_s_assoc_shutdown after a few searches, none of them
// backing off.
TEST_F(CnAsReq, ANewAssociationAskedToShutDownBeforeTheCallsRequestSendsTheCallOnAnother) {
  using shutdown_at_bind::Moment;
  struct Row {
    const char *what;
    Moment moment;
    unsigned asked;   // new associations the server asks to shut down, the first ones
    unsigned32 want;  // of the call
    int binds;
  };
  const Row rows[] = {
      {"asked while the opener waits for the answer", Moment::kOpenerWaits, 1, rpc_s_ok, 2},
      {"asked once the open has bound", Moment::kBeforeTheCall, 1, rpc_s_ok, 2},
      {"every new association asked: the first open and three more", Moment::kOpenerWaits, 100,
       rpc_s_assoc_shutdown, 4},
  };
  struct Removed {
    ~Removed() { shutdown_at_bind::Remove(); }
  } removed;
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    std::atomic<unsigned> answered{0};
    ScriptedServer server(
        [&](const Bytes &bind) {
          Bytes answer = AckFor(bind, "", 0x100 + answered);
          if (answered++ < row.asked)
            answer = Cat({answer, Bytes{5, 0, RPC_C_CN_PKT_SHUTDOWN, 3, 0x10, 0, 0, 0, 16, 0, 0, 0}, Le32(0)});
          return answer;
        },
        false);
    shutdown_at_bind::Install(server.port(), row.moment, row.asked);
    rpc_binding_handle_t h = nullptr;
    cntest::BindTcp(&h, server.port());
    unsigned32 dst;
    rpc__dbg_set_switches("0.1", &dst);
    testing::internal::CaptureStderr();
    std::atomic<bool> done{false};
    unsigned32 st = 1;
    std::thread caller([&] {
      st = EchoCall(h, &if_a);
      done = true;
    });
    const bool in_time = eventually([&] { return done.load(); }, 20000);
    // A search backing off waits on the fake clock: moved on, it ends.
    while (!done) {
      dce_time_fake_advance(101000);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    caller.join();
    const std::string text = testing::internal::GetCapturedStderr();
    rpc__dbg_clear_switches();
    EXPECT_TRUE(in_time);
    EXPECT_EQ(st, row.want);
    EXPECT_EQ(server.binds(), row.binds);
    EXPECT_EQ(text.find("backing off"), std::string::npos) << "the search backed off";
    rpc_binding_free(&h, &dst);
  }
}

}  // namespace
