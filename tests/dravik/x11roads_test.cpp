// The program as a user meets it: the built program on a private Xvfb,
// driven by real X input through the X test extension and photographed
// from the X server. About, Help, the link, both Close buttons, Exit and the
// close box; a second copy; the ends of start-up without its files; the box
// without its logo and under code page 932; no display, a display going
// away, a held key, mnemonics, the help text read by keyboard and resized,
// the windows' properties; and the whole under a window manager (openbox).
// Screenshots stay in the build folder as dravik-x11-*.png and
// dravik-wm-*.png.
#ifdef DRAVIK_XDRIVE

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "pontal/uidsp.h"
#include "tests/dravik/programrun.h"
#include "tests/testfolder.h"
#include "tests/xvfbstart.h"
#include "tools/png.h"
#include "tools/xdrive.h"

// Xlib's macros would break the test framework's headers: it comes after them.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

// The test program compiles its files in batches, one unit each: this
// file's names stay in a namespace of its own.
namespace x11roads_test {
namespace {

namespace {

using namespace std::chrono_literals;

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
// How long a step may take before it counts as failed: every wait polls
// for its condition, so this only bounds a failing run, and it is generous
// because a loaded machine can be slow to start, map or repaint.
constexpr auto kPatience = 60s;

// Client sizes and object places (client coordinates) as the resource
// files describe them; the about box is shown 70 wider.
constexpr int kWidening = 70;
struct Client {
  int width, height;
};
constexpr Client kMain{360, 150};
constexpr Client kHelp{560, 420};
constexpr Client kAbout{570 + kWidening, 224};
struct Point {
  int x, y;
};
constexpr Point kAboutButton{64, 120};
constexpr Point kHelpButton{180, 120};
constexpr Point kExitButton{296, 120};
constexpr Point kHelpClose{504, 396};
constexpr Point kAboutOk{536 + 44, 186 + 13};
constexpr Point kLink{128 + 248, 142 + 9};
constexpr Point kLogo{16, 16};
constexpr int kLogoSize = 96;
// The help window's Index button, hidden while the text is shown, and its
// text's place.
constexpr xdrive::Rect kHelpIndex{344, 382, 96, 28};
constexpr xdrive::Rect kHelpText{8, 8, 544, 360};

constexpr const char *kAboutTitle = "About 'Dravik'";
constexpr const char *kLinkTarget = "https://www.example.com/velkor/";

std::string ReadFile(const std::string &path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The child of the root that holds window: its manager's frame, or the
// window itself when it has none.
unsigned long TopLevelOf(Display *display, unsigned long window) {
  for (;;) {
    ::Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return window;
    if (children != nullptr) XFree(children);
    if (parent == root || parent == 0) return window;
    window = parent;
  }
}

class X11Program : public ::testing::Test {
 protected:
  void SetUp() override {
    if (xvfb::find().empty()) GTEST_SKIP() << "Xvfb is not installed; the program is not run on X";
    displayName_ = xvfb::start("1024x768x24", &server_);
    ASSERT_FALSE(displayName_.empty()) << "Xvfb did not report its display";
    display_ = xdrive::Open(displayName_.c_str());
    ASSERT_NE(display_, nullptr) << "no X test extension on " << displayName_;
  }

  void TearDown() override {
    for (pid_t pid : programs_) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    xdrive::Close(display_);
    xvfb::stop(server_);
  }

  // A copy of the program's resource files but those named in without.
  std::string Folder(const char *what, std::initializer_list<const char *> without = {}) {
    std::string dir = TestFolder(what);
    EXPECT_EQ(std::system(("cp '" + std::string(DRAVIK_RESOURCES) + "'/* '" + dir + "'").c_str()), 0);
    for (const char *file : without) ::unlink((dir + "/" + file).c_str());
    return dir;
  }

  // Starts the program in dir on the test's X server; its standard error
  // goes to dir/stderr. The program ends at once when it finds another
  // running copy of itself: it runs with a process list of its own, so
  // that another test's copy running meanwhile is not counted, unless
  // seeOthers is set (a second copy's test).
  pid_t Start(const std::string &dir, std::vector<std::pair<std::string, std::string>> env = {},
              bool seeOthers = false) {
    pid_t pid = ::fork();
    if (pid == 0) {
      if (!seeOthers) dravik_test::OwnProcessList();
      if (::chdir(dir.c_str()) != 0) _exit(126);
      if (std::freopen((dir + "/stderr").c_str(), "w", stderr) == nullptr) _exit(125);
      setenv("DISPLAY", displayName_.c_str(), 1);
      setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
      unsetenv("DEV_QVRESOURCE");
      unsetenv("LC_ALL");
      unsetenv("LC_CTYPE");
      setenv("LANG", "C", 1);
      for (const auto &[name, value] : env) setenv(name.c_str(), value.c_str(), 1);
      ::execl(DRAVIK_PROGRAM, "dravik", static_cast<char *>(nullptr));
      _exit(127);
    }
    programs_.push_back(pid);
    return pid;
  }

  // The exit status of pid once it ends; -1 when it does not end in time
  // or ends by a signal. While waiting, answers every "Status" box with
  // Return when answer is set.
  int WaitExit(pid_t pid, bool answer = false) {
    auto end = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        std::erase(programs_, pid);
        if (WIFSIGNALED(status)) ADD_FAILURE() << "the program died of signal " << WTERMSIG(status);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      if (answer && !xdrive::Windows(display_, "Status").empty()) {
        ++statusBoxes_;
        Photograph(xdrive::Geometry(display_, xdrive::Windows(display_, "Status").back()), "x11-status");
        xdrive::Key(display_, XK_Return);
        xdrive::WaitGone(display_, "Status", 5s);
      }
      std::this_thread::sleep_for(20ms);
    }
    return -1;
  }

  // The window named name once it shows; when none does, the failure says
  // what became of the programs started.
  unsigned long Window(const char *name) {
    const unsigned long window = xdrive::WaitWindow(display_, name, kPatience);
    if (window == 0) ADD_FAILURE() << "no window \"" << name << "\" shows; " << ProgramsState();
    return window;
  }

  std::string ProgramsState() {
    std::string state;
    for (pid_t pid : std::vector<pid_t>(programs_)) {
      int status = 0;
      state += "program " + std::to_string(pid);
      if (::waitpid(pid, &status, WNOHANG) != pid) {
        state += " runs; ";
        continue;
      }
      std::erase(programs_, pid);
      state += WIFEXITED(status) ? " ended with " + std::to_string(WEXITSTATUS(status)) + "; "
                                 : " died of signal " + std::to_string(WTERMSIG(status)) + "; ";
    }
    return state;
  }

  // The client area's place on the screen: the frame's left, right and
  // bottom edges are equally wide, the caption sits on the top edge.
  static xdrive::Rect ClientArea(const xdrive::Rect &outer, Client client) {
    const int border = (outer.width - client.width) / 2;
    return {outer.x + border, outer.y + outer.height - border - client.height, client.width, client.height};
  }

  void ClickIn(unsigned long window, Client client, Point at) {
    xdrive::Rect area = ClientArea(xdrive::Geometry(display_, window), client);
    WaitUncovered(window, area.x + at.x, area.y + at.y);
    xdrive::Click(display_, area.x + at.x, area.y + at.y);
  }

  // Waits (as far as patience goes) until the topmost shown window at x, y
  // is window's own frame. A box just closed leaves its manager's frame
  // over the place until the manager has let it go, and a click there
  // would go to the manager.
  void WaitUncovered(unsigned long window, int x, int y) {
    const unsigned long frame = TopLevelOf(display_, window);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    auto end = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
      ::Window top = 0;
      children = nullptr;
      if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) != 0) {
        for (unsigned i = count; i-- > 0 && top == 0;) {
          XWindowAttributes a;
          if (XGetWindowAttributes(display_, children[i], &a) != 0 && a.map_state == IsViewable && x >= a.x &&
              y >= a.y && x < a.x + a.width + 2 * a.border_width && y < a.y + a.height + 2 * a.border_width)
            top = children[i];
        }
        if (children != nullptr) XFree(children);
      }
      if (top == frame || std::chrono::steady_clock::now() >= end) return;
      std::this_thread::sleep_for(20ms);
    }
  }

