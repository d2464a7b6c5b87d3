// NDR marshalling of two large parameters through rpc__ndr_marshall_interp,
// each call's iovector gathered by a transmit into one contiguous buffer
// (as a protocol copies it into its packets), beside libtirpc's XDR
// encoding of the same data into an xdrmem buffer: an array of 1,000,000
// 32-bit integers and one of 100,000 structures {int32, int16, int16,
// double}, the latter also described as {int32, int16[2], double}, which
// goes member by member. Bytes per second is the figure (the encoded
// size: NDR 4 MB and 1.6 MB, XDR 4 MB and 2 MB).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "rpc/comprot.h"
#include "rpc/ndr/ndrmarsh.h"
#include "rpc/ndr/stubexc.h"
#include "bench/rpc/ndr_bench.h"

#ifdef PONTAL_BENCH_TIRPC
#include <rpc/xdr.h>
#endif

namespace {

using namespace ndrbench;

// ---- The gathering transmit ----
std::vector<unsigned8> gathered;
size_t gathered_len = 0;

void gather(rpc_call_rep_p_t, rpc_iovector_p_t data, unsigned32 *status) {
  for (unsigned16 i = 0; i < data->num_elt; i++) {
    rpc_iovector_elt_t &e = data->elt[i];
    memcpy(gathered.data() + gathered_len, e.data_addr, e.data_len);
    gathered_len += e.data_len;
    if (e.buff_dealloc) e.buff_dealloc(e.buff_addr);
  }
  *status = 0;
}
rpc_protocol_call_vector_t gather_vector = {nullptr, gather,  nullptr, nullptr, nullptr,
                                            nullptr, nullptr, nullptr, nullptr, nullptr};

// ---- Type vector: a fixed array of longs, a fixed array of records ----
struct Interface {
  std::vector<unsigned8> tv;
  unsigned32 ints_list = 0, structs_list = 0, pairs_list = 0;
  Interface() {
    Vector v;
    auto array_def = [&v](signed32 upper) {
      while ((v.b.size() + 1) % 4) v.byte(0);
      unsigned32 at = static_cast<unsigned32>(v.b.size());
      v.byte(1);
      v.word(0);
      v.word(static_cast<unsigned32>(upper));
      return at;
    };
    unsigned32 ints = array_def(kInts - 1);
    v.byte(9);
    unsigned32 record = v.record();
    unsigned32 records = array_def(kStructs - 1);
    v.byte(15);
    v.byte(0);
    v.word(record);
    unsigned32 paired = v.record_with_pair();
    unsigned32 pairs = array_def(kStructs - 1);
    v.byte(15);
    v.byte(0);
    v.word(paired);
    v.word(0);
    ints_list = static_cast<unsigned32>(v.b.size() - 4);
    v.byte(20);
    v.byte(0);
    v.word(0);
    v.word(ints);
    v.byte(254);
    v.word(0);
    structs_list = static_cast<unsigned32>(v.b.size() - 4);
    v.byte(20);
    v.byte(0);
    v.word(0);
    v.word(records);
    v.byte(254);
    v.word(0);
    pairs_list = static_cast<unsigned32>(v.b.size() - 4);
    v.byte(20);
    v.byte(0);
    v.word(0);
    v.word(pairs);
    v.byte(254);
    tv = v.finish();
  }
};

void marshall(benchmark::State &state, unsigned32 Interface::*list, pointer_t param, size_t ndr_size) {
  rpc__stub_init_once();
  static Interface iface;
  rpc_g_protocol_id[0].call_epv = &gather_vector;
  rpc_call_rep_t call;
  memset(&call, 0, sizeof call);
  gathered.assign(ndr_size + 64, 0);
  pointer_t params[] = {param};
  alignas(8) unsigned8 inline_buffer[NDR_INLINE_BUFFER_SIZE];
  for (auto _ : state) {
    gathered_len = 0;
    rpc_ss_marsh_state_t ms;
    memset(&ms, 0, sizeof ms);
    rpc__stub_marsh_state_init(iface.tv.data(), &ms);
    ms.offset_vector = kOffsets;
    ms.param_vector = params;
    ms.call = &call;
    ms.inline_buffer = inline_buffer;
    ms.buffer_mode = NDR_BUFF_INLINE_FREE;
    rpc__ndr_marshall_interp(1, iface.*list, params, &ms);
    unsigned32 status;
    rpc_comm_transmit(&call, &ms.iovec, &status);
    benchmark::DoNotOptimize(gathered.data());
  }
  if (gathered_len != ndr_size) state.SkipWithError("unexpected NDR size");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ndr_size));
}

void BM_NdrInts(benchmark::State &state) {
  std::vector<signed32> data = ints();
  marshall(state, &Interface::ints_list, data.data(), kInts * 4);
}
BENCHMARK(BM_NdrInts)->Unit(benchmark::kMicrosecond);

void BM_NdrStructs(benchmark::State &state) {
  std::vector<Record> data = records();
  marshall(state, &Interface::structs_list, data.data(), kStructs * 16);
}
BENCHMARK(BM_NdrStructs)->Unit(benchmark::kMicrosecond);

void BM_NdrStructsByMember(benchmark::State &state) {
  std::vector<Record> data = records();
  marshall(state, &Interface::pairs_list, data.data(), kStructs * 16);
}
BENCHMARK(BM_NdrStructsByMember)->Unit(benchmark::kMicrosecond);

#ifdef PONTAL_BENCH_TIRPC
template <typename T>
void encode(benchmark::State &state, std::vector<T> &data, xdrproc_t element, size_t xdr_size) {
  std::vector<char> buffer(xdr_size + 64);
  u_int count = static_cast<u_int>(data.size());
  size_t used = 0;
  for (auto _ : state) {
    XDR x;
    xdrmem_create(&x, buffer.data(), static_cast<u_int>(buffer.size()), XDR_ENCODE);
    char *p = reinterpret_cast<char *>(data.data());
    if (!xdr_array(&x, &p, &count, count, sizeof(T), element)) state.SkipWithError("xdr_array failed");
    used = xdr_getpos(&x);
    xdr_destroy(&x);
    benchmark::DoNotOptimize(buffer.data());
  }
  if (used != xdr_size) state.SkipWithError("unexpected XDR size");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xdr_size));
}

void BM_XdrInts(benchmark::State &state) {
  std::vector<signed32> data = ints();
  encode(state, data, reinterpret_cast<xdrproc_t>(xdr_int), 4 + kInts * 4);
}
BENCHMARK(BM_XdrInts)->Unit(benchmark::kMicrosecond);

void BM_XdrStructs(benchmark::State &state) {
  std::vector<Record> data = records();
  encode(state, data, reinterpret_cast<xdrproc_t>(xdr_record), 4 + kStructs * 20);
}
BENCHMARK(BM_XdrStructs)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
