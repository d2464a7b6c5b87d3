// NDR unmarshalling of two large parameters through rpc__ndr_unmarshall_interp
// on the server side (the array's storage is allocated from the stream's
// conformance), the stream delivered in 4096-byte received elements: an
// array of 1,000,000 32-bit integers and one of 100,000 structures {int32,
// int16, int16, double} (also described as {int32, int16[2], double},
// which goes member by member), each from a little-endian sender (the
// integers are one block copy) and a big-endian one (every value
// converted); beside
// libtirpc's xdr_array decoding the same data from an xdrmem buffer into
// storage it allocates. Bytes per second is the figure (the encoded size).
// BM_NdrAnnouncedIntsFourBytesSent measures memory, not time: a call that
// announces 0x0FFFFFFF integers and sends four bytes of them; run it alone
// (--benchmark_filter) and read its counters, the process's peak virtual
// size and peak resident size above what it held before.
// BM_NdrAnnouncedVaryingIntsTwoSent likewise: a conformant varying array
// of 0x0FFFFFFF integers of which two are sent.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "rpc/comprot.h"
#include "rpc/exc_handling.h"
#include "rpc/ndr/ndrunmar.h"
#include "rpc/ndr/stubexc.h"
#include "bench/rpc/ndr_bench.h"

#ifdef PONTAL_BENCH_TIRPC
#include <rpc/xdr.h>
#endif

