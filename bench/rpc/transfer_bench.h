// What the transfer benchmarks of both protocols share: a call through the
// call interface that sends its request data as one buffer the runtime
// links rather than copies and reads the answer piece by piece; a server
// stub that reads every piece of the request and answers with as many
// bytes (again one linked buffer); and libtirpc's TCP call of a procedure
// taking and answering the same bytes (xdr_bytes), the yardstick both are
// measured beside. Context switches and system calls per call are counted
// for each.
#ifndef BENCH_RPC_TRANSFER_BENCH_H
#define BENCH_RPC_TRANSFER_BENCH_H

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/rpc/null_bench.h"

namespace transferbench {

using namespace nullbench;

constexpr size_t kMaxBytes = 1 << 20;

// The bytes both sides send; the runtime only reads them.
inline const std::vector<unsigned8> &payload() {
  static std::vector<unsigned8> bytes = [] {
    std::vector<unsigned8> b(kMaxBytes);
    for (size_t i = 0; i < b.size(); i++) b[i] = static_cast<unsigned8>(i * 7);
    return b;
  }();
  return bytes;
}

// The payload stays with the program: releasing it is nothing.
inline void keep_buffer(unsigned8 *) {}

// An iovector of one linked element over the first n payload bytes.
inline rpc_iovector_t payload_vector(size_t n) {
  rpc_iovector_t iov = {};
  iov.num_elt = 1;
  iov.elt[0].buff_dealloc = keep_buffer;
  iov.elt[0].buff_addr = const_cast<unsigned8 *>(payload().data());
  iov.elt[0].buff_len = static_cast<unsigned32>(n);
  iov.elt[0].data_addr = iov.elt[0].buff_addr;
  iov.elt[0].data_len = iov.elt[0].buff_len;
  return iov;
}

// Reads elt and every piece after it; the bytes received, or -1 when a
// receive failed.
inline long receive_all(rpc_call_handle_t call, rpc_iovector_elt_t *elt) {
  long total = 0;
  for (;;) {
    total += elt->data_len;
    bool last = elt->data_len == 0 && !elt->buff_addr;
    if (elt->buff_addr) rpc__iovector_elt_release(elt);
    if (last) return total;
    unsigned32 st;
    rpc_comm_receive(call, elt, &st);
    if (st != rpc_s_ok) return -1;
  }
}

// Operation 0: the request's length in bytes back.
inline void echo_length_stub(rpc_binding_handle_t, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t,
                             rpc_transfer_syntax_p_t, rpc_mgr_epv_t, unsigned32 *status) {
  long n = receive_all(call, elt);
  *status = rpc_s_ok;
  if (n < 0 || static_cast<size_t>(n) > kMaxBytes) return;
  rpc_iovector_t iov = payload_vector(static_cast<size_t>(n));
  rpc_comm_transmit(call, &iov, status);
  *status = rpc_s_ok;
}

inline rpc_v2_server_stub_proc_t xfer_epv[1] = {echo_length_stub};
inline pointer_t xfer_managers[1] = {};
inline rpc_if_rep_t xfer_ifspec = {1, 1, 1, {0x1f3a96c2, 0x0c4d, 0x4e0b, 0xb1, 0x7a, {0x22, 0x9e, 0x41, 0x6d, 0x03, 0xb8}},
                                   2, {0, nullptr}, {1, rpc_g_ndr_syntax_id},
                                   reinterpret_cast<pointer_t>(xfer_epv), nullptr};

// The runtime's server on the protocol sequence with the transfer
// interface registered beside the null one; its port, 0 when it could not
// start.
inline unsigned start_transfer_server(const char *protseq, unsigned32 protocol_id) {
  unsigned port = start_server(protseq, protocol_id);
  unsigned32 st;
  rpc_server_register_if(&xfer_ifspec, nullptr, xfer_managers, &st);
  return st == rpc_s_ok ? port : 0u;
}

// One call moving n bytes each way; false when it failed or came back
// short.
inline bool transfer(rpc_binding_handle_t h, size_t n) {
  rpc_call_handle_t call = nullptr;
  rpc_transfer_syntax_p_t syntax = nullptr;
  unsigned32 st;
  rpc_comm_start_call(h, 0, &xfer_ifspec, 0, &call, &syntax, &st);
  if (st != rpc_s_ok) return false;
  rpc_iovector_t iov = payload_vector(n);
  rpc_iovector_elt_t reply = {};
  unsigned8 drep[4];
  rpc_comm_transceive(call, &iov, &reply, reinterpret_cast<rpc_drep_p_t>(drep), &st);
  long got = st == rpc_s_ok ? receive_all(call, &reply) : -1;
  unsigned32 end_st;
  rpc_comm_end_call(&call, &end_st);
  return got == static_cast<long>(n);
}

// Calls moving state.range(0) bytes each way on a binding of this thread's
// own to the runtime's server on port (0: it did not start).
inline void measure_transfers(benchmark::State &state, const char *protseq, unsigned port) {
  size_t n = static_cast<size_t>(state.range(0));
  rpc_binding_handle_t h = port ? bind_to(protseq, port) : nullptr;
  if (!h) {
    state.SkipWithError("no server");
    return;
  }
  // The first call binds an association or makes the activity known to
  // the server (the who-are-you callback); it is not what is measured.
  if (!transfer(h, 1)) state.SkipWithError("first call failed");
  callcounters::PerCall counted(state);
  for (auto _ : state) {
    if (!transfer(h, n)) {
      state.SkipWithError("transfer failed");
      break;
    }
  }
  counted.report(state);
  unsigned32 st;
  rpc_binding_free(&h, &st);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 2 * n));
}

#ifdef PONTAL_BENCH_TIRPC
// libtirpc's TCP call of the procedure taking and answering state.range(0)
// bytes with xdr_bytes.
inline void measure_tirpc_tcp_transfers(benchmark::State &state) {
  size_t n = static_cast<size_t>(state.range(0));
  CLIENT *c = tirpc_client_of_shared_server(SOCK_STREAM);
  if (!c) {
    state.SkipWithError("no libtirpc server");
    return;
  }
  TirpcBytes request;
  request.data = reinterpret_cast<char *>(const_cast<unsigned8 *>(payload().data()));
  request.len = static_cast<u_int>(n);
  timeval timeout = {60, 0};
  callcounters::PerCall counted(state);
  for (auto _ : state) {
    TirpcBytes answer;
    bool ok = clnt_call(c, kTirpcEcho, xdr_tirpc_bytes, reinterpret_cast<char *>(&request), xdr_tirpc_bytes,
                        reinterpret_cast<char *>(&answer), timeout) == RPC_SUCCESS &&
              answer.len == n;
    xdr_free(xdr_tirpc_bytes, reinterpret_cast<char *>(&answer));
    if (!ok) {
      state.SkipWithError("call failed");
      break;
    }
  }
  counted.report(state);
  clnt_destroy(c);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 2 * n));
}
#endif

}  // namespace transferbench

#endif
