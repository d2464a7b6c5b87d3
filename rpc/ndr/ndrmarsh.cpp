/* The marshalling interpreter and its output buffers: scalars, arrays of
 * every kind, structures and parameter-level pointers, written in this
 * machine's representation (little-endian, ASCII, IEEE). Every pad byte is
 * written as zero. Every buffer's usable end is 8-aligned and its data
 * starts at a multiple of 8 plus the alignment carry, so the data pointer
 * modulo 8 is always the stream position modulo 8.
 *
 * Raises cross these frames, so nothing here holds an object with a
 * destructor; temporaries for many dimensions come from the call's stub
 * memory, which the stub frees however the call ends. */
#include "rpc/ndr/ndrmarsh.h"
#include "rpc/ndr/ndrint.h"
#include "rpc/ndr/ndrcs.h"

#include <stdlib.h>
#include <string.h>

#include "rpc/ndr/ndres.h"
#include "rpc/ndr/stubchar.h"
#include "rpc/ndr/stubexc.h"
#include "rpc/rpcsts.h"

using namespace ndr;

static_assert(offsetof(rpc_ss_marsh_state_t, iovec_room) ==
                  offsetof(rpc_ss_marsh_state_t, iovec) + offsetof(rpc_iovector_t, elt) + sizeof(rpc_iovector_elt_t),
              "the iovector's elements run on into its room");

/* Null reference pointers break the interface's contract; they are refused
 * before anything is read through them. */
#define NDR_NULL_REF_POINTER rpc_s_invalid_arg

namespace {


rpc_iovector_elt_t *elements(rpc_ss_marsh_state_t *state) { return state->iovec.elt; }

unsigned8 *align_up(unsigned8 *p, uintptr_t n) {
  return reinterpret_cast<unsigned8 *>((reinterpret_cast<uintptr_t>(p) + n - 1) & ~(n - 1));
}
unsigned8 *align_down(unsigned8 *p, uintptr_t n) {
  return reinterpret_cast<unsigned8 *>(reinterpret_cast<uintptr_t>(p) & ~(n - 1));
}

void release_heap_buffer(unsigned8 *buffer) { free(buffer); }

/* Moves to a new buffer: the current one joins the iovector (which may go
 * out when full) and the next starts 8-aligned. */
void refill(rpc_ss_marsh_state_t *state) {
  if (state->buffer) {
    rpc__ndr_attach_buffer(state);
    rpc__ndr_transmit_if_full(0, state);
    state->carry = 0;
  }
  rpc__ndr_get_buffer(state);
}

/* Room for n bytes aligned to n (n = 1, 2, 4, 8), pad bytes zeroed. */
unsigned8 *room(size_t n, rpc_ss_marsh_state_t *state) {
  if (!state->buffer) rpc__ndr_get_buffer(state);
  if (n > 1) {
    unsigned8 *aligned = align_up(state->mp, n);
    memset(state->mp, 0, static_cast<size_t>(aligned - state->mp));
    state->mp = aligned;
    state->space_left &= ~(n - 1);
  }
  if (state->space_left < n) refill(state);
  unsigned8 *at = state->mp;
  state->mp += n;
  state->space_left -= n;
  return at;
}

void put_u16(unsigned32 v, rpc_ss_marsh_state_t *state) {
  unsigned16 w = static_cast<unsigned16>(v);
  memcpy(room(2, state), &w, 2);
}
void put_u32(unsigned32 v, rpc_ss_marsh_state_t *state) { memcpy(room(4, state), &v, 4); }



}  // namespace

namespace ndr {

uint64_t element_count(unsigned32 dims, const signed32 *bounds) {
  uint64_t count = 1;
  for (unsigned32 i = 0; i < dims; i++) {
    int64_t lower = bounds[2 * i], upper = bounds[2 * i + 1];
    count *= upper < lower ? 0 : static_cast<uint64_t>(upper - lower + 1);
    if (count > 0xFFFFFFFFu) rpc__stub_raise(rpc_s_fault_invalid_bound);
  }
  return count;
}


StringElement string_element(const unsigned8 *element, rpc_ss_marsh_state_t *state) {
  const unsigned8 *p = element + 1;
  if (*p != NDR_T_VARYING_ARRAY && *p != NDR_T_FIXED_ARRAY) rpc__stub_raise(rpc_s_coding_error);
  p++;
  StringElement s;
  s.definition = entry_with_two(&p, state).second;
  ArrayDef a = array_def(NDR_T_VARYING_ARRAY, s.definition, state);
  const unsigned8 *q = a.bounds;
  signed32 bounds[2];
  rpc__ndr_read_bounds(1, &q, bounds, state);
  s.room = element_count(1, bounds);
  const unsigned8 *last_limit = a.limits + 16 * (a.dims - 1) + 8;
  s.char_size = last_limit[1] ? last_limit[1] : 1;
  s.base = *a.element;
  return s;
}

/* Element size of an array element description, as the array body takes
 * it: a string element is its own array's extent times its character
 * size. */
size_t element_size(const unsigned8 *element, rpc_ss_marsh_state_t *state) {
  if (*element == NDR_T_STRING || *element == NDR_T_V1_STRING) {
    StringElement s = string_element(element, state);
    return s.room * s.char_size;
  }
  return rpc__ndr_type_size(element, state);
}

}  // namespace ndr

