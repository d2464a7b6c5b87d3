// UUID creation per second on one thread and on four at once: the module's
// one mutex serialises creators, and a clock tick holds at most 32768 UUIDs,
// so the four-thread figure shows what sharing the generator costs. Items
// per second is the figure (real time, all threads together).
#include <benchmark/benchmark.h>

#include "rpc/uuid.h"

namespace {

void BM_UuidCreate(benchmark::State &state) {
  uuid_t u;
  unsigned32 status;
  for (auto _ : state) {
    uuid_create(&u, &status);
    benchmark::DoNotOptimize(u);
  }
  if (status != 0) state.SkipWithError("uuid_create failed");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UuidCreate)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace
