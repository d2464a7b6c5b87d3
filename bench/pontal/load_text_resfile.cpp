// Loading a generated text resource file of 10,000 entities (windows, each
// with a panel of text buttons and a text edit, and their strings) into
// environment 1: entities per second, and the peak resident memory of the
// process after the loads; and the time to unload it again. The unload is
// also run on a file four times as big, which should take four times as long.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/plat.h"
#include "pontal/db/database.h"
#include "pontal/uiapi.h"

namespace {

constexpr int kWindows = 1000;  // 1 window + 1 panel + 7 buttons + 1 edit each

// The base name of the generated file of that many windows.
std::string file_name(int windows) { return "big" + std::to_string(windows); }

// Writes the file of that many windows and its string file into dir.
void make_files(const std::string &dir, int windows) {
  const std::string base = dir + "/" + file_name(windows);
  FILE *res = std::fopen((base + ".res").c_str(), "w");
  FILE *txt = std::fopen((base + ".txt").c_str(), "w");
  std::fprintf(res, ";; Version 1; File Type 1;\nRESFILE (scw=1024, sch=768);\n");
  std::fprintf(txt, ";; Version 1;\n");
  int string_id = 1;
  for (int w = 1; w <= windows; ++w) {
    std::fprintf(txt, "id= %d,     lab= \"Window %d\";\n", string_id, w);
    std::fprintf(res, "WINDOW (nam=\"WN%d\", oid=%d, rbx=10, rby=10, rbw=400, rbh=300, lab=%d)\n{\n", w, w,
                 string_id++);
    std::fprintf(res, "PANEL (nam=\"PN1\", oid=1, rbw=380, rbh=280)\n{\n");
    for (int b = 1; b <= 7; ++b) {
      std::fprintf(txt, "id= %d,     lab= \"Button %d.%d\";\n", string_id, w, b);
      std::fprintf(res, "TEXT_BUTTON (nam=\"TB%d\", oid=%d, rbx=%d, rby=10, rbw=60, rbh=24, lab=%d);\n", b,
                   b + 1, b * 62, string_id++);
    }
    std::fprintf(res, "TEXT_EDIT (nam=\"TE9\", oid=9, rby=40, rbw=200, str=\"text %d\");\n}\n}\n", w);
  }
  std::fclose(res);
  std::fclose(txt);
}

std::string make_dir() {
  std::string dir = std::filesystem::temp_directory_path().string() + "/pontal_bench_" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  for (int windows : {kWindows, 4 * kWindows}) make_files(dir, windows);
  return dir;
}

// Environment 1 with the generated files on its search path, made once.
void start() {
  static const std::string dir = make_dir();
  static bool started = false;
  if (!started) {
    plat_setting_set("SCREEN", "headless");
    UI_uiapi_InitEnv();
    started = true;
  }
  UI_uiapi_SetResourceSearchPath(dir.c_str(), "american");
}

void BM_LoadTextResourceFile(benchmark::State &state) {
  start();
  int64_t entities = 0;
  for (auto _ : state) {
    int32_t id = UI_uiapi_LoadResourceFile(file_name(kWindows).c_str());
    if (id <= 0) {
      state.SkipWithError("load failed");
      break;
    }
    state.PauseTiming();
    EntDB *db = DbEnv(1);
    for (uint32_t slot = 1; slot <= db->highest; ++slot) entities += DbKind(1, static_cast<Entno>(slot)) != 0;
    UI_uiapi_UnloadResourceFile(id);
    state.ResumeTiming();
  }
  state.counters["entities/s"] = benchmark::Counter(static_cast<double>(entities), benchmark::Counter::kIsRate);
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_LoadTextResourceFile)->Unit(benchmark::kMillisecond);

// The way back: unloading the same file (entities, strings, the record), of
// state.range(0) windows.
void BM_UnloadTextResourceFile(benchmark::State &state) {
  start();
  const std::string name = file_name(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    int32_t id = UI_uiapi_LoadResourceFile(name.c_str());
    state.ResumeTiming();
    if (id <= 0 || UI_uiapi_UnloadResourceFile(id) != 0) {
      state.SkipWithError("load or unload failed");
      break;
    }
  }
}
BENCHMARK(BM_UnloadTextResourceFile)->Arg(kWindows)->Arg(4 * kWindows)->Unit(benchmark::kMillisecond);

}  // namespace
