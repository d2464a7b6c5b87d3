/* Private to the marshalling interpreter and its walkers: reading a type
 * entry's flags and words, the scalar codes, and working vectors that live
 * on the caller's frame for few dimensions and in the call's stub memory
 * beyond (a raise may cross these frames, so nothing here has a
 * destructor). */
#ifndef RPC_NDR_NDRINT_H
#define RPC_NDR_NDRINT_H

#include "rpc/ndr/ndrmarsh.h"
#include "rpc/ndr/ndrrecv.h"
#include "rpc/ndr/stubexc.h"
#include "rpc/rpcsts.h"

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

/* The arm a discriminant value selects in a union's arm list (the arm
 * count, then per arm its value and a 12-byte entry of code, flags and two
 * words, the default arm last): the arm's code byte. */
inline const unsigned8 *select_arm(const unsigned8 *arms, unsigned32 value, rpc_ss_marsh_state_t *state) {
  const unsigned8 *p = arms;
  unsigned32 count = rpc__ndr_tv_word(&p, state);
  return rpc__ndr_union_find_arm(p, count, value, state);
}
/* A union arm's flags and words (its entry: code, flags, two pad bytes,
 * two words). */
inline Entry arm_entry(const unsigned8 *arm, rpc_ss_marsh_state_t *state) {
  const unsigned8 *p = arm + 4;
  Entry e = {arm[1], 0, 0};
  e.first = rpc__ndr_tv_word(&p, state);
  e.second = rpc__ndr_tv_word(&p, state);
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

/* Walks the runs of the last dimension of an array slice (ranges as
 * [first, limit) per dimension): row(byte offset of the run, elements in
 * it) for every combination of the outer indexes, the outer ones advancing
 * like an odometer; nothing when any range is empty. */
template <typename Row>
void for_each_row(unsigned32 dims, const unsigned32 *extents, const unsigned32 *ranges, size_t size,
                  rpc_ss_marsh_state_t *state, Row row) {
  for (unsigned32 k = 0; k < dims; k++)
    if (ranges[2 * k] >= ranges[2 * k + 1]) return;
  unsigned32 local_index[kLocalDims];
  uint64_t local_stride[kLocalDims];
  unsigned32 *index = work_vector<unsigned32>(dims, 1, local_index, state);
  uint64_t *stride = work_vector<uint64_t>(dims, 1, local_stride, state);
  stride[dims - 1] = size;
  for (unsigned32 k = dims - 1; k > 0; k--) stride[k - 1] = stride[k] * extents[k];
  for (unsigned32 k = 0; k < dims; k++) index[k] = ranges[2 * k];
  for (;;) {
    uint64_t offset = static_cast<uint64_t>(ranges[2 * (dims - 1)]) * size;
    for (unsigned32 k = 0; k + 1 < dims; k++) offset += index[k] * stride[k];
    row(offset, ranges[2 * dims - 1] - ranges[2 * dims - 2]);
    int k = static_cast<int>(dims) - 2;
    for (; k >= 0; k--) {
      if (++index[k] < ranges[2 * k + 1]) break;
      index[k] = ranges[2 * k];
    }
    if (k < 0) break;
  }
  drop_work_vector(stride, local_stride, state);
  drop_work_vector(index, local_index, state);
}

/* The element description of an array definition whose dimension byte was
 * just passed: per dimension 8 (fixed), 24 (varying), 16 (conformant) or
 * 32 (conformant varying) bytes of bounds and limits come first. */
inline const unsigned8 *element_of(const unsigned8 *after_dims, unsigned32 dims, unsigned32 code) {
  uintptr_t p = (reinterpret_cast<uintptr_t>(after_dims) + 3) & ~static_cast<uintptr_t>(3);
  unsigned32 per = code == NDR_T_FIXED_ARRAY ? 8 : code == NDR_T_VARYING_ARRAY ? 24 : code == NDR_T_CONF_ARRAY ? 16 : 32;
  return reinterpret_cast<const unsigned8 *>(p) + per * dims;
}

[[noreturn]] inline void raise_bound() { rpc__stub_raise(rpc_s_fault_invalid_bound); }
[[noreturn]] inline void raise_coding() { rpc__stub_raise(rpc_s_coding_error); }

/* A received unsigned 32-bit value. */
inline unsigned32 recv_u32(rpc_ss_marsh_state_t *state) {
  unsigned32 v;
  rpc__ndr_unmarshall_scalar(NDR_T_ULONG, &v, state);
  return v;
}

/* Steps over the structure, array or reference pointer description that
 * follows an output-only reference pointer's code. */
void skip_description(const unsigned8 **p, rpc_ss_marsh_state_t *state);

/* A structure made only of scalars, as one list of stores: arrays of such
 * structures are the common large case and go without reading the type
 * vector per element. */
constexpr unsigned32 kPlanMax = 32;
struct Store {
  unsigned8 align;  /* 0: a scalar store */
  unsigned8 size;   /* wire bytes */
  unsigned8 code;
  unsigned32 offset;
};
struct Plan {
  unsigned32 count;
  size_t worst;  /* most bytes one element can take, padding included */
  Store stores[kPlanMax];
};
/* False when the structure holds more than scalars and alignments. */
bool make_plan(unsigned32 definition, Plan *plan, rpc_ss_marsh_state_t *state);

/* Elements in the product of dims bound pairs; above a u32 raises
 * 0x16c9a07d. */
uint64_t element_count(unsigned32 dims, const signed32 *bounds);
/* Memory size of an array element as array bodies step it: a string
 * element is its own array's extent times its character size. */
size_t element_size(const unsigned8 *element, rpc_ss_marsh_state_t *state);
/* A structure definition's head: its offsets (offsets[0] is the size),
 * for a conformant structure the trailing array's definition, a code-set
 * group's opening, and where the member entries start. */
struct StructHead {
  unsigned32 index;          /* of the offsets in the offset vector */
  const unsigned32 *offsets;
  const unsigned8 *array;    /* at the dimension byte; null for a fixed structure */
  const unsigned8 *group;    /* the entries after a code-set group's opening, or null */
  unsigned32 records;        /* that group's record count */
  const unsigned8 *members;
};
[[gnu::always_inline]] inline StructHead struct_head(unsigned32 definition, bool conformant,
                                                     rpc_ss_marsh_state_t *state) {
  StructHead h;
  const unsigned8 *p = tv_at(state, definition);
  h.index = rpc__ndr_tv_word(&p, state);
  h.offsets = state->offset_vector + h.index;
  h.array = conformant ? tv_at(state, rpc__ndr_tv_word(&p, state)) : nullptr;
  h.group = nullptr;
  h.records = 0;
  if (*p == NDR_T_CS_OPEN_GROUP) {
    p++;
    h.records = rpc__ndr_tv_word(&p, state);
    h.group = p;
  }
  h.members = p;
  return h;
}

/* One entry of a structure's member list, its operands decoded. Nested
 * structure brackets never show: every walk flattens them alike. */
struct Member {
  /* The array entry's code behind 47 (a version-1.5 string) and 54 (a
   * code-set array), the scalar code behind 55 (a code-set attribute). */
  unsigned32 inner;
  Entry e;               /* the words of the member (or of its array entry) */
  unsigned32 slot;       /* its offset slot (for members that take one) */
  const unsigned8 *ops;  /* where its operands start */
};

/* The members of a structure in order, each with the offset slot it takes:
 * one reading of the member list for marshalling, unmarshalling, both
 * pointee walks and the storage set-up, so that the operands and the slots
 * are decided in one place. A walk reads a member's code, then for every
 * code but the marks (alignments, prefixes, a code-set group's end) its
 * operands: scalar() for a scalar, operands() for the rest. The
 * interpreters call operands() inside their switch over the code, where it
 * folds into that one dispatch. The trailing conformant array is the last
 * member and reads its slot without taking it. */
struct MemberCursor {
  const unsigned8 *p;
  unsigned32 slot = 1;

  explicit MemberCursor(const StructHead &h) : p(h.members) {}

  /* The next entry's code, NDR_T_EOL at the end of the list. */
  unsigned32 code() {
    unsigned32 c = *p++;
    while (c - NDR_T_BEGIN_NESTED < 2u) c = *p++;  // 18, 19
    return c;
  }

  /* The slot of a scalar member just read. */
  unsigned32 scalar() { return slot++; }

  /* The operands of the entry whose code was just read, and its slot. */
  [[gnu::always_inline]] Member operands(unsigned32 code, rpc_ss_marsh_state_t *state) {
    Member m{0, {0, 0, 0}, slot, p};
    if (is_scalar(code)) {
      slot++;
      return m;
    }
    switch (code) {
      case NDR_T_IGNORE:
        slot++;
        break;
      case NDR_T_FIXED_ARRAY: case NDR_T_VARYING_ARRAY: case NDR_T_NE_UNION:
        m.e = entry_with_two(&p, state);
        slot++;
        break;
      case NDR_T_CONF_ARRAY: case NDR_T_OPEN_ARRAY:
        m.e = entry_with_two(&p, state);
        break;
      case NDR_T_ENC_UNION: case NDR_T_FULL_PTR: case NDR_T_UNIQUE_PTR: case NDR_T_REF_PTR: case NDR_T_XMIT_AS:
      case NDR_T_REPRESENT_AS: case NDR_T_CS_TYPE:
        m.e = entry_with_one(&p, state);
        slot++;
        break;
      case NDR_T_CS_OPEN_GROUP:
        m.e.first = rpc__ndr_tv_word(&p, state);
        break;
      case NDR_T_CS_ATTRIBUTE:
        m.inner = *p++;
        slot++;
        break;
      case NDR_T_V1_STRING: case NDR_T_CS_ARRAY:
        // The array entry after it is the field (behind 54, a sizes-only
        // mark may come first).
        if (code == NDR_T_CS_ARRAY && *p == NDR_T_OUT_CONF_ARRAY) p++;
        m.inner = *p++;
        m.e = entry_with_two(&p, state);
        if (m.inner != NDR_T_CONF_ARRAY && m.inner != NDR_T_OPEN_ARRAY) slot++;
        break;
      default:  // marks without operands; unknown codes are the walks' to refuse
        break;
    }
    return m;
  }
};

/* A conformant structure's trailing array: its code (22 or 23, also
 * behind 47 or 54), its slot, dimensions and element. Code 0
 * when the member list holds none. */
struct Trailing {
  unsigned32 code;
  unsigned32 slot;
  unsigned32 dims;
  const unsigned8 *def;  /* behind the dimension byte */
  const unsigned8 *element;
};
Trailing trailing_array(const StructHead &h, rpc_ss_marsh_state_t *state);

}  // namespace ndr

#endif
