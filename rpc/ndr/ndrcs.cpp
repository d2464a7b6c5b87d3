/* Code-set characters both ways: the sending side's look-ahead shadows,
 * array conversion and data passes, single characters and fixed arrays;
 * the receiving side's local sizes, storage sized by the local count,
 * conversion types 0, 1 and 2, and the write-back of local sizes and
 * lengths into their fields and parameters.
 *
 * The four walks over a list (the two look-aheads, the two write-backs)
 * check every code against one table of where it may stand; the
 * parameter walks step over operands by it, the field walks go through
 * the member cursor the interpreters use, so they agree with them on
 * every member's operands and on which fields take a record and an offset
 * slot. The
 * conversion routines are the application's; what they answer is checked
 * where it decides how much memory is touched: network data never lands
 * in a local array it would overrun (conversion type 1 then goes through a
 * temporary, as type 2 does; type 0 is refused; a received temporary, and
 * a server's new array, grow only as their characters arrive), a client's
 * own storage is never filled past its own size field, and every size is
 * a 64-bit product refused above the receive allocation limit. */
#include "rpc/ndr/ndrcs.h"

#include <string.h>

#include <array>

#include "rpc/ndr/ndrint.h"
#include "rpc/ndr/ndrunmar.h"
#include "rpc/ndr/stubexc.h"
#include "rpc/rpcsts.h"

using namespace ndr;

