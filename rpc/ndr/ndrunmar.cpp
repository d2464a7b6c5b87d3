/* The unmarshalling interpreter, structures and arrays, storage for objects
 * sized on the wire, the version-1.5 counted forms and the deleted-nodes
 * list. Every byte comes through the receive cursor (ndrrecv.cpp); this file
 * decides where it goes and checks, before any allocation or copy, that
 * what the stream claims fits: received sizes are 64-bit products refused
 * above rpc_g_ndr_wire_alloc_limit, variance lies inside its extents,
 * strings end inside their room, and storage the caller already holds is
 * never written past the bounds its own attributes give. New storage for
 * a large received array starts at NDR_GROW_FIRST bytes and doubles only as
 * its elements arrive, so a count costs memory only once it is backed by
 * data.
 *
 * Unions, pointer referents, the preparation of new storage and the
 * referent walks are ndrunwalk.cpp. Raises cross these frames: nothing here
 * holds an object with a destructor. */
#include "rpc/ndr/ndrunmar.h"

#include <string.h>

#include "rpc/ctxcallee.h"
#include "rpc/ndr/ndrint.h"
#include "rpc/ndr/ndrcs.h"
#include "rpc/ndr/ndrpipe.h"
#include "rpc/ndr/stubctx.h"
#include "rpc/ndr/stubexc.h"
#include "rpc/rpcsts.h"

using namespace ndr;

size_t rpc_g_ndr_wire_alloc_limit = NDR_WIRE_ALLOC_LIMIT;

namespace {

unsigned32 get_u16(rpc_ss_marsh_state_t *state) {
  unsigned16 v;
  rpc__ndr_unmarshall_scalar(NDR_T_USHORT, &v, state);
  return v;
}

bool is_string_element(const unsigned8 *element) { return *element == NDR_T_STRING || *element == NDR_T_V1_STRING; }

/* Dimensions that carry variance: an array of strings leaves the strings'
 * own out. */
unsigned32 variance_dims(unsigned32 dims, const unsigned8 *element) {
  return is_string_element(element) && dims > 0 ? dims - 1 : dims;
}

uint64_t product(unsigned32 dims, const unsigned32 *extents) {
  uint64_t n = 1;
  for (unsigned32 i = 0; i < dims; i++) {
    n *= extents[i];
    if (n > 0xFFFFFFFFu) raise_bound();
  }
  return n;
}

bool all_zero(const unsigned8 *p, size_t n) {
  for (size_t i = 0; i < n; i++)
    if (p[i]) return false;
  return true;
}

/* Elements in an array of constant bounds (fixed and varying kinds). */
uint64_t fixed_room(const ArrayDef &a, rpc_ss_marsh_state_t *state) {
  uint64_t n = 0;
  with_shape(a, kNoAttrs, false, state, [&](const Shape &s) { n = element_count(a.dims, s.bounds); });
  return n;
}

/* For runs of scalars, and fixed arrays of scalars one level deep: the
 * base code and how many base values one element holds; 0 for elements
 * read one by one. */
unsigned32 run_code(const unsigned8 *element, uint64_t *per_element, rpc_ss_marsh_state_t *state) {
  *per_element = 1;
  if (*element == NDR_T_FIXED_ARRAY) {
    const unsigned8 *p = element + 1;
    ArrayDef a = array_def(NDR_T_FIXED_ARRAY, entry_with_two(&p, state).second, state);
    *per_element = fixed_room(a, state);
    element = a.element;
  }
  return is_scalar(*element) ? *element : 0;
}

bool holds(const rpc_ndr_growth_t *g, const unsigned8 *at) {
  uintptr_t a = reinterpret_cast<uintptr_t>(at), o = reinterpret_cast<uintptr_t>(g->origin);
  return g->origin && !g->busy && a >= o && a - o < g->total;
}

/* The block being grown (the received array, or a temporary), when at
 * lies in it and no piece is being read. A growing block is addressed over
 * its whole size from where it began, so another block may lie inside
 * that span: while a temporary grows, only it is read into, so it is
 * looked for first. */
rpc_ndr_growth_t *growing(const unsigned8 *at, rpc_ss_marsh_state_t *state) {
  if (holds(&state->scratch, at)) return &state->scratch;
  if (holds(&state->growth, at)) return &state->growth;
  return nullptr;
}

/* Defines the pointers of the whole elements in the first bytes of the
 * block being grown not yet defined. */
void ready_to(rpc_ndr_growth_t *g, size_t bytes, rpc_ss_marsh_state_t *state) {
  if (!g->element) return;
  unsigned32 count = static_cast<unsigned32>((bytes - g->ready) / g->step);
  if (count) rpc__ndr_init_array_ptrs(1, &count, g->element, g->base + g->ready, state);
  g->ready += count * g->step;
}

/* Grows the block (doubling) to hold its first end bytes. */
void grow_to(rpc_ndr_growth_t *g, size_t end, rpc_ss_marsh_state_t *state) {
  if (end <= g->committed) return;
  size_t size = g->committed * 2;
  if (size < end) size = end;
  if (size > g->total) size = g->total;
  g->base = static_cast<unsigned8 *>(rpc__stub_mem_realloc(&state->mem.memory, g->base, static_cast<unsigned32>(size)));
  if (g->scratch) memset(g->base + g->committed, 0, size - g->committed);
  g->committed = size;
  ready_to(g, size, state);
}

bool client_block(const rpc_ndr_growth_t *g, rpc_ss_marsh_state_t *state) {
  return !g->scratch && state->mode == 0 && state->p_allocate;
}

/* Gives the block its whole size at once: a slice that starts past what it
 * holds (a varying array's first index) had nothing received before it, and
 * the part it skips is neither copied nor written (zeros of a temporary
 * come unwritten; the client's block is its allocate routine's now). */
void settle(rpc_ndr_growth_t *g, rpc_ss_marsh_state_t *state) {
  unsigned8 *whole;
  if (g->scratch) {
    whole = static_cast<unsigned8 *>(rpc__stub_mem_alloc_zeroed(&state->mem.memory, static_cast<unsigned32>(g->total)));
  } else if (client_block(g, state)) {
    whole = static_cast<unsigned8 *>(state->p_allocate(g->total));
    if (!whole) rpc__stub_raise(rpc_s_no_memory);
  } else {
    g->base = static_cast<unsigned8 *>(
        rpc__stub_mem_realloc(&state->mem.memory, g->base, static_cast<unsigned32>(g->total)));
    whole = nullptr;
  }
  if (whole) {
    memcpy(whole, g->base, g->committed);
    rpc__stub_mem_free(&state->mem.memory, g->base);
    g->base = whole;
  }
  g->committed = g->total;
  g->settled = 1;
  ready_to(g, g->total, state);
}

/* Where bytes [at, at + n) of storage addressed from its origin are now,
 * the block grown to hold them. */
unsigned8 *grown(unsigned8 *at, size_t n, rpc_ss_marsh_state_t *state) {
  rpc_ndr_growth_t *g = growing(at, state);
  if (!g) return at;
  size_t offset = reinterpret_cast<uintptr_t>(at) - reinterpret_cast<uintptr_t>(g->origin);
  if (offset > g->committed) settle(g, state);
  grow_to(g, offset + n, state);
  return g->base + offset;
}

void read_run_at(uint64_t count, const unsigned8 *element, size_t size, unsigned8 *at, rpc_ss_marsh_state_t *state);

/* count consecutive elements, element_size apart. Into a block being
 * grown they go in pieces of what it holds so far: it grows only once
 * those have arrived. */
void read_run(uint64_t count, const unsigned8 *element, size_t size, unsigned8 *at, rpc_ss_marsh_state_t *state) {
  if (count == 0 || *element == NDR_T_REF_PTR) return;
  rpc_ndr_growth_t *g = growing(at, state);
  if (!g) {
    read_run_at(count, element, size, at, state);
    return;
  }
  size_t offset = reinterpret_cast<uintptr_t>(at) - reinterpret_cast<uintptr_t>(g->origin);
  if (offset > g->committed) settle(g, state);
  while (count) {
    grow_to(g, offset + size, state);
    uint64_t n = (g->committed - offset) / size;
    if (n > count) n = count;
    g->busy = 1;
    read_run_at(n, element, size, g->base + offset, state);
    g->busy = 0;
    offset += n * size;
    count -= n;
  }
}

void read_run_at(uint64_t count, const unsigned8 *element, size_t size, unsigned8 *at, rpc_ss_marsh_state_t *state) {
  uint64_t per = 1;
  if (unsigned32 code = run_code(element, &per, state)) {
    const unsigned8 base[1] = {static_cast<unsigned8>(code)};
    size_t base_size = code == NDR_T_ENUM ? 4 : rpc__ndr_type_size(base, state);
    rpc__ndr_unmarshall_scalars(static_cast<unsigned8>(code), count * per, base_size, at, state);
    return;
  }
  rpc__ndr_unmarshall_elements(count, element, at, size, state);
}

/* One string of an array of strings: first index (ignored), count, then
 * count characters that must fit the element and end in a zero one. */
void read_string_element(const unsigned8 *element, unsigned8 *at, rpc_ss_marsh_state_t *state) {
  StringElement s = string_element(element, state);
  size_t char_size = s.char_size;
  unsigned32 base = s.base;
  uint64_t room = s.room;
  recv_u32(state);
  unsigned32 count = recv_u32(state);
  if (count > room) raise_bound();
  if (count == 0) {
    if (room) memset(at, 0, char_size);
    return;
  }
  bool convert = (base == NDR_T_CHAR && state->sender_drep.char_rep != NDR_C_CHAR_ASCII) ||
                 ((base == NDR_T_USHORT || base == NDR_T_ULONG) && state->sender_drep.int_rep != NDR_C_INT_LITTLE_ENDIAN);
  if (convert)
    rpc__ndr_unmarshall_scalars(static_cast<unsigned8>(base), count, char_size, at, state);
  else
    rpc__ndr_recv_bytes(at, static_cast<size_t>(count) * char_size, state);
  if (!all_zero(at + (count - 1) * char_size, char_size)) raise_bound();
}

/* A conformant array's definition given by its bound descriptors (the
 * caller's, which give the extents of storage the caller holds). */
ArrayDef conformant_def(const unsigned8 *bounds, unsigned32 dims) {
  return ArrayDef{NDR_T_CONF_ARRAY, dims, bounds, nullptr, nullptr};
}

/* The array entry of a version-1.5 string or array at p (code 21 or 23,
 * flags, word, word): its definition. Its room is the product of a
 * varying array's extents, or of the caller's conformant extents. */
ArrayDef v1_entry(const unsigned8 **p, rpc_ss_marsh_state_t *state) {
  unsigned32 code = *(*p)++;
  if (code != NDR_T_VARYING_ARRAY && code != NDR_T_OPEN_ARRAY) raise_coding();
  return array_def(code, entry_with_two(p, state).second, state);
}
uint64_t caller_room(const ArrayDef &a, const Attrs &c, rpc_ss_marsh_state_t *state) {
  uint64_t n = 0;
  with_shape(a, c, false, state, [&](const Shape &s) { n = product(a.dims, s.extents); });
  return n;
}

/* A version-1.5 string: its 16-bit length n, then n + 1 characters. With a
 * slot the storage is allocated for them (server side, conformant form). */
void v1_string(pointer_t dest, uint64_t room, pointer_t *slot, rpc_ss_marsh_state_t *state) {
  unsigned32 n = get_u16(state);
  if (slot) {
    dest = rpc__ndr_alloc_bytes(n + 1, state);
    *slot = dest;
  } else if (n + 1 > room) {
    raise_bound();
  }
  unsigned8 *at = static_cast<unsigned8 *>(dest);
  rpc__ndr_unmarshall_scalars(NDR_T_CHAR, n + 1, 1, at, state);
  if (at[n] != 0) raise_bound();
}

/* A version-1.5 string as a parameter or member: the array entry follows
 * the code. */
void v1_string_entry(const unsigned8 **p, pointer_t address, pointer_t *slot, pointer_t struct_addr,
                     const unsigned32 *struct_offsets, rpc_ss_marsh_state_t *state) {
  ArrayDef a = v1_entry(p, state);
  if (a.code == NDR_T_VARYING_ARRAY) {
    v1_string(address, fixed_room(a, state), nullptr, state);
  } else if (state->mode == 1) {
    if (!slot) raise_coding();  // a member's storage is the structure's own
    v1_string(nullptr, 0, slot, state);
  } else {
    v1_string(address, caller_room(a, {address, struct_addr, struct_offsets}, state), nullptr, state);
  }
}

}  // namespace

