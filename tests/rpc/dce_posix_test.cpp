// The portability routines the system lacks.
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "rpc/dce_posix.h"
#include "rpc_test.h"

namespace {

TEST(Posix, PutenvConcatJoinsPrefixAndValue) {
  EXPECT_EQ(putenv_concat("RPC_TEST_VAR=", "abc"), 0);
  ASSERT_NE(getenv("RPC_TEST_VAR"), nullptr);
  EXPECT_STREQ(getenv("RPC_TEST_VAR"), "abc");
  EXPECT_EQ(unsetenv("RPC_TEST_NEVER_SET"), 0);  // not set: still fine
}

TEST(Posix, NameRecordIsTwoBytesAndEightCharacters) {
  const unsigned char short_name[10] = {1, 2, 'a', 'b', 0, 0, 0, 0, 0, 0};
  unsigned char *record = make_name_record("ab", 1, 2);
  EXPECT_EQ(memcmp(record, short_name, 10), 0);
  const unsigned char long_name[10] = {9, 8, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
  EXPECT_EQ(make_name_record("abcdefghij", 9, 8), record);  // one static record
  EXPECT_EQ(memcmp(record, long_name, 10), 0);
}

TEST(Posix, PrivilegeMeansEffectiveUserZero) {
  bool root = geteuid() == 0;
  EXPECT_EQ(token_in_administrators(), root ? 1 : 0);
  EXPECT_EQ(check_admin_privilege(), root ? 0 : -1);
}

}  // namespace
