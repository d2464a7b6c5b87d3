#include "rpc/ndr/ndres.h"

#include <stdlib.h>
#include <string.h>

#include "rpc/exc_handling.h"
#include "rpc/ndr/ndrrecv.h"
#include "rpc/ndr/stubexc.h"
#include "rpc/ndr/stubflow.h"
#include "rpc/ndr/stubmem.h"
#include "rpc/rpcsts.h"

namespace {

// NDR, version 2: the one transfer syntax an encoding may carry.
const rpc_syntax_id_t &kNdrSyntax = rpc_g_ndr_syntax_id[0];

bool aligned8(const void *p) { return (reinterpret_cast<uintptr_t>(p) & 7) == 0; }

idl_es_handle_t handle_of(rpc_ss_marsh_state_t *state) {
  return static_cast<idl_es_handle_t>(state->encoding_handle);
}

// Failures inside an operation: the status goes into the state and the
// interpreters' status exception carries it out.
[[noreturn]] void fail(unsigned32 status, rpc_ss_marsh_state_t *state) {
  state->status = status;
  rpc__stub_raise(rpc_s_fault_pipe_comm_error);
}

void state_reset(idl_es_handle_t h) {
  rpc_ss_marsh_state_t *s = h->state;
  rpc_stub_alloc_fn_t allocate = s->p_allocate;
  rpc_stub_free_fn_t release = s->p_free;
  memset(s, 0, sizeof *s);
  rpc__stub_marsh_state_init(nullptr, s);
  s->encoding_handle = h;
  s->p_allocate = allocate;
  s->p_free = release;
}

// A handle and its state, or null with *status set.
idl_es_handle_t handle_new(unsigned32 action, unsigned32 style, unsigned32 *status) {
  auto *h = static_cast<idl_es_handle_t>(calloc(1, sizeof(rpc_encoding_handle_t)));
  auto *s = static_cast<rpc_ss_marsh_state_t *>(calloc(1, sizeof(rpc_ss_marsh_state_t)));
  if (!h || !s) {
    free(h);
    free(s);
    *status = rpc_s_no_memory;
    return nullptr;
  }
  h->valid = 1;
  h->action = action;
  h->style = style;
  h->id.opnum = RPC_ES_NO_OPERATION;
  h->state = s;
  state_reset(h);
  *status = rpc_s_ok;
  return h;
}

void free_pieces(idl_es_handle_t h, bool with_buffers) {
  rpc_ss_marsh_state_t *s = h->state;
  for (rpc_es_piece_t *p = h->first_piece; p;) {
    rpc_es_piece_t *next = p->next;
    if (with_buffers && p->elt.buff_addr) {
      if (s->p_free)
        s->p_free(p->elt.buff_addr);
      else
        free(p->elt.buff_addr);
    }
    free(p);
    p = next;
  }
  h->first_piece = h->last_piece = nullptr;
  // The current buffer was the last piece's.
  s->buffer = nullptr;
}

rpc_es_piece_t *piece_add(idl_es_handle_t h, unsigned8 *buffer) {
  auto *p = static_cast<rpc_es_piece_t *>(calloc(1, sizeof(rpc_es_piece_t)));
  if (!p) return nullptr;
  p->elt.buff_addr = buffer;
  p->elt.data_addr = buffer;
  if (h->last_piece)
    h->last_piece->next = p;
  else
    h->first_piece = p;
  h->last_piece = p;
  return p;
}

// A failed dynamic encoding: its pieces are freed, with the result buffer
// it was appending to when that was taken in as the first piece (or, with
// untaken, in any case); the caller is left no pointer to freed memory.
void drop_dynamic(idl_es_handle_t h, bool untaken) {
  rpc_ss_marsh_state_t *s = h->state;
  unsigned8 *result = *h->result_buffer;
  bool taken_in = h->first_piece && h->first_piece->elt.buff_addr == result;
  free_pieces(h, true);
  if (result && !taken_in) {
    if (!untaken) return;
    if (s->p_free)
      s->p_free(result);
    else
      free(result);
  }
  if (!result) return;
  *h->result_buffer = nullptr;
  *h->encoded_size = 0;
}

// ---- Header ----

unsigned8 *put16(unsigned8 *p, unsigned16 v) {
  memcpy(p, &v, 2);
  return p + 2;
}
unsigned8 *put32(unsigned8 *p, unsigned32 v) {
  memcpy(p, &v, 4);
  return p + 4;
}
unsigned8 *put_uuid(unsigned8 *p, const uuid_t &u) {
  p = put32(p, u.time_low);
  p = put16(p, u.time_mid);
  p = put16(p, u.time_hi_and_version);
  *p++ = u.clock_seq_hi_and_reserved;
  *p++ = u.clock_seq_low;
  memcpy(p, u.node, 6);
  return p + 6;
}

void write_header(idl_es_handle_t h, rpc_ss_marsh_state_t *state) {
  alignas(8) unsigned8 header[RPC_ES_HEADER_SIZE] = {};
  unsigned8 *p = header;
  *p++ = 1;
  *p++ = NDR_C_INT_LITTLE_ENDIAN;
  p += 2;
  p = put_uuid(p, h->id.syntax.id);
  p = put32(p, h->id.syntax.version);
  p = put_uuid(p, h->id.if_uuid);
  p = put16(p, h->id.if_vers_high);
  p = put16(p, h->id.if_vers_low);
  p = put32(p, h->id.opnum);
  *p++ = NDR_C_INT_LITTLE_ENDIAN;
  *p++ = NDR_C_CHAR_ASCII;
  *p++ = NDR_C_FLOAT_IEEE;
  rpc__ndr_copy_bytes(RPC_ES_HEADER_SIZE, 1, header, state);
}

unsigned16 get16(const unsigned8 *p, bool swap) {
  unsigned16 v;
  memcpy(&v, p, 2);
  return swap ? __builtin_bswap16(v) : v;
}
unsigned32 get32(const unsigned8 *p, bool swap) {
  unsigned32 v;
  memcpy(&v, p, 4);
  return swap ? __builtin_bswap32(v) : v;
}
void get_uuid(const unsigned8 *p, bool swap, uuid_t *u) {
  u->time_low = get32(p, swap);
  u->time_mid = get16(p + 4, swap);
  u->time_hi_and_version = get16(p + 6, swap);
  u->clock_seq_hi_and_reserved = p[8];
  u->clock_seq_low = p[9];
  memcpy(u->node, p + 10, 6);
}

bool is_ndr(const rpc_syntax_id_t &syntax) {
  unsigned32 st;
  return syntax.version == kNdrSyntax.version && uuid_equal(&syntax.id, &kNdrSyntax.id, &st);
}

void read_header(idl_es_handle_t h, rpc_ss_marsh_state_t *state) {
  unsigned8 fixed[48];
  rpc__ndr_recv_bytes(fixed, sizeof fixed, state);
  if (fixed[0] != 1) fail(rpc_s_ss_wrong_es_version, state);
  const bool swap = fixed[1] != NDR_C_INT_LITTLE_ENDIAN;
  rpc_es_encoding_id_t &id = h->id;
  id.version = fixed[0];
  id.int_rep = fixed[1];
  get_uuid(fixed + 4, swap, &id.syntax.id);
  id.syntax.version = get32(fixed + 20, swap);
  get_uuid(fixed + 24, swap, &id.if_uuid);
  id.if_vers_high = get16(fixed + 40, swap);
  id.if_vers_low = get16(fixed + 42, swap);
  id.opnum = get32(fixed + 44, swap);
  if (is_ndr(id.syntax)) {
    unsigned8 drep[4];
    rpc__ndr_recv_bytes(drep, sizeof drep, state);
    state->sender_drep.int_rep = drep[0];
    state->sender_drep.char_rep = drep[1];
    state->sender_drep.float_rep = drep[2];
    state->sender_drep.reserved = 0;
    rpc__ndr_recv_align(8, state);
  }
  h->header_read = 1;
}

// The syntax index of the handle's syntax in the interface, after a nil
// syntax of an encoding has become the interface's only one.
unsigned32 choose_syntax(idl_es_handle_t h, rpc_if_rep_p_t ifspec, rpc_ss_marsh_state_t *state) {
  const rpc_syntax_vector_t &syntaxes = ifspec->syntax_vector;
  unsigned32 st;
  if (h->action == RPC_ES_ENCODE && uuid_is_nil(&h->id.syntax.id, &st)) {
    if (syntaxes.count != 1) fail(rpc_s_tsyntaxes_unsupported, state);
    h->id.syntax = syntaxes.syntax_id[0];
  }
  for (unsigned32 i = 0; i < syntaxes.count; i++) {
    const rpc_syntax_id_t &s = syntaxes.syntax_id[i];
    if (s.version == h->id.syntax.version && uuid_equal(&s.id, &h->id.syntax.id, &st)) return 0;
  }
  fail(rpc_s_tsyntaxes_unsupported, state);
}

}  // namespace

