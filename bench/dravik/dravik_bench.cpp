// The program as its user waits for it, on a private Xvfb: from starting the
// process to its main window shown (a cold start: process, toolkit, resource
// files, windows), and from a click on About (real X input) to the logo
// drawn in the about box. The times are taken by the clock from the input to
// what the X server shows; the X server is asked every 200 microseconds.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "pontal/uidsp.h"
#include "tests/xvfbstart.h"
#include "tools/xdrive.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kPatience = 20s;
constexpr const char *kAboutTitle = "About 'Dravik'";
// The about box's client size once widened, and its logo object's place.
constexpr int kAboutClientWidth = 640, kAboutClientHeight = 224, kLogoX = 16, kLogoY = 16, kLogoSize = 96;

struct Server {
  pid_t server = -1;
  std::string name;
  Display *display = nullptr;
  std::string error;
};

Server &TheServer() {
  static Server server = [] {
    Server s;
    s.name = xvfb::start("1024x768x24", &s.server);
    if (s.name.empty()) {
      s.error = "no Xvfb";
      return s;
    }
    s.display = xdrive::Open(s.name.c_str());
    if (s.display == nullptr) s.error = "no X test extension";
    std::atexit([] { xvfb::stop(TheServer().server); });
    return s;
  }();
  return server;
}

pid_t StartProgram(const std::string &display) {
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(DRAVIK_RESOURCES) != 0) _exit(126);
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("DEV_QVRESOURCE");
    setenv("LANG", "C", 1);
    ::execl(DRAVIK_PROGRAM, "dravik", static_cast<char *>(nullptr));
    _exit(127);
  }
  return pid;
}

void EndProgram(Display *display, pid_t pid) {
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  xdrive::WaitGone(display, "dravik", kPatience);
}

// Polls until pred holds; false when kPatience passes first.
template <typename Pred>
bool Until(Pred pred) {
  auto end = Clock::now() + kPatience;
  while (!pred()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(200us);
  }
  return true;
}

void BM_ColdStartToMainWindowShown(benchmark::State &state) {
  Server &server = TheServer();
  if (server.display == nullptr) {
    state.SkipWithError(server.error.c_str());
    return;
  }
  for (auto _ : state) {
    auto start = Clock::now();
    pid_t pid = StartProgram(server.name);
    bool shown = Until([&] { return !xdrive::Windows(server.display, "dravik").empty(); });
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    EndProgram(server.display, pid);
    if (!shown) {
      state.SkipWithError("the main window did not show");
      break;
    }
  }
}
BENCHMARK(BM_ColdStartToMainWindowShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

std::vector<uint32_t> LogoPixels() {
  MSBMPImage file{};
  std::vector<uint32_t> out;
  if (UI_uidsp_Read_MSBMP_File(DRAVIK_RESOURCES "/ostrine.bmp", &file) != 0) return out;
  for (int y = 0; y < file.height; ++y)
    for (int x = 0; x < file.width; ++x) {
      const uint32_t *rgb = file.palette[file.pixels[static_cast<size_t>(y) * file.rowLength + x]];
      out.push_back(rgb[0] << 16 | rgb[1] << 8 | rgb[2]);
    }
  std::free(file.pixels);
  return out;
}

// Whether the about box is shown with its logo drawn.
bool LogoDrawn(Display *display, const std::vector<uint32_t> &logo) {
  std::vector<unsigned long> boxes = xdrive::Windows(display, kAboutTitle);
  if (boxes.empty()) return false;
  xdrive::Rect outer = xdrive::Geometry(display, boxes.back());
  const int border = (outer.width - kAboutClientWidth) / 2;
  xdrive::Rect area{outer.x + border + kLogoX, outer.y + outer.height - border - kAboutClientHeight + kLogoY,
                    kLogoSize, kLogoSize};
  return xdrive::Capture(display, area).pixels == logo;
}

void Click(Display *display, const char *window, int clientWidth, int clientHeight, int x, int y) {
  xdrive::Rect outer = xdrive::Geometry(display, xdrive::WaitWindow(display, window, kPatience));
  const int border = (outer.width - clientWidth) / 2;
  xdrive::Click(display, outer.x + border + x, outer.y + outer.height - border - clientHeight + y);
}

void BM_AboutClickToLogoDrawn(benchmark::State &state) {
  Server &server = TheServer();
  if (server.display == nullptr) {
    state.SkipWithError(server.error.c_str());
    return;
  }
  const std::vector<uint32_t> logo = LogoPixels();
  pid_t pid = StartProgram(server.name);
  if (logo.size() != static_cast<size_t>(kLogoSize * kLogoSize) ||
      xdrive::WaitWindow(server.display, "dravik", kPatience) == 0) {
    state.SkipWithError("no logo file, or the program did not start");
    EndProgram(server.display, pid);
    return;
  }
  for (auto _ : state) {
    auto start = Clock::now();
    Click(server.display, "dravik", 360, 150, 64, 120);  // About
    bool drawn = Until([&] { return LogoDrawn(server.display, logo); });
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (!drawn) {
      state.SkipWithError("the logo was not drawn");
      break;
    }
    Click(server.display, kAboutTitle, kAboutClientWidth, kAboutClientHeight, 580, 199);  // OK
    xdrive::WaitGone(server.display, kAboutTitle, kPatience);
  }
  EndProgram(server.display, pid);
}
BENCHMARK(BM_AboutClickToLogoDrawn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
