/* Private to the marshalling interpreter and its walkers: reading a type
 * entry's flags and words, the scalar codes, and working vectors that live
 * on the caller's frame for few dimensions and in the call's stub memory
 * beyond (a raise may cross these frames, so nothing here has a
 * destructor). */
#ifndef RPC_NDR_NDRINT_H
#define RPC_NDR_NDRINT_H

#include <string.h>

#include "rpc/ndr/ndrmarsh.h"
#include "rpc/ndr/ndrrecv.h"
#include "rpc/ndr/ndrunmar.h"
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

/* An array element's memory step in a pointee walk: the size of a
 * structure or an encapsulated union, a pointer's otherwise. */
inline size_t pointee_step(const unsigned8 *element, rpc_ss_marsh_state_t *state) {
  bool sized = *element == NDR_T_FIXED_STRUCT || *element == NDR_T_ENC_UNION;
  return sized ? rpc__ndr_type_size(element, state) : sizeof(pointer_t);
}

/* The elements of an array in a pointee walk, with one pointee descriptor
 * for all their referents: visit(type entry, element's address,
 * descriptor, state) for count elements from address... */
template <typename Byte, typename Visit>
void pointee_elements(uint64_t count, const unsigned8 *element, Byte *address, rpc_ss_marsh_state_t *state,
                      Visit visit) {
  size_t size = pointee_step(element, state);
  rpc_ndr_pointee_desc_t desc;
  memset(&desc, 0, sizeof desc);
  for (uint64_t i = 0; i < count; i++, address += size) visit(element, address, &desc, state);
  rpc__ndr_pointee_desc_free(&desc, state);
}
/* ...or for the elements of a slice (ranges as for_each_row takes them). */
template <typename Byte, typename Visit>
void pointee_elements_in(unsigned32 dims, const unsigned32 *extents, const unsigned32 *ranges,
                         const unsigned8 *element, Byte *address, rpc_ss_marsh_state_t *state, Visit visit) {
  size_t size = pointee_step(element, state);
  rpc_ndr_pointee_desc_t desc;
  memset(&desc, 0, sizeof desc);
  for_each_row(dims, extents, ranges, size, state, [&](uint64_t offset, unsigned32 n) {
    for (unsigned32 i = 0; i < n; i++) visit(element, address + offset + i * size, &desc, state);
  });
  rpc__ndr_pointee_desc_free(&desc, state);
}

/* An array definition decoded, from its dimension byte on: per dimension
 * the bounds (two constants, 8 bytes, for the fixed and varying kinds; two
 * bound descriptors, 16 bytes, for the conformant ones), then for the
 * varying kinds per dimension two limit descriptors (16 bytes), then the
 * element's description. Every array walk reads a definition through
 * this one reader. */
inline bool conformant_array(unsigned32 code) { return code == NDR_T_CONF_ARRAY || code == NDR_T_OPEN_ARRAY; }
inline bool varying_array(unsigned32 code) { return code == NDR_T_VARYING_ARRAY || code == NDR_T_OPEN_ARRAY; }
struct ArrayDef {
  unsigned32 code;           /* 20 fixed, 21 varying, 22 conformant, 23 conformant varying */
  unsigned32 dims;
  const unsigned8 *bounds;   /* the constant bounds or bound descriptors */
  const unsigned8 *limits;   /* the limit descriptors (varying kinds) */
  const unsigned8 *element;
};
[[gnu::always_inline]] inline ArrayDef array_at(unsigned32 code, const unsigned8 *def) {
  ArrayDef a;
  a.code = code;
  a.dims = *def;
  a.bounds = reinterpret_cast<const unsigned8 *>((reinterpret_cast<uintptr_t>(def + 1) + 3) & ~static_cast<uintptr_t>(3));
  a.limits = a.bounds + (conformant_array(code) ? 16 : 8) * a.dims;
  a.element = a.limits + (varying_array(code) ? 16 * a.dims : 0);
  return a;
}
[[gnu::always_inline]] inline ArrayDef array_def(unsigned32 code, unsigned32 definition, rpc_ss_marsh_state_t *state) {
  return array_at(code, tv_at(state, definition));
}

