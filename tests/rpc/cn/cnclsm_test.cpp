// The client association machine: its table against the protocol's
// table written out as text, and its actions run through the engine on
// associations without a connection, in groups with and without
// references.
#include <gtest/gtest.h>
#include <string.h>

#include <deque>
#include <map>
#include <string>

#include "cn_fixture.h"
#include "rpc/cn/cnctx.h"
#include "rpc/cn/cngrp.h"
#include "rpc/cn/cnsts.h"
#include "rpc/comlist.h"
#include "rpc/rpcmutex.h"
#include "rpc/rpcstr.h"

// The test program compiles its files in batches, one unit each: this
// file's names stay in a namespace of its own.
namespace cnclsm_test {
namespace {

namespace {

const char *const kStates[] = {"CLOSED", "CONNECT_WAIT", "INIT_WAIT", "OPEN", "ACTIVE", "CALL_DONE_WAIT"};
const char *const kPreds[] = {"shutdown_requested", "shutdown_allowed", "client_active", "shutdown_allowed_req"};
const char *const kActions[] = {
    "init_assoc",      "request_conn",     "mark_assoc",       "add_assoc_to_grp", "rem_assoc_from_grp",
    "set_secondary_addr", "authent3",      "send_alt_context_req", "abort_assoc", "set_shutdown_request",
    "discon_calls",    "incr_active",      "decr_active",      "mark_syntax_and_sec", "mark_abort",
    "add_mark_set",    "rem_mark_abort",   "rem_mark",         "rem_mark_discon",  "decr_rem_mark_abort",
    "protocol_error"};

// One cell per (event, state), columns CLOSED .. CALL_DONE_WAIT. "stay",
// "error", "STATE/action", "STATE" (no action), or
// "pred: STATE/action; STATE/action[; STATE/action]".
const char *const kExpected[15][6] = {
    /* REQ */ {"CONNECT_WAIT/request_conn", "error", "error", "error", "error", "error"},
    /* ABORT_REQ */
    {"stay", "CLOSED/abort_assoc", "CLOSED/mark_abort", "CLOSED/rem_mark_abort", "CLOSED/rem_mark_abort", "error"},
    /* CONN_ACK */ {"stay", "INIT_WAIT/init_assoc", "error", "error", "error", "error"},
    /* CONN_NACK */ {"stay", "CLOSED/mark_assoc", "error", "error", "error", "error"},
    /* NO_CONN_IND */
    {"stay", "error", "CLOSED/mark_assoc", "CLOSED/rem_mark", "CALL_DONE_WAIT/rem_mark_discon", "error"},
    /* ACC_CONF */ {"stay", "error", "OPEN/add_mark_set", "error", "error", "error"},
    /* REJ_CONF */ {"stay", "error", "CLOSED/mark_abort", "error", "error", "error"},
    /* ALT_CONT_REQ */ {"stay", "error", "error", "error", "ACTIVE/send_alt_context_req", "error"},
    /* ALT_CONT_CONF */ {"stay", "error", "error", "stay", "ACTIVE/mark_syntax_and_sec", "error"},
    /* ALLOC_REQ */ {"stay", "error", "error", "ACTIVE/incr_active", "ACTIVE/incr_active", "error"},
    /* DEALLOC_REQ */
    {"stay", "error", "error", "error",
     "shutdown_allowed_req: OPEN/decr_active; CLOSED/decr_rem_mark_abort; ACTIVE/decr_active", "stay"},
    /* SHUTDOWN_REQ */
    {"stay", "error", "error", "shutdown_allowed: OPEN/set_shutdown_request; CLOSED/rem_mark_abort",
     "ACTIVE/set_shutdown_request", "error"},
    /* LOCAL_ERROR */
    {"stay", "CLOSED/mark_assoc", "CLOSED/mark_abort", "CLOSED/rem_mark_abort", "CLOSED/rem_mark_abort", "error"},
    /* CALLS_DONE */ {"stay", "error", "error", "error", "stay", "CLOSED"},
    /* SHUTDOWN_IND */
    {"stay", "stay", "stay", "shutdown_allowed: OPEN/set_shutdown_request; CLOSED/rem_mark_abort",
     "ACTIVE/set_shutdown_request", "stay"},
};

std::string Pair(unsigned8 state, unsigned8 action) {
  if (state == 255 && action == 20) return "error";
  std::string s = state < 6 ? kStates[state] : "state " + std::to_string(state);
  if (action != RPC_C_SM_NO_ACTION) s += std::string("/") + (action < 21 ? kActions[action] : "?");
  return s;
}

// The table's entry in the notation of kExpected.
std::string Describe(const rpc_cn_sm_state_entry_t &e, unsigned8 state) {
  if (e.predicate == RPC_C_SM_NO_PREDICATE) {
    if (e.next_state0 == state && e.action0 == RPC_C_SM_NO_ACTION) return "stay";
    return Pair(e.next_state0, e.action0);
  }
  std::string s = std::string(e.predicate < 4 ? kPreds[e.predicate] : "?") + ": " + Pair(e.next_state0, e.action0) +
                  "; " + Pair(e.next_state1, e.action1);
  std::string third = Pair(e.next_state2, e.action2);
  if (third != "error") s += "; " + third;
  return s;
}

TEST(CnClientAssocTable, TheTableMatchesTheProtocolCellByCell) {
  for (unsigned8 state = 0; state < RPC_C_CLIENT_ASSOC_STATE_COUNT; state++) {
    for (unsigned8 event = 0; event < 15; event++)
      EXPECT_EQ(Describe(rpc_g_cn_client_assoc_sm[state][event], state), kExpected[event][state])
          << "state " << kStates[state] << " event " << int(event);
    // An event no client receives is refused like any illegal one.
    EXPECT_EQ(Describe(rpc_g_cn_client_assoc_sm[state][15], state), "error") << kStates[state];
  }
  // A predicate with two outcomes leaves its third slot to the protocol
  // error, which is the last action.
  EXPECT_EQ(rpc_g_cn_client_assoc_act_tbl[20], rpc__cn_assoc_sm_protocol_error);
}

class CnClientAssocSm : public cntest::CnTest {
 protected:
  void SetUp() override {
    cntest::CnTest::SetUp();
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
  }
  void TearDown() override { RPC_MUTEX_UNLOCK(rpc_g_global_mutex); }

