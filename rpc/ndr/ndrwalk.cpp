/* The marshalling walkers: the pointee passes of structures and arrays, both
 * union kinds, and the descriptor and marshaller of one pointer referent.
 * A constructed value is written in two passes: its data (with only the
 * wire form of each embedded pointer) and then, in the same order, the
 * referents of those pointers. Full pointers go through the call's node
 * table, so a referent reached twice is written once. */
#include <string.h>

#include "rpc/ndr/ndrmarsh.h"
#include "rpc/ndr/ndrint.h"
#include "rpc/ndr/ndrcs.h"
#include "rpc/ndr/stubexc.h"
#include "rpc/rpcsts.h"

using namespace ndr;

#define NDR_NULL_REF_POINTER rpc_s_invalid_arg

namespace {

pointer_t load_pointer(const void *at) {
  pointer_t v;
  memcpy(&v, at, sizeof v);
  return v;
}

void put_u32(unsigned32 v, rpc_ss_marsh_state_t *state) { rpc__ndr_marshall_scalar(NDR_T_ULONG, &v, state); }

/* The referent of a pointer met in a pointee pass, with its own inner
 * pointees; desc is the caller's, reused across referents. */
void marshall_referent(const unsigned8 *referent, const void *value, pointer_t struct_addr,
                       const unsigned32 *struct_offsets, unsigned32 full_check, rpc_ndr_pointee_desc_t *desc,
                       rpc_ss_marsh_state_t *state) {
  rpc__ndr_pointee_desc(referent, value, struct_addr, struct_offsets, desc, state);
  rpc__ndr_marshall_pointee(referent, value, full_check, desc, state);
}

/* One element of an array's pointee pass. */
void element_pointees(const unsigned8 *element, const unsigned8 *at, rpc_ndr_pointee_desc_t *desc,
                      rpc_ss_marsh_state_t *state) {
  const unsigned8 *p = element + 1;
  switch (*element) {
    case NDR_T_FIXED_STRUCT:
      rpc__ndr_marshall_struct_pointees(NDR_T_FIXED_STRUCT, entry_with_one(&p, state).first,
                                        const_cast<unsigned8 *>(at), state);
      break;
    case NDR_T_ENC_UNION:
      rpc__ndr_marshall_enc_union(const_cast<unsigned8 *>(at), entry_with_one(&p, state).first, 1, state);
      break;
    default: {
      // A pointer; its referent's entry follows the pointer code.
      pointer_t value = load_pointer(at);
      if (value) marshall_referent(element + 1, value, nullptr, nullptr, *element == NDR_T_FULL_PTR, desc, state);
    }
  }
}

}  // namespace

unsigned32 rpc__ndr_node_for_pointer(rpc_node_table_t table, const void *value, unsigned32 mark,
                                     unsigned8 *already_written) {
  if (!value) return 0;
  if (!table) rpc__stub_raise(rpc_s_coding_error);
  return rpc__node_table_register_address(table, const_cast<void *>(value), static_cast<unsigned8>(mark),
                                          already_written);
}

// ---- Structures ----

namespace {
void array_pointees(unsigned32 code, unsigned32 definition, const Attrs &c, rpc_ss_marsh_state_t *state);
}  // namespace