namespace {

// ---- The table of list entries ----

enum Operands : unsigned8 {
  kBad,     // not in a list these walks read
  kNone,    // the code alone
  kOne,     // flags byte, one word
  kTwo,     // flags byte, two words
  kWord,    // one word, no flags byte
  kInline,  // one inline description (after an output-only reference)
  kCs,      // 54, 55, 56: each walk treats them itself
};
enum : unsigned8 {
  kInParams = 1,  // may stand in a parameter list
  kInFields = 2,  // may stand in a structure's field list
};
struct CodeRow {
  unsigned8 operands;
  unsigned8 where;
};

constexpr std::array<CodeRow, 256> make_table() {
  std::array<CodeRow, 256> t{};
  auto set = [&t](std::initializer_list<unsigned> codes, Operands o, unsigned8 where) {
    for (unsigned c : codes) t[c] = CodeRow{o, where};
  };
  const unsigned8 any = kInParams | kInFields;
  set({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 32, 45, 50}, kNone, any);
  set({33, 46, 47}, kNone, any);  // prefixes of the array entry after them
  set({28, 36, 42, 43, 44, 51}, kNone, kInParams);
  set({18, 19, 38, 39, 40}, kNone, kInFields);
  set({15, 16, 41, 48}, kOne, kInParams);
  set({24, 29, 30, 31, 34, 35, 52}, kOne, any);
  set({20, 21, 22, 23, 25}, kTwo, any);
  set({49, 53}, kWord, kInParams);
  set({37}, kInline, kInParams);
  set({54, 55, 56}, kCs, any);
  return t;
}
constexpr std::array<CodeRow, 256> kCodes = make_table();

/* The row of a code a walk of the given kind meets; any other raises
 * 0x16c9a01a. */
CodeRow row_of(unsigned32 code, unsigned8 where) {
  CodeRow r = kCodes[code & 0xFF];
  if (!(r.where & where)) raise_coding();
  return r;
}

void step_over(const unsigned8 **p, const CodeRow &r, rpc_ss_marsh_state_t *state) {
  switch (r.operands) {
    case kOne:
      entry_with_one(p, state);
      break;
    case kTwo:
      entry_with_two(p, state);
      break;
    case kWord:
      rpc__ndr_tv_word(p, state);
      break;
    case kInline:
      skip_description(p, state);
      break;
    default:
      break;
  }
}

/* The fields of a structure's list (behind its code-set group's
 * opening) in order, read by the member cursor: visit(code, member) for
 * each. Every code, and the code behind a prefix or a code-set marker, is
 * one the table lets stand among fields. */
template <typename Visit>
void for_each_field(const unsigned8 *list, rpc_ss_marsh_state_t *state, Visit visit) {
  MemberCursor c(list);
  for (unsigned32 code = c.code(); code != NDR_T_EOL; code = c.code()) {
    row_of(code, kInFields);
    Member m = c.operands(code, state);
    if (code == NDR_T_V1_STRING || code == NDR_T_CS_ARRAY || code == NDR_T_CS_ATTRIBUTE) row_of(m.inner, kInFields);
    visit(code, m);
  }
}

// ---- Shadows ----

/* Records are preceded by one that holds their count. */
unsigned32 records_in(const rpc_ndr_cs_shadow_t *shadow) { return static_cast<unsigned32>(shadow[-1].value); }

rpc_ndr_cs_shadow_t &record(rpc_ndr_cs_shadow_t *shadow, unsigned32 k) {
  if (!shadow || k >= records_in(shadow)) raise_coding();
  return shadow[k];
}
/* The record of a size or length attribute (attributes count from 1). */
rpc_ndr_cs_shadow_t &attribute_record(rpc_ndr_cs_shadow_t *shadow, unsigned32 attribute) {
  return record(shadow, attribute - 1);
}

// ---- Descriptions ----

struct Desc {
  unsigned8 kind, type;
  unsigned32 word;
};
Desc read_desc(const unsigned8 **p, rpc_ss_marsh_state_t *state) {
  const unsigned8 *q = reinterpret_cast<const unsigned8 *>((reinterpret_cast<uintptr_t>(*p) + 3) & ~uintptr_t{3});
  Desc d = {q[0], q[1], 0};
  *p = q + 4;
  d.word = rpc__ndr_tv_word(p, state);
  return d;
}

/* A code-set type definition: local character size, routine group and
 * the network character's scalar entry. */
struct CsType {
  size_t local_size;
  size_t net_size;
  unsigned32 group;
  const unsigned8 *net;
};
CsType cs_type(unsigned32 definition, rpc_ss_marsh_state_t *state) {
  const unsigned8 *p = tv_at(state, definition);
  CsType t;
  t.local_size = state->offset_vector[rpc__ndr_tv_word(&p, state)];
  t.group = rpc__ndr_tv_word(&p, state);
  t.net = p;
  if (!is_scalar(*p) || *p == NDR_T_ENUM) raise_coding();
  t.net_size = rpc__ndr_type_size(p, state);
  return t;
}

/* The array entry of code 54 and its one-dimensional definition. */
struct CsArray {
  unsigned32 code;
  bool sizes_only;          // preceded by 36: an output-only array
  signed32 lower, upper;    // 20, 21: the constant bounds
  Desc size;                // 22, 23: the size attribute
  Desc first, length;       // 21, 23: the range's constant first and length attribute
  const unsigned8 *bounds;  // the bound descriptors (22, 23)
  const unsigned8 *after_bounds;  // the definition after them (or the constant bounds)
  const unsigned8 *element;       // the code-52 element entry
  unsigned32 cs_def;
};
CsArray read_cs_array(const unsigned8 **cursor, rpc_ss_marsh_state_t *state) {
  const unsigned8 *p = *cursor;
  CsArray a = {};
  a.sizes_only = *p == NDR_T_OUT_CONF_ARRAY;
  if (a.sizes_only) p++;
  a.code = *p++;
  if (a.code < NDR_T_FIXED_ARRAY || a.code > NDR_T_OPEN_ARRAY) raise_coding();
  Entry e = entry_with_two(&p, state);
  *cursor = p;
  ArrayDef d = array_def(a.code, e.second, state);
  if (d.dims != 1) raise_coding();
  const unsigned8 *q = d.bounds;
  if (conformant_array(a.code)) {
    a.bounds = d.bounds;
    read_desc(&q, state);
    a.size = read_desc(&q, state);
    if (a.size.kind == 0) raise_coding();  // the size must be an attribute
  } else {
    signed32 b[2];
    rpc__ndr_read_bounds(1, &q, b, state);
    a.lower = b[0];
    a.upper = b[1];
  }
  a.after_bounds = d.limits;
  if (varying_array(a.code)) {
    q = d.limits;
    a.first = read_desc(&q, state);
    a.length = read_desc(&q, state);
    if (a.length.kind == 0) raise_coding();
  }
  a.element = d.element;
  if (*a.element != NDR_T_CS_TYPE) raise_coding();
  q = a.element + 1;
  a.cs_def = entry_with_one(&q, state).first;
  return a;
}

unsigned32 extent_of(signed32 lower, signed32 upper) {
  return upper < lower ? 0 : static_cast<unsigned32>(static_cast<int64_t>(upper) - lower + 1);
}

// ---- Routines ----

unsigned32 tag(bool send, rpc_ss_marsh_state_t *state) {
  const rpc_ndr_cs_tags_t *tags = state->cs_tags;
  const unsigned32 *t = tags ? (send ? tags->send : tags->receive) : nullptr;
  if (!t) raise_coding();  // the stub set no tags up
  return *t;
}

void check(unsigned32 status, rpc_ss_marsh_state_t *state) {
  if (status == rpc_s_ok) return;
  state->status = status;
  rpc__stub_raise(rpc_s_fault_pipe_comm_error);
}

template <typename Fn>
Fn routine(const CsType &t, unsigned32 k, rpc_ss_marsh_state_t *state) {
  return reinterpret_cast<Fn>(state->routine_vector[t.group + k]);
}

/* Stub memory for count elements of size bytes, checked against the
 * receive allocation limit and zeroed: what a routine leaves unwritten is
 * never old heap contents, on the wire or in the caller's data. */
pointer_t temporary(uint64_t count, size_t size, rpc_ss_marsh_state_t *state) {
  uint64_t bytes = count * size;
  if (bytes > rpc_g_ndr_wire_alloc_limit) raise_bound();
  if (bytes == 0) bytes = 1;
  pointer_t p = rpc__stub_mem_alloc(&state->mem.memory, static_cast<unsigned32>(bytes));
  memset(p, 0, static_cast<size_t>(bytes));
  return p;
}

}  // namespace