  xdrive::Image Photograph(const xdrive::Rect &rect, const std::string &name) {
    xdrive::Image image = xdrive::CaptureSettled(display_, rect, 3s);
    EXPECT_TRUE(xdrive::WritePng(std::string(PONTAL_BINARY_DIR) + "/dravik-" + name + ".png", image.width,
                                 image.height, image.pixels));
    return image;
  }

  // What rect shows once shows(image) holds, looked at again until patience
  // runs out (the last look then). A window just mapped stays unpainted
  // (black) a while on a busy machine, long enough for two looks to agree:
  // a picture that others are compared with is taken once it shows what the
  // window paints.
  xdrive::Image PhotographWhen(const xdrive::Rect &rect, const std::string &name,
                               const std::function<bool(const xdrive::Image &)> &shows,
                               std::chrono::milliseconds patience = kPatience) {
    const auto end = std::chrono::steady_clock::now() + patience;
    xdrive::Image image = Photograph(rect, name);
    while (!shows(image) && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(50ms);
      image = Photograph(rect, name);
    }
    return image;
  }

  // Whether a picture of the help window's client area shows its text
  // painted: the text's white ground covers most of its place.
  static bool HelpTextPainted(const xdrive::Image &client) {
    int white = 0;
    for (int y = 0; y < kHelpText.height; ++y)
      for (int x = 0; x < kHelpText.width; ++x) white += client.at(kHelpText.x + x, kHelpText.y + y) == 0xFFFFFFu;
    return white > kHelpText.width * kHelpText.height / 2;
  }

  // The pixels of the logo file in its own colours, rows top-down.
  static std::vector<uint32_t> LogoFile() {
    MSBMPImage file{};
    std::vector<uint32_t> out;
    if (UI_uidsp_Read_MSBMP_File((std::string(DRAVIK_RESOURCES) + "/ostrine.bmp").c_str(), &file) != 0) return out;
    for (int y = 0; y < file.height; ++y)
      for (int x = 0; x < file.width; ++x) {
        const uint32_t *rgb = file.palette[file.pixels[static_cast<size_t>(y) * file.rowLength + x]];
        out.push_back(rgb[0] << 16 | rgb[1] << 8 | rgb[2]);
      }
    std::free(file.pixels);
    return out;
  }

  // What the logo object shows, its top left corner at x, y of image: the
  // pixels that differ from logo (the logo file's), and its colours.
  struct LogoSeen {
    int differ = 0, colours = 0;
  };
  static LogoSeen SeeLogo(const xdrive::Image &image, int x, int y, const std::vector<uint32_t> &logo) {
    LogoSeen out;
    std::vector<uint32_t> seen;
    const bool whole = logo.size() == static_cast<size_t>(kLogoSize * kLogoSize);
    for (int dy = 0; dy < kLogoSize; ++dy)
      for (int dx = 0; dx < kLogoSize; ++dx) {
        const uint32_t p = image.at(x + dx, y + dy);
        if (whole && p != logo[static_cast<size_t>(dy * kLogoSize + dx)]) ++out.differ;
        if (std::find(seen.begin(), seen.end(), p) == seen.end()) {
          seen.push_back(p);
          ++out.colours;
        }
      }
    return out;
  }

  // Checks the open about box: centred for its designed width and then 70
  // wider to the right, its logo object showing the logo file pixel for
  // pixel (or, without it, one colour). Its place on the screen.
  xdrive::Rect CheckAboutBox(unsigned long box, const std::string &shot, bool withLogo = true) {
    xdrive::Rect outer = xdrive::Geometry(display_, box);
    const int designed = outer.width - kWidening;
    EXPECT_EQ(outer.x, (kScreenWidth - designed) / 2);
    EXPECT_EQ(outer.y, (kScreenHeight - outer.height) / 2);
    xdrive::Rect client = ClientArea(outer, kAbout);
    const int lx = client.x - outer.x + kLogo.x, ly = client.y - outer.y + kLogo.y;
    std::vector<uint32_t> logo = LogoFile();
    EXPECT_EQ(logo.size(), static_cast<size_t>(kLogoSize * kLogoSize));
    // A logo that does not match yet is looked at again until the program
    // has had time to paint it.
    LogoSeen seen;
    PhotographWhen(outer, shot, [&](const xdrive::Image &image) {
      seen = SeeLogo(image, lx, ly, logo);
      return withLogo ? seen.differ == 0 : seen.colours == 1;
    }, 10s);
    if (withLogo) {
      EXPECT_EQ(seen.differ, 0) << "logo pixels that differ from the file";
    } else {
      EXPECT_EQ(seen.colours, 1) << "colours in the logo object without a logo";
    }
    return outer;
  }