namespace {

using namespace ndrbench;

constexpr size_t kElement = 4096;

// ---- Received elements: slices of one prepared stream ----
const std::vector<unsigned8> *stream;
size_t delivered = 0;

void receive(rpc_call_rep_p_t, rpc_iovector_elt_t *elt, unsigned32 *status) {
  *elt = rpc_iovector_elt_t{};
  *status = 0;
  if (delivered >= stream->size()) return;
  size_t n = stream->size() - delivered < kElement ? stream->size() - delivered : kElement;
  elt->data_addr = const_cast<unsigned8 *>(stream->data()) + delivered;
  elt->data_len = static_cast<unsigned32>(n);
  elt->buff_addr = elt->data_addr;
  elt->buff_len = elt->data_len;
  delivered += n;
}
rpc_protocol_call_vector_t receive_vector = {};

// ---- Type vector: a count, then a conformant array sized by it ----
struct Interface {
  std::vector<unsigned8> tv;
  unsigned32 ints_list = 0, structs_list = 0, varying_list = 0, pairs_list = 0;
  Interface() {
    Vector v;
    auto conf_def = [&v]() {
      while ((v.b.size() + 1) % 4) v.byte(0);
      unsigned32 at = static_cast<unsigned32>(v.b.size());
      v.byte(1);
      for (unsigned8 x : {0, 0, 0, 0}) v.byte(x);  // lower bound: constant 0
      v.word(0);
      for (unsigned8 x : {3, 13, 0, 0}) v.byte(x);  // size: parameter 1
      v.word(1);
      return at;
    };
    unsigned32 ints = conf_def();
    v.byte(9);
    unsigned32 record = v.record();
    unsigned32 records = conf_def();
    v.byte(15);
    v.byte(0);
    v.word(record);
    unsigned32 paired = v.record_with_pair();
    unsigned32 pairs = conf_def();
    v.byte(15);
    v.byte(0);
    v.word(paired);
    // Integers varying by parameter 1 as well: first 0, length the count.
    unsigned32 varying = conf_def();
    for (unsigned8 x : {0, 0, 0, 0}) v.byte(x);
    v.word(0);
    for (unsigned8 x : {3, 13, 0, 0}) v.byte(x);
    v.word(1);
    v.byte(9);
    auto list = [&v](unsigned32 def, unsigned8 code = 22) {
      v.word(1);
      unsigned32 at = static_cast<unsigned32>(v.b.size() - 4);
      v.byte(13);
      v.byte(254);
      v.word(2);
      v.byte(code);
      v.byte(0);
      v.word(0);
      v.word(def);
      v.byte(254);
      return at;
    };
    ints_list = list(ints);
    structs_list = list(records);
    varying_list = list(varying, 23);
    pairs_list = list(pairs);
    tv = v.finish();
  }
};

// An NDR stream in either byte order.
struct Ndr {
  std::vector<unsigned8> b;
  bool big;
  void value(uint64_t v, size_t n) {
    while (b.size() % n) b.push_back(0);
    for (size_t i = 0; i < n; i++) b.push_back(static_cast<unsigned8>(big ? v >> (8 * (n - 1 - i)) : v >> (8 * i)));
  }
};

std::vector<unsigned8> int_stream(bool big) {
  Ndr w{{}, big};
  w.value(kInts, 4);
  w.value(kInts, 4);
  for (unsigned32 i = 0; i < kInts; i++) w.value(i * 2654435761u, 4);
  return w.b;
}
std::vector<unsigned8> struct_stream(bool big) {
  Ndr w{{}, big};
  w.value(kStructs, 4);
  w.value(kStructs, 4);
  for (unsigned32 i = 0; i < kStructs; i++) {
    double d = i * 0.5;
    uint64_t bits;
    memcpy(&bits, &d, 8);
    while (w.b.size() % 8) w.b.push_back(0);
    w.value(i, 4);
    w.value(static_cast<unsigned16>(i), 2);
    w.value(static_cast<unsigned16>(-static_cast<signed32>(i)), 2);
    w.value(bits, 8);
  }
  return w.b;
}

// A server stub's state for one run over the stream from its start.
void start(rpc_ss_marsh_state_t *ms, rpc_iovector_elt_t *elt, const unsigned8 *tv, pointer_t *params,
           rpc_call_rep_t *call, bool big) {
  delivered = 0;
  memset(ms, 0, sizeof *ms);
  rpc__stub_marsh_state_init(tv, ms);
  ms->offset_vector = kOffsets;
  ms->param_vector = params;
  ms->call = call;
  ms->mode = 1;
  ms->sender_drep = {static_cast<unsigned8>(big ? 0 : 1), 0, 0, 0};
  unsigned32 status;
  receive(call, elt, &status);
  ms->received_elt = elt;
}

void unmarshall(benchmark::State &state, unsigned32 Interface::*list, bool big) {
  rpc__stub_init_once();
  static Interface iface;
  rpc_g_protocol_id[0].call_epv = &receive_vector;
  receive_vector.call_receive = receive;
  rpc_call_rep_t call;
  memset(&call, 0, sizeof call);
  bool structs = list != &Interface::ints_list;
  const std::vector<unsigned8> data = structs ? struct_stream(big) : int_stream(big);
  stream = &data;
  unsigned32 count = 0;
  bool right = true;
  for (auto _ : state) {
    pointer_t params[] = {nullptr, &count, nullptr};
    rpc_ss_marsh_state_t ms;
    rpc_iovector_elt_t elt;
    start(&ms, &elt, iface.tv.data(), params, &call, big);
    rpc__ndr_unmarshall_interp(2, iface.*list, params, &ms);
    benchmark::DoNotOptimize(params[2]);
    if (structs)
      right = right && static_cast<Record *>(params[2])[kStructs - 1].d == (kStructs - 1) * 0.5;
    else
      right = right && static_cast<unsigned32 *>(params[2])[kInts - 1] == (kInts - 1) * 2654435761u;
    rpc__stub_mem_free_all(&ms.mem.memory);
  }
  if (!right || delivered != data.size()) state.SkipWithError("unexpected result");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

// A line of /proc/self/status in KiB.
double status_kib(const char *key) {
  FILE *f = fopen("/proc/self/status", "r");
  char line[256];
  double v = 0;
  size_t n = strlen(key);
  while (f && fgets(line, sizeof line, f))
    if (strncmp(line, key, n) == 0 && line[n] == ':') v = atof(line + n + 1);
  if (f) fclose(f);
  return v;
}

/* One call of the list whose stream is data, run as often as the state
 * asks; its counters: peak virtual and resident size above what the
 * process held before, in MiB. refused: whether the call must fail. */
void announced(benchmark::State &state, unsigned32 Interface::*list, const std::vector<unsigned8> &data,
               bool refused_call) {
  rpc__stub_init_once();
  static Interface iface;
  rpc_g_protocol_id[0].call_epv = &receive_vector;
  receive_vector.call_receive = receive;
  rpc_call_rep_t call;
  memset(&call, 0, sizeof call);
  stream = &data;
  // The peak resident size starts again from here.
  if (FILE *f = fopen("/proc/self/clear_refs", "w")) {
    fputs("5", f);
    fclose(f);
  }
  double vm = status_kib("VmSize"), rss = status_kib("VmRSS");
  volatile unsigned32 refused = 0;
  for (auto _ : state) {
    unsigned32 count = 0;
    pointer_t params[] = {nullptr, &count, nullptr};
    rpc_ss_marsh_state_t ms;
    rpc_iovector_elt_t elt;
    start(&ms, &elt, iface.tv.data(), params, &call, false);
    rpc_ss_marsh_state_t *m = &ms;
    TRY
      rpc__ndr_unmarshall_interp(2, iface.*list, params, m);
    CATCH_ALL
      refused = refused + 1;
    ENDTRY
    rpc__stub_mem_free_all(&ms.mem.memory);
  }
  if (refused != (refused_call ? state.iterations() : 0)) state.SkipWithError("unexpected outcome of the call");
  state.counters["vm_peak_mib"] = (status_kib("VmPeak") - vm) / 1024;
  state.counters["rss_peak_mib"] = (status_kib("VmHWM") - rss) / 1024;
}

void BM_NdrAnnouncedIntsFourBytesSent(benchmark::State &state) {
  Ndr w{{}, false};
  w.value(0x0FFFFFFF, 4);
  w.value(0x0FFFFFFF, 4);
  w.value(7, 4);
  announced(state, &Interface::ints_list, w.b, true);
}
BENCHMARK(BM_NdrAnnouncedIntsFourBytesSent)->Iterations(1);

// Storage for the whole conformance of a conformant varying array, which
// the callee may fill, is reserved: its address space is taken, but the
// part no element was sent for is never written.
void BM_NdrAnnouncedVaryingIntsTwoSent(benchmark::State &state) {
  Ndr w{{}, false};
  w.value(2, 4);
  w.value(0x0FFFFFFF, 4);
  w.value(0, 4);
  w.value(2, 4);
  w.value(7, 4);
  w.value(8, 4);
  announced(state, &Interface::varying_list, w.b, false);
}
BENCHMARK(BM_NdrAnnouncedVaryingIntsTwoSent)->Iterations(1);

void BM_NdrIntsLittleEndian(benchmark::State &state) { unmarshall(state, &Interface::ints_list, false); }
void BM_NdrIntsBigEndian(benchmark::State &state) { unmarshall(state, &Interface::ints_list, true); }
void BM_NdrStructsLittleEndian(benchmark::State &state) { unmarshall(state, &Interface::structs_list, false); }
void BM_NdrStructsBigEndian(benchmark::State &state) { unmarshall(state, &Interface::structs_list, true); }
void BM_NdrStructsByMemberLittleEndian(benchmark::State &state) { unmarshall(state, &Interface::pairs_list, false); }
void BM_NdrStructsByMemberBigEndian(benchmark::State &state) { unmarshall(state, &Interface::pairs_list, true); }
BENCHMARK(BM_NdrIntsLittleEndian)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NdrIntsBigEndian)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NdrStructsLittleEndian)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NdrStructsBigEndian)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NdrStructsByMemberLittleEndian)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NdrStructsByMemberBigEndian)->Unit(benchmark::kMicrosecond);