namespace {

/* For arrays: aligns the stream to the element and tells whether the
 * elements may go as one block of bytes (their memory and NDR forms agree). */
bool block_copy_type(const unsigned8 *element, rpc_ss_marsh_state_t *state) {
  while (*element == NDR_T_FIXED_ARRAY) {
    const unsigned8 *p = element + 1;
    element = array_def(NDR_T_FIXED_ARRAY, entry_with_two(&p, state).second, state).element;
  }
  unsigned32 type = *element;
  if (!is_scalar(type) || type == NDR_T_ENUM) return false;
  size_t a = rpc__ndr_type_size(element, state);
  room(a, state);
  state->mp -= a;
  state->space_left += a;
  return true;
}

/* Bounded string length in elements, terminator included; a string with no
 * terminator inside max elements is longer than its array. */
uint64_t bounded_strlen(const void *string, size_t char_size, uint64_t max) {
  const unsigned8 *p = static_cast<const unsigned8 *>(string);
  for (uint64_t i = 0; i < max; i++, p += char_size) {
    size_t k = 0;
    while (k < char_size && p[k] == 0) k++;
    if (k == char_size) return i + 1;
  }
  rpc__stub_raise(rpc_s_fault_invalid_bound);
}

void marshall_string_element(const unsigned8 *element, const void *address, rpc_ss_marsh_state_t *state) {
  StringElement s = string_element(element, state);
  if (state->param_word) {
    rpc__ndr_marshall_varying_array(s.definition, address, nullptr, nullptr, 0, state);
    return;
  }
  uint64_t length = bounded_strlen(address, s.char_size, s.room);
  put_u32(0, state);
  put_u32(static_cast<unsigned32>(length), state);
  rpc__ndr_copy_bytes(length, s.char_size, address, state);
}

}  // namespace

namespace ndr {

Trailing trailing_array(const StructHead &h, rpc_ss_marsh_state_t *state) {
  Trailing t = {0, 0, {0, 0, nullptr, nullptr, nullptr}};
  MemberCursor c(h);
  for (unsigned32 code = c.code(); code != NDR_T_EOL; code = c.code()) {
    Member m = c.operands(code, state);
    unsigned32 array = code == NDR_T_V1_STRING || code == NDR_T_CS_ARRAY ? m.inner : code;
    if (array == NDR_T_CONF_ARRAY || array == NDR_T_OPEN_ARRAY) {
      t.code = array;
      t.slot = m.slot;
    }
  }
  if (h.array) t.array = array_at(t.code ? t.code : static_cast<unsigned32>(NDR_T_CONF_ARRAY), h.array);
  return t;
}

bool make_plan(unsigned32 definition, Plan *plan, rpc_ss_marsh_state_t *state) {
  StructHead h = struct_head(definition, false, state);
  if (h.group) return false;
  plan->count = 0;
  plan->worst = 0;
  MemberCursor c(h);
  for (unsigned32 code = c.code(); code != NDR_T_EOL; code = c.code()) {
    Member m = c.operands(code, state);
    if (plan->count == kPlanMax) return false;
    Store &s = plan->stores[plan->count];
    s.code = static_cast<unsigned8>(code);
    if (is_scalar(code)) {
      s.align = 0;
      s.size = static_cast<unsigned8>(code == NDR_T_ENUM ? 2 : rpc__ndr_type_size(m.ops - 1, state));
      s.offset = h.offsets[m.slot];
      plan->worst += 2 * s.size;
    } else if (code == NDR_T_ALIGN_2 || code == NDR_T_ALIGN_4 || code == NDR_T_ALIGN_8) {
      s.align = static_cast<unsigned8>(code == NDR_T_ALIGN_2 ? 2 : code == NDR_T_ALIGN_4 ? 4 : 8);
      s.size = 0;
      plan->worst += s.align;
    } else {
      return false;
    }
    plan->count++;
  }
  return true;
}

}  // namespace ndr

namespace {

void marshall_planned(const Plan &plan, size_t count, size_t element_size, const unsigned8 *at,
                      rpc_ss_marsh_state_t *state) {
  for (size_t i = 0; i < count; i++, at += element_size) {
    if (state->buffer && state->space_left >= plan.worst) {
      // Room for the whole element: no buffer checks per member.
      unsigned8 *mp = state->mp;
      for (unsigned32 k = 0; k < plan.count; k++) {
        const Store &s = plan.stores[k];
        unsigned8 a = s.align ? s.align : s.size;
        unsigned8 *aligned = align_up(mp, a);
        while (mp < aligned) *mp++ = 0;
        switch (s.size) {  // fixed sizes: the copies compile to single moves
          case 1: *mp = at[s.offset]; break;
          case 2: memcpy(mp, at + s.offset, 2); break;
          case 4: memcpy(mp, at + s.offset, 4); break;
          case 8: memcpy(mp, at + s.offset, 8); break;
        }
        mp += s.size;
      }
      state->space_left -= static_cast<size_t>(mp - state->mp);
      state->mp = mp;
      continue;
    }
    for (unsigned32 k = 0; k < plan.count; k++) {
      const Store &s = plan.stores[k];
      if (s.align)
        rpc__ndr_align(s.align, state);
      else
        memcpy(room(s.size, state), at + s.offset, s.size);
    }
  }
}

}  // namespace

