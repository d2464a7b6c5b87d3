/* Reading type vectors: words in either byte order, the header check,
 * integer attributes, memory sizes and NDR alignments of described types,
 * bound and limit descriptors, and the search of a union's arms. Type
 * vectors are the stubs' own compiled data; the values these routines check
 * are the ones that come from the call's parameters (counts, lengths,
 * indexes), which decide how much memory is read. */
#include <string.h>

#include "rpc/ndr/ndrmarsh.h"
#include "rpc/ndr/ndrint.h"
#include "rpc/ndr/stubchar.h"
#include "rpc/ndr/stubexc.h"
#include "rpc/rpcsts.h"

namespace {

const unsigned8 *align4(const unsigned8 *p) {
  return reinterpret_cast<const unsigned8 *>((reinterpret_cast<uintptr_t>(p) + 3) & ~static_cast<uintptr_t>(3));
}

bool swapped(const rpc_ss_marsh_state_t *state) { return state->type_vector[4] != 1; }

unsigned16 header_u16(const unsigned8 *p) { return static_cast<unsigned16>(p[0] | p[1] << 8); }

bool signed_code(unsigned32 type) { return type == NDR_T_SMALL || type == NDR_T_SHORT || type == NDR_T_LONG; }

/* A descriptor's attribute or constant as a signed 64-bit number. */
int64_t descriptor_value(unsigned8 kind, unsigned8 type, unsigned32 word, pointer_t struct_addr,
                         const unsigned32 *struct_offsets, rpc_ss_marsh_state_t *state) {
  if (kind == 0) return static_cast<signed32>(word);
  unsigned32 v = rpc__ndr_attr_value(word, type, struct_addr, struct_offsets, state);
  return signed_code(type) ? static_cast<int64_t>(static_cast<signed32>(v)) : static_cast<int64_t>(v);
}

struct Descriptor {
  unsigned8 kind, type;
  unsigned32 word;
};

Descriptor read_descriptor(const unsigned8 **cursor, rpc_ss_marsh_state_t *state) {
  const unsigned8 *p = align4(*cursor);
  Descriptor d;
  d.kind = p[0];
  d.type = p[1];
  *cursor = p + 4;
  d.word = rpc__ndr_tv_word(cursor, state);
  return d;
}

signed32 checked_bound(int64_t v) {
  if (v < INT32_MIN || v > INT32_MAX) rpc__stub_raise(rpc_s_fault_invalid_bound);
  return static_cast<signed32>(v);
}

unsigned32 scalar_alignment(unsigned32 type) {
  switch (type) {
    case NDR_T_BOOLEAN: case NDR_T_BYTE: case NDR_T_CHAR: case NDR_T_SMALL: case NDR_T_USMALL:
      return 1;
    case NDR_T_ENUM: case NDR_T_SHORT: case NDR_T_USHORT:
      return 2;
    case NDR_T_FLOAT: case NDR_T_LONG: case NDR_T_ULONG: case NDR_T_ERROR_STATUS: case NDR_T_ULONG_2:
      return 4;
    case NDR_T_DOUBLE: case NDR_T_HYPER: case NDR_T_UHYPER:
      return 8;
    default:
      return 0;
  }
}

}  // namespace

unsigned32 rpc__ndr_tv_word(const unsigned8 **cursor, rpc_ss_marsh_state_t *state) {
  const unsigned8 *p = align4(*cursor);
  unsigned32 v;
  memcpy(&v, p, 4);
  *cursor = p + 4;
  return swapped(state) ? __builtin_bswap32(v) : v;
}

void rpc__stub_marsh_state_init(const rpc_stub_type_vector *type_vector, rpc_ss_marsh_state_t *state) {
  state->mem.memory = nullptr;
  state->mem.node_table = nullptr;
  state->status = rpc_s_ok;
  state->iovec_count = 0;
  state->iovec.num_elt = 0;
  state->buffer = nullptr;
  state->space_left = 0;
  state->recv_pos = 0;
  state->referent_depth = 0;
  state->carry = 0;
  state->encoding_handle = nullptr;
  state->inline_buffer = nullptr;
  state->cs_tags = nullptr;
  memset(&state->growth, 0, sizeof state->growth);
  memset(&state->scratch, 0, sizeof state->scratch);
  state->type_vector = type_vector;
  state->buffer_mode = NDR_BUFF_HEAP;
  if (type_vector) rpc__ndr_check_type_vector(state);
}

void rpc__ndr_check_type_vector(rpc_ss_marsh_state_t *state) {
  const unsigned8 *tv = state->type_vector;
  // The two versions are little-endian whatever the byte-order flag says.
  if (header_u16(tv + 8) != NDR_TV_VERSION || header_u16(tv + 10) >= NDR_TV_MINOR_LIMIT)
    rpc__stub_raise(rpc_s_unsupported_stub_version);
}

