// The receive cursor and scalar reads. Every byte taken from a received
// element goes through take() or rpc__ndr_recv_bytes, which never read past
// the element's data length and fetch the next element only when the
// current one is used up.
#include "rpc/ndr/ndrrecv.h"

#include <stdint.h>
#include <string.h>

#include "rpc/ndr/ndrcvt.h"
#include "rpc/ndr/ndres.h"
#include "rpc/ndr/stubchar.h"
#include "rpc/ndr/stubexc.h"
#include "rpc/rpcsts.h"

namespace {

const rpc_ndr_format_t kLocal = {NDR_C_INT_LITTLE_ENDIAN, NDR_C_CHAR_ASCII, NDR_C_FLOAT_IEEE, 0};

bool swapped(const rpc_ss_marsh_state_t *state) { return state->sender_drep.int_rep != NDR_C_INT_LITTLE_ENDIAN; }

void fail_no_data(rpc_ss_marsh_state_t *state) {
  state->status = rpc_s_stub_elt_no_data;
  rpc__stub_raise(rpc_s_fault_pipe_comm_error);
}

size_t pad_for(size_t n, const rpc_ss_marsh_state_t *state) { return (0 - state->recv_pos) & (n - 1); }

void reverse(unsigned8 *p, size_t n) {
  for (size_t i = 0; i < n / 2; i++) {
    unsigned8 t = p[i];
    p[i] = p[n - 1 - i];
    p[n - 1 - i] = t;
  }
}

// Wire size (= alignment) of a scalar code, 0 for another code.
size_t wire_size(unsigned8 type) {
  switch (type) {
    case NDR_T_BOOLEAN: case NDR_T_BYTE: case NDR_T_CHAR: case NDR_T_SMALL: case NDR_T_USMALL: return 1;
    case NDR_T_ENUM: case NDR_T_SHORT: case NDR_T_USHORT: return 2;
    case NDR_T_FLOAT: case NDR_T_LONG: case NDR_T_ULONG: case NDR_T_ERROR_STATUS: case NDR_T_ULONG_2: return 4;
    case NDR_T_DOUBLE: case NDR_T_HYPER: case NDR_T_UHYPER: return 8;
    default: return 0;
  }
}

// Converts one wire value (n bytes at src) into dest.
void convert(unsigned8 type, size_t n, const unsigned8 *src, void *dest, rpc_ss_marsh_state_t *state) {
  const rpc_ndr_format_t &from = state->sender_drep;
  switch (type) {
    case NDR_T_CHAR:
      *static_cast<unsigned8 *>(dest) =
          from.char_rep == NDR_C_CHAR_ASCII ? *src : ndr_g_ebcdic_to_ascii[*src];
      return;
    case NDR_T_FLOAT: case NDR_T_DOUBLE:
      if (from.float_rep == NDR_C_FLOAT_IEEE && !swapped(state)) {
        memcpy(dest, src, n);
      } else if (type == NDR_T_FLOAT) {
        rpc__cvt_float_single(from, kLocal, src, dest);
      } else {
        rpc__cvt_float_double(from, kLocal, src, dest);
      }
      return;
    case NDR_T_ENUM: {
      unsigned8 b[2] = {src[0], src[1]};
      if (swapped(state)) reverse(b, 2);
      signed16 v;
      memcpy(&v, b, 2);
      signed32 wide = v;
      memcpy(dest, &wide, 4);
      return;
    }
    default:
      memcpy(dest, src, n);
      if (swapped(state)) reverse(static_cast<unsigned8 *>(dest), n);
      return;
  }
}

}  // namespace

void rpc__ndr_recv_start(rpc_ss_marsh_state_t *state) {
  rpc_iovector_elt_t *elt = state->received_elt;
  state->mp = elt ? elt->data_addr : nullptr;
  state->space_left = elt && elt->data_addr ? elt->data_len : 0;
  state->recv_pos = 0;
}

void rpc__ndr_recv_next_buffer(rpc_ss_marsh_state_t *state) {
  if (state->encoding_handle) {
    rpc__es_next_recv_buffer(state);
    return;
  }
  rpc_iovector_elt_t *elt = state->received_elt;
  if (!elt) fail_no_data(state);
  // Released even when it held no data: its buffer is still the receiver's.
  if (elt->buff_dealloc) rpc__iovector_elt_release(elt);
  // Nothing of the released element may be freed or read again, whatever
  // the receive leaves in it.
  elt->buff_dealloc = nullptr;
  elt->data_addr = nullptr;
  elt->data_len = 0;
  state->mp = nullptr;
  state->space_left = 0;
  unsigned32 status = rpc_s_ok;
  rpc_comm_receive(state->call, elt, &status);
  state->status = status;
  if (status != rpc_s_ok) rpc__stub_raise(rpc_s_fault_pipe_comm_error);
  if (!elt->data_addr || elt->data_len == 0) {
    // An empty element ends the data; its buffer still goes back.
    if (elt->buff_dealloc) rpc__iovector_elt_release(elt);
    elt->buff_dealloc = nullptr;
    elt->data_addr = nullptr;
    elt->data_len = 0;
    fail_no_data(state);
  }
  state->mp = elt->data_addr;
  state->space_left = elt->data_len;
}

