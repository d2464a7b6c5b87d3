// The statuses and reasons a refused bind or a rejected presentation
// context turns into.
#include <gtest/gtest.h>

#include "rpc/cn/cnctx.h"

namespace {

TEST(CnCtx, RefusalsMapToTheirReasonsAndStatuses) {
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

}  // namespace