// ---- Handles ----

void idl_es_encode_incremental(pointer_t caller_state, idl_es_allocate_fn_t allocate, idl_es_write_fn_t write,
                               idl_es_handle_t *handle, unsigned32 *status) {
  idl_es_handle_t h = handle_new(RPC_ES_ENCODE, RPC_ES_INCREMENTAL, status);
  if (!h) return;
  h->caller_state = caller_state;
  h->allocate = allocate;
  h->write = write;
  *handle = h;
}

void idl_es_encode_fixed_buffer(unsigned8 *buffer, unsigned32 size, unsigned32 *encoded_size,
                                idl_es_handle_t *handle, unsigned32 *status) {
  if (!aligned8(buffer) || size % 8 != 0) {
    *status = rpc_s_ss_bad_buffer;
    return;
  }
  idl_es_handle_t h = handle_new(RPC_ES_ENCODE, RPC_ES_FIXED_BUFFER, status);
  if (!h) return;
  h->buffer = buffer;
  h->size = size;
  h->encoded_size = encoded_size;
  rpc_ss_marsh_state_t *s = h->state;
  s->buffer = buffer;
  s->data_start = buffer;
  s->mp = buffer;
  s->space_left = size;
  *handle = h;
}

void idl_es_encode_dynamic(unsigned8 **result_buffer, unsigned32 *encoded_size, idl_es_handle_t *handle,
                           unsigned32 *status) {
  idl_es_handle_t h = handle_new(RPC_ES_ENCODE, RPC_ES_DYNAMIC_BUFFER, status);
  if (!h) return;
  h->result_buffer = result_buffer;
  h->encoded_size = encoded_size;
  *result_buffer = nullptr;
  *handle = h;
}