// ---- Buffers ----

void rpc__ndr_get_buffer(rpc_ss_marsh_state_t *state) {
  if (state->encoding_handle) {
    rpc__es_get_buffer(state);
    return;
  }
  unsigned8 *buffer, *end;
  if (state->buffer_mode == NDR_BUFF_INLINE_FREE || state->buffer_mode == NDR_BUFF_INLINE_REST) {
    buffer = state->buffer_mode == NDR_BUFF_INLINE_FREE ? state->inline_buffer : state->mp;
    state->buffer_mode = NDR_BUFF_INLINE_IN_USE;
    end = align_down(state->inline_buffer + NDR_INLINE_BUFFER_SIZE, 8);
  } else {
    buffer = static_cast<unsigned8 *>(malloc(NDR_HEAP_BUFFER_SIZE));
    if (!buffer) rpc__stub_raise(rpc_s_no_memory);
    end = align_down(buffer + NDR_HEAP_BUFFER_SIZE, 8);
  }
  state->buffer = buffer;
  state->data_start = align_up(buffer, 8) + state->carry;
  state->mp = state->data_start;
  state->space_left = static_cast<size_t>(end - state->data_start);
}

void rpc__ndr_attach_buffer(rpc_ss_marsh_state_t *state) {
  if (state->encoding_handle) {
    rpc__es_buffer_done(state);
    return;
  }
  rpc_iovector_elt_t *elt = &elements(state)[state->iovec_count];
  bool is_inline = state->buffer_mode == NDR_BUFF_INLINE_IN_USE || state->buffer_mode == NDR_BUFF_INLINE_REST;
  if (is_inline) {
    elt->buff_dealloc = nullptr;
    elt->flags = 1;
    elt->buff_len = static_cast<unsigned32>(state->inline_buffer + NDR_INLINE_BUFFER_SIZE - state->buffer);
    if (state->buffer_mode == NDR_BUFF_INLINE_IN_USE) state->buffer_mode = NDR_BUFF_HEAP;
  } else {
    elt->buff_dealloc = release_heap_buffer;
    elt->flags = 0;
    elt->buff_len = NDR_HEAP_BUFFER_SIZE;
  }
  elt->buff_addr = state->buffer;
  elt->data_addr = state->data_start;
  elt->data_len = static_cast<unsigned32>(state->mp - state->data_start);
  state->iovec_count++;
  state->buffer = nullptr;
}

void rpc__ndr_transmit_if_full(unsigned32 force, rpc_ss_marsh_state_t *state) {
  if (state->encoding_handle) return;
  if (state->iovec_count != NDR_IOVEC_MAX && !(force && (state->pipe_flag || state->deferred != 0))) return;
  state->iovec.num_elt = static_cast<unsigned16>(state->iovec_count);
  rpc_comm_transmit(state->call, &state->iovec, &state->status);
  if (state->status != rpc_s_ok) rpc__stub_raise(rpc_s_fault_pipe_comm_error);
  state->iovec_count = 0;
  if (state->inline_buffer) state->buffer_mode = NDR_BUFF_INLINE_FREE;
}

void rpc__ndr_attach_user_data(size_t count, size_t element_size, const void *address, rpc_ss_marsh_state_t *state) {
  uint64_t length = static_cast<uint64_t>(count) * element_size;
  if (length > 0xFFFFFFFFu) rpc__stub_raise(rpc_s_fault_invalid_bound);
  if (state->buffer) {
    if (state->buffer_mode == NDR_BUFF_INLINE_IN_USE && state->space_left >= 8)
      state->buffer_mode = NDR_BUFF_INLINE_REST;
    rpc__ndr_attach_buffer(state);
    rpc__ndr_transmit_if_full(0, state);
    state->space_left = 0;
    state->carry = static_cast<unsigned32>(reinterpret_cast<uintptr_t>(state->mp) % 8);
  }
  rpc_iovector_elt_t *elt = &elements(state)[state->iovec_count];
  elt->buff_dealloc = nullptr;
  // Data the caller may change or free as soon as a transmit returns must
  // be copied by the protocol.
  elt->flags = (state->mode == 1 || state->pipe_flag || state->deferred != 0) ? 1 : 0;
  elt->buff_addr = static_cast<unsigned8 *>(const_cast<void *>(address));
  elt->buff_len = static_cast<unsigned32>(length);
  elt->data_addr = elt->buff_addr;
  elt->data_len = static_cast<unsigned32>(length);
  state->iovec_count++;
  rpc__ndr_transmit_if_full(1, state);
  state->carry = static_cast<unsigned32>((state->carry + length) % 8);
}

void rpc__ndr_copy_bytes(size_t count, size_t element_size, const void *address, rpc_ss_marsh_state_t *state) {
  const unsigned8 *from = static_cast<const unsigned8 *>(address);
  size_t left = count * element_size;
  if (!state->buffer && left) rpc__ndr_get_buffer(state);
  while (left) {
    if (state->space_left == 0) refill(state);
    size_t n = left < state->space_left ? left : state->space_left;
    memcpy(state->mp, from, n);
    state->mp += n;
    state->space_left -= n;
    from += n;
    left -= n;
  }
}

