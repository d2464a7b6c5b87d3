/* The unmarshalling walkers: both union kinds, pointer referents (full
 * pointers through the call's node table, unique and reference pointers,
 * pointers to pointers), the preparation of storage the receiver creates,
 * and the referent walks of structures and arrays.
 *
 * A pointer field after the data pass holds 0 (null), a node number (full
 * pointers), NDR_ALLOC_MARKER (storage still to be allocated) or an address
 * the caller already holds; the referent pass turns each into an address.
 * New storage gets its pointers defined before it is filled: unique and
 * full pointers null, reference pointers their referent storage. Storage
 * the caller already holds is filled in place only as far as the caller's
 * own attributes say it reaches, and a node's storage is handed to a later
 * pointer only when that pointer's referent fits it, whether it is read
 * again or only named again (then the size the caller will take it for,
 * from constant bounds, the caller's attributes or a string's terminator,
 * must fit what the node holds). */
#include <stdint.h>
#include <string.h>

#include "rpc/ndr/ndrint.h"
#include "rpc/ndr/ndrcs.h"
#include "rpc/ndr/ndrunmar.h"
#include "rpc/ndr/stubexc.h"
#include "rpc/rpcsts.h"

using namespace ndr;

namespace {

unsigned32 node_id(pointer_t field) { return static_cast<unsigned32>(reinterpret_cast<uintptr_t>(field)); }
pointer_t as_field(unsigned32 id) { return reinterpret_cast<pointer_t>(static_cast<uintptr_t>(id)); }

void store(void *at, pointer_t v) { memcpy(at, &v, sizeof v); }

/* Makes a pointer of new storage null, writing only when it is not: the
 * untouched pages of a large block are not made resident before data
 * arrives for them. */
void clear(void *at) {
  pointer_t v;
  memcpy(&v, at, sizeof v);
  if (v) store(at, nullptr);
}

/* The integer codes a discriminant may have. */
bool discriminant_code(unsigned32 code) {
  switch (code) {
    case NDR_T_BOOLEAN: case NDR_T_CHAR: case NDR_T_ENUM: case NDR_T_SMALL: case NDR_T_SHORT: case NDR_T_LONG:
    case NDR_T_USMALL: case NDR_T_USHORT: case NDR_T_ULONG: case NDR_T_ERROR_STATUS: case NDR_T_ULONG_2:
      return true;
    default:
      return false;
  }
}

uint64_t count_of(unsigned32 dims, const unsigned32 *extents) {
  uint64_t n = 1;
  for (unsigned32 i = 0; i < dims; i++) n *= extents[i];
  return n;
}

/* Referents of one array element. */
void element_pointees(const unsigned8 *element, unsigned8 *at, rpc_ndr_pointee_desc_t *desc,
                      rpc_ss_marsh_state_t *state) {
  const unsigned8 *p = element + 1;
  switch (*element) {
    case NDR_T_FIXED_STRUCT:
      rpc__ndr_unmarshall_struct_pointees(NDR_T_FIXED_STRUCT, entry_with_one(&p, state).first, at, nullptr, state);
      break;
    case NDR_T_ENC_UNION:
      rpc__ndr_unmarshall_enc_union(at, entry_with_one(&p, state).first, 1, state);
      break;
    case NDR_T_FULL_PTR: case NDR_T_UNIQUE_PTR: case NDR_T_REF_PTR: {
      pointer_t *field = reinterpret_cast<pointer_t *>(at);
      if (*element == NDR_T_REF_PTR || *field)
        rpc__ndr_unmarshall_referent(*element, element + 1, desc, field, nullptr, nullptr, state);
      break;
    }
    default:
      raise_coding();
  }
}

/* The bytes recorded for a node's storage (0 when the address is no node's). */
size_t node_room(pointer_t address, rpc_ss_marsh_state_t *state) {
  rpc_node_hash_entry_t *entry = rpc__node_table_hash_find(state->node_table, address);
  return entry && entry->address == address ? entry->size : 0;
}

/* Whether a character of char_size zero bytes starts inside room bytes. */
bool ends_inside(const unsigned8 *s, size_t room, size_t char_size) {
  for (size_t at = 0; at + char_size <= room; at += char_size) {
    size_t k = 0;
    while (k < char_size && s[at + k] == 0) k++;
    if (k == char_size) return true;
  }
  return false;
}

/* Bound descriptors that count a string's characters read the storage up
 * to its first zero character: one must lie inside the room. */
void check_string_ends(const unsigned8 *def, unsigned32 dims, const unsigned8 *s, size_t room) {
  const unsigned8 *p = def;
  for (unsigned32 i = 0; i < 2 * dims; i++, p += 8) {
    p = reinterpret_cast<const unsigned8 *>((reinterpret_cast<uintptr_t>(p) + 3) & ~static_cast<uintptr_t>(3));
    if (i % 2 == 1 && p[0] == 4 && !ends_inside(s, room, p[1] ? p[1] : 1)) raise_bound();
  }
}

/* A node already read, named again by a pointer whose referent is sized on
 * the wire (that size is not sent again): the referent the caller will
 * take the storage for, sized by the array's constant bounds or by the
 * caller's own attributes, must fit what the node holds. */
void check_alias(unsigned32 rc, const unsigned8 *referent, const rpc_ndr_pointee_desc_t *desc, pointer_t known,
                 rpc_ss_marsh_state_t *state) {
  if (!known) return;
  size_t room = node_room(known, state);
  if (room == SIZE_MAX) return;
  const unsigned8 *p = referent + 1;
  unsigned8 *base = static_cast<unsigned8 *>(known);
  size_t size;
  if (rc == NDR_T_CONF_STRUCT) {
    StructHead h = struct_head(entry_with_one(&p, state).first, true, state);
    Trailing t = trailing_array(h, state);
    if (!t.code) raise_coding();
    const ArrayDef &a = t.array;
    // The fields that size the array are read from the storage itself.
    const unsigned32 *offsets = h.offsets;
    if (offsets[0] > room || offsets[t.slot] > room) raise_bound();
    check_string_ends(a.bounds, a.dims, base + offsets[t.slot], room - offsets[t.slot]);
    size = rpc__ndr_caller_storage_size(offsets[0], a.bounds, a.dims, a.element, base + offsets[t.slot], base, offsets,
                                        state);
  } else {
    ArrayDef a = array_def(rc, entry_with_two(&p, state).second, state);
    if (rc == NDR_T_VARYING_ARRAY) {
      with_shape(a, kNoAttrs, false, state,
                 [&](const Shape &s) { size = rpc__ndr_alloc_size(0, a.dims, s.extents, a.element, state); });
    } else {
      check_string_ends(a.bounds, a.dims, base, room);
      size = rpc__ndr_caller_storage_size(0, a.bounds, a.dims, a.element, known, desc->struct_addr,
                                          desc->struct_offsets, state);
    }
    if (size > room) raise_bound();
    // A string is read up to its terminator, which must lie in its array.
    if (desc->is_string && a.dims == 1 && !ends_inside(base, size, rpc__ndr_type_size(a.element, state))) raise_bound();
  }
  if (size > room) raise_bound();
}

}  // namespace

