// The in-process program runner (see programrun.h).
#include "tests/dravik/programrun.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "dravik/aboutbox.h"
#include "dravik/mainwin.h"
#include "dravik/shell.h"
#include "platform/plat.h"
#include "pontal/uiattr.h"
#include "pontal/uiobject.h"
#include "tests/testfolder.h"
#include "tools/png.h"

namespace dravik_test {

namespace {

using Clock = std::chrono::steady_clock;

// How long a step may wait for the program: long, as it runs out only when
// the program never gets there (sanitizer builds and parallel tests are slow).
constexpr auto kStepPatience = std::chrono::seconds(20);
constexpr auto kRunPatience = std::chrono::seconds(60);
constexpr UINT kTickMs = 10;

struct Script {
  std::vector<Step> steps;
  size_t next = 0;
  Clock::time_point since;
  bool busy = false;
  int reportFd = -1;
};

Script &TheScript() {
  static Script script;
  return script;
}

std::function<void()> &AtExit() {
  static std::function<void()> check;
  return check;
}

void RunAtExit() {
  if (AtExit()) AtExit()();
}

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
  Script &s = TheScript();
  // A step's action may run a nested message loop (a modal box): its ticks
  // wait for the action to return.
  if (s.busy || s.next >= s.steps.size()) return;
  Step &step = s.steps[s.next];
  if (!step.ready()) {
    if (Clock::now() - s.since > kStepPatience) {
      Fail("never ready: " + step.what);
      _exit(98);
    }
    return;
  }
  s.busy = true;
  if (step.act) step.act();
  s.busy = false;
  ++s.next;
  s.since = Clock::now();
}

}  // namespace

bool OwnProcessList() {
  if (::unshare(CLONE_NEWPID | CLONE_NEWNS) != 0) {
    // Without the right to make namespaces, a user namespace of its own
    // gives it, the user's ids mapped onto themselves.
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWPID | CLONE_NEWNS) != 0) return false;
    auto write = [](const char *path, const std::string &text) {
      std::ofstream out(path);
      out << text;
      out.flush();
      return static_cast<bool>(out);
    };
    write("/proc/self/setgroups", "deny");
    if (!write("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1\n") ||
        !write("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1\n"))
      _exit(124);
  }
  const pid_t first = ::fork();
  if (first < 0) _exit(124);
  if (first == 0) {
    // The caller only waits for this process: it ends before it only when
    // killed, and this process then goes too.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The new /proc stays in this run's mounts.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0)
      _exit(124);
    return true;
  }
  int status = 0;
  while (::waitpid(first, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) {
    ::signal(WTERMSIG(status), SIG_DFL);
    ::raise(WTERMSIG(status));
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 124);
}

std::string ProgramFolder(const char *what, std::initializer_list<const char *> without) {
  std::string dir = TestFolder(what);
  std::string copy = "cp '" + std::string(DRAVIK_RESOURCES) + "'/* '" + dir + "'";
  EXPECT_EQ(std::system(copy.c_str()), 0);
  for (const char *file : without) ::unlink((dir + "/" + file).c_str());
  return dir;
}

void Fail(const std::string &message) {
  std::string line = message + "\n";
  if (TheScript().reportFd >= 0) {
    ssize_t written = ::write(TheScript().reportFd, line.data(), line.size());
    (void)written;
  }
}

bool Check(bool condition, const std::string &message) {
  if (!condition) Fail(message);
  return condition;
}

