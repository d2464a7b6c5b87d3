// A form of 1,000 controls (100 titled panels, each with 4 text buttons, 3
// text areas and 3 single-line text edits) made from its description and
// shown until its first paint has reached the X server: the toolkit loading
// its resource file, generating and mapping the window, beside GTK 3's
// GtkBuilder building and showing the same form from an equivalent UI
// description (a fixed container of frames, each a fixed container of
// buttons, labels and entries at the same boxes). Both run under one private
// Xvfb that the program starts. Each iteration times description to first
// paint; closing the window is not timed.
//
// The FirstForm cases time the same road in a fresh process, start-up
// included (the toolkit's environment, fonts and first surfaces; GTK's
// gtk_init): each iteration starts this program again with
// PONTAL_FIRST_FORM set, which makes its main show the form once, timed
// from before its first toolkit (or GTK) call, and report the time. Library
// loading (GTK's libraries are loaded in both) is not counted; process_ms
// counts from fork to the report, cpu_ms the processor time of the copy
// (steadier than the times on a busy machine).
//
// GTK is only this program's: the GTK case is built when the build finds
// GTK 3 (PONTAL_BENCH_GTK). Without Xvfb the cases report an error.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/plat.h"
#include "platform/winuser.h"
#include "pontal/db/database.h"
#include "pontal/uiapi.h"
#include "pontal/uiobject.h"
#include "tests/xvfbstart.h"

#ifdef PONTAL_BENCH_GTK
#include <gtk/gtk.h>
#endif