// ---- Unions ----

void rpc__ndr_unmarshall_union_arm(const unsigned8 *arms, unsigned32 value, pointer_t body,
                                   rpc_ss_marsh_state_t *state) {
  const unsigned8 *arm = select_arm(arms, value, state);
  unsigned32 code = *arm;
  if (is_scalar(code)) {
    rpc__ndr_unmarshall_scalar(static_cast<unsigned8>(code), body, state);
    return;
  }
  Entry e = arm_entry(arm, state);
  switch (code) {
    case NDR_T_FIXED_STRUCT:
      rpc__ndr_unmarshall_struct(code, e.first, body, nullptr, nullptr, state);
      break;
    case NDR_T_FIXED_ARRAY:
      rpc__ndr_unmarshall_fixed_array(e.second, body, state);
      break;
    case NDR_T_ENC_UNION:
      rpc__ndr_unmarshall_enc_union(body, e.first, 0, state);
      break;
    case NDR_T_EMPTY_ARM:
      break;
    case NDR_T_FULL_PTR:
      store(body, as_field(read_node_id(state)));
      break;
    case NDR_T_STRING:
      rpc__ndr_unmarshall_varying_array(e.second, 0, body, nullptr, nullptr, NDR_A_STRING_TERM, state);
      break;
    case NDR_T_XMIT_AS: case NDR_T_REPRESENT_AS:
      rpc__ndr_unmarshall_xmit_as(e.first, body, nullptr, state);
      break;
    case NDR_T_CS_TYPE:
      rpc__ndr_unmarshall_cs_char(body, e.first, state);
      break;
    case NDR_T_CS_ARRAY: {
      // No list around an arm: only an array of fixed size has its sizes.
      const unsigned8 *q = arm + 1;
      rpc__ndr_unmarshall_cs_array(body, nullptr, 0, 0, &q, state);
      break;
    }
    case NDR_T_NO_DEFAULT:
      rpc__stub_raise(rpc_s_fault_invalid_tag);
    default:  // bare version-1.5 strings: no room to check them against
      raise_coding();
  }
}

void rpc__ndr_unmarshall_arm_pointees(const unsigned8 *arms, unsigned32 value, pointer_t body,
                                      rpc_ss_marsh_state_t *state) {
  const unsigned8 *arm = select_arm(arms, value, state);
  unsigned32 code = *arm;
  if (code != NDR_T_FIXED_STRUCT && code != NDR_T_FIXED_ARRAY && code != NDR_T_ENC_UNION && code != NDR_T_FULL_PTR)
    return;
  Entry e = arm_entry(arm, state);
  switch (code) {
    case NDR_T_FIXED_STRUCT:
      if (e.flags & NDR_F_HAS_POINTERS) rpc__ndr_unmarshall_struct_pointees(code, e.first, body, nullptr, state);
      break;
    case NDR_T_FIXED_ARRAY:
      if (e.flags & NDR_F_HAS_POINTERS) rpc__ndr_unmarshall_fixed_array_pointees(e.second, body, state);
      break;
    case NDR_T_ENC_UNION:
      if (e.flags & NDR_F_HAS_POINTERS) rpc__ndr_unmarshall_enc_union(body, e.first, 1, state);
      break;
    default: {
      pointer_t *field = static_cast<pointer_t *>(body);
      if (!*field) break;
      rpc_ndr_pointee_desc_t desc;
      memset(&desc, 0, sizeof desc);
      rpc__ndr_unmarshall_referent(NDR_T_FULL_PTR, tv_at(state, e.first), &desc, field, nullptr, nullptr, state);
      rpc__ndr_pointee_desc_free(&desc, state);
    }
  }
}

