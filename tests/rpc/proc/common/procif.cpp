// The test interface's type vector, descriptions and stubs.
#include "tests/rpc/proc/common/procif.h"

#include "rpc/ctxcallee.h"
#include "rpc/ndr/ndrmarsh.h"
#include "rpc/ndr/stubexc.h"
#include "rpc/ndr/stubflow.h"
#include "rpc/rpcmem.h"
#include "rpc/rpcsts.h"
#include "tests/rpc/ndr/ndr_build.h"

namespace proctest {

namespace {

const uuid_t kUuid = {0x3c5a9e71, 0x52d4, 0x4b0e, 0x8f, 0x13, {0x6d, 0x20, 0x91, 0xa4, 0x0b, 0x7e}};

// Offsets of the parameter lists in the type vector.
struct Lists {
  unsigned32 null_out, echo_in, echo_out, xfer_in, xfer_out, nap_in, nap_out, open_in, open_out, close_io,
      close_out, counts_in, counts_out, fill_in, fill_out, digest_in, digest_out;
};

struct Vector {
  ndrtest::TypeVector tv;
  Lists l{};

  Vector() {
    using ndrtest::TypeVector;
    TypeVector &v = tv;
    // Arrays of one dimension from 0, sized by a parameter.
    auto sized = [&v](unsigned32 param, unsigned8 element) {
      unsigned32 at = static_cast<unsigned32>(v.array_def(1));
      v.desc(0, 0, 0).desc(3, NDR_T_ULONG, param).byte(element);
      return at;
    };
    const unsigned32 bytes_by_2 = sized(2, NDR_T_BYTE);
    const unsigned32 bytes_by_4 = sized(4, NDR_T_BYTE);
    const unsigned32 longs_by_2 = sized(2, NDR_T_ULONG);
    auto at = [&v] { return static_cast<unsigned32>(v.align(4).here()); };
    auto scalar = [&v](unsigned32 param, unsigned8 code) { v.word(param).bytes({code, NDR_T_EOL}); };
    // An array the caller fills (or the server's unmarshalling allocates,
    // for an output array in the input list).
    auto array = [&v](unsigned32 param, unsigned32 def, bool allocate) {
      v.word(param);
      if (allocate) v.byte(NDR_T_OUT_CONF_ARRAY);
      v.entry(NDR_T_CONF_ARRAY, 0, {def, def}).byte(NDR_T_EOL);
    };
    l.null_out = at();
    scalar(2, NDR_T_ULONG_2);
    l.echo_in = at();
    scalar(2, NDR_T_ULONG);
    array(3, bytes_by_2, false);
    array(4, bytes_by_2, true);
    l.echo_out = at();
    array(4, bytes_by_2, false);
    scalar(5, NDR_T_ULONG_2);
    l.xfer_in = at();
    scalar(2, NDR_T_ULONG);
    array(3, bytes_by_2, false);
    scalar(4, NDR_T_ULONG);
    array(5, bytes_by_4, true);
    l.xfer_out = at();
    array(5, bytes_by_4, false);
    scalar(6, NDR_T_ULONG);
    scalar(7, NDR_T_ULONG_2);
    l.nap_in = at();
    scalar(2, NDR_T_ULONG);
    l.nap_out = at();
    scalar(3, NDR_T_ULONG);
    scalar(4, NDR_T_ULONG_2);
    l.open_in = at();
    scalar(2, NDR_T_ULONG);
    l.open_out = at();
    scalar(3, NDR_T_CONTEXT_OUT);
    scalar(4, NDR_T_ULONG_2);
    l.close_io = at();
    scalar(2, NDR_T_CONTEXT_INOUT);
    l.close_out = at();
    scalar(2, NDR_T_CONTEXT_INOUT);
    scalar(3, NDR_T_ULONG_2);
    l.counts_in = at();
    scalar(2, NDR_T_ULONG);
    array(3, longs_by_2, true);
    l.counts_out = at();
    array(3, longs_by_2, false);
    scalar(4, NDR_T_ULONG_2);
    l.fill_in = at();
    scalar(2, NDR_T_ULONG);
    array(3, bytes_by_2, true);
    l.fill_out = at();
    array(3, bytes_by_2, false);
    scalar(4, NDR_T_ULONG_2);
    l.digest_in = at();
    scalar(2, NDR_T_ULONG);
    array(3, bytes_by_2, false);
    l.digest_out = at();
    scalar(4, NDR_T_ULONG);
    scalar(5, NDR_T_ULONG_2);
    v.finish();
  }
};

// Never destroyed: call threads and callers on other threads may still run
// the stubs while the process exits.
const Vector &vec() {
  static rpc_kept_t<Vector> v;
  return *v;
}

const rpc_ss_routine_t no_routines[1] = {nullptr};
const unsigned32 no_offsets[1] = {0};

template <typename T>
T &slot(pointer_t *params, unsigned32 i) {
  return *static_cast<T *>(params[i]);
}

const Managers &managers(rpc_mgr_epv_t epv) { return *static_cast<const Managers *>(epv); }

rpc_ctx_rundown_fn_t context_rundown = nullptr;
void (*server_call_end)() = nullptr;

void call_null(rpc_mgr_epv_t epv, rpc_binding_handle_t b, pointer_t *p) {
  managers(epv).null_op(b, &slot<unsigned32>(p, 2));
}
void call_echo(rpc_mgr_epv_t epv, rpc_binding_handle_t b, pointer_t *p) {
  managers(epv).echo(b, slot<unsigned32>(p, 2), static_cast<unsigned8 *>(p[3]), static_cast<unsigned8 *>(p[4]),
                     &slot<unsigned32>(p, 5));
}
void call_xfer(rpc_mgr_epv_t epv, rpc_binding_handle_t b, pointer_t *p) {
  managers(epv).xfer(b, slot<unsigned32>(p, 2), static_cast<unsigned8 *>(p[3]), slot<unsigned32>(p, 4),
                     static_cast<unsigned8 *>(p[5]), &slot<unsigned32>(p, 6), &slot<unsigned32>(p, 7));
}
void call_nap(rpc_mgr_epv_t epv, rpc_binding_handle_t b, pointer_t *p) {
  managers(epv).nap(b, slot<unsigned32>(p, 2), &slot<unsigned32>(p, 3), &slot<unsigned32>(p, 4));
}
// The context handle's slot holds the user context and its wire form; after
// the manager the store opens or ends the context and sets what goes back.
void call_open(rpc_mgr_epv_t epv, rpc_binding_handle_t b, pointer_t *p) {
  const Managers &m = managers(epv);
  rpc_callee_handle_t &h = slot<rpc_callee_handle_t>(p, 3);
  h.user_context = m.open(b, slot<unsigned32>(p, 2), &slot<unsigned32>(p, 4));
  unsigned32 st;
  rpc__ctx_callee_to_wire(h.user_context, &h.wire, b, context_rundown, 0, &st);
  if (st != rpc_s_ok) rpc__stub_raise(st);
}
void call_close(rpc_mgr_epv_t epv, rpc_binding_handle_t b, pointer_t *p) {
  const Managers &m = managers(epv);
  rpc_callee_handle_t &h = slot<rpc_callee_handle_t>(p, 2);
  m.close(b, h.user_context, &slot<unsigned32>(p, 3));
  h.user_context = nullptr;
  unsigned32 st;
  rpc__ctx_callee_to_wire(nullptr, &h.wire, b, context_rundown, 1, &st);
  if (st != rpc_s_ok) rpc__stub_raise(st);
}
void call_counts(rpc_mgr_epv_t epv, rpc_binding_handle_t b, pointer_t *p) {
  managers(epv).counts(b, slot<unsigned32>(p, 2), static_cast<unsigned32 *>(p[3]), &slot<unsigned32>(p, 4));
}
void call_fill(rpc_mgr_epv_t epv, rpc_binding_handle_t b, pointer_t *p) {
  managers(epv).fill(b, slot<unsigned32>(p, 2), static_cast<unsigned8 *>(p[3]), &slot<unsigned32>(p, 4));
}
void call_digest(rpc_mgr_epv_t epv, rpc_binding_handle_t b, pointer_t *p) {
  managers(epv).digest(b, slot<unsigned32>(p, 2), static_cast<unsigned8 *>(p[3]), &slot<unsigned32>(p, 4),
                       &slot<unsigned32>(p, 5));
}

struct ServerOps {
  rpc_stub_server_op_t op[kOpCount];
  ServerOps() {
    const Lists &l = vec().l;
    const unsigned8 *tv = vec().tv.data();
    auto row = [&](unsigned32 n, unsigned32 in_count, unsigned32 in_list, unsigned32 out_count, unsigned32 out_list,
                   rpc_stub_manager_call_t call) {
      op[n] = {tv, no_offsets, no_routines, n, in_count, in_list, out_count, out_list, 0, call};
    };
    row(kNull, 0, 0xFFFFFFFF, 1, l.null_out, call_null);
    row(kEcho, 3, l.echo_in, 2, l.echo_out, call_echo);
    row(kXfer, 4, l.xfer_in, 3, l.xfer_out, call_xfer);
    row(kNap, 1, l.nap_in, 2, l.nap_out, call_nap);
    row(kOpen, 1, l.open_in, 2, l.open_out, call_open);
    row(kClose, 1, l.close_io, 2, l.close_out, call_close);
    row(kCounts, 2, l.counts_in, 2, l.counts_out, call_counts);
    row(kFill, 2, l.fill_in, 2, l.fill_out, call_fill);
    row(kDigest, 2, l.digest_in, 2, l.digest_out, call_digest);
  }
};

const ServerOps &server_ops() {
  static const ServerOps ops;
  return ops;
}

template <unsigned32 N>
void server_stub(rpc_binding_handle_t binding, rpc_call_handle_t call, rpc_iovector_elt_t *elt, pointer_t drep,
                 rpc_transfer_syntax_p_t, rpc_mgr_epv_t mgr_epv, unsigned32 *status) {
  rpc__stub_server_call(&server_ops().op[N], binding, call, elt, drep, mgr_epv, status);
  if (server_call_end) server_call_end();
}

rpc_v2_server_stub_proc_t server_epv[kOpCount] = {server_stub<0>, server_stub<1>, server_stub<2>,
                                                   server_stub<3>, server_stub<4>, server_stub<5>,
                                                   server_stub<6>, server_stub<7>, server_stub<8>};

rpc_if_rep_t server_rep = {1, kOpCount, 1, kUuid, 2, {0, nullptr}, {1, rpc_g_ndr_syntax_id},
                           reinterpret_cast<pointer_t>(server_epv), nullptr};
rpc_if_rep_t client_rep = {1, kOpCount, 1, kUuid, 2, {0, nullptr}, {1, rpc_g_ndr_syntax_id}, nullptr, nullptr};

struct ClientOps {
  rpc_stub_client_op_t op[kOpCount];
  ClientOps() {
    const Lists &l = vec().l;
    const unsigned8 *tv = vec().tv.data();
    auto row = [&](unsigned32 n, unsigned32 options, unsigned32 in_count, unsigned32 in_list, unsigned32 out_count,
                   unsigned32 out_list) {
      op[n] = {&client_rep, tv, no_offsets, no_routines, n, options, in_count, in_list, out_count, out_list, 0, 0, 0};
    };
    // The output arrays in the input lists are the server's to allocate:
    // the client marshals the parameters before them.
    row(kNull, rpc_c_call_idempotent, 0, 0xFFFFFFFF, 1, l.null_out);
    row(kEcho, rpc_c_call_idempotent, 2, l.echo_in, 2, l.echo_out);
    row(kXfer, 0, 3, l.xfer_in, 3, l.xfer_out);
    row(kNap, 0, 1, l.nap_in, 2, l.nap_out);
    row(kOpen, 0, 1, l.open_in, 2, l.open_out);
    row(kClose, 0, 1, l.close_io, 2, l.close_out);
    row(kCounts, rpc_c_call_idempotent, 1, l.counts_in, 2, l.counts_out);
    row(kFill, rpc_c_call_idempotent, 1, l.fill_in, 2, l.fill_out);
    row(kDigest, rpc_c_call_idempotent, 2, l.digest_in, 2, l.digest_out);
  }
};

const rpc_stub_client_op_t *client_op(Op n) {
  static const ClientOps ops;
  return &ops.op[n];
}

// A client stub's call of operation n: the parameter slots laid out as a
// generated stub lays them (slot 0 unused, the binding, each argument's
// address in order, the status last).
template <typename... Args>
void client_call(Op n, rpc_binding_handle_t h, unsigned32 *status, const Args *...args) {
  pointer_t params[] = {nullptr, &h, const_cast<Args *>(args)..., status};
  rpc__stub_client_call(client_op(n), h, params, status);
}

}  // namespace

void set_context_rundown(void (*rundown)(pointer_t context)) { context_rundown = rundown; }

void set_server_call_end(void (*end)()) { server_call_end = end; }

rpc_if_rep_p_t server_ifspec() {
  server_ops();
  return &server_rep;
}
rpc_if_rep_p_t client_ifspec() { return &client_rep; }

void null_op(rpc_binding_handle_t h, unsigned32 *status) {
  client_call(kNull, h, status);
}

void echo(rpc_binding_handle_t h, unsigned32 n, const unsigned8 *in, unsigned8 *out, unsigned32 *status) {
  client_call(kEcho, h, status, &n, in, out);
}

void xfer(rpc_binding_handle_t h, unsigned32 n_in, const unsigned8 *in, unsigned32 n_out, unsigned8 *out,
          unsigned32 *hash, unsigned32 *status) {
  client_call(kXfer, h, status, &n_in, in, &n_out, out, hash);
}

void nap(rpc_binding_handle_t h, unsigned32 ms, unsigned32 *cancelled, unsigned32 *status) {
  client_call(kNap, h, status, &ms, cancelled);
}

void open(rpc_binding_handle_t h, unsigned32 tag, rpc_stub_context_handle_t *context, unsigned32 *status) {
  client_call(kOpen, h, status, &tag, context);
}

void close(rpc_binding_handle_t h, rpc_stub_context_handle_t *context, unsigned32 *status) {
  client_call(kClose, h, status, context);
}

void counts(rpc_binding_handle_t h, unsigned32 n, unsigned32 *counts, unsigned32 *status) {
  client_call(kCounts, h, status, &n, counts);
}

void fill(rpc_binding_handle_t h, unsigned32 n, unsigned8 *out, unsigned32 *status) {
  client_call(kFill, h, status, &n, out);
}

void digest(rpc_binding_handle_t h, unsigned32 n, const unsigned8 *in, unsigned32 *hash, unsigned32 *status) {
  client_call(kDigest, h, status, &n, in, hash);
}

unsigned8 xfer_byte(const unsigned8 *in, unsigned32 n_in, size_t i) {
  return static_cast<unsigned8>((n_in ? in[i % n_in] : 0) ^ 0xA5);
}

unsigned8 fill_byte(size_t i) { return static_cast<unsigned8>(i * 131 + (i >> 8)); }

unsigned32 fnv1a(const unsigned8 *data, size_t n) {
  unsigned32 h = 2166136261u;
  for (size_t i = 0; i < n; i++) h = (h ^ data[i]) * 16777619u;
  return h;
}

}  // namespace proctest
