// The user's roads through the program, run in process on the headless
// screen with the platform's injected input: About (the box centred,
// widened, with its logo, closed and opened again), Help (its text, title
// and Close), the link (with and without xdg-open), a missing logo, the
// close box, Exit, and the box under code page 932.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dravik/aboutbox.h"
#include "dravik/helptext.h"
#include "dravik/mainwin.h"
#include "dravik/shell.h"
#include "platform/plat.h"
#include "pontal/uiapi.h"
#include "pontal/uiattr.h"
#include "pontal/uidsp.h"
#include "pontal/uievent.h"
#include "pontal/uiobject.h"
#include "tests/dravik/programrun.h"

using namespace dravik_test;

namespace {

// The about box's client width as "qvlogo" describes it; the program shows
// it 70 wider.
constexpr int kAboutDesignedWidth = 570;
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr const char *kLinkTarget = "https://www.example.com/velkor/";

int ClientWidth(int32_t object) {
  RECT r{0, 0, 0, 0};
  if (HWND hwnd = NativeWindow(object)) GetClientRect(hwnd, &r);
  return r.right - r.left;
}

// The help text as the program joins it from its strings.
std::string ExpectedHelpText() {
  static char text[HELP_TEXT_SIZE];
  JoinHelpText(
      [](int32_t id, void *) {
        return UI_uiapi_FindStringById(static_cast<uint32_t>(gShell.programResFile), id);
      },
      nullptr, text, sizeof text);
  return text;
}

// The text the help window's edit shows, line breaks as line feeds.
std::string ShownHelpText() {
  HWND container = NativeWindow(ObjectOf(HelpWindow(), HELP_TEXT_OBJECT));
  HWND edit = container != nullptr ? GetWindow(container, GW_CHILD) : nullptr;
  if (edit == nullptr) return "<no edit>";
  std::string text(static_cast<size_t>(GetWindowTextLengthA(edit)) + 1, '\0');
  text.resize(static_cast<size_t>(GetWindowTextA(edit, text.data(), static_cast<int>(text.size()))));
  std::string out;
  for (char c : text)
    if (c != '\r') out += c;
  return out;
}

// Checks that the logo object shows the logo file pixel for pixel in the
// file's colours (the object is the logo's size, so nothing is stretched).
void CheckLogoShown(const Screen &screen) {
  MSBMPImage file{};
  if (!Check(UI_uidsp_Read_MSBMP_File(LOGO_FILE_NAME, &file) == 0, "the logo file cannot be read")) return;
  RECT r = ScreenRect(ObjectOf(AboutWindow(), ABOUT_LOGO_OBJECT));
  Check(r.right - r.left == file.width && r.bottom - r.top == file.height,
        "the logo object is not the logo's size");
  int wrong = 0;
  for (int y = 0; y < file.height; ++y)
    for (int x = 0; x < file.width; ++x) {
      const uint32_t *rgb = file.palette[file.pixels[static_cast<size_t>(y) * file.rowLength + x]];
      DWORD expected = rgb[0] << 16 | rgb[1] << 8 | rgb[2];
      if (screen.at(r.left + x, r.top + y) != expected) ++wrong;
    }
  Check(wrong == 0, std::to_string(wrong) + " logo pixels differ from the file");
  std::free(file.pixels);
}

// The colours the logo object shows.
size_t ColoursInLogoObject(const Screen &screen) {
  RECT r = ScreenRect(ObjectOf(AboutWindow(), ABOUT_LOGO_OBJECT));
  std::vector<uint32_t> seen;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      uint32_t p = screen.at(x, y);
      if (std::find(seen.begin(), seen.end(), p) == seen.end()) seen.push_back(p);
    }
  return seen.size();
}

// The about box as it must show: centred for its designed width, then 70
// wider to the right; title and texts set.
void CheckAboutBoxLayout(const std::string &title) {
  Check(TitleOf(AboutWindow()) == title, "about box title \"" + TitleOf(AboutWindow()) + "\"");
  Check(ClientWidth(AboutWindow()) == kAboutDesignedWidth + ABOUT_WIDENING,
        "about box client width " + std::to_string(ClientWidth(AboutWindow())));
  RECT r = ScreenRect(AboutWindow());
  const int designed = r.right - r.left - ABOUT_WIDENING;
  Check(r.left == (kScreenWidth - designed) / 2, "about box left " + std::to_string(r.left));
  Check(r.top == (kScreenHeight - (r.bottom - r.top)) / 2, "about box top " + std::to_string(r.top));
  Check(IsWindowEnabled(NativeWindow(ObjectOf(AboutWindow(), ABOUT_CLOSE_BUTTON))) != FALSE, "OK disabled");
}