void rpc__ndr_unmarshall_enc_union(pointer_t address, unsigned32 definition, unsigned32 pointees,
                                   rpc_ss_marsh_state_t *state) {
  const unsigned8 *p = tv_at(state, definition);
  unsigned32 index = rpc__ndr_tv_word(&p, state);
  unsigned32 discriminant = *p++;
  if (!discriminant_code(discriminant)) raise_coding();
  if (!pointees) rpc__ndr_unmarshall_scalar(static_cast<unsigned8>(discriminant), address, state);
  unsigned32 value = rpc__ndr_read_int_value(discriminant, address, state);
  unsigned8 *body = static_cast<unsigned8 *>(address) + state->offset_vector[index + 1];
  if (pointees)
    rpc__ndr_unmarshall_arm_pointees(p, value, body, state);
  else
    rpc__ndr_unmarshall_union_arm(p, value, body, state);
}

unsigned32 rpc__ndr_unmarshall_ne_union(pointer_t address, unsigned32 definition, rpc_ss_marsh_state_t *state) {
  const unsigned8 *p = tv_at(state, definition);
  rpc__ndr_tv_word(&p, state);
  unsigned32 discriminant = *p++;
  if (!discriminant_code(discriminant)) raise_coding();
  alignas(8) unsigned8 wire[8];
  rpc__ndr_unmarshall_scalar(static_cast<unsigned8>(discriminant), wire, state);
  unsigned32 value = rpc__ndr_read_int_value(discriminant, wire, state);
  rpc__ndr_unmarshall_union_arm(p, value, address, state);
  return value;
}

void rpc__ndr_unmarshall_ne_union_pointees(pointer_t address, unsigned32 value, unsigned32 attribute,
                                           unsigned32 definition, pointer_t struct_addr,
                                           const unsigned32 *struct_offsets, rpc_ss_marsh_state_t *state) {
  const unsigned8 *p = tv_at(state, definition);
  rpc__ndr_tv_word(&p, state);
  unsigned32 discriminant = *p++;
  if (struct_addr) value = rpc__ndr_attr_value(attribute, discriminant, struct_addr, struct_offsets, state);
  rpc__ndr_unmarshall_arm_pointees(p, value, address, state);
}

// ---- Pointers and referents ----

void rpc__ndr_unmarshall_pointee_desc(unsigned32 code, const unsigned8 *referent, rpc_ndr_pointee_desc_t *desc,
                                      pointer_t *field, rpc_ss_marsh_state_t *state) {
  desc->is_string = *referent == NDR_T_STRING;
  if (desc->is_string) referent++;
  desc->type = *referent;
  desc->already_unmarshalled = 0;
  unsigned32 rc = desc->type;
  if (rc != NDR_T_CONF_STRUCT && rc != NDR_T_VARYING_ARRAY && rc != NDR_T_CONF_ARRAY && rc != NDR_T_OPEN_ARRAY) return;
  if (code == NDR_T_FULL_PTR) {
    if (!*field) return;
    if (!state->node_table) raise_coding();
    unsigned8 mark = 0;
    pointer_t known = rpc__node_table_inq_unmarshalled(state->node_table, node_id(*field), &mark);
    if (mark) {
      // Sent once, at its first pointer: nothing of it follows here.
      check_alias(rc, referent, desc, known, state);
      *field = known;
      desc->already_unmarshalled = 1;
      return;
    }
  }
  if (rc == NDR_T_CONF_STRUCT) return;
  const unsigned8 *p = referent + 1;
  Entry e = entry_with_two(&p, state);
  desc->has_pointers = (e.flags & NDR_F_HAS_POINTERS) != 0;
  ArrayDef a = array_def(rc, e.second, state);
  Shape s = desc_shape(desc, a.dims, state);
  desc->element = a.element;
  if (rc == NDR_T_VARYING_ARRAY)
    read_bounds(a, kNoAttrs, s, state);
  else
    rpc__ndr_unmarshall_conformance(a.dims, s.extents, state);
  if (rc != NDR_T_CONF_ARRAY) {
    unsigned32 vdims = (*a.element == NDR_T_STRING || *a.element == NDR_T_V1_STRING) ? a.dims - 1 : a.dims;
    rpc__ndr_unmarshall_variance(vdims, s.extents, s.ranges, state);
  }
}

namespace {
void read_pointee(unsigned32 code, const unsigned8 *referent, rpc_ndr_pointee_desc_t *desc, pointer_t *field,
                  rpc_ss_marsh_state_t *state);
}  // namespace

