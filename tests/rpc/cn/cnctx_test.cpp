// Presentation contexts on an association and their lookups; the statuses
// and reasons a refused bind or a rejected presentation context turns into.
#include <gtest/gtest.h>

#include "cn_fixture.h"
#include "rpc/cn/cnctx.h"
#include "rpc/comlist.h"
#include "rpc/comif.h"
#include "rpc/rpcdbg.h"

#include <string>
#include <utility>
#include <vector>

// The test program compiles its files in batches, one unit each: this
// file's names stay in a namespace of its own.
namespace cnctx_test {
namespace {

namespace {

TEST(CnCtxReasons, RefusalsMapToTheirReasonsAndStatuses) {
  const struct {
    unsigned32 status;
    unsigned16 reason;
  } naks[] = {{0x1beef, 2}, {0x16c9a052, 2}, {0x16c9a072, 4}, {0, 0}, {0x16c9a070, 0}, {0x16c9a02c, 0}};
  for (const auto &c : naks) EXPECT_EQ(rpc__cn_assoc_status_to_nak_reason(c.status), c.reason) << std::hex << c.status;

  const struct {
    unsigned16 reason;
    unsigned32 nak, pres;
  } reasons[] = {{0, 0x16c9a060, 0x16c9a060}, {1, 0x16c9a070, 0x16c9a02c}, {2, 0x16c9a070, 0x16c9a057},
                 {3, 0x16c9a060, 0x16c9a070}, {4, 0x16c9a072, 0x16c9a060}, {5, 0x16c9a060, 0x16c9a060},
                 {0xffff, 0x16c9a060, 0x16c9a060}};
  for (const auto &c : reasons) {
    EXPECT_EQ(rpc__cn_assoc_nak_reason_to_status(c.reason), c.nak) << c.reason;
    EXPECT_EQ(rpc__cn_assoc_pres_reason_to_status(c.reason), c.pres) << c.reason;
  }
}

class CnCtx : public cntest::CnTest {};

TEST_F(CnCtx, ContextsAreFoundByContextIdAndCallIdAndGoWithTheirAssociation) {
  rpc_syntax_id_t ndr = {{0x8a885d04, 0x1ceb, 0x11c9, 0x9f, 0xe8, {0x08, 0x00, 0x2b, 0x10, 0x48, 0x60}}, 2};
  rpc_if_rep_t one = {}, two = {};
  one.vers = 0x00010002;
  one.id.time_low = 0x11111111;
  one.syntax_vector = {1, &ndr};
  two.id.time_low = 0x22222222;
  unsigned32 st = 1;
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  rpc_cn_assoc_p_t assoc = rpc__cn_assoc_acb_alloc(FALSE, RPC_C_CN_ASSOC_CLIENT, &st);
  ASSERT_EQ(st, rpc_s_ok);
  assoc->ref_count = 1;
  auto *head = reinterpret_cast<rpc_list_t *>(&assoc->syntaxes);
  rpc_cn_syntax_p_t a = rpc__cn_assoc_syntax_alloc(&one, &st);
  ASSERT_EQ(st, rpc_s_ok);
  EXPECT_EQ(a->abstract_version, 0x00010002u);
  EXPECT_EQ(a->abstract_uuid.time_low, 0x11111111u);
  EXPECT_EQ(a->syntax_vector, &one.syntax_vector);
  EXPECT_EQ(a->flags, 0u);
  a->context_id = 1;
  a->call_id = 7;
  rpc__list_add_tail(head, a);
  rpc_cn_syntax_p_t b = rpc__cn_assoc_syntax_alloc(&two, &st);
  b->context_id = 2;
  b->call_id = 9;
  rpc__list_add_tail(head, b);

  rpc_cn_syntax_p_t got = nullptr;
  rpc__cn_assoc_syntax_lkup_by_id(assoc, 2, &got, &st);
  EXPECT_EQ(got, b);
  EXPECT_EQ(st, rpc_s_ok);
  rpc__cn_assoc_syntax_lkup_by_cl(assoc, 7, &got, &st);
  EXPECT_EQ(got, a);
  EXPECT_EQ(st, rpc_s_ok);
  rpc__cn_assoc_syntax_lkup_by_id(assoc, 3, &got, &st);
  EXPECT_EQ(got, nullptr);
  EXPECT_EQ(st, 0x16c9a058u);
  got = a;
  rpc__cn_assoc_syntax_lkup_by_cl(assoc, 8, &got, &st);
  EXPECT_EQ(got, nullptr);
  EXPECT_EQ(st, 0x16c9a0e4u);

  unsigned32 kept = rpc_g_cn_syntax_lookaside_list.cur_size;
  rpc__cn_assoc_acb_dealloc(assoc);
  EXPECT_EQ(rpc_g_cn_syntax_lookaside_list.cur_size, kept + 2);
  EXPECT_EQ(assoc->syntaxes.first, nullptr);
  EXPECT_EQ(assoc->syntaxes.last, nullptr);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
}

// ---- Server negotiation ----

using cntest::Bytes;

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

const Bytes kNdr = {0x04, 0x5d, 0x88, 0x8a, 0xeb, 0x1c, 0xc9, 0x11, 0x9f, 0xe8,
                    0x08, 0x00, 0x2b, 0x10, 0x48, 0x60, 0x02, 0x00, 0x00, 0x00};
const Bytes kNdrMinor1 = {0x04, 0x5d, 0x88, 0x8a, 0xeb, 0x1c, 0xc9, 0x11, 0x9f, 0xe8,
                          0x08, 0x00, 0x2b, 0x10, 0x48, 0x60, 0x02, 0x00, 0x01, 0x00};
const Bytes kOther = {0x33, 0x33, 0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66,
                      0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x01, 0x00, 0x00, 0x00};
const Bytes kIface = {0x10, 0x2a, 0x1c, 0x4f, 0xaa, 0x77, 0xd0, 0x11, 0x8b, 0x01,
                      0x00, 0xa0, 0xc9, 0x05, 0x2c, 0xd1, 0x01, 0x00, 0x00, 0x00};
const Bytes kUnknown = {0x99, 0x99, 0x99, 0x99, 0x88, 0x88, 0x77, 0x77, 0x66, 0x66,
                        0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x01, 0x00, 0x00, 0x00};

class CnNegotiate : public cntest::CnTest {
 protected:
  void SetUp() override {
    CnTest::SetUp();
    syntaxes_[0] = {{0x33333333, 0x4444, 0x5555, 0x66, 0x66, {0x77, 0x77, 0x77, 0x77, 0x77, 0x77}}, 1};
    syntaxes_[1] = {{0x8a885d04, 0x1ceb, 0x11c9, 0x9f, 0xe8, {0x08, 0x00, 0x2b, 0x10, 0x48, 0x60}}, 2};
    spec_.ifspec_vers = 1;
    spec_.opcnt = 1;
    spec_.vers = 1;
    spec_.stub_rtl_if_vers = 2;
    spec_.id = {0x4f1c2a10, 0x77aa, 0x11d0, 0x8b, 0x01, {0x00, 0xa0, 0xc9, 0x05, 0x2c, 0xd1}};
    spec_.syntax_vector = {2, syntaxes_};
    spec_.server_epv = sepv_;
    unsigned32 st;
    rpc_server_register_if(&spec_, nullptr, sepv_, &st);
    ASSERT_EQ(st, rpc_s_ok);
    memset(&assoc_, 0, sizeof assoc_);
    RPC_MUTEX_LOCK(rpc_g_global_mutex);
  }
  void TearDown() override {
    rpc__cn_assoc_syntax_free_all(&assoc_);
    RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
    unsigned32 st;
    rpc_server_unregister_if(&spec_, nullptr, &st);
  }
  rpc_syntax_id_t syntaxes_[2];
  rpc_if_rep_t spec_ = {};
  pointer_t sepv_[1] = {nullptr};
  rpc_cn_assoc_t assoc_;
};

// One list of four proposals: the registered interface with NDR; an
// unregistered one; three transfer syntaxes of which the third is the
// registered second; NDR with another minor version.
TEST_F(CnNegotiate, EachProposalGetsItsResultAndAcceptedOnesAContext) {
  Bytes list = Cat({{4, 0, 0, 0},
                    {0, 0, 1, 0}, kIface, kNdr,
                    {1, 0, 1, 0}, kUnknown, kNdr,
                    {2, 0, 3, 0}, kIface, kUnknown, kIface, kNdr,
                    {3, 0, 1, 0}, kIface, kNdrMinor1});
  Bytes zero(20, 0);
  Bytes want = Cat({{4, 0, 0, 0},
                    {0, 0, 0, 0}, kNdr,
                    {2, 0, 1, 0}, zero,
                    {0, 0, 0, 0}, kNdr,
                    {2, 0, 2, 0}, zero});
  Bytes results(4 + 24 * 4, 0xee);
  unsigned32 size = static_cast<unsigned32>(results.size()), st = 1;
  rpc__cn_assoc_syntax_negotiate(&assoc_, list.data(), list.data() + list.size(), &size, results.data(), &st);
  EXPECT_EQ(st, rpc_s_ok);
  EXPECT_EQ(size, 100u);
  EXPECT_EQ(results, want);

  rpc_cn_syntax_p_t got = nullptr;
  rpc__cn_assoc_syntax_lkup_by_id(&assoc_, 0, &got, &st);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->syntax_index, 1);
  EXPECT_EQ(got->flags, 1u);
  EXPECT_EQ(got->syntax_vector, &spec_.syntax_vector);
  rpc__cn_assoc_syntax_lkup_by_id(&assoc_, 2, &got, &st);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->syntax_index, 1);
  for (unsigned16 refused : {1, 3}) {
    rpc__cn_assoc_syntax_lkup_by_id(&assoc_, refused, &got, &st);
    EXPECT_EQ(got, nullptr) << refused;
  }
}

// The answers' results, as (result, reason) pairs.
std::vector<std::pair<int, int>> Verdicts(const Bytes &results) {
  std::vector<std::pair<int, int>> out;
  for (unsigned i = 0; i < results[0]; i++) out.emplace_back(results[4 + 24 * i], results[6 + 24 * i]);
  return out;
}

unsigned ListLength(rpc_cn_assoc_t *assoc) {
  unsigned n = 0;
  for (auto *s = static_cast<rpc_cn_syntax_p_t>(assoc->syntaxes.first); s;
       s = static_cast<rpc_cn_syntax_p_t>(s->link.next))
    n++;
  return n;
}

// A context id keeps its first definition, whether it is proposed again by
// a later list or by a later element of the same list: the same interface
// with the agreed transfer syntax among those proposed is confirmed (with
// that syntax), anything else under the id is refused and changes nothing.
TEST_F(CnNegotiate, AnIdOnceDefinedKeepsItsDefinition) {
  rpc_syntax_id_t ndr_only = syntaxes_[1];
  rpc_if_rep_t other = spec_;
  other.id.time_low = 0x0abcdef0;
  other.syntax_vector = {1, &ndr_only};
  unsigned32 st;
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  rpc_server_register_if(&other, nullptr, sepv_, &st);
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
  ASSERT_EQ(st, rpc_s_ok);
  Bytes other_if(reinterpret_cast<const unsigned8 *>(&other.id), reinterpret_cast<const unsigned8 *>(&other.id) + 16);
  other_if.insert(other_if.end(), {1, 0, 0, 0});

  auto negotiate = [&](const Bytes &list) {
    Bytes results(4 + 24 * list[0], 0xee);
    unsigned32 size = static_cast<unsigned32>(results.size()), nst = 1;
    rpc__cn_assoc_syntax_negotiate(&assoc_, list.data(), list.data() + list.size(), &size, results.data(), &nst);
    EXPECT_EQ(nst, rpc_s_ok);
    return results;
  };
  Bytes first = negotiate(Cat({{1, 0, 0, 0}, {0, 0, 1, 0}, kIface, kNdr}));
  EXPECT_EQ(Verdicts(first), (std::vector<std::pair<int, int>>{{0, 0}}));
  Bytes again = negotiate(Cat({{7, 0, 0, 0},
                               {0, 0, 2, 0}, kIface, kOther, kNdr,   // the same, NDR still among the syntaxes
                               {0, 0, 1, 0}, other_if, kNdr,         // another interface
                               {0, 0, 1, 0}, kIface, kOther,         // another transfer syntax
                               {0, 0, 1, 0}, kUnknown, kNdr,         // an interface not served
                               {5, 0, 1, 0}, other_if, kNdr,         // a new id
                               {5, 0, 1, 0}, kIface, kNdr,           // that id again, otherwise
                               {5, 0, 1, 0}, other_if, kNdr}));      // and as defined
  EXPECT_EQ(Verdicts(again),
            (std::vector<std::pair<int, int>>{{0, 0}, {2, 0}, {2, 0}, {2, 1}, {0, 0}, {2, 0}, {0, 0}}));
  // A confirmation names the syntax agreed first, not the first proposed.
  EXPECT_EQ(Bytes(again.begin() + 8, again.begin() + 28), kNdr);
  EXPECT_EQ(ListLength(&assoc_), 2u);
  rpc_cn_syntax_p_t got = nullptr;
  rpc__cn_assoc_syntax_lkup_by_id(&assoc_, 0, &got, &st);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->syntax_vector, &spec_.syntax_vector);
  EXPECT_EQ(got->syntax_index, 1);
  rpc__cn_assoc_syntax_lkup_by_id(&assoc_, 5, &got, &st);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->syntax_vector, &other.syntax_vector);
  rpc__cn_assoc_syntax_free_all(&assoc_);
  RPC_MUTEX_UNLOCK(rpc_g_global_mutex);
  rpc_server_unregister_if(&other, nullptr, &st);
  RPC_MUTEX_LOCK(rpc_g_global_mutex);
}

