/* Private to the marshalling interpreter and its walkers: reading a type
 * entry's flags and words, the scalar codes, and working vectors that live
 * on the caller's frame for few dimensions and in the call's stub memory
 * beyond (a raise may cross these frames, so nothing here has a
 * destructor). */
#ifndef RPC_NDR_NDRINT_H
#define RPC_NDR_NDRINT_H

#include "rpc/ndr/ndrmarsh.h"

namespace ndr {

constexpr unsigned32 kLocalDims = 8;

inline const unsigned8 *tv_at(rpc_ss_marsh_state_t *state, unsigned32 offset) { return state->type_vector + offset; }

inline bool is_scalar(unsigned32 type) {
  return (type >= NDR_T_BOOLEAN && type <= NDR_T_UHYPER) || type == NDR_T_ERROR_STATUS || type == NDR_T_ULONG_2;
}

/* A type entry's flags byte and its words. */
struct Entry {
  unsigned8 flags;
  unsigned32 first, second;
};
inline Entry entry_with_one(const unsigned8 **p, rpc_ss_marsh_state_t *state) {
  Entry e = {**p, 0, 0};
  (*p)++;
  e.first = rpc__ndr_tv_word(p, state);
  return e;
}
inline Entry entry_with_two(const unsigned8 **p, rpc_ss_marsh_state_t *state) {
  Entry e = entry_with_one(p, state);
  e.second = rpc__ndr_tv_word(p, state);
  return e;
}

template <typename T>
T *work_vector(unsigned32 dims, unsigned32 per_dim, T *local, rpc_ss_marsh_state_t *state) {
  if (dims < kLocalDims) return local;
  return static_cast<T *>(rpc__stub_mem_alloc(&state->mem.memory, dims * per_dim * sizeof(T)));
}
template <typename T>
void drop_work_vector(T *v, T *local, rpc_ss_marsh_state_t *state) {
  if (v != local) rpc__stub_mem_free(&state->mem.memory, v);
}

}  // namespace ndr

#endif