  rpc_cn_assoc_p_t Assoc(unsigned8 state) {
    rpc_cn_assoc_t &a = assocs.emplace_back();
    memset(&a, 0, sizeof a);
    a.flags = RPC_C_CN_ASSOC_CLIENT;
    a.ref_count = 1;
    a.conn_state = RPC_C_CN_CLOSED;
    rpc__cn_sm_init(rpc_g_cn_client_assoc_sm, rpc_g_cn_client_assoc_pred_tbl, rpc_g_cn_client_assoc_act_tbl,
                    &a.state);
    a.state.cur_state = state;
    return &a;
  }

  // Posts to the association's machine an answer of type ptype under the
  // call id, its body `body` and an authentication trailer `trailer`
  // (its 8-byte head and a 4-byte value) when not empty; the packet's view
  // must be sound.
  static void PostAnswer(rpc_cn_assoc_p_t a, unsigned8 event, unsigned8 ptype, unsigned32 call_id,
                         const cntest::Bytes &body, const cntest::Bytes &trailer = {}) {
    cntest::Bytes pkt = {5, 0, ptype, 3, 0x10, 0, 0, 0};
    cntest::Put16(pkt, static_cast<unsigned>(16 + body.size() + trailer.size()));
    cntest::Put16(pkt, trailer.empty() ? 0 : 4);
    cntest::Put32(pkt, call_id);
    pkt.insert(pkt.end(), body.begin(), body.end());
    pkt.insert(pkt.end(), trailer.begin(), trailer.end());
    rpc_cn_fragbuf_t frag = {};
    frag.data_p = pkt.data();
    frag.data_size = static_cast<unsigned32>(pkt.size());
    ASSERT_EQ(rpc__cn_pkt_view(frag.data_p, frag.data_size, &frag.view), 0u);
    rpc__cn_assoc_post_event(a, event, &frag);
  }

  std::deque<rpc_cn_assoc_t> assocs;
};

bool InGroup(rpc_cn_assoc_p_t assoc, rpc_cn_assoc_grp_p_t grp) {
  for (auto *p = static_cast<rpc_cn_assoc_p_t>(grp->assocs.first); p; p = static_cast<rpc_cn_assoc_p_t>(p->link.next))
    if (p == assoc) return true;
  return false;
}

TEST_F(CnClientAssocSm, ShutdownsLossesAndCountsEndWhereTheTableSays) {
  struct Case {
    const char *what;
    unsigned8 state;
    bool shutdown_requested;
    unsigned16 grp_refs;
    bool second_assoc;
    unsigned16 active;
    unsigned8 event;
    unsigned8 want_state;
    unsigned32 want_status;
    bool want_in_group;
    bool want_shutdown_flag;
    unsigned16 want_active;
  } cases[] = {
      {"release after a shutdown, no references", 4, true, 0, false, 1, RPC_C_ASSOC_DEALLOCATE_REQ, 0, 0, false,
       true, 0},
      {"release after a shutdown, references held", 4, true, 1, false, 1, RPC_C_ASSOC_DEALLOCATE_REQ, 3, 0, true,
       true, 0},
      {"release after a shutdown, references, a second association", 4, true, 1, true, 1,
       RPC_C_ASSOC_DEALLOCATE_REQ, 0, 0, false, true, 0},
      {"release without a shutdown", 4, false, 0, false, 1, RPC_C_ASSOC_DEALLOCATE_REQ, 3, 0, true, false, 0},
      {"server shutdown, idle, references held", 3, false, 1, false, 0, RPC_C_ASSOC_SHUTDOWN_IND, 3, 0, true, true,
       0},
      {"server shutdown, idle, no references", 3, false, 0, false, 0, RPC_C_ASSOC_SHUTDOWN_IND, 0, 0x16c9a056, false,
       false, 0},
      {"server shutdown while a call runs", 4, false, 0, false, 1, RPC_C_ASSOC_SHUTDOWN_IND, 4, 0, true, true, 1},
      {"reclaimer's shutdown, idle, no references", 3, false, 0, false, 0, RPC_C_ASSOC_SHUTDOWN_REQ, 0, 0, false,
       false, 0},
      {"abort of an open association", 3, false, 0, false, 0, RPC_C_ASSOC_ABORT_REQ, 0, 0x16c9a035, false, false, 0},
      {"connection lost while idle", 3, false, 0, false, 0, RPC_C_ASSOC_NO_CONN_IND, 0, 0x16c9a036, false, false, 0},
      {"connection lost under a call", 4, false, 0, false, 1, RPC_C_ASSOC_NO_CONN_IND, 5, 0x16c9a036, false, false,
       1},
      {"a second call", 4, false, 0, false, 1, RPC_C_ASSOC_ALLOCATE_REQ, 4, 0, true, false, 2},
      {"a first call", 3, false, 0, false, 0, RPC_C_ASSOC_ALLOCATE_REQ, 4, 0, true, false, 1},
  };
  for (const Case &c : cases) {
    unsigned32 st = 1;
    rpc_cn_local_id_t id = rpc__cn_assoc_grp_alloc(nullptr, RPC_C_CN_ASSOC_CLIENT, 7, &st);
    ASSERT_EQ(st, rpc_s_ok);
    rpc_cn_assoc_grp_p_t grp = rpc__cn_assoc_grp_from_id(id);
    rpc_cn_assoc_p_t a = Assoc(c.state);
    a->grp_id = id;
    rpc__cn_assoc_grp_add_assoc(id, a);
    rpc_cn_assoc_p_t other = nullptr;
    if (c.second_assoc) {
      other = Assoc(3);
      other->grp_id = id;
      rpc__cn_assoc_grp_add_assoc(id, other);
    }
    grp->ref_count = c.grp_refs;
    if (c.shutdown_requested) a->flags |= RPC_C_CN_ASSOC_SHUTDOWN_REQUESTED;
    a->active_calls = c.active;
    rpc__cn_assoc_post_event(a, c.event, nullptr);
    EXPECT_EQ(a->state.cur_state, c.want_state) << c.what;
    EXPECT_EQ(a->status, c.want_status) << c.what;
    EXPECT_EQ(InGroup(a, grp), c.want_in_group) << c.what;
    EXPECT_EQ((a->flags & RPC_C_CN_ASSOC_SHUTDOWN_REQUESTED) != 0, c.want_shutdown_flag) << c.what;
    EXPECT_EQ(a->active_calls, c.want_active) << c.what;
    grp->ref_count = 0;
    if (InGroup(a, grp)) rpc__cn_assoc_grp_rem_assoc(id, a);
    if (other) rpc__cn_assoc_grp_rem_assoc(id, other);
  }
}

TEST_F(CnClientAssocSm, AfterALostConnectionOnlyTheCallsEndCloses) {
  rpc_cn_assoc_p_t a = Assoc(RPC_C_CLIENT_ASSOC_CALL_DONE_WAIT);
  a->active_calls = 1;
  // A release and a late shutdown are absorbed; the machine waits for the
  // call to be popped.
  rpc__cn_sm_evaluate(RPC_C_ASSOC_DEALLOCATE_REQ, nullptr, a, &a->state);
  rpc__cn_sm_evaluate(RPC_C_ASSOC_SHUTDOWN_IND, nullptr, a, &a->state);
  EXPECT_EQ(a->state.cur_state, RPC_C_CLIENT_ASSOC_CALL_DONE_WAIT);
  EXPECT_EQ(a->active_calls, 1);
  rpc__cn_sm_evaluate(RPC_C_ASSOC_CALLS_DONE, nullptr, a, &a->state);
  EXPECT_EQ(a->state.cur_state, RPC_C_CLIENT_ASSOC_CLOSED);
}

TEST_F(CnClientAssocSm, ALocalErrorCarriesItsStatusAndAShutdownReleaseDropsTheLastCall) {
  // A failure queued by an action ends in CLOSED with the local status.
  rpc_cn_assoc_p_t a = Assoc(RPC_C_CLIENT_ASSOC_CONNECT_WAIT);
  a->local_status = 0x16c9a042;
  rpc__cn_assoc_post_event(a, RPC_C_ASSOC_LOCAL_ERROR, nullptr);
  EXPECT_EQ(a->state.cur_state, RPC_C_CLIENT_ASSOC_CLOSED);
  EXPECT_EQ(a->status, 0x16c9a042u);
  // Every event but REQ leaves a closed association where it is.
  for (unsigned8 event = 1; event < 15; event++) {
    rpc_cn_assoc_p_t closed = Assoc(RPC_C_CLIENT_ASSOC_CLOSED);
    EXPECT_EQ(rpc__cn_assoc_post_event(closed, event, nullptr), 0u) << int(event);
    EXPECT_EQ(closed->state.cur_state, RPC_C_CLIENT_ASSOC_CLOSED) << int(event);
  }
}

TEST_F(CnClientAssocSm, ABindNakClosesWithTheMappedReasonAndDropsTheProposedContext) {
  struct Case {
    unsigned16 reason;
    unsigned32 status;
  } cases[] = {{1, 0x16c9a070}, {2, 0x16c9a070}, {4, 0x16c9a072}, {0, 0x16c9a060}};
  for (const Case &c : cases) {
    rpc_cn_assoc_p_t a = Assoc(RPC_C_CLIENT_ASSOC_INIT_WAIT);
    unsigned32 st = 1;
    rpc_if_rep_t if_r = {};
    rpc_cn_syntax_p_t syntax = rpc__cn_assoc_syntax_alloc(&if_r, &st);
    ASSERT_EQ(st, rpc_s_ok);
    syntax->call_id = 0x1234;
    rpc__list_add_tail(reinterpret_cast<rpc_list_t *>(&a->syntaxes), syntax);
    // A bind_nak with call id 0x1234, the reason, no versions.
    unsigned8 pkt[] = {5, 0, 13, 3, 0x10, 0, 0, 0, 20, 0, 0, 0, 0x34, 0x12, 0, 0,
                       static_cast<unsigned8>(c.reason), static_cast<unsigned8>(c.reason >> 8), 0, 0};
    rpc_cn_fragbuf_t frag = {};
    frag.data_p = pkt;
    frag.data_size = sizeof pkt;
    ASSERT_EQ(rpc__cn_pkt_view(pkt, sizeof pkt, &frag.view), 0u);
    rpc__cn_assoc_post_event(a, RPC_C_ASSOC_REJ_CONF, &frag);
    EXPECT_EQ(a->state.cur_state, RPC_C_CLIENT_ASSOC_CLOSED) << c.reason;
    EXPECT_EQ(a->status, c.status) << c.reason;
    EXPECT_EQ(a->syntaxes.first, nullptr) << c.reason;
  }
}

}  // namespace

namespace {

cntest::Bytes L16(unsigned32 v) { return {static_cast<unsigned8>(v), static_cast<unsigned8>(v >> 8)}; }
cntest::Bytes L32(unsigned32 v) { return cntest::Bytes{static_cast<unsigned8>(v), static_cast<unsigned8>(v >> 8),
                                                       static_cast<unsigned8>(v >> 16), static_cast<unsigned8>(v >> 24)}; }
cntest::Bytes Cat(std::initializer_list<cntest::Bytes> parts) {
  cntest::Bytes out;
  for (const auto &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
cntest::Bytes Raw(const void *p, size_t n) {
  return cntest::Bytes(static_cast<const unsigned8 *>(p), static_cast<const unsigned8 *>(p) + n);
}

rpc_syntax_id_t kNdr = {{0x8a885d04, 0x1ceb, 0x11c9, 0x9f, 0xe8, {0x08, 0x00, 0x2b, 0x10, 0x48, 0x60}}, 2};
rpc_syntax_id_t kOtherSyntax = {{0x71710533, 0xbeba, 0x4937, 0x83, 0x19, {0xb5, 0xdb, 0xef, 0x9c, 0xcc, 0x36}}, 1};

TEST_F(CnClientAssocSm, ABindAckJoinsAGroupNegotiatesAndSizesOrEndsTheAssociationWhenItIsBad) {
  rpc_if_rep_t if_r = {};
  if_r.id.time_low = 0x12345678;
  if_r.vers = 1;
  if_r.syntax_vector = {1, &kNdr};
  struct Case {
    const char *what;
    unsigned16 xmit, recv;
    std::string sec_addr;
    cntest::Bytes results;
    bool truncate;  // the result list runs past the packet
    unsigned8 want_state;
    unsigned32 want_status;
    unsigned16 want_xmit;
    unsigned16 want_max_assocs;
    bool want_negotiated;
    unsigned32 want_ctx_status;
  } cases[] = {
      {"accepted with a secondary address", 4096, 2048, "1234", Cat({L16(0), L16(0), Raw(&kNdr, 20)}), false,
       RPC_C_CLIENT_ASSOC_OPEN, 0, 2048, 0xffff, true, 0},
      {"accepted without secondary address", 4096, 4096, "", Cat({L16(0), L16(0), Raw(&kNdr, 20)}), false,
       RPC_C_CLIENT_ASSOC_OPEN, 0, 4096, 1, true, 0},
      {"a receive size of 0", 4096, 0, "1234", Cat({L16(0), L16(0), Raw(&kNdr, 20)}), false,
       RPC_C_CLIENT_ASSOC_OPEN, 0, 1432, 0xffff, true, 0},
      {"the interface refused", 4096, 4096, "1234", Cat({L16(2), L16(1), cntest::Bytes(20, 0)}), false,
       RPC_C_CLIENT_ASSOC_OPEN, 0, 4096, 0xffff, false, 0x16c9a02c},
      {"a syntax that was never proposed", 4096, 4096, "1234", Cat({L16(0), L16(0), Raw(&kOtherSyntax, 20)}), false,
       RPC_C_CLIENT_ASSOC_CLOSED, 0x16c9a03e, 0, 0, false, 0},
      {"a receive size below 1432", 4096, 100, "1234", Cat({L16(0), L16(0), Raw(&kNdr, 20)}), false,
       RPC_C_CLIENT_ASSOC_CLOSED, 0x16c9a03e, 0, 0, false, 0},
      {"a result list past the end", 4096, 4096, "1234", Cat({L16(0), L16(0), Raw(&kNdr, 20)}), true,
       RPC_C_CLIENT_ASSOC_CLOSED, 0x16c9a03e, 0, 0, false, 0},
      {"a secondary address that is no port", 4096, 4096, "65536", Cat({L16(0), L16(0), Raw(&kNdr, 20)}), false,
       RPC_C_CLIENT_ASSOC_CLOSED, 0x16c9a04e, 0, 0, false, 0},
  };
  rpc_addr_p_t server = cntest::Loopback(1234);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    rpc_cn_assoc_p_t a = Assoc(RPC_C_CLIENT_ASSOC_INIT_WAIT);
    a->remote_addr = server;
    unsigned32 st = 1;
    rpc_cn_syntax_p_t syntax = rpc__cn_assoc_syntax_alloc(&if_r, &st);
    ASSERT_EQ(st, rpc_s_ok);
    syntax->call_id = 0x77;
    rpc__list_add_tail(reinterpret_cast<rpc_list_t *>(&a->syntaxes), syntax);
    cntest::Bytes sec = L16(c.sec_addr.empty() ? 0 : static_cast<unsigned32>(c.sec_addr.size() + 1));
    sec.insert(sec.end(), c.sec_addr.begin(), c.sec_addr.end());
    if (!c.sec_addr.empty()) sec.push_back(0);
    while ((24 + sec.size()) % 4) sec.push_back(0);
    cntest::Bytes body = Cat({L16(c.xmit), L16(c.recv), L32(0x00050007), sec, cntest::Bytes{1, 0, 0, 0}, c.results});
    if (c.truncate) body.resize(body.size() - 4);
    PostAnswer(a, RPC_C_ASSOC_ACC_CONF, RPC_C_CN_PKT_BIND_ACK, 0x77, body);
    EXPECT_EQ(a->state.cur_state, c.want_state) << c.what;
    EXPECT_EQ(a->status, c.want_status) << c.what;
    rpc_cn_assoc_grp_p_t grp = rpc__cn_assoc_grp_from_id(a->grp_id);
    if (c.want_status == 0) {
      ASSERT_NE(grp, nullptr) << c.what;
      EXPECT_EQ(grp->remote_id, 0x00050007u) << c.what;
      EXPECT_TRUE(InGroup(a, grp)) << c.what;
      EXPECT_EQ(grp->max_assocs, c.want_max_assocs) << c.what;
      EXPECT_EQ(a->max_xmit_frag, c.want_xmit) << c.what;
      EXPECT_EQ((syntax->flags & RPC_C_CN_ASSOC_SYNTAX_NEGOTIATED) != 0, c.want_negotiated) << c.what;
      EXPECT_EQ(syntax->status, c.want_ctx_status) << c.what;
      if (c.sec_addr == "1234") {
        unsigned_char_p_t ep = nullptr;
        rpc__naf_addr_inq_endpoint(grp->sec_address, &ep, &st);
        EXPECT_STREQ(reinterpret_cast<const char *>(ep), "1234") << c.what;
        if (ep) rpc_string_free(&ep, &st);
      }
      rpc__cn_assoc_grp_rem_assoc(a->grp_id, a);
    } else {
      EXPECT_TRUE(grp == nullptr || !InGroup(a, grp)) << c.what;
    }
    a->remote_addr = nullptr;
    rpc__cn_assoc_syntax_free_all(a);
  }
  unsigned32 st;
  rpc__naf_addr_free(&server, &st);
}

// An alter context's answer names what it answers by its call id: the
// context proposed under it, still awaiting its answer, takes the first
// result; an answer to no context (a security context's alone) has no
// results and a trailer. Anything else ends the association, waking the
// caller waiting for the answer.
TEST_F(CnClientAssocSm, AnAlterContextAnswerMustAnswerTheContextAwaitingIt) {
  rpc_if_rep_t if_r = {};
  if_r.id.time_low = 0x0badf00d;
  if_r.syntax_vector = {1, &kNdr};
  const cntest::Bytes accepted = Cat({cntest::Bytes{1, 0, 0, 0}, L16(0), L16(0), Raw(&kNdr, 20)});
  const cntest::Bytes none = {0, 0, 0, 0};
  struct Case {
    const char *what;
    unsigned32 call_id;
    cntest::Bytes results;
    bool trailer;
    unsigned8 want_state;
    unsigned32 want_status;
    bool want_negotiated;
  } cases[] = {
      {"the awaited context accepted", 0x88, accepted, false, RPC_C_CLIENT_ASSOC_ACTIVE, 0, true},
      {"no results for the awaited context", 0x88, none, false, RPC_C_CLIENT_ASSOC_CLOSED, 0x16c9a03e, false},
      {"the bind's context answered again", 0x77, accepted, false, RPC_C_CLIENT_ASSOC_CLOSED, 0x16c9a03e, false},
      {"a result under a call id that proposed nothing", 0x99, accepted, false, RPC_C_CLIENT_ASSOC_CLOSED,
       0x16c9a0e4, false},
      {"no results under a call id that proposed nothing", 0x99, none, false, RPC_C_CLIENT_ASSOC_CLOSED, 0x16c9a0e4,
       false},
      // The trailer is read: it names no security context of this side,
      // which ends the association as any answer it cannot take does.
      {"no results and a trailer, as for a security context alone", 0x99, none, true, RPC_C_CLIENT_ASSOC_CLOSED,
       0x16c9a0e5, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    rpc_cn_assoc_p_t a = Assoc(RPC_C_CLIENT_ASSOC_ACTIVE);
    a->active_calls = 1;
    a->rcvr_thread = dce_pthread_self();  // answers come through the receiver
    unsigned32 st = 1;
    rpc_cn_syntax_p_t bound = rpc__cn_assoc_syntax_alloc(&if_r, &st);
    bound->call_id = 0x77;
    bound->flags |= RPC_C_CN_ASSOC_SYNTAX_NEGOTIATED;
    rpc__list_add_tail(reinterpret_cast<rpc_list_t *>(&a->syntaxes), bound);
    rpc_cn_syntax_p_t awaited = rpc__cn_assoc_syntax_alloc(&if_r, &st);
    awaited->call_id = 0x88;
    rpc__list_add_tail(reinterpret_cast<rpc_list_t *>(&a->syntaxes), awaited);
    cntest::Bytes body = Cat({L16(4096), L16(4096), L32(0), L16(1), cntest::Bytes{0, 0}, c.results});
    cntest::Bytes trailer;
    if (c.trailer) trailer = Cat({cntest::Bytes{0x7f, 2, 0, 0}, L32(0x4444), L32(0)});
    PostAnswer(a, RPC_C_ASSOC_ALT_CONT_CONF, RPC_C_CN_PKT_ALTER_CONTEXT_RESP, c.call_id, body, trailer);
    EXPECT_EQ(a->state.cur_state, c.want_state) << c.what;
    EXPECT_EQ(a->status, c.want_status) << c.what;
    EXPECT_EQ((awaited->flags & RPC_C_CN_ASSOC_SYNTAX_NEGOTIATED) != 0, c.want_negotiated) << c.what;
    EXPECT_EQ(awaited->status, 0u) << c.what;
    // Whoever waits for the answer is woken.
    EXPECT_EQ(a->frags.first, &a->dummy_frag) << c.what;
    rpc__cn_assoc_syntax_free_all(a);
  }
}

TEST_F(CnClientAssocSm, AnAlterContextRequestSendsTheNextContextIdWithGroup0) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  rpc_cn_assoc_p_t a = Assoc(RPC_C_CLIENT_ASSOC_ACTIVE);
  a->socket = sv[0];
  a->conn_state = RPC_C_CN_OPEN;
  a->next_context_id = 1;
  rpc_if_rep_t if_r = {};
  if_r.id.time_low = 0x0badf00d;
  if_r.vers = 0x00020003;
  rpc_syntax_id_t two[2] = {kOtherSyntax, kNdr};
  if_r.syntax_vector = {2, two};
  unsigned32 st = 1;
  rpc_cn_syntax_p_t syntax = rpc__cn_assoc_syntax_alloc(&if_r, &st);
  rpc__list_add_tail(reinterpret_cast<rpc_list_t *>(&a->syntaxes), syntax);
  unsigned32 call_id = rpc_g_cn_next_call_id;
  rpc_cn_assoc_sm_work_t work = {0, syntax, nullptr};
  EXPECT_EQ(rpc__cn_assoc_post_event(a, RPC_C_ASSOC_ALT_CONT_REQ, &work), 0u);
  EXPECT_EQ(a->state.cur_state, RPC_C_CLIENT_ASSOC_ACTIVE);
  EXPECT_EQ(syntax->context_id, 2);
  EXPECT_EQ(syntax->call_id, call_id);
  EXPECT_EQ(rpc_g_cn_next_call_id, call_id + 1);
  cntest::Bytes want = Cat({cntest::Bytes{5, 0, 14, 0, 0x10, 0, 0, 0, 92, 0, 0, 0}, L32(call_id), L16(4096), L16(4096),
                            L32(0), cntest::Bytes{1, 0, 0, 0}, L16(2), cntest::Bytes{2, 0}, Raw(&if_r.id, 16),
                            L32(0x00020003), Raw(&kOtherSyntax, 20), Raw(&kNdr, 20)});
  cntest::Bytes got(want.size());
  ASSERT_TRUE(fakeprot::read_all(sv[1], got.data(), got.size()));
  EXPECT_EQ(got, want);
  rpc__cn_assoc_syntax_free_all(a);
  close(sv[0]);
  close(sv[1]);
}

}  // namespace

}  // namespace
}  // namespace cnclsm_test
