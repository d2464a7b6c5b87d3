// Windows Sockets start-up: version 1.1 and later accepted and reported as
// 1.1, earlier ones refused, and clean-ups matched to start-ups.
#include <gtest/gtest.h>

#include "platform/winsock.h"

namespace {

TEST(WSAStartup, AcceptsVersionOnePointOneAndLaterAndReportsOnePointOne) {
  struct Case {
    WORD asked;
    int result;
  } cases[] = {{0x0101, 0}, {0x0202, 0}, {0x0002, 0}, {0x0001, WSAVERNOTSUPPORTED}, {0x0000, WSAVERNOTSUPPORTED}};
  for (const Case &c : cases) {
    WSADATA data;
    data.wVersion = 0xdead;
    EXPECT_EQ(WSAStartup(c.asked, &data), c.result) << std::hex << c.asked;
    if (c.result == 0) {
      EXPECT_EQ(data.wVersion, 0x0101);
      EXPECT_EQ(data.wHighVersion, 0x0101);
      EXPECT_EQ(WSACleanup(), 0);
    } else {
      EXPECT_EQ(data.wVersion, 0xdead);  // a refusal fills nothing
    }
  }
  EXPECT_EQ(WSAStartup(0x0101, nullptr), WSAEFAULT);
}

TEST(WSAStartup, CleanupFailsWithoutAnOutstandingStartup) {
  WSADATA data;
  EXPECT_EQ(WSACleanup(), -1);
  ASSERT_EQ(WSAStartup(0x0101, &data), 0);
  ASSERT_EQ(WSAStartup(0x0101, &data), 0);
  EXPECT_EQ(WSACleanup(), 0);
  EXPECT_EQ(WSACleanup(), 0);
  EXPECT_EQ(WSACleanup(), -1);
}

}  // namespace
