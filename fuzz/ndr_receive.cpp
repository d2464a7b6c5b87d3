// Received stub data from a peer: arbitrary streams, split into received
// elements at arbitrary points and placed at arbitrary addresses, read as a
// run of scalars of arbitrary codes in an arbitrary sender representation
// (every floating-point format among them), and arbitrary values and options
// through each floating-point converter. Every read stays inside the
// elements, every failure is a raised status, every element goes back.
// Input: byte 0 the mode (even: stream, odd: converter); for a stream
// bytes 1-3 the sender's integer, character and floating-point
// representation, byte 4 the number of splits (low 2 bits) and the address
// offset (next 3 bits), then the split sizes, a count of codes, the codes,
// and the stream; for a converter byte 1 the converter, bytes 2-5 the options
// and then the value.
// Seeds: fuzz/corpus/ndr_receive
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <vector>

#include "rpc/comprot.h"
#include "rpc/exc_handling.h"
#include "rpc/ndr/ndrcvt.h"
#include "rpc/ndr/ndrrecv.h"
#include "rpc/rpcsts.h"

namespace {

struct Feed {
  std::vector<std::vector<unsigned8>> pieces;
  size_t next = 0;
  unsigned offset = 0;
};
Feed *feed;

void release(unsigned8 *buffer) { free(buffer); }

void deliver(rpc_iovector_elt_t *elt, const std::vector<unsigned8> &piece, unsigned offset) {
  // Exactly the piece's bytes after the offset, so that a read past them is
  // a sanitizer fault.
  unsigned8 *buffer = static_cast<unsigned8 *>(malloc(piece.size() + offset + 1));
  if (!piece.empty()) memcpy(buffer + offset, piece.data(), piece.size());
  elt->buff_dealloc = release;
  elt->flags = 0;
  elt->buff_addr = buffer;
  elt->buff_len = static_cast<unsigned32>(piece.size() + offset);
  elt->data_addr = buffer + offset;
  elt->data_len = static_cast<unsigned32>(piece.size());
}

void receive(rpc_call_rep_p_t, rpc_iovector_elt_t *data, unsigned32 *status) {
  *data = rpc_iovector_elt_t{};
  *status = rpc_s_ok;
  if (feed->next < feed->pieces.size()) deliver(data, feed->pieces[feed->next++], feed->offset);
}

rpc_protocol_call_vector_t vector = {};
rpc_call_rep_t call_rep;

void run_stream(const uint8_t *data, size_t size) {
  if (size < 5) return;
  rpc_ndr_format_t drep = {data[1], data[2], data[3], 0};
  unsigned splits = data[4] & 3;
  Feed f;
  f.offset = (data[4] >> 2) & 7;
  size_t at = 5;
  std::vector<size_t> sizes;
  for (unsigned i = 0; i < splits && at < size; i++) sizes.push_back(data[at++]);
  if (at >= size) return;
  size_t ncodes = data[at++];
  if (size - at < ncodes) return;
  std::vector<unsigned8> codes(data + at, data + at + ncodes);
  at += ncodes;
  std::vector<unsigned8> stream(data + at, data + size);
  size_t pos = 0;
  for (size_t s : sizes) {
    size_t n = s < stream.size() - pos ? s : stream.size() - pos;
    f.pieces.emplace_back(stream.begin() + static_cast<ptrdiff_t>(pos), stream.begin() + static_cast<ptrdiff_t>(pos + n));
    pos += n;
  }
  f.pieces.emplace_back(stream.begin() + static_cast<ptrdiff_t>(pos), stream.end());
  feed = &f;

  rpc_ss_marsh_state_t state;
  memset(&state, 0, sizeof state);
  rpc__stub_marsh_state_init(nullptr, &state);
  rpc_iovector_elt_t elt = {};
  unsigned32 status;
  receive(&call_rep, &elt, &status);
  state.call = &call_rep;
  state.received_elt = &elt;
  state.sender_drep = drep;
  rpc__ndr_recv_start(&state);
  rpc_ss_marsh_state_t *s = &state;
  const std::vector<unsigned8> *c = &codes;
  TRY
    alignas(8) unsigned8 out[8 * 16];
    for (size_t i = 0; i < c->size(); i++) {
      unsigned8 code = (*c)[i];
      if (code >= 0x80) rpc__ndr_unmarshall_scalars(code & 0x3F, (code >> 6) & 1 ? 16 : 3, 8, out, s);
      else rpc__ndr_unmarshall_scalar(code, out, s);
    }
    rpc__ndr_recv_end(s);
  CATCH_ALL
  ENDTRY
  rpc__stub_marsh_state_cleanup(&state);
  if (elt.buff_dealloc && elt.data_len == 0) elt.buff_dealloc(elt.buff_addr);
}

void run_converter(const uint8_t *data, size_t size) {
  if (size < 6) return;
  unsigned8 value[8] = {};
  memcpy(value, data + 6, size - 6 < 8 ? size - 6 : 8);
  unsigned32 options;
  memcpy(&options, data + 2, 4);
  unsigned8 which = data[1] % 8;
  const unsigned8 *v = value;
  TRY
    alignas(8) unsigned8 out[8];
    switch (which) {
      case 0: rpc__cvt_vax_f_to_ieee_single(v, options, out); break;
      case 1: rpc__cvt_vax_g_to_ieee_double(v, options, out); break;
      case 2: rpc__cvt_cray_to_ieee_double(v, options, out); break;
      case 3: rpc__cvt_cray_to_ieee_single(v, options, out); break;
      case 4: rpc__cvt_b16_single_to_ieee(v, options, out); break;
      case 5: rpc__cvt_b16_double_to_ieee(v, options, out); break;
      case 6: rpc__cvt_float_single({static_cast<unsigned8>(options & 1), 0, static_cast<unsigned8>(options >> 8), 0},
                                    {1, 0, 0, 0}, v, out); break;
      default: rpc__cvt_float_double({static_cast<unsigned8>(options & 1), 0, static_cast<unsigned8>(options >> 8), 0},
                                     {1, 0, 0, 0}, v, out); break;
    }
  CATCH_ALL
  ENDTRY
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  vector.call_receive = receive;
  memset(&call_rep, 0, sizeof call_rep);
  call_rep.protocol_id = RPC_C_PROTOCOL_ID_NCACN;
  rpc_g_protocol_id[RPC_C_PROTOCOL_ID_NCACN].call_epv = &vector;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  if (data[0] & 1) run_converter(data, size);
  else run_stream(data, size);
  return 0;
}