/* Where an array's attributes are read: members of the structure at base
 * (with its offsets), or parameters when base is null; the array's own
 * address serves the descriptors that count a string. */
struct Attrs {
  const void *array;
  pointer_t base;
  const unsigned32 *offsets;
};

/* An array's shape, per dimension: its extent, its bounds (lower, upper)
 * and the range [first, limit) that is sent, in one work vector of five
 * words a dimension, in that order. */
constexpr unsigned32 kShapeWords = 5;
struct Shape {
  unsigned32 dims;
  unsigned32 *extents;
  signed32 *bounds;
  unsigned32 *ranges;
};
inline Shape shape_in(unsigned32 dims, unsigned32 *block) {
  return Shape{dims, block, reinterpret_cast<signed32 *>(block + dims), block + 3 * dims};
}
/* A shape's work vector: local (kShapeWords * kLocalDims words) for few
 * dimensions, stub memory beyond; shape_drop gives it back. */
inline Shape shape_room(unsigned32 dims, unsigned32 *local, rpc_ss_marsh_state_t *state) {
  return shape_in(dims, work_vector<unsigned32>(dims, kShapeWords, local, state));
}
inline void shape_drop(const Shape &s, unsigned32 *local, rpc_ss_marsh_state_t *state) {
  drop_work_vector(s.extents, local, state);
}

/* The bounds of an array (the constants of the fixed kinds, the values of
 * the conformant kinds' descriptors) and its extents. */
inline void read_bounds(const ArrayDef &a, const Attrs &c, const Shape &s, rpc_ss_marsh_state_t *state) {
  const unsigned8 *p = a.bounds;
  if (conformant_array(a.code))
    rpc__ndr_conf_bounds(&p, c.array, c.base, c.offsets, a.dims, s.bounds, state);
  else
    rpc__ndr_read_bounds(a.dims, &p, s.bounds, state);
  rpc__ndr_extents_from_bounds(s.bounds, a.dims, s.extents);
}
/* The range a varying kind's limit descriptors give, inside the bounds. */
inline void read_limits(const ArrayDef &a, const Attrs &c, const Shape &s, rpc_ss_marsh_state_t *state) {
  const unsigned8 *p = a.limits;
  rpc__ndr_varying_range(&p, c.array, c.base, c.offsets, a.dims, s.bounds, s.ranges, state);
}
/* Bounds, extents and, for the varying kinds, the range. */
inline void read_shape(const ArrayDef &a, const Attrs &c, const Shape &s, rpc_ss_marsh_state_t *state) {
  read_bounds(a, c, s, state);
  if (varying_array(a.code)) read_limits(a, c, s, state);
}

/* Runs body(shape) over an array's shape: its work vector set up, its
 * bounds and extents read and, with limits, a varying kind's range (the
 * receiver reads the range from the stream instead), the vector given
 * back after. */
template <typename Body>
[[gnu::always_inline]] inline void with_shape(const ArrayDef &a, const Attrs &c, bool limits,
                                              rpc_ss_marsh_state_t *state, Body body) {
  unsigned32 local[kShapeWords * kLocalDims];
  Shape s = shape_room(a.dims, local, state);
  read_bounds(a, c, s, state);
  if (limits && varying_array(a.code)) read_limits(a, c, s, state);
  body(s);
  shape_drop(s, local, state);
}
constexpr Attrs kNoAttrs = {nullptr, nullptr, nullptr};  // constant bounds read none

/* A pointee descriptor's work vector, kept across referents and grown
 * when a referent has more dimensions: its shape for dims dimensions. */
inline Shape desc_shape(rpc_ndr_pointee_desc_t *desc, unsigned32 dims, rpc_ss_marsh_state_t *state) {
  if (dims > desc->capacity) {
    rpc__ndr_pointee_desc_free(desc, state);
    desc->extents =
        static_cast<unsigned32 *>(rpc__stub_mem_alloc(&state->mem.memory, kShapeWords * dims * sizeof(unsigned32)));
    desc->capacity = dims;
  }
  Shape s = shape_in(dims, desc->extents);
  desc->dimensionality = dims;
  desc->bounds = s.bounds;
  desc->ranges = s.ranges;
  return s;
}

