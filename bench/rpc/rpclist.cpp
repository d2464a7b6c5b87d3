// Lookaside lists against the heap: allocate/free pairs of one 256-byte
// element per iteration, through a list with its own mutex (held around the
// calls, as its owner does) and a list on the global lookaside mutex, and
// as plain malloc/free of the same size in the same run.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include "rpc/cominit.h"
#include "rpc/dce_pthread.h"
#include "rpc/rpclist.h"
#include "rpc/rpcmutex.h"

namespace {

constexpr unsigned32 kElementSize = 256;

void BM_LookasideOwnMutex(benchmark::State &state) {
  dce_pthread_init();
  dce_pthread_mutex_t mutex = nullptr;
  RPC_MUTEX_INIT(mutex);
  rpc_list_desc_t list;
  rpc__list_desc_init(&list, 16, kElementSize, 99, nullptr, nullptr, &mutex, nullptr);
  RPC_MUTEX_LOCK(mutex);
  rpc__list_element_free(&list, rpc__list_element_alloc(&list, TRUE));
  RPC_MUTEX_UNLOCK(mutex);
  for (auto _ : state) {
    RPC_MUTEX_LOCK(mutex);
    void *e = rpc__list_element_alloc(&list, TRUE);
    benchmark::DoNotOptimize(e);
    rpc__list_element_free(&list, e);
    RPC_MUTEX_UNLOCK(mutex);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookasideOwnMutex);

void BM_LookasideGlobalMutex(benchmark::State &state) {
  dce_pthread_init();
  rpc__init();
  rpc_list_desc_t list;
  rpc__list_desc_init(&list, 16, kElementSize, 99, nullptr, nullptr, nullptr, nullptr);
  rpc__list_element_free(&list, rpc__list_element_alloc(&list, TRUE));
  for (auto _ : state) {
    void *e = rpc__list_element_alloc(&list, TRUE);
    benchmark::DoNotOptimize(e);
    rpc__list_element_free(&list, e);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookasideGlobalMutex);

// What the runtime would do without a list: a zero-filled heap block.
void BM_MallocFree(benchmark::State &state) {
  for (auto _ : state) {
    void *e = malloc(kElementSize);
    memset(e, 0, kElementSize);
    benchmark::DoNotOptimize(e);
    free(e);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MallocFree);

}  // namespace