// At the bound, further ids are refused with "local limit exceeded" while
// those defined are still confirmed; every defined id is found, in any
// order of definition, and no other.
TEST_F(CnNegotiate, IdsBeyondTheBoundAreRefusedAndEachDefinedIdIsFound) {
  const unsigned32 saved = rpc_g_cn_max_pres_contexts;
  rpc_g_cn_max_pres_contexts = 40;
  std::vector<unsigned16> ids;
  for (unsigned i = 0; i < 60; i++) ids.push_back(static_cast<unsigned16>((i * 40503u) ^ (i & 1 ? 0xffff : 0)));
  ids[1] = 0xffff;  // both ends of the range, then ids in no order
  std::vector<std::pair<int, int>> verdicts;
  for (size_t at = 0; at < ids.size(); at += 20) {
    Bytes list = {20, 0, 0, 0};
    for (size_t i = at; i < at + 20; i++)
      list = Cat({list, {static_cast<unsigned8>(ids[i]), static_cast<unsigned8>(ids[i] >> 8), 1, 0}, kIface, kNdr});
    Bytes results(4 + 24 * 20, 0);
    unsigned32 size = static_cast<unsigned32>(results.size()), st = 1;
    rpc__cn_assoc_syntax_negotiate(&assoc_, list.data(), list.data() + list.size(), &size, results.data(), &st);
    ASSERT_EQ(st, rpc_s_ok);
    for (auto v : Verdicts(results)) verdicts.push_back(v);
  }
  for (size_t i = 0; i < ids.size(); i++)
    EXPECT_EQ(verdicts[i], (i < 40 ? std::pair<int, int>{0, 0} : std::pair<int, int>{2, 3})) << i;
  EXPECT_EQ(ListLength(&assoc_), 40u);
  // Past the bound, an id defined before is still confirmed.
  Bytes list = Cat({{1, 0, 0, 0}, {static_cast<unsigned8>(ids[3]), static_cast<unsigned8>(ids[3] >> 8), 1, 0}, kIface,
                    kNdr});
  Bytes results(28, 0);
  unsigned32 size = 28, st = 1;
  rpc__cn_assoc_syntax_negotiate(&assoc_, list.data(), list.data() + list.size(), &size, results.data(), &st);
  EXPECT_EQ(Verdicts(results), (std::vector<std::pair<int, int>>{{0, 0}}));
  EXPECT_EQ(ListLength(&assoc_), 40u);
  for (size_t i = 0; i < ids.size(); i++) {
    rpc_cn_syntax_p_t got = nullptr;
    rpc__cn_assoc_syntax_lkup_by_id(&assoc_, ids[i], &got, &st);
    if (i < 40) {
      ASSERT_NE(got, nullptr) << ids[i];
      EXPECT_EQ(got->context_id, ids[i]);
      EXPECT_EQ(st, rpc_s_ok);
    } else {
      EXPECT_EQ(got, nullptr) << ids[i];
      EXPECT_EQ(st, 0x16c9a058u);
    }
  }
  rpc_g_cn_max_pres_contexts = saved;
  rpc__cn_assoc_syntax_free_all(&assoc_);
  EXPECT_EQ(assoc_.syntax_map, nullptr);
  EXPECT_EQ(assoc_.syntaxes.first, nullptr);
}

