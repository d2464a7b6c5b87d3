// ShellExecuteA: xdg-open found along PATH gets the target as its one
// argument, untouched by any shell; the call does not wait and leaves no
// child to reap; without xdg-open the user is told on standard error.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/shellapi.h"
#include "tests/testfolder.h"

namespace {

class ShellExecute : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = TestFolder("shellexec");
    ASSERT_EQ(::mkdir((dir_ + "/bin").c_str(), 0755), 0);
    record_ = dir_ + "/opened";
  }

  // A stand-in xdg-open that records its arguments and working directory.
  void install_fake(int sleep_seconds = 0) const {
    std::string script = dir_ + "/bin/xdg-open";
    std::ofstream(script) << "#!/bin/sh\n"
                          << "sleep " << sleep_seconds << "\n"
                          << "{ echo \"$#\"; printf '%s\\n' \"$1\"; pwd; } > '" << record_
                          << ".part'\n"
                          << "mv '" << record_ << ".part' '" << record_ << "'\n";
    ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
  }

  // The recorded lines, once the fake has written them (bounded wait).
  std::string wait_for_record() const {
    for (int i = 0; i < 500; ++i) {
      std::ifstream in(record_);
      if (in) {
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "(xdg-open never ran)";
  }

  static bool no_child_left() {
    int status = 0;
    return ::waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD;
  }

  std::string dir_, record_;
};

intptr_t code(HINSTANCE result) { return reinterpret_cast<intptr_t>(result); }

TEST_F(ShellExecute, OpenPassesTheTargetAsOneArgumentToXdgOpen) {
  install_fake();
  setenv("PATH", (dir_ + "/bin:/usr/bin:/bin").c_str(), 1);
  const char *target = "https://www.example.com/a b;$(touch pwned)'\"";
  EXPECT_GT(code(ShellExecuteA(nullptr, "open", target, "", "", 1)), 32);
  EXPECT_TRUE(no_child_left());
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(wait_for_record(), std::string("1\n") + target + "\n" + cwd + "\n");
  struct stat st;
  EXPECT_NE(::stat("pwned", &st), 0);
}

TEST_F(ShellExecute, DoesNotWaitForTheProgramAndRunsItInTheDirectory) {
  install_fake(1);
  setenv("PATH", (dir_ + "/bin:/usr/bin:/bin").c_str(), 1);
  auto start = std::chrono::steady_clock::now();
  EXPECT_GT(code(ShellExecuteA(nullptr, nullptr, "-dash", nullptr, dir_.c_str(), 1)), 32);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(800));
  EXPECT_TRUE(no_child_left());
  EXPECT_EQ(wait_for_record(), "1\n./-dash\n" + dir_ + "\n");
}

TEST_F(ShellExecute, XdgOpenFoundThroughARelativePathRunsInAnotherDirectory) {
  install_fake();
  std::string elsewhere = dir_ + "/elsewhere";
  ASSERT_EQ(::mkdir(elsewhere.c_str(), 0755), 0);
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir(dir_.c_str()), 0);
  setenv("PATH", "bin:/usr/bin:/bin", 1);
  intptr_t rc = code(ShellExecuteA(nullptr, "open", "x.txt", "", elsewhere.c_str(), 1));
  ASSERT_EQ(::chdir(cwd), 0);
  EXPECT_GT(rc, 32);
  EXPECT_EQ(wait_for_record(), "1\nx.txt\n" + elsewhere + "\n");
}

TEST_F(ShellExecute, WithoutXdgOpenTellsTheUserAndReportsNoAssociation) {
  setenv("PATH", (dir_ + "/bin").c_str(), 1);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(code(ShellExecuteA(nullptr, "open", "https://www.example.com/x", "", "", 1)),
            SE_ERR_NOASSOC);
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("https://www.example.com/x"), std::string::npos) << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << said;  // one line
}

TEST_F(ShellExecute, RefusesOtherOperationsAndAMissingFile) {
  install_fake();
  setenv("PATH", (dir_ + "/bin:/usr/bin:/bin").c_str(), 1);
  EXPECT_EQ(code(ShellExecuteA(nullptr, "print", "x.txt", "", "", 1)), SE_ERR_NOASSOC);
  EXPECT_EQ(code(ShellExecuteA(nullptr, "open", "", "", "", 1)), SE_ERR_FNF);
  EXPECT_EQ(code(ShellExecuteA(nullptr, "open", nullptr, "", "", 1)), SE_ERR_FNF);
  EXPECT_GT(code(ShellExecuteA(nullptr, "OPEN", "x.txt", "", "", 1)), 32);
  EXPECT_EQ(wait_for_record().substr(0, 8), "1\nx.txt\n");
}

}  // namespace