// ---- Shadows ----

rpc_ndr_cs_shadow_t *rpc__ndr_cs_shadow_new(unsigned32 count, rpc_ss_marsh_state_t *state) {
  uint64_t bytes = (static_cast<uint64_t>(count) + 1) * sizeof(rpc_ndr_cs_shadow_t);
  if (bytes > 0xFFFFFFFFu) raise_coding();
  auto *all = static_cast<rpc_ndr_cs_shadow_t *>(rpc__stub_mem_alloc(&state->mem.memory, static_cast<unsigned32>(bytes)));
  memset(all, 0, static_cast<size_t>(bytes));
  all[0].value = count;
  return all + 1;
}

rpc_ndr_cs_shadow_t *rpc__ndr_cs_record(rpc_ndr_cs_shadow_t *shadow, unsigned32 k, rpc_ss_marsh_state_t *) {
  return &record(shadow, k);
}

void rpc__ndr_cs_shadow_free(rpc_ndr_cs_shadow_t *shadow, unsigned32, rpc_ss_marsh_state_t *state) {
  if (!shadow) raise_coding();
  for (unsigned32 k = 0; k < records_in(shadow); k++)
    if (shadow[k].converted) rpc__stub_mem_free(&state->mem.memory, reinterpret_cast<pointer_t>(shadow[k].value));
  rpc__stub_mem_free(&state->mem.memory, shadow - 1);
}

// ---- Sending side ----