#ifdef PONTAL_BENCH_TIRPC
template <typename T>
void decode(benchmark::State &state, std::vector<T> data, xdrproc_t element) {
  // The encoded form, made once.
  std::vector<char> buffer(4 + data.size() * 24);
  u_int count = static_cast<u_int>(data.size());
  XDR e;
  xdrmem_create(&e, buffer.data(), static_cast<u_int>(buffer.size()), XDR_ENCODE);
  char *p = reinterpret_cast<char *>(data.data());
  if (!xdr_array(&e, &p, &count, count, sizeof(T), element)) state.SkipWithError("xdr_array failed");
  size_t size = xdr_getpos(&e);
  xdr_destroy(&e);
  for (auto _ : state) {
    XDR x;
    xdrmem_create(&x, buffer.data(), static_cast<u_int>(size), XDR_DECODE);
    char *out = nullptr;
    u_int n = 0;
    if (!xdr_array(&x, &out, &n, static_cast<u_int>(data.size()), sizeof(T), element))
      state.SkipWithError("xdr_array failed");
    benchmark::DoNotOptimize(out);
    xdr_destroy(&x);
    free(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void BM_XdrInts(benchmark::State &state) { decode(state, ints(), reinterpret_cast<xdrproc_t>(xdr_int)); }
BENCHMARK(BM_XdrInts)->Unit(benchmark::kMicrosecond);
void BM_XdrStructs(benchmark::State &state) { decode(state, records(), reinterpret_cast<xdrproc_t>(xdr_record)); }
BENCHMARK(BM_XdrStructs)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
