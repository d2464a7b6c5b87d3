// Saving and restoring an object graph through the container classes'
// store, against a baseline written with the standard library alone.
//
// The graph: a list of 1,000 lists, each holding 100 new objects and ten
// second references to objects met earlier (100,000 objects). The baseline
// writes the same graph as records of the same shape (u16 tag, u32 count,
// u32 back reference) to a plain binary file, tracks identity with an
// std::unordered_map keyed by address, and reads it back into the same
// classes. Both run in every iteration; the counters give objects per second
// of each (save plus restore) and the ratio baseline / store.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "zt/ztstore.h"

namespace {

constexpr int kLists = 1000, kNew = 100, kSecond = 10;
constexpr double kObjects = double{kLists} * kNew;

struct Graph {
  ZTDlistCollectables root;
  std::vector<ZTCollectable *> objects;
  Graph() {
    uint32_t seed = 12345;
    for (int l = 0; l < kLists; ++l) {
      auto *list = new ZTDlistCollectables;
      for (int i = 0; i < kNew; ++i) {
        objects.push_back(new ZTCollectable);
        list->append(objects.back());
      }
      for (int i = 0; i < kSecond; ++i) {
        seed = seed * 1103515245u + 12345u;
        list->append(objects[(seed >> 8) % objects.size()]);
      }
      root.append(list);
    }
  }
  ~Graph() {
    for (ZTCollectable *o : objects) delete o;
    root.clearAndDelete();
  }
};

// Deletes a restored list of lists and the objects they hold.
void deleteRestored(ZTCollectable *root) {
  auto *lists = dynamic_cast<ZTDlistCollectables *>(root);
  if (!lists) throw std::runtime_error("graph did not come back");
  ZTIdentitySet all(1 << 16);
  lists->apply(
      [](ZTCollectable *l, void *all) {
        static_cast<ZTCollectionBase *>(l)->apply(
            [](ZTCollectable *o, void *all) { static_cast<ZTIdentitySet *>(all)->insert(o); }, all);
      },
      &all);
  if (all.entries() != kLists * kNew) throw std::runtime_error("objects lost");
  all.clearAndDelete();
  lists->clearAndDelete();
  delete lists;
}

// ---- the baseline ----

void put16(FILE *f, uint16_t v) {
  const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
  std::fwrite(b, 2, 1, f);
}
void put32(FILE *f, uint32_t v) {
  const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
  std::fwrite(b, 4, 1, f);
}
uint16_t get16(FILE *f) {
  unsigned char b[2] = {};
  if (std::fread(b, 2, 1, f) != 1) throw std::runtime_error("short read");
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}
uint32_t get32(FILE *f) {
  unsigned char b[4] = {};
  if (std::fread(b, 4, 1, f) != 1) throw std::runtime_error("short read");
  return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
}

constexpr uint16_t kObjectTag = 1, kListTag = 2, kBackTag = 0xFFFF;

void baselineSave(FILE *f, const ZTCollectable *x, std::unordered_map<const void *, uint32_t> &numbers) {
  const auto [at, fresh] = numbers.try_emplace(x, static_cast<uint32_t>(numbers.size()));
  if (!fresh) {
    put16(f, kBackTag);
    put32(f, at->second);
    return;
  }
  const auto *list = dynamic_cast<const ZTDlistCollectables *>(x);
  put16(f, list ? kListTag : kObjectTag);
  if (!list) return;
  put32(f, list->entries());
  for (const ZTDlink *l = list->engine.firstLink(); !list->engine.isTail(l); l = l->next)
    baselineSave(f, l->member, numbers);
}

ZTCollectable *baselineRestore(FILE *f, std::vector<ZTCollectable *> &table) {
  const uint16_t tag = get16(f);
  if (tag == kBackTag) return table.at(get32(f));
  if (tag == kObjectTag) return table.emplace_back(new ZTCollectable);
  auto *list = new ZTDlistCollectables;
  table.push_back(list);
  for (uint32_t n = get32(f); n; --n) list->append(baselineRestore(f, table));
  return list;
}

double seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

void SaveAndRestore100kObjects(benchmark::State &state) {
  const Graph graph;
  FILE *f = std::tmpfile();
  std::vector<char> buffer(1 << 16);
  std::setvbuf(f, buffer.data(), _IOFBF, buffer.size());
  double store = 0, base = 0;
  for (auto _ : state) {
    const double before = store + base;
    auto start = std::chrono::steady_clock::now();
    std::rewind(f);
    {
      ZTBinaryFile file(f);
      saveObjectGraph(file, &graph.root);
      std::fflush(f);
      std::rewind(f);
      ZTCollectable *back = nullptr;
      restoreObjectGraph(file, back);
      store += seconds(start);
      deleteRestored(back);
    }

    start = std::chrono::steady_clock::now();
    std::rewind(f);
    {
      std::unordered_map<const void *, uint32_t> numbers;
      baselineSave(f, &graph.root, numbers);
      std::fflush(f);
      std::rewind(f);
      std::vector<ZTCollectable *> table;
      ZTCollectable *back = baselineRestore(f, table);
      base += seconds(start);
      deleteRestored(back);
    }
    // The time of both round trips, without the deletions.
    state.SetIterationTime(store + base - before);
  }
  std::fclose(f);
  const double n = kObjects * static_cast<double>(state.iterations());
  state.counters["store_objects_per_s"] = n / store;
  state.counters["baseline_objects_per_s"] = n / base;
  state.counters["baseline_over_store"] = store / base;
}
BENCHMARK(SaveAndRestore100kObjects)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