void rpc__ndr_cs_param_shadow(const unsigned8 *list, unsigned32 param, unsigned32 count,
                              rpc_ndr_cs_shadow_t **shadow, rpc_ss_marsh_state_t *state) {
  rpc_ndr_cs_shadow_t *s = rpc__ndr_cs_shadow_new(count, state);
  const unsigned8 *p = list;
  for (;;) {
    unsigned32 code = *p++;
    if (code == NDR_T_EOL) {
      param = rpc__ndr_tv_word(&p, state);
    } else if (code == NDR_T_CS_ARRAY) {
      rpc__ndr_cs_convert_array(nullptr, nullptr, param, s, param - 1, &p, state);
    } else if (code == NDR_T_CS_CLOSE_GROUP) {
      break;
    } else {
      step_over(&p, row_of(code, kInParams), state);
    }
  }
  *shadow = s;
}

void rpc__ndr_cs_struct_shadow(pointer_t address, unsigned32, unsigned32 count, unsigned32 index,
                               const unsigned8 *list, rpc_ndr_cs_shadow_t **shadow, rpc_ss_marsh_state_t *state) {
  rpc_ndr_cs_shadow_t *s = rpc__ndr_cs_shadow_new(count, state);
  const unsigned32 *offsets = state->offset_vector + index;
  for_each_field(list, state, [&](unsigned32 code, const Member &m) {
    if (code != NDR_T_CS_ARRAY) return;
    // The array entry after 54 is the field: it takes the record and slot.
    const unsigned8 *ops = m.ops;
    rpc__ndr_cs_convert_array(address, offsets, m.slot, s, m.slot - 1, &ops, state);
  });
  *shadow = s;
}

void rpc__ndr_cs_convert_array(pointer_t struct_addr, const unsigned32 *offsets, unsigned32 slot,
                               rpc_ndr_cs_shadow_t *shadow, unsigned32 index, const unsigned8 **cursor,
                               rpc_ss_marsh_state_t *state) {
  CsArray a = read_cs_array(cursor, state);
  rpc_ndr_cs_shadow_t &own = record(shadow, index);
  own.converted = 0;
  if (a.code == NDR_T_FIXED_ARRAY) return;  // converted while it is marshalled
  pointer_t data = struct_addr ? static_cast<unsigned8 *>(struct_addr) + offsets[slot] : state->param_vector[slot];
  auto attr = [&](const Desc &d) { return rpc__ndr_attr_value(d.word, d.type, struct_addr, offsets, state); };
  bool conformant = a.code != NDR_T_VARYING_ARRAY;
  bool varying = a.code != NDR_T_CONF_ARRAY;
  unsigned32 local_count = conformant ? attr(a.size) : extent_of(a.lower, a.upper);
  unsigned32 local_length = varying ? attr(a.length) : local_count;
  CsType t = cs_type(a.cs_def, state);
  unsigned32 convert = 0, net_count = 0, status = rpc_s_ok;
  routine<rpc_ndr_cs_net_size_fn_t>(t, 0, state)(state->binding, tag(true, state), local_count, &convert,
                                                 conformant ? &net_count : nullptr, &status);
  check(status, state);
  if (conformant) rpc__ndr_store_int_value(net_count, a.size.type, &attribute_record(shadow, a.size.word).value);
  if (a.sizes_only) return;
  if (!convert) {
    own.value = reinterpret_cast<uintptr_t>(data);
    if (varying) rpc__ndr_store_int_value(local_length, a.length.type, &attribute_record(shadow, a.length.word).value);
    return;
  }
  if (!conformant) net_count = local_count;
  pointer_t buffer = temporary(net_count, t.net_size, state);
  own.converted = 1;
  own.value = reinterpret_cast<uintptr_t>(buffer);
  unsigned32 net_length = 0;
  routine<rpc_ndr_cs_to_net_fn_t>(t, 1, state)(state->binding, tag(true, state), data, local_length, buffer,
                                               varying ? &net_length : nullptr, &status);
  check(status, state);
  if (varying) rpc__ndr_store_int_value(net_length, a.length.type, &attribute_record(shadow, a.length.word).value);
}

