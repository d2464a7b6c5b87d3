// Loading generated text resource files into environment 1, in entities per
// second: 10,000 entities (windows, each with a panel of text buttons and a
// text edit, and their strings), with the peak resident memory of the process
// after the loads; a wide form (one window of 1,000 to 8,000 text buttons);
// and 2,000 top-level windows. Loading should cost the same per entity however
// wide the form is. Beside each load, the tokenizer alone over the same bytes
// (both files, building nothing) is the limit a load can come near. And the
// time to unload the 10,000 entities again, and four times as many, which
// should take four times as long.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/plat.h"
#include "pontal/db/database.h"
#include "pontal/db/uiparse.h"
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

// The wide form: one window of that many text buttons, each with its label.
std::string wide_name(int buttons) {
  return "wide" + std::to_string(buttons);
}

void make_wide(const std::string &dir, int buttons) {
  const std::string base = dir + "/" + wide_name(buttons);
  FILE *res = std::fopen((base + ".res").c_str(), "w");
  FILE *txt = std::fopen((base + ".txt").c_str(), "w");
  std::fprintf(res, ";; Version 1; File Type 1;\nWINDOW (nam=\"WIDE\", oid=1, rbw=800, rbh=600, lab=1)\n{\n");
  std::fprintf(txt, ";; Version 1;\nid= 1,     lab= \"Wide form\";\n");
  for (int b = 1; b <= buttons; ++b) {
    std::fprintf(txt, "id= %d,     lab= \"Button %d\";\n", b + 1, b);
    std::fprintf(res, "TEXT_BUTTON (nam=\"TB%d\", oid=%d, rbx=%d, rby=%d, rbw=60, rbh=24, lab=%d);\n", b,
                 b + 1, (b % 10) * 62, (b / 10) * 26, b + 1);
  }
  std::fprintf(res, "}\n");
  std::fclose(res);
  std::fclose(txt);
}

// That many top-level windows, each with its label.
std::string windows_name(int windows) {
  return "top" + std::to_string(windows);
}

void make_windows(const std::string &dir, int windows) {
  const std::string base = dir + "/" + windows_name(windows);
  FILE *res = std::fopen((base + ".res").c_str(), "w");
  FILE *txt = std::fopen((base + ".txt").c_str(), "w");
  std::fprintf(res, ";; Version 1; File Type 1;\n");
  std::fprintf(txt, ";; Version 1;\n");
  for (int w = 1; w <= windows; ++w) {
    std::fprintf(txt, "id= %d,     lab= \"Window %d\";\n", w, w);
    std::fprintf(res, "WINDOW (nam=\"W%d\", oid=%d, rbx=10, rby=10, rbw=400, rbh=300, lab=%d)\n{\n}\n", w, w,
                 w);
  }
  std::fclose(res);
  std::fclose(txt);
}

constexpr int kTopLevelWindows = 2000;

std::string make_dir() {
  std::string dir = std::filesystem::temp_directory_path().string() + "/pontal_bench_" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  for (int windows : {kWindows, 4 * kWindows}) make_files(dir, windows);
  for (int buttons : {1000, 2000, 4000, 8000}) make_wide(dir, buttons);
  make_windows(dir, kTopLevelWindows);
  return dir;
}

const std::string &bench_dir() {
  static const std::string dir = make_dir();
  return dir;
}

// Environment 1 with the generated files on its search path, made once.
void start() {
  const std::string &dir = bench_dir();
  static bool started = false;
  if (!started) {
    plat_setting_set("SCREEN", "headless");
    UI_uiapi_InitEnv();
    started = true;
  }
  UI_uiapi_SetResourceSearchPath(dir.c_str(), "american");
}

// The live entities of environment 1.
int64_t live_entities() {
  int64_t entities = 0;
  EntDB *db = DbEnv(1);
  for (uint32_t slot = 1; slot <= db->highest; ++slot) entities += DbKind(1, static_cast<Entno>(slot)) != 0;
  return entities;
}

// Loads (and, untimed, unloads) the file name as often as the run asks;
// reports entities per second. Returns the entities of one load.
int64_t load_loop(benchmark::State &state, const std::string &name) {
  start();
  int64_t entities = 0, per_load = 0;
  for (auto _ : state) {
    int32_t id = UI_uiapi_LoadResourceFile(name.c_str());
    if (id <= 0) {
      state.SkipWithError("load failed");
      break;
    }
    state.PauseTiming();
    per_load = live_entities();
    entities += per_load;
    UI_uiapi_UnloadResourceFile(id);
    state.ResumeTiming();
  }
  state.counters["entities/s"] = benchmark::Counter(static_cast<double>(entities), benchmark::Counter::kIsRate);
  return per_load;
}

// Takes every token of one file; the tokens taken.
int64_t tokenize(const std::string &path) {
  ParseTokens t;
  if (t.open(path.c_str()) != UIP_PARSE_OPENED) return -1;
  int64_t tokens = 0;
  while (t.next() != UIP_TOK_EOF) ++tokens;
  t.release();
  return tokens;
}

// The tokenizer alone over the two files of name, reported in the entities
// per second a load of them would reach at that speed.
void tokenize_loop(benchmark::State &state, const std::string &name, int64_t entities_per_file) {
  const std::string base = bench_dir() + "/" + name;
  int64_t files = 0;
  for (auto _ : state) {
    if (tokenize(base + ".txt") < 0 || tokenize(base + ".res") < 0) {
      state.SkipWithError("tokenizer failed");
      break;
    }
    ++files;
  }
  state.counters["entities/s"] =
      benchmark::Counter(static_cast<double>(files * entities_per_file), benchmark::Counter::kIsRate);
}

void BM_LoadTextResourceFile(benchmark::State &state) {
  load_loop(state, file_name(kWindows));
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_LoadTextResourceFile)->Unit(benchmark::kMillisecond);

void BM_TokenizeTextResourceFile(benchmark::State &state) {
  tokenize_loop(state, file_name(kWindows), 10 * kWindows);
}
BENCHMARK(BM_TokenizeTextResourceFile)->Unit(benchmark::kMillisecond);

// One window and state.range(0) text buttons.
void BM_LoadWideForm(benchmark::State &state) {
  load_loop(state, wide_name(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_LoadWideForm)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_TokenizeWideForm(benchmark::State &state) {
  tokenize_loop(state, wide_name(static_cast<int>(state.range(0))), state.range(0) + 1);
}
BENCHMARK(BM_TokenizeWideForm)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_LoadTopLevelWindows(benchmark::State &state) {
  load_loop(state, windows_name(kTopLevelWindows));
}
BENCHMARK(BM_LoadTopLevelWindows)->Unit(benchmark::kMillisecond);

void BM_TokenizeTopLevelWindows(benchmark::State &state) {
  tokenize_loop(state, windows_name(kTopLevelWindows), kTopLevelWindows);
}
BENCHMARK(BM_TokenizeTopLevelWindows)->Unit(benchmark::kMillisecond);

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