// Steps that click an object once it is shown, and wait for a condition.
Step ClickWhenShown(const std::string &what, std::function<int32_t()> object) {
  return {what, [object] { return Shown(object()); }, [object] { ClickObject(object()); }};
}
// Ends a script: Exit is clicked, and the program must end.
void EndWithExit(std::vector<Step> &script) {
  script.push_back(ClickWhenShown("click Exit", [] { return ObjectOf(MainWindow(), MAIN_EXIT_BUTTON); }));
  script.push_back(WaitFor("the program ends after Exit", [] { return false; }));
}

TEST(Roads, AboutOpensTheCentredWidenedBoxWithItsLogoAndOkClosesItTwice) {
  static RECT first;
  std::vector<Step> script;
  script.push_back(ClickWhenShown("click About", [] { return ObjectOf(MainWindow(), MAIN_ABOUT_BUTTON); }));
  script.push_back(WaitFor(
      "about box shown", [] { return Shown(AboutWindow()); },
      [] {
        CheckAboutBoxLayout("About 'Dravik'");
        Screen screen = ReadScreen();
        CheckLogoShown(screen);
        Check(Registered(ObjectOf(AboutWindow(), ABOUT_LOGO_OBJECT), UI_CB_EXPOSE, ExposeAboutLogo, 0),
              "expose");
        Check(NativeWindow(AboutWindow()) != nullptr &&
                  GetWindow(NativeWindow(AboutWindow()), GW_OWNER) == NativeWindow(MainWindow()),
              "the about box is not owned by the main window");
        Check(gAbout.aboutMode == 0, "the about mode stays set");
        first = ScreenRect(AboutWindow());
        SaveScreen(screen, "about");
        ClickObject(ObjectOf(AboutWindow(), ABOUT_CLOSE_BUTTON));
      }));
  script.push_back(ClickWhenShown("click About again, once OK destroyed the box", [] {
    return NativeWindow(AboutWindow()) == nullptr ? ObjectOf(MainWindow(), MAIN_ABOUT_BUTTON) : -1;
  }));
  script.push_back(WaitFor(
      "about box shown again", [] { return Shown(AboutWindow()); },
      [] {
        RECT again = ScreenRect(AboutWindow());
        Check(EqualRect(&again, &first) != FALSE, "the reopened box differs in place or size");
        CheckAboutBoxLayout("About 'Dravik'");
        CheckLogoShown(ReadScreen());
        ClickObject(ObjectOf(AboutWindow(), ABOUT_CLOSE_BUTTON));
      }));
  script.push_back(WaitFor("about box destroyed", [] { return NativeWindow(AboutWindow()) == nullptr; }));
  EndWithExit(script);
  RunResult r = RunProgramInProcess(ProgramFolder("about"), std::move(script));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.report, "");
}

// The box does not hold the main window back: About clicked while it is
// open builds it anew, in the same place and size, not 70 wider again.
TEST(Roads, AboutWhileTheBoxIsOpenBuildsItAnewInTheSamePlace) {
  static RECT first;
  static HWND firstWindow;
  std::vector<Step> script;
  script.push_back(ClickWhenShown("click About", [] { return ObjectOf(MainWindow(), MAIN_ABOUT_BUTTON); }));
  script.push_back(WaitFor(
      "about box shown", [] { return Shown(AboutWindow()); },
      [] {
        first = ScreenRect(AboutWindow());
        firstWindow = NativeWindow(AboutWindow());
        ClickObject(ObjectOf(MainWindow(), MAIN_ABOUT_BUTTON));
      }));
  script.push_back(WaitFor(
      "a new about box shown",
      [] { return Shown(AboutWindow()) && NativeWindow(AboutWindow()) != firstWindow; },
      [] {
        RECT again = ScreenRect(AboutWindow());
        Check(EqualRect(&again, &first) != FALSE, "the box built anew differs in place or size");
        CheckAboutBoxLayout("About 'Dravik'");
        Check(IsWindow(firstWindow) == FALSE, "the first box is left behind");
        ClickObject(ObjectOf(AboutWindow(), ABOUT_CLOSE_BUTTON));
      }));
  script.push_back(WaitFor("about box destroyed", [] { return NativeWindow(AboutWindow()) == nullptr; }));
  EndWithExit(script);
  RunResult r = RunProgramInProcess(ProgramFolder("about-twice"), std::move(script));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.report, "");
}

