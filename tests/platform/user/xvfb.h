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
#include "tests/xvfbstart.h"

namespace test_user {

// How long a test waits for something the X server or another client has
// to bring about: long, as it only runs out when the thing never happens,
// and under load (tests in parallel, the sanitizers) answers take a while.
inline constexpr std::chrono::seconds kXWait{10};

inline std::string find_xvfb() {
  return xvfb::find();
}

// The X11 screen of a fixture that sets the layer up its own way: Open
// starts a private server with one screen ("640x480x24"), points DISPLAY
// and the layer at it and takes the real clock; the calling test is skipped
// when Xvfb is not installed and fails when the server or the screen does
// not come up. Close stops the server.
struct PrivateScreen {
  void Open(const char *screen) {
    if (find_xvfb().empty()) GTEST_SKIP() << "Xvfb is not installed; the X11 screen is not tested";
    display = xvfb::start(screen, &server);
    ASSERT_FALSE(display.empty()) << "Xvfb did not report its display";
    setenv("DISPLAY", display.c_str(), 1);
    plat_setting_set("SCREEN", "x11");
    plat_clock_use_real();
    ASSERT_STREQ(plat_screen_kind(), "x11");
  }
  void Close() { xvfb::stop(server); }

  pid_t server = -1;
  std::string display;
};

class X11Test : public UserTest {
 protected:
  void SetUp() override {
    if (find_xvfb().empty()) GTEST_SKIP() << "Xvfb is not installed; the X11 screen is not tested";
    display_ = xvfb::start("640x480x24", &server_);
    ASSERT_FALSE(display_.empty()) << "Xvfb did not report its display";
    setenv("DISPLAY", display_.c_str(), 1);
    UserTest::SetUp();
    plat_setting_set("SCREEN", "x11");
    plat_clock_use_real();
    // An X11 test must not pass on another screen.
    ASSERT_STREQ(plat_screen_kind(), "x11") << "the layer did not open " << display_;
  }

  void TearDown() override {
    UserTest::TearDown();
    xvfb::stop(server_);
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