void idl_es_decode_incremental(pointer_t caller_state, idl_es_read_fn_t read, idl_es_handle_t *handle,
                               unsigned32 *status) {
  idl_es_handle_t h = handle_new(RPC_ES_DECODE, RPC_ES_INCREMENTAL, status);
  if (!h) return;
  h->caller_state = caller_state;
  h->read = read;
  *handle = h;
}

void idl_es_decode_buffer(unsigned8 *buffer, unsigned32 size, idl_es_handle_t *handle, unsigned32 *status) {
  unsigned8 *copy = nullptr;
  unsigned8 *data = buffer;
  if (!aligned8(buffer)) {
    copy = static_cast<unsigned8 *>(malloc(static_cast<size_t>(size) + 7));
    if (!copy) {
      *status = rpc_s_no_memory;
      return;
    }
    data = reinterpret_cast<unsigned8 *>((reinterpret_cast<uintptr_t>(copy) + 7) & ~uintptr_t{7});
    if (size) memcpy(data, buffer, size);
  }
  idl_es_handle_t h = handle_new(RPC_ES_DECODE, RPC_ES_FIXED_BUFFER, status);
  if (!h) {
    free(copy);
    return;
  }
  h->buffer = data;
  h->size = size;
  h->aligned_copy = copy;
  h->state->mp = data;
  h->state->space_left = size;
  *handle = h;
}

void idl_es_set_transfer_syntax(idl_es_handle_t handle, unsigned32 selector, unsigned32 *status) {
  if (selector != 0) {
    *status = rpc_s_tsyntaxes_unsupported;
    return;
  }
  handle->id.syntax = kNdrSyntax;
  *status = rpc_s_ok;
}

void idl_es_inq_encoding_id(idl_es_handle_t handle, rpc_if_id_t *if_id, unsigned32 *opnum, unsigned32 *status) {
  idl_es_handle_t h = handle;
  if (h->action == RPC_ES_ENCODE) {
    if (h->id.opnum == RPC_ES_NO_OPERATION) {
      *status = rpc_s_ss_bad_es_action;
      return;
    }
  } else if (!h->header_read) {
    volatile unsigned32 raised = rpc_s_ok;
    TRY
      read_header(h, h->state);
    CATCH_ALL
      raised = THIS_CATCH->value.status;
    ENDTRY
    if (raised != rpc_s_ok) {
      *status = raised == rpc_s_fault_pipe_comm_error ? h->state->status : raised;
      return;
    }
  }
  if_id->uuid = h->id.if_uuid;
  // The header carries the version word's high half (the minor version)
  // first; the identifier names its halves.
  if_id->vers_major = h->id.if_vers_low;
  if_id->vers_minor = h->id.if_vers_high;
  *opnum = h->id.opnum;
  *status = rpc_s_ok;
}