namespace {

constexpr int kColumns = 10, kRows = 10;
constexpr int kPanelW = 182, kPanelH = 100;
constexpr int kControlsPerPanel = 10;  // 4 buttons, 3 text areas, 3 text edits
constexpr int kClientW = 10 + kColumns * (kPanelW + 6), kClientH = 10 + kRows * (kPanelH + 6);

struct Box {
  int x, y, w, h;
};

Box PanelBox(int p) {
  return {10 + (p % kColumns) * (kPanelW + 6), 10 + (p / kColumns) * (kPanelH + 6), kPanelW, kPanelH};
}

// Control i of a panel, inside the panel: two rows of five.
Box ControlBox(int i) {
  return {6 + (i % 5) * 35, 22 + (i / 5) * 36, 33, 30};
}

enum Kind { kButton, kArea, kEdit };
Kind KindOf(int i) {
  return i < 4 ? kButton : i < 7 ? kArea : kEdit;
}

// One private X server for the whole run.
struct XServer {
  pid_t pid = -1;
  std::string display = xvfb::start("2048x1280x24", &pid);
  XServer() {
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
  }
  ~XServer() { xvfb::stop(pid); }
  bool up() const { return !display.empty(); }
};

XServer &Server() {
  static XServer server;
  return server;
}

// True once the server is up and the case's one-time start (run once) is
// done; else the case reports the missing server.
template <typename Start>
bool Ready(benchmark::State &state, Start start) {
  if (!Server().up()) {
    state.SkipWithError("Xvfb is not installed");
    return false;
  }
  static bool started = false;
  if (!started) {
    started = true;
    start();
  }
  return true;
}

// A folder of this run, removed at its end.
struct Folder {
  std::string path = "/tmp/pontal-genwindow-bench-" + std::to_string(getpid());
  Folder() { mkdir(path.c_str(), 0700); }
  ~Folder() {
    for (const char *file : {"/form.res", "/form.txt"}) unlink((path + file).c_str());
    rmdir(path.c_str());
  }
};

// The form's resource file and string file in a folder of their own.
std::string ResourceFolder() {
  static Folder place;
  static std::string folder;
  if (!folder.empty()) return folder;
  folder = place.path;
  std::ofstream res(folder + "/form.res"), txt(folder + "/form.txt");
  res << ";; Version 1; File Type 1;\n";
  res << "WINDOW (nam=\"FORM\", oid=1, lab=1, rbx=0, rby=0, rbw=" << kClientW << ", rbh=" << kClientH
      << ", dec=15);\n{\n";
  txt << ";; Version 1;\nid= 1, lab= \"Form\";\n";
  int oid = 2, label = 2;
  for (int p = 0; p < kColumns * kRows; ++p) {
    const Box b = PanelBox(p);
    txt << "id= " << label << ", lab= \"Panel " << p << "\";\n";
    res << "  PANEL (nam=\"P" << p << "\", oid=" << oid++ << ", lab=" << label++ << ", rbx=" << b.x
        << ", rby=" << b.y << ", rbw=" << b.w << ", rbh=" << b.h << ");\n  {\n";
    for (int i = 0; i < kControlsPerPanel; ++i) {
      const Box c = ControlBox(i);
      const std::string geometry = ", rbx=" + std::to_string(c.x) + ", rby=" + std::to_string(c.y) +
                                   ", rbw=" + std::to_string(c.w) + ", rbh=" + std::to_string(c.h) + ");\n";
      const std::string name = "C" + std::to_string(p) + "_" + std::to_string(i);
      switch (KindOf(i)) {
        case kButton:
          txt << "id= " << label << ", lab= \"B" << i << "\";\n";
          res << "    TEXT_BUTTON (nam=\"" << name << "\", oid=" << oid++ << ", lab=" << label++ << geometry;
          break;
        case kArea:
          txt << "id= " << label << ", lab= \"A" << i << "\";\n";
          res << "    TEXT_AREA (nam=\"" << name << "\", oid=" << oid++ << ", lab=" << label++ << geometry;
          break;
        case kEdit:
          res << "    TEXT_EDIT (nam=\"" << name << "\", oid=" << oid++ << ", opt=1, str=\"E" << i << "\""
              << geometry;
          break;
      }
    }
    res << "  }\n";
  }
  res << "}\n";
  return folder;
}

void Pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

void ToolkitStart(const std::string &folder) {
  plat_setting_set("SCREEN", "x11");
  unsetenv("QVAPPLRESPATH");
  unsetenv("QVLANG");
  UI_uiapi_InitEnv();
  UI_uiapi_SetResourceSearchPath(folder.c_str(), "american");
}

// Loads, generates and shows the form until its first paint has reached
// the server: the form's resource-file id and its window, or -1 when it was
// never painted.
int32_t ToolkitShowForm(HWND *window) {
  const Box last = PanelBox(kColumns * kRows - 1), edit = ControlBox(kControlsPerPanel - 1);
  const int32_t rf = UI_uiapi_LoadResourceFile("form");
  const int32_t w = UI_uiapi_FindWinById(rf, 1);
  UI_uiapi_InitWindow(w);
  UI_uiapi_MapObject(w);
  *window = static_cast<HWND>(DbRecord(1, static_cast<Entno>(w))->handle);
  POINT origin{0, 0};
  ClientToScreen(*window, &origin);
  const int ex = origin.x + last.x + edit.x + edit.w - 6, ey = origin.y + last.y + edit.y + edit.h / 2 + 2;
  // Every message pumped, nothing is left to paint; plat_screen_pixel
  // presents what was painted and reads the server's pixels back (a round
  // trip), so the first paint has reached the server when the last edit's
  // inside shows white.
  for (int tries = 0; tries <= 1000; ++tries) {
    Pump();
    if (plat_screen_pixel(ex, ey) == 0xFFFFFFu) return rf;
  }
  return -1;
}

void BM_ToolkitLoadGenerateShow(benchmark::State &state) {
  if (!Ready(state, [] { ToolkitStart(ResourceFolder()); })) return;
  for (auto _ : state) {
    HWND window = nullptr;
    const int32_t rf = ToolkitShowForm(&window);
    if (rf < 0) state.SkipWithError("the form was not painted");
    state.PauseTiming();
    DestroyWindow(window);
    UI_uiapi_UnloadResourceFile(rf);
    Pump();
    state.ResumeTiming();
  }
  state.counters["controls"] = kColumns * kRows * kControlsPerPanel;
}
BENCHMARK(BM_ToolkitLoadGenerateShow)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- The first form of a fresh process ----

constexpr const char *kFirstFormVariable = "PONTAL_FIRST_FORM";
constexpr const char *kReportVariable = "PONTAL_FIRST_FORM_FD";
constexpr const char *kFolderVariable = "PONTAL_FIRST_FORM_DIR";

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// In the started copy: writes the milliseconds (negative on failure) to
// the report pipe and ends the process without its teardown.
[[noreturn]] void Report(double ms) {
  const char *fd = std::getenv(kReportVariable);
  if (fd != nullptr) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double cpu = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                       (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    const std::string text = std::to_string(ms) + " " + std::to_string(cpu) + "\n";
    if (write(std::atoi(fd), text.data(), text.size()) < 0) _exit(2);
  }
  _exit(0);
}

void ToolkitFirstForm() {
  const char *folder = std::getenv(kFolderVariable);
  const Clock::time_point start = Clock::now();
  ToolkitStart(folder != nullptr ? folder : "");
  HWND window = nullptr;
  Report(ToolkitShowForm(&window) < 0 ? -1.0 : MsSince(start));
}

#ifdef PONTAL_BENCH_GTK
void GtkFirstForm();
#endif

// The work of a copy started with kFirstFormVariable; never returns.
[[noreturn]] void RunFirstFormCopy(const char *which) {
  if (std::strcmp(which, "toolkit") == 0) ToolkitFirstForm();
#ifdef PONTAL_BENCH_GTK
  if (std::strcmp(which, "gtk") == 0) GtkFirstForm();
#endif
  Report(-1.0);
}

// Starts this program again to show its first form: the copy's time, -1 on
// failure; *processMs the time from fork to the report, *cpuMs the
// processor time the copy used (the X server's is not counted).
double FirstFormInFreshProcess(const char *which, double *processMs, double *cpuMs) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    setenv(kFirstFormVariable, which, 1);
    setenv(kReportVariable, std::to_string(fds[1]).c_str(), 1);
    setenv(kFolderVariable, ResourceFolder().c_str(), 1);
    execl("/proc/self/exe", "first-form", static_cast<char *>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string text;
  char c;
  while (pid > 0 && read(fds[0], &c, 1) == 1 && c != '\n') text += c;
  *processMs = MsSince(start);
  close(fds[0]);
  if (pid > 0) waitpid(pid, nullptr, 0);
  if (text.empty()) return -1;
  const size_t space = text.find(' ');
  *cpuMs = space == std::string::npos ? 0 : std::atof(text.c_str() + space + 1);
  return std::atof(text.c_str());
}

void FirstForm(benchmark::State &state, const char *which) {
  if (!Ready(state, [] {})) return;
  ResourceFolder();
  double process = 0, cpu = 0;
  for (auto _ : state) {
    double processMs = 0, cpuMs = 0;
    const double ms = FirstFormInFreshProcess(which, &processMs, &cpuMs);
    if (ms < 0) {
      state.SkipWithError("the copy did not show its form");
      break;
    }
    state.SetIterationTime(ms / 1000.0);
    process += processMs;
    cpu += cpuMs;
  }
  state.counters["process_ms"] = benchmark::Counter(process, benchmark::Counter::kAvgIterations);
  state.counters["cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
  state.counters["controls"] = kColumns * kRows * kControlsPerPanel;
}

void BM_ToolkitFirstForm(benchmark::State &state) { FirstForm(state, "toolkit"); }
BENCHMARK(BM_ToolkitFirstForm)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

#ifdef PONTAL_BENCH_GTK

// The equivalent GtkBuilder description.
std::string GtkForm() {
  std::string ui =
      "<interface><object class=\"GtkWindow\" id=\"window\"><property name=\"title\">Form</property>"
      "<property name=\"default-width\">" +
      std::to_string(kClientW) + "</property><property name=\"default-height\">" + std::to_string(kClientH) +
      "</property><child><object class=\"GtkFixed\">";
  auto size = [](const Box &b) {
    return "<property name=\"width-request\">" + std::to_string(b.w) +
           "</property><property name=\"height-request\">" + std::to_string(b.h) + "</property>";
  };
  auto place = [](const Box &b) {
    return "<packing><property name=\"x\">" + std::to_string(b.x) + "</property><property name=\"y\">" +
           std::to_string(b.y) + "</property></packing>";
  };
  for (int p = 0; p < kColumns * kRows; ++p) {
    const Box b = PanelBox(p);
    ui += "<child><object class=\"GtkFrame\"><property name=\"label\">Panel " + std::to_string(p) +
          "</property>" + size(b) + "<child><object class=\"GtkFixed\">";
    for (int i = 0; i < kControlsPerPanel; ++i) {
      const Box c = ControlBox(i);
      // The frame's inside starts below its label: the toolkit's boxes count
      // from the panel's corner.
      const Box inside{c.x - 2, c.y - 18, c.w, c.h};
      switch (KindOf(i)) {
        case kButton:
          ui += "<child><object class=\"GtkButton\"><property name=\"label\">B" + std::to_string(i) +
                "</property>";
          break;
        case kArea:
          ui += "<child><object class=\"GtkLabel\"><property name=\"label\">A" + std::to_string(i) +
                "</property>";
          break;
        case kEdit:
          ui += "<child><object class=\"GtkEntry\"><property name=\"text\">E" + std::to_string(i) +
                "</property><property name=\"width-chars\">1</property>";
          break;
      }
      ui += size(c) + "</object>" + place(inside) + "</child>";
    }
    ui += "</object></child></object>" + place(b) + "</child>";
  }
  ui += "</object></child></object></interface>";
  return ui;
}

gboolean Drawn(GtkWidget *, cairo_t *, gpointer done) {
  *static_cast<bool *>(done) = true;
  return FALSE;
}

// Builds the form from its description and shows it until its first paint
// has reached the server: its window; *builder is the caller's.
GtkWidget *GtkShowForm(const std::string &ui, GtkBuilder **builder) {
  *builder = gtk_builder_new_from_string(ui.c_str(), static_cast<gssize>(ui.size()));
  GtkWidget *window = GTK_WIDGET(gtk_builder_get_object(*builder, "window"));
  bool drawn = false;
  const gulong handler = g_signal_connect_after(window, "draw", G_CALLBACK(Drawn), &drawn);
  gtk_widget_show_all(window);
  while (!drawn) gtk_main_iteration();
  g_signal_handler_disconnect(window, handler);
  // The frame is copied to the window when the draw returns; the round
  // trip makes sure the server has it.
  while (gtk_events_pending()) gtk_main_iteration();
  gdk_display_sync(gdk_display_get_default());
  return window;
}

void BM_GtkBuilderBuildShow(benchmark::State &state) {
  if (!Ready(state, [] { gtk_init(nullptr, nullptr); })) return;
  const std::string ui = GtkForm();
  for (auto _ : state) {
    GtkBuilder *builder = nullptr;
    GtkWidget *window = GtkShowForm(ui, &builder);
    state.PauseTiming();
    gtk_widget_destroy(window);
    g_object_unref(builder);
    while (gtk_events_pending()) gtk_main_iteration();
    state.ResumeTiming();
  }
  state.counters["controls"] = kColumns * kRows * kControlsPerPanel;
}
BENCHMARK(BM_GtkBuilderBuildShow)->Unit(benchmark::kMillisecond)->UseRealTime();

void GtkFirstForm() {
  const Clock::time_point start = Clock::now();
  gtk_init(nullptr, nullptr);
  GtkBuilder *builder = nullptr;
  GtkShowForm(GtkForm(), &builder);
  Report(MsSince(start));
}

void BM_GtkFirstForm(benchmark::State &state) { FirstForm(state, "gtk"); }
BENCHMARK(BM_GtkFirstForm)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

#endif

}  // namespace

// The benchmark library's main, but for a copy started to show its first
// form.
int main(int argc, char **argv) {
  if (const char *which = std::getenv(kFirstFormVariable)) RunFirstFormCopy(which);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