void rpc__ndr_unmarshall_pointee(unsigned32 code, const unsigned8 *referent, rpc_ndr_pointee_desc_t *desc,
                                 pointer_t *field, rpc_ss_marsh_state_t *state) {
  if (++state->referent_depth > NDR_MAX_REFERENT_DEPTH) raise_bound();
  read_pointee(code, referent, desc, field, state);
  state->referent_depth--;
}

namespace {
/* Whether the referent gets new storage: a full pointer's unknown node, or
 * a field still to be allocated. */
bool new_storage(unsigned32 code, pointer_t field, rpc_ss_marsh_state_t *state) {
  if (code != NDR_T_FULL_PTR) return field == NDR_ALLOC_MARKER;
  if (!state->node_table) raise_coding();
  return !rpc__node_table_lookup_by_number(state->node_table, node_id(field));
}

/* An array referent without pointers read into new storage that grows as
 * it arrives; the field (and a full pointer's node) gets its final place. */
__attribute__((noinline)) void read_growing(unsigned32 code, unsigned32 rc, const rpc_ndr_pointee_desc_t *desc, pointer_t *field, size_t size,
                  rpc_ss_marsh_state_t *state) {
  unsigned32 id = code == NDR_T_FULL_PTR ? node_id(*field) : 0;
  unsigned32 dims = desc->dimensionality;
  pointer_t origin = rpc__ndr_grow_start(size, desc->has_pointers ? desc->element : nullptr, state);
  if (rc == NDR_T_CONF_ARRAY)
    rpc__ndr_unmarshall_array_body(dims, desc->extents, desc->element, origin, state);
  else
    rpc__ndr_unmarshall_varying_body(dims, desc->extents, desc->element, origin, desc->ranges,
                                     desc->is_string ? NDR_A_STRING_TERM : 0, state);
  pointer_t target = rpc__ndr_grow_end(origin, state);
  if (id) {
    rpc__node_table_insert(state->node_table, id, target);
    rpc_node_hash_entry_t *entry = rpc__node_table_hash_find(state->node_table, target);
    entry->size = size;
    entry->unmarshalled = 1;
  }
  *field = target;
  if (!desc->has_pointers) return;
  if (rc == NDR_T_CONF_ARRAY)
    rpc__ndr_unmarshall_conf_array_pointees(dims, desc->extents, desc->element, target, state);
  else
    rpc__ndr_unmarshall_range_pointees(dims, desc->extents, desc->element, target, desc->ranges, state);
}

/* A conformant structure referent's offsets, code-set shadow and trailing
 * array. Out of line, and handed back whole: read_pointee's frame repeats
 * for every nested referent and stays as small as it can. */
struct ConfReferent {
  const unsigned32 *offsets;
  rpc_ndr_cs_shadow_t *shadow;
  const unsigned8 *bounds;  // the trailing array's bound descriptors
  const unsigned8 *element;
  unsigned32 dims;
  unsigned32 slot;
};
[[gnu::noinline]] ConfReferent conf_referent(unsigned32 definition, rpc_ss_marsh_state_t *state) {
  StructHead h = struct_head(definition, true, state);
  rpc_ndr_cs_shadow_t *shadow = h.group ? rpc__ndr_cs_shadow_new(h.records, state) : nullptr;
  Trailing t = trailing_array(h, state);
  if (!t.code) raise_coding();
  return ConfReferent{h.offsets, shadow, t.array.bounds, t.array.element, t.array.dims, t.slot};
}

void read_pointee(unsigned32 code, const unsigned8 *referent, rpc_ndr_pointee_desc_t *desc, pointer_t *field,
                  rpc_ss_marsh_state_t *state) {
  if (code == NDR_T_FULL_PTR && desc->already_unmarshalled) return;
  if (!*field) {
    if (code == NDR_T_REF_PTR) rpc__stub_raise(rpc_s_invalid_arg);
    return;
  }
  if (*referent == NDR_T_STRING) referent++;
  unsigned32 rc = *referent;
  const unsigned8 *p = referent + 1;
  Entry e = {0, 0, 0};
  if (rc == NDR_T_FIXED_STRUCT || rc == NDR_T_CONF_STRUCT || rc == NDR_T_ENC_UNION)
    e = entry_with_one(&p, state);
  else if (rc == NDR_T_FIXED_ARRAY || rc == NDR_T_NE_UNION)
    e = entry_with_two(&p, state);

  // A conformant structure's conformance comes first.
  unsigned32 local[kLocalDims];
  unsigned32 *conformance = nullptr;
  unsigned32 conf_dims = 0;
  size_t size;
  const unsigned8 *conf_def = nullptr;
  const unsigned32 *offsets = nullptr;
  unsigned32 last_slot = 0;
  rpc_ndr_cs_shadow_t *shadow = nullptr;
  const unsigned32 *held = nullptr;  // the extents the storage holds
  if (rc == NDR_T_CONF_STRUCT) {
    ConfReferent r = conf_referent(e.first, state);
    offsets = r.offsets;
    shadow = r.shadow;
    conf_def = r.bounds;
    conf_dims = r.dims;
    last_slot = r.slot;
    const unsigned8 *element = r.element;
    conformance = work_vector<unsigned32>(conf_dims, 1, local, state);
    rpc__ndr_unmarshall_conformance(conf_dims, conformance, state);
    held = conformance;
    if (shadow && *element == NDR_T_CS_TYPE && conf_dims == 1) {
      // Converted characters: the local count sizes the storage. It goes
      // beside the received count, which the fields are read with (no
      // further local: each nested referent is a frame of this walk).
      conformance[1] = rpc__ndr_unmarshall_cs_struct_size(e.first, conformance[0], 0, 0, shadow, nullptr, state);
      held = conformance + 1;
    }
    size = rpc__ndr_alloc_size(offsets[0], conf_dims, held, element, state);
  } else if (rc == NDR_T_VARYING_ARRAY || rc == NDR_T_CONF_ARRAY || rc == NDR_T_OPEN_ARRAY) {
    size = rpc__ndr_alloc_size(0, desc->dimensionality, desc->extents, desc->element, state);
  } else {
    size = rpc__ndr_type_size(referent, state);
    if (rc == NDR_T_ENUM) size = 4;
  }

  bool array = rc == NDR_T_VARYING_ARRAY || rc == NDR_T_CONF_ARRAY || rc == NDR_T_OPEN_ARRAY;
  if (array && size > NDR_GROW_FIRST && !(desc->has_pointers && *desc->element == NDR_T_REF_PTR) &&
      new_storage(code, *field, state)) {
    read_growing(code, rc, desc, field, size, state);
    return;
  }

  bool fresh = false;
  unsigned8 *target;
  if (code == NDR_T_FULL_PTR) {
    if (!state->node_table) raise_coding();
    unsigned8 already = 0, created = 0;
    target = static_cast<unsigned8 *>(rpc__node_table_address_for_node(
        state->node_table, node_id(*field), static_cast<unsigned32>(size),
        state->mode == 0 ? state->p_allocate : nullptr, &already, &created));
    rpc_node_hash_entry_t *entry = rpc__node_table_hash_find(state->node_table, target);
    if (entry->address == target) {
      // A node number names one block: a pointer whose referent needs more
      // than the block holds is refused, whatever it was first sent as.
      if (created)
        entry->size = size;
      else if (size > entry->size)
        raise_bound();
    }
    *field = target;
    if (already) {
      if (conformance) drop_work_vector(conformance, local, state);
      return;
    }
    fresh = created != 0;
  } else if (*field == NDR_ALLOC_MARKER) {
    target = static_cast<unsigned8 *>(rpc__ndr_alloc_bytes(size, state));
    *field = target;
    fresh = true;
  } else {
    target = static_cast<unsigned8 *>(*field);
  }

  // Storage the caller holds is filled only as far as its own attributes
  // say it reaches.
  if (!fresh && (code != NDR_T_FULL_PTR || state->mode == 0)) {
    if (rc == NDR_T_CONF_STRUCT) {
      rpc__ndr_check_caller_extents(conf_def, conf_dims, held, target + offsets[last_slot], target, offsets, state);
    } else if (rc == NDR_T_CONF_ARRAY || rc == NDR_T_OPEN_ARRAY) {
      const unsigned8 *q = referent + 1;
      ArrayDef a = array_def(rc, entry_with_two(&q, state).second, state);
      rpc__ndr_check_caller_extents(a.bounds, desc->dimensionality, desc->extents, target, desc->struct_addr,
                                    desc->struct_offsets, state);
    }
  }

  if (fresh) {
    switch (rc) {
      case NDR_T_FIXED_STRUCT: case NDR_T_CONF_STRUCT:
        if (e.flags & NDR_F_HAS_POINTERS) rpc__ndr_init_struct_ptrs(rc, e.first, target, held, state);
        break;
      case NDR_T_FIXED_ARRAY:
        if (e.flags & NDR_F_HAS_POINTERS) rpc__ndr_init_new_storage(rc, tv_at(state, e.second), target, nullptr, state);
        break;
      case NDR_T_VARYING_ARRAY: case NDR_T_CONF_ARRAY: case NDR_T_OPEN_ARRAY:
        if (desc->has_pointers) rpc__ndr_init_array_ptrs(desc->dimensionality, desc->extents, desc->element, target, state);
        break;
      case NDR_T_UNIQUE_PTR: case NDR_T_FULL_PTR:
        store(target, rc == NDR_T_UNIQUE_PTR ? NDR_ALLOC_MARKER : nullptr);
        break;
      case NDR_T_REF_PTR:
        rpc__ndr_alloc_ref_pointee(referent + 1, reinterpret_cast<pointer_t *>(target), state);
        break;
      default:
        break;
    }
  }

  if ((rc >= NDR_T_BOOLEAN && rc <= NDR_T_UHYPER) || rc == NDR_T_ULONG_2) {
    rpc__ndr_unmarshall_scalar(static_cast<unsigned8>(rc), target, state);
    return;
  }
  switch (rc) {
    case NDR_T_FIXED_STRUCT: case NDR_T_CONF_STRUCT:
      rpc__ndr_unmarshall_struct(rc, e.first, target, conformance, shadow, state);
      if (e.flags & NDR_F_HAS_POINTERS) rpc__ndr_unmarshall_struct_pointees(rc, e.first, target, conformance, state);
      if (conformance) drop_work_vector(conformance, local, state);
      break;
    case NDR_T_FIXED_ARRAY:
      rpc__ndr_unmarshall_fixed_array(e.second, target, state);
      if (e.flags & NDR_F_HAS_POINTERS) rpc__ndr_unmarshall_fixed_array_pointees(e.second, target, state);
      break;
    case NDR_T_VARYING_ARRAY: case NDR_T_OPEN_ARRAY:
      rpc__ndr_unmarshall_varying_body(desc->dimensionality, desc->extents, desc->element, target, desc->ranges,
                                       desc->is_string ? NDR_A_STRING_TERM : 0, state);
      if (desc->has_pointers)
        rpc__ndr_unmarshall_range_pointees(desc->dimensionality, desc->extents, desc->element, target, desc->ranges,
                                           state);
      break;
    case NDR_T_CONF_ARRAY:
      rpc__ndr_unmarshall_array_body(desc->dimensionality, desc->extents, desc->element, target, state);
      if (desc->has_pointers)
        rpc__ndr_unmarshall_conf_array_pointees(desc->dimensionality, desc->extents, desc->element, target, state);
      break;
    case NDR_T_ENC_UNION:
      rpc__ndr_unmarshall_enc_union(target, e.first, 0, state);
      if (e.flags & NDR_F_HAS_POINTERS) rpc__ndr_unmarshall_enc_union(target, e.first, 1, state);
      break;
    case NDR_T_NE_UNION: {
      unsigned32 value = rpc__ndr_unmarshall_ne_union(target, e.second, state);
      if (e.flags & NDR_F_HAS_POINTERS)
        rpc__ndr_unmarshall_ne_union_pointees(target, value, e.first, e.second, nullptr, nullptr, state);
      break;
    }
    case NDR_T_FULL_PTR: case NDR_T_UNIQUE_PTR: case NDR_T_REF_PTR:
      rpc__ndr_unmarshall_ptr_pointee(rc, reinterpret_cast<pointer_t *>(target), referent + 1, state);
      break;
    case NDR_T_XMIT_AS: case NDR_T_REPRESENT_AS:
      rpc__ndr_unmarshall_xmit_as(entry_with_one(&p, state).first, target, nullptr, state);
      break;
    case NDR_T_CS_TYPE:
      rpc__ndr_unmarshall_cs_char(target, entry_with_one(&p, state).first, state);
      break;
    case NDR_T_CS_ARRAY:
      // No list around a referent: only an array of fixed size has its
      // sizes. (p is still just after the code.)
      rpc__ndr_unmarshall_cs_array(target, nullptr, 0, 0, &p, state);
      break;
    default:  // 45: not a referent
      raise_coding();
  }
}

}  // namespace

