// The process id and the computer's name derived from the host name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <string>

#include "platform/windows.h"

TEST(Process, IdIsTheSystemsProcessId) {
  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
}

TEST(Process, ComputerNameIsTheHostsFirstLabelInCapitalsAtMost15) {
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  std::string expected(host, strcspn(host, "."));
  expected = expected.substr(0, MAX_COMPUTERNAME_LENGTH);
  for (char &c : expected) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));

  char name[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD size = sizeof name;
  ASSERT_TRUE(GetComputerNameA(name, &size));
  EXPECT_EQ(std::string(name), expected);
  EXPECT_EQ(size, expected.size());

  // Too small a buffer: the size needed, with the terminator, and nothing copied.
  char small[2] = {'x', 'y'};
  size = 1;
  SetLastError(0);
  if (!expected.empty()) {
    EXPECT_FALSE(GetComputerNameA(small, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
    EXPECT_EQ(size, expected.size() + 1);
    EXPECT_EQ(small[0], 'x');
  }
}