// ---- Storage ----

size_t rpc__ndr_alloc_size(size_t fixed, unsigned32 dims, const unsigned32 *extents, const unsigned8 *element,
                           rpc_ss_marsh_state_t *state) {
  if (dims == 0) return fixed;
  size_t size;
  if (is_string_element(element)) {
    size = element_size(element, state);
    dims--;
  } else {
    size = rpc__ndr_type_size(element, state);
  }
  uint64_t total = size;
  for (unsigned32 i = 0; i < dims; i++) {
    total *= extents[i];
    if (total > rpc_g_ndr_wire_alloc_limit) raise_bound();
  }
  total += fixed;
  if (total > rpc_g_ndr_wire_alloc_limit) raise_bound();
  return static_cast<size_t>(total);
}

pointer_t rpc__ndr_alloc_bytes(size_t size, rpc_ss_marsh_state_t *state) {
  if (size > rpc_g_ndr_wire_alloc_limit) raise_bound();
  if (size == 0) size = 1;
  if (state->mode == 0 && state->p_allocate) {
    pointer_t p = state->p_allocate(size);
    if (!p) rpc__stub_raise(rpc_s_no_memory);
    return p;
  }
  return rpc__stub_mem_alloc(&state->mem.memory, static_cast<unsigned32>(size));
}

pointer_t rpc__ndr_grow_start(size_t size, const unsigned8 *element, rpc_ss_marsh_state_t *state) {
  rpc_ndr_growth_t *g = &state->growth;
  if (size <= NDR_GROW_FIRST || g->origin || (element && *element == NDR_T_REF_PTR)) {
    pointer_t p = rpc__ndr_alloc_bytes(size, state);
    if (element) {
      unsigned32 count = static_cast<unsigned32>(size / element_size(element, state));
      rpc__ndr_init_array_ptrs(1, &count, element, p, state);
    }
    return p;
  }
  if (size > rpc_g_ndr_wire_alloc_limit) raise_bound();
  g->base = static_cast<unsigned8 *>(rpc__stub_mem_alloc(&state->mem.memory, NDR_GROW_FIRST));
  g->origin = g->base;
  g->committed = NDR_GROW_FIRST;
  g->total = size;
  g->element = element;
  g->step = element ? element_size(element, state) : 1;
  g->ready = 0;
  g->busy = 0;
  g->scratch = 0;
  g->settled = 0;
  ready_to(g, g->committed, state);
  return g->origin;
}