void idl_es_handle_free(idl_es_handle_t *handle, unsigned32 *status) {
  idl_es_handle_t h = *handle;
  if (h) {
    rpc_ss_marsh_state_t *s = h->state;
    free_pieces(h, true);
    rpc__stub_mem_free_all(&s->mem.memory);
    free(s);
    free(h->aligned_copy);
    free(h);
  }
  *handle = nullptr;
  *status = rpc_s_ok;
}

// ---- Operations ----

void rpc__es_start_operation(idl_es_handle_t handle, rpc_if_rep_p_t ifspec, const rpc_stub_type_vector *type_vector,
                             unsigned32 opnum, unsigned32 allowed_action, unsigned32 *syntax_index,
                             rpc_ss_marsh_state_t **state_out) {
  idl_es_handle_t h = handle;
  rpc_ss_marsh_state_t *state = h->state;
  *state_out = state;
  TRY
    state->type_vector = type_vector;
    rpc__ndr_check_type_vector(state);
    if (allowed_action != RPC_ES_ENCODE_OR_DECODE && allowed_action != h->action)
      fail(rpc_s_ss_bad_es_action, state);
    // Decoded storage comes from the caller's routines, as on a client.
    state->mode = 0;
    rpc__stub_get_client_alloc_free(state);
    if (h->action == RPC_ES_ENCODE) {
      *syntax_index = choose_syntax(h, ifspec, state);
      h->id.version = 1;
      h->id.int_rep = NDR_C_INT_LITTLE_ENDIAN;
      h->id.if_uuid = ifspec->id;
      h->id.if_vers_high = static_cast<unsigned16>(ifspec->vers >> 16);
      h->id.if_vers_low = static_cast<unsigned16>(ifspec->vers);
      h->id.opnum = opnum;
      write_header(h, state);
    } else {
      if (!h->header_read) read_header(h, state);
      h->header_read = 0;
      unsigned32 st;
      unsigned32 vers = static_cast<unsigned32>(h->id.if_vers_high) << 16 | h->id.if_vers_low;
      if (!uuid_equal(&h->id.if_uuid, &ifspec->id, &st) || vers != ifspec->vers) fail(rpc_s_unknown_if, state);
      *syntax_index = choose_syntax(h, ifspec, state);
    }
  CATCH_ALL
    if (h->action == RPC_ES_ENCODE && h->style == RPC_ES_DYNAMIC_BUFFER) drop_dynamic(h, true);
    RERAISE;
  ENDTRY
}

void rpc__es_end_operation(rpc_ss_marsh_state_t *state) {
  idl_es_handle_t h = handle_of(state);
  if (h->action == RPC_ES_DECODE) return;
  switch (h->style) {
    case RPC_ES_INCREMENTAL:
      break;
    case RPC_ES_FIXED_BUFFER:
      *h->encoded_size = static_cast<unsigned32>(state->mp - state->data_start);
      break;
    case RPC_ES_DYNAMIC_BUFFER: {
      rpc_es_piece_t *first = h->first_piece;
      if (!first) break;
      if (!first->next && first->elt.data_addr == first->elt.buff_addr) {
        *h->result_buffer = first->elt.buff_addr;
        *h->encoded_size = first->elt.data_len;
        free_pieces(h, false);
        break;
      }
      size_t total = 0;
      for (rpc_es_piece_t *p = first; p; p = p->next) total += p->elt.data_len;
      if (total > 0xFFFFFFFFu) rpc__stub_raise(rpc_s_no_memory);
      auto *joined = static_cast<unsigned8 *>(state->p_allocate ? state->p_allocate(total) : malloc(total));
      if (!joined) rpc__stub_raise(rpc_s_no_memory);
      unsigned8 *to = joined;
      for (rpc_es_piece_t *p = first; p; p = p->next) {
        memcpy(to, p->elt.data_addr, p->elt.data_len);
        to += p->elt.data_len;
      }
      free_pieces(h, true);
      *h->result_buffer = joined;
      *h->encoded_size = static_cast<unsigned32>(total);
      break;
    }
    default:
      rpc__stub_raise(rpc_s_coding_error);
  }
  rpc__stub_mem_free_all(&state->mem.memory);
  state_reset(h);
}