TEST(Roads, HelpShowsTheJoinedTextUnderItsTitleAndCloseOrACloseRequestHidesIt) {
  std::vector<Step> script;
  script.push_back(ClickWhenShown("click Help", [] { return ObjectOf(MainWindow(), MAIN_HELP_BUTTON); }));
  script.push_back(WaitFor(
      "help shown", [] { return Shown(HelpWindow()); },
      [] {
        Check(TitleOf(HelpWindow()) == "dravik Help", "help title \"" + TitleOf(HelpWindow()) + "\"");
        std::string expected = ExpectedHelpText();
        Check(expected.size() > 4000 && ShownHelpText() == expected,
              "the help text differs from its strings");
        for (int32_t n = HELP_HIDDEN_FIRST; n <= HELP_HIDDEN_LAST; ++n)
          Check(!Shown(ObjectOf(HelpWindow(), n)), "help object " + std::to_string(n) + " shown");
        Check(Shown(ObjectOf(HelpWindow(), HELP_CLOSE_BUTTON)), "Close hidden");
        SaveScreen(ReadScreen(), "help");
        ClickObject(ObjectOf(HelpWindow(), HELP_CLOSE_BUTTON));
      }));
  script.push_back(WaitFor("help hidden, still generated",
                           [] { return !Shown(HelpWindow()) && NativeWindow(HelpWindow()) != nullptr; }));
  script.push_back(
      ClickWhenShown("click Help again", [] { return ObjectOf(MainWindow(), MAIN_HELP_BUTTON); }));
  script.push_back(WaitFor(
      "help shown again", [] { return Shown(HelpWindow()); },
      [] {
        Check(ShownHelpText() == ExpectedHelpText(), "the help text differs the second time");
        // A close request (the window manager's close: the window has no
        // close box) hides it as Close does.
        PostMessageA(NativeWindow(HelpWindow()), WM_CLOSE, 0, 0);
      }));
  script.push_back(WaitFor("help hidden again by the close request, still generated",
                           [] { return !Shown(HelpWindow()) && NativeWindow(HelpWindow()) != nullptr; }));
  script.push_back(
      ClickWhenShown("click Help a third time", [] { return ObjectOf(MainWindow(), MAIN_HELP_BUTTON); }));
  script.push_back(WaitFor(
      "help shown a third time", [] { return Shown(HelpWindow()); },
      [] {
        Check(ShownHelpText() == ExpectedHelpText(), "the help text differs the third time");
        ClickObject(ObjectOf(HelpWindow(), HELP_CLOSE_BUTTON));
      }));
  script.push_back(WaitFor("help hidden a third time", [] { return !Shown(HelpWindow()); }));
  EndWithExit(script);
  RunResult r = RunProgramInProcess(ProgramFolder("help"), std::move(script));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.report, "");
}

TEST(Roads, TheCloseBoxEndsTheProgramWithStatus0) {
  std::vector<Step> script;
  script.push_back(WaitFor(
      "main window shown", [] { return Shown(MainWindow()); },
      [] {
        // The close box is where the window's hit test says so, on the caption.
        HWND hwnd = NativeWindow(MainWindow());
        RECT r = ScreenRect(MainWindow());
        for (int y = r.top; y < r.top + 30; ++y)
          for (int x = r.right - 1; x > r.right - 40; --x)
            if (SendMessageA(hwnd, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE) {
              plat_inject_click(x, y, PLAT_BUTTON_LEFT);
              return;
            }
        Fail("no close box on the caption");
      }));
  script.push_back(WaitFor("the program ends", [] { return false; }));
  RunResult r = RunProgramInProcess(ProgramFolder("closebox"), std::move(script));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.report, "");
}

// A fake xdg-open in dir/bin that writes its argument count and argument
// into dir/opened.
void FakeXdgOpen(const std::string &dir) {
  ASSERT_EQ(::mkdir((dir + "/bin").c_str(), 0700), 0);
  std::ofstream(dir + "/bin/xdg-open") << "#!/bin/sh\necho \"$# $1\" > '" << dir << "/opened.tmp'\nmv '"
                                       << dir << "/opened.tmp' '" << dir << "/opened'\n";
  ASSERT_EQ(::chmod((dir + "/bin/xdg-open").c_str(), 0700), 0);
}

