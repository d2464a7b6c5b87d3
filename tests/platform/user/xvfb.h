// A private Xvfb for tests of the X11 screen: each test starts its own
// server on a free display number (Xvfb picks it with -displayfd), points
// DISPLAY and the layer at it, and stops it at the end. The test is skipped,
// with a message, only when Xvfb is not installed.
#ifndef TESTS_PLATFORM_USER_XVFB_H
#define TESTS_PLATFORM_USER_XVFB_H

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "tests/platform/user/fixture.h"

namespace test_user {

// How long a test waits for something the X server or another client has
// to bring about: long, as it only runs out when the thing never happens,
// and under load (tests in parallel, the sanitizers) answers take a while.
inline constexpr std::chrono::seconds kXWait{10};

inline std::string find_xvfb() {
  for (const char *dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
    std::string p = std::string(dir) + "/Xvfb";
    if (access(p.c_str(), X_OK) == 0) return p;
  }
  return "";
}

class X11Test : public UserTest {
 protected:
  void SetUp() override {
    std::string xvfb = find_xvfb();
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed; the X11 screen is not tested";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    server_ = fork();
    ASSERT_GE(server_, 0);
    if (server_ == 0) {
      // The server goes with the test process, also when the test dies
      // without its TearDown.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      close(fds[0]);
      int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, 2);
      std::string fd = std::to_string(fds[1]);
      execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
            static_cast<char *>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not report its display";
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
    UserTest::SetUp();
    plat_setting_set("SCREEN", "x11");
    plat_clock_use_real();
    // The layer falls back to the headless screen when it cannot open the
    // display; an X11 test must not pass on that screen instead.
    ASSERT_STREQ(plat_screen_kind(), "x11") << "the layer did not open " << display_;
  }

  void TearDown() override {
    UserTest::TearDown();
    if (server_ > 0) {
      kill(server_, SIGTERM);
      int status;
      waitpid(server_, &status, 0);
    }
  }

  // Pumps messages until pred holds or kXWait passes, looking again every
  // two milliseconds (what pred waits for may come from the X server or
  // another client, not only through this thread's messages).
  template <typename Pred>
  bool pump_until(Pred pred) {
    auto end = std::chrono::steady_clock::now() + kXWait;
    while (std::chrono::steady_clock::now() < end) {
      MSG m;
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
      }
      if (pred()) return true;
      usleep(2000);
    }
    return pred();
  }

  pid_t server_ = -1;
  std::string display_;
};

}  // namespace test_user

#endif
