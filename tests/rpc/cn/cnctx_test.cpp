// Presentation contexts on an association and their lookups; the statuses
// and reasons a refused bind or a rejected presentation context turns into.
#include <gtest/gtest.h>

#include "cn_fixture.h"
#include "rpc/cn/cnctx.h"
#include "rpc/comlist.h"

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

}  // namespace