void rpc__ndr_align(unsigned32 alignment, rpc_ss_marsh_state_t *state) {
  if (alignment <= 1) return;
  room(alignment, state);
  state->mp -= alignment;
  state->space_left += alignment;
}

void rpc__stub_marsh_state_cleanup(rpc_ss_marsh_state_t *state) {
  // An encoding's buffers are the caller's or the handle's.
  if (state->buffer && state->buffer_mode != NDR_BUFF_INLINE_IN_USE && !state->encoding_handle) free(state->buffer);
  state->buffer = nullptr;
  for (unsigned32 i = 0; i < state->iovec_count; i++) {
    rpc_iovector_elt_t *elt = &elements(state)[i];
    if (elt->buff_dealloc) elt->buff_dealloc(elt->buff_addr);
    elt->buff_dealloc = nullptr;
  }
  state->iovec_count = 0;
  // A client's block for an array whose body was cut short is nobody's.
  rpc_ndr_growth_t *g = &state->growth;
  if (g->origin && g->settled && state->mode == 0 && state->p_free) state->p_free(g->base);
  memset(g, 0, sizeof *g);
  // The received element is marked released, so that whoever handed it to
  // the stub (a protocol releases a server stub's element unless it is so
  // marked) does not free it again.
  rpc_iovector_elt_t *received = state->received_elt;
  if (received && received->buff_dealloc && received->data_len != 0) rpc__iovector_elt_release(received);
  state->received_elt = nullptr;
}

// ---- Scalars ----

void rpc__ndr_marshall_scalar(unsigned32 type, const void *address, rpc_ss_marsh_state_t *state) {
  switch (type) {
    case NDR_T_BOOLEAN: case NDR_T_BYTE: case NDR_T_CHAR: case NDR_T_SMALL: case NDR_T_USMALL:
      *room(1, state) = *static_cast<const unsigned8 *>(address);
      return;
    case NDR_T_SHORT: case NDR_T_USHORT: case NDR_T_ENUM:
      // An enumeration's low 16 bits are its first two bytes in memory.
      memcpy(room(2, state), address, 2);
      return;
    case NDR_T_FLOAT: case NDR_T_LONG: case NDR_T_ULONG: case NDR_T_ERROR_STATUS: case NDR_T_ULONG_2:
      memcpy(room(4, state), address, 4);
      return;
    case NDR_T_DOUBLE: case NDR_T_HYPER: case NDR_T_UHYPER:
      memcpy(room(8, state), address, 8);
      return;
    default:
      rpc__stub_raise(rpc_s_coding_error);
  }
}

// ---- Arrays ----

void rpc__ndr_write_conformance(unsigned32 dims, const unsigned32 *extents, rpc_ss_marsh_state_t *state) {
  for (unsigned32 i = 0; i < dims; i++) put_u32(extents[i], state);
}

void rpc__ndr_write_variance(unsigned32 dims, const unsigned32 *ranges, unsigned32 flags, rpc_ss_marsh_state_t *state) {
  for (unsigned32 i = 0; i < dims; i++) {
    put_u32(ranges[2 * i], state);
    unsigned32 count = ranges[2 * i + 1] - ranges[2 * i];
    put_u32(count + ((flags & NDR_A_STRING_TERM) && i == 0 ? 1 : 0), state);
  }
}

void rpc__ndr_marshall_elements(size_t count, size_t element_size, const void *address, const unsigned8 *element,
                                rpc_ss_marsh_state_t *state) {
  const unsigned8 *at = static_cast<const unsigned8 *>(address);
  unsigned32 type = *element;
  const unsigned8 *p = element + 1;
  if (type == NDR_T_FIXED_STRUCT && count > 1) {
    Plan plan;
    if (make_plan(entry_with_one(&p, state).first, &plan, state)) {
      marshall_planned(plan, count, element_size, at, state);
      return;
    }
  }
  for (size_t i = 0; i < count; i++, at += element_size) {
    if (is_scalar(type)) {
      rpc__ndr_marshall_scalar(type, at, state);
      continue;
    }
    p = element + 1;
    switch (type) {
      case NDR_T_FIXED_STRUCT:
        rpc__ndr_marshall_struct(type, entry_with_one(&p, state).first, const_cast<unsigned8 *>(at), state);
        break;
      case NDR_T_FIXED_ARRAY:
        rpc__ndr_marshall_fixed_array(entry_with_two(&p, state).second, at, 0, state);
        break;
      case NDR_T_ENC_UNION:
        rpc__ndr_marshall_enc_union(const_cast<unsigned8 *>(at), entry_with_one(&p, state).first, 0, state);
        break;
      case NDR_T_FULL_PTR: {
        pointer_t value;
        memcpy(&value, at, sizeof value);
        unsigned8 already;
        put_u32(rpc__ndr_node_for_pointer(state->node_table, value, 0, &already), state);
        break;
      }
      case NDR_T_UNIQUE_PTR: {
        pointer_t value;
        memcpy(&value, at, sizeof value);
        put_u32(value ? 1 : 0, state);
        break;
      }
      case NDR_T_STRING:
        marshall_string_element(element, at, state);
        break;
      case NDR_T_XMIT_AS: case NDR_T_REPRESENT_AS:
        rpc__ndr_marshall_xmit_as(entry_with_one(&p, state).first, const_cast<unsigned8 *>(at), state);
        break;
      case NDR_T_V1_STRING:
        rpc__ndr_marshall_v1_string(const_cast<unsigned8 *>(at), 0, state);
        break;
      default:
        rpc__stub_raise(rpc_s_coding_error);
    }
  }
}