pointer_t rpc__ndr_grow_end(pointer_t origin, rpc_ss_marsh_state_t *state) {
  rpc_ndr_growth_t *g = &state->growth;
  // Storage inside a piece being read may sit where the block began.
  if (!g->origin || origin != g->origin || g->busy) return origin;
  rpc_ndr_growth_t done = *g;
  memset(g, 0, sizeof *g);
  // The part no element arrived for (a varying array's tail) is defined
  // only now.
  if (client_block(&done, state) && !done.settled) {
    pointer_t p = state->p_allocate(done.total);
    if (!p) rpc__stub_raise(rpc_s_no_memory);
    memcpy(p, done.base, done.committed);
    rpc__stub_mem_free(&state->mem.memory, done.base);
    done.base = static_cast<unsigned8 *>(p);
  } else if (done.committed < done.total) {
    done.base = static_cast<unsigned8 *>(
        rpc__stub_mem_realloc(&state->mem.memory, done.base, static_cast<unsigned32>(done.total)));
  }
  ready_to(&done, done.total, state);
  return done.base;
}

pointer_t rpc__ndr_scratch_start(size_t size, rpc_ss_marsh_state_t *state) {
  if (size > rpc_g_ndr_wire_alloc_limit) raise_bound();
  // A temporary has a record of its own, so it grows inside an array that
  // is itself growing (code-set characters of the array's elements).
  rpc_ndr_growth_t *g = &state->scratch;
  size_t first = size == 0 ? 1 : size;
  bool grows = size > NDR_GROW_FIRST && !g->origin;
  if (grows) first = NDR_GROW_FIRST;
  pointer_t p = rpc__stub_mem_alloc(&state->mem.memory, static_cast<unsigned32>(first));
  memset(p, 0, first);
  if (!grows) return p;
  *g = rpc_ndr_growth_t{};
  g->base = g->origin = static_cast<unsigned8 *>(p);
  g->committed = first;
  g->total = size;
  g->step = 1;
  g->scratch = 1;
  return p;
}

pointer_t rpc__ndr_scratch_end(pointer_t origin, size_t needed, rpc_ss_marsh_state_t *state) {
  rpc_ndr_growth_t *g = &state->scratch;
  if (!g->origin || origin != g->origin) return origin;
  grow_to(g, needed < g->total ? needed : g->total, state);
  pointer_t p = g->base;
  memset(g, 0, sizeof *g);
  return p;
}

pointer_t rpc__ndr_alloc_storage(size_t fixed, unsigned32 dims, const unsigned32 *extents, const unsigned8 *element,
                                 pointer_t *slot, rpc_ss_marsh_state_t *state) {
  pointer_t p = rpc__ndr_alloc_bytes(rpc__ndr_alloc_size(fixed, dims, extents, element, state), state);
  *slot = p;
  return p;
}

void rpc__ndr_check_caller_extents(const unsigned8 *def, unsigned32 dims, const unsigned32 *extents,
                                   const void *address, pointer_t struct_addr, const unsigned32 *struct_offsets,
                                   rpc_ss_marsh_state_t *state) {
  bool fits = true;
  with_shape(conformant_def(def, dims), {address, struct_addr, struct_offsets}, false, state, [&](const Shape &held) {
    for (unsigned32 i = 0; i < dims; i++) fits = fits && extents[i] <= held.extents[i];
  });
  if (!fits) raise_bound();
}

size_t rpc__ndr_caller_storage_size(size_t fixed, const unsigned8 *def, unsigned32 dims, const unsigned8 *element,
                                    const void *address, pointer_t struct_addr, const unsigned32 *struct_offsets,
                                    rpc_ss_marsh_state_t *state) {
  size_t size = 0;
  with_shape(conformant_def(def, dims), {address, struct_addr, struct_offsets}, false, state,
             [&](const Shape &s) { size = rpc__ndr_alloc_size(fixed, dims, s.extents, element, state); });
  return size;
}

void rpc__ndr_alloc_out_array(const unsigned8 **cursor, pointer_t *slot, rpc_ss_marsh_state_t *state) {
  const unsigned8 *p = *cursor;
  Entry e;
  unsigned32 code = out_array_entry(&p, &e, state);
  if (code != NDR_T_CONF_ARRAY && code != NDR_T_OPEN_ARRAY) raise_coding();
  *cursor = p;
  ArrayDef a = array_def(code, e.second, state);
  with_shape(a, kNoAttrs, false, state, [&](const Shape &s) {
    pointer_t at = rpc__ndr_alloc_storage(0, a.dims, s.extents, a.element, slot, state);
    if (e.flags & NDR_F_HAS_POINTERS) rpc__ndr_init_array_ptrs(a.dims, s.extents, a.element, at, state);
  });
}

// ---- Sizing information ----

void rpc__ndr_unmarshall_conformance(unsigned32 dims, unsigned32 *extents, rpc_ss_marsh_state_t *state) {
  for (unsigned32 i = 0; i < dims; i++) extents[i] = recv_u32(state);
}

void rpc__ndr_unmarshall_variance(unsigned32 dims, const unsigned32 *extents, unsigned32 *ranges,
                                  rpc_ss_marsh_state_t *state) {
  for (unsigned32 i = 0; i < dims; i++) {
    unsigned32 first = recv_u32(state);
    unsigned32 count = recv_u32(state);
    if (static_cast<uint64_t>(first) + count > extents[i]) raise_bound();
    ranges[2 * i] = first;
    ranges[2 * i + 1] = first + count;
  }
}

// ---- Array bodies ----

void rpc__ndr_unmarshall_by_copying(size_t count, size_t element_size, pointer_t dest, rpc_ss_marsh_state_t *state) {
  rpc__ndr_recv_bytes(dest, count * element_size, state);
}