TEST_F(CnNegotiate, ANarrowAnswerOrAShortListIsRefused) {
  Bytes list = Cat({{2, 0, 0, 0}, {0, 0, 1, 0}, kIface, kNdr, {1, 0, 1, 0}, kIface, kNdr});
  Bytes results(4 + 48, 0);
  unsigned32 size = 4 + 48 - 1, st = 0;
  rpc__cn_assoc_syntax_negotiate(&assoc_, list.data(), list.data() + list.size(), &size, results.data(), &st);
  EXPECT_EQ(st, 0x1beefu);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(assoc_.syntaxes.first, nullptr);
  // The second element's last syntax byte is missing.
  size = 4 + 48;
  rpc__cn_assoc_syntax_negotiate(&assoc_, list.data(), list.data() + list.size() - 1, &size, results.data(), &st);
  EXPECT_EQ(st, rpc_s_protocol_error);
  EXPECT_EQ(size, 0u);
}

TEST_F(CnNegotiate, DebugSwitch25RefusesTheInterfaceAtLevel6AndTheSyntaxAtLevel7) {
  Bytes list = Cat({{1, 0, 0, 0}, {5, 0, 1, 0}, kIface, kNdr});
  const struct {
    unsigned8 level;
    unsigned8 result, reason;
  } cases[] = {{5, 0, 0}, {6, 2, 1}, {7, 2, 2}, {8, 0, 0}};
  for (const auto &c : cases) {
    unsigned32 st;
    rpc__dbg_set_switches(("25." + std::to_string(c.level)).c_str(), &st);
    Bytes results(28, 0);
    unsigned32 size = 28;
    rpc__cn_assoc_syntax_negotiate(&assoc_, list.data(), list.data() + list.size(), &size, results.data(), &st);
    EXPECT_EQ(st, rpc_s_ok);
    EXPECT_EQ(results[4], c.result) << int(c.level);
    EXPECT_EQ(results[6], c.reason) << int(c.level);
    rpc__dbg_clear_switches();
    rpc__cn_assoc_syntax_free_all(&assoc_);
  }
}

}  // namespace

}  // namespace
}  // namespace cnctx_test