std::string ReadFile(const std::string &path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Roads, APressOnTheLinkOpensTheTargetThroughXdgOpen) {
  std::string dir = ProgramFolder("link");
  FakeXdgOpen(dir);
  static std::string opened;
  opened = dir + "/opened";
  RunOptions options;
  options.env = {{"PATH", dir + "/bin:/usr/bin:/bin"}};
  std::vector<Step> script;
  script.push_back(ClickWhenShown("click About", [] { return ObjectOf(MainWindow(), MAIN_ABOUT_BUTTON); }));
  script.push_back(
      ClickWhenShown("press the link", [] { return ObjectOf(AboutWindow(), ABOUT_LINK_OBJECT); }));
  script.push_back(WaitFor(
      "xdg-open ran", [] { return ::access(opened.c_str(), F_OK) == 0; },
      [] {
        Check(Registered(ObjectOf(AboutWindow(), ABOUT_LINK_OBJECT), UI_CB_BUTTON_DOWN, OpenAboutLink, 0),
              "link");
        ClickObject(ObjectOf(AboutWindow(), ABOUT_CLOSE_BUTTON));
      }));
  EndWithExit(script);
  RunResult r = RunProgramInProcess(dir, std::move(script), options);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.report, "");
  EXPECT_EQ(ReadFile(opened), std::string("1 ") + kLinkTarget + "\n");
}

TEST(Roads, WithoutXdgOpenTheLinkOnlyReportsAndTheProgramGoesOn) {
  std::string dir = ProgramFolder("nolink");
  ASSERT_EQ(::mkdir((dir + "/empty").c_str(), 0700), 0);
  RunOptions options;
  options.env = {{"PATH", dir + "/empty"}};
  options.stderrFile = dir + "/stderr";
  std::vector<Step> script;
  script.push_back(ClickWhenShown("click About", [] { return ObjectOf(MainWindow(), MAIN_ABOUT_BUTTON); }));
  script.push_back(
      ClickWhenShown("press the link", [] { return ObjectOf(AboutWindow(), ABOUT_LINK_OBJECT); }));
  script.push_back(ClickWhenShown("then OK", [] { return ObjectOf(AboutWindow(), ABOUT_CLOSE_BUTTON); }));
  script.push_back(WaitFor("about box destroyed", [] { return NativeWindow(AboutWindow()) == nullptr; }));
  EndWithExit(script);
  RunResult r = RunProgramInProcess(dir, std::move(script), options);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.report, "");
  std::string err = ReadFile(dir + "/stderr");
  EXPECT_NE(err.find(kLinkTarget), std::string::npos) << err;
}

TEST(Roads, WithoutTheLogoFileTheBoxShowsWithoutIt) {
  std::vector<Step> script;
  script.push_back(ClickWhenShown("click About", [] { return ObjectOf(MainWindow(), MAIN_ABOUT_BUTTON); }));
  script.push_back(WaitFor(
      "about box shown", [] { return Shown(AboutWindow()); },
      [] {
        CheckAboutBoxLayout("About 'Dravik'");
        CallbackStructure *node = nullptr;
        Check(UI_uiutl_GetCallbackStructure(ObjectOf(AboutWindow(), ABOUT_LOGO_OBJECT), UI_CB_EXPOSE,
                                            &node) != 0,
              "an expose handler without a logo");
        Check(gAbout.logoRead == 0, "the logo counts as read");
        Check(ColoursInLogoObject(ReadScreen()) == 1, "the logo object shows more than its background");
        ClickObject(ObjectOf(AboutWindow(), ABOUT_CLOSE_BUTTON));
      }));
  EndWithExit(script);
  RunResult r = RunProgramInProcess(ProgramFolder("nologo", {LOGO_FILE_NAME}), std::move(script));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.report, "");
}

TEST(Roads, UnderCodePage932TheBoxTakesTheJapaneseColumn) {
  // ドラビク in code page 932, between the Japanese quotes.
  static const std::string title =
      "\xCA\xDE\xB0\xBC\xDE\xAE\xDD\x8F\xEE\x95\xF1 <\x83\x68\x83\x89\x83\x72\x83\x4E>";
  RunOptions options;
  options.env = {{"LANG", "ja_JP.UTF-8"}};
  std::vector<Step> script;
  script.push_back(ClickWhenShown("click About", [] { return ObjectOf(MainWindow(), MAIN_ABOUT_BUTTON); }));
  script.push_back(WaitFor(
      "about box shown", [] { return Shown(AboutWindow()); },
      [] {
        Check(GetOEMCP() == 932 && gShell.languageColumn == 1,
              "code page 932 did not choose the Japanese column");
        CheckAboutBoxLayout(title);
        Screen screen = ReadScreen();
        CheckLogoShown(screen);
        SaveScreen(screen, "about-932");
        ClickObject(ObjectOf(AboutWindow(), ABOUT_CLOSE_BUTTON));
      }));
  EndWithExit(script);
  RunResult r = RunProgramInProcess(ProgramFolder("cp932"), std::move(script), options);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.report, "");
}

}  // namespace