/* The string that is the element of an array of strings (33 or 47, then
 * the string's own fixed or varying array entry), its definition read as
 * a varying array's: its room in characters (the extent its first
 * dimension's bounds give), its character size (the type byte of its last
 * limit descriptor) and the code of its characters. */
struct StringElement {
  unsigned32 definition;
  uint64_t room;
  size_t char_size;
  unsigned32 base;
};
StringElement string_element(const unsigned8 *element, rpc_ss_marsh_state_t *state);

[[noreturn]] inline void raise_bound() { rpc__stub_raise(rpc_s_fault_invalid_bound); }
[[noreturn]] inline void raise_coding() { rpc__stub_raise(rpc_s_coding_error); }

/* A received unsigned 32-bit value. */
inline unsigned32 recv_u32(rpc_ss_marsh_state_t *state) {
  unsigned32 v;
  rpc__ndr_unmarshall_scalar(NDR_T_ULONG, &v, state);
  return v;
}

/* A received node number of a full pointer. */
inline unsigned32 read_node_id(rpc_ss_marsh_state_t *state) {
  unsigned32 id = recv_u32(state);
  if (id > NDR_MAX_NODE_NUMBER) raise_bound();
  return id;
}

/* A structure (15, 16, 48), fixed array (20) or union (24, 25) whose
 * entry follows its code at *p, marshalled whole: its data, then, when its
 * flags say it holds pointers, its referents; a union's discriminant is
 * read in the structure context given (null: the parameters). */
[[gnu::always_inline]] inline void marshall_whole(unsigned32 code, const unsigned8 **p, pointer_t at,
                                                  pointer_t struct_addr, const unsigned32 *struct_offsets,
                                                  rpc_ss_marsh_state_t *state) {
  switch (code) {
    case NDR_T_FIXED_STRUCT: case NDR_T_CONF_STRUCT: case NDR_T_V1_CONF_STRUCT: {
      Entry e = entry_with_one(p, state);
      rpc__ndr_marshall_struct(code, e.first, at, state);
      unsigned32 kind = code == NDR_T_FIXED_STRUCT ? code : static_cast<unsigned32>(NDR_T_CONF_STRUCT);
      if (e.flags & NDR_F_HAS_POINTERS) rpc__ndr_marshall_struct_pointees(kind, e.first, at, state);
      break;
    }
    case NDR_T_FIXED_ARRAY: {
      Entry e = entry_with_two(p, state);
      rpc__ndr_marshall_fixed_array(e.second, at, 0, state);
      if (e.flags & NDR_F_HAS_POINTERS)
        rpc__ndr_marshall_fixed_array_pointees(e.second, at, nullptr, nullptr, 0, state);
      break;
    }
    case NDR_T_ENC_UNION: {
      Entry e = entry_with_one(p, state);
      rpc__ndr_marshall_enc_union(at, e.first, 0, state);
      if (e.flags & NDR_F_HAS_POINTERS) rpc__ndr_marshall_enc_union(at, e.first, 1, state);
      break;
    }
    default: {  // a non-encapsulated union
      Entry e = entry_with_two(p, state);
      rpc__ndr_marshall_ne_union(at, e.first, e.second, struct_addr, struct_offsets, 0, state);
      if (e.flags & NDR_F_HAS_POINTERS)
        rpc__ndr_marshall_ne_union(at, e.first, e.second, struct_addr, struct_offsets, 1, state);
    }
  }
}

/* A pointer with its referent, both ways: its wire form (a full pointer's
 * node number, a unique pointer's 1 or 0, nothing for a reference pointer)
 * and then, when it is not null and not sent before, its referent with
 * the referent's own pointees. A parameter's pointer (parameter true)
 * differs on the receiving server side: a reference pointer's storage is
 * prepared first, and a unique pointer never names what the variable
 * held. */
void marshall_pointer(unsigned32 code, pointer_t value, const unsigned8 *referent, rpc_ss_marsh_state_t *state);
void unmarshall_pointer(unsigned32 code, const unsigned8 *referent, pointer_t *field, bool parameter,
                        rpc_ss_marsh_state_t *state);

/* Steps over the structure, array or reference pointer description that
 * follows an output-only reference pointer's code. */
