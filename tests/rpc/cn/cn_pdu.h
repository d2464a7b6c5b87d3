// Connection packets as a peer writes them (little-endian): for the
// connection tests and for programs that play a peer without the test
// framework.
#ifndef TESTS_RPC_CN_CN_PDU_H
#define TESTS_RPC_CN_CN_PDU_H

#include <vector>

#include "rpc/rpcbase.h"
#include "rpc/uuid.h"

namespace cntest {

using Bytes = std::vector<unsigned8>;

inline void Put16(Bytes &b, unsigned v) {
  b.insert(b.end(), {static_cast<unsigned8>(v), static_cast<unsigned8>(v >> 8)});
}
inline void Put32(Bytes &b, unsigned32 v) {
  Put16(b, v & 0xffff);
  Put16(b, v >> 16);
}
inline unsigned U16(const Bytes &b, size_t at) { return b[at] | b[at + 1] << 8; }
inline unsigned32 U32(const Bytes &b, size_t at) {
  return U16(b, at) | static_cast<unsigned32>(U16(b, at + 2)) << 16;
}

// One presentation context element: id `ctx`, interface `if_id` version
// 1.0, the one transfer syntax `syntax` version 2.
inline void PutContext(Bytes &b, unsigned ctx, const uuid_t &if_id, const uuid_t &syntax) {
  Put16(b, ctx);
  b.insert(b.end(), {1, 0});
  const auto *if_bytes = reinterpret_cast<const unsigned8 *>(&if_id);
  b.insert(b.end(), if_bytes, if_bytes + 16);
  Put32(b, 1);
  const auto *syntax_bytes = reinterpret_cast<const unsigned8 *>(&syntax);
  b.insert(b.end(), syntax_bytes, syntax_bytes + 16);
  Put32(b, 2);
}

// A bind of 72 bytes, call id 1, a new association group: one
// presentation context (0) offering interface `if_id` version 1.0 in the
// transfer syntax `syntax` version 2, the client receiving fragments of at
// most `max_recv` bytes.
inline Bytes BindPdu(const uuid_t &if_id, const uuid_t &syntax, unsigned max_recv = 4096) {
  Bytes b = {5, 0, 11, 3, 0x10, 0, 0, 0, 72, 0, 0, 0, 1, 0, 0, 0};
  Put16(b, 4096);
  Put16(b, max_recv);
  Put32(b, 0);
  b.insert(b.end(), {1, 0, 0, 0});
  PutContext(b, 0, if_id, syntax);
  return b;
}

// An alter-context of call `id` offering `count` (at most 255) presentation
// contexts, every one with the id `ctx`, each interface `if_id` version 1.0
// in the transfer syntax `syntax` version 2.
inline Bytes AlterContextPdu(unsigned32 id, const uuid_t &if_id, const uuid_t &syntax, unsigned count,
                             unsigned ctx) {
  Bytes b = {5, 0, 14, 3, 0x10, 0, 0, 0};
  Put16(b, 28 + 44 * count);
  Put16(b, 0);
  Put32(b, id);
  Put16(b, 4096);
  Put16(b, 4096);
  Put32(b, 0);
  b.insert(b.end(), {static_cast<unsigned8>(count), 0, 0, 0});
  for (unsigned i = 0; i < count; i++) PutContext(b, ctx, if_id, syntax);
  return b;
}

// A request fragment of call `id` for operation `op` with `data`, the
// allocation hint saying `hint` bytes in all (the fragment's own length
// when 0); `ctx` its presentation context.
inline Bytes Request(unsigned32 id, unsigned flags, unsigned op, const Bytes &data, unsigned32 hint = 0,
                     unsigned ctx = 0) {
  Bytes f = {5, 0, 0, static_cast<unsigned8>(flags), 0x10, 0, 0, 0};
  Put16(f, static_cast<unsigned>(24 + data.size()));
  Put16(f, 0);
  Put32(f, id);
  Put32(f, hint ? hint : static_cast<unsigned32>(data.size()));
  Put16(f, ctx);
  Put16(f, op);
  f.insert(f.end(), data.begin(), data.end());
  return f;
}

}  // namespace cntest

#endif