void rpc__ndr_marshall_array_body(const void *address, unsigned32 dims, const signed32 *bounds,
                                  const unsigned8 *element, unsigned32 flags, rpc_ss_marsh_state_t *state) {
  if (*element == NDR_T_STRING || *element == NDR_T_V1_STRING) dims--;
  uint64_t count = element_count(dims, bounds);
  if (count == 0 || *element == NDR_T_REF_PTR) return;
  if (block_copy_type(element, state)) {
    size_t size = rpc__ndr_type_size(element, state);
    bool nested = *element == NDR_T_FIXED_ARRAY;
    if ((count >= NDR_BY_REFERENCE_COUNT || nested) && !(flags & NDR_A_NO_REFERENCE) && !state->encoding_handle)
      rpc__ndr_attach_user_data(count, size, address, state);
    else
      rpc__ndr_copy_bytes(count, size, address, state);
    return;
  }
  rpc__ndr_marshall_elements(count, element_size(element, state), address, element, state);
}

void rpc__ndr_marshall_varying_body(const void *address, const unsigned32 *extents, unsigned32 dims,
                                    const unsigned32 *ranges, const unsigned8 *element, unsigned32 flags,
                                    rpc_ss_marsh_state_t *state) {
  // The last dimension of an array of strings is the strings' own: each
  // string carries its own offset and count, so the array's variance and
  // slice leave it out (as the receiver reads them).
  if (*element == NDR_T_STRING || *element == NDR_T_V1_STRING) {
    if (dims < 2) rpc__stub_raise(rpc_s_coding_error);
    dims--;
  }
  uint64_t transmitted = 1;
  for (unsigned32 i = 0; i < dims; i++) transmitted *= ranges[2 * i + 1] - ranges[2 * i];
  if (flags & NDR_A_V1) {
    if (transmitted > 0xFFFF) rpc__stub_raise(rpc_s_fault_invalid_bound);
    put_u16(static_cast<unsigned32>(transmitted), state);
    if (transmitted == 0) {
      // The stream is still aligned as for the element, for receivers
      // that expect it.
      if (unsigned32 alignment = empty_array_alignment(element, state)) rpc__ndr_align(alignment, state);
      return;
    }
  } else {
    rpc__ndr_write_variance(dims, ranges, flags, state);
    if (transmitted == 0) return;
  }
  if (*element == NDR_T_REF_PTR) return;
  size_t size = element_size(element, state);
  bool block = !(flags & (NDR_A_STRING_TERM | NDR_A_NO_REFERENCE)) && block_copy_type(element, state);
  bool contiguous = true;
  for (unsigned32 i = 1; i < dims; i++)
    contiguous = contiguous && ranges[2 * i] == 0 && ranges[2 * i + 1] == extents[i];
  const unsigned8 *base = static_cast<const unsigned8 *>(address);
  if (block && contiguous) {
    uint64_t row = 1;
    for (unsigned32 i = 1; i < dims; i++) row *= extents[i];
    const unsigned8 *start = base + ranges[0] * row * size;
    if (transmitted >= NDR_BY_REFERENCE_COUNT && !state->encoding_handle)
      rpc__ndr_attach_user_data(transmitted, size, start, state);
    else
      rpc__ndr_copy_bytes(transmitted, size, start, state);
  } else {
    // Runs of the last dimension, the odometer over the others.
    for_each_row(dims, extents, ranges, size, state, [&](uint64_t offset, unsigned32 n) {
      rpc__ndr_marshall_elements(n, size, base + offset, element, state);
    });
  }
  if (flags & NDR_A_STRING_TERM) {
    static const unsigned8 zeros[8] = {};
    rpc__ndr_copy_bytes(1, size <= 8 ? size : 8, zeros, state);
  }
}

void rpc__ndr_marshall_fixed_array(unsigned32 definition, const void *address, unsigned32 flags,
                                   rpc_ss_marsh_state_t *state) {
  ArrayDef a = array_def(NDR_T_FIXED_ARRAY, definition, state);
  signed32 local[2 * kLocalDims];
  signed32 *bounds = work_vector<signed32>(a.dims, 2, local, state);
  const unsigned8 *p = a.bounds;
  rpc__ndr_read_bounds(a.dims, &p, bounds, state);
  rpc__ndr_marshall_array_body(address, a.dims, bounds, a.element, flags, state);
  drop_work_vector(bounds, local, state);
}

/* The conformance of a conformant varying array or structure: one 16-bit
 * count in the version-1.5 form, else a 32-bit count per dimension. */
static void write_open_conformance(unsigned32 dims, const unsigned32 *extents, bool v1, rpc_ss_marsh_state_t *state) {
  if (!v1) {
    rpc__ndr_write_conformance(dims, extents, state);
    return;
  }
  uint64_t product = 1;
  for (unsigned32 i = 0; i < dims; i++) product *= extents[i];
  if (product > 0xFFFF) rpc__stub_raise(rpc_s_fault_invalid_bound);
  put_u16(static_cast<unsigned32>(product), state);
}

