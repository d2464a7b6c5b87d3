// Encodings from outside decoded through the encoding services: the header,
// then the parameters of one of three operations ({long, short}, a fixed
// array of 16 longs, a unique pointer to a structure {short; unique pointer
// to long}) in the representation the header names, from one buffer (at an
// aligned or odd address) or through a read routine handing out pieces.
// Every client block must go back; nothing may be read past the input.
// Input: byte 0 the operation (bits 0-1), the style (bit 2: pieces), an odd
// address (bit 3); byte 1 the piece size in units of 8 (0: 8); the rest is
// the encoding.
// Seeds: fuzz/corpus/es_decode
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <vector>

#include "rpc/exc_handling.h"
#include "rpc/ndr/ndres.h"
#include "rpc/ndr/ndrunmar.h"
#include "rpc/ndr/stubexc.h"
#include "rpc/ndr/stubflow.h"
#include "rpc/ndr/stubmem.h"
#include "rpc/rpcsts.h"
#include "tests/rpc/ndr/ndr_build.h"

namespace {

using ndrtest::TypeVector;

unsigned32 u(size_t v) { return static_cast<unsigned32>(v); }

const uuid_t kIfUuid = {0x01234567, 0x89ab, 0xcdef, 0x80, 0x11, {0x22, 0x33, 0x44, 0x55, 0x66, 0x77}};
const unsigned32 kOffsets[] = {16, 0, 8};

TypeVector *tv;
size_t lists[3];
unsigned32 counts[3] = {2, 1, 1};
rpc_if_rep_t ifspec;

void build() {
  tv = new TypeVector();
  size_t lng = tv->here();
  tv->byte(9);
  size_t arr = tv->array_def(1);
  tv->bounds(0, 15).byte(9);
  size_t sd = tv->align(4).here();
  tv->word(0).byte(8).entry(30, 0, {u(lng)}).byte(254);
  lists[0] = tv->here();
  tv->word(1).byte(9).byte(254).word(2).byte(8).byte(254);
  lists[1] = tv->here();
  tv->word(1).entry(20, 0, {0, u(arr)}).byte(254);
  lists[2] = tv->here();
  tv->word(1).entry(30, 0, {u(sd)}).byte(254);
  tv->finish();
  ifspec.ifspec_vers = 1;
  ifspec.opcnt = 3;
  ifspec.vers = 0x00020001;
  ifspec.id = kIfUuid;
  ifspec.syntax_vector = {1, rpc_g_ndr_syntax_id};
}

std::vector<pointer_t> *blocks;
pointer_t client_alloc(size_t size) {
  pointer_t p = malloc(size);
  blocks->push_back(p);
  return p;
}
void client_free(pointer_t p) {
  for (pointer_t &b : *blocks)
    if (b == p) {
      free(p);
      b = nullptr;
    }
}

struct Reader {
  const uint8_t *data;
  size_t size, at = 0, piece;
  std::vector<unsigned8 *> buffers;
};
void read_piece(pointer_t self, unsigned8 **buffer, unsigned32 *size) {
  auto *r = static_cast<Reader *>(self);
  size_t n = r->size - r->at < r->piece ? r->size - r->at : r->piece;
  // Exactly n bytes: a read past the piece is a sanitizer fault.
  auto *b = static_cast<unsigned8 *>(aligned_alloc(8, n ? (n + 7) / 8 * 8 : 8));
  memcpy(b, r->data + r->at, n);
  r->at += n;
  r->buffers.push_back(b);
  *buffer = b;
  *size = static_cast<unsigned32>(n);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  rpc__stub_init_once();
  build();
  rpc__stub_set_client_alloc_free(client_alloc, client_free);
  rpc_g_ndr_wire_alloc_limit = 1 << 16;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2) return 0;
  unsigned op = data[0] & 3;
  if (op > 2) op = 2;
  const bool pieces = data[0] & 4;
  const bool odd = data[0] & 8;
  Reader reader{data + 2, size - 2, 0, static_cast<size_t>(data[1] ? data[1] : 1) * 8, {}};
  std::vector<pointer_t> owned;
  blocks = &owned;

  // The encoding in a buffer of exactly its size (plus the odd byte).
  std::vector<unsigned8> copy(reader.size + 1);
  if (reader.size) memcpy(copy.data() + odd, reader.data, reader.size);

  idl_es_handle_t h = nullptr;
  unsigned32 st;
  if (pieces)
    idl_es_decode_incremental(&reader, read_piece, &h, &st);
  else
    idl_es_decode_buffer(copy.data() + odd, static_cast<unsigned32>(reader.size), &h, &st);
  if (st != rpc_s_ok) abort();

  rpc_if_id_t id;
  unsigned32 opnum;
  if (data[0] & 16) idl_es_inq_encoding_id(h, &id, &opnum, &st);

  alignas(8) unsigned8 storage[3][128];
  memset(storage, 0, sizeof storage);
  pointer_t params[3] = {nullptr, storage[1], storage[2]};
  rpc_ss_marsh_state_t *volatile state = nullptr;
  volatile bool raised = false;
  TRY
    unsigned32 index;
    rpc_ss_marsh_state_t *started;
    rpc__es_start_operation(h, &ifspec, tv->data(), op, RPC_ES_DECODE, &index, &started);
    state = started;
    state->offset_vector = kOffsets;
    state->param_vector = params;
    rpc__stub_node_table_init(&state->node_table, &state->mem);
    rpc__ndr_unmarshall_interp(counts[op], u(lists[op]), params, state);
    rpc__es_end_operation(state);
  CATCH_ALL
    raised = true;
  ENDTRY
  if (raised && state) rpc__es_cleanup(state);
  idl_es_handle_free(&h, &st);
  for (pointer_t b : owned) free(b);
  for (unsigned8 *b : reader.buffers) free(b);
  return 0;
}