namespace {

/* How a planned value is stored: copied, byte-swapped, or converted. */
enum StoreKind : unsigned8 { kCopy, kSwap, kConvert };

StoreKind store_kind(unsigned32 code, rpc_ss_marsh_state_t *state) {
  const rpc_ndr_format_t &f = state->sender_drep;
  bool same_order = f.int_rep == NDR_C_INT_LITTLE_ENDIAN;
  switch (code) {
    case NDR_T_ENUM:
      return kConvert;
    case NDR_T_CHAR:
      return f.char_rep == NDR_C_CHAR_ASCII ? kCopy : kConvert;
    case NDR_T_FLOAT: case NDR_T_DOUBLE:
      return same_order && f.float_rep == NDR_C_FLOAT_IEEE ? kCopy : kConvert;
    default:
      return same_order ? kCopy : kSwap;
  }
}

void store_value(StoreKind kind, const Store &s, const unsigned8 *src, unsigned8 *to, rpc_ss_marsh_state_t *state) {
  if (kind == kConvert) {
    rpc__ndr_convert_value(s.code, src, to, state);
    return;
  }
  switch (s.size) {  // fixed sizes: each copy is one move
    case 1: *to = *src; break;
    case 2: { unsigned16 v; memcpy(&v, src, 2); if (kind == kSwap) v = __builtin_bswap16(v); memcpy(to, &v, 2); break; }
    case 4: { unsigned32 v; memcpy(&v, src, 4); if (kind == kSwap) v = __builtin_bswap32(v); memcpy(to, &v, 4); break; }
    default: { uint64_t v; memcpy(&v, src, 8); if (kind == kSwap) v = __builtin_bswap64(v); memcpy(to, &v, 8); break; }
  }
}

/* Structures of scalars by their list of stores: while the current element
 * holds a whole structure, its values are stored straight from it without
 * a buffer test per member. */
void read_planned(const Plan &plan, size_t count, size_t element_size, unsigned8 *at, rpc_ss_marsh_state_t *state) {
  StoreKind kinds[kPlanMax];
  for (unsigned32 k = 0; k < plan.count; k++) kinds[k] = store_kind(plan.stores[k].code, state);
  for (size_t i = 0; i < count; i++, at += element_size) {
    if (state->space_left >= plan.worst) {
      const unsigned8 *mp = state->mp;
      size_t pos = state->recv_pos;
      for (unsigned32 k = 0; k < plan.count; k++) {
        const Store &s = plan.stores[k];
        size_t pad = (0 - pos) & ((s.align ? s.align : s.size) - 1u);
        mp += pad;
        pos += pad;
        if (!s.size) continue;
        store_value(kinds[k], s, mp, at + s.offset, state);
        mp += s.size;
        pos += s.size;
      }
      size_t used = pos - state->recv_pos;
      state->mp += used;
      state->space_left -= used;
      state->recv_pos = pos;
      continue;
    }
    for (unsigned32 k = 0; k < plan.count; k++) {
      const Store &s = plan.stores[k];
      if (s.align)
        rpc__ndr_recv_align(s.align, state);
      else
        rpc__ndr_unmarshall_scalar(s.code, at + s.offset, state);
    }
  }
}

}  // namespace

void rpc__ndr_unmarshall_elements(size_t count, const unsigned8 *element, pointer_t dest, size_t element_size,
                                  rpc_ss_marsh_state_t *state) {
  unsigned8 *at = static_cast<unsigned8 *>(dest);
  unsigned32 type = *element;
  if (is_scalar(type)) {
    rpc__ndr_unmarshall_scalars(static_cast<unsigned8>(type), count, element_size, at, state);
    return;
  }
  if (type == NDR_T_FIXED_STRUCT && count > 1) {
    const unsigned8 *q = element + 1;
    Plan plan;
    if (make_plan(entry_with_one(&q, state).first, &plan, state)) {
      read_planned(plan, count, element_size, at, state);
      return;
    }
  }
  pointer_t transmitted = nullptr;
  if (type == NDR_T_XMIT_AS || type == NDR_T_REPRESENT_AS) {
    // One temporary of the transmitted type serves every element; one of
    // no fixed size is taken per element.
    const unsigned8 *q = element + 1;
    const unsigned8 *d = tv_at(state, entry_with_one(&q, state).first);
    rpc__ndr_tv_word(&d, state);
    rpc__ndr_tv_word(&d, state);
    if (*d == NDR_T_STRING || *d == NDR_T_V1_ARRAY) d++;
    if (size_t size = rpc__ndr_type_size(d, state)) transmitted = rpc__stub_mem_alloc(&state->mem.memory, size);
  }
  for (size_t i = 0; i < count; i++, at += element_size) {
    const unsigned8 *p = element + 1;
    switch (type) {
      case NDR_T_FIXED_STRUCT:
        rpc__ndr_unmarshall_struct(type, entry_with_one(&p, state).first, at, nullptr, nullptr, state);
        break;
      case NDR_T_XMIT_AS: case NDR_T_REPRESENT_AS:
        rpc__ndr_unmarshall_xmit_as(entry_with_one(&p, state).first, at, transmitted, state);
        break;
      case NDR_T_FIXED_ARRAY:
        rpc__ndr_unmarshall_fixed_array(entry_with_two(&p, state).second, at, state);
        break;
      case NDR_T_ENC_UNION:
        rpc__ndr_unmarshall_enc_union(at, entry_with_one(&p, state).first, 0, state);
        break;
      case NDR_T_FULL_PTR: {
        pointer_t v = reinterpret_cast<pointer_t>(static_cast<uintptr_t>(read_node_id(state)));
        memcpy(at, &v, sizeof v);
        break;
      }
      case NDR_T_UNIQUE_PTR: {
        pointer_t v;
        memcpy(&v, at, sizeof v);
        if (recv_u32(state) == 0)
          v = nullptr;
        else if (!v)
          v = NDR_ALLOC_MARKER;
        memcpy(at, &v, sizeof v);
        break;
      }
      case NDR_T_REF_PTR:
        break;
      case NDR_T_STRING:
        read_string_element(element, at, state);
        break;
      case NDR_T_V1_STRING: {
        const unsigned8 *q = element + 1;
        v1_string_entry(&q, at, nullptr, nullptr, nullptr, state);
        break;
      }
      default:
        raise_coding();
    }
  }
  if (transmitted) rpc__stub_mem_free(&state->mem.memory, transmitted);
}

void rpc__ndr_unmarshall_array_body(unsigned32 dims, const unsigned32 *extents, const unsigned8 *element,
                                    pointer_t address, rpc_ss_marsh_state_t *state) {
  if (is_string_element(element)) dims--;
  uint64_t count = product(dims, extents);
  read_run(count, element, element_size(element, state), static_cast<unsigned8 *>(address), state);
}

void rpc__ndr_unmarshall_varying_body(unsigned32 dims, const unsigned32 *extents, const unsigned8 *element,
                                      pointer_t address, const unsigned32 *ranges, unsigned32 flags,
                                      rpc_ss_marsh_state_t *state) {
  unsigned32 d = variance_dims(dims, element);
  unsigned8 *base = static_cast<unsigned8 *>(address);
  size_t size = element_size(element, state);
  bool empty = d == 0;
  for (unsigned32 i = 0; i < d; i++) empty = empty || ranges[2 * i] == ranges[2 * i + 1];
  if (empty) {
    // A string sent with no characters reads as the empty string.
    if ((flags & NDR_A_STRING_TERM) && d == 1 && ranges[0] < extents[0])
      memset(grown(base + ranges[0] * size, size, state), 0, size);
    return;
  }
  bool contiguous = true;
  for (unsigned32 i = 1; i < d; i++) contiguous = contiguous && ranges[2 * i] == 0 && ranges[2 * i + 1] == extents[i];
  if (contiguous) {
    uint64_t row = product(d - 1, extents + 1);
    uint64_t rows = ranges[1] - ranges[0];
    read_run(rows * row, element, size, base + ranges[0] * row * size, state);
  } else {
    for_each_row(d, extents, ranges, size, state, [&](uint64_t offset, unsigned32 n) {
      read_run(n, element, size, base + offset, state);
    });
  }
  if ((flags & NDR_A_STRING_TERM) && d == 1 && !all_zero(grown(base + (ranges[1] - 1) * size, size, state), size))
    raise_bound();
}

void rpc__ndr_unmarshall_fixed_array(unsigned32 definition, pointer_t address, rpc_ss_marsh_state_t *state) {
  ArrayDef a = array_def(NDR_T_FIXED_ARRAY, definition, state);
  with_shape(a, kNoAttrs, false, state,
             [&](const Shape &s) { rpc__ndr_unmarshall_array_body(a.dims, s.extents, a.element, address, state); });
}