/* A varying, conformant or conformant varying array (its attributes read
 * in the context c): conformance, variance, body. */
static void marshall_array(unsigned32 code, unsigned32 definition, const Attrs &c, unsigned32 flags,
                           rpc_ss_marsh_state_t *state) {
  ArrayDef a = array_def(code, definition, state);
  with_shape(a, c, true, state, [&](const Shape &s) {
    if (code == NDR_T_CONF_ARRAY) {
      rpc__ndr_write_conformance(a.dims, s.extents, state);
      rpc__ndr_marshall_array_body(c.array, a.dims, s.bounds, a.element, flags, state);
    } else {
      if (code == NDR_T_OPEN_ARRAY) write_open_conformance(a.dims, s.extents, flags & NDR_A_V1, state);
      rpc__ndr_marshall_varying_body(c.array, s.extents, a.dims, s.ranges, a.element, flags, state);
    }
  });
}

void rpc__ndr_marshall_varying_array(unsigned32 definition, const void *address, pointer_t struct_addr,
                                     const unsigned32 *struct_offsets, unsigned32 flags, rpc_ss_marsh_state_t *state) {
  marshall_array(NDR_T_VARYING_ARRAY, definition, {address, struct_addr, struct_offsets}, flags, state);
}

void rpc__ndr_marshall_conf_array(unsigned32 definition, const void *address, rpc_ss_marsh_state_t *state) {
  marshall_array(NDR_T_CONF_ARRAY, definition, {address, nullptr, nullptr}, NDR_A_CONFORMANT | 2, state);
}

void rpc__ndr_marshall_conf_varying_array(unsigned32 definition, const void *address, unsigned32 flags,
                                          rpc_ss_marsh_state_t *state) {
  marshall_array(NDR_T_OPEN_ARRAY, definition, {address, nullptr, nullptr}, flags, state);
}

// ---- Structures ----

namespace {

/* A code-set size or length (the integer code behind 55) of record k of
 * the list's shadow: sent as the look-ahead converted it. */
void marshall_cs_size(unsigned32 scalar, rpc_ndr_cs_shadow_t *shadow, unsigned32 k,
                      rpc_ss_marsh_state_t *state) {
  if (!is_scalar(scalar)) rpc__stub_raise(rpc_s_coding_error);
  rpc__ndr_marshall_scalar(scalar, &rpc__ndr_cs_record(shadow, k, state)->value, state);
}

/* The end of a code-set group: its shadow is given back. */
void close_cs_group(rpc_ndr_cs_shadow_t **shadow, rpc_ss_marsh_state_t *state) {
  rpc__ndr_cs_shadow_free(*shadow, 0, state);
  *shadow = nullptr;
}

}  // namespace

