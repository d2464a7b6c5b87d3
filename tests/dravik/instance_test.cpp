// Running copies: the name rule, counting over a process list laid out as
// /proc (fixtures for zombies, vanished and odd entries, other users) and
// over the real one with processes started under chosen names; the version
// record and the build date.
#include "dravik/instance.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "tests/testfolder.h"

namespace {

TEST(NameRule, MatchesTheWholeNameWithoutRegardToCase) {
  struct Case {
    const char *program, *process;
    bool matches;
  } cases[] = {
      {"dravik", "dravik", true},
      {"dravik", "DRAVIK", true},
      {"dravik", "DrAvIk", true},
      {"dravik", "dravik.sh", false},    // a launcher script is not a copy
      {"dravik", "dravikX", false},
      {"dravik", "dravi", false},
      {"dravik", "drav1k", false},
      {"dravik", "xdravik", false},
      {"dravik", "", false},
      {"longname", "longna", false},
      {"a-name-of-20-bytes-x", "A-NAME-OF-20-BY", true},  // as the system cuts it
      {"a-name-of-20-bytes-x", "a-name-of-20-by_", false},
      {"ab", "ab", true},
      {"ab", "a", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ProcessNameMatches(c.program, c.process), c.matches)
        << c.program << " / " << c.process;
}

// A process list in a folder, as /proc lays it out.
class FakeProc : public ::testing::Test {
 protected:
  void SetUp() override { root_ = TestFolder("dravik-proc"); }

  // A process folder with its stat line and, when user is given, a status
  // file naming that real user (and another effective one).
  void process(const std::string &pid, const std::string &stat, long user = kMe) const {
    std::string dir = root_ + "/" + pid;
    ::mkdir(dir.c_str(), 0755);
    std::ofstream(dir + "/stat") << stat;
    if (user >= 0)
      std::ofstream(dir + "/status") << "Name:\tx\nUmask:\t0022\nState:\tS (sleeping)\nUid:\t" << user << "\t"
                                     << user + 7 << "\t" << user << "\t" << user << "\nGid:\t0\t0\t0\t0\n";
  }
  int16_t count(const char *name, uid_t user = kMe) const {
    return CountProgramInstancesIn(root_.c_str(), name, user);
  }

  static constexpr long kMe = 1000;
  static constexpr long kOther = 1001;
  std::string root_;
};

TEST_F(FakeProc, CountsRunningProcessesOfTheUserByTheirStatName) {
  process("1", "1 (init) S 0 1 1 0 -1\n");
  process("100", "100 (dravik) S 1 100 100 0 -1\n");
  process("101", "101 (dravikX) R 1 101 101 0 -1\n");
  process("102", "102 (dravi) S 1 102 102 0 -1\n");
  process("103", "103 (dravik) Z 1 103 103 0 -1\n");    // ended, not reaped
  process("104", "104 (dravik) X 1 104 104 0 -1\n");    // dead
  process("105", "105 (dravik (x)) S 1 105 105 0 -1\n");  // ")" inside the name
  process("106", "106 (DRAVIK) D 1 106 106 0 -1\n");
  process("107", "garbage without a name\n");
  process("108", "");
  ::mkdir((root_ + "/109").c_str(), 0755);  // ended while listed: no stat file
  process("self", "110 (dravik) S 1 110 110 0 -1\n");  // not a process id
  process("111", "111 (dravik.sh) S 1 111 111 0 -1\n");
  process("112", "112 (dravik) S 1 112 112 0 -1\n", kOther);  // another user's
  process("113", "113 (dravik) S 1 113 113 0 -1\n", -1);      // ended before its status was read
  EXPECT_EQ(count("dravik"), 2);
  EXPECT_EQ(count("init"), 1);
  EXPECT_EQ(count("absent"), 0);
  EXPECT_EQ(count("dravik", kOther), 1);
  EXPECT_EQ(count("dravik", kMe + 7), 0);  // the effective user does not count
}

TEST_F(FakeProc, UnreadableListGivesMinusOne) {
  EXPECT_EQ(CountProgramInstancesIn((root_ + "/missing").c_str(), "dravik", kMe), -1);
}

// A child process running (or ended, when zombie) under a chosen name.
pid_t StartNamed(const std::string &name, bool zombie) {
  pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_NAME, name.c_str(), 0, 0, 0);
    if (zombie) _exit(0);
    while (true) ::pause();
  }
  return pid;
}