void rpc__ndr_marshall_cs_array(pointer_t address, rpc_ndr_cs_shadow_t *shadow, unsigned32 index,
                                unsigned32 conformance_written, const unsigned8 **cursor, rpc_ss_marsh_state_t *state) {
  if (**cursor == NDR_T_FIXED_ARRAY) {
    rpc__ndr_marshall_cs_fixed_array(address, cursor, state);
    return;
  }
  CsArray a = read_cs_array(cursor, state);
  if (a.sizes_only) return;
  // Every other array is sent from its list's shadow.
  rpc_ndr_cs_shadow_t &own = record(shadow, index);
  signed32 bounds[2];
  if (a.code == NDR_T_VARYING_ARRAY) {
    bounds[0] = a.lower;
    bounds[1] = a.upper;
  } else {
    unsigned32 n = rpc__ndr_read_int_value(a.size.type, &attribute_record(shadow, a.size.word).value, state);
    if (!conformance_written) rpc__ndr_marshall_scalar(NDR_T_ULONG, &n, state);
    if (n > 0x7FFFFFFFu) raise_bound();
    bounds[0] = 1;
    bounds[1] = static_cast<signed32>(n);
  }
  CsType t = cs_type(a.cs_def, state);
  const void *data = reinterpret_cast<const void *>(own.value);
  if (a.code == NDR_T_CONF_ARRAY) {
    rpc__ndr_marshall_array_body(data, 1, bounds, t.net, NDR_A_NO_REFERENCE, state);
    return;
  }
  unsigned32 extent = extent_of(bounds[0], bounds[1]);
  uint64_t first = a.first.word;
  uint64_t length = rpc__ndr_read_int_value(a.length.type, &attribute_record(shadow, a.length.word).value, state);
  // The converted length must lie inside what was converted.
  if (first + length > extent) raise_bound();
  const unsigned32 range[2] = {static_cast<unsigned32>(first), static_cast<unsigned32>(first + length)};
  rpc__ndr_marshall_varying_body(data, &extent, 1, range, t.net, NDR_A_NO_REFERENCE, state);
}

void rpc__ndr_marshall_cs_fixed_array(pointer_t address, const unsigned8 **cursor, rpc_ss_marsh_state_t *state) {
  CsArray a = read_cs_array(cursor, state);
  const signed32 bounds[2] = {a.lower, a.upper};
  rpc__ndr_marshall_cs_chars(address, bounds, a.cs_def, extent_of(a.lower, a.upper), state);
}

void rpc__ndr_marshall_cs_chars(pointer_t address, const signed32 *bounds, unsigned32 definition, unsigned32 count,
                                rpc_ss_marsh_state_t *state) {
  CsType t = cs_type(definition, state);
  unsigned32 convert = 0, status = rpc_s_ok;
  routine<rpc_ndr_cs_net_size_fn_t>(t, 0, state)(state->binding, tag(true, state), count, &convert, nullptr, &status);
  check(status, state);
  if (!convert) {
    rpc__ndr_marshall_array_body(address, 1, bounds, t.net, 0, state);
    return;
  }
  pointer_t buffer = temporary(count, t.net_size, state);
  routine<rpc_ndr_cs_to_net_fn_t>(t, 1, state)(state->binding, tag(true, state), address, count, buffer, nullptr,
                                               &status);
  check(status, state);
  rpc__ndr_marshall_array_body(buffer, 1, bounds, t.net, NDR_A_NO_REFERENCE, state);
  rpc__stub_mem_free(&state->mem.memory, buffer);
}

void rpc__ndr_marshall_cs_char(pointer_t address, unsigned32 definition, rpc_ss_marsh_state_t *state) {
  const signed32 bounds[2] = {0, 0};
  rpc__ndr_marshall_cs_chars(address, bounds, definition, 1, state);
}