boolean32 rpc__ndr_if_flag_set(unsigned32 mask, rpc_ss_marsh_state_t *state) {
  const unsigned8 *p = state->type_vector + 40;
  unsigned32 offset = rpc__ndr_tv_word(&p, state);
  p = state->type_vector + offset;
  return (rpc__ndr_tv_word(&p, state) & mask) != 0;
}

unsigned32 rpc__ndr_read_int_value(unsigned32 type, const void *address, rpc_ss_marsh_state_t *) {
  const unsigned8 *p = static_cast<const unsigned8 *>(address);
  switch (type) {
    case NDR_T_BOOLEAN: case NDR_T_CHAR: case NDR_T_USMALL:
      return p[0];
    case NDR_T_SMALL:
      return static_cast<unsigned32>(static_cast<signed32>(static_cast<signed8>(p[0])));
    case NDR_T_SHORT: {
      signed16 v;
      memcpy(&v, p, 2);
      return static_cast<unsigned32>(static_cast<signed32>(v));
    }
    case NDR_T_USHORT: {
      unsigned16 v;
      memcpy(&v, p, 2);
      return v;
    }
    case NDR_T_ENUM: case NDR_T_LONG: case NDR_T_ULONG: case NDR_T_ERROR_STATUS: case NDR_T_ULONG_2: {
      unsigned32 v;
      memcpy(&v, p, 4);
      return v;
    }
    default:
      rpc__stub_raise(rpc_s_coding_error);
  }
}

void rpc__ndr_store_int_value(unsigned32 value, unsigned32 type, void *address) {
  switch (type) {
    case NDR_T_SMALL: case NDR_T_USMALL:
      *static_cast<unsigned8 *>(address) = static_cast<unsigned8>(value);
      return;
    case NDR_T_SHORT: case NDR_T_USHORT: {
      unsigned16 v = static_cast<unsigned16>(value);
      memcpy(address, &v, 2);
      return;
    }
    case NDR_T_LONG: case NDR_T_ULONG:
      memcpy(address, &value, 4);
      return;
    default:
      rpc__stub_raise(rpc_s_coding_error);
  }
}

unsigned32 rpc__ndr_attr_value(unsigned32 attribute, unsigned32 type, pointer_t struct_addr,
                               const unsigned32 *struct_offsets, rpc_ss_marsh_state_t *state) {
  const void *address = struct_addr ? static_cast<const unsigned8 *>(struct_addr) + struct_offsets[attribute]
                                    : state->param_vector[attribute];
  return rpc__ndr_read_int_value(type, address, state);
}

unsigned32 rpc__ndr_type_size(const unsigned8 *description, rpc_ss_marsh_state_t *state) {
  unsigned32 type = description[0];
  const unsigned8 *p = description + 1;
  switch (type) {
    case NDR_T_BOOLEAN: case NDR_T_BYTE: case NDR_T_CHAR: case NDR_T_SMALL: case NDR_T_USMALL:
      return 1;
    case NDR_T_SHORT: case NDR_T_USHORT:
      return 2;
    case NDR_T_ENUM: case NDR_T_FLOAT: case NDR_T_LONG: case NDR_T_ULONG: case NDR_T_ERROR_STATUS:
    case NDR_T_ULONG_2:
      return 4;
    case NDR_T_DOUBLE: case NDR_T_HYPER: case NDR_T_UHYPER:
      return 8;
    case NDR_T_FULL_PTR: case NDR_T_UNIQUE_PTR: case NDR_T_REF_PTR:
      return sizeof(pointer_t);
    case NDR_T_FIXED_STRUCT: case NDR_T_ENC_UNION: case NDR_T_XMIT_AS: case NDR_T_REPRESENT_AS: case NDR_T_CS_TYPE: {
      p++;  // flags
      const unsigned8 *def = state->type_vector + rpc__ndr_tv_word(&p, state);
      return state->offset_vector[rpc__ndr_tv_word(&def, state)];
    }
    case NDR_T_NE_UNION: {
      p++;
      rpc__ndr_tv_word(&p, state);  // the switch attribute
      const unsigned8 *def = state->type_vector + rpc__ndr_tv_word(&p, state);
      return state->offset_vector[rpc__ndr_tv_word(&def, state)];
    }
    case NDR_T_FIXED_ARRAY: case NDR_T_VARYING_ARRAY: {
      ndr::ArrayDef a = ndr::array_def(type, ndr::entry_with_two(&p, state).second, state);
      const unsigned8 *q = a.bounds;
      signed32 bounds[2];
      uint64_t count = 1;
      for (unsigned32 i = 0; i < a.dims; i++) {
        rpc__ndr_read_bounds(1, &q, bounds, state);
        count *= bounds[1] >= bounds[0] ? static_cast<uint64_t>(static_cast<int64_t>(bounds[1]) - bounds[0] + 1) : 0;
      }
      uint64_t size = count * rpc__ndr_type_size(a.element, state);
      if (size > 0xFFFFFFFFu) rpc__stub_raise(rpc_s_fault_invalid_bound);
      return static_cast<unsigned32>(size);
    }
    case NDR_T_STRING: case NDR_T_V1_STRING:
      return *p == NDR_T_OPEN_ARRAY ? 0 : rpc__ndr_type_size(p, state);
    case NDR_T_CS_ARRAY:
      return rpc__ndr_type_size(p, state);
    default:
      return 0;
  }
}