void rpc__ndr_marshall_struct(unsigned32 type, unsigned32 definition, pointer_t address, rpc_ss_marsh_state_t *state) {
  unsigned8 *base = static_cast<unsigned8 *>(address);
  StructHead h = struct_head(definition, type != NDR_T_FIXED_STRUCT, state);
  const unsigned32 *offsets = h.offsets;
  // The trailing conformant array's shape, its conformance written before
  // the members.
  unsigned32 local[kShapeWords * kLocalDims];
  Trailing t = {0, 0, {0, 0, nullptr, nullptr, nullptr}};
  Shape shape = {0, nullptr, nullptr, nullptr};
  // Code-set arrays among the members: their converted sizes are known
  // before anything is written.
  rpc_ndr_cs_shadow_t *shadow = nullptr;
  if (h.group) rpc__ndr_cs_struct_shadow(address, type, h.records, h.index, h.group, &shadow, state);
  if (h.array) {
    // The array is the last member: its offset is the last slot.
    t = trailing_array(h, state);
    shape = shape_room(t.array.dims, local, state);
    if (shadow && t.code && t.array.dims == 1 && *t.array.element == NDR_T_CS_TYPE) {
      rpc__ndr_cs_shadow_size(t.array.bounds, shadow, shape.bounds, state);
      rpc__ndr_extents_from_bounds(shape.bounds, 1, shape.extents);
    } else {
      read_bounds(t.array, {base + offsets[t.slot], base, offsets}, shape, state);
    }
    write_open_conformance(shape.dims, shape.extents, type == NDR_T_V1_CONF_STRUCT, state);
  }
  bool v1 = false;
  MemberCursor c(h);
  for (unsigned32 code = c.code(); code != NDR_T_EOL; code = c.code()) {
    if (is_scalar(code)) {
      rpc__ndr_marshall_scalar(code, base + offsets[c.scalar()], state);
      continue;
    }
    // Each case reads its member's operands: with the code known there,
    // the reading folds into this one dispatch.
    Member m;
    auto at = [&] { return base + offsets[m.slot]; };  // for members that take a slot
    switch (code) {
      case NDR_T_FIXED_ARRAY:
        m = c.operands(code, state);
        rpc__ndr_marshall_fixed_array(m.e.second, at(), 0, state);
        break;
      case NDR_T_VARYING_ARRAY:
        m = c.operands(code, state);
        rpc__ndr_marshall_varying_array(m.e.second, at(), base, offsets, v1 ? NDR_A_V1 : 0, state);
        v1 = false;
        break;
      case NDR_T_CONF_ARRAY:
        // Of the shape read before the members.
        m = c.operands(code, state);
        if (!t.array.bounds) rpc__stub_raise(rpc_s_coding_error);
        rpc__ndr_marshall_array_body(at(), shape.dims, shape.bounds, t.array.element, NDR_A_CONFORMANT, state);
        break;
      case NDR_T_OPEN_ARRAY:
        m = c.operands(code, state);
        if (!t.array.bounds) rpc__stub_raise(rpc_s_coding_error);
        read_limits(t.array, {at(), base, offsets}, shape, state);
        rpc__ndr_marshall_varying_body(at(), shape.extents, shape.dims, shape.ranges, t.array.element,
                                       NDR_A_CONFORMANT | (v1 ? NDR_A_V1 : 0), state);
        v1 = false;
        break;
      case NDR_T_ENC_UNION:
        m = c.operands(code, state);
        rpc__ndr_marshall_enc_union(at(), m.e.first, 0, state);
        break;
      case NDR_T_NE_UNION:
        m = c.operands(code, state);
        rpc__ndr_marshall_ne_union(at(), m.e.first, m.e.second, base, offsets, 0, state);
        break;
      case NDR_T_FULL_PTR: {
        m = c.operands(code, state);
        pointer_t value;
        memcpy(&value, at(), sizeof value);
        unsigned8 already;
        put_u32(rpc__ndr_node_for_pointer(state->node_table, value, 0, &already), state);
        break;
      }
      case NDR_T_UNIQUE_PTR: {
        m = c.operands(code, state);
        pointer_t value;
        memcpy(&value, at(), sizeof value);
        put_u32(value ? 1 : 0, state);
        break;
      }
      case NDR_T_REF_PTR: case NDR_T_IGNORE:
        // Four bytes of the stream are the member's, written as zeros.
        c.operands(code, state);
        put_u32(0, state);
        break;
      case NDR_T_XMIT_AS: case NDR_T_REPRESENT_AS:
        m = c.operands(code, state);
        rpc__ndr_marshall_xmit_as(m.e.first, at(), state);
        break;
      case NDR_T_ALIGN_2:
        rpc__ndr_align(2, state);
        break;
      case NDR_T_ALIGN_4:
        rpc__ndr_align(4, state);
        break;
      case NDR_T_ALIGN_8:
        rpc__ndr_align(8, state);
        break;
      case NDR_T_STRING:
        break;
      case NDR_T_V1_ARRAY:
        v1 = true;
        break;
      case NDR_T_V1_STRING:
        // the characters' array entry is the string's own
        m = c.operands(code, state);
        rpc__ndr_marshall_v1_string(at(), 0, state);
        break;
      case NDR_T_CS_TYPE:
        m = c.operands(code, state);
        rpc__ndr_marshall_cs_char(at(), m.e.first, state);
        break;
      case NDR_T_CS_ARRAY: {
        m = c.operands(code, state);
        const unsigned8 *ops = m.ops;
        rpc__ndr_marshall_cs_array(at(), shadow, m.slot - 1, type != NDR_T_FIXED_STRUCT, &ops, state);
        break;
      }
      case NDR_T_CS_ATTRIBUTE:
        m = c.operands(code, state);
        marshall_cs_size(m.inner, shadow, m.slot - 1, state);
        break;
      case NDR_T_CS_CLOSE_GROUP:
        close_cs_group(&shadow, state);
        break;
      default:
        rpc__stub_raise(rpc_s_coding_error);
    }
  }
  if (h.array) shape_drop(shape, local, state);
}

// ---- Deleted nodes ----

void rpc__ndr_marshall_deleted_nodes(rpc_ss_marsh_state_t *state) {
  rpc_node_table_t table = state->mem.node_table;
  uint64_t total = 0;
  for (rpc_node_deleted_block_t *b = table ? table->deleted : nullptr; b; b = b->next) total += b->count;
  put_u32(static_cast<unsigned32>(total), state);
  for (rpc_node_deleted_block_t *b = table ? table->deleted : nullptr; b; b = b->next)
    if (b->count) rpc__ndr_attach_user_data(b->count, 4, b->node_numbers, state);
}

// ---- The interpreter ----

namespace ndr {

void skip_description(const unsigned8 **p, rpc_ss_marsh_state_t *state) {
  switch (*(*p)++) {
    case NDR_T_FIXED_STRUCT: case NDR_T_REF_PTR:
      entry_with_one(p, state);
      break;
    case NDR_T_FIXED_ARRAY: case NDR_T_VARYING_ARRAY:
      entry_with_two(p, state);
      break;
    default:
      rpc__stub_raise(rpc_s_coding_error);
  }
}

}  // namespace ndr