RunResult RunProgramInProcess(const std::string &dir, std::vector<Step> script, const RunOptions &options) {
  int fds[2];
  RunResult result;
  if (::pipe(fds) != 0) return result;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    if (!options.seeOtherProcesses) OwnProcessList();
    // The program counts the running copies by name, itself included.
    ::prctl(PR_SET_NAME, "dravik", 0, 0, 0);
    if (::chdir(dir.c_str()) != 0) _exit(126);
    unsetenv("DISPLAY");
    unsetenv("DEV_QVRESOURCE");
    // The code pages follow the locale: the tests choose it.
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    setenv("LANG", "C", 1);
    setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    for (const auto &[name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
    if (!options.stderrFile.empty() && std::freopen(options.stderrFile.c_str(), "w", stderr) == nullptr)
      _exit(125);
    plat_setting_set("SCREEN", "headless");
    for (const auto &[name, value] : options.settings) plat_setting_set(name.c_str(), value.c_str());
    Script &s = TheScript();
    s.steps = std::move(script);
    s.reportFd = fds[1];
    s.since = Clock::now();
    AtExit() = options.atExit;
    // The check at exit reads the platform's state: made before the check
    // is registered, that state is destroyed after it runs.
    plat_message_box_count();
    GetActiveWindow();
    std::atexit(RunAtExit);
    SetTimer(nullptr, 0, kTickMs, Tick);
    char name[] = "dravik";
    int status = WinMain(nullptr, nullptr, name, SW_SHOWDEFAULT);
    if (s.next < s.steps.size())
      Fail("the program returned " + std::to_string(status) + " before: " + s.steps[s.next].what);
    std::exit(status);
  }
  ::close(fds[1]);
  auto end = Clock::now() + kRunPatience;
  int status = 0;
  bool ended = false;
  pollfd p{fds[0], POLLIN, 0};
  char buffer[512];
  while (!ended) {
    if (::poll(&p, 1, 20) > 0) {
      ssize_t n = ::read(fds[0], buffer, sizeof buffer);
      if (n > 0) result.report.append(buffer, static_cast<size_t>(n));
    }
    if (::waitpid(pid, &status, WNOHANG) == pid) ended = true;
    if (!ended && Clock::now() > end) {
      result.report += "the program did not end within a minute\n";
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      ended = true;
    }
  }
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
    result.report.append(buffer, static_cast<size_t>(n));
  ::close(fds[0]);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // A run the runner killed has said so already.
  if (WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL)
    result.report += "the program ended by signal " + std::to_string(WTERMSIG(status)) + "\n";
  return result;
}

pid_t StartNamedProcess(const char *name) {
  pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_NAME, name, 0, 0, 0);
    while (true) ::pause();
  }
  if (pid < 0) return -1;
  const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
  const std::string shown = "(" + std::string(name) + ")";
  for (int i = 0; i < 500; ++i) {
    std::ifstream in(stat);
    std::string line;
    std::getline(in, line);
    if (line.find(shown) != std::string::npos) return pid;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return -1;
}

HWND NativeWindow(int32_t object) {
  uintptr_t handle = 0;
  if (object <= 0 || UI_uiapi_VaGetValues(object, UI_ATTR_NATIVE_HANDLE, &handle, 0) != 0) return nullptr;
  return reinterpret_cast<HWND>(handle);
}

bool Shown(int32_t object) {
  HWND hwnd = NativeWindow(object);
  return hwnd != nullptr && IsWindowVisible(hwnd);
}

RECT ScreenRect(int32_t object) {
  RECT r{0, 0, 0, 0};
  HWND hwnd = NativeWindow(object);
  if (hwnd != nullptr) GetWindowRect(hwnd, &r);
  return r;
}

void ClickObject(int32_t object) {
  RECT r = ScreenRect(object);
  plat_inject_click((r.left + r.right) / 2, (r.top + r.bottom) / 2, PLAT_BUTTON_LEFT);
}

int32_t ObjectOf(int32_t window, int32_t n) {
  return UI_uiapi_FindObjectByWin(window, n);
}

int32_t MainWindow() {
  return gShell.windows[0];
}
int32_t HelpWindow() {
  return gShell.windows[2];
}
int32_t AboutWindow() {
  return gAbout.aboutWindow;
}

std::string TitleOf(int32_t object) {
  char title[256] = "";
  if (HWND hwnd = NativeWindow(object)) GetWindowTextA(hwnd, title, sizeof title);
  return title;
}

bool Registered(int32_t object, uint32_t kind, EventHandlerProc handler, uintptr_t clientData) {
  CallbackStructure *node = nullptr;
  return UI_uiutl_GetCallbackStructure(object, kind, &node) == 0 && node != nullptr &&
         node->handler == handler && node->clientData == clientData;
}

Step WaitFor(const std::string &what, std::function<bool()> ready, std::function<void()> act) {
  return {what, std::move(ready), std::move(act)};
}

uint32_t Screen::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFFu;
  return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
}

Screen ReadScreen() {
  // The platform writes the screen as a 24-bit bottom-up BMP file.
  Screen screen;
  std::string path = "screen.bmp";
  if (!plat_write_screen_bmp(path.c_str())) return screen;
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ::unlink(path.c_str());
  auto le32 = [&](size_t at) {
    return static_cast<uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                 static_cast<uint32_t>(b[at + 3]) << 24);
  };
  if (b.size() < 54 || b[28] != 24) return screen;
  const int width = static_cast<int>(le32(18)), height = static_cast<int>(le32(22));
  const size_t offset = le32(10), row = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
  if (width <= 0 || height <= 0 || b.size() < offset + row * static_cast<size_t>(height)) return screen;
  screen.width = width;
  screen.height = height;
  screen.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      size_t at = offset + static_cast<size_t>(height - 1 - y) * row + static_cast<size_t>(x) * 3;
      screen.pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
          static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 1]) << 8 | b[at];
    }
  return screen;
}

void SaveScreen(const Screen &screen, const std::string &name) {
  Check(xdrive::WritePng(std::string(PONTAL_BINARY_DIR) + "/dravik-" + name + ".png", screen.width,
                         screen.height, screen.pixels),
        "screenshot " + name + " not written");
}

}  // namespace dravik_test