unsigned32 rpc__ndr_type_alignment(const unsigned8 *description, rpc_ss_marsh_state_t *state) {
  unsigned32 type = description[0];
  // An enumeration has no alignment of its own here: its size differs
  // between memory and the wire.
  if (type == NDR_T_ENUM) rpc__stub_raise(rpc_s_coding_error);
  if (unsigned32 a = scalar_alignment(type)) return a;
  const unsigned8 *p = description + 1;
  switch (type) {
    case NDR_T_FIXED_STRUCT: {
      // The alignment of the last member: nested brackets and marks are
      // no members, and behind a prefix or a code-set marker the entry
      // that follows describes the member.
      p++;
      ndr::StructHead h = ndr::struct_head(rpc__ndr_tv_word(&p, state), false, state);
      ndr::MemberCursor c(h);
      const unsigned8 *last = nullptr;
      for (unsigned32 code = c.code(); code != NDR_T_EOL; code = c.code()) {
        const unsigned8 *at = c.p - 1;
        ndr::Member m = c.operands(code, state);
        if (ndr::member_mark(code)) continue;
        if (code == NDR_T_V1_STRING || code == NDR_T_CS_ARRAY || code == NDR_T_CS_ATTRIBUTE) {
          at = m.ops;
          if (code == NDR_T_CS_ARRAY && *at == NDR_T_OUT_CONF_ARRAY) at++;
        }
        last = at;
      }
      if (!last) rpc__stub_raise(rpc_s_coding_error);
      if (*last == NDR_T_FULL_PTR || *last == NDR_T_UNIQUE_PTR || *last == NDR_T_REF_PTR) return 4;
      return rpc__ndr_type_alignment(last, state);
    }
    case NDR_T_FIXED_ARRAY: case NDR_T_VARYING_ARRAY: case NDR_T_OPEN_ARRAY:
      return rpc__ndr_type_alignment(ndr::array_def(type, ndr::entry_with_two(&p, state).second, state).element, state);
    case NDR_T_XMIT_AS: {
      p++;
      const unsigned8 *def = state->type_vector + rpc__ndr_tv_word(&p, state);
      rpc__ndr_tv_word(&def, state);
      rpc__ndr_tv_word(&def, state);
      return rpc__ndr_type_alignment(def, state);
    }
    case NDR_T_ENC_UNION: {
      // The smallest alignment over the arms that carry data, walking the
      // arm count the definition gives.
      p++;
      const unsigned8 *def = state->type_vector + rpc__ndr_tv_word(&p, state);
      rpc__ndr_tv_word(&def, state);
      def++;  // discriminant code
      unsigned32 count = rpc__ndr_tv_word(&def, state);
      unsigned32 smallest = 8;
      for (unsigned32 i = 0; i <= count; i++) {
        const unsigned8 *arm = i < count ? def + 16 * i + 4 : def + 16 * count;
        if (*arm == NDR_T_EMPTY_ARM || *arm == NDR_T_NO_DEFAULT) continue;
        unsigned32 a = (*arm == NDR_T_FULL_PTR) ? 4 : rpc__ndr_type_alignment(arm, state);
        if (a < smallest) smallest = a;
      }
      return smallest;
    }
    default:
      rpc__stub_raise(rpc_s_coding_error);
  }
}

unsigned32 ndr::empty_array_alignment(const unsigned8 *element, rpc_ss_marsh_state_t *state) {
  bool older = rpc__ndr_if_flag_set(2, state);
  if (!older && !rpc__ndr_if_flag_set(4, state)) return 0;
  unsigned32 type = *element;
  if (type == NDR_T_ENUM) rpc__stub_raise(rpc_s_coding_error);
  if (ndr::is_scalar(type)) return rpc__ndr_type_size(element, state);
  if (older && (type == NDR_T_FIXED_STRUCT || type == NDR_T_ENC_UNION || type == NDR_T_XMIT_AS))
    return rpc__ndr_type_alignment(element, state);
  return 0;
}