void rpc__ndr_marshall_struct_pointees(unsigned32 type, unsigned32 definition, pointer_t address,
                                       rpc_ss_marsh_state_t *state) {
  unsigned8 *base = static_cast<unsigned8 *>(address);
  StructHead h = struct_head(definition, type == NDR_T_CONF_STRUCT || type == NDR_T_V1_CONF_STRUCT, state);
  const unsigned32 *offsets = h.offsets;
  rpc_ndr_pointee_desc_t desc;
  memset(&desc, 0, sizeof desc);
  for_each_pointer_member(h, state, [&](unsigned32 code, const Member &m) {
    unsigned8 *at = base + offsets[m.slot];
    switch (code) {
      case NDR_T_ENC_UNION:
        rpc__ndr_marshall_enc_union(at, m.e.first, 1, state);
        break;
      case NDR_T_NE_UNION:
        rpc__ndr_marshall_ne_union(at, m.e.first, m.e.second, base, offsets, 1, state);
        break;
      case NDR_T_FULL_PTR: case NDR_T_UNIQUE_PTR: case NDR_T_REF_PTR: {
        pointer_t value = load_pointer(at);
        if (!value) {
          if (code == NDR_T_REF_PTR) rpc__stub_raise(NDR_NULL_REF_POINTER);
          break;
        }
        marshall_referent(tv_at(state, m.e.first), value, base, offsets, code == NDR_T_FULL_PTR, &desc, state);
        break;
      }
      default:  // the arrays
        array_pointees(code, m.e.second, {at, base, offsets}, state);
    }
  });
  rpc__ndr_pointee_desc_free(&desc, state);
}

// ---- Arrays ----

void rpc__ndr_marshall_conf_array_pointees(const void *address, unsigned32 dims, const signed32 *bounds,
                                           const unsigned8 *element, rpc_ss_marsh_state_t *state) {
  uint64_t count = 1;
  for (unsigned32 i = 0; i < dims; i++) {
    int64_t lower = bounds[2 * i], upper = bounds[2 * i + 1];
    count *= upper < lower ? 0 : static_cast<uint64_t>(upper - lower + 1);
  }
  pointee_elements(count, element, static_cast<const unsigned8 *>(address), state, element_pointees);
}

void rpc__ndr_marshall_range_pointees(const void *address, const unsigned32 *extents, unsigned32 dims,
                                      const unsigned32 *ranges, const unsigned8 *element,
                                      rpc_ss_marsh_state_t *state) {
  pointee_elements_in(dims, extents, ranges, element, static_cast<const unsigned8 *>(address), state,
                      element_pointees);
}

namespace {
/* The pointee pass of an array whose attributes are read in the context
 * c. */
void array_pointees(unsigned32 code, unsigned32 definition, const Attrs &c, rpc_ss_marsh_state_t *state) {
  ArrayDef a = array_def(code, definition, state);
  with_shape(a, c, true, state, [&](const Shape &s) {
    if (varying_array(code))
      rpc__ndr_marshall_range_pointees(c.array, s.extents, a.dims, s.ranges, a.element, state);
    else
      rpc__ndr_marshall_conf_array_pointees(c.array, a.dims, s.bounds, a.element, state);
  });
}
}  // namespace

void rpc__ndr_marshall_fixed_array_pointees(unsigned32 definition, const void *address, pointer_t struct_addr,
                                            const unsigned32 *struct_offsets, unsigned32 flags,
                                            rpc_ss_marsh_state_t *state) {
  unsigned32 code = flags & NDR_A_CONFORMANT ? NDR_T_CONF_ARRAY : NDR_T_FIXED_ARRAY;
  array_pointees(code, definition, {address, struct_addr, struct_offsets}, state);
}

void rpc__ndr_marshall_varying_array_pointees(unsigned32 definition, const void *address, pointer_t struct_addr,
                                              const unsigned32 *struct_offsets, unsigned32 flags,
                                              rpc_ss_marsh_state_t *state) {
  unsigned32 code = flags & NDR_A_CONFORMANT ? NDR_T_OPEN_ARRAY : NDR_T_VARYING_ARRAY;
  array_pointees(code, definition, {address, struct_addr, struct_offsets}, state);
}

// ---- Unions ----