void rpc__ndr_unmarshall_referent(unsigned32 code, const unsigned8 *referent, rpc_ndr_pointee_desc_t *desc,
                                  pointer_t *field, pointer_t struct_addr, const unsigned32 *struct_offsets,
                                  rpc_ss_marsh_state_t *state) {
  desc->struct_addr = struct_addr;
  desc->struct_offsets = struct_offsets;
  rpc__ndr_unmarshall_pointee_desc(code, referent, desc, field, state);
  rpc__ndr_unmarshall_pointee(code, referent, desc, field, state);
}

void rpc__ndr_unmarshall_ptr_pointee(unsigned32 code, pointer_t *field, const unsigned8 *referent,
                                     rpc_ss_marsh_state_t *state) {
  unmarshall_pointer(code, referent, field, false, state);
}

void ndr::unmarshall_pointer(unsigned32 code, const unsigned8 *referent, pointer_t *field, bool parameter,
                             rpc_ss_marsh_state_t *state) {
  bool server_parameter = parameter && state->mode == 1;
  if (code == NDR_T_FULL_PTR) {
    *field = as_field(read_node_id(state));
    if (!*field) return;
  } else if (code == NDR_T_UNIQUE_PTR) {
    if (recv_u32(state) == 0) {
      *field = nullptr;
      return;
    }
  } else if (server_parameter) {
    rpc__ndr_alloc_ref_pointee(referent, field, state);
  }
  rpc_ndr_pointee_desc_t desc;
  memset(&desc, 0, sizeof desc);
  rpc__ndr_unmarshall_pointee_desc(code, referent, &desc, field, state);
  // The server's own variable never names storage of the caller.
  if (code == NDR_T_UNIQUE_PTR && (server_parameter || !*field)) *field = NDR_ALLOC_MARKER;
  rpc__ndr_unmarshall_pointee(code, referent, &desc, field, state);
  rpc__ndr_pointee_desc_free(&desc, state);
}