void rpc__ndr_cs_shadow_size(const unsigned8 *position, const rpc_ndr_cs_shadow_t *shadow, signed32 *bounds,
                             rpc_ss_marsh_state_t *state) {
  const unsigned8 *p = position;
  read_desc(&p, state);
  Desc size = read_desc(&p, state);
  unsigned32 n = rpc__ndr_read_int_value(
      size.type, &attribute_record(const_cast<rpc_ndr_cs_shadow_t *>(shadow), size.word).value, state);
  if (n > 0x7FFFFFFFu) raise_bound();
  bounds[0] = 1;
  bounds[1] = static_cast<signed32>(n);
}

// ---- Receiving side ----

namespace {

/* The conversion type and local count of net_count received characters. */
unsigned32 local_size(const CsType &t, unsigned32 net_count, unsigned32 *local_count, rpc_ss_marsh_state_t *state) {
  unsigned32 conversion = NDR_CS_NO_CONVERT, status = rpc_s_ok;
  routine<rpc_ndr_cs_local_size_fn_t>(t, 2, state)(state->binding, tag(false, state), net_count, &conversion,
                                                   local_count, &status);
  check(status, state);
  return conversion;
}

/* Reads net_count network characters (a range of them for a varying
 * array) for a local array of local_count characters and converts them.
 * Returns the local length (the network length when nothing is
 * converted); *local is moved to the local array's final place when it
 * was new storage still growing. */
unsigned32 read_converted(const CsType &t, unsigned32 conversion, unsigned32 net_count, const unsigned32 *range,
                          pointer_t *local_at, unsigned32 local_count, rpc_ss_marsh_state_t *state) {
  pointer_t local = *local_at;
  uint64_t net_bytes = static_cast<uint64_t>(net_count) * t.net_size;
  bool fits = net_bytes <= static_cast<uint64_t>(local_count) * t.local_size;
  // Unconverted data is the local data: it must fit the local array.
  if (conversion == NDR_CS_NO_CONVERT && !fits) raise_bound();
  // Data converted in place that would not fit is read beside it.
  bool beside = conversion != NDR_CS_NO_CONVERT && (conversion != NDR_CS_IN_PLACE || !fits);
  // Beside it, storage grows only as the network characters arrive.
  pointer_t target = beside ? rpc__ndr_scratch_start(static_cast<size_t>(net_bytes), state) : local;
  unsigned32 net_length;
  if (range) {
    rpc__ndr_unmarshall_varying_body(1, &net_count, t.net, target, range, 0, state);
    net_length = range[1] - range[0];
  } else {
    rpc__ndr_unmarshall_array_body(1, &net_count, t.net, target, state);
    net_length = net_count;
  }
  if (beside) target = rpc__ndr_scratch_end(target, static_cast<size_t>(net_length) * t.net_size, state);
  // New local storage has grown only as far as characters were read into
  // it (none when they went beside it); it takes its whole size now,
  // before the routine converts into it.
  *local_at = local = rpc__ndr_grow_end(local, state);
  if (!beside) target = local;
  unsigned32 local_length = net_length;
  if (conversion != NDR_CS_NO_CONVERT) {
    unsigned32 status = rpc_s_ok;
    routine<rpc_ndr_cs_from_net_fn_t>(t, 3, state)(state->binding, tag(false, state), target, net_length,
                                                   local_count, local, range ? &local_length : nullptr, &status);
    check(status, state);
  }
  if (beside) rpc__stub_mem_free(&state->mem.memory, target);
  return local_length;
}

}  // namespace

