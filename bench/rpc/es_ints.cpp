// The encoding services' fixed-buffer style encoding and then decoding an
// array of 1,000,000 32-bit integers (the 56-byte header and 4 MB of NDR),
// beside libtirpc's XDR encoding and decoding the same array on an xdrmem
// buffer. Bytes per second of the encoded data is the figure.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "rpc/comif.h"
#include "rpc/ndr/ndres.h"
#include "rpc/ndr/ndrunmar.h"
#include "rpc/ndr/stubexc.h"
#include "rpc/ndr/stubflow.h"
#include "bench/rpc/ndr_bench.h"

#ifdef PONTAL_BENCH_TIRPC
#include <rpc/xdr.h>
#endif

namespace {

using namespace ndrbench;


// One operation: a fixed array of kInts longs.
struct Interface {
  std::vector<unsigned8> tv;
  unsigned32 list = 0;
  rpc_if_rep_t ifspec{};
  Interface() {
    Vector v;
    while ((v.b.size() + 1) % 4) v.byte(0);
    unsigned32 def = static_cast<unsigned32>(v.b.size());
    v.byte(1);
    v.word(0);
    v.word(kInts - 1);
    v.byte(9);
    v.word(0);
    list = static_cast<unsigned32>(v.b.size() - 4);
    v.byte(20);
    v.byte(0);
    v.word(0);
    v.word(def);
    v.byte(254);
    tv = v.finish();
    ifspec.ifspec_vers = 1;
    ifspec.vers = 1;
    ifspec.id = {0x5e5e5e5e, 1, 2, 3, 4, {5, 6, 7, 8, 9, 10}};
    ifspec.syntax_vector = {1, rpc_g_ndr_syntax_id};
  }
};

constexpr size_t kEncoded = 56 + kInts * 4;

void run(idl_es_handle_t h, Interface &iface, pointer_t data, bool decode, benchmark::State &state) {
  rpc_ss_marsh_state_t *ms;
  unsigned32 index;
  pointer_t params[] = {data};
  rpc__es_start_operation(h, &iface.ifspec, iface.tv.data(), 0, RPC_ES_ENCODE_OR_DECODE, &index, &ms);
  ms->param_vector = params;
  if (decode)
    rpc__ndr_unmarshall_interp(1, iface.list, params, ms);
  else
    rpc__ndr_marshall_interp(1, iface.list, params, ms);
  rpc__es_end_operation(ms);
  if (ms->status != 0) state.SkipWithError("the operation failed");
}

void BM_EsEncodeInts(benchmark::State &state) {
  rpc__stub_init_once();
  static Interface iface;
  std::vector<signed32> data = ints();
  auto *buffer = static_cast<unsigned8 *>(aligned_alloc(8, kEncoded + 8));
  unsigned32 size = 0, st;
  for (auto _ : state) {
    idl_es_handle_t h;
    idl_es_encode_fixed_buffer(buffer, kEncoded + 8, &size, &h, &st);
    run(h, iface, data.data(), false, state);
    idl_es_handle_free(&h, &st);
    benchmark::DoNotOptimize(buffer);
  }
  if (size != kEncoded) state.SkipWithError("unexpected encoded size");
  free(buffer);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kEncoded));
}
BENCHMARK(BM_EsEncodeInts)->Unit(benchmark::kMicrosecond);

void BM_EsDecodeInts(benchmark::State &state) {
  rpc__stub_init_once();
  static Interface iface;
  std::vector<signed32> data = ints(), out(kInts);
  auto *buffer = static_cast<unsigned8 *>(aligned_alloc(8, kEncoded + 8));
  unsigned32 size = 0, st;
  idl_es_handle_t h;
  idl_es_encode_fixed_buffer(buffer, kEncoded + 8, &size, &h, &st);
  run(h, iface, data.data(), false, state);
  idl_es_handle_free(&h, &st);
  for (auto _ : state) {
    idl_es_decode_buffer(buffer, size, &h, &st);
    run(h, iface, out.data(), true, state);
    idl_es_handle_free(&h, &st);
    benchmark::DoNotOptimize(out.data());
  }
  if (out != data) state.SkipWithError("decoded data differs");
  free(buffer);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kEncoded));
}
BENCHMARK(BM_EsDecodeInts)->Unit(benchmark::kMicrosecond);

#ifdef PONTAL_BENCH_TIRPC
void BM_XdrEncodeDecodeInts(benchmark::State &state) {
  std::vector<signed32> data = ints(), out(kInts);
  std::vector<char> buffer(4 + kInts * 4 + 64);
  u_int count = kInts;
  for (auto _ : state) {
    XDR x;
    xdrmem_create(&x, buffer.data(), static_cast<u_int>(buffer.size()), XDR_ENCODE);
    char *p = reinterpret_cast<char *>(data.data());
    if (!xdr_array(&x, &p, &count, kInts, sizeof(signed32), reinterpret_cast<xdrproc_t>(xdr_int)))
      state.SkipWithError("xdr_array failed");
    xdr_destroy(&x);
    xdrmem_create(&x, buffer.data(), static_cast<u_int>(buffer.size()), XDR_DECODE);
    char *q = reinterpret_cast<char *>(out.data());
    u_int n = 0;
    if (!xdr_array(&x, &q, &n, kInts, sizeof(signed32), reinterpret_cast<xdrproc_t>(xdr_int)))
      state.SkipWithError("xdr_array failed");
    xdr_destroy(&x);
    benchmark::DoNotOptimize(out.data());
  }
  if (out != data) state.SkipWithError("decoded data differs");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (4 + kInts * 4)));
}
BENCHMARK(BM_XdrEncodeDecodeInts)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
