// The interface the separate-process tests call: its client stubs (used by
// the test program and the client program) and its server stubs (used by
// the server program), both over the common stub flows and the marshalling
// interpreter, as an interface compiler would generate them.
//
//   0 null([out] status)                                     idempotent
//   1 echo([in] n, [in, size_is(n)] bytes, [out, size_is(n)] bytes,
//          [out] status)                                     idempotent
//   2 xfer([in] n_in, [in, size_is(n_in)] bytes, [in] n_out,
//          [out, size_is(n_out)] bytes, [out] hash, [out] status)
//   3 nap([in] ms, [out] cancelled, [out] status)
//   4 open([in] tag, [out] context_handle, [out] status)
//   5 close([in, out] context_handle, [out] status)
//   6 counts([in] n, [out, size_is(n)] counts, [out] status) idempotent
//   7 fill([in] n, [out, size_is(n)] bytes, [out] status)    idempotent
//   8 digest([in] n, [in, size_is(n)] bytes, [out] hash, [out] status)
//                                                            idempotent
//
// fill asks for an answer of any size with a request of one word; digest
// sends a request of any size for an answer of one word, idempotent (xfer
// is its non-idempotent counterpart).
//
// Every operation takes a status parameter: a call that fails to start or
// to reach the server reports its status there instead of raising.
#ifndef TESTS_RPC_PROC_COMMON_PROCIF_H
#define TESTS_RPC_PROC_COMMON_PROCIF_H

#include <cstddef>
#include <cstdint>

#include "rpc/comcall.h"
#include "rpc/comif.h"
#include "rpc/ndr/stubctx.h"

namespace proctest {

constexpr unsigned32 kOpCount = 9;
enum Op : unsigned32 { kNull, kEcho, kXfer, kNap, kOpen, kClose, kCounts, kFill, kDigest };
// The counts operation's answer: calls of each operation, then the
// rundowns the server ran.
constexpr unsigned32 kCountSlots = kOpCount + 1;
constexpr unsigned32 kRundownSlot = kOpCount;

// The managers a server supplies.
struct Managers {
  void (*null_op)(rpc_binding_handle_t, unsigned32 *status);
  void (*echo)(rpc_binding_handle_t, unsigned32 n, const unsigned8 *in, unsigned8 *out, unsigned32 *status);
  void (*xfer)(rpc_binding_handle_t, unsigned32 n_in, const unsigned8 *in, unsigned32 n_out, unsigned8 *out,
               unsigned32 *hash, unsigned32 *status);
  void (*nap)(rpc_binding_handle_t, unsigned32 ms, unsigned32 *cancelled, unsigned32 *status);
  // Answers the context the new handle stands for.
  pointer_t (*open)(rpc_binding_handle_t, unsigned32 tag, unsigned32 *status);
  // Ends the context; the handle goes back nil.
  void (*close)(rpc_binding_handle_t, pointer_t context, unsigned32 *status);
  void (*counts)(rpc_binding_handle_t, unsigned32 n, unsigned32 *counts, unsigned32 *status);
  // Fills the n bytes of the answer the stub allocated.
  void (*fill)(rpc_binding_handle_t, unsigned32 n, unsigned8 *out, unsigned32 *status);
  void (*digest)(rpc_binding_handle_t, unsigned32 n, const unsigned8 *in, unsigned32 *hash, unsigned32 *status);
};

// The routine that runs down a context of a client that went away (a
// manager vector holds the operations only).
void set_context_rundown(void (*rundown)(pointer_t context));

// A routine run on the call's thread each time a server stub returns, its
// call's answer sent or given up and the storage of its parameters freed:
// a server that counts what its managers hold learns here that a call's
// share is gone.
void set_server_call_end(void (*end)());

// The server's description: register it with a Managers record as the
// manager vector.
rpc_if_rep_p_t server_ifspec();
rpc_if_rep_p_t client_ifspec();

// Client stubs.
void null_op(rpc_binding_handle_t h, unsigned32 *status);
void echo(rpc_binding_handle_t h, unsigned32 n, const unsigned8 *in, unsigned8 *out, unsigned32 *status);
void xfer(rpc_binding_handle_t h, unsigned32 n_in, const unsigned8 *in, unsigned32 n_out, unsigned8 *out,
          unsigned32 *hash, unsigned32 *status);
void nap(rpc_binding_handle_t h, unsigned32 ms, unsigned32 *cancelled, unsigned32 *status);
void open(rpc_binding_handle_t h, unsigned32 tag, rpc_stub_context_handle_t *context, unsigned32 *status);
void close(rpc_binding_handle_t h, rpc_stub_context_handle_t *context, unsigned32 *status);
void counts(rpc_binding_handle_t h, unsigned32 n, unsigned32 *counts, unsigned32 *status);
void fill(rpc_binding_handle_t h, unsigned32 n, unsigned8 *out, unsigned32 *status);
void digest(rpc_binding_handle_t h, unsigned32 n, const unsigned8 *in, unsigned32 *hash, unsigned32 *status);

// What xfer answers: byte i of the output is input byte i mod n_in (0
// without input) xor 0xA5; the hash is FNV-1a of the input.
unsigned8 xfer_byte(const unsigned8 *in, unsigned32 n_in, size_t i);
unsigned32 fnv1a(const unsigned8 *data, size_t n);
// What fill answers: byte i of the output.
unsigned8 fill_byte(size_t i);

}  // namespace proctest

#endif