void rpc__es_cleanup(rpc_ss_marsh_state_t *state) {
  idl_es_handle_t h = handle_of(state);
  if (h->action == RPC_ES_ENCODE && h->style == RPC_ES_DYNAMIC_BUFFER) drop_dynamic(h, false);
  rpc__stub_mem_free_all(&state->mem.memory);
  if (h->action == RPC_ES_ENCODE) {
    // Ready for the next operation; the status of the failed one stays.
    unsigned32 status = state->status;
    state_reset(h);
    state->status = status;
  }
}

// ---- Buffers ----

void rpc__es_get_buffer(rpc_ss_marsh_state_t *state) {
  idl_es_handle_t h = handle_of(state);
  unsigned8 *buffer = nullptr;
  unsigned32 size = 0;
  switch (h->style) {
    case RPC_ES_INCREMENTAL:
      size = RPC_ES_PIECE_SIZE;
      h->allocate(h->caller_state, &buffer, &size);
      if (!buffer || !aligned8(buffer) || size % 8 != 0 || size < 8) fail(rpc_s_ss_bad_buffer, state);
      break;
    case RPC_ES_FIXED_BUFFER:
      rpc__stub_raise(rpc_s_no_memory);
    case RPC_ES_DYNAMIC_BUFFER: {
      if (!h->first_piece && *h->result_buffer) {
        // A second encoding on the handle appends to the first.
        rpc_es_piece_t *old = piece_add(h, *h->result_buffer);
        if (!old) rpc__stub_raise(rpc_s_no_memory);
        old->elt.data_len = *h->encoded_size;
      }
      size = RPC_ES_PIECE_SIZE;
      buffer = static_cast<unsigned8 *>(state->p_allocate ? state->p_allocate(size) : malloc(size));
      if (!buffer) rpc__stub_raise(rpc_s_no_memory);
      if (!piece_add(h, buffer)) {
        if (state->p_free)
          state->p_free(buffer);
        else
          free(buffer);
        rpc__stub_raise(rpc_s_no_memory);
      }
      break;
    }
    default:
      rpc__stub_raise(rpc_s_coding_error);
  }
  state->buffer = buffer;
  state->data_start = buffer;
  state->mp = buffer;
  state->space_left = size & ~7u;
}

void rpc__es_buffer_done(rpc_ss_marsh_state_t *state) {
  idl_es_handle_t h = handle_of(state);
  unsigned32 length = static_cast<unsigned32>(state->mp - state->data_start);
  switch (h->style) {
    case RPC_ES_INCREMENTAL:
      h->write(h->caller_state, state->data_start, length);
      state->buffer = nullptr;
      break;
    case RPC_ES_FIXED_BUFFER:
      // The data stays where it is; the size is taken at the end.
      break;
    case RPC_ES_DYNAMIC_BUFFER:
      h->last_piece->elt.data_addr = state->data_start;
      h->last_piece->elt.data_len = length;
      state->buffer = nullptr;
      break;
    default:
      rpc__stub_raise(rpc_s_coding_error);
  }
}

void rpc__es_end_marshalling(rpc_ss_marsh_state_t *state) {
  if (!state->buffer) {
    // A fixed buffer stays current to the end.
    if (handle_of(state)->style == RPC_ES_FIXED_BUFFER) return;
    rpc__es_get_buffer(state);
  }
  size_t pad = static_cast<size_t>(-reinterpret_cast<uintptr_t>(state->mp) & 7);
  memset(state->mp, 0, pad);
  state->mp += pad;
  state->space_left -= pad;
}

void rpc__es_next_recv_buffer(rpc_ss_marsh_state_t *state) {
  idl_es_handle_t h = handle_of(state);
  if (h->style != RPC_ES_INCREMENTAL) fail(rpc_s_ss_bad_buffer, state);
  unsigned8 *buffer = nullptr;
  unsigned32 size = 0;
  h->read(h->caller_state, &buffer, &size);
  if (!buffer || !aligned8(buffer) || size == 0) fail(rpc_s_ss_bad_buffer, state);
  state->mp = buffer;
  state->space_left = size;
}