void rpc__ndr_recv_bytes(void *to, size_t count, rpc_ss_marsh_state_t *state) {
  unsigned8 *out = static_cast<unsigned8 *>(to);
  while (count) {
    if (state->space_left == 0) rpc__ndr_recv_next_buffer(state);
    size_t n = count < state->space_left ? count : state->space_left;
    if (out) {
      memcpy(out, state->mp, n);
      out += n;
    }
    state->mp += n;
    state->space_left -= n;
    state->recv_pos += n;
    count -= n;
  }
}

void rpc__ndr_recv_align(unsigned32 n, rpc_ss_marsh_state_t *state) {
  size_t pad = pad_for(n, state);
  if (pad <= state->space_left) {
    state->mp += pad;
    state->space_left -= pad;
    state->recv_pos += pad;
  } else {
    rpc__ndr_recv_bytes(nullptr, pad, state);
  }
}

const unsigned8 *rpc__ndr_recv_take(size_t n, unsigned8 *scratch, rpc_ss_marsh_state_t *state) {
  size_t pad = pad_for(n, state);
  if (state->space_left >= pad + n) {  // the common case: all of it here
    const unsigned8 *at = state->mp + pad;
    state->mp += pad + n;
    state->space_left -= pad + n;
    state->recv_pos += pad + n;
    return at;
  }
  rpc__ndr_recv_bytes(nullptr, pad, state);
  rpc__ndr_recv_bytes(scratch, n, state);
  return scratch;
}

void rpc__ndr_recv_end(rpc_ss_marsh_state_t *state) {
  if (state->encoding_handle) {
    rpc__ndr_recv_align(8, state);
    return;
  }
  rpc_iovector_elt_t *elt = state->received_elt;
  if (elt && elt->buff_dealloc) rpc__iovector_elt_release(elt);
  state->received_elt = nullptr;
  state->mp = nullptr;
  state->space_left = 0;
}

void rpc__ndr_convert_value(unsigned8 type, const unsigned8 *src, void *dest, rpc_ss_marsh_state_t *state) {
  convert(type, wire_size(type), src, dest, state);
}

void rpc__ndr_unmarshall_scalar(unsigned8 type, void *dest, rpc_ss_marsh_state_t *state) {
  size_t n = wire_size(type);
  if (n == 0) rpc__stub_raise(rpc_s_coding_error);
  unsigned8 scratch[8];
  convert(type, n, rpc__ndr_recv_take(n, scratch, state), dest, state);
}

void rpc__ndr_unmarshall_scalars(unsigned8 type, size_t count, size_t element_size, void *dest,
                                 rpc_ss_marsh_state_t *state) {
  size_t n = wire_size(type);
  if (n == 0) rpc__stub_raise(rpc_s_coding_error);
  unsigned8 *out = static_cast<unsigned8 *>(dest);
  bool plain = element_size == n && type != NDR_T_ENUM &&
               (n == 1 ? (type != NDR_T_CHAR || state->sender_drep.char_rep == NDR_C_CHAR_ASCII)
                       : !swapped(state) && (type != NDR_T_FLOAT && type != NDR_T_DOUBLE
                                             ? true
                                             : state->sender_drep.float_rep == NDR_C_FLOAT_IEEE));
  if (count > SIZE_MAX / n) rpc__stub_raise(rpc_s_fault_invalid_bound);
  if (plain && count) {
    rpc__ndr_recv_align(static_cast<unsigned32>(n), state);
    rpc__ndr_recv_bytes(out, count * n, state);
    return;
  }
  unsigned8 scratch[8];
  bool swap_only = swapped(state) && n > 1 && type != NDR_T_ENUM && type != NDR_T_FLOAT && type != NDR_T_DOUBLE &&
                   element_size == n;
  size_t i = 0;
  while (i < count) {
    if (swap_only && state->space_left >= pad_for(n, state) + n) {
      // Byte-swapped integers: every whole value of this element at once.
      rpc__ndr_recv_align(static_cast<unsigned32>(n), state);
      size_t run = state->space_left / n;
      if (run > count - i) run = count - i;
      const unsigned8 *src = state->mp;
      for (size_t k = 0; k < run; k++, src += n, out += n) {
        switch (n) {
          case 2: { unsigned16 v; memcpy(&v, src, 2); v = __builtin_bswap16(v); memcpy(out, &v, 2); break; }
          case 4: { unsigned32 v; memcpy(&v, src, 4); v = __builtin_bswap32(v); memcpy(out, &v, 4); break; }
          default: { uint64_t v; memcpy(&v, src, 8); v = __builtin_bswap64(v); memcpy(out, &v, 8); break; }
        }
      }
      state->mp += run * n;
      state->space_left -= run * n;
      state->recv_pos += run * n;
      i += run;
      continue;
    }
    convert(type, n, rpc__ndr_recv_take(n, scratch, state), out, state);
    out += element_size;
    i++;
  }
}
