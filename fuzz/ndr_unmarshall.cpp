// Received stub data through the unmarshalling interpreter: the input picks
// one of a set of parameter lists (scalars, conformant and varying arrays,
// strings, structures with pointers, unions, full pointers, version-1.5
// forms, deleted nodes, output-only storage; the caller's [out] pipes,
// context handles (on the server: a caller's would reach its bindings),
// transmitted types, code-set characters in parameters, structures, arms
// and referents with the tests' code set, and full pointers to referents
// of every kind sized on the wire), the type vector's byte
// order, the sender's representation, the side (client storage or server
// allocation) and the split points; the rest is the stream. The run goes
// under a TRY frame with a lowered allocation limit (the real one when
// NDR_FUZZ_REAL_LIMIT is defined); every received buffer, stub block and
// client block must go back.
// Input: byte 0 the list (bits 0-2, and bit 4 for lists 8 to 13) and the
// vector's byte order (bit 3); byte 1 the sender's integer (bit 0),
// character (bit 1) and floating-point (bits 2-3) representation; byte 2
// the side (bit 0), the number of splits (bits 1-2), the code set's
// conversion type (bits 3-4) and local count (bits 5-6); then the split
// sizes and the stream.
// Seeds: fuzz/corpus/ndr_unmarshall
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <vector>

#include "rpc/comprot.h"
#include "rpc/exc_handling.h"
#include "rpc/ndr/ndrpipe.h"
#include "rpc/ndr/ndrunmar.h"
#include "rpc/ndr/stubexc.h"
#include "rpc/rpcsts.h"
#include "tests/rpc/ndr/ndr_build.h"
#include "tests/rpc/ndr/ndr_codeset.h"