void rpc__ndr_marshall_interp(unsigned32 count, unsigned32 list_offset, pointer_t *params, rpc_ss_marsh_state_t *state) {
  state->pipe_flag = 0;
  state->deferred = 0;
  const unsigned8 *p = tv_at(state, list_offset);
  rpc_ndr_cs_shadow_t *shadow = nullptr;
  for (unsigned32 n = 0; n < count; n++) {
    unsigned32 number = rpc__ndr_tv_word(&p, state);
    pointer_t address = params[number];
    bool v1 = false;
    for (bool more = true; more;) {
      unsigned32 code = *p++;
      if (is_scalar(code)) {
        rpc__ndr_marshall_scalar(code, address, state);
        continue;
      }
      switch (code) {
        case NDR_T_EOL:
          more = false;
          break;
        case NDR_T_FIXED_ARRAY:  // apart: the inlined routine keeps only the array's branch
          marshall_whole(NDR_T_FIXED_ARRAY, &p, address, nullptr, nullptr, state);
          break;
        case NDR_T_FIXED_STRUCT: case NDR_T_CONF_STRUCT: case NDR_T_V1_CONF_STRUCT: case NDR_T_ENC_UNION:
        case NDR_T_NE_UNION:
          marshall_whole(code, &p, address, nullptr, nullptr, state);
          break;
        case NDR_T_VARYING_ARRAY: {
          Entry e = entry_with_two(&p, state);
          rpc__ndr_marshall_varying_array(e.second, address, nullptr, nullptr, v1 ? NDR_A_V1 : 0, state);
          if (e.flags & NDR_F_HAS_POINTERS)
            rpc__ndr_marshall_varying_array_pointees(e.second, address, nullptr, nullptr, 0, state);
          v1 = false;
          break;
        }
        case NDR_T_CONF_ARRAY: {
          Entry e = entry_with_two(&p, state);
          rpc__ndr_marshall_conf_array(e.second, address, state);
          if (e.flags & NDR_F_HAS_POINTERS)
            rpc__ndr_marshall_fixed_array_pointees(e.second, address, nullptr, nullptr, NDR_A_CONFORMANT, state);
          break;
        }
        case NDR_T_OPEN_ARRAY: {
          Entry e = entry_with_two(&p, state);
          rpc__ndr_marshall_conf_varying_array(e.second, address, v1 ? NDR_A_V1 : 0, state);
          if (e.flags & NDR_F_HAS_POINTERS)
            rpc__ndr_marshall_varying_array_pointees(e.second, address, nullptr, nullptr, NDR_A_CONFORMANT, state);
          v1 = false;
          break;
        }
        case NDR_T_FULL_PTR: case NDR_T_UNIQUE_PTR: case NDR_T_REF_PTR: {
          const unsigned8 *referent = tv_at(state, entry_with_one(&p, state).first);
          // A parameter's full pointer needs the call's node table even
          // when it is null.
          if (code == NDR_T_FULL_PTR && !state->node_table) rpc__stub_raise(rpc_s_coding_error);
          pointer_t value;
          memcpy(&value, address, sizeof value);
          marshall_pointer(code, value, referent, state);
          break;
        }
        case NDR_T_NOP: case NDR_T_STRING:
          break;
        case NDR_T_V1_ARRAY:
          v1 = true;
          break;
        case NDR_T_OUT_CONF_ARRAY: {
          Entry e;
          out_array_entry(&p, &e, state);
          break;
        }
        case NDR_T_OUT_REF:
          skip_description(&p, state);
          break;
        case NDR_T_PIPE: {
          Entry e = entry_with_one(&p, state);
          if (state->mode == 0) rpc__ndr_marshall_in_pipe(e.first, address, state);
          break;
        }
        case NDR_T_CONTEXT_IN: case NDR_T_CONTEXT_INOUT: case NDR_T_CONTEXT_OUT:
          rpc__ndr_marshall_context(code, address, state);
          break;
        case NDR_T_CALL_ROUTINE: {
          unsigned32 routine = rpc__ndr_tv_word(&p, state);
          if (state->mode == 1) reinterpret_cast<void (*)(pointer_t)>(state->routine_vector[routine])(address);
          break;
        }
        case NDR_T_DELETED_NODES:
          rpc__ndr_marshall_deleted_nodes(state);
          break;
        case NDR_T_V1_STRING:
          p++;
          entry_with_two(&p, state);  // the characters' array entry is the string's own
          rpc__ndr_marshall_v1_string(address, 0, state);
          break;
        case NDR_T_XMIT_AS: case NDR_T_REPRESENT_AS:
          rpc__ndr_marshall_xmit_as(entry_with_one(&p, state).first, address, state);
          break;
        case NDR_T_CS_TYPE:
          rpc__ndr_marshall_cs_char(address, entry_with_one(&p, state).first, state);
          break;
        case NDR_T_CS_OPEN_GROUP: {
          unsigned32 records = rpc__ndr_tv_word(&p, state);
          rpc__ndr_cs_param_shadow(p, number, records, &shadow, state);
          break;
        }
        case NDR_T_CS_ARRAY:
          rpc__ndr_marshall_cs_array(address, shadow, number - 1, 0, &p, state);
          break;
        case NDR_T_CS_ATTRIBUTE:
          marshall_cs_size(*p++, shadow, number - 1, state);
          break;
        case NDR_T_CS_CLOSE_GROUP:
          close_cs_group(&shadow, state);
          break;
        default:
          rpc__stub_raise(rpc_s_coding_error);
      }
    }
  }
  if (state->encoding_handle) rpc__es_end_marshalling(state);
  if (state->buffer) rpc__ndr_attach_buffer(state);
  state->iovec.num_elt = static_cast<unsigned16>(state->iovec_count);
  state->iovec_count = 0;
}