void rpc__ndr_marshall_union_arm(const unsigned8 *arms, unsigned32 value, pointer_t arm_addr,
                                 rpc_ss_marsh_state_t *state) {
  const unsigned8 *arm = select_arm(arms, value, state);
  unsigned32 code = *arm;
  if (is_scalar(code)) {
    rpc__ndr_marshall_scalar(code, arm_addr, state);
    return;
  }
  Entry e = arm_entry(arm, state);
  switch (code) {
    case NDR_T_FIXED_STRUCT:
      rpc__ndr_marshall_struct(NDR_T_FIXED_STRUCT, e.first, arm_addr, state);
      break;
    case NDR_T_FIXED_ARRAY:
      rpc__ndr_marshall_fixed_array(e.second, arm_addr, 0, state);
      break;
    case NDR_T_ENC_UNION:
      rpc__ndr_marshall_enc_union(arm_addr, e.first, 0, state);
      break;
    case NDR_T_EMPTY_ARM:
      break;
    case NDR_T_FULL_PTR: {
      unsigned8 already;
      put_u32(rpc__ndr_node_for_pointer(state->node_table, load_pointer(arm_addr), 0, &already), state);
      break;
    }
    case NDR_T_STRING:
      rpc__ndr_marshall_varying_array(e.second, arm_addr, nullptr, nullptr, 0, state);
      break;
    case NDR_T_XMIT_AS: case NDR_T_REPRESENT_AS:
      rpc__ndr_marshall_xmit_as(e.first, arm_addr, state);
      break;
    case NDR_T_V1_STRING:
      rpc__ndr_marshall_v1_string(arm_addr, 0, state);
      break;
    case NDR_T_CS_TYPE:
      rpc__ndr_marshall_cs_char(arm_addr, e.first, state);
      break;
    case NDR_T_CS_ARRAY: {
      const unsigned8 *q = arm + 1;
      rpc__ndr_marshall_cs_array(arm_addr, nullptr, 0, 0, &q, state);
      break;
    }
    case NDR_T_NO_DEFAULT:
      rpc__stub_raise(rpc_s_fault_invalid_tag);
    default:
      rpc__stub_raise(rpc_s_coding_error);
  }
}

void rpc__ndr_marshall_arm_pointees(const unsigned8 *arms, unsigned32 value, pointer_t arm_addr,
                                    rpc_ss_marsh_state_t *state) {
  const unsigned8 *arm = select_arm(arms, value, state);
  unsigned32 code = *arm;
  if (code != NDR_T_FIXED_STRUCT && code != NDR_T_FIXED_ARRAY && code != NDR_T_ENC_UNION && code != NDR_T_FULL_PTR)
    return;
  Entry e = arm_entry(arm, state);
  switch (code) {
    case NDR_T_FIXED_STRUCT:
      if (e.flags & NDR_F_HAS_POINTERS) rpc__ndr_marshall_struct_pointees(NDR_T_FIXED_STRUCT, e.first, arm_addr, state);
      break;
    case NDR_T_FIXED_ARRAY:
      if (e.flags & NDR_F_HAS_POINTERS)
        rpc__ndr_marshall_fixed_array_pointees(e.second, arm_addr, nullptr, nullptr, 0, state);
      break;
    case NDR_T_ENC_UNION:
      if (e.flags & NDR_F_HAS_POINTERS) rpc__ndr_marshall_enc_union(arm_addr, e.first, 1, state);
      break;
    case NDR_T_FULL_PTR: {
      pointer_t target = load_pointer(arm_addr);
      if (!target) break;
      rpc_ndr_pointee_desc_t desc;
      memset(&desc, 0, sizeof desc);
      marshall_referent(tv_at(state, e.first), target, nullptr, nullptr, 1, &desc, state);
      rpc__ndr_pointee_desc_free(&desc, state);
      break;
    }
  }
}

void rpc__ndr_marshall_enc_union(pointer_t address, unsigned32 definition, unsigned32 pointees,
                                 rpc_ss_marsh_state_t *state) {
  const unsigned8 *p = tv_at(state, definition);
  unsigned32 index = rpc__ndr_tv_word(&p, state);
  unsigned32 discriminant = *p++;
  unsigned32 value = rpc__ndr_read_int_value(discriminant, address, state);
  unsigned8 *arm_addr = static_cast<unsigned8 *>(address) + state->offset_vector[index + 1];
  if (pointees) {
    rpc__ndr_marshall_arm_pointees(p, value, arm_addr, state);
  } else {
    rpc__ndr_marshall_scalar(discriminant, address, state);
    rpc__ndr_marshall_union_arm(p, value, arm_addr, state);
  }
}

