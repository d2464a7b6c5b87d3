// The program itself, run as a process: a second copy ends at once with
// status 0, a missing resource file or logo resource file ends it with
// status 255, with all its files it waits for its user; and the language
// chosen from the OEM code page.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "dravik/shell.h"
#include "tests/dravik/programrun.h"
#include "tests/testfolder.h"

namespace {

// Starts the program in folder dir without a display; it sees only its own
// processes unless seeOthers is set.
pid_t StartProgram(const std::string &dir, bool seeOthers = false) {
  pid_t pid = ::fork();
  if (pid == 0) {
    if (!seeOthers) dravik_test::OwnProcessList();
    if (::chdir(dir.c_str()) != 0) _exit(126);
    unsetenv("DISPLAY");
    unsetenv("DEV_QVRESOURCE");
    setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    ::execl(DRAVIK_PROGRAM, "dravik", static_cast<char *>(nullptr));
    _exit(127);
  }
  return pid;
}

// Runs the program in folder dir without a display; its exit status, or -1
// when it did not end within a minute (it is then killed).
int RunProgram(const std::string &dir, bool seeOthers = false) {
  pid_t pid = StartProgram(dir, seeOthers);
  int status = 0;
  for (int i = 0; i < 6000; ++i) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return -1;
}

TEST(Program, EndsWithStatus255WithoutItsResourceFile) {
  EXPECT_EQ(RunProgram(TestFolder("dravik-empty")), 255);
}

TEST(Program, EndsWithStatus255WithoutTheAboutBoxsResourceFile) {
  std::string dir = TestFolder("dravik-noqvlogo");
  std::string copy = std::string("cp '") + DRAVIK_RESOURCES + "/dravik.res' '" + DRAVIK_RESOURCES +
                     "/dravik.txt' '" + dir + "'";
  ASSERT_EQ(std::system(copy.c_str()), 0);
  EXPECT_EQ(RunProgram(dir), 255);
}

TEST(Program, WithAllItsResourcesWaitsInItsEventLoop) {
  // The program shows its main window and waits for the user: this shows
  // that the two tests above fail for the file they take away and nothing
  // else.
  std::string dir = TestFolder("dravik-all");
  ASSERT_EQ(std::system(("cp '" + std::string(DRAVIK_RESOURCES) + "'/* '" + dir + "'").c_str()), 0);
  pid_t pid = StartProgram(dir);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the program ended with " << status;
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
}

TEST(Program, SecondCopyEndsAtOnceWithStatus0) {
  pid_t first = dravik_test::StartNamedProcess("dravik");
  ASSERT_GT(first, 0);
  // Alone in this folder the program would end with 255 for want of its
  // resource file; as a second copy it does not get that far.
  EXPECT_EQ(RunProgram(TestFolder("dravik-empty"), true), 0);
  ::kill(first, SIGKILL);
  ::waitpid(first, nullptr, 0);
}

TEST(Language, JapaneseOnlyForOemCodePage932) {
  struct Case {
    uint32_t codePage;
    const char *language;
    int32_t column;
  } cases[] = {{932, "japanese", 1},
               {437, "american", 0},
               {850, "american", 0},
               {1252, "american", 0},
               {936, "american", 0}};
  for (const Case &c : cases) {
    int32_t column = -1;
    EXPECT_STREQ(ChooseLanguage(c.codePage, &column), c.language) << c.codePage;
    EXPECT_EQ(column, c.column) << c.codePage;
  }
  EXPECT_STREQ(ChooseLanguage(932, nullptr), "japanese");
}

}  // namespace