void rpc__ndr_cs_local_size(unsigned32 allocate, unsigned32 code, const unsigned8 *position,
                            unsigned32 net_count, unsigned32 *local_count, unsigned32 *conversion,
                            pointer_t *slot, rpc_ss_marsh_state_t *state) {
  const unsigned8 *p = position;
  if (code == NDR_T_VARYING_ARRAY || code == NDR_T_OPEN_ARRAY) {
    read_desc(&p, state);
    read_desc(&p, state);
  }
  const unsigned8 *element =
      reinterpret_cast<const unsigned8 *>((reinterpret_cast<uintptr_t>(p) + 3) & ~uintptr_t{3});
  if (*element != NDR_T_CS_TYPE) raise_coding();
  const unsigned8 *q = element + 1;
  *conversion = local_size(cs_type(entry_with_one(&q, state).first, state), net_count, local_count, state);
  // The local array: each element takes the local character size. The
  // count follows the one the peer announced, so storage read into next
  // grows only as the characters arrive.
  if (allocate == NDR_CS_STORAGE_GROWN)
    *slot = rpc__ndr_grow_start(rpc__ndr_alloc_size(0, 1, local_count, element, state), nullptr, state);
  else if (allocate)
    rpc__ndr_alloc_storage(0, 1, local_count, element, slot, state);
}

void rpc__ndr_unmarshall_cs_param_array(const unsigned8 **cursor, rpc_ndr_cs_shadow_t *shadow, unsigned32 param,
                                        rpc_ss_marsh_state_t *state) {
  const unsigned8 *p = *cursor;
  CsArray a = read_cs_array(&p, state);
  if (a.sizes_only) raise_coding();
  pointer_t *slot = &state->param_vector[param];
  unsigned32 conformance = 0;
  if (a.code == NDR_T_CONF_ARRAY || a.code == NDR_T_OPEN_ARRAY) {
    conformance = recv_u32(state);
    unsigned32 local_count = 0;
    rpc__ndr_cs_local_size(state->mode == 1 ? NDR_CS_STORAGE_GROWN : 0, a.code, a.after_bounds, conformance,
                           &local_count, &record(shadow, param - 1).conversion, slot, state);
    if (state->mode == 0) {
      // The caller's array holds what its own size parameter says.
      rpc__ndr_check_caller_extents(a.bounds, 1, &local_count, *slot, nullptr, nullptr, state);
    }
    attribute_record(shadow, a.size.word).value = local_count;
  }
  *slot = rpc__ndr_unmarshall_cs_array(*slot, shadow, conformance, param - 1, cursor, state);
}

void rpc__ndr_cs_alloc_out_array(rpc_ndr_cs_shadow_t *shadow, const unsigned8 **cursor, pointer_t *slot,
                                 rpc_ss_marsh_state_t *state) {
  CsArray a = read_cs_array(cursor, state);
  if (!a.sizes_only || (a.code != NDR_T_CONF_ARRAY && a.code != NDR_T_OPEN_ARRAY)) raise_coding();
  unsigned32 net_count = rpc__ndr_attr_value(a.size.word, a.size.type, nullptr, nullptr, state);
  unsigned32 local_count = 0, conversion = 0;
  rpc__ndr_cs_local_size(NDR_CS_STORAGE_WHOLE, a.code, a.after_bounds, net_count, &local_count, &conversion, slot,
                         state);
  attribute_record(shadow, a.size.word).value = local_count;
}

pointer_t rpc__ndr_unmarshall_cs_array(pointer_t address, rpc_ndr_cs_shadow_t *shadow, unsigned32 conformance,
                                  unsigned32 index, const unsigned8 **cursor, rpc_ss_marsh_state_t *state) {
  CsArray a = read_cs_array(cursor, state);
  if (a.sizes_only) raise_coding();
  CsType t = cs_type(a.cs_def, state);
  bool conformant = a.code == NDR_T_CONF_ARRAY || a.code == NDR_T_OPEN_ARRAY;
  bool varying = a.code == NDR_T_VARYING_ARRAY || a.code == NDR_T_OPEN_ARRAY;
  // Only a fixed array can stand outside a list with a shadow.
  if (a.code != NDR_T_FIXED_ARRAY && !shadow) raise_coding();
  unsigned32 net_count, local_count;
  if (conformant) {
    net_count = conformance;
    local_count = static_cast<unsigned32>(attribute_record(shadow, a.size.word).value);
  } else {
    net_count = local_count = extent_of(a.lower, a.upper);
  }
  unsigned32 range[2] = {0, net_count};
  if (varying) rpc__ndr_unmarshall_variance(1, &net_count, range, state);
  unsigned32 conversion = NDR_CS_NO_CONVERT;
  if (conformant)
    conversion = record(shadow, index).conversion;
  else
    rpc__ndr_cs_local_size(0, a.code, a.after_bounds, net_count, nullptr, &conversion, nullptr, state);
  unsigned32 local_length =
      read_converted(t, conversion, net_count, varying ? range : nullptr, &address, local_count, state);
  if (varying) attribute_record(shadow, a.length.word).value = local_length;
  return address;
}