void rpc__ndr_read_bounds(unsigned32 dims, const unsigned8 **cursor, signed32 *bounds, rpc_ss_marsh_state_t *state) {
  for (unsigned32 i = 0; i < 2 * dims; i++) bounds[i] = static_cast<signed32>(rpc__ndr_tv_word(cursor, state));
}

void rpc__ndr_conf_bounds(const unsigned8 **cursor, const void *string_addr, pointer_t struct_addr,
                          const unsigned32 *struct_offsets, unsigned32 dims, signed32 *bounds,
                          rpc_ss_marsh_state_t *state) {
  for (unsigned32 i = 0; i < dims; i++) {
    Descriptor lo = read_descriptor(cursor, state);
    Descriptor hi = read_descriptor(cursor, state);
    int64_t lower = descriptor_value(lo.kind, lo.type, lo.word, struct_addr, struct_offsets, state);
    int64_t upper;
    switch (hi.kind) {
      case 0:
      case 2:
        upper = descriptor_value(hi.kind, hi.type, hi.word, struct_addr, struct_offsets, state);
        break;
      case 4:
        upper = lower + rpc__stub_strlen(string_addr, hi.type ? hi.type : 1) - 1;
        break;
      default:
        upper = lower + descriptor_value(hi.kind, hi.type, hi.word, struct_addr, struct_offsets, state) - 1;
    }
    if (upper < lower) upper = lower - 1;
    bounds[2 * i] = checked_bound(lower);
    bounds[2 * i + 1] = checked_bound(upper);
  }
}

void rpc__ndr_extents_from_bounds(const signed32 *bounds, unsigned32 dims, unsigned32 *extents) {
  for (unsigned32 i = 0; i < dims; i++) {
    int64_t lower = bounds[2 * i], upper = bounds[2 * i + 1];
    extents[i] = upper < lower ? 0 : static_cast<unsigned32>(upper - lower + 1);
  }
}

void rpc__ndr_varying_range(const unsigned8 **cursor, const void *string_addr, pointer_t struct_addr,
                            const unsigned32 *struct_offsets, unsigned32 dims, const signed32 *bounds,
                            unsigned32 *ranges, rpc_ss_marsh_state_t *state) {
  for (unsigned32 i = 0; i < dims; i++) {
    Descriptor fd = read_descriptor(cursor, state);
    Descriptor ld = read_descriptor(cursor, state);
    int64_t lower = bounds[2 * i], upper = bounds[2 * i + 1];
    int64_t extent = upper < lower ? 0 : upper - lower + 1;
    int64_t first = descriptor_value(fd.kind, fd.type, fd.word, struct_addr, struct_offsets, state) - lower;
    if (first < 0) rpc__stub_raise(rpc_s_fault_invalid_bound);
    int64_t limit;
    switch (ld.kind) {
      case 3:
        limit = first + descriptor_value(ld.kind, ld.type, ld.word, struct_addr, struct_offsets, state);
        break;
      case 4: {
        // The string must end inside the array: nothing past it is read.
        size_t char_size = ld.type ? ld.type : 1;
        const unsigned8 *s = static_cast<const unsigned8 *>(string_addr);
        int64_t n = 0;
        for (;; n++, s += char_size) {
          if (first + n >= extent) rpc__stub_raise(rpc_s_fault_invalid_bound);
          size_t k = 0;
          while (k < char_size && s[k] == 0) k++;
          if (k == char_size) break;
        }
        limit = first + n + 1;
        break;
      }
      case 5:
        limit = extent;
        break;
      default:  // a last index
        limit = descriptor_value(ld.kind, ld.type, ld.word, struct_addr, struct_offsets, state) - lower + 1;
    }
    if (limit < first) limit = first;
    // The whole range must lie inside the array, not only its count.
    if (limit > extent || first > extent) rpc__stub_raise(rpc_s_fault_invalid_bound);
    ranges[2 * i] = static_cast<unsigned32>(first);
    ranges[2 * i + 1] = static_cast<unsigned32>(limit);
  }
}

const unsigned8 *rpc__ndr_union_find_arm(const unsigned8 *arms, unsigned32 count, unsigned32 value,
                                         rpc_ss_marsh_state_t *state) {
  size_t lo = 0, hi = count;
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    const unsigned8 *entry = arms + 16 * mid;
    unsigned32 key = rpc__ndr_tv_word(&entry, state);
    if (key == value) return entry;
    if (key < value)
      lo = mid + 1;
    else
      hi = mid;
  }
  return arms + 16 * count;
}
