// An empty folder of the running test under the build's test folder
// (PONTAL_TEST_TMP, else /tmp), named after the test and its process, so
// tests running side by side never share one.
#ifndef TESTS_TESTFOLDER_H
#define TESTS_TESTFOLDER_H

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

inline std::string TestFolder(const char *what) {
  const char *tmp = std::getenv("PONTAL_TEST_TMP");
  std::string base = tmp != nullptr ? tmp : "/tmp";
  ::mkdir(base.c_str(), 0700);
  const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string dir = base + "/" + what + "-" + info->test_suite_name() + "-" + info->name() + "-" +
                    std::to_string(::getpid());
  std::string cmd = "rm -rf '" + dir + "' && mkdir -p '" + dir + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  return dir;
}

#endif