void rpc__ndr_unmarshall_cs_char(pointer_t address, unsigned32 definition, rpc_ss_marsh_state_t *state) {
  CsType t = cs_type(definition, state);
  read_converted(t, local_size(t, 1, nullptr, state), 1, nullptr, &address, 1, state);
}

unsigned32 rpc__ndr_unmarshall_cs_struct_size(unsigned32 definition, unsigned32 conformance, unsigned32 has_pointers,
                                              unsigned32 allocate, rpc_ndr_cs_shadow_t *shadow, pointer_t *storage,
                                              rpc_ss_marsh_state_t *state) {
  StructHead h = struct_head(definition, true, state);
  Trailing t = trailing_array(h, state);
  if (!t.code) raise_coding();
  if (t.array.dims != 1) raise_coding();
  const unsigned8 *q = t.array.bounds;
  read_desc(&q, state);
  Desc size = read_desc(&q, state);
  unsigned32 local_count = 0;
  rpc__ndr_cs_local_size(0, t.code, q, conformance, &local_count, &record(shadow, t.slot - 1).conversion,
                         nullptr, state);
  attribute_record(shadow, size.word).value = local_count;
  if (allocate) {
    pointer_t at = rpc__ndr_alloc_storage(h.offsets[0], 1, &local_count, t.array.element, storage, state);
    if (has_pointers) rpc__ndr_init_struct_ptrs(NDR_T_CONF_STRUCT, definition, at, &local_count, state);
  }
  return local_count;
}

void rpc__ndr_cs_struct_sizes_store(pointer_t address, unsigned32 index, const unsigned8 *list,
                                    rpc_ndr_cs_shadow_t *shadow, rpc_ss_marsh_state_t *state) {
  unsigned8 *base = static_cast<unsigned8 *>(address);
  const unsigned32 *offsets = state->offset_vector + index;
  for_each_field(list, state, [&](unsigned32 code, const Member &m) {
    if (code != NDR_T_CS_ATTRIBUTE) return;
    rpc__ndr_store_int_value(static_cast<unsigned32>(record(shadow, m.slot - 1).value), m.inner,
                             base + offsets[m.slot]);
  });
  rpc__ndr_cs_shadow_free(shadow, 0, state);
}

void rpc__ndr_cs_param_sizes_store(unsigned32 list_offset, rpc_ndr_cs_shadow_t *shadow, rpc_ss_marsh_state_t *state) {
  const unsigned8 *p = tv_at(state, list_offset);
  unsigned32 param = rpc__ndr_tv_word(&p, state);
  for (;;) {
    unsigned32 code = *p++;
    if (code == NDR_T_EOL) {
      param = rpc__ndr_tv_word(&p, state);
    } else if (code == NDR_T_CS_ATTRIBUTE) {
      unsigned32 scalar = *p++;
      rpc__ndr_store_int_value(static_cast<unsigned32>(record(shadow, param - 1).value), scalar,
                               state->param_vector[param]);
    } else if (code == NDR_T_CS_CLOSE_GROUP) {
      break;
    } else {
      step_over(&p, row_of(code, kInParams), state);
    }
  }
  rpc__ndr_cs_shadow_free(shadow, 0, state);
}