void skip_description(const unsigned8 **p, rpc_ss_marsh_state_t *state);

/* The array entry after an output-only array's code (36): a string or
 * version-1.5 prefix or none, then the array's code, returned, and its
 * flags and words. */
inline unsigned32 out_array_entry(const unsigned8 **p, Entry *e, rpc_ss_marsh_state_t *state) {
  if (**p == NDR_T_STRING || **p == NDR_T_V1_ARRAY) (*p)++;
  unsigned32 code = *(*p)++;
  *e = entry_with_two(p, state);
  return code;
}

/* The alignment an empty version-1.5 array still takes for receivers of
 * the older versions the interface names (flags 2 and 4): a scalar
 * element's size, with flag 2 a structure's, encapsulated union's or
 * transmitted type's alignment; 0 for none. */
unsigned32 empty_array_alignment(const unsigned8 *element, rpc_ss_marsh_state_t *state);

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

/* The codes of a member list that describe no member themselves: the
 * prefixes of the array entry after them (33, 46), the alignments (38 to
 * 40) and a code-set group's end (56). */
inline bool member_mark(unsigned32 code) {
  switch (code) {
    case NDR_T_STRING: case NDR_T_V1_ARRAY: case NDR_T_ALIGN_2: case NDR_T_ALIGN_4: case NDR_T_ALIGN_8:
    case NDR_T_CS_CLOSE_GROUP:
      return true;
    default:
      return false;
  }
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
 * are decided in one place (the code-set field walks and the alignment
 * of a structure read it too). A walk reads a member's code, then for every
 * code but the marks (alignments, prefixes, a code-set group's end) its
 * operands: scalar() for a scalar, operands() for the rest. The
 * interpreters call operands() inside their switch over the code, where it
 * folds into that one dispatch. The trailing conformant array is the last
 * member and reads its slot without taking it. */
struct MemberCursor {
  const unsigned8 *p;
  unsigned32 slot = 1;

  explicit MemberCursor(const unsigned8 *members) : p(members) {}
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
 * behind 47 or 54; 0 when the member list holds none), its slot, and the
 * structure's array definition read as that kind (as a conformant array
 * when the list holds none; nothing for a fixed structure). */
struct Trailing {
  unsigned32 code;
  unsigned32 slot;
  ArrayDef array;
};
Trailing trailing_array(const StructHead &h, rpc_ss_marsh_state_t *state);

/* The members of a structure that may lead to pointers, for both pointee
 * walks and the set-up of new storage: visit(code, member) for every
 * array (20 to 23) and union (24, 25) member whose flags say it holds
 * pointers, and for every pointer (29 to 31). Marks and the members that
 * hold no pointers a walk follows are stepped over; any other code raises
 * a coding error. */
template <typename Visit>
[[gnu::always_inline]] inline void for_each_pointer_member(const StructHead &h, rpc_ss_marsh_state_t *state,
                                                           Visit visit) {
  MemberCursor c(h);
  for (unsigned32 code = c.code(); code != NDR_T_EOL; code = c.code()) {
    if (is_scalar(code)) {
      c.scalar();
      continue;
    }
    Member m = c.operands(code, state);
    switch (code) {
      case NDR_T_FIXED_ARRAY: case NDR_T_VARYING_ARRAY: case NDR_T_CONF_ARRAY: case NDR_T_OPEN_ARRAY:
      case NDR_T_ENC_UNION: case NDR_T_NE_UNION:
        if (m.e.flags & NDR_F_HAS_POINTERS) visit(code, m);
        break;
      case NDR_T_FULL_PTR: case NDR_T_UNIQUE_PTR: case NDR_T_REF_PTR:
        visit(code, m);
        break;
      case NDR_T_V1_STRING: case NDR_T_CS_ARRAY: case NDR_T_CS_ATTRIBUTE: case NDR_T_CS_OPEN_GROUP:
      case NDR_T_CS_TYPE: case NDR_T_IGNORE: case NDR_T_XMIT_AS: case NDR_T_REPRESENT_AS:
        break;
      default:
        if (!member_mark(code)) raise_coding();
    }
  }
}

}  // namespace ndr

#endif
