// The persistence store with 10,000 records of 0 to 4 KiB each (half runs
// of equal bytes, half literals of varying bytes, mixed within records):
// put, close (coding and writing the image), open (reading and decoding)
// and get, in records per second; the coder and decoder alone in MB/s of
// body; and beside them the same body written and read plain (one fwrite,
// one fread) as the baseline. The close syncs the new image to disk before
// renaming it into place; the baseline does not.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pontal/draw/persist.h"
#include "pontal/draw/persistrle.h"
#include "pontal/uipersist.h"

namespace {

constexpr int kRecords = 10000;

struct Records {
  std::vector<std::vector<uint8_t>> data;
  std::vector<uint8_t> body;  // the records as the image's body holds them
  Records() {
    uint32_t seed = 2024;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int i = 0; i < kRecords; ++i) {
      std::vector<uint8_t> d((next() >> 8) % 4097);
      for (size_t at = 0; at < d.size();) {
        const size_t piece = std::min<size_t>(d.size() - at, 1 + (next() >> 8) % 300);
        const bool run = (next() >> 12) & 1;
        const uint8_t b = static_cast<uint8_t>(next() >> 16);
        for (size_t k = 0; k < piece; ++k) d[at + k] = run ? b : static_cast<uint8_t>(b + k);
        at += piece;
      }
      const uint16_t id = static_cast<uint16_t>(i + 1);
      const uint32_t n = static_cast<uint32_t>(d.size());
      body.insert(body.end(), {uint8_t(id), uint8_t(id >> 8), uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)});
      body.insert(body.end(), d.begin(), d.end());
      data.push_back(std::move(d));
    }
  }
};

const Records &TheRecords() {
  static const Records records;
  return records;
}

std::string Path(const char *name) {
  const char *dir = std::getenv("TMPDIR");
  return std::string(dir != nullptr ? dir : "/tmp") + "/pontal_persist_bench_" + std::to_string(::getpid()) + name;
}

void PutAll() {
  const Records &r = TheRecords();
  for (int i = 0; i < kRecords; ++i)
    UI_uiapi_PersistPut(i + 1, static_cast<int32_t>(r.data[i].size()), r.data[i].data());
}

void BM_PersistPut(benchmark::State &state) {
  TheRecords();
  const std::string path = Path(".put");
  for (auto _ : state) {
    UIP_PersistReset();
    UI_uiapi_PersistOpen(UI_PERSIST_FILE, path.c_str());
    PutAll();
    UI_uiapi_PersistClose(0);
  }
  state.counters["records/s"] = benchmark::Counter(double{kRecords} * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_PersistClose(benchmark::State &state) {
  const std::string path = Path(".img");
  for (auto _ : state) {
    state.PauseTiming();
    UIP_PersistReset();
    std::remove(path.c_str());
    UI_uiapi_PersistOpen(UI_PERSIST_FILE, path.c_str());  // no image yet: the name is kept
    PutAll();
    state.ResumeTiming();
    if (UI_uiapi_PersistClose(1) != 0) state.SkipWithError("close failed");
  }
  state.counters["records/s"] = benchmark::Counter(double{kRecords} * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_PersistOpenGet(benchmark::State &state) {
  const std::string path = Path(".img");
  UIP_PersistReset();
  UI_uiapi_PersistOpen(UI_PERSIST_FILE, path.c_str());
  PutAll();
  UI_uiapi_PersistClose(1);
  const bool get = state.range(0) != 0;
  for (auto _ : state) {
    if (UI_uiapi_PersistOpen(UI_PERSIST_FILE, path.c_str()) != 0) state.SkipWithError("open failed");
    if (get)
      for (int i = 1; i <= kRecords; i += 97) benchmark::DoNotOptimize(UI_uiapi_PersistGet(i, nullptr));
    UI_uiapi_PersistClose(0);
  }
  state.counters["records/s"] = benchmark::Counter(double{kRecords} * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_Coder(benchmark::State &state) {
  const std::vector<uint8_t> &body = TheRecords().body;
  std::vector<uint8_t> out(2 * body.size());
  int64_t coded = 0;
  for (auto _ : state) benchmark::DoNotOptimize(coded = UIP_PersistEncode(body.data(), body.size(), out.data(), out.size()));
  state.SetBytesProcessed(static_cast<int64_t>(body.size()) * state.iterations());
  state.counters["coded/body"] = double(coded) / double(body.size());
}

void BM_Decoder(benchmark::State &state) {
  const std::vector<uint8_t> &body = TheRecords().body;
  std::vector<uint8_t> coded(2 * body.size()), back(body.size());
  coded.resize(static_cast<size_t>(UIP_PersistEncode(body.data(), body.size(), coded.data(), coded.size())));
  for (auto _ : state)
    benchmark::DoNotOptimize(UIP_PersistDecode(coded.data(), coded.size(), back.data(), back.size()));
  state.SetBytesProcessed(static_cast<int64_t>(body.size()) * state.iterations());
}

// The baseline: the same body written and read back plain.
void BM_PlainWriteRead(benchmark::State &state) {
  const std::vector<uint8_t> &body = TheRecords().body;
  const std::string path = Path(".plain");
  std::vector<uint8_t> back(body.size());
  for (auto _ : state) {
    FILE *f = std::fopen(path.c_str(), "wb");
    std::fwrite(body.data(), 1, body.size(), f);
    std::fclose(f);
    f = std::fopen(path.c_str(), "rb");
    benchmark::DoNotOptimize(std::fread(back.data(), 1, back.size(), f));
    std::fclose(f);
  }
  state.SetBytesProcessed(static_cast<int64_t>(body.size()) * state.iterations());
  state.counters["records/s"] = benchmark::Counter(double{kRecords} * state.iterations(), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_PersistPut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PersistClose)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PersistOpenGet)->Arg(0)->Arg(1)->ArgName("get")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Coder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decoder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWriteRead)->Unit(benchmark::kMillisecond);