void rpc__ndr_unmarshall_varying_array(unsigned32 definition, unsigned32 has_pointers, pointer_t address,
                                       pointer_t, const unsigned32 *, unsigned32 flags,
                                       rpc_ss_marsh_state_t *state) {
  ArrayDef a = array_def(NDR_T_VARYING_ARRAY, definition, state);
  with_shape(a, kNoAttrs, false, state, [&](const Shape &s) {
    if (has_pointers && state->mode == 1) rpc__ndr_init_array_ptrs(a.dims, s.extents, a.element, address, state);
    rpc__ndr_unmarshall_variance(variance_dims(a.dims, a.element), s.extents, s.ranges, state);
    rpc__ndr_unmarshall_varying_body(a.dims, s.extents, a.element, address, s.ranges, flags, state);
    if (has_pointers) rpc__ndr_unmarshall_range_pointees(a.dims, s.extents, a.element, address, s.ranges, state);
  });
}

// ---- Version-1.5 counted forms ----

void rpc__ndr_unmarshall_v1_string(pointer_t dest, size_t room, rpc_ss_marsh_state_t *state) {
  v1_string(dest, room, nullptr, state);
}

void rpc__ndr_unmarshall_v1_array(pointer_t dest, const unsigned8 *element, size_t room,
                                  rpc_ss_marsh_state_t *state) {
  unsigned32 count = get_u16(state);
  if (count > room) raise_bound();
  if (count == 0) {
    // A sender of the older versions still aligned before an empty array.
    if (unsigned32 alignment = empty_array_alignment(element, state)) rpc__ndr_recv_align(alignment, state);
    return;
  }
  read_run(count, element, element_size(element, state), static_cast<unsigned8 *>(dest), state);
}

// ---- Structures ----

void rpc__ndr_unmarshall_struct(unsigned32 type, unsigned32 definition, pointer_t address, const unsigned32 *extents,
                                rpc_ndr_cs_shadow_t *shadow, rpc_ss_marsh_state_t *state) {
  unsigned8 *base = static_cast<unsigned8 *>(address);
  StructHead h = struct_head(definition, type != NDR_T_FIXED_STRUCT, state);
  const unsigned32 *offsets = h.offsets;
  if (h.group && !shadow) shadow = rpc__ndr_cs_shadow_new(h.records, state);
  bool string = false, v1 = false;
  MemberCursor c(h);
  for (unsigned32 code = c.code(); code != NDR_T_EOL; code = c.code()) {
    if (is_scalar(code)) {
      rpc__ndr_unmarshall_scalar(static_cast<unsigned8>(code), base + offsets[c.scalar()], state);
      continue;
    }
    // Each case reads its member's operands: with the code known there,
    // the reading folds into this one dispatch.
    Member m;
    auto at = [&] { return base + offsets[m.slot]; };  // for members that take a slot
    switch (code) {
      case NDR_T_STRING:
        string = true;
        break;
      case NDR_T_V1_ARRAY:
        v1 = true;
        break;
      case NDR_T_FIXED_ARRAY:
        m = c.operands(code, state);
        rpc__ndr_unmarshall_fixed_array(m.e.second, at(), state);
        break;
      case NDR_T_VARYING_ARRAY:
        m = c.operands(code, state);
        if (v1) {
          ArrayDef a = array_def(code, m.e.second, state);
          rpc__ndr_unmarshall_v1_array(at(), a.element, fixed_room(a, state), state);
        } else {
          rpc__ndr_unmarshall_varying_array(m.e.second, 0, at(), base, offsets, string ? NDR_A_STRING_TERM : 0, state);
        }
        string = v1 = false;
        break;
      case NDR_T_CONF_ARRAY: case NDR_T_OPEN_ARRAY: {
        m = c.operands(code, state);
        // The trailing array, of the conformance read before the structure.
        if (!extents) raise_coding();
        ArrayDef a = array_def(code, m.e.second, state);
        unsigned32 dims = a.dims;
        const unsigned8 *element = a.element;
        if (type == NDR_T_V1_CONF_STRUCT && dims != 1) raise_coding();
        if (code == NDR_T_CONF_ARRAY) {
          rpc__ndr_unmarshall_array_body(dims, extents, element, at(), state);
        } else if (v1) {
          rpc__ndr_unmarshall_v1_array(at(), element, extents[0], state);
        } else {
          unsigned32 local[2 * kLocalDims];
          unsigned32 *ranges = work_vector<unsigned32>(dims, 2, local, state);
          rpc__ndr_unmarshall_variance(variance_dims(dims, element), extents, ranges, state);
          rpc__ndr_unmarshall_varying_body(dims, extents, element, at(), ranges, string ? NDR_A_STRING_TERM : 0, state);
          drop_work_vector(ranges, local, state);
        }
        string = v1 = false;
        break;
      }
      case NDR_T_ENC_UNION:
        m = c.operands(code, state);
        rpc__ndr_unmarshall_enc_union(at(), m.e.first, 0, state);
        break;
      case NDR_T_NE_UNION:
        m = c.operands(code, state);
        rpc__ndr_unmarshall_ne_union(at(), m.e.second, state);
        break;
      case NDR_T_FULL_PTR: case NDR_T_UNIQUE_PTR: {
        m = c.operands(code, state);
        const unsigned8 element[1] = {static_cast<unsigned8>(code)};
        rpc__ndr_unmarshall_elements(1, element, at(), sizeof(pointer_t), state);
        break;
      }
      case NDR_T_REF_PTR: case NDR_T_IGNORE:
        c.operands(code, state);
        recv_u32(state);  // the member's four bytes carry nothing
        break;
      case NDR_T_ALIGN_2:
        rpc__ndr_recv_align(2, state);
        break;
      case NDR_T_ALIGN_4:
        rpc__ndr_recv_align(4, state);
        break;
      case NDR_T_ALIGN_8:
        rpc__ndr_recv_align(8, state);
        break;
      case NDR_T_V1_STRING: {
        m = c.operands(code, state);
        const unsigned8 *ops = m.ops;
        v1_string_entry(&ops, at(), nullptr, base, offsets, state);
        break;
      }
      case NDR_T_XMIT_AS: case NDR_T_REPRESENT_AS:
        m = c.operands(code, state);
        rpc__ndr_unmarshall_xmit_as(m.e.first, at(), nullptr, state);
        break;
      case NDR_T_CS_TYPE:
        m = c.operands(code, state);
        rpc__ndr_unmarshall_cs_char(at(), m.e.first, state);
        break;
      case NDR_T_CS_ARRAY: {
        m = c.operands(code, state);
        const unsigned8 *ops = m.ops;
        rpc__ndr_unmarshall_cs_array(at(), shadow, extents ? extents[0] : 0, m.slot - 1, &ops, state);
        break;
      }
      case NDR_T_CS_ATTRIBUTE: {
        m = c.operands(code, state);
        // The sender's size or length: the write-back stores the local one.
        if (!is_scalar(m.inner)) raise_coding();
        alignas(8) unsigned8 scratch[8];
        rpc__ndr_unmarshall_scalar(static_cast<unsigned8>(m.inner), scratch, state);
        break;
      }
      case NDR_T_CS_CLOSE_GROUP:
        if (!h.group) raise_coding();
        rpc__ndr_cs_struct_sizes_store(address, h.index, h.group, shadow, state);
        shadow = nullptr;
        break;
      default:
        raise_coding();
    }
  }
}

