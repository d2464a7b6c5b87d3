// The program's start-up, run in process on the headless screen: the main
// window shown, the other windows generated hidden and the handlers
// registered; the ends of start-up without the resource files, and as a
// second copy. Each run is a child process that ends as the program ends.
#include "dravik/mainwin.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "dravik/aboutbox.h"
#include "dravik/shell.h"
#include "platform/plat.h"
#include "pontal/uievent.h"
#include "pontal/uiobject.h"
#include "tests/dravik/programrun.h"

using namespace dravik_test;

namespace {

// ---- Start-up ----

TEST(Startup, ShowsTheMainWindowGeneratesTheOthersHiddenAndRegistersItsHandlers) {
  std::vector<Step> script;
  script.push_back(WaitFor(
      "main window shown", [] { return Shown(MainWindow()); },
      [] {
        Check(TitleOf(MainWindow()) == "dravik", "main window title \"" + TitleOf(MainWindow()) + "\"");
        for (int n = 2; n <= SHELL_WINDOW_COUNT; ++n)
          Check(NativeWindow(gShell.windows[n - 1]) != nullptr && !Shown(gShell.windows[n - 1]),
                "window " + std::to_string(n) + " not generated hidden");
        const int32_t w = MainWindow();
        Check(Registered(ObjectOf(w, MAIN_EXIT_BUTTON), UI_CB_ACTIVATE, MainExitHandler, 1),
              "Exit's handler");
        Check(Registered(ObjectOf(w, MAIN_HELP_BUTTON), UI_CB_ACTIVATE, HelpAboutHandler, 12),
              "Help's handler");
        Check(Registered(ObjectOf(w, MAIN_ABOUT_BUTTON), UI_CB_ACTIVATE, HelpAboutHandler, 5),
              "About's handler");
        Check(Registered(w, UI_CB_CLOSE, MainExitHandler, 1), "the close box's handler");
        Check(gAbout.logoResFile > 0 && gAbout.packet != nullptr, "the logo resources are not loaded");
        Check(gShell.languageColumn == 0, "the English column is not chosen");
        // Other client data do nothing.
        Check(MainExitHandler(0, nullptr, 0) == 0 && MainExitHandler(0, nullptr, 5) == 0,
              "exit handler result");
        Check(HelpAboutHandler(0, nullptr, 1) == 0 && HelpAboutHandler(0, nullptr, 8) == 0,
              "help/about result");
        Check(!Shown(HelpWindow()) && AboutWindow() == -1, "a window opened for other client data");
        SaveScreen(ReadScreen(), "main");
        MainExitHandler(0, nullptr, MAIN_EXIT_REQUEST);
      }));
  RunResult r = RunProgramInProcess(ProgramFolder("startup"), std::move(script));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.report, "");
}

TEST(Startup, WithoutItsResourceFileEndsWith255AfterTheStatusBoxAndNoWindow) {
  RunOptions options;
  options.atExit = [] {
    const char *caption = nullptr, *text = nullptr;
    UINT type = 0;
    Check(plat_message_box_last(&caption, &text, &type) && std::string(caption) == "Status", "no Status box");
    Check(gShell.windows[0] == -1 && GetActiveWindow() == nullptr, "a window was made");
  };
  RunResult r = RunProgramInProcess(ProgramFolder("nodravik", {"dravik.res", "dravik.txt"}), {}, options);
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.report, "");
}

TEST(Startup, WithoutTheAboutBoxsResourceFileEndsWith255AfterMakingTheMainWindow) {
  RunOptions options;
  // The toolkit has ended by now and its windows are gone: what is left to
  // see is that the main window was made and the logo resources released.
  options.atExit = [] {
    Check(gShell.windows[0] != -1 && gShell.programResFile != -1, "the main window was not made before the end");
    Check(gAbout.logoResFile == -1 && gAbout.packet == nullptr, "logo resources left");
  };
  RunResult r = RunProgramInProcess(ProgramFolder("noqvlogo", {"qvlogo.res", "qvlogo.txt"}), {}, options);
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.report, "");
}

TEST(Startup, SecondCopyEndsAtOnceWithStatus0AndNoWindow) {
  pid_t first = StartNamedProcess("dravik");
  ASSERT_GT(first, 0);
  RunOptions options;
  options.seeOtherProcesses = true;
  options.atExit = [] {
    Check(gShell.programResFile == -1 && gShell.windows[0] == -1, "the second copy loaded or made windows");
  };
  // The script never runs: the second copy returns before its event loop.
  RunResult r = RunProgramInProcess(ProgramFolder("second"), {}, options);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.report, "");
  ::kill(first, SIGKILL);
  ::waitpid(first, nullptr, 0);
}

// A copy the user runs beside the tests does not stop the tests' runs: each
// sees only its own processes.
TEST(Startup, ATestsRunCountsOnlyItselfWhateverElseRuns) {
  pid_t first = StartNamedProcess("dravik");
  ASSERT_GT(first, 0);
  pid_t probe = ::fork();
  if (probe == 0) _exit(OwnProcessList() ? 0 : 1);
  int status = 0;
  ::waitpid(probe, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
    GTEST_SKIP() << "this system grants no process-id namespace";
  }
  RunOptions options;
  options.atExit = [] { Check(gShell.windows[0] != -1, "the main window was not made"); };
  std::vector<Step> script;
  script.push_back(WaitFor(
      "main window shown", [] { return Shown(MainWindow()); },
      [] { ClickObject(ObjectOf(MainWindow(), MAIN_EXIT_BUTTON)); }));
  script.push_back(WaitFor("the program ends after Exit", [] { return false; }));
  RunResult r = RunProgramInProcess(ProgramFolder("beside-a-copy"), std::move(script), options);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.report, "");
  ::kill(first, SIGKILL);
  ::waitpid(first, nullptr, 0);
}

}  // namespace
