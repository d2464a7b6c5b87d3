// Running the program inside a test: WinMain in a forked child on the
// headless screen, driven by a script whose steps run on the program's own
// thread between its messages (a thread timer), so that the steps read the
// toolkit's state and inject input exactly where a user's input would come
// in. The child reports what went wrong over a pipe; its exit status is the
// program's. A fork per run: the program ends the process from inside its
// Exit handler, and the platform's screen is chosen once a process.
#ifndef TESTS_DRAVIK_PROGRAMRUN_H
#define TESTS_DRAVIK_PROGRAMRUN_H

#include <stdint.h>
#include <sys/types.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/windows.h"
#include "pontal/uievent.h"

namespace dravik_test {

// A copy of the program's resource files (and its logo) in a new test
// folder, but the files named in without; the folder's path.
std::string ProgramFolder(const char *what, std::initializer_list<const char *> without = {});

// One step: ready is asked on every tick until it holds, then act runs once.
// A step that is never ready within the run's patience fails the run.
struct Step {
  std::string what;
  std::function<bool()> ready;
  std::function<void()> act;
};

struct RunResult {
  int status = -1;     // the exit status; -1 when killed or ended by a signal
  std::string report;  // one line for every failure the script saw
};

struct RunOptions {
  std::vector<std::pair<std::string, std::string>> env;       // set in the child
  std::vector<std::pair<std::string, std::string>> settings;  // platform settings
  // Runs in the child as the process ends (from exit, also the program's
  // own), to check what the program left behind.
  std::function<void()> atExit;
  // The child's standard error goes to this file when it is not empty.
  std::string stderrFile;
  // The program counts its running copies: set, it sees the machine's
  // processes (a second copy's test); clear, only its own (OwnProcessList).
  bool seeOtherProcesses = false;
};

// Runs WinMain in dir in a child process and returns how it ended. The
// child ends within a minute or is killed.
RunResult RunProgramInProcess(const std::string &dir, std::vector<Step> script,
                              const RunOptions &options = {});

// In a child just forked to run the program: moves the run into a
// process-id namespace of its own with /proc mounted anew, so that the
// program, which ends at once when it finds another running copy of
// itself, counts only itself whatever else the machine runs (a copy the
// user runs, another test's). Returns in the namespace's first process,
// which runs on; the calling process stays outside, waits for it and ends
// as it ends (and the first process is killed when the caller is). Returns
// false, with nothing changed, where the system grants no namespace.
bool OwnProcessList();

// Starts a process that does nothing but wait, named name (as the system
// shows it in /proc), and returns once /proc shows that name; -1 when it
// cannot. The caller kills and reaps it.
pid_t StartNamedProcess(const char *name);

// Inside a script: records a failure in the run's report.
void Fail(const std::string &message);
// Inside a script: checks a condition, recording message when it fails.
bool Check(bool condition, const std::string &message);

// Inside a running program: the native window of a toolkit object (null
// when it has none) and whether it is shown.
HWND NativeWindow(int32_t object);
bool Shown(int32_t object);
// The screen rectangle of an object's native window, frame included.
RECT ScreenRect(int32_t object);
// A left click, through the platform's injected input, at the middle of an
// object's native window.
void ClickObject(int32_t object);
// The object number n of window, as the program sees it.
int32_t ObjectOf(int32_t window, int32_t n);

// The program's main, help and about windows (-1 before they exist), a
// window's title, and whether object has handler registered for kind with
// clientData.
int32_t MainWindow();
int32_t HelpWindow();
int32_t AboutWindow();
std::string TitleOf(int32_t object);
bool Registered(int32_t object, uint32_t kind, EventHandlerProc handler, uintptr_t clientData);
// A step that waits for ready, then acts (or does nothing).
Step WaitFor(const std::string &what, std::function<bool()> ready, std::function<void()> act = nullptr);

// What the screen shows, read once (0x00RRGGBB, rows top-down).
struct Screen {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const;  // 0xFFFFFFFF outside
};
Screen ReadScreen();
// Writes what the screen shows as a PNG file into the build folder
// ("dravik-<name>.png"), for a look.
void SaveScreen(const Screen &screen, const std::string &name);

}  // namespace dravik_test

#endif