// ---- Deleted nodes ----

void rpc__ndr_unmarshall_deleted_nodes(rpc_ss_marsh_state_t *state) {
  unsigned32 total = recv_u32(state);
  if (total == 0) return;
  if (static_cast<uint64_t>(total) * 4 > rpc_g_ndr_wire_alloc_limit) raise_bound();
  // The whole list is read before any node is freed; its buffer doubles as
  // the numbers arrive, so it never holds more than has been sent.
  unsigned32 room = total < 1024 ? total : 1024;
  unsigned32 *numbers = static_cast<unsigned32 *>(rpc__stub_mem_alloc(&state->mem.memory, room * 4));
  for (unsigned32 have = 0; have < total;) {
    if (have == room) {
      room = total - room < room ? total : 2 * room;
      numbers = static_cast<unsigned32 *>(rpc__stub_mem_realloc(&state->mem.memory, numbers, room * 4));
    }
    rpc__ndr_unmarshall_scalars(NDR_T_ULONG, room - have, 4, numbers + have, state);
    have = room;
  }
  rpc_node_table_t table = state->mem.node_table;
  for (unsigned32 i = 0; table && i < total; i++) {
    unsigned32 n = numbers[i];
    pointer_t address = rpc__node_table_lookup_by_number(table, n);
    if (!address) continue;  // unknown, or freed already
    // Forget the node before freeing it, so a repeated number finds nothing.
    rpc__node_table_set_address(table, n, nullptr);
    rpc_node_hash_entry_t *e = rpc__node_table_hash_find(table, address);
    if (e->address == address) e->address = nullptr;
    if (state->p_free) state->p_free(address);
  }
  rpc__stub_mem_free(&state->mem.memory, numbers);
}

// ---- The interpreter ----

namespace {

/* A conformant structure parameter (codes 16, 48). */
void unmarshall_conf_struct(unsigned32 code, Entry e, pointer_t *slot, rpc_ss_marsh_state_t *state) {
  StructHead h = struct_head(e.first, true, state);
  rpc_ndr_cs_shadow_t *shadow = h.group ? rpc__ndr_cs_shadow_new(h.records, state) : nullptr;
  Trailing t = trailing_array(h, state);
  if (!t.code) raise_coding();
  const unsigned8 *def = t.array.bounds;
  unsigned32 dims = t.array.dims;
  const unsigned8 *element = t.array.element;
  unsigned32 local[kLocalDims];
  unsigned32 *extents = work_vector<unsigned32>(dims, 1, local, state);
  if (code == NDR_T_V1_CONF_STRUCT) {
    if (dims != 1) raise_coding();
    extents[0] = get_u16(state);
  } else {
    rpc__ndr_unmarshall_conformance(dims, extents, state);
  }
  pointer_t address = *slot;
  if (shadow && *element == NDR_T_CS_TYPE) {
    // Converted characters: the local count sizes the storage.
    unsigned32 local_count = rpc__ndr_unmarshall_cs_struct_size(e.first, extents[0], e.flags & NDR_F_HAS_POINTERS,
                                                                state->mode == 1, shadow, slot, state);
    address = *slot;
    if (state->mode == 0) {
      const unsigned32 *offsets = h.offsets;
      unsigned8 *base = static_cast<unsigned8 *>(address);
      rpc__ndr_check_caller_extents(def, 1, &local_count, base + offsets[t.slot], base, offsets, state);
    }
  } else if (state->mode == 1) {
    address = rpc__ndr_alloc_storage(h.offsets[0], dims, extents, element, slot, state);
    if (e.flags & NDR_F_HAS_POINTERS) rpc__ndr_init_struct_ptrs(NDR_T_CONF_STRUCT, e.first, address, extents, state);
  } else {
    const unsigned32 *offsets = h.offsets;
    unsigned8 *base = static_cast<unsigned8 *>(address);
    rpc__ndr_check_caller_extents(def, dims, extents, base + offsets[t.slot], base, offsets, state);
  }
  rpc__ndr_unmarshall_struct(code, e.first, address, extents, shadow, state);
  if (e.flags & NDR_F_HAS_POINTERS) rpc__ndr_unmarshall_struct_pointees(NDR_T_CONF_STRUCT, e.first, address, extents, state);
  drop_work_vector(extents, local, state);
}

/* A conformant or conformant varying array parameter (codes 22, 23). */
void unmarshall_conf_array(unsigned32 code, Entry e, bool string, pointer_t *slot, rpc_ss_marsh_state_t *state) {
  ArrayDef a = array_def(code, e.second, state);
  const unsigned8 *def = a.bounds;
  unsigned32 dims = a.dims;
  const unsigned8 *element = a.element;
  bool pointers = (e.flags & NDR_F_HAS_POINTERS) != 0;
  unsigned32 local[kShapeWords * kLocalDims];
  Shape s = shape_room(dims, local, state);
  unsigned32 *extents = s.extents, *ranges = s.ranges;
  rpc__ndr_unmarshall_conformance(dims, extents, state);
  pointer_t address = *slot;
  if (state->mode == 1) {
    address = rpc__ndr_grow_start(rpc__ndr_alloc_size(0, dims, extents, element, state), pointers ? element : nullptr,
                                  state);
  } else {
    rpc__ndr_check_caller_extents(def, dims, extents, address, nullptr, nullptr, state);
  }
  if (code == NDR_T_CONF_ARRAY) {
    rpc__ndr_unmarshall_array_body(dims, extents, element, address, state);
  } else {
    rpc__ndr_unmarshall_variance(variance_dims(dims, element), extents, ranges, state);
    rpc__ndr_unmarshall_varying_body(dims, extents, element, address, ranges, string ? NDR_A_STRING_TERM : 0, state);
  }
  if (state->mode == 1) *slot = address = rpc__ndr_grow_end(address, state);
  if (pointers && code == NDR_T_CONF_ARRAY) rpc__ndr_unmarshall_conf_array_pointees(dims, extents, element, address, state);
  if (pointers && code != NDR_T_CONF_ARRAY)
    rpc__ndr_unmarshall_range_pointees(dims, extents, element, address, ranges, state);
  shape_drop(s, local, state);
}

/* A version-1.5 array parameter (code 46 and the array entry after it). */
void unmarshall_v1_array_param(const unsigned8 **p, pointer_t *slot, rpc_ss_marsh_state_t *state) {
  ArrayDef a = v1_entry(p, state);
  uint64_t room;
  pointer_t address = *slot;
  if (a.code == NDR_T_VARYING_ARRAY) {
    room = fixed_room(a, state);
  } else {
    unsigned32 extent = get_u16(state);
    if (state->mode == 1) {
      address = rpc__ndr_alloc_storage(0, 1, &extent, a.element, slot, state);
    } else if (extent > caller_room(a, {address, nullptr, nullptr}, state)) {
      raise_bound();
    }
    room = extent;
  }
  rpc__ndr_unmarshall_v1_array(address, a.element, room, state);
}

/* The conformance of a conformant structure that travels as another type:
 * one u16 for the version-1.5 form, a u32 per dimension otherwise; the
 * size of the storage it needs (for a trailing code-set array, by its
 * local count; *shadow is then the structure's shadow). */
size_t conf_struct_conformance(unsigned32 code, unsigned32 definition, unsigned32 *local, unsigned32 **extents,
                               rpc_ndr_cs_shadow_t **shadow, rpc_ss_marsh_state_t *state) {
  StructHead h = struct_head(definition, true, state);
  if (h.group) *shadow = rpc__ndr_cs_shadow_new(h.records, state);
  Trailing t = trailing_array(h, state);
  if (!t.code) raise_coding();
  unsigned32 dims = t.array.dims;
  const unsigned8 *element = t.array.element;
  *extents = work_vector<unsigned32>(dims, 1, local, state);
  if (code == NDR_T_V1_CONF_STRUCT) {
    if (dims != 1) raise_coding();
    (*extents)[0] = get_u16(state);
  } else {
    rpc__ndr_unmarshall_conformance(dims, *extents, state);
  }
  if (*shadow && *element == NDR_T_CS_TYPE) {
    unsigned32 local_count = rpc__ndr_unmarshall_cs_struct_size(definition, (*extents)[0], 0, 0, *shadow, nullptr, state);
    return rpc__ndr_alloc_size(h.offsets[0], 1, &local_count, element, state);
  }
  return rpc__ndr_alloc_size(h.offsets[0], dims, *extents, element, state);
}

}  // namespace

