// The runtime's generator: the 0 to 32767 range whatever the bounds, a
// sequence fixed by its seed, and the spread its users rely on.
#include <set>
#include <vector>

#include "rpc/rpcrandom.h"
#include "rpc_test.h"

namespace {

std::vector<unsigned32> draws(int n) {
  std::vector<unsigned32> v;
  for (int i = 0; i < n; i++) v.push_back(rpc__random_get(5, 10));
  return v;
}

TEST(Random, ValuesStayBelow32768AndFollowTheSeed) {
  rpc__random_init(42);
  std::vector<unsigned32> a = draws(1000);
  rpc__random_init(42);
  EXPECT_EQ(draws(1000), a);
  rpc__random_init(43);
  EXPECT_NE(draws(1000), a);
  std::set<unsigned32> distinct(a.begin(), a.end());
  EXPECT_GT(distinct.size(), 900u);
  for (unsigned32 v : a) EXPECT_LE(v, RPC_C_RANDOM_MAX);
  // The bounds are the caller's to apply: values outside 5..10 come back.
  EXPECT_GT(*distinct.rbegin(), 10u);
}

}  // namespace