void rpc__ndr_marshall_ne_union(pointer_t address, unsigned32 attribute, unsigned32 definition, pointer_t struct_addr,
                                const unsigned32 *struct_offsets, unsigned32 pointees, rpc_ss_marsh_state_t *state) {
  const unsigned8 *p = tv_at(state, definition);
  rpc__ndr_tv_word(&p, state);
  unsigned32 discriminant = *p++;
  const void *at = struct_addr ? static_cast<const unsigned8 *>(struct_addr) + struct_offsets[attribute]
                               : state->param_vector[attribute];
  unsigned32 value = rpc__ndr_read_int_value(discriminant, at, state);
  if (pointees) {
    rpc__ndr_marshall_arm_pointees(p, value, address, state);
  } else {
    rpc__ndr_marshall_scalar(discriminant, at, state);
    rpc__ndr_marshall_union_arm(p, value, address, state);
  }
}

// ---- Referents ----

void ndr::marshall_pointer(unsigned32 code, pointer_t value, const unsigned8 *referent, rpc_ss_marsh_state_t *state) {
  bool write = true;
  if (code == NDR_T_FULL_PTR) {
    unsigned8 already = 0;
    put_u32(rpc__ndr_node_for_pointer(state->node_table, value, 1, &already), state);
    write = !already;
  } else if (code == NDR_T_UNIQUE_PTR) {
    put_u32(value ? 1 : 0, state);
  } else if (!value) {
    rpc__stub_raise(NDR_NULL_REF_POINTER);
  }
  if (!value || !write) return;
  rpc_ndr_pointee_desc_t desc;
  memset(&desc, 0, sizeof desc);
  marshall_referent(referent, value, nullptr, nullptr, 0, &desc, state);
  rpc__ndr_pointee_desc_free(&desc, state);
}

void rpc__ndr_pointee_desc_free(rpc_ndr_pointee_desc_t *desc, rpc_ss_marsh_state_t *state) {
  if (desc->extents) rpc__stub_mem_free(&state->mem.memory, desc->extents);
  desc->extents = nullptr;
  desc->bounds = nullptr;
  desc->ranges = nullptr;
  desc->capacity = 0;
}

void rpc__ndr_pointee_desc(const unsigned8 *referent, const void *address, pointer_t struct_addr,
                           const unsigned32 *struct_offsets, rpc_ndr_pointee_desc_t *desc, rpc_ss_marsh_state_t *state) {
  if (*referent == NDR_T_STRING) referent++;
  desc->type = *referent;
  switch (desc->type) {
    case NDR_T_NE_UNION:
      desc->struct_addr = struct_addr;
      desc->struct_offsets = struct_offsets;
      return;
    case NDR_T_VARYING_ARRAY: case NDR_T_CONF_ARRAY: case NDR_T_OPEN_ARRAY:
      break;
    default:
      return;
  }
  const unsigned8 *p = referent + 1;
  Entry e = entry_with_two(&p, state);
  desc->has_pointers = (e.flags & NDR_F_HAS_POINTERS) != 0;
  ArrayDef a = array_def(desc->type, e.second, state);
  read_shape(a, {address, struct_addr, struct_offsets}, desc_shape(desc, a.dims, state), state);
  desc->element = a.element;
}