void rpc__ndr_unmarshall_xmit_as(unsigned32 definition, pointer_t presented, pointer_t buffer,
                                 rpc_ss_marsh_state_t *state) {
  const unsigned8 *p = tv_at(state, definition);
  rpc__ndr_tv_word(&p, state);
  unsigned32 group = rpc__ndr_tv_word(&p, state);
  bool string = false, v1 = false;
  if (*p == NDR_T_STRING) {
    string = true;
    p++;
  } else if (*p == NDR_T_V1_ARRAY) {
    v1 = true;
    p++;
  }
  const unsigned8 *entry = p;
  unsigned32 code = *p++;
  unsigned32 local[kLocalDims];
  unsigned32 *extents = local;
  unsigned32 dims = 0;
  const unsigned8 *element = nullptr;
  size_t size = 0;
  rpc_ndr_cs_shadow_t *shadow = nullptr;
  // The conformance comes first on the wire and sizes the temporary.
  if (code == NDR_T_CONF_STRUCT || code == NDR_T_V1_CONF_STRUCT) {
    size = conf_struct_conformance(code, entry_with_one(&p, state).first, local, &extents, &shadow, state);
  } else if (code == NDR_T_OPEN_ARRAY) {
    ArrayDef a = array_def(code, entry_with_two(&p, state).second, state);
    dims = a.dims;
    element = a.element;
    extents = work_vector<unsigned32>(dims, 1, local, state);
    rpc__ndr_unmarshall_conformance(dims, extents, state);
    size = rpc__ndr_alloc_size(0, dims, extents, element, state);
  } else if (!buffer) {
    size = rpc__ndr_type_size(entry, state);
  }
  pointer_t temp = buffer;
  if (!temp || code == NDR_T_CONF_STRUCT || code == NDR_T_V1_CONF_STRUCT || code == NDR_T_OPEN_ARRAY) {
    // Zeros, not written: the conformance may announce far more than the
    // slice that is sent.
    temp = rpc__stub_mem_alloc_zeroed(&state->mem.memory, static_cast<unsigned32>(size ? size : 1));
  }
  p = entry + 1;
  if (is_scalar(code)) {
    rpc__ndr_unmarshall_scalar(static_cast<unsigned8>(code), temp, state);
  } else {
    switch (code) {
      case NDR_T_FIXED_STRUCT:
        rpc__ndr_unmarshall_struct(code, entry_with_one(&p, state).first, temp, nullptr, nullptr, state);
        break;
      case NDR_T_CONF_STRUCT: case NDR_T_V1_CONF_STRUCT:
        rpc__ndr_unmarshall_struct(code, entry_with_one(&p, state).first, temp, extents, shadow, state);
        break;
      case NDR_T_FIXED_ARRAY:
        rpc__ndr_unmarshall_fixed_array(entry_with_two(&p, state).second, temp, state);
        break;
      case NDR_T_VARYING_ARRAY: {
        unsigned32 def_offset = entry_with_two(&p, state).second;
        if (v1) {
          ArrayDef a = array_def(code, def_offset, state);
          rpc__ndr_unmarshall_v1_array(temp, a.element, fixed_room(a, state), state);
        } else {
          rpc__ndr_unmarshall_varying_array(def_offset, 0, temp, nullptr, nullptr, string ? NDR_A_STRING_TERM : 0,
                                            state);
        }
        break;
      }
      case NDR_T_OPEN_ARRAY:
        if (v1) {
          if (dims != 1) raise_coding();
          rpc__ndr_unmarshall_v1_array(temp, element, extents[0], state);
        } else {
          unsigned32 local_ranges[2 * kLocalDims];
          unsigned32 *ranges = work_vector<unsigned32>(dims, 2, local_ranges, state);
          rpc__ndr_unmarshall_variance(variance_dims(dims, element), extents, ranges, state);
          rpc__ndr_unmarshall_varying_body(dims, extents, element, temp, ranges, string ? NDR_A_STRING_TERM : 0,
                                           state);
          drop_work_vector(ranges, local_ranges, state);
        }
        break;
      case NDR_T_ENC_UNION:
        rpc__ndr_unmarshall_enc_union(temp, entry_with_one(&p, state).first, 0, state);
        break;
      case NDR_T_XMIT_AS: case NDR_T_REPRESENT_AS:
        rpc__ndr_unmarshall_xmit_as(entry_with_one(&p, state).first, temp, nullptr, state);
        break;
      case NDR_T_V1_STRING: {
        // Only a string of fixed room has a size to read it into.
        ArrayDef a = v1_entry(&p, state);
        if (a.code != NDR_T_VARYING_ARRAY) raise_coding();
        rpc__ndr_unmarshall_v1_string(temp, fixed_room(a, state), state);
        break;
      }
      default:
        raise_coding();
    }
  }
  if (extents != local) drop_work_vector(extents, local, state);
  typedef void (*from_transmitted_fn)(pointer_t transmitted, pointer_t presented);
  reinterpret_cast<from_transmitted_fn>(state->routine_vector[group + 1])(temp, presented);
  if (temp != buffer) rpc__stub_mem_free(&state->mem.memory, temp);
}

void rpc__ndr_unmarshall_context(unsigned32 type, pointer_t address, rpc_ss_marsh_state_t *state) {
  ndr_context_handle wire;
  uuid_t &u = wire.context_handle_uuid;
  rpc__ndr_unmarshall_scalar(NDR_T_ULONG, &wire.context_handle_attributes, state);
  rpc__ndr_unmarshall_scalar(NDR_T_ULONG, &u.time_low, state);
  rpc__ndr_unmarshall_scalar(NDR_T_USHORT, &u.time_mid, state);
  rpc__ndr_unmarshall_scalar(NDR_T_USHORT, &u.time_hi_and_version, state);
  rpc__ndr_unmarshall_scalar(NDR_T_BYTE, &u.clock_seq_hi_and_reserved, state);
  rpc__ndr_unmarshall_scalar(NDR_T_BYTE, &u.clock_seq_low, state);
  for (unsigned8 &b : u.node) rpc__ndr_unmarshall_scalar(NDR_T_BYTE, &b, state);
  if (state->mode == 0) {
    rpc__ctx_caller_from_wire(&wire, static_cast<rpc_stub_context_handle_t *>(address), state->binding,
                              type == NDR_T_CONTEXT_INOUT, &state->status);
    return;
  }
  // The callee's record: the user context word, then the wire form as
  // received.
  memcpy(static_cast<unsigned8 *>(address) + sizeof(pointer_t), &wire, sizeof wire);
  pointer_t user = nullptr;
  rpc__ctx_lookup(&wire, &user, &state->status);
  memcpy(address, &user, sizeof user);
}