  // Holds modifier and key down until a window named name is shown; its id.
  unsigned long HoldKeysUntil(unsigned long modifier, unsigned long key, const char *name) {
    xdrive::PressKey(display_, modifier, true);
    xdrive::PressKey(display_, key, true);
    unsigned long window = Window(name);
    xdrive::PressKey(display_, key, false);
    xdrive::PressKey(display_, modifier, false);
    return window;
  }

  // Clicks Exit and expects the program to end with 0.
  void Exit(pid_t pid) {
    ClickIn(Window("dravik"), kMain, kExitButton);
    EXPECT_EQ(WaitExit(pid), 0);
  }

  pid_t server_ = -1;
  std::string displayName_;
  Display *display_ = nullptr;
  std::vector<pid_t> programs_;
  int statusBoxes_ = 0;
};

TEST_F(X11Program, AboutHelpAndExitThroughRealInput) {
  std::string dir = Folder("x11-roads");
  pid_t pid = Start(dir);
  unsigned long mainWindow = Window("dravik");
  ASSERT_NE(mainWindow, 0u);
  xdrive::Image shot = Photograph(xdrive::Geometry(display_, mainWindow), "x11-main");
  EXPECT_EQ(shot.width, kMain.width + 10);

  ClickIn(mainWindow, kMain, kAboutButton);
  unsigned long box = Window(kAboutTitle);
  ASSERT_NE(box, 0u);
  xdrive::Rect first = CheckAboutBox(box, "x11-about");
  ClickIn(box, kAbout, kAboutOk);
  EXPECT_TRUE(xdrive::WaitGone(display_, kAboutTitle, kPatience));
  // Opened again, the box is built anew from its description: the same.
  ClickIn(mainWindow, kMain, kAboutButton);
  box = Window(kAboutTitle);
  ASSERT_NE(box, 0u);
  xdrive::Rect again = CheckAboutBox(box, "x11-about-again");
  EXPECT_EQ(again.x, first.x);
  EXPECT_EQ(again.width, first.width);
  EXPECT_EQ(again.height, first.height);
  ClickIn(box, kAbout, kAboutOk);
  EXPECT_TRUE(xdrive::WaitGone(display_, kAboutTitle, kPatience));

  ClickIn(mainWindow, kMain, kHelpButton);
  unsigned long help = Window("dravik Help");
  ASSERT_NE(help, 0u);
  xdrive::Rect outer = xdrive::Geometry(display_, help);
  xdrive::Image image = Photograph(outer, "x11-help");
  xdrive::Rect client = ClientArea(outer, kHelp);
  // Where the Index button would be, the window's face only.
  const uint32_t face = image.at(client.x - outer.x + kHelpIndex.x, client.y - outer.y + kHelpIndex.y);
  int other = 0;
  for (int y = 0; y < kHelpIndex.height; ++y)
    for (int x = 0; x < kHelpIndex.width; ++x)
      if (image.at(client.x - outer.x + kHelpIndex.x + x, client.y - outer.y + kHelpIndex.y + y) != face) ++other;
  EXPECT_EQ(other, 0) << "the hidden Index button shows";
  ClickIn(help, kHelp, kHelpClose);
  EXPECT_TRUE(xdrive::WaitGone(display_, "dravik Help", kPatience));
  Exit(pid);
}

TEST_F(X11Program, TheCloseBoxEndsTheProgramWithStatus0) {
  pid_t pid = Start(Folder("x11-closebox"));
  unsigned long mainWindow = Window("dravik");
  ASSERT_NE(mainWindow, 0u);
  // The close box sits 13 pixels in from the right edge, 11 down from the
  // top, on the caption the platform draws.
  xdrive::Rect outer = xdrive::Geometry(display_, mainWindow);
  xdrive::Click(display_, outer.x + outer.width - 13, outer.y + 11);
  EXPECT_EQ(WaitExit(pid), 0);
}