// Waits (bounded) until the process shows the name, or has become a zombie.
void AwaitState(pid_t pid, const std::string &name, char state) {
  std::string path = "/proc/" + std::to_string(pid) + "/stat";
  for (int i = 0; i < 500; ++i) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    size_t close = line.rfind(')');
    if (close != std::string::npos && close + 2 < line.size() &&
        line.substr(line.find('(') + 1, close - line.find('(') - 1) == name &&
        (state == 0 || line[close + 2] == state))
      return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  FAIL() << "process " << pid << " never showed " << name;
}

// The real process list, under a name made of this test's process id that
// no other process carries, so whatever else runs does not count.
TEST(RunningCopies, CountsTheUsersProcessesStartedUnderTheName) {
  const std::string name = "cpy" + std::to_string(::getpid());
  std::string upper = name;
  upper[0] = 'C';
  EXPECT_EQ(CountProgramInstances(name.c_str()), 0);
  pid_t longer = StartNamed(name + "X", false);
  pid_t shorter = StartNamed(name.substr(0, name.size() - 1), false);
  pid_t ended = StartNamed(name, true);
  pid_t other = StartNamed(upper, false);
  AwaitState(longer, name + "X", 0);
  AwaitState(shorter, name.substr(0, name.size() - 1), 0);
  AwaitState(ended, name, 'Z');
  AwaitState(other, upper, 0);
  EXPECT_EQ(CountProgramInstances(name.c_str()), 1);
  pid_t exact = StartNamed(name, false);
  AwaitState(exact, name, 0);
  EXPECT_EQ(CountProgramInstances(name.c_str()), 2);
  for (pid_t pid : {longer, shorter, other, exact}) ::kill(pid, SIGKILL);
  for (pid_t pid : {longer, shorter, ended, other, exact}) ::waitpid(pid, nullptr, 0);
  EXPECT_EQ(CountProgramInstances(name.c_str()), 0);
}

TEST(VersionRecord, HoldsFiveTwoOneUntilStored) {
  VersionRecord record = {0, 0, 0};
  AccessVersionRecord(0, &record);
  EXPECT_EQ(record.version, 5);
  EXPECT_EQ(record.release, 2);
  EXPECT_EQ(record.modification, 1);
  VersionRecord stored = {6, 0, 3};
  AccessVersionRecord(1, &stored);
  record = {0, 0, 0};
  AccessVersionRecord(2, &record);  // any mode but 1 reads
  EXPECT_EQ(record.version, 6);
  EXPECT_EQ(record.modification, 3);
}

TEST(BuildDate, ReadsMonthNameDayAndYear) {
  BuildDate date = {0, 0, 0};
  GetBuildDate(&date);
  EXPECT_EQ(date.year, 2016);
  EXPECT_EQ(date.month, 5);
  EXPECT_EQ(date.day, 12);
  struct Case {
    const char *text;
    BuildDate expected;
  } cases[] = {
      {"Jan 1 1999", {1999, 1, 1}},
      {"Dec 31 2020", {2020, 12, 31}},
      {"dec 31 2020", {2020, -7, 31}},   // month names are exact: the month stays
      {"Foo 2 2001", {2001, -7, 2}},
      {"MayDay 2 2001", {2001, -7, 2}},
  };
  for (const Case &c : cases) {
    BuildDate parsed = {-7, -7, -7};
    ParseBuildDate(c.text, &parsed);
    EXPECT_EQ(parsed.year, c.expected.year) << c.text;
    EXPECT_EQ(parsed.month, c.expected.month) << c.text;
    EXPECT_EQ(parsed.day, c.expected.day) << c.text;
  }
}

}  // namespace