// ---- Preparing new storage ----

void rpc__ndr_alloc_ref_pointee(const unsigned8 *referent, pointer_t *field, rpc_ss_marsh_state_t *state) {
  unsigned32 rc = *referent;
  if (rc == NDR_T_CONF_STRUCT || rc == NDR_T_STRING || rc == NDR_T_CONF_ARRAY || rc == NDR_T_OPEN_ARRAY) {
    // Sized by its conformance: allocated when that has been read.
    *field = NDR_ALLOC_MARKER;
    return;
  }
  size_t size = rc == NDR_T_ENUM ? 4 : rpc__ndr_type_size(referent, state);
  pointer_t at = rpc__ndr_alloc_bytes(size, state);
  *field = at;
  const unsigned8 *p = referent + 1;
  switch (rc) {
    case NDR_T_FIXED_STRUCT: {
      Entry e = entry_with_one(&p, state);
      if (e.flags & NDR_F_HAS_POINTERS) rpc__ndr_init_new_storage(rc, tv_at(state, e.first), at, nullptr, state);
      break;
    }
    case NDR_T_FIXED_ARRAY: case NDR_T_VARYING_ARRAY: {
      Entry e = entry_with_two(&p, state);
      if (e.flags & NDR_F_HAS_POINTERS) rpc__ndr_init_new_storage(rc, tv_at(state, e.second), at, nullptr, state);
      break;
    }
    case NDR_T_FULL_PTR: case NDR_T_UNIQUE_PTR: case NDR_T_REF_PTR:
      rpc__ndr_init_new_storage(rc, referent + 1, at, nullptr, state);
      break;
    case NDR_T_ENC_UNION: case NDR_T_NE_UNION: case NDR_T_ERROR_STATUS: case NDR_T_ULONG_2:
      break;
    default:
      if (!(rc >= NDR_T_BOOLEAN && rc <= NDR_T_UHYPER)) raise_coding();
  }
}