TEST_F(X11Program, APressOnTheLinkRunsXdgOpenWithTheTarget) {
  std::string dir = Folder("x11-link");
  ASSERT_EQ(::mkdir((dir + "/bin").c_str(), 0700), 0);
  std::ofstream(dir + "/bin/xdg-open") << "#!/bin/sh\necho \"$# $1\" > '" << dir << "/opened.tmp'\nmv '" << dir
                                       << "/opened.tmp' '" << dir << "/opened'\n";
  ASSERT_EQ(::chmod((dir + "/bin/xdg-open").c_str(), 0700), 0);
  pid_t pid = Start(dir, {{"PATH", dir + "/bin:/usr/bin:/bin"}});
  ClickIn(Window("dravik"), kMain, kAboutButton);
  unsigned long box = Window(kAboutTitle);
  ASSERT_NE(box, 0u);
  ClickIn(box, kAbout, kLink);
  auto end = std::chrono::steady_clock::now() + kPatience;
  while (::access((dir + "/opened").c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(20ms);
  EXPECT_EQ(ReadFile(dir + "/opened"), std::string("1 ") + kLinkTarget + "\n");
  ClickIn(box, kAbout, kAboutOk);
  Exit(pid);
}

TEST_F(X11Program, WithoutXdgOpenTheLinkOnlyReportsTheTarget) {
  std::string dir = Folder("x11-nolink");
  ASSERT_EQ(::mkdir((dir + "/empty").c_str(), 0700), 0);
  pid_t pid = Start(dir, {{"PATH", dir + "/empty"}});
  ClickIn(Window("dravik"), kMain, kAboutButton);
  unsigned long box = Window(kAboutTitle);
  ASSERT_NE(box, 0u);
  ClickIn(box, kAbout, kLink);
  auto end = std::chrono::steady_clock::now() + kPatience;
  while (ReadFile(dir + "/stderr").find(kLinkTarget) == std::string::npos && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(20ms);
  EXPECT_NE(ReadFile(dir + "/stderr").find(kLinkTarget), std::string::npos);
  // The program goes on.
  ClickIn(box, kAbout, kAboutOk);
  EXPECT_TRUE(xdrive::WaitGone(display_, kAboutTitle, kPatience));
  Exit(pid);
}

TEST_F(X11Program, ASecondCopyEndsAtOnceWithStatus0AndNoWindow) {
  pid_t first = Start(Folder("x11-first"));
  ASSERT_NE(Window("dravik"), 0u);
  pid_t second = Start(Folder("x11-second"), {}, true);
  EXPECT_EQ(WaitExit(second), 0);
  EXPECT_EQ(xdrive::Windows(display_, "dravik").size(), 1u);
  Exit(first);
}

TEST_F(X11Program, WithoutItsResourceFileEndsWith255AfterTheStatusBox) {
  pid_t pid = Start(Folder("x11-nodravik", {"dravik.res", "dravik.txt"}));
  EXPECT_EQ(WaitExit(pid, true), 255);
  EXPECT_GE(statusBoxes_, 1);
}

TEST_F(X11Program, WithoutTheAboutBoxsResourceFileEndsAfterStartUp) {
  pid_t pid = Start(Folder("x11-noqvlogo", {"qvlogo.res", "qvlogo.txt"}));
  EXPECT_EQ(WaitExit(pid, true), 255);
}

TEST_F(X11Program, WithoutTheLogoFileTheBoxShowsWithoutIt) {
  pid_t pid = Start(Folder("x11-nologo", {"ostrine.bmp"}));
  ClickIn(Window("dravik"), kMain, kAboutButton);
  unsigned long box = Window(kAboutTitle);
  ASSERT_NE(box, 0u);
  CheckAboutBox(box, "x11-about-nologo", false);
  ClickIn(box, kAbout, kAboutOk);
  Exit(pid);
}

TEST_F(X11Program, UnderCodePage932TheBoxTakesTheJapaneseColumn) {
  // "About" in Japanese, then ドラビク between the Japanese quotes: the
  // window is named with them in UTF-8, converted from code page 932.
  const std::string title = "ﾊﾞｰｼﾞｮﾝ情報 <ドラビク>";
  pid_t pid = Start(Folder("x11-cp932"), {{"LANG", "ja_JP.UTF-8"}});
  ClickIn(Window("dravik"), kMain, kAboutButton);
  unsigned long box = Window(title.c_str());
  ASSERT_NE(box, 0u) << "no window named with the Japanese title";
  CheckAboutBox(box, "x11-about-932");
  ClickIn(box, kAbout, kAboutOk);
  Exit(pid);
}

// ---- the program as an X client of the user's desktop ----

// An X property of window: its bytes and type (None when it has none).
struct Property {
  Atom type = None;
  int format = 0;
  std::string bytes;
};

Property ReadProperty(Display *display, unsigned long window, const char *name) {
  Property out;
  unsigned long count = 0, after = 0;
  unsigned char *data = nullptr;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 65536, False, AnyPropertyType,
                         &out.type, &out.format, &count, &after, &data) == Success &&
      data != nullptr) {
    // 32-bit items arrive as longs.
    const size_t size = out.format == 32 ? sizeof(long) : static_cast<size_t>(out.format / 8);
    out.bytes.assign(reinterpret_cast<const char *>(data), count * size);
  }
  if (data != nullptr) XFree(data);
  return out;
}

long Word(const Property &p) {
  long v = 0;
  if (p.format == 32 && p.bytes.size() >= sizeof v) std::memcpy(&v, p.bytes.data(), sizeof v);
  return v;
}

// The X window that has the keyboard focus.
unsigned long FocusWindow(Display *display) {
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  return focus;
}

// Waits until the program's X focus is on window.
bool WaitFocus(Display *display, unsigned long window) {
  auto end = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < end) {
    if (FocusWindow(display) == window) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

// Whether a stays above b (the two siblings, or their window-manager frames).
bool IsAbove(Display *display, unsigned long a, unsigned long b) {
  const unsigned long ta = TopLevelOf(display, a), tb = TopLevelOf(display, b);
  ::Window root, parent, *children = nullptr;
  unsigned count = 0;
  int at = -1, bt = -1;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) return false;
  for (unsigned i = 0; i < count; ++i) {
    if (children[i] == ta) at = static_cast<int>(i);
    if (children[i] == tb) bt = static_cast<int>(i);
  }
  if (children != nullptr) XFree(children);
  return at > bt && bt >= 0;
}

TEST_F(X11Program, WithoutAReachableDisplayItSaysSoAndEndsBeforeAnyWindow) {
  // A display whose socket is nowhere: a path in the test's own folder
  // (a display number given up by a stopped server may be taken by another
  // test's server at once).
  std::string dir = Folder("x11-nodisplay");
  const std::string goneName = dir + "/no-server:0";
  pid_t pid = Start(dir, {{"DISPLAY", goneName}});
  EXPECT_EQ(WaitExit(pid), 1);
  EXPECT_EQ(ReadFile(dir + "/stderr"), "cannot open display " + goneName + "\n");
  // It made no window, and did not start as the running copy: the next
  // copy starts on the display that is there.
  EXPECT_TRUE(xdrive::Windows(display_, "dravik").empty());
  pid_t next = Start(Folder("x11-nodisplay-next"));
  ASSERT_NE(Window("dravik"), 0u);
  Exit(next);
}

TEST_F(X11Program, ADisplayGoingAwayEndsTheProgramWithTheReport) {
  std::string dir = Folder("x11-goaway");
  pid_t pid = Start(dir);
  ASSERT_NE(Window("dravik"), 0u);
  xdrive::Close(display_);
  display_ = nullptr;
  xvfb::stop(server_);
  server_ = -1;
  const int status = WaitExit(pid);
  EXPECT_NE(status, 0);
  EXPECT_NE(status, -1) << "the program did not end (or died of a signal)";
  EXPECT_NE(ReadFile(dir + "/stderr").find("X connection to " + displayName_ + " broken"), std::string::npos);
}

TEST_F(X11Program, SpaceHeldOnAButtonForTwoSecondsClicksItOnce) {
  pid_t pid = Start(Folder("x11-heldspace"));
  unsigned long mainWindow = Window("dravik");
  ASSERT_NE(mainWindow, 0u);
  ASSERT_TRUE(WaitFocus(display_, mainWindow));
  // The About button has the focus when the window opens; the server
  // repeats the key while it is held.
  xdrive::PressKey(display_, XK_space, true);
  std::this_thread::sleep_for(2s);
  xdrive::PressKey(display_, XK_space, false);
  unsigned long box = Window(kAboutTitle);
  ASSERT_NE(box, 0u) << "the about box did not open";
  // Opened once, it stays open: a second click would have reached its OK
  // button and closed it, a third opened it again.
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(xdrive::Windows(display_, kAboutTitle).size(), 1u);
  EXPECT_EQ(xdrive::Windows(display_, kAboutTitle).front(), box);
  ClickIn(box, kAbout, kAboutOk);
  Exit(pid);
}

TEST_F(X11Program, MnemonicsLeaveTheWindowTheyOpenActiveWithTheFocus) {
  pid_t pid = Start(Folder("x11-mnemonics"));
  unsigned long mainWindow = Window("dravik");
  ASSERT_NE(mainWindow, 0u);
  ASSERT_TRUE(WaitFocus(display_, mainWindow));
  // The keys are held until the window opens: the toolkit matches a
  // mnemonic against the keys still down when it reads the press.
  unsigned long box = HoldKeysUntil(XK_Alt_L, XK_a, kAboutTitle);
  ASSERT_NE(box, 0u);
  EXPECT_TRUE(WaitFocus(display_, box)) << "the about box is not active";
  // Return goes to the box's own default button, which closes it.
  xdrive::Key(display_, XK_Return);
  EXPECT_TRUE(xdrive::WaitGone(display_, kAboutTitle, kPatience));
  ASSERT_TRUE(WaitFocus(display_, mainWindow));
  unsigned long help = HoldKeysUntil(XK_Alt_L, XK_h, "dravik Help");
  ASSERT_NE(help, 0u);
  EXPECT_TRUE(WaitFocus(display_, help)) << "the help window is not active";
  EXPECT_TRUE(IsAbove(display_, help, mainWindow)) << "the help window opened behind the main window";
  ClickIn(help, kHelp, kHelpClose);
  Exit(pid);
}

TEST_F(X11Program, AClickThenPageDownScrollsTheHelpTextByAPage) {
  pid_t pid = Start(Folder("x11-helpscroll"));
  ClickIn(Window("dravik"), kMain, kHelpButton);
  unsigned long help = Window("dravik Help");
  ASSERT_NE(help, 0u);
  const xdrive::Rect client = ClientArea(xdrive::Geometry(display_, help), kHelp);
  const xdrive::Rect text{client.x + kHelpText.x, client.y + kHelpText.y, kHelpText.width, kHelpText.height};
  // What the text shows once it shows what `done` asks of it.
  auto shown = [&](std::function<bool(const std::vector<uint32_t> &)> done) {
    auto end = std::chrono::steady_clock::now() + kPatience;
    xdrive::Image image = xdrive::CaptureSettled(display_, text, 3s);
    while (!done(image.pixels) && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(50ms);
      image = xdrive::CaptureSettled(display_, text, 3s);
    }
    return image.pixels;
  };
  // The white field with its text.
  const std::vector<uint32_t> first = shown([](const std::vector<uint32_t> &p) {
    return std::count(p.begin(), p.end(), 0xFFFFFFu) > static_cast<long>(p.size() / 2);
  });
  ClickIn(help, kHelp, Point{kHelpText.x + 100, kHelpText.y + 40});
  xdrive::Key(display_, XK_Next);
  const std::vector<uint32_t> paged = shown([&](const std::vector<uint32_t> &p) { return p != first; });
  int changed = 0;
  for (size_t i = 0; i < first.size() && i < paged.size(); ++i) changed += first[i] != paged[i];
  EXPECT_GT(changed, 1000) << "Page Down did not move the text";
  xdrive::Key(display_, XK_Prior);
  EXPECT_EQ(shown([&](const std::vector<uint32_t> &p) { return p == first; }), first) << "Page Up did not bring it back";
  // Ctrl+End shows the end, Ctrl+Home the start again.
  xdrive::KeyWith(display_, XK_Control_L, XK_End);
  EXPECT_NE(shown([&](const std::vector<uint32_t> &p) { return p != first && p != paged; }), paged);
  xdrive::KeyWith(display_, XK_Control_L, XK_Home);
  EXPECT_EQ(shown([&](const std::vector<uint32_t> &p) { return p == first; }), first);
  ClickIn(help, kHelp, kHelpClose);
  Exit(pid);
}

TEST_F(X11Program, AnOutsideResizeOfTheHelpWindowRelaysItOut) {
  pid_t pid = Start(Folder("x11-helpresize"));
  ClickIn(Window("dravik"), kMain, kHelpButton);
  unsigned long help = Window("dravik Help");
  ASSERT_NE(help, 0u);
  const xdrive::Rect before = xdrive::Geometry(display_, help);
  constexpr int kWider = 120, kTaller = 90;
  XMoveResizeWindow(display_, help, 10, 10, static_cast<unsigned>(before.width + kWider),
                    static_cast<unsigned>(before.height + kTaller));
  XSync(display_, False);
  const xdrive::Rect after = xdrive::Geometry(display_, help);
  ASSERT_EQ(after.width, before.width + kWider);
  // What the window did not cover before is drawn now, not left black.
  auto blackInNewPart = [&](const xdrive::Image &shot) {
    int black = 0;
    for (int y = 0; y < after.height; ++y)
      for (int x = before.width; x < after.width; ++x) black += shot.at(x, y) == 0;
    return black;
  };
  const int area = kWider * after.height;
  auto end = std::chrono::steady_clock::now() + kPatience;
  xdrive::Image shot = Photograph(after, "x11-help-resized");
  while (blackInNewPart(shot) >= area / 10 && std::chrono::steady_clock::now() < end)
    shot = Photograph(after, "x11-help-resized");
  EXPECT_LT(blackInNewPart(shot), area / 10) << "the new part of the window stays black";
  // The Close button keeps its place at the corner.
  ClickIn(help, Client{kHelp.width + kWider, kHelp.height + kTaller}, Point{kHelpClose.x + kWider, kHelpClose.y + kTaller});
  EXPECT_TRUE(xdrive::WaitGone(display_, "dravik Help", kPatience)) << "Close is not at the corner";
  Exit(pid);
}

// The process id the program started as `started` (Start) knows itself
// by: with a process list of its own it runs in the first process of its
// namespace, a child of `started`, under the id the namespace gave it.
pid_t OwnPid(pid_t started) {
  const std::string task = "/proc/" + std::to_string(started) + "/task/" + std::to_string(started);
  std::ifstream children(task + "/children");
  pid_t first = 0;
  if (!(children >> first)) return started;
  std::ifstream status("/proc/" + std::to_string(first) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("NSpid:", 0) != 0) continue;
    std::istringstream ids(line.substr(6));
    pid_t innermost = first;
    for (pid_t id; ids >> id;) innermost = id;
    return innermost;
  }
  return first;
}