void rpc__ndr_unmarshall_interp(unsigned32 count, unsigned32 list_offset, pointer_t *params,
                                rpc_ss_marsh_state_t *state) {
  if (!state->encoding_handle) rpc__ndr_recv_start(state);
  memset(&state->growth, 0, sizeof state->growth);
  memset(&state->scratch, 0, sizeof state->scratch);
  const unsigned8 *p = tv_at(state, list_offset);
  rpc_ndr_cs_shadow_t *shadow = nullptr;
  for (unsigned32 n = 0; n < count; n++) {
    unsigned32 index = rpc__ndr_tv_word(&p, state);
    pointer_t *slot = &params[index];
    bool string = false;
    for (bool more = true; more;) {
      unsigned32 code = *p++;
      pointer_t address = *slot;
      if (is_scalar(code)) {
        rpc__ndr_unmarshall_scalar(static_cast<unsigned8>(code), address, state);
        continue;
      }
      switch (code) {
        case NDR_T_EOL:
          more = false;
          break;
        case NDR_T_FIXED_STRUCT: {
          Entry e = entry_with_one(&p, state);
          bool pointers = (e.flags & NDR_F_HAS_POINTERS) != 0;
          if (pointers && state->mode == 1) rpc__ndr_init_struct_ptrs(code, e.first, address, nullptr, state);
          rpc__ndr_unmarshall_struct(code, e.first, address, nullptr, nullptr, state);
          if (pointers) rpc__ndr_unmarshall_struct_pointees(code, e.first, address, nullptr, state);
          break;
        }
        case NDR_T_CONF_STRUCT: case NDR_T_V1_CONF_STRUCT:
          unmarshall_conf_struct(code, entry_with_one(&p, state), slot, state);
          break;
        case NDR_T_FIXED_ARRAY: {
          Entry e = entry_with_two(&p, state);
          if (e.flags & NDR_F_HAS_POINTERS) {
            if (state->mode == 1) rpc__ndr_init_new_storage(code, tv_at(state, e.second), address, nullptr, state);
            rpc__ndr_unmarshall_fixed_array(e.second, address, state);
            rpc__ndr_unmarshall_fixed_array_pointees(e.second, address, state);
          } else {
            rpc__ndr_unmarshall_fixed_array(e.second, address, state);
          }
          break;
        }
        case NDR_T_VARYING_ARRAY: {
          Entry e = entry_with_two(&p, state);
          rpc__ndr_unmarshall_varying_array(e.second, e.flags & NDR_F_HAS_POINTERS, address, nullptr, nullptr,
                                            string ? NDR_A_STRING_TERM : 0, state);
          string = false;
          break;
        }
        case NDR_T_CONF_ARRAY: case NDR_T_OPEN_ARRAY:
          unmarshall_conf_array(code, entry_with_two(&p, state), string, slot, state);
          string = false;
          break;
        case NDR_T_ENC_UNION: {
          Entry e = entry_with_one(&p, state);
          rpc__ndr_unmarshall_enc_union(address, e.first, 0, state);
          if (e.flags & NDR_F_HAS_POINTERS) rpc__ndr_unmarshall_enc_union(address, e.first, 1, state);
          break;
        }
        case NDR_T_NE_UNION: {
          Entry e = entry_with_two(&p, state);
          unsigned32 value = rpc__ndr_unmarshall_ne_union(address, e.second, state);
          if (e.flags & NDR_F_HAS_POINTERS)
            rpc__ndr_unmarshall_ne_union_pointees(address, value, e.first, e.second, nullptr, nullptr, state);
          break;
        }
        case NDR_T_FULL_PTR: case NDR_T_UNIQUE_PTR: case NDR_T_REF_PTR: {
          const unsigned8 *referent = tv_at(state, entry_with_one(&p, state).first);
          unmarshall_pointer(code, referent, static_cast<pointer_t *>(address), true, state);
          break;
        }
        case NDR_T_NOP:
          break;
        case NDR_T_STRING:
          string = true;
          break;
        case NDR_T_OUT_CONF_ARRAY:
          if (state->mode == 1) {
            rpc__ndr_alloc_out_array(&p, slot, state);
          } else {
            Entry e;
            out_array_entry(&p, &e, state);
          }
          break;
        case NDR_T_OUT_REF:
          if (state->mode == 1)
            rpc__ndr_init_out_param(&p, address, state);
          else
            skip_description(&p, state);
          break;
        case NDR_T_PIPE:
          // The server's pipe routines read on from here; the rest of the
          // list is theirs.
          if (state->mode == 1) return;
          rpc__ndr_unmarshall_out_pipe(entry_with_one(&p, state).first, address, state);
          break;
        case NDR_T_V1_ARRAY:
          unmarshall_v1_array_param(&p, slot, state);
          string = false;
          break;
        case NDR_T_V1_STRING:
          v1_string_entry(&p, address, state->mode == 1 ? slot : nullptr, nullptr, nullptr, state);
          break;
        case NDR_T_CALL_ROUTINE:
          rpc__ndr_tv_word(&p, state);
          break;
        case NDR_T_DELETED_NODES:
          rpc__ndr_unmarshall_deleted_nodes(state);
          break;
        case NDR_T_XMIT_AS: case NDR_T_REPRESENT_AS:
          rpc__ndr_unmarshall_xmit_as(entry_with_one(&p, state).first, address, nullptr, state);
          break;
        case NDR_T_CONTEXT_IN: case NDR_T_CONTEXT_INOUT: case NDR_T_CONTEXT_OUT:
          rpc__ndr_unmarshall_context(code, address, state);
          break;
        case NDR_T_CS_TYPE:
          rpc__ndr_unmarshall_cs_char(address, entry_with_one(&p, state).first, state);
          break;
        case NDR_T_CS_OPEN_GROUP:
          shadow = rpc__ndr_cs_shadow_new(rpc__ndr_tv_word(&p, state), state);
          break;
        case NDR_T_CS_ARRAY:
          if (*p != NDR_T_OUT_CONF_ARRAY) {
            rpc__ndr_unmarshall_cs_param_array(&p, shadow, index, state);
          } else if (state->mode == 1) {
            rpc__ndr_cs_alloc_out_array(shadow, &p, slot, state);
          } else {
            p += 2;
            entry_with_two(&p, state);
          }
          break;
        case NDR_T_CS_ATTRIBUTE:
          if (state->mode == 0) {
            // The caller's own size stays until the write-back: it says how
            // much of the caller's storage may be filled.
            unsigned32 scalar = *p++;
            if (!is_scalar(scalar)) raise_coding();
            alignas(8) unsigned8 scratch[8];
            rpc__ndr_unmarshall_scalar(static_cast<unsigned8>(scalar), scratch, state);
          }
          break;
        case NDR_T_CS_CLOSE_GROUP:
          rpc__ndr_cs_param_sizes_store(list_offset, shadow, state);
          shadow = nullptr;
          break;
        default:
          raise_coding();
      }
    }
  }
  rpc__ndr_recv_end(state);
}