void rpc__ndr_init_struct_ptrs(unsigned32 type, unsigned32 definition, pointer_t address, const unsigned32 *extents,
                               rpc_ss_marsh_state_t *state) {
  unsigned8 *base = static_cast<unsigned8 *>(address);
  StructHead h = struct_head(definition, type != NDR_T_FIXED_STRUCT, state);
  const unsigned32 *offsets = h.offsets;
  for_each_pointer_member(h, state, [&](unsigned32 code, const Member &m) {
    unsigned8 *at = base + offsets[m.slot];
    switch (code) {
      case NDR_T_FIXED_ARRAY: case NDR_T_VARYING_ARRAY:
        rpc__ndr_init_new_storage(code, tv_at(state, m.e.second), at, nullptr, state);
        break;
      case NDR_T_CONF_ARRAY: case NDR_T_OPEN_ARRAY: {
        if (!extents) raise_coding();
        ArrayDef a = array_def(code, m.e.second, state);
        rpc__ndr_init_array_ptrs(a.dims, extents, a.element, at, state);
        break;
      }
      case NDR_T_FULL_PTR: case NDR_T_UNIQUE_PTR:
        // Left null (a full pointer so that no later walk takes what
        // memory held for a node number).
        clear(at);
        break;
      case NDR_T_REF_PTR:
        rpc__ndr_alloc_ref_pointee(tv_at(state, m.e.first), reinterpret_cast<pointer_t *>(at), state);
        break;
      default:  // a union's arm is chosen as it is read
        break;
    }
  });
}

void rpc__ndr_init_array_ptrs(unsigned32 dims, const unsigned32 *extents, const unsigned8 *element,
                              pointer_t address, rpc_ss_marsh_state_t *state) {
  uint64_t count = count_of(dims, extents);
  unsigned8 *at = static_cast<unsigned8 *>(address);
  unsigned32 code = *element;
  if (code == NDR_T_ENC_UNION) return;
  const unsigned8 *p = element + 1;
  if (code == NDR_T_FIXED_STRUCT) {
    unsigned32 definition = entry_with_one(&p, state).first;
    size_t size = rpc__ndr_type_size(element, state);
    for (uint64_t i = 0; i < count; i++, at += size) rpc__ndr_init_struct_ptrs(code, definition, at, nullptr, state);
    return;
  }
  for (uint64_t i = 0; i < count; i++, at += sizeof(pointer_t)) {
    if (code == NDR_T_FULL_PTR)
      clear(at);
    else
      rpc__ndr_init_new_storage(code, element + 1, at, nullptr, state);
  }
}

void rpc__ndr_init_new_storage(unsigned32 type, const unsigned8 *position, pointer_t address,
                               const unsigned32 *extents, rpc_ss_marsh_state_t *state) {
  switch (type) {
    case NDR_T_FIXED_STRUCT: case NDR_T_CONF_STRUCT:
      rpc__ndr_init_struct_ptrs(type, static_cast<unsigned32>(position - state->type_vector), address, extents, state);
      break;
    case NDR_T_FIXED_ARRAY: case NDR_T_VARYING_ARRAY: {
      ArrayDef a = array_at(type, position);
      with_shape(a, kNoAttrs, false, state,
                 [&](const Shape &s) { rpc__ndr_init_array_ptrs(a.dims, s.extents, a.element, address, state); });
      break;
    }
    case NDR_T_UNIQUE_PTR: case NDR_T_FULL_PTR:
      clear(address);
      break;
    case NDR_T_REF_PTR:
      rpc__ndr_alloc_ref_pointee(position, static_cast<pointer_t *>(address), state);
      break;
    default:
      raise_coding();
  }
}

