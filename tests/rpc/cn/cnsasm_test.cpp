// The server association machine: its table against the protocol's table
// written out as text, and raw peers on loopback binding to the real
// listener with a registered interface: every answer is compared with
// bytes written out here.
#include <gtest/gtest.h>
#include <poll.h>
#include <string.h>

#include <string>
#include <vector>

#include "cn_fixture.h"
#include "rpc/cn/cnctx.h"
#include "rpc/cn/cngrp.h"
#include "rpc/cn/cnsts.h"
#include "rpc/comif.h"
#include "rpc/rpcdbg.h"

// The test program compiles its files in batches, one unit each: this
// file's names stay in a namespace of its own.
namespace cnsasm_test {
namespace {

namespace {

using cntest::Bytes;

const char *const kStates[] = {"CLOSED", "REQUESTED", "AUTH3_WAIT", "AUTH3", "OPEN"};
const char *const kPreds[] = {"authent3", "active"};
const char *const kActions[] = {
    "accept_assoc",  "reject_assoc",  "add_assoc_to_grp", "rem_assoc_from_grp", "do_alter_cont_req",
    "send_alter_cont_resp", "do_authent3", "do_assoc_req", "send_shutdown_req", "incr_active",
    "decr_active",   "abort_assoc",   "mark_assoc",       "cancel_calls",       "accept_add",
    "rem_mark_abort", "rem_mark_cancel", "incr_do_alter", "send_decr",          "mark_abort",
    "rem_mark_abort_can", "protocol_error"};

// One cell per (event, state), columns CLOSED .. OPEN, in the notation of
// the client machine's test.
const char *const kExpected[14][5] = {
    /* IND */ {"REQUESTED/do_assoc_req", "error", "error", "error", "error"},
    /* ABORT_REQ */ {"stay", "CLOSED/abort_assoc", "CLOSED/abort_assoc", "CLOSED/abort_assoc", "CLOSED/rem_mark_abort"},
    /* REJ_RESP */ {"stay", "CLOSED/reject_assoc", "error", "error", "error"},
    /* ALT_CONT_IND */ {"stay", "error", "error", "error", "OPEN/incr_do_alter"},
    /* NO_CONN_IND */
    {"stay", "CLOSED/mark_assoc", "CLOSED/mark_assoc", "CLOSED/mark_assoc", "CLOSED/rem_mark_cancel"},
    /* ALT_CONT_RESP */ {"stay", "error", "error", "error", "OPEN/send_decr"},
    /* AUTH3_IND */ {"stay", "error", "AUTH3/do_authent3", "error", "error"},
    /* AUTH3_ACK */ {"stay", "error", "error", "OPEN/add_assoc_to_grp", "error"},
    /* AUTH3_NACK */ {"stay", "error", "error", "CLOSED/abort_assoc", "error"},
    /* ALLOC_REQ */ {"stay", "error", "error", "error", "OPEN/incr_active"},
    /* DEALLOC_REQ */ {"stay", "error", "error", "error", "OPEN/decr_active"},
    /* SHUTDOWN_REQ */
    {"stay", "stay", "AUTH3_WAIT/send_shutdown_req", "AUTH3/send_shutdown_req", "OPEN/send_shutdown_req"},
    /* LOCAL_ERROR */
    {"stay", "CLOSED/mark_abort", "CLOSED/mark_abort", "CLOSED/mark_abort", "CLOSED/rem_mark_abort_can"},
    /* ACC_RESP */ {"stay", "authent3: OPEN/accept_add; AUTH3_WAIT/accept_add", "error", "error", "error"},
};

std::string Pair(unsigned8 state, unsigned8 action) {
  if (state == 255 && action == 21) return "error";
  std::string s = state < 5 ? kStates[state] : "state " + std::to_string(state);
  if (action != RPC_C_SM_NO_ACTION) s += std::string("/") + (action < 22 ? kActions[action] : "?");
  return s;
}

std::string Describe(const rpc_cn_sm_state_entry_t &e, unsigned8 state) {
  if (e.predicate == RPC_C_SM_NO_PREDICATE) {
    if (e.next_state0 == state && e.action0 == RPC_C_SM_NO_ACTION) return "stay";
    return Pair(e.next_state0, e.action0);
  }
  std::string s = std::string(e.predicate < 2 ? kPreds[e.predicate] : "?") + ": " + Pair(e.next_state0, e.action0) +
                  "; " + Pair(e.next_state1, e.action1);
  std::string third = Pair(e.next_state2, e.action2);
  if (third != "error") s += "; " + third;
  return s;
}

// Whether an AUTH3 must follow is read from the bind answer this side
// built: its own header and trailer decide, never the view a reused buffer
// kept of the last packet received into it.
TEST(CnServerAssocTable, TheAuth3PredicateReadsTheAnswersOwnTrailer) {
  cntest::install_fake_module();
  boolean32 (*const kept)(void) = cntest::fake_cn_epv.needs_auth3;
  cntest::fake_cn_epv.needs_auth3 = [] { return boolean32{TRUE}; };
  unsigned8 stale[RPC_C_CN_AUTH_TRL_SIZE] = {cntest::kFakeWireId};
  struct Row {
    const char *what;
    unsigned16 auth_len;  // in the answer's header; its trailer, if any, ends it
    bool stale_view;      // the buffer's view still names a trailer of the fake module
    unsigned8 expected;
  } rows[] = {
      {"no trailer in the answer, a stale view", 0, true, 0},
      {"a trailer in the answer, no view", 4, false, 1},
      {"a trailer in the answer, a stale view", 4, true, 1},
  };
  for (const Row &row : rows) {
    unsigned8 answer[64] = {};
    const unsigned32 size = 32 + (row.auth_len ? RPC_C_CN_AUTH_TRL_SIZE + row.auth_len : 0);
    rpc__cn_put16(answer + RPC_C_CN_OFF_AUTH_LEN, row.auth_len);
    if (row.auth_len) answer[size - row.auth_len - RPC_C_CN_AUTH_TRL_SIZE + RPC_C_CN_OFF_AUTH_TYPE] = cntest::kFakeWireId;
    rpc_cn_fragbuf_t fb = {};
    fb.data_p = answer;
    fb.data_size = size;
    if (row.stale_view) fb.view.trailer = stale;
    EXPECT_EQ(rpc_g_cn_server_assoc_pred_tbl[0](nullptr, &fb), row.expected) << row.what;
  }
  cntest::fake_cn_epv.needs_auth3 = kept;
}

TEST(CnServerAssocTable, TheTableMatchesTheProtocolCellByCell) {
  for (unsigned8 state = 0; state < RPC_C_SERVER_ASSOC_STATE_COUNT; state++) {
    for (unsigned8 event = 0; event < 14; event++)
      EXPECT_EQ(Describe(rpc_g_cn_server_assoc_sm[state][event], state), kExpected[event][state])
          << "state " << kStates[state] << " event " << int(event);
    // Events no server takes are refused like any illegal one.
    for (unsigned8 event = 14; event < 16; event++)
      EXPECT_EQ(Describe(rpc_g_cn_server_assoc_sm[state][event], state), "error") << kStates[state];
  }
  EXPECT_EQ(rpc_g_cn_server_assoc_act_tbl[21], rpc__cn_assoc_sm_protocol_error);
}

// ---- Raw peers ----

struct Syntax {
  unsigned32 time_low;
  unsigned16 mid, hi;
  unsigned8 rest[8];
  unsigned32 version;
};

constexpr Syntax kNdr = {0x8a885d04, 0x1ceb, 0x11c9, {0x9f, 0xe8, 0x08, 0x00, 0x2b, 0x10, 0x48, 0x60}, 2};
constexpr Syntax kOther = {0x71710533, 0xbeba, 0x4937, {0x83, 0x19, 0xb5, 0xdb, 0xef, 0x9c, 0xcc, 0x36}, 1};
constexpr Syntax kIfA = {0x12345678, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}, 0x00020001};  // 1.2
constexpr Syntax kIfB = {0x0badf00d, 0x3333, 0x4444, {8, 7, 6, 5, 4, 3, 2, 1}, 0x00000003};  // 3.0
constexpr Syntax kIfNone = {0xdeadbeef, 0x5555, 0x6666, {9, 9, 9, 9, 9, 9, 9, 9}, 1};

struct Ctx {
  unsigned16 id;
  Syntax abstract;
  std::vector<Syntax> transfer;
};

// Writes numbers in the peer's byte order.
struct Writer {
  Bytes b;
  bool be = false;
  void U8(unsigned32 v) { b.push_back(static_cast<unsigned8>(v)); }
  void U16(unsigned32 v) {
    if (be) {
      U8(v >> 8);
      U8(v);
    } else {
      U8(v);
      U8(v >> 8);
    }
  }
  void U32(unsigned32 v) {
    if (be) {
      U16(v >> 16);
      U16(v);
    } else {
      U16(v);
      U16(v >> 16);
    }
  }
  void Id(const Syntax &s) {
    U32(s.time_low);
    U16(s.mid);
    U16(s.hi);
    b.insert(b.end(), s.rest, s.rest + 8);
    U32(s.version);
  }
};

struct BindSpec {
  unsigned8 ptype = RPC_C_CN_PKT_BIND;
  unsigned8 vers_minor = 0;
  unsigned32 call_id = 7;
  unsigned16 xmit = 4096, recv = 4096;
  unsigned32 grp = 0;
  std::vector<Ctx> ctxs = {{1, kIfA, {kNdr}}};
  bool big_endian = false;
  Bytes trailer;  // 8 bytes and the auth value
};

// The default bind changed by f.
template <typename F>
BindSpec With(F f) {
  BindSpec b;
  f(b);
  return b;
}

Bytes Bind(const BindSpec &s) {
  Writer w;
  w.be = s.big_endian;
  w.U8(5);
  w.U8(s.vers_minor);
  w.U8(s.ptype);
  w.U8(3);
  w.U8(s.big_endian ? 0x00 : 0x10);
  w.U8(0);
  w.U8(0);
  w.U8(0);
  w.U16(0);  // frag_len, below
  w.U16(s.trailer.empty() ? 0 : static_cast<unsigned32>(s.trailer.size() - 8));
  w.U32(s.call_id);
  w.U16(s.xmit);
  w.U16(s.recv);
  w.U32(s.grp);
  w.U8(static_cast<unsigned32>(s.ctxs.size()));
  w.U8(0);
  w.U16(0);
  for (const Ctx &c : s.ctxs) {
    w.U16(c.id);
    w.U8(static_cast<unsigned32>(c.transfer.size()));
    w.U8(0);
    w.Id(c.abstract);
    for (const Syntax &t : c.transfer) w.Id(t);
  }
  w.b.insert(w.b.end(), s.trailer.begin(), s.trailer.end());
  unsigned32 len = static_cast<unsigned32>(w.b.size());
  w.b[8] = static_cast<unsigned8>(s.big_endian ? len >> 8 : len);
  w.b[9] = static_cast<unsigned8>(s.big_endian ? len : len >> 8);
  return w.b;
}

Bytes IdBytes(const Syntax &s) {
  Writer w;
  w.Id(s);
  return w.b;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes Le16(unsigned32 v) { return {static_cast<unsigned8>(v), static_cast<unsigned8>(v >> 8)}; }
Bytes Le32(unsigned32 v) { return Cat({Le16(v), Le16(v >> 16)}); }

unsigned32 Read32(const Bytes &b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<unsigned32>(b[at + 3]) << 24;
}

// One whole packet from the server, or nothing when none comes.
Bytes ReadPdu(int fd) {
  Bytes hdr(16);
  if (!fakeprot::read_all(fd, hdr.data(), 16)) return {};
  unsigned32 len = hdr[8] | hdr[9] << 8;
  if (len < 16) return hdr;
  Bytes rest(len - 16);
  if (len > 16 && !fakeprot::read_all(fd, rest.data(), rest.size())) return {};
  return Cat({hdr, rest});
}

// The results a server writes: accepted with the syntax, or refused with
// the reason and a zero syntax.
Bytes Accepted(const Syntax &s) { return Cat({Le16(0), Le16(0), IdBytes(s)}); }
Bytes Refused(unsigned16 reason) { return Cat({Le16(2), Le16(reason), Bytes(20, 0)}); }

class CnSasm : public cntest::CnServer {
 protected:
  rpc_syntax_id_t ndr = {{0x8a885d04, 0x1ceb, 0x11c9, 0x9f, 0xe8, {0x08, 0x00, 0x2b, 0x10, 0x48, 0x60}}, 2};
  rpc_if_rep_t if_a = {}, if_b = {};

  void SetUp() override {
    fake_clock = true;
    cntest::CnServer::SetUp();
    Register(&if_a, kIfA);
    Register(&if_b, kIfB);
  }

  void TearDown() override {
    unsigned32 st;
    rpc_server_unregister_if(&if_a, nullptr, &st);
    rpc_server_unregister_if(&if_b, nullptr, &st);
    cntest::CnServer::TearDown();
  }

  void Register(rpc_if_rep_t *r, const Syntax &s) {
    uuid_t id;
    id.time_low = s.time_low;
    id.time_mid = s.mid;
    id.time_hi_and_version = s.hi;
    memcpy(&id.clock_seq_hi_and_reserved, s.rest, 8);
    cntest::RegisterTestIf(r, id, s.version, &ndr);
  }

  std::string PortText() const { return std::to_string(port); }

  // The secondary address an answer of this server carries, padded.
  Bytes SecAddr() const {
    std::string text = PortText();
    Bytes b = Le16(static_cast<unsigned32>(text.size() + 1));
    b.insert(b.end(), text.begin(), text.end());
    b.push_back(0);
    while ((24 + b.size()) % 4) b.push_back(0);
    return b;
  }

  // A bind_ack as this server must write it.
  Bytes Ack(unsigned32 call_id, unsigned16 xmit, unsigned16 recv, unsigned32 grp, const std::vector<Bytes> &results) {
    Bytes body = Cat({Le16(xmit), Le16(recv), Le32(grp), SecAddr(),
                      Bytes{static_cast<unsigned8>(results.size()), 0, 0, 0}});
    for (const Bytes &r : results) body = Cat({body, r});
    unsigned32 len = static_cast<unsigned32>(16 + body.size());
    return Cat({Bytes{5, 0, 12, 0, 0x10, 0, 0, 0}, Le16(len), Le16(0), Le32(call_id), body});
  }

  static Bytes Nak(unsigned32 call_id, unsigned16 reason) {
    return Cat({Bytes{5, 0, 13, 0, 0x10, 0, 0, 0, 21, 0, 0, 0}, Le32(call_id), Le16(reason), Bytes{1, 5, 0}});
  }

  // Binds on a new connection; the answer, with the connection open.
  Bytes Exchange(const Bytes &bind, int *fd_out = nullptr) {
    int fd = Connect();
    EXPECT_TRUE(Send(fd, bind));
    Bytes got = ReadPdu(fd);
    if (fd_out)
      *fd_out = fd;
    else
      close(fd);
    return got;
  }
};

TEST_F(CnSasm, AVersion51BindGetsTheNakAndACorrectBindIsThenAcknowledged) {
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  bool slot0_free = rpc_g_cn_assoc_grp_tbl.grp_count == 0 ||
                    (rpc_g_cn_assoc_grp_tbl.assoc_grp_vector[0]->state.cur_state == RPC_C_ASSOC_GRP_CLOSED &&
                     !(rpc_g_cn_assoc_grp_tbl.assoc_grp_vector[0]->flags & RPC_C_CN_ASSOC_GRP_RUNDOWN));
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  if (!slot0_free) GTEST_SKIP() << "an earlier test in this process left a group in the first slot: run it in a process of its own";
  int fd = Connect();
  BindSpec v51;
  v51.vers_minor = 1;
  v51.call_id = 0x2a;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(Send(fd, Bind(v51)));
  EXPECT_EQ(ReadPdu(fd), Nak(0x2a, 4));
  std::string text = testing::internal::GetCapturedStderr();
  EXPECT_NE(text.find("Protocol version mismatch - major->5 minor->1"), std::string::npos) << text;

  BindSpec good;
  good.call_id = 0x2b;
  ASSERT_TRUE(Send(fd, Bind(good)));
  Bytes ack = ReadPdu(fd);
  ASSERT_EQ(ack.size(), 24 + SecAddr().size() + 4 + 24);
  unsigned32 grp = Read32(ack, 20);
  EXPECT_EQ(grp >> 16, 0u) << "the first group of a fresh server is in slot 0";
  EXPECT_NE(grp & 0xffff, 0u);
  EXPECT_EQ(ack, Ack(0x2b, 4096, 4096, grp, {Accepted(kNdr)}));
  close(fd);
}

TEST_F(CnSasm, BindsAreAnsweredContextByContextAndSizeBySize) {
  // The group id is the server's: compared as read back.
  struct Case {
    const char *what;
    BindSpec bind;
    unsigned16 xmit, recv;
    std::vector<Bytes> results;
  } cases[] = {
      {"two contexts, one not registered", With([](BindSpec &b) { b.ctxs = {{1, kIfA, {kNdr}}, {2, kIfNone, {kNdr}}}; }), 4096, 4096,
       {Accepted(kNdr), Refused(1)}},
      {"three transfer syntaxes, the third known", With([](BindSpec &b) { b.ctxs = {{1, kIfA, {kOther, kIfB, kNdr}}}; }), 4096, 4096,
       {Accepted(kNdr)}},
      {"an older minor version of the interface", With([](BindSpec &b) { b.ctxs[0].abstract.version = 0x00010001; }),
       4096, 4096, {Accepted(kNdr)}},
      {"a newer minor version", With([](BindSpec &b) { b.ctxs[0].abstract.version = 0x00030001; }),
       4096, 4096, {Refused(1)}},
      {"no transfer syntax the server has", With([](BindSpec &b) { b.ctxs = {{1, kIfA, {kOther}}}; }), 4096, 4096, {Refused(2)}},
      {"sizes 0 and 8192", With([](BindSpec &b) { b.xmit = 0, b.recv = 8192; }), 4096, 1432, {Accepted(kNdr)}},
      {"a big-endian bind", With([](BindSpec &b) { b.xmit = 2000, b.recv = 3000, b.big_endian = true; }), 3000, 2000, {Accepted(kNdr)}},
  };
  for (const Case &c : cases) {
    Bytes ack = Exchange(Bind(c.bind));
    ASSERT_GE(ack.size(), 24u) << c.what;
    EXPECT_EQ(ack, Ack(7, c.xmit, c.recv, Read32(ack, 20), c.results)) << c.what;
  }
}

TEST_F(CnSasm, RefusedBindsGetTheirReasonAndLeaveNoGroupBehind) {
  BindSpec first;
  int fd = -1;
  Bytes ack = Exchange(Bind(first), &fd);
  ASSERT_GE(ack.size(), 24u);
  unsigned32 grp = Read32(ack, 20);
  // A second connection quoting the group joins it.
  BindSpec join;
  join.grp = grp;
  Bytes joined = Exchange(Bind(join));
  EXPECT_EQ(joined, Ack(7, 4096, 4096, grp, {Accepted(kNdr)}));

  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  unsigned16 groups = rpc_g_cn_assoc_grp_tbl.grp_active_count;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  Bytes trailer = {cntest::kFakeWireId + 1, 2, 0, 0, 1, 0, 0, 0, 0xaa, 0xbb, 0xcc, 0xdd};
  struct Case {
    const char *what;
    BindSpec bind;
    unsigned16 reason;
  } cases[] = {
      {"a group id that names no group", With([&](BindSpec &b) { b.grp = grp + 0x10000; }), 0},
      {"a stale sequence number", With([&](BindSpec &b) { b.grp = (grp & 0xffff0000u) | ((grp + 1) & 0xffff); }), 0},
      {"an authentication trailer without a module", With([&](BindSpec &b) { b.trailer = trailer; }), 0},
      {"a transmit size below 1432", With([](BindSpec &b) { b.xmit = 1000; }), 0},
      {"a receive size below 1432", With([](BindSpec &b) { b.recv = 16; }), 0},
  };
  for (const Case &c : cases) EXPECT_EQ(Exchange(Bind(c.bind)), Nak(7, c.reason)) << c.what;
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  EXPECT_EQ(rpc_g_cn_assoc_grp_tbl.grp_active_count, groups) << "a refused bind keeps no group";
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  close(fd);
}

TEST_F(CnSasm, AlterContextIsAnsweredWithTheAssociationsSizesAndGroupAndAShutdownIsSent) {
  int fd = -1;
  BindSpec bind;
  bind.recv = 2048;
  Bytes ack = Exchange(Bind(bind), &fd);
  ASSERT_GE(ack.size(), 24u);
  unsigned32 grp = Read32(ack, 20);
  BindSpec alter;
  alter.ptype = RPC_C_CN_PKT_ALTER_CONTEXT;
  alter.call_id = 8;
  alter.ctxs = {{2, kIfB, {kNdr}}};
  ASSERT_TRUE(Send(fd, Bind(alter)));
  Bytes body = Cat({Le16(2048), Le16(4096), Le32(grp), Bytes{1, 0, 0, 0}, Bytes{1, 0, 0, 0}, Accepted(kNdr)});
  EXPECT_EQ(ReadPdu(fd), Cat({Bytes{5, 0, 15, 0, 0x10, 0, 0, 0, 56, 0, 0, 0}, Le32(8), body}));

  // The reclaimer's shutdown request for the idle association.
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc_cn_local_id_t id = {grp};
  rpc_cn_assoc_grp_p_t g = rpc__cn_assoc_grp_from_id(id);
  ASSERT_NE(g, nullptr);
  auto *assoc = static_cast<rpc_cn_assoc_p_t>(g->assocs.first);
  ASSERT_NE(assoc, nullptr);
  EXPECT_EQ(assoc->state.cur_state, RPC_C_SERVER_ASSOC_OPEN);
  EXPECT_EQ(rpc__cn_assoc_post_event(assoc, RPC_C_ASSOC_SHUTDOWN_REQ, nullptr), 0u);
  EXPECT_EQ(assoc->state.cur_state, RPC_C_SERVER_ASSOC_OPEN);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  EXPECT_EQ(ReadPdu(fd), (Bytes{5, 0, 17, 0, 0x10, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0}));
  close(fd);
}

TEST_F(CnSasm, PacketsOfTheWrongSideOrOutOfTurnEndOnlyTheirConnection) {
  BindSpec ack_to_server;
  ack_to_server.ptype = RPC_C_CN_PKT_BIND_ACK;
  struct Case {
    const char *what;
    Bytes first;  // sent on a fresh connection (empty: a bind that opens the association)
    Bytes then;
  } cases[] = {
      {"a second bind on an open association", {}, Bind(BindSpec{})},
      {"a bind_ack to a server", {}, Bind(ack_to_server)},
      {"a shutdown to a server", {}, Cat({Bytes{5, 0, 17, 3, 0x10, 0, 0, 0, 16, 0, 0, 0}, Le32(1)})},
      {"a bind_nak to a server", {}, Nak(3, 0)},
      {"a list running into the end", Bind(BindSpec{}), {}},
  };
  cases[4].first[24] = 2;  // two contexts announced, one there
  for (const Case &c : cases) {
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    unsigned16 groups = rpc_g_cn_assoc_grp_tbl.grp_active_count;
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    int fd = Connect();
    if (c.first.empty()) {
      ASSERT_TRUE(Send(fd, Bind(BindSpec{})));
      ASSERT_GE(ReadPdu(fd).size(), 24u) << c.what;
    } else {
      ASSERT_TRUE(Send(fd, c.first));
    }
    if (!c.then.empty()) {
      ASSERT_TRUE(Send(fd, c.then));
    }
    EXPECT_TRUE(ClosedByServer(fd)) << c.what;
    close(fd);
    // The server's side of the association has left its group.
    EXPECT_TRUE(eventually([&] {
      RPC_MUTEX_LOCK(rpc_g_global_mutex);
      bool back = rpc_g_cn_assoc_grp_tbl.grp_active_count == groups;
      RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
      return back;
    })) << c.what;
  }
  // The server still serves.
  EXPECT_GE(Exchange(Bind(BindSpec{})).size(), 24u);
}

}  // namespace

namespace {

TEST_F(CnSasm, DebugSwitch25InjectsEachFailureAtItsOwnLevelOnly) {
  int fd = -1;
  Bytes ack = Exchange(Bind(BindSpec{}), &fd);
  ASSERT_GE(ack.size(), 24u);
  unsigned32 grp = Read32(ack, 20);
  BindSpec quoting = With([&](BindSpec &b) { b.grp = grp; });
  // What a fresh bind and a bind quoting the open group get at each level:
  // a nak reason, or an acknowledge with the result (-1 accepted, else
  // refused with that reason). Levels 8 and 9 inject on other paths.
  constexpr int kAccepted = -1;
  struct Answer {
    bool nak;
    int reason;
  };
  struct Case {
    unsigned8 level;
    Answer fresh, quoted;
  } cases[] = {
      {1, {true, 4}, {true, 4}},                 {2, {false, kAccepted}, {true, 0}},
      {3, {true, 0}, {false, kAccepted}},        {4, {true, 2}, {true, 2}},
      {5, {false, kAccepted}, {true, 2}},        {6, {false, 1}, {false, 1}},
      {7, {false, 2}, {false, 2}},               {8, {false, kAccepted}, {false, kAccepted}},
      {9, {false, kAccepted}, {false, kAccepted}},
  };
  auto expect = [&](const Answer &want, const Bytes &got, const char *which, int level) {
    if (want.nak) {
      EXPECT_EQ(got, Nak(7, static_cast<unsigned16>(want.reason))) << which << " at level " << level;
      return;
    }
    ASSERT_GE(got.size(), 24u) << which << " at level " << level;
    Bytes result = want.reason == kAccepted ? Accepted(kNdr) : Refused(static_cast<unsigned16>(want.reason));
    EXPECT_EQ(got, Ack(7, 4096, 4096, Read32(got, 20), {result})) << which << " at level " << level;
  };
  for (const Case &c : cases) {
    unsigned32 st;
    rpc__dbg_set_switches(("25." + std::to_string(c.level)).c_str(), &st);
    Bytes fresh = Exchange(Bind(BindSpec{}));
    Bytes quoted = Exchange(Bind(quoting));
    rpc__dbg_clear_switches();
    expect(c.fresh, fresh, "fresh", c.level);
    expect(c.quoted, quoted, "quoting", c.level);
  }
  close(fd);
}

}  // namespace

namespace {

// True when a whole shutdown packet is waiting on fd.
bool ShutdownWaiting(int fd) {
  pollfd p = {fd, POLLIN, 0};
  if (poll(&p, 1, 200) != 1) return false;
  return ReadPdu(fd) == Bytes{5, 0, 17, 0, 0x10, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0};
}

TEST_F(CnSasm, AnIdleClientIsAskedToShutDownOnPasses246AndAbortedOn8) {
  int fd = -1;
  ASSERT_GE(Exchange(Bind(BindSpec{}), &fd).size(), 24u);
  ASSERT_TRUE(ServerSettled());
  std::vector<int> shutdowns;
  for (int pass = 1; pass <= 8; pass++) {
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    rpc__cn_assoc_reclaim(rpc_cn_local_id_t{0}, RPC_C_CN_ASSOC_SERVER, TRUE);
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    if (pass < 8 && ShutdownWaiting(fd)) shutdowns.push_back(pass);
  }
  EXPECT_EQ(shutdowns, (std::vector<int>{2, 4, 6}));
  EXPECT_TRUE(ClosedByServer(fd));
  close(fd);
}

}  // namespace

namespace {

TEST_F(CnSasm, ABindWithALoadedModulesTrailerIsAnsweredWithTheModulesTrailer) {
  cntest::load_fake_module();
  // type, level 2, no pad, key id 5; an auth value of 8 bytes.
  Bytes trailer = {cntest::kFakeWireId, 2, 0, 0, 5, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
  for (unsigned32 verdict : {0u, 0x16c9a0e3u}) {
    cntest::fake_module.verify_status = verdict;
    int fd = -1;
    Bytes got = Exchange(Bind(With([&](BindSpec &b) { b.trailer = trailer; })), &fd);
    ASSERT_GE(got.size(), 24u) << std::hex << verdict;
    unsigned32 grp = Read32(got, 20);
    Bytes ack = Ack(7, 4096, 4096, grp, {Accepted(kNdr)});
    Bytes value = {static_cast<unsigned8>(verdict == 0 ? 0xaa : 0xee), 0xbb, 0xcc, 0xdd};
    Bytes want = Cat({ack, Bytes{cntest::kFakeWireId, 2, 0, 0, 5, 0, 0, 0}, value});
    want[8] = static_cast<unsigned8>(want.size());
    want[10] = 4;
    EXPECT_EQ(got, want) << std::hex << verdict;
    ASSERT_TRUE(ServerSettled());
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
    rpc_cn_assoc_grp_p_t g = rpc__cn_assoc_grp_from_id(rpc_cn_local_id_t{grp});
    ASSERT_NE(g, nullptr);
    auto *assoc = static_cast<rpc_cn_assoc_p_t>(g->assocs.first);
    ASSERT_NE(assoc, nullptr);
    rpc_cn_sec_context_t *sec = assoc->security.cur_sec_context;
    ASSERT_NE(sec, nullptr);
    EXPECT_EQ(sec->sec_key_id, 5u);
    EXPECT_EQ(assoc->security.uuid_crc, 0xc0ffeeu);
    // A refused client is neither established nor counted as authenticated.
    EXPECT_EQ(sec->sec_state & RPC_C_SEC_STATE_COMPLETE, verdict == 0 ? 1u : 0u);
    EXPECT_EQ(assoc->security.sec_flags & 1, verdict == 0 ? 1u : 0u);
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    close(fd);
    // The context goes with the association.
    EXPECT_TRUE(eventually([] {
      RPC_MUTEX_LOCK(rpc_g_global_mutex);
      bool gone = cntest::fake_module.contexts == 0;
      RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
      return gone;
    })) << std::hex << verdict;
  }
}

}  // namespace

}  // namespace
}  // namespace cnsasm_test