namespace {

using ndrtest::TypeVector;

unsigned32 u(size_t v) { return static_cast<unsigned32>(v); }

// Layouts: a structure {short; unique, reference and full pointers} at 0,
// a conformant structure {size, length, short[]} at 5, a union {short;
// body at 8} at 9, a structure {switch long; union at 8} at 11.
const unsigned32 kOffsets[] = {32, 0, 8, 16, 24, 8, 0, 4, 8, 40, 8, 24, 0, 8};
// Code-set lists: the local character size (1) at 0, a conformant
// structure {size; characters[]} at 1, a structure {length, switch, union,
// characters[8], tail} at 4, its union's size at 10, a union {long; body
// at 4} at 11.
const unsigned32 kCsOffsets[] = {1, 4, 0, 4, 24, 0, 4, 8, 12, 20, 4, 8, 4};
constexpr int kLists = 14;
enum { kPipes = 8, kContexts = 9, kTransmitted = 10, kCsParams = 11, kCsStructs = 12, kFullPointers = 13 };

// Transmitted types: a long's presented form is the long; a presented
// form of no fixed size is left alone.
void long_from(pointer_t transmitted, pointer_t presented) { memcpy(presented, transmitted, 4); }
void nothing_from(pointer_t, pointer_t) {}
void unused(void) {}
const rpc_ss_routine_t kXmitRoutines[] = {unused, reinterpret_cast<rpc_ss_routine_t>(long_from), unused, unused,
                                          unused, reinterpret_cast<rpc_ss_routine_t>(nothing_from), unused, unused};

// The caller's [out] pipes: buffers of at most 64 bytes, pushes dropped.
alignas(8) unsigned8 pipe_room[72];
void pipe_alloc(pointer_t, unsigned32 bytes, pointer_t *buffer, unsigned32 *granted) {
  *buffer = pipe_room;
  *granted = bytes < 64 ? bytes : 64;
}
void pipe_push(pointer_t, pointer_t, unsigned32) {}

struct List {
  std::vector<unsigned8> bytes;
  size_t list;
  unsigned32 count;
};
List lists[2][kLists];

// Parameter 1 is a count of 4 that sizes the conformant arrays; the other
// parameters are 256-byte blocks of the caller (client side) or of the
// server stub.
void build(List *out, bool big) {
  for (int k = 0; k < kLists; k++) {
    TypeVector tv(big);
    size_t lng = tv.here();
    tv.byte(9);
    size_t list = 0;
    unsigned32 count = 0;
    switch (k) {
      case 0:
        list = tv.align(4).here();
        for (unsigned32 i = 0; i < 8; i++) tv.word(i + 2).bytes({static_cast<unsigned8>("\x02\x08\x09\x0a\x05\x04\x03\x06"[i]), 254});
        count = 8;
        break;
      case 1: {
        size_t ca = tv.array_def(1);
        tv.desc(0, 0, 0).desc(3, 13, 1).byte(9);
        size_t cs = tv.array_def(1);
        tv.desc(0, 0, 0).desc(3, 13, 1).desc(0, 0, 0).desc(4, 1, 0).byte(3);
        list = tv.here();
        tv.word(2).entry(22, 0, {0, u(ca)}).byte(254).word(3).byte(33).entry(23, 0, {0, u(cs)}).byte(254);
        count = 2;
        break;
      }
      case 2: {
        size_t two = tv.array_def(2);
        tv.bounds(0, 3).bounds(0, 4).desc(0, 0, 0).desc(0, 0, 0).desc(0, 0, 0).desc(0, 0, 0).byte(9);
        size_t str = tv.array_def(1);
        tv.bounds(0, 15).desc(0, 0, 0).desc(4, 1, 0).byte(3);
        list = tv.here();
        tv.word(2).entry(21, 0, {0, u(two)}).byte(254).word(3).byte(33).entry(21, 0, {0, u(str)}).byte(254);
        count = 2;
        break;
      }
      case 3: {
        size_t sd = tv.align(4).here();
        tv.word(0).byte(8).entry(30, 0, {u(lng)}).entry(31, 0, {u(lng)}).entry(29, 0, {u(lng)}).byte(254);
        size_t arr = tv.array_def(1);
        tv.desc(0, 0, 0).desc(3, 13, 1).desc(0, 0, 0).desc(3, 13, 2).byte(8);
        size_t cd = tv.align(4).here();
        tv.word(5).word(u(arr)).bytes({13, 13}).entry(23, 0, {0, u(arr)}).byte(254);
        list = tv.here();
        tv.word(2).entry(15, 8, {u(sd)}).byte(254).word(3).entry(16, 0, {u(cd)}).byte(254);
        count = 2;
        break;
      }
      case 4: {
        size_t sd = tv.align(4).here();
        tv.word(0).byte(8).entry(30, 0, {u(lng)}).entry(31, 0, {u(lng)}).entry(29, 0, {u(lng)}).byte(254);
        size_t ud = tv.align(4).here();
        tv.word(9).byte(8).word(3).arm(1, 9).arm(2, 15, 8, u(sd)).arm(0xffffffffu, 29, 0, u(lng)).default_arm(26);
        size_t nd = tv.align(4).here();
        tv.word(9).byte(7).word(2).arm(0, 27).arm(3, 10).default_arm(8);
        size_t sw = tv.align(4).here();
        tv.word(11).byte(9).entry(25, 0, {1, u(nd)}).byte(254);
        list = tv.here();
        tv.word(2).entry(24, 8, {u(ud)}).byte(254).word(3).entry(15, 0, {u(sw)}).byte(254);
        count = 2;
        break;
      }
      case 5: {
        size_t arr = tv.array_def(1);
        tv.bounds(0, 3).bytes({30, 9});
        size_t pp = tv.here();
        tv.bytes({30, 9});
        size_t ca = tv.array_def(1);
        tv.desc(0, 0, 0).desc(3, 13, 1).byte(9);
        size_t cref = tv.here();
        tv.entry(22, 0, {0, u(ca)});
        list = tv.here();
        tv.word(2).entry(29, 0, {u(lng)}).byte(254).word(3).entry(29, 0, {u(lng)}).byte(254);
        tv.word(4).entry(20, 8, {0, u(arr)}).byte(254).word(5).entry(30, 0, {u(pp)}).byte(254);
        tv.word(6).entry(30, 0, {u(cref)}).byte(254);
        count = 5;
        break;
      }
      case 6: {
        size_t sdef = tv.array_def(1);
        tv.bounds(0, 7).desc(0, 0, 0).desc(4, 1, 0).byte(3);
        size_t names = tv.array_def(2);
        tv.bounds(0, 1).bounds(0, 7).byte(33).entry(21, 0, {0, u(sdef)});
        size_t va = tv.array_def(1);
        tv.bounds(0, 3).desc(0, 0, 0).desc(0, 0, 0).byte(9);
        size_t cva = tv.array_def(1);
        tv.desc(0, 0, 0).desc(3, 13, 1).desc(0, 0, 0).desc(3, 13, 1).byte(8);
        list = tv.here();
        tv.word(2).entry(20, 0, {0, u(names)}).byte(254).word(3).byte(46).entry(21, 0, {0, u(va)}).byte(254);
        tv.word(4).byte(46).entry(23, 0, {0, u(cva)}).byte(254).word(5).byte(47).entry(21, 0, {0, u(sdef)}).byte(254);
        count = 4;
        break;
      }
      case kPipes: {
        size_t shorts = tv.array_def(1);
        tv.bounds(0, 2).byte(8);
        size_t element = tv.here();
        tv.entry(20, 0, {0, u(shorts)});
        list = tv.here();
        tv.word(2).entry(41, 0, {u(lng)}).byte(254).word(3).entry(41, 0, {u(element)}).byte(254);
        count = 2;
        break;
      }
      case kContexts:
        list = tv.align(4).here();
        tv.word(2).bytes({43, 254}).word(3).bytes({42, 254});
        count = 2;
        break;
      case kTransmitted: {
        size_t arr = tv.array_def(1);
        tv.desc(0, 0, 0).desc(3, 13, 1).desc(0, 0, 0).desc(3, 13, 2).byte(8);
        size_t cd = tv.align(4).here();
        tv.word(5).word(u(arr)).bytes({13, 13}).entry(23, 0, {0, u(arr)}).byte(254);
        size_t as_long = tv.align(4).here();
        tv.word(0).word(0).byte(9);
        size_t as_struct = tv.align(4).here();
        tv.word(0).word(4).entry(16, 0, {u(cd)});
        size_t as_v1 = tv.align(4).here();
        tv.word(0).word(4).entry(48, 0, {u(cd)});
        size_t as_array = tv.align(4).here();
        tv.word(0).word(4).entry(23, 0, {0, u(arr)});
        size_t nested = tv.align(4).here();
        tv.word(0).word(0).entry(34, 0, {u(as_long)});
        list = tv.here();
        tv.word(2).entry(34, 0, {u(as_long)}).byte(254).word(3).entry(34, 0, {u(as_struct)}).byte(254);
        tv.word(4).entry(35, 0, {u(as_v1)}).byte(254).word(5).entry(34, 0, {u(as_array)}).byte(254);
        tv.word(6).entry(35, 0, {u(nested)}).byte(254);
        count = 5;
        break;
      }
      case kCsParams: {
        size_t cs = tv.align(4).here();
        tv.word(0).word(0).byte(12);
        size_t open = tv.array_def(1);
        tv.desc(0, 0, 0).desc(1, 13, 2).desc(0, 0, 0).desc(3, 13, 3).entry(52, 0, {u(cs)});
        size_t conf = tv.array_def(1);
        tv.desc(0, 0, 0).desc(1, 13, 2).entry(52, 0, {u(cs)});
        size_t fixed = tv.array_def(1);
        tv.bounds(0, 7).entry(52, 0, {u(cs)});
        list = tv.here();
        tv.word(2).byte(53).word(7).bytes({55, 13, 254}).word(3).bytes({55, 13, 254});
        tv.word(4).byte(54).entry(23, 0, {0, u(open)}).byte(254).word(5).entry(52, 0, {u(cs)}).byte(254);
        tv.word(6).byte(54).entry(20, 0, {0, u(fixed)}).byte(254);
        tv.word(7).bytes({54, 36}).entry(22, 0, {0, u(conf)}).bytes({56, 254});
        count = 6;
        break;
      }
      case kCsStructs: {
        size_t cs = tv.align(4).here();
        tv.word(0).word(0).byte(12);
        size_t conf = tv.array_def(1);
        tv.desc(0, 0, 0).desc(1, 13, 1).entry(52, 0, {u(cs)});
        size_t varying = tv.array_def(1);
        tv.bounds(0, 7).desc(0, 0, 0).desc(3, 13, 1).entry(52, 0, {u(cs)});
        size_t fixed = tv.array_def(1);
        tv.bounds(0, 2).entry(52, 0, {u(cs)});
        size_t cd = tv.align(4).here();
        tv.word(1).word(u(conf)).byte(53).word(2).bytes({55, 13}).byte(54).entry(22, 0, {0, u(conf)});
        tv.bytes({56, 254});
        size_t nu = tv.align(4).here();
        tv.word(10).byte(13).word(2).arm(1, 9).arm(2, 8).default_arm(26);
        size_t sd = tv.align(4).here();
        tv.word(4).byte(53).word(5).bytes({55, 13, 13}).entry(25, 0, {2, u(nu)});
        tv.byte(54).entry(21, 0, {0, u(varying)}).bytes({13, 56, 254});
        size_t ud = tv.align(4).here();
        tv.word(11).byte(13).word(1).arm(1, 52, 0, u(cs)).default_arm(26);
        size_t fixed_ref = tv.here();
        tv.byte(54).entry(20, 0, {0, u(fixed)});
        size_t conf_ref = tv.here();
        tv.entry(16, 0, {u(cd)});
        list = tv.here();
        tv.word(2).entry(16, 0, {u(cd)}).byte(254).word(3).entry(15, 0, {u(sd)}).byte(254);
        tv.word(4).entry(24, 0, {u(ud)}).byte(254).word(5).entry(30, 0, {u(fixed_ref)}).byte(254);
        tv.word(6).entry(30, 0, {u(conf_ref)}).byte(254);
        count = 5;
        break;
      }
      case kFullPointers: {
        // A string, a conformant, a conformant varying and a varying array
        // of longs and the conformant structure of list 3 under full
        // pointers (one node may be named for several), then a unique
        // pointer to a conformant array of unique pointers to longs.
        size_t str = tv.array_def(1);
        tv.desc(0, 0, 0).desc(4, 1, 0).desc(0, 0, 0).desc(4, 1, 0).byte(3);
        size_t to_str = tv.here();
        tv.byte(33).entry(23, 0, {0, u(str)});
        size_t ca = tv.array_def(1);
        tv.desc(0, 0, 0).desc(3, 13, 1).byte(9);
        size_t to_ca = tv.here();
        tv.entry(22, 0, {0, u(ca)});
        size_t cva = tv.array_def(1);
        tv.desc(0, 0, 0).desc(3, 13, 1).desc(0, 0, 0).desc(3, 13, 1).byte(9);
        size_t to_cva = tv.here();
        tv.entry(23, 0, {0, u(cva)});
        size_t va = tv.array_def(1);
        tv.bounds(0, 9).desc(0, 0, 0).desc(0, 0, 0).byte(9);
        size_t to_va = tv.here();
        tv.entry(21, 0, {0, u(va)});
        size_t arr = tv.array_def(1);
        tv.desc(0, 0, 0).desc(3, 13, 1).desc(0, 0, 0).desc(3, 13, 2).byte(8);
        size_t cd = tv.align(4).here();
        tv.word(5).word(u(arr)).bytes({13, 13}).entry(23, 0, {0, u(arr)}).byte(254);
        size_t to_cd = tv.here();
        tv.entry(16, 0, {u(cd)});
        size_t cap = tv.array_def(1);
        tv.desc(0, 0, 0).desc(3, 13, 1).bytes({30, 9});
        size_t to_cap = tv.here();
        tv.entry(22, 8, {0, u(cap)});
        list = tv.here();
        const size_t referents[] = {to_str, to_ca, to_cva, to_va, to_cd};
        for (unsigned32 i = 0; i < 5; i++) tv.word(i + 2).entry(29, 0, {u(referents[i])}).byte(254);
        tv.word(7).entry(30, 0, {u(to_cap)}).byte(254);
        count = 6;
        break;
      }
      default: {
        size_t ca = tv.array_def(1);
        tv.desc(0, 0, 0).desc(3, 13, 1).byte(9);
        size_t cref = tv.here();
        tv.entry(22, 0, {0, u(ca)});
        size_t sd = tv.align(4).here();
        tv.word(0).byte(8).entry(30, 0, {u(lng)}).entry(31, 0, {u(lng)}).entry(29, 0, {u(lng)}).byte(254);
        list = tv.here();
        tv.word(2).entry(31, 0, {u(cref)}).byte(254).word(3).byte(36).entry(22, 0, {0, u(ca)}).byte(254);
        tv.word(4).byte(37).entry(15, 8, {u(sd)}).byte(254).word(5).bytes({51, 254});
        count = 4;
        break;
      }
    }
    tv.finish(2);
    out[k].bytes.assign(tv.data(), tv.data() + tv.here());
    out[k].list = list;
    out[k].count = count;
  }
}

struct Feed {
  std::vector<std::vector<unsigned8>> pieces;
  size_t next = 0;
  int outstanding = 0;
};
Feed *feed;

void release(unsigned8 *buffer) {
  feed->outstanding--;
  free(buffer);
}

void receive(rpc_call_rep_p_t, rpc_iovector_elt_t *elt, unsigned32 *status) {
  *elt = rpc_iovector_elt_t{};
  *status = rpc_s_ok;
  if (feed->next >= feed->pieces.size()) return;
  const std::vector<unsigned8> &piece = feed->pieces[feed->next++];
  unsigned8 *buffer = static_cast<unsigned8 *>(malloc(piece.size() ? piece.size() : 1));
  if (!piece.empty()) memcpy(buffer, piece.data(), piece.size());
  feed->outstanding++;
  elt->buff_dealloc = release;
  elt->buff_addr = buffer;
  elt->buff_len = static_cast<unsigned32>(piece.size());
  elt->data_addr = buffer;
  elt->data_len = static_cast<unsigned32>(piece.size());
}

std::vector<pointer_t> *client_blocks;
pointer_t client_alloc(size_t size) {
  pointer_t p = malloc(size);
  client_blocks->push_back(p);
  return p;
}
void client_free(pointer_t p) {
  for (pointer_t &b : *client_blocks)
    if (b == p) {
      free(p);
      b = nullptr;
    }
}

rpc_protocol_call_vector_t vector = {};
rpc_call_rep_t call_rep;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  vector.call_receive = receive;
  memset(&call_rep, 0, sizeof call_rep);
  call_rep.protocol_id = RPC_C_PROTOCOL_ID_NCACN;
  rpc_g_protocol_id[RPC_C_PROTOCOL_ID_NCACN].call_epv = &vector;
  rpc__stub_init_once();
  build(lists[0], false);
  build(lists[1], true);
#ifndef NDR_FUZZ_REAL_LIMIT
  rpc_g_ndr_wire_alloc_limit = 1 << 16;
#endif
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 3) return 0;
  int which = ((data[0] & 7) | ((data[0] >> 1) & 8)) % kLists;
  const List &l = lists[(data[0] >> 3) & 1][which];
  rpc_ndr_format_t drep = {static_cast<unsigned8>(data[1] & 1), static_cast<unsigned8>((data[1] >> 1) & 1),
                           static_cast<unsigned8>((data[1] >> 2) & 3), 0};
  unsigned32 mode = which == kContexts ? 1 : data[2] & 1;
  ndrtest::CodeSet::reset();
  ndrtest::CodeSet::get().conversion = (data[2] >> 3) & 3;
  const long long local_counts[] = {-1, 0, 3, 200};
  ndrtest::CodeSet::get().local_count = local_counts[(data[2] >> 5) & 3];
  unsigned splits = (data[2] >> 1) & 3;
  size_t at = 3;
  Feed f;
  std::vector<size_t> sizes;
  for (unsigned i = 0; i < splits && at < size; i++) sizes.push_back(data[at++]);
  std::vector<unsigned8> stream(data + at, data + size);
  size_t pos = 0;
  for (size_t s : sizes) {
    size_t n = s < stream.size() - pos ? s : stream.size() - pos;
    f.pieces.emplace_back(stream.begin() + static_cast<ptrdiff_t>(pos), stream.begin() + static_cast<ptrdiff_t>(pos + n));
    pos += n;
  }
  f.pieces.emplace_back(stream.begin() + static_cast<ptrdiff_t>(pos), stream.end());
  feed = &f;
  std::vector<pointer_t> blocks;
  client_blocks = &blocks;

  alignas(8) unsigned8 storage[12][256];
  memset(storage, 0, sizeof storage);
  unsigned32 four = 4;
  pointer_t params[12];
  params[0] = nullptr;
  params[1] = &four;
  for (int i = 2; i < 12; i++) params[i] = storage[i];
  // A client's reference pointers point at its own storage.
  pointer_t spare = storage[11];
  rpc_ndr_pipe_t pipe = {nullptr, pipe_push, pipe_alloc, nullptr};
  unsigned32 room = 64;  // what a caller's size fields say its storage holds
  switch (which) {
    case 3: memcpy(storage[2] + 16, &spare, sizeof spare); break;
    case 4: memcpy(storage[2] + 24, &spare, sizeof spare); break;
    case 7: memcpy(storage[2], &spare, sizeof spare); break;
    case kPipes:
      memcpy(storage[2], &pipe, sizeof pipe);
      memcpy(storage[3], &pipe, sizeof pipe);
      break;
    case kCsParams: memcpy(storage[2], &room, 4); break;
    case kCsStructs: memcpy(storage[2], &room, 4); break;
    default: break;
  }

  rpc_ss_marsh_state_t state;
  memset(&state, 0, sizeof state);
  rpc__stub_marsh_state_init(l.bytes.data(), &state);
  bool code_sets = which == kCsParams || which == kCsStructs;
  state.offset_vector = code_sets ? kCsOffsets : kOffsets;
  state.param_vector = params;
  if (code_sets) ndrtest::CodeSet::use(&state);
  if (which == kTransmitted) state.routine_vector = kXmitRoutines;
  state.mode = mode;
  state.sender_drep = drep;
  state.call = &call_rep;
  if (mode == 0) {
    state.p_allocate = client_alloc;
    state.p_free = client_free;
  }
  rpc_iovector_elt_t elt = {};
  unsigned32 status;
  receive(&call_rep, &elt, &status);
  state.received_elt = &elt;
  rpc_ss_marsh_state_t *s = &state;
  TRY
    rpc__stub_node_table_init(&s->node_table, &s->mem);
    rpc__ndr_unmarshall_interp(l.count, static_cast<unsigned32>(l.list), params, s);
  CATCH_ALL
  ENDTRY
  rpc__stub_marsh_state_cleanup(&state);
  if (elt.buff_dealloc && elt.data_len == 0) elt.buff_dealloc(elt.buff_addr);
  rpc__stub_mem_free_all(&state.mem.memory);
  for (pointer_t b : blocks) free(b);
  if (f.outstanding != 0) abort();  // a received buffer was never given back
  return 0;
}
