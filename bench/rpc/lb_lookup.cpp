// A global location-broker lookup of 1,000 entries, in entries per second:
// lb_$lookup_object against a global broker of this runtime on 127.0.0.1
// (three calls of 400, 400 and 200 entries), and beside it, in the same
// run, the three plain rpc_$sar calls that move the same request and reply
// bytes. The difference is the price of the client and its stubs (reading
// each entry, ordering the results).
#include <benchmark/benchmark.h>
#include <setjmp.h>

#include <vector>

#include "rpc/cominit.h"
#include "rpc/dce_pthread.h"
#include "rpc/lbint.h"
#include "rpc/pfm15.h"
#include "tests/rpc/lb/lbserver.h"

namespace {

constexpr unsigned kEntries = 1000;

struct Setup {
  lbtest::GlbServerRun *run = new lbtest::GlbServerRun();  // lives as long as the process
  socket_$addr_t addr{};
  bool ok = false;
  Setup() {
    dce_pthread_init();
    rpc__init();
    lbtest::GlbServer().db = lbtest::GlbServerTable(kEntries);
    ok = run->start(&addr);
    unsigned32 st;
    lb_$set_glb_address(&addr, 16, &st);
    ok = ok && st == 0;
  }
};

Setup &setup() {
  static Setup s;
  return s;
}

void BM_LbLookupObject(benchmark::State &state) {
  if (!setup().ok) return state.SkipWithError("no server");
  std::vector<lb_$entry_t> results(kEntries);
  const uuid_$t nil{};
  for (auto _ : state) {
    unsigned32 handle = 0, count = 0, st;
    pfm_$cleanup_rec_t rec;
    if (pfm_$cleanup(setjmp(rec.buf), &rec) != pfm_$cleanup_set) return state.SkipWithError("signalled");
    lb_$lookup_object(&nil, &handle, kEntries, &count, results.data(), &st);
    pfm_$rls_cleanup(&rec, &st);
    if (count != kEntries) return state.SkipWithError("short lookup");
  }
  state.counters["entries/s"] = benchmark::Counter(double(kEntries) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LbLookupObject)->UseRealTime();

// One rpc_$sar of a lookup request; the reply length, 0 when signalled.
unsigned32 Sar(rpc_$handle_t h, lb__request_t *req, unsigned8 *reply_buf) {
  pfm_$cleanup_rec_t rec;
  if (pfm_$cleanup(setjmp(rec.buf), &rec) != pfm_$cleanup_set) return 0;
  unsigned8 *reply;
  unsigned32 len = 0, st;
  rpc_$drep_t drep;
  unsigned8 must_free = 0;
  rpc_$sar(h, rpc_$idempotent, &glb_v4_c_ifspec, lb__op_lookup, req->buf, lb__lookup_body_len, reply_buf,
           lb__frame_buffer_size, &reply, &len, &drep, &must_free, &st);
  if (must_free) rpc_$free(reply);
  pfm_$rls_cleanup(&rec, &st);
  return len;
}

void BM_SarSameBytes(benchmark::State &state) {
  if (!setup().ok) return state.SkipWithError("no server");
  unsigned32 st;
  const uuid_t nil{};
  rpc_$handle_t h = rpc_$bind(&nil, &setup().addr, 16, &st);
  const uuid_$t any{};
  unsigned8 reply_buf[lb__frame_buffer_size];
  for (auto _ : state) {
    unsigned32 moved = 0;
    for (unsigned32 position : {0u, 400u, 800u}) {
      lb__request_t req;
      lb__request_lookup(&req, 0, &any, &any, &any, position, position == 800 ? 200 : 400);
      moved += Sar(h, &req, reply_buf);
    }
    if (moved != 3 * 16 + 136 * kEntries) return state.SkipWithError("short reply");
  }
  state.counters["entries/s"] = benchmark::Counter(double(kEntries) * state.iterations(), benchmark::Counter::kIsRate);
  rpc_$free_handle(h, &st);
}
BENCHMARK(BM_SarSameBytes)->UseRealTime();

}  // namespace