TEST_F(X11Program, WindowsTellOtherClientsTheirClassProcessOwnerAndUtf8Title) {
  // The Japanese title of the about box, in UTF-8.
  const std::string title = "ﾊﾞｰｼﾞｮﾝ情報 <ドラビク>";
  pid_t pid = Start(Folder("x11-properties"), {{"LANG", "ja_JP.UTF-8"}});
  unsigned long mainWindow = Window("dravik");
  ASSERT_NE(mainWindow, 0u);
  EXPECT_EQ(ReadProperty(display_, mainWindow, "WM_CLASS").bytes, std::string("dravik\0Dravik\0", 14));
  EXPECT_EQ(Word(ReadProperty(display_, mainWindow, "_NET_WM_PID")), OwnPid(pid));
  ClickIn(mainWindow, kMain, kAboutButton);
  unsigned long box = Window(title.c_str());
  ASSERT_NE(box, 0u) << "no window named with the Japanese title";
  const Property name = ReadProperty(display_, box, "_NET_WM_NAME");
  EXPECT_EQ(name.type, XInternAtom(display_, "UTF8_STRING", False));
  EXPECT_EQ(name.bytes, title);
  EXPECT_EQ(static_cast<unsigned long>(Word(ReadProperty(display_, box, "WM_TRANSIENT_FOR"))), mainWindow);
  EXPECT_EQ(ReadProperty(display_, mainWindow, "WM_TRANSIENT_FOR").type, static_cast<Atom>(None));
  ClickIn(box, kAbout, kAboutOk);
  Exit(pid);
}