void rpc__ndr_init_out_param(const unsigned8 **cursor, pointer_t address, rpc_ss_marsh_state_t *state) {
  const unsigned8 *p = *cursor;
  unsigned32 code = *p++;
  const unsigned8 *position;
  switch (code) {
    case NDR_T_FIXED_STRUCT:
      position = tv_at(state, entry_with_one(&p, state).first);
      break;
    case NDR_T_FIXED_ARRAY: case NDR_T_VARYING_ARRAY:
      position = tv_at(state, entry_with_two(&p, state).second);
      break;
    case NDR_T_REF_PTR:
      position = tv_at(state, entry_with_one(&p, state).first);
      break;
    default:
      raise_coding();
  }
  *cursor = p;
  rpc__ndr_init_new_storage(code, position, address, nullptr, state);
}

// ---- Referent walks ----

namespace {

/* The pointees of a varying or open array member (codes 21, 23). Out of
 * line: its work vectors would otherwise weigh on the structure walk's
 * frame, which repeats for every nested referent. */
[[gnu::noinline]] void varying_member_pointees(unsigned32 code, unsigned32 definition, unsigned8 *at, unsigned8 *base,
                                               const unsigned32 *offsets, const unsigned32 *extents,
                                               rpc_ss_marsh_state_t *state) {
  // The slice comes again from the structure's own length fields,
  // which were read with it; it must lie inside what was received.
  if (code == NDR_T_OPEN_ARRAY && !extents) raise_coding();
  ArrayDef a = array_def(code, definition, state);
  Attrs c = {at, base, offsets};
  with_shape(a, c, false, state, [&](const Shape &s) {
    bool fits = true;
    for (unsigned32 i = 0; code == NDR_T_OPEN_ARRAY && i < a.dims; i++) fits = fits && s.extents[i] <= extents[i];
    if (!fits) raise_bound();
    read_limits(a, c, s, state);
    rpc__ndr_unmarshall_range_pointees(a.dims, s.extents, a.element, at, s.ranges, state);
  });
}

}  // namespace

void rpc__ndr_unmarshall_struct_pointees(unsigned32 type, unsigned32 definition, pointer_t address,
                                         const unsigned32 *extents, rpc_ss_marsh_state_t *state) {
  unsigned8 *base = static_cast<unsigned8 *>(address);
  StructHead h = struct_head(definition, type != NDR_T_FIXED_STRUCT, state);
  const unsigned32 *offsets = h.offsets;
  rpc_ndr_pointee_desc_t desc;
  memset(&desc, 0, sizeof desc);
  for_each_pointer_member(h, state, [&](unsigned32 code, const Member &m) {
    unsigned8 *at = base + offsets[m.slot];
    switch (code) {
      case NDR_T_FIXED_ARRAY:
        rpc__ndr_unmarshall_fixed_array_pointees(m.e.second, at, state);
        break;
      case NDR_T_VARYING_ARRAY: case NDR_T_OPEN_ARRAY:
        varying_member_pointees(code, m.e.second, at, base, offsets, extents, state);
        break;
      case NDR_T_CONF_ARRAY: {
        if (!extents) raise_coding();
        ArrayDef a = array_def(code, m.e.second, state);
        rpc__ndr_unmarshall_conf_array_pointees(a.dims, extents, a.element, at, state);
        break;
      }
      case NDR_T_ENC_UNION:
        rpc__ndr_unmarshall_enc_union(at, m.e.first, 1, state);
        break;
      case NDR_T_NE_UNION:
        rpc__ndr_unmarshall_ne_union_pointees(at, 0, m.e.first, m.e.second, base, offsets, state);
        break;
      default: {  // the pointers
        pointer_t *field = reinterpret_cast<pointer_t *>(at);
        if (code == NDR_T_REF_PTR || *field)
          rpc__ndr_unmarshall_referent(code, tv_at(state, m.e.first), &desc, field, base, offsets, state);
      }
    }
  });
  rpc__ndr_pointee_desc_free(&desc, state);
}

void rpc__ndr_unmarshall_conf_array_pointees(unsigned32 dims, const unsigned32 *extents, const unsigned8 *element,
                                             pointer_t address, rpc_ss_marsh_state_t *state) {
  pointee_elements(count_of(dims, extents), element, static_cast<unsigned8 *>(address), state,
                   element_pointees);
}

void rpc__ndr_unmarshall_fixed_array_pointees(unsigned32 definition, pointer_t address, rpc_ss_marsh_state_t *state) {
  ArrayDef a = array_def(NDR_T_FIXED_ARRAY, definition, state);
  with_shape(a, kNoAttrs, false, state,
             [&](const Shape &s) { rpc__ndr_unmarshall_conf_array_pointees(a.dims, s.extents, a.element, address, state); });
}

void rpc__ndr_unmarshall_range_pointees(unsigned32 dims, const unsigned32 *extents, const unsigned8 *element,
                                        pointer_t address, const unsigned32 *ranges, rpc_ss_marsh_state_t *state) {
  pointee_elements_in(dims, extents, ranges, element, static_cast<unsigned8 *>(address), state,
                      element_pointees);
}