namespace {
/* A node's storage size, so that a reply cannot hand this memory to a
 * pointer whose referent needs more: the size of the referent sent, when
 * its type or its descriptor gives one. */
void note_node_size(const unsigned8 *referent, const void *address, const rpc_ndr_pointee_desc_t *desc,
                    rpc_ss_marsh_state_t *state) {
  if (!state->node_table) return;
  rpc_node_hash_entry_t *e = rpc__node_table_hash_find(state->node_table, const_cast<void *>(address));
  if (e->address != address) return;
  if (*referent == NDR_T_STRING) referent++;
  uint64_t size;
  switch (*referent) {
    case NDR_T_CONF_STRUCT: case NDR_T_V1_CONF_STRUCT:
      return;
    case NDR_T_VARYING_ARRAY: case NDR_T_CONF_ARRAY: case NDR_T_OPEN_ARRAY:
      if (*desc->element == NDR_T_STRING || *desc->element == NDR_T_V1_STRING) return;
      size = rpc__ndr_type_size(desc->element, state);
      if (*desc->element == NDR_T_ENUM) size = 4;
      for (unsigned32 i = 0; i < desc->dimensionality; i++) size *= desc->extents[i];
      break;
    case NDR_T_ENUM:
      size = 4;
      break;
    default:
      size = rpc__ndr_type_size(referent, state);
  }
  if (size < e->size) e->size = static_cast<size_t>(size);
}
}  // namespace

void rpc__ndr_marshall_pointee(const unsigned8 *referent, const void *address, unsigned32 full_check,
                               rpc_ndr_pointee_desc_t *desc, rpc_ss_marsh_state_t *state) {
  if (full_check) {
    unsigned8 already = 0;
    rpc__ndr_node_for_pointer(state->node_table, address, 1, &already);
    if (already) return;
  }
  note_node_size(referent, address, desc, state);
  if (*referent == NDR_T_STRING) referent++;
  unsigned32 code = *referent;
  pointer_t at = const_cast<void *>(address);
  if ((code >= NDR_T_BOOLEAN && code <= NDR_T_UHYPER) || code == NDR_T_ULONG_2) {
    rpc__ndr_marshall_scalar(code, address, state);
    return;
  }
  const unsigned8 *p = referent + 1;
  switch (code) {
    case NDR_T_FIXED_STRUCT: case NDR_T_CONF_STRUCT: case NDR_T_FIXED_ARRAY: case NDR_T_ENC_UNION:
    case NDR_T_NE_UNION:
      marshall_whole(code, &p, at, desc->struct_addr, desc->struct_offsets, state);
      break;
    case NDR_T_CONF_ARRAY:
      rpc__ndr_write_conformance(desc->dimensionality, desc->extents, state);
      rpc__ndr_marshall_array_body(address, desc->dimensionality, desc->bounds, desc->element, NDR_A_CONFORMANT,
                                   state);
      if (desc->has_pointers)
        rpc__ndr_marshall_conf_array_pointees(address, desc->dimensionality, desc->bounds, desc->element, state);
      break;
    case NDR_T_OPEN_ARRAY:
      rpc__ndr_write_conformance(desc->dimensionality, desc->extents, state);
      [[fallthrough]];
    case NDR_T_VARYING_ARRAY:
      rpc__ndr_marshall_varying_body(address, desc->extents, desc->dimensionality, desc->ranges, desc->element, 0,
                                     state);
      if (desc->has_pointers)
        rpc__ndr_marshall_range_pointees(address, desc->extents, desc->dimensionality, desc->ranges, desc->element,
                                         state);
      break;
    case NDR_T_FULL_PTR: case NDR_T_UNIQUE_PTR: case NDR_T_REF_PTR:
      // A pointer held in the referent: its own referent's entry follows.
      marshall_pointer(code, load_pointer(address), referent + 1, state);
      break;
    case NDR_T_XMIT_AS: case NDR_T_REPRESENT_AS:
      rpc__ndr_marshall_xmit_as(entry_with_one(&p, state).first, at, state);
      break;
    case NDR_T_CS_TYPE:
      rpc__ndr_marshall_cs_char(at, entry_with_one(&p, state).first, state);
      break;
    case NDR_T_CS_ARRAY: {
      const unsigned8 *q = referent + 1;
      rpc__ndr_marshall_cs_array(at, nullptr, 0, 0, &q, state);
      break;
    }
    default:
      rpc__stub_raise(rpc_s_coding_error);
  }
}