// ---- under a window manager ----

// The window manager: a small one from the distribution (openbox), which
// announces itself by the desktop conventions. The test command installs
// it with Xvfb; with Xvfb there and the manager missing the test fails
// rather than passing untried.
std::string FindManager() {
  for (const char *path : {"/usr/bin/openbox", "/usr/local/bin/openbox"})
    if (::access(path, X_OK) == 0) return path;
  return "";
}

class X11ProgramUnderManager : public X11Program {
 protected:
  void SetUp() override {
    X11Program::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string manager = FindManager();
    ASSERT_FALSE(manager.empty()) << "openbox is not installed (tools/setup.sh installs it)";
    const std::string home = TestFolder("x11-manager-home");
    manager_ = ::fork();
    if (manager_ == 0) {
      setenv("DISPLAY", displayName_.c_str(), 1);
      // Its own settings only: none of the user's.
      setenv("HOME", home.c_str(), 1);
      setenv("XDG_CONFIG_HOME", home.c_str(), 1);
      if (std::freopen((home + "/stderr").c_str(), "w", stderr) == nullptr) _exit(125);
      ::execl(manager.c_str(), "openbox", "--sm-disable", static_cast<char *>(nullptr));
      _exit(127);
    }
    // Running once it has set its client list on the root, the last thing
    // it does when starting (it names its check window much earlier, and a
    // window mapped between the two is lost to it).
    const char *check = "_NET_CLIENT_LIST";
    auto end = std::chrono::steady_clock::now() + kPatience;
    while (ReadProperty(display_, DefaultRootWindow(display_), check).type == None &&
           std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(20ms);
    ASSERT_NE(ReadProperty(display_, DefaultRootWindow(display_), check).type, static_cast<Atom>(None))
        << "the window manager did not start";
  }

  void TearDown() override {
    if (manager_ > 0) {
      ::kill(manager_, SIGTERM);
      ::waitpid(manager_, nullptr, 0);
    }
    X11Program::TearDown();
  }

  // A request to the manager about window, as pagers and task bars make
  // them (source 2).
  void AskManager(unsigned long window, const char *message, std::initializer_list<long> data) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = XInternAtom(display_, message, False);
    ev.xclient.format = 32;
    int i = 0;
    for (long v : data) ev.xclient.data.l[i++] = v;
    XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XSync(display_, False);
  }

  // Waits until window's place and size are rect.
  bool WaitGeometry(unsigned long window, const xdrive::Rect &rect) {
    auto end = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < end) {
      const xdrive::Rect now = xdrive::Geometry(display_, window);
      if (now.x == rect.x && now.y == rect.y && now.width == rect.width && now.height == rect.height) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  // Waits until the program has taken window's place and size from the
  // manager as its own: it writes them into its size hints then. A click
  // that reaches the program before that is placed by the old ones.
  bool WaitProgramPlace(unsigned long window, const xdrive::Rect &rect) {
    auto end = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < end) {
      XSizeHints hints{};
      long supplied = 0;
      if (XGetWMNormalHints(display_, window, &hints, &supplied) != 0 && hints.x == rect.x && hints.y == rect.y &&
          hints.width == rect.width && hints.height == rect.height)
        return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  // The manager's state of window (WM_STATE: 1 normal, 3 iconic).
  long ManagerState(unsigned long window) { return Word(ReadProperty(display_, window, "WM_STATE")); }

  bool WaitState(unsigned long window, long state) {
    auto end = std::chrono::steady_clock::now() + kPatience;
    while (ManagerState(window) != state && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(20ms);
    return ManagerState(window) == state;
  }

  pid_t manager_ = -1;
};

// _NET_MOVERESIZE_WINDOW: north-west gravity, x, y, width and height given,
// from a pager.
constexpr long kMoveResizeAll = 1 | 1 << 8 | 1 << 9 | 1 << 10 | 1 << 11 | 2 << 12;

TEST_F(X11ProgramUnderManager, WindowsAreMappedMovedResizedIconifiedAndClosedThroughTheManager) {
  pid_t pid = Start(Folder("x11-wm"));
  unsigned long mainWindow = Window("dravik");
  ASSERT_NE(mainWindow, 0u);
  EXPECT_TRUE(WaitState(mainWindow, NormalState)) << "the manager does not manage the main window";
  const xdrive::Rect first = xdrive::Geometry(display_, mainWindow);
  Photograph(first, "wm-main");

  // Moved by the manager, the program knows its new place: a click on
  // About there opens the box.
  AskManager(mainWindow, "_NET_MOVERESIZE_WINDOW", {kMoveResizeAll, 200, 150, first.width, first.height});
  ASSERT_TRUE(WaitGeometry(mainWindow, {200, 150, first.width, first.height}));
  // On a busy machine the manager moves the frame well before the program
  // hears of it, and it takes the focus late.
  ASSERT_TRUE(WaitProgramPlace(mainWindow, {200, 150, first.width, first.height}));
  ASSERT_TRUE(WaitFocus(display_, mainWindow));
  ClickIn(mainWindow, kMain, kAboutButton);
  unsigned long box = Window(kAboutTitle);
  ASSERT_NE(box, 0u);
  EXPECT_TRUE(WaitState(box, NormalState));
  Photograph(xdrive::Geometry(display_, box), "wm-about");
  EXPECT_EQ(static_cast<unsigned long>(Word(ReadProperty(display_, box, "WM_TRANSIENT_FOR"))), mainWindow);
  ClickIn(box, kAbout, kAboutOk);
  ASSERT_TRUE(xdrive::WaitGone(display_, kAboutTitle, kPatience));
  // Clicks count once the main window is active again (the box was modal).
  ASSERT_TRUE(WaitFocus(display_, mainWindow));

  // Resized by the manager, the help window is laid out anew: its Close
  // button follows the corner.
  ClickIn(mainWindow, kMain, kHelpButton);
  unsigned long help = Window("dravik Help");
  ASSERT_NE(help, 0u);
  const xdrive::Rect helpFirst = xdrive::Geometry(display_, help);
  Photograph(helpFirst, "wm-help");
  constexpr int kWider = 100, kTaller = 60;
  AskManager(help, "_NET_MOVERESIZE_WINDOW",
             {kMoveResizeAll, 20, 20, helpFirst.width + kWider, helpFirst.height + kTaller});
  ASSERT_TRUE(WaitGeometry(help, {20, 20, helpFirst.width + kWider, helpFirst.height + kTaller}));
  ASSERT_TRUE(WaitProgramPlace(help, {20, 20, helpFirst.width + kWider, helpFirst.height + kTaller}));
  Photograph(xdrive::Geometry(display_, help), "wm-help-resized");
  ClickIn(help, Client{kHelp.width + kWider, kHelp.height + kTaller}, Point{kHelpClose.x + kWider, kHelpClose.y + kTaller});
  ASSERT_TRUE(xdrive::WaitGone(display_, "dravik Help", kPatience));
  ASSERT_TRUE(WaitFocus(display_, mainWindow));

  // Minimised by its own minimise box, the window is iconified through the
  // manager; the manager's restore (a task bar's activation) brings it back
  // where it was, working.
  const xdrive::Rect placed = xdrive::Geometry(display_, mainWindow);
  xdrive::Click(display_, placed.x + placed.width - 49, placed.y + 12);
  EXPECT_TRUE(WaitState(mainWindow, IconicState)) << "minimising did not iconify through the manager";
  AskManager(mainWindow, "_NET_ACTIVE_WINDOW", {2, CurrentTime, 0});
  EXPECT_TRUE(WaitState(mainWindow, NormalState)) << "the manager did not restore it";
  ASSERT_TRUE(WaitGeometry(mainWindow, placed));
  // Iconified by the manager (a task bar's minimise), and restored again.
  XIconifyWindow(display_, mainWindow, DefaultScreen(display_));
  XSync(display_, False);
  EXPECT_TRUE(WaitState(mainWindow, IconicState));
  AskManager(mainWindow, "_NET_ACTIVE_WINDOW", {2, CurrentTime, 0});
  EXPECT_TRUE(WaitState(mainWindow, NormalState));
  ASSERT_TRUE(WaitGeometry(mainWindow, placed));
  ASSERT_TRUE(WaitFocus(display_, mainWindow));
  ClickIn(mainWindow, kMain, kAboutButton);
  box = Window(kAboutTitle);
  EXPECT_NE(box, 0u) << "the restored window does not take clicks where it shows";
  if (box != 0) {
    ClickIn(box, kAbout, kAboutOk);
    EXPECT_TRUE(xdrive::WaitGone(display_, kAboutTitle, kPatience));
  }

  // The manager's close (its close request to the program) ends it with 0.
  AskManager(mainWindow, "_NET_CLOSE_WINDOW", {CurrentTime, 2});
  EXPECT_EQ(WaitExit(pid), 0);
}

// The about box opened by a click or by Space shows what the Alt+A opening
// shows: its texts, notice and OK button as well as its logo. Opened again
// and again, as the manager's timing varies from one opening to the next.
TEST_F(X11ProgramUnderManager, TheAboutBoxOpenedByClickOrSpaceShowsWhatAltAShows) {
  pid_t pid = Start(Folder("x11-wm-about-roads"));
  unsigned long mainWindow = Window("dravik");
  ASSERT_NE(mainWindow, 0u);
  ASSERT_TRUE(WaitFocus(display_, mainWindow));
  // The client area of an open box, once it shows (as far as patience
  // goes) what want shows; with no want, once it is painted: its logo
  // object shows the logo file.
  const std::vector<uint32_t> logo = LogoFile();
  auto client = [&](unsigned long box, const std::string &shot, const xdrive::Image *want) {
    const xdrive::Rect area = ClientArea(xdrive::Geometry(display_, box), kAbout);
    if (want != nullptr)
      return PhotographWhen(area, shot, [&](const xdrive::Image &image) { return image.pixels == want->pixels; }, 10s);
    return PhotographWhen(area, shot, [&](const xdrive::Image &image) {
      return SeeLogo(image, kLogo.x, kLogo.y, logo).differ == 0;
    });
  };
  auto close = [&](unsigned long box) {
    ClickIn(box, kAbout, kAboutOk);
    EXPECT_TRUE(xdrive::WaitGone(display_, kAboutTitle, kPatience));
    EXPECT_TRUE(WaitFocus(display_, mainWindow));
  };
  unsigned long box = HoldKeysUntil(XK_Alt_L, XK_a, kAboutTitle);
  ASSERT_NE(box, 0u);
  ASSERT_TRUE(WaitFocus(display_, box));
  const xdrive::Image byKey = client(box, "wm-about-alt-a", nullptr);
  ASSERT_EQ(SeeLogo(byKey, kLogo.x, kLogo.y, logo).differ, 0) << "the Alt+A opening is not painted";
  // The product and release lines are drawn in black right of the logo.
  int text = 0;
  Point ink{-1, -1};  // a pixel of the product line's text
  for (int y = 8; y < 60; ++y)
    for (int x = 128; x < kAbout.width - 16; ++x)
      if (byKey.at(x, y) == 0 && text++ == 0) ink = Point{x, y};
  EXPECT_GT(text, 100) << "no text in the Alt+A opening";
  ASSERT_GE(ink.x, 0);
  close(box);
  for (int round = 1; round <= 8; ++round) {
    const bool space = round % 3 == 0;
    // Space on the main window's About button, which has the focus again.
    if (space)
      xdrive::Key(display_, XK_space);
    else
      ClickIn(mainWindow, kMain, kAboutButton);
    box = Window(kAboutTitle);
    ASSERT_NE(box, 0u);
    const std::string shot = std::string("wm-about-") + (space ? "space-" : "click-") + std::to_string(round);
    const xdrive::Image seen = client(box, shot, &byKey);
    EXPECT_EQ(seen.at(ink.x, ink.y), 0u) << shot << ": the product line is not drawn";
    EXPECT_TRUE(seen.pixels == byKey.pixels) << shot << " differs from the Alt+A opening";
    close(box);
  }
  Exit(pid);
}

// The help window has no close box: the manager's close hides it as its
// Close button does, and the program goes on; Help shows it again.
TEST_F(X11ProgramUnderManager, TheManagersCloseHidesTheHelpWindowAsItsCloseButtonDoes) {
  pid_t pid = Start(Folder("x11-wm-help-close"));
  unsigned long mainWindow = Window("dravik");
  ASSERT_NE(mainWindow, 0u);
  ASSERT_TRUE(WaitFocus(display_, mainWindow));
  ClickIn(mainWindow, kMain, kHelpButton);
  unsigned long help = Window("dravik Help");
  ASSERT_NE(help, 0u);
  const xdrive::Rect first = ClientArea(xdrive::Geometry(display_, help), kHelp);
  const xdrive::Image before = PhotographWhen(first, "wm-help-before-close", HelpTextPainted);
  ASSERT_TRUE(HelpTextPainted(before)) << "the help window is not painted";
  AskManager(help, "_NET_CLOSE_WINDOW", {CurrentTime, 2});
  EXPECT_TRUE(xdrive::WaitGone(display_, "dravik Help", kPatience)) << "the manager's close did nothing";
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the program ended";
  ASSERT_TRUE(WaitFocus(display_, mainWindow));
  ClickIn(mainWindow, kMain, kHelpButton);
  help = Window("dravik Help");
  ASSERT_NE(help, 0u);
  // Shown again as it was: its text from the start, its Close button.
  const xdrive::Rect again = ClientArea(xdrive::Geometry(display_, help), kHelp);
  const xdrive::Image after = PhotographWhen(
      again, "wm-help-after-close", [&](const xdrive::Image &image) { return image.pixels == before.pixels; }, 10s);
  EXPECT_EQ(after.at(kHelpText.x + 400, kHelpText.y + 4), 0xFFFFFFu) << "the text field is not drawn";
  EXPECT_TRUE(after.pixels == before.pixels) << "the help window shows otherwise than before";
  AskManager(help, "_NET_CLOSE_WINDOW", {CurrentTime, 2});
  EXPECT_TRUE(xdrive::WaitGone(display_, "dravik Help", kPatience));
  Exit(pid);
}

// Tab in the help window stays on what shows: Close is its only stop (the
// text takes no tab stop and the index buttons are hidden), so the ring
// stays on it, nothing else changes, and Space then presses it.
TEST_F(X11ProgramUnderManager, TabInTheHelpWindowKeepsTheFocusOnClose) {
  pid_t pid = Start(Folder("x11-helptab"));
  unsigned long mainWindow = Window("dravik");
  ASSERT_NE(mainWindow, 0u);
  ASSERT_TRUE(WaitFocus(display_, mainWindow));
  unsigned long help = HoldKeysUntil(XK_Alt_L, XK_h, "dravik Help");
  ASSERT_NE(help, 0u);
  ASSERT_TRUE(WaitFocus(display_, help));
  const xdrive::Rect client = ClientArea(xdrive::Geometry(display_, help), kHelp);
  const xdrive::Image opened = PhotographWhen(client, "help-tab-0", HelpTextPainted);
  ASSERT_TRUE(HelpTextPainted(opened)) << "the help window is not painted";
  for (int tab = 1; tab <= 3; ++tab) {
    xdrive::Key(display_, XK_Tab);
    EXPECT_TRUE(Photograph(client, "help-tab-" + std::to_string(tab)).pixels == opened.pixels)
        << "Tab " << tab << " changed what the help window shows";
  }
  xdrive::Key(display_, XK_space);
  EXPECT_TRUE(xdrive::WaitGone(display_, "dravik Help", kPatience)) << "Space did not press Close";
  ASSERT_TRUE(WaitFocus(display_, mainWindow));
  Exit(pid);
}

}  // namespace
}  // namespace
}  // namespace x11roads_test

#endif
